/*
 * Builds the metatables and globals through which Lua scripts reach the library, and counts the
 * memory scripts cause against their budget. RegisterLuaExports fills one table per exported type;
 * a method that meets a bad argument sets the error and returns kLuaRaise. Mutable and read-only
 * value handles carry the same type id and differ by metatable, which CheckMutableV inspects.
 * Value handles are counted by HoldObject when pushed and by LetGoObject when collected, and
 * MeasureKeptValues works from those counts. Methods such as NewValue and ValueSetAsValue call
 * Charge before they make memory.
 */
#include "OrbwireAPI/Public/LuaExports.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Public/Value.h"
#include "OrbwireAPI/Source/LuaExportedTypes.h"
#include "OrbwireAPI/Source/LuaInternal.h"
#include "OrbwireAPI/Source/LuaLookup.h"
#include "OrbwireAPI/Source/LuaStoreExports.h"

namespace Orbwire {

namespace {

// Indexed by the numeric value of LuaExportType, so the order here must follow the enum. These
// texts also name the metatables and appear in argument errors.
constexpr const char* kTypeNames[] = {
    "Orbwire::IOrbwireProvider", "Orbwire::IUser",          "Orbwire::IInventoryProvider",
    "Orbwire::IInventory",       "Orbwire::IStoreProvider", "Orbwire::IStoreItem",
    "Orbwire::IItemGroup",       "Orbwire::IValue",         "const Orbwire::IValue",
    "Orbwire::IBankProvider",    "Orbwire::IBank",          "Orbwire::ICurrency",
};
constexpr size_t kTypeCount = sizeof kTypeNames / sizeof kTypeNames[0];

// The largest draw of the generator.
constexpr double kRandomTop = 4294967295.0;
// What one value (or member name) costs the heap beyond its text, roughly:
// the record and its place in its parent.
constexpr size_t kValueBytes = sizeof(Value) + 48;

}  // namespace

const char* GetLuaTypeName(LuaExportType type) {
    const auto i = static_cast<size_t>(type);
    return i < kTypeCount ? kTypeNames[i] : "";
}

LuaTypeId GetLuaTypeId(LuaExportType type) {
    // Computed once, on the first call; later calls only index the array. A type outside the table
    // yields 0.
    static const auto ids = [] {
        std::array<LuaTypeId, kTypeCount> a{};
        for (size_t i = 0; i < kTypeCount; ++i) a[i] = GetTypeId(kTypeNames[i]);
        return a;
    }();
    const auto i = static_cast<size_t>(type);
    return i < kTypeCount ? ids[i] : 0;
}

// The userdata owns the reference added here and its __gc gives it back. A null object is pushed
// without a reference or a hold.
void PushLuaObject(LuaVM* vm, LuaExportType type, RefCounted* object) {
    if (object != nullptr) object->AddRef();
    vm->PushObject(GetLuaTypeId(type), object, nullptr);
    // Values are counted in: the budget measures the trees scripts keep.
    if (object != nullptr && (type == LuaExportType::kValue || type == LuaExportType::kConstValue))
        vm->HoldObject(object);
}

// Pushes a handle whose metatable has no setters. Both branches leave exactly one reference for
// the userdata to own: the clone brings its own, a value already held gets one more.
void PushLuaConstValue(LuaVM* vm, Value* value) {
    // A value nobody holds a reference to lives inside another object: the
    // userdata's release would delete it there. Scripts get a copy instead.
    if (value != nullptr && value->GetRefCount() == 0) {
        value = value->Clone();
    } else if (value != nullptr) {
        value->AddRef();
    }
    LuaReference* meta = vm->GetTypeTable(GetLuaTypeId(LuaExportType::kConstValue),
                                          GetLuaTypeName(LuaExportType::kConstValue));
    // The id is kValue, not kConstValue, so that CheckObject accepts read-only handles in the
    // methods both tables share; only the metatable passed here sets them apart.
    vm->PushObject(GetLuaTypeId(LuaExportType::kValue), static_cast<RefCounted*>(value), meta);
    if (value != nullptr) vm->HoldObject(value);
    if (meta != nullptr) meta->Release();
}

namespace LuaExport {

// Puts LuaOOIndex and LuaOONewIndex on every type, while the optional hooks are set only when
// given. A null gc suits an object whose userdata owns no reference. The table reference from
// GetTypeTable is released at the end.
void FillTypeTable(LuaVM* vm, LuaExportType type, lua_CFunction gc, lua_CFunction cindex,
                   lua_CFunction cnewindex, const MethodEntry* methods, size_t count) {
    LuaReference* table = vm->GetTypeTable(GetLuaTypeId(type), GetLuaTypeName(type));
    if (table == nullptr) return;
    if (gc != nullptr) table->SetFieldFunction("__gc", gc);
    table->SetFieldFunction("__index", &LuaOOIndex);
    table->SetFieldFunction("__newindex", &LuaOONewIndex);
    if (cindex != nullptr) table->SetFieldFunction("__cindex", cindex);
    if (cnewindex != nullptr) table->SetFieldFunction("__cnewindex", cnewindex);
    for (size_t i = 0; i < count; ++i) table->SetFieldFunction(methods[i].name, methods[i].function);
    table->Release();
}

namespace {

// Passed to Method as template arguments by reference, so these need static storage. Entry 0 names
// Lua argument 2, because argument 1 is the object: a bad second parameter of SetMeta is reported
// as "value", from kKeyValue entry 1.
inline constexpr ArgNames kAccountType{{"accountType"}};
inline constexpr ArgNames kIndex{{"index"}};
inline constexpr ArgNames kKey{{"key"}};
inline constexpr ArgNames kKeyValue{{"key", "value"}};
inline constexpr ArgNames kN{{"n"}};

// What a copy of the value costs: a record per value and member name, and
// the bytes of its texts.
size_t CopyBytes(Value& root) {
    // An object with one member "ab" holding a number comes to 3 * kValueBytes + 2: the object,
    // the name record with its two bytes, and the member. Open nodes are kept in a vector instead
    // of by recursion, so a deeply nested tree does not use up the call stack.
    size_t bytes = 0;
    std::vector<Value*> open{&root};
    while (!open.empty()) {
        Value* v = open.back();
        open.pop_back();
        bytes += kValueBytes;
        size_t length = 0;
        if (v->IsString()) v->AsString(&length);
        bytes += length;
        const bool object = v->IsObject();
        for (int32_t i = 0; i < v->GetMemberCount(); ++i) {
            if (object) bytes += kValueBytes + std::strlen(v->GetMemberName(i)->AsString(""));
            open.push_back(v->GetMemberAt(i));
        }
    }
    return bytes;
}

// Library memory made for a running script counts against its budget.
int Charge(LuaVM* vm, size_t bytes) {
    // Returns 0 when the bytes fit; otherwise the error is already set and the caller only has to
    // return kLuaRaise. Callers charge before they allocate, so a refused request changes nothing
    // in the value.
    if (vm->ChargeScriptMemory(bytes)) return 0;
    SetBridgeError(vm, kScriptBudgetStop, __FILE__, __LINE__);
    return kLuaRaise;
}

// What scripts keep of the library's values: each tree that only script
// userdata hold (its root held by them and by nothing else), once. Members
// of the library's own trees (a user's data, an item's metadata) are not the
// script's.
size_t MeasureKeptValues(LuaVM* vm) {
    // The held map gives, per object, the number of script handles to it. The cast to Value below
    // relies on HoldObject being called for values alone.
    const std::unordered_map<RefCounted*, int32_t>& held = vm->GetHeldObjects();
    std::unordered_set<const Value*> seen;
    size_t bytes = 0;
    for (const auto& [object, count] : held) {
        Value* root = static_cast<Value*>(object);
        while (root->GetParent() != nullptr) root = root->GetParent();
        // Handles to several members of one tree lead to the same root, which is counted once.
        if (!seen.insert(root).second) continue;
        const auto byScripts = held.find(static_cast<RefCounted*>(root));
        // A root without a script handle, or with more references than script handles, is kept by
        // someone else too and is left out. A root with 2 references and 2 handles counts; with 3
        // references and 2 handles it does not.
        if (byScripts == held.end() || root->GetRefCount() > byScripts->second) continue;
        bytes += CopyBytes(*root);
    }
    return bytes;
}

// What reaching member `index` of an array makes: every element up to it.
size_t ArrayGrowthBytes(const Value& v, int32_t index) {
    // An array of 2 asked for index 5 gains elements 2 to 5, so 5 - 2 + 1 = 4 records. Anything
    // but an array counts as empty, and a negative index gives 0. The casts come before the
    // arithmetic so that adding 1 to the largest int32 index cannot overflow.
    const int32_t count = v.IsArray() ? v.GetMemberCount() : 0;
    return index >= count ? (static_cast<size_t>(index) - static_cast<size_t>(count) + 1) * kValueBytes : 0;
}

// Value methods whose argument 1 is named "item".
int CheckItem(LuaVM* vm, Value*& self) {
    if (CheckObject(vm, 1, self)) return 0;
    return FailArgument(vm, "item", TypeNameOf<Value>(), __FILE__, __LINE__);
}

int CheckV(LuaVM* vm, Value*& self) {
    if (CheckObject(vm, 1, self)) return 0;
    return FailArgument(vm, "v", TypeNameOf<Value>(), __FILE__, __LINE__);
}

// The methods that change a value or add members to it: argument 1 must be a
// mutable handle. A read-only handle carries the same type id, so its
// metatable tells it apart.
int CheckMutableV(LuaVM* vm, Value*& self) {
    // Goes first because it proves that argument 1 is a userdata of the value type; only then does
    // its metatable mean anything.
    if (CheckV(vm, self) < 0) return kLuaRaise;
    lua_State* L = vm->GetState();
    bool readOnly = false;
    // Pushes nothing when there is no metatable, so the two pops belong inside this branch.
    // Looking the read-only table up by the name used to create it allows a raw identity
    // comparison.
    if (lua_getmetatable(L, 1)) {
        luaL_getmetatable(L, GetLuaTypeName(LuaExportType::kConstValue));
        readOnly = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
    }
    if (!readOnly) return 0;
    self = nullptr;
    return FailArgument(vm, "v", TypeNameOf<Value>(), __FILE__, __LINE__);
}

int ValueGetParent(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckItem(vm, self) < 0) return kLuaRaise;
    Value* parent = self->GetParent();
    if (parent == nullptr) {
        vm->PushNil();
        return 1;
    }
    // The parent goes out read-only, even when the script's handle to the child is mutable.
    PushLuaConstValue(vm, parent);
    return 1;
}

int ValueGetKey(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckItem(vm, self) < 0) return kLuaRaise;
    Value* key = self->GetKey();  // reference added: the userdata takes it
    if (key == nullptr) {
        vm->PushNil();
        return 1;
    }
    PushLuaConstValue(vm, key);
    // PushLuaConstValue has added a reference of its own, as the key's count was above zero, so
    // the one from GetKey must be dropped here or the key would leak.
    key->Release();
    return 1;
}

int ValueHash(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckItem(vm, self) < 0) return kLuaRaise;
    vm->PushInt(static_cast<int32_t>(self->Hash()));
    return 1;
}

int ValueIsNull(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckItem(vm, self) < 0) return kLuaRaise;
    vm->PushBool(self->IsNull());
    return 1;
}

// The predicate is a template argument, which gives each test its own plain function for the
// method table.
template <bool (Value::*Test)() const>
int ValueIs(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    vm->PushBool((self->*Test)());
    return 1;
}

int ValueAsString(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    vm->PushString(self->AsString(""));
    return 1;
}

int ValueAsInt(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    vm->PushInt(self->AsInt(0));
    return 1;
}

int ValueAsUInt(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    // Pushed as a double because values above 2147483647 do not fit PushInt; a double holds every
    // 32-bit unsigned value exactly.
    vm->PushDouble(static_cast<double>(self->AsUInt(0)));
    return 1;
}

int ValueAsFloat(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    vm->PushFloat(self->AsFloat(0.0f));
    return 1;
}

int ValueAsBool(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    vm->PushBool(self->AsBool(false));
    return 1;
}

int ValueGetMemberCount(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    vm->PushInt(self->GetMemberCount());
    return 1;
}

// Member results: nothing for a null result; the metatable by `readOnly`.
int PushMember(LuaVM* vm, Value* member, bool readOnly) {
    // Returning 0 gives the script no result at all, which differs from the explicit nil that
    // GetParent and GetKey push.
    if (member == nullptr) return 0;
    if (readOnly) {
        // A member nobody holds goes out as a copy.
        if (member->GetRefCount() == 0 && Charge(vm, CopyBytes(*member)) < 0) return kLuaRaise;
        PushLuaConstValue(vm, member);
    } else {
        // No charge here: this path adds a reference and makes no copy. The caller has already
        // charged for any growth.
        PushLuaObject(vm, LuaExportType::kValue, member);
    }
    return 1;
}

int ValueGetMemberName(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    int32_t index = 0;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    if (!vm->Get(2, index)) return FailArgument(vm, "index", "int", __FILE__, __LINE__);
    return PushMember(vm, self->GetMemberName(index), true);
}

enum class MemberBy { kInt, kString, kPosition };

template <MemberBy By>
int ValueGetMember(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    int32_t index = 0;
    const char* name = nullptr;
    // Even a lookup needs a mutable handle, because asking for a missing member creates it.
    if (CheckMutableV(vm, self) < 0) return kLuaRaise;
    if (By == MemberBy::kString) {
        if (!vm->Get(2, name)) return FailArgument(vm, "index", "const char *", __FILE__, __LINE__);
        // Only a missing member is charged: two records, one for the name and one for the value,
        // plus the name's bytes. A value that is not an object yet is charged as well, since the
        // lookup has to make the member.
        if (!(self->IsObject() && self->FindMember(name) != nullptr) &&
            Charge(vm, 2 * kValueBytes + std::strlen(name)) < 0)
            return kLuaRaise;
        return PushMember(vm, self->GetMemberByString(name), false);
    }
    if (!vm->Get(2, index)) return FailArgument(vm, "index", "int", __FILE__, __LINE__);
    // An array grows to the index asked for; an object by one member.
    const size_t growth = !self->IsObject()      ? ArrayGrowthBytes(*self, index)
                          : By == MemberBy::kInt ? 2 * kValueBytes
                                                 : 0;
    // A negative index is never charged. Charging comes before the access, because the access
    // itself does the growing.
    if (index >= 0 && growth != 0 && Charge(vm, growth) < 0) return kLuaRaise;
    return PushMember(vm, By == MemberBy::kInt ? self->GetMemberByInt(index) : self->GetMemberAt(index),
                      false);
}

// The read-only accessors look members up without making them; a member
// that is not there reads as the shared null.
template <MemberBy By>
int ConstValueGetMember(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    int32_t index = 0;
    const char* name = nullptr;
    if (CheckV(vm, self) < 0) return kLuaRaise;
    const Value* found = nullptr;
    if (By == MemberBy::kString) {
        if (!vm->Get(2, name)) return FailArgument(vm, "index", "const char *", __FILE__, __LINE__);
        found = self->FindMember(name);
    } else {
        if (!vm->Get(2, index)) return FailArgument(vm, "index", "int", __FILE__, __LINE__);
        if (self->IsArray()) {
            // The range is checked here because GetMemberAt on an array would grow it, and a
            // read-only handle must not change the value. An index outside the range leaves found
            // null and ends in the shared null.
            if (index >= 0 && index < self->GetMemberCount()) found = self->GetMemberAt(index);
        } else if (self->IsObject()) {
            // By position the result goes straight to PushMember, so a null from GetMemberAt gives
            // the script nothing instead of the shared null.
            if (By == MemberBy::kPosition) return PushMember(vm, self->GetMemberAt(index), true);
            char text[16];
            // Objects are keyed by text, so index 7 looks up the member "7". The longest int32
            // text, "-2147483648", takes 12 bytes with its terminator and fits the buffer.
            std::snprintf(text, sizeof text, "%d", static_cast<int>(index));
            found = self->FindMember(text);
        }
    }
    // Dropping const is tolerable because the handle is pushed with the read-only metatable.
    return PushMember(vm, found != nullptr ? const_cast<Value*>(found) : self->GetNull(), true);
}

int ValueSetAsString(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    const char* text = nullptr;
    size_t length = 0;
    if (CheckMutableV(vm, self) < 0) return kLuaRaise;
    if (!vm->Get(2, text, length)) return FailArgument(vm, "n", "const char *", __FILE__, __LINE__);
    // Charged before the text is stored, so a script over budget leaves the old value in place.
    if (Charge(vm, length) < 0) return kLuaRaise;
    self->SetAsString(text, length);
    return 0;
}

int ValueSetAsUInt(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    double n = 0;
    if (CheckMutableV(vm, self) < 0) return kLuaRaise;
    if (!vm->Get(2, n)) return FailArgument(vm, "n", "double", __FILE__, __LINE__);
    // Clamped to the unsigned range (a cast of a double outside it is undefined).
    if (!(n > 0)) n = 0;
    // The negated test above also turns NaN into 0, since every comparison with NaN is false. Here
    // 5000000000 becomes 4294967295, and the cast then cuts fractions: 3.9 is stored as 3.
    if (n > kRandomTop) n = kRandomTop;
    self->SetAsUInt(static_cast<uint32_t>(n));
    return 0;
}

// T selects both the ReadArg overload and the type name in the error, so the two cannot disagree.
// Nothing is charged, as these setters take fixed-size numbers and flags.
template <typename T, void (Value::*Set)(T)>
int ValueSetAs(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    T n{};
    if (CheckMutableV(vm, self) < 0) return kLuaRaise;
    if (!ReadArg(vm, 2, n)) return FailArgument(vm, "n", ArgType(n), __FILE__, __LINE__);
    (self->*Set)(n);
    return 0;
}

int ValueSetAsValue(lua_State*, LuaVM* vm) {
    Value* self = nullptr;
    Value* other = nullptr;
    if (CheckMutableV(vm, self) < 0) return kLuaRaise;
    // A plain object check, not CheckMutableV: a read-only handle is a valid source, because only
    // argument 1 is written. The whole source tree is charged before it is copied.
    if (!CheckObject(vm, 2, other)) return FailArgument(vm, "n", TypeNameOf<Value>(), __FILE__, __LINE__);
    if (Charge(vm, CopyBytes(*other)) < 0) return kLuaRaise;
    self->SetAsValue(other);
    return 0;
}

// Value(): a new null value with the mutable metatable.
int NewValue(lua_State*, LuaVM* vm) {
    if (Charge(vm, kValueBytes) < 0) return kLuaRaise;
    Value* v = Value::Create();
    // The userdata takes over the reference Create returned, so there is no AddRef. HoldObject
    // makes the new value visible to MeasureKeptValues.
    vm->PushObject(GetLuaTypeId(LuaExportType::kValue), static_cast<RefCounted*>(v), nullptr);
    vm->HoldObject(v);
    return 1;
}

// math.random over the library's generator: x = r / (2^32 - 1), 0 <= x <= 1.
int MathRandom(lua_State*, LuaVM* vm) {
    const double x = static_cast<double>(RandomNext()) / kRandomTop;
    int32_t m = 0;
    int32_t n = 0;
    // Two integers give a range, one gives a range from 1, and none gives the raw fraction. With 3
    // and 7 and x = 0.5 the result is 3 + 4 * 0.5 = 5. The span is computed in double because n -
    // m may not fit an int32.
    if (vm->Get(1, m) && vm->Get(2, n)) {
        vm->PushDouble(std::trunc(m + (static_cast<double>(n) - m) * x));
    } else if (vm->Get(1, m)) {
        vm->PushDouble(std::trunc((m - 1) * x + 1));
    } else {
        vm->PushDouble(x);
    }
    return 1;
}

// A group a script leaves open is ended when the script's run is over,
// failed or not: left open, the game's next changes would join it and be lost
// with it at the game's next BeginTransaction.
int ScriptBeginTransaction(lua_State* L, LuaVM* vm) {
    // Runs first, so the group looked up below is the one open after the script's call. If the
    // call failed, no clean-up is registered.
    const int results = Method<&IUser::BeginTransaction>(L, vm);
    IUser* self = nullptr;
    if (results < 0 || !CheckObject(vm, 1, self)) return results;
    auto* user = dynamic_cast<User*>(self);
    if (user == nullptr) return results;
    RefPtr<User> keep(user);
    RefPtr<TransactionGroup> group = RefPtr<TransactionGroup>::Adopt(user->GetOpenTransaction());
    // Both pointers are captured by value because the callback runs after this function has
    // returned. Holding the group also keeps its address from being reused, so the comparison
    // inside cannot mistake a later group for this one. If the script ended its group itself, the
    // pointers differ or nothing is open, and EndTransaction is not called.
    vm->AfterOutermostCall([keep, group] {
        RefPtr<TransactionGroup> open = RefPtr<TransactionGroup>::Adopt(keep->GetOpenTransaction());
        if (open && open.Get() == group.Get()) keep->EndTransaction();
    });
    return results;
}

// Methods that record a change for the service are wrapped in Recording. For SetMeta the texts
// count from argument 2 on: key "ab" with value "xyz" costs 256 + 2 * 5 = 266 bytes, while
// BeginTransaction costs the flat 256.
constexpr MethodEntry kUserMethods[] = {
    Entry<&Recording<&ScriptBeginTransaction>>("BeginTransaction"),
    Entry<&Method<&IUser::EndTransaction>>("EndTransaction"),
    Entry<&Method<&IUser::GetOrbwireID>>("GetOrbwireID"),
    Entry<&Method<&IUser::IsAuthenticated>>("IsAuthenticated"),
    Entry<&Method<&IUser::IsLinkedAccount, kAccountType>>("IsLinkedAccount"),
    Entry<&Method<&IUser::IsRegisteredUser>>("IsRegisteredUser"),
    Entry<&Method<&IUser::IsValid>>("IsValid"),
    Entry<&Method<&IUser::GetAuthToken>>("GetAuthToken"),
    Entry<&Method<&IUser::GetCountry>>("GetCountry"),
    Entry<&Method<&IUser::GetCountryCode>>("GetCountryCode"),
    Entry<&Method<&IUser::GetDisplayName>>("GetDisplayName"),
    Entry<&Method<&IUser::GetGUID>>("GetGUID"),
    Entry<&Method<&IUser::GetLinkedAccount, kIndex>>("GetLinkedAccount"),
    Entry<&Method<&IUser::GetLinkedAccountCount>>("GetLinkedAccountCount"),
    Entry<&Method<&IUser::HasMeta, kKey>>("HasMeta"),
    Entry<&Method<&IUser::GetMeta, kKey>>("GetMeta"),
    Entry<&Recording<&Method<&IUser::SetMeta, kKeyValue>, 2>>("SetMeta"),
};

// Rows both metatables share.
#define ORBWIRE_VALUE_COMMON_ROWS                                                                     \
    Entry<&ValueGetParent>("GetParent"), Entry<&ValueGetKey>("GetKey"), Entry<&ValueHash>("Hash"),    \
        Entry<&ValueIsNull>("IsNull"), Entry<&ValueIs<&Value::IsBool>>("IsBool"),                     \
        Entry<&ValueIs<&Value::IsNumber>>("IsNumber"), Entry<&ValueIs<&Value::IsString>>("IsString"), \
        Entry<&ValueIs<&Value::IsArray>>("IsArray"), Entry<&ValueIs<&Value::IsObject>>("IsObject"),   \
        Entry<&ValueIs<&Value::IsFloat>>("IsFloat"), Entry<&ValueIs<&Value::IsInt>>("IsInt"),         \
        Entry<&ValueIs<&Value::IsUInt>>("IsUInt"), Entry<&ValueAsString>("AsString"),                 \
        Entry<&ValueAsInt>("AsInt"), Entry<&ValueAsUInt>("AsUInt"), Entry<&ValueAsFloat>("AsFloat"),  \
        Entry<&ValueAsBool>("AsBool"), Entry<&ValueGetMemberCount>("GetMemberCount"),                 \
        Entry<&ValueGetMemberName>("GetMemberName")

// The member getters stand here and not in the shared rows, because this version may add members
// while the read-only version must not.
constexpr MethodEntry kValueMethods[] = {
    ORBWIRE_VALUE_COMMON_ROWS,
    Entry<&ValueGetMember<MemberBy::kInt>>("GetMemberByInt"),
    Entry<&ValueGetMember<MemberBy::kString>>("GetMemberByString"),
    Entry<&ValueGetMember<MemberBy::kPosition>>("GetMemberAt"),
    Entry<&ValueSetAsString>("SetAsString"),
    Entry<&ValueSetAs<int32_t, &Value::SetAsInt>>("SetAsInt"),
    Entry<&ValueSetAsUInt>("SetAsUInt"),
    Entry<&ValueSetAs<float, &Value::SetAsFloat>>("SetAsFloat"),
    Entry<&ValueSetAs<bool, &Value::SetAsBool>>("SetAsBool"),
    Entry<&ValueSetAsValue>("SetAsValue"),
};

// Leaving the setters out is only half of the protection: a script can take a setter from a
// mutable handle and call it on a read-only one, which CheckMutableV then refuses.
constexpr MethodEntry kConstValueMethods[] = {
    ORBWIRE_VALUE_COMMON_ROWS,
    Entry<&ConstValueGetMember<MemberBy::kInt>>("GetMemberByInt"),
    Entry<&ConstValueGetMember<MemberBy::kString>>("GetMemberByString"),
    Entry<&ConstValueGetMember<MemberBy::kPosition>>("GetMemberAt"),
};

int CollectValue(lua_State* L, LuaVM* vm) {
    Value* self = nullptr;
    // The hold is dropped before Collect, whose Release may free the object. Collect also clears
    // the stored pointer, so a second __gc call fails this check and does not count the handle
    // down twice. Serves both value tables, as their handles share one type id.
    if (CheckObject(vm, 1, self)) vm->LetGoObject(self);
    return Collect<Value>(L, vm);
}

}  // namespace
}  // namespace LuaExport

void RegisterLuaExports(LuaVM* vm, Client* client) {
    using namespace LuaExport;
    // Without an open Lua state nothing is registered.
    if (vm == nullptr || !vm->IsOpen()) return;
    LuaReference* globals = nullptr;
    vm->GetGlobals(globals);

    // The client root: no __gc, it owns no reference.
    RegisterProviderExports(vm);
    vm->PushObject(GetLuaTypeId(LuaExportType::kOrbwireProvider), static_cast<RefCounted*>(client), nullptr);
    globals->PopToField("OrbwireProvider");
    globals->PushField("math");
    // The field may hold something other than a table if the math library was not loaded; random
    // is then not replaced. The Pop afterwards removes whatever PushField left, table or not.
    if (lua_istable(vm->GetState(), -1)) {
        lua_pushcfunction(vm->GetState(), &LuaBridge<&MathRandom>);
        lua_setfield(vm->GetState(), -2, "random");
    }
    vm->Pop(1);

    FillScriptTableType<IUser>(vm, kUserMethods);
    RegisterInventoryExports(vm);
    RegisterStoreExports(vm);
    FillTypeTable(vm, LuaExportType::kValue, &LuaBridge<&CollectValue>, nullptr, nullptr, kValueMethods);
    // Gives the VM the means to measure the values scripts still keep; it reads the counts that
    // pushing and collecting value handles maintain.
    vm->SetKeptMemoryMeasure(&MeasureKeptValues);
    FillTypeTable(vm, LuaExportType::kConstValue, &LuaBridge<&CollectValue>, nullptr, nullptr,
                  kConstValueMethods);
    globals->SetFieldFunction("Value", &LuaBridge<&NewValue>);
    RegisterBankExports(vm);
    // Drops the reference to the globals table obtained at the start, after the last field has
    // been set through it.
    globals->Release();
}

}  // namespace Orbwire
