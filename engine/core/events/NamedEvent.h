// Events sent by name. A sender builds a NamedEvent, sets named arguments and
// sends it; EventDispatcher calls the listeners of that name. Values are kept
// as text with a kind, so any argument can be read back as text.
//
//   Gantry::NamedEvent("songReleased").SetString("genre", "Rock").SetInt("fans", 40).Send();
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

class EventValue {
public:
    enum Kind : int32_t { kNone = 0, kString = 1, kInteger = 2, kFloat = 3 };

    EventValue() = default;
    explicit EventValue(const char* text);  // null is stored as the empty text
    explicit EventValue(int32_t value);     // "%d"
    explicit EventValue(float value);       // "%f"

    Kind GetKind() const { return m_kind; }
    bool HasValue() const { return m_kind != kNone; }
    const AsciiString& GetText() const { return m_text; }
    // Integers and floats parse their text (0 when it does not parse); other
    // kinds give 0. Floats are truncated toward zero.
    int32_t GetInt() const;
    float GetFloat() const;

private:
    Kind m_kind = kNone;
    AsciiString m_text;
};

class NamedEvent {
public:
    explicit NamedEvent(const char* name);

    const char* GetName() const { return m_name.CStr(); }

    // Argument names are case-insensitive (keyed by their name hash); setting
    // one again replaces its value.
    NamedEvent& SetString(const char* argument, const char* text);
    NamedEvent& SetInt(const char* argument, int32_t value);
    NamedEvent& SetFloat(const char* argument, float value);

    // Null when the argument was never set.
    const EventValue* FindArgument(const char* argument) const;
    // The value as text: floats with six decimals, missing arguments empty.
    AsciiString GetString(const char* argument) const;
    int32_t GetInt(const char* argument) const;
    float GetFloat(const char* argument) const;

    // Hands the event to the listeners of its name.
    void Send() const;

private:
    static uint32_t Key(const char* argument);

    AsciiString m_name;
    std::map<uint32_t, EventValue> m_arguments;
};

}  // namespace Gantry
