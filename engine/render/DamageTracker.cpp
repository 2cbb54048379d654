#include "engine/render/DamageTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Gantry {
namespace {

// The frames of damage kept for a framebuffer that comes back older than
// the last frame (a swap chain's buffer age).
constexpr size_t kHistoryFrames = 4;

// FNV-1a over eight bytes a step (the tail byte by byte), with the high
// bits folded down at the end: keys run to thousands of bytes (a vertex
// list's vertices) and equal hashes are only candidates, compared in full.
uint64_t HashBytes(std::string_view bytes) {
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t h = 1469598103934665603ull;
    const char* at = bytes.data();
    size_t left = bytes.size();
    for (; left >= sizeof(uint64_t); left -= sizeof(uint64_t), at += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, at, sizeof(word));
        h = (h ^ word) * kPrime;
    }
    for (; left > 0; --left, ++at) h = (h ^ static_cast<uint8_t>(*at)) * kPrime;
    return h ^ (h >> 32);
}

bool Intersects(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int32_t x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

int64_t Area(const PixelRect& r) {
    return r.IsEmpty() ? 0 : int64_t(r.width) * int64_t(r.height);
}

bool SameBounds(const DrawBounds& a, const DrawBounds& b) {
    return a.known == b.known && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

}  // namespace

DrawBounds ProjectBounds(const void* points, size_t count, size_t stride, const float* m,
                         const int32_t viewport[4]) {
    DrawBounds b;
    if (points == nullptr || count == 0) return b;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    const auto* bytes = static_cast<const uint8_t*>(points);
    for (size_t i = 0; i < count; ++i) {
        float p[3];
        std::memcpy(p, bytes + i * stride, sizeof(p));
        // Row vectors: p * m.
        const float cx = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
        const float cy = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
        const float cw = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
        // A point at or behind the eye has no place on the screen.
        if (!(cw > 1e-6f) || !std::isfinite(cx) || !std::isfinite(cy)) return b;
        const float sx = viewport[0] + (cx / cw * 0.5f + 0.5f) * float(viewport[2]);
        const float sy = viewport[1] + (cy / cw * 0.5f + 0.5f) * float(viewport[3]);
        x0 = std::min(x0, sx), x1 = std::max(x1, sx);
        y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
    b = {x0, y0, x1, y1, true};
    return b;
}

void DamageTracker::Frame::Clear() {
    keyBytes.clear();
    draws.clear();
    surfaceKey.clear();
    unknownBounds = false;
}

std::string_view DamageTracker::Frame::KeyOf(const Draw& d) const {
    return {reinterpret_cast<const char*>(keyBytes.data()) + d.keyOffset, d.keySize};
}

void DamageTracker::Reset() {
    hasPrevious_ = false;
    open_ = false;
    wholeRequired_ = false;
    current_.Clear();
    previous_.Clear();
    history_.clear();
    decision_ = Decision{};
}

void DamageTracker::BeginFrame(const FrameSurface& surface) {
    current_.Clear();
    current_.surfaceKey.assign(surface.key.begin(), surface.key.end());
    std::copy(surface.viewport, surface.viewport + 4, current_.viewport);
    contentAge_ = surface.contentAge;
    wholeRequired_ = false;
    open_ = true;
}

PixelRect DamageTracker::ToRect(const DrawBounds& b) const {
    const int32_t* v = current_.viewport;
    // Rounded out to whole pixels, then widened by the margin, then clipped.
    const double x0 = std::floor(double(b.x0)) - kMarginPixels, y0 = std::floor(double(b.y0)) - kMarginPixels;
    const double x1 = std::ceil(double(b.x1)) + kMarginPixels, y1 = std::ceil(double(b.y1)) + kMarginPixels;
    const double cx0 = std::max(x0, double(v[0])), cy0 = std::max(y0, double(v[1]));
    const double cx1 = std::min(x1, double(v[0]) + v[2]), cy1 = std::min(y1, double(v[1]) + v[3]);
    if (!(cx1 > cx0) || !(cy1 > cy0)) return {};
    return {int32_t(cx0), int32_t(cy0), int32_t(cx1 - cx0), int32_t(cy1 - cy0)};
}

void DamageTracker::AddDraw(std::string_view key, const DrawBounds& bounds) {
    if (!open_) return;
    if (!bounds.known) current_.unknownBounds = true;
    Draw d;
    d.keyOffset = current_.keyBytes.size();
    d.keySize = key.size();
    d.hash = HashBytes(key);
    d.bounds = bounds;
    d.rect = bounds.known ? ToRect(bounds) : PixelRect{};
    // One block: the frame's key bytes keep their capacity from frame to frame.
    current_.keyBytes.resize(d.keyOffset + key.size());
    if (!key.empty()) std::memcpy(current_.keyBytes.data() + d.keyOffset, key.data(), key.size());
    current_.draws.push_back(d);
}

void DamageTracker::Damage(const PixelRect& r) {
    if (!r.IsEmpty()) damage_.push_back(r);
}

void DamageTracker::Diff() {
    damage_.clear();
    // The last frame's draws chained by their hash's bucket, each chain in
    // draw order: a draw's candidates come first to last.
    const size_t count = previous_.draws.size();
    size_t buckets = 1;
    while (buckets < 2 * count) buckets *= 2;
    bucketHeads_.assign(buckets, kNoDraw);
    chainNext_.resize(count);
    for (size_t j = count; j-- > 0;) {
        size_t& head = bucketHeads_[previous_.draws[j].hash & (buckets - 1)];
        chainNext_[j] = head;
        head = j;
    }
    oldUsed_.assign(count, false);
    // Each draw of this frame takes the first unused equal draw of the last
    // one; `matched` holds their places in the last frame, in this frame's order.
    std::vector<std::pair<size_t, size_t>>& matched = matched_;  // (new, old)
    matched.clear();
    for (size_t i = 0; i < current_.draws.size(); ++i) {
        const Draw& d = current_.draws[i];
        const std::string_view key = current_.KeyOf(d);
        size_t best = previous_.draws.size();
        for (size_t j = bucketHeads_[d.hash & (buckets - 1)]; j != kNoDraw; j = chainNext_[j]) {
            const Draw& o = previous_.draws[j];
            if (o.hash != d.hash || oldUsed_[j]) continue;
            if (previous_.KeyOf(o) == key && SameBounds(o.bounds, d.bounds)) {
                best = j;
                break;
            }
        }
        if (best == previous_.draws.size()) {
            Damage(d.rect);  // new or changed
            continue;
        }
        oldUsed_[best] = true;
        matched.emplace_back(i, best);
    }
    for (size_t j = 0; j < previous_.draws.size(); ++j) {
        if (!oldUsed_[j]) Damage(previous_.draws[j].rect);  // gone or changed
    }
    // The longest run of matched draws that kept their order stays; the rest
    // moved in the order and damage both places.
    std::vector<size_t> tails;  // index into matched of the smallest tail of each length
    std::vector<size_t> before(matched.size(), SIZE_MAX);
    for (size_t k = 0; k < matched.size(); ++k) {
        const size_t old = matched[k].second;
        const auto pos = std::lower_bound(tails.begin(), tails.end(), old,
                                          [&](size_t t, size_t value) { return matched[t].second < value; });
        const size_t length = static_cast<size_t>(pos - tails.begin());
        if (length > 0) before[k] = tails[length - 1];
        if (pos == tails.end()) {
            tails.push_back(k);
        } else {
            *pos = k;
        }
    }
    std::vector<bool> kept(matched.size(), false);
    for (size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = before[k]) kept[k] = true;
    for (size_t k = 0; k < matched.size(); ++k) {
        if (kept[k]) continue;
        Damage(current_.draws[matched[k].first].rect);
        Damage(previous_.draws[matched[k].second].rect);
    }
}

void DamageTracker::MergeRects(std::vector<PixelRect>& rects) const {
    // Overlapping rectangles become one, until none overlap.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < rects.size() && !merged; ++a) {
            for (size_t b = a + 1; b < rects.size(); ++b) {
                if (!Intersects(rects[a], rects[b])) continue;
                rects[a] = Union(rects[a], rects[b]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
                break;
            }
        }
        if (merged || rects.size() <= kMaxRects) continue;
        // Too many: join the pair whose bounding box adds the fewest pixels.
        size_t bestA = 0, bestB = 1;
        int64_t bestCost = std::numeric_limits<int64_t>::max();
        for (size_t a = 0; a < rects.size(); ++a) {
            for (size_t b = a + 1; b < rects.size(); ++b) {
                const int64_t cost = Area(Union(rects[a], rects[b])) - Area(rects[a]) - Area(rects[b]);
                if (cost < bestCost) bestCost = cost, bestA = a, bestB = b;
            }
        }
        rects[bestA] = Union(rects[bestA], rects[bestB]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
        merged = true;
    }
}

const DamageTracker::Decision& DamageTracker::EndFrame() {
    Decision d;
    const int32_t* v = current_.viewport;
    const PixelRect whole{v[0], v[1], v[2], v[3]};
    auto wholeFrame = [&](Reason reason) {
        d.kind = Kind::Whole;
        d.reason = reason;
        d.share = 1.0;
        damage_.assign(1, whole);
    };
    if (!open_) {
        wholeFrame(Reason::FirstFrame);
    } else if (!enabled_) {
        wholeFrame(Reason::Disabled);
    } else if (whole.IsEmpty()) {
        wholeFrame(Reason::EmptyViewport);
    } else if (!hasPrevious_) {
        wholeFrame(Reason::FirstFrame);
    } else if (contentAge_ <= 0 || size_t(contentAge_) > history_.size() + 1) {
        wholeFrame(Reason::ContentNotKept);
    } else if (current_.surfaceKey != previous_.surfaceKey || !std::equal(v, v + 4, previous_.viewport)) {
        wholeFrame(Reason::SurfaceChanged);
    } else if (current_.unknownBounds || previous_.unknownBounds) {
        wholeFrame(Reason::UnknownBounds);
    } else if (wholeRequired_) {
        wholeFrame(Reason::FullFrameNeeded);
    } else {
        Diff();
        // A framebuffer N frames old lacks the changes of the N - 1 frames
        // between as well.
        std::vector<PixelRect> rects = damage_;
        for (int age = 1; age < contentAge_; ++age) {
            const std::vector<PixelRect>& older = history_[size_t(age - 1)];
            rects.insert(rects.end(), older.begin(), older.end());
        }
        MergeRects(rects);
        int64_t area = 0;
        for (const PixelRect& r : rects) area += Area(r);
        d.share = double(area) / double(Area(whole));
        if (rects.empty()) {
            d.kind = Kind::Nothing;
            d.reason = Reason::None;
        } else if (d.share > kMaxShare) {
            d.kind = Kind::Whole;
            d.reason = Reason::TooMuchDamage;
            d.share = 1.0;
        } else {
            d.kind = Kind::Partial;
            d.reason = Reason::None;
            d.rects = std::move(rects);
        }
    }
    history_.push_front(damage_);
    if (history_.size() > kHistoryFrames) history_.pop_back();
    std::swap(previous_, current_);
    current_.Clear();
    hasPrevious_ = open_;
    open_ = false;
    decision_ = std::move(d);
    return decision_;
}

}  // namespace Gantry
