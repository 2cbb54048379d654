/*
 * Computes the separate scores of a finished song: buzz, units, fame, chart place, critical hits
 * and label bonus. Most functions work on their arguments alone and leave it to the caller to
 * carry a result into the next step. The exceptions are the draws from RulesRand, the multipliers
 * read from BalanceSettings and the label flags GetLabelBonus writes into the song. Conversions to
 * whole numbers drop the fraction, so the order in which factors are applied can change a result.
 */
#include "Source/Game/Rules/SongScoring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/SongWork.h"
#include "Source/Game/RulesRandom.h"

namespace Tunemoor {

namespace {

// Folds only A to Z, so the result does not depend on the locale. A null on either side matches
// nothing, not even another null.
bool EqualsIgnoringCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    const size_t length = std::strlen(a);
    if (length != std::strlen(b)) return false;
    for (size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

constexpr float kFameCap = 7000000.0f;

}  // namespace

// A match outside 1 to 3 counts as none. A fresh song with a partial match keeps the defaults: no
// events and factors of 1. A fresh perfect match with threeEvents gives type 1, 3 events, hype 3,
// fame factor 1 and boost 1.05.
SongBuzz SongBuzzFor(int32_t match, bool repeat, bool threeEvents) {
    SongBuzz buzz;
    const bool perfect = match == 3;
    const bool none = match <= 0 || match > 3;
    const int32_t n = threeEvents ? 3 : 2;
    if (!repeat) {
        if (none)
            buzz = {2, n, -n, -0.5f, 1.0f};
        else if (perfect)
            buzz = {1, n, n, 1.0f, 1.05f};
    } else if (none) {
        buzz = {5, 3, -3, -0.7f, 1.0f};
    } else if (perfect) {
        buzz = {3, 1, -1, -0.2f, 1.05f};
    } else {
        buzz = {4, 2, -2, -0.3f, 1.0f};
    }
    return buzz;
}

// 60 points give a sixth of 10 and so 500 units; 20 points give 55.55, cut to 55.
int32_t UnitsForSongPoints(float points) {
    const float sixth = points / 6.0f;
    return static_cast<int32_t>(5.0f * sixth * sixth);
}

// The gain shrinks as the player's fame grows. With 3000 units, fame 4000 and factor 1 the root is
// 5000, so the song earns 1000; factor -0.5 turns that into a loss of 500.
int32_t FameForUnits(int32_t units, float fameFactor, int32_t playerFame) {
    float fame = static_cast<float>(playerFame);
    // The cap stops the gain from shrinking further for very famous players. A loss is worked out
    // from the uncapped fame.
    if (fameFactor > 0.0f && fame > kFameCap) fame = kFameCap;
    const float u = static_cast<float>(units);
    return static_cast<int32_t>(fameFactor * (std::sqrt(u * u + fame * fame) - fame));
}

// Fame 1000 at the fourth song becomes 400; from the tenth song on it is unchanged. A loss is
// reduced in the same way.
int32_t FameForSongCount(int32_t fame, int32_t songCount) {
    return static_cast<int32_t>(static_cast<float>(fame) *
                                std::min(1.0f, 0.1f * static_cast<float>(songCount)));
}

bool HoldBackNumberOne(int32_t& debut) {
    if (debut != 1) return false;
    debut = 2;
    return true;
}

// The song's own entry does not block it. With 40 places, a debut at 39 and both 39 and 40 taken,
// the search steps to 41, turns back through 40 and 39, and ends at 38 if that is free. A
// chartSize of 0 or less means no bottom.
int32_t FindFreeChartPlace(int32_t debut, int32_t chartSize, int32_t songId,
                           const std::vector<std::pair<int32_t, int32_t>>& chart) {
    int32_t place = debut;
    int32_t direction = 1;
    // Each place is visited at most twice (down, then up), so a full chart
    // ends at its top instead of looping.
    for (size_t steps = 0; steps <= 2 * chart.size() + 2; ++steps) {
        if (chartSize > 0 && place > chartSize) {
            place -= 1;
            direction = -1;
        }
        const bool taken = std::any_of(chart.begin(), chart.end(), [&](const auto& entry) {
            return entry.first == place && entry.second != songId;
        });
        if (!taken) break;
        place += direction;
    }
    return place;
}

bool IsCriticalHit(int32_t roll, int32_t chance, int32_t songCount, bool idleSlot) {
    return roll < chance && songCount >= 5 && !idleSlot;
}

// The doubling starts above doublePoint, not at it: with delta 2 and doublePoint 20, a chance of
// 20 becomes 22 and 21 becomes 25.
int32_t CriticalChanceAfterMiss(int32_t chance, int32_t delta, int32_t doublePoint) {
    return chance + (chance > doublePoint ? 2 * delta : delta);
}

// Returns only the extra units: 1000 with a boost of 1.5 gives 500, which the caller has to add.
int32_t CriticalBonusUnits(int32_t units, float coinBoost) {
    const float u = static_cast<float>(units);
    return static_cast<int32_t>(u * coinBoost - u);
}

int32_t ApplyLabelFactor(int32_t& units, double factor) {
    // In double, so that 1.05 times 1000 units is 1050, not 1049.
    const double u = units;
    // The old count stays in u, because the bonus below is a share of the units before the factor.
    units = static_cast<int32_t>(factor * u);
    return static_cast<int32_t>((factor - 1.0) * u);
}

float ChartSalesMultiplier(int32_t chartType) {
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    switch (chartType) {
        case 0:
            return balance ? balance->chartSalesMults0 : 1.1f;
        case 1:
            return balance ? balance->chartSalesMults1 : 0.95f;
        case 2:
            return balance ? balance->chartSalesMults2 : 0.8f;
        default:
            return 1.1f;
    }
}

// The result is never 0: 0 becomes 1 and -5 becomes -6.
int32_t FinalSongFame(int32_t fame) {
    return fame >= 0 ? fame + 1 : fame - 1;
}

int32_t FinalSongUnits(int32_t units) {
    return std::max(units, 10);
}

int32_t DrawSongEventTime(int32_t offset, int32_t releaseTime, int32_t margin) {
    const int32_t span = releaseTime - margin;
    if (span <= 0) return offset;
    return offset + RulesRand() % span;
}

// Callers must check for -1 before using the result as an index.
int32_t DrawBandIndex(int32_t bandSize) {
    return bandSize > 0 ? RulesRand() % bandSize : -1;
}

const char* LabelSuperGenre(const char* labelName) {
    static const struct {
        const char* label;
        const char* superGenre;
    } kLabelStyles[] = {
        {"Split Lip Records", "Punk"},
        {"Rock Monster Records", "Rock"},
        {"Shadow Forged Metal", "Metal"},
        {"Big Money Beats", "Urban"},
        {"Sub-Subterranean Music", "Electronica"},
        {"Six Billion Sounds", "World Music"},
        {"Jelly Roll Jazz", "Jazz"},
        {"Overfed Anthem Corp.", "Pop"},
        {"Dusty Boot Tunes", "Country"},
    };
    for (const auto& row : kLabelStyles) {
        if (EqualsIgnoringCase(row.label, labelName)) return row.superGenre;
    }
    return "";
}

// The second flag is set only when the first is, because musicians are looked at only after the
// genre matched. The third flag stays 0 here. Flags from an earlier call are cleared first.
double GetLabelBonus(SongWork& song) {
    song.labelFlags[0] = song.labelFlags[1] = song.labelFlags[2] = 0;
    const char* favoured = LabelSuperGenre(song.label ? song.label->name : nullptr);
    const char* genre = song.genre ? song.genre->name : nullptr;
    const bool genreMatches =
        *favoured != '\0' && genre != nullptr && std::strcmp(GetSuperGenre(genre), favoured) == 0;
    song.labelFlags[0] = genreMatches ? 1 : 0;
    if (genreMatches) {
        for (const PhaseSlot& slot : song.slots) {
            // A slot counts only with both a musician and a role.
            if (slot.musician == nullptr || slot.role == nullptr || *slot.role == '\0') continue;
            if (std::strcmp(GetSuperGenre(slot.musician->genre.c_str()), favoured) == 0) {
                song.labelFlags[1] = 1;
                break;
            }
        }
    }
    if (song.labelFlags[0] && song.labelFlags[1]) return 1.1;
    return song.labelFlags[0] ? 1.05 : 1.0;
}

bool IsGenreStyleRepeated(const std::vector<PlayerSong>& songs, const std::string& genre,
                          const std::string& style) {
    // The list is read from its end, so the newest songs must come last. With 8 songs the check
    // covers indexes 3 to 7. The size test keeps the unsigned subtraction from wrapping on short
    // lists.
    const size_t first = songs.size() > 5 ? songs.size() - 5 : 0;
    for (size_t i = first; i < songs.size(); ++i) {
        if (songs[i].genre == genre && songs[i].style == style) return true;
    }
    return false;
}

}  // namespace Tunemoor
