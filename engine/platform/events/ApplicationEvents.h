// The hub of application events: the shell publishes lifecycle, frame-loop,
// notification, URL and touch happenings here, and listeners act before and
// after the game's own update and render. Three flags let a listener veto:
// skipUpdate (this sub-step's game update), skipRender (this frame's game
// render) and refuseUrl (answer that an opened URL was not handled). The
// shell clears each flag just before the firing that may set it.
// Main thread only.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"

namespace Gantry {

// Game orientation codes.
enum Orientation : int32_t {
    kOrientationPortrait = 0,
    kOrientationPortraitUpsideDown = 1,
    kOrientationLandscapeLeft = 2,
    kOrientationLandscapeRight = 3,
};

// Touch phases of OnTouches.
enum TouchPhase : int32_t {
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchEnded = 2,  // also cancelled
};

// One platform touch: its identity for the touch's life and its position in
// the view, in pixels.
struct PlatformTouch {
    uint32_t key = 0;
    float x = 0.0f;
    float y = 0.0f;
};

class ApplicationEvents {
public:
    static ApplicationEvents& GetInstance();

    Event<Delegate0<void>> OnDidEnterBackground;
    Event<Delegate0<void>> OnWillEnterForeground;
    Event<Delegate0<void>> OnAnimationStopped;
    Event<Delegate0<void>> OnAnimationStarted;
    // Raised at termination; the push service flushes on it.
    Event<Delegate0<void>> OnSpareEvent;
    Event<Delegate<void(int32_t orientation, bool* allow)>> OnShouldAutorotate;
    Event<Delegate<void(int32_t to, int32_t from, float duration)>> OnWillRotate;
    Event<Delegate<void(int32_t to, int32_t from)>> OnDidRotate;
    bool skipUpdate = false;
    Event<Delegate<void(float dt)>> OnPreUpdate;
    Event<Delegate<void(float dt)>> OnPostUpdate;
    bool skipRender = false;
    Event<Delegate0<void>> OnPreRender;
    Event<Delegate0<void>> OnPostRender;
    // The level is always 1.
    Event<Delegate<void(int32_t level)>> OnMemoryWarning;
    bool refuseUrl = false;
    // sourceApplication may be null.
    Event<Delegate<void(const char* url, const char* sourceApplication)>> OnOpenUrl;
    Event<Delegate<void(const std::string& deviceToken)>> OnRegisteredForRemoteNotifications;
    Event<Delegate<void(const Json::Value& payload)>> OnRemoteNotification;
    // The notification's user information: {"delay": seconds[, "data": text]}.
    Event<Delegate<void(const Json::Value& userInfo)>> OnLocalNotification;
    Event<Delegate<void(const char* error)>> OnFailedToRegisterForRemoteNotifications;
    Event<Delegate<void(const PlatformTouch* touches, int32_t count, int32_t phase)>> OnTouches;

    // Tests: a hub with no listeners and cleared flags.
    static void ResetForTests();

private:
    ApplicationEvents() = default;
};

}  // namespace Gantry
