// The application delegate: receives the lifecycle happenings of the window
// and forwards them to the frame loop, the game and the hub.
// - minimised or hidden: resign active (the loop stops), then background;
// - restored or shown: foreground, then active (the loop starts);
// - focus loss changes nothing; closing the window terminates;
// - a modal message box takes the key window: the loop stops while it is up.
// - a size change that turns the window's shape is the desktop's rotation.
// While in the background and the game wants it, background frames of
// 1/30 s run from the shell's run loop, inside a background task that
// expires after the time a phone's system allows one.
#pragma once

#include <SDL2/SDL_events.h>
#include <json/value.h>

#include <cstdint>

#include "engine/platform/events/Notifications.h"

namespace Gantry {

class ViewController_Linux;

class AppDelegate_Linux {
public:
    // 1/30 s as the platform's timer rounds it to 32 bits.
    static constexpr float kBackgroundStep = 1.0f / 30.0f;
    // Nothing on a desktop ends a background task; the game gets the ten
    // minutes it was made for, then the task expires as it would there.
    static constexpr uint64_t kBackgroundTaskNanoseconds = 600ull * 1000000000ull;

    explicit AppDelegate_Linux(ViewController_Linux& controller);
    ~AppDelegate_Linux();
    AppDelegate_Linux(const AppDelegate_Linux&) = delete;
    AppDelegate_Linux& operator=(const AppDelegate_Linux&) = delete;

    // The launch sequence: launch image, modal-window hook, launch payload.
    void DidFinishLaunching(const Json::Value* launchRemoteNotification);
    void DidBecomeActive();
    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    void DoBackgroundFrame();
    void WillTerminate();
    // A window other than the game's became key (true) or the game's again.
    void OtherWindowBecameKey(bool other);

    // Maps one window event; answers false when the window was closed.
    bool HandleWindowEvent(const SDL_WindowEvent& event);

    void DidReceiveRemoteNotification(const Json::Value& payload);
    void DidReceiveLocalNotification(const Json::Value& userInfo);
    void DidRegisterForRemoteNotifications(const std::string& deviceToken);
    void DidFailToRegisterForRemoteNotifications(const char* error);
    // Answers false when a listener refused the URL.
    bool OpenUrl(const char* url, const char* sourceApplication);

    bool IsInBackground() const { return inBackground_; }
    bool IsBackgroundTimerRunning() const { return backgroundTimer_; }
    bool IsBackgroundTaskOpen() const { return backgroundTask_; }
    // Ends an open background task whose time is up. The run loop calls it
    // on every pass; the background timer keeps its schedule.
    void UpdateBackgroundTask();

private:
    static void OnModalWindow(bool shown);
    void ExpireBackgroundTask();

    ViewController_Linux& controller_;
    bool inBackground_ = false;
    bool backgroundTimer_ = false;
    bool backgroundTask_ = false;
    uint64_t backgroundTaskEnds_ = 0;  // monotonic ticks
    bool swallowNextLocalNotification_ = false;
    bool minimised_ = false;
};

}  // namespace Gantry
