// Hostile save slots through the game's own path: the real start screen's
// Play and slot button, offline, with the slot's file spoiled before the
// start. The game says what it refused, keeps the refused bytes, and the new
// band the player then forms is saved in the slot without writing over them:
// the next start plays it from the same slot.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "PlayThrough.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kSlotFile = "tunemoor1.xml";
constexpr const char* kNewBand = "Fresh Start";
constexpr uintmax_t kSparseBytes = uintmax_t(3) << 30;
constexpr size_t kRandomBytes = 4096;
constexpr uint32_t kRandomSeed = 60063;

std::vector<std::string>& Dialogs() {
    static std::vector<std::string> shown;
    return shown;
}

int32_t RecordDialog(const Gantry::Dialog& dialog) {
    Dialogs().push_back(dialog.GetMessage());
    return dialog.GetCancelIndex();
}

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
    for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
        if (!entry.is_regular_file() || entry.is_symlink() || entry.file_size() > (1u << 20)) continue;
        if (entry.path().filename().string().rfind("tunemoor", 0) != 0) continue;
        if (ReadAll(entry.path()).find(band) != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reading past file permissions is the super-user's privilege: while it is
// dropped from this thread, an unreadable file is unreadable to root too.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        held_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutReadOverride() {
        if (held_) syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool held_ = false;
};

enum class Hostile { Truncated, RandomBytes, Folder, Unreadable, LinkOut, Sparse };

struct HostileCase {
    const char* name;
    Hostile spoil;
};

class HostileSave : public GamePlayThrough {
protected:
    void SetUp() override {
        GamePlayThrough::SetUp();
        // Offline: the start screen offers the local slots at once (start-up
        // and the start screen give up on the absent service after 6 frames each).
        unsetenv("TUNEMOOR_ORBWIRE_UNIVERSE");
        setenv("TUNEMOOR_ONLINE_ID_TIMEOUT_SECONDS", "0.1", 1);
    }
    void TearDown() override {
        GamePlayThrough::TearDown();
        unsetenv("TUNEMOOR_ONLINE_ID_TIMEOUT_SECONDS");
    }

    fs::path SlotFolder() const { return root_ / "save" / "Tunemoor"; }

    // Puts the hostile thing in slot 1's place; what must survive it is
    // returned (the bytes, or the link's target).
    std::string Spoil(Hostile spoil) {
        const fs::path slot = SlotFolder() / kSlotFile;
        fs::create_directories(SlotFolder());
        const std::string save = "<user bandname=\"The Old Band\" nickname=\"old\"/>\n"
                                 "<attr name=\"cash\" val=\"1234\"/>\n<muso id=\"019\" ";
        switch (spoil) {
            case Hostile::Truncated: WriteAll(slot, save); return save;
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

    void PlaySlotOne() {
        OpenGame();
        Gantry::Dialog_Linux::SetResponder(&RecordDialog);
        ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                                kNetworkWaitFrames, "the start screen"));
        ASSERT_TRUE(FramesUntil([&] { return IsLive(kPlayButton); }, kNetworkWaitFrames, "a live play button"));
        ASSERT_TRUE(TapComponent(kPlayButton));
        ASSERT_TRUE(TapFirstSlotOnceShown());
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
        ASSERT_TRUE(FramesUntil([&] { return !SavesOf(root_ / "save", kNewBand).empty(); }, kNetworkWaitFrames,
                                "the new band's save"));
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
        Dialogs().clear();
        const std::string bytes = Spoil(c.spoil);
        {
            std::optional<WithoutReadOverride> unreadable;
            if (c.spoil == Hostile::Unreadable) unreadable.emplace();
            PlaySlotOneAndFormABand();
        }
        if (HasFatalFailure()) return;
        std::string said;
        for (const std::string& message : Dialogs()) said += message + "\n";
        EXPECT_NE(said.find(kSlotFile), std::string::npos) << "nothing told the player; dialogs: " << said;
        ExpectKept(c.spoil, bytes);
        const std::vector<fs::path> saves = SavesOf(root_ / "save", kNewBand);
        EXPECT_EQ(saves, std::vector<fs::path>{SlotFolder() / kSlotFile}) << "the new band is not in its slot";

        Dialogs().clear();
        PlaySlotOneAndFindTheNewBand();
        if (HasFatalFailure()) return;
        for (const std::string& message : Dialogs())
            EXPECT_EQ(message.find(kSlotFile), std::string::npos) << "refused again: " << message;
        ExpectKept(c.spoil, bytes);
    }
}

// The online client's own files through the game's start: one that no
// longer reads is kept beside it as ".bad", the line names it, and the game
// starts on a fresh one.
TEST_F(HostileSave, ADamagedOnlineClientFileIsKeptAsideAndNamed) {
    fs::remove_all(root_ / "save");
    OpenGame();
    ASSERT_TRUE(FramesUntil([this] { return Game().IsLoaded() && Game().IsStartScreenOpen(); },
                            kNetworkWaitFrames, "the start screen"));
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
                                     kNetworkWaitFrames, "the start screen");
    CloseGame();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    const fs::path aside = file.string() + ".bad";
    // The line names the file as the game's file system does, inside the
    // game's save folder.
    const std::string named = file.lexically_relative(SlotFolder()).string();
    EXPECT_NE(log.find("Orbwire: " + named + " could not be read"), std::string::npos) << named << "\n"
                                                                                       << log;
    EXPECT_NE(log.find("a copy was kept as " + named + ".bad"), std::string::npos) << log;
    EXPECT_EQ(ReadAll(aside), bytes) << "the refused bytes are gone";
    EXPECT_NE(ReadAll(file), bytes) << "no fresh file replaced it";
}

}  // namespace

}  // namespace Tunemoor::PlayThrough
