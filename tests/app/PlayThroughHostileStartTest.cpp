// The built game's start, each run its own process, over hostile things that
// whoever can write its folders left there: the sound library's log, the
// online client's damaged files and the pasteboard's unfinished writes.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "HostileRun.h"
#include "app/DebugLog.h"
#include "engine/services/users/KeyStore.h"
#include "engine/services/users/PrivateFiles.h"
#include "gtest/gtest.h"

namespace Tunemoor::HostileStartTests {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSave =
    "<user bandname=\"The Old Band\" nickname=\"old\"/>\n<attr name=\"cash\" val=\"1234\"/>\n";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class HostileStart : public PlayThrough::HostileRunFixture {
protected:
    HostileStart() : HostileRunFixture("tunemoor-hostile-start") {}

    static void ExpectEndedByItself(const GameRun& run, const char* stopAt) {
        HostileRunFixture::ExpectEndedByItself(run);
        EXPECT_NE(run.log.find(std::string("tunemoor: stopped at ") + stopAt), std::string::npos) << run.log;
    }
};

// The sound library opens its log by name and writes it afresh: through a
// link or a second name that cut the save to nothing (the next start had
// nothing to continue), and on a pipe it waited, before the first frame, for
// a reader that never comes.
TEST_F(HostileStart, TheSoundLibraryLogIsNeverWrittenThroughALinkOrIntoAPipe) {
    enum class Put { LinkToSave, HardLinkToSave, DanglingLinkOut, Pipe };
    struct Case {
        const char* name;
        Put put;
    };
    const Case cases[] = {
        {"a link to the save", Put::LinkToSave},
        {"a hard link to the save", Put::HardLinkToSave},
        {"a link to no file yet, outside", Put::DanglingLinkOut},
        {"a named pipe", Put::Pipe},
    };
    const fs::path slot = SlotFolder() / "tunemoor1.xml";
    const fs::path log = Cache() / DebugLog::kOpenALFileName;
    const fs::path outside = root_ / "outside" / "notes.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Documents());
        fs::remove_all(Cache());
        fs::remove(outside);
        fs::create_directories(SlotFolder());
        fs::create_directories(Cache());
        WriteAll(slot, kSave);
        switch (c.put) {
            case Put::LinkToSave:
                fs::create_symlink(slot, log);
                break;
            case Put::HardLinkToSave:
                fs::create_hard_link(slot, log);
                break;
            case Put::DanglingLinkOut:
                fs::create_symlink(outside, log);
                break;
            case Put::Pipe:
                ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
                break;
        }
        const GameRun run = Run("start-screen");
        ExpectEndedByItself(run, "start-screen");
        EXPECT_EQ(ReadAll(slot), kSave) << "the save was written over";
        if (c.put == Put::DanglingLinkOut)
            EXPECT_FALSE(fs::exists(outside)) << "a file was made through the link";
        if (c.put == Put::Pipe) EXPECT_TRUE(fs::is_fifo(fs::symlink_status(log)));
        EXPECT_NE(run.log.find("the log " + log.string() + " cannot be written"), std::string::npos)
            << run.log;
    }
}

// The online client's lines about damaged files reach the game's log, not
// only the terminal: a player's log is what shows where the data went.
TEST_F(HostileStart, TheOnlineClientsDamageLinesReachTheLog) {
    ExpectEndedByItself(Run("signed-in"), "signed-in");
    fs::path userData;
    for (const auto& entry : fs::recursive_directory_iterator(Documents()))
        if (entry.path().filename() == "UserData.json") userData = entry.path();
    ASSERT_FALSE(userData.empty()) << "the first run made no user data";

    std::mt19937 draw(60063);
    std::string bytes(4096, '\0');
    for (char& c : bytes) c = static_cast<char>(draw());
    WriteAll(userData, bytes);
    const GameRun run = Run("signed-in");
    ExpectEndedByItself(run, "signed-in");
    const std::string line = "UserData.json could not be read";
    ASSERT_NE(run.log.find(line), std::string::npos) << run.log;
    const std::string logged = ReadAll(Cache() / DebugLog::kFileName);
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
}

// The pasteboard's writes killed part-way leave their temporaries in a folder
// the maker's applications share: the next start removes its own stale ones,
// and neither another file's nor one young enough to be a write under way.
TEST_F(HostileStart, TheNextStartRemovesThePasteboardsStaleTemporaries) {
    const fs::path folder = root_ / "maker" / "pasteboard";
    const std::string ours = Gantry::EscapeFileName(Gantry::KeyStore::GetPasteboardName()) + ".pasteboard";
    const fs::path stale = folder / (ours + ".tmpA1b2C3");
    const std::vector<fs::path> kept = {
        folder / (ours + ".tmpZz9Zz9"),                 // young: a write under way
        folder / "com.other.app.pasteboard.tmpA1b2C3",  // another application's
        folder / (ours + ".tmpA1b2C3!"),                // only looks alike
    };
    fs::create_directories(folder);
    const auto old =
        fs::file_time_type::clock::now() - std::chrono::seconds(2 * Gantry::kStaleTemporarySeconds);
    for (const fs::path& p : kept) {
        WriteAll(p, "half a pasteboard");
        if (p != kept[0]) fs::last_write_time(p, old);
    }
    WriteAll(stale, "half a pasteboard");
    fs::last_write_time(stale, old);

    ExpectEndedByItself(Run("start-screen", {}, {"TUNEMOOR_PASTEBOARD_DIR=" + folder.string()}),
                        "start-screen");
    EXPECT_FALSE(fs::exists(stale)) << "left behind";
    for (const fs::path& p : kept) EXPECT_EQ(ReadAll(p), "half a pasteboard") << p;
}

}  // namespace

}  // namespace Tunemoor::HostileStartTests
