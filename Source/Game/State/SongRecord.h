// Active songs: released songs still selling or charting, with the chart
// events that move them, their fixed-width save text, the sales easing and
// the chart and genre helpers the song and chart screens share.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tunemoor {

struct ChartEvent {
    int32_t type = 0;
    int32_t time = 0;
    int32_t climb = 0;         // places up (towards 1) when applied
    int32_t releaseBonus = 0;  // seconds added to the release time
    uint8_t triggered = 0;
    uint8_t applied = 0;
    std::string musician;

    ChartEvent() = default;
    ChartEvent(int32_t type, float time);
};

// A solo played during the song: which attribute it raised and by how much.
struct SongSolo {
    std::string musician;
    uint8_t flagA = 0;  // set once the solo was played
    uint8_t flagB = 0;
    int32_t kind = 0;
    int32_t attributeIndex = 0;  // 0 lyrics .. 4 polish
    int32_t amount = 0;
};

struct SongPhaseEntry {
    std::string name;
    int32_t values[4] = {};
};

struct SongRecord {
    float genreStyleMatch = 0.0f;
    int32_t attributeBoost = 0;
    uint8_t repeat = 0;
    std::vector<std::string> recordingPhases;
    std::vector<SongPhaseEntry> phaseEntries;
    int32_t attributeTotals[5] = {};  // lyrics, creativity, melody, rhythm, polish
    uint8_t isCritical = 0;
    uint8_t promoted = 0;
    float week = 0.0f;
    float displayedUnits = 0.0f;
    int32_t totalUnitsSold = 0;
    int32_t labelBonusAwarded = 0;
    int32_t criticalBonusAwarded = 0;
    int32_t chartDebutPosition = 100;
    int32_t currentPosition = 100;
    int32_t targetPosition = 0;
    int32_t chartHighestPosition = 100;
    float timeAtHighestPosition = 0.0f;
    char chartType = 0;
    int32_t fans = 0;
    float releaseTime = 0.0f;
    int32_t secret1 = 0;
    int32_t secret2 = 0;
    int32_t secret3 = 0;
    std::vector<ChartEvent> events;
    std::map<int32_t, std::array<int32_t, 5>> phaseAttributes;
    std::map<int32_t, uint8_t> phaseExhausted;
    std::map<int32_t, int32_t> phaseExtra;
    int32_t id = 0;
    std::string name;
    std::string genre;
    std::string style;
    std::string recordLabel;
    // Kept by the game model: the position shown before positions are made
    // distinct, the reply's "crit", the roles of the recording parts, solos.
    int32_t shownPosition = 0;
    int32_t critCount = 0;
    std::set<uint32_t> roles;
    std::vector<SongSolo> solos;

    // The save text (42-character header, nine characters per event). Values
    // wider than their columns are clamped so later columns never shift.
    std::string Serialise() const;
    // Fills a new record from a save text of version 4 or later. False when
    // the text is too short for its header; events cut off at the end are
    // dropped, the rest is kept.
    bool Parse(const std::string& text);

    void EaseTowardTarget(float step);
    int32_t GetEarningsAfterRoyalty() const;
    int32_t GetLabelBonusAfterRoyalty() const;
    int32_t GetCriticalBonusAfterRoyalty() const;
};

int32_t ChartSizeForType(char type);
const char* ChartIconForType(char type);
std::string ChartDisplayName(char type);
char ChartTypeLetter(int index);
bool IsActiveSong(const SongRecord* song);
bool CompareChartPosition(const SongRecord* a, const SongRecord* b);

const char* SuperGenreForMusic(const char* genre);
std::string GenreIconFileName(const char* genre);
const char* QualityFaceIcon(const SongRecord& song);
const char* GenreStyleFaceIcon(const char* genre, const char* style);

// Prints a value into a fixed column: clamped to what the width can hold.
int32_t ClampToWidth(int64_t value, int width);

}  // namespace Tunemoor
