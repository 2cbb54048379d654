/*
 * Animates scene nodes: StartWithTarget binds an action to a node and, where needed, samples the
 * node's present state, and Update then drives it with a progress t that normally runs from 0 to
 * 1. Instant actions do their whole work in StartWithTarget, while the timed ones turn t into a
 * position, angle, scale, opacity or colour. Sequence, Spawn and Repeat hold other actions by
 * counted reference and turn their own t into the t of their parts. The functions at the end
 * choose the code to run by the action's kind, so that common types avoid a virtual call. A start
 * has to come before the first update, because the sampled values are the base of the
 * interpolation.
 */
#include "Source/Game/Scene/Actions.h"

#include <cmath>
#include <cstdarg>

#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/EaseActions.h"
#include "Source/Game/Scene/PolylinePath.h"
#include "Source/Game/Scene/SceneNode.h"
#include "engine/ui/Component.h"

namespace Tunemoor {

using Gantry::SmartPtr;
using Gantry::Vector2;

namespace {
constexpr float kActionsTwoPi = 6.2831855f;

// Doubles: the comparisons of the combining actions are made that way.
bool NearlyEqual(double a, double b) {
    // The tolerance scales with a, not with b. Against 1.0, a value of 0.999995 passes (difference
    // 5e-6, allowed about 1e-5) and 0.9999 does not.
    return std::fabs(a - b) <= std::fabs(a) * 1e-5;
}
}  // namespace

// ---- Instant actions ----------------------------------------------------

void RemoveSelf::StartWithTarget(SceneNode* node) {
    InstantAction::StartWithTarget(node);
    // Removal is the last use of node here, since the parent may hold the last reference to it. A
    // node without a parent is left as it is.
    if (node != nullptr && node->GetParent() != nullptr) node->GetParent()->RemoveChild(node, true);
}

void Hide::StartWithTarget(SceneNode* node) {
    InstantAction::StartWithTarget(node);
    if (node != nullptr) node->SetVisible(false);
}

void Show::StartWithTarget(SceneNode* node) {
    InstantAction::StartWithTarget(node);
    if (node != nullptr) node->SetVisible(true);
}

Place* Place::Create(const Vector2& position) {
    Place* action = new Place();
    action->position_ = position;
    return action;
}

void Place::StartWithTarget(SceneNode* node) {
    InstantAction::StartWithTarget(node);
    if (node != nullptr) node->SetPosition(position_);
}

SetOpacity* SetOpacity::Create(uint8_t opacity) {
    SetOpacity* action = new SetOpacity();
    action->opacity_ = opacity;
    return action;
}

void SetOpacity::StartWithTarget(SceneNode* node) {
    InstantAction::StartWithTarget(node);
    if (node != nullptr) node->SetOpacity(opacity_);
}

CallFunc* CallFunc::Create(const NodeDelegate& function) {
    CallFunc* action = new CallFunc();
    action->function_ = function;
    return action;
}

void CallFunc::StartWithTarget(SceneNode* node) {
    InstantAction::StartWithTarget(node);
    // An empty delegate is skipped. The node is passed on unchecked, so the callback gets null if
    // the action was started with null.
    if (!function_.IsEmpty()) function_(node);
}

PlaySoundAction* PlaySoundAction::Create(int32_t soundId) {
    PlaySoundAction* action = new PlaySoundAction();
    action->soundId_ = soundId;
    return action;
}

void PlaySoundAction::StartWithTarget(SceneNode* node) {
    InstantAction::StartWithTarget(node);
    // The sound does not depend on the node, so it is requested even when node is null.
    AudioManager::GetInstance().PlaySound(soundId_, -1);
}

HideAndCollect* HideAndCollect::Create(std::vector<SmartPtr<SceneNode>>* collected) {
    HideAndCollect* action = new HideAndCollect();
    action->collected_ = collected;
    return action;
}

void HideAndCollect::StartWithTarget(SceneNode* node) {
    if (node == nullptr) return;
    node->SetVisible(false);
    // The entry is a counted reference, so the node stays alive even if its parent lets go of it.
    // Duplicates are not filtered: a node collected twice is listed twice.
    if (collected_ != nullptr) collected_->emplace_back(node);
}

// ---- Timed actions ------------------------------------------------------

void MoveTo::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    // Sampled at the start and not in the constructor, so a move that is the second part of a
    // Sequence begins where the first part left the node. The node must not be null.
    startPosition_ = node->GetPosition();
    delta_ = {endPosition_.x - startPosition_.x, endPosition_.y - startPosition_.y};
}

void MoveTo::Update(float t) {
    if (target_ == nullptr) return;
    // Writes an absolute position, so whatever else moved the node since the last update is
    // overwritten. From x = 100 to 300, t = 0.25 gives 100 + 0.25 * 200 = 150.
    target_->SetPosition({startPosition_.x + t * delta_.x, startPosition_.y + t * delta_.y});
}

MoveToAndSetLayer* MoveToAndSetLayer::Create(float duration, const Vector2& end,
                                             Gantry::Component* component) {
    return new MoveToAndSetLayer(duration, end, component);
}

MoveToAndSetLayer::MoveToAndSetLayer(float duration, const Vector2& end, Gantry::Component* component)
    : MoveTo(duration, end), component_(component) {}

void MoveToAndSetLayer::Update(float t) {
    MoveTo::Update(t);
    // Arrival is judged by this action's own elapsed time, not by t. The move is applied first, so
    // the node is in place before the layer changes.
    if (elapsed_ < duration_) return;
    if (Gantry::Component* component = component_.Get()) component->SetProperty<int32_t>("layer", -1);
}

void MoveBy::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    // A restart must begin from 0 again. With 1 left over from the last run, the first step would
    // be negative and take the whole move back.
    previousT_ = 0.0f;
}

void MoveBy::Update(float t) {
    if (target_ == nullptr) return;
    const Vector2 p = target_->GetPosition();
    // Only the share of the move since the last update is added to the present position, so other
    // movement of the node is kept. With a delta of 100, going from t = 0.2 to 0.5 adds 30.
    const float step = t - previousT_;
    target_->SetPosition({p.x + delta_.x * step, p.y + delta_.y * step});
    previousT_ = t;
}

void RotateBy::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    // Taken anew at each start, so repeated runs add up: two turns by 90 from 0 end at 180.
    startAngle_ = node->GetRotation();
}

void RotateBy::Update(float t) {
    if (target_ != nullptr) target_->SetRotation(startAngle_ + t * angle_);
}

void RotateTo::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    startAngle_ = node->GetRotation();
    // A plain difference, with no search for the shorter way round: from 350 to 10 the node turns
    // by -340.
    deltaAngle_ = angle_ - startAngle_;
}

void RotateTo::Update(float t) {
    if (target_ != nullptr) target_->SetRotation(startAngle_ + t * deltaAngle_);
}

void FadeIn::Update(float t) {
    // The fade runs from 0 whatever opacity the node had; t = 0.5 gives 127, as the fraction is
    // cut off. The step through int32_t matters because converting a float outside 0 to 255
    // straight to uint8_t is undefined.
    if (target_ != nullptr) target_->SetOpacity(static_cast<uint8_t>(static_cast<int32_t>(t * 255.0f)));
}

void FadeOut::Update(float t) {
    // The mirror of FadeIn: it starts from full opacity, not from the node's present one, and
    // reaches 0 at t = 1.
    if (target_ != nullptr)
        target_->SetOpacity(static_cast<uint8_t>(static_cast<int32_t>((1.0f - t) * 255.0f)));
}

void ScaleTo::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    startScale_ = node->GetScale();
    deltaScale_ = endScale_ - startScale_;
}

void ScaleTo::Update(float t) {
    if (target_ != nullptr) target_->SetScale(startScale_ + t * deltaScale_);
}

void ScaleXYTo::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    // Each axis keeps its own start and difference, so a node scaled unevenly moves on both axes
    // without a jump.
    startX_ = node->GetScaleX();
    startY_ = node->GetScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleXYTo::Update(float t) {
    if (target_ == nullptr) return;
    target_->SetScaleX(startX_ + t * deltaX_);
    target_->SetScaleY(startY_ + t * deltaY_);
}

void JumpBy::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    startPosition_ = node->GetPosition();
}

void JumpBy::Update(float t) {
    if (target_ == nullptr) return;
    // The whole part of a counts finished jumps and f is the progress within the present one. The
    // arc 4 * h * f * (1 - f) is 0 at both ends and h in the middle: with 2 jumps, t = 0.25 gives
    // f = 0.5 and the full height. At t = 1, f is 0, so the node lands exactly on start plus
    // delta.
    const float a = static_cast<float>(jumps_) * t;
    const float f = a - std::floor(a);
    target_->SetPosition(
        {startPosition_.x + t * delta_.x, startPosition_.y + t * delta_.y + 4.0f * height_ * f * (1.0f - f)});
}

void JumpTo::StartWithTarget(SceneNode* node) {
    JumpBy::StartWithTarget(node);
    // The base start has to run first, as it sets startPosition_. The delta is worked out from the
    // kept end point at each start, so a restart from elsewhere still lands there.
    delta_ = {endPosition_.x - startPosition_.x, endPosition_.y - startPosition_.y};
}

FollowPath* FollowPath::Create(float duration, PolylinePath* path) {
    return new FollowPath(duration, path);
}
FollowPath::FollowPath(float duration, PolylinePath* path) : IntervalAction(duration), path_(path) {}
// Defined here, where PolylinePath is a complete type, because dropping path_ may have to destroy
// the path.
FollowPath::~FollowPath() = default;

void FollowPath::SetRelativeTo(SceneNode* node) {
    relativeTo_ = node;
    if (node == nullptr) {
        anchorOffset_ = {0.0f, 0.0f};
        return;
    }
    const float* rect = node->GetContentRect();
    // The distance from the rectangle's low corner to the anchor: an anchor of 0.5, 0.5 in a 200
    // by 100 rectangle gives (100, 50). It is worked out once, so call this again if the anchor or
    // the content size changes.
    anchorOffset_ = {node->GetAnchor().x * (rect[2] - rect[0]), node->GetAnchor().y * (rect[3] - rect[1])};
}

void FollowPath::Update(float t) {
    if (target_ == nullptr || !path_) return;
    const Vector2 p = path_->PointAt(t);
    if (!relativeTo_) {
        target_->SetPosition(p);
        return;
    }
    // The other node's position is read at each update, so the path travels with it. Taking off
    // the anchor offset measures path points from the corner: base x 300, offset 100 and path x 10
    // give 210.
    const Vector2 base = relativeTo_->GetPosition();
    target_->SetPosition({base.x + p.x - anchorOffset_.x, base.y + p.y - anchorOffset_.y});
}

void Wobble::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    phase_ = 0.0f;
    previousT_ = 0.0f;
}

void Wobble::Update(float t) {
    // A t that has not grown counts as a wrap into a new lap: from 0.9 to 0.1 is a step of 0.2. An
    // unchanged t gives a full lap, which leaves the angle the same.
    const float delta = t > previousT_ ? t - previousT_ : t + 1.0f - previousT_;
    previousT_ = t;
    phase_ += delta;
    if (phase_ > 1.0f) phase_ -= 1.0f;
    float r;
    // A triangle wave in four quarters: 0 up to 5, back to 0, down to -5 and back to 0. A phase of
    // 0.25 gives 5 and a phase of 0.75 gives -5.
    if (phase_ < 0.25f) {
        r = 20.0f * phase_;
    } else if (phase_ < 0.5f) {
        r = 5.0f - 20.0f * (phase_ - 0.25f);
    } else if (phase_ < 0.75f) {
        r = -20.0f * (phase_ - 0.5f);
    } else {
        r = 20.0f * (phase_ - 0.75f) - 5.0f;
    }
    // The angle is absolute: the rotation the node had before the start is replaced, not added to.
    if (target_ != nullptr) target_->SetRotation(r);
}

TintTo::TintTo(float duration, const uint8_t colour[4]) : IntervalAction(duration) {
    for (int i = 0; i < 4; ++i) toColour_[i] = colour[i];
}

void TintTo::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    for (int i = 0; i < 4; ++i) fromColour_[i] = node->GetColour()[i];
}

void TintTo::Update(float t) {
    if (target_ == nullptr) return;
    uint8_t* colour = target_->GetColourBytes();
    // The tint makes the fourth byte opaque at each update; only the first three are interpolated.
    colour[3] = 255;
    for (int i = 0; i < 3; ++i) {
        // Worked out in float so that a falling channel has a negative difference: from 200 to
        // 100, t = 0.25 gives 175.
        colour[i] = static_cast<uint8_t>(
            static_cast<int32_t>(fromColour_[i] + t * (static_cast<float>(toColour_[i]) - fromColour_[i])));
    }
}

BezierMove::BezierMove(float duration, const float curve[6])
    : IntervalAction(duration),
      end_{curve[0], curve[1]},
      control1_{curve[2], curve[3]},
      control2_{curve[4], curve[5]} {}

void BezierMove::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    startPosition_ = node->GetPosition();
}

void BezierMove::Update(float t) {
    if (target_ == nullptr) return;
    const float s = 1.0f - t;
    // The weights of a cubic curve whose first point is the start. Points are relative to the
    // start, so that term is zero and is left out. At t = 0.5 the weights are 0.375, 0.375 and
    // 0.125; at t = 1 only end_ counts.
    const float a = 3.0f * t * s * s, b = 3.0f * t * t * s, c = t * t * t;
    target_->SetPosition({startPosition_.x + a * control1_.x + b * control2_.x + c * end_.x,
                          startPosition_.y + a * control1_.y + b * control2_.y + c * end_.y});
}

void Shake::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    startScaleX_ = node->GetScaleX();
    startScaleY_ = node->GetScaleY();
    offset_ = {0.0f, 0.0f};
}

void Shake::Update(float t) {
    // A period of 0 would divide by zero: no shake.
    if (t == 0.0f || t == 1.0f || period_ == 0.0f) {
        // Both ends give exactly the start scale, so no rounding remainder of the sine stays on
        // the node.
        offset_ = {0.0f, 0.0f};
    } else {
        // The sine swings once per period_, measured in t and not in seconds, and fades as t
        // grows. With a period of 0.5, t = 0.125 is a quarter swing and gives 0.875 of the
        // amplitude.
        const float wave = (1.0f - t) * std::sin(kActionsTwoPi * t / period_);
        offset_ = {amplitude_.x * wave, amplitude_.y * wave};
    }
    if (target_ == nullptr) return;
    target_->SetScaleX(startScaleX_ + offset_.x);
    target_->SetScaleY(startScaleY_ + offset_.y);
}

void RotationShake::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    startAngle_ = node->GetRotation();
    offset_ = 0.0f;
}

void RotationShake::Update(float t) {
    if (t == 0.0f || t == 1.0f || period_ == 0.0f) {
        offset_ = 0.0f;
    } else {
        // The same fading sine as in Shake, for one angle: amplitude 10, period 0.4 and t = 0.1
        // give 10 * 0.9 * 1 = 9.
        offset_ = amplitude_ * (1.0f - t) * std::sin(kActionsTwoPi * t / period_);
    }
    if (target_ != nullptr) target_->SetRotation(startAngle_ + offset_);
}

FollowNode* FollowNode::Create(SceneNode* followed, float duration) {
    return new FollowNode(followed, duration);
}
FollowNode::FollowNode(SceneNode* followed, float duration) : IntervalAction(duration), followed_(followed) {}
FollowNode::~FollowNode() = default;

void FollowNode::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    // Without this sample the first update would add the distance from an old position.
    if (followed_) lastPosition_ = followed_->GetPosition();
}

void FollowNode::Update(float) {
    if (target_ == nullptr || !followed_) return;
    const Vector2 p = followed_->GetPosition();
    // Only the followed node's movement since the last update is copied, so the distance between
    // the two is kept and the target may move on its own as well. A followed node going from (10,
    // 0) to (13, 1) shifts the target by (3, 1).
    const Vector2 d{p.x - lastPosition_.x, p.y - lastPosition_.y};
    lastPosition_ = p;
    const Vector2 own = target_->GetPosition();
    target_->SetPosition({own.x + d.x, own.y + d.y});
}

// ---- Combining actions --------------------------------------------------

Sequence::Sequence(TimedAction* first, TimedAction* second)
    : IntervalAction(first->GetDuration() + second->GetDuration()) {
    SetKind<Sequence>(ActionKind::Sequence);
    actions_[0] = first;
    actions_[1] = second;
}

Sequence* Sequence::CreateWithTwoActions(TimedAction* first, TimedAction* second) {
    if (first == nullptr || second == nullptr) {
        // Nothing else holds them: free what was handed over.
        SmartPtr<TimedAction> a(first), b(second);
        return nullptr;
    }
    return new Sequence(first, second);
}

TimedAction* Sequence::Create(TimedAction* first, ...) {
    if (first == nullptr) return nullptr;
    va_list args;
    va_start(args, first);
    // Folds from the left: A, B, C becomes ((A, B), C), so each Sequence has just two parts. The
    // first null ends the list, and arguments after it are not read.
    TimedAction* result = first;
    while (TimedAction* next = va_arg(args, TimedAction*)) result = new Sequence(result, next);
    va_end(args);
    return result;
}

TimedAction* Sequence::CreateDelayed(float delay, TimedAction* action) {
    // The end mark is cast because variadic arguments are not converted to a parameter type; a
    // plain 0 would be passed as an int. A null action ends the list early and gives back the
    // delay alone.
    return Sequence::Create(DelayTime::Create(delay), action, static_cast<TimedAction*>(nullptr));
}

void Sequence::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    // Neither part is started here. Update starts a part when it is reached, so the second one
    // samples the node after the first has finished.
    split_ = SplitOfParts();
    secondIsInstant_ = IsInstantSplit(split_);
    last_ = -1;
}

bool Sequence::IsInstantSplit(float split) {
    return NearlyEqual(split, 1.0);
}

void Sequence::Update(float t) {
    SceneNode* node = target_;
    int32_t index;
    float u;
    if (t < split_) {
        index = 0;
        // With a split of 0 only a negative t gets here, and the test avoids the division by zero.
        u = split_ != 0.0f ? t / split_ : 1.0f;
    } else {
        index = 1;
        // Maps the rest of t onto 0 to 1 for the second part: parts of 0.5 and 1.5 seconds give a
        // split of 0.25, so t = 0.5 becomes 0.25 / 0.75, about 0.33. An instant second part goes
        // straight to 1, as the divisor would be about 0.
        u = secondIsInstant_ ? 1.0f : (t - split_) / (1.0f - split_);
        // The first part was skipped, because it takes no time or because one large step went past
        // it. It is still started, brought to its end and stopped, so its effect is not lost.
        if (last_ == -1) {
            actions_[0]->StartWithTarget(node);
            UpdateAction(actions_[0].Get(), 1.0f);
            actions_[0]->Stop();
        }
    }
    if (index != last_) {
        if (last_ != -1) {
            // The part being left gets a final 1, since its last update was usually somewhat short
            // of the end. This has to precede the start of the next part, which may sample the
            // node.
            UpdateAction(actions_[last_].Get(), 1.0f);
            actions_[last_]->Stop();
        }
        actions_[index]->StartWithTarget(node);
    }
    UpdateAction(actions_[index].Get(), u);
    last_ = index;
}

Spawn::Spawn(TimedAction* one, TimedAction* two)
    : IntervalAction(std::max(one->GetDuration(), two->GetDuration())), one_(one), two_(two) {
    SetKind<Spawn>(ActionKind::Spawn);
    const float d1 = one->GetDuration(), d2 = two->GetDuration();
    // The shorter part is padded with a delay so that one t fits both. Parts of 1 and 3 seconds
    // turn the first into a Sequence of 1 + 2. The new Sequence takes its own reference before the
    // member drops the old one, so the part survives the swap.
    if (d1 > d2) {
        two_ = new Sequence(two, DelayTime::Create(d1 - d2));
    } else if (d1 < d2) {
        one_ = new Sequence(one, DelayTime::Create(d2 - d1));
    }
}

Spawn* Spawn::CreateWithTwoActions(TimedAction* one, TimedAction* two) {
    if (one == nullptr || two == nullptr) {
        // The two locals take and drop a reference, which frees whichever action was given.
        SmartPtr<TimedAction> a(one), b(two);
        return nullptr;
    }
    return new Spawn(one, two);
}

TimedAction* Spawn::Create(TimedAction* first, ...) {
    if (first == nullptr) return nullptr;
    va_list args;
    va_start(args, first);
    TimedAction* result = first;
    while (TimedAction* next = va_arg(args, TimedAction*)) result = new Spawn(result, next);
    va_end(args);
    return result;
}

void Spawn::StartWithTarget(SceneNode* node) {
    IntervalAction::StartWithTarget(node);
    one_->StartWithTarget(node);
    two_->StartWithTarget(node);
}

void Spawn::Update(float t) {
    UpdateAction(one_.Get(), t);
    UpdateAction(two_.Get(), t);
}

void Spawn::Stop() {
    // Both parts were bound to the node at the start, so both are released along with the Spawn
    // itself.
    one_->Stop();
    two_->Stop();
    IntervalAction::Stop();
}

Repeat::Repeat(TimedAction* action, int32_t times)
    : IntervalAction(static_cast<float>(times) * action->GetDuration()), inner_(action), times_(times) {}

void Repeat::StartWithTarget(SceneNode* node) {
    // Needed for a second run: with the old count, IsDone would hold at once.
    count_ = 0;
    IntervalAction::StartWithTarget(node);
    inner_->StartWithTarget(node);
}

void Repeat::Update(float t) {
    const float a = static_cast<float>(times_) * t;
    // The present run is over: finish it at 1, count it and start the next one, which samples the
    // node again. With 3 times and t = 0.4, a is 1.2, so run 1 ends and run 2 is set to 0.2.
    if (a > static_cast<float>(count_ + 1)) {
        inner_->Update(1.0f);
        ++count_;
        inner_->Stop();
        inner_->StartWithTarget(target_);
        inner_->Update(count_ == times_ ? 0.0f : a - static_cast<float>(count_));
        return;
    }
    float f = std::fmod(a, 1.0f);
    // At t = 1 the remainder is 0, which would put the last run back at its beginning. It is set
    // to 1 instead, and the added count makes IsDone true.
    if (NearlyEqual(t, 1.0)) {
        f = 1.0f;
        ++count_;
    }
    inner_->Update(f < 1.0f ? f : 1.0f);
}

void Repeat::Stop() {
    inner_->Stop();
    IntervalAction::Stop();
}

void RepeatForever::StartWithTarget(SceneNode* node) {
    Action::StartWithTarget(node);
    inner_->StartWithTarget(node);
}

void RepeatForever::Step(float dt) {
    StepAction(inner_.Get(), dt);
    // The restart happens in the same call. It is an if and not a loop, so an inner action that is
    // done at once cannot hang the frame.
    if (IsActionDone(inner_.Get())) {
        inner_->StartWithTarget(target_);
        StepAction(inner_.Get(), dt);
    }
}

// ---- Stepping by kind -----------------------------------------------------

void UpdateAction(Action* action, float t) {
    // The qualified calls skip virtual dispatch and the casts are unchecked, so a kind must be set
    // only on objects of the matching class.
    switch (action->GetKind()) {
        case ActionKind::Delay:
            return;
        case ActionKind::MoveTo:
            static_cast<MoveTo*>(action)->MoveTo::Update(t);
            return;
        case ActionKind::MoveBy:
            static_cast<MoveBy*>(action)->MoveBy::Update(t);
            return;
        case ActionKind::FadeIn:
            static_cast<FadeIn*>(action)->FadeIn::Update(t);
            return;
        case ActionKind::FadeOut:
            static_cast<FadeOut*>(action)->FadeOut::Update(t);
            return;
        case ActionKind::ScaleTo:
            static_cast<ScaleTo*>(action)->ScaleTo::Update(t);
            return;
        case ActionKind::Sequence:
            static_cast<Sequence*>(action)->Sequence::Update(t);
            return;
        case ActionKind::Spawn:
            static_cast<Spawn*>(action)->Spawn::Update(t);
            return;
        case ActionKind::Ease:
            static_cast<EaseAction*>(action)->EaseAction::Update(t);
            return;
        case ActionKind::RepeatForever:
        case ActionKind::Other:
            break;
    }
    action->Update(t);
}

bool IsActionDone(const Action* action) {
    switch (action->GetKind()) {
        case ActionKind::Other:
            return action->IsDone();
        case ActionKind::RepeatForever:
            return false;
        // A new kind that is not an IntervalAction needs its own case here and in StepAction, or
        // this cast is wrong.
        default: {
            // Every other known kind keeps the interval's own test.
            const auto* interval = static_cast<const IntervalAction*>(action);
            return interval->GetDuration() <= interval->GetElapsed();
        }
    }
}

void StepAction(Action* action, float dt) {
    switch (action->GetKind()) {
        case ActionKind::Other:
            action->Step(dt);
            return;
        case ActionKind::RepeatForever:
            static_cast<RepeatForever*>(action)->RepeatForever::Step(dt);
            return;
        default:
            static_cast<IntervalAction*>(action)->IntervalAction::Step(dt);
            return;
    }
}

}  // namespace Tunemoor
