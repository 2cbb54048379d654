// Animations as data: per-SKU definitions with typed property tracks and
// timed event keyframes, filled from the XML form or from screen-file records
// and turned into running animations when a component is built.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/BindableProperty.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"
#include "engine/core/text/PropertyValueText.h"
#include "engine/ui/EventCommand.h"

namespace pugi {
class xml_node;
}

namespace Gantry {

class ComponentTypeDefinition;
struct UIAnimationRecord;

class UIKeyframeDefinitionBase {
public:
    explicit UIKeyframeDefinitionBase(uint32_t type) : typeCode(type) {}
    virtual ~UIKeyframeDefinitionBase() = default;
    virtual void SetValueFromText(const char* text) = 0;

    uint32_t timeMs = 0;
    uint32_t typeCode;
    uint32_t interpolation = 0;
};

template <typename T>
class UIKeyframeDefinition : public UIKeyframeDefinitionBase {
public:
    UIKeyframeDefinition() : UIKeyframeDefinitionBase(PropertyTraits<T>::kType) {}
    UIKeyframeDefinition(uint32_t time, uint32_t curve, const T& v)
        : UIKeyframeDefinitionBase(PropertyTraits<T>::kType), value(v) {
        timeMs = time;
        interpolation = curve;
    }
    void SetValueFromText(const char* text) override { ParsePropertyValue(text, value); }

    T value{};
};

class UIAnimationTrackDefinitionBase {
public:
    explicit UIAnimationTrackDefinitionBase(uint32_t type) : typeCode(type) {}
    virtual ~UIAnimationTrackDefinitionBase() = default;

    virtual uint32_t GetKeyframeCount() const = 0;
    virtual const UIKeyframeDefinitionBase* GetKeyframe(uint32_t index) const = 0;
    virtual void SortKeyframes() = 0;
    virtual void RemoveKeyframe(uint32_t index) = 0;
    uint32_t GetGhostInterpolation() const { return ghostInterpolation; }
    void SetGhostInterpolation(uint32_t curve) { ghostInterpolation = curve; }

    uint32_t typeCode;
    AsciiString propertyName;
    uint32_t ghostInterpolation = 0;
};

template <typename T>
class UIAnimationTrackDefinition : public UIAnimationTrackDefinitionBase {
public:
    UIAnimationTrackDefinition() : UIAnimationTrackDefinitionBase(PropertyTraits<T>::kType) {}

    uint32_t GetKeyframeCount() const override { return static_cast<uint32_t>(keyframes.size()); }
    // Null for an index outside the track.
    const UIKeyframeDefinitionBase* GetKeyframe(uint32_t index) const override {
        return index < keyframes.size() ? &keyframes[index] : nullptr;
    }
    void SortKeyframes() override;
    void RemoveKeyframe(uint32_t index) override {
        if (index < keyframes.size()) keyframes.erase(keyframes.begin() + index);
    }

    CachedVector<UIKeyframeDefinition<T>> keyframes;
};

struct UIEventKeyframeDefinition {
    uint32_t timeMs = 0;
    EventCommandList commands;
};

// Tracks of one value type in the order their names were first used; names
// compare exactly.
template <typename T>
using UITrackDefinitionList = CachedVector<UIAnimationTrackDefinition<T>>;

class UIAnimationDefinition {
public:
    UIAnimationDefinition() = default;
    explicit UIAnimationDefinition(const ComponentTypeDefinition* owner) : ownerType(owner) {}

    template <typename T>
    UITrackDefinitionList<T>& GetTracks() {
        return std::get<UITrackDefinitionList<T>>(tracks);
    }
    template <typename T>
    const UITrackDefinitionList<T>& GetTracks() const {
        return std::get<UITrackDefinitionList<T>>(tracks);
    }
    template <typename T>
    UIAnimationTrackDefinition<T>* FindTrack(std::string_view property);
    // Finds or creates the track of that property and type.
    template <typename T>
    UIAnimationTrackDefinition<T>& EnsureTrack(std::string_view property);

    // The event keyframe at exactly this time, made when absent.
    UIEventKeyframeDefinition& EnsureEventKeyframe(uint32_t timeMs);

    // Copies one animation variant of a screen file (loop, follow-up, ghost
    // flag, tracks with keyframes, event keyframes).
    void ReadScreenRecord(const UIAnimationRecord& record);

    int32_t loopCount = 0;
    AsciiString name;
    AsciiString skuName;
    AsciiString nextAnimation;
    std::tuple<UITrackDefinitionList<bool>, UITrackDefinitionList<AsciiString>,
               UITrackDefinitionList<Vector3>, UITrackDefinitionList<Vector2>, UITrackDefinitionList<float>,
               UITrackDefinitionList<Rotation>, UITrackDefinitionList<int32_t>, UITrackDefinitionList<Colour>>
        tracks;
    CachedVector<UIEventKeyframeDefinition> eventKeyframes;
    const ComponentTypeDefinition* ownerType = nullptr;
    uint32_t hasGhostFrame = 0;
};

// Fills a definition from an "animation" element. The caller has set the
// name, the SKU name and the owner type, whose property definitions give each
// animated property its type.
// The variants of one animation name, one per SKU name.
using UIAnimationVariants = CachedVector<UIAnimationDefinition>;

void UiAnimationLoader(UIAnimationDefinition& definition, const pugi::xml_node& element);

// Milliseconds of a "keyframe" or "keyframeEvent": "timeMillis" first, else
// "time" in seconds rounded half up, else 0.
uint32_t ReadKeyframeTimeMs(const pugi::xml_node& element);

// ---- templates -----------------------------------------------------------------

template <typename T>
void UIAnimationTrackDefinition<T>::SortKeyframes() {
    std::sort(keyframes.begin(), keyframes.end(),
              [](const UIKeyframeDefinition<T>& a, const UIKeyframeDefinition<T>& b) {
                  return a.timeMs < b.timeMs;
              });
}

template <typename T>
UIAnimationTrackDefinition<T>* UIAnimationDefinition::FindTrack(std::string_view property) {
    for (auto& track : GetTracks<T>()) {
        if (track.propertyName.View() == property) return &track;
    }
    return nullptr;
}

template <typename T>
UIAnimationTrackDefinition<T>& UIAnimationDefinition::EnsureTrack(std::string_view property) {
    if (auto* found = FindTrack<T>(property)) return *found;
    auto& list = GetTracks<T>();
    list.emplace_back();
    list.back().propertyName = property;
    return list.back();
}

}  // namespace Gantry
