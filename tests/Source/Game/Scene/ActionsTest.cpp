#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RecordingSoundOutput.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/PolylinePath.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "engine/core/Debug.h"

namespace Tunemoor {

using Gantry::SmartPtr;

namespace {

// Records every progress value it is given.
class ProbeAction : public IntervalAction {
public:
    explicit ProbeAction(float duration, std::vector<float>* seen) : IntervalAction(duration), seen_(seen) {}
    void Update(float t) override { seen_->push_back(t); }
    void Stop() override {
        seen_->push_back(-1.0f);  // marks the stop
        IntervalAction::Stop();
    }

private:
    std::vector<float>* seen_;
};

std::vector<std::string> g_actionsDebug;
void CaptureActionsDebug(const char* text) {
    g_actionsDebug.emplace_back(text);
}

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override { node = new SceneNode(); }
    void TearDown() override { ActionManager::GetInstance().Reset(); }
    void Step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) ActionManager::GetInstance().Update(dt);
    }
    ActionManager& Manager() { return ActionManager::GetInstance(); }
    SmartPtr<SceneNode> node;
};

TEST_F(ActionsTest, IntervalProgressSteps) {
    struct Case {
        float duration, dt;
        std::vector<float> expected;  // -1 = stopped
    } cases[] = {
        {0.0f, 0.016f, {0.0f, 1.0f, -1.0f}},
        {1.0f, 0.4f, {0.0f, 0.4f, 0.8f, 1.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> seen;
        node->RunAction(new ProbeAction(c.duration, &seen));
        Step(c.dt, 6);
        ASSERT_EQ(seen.size(), c.expected.size()) << c.duration;
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.expected[i], 1e-6) << i;
        EXPECT_EQ(Manager().GetEntryCount(), 0u);
    }
}

TEST_F(ActionsTest, SequenceHandsOverAtTheSplit) {
    std::vector<float> first, second;
    node->RunAction(Sequence::Create(new ProbeAction(1, &first), new ProbeAction(1, &second),
                                     static_cast<TimedAction*>(nullptr)));
    Step(0.5f, 5);
    EXPECT_EQ(first, (std::vector<float>{0.0f, 0.5f, 1.0f, -1.0f}));
    EXPECT_EQ(second, (std::vector<float>{0.0f, 0.5f, 1.0f}));

    // The real pair: the move ends at t = 0.5, the fade runs after it.
    SmartPtr<SceneNode> other(new SceneNode());
    other->RunAction(Sequence::Create(MoveTo::Create(1, {100, 0}), FadeOut::Create(1),
                                      static_cast<TimedAction*>(nullptr)));
    const float xs[] = {0, 50, 100, 100, 100};
    const int opacities[] = {255, 255, 255, 127, 0};
    for (int i = 0; i < 5; ++i) {
        Step(0.5f);
        EXPECT_FLOAT_EQ(other->GetPosition().x, xs[i]) << i;
        EXPECT_EQ(other->GetOpacity(), opacities[i]) << i;
    }
}

TEST_F(ActionsTest, FadeInTruncatesInSinglePrecision) {
    node->RunAction(FadeIn::Create(1));
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        Step(0.25f);
        seen.push_back(node->GetOpacity());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 63, 127, 191, 255}));
}

TEST_F(ActionsTest, TimedActionsEndWhereTheyShould) {
    node->SetRotation(30);
    node->RunAction(RotateBy::Create(1, 90));
    Step(0.5f, 3);
    EXPECT_FLOAT_EQ(node->GetRotation(), 120);
    node->SetRotation(30);
    node->RunAction(RotateTo::Create(1, 90));
    Step(0.5f, 3);
    EXPECT_FLOAT_EQ(node->GetRotation(), 90);

    // JumpBy with 2 jumps of height 10: y offset 0, 10, 0, 10, 0.
    node->SetPosition({0, 0});
    node->RunAction(JumpBy::Create(1, {0, 0}, 10, 2));
    const float ys[] = {0, 10, 0, 10, 0};
    for (float y : ys) {
        Step(0.25f);
        EXPECT_NEAR(node->GetPosition().y, y, 1e-4);
    }

    node->SetRotation(0);
    node->RunAction(Wobble::Create(1));
    const float rs[] = {0, 5, 0, -5, 0};
    for (float r : rs) {
        Step(0.25f);
        EXPECT_NEAR(node->GetRotation(), r, 1e-4);
    }
}

TEST_F(ActionsTest, ShakesReturnToTheirStartAndSurviveAZeroPeriod) {
    node->SetScale(1.5f);
    node->SetRotation(10);
    node->RunAction(Shake::Create(0.85f, {0.2f, 0.2f}, 0.285f));
    node->RunAction(RotationShake::Create(0.56f, -14, 0.285f));
    Step(0.1f);
    bool moved = false;
    for (int i = 0; i < 12; ++i) {
        Step(0.1f);
        moved = moved || node->GetScaleX() != 1.5f;
    }
    EXPECT_TRUE(moved);
    EXPECT_FLOAT_EQ(node->GetScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->GetScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(node->GetRotation(), 10);

    // A period of 0 does not shake; a negative one shakes the other way.
    for (float period : {0.0f, -1.0f}) {
        node->RunAction(Shake::Create(1, {0.2f, 0.2f}, period));
        node->RunAction(RotationShake::Create(1, 14, period));
        Step(0.3f, 3);
        const bool shakes = period != 0.0f;
        EXPECT_TRUE(std::isfinite(node->GetScaleX()) && std::isfinite(node->GetRotation())) << period;
        EXPECT_EQ(node->GetScaleX() != 1.5f, shakes) << period;
        EXPECT_EQ(node->GetRotation() != 10.0f, shakes) << period;
        Step(0.3f, 2);
        EXPECT_FLOAT_EQ(node->GetScaleX(), 1.5f) << period;
        EXPECT_FLOAT_EQ(node->GetRotation(), 10) << period;
    }
}

TEST_F(ActionsTest, SpawnAndRepeatDurations) {
    std::vector<float> shortOne, longOne;
    SmartPtr<TimedAction> spawn(Spawn::Create(new ProbeAction(1, &shortOne), new ProbeAction(3, &longOne),
                                              static_cast<TimedAction*>(nullptr)));
    EXPECT_FLOAT_EQ(spawn->GetDuration(), 3.0f);
    node->RunAction(spawn.Get());
    Step(1.0f, 5);
    EXPECT_EQ(longOne, (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3, 1.0f, -1.0f}));
    // The short one runs its second and is then stopped, the delay covers the rest.
    ASSERT_GE(shortOne.size(), 3u);
    EXPECT_EQ(shortOne.back(), -1.0f);

    std::vector<float> inner;
    node->RunAction(Repeat::Create(new ProbeAction(1, &inner), 3));
    Step(1.0f, 6);
    int stops = 0;
    for (float t : inner) stops += t == -1.0f;
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(Manager().GetActionCount(node.Get()), 0u);
}

TEST_F(ActionsTest, RepeatForeverRestartsFromZero) {
    std::vector<float> seen;
    node->RunAction(RepeatForever::Create(new ProbeAction(1, &seen)));
    Step(0.5f, 4);
    // The pass that finishes restarts at once; its overshoot is dropped.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.0f, 0.5f}));
    EXPECT_EQ(Manager().GetActionCount(node.Get()), 1u);
}

// The common actions nested the way the studio runs them: an eased move and
// a fade in a sequence repeated forever, and an ease around a sequence.
TEST_F(ActionsTest, NestedCommonActionsFollowTheirCurvesAcrossRestarts) {
    node->RunAction(
        RepeatForever::Create(Sequence::Create(EaseQuadIn::Create(MoveBy::Create(1, {8, 0})),
                                               FadeOut::Create(1), static_cast<TimedAction*>(nullptr))));
    SmartPtr<SceneNode> other(new SceneNode());
    other->RunAction(EaseQuadOut::Create(static_cast<IntervalAction*>(Sequence::Create(
        MoveBy::Create(1, {0, 4}), ScaleTo::Create(1, 3), static_cast<TimedAction*>(nullptr)))));
    // The fifth step ends the pass and starts the next at t = 0.
    const float xs[] = {0, 2, 8, 8, 8, 10, 16};
    const int opacities[] = {255, 255, 255, 127, 0, 0, 255};
    // QuadOut at t = 0, 0.25, 0.5, 0.75, 1: 0, 7/16, 3/4, 15/16, 1; the move
    // owns the first half of the sequence, the scale the second.
    const float ys[] = {0, 3.5f, 4, 4, 4, 4, 4};
    const float scales[] = {1, 1, 2, 2.75f, 3, 3, 3};
    for (int i = 0; i < 7; ++i) {
        Step(0.5f);
        EXPECT_FLOAT_EQ(node->GetPosition().x, xs[i]) << i;
        EXPECT_EQ(node->GetOpacity(), opacities[i]) << i;
        EXPECT_FLOAT_EQ(other->GetPosition().y, ys[i]) << i;
        EXPECT_FLOAT_EQ(other->GetScale(), scales[i]) << i;
    }
    EXPECT_EQ(Manager().GetActionCount(node.Get()), 1u);
    EXPECT_EQ(Manager().GetActionCount(other.Get()), 0u);
}

class ClearOwnNode : public IntervalAction {
public:
    ClearOwnNode() : IntervalAction(1) {}
    void Update(float) override {
        ++updates;
        if (target_ != nullptr) target_->StopAllActions();
    }
    void Stop() override {
        ++stops;
        IntervalAction::Stop();
    }
    int updates = 0, stops = 0;
};

TEST_F(ActionsTest, AStepClearingItsOwnNodeIsSafe) {
    SmartPtr<ClearOwnNode> action(new ClearOwnNode());
    node->RunAction(action.Get());
    node->RunAction(DelayTime::Create(5));
    Step(0.1f);
    EXPECT_EQ(action->updates, 1);
    EXPECT_EQ(action->stops, 0);
    EXPECT_EQ(Manager().GetEntryCount(), 1u);  // empty, kept until its next turn
    Step(0.1f);
    EXPECT_EQ(Manager().GetEntryCount(), 0u);
    EXPECT_EQ(action->updates, 1);
}

// Clears another node's actions from inside a step.
class ClearOther : public IntervalAction {
public:
    explicit ClearOther(SceneNode* other) : IntervalAction(10), other_(other) {}
    void Update(float) override {
        if (other_) other_->StopAllActions();
        other_ = nullptr;
    }

private:
    SmartPtr<SceneNode> other_;
};

TEST_F(ActionsTest, ClearingAnEarlierEntryDuringThePassSkipsNoOne) {
    SmartPtr<SceneNode> a(new SceneNode()), b(new SceneNode()), c(new SceneNode());
    a->RunAction(DelayTime::Create(10));
    b->RunAction(new ClearOther(a.Get()));
    std::vector<float> seen;
    c->RunAction(new ProbeAction(10, &seen));
    Step(0.1f);
    EXPECT_EQ(seen.size(), 1u);  // c was still stepped in the same pass
    EXPECT_EQ(Manager().GetEntryCount(), 2u);
    EXPECT_EQ(Manager().GetActionCount(a.Get()), 0u);
}

// From inside its step: removes the action tagged 7 of its own node and runs
// a new probe there.
class RemoveLaterAndAdd : public IntervalAction {
public:
    RemoveLaterAndAdd(std::vector<float>* added) : IntervalAction(10), added_(added) {}
    void Update(float) override {
        if (target_ == nullptr || done_) return;
        done_ = true;
        target_->StopActionByTag(7);
        target_->RunAction(new ProbeAction(10, added_));
    }

private:
    std::vector<float>* added_;
    bool done_ = false;
};

TEST_F(ActionsTest, AStepChangingItsOwnListStepsThePassAsItBegan) {
    std::vector<float> before, removed, after, added;
    node->RunAction(new ProbeAction(10, &before));
    node->RunAction(new RemoveLaterAndAdd(&added));
    node->RunActionWithTag(new ProbeAction(10, &removed), 7);
    node->RunAction(new ProbeAction(10, &after));
    Step(0.5f);
    // The removed action still takes this pass's step, the one after it is
    // stepped once (not skipped, not twice), the added one waits.
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(after.size(), 1u);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(Manager().GetActionCount(node.Get()), 4u);
    Step(0.5f);
    EXPECT_EQ(before.size(), 2u);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(after.size(), 2u);
    EXPECT_EQ(added, (std::vector<float>{0.0f}));
}

// An ease of its own curve, inside the common combining actions.
class HalfwayEase : public EaseAction {
public:
    explicit HalfwayEase(IntervalAction* inner) : EaseAction(inner) {}
    float Curve(float t) const override { return t / 2; }
};

TEST_F(ActionsTest, ActionsOfOtherClassesInsideCommonOnesKeepTheirOwnSteps) {
    std::vector<float> seen;
    node->RunAction(
        RepeatForever::Create(Spawn::Create(new HalfwayEase(MoveBy::Create(1, {10, 0})),
                                            new ProbeAction(1, &seen), static_cast<TimedAction*>(nullptr))));
    Step(0.5f, 3);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 5);                      // half the move in a whole pass
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.0f}));  // restarted, not stopped
}

TEST_F(ActionsTest, RemovalsForUnknownTargetsReportUhOh) {
    g_actionsDebug.clear();
    auto previous = Gantry::SetDebugSink(&CaptureActionsDebug);
    testing::internal::CaptureStdout();
    node->StopActionByTag(3);
    const std::string printed = testing::internal::GetCapturedStdout();
    Gantry::SetDebugSink(previous);
    EXPECT_EQ(printed, "uh oh\n");  // on the standard output, not the debug log
    EXPECT_TRUE(g_actionsDebug.empty());

    // Tag 0 finds an untagged action; a tag picks the first match only.
    node->RunAction(DelayTime::Create(1));
    node->RunActionWithTag(DelayTime::Create(1), 5);
    node->RunActionWithTag(DelayTime::Create(1), 5);
    EXPECT_NE(node->GetActionByTag(0), nullptr);
    node->StopActionByTag(5);
    EXPECT_EQ(Manager().GetActionCount(node.Get()), 2u);
    EXPECT_EQ(node->GetActionByTag(9), nullptr);
}

TEST_F(ActionsTest, PausedTargetsWaitAndResume) {
    node->RunAction(MoveTo::Create(1, {10, 0}));
    Step(0.5f);
    node->PauseActions();
    Step(0.5f, 3);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 0);
    node->ResumeActions();
    Step(0.5f);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 5);
}

TEST_F(ActionsTest, RemoveSelfInsideASequenceDetachesTheNode) {
    SmartPtr<SceneNode> root(new SceneNode());
    SceneNode* child = new SceneNode();
    root->AddChild(child);
    child->RunAction(
        Sequence::Create(DelayTime::Create(0.1f), RemoveSelf::Create(), static_cast<TimedAction*>(nullptr)));
    Step(0.1f, 3);
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_EQ(Manager().GetEntryCount(), 0u);
}

TEST_F(ActionsTest, FollowPathKeepsItsPathAlive) {
    PolylinePath* path = new PolylinePath();
    path->Parse("0,0 30,40 30,100");
    node->RunAction(FollowPath::Create(1, path));  // nobody else holds the path
    Step(0.5f, 2);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 30);
    EXPECT_FLOAT_EQ(node->GetPosition().y, 45);
}

TEST_F(ActionsTest, PlaySoundActionReachesTheAudio) {
    RecordingSoundOutput sound;
    node->RunAction(PlaySoundAction::Create(163));
    EXPECT_EQ(sound.played, (std::vector<std::string>{"wobble_component"}));
}

TEST(PolylinePathTest, ParsesAndWalksByWholeLengthUnits) {
    PolylinePath path;
    path.Parse("0,0  30,40 30,100");
    EXPECT_EQ(path.GetSegmentLengths(), (std::vector<int32_t>{50, 60}));
    EXPECT_EQ(path.GetTotalLength(), 110);
    struct {
        float f, x, y;
    } cases[] = {{0.5f, 30, 45}, {0.25f, 16.2f, 21.6f}, {-1, 0, 0}, {1, 30, 100}};
    for (auto c : cases) {
        const Gantry::Vector2 p = path.PointAt(c.f);
        EXPECT_NEAR(p.x, c.x, 1e-4) << c.f;
        EXPECT_NEAR(p.y, c.y, 1e-4) << c.f;
    }
    PolylinePath one;
    one.Parse("10.9,-3.7 junk 5");
    ASSERT_EQ(one.GetPoints().size(), 1u);
    EXPECT_EQ(one.GetPoints()[0].x, 10);
    EXPECT_EQ(one.GetPoints()[0].y, -3);
    EXPECT_EQ(PolylinePath().PointAt(0.5f).x, 0);
}

// Room files may hold coordinates whose distances, or their sum, pass what
// an int32 holds: the lengths stop at the largest int32 and the path still
// walks.
TEST(PolylinePathTest, FarPointsKeepLengthsWithinInt32) {
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    const struct {
        const char* text;
        std::vector<int32_t> lengths;
        int32_t total;
    } cases[] = {
        {"0,0 3e9,0", {kMost}, kMost},
        {"-1e38,0 1e38,0", {kMost}, kMost},
        {"0,0 1.5e9,0 3e9,0", {1500000000, 1500000000}, kMost},
        {"0,0 2e9,0 0,0 2e9,0", {2000000000, 2000000000, 2000000000}, kMost},
    };
    for (const auto& c : cases) {
        PolylinePath path;
        path.Parse(c.text);
        EXPECT_EQ(path.GetSegmentLengths(), c.lengths) << c.text;
        EXPECT_EQ(path.GetTotalLength(), c.total) << c.text;
        for (const float f : {0.25f, 0.5f, 0.999f}) {
            const Gantry::Vector2 p = path.PointAt(f);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.text << " at " << f;
        }
    }
}

TEST(EaseCurveTest, Values) {
    SmartPtr<IntervalAction> inner(DelayTime::Create(1));
    struct Case {
        SmartPtr<EaseAction> ease;
        float t, expected;
    } cases[] = {
        {EaseElasticOut::Create(DelayTime::Create(1)), 0, 0},
        {EaseElasticOut::Create(DelayTime::Create(1)), 1, 1},
        {EaseElasticOut::Create(DelayTime::Create(1)), 0.1425f, 1.3724f},
        {EaseElasticOut::Create(DelayTime::Create(1)), 0.5f, 0.99914f},
        {EaseBackOut::Create(DelayTime::Create(1)), 0.5f, 1.0877f},
        {EaseBackOut::Create(DelayTime::Create(1)), 0.25f, 0.81741f},
        {EaseExponentialInOut::Create(DelayTime::Create(1)), 0.25f, 0.015625f},
        {EaseExponentialInOut::Create(DelayTime::Create(1)), 0.5f, 0.5f},
        {EaseExponentialInOut::Create(DelayTime::Create(1)), 0.75f, 0.984375f},
        {EaseExponentialIn::Create(DelayTime::Create(1)), 0.999f, 0.992092f},
        {EaseExponentialIn::Create(DelayTime::Create(1)), 0.5f, 0.03025f},
        {EaseExponentialIn::Create(DelayTime::Create(1)), 0, 0},
        {EaseExponentialIn::Create(DelayTime::Create(1)), 1, 1},
        {EaseQuadInOut::Create(DelayTime::Create(1)), 0.25f, 0.125f},
        {EaseQuadInOut::Create(DelayTime::Create(1)), 0.75f, 0.875f},
        {EaseLinearCubicBlend::Create(DelayTime::Create(1), 1), 0.25f, 0.4375f},
        {EaseLinearCubicBlend::Create(DelayTime::Create(1), 0), 0.3f, 0.3f},
        {EaseIn::Create(DelayTime::Create(1), 2), 0.5f, 0.25f},
        {EaseOut::Create(DelayTime::Create(1), 2), 0.25f, 0.5f},
        {EaseSineInOut::Create(DelayTime::Create(1)), 0.5f, 0.5f},
        {EaseQuadIn::Create(DelayTime::Create(1)), 0.5f, 0.25f},
        {EaseQuadOut::Create(DelayTime::Create(1)), 0.5f, 0.75f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.ease->Curve(c.t), c.expected, 2e-4) << c.t;
}

TEST_F(ActionsTest, EaseDrivesItsInnerActionAndAZeroDurationEndsOnTheSecondStep) {
    node->RunAction(EaseQuadIn::Create(MoveTo::Create(1, {100, 0})));
    Step(0.5f, 2);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 25);

    SmartPtr<SceneNode> other(new SceneNode());
    other->RunAction(EaseQuadOut::Create(MoveTo::Create(0, {10, 0})));
    Step(0.016f);
    EXPECT_EQ(Manager().GetActionCount(other.Get()), 1u);
    Step(0.016f);
    EXPECT_EQ(Manager().GetActionCount(other.Get()), 0u);
    EXPECT_FLOAT_EQ(other->GetPosition().x, 10);
}

// Each tree run by the manager leaves its node exactly where the same tree
// stepped by its own objects leaves another, frame by frame, across the
// hand-overs of its parts and a repeat's restarts.
TEST_F(ActionsTest, ManagedStepsMatchTheObjectsFrameByFrame) {
    using Build = Action* (*)();
    struct Case {
        const char* name;
        Build build;
        bool carried;  // stepped from the manager's records between hand-overs
    } cases[] = {
        {"eased move, fades, repeated",
         [] {
             return static_cast<Action*>(RepeatForever::Create(static_cast<TimedAction*>(Sequence::Create(
                 EaseSineInOut::Create(MoveBy::Create(0.5f, {30, 10})), FadeOut::Create(0.25f),
                 FadeIn::Create(0.25f), static_cast<TimedAction*>(nullptr)))));
         },
         true},
        {"nested sequence with a rate ease",
         [] {
             return static_cast<Action*>(Sequence::Create(
                 MoveTo::Create(0.3f, {5, 7}),
                 Sequence::Create(ScaleTo::Create(0.2f, 2), DelayTime::Create(0.1f),
                                  static_cast<TimedAction*>(nullptr)),
                 EaseIn::Create(MoveBy::Create(0.4f, {-3, 2}), 2.5f), static_cast<TimedAction*>(nullptr)));
         },
         true},
        {"eased move alone",
         [] {
             return static_cast<Action*>(EaseQuadOut::Create(MoveTo::Create(1, {100, 50})));
         },
         true},
        {"scale alone", [] { return static_cast<Action*>(ScaleTo::Create(0.7f, 3)); }, true},
        {"nested deeper than the records carry at first",
         [] {
             return static_cast<Action*>(Sequence::Create(
                 FadeIn::Create(0.1f), FadeOut::Create(0.1f), MoveBy::Create(0.1f, {1, 1}),
                 ScaleTo::Create(0.1f, 2), MoveBy::Create(0.2f, {2, 0}), static_cast<TimedAction*>(nullptr)));
         },
         true},
        // One frame ends the move and the short fade after it: the outer
        // split is crossed while the inner one is still ahead.
        {"a frame that crosses two splits",
         [] {
             return static_cast<Action*>(
                 Sequence::Create(Sequence::Create(MoveBy::Create(0.1f, {3, 1}), FadeOut::Create(0.005f),
                                                   static_cast<TimedAction*>(nullptr)),
                                  MoveTo::Create(0.1f, {9, 9}), static_cast<TimedAction*>(nullptr)));
         },
         true},
        {"splits into an instant, an eased part and a fade",
         [] {
             return static_cast<Action*>(
                 Sequence::Create(EaseQuadOut::Create(MoveBy::Create(0.2f, {2, 2})), Place::Create({1, 1}),
                                  EaseExponentialIn::Create(MoveTo::Create(0.2f, {6, -4})),
                                  FadeOut::Create(0.1f), static_cast<TimedAction*>(nullptr)));
         },
         true},
        {"spawn",
         [] {
             return static_cast<Action*>(Spawn::Create(MoveBy::Create(0.5f, {4, 4}), FadeOut::Create(0.3f),
                                                       static_cast<TimedAction*>(nullptr)));
         },
         false},
    };
    constexpr float kFrame = 1.0f / 60.0f;
    for (const Case& c : cases) {
        SmartPtr<SceneNode> managed(new SceneNode()), own(new SceneNode());
        managed->RunAction(c.build());
        SmartPtr<Action> reference(c.build());
        reference->StartWithTarget(own.Get());
        bool referenceDone = false, carried = false;
        for (int frame = 0; frame < 150; ++frame) {
            Step(kFrame);
            carried = carried || Manager().GetLoadedCount() > 0;
            if (!referenceDone) {
                reference->Step(kFrame);
                if (reference->IsDone()) {
                    reference->Stop();
                    referenceDone = true;
                }
            }
            ASSERT_EQ(managed->GetPosition().x, own->GetPosition().x) << c.name << " frame " << frame;
            ASSERT_EQ(managed->GetPosition().y, own->GetPosition().y) << c.name << " frame " << frame;
            ASSERT_EQ(managed->GetOpacity(), own->GetOpacity()) << c.name << " frame " << frame;
            ASSERT_EQ(managed->GetScale(), own->GetScale()) << c.name << " frame " << frame;
        }
        EXPECT_EQ(Manager().GetActionCount(managed.Get()) == 0, referenceDone) << c.name;
        EXPECT_EQ(carried, c.carried) << c.name;
        Manager().Reset();
    }
}

// A running action read or changed through its object sees and steers the
// real state, whether it is looked up by tag or held since it was run.
TEST_F(ActionsTest, ARunningActionsObjectIsUpToDateWhenReadAndFollowedWhenChanged) {
    node->RunActionWithTag(EaseQuadIn::Create(MoveBy::Create(1, {8, 0})), 3);
    Step(0.25f, 3);
    ASSERT_GT(Manager().GetLoadedCount(), 0u);
    auto* ease = static_cast<EaseAction*>(node->GetActionByTag(3));
    ASSERT_NE(ease, nullptr);
    EXPECT_FLOAT_EQ(ease->GetElapsed(), 0.5f);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 2);
    // Moved on by hand: the next step starts from there and ends the move.
    ease->SetElapsed(0.75f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 8);
    EXPECT_EQ(Manager().GetActionCount(node.Get()), 0u);

    SmartPtr<MoveTo> held(MoveTo::Create(1, {10, 0}));
    node->SetPosition({0, 0});
    node->RunAction(held.Get());
    Step(0.25f, 3);
    node->StopAllActions();
    EXPECT_FLOAT_EQ(held->GetElapsed(), 0.5f);
    EXPECT_FALSE(held->IsDone());
    EXPECT_FLOAT_EQ(node->GetPosition().x, 5);
}

// A subclass of a class the manager steps by kind keeps its own overrides.
class CountingMoveTo : public MoveTo {
public:
    CountingMoveTo() : MoveTo(1, {10, 0}) {}
    void Update(float t) override {
        MoveTo::Update(t);
        ++updates;
    }
    int updates = 0;
};

TEST_F(ActionsTest, ASubclassOfAKnownKindRunsItsOwnOverrides) {
    SmartPtr<CountingMoveTo> alone(new CountingMoveTo()), inSequence(new CountingMoveTo());
    EXPECT_EQ(alone->GetKind(), ActionKind::Other);
    node->RunAction(alone.Get());
    SmartPtr<SceneNode> other(new SceneNode());
    other->RunAction(
        Sequence::Create(DelayTime::Create(0.5f), inSequence.Get(), static_cast<TimedAction*>(nullptr)));
    Step(0.25f, 8);
    EXPECT_EQ(alone->updates, 5);
    EXPECT_GE(inSequence->updates, 3);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 10);
    EXPECT_FLOAT_EQ(other->GetPosition().x, 10);
    SmartPtr<MoveTo> plain(MoveTo::Create(1, {0, 0}));
    EXPECT_EQ(plain->GetKind(), ActionKind::MoveTo);
}

// Keeps its transform and opacity elsewhere, as the component adapter does.
class RedirectingSprite : public SpriteNode {
public:
    Gantry::Vector2 GetPosition() const override { return position; }
    void SetPosition(const Gantry::Vector2& p) override { position = p; }
    uint8_t GetOpacity() const override { return opacity; }
    void SetOpacity(uint8_t o) override { opacity = o; }
    float GetScale() const override { return scale; }
    void SetScale(float s) override { scale = s; }
    Gantry::Vector2 position{0, 0};
    uint8_t opacity = 255;
    float scale = 1;
};

// The manager's records write a plain node's fields themselves; a node whose
// class redirects its accessors gets every change through them, frame by
// frame alike.
TEST_F(ActionsTest, ANodeThatRedirectsItsAccessorsIsSteppedThroughThem) {
    SmartPtr<RedirectingSprite> redirecting(new RedirectingSprite());
    SmartPtr<SpriteNode> plain(new SpriteNode());
    for (SceneNode* n : {static_cast<SceneNode*>(redirecting.Get()), static_cast<SceneNode*>(plain.Get())}) {
        n->RunAction(Sequence::Create(EaseSineInOut::Create(MoveBy::Create(0.5f, {30, 10})),
                                      FadeOut::Create(0.25f), MoveTo::Create(0.25f, {-4, 6}),
                                      static_cast<TimedAction*>(nullptr)));
        n->RunAction(ScaleTo::Create(2.0f, 3.0f));
    }
    for (int frame = 0; frame < 70; ++frame) {
        Step(1.0f / 60.0f);
        if (frame > 0) ASSERT_GT(Manager().GetLoadedCount(), 0u) << frame;
        ASSERT_EQ(redirecting->GetPosition().x, plain->GetPosition().x) << frame;
        ASSERT_EQ(redirecting->GetPosition().y, plain->GetPosition().y) << frame;
        ASSERT_EQ(redirecting->GetOpacity(), plain->GetOpacity()) << frame;
        ASSERT_EQ(redirecting->GetScale(), plain->GetScale()) << frame;
    }
    EXPECT_FLOAT_EQ(plain->GetPosition().x, -4);
    EXPECT_EQ(plain->GetOpacity(), 0);
    EXPECT_GT(plain->GetScale(), 1.5f);
    // The redirecting node's own fields never moved.
    EXPECT_EQ(redirecting->SceneNode::GetPosition().x, 0);
    EXPECT_EQ(redirecting->SceneNode::GetOpacity(), 255);
    EXPECT_EQ(redirecting->SceneNode::GetScale(), 1);
}

// From inside its step: runs a probe on each of three other nodes.
class RunOnOtherNodes : public IntervalAction {
public:
    RunOnOtherNodes(SceneNode* early, SceneNode* late, SceneNode* fresh, std::vector<float>* seen)
        : IntervalAction(10), nodes_{early, late, fresh}, seen_(seen) {}
    void Update(float) override {
        if (done_) return;
        done_ = true;
        for (int i = 0; i < 3; ++i) nodes_[i]->RunAction(new ProbeAction(10, &seen_[i]));
    }

private:
    SceneNode* nodes_[3];
    std::vector<float>* seen_;
    bool done_ = false;
};

TEST_F(ActionsTest, AnActionRunDuringThePassStepsThereIfItsNodesTurnIsStillToCome) {
    SmartPtr<SceneNode> early(new SceneNode()), late(new SceneNode()), fresh(new SceneNode());
    early->RunAction(DelayTime::Create(10));
    std::vector<float> seen[3];
    node->RunAction(new RunOnOtherNodes(early.Get(), late.Get(), fresh.Get(), seen));
    late->RunAction(DelayTime::Create(10));
    Step(0.5f);
    EXPECT_TRUE(seen[0].empty());  // its node's turn had passed
    EXPECT_EQ(seen[1], (std::vector<float>{0.0f}));
    EXPECT_EQ(seen[2], (std::vector<float>{0.0f}));
    Step(0.5f);
    EXPECT_EQ(seen[0], (std::vector<float>{0.0f}));
    EXPECT_EQ(seen[1].size(), 2u);
    EXPECT_EQ(seen[2].size(), 2u);
}

// A tree of common actions built twice alike: once run by the manager, once
// stepped by hand. Its timed parts are listed in the same order for both.
struct TwinTree {
    SmartPtr<Action> root;
    std::vector<IntervalAction*> parts;
    template <typename Part>
    Part* Keep(Part* part) {
        parts.push_back(part);
        return part;
    }
};

// An eased move, a fade out and a fade in, repeated (the studio's idle loop).
TwinTree MoveAndBlinkForever() {
    TwinTree tree;
    auto* move = tree.Keep(EaseSineInOut::Create(tree.Keep(MoveBy::Create(0.5f, {30, 10}))));
    auto* moveThenFade = tree.Keep(Sequence::CreateWithTwoActions(move, tree.Keep(FadeOut::Create(0.25f))));
    tree.root = RepeatForever::Create(
        tree.Keep(Sequence::CreateWithTwoActions(moveThenFade, tree.Keep(FadeIn::Create(0.25f)))));
    return tree;
}

// Three levels of sequences: moves and a scale that start from where the
// node is, rate and curve eases, a wait, and a split into a sequence that
// the objects take.
TwinTree DeepMixForever() {
    TwinTree tree;
    auto* to = tree.Keep(MoveTo::Create(0.2f, {5, 7}));
    auto* grow = tree.Keep(EaseIn::Create(tree.Keep(ScaleTo::Create(0.15f, 2)), 2.5f));
    auto* first = tree.Keep(Sequence::CreateWithTwoActions(to, grow));
    auto* by = tree.Keep(EaseQuadOut::Create(tree.Keep(MoveBy::Create(0.1f, {-3, 2}))));
    auto* byThenFade = tree.Keep(Sequence::CreateWithTwoActions(by, tree.Keep(FadeOut::Create(0.1f))));
    auto* second = tree.Keep(Sequence::CreateWithTwoActions(tree.Keep(DelayTime::Create(0.05f)), byThenFade));
    tree.root = RepeatForever::Create(tree.Keep(Sequence::CreateWithTwoActions(first, second)));
    return tree;
}

// Runs once and ends: a scale back to one, a move and a fade.
TwinTree ScaleMoveFadeOnce() {
    TwinTree tree;
    auto* shrink = tree.Keep(ScaleTo::Create(0.2f, 1));
    auto* slide = tree.Keep(EaseOut::Create(tree.Keep(MoveTo::Create(0.3f, {40, 0})), 2));
    auto* first = tree.Keep(Sequence::CreateWithTwoActions(shrink, slide));
    tree.root = tree.Keep(Sequence::CreateWithTwoActions(first, tree.Keep(FadeOut::Create(0.1f))));
    return tree;
}

class TwinTreeTest : public ActionsTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int32_t kTag = 7;

    // Runs a tree on the managed node and its twin on the reference node,
    // both starting from the same place and scale.
    void Start(TwinTree (*build)()) {
        managed = new SceneNode();
        own = new SceneNode();
        for (SceneNode* n : {managed.Get(), own.Get()}) {
            n->SetPosition({3, -2});
            n->SetScale(1.5f);
        }
        ran = build();
        twin = build();
        managed->RunActionWithTag(ran.root.Get(), kTag);
        twin.root->StartWithTarget(own.Get());
        twinDone = false;
    }
    // One frame on both sides.
    void Frame(float dt, bool managedRuns = true) {
        if (managedRuns) Step(dt);
        if (twinDone) return;
        twin.root->Step(dt);
        if (twin.root->IsDone()) {
            twin.root->Stop();
            twinDone = true;
        }
    }
    ::testing::AssertionResult NodesAgree() const {
        if (managed->GetPosition().x == own->GetPosition().x &&
            managed->GetPosition().y == own->GetPosition().y && managed->GetOpacity() == own->GetOpacity() &&
            managed->GetScale() == own->GetScale())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "managed (" << managed->GetPosition().x << ", " << managed->GetPosition().y << ") opacity "
               << int(managed->GetOpacity()) << " scale " << managed->GetScale() << ", objects ("
               << own->GetPosition().x << ", " << own->GetPosition().y << ") opacity "
               << int(own->GetOpacity()) << " scale " << own->GetScale();
    }
    // Every part's clock, node and end as the hand-stepped twin holds them.
    ::testing::AssertionResult PartsAgree() const {
        for (size_t i = 0; i < ran.parts.size(); ++i) {
            const IntervalAction* a = ran.parts[i];
            const IntervalAction* b = twin.parts[i];
            const bool sameNode = (a->GetTarget() == nullptr) == (b->GetTarget() == nullptr) &&
                                  (a->GetTarget() == managed.Get()) == (b->GetTarget() == own.Get());
            if (a->GetElapsed() != b->GetElapsed() || !sameNode || a->IsDone() != b->IsDone())
                return ::testing::AssertionFailure()
                       << "part " << i << ": elapsed " << a->GetElapsed() << " / " << b->GetElapsed()
                       << ", node " << (a->GetTarget() != nullptr) << " / " << (b->GetTarget() != nullptr)
                       << ", done " << a->IsDone() << " / " << b->IsDone();
        }
        return ::testing::AssertionSuccess();
    }

    SmartPtr<SceneNode> managed, own;
    TwinTree ran, twin;
    bool twinDone = false;
};

// Wherever a run is looked at (right after a hand-over or a restart the
// records made, or in between), its objects hold what the objects stepped
// alone would hold, and the objects stepping on from there make the same
// motion: no part restarted twice, no relative move applied twice.
TEST_F(TwinTreeTest, ObjectsLookedAtAnywhereHoldTheirOwnState) {
    const struct {
        const char* name;
        TwinTree (*build)();
        int frames;
    } cases[] = {
        {"move and blink", MoveAndBlinkForever, 130},
        {"deep mix", DeepMixForever, 80},
        {"scale, move, fade once", ScaleMoveFadeOnce, 40},
    };
    for (const auto& c : cases) {
        bool programmed = false;
        for (int cut = 1; cut < c.frames; ++cut) {
            Start(c.build);
            for (int frame = 0; frame < cut; ++frame) {
                Frame(kFrame);
                programmed = programmed || Manager().GetProgrammedCount() > 0;
                ASSERT_TRUE(NodesAgree()) << c.name << " frame " << frame;
            }
            if (managed->GetActionByTag(kTag) != nullptr)
                ASSERT_TRUE(PartsAgree()) << c.name << " cut " << cut;
            for (int frame = cut; frame < c.frames + 20; ++frame) {
                Frame(kFrame);
                ASSERT_TRUE(NodesAgree()) << c.name << " cut " << cut << " frame " << frame;
            }
            EXPECT_EQ(Manager().GetActionCount(managed.Get()) == 0, twinDone) << c.name;
            Manager().Reset();
        }
        EXPECT_TRUE(programmed) << c.name;
    }
}

// Stopped mid-cycle, a run leaves its objects as they were and the node
// where it was.
TEST_F(TwinTreeTest, StoppingMidCycleLeavesTheObjectsAndTheNodeAsTheyWere) {
    for (int cut = 1; cut < 125; cut += 3) {
        Start(MoveAndBlinkForever);
        for (int frame = 0; frame < cut; ++frame) Frame(kFrame);
        ASSERT_GT(Manager().GetProgrammedCount(), 0u) << cut;
        managed->StopAllActions();
        ASSERT_TRUE(PartsAgree()) << "cut " << cut;
        ASSERT_TRUE(NodesAgree()) << "cut " << cut;
        Step(kFrame, 10);
        ASSERT_TRUE(NodesAgree()) << "cut " << cut;
        Manager().Reset();
    }
}

// Paused over a hand-over and a restart, and stepped by uneven frames, a run
// keeps to the motion of its objects stepped alone by the same frames.
TEST_F(TwinTreeTest, PausesAndUnevenFramesAcrossHandOversKeepTheMotion) {
    const float frames[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.007f, 1.0f / 144.0f, 0.05f};
    for (TwinTree (*build)() : {MoveAndBlinkForever, DeepMixForever}) {
        Start(build);
        for (int frame = 0; frame < 400; ++frame) {
            // Paused for a stretch now and then; the objects alone wait too.
            const bool paused = frame % 50 >= 40;
            if (frame % 50 == 40) managed->PauseActions();
            if (frame % 50 == 0 && frame > 0) managed->ResumeActions();
            const float dt = frames[frame % 5];
            if (paused) {
                Step(dt);
            } else {
                Frame(dt);
            }
            ASSERT_TRUE(NodesAgree()) << "frame " << frame;
        }
        managed->GetActionByTag(kTag);
        EXPECT_TRUE(PartsAgree());
        Manager().Reset();
    }
}

// A sequence with a call in it is not one the records carry through its
// hand-overs: the objects make them, and the call runs once per cycle.
TEST_F(ActionsTest, ACallInARepeatedSequenceRunsOncePerCycle) {
    struct Counter {
        int calls = 0;
        void Call(SceneNode*) { ++calls; }
    } counter;
    node->RunAction(RepeatForever::Create(static_cast<TimedAction*>(Sequence::Create(
        MoveBy::Create(0.5f, {10, 0}), CallFunc::Create(NodeDelegate(&counter, &Counter::Call)),
        FadeOut::Create(0.5f), static_cast<TimedAction*>(nullptr)))));
    // Three cycles of 60 frames; each call falls mid-cycle.
    for (int frame = 0; frame < 60 * 3; ++frame) {
        Step(1.0f / 60.0f);
        EXPECT_EQ(Manager().GetProgrammedCount(), 0u);
    }
    EXPECT_EQ(counter.calls, 3);
    EXPECT_GT(Manager().GetLoadedCount(), 0u);
}

}  // namespace

}  // namespace Tunemoor
