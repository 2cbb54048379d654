// The quests screen's component handles, shared by its source files. They
// are built together in one file, so each is built after the one it extends.
#pragma once

#include <string>

#include "Source/Game/UI/ComponentPath.h"

namespace Tunemoor::QuestsPaths {

extern ComponentPath Root;
extern ComponentPath Blackout;
extern ComponentPath Window;
extern ComponentPath CompletedPanel;
extern ComponentPath OkButton;
extern ComponentPath NoMoreArea;
extern ComponentPath Container;
extern ComponentPath NextButton;
extern ComponentPath InspiradoArea;
extern ComponentPath CoinArea;
extern ComponentPath FameArea;
extern ComponentPath DrinksArea;
extern ComponentPath LyricsArea;
extern ComponentPath GenreArea;
extern ComponentPath GenreArea2;
extern ComponentPath RankWindow;
extern ComponentPath RankText;
extern ComponentPath RankTextLevelUp;
extern ComponentPath LvlLbl;
extern ComponentPath Stars;
extern ComponentPath Hud;
extern ComponentPath Mainscreen;
extern ComponentPath InfoPopup;
extern ComponentPath HintText;
extern ComponentPath Filter;
extern ComponentPath Shines;
extern ComponentPath MusoComplete;
extern ComponentPath MusoPopup;
extern ComponentPath MusoText;
extern ComponentPath MusicianImage;
extern ComponentPath DrinkLocator;
extern ComponentPath MusoOkButton;
extern ComponentPath FireworksLocator;
extern ComponentPath Locator;

// Panel paths as text: a slot's panel is found by its decimal index.
extern const std::string kPanelBase;
extern const std::string kContainerPath;
// The slot component of star slot i (holding "@Star").
std::string StarSlotPath(int i);
// MusoStar i of the popup.
std::string MusoStarPath(int i);

}  // namespace Tunemoor::QuestsPaths
