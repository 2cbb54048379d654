// The song in progress inside the rules back end, and the reply elements
// written from it and from the player's song list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/State/SongOutcome.h"

namespace Tunemoor {

// One song of the player's song list.
using SongListEntry = PlayerSong;

// One solo played during recording.
struct SongChallenge {
    int32_t kind = 0;  // 0 polish, 1 rhythm, 2 melody, 3 creativity, 4 lyrics (reply names)
    float points = 0.0f;
    MusicianRecord* musician = nullptr;
    std::string role;  // role of the phase slot the soloist played
};

// One phase of the song: who played it and what each attribute earned.
struct PhaseSlot {
    const char* role = nullptr;  // borrowed from the phase definition; null: unused
    float creativity = 0.0f;
    float melody = 0.0f;
    float rhythm = 0.0f;
    float lyrics = 0.0f;
    float polish = 0.0f;
    MusicianRecord* musician = nullptr;
    const RoleSlot* definition = nullptr;
    float total = 0.0f;
    int32_t startEnergy = 0;
    uint8_t drinkGiven = 0;

    // Keeps the definition and the drink byte.
    void Clear();
};

// The outcome fields (sales, bonuses, chart places) come from SongOutcome.
struct SongWork : SongOutcome {
    std::vector<SongChallenge> challenges;
    std::string name;
    const GenreRecord* genre = nullptr;
    const LabelRecord* label = nullptr;
    const char* style = nullptr;  // an entry of the lyrical theme table
    PhaseSlot slots[kGenreRoleSlots];
    int32_t id = 0;

    void Reset();
    // Before the record is deleted: its phases and solos keep their points
    // but no longer name it.
    void ForgetMusician(const MusicianRecord* musician);
};

// Attribute totals of a song, in the shape of a phase slot.
struct SongTotals {
    float creativity = 0.0f;
    float melody = 0.0f;
    float rhythm = 0.0f;
    float lyrics = 0.0f;
    float polish = 0.0f;
};

// "L", "N", "I", "G" for chart types 0 to 3, as song replies write them.
const char* SongListChartLetter(int chartType);
// Reply name of a challenge's attribute kind; "" outside 0..4.
const char* ChallengeKindName(int kind);

PhaseSlot* FindPhaseSlot(SongWork& song, const char* role);
MusicianRecord* FindPhaseMusician(SongWork& song, const char* role);
bool IsSingingOnSong(SongWork& song, const std::string& musicianName);
bool IsMusicianOnSong(const SongWork& song, const std::string& musicianName);
void ApplyPhaseContribution(PhaseSlot& slot, MusicianRecord* musician, float budget);
float SumSongPoints(const SongWork& song);
SongTotals SongAttributeTotals(const SongWork& song);
int32_t SongPointsForSlot(const PhaseSlot& slot, const SongWork& song);
void ScaleSongPoints(SongWork& song, float factor);
// The song must have a genre, a label and a lyrical style.
SongListEntry MakeSongListEntry(const SongWork& song);

// Reply elements; every text value is escaped.
void WriteMusicianValue(std::string& out, const PhaseSlot& slot);
void WriteSongResult(std::string& out, const SongWork& song);
// The whole reply of a song script: the envelope around the song result.
std::string SongResultReply(const SongWork& song);
void WriteSongValue(std::string& out, const SongListEntry& entry);
void WriteEnergyValue(std::string& out, const MusicianRecord& musician);
void WritePhaseValue(std::string& out, const RoleSlot& definition);
// The same element from a phase name and its weights.
std::string WritePhaseValue(const char* name, float creativity, float melody, float rhythm, float lyrics,
                            float polish);

}  // namespace Tunemoor
