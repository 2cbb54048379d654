// Script arguments: the JSON object the game model writes for a script call.
// JsonCpp throws on some conversions, so every read here checks the member's
// type first and reports a wrong type instead of converting.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

// Parses the argument text into `value`. An empty text is an object without
// members. False when the text is not JSON or not an object; `value` is then
// null.
bool ParseScriptArguments(Json::Value& value, const char* text);

class ScriptArgs {
public:
    ScriptArgs() = default;

    // False (and every member absent) when the text does not parse.
    bool Parse(const char* text);
    const Json::Value& GetValue() const { return value_; }

    bool Has(const char* key) const;
    // Each reader gives the default when the member is absent. A member of
    // the wrong type, or a number outside the 32-bit range, gives the default
    // too and marks the arguments bad, so a handler can refuse the call.
    std::string GetString(const char* key, const char* defaultValue = "");
    int32_t GetInt(const char* key, int32_t defaultValue = 0);
    bool GetBool(const char* key, bool defaultValue = false);

    // True after any reader met a member of the wrong type.
    bool HasBadMember() const { return !badMember_.empty(); }
    const std::string& GetBadMember() const { return badMember_; }

private:
    const Json::Value* Find(const char* key) const;
    void MarkBad(const char* key);

    Json::Value value_{Json::objectValue};
    std::string badMember_;
};
