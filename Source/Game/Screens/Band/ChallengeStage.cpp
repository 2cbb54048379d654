/*
 * Dresses and animates the solo's stage: drifting dust, the musician and props over it, the points
 * areas, the flying inspirado sprites and the equalizer. Preparation hangs nodes in the screen's
 * components, and later calls find those components again by name, skipping the ones that are
 * absent. It has to come before the room is shown, because it empties the overlays, and before
 * sparkles or flights, which work on the nodes it made. The per-frame updates count down timers
 * kept in the stage and take their variation from the shared scene random source.
 */
#include "Source/Game/Screens/Band/ChallengeStage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/PolylinePath.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Band/ChallengeEntries.h"
#include "Source/Game/Screens/Band/ChallengeParts.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Band/SoloRules.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// Name stems, completed with an index at lookup: .dust_ and 3 give .dust_3.
constexpr const char* kChallengeDustMote = ".dust_";
constexpr const char* kChallengeOverlaySprite = ".ComponentGameLayerSprite";
constexpr int32_t kChallengeDustMotes = 10;
constexpr int32_t kChallengeOverlaySprites = 3;
constexpr int32_t kChallengeSparkleKinds = 3;
const char* const kChallengeSparkleFrames[kChallengeSparkleKinds] = {
    "solo_sparkle_1.png", "solo_sparkle_2.png", "solo_sparkle_3.png"};

// The inspirado sprites' way from the solo button up to the musician.
constexpr const char* kChallengeFlightPath =
    "0.325,0 5.004,-10.347 9.221,-21.49 12.67,-33.178 15.043,-45.151 16.034,-57.157 15.336,-68.939 "
    "12.643,-80.241 7.648,-90.809 -5.492,-106.015 -21.33,-115.034 -38.742,-118.409 -56.602,-116.679 "
    "-73.785,-110.382 -89.165,-100.06 -101.619,-86.251 -110.018,-69.498";

// The static pointer holds the reference, so callers borrow the path and must not release it. The
// flights share this single parsed copy.
PolylinePath* ChallengeFlightPath() {
    // Built at the first solo and kept for the run.
    static Gantry::SmartPtr<PolylinePath> path = [] {
        Gantry::SmartPtr<PolylinePath> p(new PolylinePath());
        p->Parse(kChallengeFlightPath);
        return p;
    }();
    return path.Get();
}

}  // namespace

void ChallengeStage::Prepare() {
    // The inspirado sprites play their animation out of sight until a tap flies them.
    if (Gantry::Component* area = RequireComponent(ChallengeParts::AnimatedInspirado))
        for (int32_t i = 0; i < SoloRules::kMaxFlights; ++i) {
            Gantry::Component* sprite =
                area->FindComponent((".AnimatedInspirado_" + std::to_string(i)).c_str());
            if (auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(sprite)) {
                Gantry::SmartPtr<SpriteNode> node(new SpriteNode());
                node->SetAnimationByName("Inspirado");
                host->SetNode(node.Get());
            }
            if (auto adapter = ComponentNodeAdapter::GetForComponent(sprite)) adapter->SetOpacity(0);
        }
    // Each mote holds the three sparkles, one of them lit.
    Gantry::Component* dust = RequireComponent(ChallengeParts::Dust);
    // Kept by index so that the drift loop below can reach the motes without a second lookup. A
    // slot whose host is absent stays null and is passed over there.
    std::array<Gantry::SmartPtr<SceneNode>, kChallengeDustMotes> motes;
    for (int32_t i = 0; i < kChallengeDustMotes && dust != nullptr; ++i) {
        auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(
            dust->FindComponent((std::string(kChallengeDustMote) + std::to_string(i)).c_str()));
        if (host == nullptr) continue;
        Gantry::SmartPtr<SceneNode> mote(new SceneNode());
        for (int32_t k = 0; k < kChallengeSparkleKinds; ++k) {
            Gantry::SmartPtr<SpriteNode> sparkle(new SpriteNode());
            sparkle->SetSpriteFrameByName(kChallengeSparkleFrames[k]);
            // The last argument is the tag by which a sparkle is found again, here and in
            // UpdateSparkles, so tags must run from 0 without gaps.
            mote->AddChild(sparkle.Get(), k, k);
        }
        const int32_t lit = SceneRand() % kChallengeSparkleKinds;
        for (int32_t k = 0; k < kChallengeSparkleKinds; ++k)
            mote->GetChildByTag(k)->SetOpacity(k == lit ? 255 : 0);
        host->SetNode(mote.Get());
        motes[i] = mote;
    }
    (void)ChallengeFlightPath();
    ClearOverlays();
    if (Gantry::Component* anchor = RequireComponent(ChallengeParts::MusicianAnchor))
        for (const char* kind : {ChallengeParts::kStandardFlyingPoints, ChallengeParts::kBonusFlyingPoints})
            for (int32_t i = 0; i < SoloRules::kFlyingSprites; ++i)
                if (auto node = ComponentNodeAdapter::GetForComponent(
                        anchor->FindComponent((std::string(kind) + std::to_string(i)).c_str())))
                    node->SetOpacity(0);
    // The motes drift down through the spotlight, one more each second, and
    // fade out before they start again.
    for (int32_t i = 0; i < kChallengeDustMotes; ++i) {
        // Drawn before the null test, so an absent mote uses up as many random numbers as a
        // present one. Separate variables also fix the order of the draws.
        const int32_t a = SceneRand() % 70, b = SceneRand() % 5, c = SceneRand() % 70, d = SceneRand() % 5;
        const int32_t e = SceneRand() % 70, f = SceneRand() % 5, g = SceneRand();
        SceneNode* mote = motes[i].Get();
        if (mote == nullptr) continue;
        // Three x, y pairs. The x values spread to either side of the centre, from -35 to 34
        // before scaling, while y stays within 240 to 244, 80 to 84 and 160 to 164.
        const float curve[6] = {static_cast<float>(e - 35),        static_cast<float>(f + 240),
                                static_cast<float>(a - 35) * 0.8f, static_cast<float>(b + 80),
                                static_cast<float>(c - 35) * 0.9f, static_cast<float>(d + 160)};
        // Either 12 or 13 seconds, so the motes don't all keep the same pace. The fade below waits
        // for all but the last 2 seconds and so ends together with the move.
        const float seconds = 12.0f + static_cast<float>(g % 2);
        mote->SetPosition({0.0f, 0.0f});
        mote->SetOpacity(255);
        // One pass begins by returning the mote to the origin and fading it in, because the pass
        // before left it displaced and invisible. With a 12 second move a pass takes 12.08
        // seconds, so 1000 of them run for over three hours.
        TimedAction* drift = Sequence::Create(
            MoveTo::Create(0.03f, {0.0f, 0.0f}), FadeIn::Create(0.05f),
            Spawn::Create(BezierMove::Create(seconds, curve),
                          Sequence::Create(DelayTime::Create(seconds - 2.0f), FadeOut::Create(2.0f), nullptr),
                          nullptr),
            nullptr);
        mote->RunAction(
            Sequence::Create(DelayTime::Create(static_cast<float>(i)), Repeat::Create(drift, 1000), nullptr));
    }
}

void ChallengeStage::ShowRoom(ISoloStudio* studio, MusicianHandle* musician) {
    if (studio == nullptr || musician == nullptr) return;
    // Slot 0 is the musician's figure, slots 1 and 2 the props: two for a drummer, one for a DJ,
    // none for the others.
    SceneNode* shown[kChallengeOverlaySprites] = {studio->FindMusicianNode(musician), nullptr, nullptr};
    if (musician->stateCode == ChallengeParts::kRoleDrummer) {
        shown[1] = studio->FindRoomNode("drums");
        shown[2] = studio->FindRoomNode("cymbal");
    } else if (musician->stateCode == kRoleDj) {
        shown[1] = studio->FindRoomNode("decks");
    }
    Gantry::Component* overlays = RequireComponent(ChallengeParts::Overlays);
    // Empty slots are written too, so a prop from an earlier solo can't stay on the stage.
    for (int32_t k = 0; k < kChallengeOverlaySprites && overlays != nullptr; ++k)
        if (auto* sprite = dynamic_cast<ComponentGameLayerSprite*>(
                overlays->FindComponent((std::string(kChallengeOverlaySprite) + std::to_string(k)).c_str())))
            sprite->SetNode(shown[k]);
}

// Sets the stage to the chosen attribute's icon and colours and clears what an earlier solo may
// have left: point sprites hidden, both totals at +0, flight sprites hidden at their origin.
void ChallengeStage::SetupHud(int32_t soloIndex) {
    const ChallengeEntries::SoloOption& option = ChallengeEntries::Option(soloIndex);
    if (Gantry::Component* anchor = RequireComponent(ChallengeParts::MusicianAnchor))
        for (const char* kind : {ChallengeParts::kStandardFlyingPoints, ChallengeParts::kBonusFlyingPoints})
            for (int32_t i = 0; i < SoloRules::kFlyingSprites; ++i) {
                Gantry::Component* point =
                    anchor->FindComponent((std::string(kind) + std::to_string(i)).c_str());
                if (point == nullptr) continue;
                point->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(option.icon));
                // Comes after the property write, as the call takes no argument and relies on the
                // name already stored in the component.
                if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(point))
                    texture->ApplySpriteFrameName();
                if (auto node = ComponentNodeAdapter::GetForComponent(point)) node->SetOpacity(0);
            }
    for (ComponentPath* area : {&ChallengeParts::BonusArea, &ChallengeParts::StandardArea}) {
        Gantry::Component* c = RequireComponent(*area);
        ChallengeParts::SetColour(ChallengeParts::Child(c, ".Label"), option.colour);
        if (Gantry::Component* value = ChallengeParts::Child(c, ".Value")) {
            value->SetProperty<Gantry::Colour>("strokeColour", option.colour);
            ChallengeParts::SetColour(value, option.dark);
        }
        ChallengeParts::ShowAreaValue(*area, "+0");
    }
    if (Gantry::Component* area = RequireComponent(ChallengeParts::AnimatedInspirado))
        for (int32_t i = 0; i < SoloRules::kMaxFlights; ++i)
            if (auto node = ComponentNodeAdapter::GetForComponent(
                    area->FindComponent((".AnimatedInspirado_" + std::to_string(i)).c_str()))) {
                node->SetOpacity(0);
                node->SetPosition({0.0f, 0.0f});
            }
}

// The slot picks the sprite and the order staggers sprites launched together by 0.1 seconds each.
// With order 3 the sprite appears at once, waits 0.3 seconds and flies for 0.3. It is then hidden
// and sent home in the same step, so the return isn't seen and the slot can be used again.
void ChallengeStage::LaunchFlight(int32_t slot, int32_t order) {
    Gantry::Component* area = RequireComponent(ChallengeParts::AnimatedInspirado);
    Gantry::Component* sprite =
        area != nullptr ? area->FindComponent((".AnimatedInspirado_" + std::to_string(slot)).c_str())
                        : nullptr;
    Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(sprite);
    if (!node) return;
    node->SetOpacity(0);
    node->SetPosition({0.0f, 0.0f});
    node->RunAction(Sequence::Create(
        FadeIn::Create(0.001f), DelayTime::Create(static_cast<float>(order) * 0.1f),
        EaseIn::Create(FollowPath::Create(0.3f, ChallengeFlightPath()), 2.0f),
        Spawn::Create(FadeOut::Create(0.001f), MoveTo::Create(0.01f, {0.0f, 0.0f}), nullptr), nullptr));
}

// A stored level of -1 differs from every level of 0 or more, so the next active update sees a
// change and sets the columns anew. The lead column is drawn here only and stays the same until
// the next reset. Heights are left alone.
void ChallengeStage::ResetEqualizer() {
    eqLevel_ = -1;
    eqLeadColumn_ = SceneRand() % kEqColumns;
}

// While the solo runs, the lead column shows the exact level and the others flicker just below it.
// Otherwise the columns sink together. The heights are then turned into lit cells on each call.
void ChallengeStage::UpdateEqualizer(float dt, const SoloRules& rules) {
    if (rules.IsActive()) {
        // Intensity 1.0 gives level 0, 1.5 gives 7 and 2.0 gives 14, with fractions cut off.
        const int32_t level = static_cast<int32_t>((static_cast<double>(rules.GetIntensity()) - 1.0) * 14.0);
        // The others stand 0 to 2 cells below the level, or 0 to 1 from level 12 up. At level 7
        // they show 5, 6 or 7.
        const int32_t spread = level < 12 ? 3 : 2;
        if (level != eqLevel_) {
            eqLevel_ = level;
            eqHeights_[eqLeadColumn_] = static_cast<float>(level);
            for (int32_t c = 0; c < kEqColumns; ++c) {
                if (c == eqLeadColumn_) continue;
                eqHeights_[c] = static_cast<float>(std::max(level - SceneRand() % spread, 0));
                eqTimers_[c] = static_cast<float>(SceneRand() % 20) / 100.0f;
            }
        } else {
            // At an unchanged level each of the other columns redraws on its own timer of 0 to
            // 0.19 seconds, so they don't jump in step.
            for (int32_t c = 0; c < kEqColumns; ++c) {
                if (c == eqLeadColumn_) continue;
                eqTimers_[c] -= dt;
                if (eqTimers_[c] < 0.0f) {
                    eqTimers_[c] = static_cast<float>(SceneRand() % 20) / 100.0f;
                    eqHeights_[c] = static_cast<float>(std::max(level - SceneRand() % spread, 0));
                }
            }
        }
    } else if (!rules.IsActive()) {
        // The timer of column 0 paces the whole fall. When it runs out, every column drops by one
        // cell and stops at 0.
        eqTimers_[0] -= dt;
        if (eqTimers_[0] < 0.0f) {
            eqTimers_[0] = static_cast<float>(SceneRand() % 20) / 100.0f;
            for (float& height : eqHeights_) height = std::max(height - 1.0f, 0.0f);
        }
    }
    Gantry::Component* mp3 = RequireComponent(ChallengeParts::Mp3);
    // Leaves only after the heights and timers have moved on, so they keep advancing even when
    // there is nothing to draw on.
    if (mp3 == nullptr) return;
    for (int32_t c = 0; c < kEqColumns; ++c) {
        Gantry::Component* column = mp3->FindComponent(("@Column_" + std::to_string(c)).c_str());
        if (column == nullptr) continue;
        for (int32_t r = 0; r < kEqCells; ++r) {
            char cell[32];
            char lit[32];
            std::snprintf(cell, sizeof cell, ".it_%d_%d", c, r);
            std::snprintf(lit, sizeof lit, ".it_on_%d_%d", c, r);
            // Rows count from 0, so a height of 3 lights rows 0, 1 and 2, and a height of 0 lights
            // none.
            if (Gantry::Component* on = ChallengeParts::Child(ChallengeParts::Child(column, cell), lit))
                on->SetEnabled(eqHeights_[c] > r);
        }
    }
}

// Gives the fall a fresh first delay. During the solo this timer served column 0's flicker, or
// stood still if column 0 was the lead, so its old value says nothing about the fall.
void ChallengeStage::StartEqualizerFall() {
    eqTimers_[0] = static_cast<float>(SceneRand() % 20) / 100.0f;
}

void ChallengeStage::UpdateSparkles(float dt) {
    sparkleTimer_ -= dt;
    if (sparkleTimer_ >= 0.0f) return;
    Gantry::Component* dust = RequireComponent(ChallengeParts::Dust);
    // Six draws that may hit the same mote more than once, so fewer than six can change. The new
    // sparkle may also be the one already lit.
    for (int32_t n = 0; n < 6; ++n) {
        const int32_t i = SceneRand() % kChallengeDustMotes;
        const int32_t lit = SceneRand() % kChallengeSparkleKinds;
        auto* host = dust != nullptr ? dynamic_cast<ComponentMusicianDragDropArea*>(dust->FindComponent(
                                           (std::string(kChallengeDustMote) + std::to_string(i)).c_str()))
                                     : nullptr;
        SceneNode* mote = host != nullptr ? host->GetNode() : nullptr;
        if (mote == nullptr) continue;
        for (int32_t k = 0; k < kChallengeSparkleKinds; ++k)
            if (SceneNode* sparkle = mote->GetChildByTag(k)) sparkle->SetOpacity(k == lit ? 255 : 0);
    }
    // The next change comes in 1.0 to 1.49 seconds. The timer is set and not added to, so time
    // overrun in a long frame is dropped.
    sparkleTimer_ = static_cast<float>(SceneRand() % 50) / 100.0f + 1.0f;
}

// Ends the drift for good; Prepare is what starts it again. Without the fade the motes freeze
// where they are, at the opacity they had.
void ChallengeStage::StopDust(bool fade) {
    Gantry::Component* dust = RequireComponent(ChallengeParts::Dust);
    for (int32_t i = 0; i < kChallengeDustMotes && dust != nullptr; ++i) {
        auto* host = dynamic_cast<ComponentMusicianDragDropArea*>(
            dust->FindComponent((std::string(kChallengeDustMote) + std::to_string(i)).c_str()));
        SceneNode* mote = host != nullptr ? host->GetNode() : nullptr;
        if (mote == nullptr) continue;
        // Must come before the fade, or the drift's own fades would go on changing the same
        // opacity.
        mote->StopAllActions();
        if (fade) mote->RunAction(FadeOut::Create(0.18f));
    }
}

// Detaches the room's figures from the overlay sprites, leaving the sprites themselves in place
// for the next ShowRoom.
void ChallengeStage::ClearOverlays() {
    Gantry::Component* overlays = RequireComponent(ChallengeParts::Overlays);
    for (int32_t k = 0; k < kChallengeOverlaySprites && overlays != nullptr; ++k)
        if (auto* sprite = dynamic_cast<ComponentGameLayerSprite*>(
                overlays->FindComponent((std::string(kChallengeOverlaySprite) + std::to_string(k)).c_str())))
            sprite->SetNode(nullptr);
}

}  // namespace Tunemoor
