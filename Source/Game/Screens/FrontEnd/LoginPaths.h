// The new-band screen's component path handles, built at program start from
// a base and a suffix; the prefixes take a decimal index.
#pragma once

#include "Source/Game/UI/ComponentPath.h"

namespace Tunemoor::LoginPaths {

extern ComponentPath Root, Blackout, ChooseBand, GoButton, BackButton;
extern ComponentPath CandidatesArea, CandidateSlotPrefix, BandSlotPrefix, BandArea;
extern ComponentPath NameArea, TextEntryArea, RandomNameButton, NameField, RandomBandButton, Title,
    StartButton;
extern ComponentPath DetailsArea, DetailsPane, MusicianName, MusicianBio, ActionButton, ActionLabel,
    DetailsBlackout;
extern ComponentPath BackgroundScene, StarPrefix;
// The reveal's components below the root.
extern ComponentPath CenterAnchor, BandName, Text1, Text2, Text3, LogoNamePair, BandSilhouette;
extern ComponentPath FogBackLocator, FogFrontLocator;

// Slot i of 0..9, star i of 0..3, silhouette i of 0..3.
ComponentPath& CandidateSlot(int index);
ComponentPath& Star(int index);
ComponentPath& SilhouettePose(int index);

}  // namespace Tunemoor::LoginPaths
