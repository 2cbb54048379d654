#include "Source/Game/Rules/ScriptArgs.h"

#include <cstring>
#include <exception>
#include <memory>

#include <json/reader.h>

bool ParseScriptArguments(Json::Value& value, const char* text) {
    value = Json::Value(Json::objectValue);
    if (text == nullptr || *text == '\0') return true;
    // Building a reader costs more than most parses; script calls come from
    // the main thread only, so one reader serves them all.
    static const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        // Comments are allowed and skipped; keeping them costs a copy per value.
        builder["collectComments"] = false;
        builder["stackLimit"] = 64;
        builder["failIfExtra"] = true;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value parsed;
    std::string errors;
    bool ok = false;
    // The reader throws when nesting goes past the stack limit; a hostile text
    // must end as a refused call, not as a terminated game.
    try {
        ok = reader->parse(text, text + std::strlen(text), &parsed, &errors);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok || !parsed.isObject()) {
        value = Json::Value();
        return false;
    }
    value = std::move(parsed);
    return true;
}

bool ScriptArgs::Parse(const char* text) {
    badMember_.clear();
    bool ok = ParseScriptArguments(value_, text);
    if (!ok) value_ = Json::Value(Json::objectValue);
    return ok;
}

const Json::Value* ScriptArgs::Find(const char* key) const {
    return value_.isObject() ? value_.find(key, key + std::strlen(key)) : nullptr;
}

bool ScriptArgs::Has(const char* key) const {
    return Find(key) != nullptr;
}

namespace {

const char kWrongType[] = "has the wrong type";
const char kTooLong[] = "is too long";

}  // namespace

void ScriptArgs::MarkBad(const char* key, const char* problem) {
    if (!badMember_.empty()) return;
    badMember_ = key;
    badProblem_ = problem;
}

std::string ScriptArgs::GetString(const char* key, size_t maxBytes, const char* defaultValue) {
    const Json::Value* member = Find(key);
    if (member == nullptr) return defaultValue;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!member->isString() || !member->getString(&begin, &end)) {
        MarkBad(key, kWrongType);
        return defaultValue;
    }
    if (static_cast<size_t>(end - begin) > maxBytes) {
        MarkBad(key, kTooLong);
        return defaultValue;
    }
    return std::string(begin, end);
}

int32_t ScriptArgs::GetInt(const char* key, int32_t defaultValue) {
    const Json::Value* member = Find(key);
    if (member == nullptr) return defaultValue;
    // isInt is false for fractions and for numbers outside the 32-bit range;
    // asInt would throw on those.
    if (!member->isInt()) {
        MarkBad(key, kWrongType);
        return defaultValue;
    }
    return member->asInt();
}

bool ScriptArgs::GetBool(const char* key, bool defaultValue) {
    const Json::Value* member = Find(key);
    if (member == nullptr) return defaultValue;
    if (member->isBool()) return member->asBool();
    // The model writes booleans, but a 0 or 1 reads the same way.
    if (member->isInt()) return member->asInt() != 0;
    MarkBad(key, kWrongType);
    return defaultValue;
}
