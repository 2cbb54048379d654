// The per-song "sales paid" mark survives both save forms; saves written
// before it existed read every song as not paid.
#include <gtest/gtest.h>

#include <fstream>

#include "Source/Game/State/SaveCodecs.h"
#include "tests/Source/Game/SaveFixture.h"

namespace Tunemoor {

namespace {

class SalesPaidSave : public GameTesting::SaveFixture {};

// Critical and trophy are set as well, so that the paid mark has to share the packed flags column
// with them.
PlayerSong Song(int32_t id, uint8_t paid) {
    PlayerSong s;
    s.id = id;
    s.name = "S" + std::to_string(id);
    s.genre = "Rock";
    s.style = "Love";
    s.label = "Self publish";
    s.sales = 100;
    s.critical = 1;
    s.trophy = 1;
    s.salesPaid = paid;
    return s;
}

TEST_F(SalesPaidSave, XmlKeepsTheMarkAndOldSongsReadUnpaid) {
    player.songs = {Song(0, 1), Song(1, 0)};
    saveFile.Save(false, "tunemoor1.xml");
    // Loading into a second player proves that the marks came from the file and not from memory.
    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("tunemoor1.xml");
    ASSERT_EQ(loaded.songs.size(), 2u);
    EXPECT_EQ(loaded.songs[0].salesPaid, 1);
    EXPECT_EQ(loaded.songs[1].salesPaid, 0);

    std::ofstream(Path("tunemoor1.xml"))
        << "<USER bandname=\"B\" nickname=\"N\"/>"
           "<song name=\"S\" genre=\"Rock\" style=\"Love\" label=\"x\" sales=\"9\" crit=\"1\"/>";
    saveFile.Load("");
    // The player held two songs before this load, so a size of 1 shows that loading replaces the
    // list.
    ASSERT_EQ(player.songs.size(), 1u);
    EXPECT_EQ(player.songs[0].salesPaid, 0);
}

TEST_F(SalesPaidSave, PackedRecordKeepsTheMarkBesideTheOtherFlags) {
    for (uint8_t paid : {0, 1}) {
        const PlayerSong back = UnpackSongRecord(PackSongRecord(Song(3, paid)), 4);
        EXPECT_EQ(back.salesPaid, paid);
        EXPECT_EQ(back.critical, 1);
        EXPECT_EQ(back.trophy, 1);
    }
    // Written before the mark: flags 3 (critical and trophy) only.
    const PlayerSong old = UnpackSongRecord("0007 312 5    1500     -20       0  4  9  01  3732abc", 4);
    // Critical alone packs as 1, so it is bit 1 and trophy bit 2. Together they make 3, with no
    // bit left over for the paid mark.
    EXPECT_EQ(old.critical, 1);
    EXPECT_EQ(old.trophy, 1);
    EXPECT_EQ(old.salesPaid, 0);
}

}  // namespace

}  // namespace Tunemoor
