// Checked JSON reading over JsonCpp. JsonCpp throws on deep nesting and on
// some conversions; everything here catches or checks first, so outside text
// can only ever give a refusal, never an exception in engine code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <json/value.h>

namespace Gantry {

// Arrays and objects nested deeper than this are refused: the parser recurses
// once per level, and no document the engine reads comes near it.
inline constexpr int kJsonMaxDepth = 64;

// Parses `text` whole: one value, then nothing but white space. Comments and
// a trailing comma in an array or object are let pass, as JsonCpp does. False (with `out` null) for bad JSON,
// nesting beyond kJsonMaxDepth or text after the value; `error`, when given, then says why.
bool ParseJson(std::string_view text, Json::Value& out, std::string* error = nullptr);

// Typed reads of one JSON object's members. Each getter gives its default
// when the member is absent; a member of the wrong type (or out of range, or
// too long) gives the default too and marks the object bad, so the caller
// can refuse the document after reading what it needs.
class JsonObjectReader {
public:
    // An object without members.
    JsonObjectReader() = default;
    // Takes `value`; anything other than an object reads as one without members.
    explicit JsonObjectReader(Json::Value value);

    // Replaces the object with the one `text` holds. False when the text does
    // not parse or holds no object; the object then has no members. Clears
    // the bad mark either way.
    bool Parse(std::string_view text);
    // Replaces the object (see the constructor) and clears the bad mark.
    void Reset(Json::Value value);

    // The whole value: an object, or null after a failed parse.
    const Json::Value& GetValue() const { return value_; }
    // The member as stored (null members included); null when absent.
    const Json::Value* Find(const char* key) const;
    bool Has(const char* key) const { return Find(key) != nullptr; }

    // A text of at most `maxBytes` bytes.
    std::string GetString(const char* key, size_t maxBytes, const char* defaultValue = "");
    // A whole number in the 32-bit range (no fractions).
    int32_t GetInt(const char* key, int32_t defaultValue = 0);
    // Any number.
    double GetDouble(const char* key, double defaultValue = 0.0);
    bool GetBool(const char* key, bool defaultValue = false);

    // True after any getter met a bad member; the first one is kept.
    bool HasBadMember() const { return !badMember_.empty(); }
    const std::string& GetBadMember() const { return badMember_; }
    // What was wrong with it (kJsonWrongType, kJsonTooLong).
    const char* GetBadMemberProblem() const { return badProblem_; }
    // For readers with rules of their own on top of these getters.
    void MarkBad(const char* key, const char* problem);

private:
    // The member when present and of the type `isType` accepts; null when
    // absent, or (marked bad) of another type.
    const Json::Value* FindTyped(const char* key, bool (Json::Value::*isType)() const);

    Json::Value value_{Json::objectValue};
    std::string badMember_;
    const char* badProblem_ = "";
};

inline constexpr char kJsonWrongType[] = "has the wrong type";
inline constexpr char kJsonTooLong[] = "is too long";

}  // namespace Gantry
