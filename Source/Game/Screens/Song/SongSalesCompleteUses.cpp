/*
 * Builds a flat table of the components and animations that the sales results screen relies on.
 * Each row holds the screen name, a component path passed through KeptUsePath, the expected
 * component type and, where one is named, an animation. Paths grow from a few prefixes: the
 * results panel, the record label popup beside it, and two chart level-up popups inside the panel.
 * Nothing is resolved or played here, so a path or animation renamed in the scene or in the
 * screen's code has to be changed here by hand.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"

namespace Tunemoor {

namespace {

// The same text as SongSalesComplete::kScreen, spelled a second time, so the two have to change
// together.
constexpr const char* kSongSalesCompleteUsesScreen = "SongSalesComplete";

}  // namespace

std::vector<ScreenUse> GetSongSalesCompleteUses() {
    const std::string panel = ".SongSalesComplete@NewSalesCompletePanel";
    const std::string label = ".SongSalesComplete@LabelBonus";
    // Both level-up popups extend the panel's prefix, so a change to the panel's path carries over
    // to them, while the label popup hangs directly off the screen root.
    const std::string popup1 = panel + "@ChartLevelUpPopupPanel";
    const std::string popup2 = panel + "@ChartLevelUpPopupPanel2";
    std::vector<ScreenUse> uses;
    // Without an animation the row asks for just the path and the type. A component with several
    // animations gets one row per animation, all with the same path.
    auto use = [&uses](const std::string& path, const char* type, const char* animation = nullptr) {
        uses.push_back({kSongSalesCompleteUsesScreen, KeptUsePath(path), type, animation});
    };
    // An animation name can belong to several components: slideInChartLevelUpPopup is listed for
    // the root, the panel and the first popup, and each needs its own row.
    for (const char* a :
         {"slideOut", "slideOut2", "slideInChartLevelUpPopup", "slideInChartLevelUpPopup2", "advanceSlide"})
        use(".SongSalesComplete", "ComponentVisual", a);
    for (const char* a :
         {"slideIn", "showCritical", "showCriticalRays", "slideInChartLevelUpPopup", "revealMuso", "hideMuso",
          "slideInChartLevelUpPopup2", "advanceSlide", "slideOutChartLevelUpPopup", "retractForChartLevelUp"})
        use(panel, "ComponentVisual", a);
    for (const char* a : {"slideInChartLevelUpPopup", "slideOutChartLevelUpPopup"})
        use(popup1, "ComponentVisual", a);
    // The second popup has its own slide-in name but shares the slide-out name with the first.
    for (const char* a : {"slideInChartLevelUpPopup2", "slideOutChartLevelUpPopup"})
        use(popup2, "ComponentVisual", a);
    use(panel + ".Blackout", "ComponentVisual", "fadeIn");
    use(panel + ".Clickable", "ComponentButtonPush");
    use(panel + "@FansValue", "ComponentRollingText");
    use(panel + "@CoinValue", "ComponentRollingText");
    use(panel + "@FansBox", "ComponentVisual", "showTotal");
    use(panel + "@CoinBox", "ComponentVisual", "showTotal");
    use(panel + "@DrinksValue", "ComponentText");
    use(panel + "@DayCountLabel", "ComponentText");
    use(panel + "@StarsRight", "ComponentVisual");
    use(panel + "@RecordLabel.Icon", "ComponentVisual");
    use(panel + "@MilestoneRecord1.Icon", "ComponentVisual");
    use(panel + "@MilestoneRecord2.Icon", "ComponentVisual");
    use(panel + "@SongName", "ComponentText");
    use(panel + "@ChartPos", "ComponentText");
    use(panel + "@ChartIcon", "ComponentTexture");
    for (const char* a : {"slideOKIn", "slideOKInCritical", "shineButton"})
        use(panel + "@OkButton", "ComponentButtonPush", a);
    use(panel + "@GenreLyricsCombo", "ComponentText");
    use(panel + "@ResultsArea", "ComponentVisual", "slideIn");
    use(panel + "@Collectibles.CoinArea.CoinChest.Locator", "ComponentVisual");
    use(panel + "@Collectibles.FameArea.Fame.Locator", "ComponentVisual");
    use(panel + "@Collectibles.FameArea.FameShadow.Locator", "ComponentVisual");
    use(panel + "@GenreIcon", "ComponentTexture");
    use(panel + "@GenreLyricsMatchIcon", "ComponentTexture");
    use(panel + "@Repeated", "ComponentVisual");
    use(panel + "@ChartArrowContainer", "ComponentVisual", "up");
    use(panel + "@ChartArrowContainer", "ComponentVisual", "down");
    use(panel + "@ChartArrowContainer.PositionsClimbedLabel", "ComponentText");
    use(panel + "@CriticalHit", "ComponentVisual", "showCritical");
    use(panel + "@CriticalHit@ComponentText", "ComponentText");
    use(panel + "@CriticalHit@DrinkArea.Drink.Locator", "ComponentVisual");
    use(panel + "@CriticalHit@DrinkArea.DrinkShadow.Locator", "ComponentVisual");
    use(panel + "@BackHolder", "ComponentVisual", "showCritical");
    use(panel + "@Back", "ComponentVisual");
    use(panel + "@Inset", "ComponentVisual");
    use(panel + "@ConfettiLocator", "ComponentVisual");
    // These names count from 1, giving LabelBonus1 to LabelBonus3.
    for (int i = 1; i <= 3; ++i)
        use(panel + "@LabelBonusArea@LabelBonus" + std::to_string(i) + ".Checkmark", "ComponentVisual");

    // The numbering of these names has gaps, so they are spelled out and cannot be generated by a
    // counter.
    for (const char* a :
         {"slideInLabelPopup", "slideOutLabelPopup", "slideInLabelPopup3", "slideOutLabelPopup2"})
        use(label, "ComponentVisual", a);
    use(label + "@Blackout", "ComponentVisual");
    use(label + ".LabelBonusPanel", "ComponentVisual", "slideIn");
    use(label + ".Clickable", "ComponentButtonPush");
    for (const char* a : {"slideInLabelPopup3", "slideOutLabelPopup", "shineButton"})
        use(label + ".LabelBonusPanel@OkButton", "ComponentButtonPush", a);
    use(label + ".LabelBonusPanel@OkButton.ComponentText", "ComponentText");
    use(label + ".LabelBonusPanel@OkButton.shineContainer", "ComponentVisual");
    use(label + ".LabelBonusPanel@SpeechBubble", "ComponentVisual", "grow");
    use(label + ".LabelBonusPanel@SpeechBubble", "ComponentVisual", "shrink");
    use(label + ".LabelBonusPanel@SpeechBubble.Text", "ComponentText");
    use(label + ".LabelBonusPanel@ComponentScene", "ComponentScene");
    use(label + "@Stinger.Background@Label", "ComponentText");
    use(label + "@Stinger.Background@Icon", "ComponentTexture");

    use(popup1 + ".Background", "ComponentTexture");
    use(popup1 + "@OkButton", "ComponentButtonPush", "shineButton");
    // One area per band size, each with as many musician slots as its number: BandArea4 has
    // MusoArea_0 to MusoArea_3, BandArea6 goes up to MusoArea_5. The slots count from 0, the areas
    // from 4. With three rows per slot and one per area this adds 3 + 3 * (4 + 5 + 6) = 48 rows.
    for (int n = 4; n <= 6; ++n) {
        const std::string area = popup1 + ".BandArea" + std::to_string(n);
        use(area, "ComponentVisual");
        for (int i = 0; i < n; ++i) {
            const std::string muso = area + "@MusoArea_" + std::to_string(i);
            use(muso, "ComponentVisual", "revealMuso");
            use(muso + ".Musician", "ComponentTexture");
            use(muso + ".SpotlightArea.Spotlight", "ComponentTexture");
        }
    }
    use(popup1 + "@TrophyArea", "ComponentVisual", "showTrophy");
    use(popup1 + "@TrophyArea@TrophyImage", "ComponentTexture");
    use(popup2 + ".Background", "ComponentTexture");
    use(popup2 + "@OkButton", "ComponentButtonPush");
    use(popup2 + "@OkButtonText", "ComponentText");
    use(popup2 + "@Glow", "ComponentTexture");
    use(popup2 + ".Stage1.Icon", "ComponentTexture");
    use(popup2 + ".Stage1.Text", "ComponentText");
    use(popup2 + ".Stage2.Text1", "ComponentText");
    use(popup2 + ".Stage2.Text2", "ComponentText");
    use(popup2 + ".Stage2.Award.Icon", "ComponentTexture");
    use(popup2 + ".Stage2.Award.Icon2", "ComponentTexture");
    // Listed after the popups but found under the panel itself, not under either popup.
    use(panel + "@Number1Stinger", "ComponentText");
    return uses;
}

}  // namespace Tunemoor
