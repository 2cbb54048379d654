/*
 * Drives a ViewController_Linux through frames timed by a manual clock and checks what it does,
 * and in which order. The view, renderer and game are recording fakes that append to one shared
 * Log(), so a test acts, then compares the log with an exact list of entries. Frame() advances the
 * clock and draws, and FrameLog() reduces the log to the frame's own steps and empties it for the
 * next comparison. ApplicationEvents and SystemInfo are process-wide, so the fixture resets both
 * around each test. The rotation tests extend that fixture with listeners that record, and can
 * refuse, an orientation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/app/SystemInfo.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "testing/ManualClock.h"
#include "tests/engine/platform/app/ShellFakes.h"

namespace {

using Gantry::ApplicationEvents;
using Gantry::ViewController_Linux;
using ShellTest::Log;
using ShellTest::RecordingGame;

// Only the entries that show the frame's order.
std::vector<std::string> FrameLog() {
    // Empties the whole log, including the entries it filters out, so each call covers only what
    // happened since the log was last cleared. Setup entries such as "bind" or "initialise" are
    // dropped, which lets a first frame be compared with the same lists as later ones.
    std::vector<std::string> out;
    for (const std::string& e : Log()) {
        if (e == "present" || e == "begin" || e == "update" || e == "render" || e == "end") out.push_back(e);
    }
    Log().clear();
    return out;
}

// Each test begins with a game that is created but not initialised; initialisation waits for the
// first drawn frame.
class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        ApplicationEvents::ResetForTests();
        Gantry::SystemInfo::ResetForTests();
        // Set before CreateGame, because the controller's game is obtained through this accessor.
        Gantry::GantryGame::SetAccessor(&RecordingGame::Accessor);
        controller = std::make_unique<ViewController_Linux>(&view, &renderer);
        Gantry::GameLaunchInfo info;
        info.version = "1.0.0";
        info.bundlePath = "/b";
        info.documentsPath = "/d";
        // If this fails, gtest skips the test body but still runs TearDown, so the tests can use
        // game without checking it for null.
        ASSERT_TRUE(controller->CreateGame(info));
        game = RecordingGame::Current();
    }
    void TearDown() override {
        // The game goes first, while its controller, the accessor and the shared singletons are
        // still in place.
        controller->DestroyGame();
        controller.reset();
        Gantry::GantryGame::SetAccessor(nullptr);
        Gantry::SystemInfo::ResetForTests();
        ApplicationEvents::ResetForTests();
    }
    // The clock moves before the draw, so the given seconds are the time this very frame sees as
    // elapsed.
    void Frame(double seconds = 1.0 / 60.0) {
        clock.AdvanceSeconds(seconds);
        controller->DrawFrame();
    }

    Gantry::Testing::ScopedManualClock clock;
    ShellTest::RecordingView view;
    ShellTest::RecordingRenderer renderer;
    // Holds pointers to view and renderer, so it is declared after them: members are destroyed in
    // reverse order.
    std::unique_ptr<ViewController_Linux> controller;
    RecordingGame* game = nullptr;
};

// Present follows the render, so the image goes out in the frame that drew it.
const std::vector<std::string> kLate = {"update", "begin", "render", "end", "present"};
// Nothing is presented: the image just drawn is held back for the next frame. This is the step
// from late to early presentation.
const std::vector<std::string> kSilent = {"update", "begin", "render", "end"};
// The previous image goes out between the updates and the render.
const std::vector<std::string> kEarly = {"update", "present", "begin", "render", "end"};

TEST_F(FrameLoopTest, FirstFrameInitialisesThenStartsAndStepsFromTheClockItTook) {
    controller->StartAnimation();
    Frame(0.5);
    const std::vector<std::string> start = {"initialise", "start"};
    EXPECT_EQ(std::vector<std::string>(Log().begin() + 2, Log().begin() + 4), start);  // after bind, mount
    // Fatal on a mismatch, because the next lines index into steps.
    ASSERT_EQ(game->steps.size(), 1u);
    EXPECT_EQ(game->steps[0], 0.0f);  // the clock was taken in this very frame
    // The earlier 0.5 seconds never count: game time is 0.25 after this frame, not 0.75.
    Frame(0.25);
    EXPECT_FLOAT_EQ(game->steps[1], 0.25f);
    EXPECT_FLOAT_EQ(controller->GetTime(), 0.25f);
}

// The present schedule, frame by frame, for each way the loop can be (re)started.
TEST_F(FrameLoopTest, PresentScheduleAfterEachStartAndAfterALostFramebuffer) {
    struct Case {
        const char* name;
        bool early;
        // What disturbs the running loop before the compared frames; null compares from the very
        // first frame after the start.
        void (*between)(ViewController_Linux&, Gantry::GLView&);
        std::vector<std::vector<std::string>> frames;
    };
    const Case cases[] = {
        {"early presentation", true, nullptr, {kLate, kSilent, kEarly, kEarly}},
        {"late presentation", false, nullptr, {kLate, kLate, kLate}},
        {"restart",
         true,
         [](ViewController_Linux& c, Gantry::GLView&) {
             c.StopAnimation();
             c.StartAnimation();
         },
         {kLate, kSilent, kEarly}},
        {"deleted framebuffer",
         true,
         [](ViewController_Linux&, Gantry::GLView& v) { v.DeleteFramebuffer(); },
         {kSilent, kEarly, kEarly}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before StartAnimation so that the schedule begins with the right mode.
        game->presentEarly = c.early;
        controller->StartAnimation();
        if (c.between != nullptr) {
            // Three frames carry an early-presenting loop through kLate and kSilent into its
            // steady kEarly state. A restart then begins again at kLate, while a deleted
            // framebuffer leaves no held image to present and so resumes at kSilent.
            for (int i = 0; i < 3; ++i) Frame();
            c.between(*controller, view);
        }
        // Discards the entries of the warm-up frames and of the disturbance itself.
        FrameLog();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            Frame();
            EXPECT_EQ(FrameLog(), c.frames[i]);
        }
        // The cases share one controller, so stopping here lets the next case's start begin a new
        // schedule.
        controller->StopAnimation();
    }
}

// A stepped frame is the update alone: its time reaches the game, nothing is
// begun, rendered or presented, and the drawn frames around it keep the
// present schedule they have without it.
TEST_F(FrameLoopTest, ASteppedFrameUpdatesOnlyAndTheDrawnOnesKeepTheirSchedule) {
    game->presentEarly = true;
    controller->StartAnimation();
    // These two frames are kLate and kSilent, which leaves the second image drawn but not yet
    // presented when the stepping begins.
    Frame();
    Frame();
    FrameLog();
    game->steps.clear();
    const std::vector<std::string> updateOnly = {"update"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        clock.AdvanceSeconds(0.125);
        controller->StepFrame();
        EXPECT_EQ(FrameLog(), updateOnly);
    }
    // Game time below is 1/60 from the second drawn frame plus three steps of 0.125.
    ASSERT_EQ(game->steps.size(), 3u);
    EXPECT_FLOAT_EQ(game->steps[2], 0.125f);
    EXPECT_FLOAT_EQ(controller->GetTime(), 1.0f / 60.0f + 0.375f);  // the first frame took the clock
    // The last drawn image goes out before the next frame's render.
    Frame(0.25);
    EXPECT_EQ(FrameLog(), kEarly);
    // Only the time since the last step is passed on; the 0.375 already stepped is not counted
    // again.
    EXPECT_FLOAT_EQ(game->steps.back(), 0.25f);

    // In the background a step does not update either.
    controller->SetInBackground(true);
    controller->StepFrame();
    EXPECT_TRUE(FrameLog().empty());
}

TEST_F(FrameLoopTest, DeletedFramebufferIsBoundAgainAtTheNextFrame) {
    controller->StartAnimation();
    Frame();
    Log().clear();
    view.DeleteFramebuffer();
    Frame();
    // Fatal, since front() on an empty vector is undefined.
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().front(), "bind");
}

// Listener that vetoes through the shared skip flags. It only ever sets them, so a veto that ends
// after one step shows that the loop cleared the flag.
struct Skipper {
    void PreUpdate(float) {
        // The count drops on every call, even below zero, where it no longer vetoes. With 1, the
        // first call skips and leaves 0, and the second lets the update run and leaves -1.
        if (skipUpdates-- > 0) ApplicationEvents::GetInstance().skipUpdate = true;
    }
    void PreRender() {
        if (skipRender) ApplicationEvents::GetInstance().skipRender = true;
    }
    void Post(float) { Log().push_back("post-update"); }
    void PostRender() { Log().push_back("post-render"); }
    int skipUpdates = 0;
    bool skipRender = false;
};

TEST_F(FrameLoopTest, SkipFlagsVetoOneStepOrOneRenderAndThePostEventsStillFire) {
    ApplicationEvents& events = ApplicationEvents::GetInstance();
    Skipper skipper;
    events.OnPreUpdate.AddListener(&skipper, &Skipper::PreUpdate);
    events.OnPostUpdate.AddListener(&skipper, &Skipper::Post);
    events.OnPreRender.AddListener(&skipper, &Skipper::PreRender);
    events.OnPostRender.AddListener(&skipper, &Skipper::PostRender);
    // Splits each frame's time into two equal updates.
    controller->SetAnimationFrameInterval(2);
    controller->StartAnimation();
    // Initialises the game and takes the clock, so the next frame's 0.5 seconds are measured in
    // full.
    Frame();
    Log().clear();
    game->steps.clear();

    skipper.skipUpdates = 1;  // only the first of the two sub-steps
    skipper.skipRender = true;
    Frame(0.5);
    // The first "post-update" has no "update" before it: that is the vetoed sub-step. The vetoed
    // render likewise leaves "begin", "close" and "end" in place and only lacks "render".
    const std::vector<std::string> expected = {"post-update", "update", "post-update", "begin",
                                               "post-render", "close",  "end"};
    std::vector<std::string> seen;
    for (const std::string& e : Log()) {
        // The present's position belongs to the schedule tests, so it is left out here.
        if (e != "present") seen.push_back(e);
    }
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(game->steps.size(), 1u);
    EXPECT_FLOAT_EQ(game->steps[0], 0.25f);  // half of the frame's time
}

TEST_F(FrameLoopTest, IntervalBelowOneIsIgnored) {
    // Zero and a negative value both leave the interval at its initial 1.
    for (int32_t bad : {0, -3}) {
        controller->SetAnimationFrameInterval(bad);
        EXPECT_EQ(controller->GetAnimationFrameInterval(), 1);
    }
}

TEST_F(FrameLoopTest, AfterStopTheGateSkipsUpdatesButTheFrameIsStillRendered) {
    controller->StartAnimation();
    Frame();
    Frame();
    Gantry::SystemInfo::GetInstance().Stop();
    Log().clear();
    Frame();
    // The third frame of an early-presenting schedule, kEarly, with just the update missing.
    const std::vector<std::string> expected = {"present", "begin", "render", "end"};
    EXPECT_EQ(FrameLog(), expected);
    EXPECT_FALSE(Gantry::SystemInfo::GetInstance().IsActive());
}

TEST_F(FrameLoopTest, InBackgroundAFrameOnlyInitialisesOnce) {
    controller->SetInBackground(true);
    controller->StartAnimation();
    Frame();
    Frame();
    // The whole log since SetUp, unfiltered: the second frame adds nothing, and neither frame
    // updates, renders or presents.
    std::vector<std::string> expected = {"bind", "mount /b /d (null)", "initialise", "start"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(FrameLoopTest, StartAndStopCallTheGameOnlyOnceInitialised) {
    int started = 0, stopped = 0;
    // A local class cannot use the enclosing function's local variables, so each counter is given
    // a pointer to its own.
    struct Counter {
        int* n;
        void Hit() { ++*n; }
    } s{&started}, t{&stopped};
    ApplicationEvents::GetInstance().OnAnimationStarted.AddListener(&s, &Counter::Hit);
    ApplicationEvents::GetInstance().OnAnimationStopped.AddListener(&t, &Counter::Hit);
    controller->StartAnimation();
    controller->StopAnimation();
    EXPECT_EQ(started + stopped, 0);
    controller->StartAnimation();
    Frame();
    controller->StopAnimation();
    controller->StartAnimation();
    // By now StartAnimation has run three times and StopAnimation twice, yet each event has fired
    // once.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(started, 1);
    Log().clear();
    // TearDown calls DestroyGame again, so the controller must accept the call when its game is
    // already gone.
    controller->DestroyGame();
    const std::vector<std::string> expected = {"shutdown", "deleted"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(FrameLoopTest, LaunchImageGoesOnTheSecondFrameAfterInitialisation) {
    int loads = 0;
    struct Loader {
        int* n;
        void Load() { ++*n; }
    } loader{&loads};
    controller->SetHoldingViewLoader(Gantry::Delegate0<void>(&loader, &Loader::Load));
    controller->AttachHoldingView();
    controller->AttachHoldingView();  // already shown: nothing
    EXPECT_EQ(loads, 1);
    controller->StartAnimation();
    Frame();  // initialises
    EXPECT_TRUE(controller->IsHoldingViewShown());
    Frame();
    EXPECT_TRUE(controller->IsHoldingViewShown());
    // The third frame drawn, which is the second after the initialising one, takes the image down.
    Frame();
    EXPECT_FALSE(controller->IsHoldingViewShown());
}

TEST_F(FrameLoopTest, TheGameIsAskedOnceWhetherTheDeviceIsSlow) {
    struct Case {
        const char* device;
        bool slow;
    };
    const Case cases[] = {{"iPhone 3G", true}, {"iPod Touch 1G", true}, {"x86_64", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The fixture has already created a game, so it is destroyed before each case makes its
        // own; the game pointer is then fetched anew because the old object is gone.
        controller->DestroyGame();
        Gantry::GameLaunchInfo info;
        info.deviceName = c.device;
        info.systemVersion = "12";
        ASSERT_TRUE(controller->CreateGame(info));
        game = RecordingGame::Current();
        EXPECT_EQ(game->slowDeviceAsked, std::string(c.device) + " | 12");
        EXPECT_EQ(controller->RendersAtHalfFrames(), c.slow);
    }
}

struct RotationLog {
    // Writes to allow only to refuse, so otherwise the value passed in stands.
    void Should(int32_t orientation, bool* allow) {
        log.push_back("should " + std::to_string(orientation));
        if (refuse == orientation) *allow = false;
    }
    void Will(int32_t to, int32_t from, float duration) {
        log.push_back("will " + std::to_string(to) + " " + std::to_string(from) + " " +
                      std::to_string(duration));
    }
    void Did(int32_t to, int32_t from) {
        log.push_back("did " + std::to_string(to) + " " + std::to_string(from));
    }
    // Orientation code to refuse; -1 matches none of the codes asked about, so by default
    // everything is allowed.
    int32_t refuse = -1;
    std::vector<std::string> log;
};

class RotationTest : public FrameLoopTest {
protected:
    // The base SetUp resets ApplicationEvents, so the listeners are added after it.
    void SetUp() override {
        FrameLoopTest::SetUp();
        ApplicationEvents& events = ApplicationEvents::GetInstance();
        events.OnShouldAutorotate.AddListener(&rotation, &RotationLog::Should);
        events.OnWillRotate.AddListener(&rotation, &RotationLog::Will);
        events.OnDidRotate.AddListener(&rotation, &RotationLog::Did);
    }
    // The listeners keep its address, so it lives in the fixture and outlasts the TearDown that
    // resets the events.
    RotationLog rotation;
};

// Before the game is initialised only its own orientation is allowed and no
// listener is asked; afterwards the listeners decide, the last one's answer
// counting.
TEST_F(RotationTest, QueriesAskTheGameUntilItIsInitialisedThenTheListeners) {
    game->orientation = Gantry::kOrientationPortrait;
    EXPECT_TRUE(controller->ShouldAutorotate(1));   // portrait
    EXPECT_FALSE(controller->ShouldAutorotate(3));  // landscape right
    // The mask has bit 1 << n for interface orientation n, so portrait, which is 1, gives 2.
    EXPECT_EQ(controller->SupportedInterfaceOrientations(), 2);
    game->orientation = 7;  // not an orientation
    // An unknown orientation falls back to both landscapes: 1 << 3 plus 1 << 4 is 8 + 16 = 24.
    EXPECT_EQ(controller->SupportedInterfaceOrientations(), 24);
    EXPECT_TRUE(rotation.log.empty());

    // A game that wants landscape shows that it is no longer consulted: portrait is allowed below
    // because no listener refuses it.
    game->orientation = Gantry::kOrientationLandscapeRight;
    controller->StartAnimation();
    Frame();                                       // initialises
    EXPECT_TRUE(controller->ShouldAutorotate(1));  // nobody refuses
    rotation.refuse = Gantry::kOrientationLandscapeLeft;
    EXPECT_FALSE(controller->ShouldAutorotate(4));  // landscape left is game code 2
    EXPECT_TRUE(controller->ShouldAutorotate(9));   // any other value asks for portrait
    // Only bit 16 is missing, for interface orientation 4, the landscape left that is being
    // refused.
    EXPECT_EQ(controller->SupportedInterfaceOrientations(), 2 | 4 | 8);
    // The first three entries come from the single queries for 1, 4 and 9. The last four are the
    // mask query, which asks the listeners about every orientation in the order 2, 3, 0, 1.
    const std::vector<std::string> asked = {"should 0", "should 2", "should 0", "should 2",
                                            "should 3", "should 0", "should 1"};
    EXPECT_EQ(rotation.log, asked);
}

TEST_F(RotationTest, AWindowThatTurnsItsShapeRotatesTheInterfaceWhenAllowed) {
    controller->StartAnimation();
    Frame();
    EXPECT_EQ(controller->GetInterfaceOrientation(), 3);
    controller->ViewResized(1200, 700);  // still landscape: no question
    EXPECT_TRUE(rotation.log.empty());

    controller->ViewResized(600, 900);
    // The listeners see game codes, where portrait is 0, while GetInterfaceOrientation reports it
    // as 1; landscape right is 3 in both. The duration is 0 because the window has already
    // changed, and std::to_string prints it with six decimals.
    const std::vector<std::string> turned = {"should 0", "will 0 3 0.000000", "did 0 3"};
    EXPECT_EQ(rotation.log, turned);
    EXPECT_EQ(controller->GetInterfaceOrientation(), 1);
    rotation.log.clear();
    controller->ViewResized(900, 600);
    const std::vector<std::string> back = {"should 3", "will 3 0 0.000000", "did 3 0"};
    EXPECT_EQ(rotation.log, back);

    // A landscape-only game keeps its orientation in a portrait window.
    rotation.refuse = Gantry::kOrientationPortrait;
    rotation.log.clear();
    controller->ViewResized(600, 900);
    // A refusal ends the turn after the question: no "will" or "did" follows.
    EXPECT_EQ(rotation.log, std::vector<std::string>{"should 0"});
    EXPECT_EQ(controller->GetInterfaceOrientation(), 3);
    controller->ViewResized(0, 0);  // no shape
    // The log was not cleared, so a size of 1 means the empty window raised no further question.
    EXPECT_EQ(rotation.log.size(), 1u);
}

}  // namespace
