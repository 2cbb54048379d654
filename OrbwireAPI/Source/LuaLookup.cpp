#include "OrbwireAPI/Source/LuaLookup.h"

#include <lua.hpp>

#include <array>
#include <cstring>

namespace Orbwire {

namespace {

// Class chains and data chains deeper than this read as nil: a cycle made by
// a script ends here instead of recursing without end.
constexpr int kMaxChainDepth = 32;

constexpr LuaTypeId kKeyTypes[] = {LTYPE_STRING, LTYPE_NUMBER};

bool KeyIsUsable(LuaVM* vm) {
    return vm->IsOneOfTypes(2, kKeyTypes, 2);
}

#define ORBWIRE_LUA_BAD_KEY(vm) ORBWIRE_LUA_FAIL(vm, "Argument #2 named name got wrong type.")

// Compares the bytes in place: no string is made for the name.
bool IsKeyNamed(lua_State* L, int key, const char* name) {
    if (lua_type(L, key) != LUA_TSTRING) return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, key, &length);
    return std::strlen(name) == length && std::memcmp(text, name, length) == 0;
}

// Pushes the raw field key of t, else of the table t's `link` field names,
// and so on up the chain (nil past kMaxChainDepth). A key that is the link's
// own name is looked up in t alone when stopAtLinkKey is set.
void PushChainSearch(lua_State* L, int t, int key, const char* link, bool stopAtLinkKey) {
    t = lua_absindex(L, t);
    key = lua_absindex(L, key);
    const bool linkKey = stopAtLinkKey && IsKeyNamed(L, key, link);
    // The link's name is made once, below the walk.
    lua_pushstring(L, link);
    const int linkName = lua_gettop(L);
    lua_pushvalue(L, t);
    for (int depth = 1;; ++depth) {
        lua_pushvalue(L, key);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1) || linkKey) break;
        lua_pop(L, 1);
        lua_pushvalue(L, linkName);
        lua_rawget(L, -2);
        if (!lua_istable(L, -1) || depth >= kMaxChainDepth) {
            lua_pop(L, 1);
            lua_pushnil(L);
            break;
        }
        lua_remove(L, -2);
    }
    lua_remove(L, -2);
    lua_remove(L, linkName);
}

// Pushes DeepTableSearch(t, key): the raw field, else climbing __super.
void PushTableSearch(lua_State* L, int t, int key) {
    PushChainSearch(L, t, key, "__super", true);
}

// Pushes DeepTableSearchData(t, key): the raw field, else climbing __data.
void PushDataSearch(lua_State* L, int t, int key) {
    PushChainSearch(L, t, key, "__data", false);
}

// DeepMetaSearch(o, key): the first __cindex up the metatables' __super
// chain answers; returns the result count (0 or 1).
int PushMetaSearch(lua_State* L, int o, int key) {
    o = lua_absindex(L, o);
    key = lua_absindex(L, key);
    lua_pushvalue(L, o);
    for (int depth = 1;; ++depth) {
        if (!lua_getmetatable(L, -1)) {
            lua_pop(L, 1);
            return 0;
        }
        lua_pushliteral(L, "__cindex");
        lua_rawget(L, -2);
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, -3);
            lua_pushvalue(L, key);
            lua_call(L, 2, 1);
            lua_remove(L, -2);
            lua_remove(L, -2);
            return 1;
        }
        lua_pop(L, 1);
        lua_pushliteral(L, "__super");
        lua_rawget(L, -2);
        if (!lua_istable(L, -1) || depth >= kMaxChainDepth) {
            lua_pop(L, 3);
            return 0;
        }
        lua_remove(L, -2);
        lua_remove(L, -2);
    }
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
            lua_pushliteral(L, "__cindex");
            lua_rawget(L, mt);
            if (lua_isfunction(L, -1)) {
                lua_pushvalue(L, 1);
                lua_pushliteral(L, "__data");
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
            if (!IsKeyNamed(L, 2, "__gc")) {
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
    lua_getfield(L, 1, "__data");  // with metamethods: ends in __cindex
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

// Leaves the value at `result` as the one result above `base`.
bool KeepResult(lua_State* L, int base, int result) {
    lua_copy(L, result, base + 1);
    lua_settop(L, base + 1);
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

// OOIndex's steps for a userdata, as OOIndexBody takes them.
bool PushFieldWithoutCall(lua_State* L, int object, int key) {
    object = lua_absindex(L, object);
    key = lua_absindex(L, key);
    const int base = lua_gettop(L);
    if (lua_type(L, object) != LUA_TUSERDATA || lua_type(L, key) != LUA_TSTRING) return false;
    if (!lua_getmetatable(L, object)) return false;
    const int mt = lua_gettop(L);
    lua_pushliteral(L, "__index");
    lua_rawget(L, mt);
    const bool ooIndex = lua_tocfunction(L, -1) == &LuaOOIndex;
    lua_pushliteral(L, "__cindex");
    lua_rawget(L, mt);
    const bool cindex = lua_isfunction(L, -1);
    const ScriptTableReader reader = FindReader(lua_tocfunction(L, -1));
    lua_settop(L, mt);
    if (!ooIndex || (cindex && reader == nullptr)) {
        lua_settop(L, base);
        return false;
    }
    LuaVM* vm = LuaVM::FromState(L);
    if (reader != nullptr) {
        // The object's script table first.
        const int read = reader(vm, object);
        if (read < 0) {
            lua_settop(L, base);
            return false;
        }
        if (read > 0 && lua_istable(L, -1)) {
            PushDataSearch(L, -1, key);
            if (!lua_isnil(L, -1)) return KeepResult(L, base, -1);
        }
        lua_settop(L, mt);
    }
    if (!IsKeyNamed(L, key, "__gc")) {
        PushTableSearch(L, mt, key);
        if (!lua_isnil(L, -1)) return KeepResult(L, base, -1);
        lua_settop(L, mt);
    }
    // DeepMetaSearch: the reader's __cindex answers "__data" alone; without
    // one, a __super chain leads to other metatables.
    if (reader != nullptr) {
        if (IsKeyNamed(L, key, "__data") && reader(vm, object) > 0) return KeepResult(L, base, -1);
    } else {
        lua_pushliteral(L, "__super");
        lua_rawget(L, mt);
        const bool climbs = lua_istable(L, -1);
        if (climbs) {
            lua_settop(L, base);
            return false;
        }
    }
    lua_pushnil(L);
    return KeepResult(L, base, -1);
}

int LuaOOIndex(lua_State* L) {
    return LuaBridge<&OOIndexBody, false>(L);
}
int LuaOONewIndex(lua_State* L) {
    return LuaBridge<&OONewIndexBody, false>(L);
}

void InstallLookupGlobals(LuaReference* globals) {
    globals->SetFieldFunction("DeepTableSearch", &LuaBridge<&DeepTableSearchBody, false>);
    globals->SetFieldFunction("DeepTableSearchData", &LuaBridge<&DeepTableSearchDataBody, false>);
    globals->SetFieldFunction("DeepMetaSearch", &LuaBridge<&DeepMetaSearchBody, false>);
    globals->SetFieldFunction("OOIndex", &LuaOOIndex);
    globals->SetFieldFunction("OONewIndex", &LuaOONewIndex);
}

}  // namespace Orbwire
