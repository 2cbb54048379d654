// The class-style field lookup scripts use: OOIndex and OONewIndex as
// __index and __newindex, and the three searches they are built from.
#pragma once

#include "OrbwireAPI/Public/LuaReference.h"

namespace Orbwire {

// Sets DeepTableSearch, DeepTableSearchData, DeepMetaSearch, OOIndex and
// OONewIndex in the global table.
void InstallLookupGlobals(LuaReference* globals);

// The native functions themselves, for metatables of exported types.
int LuaOOIndex(lua_State* L);
int LuaOONewIndex(lua_State* L);

// How an exported type's __cindex answers "__data", asked without a Lua
// call: pushes the object's script table and returns 1, returns 0 when it
// has none, -1 when the __cindex call would raise (nothing pushed).
using ScriptTableReader = int (*)(LuaVM* vm, int32_t object);
void RegisterScriptTableReader(lua_CFunction cindex, ScriptTableReader reader);

// lua_gettable(object, key) for a library object whose type looks up
// through OOIndex, with raw reads only: no protected call is needed. False,
// nothing pushed, when only a call could answer (another __index, a
// __cindex without a reader, a metatable chain): the caller then asks Lua.
bool PushFieldWithoutCall(lua_State* L, LuaVM* vm, int object, int key);

}  // namespace Orbwire
