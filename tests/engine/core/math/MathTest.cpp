/*
 * Pins the exact results of small numeric helpers: angle tables, clamped conversions, tolerant
 * comparisons, colours, random generators and easing curves. Expected values are written out or
 * computed a second way, and many cases sit on the edge of a type's range or use NaN. The random
 * tests work on state shared by the whole process: one reseeds the C library generator, and
 * another changes the global record and puts its first seed back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "engine/core/math/Colour.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Random.h"

namespace {

using namespace Gantry;

// Every ordered comparison with NaN is false, even against itself, so it shows which branch a
// helper falls through to.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Math, SineTableUsesShortPiAndWrapsFullTurn) {
    EXPECT_FLOAT_EQ(CosAngle16(0), 1.0f);
    EXPECT_FLOAT_EQ(SinAngle16(16384), 1.0f);
    // A full turn is 65536 units, so 16384 is a quarter and 65536 must give exactly the same entry
    // as 0.
    EXPECT_EQ(SinAngle16(65536), SinAngle16(0));
    EXPECT_EQ(CosAngle16(65536), CosAngle16(0));
    // Entry 2048 of 4096 is half a turn. With 3.14159 in place of pi its sine is about 2.65e-6
    // rather than practically zero, so a table rebuilt with a more exact pi would fail here.
    EXPECT_EQ(GetSineTable()[2048], static_cast<float>(std::sin(2.0 * 3.14159 * 2048 / 4096)));
    EXPECT_GT(GetSineTable()[2048], 2.6e-6f);
    EXPECT_NEAR(CosAngle16(32768), -1.0f, 1e-6f);
}

// Within an int the angle is the truncated value's low 16 bits, as a cast
// gives them; beyond it the same bits are kept, and a value that is not
// finite does not turn.
TEST(Math, TruncToAngle16KeepsTheLow16BitsOfAnyFiniteValue) {
    // Each of these fits an int, so the plain cast is defined and can serve as the reference.
    // 70000.5 is cut to 70000, whose low 16 bits are 70000 - 65536 = 4464.
    for (float units : {0.0f, 8190.0f, -1820.0f, 1820.9f, -1820.9f, 70000.5f, 2147483520.0f, -2147483520.0f})
        EXPECT_EQ(uint16_t(TruncToAngle16(units)), uint16_t(int32_t(units))) << units;
    const float inf = std::numeric_limits<float>::infinity();
    // 3e9 is 45776 full turns of 65536 with 24064 left over; -3e9 gives the complement, 65536 -
    // 24064 = 41472. A float as large as 1e30 is a multiple of 65536, so nothing remains.
    const struct {
        float units;
        uint16_t angle;
    } beyond[] = {{3e9f, 24064}, {-3e9f, 41472}, {1e30f, 0}, {kNaN, 0}, {inf, 0}, {-inf, 0}};
    for (const auto& c : beyond) EXPECT_EQ(uint16_t(TruncToAngle16(c.units)), c.angle) << c.units;
}

TEST(Math, TruncToInt32CutsTowardZeroAndStopsAtTheEnds) {
    const float inf = std::numeric_limits<float>::infinity();
    // 2147483520 is the largest float below 2^31 and converts exactly. The next float, 2^31
    // itself, is one more than INT32_MAX and stops there, while -2^31 still fits. NaN has no
    // nearer end and gives 0.
    const struct {
        float value;
        int32_t whole;
    } cases[] = {{0.0f, 0},
                 {2.9f, 2},
                 {-2.9f, -2},
                 {2147483520.0f, 2147483520},
                 {-2147483648.0f, INT32_MIN},
                 {2147483648.0f, INT32_MAX},
                 {1e30f, INT32_MAX},
                 {-1e30f, INT32_MIN},
                 {inf, INT32_MAX},
                 {-inf, INT32_MIN},
                 {kNaN, 0}};
    for (const auto& c : cases) EXPECT_EQ(TruncToInt32(c.value), c.whole) << c.value;
}

TEST(Math, ClampToInt32StopsAtTheEnds) {
    EXPECT_EQ(ClampToInt32(-5), -5);
    EXPECT_EQ(ClampToInt32(int64_t{INT32_MAX}), INT32_MAX);
    // The sum is formed in 64 bits, so it really is one past the limit and has not wrapped before
    // the clamp sees it.
    EXPECT_EQ(ClampToInt32(int64_t{INT32_MAX} + 1), INT32_MAX);
    EXPECT_EQ(ClampToInt32(int64_t{INT32_MIN} - 1), INT32_MIN);
    EXPECT_EQ(ClampToInt32(INT64_MAX), INT32_MAX);
}

TEST(Math, TruncToUint32CutsTowardZeroAndStopsAtTheEnds) {
    const float inf = std::numeric_limits<float>::infinity();
    // The largest float below 2^32 is 4294967040. Negative values all end at 0, whether by
    // cutting, as for -0.9, or by stopping at the lower end, as for -12.
    const struct {
        float value;
        uint32_t whole;
    } cases[] = {{0.0f, 0},
                 {2.9f, 2},
                 {-0.9f, 0},
                 {-12.0f, 0},
                 {4294967040.0f, 4294967040u},
                 {4294967296.0f, UINT32_MAX},
                 {1e30f, UINT32_MAX},
                 {-1e30f, 0},
                 {inf, UINT32_MAX},
                 {-inf, 0},
                 {kNaN, 0}};
    for (const auto& c : cases) EXPECT_EQ(TruncToUint32(c.value), c.whole) << c.value;
}

TEST(Math, ComparisonsFollowTheirToleranceRules) {
    // Equal values give 1, the same as greater ones, so 1 means "at least as large". 0 does not
    // mean equal: it is the answer when NaN makes the two unordered.
    EXPECT_EQ(CompareFloats(2.0f, 2.0f), 1);
    EXPECT_EQ(CompareFloats(1.0f, 2.0f), -1);
    EXPECT_EQ(CompareFloats(kNaN, 2.0f), 0);
    // With a margin, equal values fall on the -1 side, the opposite of the plain comparison.
    EXPECT_EQ(CompareWithMargin(1.0f, 1.0f, 0.1f), -1);
    EXPECT_EQ(CompareWithMargin(1.5f, 1.0f, 0.1f), 1);
    EXPECT_EQ(CompareWithMargin(kNaN, 1.0f, 0.1f), 0);
    EXPECT_TRUE(NearlyEqual(1.0f, 1.05f, 0.1f));
    // No margin makes NaN close to anything, itself included.
    EXPECT_FALSE(NearlyEqual(kNaN, kNaN, 1.0f));
    EXPECT_FALSE(NearlyEqualVector3({1, 2, 3}, {1, 2, 4}, 0.5f));
    EXPECT_TRUE(NearlyEqual4({1, 2, 3, 4}, {1, 2, 3, 4.01f}, 0.1f));
    EXPECT_TRUE(IsUniformVector3({2, 2.01f, 2}, 0.1f));
    EXPECT_FALSE(IsUniformVector3({2, 3, 2}, 0.1f));
}

TEST(Math, ClampModuloAndValidMarkers) {
    EXPECT_EQ(Clamp(5, 0, 1), 1);
    EXPECT_EQ(Clamp(-5, 0, 1), 0);
    // NaN ends at the upper bound. Rewriting the clamp with its comparisons in another order could
    // change this result.
    EXPECT_EQ(Clamp(kNaN, 0, 1), 1);
    // The float version takes the sign of the divisor: -1 becomes -1 + 3 = 2. The integer version
    // below keeps the sign of the dividend, as the C++ remainder does, so the two are not
    // interchangeable.
    EXPECT_FLOAT_EQ(FloatModulo(-1, 3), 2);
    EXPECT_FLOAT_EQ(FloatModulo(1, -3), -2);
    EXPECT_EQ(IntModulo(-7, 3), -1);
    // All ones marks an absent unsigned value and -1 an absent index; when one side is absent the
    // other is returned, whichever side it is on.
    EXPECT_EQ(MinValid(0xFFFFFFFFu, 7), 7u);
    EXPECT_EQ(MinValid(3, 0xFFFFFFFFu), 3u);
    EXPECT_EQ(MaxValidIndex(-1, 4), 4);
    EXPECT_EQ(MaxValidIndex(4, -1), 4);
    EXPECT_EQ(MaxValidIndex(2, 9), 9);
    EXPECT_EQ(GreatestCommonDivisor(12, 18), 6u);
    EXPECT_EQ(GreatestCommonDivisor(7, 0), 7u);
    EXPECT_EQ(Min4(3, -1, 2, 8), -1);
    EXPECT_EQ(Max4(3, -1, 2, 8), 8);
    // 1.2345 seconds is about 1234.5 ms and is rounded, not cut, to 1235. Negative times become 0
    // because the result is unsigned.
    EXPECT_EQ(SecondsToMilliseconds(1.2345f), 1235u);
    EXPECT_EQ(SecondsToMilliseconds(-1.0f), 0u);
    EXPECT_FLOAT_EQ(MillisecondsToSeconds(1500), 1.5f);
    // The returned pointer and the getter give the same stored quotient.
    EXPECT_EQ(*SetScratchQuotient(3, 4), 0.75f);
    EXPECT_EQ(GetScratchQuotient(), 0.75f);
}

TEST(Math, NormaliseVector2) {
    Vector2 v{3, 4};
    EXPECT_FLOAT_EQ(v.Normalise(), 5);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    Vector2 zero;
    EXPECT_EQ(zero.Normalise(), 0);
    EXPECT_EQ(zero.x, 0);
    // Too short to measure: still comes out unit length, but reports 0.
    Vector2 tiny{1e-30f, 1e-30f};
    // 1e-30 squared is 1e-60, which is too small for a float and becomes 0, so the measured length
    // is 0 although the vector is not. A returned 0 therefore does not prove that the components
    // stayed zero.
    EXPECT_EQ(tiny.Normalise(), 0);
    EXPECT_NEAR(tiny.x, 0.7071f, 1e-3f);
}

TEST(Colour, PackingNamedColoursAndLerp) {
    Colour c;
    c.SetPacked(0x44332211u);
    // Red is the lowest byte of the packed value and alpha the highest, which is why cyan, with no
    // red, packs to 0xFFFFFF00.
    EXPECT_EQ(c.r, 0x11);
    EXPECT_EQ(c.a, 0x44);
    EXPECT_EQ(c.GetPacked(), 0x44332211u);
    EXPECT_EQ(kColourMagenta, Colour(255, 0, 255, 255));
    EXPECT_EQ(kColourCyan.GetPacked(), 0xFFFFFF00u);
    Colour a(0, 100, 200, 255), b(100, 0, 50, 0);
    // The factor is the weight of the first colour: 0 gives b and 1 gives a, the reverse of the
    // usual order. At one half, alpha is 127.5 and is cut to 127.
    EXPECT_EQ(Colour::Lerp(a, b, 0.0f), b);
    EXPECT_EQ(Colour::Lerp(a, b, 1.0f), a);
    EXPECT_EQ(Colour::Lerp(a, b, 0.5f), Colour(50, 50, 125, 127));
}

TEST(Random, GaussianReturnsBothHalvesOfOnePolarDraw) {
    // One draw makes two values and the second is held for the next call. The reset drops a value
    // held from earlier, which would otherwise come out first.
    ResetRandomGaussian();
    std::srand(77);
    float u, v, s;
    // Repeats the draw by hand: two numbers between -1 and 1, thrown away until the point lies
    // inside the unit circle. The order matters, u first and then v, because both come from one
    // sequence.
    do {
        u = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f) * 2.0f - 1.0f;
        v = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f) * 2.0f - 1.0f;
        s = u * u + v * v;
    } while (s >= 1.0f);
    float m = std::sqrt(-2.0f * std::log(s) / s);
    // The same seed again makes the function see the numbers that the loop above used up.
    std::srand(77);
    EXPECT_FLOAT_EQ(RandomGaussian(), u * m);
    EXPECT_FLOAT_EQ(RandomGaussian(), v * m);
    ResetRandomGaussian();
}

TEST(Random, MersenneTwisterSeedAndSequence) {
    MersenneTwister& game = GetGameMersenneTwister();
    // The shared generator is only inspected here; the sequence is checked on a separate instance
    // so that the game's own is not advanced.
    EXPECT_EQ(game.GetState(0), 0x1234ABCDu);
    EXPECT_EQ(game.GetState(1), 0x8d537ce2u);
    EXPECT_EQ(game.GetState(2), 0x59e42462u);
    EXPECT_EQ(game.GetState(623), 0x3a4670a1u);
    EXPECT_EQ(game.GetIndex(), 1u);

    MersenneTwister mt(0x1234ABCDu);
    std::mt19937 reference(0x1234ABCDu);
    // The state has 624 words, so 1300 draws renew it more than once and test the step between
    // blocks as well as the single outputs.
    for (int i = 0; i < 1300; ++i) ASSERT_EQ(mt.NextU32(), reference()) << i;
    mt.Seed(5489u);
    EXPECT_EQ(mt.NextU32(), 3499211612u);
}

TEST(Random, GlobalRecordStartsWithDeadbeefAndResets) {
    RandomGeneratorRecord& r = GetGlobalRandomRecord();
    EXPECT_EQ(r.seed, 0xdeadbeefu);
    EXPECT_EQ(r.multiplier, 1812433253u);
    EXPECT_EQ(r.mixer, 1566083941u);
    EXPECT_EQ(r.increment, 2531011u);
    ResetGlobalRandomRecord(42);
    // r is a reference to the record itself, so it shows the new seed at once. The reset leaves
    // the increment at its constant.
    EXPECT_EQ(r.seed, 42u);
    EXPECT_EQ(r.reserved0, 0u);
    EXPECT_EQ(r.reserved1, 0u);
    EXPECT_EQ(r.increment, 2531011u);
    ResetGlobalRandomRecord(0xdeadbeefu);
}

// The getter returns a reference to a table, and the six pairs are points spread along its curve.
struct CurveCase {
    const EasingTable& (*get)();
    int checks[6][2];  // index, sample
};

TEST(Easing, TablesHoldTheirSamples) {
    // Neighbouring pairs fix where a curve starts or ends: 17 gives 0 and 18 gives 1, or 82 gives
    // 254 and 83 gives 255. Since the samples never fall, everything before or after such a pair
    // is settled too.
    const CurveCase cases[] = {
        {&GetEaseInOut, {{0, 0}, {3, 1}, {45, 97}, {50, 135}, {82, 242}, {99, 255}}},
        {&GetEaseInSteep, {{17, 0}, {18, 1}, {60, 33}, {61, 36}, {98, 223}, {99, 255}}},
        {&GetEaseIn, {{4, 0}, {5, 1}, {11, 5}, {50, 71}, {98, 252}, {99, 255}}},
        {&GetEaseOutSteep, {{0, 0}, {1, 34}, {82, 254}, {83, 255}, {37, 219}, {99, 255}}},
        {&GetEaseOut, {{1, 4}, {7, 27}, {50, 192}, {51, 194}, {97, 254}, {99, 255}}},
    };
    for (const CurveCase& c : cases) {
        const EasingTable& t = c.get();
        ASSERT_EQ(t.GetSampleCount(), 100);
        for (auto [i, v] : c.checks) EXPECT_EQ(t.GetSampleByte(i), v) << i;
        for (int i = 1; i < 100; ++i) EXPECT_LE(t.GetSampleByte(i - 1), t.GetSampleByte(i)) << i;
    }
    // Each call must return the same table and not build another.
    EXPECT_EQ(&GetEaseIn(), &GetEaseIn());
}

TEST(Easing, SampleInterpolatesAndStopsAtTheEnd) {
    const EasingTable& t = GetEaseInOut();
    EXPECT_EQ(t.Sample(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(t.Sample(1.0f), 1.0f);
    // Positions past 1 stay on the last sample, 255 / 255 = 1, and do not read beyond the table.
    EXPECT_FLOAT_EQ(t.Sample(7.0f), 1.0f);
    // 0.5 * 99 = 49.5: halfway between samples 49 (126) and 50 (135).
    EXPECT_NEAR(t.Sample(0.5f), (126 + 0.5f * 9) / 255.0f, 1e-5f);
    EXPECT_EQ(GetEaseOutSteep().Sample(-0.5f), 0.0f);
}

}  // namespace
