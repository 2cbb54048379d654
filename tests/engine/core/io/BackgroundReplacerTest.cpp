#include "engine/core/io/StdioFileSource.h"

#include "engine/core/FileTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using FilesTest::ReadHostFile;
using FilesTest::TempDir;
using FilesTest::TemporariesOf;
using FilesTest::WriteHostFile;

// Holds the first thread that reaches a sync (the replacer's) there until
// released, so that a test knows which batch is being committed.
std::atomic<bool> g_replacerHeld{false};
std::atomic<bool> g_replacerReached{false};
std::atomic<std::thread::id> g_replacerHeldThread{};

void HoldFirstSyncingThread(Gantry::ReplaceStep step) {
    if (step != Gantry::ReplaceStep::Synced || !g_replacerHeld.load()) return;
    std::thread::id none{};
    g_replacerHeldThread.compare_exchange_strong(none, std::this_thread::get_id());
    if (g_replacerHeldThread.load() != std::this_thread::get_id()) return;
    g_replacerReached = true;
    while (g_replacerHeld.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class BackgroundReplacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_.SetBasePath(dir_.Path().c_str(), false);
        g_replacerHeld = false;
        g_replacerReached = false;
        g_replacerHeldThread = std::thread::id{};
        Gantry::SetReplaceStepHook(&HoldFirstSyncingThread);
    }
    void TearDown() override {
        g_replacerHeld = false;
        Gantry::SetReplaceStepHook(nullptr);
    }

    bool Write(const char* name, const std::string& text) {
        std::unique_ptr<Gantry::FileStream> out(files_.OpenStream(name, Gantry::kFileModeWrite));
        return out && out->Write(text.data(), static_cast<uint32_t>(text.size())) && out->Close();
    }
    // One batch of files, all with the same text, handed to the replacer.
    uint64_t Hand(Gantry::BackgroundReplacer& replacer, std::vector<const char*> names,
                  const std::string& text) {
        Gantry::ReplaceBatch batch;
        for (const char* name : names) EXPECT_TRUE(Write(name, text)) << name;
        return replacer.Take(batch);
    }
    // Holds the replacer in the sync of the batch it commits next.
    static void HoldReplacer() { g_replacerHeld = true; }
    static void WaitUntilHeld() {
        while (!g_replacerReached.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static void Release() { g_replacerHeld = false; }

    TempDir dir_;
    Gantry::StdioFileSource files_;
};

// The first batch is being committed; two more taken meanwhile merge into
// one waiting batch, the newer file for a target replacing the waiting one.
// Nothing lands before its commit, and every file lands newest last.
TEST_F(BackgroundReplacerTest, BatchesTakenDuringACommitWaitAsOneAndTheNewestFileOfATargetLands) {
    WriteHostFile(dir_ / "a", "old a");
    WriteHostFile(dir_ / "b", "old b");
    Gantry::BackgroundReplacer replacer;
    std::vector<std::string> failed;
    EXPECT_EQ(replacer.TakeFinished(failed), 0u);
    HoldReplacer();
    EXPECT_EQ(Hand(replacer, {"a"}, "one"), 1u);
    WaitUntilHeld();
    EXPECT_EQ(Hand(replacer, {"a", "b"}, "two"), 2u);
    EXPECT_EQ(Hand(replacer, {"a"}, "three"), 3u);
    // "one" being committed, "three" waiting for a: "two" was dropped. Only
    // the file being committed has a temporary: a waiting one is its bytes.
    EXPECT_EQ(TemporariesOf(dir_ / "a").size(), 1u);
    EXPECT_EQ(ReadHostFile(dir_ / "a"), "old a");
    EXPECT_EQ(ReadHostFile(dir_ / "b"), "old b");
    EXPECT_EQ(replacer.TakeFinished(failed), 0u);
    Release();
    replacer.Drain();
    EXPECT_EQ(ReadHostFile(dir_ / "a"), "three");
    EXPECT_EQ(ReadHostFile(dir_ / "b"), "two");
    EXPECT_TRUE(TemporariesOf(dir_ / "a").empty());
    EXPECT_TRUE(TemporariesOf(dir_ / "b").empty());
    EXPECT_EQ(replacer.TakeFinished(failed), 3u);
    EXPECT_TRUE(failed.empty());
    // A batch that staged nothing, or one inside another, takes no ticket:
    // the outer one commits in place.
    {
        Gantry::ReplaceBatch outer;
        EXPECT_TRUE(Write("a", "outer"));
        {
            Gantry::ReplaceBatch inner;
            EXPECT_EQ(replacer.Take(inner), 0u);
        }
        EXPECT_EQ(outer.Commit(), std::vector<std::string>{});
    }
    EXPECT_EQ(ReadHostFile(dir_ / "a"), "outer");
    Gantry::ReplaceBatch empty;
    EXPECT_EQ(replacer.Take(empty), 0u);
}

// A replacement of a target on another road drops the replacer's waiting
// file for it and waits for the one being committed: the older version
// never lands after it, and a waiting file never comes back after it.
TEST_F(BackgroundReplacerTest, APlainReplacementDropsTheWaitingFileAndWaitsForTheOneBeingCommitted) {
    Gantry::BackgroundReplacer replacer;
    HoldReplacer();
    Hand(replacer, {"a"}, "one");
    WaitUntilHeld();
    Hand(replacer, {"a", "b", "c"}, "two");
    // Waiting only: replaced at once, and deleted at once.
    EXPECT_TRUE(Write("b", "plain b"));
    EXPECT_EQ(ReadHostFile(dir_ / "b"), "plain b");
    WriteHostFile(dir_ / "c", "old c");
    EXPECT_TRUE(files_.DeleteFile("c"));
    // Being committed: the plain write lands only after the commit.
    std::thread plain([this] { EXPECT_TRUE(Write("a", "plain a")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Release();
    plain.join();
    replacer.Drain();
    EXPECT_EQ(ReadHostFile(dir_ / "a"), "plain a");
    EXPECT_EQ(ReadHostFile(dir_ / "b"), "plain b");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c"));
    for (const char* name : {"a", "b", "c"}) EXPECT_TRUE(TemporariesOf(dir_ / name).empty()) << name;
    // Every ticket is done, though the waiting batch lost all its files.
    std::vector<std::string> failed;
    EXPECT_EQ(replacer.TakeFinished(failed), 2u);
}

// A file that cannot replace its target (a folder with something in it
// stands there) or whose temporary cannot be made (its folder is a plain
// file) is named once and keeps the old one; the others land. The
// replacer's end commits what was taken.
TEST_F(BackgroundReplacerTest, AFailedTargetIsNamedOnceAndTheEndCommitsEverythingTaken) {
    std::filesystem::create_directories(dir_ / "c/inside");
    WriteHostFile(dir_ / "d", "a file, not a folder");
    std::vector<std::string> failed;
    {
        Gantry::BackgroundReplacer replacer;
        Hand(replacer, {"a", "c", "d/e"}, "new");
        replacer.Drain();
        EXPECT_EQ(replacer.TakeFinished(failed), 1u);
        EXPECT_EQ(failed, (std::vector<std::string>{dir_ / "c", dir_ / "d/e"}));
        EXPECT_EQ(ReadHostFile(dir_ / "d"), "a file, not a folder");
        failed.clear();
        replacer.TakeFinished(failed);
        EXPECT_TRUE(failed.empty());
        Hand(replacer, {"b"}, "last");
    }
    EXPECT_EQ(ReadHostFile(dir_ / "a"), "new");
    EXPECT_EQ(ReadHostFile(dir_ / "b"), "last");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "c"));
    EXPECT_TRUE(TemporariesOf(dir_ / "c").empty());
}

// Batches handed over while another thread replaces some of the same
// targets in place and a third drains: every file ends whole, the batches'
// own targets with the last batch's text.
TEST(BackgroundReplacerRaceTest, HandOversPlainReplacementsAndDrainsRacingEndWhole) {
    Gantry::SetReplaceStepHook(nullptr);
    TempDir dir;
    Gantry::StdioFileSource files;
    files.SetBasePath(dir.Path().c_str(), false);
    const auto write = [&files](const char* name, const std::string& text) {
        std::unique_ptr<Gantry::FileStream> out(files.OpenStream(name, Gantry::kFileModeWrite));
        return out && out->Write(text.data(), static_cast<uint32_t>(text.size())) && out->Close();
    };
    constexpr int kRounds = 60;
    Gantry::BackgroundReplacer replacer;
    std::atomic<bool> done{false};
    std::thread plain([&] {
        for (int i = 0; i < kRounds; ++i) EXPECT_TRUE(write("shared", "plain " + std::to_string(i)));
    });
    std::thread drainer([&] {
        std::vector<std::string> failed;
        while (!done.load()) {
            replacer.Drain();
            replacer.TakeFinished(failed);
        }
        EXPECT_TRUE(failed.empty());
    });
    for (int i = 0; i < kRounds; ++i) {
        Gantry::ReplaceBatch batch;
        const std::string text = "batch " + std::to_string(i);
        for (const char* name : {"a", "b", "shared"}) EXPECT_TRUE(write(name, text));
        EXPECT_GT(replacer.Take(batch), 0u);
    }
    plain.join();
    replacer.Drain();
    done = true;
    drainer.join();
    const std::string last = "batch " + std::to_string(kRounds - 1);
    EXPECT_EQ(ReadHostFile(dir / "a"), last);
    EXPECT_EQ(ReadHostFile(dir / "b"), last);
    const std::string shared = ReadHostFile(dir / "shared");
    EXPECT_TRUE(shared.rfind("batch ", 0) == 0 || shared.rfind("plain ", 0) == 0) << shared;
    for (const char* name : {"a", "b", "shared"}) EXPECT_TRUE(TemporariesOf(dir / name).empty()) << name;
}

}  // namespace
