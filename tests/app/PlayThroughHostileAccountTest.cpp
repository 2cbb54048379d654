// Hostile copies of what ties the player to the online account and to the
// band, through the game as the binary assembles it: the user store's shared
// copies (the pasteboard, the keychain item, the save folder's file), the
// online client's stores and the user id they are filed under, and a save
// slot the reader takes only in part. Whatever does not read is kept, the
// copies that do read are used, and nothing is written outside the game's
// folders.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "OrbwireAPI/Public/Crypto.h"
#include "PlayThrough.h"
#include "PlayersOwnFiles.h"
#include "SlotPlayThrough.h"
#include "Source/Game/State/CloudServices.h"
#include "WithoutReadOverride.h"
#include "engine/core/Warning.h"
#include "engine/core/io/RefusedCopy.h"
#include "engine/services/users/KeyStore.h"
#include "engine/services/users/Keychain.h"
#include "engine/services/users/NamedPasteboard.h"
#include "engine/services/users/UserStore.h"

namespace Tunemoor::PlayThrough {

// Named, not anonymous: the unity build puts the hostile-save tests' helpers
// in the same unit.
namespace HostileAccounts {

constexpr const char* kDevice = "device";
constexpr size_t kRandomBytes = 4096;
constexpr uint32_t kRandomSeed = 71077;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes() {
    std::mt19937 draw(kRandomSeed);
    std::string bytes(kRandomBytes, '\0');
    for (char& c : bytes) c = static_cast<char>(draw());
    return bytes;
}

// What the game warned of, and what the online client said on stderr.
std::vector<std::string>& Warnings() {
    static std::vector<std::string> said;
    return said;
}

void RecordWarning(const char* text) {
    Warnings().emplace_back(text);
}

class HeardLines {
public:
    HeardLines() : previous_(Gantry::SetWarningSink(&RecordWarning)) {
        Warnings().clear();
        testing::internal::CaptureStderr();
    }
    ~HeardLines() { Stop(); }
    // Everything heard since the start.
    const std::string& Stop() {
        if (!stopped_) {
            stopped_ = true;
            Gantry::SetWarningSink(previous_);
            heard_ = testing::internal::GetCapturedStderr();
            for (const std::string& line : Warnings()) heard_ += line;
        }
        return heard_;
    }

private:
    Gantry::DebugSink previous_;
    bool stopped_ = false;
    std::string heard_;
};

// Every regular file under the folder, by path, with its bytes.
std::map<fs::path, std::string> FilesUnder(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path()] = ReadAll(entry.path());
    return files;
}

// The refused copy of `path` that holds `bytes`, or an empty path.
fs::path KeptCopyHolding(const fs::path& path, const std::string& bytes) {
    for (int n = 1; n <= Gantry::kMaxRefusedCopies; ++n) {
        const fs::path copy = Gantry::RefusedCopyName(path.string(), n);
        if (!fs::exists(fs::symlink_status(copy))) break;
        if (fs::is_regular_file(fs::symlink_status(copy)) && ReadAll(copy) == bytes) return copy;
    }
    return fs::path();
}

class HostileAccount : public GamePlayThrough {
protected:
    void SetUp() override {
        GamePlayThrough::SetUp();
        // Its own keychain and pasteboard, where the user store keeps the account.
        UseDevice(kDevice);
    }

    fs::path SaveFolder() const { return root_ / kDevice / "save" / "Tunemoor"; }
    fs::path KeyFile() const { return SaveFolder() / Gantry::KeyStore::GetFileName(Gantry::kUsersRecord); }
    static fs::path Pasteboard() {
        return Gantry::NamedPasteboard::GetPath(Gantry::KeyStore::GetPasteboardName());
    }
    static fs::path KeychainItem() {
        return Gantry::Keychain::GetItemPath(
            {Gantry::kKeyStoreService, Gantry::KeyStore::GetAccessGroup(), Gantry::kUsersRecord});
    }
    fs::path ClientUserFolder(const std::string& guid) const {
        return SaveFolder() / kClientUserFolder / guid;
    }

    static std::string ValueOfThePlayer(const char* name) {
        GameServices::CloudUser* user = GameServices::GetPrimaryUser();
        const char* value = user != nullptr ? user->GetValue(name) : nullptr;
        return value != nullptr ? value : "";
    }

    // A start that runs until the player has an online account, then lets
    // the stores write what they hold.
    void StartUntilSignedIn() {
        FirstStart();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(FramesUntil([] { return !ValueOfThePlayer("owid").empty(); }, kNetworkWaitFrames,
                                "the online account", true));
        Frames(1.0f);
    }
};

// A pasteboard that does not hold the record (emptied, cut by a kill, written
// over with garbage, or holding only another program's item) is no reason to
// start a new guest over the copies that hold it: the account plays on, is
// in all three copies again, and a file that did not read is kept.
TEST_F(HostileAccount, ADamagedPasteboardLosesNoAccount) {
    StartUntilSignedIn();
    if (HasFatalFailure()) return;
    const std::string account = ValueOfThePlayer("owid");
    const std::string token = ValueOfThePlayer("owauth");
    ASSERT_FALSE(token.empty());
    CloseGame();
    const std::string good = ReadAll(Pasteboard());
    ASSERT_FALSE(good.empty()) << "the first start wrote no pasteboard";
    struct Case {
        const char* name;
        std::string bytes;
        bool kept;  // not in the pasteboard's form: kept aside
    };
    const Case cases[] = {
        {"empty", "", false},
        {"cut", good.substr(0, good.size() / 2), true},
        {"garbage", RandomBytes(), true},
        {"only another program's item", "public.utf8-plain-text 5\nhello", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::printf("[ pasteboard ] %s\n", c.name);
        std::fflush(stdout);
        WriteAll(Pasteboard(), c.bytes);
        HeardLines heard;
        StartUntilSignedIn();
        const std::string playing = ValueOfThePlayer("owid");
        CloseGame();
        const std::string& said = heard.Stop();
        if (HasFatalFailure()) return;
        EXPECT_EQ(playing, account) << "another account plays";
        for (const fs::path& copy : {KeychainItem(), KeyFile()}) {
            const std::string held = ReadAll(copy);
            EXPECT_NE(held.find(account), std::string::npos) << copy << " lost the account";
            EXPECT_NE(held.find(token), std::string::npos) << copy << " lost the token";
        }
        std::string record;
        ASSERT_TRUE(Gantry::KeyStore::Read(Gantry::kUsersRecord, record));
        EXPECT_NE(record.find(account), std::string::npos) << "the pasteboard was not written again";
        if (c.kept) {
            EXPECT_FALSE(KeptCopyHolding(Pasteboard(), c.bytes).empty()) << "the damaged pasteboard is gone";
            EXPECT_NE(said.find("Pasteboard: " + Pasteboard().string() + " could not be read"),
                      std::string::npos)
                << said;
        } else {
            EXPECT_NE(said.find("the pasteboard holds no record"), std::string::npos) << said;
        }
    }
}

// The client's list of pending transaction groups, when it cannot be read
// whole (larger than a client file may be, or a file this user may not read,
// or a folder in its place), is kept as it is, not replaced by an empty one;
// the line names the real reason and counts the groups when it can.
TEST_F(HostileAccount, APendingListThatCannotBeReadIsKeptNamedAndCounted) {
    StartUntilSignedIn();
    if (HasFatalFailure()) return;
    const fs::path pending = ClientUserFolder(ValueOfThePlayer("owguid")) / "UserTransactionsPending.json";
    CloseGame();
    ASSERT_TRUE(fs::is_directory(pending.parent_path())) << pending;
    const std::string group =
        R"({"transactionals":[{"type":"bank","obj":"cash","op":"add","value":5}],"id":1})";
    auto list = [&](size_t padding) {
        const std::string large =
            R"({"transactionals":[{"type":"metaData","obj":"note","op":"set","value":")" +
            std::string(padding, 'x') + R"("}],"id":2})";
        const std::string text = R"({"+":"1","data":[)" + group + "," + large + "," + group + "]}";
        return Orbwire::GetLocalFileCipher().EncryptToString(text.data(), text.size());
    };
    enum class Put { TooLarge, Unreadable, Folder };
    struct Case {
        const char* name;
        Put put;
        const char* reason;
        const char* counted;
    };
    const Case cases[] = {
        {"over 16 MiB", Put::TooLarge, " bytes, more than the ", ": 3 transaction groups"},
        {"unreadable", Put::Unreadable, "it cannot be opened for reading",
         ": its transaction groups (how many, its bytes cannot tell)"},
        {"a folder", Put::Folder, "it cannot be opened for reading",
         ": its transaction groups (how many, its bytes cannot tell)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::printf("[ pending list ] %s\n", c.name);
        std::fflush(stdout);
        fs::remove_all(pending);
        const std::string bytes = list(c.put == Put::TooLarge ? (size_t(17) << 20) : 10);
        if (c.put == Put::Folder) {
            fs::create_directories(pending);
            WriteAll(pending / "inside.txt", bytes);
        } else {
            WriteAll(pending, bytes);
        }
        if (c.put == Put::Unreadable) fs::permissions(pending, fs::perms::none);
        HeardLines heard;
        {
            std::optional<WithoutReadOverride> unreadable;
            if (c.put == Put::Unreadable) unreadable.emplace();
            StartUntilSignedIn();
            CloseGame();
        }
        const std::string& said = heard.Stop();
        if (HasFatalFailure()) return;
        const std::string named = pending.lexically_relative(SaveFolder()).string();
        EXPECT_NE(said.find(named + " could not be read ("), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find(named + c.counted), std::string::npos) << said;
        EXPECT_EQ(said.find("0 transaction groups"), std::string::npos) << said;
        EXPECT_EQ(said.find("it is empty"), std::string::npos) << said;
        // The refused list, wherever it was kept.
        bool found = false;
        for (int n = 1; n <= Gantry::kMaxRefusedCopies && !found; ++n) {
            const fs::path copy = Gantry::RefusedCopyName(pending.string(), n);
            if (!fs::exists(fs::symlink_status(copy))) break;
            fs::permissions(copy, fs::perms::owner_all);
            found = ReadAll(c.put == Put::Folder ? copy / "inside.txt" : copy) == bytes;
        }
        EXPECT_TRUE(found) << "the refused list is gone";
    }
}

// A stored user id is the name of the client's folder for that user: one of
// "../" steps would have the client make and replace files outside the save
// folder. It is refused, and the client makes the user afresh inside.
TEST_F(HostileAccount, AStoredIdOfParentStepsLeadsTheClientNowhere) {
    // The user store's record, as a damaged or hostile copy may hold it: the
    // slot's user has only an id for the client's folder. From the users'
    // folder, seven steps up is the test's own folder.
    const std::string hostile = "../../../../../../../outside";
    const std::string local = "0123456789abcdef0123456789abcdef";
    const std::string record = R"({"name":"corvale_userstore","slots":{"0":")" + local + R"("},"users":{")" +
                               local + R"(":{"idMap":{"owguid":")" + hostile +
                               R"("},"isGuest":true}},"version":100})";
    ASSERT_TRUE(Gantry::Keychain::Write(
        {Gantry::kKeyStoreService, Gantry::KeyStore::GetAccessGroup(), Gantry::kUsersRecord}, record));
    const fs::path outside = root_ / "outside";
    ASSERT_EQ(fs::weakly_canonical(SaveFolder() / kClientUserFolder / hostile),
              fs::weakly_canonical(outside));
    HeardLines heard;
    StartUntilSignedIn();
    const std::string guid = ValueOfThePlayer("owguid");
    CloseGame();
    const std::string& said = heard.Stop();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(fs::exists(outside)) << "the client wrote outside the save folder";
    EXPECT_NE(guid, hostile);
    EXPECT_EQ(guid.size(), 32u) << guid;
    EXPECT_TRUE(fs::is_directory(ClientUserFolder(guid))) << "the client's user has no folder";
    EXPECT_NE(said.find("stored online user id (\"owguid\") is not an id"), std::string::npos) << said;
}

// A folder of the client's that is a link out of the save folder is neither
// read nor written, as the save slots refuse such links: what lies there
// stays as it was.
TEST_F(HostileAccount, AClientFolderThatLinksOutIsNeitherReadNorWritten) {
    StartUntilSignedIn();
    if (HasFatalFailure()) return;
    const fs::path folder = ClientUserFolder(ValueOfThePlayer("owguid"));
    CloseGame();
    const fs::path elsewhere = root_ / "elsewhere";
    fs::rename(folder, elsewhere);
    fs::create_directory_symlink(elsewhere, folder);
    const std::map<fs::path, std::string> before = FilesUnder(elsewhere);
    ASSERT_FALSE(before.empty());
    StartUntilSignedIn();
    CloseGame();
    if (HasFatalFailure()) return;
    EXPECT_EQ(FilesUnder(elsewhere), before) << "the client wrote through the link";
    EXPECT_TRUE(fs::is_symlink(folder));
}

// A save slot the reader takes only in part (a musician without "energy")
// is saved without that entry at the next save: the file as it was is kept
// first. A later refusal of the same slot keeps its own copy beside the
// first.
class HostileSlot : public SlotPlayThrough {
protected:
    fs::path Slot() const { return root_ / "save" / "tunemoor1.xml"; }

    // Slot 1's band plays, and is saved as the game closes.
    void PlayTheBandAndSave() {
        PlaySlotOne();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(FramesUntil(
            [] {
                return BandModel::GetInstance() != nullptr && !BandModel::GetInstance()->GetBand().empty();
            },
            kNetworkWaitFrames, "the hub with the band"));
        Gantry::ApplicationEvents::GetInstance().OnDidEnterBackground.Raise();
        CloseGame();
    }
};

TEST_F(HostileSlot, EveryRefusedOriginalOfASlotIsKept) {
    PlaySlotOne();
    if (HasFatalFailure()) return;
    auto* login = static_cast<Login*>(Hub().GetChild(HubChild::Login));
    ASSERT_TRUE(FramesUntil([&] { return login->IsOpen(); }, kNetworkWaitFrames, "the new band screen"));
    FormBand("Fresh Start");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FramesUntil([&] { return ReadAll(Slot()).find("Fresh Start") != std::string::npos; },
                            kNetworkWaitFrames, "the new band's save"));
    CloseGame();

    // One musician loses its "energy": the reader skips that entry.
    const std::string saved = ReadAll(Slot());
    const std::regex energy(R"((<muso [^>]*?) energy="[^"]*")");
    const std::string skipped =
        std::regex_replace(saved, energy, "$1", std::regex_constants::format_first_only);
    ASSERT_NE(skipped, saved) << saved;
    WriteAll(Slot(), skipped);
    Dialogs().clear();
    PlayTheBandAndSave();
    if (HasFatalFailure()) return;
    const fs::path first = Gantry::RefusedCopyName(Slot().string(), 1);
    EXPECT_EQ(ReadAll(first), skipped) << "the entry the save dropped is gone";
    EXPECT_NE(ReadAll(Slot()), skipped) << "the slot was not saved again";

    // Refused again, cut short this time (written as every writer of the
    // game writes, to a new file that replaces the old): the first copy stays.
    // Cut inside an attribute's value: a cut between two whole top-level
    // elements would leave a shorter save that still reads.
    const size_t inside = saved.find("=\"", saved.size() / 2);
    ASSERT_NE(inside, std::string::npos);
    const std::string cut = saved.substr(0, inside + 2);
    WriteAll(Slot().string() + ".new", cut);
    fs::rename(Slot().string() + ".new", Slot());
    HeardLines heard;
    PlaySlotOne();
    if (HasFatalFailure()) return;
    // The refused slot leaves the new band's screen.
    auto* again = static_cast<Login*>(Hub().GetChild(HubChild::Login));
    ASSERT_TRUE(FramesUntil([&] { return again->IsOpen(); }, kNetworkWaitFrames, "the new band screen"));
    CloseGame();
    const std::string shown = heard.Stop();
    const fs::path second = Gantry::RefusedCopyName(Slot().string(), 2);
    EXPECT_NE(shown.find(second.filename().string()), std::string::npos) << shown;
    EXPECT_EQ(ReadAll(first), skipped) << "the second refusal wrote over the first copy";
    EXPECT_EQ(ReadAll(second), cut);
}

}  // namespace HostileAccounts

}  // namespace Tunemoor::PlayThrough
