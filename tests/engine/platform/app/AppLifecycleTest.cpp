/*
 * Drives the Linux application delegate and view controller through window events, background
 * frames, dialogs, notifications and opened URLs. The fakes and event listeners append to one
 * shared log, and tests compare it as a whole, so the order of calls is checked too. Time comes
 * from a manual clock that moves when a test advances it. Application events and notifications are
 * process-wide state, so the fixture resets them around each test. Tests that need a running game
 * call StartRunning first, because background changes before the first frame raise no events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/platform/app/AppDelegate_Linux.h"
#include "engine/platform/app/SystemInfo.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog_Linux.h"
#include "testing/ManualClock.h"
#include "tests/engine/platform/app/ShellFakes.h"

namespace {

using Gantry::AppDelegate_Linux;
using Gantry::ApplicationEvents;
using ShellTest::Log;
using ShellTest::RecordingGame;

struct HubLog {
    void Background() { Log().push_back("hub:background"); }
    void Foreground() { Log().push_back("hub:foreground"); }
    // The delay serves as the notification's name in the log, so tests can tell which one fired.
    void Local(const Json::Value& info) { Log().push_back("hub:local " + info["delay"].asString()); }
    void Remote(const Json::Value&) { Log().push_back("hub:remote"); }
    void Url(const char* url, const char*) {
        Log().push_back(std::string("hub:url ") + url);
        // The listener has no return value; it refuses a URL through this shared flag, and OpenUrl
        // then returns false.
        if (refuse) ApplicationEvents::GetInstance().refuseUrl = true;
    }
    bool refuse = false;
};

class AppLifecycleTest : public ::testing::Test {
protected:
    // The order matters: old state is reset first, the accessor is in place before CreateGame, and
    // the game is fetched only once it exists. The log is cleared last, so that entries from
    // launching do not show up in the tests' expectations.
    void SetUp() override {
        Log().clear();
        ApplicationEvents::ResetForTests();
        Gantry::ResetNotificationsForTests();
        Gantry::SystemInfo::ResetForTests();
        Gantry::GantryGame::SetAccessor(&RecordingGame::Accessor);
        controller = std::make_unique<Gantry::ViewController_Linux>(&view, &renderer);
        ASSERT_TRUE(controller->CreateGame(Gantry::GameLaunchInfo{}));
        game = RecordingGame::Current();
        app = std::make_unique<AppDelegate_Linux>(*controller);
        app->DidFinishLaunching(nullptr);
        ApplicationEvents& events = ApplicationEvents::GetInstance();
        events.OnDidEnterBackground.AddListener(&hub, &HubLog::Background);
        events.OnWillEnterForeground.AddListener(&hub, &HubLog::Foreground);
        events.OnLocalNotification.AddListener(&hub, &HubLog::Local);
        events.OnRemoteNotification.AddListener(&hub, &HubLog::Remote);
        events.OnOpenUrl.AddListener(&hub, &HubLog::Url);
        Log().clear();
    }
    // Taken down in reverse: the delegate was built on a reference to the controller, so it goes
    // first, and the game is destroyed while its controller still exists.
    void TearDown() override {
        app.reset();
        controller->DestroyGame();
        controller.reset();
        Gantry::GantryGame::SetAccessor(nullptr);
        Gantry::ResetNotificationsForTests();
        ApplicationEvents::ResetForTests();
        Gantry::SystemInfo::ResetForTests();
    }
    void Window(SDL_WindowEventID id) {
        SDL_WindowEvent e = {};
        e.type = SDL_WINDOWEVENT;
        e.event = id;
        app->HandleWindowEvent(e);
    }
    // Activates the app and draws one frame, which takes the game past initialisation. The
    // clearing at the end lets a test compare the log from this point on.
    void StartRunning() {
        app->DidBecomeActive();
        clock.AdvanceSeconds(1.0 / 60.0);
        controller->DrawFrame();
        Log().clear();
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    Gantry::Testing::ScopedManualClock clock;
    ShellTest::RecordingView view;
    ShellTest::RecordingRenderer renderer;
    std::unique_ptr<Gantry::ViewController_Linux> controller;
    std::unique_ptr<AppDelegate_Linux> app;
    RecordingGame* game = nullptr;
    HubLog hub;
};

TEST_F(AppLifecycleTest, WindowEventsMapOntoTheLifecycle) {
    struct Case {
        const char* name;
        std::vector<SDL_WindowEventID> events;
        std::vector<std::string> log;
        bool animating;
    };
    // The order within a row is part of the check: the game pauses before the hub hears of the
    // background, and refreshes after it hears of the foreground. Losing focus or being shown
    // again is no lifecycle change and logs nothing.
    const Case cases[] = {
        {"minimised", {SDL_WINDOWEVENT_MINIMIZED}, {"pause", "hub:background"}, false},
        {"hidden then restored",
         {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED},
         {"pause", "hub:background", "hub:foreground", "refresh"},
         true},
        {"focus lost", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {}, true},
        {"shown twice", {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_SHOWN}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRunning();
        for (SDL_WindowEventID id : c.events) Window(id);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(controller->IsAnimating(), c.animating);
        // Brings the app back to the foreground, so that the minimised row does not leak into the
        // next one. What this logs is cleared by the next StartRunning.
        Window(SDL_WINDOWEVENT_RESTORED);
    }
    SDL_WindowEvent close = {};
    close.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_FALSE(app->HandleWindowEvent(close));
}

// StartRunning is left out on purpose: the delegate tracks the background state, but neither the
// game nor the hub is told.
TEST_F(AppLifecycleTest, BackgroundBeforeInitialisationRaisesNothing) {
    Window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(app->IsInBackground());
    Window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(Log(), std::vector<std::string>{});
}

TEST_F(AppLifecycleTest, BackgroundFramesOfOneThirtiethWhileWanted) {
    // Set before minimising, since the background timer is expected to be running as soon as the
    // window event returns.
    game->wantsBackground = true;
    StartRunning();
    Window(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(app->IsBackgroundTimerRunning());
    // Drops the steps recorded while starting, so that only background frames are counted.
    game->steps.clear();
    app->DoBackgroundFrame();
    app->DoBackgroundFrame();
    game->wantsBackground = false;
    // This frame still steps the game, which makes three steps, and then stops the timer and
    // closes the task because the game no longer wants it.
    app->DoBackgroundFrame();
    EXPECT_FALSE(app->IsBackgroundTimerRunning());
    EXPECT_FALSE(app->IsBackgroundTaskOpen());
    ASSERT_EQ(game->steps.size(), 3u);
    // The clock stands still between these frames, so the step is a fixed thirtieth of a second
    // and not measured time. That is why an exact float comparison works.
    EXPECT_EQ(game->steps[0], 0.033333335f);
    // A frame arriving in the background draws nothing.
    Log().clear();
    clock.AdvanceSeconds(0.1);
    controller->DrawFrame();
    EXPECT_EQ(Log(), std::vector<std::string>{});
}

// Nothing on a desktop ends the task: it expires after the ten minutes a
// phone gives, logs, and leaves the background frames running.
TEST_F(AppLifecycleTest, TheBackgroundTaskTimesOutAfterTenMinutes) {
    game->wantsBackground = true;
    StartRunning();
    Window(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(app->IsBackgroundTaskOpen());
    // The sink lambda captures nothing, so the text it collects has to be static. A static
    // outlives one run of the test, hence the clear.
    static std::string printed;
    printed.clear();
    Gantry::DebugSink previous = Gantry::SetDebugSink([](const char* text) { printed += text; });
    clock.AdvanceSeconds(599.0);
    app->UpdateBackgroundTask();
    EXPECT_TRUE(app->IsBackgroundTaskOpen());
    EXPECT_EQ(printed, "");
    // 599 + 1 = 600 seconds: the task expires on reaching the limit, not only after passing it.
    clock.AdvanceSeconds(1.0);
    app->UpdateBackgroundTask();
    // A second update after the expiry must not print the message again.
    app->UpdateBackgroundTask();
    Gantry::SetDebugSink(previous);
    EXPECT_FALSE(app->IsBackgroundTaskOpen());
    EXPECT_TRUE(app->IsBackgroundTimerRunning());
    EXPECT_EQ(printed,
              "****************************************\n  APP TIMED OUT  \n"
              "****************************************\n");
}

TEST_F(AppLifecycleTest, AWindowTurnedPortraitIsAskedToRotate) {
    StartRunning();
    struct Asked {
        // Leaves the answer flag as it was given; the controller still turns to portrait.
        void Should(int32_t orientation, bool*) { log.push_back(orientation); }
        std::vector<int32_t> log;
    } asked;
    ApplicationEvents::GetInstance().OnShouldAutorotate.AddListener(&asked, &Asked::Should);
    // The type stays zero: the handler goes by the event id here.
    SDL_WindowEvent e = {};
    e.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // 500 wide by 800 high is taller than wide, hence portrait.
    e.data1 = 500;
    e.data2 = 800;
    EXPECT_TRUE(app->HandleWindowEvent(e));
    EXPECT_EQ(asked.log, std::vector<int32_t>{Gantry::kOrientationPortrait});
    EXPECT_EQ(controller->GetInterfaceOrientation(), 1);
}

TEST_F(AppLifecycleTest, ModalDialogStopsAndRestartsTheLoop) {
    StartRunning();
    static bool animatingDuringDialog = true;
    static Gantry::ViewController_Linux* seen = nullptr;
    seen = controller.get();
    // Answers in place of a user while ShowDialog1 is still running, so it sees whether the loop
    // is stopped during the dialog. It captures nothing, and the values it shares with the test
    // are static for that reason.
    auto previous = Gantry::Dialog_Linux::SetResponder([](const Gantry::Dialog&) -> int32_t {
        animatingDuringDialog = seen->IsAnimating();
        return 0;
    });
    Gantry::DialogManager::GetInstance().ShowDialog1("Connection error", "m", "Try again",
                                                     Gantry::DialogCallback(), true);
    Gantry::Dialog_Linux::SetResponder(previous);
    EXPECT_FALSE(animatingDuringDialog);
    EXPECT_TRUE(controller->IsAnimating());
    // No hub entries: a dialog pauses the game without putting the app into the background.
    const std::vector<std::string> expected = {"pause", "refresh"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(AppLifecycleTest, ForegroundPushIsSwallowedOnceAndLocalNotificationsFireWhenDue) {
    StartRunning();
    Json::Value push;
    push["aps"]["alert"] = "Your song charted";
    app->DidReceiveRemoteNotification(push);  // active: re-posted and swallowed
    // Of the three pushes only this one reaches the listeners, giving the single "hub:remote". The
    // application state alone tells them apart, since the payload is the same.
    Gantry::SetApplicationState(Gantry::kApplicationInactive);
    app->DidReceiveRemoteNotification(push);  // the user opened it
    Gantry::SetApplicationState(Gantry::kApplicationBackground);
    app->DidReceiveRemoteNotification(push);  // nothing
    Gantry::SetApplicationState(Gantry::kApplicationActive);

    // Scheduled with the later one first, to show that delivery goes by due time. Nothing fires at
    // 29 seconds, the 30-second one fires at 30, and the 60-second one at 90, when delivery is
    // next run.
    Gantry::ScheduleLocalNotification("Come back", "Play", 60, "energy", nullptr);
    Gantry::ScheduleLocalNotification("Come back", "Play", 30, nullptr, nullptr);
    clock.AdvanceSeconds(29);
    Gantry::DeliverDueLocalNotifications();
    clock.AdvanceSeconds(1);
    Gantry::DeliverDueLocalNotifications();
    clock.AdvanceSeconds(60);
    Gantry::DeliverDueLocalNotifications();
    const std::vector<std::string> expected = {"hub:remote", "hub:local 30", "hub:local 60"};
    EXPECT_EQ(Log(), expected);
    // Delivered notifications leave the schedule, so none can fire twice.
    EXPECT_EQ(Gantry::GetScheduledLocalNotificationCount(), 0u);
}

// A foreground push whose payload cannot be a notification's user
// information is not re-posted, and the next local notification is not
// swallowed for it.
TEST_F(AppLifecycleTest, AForegroundPushThatIsNoObjectIsNotRePosted) {
    StartRunning();
    static std::string printed;
    printed.clear();
    Gantry::DebugSink previous = Gantry::SetDebugSink([](const char* text) { printed += text; });
    // A plain string cannot become user information, so this logs "nil localNotif!" and posts
    // nothing. The object sent next is re-posted and swallowed.
    app->DidReceiveRemoteNotification(Json::Value("not a dictionary"));
    Json::Value push;
    push["p"] = "x";
    app->DidReceiveRemoteNotification(push);
    Gantry::SetDebugSink(previous);
    EXPECT_EQ(printed,
              "didReceiveNotification: 0\nGot remote notification while in foreground\nnil localNotif!\n"
              "didReceiveNotification: 0\nGot remote notification while in foreground\n{\"p\":\"x\"}\n"
              "didReceiveLocalNotification!!!\n");
    // The one re-posted push has used up its own swallow, so this real local notification must get
    // through. Had the string payload left a swallow pending, "hub:local 5" would be missing from
    // the log.
    Json::Value local;
    local["delay"] = 5;
    app->DidReceiveLocalNotification(local);
    EXPECT_EQ(Log(), std::vector<std::string>{"hub:local 5"});
}

TEST_F(AppLifecycleTest, OpenedUrlsWaitForDeliveryAndOnlyTheLastIsKept) {
    std::vector<std::string> delivered;
    struct Listener {
        std::vector<std::string>* out;
        void On(const char* url) { out->push_back(url); }
    } listener{&delivered};
    Gantry::AddOpenedUrlListener(Gantry::OpenedUrlListener(&listener, &Listener::On));
    Gantry::AddOpenedUrlListener(Gantry::OpenedUrlListener());  // empty: skipped
    EXPECT_TRUE(app->OpenUrl("tunemoor://first", "shell"));
    hub.refuse = true;
    // The hub refuses this URL and the call returns false, yet it still replaces the first one as
    // the URL waiting for delivery.
    EXPECT_FALSE(app->OpenUrl("tunemoor://second", nullptr));
    EXPECT_TRUE(delivered.empty());
    // Delivers the waiting URL. From here on URLs go straight to the listeners: the third one
    // arrives without another flush.
    Gantry::FlushOpenedUrl();
    hub.refuse = false;
    EXPECT_TRUE(app->OpenUrl("tunemoor://third", "x"));
    const std::vector<std::string> expected = {"tunemoor://second", "tunemoor://third"};
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(Gantry::GetOpenUrlSourceApplication(), "x");
    EXPECT_TRUE(controller->IsHoldingViewShown());
}

TEST(Notifications, RemotePayloadParsing) {
    // This test has no fixture, so it resets the shared notification state itself.
    Gantry::ResetNotificationsForTests();
    Json::Value payload;
    payload["aps"]["alert"] = "Hello";
    payload["p"] = "promo";
    // A number is accepted and read as its text, "42".
    payload["s"] = 42;
    // "|,|" separates the entries and "||" the fields within one. "bad" has no second field and is
    // dropped, the extra "x" is ignored, and the second entry for 5 replaces "Play" with "Again",
    // which leaves two options.
    payload["o"] = "5||Play|,|bad|,|7||Later||x|,|5||Again";
    Gantry::SetApplicationState(Gantry::kApplicationInactive);
    Gantry::NotificationPayload parsed;
    Gantry::ParseRemoteNotification(payload, &parsed);
    EXPECT_EQ(parsed.kind, 2);
    EXPECT_EQ(parsed.appWasActive, 0);
    EXPECT_STREQ(parsed.alert.CStr(), "Hello");
    EXPECT_STREQ(parsed.p.CStr(), "promo");
    EXPECT_STREQ(parsed.s.CStr(), "42");
    ASSERT_EQ(parsed.options.size(), 2u);
    EXPECT_STREQ(parsed.options[5].CStr(), "Again");
    EXPECT_STREQ(parsed.options[7].CStr(), "Later");
    // Wrong types are read as empty, never thrown on.
    Json::Value odd;
    odd["aps"] = "not an object";
    odd["o"] = Json::Value(Json::arrayValue);
    // Parses into the same object on purpose: the two options from the first payload must be gone
    // afterwards.
    Gantry::ParseRemoteNotification(odd, &parsed);
    EXPECT_TRUE(parsed.options.empty());
    EXPECT_EQ(Gantry::DeviceTokenToString("<0a1b 2c3d>"), "0a1b2c3d");
    // Puts the process-wide state back to active for the tests that follow.
    Gantry::SetApplicationState(Gantry::kApplicationActive);
}

}  // namespace
