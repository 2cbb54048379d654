// The store's item list: the inventory, its order, the items of the chosen
// category as rows of the recycling list, each row's content and state, and
// expanding and collapsing a row.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Store/Shop.h"
#include "Source/Game/Screens/Store/ShopPaths.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentScrollingPane.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace ShopPaths;

namespace {

// The tutorial step at which a row that has finished opening or closing gets its tutorial buy
// button lit, in OnItemAnimationFinished.
constexpr int32_t kShopItemListTutorialStore = 8;
constexpr int32_t kTutorialOver = 13;
constexpr int32_t kImportHintBit = 0x8000000;
constexpr int32_t kSoundDescriptionOpen = 78;
constexpr int32_t kSoundDescriptionClose = 79;
// Values of an item's "unlock_" statistic. 0 keeps the item hidden, 1 shows it with the new badge,
// and opening the row turns 1 into 2, which shows it plain.
constexpr int32_t kUnlockNew = 1;
constexpr int32_t kUnlockSeen = 2;

// The statistic groups in list order; a statistic not here sorts last.
int StatOrder(const std::string& stat) {
    // The position in this table is the sort key, so moving an entry moves its whole group in the
    // store: "mixingdesk" gives 0, "guitar_power" 1.
    static const std::vector<std::string> order = {"mixingdesk",       "guitar_power",
                                                   "bass_power",       "decks_power",
                                                   "keys_power",       "drums_power",
                                                   "mic_power",        "horns_power",
                                                   "solo_booster",     "lyrics_solo",
                                                   "creativity_solo",  "melody_solo",
                                                   "rhythm_solo",      "polish_solo",
                                                   "recspalevel",      "recgamelevel",
                                                   "the_basement",     "chp_woodland",
                                                   "chp_monsters",     "counterfeit_machine",
                                                   "the_inpsirator",   "skip_button",
                                                   "inspirado_100",    "inspirado_500",
                                                   "inspirado_1000",   "rented_counterfeit_machine",
                                                   "rented_inspirator"};
    auto it = std::find(order.begin(), order.end(), stat);
    // An unknown or empty statistic gets 27, the table's size. All such items tie here, and
    // SortsBefore goes on to their price.
    return it == order.end() ? static_cast<int>(order.size()) : static_cast<int>(it - order.begin());
}

// The set hands out its tags in alphabetical order, so when two tags are in the table the
// alphabetically first one decides. No match gives an empty string.
std::string FirstMatch(const std::set<std::string>& tags, const std::map<std::string, std::string>& table) {
    for (const std::string& tag : tags) {
        auto it = table.find(tag);
        if (it != table.end()) return it->second;
    }
    return std::string();
}

// A part the row lacks is skipped without complaint, so callers can name parts without checking
// for them first.
void SetPart(Gantry::Component* entry, const char* part, bool enabled) {
    if (entry == nullptr) return;
    if (Gantry::Component* c = entry->FindComponent(part)) c->SetEnabled(enabled);
}

// Callers pass true for localise when the text is a key, such as an item name, and false for
// finished text such as a number or an already translated description.
void SetPartText(Gantry::Component* entry, const char* part, const std::string& text, bool localise) {
    Gantry::Component* c = entry != nullptr ? entry->FindComponent(part) : nullptr;
    if (c == nullptr) return;
    c->SetProperty<bool>("localiseText", localise);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

// The buy button can go by either of two ids. Code that shows or hides it has to come through here
// to reach it in both cases.
Gantry::Component* BuyButtonOf(Gantry::Component* entry) {
    if (entry == nullptr) return nullptr;
    Gantry::Component* buy = entry->FindComponent("@BuyButton");
    return buy != nullptr ? buy : entry->FindComponent("@BuyButtonTutorialTarget");
}

// Without a text lookup the key itself is shown.
std::string Translate(const std::string& key) {
    ITextLookup* texts = BandModel::GetInstance()->GetSeams().texts;
    return texts != nullptr ? texts->Translate(key) : key;
}

// "si_" + the frame name lower-cased, its first blank an underscore and the
// next one dropped.
std::string FallbackFrame(const std::string& frame) {
    // "Red Bass Amp.png" becomes "si_red_bassamp.png"; a third blank would stay. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    std::string lower = frame;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t first = lower.find(' ');
    if (first != std::string::npos) {
        lower[first] = '_';
        const size_t second = lower.find(' ', first + 1);
        if (second != std::string::npos) lower.erase(second, 1);
    }
    return "si_" + lower;
}

// Null, or a component that is not a visual, counts as having no height.
float HeightOf(Gantry::Component* c) {
    auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c);
    return visual != nullptr ? visual->GetHeight() : 0.0f;
}

}  // namespace

// Equal items compare false both ways, as the sort requires. With stable_sort in OnInventory they
// keep the order in which the back end listed them.
bool Shop::SortsBefore(const ShopItem& a, const ShopItem& b) {
    if (a.categoryKey != b.categoryKey) return a.categoryKey < b.categoryKey;
    const int oa = StatOrder(a.statName), ob = StatOrder(b.statName);
    if (oa != ob) return oa < ob;
    if (a.price != b.price) return a.price < b.price;
    return a.sortLabel < b.sortLabel;
}

// Fractions are cut off, not rounded: 3725.9 gives 1 hour, then 125 / 60 = 2 minutes, then 5
// seconds, so "01:02:05". The hours are not wrapped into days and may take more than two digits.
std::string Shop::FormatImportTime(float t) {
    const int32_t hours = static_cast<int32_t>(t) / 3600;
    const int32_t minutes = static_cast<int32_t>(t - static_cast<float>(hours) * 3600.0f) / 60;
    const int32_t seconds =
        static_cast<int32_t>(t - static_cast<float>(minutes) * 60.0f - static_cast<float>(hours) * 3600.0f);
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", hours, minutes, seconds);
    return text;
}

// ---------------------------------------------------------------------------
// Inventory

void Shop::RequestInventory() {
    // The answer arrives through OnInventoryReply and OnInventory, which fill the items but lay
    // out no rows. Showing them takes a separate call of ShowCategoryList.
    BandModel::GetInstance()->Economy().GetInventory(
        IPlayerEconomy::InventoryDelegate(this, &Shop::OnInventoryReply));
}

void Shop::OnInventoryReply(const std::vector<StoreListing>& inventory, IPlayerEconomy*, int32_t) {
    OnInventory(inventory);
}

// Replaces every ShopItem. shownItems_ and itemByComponent_ hold plain pointers to the old ones,
// so ShowCategoryList has to run before those are followed again.
void Shop::OnInventory(const std::vector<StoreListing>& inventory) {
    BandModel* model = BandModel::GetInstance();
    ownedNames_.clear();
    // Read before the loop, which looks each item up in this set.
    model->Economy().GetPurchasedItems(ownedNames_);
    allItems_.clear();
    for (const StoreListing& listing : inventory) {
        auto item = std::make_unique<ShopItem>();
        item->name = listing.id;
        item->sortLabel = listing.displayName.empty() ? listing.id : listing.displayName;
        item->iconName = listing.icon;
        // A skin or a single-count item is bought once. ApplyItemState then offers to equip it
        // instead of selling it again.
        item->unique = listing.skin != 0 || listing.singleCount != 0;
        item->price = listing.cost;
        item->tags = listing.categories;
        item->statName = listing.key;
        item->statValue = listing.level;
        item->owned = listing.owned != 0;
        item->inApp = listing.fromStoreService != 0;
        item->priceText = listing.priceText.CStr();
        item->savings = listing.discount;
        item->restorable = listing.fromStoreService != 0 && listing.singleCount != 0;
        item->importSeconds = listing.delay;
        item->visibility = listing.visibility;
        // The category and the skin tab come from the same tags but from separate tables, so an
        // item can have both, one or neither; a missing one stays empty.
        item->categoryKey = FirstMatch(item->tags, categoryByTag_);
        item->skinTab = FirstMatch(item->tags, skinTabByTag_);
        // The purchased names can only add ownership to what the listing says, not take it away.
        if (!item->inApp && ownedNames_.count(item->name) != 0) item->owned = true;
        if (item->name.find("_sale") != std::string::npos) {
            item->onSale = true;
            // Takes off the last five characters, which is right for names that end in "_sale":
            // "amp_sale" gives "amp". A name of five characters or fewer gives an empty base name.
            const std::string base = item->name.size() > 5 ? item->name.substr(0, item->name.size() - 5) : "";
            // The readers of saleBase test it for null, and a sale item without a base shows its
            // own name and picture.
            item->saleBase = StoreCatalogue::GetInstance().FindItem(base.c_str());
        }
        // Only the skins in this set depend on an unlock statistic; other items keep hidden and
        // isNew false.
        if (unlockableSkins_.count(item->name) != 0) {
            const int32_t unlock = model->Progress().GetStat("unlock_" + item->name);
            item->hidden = unlock == 0;
            item->isNew = unlock == kUnlockNew;
        }
        allItems_.push_back(std::move(item));
    }
    // Asked once allItems_ is filled, so that even a price reported at once finds its item. The
    // sort below moves only the owning pointers; the ShopItem objects stay where they are.
    StoreCatalogue::GetInstance().RequestPrices(Gantry::ProductDetailsCallback(this, &Shop::OnPriceReport));
    std::stable_sort(allItems_.begin(), allItems_.end(),
                     [](const std::unique_ptr<ShopItem>& a, const std::unique_ptr<ShopItem>& b) {
                         return SortsBefore(*a, *b);
                     });
    inventoryLoaded_ = true;
}

// One report can serve two items, so the loop doesn't stop at the first match. A price for "amp"
// becomes the price of "amp" itself and also the former price of "amp_sale", if that item's base
// is "amp".
void Shop::OnPriceReport(Gantry::StoreItem* product, const char* /*productId*/, const char* priceText) {
    // An answer after the close finds no items and no rows: those went then.
    if (product == nullptr || priceText == nullptr || *priceText == '\0') return;
    const char* id = product->GetId();
    const std::string name = id != nullptr ? id : "";
    for (const auto& item : allItems_) {
        const bool own = item->name == name;
        const bool base = item->onSale && item->saleBase != nullptr && item->saleBase->name == name;
        if (!own && !base) continue;
        (own ? item->priceText : item->basePriceText) = priceText;
        // Only an item with a live row is redrawn now. Others show the stored price when CreateRow
        // next builds their row.
        auto entry = componentByItem_.find(item->name);
        if (entry != componentByItem_.end()) ShowEntryPrice(item.get(), entry->second);
    }
}

void Shop::ShowCurrentCategory() {
    // Before the first inventory this only sends the request; no rows are laid out by this call
    // itself.
    if (inventoryLoaded_)
        ShowCategoryList();
    else
        RequestInventory();
}

void Shop::RefreshAfterChange() {
    // While an import or an unlock is being announced, neither the items nor the list are touched.
    if (IsAnnouncing()) return;
    RequestInventory();
    ShowCategoryList();
}

// Filters allItems_ into shownItems_, keeping the sorted order, and makes the recycling list build
// its rows again through CreateRow. Then it opens and scrolls to the focus item, if there is one,
// and plays the list in.
void Shop::ShowCategoryList() {
    std::vector<ShopItem*> shown;
    for (const auto& item : allItems_) {
        // The visibility condition is evaluated on each call, so a change in it shows the next
        // time the list is built.
        if (!item->IsVisible() || item->hidden) continue;
        // category_ holds either a category or a skin tab, so one skin can appear both under its
        // category and under its tab.
        if (item->categoryKey != category_ && item->skinTab != category_) continue;
        // Owned items of these three categories leave the list. Owned items of other categories
        // stay, for instance so that a skin can be equipped again.
        const bool vanishes =
            item->categoryKey == "furniture" || item->categoryKey == "solo" || item->categoryKey == "upgrade";
        if (item->owned && vanishes) continue;
        shown.push_back(item.get());
    }
    // These are emptied before the provider is set, because the old rows then come back through
    // ReleaseRow. With the maps still filled it would read names from items the inventory may have
    // replaced, and with expandedItem_ still set it would refuse to take that row back.
    componentByItem_.clear();
    itemByComponent_.clear();
    importComponents_.clear();
    expandedItem_ = expandingItem_ = collapsingItem_ = nullptr;
    expandingIndex_ = collapsingIndex_ = -1;
    // Has to be in place before SetRowProvider, since GetRowCount, CreateRow and GetRowHeight all
    // read it.
    shownItems_ = shown;
    // The next Update sets the scroll position and counts this down to 0, so the reset happens
    // once per rebuilt list.
    scrollResetFrames_ = 1;
    // Setting the provider hands every row of the previous list back.
    auto* list = Recycling.ResolveAs<ComponentRecyclingList>();
    if (list != nullptr) {
        list->SetRowProvider(this);
        list->LayoutRows();
    }
    // Reads the purchased names afresh and applies them to the rows just made, as the set may be
    // older than the last purchase.
    RefreshShownStates();
    SetEnabled(Spinner, false);
    SetEnabled(ListArea, true);

    // The focus item may have been filtered out or have no live row. Then nothing is opened, and
    // the name is dropped further down all the same.
    if (!focusItem_.empty()) {
        auto found = componentByItem_.find(focusItem_);
        auto* entry =
            found != componentByItem_.end() ? dynamic_cast<ComponentVEKListItem*>(found->second) : nullptr;
        if (entry != nullptr) {
            // The row is put straight into its open state instead of being played open. It does
            // not pass through OnItemTapped, so there is no sound, the input stays on and the new
            // badge stays.
            entry->StopAllAnimations(true);
            entry->SetAnimationToEnd("expand", true);
            entry->SetExpandedMark(true);
            expandedItem_ = entry;
            if (list != nullptr) list->LayoutRows();
            if (auto* itemList = ItemList.ResolveAs<ComponentVEKList>()) {
                itemList->Refresh();
                itemList->UpdateItemVisibility();
                // The search can't fail here: a row was found under this name, and CreateRow
                // enters only names from shownItems_.
                const auto at = std::find_if(shownItems_.begin(), shownItems_.end(),
                                             [&](const ShopItem* item) { return item->name == focusItem_; });
                itemList->ScrollToItem(static_cast<int32_t>(at - shownItems_.begin()), false, false);
            }
        }
    }
    if (ShopScreenLoaded())
        if (Gantry::Component* root = Root.Resolve()) root->StopAllAnimations(true);
    // A reveal in progress suppresses the list's entrance once. The flag is cleared right after,
    // so the next rebuild plays it again.
    if (!revealInProgress_) PlayOnRoots("showList");
    revealInProgress_ = false;
    focusItem_.clear();
    // With nothing to show, the notice is shrunk to zero first so that it grows in from nothing.
    if (shownItems_.empty()) {
        SetEnabled(ComingSoon, true);
        if (Gantry::Component* soon = RequireComponent(ComingSoon)) {
            soon->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{0.0f, 0.0f, 0.0f});
            AnimateComponentPopIn(soon, 0.25f);
        }
    }
}

// ---------------------------------------------------------------------------
// Rows

Gantry::Component* Shop::CreateRow(int32_t index) {
    // An index outside the shown items gives no row.
    if (index < 0 || index >= static_cast<int32_t>(shownItems_.size())) return nullptr;
    ShopItem* item = shownItems_[static_cast<size_t>(index)];
    Gantry::Component* entry = nullptr;
    // A released row is reused before a new one is cloned. The listeners are added only to a
    // clone, because a pooled row still has its own, and adding them again would run each handler
    // twice per press.
    if (!componentPool_.empty()) {
        entry = componentPool_.back();
        componentPool_.pop_back();
    } else {
        Gantry::Component* proto = ItemProto.Resolve();
        auto* list = Recycling.ResolveAs<ComponentRecyclingList>();
        Gantry::Component* space = list != nullptr ? list->GetScrollableSpace() : nullptr;
        if (proto == nullptr || space == nullptr) return nullptr;
        entry = proto->Clone();
        if (entry == nullptr) return nullptr;
        entry->SetDefinitionFlag(0);
        entry->SetId("temporary_name");
        // Straight into the list's content: rows are often made while the UI
        // walks its tree (a list shown from an animation's end), when a
        // component can join a parent but not leave one.
        space->AddChild(entry);
        entry->FinishLoading();
        if (auto* listItem = dynamic_cast<ComponentVEKListItem*>(entry)) {
            using Listener = GuardedEvent<ComponentVEKListItem*, bool&>::Listener;
            listItem->Expanded.AddListener(Listener(this, &Shop::OnItemExpandOrCollapse));
            listItem->Collapsed.AddListener(Listener(this, &Shop::OnItemExpandOrCollapse));
        }
        // A tap on the row reaches it through the list (ComponentRecyclingList).
        entry->OnAnimationFinishedEvent.AddListener(this, &Shop::OnItemAnimationFinished);
        // Adds the handler only where the part exists and is a push button. Buying and equipping
        // share one handler.
        auto bind = [&](const char* part, void (Shop::*handler)(ComponentButtonPush*)) {
            if (auto* b = dynamic_cast<ComponentButtonPush*>(entry->FindComponent(part)))
                b->pushEvent.AddListener(ComponentButtonPush::PushListener(this, handler));
        };
        bind("@BuyButton", &Shop::OnBuyOrEquip);
        bind("@EquipButton", &Shop::OnBuyOrEquip);
        bind("@GetCoinButton", &Shop::OnGetCoins);
        bind("@RestoreButton", &Shop::OnRestore);
        bind("@AddDrinksButton", &Shop::OnHurry);
        // These two listeners work as a pair: the first notes where the touch went down, the
        // second hands it to the list once it has moved far enough. Without them a swipe that
        // starts on a button would not scroll.
        for (const char* part : {"@BuyButton", "@EquipButton", "@GetCoinButton", "@RestoreButton"})
            if (Gantry::Component* b = entry->FindComponent(part)) {
                b->OnTouchDownEvent.AddListener(this, &Shop::OnRowButtonTouched);
                b->OnTouchDraggedEvent.AddListener(this, &Shop::ForwardDragToList);
            }
    }
    // The id is the row's index. RefreshShownStates looks rows up by it, and OnItemTapped reads it
    // back for the row heights.
    entry->SetId(std::to_string(index).c_str());
    componentByItem_[item->name] = entry;
    itemByComponent_[entry] = item;
    entry->SetEnabled(true);
    // A pooled row comes back as its last item left it, perhaps open or half way through an
    // animation, so it is reset to closed, enabled and taking input.
    entry->StopAllAnimations(true);
    entry->SetProperty<bool>("inputEnabled", true);
    auto* listItem = dynamic_cast<ComponentVEKListItem*>(entry);
    if (listItem != nullptr) listItem->SetExpandedMark(false);
    entry->SetAnimationTime("expand", 0.0f, true);
    // An in-app item's row stands open for good: expanded, not expandable and without an arrow.
    // GetRowHeight returns a fixed height for it to match.
    if (item->inApp) {
        entry->SetAnimationToEnd("expand", true);
        if (listItem != nullptr) listItem->SetExpandable(false);
        entry->SetAnimationToEnd("setupForIAP", true);
        SetPart(entry, "@ArrowTexture", false);
    } else {
        if (listItem != nullptr) listItem->SetExpandable(true);
        entry->SetAnimationToEnd("setupForNonIAP", true);
        SetPart(entry, "@ArrowTexture", true);
    }
    ShowEntryContent(item, entry);
    // Comes last because it overrides the arrow and the expandable setting made above when the
    // item is being imported.
    ApplyItemState(item, BandModel::GetInstance()->GetStat("cash"), entry);
    return entry;
}

void Shop::ReleaseRow(Gantry::Component* row) {
    // An open or closing row is not given up even when the list lets go of it, because
    // GetRowHeight still measures it. TrackExpandingEntry frees a closing row once its animation
    // is over.
    if (row == nullptr || row == expandedItem_ || row == collapsingItem_) return;
    auto found = itemByComponent_.find(row);
    // Nothing is found when ShowCategoryList has already emptied the maps; the row still goes into
    // the pool.
    if (found != itemByComponent_.end()) {
        auto byName = componentByItem_.find(found->second->name);
        // The name is forgotten only if it still leads to this row. Another row may have taken
        // over the same item in the meantime.
        if (byName != componentByItem_.end() && byName->second == row) componentByItem_.erase(byName);
        importComponents_.erase(found->second->name);
        itemByComponent_.erase(found);
    }
    // A row may be in the pool only once; twice, and CreateRow would hand the same component to
    // two indexes.
    if (std::find(componentPool_.begin(), componentPool_.end(), row) == componentPool_.end())
        componentPool_.push_back(row);
    row->SetEnabled(false);
    // Turns "3" into "3_unused", so that a search for "@3" finds the live row and not this one.
    row->SetId((std::string(row->GetId().CStr()) + "_unused").c_str());
}

float Shop::GetRowHeight(int32_t index) {
    // The real height is measured on each layout, so the rows below move along while this one
    // grows. expandingIndex_ goes with expandedItem_ here, not with expandingItem_: it stays set
    // after the animation, which keeps the full height for the open row.
    if (index == expandingIndex_ && expandedItem_ != nullptr) return HeightOf(expandedItem_);
    if (index == collapsingIndex_ && collapsingItem_ != nullptr) return HeightOf(collapsingItem_);
    if (index >= 0 && index < static_cast<int32_t>(shownItems_.size()) &&
        shownItems_[static_cast<size_t>(index)]->inApp)
        return kInAppEntryHeight;
    return HeightOf(ItemProto.Resolve());
}

Gantry::Component* Shop::FindEntry(const std::string& itemName) const {
    auto found = componentByItem_.find(itemName);
    return found != componentByItem_.end() ? found->second : nullptr;
}

ShopItem* Shop::ItemOfEntry(Gantry::Component* entry) const {
    auto found = itemByComponent_.find(entry);
    return found != itemByComponent_.end() ? found->second : nullptr;
}

Gantry::Component* Shop::EntryOfButton(Gantry::Component* button) const {
    // Walks up from the button to the first ancestor that is a live row. A button in a pooled row,
    // or outside the list, gives null.
    for (Gantry::Component* c = button; c != nullptr; c = c->GetParent())
        if (itemByComponent_.count(c) != 0) return c;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Row content and state

void Shop::ShowEntryContent(ShopItem* item, Gantry::Component* entry) {
    // A sale item borrows its name, description and picture from the item it discounts, when that
    // one was found.
    const bool withBase = item->onSale && item->saleBase != nullptr;
    if (item->onSale) {
        SetPart(entry, "@SalesLayerProto", true);
        SetPartText(entry, "@SavingsLabel", std::to_string(item->savings), false);
        SetPart(entry, "@SavingsLabel", item->savings > 0);
    } else {
        SetPart(entry, "@SalesLayerProto", false);
    }
    const std::string shownName = withBase ? item->saleBase->name : item->name;
    SetPartText(entry, "@ItemName", shownName, true);
    std::string description = Translate(shownName + "_desc");
    const std::string value = FormatNumberLocalized(item->statValue).CStr();
    // The search goes on behind the inserted value, so the inserted text is not scanned again.
    // With a value of 25, "+[VALUE] power" becomes "+25 power".
    for (size_t at = description.find("[VALUE]"); at != std::string::npos;
         at = description.find("[VALUE]", at + value.size()))
        description.replace(at, 7, value);
    SetPartText(entry, "@ItemDescription", description, false);
    ShowEntryPrice(item, entry);
    SetPart(entry, "@NewItemArea", item->isNew);
    const std::string icon = withBase ? item->saleBase->name : item->iconName;
    // Rows are reused: an item without a picture shows none rather than the
    // picture of the item the row showed before.
    Gantry::Component* iconPart = entry->FindComponent("@IconForeground");
    // The second frame name is tried only when the first has no picture. For the icon "Red Bass"
    // these are "Red Bass.png" and "si_red_bass.png".
    const bool pictured = PopupSteps::ShowSpriteFrame(iconPart, icon + ".png") ||
                          PopupSteps::ShowSpriteFrame(iconPart, FallbackFrame(icon + ".png"));
    if (iconPart != nullptr) iconPart->SetEnabled(pictured);
}

void Shop::ShowEntryPrice(ShopItem* item, Gantry::Component* entry) {
    Gantry::Component* price = entry != nullptr ? entry->FindComponent("@ItemPrice") : nullptr;
    Gantry::Component* coin = entry != nullptr ? entry->FindComponent("@CoinTexture") : nullptr;
    // Runs when a row is built and again when a price is reported later, so it may change only
    // what concerns the price.
    if (price == nullptr || coin == nullptr) return;
    // The sale's former price, which only an in-app sale shows; a reused row
    // keeps none of the last item's.
    const bool formerPrice = item->inApp && item->onSale && item->saleBase != nullptr;
    SetPartText(entry, "@SalesLayerProto.ItemPrice_2", formerPrice ? item->basePriceText : std::string(),
                false);
    // An in-app price is the finished text from the store service and has no coin beside it. An
    // owned item that is not in-app keeps its old price text, which ApplyItemState hides.
    if (item->inApp) {
        price->SetProperty<bool>("localiseText", false);
        price->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(item->priceText.c_str()));
        coin->SetEnabled(false);
    } else if (!item->owned) {
        price->SetProperty<bool>("localiseText", false);
        price->SetProperty<Gantry::AsciiString>("text", FormatNumberLocalized(item->price));
        coin->SetEnabled(true);
    }
}

// Works out the row's state from the item, the player's cash and the running imports. It is run
// for a new row and again on each refresh, so it sets parts both on and off.
void Shop::ApplyItemState(ShopItem* item, int32_t cash, Gantry::Component* entry) {
    if (item == nullptr || entry == nullptr) return;
    const bool importing = importingNames_.count(item->name) != 0;
    const bool owned = item->owned || ownedNames_.count(item->name) != 0;
    // Written back, so ownership once seen stays with the item until OnInventory builds it anew.
    item->owned = owned;
    // An item counts as equipped when the player's statistic equals the item's value: one with
    // "guitar_power" 3 is equipped while that statistic is 3. An empty name or "None" means the
    // item sets no statistic.
    const bool equipped = !item->statName.empty() && item->statName != "None" &&
                          BandModel::GetInstance()->GetStat(item->statName) == item->statValue;
    // With 500 cash, an item at 300 can be bought unless it is unique and already owned; one at
    // 800 cannot, and the button for getting coins appears instead. Cash does not matter for
    // in-app items.
    const bool buyable = (item->price <= cash && !(item->unique && owned)) || item->inApp;
    const bool equippable = owned && item->unique && !equipped;
    // The clock announces an import still to come, so it goes once the import runs or the item is
    // owned.
    const bool clock = item->importSeconds != 0 && !owned && !importing;

    SetPart(entry, "@EquippedLabel", equipped);
    Gantry::Component* buy = BuyButtonOf(entry);
    if (buy != nullptr) buy->SetEnabled(buyable && !importing);
    if (owned) {
        SetPart(entry, "@GetCoinButton", false);
        SetPart(entry, "@EquipButton", equippable && !importing);
    } else {
        SetPart(entry, "@GetCoinButton", !importing && !buyable);
        SetPart(entry, "@EquipButton", false);
    }
    SetPart(entry, "@ItemPrice", item->inApp || !(importing || owned || equipped));
    SetPart(entry, "@ClockTex", clock);
    SetPart(entry, "@ArrowTexture", !item->inApp && !importing);
    SetPart(entry, "@RestoreButton", item->restorable);
    // Has to follow the general rule above, which would leave an in-app item on sale even when
    // owned. A restorable one is offered only until it is owned.
    if (item->restorable && buy != nullptr) buy->SetEnabled(!owned);

    BandModel* model = BandModel::GetInstance();
    // The hint is posted once, for the first row with a clock after the tutorial. The bit stored
    // below stops it from being posted again.
    if (clock && model->GetStat("tutorial") >= kTutorialOver &&
        (model->GetStat("tutorial3") & kImportHintBit) == 0) {
        EventBus::GetInstance()->Post("truckIcon", reinterpret_cast<intptr_t>(this));
        model->SetStat("tutorial3", kImportHintBit);
    }
    if (auto* listItem = dynamic_cast<ComponentVEKListItem*>(entry))
        listItem->SetExpandable(!importing && !item->inApp);
    SetPart(entry, "@HurryCapsule", importing);
    if (importing) {
        // An item being imported can't be opened, so a row that was open is closed at once,
        // without playing the animation.
        entry->SetAnimationToEnd("collapse", true);
        // Keeps the live rows of running imports by item name. ReleaseRow and ShowCategoryList
        // take them out again, so the map holds no pooled row.
        importComponents_[item->name] = entry;
        if (Gantry::Component* hurry = entry->FindComponent("@AddDrinksButton")) {
            hurry->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(item->name.c_str()));
            hurry->SetProperty<bool>("inputEnabled", true);
        }
        // The cost depends on the time left, so this figure is the one at the moment the state was
        // applied.
        const int32_t drinks =
            model->Economy().GetHurryCostInDrinks(model->GetImportTimeRemaining(item->name));
        if (Gantry::Component* capsule = entry->FindComponent("@HurryCapsule"))
            SetPartText(capsule, "@Text", "x" + std::to_string(drinks), false);
    }
}

void Shop::RefreshShownStates() {
    // ApplyItemState consults this set, so it is renewed first. That happens even when there is no
    // list to refresh.
    ownedNames_.clear();
    BandModel::GetInstance()->Economy().GetPurchasedItems(ownedNames_);
    const int32_t cash = BandModel::GetInstance()->GetStat("cash");
    // The first ten live rows; a row further down takes its state when it is laid out again.
    Gantry::Component* list = Recycling.Resolve();
    if (list == nullptr) return;
    for (int i = 0; i <= 9; ++i) {
        Gantry::Component* entry = list->FindComponent(("@" + std::to_string(i)).c_str());
        // Null is not entered in the map, so a missing row finds nothing here and is skipped.
        auto it = itemByComponent_.find(entry);
        if (entry != nullptr && it != itemByComponent_.end()) ApplyItemState(it->second, cash, entry);
    }
}

// ---------------------------------------------------------------------------
// Tap, expand, collapse

void Shop::OnRowButtonTouched(Gantry::Component* button, const Gantry::Vector2& point, bool&) {
    if (button == nullptr || EntryOfButton(button) == nullptr) return;
    pressedButton_ = button;
    // Kept in world coordinates, because the drag reports its points relative to the button and
    // the two have to be compared.
    pressPoint_ = button->LocalToWorld(point);
}

// A finger that goes down on a row's button and moves means to scroll: the
// button lets go without pushing and the list takes the touch from where it
// went down.
void Shop::ForwardDragToList(Gantry::Component* button, const Gantry::Vector2& point, bool&) {
    // Only the button last pressed can pass its touch on. It is forgotten at the first real drag,
    // so the list gets one touch-down per gesture.
    if (button == nullptr || button != pressedButton_) return;
    if (!ComponentRecyclingList::IsDragFrom(pressPoint_, button->LocalToWorld(point))) return;
    pressedButton_ = nullptr;
    if (auto* push = dynamic_cast<ComponentButtonPush*>(button)) push->RestoreLook();
    button->ReleaseFocus();
    if (Gantry::Component* list = Recycling.Resolve()) list->HandleTouchDown(pressPoint_, false);
}

// Opening and closing both arrive here. OnItemTapped tells them apart by whether the row is the
// one now open.
void Shop::OnItemExpandOrCollapse(ComponentVEKListItem* entry, bool&) {
    OnItemTapped(entry);
}

void Shop::OnItemTapped(ComponentVEKListItem* entry) {
    if (entry == nullptr) return;
    int32_t sound = kSoundDescriptionOpen;
    if (entry == expandedItem_) {
        // Input stays off while the row moves, in both branches. OnItemAnimationFinished turns it
        // on again.
        SetInput(Root, false);
        expandedItem_ = nullptr;
        collapsingItem_ = entry;
        // With the index and the row both kept, GetRowHeight can follow the row as it shrinks.
        collapsingIndex_ = ParseRowIndex(entry->GetId());
        sound = kSoundDescriptionClose;
    } else {
        Gantry::Component* badge = entry->FindComponent("@NewItemArea");
        ShopItem* item = ItemOfEntry(entry);
        // Opening a row is what counts as having seen the item. The statistic goes from 1 to 2 and
        // is saved at once, so the badge does not return with the next inventory.
        if (badge != nullptr && badge->IsEnabled() && item != nullptr) {
            item->isNew = false;
            BandModel* model = BandModel::GetInstance();
            if (model->Progress().GetStat("unlock_" + item->name) == kUnlockNew) {
                model->Progress().SetFlagStat("unlock_" + item->name, kUnlockSeen);
                model->Account().SaveNow();
            }
            badge->StopAllAnimations(true);
            badge->SetEnabled(false);
        }
        SetPart(entry, "@ItemDescription", true);
        SetInput(Root, false);
        // Only one row may be open. When ToggleExpand raises Collapsed, this method runs again for
        // the other row and takes the closing branch. That nested call stays silent and sets
        // playItemSound_ back to true, so only the opening sound is heard.
        if (expandedItem_ != nullptr) {
            ComponentVEKListItem* other = expandedItem_;
            playItemSound_ = false;
            other->SetEnabled(true);
            other->ToggleExpand();
            // A row that could not collapse is forgotten all the same.
            if (expandedItem_ == other) expandedItem_ = nullptr;
        }
        // Set only after the other row has closed. Were it set earlier, the nested call would not
        // recognise that row as the open one and would treat it as opening.
        expandedItem_ = entry;
        expandingItem_ = entry;
        expandingIndex_ = ParseRowIndex(entry->GetId());
        Gantry::Component* capsule = entry->FindComponent("@HurryCapsule");
        // While the hurry capsule shows, the item is being imported and can be neither bought nor
        // paid for with new coins.
        if (capsule != nullptr && capsule->IsEnabled()) {
            if (Gantry::Component* buy = BuyButtonOf(entry)) buy->SetEnabled(false);
            SetPart(entry, "@GetCoinButton", false);
        }
    }
    if (playItemSound_)
        PlaySound(sound);
    else
        playItemSound_ = true;
}

void Shop::OnItemAnimationFinished(Gantry::Component* entry, const Gantry::AsciiString& name, bool&) {
    const std::string_view finished = name;
    // Rows also play animations that have nothing to do with opening, and those must not turn the
    // input back on.
    if (finished != "expand" && finished != "collapse") return;
    if (itemByComponent_.count(entry) == 0) return;
    SetInput(Root, true);
    // At this tutorial step the buy button is shown at full colour and opacity, whatever an
    // animation had left it at.
    if (Tutorial() == kShopItemListTutorialStore)
        if (Gantry::Component* target = entry->FindComponent("@BuyButtonTutorialTarget")) {
            target->StopAllAnimations(true);
            target->SetEnabled(true);
            if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(target))
                visual->SetColour({255, 255, 255, 255});
        }
}

// Called on each frame while the store is open. It scrolls along with an opening row so that the
// row stays in view, and lays the list out again while a row grows or shrinks.
void Shop::TrackExpandingEntry() {
    auto* pane = Recycling.ResolveAs<ComponentRecyclingList>();
    if (expandingItem_ != nullptr) {
        // The row may have been replaced since it was tapped, and then its position says nothing
        // about the list.
        if (pane != nullptr && itemByComponent_.count(expandingItem_) != 0) {
            const Gantry::Vector3 top = expandingItem_->GetPosition();
            const float bottom = top.y + expandingItem_->GetHeight();
            Gantry::Vector2 content = pane->GetContentPosition();
            if (pane->GetVisibleMin().y > top.y) content.y = -top.y;
            // In a pane 600 high, a row from 500 to 700 moves the content to 600 - 700 = -100,
            // which brings its lower edge to the pane's. If both edges are out of view, this line
            // wins over the one above.
            if (pane->GetVisibleMax().y < bottom) content.y = pane->GetHeight() - bottom;
            pane->SetContentPosition(content);
            pane->LayoutRows();
        }
        // Only the tracking ends here. expandingIndex_ stays, as GetRowHeight still needs it for
        // the open row.
        if (!expandingItem_->IsAnimationPlaying("", true)) expandingItem_ = nullptr;
    }
    if (collapsingItem_ != nullptr) {
        if (pane != nullptr) pane->LayoutRows();
        // Until the animation is over, the row is kept from ReleaseRow and measured live. After
        // that it has the ordinary height again and may be pooled.
        if (!collapsingItem_->IsAnimationPlaying("", true)) {
            collapsingItem_ = nullptr;
            collapsingIndex_ = -1;
        }
    }
}

void Shop::SendBackTo(const std::string& category, const std::string& returnItem) {
    // The current category is saved before it is overwritten below. The focus is cleared so that
    // no row is opened by an older request in the new category.
    returnCategory_ = category_;
    returnFocusItem_ = returnItem;
    returnPending_ = true;
    category_ = category;
    focusItem_.clear();
    OnCategoryButton(nullptr);
}

void Shop::OnGetCoins(ComponentButtonPush* button) {
    ShopItem* item = ItemOfEntry(EntryOfButton(button));
    // The filter tabs are hidden on leaving the skins, before the category changes.
    if (category_ == "allSkins") SetEnabled(Filters, false);
    // A button outside a live row has no item, so the return then names only the category.
    SendBackTo("coin", item != nullptr ? item->name : std::string());
}

// ---------------------------------------------------------------------------
// Per frame

void Shop::Update(float dt) {
    UIController::Update(dt);
    // The base class is updated even while the store is shut; the list and the imports are not.
    if (!isOpen_) return;
    if (scrollResetFrames_ > 0) {
        --scrollResetFrames_;
        if (auto* pane = Recycling.ResolveAs<ComponentRecyclingList>())
            pane->SetContentPosition({0.0f, 1.0f});
    }
    // Runs after the scroll reset, so that an opening row can still correct the position in the
    // same frame.
    TrackExpandingEntry();
    ScanImports(dt);
}

}  // namespace Tunemoor
