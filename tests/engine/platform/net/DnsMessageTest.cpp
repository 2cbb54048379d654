/*
 * Checks the DNS message format byte by byte, in both directions. Queries are serialised and
 * compared with a literal, while replies are a serialised header and question with answers
 * appended by hand, so compression pointers and damaged records can be placed at known offsets.
 * Parse returns the offset where it stopped, and the tests use that to show how much of a damaged
 * message was accepted.
 */
#include "engine/platform/net/DnsMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(DnsMessage, TxtQueryWireForm) {
    Gantry::DnsMessage query;
    // A new message already has an id; a fixed one replaces it so that the bytes can be compared.
    EXPECT_LT(query.id, 65535);
    query.id = 0x1234;
    query.flags = Gantry::kDnsFlagRecursionDesired;
    Gantry::DnsQuestion& q = query.AddQuestion();
    q.name = "abc.def";
    q.type = Gantry::kDnsTypeTxt;
    q.dnsClass = Gantry::kDnsClassIn;
    Bytes wire;
    query.Serialise(wire);
    // Twelve header bytes come first: id, flags and four two-byte counts, of which only the
    // question count is 1. The name follows as length-prefixed labels closed by a zero, then type
    // 16 and class 1, for 25 bytes in all.
    const Bytes expected = {0x12, 0x34, 0x01, 0x00, 0,   1,   0,   0, 0, 0,    0, 0, 3,
                            'a',  'b',  'c',  3,    'd', 'e', 'f', 0, 0, 0x10, 0, 1};
    EXPECT_EQ(wire, expected);

    // A trailing dot writes the same bytes.
    query.questions[0].name = "abc.def.";
    Bytes dotted;
    query.Serialise(dotted);
    EXPECT_EQ(dotted, expected);

    Gantry::DnsMessage back;
    EXPECT_EQ(back.Parse(wire.data(), wire.size()), wire.size());
    EXPECT_EQ(back.id, 0x1234);
    EXPECT_EQ(back.flags, 0x0100);
    ASSERT_EQ(back.questions.size(), 1u);
    EXPECT_EQ(back.questions[0].name, "abc.def.");
    EXPECT_EQ(back.questions[0].type, 16);
    EXPECT_EQ(back.questions[0].dnsClass, 1);
}

// Offsets in the result, which other tests rely on: the question ends at 25, answer 1 takes 18
// bytes up to 43, and answer 2 takes 20 up to 63. Its label is at 43 and its pointer at 45.
Bytes MessageTxtReply() {
    Gantry::DnsMessage query;
    query.id = 0xBEEF;
    query.flags = 0x8180;
    Gantry::DnsQuestion& q = query.AddQuestion();
    q.name = "abc.def";
    q.type = 16;
    q.dnsClass = 1;
    Bytes wire;
    query.Serialise(wire);
    wire[7] = 2;  // two answers, written by hand below
    // Answer 1: name is a pointer to the question's name at offset 12.
    const Bytes answer1 = {0xC0, 0x0C, 0, 16, 0, 1, 0, 0, 0x0E, 0x10, 0, 6, 5, 'h', 'e', 'l', 'l', 'o'};
    // Answer 2: a label followed by a pointer ("x" + "abc.def."), two strings.
    const Bytes answer2 = {1, 'x', 0xC0, 0x0C, 0, 16, 0, 1, 0, 0, 0, 60, 0, 6, 2, 'h', 'i', 2, 'y', 'o'};
    wire.insert(wire.end(), answer1.begin(), answer1.end());
    wire.insert(wire.end(), answer2.begin(), answer2.end());
    return wire;
}

TEST(DnsMessage, ParsesCompressionPointersAndTxt) {
    Bytes wire = MessageTxtReply();
    Gantry::DnsMessage m;
    EXPECT_EQ(m.Parse(wire.data(), wire.size()), wire.size());
    ASSERT_EQ(m.answers.size(), 2u);
    EXPECT_EQ(m.answers[0].name, "abc.def.");
    EXPECT_EQ(m.answers[0].ttl, 3600u);
    EXPECT_EQ(Gantry::DnsTxtRecord::GetText(m.answers[0]), "hello");
    EXPECT_EQ(m.answers[1].name, "x.abc.def.");
    EXPECT_EQ(Gantry::DnsTxtRecord::GetText(m.answers[1]), "hi");  // only the first string

    // The same message behind a two-byte length prefix, parsed from offset 2.
    Bytes framed = {static_cast<uint8_t>(wire.size() >> 8), static_cast<uint8_t>(wire.size())};
    // Pointers count from the start of the message, not of the buffer: with the prefix in front,
    // offset 12 is byte 14 here.
    framed.insert(framed.end(), wire.begin(), wire.end());
    Gantry::DnsMessage f;
    EXPECT_EQ(f.Parse(framed.data(), framed.size(), 2), framed.size());
    ASSERT_EQ(f.answers.size(), 2u);
    EXPECT_EQ(f.answers[1].name, "x.abc.def.");
}

TEST(DnsMessage, StopsAtTruncationAndBadNames) {
    Bytes wire = MessageTxtReply();
    // Every truncation parses without reading past the end and keeps whole parts only.
    for (size_t n = 0; n < wire.size(); ++n) {
        Gantry::DnsMessage m;
        size_t used = m.Parse(wire.data(), n);
        EXPECT_LE(used, n);
        // The loop stops one byte short of the full message, so the second answer is never
        // complete.
        EXPECT_LT(m.answers.size(), 2u) << n;
    }
    Gantry::DnsMessage header;
    EXPECT_EQ(header.Parse(wire.data(), 11), 0u);

    // The bytes replaced belong to answer 2's name. A pointer must aim backwards, which also rules
    // out endless loops, and 0x45 has the top bits 01, which mark neither a plain label nor a
    // pointer.
    struct Case {
        const char* what;
        size_t index;
        uint8_t first, second;
    } cases[] = {
        {"pointer aiming at itself", 45, 0xC0, 45},  // answer 2's pointer
        {"pointer aiming forward", 45, 0xC0, 60},
        {"reserved label type", 43, 0x45, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = wire;
        bad[c.index] = c.first;
        bad[c.index + 1] = c.second;
        Gantry::DnsMessage m;
        EXPECT_EQ(m.Parse(bad.data(), bad.size()), 43u);  // stops before answer 2
        EXPECT_EQ(m.answers.size(), 1u);
    }

    Gantry::DnsRecord empty;
    EXPECT_EQ(Gantry::DnsTxtRecord::GetText(empty), "");
    Gantry::DnsRecord overlong;
    // The length byte claims 9 characters but two follow, so the text ends with the data.
    overlong.data = {9, 'a', 'b'};
    EXPECT_EQ(Gantry::DnsTxtRecord::GetText(overlong), "ab");
}

// The second pair guards against a comparison that accepts a mere prefix.
TEST(DnsMessage, NamesCompareWithoutCaseOrTrailingDot) {
    EXPECT_TRUE(Gantry::DnsNamesEqual("ABC.def", "abc.DEF."));
    EXPECT_FALSE(Gantry::DnsNamesEqual("abc.de", "abc.def"));
}

}  // namespace
