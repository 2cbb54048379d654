/*
 * Builds the table of interface components that the hub's popups, pickups and sales tickers rely
 * on, one row for each pairing of a screen, a component path, a component type and an optional
 * animation. The popup rows are written out in full, while the counter, pickup and ticker rows are
 * joined from HubPaths when the function runs, so a path changed there carries through to them.
 * Numbered sprites and repeated ticker parts are added by loops after the fixed rows. Nothing is
 * cached here: each call assembles a fresh vector and returns it by value.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Hub/HubPaths.h"

namespace Tunemoor {

namespace {

// Screen name for the rows joined from HubPaths that belong to the sales ticker; the popup rows
// spell their screen name inline instead.
constexpr const char* kHubPopupUsesMain = "mainscreen";
constexpr const char* kHubPopupUsesHud = "PlayerAttributes";

}  // namespace

// A component that plays two animations takes two rows, as Royalties.RoyaltiesPopup does for
// slideIn and slideOut, because a row holds a single animation. A null animation means the row
// names none. When a popup starts using another component or animation, its row has to be added
// here by hand, since nothing in this function derives it from the popup's code.
std::vector<ScreenUse> GetHubPopupUses() {
    std::vector<ScreenUse> uses = {
        {"Royalties", "Royalties", "Component", nullptr},
        {"Royalties", "Royalties.RoyaltiesPopup", "ComponentVisual", "slideIn"},
        {"Royalties", "Royalties.RoyaltiesPopup", "ComponentVisual", "slideOut"},
        {"Royalties", "Royalties.RoyaltiesPopup.RoyaltiesPopupPanel@CashRoyalties", "ComponentText", nullptr},
        {"Royalties", "Royalties.RoyaltiesPopup.RoyaltiesPopupPanel@RoyaltiesIcon", "ComponentVisual",
         nullptr},
        {"Royalties", "Royalties.RoyaltiesPopup.RoyaltiesPopupPanel@RoyaltiesLabel", "ComponentText",
         "popText"},
        {"Royalties", "Royalties.RoyaltiesPopup.RoyaltiesPopupPanel.OkButton", "ComponentButtonPush",
         nullptr},
        {"Royalties", "Royalties.RoyaltiesPopup.RoyaltiesPopupPanel.OkButton.ComponentText", "ComponentText",
         nullptr},

        {"RetentionRewards", "RetentionRewards@CenterAnchor", "ComponentVisual", "slideIn"},
        {"RetentionRewards", "RetentionRewards@CenterAnchor", "ComponentVisual", "slideOut"},
        {"RetentionRewards", "RetentionRewards@CenterAnchor.RewardsPopupPanel.RewardsText", "ComponentText",
         nullptr},
        {"RetentionRewards", "RetentionRewards@CenterAnchor.RewardsPopupPanel.RewardsIcon",
         "ComponentTexture", nullptr},
        {"RetentionRewards", "RetentionRewards@CenterAnchor.RewardsPopupPanel.RewardsLabel", "ComponentText",
         nullptr},
        {"RetentionRewards", "RetentionRewards@CenterAnchor@OkButton", "ComponentButtonPush", nullptr},

        {"ViralEvents", "ViralEvents@replicaIcon", "ComponentTexture", "scaleToTickerSizeWithThumbs"},
        {"ViralEvents", "ViralEvents@replicaIcon", "ComponentTexture", "scaleToTickerSizeWithMuso"},
        {"ViralEvents", "ViralEvents.ViralEventPopup", "ComponentVisual", "slideIn"},
        {"ViralEvents", "ViralEvents.ViralEventPopup", "ComponentVisual", "slideOut"},
        {"ViralEvents", "ViralEvents.ViralEventPopup.Blackout", "ComponentVisual", nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralEventFilterClickable", "ComponentVisual", nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralEventPopupPanel", "ComponentVisual", "slideOut"},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralEventPopupPanel@ViralEventLabel", "ComponentText",
         nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralEventPopupPanel.OkButton", "ComponentButtonPush",
         nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralEventPopupPanel@charImage", "ComponentTexture",
         nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralEventPopupPanel@assImage", "ComponentTexture",
         nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralEventPopupPanel@thumbsImage", "ComponentTexture",
         nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralHitEventPopupPanel", "ComponentVisual", "slideOut"},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralHitEventPopupPanel.SlamItButton",
         "ComponentButtonPush", nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralHitEventPopupPanel.SlamItButton.plus",
         "ComponentVisual", nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralHitEventPopupPanel.SlamItButton.ComponentText1",
         "ComponentText", nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralHitEventPopupPanel.SlamItButton.ComponentText2",
         "ComponentText", nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralHitEventPopupPanel.OkButton", "ComponentButtonPush",
         nullptr},
        {"ViralEvents", "ViralEvents.ViralEventPopup.ViralHitEventPopupPanel@ViralEventLabel",
         "ComponentText", nullptr},

        {kHubPopupUsesHud, KeptUsePath(HubPaths::CoinArea.GetPath() + ".CoinChest"),
         "ComponentMusicianDragDropArea", nullptr},
        {kHubPopupUsesHud, KeptUsePath(HubPaths::CashButton.GetPath() + "@Icon"), "ComponentVisual", nullptr},
        {kHubPopupUsesHud, KeptUsePath(HubPaths::DrinkCounter.GetPath() + "@Icon"), "ComponentVisual",
         nullptr},
        {kHubPopupUsesHud, KeptUsePath(HubPaths::DrinksArea.GetPath() + ".Drinks"),
         "ComponentMusicianDragDropArea", nullptr},
        {kHubPopupUsesHud, KeptUsePath(HubPaths::DrinksArea.GetPath() + ".DrinksShadow"),
         "ComponentMusicianDragDropArea", nullptr},
        // The pickups' sprite slots host the sprites they fly.
        {kHubPopupUsesHud, KeptUsePath(HubPaths::FameArea.GetPath() + ".Fame"),
         "ComponentMusicianDragDropArea", nullptr},
        {kHubPopupUsesHud, KeptUsePath(HubPaths::InspiradoArea.GetPath() + ".Inspirado"),
         "ComponentMusicianDragDropArea", nullptr},
        {kHubPopupUsesHud, KeptUsePath(HubPaths::InspiradoArea.GetPath() + ".InspiradoShadow"),
         "ComponentMusicianDragDropArea", nullptr},
    };
    // Adds Coin_0 to Coin_9. The bound is a literal that matches HubPickups::kCoinSprites, so a
    // change to the number of coin sprites has to be made in both places. The joined string is a
    // temporary that dies with the statement, which is why it goes through KeptUsePath rather than
    // straight into the row.
    for (int i = 0; i < 10; ++i)
        uses.push_back({kHubPopupUsesHud,
                        KeptUsePath(HubPaths::CoinArea.GetPath() + ".Coins.Coin_" + std::to_string(i)),
                        "ComponentMusicianDragDropArea", nullptr});

    // Base for the remaining paths. The rows describe the parts of the one prototype, so their
    // number doesn't grow with the tickers on show.
    const std::string ticker = HubPaths::SalesTickerPrototype.GetPath();
    // Both animations belong to the ticker's root component. The pointers taken from this list
    // stay valid in the rows after the loop, because string literals live as long as the program.
    for (const char* animation : {"up", "down"})
        uses.push_back({kHubPopupUsesMain, KeptUsePath(ticker), "ComponentVisual", animation});
    // goViral is listed on the SliderArea child, not on the root that carries up and down.
    uses.push_back({kHubPopupUsesMain, KeptUsePath(ticker + ".SliderArea"), "ComponentVisual", "goViral"});
    // Each suffix brings its own leading separator, a dot or an at sign, because the loop below
    // joins it to the ticker path with nothing in between. A suffix without one would run into the
    // ticker's name and give a different path.
    const struct {
        const char* path;
        const char* type;
    } parts[] = {
        {".SliderArea.Contents.ClickableArea", "ComponentButtonPush"},
        {".SliderArea.Contents.Icon", "ComponentTexture"},
        {".SliderArea.Contents.Icon.ChartPosLabel", "ComponentText"},
        {".SliderArea.Contents.UnitsSold", "ComponentText"},
        {".SliderArea.Contents.LocatorBlueSparks", "ComponentVisual"},
        {".SliderArea.Contents.LocatorOrangeSparks", "ComponentVisual"},
        {"@Title", "ComponentText"},
        {"@HitText", "ComponentText"},
        {"@ViralStar", "ComponentVisual"},
    };
    // These parts are listed for their type alone, so the animation is null; a part that needs one
    // gets its own row, as SliderArea does above.
    for (const auto& part : parts)
        uses.push_back({kHubPopupUsesMain, KeptUsePath(ticker + part.path), part.type, nullptr});
    // Good and bad event textures come in matching sets of six, numbered 0 to 5, so one index
    // serves both: i = 5 adds tex_event_good_5 and tex_event_bad_5 as the last pair.
    for (int i = 0; i < 6; ++i) {
        uses.push_back({kHubPopupUsesMain,
                        KeptUsePath(ticker + ".SliderArea.Contents.Icon.IconEvents.Good.tex_event_good_" +
                                    std::to_string(i)),
                        "ComponentTexture", nullptr});
        uses.push_back({kHubPopupUsesMain,
                        KeptUsePath(ticker + ".SliderArea.Contents.Icon.IconEvents.Bad.tex_event_bad_" +
                                    std::to_string(i)),
                        "ComponentTexture", nullptr});
    }
    return uses;
}

}  // namespace Tunemoor
