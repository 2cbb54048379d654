// Hostile save slots through the game's own path: the real start screen's
// Play and slot button, with the slot's file spoiled before the start. The game says what it refused, keeps
// the refused bytes, and the new band the player then forms is saved in the slot without writing over them:
// the next start plays it from the same slot.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "GameProcess.h"
#include "HostileRun.h"
#include "PlayThrough.h"
#include "SlotPlayThrough.h"
#include "WithoutReadOverride.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FolderLock.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kSlotFile = "tunemoor1.xml";
constexpr const char* kNewBand = "Fresh Start";
constexpr uintmax_t kSparseBytes = uintmax_t(3) << 30;
constexpr size_t kRandomBytes = 4096;
constexpr uint32_t kRandomSeed = 60063;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string ReadStart(const fs::path& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// The slot files under the save folder that hold the band.
std::vector<fs::path> SavesOf(const fs::path& folder, const std::string& band) {
    std::vector<fs::path> found;
    for (const auto& entry :
         fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
        if (!entry.is_regular_file() || entry.is_symlink() || entry.file_size() > (1u << 20)) continue;
        if (entry.path().filename().string().rfind("tunemoor", 0) != 0) continue;
        if (ReadAll(entry.path()).find(band) != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string>& Warnings() {
    static std::vector<std::string> said;
    return said;
}

void RecordWarning(const char* text) {
    Warnings().emplace_back(text);
}

enum class Hostile { Truncated, RandomBytes, Folder, Unreadable, LinkOut, Sparse };

struct HostileCase {
    const char* name;
    Hostile spoil;
};

class HostileSave : public SlotPlayThrough {
protected:
    // The slots lie in the documents folder; the online client's files in
    // the save folder below it.
    fs::path SlotFolder() const { return root_ / "save"; }
    fs::path SaveFolder() const { return root_ / "save" / "Tunemoor"; }

    // Puts the hostile thing in slot 1's place; what must survive it is
    // returned (the bytes, or the link's target).
    std::string Spoil(Hostile spoil) {
        const fs::path slot = SlotFolder() / kSlotFile;
        fs::create_directories(SlotFolder());
        const std::string save =
            "<user bandname=\"The Old Band\" nickname=\"old\"/>\n"
            "<attr name=\"cash\" val=\"1234\"/>\n<muso id=\"019\" ";
        switch (spoil) {
            case Hostile::Truncated:
                WriteAll(slot, save);
                return save;
            case Hostile::RandomBytes: {
                std::mt19937 draw(kRandomSeed);
                std::string bytes(kRandomBytes, '\0');
                for (char& c : bytes) c = static_cast<char>(draw());
                WriteAll(slot, bytes);
                return bytes;
            }
            case Hostile::Folder:
                fs::create_directories(slot);
                WriteAll(slot / "inside.txt", save);
                return save;
            case Hostile::Unreadable:
                WriteAll(slot, save);
                fs::permissions(slot, fs::perms::none);
                return save;
            case Hostile::LinkOut:
                fs::create_directories(root_ / "outside");
                WriteAll(root_ / "outside" / "secret.txt", "not a save\n");
                fs::create_symlink(root_ / "outside" / "secret.txt", slot);
                return "not a save\n";
            case Hostile::Sparse: {
                const int fd = ::open(slot.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                EXPECT_GE(fd, 0);
                EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(kSparseBytes)), 0);
                EXPECT_EQ(::pwrite(fd, "<user", 5, 0), 5);
                ::close(fd);
                return "<user";
            }
        }
        return "";
    }

    // What is left of the refused thing, wherever the game kept it.
    void ExpectKept(Hostile spoil, const std::string& bytes) {
        const fs::path slot = SlotFolder() / kSlotFile;
        const fs::path aside = SlotFolder() / (std::string(kSlotFile) + ".bad");
        switch (spoil) {
            case Hostile::Folder:
                EXPECT_EQ(ReadAll((fs::is_directory(slot) ? slot : aside) / "inside.txt"), bytes);
                break;
            case Hostile::LinkOut:
                EXPECT_EQ(ReadAll(root_ / "outside" / "secret.txt"), bytes) << "written through the link";
                EXPECT_TRUE(fs::is_symlink(slot) || fs::is_symlink(aside)) << "the link is gone";
                break;
            case Hostile::Sparse:
                ASSERT_TRUE(fs::exists(aside)) << "the refused file was not kept";
                EXPECT_EQ(fs::file_size(aside), kSparseBytes);
                EXPECT_EQ(ReadStart(aside, bytes.size()), bytes);
                break;
            default: {
                const fs::path kept = fs::exists(aside) ? aside : slot;
                fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
                EXPECT_EQ(ReadAll(kept), bytes) << "the refused bytes are gone";
            }
        }
    }

    // Play, slot 1: the refusal is said, then the new band is formed and saved.
    void PlaySlotOneAndFormABand() {
        PlaySlotOne();
        if (HasFatalFailure()) return;
        auto* login = static_cast<Login*>(Hub().GetChild(HubChild::Login));
        ASSERT_TRUE(FramesUntil([&] { return login->IsOpen(); }, kNetworkWaitFrames, "the new band screen"));
        FormBand(kNewBand);
        if (HasFatalFailure()) return;
        // The new band goes to its slot as the game goes on, before it ends.
        ASSERT_TRUE(FramesUntil([&] { return !SavesOf(root_ / "save", kNewBand).empty(); },
                                kNetworkWaitFrames, "the new band's save"));
        CloseGame();
    }

    // The next start: slot 1 plays the new band, with nothing refused.
    void PlaySlotOneAndFindTheNewBand() {
        PlaySlotOne();
        if (HasFatalFailure()) return;
        UIController* start = Hub().GetChild(HubChild::Start);
        UIController* login = Hub().GetChild(HubChild::Login);
        ASSERT_TRUE(FramesUntil(
            [&] {
                return !start->IsOpen() && BandModel::GetInstance() != nullptr &&
                       !BandModel::GetInstance()->GetBand().empty();
            },
            kNetworkWaitFrames, "the hub with the new band"));
        EXPECT_FALSE(login->IsOpen()) << "a new band was asked for again";
        EXPECT_EQ(GetPlayerBandName(), kNewBand);
        CloseGame();
    }
};

TEST_F(HostileSave, TheGameSaysWhatItRefusedAndKeepsItThroughANewBand) {
    const HostileCase cases[] = {
        {"truncated", Hostile::Truncated},
        {"random bytes", Hostile::RandomBytes},
        {"a folder", Hostile::Folder},
        {"unreadable", Hostile::Unreadable},
        {"a link out of the folder", Hostile::LinkOut},
        {"3 GiB sparse", Hostile::Sparse},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::printf("[ hostile ] %s\n", c.name);
        std::fflush(stdout);
        fs::remove_all(root_ / "save");
        fs::remove_all(root_ / "outside");
        const std::string bytes = Spoil(c.spoil);
        Warnings().clear();
        const Gantry::DebugSink previous = Gantry::SetWarningSink(&RecordWarning);
        {
            std::optional<WithoutReadOverride> unreadable;
            if (c.spoil == Hostile::Unreadable) unreadable.emplace();
            PlaySlotOneAndFormABand();
        }
        Gantry::SetWarningSink(previous);
        if (HasFatalFailure()) return;
        const std::string refused = std::string("The save file ") + kSlotFile + " could not be read";
        std::string said;
        for (const std::string& warning : Warnings()) said += warning;
        EXPECT_NE(said.find(refused), std::string::npos) << "nothing said what was refused; warnings:\n"
                                                         << said;
        ExpectKept(c.spoil, bytes);
        const std::vector<fs::path> saves = SavesOf(root_ / "save", kNewBand);
        EXPECT_EQ(saves, std::vector<fs::path>{SlotFolder() / kSlotFile})
            << "the new band is not in its slot";

        Warnings().clear();
        Gantry::SetWarningSink(&RecordWarning);
        PlaySlotOneAndFindTheNewBand();
        Gantry::SetWarningSink(previous);
        if (HasFatalFailure()) return;
        for (const std::string& warning : Warnings())
            EXPECT_EQ(warning.find(refused), std::string::npos) << "refused again: " << warning;
        ExpectKept(c.spoil, bytes);
    }
}

// The cache folder may be a save folder: with XDG_CACHE_HOME equal to
// XDG_DATA_HOME it is the one earlier builds saved in, and --cache-dir may name
// the slots' own. A stamp of another data bundle there that names the save
// (as a stamp of an earlier build or a tampered one may) clears no save: the
// band plays on from it, in the slots' folder.
TEST_F(HostileSave, ACacheInTheSaveFolderClearsNoSave) {
    PlaySlotOneAndFormABand();
    if (HasFatalFailure()) return;
    const std::string band = ReadAll(SlotFolder() / kSlotFile);
    const fs::path documents = SlotFolder();
    struct Case {
        const char* name;
        fs::path cache;
    };
    const Case cases[] = {
        {"the cache in the earlier builds' save folder", SaveFolder()},
        {"the cache in the slots' folder", documents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(SlotFolder() / kSlotFile);
        WriteAll(c.cache / kSlotFile, band);
        WriteAll(c.cache / "composed_textures.stamp",
                 std::string("another data bundle\n") + kSlotFile + "\n");
        cacheFolder_ = c.cache;
        Dialogs().clear();
        PlaySlotOneAndFindTheNewBand();
        cacheFolder_.clear();
        if (HasFatalFailure()) return;
        EXPECT_NE(ReadAll(documents / kSlotFile).find(kNewBand), std::string::npos) << "the save is gone";
        fs::remove(documents / kSlotFile);
    }
}

// A slots' folder the game may not write to: the save is not written to the
// save folder below it, where the next start would never read it past the
// older save in the slots' folder. The log says the save was not written, the
// game tells the player once (not at every save after it), and once the
// folder takes writes again its save plays on.
TEST_F(HostileSave, AReadOnlySaveFolderMovesNoSaveAndSaysSo) {
    PlaySlotOneAndFormABand();
    if (HasFatalFailure()) return;
    const fs::path slot = SlotFolder() / kSlotFile;
    const std::string band = ReadAll(slot);
    const fs::path moved = SaveFolder() / kSlotFile;
    fs::permissions(SlotFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    Warnings().clear();
    const Gantry::DebugSink previous = Gantry::SetWarningSink(&RecordWarning);
    {
        WithoutReadOverride readOnly;
        Dialogs().clear();
        PlaySlotOne();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(FramesUntil(
                [] {
                    return BandModel::GetInstance() != nullptr &&
                           !BandModel::GetInstance()->GetBand().empty();
                },
                kNetworkWaitFrames, "the hub with the band"));
            // The player leaves: the game goes to the background and closes, saving.
            Gantry::ApplicationEvents::GetInstance().OnDidEnterBackground.Raise();
            Gantry::ApplicationEvents::GetInstance().OnDidEnterBackground.Raise();
            CloseGame();
        }
    }
    Gantry::SetWarningSink(previous);
    fs::permissions(SlotFolder(), fs::perms::owner_all);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(fs::exists(moved)) << "the save went where the next start does not read it";
    EXPECT_EQ(ReadAll(slot), band);
    std::string said;
    for (const std::string& warning : Warnings()) said += warning;
    EXPECT_NE(said.find(std::string("Save: ") + kSlotFile + " could not be written"), std::string::npos)
        << "nothing said the save was not written; warnings:\n"
        << said;
    int told = 0;
    for (const std::string& message : Dialogs())
        told += message.find(std::string("The save file ") + kSlotFile + " could not be written") !=
                std::string::npos;
    EXPECT_EQ(told, 1) << "the player was told of the failed save " << told << " times";

    Dialogs().clear();
    PlaySlotOneAndFindTheNewBand();
}

// The built game, each run its own process, over hostile things that whoever
// can write its folders left there: the game neither writes through them nor
// waits on them, and says what it refused.
class HostileFolders : public HostileRunFixture {
protected:
    HostileFolders() : HostileRunFixture("tunemoor-hostile") {}
};

constexpr const char* kSave =
    "<user bandname=\"The Old Band\" nickname=\"old\"/>\n<attr name=\"cash\" val=\"1234\"/>\n";

// The log in the cache folder is written afresh at every start: through a
// link, or over a file with another name, that would cut the save (or any
// file the link names) to a few lines of log text.
TEST_F(HostileFolders, TheLogIsNeverWrittenThroughALinkOrOverAnotherName) {
    enum class Put { LinkToSave, LinkOut, DanglingLinkOut, HardLinkToSave };
    struct Case {
        const char* name;
        Put put;
    };
    const Case cases[] = {
        {"a link to the save", Put::LinkToSave},
        {"a link to a file outside", Put::LinkOut},
        {"a link to no file yet, outside", Put::DanglingLinkOut},
        {"a hard link to the save", Put::HardLinkToSave},
    };
    const fs::path slot = SlotFolder() / "tunemoor1.xml";
    const fs::path outside = root_ / "outside" / "notes.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Documents());
        fs::remove_all(Cache());
        fs::remove(outside);
        fs::create_directories(SlotFolder());
        fs::create_directories(Cache());
        std::ofstream(slot, std::ios::binary) << kSave;
        switch (c.put) {
            case Put::LinkToSave:
                fs::create_symlink(slot, LogFile());
                break;
            case Put::LinkOut:
                std::ofstream(outside, std::ios::binary) << "the player's notes\n";
                fs::create_symlink(outside, LogFile());
                break;
            case Put::DanglingLinkOut:
                fs::create_symlink(outside, LogFile());
                break;
            case Put::HardLinkToSave:
                fs::create_hard_link(slot, LogFile());
                break;
        }
        const GameRun run = Run("start-screen");
        ExpectEndedByItself(run);
        EXPECT_EQ(ReadAll(slot), kSave) << "the save was written over";
        if (c.put == Put::LinkOut) EXPECT_EQ(ReadAll(outside), "the player's notes\n");
        if (c.put == Put::DanglingLinkOut)
            EXPECT_FALSE(fs::exists(outside)) << "a file was made through the link";
        EXPECT_NE(run.log.find("the log " + LogFile().string() + " cannot be written"), std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("tunemoor: stopped at start-screen"), std::string::npos) << run.log;
    }
}

// A named pipe under the name of a file the game reads or writes at start
// would make it wait, before its first frame, for a peer that never comes.
TEST_F(HostileFolders, APipeInPlaceOfAFileIsRefusedAndTheGameGoesOn) {
    // A first run makes the files: the client's user data and the user
    // store's pasteboard.
    const GameRun first = Run("signed-in");
    ExpectEndedByItself(first);
    fs::path userData;
    fs::path pasteboard;
    for (const auto& entry : fs::recursive_directory_iterator(Documents())) {
        if (entry.path().filename() == "UserData.json") userData = entry.path();
        if (entry.path().extension() == ".pasteboard") pasteboard = entry.path();
    }
    ASSERT_FALSE(userData.empty()) << "the first run made no user data";
    ASSERT_FALSE(pasteboard.empty()) << "the first run made no pasteboard";

    const fs::path pipes[] = {LogFile(), userData, pasteboard};
    for (const fs::path& pipe : pipes) {
        SCOPED_TRACE(pipe.filename().string());
        const fs::path kept = pipe.string() + ".test-kept";
        fs::rename(pipe, kept);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const GameRun run = Run("signed-in");
        ExpectEndedByItself(run);
        EXPECT_NE(run.log.find("tunemoor: stopped at signed-in"), std::string::npos) << run.log;
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)) || fs::is_regular_file(fs::symlink_status(pipe)));
        fs::remove(pipe);
        fs::rename(kept, pipe);
    }
}

// Writes killed part-way leave their temporaries: the next start of the copy
// that owns the folders removes them, and nothing else.
TEST_F(HostileFolders, TheNextStartRemovesTheTemporariesOfWritesThatNeverFinished) {
    const fs::path userFolder = SaveFolder() / "Game" / "family" / "Users" / "0123";
    const std::vector<fs::path> stale = {
        SlotFolder() / "tunemoor1.xmltmpA1b2C3", SlotFolder() / "tunemoor1.xmltmpZZ9zz9",
        Documents() / "settings.xmltmpQwErTy",   userFolder / "UserData.jsontmp000000",
        Cache() / "tunemoor.logtmpabcdef",
    };
    // Names that only look alike, a folder, and a link whose target is not
    // the game's.
    const std::vector<fs::path> others = {
        SlotFolder() / "tunemoor1.xml",
        SlotFolder() / "short.tmp",
        SlotFolder() / "notes.txttmp12345",
        SlotFolder() / "tunemoor2.xmltmp12345!",
    };
    const fs::path folder = SlotFolder() / "albumtmpABCDEF";
    const fs::path link = SlotFolder() / "linktmpABCDEF";
    const fs::path linked = root_ / "outside" / "linked.txt";
    auto lay = [&] {
        for (const fs::path& p : stale) {
            fs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary) << "half a file";
        }
        for (const fs::path& p : others) std::ofstream(p, std::ios::binary) << kSave;
        fs::create_directories(folder);
        std::ofstream(folder / "inside.txt") << "kept";
        std::ofstream(linked) << "kept";
        if (!fs::is_symlink(fs::symlink_status(link))) fs::create_symlink(linked, link);
    };
    auto expectOthersKept = [&] {
        for (const fs::path& p : others) EXPECT_EQ(ReadAll(p), kSave) << p;
        EXPECT_EQ(ReadAll(folder / "inside.txt"), "kept");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(ReadAll(linked), "kept");
    };

    // While another copy of the game owns the save folder, its writes may
    // still be under way: nothing is removed.
    lay();
    {
        Gantry::FolderLock otherCopy;
        ASSERT_EQ(otherCopy.Acquire(SaveFolder().c_str()), Gantry::FolderLock::Status::Held);
        ExpectEndedByItself(Run("start-screen"));
    }
    for (const fs::path& p : stale) EXPECT_TRUE(fs::exists(p)) << "removed under another copy: " << p;
    expectOthersKept();

    lay();
    ExpectEndedByItself(Run("start-screen"));
    for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << "left behind: " << p;
    expectOthersKept();
}

// Continuing past a damaged slot says which file it refused and why, and
// keeps the refused bytes as playing that slot would.
TEST_F(HostileSave, ContinueNamesTheDamagedSlotAndKeepsItsCopy) {
    const std::string damaged = "<user bandname=\"The Old Band\" nickname=\"old\"/>\n<muso id=\"019\" ";
    fs::create_directories(SlotFolder());
    WriteAll(SlotFolder() / kSlotFile, damaged);
    Warnings().clear();
    const Gantry::DebugSink previous = Gantry::SetWarningSink(&RecordWarning);
    std::string said;
    auto answered = [&] {
        said.clear();
        for (const std::string& warning : Warnings()) said += warning;
        return said.find("nothing to continue") != std::string::npos;
    };
    OpenGame();
    session_->RequestContinue();
    const bool done = FramesUntil(answered, kNetworkWaitFrames, "the continue's answer", true);
    const bool stayed = Game().IsStartScreenOpen();
    CloseGame();
    Gantry::SetWarningSink(previous);
    ASSERT_TRUE(done);
    EXPECT_TRUE(stayed) << "left the start screen";
    EXPECT_NE(said.find("nothing to continue (The save file tunemoor1.xml could not be read ("),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("a copy was kept as tunemoor1.xml.bad): staying at the start screen"),
              std::string::npos)
        << said;
    EXPECT_EQ(ReadAll(SlotFolder() / "tunemoor1.xml.bad"), damaged);
    EXPECT_EQ(ReadAll(SlotFolder() / kSlotFile), damaged) << "continuing changed the slot";
}

// The online client's own files through the game's start: one that no
// longer reads is kept beside it as ".bad", the line names it, and the game
// starts on a fresh one.
TEST_F(HostileSave, ADamagedOnlineClientFileIsKeptAsideAndNamed) {
    fs::remove_all(root_ / "save");
    OpenGame();
    ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                            kNetworkWaitFrames, "the start screen", true));
    CloseGame();
    fs::path file;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "save"))
        if (entry.path().filename() == "StaticData.json") file = entry.path();
    ASSERT_FALSE(file.empty()) << "the client wrote no StaticData.json";

    std::mt19937 draw(kRandomSeed);
    std::string bytes(kRandomBytes, '\0');
    for (char& c : bytes) c = static_cast<char>(draw());
    WriteAll(file, bytes);
    testing::internal::CaptureStderr();
    OpenGame();
    const bool started = FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                                     kNetworkWaitFrames, "the start screen", true);
    CloseGame();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    const fs::path aside = file.string() + ".bad";
    // The line names the file as the game's file system does, inside the
    // game's save folder.
    const std::string named = file.lexically_relative(SaveFolder()).string();
    EXPECT_NE(log.find("Orbwire: " + named + " could not be read"), std::string::npos) << named << "\n"
                                                                                       << log;
    EXPECT_NE(log.find("a copy was kept as " + named + ".bad"), std::string::npos) << log;
    EXPECT_EQ(ReadAll(aside), bytes) << "the refused bytes are gone";
    EXPECT_NE(ReadAll(file), bytes) << "no fresh file replaced it";
}

}  // namespace

}  // namespace Tunemoor::PlayThrough
