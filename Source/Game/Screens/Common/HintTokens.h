// The bracketed tokens of hint, random-event and viral-event texts ("[MUSO]",
// "[BANDNAME]", "[SONGNAME]" ...) and the values they stand for.
#pragma once

#include <cstdint>
#include <string>

namespace Tunemoor {

class MusicianHandle;

struct HintTokenValues {
    // Record name of the musician the text speaks of.
    std::string musicianName;
    // Role name of that musician ("dj", "singer" ...).
    std::string role;
    std::string chartNumber;
    // Set only while one text is formatted; otherwise the current song's.
    std::string genre;
    std::string songName;
    // Store item of a timed sale, and its hours.
    std::string itemName;
    int32_t hours = 0;
};

// The band member whose record name is `name` (the last of several), or null.
MusicianHandle* FindBandMusician(const std::string& name);

// Replaces every token the values, the band and the current song can fill;
// unknown tokens stay as written. A role of "dj" or "singer" is rewritten in
// the values to the word the texts use.
std::string ExpandHintTokens(const std::string& text, HintTokenValues& values);

// The game's translation of a string-table key; "*" and the key when there
// is none.
std::string TranslateHintText(const std::string& key);

}  // namespace Tunemoor
