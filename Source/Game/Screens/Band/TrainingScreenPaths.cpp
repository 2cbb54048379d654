/*
 * Defines the training screen's component paths as globals, each made by adding a suffix to a path
 * defined earlier, so the list forms a tree that starts at Root. These globals are initialised
 * from top to bottom within this file, so a base must stay above everything built on it; moved
 * below, it would be read before its constructor has run. For the same reason, initialisers of
 * globals in other files must not rely on these paths.
 */
#include "Source/Game/Screens/Band/TrainingScreenPaths.h"

namespace Tunemoor::TrainingPaths {

namespace {
// The suffix carries its own leading "." or "@", so nothing is inserted between base and suffix.
ComponentPath With(const ComponentPath& base, const char* suffix) {
    return ComponentPath::ComponentPathWithSuffix(base, suffix);
}
}  // namespace

ComponentPath Root(".TrainingScreen");
ComponentPath Anchor = With(Root, ".ScreenAnchor");
ComponentPath Shines = With(Root, "@Shines");
// The header, pickers, overlay, replica, buttons and musician area all hang off Panel, so a change
// to this suffix moves all of them.
ComponentPath Panel = With(Anchor, ".TrainingPanel");
ComponentPath InfoPopup = With(Anchor, ".InfoPopup");
ComponentPath UnlockHintText = With(InfoPopup, "@TrainingUnlockHintText");
ComponentPath InfoFilter = With(InfoPopup, "@Filter");
ComponentPath InfoLocator = With(InfoPopup, "@Locator");

ComponentPath HeaderArea = With(Panel, ".HeaderArea");
ComponentPath BackButton = With(HeaderArea, ".BackButton");
ComponentPath CashValue = With(HeaderArea, ".AvailableCashArea.Value");

ComponentPath PanelBackground = With(Panel, ".ClipFrame.PanelContentsBackground");
ComponentPath MusicianPicker = With(PanelBackground, ".MusicianSelectionArea.MusicianPicker");
ComponentPath DrinkButton = With(PanelBackground, ".MusicianSelectionArea.DrinkButton");
ComponentPath DrinkPlus = With(DrinkButton, ".PlusTex");
ComponentPath TrainingPicker = With(PanelBackground, ".TrainingSelectionArea.TrainingPicker");
// Each prototype's path runs through its own picker, so renaming a picker in the layout also
// breaks its prototype's path.
ComponentPath MusicianOptionPrototype = With(MusicianPicker, ".MusicianOptionPrototype");
ComponentPath TrainingOptionPrototype = With(TrainingPicker, ".TrainingOptionPrototype");

ComponentPath PanelOverlay = With(Panel, ".PanelOverlay");
ComponentPath PlusesArea = With(PanelOverlay, ".PlusesArea");
ComponentPath AttributeLabels = With(PanelOverlay, ".AttributeLabels");

ComponentPath SpeechBubble = With(Panel, ".SpeechBubble");
ComponentPath SpeechBubbleText = With(SpeechBubble, ".Text");
ComponentPath SpeechBubbleClickable = With(SpeechBubble, ".Clickable");

ComponentPath ReplicaArea = With(Panel, ".TrainingTypeReplicaArea");
// This TrainingOptionPrototype is the one under ReplicaArea, separate from the picker's entry of
// the same name; text set here leaves the picker alone.
ComponentPath ReplicaName = With(ReplicaArea, ".TrainingOptionPrototype.Name");
ComponentPath ReplicaCost = With(ReplicaArea, ".TrainingOptionPrototype.Cost");
ComponentPath DuringTrainingArea = With(ReplicaArea, ".DuringTrainingArea");
ComponentPath MusoHolder = With(DuringTrainingArea, ".MusoHolderReplicaArea");
ComponentPath MusoTex = With(MusoHolder, ".MusoTex");
ComponentPath MusoTraining = With(DuringTrainingArea, ".MusoTraining");
ComponentPath StarsArea2 = With(DuringTrainingArea, ".StarsArea2");
ComponentPath StarPrototype = With(StarsArea2, ".StarPrototype");
ComponentPath BarsArea = With(DuringTrainingArea, ".BarsArea");

ComponentPath ButtonGroup = With(Panel, ".ButtonGroup");
ComponentPath TrainAgainButton = With(ButtonGroup, ".TrainAgainButton");
ComponentPath TrainButton = With(ButtonGroup, ".TrainButton");
ComponentPath TrainButtonSprite = With(TrainButton, ".ComponentCappedSprite");

ComponentPath MusoIdArea = With(Panel, ".MusoIdArea");
ComponentPath MusoName = With(MusoIdArea, ".Name");
// Also the base of AnimatedDrink, which is a child of this bar and not of the panel.
ComponentPath HeaderEnergyBar = With(MusoIdArea, ".EnergyBar");
ComponentPath AnimatedDrink = With(HeaderEnergyBar, ".AnimatedDrink");

}  // namespace Tunemoor::TrainingPaths
