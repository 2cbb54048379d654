/*
 * Packs many small images into shared texture pages and finds them again by key, and reads and
 * writes whole sets of pages as files. AddImage offers an image to the pages in turn; a page finds
 * room in its tree of rectangles, copies the pixels into a memory buffer and notes which rows
 * changed. Textures are made or refreshed only by a later Upload, so a caller has to run it before
 * drawing with new images. Loading rebuilds the trees and keys first, then fills the page buffers,
 * then uploads. The atlas and its pages share one mutex, which has to allow the same thread to
 * take it again because locked methods call each other.
 */
#include "engine/render/TextureAtlas.h"

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureRegistry.h"
#include "engine/render/TextureWriter.h"

#include <algorithm>

namespace Gantry {

// ---------------------------------------------------------------------------
// Keys

AtlasKey AtlasKey::FromWords(uint32_t w0, uint32_t w1, uint32_t w2) {
    // The words are copied in the machine's own byte order, w0 in bytes 0 to 3, w1 in 4 to 7 and
    // w2 in 8 to 11.
    AtlasKey key;
    std::memcpy(key.bytes, &w0, 4);
    std::memcpy(key.bytes + 4, &w1, 4);
    std::memcpy(key.bytes + 8, &w2, 4);
    return key;
}

AtlasKey AtlasKey::FromName(const char* name) {
    return FromWords(name != nullptr ? HashName(name) : 0);
}

// An all-zero key means "no image": Insert takes a leaf with such a key as free, and Add and
// AddImage refuse it for an image.
bool AtlasKey::IsZero() const {
    for (uint8_t b : bytes) {
        if (b != 0) return false;
    }
    return true;
}

void AtlasKeyBuilder::Clear() {
    // The key has to be reset along with the count, because AppendBits only ORs bits in and would
    // mix with what an earlier key left behind.
    bitCount = 0;
    key = AtlasKey();
}

// Bits are taken lowest first from each input byte and land lowest first in the key, right after
// those already there. With bitCount at 6, appending the three bits 1, 0, 1 sets bit 6 of byte 0,
// leaves bit 7 alone and sets bit 0 of byte 1. Bits past kMaxBits are dropped without notice, so
// two keys that differ only there come out equal.
void AtlasKeyBuilder::AppendBits(const void* data, uint32_t n) {
    const auto* in = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < n && bitCount < kMaxBits; ++i, ++bitCount) {
        const uint32_t bit = (in[i >> 3] >> (i & 7)) & 1u;
        key.bytes[bitCount >> 3] |= static_cast<uint8_t>(bit << (bitCount & 7));
    }
}

void AtlasKeyBuilder::AppendValue(uint64_t value, uint32_t n) {
    uint8_t bytes[8];
    // Shifting the bytes out lowest first makes the low n bits of the value the ones appended,
    // whatever the machine's byte order.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    // The local array holds 64 bits, so a larger n would read past it.
    AppendBits(bytes, std::min<uint32_t>(n, 64));
}

// ---------------------------------------------------------------------------
// Formats

bool GetAtlasPageFormat(int32_t format, PixelFormat* descriptor, int32_t* bytesPerPixel) {
    // Local names for the channel codes used in the slots below.
    constexpr uint8_t A = 1, R = 2, G = 3, B = 4, L = 5;
    PixelFormat f;
    int32_t bpp = 0;
    switch (format) {
        case 0:
            f.slots[0] = {8, A};
            bpp = 1;
            break;
        case 1:
            f.packing = 0x10;
            f.slots[0] = {8, A};
            f.slots[1] = {8, L};
            bpp = 2;
            break;
        case 2:
            f.packing = 0x30;
            f.slots[0] = {8, A};
            f.slots[1] = {8, B};
            f.slots[2] = {8, G};
            f.slots[3] = {8, R};
            bpp = 4;
            break;
        case 3:
            // Four slots of 4 bits make 16 bits, hence 2 bytes per pixel.
            f.packing = 0x10;
            f.slots[0] = {4, A};
            f.slots[1] = {4, B};
            f.slots[2] = {4, G};
            f.slots[3] = {4, R};
            bpp = 2;
            break;
        case 4:
            f.packing = 0x20;
            f.slots[0] = {8, B};
            f.slots[1] = {8, G};
            f.slots[2] = {8, R};
            bpp = 3;
            break;
        case kAtlasFormatPvrtc:
            f.compression = 2;
            f.parameter = 4;
            f.slots[0] = {8, R};
            f.slots[1] = {8, G};
            f.slots[2] = {8, B};
            f.slots[3] = {8, A};
            bpp = 4;
            break;
        default:
            // Neither output is touched for an unknown format; both are optional, so a caller may
            // pass null for both just to test a format.
            return false;
    }
    if (descriptor != nullptr) *descriptor = f;
    if (bytesPerPixel != nullptr) *bytesPerPixel = bpp;
    return true;
}

// ---------------------------------------------------------------------------
// Pages

TextureAtlasPage::TextureAtlasPage(TextureAtlas* owner, int32_t pageWidth, int32_t pageHeight,
                                   int32_t pagePadding, int32_t pageFormat, bool makeRoot)
    : width(pageWidth), height(pageHeight), padding(pagePadding), format(pageFormat), atlas(owner) {
    // Zero bytes per pixel marks a page of unknown format, and Add refuses images for it.
    if (!GetAtlasPageFormat(format, nullptr, &bytesPerPixel)) bytesPerPixel = 0;
    mutex = owner != nullptr ? &owner->GetMutex() : nullptr;
    // The root starts as one free leaf covering the whole page. Pages read from a file are made
    // without it, since ReadPageRecord builds their nodes itself.
    if (makeRoot) {
        root = NewNode();
        root->x1 = width;
        root->y1 = height;
    }
}

TextureAtlasPage::~TextureAtlasPage() {
    // Texture and source go first, while the pixel buffer that the source points into still
    // exists; the buffer is a member and is freed after this body.
    texture = nullptr;
    source = nullptr;
    regions.clear();
}

// Nodes are held by pointer, so their addresses stay valid when the vector grows and can be kept
// in the tree, in regions and by callers. The index is the node's place in the vector, which is
// what files use to name children.
TextureAtlasNode* TextureAtlasPage::NewNode() {
    auto node = std::make_unique<TextureAtlasNode>();
    node->page = this;
    node->index = static_cast<int32_t>(nodes.size());
    nodes.push_back(std::move(node));
    return nodes.back().get();
}

SmartPtr<Texture> TextureAtlasPage::GetTexture() const {
    if (mutex == nullptr) return texture;
    // Upload may replace the texture on another thread, so the reference is copied under the atlas
    // mutex.
    MutexLock lock(*mutex);
    return texture;
}

void TextureAtlasPage::EnsurePixels() {
    if (pixels) return;
    const size_t bytes = PixelByteCount();
    // The trailing parentheses zero the buffer, so areas no image has covered, padding included,
    // start out as zero bytes.
    pixels.reset(new uint8_t[bytes > 0 ? bytes : 1]());
    // A texture made before this buffer no longer matches it. Dropping it makes the next Upload
    // send the whole page instead of single rows.
    texture = nullptr;
    dirty = true;
    TextureFormat description;
    GetAtlasPageFormat(format, &description.pixelFormat, nullptr);
    description.width = static_cast<uint16_t>(width);
    description.height = static_cast<uint16_t>(height);
    description.contentWidth = static_cast<uint32_t>(width);
    description.contentHeight = static_cast<uint32_t>(height);
    // The source refers to the page's own buffer, so whoever frees or replaces that buffer has to
    // update the source first, as Upload does.
    source = new MemoryBlockTextureSource(description, pixels.get(), bytes, false);
    source->SetDebugName(AsciiString("TextureAtlasPage"));
}

// Finds or cuts a free leaf of exactly w by h and returns it, or null when no leaf is large
// enough. The leaf is not marked as taken here: Add does that by setting its key.
TextureAtlasNode* TextureAtlasPage::Insert(int32_t w, int32_t h) {
    // Depth-first, child0 before child1, without recursion: trees read from
    // files or grown from many tiny images can be deep.
    std::vector<TextureAtlasNode*> stack;
    if (root != nullptr) stack.push_back(root);
    while (!stack.empty()) {
        TextureAtlasNode* node = stack.back();
        stack.pop_back();
        if (!node->IsLeaf()) {
            // The stack gives back the last node pushed, so child1 goes on first for child0 to be
            // visited first.
            if (node->child1 != nullptr) stack.push_back(node->child1);
            if (node->child0 != nullptr) stack.push_back(node->child0);
            continue;
        }
        const int32_t nw = node->x1 - node->x0, nh = node->y1 - node->y0;
        // A leaf with a key already holds an image; a free one has to be large enough both ways.
        if (!node->key.IsZero() || nw < w || nh < h) continue;
        // Splitting a fitting leaf always ends in child0 being an exact fit.
        for (;;) {
            const int32_t cw = node->x1 - node->x0, ch = node->y1 - node->y0;
            if (cw == w && ch == h) break;
            TextureAtlasNode* a = NewNode();
            TextureAtlasNode* b = NewNode();
            // The cut goes across the direction with more room to spare, which leaves the larger
            // remainder in one piece. For 20 x 12 in a free 256 x 256 leaf, dw is 236 and dh is
            // 244, so the first cut gives a 256 x 12 strip above a free 256 x 244 leaf. In the
            // strip dh is 0, so the second cut splits off 20 x 12 exactly. Each cut makes one side
            // exact, so two are enough.
            const int32_t dw = cw - w, dh = ch - h;
            if (dw <= dh) {
                a->x0 = node->x0, a->y0 = node->y0, a->x1 = node->x1, a->y1 = node->y0 + h;
                b->x0 = node->x0, b->y0 = node->y0 + h, b->x1 = node->x1, b->y1 = node->y1;
            } else {
                a->x0 = node->x0, a->y0 = node->y0, a->x1 = node->x0 + w, a->y1 = node->y1;
                b->x0 = node->x0 + w, b->y0 = node->y0, b->x1 = node->x1, b->y1 = node->y1;
            }
            node->child0 = a;
            node->child1 = b;
            node = a;
        }
        return node;
    }
    return nullptr;
}

// Places one image in this page and returns its node, or null when the page is closed, the
// arguments are unusable or no room is left. It takes no lock; AddImage calls it with the atlas
// mutex held.
TextureAtlasNode* TextureAtlasPage::Add(const void* data, int32_t w, int32_t h, const AtlasKey& key) {
    if (w < 1 || h < 1 || w > width || h > height || closed || key.IsZero() || bytesPerPixel == 0)
        return nullptr;
    // An image as wide or as high as the page has no neighbour on that axis and goes in without
    // padding there. With padding 1 on a 256 wide page, a width of 256 fits, while 255 would need
    // 257 and is refused.
    const int32_t padX = w == width ? 0 : padding;
    const int32_t padY = h == height ? 0 : padding;
    // The sums are made in 64 bits so a huge padding cannot overflow; once they pass, the int32_t
    // sums given to Insert are in range too.
    if (int64_t(w) + 2 * int64_t(padX) > width || int64_t(h) + 2 * int64_t(padY) > height) return nullptr;
    TextureAtlasNode* node = Insert(w + 2 * padX, h + 2 * padY);
    if (node == nullptr) return nullptr;

    EnsurePixels();
    dirty = true;
    // The changed rows are a half-open range, empty when bottom is not below top. It grows to
    // cover both areas: rows 0 to 12 and then 40 to 60 become 0 to 60, and the untouched rows
    // between go up again unchanged.
    if (changedBottom <= changedTop) {
        changedTop = node->y0, changedBottom = node->y1;
    } else {
        changedTop = std::min(changedTop, node->y0), changedBottom = std::max(changedBottom, node->y1);
    }
    node->key = key;
    // The node keeps the image's size without padding, while its rectangle x0..x1, y0..y1 includes
    // it.
    node->width = w;
    node->height = h;
    const float pw = static_cast<float>(width), ph = static_cast<float>(height);
    // Texture coordinates skip the padding. A 20 wide image in a leaf at x0 = 0 with padding 1 on
    // a 256 wide page gets uMin 1/256 and uMax 21/256.
    node->uMin = static_cast<float>(node->x0 + padX) / pw;
    node->vMin = static_cast<float>(node->y0 + padY) / ph;
    node->uMax = node->uMin + static_cast<float>(w) / pw;
    node->vMax = node->vMin + static_cast<float>(h) / ph;

    // Null data reserves the place and its coordinates but leaves the buffer as it is there.
    if (data != nullptr) {
        // The incoming rows are tightly packed at the image's width, while rows in the page are a
        // full page width apart, so they are copied one by one.
        const size_t rowBytes = size_t(w) * size_t(bytesPerPixel);
        const size_t stride = size_t(width) * size_t(bytesPerPixel);
        const auto* in = static_cast<const uint8_t*>(data);
        uint8_t* out =
            pixels.get() + size_t(node->y0 + padY) * stride + size_t(node->x0 + padX) * bytesPerPixel;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * stride, in + size_t(y) * rowBytes, rowBytes);
    }
    regions.emplace(key, node);
    return node;
}

void TextureAtlasPage::Upload() {
    if (!dirty) return;
    dirty = false;
    // The range is taken and reset before uploading, so the next Add starts a fresh one.
    const int32_t top = changedTop, bottom = changedBottom;
    changedTop = changedBottom = 0;
    // A new glyph touches a few rows of a page: those go up in place rather
    // than the whole page into a new texture.
    auto* current = dynamic_cast<Texture2D*>(texture.Get());
    PixelFormat pixelFormat;
    // Replacing rows needs a live texture of the page's size, a buffer and a range that is not
    // empty. A freshly loaded page or one whose texture was released fails this and gets a whole
    // new texture, as does one where ReplaceRows returns false.
    const bool rowsOnly =
        current != nullptr && pixels && bottom > top && current->GetWidth() == width &&
        current->GetHeight() == height && GetAtlasPageFormat(format, &pixelFormat, nullptr) &&
        current->ReplaceRows(top, bottom - top, pixels.get() + size_t(top) * RowBytes(), pixelFormat);
    if (!rowsOnly) texture = Texture2D::Create(source.Get(), 0, 1);
    // A closed page takes no more images, so its memory copy is given up once its pixels have gone
    // to the texture.
    if (closed && pixels) {
        // The texture has its pixels now; the source must not keep pointing
        // at the freed buffer (a later reload finds no image instead).
        if (source) source->SetData(nullptr, 0, false);
        pixels.reset();
    }
}

// ---------------------------------------------------------------------------
// Atlas

TextureAtlas::TextureAtlas(int32_t pageWidth, int32_t pageHeight, int32_t padding, int32_t format,
                           bool closeFullPages)
    : m_pageWidth(pageWidth),
      m_pageHeight(pageHeight),
      m_padding(padding < 0 ? 0 : padding),
      m_format(format),
      m_closeFullPages(closeFullPages) {}

TextureAtlas::~TextureAtlas() {
    Clear();
}

// With a page size of zero AddImage refuses every image, until a load sets the size again. Pages
// that exist keep their own size and contents.
void TextureAtlas::ResetPageSize() {
    MutexLock lock(m_mutex);
    m_pageWidth = 0;
    m_pageHeight = 0;
}

// Takes no lock itself; AddImage calls it with the mutex held.
TextureAtlasPage* TextureAtlas::MakePage() {
    m_pages.push_back(
        std::make_unique<TextureAtlasPage>(this, m_pageWidth, m_pageHeight, m_padding, m_format));
    return m_pages.back().get();
}

// Returns the node of the placed image, or null if it cannot be placed. The node belongs to its
// page and stays valid until Clear or a new load destroys the pages. The same key is not looked
// for first: a caller that wants to reuse an image asks FindImage before adding.
TextureAtlasNode* TextureAtlas::AddImage(const void* pixels, int32_t w, int32_t h, const AtlasKey& key) {
    MutexLock lock(m_mutex);
    if (w < 1 || h < 1 || w > m_pageWidth || h > m_pageHeight || key.IsZero()) return nullptr;
    if (m_format == kAtlasFormatPvrtc || !GetAtlasPageFormat(m_format, nullptr, nullptr)) {
        // The flag keeps this to one warning per atlas, since a caller may try again for each
        // image.
        if (!m_pvrtcReported) {
            m_pvrtcReported = true;
            WarningPrint("texture atlas: images cannot be added to pages of format %d\n", m_format);
        }
        return nullptr;
    }
    // An image that does not fit an empty page with its padding would only
    // add an empty page (and close the others) before failing.
    const int32_t padX = w == m_pageWidth ? 0 : m_padding;
    const int32_t padY = h == m_pageHeight ? 0 : m_padding;
    if (int64_t(w) + 2 * int64_t(padX) > m_pageWidth || int64_t(h) + 2 * int64_t(padY) > m_pageHeight)
        return nullptr;
    // Older pages are tried first, so gaps left in them are filled before a new page is made.
    for (auto& page : m_pages) {
        if (TextureAtlasNode* node = page->Add(pixels, w, h, key)) return node;
    }
    // Closed pages refuse later images even if a small one would still fit; in return they can
    // drop their buffers on upload. This comes before MakePage so that the new page stays open.
    if (m_closeFullPages) {
        for (auto& page : m_pages) page->closed = true;
    }
    TextureAtlasPage* page = MakePage();
    page->EnsurePixels();
    // The padding check above has made sure that an empty page has room for the image.
    return page->Add(pixels, w, h, key);
}

// Pages are searched in order, so a key present in several pages gives the node of the earliest
// one.
TextureAtlasNode* TextureAtlas::FindImage(const AtlasKey& key) {
    MutexLock lock(m_mutex);
    for (auto& page : m_pages) {
        auto it = page->regions.find(key);
        if (it != page->regions.end()) return it->second;
    }
    return nullptr;
}

void TextureAtlas::Upload() {
    MutexLock lock(m_mutex);
    for (auto& page : m_pages) page->Upload();
}

void TextureAtlas::ReleaseTextures() {
    MutexLock lock(m_mutex);
    for (auto& page : m_pages) {
        page->texture = nullptr;
        // Marking the page dirty makes the next Upload build its texture again; without it Upload
        // would return early and leave the page without one.
        page->dirty = true;
    }
}

// Destroys the pages, and with them the nodes handed out by AddImage and FindImage. Page size,
// padding and format stay, so new images can be added afterwards.
void TextureAtlas::Clear() {
    MutexLock lock(m_mutex);
    ReleaseTextures();
    m_pages.clear();
}

// The page has to be alive still; null gives a null texture. The returned reference is taken under
// the lock, as in the page's GetTexture.
SmartPtr<Texture> TextureAtlas::GetPageTexture(const TextureAtlasPage* page) {
    MutexLock lock(m_mutex);
    return page != nullptr ? page->texture : nullptr;
}

size_t TextureAtlas::GetPageCount() {
    MutexLock lock(m_mutex);
    return m_pages.size();
}

// Null for an index past the end. The lock covers only the lookup: a caller that goes on to use
// the page alongside other threads holds GetMutex itself, as WriteTextureAtlasFile does.
TextureAtlasPage* TextureAtlas::GetPage(size_t index) {
    MutexLock lock(m_mutex);
    return index < m_pages.size() ? m_pages[index].get() : nullptr;
}

// ---------------------------------------------------------------------------
// Atlas files

namespace {

constexpr int32_t kMaxPageSide = 4096;
// Pixel memory an atlas file may ask for in all its pages together.
constexpr uint64_t kMaxPageBytes = 256ull << 20;
// Seventeen fields of 4 bytes: six for size and rectangle, eight floats, then the index and two
// children.
constexpr uint32_t kNodeRecordBytes = 68;
constexpr uint32_t kKeyLength = 12;

// A node as read, with its children still as indices: a child may come later in the file than its
// parent, so pointers can be set only once all nodes exist. A negative index means no child.
struct NodeRecord {
    TextureAtlasNode node;
    int32_t child0 = -1;
    int32_t child1 = -1;
};

bool FailAtlas(AsciiString* error, const char* text) {
    *error = text;
    return false;
}

// Reads one page record into the page; false with a reason for anything a
// valid file never holds.
bool ReadPageRecord(BinaryReader& in, TextureAtlasPage& page, AsciiString* error) {
    const uint32_t nodeCount = in.ReadUInt32();
    if (in.IsAtEnd()) return FailAtlas(error, "short page record");
    if (nodeCount == 0) return FailAtlas(error, "page without a root node");
    // Dividing the bytes left, rather than multiplying the count, cannot overflow, and it bounds
    // the allocations below by the real size of the file.
    if (nodeCount > in.GetRemaining() / kNodeRecordBytes)
        return FailAtlas(error, "node count beyond the file");
    std::vector<NodeRecord> records(nodeCount);
    std::vector<uint8_t> seen(nodeCount, 0);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        NodeRecord r;
        TextureAtlasNode& n = r.node;
        n.width = in.ReadInt32();
        n.height = in.ReadInt32();
        n.x0 = in.ReadInt32();
        n.y0 = in.ReadInt32();
        n.x1 = in.ReadInt32();
        n.y1 = in.ReadInt32();
        n.uMin = in.ReadFloat();
        n.vMin = in.ReadFloat();
        n.uMax = in.ReadFloat();
        n.vMax = in.ReadFloat();
        n.userVector0.x = in.ReadFloat();
        n.userVector0.y = in.ReadFloat();
        n.userVector1.x = in.ReadFloat();
        n.userVector1.y = in.ReadFloat();
        n.index = in.ReadInt32();
        r.child0 = in.ReadInt32();
        r.child1 = in.ReadInt32();
        if (n.index < 0 || uint32_t(n.index) >= nodeCount) return FailAtlas(error, "node index out of range");
        // With nodeCount records, each index in range and none used twice, every slot of records
        // is filled when the loop ends.
        if (seen[size_t(n.index)]++) return FailAtlas(error, "two nodes with one index");
        if (r.child0 >= int32_t(nodeCount) || r.child1 >= int32_t(nodeCount))
            return FailAtlas(error, "child index out of range");
        // Insert and the tree walk below treat a node as either a leaf or a parent of two, so one
        // child alone is refused.
        if ((r.child0 < 0) != (r.child1 < 0)) return FailAtlas(error, "node with a single child");
        // Rectangles are where pixels get written: they must lie in the page.
        if (n.x0 < 0 || n.y0 < 0 || n.x0 > n.x1 || n.y0 > n.y1 || n.x1 > page.width || n.y1 > page.height)
            return FailAtlas(error, "node rectangle outside the page");
        // Stored by the node's own index, not by its order in the file, so that child and key
        // indices can be used directly.
        records[size_t(n.index)] = r;
    }

    page.nodes.clear();
    page.nodes.reserve(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        TextureAtlasNode* n = page.NewNode();
        *n = records[i].node;
        // The assignment above overwrote what NewNode had set, so the page pointer has to be put
        // back.
        n->page = &page;
        n->child0 = nullptr;
        n->child1 = nullptr;
    }
    // A second pass, because a child's index may be higher than its parent's.
    for (uint32_t i = 0; i < nodeCount; ++i) {
        if (records[i].child0 >= 0) {
            page.nodes[i]->child0 = page.nodes[size_t(records[i].child0)].get();
            page.nodes[i]->child1 = page.nodes[size_t(records[i].child1)].get();
        }
    }
    // The tree below the root must be a tree: a node reached twice (a cycle
    // or a shared child) would make placement loop or hand one rectangle out twice.
    std::vector<uint8_t> visited(nodeCount, 0);
    // Node 0 is the root. If it named itself as a child, it would be popped a second time with its
    // visited mark set, and the page would be refused.
    std::vector<TextureAtlasNode*> stack{page.nodes[0].get()};
    while (!stack.empty()) {
        TextureAtlasNode* n = stack.back();
        stack.pop_back();
        if (visited[size_t(n->index)]++) return FailAtlas(error, "node tree has a cycle or a shared node");
        if (n->child0 != nullptr) {
            stack.push_back(n->child0);
            stack.push_back(n->child1);
        }
    }
    page.root = page.nodes[0].get();
    page.loadedNodeCount = nodeCount;

    const uint32_t keyCount = in.ReadUInt32();
    if (in.IsAtEnd()) return FailAtlas(error, "short page record");
    // The shortest key record is 5 bytes: a length byte of zero and a 4-byte node index.
    if (keyCount > in.GetRemaining() / 5) return FailAtlas(error, "key count beyond the file");
    for (uint32_t i = 0; i < keyCount; ++i) {
        const uint8_t length = in.ReadUInt8();
        if (length > kKeyLength) return FailAtlas(error, "key longer than 12 bytes");
        AtlasKey key;
        in.ReadBytes(key.bytes, length);
        const int32_t index = in.ReadInt32();
        if (in.IsAtEnd()) return FailAtlas(error, "short key record");
        if (index < 0 || uint32_t(index) >= nodeCount)
            return FailAtlas(error, "key names a node out of range");
        if (key.IsZero()) continue;  // marks a free region, never an image
        // Setting the key marks the node as taken, so Insert will not hand out its rectangle again
        // after loading.
        TextureAtlasNode* node = page.nodes[size_t(index)].get();
        node->key = key;
        page.regions.emplace(key, node);
    }
    return true;
}

// Copies the image's level 0 into the page's pixels byte for byte, converted
// to the page format when it is stored in another. A level larger than the
// page gives only the page's bytes: the buffer holds no more.
bool FillPage(TextureAtlasPage& page, TextureSource* source, AsciiString* error) {
    // The lock has to last until the copy below is done, since image may point at what it holds.
    TextureImageLock lock(source);
    const TextureImage* image = lock.GetImage();
    if (image == nullptr) return FailAtlas(error, "page image unreadable");
    PixelFormat pageFormat;
    GetAtlasPageFormat(page.format, &pageFormat, nullptr);
    std::unique_ptr<TextureImage> converted;
    // The pixels are copied without looking at them, so their layout has to match the page format
    // first.
    if (image->Format.pixelFormat != pageFormat) {
        converted.reset(ConvertImage(*image, pageFormat));
        if (!converted)
            return FailAtlas(error, "page image in a format that cannot be converted to the page's");
        image = converted.get();
    }
    size_t size = 0;
    const uint8_t* data = image->GetLevelData(0, 0, &size);
    // A page from a file has no buffer yet; this makes a zeroed one and the source over it. Bytes
    // that a smaller image does not cover stay zero.
    page.EnsurePixels();
    if (data != nullptr) std::memcpy(page.pixels.get(), data, std::min(size, page.PixelByteCount()));
    page.source->Update(page.pixels.get(), page.PixelByteCount(), false);
    return true;
}

}  // namespace

bool TextureAtlas::LoadFromFile(File& file) {
    // A file that cannot be read empties the atlas as well, so after any failed load no pages of
    // an earlier one remain.
    if (!file.ReadAll()) {
        MutexLock lock(m_mutex);
        Clear();
        m_name = AsciiString();
        WarningPrint("texture atlas %s: cannot read the file\n", file.GetPath().CStr());
        return false;
    }
    return LoadFromMemory(file.GetData(), file.GetSize(), file.GetPath());
}

bool TextureAtlas::LoadFromMemory(const uint8_t* data, uint32_t size, const AsciiString& path) {
    MutexLock lock(m_mutex);
    Clear();  // pages of an earlier load would otherwise mix with these
    m_name = path;
    AsciiString error;
    const bool ok = data != nullptr ? ReadFile(data, size, &error) : FailAtlas(&error, "empty file");
    if (!ok) {
        WarningPrint("texture atlas %s: %s\n", m_name.CStr(), error.CStr());
        // ReadFile may have added some pages before it failed; they are dropped so that no
        // half-read atlas is left.
        Clear();
        m_name = AsciiString();
        return false;
    }
    Upload();
    return true;
}

// Reads a header, then the node and key records of all pages, then one image or image name per
// page in the same order. The caller holds the mutex, has emptied the atlas and clears it again on
// false.
bool TextureAtlas::ReadFile(const uint8_t* data, uint32_t size, AsciiString* error) {
    BinaryReader in(data, size, kEndianNative);
    const int32_t pageWidth = in.ReadInt32();
    const int32_t pageHeight = in.ReadInt32();
    const int32_t padding = in.ReadInt32();
    const int32_t format = in.ReadInt32();
    const bool embedded = in.ReadUInt8() != 0;
    const uint32_t pageCount = in.ReadUInt32();
    if (in.IsAtEnd()) return FailAtlas(error, "short header");
    if (pageWidth < 1 || pageHeight < 1 || pageWidth > kMaxPageSide || pageHeight > kMaxPageSide)
        return FailAtlas(error, "page size out of range");
    if (format == kAtlasFormatPvrtc)
        return FailAtlas(error, "PVRTC pages (format 5) cannot be decoded on this machine");
    int32_t bpp = 0;
    if (!GetAtlasPageFormat(format, nullptr, &bpp)) return FailAtlas(error, "unknown page format");
    // A page takes at least 76 bytes: its node count, its key count and one node record. With 760
    // bytes left, at most 10 pages are believed.
    if (pageCount > in.GetRemaining() / (8 + kNodeRecordBytes))
        return FailAtlas(error, "page count beyond the file");
    // A 4096 x 4096 page at 4 bytes per pixel takes 64 MiB, so four of them just reach the limit
    // and a fifth is refused.
    if (uint64_t(pageCount) * uint64_t(pageWidth) * uint64_t(pageHeight) * uint64_t(bpp) > kMaxPageBytes)
        return FailAtlas(error, "pages too large");
    // Set before the pages are made, since they are built from these members.
    m_pageWidth = pageWidth;
    m_pageHeight = pageHeight;
    m_padding = padding < 0 ? 0 : padding;
    m_format = format;

    for (uint32_t i = 0; i < pageCount; ++i) {
        m_pages.push_back(
            std::make_unique<TextureAtlasPage>(this, m_pageWidth, m_pageHeight, m_padding, m_format, false));
        if (!ReadPageRecord(in, *m_pages.back(), error)) return false;
        m_pages.back()->dirty = true;
    }

    AsciiString folder;
    // The later of the two separators ends the folder, which keeps it: "ui/fonts/a.bin" gives
    // "ui/fonts/". Without a separator the folder stays empty and image names are used as they
    // stand.
    const int32_t slash = std::max(m_name.FindLastChar('/'), m_name.FindLastChar('\\'));
    if (slash >= 0) folder = m_name.Substring(0, slash + 1);
    for (auto& page : m_pages) {
        if (embedded) {
            const uint32_t length = in.ReadUInt32();
            if (in.IsAtEnd() || length > in.GetRemaining())
                return FailAtlas(error, "embedded page image beyond the file");
            auto* block = new uint8_t[length > 0 ? length : 1];
            std::memcpy(block, in.GetCursor(), length);
            in.Skip(length);
            SmartPtr<TextureSource> source = CreateMemoryTextureSource(block, length);
            if (!FillPage(*page, source.Get(), error)) return false;
        } else {
            AsciiString name;
            const uint32_t length = in.ReadUInt32();
            if (in.IsAtEnd() || length > in.GetRemaining())
                return FailAtlas(error, "page image name beyond the file");
            name.Assign(reinterpret_cast<const char*>(in.GetCursor()), length);
            in.Skip(length);
            // The folder already ends in a separator, so one at the front of the name is dropped:
            // "ui/" and "/page0.tex" join to "ui/page0.tex".
            if (!name.IsEmpty() && (name[0] == '/' || name[0] == '\\')) name = name.Substring(1);
            AsciiString path = folder;
            path.Append(name);
            SmartPtr<TextureSource> source = LoadTextureSource(path);
            if (!source) return FailAtlas(error, "page image file missing");
            if (!FillPage(*page, source.Get(), error)) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing

bool WriteTextureAtlasFile(File& file, TextureAtlas& atlas, const std::vector<AsciiString>* pageFileNames) {
    if (!file.IsWriteMode() || !file.IsOpen()) return false;
    // Held to the end, so that the page count, nodes and pixels written all belong to one state of
    // the atlas.
    MutexLock lock(atlas.GetMutex());
    const size_t pageCount = atlas.GetPageCount();
    if (pageFileNames != nullptr && pageFileNames->size() != pageCount) return false;
    BinaryWriter out(4096, kEndianNative);
    out.WriteInt32(atlas.GetPageWidth());
    out.WriteInt32(atlas.GetPageHeight());
    out.WriteInt32(atlas.GetPadding());
    out.WriteInt32(atlas.GetFormat());
    const uint8_t embedded = pageFileNames == nullptr ? 1 : 0;
    out.WriteBytes(&embedded, 1);
    out.WriteUInt32(static_cast<uint32_t>(pageCount));
    for (size_t p = 0; p < pageCount; ++p) {
        TextureAtlasPage& page = *atlas.GetPage(p);
        out.WriteUInt32(static_cast<uint32_t>(page.nodes.size()));
        // The number of keys stands before the keys in the file, so it is counted while the nodes
        // are written.
        uint32_t keyCount = 0;
        for (const auto& n : page.nodes) {
            out.WriteInt32(n->width);
            out.WriteInt32(n->height);
            out.WriteInt32(n->x0);
            out.WriteInt32(n->y0);
            out.WriteInt32(n->x1);
            out.WriteInt32(n->y1);
            for (float v : {n->uMin, n->vMin, n->uMax, n->vMax, n->userVector0.x, n->userVector0.y,
                            n->userVector1.x, n->userVector1.y})
                out.WriteFloat(v);
            out.WriteInt32(n->index);
            out.WriteInt32(n->child0 != nullptr ? n->child0->index : -1);
            out.WriteInt32(n->child1 != nullptr ? n->child1->index : -1);
            if (!n->key.IsZero()) ++keyCount;
        }
        out.WriteUInt32(keyCount);
        for (const auto& n : page.nodes) {
            if (n->key.IsZero()) continue;
            // Keys are written at their full 12 bytes, though the reader also takes shorter ones.
            const uint8_t length = kKeyLength;
            out.WriteBytes(&length, 1);
            out.WriteBytes(n->key.bytes, kKeyLength);
            out.WriteInt32(n->index);
        }
    }
    // A second loop, because the images follow the records of all pages.
    for (size_t p = 0; p < pageCount; ++p) {
        TextureAtlasPage& page = *atlas.GetPage(p);
        if (pageFileNames != nullptr) {
            const AsciiString& name = (*pageFileNames)[p];
            out.WriteString(name.CStr(), name.Length());
            continue;
        }
        // A closed page that was uploaded has given its pixels back.
        if (!page.pixels) {
            file.Abort();
            return false;
        }
        ViewTextureImage image;
        GetAtlasPageFormat(page.format, &image.Format.pixelFormat, nullptr);
        image.Format.width = static_cast<uint16_t>(page.width);
        image.Format.height = static_cast<uint16_t>(page.height);
        image.Format.contentWidth = static_cast<uint32_t>(page.width);
        image.Format.contentHeight = static_cast<uint32_t>(page.height);
        // The view points straight at the page's buffer, which the held mutex keeps in place
        // during encoding.
        image.Data = page.pixels.get();
        image.Size = page.PixelByteCount();
        std::vector<uint8_t> tex;
        if (!EncodeTextureImage(image, &tex)) {
            file.Abort();
            return false;
        }
        out.WriteUInt32(static_cast<uint32_t>(tex.size()));
        out.WriteBytes(tex.data(), tex.size());
    }
    // Everything was gathered in memory and goes out in this one call, so a page that failed above
    // has put nothing into the file.
    if (!file.Write(out.GetData(), out.GetSize())) {
        file.Abort();
        return false;
    }
    return true;
}

}  // namespace Gantry
