// The store's purchases: buying, equipping and ordering imports, the
// announcement popup on the "Import" overlay, the purchase error dialog,
// restoring purchases, the import countdowns and the drink-paid hurry.
#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Common/PopupSteps.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubPickups.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Store/Shop.h"
#include "Source/Game/Screens/Store/ShopPaths.h"
#include "Source/Game/Screens/Store/ShopStudio.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using namespace ShopPaths;

namespace {

// The result code is looked at together with the status: OnPurchaseReply counts a purchase as made
// only when the status is kModelStatusOk and the result equals this value.
constexpr int32_t kPurchaseSucceeded = 1;
constexpr int32_t kShopPurchaseTutorialStore = 8;
constexpr int32_t kSoundSalesMilestone = 8;
constexpr int32_t kSoundEquipped = 76;
constexpr int32_t kSoundPurchaseSuccessful = 80;
constexpr int32_t kSoundStudioReveal = 81;
constexpr int32_t kSoundHurry = 89;
constexpr float kHurryBurstSeconds = 0.35f;
constexpr float kHurryDoneSeconds = 1.0f;
constexpr float kHurryLeftSeconds = 1.0f;
constexpr float kDrinkFadeInSeconds = 0.2f;
constexpr float kDrinkFlightSeconds = 0.4f;
constexpr float kDrinkFadeOutSeconds = 0.1f;
constexpr const char* kHurryDrinkAnimation = "energydrink_pickup";
constexpr int32_t kEffectLayer = 2;
const Gantry::Colour kOpaqueWhite{255, 255, 255, 255};
const Gantry::Colour kDisabledLook{255, 255, 255, 100};

// Does nothing when the component is missing or is not a visual, so callers need no check of their
// own.
void SetColour(ComponentPath& path, const Gantry::Colour& colour) {
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(RequireComponent(path)))
        visual->SetColour(colour);
}

// Pass false for finished wording, such as the announcement titles, and true for item names, which
// go through localisation. A missing component is skipped.
void SetText(ComponentPath& path, const std::string& text, bool localise) {
    Gantry::Component* c = RequireComponent(path);
    if (c == nullptr) return;
    c->SetProperty<bool>("localiseText", localise);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

// Gives null both when the area is missing and when it has no such child. Callers hand the result
// on without checking it.
Gantry::Component* Under(ComponentPath& area, const char* path) {
    Gantry::Component* root = RequireComponent(area);
    return root != nullptr ? root->FindComponent(path) : nullptr;
}

// Cuts from the first "_sale" to the end, so whatever follows the marker goes too: "drum_sale_2"
// becomes "drum", and a name without the marker comes back unchanged.
std::string WithoutSale(const std::string& name) {
    const size_t at = name.find("_sale");
    return at == std::string::npos ? name : name.substr(0, at);
}

}  // namespace

// ---------------------------------------------------------------------------
// Buying and equipping

void Shop::OnBuyOrEquip(ComponentButtonPush* button) {
    if (button == nullptr) return;
    // The renaming comes before the id is compared below, so during this tutorial step a press
    // takes the purchase path even if the button was an equip button.
    if (Tutorial() == kShopPurchaseTutorialStore) button->SetId("BuyButton");
    Gantry::Component* entry = EntryOfButton(button);
    ShopItem* item = ItemOfEntry(entry);
    if (item == nullptr) return;
    expandedItem_ = nullptr;
    equipInProgress_ = false;
    purchaseItem_ = item;
    // The name is kept beside the pointer because a refresh replaces the item records, while
    // StartPurchase and a later retry still need to know what was chosen.
    purchaseName_ = item->name;
    // An equip needs both the button's id and an item already owned; anything else is treated as a
    // purchase.
    if (std::string_view(button->GetId().CStr()) == "EquipButton" && item->owned) {
        equipInProgress_ = true;
        BandModel::GetInstance()->PurchaseItem(purchaseName_, BandModel::PurchaseCompletion());
        RefreshAfterChange();
        // No reply comes to an equip, so nothing of it is pending: a later
        // reply (an import arriving) is a purchase. The refresh has replaced
        // the item records.
        equipInProgress_ = false;
        purchaseItem_ = nullptr;
        purchaseName_.clear();
        return;
    }
    // Nothing is ordered yet. The store is locked while the list hides, and StartPurchase sends
    // the order from purchaseName_.
    SetInput(Root, false);
    PlayOnRoots("hideListForPurchase");
}

// Sends the order for purchaseName_, both the first time and on a retry from the error dialog.
// Confirming or cancelling empties that name, so a stray call after either does nothing.
void Shop::StartPurchase() {
    if (purchaseName_.empty()) return;
    SetEnabled(Spinner, true);
    Play(Spinner, "fadeIn");
    if (Gantry::Component* spinner = Spinner.Resolve()) spinner->InvalidateLayout();
    // The item record may be gone after a refresh: the name is what is bought.
    const std::string name = purchaseName_;
    // A non-zero importSeconds marks an item that has to be shipped: it goes through
    // CompletePurchase and is answered by OnImportStarted. Other items, and names no longer in
    // allItems_, go through PurchaseItem and OnPurchaseReply.
    bool imported = false;
    for (const auto& item : allItems_)
        if (item->name == name) imported = item->importSeconds != 0;
    if (imported)
        BandModel::GetInstance()->CompletePurchase(
            name, BandModel::PurchaseCompletion(this, &Shop::OnImportStarted));
    else
        BandModel::GetInstance()->PurchaseItem(name,
                                               BandModel::PurchaseCompletion(this, &Shop::OnPurchaseReply));
}

void Shop::OnImportStarted(const std::string&, const std::string&, int32_t, int) {
    RebuildImportingNames();
    SetInput(Root, false);
    for (ComponentPath* path : {&Filters, &Clipper, &ListArea}) SetInput(*path, true);
    RefreshAfterChange();
    purchaseItem_ = nullptr;
    purchaseName_.clear();
    SetEnabled(Popup, false);
    if (auto* counter = CashValue.ResolveAs<ComponentRollingText>()) {
        MainGameScreen* hub = FindHub();
        // The counter rolls to the amount the hub is showing at this moment; the model's own
        // figure is used only when there is no hub.
        const int32_t shown = hub != nullptr ? hub->GetCounters().Get(kCounterCash).shown
                                             : BandModel::GetInstance()->GetStat("cash");
        counter->SetTargetValue(shown, true);
    }
}

void Shop::OnPurchaseReply(const std::string& item, const std::string& reveal, int32_t result, int status) {
    HandlePurchaseResult(item, reveal, status == kModelStatusOk && result == kPurchaseSucceeded);
}

// Shared by the replies to orders and by OnAnnouncementHidden for an arrived import. A failure
// opens the error dialog, an equip only refreshes the states and plays a sound, and the rest is
// booked as a purchase. The importArrivedMode_ test keeps an arrived import out of the equip
// branch.
void Shop::HandlePurchaseResult(const std::string& item, const std::string& reveal, bool success) {
    if (!success) {
        ShowPurchaseError();
        return;
    }
    if (equipInProgress_ && !importArrivedMode_) {
        RefreshShownStates();
        PlaySound(kSoundEquipped);
        return;
    }
    AnalyticsReporter::GetInstance().TrackVirtualPurchase(item.c_str(), category_.c_str());
    for (const auto& candidate : allItems_)
        if (candidate->name == item) {
            // Marks the current record at once, so the item counts as owned without waiting for
            // the list to be rebuilt.
            candidate->owned = true;
            break;
        }
    // Kept until RevealBoughtProps shows the prop in the studio and empties the collection.
    studioRevealNames_.insert(reveal);
    // When an arrival is being announced the popup is already open, and showing the result as well
    // would replace its title and content.
    if (!revealInProgress_) ShowPurchaseResult(item);
}

void Shop::ShowPurchaseResult(const std::string& item) {
    // Cleared first so that an item without a currency reward does not inherit the kind and amount
    // of the popup before it.
    popupRewardKind_ = kRewardNone;
    popupRewardAmount_ = 0;
    if (const StoreItemDef* row = StoreCatalogue::GetInstance().FindItem(item.c_str())) {
        if (row->key == "cash") popupRewardKind_ = kRewardCoins;
        if (row->key == "inspirado") popupRewardKind_ = kRewardInspirado;
        if (row->key == "energy_drinks") popupRewardKind_ = kRewardDrinks;
        // For currency packs the catalogue's level is the amount given: a "cash" row with level
        // 500 makes a coin reward of 500, which OnPopupConfirm later sends flying.
        if (popupRewardKind_ != kRewardNone) popupRewardAmount_ = row->level;
    }
    if (Gantry::Component* popup = RequireComponent(Popup))
        popup->SetAnimationToEnd(
            item.find("inap_char") != std::string::npos ? "setupCharacterPack" : "setupDefault", true);
    // Must come after the reward kind is set above, since SetupAnnouncement chooses what to show
    // from it.
    SetupAnnouncement(item);
    ShowAnnouncement("PURCHASE SUCCESSFUL!", "reveal");
    // A coin reward leaves the cash counter alone here, because its coins only fly once the player
    // confirms the popup.
    if (popupRewardKind_ != kRewardCoins) {
        auto* counter = CashValue.ResolveAs<ComponentRollingText>();
        const int32_t cash = BandModel::GetInstance()->GetStat("cash");
        // The old target has to be read before RollCashCounter sets the new one; afterwards the
        // two would match whatever had been bought. The sound therefore marks a purchase that left
        // the cash target where it was.
        if (counter != nullptr && static_cast<int32_t>(counter->GetTargetValue()) == cash)
            PlaySound(kSoundSalesMilestone);
        RollCashCounter(true);
    }
    if (Tutorial() == kShopPurchaseTutorialStore)
        EventBus::GetInstance()->Post("StorePurchase", reinterpret_cast<intptr_t>(this));
}

void Shop::RollCashCounter(bool animated) {
    auto* counter = CashValue.ResolveAs<ComponentRollingText>();
    if (counter != nullptr) counter->SetTargetValue(BandModel::GetInstance()->GetStat("cash"), animated);
}

// Resets the confirm button as well, because OnPopupConfirm left it dimmed after the previous
// announcement. The title is shown as given, without localisation.
void Shop::ShowAnnouncement(const char* title, const char* animation) {
    SetEnabled(Popup, true);
    SetColour(Confirm, kOpaqueWhite);
    SetInput(Confirm, true);
    SetText(Title, title, false);
    Play(Popup, animation);
}

// Switches all the reward areas and icons off, then on again only those the current reward kind
// needs, so nothing is left over from the last popup. popupRewardKind_ must be set before the
// call.
void Shop::SetupAnnouncement(const std::string& item) {
    for (ComponentPath* path :
         {&IconGeneric, &IconForeground, &Collectibles, &CoinArea, &InspiradoArea, &DrinksArea})
        SetEnabled(*path, false);
    SetColour(Confirm, kOpaqueWhite);
    SetInput(Confirm, true);
    switch (popupRewardKind_) {
        case kRewardCoins:
            SetEnabled(Collectibles, true);
            SetEnabled(CoinArea, true);
            break;
        case kRewardInspirado:
            SetEnabled(Collectibles, true);
            SetEnabled(InspiradoArea, true);
            break;
        case kRewardDrinks:
            SetEnabled(Collectibles, true);
            SetEnabled(DrinksArea, true);
            break;
        default: {
            SetEnabled(IconGeneric, true);
            SetEnabled(IconForeground, true);
            // The item's own name serves as the picture name when allItems_ has no record of it.
            // An unlisted "drum_sale" thus looks for "drum_sale.png", while the text below reads
            // the name as "drum".
            std::string icon = item;
            for (const auto& candidate : allItems_)
                if (candidate->name == item) {
                    icon = candidate->iconName;
                    break;
                }
            // An item without a picture shows none, not the last one announced.
            if (!PopupSteps::ShowSpriteFrame(RequireComponent(IconForeground), icon + ".png"))
                SetEnabled(IconForeground, false);
            break;
        }
    }
    SetText(ItemName, WithoutSale(item), true);
}

// Runs on the revealed popup: it locks the browsing controls beneath and lets the hub's pickups
// take over from the popup's own collectibles, spawned at the locators in the matching reward
// area. Without a hub no pickups appear.
void Shop::OnAnnouncementRevealed() {
    if (!IsAnnouncing())
        for (ComponentPath* path : {&Filters, &Clipper, &ListArea, &BackButton, &ExitButton})
            SetInput(*path, false);
    MainGameScreen* hub = FindHub();
    if (popupRewardKind_ != kRewardNone) SetEnabled(Collectibles, false);
    if (hub != nullptr) {
        HubPickups& pickups = hub->GetPickups();
        switch (popupRewardKind_) {
            case kRewardCoins:
                pickups.SpawnCoinPickups(Under(CoinArea, "CoinChest.Locator"), &CoinArea);
                pickups.SetupCoinChest(&CoinArea);
                break;
            case kRewardInspirado:
                pickups.SpawnPickup(PickupKind::Inspirado, Under(InspiradoArea, "Inspirado.Locator"),
                                    Under(InspiradoArea, "InspiradoShadow.Locator"), &InspiradoArea);
                pickups.SetupPickupAnimation(PickupKind::Inspirado, &InspiradoArea);
                break;
            case kRewardDrinks:
                pickups.SpawnPickup(PickupKind::Drinks, Under(DrinksArea, "Drinks.Locator"),
                                    Under(DrinksArea, "DrinksShadow.Locator"), &DrinksArea);
                pickups.SetupPickupAnimation(PickupKind::Drinks, &DrinksArea);
                break;
            default:
                break;
        }
    }
    if (revealInProgress_) PlaySound(kSoundPurchaseSuccessful);
}

void Shop::OnPopupConfirm(ComponentButtonPush*) {
    SetColour(Confirm, kDisabledLook);
    // Stays zero when there is no hub or no currency reward, and the popup then hides without
    // delay.
    float flight = 0.0f;
    MainGameScreen* hub = FindHub();
    if (hub != nullptr) {
        HubPickups& pickups = hub->GetPickups();
        if (popupRewardKind_ == kRewardCoins)
            flight = pickups.FlyCoinsToChest(popupRewardAmount_, !IsAnnouncing(), &CoinArea);
        if (popupRewardKind_ == kRewardInspirado)
            flight = pickups.FlyPickupToCounter(PickupKind::Inspirado, popupRewardAmount_, &InspiradoArea);
        if (popupRewardKind_ == kRewardDrinks)
            flight = pickups.FlyPickupToCounter(PickupKind::Drinks, popupRewardAmount_, &DrinksArea);
    }
    sequence_->Clear();
    const size_t hide = sequence_->AddAction(UISequenceActionType::PlayAnimation);
    sequence_->GetAction(hide).SetComponent(RequireComponent(Popup));
    sequence_->GetAction(hide).name = "hide";
    // Holds the popup open until the pickups have flown, so a flight of 1.5 starts "hide" 1.5
    // later.
    sequence_->GetAction(hide).delay = flight;
    sequence_->Start();
    // Dropped before the refresh below, which replaces the records this pointer refers to.
    purchaseItem_ = nullptr;
    purchaseName_.clear();
    if (!revealInProgress_ || viewMode_ != 0) RefreshAfterChange();
}

// Ends the announcement in one of three ways: an arrived import is booked and the store closes, an
// unlock just closes the store, and an ordinary purchase returns the player to browsing.
void Shop::OnAnnouncementHidden() {
    popupRewardKind_ = kRewardNone;
    SetEnabled(Popup, false);
    if (importArrivedMode_) {
        // Both mode flags must still be set during this call: importArrivedMode_ keeps it off the
        // equip branch, and revealInProgress_ stops a second popup from opening. announcedName_ is
        // passed by reference, so it too is cleared only afterwards.
        HandlePurchaseResult(announcedName_, std::string(), true);
        RebuildImportingNames();
        Close();
        importArrivedMode_ = false;
        revealInProgress_ = false;
        announcedName_.clear();
    } else if (unlockMode_) {
        Close();
        unlockMode_ = false;
        revealInProgress_ = false;
        announcedName_.clear();
    } else {
        GiveBrowsingInputBack();
    }
}

// Undoes the locks set at different points of a purchase: Root when the list hides, Floating when
// an import arrives, and the list and exit controls once the popup is revealed. A control newly
// locked elsewhere for the popup belongs here too.
void Shop::GiveBrowsingInputBack() {
    for (ComponentPath* path : {&Floating, &Root, &Filters, &Clipper, &ListArea, &BackButton, &ExitButton})
        SetInput(*path, true);
}

// Plays "hide" only on a popup that is enabled, but ends the reveal state either way.
void Shop::HideAnnouncement() {
    Gantry::Component* popup = Popup.Resolve();
    if (popup != nullptr && popup->IsEnabled()) popup->PlayAnimation("hide", true);
    revealInProgress_ = false;
}

// ---------------------------------------------------------------------------
// Errors and restoring

void Shop::ShowPurchaseError() {
    // purchaseName_ is left in place while the dialog is open, because OnPurchaseRetry orders the
    // same item again from it.
    SetEnabled(ErrorDialog, true);
    Play(ErrorDialog, "shineButton");
}

void Shop::OnPurchaseRetry(ComponentButtonPush*) {
    SetEnabled(ErrorDialog, false);
    StartPurchase();
}

void Shop::OnPurchaseCancel(ComponentButtonPush*) {
    SetEnabled(ErrorDialog, false);
    // Needed because OnBuyOrEquip switched off the input of the whole store before the order went
    // out.
    GiveBrowsingInputBack();
    purchaseItem_ = nullptr;
    purchaseName_.clear();
    RefreshAfterChange();
}

void Shop::OnRestore(ComponentButtonPush*) {
    StoreCatalogue::GetInstance().RestorePurchases(
        Gantry::Delegate1<void, int32_t>(this, &Shop::OnRestoreResult));
}

void Shop::OnRestoreResult(int32_t result) {
    // Nothing has been locked at this point, so any other result can be dropped without undoing
    // anything.
    if (result != 1) return;
    IPlayerEconomy& economy = BandModel::GetInstance()->Economy();
    economy.RequestCharacterPackUnlock();
    // With a signed-in user and an inventory the back end credits the packs on
    // its next update and reports the restore, which gives the store its input
    // back. Without them it keeps the restore for a later run and reports
    // nothing now, so the store must not wait for it.
    if (isOpen_ && economy.CanCreditPacksNow()) {
        restorePending_ = true;
        SetInput(Root, false);
    }
}

// The counterpart of the lock in OnRestoreResult: it ends the wait and gives the store its input
// back once the restored items show their new state.
void Shop::OnPurchasesRestored() {
    restorePending_ = false;
    RefreshShownStates();
    SetInput(Root, true);
}

// An explicitly set studio_ takes precedence. Otherwise a link to the hub's studio is built once
// and kept until the hub offers a different one, or none. The link belongs to liveStudio_, so
// callers should fetch it anew rather than hold on to the pointer.
IShopStudio* Shop::Studio() {
    if (studio_ != nullptr) return studio_;
    MainGameScreen* hub = FindHub();
    IHubStudio* scene = hub != nullptr ? hub->GetSeams().studio : nullptr;
    if (scene != liveScene_) {
        liveScene_ = scene;
        liveStudio_ = MakeStudioShopLink(scene);
    }
    return liveStudio_.get();
}

// Reveals at most one prop per call: the loop stops at the first name the studio accepts. With
// three names waiting and the second accepted, the third is never tried. All names are forgotten
// afterwards, even when there is no studio.
void Shop::RevealBoughtProps() {
    IShopStudio* studio = Studio();
    if (studio != nullptr) studio->RefreshProps();
    if (!studioRevealNames_.empty()) PlaySound(kSoundStudioReveal);
    if (studio != nullptr)
        for (const std::string& name : studioRevealNames_)
            if (studio->RevealProp(name)) break;
    studioRevealNames_.clear();
}

// ---------------------------------------------------------------------------
// Imports

void Shop::RebuildImportingNames() {
    importingNames_.clear();
    importComponents_.clear();
    // Imports already announced are left out, so one that is still in the economy's list is not
    // announced a second time.
    for (const ImportEntry& entry : BandModel::GetInstance()->Economy().GetImports())
        if (announcedImports_.count(entry.item) == 0) importingNames_.insert(entry.item);
}

// Arrivals may only interrupt a list at rest: no animation running on the floating part, the list
// enabled and almost opaque, and no popup open. An alpha of 251 passes, 250 does not.
bool Shop::CanScanImports() {
    Gantry::Component* floating = Floating.Resolve();
    if (floating == nullptr || floating->IsAnimationPlaying("", true)) return false;
    auto* area = dynamic_cast<Gantry::ComponentVisual*>(ListArea.Resolve());
    if (area == nullptr || !area->IsEnabled() || area->GetColour().a <= 250) return false;
    Gantry::Component* popup = Popup.Resolve();
    return popup == nullptr || !popup->IsEnabled();
}

// Advances the imports, announces one that has arrived, and then updates the countdown and hurry
// price of those on show.
void Shop::ScanImports(float dt) {
    if (importingNames_.empty() || IsAnnouncing() || !CanScanImports()) return;
    BandModel* model = BandModel::GetInstance();
    ImportEntry* arrived = model->UpdateImports(dt, false);
    if (arrived != nullptr) {
        // A copy, so the name stays usable after PurchaseItem, whatever becomes of the import
        // entry.
        const std::string name = arrived->item;
        popupRewardKind_ = kRewardNone;
        SetupAnnouncement(name);
        SetInput(Floating, false);
        ShowAnnouncement("IMPORT ARRIVED!", "reveal");
        // Set before the purchase is sent, because its reply reads this flag to decide whether to
        // open a popup of its own.
        revealInProgress_ = true;
        announcedImports_.insert(name);
        model->PurchaseItem(name, BandModel::PurchaseCompletion(this, &Shop::OnPurchaseReply));
    }
    IPlayerEconomy& economy = model->Economy();
    for (const std::string& name : importingNames_) {
        auto entry = importComponents_.find(name);
        // An import without a component in the list has no texts to update.
        if (entry == importComponents_.end()) continue;
        // One reading serves both texts, so the time shown and the price always belong together. A
        // cost of 3 drinks appears as "x3".
        const float t = model->GetImportTimeRemaining(name);
        Gantry::Component* capsule = entry->second->FindComponent("@HurryCapsule");
        if (capsule == nullptr) continue;
        if (Gantry::Component* time = capsule->FindComponent("@Time")) {
            time->SetProperty<bool>("localiseText", false);
            time->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(FormatImportTime(t).c_str()));
        }
        if (Gantry::Component* text = capsule->FindComponent("@Text")) {
            text->SetProperty<bool>("localiseText", false);
            text->SetProperty<Gantry::AsciiString>(
                "text", Gantry::AsciiString(("x" + std::to_string(economy.GetHurryCostInDrinks(t))).c_str()));
        }
    }
    // Left until after the loop, because rebuilding clears the very collection the loop walks
    // through. The arrival is in announcedImports_ by now and so drops out.
    if (arrived != nullptr) RebuildImportingNames();
}

// The button carries the import's name in its "comment" text. With enough drinks the store is
// locked and the can thrown, and OnHurryBurst and OnHurryDone follow on timers; the import itself
// is hurried only in the last of these.
void Shop::OnHurry(ComponentButtonPush* button) {
    if (button == nullptr) return;
    const std::string name = CommentOf(button);
    const int32_t cost = BandModel::GetInstance()->Economy().GetHurryCostInDrinks(
        BandModel::GetInstance()->GetImportTimeRemaining(name));
    MainGameScreen* hub = FindHub();
    const int32_t drinks = hub != nullptr ? hub->GetCounters().Get(kCounterDrinks).shown
                                          : BandModel::GetInstance()->GetStat("energy_drinks");
    // Having exactly the cost is enough: 3 drinks pay for a cost of 3, while 2 send the player off
    // to get more.
    if (drinks < cost) {
        SendBackTo("drink", name);
        return;
    }
    button->SetProperty<bool>("inputEnabled", false);
    hurryButton_ = button;
    SetInput(Root, false);
    hurryItemName_ = name;
    // Reset first, so that without an end locator the burst plays at the origin and not at the
    // previous button's target.
    hurryTarget_ = {};
    if (Gantry::Component* end = button->FindComponent("@JumpingDrink.bezierLocator3")) {
        const Gantry::Vector2 p = end->LocalToWorld({0.0f, 0.0f});
        hurryTarget_ = {p.x, p.y, 0.0f};
    }
    ThrowHurryDrink(button);
    // Both counted from the press; both dropped if the store closes first.
    ScheduleControllerCall(this, ControllerCall(this, &Shop::OnHurryBurst), kHurryBurstSeconds, 0);
    ScheduleControllerCall(this, ControllerCall(this, &Shop::OnHurryDone), kHurryDoneSeconds, 0);
}

// A can jumps from the hurry button along the curve its locators draw and
// fades as it lands, where the burst follows.
void Shop::ThrowHurryDrink(Gantry::Component* button) {
    Gantry::Component* jumping = button->FindComponent("@JumpingDrink");
    auto* holder = dynamic_cast<ComponentMusicianDragDropArea*>(
        jumping != nullptr ? jumping->FindComponent("@DrinkTex") : nullptr);
    if (holder == nullptr) return;
    Gantry::SmartPtr<SpriteNode> drink(new SpriteNode());
    drink->SetAnimationByName(kHurryDrinkAnimation);
    holder->SetNode(drink.Get());
    drink->SetPosition(Gantry::Vector2{0.0f, 0.0f});
    // Starts invisible so that the fade-in has something to do.
    drink->SetOpacity(0);
    // End point first, then the two control points.
    const char* const locators[] = {"@bezierLocator3", "@bezierLocator1", "@bezierLocator2"};
    // Holds x and y pairs in the order of the locators above: 0 and 1 are the end point, 2 to 5
    // the control points. A missing locator leaves its pair at zero.
    float curve[6] = {};
    for (int i = 0; i < 3; ++i) {
        Gantry::Component* locator = jumping->FindComponent(locators[i]);
        auto* position = locator != nullptr ? locator->FindProperty<Gantry::Vector3>("position") : nullptr;
        if (position == nullptr) continue;
        curve[i * 2] = position->GetValue().x;
        curve[i * 2 + 1] = position->GetValue().y;
    }
    // The fade-in of 0.2 seconds and the flight of 0.4 start together, and the fade-out waits for
    // the longer one, so the can is gone after 0.5 seconds.
    drink->RunAction(Sequence::CreateWithTwoActions(
        Spawn::CreateWithTwoActions(FadeIn::Create(kDrinkFadeInSeconds),
                                    BezierMove::Create(kDrinkFlightSeconds, curve)),
        FadeOut::Create(kDrinkFadeOutSeconds)));
}

void Shop::OnHurryBurst(intptr_t) {
    MainGameScreen* hub = FindHub();
    if (hub != nullptr && hub->GetSeams().effects != nullptr)
        hub->GetSeams().effects->StartEffect("drinkExplossion", "drinkExplossion", kEffectLayer, hurryTarget_,
                                             kEffectAgainstX);
    PlaySound(kSoundHurry);
}

void Shop::OnHurryDone(intptr_t) {
    const std::string name = hurryItemName_;
    hurryItemName_.clear();
    // On success the import is left with one second to run and the input stays off. ScanImports
    // then finds the arrival, and closing its popup gives the input back.
    if (BandModel::GetInstance()->Economy().HurryImport(name, kHurryLeftSeconds)) {
        BandModel* model = BandModel::GetInstance();
        // Tells the listeners that the drinks have changed; the economy call above is made
        // directly, not through the model.
        model->OnCurrencyChanged.Raise(kCounterMaskDrinks, model, 0);
        return;
    }
    // Refused (the drinks went meanwhile, or the import is gone): no arrival
    // will come to give the input back, so it comes back now.
    SetInput(Root, true);
    if (hurryButton_ != nullptr && itemByComponent_.count(EntryOfButton(hurryButton_)) != 0)
        hurryButton_->SetProperty<bool>("inputEnabled", true);
    hurryButton_ = nullptr;
    RefreshShownStates();
}

}  // namespace Tunemoor
