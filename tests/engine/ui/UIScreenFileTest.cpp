/*
 * Checks the binary screen file format by building records, writing them to bytes and reading them
 * back. Bytes() and ReadBytes() are the two directions, and writing a file again after reading it
 * is the usual way to compare it whole. Short texts read from memory point into the source bytes,
 * so a byte vector has to live as long as the file read from it. Other tests feed cut, damaged or
 * exaggerated input, where reading has to stay within the bytes and still leave usable records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/FileTestUtil.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/ui/definitions/UIScreenFile.h"

using namespace Gantry;

namespace {

// The size given leaves out the terminating zero, which writing adds: "abc" goes in with 3 and
// reads back with a size of 4.
BinaryString ScreenFileStr(const char* text) {
    BinaryString s;
    s.Assign(text, static_cast<uint32_t>(std::strlen(text)));
    return s;
}

std::vector<uint8_t> Bytes(const UIScreenFile& file) {
    // The byte order has to be the same as in ReadBytes. It puts the high byte first, so a size of
    // 9 is stored as 0, 0, 0, 9.
    BinaryWriter writer(kEndianSwapped);
    file.Write(writer);
    // Copied out, because the writer and its buffer end with this function.
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

// The default size is brought down to the vector's own by the min, so a caller passes one only to
// cut the input short.
void ReadBytes(const std::vector<uint8_t>& bytes, UIScreenFile& out, size_t size = SIZE_MAX) {
    BinaryReader reader(bytes.data(), static_cast<uint32_t>(std::min(size, bytes.size())), kEndianSwapped);
    out.Read(reader);
}

// One root component whose type index 0 points at the only type name. Its parent index is left at
// the default, which reads back as -1.
UIScreenFile MinimalScreen() {
    UIScreenFile file;
    file.typeNameList.push_back(ScreenFileStr("ComponentScreen"));
    auto root = std::make_unique<UIComponentRecord>();
    root->typeIndex = 0;
    file.components.push_back(std::move(root));
    return file;
}

// A screen with a bit of everything, in several components.
UIScreenFile RichScreen() {
    // Building on the minimal screen keeps component 0 as the root and type 0 as
    // "ComponentScreen", which the indices below rely on.
    UIScreenFile file = MinimalScreen();
    file.versionText = ScreenFileStr("1.2");
    file.skuNameList = {ScreenFileStr("~iPhone"), ScreenFileStr("~iPad")};
    file.typeNameList.push_back(ScreenFileStr("Button"));
    file.thirdNameList = {ScreenFileStr("unused")};
    file.components[0]->id = ScreenFileStr("MainMenu");
    for (int i = 0; i < 2; ++i) {
        auto c = std::make_unique<UIComponentRecord>();
        c->id = ScreenFileStr(i == 0 ? "Play" : "Quit");
        // Parent 0 is the root, and type 1 is the "Button" name added above. The first number in
        // each skuValues entry likewise picks from skuNameList: 0 is ~iPhone, 1 is ~iPad.
        c->parentIndex = 0;
        c->typeIndex = 1;
        c->flags = 7;
        UIPropertyRecord<BinaryString> text;
        text.name = ScreenFileStr("text");
        text.skuValues.push_back({0, ScreenFileStr("PLAY")});
        text.skuValues.push_back({1, ScreenFileStr("PLAY!")});
        c->stringProperties.properties.push_back(text);
        UIPropertyRecord<UIColourRecord> colour;
        colour.name = ScreenFileStr("colour");
        colour.skuValues.push_back({0, {255.9f, 256.0f, 1.0f, 128.0f}});
        c->colourProperties.properties.push_back(colour);
        UIPropertyRecord<UIVector3Record> pos;
        pos.name = ScreenFileStr("position");
        pos.skuValues.push_back({0, {1.5f, -2.0f, 0.0f}});
        c->vector3Properties.properties.push_back(pos);

        UIAnimationSetRecord set;
        set.name = ScreenFileStr("ButtonPressed");
        UIAnimationRecord anim;
        anim.loopCount = -1;
        anim.nextAnimation = ScreenFileStr("Idle");
        anim.hasGhostFrame = 1;
        UITrackRecord<float> track;
        track.propertyName = ScreenFileStr("alpha");
        track.ghostInterpolation = 14;
        track.keyframes.push_back({kScreenTagKeyframe, 0, 0, 0.0f});
        track.keyframes.push_back({kScreenTagKeyframe, 250, 38, 1.0f});
        anim.floatTracks.push_back(track);
        UIEventKeyframeRecord ek;
        ek.time = 1000;
        UICommandRecord cmd;
        cmd.name = ScreenFileStr("PlaySound");
        cmd.parameters = {ScreenFileStr("click")};
        ek.event.commands.push_back(cmd);
        anim.eventTrack.keyframes.push_back(ek);
        set.variants.push_back(anim);
        c->animations.push_back(set);

        UIEventRecord ev;
        ev.name = ScreenFileStr("OnButtonPressed");
        // The command already sits in the animation's keyframe; pushing it again stores a second
        // copy, so both places are written in full.
        ev.commands.push_back(cmd);
        c->events.push_back(ev);
        file.components.push_back(std::move(c));
    }
    return file;
}

TEST(BinaryStringTest, EmptyInlineAndHeapForms) {
    // N = 0 and N = 1 (a lone zero) both read as empty text.
    const uint8_t zero[] = {0, 0, 0, 0};
    const uint8_t lone[] = {0, 0, 0, 1, 0};
    for (auto [data, size] : {std::pair<const uint8_t*, uint32_t>{zero, 4}, {lone, 5}}) {
        BinaryReader r(data, size, kEndianSwapped);
        BinaryString s;
        s.Read(r);
        EXPECT_EQ(s.GetLength(), 0u);
        // The lone zero has to be consumed although the text is empty, or the next read would
        // start one byte early.
        EXPECT_EQ(r.GetRemaining(), 0u);
    }

    // Under 256 bytes a text stays in the bytes it was read from, and copies
    // share them; from 256 on it takes a block of its own.
    for (uint32_t n : {255u, 256u}) {
        // n counts the terminating zero, so the text has 254 characters for 255 and 255 for 256.
        std::string text(n - 1, 'x');
        BinaryWriter w(kEndianSwapped);
        w.WriteUInt32(n);
        w.WriteBytes(text.c_str(), n);  // with its terminating zero
        BinaryReader r(w.GetData(), w.GetSize(), kEndianSwapped);
        BinaryString s;
        s.Read(r);
        EXPECT_EQ(s.GetSize(), n);
        EXPECT_EQ(s.GetLength(), n - 1);
        EXPECT_EQ(s.IsInline(), n == 255);
        // The text begins 4 bytes in, behind its size word. An inline string points exactly there,
        // a longer one into its own block.
        EXPECT_EQ(s.GetText() == reinterpret_cast<const char*>(w.GetData()) + 4, n == 255);
        EXPECT_EQ(std::string(s.GetText()), text);
        BinaryString copy(s);
        EXPECT_EQ(copy.IsInline(), n == 255);
        EXPECT_EQ(copy.GetText() == s.GetText(), n == 255);
        EXPECT_EQ(std::string(copy.GetText()), text);
        BinaryString moved(std::move(copy));
        EXPECT_EQ(std::string(moved.GetText()), text);
        // Whichever form it had, a string that was moved from reads as empty.
        EXPECT_EQ(copy.GetLength(), 0u);
    }
}

TEST(BinaryStringTest, StoredTextsWithoutTheirZeroStillEndWithinTheirBlock) {
    struct Case {
        std::string stored;
        std::string text;
    };
    const Case cases[] = {
        {std::string("abc", 3), "abc"},                  // no terminator
        {std::string("ab\0cd\0", 6), "ab"},              // stops at the first zero
        {std::string(300, 'y'), std::string(300, 'y')},  // long, no terminator
    };
    for (const Case& c : cases) {
        BinaryWriter w(kEndianSwapped);
        // Size and bytes are written by hand, since writing a BinaryString would add the
        // terminating zero that these cases have to lack.
        w.WriteUInt32(static_cast<uint32_t>(c.stored.size()));
        w.WriteBytes(c.stored.data(), c.stored.size());
        // The vector ends with the last stored byte, so a search for a zero that runs on would
        // leave the block.
        std::vector<uint8_t> bytes(w.GetData(), w.GetData() + w.GetSize());
        BinaryReader r(bytes.data(), static_cast<uint32_t>(bytes.size()), kEndianSwapped);
        BinaryString s;
        s.Read(r);
        // GetSize() is the stored count, GetLength() stops at the first zero: "ab\0cd\0" gives 6
        // and 2.
        EXPECT_EQ(s.GetSize(), c.stored.size());
        EXPECT_EQ(s.GetLength(), c.text.size());
        EXPECT_EQ(std::string(s.GetText()), c.text);
        EXPECT_EQ(s.ToAsciiString(), c.text);
    }
}

TEST(BinaryStringTest, ASizeRunningPastTheEndReadsEmpty) {
    const uint8_t data[] = {0, 0, 0, 9, 'a', 'b', 'c'};
    BinaryReader r(data, sizeof data, kEndianSwapped);
    BinaryString s;
    s.Read(r);
    EXPECT_EQ(s.GetText(), nullptr);
    EXPECT_EQ(s.GetLength(), 0u);
    // The size claims 9 bytes where 3 follow. The reader goes to the end instead of stopping
    // behind the size word, so the leftover bytes are not taken for the next field.
    EXPECT_TRUE(r.IsAtEnd());
}

TEST(UIScreenFileTest, MinimalScreenIs324BytesAndReadsBack) {
    const std::vector<uint8_t> bytes = Bytes(MinimalScreen());
    ASSERT_EQ(bytes.size(), 324u);
    // The file tag is followed by the version word, high byte first.
    EXPECT_EQ(std::memcmp(bytes.data(), "UISF\x01\x01\x03\x01", 8), 0);
    // The end tag fills the last 4 of the 324 bytes.
    EXPECT_EQ(std::memcmp(bytes.data() + 320, "UISE", 4), 0);
    UIScreenFile file;
    ReadBytes(bytes, file);
    ASSERT_EQ(file.components.size(), 1u);
    EXPECT_EQ(file.components[0]->parentIndex, -1);
    EXPECT_EQ(file.components[0]->typeIndex, 0);
    // Reading fills typeNames; the builder has set only typeNameList.
    ASSERT_EQ(file.typeNames.size(), 1u);
    EXPECT_STREQ(file.typeNames[0].CStr(), "ComponentScreen");
    EXPECT_TRUE(file.skuNames.empty());
    EXPECT_EQ(file.endTag, kScreenTagEnd);
}

TEST(UIScreenFileTest, RichScreenRoundTripsByteForByte) {
    const std::vector<uint8_t> bytes = Bytes(RichScreen());
    UIScreenFile file;
    ReadBytes(bytes, file);
    // A field that both Write and Read left out would pass this comparison, so single values are
    // checked below as well.
    EXPECT_EQ(Bytes(file), bytes);
    ASSERT_EQ(file.components.size(), 3u);
    const UIComponentRecord& quit = *file.components[2];
    EXPECT_STREQ(quit.id.GetText(), "Quit");
    EXPECT_EQ(quit.flags, 7u);
    ASSERT_EQ(quit.animations.size(), 1u);
    const UIAnimationRecord& anim = quit.animations[0].variants[0];
    EXPECT_EQ(anim.loopCount, -1);
    ASSERT_EQ(anim.floatTracks.size(), 1u);
    EXPECT_EQ(anim.floatTracks[0].ghostInterpolation, 14u);
    EXPECT_EQ(anim.floatTracks[0].keyframes[1].time, 250u);
    EXPECT_EQ(anim.floatTracks[0].keyframes[1].value, 1.0f);
    ASSERT_EQ(anim.eventTrack.keyframes.size(), 1u);
    EXPECT_STREQ(anim.eventTrack.keyframes[0].event.commands[0].parameters[0].GetText(), "click");
    EXPECT_STREQ(file.GetSkuName(1).CStr(), "~iPad");
    // An index past the two names gives an empty name, and so does the largest one, where index +
    // 1 would wrap to 0.
    EXPECT_TRUE(file.GetSkuName(2).IsEmpty());
    EXPECT_TRUE(file.GetSkuName(0xFFFFFFFFu).IsEmpty());
}

// Component texts are read through a 32-byte window, longer ones a word at a
// time: lengths around the word and window sizes, and zeros inside the text,
// in the first word, in a later one and in the window's second half.
TEST(UIScreenFileTest, TextsReadUpToTheirFirstZeroWhateverTheirLength) {
    const std::string texts[] = {"",
                                 "a",
                                 "abcdefg",
                                 "abcdefgh",
                                 "abcdefghijklmno",
                                 "abcdefghijklmnop",
                                 "abcdefghijklmnopq",
                                 std::string(31, 'w'),
                                 std::string(32, 'w'),
                                 std::string(40, 'w'),
                                 std::string("ab\0cdefghijk", 12),
                                 std::string("abcdefghij\0k", 12),
                                 std::string("abcdefghijklmnopqrstu\0wxyz", 26),
                                 std::string(35, 'w') + std::string(1, '\0') + "xyz"};
    for (const std::string& text : texts) {
        UIScreenFile written = MinimalScreen();
        // Assigned with its full size, because ScreenFileStr would measure the text only up to its
        // first zero.
        written.components[0]->id.Assign(text.data(), static_cast<uint32_t>(text.size()));
        const std::vector<uint8_t> bytes = Bytes(written);  // the texts stay in it
        UIScreenFile file;
        ReadBytes(bytes, file);
        ASSERT_EQ(file.components.size(), 1u);
        const BinaryString& id = file.components[0]->id;
        // The size counts inner zeros and the added terminator, while View() ends at the first
        // zero: the 12 bytes of "ab\0cdefghijk" give a size of 13 and the view "ab". An empty text
        // is stored with size 0, without a terminator.
        EXPECT_EQ(id.GetSize(), text.empty() ? 0u : text.size() + 1);
        EXPECT_EQ(id.View(), std::string_view(text.c_str())) << text.size();
        EXPECT_EQ(file.endTag, kScreenTagEnd);
    }
}

TEST(UIScreenFileTest, ColourChannelsKeepTheLowByteOfTheWholePart) {
    struct Case {
        float value;
        uint8_t channel;
    };
    // The fraction is dropped towards zero and the low byte of the rest is kept: 300.5 gives 300 =
    // 256 + 44, so 44, and -257.9 gives -257 = -512 + 255, so 255. 2147483520 is the largest float
    // below 2^31 and still yields its low byte, 128. Values whose whole part does not fit a signed
    // 32-bit integer give 0, as do the infinities and NaN, since converting them directly would be
    // undefined.
    const Case cases[] = {
        {0.0f, 0},
        {255.9f, 255},
        {256.0f, 0},
        {300.5f, 44},
        {-0.5f, 0},
        {-1.0f, 255},
        {-255.0f, 1},
        {-256.0f, 0},
        {-257.9f, 255},
        {65791.0f, 255},
        {2147483520.0f, 128},
        {2147483648.0f, 0},
        {-2147483520.0f, 128},
        {3.0e9f, 0},
        {-3.0e9f, 0},
        {1.0e30f, 0},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourChannelFromFloat(c.value), c.channel) << c.value;
}

TEST(UIScreenFileTest, RecordsOutliveAFileReadThroughAStream) {
    const std::vector<uint8_t> bytes = Bytes(RichScreen());
    // Bytes after the end tag belong to whoever reads on: both ways of
    // reading leave the reader just after the tag.
    const std::string tail = "TAIL";
    std::vector<uint8_t> withTail = bytes;
    withTail.insert(withTail.end(), tail.begin(), tail.end());
    FilesTest::TempDir scratch;
    FilesTest::WriteHostFile(scratch / "rich.uiscreen", std::string(withTail.begin(), withTail.end()));
    auto* source = new StdioFileSource;
    source->SetBasePath(scratch.Path().c_str(), false);
    FileSystem::GetInstance().AddSource(source, 0, 2000);
    UIScreenFile file;
    std::string after(tail.size(), '\0');
    {
        // The stream is gone at the end of this block, before the records are compared. There is
        // no byte vector for the texts to point into here, so the file has to keep them itself.
        File stream("rich.uiscreen");
        ASSERT_TRUE(stream.Open());
        BinaryReader reader(stream, kEndianSwapped);
        file.Read(reader);
        EXPECT_FALSE(reader.IsAtEnd());
        EXPECT_EQ(reader.GetPosition(), bytes.size());
        // The stream must stand where the reader does, so nothing read ahead may leave it further
        // on. Otherwise the tail could not be read next.
        EXPECT_EQ(stream.Tell(), static_cast<int32_t>(bytes.size()));
        EXPECT_TRUE(reader.ReadBytes(after.data(), static_cast<uint32_t>(after.size())));
    }
    FileSystem::GetInstance().RemoveSource(source);
    EXPECT_EQ(after, tail);
    EXPECT_EQ(Bytes(file), bytes);
    ASSERT_EQ(file.components.size(), 3u);
    EXPECT_STREQ(file.components[1]->id.GetText(), "Play");

    UIScreenFile fromMemory;
    BinaryReader reader(withTail.data(), static_cast<uint32_t>(withTail.size()), kEndianSwapped);
    fromMemory.Read(reader);
    EXPECT_FALSE(reader.IsAtEnd());
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    EXPECT_EQ(Bytes(fromMemory), bytes);
}

TEST(UIScreenFileTest, ReadingAgainAndMovingKeepTheRecordsWhole) {
    const std::vector<uint8_t> rich = Bytes(RichScreen());
    const std::vector<uint8_t> minimal = Bytes(MinimalScreen());
    UIScreenFile file;
    ReadBytes(rich, file);
    // Reading into a file that already holds records replaces them: the three components of the
    // rich screen give way to one, with nothing appended.
    ReadBytes(minimal, file);
    EXPECT_EQ(Bytes(file), minimal);
    ReadBytes(rich, file);
    EXPECT_EQ(Bytes(file), rich);

    UIScreenFile other;
    ReadBytes(minimal, other);
    file = std::move(other);  // the lists read into `file` go with its old arena
    EXPECT_EQ(Bytes(file), minimal);
    // The records have to stay valid in their new owner, which must also be able to read another
    // file afterwards.
    UIScreenFile moved(std::move(file));
    EXPECT_EQ(Bytes(moved), minimal);
    ReadBytes(rich, moved);
    EXPECT_EQ(Bytes(moved), rich);
}

// Arenas on one thread hand their largest block to the next read: files of
// different sizes, read in turn and alive together, each keep their own
// records, and records made in code sit beside read ones.
TEST(UIScreenFileTest, ReadsInTurnOfDifferentSizesKeepTheirOwnRecords) {
    UIScreenFile big = RichScreen();
    // The 300 extra components make this file far larger than the minimal one. Ids and widths
    // differ from one to the next, so records that got mixed up would show in the bytes.
    for (int i = 0; i < 300; ++i) {
        auto c = std::make_unique<UIComponentRecord>();
        c->parentIndex = 0;
        c->id = ScreenFileStr(("c" + std::to_string(i)).c_str());
        UIPropertyRecord<float> width;
        width.name = ScreenFileStr("width");
        width.skuValues.push_back({0, static_cast<float>(i)});
        c->floatProperties.properties.push_back(width);
        big.components.push_back(std::move(c));
    }
    const std::vector<uint8_t> large = Bytes(big);
    const std::vector<uint8_t> minimal = Bytes(MinimalScreen());
    // Rounds 0 and 2 read the large file first, round 1 the minimal one. Both files end with their
    // round, so the next one starts with memory they gave back, in the other order of sizes.
    for (int round = 0; round < 3; ++round) {
        UIScreenFile a;
        ReadBytes(round == 1 ? minimal : large, a);
        UIScreenFile b;
        ReadBytes(round == 1 ? large : minimal, b);
        EXPECT_EQ(Bytes(a), round == 1 ? minimal : large);
        EXPECT_EQ(Bytes(b), round == 1 ? large : minimal);
    }
    UIScreenFile file;
    ReadBytes(large, file);
    ReadBytes(minimal, file);
    file.components.push_back(std::make_unique<UIComponentRecord>());
    file.components.back()->id = ScreenFileStr("made");
    const std::vector<uint8_t> mixed = Bytes(file);
    UIScreenFile again;
    ReadBytes(mixed, again);
    ASSERT_EQ(again.components.size(), 2u);
    EXPECT_STREQ(again.components[1]->id.GetText(), "made");
}

TEST(UIScreenFileTest, VersionWordAndTrailingBytesAreIgnored) {
    std::vector<uint8_t> bytes = Bytes(RichScreen());
    const std::vector<uint8_t> original = bytes;
    // Byte 4 is the high byte of the version word, so 0x01010301 turns into 0x09010301. Reading
    // keeps the word as it is and goes on.
    bytes[4] = 0x09;
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    UIScreenFile file;
    ReadBytes(bytes, file);
    EXPECT_EQ(file.version, 0x09010301u);
    // The word is put back before writing, so that the comparison covers the rest of the file.
    file.version = kScreenFileVersion;
    EXPECT_EQ(Bytes(file), original);
}

TEST(UIScreenFileTest, TruncatedFileGivesZeroedComponentsAfterTheBreak) {
    const std::vector<uint8_t> bytes = Bytes(RichScreen());
    // Cut inside the second component: the third was counted before the break.
    const size_t cut = Bytes(MinimalScreen()).size() + 120;
    UIScreenFile file;
    ReadBytes(bytes, file, cut);
    ASSERT_EQ(file.components.size(), 3u);
    const UIComponentRecord& last = *file.components[2];
    // A fresh record has the parent index -1. Reading beyond the break yields zeros that replace
    // such defaults, so this component names the root as its parent.
    EXPECT_EQ(last.parentIndex, 0);
    EXPECT_EQ(last.typeIndex, 0);
    EXPECT_EQ(last.tag, 0u);
    EXPECT_EQ(last.id.GetText(), nullptr);
    EXPECT_TRUE(last.animations.empty());
    // The end tag was not reached, so it differs from kScreenTagEnd; that tells a cut file from a
    // whole one.
    EXPECT_EQ(file.endTag, 0u);
}

TEST(UIScreenFileTest, EveryTruncationAndDamagedCountReadsWithinTheBytes) {
    const std::vector<uint8_t> bytes = Bytes(RichScreen());
    // Each prefix is copied to its own block so that ASan sees any over-read.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        UIScreenFile file;
        BinaryReader r(prefix.data(), static_cast<uint32_t>(n), kEndianSwapped);
        file.Read(r);
        EXPECT_LE(file.components.size(), 3u);
    }
    // The fixed seed gives the same 300 damaged files in each run, so a failure can be repeated.
    std::mt19937 rng(17);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> damaged = bytes;
        // The offset is at most size - 5, so the four bytes copied in end inside the vector.
        const size_t at = rng() % (damaged.size() - 4);
        // Odd rounds write all ones, the largest value a count can have and -1 for a signed index;
        // even rounds write random bits.
        const uint32_t word = round % 2 ? 0xFFFFFFFFu : static_cast<uint32_t>(rng());
        std::memcpy(damaged.data() + at, &word, 4);
        UIScreenFile file;
        BinaryReader r(damaged.data(), static_cast<uint32_t>(damaged.size()), kEndianSwapped);
        file.Read(r);
        // No list can claim more records than there are words in the file.
        EXPECT_LE(file.components.size(), damaged.size() / 4);
        EXPECT_LE(file.skuNames.size(), damaged.size() / 4);
    }
}

TEST(UIScreenFileTest, HugeCountsAreBoundedByTheBytesLeft) {
    // Written word by word, because a file written from records could not claim more names than it
    // holds.
    BinaryWriter w(kEndianSwapped);
    w.WriteUInt32(kScreenTagFile);
    w.WriteUInt32(kScreenFileVersion);
    w.WriteUInt32(0);
    w.WriteUInt32(kScreenTagBody);
    w.WriteUInt32(0);
    w.WriteUInt32(0xFFFFFFFFu);  // SKU names
    w.WriteUInt32(0);
    w.WriteUInt32(0);
    UIScreenFile file;
    BinaryReader r(w.GetData(), w.GetSize(), kEndianSwapped);
    file.Read(r);
    // Two words follow the count, 8 bytes in all. A name takes at least its 4-byte size word, so
    // no more than 2 can fit, whatever the count says.
    EXPECT_LE(file.skuNames.size(), 2u);
    EXPECT_TRUE(file.components.empty());
}

}  // namespace
