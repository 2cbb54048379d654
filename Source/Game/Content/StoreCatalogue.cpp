/*
 * Builds the fixed item rows once during static initialisation and gives the balance settings
 * pointers into them. Listing compares each row's level with the player's statistic under the
 * row's key, then appends the engine store service's items. Lookup tries the fixed rows first and
 * falls back to a row made from a service item's metadata. A purchase hands the service a callback
 * bound to a pending record, and the completion returns through that record to the latest caller.
 * Without a primary user or a store service, the fixed rows still work and the service side yields
 * nothing.
 */
#include "Source/Game/Content/StoreCatalogue.h"

#include <strings.h>
#include <cstring>

#include "Source/Game/Content/BalanceSettings.h"
#include "engine/core/Debug.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

using namespace StoreCategory;

namespace StoreCategory {
// The index is the bit position of the matching enum value, so the order must follow the enum:
// HotTub is 1u << 5 and entry 5 is "hot_tub". Bit 6 has no category, and its null keeps the later
// names in place.
const char* Name(int bit) {
    static const char* const kNames[25] = {
        "studio", "energy_items",    "arcade_machine", "guitar",       "bed",    "hot_tub",
        nullptr,  "instruments",     "guitar_strings", "bass",         "decks",  "keys",
        "mic",    "trumpet",         "upgrades",       "bass_strings", "needle", "keys_software",
        "sticks", "voice_processor", "mouth_piece",    "solos",        "drums",  "desk",
        "powerup"};
    return bit >= 0 && bit < 25 ? kNames[bit] : nullptr;
}
}  // namespace StoreCategory

// Decides by the key's text alone, so a new key containing "_solo" becomes levelled with no
// further code. "recgamelevel" passes by its prefix, while "guitar_skin" fails every test. An
// empty or very short key simply fails too.
bool IsLevelledKey(const std::string& key) {
    return key.compare(0, 3, "rec") == 0 || key.find("_power") != std::string::npos ||
           key.find("_solo") != std::string::npos ||
           (key.size() == 10 && strcasecmp(key.c_str(), "mixingdesk") == 0);
}

// levelled is worked out from the member key, which works only because key is declared before
// levelled: members are initialised in declaration order, whatever the order written here.
StoreItemDef::StoreItemDef(const char* name_, uint32_t categories_, int32_t cost_, const char* key_,
                           int32_t level_, uint8_t skin_, int32_t delay_, int32_t drinkshurry_)
    : name(name_),
      cost(cost_),
      categories(categories_),
      key(key_),
      level(level_),
      levelled(IsLevelledKey(key) ? 1 : 0),
      skin(skin_),
      delay(delay_),
      drinkshurry(drinkshurry_) {}

// Looks at the end of the key, not at the row's name. The size test comes first because size() - 5
// is unsigned and would wrap round for a shorter key.
bool StoreItemSkinName(const StoreItemDef& row) {
    const std::string& k = row.key;
    return k.size() >= 5 && k.compare(k.size() - 5, 5, "_skin") == 0;
}

bool StoreItemRecKey(const StoreItemDef& row) {
    return row.key.compare(0, 3, "rec") == 0;
}

namespace {

// Must match the rows built below: 7 starting skins, 6 machines, 35 further skins, 7 * 4 powers
// and 5 * 3 solos make 91. GetItemCount gives it out as the length of the array from GetItemTable.
constexpr int32_t kItemCount = 91;
// The currency name purchase services give real money.
constexpr const char* kRealMoneyCurrency = "real";

struct Instrument {
    const char* key;
    uint32_t category;
};

std::vector<StoreItemDef> BuildUpgradeTable() {
    std::vector<StoreItemDef> rows;
    rows.reserve(kItemCount);
    const uint32_t kSkin = Studio | Instruments;
    auto skin = [&](const char* name, const char* key, uint32_t category, int32_t level, int32_t cost) {
        rows.emplace_back(name, kSkin | category, cost, key, level, 1, 0, 0);
    };
    // The starting skins cost 0 and take level 1 of their keys; the lists further down continue
    // the same keys from level 2. Levels must stay distinct within a skin key, because ListItems
    // marks as owned the row whose level equals the statistic.
    skin("guitar1", "guitar_skin", Guitar, 1, 0);
    skin("bass1", "bass_skin", Bass, 1, 0);
    skin("drums1", "drums_skin", Drums, 1, 0);
    skin("keys1", "keys_skin", Keys, 1, 0);
    skin("trumpet1", "horns_skin", Trumpet, 1, 0);
    skin("decks1", "decks_skin", Decks, 1, 0);
    skin("mic1", "mic_skin", Mic, 1, 0);

    const uint32_t kArcade = Studio | EnergyItems | ArcadeMachine;
    // Rows that share a key form one ladder. With "recgamelevel" at 1, ListItems offers only the
    // level 2 row; at 3 it offers none of them.
    rows.emplace_back("arcade_machine", kArcade, 50000, "recgamelevel", 1, 0, 7200, 4);
    rows.emplace_back("skyward_sprocket_arcade", kArcade, 250000, "recgamelevel", 2, 0, 28800, 16);
    rows.emplace_back("orchard_blade_arcade", kArcade, 1500000, "recgamelevel", 3, 0, 50400, 28);
    const uint32_t kSpa = Studio | EnergyItems | HotTub;
    rows.emplace_back("the_leaker", kSpa, 500, "recspalevel", 1, 0, 0, 0);
    rows.emplace_back("bubbletron_5000", kSpa, 250000, "recspalevel", 2, 0, 28800, 16);
    rows.emplace_back("jet_stream", kSpa, 1500000, "recspalevel", 3, 0, 50400, 28);

    struct SkinRow {
        const char* name;
        int32_t level;
        int32_t cost;
    };
    auto skins = [&](const char* key, uint32_t category, std::initializer_list<SkinRow> list) {
        for (const SkinRow& r : list) skin(r.name, key, category, r.level, r.cost);
    };
    skins("guitar_skin", Guitar,
          {{"astroblaster", 2, 10000},
           {"britannia", 3, 9000},
           {"checkmate", 4, 5000},
           {"psyche", 5, 7500},
           {"hot_stuff", 6, 20000},
           {"nightaxe", 7, 75000},
           {"gold_strike", 8, 750000}});
    skins("bass_skin", Bass,
          {{"sunburst", 2, 22000},
           {"stinger", 3, 5000},
           {"stars_and_stripes", 4, 5000},
           {"knee_deep", 5, 100000},
           {"shadow_man", 6, 5000},
           {"deep_gold", 7, 750000}});
    skins("decks_skin", Decks,
          {{"road_rules", 2, 2000},
           {"rainbow_spinners", 3, 5000},
           {"violet_decks", 4, 5000},
           {"technical_specials", 5, 24500},
           {"golden_wheels", 6, 2000000}});
    skins("keys_skin", Keys,
          {{"the_tinkler", 2, 2000},
           {"space_synth", 3, 120000},
           {"fire_synth", 4, 11000},
           {"golden_grand", 5, 2000000}});
    skins("drums_skin", Drums,
          {{"loudwig", 2, 3000},
           {"sherman_classic", 3, 5000},
           {"ivory_king", 4, 5000},
           {"stildgenz_hollows", 5, 1000000},
           {"golden_primals", 6, 2000000}});
    skins("mic_skin", Mic,
          {{"shorely", 2, 1000},
           {"harmonics", 3, 40000},
           {"the_perfector", 4, 100000},
           {"hummingbird", 5, 500000}});
    skins("horns_skin", Trumpet,
          {{"the_muffler", 2, 1200},
           {"blow_horn", 3, 13000},
           {"dizzy_special", 4, 5000},
           {"golden_horn", 5, 100000}});

    struct Power {
        const char* prefix;
        const char* key;
        uint32_t category;
    };
    static const Power kPowers[] = {
        {"Guitar", "guitar_power", GuitarStrings}, {"Bass", "bass_power", BassStrings},
        {"Vocals", "mic_power", VoiceProcessor},   {"Drums", "drums_power", Sticks},
        {"Horns", "horns_power", MouthPiece},      {"Decks", "decks_power", Needle},
        {"Keys", "keys_power", KeysSoftware}};
    // The columns are level, cost, delay and drinkshurry, and every power key gets the same four
    // steps.
    static const int32_t kPowerRows[4][4] = {
        {2, 12000, 0, 0}, {3, 50000, 900, 1}, {4, 250000, 7200, 2}, {5, 750000, 21600, 6}};
    for (const Power& p : kPowers) {
        for (int i = 0; i < 4; ++i) {
            // The number in the name runs one behind the level: i = 0 gives "Guitar lvl 1" with
            // level 2 and cost 12000, which ListItems offers while "guitar_power" is 1.
            const std::string name = std::string(p.prefix) + " lvl " + std::to_string(i + 1);
            const int32_t* r = kPowerRows[i];
            rows.emplace_back(name.c_str(), Studio | Upgrades | p.category, r[1], p.key, r[0], 0, r[2], r[3]);
        }
    }

    static const char* const kAttributes[] = {"creativity", "lyrics", "polish", "rhythm", "melody"};
    // The columns are cost, delay and drinkshurry; the level comes from the loop. Level 3 reads
    // index 1, so "lyrics_solo_lvl_3" costs 200000 with a delay of 1800.
    static const int32_t kSoloRows[3][3] = {{25000, 0, 0}, {200000, 1800, 1}, {1000000, 7800, 2}};
    for (int level = 2; level <= 4; ++level) {
        const int32_t* r = kSoloRows[level - 2];
        for (const char* attribute : kAttributes) {
            const std::string name = std::string(attribute) + "_solo_lvl_" + std::to_string(level);
            const std::string key = std::string(attribute) + "_solo";
            rows.emplace_back(name.c_str(), Studio | Solos, r[0], key.c_str(), level, 0, r[1], r[2]);
        }
    }
    GANTRY_ASSERT(rows.size() == kItemCount);

    // The balance settings may override price and import times per row.
    std::vector<StoreItemCells>& cells = BalanceSettings::GetInstance()->storeItems;
    // The cells keep the addresses of fields inside the rows, so this must come after the last row
    // is added. Returning the vector keeps its heap buffer, and the addresses stay good as long as
    // the table never grows or is copied to replace this one.
    for (StoreItemDef& row : rows) cells.push_back({row.name, &row.cost, &row.delay, &row.drinkshurry});
    return rows;
}

// The local static makes the first call build the table, whichever code calls first, and later
// calls share it. Building it twice would also register every row's cells twice with the balance
// settings.
std::vector<StoreItemDef>& Table() {
    static std::vector<StoreItemDef> table = BuildUpgradeTable();
    return table;
}

// The table exists before any game code runs, so the settings see its rows.
[[maybe_unused]] const bool g_tableBuilt = (Table(), true);

bool ContainsSale(const std::string& id) {
    return id.find("_sale") != std::string::npos;
}

Gantry::IStoreService* StoreService() {
    return Gantry::ServiceManager::GetInstance().GetService<Gantry::IStoreService>();
}

Gantry::User* PrimaryUser() {
    return Gantry::ServiceManager::GetInstance().GetPrimaryUser();
}

StoreCatalogue* g_instance = nullptr;

}  // namespace

int32_t StoreCatalogue::GetItemCount() {
    return kItemCount;
}

// Points at the live rows, not a copy, so a write through it changes what ListItems and FindItem
// report afterwards.
StoreItemDef* StoreCatalogue::GetItemTable() {
    return Table().data();
}

// Pending records point back at this object, so it has to outlive every purchase it started.
StoreCatalogue& StoreCatalogue::GetInstance() {
    if (g_instance == nullptr) g_instance = new StoreCatalogue;
    return *g_instance;
}

// Frees the pending records too, and an open purchase's callback holds the address of one, so no
// purchase may be outstanding. Earlier references from GetInstance and rows from m_dynamicRows end
// here; the fixed table and any changes to it remain.
void StoreCatalogue::ResetForTests() {
    delete g_instance;
    g_instance = nullptr;
}

// Gives the fixed rows in table order, then the service's items. Visibility conditions are only
// attached to the entries; evaluating them is left to the caller.
std::vector<StoreListing> StoreCatalogue::ListItems(std::map<std::string, int32_t>& statistics) const {
    std::vector<StoreListing> listing;
    for (const StoreItemDef& row : Table()) {
        if (row.key.size() == 9 && strcasecmp(row.key.c_str(), "debug_att") == 0) continue;
        // A key the player has no value for is added to the caller's map as 0, so listing can
        // enlarge the map passed in.
        const int32_t stat = statistics.try_emplace(row.key, 0).first->second;
        bool visible = false;
        uint8_t owned = 0;
        // Widened to 64 bits because adding 1 to the largest int32_t statistic would overflow.
        if (row.levelled) {
            // Only the next level is offered.
            visible = static_cast<int64_t>(stat) + 1 == row.level;
        } else if (row.key.find("_skin") != std::string::npos) {
            // Every skin stays in the list, so the player can switch between them; owned marks the
            // one whose level the statistic holds now, not all those bought before.
            visible = true;
            owned = stat == row.level ? 1 : 0;
        } else {
            visible = stat < row.level;
        }
        if (!visible) continue;
        StoreListing entry;
        entry.id = row.name;
        entry.icon = row.name;
        entry.skin = row.skin;
        entry.cost = row.cost;
        entry.key = row.key;
        entry.level = row.level;
        entry.owned = owned;
        entry.delay = row.delay;
        entry.drinkshurry = row.drinkshurry;
        for (int bit = 0; bit < 32; ++bit)
            if ((row.categories & (1u << bit)) != 0 && StoreCategory::Name(bit) != nullptr)
                entry.categories.insert(StoreCategory::Name(bit));
        listing.push_back(std::move(entry));
    }

    Gantry::User* user = PrimaryUser();
    Gantry::IStoreService* store = StoreService();
    // Not a failure: the rows gathered so far are returned on their own.
    if (user == nullptr || store == nullptr) return listing;
    Gantry::IInventoryService* inventory =
        Gantry::ServiceManager::GetInstance().GetService<Gantry::IInventoryService>();
    const int32_t count = store->GetItemCount();
    for (int32_t i = 0; i < count; ++i) {
        Gantry::StoreItem* item = store->GetItem(i);
        if (item == nullptr) continue;
        StoreListing entry;
        ReadItemAttributes(*item, entry);
        // Only items limited to one can be marked as owned here. Without an inventory service the
        // mark stays 0.
        if (entry.singleCount && inventory != nullptr &&
            inventory->GetItemQuantity(user, entry.id.c_str()) >= 1)
            entry.owned = 1;
        listing.push_back(std::move(entry));
    }
    return listing;
}

// Fills in what the store item itself knows and leaves the other fields, such as cost, key and
// owned, as the caller had them. The id has to be set first, since the icon fallback and the sale
// mark are taken from it.
void StoreCatalogue::ReadItemAttributes(Gantry::StoreItem& item, StoreListing& listing) {
    const char* id = item.GetId();
    const char* name = item.GetName();
    listing.id = id != nullptr ? id : "";
    listing.displayName = name != nullptr ? name : "";
    listing.fromStoreService = 1;
    listing.singleCount = item.GetMaxCount() == 1 ? 1 : 0;
    listing.categories.clear();
    for (int32_t i = 0; i < item.GetTagCount(); ++i) {
        const char* tag = item.GetTag(i);
        if (tag != nullptr) listing.categories.insert(tag);
    }
    Gantry::ValueRef metadata = item.GetMetadata();
    listing.visibility = ConditionParser::Parse(metadata.GetField("visibility"));
    // Only the first modifier counts, as in FindItem. An "add" that is not a number gives level 0,
    // replacing the listing's default of -1.
    Gantry::ValueRef add = metadata.GetField("modifiers").GetElement(0).GetField("add");
    listing.level = add.IsNumber() ? add.AsInt(0) : 0;
    Gantry::ValueRef discount = metadata.GetField("discount");
    listing.discount = discount.IsNumber() ? discount.AsInt(0) : 0;
    Gantry::ValueRef icon = metadata.GetField("icon");
    const char* iconText = icon.IsString() ? icon.AsString(nullptr) : nullptr;
    listing.icon = iconText != nullptr ? iconText : listing.id;
    listing.onSale = ContainsSale(listing.id) ? 1 : 0;
}

// Null stands for a null name, no primary user, no store service or an unknown item alike, so
// callers need just one check.
Gantry::StoreItem* StoreCatalogue::FindStoreServiceItem(const char* name) {
    if (name == nullptr || PrimaryUser() == nullptr) return nullptr;
    Gantry::IStoreService* store = StoreService();
    return store != nullptr ? store->FindItem(name) : nullptr;
}

// Ignores case for the fixed rows, which win over a service item of the same name. The caller does
// not own the result. A service row lives in a std::map, whose nodes do not move, so its pointer
// survives later lookups.
StoreItemDef* StoreCatalogue::FindItem(const char* name) {
    if (name == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    for (StoreItemDef& row : Table())
        if (row.name.size() == length && strcasecmp(row.name.c_str(), name) == 0) return &row;

    Gantry::StoreItem* item = FindStoreServiceItem(name);
    if (item == nullptr) return nullptr;
    const char* id = item->GetId();
    const std::string rowName = id != nullptr ? id : name;
    // Filed under the service's own id, which may differ from the name asked for. Looking the item
    // up again refreshes the same row instead of adding another.
    StoreItemDef& row = m_dynamicRows[rowName];
    row.name = rowName;
    Gantry::ValueRef modifiers = item->GetMetadata().GetField("modifiers");
    // Without modifiers only the name is written, and the other fields keep their defaults or the
    // values of an earlier lookup.
    if (!modifiers.IsNull()) {
        Gantry::ValueRef first = modifiers.GetElement(0);
        Gantry::ValueRef attr = first.GetField("attr");
        const char* key = attr.IsString() ? attr.AsString("") : "";
        row.key = key != nullptr ? key : "";
        Gantry::ValueRef add = first.GetField("add");
        row.level = add.IsNumber() ? add.AsInt(0) : 0;
        // Must follow the new key, as the constructor's own calculation ran on an empty row.
        row.levelled = IsLevelledKey(row.key) ? 1 : 0;
        row.cost = 0;
        row.fromStoreService = 1;
    }
    return &row;
}

// Starts the purchase and returns; the outcome arrives through done, possibly before this returns.
// A name that finds no item leaves no record and makes no call.
void StoreCatalogue::PurchaseFromStoreService(const char* name, const PurchaseCallback& done) {
    Gantry::StoreItem* item = FindStoreServiceItem(name);
    if (item == nullptr) return;
    // One record per item, kept for the program's life: the item's completion
    // may come for an earlier purchase, and it must still find its target.
    std::unique_ptr<PendingPurchase>& pending = m_pending[name];
    if (!pending) {
        pending = std::make_unique<PendingPurchase>();
        pending->owner = this;
        pending->name = name;
    }
    // A second purchase of the same item takes over the caller.
    pending->done = done;
    pending->waiting = true;
    Gantry::User* user = PrimaryUser();
    if (user == nullptr) return;
    // The item may answer before Purchase returns.
    item->Purchase(user, nullptr,
                   Gantry::StorePurchaseCallback(pending.get(), &PendingPurchase::OnStorePurchaseFinished));
}

// Finding a record is not enough, because records stay after their purchase has ended; the waiting
// flag tells an open one from a finished one.
bool StoreCatalogue::IsPurchasePending(const char* name) const {
    if (name == nullptr) return false;
    auto found = m_pending.find(name);
    return found != m_pending.end() && found->second->waiting;
}

void StoreCatalogue::PendingPurchase::OnStorePurchaseFinished(Gantry::IStorePurchase* result,
                                                              int32_t status) {
    // Without a result the store refused to start the purchase (the item at
    // its maximum): nothing changed, but the caller waiting on it is told,
    // or the store screen would wait for good.
    if (result == nullptr) {
        owner->FinishPendingPurchase(*this, false, false);
        return;
    }
    // A result refreshes the inventory whatever its status, while the caller hears success only
    // for kPurchaseCompleted.
    owner->FinishPendingPurchase(*this, status == Gantry::StoreItem::kPurchaseCompleted, true);
}

// Both kinds of completion end here. The inventory update is requested before the caller is told,
// so the callback runs after that request.
void StoreCatalogue::FinishPendingPurchase(PendingPurchase& pending, bool success, bool updateInventory) {
    Gantry::IInventoryService* inventory =
        Gantry::ServiceManager::GetInstance().GetService<Gantry::IInventoryService>();
    if (updateInventory && inventory != nullptr) inventory->UpdateInventory();
    // Taken out first: the caller may buy again from inside its callback.
    const PurchaseCallback done = pending.done;
    // Clearing the record after the callback instead would wipe out the caller and waiting flag of
    // a purchase started inside it.
    const std::string name = pending.name;
    pending.done = PurchaseCallback();
    pending.waiting = false;
    // If one item is bought twice before any answer, the first completion calls the second caller,
    // and the second completion finds done empty and calls nobody.
    if (done) done(name.c_str(), success);
}

// Calls done separately for each item, not once for the whole list. With no user or no store it is
// not called at all.
void StoreCatalogue::RequestPrices(const Gantry::ProductDetailsCallback& done) const {
    Gantry::IStoreService* store = StoreService();
    if (PrimaryUser() == nullptr || store == nullptr) return;
    const int32_t count = store->GetItemCount();
    for (int32_t i = 0; i < count; ++i) {
        Gantry::StoreItem* item = store->GetItem(i);
        if (item == nullptr) continue;
        if (item->GetPaymentKind() == Gantry::StoreItem::kRealMoney)
            item->RequestProductDetails(kRealMoneyCurrency, done);
        else if (done)
            done(item, "", "-");  // no product was asked for
    }
}

// Returns the service's own result, or 0 when no service handles the currency; in that case done
// is not called from here.
int32_t StoreCatalogue::RestorePurchases(const Gantry::Delegate1<void, int32_t>& done) const {
    // Only the store that sold the real-money items can restore them; it need
    // not be the first purchase service registered.
    Gantry::ServiceList<Gantry::IPurchaseService>* list =
        Gantry::ServiceManager::GetInstance().GetServiceList<Gantry::IPurchaseService>();
    Gantry::IPurchaseService* purchases =
        list != nullptr ? list->GetServiceForCurrency(kRealMoneyCurrency) : nullptr;
    return purchases != nullptr ? purchases->RestorePurchases(done) : 0;
}

}  // namespace Tunemoor
