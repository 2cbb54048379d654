/*
 * Records the columns with alpha 255 as runs per row and answers whether a rectangle lies wholly
 * inside them. The Builder collects runs strip by strip and gives up the finished map in Finish;
 * FromRGBA8 takes the same path with a single strip. SamplesOpaque turns texture coordinates into
 * texel ranges, folds them into the texture by the wrap mode and passes each piece to IsOpaque.
 * Its answers are cached in the map without a lock, so threads must not query one map at the same
 * time.
 */
#include "engine/render/TextureOpacity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gantry {

std::unique_ptr<TextureOpacity> TextureOpacity::FromRGBA8(const uint8_t* pixels, size_t byteCount, int width,
                                                          int height, Wrap wrapS, Wrap wrapT) {
    if (pixels == nullptr || width <= 0 || height <= 0) return nullptr;
    // Dividing avoids an overflow in width * height * 4: 100 bytes at width 5 hold 5 rows.
    if (byteCount / 4 / static_cast<size_t>(width) < static_cast<size_t>(height)) return nullptr;
    Builder builder(width, height, wrapS, wrapT);
    if (!builder.AddRows(pixels, height)) return nullptr;
    return builder.Finish();
}

TextureOpacity::Builder::Builder(int width, int height, Wrap wrapS, Wrap wrapT) {
    // A run's end may equal the width and is stored in 16 bits, hence the limit. A refused size
    // leaves no map, so AddRows then returns false and Finish null.
    if (width <= 0 || height <= 0 || width > 0xFFFF) return;
    map_.reset(new TextureOpacity);
    map_->width_ = width;
    map_->height_ = height;
    map_->wrapS_ = wrapS;
    map_->wrapT_ = wrapT;
    map_->rowStart_.reserve(static_cast<size_t>(height) + 1);
}

// Any failure discards the map for good: later calls fail too, and Finish returns null.
bool TextureOpacity::Builder::AddRows(const uint8_t* pixels, int rows) {
    if (!map_) return false;
    if (pixels == nullptr || rows < 0 || rows > map_->height_ - rowsAdded_) {
        map_.reset();
        return false;
    }
    const int width = map_->width_;
    std::vector<uint16_t>& runs = map_->runs_;
    for (int y = 0; y < rows; ++y) {
        map_->rowStart_.push_back(static_cast<uint32_t>(runs.size()));
        const uint8_t* alpha = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4 + 3;
        int x = 0;
        while (x < width) {
            while (x < width && alpha[size_t(x) * 4] != 255) ++x;
            if (x == width) break;
            // Runs are as long as possible, with at least one other texel between neighbours:
            // alphas 255, 255, 0, 255 are stored as 0, 2, 3, 4.
            const int begin = x;
            while (x < width && alpha[size_t(x) * 4] == 255) ++x;
            if (runs.size() / 2 >= kMaxRuns) {
                map_.reset();
                return false;
            }
            runs.push_back(static_cast<uint16_t>(begin));
            runs.push_back(static_cast<uint16_t>(x));
        }
        const uint32_t first = map_->rowStart_.back();
        // Stays true only while each row is a single run from 0 to the width. The count is tested
        // first because a row without runs has no entries to read.
        whole_ = whole_ && runs.size() - first == 2 && runs[first] == 0 && runs[first + 1] == width;
    }
    rowsAdded_ += rows;
    return true;
}

std::unique_ptr<TextureOpacity> TextureOpacity::Builder::Finish() {
    if (!map_ || rowsAdded_ != map_->height_) {
        map_.reset();
        return nullptr;
    }
    // The closing offset gives the last row an end, so IsOpaque can read rowStart_[y + 1] for any
    // row.
    map_->rowStart_.push_back(static_cast<uint32_t>(map_->runs_.size()));
    map_->whollyOpaque_ = whole_;
    map_->runs_.shrink_to_fit();
    return std::move(map_);
}

bool TextureOpacity::IsOpaque(int x0, int y0, int x1, int y1) const {
    if (x0 > x1 || y0 > y1 || x0 < 0 || y0 < 0 || x1 >= width_ || y1 >= height_) return false;
    if (whollyOpaque_) return true;
    for (int y = y0; y <= y1; ++y) {
        // The run holding x0 is the last one that begins at or before it.
        const uint16_t* begin = runs_.data() + rowStart_[size_t(y)];
        const uint16_t* end = runs_.data() + rowStart_[size_t(y) + 1];
        size_t lo = 0, hi = static_cast<size_t>(end - begin) / 2;
        // Ends with lo as the number of runs beginning at or before x0. For runs [0, 2) and [3, 4)
        // and x0 = 3, lo is 2 and the second run is tested.
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (begin[mid * 2] <= x0) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        if (lo == 0) return false;
        const uint16_t* run = begin + (lo - 1) * 2;
        // Since neighbouring runs never touch, the span must fit in this one run; the end is
        // exclusive and so must be greater than x1. This also catches an x0 past the run's end.
        if (run[1] <= x1) return false;
    }
    return true;
}

bool TextureOpacity::SamplesOpaque(float u0, float v0, float u1, float v1) const {
    if (whollyOpaque_) return true;
    const float key[4] = {u0, v0, u1, v1};
    uint32_t bits[4];
    std::memcpy(bits, key, sizeof(bits));
    uint32_t hash = 2166136261u;
    for (uint32_t b : bits) hash = (hash ^ b) * 16777619u;
    Answer& answer = answers_[(hash ^ (hash >> 16)) % kAnswerSlots];
    // The full coordinates are compared, so two rectangles sharing a slot only replace each other
    // and cannot take each other's answer. The comparison reads 16 bytes from u0 on, so the four
    // floats must stay together and in this order in Answer.
    if (answer.known && std::memcmp(&answer.u0, key, sizeof(key)) == 0) return answer.opaque;
    answer = {u0, v0, u1, v1, true, SamplesOpaqueUncached(u0, v0, u1, v1)};
    return answer.opaque;
}

namespace {

// The texels from first to last (inclusive, any integers) as at most two
// ranges inside 0..size-1, as the wrap reads them; the count of ranges.
int WrapRange(int64_t first, int64_t last, int size, TextureOpacity::Wrap wrap, int ranges[2][2]) {
    // A range wholly outside collapses to the edge texel: 5..6 in a size of 4 becomes 3..3.
    if (wrap == TextureOpacity::Wrap::ClampToEdge) {
        ranges[0][0] = static_cast<int>(std::clamp<int64_t>(first, 0, size - 1));
        ranges[0][1] = static_cast<int>(std::clamp<int64_t>(last, 0, size - 1));
        return 1;
    }
    // Taking long ranges out here leaves ones shorter than the texture, which can cross its edge
    // once at most.
    if (last - first + 1 >= size) {
        ranges[0][0] = 0, ranges[0][1] = size - 1;
        return 1;
    }
    // The remainder of a negative number is negative, so the size is added before the second one.
    // For -1..1 in a size of 8, begin is 7 and end 9, giving 7..7 and 0..1.
    const int64_t begin = ((first % size) + size) % size, end = begin + (last - first);
    if (end < size) {
        ranges[0][0] = static_cast<int>(begin), ranges[0][1] = static_cast<int>(end);
        return 1;
    }
    ranges[0][0] = static_cast<int>(begin), ranges[0][1] = size - 1;
    ranges[1][0] = 0, ranges[1][1] = static_cast<int>(end - size);
    return 2;
}

}  // namespace

bool TextureOpacity::SamplesOpaqueUncached(float u0, float v0, float u1, float v1) const {
    // NaN and infinity have no texel range; answering false keeps the draw blended.
    if (!(std::isfinite(u0) && std::isfinite(v0) && std::isfinite(u1) && std::isfinite(v1))) return false;
    if (u0 > u1) std::swap(u0, u1);
    if (v0 > v1) std::swap(v0, v1);
    // A sample at s reads texels floor(s - 0.5) and the one after; the slack
    // covers the rounding of the interpolated coordinates.
    constexpr double kSlack = 1.0 / 64.0, kFar = 1e9;
    // The clamp keeps huge coordinates within what the integer conversion can hold. At size 4,
    // coordinates 0.25 to 0.75 give texels 0 to 3.
    auto first = [&](float t, int size) {
        return static_cast<int64_t>(std::floor(std::clamp(double(t) * size - 0.5 - kSlack, -kFar, kFar)));
    };
    auto last = [&](float t, int size) {
        return static_cast<int64_t>(std::floor(std::clamp(double(t) * size - 0.5 + kSlack, -kFar, kFar))) + 1;
    };
    int columns[2][2], rows[2][2];
    const int columnRanges = WrapRange(first(u0, width_), last(u1, width_), width_, wrapS_, columns);
    const int rowRanges = WrapRange(first(v0, height_), last(v1, height_), height_, wrapT_, rows);
    // A range that wraps on both axes makes four rectangles, and each of them must be opaque.
    for (int c = 0; c < columnRanges; ++c) {
        for (int r = 0; r < rowRanges; ++r) {
            if (!IsOpaque(columns[c][0], rows[r][0], columns[c][1], rows[r][1])) return false;
        }
    }
    return true;
}

}  // namespace Gantry
