#include "OrbwireAPI/Public/Value.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <new>

#include "OrbwireAPI/Source/ValueBlock.h"
#include "engine/core/text/HashName.h"

namespace Orbwire {

namespace {

// Single-precision tolerance of comparisons involving a float.
constexpr float kFloatTolerance = 1.19e-7f;

// Objects up to this many members are searched in order; larger ones keep
// an index of their members.
constexpr size_t kIndexFrom = 8;

// Holds the longest "%f" text of a float (47 bytes with the terminator).
char g_numberText[64];

int32_t SaturateToInt(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

uint32_t SaturateToUInt(float f) {
    if (std::isnan(f) || f <= 0.0f) return 0;
    if (f >= 4294967295.0f) return UINT32_MAX;
    return static_cast<uint32_t>(f);
}

uint32_t HashText(std::string_view text) { return Gantry::HashBytes(text.data(), text.size()); }

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Mathematical comparison across int and uint; floats in single precision.
// Returns -1, 0 or 1.
int CompareNumbers(const Value& a, const Value& b) {
    if (a.IsFloat() || b.IsFloat()) {
        const float x = a.AsFloat(0.0f), y = b.AsFloat(0.0f);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int64_t x = a.IsInt() ? a.AsInt(0) : static_cast<int64_t>(a.AsUInt(0));
    const int64_t y = b.IsInt() ? b.AsInt(0) : static_cast<int64_t>(b.AsUInt(0));
    return x < y ? -1 : (x > y ? 1 : 0);
}

enum class Arithmetic { kAdd, kSubtract, kMultiply, kDivide, kModulo };

float ApplyFloat(Arithmetic op, float a, float b) {
    switch (op) {
        case Arithmetic::kAdd: return a + b;
        case Arithmetic::kSubtract: return a - b;
        case Arithmetic::kMultiply: return a * b;
        case Arithmetic::kDivide: return a / b;
        case Arithmetic::kModulo: return std::fmod(a, b);
    }
    return a;
}

// Wraps on overflow; division by zero and INT_MIN / -1 give 0 instead of trapping.
int32_t ApplyInt(Arithmetic op, int32_t a, int32_t b) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
        case Arithmetic::kAdd: return static_cast<int32_t>(ua + ub);
        case Arithmetic::kSubtract: return static_cast<int32_t>(ua - ub);
        case Arithmetic::kMultiply: return static_cast<int32_t>(ua * ub);
        case Arithmetic::kDivide:
            if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
            return a / b;
        case Arithmetic::kModulo:
            if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
            return a % b;
    }
    return a;
}

uint32_t ApplyUInt(Arithmetic op, uint32_t a, uint32_t b) {
    switch (op) {
        case Arithmetic::kAdd: return a + b;
        case Arithmetic::kSubtract: return a - b;
        case Arithmetic::kMultiply: return a * b;
        case Arithmetic::kDivide: return b == 0 ? 0 : a / b;
        case Arithmetic::kModulo: return b == 0 ? 0 : a % b;
    }
    return a;
}

Value* Compute(Value* a, const Value* b, Arithmetic op) {
    if (b == nullptr) return a;
    if (a->IsFloat() || b->IsFloat()) {
        a->SetAsFloat(ApplyFloat(op, a->AsFloat(0.0f), b->AsFloat(0.0f)));
    } else if (a->IsInt() || b->IsInt()) {
        a->SetAsInt(ApplyInt(op, a->AsInt(0), b->AsInt(0)));
    } else if (a->IsUInt() || b->IsUInt()) {
        a->SetAsUInt(ApplyUInt(op, a->AsUInt(0), b->AsUInt(0)));
    }
    return a;
}

Value& SharedNull() {
    static Value* null = [] {
        Value* v = Value::Create();
        return v;
    }();
    return *null;
}

}  // namespace

// --- blocks of values ------------------------------------------------------

namespace {
constexpr size_t kSlotsOffset = (sizeof(ValueBlock) + alignof(Value) - 1) / alignof(Value) * alignof(Value);
}  // namespace

ValueBlock* ValueBlock::Make(uint32_t slots) {
    void* memory = ::operator new(kSlotsOffset + static_cast<size_t>(slots) * sizeof(Value));
    return new (memory) ValueBlock(slots);
}

Value* ValueBlock::Slot(uint32_t i) {
    return reinterpret_cast<Value*>(reinterpret_cast<unsigned char*>(this) + kSlotsOffset + i * sizeof(Value));
}

Value* ValueBlock::NewValue() {
    if (IsFull()) return nullptr;
    // Default-initialised: every member has its initialiser, and a value-
    // initialisation would first clear the whole record.
    Value* v = new (Slot(used_++)) Value;
    v->block_ = this;
    ++live_;
    v->AddRef();
    return v;
}

void ValueBlock::Drop() {
    if (--live_ != 0) return;
    this->~ValueBlock();
    ::operator delete(this);
}

// --- values ----------------------------------------------------------------

Value* Value::Create() {
    auto* v = new Value;  // not Value(): see ValueBlock::NewValue
    v->AddRef();
    return v;
}

Value::~Value() {
    Clear();
    if (key_ != nullptr) {
        Value* k = key_;
        key_ = nullptr;
        k->Release();
    }
}

int32_t Value::AddRef() { return permanent_ ? 1 : RefCounted::AddRef(); }

int32_t Value::Release() {
    if (permanent_) return 1;
    if (block_ == nullptr) return RefCounted::Release();
    // A value of a parse gives its slot back to its block.
    const int32_t left = DropReference();
    if (left > 0) return left;
    ValueBlock* block = block_;
    this->~Value();
    block->Drop();
    return 0;
}

std::string Value::FormatFloat(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

Value* Value::GetNull() {
    Value& null = SharedNull();
    null.permanent_ = true;
    null.Become(ValueType::kNull);
    return &null;
}

Value* Value::CreateValue() { return Create(); }

Value* Value::Clone() const {
    Value* copy = Create();
    copy->CopyContentFrom(*this);
    return copy;
}

Value* Value::CreateFromString(std::string_view text) {
    Value* v = Create();
    v->Parse(text);
    return v;
}

Value* Value::GetKey() const {
    // A member of a parse has its key made when first asked for.
    if (key_ == nullptr && parent_ != nullptr && parent_->type_ == ValueType::kObject) {
        const std::vector<Member>& members = parent_->Table().members;
        for (size_t i = 0; i < members.size(); ++i)
            if (members[i].value == this) {
                parent_->KeyAt(i);
                break;
            }
    }
    if (key_ != nullptr) key_->AddRef();
    return key_;
}

uint32_t Value::Hash() const {
    if (hash_ != 0) return hash_;
    char text[64];
    switch (type_) {
        case ValueType::kNull: return 0;
        case ValueType::kBool: hash_ = HashText(bool_ ? "1" : "0"); break;
        case ValueType::kInt:
            std::snprintf(text, sizeof text, "%d", int_);
            hash_ = HashText(text);
            break;
        case ValueType::kFloat:
            std::snprintf(text, sizeof text, "%.4f", static_cast<double>(float_));
            hash_ = HashText(text);
            break;
        case ValueType::kUInt:
            std::snprintf(text, sizeof text, "%u", uint_);
            hash_ = HashText(text);
            break;
        case ValueType::kString: hash_ = HashText(string_); break;
        case ValueType::kArray: {
            std::string bytes;
            for (const Value* e : elements_) PutU32(bytes, e->Hash());
            hash_ = HashText(bytes);
            break;
        }
        case ValueType::kObject: {
            // In key order, whatever the order of insertion.
            const std::vector<Member>& members = Table().members;
            std::vector<uint32_t> order(members.size());
            for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
            std::sort(order.begin(), order.end(), [&members](uint32_t a, uint32_t b) {
                if (members[a].hash != members[b].hash) return members[a].hash < members[b].hash;
                return members[a].text < members[b].text;
            });
            std::string bytes;
            for (const uint32_t i : order) {
                PutU32(bytes, members[i].hash);
                PutU32(bytes, members[i].value->Hash());
            }
            hash_ = HashText(bytes);
            break;
        }
    }
    return hash_;
}

const char* Value::AsString(size_t* length) const {
    if (type_ == ValueType::kString) {
        if (length != nullptr) *length = string_.size();
        return string_.c_str();
    }
    const char* text = AsString("");
    if (length != nullptr) *length = std::strlen(text);
    return text;
}

const char* Value::AsString(const char* fallback) const {
    switch (type_) {
        case ValueType::kBool: return bool_ ? "true" : "false";
        case ValueType::kInt: std::snprintf(g_numberText, sizeof g_numberText, "%d", int_); return g_numberText;
        case ValueType::kFloat:
            std::snprintf(g_numberText, sizeof g_numberText, "%f", static_cast<double>(float_));
            return g_numberText;
        case ValueType::kUInt: std::snprintf(g_numberText, sizeof g_numberText, "%u", uint_); return g_numberText;
        case ValueType::kString: return string_.c_str();
        default: return fallback;
    }
}

int32_t Value::AsInt(int32_t fallback) const {
    switch (type_) {
        case ValueType::kBool: return bool_ ? 1 : 0;
        case ValueType::kInt: return int_;
        case ValueType::kUInt: return static_cast<int32_t>(uint_);
        case ValueType::kFloat: return SaturateToInt(float_);
        case ValueType::kString: {
            int v = 0;
            return std::sscanf(string_.c_str(), "%d", &v) == 1 ? v : fallback;
        }
        default: return fallback;
    }
}

uint32_t Value::AsUInt(uint32_t fallback) const {
    switch (type_) {
        case ValueType::kBool: return bool_ ? 1 : 0;
        case ValueType::kInt: return static_cast<uint32_t>(int_);
        case ValueType::kUInt: return uint_;
        case ValueType::kFloat: return SaturateToUInt(float_);
        case ValueType::kString: {
            unsigned v = 0;
            return std::sscanf(string_.c_str(), "%u", &v) == 1 ? v : fallback;
        }
        default: return fallback;
    }
}

float Value::AsFloat(float fallback) const {
    switch (type_) {
        case ValueType::kBool: return bool_ ? 1.0f : 0.0f;
        case ValueType::kInt: return static_cast<float>(int_);
        case ValueType::kUInt: return static_cast<float>(uint_);
        case ValueType::kFloat: return float_;
        case ValueType::kString: {
            float v = 0.0f;
            return std::sscanf(string_.c_str(), "%f", &v) == 1 ? v : fallback;
        }
        default: return fallback;
    }
}

bool Value::AsBool(bool fallback) const {
    switch (type_) {
        case ValueType::kNull: return fallback;
        case ValueType::kBool: return bool_;
        case ValueType::kInt: return int_ != 0;
        case ValueType::kUInt: return uint_ != 0;
        case ValueType::kFloat: return float_ != 0.0f;
        case ValueType::kString: return string_ == "true" || AsFloat(0.0f) != 0.0f;
        default: return true;
    }
}

void Value::Detach() {
    parent_ = nullptr;
    if (key_ != nullptr) {
        Value* k = key_;
        key_ = nullptr;
        k->Release();
    }
}

void Value::Clear() {
    if (type_ != ValueType::kArray && type_ != ValueType::kObject && type_ != ValueType::kString) {
        type_ = ValueType::kNull;
        hash_ = 0;
        return;
    }
    for (Value* e : elements_) {
        e->Detach();
        e->Release();
    }
    elements_.clear();
    // Members go first, then keys; a member's release never reaches back here
    // because it loses its parent link before. The table stays for reuse.
    if (object_) {
        for (const Member& m : object_->members) {
            m.value->Detach();
            m.value->Release();
        }
        for (const Member& m : object_->members) {
            if (m.key == nullptr) continue;
            m.key->parent_ = nullptr;
            m.key->Release();
        }
        object_->members.clear();
        object_->index.clear();
    }
    string_.clear();
    string_.shrink_to_fit();
    type_ = ValueType::kNull;
    bool_ = false;
    int_ = 0;
    uint_ = 0;
    float_ = 0.0f;
    hash_ = 0;
}

void Value::Become(ValueType type) {
    Clear();
    type_ = type;
}

bool Value::IsAncestorOf(const Value* v) const {
    for (const Value* p = v; p != nullptr; p = p->parent_)
        if (p == this) return true;
    return false;
}

void Value::TakeContent(Value& from) {
    Clear();
    type_ = from.type_;
    hash_ = from.hash_;
    bool_ = from.bool_;
    int_ = from.int_;
    uint_ = from.uint_;
    float_ = from.float_;
    string_.swap(from.string_);
    elements_.swap(from.elements_);
    object_.swap(from.object_);
    for (Value* e : elements_) e->parent_ = this;
    if (object_) {
        for (const Member& m : object_->members) {
            if (m.key != nullptr) m.key->parent_ = this;
            m.value->parent_ = this;
        }
    }
    from.Clear();
}

void Value::CopyContentFrom(const Value& from) {
    Value copy;
    copy.type_ = from.type_;
    copy.hash_ = from.hash_;
    copy.bool_ = from.bool_;
    copy.int_ = from.int_;
    copy.uint_ = from.uint_;
    copy.float_ = from.float_;
    copy.string_ = from.string_;
    for (const Value* e : from.elements_) {
        Value* c = e->Clone();
        c->parent_ = &copy;
        copy.elements_.push_back(c);
    }
    const std::vector<Member>& members = from.Table().members;
    if (!members.empty()) copy.Table().members.reserve(members.size());
    for (const Member& m : members) {
        Value* mc = m.value->Clone();
        mc->parent_ = &copy;
        copy.AddMember(Member{mc, nullptr, m.text, m.hash, m.keyType});
    }
    TakeContent(copy);
}

Value::MemberTable& Value::Table() {
    if (!object_) object_ = std::make_unique<MemberTable>();
    return *object_;
}

const Value::MemberTable& Value::Table() const {
    static const MemberTable empty;
    return object_ ? *object_ : empty;
}

Value* Value::GetMemberName(int32_t index) {
    if (type_ != ValueType::kObject || index < 0 || static_cast<size_t>(index) >= Table().members.size())
        return GetNull();
    return KeyAt(static_cast<size_t>(index));
}

Value* Value::KeyAt(size_t position) {
    Member& m = Table().members[position];
    if (m.key != nullptr) return m.key;
    Value* key = Create();
    if (m.keyType == ValueType::kInt) {
        key->SetAsInt(static_cast<int32_t>(std::strtol(m.text.c_str(), nullptr, 10)));
    } else if (m.keyType == ValueType::kUInt) {
        key->SetAsUInt(static_cast<uint32_t>(std::strtoul(m.text.c_str(), nullptr, 10)));
    } else {
        key->SetAsString(m.text.data(), m.text.size());
    }
    // One reference for the table, one for the member.
    key->parent_ = this;
    m.key = key;
    m.value->key_ = key;
    key->AddRef();
    return key;
}

int32_t Value::FindMemberIndex(uint32_t hash, std::string_view text) const {
    const MemberTable& table = Table();
    if (table.index.empty()) {
        for (size_t i = 0; i < table.members.size(); ++i) {
            const Member& m = table.members[i];
            if (m.hash == hash && m.text == text) return static_cast<int32_t>(i);
        }
        return -1;
    }
    const size_t mask = table.index.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = table.index[slot];
        if (entry == 0) return -1;
        const Member& m = table.members[entry - 1];
        if (m.hash == hash && m.text == text) return static_cast<int32_t>(entry - 1);
    }
}

void Value::RebuildIndex() {
    MemberTable& table = Table();
    table.index.clear();
    if (table.members.size() <= kIndexFrom) return;
    size_t size = 16;
    while (size < table.members.size() * 4) size *= 2;
    table.index.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < table.members.size(); ++i) {
        size_t slot = table.members[i].hash & mask;
        while (table.index[slot] != 0) slot = (slot + 1) & mask;
        table.index[slot] = static_cast<uint32_t>(i + 1);
    }
}

void Value::AddMember(Member member) {
    MemberTable& table = Table();
    const uint32_t hash = member.hash;
    table.members.push_back(std::move(member));
    const size_t count = table.members.size();
    if (count <= kIndexFrom) return;
    // At most half full: probes stay short.
    if (table.index.size() < count * 2) {
        RebuildIndex();
        return;
    }
    const size_t mask = table.index.size() - 1;
    size_t slot = hash & mask;
    while (table.index[slot] != 0) slot = (slot + 1) & mask;
    table.index[slot] = static_cast<uint32_t>(count);
}

Value* Value::FindOrCreateMember(std::string_view text, ValueType keyType, ValueMaker* maker) {
    const uint32_t hash = HashText(text);
    const int32_t found = FindMemberIndex(hash, text);
    if (found >= 0) return Table().members[static_cast<size_t>(found)].value;
    Value* member = maker != nullptr ? maker->Make() : Create();
    member->parent_ = this;
    AddMember(Member{member, nullptr, std::string(text), hash, keyType});
    return member;
}

Value* Value::GetMemberByString(std::string_view name) {
    if (type_ == ValueType::kArray) {
        std::vector<Value*> elements;
        elements.swap(elements_);
        type_ = ValueType::kObject;
        hash_ = 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            const std::string text = std::to_string(i);
            Value* member = FindOrCreateMember(text, ValueType::kUInt);
            elements[i]->parent_ = nullptr;
            member->SetAsValue(elements[i]);
            elements[i]->Release();
        }
    } else if (type_ != ValueType::kObject) {
        Become(ValueType::kObject);
    }
    return FindOrCreateMember(name, ValueType::kString);
}

Value* Value::NewElementAt(size_t position) {
    Value* e = Create();
    e->parent_ = this;
    elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(position), e);
    return e;
}

Value* Value::GetMemberByInt(int32_t index) {
    if (type_ == ValueType::kObject) {
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%d", index);
        return FindOrCreateMember(std::string_view(text, static_cast<size_t>(n)), ValueType::kInt);
    }
    if (type_ != ValueType::kArray) Become(ValueType::kArray);
    if (index < 0) return GetNull();
    while (elements_.size() <= static_cast<size_t>(index)) NewElementAt(elements_.size());
    return elements_[static_cast<size_t>(index)];
}

Value* Value::GetMemberAt(int32_t index) {
    if (type_ == ValueType::kObject) {
        if (index < 0 || static_cast<size_t>(index) >= Table().members.size()) return nullptr;
        return Table().members[static_cast<size_t>(index)].value;
    }
    return GetMemberByInt(index);
}

int32_t Value::GetMemberCount() const {
    if (type_ == ValueType::kArray) return static_cast<int32_t>(elements_.size());
    if (type_ == ValueType::kObject) return static_cast<int32_t>(Table().members.size());
    return 0;
}

const Value* Value::FindMember(std::string_view name) const {
    if (type_ != ValueType::kObject) return nullptr;
    const int32_t found = FindMemberIndex(HashText(name), name);
    return found < 0 ? nullptr : Table().members[static_cast<size_t>(found)].value;
}

Value* Value::NewElement(bool atFront) {
    if (type_ != ValueType::kArray) Become(ValueType::kArray);
    return NewElementAt(atFront ? 0 : elements_.size());
}

void Value::AppendString(const char* text) { NewElement(false)->SetAsString(text); }
void Value::AppendInt(int32_t v) { NewElement(false)->SetAsInt(v); }
void Value::AppendUInt(uint32_t v) { NewElement(false)->SetAsUInt(v); }
void Value::AppendFloat(float v) { NewElement(false)->SetAsFloat(v); }
void Value::AppendBool(bool v) { NewElement(false)->SetAsBool(v); }
void Value::PrependString(const char* text) { NewElement(true)->SetAsString(text); }
void Value::PrependInt(int32_t v) { NewElement(true)->SetAsInt(v); }
void Value::PrependUInt(uint32_t v) { NewElement(true)->SetAsUInt(v); }
void Value::PrependFloat(float v) { NewElement(true)->SetAsFloat(v); }
void Value::PrependBool(bool v) { NewElement(true)->SetAsBool(v); }

// Copied first: the source may be this array or one of its elements.
void Value::AppendValue(const Value* v) {
    Value* copy = v != nullptr ? v->Clone() : Create();
    NewElement(false)->TakeContent(*copy);
    copy->Release();
}

void Value::PrependValue(const Value* v) {
    Value* copy = v != nullptr ? v->Clone() : Create();
    NewElement(true)->TakeContent(*copy);
    copy->Release();
}

void Value::RemoveLast() {
    if (type_ == ValueType::kArray && !elements_.empty()) RemoveMemberAt(static_cast<int32_t>(elements_.size()) - 1);
}

void Value::RemoveFirst() {
    if (type_ == ValueType::kArray && !elements_.empty()) RemoveMemberAt(0);
}

void Value::RemoveObjectMemberAt(size_t position) {
    MemberTable& table = Table();
    const Member m = std::move(table.members[position]);
    table.members.erase(table.members.begin() + static_cast<std::ptrdiff_t>(position));
    if (!table.index.empty()) RebuildIndex();
    m.value->Detach();
    m.value->Release();
    if (m.key != nullptr) {
        m.key->parent_ = nullptr;
        m.key->Release();
    }
}

void Value::RemoveMemberByKey(uint32_t hash, std::string_view text) {
    const int32_t found = FindMemberIndex(hash, text);
    if (found >= 0) RemoveObjectMemberAt(static_cast<size_t>(found));
}

void Value::RemoveMemberAt(int32_t index) {
    if (index < 0) return;
    const auto i = static_cast<size_t>(index);
    if (type_ == ValueType::kArray) {
        if (i >= elements_.size()) return;
        Value* e = elements_[i];
        elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
        e->Detach();
        e->Release();
    } else if (type_ == ValueType::kObject) {
        if (i >= Table().members.size()) return;
        RemoveObjectMemberAt(i);
    }
}

void Value::RemoveMemberByInt(int32_t key) {
    if (type_ != ValueType::kObject) return;
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", key);
    const std::string_view name(text, static_cast<size_t>(n));
    RemoveMemberByKey(HashText(name), name);
}

void Value::RemoveMemberByString(std::string_view name) {
    if (type_ != ValueType::kObject) return;
    RemoveMemberByKey(HashText(name), name);
}

void Value::AppendArray(const Value* other) {
    if (other == nullptr || !other->IsArray()) return;
    if (type_ == ValueType::kNull) {
        SetAsValue(other);
        return;
    }
    if (type_ != ValueType::kArray) return;
    Value* copy = other->Clone();
    for (Value* e : copy->elements_) AppendValue(e);
    copy->Release();
}

void Value::AppendToString(std::string_view text) {
    if (type_ != ValueType::kString) return;
    string_.append(text);
    hash_ = 0;
}

void Value::SetAsString(const char* bytes, size_t length) {
    std::string copy(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
    Become(ValueType::kString);
    string_.swap(copy);
}

void Value::SetAsString(const char* text) { SetAsString(text, text != nullptr ? std::strlen(text) : 0); }

void Value::SetAsInt(int32_t v) {
    Become(ValueType::kInt);
    int_ = v;
}

void Value::SetAsUInt(uint32_t v) {
    Become(ValueType::kUInt);
    uint_ = v;
}

void Value::SetAsFloat(float v) {
    Become(ValueType::kFloat);
    float_ = v;
}

void Value::SetAsBool(bool v) {
    Become(ValueType::kBool);
    bool_ = v;
}

void Value::SetAsValue(const Value* other) {
    if (other == nullptr) {
        Become(ValueType::kNull);
        return;
    }
    if (other == this) return;
    CopyContentFrom(*other);
}

bool Value::Equals(const Value* other) const {
    if (other == nullptr) return false;
    if (IsNumber() && other->IsNumber()) {
        if (IsFloat() || other->IsFloat()) {
            const float d = AsFloat(0.0f) - other->AsFloat(0.0f);
            return d > -kFloatTolerance && d < kFloatTolerance;
        }
        return AsUInt(0) == other->AsUInt(0);
    }
    return Hash() == other->Hash();
}

bool Value::LessThan(const Value* other) const {
    if (other == nullptr || !IsNumber() || !other->IsNumber()) return false;
    return CompareNumbers(*this, *other) < 0;
}

bool Value::GreaterThan(const Value* other) const { return other != nullptr && other->LessThan(this); }

bool Value::LessOrEqual(const Value* other) const {
    if (other == nullptr || !IsNumber() || !other->IsNumber()) return false;
    if (IsFloat() != other->IsFloat()) return AsFloat(0.0f) <= other->AsFloat(0.0f) + kFloatTolerance;
    return CompareNumbers(*this, *other) <= 0;
}

bool Value::GreaterOrEqual(const Value* other) const {
    if (other == nullptr || !IsNumber() || !other->IsNumber()) return false;
    if (IsFloat() != other->IsFloat()) return AsFloat(0.0f) + kFloatTolerance >= other->AsFloat(0.0f);
    return CompareNumbers(*this, *other) >= 0;
}

Value* Value::Add(const Value* other) { return Compute(this, other, Arithmetic::kAdd); }
Value* Value::Subtract(const Value* other) { return Compute(this, other, Arithmetic::kSubtract); }
Value* Value::Multiply(const Value* other) { return Compute(this, other, Arithmetic::kMultiply); }
Value* Value::Divide(const Value* other) { return Compute(this, other, Arithmetic::kDivide); }
Value* Value::Modulo(const Value* other) { return Compute(this, other, Arithmetic::kModulo); }

StringHolder* Value::ToString() const {
    auto* s = new StringHolder(ToJson());
    s->AddRef();
    return s;
}

}  // namespace Orbwire
