/*
 * Lists the components and animations that the training screen relies on, one entry per pair of
 * component and animation. Fixed paths come from a table, and numbered ones, such as bars, levels
 * and plus signs, are spelled out by loops. The entries hold plain character pointers, so a path
 * or name joined at run time has to go through KeptUsePath before it is stored.
 */
#include "Source/Game/Screens/Band/TrainingScreenUses.h"

#include <string>

#include "Source/Game/Screens/Band/TrainingScreenPaths.h"

namespace Tunemoor {

namespace {

// Every entry carries this same screen name in its first column.
constexpr const char* kScreen = "TrainingScreen";

// The path and suffix are joined in a temporary string that dies when this returns. The pointer
// handed back must therefore be the one from KeptUsePath, not one into the temporary.
const char* P(ComponentPath& path, const char* suffix = "") {
    return KeptUsePath(path.GetPath() + suffix);
}

}  // namespace

std::vector<ScreenUse> GetTrainingScreenUses() {
    using namespace TrainingPaths;
    std::vector<ScreenUse> uses;
    // An entry has room for one animation, so a component that plays several is listed once for
    // each of them. These eight all belong to the root.
    for (const char* a :
         {"slideIn", "slideIn2", "slideOut", "slideOut2", "hide", "unhide", "slideInInfo", "slideOutInfo"})
        uses.push_back({kScreen, P(Root), "ComponentVisual", a});
    for (const char* a : {"startTraining", "startTraining2", "finishTraining", "finishTrainingEarly",
                          "showConfirmButton", "shake"})
        uses.push_back({kScreen, P(Panel), "ComponentVisual", a});
    // A null last column names the component and its type without asking for an animation. Where
    // two animations are needed, as with grow and shrink on the speech bubble, the path appears
    // twice.
    const ScreenUse plain[] = {
        {kScreen, P(Shines), "ComponentVisual", "continueShine"},
        {kScreen, P(InfoPopup), "ComponentVisual", nullptr},
        {kScreen, P(UnlockHintText), "ComponentText", nullptr},
        {kScreen, P(InfoFilter), "ComponentButtonPush", nullptr},
        {kScreen, P(InfoLocator), "ComponentVisual", nullptr},
        {kScreen, P(BackButton), "ComponentButtonPush", nullptr},
        {kScreen, P(CashValue), "ComponentRollingText", nullptr},
        {kScreen, P(MusicianPicker), "ComponentVEKList", nullptr},
        {kScreen, P(TrainingPicker), "ComponentVEKList", nullptr},
        {kScreen, P(DrinkButton), "ComponentButtonPush", nullptr},
        {kScreen, P(DrinkPlus), "ComponentTexture", nullptr},
        {kScreen, P(MusicianOptionPrototype), "ComponentVisual", nullptr},
        {kScreen, P(MusicianOptionPrototype, ".MusicianName"), "ComponentText", nullptr},
        {kScreen, P(MusicianOptionPrototype, ".EnergyBar"), "ComponentEnergyBar", nullptr},
        {kScreen, P(MusicianOptionPrototype, ".MusicianImageArea"), "ComponentTexture", nullptr},
        {kScreen, P(TrainingOptionPrototype), "ComponentVEKListItem", "pulse"},
        {kScreen, P(TrainingOptionPrototype, ".Name"), "ComponentText", nullptr},
        {kScreen, P(TrainingOptionPrototype, ".Cost"), "ComponentText", nullptr},
        {kScreen, P(TrainingOptionPrototype, ".CoinTexture"), "ComponentTexture", nullptr},
        {kScreen, P(TrainingOptionPrototype, ".GetCoin"), "ComponentButtonPush", nullptr},
        {kScreen, P(TrainingOptionPrototype, ".InfoTex"), "ComponentTexture", nullptr},
        {kScreen, P(TrainingOptionPrototype, ".LockTex"), "ComponentTexture", nullptr},
        {kScreen, P(TrainingOptionPrototype, ".BackgroundBox"), "ComponentBorderedBox", nullptr},
        {kScreen, P(PanelOverlay), "ComponentVisual", "playAlienAnimation"},
        {kScreen, P(PlusesArea), "ComponentVisual", "pop"},
        {kScreen, P(SpeechBubble), "ComponentVisual", "grow"},
        {kScreen, P(SpeechBubble), "ComponentVisual", "shrink"},
        {kScreen, P(SpeechBubbleText), "ComponentText", nullptr},
        {kScreen, P(SpeechBubbleClickable), "ComponentVisual", nullptr},
        {kScreen, P(ReplicaArea), "ComponentVisual", nullptr},
        {kScreen, P(ReplicaName), "ComponentText", nullptr},
        {kScreen, P(ReplicaCost), "ComponentText", nullptr},
        {kScreen, P(DuringTrainingArea), "ComponentVisual", "shake1"},
        {kScreen, P(MusoHolder), "ComponentVisual", "fadeIn"},
        {kScreen, P(MusoHolder), "ComponentVisual", "fadeOut"},
        {kScreen, P(MusoTex), "ComponentTexture", nullptr},
        {kScreen, P(MusoTraining), "ComponentMusicianDragDropArea", nullptr},
        {kScreen, P(StarsArea2), "ComponentVisual", nullptr},
        {kScreen, P(BarsArea), "ComponentVisual", nullptr},
        {kScreen, P(TrainAgainButton), "ComponentButtonPush", nullptr},
        {kScreen, P(TrainButton), "ComponentButtonPush", nullptr},
        {kScreen, P(TrainButtonSprite), "ComponentCappedSprite", nullptr},
        {kScreen, P(MusoName), "ComponentText", nullptr},
        {kScreen, P(HeaderEnergyBar), "ComponentEnergyBar", nullptr},
        {kScreen, P(AnimatedDrink), "ComponentMusicianDragDropArea", nullptr},
        {kScreen, P(Panel, ".ClipFrame.PanelContentsForeground.ChanceLabel"), "ComponentVisual", nullptr},
        {kScreen, P(Panel, ".ClipFrame.PanelContentsForeground.TrainAgainArea"), "ComponentVisual", nullptr},
        {kScreen, P(Panel, ".ClipFrame.PanelContentsForeground.BackButtonArea"), "ComponentVisual", nullptr},
    };
    // Copies the pointers out of the local table. They stay good after the return because they
    // lead to literals or to strings kept by KeptUsePath.
    uses.insert(uses.end(), std::begin(plain), std::end(plain));
    // The three sprites of one star, its head and two trails, are checked on the prototype, from
    // which the flying stars are cloned.
    for (int s = 0; s < 3; ++s)
        uses.push_back({kScreen, KeptUsePath(StarPrototype.GetPath() + ".Star_" + std::to_string(s)),
                        "ComponentTexture", nullptr});
    // Each of the five attributes adds 13 entries: 2 for its label, 6 for its levels, 1 for the
    // maximum mark, 3 for the plus signs and 1 for the ability rating.
    for (int a = 0; a < 5; ++a) {
        const std::string label = AttributeLabels.GetPath() + ".Att_" + std::to_string(a);
        uses.push_back({kScreen, KeptUsePath(label), "ComponentVisual", "fadeOutDisabled"});
        uses.push_back({kScreen, KeptUsePath(label), "ComponentVisual", "fadeInDisabled"});
        // Each of the three level texts needs both the animation that brings it in and the one
        // that takes it away, which makes six entries.
        for (int k = 0; k < 3; ++k) {
            const std::string level = label + ".Level_" + std::to_string(k);
            uses.push_back({kScreen, KeptUsePath(level), "ComponentText", "levelUp"});
            uses.push_back({kScreen, KeptUsePath(level), "ComponentText", "levelUpDisappear"});
        }
        uses.push_back({kScreen, KeptUsePath(label + ".MaxTex"), "ComponentTexture", nullptr});
        // The plus signs sit under their own area rather than under the label, so their path
        // starts afresh.
        const std::string pluses = PlusesArea.GetPath() + ".pluses_" + std::to_string(a);
        for (int k = 0; k < 3; ++k)
            uses.push_back(
                {kScreen, KeptUsePath(pluses + ".plus_" + std::to_string(k)), "ComponentTexture", nullptr});
        // P gives back a plain pointer, so one side has to be made a std::string before the parts
        // can be joined. The longer path is then kept in its turn.
        uses.push_back({kScreen,
                        KeptUsePath(P(Panel) + std::string(".PanelOverlay.StatsArea.StarsArea.AbilityStar_") +
                                    std::to_string(a) + ".ComponentAbilityRating"),
                        "ComponentAbilityRating", nullptr});
    }
    // Three bars, whatever attributes they show, so the index here is a bar's place and not an
    // attribute. Each adds 10 entries.
    for (int b = 0; b < 3; ++b) {
        const std::string area = BarsArea.GetPath() + ".AttributeArea_" + std::to_string(b);
        uses.push_back({kScreen, KeptUsePath(area), "ComponentVisual", "flash"});
        // Here the animation name is put together too, so it needs KeptUsePath just as the path
        // does, although it is not a path.
        for (int k = 0; k < 3; ++k)
            uses.push_back(
                {kScreen, KeptUsePath(area), "ComponentVisual", KeptUsePath("pop_" + std::to_string(k))});
        uses.push_back({kScreen, KeptUsePath(area + ".AttHolder"), "ComponentVisual", nullptr});
        // Four locators per bar, numbered 0 to 3, one more than the three of the loops around this
        // one.
        for (int k = 0; k < 4; ++k)
            uses.push_back({kScreen, KeptUsePath(area + ".StarsArea.locator_" + std::to_string(k)),
                            "ComponentVisual", nullptr});
        uses.push_back({kScreen, KeptUsePath(area + ".ProgressBarHolder.ProgressBar.Bar"),
                        "ComponentBorderedBox", nullptr});
    }
    return uses;
}

}  // namespace Tunemoor
