// The training screen's component handles, built once at program start.
// Indexed children ("Att_", "pluses_", "AttributeArea_") are formed at use.
#pragma once

#include "Source/Game/UI/ComponentPath.h"

namespace Tunemoor::TrainingPaths {

extern ComponentPath Root, Anchor, Shines, Panel, InfoPopup, UnlockHintText, InfoFilter, InfoLocator;
extern ComponentPath HeaderArea, BackButton, CashValue;
extern ComponentPath PanelBackground, MusicianPicker, DrinkButton, DrinkPlus, TrainingPicker;
extern ComponentPath MusicianOptionPrototype, TrainingOptionPrototype;
extern ComponentPath PanelOverlay, PlusesArea, AttributeLabels;
extern ComponentPath SpeechBubble, SpeechBubbleText, SpeechBubbleClickable;
extern ComponentPath ReplicaArea, ReplicaName, ReplicaCost, DuringTrainingArea, MusoHolder, MusoTex,
    MusoTraining;
extern ComponentPath StarsArea2, StarPrototype, BarsArea;
extern ComponentPath ButtonGroup, TrainAgainButton, TrainButton, TrainButtonSprite;
extern ComponentPath MusoIdArea, MusoName, HeaderEnergyBar, AnimatedDrink;

}  // namespace Tunemoor::TrainingPaths
