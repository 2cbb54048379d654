/*
 * Builds events whose arguments are held as text plus a kind, and turns them back into numbers on
 * request. Setters format the value and store it under the hash of the argument's name; getters
 * find it by the same hash and let the kind decide how the text is read. Sending passes the event
 * by reference to the dispatcher, so its listeners run before Send returns.
 */
#include "engine/core/events/NamedEvent.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/events/EventDispatcher.h"
#include "engine/core/text/HashName.h"

namespace Gantry {

namespace {

// Truncation toward zero that stays defined for values outside the range.
int32_t TruncateArgToInt(double value) {
    // Only NaN differs from itself, and casting it to an integer is undefined.
    if (!(value == value)) return 0;
    // Saturates before the cast: a stored 3e9 gives INT32_MAX, -2.7 gives -2.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

float ParseFloat(const AsciiString& text) {
    float value = 0.0f;
    return std::sscanf(text.CStr(), "%f", &value) == 1 ? value : 0.0f;
}

int32_t ParseInt(const AsciiString& text) {
    int value = 0;
    return std::sscanf(text.CStr(), "%d", &value) == 1 ? value : 0;
}

}  // namespace

EventValue::EventValue(const char* text) : m_kind(kString), m_text(text) {}

EventValue::EventValue(int32_t value) : m_kind(kInteger) {
    m_text.AppendInt(value);
}

EventValue::EventValue(float value) : m_kind(kFloat) {
    m_text.AppendFloat(value);
}

int32_t EventValue::GetInt() const {
    switch (m_kind) {
        case kFloat:
            return TruncateArgToInt(ParseFloat(m_text));
        case kInteger:
            return ParseInt(m_text);
        default:
            return 0;
    }
}

float EventValue::GetFloat() const {
    switch (m_kind) {
        case kFloat:
            return ParseFloat(m_text);
        case kInteger:
            // Integers above 2^24 may round: 16777217 comes back as 16777216.
            return static_cast<float>(ParseInt(m_text));
        default:
            return 0.0f;
    }
}

NamedEvent::NamedEvent(const char* name) : m_name(name) {}

uint32_t NamedEvent::Key(const char* argument) {
    return argument != nullptr ? HashNameN(argument, std::strlen(argument)) : 0;
}

NamedEvent& NamedEvent::SetString(const char* argument, const char* text) {
    // Replaces kind and text together, so an argument may change its kind.
    m_arguments[Key(argument)] = EventValue(text);
    return *this;
}

NamedEvent& NamedEvent::SetInt(const char* argument, int32_t value) {
    m_arguments[Key(argument)] = EventValue(value);
    return *this;
}

NamedEvent& NamedEvent::SetFloat(const char* argument, float value) {
    m_arguments[Key(argument)] = EventValue(value);
    return *this;
}

const EventValue* NamedEvent::FindArgument(const char* argument) const {
    auto it = m_arguments.find(Key(argument));
    return it != m_arguments.end() ? &it->second : nullptr;
}

// Numbers go through parse and format again, while a text is copied as it is. The kind matters for
// the other getters: after SetString("fans", "40") this gives "40", but GetInt gives 0.
AsciiString NamedEvent::GetString(const char* argument) const {
    const EventValue* value = FindArgument(argument);
    AsciiString text;
    if (value == nullptr) return text;
    switch (value->GetKind()) {
        case EventValue::kFloat:
            text.AppendFloat(value->GetFloat());
            break;
        case EventValue::kInteger:
            text.AppendInt(value->GetInt());
            break;
        case EventValue::kString:
            text = value->GetText();
            break;
        default:
            break;
    }
    return text;
}

int32_t NamedEvent::GetInt(const char* argument) const {
    // A missing argument and a stored 0 look the same here; FindArgument tells them apart.
    const EventValue* value = FindArgument(argument);
    return value != nullptr ? value->GetInt() : 0;
}

float NamedEvent::GetFloat(const char* argument) const {
    const EventValue* value = FindArgument(argument);
    return value != nullptr ? value->GetFloat() : 0.0f;
}

void NamedEvent::Send() const {
    EventDispatcher::GetInstance().Dispatch(*this);
}

}  // namespace Gantry
