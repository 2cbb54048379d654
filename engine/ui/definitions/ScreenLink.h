// Follows one screen by name across loads and removals: unbound, it waits for
// a screen of its name to finish loading; bound, it waits for that screen's
// removal or destruction. Derived classes react through OnLinked/OnUnlinked.
#pragma once

#include <cstdint>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

class Component;

class ScreenLink {
public:
    // Starts listening for loads of the named screen.
    explicit ScreenLink(const char* name);
    virtual ~ScreenLink();
    ScreenLink(const ScreenLink&) = delete;
    ScreenLink& operator=(const ScreenLink&) = delete;

    // Each update of the bound screen, with its time step in seconds.
    virtual void Update(float) {}
    virtual void OnLinked() {}
    virtual void OnUnlinked() {}

    void SetScreen(Component* screen);
    void OnScreenLoaded(Component* screen);
    void OnScreenRemoved(Component* screen);
    void OnScreenDestroyed(Component* screen);

    Component* GetScreen() const { return screen_; }
    const AsciiString& GetName() const { return name_; }
    bool ListensForLoads() const { return listensForLoads_; }
    bool ListensForRemoval() const { return listensForRemoval_; }

private:
    void StartListeningForLoads();
    void StopListeningForLoads();
    void StartListeningForRemoval();
    void StopListeningForRemoval();

    AsciiString name_;
    Component* screen_ = nullptr;
    bool listensForLoads_ = false;
    bool listensForRemoval_ = false;
};

}  // namespace Gantry
