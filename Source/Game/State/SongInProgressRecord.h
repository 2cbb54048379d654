// The song the band was making when the game was saved: the rules back end's
// song work by names (never table pointers), the band members on it and
// where the band stood in the song's phases. Both save forms carry it as one
// text, so the XML file and the cloud document read and write it alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/State/SongOutcome.h"

namespace Tunemoor {

struct SavedPhaseSlot {
    std::string role;      // the genre's part ("writing", "guitar", ...)
    std::string musician;  // empty while nobody played the part
    float creativity = 0.0f;
    float melody = 0.0f;
    float rhythm = 0.0f;
    float lyrics = 0.0f;
    float polish = 0.0f;
    float total = 0.0f;
    int32_t startEnergy = 0;
    uint8_t drinkGiven = 0;
};

struct SavedSongSolo {
    int32_t kind = 0;
    float points = 0.0f;
    std::string musician;
    std::string role;
};

// A band member at work on the song and the part it plays (its role flag).
struct SavedSongMember {
    std::string musician;
    uint32_t part = 0;
};

// The outcome fields (sales, bonuses, chart places) come from SongOutcome.
struct SongInProgressRecord : SongOutcome {
    uint32_t phase = 0;    // one of the song's phases, never a solo's
    float elapsed = 0.0f;  // seconds of that phase already run
    int32_t id = 0;
    std::string name;
    std::string genre;  // empty until the settings are made
    std::string label;
    std::string style;
    std::vector<SavedPhaseSlot> slots;  // the song's phases in order
    std::vector<SavedSongSolo> solos;
    std::vector<SavedSongMember> members;
};

// Phases a saved song may stand in: assigning the writers up to the
// finished song.
bool IsSavableSongPhase(uint32_t phase);

std::string PackSongInProgress(const SongInProgressRecord& record);
// False, with what is wrong in `error`, for a text that is not a whole
// record of this form; `record` is then left as it was.
bool UnpackSongInProgress(const std::string& text, SongInProgressRecord& record, std::string& error);

}  // namespace Tunemoor
