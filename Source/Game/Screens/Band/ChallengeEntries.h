// The solo panel's two pickers: an entry per band member free to solo and
// one per song attribute with the player's solo level on it, and what the
// panel shows of the picked entries (name, energy, levels, badge, colours).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/core/math/Colour.h"

namespace Gantry {
class Component;
class ComponentVisual;
}  // namespace Gantry

namespace Tunemoor {

class ComponentVEKList;
class MusicianHandle;

class ChallengeEntries {
public:
    static constexpr int32_t kSoloOptions = 5;

    struct SoloOption {
        const char* id;
        const char* label;
        const char* levelStat;
        Gantry::Colour colour;
        const char* icon;
        Gantry::Colour dark;
    };
    // Indices outside the table clamp to its ends.
    static const SoloOption& Option(int32_t index);
    // Badge frame of a role word, null for one that may not solo.
    static const char* BadgeFor(uint32_t roleWord);

    // Hides the prototypes, empties the musician picker and fills the solo
    // picker with its options.
    void BuildPickers();
    // Refills the musician picker with the members who may still solo;
    // returns the list index of `current` (0 when it is not listed).
    int32_t FillMusicians(const MusicianHandle* current, const std::set<MusicianHandle*>& soloed);
    // Writes each option's level; returns the level of the picker's current
    // option, or of `fallbackIndex` without a picker.
    int32_t RefreshSoloLevels(int32_t fallbackIndex);
    int32_t LevelOf(int32_t index) { return levelByOption_[index]; }

    // The member a musician entry stands for, null when none.
    MusicianHandle* MusicianFor(Gantry::ComponentVisual* item) const;
    // Name, energy with the cost shown, attribute levels and badge.
    void ShowMusician(Gantry::ComponentVisual* item, MusicianHandle* musician, int32_t energyCost);
    // Lights the picked attribute's label; returns the option's id.
    std::string ShowSoloPicked(ComponentVEKList* list, int32_t index);

private:
    std::map<std::string, MusicianHandle*> musicianByName_;
    std::map<std::string, Gantry::Component*> optionByName_;
    std::map<int32_t, int32_t> levelByOption_;
};

}  // namespace Tunemoor
