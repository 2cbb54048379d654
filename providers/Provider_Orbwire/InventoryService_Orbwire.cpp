/*
 * Serves item counts by fetching the user's inventory from the client's provider anew on each
 * call, so no inventory is kept here. When there is none, counts read as 0 and item keys as null.
 * Changes travel the other way: the provider calls one shared relay, made for the first callback,
 * which calls the engine's callbacks.
 */
#include "providers/Provider_Orbwire/InventoryService_Orbwire.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"

InventoryService_Orbwire::~InventoryService_Orbwire() {
    // Without a relay nothing was ever registered, so the provider is not asked for.
    if (relay_ && client_ != nullptr) {
        auto provider = Orbwire::RefPtr<Orbwire::InventoryProvider>::Adopt(client_->GetInventoryProvider());
        if (provider) provider->RemoveListener(relay_.Get());
    }
}

void InventoryService_Orbwire::AddListener(const Gantry::ServiceChangeListener& listener) {
    if (!listener) return;
    if (!relay_) relay_ = new InventoryRelay();
    if (client_ != nullptr) {
        auto provider = Orbwire::RefPtr<Orbwire::InventoryProvider>::Adopt(client_->GetInventoryProvider());
        if (provider) provider->AddListener(relay_.Get());
    }
    relay_->callbacks.Add(listener);
}

void InventoryService_Orbwire::RemoveListener(const Gantry::ServiceChangeListener& listener) {
    if (!listener || !relay_) return;
    // Only the callback goes; the relay stays registered with the provider, even with no callbacks
    // left.
    relay_->callbacks.Remove(listener);
}

Orbwire::RefPtr<Orbwire::IInventory> InventoryService_Orbwire::InventoryOf(Gantry::User* user) const {
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    if (client_ == nullptr || libraryUser == nullptr) return {};
    // Adopt takes over the reference the getter returned, so it is released when the local pointer
    // goes out of scope.
    auto provider = Orbwire::RefPtr<Orbwire::InventoryProvider>::Adopt(client_->GetInventoryProvider());
    if (!provider) return {};
    return Orbwire::RefPtr<Orbwire::IInventory>::Adopt(provider->GetInventory(libraryUser));
}

int32_t InventoryService_Orbwire::GetItemCount(Gantry::User* user) {
    Orbwire::RefPtr<Orbwire::IInventory> inventory = InventoryOf(user);
    return inventory ? inventory->GetInventoryCount() : 0;
}

const char* InventoryService_Orbwire::GetItemKey(Gantry::User* user, int32_t index) {
    Orbwire::RefPtr<Orbwire::IInventory> inventory = InventoryOf(user);
    // The text lives in the user's data view, which the user keeps.
    return inventory ? inventory->GetInventoryItem(index) : nullptr;
}

int32_t InventoryService_Orbwire::GetItemQuantity(Gantry::User* user, const char* itemKey) {
    Orbwire::RefPtr<Orbwire::IInventory> inventory = InventoryOf(user);
    return inventory && itemKey != nullptr ? inventory->GetItemCountById(itemKey) : 0;
}

// An answer of 0 can also mean that nothing was changed, for want of an inventory or a key.
int32_t InventoryService_Orbwire::ModifyItemCount(Gantry::User* user, const char* itemKey, int32_t delta) {
    Orbwire::RefPtr<Orbwire::IInventory> inventory = InventoryOf(user);
    return inventory && itemKey != nullptr ? inventory->ModifyItemCountById(itemKey, delta) : 0;
}
