/*
 * Fills an animation definition from one of two sources, an XML element or a screen record.
 * UiAnimationLoader reads the attributes, then walks the child elements in document order; the
 * owner type's property definitions decide which typed track a keyframe value goes to.
 * ReadScreenRecord gets its tracks already split by type and copies them list by list. Both paths
 * append keyframes to what the definition already holds, so loading twice into the same one adds
 * the keyframes again.
 */
#include "engine/ui/animation/UIAnimationDefinition.h"
#include "engine/core/text/PropertyValueText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

#include "engine/ui/PropertyTypes.h"
#include "engine/ui/animation/InterpolationCurves.h"
#include "engine/ui/definitions/UIScreenFile.h"

namespace Gantry {

namespace {

// Null means the attribute is absent, while an empty one gives an empty string. CurveOf and the
// ghost flag depend on that difference; AnimationHasText treats both as nothing.
const char* AnimationAttribute(const pugi::xml_node& element, const char* name) {
    const pugi::xml_attribute a = element.attribute(name);
    return a ? a.value() : nullptr;
}

bool AnimationHasText(const char* text) {
    return text != nullptr && text[0] != '\0';
}

// A missing attribute gives 0, and so does text that does not start with a number. "forever"
// becomes -1, a count UIAnimation never runs down.
int32_t ParseLoop(const char* text) {
    if (text == nullptr) return 0;
    if (std::strcmp(text, "forever") == 0) return -1;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    // long may be wider than 32 bits, so the value is clamped before the cast instead of losing
    // its upper bits.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// No attribute means linear. A misspelt name gives -1, which ReadKeyframe casts to the largest
// unsigned number, and Interpolate then leaves the progress unchanged.
int32_t CurveOf(const pugi::xml_node& element) {
    const char* text = AnimationAttribute(element, "interpolation");
    return text ? ParseInterpolation(text) : kInterpolationLinear;
}

// Type 0 stands for both a missing property attribute and a name the owner type does not define.
uint32_t PropertyTypeOf(const UIAnimationDefinition& definition, const char* property) {
    if (property == nullptr) return 0;
    const PropertyDefinition* p = FindPropertyDefinition(definition.ownerType, property);
    return p ? p->type : 0;
}

void ReadCommand(const pugi::xml_node& element, EventCommand& command) {
    command.name = AnimationAttribute(element, "name");
    for (pugi::xml_node p = element.child("parameter"); p; p = p.next_sibling("parameter")) {
        command.parameters.emplace_back(AnimationAttribute(p, "value"));
    }
}

void ReadKeyframe(UIAnimationDefinition& definition, const pugi::xml_node& keyframe) {
    // Read once from the keyframe element and shared by all the values inside it.
    const uint32_t time = ReadKeyframeTimeMs(keyframe);
    for (pugi::xml_node child = keyframe.first_child(); child; child = child.next_sibling()) {
        // pugixml also lists text and comments as children, and those carry no attributes to read.
        if (child.type() != pugi::node_element) continue;
        const bool isValue = std::strcmp(child.name(), "keyframeValue") == 0;
        const bool isGhost = std::strcmp(child.name(), "ghostKeyframe") == 0;
        if (!isValue && !isGhost) continue;
        const char* property = AnimationAttribute(child, "property");
        const uint32_t type = PropertyTypeOf(definition, property);
        const uint32_t curve = static_cast<uint32_t>(CurveOf(child));
        // Turns the run-time type number into the template argument T, so one body serves all
        // value types and EnsureTrack picks the matching list.
        ForPropertyType(type, [&]<typename T>() {
            auto& track = definition.EnsureTrack<T>(property);
            if (isGhost) {
                // A ghost element adds no keyframe. It only sets the curve used between the
                // property's starting value and the first real keyframe.
                track.SetGhostInterpolation(curve);
                return;
            }
            UIKeyframeDefinition<T> frame;
            frame.timeMs = time;
            frame.interpolation = curve;
            frame.SetValueFromText(AnimationAttribute(child, "value"));
            // Keyframes stay in document order and are not sorted here, while the scan that plays
            // them needs ascending times.
            track.keyframes.push_back(std::move(frame));
        });
    }
}

void ReadKeyframeEvent(UIAnimationDefinition& definition, const pugi::xml_node& element) {
    // Elements with equal times share one event keyframe, and their commands run together in
    // document order. The reference stays valid because nothing below adds another event keyframe.
    UIEventKeyframeDefinition& event = definition.EnsureEventKeyframe(ReadKeyframeTimeMs(element));
    const char* type = AnimationAttribute(element, "type");
    if (AnimationHasText(type)) {
        EventCommand command;
        // The type attribute is a short form for a single command, placed ahead of the command
        // child elements. "sound" becomes PlaySound with param as its argument, and any other text
        // gets the placeholder name.
        command.name = std::strcmp(type, "sound") == 0 ? "PlaySound" : "~EMPTY~";
        const char* param = AnimationAttribute(element, "param");
        if (AnimationHasText(param)) command.parameters.emplace_back(param);
        event.commands.push_back(std::move(command));
    }
    for (pugi::xml_node c = element.child("command"); c; c = c.next_sibling("command")) {
        EventCommand command;
        ReadCommand(c, command);
        event.commands.push_back(std::move(command));
    }
}

// Out of line: an animation fills one or two of its eight track lists, and
// the checks of the other six then take a few bytes of code each.
template <typename T, typename R>
[[gnu::noinline]] void CopyTrackRecordsOf(UIAnimationDefinition& definition,
                                          const RecordList<UITrackRecord<R>>& records) {
    for (const UITrackRecord<R>& record : records) {
        // A record without keyframes creates no track, and its ghost curve is dropped with it.
        if (record.keyframes.empty()) continue;
        auto& track = definition.EnsureTrack<T>(record.propertyName.View());
        track.SetGhostInterpolation(record.ghostInterpolation);
        // Counts the keyframes already present as well, so the appends below do not reallocate.
        track.keyframes.reserve(track.keyframes.size() + record.keyframes.size());
        for (const UIKeyframeRecord<R>& k : record.keyframes) {
            ConvertScreenKeyframe(k, track.keyframes.emplace_back());
        }
    }
}

// The caller names T, the type stored in the definition, and R is deduced from the record list, so
// the two may differ.
template <typename T, typename R>
[[gnu::always_inline]] inline void CopyTrackRecords(UIAnimationDefinition& definition,
                                                    const RecordList<UITrackRecord<R>>& records) {
    if (!records.empty()) [[unlikely]]
        CopyTrackRecordsOf<T>(definition, records);
}

// Event keyframes, out of line for the same reason: most animations have none.
[[gnu::noinline]] void CopyEventKeyframes(UIAnimationDefinition& definition,
                                          const RecordList<UIEventKeyframeRecord>& records) {
    definition.eventKeyframes.reserve(definition.eventKeyframes.size() + records.size());
    for (const UIEventKeyframeRecord& k : records) {
        // Adds one entry for each record without looking for an equal time, unlike
        // EnsureEventKeyframe on the XML path.
        UIEventKeyframeDefinition& event = definition.eventKeyframes.emplace_back();
        event.timeMs = k.time;
        AppendScreenCommands(k.event.commands, event.commands);
    }
}

}  // namespace

// timeMillis wins when both attributes have text, and with neither the time is 0.
uint32_t ReadKeyframeTimeMs(const pugi::xml_node& element) {
    const char* millis = AnimationAttribute(element, "timeMillis");
    if (AnimationHasText(millis)) {
        const unsigned long long value = std::strtoull(millis, nullptr, 10);
        return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
    }
    const char* seconds = AnimationAttribute(element, "time");
    if (AnimationHasText(seconds)) {
        const float s = static_cast<float>(std::strtod(seconds, nullptr));
        // Adding a half and taking the floor rounds to the nearest millisecond: "1.5" gives 1500.5
        // and then 1500. The sum is done in double, where UINT32_MAX is exact and the limit below
        // can be compared directly.
        const double ms = std::floor(static_cast<double>(s) * 1000.0 + 0.5);
        if (!(ms > 0.0)) return 0;  // negative and NaN
        return ms >= static_cast<double>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(ms);
    }
    return 0;
}

// The returned reference lasts only until the next event keyframe is added, since the vector may
// move its elements.
UIEventKeyframeDefinition& UIAnimationDefinition::EnsureEventKeyframe(uint32_t timeMs) {
    for (UIEventKeyframeDefinition& e : eventKeyframes) {
        if (e.timeMs == timeMs) return e;
    }
    eventKeyframes.push_back({timeMs, {}});
    return eventKeyframes.back();
}

void UiAnimationLoader(UIAnimationDefinition& definition, const pugi::xml_node& element) {
    definition.loopCount = ParseLoop(AnimationAttribute(element, "loop"));
    const char* next = AnimationAttribute(element, "nextAnimation");
    if (AnimationHasText(next)) definition.nextAnimation = next;
    const char* ghost = AnimationAttribute(element, "hasGhostFrame");
    // Without the attribute hasGhostFrame keeps its earlier value, so absent and an explicit false
    // can be told apart.
    if (ghost) {
        bool flag = false;
        ParsePropertyValue(ghost, flag);
        definition.hasGhostFrame = flag ? 1 : 0;
    }
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "keyframe") == 0) {
            ReadKeyframe(definition, child);
        } else if (std::strcmp(child.name(), "keyframeEvent") == 0) {
            ReadKeyframeEvent(definition, child);
        }
    }
}

// The loop count, next animation and ghost flag are overwritten, while tracks and events are
// appended. Each typed list in the record needs its own line here, or its tracks are silently left
// out.
void UIAnimationDefinition::ReadScreenRecord(const UIAnimationRecord& record) {
    loopCount = record.loopCount;
    nextAnimation = record.nextAnimation.View();
    hasGhostFrame = record.hasGhostFrame;
    CopyTrackRecords<bool>(*this, record.boolTracks);
    CopyTrackRecords<AsciiString>(*this, record.stringTracks);
    CopyTrackRecords<Vector3>(*this, record.vector3Tracks);
    CopyTrackRecords<Vector2>(*this, record.vector2Tracks);
    CopyTrackRecords<float>(*this, record.floatTracks);
    CopyTrackRecords<Rotation>(*this, record.rotationTracks);
    CopyTrackRecords<int32_t>(*this, record.intTracks);
    CopyTrackRecords<Colour>(*this, record.colourTracks);
    if (!record.eventTrack.keyframes.empty()) [[unlikely]]
        CopyEventKeyframes(*this, record.eventTrack.keyframes);
}

}  // namespace Gantry
