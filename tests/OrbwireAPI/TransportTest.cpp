#include <gtest/gtest.h>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Leagues.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/User.h"
#include "support/OnlineFixture.h"
#include "support/WireBytes.h"

namespace Orbwire {
namespace {

using OrbwireTesting::OnlineFixture;
using OrbwireTesting::Recorder;

// Codes and messages are pushed together, so one index in both vectors belongs to one event. A
// null message is stored as an empty string, because building a std::string from a null pointer is
// undefined.
class ClientEvents : public IClientListener {
public:
    void OnClientEvent(Client*, ClientEventCode code, const char* message) override {
        codes.push_back(code);
        messages.emplace_back(message != nullptr ? message : "");
    }
    std::vector<ClientEventCode> codes;
    std::vector<std::string> messages;
};

class TransportTest : public OnlineFixture {};

TEST_F(TransportTest, UpdateCheckTakesTheServersNumber) {
    // An empty control reply counts as a failure, and the ASSERT ends the test here rather than
    // let it compare against a number that was never set.
    ASSERT_NE(standin_->Control("{\"updateState\":3}"), "");
    RefPtr<ClientEvents> events = new ClientEvents();
    client_->AddListener(events.Get());
    client_->CheckForUpdate();
    ASSERT_TRUE(PumpUntil([&] { return !events->codes.empty(); }));
    EXPECT_EQ(events->codes[0], ClientEventCode::kDone);
    EXPECT_EQ(client_->GetUpdateState(), 3);
    // The fixture's client outlives this local, so the listener is taken off before its RefPtr
    // goes out of scope.
    client_->RemoveListener(events.Get());
}

TEST_F(TransportTest, TheStandinDecodesTheHandBuiltWire) {
    const std::string json =
        "{\"method\":\"update\",\"id\":77,\"ver\":3001,\"lang\":\"en\",\"time\":0,\"params\":[]}";
    std::string reply;
    long status = 0;
    ASSERT_TRUE(standin_->Post("game", "application/x-orbwire",
                               OrbwireTesting::HandEncrypted(OrbwireTesting::HandPacked(json)), reply,
                               status));
    EXPECT_EQ(status, 200);
    const std::string log = standin_->Control("{\"log\":true}");
    EXPECT_NE(log.find("\"id\":77"), std::string::npos) << log;
}

TEST_F(TransportTest, ServerRepliesInEachFormReachTheCaller) {
    // The error column is JSON text, so its quotes count. "bad-zlib" expects the error text
    // "error" in quotes and the result null, while "plain" expects the error null and the result
    // 9.
    struct Case {
        const char* script;
        const char* error;
        bool resultNull;
    } cases[] = {
        {"", "null", false},
        {"plain", "null", false},
        {"upper-content-type", "null", false},
        {"no-error", "null", false},  // no "error" member: success
        {"seven-bytes", "\"error\"", true},
        {"compressed-too-long", "\"error\"", true},
        {"huge-json-length", "\"error\"", true},
        {"bad-zlib", "\"error\"", true},
        {"bad-json", "\"error\"", true},
        {"http-500", "\"error\"", true},
    };
    ASSERT_NE(standin_->Control("{\"updateState\":9}"), "");
    for (const Case& c : cases) {
        if (c.script[0] != '\0') {
            ASSERT_NE(standin_->Control(std::string("{\"next\":\"") + c.script + "\"}"), "") << c.script;
        }
        // PumpUntil stops as soon as there is a reply. One left over from the previous case would
        // end the wait at once and be checked in place of the new one.
        recorder_->replies.clear();
        Send("game", "update", recorder_.Get());
        ASSERT_TRUE(PumpUntil([&] { return !recorder_->replies.empty(); })) << c.script;
        EXPECT_EQ(recorder_->replies[0].error, c.error) << c.script;
        EXPECT_EQ(recorder_->replies[0].result, c.resultNull ? "null" : "9") << c.script;
    }
}

TEST_F(TransportTest, NoAnswerEndsAtTheHostTimeout) {
    host_->SetTimeoutSeconds(1);
    ASSERT_NE(standin_->Control("{\"next\":\"no-answer\"}"), "");
    Send("game", "update", recorder_.Get());
    ASSERT_TRUE(PumpUntil([&] { return !recorder_->replies.empty(); }));
    // Running out of time gives the caller the same JSON string as a damaged reply, so a caller
    // cannot tell the two apart by the error.
    EXPECT_EQ(recorder_->replies[0].error, "\"error\"");
}

TEST_F(TransportTest, WithoutAServiceAddressRequestsFailInsideSend) {
    client_->SetUniverse("", "build-1");
    Send("game", "update", recorder_.Get());
    ASSERT_EQ(recorder_->replies.size(), 1u);  // before any frame
    EXPECT_EQ(recorder_->replies[0].error, "\"error\"");
    // Plain http to another machine is refused the same way.
    client_->SetUniverse("http://example.com/", "build-1");
    EXPECT_EQ(client_->GetUniverse(), "");
    client_->SetUniverse("https://example.com", "build-1");
    // An accepted address is stored with a slash added to its end, so the text read back can
    // differ from the text passed in.
    EXPECT_EQ(client_->GetUniverse(), "https://example.com/");
    EXPECT_TRUE(Client::IsAcceptableUniverse("http://localhost:8080/"));
    // What counts is the whole host name. The first text merely begins with the loopback address,
    // and in the second that address stands before the @, where a URL carries user information and
    // not the host.
    EXPECT_FALSE(Client::IsAcceptableUniverse("http://127.0.0.1.evil.example/"));
    EXPECT_FALSE(Client::IsAcceptableUniverse("http://127.0.0.1@evil.example/"));
}

TEST_F(TransportTest, CompletionsOfOneFrameRunInQueueOrderWithTheMovedEntryNext) {
    RefPtr<Recorder> a = new Recorder(), b = new Recorder(), c = new Recorder();
    std::vector<char> order;
    a->then = [&](Request&) { order.push_back('a'); };
    b->then = [&](Request&) { order.push_back('b'); };
    c->then = [&](Request&) { order.push_back('c'); };
    Send("game", "update", a.Get());
    Send("game", "update", b.Get());
    Send("game", "update", c.Get());
    // The client is left out of this pumping, so that the answers are waiting when the single
    // Update below hands them over in one pass.
    PumpHostOnly();
    client_->Update();
    // When an entry is done, the last one takes its slot and is looked at next. From a, b, c,
    // finishing a moves c to the front, leaving c, b, so the order is a, c, b.
    EXPECT_EQ(std::string(order.begin(), order.end()), "acb");
}

// The game runs a frame of its services from inside a reply when a platform
// box it showed there closes: the reply being handed over is still queued
// then, and was handed over (and its request freed) a second time.
TEST_F(TransportTest, AnUpdateFromInsideACallbackHandsNothingOverTwice) {
    RefPtr<Recorder> a = new Recorder(), b = new Recorder(), c = new Recorder();
    std::vector<char> order;
    // Counts callbacks of a and b only. The callback of a sees 0 and runs a nested Update; b comes
    // later, sees 1 and runs another. Each therefore updates the queue once from inside its own
    // reply, and the nesting stays bounded.
    int nested = 0;
    a->then = [&](Request&) {
        order.push_back('a');
        if (nested++ == 0) client_->GetRequestQueue().Update();
    };
    b->then = [&](Request&) {
        order.push_back('b');
        if (nested++ == 1) client_->GetRequestQueue().Update();
    };
    c->then = [&](Request&) { order.push_back('c'); };
    Send("game", "update", a.Get());
    Send("game", "update", b.Get());
    Send("game", "update", c.Get());
    PumpHostOnly();
    client_->Update();
    EXPECT_EQ(std::string(order.begin(), order.end()), "acb");
    for (const RefPtr<Recorder>& r : {a, b, c}) {
        // Exactly one reply each shows that no pass, outer or nested, delivered an entry again or
        // dropped one.
        ASSERT_EQ(r->replies.size(), 1u);
        EXPECT_EQ(r->replies[0].error, "null");
    }
}

TEST_F(TransportTest, ARequestSentFromACallbackIsQueuedAtOnce) {
    size_t before = 0, after = 0;
    // The second request needs its own recorder: with recorder_ its reply would run the same
    // callback and send yet another request.
    RefPtr<Recorder> second = new Recorder();
    recorder_->then = [&](Request&) {
        before = client_->GetRequestQueue().GetCount();
        Send("game", "update", second.Get());
        after = client_->GetRequestQueue().GetCount();
    };
    Send("game", "update", recorder_.Get());
    ASSERT_TRUE(PumpUntil([&] { return !second->replies.empty(); }));
    // Only the difference is checked, so it does not matter whether the request being answered
    // still counts as queued during its callback.
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(second->replies[0].error, "null");
}

class LeagueEvents : public ILeaguesListener {
public:
    void OnJoinLeague(Leagues*, int32_t t, Value* e, Value* r) override { Add("join", t, e, r); }
    void OnGetUserLeague(Leagues*, int32_t t, Value* e, Value* r) override { Add("userLeague", t, e, r); }
    void OnUpdateLeagueScore(Leagues*, int32_t t, Value* e, Value* r) override { Add("score", t, e, r); }
    // Turns a callback into one line of name, ticket, error and result, such as "score 8 null
    // 120". Both values are dereferenced unchecked, so an absent error or result has to arrive as
    // a JSON null and not as a null pointer.
    void Add(const char* what, int32_t t, Value* e, Value* r) {
        seen.push_back(std::string(what) + " " + std::to_string(t) + " " + e->ToJson() + " " + r->ToJson());
    }
    std::vector<std::string> seen;
};

TEST_F(TransportTest, LeagueCallsRoundTripWithConsecutiveTickets) {
    RefPtr<Leagues> leagues = RefPtr<Leagues>::Adopt(client_->GetLeagues());
    RefPtr<LeagueEvents> events = new LeagueEvents();
    Value account;
    ASSERT_TRUE(account.Parse(
        standin_->Control("{\"addAccount\":{\"displayName\":\"Ann\",\"device\":\"test-device\"}}")));
    const std::string token = account.GetMemberByString("token")->AsString("");
    RefPtr<User> user = RefPtr<User>::Adopt(client_->CreateUser());
    ASSERT_TRUE(user->SetAuthentication(token.c_str(), account.GetMemberByString("id")->AsString(""), false));
    leagues->AddListener(events.Get());
    int32_t t1 = 0, t2 = 0, t3 = 0;
    leagues->JoinLeague(user.Get(), &t1, "Club");
    ASSERT_TRUE(PumpUntil([&] { return events->seen.size() == 1; }));
    leagues->UpdateLeagueScore(user.Get(), &t2, 120, nullptr);
    // The ticket is compared before any pumping, so it must be filled in by the call itself and
    // not by the answer. Waiting for each event before the next call also fixes which index in
    // seen belongs to which call.
    EXPECT_EQ(t2, t1 + 1);
    ASSERT_TRUE(PumpUntil([&] { return events->seen.size() == 2; }));
    leagues->GetUserLeague(user.Get(), &t3);
    EXPECT_EQ(t3, t2 + 1);
    ASSERT_TRUE(PumpUntil([&] { return events->seen.size() == 3; }));
    EXPECT_EQ(events->seen[0],
              "join " + std::to_string(t1) + " null {\"leagueId\":\"league-Club\",\"count\":1}");
    EXPECT_EQ(events->seen[1], "score " + std::to_string(t2) + " null 120");
    EXPECT_EQ(events->seen[2], "userLeague " + std::to_string(t3) + " null \"league-Club\"");
    const std::string log = standin_->Control("{\"log\":true}");
    // The parameters go out in the order token, device, build, score, and the nullptr passed as
    // the last argument is sent as a JSON null.
    EXPECT_NE(log.find("\"params\":[\"" + token + "\",\"test-device\",\"build-1\",120,null]"),
              std::string::npos)
        << log;
    leagues->RemoveListener(events.Get());
}

TEST_F(TransportTest, ReleasingTheClientFailsWhatIsStillInFlight) {
    RefPtr<Leagues> leagues = RefPtr<Leagues>::Adopt(client_->GetLeagues());
    RefPtr<LeagueEvents> events = new LeagueEvents();
    leagues->AddListener(events.Get());
    int32_t ticket = 0;
    leagues->JoinLeague(nullptr, &ticket, "Garage");
    // Nothing is pumped after the join, so the failure has to be delivered from within this Reset.
    // The test's own reference keeps the leagues object usable afterwards for RemoveListener.
    client_.Reset();
    ASSERT_EQ(events->seen.size(), 1u);
    EXPECT_EQ(events->seen[0], "join " + std::to_string(ticket) + " \"error\" null");
    leagues->RemoveListener(events.Get());
}

TEST_F(TransportTest, AKilledStandinFailsTheRequestAndRestartsWhereItStood) {
    ASSERT_NE(standin_->Control("{\"updateState\":5}"), "");
    ASSERT_NE(standin_->Control("{\"next\":\"no-answer\"}"), "");
    Send("game", "update", recorder_.Get());
    // Wait until the stand-in holds the request, then kill it.
    ASSERT_TRUE(PumpUntil(
        [&] { return standin_->Control("{\"log\":true}").find("\"update\"") != std::string::npos; }));
    standin_->Kill();
    ASSERT_TRUE(PumpUntil([&] { return !recorder_->replies.empty(); }));
    EXPECT_EQ(recorder_->replies[0].error, "\"error\"");
    ASSERT_TRUE(standin_->Start());
    // The address is read again after the restart instead of being assumed unchanged.
    client_->SetUniverse(standin_->GetUniverse(), "build-1");
    recorder_->replies.clear();
    Send("game", "update", recorder_.Get());
    ASSERT_TRUE(PumpUntil([&] { return !recorder_->replies.empty(); }));
    EXPECT_EQ(recorder_->replies[0].result, "5");
}

}  // namespace
}  // namespace Orbwire
