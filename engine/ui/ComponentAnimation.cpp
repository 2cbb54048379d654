// Playing, posing, stopping and querying a component's animations, alone or
// over its subtree, and the per-frame drive.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/text/HashName.h"
#include "engine/ui/Component.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/animation/UIAnimation.h"
#include "engine/ui/animation/UIAnimationDefinition.h"

namespace Gantry {

namespace {

// Keeps a component's named animations in one list and plays, poses, stops, queries and advances
// them, matching names without regard to case. Definitions are turned into runtime animations by
// copying their typed tracks and event keyframes, and adding one under a taken name replaces the
// old one. UpdateAnimations then advances whatever is playing, writes the tracks, queues a notice
// for an animation that finished and starts its successor. Calls that may run handlers hold an
// AnimationCallScope, so an animation replaced midway outlives the code still using it. The
// recursive forms walk the child links and apply the same request to each subtree.
bool NameMatches(const AsciiString& name, const char* text) {
    const size_t length = std::strlen(text);
    return name.EqualsNoCase(text, length, HashNameN(text, length));
}

// Run after the update: announces the end of an animation through
// "OnAnimationFinishedEvent" while the component names it as finished.
class AnimationFinishedNotice : public UICommandList {
public:
    AnimationFinishedNotice(Component* component, const AsciiString& name) : name_(name) {
        SetOwner(component);
    }

    bool RunCommands() override {
        Component* component = GetOwner();
        // The name is set only around the Fire call and cleared right after it, so handlers can
        // read it from the component but later code finds it empty. What handlers leave in handled
        // is not looked at.
        component->SetFinishedAnimationName(name_);
        bool handled = false;
        component->OnAnimationFinishedEvent.Fire(component, name_, handled);
        component->SetFinishedAnimationName(AsciiString());
        return true;
    }

private:
    AsciiString name_;
};

// Copies the tracks of one value type, so the caller runs it once per type. Keyframes are appended
// to whatever the track already holds, which is why it is used on a newly added animation.
template <typename T>
void CopyTracksToAnimation(const UIAnimationDefinition& definition, UIAnimation& animation) {
    for (const UIAnimationTrackDefinition<T>& from : definition.GetTracks<T>()) {
        if (from.typeCode != PropertyTraits<T>::kType) continue;
        UIAnimationTrack<T>& track = animation.EnsureTrack<T>(from.propertyName);
        track.ghostInterpolation = from.GetGhostInterpolation();
        for (const UIKeyframeDefinition<T>& key : from.keyframes) {
            track.keyframes.push_back({key.timeMs, key.interpolation, key.value});
            // The animation's range has to cover each key copied; times stay in milliseconds here,
            // unlike event keyframes, which are added in seconds.
            animation.ExtendTimeRange(key.timeMs);
        }
    }
}

}  // namespace

// Track application and event handlers can reach back into the component;
// animations replaced meanwhile stay alive until the outermost call returns.
struct Component::AnimationCallScope {
    // Scopes nest through a counter on the component: an update that leads to a play call goes 0,
    // 1, 2, 1, 0, and only the last step frees the retired animations. Raw animation pointers
    // taken under a scope must not be used after the outermost one ends.
    explicit AnimationCallScope(Component& c) : component(c) { ++component.animationCallDepth_; }
    ~AnimationCallScope() {
        if (--component.animationCallDepth_ == 0) component.retiredAnimations_.clear();
    }
    Component& component;
};

float Component::EffectiveAnimationSpeed() const {
    float speed = 1.0f;
    for (const Component* c = this; c; c = c->parent_) speed *= c->animationSpeed_;
    return speed;
}

// The component keeps ownership of the result, and a later AddAnimation under the same name may
// destroy it.
UIAnimation* Component::GetAnimation(const char* name) const {
    if (!name) return nullptr;
    for (const auto& animation : animations_)
        if (NameMatches(animation->GetName(), name)) return animation.get();
    return nullptr;
}

// A name already in the list has its animation replaced in the same slot, so the indexes of the
// others do not shift under UpdateAnimations. The returned pointer stays owned by the list.
UIAnimation* Component::AddAnimation(const AsciiString& name, int32_t loopCount,
                                     const AsciiString& nextAnimation) {
    auto animation = std::make_unique<UIAnimation>(this, name);
    animation->SetLoopCount(loopCount);
    animation->SetNextAnimation(nextAnimation);
    UIAnimation* added = animation.get();
    for (auto& slot : animations_) {
        if (!NameMatches(slot->GetName(), name.CStr())) continue;
        // Its event lists must not run once it is gone.
        UIManager::GetInstance().CancelQueuedCommandLists(slot.get());
        // Inside a call scope the old animation is parked, because a caller further up may still
        // hold a pointer to it. Outside one, the assignment below destroys it at once.
        if (animationCallDepth_ > 0) retiredAnimations_.push_back(std::move(slot));
        slot = std::move(animation);
        return added;
    }
    animations_.push_back(std::move(animation));
    return added;
}

// An unknown name gets a new animation with loop count 0 and no successor, so events can be added
// before any track exists.
void Component::AddAnimationEventKeyframe(const AsciiString& name, float seconds,
                                          const EventCommandList& commands) {
    UIAnimation* animation = GetAnimation(name.CStr());
    if (!animation) animation = AddAnimation(name, 0, AsciiString());
    animation->AddEventKeyframe(seconds, commands);
}

// Builds a fresh animation, so tracks of an earlier one with the same name are dropped, not
// merged. Returns null only when there is no component to add to.
UIAnimation* Component::AddAnimationFromDefinition(const UIAnimationDefinition& definition,
                                                   Component* component) {
    if (!component) return nullptr;
    UIAnimation* animation =
        component->AddAnimation(definition.name, definition.loopCount, definition.nextAnimation);
    animation->SetGhostFrame(definition.hasGhostFrame != 0);
    CopyTracksToAnimation<bool>(definition, *animation);
    CopyTracksToAnimation<AsciiString>(definition, *animation);
    CopyTracksToAnimation<Vector3>(definition, *animation);
    CopyTracksToAnimation<Vector2>(definition, *animation);
    CopyTracksToAnimation<float>(definition, *animation);
    CopyTracksToAnimation<Rotation>(definition, *animation);
    CopyTracksToAnimation<int32_t>(definition, *animation);
    CopyTracksToAnimation<Colour>(definition, *animation);
    // Looks the animation up again by name, so this must follow AddAnimation. Milliseconds become
    // seconds: 1500 is passed as 1.5.
    for (const UIEventKeyframeDefinition& event : definition.eventKeyframes)
        component->AddAnimationEventKeyframe(definition.name, static_cast<float>(event.timeMs) * 0.001f,
                                             event.commands);
    return animation;
}

// Moves the animations and event subscriptions to the other component, which is left with its own
// animations only where no incoming name matches.
void Component::HandOverTo(Component& other) {
    other.deletable_ = deletable_;
    other.renamable_ = renamable_;
    CopyPropertiesInto(other);
    for (auto& animation : animations_) {
        // Each animation refers to the component it was made for, so it is pointed at the new one
        // before it changes lists.
        animation->SetComponent(&other);
        auto same = std::find_if(other.animations_.begin(), other.animations_.end(), [&](const auto& a) {
            return NameMatches(a->GetName(), animation->GetName().CStr());
        });
        if (same == other.animations_.end()) {
            other.animations_.push_back(std::move(animation));
            continue;
        }
        UIManager::GetInstance().CancelQueuedCommandLists(same->get());
        if (other.animationCallDepth_ > 0) other.retiredAnimations_.push_back(std::move(*same));
        *same = std::move(animation);
    }
    // The moved entries are now null pointers, and the other methods dereference entries without a
    // check, so they must go.
    animations_.clear();
    auto take = [&](auto member) { (other.*member).TakeSubscriptionsFrom(this->*member); };
    take(&Component::OnPropertyChangedEvent);
    take(&Component::OnAnimationFinishedEvent);
    take(&Component::OnFinishedLoadingEvent);
    take(&Component::OnBeforeResetEvent);
    take(&Component::OnResetEvent);
    take(&Component::OnFirstUpdate);
    take(&Component::OnEnabledFirstUpdate);
    take(&Component::OnTouchDownEvent);
    take(&Component::OnTouchDownObscuredEvent);
    take(&Component::OnTouchDownOutsideEvent);
    take(&Component::OnTouchUpEvent);
    take(&Component::OnTouchUpHeldOutsideEvent);
    take(&Component::OnTouchDraggedEvent);
    take(&Component::OnTouchMovedEvent);
    take(&Component::OnTouchMovedOutsideEvent);
    take(&Component::OnInputEvent);
    take(&Component::OnFocusLostEvent);
    take(&Component::OnFocusGainedEvent);
    // The events of this one's own type: their commands, where the other
    // has an event of the same name.
    for (const auto& [name, event] : events_) {
        if (event->GetCommands().empty()) continue;
        // Events the other component does not have are skipped, and their commands are not carried
        // over.
        UICommandList* target = other.events_.Find(name.CStr(), name.Length(), name.GetHash());
        if (!target) continue;
        for (const EventCommand& command : event->GetCommands()) target->AppendCommand(command);
    }
}

float Component::PlayAnimation(const char* name, bool recursive) {
    return PlayAnimationDelayed(name, 0, recursive);
}

// Returns the longest duration in seconds, delay included, among the components that had the
// animation. With a 500 ms delay, 1.0 here and 2.5 in a child give 3.0. An inactive component
// returns 0 and its children are not visited.
float Component::PlayAnimationDelayed(const char* name, uint32_t delayMs, bool recursive) {
    if (!IsActive()) return 0.0f;
    float longest = 0.0f;
    {
        // Starting may lead back into this component and replace the animation; the scope keeps
        // the pointer good for reading the duration afterwards.
        AnimationCallScope scope(*this);
        if (UIAnimation* animation = GetAnimation(name)) {
            animation->Start(delayMs);
            longest = animation->GetDuration() + static_cast<float>(delayMs) * 0.001f;
        }
    }
    if (recursive)
        for (Component* c = firstChild_; c; c = c->nextSibling_)
            longest = std::max(longest, c->PlayAnimationDelayed(name, delayMs, true));
    return longest;
}

// Poses without starting anything. Unlike playing, it does not ask whether the component is
// active, so hidden parts can be posed too.
void Component::SetAnimationTime(const char* name, float seconds, bool recursive) {
    if (UIAnimation* animation = GetAnimation(name)) {
        AnimationCallScope scope(*this);
        animation->SetTime(seconds);
        animation->ApplyTracks();
    }
    if (recursive)
        for (Component* c = firstChild_; c; c = c->nextSibling_) c->SetAnimationTime(name, seconds, true);
}

void Component::SetAnimationToEnd(const char* name, bool recursive) {
    if (UIAnimation* animation = GetAnimation(name)) {
        AnimationCallScope scope(*this);
        // Each component goes to the end of its own animation, so lengths may differ across the
        // subtree.
        animation->SetTime(animation->GetDuration());
        animation->ApplyTracks();
    }
    if (recursive)
        for (Component* c = firstChild_; c; c = c->nextSibling_) c->SetAnimationToEnd(name, true);
}

void Component::StopAnimation(const char* name, bool recursive) {
    UIAnimation* animation = GetAnimation(name);
    if (animation && animation->IsPlaying()) animation->Stop();
    if (recursive)
        for (Component* c = firstChild_; c; c = c->nextSibling_) c->StopAnimation(name, true);
}

void Component::StopAllAnimations(bool recursive) {
    for (const auto& animation : animations_)
        if (animation->IsPlaying()) animation->Stop();
    if (recursive)
        for (Component* c = firstChild_; c; c = c->nextSibling_) c->StopAllAnimations(true);
}

// Looks at this component alone, whether or not it is active.
bool Component::IsAnyAnimationPlaying() const {
    for (const auto& animation : animations_)
        if (animation->IsPlaying()) return true;
    return false;
}

// A null or empty name asks about any animation. An inactive component answers false for its whole
// subtree, even if something below it is marked as playing.
bool Component::IsAnimationPlaying(const char* name, bool recursive) const {
    if (!IsActive()) return false;
    if (!name || !*name) {
        for (const auto& animation : animations_)
            if (animation->IsPlaying()) return true;
    } else if (UIAnimation* animation = GetAnimation(name)) {
        if (animation->IsPlaying()) return true;
    }
    if (recursive)
        for (Component* c = firstChild_; c; c = c->nextSibling_)
            if (c->IsAnimationPlaying(name, true)) return true;
    return false;
}

// Gives the largest time left in the subtree, in seconds, or -1 when nothing by that name is
// playing. At 0.5 of 2.0 the answer is 1.5, unless a child has more left.
float Component::GetAnimationTimeRemaining(const char* name, bool recursive) const {
    float remaining = -1.0f;
    UIAnimation* animation = GetAnimation(name);
    if (animation && animation->IsPlaying()) {
        const float left = animation->GetDuration() - animation->GetTime();
        // Keeps -1 as the lowest result, even when the time has run more than a second past the
        // duration.
        if (left > -1.0f) remaining = left;
    }
    if (recursive)
        for (Component* c = lastChild_; c; c = c->prevSibling_)
            remaining = std::max(remaining, c->GetAnimationTimeRemaining(name, true));
    return remaining;
}

AsciiString Component::DescribeAnimations(const char* name) {
    if (name && *name) {
        AsciiString out("Animation \"");
        out.Append(name).Append("\"\n");
        UIAnimation* animation = GetAnimation(name);
        out.Append(animation ? animation->Dump() : AsciiString("Not found."));
        return out;
    }
    AsciiString out("Animation List\n");
    for (const auto& animation : animations_) {
        // Both prefixes have the same width, so the names line up.
        out.Append(animation->IsPlaying() ? "  <running> " : "            ");
        out.Append(animation->GetName()).Append("\n");
    }
    return out;
}

// Covers this component's own list, not its children. A nonzero force also updates an inactive
// component, but skips the finish notice and the chaining.
void Component::UpdateAnimations(float dt, int32_t force) {
    if (!IsActive() && force == 0) return;
    const float step = dt * EffectiveAnimationSpeed();
    AnimationCallScope scope(*this);
    // By index: chaining and handlers may touch the list while it is walked.
    for (size_t i = 0; i < animations_.size(); ++i) {
        // The raw pointer outlives a replacement of its slot during the calls below, since the
        // scope retires the old animation instead of freeing it.
        UIAnimation* animation = animations_[i].get();
        if (!animation->IsPlaying()) continue;
        animation->Update(step, force);
        animation->ApplyTracks();
        if (force != 0 || !animation->IsFinished()) continue;
        // Queued, not fired here, so finish handlers do not run in the middle of this walk.
        UIManager::GetInstance().QueueOwnedCommandList(
            new AnimationFinishedNotice(this, animation->GetName()));
        if (!animation->GetNextAnimation().IsEmpty()) {
            const AsciiString next = animation->GetNextAnimation();
            // The successor starts across the subtree, not only here. If it sits later in this
            // list it is reached in this same pass; if earlier, it waits for the next update.
            PlayAnimation(next.CStr(), true);
        }
    }
}

}  // namespace Gantry
