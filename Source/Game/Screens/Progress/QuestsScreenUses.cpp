/*
 * Lists what the quests screen expects of its screen file, one row for each pairing of a component
 * path with a type and, where given, an animation. The rows are gathered in order by two small
 * helpers, one adding a single row and one adding the parts that quest panels share. The paths are
 * spelled out here apart from the handles the screen itself uses, so a component renamed there has
 * to be renamed here too.
 */
#include <deque>
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Progress/QuestsScreen.h"

namespace Tunemoor {

namespace {}  // namespace

std::vector<ScreenUse> GetQuestsScreenUses() {
    const char* s = QuestsScreen::kScreen;
    const std::string root = ".QuestsScreen";
    const std::string window = root + "@ChallengesWindow";
    const std::string completed = root + "@QuestCompletedPanel";
    const std::string container = completed + "@ChallengeContainer";
    const std::string rank = root + "@BandRankWindow";
    const std::string muso = root + "@MusoChallengesComplete@MusoChallengesCompletePopup";
    std::vector<ScreenUse> uses;
    // Many paths passed in are temporaries that die with the statement, which is why they go
    // through KeptUsePath before being stored. A null animation asks only for the component and
    // its type.
    const auto add = [&](const std::string& path, const char* type, const char* animation = nullptr) {
        uses.push_back({s, KeptUsePath(path), type, animation});
    };
    // A component with several animations gets one row for each, so the root takes four rows here.
    for (const char* a : {"slideOut", "slideInInfo", "slideOutInfo", "zoomOut"}) add(root, "Component", a);
    add(root + "@Shines", "ComponentVisual", "continueShine");
    for (const char* a : {"slideIn", "shine", "slideInChallengeCompleted", "trans_Full_Challenge",
                          "trans_Challenge_Full", "trans_Challenge_Banner", "trans_Banner_Full",
                          "trans_Banner_Challenge", "slideQuests0", "slideQuests1", "slideQuests2"})
        add(window, "ComponentVisual", a);
    add(window + "@OKButton", "ComponentButtonPush");
    add(window + "@NoMoreChallengesArea", "ComponentVisual");
    // The icon and the text are required of every panel; the bar and the
    // buttons are optional, but this screen file carries them.
    const auto panel = [&](const std::string& path, bool hire) {
        add(path + "@QuestIcon", "ComponentTexture");
        add(path + "@QuestText", "ComponentText");
        add(path + "@UnlockProgress", "ComponentVEKProgressBar2");
        add(path + "@InfoButton", "ComponentButtonPush");
        // The list panels carry a hire button for empty slots; the completed quest's container has
        // none and passes false.
        if (hire) add(path + "@HireButton", "ComponentButtonPush");
    };
    // The index is the slot number, matching the way the screen builds a panel's path when it
    // fills it.
    for (int i = 0; i < QuestsScreen::kSlots; ++i) {
        const std::string path = window + "@QuestPanel" + std::to_string(i);
        add(path, "ComponentVisual", "slideInCompleted");
        panel(path, true);
    }
    for (const char* a : {"slideInCompleted", "slideOutCompleted"}) add(completed, "ComponentVisual", a);
    for (const char* a : {"Reveal", "hideDescription", "fadeRewardText"})
        add(container, "ComponentVisual", a);
    panel(container, false);
    add(container, "ComponentVisual", "slideOutCompleted");  // the screen hears its end here
    add(container + "@Tick", "ComponentVisual", "Reveal");
    // Reward icons count from 1, and the number appears twice in the text's path: icon 2 holds
    // ".RewardIcon2.RewardText2".
    for (int i = 1; i <= 3; ++i) {
        const std::string icon = container + ".RewardIcon" + std::to_string(i);
        add(icon, "ComponentTexture", "Reveal");
        add(icon + ".RewardText" + std::to_string(i), "ComponentText");
    }
    for (const char* a : {"disableInput", "enableInput"}) add(root + "@NextButton", "ComponentButtonPush", a);
    add(root + "@InfoPopup", "ComponentVisual");
    add(root + "@InfoPopup@ChallengeHintText", "ComponentText");
    add(root + "@InfoPopup@Filter", "ComponentButtonPush");
    add(root + "@Locator", "ComponentVisual");
    for (const char* area :
         {"InspiradoArea", "CoinArea", "FameArea", "DrinksArea", "LyricsArea", "GenreArea", "GenreArea2"})
        add(root + "@Collectibles." + area, "ComponentVisual");
    for (const char* a : {"slideInRegular", "completedToRegular", "highlightStar", "finishRankUpHighlights",
                          "newRank", "slideOutRank", "slideInRank", "collectStar0", "collectStar1",
                          "collectStar2", "collectStar3", "collectStar4", "collectStar5"})
        add(rank, "ComponentVisual", a);
    for (const char* part : {"@BandRankText", "@BandRankTextLevelUp", "@LvlLbl"})
        add(rank + part, "ComponentText");
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            add(rank + "@Stars.Star_" + std::to_string(i) + "@Star.Star_" + std::to_string(k),
                "ComponentTexture");
    for (const char* a : {"3challengesFinished", "3challengesFinishedSlideOut"})
        add(muso, "ComponentVisual", a);
    add(muso + "@Text", "ComponentText");
    add(muso + "@MusicianImage", "ComponentTexture");
    add(muso + "@DrinkCollectibleLocator", "ComponentVisual");
    add(muso + "@OkButton", "ComponentButtonPush");
    // These stars count from 0, unlike the reward icons.
    for (int i = 0; i < 3; ++i) add(muso + "@Star" + std::to_string(i), "ComponentVisual");
    add(root + "@FireworksLocator", "ComponentVisual");
    return uses;
}

}  // namespace Tunemoor
