/*
 * Saves a song in progress as a record that holds names instead of pointers, and rebuilds the song
 * from such a record. On the way out, a missing genre, label, style or musician becomes an empty
 * name. On the way back, names are looked up in the game's tables and the player's musicians, and
 * the record's parts are matched by position against the genre's. The result is built in a local
 * song and handed over only when every check has passed.
 */
#include "Source/Game/Rules/SongWorkRecord.h"

#include <cstring>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

void SongWorkToRecord(const SongWork& song, SongInProgressRecord& record) {
    record.id = song.id;
    record.name = song.name;
    record.genre = song.genre ? song.genre->name : "";
    record.label = song.label ? song.label->name : "";
    record.style = song.style ? song.style : "";
    record.Outcome() = song.Outcome();
    // The loops below append, so a record that is used again must first lose its old slots; the
    // solos are cleared for the same reason.
    record.slots.clear();
    for (const PhaseSlot& slot : song.slots) {
        if (slot.role == nullptr) break;  // the used slots come first
        SavedPhaseSlot saved;
        saved.role = slot.role;
        saved.musician = slot.musician ? slot.musician->name : "";
        saved.creativity = slot.creativity;
        saved.melody = slot.melody;
        saved.rhythm = slot.rhythm;
        saved.lyrics = slot.lyrics;
        saved.polish = slot.polish;
        saved.total = slot.total;
        saved.startEnergy = slot.startEnergy;
        saved.drinkGiven = slot.drinkGiven;
        record.slots.push_back(saved);
    }
    record.solos.clear();
    for (const SongChallenge& challenge : song.challenges) {
        record.solos.push_back({challenge.kind, challenge.points,
                                challenge.musician ? challenge.musician->name : "", challenge.role});
    }
}

bool SongWorkFromRecord(const SongInProgressRecord& record, const PlayerState& player, SongWork& song,
                        std::string& error) {
    // Done before the first check, so every early return leaves the caller with a reset song, not
    // the one it passed in.
    song.Reset();
    error.clear();
    const GenreRecord* genre = FindGenre(record.genre.c_str());
    const char* style = FindLyricalTheme(record.style.c_str());
    // An empty label name is accepted and gives a null label; only a name that is not found is
    // refused.
    const LabelRecord* label = record.label.empty() ? nullptr : FindLabel(record.label.c_str());
    if (genre == nullptr || style == nullptr || (!record.label.empty() && label == nullptr)) {
        error = "the song in progress names a genre, lyrical style or label the game does not have (\"" +
                record.genre + "\", \"" + record.style + "\", \"" + record.label + "\")";
        return false;
    }
    // Must come before the loop, which uses k as an index into the fixed array work.slots.
    if (record.slots.size() > static_cast<size_t>(kGenreRoleSlots)) {
        error = "the song in progress has more phases than a song can have";
        return false;
    }
    SongWork work;
    work.Reset();
    work.id = record.id;
    work.name = record.name;
    work.genre = genre;
    work.label = label;
    work.style = style;
    work.Outcome() = record.Outcome();
    for (size_t k = 0; k < record.slots.size(); ++k) {
        const SavedPhaseSlot& saved = record.slots[k];
        const RoleSlot& definition = genre->slots[k];
        // A genre's parts are fixed by its table: a part out of place is not
        // a song this genre makes.
        if (definition.role == nullptr || saved.role != definition.role) {
            error = "the song in progress has the part \"" + saved.role + "\" where " + record.genre +
                    " has " + (definition.role ? "\"" + std::string(definition.role) + "\"" : "none");
            return false;
        }
        MusicianRecord* musician = nullptr;
        // An empty name is what saving writes for a slot without a musician: the slot keeps its
        // points and its pointer stays null.
        if (!saved.musician.empty()) {
            musician = player.FindMusician(saved.musician);
            if (musician == nullptr) {
                error = "the song in progress names the musician \"" + saved.musician +
                        "\", who is not in the game";
                return false;
            }
        }
        PhaseSlot& slot = work.slots[k];
        // Borrowed from the genre's definition, not from the saved string, which would leave the
        // pointer dangling once the record is gone.
        slot.role = definition.role;
        slot.definition = &definition;
        slot.musician = musician;
        slot.creativity = saved.creativity;
        slot.melody = saved.melody;
        slot.rhythm = saved.rhythm;
        slot.lyrics = saved.lyrics;
        slot.polish = saved.polish;
        slot.total = saved.total;
        slot.startEnergy = saved.startEnergy;
        slot.drinkGiven = saved.drinkGiven;
    }
    for (const SavedSongSolo& solo : record.solos) {
        MusicianRecord* musician = player.FindMusician(solo.musician);
        if (musician == nullptr) {
            error = "the song in progress has a solo by \"" + solo.musician + "\", who is not in the game";
            return false;
        }
        work.challenges.push_back({solo.kind, solo.points, musician, solo.role});
    }
    song = std::move(work);
    return true;
}

}  // namespace Tunemoor
