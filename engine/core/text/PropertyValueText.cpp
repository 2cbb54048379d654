/*
 * Converts property values to text and back through overloads chosen by the value's type.
 * Formatters replace the whole of `out`, and vectors are built by appending floats with commas
 * between them. The numeric parsers fill a local that starts at its default, let sscanf overwrite
 * the parts it can match, and assign `out` at the end, so the old content of `out` never shows
 * through a partial match.
 */
#include "engine/core/text/PropertyValueText.h"

#include <strings.h>

#include <cstdio>

#include "engine/core/text/Format.h"

namespace Gantry {

namespace {

// Appends without clearing so that the vector formatters can chain calls; callers clear `out`
// before the first one.
void AppendFloat(float value, AsciiString& out) {
    char buffer[64];
    FormatFloat(buffer, sizeof buffer, value, 5);
    out.Append(buffer);
}

bool IsEmpty(const char* text) {
    return !text || !*text;
}

}  // namespace

AsciiString GetDefaultStringPropertyValue() {
    return AsciiString();
}

int32_t GetDefaultIntPropertyValue() {
    return 0;
}

float GetDefaultFloatPropertyValue() {
    return 0.0f;
}

bool GetDefaultBoolPropertyValue() {
    return false;
}

Colour GetDefaultColourPropertyValue() {
    return kColourWhite;
}

AsciiString FormatColourProperty(const Colour& value) {
    // Four ints of up to 11 characters, three commas and the NUL come to exactly 48 bytes.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", value.r, value.g, value.b, value.a);
    return AsciiString(buffer);
}

void FormatPropertyValue(bool value, AsciiString& out) {
    out = value ? "True" : "False";
}

void FormatPropertyValue(int32_t value, AsciiString& out) {
    // The longest value, "-2147483648", takes 12 bytes with its NUL.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    out = buffer;
}

void FormatPropertyValue(float value, AsciiString& out) {
    out.Clear();
    AppendFloat(value, out);
}

void FormatPropertyValue(const AsciiString& value, AsciiString& out) {
    out = value;
}

void FormatPropertyValue(const Colour& value, AsciiString& out) {
    out = FormatColourProperty(value);
}

void FormatPropertyValue(const Vector2& value, AsciiString& out) {
    out.Clear();
    AppendFloat(value.x, out);
    out.AppendChar(',');
    AppendFloat(value.y, out);
}

void FormatPropertyValue(const Vector3& value, AsciiString& out) {
    out.Clear();
    AppendFloat(value.x, out);
    out.AppendChar(',');
    AppendFloat(value.y, out);
    out.AppendChar(',');
    AppendFloat(value.z, out);
}

void FormatPropertyValue(const Rotation& value, AsciiString& out) {
    FormatPropertyValue(Vector3{value.x, value.y, value.z}, out);
}

void ParsePropertyValue(const char* text, bool& out) {
    // A text other than "True" in some mix of case, such as "1" or "yes", reads as false.
    out = !IsEmpty(text) && strcasecmp(text, "True") == 0;
}

void ParsePropertyValue(const char* text, int32_t& out) {
    int value = 0;
    // sscanf leaves the 0 in place when no number matches and ignores what follows one, so "12px"
    // gives 12.
    if (!IsEmpty(text)) std::sscanf(text, "%d", &value);
    out = value;
}

void ParsePropertyValue(const char* text, uint32_t& out) {
    unsigned value = 0;
    if (!IsEmpty(text)) std::sscanf(text, "%u", &value);
    out = value;
}

void ParsePropertyValue(const char* text, float& out) {
    float value = 0.0f;
    if (!IsEmpty(text)) std::sscanf(text, "%f", &value);
    out = value;
}

void ParsePropertyValue(const char* text, AsciiString& out) {
    out = text ? text : "";
}

void ParsePropertyValue(const char* text, Colour& out) {
    // White stands in for null or empty text. A short text such as "10,20" gives (10, 20, 0, 0),
    // alpha included.
    if (IsEmpty(text)) {
        out = GetDefaultColourPropertyValue();
        return;
    }
    // Components the text leaves out are 0, as for vectors.
    int r = 0, g = 0, b = 0, a = 0;
    std::sscanf(text, "%d,%d,%d,%d", &r, &g, &b, &a);
    // The casts keep the low eight bits of each component, so 256 becomes 0.
    out = Colour(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                 static_cast<uint8_t>(a));
}

void ParsePropertyValue(const char* text, Vector2& out) {
    Vector2 value;
    // sscanf fills components from the left: "5" sets x and leaves y as Vector2's default
    // construction made it.
    if (!IsEmpty(text)) std::sscanf(text, "%f,%f", &value.x, &value.y);
    out = value;
}

void ParsePropertyValue(const char* text, Vector3& out) {
    Vector3 value;
    if (!IsEmpty(text)) std::sscanf(text, "%f,%f,%f", &value.x, &value.y, &value.z);
    out = value;
}

void ParsePropertyValue(const char* text, Rotation& out) {
    Vector3 value;
    ParsePropertyValue(text, value);
    out = Rotation{value.x, value.y, value.z};
}

}  // namespace Gantry
