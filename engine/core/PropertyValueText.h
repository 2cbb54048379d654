// Text forms of UI property values, as screen files and commands write them:
// floats at five decimals without trailing zeros, vectors as comma-separated
// floats, colours as "r,g,b,a", bools as "True"/"False" (read ignoring case).
#pragma once

#include <cstdint>

#include "engine/core/AsciiString.h"
#include "engine/core/Colour.h"
#include "engine/core/Vector.h"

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

}  // namespace Gantry
