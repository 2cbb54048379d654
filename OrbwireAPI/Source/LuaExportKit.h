// Templates that turn a library operation into a Lua method: check the
// object (argument 1), read each further argument by its declared type, call,
// push the result. Every body keeps only plain locals: a failed check writes
// the last-error slot and returns kLuaRaise, and LuaBridge raises afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "OrbwireAPI/Public/LuaExports.h"
#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Source/LuaLookup.h"

namespace Orbwire::LuaExport {

// Which interface a class is exported as, and the name its argument-1
// failures give. Specialised next to each exported class's methods.
template <typename T>
struct Exported;

// Argument names of one method, in order.
struct ArgNames {
    const char* names[4];
};
inline constexpr ArgNames kNoArgs{};

// How an object result is owned: kOp, the operation added the reference the
// userdata takes; kAdded, the export adds it.
enum class Ownership { kOp, kAdded };

inline int FailArgument(LuaVM* vm, const char* name, const char* type, const char* file, int line) {
    char message[256];
    std::snprintf(message, sizeof message, "Argument named %s expected type %s", name, type);
    SetBridgeError(vm, message, file, line);
    return kLuaRaise;
}

template <typename T>
LuaTypeId TypeIdOf() {
    return GetLuaTypeId(Exported<T>::kType);
}

template <typename T>
const char* TypeNameOf() {
    return GetLuaTypeName(Exported<T>::kType);
}

// The object of a userdata of that type, non-null; the pointer stored is the
// object's RefCounted base.
template <typename T>
bool CheckObject(LuaVM* vm, int32_t index, T*& out) {
    void* p = nullptr;
    if (!vm->IsType(index, TypeIdOf<T>()) || !vm->Get(index, p) || p == nullptr) return false;
    out = static_cast<T*>(static_cast<RefCounted*>(p));
    return true;
}

inline bool ReadArg(LuaVM* vm, int32_t i, int32_t& out) {
    return vm->Get(i, out);
}
inline bool ReadArg(LuaVM* vm, int32_t i, double& out) {
    return vm->Get(i, out);
}
inline bool ReadArg(LuaVM* vm, int32_t i, float& out) {
    return vm->Get(i, out);
}
inline bool ReadArg(LuaVM* vm, int32_t i, bool& out) {
    return vm->Get(i, out);
}
inline bool ReadArg(LuaVM* vm, int32_t i, const char*& out) {
    return vm->Get(i, out);
}
template <typename T>
bool ReadArg(LuaVM* vm, int32_t i, T*& out) {
    return CheckObject(vm, i, out);
}

inline const char* ArgType(int32_t) {
    return "int";
}
inline const char* ArgType(double) {
    return "double";
}
inline const char* ArgType(float) {
    return "float";
}
inline const char* ArgType(bool) {
    return "bool";
}
inline const char* ArgType(const char*) {
    return "const char *";
}
template <typename T>
const char* ArgType(T*) {
    return TypeNameOf<std::remove_cv_t<T>>();
}

template <typename F>
struct MemberTraits;
template <typename R, typename C, typename... A>
struct MemberTraits<R (C::*)(A...)> {
    using Result = R;
    using Class = C;
    using Args = std::tuple<std::remove_cv_t<std::remove_reference_t<A>>...>;
};
template <typename R, typename C, typename... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {};

template <typename Tuple, size_t... I>
bool ReadArgs(LuaVM* vm, Tuple& args, const ArgNames& names, std::index_sequence<I...>) {
    (void)vm;
    (void)names;
    bool ok = true;
    // In order; the first failure names its argument.
    ((ok = ok && (ReadArg(vm, static_cast<int32_t>(I) + 2, std::get<I>(args)) ||
                  (FailArgument(vm, names.names[I], ArgType(std::get<I>(args)), __FILE__, __LINE__), false))),
     ...);
    return ok;
}

inline int PushResult(LuaVM* vm, bool v) {
    vm->PushBool(v);
    return 1;
}
inline int PushResult(LuaVM* vm, int32_t v) {
    vm->PushInt(v);
    return 1;
}
inline int PushResult(LuaVM* vm, const char* v) {
    vm->PushString(v);
    return 1;
}

template <typename T, Ownership Own>
int PushObjectResult(LuaVM* vm, T* object) {
    if (Own == Ownership::kAdded && object != nullptr) object->AddRef();
    vm->PushObject(TypeIdOf<std::remove_cv_t<T>>(),
                   static_cast<RefCounted*>(const_cast<std::remove_cv_t<T>*>(object)), nullptr);
    return 1;
}

// The exported method of a member function.
template <auto Fn, const ArgNames& Names = kNoArgs, Ownership Own = Ownership::kOp>
int Method(lua_State* /*L*/, LuaVM* vm) {
    using Traits = MemberTraits<decltype(Fn)>;
    using C = typename Traits::Class;
    using R = typename Traits::Result;
    C* self = nullptr;
    if (!CheckObject(vm, 1, self))
        return FailArgument(vm, Exported<C>::kSelf, TypeNameOf<C>(), __FILE__, __LINE__);
    typename Traits::Args args{};
    if (!ReadArgs(vm, args, Names, std::make_index_sequence<std::tuple_size_v<typename Traits::Args>>{}))
        return kLuaRaise;
    if constexpr (std::is_void_v<R>) {
        std::apply([self](auto... a) { (self->*Fn)(a...); }, args);
        return 0;
    } else if constexpr (std::is_pointer_v<R> && !std::is_same_v<R, const char*>) {
        R result = std::apply([self](auto... a) { return (self->*Fn)(a...); }, args);
        return PushObjectResult<std::remove_pointer_t<R>, Own>(vm, result);
    } else if constexpr (std::is_integral_v<R> && !std::is_same_v<R, bool>) {
        return PushResult(
            vm, static_cast<int32_t>(std::apply([self](auto... a) { return (self->*Fn)(a...); }, args)));
    } else {
        return PushResult(vm, std::apply([self](auto... a) { return (self->*Fn)(a...); }, args));
    }
}

// __gc: releases the userdata's reference and forgets the pointer, so a
// later call through the same userdata fails its check instead of reaching
// a freed object; a null object is left alone.
template <typename T>
int Collect(lua_State* /*L*/, LuaVM* vm) {
    if (RefCounted* self = vm->TakeObject(1, TypeIdOf<T>())) self->Release();
    return 0;
}

// Pushes the script table of the object at `index` (1), or nothing when it
// has none (0); -1 when the userdata is not a live object of the type.
template <typename T>
int ReadScriptTable(LuaVM* vm, int32_t index) {
    T* self = nullptr;
    if (!CheckObject(vm, index, self)) return -1;
    LuaReference* table = Exported<T>::ScriptTable(self);
    if (table == nullptr) return 0;
    table->Push();
    return 1;
}

// __cindex answers "__data" with the object's script table; __cnewindex
// takes over no write, so OONewIndex stores it in that table.
template <typename T>
int ScriptIndex(lua_State* /*L*/, LuaVM* vm) {
    T* self = nullptr;
    const char* key = nullptr;
    if (!CheckObject(vm, 1, self))
        return FailArgument(vm, Exported<T>::kSelf, TypeNameOf<T>(), __FILE__, __LINE__);
    if (!vm->Get(2, key)) return FailArgument(vm, "key", "const char *", __FILE__, __LINE__);
    // Compared as terminated texts: a shorter key must not be read past its end.
    if (key[0] != '_' || std::strcmp(key, "__data") != 0) return 0;
    return ReadScriptTable<T>(vm, 1) > 0 ? 1 : 0;
}

template <typename T>
int ScriptNewIndex(lua_State* /*L*/, LuaVM* vm) {
    T* self = nullptr;
    const char* key = nullptr;
    if (!CheckObject(vm, 1, self))
        return FailArgument(vm, Exported<T>::kSelf, TypeNameOf<T>(), __FILE__, __LINE__);
    if (!vm->Get(2, key)) return FailArgument(vm, "key", "const char *", __FILE__, __LINE__);
    return 0;
}

struct MethodEntry {
    const char* name;
    lua_CFunction function;
};

inline constexpr const char* kScriptBudgetStop =
    "script stopped: it ran past its instruction or memory budget";
// What a recorded change (a transaction waiting for the service) costs the
// heap, beyond its texts: the record, its group's entry, its view change.
inline constexpr size_t kRecordedChangeBytes = 256;

// A method that records a change for the service: the change outlives the
// run, so its cost counts against the script's budget for as long as the
// library keeps it (until the service has taken it). Text arguments from
// `FirstText` on count twice (the record and the view).
template <LuaBridgeBody Body, int32_t FirstText = 0>
int Recording(lua_State* L, LuaVM* vm) {
    size_t bytes = kRecordedChangeBytes;
    for (int32_t i = FirstText; FirstText > 0 && i <= vm->GetTop(); ++i) {
        const char* text = nullptr;
        size_t length = 0;
        if (vm->GetType(i) == LTYPE_STRING && vm->Get(i, text, length)) bytes += 2 * length;
    }
    vm->BeginRecording(bytes);
    const int results = Body(L, vm);
    const bool fits = vm->EndRecording();
    if (results < 0) return results;
    if (!fits) return ORBWIRE_LUA_FAIL(vm, kScriptBudgetStop);
    return results;
}

template <auto Body>
constexpr MethodEntry Entry(const char* name) {
    return MethodEntry{name, &LuaBridge<Body>};
}

// Fills the type's metatable: __gc (unless null), __index, __newindex, the
// script-table pair when given, then the methods.
void FillTypeTable(LuaVM* vm, LuaExportType type, lua_CFunction gc, lua_CFunction cindex,
                   lua_CFunction cnewindex, const MethodEntry* methods, size_t count);

template <size_t N>
void FillTypeTable(LuaVM* vm, LuaExportType type, lua_CFunction gc, lua_CFunction cindex,
                   lua_CFunction cnewindex, const MethodEntry (&methods)[N]) {
    FillTypeTable(vm, type, gc, cindex, cnewindex, methods, N);
}

// A type whose objects keep script tables: its __cindex and __cnewindex,
// and the reader that lets library code find its methods without a call.
template <typename T>
void FillScriptTableType(LuaVM* vm, const MethodEntry* methods, size_t count) {
    RegisterScriptTableReader(&LuaBridge<&ScriptIndex<T>>, &ReadScriptTable<T>);
    FillTypeTable(vm, Exported<T>::kType, &LuaBridge<&Collect<T>>, &LuaBridge<&ScriptIndex<T>>,
                  &LuaBridge<&ScriptNewIndex<T>>, methods, count);
}

template <typename T, size_t N>
void FillScriptTableType(LuaVM* vm, const MethodEntry (&methods)[N]) {
    FillScriptTableType<T>(vm, methods, N);
}

}  // namespace Orbwire::LuaExport
