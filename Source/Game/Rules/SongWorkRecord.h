// The song in progress to and from its save record: table entries and
// musicians by name, so a record outlives the process that wrote it.
#pragma once

#include <string>

#include "Source/Game/Rules/SongWork.h"
#include "Source/Game/State/SongInProgressRecord.h"

namespace Tunemoor {

class PlayerState;

// The song's part of the record; the phase, time and members are the game
// model's to fill.
void SongWorkToRecord(const SongWork& song, SongInProgressRecord& record);
// The song work again from a record, its musicians found in the player's
// lists. False, with the reason, when the record names a genre, style,
// label, part or musician this game does not have; `song` is then reset.
bool SongWorkFromRecord(const SongInProgressRecord& record, const PlayerState& player, SongWork& song,
                        std::string& error);

}  // namespace Tunemoor
