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
        client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", "", "linux"}, host_.Get()));
        path_ = client_->BuildUserPath("UserData.json", "guid-1");
    }
    void TearDown() override {
        client_.Reset();
        host_.Reset();
        std::filesystem::remove_all(folder_);
    }
    RefPtr<DataFile> File() { return new DataFile(client_.Get(), path_); }

    std::string folder_, path_;
    RefPtr<OrbwireTesting::TestHost> host_;
    RefPtr<Client> client_;
};

TEST_F(DataFileTest, SavedDataLoadsBackAndTwoSavesDiffer) {
    RefPtr<DataFile> file = File();
    file->GetData()->Parse("{\"cash\":500,\"name\":\"The Moors\"}");
    ASSERT_TRUE(file->Save());
    const std::string first = OrbwireTesting::ReadBytes(path_);
    ASSERT_TRUE(file->Save());
    EXPECT_NE(OrbwireTesting::ReadBytes(path_), first);  // a fresh "+" each time
    EXPECT_EQ(first.size() % 16, 0u);
    RefPtr<DataFile> again = File();
    ASSERT_TRUE(again->Load());
    EXPECT_EQ(again->GetData()->ToJson(), "{\"cash\":500,\"name\":\"The Moors\"}");
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataFileTest, BadFilesLeaveTheDataAlone) {
    const std::string noData = GetLocalFileCipher().EncryptToString("{\"+\":\"1\"}", 9);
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
        file->GetData()->SetAsString("kept");
        EXPECT_EQ(file->Load(), c.loads) << c.name;
        EXPECT_EQ(file->GetData()->ToJson(), c.data) << c.name;
    }
    // Larger than any body may be: refused unread.
    std::filesystem::resize_file(path_, (size_t(16) << 20) + 4096);
    EXPECT_FALSE(File()->Load());
}

// A process killed at any point of a save leaves a file that loads: the old
// data or the new, never a torn one.
TEST_F(DataFileTest, KilledWhileSavingLeavesOldOrNew) {
    {
        RefPtr<DataFile> file = File();
        file->GetData()->SetAsString("old");
        ASSERT_TRUE(file->Save());
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 8; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            RefPtr<DataFile> file = File();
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
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        poll(nullptr, 0, static_cast<int>(rng() % 30));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        RefPtr<DataFile> file = File();
        ASSERT_TRUE(file->Load()) << round;
        const std::string text = file->GetData()->AsString("");
        EXPECT_TRUE(text == "old" || text == std::string(200000, 'n')) << round;
    }
}

}  // namespace
}  // namespace Orbwire
