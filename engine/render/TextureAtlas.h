// Atlas pages: many small images (glyphs, UI frames) packed into fixed-size
// pages, one GL texture each, found again by a 12-byte key. Regions are
// placed at run time by a binary-tree packer or read ready-made, with the
// page pixels, from an atlas file.
#pragma once

#include "engine/core/Mutex.h"
#include "engine/core/math/Vector.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Gantry {

class File;
class MemoryBlockTextureSource;
class Texture;
class TextureAtlas;
class TextureAtlasPage;

// Opaque image identity, compared bytewise. All zero marks a free region.
struct AtlasKey {
    uint8_t bytes[12] = {};

    // The three words in machine order; frames of atlas files are keyed
    // {name hash, 0, 0}.
    static AtlasKey FromWords(uint32_t w0, uint32_t w1 = 0, uint32_t w2 = 0);
    // {case-insensitive hash of the name, 0, 0}.
    static AtlasKey FromName(const char* name);

    bool IsZero() const;
    uint32_t FirstWord() const {
        uint32_t w;
        std::memcpy(&w, bytes, 4);
        return w;
    }
    bool operator==(const AtlasKey& o) const { return std::memcmp(bytes, o.bytes, 12) == 0; }
    bool operator!=(const AtlasKey& o) const { return !(*this == o); }
};

struct AtlasKeyHash {
    size_t operator()(const AtlasKey& key) const { return key.FirstWord(); }
};

// Builds a key bit by bit (glyph keys: font, size, effect, code point...).
class AtlasKeyBuilder {
public:
    static constexpr uint32_t kMaxBits = 96;

    void Clear();
    // The low n bits of the data, least significant bit of each byte first,
    // ORed in at bit position bitCount. Bits past the 96th are dropped.
    void AppendBits(const void* data, uint32_t n);
    // The low n bits (n up to 64) of a value.
    void AppendValue(uint64_t value, uint32_t n);
    const AtlasKey& GetKey() const { return key; }

    uint32_t bitCount = 0;
    AtlasKey key;
};

// One rectangle of a page's packing tree.
struct TextureAtlasNode {
    int32_t width = 0;  // the stored image without padding; 0 for a split or free node
    int32_t height = 0;
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
    Vector2 userVector0;  // kept for the caller (glyph metrics)
    Vector2 userVector1;
    AtlasKey key;
    int32_t x0 = 0;  // maximum exclusive
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    TextureAtlasPage* page = nullptr;
    int32_t index = 0;
    TextureAtlasNode* child0 = nullptr;
    TextureAtlasNode* child1 = nullptr;

    bool IsLeaf() const { return child0 == nullptr && child1 == nullptr; }
};

// Page pixel formats 0..5: descriptor and bytes per pixel; false for any other.
bool GetAtlasPageFormat(int32_t format, PixelFormat* descriptor, int32_t* bytesPerPixel);
constexpr int32_t kAtlasFormatPvrtc = 5;

class TextureAtlasPage {
public:
    TextureAtlasPage(TextureAtlas* owner, int32_t pageWidth, int32_t pageHeight, int32_t pagePadding,
                     int32_t pageFormat, bool makeRoot = true);
    ~TextureAtlasPage();
    TextureAtlasPage(const TextureAtlasPage&) = delete;
    TextureAtlasPage& operator=(const TextureAtlasPage&) = delete;

    // Places a tightly packed w x h image (rows in the page format; null
    // pixels leave the region zero). Null when it cannot be placed.
    TextureAtlasNode* Add(const void* pixels, int32_t w, int32_t h, const AtlasKey& key);
    // A new reference to the page's current texture, null when none.
    SmartPtr<Texture> GetTexture() const;

    size_t RowBytes() const { return size_t(width) * size_t(bytesPerPixel); }
    size_t PixelByteCount() const { return RowBytes() * size_t(height); }
    // Makes the zeroed pixel buffer and its memory source when missing.
    void EnsurePixels();
    // Uploads when dirty: only the rows images went into since the last
    // upload when the page already has its texture, else the whole page. A
    // closed page gives its pixel buffer back.
    void Upload();
    TextureAtlasNode* NewNode();

    std::vector<std::unique_ptr<TextureAtlasNode>> nodes;
    std::unordered_map<AtlasKey, TextureAtlasNode*, AtlasKeyHash> regions;
    int32_t width = 0;
    int32_t height = 0;
    int32_t padding = 0;
    int32_t bytesPerPixel = 0;
    int32_t format = 0;
    TextureAtlas* atlas = nullptr;
    SmartPtr<MemoryBlockTextureSource> source;
    SmartPtr<Texture> texture;
    uint32_t loadedNodeCount = 0;
    std::unique_ptr<uint8_t[]> pixels;
    TextureAtlasNode* root = nullptr;
    Mutex* mutex = nullptr;
    bool closed = false;
    bool dirty = false;
    // Rows [changedTop, changedBottom) took images since the last upload.
    int32_t changedTop = 0;
    int32_t changedBottom = 0;

private:
    TextureAtlasNode* Insert(int32_t w, int32_t h);
};

class TextureAtlas : public virtual RefCountedBase {
public:
    // A negative padding is taken as 0. With closeFullPages, making a new
    // page closes every earlier one.
    TextureAtlas(int32_t pageWidth, int32_t pageHeight, int32_t padding, int32_t format, bool closeFullPages);
    ~TextureAtlas() override;

    // Page sizes 0: an atlas about to take its sizes from a file.
    void ResetPageSize();
    // Places an image (rows in the page format) under a non-zero key; null
    // when it cannot be placed.
    TextureAtlasNode* AddImage(const void* pixels, int32_t w, int32_t h, const AtlasKey& key);
    TextureAtlasNode* FindImage(const AtlasKey& key);
    // Makes the texture of every page that changed.
    void Upload();
    // Drops every page's texture (a lost GL context); the next Upload makes them again.
    void ReleaseTextures();
    void Clear();
    // Replaces the pages with those of an atlas file and uploads them. False,
    // with a message and no pages, when the file is unreadable, short or
    // inconsistent.
    bool LoadFromFile(File& file);
    // The same over the bytes of an atlas file; the path places separate page files.
    bool LoadFromMemory(const uint8_t* data, uint32_t size, const AsciiString& path);
    SmartPtr<Texture> GetPageTexture(const TextureAtlasPage* page);

    size_t GetPageCount();
    TextureAtlasPage* GetPage(size_t index);
    int32_t GetPageWidth() const { return m_pageWidth; }
    int32_t GetPageHeight() const { return m_pageHeight; }
    int32_t GetPadding() const { return m_padding; }
    int32_t GetFormat() const { return m_format; }
    const AsciiString& GetName() const { return m_name; }
    Mutex& GetMutex() { return m_mutex; }

private:
    bool ReadFile(const uint8_t* data, uint32_t size, AsciiString* error);
    TextureAtlasPage* MakePage();

    std::vector<std::unique_ptr<TextureAtlasPage>> m_pages;
    int32_t m_pageWidth = 0;
    int32_t m_pageHeight = 0;
    int32_t m_padding = 0;
    AsciiString m_name;
    int32_t m_format = 0;
    Mutex m_mutex;
    bool m_closeFullPages = false;
    bool m_pvrtcReported = false;
};

// Writes an atlas file of the atlas's pages: the page images embedded as TEX
// when pageFileNames is null, else the given name for each page (the caller
// writes those files). False when a write failed; the file is then aborted.
bool WriteTextureAtlasFile(File& file, TextureAtlas& atlas, const std::vector<AsciiString>* pageFileNames);

}  // namespace Gantry
