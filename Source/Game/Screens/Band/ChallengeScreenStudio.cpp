/*
 * Passes the solo screen's requests for fire, icons, figures and view on to the hub's studio, and
 * gives a fired musician a fading copy in the room. The calls share one borrowed scene pointer,
 * tested at the time of the call, so it can be set, swapped or cleared between them. The two
 * finders answer null without a scene, and their callers must expect that.
 */
#include "Source/Game/Screens/Band/ChallengeScreenStudio.h"

#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioSceneSeams.h"

namespace Tunemoor {

namespace {

constexpr float kFiredStaySeconds = 5.0f;
constexpr float kFiredFadeSeconds = 1.0f;

}  // namespace

void StudioSceneLink::StartMusicianOnFire(MusicianHandle* musician, int32_t attribute) {
    if (scene_ != nullptr) scene_->SetMusicianOnFire(musician, attribute);
}

void StudioSceneLink::EndMusicianOnFire(MusicianHandle* musician) {
    if (scene_ != nullptr) scene_->EndMusicianOnFire(musician);
}

void StudioSceneLink::LaunchAttributeIcon(MusicianHandle* musician, int32_t attribute, bool bonus) {
    if (scene_ != nullptr) scene_->ShowAttributePointsAtSolo(musician, attribute, bonus);
}

void StudioSceneLink::RestoreView() {
    if (scene_ != nullptr) scene_->RestoreViewAfterSolo();
}

SceneNode* StudioSceneLink::FindMusicianNode(MusicianHandle* musician) {
    return scene_ != nullptr ? scene_->FindMusicianActor(musician) : nullptr;
}

SceneNode* StudioSceneLink::FindRoomNode(const char* id) {
    return scene_ != nullptr ? scene_->FindRoomNode(id) : nullptr;
}

// The band drops the actor with the musician at once, so a bare copy of the
// figure (none of the actor's badges or bars) stays in its place and fades.
void StudioSceneLink::FadeOutFiredMusician(MusicianHandle* musician) {
    // The chain of tests ends in one exit: without a scene, an actor or a parent node to hold the
    // copy, there is nothing to fade.
    SpriteNode* actor = scene_ != nullptr ? scene_->FindMusicianActor(musician) : nullptr;
    SceneNode* room = actor != nullptr ? actor->GetParent() : nullptr;
    if (room == nullptr) return;
    Gantry::SmartPtr<SpriteNode> figure(new SpriteNode());
    figure->SetSpriteFrame(actor->GetSpriteFrame());
    figure->SetAnchor(actor->GetAnchor());
    figure->SetPosition(actor->GetPosition());
    figure->SetScaleX(actor->GetScaleX());
    figure->SetScaleY(actor->GetScaleY());
    room->AddChild(figure.Get(), actor->GetZ());
    // Stays for 5 seconds, fades for 1 and then removes itself, so the copy leaves the room after
    // about 6 seconds with no one tracking it. The closing nullptr ends the action list.
    figure->RunAction(Sequence::Create(DelayTime::Create(kFiredStaySeconds),
                                       FadeOut::Create(kFiredFadeSeconds), RemoveSelf::Create(), nullptr));
}

}  // namespace Tunemoor
