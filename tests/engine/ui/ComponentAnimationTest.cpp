// Playing, posing, stopping and querying animations over a subtree, building
// them from definitions, and the animation commands.
#include <gtest/gtest.h>

#include <vector>

#include "UITestSupport.h"
#include "engine/ui/animation/InterpolationCurves.h"
#include "engine/ui/animation/UIAnimation.h"
#include "engine/ui/animation/UIAnimationDefinition.h"
#include "engine/ui/commands/UICommand.h"

using namespace Gantry;
using UITest::UIFixture;

namespace {

// Makes an animation with a length but no tracks, so playing it shows only in its state and time.
// The name in next is the animation to start when this one finishes.
UIAnimation* AddTimed(Component* c, const char* name, uint32_t durationMs, const char* next = "") {
    UIAnimation* a = c->AddAnimation(name, 0, next);
    a->ExtendTimeRange(durationMs);
    return a;
}

// Builds the tree Menu > Panel > First and Second. Most calls go to the panel, so the last
// argument of a call decides whether the two children take part.
class AnimationControl : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Start();
        screen = ui().CreateComponent("ComponentScreen");
        screen->SetId("Menu");
        ui().GetRoot()->AddChild(screen);
        parent = new Component();
        parent->SetId("Panel");
        screen->AddChild(parent);
        first = new Component();
        first->SetId("First");
        parent->AddChild(first);
        second = new Component();
        second->SetId("Second");
        parent->AddChild(second);
    }
    int32_t Run(const char* name, const CommandParameters& parameters, Component* context) {
        return ExecuteUICommand(context, name, parameters);
    }

    Component* screen = nullptr;
    Component* parent = nullptr;
    Component* first = nullptr;
    Component* second = nullptr;
};

}  // namespace

TEST_F(AnimationControl, DelayedPlayAnswersTheLongestEndOverTheSubtree) {
    AddTimed(first, "show", 2000);
    AddTimed(second, "show", 500);
    // The delay is in milliseconds and the answer in seconds: 500 + 2000 ms for the first child
    // gives 2.5, more than the 1.0 of the second.
    EXPECT_FLOAT_EQ(parent->PlayAnimationDelayed("show", 500, true), 2.5f);
    EXPECT_TRUE(first->GetAnimation("show")->IsPlaying());
    EXPECT_EQ(first->GetAnimation("show")->GetDelayLeft(), 0.5f);
    // Without the subtree only the panel itself is asked, and it has no animation, so the answer
    // is 0.
    EXPECT_FLOAT_EQ(parent->PlayAnimationDelayed("show", 500, false), 0.0f);
    EXPECT_FLOAT_EQ(parent->PlayAnimation("missing", true), 0.0f);

    // An inactive component plays nothing below it either.
    first->StopAllAnimations(false);
    parent->SetEnabled(false);
    EXPECT_FLOAT_EQ(parent->PlayAnimation("show", true), 0.0f);
    EXPECT_FALSE(first->GetAnimation("show")->IsPlaying());
}

TEST_F(AnimationControl, QueriesFollowActivityAndTheSubtree) {
    UIAnimation* a = AddTimed(first, "show", 2000);
    AddTimed(second, "show", 1000);
    EXPECT_FALSE(parent->IsAnimationPlaying("", true));
    // -1 means that no animation of this name is playing, which keeps it apart from one with no
    // time left.
    EXPECT_FLOAT_EQ(parent->GetAnimationTimeRemaining("show", true), -1.0f);
    parent->PlayAnimation("show", true);
    // Only the first child advances, to 500 of 2000 ms.
    first->UpdateAnimations(0.5f, 0);
    // An empty name asks for any animation.
    EXPECT_TRUE(first->IsAnimationPlaying("", false));
    EXPECT_TRUE(first->IsAnimationPlaying("SHOW", false));
    EXPECT_FALSE(parent->IsAnimationPlaying("show", false));
    EXPECT_TRUE(parent->IsAnimationPlaying("show", true));
    EXPECT_FLOAT_EQ(first->GetAnimationTimeRemaining("show", false), 1.5f);
    // The subtree answers the longest remainder: 1.5 s of the first child against the 1.0 s of the
    // second, which has not advanced.
    EXPECT_FLOAT_EQ(parent->GetAnimationTimeRemaining("show", true), 1.5f);

    parent->SetEnabled(false);
    // An inactive component reports nothing playing for its whole subtree.
    EXPECT_FALSE(parent->IsAnimationPlaying("", true));
    parent->SetEnabled(true);

    parent->StopAnimation("show", true);
    EXPECT_FALSE(parent->IsAnimationPlaying("", true));
    // Stopping moves the time to the end, from 500 to 2000 ms, and does not leave it where
    // playback stood.
    EXPECT_EQ(a->GetTimeMs(), 2000u);
    EXPECT_FLOAT_EQ(first->GetAnimationTimeRemaining("show", false), -1.0f);
}

TEST_F(AnimationControl, AFinishedAnimationStartsItsNextOnTheSubtree) {
    AddTimed(parent, "intro", 300, "idle");
    UIAnimation* idle = AddTimed(parent, "idle", 1000);
    UIAnimation* childIdle = AddTimed(second, "Idle", 1000);
    parent->PlayAnimation("intro", false);
    // 200 of 300 ms have passed, so the next animation must not start yet.
    parent->UpdateAnimations(0.2f, 0);
    EXPECT_FALSE(idle->IsPlaying());
    // Now 400 ms have passed and the intro is over. Its next animation starts on the children too,
    // although the intro was played on the panel alone, and "Idle" matches "idle".
    parent->UpdateAnimations(0.2f, 0);
    EXPECT_FALSE(parent->GetAnimation("intro")->IsPlaying());
    EXPECT_TRUE(idle->IsPlaying());
    EXPECT_TRUE(childIdle->IsPlaying());
}

TEST_F(AnimationControl, AnimationSpeedMultipliesDownTheTree) {
    UIAnimation* a = AddTimed(first, "show", 2000);
    parent->SetAnimationSpeed(2.0f);
    first->SetAnimationSpeed(0.5f);
    screen->SetAnimationSpeed(3.0f);
    first->PlayAnimation("show", false);
    first->UpdateAnimations(0.1f, 0);
    // The speeds of the component and its ancestors multiply: 0.5 * 2 * 3 = 3, so 0.1 s of real
    // time advances the animation by 300 ms.
    EXPECT_EQ(a->GetTimeMs(), 300u);
}

TEST_F(AnimationControl, PosingSetsTracksWithoutPlaying) {
    auto* alpha = first->GetOrCreateProperty<float>("alpha", 0.0f);
    UIAnimation* a = first->AddAnimation("fade", 0, "");
    // The first number is the time in milliseconds and the last is the value, so alpha rises from
    // 0 to 1 within one second.
    a->EnsureTrack<float>("alpha").keyframes = {{0, 0, 0.0f}, {1000, 0, 1.0f}};
    a->ExtendTimeRange(1000);
    // The time is given in seconds: 0.25 s is 250 ms, a quarter of the way, so alpha becomes 0.25.
    parent->SetAnimationTime("fade", 0.25f, true);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 0.25f);
    EXPECT_FALSE(a->IsPlaying());
    // The panel has no "fade" of its own and the children are left out, so alpha keeps its value.
    parent->SetAnimationToEnd("fade", false);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 0.25f);
    parent->SetAnimationToEnd("fade", true);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 1.0f);
}

TEST_F(AnimationControl, DescribeListsRunningAndIdleAnimations) {
    AddTimed(first, "show", 100);
    AddTimed(first, "hide", 100);
    first->PlayAnimation("hide", false);
    // Idle names are indented by twelve spaces, the width of the running mark, so that the names
    // line up. These comparisons fix the exact text, spaces included.
    EXPECT_STREQ(first->DescribeAnimations("").CStr(),
                 "Animation List\n            show\n  <running> hide\n");
    EXPECT_STREQ(first->DescribeAnimations("nope").CStr(), "Animation \"nope\"\nNot found.");
    EXPECT_STREQ(first->DescribeAnimations("show").CStr(),
                 "Animation \"show\"\nUIAnimation(show)\nTrackCount : 0EventsCount: 0");
}

TEST_F(AnimationControl, DefinitionsBecomeAnimationsWithTracksAndEvents) {
    auto* alpha = first->GetOrCreateProperty<float>("alpha", 0.0f);
    UIAnimationDefinition definition;
    definition.name = "pulse";
    definition.loopCount = -1;
    definition.nextAnimation = "rest";
    // Any value other than 0 should count as true, so 7 is used instead of 1.
    definition.hasGhostFrame = 7;
    auto& track = definition.EnsureTrack<float>("alpha");
    track.SetGhostInterpolation(static_cast<uint32_t>(GetInterpolationIndex("EaseInQuad")));
    track.keyframes.push_back(UIKeyframeDefinition<float>(200, 0, 0.0f));
    track.keyframes.push_back(UIKeyframeDefinition<float>(600, 0, 4.0f));
    // The event lies after the last keyframe at 600 ms, so it sets the duration of the animation
    // to 950 ms.
    definition.EnsureEventKeyframe(950).commands.push_back(EventCommand{"PlaySound", {"tick"}});

    AddTimed(first, "pulse", 99999);  // replaced
    UIAnimation* a = Component::AddAnimationFromDefinition(definition, first);
    ASSERT_EQ(a, first->GetAnimation("pulse"));
    // The earlier "pulse" made way for the new one; adding beside it would give a count of 2.
    EXPECT_EQ(first->GetAnimationCount(), 1);
    EXPECT_EQ(a->GetLoopCount(), -1);
    EXPECT_STREQ(a->GetNextAnimation().CStr(), "rest");
    EXPECT_TRUE(a->HasGhostFrame());
    EXPECT_EQ(a->GetDurationMs(), 950u);
    ASSERT_EQ(a->GetEventKeyframes().size(), 1u);
    EXPECT_EQ(a->GetEventKeyframes()[0].timeMs, 950u);
    EXPECT_EQ(a->FindTrack<float>("alpha")->ghostInterpolation, track.GetGhostInterpolation());
    // 400 ms is halfway between the keys at 200 and 600 ms, so alpha is 2.0, half of 4.0. The
    // ghost interpolation set above has no part in this value.
    first->SetAnimationTime("pulse", 0.4f, false);
    EXPECT_FLOAT_EQ(alpha->GetValue(), 2.0f);
    // Without a component to hold the animation there is no result.
    EXPECT_EQ(Component::AddAnimationFromDefinition(definition, nullptr), nullptr);
}

TEST_F(AnimationControl, CommandsPlayDelayAndStop) {
    AddTimed(parent, "show", 1000);
    UIAnimation* a = AddTimed(first, "show", 1000);
    UIAnimation* b = AddTimed(second, "show", 1000);

    // The optional last parameter leaves out the subtree when it is false, in either case. Without
    // it the subtree is included, as the next command shows.
    EXPECT_EQ(Run("PlayAnimation", {"this", "show", "False"}, parent), 0);
    EXPECT_TRUE(parent->GetAnimation("show")->IsPlaying());
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(Run("PlayAnimation", {"parent", "show"}, second), 0);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());

    // The path starts at the root, so no context is needed.
    EXPECT_EQ(Run("StopAnimation", {".Menu.Panel", "show", "false"}, nullptr), 0);
    EXPECT_FALSE(parent->GetAnimation("show")->IsPlaying());
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(Run("StopAnimation", {"this", "show"}, parent), 0);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());

    EXPECT_EQ(Run("PlayAnimationDelayed", {"this", "show", "500"}, parent), 0);
    EXPECT_TRUE(b->IsPlaying());
    // The delay in the parameter is in milliseconds, while the animation keeps it in seconds.
    EXPECT_EQ(b->GetDelayLeft(), 0.5f);
    parent->StopAllAnimations(true);
    EXPECT_EQ(Run("PlayAnimationDelayed", {"this", "show", "250", "False"}, parent), 0);
    EXPECT_EQ(parent->GetAnimation("show")->GetDelayLeft(), 0.25f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(Run("PlayAnimationDelayed", {"this", "show"}, parent), 0);  // too few: nothing
    EXPECT_FALSE(a->IsPlaying());

    // "root" plays on every screen and below; "Root" is a path and names nothing.
    parent->StopAllAnimations(true);
    EXPECT_EQ(Run("PlayAnimation", {"Root", "show"}, parent), 0);
    EXPECT_FALSE(a->IsPlaying());
    // "false" does not keep "root" to the screens alone: the animations on the panel and its child
    // still start.
    EXPECT_EQ(Run("PlayAnimation", {"root", "show", "false"}, parent), 0);
    EXPECT_TRUE(parent->GetAnimation("show")->IsPlaying());
    EXPECT_TRUE(a->IsPlaying());
}

TEST_F(AnimationControl, IsAnimFinishedSeesTheAnnouncedEnd) {
    // The finished list runs "IsAnimFinished" first and goes on only for "show".
    auto* count = parent->GetOrCreateProperty<int32_t>("count", 0);
    // This command answers 2 for any other animation, which ends the list before the property is
    // set.
    parent->OnAnimationFinishedEvent.AppendCommand(EventCommand{"IsAnimFinished", {"this", "show"}});
    parent->OnAnimationFinishedEvent.AppendCommand(EventCommand{"SetProperty_int", {"this", "count", "5"}});
    AddTimed(parent, "show", 100);
    AddTimed(parent, "hide", 100);
    parent->PlayAnimation("hide", false);
    parent->UpdateAnimations(0.2f, 0);
    // The queue must be emptied before the count is read, or a list still waiting there would
    // leave 0 in either case.
    ui().RunQueuedCommandLists();
    EXPECT_EQ(count->GetValue(), 0);
    parent->PlayAnimation("show", false);
    parent->UpdateAnimations(0.2f, 0);
    ui().RunQueuedCommandLists();
    EXPECT_EQ(count->GetValue(), 5);
    // The announced name is gone once the list has run, so a later query cannot match an old end.
    EXPECT_TRUE(parent->GetFinishedAnimationName().IsEmpty());
}
