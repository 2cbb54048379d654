// Which interface each exported class stands for, the name its argument-1
// failures give, and where its script table is.
#pragma once

#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Store.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Public/Value.h"
#include "OrbwireAPI/Source/LuaExportKit.h"

namespace Orbwire::LuaExport {

// The script table of a library object whose class keeps one.
template <typename Concrete, typename Interface>
LuaReference* ScriptTableOf(Interface* object) {
    // Decided at compile time, so a Concrete without GetScriptTable still compiles. The
    // dynamic_cast yields null when the object is some other implementation of Interface.
    if constexpr (requires(Concrete * c) { c->GetScriptTable(); }) {
        auto* c = dynamic_cast<Concrete*>(object);
        return c != nullptr ? c->GetScriptTable() : nullptr;
    } else {
        return nullptr;
    }
}

// A specialisation must stand in the namespace of the Exported template, so both macros are used
// inside Orbwire::LuaExport.
#define ORBWIRE_EXPORTED(Class, Type, Self)                         \
    template <>                                                     \
    struct Exported<Class> {                                        \
        static constexpr LuaExportType kType = LuaExportType::Type; \
        static constexpr const char* kSelf = Self;                  \
    }
// ScriptTable is what ReadScriptTable calls; a type registered through FillScriptTableType needs
// this form.
#define ORBWIRE_EXPORTED_WITH_TABLE(Class, Concrete, Type, Self)                                 \
    template <>                                                                                  \
    struct Exported<Class> {                                                                     \
        static constexpr LuaExportType kType = LuaExportType::Type;                              \
        static constexpr const char* kSelf = Self;                                               \
        static LuaReference* ScriptTable(Class* o) { return ScriptTableOf<Concrete, Class>(o); } \
    }

// The client root and the concrete classes its getters return stand for
// their interfaces.
ORBWIRE_EXPORTED(Client, kOrbwireProvider, "orbwire");
// Concrete class and interface share one kType, so a provider pushed from a getter's concrete
// result passes the check of methods declared on the interface.
ORBWIRE_EXPORTED(StoreProvider, kStoreProvider, "storeProvider");
ORBWIRE_EXPORTED(InventoryProvider, kInventoryProvider, "inventoryProvider");
ORBWIRE_EXPORTED(BankProvider, kBankProvider, "bankProvider");
// No script table here: the user's methods are registered for IUser, whose entry below has one.
ORBWIRE_EXPORTED(User, kUser, "user");
ORBWIRE_EXPORTED(IStoreProvider, kStoreProvider, "storeProvider");
ORBWIRE_EXPORTED(IInventoryProvider, kInventoryProvider, "inventoryProvider");
ORBWIRE_EXPORTED(IBankProvider, kBankProvider, "bankProvider");
ORBWIRE_EXPORTED(ICurrency, kCurrency, "currency");
ORBWIRE_EXPORTED_WITH_TABLE(IInventory, Inventory, kInventory, "inventory");
ORBWIRE_EXPORTED_WITH_TABLE(IStoreItem, StoreItem, kStoreItem, "item");
ORBWIRE_EXPORTED_WITH_TABLE(IItemGroup, ItemGroup, kItemGroup, "item");
// The text goes into the message as written: "Argument named Bank expected type ...".
ORBWIRE_EXPORTED_WITH_TABLE(IBank, Bank, kBank, "Bank");

// Read-only values need no entry of their own, as their handles carry kValue too.
ORBWIRE_EXPORTED(Value, kValue, "v");
ORBWIRE_EXPORTED_WITH_TABLE(IUser, User, kUser, "user");

}  // namespace Orbwire::LuaExport
