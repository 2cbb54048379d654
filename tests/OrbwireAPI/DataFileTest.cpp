/*
 * Saves, damages and reloads encrypted data files and transaction lists in a temporary folder and
 * checks what ends up on disk. Each test starts with its own client and folder, writes either
 * through a DataFile or as raw encrypted bytes, and reads back through a second object, so that it
 * sees the file and not the memory of the first. The tests of damaged stores also capture standard
 * error and match the log against the copies kept aside. The last test forks a child that saves
 * without end, kills it, and loads the file in the parent.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/User.h"
#include "support/SignedFiles.h"
#include "support/StandinProcess.h"
#include "support/TestHost.h"

namespace Orbwire {
namespace {

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = OrbwireTesting::MakeTempFolder("orbwire-files-");
        host_ = new OrbwireTesting::TestHost(folder_, folder_);
        client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host_.Get()));
        path_ = client_->BuildUserPath("UserData.json", "guid-1");
    }
    void TearDown() override {
        // The client goes before the host it was created on, and the folder goes last, so that
        // anything written while the two are released is removed with it.
        client_.Reset();
        host_.Reset();
        std::filesystem::remove_all(folder_);
    }
    // Each call makes a separate object on the same path. Only what was saved passes from one to
    // the next.
    RefPtr<DataFile> File() { return new DataFile(client_.Get(), path_); }

    std::string folder_, path_;
    RefPtr<OrbwireTesting::TestHost> host_;
    RefPtr<Client> client_;
};

TEST_F(DataFileTest, SavedDataLoadsBackAndTwoSavesDiffer) {
    RefPtr<DataFile> file = File();
    file->GetData()->Parse("{\"cash\":500,\"name\":\"The Moors\"}");
    ASSERT_TRUE(file->Save());
    // Held before the second save overwrites the same path.
    const std::string first = OrbwireTesting::ReadBytes(path_);
    ASSERT_TRUE(file->Save());
    EXPECT_NE(OrbwireTesting::ReadBytes(path_), first);  // a fresh "+" each time
    // The file holds whole 16-byte cipher blocks and nothing else, so its length leaves no
    // remainder.
    EXPECT_EQ(first.size() % 16, 0u);
    RefPtr<DataFile> again = File();
    ASSERT_TRUE(again->Load());
    EXPECT_EQ(again->GetData()->ToJson(), "{\"cash\":500,\"name\":\"The Moors\"}");
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    // The mask drops the file type bits from the mode. What is left must be read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataFileTest, BadFilesLeaveTheDataAlone) {
    // The 9 is the length of {"+":"1"} in characters. This text decrypts and parses but has no
    // "data" member, so the load succeeds and leaves null.
    const std::string noData = GetLocalFileCipher().EncryptToString("{\"+\":\"1\"}", 9);
    // The data column is what the object must hold after Load, whether or not Load succeeded. The
    // garbage is 48 bytes, three whole 16-byte blocks, so its length alone does not give it away.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        const char* data;
    } cases[] = {
        {"garbage", std::string(48, '\x7f'), false, "\"kept\""},
        {"empty", "", false, "\"kept\""},
        {"no data member", noData, true, "null"},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
        OrbwireTesting::WriteBytes(path_, c.bytes);
        RefPtr<DataFile> file = File();
        // Set before Load, so that a failing load that cleared or half filled the data would show
        // up as a difference.
        file->GetData()->SetAsString("kept");
        EXPECT_EQ(file->Load(), c.loads) << c.name;
        EXPECT_EQ(file->GetData()->ToJson(), c.data) << c.name;
    }
    // Larger than any body may be: refused unread.
    std::filesystem::resize_file(path_, (size_t(16) << 20) + 4096);
    // The last case's file was stretched to 16 MiB plus 4096 bytes, which is 16781312.
    EXPECT_FALSE(File()->Load());
}

// A store of the online client that no longer reads is kept beside it as
// "<name>.bad", the line names it, and a fresh file takes its place; the
// groups of a transaction list that are lost are counted.
TEST_F(DataFileTest, ADamagedStoreIsKeptAsideNamedAndReplaced) {
    const std::string guid = "0123456789abcdef0123456789abcdef";
    // Cut short by a torn write: two groups written, the end lost.
    const std::string torn =
        R"({"+":"1","data":[{"transactionals":[{"type":"bank","obj":"cash","op":"add","value":-5}],"id":7},)"
        R"({"transactionals":[],"id":8})";
    // The & stands where a value has to start, so the text cannot parse however far it is read.
    const std::string garbled = "{\"+\":\"1\",\"data\":&";
    // The text is held by reference, so the strings it names must outlive the table. A null extra
    // means that no line about lost groups is looked for.
    struct Case {
        std::string path;
        const std::string& text;
        const char* extra;  // a further line the case must print
    } cases[] = {
        {client_->BuildUserPath("UserData.json", guid), garbled, nullptr},
        {client_->BuildUserPath("UserProfileData.json", guid), garbled, nullptr},
        {client_->BuildUserPath("UserTransactionsPending.json", guid), torn,
         ": 2 transaction groups (as far as its text could be read) will not be sent; they are kept in "},
        {client_->BuildSavePath("DownloadManager.json"), garbled, nullptr},
        {client_->BuildSavePath("StaticData.json"), garbled, nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
        // The damaged text is encrypted properly, so it is the parse that fails and not the
        // decryption, which is the reason the log must give.
        const std::string bytes = GetLocalFileCipher().EncryptToString(c.text.data(), c.text.size());
        OrbwireTesting::WriteBytes(c.path, bytes);
        testing::internal::CaptureStderr();
        {
            // The inner scope releases the user and then the client before the log is read, so
            // whatever they print or write on the way out is already there.
            RefPtr<Client> client = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", ""}, host_.Get()));
            client->Start();
            RefPtr<User> user = RefPtr<User>::Adopt(client->GetUserByGuid(guid));
            user->SaveAll();
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Orbwire: " + c.path +
                           " could not be read (its text does not parse); a copy was kept as " + c.path +
                           ".bad and a fresh file replaces it\n"),
                  std::string::npos)
            << log;
        if (c.extra != nullptr)
            EXPECT_NE(log.find(c.path + c.extra + c.path + ".bad\n"), std::string::npos) << log;
        // The copy must be the encrypted bytes as they stood, not a decoded or rewritten form.
        EXPECT_EQ(OrbwireTesting::ReadBytes(c.path + ".bad"), bytes) << c.path;
        RefPtr<DataFile> fresh = new DataFile(client_.Get(), c.path);
        EXPECT_TRUE(fresh->Load()) << c.path;
        // Both files go, so that the next case's client meets only its own damaged store.
        std::filesystem::remove(c.path);
        std::filesystem::remove(c.path + ".bad");
    }
}

// A list too large to be read is moved aside unread, not replaced by an
// empty one: the line names the reason and counts its groups, reading the
// kept copy a piece at a time. A second such list keeps the first copy.
TEST_F(DataFileTest, AListTooLargeToReadIsMovedAsideNamedAndCounted) {
    const std::string path = client_->BuildUserPath("UserTransactionsPending.json", "guid-1");
    const std::string group =
        R"({"transactionals":[{"type":"bank","obj":"cash","op":"add","value":-5}],"id":7})";
    // One value of 17825797 characters takes the file over the size limit by itself. A small group
    // stands on either side of it, so a count that gave up inside the long text would not reach 3.
    const std::string large = R"({"transactionals":[{"type":"metaData","obj":"note","op":"set","value":")" +
                              std::string((size_t(17) << 20) + 5, 'x') + R"("}],"id":8})";
    const std::string text = R"({"+":"1","data":[)" + group + "," + large + "," + group + "]}";
    const std::string bytes = GetLocalFileCipher().EncryptToString(text.data(), text.size());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The same bytes are put back at the same path for the second round. The first copy holds the
    // name ".bad" by then, so the second must go to ".bad.2".
    for (int copy = 1; copy <= 2; ++copy) {
        OrbwireTesting::WriteBytes(path, bytes);
        RefPtr<TransactionList> list = new TransactionList(client_.Get(), path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(list->Load());
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string aside = copy == 1 ? path + ".bad" : path + ".bad.2";
        // The line is matched in two parts because the limit printed between them is not fixed by
        // this test.
        EXPECT_NE(log.find("Orbwire: " + path + " could not be read (it is " + std::to_string(bytes.size()) +
                           " bytes, more than the "),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("it was moved to " + aside + " and a fresh file replaces it\n"), std::string::npos)
            << log;
        EXPECT_NE(log.find(path +
                           ": 3 transaction groups (as far as its text could be read) will not be sent; "
                           "they are kept in " +
                           aside + "\n"),
                  std::string::npos)
            << log;
        // The list was moved and not copied, so nothing stands at its path after the failed load.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(std::filesystem::file_size(aside), bytes.size());
    }
    EXPECT_EQ(OrbwireTesting::ReadBytes(path + ".bad"), bytes);
}

// A list that reads drops only what no transaction kind takes, and says how many.
TEST_F(DataFileTest, TransactionsOfNoKnownKindAreCountedWhenDropped) {
    const std::string path = client_->BuildUserPath("UserTransactionsPending.json", "guid-1");
    // The list is written as a plain DataFile, so that entries which no transaction kind takes
    // reach the disk.
    RefPtr<DataFile> file = new DataFile(client_.Get(), path);
    // One group of three entries: the bank entry is kept, while the "gift" entry and the bare
    // number 3 are dropped. That gives the 2 in the log and the 1 left in the group.
    file->GetData()->Parse(R"([{"transactionals":[{"type":"bank","obj":"cash","op":"add","value":2},)"
                           R"({"type":"gift","obj":"x"},3],"id":4}])");
    ASSERT_TRUE(file->Save());
    RefPtr<TransactionList> list = new TransactionList(client_.Get(), path);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(list->Load());
    const std::string log = testing::internal::GetCapturedStderr();
    // The whole log is compared, so a load that printed any other line would fail here.
    EXPECT_EQ(log, "Orbwire: " + path + ": 2 transactions of no known kind were dropped\n");
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetGroups().front()->GetCount(), 1u);
}

// A process killed at any point of a save leaves a file that loads: the old
// data or the new, never a torn one.
TEST_F(DataFileTest, KilledWhileSavingLeavesOldOrNew) {
    {
        RefPtr<DataFile> file = File();
        file->GetData()->SetAsString("old");
        ASSERT_TRUE(file->Save());
    }
    // The fixed seed gives the same delays on each run, though scheduling still moves the point
    // where the kill lands.
    std::mt19937 rng(7);
    for (int round = 0; round < 8; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child never leaves its loop, so it cannot return into the test runner. Only the
        // signal ends it.
        if (pid == 0) {
            close(ready[0]);
            RefPtr<DataFile> file = File();
            // Alternating 200000 characters with three makes a mix of two saves differ from both
            // in length or content.
            const std::string big(200000, 'n');
            bool signalled = false;
            for (int i = 0;; ++i) {
                file->GetData()->SetAsString(i % 2 == 0 ? big.c_str() : "old");
                file->Save();
                if (!signalled) {
                    signalled = write(ready[1], "r", 1) == 1;
                }
            }
        }
        // With the parent's write end closed, the read below returns 0 instead of waiting for good
        // if the child dies before its first save.
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // A poll without descriptors is a plain wait, here of 0 to 29 milliseconds.
        poll(nullptr, 0, static_cast<int>(rng() % 30));
        kill(pid, SIGKILL);
        // The child must be gone before the file is read, or it could still be writing it.
        waitpid(pid, nullptr, 0);
        RefPtr<DataFile> file = File();
        ASSERT_TRUE(file->Load()) << round;
        const std::string text = file->GetData()->AsString("");
        EXPECT_TRUE(text == "old" || text == std::string(200000, 'n')) << round;
    }
}

}  // namespace
}  // namespace Orbwire
