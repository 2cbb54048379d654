/*
 * Runs the remote configuration from fetch to saved copy, using local servers in place of the real
 * DNS and HTTP ones. The manager tests move a fake clock and run frames until a condition holds,
 * while the fetcher tests hand replies straight to a fetcher and read the outcome from a Report.
 * Two sets of signed sample data, a and b, supply the content, and a new configuration is taken
 * only once its signature matches. The servers answer on threads of their own, so what they share
 * with a test is atomic or under a lock.
 */
#include "engine/services/RemoteConfig.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/core/crypto/Aes.h"
#include "engine/core/crypto/Base64.h"
#include "engine/platform/net/DnsMessage.h"
#include "engine/platform/net/Http.h"
#include "engine/services/UpdateCheck.h"
#include "testing/LoopbackServer.h"

namespace {

using namespace Gantry;
using Gantry::Testing::LoopbackServer;
using ServicesTesting::kConfigName;
using ServicesTesting::ReadHostFile;
using ServicesTesting::ServicesTest;
using ServicesTesting::SignedDir;

std::map<std::string, std::string> ReadRecords(const char* which) {
    std::map<std::string, std::string> records;
    // No dot is added before the extension here, whereas the .dat and .sig names do get one.
    std::istringstream in(ReadHostFile(SignedDir(which) + kConfigName + "txt"));
    std::string line;
    while (std::getline(in, line)) {
        // A line is a record name, a tab and the record's text. Only the first tab divides them,
        // and a line without one is skipped.
        size_t tab = line.find('\t');
        if (tab != std::string::npos) records[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return records;
}

DnsMessage TxtReply(const std::string& owner, const std::string& text, uint32_t ttl) {
    DnsMessage reply;
    DnsRecord& answer = reply.AddAnswer();
    answer.name = owner;
    answer.type = kDnsTypeTxt;
    answer.dnsClass = kDnsClassIn;
    answer.ttl = ttl;
    // TXT data is a length byte followed by that many characters, so one string holds at most 255
    // bytes. A longer text would have its length cut by the cast.
    answer.data.push_back(static_cast<uint8_t>(text.size()));
    answer.data.insert(answer.data.end(), text.begin(), text.end());
    return reply;
}

// Answers TXT queries over TCP from a table of records.
class DnsFixture {
public:
    explicit DnsFixture(std::map<std::string, std::string> records, uint32_t ttl = 600)
        : m_records(std::move(records)),
          m_ttl(ttl),
          m_server([this](int fd, LoopbackServer&) { Serve(fd); }) {}
    uint16_t Port() const { return m_server.Port(); }
    int Queries() const { return m_queries; }

private:
    void Serve(int fd) {
        // Over TCP a DNS message is preceded by its length in two bytes, high byte first: 1 and 44
        // mean 300.
        uint8_t prefix[2];
        if (!LoopbackServer::ReadExactly(fd, prefix, 2)) return;
        std::vector<uint8_t> query(size_t{prefix[0]} << 8 | prefix[1]);
        if (!LoopbackServer::ReadExactly(fd, query.data(), query.size())) return;
        ++m_queries;
        DnsMessage q;
        q.Parse(query.data(), query.size());
        DnsMessage reply;
        // A name that is not in the table gets a well-formed reply without answers, which is how
        // the tests stage a record that does not exist.
        if (!q.questions.empty()) {
            auto found = m_records.find(q.questions[0].name);
            if (found != m_records.end()) reply = TxtReply(q.questions[0].name, found->second, m_ttl);
        }
        // These fields are set last because the assignment above replaces the whole message. The
        // id must repeat the query's, as that is how a DNS client pairs the two.
        reply.id = q.id;
        reply.flags = 0x8180;
        reply.questions = q.questions;
        std::vector<uint8_t> wire;
        reply.Serialise(wire);
        uint8_t length[2] = {static_cast<uint8_t>(wire.size() >> 8), static_cast<uint8_t>(wire.size())};
        LoopbackServer::WriteAll(fd, length, 2);
        LoopbackServer::WriteAll(fd, wire.data(), wire.size());
    }

    std::map<std::string, std::string> m_records;
    uint32_t m_ttl;
    // Raised on the server's thread and read on the test's.
    std::atomic<int> m_queries{0};
    // Declared last so that it is constructed after the records and the counter its handler uses,
    // and destroyed before them.
    LoopbackServer m_server;
};

// Serves one document for every GET, or a bare status.
class HttpFixture {
public:
    HttpFixture() : m_server([this](int fd, LoopbackServer&) { Serve(fd); }) {}
    // Status and body change together under the lock, so a request arriving meanwhile sees either
    // the old pair or the new one.
    void Set(int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_status = status;
        m_body = body;
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/"; }
    // Returns a copy, because the server's thread may add to the list as soon as the lock is
    // released.
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_paths;
    }

private:
    void Serve(int fd) {
        std::string head;
        char c;
        // Reads byte by byte up to the blank line that ends the request head, or until the
        // connection gives no more.
        while (head.find("\r\n\r\n") == std::string::npos && LoopbackServer::ReadExactly(fd, &c, 1))
            head += c;
        std::lock_guard<std::mutex> lock(m_lock);
        size_t space = head.find(' ');
        // The path lies between the first two spaces of the request line: "GET /a HTTP/1.1" yields
        // "/a".
        m_paths.push_back(head.substr(space + 1, head.find(' ', space + 1) - space - 1));
        std::string reply = "HTTP/1.1 " + std::to_string(m_status) +
                            " X\r\nContent-Length: " + std::to_string(m_body.size()) +
                            "\r\nConnection: close\r\n\r\n" + m_body;
        LoopbackServer::WriteAll(fd, reply.data(), reply.size());
    }

    std::mutex m_lock;
    int m_status = 200;
    std::string m_body;
    std::vector<std::string> m_paths;
    // Last for the same reason as in DnsFixture: its handler uses the lock and the members above.
    LoopbackServer m_server;
};

// What a fetcher reported.
struct Report {
    int32_t OnResult(int32_t k, const AsciiString&, const char* t, const uint8_t*, const uint8_t*, int32_t,
                     int64_t e) {
        ++calls;
        kind = k;
        // A std::string cannot be built from a null pointer, so a report without text is stored as
        // an empty one.
        text = t != nullptr ? t : "";
        expiry = e;
        return 1;
    }
    // Answers the fetcher's question whether a signature differs from the stored one. Setting
    // newSignature to false makes a fetch end as Unchanged.
    bool IsNew(const uint8_t*) { return newSignature; }
    // Both callbacks are bound to this object's address, so a Report has to be declared before the
    // fetcher that uses it and outlive it.
    SignatureTest Test() { return SignatureTest(this, &Report::IsNew); }
    RemoteConfigCallback Callback() { return RemoteConfigCallback(this, &Report::OnResult); }
    int calls = 0;
    // -1 means that nothing has been reported yet, which the tests tell apart from a failure.
    int32_t kind = -1;
    std::string text;
    int64_t expiry = 0;
    bool newSignature = true;
};

std::string B64(const std::string& bytes) {
    std::vector<char> out(Base64EncodedSize(bytes.size()));
    Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data(), out.size());
    // The string is taken up to the first zero byte, so this relies on the encoder ending its
    // output with one.
    return out.data();
}

std::string Document(const std::string& data, const std::string& signature, const std::string& expire) {
    // The expire text goes in without quotes, so a case can pass a number, a fraction or true as a
    // JSON value.
    return "{\"data\":\"" + B64(data) + "\",\"signature\":\"" + B64(signature) + "\",\"expire\":" + expire +
           "}";
}

HttpResponse Response(const std::string& body, int status = 200) {
    HttpResponse response;
    response.statusCode = status;
    response.AppendBody(body.data(), body.size());
    return response;
}

// Starts a fetcher, hands it one reply and runs its frames until it reports.
void FetchOnce(Report& report, const std::string& body, int status = 200) {
    CdnConfigFetcher fetcher;
    fetcher.Start(AsciiString(kConfigName), report.Test(), report.Callback());
    HttpResponse response = Response(body, status);
    fetcher.OnResponse(nullptr, &response);
    // The signature check is spread over Update calls, so frames are needed before a good document
    // is reported. A document that is refused at once has already reported, and the loop does not
    // run. The bound of 100 ends the wait if no report comes.
    for (int i = 0; i < 100 && report.calls == 0; ++i) fetcher.Update();
}

class RemoteConfigTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        dataA = ReadHostFile(SignedDir("a") + kConfigName + ".dat");
        signatureA = ReadHostFile(SignedDir("a") + kConfigName + ".sig");
        dataB = ReadHostFile(SignedDir("b") + kConfigName + ".dat");
        signatureB = ReadHostFile(SignedDir("b") + kConfigName + ".sig");
        // A signature from a 1024-bit RSA key is 128 bytes long, and the tampering cases index up
        // to byte 127.
        ASSERT_EQ(signatureA.size(), 128u);
    }

    ServiceManager& StartWithRemote() {
        ServiceManager& m =
            Start("<serviceManager><remoteConfig value='cfg.tunemoor.test'/></serviceManager>");
        m.InitialiseProviders();
        return m;
    }

    // Runs frames until the condition holds; the servers answer on their own threads.
    bool Pump(const std::function<bool()>& done) {
        // The limit is measured on the real clock. The fake one moves only when a test advances it
        // and would never end the wait.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            ServiceManager::GetInstance().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more so that a condition met by the very last frame still counts.
        return done();
    }

    // Writes the two files under the names the manager saves them by, so the next start takes them
    // for its own copy.
    void SeedSavedCopy(const std::string& data, const std::string& signature) {
        ServicesTesting::WriteHostFile(SavePath(std::string(kConfigName) + ".dat"), data);
        ServicesTesting::WriteHostFile(SavePath(std::string(kConfigName) + ".sig"), signature);
    }

    std::string dataA, signatureA, dataB, signatureB;
};

TEST_F(RemoteConfigTest, DnsFetchVerifiesSavesAndIsLoadedAgainOnTheNextStart) {
    std::map<std::string, std::string> records = ReadRecords("a");
    ASSERT_GE(records.size(), 4u) << "the fixture should need numbered pieces";
    DnsFixture dns(records, 600);
    // Set before the manager starts, so that its first query already goes to the fixture.
    DnsClient::GetInstance().SetResolver("127.0.0.1", dns.Port());

    ServiceManager& m = StartWithRemote();
    ServiceManagerConfig* config = m.GetConfig();
    EXPECT_EQ(config->GetRemoteConfigName(), kConfigName);
    m.Update();
    EXPECT_EQ(config->GetFetcher(), nullptr);  // not within the first second
    clock.AdvanceSeconds(2);
    ASSERT_TRUE(Pump([&] { return config->HasRemoteConfig(); }));

    // The root, the signature and each numbered piece are asked for once, with no repeats.
    EXPECT_EQ(dns.Queries(), static_cast<int>(records.size()));
    // Set a carries update state 1 and set b state 3, so the state tells which of the two is in
    // force.
    EXPECT_EQ(config->GetUpdateState(), 1);
    // The expiry is the reply's time to live, 600 seconds, counted from the fake wall clock.
    EXPECT_EQ(config->GetExpiryTime(), clock.wallSeconds + 600);
    EXPECT_STREQ(m.GetService<IVersionService>()->GetUpdateUrl(), "https://links.test/b42");
    EXPECT_EQ((*config->GetRemoteValue("orbwire"))["universe"].asString(), "test-universe");
    EXPECT_EQ(config->GetRemoteValue("missing"), nullptr);
    // What is saved is the data as signed, still encrypted, together with its signature, so that a
    // later start can check it again.
    EXPECT_EQ(ReadHostFile(SavePath(std::string(kConfigName) + ".dat")), dataA);
    EXPECT_EQ(ReadHostFile(SavePath(std::string(kConfigName) + ".sig")), signatureA);
    for (const char* suffix : {".dat", ".sig"}) {
        struct stat st;
        ASSERT_EQ(stat(SavePath(std::string(kConfigName) + suffix).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;  // the player's own files
    }

    // The next start finds the saved copy under the same name, and counts it as expired.
    ServiceManager::ResetForTests();
    ServiceManager& again = StartWithRemote();
    ASSERT_TRUE(again.GetConfig()->HasRemoteConfig());
    EXPECT_EQ(again.GetConfig()->GetExpiryTime(), 10);
    EXPECT_EQ(again.GetService<IVersionService>()->GetUpdateState(), 1);
}

TEST_F(RemoteConfigTest, FailuresAlternateBetweenDnsAndHttp) {
    DnsFixture dns({});  // every query answered without records
    DnsClient::GetInstance().SetResolver("127.0.0.1", dns.Port());
    HttpFixture http;
    http.Set(200, ReadHostFile(SignedDir("b") + kConfigName + "json"));
    // Points the HTTP fetcher at the local server. It has to be in place before such a fetcher is
    // started.
    setenv("TUNEMOOR_REMOTE_CONFIG_CDN_URL", http.BaseUrl().c_str(), 1);

    ServiceManager& m = StartWithRemote();
    ServiceManagerConfig* config = m.GetConfig();
    clock.AdvanceSeconds(2);
    // Waits for both signs of a handled failure: the kind has switched to HTTP and no fetcher is
    // running any more.
    ASSERT_TRUE(Pump([&] { return config->UsesCdnFetcher() && config->GetFetcher() == nullptr; }));
    EXPECT_FALSE(config->HasRemoteConfig());
    EXPECT_EQ(config->GetNextFetchTime(), clock.wallSeconds + 5);

    clock.AdvanceSeconds(4);  // not yet: the retry waits five seconds
    m.Update();
    EXPECT_EQ(config->GetFetcher(), nullptr);
    // 4 and 2 make 6 seconds, just past the retry time.
    clock.AdvanceSeconds(2);
    ASSERT_TRUE(Pump([&] { return config->HasRemoteConfig(); }));
    EXPECT_EQ(http.Paths(), std::vector<std::string>{"/cfg.tunemoor.test.json"});
    EXPECT_EQ(config->GetUpdateState(), 3);
    EXPECT_EQ(config->GetExpiryTime(), clock.wallSeconds + 120);
    EXPECT_TRUE(config->UsesCdnFetcher());  // success keeps the fetcher kind

    // Expired: the same document again only moves the expiry, files untouched.
    std::filesystem::remove(SavePath(std::string(kConfigName) + ".sig"));
    // The finished fetcher must be gone before the clock moves, so that the next request comes
    // from a new one.
    ASSERT_TRUE(Pump([&] { return config->GetFetcher() == nullptr; }));
    // The document gave 120 seconds, so 126 takes the clock past its expiry.
    clock.AdvanceSeconds(126);
    ASSERT_TRUE(Pump([&] { return config->GetExpiryTime() == clock.wallSeconds + 120; }));
    // The file removed above would be back if the unchanged configuration had been saved again.
    EXPECT_FALSE(std::filesystem::exists(SavePath(std::string(kConfigName) + ".sig")));

    // An HTTP failure sends the next attempt back to DNS; the configuration stays.
    http.Set(500, "");
    clock.AdvanceSeconds(126);
    // The switch of fetcher kind is what shows that the failed HTTP attempt has been dealt with.
    ASSERT_TRUE(Pump([&] { return !config->UsesCdnFetcher(); }));
    EXPECT_EQ(config->GetUpdateState(), 3);
}

TEST_F(RemoteConfigTest, AnyChangedByteOrWrongSignatureSizeIsRejected) {
    std::string data = dataA;
    struct Case {
        const char* what;
        std::string data;
        std::string signature;
    };
    std::vector<Case> cases;
    // Takes the text by value, so the sample data stays intact for the cases that follow.
    auto flip = [](std::string s, size_t at) {
        s[at] = static_cast<char>(s[at] ^ 0x01);
        return s;
    };
    cases.push_back({"first data byte", flip(dataA, 0), signatureA});
    cases.push_back({"padding byte", flip(dataA, dataA.size() - 1), signatureA});
    cases.push_back({"signature byte", dataA, flip(signatureA, 77)});
    cases.push_back({"last signature byte", dataA, flip(signatureA, 127)});
    cases.push_back({"127-byte signature", dataA, signatureA.substr(0, 127)});
    cases.push_back({"129-byte signature", dataA, signatureA + std::string(1, '\0')});
    // A whole cipher block is added, so the length still looks regular and only the signature can
    // give the change away.
    cases.push_back({"extra block", dataA + std::string(16, '\0'), signatureA});
    cases.push_back({"no data", "", signatureA});
    for (const Case& c : cases) {
        Report report;
        FetchOnce(report, Document(c.data, c.signature, "600"));
        // Exactly one report is expected. A second one would reach an owner that has already dealt
        // with the first.
        EXPECT_EQ(report.calls, 1) << c.what;
        EXPECT_EQ(report.kind, kRemoteConfigFailed) << c.what;
    }

    // The untouched pair goes through the same steps and succeeds, so the failures above come from
    // the changes made and not from the set-up.
    Report good;
    FetchOnce(good, Document(dataA, signatureA, "600"));
    EXPECT_EQ(good.kind, kRemoteConfigUpdated);
    EXPECT_NE(good.text.find("\"buildId\": \"b42\""), std::string::npos) << good.text;
}

TEST_F(RemoteConfigTest, MalformedDocumentsFail) {
    const std::string sig = B64(signatureA);
    const std::string good = B64(dataA);
    struct Case {
        int status;
        std::string body;
    } cases[] = {
        {404, Document(dataA, signatureA, "600")},
        {200, ""},
        {200, "not json"},
        {200, "[1,2]"},
        {200, "{\"data\":\"" + good + "\",\"signature\":\"" + sig + "\"}"},
        {200, "{\"data\":\"" + good + "\",\"signature\":\"" + sig + "\",\"expire\":\"600\"}"},
        {200, "{\"data\":1,\"signature\":\"" + sig + "\",\"expire\":600}"},
        {200, std::string(100000, '[')},
    };
    // The first case has a good document under a bad status. The others are an empty body, text
    // that is not JSON, an array, no expire, expire as a string, data as a number, and 100000 open
    // brackets, which must end in a failure and not exhaust the stack.
    for (const Case& c : cases) {
        Report report;
        FetchOnce(report, c.body, c.status);
        EXPECT_EQ(report.kind, kRemoteConfigFailed) << c.body.substr(0, 80);
    }
    Report none;
    CdnConfigFetcher fetcher;
    fetcher.Start(AsciiString(kConfigName), none.Test(), none.Callback());
    // A request that ends without any response arrives as null and must be reported as a failure.
    fetcher.OnResponse(nullptr, nullptr);
    EXPECT_EQ(none.kind, kRemoteConfigFailed);

    // Size alone is no fault: a document padded past a few hundred KiB is read.
    Report padded;
    // The extra member is a megabyte long and its name means nothing to the fetcher, so it must be
    // read past and ignored.
    FetchOnce(padded, "{\"data\":\"" + good + "\",\"signature\":\"" + sig + "\",\"expire\":600,\"pad\":\"" +
                          std::string(1 << 20, 'x') + "\"}");
    EXPECT_EQ(padded.kind, kRemoteConfigUpdated);
}

TEST_F(RemoteConfigTest, ExpireIsClampedToOneMinuteToOneHour) {
    // The bounds are 60 and 3600, and a fraction is cut off, so 90.9 gives 90. A negative whole
    // number ends at the upper bound while -2.5 ends at the lower one, and true counts as a number
    // below the minimum.
    struct Case {
        const char* expire;
        int64_t seconds;
    } cases[] = {
        {"0", 60},    {"61", 61},   {"7200", 3600}, {"-5", 3600},   {"-2.5", 60},
        {"90.9", 90}, {"true", 60}, {"3599", 3599}, {"1e12", 3600},
    };
    for (const Case& c : cases) {
        Report report;
        report.newSignature = false;  // the stored one: Unchanged, with the expiry
        FetchOnce(report, Document(dataA, signatureA, c.expire));
        EXPECT_EQ(report.kind, kRemoteConfigUnchanged) << c.expire;
        EXPECT_EQ(report.expiry - clock.wallSeconds, c.seconds) << c.expire;
    }
}

// Each reading of the monotonic clock moves it 200 us.
class SteppingClock : public Clock {
public:
    int64_t WallSeconds() override { return 1700000000; }
    // Time moves with the readings and not with the machine, so a time budget runs out after the
    // same number of readings on each run.
    uint64_t MonotonicTicks() override { return ticks += 200000; }
    uint64_t ticks = 0;
};

TEST_F(RemoteConfigTest, VerificationIsSpreadOverFramesWithinTheBudget) {
    SteppingClock stepping;
    Clock* previous = SetClock(&stepping);
    Report report;
    CdnConfigFetcher fetcher;
    fetcher.Start(AsciiString(kConfigName), report.Test(), report.Callback());
    HttpResponse response = Response(Document(dataA, signatureA, "600"));
    fetcher.OnResponse(nullptr, &response);
    int frames = 0;
    // The bound keeps a fetcher that never reports from hanging the test.
    while (report.calls == 0 && frames < 100) {
        fetcher.Update();
        ++frames;
    }
    // The earlier clock goes back before the checks, since the stepping one is a local and must
    // not stay installed after the test.
    SetClock(previous);
    EXPECT_EQ(report.kind, kRemoteConfigUpdated);
    // With a budget per frame the work has to stretch over more than three Update calls. Finishing
    // sooner would mean that a single frame did too much.
    EXPECT_GT(frames, 3);
}

// Holds one started DNS fetcher whose root query stays pending, because the client is not updated
// unless a test does so. The tests call OnRootRecord and OnPieceRecord themselves and count the
// pending queries to see what the fetcher asked for.
class DnsFetcherTest : public RemoteConfigTest {
protected:
    void SetUp() override {
        RemoteConfigTest::SetUp();
        // Queries go nowhere; the test hands the replies in itself.
        DnsClient::GetInstance().SetResolver("127.0.0.1", LoopbackServer::ClosedPort());
        fetcher.Start(AsciiString(kConfigName), report.Test(), report.Callback());
    }
    size_t Pending() const { return DnsClient::GetInstance().GetPendingCount(); }
    // Declared before the fetcher, which holds callbacks into it and is therefore destroyed first.
    Report report;
    DnsTxtConfigFetcher fetcher;
};

TEST_F(DnsFetcherTest, RootRecordTable) {
    struct Case {
        // The root text has three fields divided by semicolons: the start of the signature's name,
        // the number of further pieces in hexadecimal, and the first piece of the data. ff stands
        // for 255 pieces, which with the signature makes 256 queries, while 100 stands for 256
        // pieces and is refused. Four fields, or an empty count, fail as well.
        const char* root;
        bool fails;
        size_t queries;  // signature and piece queries sent
    } cases[] = {
        {"sig.b.;0;QUJD", false, 1},
        {"sig.b.;ff;QUJD", false, 256},
        {"sig.b.;FF;QUJD", false, 256},
        {"sig.b.;100;QUJD", true, 0},
        {"a;1;b;c", true, 0},
        {"sig.b.;;QUJD", true, 0},
        {";;;", true, 0},
        // The count reads as scanf's "%x": a prefix, a sign and leading
        // blanks are taken, and reading stops at the first other character.
        {"sig.b.;1g;QUJD", false, 2},
        {"sig.b.;0x1f;QUJD", false, 32},
        {"sig.b.; +a;QUJD", false, 11},
        {"sig.b.;-1;QUJD", true, 0},
        {"sig.b.;g1;QUJD", true, 0},
    };
    for (const Case& c : cases) {
        // Drops the queries of the fixture's fetcher and of the case before, so the count below
        // belongs to this case alone.
        DnsClient::ResetForTests();
        DnsClient::GetInstance().SetResolver("127.0.0.1", LoopbackServer::ClosedPort());
        Report r;
        DnsTxtConfigFetcher f;
        f.Start(AsciiString(kConfigName), r.Test(), r.Callback());
        DnsMessage reply = TxtReply(kConfigName, c.root, 60);
        f.OnRootRecord(&reply);
        // -1 shows that an accepted root leaves the fetcher waiting and has not reported anything
        // yet.
        EXPECT_EQ(r.kind, c.fails ? kRemoteConfigFailed : -1) << c.root;
        EXPECT_EQ(Pending(), 1 + c.queries) << c.root;  // the root query is still listed
    }
    DnsMessage empty;
    fetcher.OnRootRecord(&empty);
    EXPECT_EQ(report.kind, kRemoteConfigFailed);
}

// The owner may drop a fetcher whose queries are still out (the service
// manager shutting down): the replies must not reach it afterwards.
TEST_F(DnsFetcherTest, AFetcherThatGoesTakesItsQueriesWithIt) {
    {
        Report r;
        DnsTxtConfigFetcher gone;
        gone.Start(AsciiString(kConfigName), r.Test(), r.Callback());
        DnsMessage root = TxtReply(kConfigName, "sig.b.;2;QUJD", 60);
        gone.OnRootRecord(&root);
        EXPECT_EQ(Pending(), 5u) << "this fixture's root query, then the root, signature and two pieces";
    }
    // Leaving the block destroyed the fetcher and withdrew its four queries. The one left belongs
    // to the fixture's fetcher.
    EXPECT_EQ(Pending(), 1u);
    // The closed port ends every query at once with an empty reply.
    for (int poll = 0; poll < 100 && Pending() > 0; ++poll) DnsClient::GetInstance().Update();
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(report.kind, kRemoteConfigFailed) << "the fetcher still here hears of its own query";
}

TEST_F(DnsFetcherTest, AMissingPieceFailsAtTheLastReply) {
    std::map<std::string, std::string> records = ReadRecords("a");
    DnsMessage root = TxtReply(kConfigName, records[kConfigName], 60);
    fetcher.OnRootRecord(&root);
    DnsMessage signature = TxtReply("sig.cfg.tunemoor.test.", records["sig.cfg.tunemoor.test."], 60);
    DnsMessage none;
    DnsMessage piece1 = TxtReply("1.sig.cfg.tunemoor.test.", records["1.sig.cfg.tunemoor.test."], 60);
    // The outcome is expected at the third reply, so set a must announce exactly two pieces
    // besides the signature. If the sample data grows, this test needs more replies.
    fetcher.OnPieceRecord(&signature);
    fetcher.OnPieceRecord(&none);
    EXPECT_EQ(report.calls, 0);
    // The gap is only noted while a reply is still out. Reporting now would let the owner drop a
    // fetcher that has another answer coming.
    EXPECT_EQ(fetcher.GetState(), kFetcherMissingAnswer);
    fetcher.OnPieceRecord(&piece1);
    EXPECT_EQ(report.calls, 1);
    EXPECT_EQ(report.kind, kRemoteConfigFailed);
}

TEST_F(DnsFetcherTest, ExpiryFollowsTheRootTtlExactly) {
    std::map<std::string, std::string> records = ReadRecords("b");
    ASSERT_EQ(records.size(), 2u) << "a short configuration fits the root record";
    // Both values lie outside the 60 to 3600 range that an HTTP document's expire is held to. A
    // DNS time to live must come through as it is.
    for (uint32_t ttl : {30u, 7200u}) {
        Report r;
        r.newSignature = false;
        DnsTxtConfigFetcher f;
        f.Start(AsciiString(kConfigName), r.Test(), r.Callback());
        DnsMessage root = TxtReply(kConfigName, records[kConfigName], ttl);
        f.OnRootRecord(&root);
        // The signature's own time to live of 5 must not count, only the root's.
        DnsMessage signature = TxtReply("sig.cfg.tunemoor.test.", records["sig.cfg.tunemoor.test."], 5);
        f.OnPieceRecord(&signature);
        // The result is there right after the last reply. A signature that is already known needs
        // no check over several frames, so Update is not called.
        EXPECT_EQ(r.kind, kRemoteConfigUnchanged);
        EXPECT_EQ(r.expiry, clock.wallSeconds + ttl);
    }
}

TEST_F(RemoteConfigTest, TamperedSavedCopyIsIgnoredAtStartUp) {
    std::string tampered = dataB;
    // Changing one bit of the saved data is enough for the signature to stop matching.
    tampered[3] = static_cast<char>(tampered[3] ^ 0x80);
    SeedSavedCopy(tampered, signatureB);
    EXPECT_FALSE(StartWithRemote().GetConfig()->HasRemoteConfig());
    ServiceManager::ResetForTests();

    // The same files without the change are accepted, which shows that the changed byte was the
    // cause of the refusal.
    SeedSavedCopy(dataB, signatureB);
    ServiceManager& m = StartWithRemote();
    EXPECT_TRUE(m.GetConfig()->HasRemoteConfig());
    EXPECT_EQ(m.GetConfig()->GetUpdateState(), 3);

    // A decrypted text that is not JSON changes nothing; "update" as a string leaves the state.
    ServiceManagerConfig* config = m.GetConfig();
    // Calls the result handler directly, past the signature check, to see how it treats the text
    // alone. Set a's bytes are passed along, so a save would show as changed files on disk.
    config->OnFetchResult(kRemoteConfigUpdated, AsciiString(kConfigName), "not json",
                          reinterpret_cast<const uint8_t*>(signatureA.data()),
                          reinterpret_cast<const uint8_t*>(dataA.data()), static_cast<int32_t>(dataA.size()),
                          99);
    EXPECT_EQ(config->GetUpdateState(), 3);
    EXPECT_EQ(ReadHostFile(SavePath(std::string(kConfigName) + ".dat")), dataB);
    // This text is valid JSON, so the result is taken and the expiry becomes 99, but a quoted 2 is
    // not a number and the state stays 3.
    config->OnFetchResult(kRemoteConfigUpdated, AsciiString(kConfigName), "{\"update\":\"2\"}",
                          reinterpret_cast<const uint8_t*>(signatureA.data()),
                          reinterpret_cast<const uint8_t*>(dataA.data()), static_cast<int32_t>(dataA.size()),
                          99);
    EXPECT_EQ(config->GetUpdateState(), 3);
    EXPECT_EQ(config->GetExpiryTime(), 99);
}

TEST_F(RemoteConfigTest, NoNameNoFetchAndNoNetworkNoFetch) {
    ServiceManager& m = Start("<serviceManager><remoteConfig value=''/></serviceManager>");
    // Ten seconds are well past the first second, in which no fetch would start anyway.
    clock.AdvanceSeconds(10);
    m.Update();
    EXPECT_EQ(m.GetConfig()->GetFetcher(), nullptr);
    EXPECT_FALSE(m.GetConfig()->HasRemoteConfig());
    ServiceManager::ResetForTests();

    // A saved copy under the empty name is loaded; still nothing is fetched.
    ServicesTesting::WriteHostFile(SavePath(".dat"), dataA);
    ServicesTesting::WriteHostFile(SavePath(".sig"), signatureA);
    ServiceManager& unnamed = Start("<serviceManager><remoteConfig value=''/></serviceManager>");
    EXPECT_TRUE(unnamed.GetConfig()->HasRemoteConfig());
    clock.AdvanceSeconds(10);
    unnamed.Update();
    EXPECT_EQ(unnamed.GetConfig()->GetFetcher(), nullptr);
    ServiceManager::ResetForTests();

    // The name is set and enough time passes here, so the absent network alone holds the fetch
    // back.
    NetworkReachability::GetInstance().ForceStatus(kNotReachable);
    ServiceManager& offline = StartWithRemote();
    clock.AdvanceSeconds(10);
    offline.Update();
    EXPECT_EQ(offline.GetConfig()->GetFetcher(), nullptr);
}

// Signs bytes with the tests' RSA key (SHA-512, PKCS #1 v1.5) through the openssl tool.
std::string SignWithTestKey(const std::string& root, const std::string& data) {
    // The tool works on files, so both the input and the signature go through the test's own
    // directory.
    const std::string in = root + "/to-sign", out = root + "/signature";
    ServicesTesting::WriteHostFile(in, data);
    // The quotes keep a path with spaces in one piece when the shell reads the command.
    const std::string command = "openssl dgst -sha512 -sign '" + std::string(TUNEMOOR_TEST_BINARY_DIR) +
                                "/crypto/rsa1024_test.pem' -out '" + out + "' '" + in + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadHostFile(out);
}

// Signed data need not be whole cipher blocks: its last part decrypts as if
// zero-filled, and the text ends at its first zero byte.
TEST_F(RemoteConfigTest, SignedDataOfAnyLengthIsTaken) {
    std::string plain = "{\"update\":1}";
    // The text is 12 characters long, and the zeros fill it up to three blocks of 16 bytes.
    plain.resize(48, '\0');
    std::string data = GetRemoteConfigCipher().EncryptToString(plain.data(), plain.size());
    // 40 bytes are two whole blocks and half of the third. The text lies within the first block,
    // so the cut reaches only the filling.
    data.resize(40);  // the second block still decrypts whole
    // Signed after the cut, because the signature covers the bytes as they are delivered.
    const std::string signature = SignWithTestKey(root, data);
    ASSERT_EQ(signature.size(), 128u);

    Report report;
    FetchOnce(report, Document(data, signature, "600"));
    EXPECT_EQ(report.kind, kRemoteConfigUpdated);
    EXPECT_EQ(report.text, "{\"update\":1}");

    // The same bytes must pass through the saved copy too, which the manager reads and checks when
    // it starts.
    SeedSavedCopy(data, signature);
    ServiceManager& m = StartWithRemote();
    EXPECT_TRUE(m.GetConfig()->HasRemoteConfig());
    EXPECT_EQ(m.GetConfig()->GetUpdateState(), 1);
}

}  // namespace
