#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Source/Game/EventBus.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/SaveCodecs.h"
#include "Source/Game/State/SaveFolderLock.h"
#include "engine/core/io/RefusedCopy.h"
#include "engine/core/io/XmlDocument.h"
#include "tests/Source/Game/SaveFixture.h"

namespace Tunemoor {

namespace {

using GameTesting::SaveFixture;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlayerSave : public SaveFixture {
protected:
    // An audition's two candidates in the lounge, X with 3000 s left and Y
    // with 20 s, saved to the cloud.
    std::pair<MusicianRecord*, MusicianRecord*> SaveTwoAuditionCandidates() {
        SetBackends("orbwire", "orbwire");
        MusicianRecord* x = NewMusicianRecord("Zeke Zodiac");
        MusicianRecord* y = NewMusicianRecord("Con Kwest");
        x->cost = 2000;
        y->cost = 2000;
        player.vipLounge = {x, y};
        player.hires = {HireEntry(x->spriteId, 3000), HireEntry(y->spriteId, 20)};
        saveFile.Save(true, nullptr);
        return {x, y};
    }
};

TEST_F(PlayerSave, XmlRoundTripKeepsEveryRecord) {
    GameTesting::FillRichState(player, 300, cloud.host.active);
    saveFile.Save(false, "tunemoor2.xml");
    EXPECT_EQ(player.saveFileName, "tunemoor2.xml");
    std::vector<SongRecord*> saved = TakeActive();

    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("tunemoor2.xml");
    EXPECT_TRUE(loadedFile.GetLoadMessage().empty()) << loadedFile.GetLoadMessage();
    ExpectSameState(player, loaded, false, saved, cloud.host.active);
    Free(saved);
}

TEST_F(PlayerSave, CloudRoundTripKeepsEveryRecord) {
    SetBackends("orbwire", "orbwire");
    GameTesting::FillRichState(player, 300, cloud.host.active);
    saveFile.Save(false, nullptr);
    EXPECT_EQ(cloud.user.depth, 0);
    EXPECT_TRUE(cloud.cloud.Has(&cloud.user, "songs2"));
    EXPECT_FALSE(cloud.cloud.Has(&cloud.user, "songs3"));
    EXPECT_EQ(cloud.Doc("songs1").GetInt("numSongs", 0), 300);
    EXPECT_TRUE(cloud.Doc("songs2").IsString("s0257"));
    EXPECT_FALSE(cloud.Doc("songs1").IsString("s0257"));
    EXPECT_EQ(cloud.Doc("save").GetInt("version", 0), 4);
    EXPECT_EQ(cloud.bank.balances["cash"], 5000);
    EXPECT_EQ(cloud.bank.balances["drinks"], 3);
    // Every hire at its own index, the finished one with no time left.
    EXPECT_EQ(cloud.Doc("buys").GetInt("numHires", 0), 3);
    EXPECT_EQ(cloud.Doc("buys").GetInt("hire1.id", 0), 7);
    EXPECT_EQ(cloud.Doc("buys").GetInt("hire1.countdown", -1), 0);
    EXPECT_EQ(cloud.Doc("buys").GetInt("hire2.id", 0), 13);
    EXPECT_EQ(syncPoints, 1);  // the currencies changed
    std::vector<SongRecord*> saved = TakeActive();

    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("");
    ExpectSameState(player, loaded, true, saved, cloud.host.active);
    EXPECT_EQ(loaded.savedSongCount, 300);
    EXPECT_EQ(loaded.vipListsDirty, false);
    Free(saved);
}

// The cloud save writes every hire at its own index, a finished one with no
// time left. Keys of a finished hire left unwritten would still hold what an
// earlier save put there: read back, that stale entry would run out later and
// take a musician the player owns out of the lounge.
TEST_F(PlayerSave, AFinishedHireLeavesNoStaleEntryInTheCloud) {
    SetBackends("orbwire", "orbwire");
    MusicianRecord* owned = NewMusicianRecord("Zeke Zodiac");
    player.vipLounge.push_back(owned);
    player.hires = {HireEntry(owned->spriteId, 300)};
    saveFile.Save(false, nullptr);
    // Hired since, owned in the lounge; another candidate's time has just run
    // out.
    owned->cost = 0;
    player.hires = {HireEntry(owned->spriteId + 1, 0)};
    player.hires[0].countdown = 0.0f;
    saveFile.Save(false, nullptr);
    std::vector<SongRecord*> saved = TakeActive();

    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("");
    ASSERT_EQ(loaded.vipLounge.size(), 1u);
    for (const HireEntry& entry : loaded.hires)
        EXPECT_NE(entry.musicianId, owned->spriteId) << "a stale hire would take the owned musician away";
    Free(saved);
}

// The same stale entry through the steps play takes: an audition leaves two
// candidates and saves; the second one's time runs out (its countdown held at
// 0 until the hub is free to announce it) while the band manager is open, and
// the first is hired into a full band: owned, it stays in the lounge, its
// hire goes, and the hire saves. Then a load.
TEST_F(PlayerSave, AHireEndingWhileAnotherRanOutLeavesNoStaleEntry) {
    auto [x, y] = SaveTwoAuditionCandidates();
    player.hires[1].countdown = 0.0f;  // expired, not yet announced
    x->cost = 0;                       // hired into a full band
    ASSERT_EQ(player.RemoveHire(x->spriteId), 1);
    saveFile.Save(true, nullptr);
    std::vector<SongRecord*> saved = TakeActive();

    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("");
    for (const HireEntry& entry : loaded.hires)
        EXPECT_NE(entry.musicianId, x->spriteId)
            << "owned musician has a hire timer again: " << entry.countdown << " s";
    // The candidate whose time ran out still has the timer that takes it away.
    bool yInLounge = false, yHasTimer = false;
    for (const MusicianRecord* m : loaded.vipLounge) yInLounge |= m->spriteId == y->spriteId;
    for (const HireEntry& entry : loaded.hires) yHasTimer |= entry.musicianId == y->spriteId;
    EXPECT_FALSE(yInLounge && !yHasTimer)
        << "expired candidate back in the lounge with no timer: never leaves";
    Free(saved);
}

// A candidate whose time ran out, saved before the hub was free to announce
// it (its countdown held at exactly 0): loaded again, it still has its timer,
// so it still leaves the lounge.
TEST_F(PlayerSave, ACandidateWhoseTimeRanOutStillLeavesAfterALoad) {
    auto [x, y] = SaveTwoAuditionCandidates();
    player.hires[1].countdown = 0.0f;
    saveFile.Save(true, nullptr);
    std::vector<SongRecord*> saved = TakeActive();
    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("");
    bool yInLounge = false, yHasTimer = false;
    for (const MusicianRecord* m : loaded.vipLounge) yInLounge |= m->spriteId == y->spriteId;
    for (const HireEntry& entry : loaded.hires) yHasTimer |= entry.musicianId == y->spriteId;
    EXPECT_TRUE(yInLounge);
    EXPECT_TRUE(yHasTimer) << "expired candidate back in the lounge with no timer: never leaves";
    Free(saved);
}

// A quest's prompt mark belongs to the run: the save does not carry it, and
// a general challenge, shared by every game of the run, stays marked in a
// new one.
TEST_F(PlayerSave, QuestPromptMarksStayWithTheRun) {
    for (const char* backend : {"xml", "orbwire"}) {
        SCOPED_TRACE(backend);
        SetBackends(backend, backend);
        const bool xml = std::string(backend) == "xml";
        player.Reset();
        GameTesting::FillRichState(player, 3, cloud.host.active);
        ASSERT_NE(player.challengeSlots[1], nullptr);
        player.challengeSlots[1]->promptShown = true;
        saveFile.Save(false, xml ? "tunemoor2.xml" : nullptr);
        std::vector<SongRecord*> saved = TakeActive();

        PlayerState loaded;
        PlayerSaveFile loadedFile(loaded);
        loadedFile.Load(xml ? "tunemoor2.xml" : "");
        ASSERT_NE(loaded.challengeSlots[0], nullptr);
        ASSERT_NE(loaded.challengeSlots[1], nullptr);
        EXPECT_EQ(loaded.challengeSlots[1]->key, player.challengeSlots[1]->key);

        loaded.challengeSlots[0]->promptShown = true;
        const QuestRecord* general = loaded.challengeSlots[0];
        PlayerState fresh;
        fresh.Reset();
        EXPECT_TRUE(general->promptShown);
        Free(saved);
    }
}

TEST_F(PlayerSave, CloudSaveAfterLoadWritesOnlyChanges) {
    SetBackends("orbwire", "orbwire");
    GameTesting::FillRichState(player, 40, cloud.host.active);
    saveFile.Save(false, nullptr);
    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("");
    syncPoints = 0;
    for (auto& doc : cloud.cloud.users[&cloud.user]) doc.second->writes = 0;
    time.time += 100;
    loadedFile.Save(false, nullptr);
    EXPECT_EQ(cloud.Doc("attrs").writes, 1);  // the time stamp
    EXPECT_EQ(cloud.Doc("songs1").writes, 0);
    EXPECT_EQ(cloud.Doc("save").writes, 0);
    EXPECT_EQ(cloud.Doc("vip").writes, 0);
    EXPECT_EQ(syncPoints, 0);

    // Another device wrote last: everything is written once.
    cloud.Doc("save").SetString("device", "DEVICE-B");
    cloud.Doc("vip").writes = 0;
    loadedFile.Save(false, nullptr);
    EXPECT_GT(cloud.Doc("vip").writes, 0);
    EXPECT_EQ(cloud.Doc("save").GetString("device"), "device-a");
}

TEST_F(PlayerSave, MissingSaveDocumentLeavesANewGame) {
    SetBackends("orbwire", "orbwire");
    cloud.cloud.autoCreate = false;
    saveFile.Load("");
    EXPECT_TRUE(player.band.empty());
    EXPECT_EQ(player.GetStat("audition_type"), -1);
    EXPECT_EQ(player.purchases.size(), 7u);
}

TEST_F(PlayerSave, SongCapErasesTheOldestAndMovesActiveSongs) {
    GameTesting::FillRichState(player, 1030, cloud.host.active);
    for (SongRecord* s : cloud.host.active) delete s;
    cloud.host.active.clear();
    auto* pointsAt20 = new SongRecord;
    pointsAt20->id = 20;
    auto* pointsAt3 = new SongRecord;  // its song is erased: it points below 0
    pointsAt3->id = 3;
    cloud.host.active = {pointsAt3, pointsAt20};
    std::string firstKept = player.songs[16].name;

    saveFile.Save(false, nullptr);
    ASSERT_EQ(player.songs.size(), 1014u);
    EXPECT_EQ(player.songs.front().name, firstKept);
    for (size_t i = 0; i < player.songs.size(); ++i) ASSERT_EQ(player.songs[i].id, static_cast<int32_t>(i));
    ASSERT_EQ(cloud.host.active.size(), 2u);
    EXPECT_EQ(cloud.host.active[0]->id, -13);
    EXPECT_EQ(cloud.host.active[1]->id, 4);

    player.songs.resize(1024);
    saveFile.Save(false, nullptr);
    EXPECT_EQ(player.songs.size(), 1024u);
}

// Trimming moves every song to a lower number: the cloud save must write them
// all again, or the cloud keeps the erased songs and loses the newest.
TEST_F(PlayerSave, CloudSaveAfterTheSongCapHoldsTheSongsKept) {
    SetBackends("orbwire", "orbwire");
    GameTesting::FillRichState(player, 1020, cloud.host.active);
    saveFile.Save(false, nullptr);
    saveFile.Load("");  // the cloud holds these songs: later saves add only new ones
    ASSERT_EQ(player.savedSongCount, 1020);
    for (int i = 0; i < 10; ++i) {
        PlayerSong s = player.songs.back();
        s.id = static_cast<int32_t>(player.songs.size());
        s.name = "Newer " + std::to_string(i);
        player.songs.push_back(s);
    }
    saveFile.Save(false, nullptr);
    ASSERT_EQ(player.songs.size(), 1014u);

    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("");
    ASSERT_EQ(loaded.songs.size(), player.songs.size());
    for (size_t i = 0; i < player.songs.size(); ++i)
        ASSERT_EQ(loaded.songs[i].name, player.songs[i].name) << i;
}

TEST_F(PlayerSave, SaveSlotProbes) {
    std::string name;
    EXPECT_FALSE(PlayerSaveFile::SaveFileExists("tunemoor3.xml"));
    std::ofstream(Path("tunemoor3.xml")).close();
    EXPECT_FALSE(PlayerSaveFile::SaveFileExists("tunemoor3.xml"));  // empty: a deleted slot
    PlayerSaveFile::ReadBandNameFromFile(name, "tunemoor3.xml");
    EXPECT_EQ(name, "");

    std::ofstream(Path("tunemoor3.xml"))
        << "<attr name=\"fame\" val=\"1\"/><USER bandname=\"Loud &amp; Co\" nickname=\"n\"/>";
    EXPECT_TRUE(PlayerSaveFile::SaveFileExists("tunemoor3.xml"));
    PlayerSaveFile::ReadBandNameFromFile(name, "tunemoor3.xml");
    EXPECT_EQ(name, "Loud & Co");

    std::ofstream(Path("tunemoor3.xml")) << "<user bandname=\"x";
    PlayerSaveFile::ReadBandNameFromFile(name, "tunemoor3.xml");
    EXPECT_EQ(name, "");
}

TEST_F(PlayerSave, XmlReaderDefaultsAndCaseOfNames) {
    std::ofstream(Path("tunemoor1.xml"))
        << "<USER bandname=\"B\" nickname=\"N\"/>"
           "<MUSO name=\"Cherry Banshee\" creativity=\"50\" lyrics=\"51\" polish=\"52\" rhythm=\"53\" "
           "melody=\"54\" energy=\"6.900000\" state=\"1\"/>"
           "<Attr name=\"fame\" val=\"77\"/>"
           "<song name=\"S\" genre=\"Rock\" style=\"Love\" label=\"x\" sales=\"9\" crit=\"true\"/>"
           "<song name=\"T\" genre=\"Rock\" style=\"Love\" label=\"x\" sales=\"9\" crit=\"1\" "
           "quality=\"80\"/>"
           "<unknown/>";
    saveFile.Load("");
    ASSERT_EQ(player.band.size(), 1u);
    EXPECT_EQ(player.band[0]->energy, 6.0f);
    EXPECT_EQ(player.band[0]->state, 0);  // writing comes back idle
    EXPECT_EQ(player.band[0]->cost, 0);
    EXPECT_EQ(player.GetStat("fame"), 77);
    ASSERT_EQ(player.songs.size(), 2u);
    EXPECT_EQ(player.songs[0].chartHighest, 100);
    EXPECT_EQ(player.songs[0].critical, 0);
    EXPECT_EQ(player.songs[1].critical, 1);
    EXPECT_EQ(player.songs[1].id, 1);
    EXPECT_EQ(player.songs[1].quality, 80);
    EXPECT_EQ(player.songs[1].chartDebut, -1);
    EXPECT_EQ(player.bandName, "B");
}

// Progress counts whole thresholds: half way is still none, one reached is all.
TEST_F(PlayerSave, XmlLoadGivesAchievementsTheirProgress) {
    std::ofstream(Path("tunemoor1.xml")) << "<user bandname=\"B\" nickname=\"N\"/>"
                                            "<attr name=\"cash_earned\" val=\"500000\"/>";
    saveFile.Load("");
    const AchievementRecord* table = GetAchievementTable();
    const AchievementRecord* coinedUp = nullptr;
    for (int i = 0; i < GetAchievementCount(); ++i)
        if (std::string(table[i].id) == "1006") coinedUp = &table[i];
    ASSERT_NE(coinedUp, nullptr);
    ASSERT_EQ(coinedUp->threshold, 50000);
    EXPECT_EQ(coinedUp->progress, 1.0f);
    const AchievementRecord* swimming = nullptr;  // 1000000 needed
    for (int i = 0; i < GetAchievementCount(); ++i)
        if (std::string(table[i].id) == "1008") swimming = &table[i];
    ASSERT_NE(swimming, nullptr);
    EXPECT_EQ(swimming->progress, 0.0f);
}

// A binary XML image of one chain of nested elements, `depth` deep, that
// allows itself `limit` levels.
std::string NestedBinaryXml(uint32_t depth, uint16_t limit) {
    auto u16 = [](std::string& out, uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    auto u32 = [](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const std::string pool("x\0", 2);
    std::string image = "bxml";
    u16(image, 1);
    u16(image, limit);
    u32(image, static_cast<uint32_t>(pool.size()));
    image += pool;
    u32(image, 1);  // one element at the top
    for (uint32_t level = 0; level < depth; ++level) {
        image.push_back(1);  // element
        u32(image, 0);       // name "x"
        u32(image, 0);       // no attributes
        u32(image, level + 1 < depth ? 1 : 0);
    }
    return image;
}

// A file that cannot be read whole must not be replaced by the new game the
// load falls back to: nothing of it is loaded, its bytes are kept beside it
// before anything is saved, and the player is told.
TEST_F(PlayerSave, RefusedSavesLoadNothingAndAreKeptAside) {
    GameTesting::FillRichState(player, 5, cloud.host.active);
    saveFile.Save(false, nullptr);
    cloud.host.ClearActive();
    const std::string good = ReadFile(Path("tunemoor1.xml"));
    const size_t afterMusicians = good.find("<challenges");
    ASSERT_NE(afterMusicians, std::string::npos);
    struct Case {
        const char* what;
        std::string bytes;
        const char* maxBytes;  // the size setting, when the case needs one
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), nullptr},
        {"cut inside an element after the musicians", good.substr(0, afterMusicians + 5), nullptr},
        {"binary junk", std::string("\x01\xff<<\x00>>", 7), nullptr},
        {"bad nesting", "<user bandname=\"a\" nickname=\"b\"><muso></user>", nullptr},
        {"no band, only unknown elements", "<x/><y><z/></y><attr name=\"fame\" val=\"5\"/>", nullptr},
        {"binary XML 65,535 levels deep", NestedBinaryXml(65535, 65535), nullptr},
        {"binary XML deeper than it allows", NestedBinaryXml(40, 8), nullptr},
        {"a whole save larger than the setting", good, "1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.maxBytes) setenv("TUNEMOOR_SAVE_FILE_MAX_BYTES", c.maxBytes, 1);
        std::ofstream(Path("tunemoor1.xml"), std::ios::binary | std::ios::trunc) << c.bytes;
        std::filesystem::remove(Path("tunemoor1.xml.bad"));
        cloud.host.saveProblem.clear();
        PlayerState loaded;
        PlayerSaveFile loadedFile(loaded);
        loadedFile.Load("");
        unsetenv("TUNEMOOR_SAVE_FILE_MAX_BYTES");
        EXPECT_TRUE(loaded.band.empty() && loaded.songs.empty() && loaded.bandName.empty());
        EXPECT_NE(loadedFile.GetLoadMessage().find("tunemoor1.xml.bad"), std::string::npos)
            << loadedFile.GetLoadMessage();
        EXPECT_EQ(cloud.host.saveProblem, "") << "a refused save is not a message box";
        EXPECT_TRUE(ReadFile(Path("tunemoor1.xml.bad")) == c.bytes);
        loadedFile.Save(false, nullptr);
        EXPECT_TRUE(ReadFile(Path("tunemoor1.xml.bad")) == c.bytes);
        cloud.host.ClearActive();
    }
}

// Sizes are 64-bit: a save past 2 GiB still exists, is refused unread and is
// kept aside without using disk space (the file is sparse).
TEST_F(PlayerSave, SaveFilesPastTwoGibibytesAreRefusedUnreadAndKept) {
    constexpr off_t kSize = (off_t{3} << 30) + 17;
    {
        const int fd = open(Path("tunemoor2.xml").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, kSize), 0);
        close(fd);
    }
    EXPECT_EQ(Gantry::GetFileSize("tunemoor2.xml"), kSize);
    EXPECT_TRUE(PlayerSaveFile::SaveFileExists("tunemoor2.xml"));
    std::string name = "unchanged";
    PlayerSaveFile::ReadBandNameFromFile(name, "tunemoor2.xml");
    EXPECT_EQ(name, "");

    saveFile.Load("tunemoor2.xml");
    EXPECT_TRUE(player.band.empty());
    EXPECT_NE(saveFile.GetLoadMessage().find("too large"), std::string::npos) << saveFile.GetLoadMessage();
    EXPECT_EQ(cloud.host.saveProblem, "");
    struct stat bad;
    ASSERT_EQ(stat(Path("tunemoor2.xml.bad").c_str(), &bad), 0);
    EXPECT_EQ(bad.st_size, kSize);
    EXPECT_LT(bad.st_blocks, 64);

    saveFile.Save(false, nullptr);
    ASSERT_EQ(stat(Path("tunemoor2.xml.bad").c_str(), &bad), 0);
    EXPECT_EQ(bad.st_size, kSize);
    EXPECT_LT(Gantry::GetFileSize("tunemoor2.xml"), 100000);
}

// When the refused file cannot be copied aside (every name a copy may take
// is in the way), the new game is not saved over it.
TEST_F(PlayerSave, ARefusedSaveWithNoCopyIsNotWrittenOver) {
    std::ofstream(Path("tunemoor1.xml")) << "<user bandname=\"x";
    for (int n = 1; n <= Gantry::kMaxRefusedCopies; ++n)
        std::filesystem::create_directories(
            Path(Gantry::RefusedCopyName("tunemoor1.xml", n) + "/in-the-way"));
    saveFile.Load("");
    EXPECT_NE(saveFile.GetLoadMessage().find("not be saved over"), std::string::npos)
        << saveFile.GetLoadMessage();
    saveFile.Save(false, nullptr);
    EXPECT_EQ(ReadFile(Path("tunemoor1.xml")), "<user bandname=\"x");
    saveFile.Save(false, "tunemoor2.xml");  // another file is written as usual
    EXPECT_TRUE(PlayerSaveFile::SaveFileExists("tunemoor2.xml"));
}

// A refused save that is a symbolic link inside the folder is copied aside
// byte for byte (a hard link to the link would keep none of them). A link out
// of the folder is neither read nor copied: the link itself moves aside and
// the new game is saved in its place, never through it. Behind a folder that
// leads out, nothing is moved or saved.
TEST_F(PlayerSave, RefusedSavesThatAreLinksKeepTheirBytes) {
    const std::string refused = "<user bandname=\"x";
    std::ofstream(Path("real.xml"), std::ios::binary) << refused;
    std::filesystem::create_symlink("real.xml", Path("tunemoor1.xml"));
    saveFile.Load("");
    EXPECT_NE(saveFile.GetLoadMessage().find("tunemoor1.xml.bad"), std::string::npos)
        << saveFile.GetLoadMessage();
    EXPECT_FALSE(std::filesystem::is_symlink(Path("tunemoor1.xml.bad")));
    std::ofstream(Path("real.xml"), std::ios::binary | std::ios::trunc) << "changed later";
    EXPECT_EQ(ReadFile(Path("tunemoor1.xml.bad")), refused);

    std::string outsidePattern =
        (std::filesystem::temp_directory_path() / "tunemoor-outside-XXXXXX").string();
    ASSERT_NE(mkdtemp(outsidePattern.data()), nullptr);
    const std::string outside = outsidePattern + "/save.xml";
    const std::string foreign = "<user bandname=\"Not Yours\" nickname=\"n\"/>";
    std::ofstream(outside, std::ios::binary) << foreign;
    std::filesystem::create_symlink(outside, Path("tunemoor2.xml"));
    std::filesystem::create_directory_symlink(outsidePattern, Path("slots"));
    struct LinkCase {
        const char* name;
        const char* said;
        bool movedAside;
    };
    const LinkCase linkCases[] = {
        {"tunemoor2.xml", "link out of the save folder", true},
        {"slots/save.xml", "folder on its way leads out of the save folder", false},
    };
    for (const LinkCase& c : linkCases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        std::string band = "unchanged";
        PlayerSaveFile::ReadBandNameFromFile(band, c.name);
        EXPECT_EQ(band, "");
        PlayerState loaded;
        PlayerSaveFile loadedFile(loaded);
        loadedFile.Load(name);
        EXPECT_TRUE(loaded.bandName.empty());
        EXPECT_NE(loadedFile.GetLoadMessage().find(c.said), std::string::npos) << loadedFile.GetLoadMessage();
        EXPECT_EQ(std::filesystem::is_symlink(Path(name + ".bad")), c.movedAside);
        if (c.movedAside) {
            EXPECT_EQ(std::filesystem::read_symlink(Path(name + ".bad")), outside);
        }
        loaded.bandName = "Fresh";
        loadedFile.Save(false, nullptr);
        EXPECT_EQ(ReadFile(outside), foreign);
        if (c.movedAside) {
            EXPECT_FALSE(std::filesystem::is_symlink(Path(name)));
            std::string saved;
            PlayerSaveFile::ReadBandNameFromFile(saved, c.name);
            EXPECT_EQ(saved, "Fresh");
        }
    }
    // The slot is free again: a later link there moves aside under a name of
    // its own, the earlier one stays, and the new game is saved in its place,
    // never through it.
    std::filesystem::remove(Path("tunemoor2.xml"));
    std::filesystem::create_symlink(outside, Path("tunemoor2.xml"));
    PlayerState again;
    PlayerSaveFile againFile(again);
    againFile.Load("tunemoor2.xml");
    EXPECT_NE(againFile.GetLoadMessage().find("tunemoor2.xml.bad.2"), std::string::npos)
        << againFile.GetLoadMessage();
    EXPECT_TRUE(std::filesystem::is_symlink(Path("tunemoor2.xml.bad")));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("tunemoor2.xml.bad.2")));
    again.bandName = "Again";
    againFile.Save(false, nullptr);
    EXPECT_FALSE(std::filesystem::is_symlink(Path("tunemoor2.xml")));
    EXPECT_EQ(ReadFile(outside), foreign);
    // Nor saved over when named without a load.
    saveFile.Save(false, "slots/save.xml");
    EXPECT_EQ(ReadFile(outside), foreign);
    std::filesystem::remove_all(outsidePattern);
}

TEST_F(PlayerSave, SongsReadFromXmlStopAtTheReadersCap) {
    std::ofstream out(Path("tunemoor1.xml"));
    out << "<user bandname=\"B\" nickname=\"N\"/>";
    for (int i = 0; i < 4100; ++i)
        out << "<song name=\"S" << i << "\" genre=\"Rock\" style=\"Love\" label=\"x\" sales=\"1\"/>";
    out.close();
    saveFile.Load("");
    ASSERT_EQ(player.songs.size(), 4096u);
    EXPECT_EQ(player.songs.back().name, "S4095");
    // The first save trims to the song cap in whole blocks of 16.
    saveFile.Save(false, nullptr);
    ASSERT_EQ(player.songs.size(), 1024u);
    EXPECT_EQ(player.songs.front().name, "S3072");
    EXPECT_EQ(player.songs.front().id, 0);
}

TEST_F(PlayerSave, PlayerFilesAreReadableByTheirOwnerOnly) {
    std::ofstream(Path("tunemoor1.xml")) << "old";
    chmod(Path("tunemoor1.xml").c_str(), 0644);
    GameTesting::FillRichState(player, 3, cloud.host.active);
    saveFile.Save(false, nullptr);
    BoolSettingsStore::GetInstance()->Set("sound_mute", true);
    BoolSettingsStore::GetInstance()->ResetForTests();
    for (const char* name : {"tunemoor1.xml", "settings.xml"}) {
        SCOPED_TRACE(name);
        struct stat st;
        ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

// Two copies of the game on one save folder: the second is told and writes
// none of the player's files.
TEST_F(PlayerSave, ASecondCopyOfTheGameDoesNotSave) {
    GameTesting::FillRichState(player, 3, cloud.host.active);
    auto first = std::make_unique<SaveFolderLock>();
    ASSERT_EQ(first->Acquire(folder), SaveFolderLock::Result::Saving);
    saveFile.Save(false, nullptr);
    const std::string saved = ReadFile(Path("tunemoor1.xml"));
    {
        SaveFolderLock second;
        EXPECT_EQ(second.Acquire(folder), SaveFolderLock::Result::AlreadyRunning);
        player.bandName = "Changed";
        saveFile.Save(false, nullptr);
        EXPECT_EQ(ReadFile(Path("tunemoor1.xml")), saved);
        Gantry::XmlDocument settings;
        settings.append_child("settings");
        EXPECT_FALSE(settings.SaveFile("settings.xml"));
        EXPECT_FALSE(PlayerSaveFile::SaveFileExists("settings.xml"));
    }
    EXPECT_FALSE(PlayerSaveFile::AreSavesBlocked());
    first.reset();
    SaveFolderLock later;
    EXPECT_EQ(later.Acquire(folder), SaveFolderLock::Result::Saving);  // the first copy ended
}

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
    saveFile.Load("");
    EXPECT_EQ(player.bandName, "");
    EXPECT_TRUE(player.band.empty());
    ASSERT_EQ(player.vipLounge.size(), 1u);
    EXPECT_EQ(player.vipLounge[0]->name, "Tiny Huge");
    EXPECT_TRUE(player.songs.empty());
    // A whole active song is kept, whether or not a song of its id was read.
    ASSERT_EQ(cloud.host.active.size(), 1u);
    EXPECT_EQ(cloud.host.active[0]->id, 40);
    EXPECT_TRUE(player.royalties.empty() && player.imports.empty() && player.hires.empty());
    EXPECT_EQ(player.GetStat("fame"), 5);
    EXPECT_NE(saveFile.GetLoadMessage().find("8 damaged"), std::string::npos) << saveFile.GetLoadMessage();
}

// The save written after a load that skipped entries lacks them: the file as
// it was is kept first. Each later refusal of the slot keeps its own copy,
// and a file refused again unchanged is kept once.
TEST_F(PlayerSave, EveryRefusedOriginalIsKeptUnderItsOwnName) {
    const std::string skipped =
        "<user bandname=\"B\" nickname=\"N\"/>"
        "<muso name=\"Cherry Banshee\" creativity=\"50\" lyrics=\"51\" polish=\"52\" rhythm=\"53\" "
        "melody=\"54\"/>"
        "<attr name=\"fame\" val=\"77\"/>";
    std::ofstream(Path("tunemoor1.xml"), std::ios::binary) << skipped;
    saveFile.Load("");
    EXPECT_EQ(player.bandName, "B");
    EXPECT_NE(saveFile.GetLoadMessage().find("kept as tunemoor1.xml.bad"), std::string::npos)
        << saveFile.GetLoadMessage();
    saveFile.Save(false, nullptr);
    EXPECT_EQ(ReadFile(Path("tunemoor1.xml")).find("Cherry Banshee"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("tunemoor1.xml.bad")), skipped);

    const std::string cut = "<user bandname=\"B\" nickname=\"N\"/><muso name=\"";
    std::ofstream(Path("tunemoor1.xml"), std::ios::binary | std::ios::trunc) << cut;
    for (int load = 0; load < 2; ++load) {
        PlayerState again;
        PlayerSaveFile againFile(again);
        againFile.Load("");
        EXPECT_NE(againFile.GetLoadMessage().find("kept as tunemoor1.xml.bad.2"), std::string::npos)
            << againFile.GetLoadMessage();
    }
    EXPECT_EQ(ReadFile(Path("tunemoor1.xml.bad")), skipped);
    EXPECT_EQ(ReadFile(Path("tunemoor1.xml.bad.2")), cut);
    EXPECT_FALSE(std::filesystem::exists(Path("tunemoor1.xml.bad.3")));
}

TEST_F(PlayerSave, HostileCloudDocumentsLoadAsFarAsSound) {
    SetBackends("orbwire", "orbwire");
    auto& save = cloud.Doc("save");
    save.SetInt("version", 4);
    save.SetInt("numMusos", 2000000000);
    save.SetString("muso0", "99999999999999999999999999999999");  // overlong
    save.SetString("muso1", "001");                               // short
    PlayerSong song;
    song.name = "x";
    std::string packed = PackSongRecord(song);
    packed.replace(4, 6, "999999");  // label, genre and theme out of their tables
    cloud.Doc("songs1").SetInt("numSongs", 2000000000);
    cloud.Doc("songs1").SetString("s0001", packed.c_str());
    cloud.Doc("songs1").SetString("s0002", "12");
    SongRecord active;
    active.week = 10.0f;
    active.releaseTime = 55.0f;
    active.totalUnitsSold = 1000;
    std::string text = active.Serialise();
    text.replace(40, 2, "99");
    cloud.Doc("asongs").SetInt("numAS", 3);
    cloud.Doc("asongs").SetString("as0", text.c_str());
    cloud.Doc("asongs").SetString("as1", "short");
    active.id = 7;  // no such song
    cloud.Doc("asongs").SetString("as2", active.Serialise().c_str());
    cloud.Doc("vip").SetInt("numVIPs", -5);
    saveFile.Load("");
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
    EXPECT_FALSE(saveFile.GetLoadMessage().empty());
}

// Memory-backed when the machine has it: a kill tests the rename, not the
// disk, and syncs there cost nothing.
class CrashSafety : public SaveFixture {
protected:
    std::filesystem::path BaseFolder() const override {
        std::error_code error;
        if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
        return SaveFixture::BaseFolder();
    }
    // `player` (written first) and `other` hold different states.
    void SetUpStates() {
        GameTesting::FillRichState(player, 30, cloud.host.active);
        Free(cloud.host.active);
        other.Reset();
        other.bandName = "Other";
        other.stats["fame"] = 1;
        other.songs = player.songs;
        other.songs.resize(7);
        texts[0] = Printed(player);
        texts[1] = Printed(other);
    }
    static std::string Printed(PlayerState& p) {
        Gantry::XmlDocument d;
        PlayerSaveFile(p).SaveToXml(d);
        return d.Print();
    }
    // Sizes of the temporaries a save of "crash.xml" left behind.
    std::vector<uintmax_t> Temporaries() const {
        std::vector<uintmax_t> sizes;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("crash.xmltmp", 0) == 0)
                sizes.push_back(entry.file_size());
        }
        return sizes;
    }
    void RemoveTemporaries() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("crash.xmltmp", 0) == 0)
                std::filesystem::remove(entry.path());
        }
    }
    // What is on disk loads as one of the two states: 0 or 1, -1 for neither.
    int StateOnDisk() {
        PlayerState loaded;
        PlayerSaveFile loadedFile(loaded);
        loadedFile.Load("crash.xml");
        EXPECT_TRUE(loadedFile.GetLoadMessage().empty()) << loadedFile.GetLoadMessage();
        const std::string text = Printed(loaded);
        return text == texts[0] ? 0 : text == texts[1] ? 1 : -1;
    }

    PlayerState other;
    PlayerSaveFile otherFile{other};
    std::string texts[2];
};

Gantry::ReplaceStep g_killAt = Gantry::ReplaceStep::TemporaryCreated;

void KillAtStep(Gantry::ReplaceStep step) {
    if (step == g_killAt) raise(SIGKILL);
}

// A child saves the other state and kills itself at one step of replacing
// the file: before that step's work is whole the old save stands, after the
// rename the new one, and never anything in between.
TEST_F(CrashSafety, KilledAtEachStepOfASaveLeavesTheOldOrTheNewSave) {
    SetUpStates();
    enum class Left { Empty, Part, Whole, Nothing };
    struct Case {
        Gantry::ReplaceStep step;
        const char* name;
        int state;  // 0 old, 1 new
        Left temporary;
    };
    const Case cases[] = {
        {Gantry::ReplaceStep::TemporaryCreated, "temporary created", 0, Left::Empty},
        {Gantry::ReplaceStep::PartWritten, "part written", 0, Left::Part},
        {Gantry::ReplaceStep::Flushed, "flushed", 0, Left::Whole},
        {Gantry::ReplaceStep::Synced, "synced", 0, Left::Whole},
        {Gantry::ReplaceStep::Renamed, "renamed", 1, Left::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveFile.Save(false, "crash.xml");
        RemoveTemporaries();
        g_killAt = c.step;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Gantry::SetReplaceStepHook(KillAtStep);
            otherFile.Save(false, "crash.xml");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save never reached the step";

        const std::vector<uintmax_t> left = Temporaries();
        if (c.temporary == Left::Nothing) {
            EXPECT_TRUE(left.empty());
        } else {
            ASSERT_EQ(left.size(), 1u);
            const uintmax_t size = left[0];
            switch (c.temporary) {
                case Left::Empty:
                    EXPECT_EQ(size, 0u);
                    break;
                case Left::Part:
                    EXPECT_TRUE(size > 0 && size < texts[1].size()) << size;
                    break;
                default:
                    EXPECT_EQ(size, texts[1].size());
                    break;
            }
        }
        EXPECT_EQ(StateOnDisk(), c.state);
    }
}

// A soak for manual runs (TUNEMOOR_CRASH_TRIALS=n): a child saves in a loop
// and is killed after a random delay; every trial must find a whole state.
TEST_F(CrashSafety, RandomKillSoak) {
    const char* trialsText = std::getenv("TUNEMOOR_CRASH_TRIALS");
    if (trialsText == nullptr) GTEST_SKIP() << "set TUNEMOOR_CRASH_TRIALS to run the soak";
    SetUpStates();
    auto start = std::chrono::steady_clock::now();
    saveFile.Save(false, "crash.xml");
    const long window = 3 * std::max<long>(100, std::chrono::duration_cast<std::chrono::microseconds>(
                                                    std::chrono::steady_clock::now() - start)
                                                    .count());
    unsigned seed = 12345;
    const int trials = std::max(1, std::atoi(trialsText));
    for (int trial = 0; trial < trials; ++trial) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            const char go = 1;
            if (write(started[1], &go, 1) != 1) _exit(1);
            for (int i = 0;; ++i) (i % 2 ? saveFile : otherFile).Save(false, "crash.xml");
        }
        close(started[1]);
        char go = 0;
        ASSERT_EQ(read(started[0], &go, 1), 1);
        close(started[0]);
        usleep(static_cast<useconds_t>(rand_r(&seed) % (window / 2)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_NE(StateOnDisk(), -1) << "trial " << trial;
        RemoveTemporaries();
    }
}

}  // namespace

namespace {

class TutorialRestore : public GameTesting::SaveFixture, public GameEventListener {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        EventBus::GetInstance()->ResetForTests();
        for (const char* name :
             {"ReleaseFirst", "ReturnToTutorial", "RechargeChallengeC", "FirstSalesDone", "BillyIntro"})
            EventBus::GetInstance()->AddListener(this, name);
    }
    void TearDown() override {
        EventBus::GetInstance()->ResetForTests();
        SaveFixture::TearDown();
    }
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
        player.band.push_back(NewMusicianRecord("Tiny Huge"));
        player.band.back()->state = 0x480000;
        player.stats["tutorial"] = c.tutorial;
        player.stats["recspalevel"] = c.spaLevel;
        cloud.host.startScreenOpen = c.startOpen;
        player.RestoreTutorialState();
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(player.GetStat("tutorial"), c.after);
        EXPECT_EQ(player.band.back()->state,
                  c.spaLevel == 1 && c.tutorial >= 8 && c.tutorial <= 11 ? 0 : 0x480000);
    }
}

TEST_F(TutorialRestore, ElapsedTimeSinceTheLastSave) {
    player.imports = {ImportEntry("guitar2", 300, 1)};
    player.stats["timestamp"] = 0;
    player.CatchUpElapsedTime();
    EXPECT_EQ(player.imports[0].countdown, 300.0f);
    player.stats["timestamp"] = static_cast<int32_t>(time.time - 250);
    player.CatchUpElapsedTime();
    EXPECT_EQ(player.imports[0].countdown, 50.0f);
    player.stats["timestamp"] = static_cast<int32_t>(time.time + 5);
    player.CatchUpElapsedTime();
    EXPECT_EQ(player.imports[0].countdown, 50.0f);
}

}  // namespace

}  // namespace Tunemoor
