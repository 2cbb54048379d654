/*
 * Exercises small engine helpers: Base64 in both directions, a growing text buffer, clock readings
 * and frame statistics, and incremental SHA-256. The Base64 tests go through two local wrappers
 * that turn results and failures into comparable strings. The tests that read time install a
 * manual clock for their scope and move it by hand, so elapsed times are exact inputs rather than
 * measurements.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/crypto/Base64.h"
#include "engine/core/crypto/Sha256.h"
#include "engine/core/text/TextBuffer.h"
#include "engine/platform/os/MailComposer.h"
#include "engine/ui/ComponentPathText.h"
#include "testing/ManualClock.h"

namespace {

using namespace Gantry;

// The buffer is filled with '#', which is not in the Base64 alphabet, so an untouched first
// character shows that a refused call wrote nothing there. On success the text is cut at the
// encoder's terminator, which drops the remaining filler.
std::string EncodeToText(const std::string& in, size_t capacity) {
    std::string out(capacity + 4, '#');
    int ok = Base64Encode(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out.data(), capacity);
    if (!ok) return out[0] == '#' ? "<refused>" : "<wrote on failure>";
    return out.c_str();
}

// The capacity must not exceed the 64 bytes of the local array. The string is built from the
// returned length, so decoded zero bytes survive.
std::string Decode(const char* text, size_t capacity = 64) {
    uint8_t out[64] = {};
    int n = Base64Decode(text, out, capacity);
    if (n < 0) return "<-1>";
    return std::string(reinterpret_cast<char*>(out), n);
}

TEST(Base64, EncodePaddingAndCapacity) {
    EXPECT_EQ(EncodeToText("abc", 5), "YWJj");
    EXPECT_EQ(EncodeToText("ab", 5), "YWI=");
    EXPECT_EQ(EncodeToText("a", 5), "YQ==");
    EXPECT_EQ(EncodeToText("", 1), "");
    // 11 bytes make four groups of three, the last one padded, so 16 characters plus the
    // terminator need exactly 17.
    EXPECT_EQ(EncodeToText("hello world", 17), "aGVsbG8gd29ybGQ=");
    EXPECT_EQ(EncodeToText("abc", 4), "<refused>");
    EXPECT_EQ(Base64EncodedSize(3), 5u);
    EXPECT_EQ(Base64EncodedSize(4), 9u);
}

TEST(Base64, DecodeIsLenientAboutPaddingAndSpacing) {
    EXPECT_EQ(Decode("YWJj"), "abc");
    // Three characters carry 18 bits, enough for two whole bytes; the two left over are dropped.
    EXPECT_EQ(Decode("YWI"), "ab");
    EXPECT_EQ(Decode("YQ"), "a");
    EXPECT_EQ(Decode("YW Jj"), "abc");
    EXPECT_EQ(Decode("aGVs\r\nbG8gd29ybGQ="), "hello world");
    EXPECT_EQ(Decode("===="), "");
    EXPECT_EQ(Decode("!!**"), "");
    EXPECT_EQ(Decode(""), "");
    // Data after padding ends decoding there.
    EXPECT_EQ(Decode("YQ==YWJj"), "a");
    // A character after a single '=' spoils the whole group: not even the "a" held by "YW" comes
    // out.
    EXPECT_EQ(Decode("YW=j"), "");
    EXPECT_EQ(Decode("YWJj", 2), "<-1>");
    // The decoder needs no room for a terminator, so three bytes fit a capacity of 3.
    EXPECT_EQ(Decode("YWJj", 3), "abc");
    std::string binary;
    // Steps of 37 wrap around the byte range, giving a zero byte and values above 127. The 40
    // bytes encode to 56 characters plus a terminator, within the 64 allowed.
    for (int i = 0; i < 40; ++i) binary += static_cast<char>(i * 37);
    EXPECT_EQ(Decode(EncodeToText(binary, 64).c_str()), binary);
}

TEST(TextBuffer, GrowsByHalfAgainAndStaysTerminated) {
    TextBuffer buffer(4);
    EXPECT_STREQ(buffer.GetText(), "");
    buffer.Append("0123456789");
    EXPECT_EQ(buffer.GetCapacity(), 17u);
    EXPECT_STREQ(buffer.GetText(), "0123456789");
    // This is 2 to the power 32, which a 32-bit path would print as 0. With its ten digits the
    // text needs 21 bytes, so the capacity of 17 must grow again.
    buffer.AppendUnsigned(4294967296ul);
    buffer.Append(nullptr);
    buffer.AppendString(AsciiString(""));
    EXPECT_STREQ(buffer.GetText(), "01234567894294967296");
    EXPECT_EQ(buffer.GetLength(), 20u);
    buffer.AppendString(AsciiString("!"));
    EXPECT_EQ(buffer.ToString(), "01234567894294967296!");
}

TEST(Time, ReadingsComeFromTheInstalledClock) {
    Testing::ScopedManualClock clock;
    clock.wallSeconds = 86400 * 3 + 3600 * 5 + 60 * 7 + 9;  // Sunday 4 Jan 1970, 05:07:09 UTC
    EXPECT_EQ(GetCurrentTime(), clock.wallSeconds);
    DateTime dt = GetDateTime(0);
    EXPECT_EQ(dt.kind, 0);
    EXPECT_EQ(dt.hour, 5);
    EXPECT_EQ(dt.minute, 7);
    EXPECT_EQ(dt.second, 9);
    EXPECT_EQ(dt.dayOfMonth, 4);
    // Month, weekday and day of year count from 0, the weekday from Sunday, while the day of the
    // month counts from 1.
    EXPECT_EQ(dt.month, 0);
    EXPECT_EQ(dt.yearsSince1900, 70);
    EXPECT_EQ(dt.dayOfWeek, 0);
    EXPECT_EQ(dt.dayOfYear, 3);
    EXPECT_EQ(GetDateTime(1).kind, 1);

    EXPECT_DOUBLE_EQ(TicksToNanoseconds(1500), 1500.0);
    EXPECT_FLOAT_EQ(TicksToMicroseconds(1500), 1.5f);
    // The later reading comes first: 3500000 - 1000000 = 2500000 ticks of one nanosecond, or 2.5
    // ms.
    EXPECT_FLOAT_EQ(TickDifferenceToMilliseconds(3500000, 1000000), 2.5f);

    // Readings are single-precision microseconds: exact soon after boot,
    // in steps of 32768 after five days of uptime.
    clock.ticks = 1000;
    // Elapsed time counts from the start taken here, so the ticks must be set first.
    ResetStartMicroseconds();
    EXPECT_EQ(MicrosecondsSinceStart(), 0u);
    clock.AdvanceSeconds(0.000123);
    EXPECT_EQ(MicrosecondsSinceStart(), 123u);
    // Five days are 4.32e11 microseconds, between 2^38 and 2^39, where neighbouring floats lie
    // 2^15 = 32768 apart. An advance of 123 is therefore lost in rounding.
    clock.ticks = 5ull * 86400 * 1000000000ull;
    ResetStartMicroseconds();
    clock.AdvanceSeconds(0.000123);
    EXPECT_EQ(MicrosecondsSinceStart(), 0u);
    clock.AdvanceSeconds(1.0);
    EXPECT_EQ(MicrosecondsSinceStart() % 32768, 0u);
    EXPECT_NEAR(double(MicrosecondsSinceStart()), 1e6, 32768);
    ResetStartMicroseconds();  // the next reader starts on the system clock
}

TEST(Time, FrameTimerCountsFramesPerWindow) {
    Testing::ScopedManualClock clock;
    FrameTimer timer;
    EXPECT_EQ(timer.GetWindowLength(), 1.0);
    for (int i = 0; i < 3; ++i) {
        timer.Start();
        clock.AdvanceSeconds(0.25);
        timer.Tick();
    }
    EXPECT_EQ(timer.GetFrameCount(), 3);
    EXPECT_NEAR(timer.GetAccumulated(), 0.75, 1e-9);
    // This frame brings the total to 1.25 and closes the one-second window. It is not among the 3
    // frames reported for that window nor in the new count, but its 0.25 of excess carries over.
    timer.Start();
    clock.AdvanceSeconds(0.5);
    timer.Tick();
    EXPECT_EQ(timer.GetFramesInLastWindow(), 3);
    EXPECT_EQ(timer.GetFrameCount(), 0);
    EXPECT_NEAR(timer.GetAccumulated(), 0.25, 1e-9);
}

TEST(Time, FrameCounterTracksPeakAndFrames) {
    FrameCounter counter;
    EXPECT_EQ(counter.GetPeak(), -1);
    counter.Record(5);
    counter.Record(3);
    // Extras are kept apart: the current count stays at the two recorded values.
    counter.AddExtra();
    EXPECT_EQ(counter.GetPeak(), 5);
    EXPECT_EQ(counter.GetCurrentCount(), 2);
    counter.EndFrame();
    EXPECT_EQ(counter.GetPreviousCount(), 2);
    EXPECT_EQ(counter.GetCurrentCount(), 0);
    EXPECT_EQ(counter.GetExtraCount(), 0);
    counter.Reset();
    EXPECT_EQ(counter.GetPeak(), -1);
}

}  // namespace

namespace {

TEST(Sha256Owner, HashesInPiecesAndEndsOnFinish) {
    Gantry::Sha256 sha;
    uint8_t digest[32] = {};
    EXPECT_FALSE(sha.Finish(digest));
    // Data given before Begin is dropped, otherwise the digest below would not be that of "abc".
    sha.Update("ignored", 7);
    sha.Begin();
    sha.Update("a", 1);
    sha.Update("bc", 2);
    ASSERT_TRUE(sha.Finish(digest));
    EXPECT_FALSE(sha.IsActive());
    const uint8_t expected[4] = {0xba, 0x78, 0x16, 0xbf};  // SHA-256("abc") begins ba7816bf
    EXPECT_EQ(0, std::memcmp(digest, expected, 4));
    Gantry::Sha256 abandoned;
    abandoned.Begin();  // the destructor frees the context
}

}  // namespace
