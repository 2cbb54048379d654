// The animation clock, typed tracks and event keyframes, driven only by
// update steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/ui/UICommandQueue.h"
#include "engine/ui/animation/InterpolationCurves.h"
#include "engine/ui/animation/UIAnimation.h"
#include "engine/ui/commands/UICommand.h"

using namespace Gantry;
using UITest::UIFixture;

namespace {

// Writes its one parameter into a log, so tests see which events ran and in which order.
class RecordCommand : public IUICommand {
public:
    // The log is borrowed, not owned, and must outlive every execution of the command.
    explicit RecordCommand(std::vector<std::string>* log) : log_(log) {}
    AsciiString GetName() const override { return "Record"; }
    // The low and the high 16 bits both hold 1, matching the single parameter that Record passes.
    uint32_t GetParameterCountRange() const override { return 1u | (1u << 16); }
    const AsciiString* GetParameterDefinitions(int32_t& count) const override {
        count = 0;
        return nullptr;
    }
    // Without a parameter an empty string is logged, so the run still shows up. Returning continue
    // lets later commands of the same list execute, which the test that chains PlayAnimation after
    // Record relies on.
    int32_t Execute(Component*, const CommandParameters& p) override {
        log_->push_back(p.empty() ? "" : p[0].CStr());
        return kUICommandContinue;
    }

private:
    std::vector<std::string>* log_;
};

// Keeps the names and not just a count, so tests can check which animation finished as well as how
// often.
struct FinishedCounter {
    std::vector<std::string> names;
    void On(Component*, const AsciiString& name, bool&) { names.emplace_back(name.CStr()); }
};

EventCommandList Record(const char* what) {
    return {EventCommand{"Record", {what}}};
}

template <typename T>
UIAnimation& AddTrack(UIAnimation& animation, const char* property, std::vector<UIKeyframe<T>> keys) {
    // The keyframes go straight into the track's vector, which cannot tell the animation about
    // them. The ExtendTimeRange call for each one is what gives the animation its duration.
    UIAnimationTrack<T>& track = animation.EnsureTrack<T>(property);
    for (const UIKeyframe<T>& k : keys) {
        track.keyframes.push_back(k);
        animation.ExtendTimeRange(k.timeMs);
    }
    return animation;
}

class Animations : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Start();
        ui().RegisterCommand(new RecordCommand(&log));
        screen = ui().CreateComponent("ComponentScreen");
        screen->SetId("Menu");
        ui().GetRoot()->AddChild(screen);
        c = new Component();
        c->SetId("Panel");
        screen->AddChild(c);
        // The starting value 99 lies outside the values the tracks write, so a test can tell an
        // untouched property from a posed one.
        alpha = c->GetOrCreateProperty<float>("alpha", 99.0f);
        c->OnAnimationFinishedEvent.AddListener(&finished, &FinishedCounter::On);
    }
    // One frame: the component's animations, then what they queued.
    void Step(float dt) {
        c->UpdateAnimations(dt, 0);
        // Running the queue after the update makes an event's effect visible in the same Step that
        // crossed it. Tests that need to act between queuing and execution call the two halves
        // themselves.
        ui().RunQueuedCommandLists();
    }
    // Poses the animation at a time without playing it.
    void Pose(UIAnimation& animation, uint32_t ms) {
        // SetTime takes seconds, so 250 ms is passed as 0.25. Update is not involved, so posing
        // works on an animation that was never started.
        animation.SetTime(static_cast<float>(ms) * 0.001f);
        animation.ApplyTracks();
    }

    Component* screen = nullptr;
    Component* c = nullptr;
    BindableProperty<float>* alpha = nullptr;
    std::vector<std::string> log;
    FinishedCounter finished;
};

}  // namespace

TEST_F(Animations, TracksBlendStepAndHoldByType) {
    const uint32_t kLinear = 0, kEaseInQuad = static_cast<uint32_t>(GetInterpolationIndex("EaseInQuad"));
    // Float: only the earlier keyframe's curve counts, and the end holds.
    UIAnimation* a = c->AddAnimation("a", 0, "");
    AddTrack<float>(*a, "alpha", {{0, kLinear, 0.0f}, {1000, kEaseInQuad, 10.0f}});
    // At 250 ms a linear blend from 0 to 10 gives 2.5, whereas the later keyframe's quadratic
    // curve would give 0.625. At 1500 ms, past the last keyframe, the value stays 10.
    for (auto [ms, expected] : {std::pair{250u, 2.5f}, {1000u, 10.0f}, {1500u, 10.0f}}) {
        Pose(*a, ms);
        EXPECT_FLOAT_EQ(alpha->GetValue(), expected) << ms;
    }

    // Int truncates toward zero; colour channels are truncated too.
    auto* up = c->GetOrCreateProperty<int32_t>("up", 7);
    auto* down = c->GetOrCreateProperty<int32_t>("down", 7);
    auto* tint = c->GetOrCreateProperty<Colour>("tint", kColourWhite);
    auto* offset = c->GetOrCreateProperty<Vector2>("offset", Vector2{});
    auto* turn = c->GetOrCreateProperty<Rotation>("turn", Rotation{});
    UIAnimation* b = c->AddAnimation("b", 0, "");
    AddTrack<int32_t>(*b, "up", {{0, kLinear, 0}, {1000, kLinear, 3}});
    AddTrack<int32_t>(*b, "down", {{0, kLinear, -3}, {1000, kLinear, 0}});
    AddTrack<Colour>(*b, "tint",
                     {{0, kLinear, Colour(0, 0, 0, 255)}, {1000, kLinear, Colour(255, 255, 255, 255)}});
    AddTrack<Vector2>(*b, "offset", {{0, kLinear, {0, 0}}, {1000, kLinear, {10, 20}}});
    AddTrack<Rotation>(*b, "turn", {{0, kLinear, {0, 0, 350}}, {1000, kLinear, {0, 0, 10}}});
    // Halfway, the integers are 1.5 and -1.5 before truncation, giving 1 and -1, and the colour
    // channels are 127.5, giving 127. The rotation is the plain average of 350 and 10, so it turns
    // the long way through 180.
    Pose(*b, 500);
    EXPECT_EQ(up->GetValue(), 1);
    EXPECT_EQ(down->GetValue(), -1);
    EXPECT_EQ(tint->GetValue(), Colour(127, 127, 127, 255));
    EXPECT_FLOAT_EQ(offset->GetValue().x, 5.0f);
    EXPECT_FLOAT_EQ(offset->GetValue().y, 10.0f);
    EXPECT_FLOAT_EQ(turn->GetValue().z, 180.0f);  // no wrap-around

    // Bool and string step at their keyframe's time.
    auto* flag = c->GetOrCreateProperty<bool>("flag", true);
    auto* label = c->GetOrCreateProperty<AsciiString>("label", AsciiString("x"));
    UIAnimation* s = c->AddAnimation("s", 0, "");
    AddTrack<bool>(*s, "flag", {{0, kLinear, false}, {500, kLinear, true}});
    AddTrack<AsciiString>(*s, "label",
                          {{0, kLinear, AsciiString("one")}, {500, kLinear, AsciiString("two")}});
    // One millisecond before the second keyframe the first value still holds in full; nothing is
    // blended.
    Pose(*s, 499);
    EXPECT_FALSE(flag->GetValue());
    EXPECT_STREQ(label->GetValue().CStr(), "one");
    Pose(*s, 500);
    EXPECT_TRUE(flag->GetValue());
    EXPECT_STREQ(label->GetValue().CStr(), "two");
}

TEST_F(Animations, BeforeTheFirstKeyframeTracksHoldItOrTravelFromTheGhost) {
    UIAnimation* plain = c->AddAnimation("plain", 0, "");
    AddTrack<float>(*plain, "alpha", {{400, 0, 0.0f}, {800, 0, 8.0f}});
    // Starting without a delay poses at once: alpha drops from 99 to 0 before any step has run.
    plain->Start(0);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 0.0f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 0.0f);

    // The value must be set before Start, because that is when the ghost frame is captured.
    alpha->SetValue(20.0f);
    UIAnimation* ghost = c->AddAnimation("ghost", 0, "");
    ghost->SetGhostFrame(true);
    AddTrack<float>(*ghost, "alpha", {{400, 0, 0.0f}, {800, 0, 8.0f}});
    ghost->Start(0);  // captures 20 at time 0
    EXPECT_FLOAT_EQ(alpha->GetValue(), 20.0f);
    // Step would also advance "plain", which is still playing and writes the same property, so the
    // ghost animation is driven alone.
    ghost->Update(0.1f, 0);
    ghost->ApplyTracks();
    // At 100 of 400 ms the blend from the captured 20 to the first keyframe's 0 has covered a
    // quarter: 20 - 5 = 15.
    EXPECT_FLOAT_EQ(alpha->GetValue(), 15.0f);  // a quarter of the way to 0
}

TEST_F(Animations, EnabledTrackWaitsForItsFirstKeyframe) {
    UIAnimation* pair = c->AddAnimation("pair", 0, "");
    AddTrack<bool>(*pair, "enabled", {{200, 0, true}, {600, 0, false}});
    // The opposite of the first keyframe's value, so the check at 100 ms would fail if this track
    // held its first keyframe early as a float track does.
    c->SetEnabled(false);
    for (auto [ms, expected] : {std::pair{100u, false}, {200u, true}, {599u, true}, {600u, false}}) {
        Pose(*pair, ms);
        EXPECT_EQ(c->IsEnabled(), expected) << ms;
    }

    // A lone keyframe applies once it is reached and stays applied.
    c->SetEnabled(true);
    UIAnimation* lone = c->AddAnimation("lone", 0, "");
    // The upper-case name shows that the enabled property is matched without regard to case.
    AddTrack<bool>(*lone, "ENABLED", {{300, 0, false}});
    for (auto [ms, expected] : {std::pair{0u, true}, {299u, true}, {300u, false}, {900u, false}}) {
        Pose(*lone, ms);
        EXPECT_EQ(c->IsEnabled(), expected) << ms;
    }
}

TEST_F(Animations, ATrackWithoutItsPropertyIsSkipped) {
    UIAnimation* a = c->AddAnimation("a", 0, "");
    AddTrack<float>(*a, "nosuch", {{0, 0, 1.0f}, {1000, 0, 2.0f}});
    AddTrack<Colour>(*a, "alpha", {{0, 0, kColourRed}});  // a float, not a colour
    // This track comes after two that cannot be applied, so it also shows that a skipped track
    // does not stop the ones behind it.
    AddTrack<float>(*a, "alpha", {{0, 0, 0.0f}, {1000, 0, 10.0f}});
    Pose(*a, 500);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 5.0f);
    // Created later, the property is found on the next application.
    auto* late = c->GetOrCreateProperty<float>("nosuch", 0.0f);
    Pose(*a, 500);
    // Halfway between the keyframes 1 and 2. The earlier failed lookup must not be remembered as
    // final.
    EXPECT_FLOAT_EQ(late->GetValue(), 1.5f);
}

TEST_F(Animations, StartDelayHoldsTracksAndItsLastStepCountsWhole) {
    UIAnimation* a = c->AddAnimation("a", 0, "");
    AddTrack<float>(*a, "alpha", {{0, 0, 0.0f}, {1000, 0, 10.0f}});
    // After two steps of 100 ms, 50 ms of the delay remain. The third step uses them up, yet moves
    // the clock by its whole 100 ms and not by the 50 left over.
    a->Start(250);
    for (int i = 0; i < 2; ++i) {
        Step(0.1f);
        EXPECT_FLOAT_EQ(alpha->GetValue(), 99.0f);
        EXPECT_EQ(a->GetTimeMs(), 0u);
    }
    Step(0.1f);
    EXPECT_EQ(a->GetTimeMs(), 100u);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 1.0f);
}

TEST_F(Animations, LoopCountTwoPlaysThreeTimesAndFinishesOnce) {
    UIAnimation* a = c->AddAnimation("a", 2, "");
    AddTrack<float>(*a, "alpha", {{0, 0, 0.0f}, {1000, 0, 10.0f}});
    a->Start(0);
    // A step from 900 would reach 1200, past the duration of 1000, so it wraps to 0, drops the
    // extra 200 and uses up one loop. On the third pass no loops are left, so the clock stays at
    // 1200 while alpha holds the last keyframe's 10.
    const uint32_t expected[] = {300, 600, 900, 0, 300, 600, 900, 0, 300, 600, 900, 1200};
    const int32_t loops[] = {2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Checked before each step, so a finished event raised by either wrap would be caught on
        // the next turn.
        EXPECT_TRUE(finished.names.empty()) << i;
        Step(0.3f);
        EXPECT_EQ(a->GetTimeMs(), expected[i]) << i;
        EXPECT_EQ(a->GetLoopsLeft(), loops[i]) << i;
    }
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(finished.names, std::vector<std::string>{"a"});
    EXPECT_FLOAT_EQ(alpha->GetValue(), 10.0f);
    // Stepping an animation that has ended must not raise the event again.
    Step(0.3f);
    EXPECT_EQ(finished.names.size(), 1u);
}

TEST_F(Animations, ExactLandingHoldsOneStepFinishesAndChains) {
    Component* child = new Component();
    c->AddChild(child);
    UIAnimation* a = c->AddAnimation("a", 1, "b");
    AddTrack<float>(*a, "alpha", {{0, 0, 0.0f}, {1000, 0, 10.0f}});
    UIAnimation* b = c->AddAnimation("b", 0, "");
    // Without tracks or events the animation would have no length; the long range keeps it playing
    // when it is checked below.
    b->ExtendTimeRange(5000);
    // The child's animation is named "B" while the chain names "b", so the check below covers both
    // the descent into children and matching without regard to case.
    UIAnimation* childB = child->AddAnimation("B", 0, "");
    childB->ExtendTimeRange(5000);
    a->Start(0);
    Step(0.5f);
    Step(0.5f);
    // Two steps of 500 land exactly on the duration. The finished event and the chained start
    // happen here, although a loop is left and the animation goes on playing; only the next step
    // wraps to 0 and uses that loop.
    EXPECT_EQ(a->GetTimeMs(), 1000u);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(finished.names, std::vector<std::string>{"a"});
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_TRUE(childB->IsPlaying());
    Step(0.5f);
    EXPECT_EQ(a->GetTimeMs(), 0u);  // the overshoot is dropped
    EXPECT_EQ(a->GetLoopsLeft(), 0);
    EXPECT_EQ(finished.names.size(), 1u);
}

TEST_F(Animations, EventsFireInListOrderWithinTheirStep) {
    UIAnimation* a = c->AddAnimation("a", 1, "");
    a->AddEventKeyframe(1.0f, Record("1000"));
    a->AddEventKeyframe(0.95f, Record("950"));
    a->AddEventKeyframe(0.0f, Record("0"));
    // Event keyframes take seconds and extend the duration themselves. The earlier times added
    // afterwards do not shorten it.
    EXPECT_EQ(a->GetDurationMs(), 1000u);
    a->Start(0);
    Step(0.0f);  // a step of length 0 at time 0 fires the 0 ms events, every time
    Step(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"0", "0"}));
    log.clear();
    for (int i = 0; i < 3; ++i) Step(0.3f);  // the first still leaves from 0
    EXPECT_EQ(a->GetTimeMs(), 900u);
    EXPECT_EQ(log, std::vector<std::string>{"0"});
    log.clear();
    // The step from 900 to 1050 crosses both events. They fire in the order they were added, so
    // 1000 comes before 950, and then the clock wraps to 0.
    Step(0.15f);
    EXPECT_EQ(log, (std::vector<std::string>{"1000", "950"}));
    EXPECT_EQ(a->GetTimeMs(), 0u);
    Step(0.1f);  // after the wrap the 0 ms event fires again
    EXPECT_EQ(log, (std::vector<std::string>{"1000", "950", "0"}));
}

TEST_F(Animations, StopJumpsToTheEndWithoutPosingAndSetTimeClampsAtZero) {
    UIAnimation* a = c->AddAnimation("a", 0, "");
    AddTrack<float>(*a, "alpha", {{0, 0, 0.0f}, {1000, 0, 10.0f}});
    a->AddEventKeyframe(0.8f, Record("late"));
    a->Start(0);
    Step(0.5f);
    // Stop moves the clock to the end but applies no tracks, so alpha keeps the 5 from the last
    // step. The event at 800 ms is skipped and no finished event is raised.
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->GetTimeMs(), 1000u);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 5.0f);
    Step(0.5f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(finished.names.empty());

    a->SetTime(-3.0f);
    EXPECT_EQ(a->GetTimeMs(), 0u);
    EXPECT_EQ(a->GetTime(), 0.0f);
}

TEST_F(Animations, QueuedEventsSurviveOtherAnimationsAndDieWithTheirOwn) {
    UIAnimation* a = c->AddAnimation("a", 0, "");
    a->AddEventKeyframe(0.0f, Record("a"));
    a->ExtendTimeRange(1000);
    a->Start(0);
    // Only the update half of a step runs, leaving the event's command waiting in the queue while
    // the animation list grows.
    c->UpdateAnimations(0.1f, 0);
    // Many more animations move the others around; the queued copy stays valid.
    for (int i = 0; i < 64; ++i) c->AddAnimation(AsciiString(("x" + std::to_string(i)).c_str()), 0, "");
    ui().RunQueuedCommandLists();
    EXPECT_EQ(log, std::vector<std::string>{"a"});

    // Replacing the animation drops what it had queued.
    log.clear();
    a->Start(0);
    c->UpdateAnimations(0.1f, 0);
    // Confirms that a command really is waiting; otherwise the empty log below would prove
    // nothing.
    EXPECT_EQ(ui().GetCommandQueue().GetCount(), 1u);
    // Names match without regard to case, so "A" takes over the entry of "a".
    UIAnimation* replaced = c->AddAnimation("A", 0, "");
    EXPECT_EQ(c->GetAnimation("a"), replaced);
    EXPECT_EQ(c->GetAnimationAt(0), replaced);  // keeps its place
    ui().RunQueuedCommandLists();
    EXPECT_TRUE(log.empty());

    // So does destroying the component.
    replaced->AddEventKeyframe(0.0f, Record("gone"));
    replaced->Start(0);
    c->UpdateAnimations(0.1f, 0);
    delete c;
    // Step and Pose's tests reach the component through this pointer, so from here on only the
    // queue is run.
    c = nullptr;
    ui().RunQueuedCommandLists();
    EXPECT_TRUE(log.empty());
}

TEST_F(Animations, ReplacingAnAnimationFromItsOwnPropertyChangeIsSafe) {
    struct Replacer {
        Component* c;
        // This runs while the animation is still applying its tracks, so the object being replaced
        // is the one whose method is on the call stack.
        void On(Component*, BindablePropertyBase*, bool&) { c->AddAnimation("a", 0, ""); }
    } replacer{c};
    UIAnimation* a = c->AddAnimation("a", 0, "");
    AddTrack<float>(*a, "alpha", {{0, 0, 0.0f}, {1000, 0, 10.0f}});
    AddTrack<int32_t>(*a, "layer", {{0, 0, 1}, {1000, 0, 2}});
    c->PlayAnimation("a", false);
    // Listening begins only after PlayAnimation, so a property change made by starting cannot
    // replace the animation before the step under test.
    c->OnPropertyChangedEvent.AddListener(&replacer, &Replacer::On);
    Step(0.1f);  // both tracks change a property, each time replacing the animation
    // The listener is a local object while the component outlives this test body, so it must be
    // removed before it goes out of scope.
    c->OnPropertyChangedEvent.RemoveListener(&replacer, &Replacer::On);
    EXPECT_EQ(c->GetAnimationCount(), 1);
    // The replacement was only added, never started, and must not inherit the playing state.
    EXPECT_FALSE(c->GetAnimation("a")->IsPlaying());
}

TEST_F(Animations, ACloneAnimatesItsOwnProperties) {
    UIAnimation* a = c->AddAnimation("a", 0, "");
    AddTrack<float>(*a, "alpha", {{0, 0, 0.0f}, {1000, 0, 10.0f}});
    Pose(*a, 200);
    Component* copy = c->Clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetAnimation("a"), nullptr);
    EXPECT_EQ(copy->GetAnimation("a")->GetComponent(), copy);
    // At 0.8 s the copy's alpha becomes 8 while the original stays at the 2 set by its pose at 200
    // ms. A clone still tied to the original's property would overwrite that 2.
    copy->SetAnimationTime("a", 0.8f, false);
    EXPECT_FLOAT_EQ(copy->FindProperty<float>("alpha")->GetValue(), 8.0f);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 2.0f);
    // The copy was never added to a parent, so the test deletes it itself.
    delete copy;
}

TEST_F(Animations, DumpListsTracksKeyframesAndEvents) {
    auto* count = c->GetOrCreateProperty<int32_t>("count", 0);
    (void)count;
    UIAnimation* a = c->AddAnimation("Show", 0, "");
    AddTrack<int32_t>(*a, "count", {{250, 0, 3}});
    a->AddEventKeyframe(0.0f, {});
    a->AddEventKeyframe(0.5f, {EventCommand{"PlaySound", {"click", "loud"}}});
    // The whole text is compared, so spacing and line breaks count. An empty command list prints
    // "No Commands", and several parameters are joined with a comma and a space.
    EXPECT_STREQ(a->Dump().CStr(),
                 "UIAnimation(Show)\n"
                 "TrackCount : 1track\n"
                 "{  Name:count\n"
                 "  k{    Time 250ms, val: 3           , lerp: Linear}\n"
                 "EventsCount: 2"
                 "EventKeyframe, time: 0 No Commands\n"
                 "EventKeyframe, time: 500\n{\n    PlaySound(click, loud)\n}\n");
}

TEST_F(Animations, ForcedUpdatesPoseWithoutEvents) {
    UIAnimation* a = c->AddAnimation("a", 0, "");
    AddTrack<float>(*a, "alpha", {{0, 0, 0.0f}, {1000, 0, 10.0f}});
    a->AddEventKeyframe(0.0f, Record("0"));
    a->AddEventKeyframe(0.3f, Record("300"));
    a->Start(0);
    // The forced step crosses the events at 0 and 300 ms but queues neither.
    c->UpdateAnimations(0.4f, 1);  // the clock is set to the step, and play ends
    EXPECT_EQ(a->GetTimeMs(), 400u);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(alpha->GetValue(), 4.0f);
    a->Start(0);
    // The one unforced step: from 0 to 700 ms it crosses both events and queues them. The forced
    // update after it leaves them in the queue.
    a->Update(0.7f, 0);
    a->Update(0.4f, 2);  // any other force poses at 0 and keeps playing
    EXPECT_EQ(a->GetTimeMs(), 0u);
    EXPECT_TRUE(a->IsPlaying());
    ui().RunQueuedCommandLists();
    EXPECT_EQ(log, (std::vector<std::string>{"0", "300"}));  // from the one plain step only
    EXPECT_TRUE(finished.names.empty());
}

TEST_F(Animations, AnEventCanStartAnotherAnimationWhoseEventsFireInTheNextStep) {
    UIAnimation* a = c->AddAnimation("a", 0, "");
    a->AddEventKeyframe(0.0f,
                        {EventCommand{"Record", {"first"}}, EventCommand{"PlayAnimation", {"this", "b"}}});
    a->ExtendTimeRange(1000);
    UIAnimation* b = c->AddAnimation("b", 0, "");
    b->AddEventKeyframe(0.0f, Record("second"));
    b->ExtendTimeRange(1000);
    // Only "a" is started. Its PlayAnimation command runs from the queue after the component's
    // update is over, so "b" gets its first update, and fires its own event at 0, in the second
    // step.
    a->Start(0);
    Step(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_FALSE(ui().IsBusy());
    Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}
