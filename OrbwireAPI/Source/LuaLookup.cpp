#include "OrbwireAPI/Source/LuaLookup.h"

#include <lua.hpp>

#include <array>

namespace Orbwire {

namespace {

constexpr LuaTypeId kKeyTypes[] = {LTYPE_STRING, LTYPE_NUMBER};

bool KeyIsUsable(LuaVM* vm) {
    return vm->IsOneOfTypes(2, kKeyTypes, 2);
}

#define ORBWIRE_LUA_BAD_KEY(vm) ORBWIRE_LUA_FAIL(vm, "Argument #2 named name got wrong type.")

using Key = LuaVM::LookupKey;

// The field name, made once per state.
void PushKey(lua_State* L, Key name) {
    LuaVM::FromState(L)->PushLookupKey(name);
}

bool IsKeyNamed(lua_State* L, int key, Key name) {
    if (lua_type(L, key) != LUA_TSTRING) return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, key, &length);
    return LuaVM::FromState(L)->IsLookupKey(text, length, name);
}

int LuaDeepTableSearch(lua_State* L);
int LuaDeepTableSearchData(lua_State* L);
int LuaDeepMetaSearch(lua_State* L);

// Pushes the raw field key of t and answers false; or, when that is nil and
// t's `link` field is a table to go on with, pushes that table instead and
// answers true. A key that is the link's own name is looked up in t alone
// when stopAtLinkKey is set.
bool PushOwnFieldOrLink(lua_State* L, int t, int key, Key link, bool stopAtLinkKey) {
    lua_pushvalue(L, key);
    lua_rawget(L, t);
    if (!lua_isnil(L, -1) || (stopAtLinkKey && IsKeyNamed(L, key, link))) return false;
    lua_pop(L, 1);
    PushKey(L, link);
    lua_rawget(L, t);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    lua_pushnil(L);
    return false;
}

// Pushes the raw field key of t, else the answer of `search` (a Lua call
// with the linked table and the key, one result).
void PushChainSearch(lua_State* L, int t, int key, Key link, bool stopAtLinkKey, lua_CFunction search) {
    t = lua_absindex(L, t);
    key = lua_absindex(L, key);
    if (!PushOwnFieldOrLink(L, t, key, link, stopAtLinkKey)) return;
    lua_pushcfunction(L, search);
    lua_insert(L, -2);
    lua_pushvalue(L, key);
    lua_call(L, 2, 1);
}

// Pushes DeepTableSearch(t, key): the raw field, else climbing __super.
void PushTableSearch(lua_State* L, int t, int key) {
    PushChainSearch(L, t, key, Key::kSuper, true, &LuaDeepTableSearch);
}

// Pushes DeepTableSearchData(t, key): the raw field, else climbing __data.
void PushDataSearch(lua_State* L, int t, int key) {
    PushChainSearch(L, t, key, Key::kData, false, &LuaDeepTableSearchData);
}

// DeepMetaSearch(o, key): the __cindex of o's metatable answers, else the
// search goes on with the metatable's __super table; returns the result
// count (0 or 1).
int PushMetaSearch(lua_State* L, int o, int key) {
    o = lua_absindex(L, o);
    key = lua_absindex(L, key);
    if (!lua_getmetatable(L, o)) return 0;
    PushKey(L, Key::kCIndex);
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, o);
        lua_pushvalue(L, key);
        lua_call(L, 2, 1);
        lua_remove(L, -2);
        return 1;
    }
    lua_pop(L, 1);
    PushKey(L, Key::kSuper);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return 0;
    }
    lua_remove(L, -2);
    lua_pushcfunction(L, &LuaDeepMetaSearch);
    lua_insert(L, -2);
    lua_pushvalue(L, key);
    lua_call(L, 2, 1);
    return 1;
}

int DeepTableSearchBody(lua_State* L, LuaVM* vm) {
    if (!KeyIsUsable(vm)) return ORBWIRE_LUA_BAD_KEY(vm);
    if (!lua_istable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    PushTableSearch(L, 1, 2);
    return 1;
}

int DeepTableSearchDataBody(lua_State* L, LuaVM* vm) {
    if (!KeyIsUsable(vm)) return ORBWIRE_LUA_BAD_KEY(vm);
    if (!lua_istable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    PushDataSearch(L, 1, 2);
    return 1;
}

int DeepMetaSearchBody(lua_State* L, LuaVM* vm) {
    if (!KeyIsUsable(vm)) return ORBWIRE_LUA_BAD_KEY(vm);
    return PushMetaSearch(L, 1, 2);
}

int OOIndexBody(lua_State* L, LuaVM* vm) {
    if (!KeyIsUsable(vm)) return ORBWIRE_LUA_BAD_KEY(vm);
    const int t = lua_type(L, 1);
    if (t == LUA_TUSERDATA) {
        // The object's script table first, then its type's methods, then
        // its properties.
        if (lua_getmetatable(L, 1)) {
            const int mt = lua_gettop(L);
            PushKey(L, Key::kCIndex);
            lua_rawget(L, mt);
            if (lua_isfunction(L, -1)) {
                lua_pushvalue(L, 1);
                PushKey(L, Key::kData);
                lua_call(L, 2, 1);
                if (lua_istable(L, -1)) {
                    PushDataSearch(L, -1, 2);
                    if (!lua_isnil(L, -1)) return 1;
                    lua_pop(L, 1);
                }
            }
            lua_settop(L, mt);
            // The type's finalizer stays out of reach: called by a script it
            // would release a reference the userdata still owns.
            if (!IsKeyNamed(L, 2, Key::kGc)) {
                PushTableSearch(L, mt, 2);
                if (!lua_isnil(L, -1)) return 1;
            }
            lua_settop(L, 2);
        }
        return PushMetaSearch(L, 1, 2);
    }
    if (t == LUA_TTABLE) {
        lua_pushvalue(L, 2);
        lua_rawget(L, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
        if (lua_getmetatable(L, 1)) {
            PushTableSearch(L, -1, 2);
            if (!lua_isnil(L, -1)) return 1;
            lua_settop(L, 2);
        }
        PushDataSearch(L, 1, 2);
        return 1;
    }
    return 0;
}

int OONewIndexBody(lua_State* L, LuaVM* /*vm*/) {
    lua_settop(L, 3);
    const int t = lua_type(L, 1);
    if (t != LUA_TTABLE && t != LUA_TUSERDATA) return 0;
    PushKey(L, Key::kData);
    lua_gettable(L, 1);  // with metamethods: ends in __cindex
    const int data = lua_gettop(L);
    if (t == LUA_TTABLE) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_rawset(L, lua_istable(L, data) ? data : 1);
        return 0;
    }
    if (!lua_getmetatable(L, 1)) return 0;
    lua_pushliteral(L, "__cnewindex");
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 1);
        if (lua_isboolean(L, -1) && lua_toboolean(L, -1)) return 0;
    }
    if (lua_istable(L, data)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_rawset(L, data);
    }
    return 0;
}

int LuaDeepTableSearch(lua_State* L) {
    return LuaBridge<&DeepTableSearchBody, false>(L);
}
int LuaDeepTableSearchData(lua_State* L) {
    return LuaBridge<&DeepTableSearchDataBody, false>(L);
}
int LuaDeepMetaSearch(lua_State* L) {
    return LuaBridge<&DeepMetaSearchBody, false>(L);
}

struct ReaderEntry {
    lua_CFunction cindex;
    ScriptTableReader reader;
};
// One entry per exported type with a script table: a handful.
std::array<ReaderEntry, 16> g_readers{};

ScriptTableReader FindReader(lua_CFunction cindex) {
    if (cindex == nullptr) return nullptr;
    for (const ReaderEntry& entry : g_readers)
        if (entry.cindex == cindex) return entry.reader;
    return nullptr;
}

// Leaves the value on top as the one result above `base`.
bool KeepResult(lua_State* L, int base) {
    if (lua_gettop(L) == base + 2) {
        lua_replace(L, base + 1);
    } else {
        lua_copy(L, -1, base + 1);
        lua_settop(L, base + 1);
    }
    return true;
}

}  // namespace

void RegisterScriptTableReader(lua_CFunction cindex, ScriptTableReader reader) {
    for (ReaderEntry& entry : g_readers) {
        if (entry.cindex == cindex || entry.cindex == nullptr) {
            entry = {cindex, reader};
            return;
        }
    }
}

// OOIndex's steps for a userdata, as OOIndexBody takes them. Every Lua call
// counts on a method call's path, so indexes are made absolute here and the
// result takes the metatable's place when it can.
bool PushFieldWithoutCall(lua_State* L, LuaVM* vm, int object, int key) {
    const int base = lua_gettop(L);
    if (object < 0) object += base + 1;
    if (key < 0) key += base + 1;
    if (lua_type(L, object) != LUA_TUSERDATA || lua_type(L, key) != LUA_TSTRING) return false;
    if (!lua_getmetatable(L, object)) return false;
    const int mt = base + 1;
    vm->PushLookupKey(Key::kIndex);
    lua_rawget(L, mt);
    if (lua_tocfunction(L, -1) != &LuaOOIndex) {
        lua_settop(L, base);
        return false;
    }
    vm->PushLookupKey(Key::kCIndex);
    lua_rawget(L, mt);
    const bool cindex = lua_type(L, -1) == LUA_TFUNCTION;
    const ScriptTableReader reader = cindex ? FindReader(lua_tocfunction(L, -1)) : nullptr;
    lua_settop(L, mt);
    if (cindex && reader == nullptr) {
        lua_settop(L, base);
        return false;
    }
    size_t keyLength = 0;
    const char* keyText = lua_tolstring(L, key, &keyLength);
    if (reader != nullptr) {
        // The object's script table first.
        const int read = reader(vm, object);
        if (read < 0) {
            lua_settop(L, base);
            return false;
        }
        if (read > 0 && lua_istable(L, -1)) {
            // A chain to climb takes Lua calls.
            if (PushOwnFieldOrLink(L, lua_gettop(L), key, Key::kData, false)) {
                lua_settop(L, base);
                return false;
            }
            if (!lua_isnil(L, -1)) return KeepResult(L, base);
        }
        lua_settop(L, mt);
    }
    if (!vm->IsLookupKey(keyText, keyLength, Key::kGc)) {
        if (PushOwnFieldOrLink(L, mt, key, Key::kSuper, true)) {
            lua_settop(L, base);
            return false;
        }
        if (!lua_isnil(L, -1)) {
            lua_replace(L, mt);  // the search left its one result right above
            return true;
        }
        lua_settop(L, mt);
    }
    // DeepMetaSearch: the reader's __cindex answers "__data" alone; without
    // one, a __super chain leads to other metatables.
    if (reader != nullptr) {
        if (vm->IsLookupKey(keyText, keyLength, Key::kData) && reader(vm, object) > 0)
            return KeepResult(L, base);
    } else {
        vm->PushLookupKey(Key::kSuper);
        lua_rawget(L, mt);
        const bool climbs = lua_istable(L, -1);
        if (climbs) {
            lua_settop(L, base);
            return false;
        }
    }
    lua_pushnil(L);
    return KeepResult(L, base);
}

int LuaOOIndex(lua_State* L) {
    return LuaBridge<&OOIndexBody, false>(L);
}
int LuaOONewIndex(lua_State* L) {
    return LuaBridge<&OONewIndexBody, false>(L);
}

void InstallLookupGlobals(LuaReference* globals) {
    globals->SetFieldFunction("DeepTableSearch", &LuaDeepTableSearch);
    globals->SetFieldFunction("DeepTableSearchData", &LuaDeepTableSearchData);
    globals->SetFieldFunction("DeepMetaSearch", &LuaDeepMetaSearch);
    globals->SetFieldFunction("OOIndex", &LuaOOIndex);
    globals->SetFieldFunction("OONewIndex", &LuaOONewIndex);
}

}  // namespace Orbwire
