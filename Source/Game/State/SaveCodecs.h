// The fixed-width texts and XML elements in which musicians and songs are
// saved, and the musician element of script replies.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Content/GameRecords.h"

namespace pugi {
class xml_node;
}

namespace Tunemoor {

constexpr size_t kPackedMusicianLength = 28;
// A count read from a save never makes a loop longer than this; real saves
// stay far below it. Both readers keep at most this many songs.
constexpr int32_t kMaxSavedListCount = 4096;

// A musician's energy and rest seconds as read from a save, held to what play
// reaches (energy to the packed form's one column, rest to thirty years
// of seconds) so that no later conversion to a whole number overflows.
float SavedEnergy(int32_t value);
float SavedSpaSeconds(int32_t value);

// 28 characters: sprite id, the five attributes, energy, activity code,
// challenges done, hire-cost flag, viewed, rest seconds. Values wider than
// their columns are clamped so later columns never shift.
std::string PackMusicianRecord(const MusicianRecord& musician);
// Rebuilds a musician from the first 28 characters of its packed text;
// false (the record left as a fresh "Tiny Huge") when the text is shorter.
bool ConstructMusicianFromPacked(MusicianRecord& musician, const std::string& text);

// The song text of the current layout; older saves (version 2 and below)
// have no current-position columns.
std::string PackSongRecord(const PlayerSong& song);
PlayerSong UnpackSongRecord(const std::string& text, int version);

// Null when a required attribute is missing.
MusicianRecord* ReadMusicianXml(const pugi::xml_node& element);
void WriteMusicianXml(pugi::xml_node element, const MusicianRecord& musician);

// The musician as one "result" element of a script reply.
void WriteMusicianResult(std::string& out, const MusicianRecord& musician);

}  // namespace Tunemoor
