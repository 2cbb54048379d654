// Host files opened only when the name holds a plain file: a pipe or a device
// is refused at once instead of waited on, and the stricter rules keep a
// file about to be cut short from being anything but the caller's own.
#include "engine/core/io/RegularFile.h"
#include "engine/core/io/StdioFileSource.h"

#include "engine/core/FileTestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using FilesTest::ReadHostFile;
using FilesTest::TempDir;
using FilesTest::WriteHostFile;

namespace fs = std::filesystem;

// Runs one table of names, flags and rules through the opener and compares the outcome with the
// reason expected.
TEST(RegularFile, OnlyAPlainFileIsOpenedAndNothingWaits) {
    TempDir dir;
    WriteHostFile(dir / "plain.txt", "plain");
    // Nothing holds the other end of this pipe, so an ordinary blocking open of it would wait and
    // hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "plain.txt", dir / "link");
    fs::create_hard_link(dir / "plain.txt", dir / "second-name");
    // Under these rules the link and the second name, which the default rules accept for reading,
    // are refused for writing.
    Gantry::RegularFileRules strict;
    strict.noFollow = true;
    strict.ownedAlone = true;

    struct Case {
        const char* name;
        int flags;
        Gantry::RegularFileRules rules;
        const char* why;  // null: opened
    };
    const Case cases[] = {
        {"plain.txt", O_RDONLY, {}, nullptr},
        {"pipe", O_RDONLY, {}, "it is not a regular file"},
        {"pipe", O_WRONLY | O_CREAT, {}, "it is not a regular file"},
        {"folder", O_RDONLY, {}, "it is a folder"},
        {"link", O_RDONLY, {}, nullptr},
        {"link", O_WRONLY | O_CREAT, strict, "it is a symbolic link"},
        {"second-name", O_RDONLY, {}, nullptr},
        {"second-name", O_WRONLY | O_CREAT, strict, "it has other names (hard links)"},
        {"plain.txt", O_WRONLY | O_TRUNC, {}, "Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ((c.flags & O_ACCMODE) == O_RDONLY ? " read" : " write"));
        std::string why;
        const int fd = Gantry::OpenRegularFile((dir / c.name).c_str(), c.flags, 0600, c.rules, &why);
        if (c.why == nullptr) {
            EXPECT_GE(fd, 0) << why;
            // The descriptor handed back must behave like an ordinary one, so the flag has to be
            // off again after the open.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(why, c.why);
        }
        if (fd >= 0) ::close(fd);
    }
    // None of the cases may have changed the file, including the one that passed O_TRUNC: that
    // flag is refused as an invalid argument.
    EXPECT_EQ(ReadHostFile(dir / "plain.txt"), "plain");
}

TEST(RegularFile, AFileStartedAfreshIsCutOnlyWhenItIsTheCallersOwn) {
    TempDir dir;
    WriteHostFile(dir / "save.xml", "the save");
    WriteHostFile(dir / "log.txt", "last run");
    fs::create_symlink(dir / "save.xml", dir / "link.txt");
    // The target does not exist. A plain open with O_CREAT would follow the link and create it,
    // which the check on "elsewhere.txt" below would show.
    fs::create_symlink(dir / "elsewhere.txt", dir / "dangling.txt");
    Gantry::RegularFileRules strict;
    strict.noFollow = true;
    strict.ownedAlone = true;
    for (const char* refused : {"link.txt", "dangling.txt"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Gantry::CreateOrTruncateRegularFile((dir / refused).c_str(), 0644, strict), -1);
    }
    EXPECT_FALSE(fs::exists(dir / "elsewhere.txt")) << "a file was made through a link";
    EXPECT_EQ(ReadHostFile(dir / "save.xml"), "the save");

    // One name exists and the other does not. The old log is longer than the new text, so without
    // the cut it would read "nowt run" afterwards.
    for (const char* name : {"log.txt", "new.txt"}) {
        SCOPED_TRACE(name);
        const int fd = Gantry::CreateOrTruncateRegularFile((dir / name).c_str(), 0644, strict);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "now", 3), 3);
        ::close(fd);
        EXPECT_EQ(ReadHostFile(dir / name), "now");
    }
}

// The folder source reads, updates and copies through the same check.
TEST(RegularFile, AFolderSourceRefusesAPipeUnderAFilesName) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "UserData.json").c_str(), 0600), 0);
    Gantry::StdioFileSource source;
    source.SetBasePath(dir.Path().c_str(), false);
    EXPECT_EQ(source.OpenStream("UserData.json", Gantry::kFileModeRead), nullptr);
    Gantry::FileBlock block;
    EXPECT_FALSE(source.ReadWholeFile("UserData.json", block));
    // The refusal has to come before the destination is created, or an empty copy would be left
    // behind.
    EXPECT_FALSE(source.CopyFile("UserData.json", "UserData.json.bad"));
    EXPECT_FALSE(fs::exists(dir / "UserData.json.bad"));
}

// The rule is a target name of at least one character, then "tmp", then exactly six ASCII letters
// or digits up to the end.
TEST(RegularFile, TemporaryNamesAreTheTargetsWithTmpAndSixLettersOrDigits) {
    for (const char* name : {"tunemoor1.xmltmpA1b2C3", "UserData.json.tmp000000", "xtmpZZZZZZ"})
        EXPECT_TRUE(Gantry::IsReplaceTemporaryName(name)) << name;
    // In order, these lack a target name, lack the six characters, have five, have a '!' among
    // them, have seven, and have an underscore among them.
    for (const char* name :
         {"tmpABCDEF", "a.tmp", "savetmp12345", "savetmp12345!", "savetmpABCDEFG", "savetmp_bcdef"})
        EXPECT_FALSE(Gantry::IsReplaceTemporaryName(name)) << name;
}

}  // namespace
