// Virtual currencies, each user's balances (the bank) and item counts (the
// inventory). Balances and counts live in the user's data view and change
// only through transactions, so an offline change is kept and sent later.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;
class IBank;
class IBankProvider;
class IInventory;
class IInventoryProvider;
class IStoreItem;
class User;

class ICurrencyListener : public RefCounted {};

class IBankProviderListener : public RefCounted {
public:
    virtual void OnCurrenciesChanged(IBankProvider*) {}
    virtual void OnBankChanged(IBank*) {}
};

class IBankListener : public RefCounted {
public:
    virtual void OnBankChanged(IBank*) {}
};

class IInventoryProviderListener : public RefCounted {
public:
    virtual void OnInventoryChanged(IInventory*) {}
};

class IInventoryListener : public RefCounted {
public:
    virtual void OnInventoryChanged(IInventory*) {}
};

class ICurrency : public RefCounted {
public:
    virtual void AddListener(ICurrencyListener* l) = 0;
    virtual void RemoveListener(ICurrencyListener* l) = 0;
    virtual const char* GetCurrencyId() const = 0;
    virtual const char* GetName() const = 0;
    virtual const char* GetDescription() const = 0;
    virtual bool IsEarnable() const = 0;
    virtual int32_t GetInitialGiftAmount() const = 0;
};

class IBankProvider : public RefCounted {
public:
    virtual void AddListener(IBankProviderListener* l) = 0;
    virtual void RemoveListener(IBankProviderListener* l) = 0;
    virtual void Update() = 0;
    // Reference added; null for a null user.
    virtual IBank* GetBank(User* user) = 0;
    virtual int32_t GetCurrencyCount() const = 0;
    // Reference added; null out of range.
    virtual ICurrency* GetCurrency(int32_t index) = 0;
    virtual ICurrency* GetCurrencyById(const char* id) = 0;
};

class IBank : public RefCounted {
public:
    virtual void AddListener(IBankListener* l) = 0;
    virtual void RemoveListener(IBankListener* l) = 0;
    virtual User* GetUser() = 0;  // reference added
    virtual int32_t GetCurrencyById(const char* id) = 0;
    virtual int32_t GetCurrency(ICurrency* currency) = 0;
    // The balance the view then shows; a change that would go below 0 is
    // still sent, the service deciding on its own balance, but not shown.
    virtual int32_t ModifyCurrencyById(const char* id, int32_t delta) = 0;
    virtual int32_t ModifyCurrency(ICurrency* currency, int32_t delta) = 0;
};

class IInventoryProvider : public RefCounted {
public:
    virtual void AddListener(IInventoryProviderListener* l) = 0;
    virtual void RemoveListener(IInventoryProviderListener* l) = 0;
    virtual void Update() = 0;
    virtual IInventory* GetInventory(User* user) = 0;  // reference added
    virtual void Initialise() = 0;
};

class IInventory : public RefCounted {
public:
    virtual void AddListener(IInventoryListener* l) = 0;
    virtual void RemoveListener(IInventoryListener* l) = 0;
    virtual User* GetUser() = 0;  // reference added
    virtual int32_t GetItemCountById(const char* id) = 0;
    virtual int32_t GetItemCount(IStoreItem* item) = 0;
    virtual int32_t ModifyItemCountById(const char* id, int32_t delta) = 0;
    virtual int32_t ModifyItemCount(IStoreItem* item, int32_t delta) = 0;
    virtual int32_t GetInventoryCount() = 0;
    // The entry's "catalogueId", or null.
    virtual const char* GetInventoryItem(int32_t index) = 0;
};

class Currency final : public ICurrency {
public:
    // A currency's record is all it answers from; it needs no client.
    explicit Currency(Client* /*client*/) {}
    void AddListener(ICurrencyListener* l) override { listeners_.Add(l); }
    void RemoveListener(ICurrencyListener* l) override { listeners_.Remove(l); }
    const char* GetCurrencyId() const override { return currencyId_.c_str(); }
    const char* GetName() const override { return name_.c_str(); }
    const char* GetDescription() const override { return description_.c_str(); }
    bool IsEarnable() const override { return earnable_; }
    int32_t GetInitialGiftAmount() const override { return initialGiftAmount_; }
    // Members of another type than the format names leave the old value.
    void Fill(const Value& record, bool v3);

private:
    ~Currency() override = default;
    ListenerSet<ICurrencyListener> listeners_;
    std::string currencyId_;
    std::string name_;
    std::string description_;
    bool earnable_ = false;
    int32_t initialGiftAmount_ = 0;
};

class Bank;
class Inventory;

class BankProvider final : public IBankProvider {
public:
    explicit BankProvider(Client* client);
    void AddListener(IBankProviderListener* l) override { listeners_.Add(l); }
    void RemoveListener(IBankProviderListener* l) override { listeners_.Remove(l); }
    void Update() override {}
    IBank* GetBank(User* user) override;
    int32_t GetCurrencyCount() const override { return static_cast<int32_t>(order_.size()); }
    ICurrency* GetCurrency(int32_t index) override;
    ICurrency* GetCurrencyById(const char* id) override;
    // A JSON array of currency records; ids are never removed.
    void LoadCurrencies(const Value& file, bool v3);
    // The client going away: banks release their users.
    void Clear();

private:
    class Relay;
    ~BankProvider() override;
    ListenerSet<IBankProviderListener> listeners_;
    Client* client_;
    std::map<std::string, RefPtr<Currency>> byId_;
    std::vector<RefPtr<Currency>> order_;
    std::map<User*, RefPtr<Bank>> banks_;
    RefPtr<Relay> relay_;
};

class InventoryProvider final : public IInventoryProvider {
public:
    explicit InventoryProvider(Client* client);
    void AddListener(IInventoryProviderListener* l) override { listeners_.Add(l); }
    void RemoveListener(IInventoryProviderListener* l) override { listeners_.Remove(l); }
    void Update() override {}
    IInventory* GetInventory(User* user) override;
    void Initialise() override {}
    void Clear();

private:
    class Relay;
    ~InventoryProvider() override;
    ListenerSet<IInventoryProviderListener> listeners_;
    Client* client_;
    std::map<User*, RefPtr<Inventory>> inventories_;
    RefPtr<Relay> relay_;
};

class Bank final : public IBank {
public:
    Bank(Client* client, User* user);
    void AddListener(IBankListener* l) override { listeners_.Add(l); }
    void RemoveListener(IBankListener* l) override { listeners_.Remove(l); }
    User* GetUser() override;
    int32_t GetCurrencyById(const char* id) override;
    int32_t GetCurrency(ICurrency* currency) override;
    int32_t ModifyCurrencyById(const char* id, int32_t delta) override;
    int32_t ModifyCurrency(ICurrency* currency, int32_t delta) override;
    // Per-object data of the scripts; null without a script host.
    LuaReference* GetScriptTable() const { return scriptTable_.Get(); }

private:
    ~Bank() override;
    ListenerSet<IBankListener> listeners_;
    RefPtr<LuaReference> scriptTable_;
    Client* client_;
    RefPtr<User> user_;
};

class Inventory final : public IInventory {
public:
    Inventory(Client* client, User* user);
    void AddListener(IInventoryListener* l) override { listeners_.Add(l); }
    void RemoveListener(IInventoryListener* l) override { listeners_.Remove(l); }
    User* GetUser() override;
    int32_t GetItemCountById(const char* id) override;
    int32_t GetItemCount(IStoreItem* item) override;
    int32_t ModifyItemCountById(const char* id, int32_t delta) override;
    int32_t ModifyItemCount(IStoreItem* item, int32_t delta) override;
    int32_t GetInventoryCount() override;
    const char* GetInventoryItem(int32_t index) override;
    LuaReference* GetScriptTable() const { return scriptTable_.Get(); }

private:
    ~Inventory() override;
    // What the item's script makes of a delta; the delta itself without one.
    int32_t ScriptedDelta(const std::string& id, int32_t delta);
    ListenerSet<IInventoryListener> listeners_;
    RefPtr<LuaReference> scriptTable_;
    Client* client_;
    RefPtr<User> user_;
};

}  // namespace Orbwire
