#include "engine/core/io/JsonReader.h"

#include <cstring>
#include <exception>
#include <memory>

#include <json/reader.h>

namespace Gantry {

namespace {

// Building a reader costs more than most parses, and a reader keeps state
// while it parses: one per thread.
Json::CharReader& SharedReader() {
    thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        // Comments are allowed and skipped; keeping them costs a copy per value.
        builder["collectComments"] = false;
        builder["stackLimit"] = kJsonMaxDepth;
        builder["failIfExtra"] = true;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    return *reader;
}

}  // namespace

bool ParseJson(std::string_view text, Json::Value& out, std::string* error) {
    Json::Value parsed;
    std::string errors;
    bool ok = false;
    // The reader stops at a NUL as if the text ended there; JSON never holds
    // one unescaped, so whatever follows would be read as nothing.
    if (text.find('\0') != std::string_view::npos) {
        out = Json::Value();
        if (error != nullptr) *error = "NUL byte in the text";
        return false;
    }
    // Past the stack limit the reader throws; a hostile text must end as a
    // refused document.
    try {
        ok = SharedReader().parse(text.data(), text.data() + text.size(), &parsed, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
        ok = false;
    }
    if (!ok) {
        out = Json::Value();
        if (error != nullptr) *error = errors.empty() ? "not JSON" : errors;
        return false;
    }
    out = std::move(parsed);
    return true;
}

JsonObjectReader::JsonObjectReader(Json::Value value) {
    Reset(std::move(value));
}

bool JsonObjectReader::Parse(std::string_view text) {
    badMember_.clear();
    badProblem_ = "";
    if (!ParseJson(text, value_) || !value_.isObject()) {
        value_ = Json::Value();
        return false;
    }
    return true;
}

void JsonObjectReader::Reset(Json::Value value) {
    badMember_.clear();
    badProblem_ = "";
    value_ = value.isObject() ? std::move(value) : Json::Value(Json::objectValue);
}

const Json::Value* JsonObjectReader::Find(const char* key) const {
    return value_.isObject() ? value_.find(key, key + std::strlen(key)) : nullptr;
}

void JsonObjectReader::MarkBad(const char* key, const char* problem) {
    if (!badMember_.empty()) return;
    badMember_ = key;
    badProblem_ = problem;
}

const Json::Value* JsonObjectReader::FindTyped(const char* key, bool (Json::Value::*isType)() const) {
    const Json::Value* member = Find(key);
    if (member == nullptr || (member->*isType)()) return member;
    MarkBad(key, kJsonWrongType);
    return nullptr;
}

std::string JsonObjectReader::GetString(const char* key, size_t maxBytes, const char* defaultValue) {
    const Json::Value* member = FindTyped(key, &Json::Value::isString);
    const char* begin = nullptr;
    const char* end = nullptr;
    if (member == nullptr || !member->getString(&begin, &end)) return defaultValue;
    if (static_cast<size_t>(end - begin) > maxBytes) {
        MarkBad(key, kJsonTooLong);
        return defaultValue;
    }
    return std::string(begin, end);
}

// isInt is false for fractions and for numbers outside the 32-bit range, on
// which asInt would throw.
int32_t JsonObjectReader::GetInt(const char* key, int32_t defaultValue) {
    const Json::Value* member = FindTyped(key, &Json::Value::isInt);
    return member != nullptr ? member->asInt() : defaultValue;
}

double JsonObjectReader::GetDouble(const char* key, double defaultValue) {
    const Json::Value* member = FindTyped(key, &Json::Value::isNumeric);
    return member != nullptr ? member->asDouble() : defaultValue;
}

bool JsonObjectReader::GetBool(const char* key, bool defaultValue) {
    const Json::Value* member = FindTyped(key, &Json::Value::isBool);
    return member != nullptr ? member->asBool() : defaultValue;
}

}  // namespace Gantry
