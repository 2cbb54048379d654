/*
 * Builds the table of components and animations that the solo challenge uses on its panel and on
 * its game stage. A fixed list covers the parts with names of their own, then loops add the
 * numbered or repeated ones: attribute labels, points areas, dust motes, overlay sprites, flight
 * sprites and equalizer cells. The paths and types have to agree with the lookups and casts in the
 * screen's code, so a change to a component name or count there belongs here too.
 */
#include <cstdio>
#include <deque>
#include <string>

#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Common/ScreenUses.h"

namespace Tunemoor {

namespace {}  // namespace

// Builds a fresh vector at each call and returns it by value, so a caller may change its copy
// freely. The rows carry no state of the screen, and no screen needs to be open.
std::vector<ScreenUse> GetChallengeScreenUses() {
    const char* panel = ChallengeScreen::kPanelScreen;
    const char* game = ChallengeScreen::kGameScreen;
    const std::string solo = "ChallengeScreen.ScreenAnchor.SoloPanel";
    const std::string contents = solo + "@PanelContentsBackground";
    const std::string selection = contents + ".MusicianSelectionArea";
    // A row holds the screen, the component path, the component type and an animation, or null
    // where no animation is named. A component with several animations takes a row for each, as
    // OkButton does for hideButton and punch.
    std::vector<ScreenUse> uses = {
        {panel, "ChallengeScreen", "Component", "slideIn"},
        {panel, "ChallengeScreen", "Component", "slideOut"},
        {panel, "ChallengeScreen", "Component", "hide"},
        {panel, "ChallengeScreen", "Component", "unhide"},
        {panel, KeptUsePath(solo), "ComponentVisual", "slideOutCancel"},
        {panel, KeptUsePath(selection + ".MusicianPicker"), "ComponentVEKList", nullptr},
        {panel, KeptUsePath(selection + ".MusicianPicker.MusicianOptionPrototype"), "ComponentVisual",
         nullptr},
        {panel, KeptUsePath(selection + ".MusicianPicker.MusicianOptionPrototype.MusicianName"),
         "ComponentText", nullptr},
        {panel, KeptUsePath(selection + ".MusicianPicker.MusicianOptionPrototype.EnergyBar"),
         "ComponentEnergyBar", nullptr},
        {panel, KeptUsePath(selection + ".MusicianPicker.MusicianOptionPrototype.MusicianImageArea"),
         "ComponentTexture", nullptr},
        {panel, KeptUsePath(selection + ".MusicianPicker.MusicianOptionPrototype.InstrumentBadge"),
         "ComponentTexture", nullptr},
        {panel, KeptUsePath(selection + ".InstrumentBadge"), "ComponentTexture", nullptr},
        {panel, KeptUsePath(selection + ".DrinkButton"), "ComponentButtonPush", nullptr},
        {panel, KeptUsePath(selection + ".DrinkButton.PlusTex"), "ComponentVisual", nullptr},
        {panel, KeptUsePath(contents + ".SoloSelectionArea.SoloPicker"), "ComponentVEKList", nullptr},
        {panel, KeptUsePath(contents + ".SoloSelectionArea.SoloPicker.SoloOptionPrototype.Type"),
         "ComponentText", nullptr},
        {panel, KeptUsePath(contents + ".SoloSelectionArea.SoloPicker.SoloOptionPrototype.Level"),
         "ComponentText", nullptr},
        {panel, KeptUsePath(contents + ".SoloSelectionArea.SoloPicker.SoloOptionPrototype.BackgroundBox"),
         "ComponentVisual", nullptr},
        {panel, KeptUsePath(solo + "@OkButton"), "ComponentButtonPush", "hideButton"},
        {panel, KeptUsePath(solo + "@OkButton"), "ComponentButtonPush", "punch"},
        {panel, KeptUsePath(solo + "@OkButton.ComponentCappedSprite"), "ComponentTexture", nullptr},
        {panel, KeptUsePath(solo + "@BackButton"), "ComponentButtonPush", nullptr},
        {panel, KeptUsePath(solo + "@InspiradoValue"), "ComponentRollingText", nullptr},
        {panel, KeptUsePath(solo + "@Icon"), "ComponentVisual", nullptr},
        {panel, KeptUsePath(solo + "@MusoIdArea.Name"), "ComponentText", nullptr},
        {panel, KeptUsePath(solo + "@MusoIdArea.EnergyBar"), "ComponentEnergyBar", nullptr},
        {panel, KeptUsePath(solo + "@MusoIdArea.EnergyBar.AnimatedDrink"), "ComponentMusicianDragDropArea",
         nullptr},
        {panel, "ChallengeScreen.ScreenAnchor@Shines", "ComponentVisual", "continueShine"},
        {panel, "ChallengeScreen.ScreenAnchor@AttributeLabels", "ComponentVisual", nullptr},

        {game, "ChallengeGameScreen", "Component", "startSolo"},
        {game, "ChallengeGameScreen", "Component", "finishSolo"},
        {game, "ChallengeGameScreen.SoloGameScreen", "ComponentVisual", nullptr},
        {game, "ChallengeGameScreen.SoloGameScreen@NewMp3Solo", "ComponentVisual", "finishSoloEarly"},
        {game, "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@Bar", "ComponentVisual", nullptr},
        {game, "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@BarOverlay", "ComponentVisual", "pulse"},
        {game, "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@BarOverlay", "ComponentVisual", "noPulse"},
        {game, "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@SoloButton", "ComponentButtonPush", nullptr},
        {game, "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@EqArea@FlamesIndicators", "ComponentVisual",
         "on"},
        {game, "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@EqArea@FlamesIndicators", "ComponentVisual",
         "off"},
        {game, "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@EqArea@FlamesIndicators", "ComponentVisual",
         "startSolo"},
        {game,
         "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@EqArea@FlamesIndicators.FlamesLeft.FlamesLeftFont",
         "ComponentVisual", nullptr},
        {game, "ChallengeGameScreen.SoloGameScreen.MusicianAnchor", "ComponentVisual", "popFinish"},
        {game, "ChallengeGameScreen.SoloGameScreen@CollectButton", "ComponentButtonPush",
         "showCollectPoints"},
        {game, "ChallengeGameScreen.SoloGameScreen@CollectButton", "ComponentButtonPush",
         "hideCollectPoints"},
        {game, "ChallengeGameScreen.SoloGameScreen@CollectButton", "ComponentButtonPush", "shine"},
    };
    // Labels are numbered from 0 by solo option, so Att_0 is the first. Taking the bound from
    // kSoloOptions keeps the rows in step when an option is added or removed.
    for (int i = 0; i < ChallengeScreen::kSoloOptions; ++i) {
        const std::string label = "ChallengeScreen.ScreenAnchor@AttributeLabels.Att_" + std::to_string(i);
        uses.push_back({panel, KeptUsePath(label + ".Level"), "ComponentText", nullptr});
        uses.push_back({panel, KeptUsePath(label + ".CostBox"), "ComponentVisual", nullptr});
    }
    // The standard and the bonus area have the same inner layout, so one body serves both: four
    // animation rows and three text rows for each area, 14 in all.
    for (const char* area : {"StandarSoloArea", "BonusSoloArea"}) {
        const std::string base =
            std::string("ChallengeGameScreen.SoloGameScreen.MusicianAnchor.Locator.Contents.") + area;
        // These four play on the area itself, so they share its path and differ only in the last
        // field.
        for (const char* animation : {"pop", "popFirst", "shakeScreen", "hide"})
            uses.push_back({game, KeptUsePath(base), "ComponentVisual", animation});
        uses.push_back({game, KeptUsePath(base + ".Label"), "ComponentText", nullptr});
        uses.push_back({game, KeptUsePath(base + ".Value"), "ComponentText", nullptr});
        uses.push_back({game, KeptUsePath(base + ".ValueFlash"), "ComponentText", nullptr});
    }
    // Root of the stage paths in the loops that follow. The first two continue it with a dot and
    // the flight sprites with an at sign.
    const std::string stage = "ChallengeGameScreen.SoloGameScreen";
    // The 10 matches kChallengeDustMotes in ChallengeStage.cpp, which is private to that file, so
    // the two numbers must be changed together.
    for (int i = 0; i < 10; ++i)
        uses.push_back({game, KeptUsePath(stage + ".Overlays.SpotlightDust.dust_" + std::to_string(i)),
                        "ComponentMusicianDragDropArea", nullptr});
    // The 3 matches kChallengeOverlaySprites in ChallengeStage.cpp: the musician's figure and up
    // to two props.
    for (int i = 0; i < 3; ++i)
        uses.push_back({game, KeptUsePath(stage + ".Overlays.ComponentGameLayerSprite" + std::to_string(i)),
                        "ComponentGameLayerSprite", nullptr});
    // One row for each flight sprite, numbered 0 to 4. The stage walks the same names up to
    // SoloRules::kMaxFlights, so a change to that limit has to be carried over here.
    for (int i = 0; i < 5; ++i)
        uses.push_back({game,
                        KeptUsePath(stage + "@AnimatedInspirado.AnimatedInspirado_" + std::to_string(i)),
                        "ComponentMusicianDragDropArea", nullptr});
    // Covers the whole equalizer grid, column by column. Only the lit piece inside a cell gets a
    // row, since that is the piece the stage switches on and off.
    for (int c = 0; c < ChallengeScreen::kEqColumns; ++c)
        for (int r = 0; r < ChallengeScreen::kEqCells; ++r) {
            // With two digits for both column and row the path takes 76 characters plus the
            // terminator, so 96 leaves some room. A longer component name would eat into it, and
            // snprintf would then cut the path short without an error.
            char cell[96];
            // Column and row appear twice because the lit piece repeats the numbers of its cell:
            // column 2, row 5 ends in @Column_2.it_2_5.it_on_2_5.
            std::snprintf(cell, sizeof cell,
                          "ChallengeGameScreen.SoloGameScreen@NewMp3Solo@Column_%d.it_%d_%d.it_on_%d_%d", c,
                          c, r, c, r);
            // The buffer is local to one pass, so the row takes the result of KeptUsePath and not
            // the buffer itself.
            uses.push_back({game, KeptUsePath(cell), "ComponentVisual", nullptr});
        }
    return uses;
}

}  // namespace Tunemoor
