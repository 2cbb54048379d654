/*
 * Shows, hides and animates components that are looked up by path on each call, so no component
 * pointer is kept between calls. The raised flag links three of the methods: ShowRaised sets it,
 * Hide does nothing while it is set, and the next Show that finds the player clears it. The match
 * pop runs through one sequence, created with the object and refilled for each pop.
 */
#include "Source/Game/Screens/Hub/SongSlot.h"

#include <string>

#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

constexpr int32_t kRayCount = 5;
// A ray this faint is posed at rest rather than wobbled.
constexpr uint8_t kRayWobbleAlpha = 11;
constexpr int32_t kLayerResting = 0;
constexpr int32_t kLayerRaised = 1;

}  // namespace

Mp3Slot::Mp3Slot() : UIController(kScreenMp3Slot) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence("mainscreen");
}

void Mp3Slot::Show() {
    Gantry::Component* player = RequireComponent(HubPaths::Mp3);
    if (Gantry::Component* contents = RequireComponent(HubPaths::Mp3Contents)) contents->SetEnabled(true);
    if (player == nullptr) return;
    // A raised player has already been shown, so it drops to the resting layer and takes the end
    // pose of "show" instead of sliding in again.
    if (raised_) {
        player->SetLayer(kLayerResting);
        player->SetAnimationToEnd("show", true);
        raised_ = false;
        return;
    }
    player->StopAllAnimations(true);
    player->PlayAnimation("show", false);
}

void Mp3Slot::ShowRaised() {
    if (Gantry::Component* contents = RequireComponent(HubPaths::Mp3Contents)) contents->SetEnabled(true);
    Gantry::Component* player = RequireComponent(HubPaths::Mp3);
    // Set before the null check, so Hide is ignored from here on even if the player was not found.
    raised_ = true;
    if (player == nullptr) return;
    player->StopAllAnimations(true);
    player->PlayAnimation("show", false);
    player->SetLayer(kLayerRaised);
}

void Mp3Slot::Hide() {
    if (raised_) return;
    if (Gantry::Component* player = RequireComponent(HubPaths::Mp3)) {
        player->StopAllAnimations(true);
        player->PlayAnimation("hide", false);
    }
}

// Each phase starts where the one before it ends: recording at 0.5 gives 52 + 108 * 0.5 = 106, and
// polishing at 1 gives the full 209. Any other phase empties the bar. The fraction is not clamped,
// so callers keep it within 0 to 1.
void Mp3Slot::SetPhaseProgress(uint32_t phase, float fraction) {
    float width = 0.0f;
    switch (phase) {
        case kPhaseWriting:
            width = kWritingWidth * fraction;
            break;
        case kPhaseRecording:
            width = kWritingWidth + kRecordingWidth * fraction;
            break;
        case kPhasePolishing:
            width = kWritingWidth + kRecordingWidth + kPolishingWidth * fraction;
            break;
        default:
            break;
    }
    if (Gantry::Component* bar = RequireComponent(HubPaths::Mp3ProgressBar))
        bar->SetProperty<float>("width", width);
}

void Mp3Slot::ShowMatch(float score) {
    Gantry::Component* icon = RequireComponent(HubPaths::Mp3MatchIcon);
    if (icon == nullptr || sequence_ == nullptr) return;
    // Scaled to nothing first, so the icon stays unseen until the pop animation grows it.
    icon->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{0.0f, 0.0f, 0.0f});
    // Drops the action left from the last pop; without this, each match would add one more to the
    // sequence.
    sequence_->Clear();
    UISequenceAction& pop = sequence_->GetAction(sequence_->AddAction(UISequenceActionType::PlayAnimation));
    pop.SetComponent(icon);
    // Both limits are exclusive: a score of exactly 0.75 or 0.25 plays the plain "pop".
    pop.name = score > kHappyAbove ? "popHappy" : score < kSadBelow ? "popSad" : "pop";
    pop.time = kMatchPopSeconds;
    sequence_->Start();
}

void Mp3Slot::WobbleRays() {
    for (int32_t i = 0; i < kRayCount; ++i) {
        Gantry::Component* ray = Gantry::UIManager::GetInstance().FindComponent(
            (HubPaths::SongRays_.GetPath() + std::to_string(i)).c_str());
        if (ray == nullptr) continue;
        ray->StopAllAnimations(true);
        auto* colour = ray->FindProperty<Gantry::Colour>("colour");
        // An alpha of 11 still wobbles and 10 does not. A ray without a colour property also takes
        // the end pose.
        if (colour != nullptr && colour->GetValue().a >= kRayWobbleAlpha)
            ray->PlayAnimation("wobble", true);
        else
            ray->SetAnimationToEnd("wobble", true);
    }
}

}  // namespace Tunemoor
