/*
 * Rewrites a glyph's coverage image in place, one effect at a time. Stroke and bevel both start
 * from the pixels FindGlyphEdges collects: stroke stamps a round shape on each, while bevel
 * spreads distances and directions from them and shades the result. Blur runs two one-dimensional
 * passes over precomputed products, and glow is a blur masked by the inverse of the image it
 * started from. The caches passed in hold the edge list, stamps and kernels between calls and have
 * no lock, so one set serves one call at a time.
 */
#include "engine/render/GlyphEffects.h"

#include <algorithm>
#include <cmath>

namespace Gantry {

namespace {

constexpr float kTwoPi = 6.28318f;
constexpr float kHalfPi = 1.570795f;

// Coverage sits in the high byte. Pixel sets the low byte to 255, so coverage 200 is stored as
// 51455, and coverage 255 just fits at 65535.
inline int Coverage(uint16_t pixel) {
    return pixel >> 8;
}
inline uint16_t Pixel(int coverage) {
    return uint16_t(coverage * 256 + 255);
}

// Into [0, kTwoPi) in one step: angles come from screen files, and stepping
// by a turn never ends for a huge or infinite one.
float WrapTurn(float angle) {
    // fmod of an infinity is NaN, and a NaN would slip through both range tests below because
    // comparisons with it are false.
    if (!std::isfinite(angle)) return 0.0f;
    float wrapped = std::fmod(angle, kTwoPi);
    if (wrapped < 0.0f) wrapped += kTwoPi;
    // A tiny negative angle rounds up to a whole turn.
    if (wrapped >= kTwoPi) wrapped -= kTwoPi;
    return wrapped;
}

// The nearest step of min(value / range, 1) on a scale of `steps`, 0 when not positive.
int QuantiseGlyphParameter(float value, float range, int steps) {
    // Written as a negated test so that NaN also gives 0. With range 6.28318 and 15 steps, a value
    // of 1.0 is 0.159 of the range, or 2.39 steps, and gives 2.
    if (!(value > 0.0f)) return 0;
    return int(std::lround(std::min(value / range, 1.0f) * float(steps)));
}

}  // namespace

GlyphEffect GlyphEffect::Stroke(float radius) {
    GlyphEffect e;
    e.kind = kStroke;
    e.parameters[0] = radius;
    return e;
}

GlyphEffect GlyphEffect::Blur(float radius) {
    GlyphEffect e;
    e.kind = kBlur;
    e.parameters[0] = radius;
    return e;
}

GlyphEffect GlyphEffect::Glow(float radius) {
    GlyphEffect e;
    e.kind = kGlow;
    e.parameters[0] = radius;
    return e;
}

GlyphEffect GlyphEffect::Bevel(float size, float softness, float azimuth, float elevation) {
    GlyphEffect e;
    e.kind = kBevel;
    // ApplyBevel reads the four slots by this order: size, softness, azimuth, elevation.
    e.parameters[0] = size;
    e.parameters[1] = softness;
    e.parameters[2] = WrapTurn(azimuth);
    e.parameters[3] = WrapTurn(elevation);
    return e;
}

// Collects covered pixels that are partly transparent or have an empty neighbour above, below,
// left or right, in row order. The outermost rows and columns are skipped so the neighbour reads
// stay inside the image; covered pixels there never count as edges.
void FindGlyphEdges(std::vector<GlyphEdge>& edges, const uint16_t* image, int width, int height) {
    edges.clear();
    for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
            const uint16_t p = image[y * width + x];
            const int c = Coverage(p);
            if (c == 0) continue;
            const bool edge = c < 255 || Coverage(image[y * width + x - 1]) == 0 ||
                              Coverage(image[y * width + x + 1]) == 0 ||
                              Coverage(image[(y - 1) * width + x]) == 0 ||
                              Coverage(image[(y + 1) * width + x]) == 0;
            if (edge) {
                // The list grows by a fixed 512 entries when full. Clearing it keeps the capacity,
                // so later glyphs seldom allocate.
                if (edges.size() == edges.capacity()) edges.reserve(edges.capacity() + 512);
                edges.push_back({uint16_t(x), uint16_t(y), p});
            }
        }
    }
}

// Must run before Stamp. A new size clears the built mask, because the stamps in the buffer have
// the old dimensions; the same size keeps them.
void StrokeStampCache::Reserve(int radius) {
    const int size = radius + 1;
    if (size != m_size) {
        m_size = size;
        m_built = 0;
    }
    const size_t side = size_t(std::max(size, 4));
    // Room for 64 stamps of (2 x size) squared bytes, which is 256 x size squared. Radius 3 gives
    // size 4: 64 stamps of 8 x 8, or 4096 bytes. The buffer only grows.
    const size_t needed = side * side * 256;
    if (m_buffer.size() < needed) m_buffer.resize(needed);
}

void StrokeStampCache::Stamp(const GlyphEdge& edge, uint16_t* image, int width, int height) {
    const int n = m_size;
    if (n <= 0) return;
    const int side = 2 * n;
    // The top six bits of the pixel, so four neighbouring coverages share one stamp, built when
    // first needed.
    const int variant = edge.value >> 10;
    uint8_t* stamp = m_buffer.data() + size_t(variant) * size_t(side) * size_t(side);
    if ((m_built & (uint64_t(1) << variant)) == 0) {
        // Dropping the low three bits gives every coverage of a variant the same inset, so a stamp
        // does not depend on which edge built it. Coverages 200 to 203 are variant 50 and all use
        // 200 / 255.
        const float inset = float(Coverage(edge.value) & ~7) / 255.0f;
        for (int i = -n; i < n; ++i) {
            for (int j = -n; j < n; ++j) {
                const float d = std::sqrt(float(i * i + j * j)) - inset;
                uint8_t value = 0;
                if (d < 0.01f) {
                    value = 255;
                } else if (d < float(n - 1)) {
                    // Nearly flat, then a steep fall towards the rim. For size 4 and d = 1.5 the
                    // ratio is 0.5, its fourth power 0.0625, and the value 239. Size 1 never gets
                    // here, as no d is both at least 0.01 and below 0, so the divisor is not zero.
                    const float f = std::clamp(1.0f - std::pow(d / float(n - 1), float(n)), 0.0f, 1.0f);
                    value = uint8_t(f * 255.0f);
                }
                stamp[(i + n) * side + (j + n)] = value;
            }
        }
        m_built |= uint64_t(1) << variant;
    }
    // Clipped to the image on all sides, whatever margin the caller left.
    const int rowEnd = std::min(int(edge.y) + n, height);
    const int colEnd = std::min(int(edge.x) + n, width);
    for (int row = std::max(int(edge.y) - n, 0); row < rowEnd; ++row) {
        for (int col = std::max(int(edge.x) - n, 0); col < colEnd; ++col) {
            const uint8_t s = stamp[(row - edge.y + n) * side + (col - edge.x + n)];
            uint16_t& p = image[row * width + col];
            // The larger coverage wins, so overlapping stamps do not add up and the glyph's own
            // pixels never get fainter.
            p = Pixel(std::max(Coverage(p), int(s)));
        }
    }
}

namespace {

// A linear ramp raised by 0.2, clamped and squared; radius must not be 0. For radius 5, offsets 0
// to 5 weigh about 1, 1, 0.64, 0.36, 0.16 and 0.04, and the whole kernel sums to about 5.4.
float BlurWeight(int k, int radius) {
    const float w = std::clamp(1.0f - float(std::abs(k)) / float(radius) + 0.2f, 0.0f, 1.0f);
    return w * w;
}

// The sum of the weights over -radius..radius, added in that order in floats.
// The weights rise towards the middle and fall after it, so a run of weights
// too small to change the sum is stepped over whole: the sum comes out the
// same, and a radius as large as an int costs no more than the sum's own steps.
float BlurWeightSum(int radius) {
    float sum = 0.0f;
    int k = -radius;
    while (k <= 0) {
        if (sum + BlurWeight(k, radius) != sum) {
            sum += BlurWeight(k, radius);
            ++k;
            continue;
        }
        // The first offset up to the middle whose weight changes the sum.
        int lo = k + 1, hi = 1;
        // The bisection works because weights do not fall before the middle. The upper bound
        // starts one past the middle: if no weight up to 0 changes the sum, the search ends at 1
        // and the outer loop stops.
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (sum + BlurWeight(mid, radius) != sum) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        k = lo;
    }
    for (k = 1; k <= radius; ++k) {
        const float next = sum + BlurWeight(k, radius);
        if (next == sum) break;  // the weights only fall from here
        sum = next;
    }
    return sum;
}

}  // namespace

const std::vector<float>& BlurKernelCache::Get(int radius, int reach) {
    // Clamping before the lookup lets requests beyond the radius share one entry. The radius must
    // not be negative, or the clamp's bounds cross.
    reach = std::clamp(reach, 0, radius);
    auto it = m_kernels.find({radius, reach});
    if (it != m_kernels.end()) return it->second;
    const float sum = BlurWeightSum(radius);
    std::vector<float> table((size_t(reach) * 2 + 1) * 256);
    for (int k = -reach; k <= reach; ++k) {
        const float weight = BlurWeight(k, radius);
        // Each offset owns 256 consecutive products, indexed by coverage, so the blur loops only
        // look up and add. For radius 5 the middle weight is 1 / 5.4, and coverage 255 there
        // contributes about 47.
        for (int v = 0; v < 256; ++v) table[size_t(k + reach) * 256 + size_t(v)] = weight / sum * float(v);
    }
    // Map nodes do not move, so a returned reference stays valid when other kernels are added.
    return m_kernels.emplace(std::make_pair(radius, reach), std::move(table)).first->second;
}

void ApplyStroke(GlyphEffectCaches& caches, uint16_t* image, int width, int height, int radius) {
    FindGlyphEdges(caches.edges, image, width, height);
    caches.stamps.Reserve(radius);
    // Stamping changes coverage; the stamps follow the edges as found.
    const std::vector<GlyphEdge> edges = caches.edges;
    for (const GlyphEdge& edge : edges) caches.stamps.Stamp(edge, image, width, height);
}

void ApplyBlur(GlyphEffectCaches& caches, uint16_t* image, int width, int height, int radius) {
    // A radius below 1 leaves the image as it was, and keeps a zero divisor out of the weights.
    if (radius < 1 || width <= 0 || height <= 0) return;
    // Offsets past the image add nothing.
    const int reach = std::min(radius, std::max(width, height) - 1);
    const std::vector<float>& table = caches.kernels.Get(radius, reach);
    // The vertical pass reads source and writes temp; the horizontal pass reads temp and writes
    // the image. Neither pass reads its own output.
    std::vector<uint8_t> source(size_t(width) * size_t(height)), temp(source.size());
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(Coverage(image[i]));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0.0f;
            for (int k = -reach; k <= reach; ++k) {
                const int row = y + k;
                // Offsets outside the image are dropped without rescaling the rest, so coverage
                // fades at the borders. With radius 5, an opaque column at least six pixels tall
                // gets about 3.2 / 5.4 of 255 in its top row, cut to 151.
                if (row < 0 || row >= height) continue;
                sum += table[size_t(k + reach) * 256 + source[size_t(row) * width + x]];
            }
            temp[size_t(y) * width + x] = uint8_t(std::min(int(sum), 255));
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0.0f;
            for (int k = -reach; k <= reach; ++k) {
                const int col = x + k;
                if (col < 0 || col >= width) continue;
                sum += table[size_t(k + reach) * 256 + temp[size_t(y) * width + col]];
            }
            image[size_t(y) * width + x] = Pixel(std::min(int(sum), 255));
        }
    }
}

void ApplyGlow(GlyphEffectCaches& caches, uint16_t* image, int width, int height, int radius) {
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    std::vector<uint8_t> inverted(count);
    // The inverse has to be taken before the blur overwrites the image.
    for (size_t i = 0; i < count; ++i) inverted[i] = uint8_t(255 - Coverage(image[i]));
    ApplyBlur(caches, image, width, height, radius);
    for (size_t i = 0; i < count; ++i) {
        // Blurred coverage times the original's transparency: pixels that were opaque become 0 and
        // only the halo stays. An original 55 blurred to 102 gives about 102 x 200 / 255 = 80.
        const float c = float(Coverage(image[i])) / 255.0f * float(inverted[i]) / 255.0f * 255.0f;
        image[i] = Pixel(int(c));
    }
}

void ApplyBevel(GlyphEffectCaches& caches, uint16_t* image, int width, int height,
                const float parameters[4]) {
    if (width <= 0 || height <= 0) return;
    FindGlyphEdges(caches.edges, image, width, height);
    // The size keeps its fraction: offsets run from -size (cut towards zero)
    // while below it, and depths compare against it as it is.
    const float size = parameters[0];
    // Size 2.5 covers offsets -2 to 2, while size 3 covers -3 to 2, since the upper bound is
    // exclusive. At size 0 or below no offset is visited and the whole image is cleared.
    const int first = int(-size);
    // For each pixel, the summed push away from nearby edges and the distance to the nearest one.
    // The huge starting distance makes pixels no edge reached fail the size test later.
    struct Cell {
        float dx = 0.0f, dy = 0.0f, distance = 10000000.0f;
    };
    std::vector<Cell> grid(size_t(width) * size_t(height));
    for (const GlyphEdge& edge : caches.edges) {
        const float inset = float(Coverage(edge.value)) / 255.0f;
        for (int i = first; float(i) < size; ++i) {
            const int y = edge.y + i;
            if (y < 0 || y >= height) continue;
            for (int j = first; float(j) < size; ++j) {
                const int x = edge.x + j;
                if (x < 0 || x >= width || Coverage(image[y * width + x]) == 0) continue;
                Cell& cell = grid[size_t(y) * width + x];
                const float length = std::sqrt(float(i * i + j * j));
                const float d = length + inset;
                cell.distance = std::min(cell.distance, d);
                // This also wipes pushes from edges handled earlier, so the result depends on the
                // row order of the edge list.
                if (i == 0 && j == 0) {
                    // An edge pixel points nowhere until later edges push it.
                    cell.dx = cell.dy = 0.0f;
                } else if (length > 0.01f) {
                    // Nearer edges push harder. At size 4, a pixel beside an opaque edge has d = 1
                    // + 1 = 2 and weight 4.
                    const float weight = size + 2.0f - d;
                    cell.dx += float(j) / length * weight;
                    cell.dy += float(i) / length * weight;
                }
            }
        }
    }
    // Angles and softness snap to coarse steps: azimuth to 24 degrees, elevation to 30, softness
    // to 63rds of 10. An elevation of 0.8 is 1.53 steps, so it becomes 2, or 60 degrees; anything
    // above a quarter turn counts as a quarter turn.
    const float azimuth = float(QuantiseGlyphParameter(parameters[2], kTwoPi, 15)) / 15.0f * kTwoPi;
    const float elevation = float(QuantiseGlyphParameter(parameters[3], kHalfPi, 3)) / 3.0f * kHalfPi;
    const float softness = float(QuantiseGlyphParameter(parameters[1], 10.0f, 63)) / 63.0f;
    const float lx = std::cos(elevation) * std::cos(azimuth), ly = -std::cos(elevation) * std::sin(azimuth),
                lz = std::sin(elevation);
    // The flat direction of (lx, ly) turned round. Pushes point inward from the edges, so facing
    // is positive where the inward direction runs against (lx, ly).
    const float sx = -std::cos(azimuth), sy = std::sin(azimuth);
    std::vector<uint16_t> out(grid.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Cell& cell = grid[size_t(y) * width + x];
            const size_t at = size_t(y) * width + x;
            if (cell.distance >= size) {
                out[at] = Pixel(0);
                continue;
            }
            // Summing the 3 x 3 neighbourhood smooths the direction. Where pushes cancel out it
            // stays zero, facing is 0, and the pixel is cleared.
            float nx = 0.0f, ny = 0.0f;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    if (yy < 0 || yy >= height || xx < 0 || xx >= width) continue;
                    nx += grid[size_t(yy) * width + xx].dx;
                    ny += grid[size_t(yy) * width + xx].dy;
                }
            }
            const float nl = std::sqrt(nx * nx + ny * ny);
            if (nl > 0.0f) nx /= nl, ny /= nl;
            const float facing = nx * sx + ny * sy;
            if (facing <= 0.125f) {
                out[at] = Pixel(0);
                continue;
            }
            const float t = std::clamp(cell.distance / size, 0.0f, 1.0f);
            // A rounded profile: flat along the normal at the edge, tilting upwards with depth.
            // With softness 0 there is no tilt, and the shade does not vary with depth.
            float vx = (1.0f - t) * nx, vy = (1.0f - t) * ny;
            float vz = 10.0f * softness * std::sqrt(1.0f - (1.0f - t) * (1.0f - t));
            const float vl = std::sqrt(vx * vx + vy * vy + vz * vz);
            if (vl > 0.0f) vx /= vl, vy /= vl, vz /= vl;
            const float shade = std::clamp((1.0f - (vx * lx + vy * ly + vz * lz)) * 255.0f, 0.0f, 255.0f);
            // Ramps from 0 at the 0.125 cut-off to 1 at 0.625, so the bevel fades out around a
            // curve instead of stopping abruptly.
            const float w = std::min(1.0f, 2.0f * (facing - 0.125f));
            // Fades the last 1.5 units of depth. At size 4 and distance 3.25, f is 0.5 and its
            // square 0.25.
            const float f = std::min(1.5f, size - cell.distance) / 1.5f;
            // Capped by the glyph's own coverage, so the bevel keeps its antialiased outline.
            const float value = std::min(float(Coverage(image[at])), f * f * w * shade);
            out[at] = Pixel(int(value));
        }
    }
    std::copy(out.begin(), out.end(), image);
}

}  // namespace Gantry
