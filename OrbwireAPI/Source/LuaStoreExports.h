// The catalogue side of the exports: the client root's provider getters,
// inventories, the store and the bank.
#pragma once

#include "OrbwireAPI/Public/LuaVM.h"

namespace Orbwire {

void RegisterProviderExports(LuaVM* vm);
void RegisterInventoryExports(LuaVM* vm);
void RegisterStoreExports(LuaVM* vm);
void RegisterBankExports(LuaVM* vm);

}  // namespace Orbwire
