/*
 * Checks BinaryReader and BinaryWriter on byte order, bounds and growth, then the ParamBlock
 * envelope that is written and read through them. A reader moves a cursor over bytes it is given;
 * a read that does not fit fails and sets an end flag that later reads leave set. The endian mark
 * passed at construction decides the byte order, and reader and writer must use the same one.
 * Several expectations presume a little-endian host, where kEndianSwapped means big-endian data.
 * The blob from MakeEnvelope serves both the layout test and, damaged one field at a time, the
 * failure test.
 */
#include "engine/core/ParamBlock.h"
#include "engine/core/io/BinaryStream.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Gantry::BinaryReader;
using Gantry::BinaryWriter;
using Gantry::kEndianNative;
using Gantry::kEndianSwapped;

TEST(BinaryReader, EndianMarkDecidesSwapping) {
    const uint8_t bytes[] = {0x01, 0x00, 0x00, 0x00, 0x02, 0x01};
    BinaryReader native(bytes, sizeof bytes, kEndianNative);
    BinaryReader swapped(bytes, sizeof bytes, kEndianSwapped);
    uint32_t a = 0, b = 0;
    uint16_t c = 0, d = 0;
    EXPECT_TRUE(native.ReadUInt32(a));
    EXPECT_TRUE(swapped.ReadUInt32(b));
    EXPECT_TRUE(native.ReadUInt16(c));
    EXPECT_TRUE(swapped.ReadUInt16(d));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 0x01000000u);
    EXPECT_EQ(c, 0x0102u);
    EXPECT_EQ(d, 0x0201u);
}

TEST(BinaryReader, ReadPastTheEndYieldsZeroAndSetsEndFlag) {
    const uint8_t bytes[] = {7, 0, 0, 0, 9, 9};
    BinaryReader r(bytes, sizeof bytes, kEndianNative);
    uint32_t v = 123;
    EXPECT_TRUE(r.ReadUInt32(v));
    EXPECT_EQ(v, 7u);
    EXPECT_FALSE(r.IsAtEnd());
    EXPECT_FALSE(r.ReadUInt32(v));
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(r.IsAtEnd());
    // The failed read still consumes the two bytes that were left, moving the cursor from 4 to 6.
    EXPECT_EQ(r.GetPosition(), 6u);
    // Starting from 1 makes a value that the failed read left untouched show up in the sum.
    float x = 1, y = 1, w = 1, h = 1;
    EXPECT_FALSE(r.ReadRect(x, y, w, h));
    EXPECT_EQ(x + y + w + h, 0.0f);
}

TEST(BinaryReader, ValueReadsShareOneStickyEndFlag) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
    BinaryReader big(bytes, sizeof bytes, Gantry::kEndianBig);
    // These two reads use six of the seven bytes, so the next 16-bit read falls one byte short.
    EXPECT_EQ(big.ReadUInt16(), 0x1234u);
    EXPECT_EQ(big.ReadUInt32(), 0x56789ABCu);
    EXPECT_FALSE(big.IsAtEnd());
    // A short read gives 0, and the flag stays set when later reads fit.
    EXPECT_EQ(big.ReadUInt16(), 0u);
    EXPECT_TRUE(big.IsAtEnd());
    EXPECT_TRUE(big.Seek(6));
    EXPECT_EQ(big.ReadUInt8(), 0xDEu);
    EXPECT_TRUE(big.IsAtEnd());

    BinaryReader r(bytes, sizeof bytes, kEndianNative);
    // Seeking exactly to the end is legal and leaves the flag clear. One byte further fails, sets
    // the flag and leaves the cursor at the end.
    EXPECT_TRUE(r.Seek(sizeof bytes));
    EXPECT_FALSE(r.IsAtEnd());
    EXPECT_FALSE(r.Seek(sizeof bytes + 1));
    EXPECT_TRUE(r.IsAtEnd());
    EXPECT_EQ(r.GetPosition(), sizeof bytes);
    EXPECT_EQ(r.ReadInt32(), 0);
    EXPECT_EQ(r.ReadFloat(), 0.0f);

    BinaryReader rest(bytes, sizeof bytes, kEndianNative);
    // Unlike a seek to the end, SkipToEnd sets the end flag.
    rest.SkipToEnd();
    EXPECT_TRUE(rest.IsAtEnd());
    EXPECT_EQ(rest.GetRemaining(), 0u);
}

// A string is a four-byte length followed by its bytes. When the length claims more than is left,
// the read gives an empty string and moves to the end: a length of 5 with three bytes left stops
// at 4 + 3 = 7.
TEST(BinaryReader, StringLengthsAreBoundedByTheBytesLeft) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        std::string text;
        uint32_t position;
    } cases[] = {
        {{0, 0, 0, 0, 'x'}, true, "", 4},                    // empty: cursor moves by 4 only
        {{0, 0, 0, 3, 'a', 'b', 'c', 'd'}, true, "abc", 7},  // big-endian length
        {{0, 0, 0, 5, 'a', 'b', 'c'}, false, "", 7},         // lying length
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false, "", 5},       // huge length
        {{0, 0}, false, "", 2},                              // no length at all
    };
    for (const Case& c : cases) {
        BinaryReader r(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), kEndianSwapped);
        std::string s = "junk";
        EXPECT_EQ(r.ReadStdString(s), c.ok);
        EXPECT_EQ(s, c.text);
        EXPECT_EQ(r.GetPosition(), c.position);
        EXPECT_EQ(r.IsAtEnd(), !c.ok);
    }
}

// Raw reads do not zero the destination on failure as value reads do, so callers must check the
// result before using the buffer.
TEST(BinaryReader, ShortRawReadLeavesDestinationUnfilled) {
    const uint8_t bytes[] = {1, 2, 3};
    BinaryReader r(bytes, sizeof bytes, kEndianNative);
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r.ReadBytes(out, 4));
    EXPECT_EQ(out[0], 9);
    EXPECT_TRUE(r.IsAtEnd());
}

TEST(BinaryWriter, GrowsByDoublingAndKeepsWhatWasWritten) {
    BinaryWriter w(4, kEndianSwapped);
    EXPECT_EQ(w.GetCapacity(), 4u);
    w.WriteUInt32(0x01020304);
    w.WriteUInt32(0x05060708);
    EXPECT_EQ(w.GetCapacity(), 8u);
    const uint8_t expected[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(w.GetSize(), 8u);
    EXPECT_EQ(std::memcmp(w.GetData(), expected, 8), 0);

    // Capacity doubles until the data fits: 18 bytes pass over 16 and end at 32.
    w.WriteBytes("0123456789", 10);  // 8 + 10 needs 32
    EXPECT_EQ(w.GetCapacity(), 32u);
    w.Grow(0);
    EXPECT_EQ(w.GetCapacity(), 32u);

    BinaryWriter noCapacity(kEndianNative);  // never grown first
    noCapacity.WriteUInt32(1);
    EXPECT_EQ(noCapacity.GetSize(), 4u);
    EXPECT_EQ(noCapacity.GetData()[0], 1);
}

// Bytes that need a buffer past what an int32 counts: read from zero pages
// the system maps only when touched.
class LargeSource {
public:
    // A failed mapping becomes a null pointer, which the user of this class has to check before
    // reading.
    explicit LargeSource(size_t size) : size_(size) {
        void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        data_ = at == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(at);
    }
    ~LargeSource() {
        if (data_ != nullptr) munmap(const_cast<uint8_t*>(data_), size_);
    }
    const uint8_t* Data() const { return data_; }

private:
    size_t size_;
    const uint8_t* data_;
};

TEST(BinaryWriterDeathTest, MoreThanFourGigabytesIsOutOfMemory) {
    // The extra 8 matters: cut to 32 bits this count would be 8, which fits the writer's 16 bytes,
    // and the overflow would go unnoticed.
    const size_t count = (size_t(1) << 32) + 8;
    LargeSource source(count);
    ASSERT_NE(source.Data(), nullptr);
    BinaryWriter w(16, kEndianNative);
    EXPECT_DEATH(w.WriteBytes(source.Data(), count), "BinaryWriter: out of memory");
}

TEST(BinaryWriter, ReaderReadsBackWhatWriterWrote) {
    for (uint32_t mark : {kEndianNative, kEndianSwapped}) {
        BinaryWriter w(16, mark);
        w.WriteUInt32(42);
        w.WriteFloat(2.5f);
        w.WriteStdString("hello");
        w.WriteInt32(-3);
        BinaryReader r(w.GetData(), w.GetSize(), mark);
        uint32_t a = 0;
        float f = 0;
        std::string s;
        int32_t b = 0;
        EXPECT_TRUE(r.ReadUInt32(a));
        EXPECT_TRUE(r.ReadFloat(f));
        EXPECT_TRUE(r.ReadStdString(s));
        EXPECT_TRUE(r.ReadInt32(b));
        EXPECT_EQ(a, 42u);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(s, "hello");
        EXPECT_EQ(b, -3);
        EXPECT_EQ(r.GetRemaining(), 0u);
        // Reading the last byte exactly does not set the flag; only asking for more than is left
        // does.
        EXPECT_FALSE(r.IsAtEnd());
    }
}

TEST(ParamBlock, IntegerBlockAndClear) {
    Gantry::ParamBlock one(1);
    EXPECT_EQ(one.GetTag(), 0x42454D43u);
    EXPECT_EQ(one.GetHeaderSize(), 16u);
    EXPECT_EQ(one.GetType(), 16u);
    ASSERT_EQ(one.GetDataLength(), 4u);
    // The integer is stored as four big-endian bytes, whatever the host's order.
    const uint8_t expected[] = {0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(one.GetData(), expected, 4), 0);

    Gantry::ParamBlock copy = one;  // copies own their data
    one.Clear();
    EXPECT_EQ(one.GetType(), 20u);
    EXPECT_EQ(one.GetDataLength(), 0u);
    EXPECT_EQ(one.GetData(), nullptr);
    EXPECT_EQ(copy.GetDataLength(), 4u);

    // With length 0 the block holds no data, even though the pointer passed is not null; the type
    // is still set.
    copy.SetData(7, 0, "ignored");
    EXPECT_EQ(copy.GetType(), 7u);
    EXPECT_EQ(copy.GetData(), nullptr);
}

// Holds a four-byte integer item and a three-byte text item, so the tests also show that odd
// lengths get no padding.
Gantry::ParamBlockEnvelope MakeEnvelope() {
    Gantry::ParamBlockEnvelope env;
    env.value1 = 11;
    env.value2 = 22;
    env.group.items.emplace_back(5);
    Gantry::ParamBlock text;
    text.SetData(3, 3, "abc");
    env.group.items.push_back(text);
    return env;
}

TEST(ParamBlock, BlobLayoutIsBigEndianAndReadsBack) {
    Gantry::ParamBlockEnvelope env = MakeEnvelope();
    BinaryWriter w(4096, kEndianSwapped);
    env.Write(w);
    // envelope 20 + group 12 + item 16+4 + item 16+3
    ASSERT_EQ(w.GetSize(), 71u);
    // The envelope's last field, 51, counts all that follows its 20 bytes: 12 for the group
    // header, 20 for the first item and 19 for the second.
    const uint8_t head[] = {'B', 'E', 'P', 'M', 0,   0,   0, 20, 0, 0,  0, 11, 0, 0, 0,   22,  0,   0,
                            0,   51,  'B', 'E', 'M', 'B', 0, 0,  0, 12, 0, 0,  0, 2, 'B', 'E', 'M', 'C'};
    EXPECT_EQ(std::memcmp(w.GetData(), head, sizeof head), 0);
    EXPECT_EQ(env.group.GetTotalSize(), 51u);

    Gantry::ParamBlockEnvelope back;
    BinaryReader r(w.GetData(), w.GetSize(), kEndianSwapped);
    std::string error;
    // Asserted, because the checks below index into the items that a failed read would not
    // provide.
    ASSERT_TRUE(back.Read(r, &error)) << error;
    EXPECT_EQ(back.value1, 11u);
    EXPECT_EQ(back.value2, 22u);
    ASSERT_EQ(back.group.items.size(), 2u);
    EXPECT_EQ(back.group.items[1].GetType(), 3u);
    EXPECT_EQ(std::memcmp(back.group.items[1].GetData(), "abc", 3), 0);
}

TEST(ParamBlock, TruncatedOrLyingBlobsFailWithAReason) {
    Gantry::ParamBlockEnvelope env = MakeEnvelope();
    BinaryWriter w(4096, kEndianSwapped);
    env.Write(w);
    const std::string good(reinterpret_cast<const char*>(w.GetData()), w.GetSize());
    // Returns a copy of the good blob with one big-endian 32-bit field overwritten at the given
    // offset.
    auto patch = [&](size_t at, uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
        return s;
    };
    // Offset 16 holds the group size, 28 the item count, 32 the first item's tag and 40 its data
    // length. Adding 0xFFFFFFF0 to 20 wraps to 4 in 32 bits, and 0x40000000 headers of 16 bytes
    // wrap to 0, so those rows catch bounds checks that overflow. Three items need 48 header bytes
    // where 39 remain. A data length of 23 swallows the second item whole, leaving nothing for its
    // header.
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {good.substr(0, 10), "truncated envelope"},
        {good.substr(0, 60), "past the end"},
        {patch(0, 0x12345678), "not an MPEB"},
        {patch(16, 0xFFFFFFF0), "past the end"},
        {patch(16, 50), "disagrees"},
        {patch(28, 0x40000000), "item count"},
        {patch(28, 3), "item count"},
        {patch(40, 23), "truncated item header"},
        {patch(40, 0x7FFFFFFF), "item data runs past"},
        {patch(32, 0), "not a CMEB"},
    };
    for (const Case& c : cases) {
        Gantry::ParamBlockEnvelope back;
        BinaryReader r(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), kEndianSwapped);
        std::string error;
        EXPECT_FALSE(back.Read(r, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << " vs " << error;
        // Items parsed before the error must not remain, so a failed read leaves the group empty.
        EXPECT_TRUE(back.group.items.empty());
    }
}

TEST(ParamBlock, DefaultBlobSinkDiscards) {
    Gantry::BlobSink& sink = Gantry::GetDefaultBlobSink();
    EXPECT_EQ(&sink, &Gantry::GetDefaultBlobSink());
    const uint8_t b[] = {1, 2};
    // The default sink accepts a blob but does not count it.
    sink.Deliver(0x1234, b, 2);
    EXPECT_EQ(sink.GetBlobCount(), 0u);
}

}  // namespace

#include "engine/core/text/AsciiString.h"

namespace {

TEST(BinaryReader, AsciiStringReadsAreBounded) {
    const uint8_t good[] = {0, 0, 0, 2, 'h', 'i', 0, 0, 0, 9, 'x'};
    Gantry::BinaryReader r(good, sizeof good, Gantry::kEndianSwapped);
    Gantry::AsciiString s("junk");
    EXPECT_TRUE(r.ReadAsciiString(s));
    EXPECT_STREQ(s.CStr(), "hi");
    // The string held "junk" before, so a hash kept from the old text would differ here.
    EXPECT_EQ(s.GetHash(), Gantry::AsciiString("hi").GetHash());
    EXPECT_FALSE(r.ReadString(s));  // claims 9 bytes, 1 left
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(r.IsAtEnd());
}

}  // namespace
