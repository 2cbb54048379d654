/*
 * Keeps a link bound to a live screen by switching between two UIManager signals: screenLoaded
 * while unbound, screenRemoved while bound. The load and removal handlers both go through
 * SetScreen, with the screen or with null. It swaps the listeners, tells the manager, and calls
 * the derived class last, so that OnLinked and OnUnlinked see the finished state.
 */
#include "engine/ui/definitions/ScreenLink.h"

#include "engine/core/text/HashName.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"

namespace Gantry {

ScreenLink::ScreenLink(const char* name) : name_(name ? name : "") {
    StartListeningForLoads();
}

// Withdraws this link from the manager before it dies; OnUnlinked is not called.
ScreenLink::~ScreenLink() {
    if (screen_) UIManager::GetInstance().SetScreenLink(screen_, nullptr);
    screen_ = nullptr;
    StopListeningForLoads();
    StopListeningForRemoval();
}

// Moving straight from one screen to another calls OnLinked again, with no OnUnlinked between.
void ScreenLink::SetScreen(Component* screen) {
    if (screen == screen_) return;
    UIManager& ui = UIManager::GetInstance();
    if (screen_) {
        ui.SetScreenLink(screen_, nullptr);
        StopListeningForRemoval();
    } else {
        StopListeningForLoads();
    }
    screen_ = screen;
    if (screen) {
        StopListeningForLoads();
        StartListeningForRemoval();
        ui.SetScreenLink(screen, this);
        OnLinked();
    } else {
        StopListeningForRemoval();
        StartListeningForLoads();
        OnUnlinked();
    }
}

void ScreenLink::OnScreenLoaded(Component* screen) {
    if (screen_ || !screen) return;
    const AsciiString& id = screen->GetId();
    // Case is ignored: a link named MainMenu binds a screen whose id is mainmenu.
    if (name_.EqualsNoCase(id.CStr(), id.Length(), HashNameN(id.CStr(), id.Length()))) SetScreen(screen);
}

void ScreenLink::OnScreenRemoved(Component* screen) {
    if (screen_ && screen == screen_) SetScreen(nullptr);
}

void ScreenLink::OnScreenDestroyed(Component* screen) {
    OnScreenRemoved(screen);
}

void ScreenLink::StartListeningForLoads() {
    // The flag makes repeated calls harmless, which SetScreen relies on.
    if (listensForLoads_) return;
    UIManager::GetInstance().screenLoaded.AddListener(this, &ScreenLink::OnScreenLoaded);
    listensForLoads_ = true;
}

void ScreenLink::StopListeningForLoads() {
    if (!listensForLoads_) return;
    UIManager::GetInstance().screenLoaded.RemoveListener(this, &ScreenLink::OnScreenLoaded);
    listensForLoads_ = false;
}

void ScreenLink::StartListeningForRemoval() {
    if (listensForRemoval_) return;
    UIManager::GetInstance().screenRemoved.AddListener(this, &ScreenLink::OnScreenRemoved);
    listensForRemoval_ = true;
}

void ScreenLink::StopListeningForRemoval() {
    if (!listensForRemoval_) return;
    UIManager::GetInstance().screenRemoved.RemoveListener(this, &ScreenLink::OnScreenRemoved);
    listensForRemoval_ = false;
}

}  // namespace Gantry
