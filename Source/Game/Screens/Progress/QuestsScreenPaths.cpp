/*
 * Builds the handles through which the quests screen's code reaches its components, and spells out
 * some paths as text for callers that append an index. Most handles grow from Root by suffix, some
 * through a chain: RankText extends RankWindow, which extends Root. Moving a handle above the one
 * it extends would build it from an object that is not constructed yet.
 */
#include "Source/Game/Screens/Progress/QuestsScreenPaths.h"

namespace Tunemoor::QuestsPaths {

namespace {
ComponentPath Under(const ComponentPath& base, const char* suffix) {
    return ComponentPath::ComponentPathWithSuffix(base, suffix);
}
}  // namespace

ComponentPath Root(".QuestsScreen");
ComponentPath Blackout("mainscreen.Blackout");
ComponentPath Window = Under(Root, "@ChallengesWindow");
ComponentPath CompletedPanel = Under(Root, "@QuestCompletedPanel");
ComponentPath OkButton = Under(Window, "@OKButton");
ComponentPath NoMoreArea = Under(Window, "@NoMoreChallengesArea");
ComponentPath Container = Under(CompletedPanel, "@ChallengeContainer");
ComponentPath NextButton = Under(Root, "@NextButton");
ComponentPath InspiradoArea = Under(Root, "@Collectibles.InspiradoArea");
ComponentPath CoinArea = Under(Root, "@Collectibles.CoinArea");
ComponentPath FameArea = Under(Root, "@Collectibles.FameArea");
ComponentPath DrinksArea = Under(Root, "@Collectibles.DrinksArea");
ComponentPath LyricsArea = Under(Root, "@Collectibles.LyricsArea");
ComponentPath GenreArea = Under(Root, "@Collectibles.GenreArea");
ComponentPath GenreArea2 = Under(Root, "@Collectibles.GenreArea2");
ComponentPath RankWindow = Under(Root, "@BandRankWindow");
ComponentPath RankText = Under(RankWindow, "@BandRankText");
ComponentPath RankTextLevelUp = Under(RankWindow, "@BandRankTextLevelUp");
ComponentPath LvlLbl = Under(RankWindow, "@LvlLbl");
ComponentPath Stars = Under(RankWindow, "@Stars");
// The HUD and the main screen do not lie under the quests screen, so these two paths stand alone
// instead of extending Root.
ComponentPath Hud(".PlayerAttributes");
ComponentPath Mainscreen(".mainscreen");
ComponentPath InfoPopup = Under(Root, "@InfoPopup");
ComponentPath HintText = Under(InfoPopup, "@ChallengeHintText");
ComponentPath Filter = Under(InfoPopup, "@Filter");
ComponentPath Shines = Under(Root, "@Shines");
ComponentPath MusoComplete = Under(Root, "@MusoChallengesComplete");
ComponentPath MusoPopup = Under(MusoComplete, "@MusoChallengesCompletePopup");
ComponentPath MusoText = Under(MusoPopup, "@Text");
ComponentPath MusicianImage = Under(MusoPopup, "@MusicianImage");
ComponentPath DrinkLocator = Under(MusoPopup, "@DrinkCollectibleLocator");
ComponentPath MusoOkButton = Under(MusoPopup, "@OkButton");
ComponentPath FireworksLocator = Under(Root, "@FireworksLocator");
ComponentPath Locator = Under(Root, "@Locator");

// Repeats as text the place that Window reaches by suffix, so a renamed window has to be changed
// in both.
const std::string kPanelBase = ".QuestsScreen@ChallengesWindow@QuestPanel";
const std::string kContainerPath = ".QuestsScreen@QuestCompletedPanel@ChallengeContainer";

std::string StarSlotPath(int i) {
    return ".QuestsScreen@BandRankWindow@Stars.Star_" + std::to_string(i);
}

std::string MusoStarPath(int i) {
    return ".QuestsScreen@MusoChallengesComplete@MusoChallengesCompletePopup@Star" + std::to_string(i);
}

}  // namespace Tunemoor::QuestsPaths
