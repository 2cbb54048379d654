/*
 * Fills and copies RGBA pixel images, paints text on them with FreeType and saves them as PNG
 * files through zlib. Text reaches the pixels through DrawLine, whether it comes from DrawCentred
 * or, broken into lines, from DrawWrapped. The painter's methods share one font face, and its
 * current pixel size decides what MeasureWidth returns, so the size must be set before measuring.
 * Saving stands apart from text: WritePng builds the whole file in memory from chunks before it
 * touches the disk.
 */
#include "Raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace PlaceholderArt {

// The one-pixel border takes three fifths of each channel, so 200 becomes 120. An image at most
// two pixels wide or high is all border.
void Raster::FillFramed(Rgb colour) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            uint8_t* p = At(x, y);
            p[0] = border ? static_cast<uint8_t>(colour.r * 3 / 5) : colour.r;
            p[1] = border ? static_cast<uint8_t>(colour.g * 3 / 5) : colour.g;
            p[2] = border ? static_cast<uint8_t>(colour.b * 3 / 5) : colour.b;
            p[3] = 255;
        }
    }
}

// Replaces target pixels, alpha included, without blending. Nothing is clipped here, so the caller
// picks a position where the picture fits; turned, it takes up height by width.
void Raster::CopyTo(Raster& to, int x, int y, bool turned) const {
    for (int sy = 0; sy < height; ++sy) {
        for (int sx = 0; sx < width; ++sx) {
            // A quarter turn clockwise: the upright image's left column becomes the top row.
            const int dx = turned ? x + (height - 1 - sy) : x + sx;
            // With height 3, source (0, 2) lands at (x, y) and source (0, 0) at (x + 2, y).
            const int dy = turned ? y + sx : y + sy;
            const uint8_t* s = At(sx, sy);
            std::copy(s, s + 4, to.At(dx, dy));
        }
    }
}

// The face goes first: closing the library also frees its faces, so the other order would release
// the face twice.
TextPainter::~TextPainter() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool TextPainter::Open(const std::string& fontPath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    // Stored before the font is tried, so the destructor still frees the library when the font
    // fails to load.
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) return false;
    face_ = face;
    return true;
}

// Sums the advances, held in 64ths of a pixel, as whole pixels at the face's current size. Each
// byte counts as one character code, and one that fails to load adds nothing.
int TextPainter::MeasureWidth(const std::string& text) {
    FT_Face face = static_cast<FT_Face>(face_);
    int width = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            width += static_cast<int>(face->glyph->advance.x >> 6);
    return width;
}

// The result is the size left set on the face. Size 6 is accepted even when the text is still too
// wide, which also ends the loop.
void TextPainter::FitSize(const std::string& text, int pixelSize, int room) {
    constexpr int kSmallest = 6;
    FT_Face face = static_cast<FT_Face>(face_);
    for (int size = std::max(pixelSize, kSmallest);; --size) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        if (size == kSmallest || MeasureWidth(text) <= room) break;
    }
}

void TextPainter::DrawCentred(Raster& image, const std::string& text, int pixelSize, Rgb background) {
    DrawLine(image, text, pixelSize, image.height / 2, background);
}

void TextPainter::DrawLine(Raster& image, const std::string& text, int pixelSize, int middleY,
                           Rgb background) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face || text.empty()) return;
    FitSize(text, pixelSize, image.width - 4);
    // The weights add up to 1000, so the result stays within 0 to 255. Background (200, 100, 50)
    // gives 124 and so white ink.
    const int luminance = (background.r * 299 + background.g * 587 + background.b * 114) / 1000;
    const uint8_t ink = luminance > 140 ? 0 : 255;
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(face->size->metrics.descender >> 6);
    // Measured after FitSize, since the width depends on the size chosen. Text still too wide
    // starts left of the image and loses both ends to the border test below.
    int penX = (image.width - MeasureWidth(text)) / 2;
    // FreeType's descender is normally negative. Ascender 15 and descender -4 put the baseline 5
    // below middleY, so the line spans from 10 above to 9 below.
    const int baseline = middleY + (ascender + descender) / 2;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = penX + g->bitmap_left + static_cast<int>(col);
                const int y = baseline - g->bitmap_top + static_cast<int>(row);
                // Keep the border: names never paint over it.
                if (x < 1 || y < 1 || x >= image.width - 1 || y >= image.height - 1) continue;
                const int cover = g->bitmap.buffer[row * g->bitmap.pitch + col];
                // Coverage mixes ink into the colour and leaves alpha alone: white at coverage 128
                // over 100 gives 177.
                uint8_t* p = image.At(x, y);
                for (int i = 0; i < 3; ++i)
                    p[i] = static_cast<uint8_t>((p[i] * (255 - cover) + ink * cover) / 255);
            }
        }
        penX += static_cast<int>(g->advance.x >> 6);
    }
}

// Fills each line with as many words as fit. A word too wide for the room gets its own line, which
// DrawLine then shrinks by itself.
void TextPainter::DrawWrapped(Raster& image, const std::string& text, int pixelSize, int top, int bottom,
                              Rgb background) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face || text.empty() || pixelSize <= 0) return;
    // Wrapping measures at this size, so all lines are settled before the first DrawLine, which
    // may change it.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    const int room = image.width - 4;
    std::vector<std::string> lines;
    std::string word;
    std::istringstream words(text);
    while (words >> word) {
        if (!lines.empty() && MeasureWidth(lines.back() + " " + word) <= room)
            lines.back() += " " + word;
        else
            lines.push_back(word);
    }
    const int advance = pixelSize + pixelSize / 4;
    // Centres the block between top and bottom. Three lines of size 16 between 0 and 100 are 20
    // apart, at 30, 50 and 70.
    int middle = (top + bottom) / 2 - advance * (static_cast<int>(lines.size()) - 1) / 2;
    for (const std::string& line : lines) {
        DrawLine(image, line, pixelSize, middle, background);
        middle += advance;
    }
}

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data but not the length,
// hence typeAt.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBE32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    PutBE32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string& path, const Raster& image) {
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(image.width * 4 + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);  // filter: none
        const uint8_t* row = image.At(0, y);
        rows.insert(rows.end(), row, row + image.width * 4);
    }
    // Goes in as the buffer's capacity and comes back as the bytes used, to which packed is then
    // cut.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    PutBE32(header, static_cast<uint32_t>(image.width));
    PutBE32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace

    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> file(kSignature, kSignature + sizeof kSignature);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});

    // Written beside the target and renamed when complete, so a failed write leaves no partial
    // file under the real name.
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Closing flushes buffered bytes and can fail too; it stands first so that the file is closed
    // even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace PlaceholderArt
