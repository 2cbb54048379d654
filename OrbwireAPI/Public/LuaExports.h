// The client interfaces as scripts see them: one metatable per interface in
// the client's script host, the globals OrbwireProvider and Value, and a
// math.random drawn from the library's generator.
#pragma once

#include <cstdint>

#include "OrbwireAPI/Public/LuaVM.h"

namespace Orbwire {

class Client;
class RefCounted;
class Value;

// In the order of registration; kConstValue is the read-only face of kValue.
enum class LuaExportType : int32_t {
    kOrbwireProvider,
    kUser,
    kInventoryProvider,
    kInventory,
    kStoreProvider,
    kStoreItem,
    kItemGroup,
    kValue,
    kConstValue,
    kBankProvider,
    kBank,
    kCurrency,
};

// "Orbwire::IUser" and so on: the metatable's registry name and typename.
const char* GetLuaTypeName(LuaExportType type);
// Computed once per type.
LuaTypeId GetLuaTypeId(LuaExportType type);

// Made once, when the client has made its host.
void RegisterLuaExports(LuaVM* vm, Client* client);

// Pushes an object as a userdata of its interface, adding the reference the
// userdata owns. A null object gives a userdata whose methods all fail.
void PushLuaObject(LuaVM* vm, LuaExportType type, RefCounted* object);
// Pushes a value read-only (the const metatable), adding a reference.
void PushLuaConstValue(LuaVM* vm, Value* value);

}  // namespace Orbwire
