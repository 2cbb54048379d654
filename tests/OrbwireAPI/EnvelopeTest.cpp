/*
 * Tests the message envelope: encoding JSON into exactly the bytes of a hand-built reference,
 * unpacking bodies whose lengths or stream are wrong, and holding to the limit on inflated size,
 * both in the output and in the resident memory of the process. Test bodies come from HandPacked
 * or ZerosBody and are then bent with PutU32: offset 0 holds the compressed length, offset 4 the
 * announced JSON size, and the zlib stream begins at offset 8. The memory test reads and writes
 * Linux /proc files.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/Envelope.h"
#include "OrbwireAPI/Public/Request.h"
#include "support/WireBytes.h"

namespace Orbwire {
namespace {

using OrbwireTesting::HandEncrypted;
using OrbwireTesting::HandPacked;
using OrbwireTesting::PutU32;

TEST(EnvelopeTest, LibraryBytesEqualTheHandBuiltBody) {
    Value* params = Value::Create();
    params->AppendString("device");
    params->AppendString("build-7");
    const std::string json = Request::BuildEnvelope("update", 5, nullptr, 1700000000u, *params);
    params->Release();
    // The text is compared whole, so member order and the absence of spaces count too.
    EXPECT_EQ(json,
              "{\"method\":\"update\",\"id\":5,\"ver\":3001,\"lang\":\"en\",\"time\":1700000000,"
              "\"params\":[\"device\",\"build-7\"]}");
    std::string encoded;
    ASSERT_EQ(EncodeMessage(GetMessageCipher(), json, encoded), BodyError::kNone);
    EXPECT_EQ(encoded, HandEncrypted(HandPacked(json)));
}

TEST(EnvelopeTest, DecodingRefusesInconsistentBodies) {
    const std::string json = "{\"error\":null,\"result\":42}";
    const std::string good = HandPacked(json);
    struct Case {
        const char* name;
        std::string body;
        BodyError expected;
    } cases[] = {
        {"good", good, BodyError::kNone},
        {"seven bytes", good.substr(0, 7), BodyError::kTooShort},
        // At least the compressed length, but not 8 more: the header is not data.
        {"length without header", good.substr(0, good.size() - 4), BodyError::kInconsistentLength},
        {"huge announced json",
         [&] {
             // Just under 2^32 and far over the 1 << 20 limit passed below: the announcement alone
             // is wrong, the stream is still good.
             std::string b = good;
             PutU32(b, 4, 0xFFFFFFF0u);
             return b;
         }(),
         BodyError::kTooLarge},
        {"bad zlib",
         [&] {
             // Both lengths stay right. Offset 9 is the second byte of the zlib header and offset
             // 10 the first byte after it, so the fault shows only on inflating.
             std::string b = good;
             b[9] ^= 0x55;
             b[10] ^= 0x55;
             return b;
         }(),
         BodyError::kInflate},
        // A wrong small announcement is covered by doubling.
        {"announced too small",
         [&] {
             std::string b = good;
             PutU32(b, 4, 3);
             return b;
         }(),
         BodyError::kNone},
        {"announced zero",
         [&] {
             std::string b = good;
             PutU32(b, 4, 0);
             return b;
         }(),
         BodyError::kNone},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(UnpackBody(reinterpret_cast<const uint8_t*>(c.body.data()), c.body.size(), 1 << 20, out),
                  c.expected)
            << c.name;
        if (c.expected == BodyError::kNone) {
            EXPECT_EQ(out, json) << c.name;
        }
    }
}

TEST(EnvelopeTest, DoublingStopsAtTheLimit) {
    const std::string json(100000, ' ');
    std::string body = HandPacked(json);
    PutU32(body, 4, 16);  // claims 16 bytes, inflates to far more than the limit
    std::string out;
    EXPECT_EQ(UnpackBody(reinterpret_cast<const uint8_t*>(body.data()), body.size(), 4096, out),
              BodyError::kTooLarge);
    // A refused body hands back nothing, not even the part inflated before the limit was met.
    EXPECT_TRUE(out.empty());
}

// The resident memory this process has reached since the last reset.
int64_t PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // substr(6) skips the six characters of "VmHWM:"; stoll then skips the blanks and stops at the
    // unit. Without the file or the line the result is -1.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

bool ResetPeakResident() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr) return false;
    // Writing 5 sets the peak back to the present resident size. The write is buffered, so a
    // refusal may show only in fclose.
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// A body of `zeros` zero bytes deflated, announcing `announced`.
std::string ZerosBody(size_t zeros, uint32_t announced) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    // One chunk of 1 MiB is fed again and again, so a 256 MiB stream is made without holding its
    // input.
    const std::string chunk(1 << 20, '\0');
    // Room for the header, filled in last, when the compressed length is known.
    std::string out(8, '\0');
    char buffer[1 << 16];
    for (size_t left = zeros;;) {
        const size_t now = std::min(left, chunk.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        z.avail_in = static_cast<uInt>(now);
        left -= now;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        // A full buffer can mean more output is waiting, so deflate runs again until it leaves
        // some room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
        if (rc == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    PutU32(out, 0, static_cast<uint32_t>(out.size() - 8));
    PutU32(out, 4, announced);
    return out;
}

// A reply of a few hundred kilobytes steers no memory: neither a length it
// announces (1 GiB) nor a stream that inflates to 256 MiB behind a small
// announcement makes the decoder hold more than its limit.
TEST(EnvelopeTest, AReplySteersNoMemoryPastTheLimit) {
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"announces 1 GiB", ZerosBody(1024, 1u << 30)},
        {"inflates to 256 MiB", ZerosBody(size_t(256) << 20, 16)},
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.body.size(), size_t(1) << 20) << c.name;
        ASSERT_TRUE(ResetPeakResident());
        // Taken after the reset, so the bodies already built are in the base and only growth from
        // here counts.
        const int64_t before = PeakResidentKiB();
        std::string out;
        EXPECT_EQ(UnpackBody(reinterpret_cast<const uint8_t*>(c.body.data()), c.body.size(),
                             GetMaxInflatedSize(), out),
                  BodyError::kTooLarge)
            << c.name;
        const int64_t grown = PeakResidentKiB() - before;
        // The shift turns bytes into KiB. Four times the limit leaves slack for buffers beside the
        // output itself.
        EXPECT_LT(grown, int64_t(4) * static_cast<int64_t>(GetMaxInflatedSize() >> 10)) << c.name;
    }
}

TEST(EnvelopeTest, ContentTypeIgnoresLetterCaseOnly) {
    EXPECT_TRUE(IsEnvelopeContentType("application/x-orbwire"));
    EXPECT_TRUE(IsEnvelopeContentType("APPLICATION/X-ORBWIRE"));
    EXPECT_FALSE(IsEnvelopeContentType("application/x-orbwire; charset=utf-8"));
    EXPECT_FALSE(IsEnvelopeContentType("application/json"));
}

}  // namespace
}  // namespace Orbwire
