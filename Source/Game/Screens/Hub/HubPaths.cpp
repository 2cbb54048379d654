/*
 * Defines the hub's component paths as global objects, each either a literal root or an earlier
 * path extended by a suffix. They are built during static initialization, from top to bottom, so a
 * base must be defined above every path that uses it. Changing a base's text therefore changes all
 * paths derived from it. Code elsewhere that runs during static initialization cannot count on
 * these objects being built yet.
 */
#include "Source/Game/Screens/Hub/HubPaths.h"

namespace Tunemoor::HubPaths {

namespace {
// The suffixes in this file bring their own leading "." or "@", and the two are not
// interchangeable: each must match the path the component really has.
ComponentPath With(const ComponentPath& base, const char* suffix) {
    return ComponentPath::ComponentPathWithSuffix(base, suffix);
}
}  // namespace

ComponentPath PlayerAttributes(".PlayerAttributes");
// Written out in full and not derived from PlayerAttributes, so a change to that root has to be
// repeated here, in Collectibles and in SpotlightsLocator.
ComponentPath Buckets(".PlayerAttributes.BucketsContainer");
ComponentPath FameButton = With(Buckets, ".FameButton");
ComponentPath CashButton = With(Buckets, ".CashButton");
ComponentPath InspiradoButton = With(Buckets, ".InspiradoButton");
ComponentPath DrinkCounter = With(Buckets, ".EnergyDrinkCounter");
// The three plus paths share the suffix ".Plus" and differ only in their base button.
ComponentPath CashPlus = With(CashButton, ".Plus");
ComponentPath InspiradoPlus = With(InspiradoButton, ".Plus");
ComponentPath DrinkPlus = With(DrinkCounter, ".Plus");
ComponentPath FameText = With(FameButton, ".FameText");
ComponentPath CashText = With(CashButton, ".CashText");
ComponentPath InspiradoText = With(InspiradoButton, ".InspiradoText");
ComponentPath DrinkText = With(DrinkCounter, ".EnergyDrinkText");
// The hint paths form a chain: the filter hangs from the fame button, the pane from the filter and
// the text from the pane. Renaming one link moves those after it.
ComponentPath FanHintFilter = With(FameButton, "@FanHintFilter");
ComponentPath FansHintPane = With(FanHintFilter, "@FansHintPane");
ComponentPath FanHintText = With(FansHintPane, "@FanHintText");
ComponentPath CashDoubler = With(CashButton, ".Doubler");
ComponentPath InspiradoDoubler = With(InspiradoButton, ".Doubler");
ComponentPath RoyaltiesArea = With(CashButton, ".RoyaltiesArea");
// One suffix can span several levels. The whole path reads
// ".PlayerAttributes.BucketsContainer.CashButton.RoyaltiesArea.Slider.CashBox.RoyaltyText".
ComponentPath RoyaltyText = With(RoyaltiesArea, ".Slider.CashBox.RoyaltyText");
ComponentPath Collectibles(".PlayerAttributes.Collectibles");
ComponentPath CoinArea = With(Collectibles, ".CoinArea");
ComponentPath FameArea = With(Collectibles, ".FameArea");
ComponentPath InspiradoArea = With(Collectibles, ".InspiradoArea");
ComponentPath DrinksArea = With(Collectibles, ".DrinksArea");
ComponentPath SpotlightsLocator(".PlayerAttributes.Spotlights.SpotlightsLocator");

ComponentPath MainScreen(".mainscreen");
ComponentPath StingerText = With(MainScreen, "@StingerText");
ComponentPath DebugBuildNumberText = With(MainScreen, "@DebugBuildNumberText");
ComponentPath LoadingSpinner = With(MainScreen, "@LoadingSpinner");
ComponentPath HomeButtonTab = With(MainScreen, "@HomeButtonTab");
// Ends in the same component name as HideTickersPush; only the base tells the two apart.
ComponentPath HomeButtonPush = With(HomeButtonTab, ".ComponentButtonPush");
ComponentPath SongCompleteText = With(MainScreen, "@SongCompleteText");
ComponentPath Achievement = With(MainScreen, "@Achievement");
ComponentPath AchievementTitle = With(Achievement, ".AchSlider.AchievementTitle");
ComponentPath AchievementDesc = With(Achievement, ".AchSlider.AchievementDesc");
ComponentPath DebugTestPost = With(MainScreen, "@DebugTestPost");
ComponentPath SliderContainer = With(MainScreen, "@SliderContainer");
ComponentPath SalesTickersArea = With(MainScreen, "@SongSalesTickersArea");
ComponentPath SalesTickerPrototype = With(SalesTickersArea, ".SalesTickerPrototype");
ComponentPath HideTickersHack = With(MainScreen, "@HideTickersHack");
ComponentPath HideTickersPush = With(HideTickersHack, ".ComponentButtonPush");
ComponentPath NumberOneScreen = With(MainScreen, "@NumberOneScreen");
ComponentPath NumberOneClickFilter = With(NumberOneScreen, ".ClickFilter");
ComponentPath NumberOneContents = With(NumberOneScreen, ".Contents");
ComponentPath NumberOneChartImage = With(NumberOneContents, ".ChartImage");
ComponentPath Blackout = With(MainScreen, ".Blackout");

// A literal that repeats ".mainscreen" and is not built from MainScreen, as with SliderMenu and
// DrinkActionScreen below. Renaming the main screen means editing all four literals.
ComponentPath GameControls(".mainscreen@GameControls");
ComponentPath RecordButton = With(GameControls, ".RecordSongButtonSlot.Slider.RecordButton");
ComponentPath InfoButton = With(GameControls, ".InfoButtonSlot.Slider.InfoButton");
ComponentPath StoreButton = With(GameControls, ".StoreButtonSlot.Slider.StoreButton");
// The last part is "InfoButton" here as well, the same as for the info button above; the slot name
// is what separates the two paths.
ComponentPath QuestsButton = With(GameControls, ".QuestsButtonSlot.Slider.InfoButton");
ComponentPath QuestsButtonSlot = With(GameControls, ".QuestsButtonSlot");
ComponentPath SoloButton = With(GameControls, ".SoloButtonSlot.Slider.SoloButton");
ComponentPath SoloPlus = With(SoloButton, ".plus");
ComponentPath TrainingButton = With(GameControls, ".TrainingButtonSlot.Slider.TrainingButton");
ComponentPath DrinkButton = With(GameControls, ".DrinkButtonSlot.Slider.DrinkButton");
// Hangs from the store button inside its slot, so it follows any change to StoreButton.
ComponentPath StoreNewItemArea = With(StoreButton, ".NewItemArea");

ComponentPath Mp3Slot = With(GameControls, ".Mp3Slot");
ComponentPath Mp3 = With(Mp3Slot, ".Mp3");
ComponentPath Mp3Contents = With(Mp3, ".Mp3Contents");
ComponentPath Mp3ProgressBar = With(Mp3Contents, ".ProgressBar");
ComponentPath Mp3MatchIcon = With(Mp3Contents, ".MatchIcon");
// This path and the next three are prefixes, not complete paths: the caller appends an index, so
// index 2 gives a name ending in "SongAttribute_2".
ComponentPath SongAttribute_ = With(Mp3Contents, ".SongAttribute_");
ComponentPath SongAttributeIcon_ = With(Mp3Contents, ".SongAttributeIcon_");
ComponentPath SongRays_ = With(Mp3Contents, ".Rays_");
ComponentPath SongBoostText_ = With(Mp3Contents, ".BoostText_");

ComponentPath SliderMenu(".mainscreen@SliderMenu");
ComponentPath SliderHomeButton = With(SliderMenu, ".HomeButton");
ComponentPath SoundButton = With(SliderMenu, ".SoundButton");
ComponentPath MusicButton = With(SliderMenu, ".MusicButton");
ComponentPath DismissHack = With(SliderMenu, ".DismissHack");
// Differs from SliderHomeButton above only by the underscore: this one needs an index appended,
// while the other is complete as it stands.
ComponentPath SliderHomeButton_ = With(SliderMenu, ".HomeButton_");

ComponentPath DrinkActionScreen(".mainscreen@DrinkActionScreen");

}  // namespace Tunemoor::HubPaths
