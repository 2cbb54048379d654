// The player state the save tests and benchmarks share: every kind of
// record, with as many songs as asked.
#pragma once

#include <string>
#include <vector>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

namespace GameTesting {

// Builds a player state with entries in each list the save tests compare, so that a lost or
// garbled field shows up. RichMusician sets the same energy, counters and times on each musician,
// and FillRichState puts such records into the band, the lounge and the fired list before it adds
// stats, purchases, songs and timed entries. The values it writes follow from the loop index or
// are constants. The band comes first because a challenge slot points into one of its records.
// Songs come before the chart records, which copy from them.
inline MusicianRecord* RichMusician(const char* name, int32_t state, int32_t cost) {
    MusicianRecord* m = NewMusicianRecord(name);
    m->state = state;
    m->cost = cost;
    m->energy = 5.0f;
    m->viewed = 1;
    m->challengesDone = 2;
    m->spaTime = 321.0f;
    return m;
}

// Every kind of record; costs are those the cloud form can restore. The
// songs still on the charts go to `active` (the save host's list).
inline void FillRichState(PlayerState& p, int songCount, std::vector<SongRecord*>& active) {
    p.bandName = "The \"Quoted\" & <Band>";
    p.nickname = "nick";
    p.band.push_back(RichMusician("Cherry Banshee", 0x480000, 80000));
    p.band.push_back(RichMusician("Fugu Tetsuo", 0x280000, 160000));
    p.band.push_back(RichMusician("Tiny Huge", 2, 0));
    p.vipLounge.push_back(RichMusician("Saturn Cat", 0, 10000));
    p.vipLounge.push_back(RichMusician("Yeti Vedder", 0, 0));
    p.firedMusicians.push_back(RichMusician("Zeke Zodiac", 0, 2000));
    p.challengeSlots[0] = &GetChallengeQuestTable()[0];
    // This points into the record of band[0] itself, so the band must be filled before this line
    // and that record must outlive the slot.
    p.challengeSlots[1] = &p.band[0]->challenges[0];
    p.stats["fame"] = 123456;
    p.stats["tutorial"] = 12;
    p.stats["num_rock"] = 7;
    p.stats["total_rock"] = 99;
    std::string label = std::string("unlock_label_") + LabelAt(2);
    p.stats[SpacesToUnderscoresLower(label)] = 1;
    p.stats["cash"] = 5000;
    p.stats["inspirado"] = 40;
    p.stats["energy_drinks"] = 3;
    p.purchases["studio_lamp"] = 1;
    p.purchases["guitar2"] = 1;
    for (int i = 0; i < songCount; ++i) {
        PlayerSong s;
        s.id = i;
        s.name = "Song & <" + std::to_string(i) + ">";
        // The remainders here and below wrap around the content tables, so a songCount larger than
        // a table repeats its entries instead of reading past the end.
        s.label = LabelAt(i % GetLabelCount());
        s.genre = GenreAt(i % GetGenreCount())->name;
        s.style = ThemeAt(i % kLyricalThemeCount);
        s.genreThemeRating = GetGenreThemeRating(s.genre.c_str(), s.style.c_str());
        // This is int arithmetic, so songCount has to stay below about 2.1 million.
        s.sales = 1000 * i + 7;
        s.fame = 13 * i;
        s.cash = 500 * i;
        // The best place runs from 1 to 40 and the current one is always one lower: song 39 gets
        // 40 and 41, song 40 starts again at 1 and 2.
        s.chartHighest = 1 + i % 40;
        s.chartCurrent = 2 + i % 40;
        s.chartType = i % 3;
        s.quality = i % 10000;
        s.critical = i % 2;
        s.trophy = i % 5 == 0;
        s.timeAtHighest = i % 500;
        p.songs.push_back(s);
    }
    // Songs 10, 11 and 12 at most: a songCount of 11 gives one record, and 10 or fewer leave the
    // list as it was.
    for (int i = 0; i < 3 && i + 10 < songCount; ++i) {
        // Nothing here deletes the record, and the pointer pushed to the list is the only one
        // kept.
        auto* a = new SongRecord;
        const PlayerSong& s = p.songs[static_cast<size_t>(i + 10)];
        a->id = s.id;
        a->name = s.name;
        a->recordLabel = s.label;
        a->fans = s.fame;
        a->chartHighestPosition = s.chartHighest;
        a->timeAtHighestPosition = static_cast<float>(s.timeAtHighest);
        a->isCritical = s.critical;
        a->chartType = ChartTypeLetter(s.chartType);
        a->week = 12.0f + static_cast<float>(i);
        a->releaseTime = 55.0f;
        a->totalUnitsSold = 40000 + i;
        a->chartDebutPosition = 30 + i;
        a->labelBonusAwarded = 100 * i;
        a->secret1 = i == 1;
        a->secret3 = 0;
        ChartEvent up(0, 5.0f);
        up.triggered = 1;
        up.musician = "Cherry Banshee";
        a->events.push_back(up);
        a->events.push_back(ChartEvent(3, 20.0f));
        active.push_back(a);
    }
    p.royalties.push_back(RoyaltyEntry("Song & <1>", 250));
    p.royalties.back().countdown = 17.0f;
    p.imports.emplace_back("studio_mixer", 120, 4);
    p.hires.emplace_back(6, 30);
    p.hires.emplace_back(7, 0);  // finished: only the cloud keeps it
    p.hires.emplace_back(13, 90);
}

}  // namespace GameTesting

}  // namespace Tunemoor
