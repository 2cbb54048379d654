/*
 * Checks the texture file readers and the pixel format conversion against files built in memory by
 * the fixture writers. Most tests write a good file, then cut it or patch bytes at known offsets,
 * and compare what the reader returns: null for a refused file, or an image whose format, level
 * count and level data are examined. The offsets and sizes used here follow from the order in
 * which the writers emit their fields, so a change to a writer has to be matched in these numbers.
 */
#include "engine/render/TextureReaders.h"

#include "TextureFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace Gantry;
using namespace TextureFixtures;
using ImagePtr = std::unique_ptr<TextureImage>;

// Four blocks in the order face 0 level 0, face 0 level 1, face 1 level 0, face 1 level 1. A 2 x 2
// level of 16-bit pixels takes 8 bytes and a 1 x 1 level takes 2. No byte value repeats across the
// blocks, so reading the wrong block shows up.
TexLayout TwoFacesTwoLevels() {
    TexLayout s;
    s.format = PixelFormats::kRGBA4444;
    s.format.packing |= 0x0B;  // flag bit and the three-bit field survive the file bit order
    s.width = 2, s.height = 2, s.faces = 2, s.levels = 2;
    s.contentWidth = 2, s.contentHeight = 1;
    s.auxValue = 3;
    s.points = {{0, 0}, {1, 0}, {0.5f, 1}};
    s.indices = {0, 1, 2, 2, 1, 0};
    s.blocks = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10}, {11, 12, 13, 14, 15, 16, 17, 18}, {19, 20}};
    return s;
}

TEST(TexContainer, ReadsHeaderOutlineAndBlocks) {
    const TexLayout layout = TwoFacesTwoLevels();
    const Bytes file = WriteTex(layout);
    ImagePtr img(ReadTexContainer(file.data(), file.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.pixelFormat, layout.format);
    EXPECT_EQ(img->Format.width, 2);
    EXPECT_EQ(img->Format.faceCount, 2);
    EXPECT_EQ(img->Format.contentHeight, 1u);
    EXPECT_EQ(img->AuxValue, 3u);
    ASSERT_EQ(img->AuxPairs.size(), 3u);
    EXPECT_FLOAT_EQ(img->AuxPairs[2].x, 0.5f);
    EXPECT_EQ(img->AuxShorts, layout.indices);
    size_t n = 0;
    // Face 1, level 1 is block 1 x 2 + 1 = 3, the last one, {19, 20}.
    const uint8_t* b = img->GetLevelData(1, 1, &n);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(b[0], 19);
    // Valid faces and levels are 0 and 1 here; one past either range gives null.
    EXPECT_EQ(img->GetLevelData(2, 0, &n), nullptr);
    EXPECT_EQ(img->GetLevelData(0, 2, &n), nullptr);
    // The reader chain takes TEX first.
    ImagePtr chained(ReadTextureImage(file.data(), file.size()));
    EXPECT_TRUE(chained);
}

TEST(TexContainer, WrongMagicAndEmptyFaceCounts) {
    Bytes file = WriteTex(TwoFacesTwoLevels());
    // Byte 3 is the high byte of the magic, since U32 writes the low byte first.
    file[3] = 0x02;
    EXPECT_EQ(ReadTexContainer(file.data(), file.size()), nullptr);

    TexLayout none = TwoFacesTwoLevels();
    // Faces x levels is 0, so the file carries no block sizes. It still loads, and asking for a
    // level gives null.
    none.faces = 0;
    none.blocks.clear();
    const Bytes empty = WriteTex(none);
    ImagePtr img(ReadTexContainer(empty.data(), empty.size()));
    ASSERT_TRUE(img);
    size_t n = 0;
    EXPECT_EQ(img->GetLevelData(0, 0, &n), nullptr);

    // No levels: the image loads, with no blocks.
    TexLayout noLevels = TwoFacesTwoLevels();
    noLevels.levels = 0;
    noLevels.blocks.clear();
    const Bytes levelless = WriteTex(noLevels);
    img.reset(ReadTexContainer(levelless.data(), levelless.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.faceCount, 2);
    EXPECT_EQ(img->Format.levelCount, 0);
    EXPECT_EQ(img->GetLevelData(0, 0, &n), nullptr);
}

TEST(TexContainer, CutInsideOutlineIndicesStillLoads) {
    TexLayout layout;
    layout.format = PixelFormats::kA8;
    layout.indices = {1, 2, 3, 4};
    layout.blocks = {{}};
    Bytes file = WriteTex(layout);
    // The whole file has 60 bytes, with the indices starting at 48. Cutting 7 leaves 53, so 5
    // index bytes remain: two whole indices, and an odd byte that is dropped.
    file.resize(file.size() - 4 /* count */ - 3 /* half of the indices less one byte */);
    ImagePtr img(ReadTexContainer(file.data(), file.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->AuxShorts, (std::vector<uint16_t>{1, 2}));
    // The block size was cut away and reads as 0. The level still exists, with a non-null pointer
    // and length 0, unlike a level out of range. Starting at 99 shows that n is really written.
    size_t n = 99;
    ASSERT_NE(img->GetLevelData(0, 0, &n), nullptr);
    EXPECT_EQ(n, 0u);
}

TEST(TexContainer, LyingCountsNeitherAllocateNorRead) {
    TexLayout layout;
    layout.format = PixelFormats::kA8;
    layout.blocks = {{42}};
    Bytes file = WriteTex(layout);
    // Point count 0xFFFFFFFF in a file of a few dozen bytes.
    const size_t pointCountAt = 40;
    // 40 bytes precede the point count: 4 of magic, 12 of format, 4 of shape, 8 for sides, faces
    // and levels, 8 of content size and 4 of outline value.
    for (int i = 0; i < 4; ++i) file[pointCountAt + i] = 0xFF;
    ImagePtr img(ReadTexContainer(file.data(), file.size()));
    ASSERT_TRUE(img);  // the list is cut where the bytes end; blocks read as zero counts
    // A point takes 8 bytes, so this 53-byte file allows a capacity of 6 at most. Reserving by the
    // claimed count would ask for about 32 GB.
    EXPECT_LE(img->AuxPairs.capacity(), file.size() / 8);

    // Faces x levels far beyond the bytes: refused.
    Bytes huge = WriteTex(layout);
    // Bytes 24 to 27 hold the face and level counts. Both become 65535, which claims over four
    // billion blocks.
    huge[24] = huge[25] = huge[26] = huge[27] = 0xFF;
    EXPECT_EQ(ReadTexContainer(huge.data(), huge.size()), nullptr);

    // A block count larger than the bytes left: refused.
    Bytes longBlock = WriteTex(layout);
    // The file ends with a 4-byte block size and one block byte, so size - 5 is the low byte of
    // that size. It now claims 2 bytes where 1 is left.
    longBlock[longBlock.size() - 5] = 2;
    EXPECT_EQ(ReadTexContainer(longBlock.data(), longBlock.size()), nullptr);
}

// Every prefix of every fixture gets the verdict its format gives a cut file,
// and an image's level data lie inside the prefix (ASan catches any read
// beyond).
TEST(TextureReaders, EveryTruncationFailsCleanly) {
    // The defaults describe a refused file, so a null image can be compared field by field like
    // any other.
    struct Verdict {
        bool accepted = false;
        int levels = 0;
        size_t levelBytes = 0;  // all faces and levels together
    };
    const Verdict refused;
    // DDS keeps the whole levels that fit after its 128-byte header.
    auto ddsCut = [](std::vector<size_t> levelSizes) {
        // The sizes are captured by value because the returned function is stored in a File and
        // called after ddsCut has returned.
        return [levelSizes](size_t len) {
            constexpr size_t kDdsHeader = 128;
            if (len < kDdsHeader) return Verdict{};
            Verdict v{true, 0, 0};
            for (size_t size : levelSizes) {
                // Counting stops at the first level that does not fit. With levels of 64 and 16
                // bytes, a cut to 200 keeps one level, because the second ends at 128 + 64 + 16 =
                // 208.
                if (kDdsHeader + v.levelBytes + size > len) break;
                ++v.levels;
                v.levelBytes += size;
            }
            return v;
        };
    };
    // The headered formats take exactly their size.
    auto exact = [&](size_t full, size_t header) {
        return [=](size_t len) { return len == full ? Verdict{true, 1, full - header} : refused; };
    };

    const TexLayout tex = TwoFacesTwoLevels();
    const Bytes texFile = WriteTex(tex);
    size_t texBlockBytes = 0;
    for (const auto& b : tex.blocks) texBlockBytes += b.size();
    // The outline value starts at 36 and may itself be missing, so a TEX file is accepted from 36
    // bytes on, not from 40.
    constexpr size_t kTexHeader = 36;
    // The file has 120 bytes. Taking off 20 block bytes and four 4-byte sizes gives 84, and adding
    // 4 gives 88, the end of the first size. Cuts to 36..87 load with empty blocks; cuts to
    // 88..119 are refused, because some block then runs past the end.
    const size_t texFirstCountEnd = texFile.size() - texBlockBytes - 4 * tex.blocks.size() + 4;
    // A TEX cut before its first block count is whole reads that count and
    // the rest as 0: every block is empty and fits. A cut after it leaves a
    // block running past the end.
    auto texCut = [&](size_t len) {
        if (len == texFile.size()) return Verdict{true, tex.levels, texBlockBytes};
        if (len >= kTexHeader && len < texFirstCountEnd) return Verdict{true, tex.levels, 0};
        return refused;
    };

    const Bytes header16 = WriteHeader16(1, 1, 0x102, 2, std::vector<uint8_t>(16 + 4, 1));
    // Its first 14 bytes read as a 12-byte-header image: 1 x 1, format index 4, 16 bits.
    constexpr size_t kHeader16AsHeader12 = 14;
    auto header16Cut = [&](size_t len) {
        // The file starts with the bytes 0, 0, 4, 0, which the 12-byte reader takes as two log2
        // sides of 0 and index 4. One 16-bit pixel makes 12 + 2 = 14 bytes, so this is the one
        // short cut that matches exactly.
        if (len == kHeader16AsHeader12) return Verdict{true, 1, kHeader16AsHeader12 - 12};
        return exact(header16.size(), 16)(len);
    };

    struct File {
        const char* what;
        Bytes bytes;
        std::function<Verdict(size_t)> verdict;
    };
    const Bytes header12 = WriteHeader12(2, 1, 0, std::vector<uint8_t>(24, 1));
    const File files[] = {
        {"TEX", texFile, texCut},
        {"DDS DXT5", WriteDdsCompressed("DXT5", 8, 8, 4, std::vector<uint8_t>(64 + 16 + 16 + 16, 0x5A)),
         ddsCut({64, 16, 16, 16})},
        {"DDS masks",
         WriteDdsMasks(2, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, SolidRgba(2, 2, 1, 2, 3, 4)),
         ddsCut({16})},
        {"12-byte header", header12, exact(header12.size(), 12)},
        {"16-byte header", header16, header16Cut},
    };
    for (const File& file : files) {
        for (size_t len = 0; len <= file.bytes.size(); ++len) {
            // Each prefix gets its own buffer trimmed to its length. Passing a shorter length over
            // the full file would let a read past the cut land in valid memory unnoticed.
            std::vector<uint8_t> prefix(file.bytes.begin(), file.bytes.begin() + len);
            prefix.shrink_to_fit();
            ImagePtr img(ReadTextureImage(prefix.data(), prefix.size()));
            Verdict got;
            if (img) {
                got = {true, img->Format.levelCount, 0};
                for (int face = 0; face < img->Format.faceCount; ++face) {
                    for (int level = 0; level < img->Format.levelCount; ++level) {
                        size_t n = 0;
                        const uint8_t* d = img->GetLevelData(face, level, &n);
                        if (d == nullptr || n == 0) continue;
                        got.levelBytes += n;
                        // volatile keeps the compiler from dropping the reads, which are what ASan
                        // checks.
                        volatile uint8_t sum = 0;
                        for (size_t i = 0; i < n; ++i) sum = sum + d[i];
                    }
                }
            }
            const Verdict want = file.verdict(len);
            EXPECT_EQ(got.accepted, want.accepted) << file.what << " cut to " << len;
            EXPECT_EQ(got.levels, want.levels) << file.what << " cut to " << len;
            EXPECT_EQ(got.levelBytes, want.levelBytes) << file.what << " cut to " << len;
        }
    }
}

TEST(DdsReader, CompressedLevelsAndShortFiles) {
    // 8x8 DXT1: levels 32, 8, 8, 8 bytes.
    Bytes full = WriteDdsCompressed("DXT1", 8, 8, 4, std::vector<uint8_t>(56, 1));
    ImagePtr img(ReadDdsImage(full.data(), full.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.pixelFormat, PixelFormats::kDXT1);
    EXPECT_EQ(img->Format.levelCount, 4);
    size_t n = 0;
    ASSERT_NE(img->GetLevelData(0, 3, &n), nullptr);
    EXPECT_EQ(n, 8u);

    // Level 0 of an 8 x 8 DXT3 image needs 4 blocks of 16 bytes, so 63 bytes hold no whole level.
    // The image is returned all the same, with a level count of 0, so a non-null image does not
    // promise pixels.
    Bytes cut = WriteDdsCompressed("DXT3", 8, 8, 1, std::vector<uint8_t>(63, 1));
    img.reset(ReadDdsImage(cut.data(), cut.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.pixelFormat, PixelFormats::kDXT3);
    EXPECT_EQ(img->Format.levelCount, 0);

    // An unknown code with the code flag set refuses the whole file, although its data are
    // present.
    Bytes unknown = WriteDdsCompressed("ATI2", 4, 4, 1, std::vector<uint8_t>(16, 1));
    EXPECT_EQ(ReadDdsImage(unknown.data(), unknown.size()), nullptr);

    // All 40 levels have their 8 bytes, so the result of 16 comes from a cap on the count and not
    // from running out of data.
    Bytes manyMips = WriteDdsCompressed("DXT1", 4, 4, 40, std::vector<uint8_t>(8 * 40, 1));
    img.reset(ReadDdsImage(manyMips.data(), manyMips.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.levelCount, 16);
}

TEST(DdsReader, MasksBecomeSlotsLargestFirst) {
    Bytes file =
        WriteDdsMasks(2, 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, std::vector<uint8_t>(8, 0));
    ImagePtr img(ReadDdsImage(file.data(), file.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.pixelFormat, PixelFormats::kARGB8888);

    // 16-bit 5-6-5 without alpha: no filler, packing for a 2-byte word.
    Bytes rgb = WriteDdsMasks(2, 1, 16, 0xF800, 0x07E0, 0x001F, 0, std::vector<uint8_t>(4, 0));
    img.reset(ReadDdsImage(rgb.data(), rgb.size()));
    ASSERT_TRUE(img);
    const PixelFormat& f = img->Format.pixelFormat;
    // Red has the largest mask, 0xF800, so slot 0 has its 5 bits and slot 1 has green's 6.
    EXPECT_EQ(f.packing, 0x10);
    EXPECT_EQ(f.slots[0].width, 5);
    EXPECT_EQ(f.slots[1].width, 6);
    EXPECT_EQ(f.BitsPerPixel(), 16);
}

// The code field sizes the faces even when the flag leaves the pixels uncompressed.
TEST(DdsReader, ADxtCodeSizesFacesWithoutItsFlag) {
    struct Case {
        const char* code;
        size_t faceBytes;  // 8x8: 2x2 blocks, or 8x8 pixels of 4 bytes
    } cases[] = {{"DXT1", 32}, {"DXT3", 64}, {"DXT5", 64}, {"DXT9", 0}, {"DXTa", 256}, {"DX10", 256}};
    for (const Case& c : cases) {
        // WriteDdsMasks writes a mip count of 0, which the reader takes as one level.
        Bytes file =
            WriteDdsMasks(8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, std::vector<uint8_t>(256, 7));
        std::memcpy(file.data() + 84, c.code, 4);  // the code field; the flag stays unset
        ImagePtr img(ReadDdsImage(file.data(), file.size()));
        ASSERT_TRUE(img) << c.code;
        EXPECT_EQ(img->Format.pixelFormat, PixelFormats::kARGB8888) << c.code;
        ASSERT_EQ(img->Format.levelCount, 1) << c.code;
        // DXT1 gives 4 blocks x 8 = 32 bytes, and DXT3 and DXT5 give 4 x 16 = 64. DXT9 still
        // counts as a block code but has size 0, while DXTa and DX10 fall back to 8 x 8 pixels x 4
        // = 256. The 1234 shows that n is written even when the size is 0.
        size_t n = 1234;
        img->GetLevelData(0, 0, &n);
        EXPECT_EQ(n, c.faceBytes) << c.code;
    }
}

TEST(HeaderedReaders, SizeChecks) {
    // Index 0 at 4x2 needs 12 + 2 x 12 bytes.
    Bytes ok = WriteHeader12(2, 1, 0, std::vector<uint8_t>(24, 0));
    ImagePtr img(ReadHeader12Image(ok.data(), ok.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.pixelFormat, PixelFormats::kRGB888);
    EXPECT_EQ(img->Format.width, 4);
    Bytes shortOne = WriteHeader12(2, 1, 0, std::vector<uint8_t>(23, 0));
    EXPECT_EQ(ReadHeader12Image(shortOne.data(), shortOne.size()), nullptr);
    // Index 12 is not held to a full pixel size: 8 x 8 at 4 bits per pixel would fill 32 bytes,
    // yet 5 are accepted.
    Bytes pvr = WriteHeader12(3, 3, 12, std::vector<uint8_t>(5, 0));
    img.reset(ReadHeader12Image(pvr.data(), pvr.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.pixelFormat, PixelFormats::kPVRTC4RGBA);
    Bytes badIndex = WriteHeader12(0, 0, 18, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(ReadHeader12Image(badIndex.data(), badIndex.size()), nullptr);
    // A width of 2^40 cannot be matched by 4 pixel bytes, so the file is refused.
    Bytes hugeExp = WriteHeader12(40, 0, 0, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(ReadHeader12Image(hugeExp.data(), hugeExp.size()), nullptr);
    // Sides are 2^log2 whatever their size (kept to 16 bits); the size check
    // alone decides.
    struct Side {
        int log2w, log2h, index;
        size_t pixelBytes;
        bool read;
        uint16_t width, height;
    };
    // 16384 x 1 at 3 bytes per pixel needs 49152 bytes, and one byte less is refused. With index
    // 12 the size does not stop 2^16, which leaves 0 in a 16-bit width although the image loads.
    for (const Side& c : std::vector<Side>{{14, 0, 0, 3 * 16384, true, 16384, 1},
                                           {14, 0, 0, 3 * 16384 - 1, false, 0, 0},
                                           {15, 15, 12, 5, true, 32768, 32768},
                                           {16, 3, 12, 5, true, 0, 8},
                                           {31, 31, 0, 5, false, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.log2w << "," << c.log2h << " index " << c.index);
        Bytes file = WriteHeader12(c.log2w, c.log2h, c.index, std::vector<uint8_t>(c.pixelBytes, 0));
        img.reset(ReadHeader12Image(file.data(), file.size()));
        ASSERT_EQ(img != nullptr, c.read);
        if (!img) continue;
        EXPECT_EQ(img->Format.width, c.width);
        EXPECT_EQ(img->Format.height, c.height);
    }
    // 16384 x 1 at 4 bytes per pixel, so the pixel data match the size exactly.
    Bytes wide16 = WriteHeader16(14, 0, 0x102, 1, std::vector<uint8_t>(4 * 16384, 0));
    img.reset(ReadHeader16Image(wide16.data(), wide16.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.width, 16384);
    Bytes vast16 = WriteHeader16(40, 40, 0x102, 1, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(ReadHeader16Image(vast16.data(), vast16.size()), nullptr);

    // 16-byte header: RGBA8888 2x2 with two levels = 16 + 4 bytes.
    Bytes h16 = WriteHeader16(1, 1, 0x102, 2, std::vector<uint8_t>(20, 0));
    img.reset(ReadHeader16Image(h16.data(), h16.size()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Format.pixelFormat, PixelFormats::kRGBA8888);
    // The header's level count enters the size check alone: 2 x 2 x 4 + 1 x 1 x 4 = 20. The image
    // reports a single level that holds all 20 bytes, the smaller level included.
    EXPECT_EQ(img->Format.levelCount, 1);
    size_t n = 0;
    img->GetLevelData(0, 0, &n);
    EXPECT_EQ(n, 20u);
    Bytes noLevels = WriteHeader16(1, 1, 0x102, 0, std::vector<uint8_t>(1, 0));
    EXPECT_EQ(ReadHeader16Image(noLevels.data(), noLevels.size()), nullptr);
    // A 2 x 2 image has two levels, 2 x 2 and 1 x 1; a claim of three is refused.
    Bytes tooManyLevels = WriteHeader16(1, 1, 0x102, 3, std::vector<uint8_t>(21, 0));
    EXPECT_EQ(ReadHeader16Image(tooManyLevels.data(), tooManyLevels.size()), nullptr);
    Bytes badVersion = h16;
    // Byte 2 is the low byte of the 16-bit field that WriteHeader16 sets to 4.
    badVersion[2] = 5;
    EXPECT_EQ(ReadHeader16Image(badVersion.data(), badVersion.size()), nullptr);
}

TEST(PixelFormatConversion, DecodesAndConvertsToPlainRows) {
    // One DXT5 block: colour 0 white, alpha 0 = 200 everywhere.
    std::vector<uint8_t> dxt5 = {200, 200, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    // The first 8 bytes of the block are alpha: two end values of 200, then indices that are all
    // 0. The other 8 are colour: 0xFFFF, 0x0000, and again indices of 0, so each pixel takes
    // colour 0.
    BufferTextureImage src;
    src.Format.pixelFormat = PixelFormats::kDXT5;
    src.Format.width = src.Format.height = 4;
    src.Bytes = dxt5;
    std::unique_ptr<TextureImage> out(ConvertImage(src, PixelFormats::kRGBA8888));
    ASSERT_TRUE(out);
    size_t n = 0;
    const uint8_t* p = out->GetLevelData(0, 0, &n);
    ASSERT_EQ(n, 64u);
    // Colour channels widen by shifting, without repeating their high bits: 31 x 8 = 0xF8 for five
    // bits and 63 x 4 = 0xFC for six. White therefore does not reach 255.
    EXPECT_EQ(p[0], 0xF8);  // R
    EXPECT_EQ(p[1], 0xFC);  // G
    EXPECT_EQ(p[3], 200);   // A

    // DXT1 has no alpha: converted pixels are opaque.
    src.Format.pixelFormat = PixelFormats::kDXT1;
    // The colour half of a DXT5 block has the layout of a whole DXT1 block, so it can be reused as
    // it is.
    src.Bytes.assign(dxt5.begin() + 8, dxt5.end());
    out.reset(ConvertImage(src, PixelFormats::kRGBA8888));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetLevelData(0, 0, &n)[3], 255);

    // BGR byte-wise to RGB byte-wise swaps the bytes; short data is refused.
    src.Format.pixelFormat = PixelFormats::kBGR888;
    src.Format.width = 1, src.Format.height = 1;
    src.Bytes = {1, 2, 3};
    out.reset(ConvertImage(src, PixelFormats::kRGB888));
    ASSERT_TRUE(out);
    p = out->GetLevelData(0, 0, &n);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[2], 1);
    src.Bytes = {1, 2};
    EXPECT_EQ(ConvertImage(src, PixelFormats::kRGB888), nullptr);

    // PVRTC has no decoder; compressed targets are not made.
    src.Format.pixelFormat = PixelFormats::kPVRTC4RGB;
    EXPECT_EQ(ConvertImage(src, PixelFormats::kRGB888), nullptr);
    src.Format.pixelFormat = PixelFormats::kRGB888;
    // Three bytes are enough for this 1 x 1 source, so the refusal below comes from the compressed
    // target and not from short data.
    src.Bytes = {1, 2, 3};
    EXPECT_EQ(ConvertImage(src, PixelFormats::kDXT1), nullptr);
}

TEST(PixelFormat, BitsPerPixelAndOrder) {
    EXPECT_EQ(PixelFormats::kRGB565.BitsPerPixel(), 16);
    // DXT1 reports 32 although its blocks store 4 bits per pixel, so this value cannot be used to
    // size compressed data.
    EXPECT_EQ(PixelFormats::kDXT1.BitsPerPixel(), 32);
    EXPECT_EQ(PixelFormat().BitsPerPixel(), 0);
    EXPECT_TRUE(PixelFormats::kRGBA8888.HasChannel(PixelChannel::Alpha));
    EXPECT_FALSE(PixelFormats::kXRGB8888.HasChannel(PixelChannel::Alpha));
    // The sign gives the order, negative when the first format sorts before the second; equal
    // formats give exactly 0.
    EXPECT_LT(ComparePixelFormats(PixelFormats::kRGB565, PixelFormats::kDXT1), 0);
    EXPECT_EQ(ComparePixelFormats(PixelFormats::kETC1, PixelFormats::kETC1), 0);
}

}  // namespace
