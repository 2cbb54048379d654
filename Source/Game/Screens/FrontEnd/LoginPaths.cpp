/*
 * Builds the table of component paths for one screen, mostly by chaining suffixes onto a few
 * literal roots. The globals are constructed from top to bottom, so a base has to stand above each
 * path derived from it; moving one below its users would make them read an unconstructed object.
 * The indexed families are instead built inside accessor functions on their first call and then
 * shared, and those accessors clamp the index rather than fail.
 */
#include "Source/Game/Screens/FrontEnd/LoginPaths.h"

#include <array>
#include <string>

namespace Tunemoor::LoginPaths {

namespace {

ComponentPath With(const ComponentPath& base, const char* suffix) {
    return ComponentPath::ComponentPathWithSuffix(base, suffix);
}

// Expands the indices 0 to N-1 straight into the array's initialiser, so Indexed<4> makes the
// paths for 0, 1, 2 and 3 in that order. Elements are constructed in place and need no default
// value first.
template <size_t N>
std::array<ComponentPath, N> Indexed(const ComponentPath& base) {
    return [&base]<size_t... I>(std::index_sequence<I...>) {
        return std::array<ComponentPath, N>{
            ComponentPath::ComponentPathWithIndex(base, static_cast<int>(I))...};
    }
    (std::make_index_sequence<N>{});
}

}  // namespace

ComponentPath Root(".Login");
ComponentPath Blackout(".Login@blackout");
ComponentPath ChooseBand(".Login@ChooseBand");
ComponentPath GoButton(".Login@GoButton");
ComponentPath BackButton(".Login@BackButton");
ComponentPath CandidatesArea = With(ChooseBand, ".CandidateMusiciansArea");
ComponentPath CandidateSlotPrefix = With(CandidatesArea, ".Slot_");
ComponentPath BandSlotPrefix = With(ChooseBand, ".SelectedBandArea.SelectedMusicianDragDropArea_");
ComponentPath BandArea = With(ChooseBand, ".SelectedBandArea");
ComponentPath NameArea = With(ChooseBand, ".NameBandArea");
ComponentPath TextEntryArea = With(NameArea, ".TextEntryArea");
ComponentPath RandomNameButton = With(NameArea, "@RandomButton");
ComponentPath NameField = With(NameArea, "@CapsuleBandName.bandnameField");
ComponentPath RandomBandButton = With(ChooseBand, ".RandomButton");
ComponentPath Title = With(ChooseBand, ".ChooseBandTitle");
ComponentPath StartButton = With(ChooseBand, "@StartGameButton");
ComponentPath DetailsArea = With(ChooseBand, "@MusicianDetailsArea");
ComponentPath DetailsPane = With(DetailsArea, ".MusicianDetailsPane");
ComponentPath MusicianName = With(DetailsPane, ".MusicianName");
ComponentPath MusicianBio = With(DetailsPane, ".MusicianBio");
ComponentPath ActionButton = With(DetailsPane, "@ActionButton");
ComponentPath ActionLabel = With(ActionButton, "@ComponentCappedSprite.ComponentText");
ComponentPath DetailsBlackout = With(ChooseBand, "@blackout_0");
ComponentPath BackgroundScene("Login@BackgroundScene");
ComponentPath StarPrefix = With(BackgroundScene, "@Star_");
ComponentPath CenterAnchor = With(Root, "@CenterAnchor");
ComponentPath BandName = With(CenterAnchor, "@BandName");
ComponentPath Text1 = With(CenterAnchor, "@Text1");
ComponentPath Text2 = With(CenterAnchor, "@Text2");
ComponentPath Text3 = With(CenterAnchor, "@Text3");
ComponentPath LogoNamePair = With(CenterAnchor, "@LogoNamePair");
ComponentPath BandSilhouette = With(CenterAnchor, "@BandSilhoutte");
ComponentPath FogBackLocator = With(BandSilhouette, "@FogBackLocator");
ComponentPath FogFrontLocator = With(BandSilhouette, "@FogFrontLocator");

// Clamps out-of-range input: -1 gives slot 0 and 12 gives slot 9. The reference is to the one
// shared handle, not a copy.
ComponentPath& CandidateSlot(int index) {
    static std::array<ComponentPath, 10> slots = Indexed<10>(CandidateSlotPrefix);
    return slots[static_cast<size_t>(index < 0 ? 0 : index > 9 ? 9 : index)];
}

ComponentPath& Star(int index) {
    static std::array<ComponentPath, 4> stars = Indexed<4>(StarPrefix);
    return stars[static_cast<size_t>(index < 0 ? 0 : index > 3 ? 3 : index)];
}

// The index sits in the middle of the suffix here, so Indexed, which puts it last, does not fit.
ComponentPath& SilhouettePose(int index) {
    static std::array<ComponentPath, 4> poses = [] {
        std::array<ComponentPath, 4> out{ComponentPath(""), ComponentPath(""), ComponentPath(""),
                                         ComponentPath("")};
        // Replaces all four placeholders; i = 2 appends "@Muso_2@Pose". The temporary string lives
        // only until With returns.
        for (int i = 0; i < 4; ++i)
            out[static_cast<size_t>(i)] =
                With(BandSilhouette, ("@Muso_" + std::to_string(i) + "@Pose").c_str());
        return out;
    }();
    return poses[static_cast<size_t>(index < 0 ? 0 : index > 3 ? 3 : index)];
}

}  // namespace Tunemoor::LoginPaths
