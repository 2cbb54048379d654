// Typed reads of catalogue records and data views: a member of another type
// than asked for is treated as absent, and nothing is created by a read.
#pragma once

#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire::CatalogueRead {

inline const Value* Find(const Value* v, const char* name) {
    return v != nullptr && v->IsObject() ? v->FindMember(name) : nullptr;
}

inline bool String(const Value& record, const char* name, std::string& out) {
    const Value* m = Find(&record, name);
    if (m == nullptr || !m->IsString()) return false;
    size_t length = 0;
    const char* text = m->AsString(&length);
    out.assign(text, length);
    return true;
}

inline bool Int(const Value& record, const char* name, int32_t& out) {
    const Value* m = Find(&record, name);
    if (m == nullptr || !m->IsNumber()) return false;
    out = m->AsInt(0);
    return true;
}

inline bool Bool(const Value& record, const char* name, bool& out) {
    const Value* m = Find(&record, name);
    if (m == nullptr || !m->IsBool()) return false;
    out = m->AsBool(false);
    return true;
}

inline const Value* Object(const Value& record, const char* name) {
    const Value* m = Find(&record, name);
    return m != nullptr && m->IsObject() ? m : nullptr;
}

inline const Value* Array(const Value& record, const char* name) {
    const Value* m = Find(&record, name);
    return m != nullptr && m->IsArray() ? m : nullptr;
}

// Element i of an array or member i of an object; never null for a valid index.
inline Value* At(const Value& container, int32_t i) {
    return const_cast<Value&>(container).GetMemberAt(i);
}

// view.section.id.amount as an integer; 0 when a step is missing.
inline int32_t Amount(const Value* view, const char* section, const std::string& id, const char* amount) {
    const Value* entry = Find(Find(view, section), id.c_str());
    const Value* value = Find(entry, amount);
    return value != nullptr ? value->AsInt(0) : 0;
}

}  // namespace Orbwire::CatalogueRead
