/*
 * Runs the screen shown when a song is finished: it lays out the band, reveals the song's match
 * and attribute values step by step, takes a name and offers sharing. OnOpened resets the
 * components, then LayOutBand fills the musician slots and StartReveal queues the timed steps on
 * sequence_, which call back into this class. The Next button stores the typed name and closes the
 * screen, or at one tutorial stage posts an event instead. Closing reuses the same sequence for
 * the slide-out, and only its last step, FinishSlideOut, unloads the screen and closes the base
 * controller.
 */
#include "Source/Game/Screens/Song/SongComplete.h"

#include <json/json.h>
#include <pugixml.hpp>

#include <algorithm>
#include <utility>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Rules/ScriptReply.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/ScriptNames.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentPath.h"
#include "Source/Game/UI/ComponentPostToFaceBookButton.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/CustomCommandRelay.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

// These globals are initialised from top to bottom, and each path is built from one defined
// earlier: root, then panel, then clipper, then their children. A path moved above its parent
// would be built from an object not yet constructed.
ComponentPath gSongCompleteRoot(".SongComplete");
ComponentPath gSongCompletePanel =
    ComponentPath::ComponentPathWithSuffix(gSongCompleteRoot, ".CenterAnchor@FloatingContainer");
ComponentPath gNext = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@NextButton");
ComponentPath gTwitter = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@PostToTwitterButton");
ComponentPath gFacebook = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@PostToFaceBookButton");
ComponentPath gClipper = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@Clipper");
ComponentPath gResultsArea = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@ResultsArea");
ComponentPath gMatchText = ComponentPath::ComponentPathWithSuffix(gClipper, "@MatchText");
ComponentPath gMatchIcon = ComponentPath::ComponentPathWithSuffix(gClipper, "@MatchIcon");
ComponentPath gMatchIcon2 = ComponentPath::ComponentPathWithSuffix(gClipper, "@MatchIcon2");
ComponentPath gRandom = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@RandomButton");
ComponentPath gNameEntry = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@NameSongTextInput");
ComponentPath gBandLayout = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@BandLayout");
ComponentPath gChartIcon = ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@ChartIcon");
ComponentPath gSongCompleteShines = ComponentPath::ComponentPathWithSuffix(gSongCompleteRoot, "@Shines");

// The order must match the Attribute enum below, the hub's GetSongAttribute index and the song's
// attributeTotals, since loops use one index for all of them.
ComponentPath gAttributes[5] = {
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@AttributeLabels.Lyrics@Text"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@AttributeLabels.Creativity@Text"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@AttributeLabels.Melody@Text"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@AttributeLabels.Rhythm@Text"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@AttributeLabels.Polish@Text"),
};
// Names the indexes of gAttributes so that StartReveal can shake single labels; a change of order
// in one needs the same change in the other.
enum Attribute : int { kLyrics = 0, kCreativity, kMelody, kRhythm, kPolish };

// Indexed by the slot constants (kSinger, kDrummer and so on), so the order must follow them.
// StartReveal also walks the array in this order, which brings the singer in first and the drummer
// last.
ComponentPath gSlots[SongComplete::kSlotCount] = {
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@Singer"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@Spare1"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@Spare2"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@Spare3"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@Spare4"),
    ComponentPath::ComponentPathWithSuffix(gSongCompletePanel, "@Drummer"),
};

// Masked off before a badge is named, so the second and third variants of a role share the icon of
// the plain role.
constexpr uint32_t kRoleVariantBits = kRoleSecond | kRoleThird;

// The value of the "tutorial" stat at which the name field stays locked during the reveal and Next
// posts "LookCharts" instead of closing.
constexpr int32_t kTutorialFirstSong = 3;
constexpr uint32_t kPerfectFirstTimeBit = 0x800000;
// Both limits are compared strictly: a match of exactly 0.75 is not perfect, and one of exactly
// 0.25 is not bad.
constexpr float kPerfectMatch = 0.75f;
constexpr float kBadMatch = 0.25f;

constexpr int32_t kSoundPointsReveal = 104;
constexpr int32_t kSoundStamp = 109;
constexpr int32_t kSoundMatchGood = 165;

constexpr float kSlotRevealDelay = 0.39f;
constexpr float kRollSeconds = 0.35f;
const Gantry::Colour kFadedFace{255, 255, 255, 150};

// The game's texts; a missing key shows as "*" and the key.
std::string SongCompleteTranslate(const std::string& key) {
    // The star is added here only when there is no text lookup at all: "rock" then shows as
    // "*rock". With a lookup, its answer is passed on unchanged.
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    return texts != nullptr ? texts->Translate(key) : "*" + key;
}

// Accepts null, so callers can pass the result of a component search straight in.
void SetFrameName(Gantry::Component* component, const std::string& frame) {
    if (component != nullptr)
        component->SetProperty<Gantry::AsciiString>("SpriteFrameName", Gantry::AsciiString(frame.c_str()));
}

void SongCompleteSetEnabled(Gantry::Component* component, bool enabled) {
    if (component != nullptr) component->SetEnabled(enabled);
}

int32_t SongCompleteTutorial() {
    return BandModel::GetInstance()->GetStat("tutorial");
}

}  // namespace

// The relay subscription starts with the object, not with the opening, so custom commands reach it
// even while the screen is closed. The sequence is fetched once and reused for both the reveal and
// the slide-out.
SongComplete::SongComplete() : UIController(kScreenSongComplete) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kScreen);
    CustomCommandRelay::GetEvent().AddListener(this, &SongComplete::OnCustomCommand);
}

SongComplete::~SongComplete() {
    // Must mirror the constructor's subscription: the relay outlives this object and would
    // otherwise call into a destroyed one.
    CustomCommandRelay::GetEvent().RemoveListener(this, &SongComplete::OnCustomCommand);
}

std::unique_ptr<UIController> SongComplete::Create() {
    return std::make_unique<SongComplete>();
}

void SongComplete::Build() {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // The screen file may still be loaded from an earlier opening, because Unload only queues its
    // removal; in that case it is not displayed a second time.
    if (ui.FindLoadedScreen(kScreen) == nullptr) ui.DisplayScreen(kScreen);
    if (auto* random = gRandom.ResolveAs<ComponentButtonPush>())
        random->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &SongComplete::OnRandomButton));
    if (auto* next = gNext.ResolveAs<ComponentButtonPush>())
        next->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &SongComplete::OnNextButton));
    // The finished event is what keeps the shine going: its handler starts the same animation
    // again.
    if (Gantry::Component* shines = RequireComponent(gSongCompleteShines))
        shines->OnAnimationFinishedEvent.AddListener(this, &SongComplete::OnShinesAnimationFinished);
    if (Gantry::ComponentTextInput* entry = gNameEntry.ResolveTextInput()) entry->Clear();
    SetBuilt(true);
}

int SongComplete::OnOpened() {
    PopupSteps::SetEnabled(gSongCompleteRoot, true);
    PopupSteps::SetEnabled(gSongCompletePanel, true);
    PopupSteps::StopAll(gSongCompleteRoot);
    // The name count and last name decide the "ac_lazy_fingers" achievement in OnNextPressed, and
    // the sound counter picks the next musician sound. All three must start afresh with each
    // opening.
    randomNameCount_ = 0;
    lastRandomName_.clear();
    revealSoundCounter_ = 0;
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlayStudioMusic(true);

    if (song_ != nullptr) {
        // Genre and style are translated separately and then joined, giving a line such as "Rock +
        // Love =" with the face icon as the answer.
        PopupSteps::SetText(
            gMatchText,
            SongCompleteTranslate(song_->genre) + " + " + SongCompleteTranslate(song_->style) + " =", false);
        const char* face = QualityFaceIcon(*song_);
        // Both icons get the same face. The second is the faded copy, and the first is the one
        // that flies in StartReveal, so it is put back on the copy's position here; otherwise a
        // later opening would begin where the last flight ended.
        Gantry::Component* icon2 = RequireComponent(gMatchIcon2);
        SetFrameName(icon2, face);
        if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(icon2)) visual->SetColour(kFadedFace);
        if (Gantry::Component* icon = RequireComponent(gMatchIcon)) {
            SetFrameName(icon, face);
            if (icon2 != nullptr)
                icon->SetProperty<Gantry::Vector3>(
                    "position", icon2->FindProperty<Gantry::Vector3>("position")->GetValue());
        }
    }
    // The labels start from the hub's counters, or 0 without a hub. Shown, start and target values
    // are made equal so that nothing rolls until RollAttributesToSong sets a new target.
    for (int i = 0; i < 5; ++i) {
        auto* label = gAttributes[i].ResolveAs<ComponentRollingText>();
        if (label == nullptr) continue;
        const int32_t shown = hub != nullptr ? hub->GetCounters().GetSongAttribute(i) : 0;
        label->SetContentString(FormatNumberLocalized(shown).CStr());
        label->shownValue = shown;
        label->startValue = shown;
        label->SetTargetValue(shown, true);
    }
    // Close turns input off for the Random and Next buttons, so an opening has to turn it on again
    // for both.
    PopupSteps::SetInput(gRandom, true);
    PopupSteps::StopAll(gSongCompletePanel);
    PopupSteps::SetEnabled(gClipper, true);
    PopupSteps::Play(gSongCompletePanel, "slideIn");
    if (Gantry::Component* clipper = RequireComponent(gClipper))
        clipper->SetAnimationTime("fadeOut", 0.0f, false);
    PopupSteps::SetEnabled(gNameEntry, true);
    if (hub != nullptr) hub->GetWidgets().ShowMenuSlider(false);
    if (Gantry::Component* panel = RequireComponent(gSongCompletePanel))
        panel->SetAnimationToEnd("open", true);
    // Without a song the icon is chosen for chart type 0.
    SetFrameName(RequireComponent(gChartIcon), ChartIconForType(song_ != nullptr ? song_->chartType : 0));
    if (Gantry::ComponentTextInput* entry = gNameEntry.ResolveTextInput()) {
        entry->Clear();
        entry->SetEnabled(true);
    }
    // Must come before StartReveal, which queues a reveal only for slots that are active by then.
    LayOutBand();
    // Time 0 puts these animations back at their first frame, where they wait until the queued
    // steps of StartReveal play them.
    if (Gantry::Component* clipper = RequireComponent(gClipper)) {
        clipper->SetAnimationTime("showGenreLyrics", 0.0f, true);
        clipper->SetAnimationTime("showNameEntry", 0.0f, true);
    }
    if (Gantry::Component* results = RequireComponent(gResultsArea))
        results->SetAnimationTime("showResults", 0.0f, true);
    if (Gantry::Component* band = RequireComponent(gBandLayout)) band->SetAnimationTime("reveal", 0.0f, true);
    // The Next and share buttons stay disabled until RevealShareButtons runs near the end of the
    // sequence.
    PopupSteps::SetEnabled(gNext, false);
    PopupSteps::SetInput(gNext, true);
    PopupSteps::SetEnabled(gTwitter, false);
    PopupSteps::SetEnabled(gFacebook, false);
    ListenToShareButtons(true);
    StartReveal();
    return 0;
}

// ---- the line-up ----

void SongComplete::LayOutBand() {
    // Works in two passes. The first sorts the song's role entries into writer, polisher, singer
    // and the playing musicians; the second fills freeSlots_ as a stack and hands out slots.
    // Without a song both passes find nobody, and only the slot setup is done.
    BandModel* model = BandModel::GetInstance();
    writer_ = polisher_ = singer_ = nullptr;
    freeSlots_.clear();
    // One role per musician, in the order first met.
    std::vector<std::pair<MusicianHandle*, uint32_t>> others;
    // Musicians are matched by pointer, so two entries with the same id count as one person when
    // the model returns the same handle.
    auto find = [&others](MusicianHandle* m) {
        return std::find_if(others.begin(), others.end(),
                            [m](const auto& entry) { return entry.first == m; });
    };
    if (song_ != nullptr) {
        for (const auto& [roleValue, id] : song_->phaseExtra) {
            const auto role = static_cast<uint32_t>(roleValue);
            MusicianHandle* m = model->FindBandMemberById(id);
            // Ids that no longer match a band member, and the idle and any roles, take no slot.
            if (m == nullptr || role == kRoleIdle || role == kRoleAny) continue;
            // Writing and polishing are kept out of the playing roles because they earn a badge,
            // not an instrument. If several entries carry one of them, the last one met wins.
            if (role == kRoleWrite) {
                writer_ = m;
                continue;
            }
            if (role == kRolePolish) {
                polisher_ = m;
                continue;
            }
            // The first singer or rapper met becomes the singer and keeps that place, even if a
            // later entry gives the same person another role.
            if ((role == kRoleSinger || role == kRoleRapper) && singer_ == nullptr) singer_ = m;
            // A musician met again keeps the place in the list but takes the newer role, so nobody
            // is placed twice.
            auto found = find(m);
            if (found != others.end())
                found->second = role;
            else
                others.emplace_back(m, role);
        }
    }
    const size_t n = others.size();
    // "Apart" means not among the playing musicians, and so in need of an extra slot. A person who
    // both wrote and polished is counted once, through polisherApart, which is why writerApart
    // excludes the polisher.
    const bool polisherApart = polisher_ != nullptr && find(polisher_) == others.end();
    const bool writerApart = writer_ != nullptr && find(writer_) == others.end() && writer_ != polisher_;

    // Slots are taken from the back, so they are pushed in reverse order of use: Spare1 goes out
    // first and the drummer's slot last. The singer's slot joins only when nobody sings.
    freeSlots_.push_back(RequireComponent(gSlots[kDrummer]));
    if (singer_ == nullptr) freeSlots_.push_back(RequireComponent(gSlots[kSinger]));
    // Spare4 is needed from six people up: six players, four players with a separate writer and a
    // separate polisher, or five players with at least one of those two. Five players alone leave
    // it disabled.
    if (n > 5 || (n == 4 && polisherApart && writerApart) || (n == 5 && (polisherApart || writerApart)))
        freeSlots_.push_back(RequireComponent(gSlots[kSpare4]));
    else
        SongCompleteSetEnabled(RequireComponent(gSlots[kSpare4]), false);
    // Spare3 joins from five players, or as soon as someone wrote or polished without playing.
    if (n > 4 || polisherApart || writerApart)
        freeSlots_.push_back(RequireComponent(gSlots[kSpare3]));
    else
        SongCompleteSetEnabled(RequireComponent(gSlots[kSpare3]), false);
    freeSlots_.push_back(RequireComponent(gSlots[kSpare2]));
    freeSlots_.push_back(RequireComponent(gSlots[kSpare1]));
    // A path that did not resolve leaves a null in the list; dropping those means a later pop
    // yields a real slot.
    std::erase(freeSlots_, nullptr);

    // Example: a singer, a drummer, a guitarist and a writer who does not play. The stack is
    // Drummer, Spare3, Spare2, Spare1. The singer and drummer take their own slots, the guitarist
    // pops Spare1 and the writer then pops Spare2.
    for (const auto& [m, role] : others) PlaceMusician(m, role);
    // Who wrote or polished without playing gets a slot of their own; one
    // who did both gets one slot with both badges.
    if (writer_ != nullptr && find(writer_) == others.end() && !freeSlots_.empty()) {
        // Role 0 hides the role badge, leaving only the writer's badge and, where it applies, the
        // polisher's.
        Gantry::Component* slot = freeSlots_.back();
        freeSlots_.pop_back();
        ShowInSlot(slot, writer_, 0, true, writer_ == polisher_);
    }
    // The test against the writer keeps a person who did both from being shown a second time.
    if (polisherApart && polisher_ != writer_ && !freeSlots_.empty()) {
        Gantry::Component* slot = freeSlots_.back();
        freeSlots_.pop_back();
        ShowInSlot(slot, polisher_, 0, false, true);
    }
}

void SongComplete::PlaceMusician(MusicianHandle* musician, uint32_t role) {
    Gantry::Component* slot = nullptr;
    // Drums are tested before the singer, so a singer whose last role is drums sits at the drums.
    // The slot is erased from the free list to stop a later musician from popping it.
    if (role == kRoleDrums) {
        slot = RequireComponent(gSlots[kDrummer]);
        std::erase(freeSlots_, slot);
    } else if (musician == singer_) {
        // Nothing is erased here, because LayOutBand leaves this slot off the free list whenever
        // there is a singer.
        slot = RequireComponent(gSlots[kSinger]);
    } else if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    // With no slot left, or an unresolved path, the musician is simply not shown.
    if (slot == nullptr) return;
    ShowInSlot(slot, musician, role, musician == writer_, musician == polisher_);
}

void SongComplete::ShowInSlot(Gantry::Component* slot, MusicianHandle* musician, uint32_t badgeRole,
                              bool writerBadge, bool polisherBadge) {
    // Each badge found is set on or off explicitly, so a slot reused from an earlier opening does
    // not keep the previous musician's badges.
    slot->SetEnabled(true);
    if (auto* pose = dynamic_cast<Gantry::ComponentTexture*>(slot->FindComponent("Pose"))) {
        Gantry::SmartPtr<Gantry::SpriteFrame> frame =
            MusicianAppearance::Instance().GetMusicianTextureFrame(musician);
        // Without a frame for the musician, the pose keeps the picture it already has.
        if (frame) pose->SetSpriteFrame(frame.Get());
    }
    Gantry::Component* badge1 = slot->FindComponent("@Badge1");
    SongCompleteSetEnabled(badge1, badgeRole != 0);
    // The variant bits are removed first, so a role combined with kRoleSecond gives the same
    // "badge_<name>.png" as the role alone.
    if (badgeRole != 0 && badge1 != nullptr)
        SetFrameName(badge1->FindComponent("Icon"),
                     "badge_" + MusicianRoleFlags::NameOf(badgeRole & ~kRoleVariantBits) + ".png");
    Gantry::Component* badge2 = slot->FindComponent("@Badge2");
    Gantry::Component* badge3 = slot->FindComponent("@Badge3");
    SongCompleteSetEnabled(badge2, writerBadge);
    SongCompleteSetEnabled(badge3, polisherBadge);
}

// ---- the reveal ----

size_t SongComplete::QueueAnimation(Gantry::Component* component, const char* animation, float delay,
                                    float hold) {
    // Only adds the step; nothing plays before sequence_->Start(). The hold becomes the action's
    // time, which may also be kUntilEnded, as Close uses it.
    const size_t index = sequence_->AddAction(UISequenceActionType::PlayAnimation);
    UISequenceAction& action = sequence_->GetAction(index);
    action.SetComponent(component);
    action.name = animation;
    action.delay = delay;
    action.time = hold;
    return index;
}

size_t SongComplete::QueueCall(void (SongComplete::*method)(), float delay, float hold) {
    const size_t index = sequence_->AddAction(UISequenceActionType::Callback);
    UISequenceAction& action = sequence_->GetAction(index);
    // The step holds a delegate to this object, so the sequence must not run it once the object is
    // gone.
    action.callback = Gantry::Delegate0<void>(this, method);
    action.delay = delay;
    action.time = hold;
    return index;
}

size_t SongComplete::QueueSceneAction(Gantry::Component* component, TimedAction* sceneAction, float delay,
                                      float hold) {
    const size_t index = sequence_->AddAction(UISequenceActionType::RunSceneAction);
    UISequenceAction& action = sequence_->GetAction(index);
    action.SetComponent(component);
    action.sceneAction = sceneAction;
    action.delay = delay;
    action.time = hold;
    return index;
}

void SongComplete::StartReveal() {
    // Drops whatever an earlier reveal or slide-out left queued, since both share this sequence.
    sequence_->Clear();
    Gantry::Component* clipper = RequireComponent(gClipper);
    QueueAnimation(clipper, "move_0", 0.0f, 0.0f);
    // Slots that LayOutBand disabled get no step, so the length of the reveal follows the size of
    // the band.
    for (ComponentPath& path : gSlots) {
        Gantry::Component* slot = RequireComponent(path);
        if (slot != nullptr && slot->IsActive()) QueueAnimation(slot, "reveal", kSlotRevealDelay, 0.0f);
    }
    QueueAnimation(clipper, "showGenreLyrics", 0.5f, 1.2f);
    QueueAnimation(RequireComponent(gResultsArea), "showResults", 0.0f, 1.0f);
    // This takes effect at once, while the queue is still being built. The EnableInput step at the
    // end unlocks the field again.
    if (SongCompleteTutorial() == kTutorialFirstSong) PopupSteps::SetInput(gNameEntry, false);
    QueueAnimation(clipper, "showNameEntry", 0.0f, 0.3f);
    // Below a boost of 1 the flight, the shakes, the match sound and the roll are all left out, so
    // the labels keep the values OnOpened gave them.
    if (song_ != nullptr && song_->attributeBoost >= 1) {
        Gantry::Component* icon = RequireComponent(gMatchIcon);
        sequence_->GetAction(sequence_->AddAction(UISequenceActionType::Enable)).SetComponent(icon);
        // The move and the scaling run side by side: 0.5 seconds of movement against 0.25 growing
        // to 1.8 and 0.25 shrinking back to 1.0, so both end together. The step's hold of 0.47 is
        // just short of that.
        TimedAction* fly = Spawn::CreateWithTwoActions(
            EaseQuadInOut::Create(MoveBy::Create(0.5f, Gantry::Vector2{145.0f, 140.0f})),
            Sequence::CreateWithTwoActions(EaseQuadOut::Create(ScaleTo::Create(0.25f, 1.8f)),
                                           EaseQuadIn::Create(ScaleTo::Create(0.25f, 1.0f))));
        QueueSceneAction(icon, fly, 0.0f, 0.47f);
        QueueSceneAction(RequireComponent(gAttributes[kMelody]),
                         Shake::Create(0.7f, Gantry::Vector2{-0.6f, -0.6f}, 0.44f), 0.0f, 0.0f);
        // The flying icon is only enabled for its trip; the faded copy is a separate component and
        // stays.
        sequence_->GetAction(sequence_->AddAction(UISequenceActionType::Disable)).SetComponent(icon);
        QueueCall(&SongComplete::RollAttributesToSong, 0.0f, 0.0f);
        QueueCall(&SongComplete::PlayMatchSound, 0.0f, 0.0f);
        const Gantry::Vector2 amplitude{-0.5f, -0.5f};
        // Melody has already been shaken, slightly harder, by the step above. Of these four only
        // the last carries a hold, which sets them off from the hint and buttons that follow.
        QueueSceneAction(RequireComponent(gAttributes[kCreativity]), Shake::Create(0.7f, amplitude, 0.44f),
                         0.06f, 0.0f);
        QueueSceneAction(RequireComponent(gAttributes[kRhythm]), Shake::Create(0.7f, amplitude, 0.44f), 0.0f,
                         0.0f);
        QueueSceneAction(RequireComponent(gAttributes[kLyrics]), Shake::Create(0.7f, amplitude, 0.44f), 0.06f,
                         0.0f);
        QueueSceneAction(RequireComponent(gAttributes[kPolish]), Shake::Create(0.7f, amplitude, 0.44f), 0.0f,
                         1.0f);
    }
    // Queued with or without a boost, so the buttons needed to leave the screen always get their
    // step.
    QueueCall(&SongComplete::PostGenreLyricsHint, 0.0f, 0.0f);
    QueueCall(&SongComplete::RevealShareButtons, 0.0f, 0.0f);
    // The lock above applies to stage 3 exactly; this step also covers earlier stages, where this
    // method did not lock the field.
    if (SongCompleteTutorial() <= kTutorialFirstSong) {
        const size_t on = sequence_->AddAction(UISequenceActionType::EnableInput);
        sequence_->GetAction(on).SetComponent(RequireComponent(gNameEntry));
    }
    sequence_->Start();
    PopupSteps::Play(gSongCompleteShines, "continueShine");
}

void SongComplete::RollAttributesToSong() {
    if (song_ == nullptr) return;
    for (int i = 0; i < 5; ++i) {
        auto* label = gAttributes[i].ResolveAs<ComponentRollingText>();
        if (label == nullptr) continue;
        label->rollDuration = kRollSeconds;
        label->SetTargetValue(song_->attributeTotals[i], true);
    }
}

// QueueCall takes methods without arguments, so the sound needs this small wrapper.
void SongComplete::PlayMatchSound() {
    PlaySound(kSoundMatchGood);
}

void SongComplete::PostGenreLyricsHint() {
    if (song_ == nullptr) return;
    BandModel* model = BandModel::GetInstance();
    EventBus* bus = EventBus::GetInstance();
    const float q = song_->genreStyleMatch;
    if (q > kPerfectMatch) {
        if ((static_cast<uint32_t>(model->GetStat("tutorial2")) & kPerfectFirstTimeBit) == 0) {
            bus->Post("genreLyricsPerfectFirstTime", 0);
            model->SetStat("tutorial2", static_cast<int32_t>(kPerfectFirstTimeBit));
        }
    } else if (song_->repeat != 0) {
        bus->Post(q < kBadMatch ? "genreLyricsBadRepeated" : "genreLyricsAverageRepeated", 0);
    } else if (q < kBadMatch) {
        bus->Post("genreLyricsBad", 0);
    }
}

// Each button is enabled before its pop-in starts, and the delays of 0, 0.1 and 0.2 bring them in
// one after another.
void SongComplete::RevealShareButtons() {
    PopupSteps::SetEnabled(gNext, true);
    if (Gantry::Component* next = RequireComponent(gNext)) AnimateComponentPopIn(next, 0.0f);
    PopupSteps::SetEnabled(gTwitter, true);
    if (Gantry::Component* twitter = RequireComponent(gTwitter)) AnimateComponentPopIn(twitter, 0.1f);
    PopupSteps::SetEnabled(gFacebook, true);
    if (Gantry::Component* facebook = RequireComponent(gFacebook)) AnimateComponentPopIn(facebook, 0.2f);
}

// Restarting the animation from its own finished event makes it loop; the open check ends the loop
// after the screen has closed.
void SongComplete::OnShinesAnimationFinished(Gantry::Component*, const Gantry::AsciiString&, bool&) {
    if (IsOpen()) PopupSteps::Play(gSongCompleteShines, "continueShine");
}

void SongComplete::OnCustomCommand(Gantry::Component* issuer, const char* first, const char* second) {
    // The relay serves every screen for the life of the program; any screen's
    // command is answered.
    if (first == nullptr || second == nullptr) return;
    const std::string command = first;
    const std::string argument = second;
    // The animation is played on the component that issued the command, not on one of this
    // screen's own choosing.
    if (command == "PlayAnimation") {
        if (issuer != nullptr) issuer->PlayAnimation(argument.c_str(), true);
    } else if (command == "PlaySound") {
        if (argument == "MusoReveal") {
            // Successive musicians get successive sound ids: the third reveal after an opening
            // plays the first id plus 2. The ids must therefore stay consecutive.
            PlaySound(kSoundFirstMusoReveal + revealSoundCounter_);
            ++revealSoundCounter_;
        } else if (argument == "PointsReveal") {
            PlaySound(kSoundPointsReveal);
        } else if (argument == "LyricsMatch") {
            PlaySound(kSoundStamp);
        }
    }
}

// Does nothing when there is no hub or the hub has no audio.
void SongComplete::PlaySound(int32_t id) {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

// ---- naming ----

void SongComplete::OnRandomPressed() {
    // Asks the script for a name and returns; the field changes only when the reply arrives. Genre
    // and style come from the model's current song, not from song_, and are empty strings if there
    // is none.
    if (!IsOpen()) return;
    BandModel* model = BandModel::GetInstance();
    const SongRecord* current = model->GetCurrentSong();
    Json::Value args(Json::objectValue);
    args["genre"] = current != nullptr ? current->genre : std::string();
    args["style"] = current != nullptr ? current->style : std::string();
    // The callback captures this object, which therefore has to live until the reply has been
    // handled.
    model->CallScript(ScriptNames::kGetRandomSongName, args,
                      [this](const ScriptReply& reply) { OnRandomNameReply(reply); });
    // Counted on the press, so a request that brings no name still adds to the achievement.
    model->Progress().AddAchievementStat("ac_random", 1);
}

void SongComplete::OnRandomNameReply(const ScriptReply& reply) {
    // A reply that carries a result is used, whatever its error flag says.
    if (reply.document == nullptr) return;
    // The name is an attribute of the result node. If the node exists without that attribute,
    // pugixml returns an empty string, which is then entered as the name.
    const pugi::xml_node result = reply.document->select_node("/reply/scripts/run/result").node();
    if (!result) return;
    SetRandomName(result.attribute("name").as_string());
}

// The count and the name are recorded even when the text field cannot be found, so the check in
// OnNextPressed does not depend on the field.
void SongComplete::SetRandomName(const std::string& name) {
    ++randomNameCount_;
    lastRandomName_ = name;
    if (Gantry::ComponentTextInput* entry = gNameEntry.ResolveTextInput()) {
        entry->SetTypedText(name);
        // The display is set from what the entry now holds rather than from the argument, so the
        // two cannot differ.
        entry->SetContentString(entry->GetTypedText().c_str());
        entry->ApplyFocusColour(true);
    }
}

void SongComplete::OnNextPressed() {
    if (!IsOpen()) return;
    Gantry::ComponentTextInput* entry = gNameEntry.ResolveTextInput();
    const std::string name = entry != nullptr ? entry->GetTypedText() : std::string();
    // Awarded only for a single random name left untouched. Two random names give a count of 2 and
    // fail, and with none the count is 0, even though an empty field would equal the empty last
    // name.
    if (randomNameCount_ == 1 && name == lastRandomName_) {
        BandModel::GetInstance()->Progress().SetAchievementStat("ac_lazy_fingers", 1);
    }
    // Stored before the tutorial check, so the name is kept on both ways out. The default
    // completion means nothing here waits for the outcome.
    BandModel::GetInstance()->SetSongName(name, BandModel::NameCompletion());
    // At this stage the screen stays open and the event carries its pointer to whoever listens.
    if (SongCompleteTutorial() == kTutorialFirstSong) {
        // Over this screen: the hub opens its own popups only once no screen is open.
        EventBus::GetInstance()->Post("LookCharts", reinterpret_cast<intptr_t>(this));
        return;
    }
    Close();
}

// ---- sharing ----

void SongComplete::ListenToShareButtons(bool listen) {
    // The listeners are built anew on each call from the same object and methods, which lets a
    // removal match what an earlier call added.
    const ComponentButtonPush::PushListener twitterListener(this, &SongComplete::OnTwitterButton);
    const ComponentPostToFaceBookButton::AlreadyLinkedListener facebookListener(
        this, &SongComplete::OnFacebookPost);
    // Removed first, so a second opening over a still-loaded screen file
    // does not listen twice.
    auto* twitter = gTwitter.ResolveAs<ComponentButtonPush>();
    auto* facebook = gFacebook.ResolveAs<ComponentPostToFaceBookButton>();
    if (twitter != nullptr) twitter->pushEvent.RemoveListener(twitterListener);
    if (facebook != nullptr) facebook->alreadyLinkedEvent.RemoveListener(facebookListener);
    if (!listen) return;
    if (twitter != nullptr) twitter->pushEvent.AddListener(twitterListener);
    if (facebook != nullptr) facebook->alreadyLinkedEvent.AddListener(facebookListener);
}

std::string SongComplete::TypedName() const {
    Gantry::ComponentTextInput* entry = gNameEntry.ResolveTextInput();
    return entry != nullptr ? entry->GetTypedText() : std::string();
}

// Null without a hub or without a sharing service; both share handlers test for it before use.
IScreenSharing* SongComplete::Sharing() {
    MainGameScreen* hub = PopupSteps::HubOf(*this);
    return hub != nullptr ? hub->GetSeams().sharing : nullptr;
}

void SongComplete::OnTwitterPressed() {
    IScreenSharing* sharing = Sharing();
    if (!IsOpen() || sharing == nullptr) return;
    // Shared under the entry's text as it stands, even when empty.
    sharing->PostToTwitter(song_, TypedName().c_str());
}

// Reached through the button's alreadyLinkedEvent, not through its push as with Twitter.
void SongComplete::OnFacebookPost() {
    IScreenSharing* sharing = Sharing();
    if (!IsOpen() || sharing == nullptr) return;
    sharing->PostToFacebook(song_, TypedName().c_str());
}

// ---- closing ----

bool SongComplete::Close() {
    // Only starts the closing: true means the slide-out is under way, while the screen still
    // counts as open until FinishSlideOut.
    if (!IsOpen()) return false;
    if (gNext.Resolve() != nullptr) {
        // Input goes off first, so neither button can be pressed during the slide-out.
        PopupSteps::SetInput(gNext, false);
        PopupSteps::SetInput(gRandom, false);
    }
    if (Gantry::Component* root = RequireComponent(gSongCompleteRoot)) {
        // Clearing cuts short a reveal that is still running, so its remaining steps do not act on
        // a screen that is leaving.
        sequence_->Clear();
        // Held until the animation has ended; otherwise the next step would disable the panel in
        // the middle of its slide.
        QueueAnimation(root, "slideOut", 0.0f, UISequenceAction::kUntilEnded);
        sequence_->GetAction(sequence_->AddAction(UISequenceActionType::Disable))
            .SetComponent(RequireComponent(gSongCompletePanel));
        QueueCall(&SongComplete::FinishSlideOut, 0.0f, 0.0f);
        sequence_->Start();
    }
    // Undoes the ShowMenuSlider call made in OnOpened.
    if (MainGameScreen* hub = PopupSteps::HubOf(*this)) hub->GetWidgets().HideMenuSlider();
    return true;
}

// Clears the built flag that Build sets as its last act; the screen file itself goes later, since
// its removal is only queued.
void SongComplete::Unload() {
    Gantry::UIManager::GetInstance().QueueScreenRemoval(kScreen);
    SetBuilt(false);
}

void SongComplete::FinishSlideOut() {
    // Leaves at once if the screen was already closed by another route, so the unload is not done
    // twice.
    if (!IsOpen()) return;
    sequence_->Clear();
    // The share buttons are released while the screen file is still there to resolve their paths,
    // hence before Unload.
    ListenToShareButtons(false);
    Unload();
    AdvanceOpeningGeneration();
    // The base class must be named: a plain Close() would start the slide-out again instead of
    // finishing it.
    UIController::Close();
}

}  // namespace Tunemoor
