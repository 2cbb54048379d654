// What the host shares with its references: a small counted handle that
// outlives the state, so a reference kept past the host's end stays inert.
#pragma once

#include "OrbwireAPI/Public/LuaVM.h"

namespace Orbwire {

struct LuaVM::Handle : public RefCounted {
    LuaVM* vm = nullptr;
    lua_State* L = nullptr;
};

}  // namespace Orbwire
