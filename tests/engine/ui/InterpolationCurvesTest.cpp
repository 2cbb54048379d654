/*
 * Compares Interpolate with a second computation of the same curve in double precision, and pins
 * the names, fallbacks and end values of the numbered curves. Reference turns a curve number into
 * its expected value, partly through the bounce and elastic helpers, and the first test walks the
 * numbers through both sides at five points. The numbers are the contract shared by Interpolate,
 * the name functions and Reference, so a curve cannot move to another number in one of them alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/math/Easing.h"
#include "engine/ui/animation/InterpolationCurves.h"

using namespace Gantry;

namespace {

// Textbook Penner forms in double precision, written independently of the
// float implementation; the float curves must track them closely.
double BounceOut(double t) {
    // Four parabolas of equal steepness meet where the value touches 1: at t = 1 / 2.75 the first
    // gives 7.5625 / 2.75^2 = 1. For t = 0.5 the second applies: 7.5625 * (0.5 - 0.545455)^2 +
    // 0.75 = 0.765625, which DocumentedValues expects.
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
    if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}

double ElasticIn(double t) {
    // The ends bypass the formula, which does not reach 0 at the start: there it gives about
    // -0.0005, already more than the 2e-4 the comparison allows.
    if (t == 0 || t == 1) return t;
    const double p = 0.3, s = p / 4;
    return -std::pow(2, 10 * (t - 1)) * std::sin(((t - 1) - s) * 2 * M_PI / p);
}

double ElasticOut(double t) {
    if (t == 0 || t == 1) return t;
    const double p = 0.3, s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * M_PI / p) + 1;
}

// Runs each half on u = 2t, so the halves join at u = 1. Both branches give 0.5 there, since the
// quarter-period shift s puts the sine at -1: 0.5 * 1 from the first, 1 - 0.5 from the second.
double ElasticInOut(double t) {
    if (t == 0) return 0;
    double u = t * 2;
    if (u == 2) return 1;
    const double p = 0.45, s = p / 4;
    if (u < 1) return -0.5 * std::pow(2, 10 * (u - 1)) * std::sin(((u - 1) - s) * 2 * M_PI / p);
    return std::pow(2, -10 * (u - 1)) * std::sin(((u - 1) - s) * 2 * M_PI / p) * 0.5 + 1;
}

double Reference(int curve, double t) {
    const double s1 = 1.70158, s2 = 1.70158 * 1.525;
    switch (curve) {
        case 0:
            return t;
        case 1:
            return 0.5 - 0.5 * std::cos(M_PI * t);
        case 2:
            return 1 / (std::exp((1 - 2 * t) * 6) + 1);
        case 3:
            return 0;
        case 4:
            // Curves 4 to 8 take their expected value from the tables in Easing.h, so the
            // comparison shows which table a number uses but follows a change to the table's
            // contents.
            return EaseInOutTable().Sample(static_cast<float>(t));
        case 5:
            return EaseInSteepTable().Sample(static_cast<float>(t));
        case 6:
            return EaseInTable().Sample(static_cast<float>(t));
        case 7:
            return EaseOutSteepTable().Sample(static_cast<float>(t));
        case 8:
            return EaseOutTable().Sample(static_cast<float>(t));
        case 9:
            return 1 - std::cos(t * M_PI / 2);
        case 10:
            return t * t * t;
        case 11:
            return std::pow(t, 5);
        case 12:
            return 1 - std::sqrt(1 - t * t);
        case 13:
            return t * t * ((s1 + 1) * t - s1);
        case 14:
            return t * t;
        case 15:
            return std::pow(t, 4);
        case 16:
            return t == 0 ? 0 : std::pow(2, 10 * (t - 1));
        case 17:
            return ElasticIn(t);
        case 18:
            return 1 - BounceOut(1 - t);
        case 19:
            return std::sin(t * M_PI / 2);
        case 20:
            return std::pow(t - 1, 3) + 1;
        case 21:
            return std::pow(t - 1, 5) + 1;
        case 22:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case 23:
            return (t - 1) * (t - 1) * ((s1 + 1) * (t - 1) + s1) + 1;
        case 24:
            return -t * (t - 2);
        case 25:
            return 1 - std::pow(t - 1, 4);
        case 26:
            return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
        case 27:
            return ElasticOut(t);
        case 28:
            return BounceOut(t);
        case 29:
            return -0.5 * (std::cos(M_PI * t) - 1);
        case 30:
            return t < 0.5 ? 4 * t * t * t : 0.5 * (std::pow(2 * t - 2, 3) + 2);
        case 31:
            return t < 0.5 ? 16 * std::pow(t, 5) : 0.5 * (std::pow(2 * t - 2, 5) + 2);
        case 32:
            return t < 0.5 ? -0.5 * (std::sqrt(1 - 4 * t * t) - 1)
                           : 0.5 * (std::sqrt(1 - std::pow(2 * t - 2, 2)) + 1);
        case 33: {
            const double x = 2 * t;
            if (x < 1) return 0.5 * x * x * ((s2 + 1) * x - s2);
            return 0.5 * ((x - 2) * (x - 2) * ((s2 + 1) * (x - 2) + s2) + 2);
        }
        case 34:
            return t < 0.5 ? 2 * t * t : -0.5 * ((2 * t - 1) * (2 * t - 3) - 1);
        case 35:
            return t < 0.5 ? 8 * std::pow(t, 4) : -0.5 * (std::pow(2 * t - 2, 4) - 2);
        case 36:
            if (t == 0 || t == 1) return t;
            return t < 0.5 ? 0.5 * std::pow(2, 10 * (2 * t - 1)) : 0.5 * (2 - std::pow(2, -10 * (2 * t - 1)));
        case 37:
            return ElasticInOut(t);
        case 38:
            return t < 0.5 ? 0.5 * (1 - BounceOut(1 - 2 * t)) : 0.5 * BounceOut(2 * t - 1) + 0.5;
    }
    // A number without a case is expected to be linear, so a new curve of another shape needs its
    // case above.
    return t;
}

TEST(InterpolationCurves, EveryCurveAtFivePointsMatchesTheTextbookForm) {
    // 0.5 hits the joins of the two-part curves, and 0.999 is near the end without taking the
    // shortcuts for t = 1. Reference gets the same float widened, so both sides start from the
    // same t.
    const float points[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.999f};
    for (int curve = 0; curve < kInterpolationCurveCount; ++curve) {
        for (float t : points) {
            EXPECT_NEAR(Interpolate(static_cast<uint32_t>(curve), t), Reference(curve, t), 2e-4)
                << GetInterpolationName(curve).CStr() << " at " << t;
        }
    }
}

TEST(InterpolationCurves, NamesAndNumbersRoundTripExactly) {
    for (int curve = 0; curve < kInterpolationCurveCount; ++curve) {
        EXPECT_EQ(GetInterpolationIndex(GetInterpolationName(curve)), curve);
    }
    EXPECT_EQ(GetInterpolationIndex("Linear"), 0);
    EXPECT_EQ(GetInterpolationIndex("linear"), -1);
    EXPECT_EQ(GetInterpolationIndex("Invalid"), -1);
    EXPECT_EQ(GetInterpolationIndex(""), -1);
    EXPECT_EQ(ParseInterpolation("EaseInOutBounce"), 38);
    EXPECT_EQ(ParseInterpolation("easeInQuad"), -1);
    EXPECT_EQ(ParseInterpolation(nullptr), -1);
    EXPECT_STREQ(GetInterpolationName(-1).CStr(), "Invalid");
    EXPECT_STREQ(GetInterpolationName(39).CStr(), "Invalid");
    // These two names read differently from the tables Reference samples for the numbers,
    // EaseInOutTable for 4 and EaseOutTable for 8. Go by the number.
    EXPECT_STREQ(GetInterpolationName(4).CStr(), "EaseOutEaseIn");
    EXPECT_STREQ(GetInterpolationName(8).CStr(), "LinearOutEaseIn");
}

TEST(InterpolationCurves, UnknownNumbersAnimateLinearly) {
    // -1, the result of a failed name lookup, becomes 4294967295 as an unsigned number and takes
    // the same linear path as 39.
    for (uint32_t curve : {static_cast<uint32_t>(-1), 39u, 1000u}) {
        EXPECT_EQ(Interpolate(curve, 0.3f), 0.3f);
        EXPECT_EQ(Interpolate(curve, 1.7f), 1.7f);  // no clamping either
    }
}

TEST(InterpolationCurves, DocumentedValues) {
    EXPECT_EQ(Interpolate(16, 0.0f), 0.0f);  // EaseInExpo
    EXPECT_EQ(Interpolate(26, 1.0f), 1.0f);  // EaseOutExpo
    EXPECT_EQ(Interpolate(36, 0.0f), 0.0f);
    EXPECT_EQ(Interpolate(36, 1.0f), 1.0f);
    EXPECT_NEAR(Interpolate(28, 0.5f), 0.765625f, 1e-5);
    EXPECT_NEAR(Interpolate(13, 0.5f), -0.0877f, 1e-4);
    EXPECT_LT(Interpolate(13, 0.5f), 0.0f);
    EXPECT_NEAR(Interpolate(1, 0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(Interpolate(1, 0.0f), 0.0f, 1e-6);
    for (float t : {0.0f, 0.3f, 0.999f, 2.0f}) EXPECT_EQ(Interpolate(3, t), 0.0f);
    // Elastic overshoots beyond 1 and is not clamped.
    EXPECT_GT(Interpolate(27, 0.1f), 1.0f);
    // The general forms honour begin, change and duration.
    EXPECT_NEAR(BounceOutCurve(1.0f, 10.0f, 4.0f, 2.0f), 10.0f + 4.0f * 0.765625f, 1e-4);
    // At time 2 of 2 the result must be exactly begin plus change, 3 + 5. The exponential form
    // alone would stop at about 7.998, so the end has to be returned directly.
    EXPECT_EQ(ElasticInCurve(2.0f, 3.0f, 5.0f, 2.0f), 8.0f);
    EXPECT_EQ(ExpoInOutCurve(2.0f, 3.0f, 5.0f, 2.0f), 8.0f);
}

}  // namespace
