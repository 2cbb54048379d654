// The main hub's component path handles, built at program start from a base
// and a suffix. Paths ending in an underscore take a decimal index.
#pragma once

#include "Source/Game/UI/ComponentPath.h"

namespace Tunemoor::HubPaths {

// ".PlayerAttributes" and its counters.
extern ComponentPath PlayerAttributes;
extern ComponentPath Buckets;
extern ComponentPath FameButton, CashButton, InspiradoButton, DrinkCounter;
extern ComponentPath CashPlus, InspiradoPlus, DrinkPlus;
extern ComponentPath FameText, CashText, InspiradoText, DrinkText;
extern ComponentPath FanHintFilter, FansHintPane, FanHintText;
extern ComponentPath CashDoubler, InspiradoDoubler;
extern ComponentPath RoyaltiesArea, RoyaltyText;
extern ComponentPath Collectibles, CoinArea, FameArea, InspiradoArea, DrinksArea;
extern ComponentPath SpotlightsLocator;

// ".mainscreen".
extern ComponentPath MainScreen;
extern ComponentPath StingerText, DebugBuildNumberText, LoadingSpinner, HomeButtonTab, HomeButtonPush;
extern ComponentPath SongCompleteText, Achievement, AchievementTitle, AchievementDesc, DebugTestPost;
extern ComponentPath SliderContainer, SalesTickersArea, SalesTickerPrototype, HideTickersHack,
    HideTickersPush;
extern ComponentPath NumberOneScreen, NumberOneClickFilter, NumberOneContents, NumberOneChartImage;
extern ComponentPath Blackout;

// ".mainscreen@GameControls" and its action buttons.
extern ComponentPath GameControls;
extern ComponentPath RecordButton, InfoButton, StoreButton, QuestsButton, QuestsButtonSlot;
extern ComponentPath SoloButton, SoloPlus, TrainingButton, DrinkButton;
extern ComponentPath StoreNewItemArea;

// The song slot.
extern ComponentPath Mp3Slot, Mp3, Mp3Contents, Mp3ProgressBar, Mp3MatchIcon;
extern ComponentPath SongAttribute_, SongAttributeIcon_, SongRays_, SongBoostText_;

// ".mainscreen@SliderMenu".
extern ComponentPath SliderMenu, SliderHomeButton, SoundButton, MusicButton, DismissHack;
extern ComponentPath SliderHomeButton_;

// The drink action screen, a child of the main screen.
extern ComponentPath DrinkActionScreen;

}  // namespace Tunemoor::HubPaths
