#include <gtest/gtest.h>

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
             std::string b = good;
             PutU32(b, 4, 0xFFFFFFF0u);
             return b;
         }(),
         BodyError::kTooLarge},
        {"bad zlib",
         [&] {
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
    EXPECT_TRUE(out.empty());
}

TEST(EnvelopeTest, ContentTypeIgnoresLetterCaseOnly) {
    EXPECT_TRUE(IsEnvelopeContentType("application/x-orbwire"));
    EXPECT_TRUE(IsEnvelopeContentType("APPLICATION/X-ORBWIRE"));
    EXPECT_FALSE(IsEnvelopeContentType("application/x-orbwire; charset=utf-8"));
    EXPECT_FALSE(IsEnvelopeContentType("application/json"));
}

}  // namespace
}  // namespace Orbwire
