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
    // A number or a boolean reads as its text, as the model's ids may come
    // either way.
    const Json::Value* member = fields_.Find(key);
    if (member != nullptr && (member->isNumeric() || member->isBool())) return member->asString();
    return fields_.GetString(key, std::numeric_limits<size_t>::max(), defaultValue);
}

int32_t ScriptArgs::GetInt(const char* key, int32_t defaultValue) {
    // A fraction or a boolean in range reads as its whole part.
    const Json::Value* member = fields_.Find(key);
    if (member != nullptr && member->isBool()) return member->asBool() ? 1 : 0;
    if (member != nullptr && member->isDouble() && !member->isIntegral()) {
        const double v = member->asDouble();
        if (v > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
            v < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0)
            return static_cast<int32_t>(v);
    }
    return fields_.GetInt(key, defaultValue);
}

bool ScriptArgs::GetBool(const char* key, bool defaultValue) {
    // The model writes booleans, but a 0 or 1 reads the same way.
    const Json::Value* member = fields_.Find(key);
    if (member != nullptr && member->isInt()) return member->asInt() != 0;
    return fields_.GetBool(key, defaultValue);
}

}  // namespace Tunemoor
