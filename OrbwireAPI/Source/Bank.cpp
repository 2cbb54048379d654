/*
 * Gives access to a user's currency balances and item counts, and holds the list of known
 * currencies. Bank and Inventory store no amounts: they read them from the user's data view and
 * change them by recording a transaction on the user through RecordCountChange. The providers make
 * a bank or inventory when a user's is first asked for and keep it until Clear, with a relay
 * passing its change notices on until Clear cuts the link. Objects handed out by the getters carry
 * a reference that the caller must release.
 */
#include "OrbwireAPI/Public/Bank.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/LuaExports.h"
#include "OrbwireAPI/Public/LuaVM.h"
#include "OrbwireAPI/Public/Store.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/CatalogueRead.h"
#include "OrbwireAPI/Source/CountChange.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

// Amounts sit at section, id, amount name: with {"bank": {"gold": {"qty": 5}}} the balance of
// "gold" is 5. Items use "inventory" and "count" in the same way.
constexpr const char* kBankSection = "bank";
constexpr const char* kBankAmount = "qty";
constexpr const char* kInventorySection = "inventory";
constexpr const char* kInventoryAmount = "count";

// An empty table of the client's script host for one object, or null.
RefPtr<LuaReference> NewBankScriptTable(Client* client) {
    LuaVM* vm = client != nullptr ? client->GetLuaVM() : nullptr;
    // Without a client or script host the reference stays empty.
    return vm != nullptr ? RefPtr<LuaReference>::Adopt(vm->NewScriptTable()) : RefPtr<LuaReference>();
}

}  // namespace

void RecordCountChange(User& user, CountTransaction* change) {
    // Recorded even when the view cannot pay it: the service applies it to
    // its own balance, which may allow it; here it fails when applied.
    RefPtr<CountTransaction> keep = change;
    // GetOpenTransaction hands over a counted reference, which Adopt takes without adding another.
    RefPtr<TransactionGroup> open = RefPtr<TransactionGroup>::Adopt(user.GetOpenTransaction());
    if (open) {
        open->Add(change);
        // The group stays open for its owner to end, so the view is refreshed here to let reads
        // that follow take the pending change into account.
        user.RefreshView();
        return;
    }
    // With no group open, the change gets one of its own, ended at once.
    user.BeginTransaction();
    open = RefPtr<TransactionGroup>::Adopt(user.GetOpenTransaction());
    open->Add(change);
    user.EndTransaction();
}

// ---- currencies ---------------------------------------------------------------

void Currency::Fill(const Value& record, bool v3) {
    using namespace CatalogueRead;
    // The two catalogue layouts name their members differently. A member that is absent or of the
    // wrong type leaves the field as it was, which matters when a currency is filled again.
    if (v3) {
        String(record, "referenceId", currencyId_);
        String(record, "currencyName", name_);
        // This flag may be a boolean or a number, where any number but 0 means true.
        if (const Value* e = Find(&record, "currencyEarnable"); e != nullptr) {
            if (e->IsBool())
                earnable_ = e->AsBool(false);
            else if (e->IsNumber())
                earnable_ = e->AsInt(0) != 0;
        }
        Int(record, "currencyInitialGiftAmount", initialGiftAmount_);
    } else {
        String(record, "currencyId", currencyId_);
        String(record, "name", name_);
        String(record, "description", description_);
        Bool(record, "earnable", earnable_);
        Int(record, "initialGiftAmount", initialGiftAmount_);
    }
}

// ---- bank provider ----------------------------------------------------------

class BankProvider::Relay : public IBankListener {
public:
    void OnBankChanged(IBank* bank) override {
        // A caller may still hold a bank after the provider is gone; its notices then stop here.
        if (owner_ != nullptr)
            owner_->listeners_.Notify([bank](IBankProviderListener* l) { l->OnBankChanged(bank); });
    }
    // Not a counted reference, so Clear must null it before the provider goes away.
    BankProvider* owner_ = nullptr;
};

BankProvider::BankProvider(Client* client) : client_(client) {}

BankProvider::~BankProvider() {
    Clear();
}

void BankProvider::Clear() {
    // The link is cut first, then the relay is taken off the banks, which may live on in callers'
    // hands.
    if (relay_) relay_->owner_ = nullptr;
    for (auto& [user, bank] : banks_)
        if (relay_) bank->RemoveListener(relay_.Get());
    banks_.clear();
}

// Repeated calls for one user return the same bank until Clear, so its listeners are shared. A
// null user gives null.
IBank* BankProvider::GetBank(User* user) {
    if (user == nullptr) return nullptr;
    auto it = banks_.find(user);
    if (it == banks_.end()) {
        RefPtr<Bank> bank = new Bank(client_, user);
        // One relay serves all the banks; it is made with the first.
        if (!relay_) {
            relay_ = new Relay();
            relay_->owner_ = this;
        }
        bank->AddListener(relay_.Get());
        it = banks_.emplace(user, bank).first;
    }
    // The map keeps its own reference; this one is for the caller.
    it->second->AddRef();
    return it->second.Get();
}

ICurrency* BankProvider::GetCurrency(int32_t index) {
    // Indexes follow the order in which currencies were first loaded.
    if (index < 0 || index >= GetCurrencyCount()) return nullptr;
    order_[static_cast<size_t>(index)]->AddRef();
    return order_[static_cast<size_t>(index)].Get();
}

ICurrency* BankProvider::GetCurrencyById(const char* id) {
    auto it = byId_.find(Text(id));
    // The null test stands beside the look-up result so that a null id gives null whatever the
    // look-up found.
    if (id == nullptr || it == byId_.end()) return nullptr;
    it->second->AddRef();
    return it->second.Get();
}

// Merges a file into the known currencies: loading a, b and then b, c leaves a, b, c, with b
// refilled in place, so pointers and indexes already given out stay good. Listeners are told even
// when the file is not an array.
void BankProvider::LoadCurrencies(const Value& file, bool v3) {
    if (file.IsArray()) {
        for (int32_t i = 0; i < file.GetMemberCount(); ++i) {
            const Value& record = *CatalogueRead::At(file, i);
            std::string id;
            // A record without a string id has no key to be stored under, so it is skipped.
            if (record.IsNull() || !CatalogueRead::String(record, v3 ? "referenceId" : "currencyId", id))
                continue;
            RefPtr<Currency>& currency = byId_[id];
            if (!currency) {
                currency = new Currency(client_);
                order_.push_back(currency);
            }
            currency->Fill(record, v3);
        }
    }
    listeners_.Notify([this](IBankProviderListener* l) { l->OnCurrenciesChanged(this); });
}

// ---- bank -------------------------------------------------------------------

Bank::Bank(Client* client, User* user)
    : scriptTable_(NewBankScriptTable(client)), client_(client), user_(user) {}
Bank::~Bank() = default;

User* Bank::GetUser() {
    if (user_) user_->AddRef();
    return user_.Get();
}

int32_t Bank::GetCurrencyById(const char* id) {
    if (id == nullptr || !user_) return 0;
    // An unknown currency reads as 0, just like an empty balance.
    return CatalogueRead::Amount(user_->GetData(), kBankSection, id, kBankAmount);
}

int32_t Bank::GetCurrency(ICurrency* currency) {
    return currency != nullptr ? GetCurrencyById(currency->GetCurrencyId()) : 0;
}

// The result is read back from the view after the change is recorded: a balance of 10 and a delta
// of -3 give 7 once applied. If the change fails in the view, the return value does not include
// it.
int32_t Bank::ModifyCurrencyById(const char* id, int32_t delta) {
    if (id == nullptr || !user_) return 0;
    RefPtr<BankTransaction> change = new BankTransaction(client_);
    change->SetItem(id, delta);
    RecordCountChange(*user_, change.Get());
    // Told after recording, so a listener that reads the balance sees the view as it now stands.
    listeners_.Notify([this](IBankListener* l) { l->OnBankChanged(this); });
    return GetCurrencyById(id);
}

int32_t Bank::ModifyCurrency(ICurrency* currency, int32_t delta) {
    return currency != nullptr ? ModifyCurrencyById(currency->GetCurrencyId(), delta) : 0;
}

// ---- inventory provider -----------------------------------------------------

class InventoryProvider::Relay : public IInventoryListener {
public:
    void OnInventoryChanged(IInventory* inventory) override {
        // Inventories can outlive their provider in callers' hands, as banks can.
        if (owner_ != nullptr)
            owner_->listeners_.Notify(
                [inventory](IInventoryProviderListener* l) { l->OnInventoryChanged(inventory); });
    }
    InventoryProvider* owner_ = nullptr;
};

InventoryProvider::InventoryProvider(Client* client) : client_(client) {}

InventoryProvider::~InventoryProvider() {
    Clear();
}

void InventoryProvider::Clear() {
    // Same order as in BankProvider::Clear: cut the link, detach the relay, then drop the
    // inventories.
    if (relay_) relay_->owner_ = nullptr;
    for (auto& [user, inventory] : inventories_)
        if (relay_) inventory->RemoveListener(relay_.Get());
    inventories_.clear();
}

IInventory* InventoryProvider::GetInventory(User* user) {
    if (user == nullptr) return nullptr;
    auto it = inventories_.find(user);
    if (it == inventories_.end()) {
        RefPtr<Inventory> inventory = new Inventory(client_, user);
        if (!relay_) {
            relay_ = new Relay();
            relay_->owner_ = this;
        }
        inventory->AddListener(relay_.Get());
        it = inventories_.emplace(user, inventory).first;
    }
    // As with GetBank, the caller gets its own reference to the shared object.
    it->second->AddRef();
    return it->second.Get();
}

// ---- inventory --------------------------------------------------------------

Inventory::Inventory(Client* client, User* user)
    : scriptTable_(NewBankScriptTable(client)), client_(client), user_(user) {}
Inventory::~Inventory() = default;

User* Inventory::GetUser() {
    if (user_) user_->AddRef();
    return user_.Get();
}

int32_t Inventory::GetItemCountById(const char* id) {
    if (id == nullptr || !user_) return 0;
    return CatalogueRead::Amount(user_->GetData(), kInventorySection, id, kInventoryAmount);
}

int32_t Inventory::GetItemCount(IStoreItem* item) {
    return item != nullptr ? GetItemCountById(item->GetReferenceId()) : 0;
}

// Lets the item's script replace the amount: if OnAddedToInventory gets 5 and returns 10, then 10
// is recorded. It is asked for removals too, with a negative delta. An item the store does not
// know, or a client without a script host, keeps the delta.
int32_t Inventory::ScriptedDelta(const std::string& id, int32_t delta) {
    RefPtr<StoreProvider> store = RefPtr<StoreProvider>::Adopt(client_->GetStoreProvider());
    StoreItem* item = store->FindItem(id);
    if (item == nullptr || client_->GetLuaVM() == nullptr) return delta;
    ScriptMethodCall call;
    // The casts go through IStoreItem, so the call receives the RefCounted part of that interface.
    call.Begin(client_->GetLuaVM(), static_cast<RefCounted*>(static_cast<IStoreItem*>(item)),
               GetLuaTypeId(LuaExportType::kStoreItem), "OnAddedToInventory");
    call.AddUser(user_.Get());
    call.AddInt(delta);
    int32_t changed = 0;
    // CallInt reports whether there is a result to use, so a returned 0 counts as an answer and
    // differs from a failed call.
    return call.CallInt(changed) ? changed : delta;
}

int32_t Inventory::ModifyItemCountById(const char* id, int32_t delta) {
    if (id == nullptr || !user_) return 0;
    // Nothing to change, so no script runs, nothing is recorded and no listener is told.
    if (delta == 0) return GetItemCountById(id);
    // From here on the script's amount is the one recorded, so the count may move by another
    // number than the caller asked for.
    delta = ScriptedDelta(id, delta);
    RefPtr<InventoryTransaction> change = new InventoryTransaction(client_);
    change->SetItem(id, delta);
    RecordCountChange(*user_, change.Get());
    listeners_.Notify([this](IInventoryListener* l) { l->OnInventoryChanged(this); });
    return GetItemCountById(id);
}

int32_t Inventory::ModifyItemCount(IStoreItem* item, int32_t delta) {
    return item != nullptr ? ModifyItemCountById(item->GetReferenceId(), delta) : 0;
}

int32_t Inventory::GetInventoryCount() {
    if (!user_) return 0;
    const Value* inventory = CatalogueRead::Find(user_->GetData(), kInventorySection);
    // Counts the entries in the section, not the items: 3 of one item and 2 of another make 2.
    return inventory != nullptr ? inventory->GetMemberCount() : 0;
}

const char* Inventory::GetInventoryItem(int32_t index) {
    if (index < 0 || index >= GetInventoryCount()) return nullptr;
    // Not null here, since the index check has already found a section with more than index
    // entries.
    const Value* inventory = CatalogueRead::Find(user_->GetData(), kInventorySection);
    const Value* entry = CatalogueRead::At(*inventory, index);
    // The id comes from the entry's own "catalogueId", not from its member name; an entry without
    // a string there gives null.
    const Value* id = CatalogueRead::Find(entry, "catalogueId");
    return id != nullptr && id->IsString() ? id->AsString("") : nullptr;
}

}  // namespace Orbwire
