/*
 * Takes the player's state through saving and loading, both as XML files and as cloud documents,
 * and checks what comes back. Most tests fill the fixture's player, save it, load it into a second
 * PlayerState and compare the two, while active songs live apart from the player in the fake host.
 * Others feed damaged files or documents and check which entries survive. One test kills a child
 * process in the middle of saving to show that the file on disk is still whole. The last group
 * checks how a loaded game resumes its tutorial and measures the time away.
 */
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SaveFixture.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/SaveCodecs.h"
#include "engine/core/XmlDocument.h"

namespace {

using GameTesting::SaveFixture;

// Opened in binary mode so that damaged saves compare byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlayerSave : public SaveFixture {};

TEST_F(PlayerSave, XmlRoundTripKeepsEveryRecord) {
    FillRichState(player, 300);
    player.Save(0, "tunemoor2.xml");
    EXPECT_EQ(player.saveFileName, "tunemoor2.xml");
    // Takes the active songs out of the host, so that the load below fills an empty list and the
    // two sets can be compared. The test now owns them and frees them at the end.
    std::vector<SongRecord*> saved = TakeActive();

    PlayerState loaded;
    loaded.Load("tunemoor2.xml");
    EXPECT_TRUE(loaded.GetLoadMessage().empty()) << loaded.GetLoadMessage();
    ExpectSameState(player, loaded, false, saved, cloud.host.active);
    Free(saved);
}

TEST_F(PlayerSave, CloudRoundTripKeepsEveryRecord) {
    SetBackends("orbwire", "orbwire");
    FillRichState(player, 300);
    player.Save(0, nullptr);
    EXPECT_EQ(cloud.user.depth, 0);
    // Song keys count from s0001 and are spread over numbered documents. With 300 songs, s0257 is
    // already in the second document and no third one is needed, while the total stands in the
    // first.
    EXPECT_TRUE(cloud.cloud.Has(&cloud.user, "songs2"));
    EXPECT_FALSE(cloud.cloud.Has(&cloud.user, "songs3"));
    EXPECT_EQ(cloud.Doc("songs1").GetInt("numSongs", 0), 300);
    EXPECT_TRUE(cloud.Doc("songs2").IsString("s0257"));
    EXPECT_FALSE(cloud.Doc("songs1").IsString("s0257"));
    EXPECT_EQ(cloud.Doc("save").GetInt("version", 0), 4);
    EXPECT_EQ(cloud.bank.balances["cash"], 5000);
    EXPECT_EQ(cloud.bank.balances["drinks"], 3);
    // Finished hires are neither written nor counted.
    EXPECT_EQ(cloud.Doc("buys").GetInt("numHires", 0), 2);
    EXPECT_EQ(cloud.Doc("buys").GetInt("hire1.id", 0), 13);
    EXPECT_EQ(syncPoints, 1);  // the currencies changed
    std::vector<SongRecord*> saved = TakeActive();

    PlayerState loaded;
    loaded.Load("");
    ExpectSameState(player, loaded, true, saved, cloud.host.active);
    // A load must leave the state knowing what is already stored. The next save relies on this to
    // write only the differences.
    EXPECT_EQ(loaded.savedSongCount, 300);
    EXPECT_EQ(loaded.vipListsDirty, 0);
    Free(saved);
}

// Counts writes per document. The second state has to be loaded first, because what it loaded is
// what its later save is compared with.
TEST_F(PlayerSave, CloudSaveAfterLoadWritesOnlyChanges) {
    SetBackends("orbwire", "orbwire");
    FillRichState(player, 40);
    player.Save(0, nullptr);
    PlayerState loaded;
    loaded.Load("");
    syncPoints = 0;
    // Set to zero after the load, so only writes of the save under test are counted. Moving the
    // clock by 100 then leaves the time stamp as the one value that differs.
    for (auto& doc : cloud.cloud.users[&cloud.user]) doc.second->writes = 0;
    time.time += 100;
    loaded.Save(0, nullptr);
    EXPECT_EQ(cloud.Doc("attrs").writes, 1);  // the time stamp
    EXPECT_EQ(cloud.Doc("songs1").writes, 0);
    EXPECT_EQ(cloud.Doc("save").writes, 0);
    EXPECT_EQ(cloud.Doc("vip").writes, 0);
    EXPECT_EQ(syncPoints, 0);

    // Another device wrote last: everything is written once.
    cloud.Doc("save").SetString("device", "DEVICE-B");
    // Cleared again because the check below must see writes of the second save only.
    cloud.Doc("vip").writes = 0;
    loaded.Save(0, nullptr);
    EXPECT_GT(cloud.Doc("vip").writes, 0);
    // The save also puts this device's name back, so that the next one can again write only
    // changes.
    EXPECT_EQ(cloud.Doc("save").GetString("device"), "device-a");
}

TEST_F(PlayerSave, MissingSaveDocumentLeavesANewGame) {
    SetBackends("orbwire", "orbwire");
    // Asking for a document that does not exist no longer creates it, so the load really finds
    // nothing. The defaults below are those of a new game.
    cloud.cloud.autoCreate = false;
    player.Load("");
    EXPECT_TRUE(player.band.empty());
    EXPECT_EQ(player.GetStat("audition_type"), -1);
    EXPECT_EQ(player.purchases.size(), 7u);
}

// 1030 songs are cut to 1014, so the 16 oldest go and the rest are numbered again from 0. An
// active song refers to its song by that number and must move with it: 20 becomes 20 - 16 = 4,
// while 3 lies among the erased ones and its active song is dropped.
TEST_F(PlayerSave, SongCapErasesTheOldestAndMovesActiveSongs) {
    FillRichState(player, 1030);
    for (SongRecord* s : cloud.host.active) delete s;
    cloud.host.active.clear();
    auto* pointsAt20 = new SongRecord;
    pointsAt20->id = 20;
    auto* pointsAt3 = new SongRecord;  // its song is erased
    pointsAt3->id = 3;
    cloud.host.active = {pointsAt3, pointsAt20};
    // Index 16 is the first song to survive the cut. The name is copied now because the save moves
    // the songs.
    std::string firstKept = player.songs[16].name;

    player.Save(0, nullptr);
    ASSERT_EQ(player.songs.size(), 1014u);
    EXPECT_EQ(player.songs.front().name, firstKept);
    for (size_t i = 0; i < player.songs.size(); ++i) ASSERT_EQ(player.songs[i].id, static_cast<int32_t>(i));
    ASSERT_EQ(cloud.host.active.size(), 1u);
    EXPECT_EQ(cloud.host.active[0]->id, 4);

    // Grows the list from 1014 to 1024 songs. A list of exactly this length is left whole, so the
    // cut starts only above it.
    player.songs.resize(1024);
    player.Save(0, nullptr);
    EXPECT_EQ(player.songs.size(), 1024u);
}

TEST_F(PlayerSave, SaveSlotProbes) {
    std::string name;
    EXPECT_FALSE(PlayerState::SaveFileExists("tunemoor3.xml"));
    // Creates a file with no bytes in it.
    std::ofstream(Path("tunemoor3.xml")).close();
    EXPECT_FALSE(PlayerState::SaveFileExists("tunemoor3.xml"));  // empty: a deleted slot
    PlayerState::ReadBandNameFromFile(name, "tunemoor3.xml");
    EXPECT_EQ(name, "");

    // The user element is in capitals, comes second and has no root element around it, yet it must
    // be found. The escaped ampersand must come back as a plain one.
    std::ofstream(Path("tunemoor3.xml"))
        << "<attr name=\"fame\" val=\"1\"/><USER bandname=\"Loud &amp; Co\" nickname=\"n\"/>";
    EXPECT_TRUE(PlayerState::SaveFileExists("tunemoor3.xml"));
    PlayerState::ReadBandNameFromFile(name, "tunemoor3.xml");
    EXPECT_EQ(name, "Loud & Co");

    // Cut off inside an attribute. The name must become empty and not keep the one read just
    // before.
    std::ofstream(Path("tunemoor3.xml")) << "<user bandname=\"x";
    PlayerState::ReadBandNameFromFile(name, "tunemoor3.xml");
    EXPECT_EQ(name, "");
}

TEST_F(PlayerSave, XmlReaderDefaultsAndCaseOfNames) {
    // Tag names in mixed case, an unknown tag and missing attributes in one file. No file name is
    // passed to Load, which then reads tunemoor1.xml.
    std::ofstream(Path("tunemoor1.xml"))
        << "<USER bandname=\"B\" nickname=\"N\"/>"
           "<MUSO name=\"Cherry Banshee\" creativity=\"50\" lyrics=\"51\" polish=\"52\" rhythm=\"53\" "
           "melody=\"54\" energy=\"6.900000\" state=\"1\"/>"
           "<Attr name=\"fame\" val=\"77\"/>"
           "<song name=\"S\" genre=\"Rock\" style=\"Love\" label=\"x\" sales=\"9\" crit=\"true\"/>"
           "<song name=\"T\" genre=\"Rock\" style=\"Love\" label=\"x\" sales=\"9\" crit=\"1\" "
           "quality=\"80\"/>"
           "<unknown/>";
    player.Load("");
    ASSERT_EQ(player.band.size(), 1u);
    // The fraction is dropped, not rounded: 6.9 loads as 6.
    EXPECT_EQ(player.band[0]->energy, 6.0f);
    EXPECT_EQ(player.band[0]->state, 0);  // writing comes back idle
    EXPECT_EQ(player.band[0]->cost, 0);
    EXPECT_EQ(player.GetStat("fame"), 77);
    ASSERT_EQ(player.songs.size(), 2u);
    // Absent chart values get their own defaults, 100 for the highest position and -1 for the
    // debut, not 0.
    EXPECT_EQ(player.songs[0].chartHighest, 100);
    // The word "true" does not count as critical, while "1" on the second song does. Ids follow
    // the order in the file, so the second song gets id 1.
    EXPECT_EQ(player.songs[0].critical, 0);
    EXPECT_EQ(player.songs[1].critical, 1);
    EXPECT_EQ(player.songs[1].id, 1);
    EXPECT_EQ(player.songs[1].quality, 80);
    EXPECT_EQ(player.songs[1].chartDebut, -1);
    EXPECT_EQ(player.bandName, "B");
}

// A file that cannot be read must not be replaced by the new game the load
// falls back to; its bytes are kept beside it.
TEST_F(PlayerSave, UnreadableXmlSaveIsKeptAndReported) {
    // Writes a real save first, so that the truncated case is half of a valid file.
    FillRichState(player, 5);
    player.Save(0, nullptr);
    std::string good = ReadFile(Path("tunemoor1.xml"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"binary junk", std::string("\x01\xff<<\x00>>", 7)},
        {"bad nesting", "<user bandname=\"a\" nickname=\"b\"><muso></user>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(Path("tunemoor1.xml"), std::ios::binary) << c.bytes;
        PlayerState loaded;
        loaded.Load("");
        EXPECT_FALSE(loaded.GetLoadMessage().empty());
        EXPECT_EQ(ReadFile(Path("tunemoor1.xml.bad")), c.bytes);
        // Saves the new game over the unreadable file. The copy beside it must still hold the
        // original bytes afterwards.
        loaded.Save(0, nullptr);
        EXPECT_EQ(ReadFile(Path("tunemoor1.xml.bad")), c.bytes);
        // The host is shared by all cases, so it is emptied before the next one loads.
        cloud.host.ClearActive();
    }
}

// Nine entries are dropped: the user, the muso, the song, both active songs, the royalty, the
// import, the hire and the attr without a value. The second active song names song 40, which is
// not there. The basement entry has all it needs and loads, though its unknown name turns into
// Tiny Huge, and the fame at the end is still read.
TEST_F(PlayerSave, HostileXmlEntriesAreSkipped) {
    std::ofstream(Path("tunemoor1.xml"))
        << "<user bandname=\"B\"/>"                       // no nickname
           "<muso name=\"Tiny Huge\" creativity=\"1\"/>"  // most attributes missing
           "<basement name=\"Nobody\" creativity=\"1\" lyrics=\"1\" polish=\"1\" rhythm=\"1\" melody=\"1\" "
           "energy=\"99999999999999\"/>"
           "<song name=\"S\"/>"
           "<active_song name=\"x\"/>"
           "<active_song id=\"40\" name=\"x\" week=\"1\" recordLabel=\"x\" totalUnitsSold=\"1\" fans=\"1\" "
           "labelBonusAwarded=\"0\" chartDebutPosition=\"9\" chartHighestPosition=\"9\" isCritical=\"0\" "
           "secret1=\"0\" secret2=\"0\" secret3=\"0\" chartType=\"L\"/>"
           "<royalty count=\"3\"/><import item=\"x\"/><hire id=\"1\"/><attr name=\"x\"/>"
           "<attr name=\"fame\" val=\"5\"/>";
    player.Load("");
    EXPECT_EQ(player.bandName, "");
    EXPECT_TRUE(player.band.empty());
    ASSERT_EQ(player.vipLounge.size(), 1u);
    EXPECT_EQ(player.vipLounge[0]->name, "Tiny Huge");
    EXPECT_TRUE(player.songs.empty());
    EXPECT_TRUE(cloud.host.active.empty());
    EXPECT_TRUE(player.royalties.empty() && player.imports.empty() && player.hires.empty());
    EXPECT_EQ(player.GetStat("fame"), 5);
    EXPECT_NE(player.GetLoadMessage().find("9 damaged"), std::string::npos) << player.GetLoadMessage();
}

TEST_F(PlayerSave, HostileCloudDocumentsLoadAsFarAsSound) {
    SetBackends("orbwire", "orbwire");
    auto& save = cloud.Doc("save");
    save.SetInt("version", 4);
    // The counts claim two billion entries while only two texts exist, so the loader must stop at
    // what is present and not reserve or loop by the count.
    save.SetInt("numMusos", 2000000000);
    save.SetString("muso0", "99999999999999999999999999999999");  // overlong
    save.SetString("muso1", "001");                               // short
    PlayerSong song;
    song.name = "x";
    std::string packed = PackSongRecord(song);
    // Overwrites six characters in place, so the text keeps its length and only the table
    // positions are wrong. The loaded song falls back to the first label and the first genre.
    packed.replace(4, 6, "999999");  // label, genre and theme out of their tables
    cloud.Doc("songs1").SetInt("numSongs", 2000000000);
    cloud.Doc("songs1").SetString("s0001", packed.c_str());
    cloud.Doc("songs1").SetString("s0002", "12");
    SongRecord active;
    active.week = 10.0f;
    active.releaseTime = 55.0f;
    active.totalUnitsSold = 1000;
    std::string text = active.Serialise();
    // Changes the number of events without adding any. The first active song must still load, with
    // an empty event list.
    text.replace(40, 2, "99");
    cloud.Doc("asongs").SetInt("numAS", 3);
    cloud.Doc("asongs").SetString("as0", text.c_str());
    cloud.Doc("asongs").SetString("as1", "short");
    // Changed after as0 was written, so only as2 refers to the song that does not exist.
    active.id = 7;  // no such song
    cloud.Doc("asongs").SetString("as2", active.Serialise().c_str());
    // A negative count must read as no entries.
    cloud.Doc("vip").SetInt("numVIPs", -5);
    player.Load("");
    ASSERT_EQ(player.band.size(), 2u);  // damaged texts give default musicians
    EXPECT_EQ(player.band[0]->name, "Tiny Huge");
    EXPECT_EQ(player.band[1]->name, "Tiny Huge");
    ASSERT_EQ(player.songs.size(), 2u);  // stops at the first missing song
    EXPECT_EQ(player.songs[0].name, "x");
    EXPECT_EQ(player.songs[0].label, LabelAt(0));
    EXPECT_EQ(player.songs[0].genre, GenreAt(0)->name);
    EXPECT_EQ(player.songs[1].name, "");
    ASSERT_EQ(cloud.host.active.size(), 1u);  // 99 events claimed, none present
    EXPECT_TRUE(cloud.host.active[0]->events.empty());
    EXPECT_TRUE(player.vipLounge.empty());
    EXPECT_FALSE(player.GetLoadMessage().empty());
}

// Memory-backed when the machine has it: a kill tests the rename, not the
// disk, and syncs there cost nothing, so many saves fit in each trial.
class CrashSafety : public SaveFixture {
protected:
    // The overload with an error code answers false for a folder that is missing or cannot be
    // examined, instead of throwing. The fixture's usual folder is used then.
    std::filesystem::path BaseFolder() const override {
        std::error_code error;
        if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
        return SaveFixture::BaseFolder();
    }
};

// A child saves in a loop and is killed at a random moment; what stays on
// disk must always load as one of the two states it was writing.
TEST_F(CrashSafety, KilledWhileSavingLeavesTheOldOrTheNewSave) {
    FillRichState(player, 30);
    // Active songs belong to the host and not to either state, so they are removed before the two
    // states take turns saving.
    Free(cloud.host.active);
    PlayerState other;
    other.Reset();
    other.bandName = "Other";
    other.stats["fame"] = 1;
    // Seven songs against thirty, with another band name, make the two files differ in length and
    // content, so a mixture could match neither.
    other.songs = player.songs;
    other.songs.resize(7);

    // Prints a whole state as XML, so two states are equal only if every saved value is.
    auto printed = [](PlayerState& p) {
        Gantry::XmlDocument d;
        p.SaveToXml(d);
        return d.Print();
    };
    const std::string texts[2] = {printed(player), printed(other)};
    // Kills land anywhere within a few saves, however fast this machine is.
    auto start = std::chrono::steady_clock::now();
    player.Save(0, "crash.xml");
    // Three times the length of the first save in microseconds, counting at least 100 for it. The
    // delay is drawn below half of that: a save of 2000 gives a window of 6000 and kills 0 to 2999
    // after the child starts. The lower limit also keeps the divisor above zero.
    const long window = 3 * std::max<long>(100, std::chrono::duration_cast<std::chrono::microseconds>(
                                                    std::chrono::steady_clock::now() - start)
                                                    .count());
    int seen[2] = {0, 0};

    unsigned seed = 12345;
    PlayerState loaded;
    // TUNEMOOR_CRASH_TRIALS runs a longer soak by hand.
    const char* more = std::getenv("TUNEMOOR_CRASH_TRIALS");
    // The variable can only raise the number of trials. Text that is not a number reads as 0 and
    // still gives 200.
    const int trials = more ? std::max(200, std::atoi(more)) : 200;
    for (int trial = 0; trial < trials; ++trial) {
        // The kill's delay counts from the moment the child runs: on a busy
        // machine starting it can take longer than the whole window.
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        // The child gets its own copy of both states, so its saves change nothing in the parent
        // except the file on disk.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            const char go = 1;
            // Leaves at once, without running the parent's test clean-up a second time in the
            // child.
            if (write(started[1], &go, 1) != 1) _exit(1);
            // Runs until it is killed. Even rounds write the other state and odd rounds the
            // player, so each save replaces a file that holds different content.
            for (int i = 0;; ++i) (i % 2 ? player : other).Save(0, "crash.xml");
        }
        // The parent must close its writing end: if the child dies before it writes, the read then
        // returns 0 and the test fails instead of waiting for ever.
        close(started[1]);
        char go = 0;
        ASSERT_EQ(read(started[0], &go, 1), 1);
        close(started[0]);
        usleep(static_cast<useconds_t>(rand_r(&seed) % (window / 2)));
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up the save it
        // is in.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing still writes while the file is loaded,
        // and no dead process is left over from each trial.
        waitpid(child, &status, 0);

        loaded.Load("crash.xml");
        ASSERT_TRUE(loaded.GetLoadMessage().empty()) << "trial " << trial << ": " << loaded.GetLoadMessage();
        std::string text = printed(loaded);
        ASSERT_TRUE(text == texts[0] || text == texts[1]) << "trial " << trial;
        // The comparison gives the index: 0 for the player's state and 1 for the other one.
        ++seen[text == texts[1]];
    }
    // Both states were on disk at some kill: the saves really ran.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace

namespace {

// The fixture is itself the listener. It adds each event name to one string, so a single
// comparison checks which events were posted and in what order.
class TutorialRestore : public GameTesting::SaveFixture, public GameEventListener {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        // Clears listeners left by other tests before adding its own. Only the five names listed
        // here can show up in posted.
        EventBus::GetInstance()->ResetForTests();
        for (const char* name :
             {"ReleaseFirst", "ReturnToTutorial", "RechargeChallengeC", "FirstSalesDone", "BillyIntro"})
            EventBus::GetInstance()->AddListener(this, name);
    }
    void TearDown() override {
        // Done while the fixture still exists, so the bus does not keep a pointer to a destroyed
        // listener.
        EventBus::GetInstance()->ResetForTests();
        SaveFixture::TearDown();
    }
    // Each name is followed by a space, which is why the expected texts in the table end in one.
    void OnGameEvent(const GameEvent* event) override { posted += event->name + " "; }
    std::string posted;
};

TEST_F(TutorialRestore, StepsByTutorialValue) {
    struct Case {
        int tutorial;
        int spaLevel;
        bool startOpen;
        const char* posted;
        int after;
    };
    // Some steps also move the tutorial value: 7 goes on to 8, and 11 goes back to 10. With the
    // start screen open nothing is posted, but 10 at spa level 1 still goes back to 9. For 11 at
    // spa level 1, ReturnToTutorial has to come before RechargeChallengeC.
    const Case cases[] = {
        {1, 0, false, "BillyIntro ", 1},
        {4, 0, false, "ReleaseFirst ", 4},
        {4, 0, true, "", 4},
        {7, 0, false, "FirstSalesDone ", 8},
        {8, 0, false, "FirstSalesDone ", 8},
        {9, 1, false, "ReturnToTutorial ", 9},
        {11, 0, false, "RechargeChallengeC ", 10},
        {11, 1, false, "ReturnToTutorial RechargeChallengeC ", 10},
        {10, 1, true, "", 9},
        {12, 1, false, "", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tutorial);
        posted.clear();
        // Every row adds one more musician to the same band and checks only the last, so states
        // changed by earlier rows do not matter.
        player.band.push_back(NewMusicianRecord("Tiny Huge"));
        player.band.back()->state = 0x480000;
        player.stats["tutorial"] = c.tutorial;
        player.stats["recspalevel"] = c.spaLevel;
        cloud.host.startScreenOpen = c.startOpen;
        player.RestoreTutorialState();
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(player.GetStat("tutorial"), c.after);
        // The musician is set back to 0 only at spa level 1 with a tutorial value from 8 to 11.
        // The row with 12 has the same spa level and keeps the state, which marks the upper end of
        // that range.
        EXPECT_EQ(player.band.back()->state,
                  c.spaLevel == 1 && c.tutorial >= 8 && c.tutorial <= 11 ? 0 : 0x480000);
    }
}

// A time stamp of 0 means no earlier save, so no time is caught up, although the difference from
// the clock would be huge. A stamp 250 before the clock gives 250. One that lies 5 ahead leaves
// the host's value at 250, so no negative time reaches it.
TEST_F(TutorialRestore, ElapsedTimeSinceTheLastSave) {
    player.stats["timestamp"] = 0;
    player.CatchUpElapsedTime();
    EXPECT_EQ(cloud.host.elapsed, 0);
    player.stats["timestamp"] = static_cast<int32_t>(time.time - 250);
    player.CatchUpElapsedTime();
    EXPECT_EQ(cloud.host.elapsed, 250);
    player.stats["timestamp"] = static_cast<int32_t>(time.time + 5);
    player.CatchUpElapsedTime();
    EXPECT_EQ(cloud.host.elapsed, 250);
}

}  // namespace
