// What the back end knows of genres and a song's results: open super-genres,
// the chart entry, chart results copied back, the viral promotion, the
// player's records and a musician's part in the song.
#include <strings.h>

#include <cstring>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/SongScoring.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

namespace {

// The analytics reason of the drinks a promotion costs.
const int kDrinksForPromotion = 8;

// Both id and name must match, and because the loop runs on, the last match wins. The pointer
// leads into the song vector, so it must not be kept once songs are added or removed. Null means
// no match.
PlayerSong* FindPlayerSong(std::vector<PlayerSong>& songs, int32_t id, const std::string& name) {
    PlayerSong* found = nullptr;
    for (PlayerSong& song : songs) {
        if (song.id == id && song.name == name) found = &song;
    }
    return found;
}

}  // namespace

// One unlocked genre is enough to open its super-genre, and a null or empty name counts as open. A
// name that no genre falls under, ignoring case, gives false.
bool LocalScriptServer::IsSuperGenreUnlocked(const char* superGenre) const {
    if (superGenre == nullptr || *superGenre == '\0') return true;
    for (int i = 0; i < GetGenreCount(); ++i) {
        const char* genre = GenreAt(i)->name;
        if (strcasecmp(GetSuperGenre(genre), superGenre) != 0) continue;
        if (GetStat(GenreUnlockStat(i)) != 0) return true;
    }
    return false;
}

void LocalScriptServer::SetSongChartEntry(int32_t units, int32_t chartType) {
    int32_t position = player_.ChartPositionForSales(units, chartType);
    const int32_t current = GetStat("chart_type");
    // The game model refreshes a statistic it finds among the changes.
    if (chartType != current) pending_["chart_type"] = current;
    // A lower number is a better place, so the song never enters below the player's entry
    // position: 40 by sales with an entry position of 25 gives 25.
    position = std::min(position, player_.ChartEntryPosition());
    song_.chartDebut = song_.chartHighest = song_.chartCurrent = position;
}

// The qualified call reaches the free function of the same name, which this member would otherwise
// hide. A genre or style not yet chosen is passed as empty text.
bool LocalScriptServer::IsGenreStyleRepeated() const {
    return Tunemoor::IsGenreStyleRepeated(player_.songs, song_.genre ? song_.genre->name : "",
                                          song_.style ? song_.style : "");
}

void LocalScriptServer::UpdateSongChart(const SongRecord& record) {
    PlayerSong* song = FindPlayerSong(player_.songs, record.id, record.name);
    if (song == nullptr) return;
    song->chartHighest = record.chartHighestPosition;
    song->chartCurrent = record.currentPosition;
    song->timeAtHighest = static_cast<int32_t>(record.timeAtHighestPosition);
    // The lower bound keeps a position of 0 or less from passing as a top-ten place. SetQuestStat
    // drops the write unless the quest is active at this moment.
    if (song->chartHighest >= 1 && song->chartHighest <= 10 &&
        EqualsNoCaseSameLength(song->genre.c_str(), "Pop") &&
        EqualsNoCaseSameLength(song->style.c_str(), "Love"))
        SetQuestStat("quest_amber_diamond_pop", 1);
    if (song->chartType == 2 && song->chartHighest == 1) SetQuestStat("quest_senator_no1", 1);
}

bool LocalScriptServer::PromoteViral(SongRecord& record) {
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    // The first promotion is free; the cost is a negative drink change.
    if (GetStat("freeViralPromotion") != 0)
        AddEnergyDrinks(balance->promoteViralHitCost, kDrinksForPromotion);
    // This is set after the check above, so the first promotion gets through without cost and
    // later ones pay.
    SetStat("freeViralPromotion", 1);
    SetQuestStat("quest_promote_viral", 1);
    PlayerSong* song = FindPlayerSong(player_.songs, record.id, record.name);
    for (ChartEvent& event : record.events) {
        if (event.climb < 0 && !event.triggered) {
            event.triggered = 1;
            event.climb = 0;
            event.releaseBonus = 0;
        }
    }
    // Nothing is written through a song the player does not have.
    if (song == nullptr) return false;
    // The setting is a percentage on top of the present figures: 50 gives a factor of 1.5, so 1001
    // sales become 1501, as the casts drop the fraction.
    const float factor = static_cast<float>(balance->superViralFactor + 100) / 100.0f;
    song->sales = static_cast<int32_t>(static_cast<float>(song->sales) * factor);
    song->cash = static_cast<int32_t>(static_cast<float>(song->cash) * factor);
    song->trophy = 1;
    // Copied after scaling, so the record and the player's song agree on the units sold.
    record.totalUnitsSold = song->sales;
    record.promoted = 1;
    return true;
}

void LocalScriptServer::GetPlayerRecords(PlayerInfo& info) const {
    info = PlayerInfo();
    // The first label can win without raising the best, so any later label
    // above 0 takes its place.
    int32_t best = 0;
    for (int i = 0; i < GetLabelCount(); ++i) {
        const char* name = LabelAt(i);
        const int32_t value = GetStat(LabelUnlockStat(i));
        if (value > best) {
            info.favouriteLabel = name;
            // With label 0 at 5 and label 1 at 2, best is still 0 after the first pass, so label 1
            // becomes the favourite.
            if (i != 0) best = value;
        }
    }
    best = 0;
    for (int i = 0; i < GetGenreCount(); ++i) {
        const char* name = GenreAt(i)->name;
        const int32_t value = GetStat(GenreUnlockStat(i));
        // The strict comparison keeps the earlier genre on a tie, and a genre at 0 is never a
        // favourite.
        if (value > best) {
            info.favouriteGenre = name;
            best = value;
        }
    }
    best = 0;
    for (int i = 0; i < kLyricalThemeCount; ++i) {
        const char* name = ThemeAt(i);
        const int32_t value = GetStat(ThemeUnlockStat(i));
        if (value > best) {
            info.favouriteStyle = name;
            best = value;
        }
    }
    for (const PlayerSong& song : player_.songs) {
        if (services_.model && services_.model->IsSongActive(song.id)) continue;
        // The chart type outranks the position: a song of type 2 at place 30 beats one of type 1
        // at place 1. Within one type the lower place wins.
        if (song.chartType > info.bestChartType ||
            (song.chartType == info.bestChartType && song.chartHighest < info.bestChartPosition)) {
            info.bestChartType = song.chartType;
            info.bestChartPosition = song.chartHighest;
            info.bestChartSong = song.name;
        }
        if (song.sales > info.highestSales) {
            info.highestSales = song.sales;
            info.highestSalesSong = song.name;
        }
    }
}

// The last matching slot in kOrder decides, so slot 1 wins over the others: a musician in slots 1
// and 4 gets slot 1's start energy. Someone in no slot gets 0. The null check matters because null
// would otherwise match a slot without a musician.
int32_t LocalScriptServer::GetSongPartValue(const MusicianRecord* musician) const {
    static const int kOrder[] = {0, 2, 3, 4, 5, 6, 7, 1};
    int32_t value = 0;
    if (musician == nullptr) return 0;
    for (int k : kOrder) {
        if (song_.slots[k].musician == musician) value = song_.slots[k].startEnergy;
    }
    return value;
}

}  // namespace Tunemoor
