// The concrete scene actions: instant ones, timed ones and the combining
// ones. Each Create returns a new object nobody holds yet; RunAction or a
// combining action takes the first counted reference.
#pragma once

#include <cstdint>
#include <vector>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/ComponentRef.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/math/Vector.h"

namespace Gantry {
// Declared only, as this header uses it just by pointer.
class Component;
}

namespace Tunemoor {

// Declared only; members that need the full type are defined in the source file.
class PolylinePath;

using NodeDelegate = Gantry::Delegate1<void, SceneNode*>;

// ---- Instant actions ----------------------------------------------------

class RemoveSelf : public InstantAction {
public:
    // Takes the node out of its parent when started, so in a Sequence it belongs at the end.
    static RemoveSelf* Create() { return new RemoveSelf(); }
    void StartWithTarget(SceneNode* node) override;
};

class Hide : public InstantAction {
public:
    static Hide* Create() { return new Hide(); }
    void StartWithTarget(SceneNode* node) override;
};

class Show : public InstantAction {
public:
    static Show* Create() { return new Show(); }
    void StartWithTarget(SceneNode* node) override;
};

// Jumps to a fixed position at its start, without passing through the points between.
class Place : public InstantAction {
public:
    static Place* Create(const Gantry::Vector2& position);
    void StartWithTarget(SceneNode* node) override;

private:
    // The point handed to SetPosition, whatever the node's position was before.
    Gantry::Vector2 position_;
};

// Sets a fixed opacity at its start; FadeIn and FadeOut are the gradual counterparts.
class SetOpacity : public InstantAction {
public:
    static SetOpacity* Create(uint8_t opacity);
    void StartWithTarget(SceneNode* node) override;

private:
    uint8_t opacity_ = 255;
};

// Calls a delegate with the node. As the second part of a Sequence it runs after the first part
// has been brought to its end and stopped, so the callback sees the final state.
class CallFunc : public InstantAction {
public:
    static CallFunc* Create(const NodeDelegate& function);
    void StartWithTarget(SceneNode* node) override;

private:
    // May be empty, in which case the start does nothing beyond the base class's work.
    NodeDelegate function_;
};

// Asks the audio manager for a sound when started; it does not wait for the sound to end.
class PlaySoundAction : public InstantAction {
public:
    static PlaySoundAction* Create(int32_t soundId);
    void StartWithTarget(SceneNode* node) override;

private:
    int32_t soundId_ = -1;
};

// Hides the node and hands it to a list the caller owns. It does not bind
// the node, so it only runs as a step of a Sequence.
class HideAndCollect : public InstantAction {
public:
    static HideAndCollect* Create(std::vector<Gantry::SmartPtr<SceneNode>>* collected);
    void StartWithTarget(SceneNode* node) override;

private:
    // Not owned: the list must outlive the action. Null is allowed, and then the node is only
    // hidden.
    std::vector<Gantry::SmartPtr<SceneNode>>* collected_ = nullptr;
};

// ---- Timed actions ------------------------------------------------------

class DelayTime final : public IntervalAction {
public:
    static DelayTime* Create(float duration) { return new DelayTime(duration); }
    // Has no Update of its own. Its kind lets UpdateAction return at once, and it serves as
    // padding in Spawn and as the first part of CreateDelayed.
    explicit DelayTime(float duration) : IntervalAction(duration) { SetKind<DelayTime>(ActionKind::Delay); }
};

// Moves in a straight line to a fixed point from wherever the node is at the start. Because it
// writes absolute positions, it does not mix with other moves of the same node; MoveBy does.
class MoveTo : public IntervalAction {
    friend struct StepRecord;

public:
    static MoveTo* Create(float duration, const Gantry::Vector2& end) { return new MoveTo(duration, end); }
    MoveTo(float duration, const Gantry::Vector2& end) : IntervalAction(duration), endPosition_(end) {
        SetKind<MoveTo>(ActionKind::MoveTo);
    }
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

protected:
    // Fixed at construction, whereas the two members below are set again at each start.
    Gantry::Vector2 endPosition_;
    Gantry::Vector2 startPosition_;
    Gantry::Vector2 delta_;
};

// A MoveTo that puts the component on layer -1 once it has arrived. The
// component may be destroyed while the move runs; the reference then
// turns null and the layer is left alone.
class MoveToAndSetLayer : public MoveTo {
public:
    static MoveToAndSetLayer* Create(float duration, const Gantry::Vector2& end,
                                     Gantry::Component* component);
    MoveToAndSetLayer(float duration, const Gantry::Vector2& end, Gantry::Component* component);
    void Update(float t) override;

private:
    // Tracks the component without keeping it alive, so it has to be asked for the component at
    // each use.
    ComponentRef component_;
};

// Moves by a distance in steps added to the node's present position, so two of them in one Spawn
// add up.
class MoveBy final : public IntervalAction {
    friend struct StepRecord;

public:
    static MoveBy* Create(float duration, const Gantry::Vector2& delta) {
        return new MoveBy(duration, delta);
    }
    MoveBy(float duration, const Gantry::Vector2& delta) : IntervalAction(duration), delta_(delta) {
        SetKind<MoveBy>(ActionKind::MoveBy);
    }
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    Gantry::Vector2 delta_;
    // The t of the last update. The steps taken are the differences between successive values, so
    // over a run from 0 to 1 they sum to the whole delta.
    float previousT_ = 0.0f;
};

// Turns by a given angle, counted from the rotation at the start.
class RotateBy : public IntervalAction {
public:
    static RotateBy* Create(float duration, float angle) { return new RotateBy(duration, angle); }
    RotateBy(float duration, float angle) : IntervalAction(duration), angle_(angle) {}
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    float angle_;
    float startAngle_ = 0.0f;
};

// Turns to a given angle. The difference is known only at the start, so a node that is already
// there does not move.
class RotateTo : public IntervalAction {
public:
    static RotateTo* Create(float duration, float angle) { return new RotateTo(duration, angle); }
    RotateTo(float duration, float angle) : IntervalAction(duration), angle_(angle) {}
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    float angle_;
    float startAngle_ = 0.0f;
    float deltaAngle_ = 0.0f;
};

// Raises the opacity from 0 to 255. It samples nothing, so a half-transparent node drops to 0
// first.
class FadeIn final : public IntervalAction {
public:
    static FadeIn* Create(float duration) { return new FadeIn(duration); }
    explicit FadeIn(float duration) : IntervalAction(duration) { SetKind<FadeIn>(ActionKind::FadeIn); }
    void Update(float t) override;
};

// Lowers the opacity from 255 to 0; the node stays in the scene and its visible flag is not
// touched.
class FadeOut final : public IntervalAction {
public:
    static FadeOut* Create(float duration) { return new FadeOut(duration); }
    explicit FadeOut(float duration) : IntervalAction(duration) { SetKind<FadeOut>(ActionKind::FadeOut); }
    void Update(float t) override;
};

// Brings the node to one scale from the value GetScale gives at the start. Use ScaleXYTo where the
// axes differ.
class ScaleTo final : public IntervalAction {
    friend struct StepRecord;

public:
    static ScaleTo* Create(float duration, float scale) { return new ScaleTo(duration, scale); }
    ScaleTo(float duration, float scale) : IntervalAction(duration), endScale_(scale) {
        SetKind<ScaleTo>(ActionKind::ScaleTo);
    }
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    // The scale reached at t = 1; an absolute value, not a factor on the start scale.
    float endScale_;
    float startScale_ = 0.0f;
    float deltaScale_ = 0.0f;
};

// Like ScaleTo, but with a separate target for each axis.
class ScaleXYTo : public IntervalAction {
public:
    static ScaleXYTo* Create(float duration, float scaleX, float scaleY) {
        return new ScaleXYTo(duration, scaleX, scaleY);
    }
    ScaleXYTo(float duration, float scaleX, float scaleY)
        : IntervalAction(duration), endX_(scaleX), endY_(scaleY) {}
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    float endX_, endY_;
    float startX_ = 0.0f, startY_ = 0.0f, deltaX_ = 0.0f, deltaY_ = 0.0f;
};

// Moves by a distance while hopping: a straight line plus a parabola in y for each jump.
class JumpBy : public IntervalAction {
public:
    static JumpBy* Create(float duration, const Gantry::Vector2& delta, float height, int32_t jumps) {
        return new JumpBy(duration, delta, height, jumps);
    }
    JumpBy(float duration, const Gantry::Vector2& delta, float height, int32_t jumps)
        : IntervalAction(duration), delta_(delta), height_(height), jumps_(jumps) {}
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;
    // For a JumpTo this is the end point until the first start, and the distance from the start
    // position afterwards.
    const Gantry::Vector2& GetDelta() const { return delta_; }

protected:
    Gantry::Vector2 delta_;
    // The top of each arc above the straight line, in the units of the position.
    float height_;
    // How many arcs are spread evenly over the duration. With 0 the arc term vanishes and the move
    // is a straight line.
    int32_t jumps_;
    Gantry::Vector2 startPosition_;
};

// A JumpBy to a fixed point. The end is passed to the base only as a placeholder, since the true
// delta needs the node's position at the start.
class JumpTo : public JumpBy {
public:
    static JumpTo* Create(float duration, const Gantry::Vector2& end, float height, int32_t jumps) {
        return new JumpTo(duration, end, height, jumps);
    }
    JumpTo(float duration, const Gantry::Vector2& end, float height, int32_t jumps)
        : JumpBy(duration, end, height, jumps), endPosition_(end) {}
    void StartWithTarget(SceneNode* node) override;

private:
    // Kept apart from delta_, which each start overwrites.
    Gantry::Vector2 endPosition_;
};

// Moves along a path, optionally relative to another node. Both are held by
// counted references so that neither can go while the action runs.
class FollowPath : public IntervalAction {
public:
    static FollowPath* Create(float duration, PolylinePath* path);
    FollowPath(float duration, PolylinePath* path);
    ~FollowPath() override;
    // Null goes back to plain path coordinates. The node's anchor and size are read in this call,
    // its position at each update.
    void SetRelativeTo(SceneNode* node);
    void Update(float t) override;

private:
    Gantry::SmartPtr<PolylinePath> path_;
    Gantry::SmartPtr<SceneNode> relativeTo_;
    // What is taken off the other node's position to get from its anchor to its corner; zero while
    // no node is set.
    Gantry::Vector2 anchorOffset_{0.0f, 0.0f};
};

// Rocks the node between -5 and 5, one full swing per duration. It keeps a running phase, so that
// a t that wraps round continues the swing.
class Wobble : public IntervalAction {
public:
    static Wobble* Create(float duration) { return new Wobble(duration); }
    using IntervalAction::IntervalAction;
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    // The place within the swing, from 0 to 1; Update takes off a whole lap when it goes above 1.
    float phase_ = 0.0f;
    float previousT_ = 0.0f;
};

// Fades the first three colour bytes from the node's present colour to the given one, and makes
// the fourth 255.
class TintTo : public IntervalAction {
public:
    static TintTo* Create(float duration, const uint8_t colour[4]) { return new TintTo(duration, colour); }
    TintTo(float duration, const uint8_t colour[4]);
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    uint8_t fromColour_[4] = {0, 0, 0, 255};
    // The four bytes are copied in the constructor, so the caller's array need not outlive the
    // call.
    uint8_t toColour_[4];
};

// Moves along a cubic curve. Its points are offsets, so the same curve can be used from any start
// position.
class BezierMove : public IntervalAction {
public:
    // Points relative to the start: end, first control, second control.
    static BezierMove* Create(float duration, const float curve[6]) {
        return new BezierMove(duration, curve);
    }
    BezierMove(float duration, const float curve[6]);
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    // The first three are offsets from startPosition_, which is the only one set by the start.
    Gantry::Vector2 end_, control1_, control2_, startPosition_;
};

// Shakes the scale (not the position) around its start value.
class Shake : public IntervalAction {
public:
    static Shake* Create(float duration, const Gantry::Vector2& amplitude, float period) {
        return new Shake(duration, amplitude, period);
    }
    Shake(float duration, const Gantry::Vector2& amplitude, float period)
        : IntervalAction(duration), amplitude_(amplitude), period_(period) {}
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    Gantry::Vector2 amplitude_;
    // The length of one swing as a share of the duration: 0.25 gives four swings. With 0 there is
    // no shake.
    float period_;
    float startScaleX_ = 1.0f, startScaleY_ = 1.0f;
    Gantry::Vector2 offset_{0.0f, 0.0f};
};

// Swings the angle around its start value, dying out towards the end, and leaves the node at its
// start angle.
class RotationShake : public IntervalAction {
public:
    static RotationShake* Create(float duration, float amplitude, float period) {
        return new RotationShake(duration, amplitude, period);
    }
    RotationShake(float duration, float amplitude, float period)
        : IntervalAction(duration), amplitude_(amplitude), period_(period) {}
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    float amplitude_;
    float period_;
    float startAngle_ = 0.0f;
    float offset_ = 0.0f;
};

// Carries the node along with another one by copying its movement, not its position. The duration
// only limits how long this goes on, as Update ignores t.
class FollowNode : public IntervalAction {
public:
    static FollowNode* Create(SceneNode* followed, float duration);
    FollowNode(SceneNode* followed, float duration);
    ~FollowNode() override;
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    // The counted reference keeps the followed node alive even if it leaves the scene meanwhile.
    Gantry::SmartPtr<SceneNode> followed_;
    Gantry::Vector2 lastPosition_;
};

// ---- Combining actions --------------------------------------------------

class Sequence final : public IntervalAction {
    friend struct StepRecord;

public:
    // Takes over both actions. If either is null the result is null and the other one is freed, so
    // the caller must not use it afterwards.
    static Sequence* CreateWithTwoActions(TimedAction* first, TimedAction* second);
    // A null-terminated list; one action gives itself back, a null first gives null.
    static TimedAction* Create(TimedAction* first, ...);
    static TimedAction* CreateDelayed(float delay, TimedAction* action);
    // Neither part may be null, as their durations are read before anything else.
    // CreateWithTwoActions does the check.
    Sequence(TimedAction* first, TimedAction* second);
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;

private:
    // The split a start sets, from the parts' durations.
    float SplitOfParts() const { return actions_[0]->GetDuration() / duration_; }
    // Whether a split leaves the second part no time.
    static bool IsInstantSplit(float split);

    // Played in this order; the index matches last_.
    Gantry::SmartPtr<TimedAction> actions_[2];
    // The first part's share of the whole duration: parts of 1 and 3 seconds give 0.25. Update
    // compares t with it to choose the part.
    float split_ = 0.0f;
    // Whether split_ is 1 within the comparison's tolerance; set with split_.
    bool secondIsInstant_ = false;
    // The part that had the last update, or -1 when none has run since the start. A change of part
    // is noticed by comparing with it.
    int32_t last_ = -1;
};

// Runs two actions side by side. The constructor pads the shorter one, so both have the same
// length and take the same t.
class Spawn final : public IntervalAction {
public:
    static Spawn* CreateWithTwoActions(TimedAction* one, TimedAction* two);
    // Like the list form of Sequence: the list ends with a null, is folded into pairs, and a
    // single action gives itself back.
    static TimedAction* Create(TimedAction* first, ...);
    Spawn(TimedAction* one, TimedAction* two);
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;
    void Stop() override;

private:
    Gantry::SmartPtr<TimedAction> one_;
    Gantry::SmartPtr<TimedAction> two_;
};

// Runs an action a fixed number of times within one interval, whose length is the inner duration
// times the count.
class Repeat : public IntervalAction {
public:
    static Repeat* Create(TimedAction* action, int32_t times) { return new Repeat(action, times); }
    Repeat(TimedAction* action, int32_t times);
    // Counts finished runs instead of comparing times, so the action ends only after Update has
    // completed the last run. With 0 times it is done from the start.
    bool IsDone() const override { return count_ == times_; }
    void StartWithTarget(SceneNode* node) override;
    void Update(float t) override;
    void Stop() override;

private:
    Gantry::SmartPtr<TimedAction> inner_;
    int32_t times_;
    int32_t count_ = 0;
};

// Restarts its inner action each time it ends. It derives from Action and not from IntervalAction,
// so it is driven by Step and its kind has its own cases in StepAction and IsActionDone.
class RepeatForever final : public Action {
    friend struct StepRecord;

public:
    static RepeatForever* Create(TimedAction* action) { return new RepeatForever(action); }
    explicit RepeatForever(TimedAction* action) : inner_(action) {
        SetKind<RepeatForever>(ActionKind::RepeatForever);
    }
    bool IsDone() const override { return false; }
    void StartWithTarget(SceneNode* node) override;
    void Step(float dt) override;

private:
    // Stepped with real time and not with a t, so it keeps its own elapsed time and tells when a
    // run is over.
    Gantry::SmartPtr<TimedAction> inner_;
};

}  // namespace Tunemoor
