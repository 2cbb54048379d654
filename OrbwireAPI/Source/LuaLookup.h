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

}  // namespace Orbwire
