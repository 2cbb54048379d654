/*
 * Runs one animation's clock, start delay and repeats, writes its track values to the component's
 * properties and queues the commands of event keyframes. Play rewinds the clock and, without a
 * delay, applies the first pose at once. After that Update moves the clock and fires the events it
 * crosses, but writes no property: ApplyTracks has to follow for the new time to show. Time is
 * held twice, as float seconds that add up the frame steps and as whole milliseconds that
 * keyframes, events and the end test are compared with.
 */
#include "engine/ui/animation/UIAnimation.h"

#include <cstring>

#include "engine/core/text/HashName.h"
#include "engine/core/text/PropertyValueText.h"
#include "engine/core/text/TextBuffer.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/animation/InterpolationCurves.h"
#include "engine/ui/commands/UIDebugMessages.h"

namespace Gantry {

namespace {

// NaN counts as 0 as well.
float NonNegative(float v) {
    return v > 0.0f ? v : 0.0f;
}

bool IsEnabledName(const AsciiString& name) {
    static const char kEnabled[] = "enabled";
    constexpr size_t length = sizeof(kEnabled) - 1;
    return name.EqualsNoCase(kEnabled, length, HashNameN(kEnabled, length));
}

// Dump calls this for one typed list after another, so tracks print grouped by value type and not
// in the order they were added.
template <typename T>
void DumpTracks(TextBuffer& out, const UIAnimationTrackList<T>& tracks) {
    for (const auto& entry : tracks) {
        out.Append("track\n{  Name:");
        out.AppendString(entry.name);
        out.Append("\n");
        for (const UIKeyframe<T>& k : entry.track.keyframes) {
            AsciiString time("Time ");
            time.AppendUInt(k.timeMs);
            AsciiString value;
            FormatPropertyValue(k.value, value);
            out.Append("  k{");
            out.AppendString(time.PadToWidth(12, 1));
            out.Append("ms, val: ");
            out.AppendString(value.PadToWidth(12, 0));
            out.Append(", lerp: ");
            out.AppendString(GetInterpolationName(static_cast<int32_t>(k.interpolation)));
            out.Append("}\n");
        }
    }
}

}  // namespace

uint32_t UISecondsToMs(float seconds) {
    const float ms = seconds * 1000.0f + 0.5f;
    // Written as a negated test so that NaN lands here too; converting NaN or a negative float to
    // unsigned is undefined.
    if (!(ms > 0.0f)) return 0;
    // The limit is 2^32, which a float holds exactly, unlike UINT32_MAX. Any float below it fits
    // the cast: 0.25 seconds becomes 250.5 and then 250.
    if (ms >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(ms);
}

UIAnimation::UIAnimation(Component* component, const AsciiString& name)
    : name_(name), component_(component) {}

UIAnimation::~UIAnimation() {
    // Passes the same pointer that FireEvents queues its lists under, so the queue can tell which
    // ones belong to this animation.
    if (component_) UIManager::GetInstance().CancelQueuedCommandLists(this);
}

void UIAnimation::Play(uint32_t delayMs, bool silent) {
    if (!component_) return;
    playing_ = true;
    // The frame steps only the components it knows to be playing.
    component_->MarkUpdateNeeded();
    // A clock of exactly 0 is also a signal: ApplyTrackList then takes a fresh ghost value, and
    // FireEvents lets events at time 0 fire on the next step.
    SetClock(0.0f);
    loopsLeft_ = loopCount_;
    delayMs_ = delayMs;
    delayLeftSeconds_ = static_cast<float>(delayMs) * 0.001f;
    delayLeftMs_ = delayMs;
    UIManager& ui = UIManager::GetInstance();
    if (!silent && component_ && ui.IsDebuggerActive())
        ReportAnimationStarted(ui.GetDebugChannel(), component_->GetPath().CStr(), name_.CStr(), 0);
    // Does nothing while a delay is pending, since ApplyTrackList returns early then; the delay
    // fields must be set before this call.
    ApplyTracks();
}

// Properties are written in this order of types. A value type added to tracks_ needs its own line
// here, or its tracks would never be applied.
void UIAnimation::ApplyTracks() {
    ApplyTrackList(GetTracks<bool>());
    ApplyTrackList(GetTracks<AsciiString>());
    ApplyTrackList(GetTracks<Vector3>());
    ApplyTrackList(GetTracks<Vector2>());
    ApplyTrackList(GetTracks<float>());
    ApplyTrackList(GetTracks<Rotation>());
    ApplyTrackList(GetTracks<int32_t>());
    ApplyTrackList(GetTracks<Colour>());
}

template <typename T>
void UIAnimation::ApplyTrackList(UIAnimationTrackList<T>& tracks) {
    if (delayLeftSeconds_ != 0.0f || !component_) return;
    const uint32_t now = timeMs_;
    // By index: a property's change handler may add tracks to this animation.
    for (size_t i = 0; i < tracks.size(); ++i) {
        UIAnimationTrack<T>& track = tracks[i].track;
        const std::vector<UIKeyframe<T>>& keys = track.keyframes;
        if (keys.empty()) continue;
        // Finds the first keyframe later than now, which relies on keyframes in ascending time.
        // With keys at 0, 500 and 1000 and now 500, next is 2: a keyframe counts as reached on its
        // own millisecond.
        size_t next = 0;
        while (next < keys.size() && keys[next].timeMs <= now) ++next;
        const bool atEnd = next == keys.size();
        if (atEnd) next = keys.size() - 1;
        const bool hasPrev = !atEnd && next > 0;

        if (!track.property) {
            // The lookup is kept until SetComponent clears it. A failed one is repeated on each
            // pass, so a property that appears later is still picked up.
            track.property = component_->FindProperty<T>(tracks[i].name.CStr());
            // A track naming a property the component lacks animates nothing.
            if (!track.property) continue;
            track.enabledFlag = IsEnabledName(tracks[i].name) ? 1 : 0;
            track.ghostValue = track.property->GetValue();
        } else if (timeSeconds_ == 0.0f) {
            // At time 0 a play or a repeat is starting, so the ghost blend begins from whatever
            // value the property has now.
            track.ghostValue = track.property->GetValue();
        }
        // "enabled" is left alone until its first keyframe; a lone keyframe
        // applies once reached.
        if (track.enabledFlag && !atEnd && !hasPrev) continue;

        T value;
        if (atEnd) {
            value = keys.back().value;
        } else if (hasPrev) {
            const UIKeyframe<T>& a = keys[next - 1];
            const UIKeyframe<T>& b = keys[next];
            // The scan guarantees a.timeMs <= now < b.timeMs, so the divisor is above 0 and t
            // stays below 1. Keys at 500 and 1000 with now 600 give 0.2.
            const float t = static_cast<float>(now - a.timeMs) / static_cast<float>(b.timeMs - a.timeMs);
            value = BlendTrackValue(a.value, b.value, Interpolate(a.interpolation, t));
        } else if (hasGhostFrame_) {
            // Before the first keyframe the blend runs from the captured value, over the time from
            // 0 to that keyframe: a first key at 400 and now 100 give 0.25. That key is later than
            // now, so the divisor is not 0.
            const float t = static_cast<float>(now) / static_cast<float>(keys[next].timeMs);
            value =
                BlendTrackValue(track.ghostValue, keys[next].value, Interpolate(track.ghostInterpolation, t));
        } else {
            // Without a ghost frame the first keyframe's value already holds before its time.
            value = keys[next].value;
        }
        // Has to stay the last use of track and keys in the pass: if the change handler adds a
        // track, the vector may reallocate and both references would dangle.
        track.property->SetValue(value);
    }
}

void UIAnimation::Update(float dt, int32_t force) {
    if (force == 0 && !playing_) return;
    // A pose, or a step still inside the start delay, tells the debugger nothing.
    if (!UpdateClock(dt, force) || force != 0) return;
    UIManager& ui = UIManager::GetInstance();
    if (component_ && ui.IsDebuggerActive() && ui.IsWatched(component_)) {
        // Read after the step, so the step that ends play reports a stop instead of progress.
        if (playing_)
            ReportAnimationProgress(ui.GetDebugChannel(), component_->GetPath().CStr(), name_.CStr(),
                                    static_cast<int32_t>(timeMs_));
        else
            ReportAnimationStopped(ui.GetDebugChannel(), component_->GetPath().CStr(), name_.CStr());
    }
}

bool UIAnimation::UpdateClock(float dt, int32_t force) {
    if (force == 1) playing_ = false;
    if (delayLeftSeconds_ != 0.0f) {
        // The step that ends the delay still advances the clock by all of dt.
        delayLeftSeconds_ = NonNegative(delayLeftSeconds_ - dt);
        delayLeftMs_ = UISecondsToMs(delayLeftSeconds_);
        if (delayLeftSeconds_ != 0.0f) return false;
    }
    if (force != 0) {
        // A pose sets an absolute time instead of adding to the clock, and it fires no events.
        SetClock(force == 1 ? NonNegative(dt) : 0.0f);
        EndOfPlay();
        return true;
    }
    const float oldSeconds = timeSeconds_;
    const uint32_t oldMs = timeMs_;
    const float newSeconds = NonNegative(oldSeconds + dt);
    const uint32_t newMs = UISecondsToMs(newSeconds);
    // The first step fires even if it rounds to 0 ms, so events at time 0 are not missed. Later
    // steps too short to change the millisecond are skipped, while their seconds still add up.
    if (oldSeconds == 0.0f || newMs > oldMs) FireEvents(oldSeconds, oldMs, newMs);
    timeSeconds_ = newSeconds;
    timeMs_ = newMs;
    EndOfPlay();
    return true;
}

// The window leaves out oldMs and includes newMs, so neighbouring steps do not both fire an event
// on their boundary: a step from 100 to 116 fires 116 but not 100. Events at 0 lie outside any
// such window and need the extra test.
void UIAnimation::FireEvents(float oldSeconds, uint32_t oldMs, uint32_t newMs) {
    for (const EventKeyframe& event : eventKeyframes_) {
        const bool fires =
            (oldSeconds == 0.0f && event.timeMs == 0) || (oldMs < event.timeMs && event.timeMs <= newMs);
        if (!fires || event.commands.empty()) continue;
        // The queue gets its own copy: this animation may be replaced or
        // destroyed before the list runs.
        auto* list = new UICommandList();
        for (const EventCommand& command : event.commands) list->AppendCommand(command);
        list->SetOwner(component_);
        UIManager::GetInstance().QueueOwnedCommandList(list, this);
    }
}

void UIAnimation::EndOfPlay() {
    if (timeMs_ < durationMs_) return;
    // The counter holds the repeats after the first pass: a loop count of 2 plays three times. A
    // negative count is never lowered and so repeats without end.
    if (loopsLeft_ == 0) {
        playing_ = false;
        return;
    }
    // Landing exactly on the end holds the last pose for one step.
    if (timeMs_ > durationMs_) {
        if (loopsLeft_ >= 1) --loopsLeft_;
        // The overshoot is dropped: with a duration of 1000, a step to 1010 restarts at 0, not at
        // 10.
        SetClock(0.0f);
    }
}

// Jumps the clock to the end without firing the events in between or writing a property; the last
// pose shows at the next ApplyTracks.
void UIAnimation::Stop() {
    SetClock(NonNegative(static_cast<float>(durationMs_) * 0.001f));
    playing_ = false;
    UIManager& ui = UIManager::GetInstance();
    if (ui.IsDebuggerActive())
        ReportAnimationStopped(ui.GetDebugChannel(), component_ ? component_->GetPath().CStr() : "",
                               name_.CStr());
}

void UIAnimation::SetTime(float seconds) {
    SetClock(NonNegative(seconds));
}

void UIAnimation::SetClock(float seconds) {
    timeSeconds_ = seconds;
    timeMs_ = UISecondsToMs(seconds);
}

// The duration only grows. Adding an event keyframe calls this, but adding keyframes to a track
// from GetTracks or EnsureTrack does not, so that code must do it.
void UIAnimation::ExtendTimeRange(uint32_t ms) {
    if (ms > durationMs_) durationMs_ = ms;
}

// Events keep the order they were added in and need no sorting, because FireEvents scans the whole
// list.
void UIAnimation::AddEventKeyframe(float seconds, const EventCommandList& calls) {
    const uint32_t ms = UISecondsToMs(seconds);
    eventKeyframes_.push_back({ms, calls});
    ExtendTimeRange(ms);
}

void UIAnimation::SetComponent(Component* component) {
    component_ = component;
    if (component_ && playing_) component_->MarkUpdateNeeded();
    auto forget = [](auto& tracks) {
        // The cached properties belong to the previous component; kept, they would send this
        // animation's values there.
        for (auto& entry : tracks) entry.track.property = nullptr;
    };
    // The fold visits all lists in the tuple, so a newly added value type is covered here without
    // a change.
    std::apply([&forget](auto&... lists) { (forget(lists), ...); }, tracks_);
}

uint32_t UIAnimation::GetTrackCount() const {
    size_t count = 0;
    std::apply([&count](const auto&... lists) { ((count += lists.size()), ...); }, tracks_);
    return static_cast<uint32_t>(count);
}

AsciiString UIAnimation::Dump() const {
    TextBuffer out(1024);
    out.Append("UIAnimation(");
    out.AppendString(name_);
    out.Append(")\nTrackCount : ");
    out.AppendUnsigned(GetTrackCount());
    std::apply([&out](const auto&... lists) { (DumpTracks(out, lists), ...); }, tracks_);
    out.Append("EventsCount: ");
    out.AppendUnsigned(static_cast<unsigned long>(eventKeyframes_.size()));
    for (const EventKeyframe& event : eventKeyframes_) {
        out.Append("EventKeyframe, time: ");
        out.AppendUnsigned(event.timeMs);
        if (event.commands.empty()) {
            out.Append(" No Commands\n");
            continue;
        }
        out.Append("\n{\n");
        for (const EventCommand& command : event.commands) {
            out.Append("    ");
            out.AppendString(command.name);
            out.Append("(");
            for (size_t i = 0; i < command.parameters.size(); ++i) {
                if (i > 0) out.Append(", ");
                out.AppendString(command.parameters[i]);
            }
            out.Append(")\n");
        }
        out.Append("}\n");
    }
    return out.ToString();
}

}  // namespace Gantry
