// What the store sells: a compiled table of studio items (skins, arcade and
// spa machines, power upgrades, solos), each setting one player statistic to
// its level, merged with the store service's items at run time. Ownership
// and levels live in the player's statistics, never here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Content/StoreCondition.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/services/ServiceInterfaces.h"

namespace Tunemoor {

namespace StoreCategory {
enum : uint32_t {
    Studio = 1u << 0,
    EnergyItems = 1u << 1,
    ArcadeMachine = 1u << 2,
    Guitar = 1u << 3,
    Bed = 1u << 4,
    HotTub = 1u << 5,
    Instruments = 1u << 7,
    GuitarStrings = 1u << 8,
    Bass = 1u << 9,
    Decks = 1u << 10,
    Keys = 1u << 11,
    Mic = 1u << 12,
    Trumpet = 1u << 13,
    Upgrades = 1u << 14,
    BassStrings = 1u << 15,
    Needle = 1u << 16,
    KeysSoftware = 1u << 17,
    Sticks = 1u << 18,
    VoiceProcessor = 1u << 19,
    MouthPiece = 1u << 20,
    Solos = 1u << 21,
    Drums = 1u << 22,
    Desk = 1u << 23,
    Powerup = 1u << 24,
};
// The category's name, or null for bits without one.
const char* Name(int bit);
}  // namespace StoreCategory

struct StoreItemDef {
    StoreItemDef() = default;
    StoreItemDef(const char* name, uint32_t categories, int32_t cost, const char* key, int32_t level,
                 uint8_t skin, int32_t delay, int32_t drinkshurry);

    std::string name;
    int32_t cost = 0;
    uint32_t categories = 0;
    std::string key;
    int32_t level = 0;
    uint8_t levelled = 0;
    uint8_t skin = 0;
    int32_t delay = 0;
    int32_t drinkshurry = 0;
    uint32_t fromStoreService = 0;
};

// Levelled items are bought one level after another.
bool IsLevelledKey(const std::string& key);
bool StoreItemSkinName(const StoreItemDef& row);
bool StoreItemRecKey(const StoreItemDef& row);

struct StoreListing {
    std::string id;
    std::string displayName;
    std::string extraText;
    std::string icon;
    uint8_t skin = 0;
    uint8_t locked = 0;
    uint8_t unlocked = 0;
    int32_t cost = 0;
    std::string groupName1;
    std::string groupName2;
    std::set<std::string> categories;
    std::string key;
    int32_t level = -1;
    uint8_t owned = 0;
    uint8_t fromStoreService = 0;
    Gantry::AsciiString priceText;
    uint8_t onSale = 0;
    const StoreItemDef* saleBase = nullptr;
    int32_t discount = 0;
    Gantry::AsciiString basePriceText;
    uint8_t singleCount = 0;
    int32_t delay = 0;
    int32_t drinkshurry = 0;
    Gantry::SmartPtr<StoreCondition> visibility{new AlwaysTrueCondition};
};

class StoreCatalogue {
public:
    // (item name, success).
    using PurchaseCallback = Gantry::Delegate2<void, const char*, bool>;

    static StoreCatalogue& GetInstance();
    // Tests only: forgets dynamic rows and pending purchases.
    static void ResetForTests();

    std::vector<StoreListing> ListItems(std::map<std::string, int32_t>& statistics) const;
    StoreItemDef* FindItem(const char* name);
    static void ReadItemAttributes(Gantry::StoreItem& item, StoreListing& listing);
    static Gantry::StoreItem* FindStoreServiceItem(const char* name);

    // Each item has its own pending completion, so purchases of different
    // items never answer each other's callers. A second purchase of the same
    // item replaces its caller; the next completion answers that one.
    void PurchaseFromStoreService(const char* name, const PurchaseCallback& done);
    bool IsPurchasePending(const char* name) const;
    // Real-money items ask the store that sells "real" for their details; the
    // others answer "-" at once.
    void RequestPrices(const Gantry::ProductDetailsCallback& done) const;
    int32_t RestorePurchases(const Gantry::Delegate1<void, int32_t>& done) const;

    static int32_t GetItemCount();
    static StoreItemDef* GetItemTable();

private:
    struct PendingPurchase {
        StoreCatalogue* owner = nullptr;
        std::string name;
        PurchaseCallback done;
        bool waiting = false;
        void OnStorePurchaseFinished(Gantry::IStorePurchase* result, int32_t status);
    };

    void FinishPendingPurchase(PendingPurchase& pending, bool success, bool updateInventory);

    std::map<std::string, StoreItemDef, std::less<>> m_dynamicRows;
    std::map<std::string, std::unique_ptr<PendingPurchase>, std::less<>> m_pending;
};

}  // namespace Tunemoor
