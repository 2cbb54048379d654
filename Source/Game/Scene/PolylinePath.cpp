/*
 * Builds a path from text or single points and finds the point at a fraction of its length.
 * AddPoint stores a whole-number length for each new segment and keeps their sum; PointAt uses up
 * its share of that sum segment by segment and interpolates where it runs out.
 */
#include "Source/Game/Scene/PolylinePath.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace Tunemoor {

void PolylinePath::Parse(const std::string& text) {
    std::istringstream tokens(text);
    std::string token;
    while (tokens >> token) {
        float x = 0.0f, y = 0.0f;
        // "12.7,-3.9" gives (12, -3) after the cut below.
        if (std::sscanf(token.c_str(), "%f,%f", &x, &y) != 2) continue;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        AddPoint({std::trunc(x), std::trunc(y)});
    }
}

void PolylinePath::AddPoint(const Gantry::Vector2& point) {
    if (!points_.empty()) {
        const Gantry::Vector2& last = points_.back();
        const float dx = point.x - last.x, dy = point.y - last.y;
        // Far room coordinates: lengths and their sum stop at the largest int32.
        constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
        const double distance = std::sqrt(dx * dx + dy * dy);
        int32_t length = 0;
        if (distance >= static_cast<double>(kMost))
            length = kMost;
        else if (distance > 0.0)
            length = static_cast<int32_t>(distance);
        segmentLengths_.push_back(length);
        // Comparing with the room left below the maximum avoids overflowing the sum itself.
        totalLength_ = totalLength_ > kMost - length ? kMost : totalLength_ + length;
    }
    points_.push_back(point);
}

Gantry::Vector2 PolylinePath::PointAt(float f) const {
    if (points_.empty()) return {0.0f, 0.0f};
    if (f >= 1.0f) return points_.back();
    if (f <= 0.0f) return points_.front();
    // With segment lengths 4 and 8 and f 0.5, a is 6; the first segment leaves 2, and k in the
    // second is 0.25.
    int32_t a = static_cast<int32_t>(f * static_cast<float>(totalLength_));
    for (size_t i = 0; i < segmentLengths_.size(); ++i) {
        const int32_t length = segmentLengths_[i];
        if (length >= a) {
            // Here a is 0 too, and dividing by the length would fail.
            if (length == 0) return points_[i];
            const float k = static_cast<float>(a) / static_cast<float>(length);
            const Gantry::Vector2& p = points_[i];
            const Gantry::Vector2& q = points_[i + 1];
            return {p.x + k * (q.x - p.x), p.y + k * (q.y - p.y)};
        }
        a -= length;
    }
    // Reached by a path of one point, which has no segments.
    return points_.back();
}

}  // namespace Tunemoor
