/*
 * Loads player saves laid out as cloud documents of versions 0, 1, 2 and 4, checks the state they
 * produce, then saves and loads again to check the rewrite. Tests put documents into the fake
 * cloud, call Load on the fixture's save file and compare the fixture's player. Round trips read
 * the same cloud through a second PlayerState, so a value left in the first cannot hide a field
 * that was never written. GetLoadedCloudVersion reports the latest load, whichever save file made
 * it, so read it before loading again.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Source/Game/State/SaveCodecs.h"
#include "tests/Source/Game/SaveFixture.h"

namespace Tunemoor {

namespace {

using GameTesting::FakeCloudDocument;
using GameTesting::SaveFixture;

// A song in the layout of versions 0 to 2 (no current chart position).
std::string OldSong(int id, int sales, int highest, const char* name) {
    // The columns have no separators and take 47 characters ahead of the name. A number too wide
    // for its column shifts everything after it: sales has eight places, the highest position
    // three. The buffer leaves room for 80 characters of name before snprintf cuts it.
    char text[128];
    std::snprintf(text, sizeof(text), "%4.4i%2i%2i%2i%8i%8i%8i%3i%3i%1i%4i%1i%1i%s", id, 1, 2, 3, sales, 40,
                  50, highest, 12, 1, 77, 3, 2, name);
    return text;
}

// The two helpers write and check one reference save, so a value changed in WriteVersion1Or2 needs
// the same change in ExpectVersion1Or2State.
class CloudVersions : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        SetBackends("orbwire", "orbwire");
        // The bank's "drinks" arrives in the player as the statistic "energy_drinks", and the
        // "owid" below as onlineId.
        cloud.bank.balances = {{"cash", 900}, {"inspirado", 8}, {"drinks", 4}};
        cloud.user.values["owid"] = "user-1";
    }

    // What versions 1 and 2 share.
    void WriteVersion1Or2(int version) {
        // Also called with 4, as a base that a test then alters. The argument changes only the
        // stamp, not the rest of the content.
        FakeCloudDocument& save = cloud.Doc("save");
        save.SetInt("version", version);
        save.SetString("device", "device-a");
        save.SetInt("numMusos", 1);
        save.SetString("muso0", "006 70 71 72 73 745 4211  42");
        cloud.Doc("save2").SetString("bandname", "Old Band");
        cloud.Doc("save2").SetInt("numPurchases", 1);
        cloud.Doc("save2").SetString("purchase0", "guitar2");
        cloud.Doc("vip").SetInt("numVIPs", 1);
        cloud.Doc("vip").SetString("vip0", "007 10 20 30 40 507 0000   0");
        // The key has the version 4 form whatever the stamp is, and versions 1 and 2 are expected
        // to read 4321 from it as well.
        cloud.Doc("attrs").SetInt(ShortStatKeyOfVersion("total_cash_spent_training", 4).c_str(), 4321);
        cloud.Doc("attrs").SetInt("fame", 55);
        cloud.Doc("buys").SetInt("numHires", 2);
        cloud.Doc("buys").SetInt("hire1.id", 13);
        cloud.Doc("buys").SetInt("hire1.countdown", 60);
        cloud.Doc("songs1").SetInt("numSongs", 2);
        // Song keys count from 1 but the ids inside the records count from 0, so s0001 holds id 0.
        cloud.Doc("songs1").SetString("s0001", OldSong(0, 1234, 5, "First").c_str());
        cloud.Doc("songs1").SetString("s0002", OldSong(1, 99, 7, "Second").c_str());
        cloud.Doc("asongs").SetInt("numAS", 1);
        cloud.Doc("asongs").SetString("as0", "0001 20 10 55     500000  ");  // the older form
    }

    void ExpectVersion1Or2State() {
        EXPECT_EQ(player.bandName, "Old Band");
        EXPECT_EQ(player.purchases.count("guitar2"), 1u);
        // A failed ASSERT leaves only this helper, not the calling test; it is here to guard the
        // indexing that follows.
        ASSERT_EQ(player.band.size(), 1u);
        EXPECT_EQ(player.band[0]->name, "Cherry Banshee");
        EXPECT_EQ(player.band[0]->state, 0x480000);
        EXPECT_EQ(player.band[0]->cost, 80000);
        ASSERT_EQ(player.vipLounge.size(), 1u);
        EXPECT_EQ(player.vipLounge[0]->name, "Fugu Tetsuo");
        EXPECT_EQ(player.GetStat("total_cash_spent_training"), 4321);
        EXPECT_EQ(player.GetStat("fame"), 55);
        // Cash and drinks are in none of the documents: they come from the bank balances of SetUp.
        EXPECT_EQ(player.GetStat("cash"), 900);
        EXPECT_EQ(player.GetStat("energy_drinks"), 4);
        ASSERT_EQ(player.songs.size(), 2u);
        EXPECT_EQ(player.songs[0].name, "First");
        EXPECT_EQ(player.songs[0].sales, 1234);
        EXPECT_EQ(player.songs[0].chartHighest, 5);
        // The old record has no current position, so the load fills in 100 and does not borrow the
        // highest position, 5.
        EXPECT_EQ(player.songs[0].chartCurrent, 100);
        EXPECT_EQ(player.songs[0].timeAtHighest, 12);
        EXPECT_EQ(player.songs[0].quality, 77);
        EXPECT_EQ(player.songs[0].critical, 1);
        EXPECT_EQ(player.songs[0].trophy, 1);
        EXPECT_EQ(player.songs[0].label, LabelAt(1));
        // The hire counted but never written reads as id 0 with no time left.
        ASSERT_EQ(player.hires.size(), 2u);
        EXPECT_EQ(player.hires[0].musicianId, 0);
        EXPECT_EQ(player.hires[0].countdown, 0.0f);
        EXPECT_EQ(player.hires[1].musicianId, 13);
        // The as0 record in the older form must not become an active song, although numAS says 1.
        EXPECT_TRUE(cloud.host.active.empty());
        EXPECT_EQ(player.onlineId, "user-1");
    }
};

TEST_F(CloudVersions, Version0StoresFieldsByName) {
    // No "version" is written, and its absence is what makes the load treat the save as version 0.
    FakeCloudDocument& save = cloud.Doc("save");
    save.SetString("bandname", "Zero");
    save.SetInt("numPurchases", 1);
    save.SetString("purchase0", "studio_lamp");
    save.SetInt("numMusos", 1);
    save.SetString("muso0name", "Fugu Tetsuo");
    save.SetInt("muso0creativity", 91);
    save.SetInt("muso0melody", 92);
    save.SetInt("muso0rhythm", 93);
    save.SetInt("muso0lyrics", 94);
    save.SetInt("muso0polish", 95);
    save.SetInt("muso0energy", 6);
    save.SetInt("muso0state", 1);
    save.SetInt("muso0viewed", 5);
    save.SetInt("muso0spaTime", 77);
    save.SetInt("numRoyalties", 1);
    save.SetString("royalties0.name", "Hit");
    save.SetInt("royalties0.count", 4);
    save.SetInt("royalties0.cost", 60);
    save.SetInt("royalties0.countdown", 33);
    save.SetInt("tutorial", 12);
    cloud.Doc("attrs").SetInt("total_cash_spent_training", 1000);
    cloud.Doc("songs1").SetInt("numSongs", 1);
    cloud.Doc("songs1").SetString("s0001", OldSong(0, 10, 3, "Zero Song").c_str());
    saveFile.Load("");
    EXPECT_EQ(GetLoadedCloudVersion(), 0);
    EXPECT_EQ(player.bandName, "Zero");
    EXPECT_EQ(player.purchases.count("studio_lamp"), 1u);
    ASSERT_EQ(player.band.size(), 1u);
    const MusicianRecord& m = *player.band[0];
    EXPECT_EQ(m.name, "Fugu Tetsuo");
    EXPECT_EQ(m.creativity, 91);
    EXPECT_EQ(m.polish, 95);
    EXPECT_EQ(m.energy, 6.0f);
    // State and viewed do not come back as stored: state 1 is read as 0 and viewed 5 as 1, while
    // energy 6 and spaTime 77 keep their values.
    EXPECT_EQ(m.state, 0);
    EXPECT_EQ(m.viewed, 1);
    EXPECT_EQ(m.spaTime, 77.0f);
    ASSERT_EQ(player.royalties.size(), 1u);
    EXPECT_EQ(player.royalties[0].songName, "Hit");
    EXPECT_EQ(player.royalties[0].countdown, 33.0f);
    EXPECT_EQ(player.GetStat("total_cash_spent_training"), 1000);
    ASSERT_EQ(player.songs.size(), 1u);
    EXPECT_EQ(player.songs[0].name, "Zero Song");
}

// A version-0 save keeps its lounge by field name; the first save after
// loading it must write the lounge in the packed form the new version reads,
// though nothing in the lounge changed.
TEST_F(CloudVersions, Version0LoungeSurvivesTheRewrite) {
    FakeCloudDocument& save = cloud.Doc("save");
    save.SetInt("numMusos", 0);
    FakeCloudDocument& vip = cloud.Doc("vip");
    vip.SetInt("numVIPs", 1);
    vip.SetString("vip0name", "Fugu Tetsuo");
    vip.SetInt("vip0creativity", 91);
    vip.SetInt("numFired", 1);
    vip.SetString("fired0name", "Zeke Zodiac");
    saveFile.Load("");
    ASSERT_EQ(GetLoadedCloudVersion(), 0);
    ASSERT_EQ(player.vipLounge.size(), 1u);
    ASSERT_EQ(player.firedMusicians.size(), 1u);
    saveFile.Save(false, nullptr);

    // This player starts empty, so its lounge can only come from what the cloud holds after Save.
    PlayerState again;
    PlayerSaveFile againFile(again);
    againFile.Load("");
    EXPECT_EQ(GetLoadedCloudVersion(), 4);
    ASSERT_EQ(again.vipLounge.size(), 1u);
    EXPECT_EQ(again.vipLounge[0]->name, "Fugu Tetsuo");
    EXPECT_EQ(again.vipLounge[0]->creativity, 91);
    ASSERT_EQ(again.firedMusicians.size(), 1u);
    EXPECT_EQ(again.firedMusicians[0]->name, "Zeke Zodiac");
}

TEST_F(CloudVersions, Version1And2Load) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        // Removes the documents of the previous pass. The player is not reset, so the size checks
        // also show that a load replaces the band, songs and hires instead of adding to them.
        cloud.cloud.users.clear();
        WriteVersion1Or2(version);
        saveFile.Load("");
        EXPECT_EQ(GetLoadedCloudVersion(), version);
        ExpectVersion1Or2State();
    }
}

TEST_F(CloudVersions, Version2LoadForcesAFullRewrite) {
    WriteVersion1Or2(2);
    saveFile.Load("");
    // Setting up the documents counted as writes too; from here the counters hold those of this
    // Save alone.
    for (auto& doc : cloud.cloud.users[&cloud.user]) doc.second->writes = 0;
    saveFile.Save(false, nullptr);
    EXPECT_EQ(cloud.Doc("save").GetInt("version", 0), 4);
    // Same values, written again: every musician, slot and song.
    EXPECT_GE(cloud.Doc("save").writes, 6);
    // An exact count, unlike the lower bound above: one more write to songs1 fails here.
    EXPECT_EQ(cloud.Doc("songs1").writes, 3);
    // The text must be the current packing of the loaded song, not the old string, which lacks the
    // current chart position.
    EXPECT_EQ(cloud.Doc("songs1").GetString("s0001"), PackSongRecord(player.songs[0]));
    // Both hires read, the unwritten one as no time left, written back as read.
    EXPECT_EQ(cloud.Doc("buys").GetInt("numHires", -1), 2);

    PlayerState again;
    PlayerSaveFile againFile(again);
    againFile.Load("");
    EXPECT_EQ(GetLoadedCloudVersion(), 4);
    ASSERT_EQ(again.songs.size(), 2u);
    EXPECT_EQ(again.songs[1].name, "Second");
    EXPECT_EQ(again.songs[1].chartCurrent, 100);
}

// After a version-1 load the statistics must come back in the key form that
// the stamped version promises.
TEST_F(CloudVersions, Version1LoadThenSaveKeepsLongStatistics) {
    WriteVersion1Or2(1);
    saveFile.Load("");
    // A new value is needed because 4321 already sits under the same key and would pass even if
    // Save wrote nothing.
    player.stats["total_cash_spent_training"] = 5555;
    saveFile.Save(false, nullptr);
    const std::string hexKey = ShortStatKeyOfVersion("total_cash_spent_training", 4);
    EXPECT_EQ(cloud.Doc("attrs").GetInt(hexKey.c_str(), 0), 5555);
    EXPECT_FALSE(cloud.Doc("attrs").IsNumber(ShortStatKeyOfVersion("total_cash_spent_training", 1).c_str()));

    PlayerState again;
    PlayerSaveFile againFile(again);
    againFile.Load("");
    EXPECT_EQ(again.GetStat("total_cash_spent_training"), 5555);
}

// Saves that the old writer left with pointer-form keys under version 4.
TEST_F(CloudVersions, PointerFormKeysUnderVersion4AreRecovered) {
    WriteVersion1Or2(4);
    // Takes away the version 4 key written by the helper, so 777 can only be found through the
    // version 1 form.
    cloud.Doc("attrs").values.clear();
    cloud.Doc("attrs").SetInt(ShortStatKeyOfVersion("total_cash_spent_training", 1).c_str(), 777);
    saveFile.Load("");
    EXPECT_EQ(player.GetStat("total_cash_spent_training"), 777);
}

TEST_F(CloudVersions, ActiveSongsOfVersion4AreCompletedFromTheirSong) {
    WriteVersion1Or2(4);
    PlayerSong song;
    song.name = "Current";
    song.genre = "Rock";
    song.style = "Love";
    song.label = LabelAt(3);
    song.fame = 321;
    song.chartHighest = 4;
    song.chartCurrent = 77;  // beyond the national chart's 50
    song.chartType = 1;
    song.critical = 1;
    song.timeAtHighest = 9;
    cloud.Doc("songs1").SetString("s0002", PackSongRecord(song).c_str());
    // Only id, week, release time and units are set here. Id 1 leads to s0002, and the name,
    // label, fans, chart type and critical flag expected below have to come from that song.
    SongRecord written;
    written.id = 1;
    written.week = 11.0f;
    written.releaseTime = 55.0f;
    written.totalUnitsSold = 5500;
    cloud.Doc("asongs").SetString("as0", written.Serialise().c_str());
    saveFile.Load("");
    ASSERT_EQ(cloud.host.active.size(), 1u);
    const SongRecord& a = *cloud.host.active[0];
    EXPECT_EQ(a.name, "Current");
    EXPECT_EQ(a.recordLabel, LabelAt(3));
    EXPECT_EQ(a.fans, 321);
    EXPECT_EQ(a.chartType, 'N');
    EXPECT_EQ(a.currentPosition, 50);
    EXPECT_EQ(a.isCritical, 1);
    EXPECT_FLOAT_EQ(a.displayedUnits, 1100.0f);
    EXPECT_FLOAT_EQ(a.genreStyleMatch, static_cast<float>(GetGenreThemeRating("Rock", "Love")) / 3.0f);
}

TEST_F(CloudVersions, FailedBankReadsLeaveTheCurrencies) {
    WriteVersion1Or2(4);
    // With one balance missing, that currency cannot be read; cash must still arrive.
    cloud.bank.balances.erase("inspirado");
    saveFile.Load("");
    EXPECT_EQ(player.GetStat("cash"), 900);
    // The save must keep the player's 70 and must not create a bank balance from it, as the real
    // one was never read.
    player.stats["inspirado"] = 70;
    saveFile.Save(false, nullptr);
    EXPECT_EQ(player.GetStat("inspirado"), 70);
    EXPECT_EQ(cloud.bank.balances.count("inspirado"), 0u);
}

}  // namespace

}  // namespace Tunemoor
