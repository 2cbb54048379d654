// Keyframed tracks of one typed component property: the value at a time is
// blended from the keyframes around it along the earlier keyframe's curve.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/BindableProperty.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

template <typename T>
struct UIKeyframe {
    uint32_t timeMs = 0;
    uint32_t interpolation = 0;
    T value{};
};

template <typename T>
struct UIAnimationTrack {
    // Expected in ascending time; the runtime does not sort them.
    std::vector<UIKeyframe<T>> keyframes;
    // Resolved on first application; null while the component lacks the property.
    BindableProperty<T>* property = nullptr;
    uint8_t enabledFlag = 0;
    T ghostValue{};
    uint32_t ghostInterpolation = 0;
};

template <typename T>
struct UIAnimationTrackEntry {
    AsciiString name;
    UIAnimationTrack<T> track;
};

// Tracks of one value type, in the order they were created (names compare exactly).
template <typename T>
using UIAnimationTrackList = std::vector<UIAnimationTrackEntry<T>>;

namespace TrackBlend {

inline float Lerp(float a, float b, float e) {
    return a + e * (b - a);
}

}  // namespace TrackBlend

// The value between keyframe values a and b at eased weight e. Bools and
// strings step: they keep a until the next keyframe is reached.
template <typename T>
T BlendTrackValue(const T& a, const T&, float) {
    return a;
}
template <>
inline float BlendTrackValue<float>(const float& a, const float& b, float e) {
    return TrackBlend::Lerp(a, b, e);
}
template <>
inline Vector2 BlendTrackValue<Vector2>(const Vector2& a, const Vector2& b, float e) {
    return {TrackBlend::Lerp(a.x, b.x, e), TrackBlend::Lerp(a.y, b.y, e)};
}
template <>
inline Vector3 BlendTrackValue<Vector3>(const Vector3& a, const Vector3& b, float e) {
    return {TrackBlend::Lerp(a.x, b.x, e), TrackBlend::Lerp(a.y, b.y, e), TrackBlend::Lerp(a.z, b.z, e)};
}
template <>
inline Rotation BlendTrackValue<Rotation>(const Rotation& a, const Rotation& b, float e) {
    // Angles are blended as plain numbers: 350 to 10 turns the long way round.
    Rotation r;
    r.x = TrackBlend::Lerp(a.x, b.x, e);
    r.y = TrackBlend::Lerp(a.y, b.y, e);
    r.z = TrackBlend::Lerp(a.z, b.z, e);
    return r;
}
template <>
inline int32_t BlendTrackValue<int32_t>(const int32_t& a, const int32_t& b, float e) {
    // The difference is a 32-bit integer: far-apart values wrap.
    const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
    // An overshooting curve may carry the value past the int range.
    return TruncToInt32(static_cast<float>(a) + e * static_cast<float>(difference));
}
template <>
inline Colour BlendTrackValue<Colour>(const Colour& a, const Colour& b, float e) {
    return Colour::Lerp(a, b, 1.0f - e);
}

}  // namespace Gantry
