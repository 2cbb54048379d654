/*
 * Turns window events and notifications into application state changes, engine events and starts
 * or stops of the frame loop. Minimising runs WillResignActive and then DidEnterBackground;
 * restoring runs WillEnterForeground and then DidBecomeActive, so the state passes through
 * inactive in both directions. Dialogs stop and restart the same loop through a hook that reaches
 * the current delegate by way of g_delegate. If the game wants background frames on entering the
 * background, a task with a deadline is tracked beside them.
 */
#include "engine/platform/app/AppDelegate_Linux.h"

#include <json/writer.h>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/platform/app/GantryGame.h"
#include "engine/platform/app/ViewController.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog_Linux.h"

namespace Gantry {

namespace {
AppDelegate_Linux* g_delegate = nullptr;
}

AppDelegate_Linux::AppDelegate_Linux(ViewController_Linux& controller) : controller_(controller) {
    g_delegate = this;
    SetLocalNotificationReceiver(
        LocalNotificationReceiver(this, &AppDelegate_Linux::DidReceiveLocalNotification));
}

AppDelegate_Linux::~AppDelegate_Linux() {
    // A later delegate may have replaced this one; then its hook and receiver must be left in
    // place.
    if (g_delegate == this) {
        g_delegate = nullptr;
        Dialog_Linux::SetModalWindowHook(nullptr);
        SetLocalNotificationReceiver(LocalNotificationReceiver());
    }
}

void AppDelegate_Linux::OnModalWindow(bool shown) {
    if (g_delegate != nullptr) g_delegate->OtherWindowBecameKey(shown);
}

void AppDelegate_Linux::DidFinishLaunching(const Json::Value* launchRemoteNotification) {
    controller_.AttachHoldingView();
    Dialog_Linux::SetModalWindowHook(&AppDelegate_Linux::OnModalWindow);
    if (launchRemoteNotification != nullptr) {
        NotificationPayload payload;
        ParseRemoteNotification(*launchRemoteNotification, &payload);
        SetLaunchNotification(payload);
    }
}

void AppDelegate_Linux::DidBecomeActive() {
    SetApplicationState(kApplicationActive);
    controller_.StartAnimation();
}

void AppDelegate_Linux::WillResignActive() {
    SetApplicationState(kApplicationInactive);
    controller_.StopAnimation();
}

void AppDelegate_Linux::DidEnterBackground() {
    inBackground_ = true;
    controller_.SetInBackground(true);
    SetApplicationState(kApplicationBackground);
    // The background state is recorded even before the game is initialised, but the event and the
    // background frames need a running game.
    if (!controller_.IsGameInitialised()) return;
    controller_.StopAnimation();
    ApplicationEvents::GetInstance().OnDidEnterBackground.Raise();
    GantryGame* game = controller_.GetGame();
    if (game != nullptr && game->WantsBackgroundFrames()) {
        backgroundTimer_ = true;
        backgroundTask_ = true;
        // Counted on the monotonic clock, so a change of the wall time does not move the deadline.
        backgroundTaskEnds_ = GetClock().MonotonicTicks() + kBackgroundTaskNanoseconds;
    }
}

void AppDelegate_Linux::UpdateBackgroundTask() {
    if (backgroundTask_ && GetClock().MonotonicTicks() >= backgroundTaskEnds_) ExpireBackgroundTask();
}

// Clearing the task flag makes UpdateBackgroundTask report the timeout once; backgroundTimer_ and
// the game are left as they are.
void AppDelegate_Linux::ExpireBackgroundTask() {
    backgroundTask_ = false;
    DebugPrint(
        "****************************************\n  APP TIMED OUT  \n"
        "****************************************\n");
}

void AppDelegate_Linux::DoBackgroundFrame() {
    GantryGame* game = controller_.GetGame();
    if (game == nullptr) return;
    game->BackgroundUpdate(kBackgroundStep);
    // Asked again after the update, because that step may have finished the game's background
    // work. Both flags then drop, so no timeout is reported.
    if (!game->WantsBackgroundFrames()) {
        backgroundTimer_ = false;
        backgroundTask_ = false;
    }
}

void AppDelegate_Linux::WillEnterForeground() {
    backgroundTimer_ = false;
    // Raised while inBackground_ is still set and before the state changes, so handlers run as
    // part of the background phase.
    if (controller_.IsGameInitialised()) ApplicationEvents::GetInstance().OnWillEnterForeground.Raise();
    inBackground_ = false;
    controller_.SetInBackground(false);
    SetApplicationState(kApplicationInactive);
}

void AppDelegate_Linux::WillTerminate() {
    DebugPrint("The game is being destroyed\n");
    // Raised before the game is destroyed, so handlers can still use it.
    ApplicationEvents::GetInstance().OnSpareEvent.Raise();
    controller_.DestroyGame();
}

void AppDelegate_Linux::OtherWindowBecameKey(bool other) {
    if (other) {
        controller_.StopAnimation();
    } else {
        controller_.StartAnimation();
    }
}

bool AppDelegate_Linux::HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // Hiding and minimising can both be reported for one change; minimised_ lets only the
            // first through.
            if (minimised_) break;
            minimised_ = true;
            WillResignActive();
            DidEnterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            if (!minimised_) break;
            minimised_ = false;
            WillEnterForeground();
            DidBecomeActive();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            controller_.ViewResized(event.data1, event.data2);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            return false;
        default:
            break;  // focus changes leave the game running
    }
    return true;
}

void AppDelegate_Linux::DidReceiveRemoteNotification(const Json::Value& payload) {
    const ApplicationState state = GetApplicationState();
    DebugPrint("didReceiveNotification: %i\n", static_cast<int>(state));
    // Inactive passes the payload on as a remote notification, active logs it and turns it into a
    // swallowed local one, and in the background state it is dropped.
    if (state == kApplicationInactive) {
        ApplicationEvents::GetInstance().OnRemoteNotification.Raise(payload);
    } else if (state == kApplicationActive) {
        DebugPrint("Got remote notification while in foreground\n");
        // Re-posted as a local notification, whose own delivery is swallowed.
        // Its user information is the payload, which only an object can be.
        if (!payload.isObject()) {
            DebugPrint("nil localNotif!\n");
            return;
        }
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        DebugPrint("%s\n", Json::writeString(writer, payload).c_str());
        // Must be set before the call, which clears it and returns without raising
        // OnLocalNotification. A payload that is not an object has already returned, so the flag
        // cannot stay set and swallow a later notification.
        swallowNextLocalNotification_ = true;
        DidReceiveLocalNotification(payload);
    }
}

void AppDelegate_Linux::DidReceiveLocalNotification(const Json::Value& userInfo) {
    DebugPrint("didReceiveLocalNotification!!!\n");
    if (swallowNextLocalNotification_) {
        swallowNextLocalNotification_ = false;
        return;
    }
    ApplicationEvents::GetInstance().OnLocalNotification.Raise(userInfo);
}

void AppDelegate_Linux::DidRegisterForRemoteNotifications(const std::string& deviceToken) {
    ApplicationEvents::GetInstance().OnRegisteredForRemoteNotifications.Raise(deviceToken);
}

void AppDelegate_Linux::DidFailToRegisterForRemoteNotifications(const char* error) {
    ApplicationEvents::GetInstance().OnFailedToRegisterForRemoteNotifications.Raise(error);
}

bool AppDelegate_Linux::OpenUrl(const char* url, const char* sourceApplication) {
    ApplicationEvents& events = ApplicationEvents::GetInstance();
    // Cleared first, so a refusal left from an earlier URL does not count; a handler can set it
    // while OnOpenUrl is raised.
    events.refuseUrl = false;
    events.OnOpenUrl.Raise(url, sourceApplication);
    controller_.AttachHoldingView();
    SetOpenUrlSourceApplication(sourceApplication);
    // Queued even when a handler refused the URL; the refusal only changes the return value.
    QueueOpenedUrl(url);
    return !events.refuseUrl;
}

}  // namespace Gantry
