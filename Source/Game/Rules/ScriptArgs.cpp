#include "Source/Game/Rules/ScriptArgs.h"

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
    // A refused text leaves an object without members.
    fields_.Reset(std::move(value));
    refusedMember_.clear();
    refusedProblem_ = "";
    return ok;
}

void ScriptArgs::Refuse(const char* key, const char* problem) {
    if (!refusedMember_.empty()) return;
    refusedMember_ = key;
    refusedProblem_ = problem;
}

std::string ScriptArgs::GetString(const char* key, size_t maxBytes, const char* defaultValue) {
    const Json::Value* member = fields_.Find(key);
    const char* begin = nullptr;
    const char* end = nullptr;
    if (member != nullptr && member->isString() && member->getString(&begin, &end) &&
        static_cast<size_t>(end - begin) > maxBytes)
        Refuse(key, Gantry::kJsonTooLong);
    return fields_.GetString(key, maxBytes, defaultValue);
}

int32_t ScriptArgs::GetInt(const char* key, int32_t defaultValue) {
    const Json::Value* member = fields_.Find(key);
    if (member != nullptr && !member->isInt()) Refuse(key, "is not a whole number");
    return fields_.GetInt(key, defaultValue);
}

bool ScriptArgs::GetBool(const char* key, bool defaultValue) {
    // The model writes booleans, but a 0 or 1 reads the same way.
    const Json::Value* member = fields_.Find(key);
    if (member != nullptr && member->isInt()) return member->asInt() != 0;
    return fields_.GetBool(key, defaultValue);
}

}  // namespace Tunemoor
