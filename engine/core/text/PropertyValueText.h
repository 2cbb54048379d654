// Text forms of UI property values, as screen files and commands write them:
// floats at five decimals without trailing zeros, vectors as comma-separated
// floats, colours as "r,g,b,a", bools as "True"/"False" (read ignoring case).
#pragma once

#include <cstdint>

#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

// Property-type codes stored in every bindable property.
enum PropertyTypeCode : uint32_t {
    kPropertyTypeBool = 1,
    kPropertyTypeString = 2,
    kPropertyTypeVector3 = 3,
    kPropertyTypeVector2 = 4,
    kPropertyTypeFloat = 5,
    kPropertyTypeRotation = 6,
    kPropertyTypeInt = 7,
    kPropertyTypeColour = 8,
    kPropertyTypeConstructing = 255,
    kPropertyTypeNone = 255,  // the answer of every failed type lookup
};

AsciiString GetDefaultStringPropertyValue();
int32_t GetDefaultIntPropertyValue();
float GetDefaultFloatPropertyValue();
bool GetDefaultBoolPropertyValue();
Colour GetDefaultColourPropertyValue();  // white

AsciiString FormatColourProperty(const Colour& value);

void FormatPropertyValue(bool value, AsciiString& out);
void FormatPropertyValue(int32_t value, AsciiString& out);
void FormatPropertyValue(float value, AsciiString& out);
void FormatPropertyValue(const AsciiString& value, AsciiString& out);
void FormatPropertyValue(const Colour& value, AsciiString& out);
void FormatPropertyValue(const Vector2& value, AsciiString& out);
void FormatPropertyValue(const Vector3& value, AsciiString& out);
void FormatPropertyValue(const Rotation& value, AsciiString& out);

// A null or empty text gives the type's default; so does a text that does
// not start with a number where one is expected.
void ParsePropertyValue(const char* text, bool& out);
void ParsePropertyValue(const char* text, int32_t& out);
void ParsePropertyValue(const char* text, uint32_t& out);
void ParsePropertyValue(const char* text, float& out);
void ParsePropertyValue(const char* text, AsciiString& out);
void ParsePropertyValue(const char* text, Colour& out);
void ParsePropertyValue(const char* text, Vector2& out);
void ParsePropertyValue(const char* text, Vector3& out);
void ParsePropertyValue(const char* text, Rotation& out);

// Calls f.template operator()<T>() with the value type of a property type
// code; false for a code outside the eight types.
template <typename F>
bool ForPropertyType(uint32_t code, F&& f) {
    switch (code) {
        case kPropertyTypeBool:
            f.template operator()<bool>();
            return true;
        case kPropertyTypeString:
            f.template operator()<AsciiString>();
            return true;
        case kPropertyTypeVector3:
            f.template operator()<Vector3>();
            return true;
        case kPropertyTypeVector2:
            f.template operator()<Vector2>();
            return true;
        case kPropertyTypeFloat:
            f.template operator()<float>();
            return true;
        case kPropertyTypeRotation:
            f.template operator()<Rotation>();
            return true;
        case kPropertyTypeInt:
            f.template operator()<int32_t>();
            return true;
        case kPropertyTypeColour:
            f.template operator()<Colour>();
            return true;
        default:
            return false;
    }
}

}  // namespace Gantry
