/*
 * Runs texture images through WriteTextureImage and checks the container bytes, the image read
 * back from them, and what a refused write leaves behind. Most tests write to an in-memory source:
 * the File opens a stream on it, the stream appends to the source's byte vector, and a flag there
 * records whether the stream was closed. The source therefore has to outlive the File. A byte
 * limit on the source makes a write fail partway, and the last test repeats the abort against a
 * real file on disk.
 */
#include "engine/core/io/FileStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/TextureReaders.h"
#include "engine/render/TextureWriter.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace Gantry;

// Level (face, level) holds face * 16 + level + 1 bytes of that value.
class FaceLevelImage : public TextureImage {
public:
    FaceLevelImage(int faces, int levels) {
        Format.faceCount = static_cast<uint16_t>(faces);
        Format.levelCount = static_cast<uint16_t>(levels);
        // The levels are appended face by face, the order GetLevelData indexes. With 6 faces and 3
        // levels, face 5 level 2 is entry 5 * 3 + 2 = 17 and holds 83 bytes of value 82. Levels
        // must stay below 16, or two levels would share a size and a value.
        for (int f = 0; f < faces; ++f)
            for (int l = 0; l < levels; ++l)
                m_levels.emplace_back(size_t(f * 16 + l + 1), uint8_t(f * 16 + l));
    }
    // The pointer leads into this image's own vectors, so it is valid only while the image lives.
    // Face and level are not range-checked.
    const uint8_t* GetLevelData(int face, int level, size_t* byteCount) const override {
        const auto& v = m_levels[size_t(face) * Format.levelCount + size_t(level)];
        *byteCount = v.size();
        return v.data();
    }

private:
    std::vector<std::vector<uint8_t>> m_levels;
};

// A stream that takes a fixed number of bytes and then fails.
class LimitedStream : public FileStream {
public:
    // Both pointers are borrowed from the source that opened the stream, which has to outlive it.
    LimitedStream(std::vector<uint8_t>* sink, size_t limit, bool* closed)
        : FileStream(nullptr), m_sink(sink), m_limit(limit), m_closed(closed) {}
    int32_t GetSize() const override { return 0; }
    // Only an explicit Close sets the flag. Destroying the stream leaves it false, which is how a
    // test tells an aborted file from a finished one.
    bool Close() override {
        *m_closed = true;
        return true;
    }
    bool Read(void*, uint32_t) override { return false; }
    // A write is taken whole or not at all: with a limit of 60 and 52 bytes held, 8 more fit and 9
    // are refused with the 52 left as they were.
    bool Write(const void* buffer, uint32_t count) override {
        if (m_sink->size() + count > m_limit) return false;
        const auto* p = static_cast<const uint8_t*>(buffer);
        m_sink->insert(m_sink->end(), p, p + count);
        return true;
    }
    bool Seek(int, int32_t) override { return false; }
    // Writes only append and Seek refuses, so the position is the number of bytes held.
    int32_t Tell() const override { return int32_t(m_sink->size()); }

private:
    std::vector<uint8_t>* m_sink;
    size_t m_limit;
    bool* m_closed;
};

class LimitedSource : public FileSource {
public:
    explicit LimitedSource(size_t limit) : m_limit(limit) {}
    bool Exists(const char*) override { return false; }
    int64_t GetFileSize(const char*) override { return -1; }
    bool ReadWholeFile(const char*, Gantry::FileBlock&) override { return false; }
    // The bytes are not cleared here, so a second stream from the same source would append to the
    // first one's output.
    FileStream* OpenStream(const char*, int) override { return new LimitedStream(&Bytes, m_limit, &Closed); }
    bool DeleteFile(const char*) override { return false; }
    std::vector<uint8_t> Bytes;
    bool Closed = false;

private:
    size_t m_limit;
};

std::vector<uint8_t> WriteToMemory(const TextureImage& image, bool* ok) {
    // No size_t exceeds SIZE_MAX, so this source takes every write.
    LimitedSource source(SIZE_MAX);
    File file("t.tex", kFileModeWrite);
    EXPECT_TRUE(file.Open(&source));
    *ok = WriteTextureImage(file, image);
    file.Close();
    return source.Bytes;
}

// Copies the bytes because the offset need not be aligned. The value comes out in host order, so
// the host must be little-endian, and the caller makes sure that at + 4 lies within the vector.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(TextureWriter, RgbaImageRoundTripsThroughTheReader) {
    BufferTextureImage image;
    image.Format.pixelFormat = PixelFormats::kRGBA8888;
    image.Format.width = 64;
    image.Format.height = 32;
    image.Format.contentWidth = 60;
    image.Format.contentHeight = 30;
    image.Bytes.resize(64 * 32 * 4);
    // The value wraps at 256, and since 7 is odd each run of 256 bytes holds every value once, so
    // shifted or swapped pixels do not compare equal.
    for (size_t i = 0; i < image.Bytes.size(); ++i) image.Bytes[i] = uint8_t(i * 7);
    bool ok = false;
    const std::vector<uint8_t> bytes = WriteToMemory(image, &ok);
    ASSERT_TRUE(ok);
    // 48 bytes in front, one 4-byte level size and 64 * 32 * 4 = 8192 bytes of pixels.
    ASSERT_EQ(bytes.size(), 8244u);
    EXPECT_EQ(Le32(bytes, 0), kTexContainerMagic);
    EXPECT_EQ(Le32(bytes, 48), 8192u);

    std::unique_ptr<TextureImage> back(ReadTexContainer(bytes.data(), bytes.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Format.pixelFormat, PixelFormats::kRGBA8888);
    EXPECT_EQ(back->Format.width, 64);
    EXPECT_EQ(back->Format.contentWidth, 60u);
    size_t size = 0;
    const uint8_t* data = back->GetLevelData(0, 0, &size);
    // The sizes must agree first, as the comparison below reads that many bytes from both buffers.
    ASSERT_EQ(size, image.Bytes.size());
    EXPECT_EQ(std::memcmp(data, image.Bytes.data(), size), 0);
}

TEST(TextureWriter, StoredUnitByteAndMesh) {
    BufferTextureImage image;
    image.Format.pixelFormat = PixelFormats::kRGBA4444;
    image.Format.pixelFormat.packing = 0x10;  // unit word 0x1000: two-byte units
    image.AuxPairs = {{0.5f, 0.25f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    image.AuxShorts = {0, 1, 2};
    image.AuxValue = 3;
    image.Bytes = {1, 2};
    bool ok = false;
    const std::vector<uint8_t> bytes = WriteToMemory(image, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes[7], 0x01);
    // Three pairs of floats take 24 bytes and three shorts take 6; the last 2 are the pixels.
    ASSERT_EQ(bytes.size(), 44u + 24 + 4 + 6 + 4 + 2);
    std::unique_ptr<TextureImage> back(ReadTexContainer(bytes.data(), bytes.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Format.pixelFormat.packing, 0x10);
    ASSERT_EQ(back->AuxPairs.size(), 3u);
    EXPECT_EQ(back->AuxPairs[0].x, 0.5f);
    EXPECT_EQ(back->AuxShorts, image.AuxShorts);
    EXPECT_EQ(back->AuxValue, 3u);
}

TEST(TextureWriter, SizesComeFaceMajorBeforeAnyPixel) {
    FaceLevelImage image(6, 3);
    bool ok = false;
    const std::vector<uint8_t> bytes = WriteToMemory(image, &ok);
    ASSERT_TRUE(ok);
    size_t total = 0;
    for (int f = 0; f < 6; ++f) {
        for (int l = 0; l < 3; ++l) {
            // The sizes form one table from byte 48, with the level running fastest: face 2 level
            // 1 is entry 7, at byte 76, and reads 34.
            EXPECT_EQ(Le32(bytes, 48 + 4 * size_t(f * 3 + l)), uint32_t(f * 16 + l + 1));
            total += size_t(f * 16 + l + 1);
        }
    }
    // The table takes 72 bytes and the levels 756, 876 in all. The pixels thus start at byte 120,
    // where level 0 of face 0 is a single byte.
    ASSERT_EQ(bytes.size(), 48 + 18 * 4 + total);
    EXPECT_EQ(bytes[48 + 18 * 4], 0);      // face 0 level 0
    EXPECT_EQ(bytes[48 + 18 * 4 + 1], 1);  // face 0 level 1
    EXPECT_EQ(bytes.back(), 5 * 16 + 2);   // face 5 level 2
}

TEST(TextureWriter, RefusesReadModeAndAbortsOnAFailedWrite) {
    BufferTextureImage image;
    image.Format.pixelFormat = PixelFormats::kA8;
    image.Bytes.assign(100, 9);

    LimitedSource reading(SIZE_MAX);
    File readFile("t.tex", kFileModeRead);
    EXPECT_FALSE(WriteTextureImage(readFile, image));
    EXPECT_TRUE(reading.Bytes.empty());

    LimitedSource failing(60);  // the header fits, the pixels do not
    File file("t.tex", kFileModeWrite);
    ASSERT_TRUE(file.Open(&failing));
    // The writer gives up the file itself: the test calls neither Close nor Abort, yet finds the
    // file no longer open.
    EXPECT_FALSE(WriteTextureImage(file, image));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(failing.Closed);  // never closed, so nothing is replaced
}

TEST(TextureWriter, FailedWriteKeepsTheOldFileOnDisk) {
    RenderTest::ResetRenderer();
    const std::string dir = RenderTest::MountScratch("cache", 1);
    ASSERT_TRUE(RenderTest::WriteFile(dir + "/old.tex", std::string("old")));
    File file("old.tex", kFileModeWrite);
    ASSERT_TRUE(file.Open());
    // This write succeeds, so it is the Abort alone that must keep the new bytes from the file.
    // Both texts have three letters, so the check is on content and not on length.
    ASSERT_TRUE(file.Write("new", 3));
    file.Abort();
    std::ifstream in(dir + "/old.tex", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");

    // And a source without an image writes nothing.
    EXPECT_FALSE(WriteTextureFile(file, SmartPtr<TextureSource>()));
    RenderTest::ResetRenderer();
}

}  // namespace
