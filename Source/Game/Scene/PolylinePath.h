// A path through a list of points, walked by the fraction of its length in
// whole length units. Counted, so that actions following it keep it alive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Vector.h"
#include "engine/core/memory/RefCountedBase.h"

namespace Tunemoor {

class PolylinePath : public virtual Gantry::RefCountedBase {
public:
    // "x,y x,y ...": each coordinate cut to its integer part. Tokens that do
    // not read as two numbers are skipped.
    void Parse(const std::string& text);
    void AddPoint(const Gantry::Vector2& point);
    // f at or below 0 gives the first point, at or above 1 the last; an
    // empty path gives (0, 0).
    Gantry::Vector2 PointAt(float f) const;

    const std::vector<Gantry::Vector2>& GetPoints() const { return points_; }
    const std::vector<int32_t>& GetSegmentLengths() const { return segmentLengths_; }
    int32_t GetTotalLength() const { return totalLength_; }

private:
    std::vector<Gantry::Vector2> points_;
    std::vector<int32_t> segmentLengths_;
    int32_t totalLength_ = 0;
};

}  // namespace Tunemoor
