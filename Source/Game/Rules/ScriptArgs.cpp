#include "Source/Game/Rules/ScriptArgs.h"

#include <limits>

namespace Tunemoor {

bool ParseScriptArguments(Json::Value& value, const char* text) {
    value = Json::Value(Json::objectValue);
    if (text == nullptr || *text == '\0') return true;
    if (!Gantry::ParseJson(text, value) || !value.isObject()) {
        value = Json::Value();
        return false;
    }
    return true;
}

bool ScriptArgs::Parse(const char* text) {
    Json::Value value;
    bool ok = ParseScriptArguments(value, text);
    // A text that does not parse leaves an object without members.
    fields_.Reset(std::move(value));
    return ok;
}

std::string ScriptArgs::GetString(const char* key, const char* defaultValue) {
    return fields_.GetString(key, std::numeric_limits<size_t>::max(), defaultValue);
}

int32_t ScriptArgs::GetInt(const char* key, int32_t defaultValue) {
    return fields_.GetInt(key, defaultValue);
}

bool ScriptArgs::GetBool(const char* key, bool defaultValue) {
    // The model writes booleans, but a 0 or 1 reads the same way.
    const Json::Value* member = fields_.Find(key);
    if (member != nullptr && member->isInt()) return member->asInt() != 0;
    return fields_.GetBool(key, defaultValue);
}

}  // namespace Tunemoor
