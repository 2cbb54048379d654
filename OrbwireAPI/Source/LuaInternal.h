// What the host shares with its references: a small counted handle that
// outlives the state, so a reference kept past the host's end stays inert.
#pragma once

#include "OrbwireAPI/Public/LuaVM.h"

namespace Orbwire {

struct LuaVM::Handle : public RefCounted {
    LuaVM* vm = nullptr;
    lua_State* L = nullptr;
};

// Ends the transactions the scripts of this host began and left open; the
// host calls it when its outermost run is over, however the run ended.
void EndTransactionsLeftOpen(LuaVM* vm);

}  // namespace Orbwire
