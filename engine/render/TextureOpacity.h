// Which texels of an 8-bit RGBA texture have alpha 255, kept as runs per
// row, so a draw can ask whether every texel it may sample is opaque: such a
// draw with the plain alpha blend gives the same pixels without blending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Gantry {

class TextureOpacity {
public:
    // Runs beyond this many are not kept: a texture that scattered has no map.
    // A 2048 x 2048 sheet of packed sprites has a dozen runs a row.
    static constexpr size_t kMaxRuns = 32768;

    // How a sample past an edge reads the texture (the GL wrap it was made with).
    enum class Wrap : uint8_t { Repeat, ClampToEdge };

    // From rows of R, G, B, A bytes, tightly packed; null when the bytes are
    // short or the runs would pass kMaxRuns.
    static std::unique_ptr<TextureOpacity> FromRGBA8(const uint8_t* pixels, size_t byteCount, int width,
                                                     int height, Wrap wrapS, Wrap wrapT);

    // Builds a map from rows given a strip at a time, top to bottom, for a
    // texture whose pixels are never in memory whole.
    class Builder {
    public:
        Builder(int width, int height, Wrap wrapS, Wrap wrapT);
        // `rows` rows of R, G, B, A bytes, tightly packed; false once the map
        // is given up (too many runs, or more rows than the height).
        bool AddRows(const uint8_t* pixels, int rows);
        // The map once every row was added, else null.
        std::unique_ptr<TextureOpacity> Finish();

    private:
        std::unique_ptr<TextureOpacity> map_;
        int rowsAdded_ = 0;
        bool whole_ = true;
    };

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool IsWhollyOpaque() const { return whollyOpaque_; }
    // Every texel of columns x0..x1 and rows y0..y1 (inclusive) is opaque;
    // false when the rectangle leaves the texture.
    bool IsOpaque(int x0, int y0, int x1, int y1) const;
    // Every texel a bilinear or nearest sample anywhere in the texture
    // coordinate rectangle (u0, v0)-(u1, v1) may read is opaque, past the
    // edges as the wrap reads.
    bool SamplesOpaque(float u0, float v0, float u1, float v1) const;

private:
    TextureOpacity() = default;
    bool SamplesOpaqueUncached(float u0, float v0, float u1, float v1) const;

    // A draw asks each frame about the same rectangles: the answers are kept
    // in a small table indexed by a hash of the coordinates.
    struct Answer {
        float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
        bool known = false, opaque = false;
    };
    static constexpr size_t kAnswerSlots = 64;
    mutable Answer answers_[kAnswerSlots];

    int width_ = 0, height_ = 0;
    Wrap wrapS_ = Wrap::Repeat, wrapT_ = Wrap::Repeat;
    bool whollyOpaque_ = false;
    std::vector<uint32_t> rowStart_;  // height + 1 offsets into runs_
    std::vector<uint16_t> runs_;      // [begin, end) column pairs, ascending
};

}  // namespace Gantry
