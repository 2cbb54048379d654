/*
 * Reads, writes and looks up Lua values through references that name either a stack slot or a
 * registry slot. Each operation asks the handle shared with the host for the state, and without
 * one it leaves Lua alone and returns an empty or false answer. Otherwise PushValue brings the
 * value to the top of the stack, the work is done on that copy, and the copy is popped again.
 * Field and index access is raw and skips metamethods; method lookup honours __index and falls
 * back to a protected call when raw reads cannot answer.
 */
#include "OrbwireAPI/Public/LuaReference.h"

#include <cstdio>

#include <lua.hpp>

#include "OrbwireAPI/Source/LuaInternal.h"
#include "OrbwireAPI/Source/LuaLookup.h"

namespace Orbwire {

namespace {

// lua_gettable with metamethods, run as a protected call.
int GetTableWithMetamethods(lua_State* L) {
    // The call frame holds the object at 1 and the key at 2; the key is replaced by the value,
    // which becomes the one result.
    lua_gettable(L, 1);
    return 1;
}

}  // namespace

// For a stack reference, slot is a negative index as it stood when the stack had `height` values.
// For other kinds slot is a registry key and height goes unread.
LuaReference::LuaReference(LuaVM* vm, LuaReferenceKind kind, int32_t slot, int32_t height)
    : handle_(vm->handle_), kind_(kind), slot_(slot), height_(height) {}

// Only registry references own a slot to give back. The main thread and globals slots are shared:
// luaL_unref would put them on the free list, where a later luaL_ref could overwrite them. A nil
// reference has no registry entry at all.
LuaReference::~LuaReference() {
    lua_State* L = State();
    if (L != nullptr && kind_ == LuaReferenceKind::kRegistry && slot_ != kMainThreadSlot &&
        slot_ != kGlobalsSlot && slot_ != kNilSlot)
        luaL_unref(L, LUA_REGISTRYINDEX, slot_);
    slot_ = kNilSlot;
}

// Null means the host has gone or there is no handle. The methods here test this before they touch
// the stack.
lua_State* LuaReference::State() const {
    return handle_ ? static_cast<LuaVM::Handle*>(handle_.Get())->L : nullptr;
}

LuaVM* LuaReference::GetVM() {
    return handle_ ? static_cast<LuaVM::Handle*>(handle_.Get())->vm : nullptr;
}

// Pushes exactly one value and answers true, or pushes nothing and answers false when there is no
// state.
bool LuaReference::PushValue() {
    lua_State* L = State();
    if (L == nullptr) return false;
    if (kind_ == LuaReferenceKind::kStack) {
        // The stack may have grown or shrunk since the reference was made, so the index is shifted
        // by the difference. Slot -1 taken at height 5 becomes -1 + (5 - 7) = -3 at height 7,
        // which is still absolute slot 5. This holds only while that slot itself stays on the
        // stack.
        const int32_t index = slot_ + (height_ - lua_gettop(L));
        lua_pushvalue(L, index);
    } else if (slot_ == kNilSlot) {
        lua_pushnil(L);
    } else {
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot_);
    }
    return true;
}

// On false nothing is left on the stack, whether the state is missing or the value is no table, so
// callers pop only after true.
bool LuaReference::PushTable() {
    if (!PushValue()) return false;
    lua_State* L = State();
    if (lua_type(L, -1) == LUA_TTABLE) return true;
    lua_pop(L, 1);
    return false;
}

// With an open state this adds exactly one value, which Reference and SetMetatable below count on.
void LuaReference::Push() {
    if (!PushValue() && GetVM() != nullptr && GetVM()->IsOpen()) GetVM()->PushNil();
}

// Reads of the value itself: push it, read with the host's Get, pop.
#define ORBWIRE_REF_READ(...)                      \
    if (!PushValue()) return false;                \
    const bool ok = GetVM()->Get(-1, __VA_ARGS__); \
    lua_pop(State(), 1);                           \
    return ok;

bool LuaReference::Get(int32_t& out) {
    ORBWIRE_REF_READ(out)
}
bool LuaReference::Get(float& out) {
    ORBWIRE_REF_READ(out)
}
bool LuaReference::Get(double& out) {
    ORBWIRE_REF_READ(out)
}
bool LuaReference::Get(const char*& out) {
    ORBWIRE_REF_READ(out)
}
bool LuaReference::Get(const char*& out, size_t& length) {
    ORBWIRE_REF_READ(out, length)
}
bool LuaReference::Get(bool& out) {
    ORBWIRE_REF_READ(out)
}
// The object is cleared first because a reference without a state returns before the host's Get
// runs.
bool LuaReference::Get(void*& object) {
    object = nullptr;
    ORBWIRE_REF_READ(object)
}
#undef ORBWIRE_REF_READ

LuaTypeId LuaReference::GetType() {
    if (!PushValue()) return kLuaNoValue;
    const LuaTypeId t = GetVM()->GetType(-1);
    lua_pop(State(), 1);
    return t;
}

bool LuaReference::IsNil() {
    return GetType() == LTYPE_NIL;
}

bool LuaReference::IsPersistent() {
    return kind_ != LuaReferenceKind::kStack;
}

// When there is no metatable, out keeps its old content.
bool LuaReference::GetMetatable(LuaReference*& out) {
    if (!PushValue()) return false;
    lua_State* L = State();
    if (!lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    GetVM()->GetReference(-1, out);
    // Takes off both the metatable and the value beneath it.
    lua_pop(L, 2);
    return true;
}

// The raw length, so __len is not asked. Anything but a table counts as 0, strings included.
size_t LuaReference::GetLength() {
    if (!PushTable()) return 0;
    const size_t n = lua_rawlen(State(), -1);
    lua_pop(State(), 1);
    return n;
}

// With a state, this leaves exactly one value whatever happens: the field, or nil when the
// reference is not a table. Callers can therefore pop one without checking. A null key reads as
// nil, since lua_pushstring pushes nil for it.
void LuaReference::PushField(const char* key) {
    lua_State* L = State();
    if (L == nullptr) return;
    if (!PushTable()) {
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    // Drops the table from under the value, so only the value remains.
    lua_remove(L, -2);
}

void LuaReference::PushIndex(int32_t index) {
    lua_State* L = State();
    if (L == nullptr) return;
    if (!PushTable()) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, -1, index);
    lua_remove(L, -2);
}

// Leaves the method alone at top + 1 and answers true, or pops a result that is not a function and
// answers false. The object is not left beside the function, so a caller that passes it as self
// must push it. pushKey has to push exactly one value.
template <typename KeyPusher>
bool LuaReference::PushMethodWith(KeyPusher pushKey) {
    lua_State* L = State();
    if (L == nullptr) return false;
    LuaVM* vm = GetVM();
    // A stack slot is read where it lies; any other value is pushed first.
    const int top = lua_gettop(L);
    int object = top + 1;
    if (kind_ == LuaReferenceKind::kStack) {
        // The same shift as in PushValue, then made absolute so that later pushes do not move it.
        // With top 7, -3 becomes -3 + 8 = 5.
        object = slot_ + (height_ - top);
        if (object < 0) object += top + 1;
    } else {
        PushValue();
    }
    pushKey(L);
    const int key = lua_gettop(L);
    if (PushFieldWithoutCall(L, vm, object, key)) {
        // The result lies right above the key and takes its place. If the object was pushed here
        // it sits below the key and is removed too. With top 5, object 6 and key 7, the result
        // goes from 8 to 7 and ends at 6.
        lua_replace(L, key);
        if (object > top) lua_remove(L, object);
    } else {
        // The lookup may run script code (__index): a protected call.
        lua_pushcfunction(L, &GetTableWithMetamethods);
        // The function must lie below its arguments. A pushed object is already between it and the
        // key; one read in place is copied in at top + 2, giving function, object, key.
        lua_insert(L, top + 1);
        if (object <= top) {
            lua_pushvalue(L, object);
            lua_insert(L, top + 2);
        }
        if (!vm->Call(2, 1)) return false;
    }
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

bool LuaReference::PushMethod(const char* key) {
    if (key == nullptr) return false;
    return PushMethodWith([key](lua_State* L) { lua_pushstring(L, key); });
}

// Differs from the plain form only in taking the key from the host's interned names. The lambda
// runs after PushMethodWith has found a state, so vm is not used before that check.
bool LuaReference::PushMethod(LuaTypeId type, const char* key) {
    if (key == nullptr) return false;
    LuaVM* vm = GetVM();
    return PushMethodWith([vm, type, key](lua_State*) { vm->PushInternedName(type, key); });
}

// PushField leaves one value even for a missing field or a non-table, so the single pop balances
// the stack, and the host's Get judges whether a nil will do.
template <typename Out>
bool LuaReference::GetFieldAs(const char* key, Out& out) {
    if (State() == nullptr) return false;
    PushField(key);
    const bool ok = GetVM()->Get(-1, out);
    lua_pop(State(), 1);
    return ok;
}

template <typename Out>
bool LuaReference::GetIndexAs(int32_t index, Out& out) {
    if (State() == nullptr) return false;
    PushIndex(index);
    const bool ok = GetVM()->Get(-1, out);
    lua_pop(State(), 1);
    return ok;
}

bool LuaReference::Get(const char* key, int32_t& out) {
    return GetFieldAs(key, out);
}
bool LuaReference::Get(const char* key, float& out) {
    return GetFieldAs(key, out);
}
bool LuaReference::Get(const char* key, double& out) {
    return GetFieldAs(key, out);
}
bool LuaReference::Get(const char* key, const char*& out) {
    return GetFieldAs(key, out);
}
bool LuaReference::Get(const char* key, bool& out) {
    return GetFieldAs(key, out);
}
bool LuaReference::Get(const char* key, void*& object) {
    object = nullptr;
    return GetFieldAs(key, object);
}
bool LuaReference::Get(const char* key, const char*& out, size_t& length) {
    if (State() == nullptr) return false;
    PushField(key);
    const bool ok = GetVM()->Get(-1, out, length);
    lua_pop(State(), 1);
    return ok;
}

// True says only that there was a state; a missing field or a non-table still hands a nil to the
// host's GetReference.
bool LuaReference::GetReference(const char* key, LuaReference*& out) {
    if (State() == nullptr) return false;
    PushField(key);
    GetVM()->GetReference(-1, out);
    lua_pop(State(), 1);
    return true;
}

bool LuaReference::Get(int32_t index, int32_t& out) {
    return GetIndexAs(index, out);
}
bool LuaReference::Get(int32_t index, float& out) {
    return GetIndexAs(index, out);
}
bool LuaReference::Get(int32_t index, double& out) {
    return GetIndexAs(index, out);
}
bool LuaReference::Get(int32_t index, const char*& out) {
    return GetIndexAs(index, out);
}
bool LuaReference::Get(int32_t index, bool& out) {
    return GetIndexAs(index, out);
}
bool LuaReference::Get(int32_t index, void*& object) {
    object = nullptr;
    return GetIndexAs(index, object);
}
bool LuaReference::Get(int32_t index, const char*& out, size_t& length) {
    if (State() == nullptr) return false;
    PushIndex(index);
    const bool ok = GetVM()->Get(-1, out, length);
    lua_pop(State(), 1);
    return ok;
}

bool LuaReference::GetReference(int32_t index, LuaReference*& out) {
    if (State() == nullptr) return false;
    PushIndex(index);
    GetVM()->GetReference(-1, out);
    lua_pop(State(), 1);
    return true;
}

// Every write: push the table, the key, the value (by `push`), raw set, pop
// the table. A value that is not a table takes no write.
template <typename Pusher>
bool LuaReference::SetRaw(const char* key, Pusher push) {
    lua_State* L = State();
    // A null key is refused here because it would be pushed as nil, and a raw set with a nil key
    // raises a Lua error.
    if (L == nullptr || key == nullptr || !PushTable()) return false;
    lua_pushstring(L, key);
    push(L);
    // Table, key and value lie at -3, -2 and -1, so push must add exactly one value. Writing nil
    // removes the field.
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return true;
}

template <typename Pusher>
bool LuaReference::SetRawIndex(int32_t index, Pusher push) {
    // Any index is accepted, zero and negatives too; it is simply an integer key.
    lua_State* L = State();
    if (L == nullptr || !PushTable()) return false;
    push(L);
    lua_rawseti(L, -2, index);
    lua_pop(L, 1);
    return true;
}

namespace {

// The value at an absolute index, or the one that was on top before the
// table (and key) went above it.
auto CopyOf(int32_t absolute) {
    return [absolute](lua_State* L) { lua_pushvalue(L, absolute); };
}

}  // namespace

bool LuaReference::SetField(const char* key, int32_t stackIndex) {
    lua_State* L = State();
    if (L == nullptr) return false;
    // The index is made absolute before SetRaw pushes the table and key. With four values, -1
    // becomes 4; left relative, it would name the key by the time it is copied.
    return SetRaw(key, CopyOf(lua_absindex(L, stackIndex)));
}

// Copies the top value and leaves it in place; the stack must not be empty.
bool LuaReference::SetFieldFromTop(const char* key) {
    lua_State* L = State();
    if (L == nullptr) return false;
    return SetRaw(key, CopyOf(lua_gettop(L)));
}

bool LuaReference::PopToField(const char* key) {
    lua_State* L = State();
    if (L == nullptr) return false;
    const bool ok = SetFieldFromTop(key);
    // The value is popped even when the write was refused, so the caller's stack ends the same
    // either way. Without a state nothing is popped.
    lua_pop(L, 1);
    return ok;
}

bool LuaReference::SetIndex(int32_t index, int32_t stackIndex) {
    lua_State* L = State();
    if (L == nullptr) return false;
    return SetRawIndex(index, CopyOf(lua_absindex(L, stackIndex)));
}

bool LuaReference::SetIndexFromTop(int32_t index) {
    lua_State* L = State();
    if (L == nullptr) return false;
    return SetRawIndex(index, CopyOf(lua_gettop(L)));
}

bool LuaReference::PopToIndex(int32_t index) {
    lua_State* L = State();
    if (L == nullptr) return false;
    const bool ok = SetIndexFromTop(index);
    lua_pop(L, 1);
    return ok;
}

namespace {

auto Nil() {
    return [](lua_State* L) { lua_pushnil(L); };
}
auto Number(double v) {
    return [v](lua_State* L) { lua_pushnumber(L, v); };
}
auto Int(int32_t v) {
    return [v](lua_State* L) { lua_pushinteger(L, v); };
}
// Null text is stored as nil, which clears the field. Lua copies the text, so v need only last
// through the call.
auto PushedText(const char* v) {
    return [v](lua_State* L) {
        if (v == nullptr) {
            lua_pushnil(L);
        } else {
            lua_pushstring(L, v);
        }
    };
}
// The explicit length keeps zero bytes inside the text.
auto LText(const char* v, size_t length) {
    return [v, length](lua_State* L) { lua_pushlstring(L, v, length); };
}
auto Function(lua_CFunction f) {
    return [f](lua_State* L) { lua_pushcfunction(L, f); };
}
auto Bool(bool v) {
    return [v](lua_State* L) { lua_pushboolean(L, v ? 1 : 0); };
}
// Push works on the reference's own state, not the L given here, so both references must share
// one. A stack reference still finds its slot after the table and key went on top, because
// PushValue corrects for the height.
auto Reference(LuaReference* r) {
    return [r](lua_State* L) {
        if (r != nullptr) {
            r->Push();
        } else {
            lua_pushnil(L);
        }
    };
}

}  // namespace

bool LuaReference::SetFieldNil(const char* key) {
    return SetRaw(key, Nil());
}
bool LuaReference::SetFieldFloat(const char* key, float v) {
    return SetRaw(key, Number(v));
}
bool LuaReference::SetFieldDouble(const char* key, double v) {
    return SetRaw(key, Number(v));
}
bool LuaReference::SetFieldInt(const char* key, int32_t v) {
    return SetRaw(key, Int(v));
}
bool LuaReference::SetFieldString(const char* key, const char* v) {
    return SetRaw(key, PushedText(v));
}
bool LuaReference::SetFieldLString(const char* key, const char* v, size_t n) {
    return SetRaw(key, LText(v, n));
}
bool LuaReference::SetFieldFunction(const char* key, lua_CFunction v) {
    return SetRaw(key, Function(v));
}
bool LuaReference::SetFieldBool(const char* key, bool v) {
    return SetRaw(key, Bool(v));
}
bool LuaReference::SetFieldReference(const char* key, LuaReference* v) {
    return SetRaw(key, Reference(v));
}
bool LuaReference::SetIndexNil(int32_t index) {
    return SetRawIndex(index, Nil());
}
bool LuaReference::SetIndexFloat(int32_t index, float v) {
    return SetRawIndex(index, Number(v));
}
bool LuaReference::SetIndexDouble(int32_t index, double v) {
    return SetRawIndex(index, Number(v));
}
bool LuaReference::SetIndexInt(int32_t index, int32_t v) {
    return SetRawIndex(index, Int(v));
}
bool LuaReference::SetIndexString(int32_t index, const char* v) {
    return SetRawIndex(index, PushedText(v));
}
bool LuaReference::SetIndexLString(int32_t index, const char* v, size_t n) {
    return SetRawIndex(index, LText(v, n));
}
bool LuaReference::SetIndexFunction(int32_t index, lua_CFunction v) {
    return SetRawIndex(index, Function(v));
}
bool LuaReference::SetIndexBool(int32_t index, bool v) {
    return SetRawIndex(index, Bool(v));
}
bool LuaReference::SetIndexReference(int32_t index, LuaReference* v) {
    return SetRawIndex(index, Reference(v));
}

// A null metatable, or a reference to nil, removes the current one.
bool LuaReference::SetMetatable(LuaReference* metatable) {
    lua_State* L = State();
    if (L == nullptr || !PushValue()) return false;
    const int t = lua_type(L, -1);
    // Tables and full userdata carry their own metatable. Other Lua types share one per type, so
    // setting it would change every value of that type.
    if (t != LUA_TTABLE && t != LUA_TUSERDATA) {
        lua_pop(L, 1);
        return false;
    }
    if (metatable != nullptr) {
        metatable->Push();
    } else {
        lua_pushnil(L);
    }
    // lua_setmetatable takes only a table or nil; anything else is dropped along with the value.
    if (!lua_istable(L, -1) && !lua_isnil(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    return true;
}

}  // namespace Orbwire
