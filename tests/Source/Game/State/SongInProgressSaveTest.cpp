// The save record of the song being made: its text form, what it refuses,
// and both save forms carrying it; saves from before it load as before.
#include <gtest/gtest.h>

#include <fstream>

#include "Source/Game/State/SongInProgressRecord.h"
#include "tests/Source/Game/SaveFixture.h"

namespace Tunemoor {

namespace {

// Neighbouring numbers differ, so a value read back under the wrong key shows up in the
// comparison. The refusal cases search the packed text for pieces of this record, such as
// "elapsed":4.25, "points":9.5 and "critical":1, so a value changed here must be changed there
// too.
SongInProgressRecord FullSongRecord() {
    SongInProgressRecord r;
    // 0x400 is 1024, the decimal form that the refusal cases look for as "phase":1024.
    r.phase = 0x400;
    r.elapsed = 4.25f;
    r.id = 3;
    // A two-byte UTF-8 letter, quotes and markup characters in one name: the text form and the XML
    // save both have to escape and restore them.
    r.name = "Caf\xC3\xA9 \"Quote\" <&>";
    r.genre = "Rock";
    r.label = "Rock Monster Records";
    r.style = "Love";
    r.chartType = 1;
    r.unitsSold = 11;
    r.labelBonus = 12;
    r.criticalBonus = 13;
    r.fame = 14;
    r.chartHighest = 5;
    r.chartDebut = 6;
    r.chartCurrent = 7;
    // Only the middle flag is set, so flags written or read one place off would not match.
    r.labelFlags[1] = 1;
    r.critical = 1;
    r.attributeBoost = 2;
    r.repeat = 1;
    // The five points add up to the total: 1.5 + 2.5 + 3.5 + 4.5 + 5.5 = 17.5. The second slot has
    // a role but no musician, which must be accepted, while an empty role is refused further down.
    r.slots = {{"writing", "Tiny Huge", 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 17.5f, 6, 1},
               {"singer", "", 0, 0, 0, 0, 0, 0, 0, 0}};
    r.solos = {{4, 9.5f, "Tiny Huge", "writing"}};
    r.members = {{"Tiny Huge", 0x2}, {"Con Kwest", 0x4}};
    return r;
}

// Compares field by field, so a failure names the field that was lost. An ASSERT in here leaves
// only this helper, and the calling test goes on.
void ExpectSameSongRecord(const SongInProgressRecord& a, const SongInProgressRecord& b) {
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_FLOAT_EQ(a.elapsed, b.elapsed);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.genre, b.genre);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.chartType, b.chartType);
    EXPECT_EQ(a.unitsSold, b.unitsSold);
    EXPECT_EQ(a.labelBonus, b.labelBonus);
    EXPECT_EQ(a.criticalBonus, b.criticalBonus);
    EXPECT_EQ(a.fame, b.fame);
    EXPECT_EQ(a.chartHighest, b.chartHighest);
    EXPECT_EQ(a.chartDebut, b.chartDebut);
    EXPECT_EQ(a.chartCurrent, b.chartCurrent);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.labelFlags[i], b.labelFlags[i]);
    EXPECT_EQ(a.critical, b.critical);
    EXPECT_EQ(a.attributeBoost, b.attributeBoost);
    EXPECT_EQ(a.repeat, b.repeat);
    // The sizes must match before the loop, because b.slots is indexed by the size of a.slots. The
    // solos and members below follow the same rule.
    ASSERT_EQ(a.slots.size(), b.slots.size());
    for (size_t i = 0; i < a.slots.size(); ++i) {
        const SavedPhaseSlot& x = a.slots[i];
        const SavedPhaseSlot& y = b.slots[i];
        EXPECT_EQ(x.role, y.role);
        EXPECT_EQ(x.musician, y.musician);
        // The outer parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments. Floats are compared exactly here: the values used are halves, which
        // a float holds without rounding.
        EXPECT_EQ((std::vector<float>{x.creativity, x.melody, x.rhythm, x.lyrics, x.polish, x.total}),
                  (std::vector<float>{y.creativity, y.melody, y.rhythm, y.lyrics, y.polish, y.total}));
        EXPECT_EQ(x.startEnergy, y.startEnergy);
        EXPECT_EQ(x.drinkGiven, y.drinkGiven);
    }
    ASSERT_EQ(a.solos.size(), b.solos.size());
    for (size_t i = 0; i < a.solos.size(); ++i) {
        EXPECT_EQ(a.solos[i].kind, b.solos[i].kind);
        EXPECT_EQ(a.solos[i].points, b.solos[i].points);
        EXPECT_EQ(a.solos[i].musician, b.solos[i].musician);
        EXPECT_EQ(a.solos[i].role, b.solos[i].role);
    }
    ASSERT_EQ(a.members.size(), b.members.size());
    for (size_t i = 0; i < a.members.size(); ++i) {
        EXPECT_EQ(a.members[i].musician, b.members[i].musician);
        EXPECT_EQ(a.members[i].part, b.members[i].part);
    }
}

// Packs the full record, unpacks the text into a fresh one and compares the two. A successful read
// must also leave the error text empty.
TEST(SongInProgressRecord, EveryFieldComesBackFromItsText) {
    const SongInProgressRecord written = FullSongRecord();
    const std::string text = PackSongInProgress(written);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line, for a cloud text value";
    SongInProgressRecord read;
    std::string error;
    ASSERT_TRUE(UnpackSongInProgress(text, read, error)) << error;
    EXPECT_EQ(error, "");
    ExpectSameSongRecord(written, read);
}

// Each text is refused with a reason, and the record given is left alone.
TEST(SongInProgressRecord, TextsThatAreNotAWholeRecordAreRefusedWithAReason) {
    // Each bad text is made from this good one by a single change, so the refusal can be traced to
    // that change.
    const std::string good = PackSongInProgress(FullSongRecord());
    // Changes the first place where the piece occurs, in a copy of the good text. If the piece is
    // not there the check fails at once; otherwise the unchanged text would be read as a good
    // record and the case would fail for a misleading reason.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The phase has to be one of a song's own: 16 and 65536 are single bits and still refused, and
    // 1536 is 1024 + 512, two bits together. The number cases stay valid JSON and fail on range:
    // 1e300 is past the largest float, about 3.4e38, and 1e30 is past any whole number type.
    const struct {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"empty", "", "not a record"},
        {"cut short", good.substr(0, good.size() / 2), "not a record"},
        {"a list", "[1,2]", "not a record"},
        {"text after the record", good + "x", "not a record"},
        // Nesting past what the reader takes must end as a refusal, not an exception.
        {"nested past the reader's depth", "{\"v\":" + std::string(2000, '[') + std::string(2000, ']') + "}",
         "not a record"},
        {"a later version", replaced("\"v\":1", "\"v\":2"), "unknown version"},
        {"idle phase", replaced("\"phase\":1024", "\"phase\":16"), "no phase of a song"},
        {"a solo's phase", replaced("\"phase\":1024", "\"phase\":65536"), "no phase of a song"},
        {"two phases at once", replaced("\"phase\":1024", "\"phase\":1536"), "no phase of a song"},
        {"negative time", replaced("\"elapsed\":4.25", "\"elapsed\":-1"), "negative"},
        {"a time past a float", replaced("\"elapsed\":4.25", "\"elapsed\":1e300"),
         "\"elapsed\" is out of range"},
        {"solo points past a whole number", replaced("\"points\":9.5", "\"points\":1e30"),
         "\"points\" is out of range"},
        {"a name as a number", replaced("\"genre\":\"Rock\"", "\"genre\":7"), "\"genre\" is not a text"},
        // Written back, each stray byte would come back as three: kept, it would not load again.
        {"a name of stray bytes", replaced("\"genre\":\"Rock\"", "\"genre\":\"Ro\xff\xfe\xc0\x80\""),
         "\"genre\" is not UTF-8 text"},
        {"a surrogate written as bytes", replaced("\"genre\":\"Rock\"", "\"genre\":\"\xed\xa0\x80\""),
         "\"genre\" is not UTF-8 text"},
        {"a flag of 2", replaced("\"critical\":1", "\"critical\":2"), "\"critical\" is not 0 or 1"},
        {"four points", replaced("[1.5,2.5,3.5,4.5,5.5]", "[1.5,2.5,3.5,4.5]"), "wrong number"},
        {"a phase without a part", replaced("\"role\":\"writing\"", "\"role\":\"\""), "no part"},
        {"a solo that is a number", replaced("\"solos\":[", "\"solos\":[5,"), "a solo is not a record"},
        {"a part that is a name", replaced("\"part\":2", "\"part\":\"singer\""), "is not a role"},
        {"no members", replaced("\"members\"", "\"others\""), "\"members\" is not a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SongInProgressRecord kept;
        // A marker that no packed text contains, so a partly applied record would overwrite it and
        // be noticed.
        kept.name = "untouched";
        std::string error;
        EXPECT_FALSE(UnpackSongInProgress(c.text, kept, error));
        // Only a part of the message is looked for, so its wording may grow around that part.
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(kept.name, "untouched");
    }
    std::string error;
    SongInProgressRecord many;
    // Phase and genre are filled in so that the nine slots are what gets refused, as the message
    // check confirms.
    many.phase = 0x80;
    many.genre = "Rock";
    many.slots.resize(9, SavedPhaseSlot{"writing", "", 0, 0, 0, 0, 0, 0, 0, 0});
    // The same record is source and target: packing has finished and produced its own string
    // before unpacking starts.
    EXPECT_FALSE(UnpackSongInProgress(PackSongInProgress(many), many, error));
    EXPECT_NE(error.find("too many"), std::string::npos) << error;
}

class SongInProgressSave : public GameTesting::SaveFixture {};

// Both save forms keep the record as the game gave it; a save written
// before the record existed loads with no song in progress, as it did.
TEST_F(SongInProgressSave, BothFormsKeepTheSongAndOlderSavesHaveNone) {
    const std::string song = PackSongInProgress(FullSongRecord());
    for (const char* backend : {"xml", "orbwire"}) {
        SCOPED_TRACE(backend);
        SetBackends(backend, backend);
        player.bandName = "Keepers";
        // The host stands for the running game: saving asks it for the song text and stores the
        // answer in the player state, which is checked right after the save.
        cloud.host.keptSong = song;
        saveFile.Save(false, "tunemoor1.xml");
        EXPECT_EQ(player.songInProgress, song);
        // A second state reads the file, so the values come from the saved form and not from what
        // the save left in the first state.
        PlayerState loaded;
        PlayerSaveFile loadedFile(loaded);
        loadedFile.Load("tunemoor1.xml");
        EXPECT_EQ(loaded.bandName, "Keepers");
        EXPECT_EQ(loaded.songInProgress, song);
        // A loaded song is marked pending until the game takes it up.
        EXPECT_TRUE(loaded.songInProgressPending);

        // The song is done: the next save lets it go in both forms.
        cloud.host.keptSong = "";
        // This player was not loaded from a file, so no song is pending and the host's empty
        // answer is taken as it is.
        saveFile.Save(false, "tunemoor1.xml");
        // The same state is loaded again, so the load has to clear the song and the pending mark
        // left by the first one.
        loadedFile.Load("tunemoor1.xml");
        EXPECT_EQ(loaded.songInProgress, "");
        EXPECT_FALSE(loaded.songInProgressPending);
    }

    SetBackends("xml", "xml");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(Path("tunemoor2.xml"))
        << "<user bandname=\"Old\" nickname=\"N\"/>"
           "<muso name=\"Tiny Huge\" creativity=\"1\" melody=\"1\" rhythm=\"1\" "
           "lyrics=\"1\" polish=\"1\" energy=\"7\"/>";
    saveFile.Load("tunemoor2.xml");
    EXPECT_EQ(player.bandName, "Old");
    EXPECT_EQ(player.band.size(), 1u);
    EXPECT_EQ(player.songInProgress, "");
    EXPECT_FALSE(player.songInProgressPending);
    // The missing song is no error, so the load has nothing to report.
    EXPECT_EQ(saveFile.GetLoadMessage(), "");
}

// A save between a load and the game taking its song up (the state is read
// before the hub opens) keeps the song as read, and never the empty song of
// a model that has not taken it up yet.
TEST_F(SongInProgressSave, ASaveBeforeTheSongIsTakenUpKeepsIt) {
    const std::string song = PackSongInProgress(FullSongRecord());
    player.bandName = "Keepers";
    cloud.host.keptSong = song;
    saveFile.Save(false, "tunemoor1.xml");
    // Loading into the same player sets the pending mark, which makes the next save behave
    // differently from the one in the test above.
    saveFile.Load("tunemoor1.xml");
    ASSERT_TRUE(player.songInProgressPending);
    // The same empty answer that cleared a finished song above must be ignored here, because the
    // loaded song is still pending.
    cloud.host.keptSong = "";
    saveFile.Save(false, nullptr);
    EXPECT_EQ(player.songInProgress, song);
    // Reads the file back as well, since the song must survive on disk and not only in the player
    // state.
    PlayerState loaded;
    PlayerSaveFile(loaded).Load("tunemoor1.xml");
    EXPECT_EQ(loaded.songInProgress, song);
}

}  // namespace

}  // namespace Tunemoor
