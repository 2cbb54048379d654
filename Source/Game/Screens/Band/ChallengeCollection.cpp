/*
 * Pays out a finished solo: the result is recorded at once, and the points then leave the stage
 * one at a time on a timetable. Tally lays down that timetable in advance, a count-down call and a
 * landing call per point plus a closing call, while FlyPoints starts sprites on the same clock so
 * that pictures and numbers agree. The two running counts are set by Tally and lowered by the
 * count-down calls. Finish comes last and winds down the stage.
 */
#include "Source/Game/Screens/Band/ChallengeCollection.h"

#include <string>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Screens/Band/ChallengeParts.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Band/ChallengeStage.h"
#include "Source/Game/Screens/Band/SoloRules.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

// Each point gets two calls: one takes it off the stage value, the other adds it to the song
// kTallyLanding later. With 3 standard points the count-downs fall at 0, 1 and 2 times kTallyStep.
void ChallengeCollection::Tally() {
    const SoloRules& rules = screen_.GetRules();
    if (const MusicianHandle* musician = screen_.GetMusician())
        BandModel::GetInstance()->Progress().RecordSoloResult(screen_.GetSoloIndex(),
                                                              static_cast<float>(rules.GetTotalPoints()),
                                                              rules.GetBonusPoints(), musician->name);
    MainGameScreen* hub = screen_.Hub();
    if (hub != nullptr) hub->ShowSongSlotRaised();
    // The members must hold the full counts before a call fires, because each call lowers them.
    // The loops run on the local copies.
    tallyStandard_ = rules.GetStandardPoints();
    tallyBonus_ = rules.GetBonusPoints();
    const int32_t standard = tallyStandard_;
    const int32_t bonus = tallyBonus_;
    for (int32_t k = 0; k < standard; ++k) {
        const float at = SoloRules::kTallyStep * static_cast<float>(k);
        ScheduleControllerCall(&screen_, ControllerCall(this, &ChallengeCollection::OnStandardCountDown), at,
                               0);
        ScheduleControllerCall(&screen_, ControllerCall(this, &ChallengeCollection::OnAddToSong),
                               SoloRules::kTallyLanding + at, 0);
    }
    for (int32_t k = 0; k < bonus; ++k) {
        // The 0.011 offset puts each bonus call just after the standard call of the same k. It
        // matches the delay of the bonus row in FlyPoints, so the two must change together.
        const float at = 0.011f + SoloRules::kTallyStep * static_cast<float>(k);
        ScheduleControllerCall(&screen_, ControllerCall(this, &ChallengeCollection::OnBonusCountDown), at, 0);
        ScheduleControllerCall(&screen_, ControllerCall(this, &ChallengeCollection::OnAddToSong),
                               SoloRules::kTallyLanding + at, 0);
    }
    FlyPoints(standard, bonus);
    ScheduleControllerCall(&screen_, ControllerCall(this, &ChallengeCollection::Finish),
                           SoloRules::TallyDuration(standard, bonus), 0);
}

void ChallengeCollection::FlyPoints(int32_t standard, int32_t bonus) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    Gantry::Component* icon = RequireComponent(ChallengeParts::SongAttributeIcon.GetPath() +
                                               std::to_string(screen_.GetSoloIndex()));
    Gantry::Component* anchor = RequireComponent(ChallengeParts::MusicianAnchor);
    // Without the icon or the anchor only the sprites are missing: the counting and Finish are
    // scheduled by Tally and do not depend on a flight.
    if (icon == nullptr || anchor == nullptr) return;
    const Gantry::Vector2 target = icon->LocalToWorld({0.0f, -200.0f});
    const float scale = ui.GetUniformScale();
    // World distances are divided by the UI scale to size the move, but a scale above 1 counts as
    // 1. At 0.5 a distance of 300 becomes 600; at 2 it stays 300.
    const float d = scale <= 1.0f ? scale : 1.0f;
    struct Kind {
        const char* parent;
        int32_t points;
        float delay;
        float c1x, c2x;
    };
    const Kind kinds[] = {{ChallengeParts::kStandardFlyingPoints, standard, 0.0f, 50.0f, 80.0f},
                          {ChallengeParts::kBonusFlyingPoints, bonus, 0.011f, -100.0f, -380.0f}};
    for (const Kind& kind : kinds) {
        // Sprite 0 is looked up to reach its parent, whose origin is the start point for the whole
        // row.
        Gantry::Component* first = anchor->FindComponent((std::string(kind.parent) + "0").c_str());
        Gantry::Component* parent = first != nullptr ? first->GetParent() : nullptr;
        if (parent == nullptr) continue;
        const Gantry::Vector2 from = parent->LocalToWorld({0.0f, 0.0f});
        const Gantry::Vector2 delta{(target.x - from.x) / d, (target.y - from.y) / d};
        // Three x, y pairs: the full offset, then two points at one third and two thirds of its
        // height with x taken from the kind. A delta.y of 600 gives heights of 200 and 400.
        const float curve[6] = {delta.x, delta.y, kind.c1x, delta.y / 3.0f, kind.c2x, 2.0f * delta.y / 3.0f};
        for (int32_t i = 0; i < SoloRules::kFlyingSprites; ++i) {
            Gantry::Component* sprite =
                anchor->FindComponent((std::string(kind.parent) + std::to_string(i)).c_str());
            Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(sprite);
            const int32_t repeats = SoloRules::FlightRepeats(kind.points, i);
            if (!node || repeats == 0) continue;
            node->SetOpacity(0);
            node->SetScale(2.5f);
            // A trip ends with three near-instant steps that hide the sprite, take back the offset
            // and set the scale to 2. Without the step back, a repeated trip would begin where the
            // last one ended.
            TimedAction* flight = Sequence::Create(
                Spawn::Create(Spawn::Create(FadeIn::Create(0.024f),
                                            ScaleTo::Create(SoloRules::kTallyLanding, 1.0f), nullptr),
                              BezierMove::Create(SoloRules::kTallyLanding, curve), nullptr),
                FadeOut::Create(0.00001f), MoveBy::Create(0.00001f, {-delta.x, -delta.y}),
                ScaleTo::Create(0.00001f, 2.0f), nullptr);
            // Sprite i starts on the same beat as the count-down of point i, so sprite 2 of the
            // standard row waits 2 times kTallyStep.
            node->RunAction(Sequence::Create(
                DelayTime::Create(static_cast<float>(i) * SoloRules::kTallyStep + kind.delay),
                Repeat::Create(flight, repeats), nullptr));
        }
    }
}

// Lowers first and shows after, so 3 points read 2, 1, 0.
void ChallengeCollection::OnStandardCountDown(intptr_t) {
    --tallyStandard_;
    ChallengeParts::ShowAreaValue(ChallengeParts::StandardArea, std::to_string(tallyStandard_));
}

void ChallengeCollection::OnBonusCountDown(intptr_t) {
    --tallyBonus_;
    ChallengeParts::ShowAreaValue(ChallengeParts::BonusArea, std::to_string(tallyBonus_));
}

// Serves both kinds of point. The hub is fetched anew on each call, and without one the counter is
// not touched.
void ChallengeCollection::OnAddToSong(intptr_t) {
    if (MainGameScreen* hub = screen_.Hub()) hub->GetCounters().AddToSongAttribute(screen_.GetSoloIndex(), 1);
}

void ChallengeCollection::Finish(intptr_t) {
    BandModel* model = BandModel::GetInstance();
    if (ChallengeParts::Stat("tutorial") == ChallengeParts::kTutorialAfterFirstSolo)
        AnalyticsReporter::GetInstance().TrackTutorialStep("T008");
    MainGameScreen* hub = screen_.Hub();
    if (hub != nullptr && hub->GetSeams().effects != nullptr) {
        Gantry::Component* anchor = RequireComponent(ChallengeParts::MusicianAnchor);
        auto at = [anchor](float y) {
            const Gantry::Vector2 p =
                anchor != nullptr ? anchor->LocalToWorld({0.0f, y}) : Gantry::Vector2{0.0f, y};
            return Gantry::Vector3{p.x, p.y, 0.0f};
        };
        hub->GetSeams().effects->MoveEffect("soloMiddle", at(995.0f));
        hub->GetSeams().effects->MoveEffect("soloFogBack", at(1050.0f));
        hub->GetSeams().effects->MoveEffect("soloFront", at(1050.0f));
    }
    stage_.StopDust(true);
    PopupSteps::Play(ChallengeParts::StandardArea, "hide");
    PopupSteps::Play(ChallengeParts::BonusArea, "hide");
    PopupSteps::Play(ChallengeParts::GameRoot, "finishSolo");
    if (Gantry::Component* buckets = RequireComponent(HubPaths::Buckets))
        buckets->PlayAnimation("finishSolo", true);
    // Leaving the collection has the hub clean up after the solo, which
    // forgets the soloist: the drum count below is the soloist's.
    const MusicianHandle* musician = screen_.GetMusician();
    model->SetPhase(kPhaseAdvance);

    if (musician != nullptr && musician->stateCode == ChallengeParts::kRoleDrummer) {
        IPlayerProgress& progress = model->Progress();
        // Zero means nothing is left to count, so neither the stat nor the save is touched. From 3
        // the stat goes to 2; from 1 it goes to 0, which also sets the unlock flag and posts the
        // event.
        const int32_t left = progress.GetStat("numDrumSolosLeftForUnlock");
        if (left != 0) {
            progress.SetFlagStat("numDrumSolosLeftForUnlock", left - 1);
            if (left - 1 == 0) {
                // The flag is written before the event so that a listener reading it finds 1. The
                // save follows both stats.
                progress.SetFlagStat("unlock_sherman_classic", 1);
                EventBus::GetInstance()->Post("shermanclassicUnlock", 0);
            }
            model->Account().SaveNow();
        }
    }
}

}  // namespace Tunemoor
