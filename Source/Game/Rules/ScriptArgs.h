// Script arguments: the JSON object the game model writes for a script call,
// read through the engine's checked JSON reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "engine/core/io/JsonReader.h"

namespace Tunemoor {

// The name "public_check" echoes: what its reply element has room for.
constexpr size_t kMaxPublicCheckNameBytes = 235;

// Parses the argument text into `value`. An empty text is an object without
// members. False when the text is not JSON or not an object; `value` is then
// null.
bool ParseScriptArguments(Json::Value& value, const char* text);

class ScriptArgs {
public:
    ScriptArgs() = default;

    // False (and every member absent) when the text does not parse.
    bool Parse(const char* text);
    const Json::Value& GetValue() const { return fields_.GetValue(); }

    bool Has(const char* key) const { return fields_.Has(key); }
    // Each reader gives the default when the member is absent. A number or
    // boolean read as text gives its text; a fraction or boolean read as an
    // integer its whole part. Any other member of the wrong type, or a number
    // outside the 32-bit range, gives the default too and marks the
    // arguments bad.
    std::string GetString(const char* key, const char* defaultValue = "");
    int32_t GetInt(const char* key, int32_t defaultValue = 0);
    bool GetBool(const char* key, bool defaultValue = false);

    // True after any reader met a bad member; the first one is kept.
    bool HasBadMember() const { return fields_.HasBadMember(); }
    const std::string& GetBadMember() const { return fields_.GetBadMember(); }

private:
    Gantry::JsonObjectReader fields_;
};

}  // namespace Tunemoor
