/*
 * Checks the DNS client over real TCP connections to a loopback server, whose handler each test
 * writes as a lambda. A test points the singleton client at the server's port, adds a request
 * whose callback lands in recorder, then calls Update in a loop until the callback has run. The
 * handler works concurrently with that loop, so flags shared between the two are atomics. Time for
 * the client's deadlines stands still unless a test advances the manual clock.
 */
#include "engine/platform/net/DnsClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/LoopbackServer.h"
#include "testing/ManualClock.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Gantry::Testing::LoopbackServer;

// Keeps a copy of the delivered message for checks made after the callback has returned. The call
// count lets a test tell no delivery, one delivery and a repeated one apart.
struct DnsRecorder {
    void OnDone(Gantry::DnsMessage* message) {
        ++calls;
        last = *message;
    }
    int calls = 0;
    Gantry::DnsMessage last;
};

Gantry::DnsMessage TxtQuery(const char* name) {
    Gantry::DnsMessage query;
    query.flags = Gantry::kDnsFlagRecursionDesired;
    Gantry::DnsQuestion& q = query.AddQuestion();
    q.name = name;
    q.type = Gantry::kDnsTypeTxt;
    q.dnsClass = Gantry::kDnsClassIn;
    return query;
}

// Takes one query as DNS over TCP frames it: a two-byte length, high byte first, then that many
// bytes. A prefix of 0x01 0x2C means 300 bytes. If the connection ends early the result is empty.
Bytes ReadQuery(int fd) {
    uint8_t prefix[2];
    if (!LoopbackServer::ReadExactly(fd, prefix, 2)) return {};
    Bytes query(size_t{prefix[0]} << 8 | prefix[1]);
    if (!LoopbackServer::ReadExactly(fd, query.data(), query.size())) return {};
    return query;
}

// A reply to the query with one TXT answer whose name points at the question.
Bytes ClientTxtReply(const Bytes& query, const std::string& text, uint16_t idDelta = 0,
                     const char* otherName = nullptr) {
    Gantry::DnsMessage q;
    q.Parse(query.data(), query.size());
    Gantry::DnsMessage reply;
    reply.id = static_cast<uint16_t>(q.id + idDelta);
    reply.flags = 0x8180;
    reply.questions = q.questions;
    // The answer's name is a pointer to this question, so replacing the name here changes both.
    if (otherName != nullptr) reply.questions[0].name = otherName;
    Bytes wire;
    reply.Serialise(wire);
    // Bytes 6 and 7 of the header hold the answer count, high byte first. The reply object has no
    // answers, so Serialise left them zero and setting the low byte makes the count 1.
    wire[7] = 1;  // one answer, written by hand with a compression pointer
    // 0xC0 0x0C points to offset 12, where the question's name starts right behind the 12-byte
    // header. The last two bytes are the data length and the string's own length: "hello" gives 6
    // and 5. Both are single bytes here, so the text must stay below 255 characters.
    Bytes answer = {0xC0,
                    0x0C,
                    0,
                    16,
                    0,
                    1,
                    0,
                    0,
                    1,
                    0,
                    0,
                    static_cast<uint8_t>(text.size() + 1),
                    static_cast<uint8_t>(text.size())};
    answer.insert(answer.end(), text.begin(), text.end());
    wire.insert(wire.end(), answer.begin(), answer.end());
    return wire;
}

// Puts the two-byte length in front of the message. The announced length is passed separately so
// that a test can promise more bytes than it sends.
Bytes Framed(const Bytes& message, size_t announced) {
    Bytes out = {static_cast<uint8_t>(announced >> 8), static_cast<uint8_t>(announced)};
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

// The client is a process-wide singleton, so it is reset on both sides of a test. TearDown runs
// while the fixture's members still exist, which matters because the client's callbacks point at
// recorder.
class DnsClientTest : public ::testing::Test {
protected:
    void SetUp() override { Gantry::DnsClient::ResetForTests(); }
    void TearDown() override { Gantry::DnsClient::ResetForTests(); }

    Gantry::DnsClient& Client(uint16_t port) {
        Gantry::DnsClient& client = Gantry::DnsClient::GetInstance();
        client.SetResolver("127.0.0.1", port);
        return client;
    }

    void Ask(Gantry::DnsClient& client, const char* name = "config.tunemoor.test") {
        client.AddRequest(TxtQuery(name), Gantry::DnsCallback(&recorder, &DnsRecorder::OnDone));
    }

    // Polls the client until the condition holds, for at most five seconds.
    bool PumpUntil(const std::function<bool()>& done) {
        // Uses the real clock, since the manual one stands still and would never end the loop.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            Gantry::DnsClient::GetInstance().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so a condition met by the last update still counts.
        return done();
    }

    // Runs twenty updates about a millisecond apart. Tests use it before checking that something
    // did not happen, to give an unwanted callback the chance to arrive.
    void PumpFew() {
        for (int i = 0; i < 20; ++i) {
            Gantry::DnsClient::GetInstance().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Gantry::Testing::ScopedManualClock clock;  // deadlines move only when a test moves them
    DnsRecorder recorder;
};

TEST_F(DnsClientTest, DefaultResolverComesFromSettings) {
    Gantry::DnsClient& client = Gantry::DnsClient::GetInstance();
    EXPECT_EQ(client.GetResolverAddress(), "8.8.8.8");
    EXPECT_EQ(client.GetResolverPort(), 53);
}

TEST_F(DnsClientTest, AnswersTxtQueryOverTcp) {
    Gantry::DnsMessage query = TxtQuery("config.tunemoor.test");
    Bytes expectedWire;
    // The server compares what it reads with these bytes, id included, so the client must send the
    // message unchanged behind its length prefix.
    query.Serialise(expectedWire);
    std::atomic<bool> framedAsExpected{false};
    LoopbackServer server([&](int fd, LoopbackServer&) {
        Bytes got = ReadQuery(fd);
        framedAsExpected = got == expectedWire;
        Bytes reply = ClientTxtReply(got, "hello");
        // The temporary from Framed lives until the whole call is over, so its data pointer stays
        // valid. The 2 added to the size is the length prefix.
        LoopbackServer::WriteAll(fd, Framed(reply, reply.size()).data(), reply.size() + 2);
    });
    Gantry::DnsClient& client = Client(server.Port());
    client.AddRequest(query, Gantry::DnsCallback(&recorder, &DnsRecorder::OnDone));
    ASSERT_TRUE(PumpUntil([&] { return recorder.calls > 0; }));
    EXPECT_TRUE(framedAsExpected);
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.last.id, query.id);
    ASSERT_EQ(recorder.last.answers.size(), 1u);
    EXPECT_EQ(recorder.last.answers[0].name, "config.tunemoor.test.");
    EXPECT_EQ(Gantry::DnsTxtRecord::GetText(recorder.last.answers[0]), "hello");
    EXPECT_EQ(client.GetPendingCount(), 0u);
    // A repeated delivery would show up during these further updates.
    PumpFew();
    EXPECT_EQ(recorder.calls, 1);
}

// The reply arrives in three pieces; the client keeps reading until the
// announced length is complete.
TEST_F(DnsClientTest, AssemblesReplyFromShortReads) {
    std::atomic<int> stage{0};
    std::atomic<bool> release1{false}, release2{false};
    LoopbackServer server([&](int fd, LoopbackServer& self) {
        Bytes reply = ClientTxtReply(ReadQuery(fd), "pieces");
        Bytes framed = Framed(reply, reply.size());
        // One byte is only half of the length prefix. The next piece of 11 completes the prefix
        // and adds ten message bytes, still short of a 12-byte header, and the last piece starts
        // at offset 12 of the frame.
        LoopbackServer::WriteAll(fd, framed.data(), 1);
        stage = 1;
        self.WaitFor(release1);
        LoopbackServer::WriteAll(fd, framed.data() + 1, 11);
        stage = 2;
        self.WaitFor(release2);
        LoopbackServer::WriteAll(fd, framed.data() + 12, framed.size() - 12);
        stage = 3;
    });
    Gantry::DnsClient& client = Client(server.Port());
    Ask(client);
    ASSERT_TRUE(PumpUntil([&] { return stage == 1; }));
    PumpFew();
    EXPECT_EQ(recorder.calls, 0);
    release1 = true;
    ASSERT_TRUE(PumpUntil([&] { return stage == 2; }));
    PumpFew();
    EXPECT_EQ(recorder.calls, 0);
    release2 = true;
    ASSERT_TRUE(PumpUntil([&] { return recorder.calls > 0; }));
    ASSERT_EQ(recorder.last.answers.size(), 1u);
    EXPECT_EQ(Gantry::DnsTxtRecord::GetText(recorder.last.answers[0]), "pieces");
}

TEST_F(DnsClientTest, RejectsReplyToAnotherQuery) {
    // Each case alters one thing: the id is one too high, or the question's name is another. The
    // request must still end with a callback, but with an empty message in place of the forged
    // answer.
    struct Case {
        const char* what;
        uint16_t idDelta;
        const char* name;
    } cases[] = {{"wrong id", 1, nullptr}, {"wrong question", 0, "evil.example.test"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count must start from zero, or PumpUntil would return at once on the previous case's
        // callback.
        recorder = DnsRecorder();
        LoopbackServer server([&](int fd, LoopbackServer&) {
            Bytes reply = ClientTxtReply(ReadQuery(fd), "forged", c.idDelta, c.name);
            LoopbackServer::WriteAll(fd, Framed(reply, reply.size()).data(), reply.size() + 2);
        });
        Ask(Client(server.Port()));
        ASSERT_TRUE(PumpUntil([&] { return recorder.calls > 0; }));
        EXPECT_TRUE(recorder.last.IsEmpty());
    }
}

TEST_F(DnsClientTest, FailsCleanlyOnBrokenReplies) {
    // The replies break off at different depths: nothing at all, a message 40 bytes shorter than
    // its prefix says, and a complete frame whose 5 bytes are too few for a header. The manual
    // clock does not move here, so the requests must end without the help of the timeout.
    struct Case {
        const char* what;
        std::function<void(int)> serve;
    } cases[] = {
        {"closed before the length", [](int fd) { ReadQuery(fd); }},
        {"reply shorter than announced",
         [](int fd) {
             Bytes reply = ClientTxtReply(ReadQuery(fd), "cut");
             Bytes framed = Framed(reply, reply.size() + 40);
             LoopbackServer::WriteAll(fd, framed.data(), framed.size());
         }},
        {"garbage reply",
         [](int fd) {
             ReadQuery(fd);
             Bytes framed = Framed(Bytes(5, 0xFF), 5);
             LoopbackServer::WriteAll(fd, framed.data(), framed.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder = DnsRecorder();
        LoopbackServer server([&](int fd, LoopbackServer&) { c.serve(fd); });
        Ask(Client(server.Port()));
        ASSERT_TRUE(PumpUntil([&] { return recorder.calls > 0; }));
        EXPECT_TRUE(recorder.last.answers.empty());
        EXPECT_EQ(recorder.calls, 1);
    }
}

// Brackets the timeout from both sides: four seconds after the query there is no callback, at five
// there is one, with an empty message.
TEST_F(DnsClientTest, SilentResolverTimesOut) {
    std::atomic<bool> gotQuery{false}, release{false};
    LoopbackServer server([&](int fd, LoopbackServer& self) {
        ReadQuery(fd);
        gotQuery = true;
        self.WaitFor(release);
    });
    Ask(Client(server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return gotQuery.load(); }));
    PumpFew();
    clock.AdvanceSeconds(4);  // the deadline itself has not passed yet
    PumpFew();
    EXPECT_EQ(recorder.calls, 0);
    clock.AdvanceSeconds(1);
    // A single update has to notice the passed deadline, so there is no pumping here.
    Gantry::DnsClient::GetInstance().Update();
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_TRUE(recorder.last.IsEmpty());
    release = true;
}

// Both requests end in the same update: when the first leaves the list the
// second moves into its slot and is still polled.
TEST_F(DnsClientTest, RefusedRequestsEndInOneUpdate) {
    Gantry::DnsClient& client = Client(LoopbackServer::ClosedPort());
    Ask(client, "one.test");
    Ask(client, "two.test");
    ASSERT_TRUE(PumpUntil([&] { return recorder.calls == 2; }));
    EXPECT_EQ(client.GetPendingCount(), 0u);

    recorder = DnsRecorder();
    Ask(client, "three.test");
    Ask(client, "four.test");
    // One update without a loop: PumpUntil would hide a request that was skipped in one pass and
    // finished in the next.
    client.Update();
    EXPECT_EQ(recorder.calls, 2);
}

// An address that cannot be parsed makes the callback run inside AddRequest, before any Update. A
// caller must therefore be ready for its callback before it asks. Nothing stays pending, and a
// later update does not deliver again.
TEST_F(DnsClientTest, BadResolverAddressDeliversAtOnce) {
    Gantry::DnsClient& client = Gantry::DnsClient::GetInstance();
    client.SetResolver("not-an-address", 53);
    Ask(client);
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_TRUE(recorder.last.IsEmpty());
    client.Update();
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(client.GetPendingCount(), 0u);
}

}  // namespace
