/*
 * Holds the method tables that Lua code sees for the client root, inventories, store and bank, and
 * installs them on a VM. A row binds a Lua name to a bridge function, mostly the Method template
 * around one interface call. Hand-written functions cover the calls that take a user, fill a text
 * buffer or hand out a Value. The four functions at the end pass these rows, with their counts, to
 * the filler that suits each type.
 */
#include "OrbwireAPI/Source/LuaStoreExports.h"

#include "OrbwireAPI/Source/LuaExportedTypes.h"

namespace Orbwire {
namespace LuaExport {

namespace {

inline constexpr ArgNames kItem{{"item"}};
inline constexpr ArgNames kItemDelta{{"item", "delta"}};
inline constexpr ArgNames kStoreIndexArgs{{"index"}};
inline constexpr ArgNames kItemId{{"itemId"}};
inline constexpr ArgNames kItemGroupId{{"itemGroupId"}};
inline constexpr ArgNames kTag{{"tag"}};

// Provider getters given a user: the library's own user records only.
template <typename Provider, typename Result, Result* (Provider::*Get)(User*)>
int GetForUser(lua_State*, LuaVM* vm) {
    // The provider is argument 1 and the user argument 2, as in a Lua call written with a colon.
    Provider* self = nullptr;
    IUser* user = nullptr;
    if (!CheckObject(vm, 1, self))
        return FailArgument(vm, Exported<Provider>::kSelf, TypeNameOf<Provider>(), __FILE__, __LINE__);
    if (!CheckObject(vm, 2, user)) return FailArgument(vm, "user", TypeNameOf<IUser>(), __FILE__, __LINE__);
    // The cast gives null for an IUser that is not a User, and the getter is then called with that
    // null.
    Result* result = (self->*Get)(dynamic_cast<User*>(user));
    return PushObjectResult<Result, Ownership::kOp>(vm, result);
}

// Pushes the price text for a provider and currency, or nil when the item reports none. Both names
// must be strings or numbers, because Get accepts nothing else as text.
int StoreItemDisplayCost(lua_State*, LuaVM* vm) {
    IStoreItem* self = nullptr;
    const char* provider = nullptr;
    const char* currency = nullptr;
    if (!CheckObject(vm, 1, self))
        return FailArgument(vm, "item", TypeNameOf<IStoreItem>(), __FILE__, __LINE__);
    if (!vm->Get(2, provider)) return FailArgument(vm, "provider", "const char *", __FILE__, __LINE__);
    if (!vm->Get(3, currency)) return FailArgument(vm, "currency", "const char *", __FILE__, __LINE__);
    // Zero-filled, so the buffer reads as an empty string until GetDisplayCost writes to it.
    char text[256] = {};
    if (!self->GetDisplayCost(provider, currency, text, sizeof text)) {
        vm->PushNil();
        return 1;
    }
    // Ends the text even if the callee filled the whole buffer: at most 255 characters reach Lua.
    text[sizeof text - 1] = '\0';
    vm->PushString(text);
    return 1;
}

// Item values go out read-only, with a reference added; nil when none.
template <bool Script>
int StoreItemValue(lua_State*, LuaVM* vm) {
    // Script picks the source at compile time: true reads the script data, false the metadata.
    // Both rows of the item table share this one body.
    IStoreItem* self = nullptr;
    if (!CheckObject(vm, 1, self))
        return FailArgument(vm, "item", TypeNameOf<IStoreItem>(), __FILE__, __LINE__);
    Value* value = nullptr;
    if (Script) {
        // GetScriptData is reached through the concrete StoreItem, so any other IStoreItem gives
        // nil here instead of an error.
        auto* item = dynamic_cast<StoreItem*>(self);
        value = item != nullptr ? item->GetScriptData() : nullptr;
    } else {
        value = self->GetMetaData();
    }
    if (value == nullptr) {
        vm->PushNil();
        return 1;
    }
    PushLuaConstValue(vm, value);
    return 1;
}

// These rows are bound to Client itself and are installed under the provider type, without a
// collector.
constexpr MethodEntry kProviderMethods[] = {
    Entry<&Method<&Client::GetStoreProvider>>("GetStoreProvider"),
    Entry<&Method<&Client::GetInventoryProvider>>("GetInventoryProvider"),
    Entry<&Method<&Client::GetBankProvider>>("GetBankProvider"),
};

// The getter takes a user, so it goes through GetForUser and not through the plain Method bridge.
constexpr MethodEntry kInventoryProviderMethods[] = {
    Entry<&GetForUser<IInventoryProvider, IInventory, &IInventoryProvider::GetInventory>>("GetInventory"),
};

// The two modifying calls are wrapped in Recording; the reading calls go straight through Method.
constexpr MethodEntry kInventoryMethods[] = {
    Entry<&Method<&IInventory::GetUser>>("GetUser"),
    Entry<&Method<&IInventory::GetItemCount, kItem>>("GetItemCount"),
    Entry<&Method<&IInventory::GetItemCountById, kItem>>("GetItemCountById"),
    Entry<&Recording<&Method<&IInventory::ModifyItemCount, kItemDelta>>>("ModifyItemCount"),
    Entry<&Recording<&Method<&IInventory::ModifyItemCountById, kItemDelta>, 2>>("ModifyItemCountById"),
    Entry<&Method<&IInventory::GetInventoryCount>>("GetInventoryCount"),
    Entry<&Method<&IInventory::GetInventoryItem, kStoreIndexArgs>>("GetInventoryItem"),
};

// GetItemGroup and GetItemGroupById call the same C++ method and differ only in the argument name
// given to the bridge.
constexpr MethodEntry kStoreProviderMethods[] = {
    Entry<&Method<&IStoreProvider::GetItemCount>>("GetItemCount"),
    Entry<&Method<&IStoreProvider::GetItem, kItemId>>("GetItem"),
    Entry<&Method<&IStoreProvider::GetItemGroup, kItemGroupId>>("GetItemGroup"),
    Entry<&Method<&IStoreProvider::GetItemGroup, kItemId>>("GetItemGroupById"),
    Entry<&Method<&IStoreProvider::GetItemByIndex, kStoreIndexArgs>>("GetItemByIndex"),
    Entry<&Method<&IStoreProvider::GetItemGroupCount>>("GetItemGroupCount"),
    Entry<&Method<&IStoreProvider::GetItemGroupIdByIndex, kStoreIndexArgs>>("GetItemGroupIdByIndex"),
};

// GetDisplayCost, GetMetaData and GetScriptData have their own functions because their results
// need a buffer or a read-only push; the other rows are plain Method bridges.
constexpr MethodEntry kStoreItemMethods[] = {
    Entry<&Method<&IStoreItem::GetBundleCount>>("GetBundleCount"),
    Entry<&Method<&IStoreItem::GetBundledItem>>("GetBundledItem"),
    Entry<&Method<&IStoreItem::GetDefaultQuantity>>("GetDefaultQuantity"),
    Entry<&Method<&IStoreItem::GetDescription>>("GetDescription"),
    Entry<&StoreItemDisplayCost>("GetDisplayCost"),
    Entry<&Method<&IStoreItem::GetMaximumCount>>("GetMaximumCount"),
    Entry<&StoreItemValue<false>>("GetMetaData"),
    Entry<&StoreItemValue<true>>("GetScriptData"),
    Entry<&Method<&IStoreItem::GetName>>("GetName"),
    Entry<&Method<&IStoreItem::GetReferenceId>>("GetReferenceId"),
    Entry<&Method<&IStoreItem::GetTag, kStoreIndexArgs>>("GetTag"),
    Entry<&Method<&IStoreItem::GetTagCount>>("GetTagCount"),
    Entry<&Method<&IStoreItem::HasTag, kTag>>("HasTag"),
};

constexpr MethodEntry kItemGroupMethods[] = {
    Entry<&Method<&IItemGroup::GetItemCount>>("GetItemCount"),
    Entry<&Method<&IItemGroup::GetItem, kStoreIndexArgs>>("GetItem"),
    Entry<&Method<&IItemGroup::GetReferenceId>>("GetReferenceId"),
    Entry<&Method<&IItemGroup::GetName>>("GetName"),
};

constexpr MethodEntry kBankProviderMethods[] = {
    Entry<&GetForUser<IBankProvider, IBank, &IBankProvider::GetBank>>("GetBank"),
    Entry<&Method<&IBankProvider::GetCurrencyCount>>("GetCurrencyCount"),
    Entry<&Method<&IBankProvider::GetCurrency, kStoreIndexArgs>>("GetCurrency"),
    Entry<&Method<&IBankProvider::GetCurrencyById, kStoreIndexArgs>>("GetCurrencyById"),
};

// As with inventories, only the calls that change an amount run inside Recording.
constexpr MethodEntry kBankMethods[] = {
    Entry<&Method<&IBank::GetUser>>("GetUser"),
    Entry<&Method<&IBank::GetCurrency, kItem>>("GetCurrency"),
    Entry<&Method<&IBank::GetCurrencyById, kItem>>("GetCurrencyById"),
    Entry<&Recording<&Method<&IBank::ModifyCurrency, kItemDelta>>>("ModifyCurrency"),
    Entry<&Recording<&Method<&IBank::ModifyCurrencyById, kItemDelta>, 2>>("ModifyCurrencyById"),
};

constexpr MethodEntry kCurrencyMethods[] = {
    Entry<&Method<&ICurrency::GetCurrencyId>>("GetCurrencyId"),
    Entry<&Method<&ICurrency::GetName>>("GetName"),
    Entry<&Method<&ICurrency::GetDescription>>("GetDescription"),
    Entry<&Method<&ICurrency::IsEarnable>>("IsEarnable"),
    Entry<&Method<&ICurrency::GetInitialGiftAmount>>("GetInitialGiftAmount"),
};

// Installs a type whose userdata is collected through Collect for T. The metatable serves every
// object of T, so this runs once per VM and type.
template <typename T>
void Register(LuaVM* vm, const MethodEntry* methods, size_t count) {
    FillTypeTable(vm, Exported<T>::kType, &LuaBridge<&Collect<T>>, nullptr, nullptr, methods, count);
}

// For the types whose objects also work with script tables; FillScriptTableType takes the place of
// the plain filler, and the rows have the same form.
template <typename T>
void RegisterWithTable(LuaVM* vm, const MethodEntry* methods, size_t count) {
    FillScriptTableType<T>(vm, methods, count);
}

// Expands to two arguments, the rows and their count, so it fits only a real array and not a
// pointer. kItemGroupMethods has four rows and gives a count of 4.
#define ORBWIRE_ROWS(table) table, sizeof table / sizeof table[0]

}  // namespace
}  // namespace LuaExport

// The client root owns no reference in Lua: no __gc.
void RegisterProviderExports(LuaVM* vm) {
    using namespace LuaExport;
    FillTypeTable(vm, LuaExportType::kOrbwireProvider, nullptr, nullptr, nullptr,
                  ORBWIRE_ROWS(kProviderMethods));
}

void RegisterInventoryExports(LuaVM* vm) {
    using namespace LuaExport;
    // The provider takes the plain filler, while the inventory itself takes the script-table one.
    Register<IInventoryProvider>(vm, ORBWIRE_ROWS(kInventoryProviderMethods));
    RegisterWithTable<IInventory>(vm, ORBWIRE_ROWS(kInventoryMethods));
}

void RegisterStoreExports(LuaVM* vm) {
    using namespace LuaExport;
    // Items and groups take the script-table filler; the provider that hands them out does not.
    Register<IStoreProvider>(vm, ORBWIRE_ROWS(kStoreProviderMethods));
    RegisterWithTable<IStoreItem>(vm, ORBWIRE_ROWS(kStoreItemMethods));
    RegisterWithTable<IItemGroup>(vm, ORBWIRE_ROWS(kItemGroupMethods));
}

void RegisterBankExports(LuaVM* vm) {
    using namespace LuaExport;
    Register<IBankProvider>(vm, ORBWIRE_ROWS(kBankProviderMethods));
    RegisterWithTable<IBank>(vm, ORBWIRE_ROWS(kBankMethods));
    // Currencies are read-only records here and take the plain filler, unlike the bank.
    Register<ICurrency>(vm, ORBWIRE_ROWS(kCurrencyMethods));
}

}  // namespace Orbwire
