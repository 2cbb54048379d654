// The store: category buttons, skin filter tabs and a recycling list of the
// items the rules back end offers, with buying, equipping, restoring and
// timed imports. Two screen files: "Shop" (the store itself) and "Import"
// (the announcement popup and the purchase error dialog, always loaded).
// It also opens only to announce an arrived import or an unlock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Content/StoreCatalogue.h"
#include "Source/Game/Content/StoreCondition.h"
#include "Source/Game/Screens/Common/BandManagerSeams.h"
#include "Source/Game/Screens/Common/HubChildSeams.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/ComponentRecyclingList.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
class StoreItem;
}  // namespace Gantry

namespace Tunemoor {

class ComponentButtonPush;
class ComponentVEKListItem;
class IScreenAudio;
class IPlayerEconomy;
class IScreenEffects;
class MainGameScreen;
class IHubStudio;
class UISequence;

// One item as the store shows it: the back end's listing plus what the store
// works out (category, skin tab, owned, sale).
struct ShopItem {
    std::string name;
    std::string sortLabel;
    std::string iconName;
    bool unique = false;
    bool hidden = false;
    bool isNew = false;
    int32_t price = 0;
    std::string categoryKey;
    std::string skinTab;
    std::set<std::string> tags;
    std::string statName;
    int32_t statValue = 0;
    bool owned = false;
    bool inApp = false;
    std::string priceText;
    bool onSale = false;
    const StoreItemDef* saleBase = nullptr;
    int32_t savings = 0;
    std::string basePriceText;
    bool restorable = false;
    int32_t importSeconds = 0;
    Gantry::SmartPtr<StoreCondition> visibility;

    bool IsVisible() const { return !visibility || visibility->Evaluate(); }
};

// The studio room's side of a closing store: props refreshed, a bought one
// shown off.
class IShopStudio {
public:
    virtual ~IShopStudio() = default;
    virtual void RefreshProps() = 0;
    // True when the room shows the prop off.
    virtual bool RevealProp(const std::string& name) = 0;
};

class Shop : public UIController,
             public RecyclingListRowProvider,
             public IKeepParentScreen,
             public IStoreScreen {
public:
    static constexpr const char* kShopScreen = "Shop";
    static constexpr const char* kImportScreen = "Import";
    static constexpr const char* kSequenceName = "Shop";
    static constexpr float kInAppEntryHeight = 211.0f;

    // What the announcement popup hands out.
    enum RewardKind : int32_t { kRewardNone = 0, kRewardCoins = 1, kRewardInspirado = 2, kRewardDrinks = 3 };

    Shop();
    ~Shop() override;
    static std::unique_ptr<UIController> Create();

    // ---- controller ----
    int OnOpened() override;
    void Update(float dt) override;
    bool Close() override;
    bool FinishClose() override;
    void Build() override;
    std::string GetScreenFileName() const override { return kShopScreen; }

    // ---- entry points ----
    void OpenOnCategory(const std::string& category, const std::string& item) override;
    // Pushed under the hub (null: the previous parent, else nothing).
    void OpenForImportArrived(const std::string& item, UIController* hub) override;
    // Pushed under the band manager, which stays open below the store.
    void OpenForUnlock(const std::string& item, UIController* bandManager) override;
    void OnPurchasesRestored() override;
    // The model's reply to a purchase: only a result of 1 is a success.
    void OnPurchaseReply(const std::string& item, const std::string& reveal, int32_t result, int status);
    void HideAnnouncement() override;
    void UpdateNewItemBadges();
    // The badges by the back end's inventory of now: a shut store's items
    // date from its last opening, before anything unlocked since.
    void RefreshNewItemBadges() override;
    bool IsStoreOpen() const override { return isOpen_; }
    bool IsImportArrivedMode() const override { return importArrivedMode_; }
    bool IsUnlockMode() const override { return unlockMode_; }
    // A restore the purchase service accepted and the back end, able to credit
    // it now, has not yet reported; the store takes no input meanwhile.
    bool IsRestorePending() const { return restorePending_; }

    // Set by the band manager when it opens the store to announce an unlock
    // over itself: the band manager stays open below the store.
    void SetKeepParent(bool keep) { keepParent_ = keep; }
    bool KeepsParentShown() const override { return keepParent_; }
    // Set by the challenge screen when it opens the store: that screen opens
    // again once the store has closed. Cleared when read.
    void SetReopenParent(bool reopen) { reopenParent_ = reopen; }
    bool WantsParentReopened() const { return reopenParent_; }
    bool TakeReopenParent() {
        const bool reopen = reopenParent_;
        reopenParent_ = false;
        return reopen;
    }

    // Null: the live room of the hub's studio seam.
    void SetStudio(IShopStudio* studio) { studio_ = studio; }

    // ---- what tests and the list read ----
    const std::string& GetCategory() const { return category_; }
    int32_t GetViewMode() const { return viewMode_; }
    const std::vector<ShopItem*>& GetShownItems() const { return shownItems_; }
    const std::vector<std::unique_ptr<ShopItem>>& GetAllItems() const { return allItems_; }
    size_t CountLiveEntries() const { return itemByComponent_.size(); }
    Gantry::Component* FindEntry(const std::string& itemName) const;
    bool HasPurchaseItem() const { return purchaseItem_ != nullptr; }
    const std::set<std::string>& GetImportingNames() const { return importingNames_; }

    // The list's order: category, statistic group, price, sort label.
    static bool SortsBefore(const ShopItem& a, const ShopItem& b);
    // The entry's buttons and labels for the item's state.
    void ApplyItemState(ShopItem* item, int32_t cash, Gantry::Component* entry);
    // "hh:mm:ss" of an import's remaining seconds.
    static std::string FormatImportTime(float seconds);

    // ---- recycling list rows ----
    int32_t GetRowCount() override { return static_cast<int32_t>(shownItems_.size()); }
    Gantry::Component* CreateRow(int32_t index) override;
    void ReleaseRow(Gantry::Component* row) override;
    float GetRowHeight(int32_t index) override;

private:
    // ---- screen and navigation ----
    void ResetForOpen();
    void OnStoreAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                  bool& handled);
    void OnShinesFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool& handled);
    void OnCategoryPressed(ComponentButtonPush* button) { OnCategoryButton(button); }
    void OnCategoryButton(ComponentButtonPush* button);
    void OnBackOrExit(ComponentButtonPush* button);
    void PlayOnRoots(const char* name);
    void SetRootsEnabled(bool enabled);
    void SetRootsInput(bool enabled);
    void StopRootAnimations();
    bool IsOverHub() const;
    bool IsAnnouncing() const { return importArrivedMode_ || unlockMode_; }
    void PlaySound(int32_t id);
    void PulseButtons();
    MainGameScreen* FindHub() const;
    int32_t Tutorial() const;

    // ---- item list ----
    void RequestInventory();
    void OnInventory(const std::vector<StoreListing>& inventory);
    void OnInventoryReply(const std::vector<StoreListing>& inventory, IPlayerEconomy*, int32_t);
    void OnPriceReport(Gantry::StoreItem* product, const char* productId, const char* priceText);
    void ShowCategoryList();
    void ShowCurrentCategory();
    void RefreshAfterChange();
    void RefreshShownStates();
    void ShowEntryContent(ShopItem* item, Gantry::Component* entry);
    void ShowEntryPrice(ShopItem* item, Gantry::Component* entry);
    void ForgetEntries();
    void OnRowButtonTouched(Gantry::Component* button, const Gantry::Vector2& point, bool& handled);
    void ForwardDragToList(Gantry::Component* button, const Gantry::Vector2& point, bool& handled);
    void OnItemExpandOrCollapse(ComponentVEKListItem* entry, bool& handled);
    void OnItemTapped(ComponentVEKListItem* entry);
    void OnItemAnimationFinished(Gantry::Component* entry, const Gantry::AsciiString& name, bool& handled);
    void TrackExpandingEntry();
    void OnGetCoins(ComponentButtonPush* button);
    void SendBackTo(const std::string& category, const std::string& returnItem);
    ShopItem* ItemOfEntry(Gantry::Component* entry) const;
    Gantry::Component* EntryOfButton(Gantry::Component* button) const;

    // ---- purchases and the announcement ----
    void OnBuyOrEquip(ComponentButtonPush* button);
    void StartPurchase();
    void OnImportStarted(const std::string& item, const std::string& reveal, int32_t result, int status);
    void HandlePurchaseResult(const std::string& item, const std::string& reveal, bool success);
    void ShowPurchaseResult(const std::string& item);
    void SetupAnnouncement(const std::string& item);
    void ShowAnnouncement(const char* title, const char* animation);
    void OnAnnouncementRevealed();
    void OnPopupConfirm(ComponentButtonPush* button);
    void OnAnnouncementHidden();
    void ShowPurchaseError();
    void OnPurchaseRetry(ComponentButtonPush* button);
    void OnPurchaseCancel(ComponentButtonPush* button);
    void OnRestore(ComponentButtonPush* button);
    void OnRestoreResult(int32_t result);
    void RevealBoughtProps();
    IShopStudio* Studio();
    void FinishCloseFromSequence();
    void GiveBrowsingInputBack();
    void RollCashCounter(bool animated);

    // ---- imports ----
    void RebuildImportingNames();
    void ScanImports(float dt);
    bool CanScanImports();
    void OnHurry(ComponentButtonPush* button);
    void ThrowHurryDrink(Gantry::Component* button);
    void OnHurryBurst(intptr_t);
    void OnHurryDone(intptr_t);

    UISequence* sequence_ = nullptr;
    bool inventoryLoaded_ = false;
    int32_t viewMode_ = 0;
    std::string category_;
    std::string focusItem_;
    std::string returnCategory_, returnFocusItem_;
    bool returnPending_ = false;
    bool tutorialItemExpanded_ = false;
    bool openedOnCategory_ = false;
    std::set<std::string> ownedNames_;
    std::vector<std::unique_ptr<ShopItem>> allItems_;
    std::vector<Gantry::Component*> componentPool_;
    std::map<std::string, Gantry::Component*> componentByItem_;
    std::map<Gantry::Component*, ShopItem*> itemByComponent_;
    ShopItem* purchaseItem_ = nullptr;
    std::string purchaseName_;
    int32_t popupRewardKind_ = kRewardNone;
    int32_t popupRewardAmount_ = 0;
    std::set<std::string> studioRevealNames_;
    bool equipInProgress_ = false;
    ComponentVEKListItem* expandedItem_ = nullptr;
    ComponentVEKListItem* expandingItem_ = nullptr;
    ComponentVEKListItem* collapsingItem_ = nullptr;
    int32_t expandingIndex_ = -1, collapsingIndex_ = -1;
    std::set<std::string> unlockableSkins_;
    bool playItemSound_ = true;
    std::set<std::string> importingNames_;
    std::map<std::string, Gantry::Component*> importComponents_;
    bool importArrivedMode_ = false, unlockMode_ = false;
    bool revealInProgress_ = false;
    std::string announcedName_;
    bool isOpen_ = false;
    std::set<std::string> announcedImports_;
    Gantry::Component* comingSoonEntry_ = nullptr;
    std::string hurryItemName_;
    Gantry::Vector3 hurryTarget_{};
    Gantry::Component* hurryButton_ = nullptr;
    // The row a touch went down on and where, until the list lets go of it.
    Gantry::Vector2 pressPoint_{};
    // The row button a touch went down on, until it is let go or dragged.
    Gantry::Component* pressedButton_ = nullptr;
    std::map<std::string, std::string> categoryByTag_;
    std::map<std::string, std::string> skinTabByTag_;
    std::vector<ShopItem*> shownItems_;
    int32_t scrollResetFrames_ = 0;
    bool restorePending_ = false;
    bool keepParent_ = false;
    bool reopenParent_ = false;
    IShopStudio* studio_ = nullptr;
    IHubStudio* liveScene_ = nullptr;
    std::unique_ptr<IShopStudio> liveStudio_;
};

// What the store uses of "Shop" and "Import", for the sample-data lint.
std::vector<ScreenUse> GetShopUses();

}  // namespace Tunemoor
