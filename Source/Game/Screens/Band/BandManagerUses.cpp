/*
 * Builds a flat list of the components the band manager screen relies on, each with its path,
 * expected type and, where one is named, an animation. Paths come from the shared handles or are
 * made by adding child suffixes to them, so a moved handle carries its children along. The
 * function reads no component and changes nothing on screen. The suffixes are written out by hand,
 * so they have to be kept in step with the lookups in the screen's code.
 */
#include <string>

#include "Source/Game/Screens/Band/BandManagerPaths.h"
#include "Source/Game/Screens/Common/ScreenUses.h"

namespace Tunemoor {

namespace {

constexpr const char* kScreen = "BandManager";

}  // namespace

std::vector<ScreenUse> GetBandManagerUses() {
    using namespace BandManagerPaths;
    std::vector<ScreenUse> uses;
    // Most child paths are temporary strings, so the entry stores what KeptUsePath returns, not
    // the argument itself. A null animation means the entry asks for the component alone.
    auto use = [&uses](const std::string& path, const char* type, const char* animation = nullptr) {
        uses.push_back({kScreen, KeptUsePath(path), type, animation});
    };
    auto handle = [&use](ComponentPath& path, const char* type, const char* animation = nullptr) {
        use(path.GetPath(), type, animation);
    };
    // An entry holds one animation, so a component that plays several is listed once for each: six
    // entries for Root here.
    for (const char* a : {"slideIn", "slideOut", "dismissForward", "dismissBack", "hide", "unhide"})
        handle(Root, "ComponentVisual", a);
    handle(FloatingContainer, "ComponentVisual");
    handle(HirePanel, "ComponentVisual");
    handle(ContactsPanel, "ComponentVisual");
    handle(VipPanel, "ComponentVisual");
    handle(HireFirePanel, "ComponentVisual", "fadeIn");
    handle(HireFirePanel, "ComponentVisual", "fadeOut");
    handle(MusicianImage, "ComponentMusicianDragDropArea");
    handle(TitleLabel, "ComponentText");
    handle(SubTitleLabel, "ComponentText");
    handle(OKButton, "ComponentButtonPush");
    handle(OKText, "ComponentText");
    handle(CancelButtonX, "ComponentButtonPush");
    handle(Coin, "ComponentVisual");
    handle(CoinLabel, "ComponentText");
    handle(SpeechBubble, "ComponentVisual", "fadeInAndOut");
    handle(BubbleText, "ComponentText");
    handle(HeaderArea, "ComponentVisual");
    handle(Title, "ComponentText");
    handle(BandName, "ComponentText");
    handle(AvailableCashArea, "ComponentVisual", "hideCash");
    handle(AvailableCashArea, "ComponentVisual", "showCash");
    handle(CashValue, "ComponentRollingText");
    handle(AvailableDrinksArea, "ComponentVisual", "hideDrinks");
    handle(AvailableDrinksArea, "ComponentVisual", "showDrinks");
    handle(DrinksValue, "ComponentRollingText");
    handle(BackButton, "ComponentButtonPush");
    handle(ContactsList, "ComponentVEKList", "pulse");
    handle(VipLoungeList, "ComponentVEKList");
    for (const char* a : {"expand", "collapse"}) handle(ContactTemplate, "ComponentVEKListItem", a);
    // The details fade, not the row: a row posed at the end of its own fade was never seen.
    for (const char* a : {"fadeIn", "fadeOut"})
        use(ContactTemplate.GetPath() + "@HiddenItems", "ComponentVisual", a);
    handle(VipFloorTemplate, "ComponentVisual");
    handle(NoContactsReminder, "ComponentText");
    // The two reminders have the same layout, so each gives three entries: itself, its text and
    // its store button.
    for (ComponentPath* reminder : {&ContactsNoMoreAuditions, &HireNoMoreAuditions}) {
        handle(*reminder, "ComponentVisual");
        use(reminder->GetPath() + "@Text", "ComponentText");
        use(reminder->GetPath() + "@GoToStore", "ComponentButtonPush");
    }
    handle(AuditionButtons, "ComponentVisual", "hideButtons");
    for (int i = 0; i < 6; ++i) {
        // The digit is joined straight to the handle's path, giving names that end in 0 to 5. This
        // differs from the band slots below, where "." and a number select a child.
        const std::string button = AuditionType.GetPath() + std::to_string(i);
        use(button, "ComponentButtonPush");
        use(button + "@AuditionTypeLabel", "ComponentText");
        use(button + "@CostLabel", "ComponentText");
        use(button + "@GetCoin", "ComponentVisual");
        use(button + "@CoinTexture", "ComponentTexture");
    }
    handle(AuditionTimer, "ComponentVisual", "fadeInList");
    handle(TimerType, "ComponentText");
    handle(TimerTime, "ComponentText");
    handle(HurryButton, "ComponentButtonPush");
    use(HurryButton.GetPath() + "@Count", "ComponentText");
    use(HurryButton.GetPath() + "@JumpingDrink@DrinkTex", "ComponentMusicianDragDropArea");
    // These locators are numbered from 1, so the suffixes run from bezierLocator1 to
    // bezierLocator3, unlike the other numbered components here, which start at 0.
    for (int i = 1; i <= 3; ++i)
        use(HurryButton.GetPath() + "@JumpingDrink@bezierLocator" + std::to_string(i), "ComponentVisual");
    handle(GetDrinksButton, "ComponentButtonPush");
    handle(MyBandPanel, "ComponentVisual", "test");
    handle(BandMemberGroup, "ComponentVisual", "showBand");
    handle(ButtonGroup, "ComponentVisual", "slideIn");
    handle(ButtonGroup, "ComponentVisual", "slideOut");
    // VIP, Hire and Contacts each need the "Shine" animation; Back, listed next, is required as a
    // plain button.
    for (ComponentPath* button : {&VIP, &Hire, &Contacts}) handle(*button, "ComponentButtonPush", "Shine");
    handle(Back, "ComponentButtonPush");
    handle(DetailsWindow, "ComponentVisual", "slideIn");
    handle(DetailsWindow, "ComponentVisual", "slideOut");
    handle(CloseButton, "ComponentButtonPush");
    handle(SwapPanel, "ComponentVisual");
    handle(BandPicker, "ComponentPicker");
    handle(BandPrototype, "ComponentVisual");
    handle(VIPPicker, "ComponentPicker");
    handle(VIPPrototype, "ComponentVisual");
    handle(SwapButton, "ComponentButtonPush");
    handle(Shines, "ComponentVisual", "continueShine");

    // Each name carries its own "@", so it can be added to any parent path without a separator.
    // The same five serve the band slots, the details window and the contact rows.
    const char* const ratings[] = {"@Writing", "@Creativity", "@Melody", "@Rhythm", "@Polish"};
    // Adds four entries: the group itself and the Star texture in its children 0, 1 and 2. For a
    // group "X" the last path is "X.2.Star".
    auto starGroup = [&use](const std::string& group) {
        use(group, "ComponentVisual");
        for (int j = 0; j < 3; ++j) use(group + "." + std::to_string(j) + ".Star", "ComponentTexture");
    };
    // Each slot gives twelve entries: the button, its image, the attribute group, five ratings and
    // four for the stars, so the six slots add 72.
    for (int i = 0; i < 6; ++i) {
        const std::string slot = BandMemberGroup.GetPath() + "." + std::to_string(i);
        use(slot, "ComponentButtonPush");
        use(slot + ".Image", "ComponentTexture");
        use(slot + ".AttributeGroup", "ComponentVisual");
        for (const char* r : ratings) use(slot + ".AttributeGroup" + r, "ComponentAbilityRating");
        starGroup(slot + ".StarGroup");
    }
    const std::string details = DetailsWindow.GetPath();
    use(details + "@Name", "ComponentText");
    use(details + ".Image", "ComponentTexture");
    starGroup(details + "@StarGroup");
    // In the details window a rating is a text called Value below the rating's name, as in
    // "@Writing@Value", while slots and contact rows use rating components.
    for (const char* r : ratings) use(details + r + "@Value", "ComponentText");
    use(details + "@Quote", "ComponentText");
    use(details + "@Genre", "ComponentText");
    use(details + "@FireButton", "ComponentButtonPush");
    use(details + "@FireButton.Label", "ComponentText");
    use(details + "@TrainButton", "ComponentButtonPush");

    // Rows are described through their template, so one set of entries stands for the layout of a
    // contact row however many contacts there are.
    const std::string contact = ContactTemplate.GetPath();
    use(contact + "@Background", "ComponentTexture");
    use(contact + "@HireButton", "ComponentButtonPush");
    use(contact + "@HireButton.Text", "ComponentText");
    use(contact + "@GetCoinButton", "ComponentButtonPush");
    use(contact + "@Cost", "ComponentText");
    use(contact + "@NewStickerArea", "ComponentVisual", "hideSticker");
    use(contact + "@TimerQuoteHolder", "ComponentVisual", "jiggle");
    use(contact + "@TimerQuoteHolder@TimerQuote", "ComponentText");
    use(contact + "@Time", "ComponentText");
    use(contact + "@Name", "ComponentText");
    use(contact + "@MusicianImage", "ComponentTexture");
    use(contact + "@HiddenItems", "ComponentVisual");
    use(contact + "@HiddenItems.Quote", "ComponentText");
    use(contact + "@HiddenItems.GenreFavourite", "ComponentText");
    use(contact + "@StatsGroup", "ComponentVisual");
    for (const char* r : ratings) use(contact + "@StatsGroup" + r, "ComponentAbilityRating");
    starGroup(contact + "@StarGroup");

    // CreateVipFloor clones this template for each lounge floor, so a child missing here would be
    // missing from every floor.
    const std::string floor = VipFloorTemplate.GetPath();
    for (int i = 0; i < 6; ++i) {
        // Must match the path VipPlace builds, "@MusicianGroup." and the place number. A place
        // gives six entries: the button, the picture and four for its stars.
        const std::string place = floor + "@MusicianGroup." + std::to_string(i);
        use(place, "ComponentButtonPush");
        use(place + "@MusicianImage", "ComponentTexture");
        starGroup(place + "@StarGroup");
    }
    use(floor + "@PurchaseFloorOverlay", "ComponentVisual");
    use(floor + "@PurchaseFloorOverlay@ComponentText", "ComponentText");
    use(floor + "@LightGlows", "ComponentVisual");
    use(floor + "@PurchaseFloorButton", "ComponentButtonPush");
    use(floor + "@PurchaseFloorButton.Text", "ComponentText");
    use(floor + "@PurchaseFloorButton@PlusTex", "ComponentTexture");

    // FillPicker clones these two prototypes and looks for exactly these children in each clone,
    // the picture area and the star group.
    for (ComponentPath* prototype : {&BandPrototype, &VIPPrototype}) {
        use(prototype->GetPath() + "@MusicianImageArea", "ComponentTexture");
        starGroup(prototype->GetPath() + "@StarGroup");
    }
    // What each picker finds beside it ("^@MusicianName" and "^@AttributeGroup").
    for (const char* side : {"@BandSide", "@VipSide"}) {
        // The paths start from SwapPanel and name the side, whereas ShowPicked reaches the same
        // components from the picker. If a side is renamed, this list has to follow even though
        // that lookup does not mention it.
        use(SwapPanel.GetPath() + side + "@MusicianName", "ComponentText");
        use(SwapPanel.GetPath() + side + "@AttributeGroup", "ComponentVisual");
    }
    return uses;
}

}  // namespace Tunemoor
