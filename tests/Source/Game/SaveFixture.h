// A player state with every kind of record, a temporary save folder mounted
// as the file system, and the cloud fakes; shared by the save tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "FakeCloud.h"
#include "FakeServices.h"
#include "RichState.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerCloudSync.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/platform/os/DeviceInfo.h"

namespace Tunemoor {

namespace GameTesting {

// Gives each save test a temporary folder as its file system, XML as both save backends and a
// freshly reset player. SetUp changes state shared by the whole process (file system, device info,
// event subscription, reset hook, backends), and TearDown has to undo it before the next test.
// ClearHostActiveSongs is that reset hook: it receives the fake host as a plain pointer and
// empties its active songs. For a round trip, a test takes the active songs out of the host with
// TakeActive, loads into a second state, compares the two with ExpectSameState and releases the
// songs with Free.
inline void ClearHostActiveSongs(void* host) {
    static_cast<FakeSaveHost*>(host)->ClearActive();
}

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The six X are replaced in place by mkdtemp to make a unique name, so it needs the
        // string's writable buffer, and folder can be set only afterwards.
        std::string pattern = (BaseFolder() / "tunemoor-save-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        auto* source = new Gantry::StdioFileSource;
        source->SetBasePath(folder.c_str(), false);
        // Cleared first, so that no source left by an earlier test can answer for a file.
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::FileSystem::GetInstance().AddSource(source, 0, 5);
        // A fixed id, so that results do not depend on the machine running the tests.
        Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, "device-a");
        Gantry::EventDispatcher::GetInstance().Subscribe("syncpoint", this, &SaveFixture::OnSyncPoint);
        // Installed before the player is reset below, so the hook is already in place for that
        // first reset.
        PlayerState::SetResetHook(ClearHostActiveSongs, &cloud.host);
        // The loaded version is kept outside the fixture, so it is zeroed here and again in
        // TearDown to keep one test's value out of the next.
        SetLoadedCloudVersion(0);
        SetBackends("xml", "xml");
        player.Initialise();
        player.Reset();
    }
    void TearDown() override {
        // Sets a fixed name instead of one remembered by SetUp, so later tests find "orbwire"
        // whatever this test chose.
        SetBackends("orbwire", "orbwire");
        SetLoadedCloudVersion(0);
        // The hook holds a pointer to this fixture's host, which is gone once the test ends.
        PlayerState::SetResetHook(nullptr, nullptr);
        // The dispatcher outlives the fixture, so the same event, object and method are taken off
        // again before the object goes.
        Gantry::EventDispatcher::GetInstance().Unsubscribe("syncpoint", this, &SaveFixture::OnSyncPoint);
        Gantry::DeviceInfo::Destroy();
        // The source that reads the folder is dropped before the folder itself is deleted.
        Gantry::FileSystem::GetInstance().Clear();
        std::filesystem::remove_all(folder);
    }

    // A subclass can put the folder elsewhere. The override takes effect because SetUp makes the
    // call, not the constructor.
    virtual std::filesystem::path BaseFolder() const { return std::filesystem::temp_directory_path(); }

    static void SetBackends(const char* load, const char* save) {
        BalanceSettings::GetInstance()->loadBackend = load;
        BalanceSettings::GetInstance()->saveBackend = save;
    }
    void OnSyncPoint(const Gantry::NamedEvent&) { ++syncPoints; }
    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // Compares what both save forms keep; `cloud` adds what only the cloud
    // form keeps.
    void ExpectSameState(const PlayerState& a, const PlayerState& b, bool cloudForm,
                         const std::vector<SongRecord*>& activeA, const std::vector<SongRecord*>& activeB) {
        EXPECT_EQ(a.bandName, b.bandName);
        // The nickname is compared for the file form alone, the reverse of quality, trophy and
        // timeAtHighest further down.
        if (!cloudForm) {
            EXPECT_EQ(a.nickname, b.nickname);
        }
        // A failed ASSERT in here leaves just the lambda, so a band of the wrong size does not
        // stop the other two lists from being compared.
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
        // Looks up each stat of a in b, so that a failure can name the stat. Stats that b has
        // beyond those pass this loop and are caught by the size check after it: 3 against 4, for
        // example.
        for (const auto& stat : a.stats) {
            auto it = b.stats.find(stat.first);
            EXPECT_TRUE(it != b.stats.end() && it->second == stat.second)
                << stat.first << " " << stat.second << " came back as "
                << (it == b.stats.end() ? std::string("missing") : std::to_string(it->second));
        }
        EXPECT_EQ(a.stats.size(), b.stats.size());
        EXPECT_EQ(a.purchases, b.purchases);
        for (int i = 0; i < 3; ++i) {
            // Slots are compared by the quest's key, not by its address, and an empty slot counts
            // as an empty key.
            EXPECT_EQ(a.challengeSlots[i] ? a.challengeSlots[i]->key : "",
                      b.challengeSlots[i] ? b.challengeSlots[i]->key : "");
        }
        // An ASSERT, because the loop indexes both lists by the size of a; unequal sizes end the
        // comparison here.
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
            // Stops after the first song that differs instead of reporting each one. HasFailure
            // covers the whole test so far, so a mismatch found earlier also ends the comparison
            // here, before the active songs, royalties, imports and hires.
            if (::testing::Test::HasFailure()) return;
        }
        // Active songs come in as separate lists because they belong to the host, not to the
        // player state.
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
            // Checked per song before its events are indexed; the order of events has to survive
            // as well.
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
        // The file drops a finished hire; the cloud keeps it, with no time left.
        std::vector<HireEntry> kept;
        // Builds what b should hold. With countdowns of 0 and 30 in a, the file form expects the
        // 30 alone and the cloud form expects both.
        for (const HireEntry& h : a.hires) {
            if (cloudForm || h.countdown != 0.0f) kept.push_back(h);
        }
        ASSERT_EQ(kept.size(), b.hires.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].musicianId, b.hires[i].musicianId);
            // Compared exactly, with no tolerance, so a save form that rounds the time left would
            // fail.
            EXPECT_EQ(kept[i].countdown, b.hires[i].countdown);
        }
    }

    // Moves the host's active songs out, so that a load can fill it afresh.
    std::vector<SongRecord*> TakeActive() {
        // Swapping with an empty vector leaves the host with no active songs and deletes none. The
        // caller now holds them and releases them with Free.
        std::vector<SongRecord*> taken;
        taken.swap(cloud.host.active);
        return taken;
    }
    // Takes the list by reference and empties it, so no deleted pointers stay behind and a second
    // call does nothing.
    static void Free(std::vector<SongRecord*>& songs) {
        for (SongRecord* s : songs) delete s;
        songs.clear();
    }

    std::string folder;
    ScopedTimeService time;
    ScopedCloud cloud;
    // The order of these members matters: saveFile is built from player and sync from both, so
    // each must come after what it uses. Destruction runs the other way round, so sync goes first.
    PlayerState player;
    PlayerSaveFile saveFile{player};
    PlayerCloudSync sync{player, saveFile};
    // Starts at 0 for each test, since GoogleTest builds a new fixture object every time.
    int syncPoints = 0;
};

}  // namespace GameTesting

}  // namespace Tunemoor
