/*
 * Lets front-end screens drive their components by path and reach the host they run under. The
 * component steps resolve a path, then set a property, pose or play an animation, and do nothing
 * when the path finds no component. The controller steps climb from a screen to its host and take
 * that host's seams, which is how sounds and the music fade get to the audio. No step keeps state
 * of its own beyond one shared empty set of seams.
 */
#include "Source/Game/Screens/Common/FrontEndSteps.h"

#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/UI/UIController.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Tunemoor::FrontEnd {

Gantry::Component* Find(ComponentPath& path) {
    return RequireComponent(path);
}

void Enable(ComponentPath& path, bool enabled) {
    if (Gantry::Component* c = Find(path)) c->SetEnabled(enabled);
}

void SetInput(ComponentPath& path, bool enabled) {
    if (Gantry::Component* c = Find(path)) c->SetProperty<bool>("inputEnabled", enabled);
}

void SetColour(ComponentPath& path, const Gantry::Colour& colour) {
    if (Gantry::Component* c = Find(path)) c->SetProperty<Gantry::Colour>("colour", colour);
}

void SetText(ComponentPath& path, const std::string& text) {
    if (Gantry::Component* c = Find(path))
        c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

// Reads through Resolve rather than Find, so a missing component gives an empty string without
// going through RequireComponent; a component with no "text" property gives the same.
std::string GetText(ComponentPath& path) {
    Gantry::Component* c = path.Resolve();
    auto* text = c != nullptr ? c->FindProperty<Gantry::AsciiString>("text") : nullptr;
    return text != nullptr ? std::string(text->GetValue().CStr()) : std::string();
}

void Play(ComponentPath& path, const char* animation) {
    if (Gantry::Component* c = Find(path)) c->PlayAnimation(animation, true);
}

void StopAll(ComponentPath& path) {
    if (Gantry::Component* c = Find(path)) c->StopAllAnimations(true);
}

void PoseAtStart(ComponentPath& path, const char* animation, bool descendants) {
    if (Gantry::Component* c = Find(path)) c->SetAnimationTime(animation, 0.0f, descendants);
}

void PoseAtEnd(ComponentPath& path, const char* animation, bool descendants) {
    if (Gantry::Component* c = Find(path)) c->SetAnimationToEnd(animation, descendants);
}

bool IsPlaying(ComponentPath& path, const char* animation) {
    Gantry::Component* c = path.Resolve();
    return c != nullptr && c->IsAnimationPlaying(animation, true);
}

void SetLive(ComponentPath& path, bool live) {
    SetInput(path, live);
    SetColour(path, live ? kWhite : kGrey);
}

// The two strings are joined as they stand, with no separator added.
Gantry::Component* Below(ComponentPath& path, const char* childPath) {
    return RequireComponent(path.GetPath() + childPath);
}

IScreenHost* HostOf(const UIController* controller) {
    // Starts at the parent, so a controller that is itself a host does not count as its own; the
    // nearest host above wins.
    for (UIController* p = controller ? controller->GetParent() : nullptr; p != nullptr; p = p->GetParent())
        if (auto* host = dynamic_cast<IScreenHost*>(p)) return host;
    // Covers a screen already detached from its host. Only the previous parent itself is tested
    // here, not the parents above it.
    if (controller == nullptr || controller->GetPreviousParent() == nullptr) return nullptr;
    return dynamic_cast<IScreenHost*>(controller->GetPreviousParent());
}

// Without a host the reference is to a static empty set, so it stays valid and callers need only
// test the member they want.
const ScreenSeams& SeamsOf(const UIController* controller) {
    static const ScreenSeams none;
    IScreenHost* host = HostOf(controller);
    return host != nullptr ? host->GetSeams() : none;
}

void FadeOutMusic(const UIController* controller) {
    if (IScreenAudio* audio = SeamsOf(controller).audio) audio->FadeOutMusic();
}

void PlaySound(const UIController* controller, int32_t soundId) {
    if (IScreenAudio* audio = SeamsOf(controller).audio) audio->PlaySound(soundId, -1);
}

Gantry::SmartPtr<Gantry::SpriteFrame> MusicianFigure(MusicianHandle* musician) {
    if (musician == nullptr) return nullptr;
    // The load comes before the frame is asked for; with no sprite name it is skipped, and the
    // frame is still requested.
    if (const char* sprite = musician->LoadTexture())
        MusicianTextures::Instance().LoadPortraitTextures(sprite);
    return MusicianAppearance::Instance().GetMusicianTextureFrame(musician);
}

}  // namespace Tunemoor::FrontEnd
