// Store purchases: the inventory view, buying with cash or through the
// platform's store, granting what was bought, ordering imports, and the
// gift code handed to the gift-code service.
#include <strings.h>

#include <bit>
#include <cstring>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/ScriptNames.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

namespace {

const char* const kGoldItems[] = {"gold_strike",    "deep_gold",   "golden_wheels", "golden_grand",
                                  "golden_primals", "hummingbird", "golden_horn"};

bool EqualsNoCase(const std::string& a, const char* b) {
    return b != nullptr && a.size() == std::strlen(b) && strcasecmp(a.c_str(), b) == 0;
}

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

const CharacterPack* FindCharacterPack(const std::string& name) {
    const CharacterPack* packs = GetCharacterPackTable();
    for (int i = 0; i < GetCharacterPackCount(); ++i)
        if (EqualsNoCase(name, packs[i].statistic)) return &packs[i];
    return nullptr;
}

int32_t GearBit(const std::string& key) {
    static const char* const kKeys[] = {"guitar_skin", "bass_skin", "drums_skin", "keys_skin",
                                        "decks_skin",  "mic_skin",  "horns_skin"};
    for (int i = 0; i < 7; ++i)
        if (key == kKeys[i]) return 1 << i;
    return 0;
}

std::string EmptyResultReply() {
    return std::string(kReplyOpenWithResult) + CloseScriptReply(true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Inventory and purchases

void LocalScriptServer::GetInventory(const InventoryDelegate& delegate) {
    const std::vector<StoreListing> inventory = StoreCatalogue::GetInstance().ListItems(player_.stats);
    if (delegate) delegate(inventory, this, 0);
}

void LocalScriptServer::ReplyItem(const ItemReplyDelegate& delegate, const std::string& text,
                                  int32_t result) {
    if (!delegate) return;
    Gantry::XmlDocument document;
    document.Parse(text.c_str());
    ScriptReply reply;
    reply.document = &document;
    reply.text = text.c_str();
    delegate(reply, result);
}

void LocalScriptServer::PurchaseItem(const char* name, const ItemReplyDelegate& delegate) {
    StoreCatalogue& catalogue = StoreCatalogue::GetInstance();
    const StoreItemDef* item = catalogue.FindItem(name);
    // An unknown item: an empty document and nothing bought.
    if (item == nullptr) {
        ReplyItem(delegate, std::string(), 0);
        return;
    }
    // Rows that are not the game's own come from the platform's store, with
    // or without modifiers, and are paid there.
    const StoreItemDef* table = StoreCatalogue::GetItemTable();
    const bool compiled = item >= table && item < table + StoreCatalogue::GetItemCount();
    if (compiled && !item->fromStoreService) {
        GrantItem(name, 1, delegate);
        return;
    }
    // The platform answers the latest purchase's reply. The catalogue found
    // the row whatever the case; the item goes on under the name asked for.
    const std::string key = name;
    purchaseReplies_[key] = delegate;
    catalogue.PurchaseFromStoreService(
        key.c_str(), StoreCatalogue::PurchaseCallback(this, &LocalScriptServer::PurchaseCompleted));
}

void LocalScriptServer::PurchaseCompleted(const char* name, bool success) {
    const std::string key = name != nullptr ? name : "";
    ItemReplyDelegate delegate;
    auto found = purchaseReplies_.find(key);
    // Only a purchase started here and still awaited is credited, and once:
    // its entry goes with the first report.
    const bool awaited = found != purchaseReplies_.end();
    if (awaited) {
        delegate = found->second;
        purchaseReplies_.erase(found);
    } else if (success) {
        Gantry::WarningPrint("rules: a reported purchase of %s nobody awaits is not credited\n", key.c_str());
    }
    const int32_t result = success && awaited ? 1 : 0;
    GrantItem(key.c_str(), result, delegate);
}

void LocalScriptServer::GrantItem(const char* name, int32_t result, const ItemReplyDelegate& delegate) {
    if (result != 1) {
        ReplyItem(delegate, EmptyResultReply(), result);
        return;
    }
    const StoreItemDef* item = StoreCatalogue::GetInstance().FindItem(name);
    // No such item: nothing to apply, nothing bought.
    if (item == nullptr) {
        ReplyItem(delegate, EmptyResultReply(), 0);
        return;
    }
    // The catalogue finds a row whatever the letters' case; what arrived and
    // what is owned are kept under the name exactly as it was asked for.
    const std::string asked = name;
    const std::string itemName = item->name;
    const std::string& key = item->key;
    const bool arrived = finishedImport_ != nullptr && finishedImport_->item == asked;
    const bool owned = player_.purchases.count(asked) != 0;
    const CharacterPack* pack = FindCharacterPack(asked);
    // An item is paid for once: an owned one (a skin selected again to equip
    // it) and an import, paid when it was ordered, are free.
    const bool charge = !arrived && item->cost != 0 && !owned;

    if (pack != nullptr) pendingPackName_ = pack->statistic;
    if (charge) SpendCash(item->cost);
    if (pack == nullptr) player_.purchases[asked] = 1;

    if (EqualsNoCase(key, "cash"))
        AddCash(item->level, 0);
    else if (EqualsNoCase(key, "inspirado"))
        AddInspirado(item->level, 0);
    else if (EqualsNoCase(key, "energy_drinks"))
        AddEnergyDrinks(item->level, 0);
    else
        SetStat(key, item->level);

    if (EndsWith(itemName, "_sale") && GetStat(itemName) != 0) SetStat(itemName, 0);
    if (EndsWith(key, "_skin")) SetAchievementStat("ac_instrument", 1);
    if (key.compare(0, 3, "rec") == 0) SetQuestStat("quest_buy_furniture", 1);
    if (IsQuestActive("quest_tinyhuge_gear")) {
        const int32_t bits = GetStat("quest_tinyhuge_gear_bits") | GearBit(key);
        SetStat("quest_tinyhuge_gear_bits", bits);
        SetQuestStat("quest_tinyhuge_gear", std::popcount(static_cast<uint32_t>(bits) & 0xFFFu));
    }
    int32_t gold = 0;
    for (const char* g : kGoldItems) gold += player_.purchases.count(g) != 0;
    SetAchievementStat("ac_gold", gold);
    if (EqualsNoCase(itemName, "orchard_blade_arcade")) SetAchievementStat("ac_orchard_blade", 1);
    Save(true);

    ReplyItem(delegate, EmptyResultReply(), 1);
}

void LocalScriptServer::CompletePurchase(const char* name, const ScriptReplyTarget& reply) {
    ScriptCall call("complete_purchase", reply);
    const StoreItemDef* item = StoreCatalogue::GetInstance().FindItem(name);
    // No such item: nothing is ordered and nothing is answered.
    if (item == nullptr) return;
    // One entry per item; an order is paid for whether or not one was on its way.
    player_.AddImport(ImportEntry(name, item->delay, item->drinkshurry));
    SpendCash(item->cost);
    call.Reply(EmptyResultReply());
    Save(true);
}

// ---------------------------------------------------------------------------
// Gift codes

namespace {

void HandleUseGiftCode(RulesContext& context, ScriptCall& call) {
    // No reply, whatever happens: nothing waits for one.
    const std::string code = call.Args().GetString("id");
    if (context.services.giftCodes == nullptr)
        Gantry::WarningPrint("tunemoor: error: no gift-code service is installed; the code is not sent\n");
    else
        context.services.giftCodes->Redeem(code);
    context.rules.Save(true);
}

}  // namespace

void RegisterStoreHandlers(LocalScriptServer& server) {
    server.AddHandler(ScriptNames::kUseGiftCode, &HandleUseGiftCode,
                      LocalScriptServer::kTakesArgs | LocalScriptServer::kWithoutDelegate);
}

}  // namespace Tunemoor
