#include "OrbwireAPI/Source/LuaStoreExports.h"

#include "OrbwireAPI/Source/LuaExportKit.h"

namespace Orbwire {

namespace {

using LuaExport::FillTypeTable;

// __gc of a type whose class this file does not see: the pointer stored is
// the object's RefCounted base either way.
template <LuaExportType Type>
int CollectAs(lua_State*, LuaVM* vm) {
    void* p = nullptr;
    if (vm->IsType(1, GetLuaTypeId(Type)) && vm->Get(1, p) && p != nullptr) static_cast<RefCounted*>(p)->Release();
    return 0;
}

template <LuaExportType Type>
void RegisterBare(LuaVM* vm, bool collect) {
    FillTypeTable(vm, Type, collect ? &LuaBridge<&CollectAs<Type>> : nullptr, nullptr, nullptr, nullptr, 0);
}

}  // namespace

void RegisterProviderExports(LuaVM* vm) { RegisterBare<LuaExportType::kOrbwireProvider>(vm, false); }

void RegisterInventoryExports(LuaVM* vm) {
    RegisterBare<LuaExportType::kInventoryProvider>(vm, true);
    RegisterBare<LuaExportType::kInventory>(vm, true);
}

void RegisterStoreExports(LuaVM* vm) {
    RegisterBare<LuaExportType::kStoreProvider>(vm, true);
    RegisterBare<LuaExportType::kStoreItem>(vm, true);
    RegisterBare<LuaExportType::kItemGroup>(vm, true);
}

void RegisterBankExports(LuaVM* vm) {
    RegisterBare<LuaExportType::kBankProvider>(vm, true);
    RegisterBare<LuaExportType::kBank>(vm, true);
    RegisterBare<LuaExportType::kCurrency>(vm, true);
}

}  // namespace Orbwire
