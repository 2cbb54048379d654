// The store's screen: opening in its three modes, the category buttons and
// skin tabs, the animation-driven moves between them, Back/Exit and closing.
#include "Source/Game/Screens/Store/Shop.h"

#include <bit>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/HubWidgets.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/Screens/Store/ShopPaths.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace ShopPaths {

// Root of the screen that FinishClose queues for removal, so the paths under it resolve only while
// that screen is loaded. The definitions run from parent to child and must stay in that order.
ComponentPath Root(".Shop");
ComponentPath Shines = ComponentPath::ComponentPathWithSuffix(Root, "@Shines");
ComponentPath Floating = ComponentPath::ComponentPathWithSuffix(Root, ".CenterAnchor.FloatingContainer");
ComponentPath Clipper = ComponentPath::ComponentPathWithSuffix(Floating, ".Clipper");
ComponentPath ListArea = ComponentPath::ComponentPathWithSuffix(Clipper, ".ItemListArea");
ComponentPath ItemList = ComponentPath::ComponentPathWithSuffix(ListArea, ".ItemList");
ComponentPath Recycling = ComponentPath::ComponentPathWithSuffix(ListArea, ".ItemListRecycling");
ComponentPath Scrollbar = ComponentPath::ComponentPathWithSuffix(ListArea, ".Scrollbar");
ComponentPath ItemProto = ComponentPath::ComponentPathWithSuffix(ListArea, ".ItemProto");
ComponentPath ComingSoon = ComponentPath::ComponentPathWithSuffix(Clipper, "@ComingSoonArea");
ComponentPath Spinner = ComponentPath::ComponentPathWithSuffix(Clipper, "@LoadingSpinner");
ComponentPath BackButton = ComponentPath::ComponentPathWithSuffix(Floating, ".HeaderArea.BackButton");
ComponentPath ExitButton = ComponentPath::ComponentPathWithSuffix(Floating, ".HeaderArea.ExitButton");
ComponentPath CashArea = ComponentPath::ComponentPathWithSuffix(Floating, ".HeaderArea.AvailableCashArea");
ComponentPath CashValue = ComponentPath::ComponentPathWithSuffix(CashArea, ".Value");
ComponentPath Filters = ComponentPath::ComponentPathWithSuffix(Floating, ".Filters");
ComponentPath Skins = ComponentPath::ComponentPathWithSuffix(Filters, ".Skins");

// Second root, on the import screen that the constructor loads. The announcements use this one
// alone, without the store's own screen.
ComponentPath ImportRoot(".Import");
ComponentPath Popup = ComponentPath::ComponentPathWithSuffix(ImportRoot, ".CenterAnchor.ShopPopup");
ComponentPath PopupScreen = ComponentPath::ComponentPathWithSuffix(Popup, ".ShopPopupScreen");
ComponentPath Title = ComponentPath::ComponentPathWithSuffix(PopupScreen, ".TitleLabel");
ComponentPath Confirm = ComponentPath::ComponentPathWithSuffix(PopupScreen, ".ConfirmButton");
ComponentPath IconGeneric = ComponentPath::ComponentPathWithSuffix(PopupScreen, ".IconGeneric");
ComponentPath IconForeground = ComponentPath::ComponentPathWithSuffix(IconGeneric, ".IconForeground");
ComponentPath ItemName = ComponentPath::ComponentPathWithSuffix(PopupScreen, ".ItemName");
ComponentPath Collectibles = ComponentPath::ComponentPathWithSuffix(PopupScreen, ".Collectibles");
ComponentPath CoinArea = ComponentPath::ComponentPathWithSuffix(ImportRoot, "@CoinArea");
ComponentPath InspiradoArea = ComponentPath::ComponentPathWithSuffix(ImportRoot, "@InspiradoArea");
ComponentPath DrinksArea = ComponentPath::ComponentPathWithSuffix(ImportRoot, "@DrinksArea");
ComponentPath ErrorDialog = ComponentPath::ComponentPathWithSuffix(ImportRoot, "@IAPErrorDialog");
ComponentPath TryAgain = ComponentPath::ComponentPathWithSuffix(ErrorDialog, ".TryAgainButton");
ComponentPath Cancel = ComponentPath::ComponentPathWithSuffix(ErrorDialog, ".CancelButton");

namespace {
// Local to this file: code elsewhere gets at these buttons through the table of
// GetCategoryButtons.
ComponentPath ButtonSkins = ComponentPath::ComponentPathWithSuffix(Clipper, ".ButtonSkins");
ComponentPath ButtonSpecial = ComponentPath::ComponentPathWithSuffix(Clipper, ".ButtonSpecial");
ComponentPath ButtonDrinks = ComponentPath::ComponentPathWithSuffix(Clipper, ".ButtonDrinks");
ComponentPath ButtonCoinsInsp = ComponentPath::ComponentPathWithSuffix(Clipper, ".ButtonCoinsInsp");
ComponentPath ButtonUpgrades = ComponentPath::ComponentPathWithSuffix(Clipper, ".ButtonUpgrades");
ComponentPath ButtonGear = ComponentPath::ComponentPathWithSuffix(Clipper, ".ButtonGear");
ComponentPath ButtonMusos = ComponentPath::ComponentPathWithSuffix(Clipper, ".ButtonMusos");
ComponentPath ButtonPowerups = ComponentPath::ComponentPathWithSuffix(Clipper, ".ButtonPowerups");
ComponentPath TabAll = ComponentPath::ComponentPathWithSuffix(Skins, ".TabAll");
ComponentPath Tab0 = ComponentPath::ComponentPathWithSuffix(Skins, ".Tab_0");
ComponentPath Tab1 = ComponentPath::ComponentPathWithSuffix(Skins, ".Tab_1");
ComponentPath Tab2 = ComponentPath::ComponentPathWithSuffix(Skins, ".Tab_2");
ComponentPath Tab3 = ComponentPath::ComponentPathWithSuffix(Skins, ".Tab_3");
ComponentPath Tab4 = ComponentPath::ComponentPathWithSuffix(Skins, ".Tab_4");
ComponentPath Tab5 = ComponentPath::ComponentPathWithSuffix(Skins, ".Tab_5");
}  // namespace

// One shared table, made on the first call, so the path objects above exist by then if the first
// call comes after start-up. An entry holds the path, the component's id, the category key and a
// visit bit. The eight category buttons carry separate powers of two, so visits can be kept in one
// number; the tabs carry 0 and record no visit.
CategoryButton* GetCategoryButtons() {
    static CategoryButton buttons[kCategoryButtonCount] = {
        {&ButtonSkins, "ButtonSkins", "allSkins", 1},
        {&ButtonSpecial, "ButtonSpecial", "inspirado", 2},
        {&ButtonDrinks, "ButtonDrinks", "drink", 4},
        {&ButtonCoinsInsp, "ButtonCoinsInsp", "coin", 8},
        {&ButtonUpgrades, "ButtonUpgrades", "furniture", 16},
        {&ButtonGear, "ButtonGear", "upgrade", 32},
        {&ButtonMusos, "ButtonMusos", "characters", 64},
        {&ButtonPowerups, "ButtonPowerups", "solo", 128},
        {&Tab0, "Tab_0", "guitarBass", 0},
        {&Tab1, "Tab_1", "drums", 0},
        {&Tab2, "Tab_2", "horns", 0},
        {&Tab3, "Tab_3", "decks", 0},
        {&Tab4, "Tab_4", "keys", 0},
        {&Tab5, "Tab_5", "mics", 0},
        {&TabAll, "TabAll", "allSkins", 0},
    };
    return buttons;
}

// These small helpers look the component up on each call and do nothing when it is missing, so
// they can be used while a screen is only partly there.
void Play(ComponentPath& path, const char* animation) {
    if (Gantry::Component* c = RequireComponent(path)) c->PlayAnimation(animation, true);
}
void SetEnabled(ComponentPath& path, bool enabled) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetEnabled(enabled);
}
void SetInput(ComponentPath& path, bool enabled) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetProperty<bool>("inputEnabled", enabled);
}
// Sets the animation's time to 0 instead of playing it, which puts the component back in the first
// pose.
void JumpToStart(ComponentPath& path, const char* animation) {
    if (Gantry::Component* c = RequireComponent(path)) c->SetAnimationTime(animation, 0.0f, true);
}

// Reads back the category key that Build wrote into the button's "comment" property. A null
// component or one without that property gives an empty string.
std::string CommentOf(Gantry::Component* c) {
    if (c == nullptr) return std::string();
    Gantry::BindableProperty<Gantry::AsciiString>* comment = c->FindProperty<Gantry::AsciiString>("comment");
    return comment != nullptr ? std::string(comment->GetValue().CStr()) : std::string();
}

// Guards the uses of Root: an announcement opens without the store's screen, and after a close
// that screen is queued for removal.
bool ShopScreenLoaded() {
    return Gantry::UIManager::GetInstance().FindLoadedScreen(Shop::kShopScreen) != nullptr;
}

}  // namespace ShopPaths

using namespace ShopPaths;

namespace {

// Values of the "tutorial" stat: 8 while the store step runs, and 9, which Close sets once the spa
// has been bought.
constexpr int32_t kTutorialStore = 8;
constexpr int32_t kTutorialAfterStore = 9;
constexpr int32_t kSoundExpandCollapse = 77;

// The challenge screen comes back on its last musician (or the first free
// to solo); a stand-in child is simply opened again.
void ReopenChallenge(MainGameScreen& hub) {
    UIController* child = hub.GetChild(HubChild::Challenge);
    if (auto* challenge = dynamic_cast<ISoloScreen*>(child)) {
        challenge->SetHub(&hub);
        challenge->OpenForMusician(nullptr);
    } else if (child != nullptr) {
        hub.OpenChild(child);
    }
}

// The categories that show the row of tabs. "allSkins" is among them because the full list of
// skins is shown with the same tabs.
const char* const kSkinTabKeys[] = {"guitarBass", "drums", "decks", "horns", "keys", "mics", "allSkins"};

// Compares the text, not the pointers: "drums" is a tab, "drink" is not.
bool IsSkinTab(const std::string& key) {
    for (const char* k : kSkinTabKeys)
        if (key == k) return true;
    return false;
}

}  // namespace

// Listeners on the import screen are added once here, since that screen stays loaded between
// openings. Those on the store's own screen are added by Build, because that screen comes and
// goes.
Shop::Shop() : UIController(kScreenShop) {
    sequence_ = UISequenceRegistry::GetInstance().CreateSequence(kSequenceName);
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    // Loaded only if it is not there yet, so a second Shop object shares the screen.
    if (ui.FindLoadedScreen(kImportScreen) == nullptr) ui.LoadScreen(kImportScreen);
    if (Gantry::Component* root = ImportRoot.Resolve())
        root->OnAnimationFinishedEvent.AddListener(this, &Shop::OnStoreAnimationFinished);
    // The popup reports to the same handler as the roots, which tells them apart by comparing the
    // component.
    if (Gantry::Component* popup = Popup.Resolve())
        popup->OnAnimationFinishedEvent.AddListener(this, &Shop::OnStoreAnimationFinished);
    if (auto* b = Confirm.ResolveAs<ComponentButtonPush>())
        b->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &Shop::OnPopupConfirm));
    if (auto* b = TryAgain.ResolveAs<ComponentButtonPush>())
        b->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &Shop::OnPurchaseRetry));
    if (auto* b = Cancel.ResolveAs<ComponentButtonPush>())
        b->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &Shop::OnPurchaseCancel));
    // Takes an item's tag to its category: seven instrument tags lead to "allSkins", and several
    // spellings may share a category, as "coin" and "coins" do.
    categoryByTag_ = {{"guitar", "allSkins"},
                      {"bass", "allSkins"},
                      {"drums", "allSkins"},
                      {"decks", "allSkins"},
                      {"trumpet", "allSkins"},
                      {"keys", "allSkins"},
                      {"mic", "allSkins"},
                      {"special", "special"},
                      {"energy_drink", "drink"},
                      {"coin", "coin"},
                      {"coins", "coin"},
                      {"inspirado", "inspirado"},
                      {"character_pack", "characters"},
                      {"characters", "characters"},
                      {"energy_items", "furniture"},
                      {"solos", "solo"},
                      {"upgrades", "upgrade"}};
    // The finer split for the tabs: "trumpet" is in category "allSkins" above and under the tab
    // "horns" here, while "guitar" and "bass" share one tab.
    skinTabByTag_ = {{"guitar", "guitarBass"}, {"bass", "guitarBass"}, {"drums", "drums"}, {"decks", "decks"},
                     {"trumpet", "horns"},     {"keys", "keys"},       {"mic", "mics"}};
    unlockableSkins_ = {"nightaxe",          "rainbow_spinners", "shadow_man",         "sherman_classic",
                        "stildgenz_hollows", "stinger",          "technical_specials", "the_perfector",
                        "the_tinkler",       "checkmate"};
}

Shop::~Shop() {}

std::unique_ptr<UIController> Shop::Create() {
    return std::make_unique<Shop>();
}

// Climbs from the parent to the nearest hub. Once the store has been detached the climb starts
// from the previous parent, so the hub can still be found during the end of a close. Null when
// there is no hub above.
MainGameScreen* Shop::FindHub() const {
    for (UIController* c = GetParent() != nullptr ? GetParent() : GetPreviousParent(); c != nullptr;
         c = c->GetParent())
        if (auto* hub = dynamic_cast<MainGameScreen*>(c)) return hub;
    return nullptr;
}

// The model must exist by now: its pointer is used without a test, here and in the methods that
// open and close the store.
int32_t Shop::Tutorial() const {
    return BandModel::GetInstance()->GetStat("tutorial");
}

void Shop::PlaySound(int32_t id) {
    MainGameScreen* hub = FindHub();
    if (hub != nullptr && hub->GetSeams().audio != nullptr) hub->GetSeams().audio->PlaySound(id, -1);
}

// ---------------------------------------------------------------------------
// Opening

void Shop::OpenOnCategory(const std::string& category, const std::string& item) {
    // Only notes the request and opens nothing. The flag makes ResetForOpen keep the category and
    // item, so this has to be called before the store is built. An empty category leaves a plain
    // opening.
    category_ = category;
    focusItem_ = item;
    openedOnCategory_ = !category.empty();
}

void Shop::OpenForImportArrived(const std::string& item, UIController* hub) {
    // The mode and name are set before the push, because Build and OnOpened choose their path by
    // them.
    importArrivedMode_ = true;
    announcedName_ = item;
    if (hub != nullptr) hub->PushChild(this);
}

void Shop::OpenForUnlock(const std::string& item, UIController* bandManager) {
    // Unlike the import mode, this one is pushed on the band manager and makes Close use
    // "slideOut2".
    unlockMode_ = true;
    announcedName_ = item;
    keepParent_ = true;
    if (bandManager != nullptr) bandManager->PushChild(this);
}

// Wires up the store's own screen, which an announcement does not use; the reset at the end runs
// in both cases. FinishClose marks the screen as not built, so this runs again for the next
// opening.
void Shop::Build() {
    if (!IsAnnouncing()) {
        Gantry::UIManager::GetInstance().DisplayScreen(kShopScreen);
        CategoryButton* buttons = GetCategoryButtons();
        for (int i = 0; i < kCategoryButtonCount; ++i) {
            auto* button = buttons[i].path->ResolveAs<ComponentButtonPush>();
            if (button == nullptr) continue;
            button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &Shop::OnCategoryPressed));
            // The key travels with the button, so OnCategoryButton can take the category from the
            // pressed component alone.
            button->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(buttons[i].key));
        }
        if (Gantry::Component* root = Root.Resolve())
            root->OnAnimationFinishedEvent.AddListener(this, &Shop::OnStoreAnimationFinished);
        for (ComponentPath* path : {&BackButton, &ExitButton})
            if (auto* button = path->ResolveAs<ComponentButtonPush>())
                button->pushEvent.AddListener(ComponentButtonPush::PushListener(this, &Shop::OnBackOrExit));
        auto* scrollbar = Scrollbar.ResolveAs<ComponentVEKListScrollbar>();
        if (scrollbar != nullptr) scrollbar->AttachScroller(Recycling.Resolve());
        if (Gantry::Component* shines = Shines.Resolve())
            shines->OnAnimationFinishedEvent.AddListener(this, &Shop::OnShinesFinished);
        comingSoonEntry_ = nullptr;
        Gantry::Component* proto = ItemProto.Resolve();
        Gantry::Component* list = ItemList.Resolve();
        if (proto != nullptr && list != nullptr) {
            // The closing line of the list is a copy of the row prototype. It stands for no item,
            // so it cannot be expanded and its price, clock and similar parts are switched off.
            Gantry::Component* entry = proto->Clone();
            if (entry != nullptr) {
                entry->SetDefinitionFlag(0);
                entry->SetId("shop_entry_999");
                // The row joins the list and finishes loading before its animation and its parts
                // are touched.
                list->AddChild(entry);
                entry->FinishLoading();
                entry->SetAnimationToEnd("expand", true);
                if (auto* item = dynamic_cast<ComponentVEKListItem*>(entry)) item->SetExpandable(false);
                if (Gantry::Component* name = entry->FindComponent("@ItemName")) {
                    // Localising is switched off before the text is set, so the words are shown as
                    // they stand and not taken for a text key.
                    name->SetProperty<bool>("localiseText", false);
                    name->SetProperty<Gantry::AsciiString>("text",
                                                           Gantry::AsciiString("More items coming soon"));
                    name->SetProperty<float>("width", 500.0f);
                }
                for (const char* part : {"@ClockTex", "@NewItemArea", "@EquippedLabel", "@HurryCapsule",
                                         "@IconBackground", "@ItemPrice", "@ArrowTexture"})
                    if (Gantry::Component* c = entry->FindComponent(part)) c->SetEnabled(false);
                comingSoonEntry_ = entry;
            }
        }
    }
    ResetForOpen();
}

// Brings the state of the last visit back to a clean start. A category asked for through
// OpenOnCategory survives this once; its flag is then dropped below, so the following opening is a
// plain one again.
void Shop::ResetForOpen() {
    if (!openedOnCategory_) {
        category_.clear();
        focusItem_.clear();
    }
    viewMode_ = 0;
    inventoryLoaded_ = false;
    equipInProgress_ = false;
    purchaseItem_ = nullptr;
    purchaseName_.clear();
    expandedItem_ = expandingItem_ = collapsingItem_ = nullptr;
    expandingIndex_ = collapsingIndex_ = -1;
    tutorialItemExpanded_ = false;
    openedOnCategory_ = false;
    allItems_.clear();
    ForgetEntries();
    ownedNames_.clear();
    studioRevealNames_.clear();
    importingNames_.clear();
    announcedImports_.clear();
    // An announcement has no list to fill, so this part is left to the store itself.
    if (!IsAnnouncing()) {
        ShowCurrentCategory();
        UpdateNewItemBadges();
    }
}

// The live entries belong to the "Shop" screen: forgotten whenever it may
// have gone, so no pointer into an unloaded screen is ever kept.
void Shop::ForgetEntries() {
    componentByItem_.clear();
    // Both directions of the link between rows and items are dropped together, so neither map can
    // lead to a row the other has lost. The components themselves are not destroyed here.
    itemByComponent_.clear();
    componentPool_.clear();
    importComponents_.clear();
    shownItems_.clear();
    expandedItem_ = expandingItem_ = collapsingItem_ = nullptr;
    hurryButton_ = nullptr;
    pressedButton_ = nullptr;
}

// The first part serves every mode. An announcement then takes over and returns early; the store
// goes on to its cash label, the slide-in and, if one was asked for, a category.
int Shop::OnOpened() {
    BandModel::GetInstance()->Progress().SetFlagStat("debug_att", 0);
    isOpen_ = true;
    if (Tutorial() == kTutorialStore)
        EventBus::GetInstance()->Post("StoreOpen", reinterpret_cast<intptr_t>(this));
    // A close that is still sliding out would end in FinishCloseFromSequence and detach the store
    // that has just been opened.
    sequence_->Clear();
    returnPending_ = false;
    if (Gantry::Component* root = ImportRoot.Resolve()) root->SetEnabled(true);
    if (ShopScreenLoaded()) SetEnabled(Root, true);
    if (Floating.Exists()) SetEnabled(Floating, true);
    StopRootAnimations();
    // Input stays off during the slide-in; OnStoreAnimationFinished turns it on when the animation
    // ends. An announcement enables the import root itself just below.
    SetRootsInput(false);
    RebuildImportingNames();

    if (IsAnnouncing()) {
        // Stays set until FinishClose clears it together with the two announcement modes.
        revealInProgress_ = true;
        popupRewardKind_ = kRewardNone;
        SetupAnnouncement(announcedName_);
        SetInput(ImportRoot, true);
        ShowAnnouncement(importArrivedMode_ ? "IMPORT ARRIVED!" : "UNLOCK SUCCESSFUL!",
                         importArrivedMode_ ? "reveal" : "revealVip");
        return 0;
    }

    announcedName_.clear();
    // Prefers the amount the hub's counter shows, so the two numbers agree even while that counter
    // lags behind the stat. Without a hub the "cash" stat is used.
    if (auto* cash = CashValue.ResolveAs<ComponentRollingText>()) {
        MainGameScreen* hub = FindHub();
        const int32_t shown = hub != nullptr ? hub->GetCounters().Get(kCounterCash).shown
                                             : BandModel::GetInstance()->GetStat("cash");
        cash->SetTargetValue(shown, false);
        cash->RebuildText();
    }
    PlayOnRoots("slideIn");
    JumpToStart(Filters, "reset");
    SetEnabled(BackButton, false);
    SetEnabled(ExitButton, true);
    // Must follow the two lines above: from the button view OnCategoryButton swaps Back and Exit
    // the other way round, and doing it earlier would have that undone.
    if (!category_.empty()) OnCategoryButton(nullptr);
    playItemSound_ = true;
    Play(Shines, "continueShine");
    return 0;
}

// ---------------------------------------------------------------------------
// Categories

void Shop::OnCategoryButton(ComponentButtonPush* button) {
    // An expanded row belongs to the list that is about to go, so its mark is taken off first.
    if (expandedItem_ != nullptr) {
        expandedItem_->SetExpandedMark(false);
        expandedItem_ = nullptr;
    }
    // Null means category_ was set beforehand, as OnOpened and OnBackOrExit do. The bit then stays
    // 0, as it does for a tab, and no visit is added.
    int32_t visitBit = 0;
    if (button != nullptr) {
        category_ = CommentOf(button);
        JumpToStart(Filters, "reset");
        button->SetAnimationTime("pressed", 0.0f, true);
        CategoryButton* buttons = GetCategoryButtons();
        // Matched by component, not by key, because ButtonSkins and TabAll share the key
        // "allSkins" and only the first has a bit.
        for (int i = 0; i < kCategoryButtonCount; ++i)
            if (buttons[i].path->Resolve() == button) visitBit = buttons[i].visitBit;
    }
    BandModel::GetInstance()->Economy().AddShopCategoryBits(visitBit);

    // A list is already showing, so it is hidden first; the end of that animation shows the new
    // category and the end of "showList" gives input back. The tabs keep their present state here.
    if (viewMode_ == 1) {
        SetInput(Root, false);
        PlayOnRoots("hideListSameCategory");
        return;
    }
    // The tabs are switched off first and back on only for a skin category, so coming from the
    // buttons to "coin" shows none.
    SetEnabled(Filters, false);
    SetEnabled(Skins, false);
    bool showTabs = false;
    if (IsSkinTab(category_)) {
        SetEnabled(Filters, true);
        SetEnabled(Skins, true);
        showTabs = true;
    } else if (category_ == "furniture" && Tutorial() == kTutorialStore) {
        Gantry::UIManager::GetInstance().SetModalLayer(1);
    }
    // From the button view: the end of "hideButtons" fills the list, and viewMode_ turns to 1 only
    // when "showList" has ended. Input is off in between, so no second press can arrive halfway.
    if (viewMode_ == 0) {
        SetEnabled(BackButton, true);
        SetEnabled(ExitButton, false);
        PlayOnRoots("hideButtons");
        PlaySound(kSoundExpandCollapse);
        SetInput(Root, false);
        if (showTabs) PlayOnRoots("showTabs");
    }
}

// Pulses three of the category buttons, found by the text of their ids.
void Shop::PulseButtons() {
    for (const char* id : {"ButtonSkins", "ButtonGear", "ButtonPowerups"}) {
        CategoryButton* buttons = GetCategoryButtons();
        for (int i = 0; i < kCategoryButtonCount; ++i)
            if (std::string_view(buttons[i].id) == id) Play(*buttons[i].path, "pulse");
    }
}

// The shine loops for as long as the screen lasts.
void Shop::OnShinesFinished(Gantry::Component* component, const Gantry::AsciiString&, bool&) {
    if (component != nullptr) component->PlayAnimation("continueShine", true);
}

// Drives the store from one view to the next: a press starts an animation, and its end, reported
// here by name, sets viewMode_, returns input or starts the next step. PlayOnRoots runs an
// animation on both roots, so one move can report its end twice; steps that must happen once check
// the component or the state.
void Shop::OnStoreAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool&) {
    const std::string_view finished = name;
    const bool onImport = component == ImportRoot.Resolve();
    const bool onShop = component != nullptr && component == Root.Resolve();
    // The roots play the same animations: most ends are answered from either.
    if (finished == "slideOut" || finished == "slideOut2") {
        SetRootsEnabled(false);
        // The first report detaches the store. If the other root reports as well, there is no
        // parent any more and the base close is not repeated.
        if (GetParent() != nullptr) UIController::Close();
    } else if (finished == "showButtons") {
        // Back in the button view: the tabs go, and the category is emptied so that nothing of the
        // last list is left over.
        SetInput(Root, true);
        SetEnabled(Filters, false);
        category_.clear();
        viewMode_ = 0;
        PulseButtons();
    } else if (finished == "slideIn" || finished == "slideIn2") {
        SetRootsInput(true);
        for (ComponentPath* path : {&Filters, &Clipper, &ListArea}) SetInput(*path, true);
        PulseButtons();
        for (ComponentPath* path : {&ExitButton, &BackButton})
            if (Gantry::Component* c = RequireComponent(*path)) AnimateComponentJiggle(c, 0.0f);
    } else if (finished == "hideButtons") {
        // Only the store's own root counts, or the import root's end would fill the list a second
        // time.
        if (onShop) ShowCurrentCategory();
    } else if (finished == "hideListSameCategory") {
        ShowCategoryList();
    } else if (finished == "hideListForPurchase") {
        if (!onImport) StartPurchase();
    } else if (finished == "showList") {
        // The list is fully in view only now, so this is where input returns and Back starts to
        // mean "to the buttons".
        SetInput(Root, true);
        viewMode_ = 1;
        // The tutorial's pointer is for the spa, the first furniture item:
        // another list shown first gets no pointer, so that no other item
        // is bought in the spa's place.
        if (Tutorial() == kTutorialStore && !onImport &&
            (tutorialItemExpanded_ || category_ == "furniture")) {
            if (!tutorialItemExpanded_) {
                // Set before the row is looked for, so the row is expanded once per opening; a
                // later list in the same visit posts "StoreBack" instead.
                tutorialItemExpanded_ = true;
                Gantry::Component* recycling = Recycling.Resolve();
                auto* first = dynamic_cast<ComponentVEKListItem*>(
                    recycling != nullptr ? recycling->FindComponent("@0") : nullptr);
                if (first != nullptr) {
                    // Toggling would fold up a row that is already open, hence the test.
                    if (!first->IsExpanded()) first->ToggleExpand();
                    if (Gantry::Component* buy = first->FindComponent("@BuyButton"))
                        buy->SetId("BuyButtonTutorialTarget");
                }
                EventBus::GetInstance()->Post("StoreUpgradesOpen", reinterpret_cast<intptr_t>(this));
            } else {
                EventBus::GetInstance()->Post("StoreBack", reinterpret_cast<intptr_t>(this));
            }
        }
        Play(ItemList, "pulse");
    } else if (finished == "reveal") {
        if (component == Popup.Resolve()) OnAnnouncementRevealed();
    } else if (finished == "hide") {
        if (component == Popup.Resolve()) OnAnnouncementHidden();
    }
}

// Back and Exit share this handler; what a press does depends on the view and not on which button
// was hit.
void Shop::OnBackOrExit(ComponentButtonPush*) {
    SetEnabled(ComingSoon, false);
    // A remembered category comes first: the press leads back to that list and item instead of
    // leaving the list view. The flag is cleared before the move, so the next press acts normally.
    if (returnPending_) {
        if (returnCategory_ == "allSkins") SetEnabled(Filters, true);
        category_ = returnCategory_;
        focusItem_ = returnFocusItem_;
        returnPending_ = false;
        OnCategoryButton(nullptr);
        return;
    }
    // From a list to the buttons. viewMode_ stays 1 until "showButtons" ends, and the root takes
    // no input until then.
    if (viewMode_ == 1) {
        UpdateNewItemBadges();
        SetEnabled(BackButton, false);
        SetEnabled(ExitButton, true);
        SetInput(Root, false);
        PlayOnRoots("showButtons");
        PlaySound(kSoundExpandCollapse);
        Play(ListArea, "hideList");
        Play(Filters, "hideTabs");
    } else if (viewMode_ == 0) {
        SetInput(Root, false);
        Close();
        return;
    }
    // During the store step of the tutorial, Back from a list leaves the store altogether. Close
    // does nothing if the store is already closed.
    if (isOpen_ && Tutorial() == kTutorialStore) Close();
    if (openedOnCategory_) {
        openedOnCategory_ = false;
        Close();
        viewMode_ = 0;
    }
}

// Can be called while the store is closed: with its screen not loaded either, the inventory is
// requested first. An open store uses the items it has.
void Shop::RefreshNewItemBadges() {
    if (!isOpen_ && !ShopScreenLoaded()) RequestInventory();
    UpdateNewItemBadges();
}

// New items light a badge for three categories only; a new item of another kind changes nothing.
void Shop::UpdateNewItemBadges() {
    bool skins = false, upgrades = false, solos = false;
    for (const auto& item : allItems_) {
        if (!item->isNew) continue;
        skins = skins || item->categoryKey == "allSkins";
        upgrades = upgrades || item->categoryKey == "upgrade";
        solos = solos || item->categoryKey == "solo";
    }
    CategoryButton* buttons = GetCategoryButtons();
    auto light = [&](const char* id, bool on) {
        for (int i = 0; i < kCategoryButtonCount; ++i) {
            if (std::string_view(buttons[i].id) != id) continue;
            if (Gantry::Component* b = buttons[i].path->Resolve())
                if (Gantry::Component* badge = b->FindComponent("@NewItemArea")) badge->SetEnabled(on);
        }
    };
    if (ShopScreenLoaded()) {
        light("ButtonSkins", skins);
        light("ButtonGear", upgrades);
        light("ButtonPowerups", solos);
    }
    // The hub's own badge answers to skins and upgrades but not to solos: a single new solo lights
    // ButtonPowerups and leaves the hub's badge off.
    if (HubPaths::StoreNewItemArea.Exists())
        if (Gantry::Component* badge = HubPaths::StoreNewItemArea.Resolve())
            badge->SetEnabled(skins || upgrades);
}

// ---------------------------------------------------------------------------
// Roots

bool Shop::IsOverHub() const {
    // Uses the previous parent once detached, as FindHub does. With neither parent the answer is
    // true, so the plain slide animations are used.
    const UIController* parent = GetParent() != nullptr ? GetParent() : GetPreviousParent();
    return parent == nullptr || parent->GetScreenIdCode() == kScreenMainHub;
}

// Swaps "slideIn" for "slideIn2" when the store lies over a screen other than the hub; other names
// are played as given. The store's root is left out while its screen is not loaded, so an
// announcement animates the import root alone.
void Shop::PlayOnRoots(const char* name) {
    std::string animation = name;
    if (animation == "slideIn" && !IsOverHub()) animation = "slideIn2";
    if (ShopScreenLoaded())
        if (Gantry::Component* root = Root.Resolve()) root->PlayAnimation(animation.c_str(), true);
    if (Gantry::Component* root = ImportRoot.Resolve()) root->PlayAnimation(animation.c_str(), true);
    // Over the hub the hub's spotlights slide in with the store.
    if (animation == "slideIn")
        if (MainGameScreen* hub = FindHub()) hub->GetWidgets().ShowMenuSlider(false);
}

void Shop::SetRootsEnabled(bool enabled) {
    if (ShopScreenLoaded()) SetEnabled(Root, enabled);
    SetEnabled(ImportRoot, enabled);
}

void Shop::SetRootsInput(bool enabled) {
    if (ShopScreenLoaded()) SetInput(Root, enabled);
    SetInput(ImportRoot, enabled);
}

// Ends whatever an earlier visit left running, so a late slide-out cannot move the roots during
// the new slide-in.
void Shop::StopRootAnimations() {
    if (ShopScreenLoaded())
        if (Gantry::Component* root = Root.Resolve()) root->StopAllAnimations(true);
    if (Gantry::Component* root = ImportRoot.Resolve()) root->StopAllAnimations(true);
}

// ---------------------------------------------------------------------------
// Closing

bool Shop::Close() {
    // Calling this again is harmless and returns true. The open flag drops at once, while the rest
    // of the close waits for the slide-out: FinishCloseFromSequence runs when the sequence gets
    // there.
    if (!isOpen_) return true;
    isOpen_ = false;
    openedOnCategory_ = false;
    category_.clear();
    focusItem_.clear();
    importingNames_.clear();
    importComponents_.clear();
    // The tutorial moves on only with the spa bought: the steps after the
    // store send a tired musician into it.
    if (Tutorial() == kTutorialStore && BandModel::GetInstance()->GetStat("recspalevel") > 0) {
        // Posted while the stat is still 8; the step moves to 9 just after.
        EventBus::GetInstance()->Post("StoreLeakerPurchased", 0);
        BandModel::GetInstance()->SetStat("tutorial", kTutorialAfterStore);
    }
    RevealBoughtProps();
    MainGameScreen* hub = FindHub();
    // The second slide-out is for a store over another screen, and for an unlock in any case. The
    // hub's slider is put away only with the plain one, which matches PlayOnRoots showing it only
    // for "slideIn".
    const bool second = !IsOverHub() || unlockMode_;
    const char* animation = second ? "slideOut2" : "slideOut";
    if (!second && hub != nullptr) hub->GetWidgets().HideMenuSlider();
    sequence_->Clear();
    // An announcement has only the import root to move; the store moves its own. The end of the
    // animation then disables both.
    ComponentPath& root = IsAnnouncing() ? ImportRoot : Root;
    const size_t play = sequence_->AddAction(UISequenceActionType::PlayAnimation);
    sequence_->GetAction(play).SetComponent(RequireComponent(root));
    sequence_->GetAction(play).name = animation;
    // Holds the sequence until the animation has ended, so the callback does not take the screen
    // away in mid-slide.
    sequence_->GetAction(play).time = UISequenceAction::kUntilEnded;
    const size_t done = sequence_->AddAction(UISequenceActionType::Callback);
    sequence_->GetAction(done).callback = Gantry::Delegate0<void>(this, &Shop::FinishCloseFromSequence);
    sequence_->Start();
    if (!IsAnnouncing())
        if (auto* cash = CashValue.ResolveAs<ComponentRollingText>()) {
            cash->SetRollUpSound(-1);
            cash->SetRollDownSound(-1);
        }
    return true;
}

// Works whichever comes first, this callback or the report of the animation's end: the one that
// still finds a parent detaches the store, and the other skips that step. FinishClose runs from
// here in both cases.
void Shop::FinishCloseFromSequence() {
    // The slide-out's end detached the store; a screen without the animation
    // leaves it attached, so detach here too.
    if (GetParent() != nullptr) {
        SetRootsEnabled(false);
        UIController::Close();
    }
    FinishClose();
}

bool Shop::FinishClose() {
    // Looked up before the base class finishes, because the climb depends on the parent links and
    // the hub is needed at the very end.
    MainGameScreen* hubForReopen = FindHub();
    UIController::FinishClose();
    // The rows go with the screen; the items stay for the badges until the
    // next opening.
    ForgetEntries();
    // This row sits in the store screen's list, so the pointer must not outlive the screen; Build
    // makes a new one.
    comingSoonEntry_ = nullptr;
    // Closed however it was, the next opening is a plain one.
    importArrivedMode_ = unlockMode_ = revealInProgress_ = false;
    announcedName_.clear();
    keepParent_ = false;
    restorePending_ = false;
    // Removal is only queued, and the row pointers were dropped above, so none is left by the time
    // the screen goes.
    if (ShopScreenLoaded()) Gantry::UIManager::GetInstance().QueueScreenRemoval(kShopScreen);
    // Makes the next opening run Build again, which displays the screen anew and adds its
    // listeners.
    SetBuilt(false);
    // Opened from the challenge screen: that screen comes back.
    if (TakeReopenParent())
        if (MainGameScreen* hub = hubForReopen) ReopenChallenge(*hub);
    return false;
}

}  // namespace Tunemoor
