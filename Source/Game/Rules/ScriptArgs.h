// Script arguments: the JSON object the game model writes for a script call,
// read through the engine's checked JSON reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "engine/core/io/JsonReader.h"

namespace Tunemoor {

// Lengths of outside text, in bytes. A call or a name over its limit is
// refused whole, so nothing of it is kept, saved or sent on.
// The argument text of one script call.
constexpr size_t kMaxScriptArgumentBytes = 64 * 1024;
// Band, nickname, musician, statistic, genre, label and style names: far above
// any name the screens show, far below what could bloat a save.
constexpr size_t kMaxNameBytes = 128;
// A song name still fits the packed song record of a save (255 characters
// with 50 for the numbers).
constexpr size_t kMaxSongNameBytes = 205;
// The name "public_check" echoes: what its reply element has room for.
constexpr size_t kMaxPublicCheckNameBytes = 235;
// A gift code as the gift service issues it.
constexpr size_t kMaxGiftCodeBytes = 64;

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
    // Each reader gives the default when the member is absent. A member of
    // the wrong type, a number outside the 32-bit range or a text longer than
    // `maxBytes` gives the default too and marks the arguments bad, so a
    // handler can refuse the call.
    std::string GetString(const char* key, size_t maxBytes, const char* defaultValue = "");
    int32_t GetInt(const char* key, int32_t defaultValue = 0);
    bool GetBool(const char* key, bool defaultValue = false);

    // True after any reader met a bad member; the first one is kept.
    bool HasBadMember() const { return fields_.HasBadMember(); }
    const std::string& GetBadMember() const { return fields_.GetBadMember(); }
    // What was wrong with it ("has the wrong type", "is too long").
    const char* GetBadMemberProblem() const { return fields_.GetBadMemberProblem(); }
    // True after a text member was over its limit or a number member was no
    // whole 32-bit number: what the call names cannot be known, so it is
    // refused. The first such member is kept.
    bool HasRefusedMember() const { return !refusedMember_.empty(); }
    const std::string& GetRefusedMember() const { return refusedMember_; }
    const char* GetRefusedProblem() const { return refusedProblem_; }

private:
    Gantry::JsonObjectReader fields_;
    void Refuse(const char* key, const char* problem);

    std::string refusedMember_;
    const char* refusedProblem_ = "";
};

}  // namespace Tunemoor
