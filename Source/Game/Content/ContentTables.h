// The game's compiled content: musicians, genres with their role weights,
// lyrical themes, record labels, trainings, audition campaigns, character
// packs, general challenges, achievements and the genre-theme ratings.
//
// Lookups by name are exact (musicians, index lookups) or caseless over texts
// of equal length (genres, themes, labels); a miss answers null, index 0, the
// empty text or 0, never an error.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Source/Game/Content/GameRecords.h"

namespace Tunemoor {

constexpr int kMusicianCount = 50;
constexpr int kGenreCount = 47;
constexpr int kLyricalThemeCount = 28;
constexpr int kLabelCount = 10;
constexpr int kTrainingCount = 20;
constexpr int kAuditionCampaignCount = 6;
constexpr int kCharacterPackCount = 2;
constexpr int kCharacterPackSize = 6;
constexpr int kChallengeQuestCount = 54;
constexpr int kAchievementCount = 41;
constexpr int kGenreRoleSlots = 8;

// One part a genre asks for, with the weight each musician attribute carries.
struct RoleSlot {
    const char* role;
    float creativity;
    float melody;
    float rhythm;
    float lyrics;
    float polish;
};

struct GenreRecord {
    const char* name;
    RoleSlot slots[kGenreRoleSlots];
};

struct LabelRecord {
    const char* name;
    const char* statistic;  // "total_" + group key, or "None"
    int32_t unlockCount;
};

// Overridable cells (cost, gains, energy) are changed by the balance settings.
struct TrainingType {
    const char* name;
    const char* animation;
    int32_t cost;
    int32_t creativity;
    int32_t melody;
    int32_t rhythm;
    int32_t lyrics;
    int32_t polish;
    int32_t energyCost;
};

struct AuditionCampaign {
    const char* name;
    int32_t cost;
    const char* const* candidates;
    int32_t candidateCount;
    float discount;  // share of the cost each candidate costs to hire
    int32_t duration;
};

struct CharacterPack {
    const char* statistic;
    const char* const* musicians;  // kCharacterPackSize names
    const char* theme;
};

struct AchievementRecord {
    const char* name;
    const char* statistic;
    int32_t threshold;
    const char* id;
    float progress;
};

MusicianRecord* GetMusicianTable();
const GenreRecord* GetGenreTable();
inline int GetGenreCount() {
    return kGenreCount;
}
const LabelRecord* GetLabelTable();
inline int GetLabelCount() {
    return kLabelCount;
}
AchievementRecord* GetAchievementTable();
inline int GetAchievementCount() {
    return kAchievementCount;
}
TrainingType* GetTrainingTable();
inline int GetTrainingCount() {
    return kTrainingCount;
}
AuditionCampaign* GetAuditionCampaignTable();
inline int GetAuditionCampaignCount() {
    return kAuditionCampaignCount;
}
const CharacterPack* GetCharacterPackTable();
inline int GetCharacterPackCount() {
    return kCharacterPackCount;
}
const char* const* GetLyricalThemes();
// The 54 general challenges, in the order the first quest slot offers them.
QuestRecord* GetChallengeQuestTable();

// Lookups.
MusicianRecord* FindMusicianTemplate(const char* name);
const char* FindLyricalTheme(const char* name);
const GenreRecord* FindGenre(const char* name);
const LabelRecord* FindLabel(const char* name);
int ThemeIndexOf(const char* name);
int GenreIndexOf(const char* name);
int LabelIndexOf(const char* name);
// An index outside the table gives row 0.
const char* ThemeAt(int index);
const GenreRecord* GenreAt(int index);
const char* LabelAt(int index);
std::string SpriteIdOfMusician(const char* name);
std::string MusicianNameOfSpriteId(const char* spriteId);
// A table name's key in statistic names: first space, then the next first
// space, become "_" (two at most); lower case.
std::string NameToKey(const std::string& name);
bool IsCharacterPackMusician(const char* name);

// Super-genre of a genre ("Metal" for "Speed Metal"); "none" when unknown.
const char* GetSuperGenre(const char* genreName);
// The genre to super-genre table that every grouping reads: row i of
// kGenreCount, or null past the end.
const char* SuperGenreTableGenre(int row);
const char* SuperGenreTableGroup(int row);

// The genre-theme ratings, 47 rows of 28 values 0..3, in the ratings' own
// genre order. Empty until FillGenreThemeRatings runs.
using GenreThemeRow = std::array<int32_t, kLyricalThemeCount>;
std::vector<GenreThemeRow>& GenreThemeRatings();
void FillGenreThemeRatings();
int GetGenreThemeRating(const char* genreName, const char* themeName);

// Byte comparison ignoring ASCII case, only for texts of equal length.
bool EqualsNoCaseSameLength(const char* a, const char* b);

}  // namespace Tunemoor
