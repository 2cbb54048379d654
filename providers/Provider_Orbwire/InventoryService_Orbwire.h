// The users' item counts on the online service. The game reads its goods
// here and hears of every inventory change; store purchases credit through it.
#pragma once

#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace Orbwire {
class Client;
}

// Any user's inventory change reaches every engine callback.
class InventoryRelay final : public Orbwire::IInventoryProviderListener {
public:
    void OnInventoryChanged(Orbwire::IInventory*) override { callbacks.CallAll(); }
    ChangeCallbacks callbacks;
};

class InventoryService_Orbwire final : public Gantry::IInventoryService {
public:
    explicit InventoryService_Orbwire(Orbwire::Client* client) : client_(client) {}
    ~InventoryService_Orbwire() override;

    const Gantry::AsciiString& GetProviderName() const override { return OrbwireServiceProviderName(); }
    // An empty callback is ignored; one added twice is called twice.
    void AddListener(const Gantry::ServiceChangeListener& listener) override;
    // Removes every equal entry.
    void RemoveListener(const Gantry::ServiceChangeListener& listener) override;
    // How many distinct items the user holds.
    int32_t GetItemCount(Gantry::User* user) override;
    // The id of the user's item at index, or null.
    const char* GetItemKey(Gantry::User* user, int32_t index) override;
    int32_t GetItemQuantity(Gantry::User* user, const char* itemKey) override;
    int32_t ModifyItemCount(Gantry::User* user, const char* itemKey, int32_t delta) override;

private:
    Orbwire::RefPtr<Orbwire::IInventory> InventoryOf(Gantry::User* user) const;

    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<InventoryRelay> relay_;
};
