/*
 * Small wrappers through which popups animate, switch and fill their components. Those that take a
 * path resolve it on each call and do nothing when it finds no component, so callers need no null
 * check of their own. LoadDisabled gets a popup's screen ready before it opens, and HostOf climbs
 * the controller chain to the object that holds the seams.
 */
#include "Source/Game/Screens/Common/PopupSteps.h"

#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/UI/UIController.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor::PopupSteps {

void Play(ComponentPath& path, const char* animation) {
    if (Gantry::Component* c = RequireComponent(path)) c->PlayAnimation(animation, true);
}

void StopAll(ComponentPath& path) {
    if (Gantry::Component* c = RequireComponent(path)) c->StopAllAnimations(true);
}

void SetEnabled(ComponentPath& path, bool enabled) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetEnabled(enabled);
}

void SetInput(ComponentPath& path, bool enabled) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetProperty<bool>("inputEnabled", enabled);
}

void SetText(ComponentPath& path, const std::string& text, bool localise) {
    Gantry::Component* c = RequireComponent(path);
    if (c == nullptr) return;
    // The flag goes in before the text, so the new text never meets the localise setting of the
    // previous one.
    c->SetProperty<bool>("localiseText", localise);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

void SetScale(ComponentPath& path, const Gantry::Vector3& scale) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetProperty<Gantry::Vector3>("scale", scale);
}

void PopIn(ComponentPath& path) {
    if (Gantry::Component* c = RequireComponent(path)) AnimateComponentPopIn(c, 0.0f);
}

bool ShowSpriteFrame(Gantry::Component* component, const std::string& frameName) {
    // Casting a null component gives null too, so an unresolved component simply yields false.
    auto* texture = dynamic_cast<Gantry::ComponentTexture*>(component);
    if (texture == nullptr || frameName.empty()) return false;
    Gantry::SmartPtr<Gantry::SpriteFrame> frame =
        Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(frameName.c_str());
    if (!frame) return false;
    texture->SetSpriteFrame(frame.Get());
    return true;
}

void LoadDisabled(const char* screen, ComponentPath& root) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    if (ui.FindLoadedScreen(screen) == nullptr) ui.DisplayScreen(screen);
    // Runs for a screen that was loaded earlier as well, and has to follow the load, since the
    // root is found only once its screen exists.
    SetEnabled(root, false);
}

namespace {
// Screens stack a few deep at most; the bound only guards a broken chain.
constexpr int kMaxScreenDepth = 16;
}  // namespace

IScreenHost* HostOf(const UIController& popup) {
    // A screen opened over another (the training over the band manager)
    // still belongs to the hub below them both.
    const UIController* screen = &popup;
    for (int depth = 0; depth < kMaxScreenDepth && screen != nullptr; ++depth) {
        // The popup itself is not tested, only what lies below it. With the training over the band
        // manager over the hub, the first pass reaches the band manager and, as that is no host,
        // the second returns the hub. The previous parent stands in when there is no current one.
        UIController* parent =
            screen->GetParent() != nullptr ? screen->GetParent() : screen->GetPreviousParent();
        if (auto* host = dynamic_cast<IScreenHost*>(parent)) return host;
        screen = parent;
    }
    return nullptr;
}

}  // namespace Tunemoor::PopupSteps
