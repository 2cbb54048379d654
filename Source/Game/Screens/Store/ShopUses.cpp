/*
 * Builds the flat list of components and animations that two screens, "Shop" and "Import", draw
 * on, as rows of screen, component path, component type and animation name. GetShopUses has no
 * inputs and no state: it composes path prefixes, then appends rows, shop rows first apart from
 * the Import rows mixed into the opening loop, and returns the vector. A row carries one
 * animation, so a component with several gets several rows, and a null name marks a component
 * listed without one. The paths and type names are plain text the compiler can't check, so a
 * change in the layouts has to be repeated here by hand.
 */
#include <string>
#include <string_view>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Store/Shop.h"

namespace Tunemoor {

namespace {

// These two strings fill the first field of the rows. The paths repeat the same word after a
// leading dot, so the pair must agree: a kShop row starts its path with ".Shop", a kImport row
// with ".Import".
constexpr const char* kShop = "Shop";
constexpr const char* kImport = "Import";

}  // namespace

// Rows are appended in a fixed order and nothing is merged or checked for duplicates. A component
// with two animations, such as the category buttons below, therefore appears twice under the same
// path.
std::vector<ScreenUse> GetShopUses() {
    // The prefixes nest: clipper extends floating, area extends clipper and proto extends area.
    // Renaming one container means changing one string here. For example, proto comes out as
    // ".Shop.CenterAnchor.FloatingContainer.Clipper.ItemListArea.ItemProto".
    const std::string floating = ".Shop.CenterAnchor.FloatingContainer";
    const std::string clipper = floating + ".Clipper";
    const std::string area = clipper + ".ItemListArea";
    const std::string proto = area + ".ItemProto";
    const std::string popup = ".Import.CenterAnchor.ShopPopup";
    const std::string screen = popup + ".ShopPopupScreen";
    std::vector<ScreenUse> uses;
    // Ten animation names, shared by both screens save one: the loop gives ten Shop rows and nine
    // Import rows. The name is wrapped in a string_view for the test below so that the characters
    // are compared and not the pointers.
    for (const char* a : {"slideIn", "slideIn2", "slideOut", "slideOut2", "hideButtons", "showButtons",
                          "showTabs", "showList", "hideListSameCategory", "hideListForPurchase"}) {
        uses.push_back({kShop, ".Shop", "ComponentVisual", a});
        // The overlay has no list to rebuild: its end would rebuild the list a
        // second time, closing the row just opened for a returning item.
        if (std::string_view(a) != "hideListSameCategory")
            uses.push_back({kImport, ".Import", "ComponentVisual", a});
    }
    uses.push_back({kShop, ".Shop@Shines", "ComponentVisual", "continueShine"});
    uses.push_back({kShop, KeptUsePath(floating), "ComponentVisual", nullptr});
    uses.push_back({kShop, KeptUsePath(clipper), "ComponentVisual", nullptr});
    uses.push_back({kShop, KeptUsePath(area), "ComponentVisual", "hideList"});
    uses.push_back({kShop, KeptUsePath(area + ".ItemList"), "ComponentVEKList", "pulse"});
    uses.push_back({kShop, KeptUsePath(area + ".ItemListRecycling"), "ComponentRecyclingList", nullptr});
    uses.push_back({kShop, KeptUsePath(area + ".Scrollbar"), "ComponentVEKListScrollbar", nullptr});
    // The row template is listed once for each of its four animations; its inner components follow
    // from the table below.
    for (const char* a : {"expand", "collapse", "setupForIAP", "setupForNonIAP"})
        uses.push_back({kShop, KeptUsePath(proto), "ComponentVEKListItem", a});
    // First column: the path below the item template, beginning with its own '.' or '@' because it
    // is glued to proto without a separator. Second column: the component type. A new entry
    // without that leading character would run into "ItemProto" and name nothing.
    const char* const parts[][2] = {
        {"@ItemName", "ComponentText"},
        {"@ItemDescription", "ComponentText"},
        {"@IconForeground", "ComponentTexture"},
        {"@IconBackground", "ComponentVisual"},
        {"@NewItemArea", "ComponentVisual"},
        {"@EquippedLabel", "ComponentVisual"},
        {"@ItemPrice", "ComponentText"},
        {"@ItemPrice@CoinTexture", "ComponentVisual"},
        {"@SalesLayerProto", "ComponentVisual"},
        {"@SalesLayerProto@SavingsLabel", "ComponentText"},
        {"@SalesLayerProto.ItemPrice_2", "ComponentText"},
        {"@ClockTex", "ComponentVisual"},
        {"@ArrowTexture", "ComponentVisual"},
        {"@BuyButton", "ComponentButtonPush"},
        {"@EquipButton", "ComponentButtonPush"},
        {"@GetCoinButton", "ComponentButtonPush"},
        {"@RestoreButton", "ComponentButtonPush"},
        {"@HurryCapsule", "ComponentVisual"},
        {"@HurryCapsule@Time", "ComponentText"},
        {"@HurryCapsule@AddDrinksButton", "ComponentButtonPush"},
        {"@HurryCapsule@AddDrinksButton.Text", "ComponentText"},
        {"@AddDrinksButton.JumpingDrink.DrinkTex", "ComponentMusicianDragDropArea"},
        {"@AddDrinksButton.JumpingDrink.bezierLocator1", "ComponentVisual"},
        {"@AddDrinksButton.JumpingDrink.bezierLocator2", "ComponentVisual"},
        {"@AddDrinksButton.JumpingDrink.bezierLocator3", "ComponentVisual"},
    };
    for (const auto& part : parts) uses.push_back({kShop, KeptUsePath(proto + part[0]), part[1], nullptr});
    // Three rows per category button: the button with "pulse", the same button with "pressed", and
    // its "@NewItemArea" badge without an animation. A ninth button needs just its id added to
    // this list.
    for (const char* b : {"ButtonSkins", "ButtonUpgrades", "ButtonSpecial", "ButtonDrinks", "ButtonCoinsInsp",
                          "ButtonGear", "ButtonMusos", "ButtonPowerups"}) {
        uses.push_back({kShop, KeptUsePath(clipper + "." + b), "ComponentButtonPush", "pulse"});
        uses.push_back({kShop, KeptUsePath(clipper + "." + b), "ComponentButtonPush", "pressed"});
        uses.push_back({kShop, KeptUsePath(clipper + "." + b + "@NewItemArea"), "ComponentVisual", nullptr});
    }
    uses.push_back({kShop, KeptUsePath(clipper + "@ComingSoonArea"), "ComponentVisual", nullptr});
    uses.push_back({kShop, KeptUsePath(clipper + "@LoadingSpinner"), "ComponentVisual", "fadeIn"});
    uses.push_back({kShop, KeptUsePath(floating + ".HeaderArea.BackButton"), "ComponentButtonPush", nullptr});
    uses.push_back({kShop, KeptUsePath(floating + ".HeaderArea.ExitButton"), "ComponentButtonPush", nullptr});
    uses.push_back({kShop, KeptUsePath(floating + ".HeaderArea.AvailableCashArea.Value"),
                    "ComponentRollingText", nullptr});
    uses.push_back({kShop, ".Shop@HeaderArea@AvailableCashArea@Icon", "ComponentVisual", nullptr});
    for (const char* a : {"reset", "showTabs", "hideTabs"})
        uses.push_back({kShop, KeptUsePath(floating + ".Filters"), "ComponentVisual", a});
    // The first tab's id has no underscore while the numbered ones do, so the ids are spelled out
    // and not built from a counter.
    for (const char* t : {"TabAll", "Tab_0", "Tab_1", "Tab_2", "Tab_3", "Tab_4", "Tab_5"})
        uses.push_back(
            {kShop, KeptUsePath(floating + ".Filters.Skins." + t), "ComponentButtonPush", "pressed"});

    for (const char* a : {"reveal", "revealVip", "hide", "setupDefault", "setupCharacterPack"})
        uses.push_back({kImport, KeptUsePath(popup), "ComponentVisual", a});
    uses.push_back({kImport, KeptUsePath(screen + ".TitleLabel"), "ComponentText", nullptr});
    uses.push_back({kImport, KeptUsePath(screen + ".ConfirmButton"), "ComponentButtonPush", nullptr});
    uses.push_back(
        {kImport, KeptUsePath(screen + ".IconGeneric.IconForeground"), "ComponentTexture", nullptr});
    uses.push_back({kImport, KeptUsePath(screen + ".ItemName"), "ComponentText", nullptr});
    uses.push_back({kImport, KeptUsePath(screen + ".Collectibles"), "ComponentVisual", nullptr});
    // These paths hang directly under ".Import", not under the popup prefix. The std::string
    // around ".Import" is needed because two plain character pointers can't be joined with '+'.
    for (const char* locator :
         {"@CoinArea.CoinChest.Locator", "@CoinArea.CoinChestShadow.Locator", "@CoinArea.Coins.Coin_9",
          "@InspiradoArea.Inspirado.Locator", "@InspiradoArea.InspiradoShadow.Locator",
          "@DrinksArea.Drinks.Locator", "@DrinksArea.DrinksShadow.Locator"})
        uses.push_back({kImport, KeptUsePath(std::string(".Import") + locator), "ComponentVisual", nullptr});
    uses.push_back({kImport, ".Import@IAPErrorDialog", "ComponentVisual", "shineButton"});
    uses.push_back({kImport, ".Import@IAPErrorDialog.TryAgainButton", "ComponentButtonPush", nullptr});
    uses.push_back({kImport, ".Import@IAPErrorDialog.CancelButton", "ComponentButtonPush", nullptr});
    return uses;
}

}  // namespace Tunemoor
