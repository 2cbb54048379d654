// The scoring rules of a finished song as plain functions, so that each one
// can be checked on its own: the genre-theme buzz, units from song points,
// fame, chart debut, critical hits, the record-label bonus and the chart
// sales multiplier. The completion handler strings them together.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Source/Game/Content/GameRecords.h"

namespace Tunemoor {

struct SongWork;

// Buzz of a song by its genre-theme match m (0 none, 1-2 partial, 3 perfect)
// and whether it repeats a recent genre and theme.
struct SongBuzz {
    int32_t eventType = -1;  // -1: no events
    int32_t eventCount = 0;
    int32_t hype = 0;
    float fameFactor = 1.0f;
    float boost = 1.0f;
};
// `threeEvents` is the coin a fresh song's 2-or-3 event count is drawn from.
SongBuzz SongBuzzFor(int32_t match, bool repeat, bool threeEvents);

// 5 x (Q / 6)^2, truncated.
int32_t UnitsForSongPoints(float points);
// Fame a song earns from its units on top of the player's fame; the fame a
// positive factor works from is capped at 7,000,000.
int32_t FameForUnits(int32_t units, float fameFactor, int32_t playerFame);
// The first nine songs keep a tenth per song of their fame.
int32_t FameForSongCount(int32_t fame, int32_t songCount);
// A debut at number one is held back to number two; true when it was.
bool HoldBackNumberOne(int32_t& debut);
// The first place from `debut` that no other song holds, moving down the
// chart and turning upwards at its bottom. `chart` holds (current place, id)
// of the songs already on the chart.
int32_t FindFreeChartPlace(int32_t debut, int32_t chartSize, int32_t songId,
                           const std::vector<std::pair<int32_t, int32_t>>& chart);
// A critical hit needs the roll below the chance, at least five songs, and
// no used slot that produced nothing.
bool IsCriticalHit(int32_t roll, int32_t chance, int32_t songCount, bool idleSlot);
// The chance after a miss: grows by `delta`, doubled above `doublePoint`.
int32_t CriticalChanceAfterMiss(int32_t chance, int32_t delta, int32_t doublePoint);
// Units a critical hit adds.
int32_t CriticalBonusUnits(int32_t units, float coinBoost);
// Applies a label factor; returns the bonus units and updates `units`.
int32_t ApplyLabelFactor(int32_t& units, double factor);
// Sales multiplier of a chart type; type 3 has a fixed 1.1.
float ChartSalesMultiplier(int32_t chartType);
// Stored after the reply: fame one step further from 0, units at least 10.
int32_t FinalSongFame(int32_t fame);
int32_t FinalSongUnits(int32_t units);

// offset + RulesRand() % (releaseTime - margin): the time of a chart event. A
// release time of `margin` or less (a remote setting) draws nothing and gives
// `offset`, instead of dividing by zero or a negative number.
int32_t DrawSongEventTime(int32_t offset, int32_t releaseTime, int32_t margin);
// RulesRand() % bandSize, or -1 for an empty band.
int32_t DrawBandIndex(int32_t bandSize);

// The super-genre a record label favours; "" for labels without one.
const char* LabelSuperGenre(const char* labelName);
// 1.1 when the label favours the song's super-genre and a musician of that
// super-genre plays on it, 1.05 for the genre alone, else 1.0. Sets the
// song's label flags.
double GetLabelBonus(SongWork& song);
// True when one of the last five songs has this genre and this style.
bool IsGenreStyleRepeated(const std::vector<PlayerSong>& songs, const std::string& genre,
                          const std::string& style);

}  // namespace Tunemoor
