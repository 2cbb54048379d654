// A player state with every kind of record, a temporary save folder mounted
// as the file system, and the cloud fakes; shared by the save tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "FakeCloud.h"
#include "FakeServices.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/SongRecord.h"
#include "Source/Game/State/PlayerCloudSync.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/platform/DeviceInfo.h"

namespace Tunemoor {

namespace GameTesting {

inline void ClearHostActiveSongs(void* host) {
    static_cast<FakeSaveHost*>(host)->ClearActive();
}

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (BaseFolder() / "tunemoor-save-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        auto* source = new Gantry::StdioFileSource;
        source->SetBasePath(folder.c_str(), false);
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().AddSource(source, 0, 5);
        Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, "device-a");
        Gantry::EventDispatcher::GetInstance().Subscribe("syncpoint", this, &SaveFixture::OnSyncPoint);
        PlayerState::SetResetHook(ClearHostActiveSongs, &cloud.host);
        SetLoadedCloudVersion(0);
        SetBackends("xml", "xml");
        player.Initialise();
        player.Reset();
    }
    void TearDown() override {
        SetBackends("orbwire", "orbwire");
        SetLoadedCloudVersion(0);
        PlayerState::SetResetHook(nullptr, nullptr);
        Gantry::EventDispatcher::GetInstance().Unsubscribe("syncpoint", this, &SaveFixture::OnSyncPoint);
        Gantry::DeviceInfo::Destroy();
        Gantry::FileSystem::GetInstance().Clear();
        std::filesystem::remove_all(folder);
    }

    virtual std::filesystem::path BaseFolder() const { return std::filesystem::temp_directory_path(); }

    static void SetBackends(const char* load, const char* save) {
        BalanceSettings::GetInstance()->loadBackend = load;
        BalanceSettings::GetInstance()->saveBackend = save;
    }
    void OnSyncPoint(const Gantry::NamedEvent&) { ++syncPoints; }
    std::string Path(const std::string& name) const { return folder + "/" + name; }

    MusicianRecord* Musician(const char* name, int32_t state, int32_t cost) {
        MusicianRecord* m = NewMusicianRecord(name);
        m->state = state;
        m->cost = cost;
        m->energy = 5.0f;
        m->viewed = 1;
        m->challengesDone = 2;
        m->spaTime = 321.0f;
        return m;
    }

    // Every kind of record; costs are those the cloud form can restore.
    void FillRichState(PlayerState& p, int songCount) {
        p.bandName = "The \"Quoted\" & <Band>";
        p.nickname = "nick";
        p.band.push_back(Musician("Cherry Banshee", 0x480000, 80000));
        p.band.push_back(Musician("Fugu Tetsuo", 0x280000, 160000));
        p.band.push_back(Musician("Tiny Huge", 2, 0));
        p.vipLounge.push_back(Musician("Saturn Cat", 0, 10000));
        p.vipLounge.push_back(Musician("Yeti Vedder", 0, 0));
        p.firedMusicians.push_back(Musician("Zeke Zodiac", 0, 2000));
        p.challengeSlots[0] = &GetChallengeQuestTable()[0];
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
            s.label = LabelAt(i % GetLabelCount());
            s.genre = GenreAt(i % GetGenreCount())->name;
            s.style = ThemeAt(i % kLyricalThemeCount);
            s.genreThemeRating = GetGenreThemeRating(s.genre.c_str(), s.style.c_str());
            s.sales = 1000 * i + 7;
            s.fame = 13 * i;
            s.cash = 500 * i;
            s.chartHighest = 1 + i % 40;
            s.chartCurrent = 2 + i % 40;
            s.chartType = i % 3;
            s.quality = i % 10000;
            s.critical = i % 2;
            s.trophy = i % 5 == 0;
            s.timeAtHighest = i % 500;
            p.songs.push_back(s);
        }
        for (int i = 0; i < 3 && i + 10 < songCount; ++i) {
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
            cloud.host.active.push_back(a);
        }
        p.royalties.push_back(RoyaltyEntry("Song & <1>", 250));
        p.royalties.back().countdown = 17.0f;
        p.imports.emplace_back("studio_mixer", 120, 4);
        p.hires.emplace_back(6, 30);
        p.hires.emplace_back(7, 0);  // finished: neither form keeps it
        p.hires.emplace_back(13, 90);
    }

    // Compares what both save forms keep; `cloud` adds what only the cloud
    // form keeps.
    void ExpectSameState(const PlayerState& a, const PlayerState& b, bool cloudForm,
                         const std::vector<SongRecord*>& activeA, const std::vector<SongRecord*>& activeB) {
        EXPECT_EQ(a.bandName, b.bandName);
        if (!cloudForm) {
            EXPECT_EQ(a.nickname, b.nickname);
        }
        auto sameList = [](const std::vector<MusicianRecord*>& x, const std::vector<MusicianRecord*>& y) {
            ASSERT_EQ(x.size(), y.size());
            for (size_t i = 0; i < x.size(); ++i) {
                SCOPED_TRACE(x[i]->name);
                EXPECT_EQ(x[i]->name, y[i]->name);
                EXPECT_EQ(x[i]->spriteId, y[i]->spriteId);
                EXPECT_EQ(x[i]->creativity, y[i]->creativity);
                EXPECT_EQ(x[i]->rhythm, y[i]->rhythm);
                EXPECT_EQ(x[i]->melody, y[i]->melody);
                EXPECT_EQ(x[i]->lyrics, y[i]->lyrics);
                EXPECT_EQ(x[i]->polish, y[i]->polish);
                EXPECT_EQ(x[i]->energy, y[i]->energy);
                EXPECT_EQ(x[i]->state, y[i]->state);
                EXPECT_EQ(x[i]->cost, y[i]->cost);
                EXPECT_EQ(x[i]->viewed, y[i]->viewed);
                EXPECT_EQ(x[i]->challengesDone, y[i]->challengesDone);
                EXPECT_EQ(x[i]->spaTime, y[i]->spaTime);
            }
        };
        sameList(a.band, b.band);
        sameList(a.vipLounge, b.vipLounge);
        sameList(a.firedMusicians, b.firedMusicians);
        for (const auto& stat : a.stats) {
            auto it = b.stats.find(stat.first);
            EXPECT_TRUE(it != b.stats.end() && it->second == stat.second)
                << stat.first << " " << stat.second << " came back as "
                << (it == b.stats.end() ? std::string("missing") : std::to_string(it->second));
        }
        EXPECT_EQ(a.stats.size(), b.stats.size());
        EXPECT_EQ(a.purchases, b.purchases);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a.challengeSlots[i] ? a.challengeSlots[i]->key : "",
                      b.challengeSlots[i] ? b.challengeSlots[i]->key : "");
        }
        ASSERT_EQ(a.songs.size(), b.songs.size());
        for (size_t i = 0; i < a.songs.size(); ++i) {
            const PlayerSong& x = a.songs[i];
            const PlayerSong& y = b.songs[i];
            SCOPED_TRACE(x.name);
            EXPECT_EQ(x.id, y.id);
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.label, y.label);
            EXPECT_EQ(x.genre, y.genre);
            EXPECT_EQ(x.style, y.style);
            EXPECT_EQ(x.sales, y.sales);
            EXPECT_EQ(x.fame, y.fame);
            EXPECT_EQ(x.cash, y.cash);
            EXPECT_EQ(x.chartHighest, y.chartHighest);
            EXPECT_EQ(x.chartCurrent, y.chartCurrent);
            EXPECT_EQ(x.chartType, y.chartType);
            EXPECT_EQ(x.critical, y.critical);
            EXPECT_EQ(x.genreThemeRating, y.genreThemeRating);
            if (cloudForm) {
                EXPECT_EQ(x.quality, y.quality);
                EXPECT_EQ(x.trophy, y.trophy);
                EXPECT_EQ(x.timeAtHighest, y.timeAtHighest);
            }
            if (::testing::Test::HasFailure()) return;
        }
        ASSERT_EQ(activeA.size(), activeB.size());
        for (size_t i = 0; i < activeA.size(); ++i) {
            const SongRecord& x = *activeA[i];
            const SongRecord& y = *activeB[i];
            EXPECT_EQ(x.id, y.id);
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.recordLabel, y.recordLabel);
            EXPECT_EQ(x.week, y.week);
            EXPECT_EQ(x.releaseTime, y.releaseTime);
            EXPECT_EQ(x.totalUnitsSold, y.totalUnitsSold);
            EXPECT_EQ(x.chartDebutPosition, y.chartDebutPosition);
            EXPECT_EQ(x.chartHighestPosition, y.chartHighestPosition);
            EXPECT_EQ(x.labelBonusAwarded, y.labelBonusAwarded);
            EXPECT_EQ(x.secret1, y.secret1);
            EXPECT_EQ(x.secret2, y.secret2);
            EXPECT_EQ(x.isCritical, y.isCritical);
            EXPECT_EQ(x.chartType, y.chartType);
            EXPECT_EQ(x.fans, y.fans);
            ASSERT_EQ(x.events.size(), y.events.size());
            for (size_t e = 0; e < x.events.size(); ++e) {
                EXPECT_EQ(x.events[e].type, y.events[e].type);
                EXPECT_EQ(x.events[e].time, y.events[e].time);
                EXPECT_EQ(x.events[e].triggered, y.events[e].triggered);
                EXPECT_EQ(x.events[e].musician, y.events[e].musician);
            }
        }
        ASSERT_EQ(a.royalties.size(), b.royalties.size());
        for (size_t i = 0; i < a.royalties.size(); ++i) {
            EXPECT_EQ(a.royalties[i].songName, b.royalties[i].songName);
            EXPECT_EQ(a.royalties[i].paymentsLeft, b.royalties[i].paymentsLeft);
            EXPECT_EQ(a.royalties[i].amount, b.royalties[i].amount);
            EXPECT_EQ(a.royalties[i].countdown, b.royalties[i].countdown);
        }
        ASSERT_EQ(a.imports.size(), b.imports.size());
        for (size_t i = 0; i < a.imports.size(); ++i) {
            EXPECT_EQ(a.imports[i].item, b.imports[i].item);
            EXPECT_EQ(a.imports[i].countdown, b.imports[i].countdown);
            EXPECT_EQ(a.imports[i].drinksHurry, b.imports[i].drinksHurry);
        }
        std::vector<HireEntry> kept;
        for (const HireEntry& h : a.hires) {
            if (h.countdown != 0.0f) kept.push_back(h);
        }
        ASSERT_EQ(kept.size(), b.hires.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].musicianId, b.hires[i].musicianId);
            EXPECT_EQ(kept[i].countdown, b.hires[i].countdown);
        }
    }

    // Moves the host's active songs out, so that a load can fill it afresh.
    std::vector<SongRecord*> TakeActive() {
        std::vector<SongRecord*> taken;
        taken.swap(cloud.host.active);
        return taken;
    }
    static void Free(std::vector<SongRecord*>& songs) {
        for (SongRecord* s : songs) delete s;
        songs.clear();
    }

    std::string folder;
    ScopedTimeService time;
    ScopedCloud cloud;
    PlayerState player;
    PlayerSaveFile saveFile{player};
    PlayerCloudSync sync{player, saveFile};
    int syncPoints = 0;
};

}  // namespace GameTesting

}  // namespace Tunemoor
