// Chart position curves: sales to chart position and back.
#include <cstdint>

#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

namespace {

// Maps sales to a chart place through piecewise-linear curves, one table of breakpoints per kind
// of chart, and turns a climb of some places back into sales. Both directions take their table
// from CurveFor. Neighbouring points must have rising sales and differing positions, because their
// differences serve as divisors. ClimbChart moves the sales first and then reads the place from
// them again.
struct ChartPoint {
    int32_t sales;
    int32_t position;
};

struct ChartCurve {
    const ChartPoint* points;
    int count;
};

const ChartPoint kLocal[] = {{5000, 40}, {12500, 20}, {25000, 1}};
const ChartPoint kNational[] = {{15000, 50}, {45000, 35}, {100000, 15}, {130000, 1}};
const ChartPoint kInternational[] = {{70000, 100}, {130000, 90}, {300000, 60},
                                     {550000, 30}, {750000, 10}, {900000, 1}};
const ChartPoint kType3[] = {{30000, 10}, {750000, 5}, {1500000, 1}};

// A type other than 1, 2 or 3 gets the local curve. The counts must match the table lengths, since
// the callers index up to count - 1.
ChartCurve CurveFor(int chartType) {
    switch (chartType) {
        case 1:
            return {kNational, 4};
        case 2:
            return {kInternational, 6};
        case 3:
            return {kType3, 3};
        default:
            return {kLocal, 3};
    }
}

int PositionOnCurve(const ChartCurve& curve, int32_t sales) {
    int position = curve.points[0].position;
    for (int k = 0; k + 1 < curve.count; ++k) {
        const ChartPoint& a = curve.points[k];
        const ChartPoint& b = curve.points[k + 1];
        if (a.sales <= sales && sales < b.sales) {
            // On the local curve 8750 sales lie halfway between 5000 and 12500, so t is 0.5 and
            // the place is 40 - 10 = 30. The cast drops a fraction.
            float t = static_cast<float>(sales - a.sales) / static_cast<float>(b.sales - a.sales);
            position = static_cast<int>(static_cast<float>(a.position) +
                                        t * static_cast<float>(b.position - a.position));
        }
    }
    if (sales >= curve.points[curve.count - 1].sales) position = 1;
    return position;
}

}  // namespace

int PlayerState::ChartPositionForSales(int32_t sales, int chartType) const {
    int type = chartType == -1 ? GetStat("chart_type") : chartType;
    return PositionOnCurve(CurveFor(type), sales);
}

int PlayerState::ChartEntryPosition() const {
    return CurveFor(GetStat("chart_type")).points[0].position;
}

void PlayerState::ClimbChart(int chartType, int32_t& sales, int32_t& position, int places) const {
    ChartCurve curve = CurveFor(chartType);
    // Sales per place on one segment, negative because places fall as sales rise. Locally 7500 /
    // -20 gives -375, so climbing 2 places from 5000 sales yields 5750, place 38.
    auto rateOf = [&](int k) {
        return (curve.points[k + 1].sales - curve.points[k].sales) /
               (curve.points[k + 1].position - curve.points[k].position);
    };
    int32_t rate = rateOf(0);
    // Sales below the first point keep the first segment's rate, and sales past the last point use
    // the last segment's.
    for (int k = 0; k + 1 < curve.count; ++k) {
        if (curve.points[k].sales <= sales) rate = rateOf(k);
    }
    const float climbed = static_cast<float>(sales) - static_cast<float>(places) * static_cast<float>(rate);
    // A long climb of a best seller leaves the 32-bit range: it stays at its
    // edge instead of wrapping (the conversion is undefined out there).
    if (!(climbed < 2147483648.0f))
        sales = INT32_MAX;
    else if (climbed < -2147483648.0f)
        sales = INT32_MIN;
    else
        sales = static_cast<int32_t>(climbed);
    position = ChartPositionForSales(sales, chartType);
}

void PlayerState::ClimbSongChart(SongRecord& song, int places) const {
    ClimbChart(song.chartType, song.totalUnitsSold, song.currentPosition, places);
}

}  // namespace Tunemoor
