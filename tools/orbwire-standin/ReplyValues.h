// Small readers and writers of request and state values that every service
// of the stand-in uses.
#pragma once

#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireStandin {

// The object member `name` of `parent`, made an empty object when it is not one.
inline Orbwire::Value* Section(Orbwire::Value& parent, const char* name) {
    Orbwire::Value* v = parent.GetMemberByString(name);
    if (!v->IsObject()) v->Parse("{}");
    return v;
}

// The member `name` of an object, or null (also for a null or a non-object).
inline const Orbwire::Value* Find(const Orbwire::Value* object, const char* name) {
    return object != nullptr && object->IsObject() ? object->FindMember(name) : nullptr;
}

// The text of a string value, or "" for anything else.
inline std::string TextOf(const Orbwire::Value* v) {
    return v != nullptr && v->IsString() ? v->AsString("") : std::string();
}

// Positional parameter i of a request, or null.
inline Orbwire::Value* Param(Orbwire::Value& params, int32_t i) {
    if (!params.IsArray() || i < 0 || i >= params.GetMemberCount()) return nullptr;
    return params.GetMemberAt(i);
}

}  // namespace OrbwireStandin
