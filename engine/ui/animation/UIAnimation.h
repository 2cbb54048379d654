// One named, keyframed animation of a component: a clock with a start delay
// and repeats, typed property tracks and event keyframes whose commands run
// after the frame's update.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/core/text/AsciiString.h"
#include "engine/ui/EventCommand.h"
#include "engine/ui/animation/UIAnimationTrack.h"

namespace Gantry {

class Component;

// Seconds to milliseconds, rounding half up; negative and NaN give 0, huge values saturate.
uint32_t UISecondsToMs(float seconds);

class UIAnimation {
public:
    struct EventKeyframe {
        uint32_t timeMs = 0;
        EventCommandList commands;
    };

    UIAnimation() = default;
    UIAnimation(Component* component, const AsciiString& name);
    // A copy has its own identity: lists the original queued stay the original's.
    UIAnimation(const UIAnimation& other) = default;
    UIAnimation& operator=(const UIAnimation&) = delete;
    ~UIAnimation();

    bool IsPlaying() const { return playing_; }
    void Play(uint32_t delayMs, bool silent);
    void Start(uint32_t delayMs) { Play(delayMs, false); }
    void ApplyTracks();
    // force 0 steps the clock; 1 poses it at dt (and stops play); others pose it at 0.
    void Update(float dt, int32_t force);
    void Stop();
    bool IsFinished() const { return timeMs_ >= durationMs_; }
    float GetDuration() const { return static_cast<float>(durationMs_) * 0.001f; }
    void SetTime(float seconds);
    float GetTime() const { return timeSeconds_; }
    void SetLoopCount(int32_t count) { loopCount_ = count; }
    void ExtendTimeRange(uint32_t ms);
    void AddEventKeyframe(float seconds, const EventCommandList& calls);
    // Re-owns the animation; tracks look their properties up again on the new component.
    void SetComponent(Component* component);
    AsciiString Dump() const;

    template <typename T>
    UIAnimationTrackList<T>& GetTracks() {
        return std::get<UIAnimationTrackList<T>>(tracks_);
    }
    template <typename T>
    UIAnimationTrack<T>* FindTrack(const AsciiString& property);
    template <typename T>
    UIAnimationTrack<T>& EnsureTrack(const AsciiString& property);
    uint32_t GetTrackCount() const;

    const AsciiString& GetName() const { return name_; }
    const AsciiString& GetNextAnimation() const { return nextAnimation_; }
    void SetNextAnimation(const AsciiString& name) { nextAnimation_ = name; }
    bool HasGhostFrame() const { return hasGhostFrame_; }
    void SetGhostFrame(bool value) { hasGhostFrame_ = value; }
    Component* GetComponent() const { return component_; }
    int32_t GetLoopCount() const { return loopCount_; }
    int32_t GetLoopsLeft() const { return loopsLeft_; }
    uint32_t GetTimeMs() const { return timeMs_; }
    uint32_t GetDurationMs() const { return durationMs_; }
    float GetDelayLeft() const { return delayLeftSeconds_; }
    const std::vector<EventKeyframe>& GetEventKeyframes() const { return eventKeyframes_; }

private:
    template <typename T>
    void ApplyTrackList(UIAnimationTrackList<T>& tracks);
    void SetClock(float seconds);
    void FireEvents(float oldSeconds, uint32_t oldMs, uint32_t newMs);
    void EndOfPlay();

    bool playing_ = false;
    float timeSeconds_ = 0.0f;
    uint32_t timeMs_ = 0;
    int32_t loopCount_ = 0;
    int32_t loopsLeft_ = 0;
    uint32_t durationMs_ = 0;
    AsciiString name_;
    AsciiString nextAnimation_;
    bool hasGhostFrame_ = false;
    uint32_t delayMs_ = 0;
    float delayLeftSeconds_ = 0.0f;
    uint32_t delayLeftMs_ = 0;
    // False while the start delay still runs.
    bool UpdateClock(float dt, int32_t force);
    Component* component_ = nullptr;
    std::tuple<UIAnimationTrackList<bool>, UIAnimationTrackList<AsciiString>, UIAnimationTrackList<Vector3>,
               UIAnimationTrackList<Vector2>, UIAnimationTrackList<float>, UIAnimationTrackList<Rotation>,
               UIAnimationTrackList<int32_t>, UIAnimationTrackList<Colour>>
        tracks_;
    std::vector<EventKeyframe> eventKeyframes_;
};

template <typename T>
UIAnimationTrack<T>* UIAnimation::FindTrack(const AsciiString& property) {
    for (auto& entry : GetTracks<T>())
        if (AsciiString::Compare(entry.name, property) == 0) return &entry.track;
    return nullptr;
}

template <typename T>
UIAnimationTrack<T>& UIAnimation::EnsureTrack(const AsciiString& property) {
    if (UIAnimationTrack<T>* found = FindTrack<T>(property)) return *found;
    auto& list = GetTracks<T>();
    list.push_back({property, {}});
    return list.back().track;
}

}  // namespace Gantry
