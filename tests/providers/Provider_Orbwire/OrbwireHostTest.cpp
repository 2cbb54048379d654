#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/LuaVM.h"
#include "OrbwireAPI/Public/Request.h"
#include "engine/core/text/HashName.h"
#include "providers/Provider_Orbwire/OrbwireHost.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"
#include "support/LuaFixture.h"
#include "testing/LoopbackServer.h"

namespace {

using Gantry::Testing::LoopbackServer;
using OrbwireProviderTesting::ProviderTest;
using ServicesTesting::ReadHostFile;

class OrbwireHostTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        host = Orbwire::RefPtr<OrbwireHost>(new OrbwireHost(nullptr));
    }
    void TearDown() override {
        host.Reset();
        ProviderTest::TearDown();
    }
    bool PumpHost(const std::function<bool()>& done) {
        for (int i = 0; i < OrbwireProviderTesting::kMaxFrames; ++i) {
            host->UpdateHttp();
            if (done()) return true;
            ::poll(nullptr, 0, OrbwireProviderTesting::kFrameMilliseconds);
        }
        return false;
    }
    Orbwire::RefPtr<OrbwireHost> host;
};

// Answers every connection with one fixed HTTP reply.
LoopbackServer::Handler Reply(std::string response) {
    return [response](int fd, LoopbackServer&) {
        char buffer[4096];
        ::recv(fd, buffer, sizeof buffer, 0);
        LoopbackServer::WriteAll(fd, response.data(), response.size());
    };
}

TEST_F(OrbwireHostTest, DeviceStringsMapOntoTheEnginesKeys) {
    Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kDeviceId, "dev-id");
    Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kLanguage, "pt-PT");
    Gantry::DeviceInfo::Set(Gantry::DeviceInfo::kCountryCode, "BR");
    struct Case {
        int32_t index;
        const char* text;
    } cases[] = {{0, "dev-id"}, {5, "pt-PT"}, {8, "BR"}, {9, "dev-id"}, {-1, "dev-id"}, {2, ""}, {4, ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(host->GetDeviceString(static_cast<Orbwire::DeviceString>(c.index)), c.text) << c.index;
    // The engine's table leaves the language, model and maker out: they read "".
    Gantry::DeviceInfo::Create();
    for (int32_t index : {5, 6, 7})
        EXPECT_STREQ(host->GetDeviceString(static_cast<Orbwire::DeviceString>(index)), "") << index;
}

TEST_F(OrbwireHostTest, ReadsSearchEveryFileSystemWritesLandOnlyInSave) {
    Put("bundled.json", "from the bundle");
    Orbwire::IHostFile* read = host->OpenFile("bundled.json", Orbwire::FileMode::kRead);
    ASSERT_TRUE(read->IsOpen());
    char text[32] = {};
    EXPECT_EQ(read->Read(sizeof text, text, static_cast<size_t>(read->GetSize())), 15u);
    EXPECT_STREQ(text, "from the bundle");
    read->Release();

    Orbwire::IHostFile* write = host->OpenFile("bundled.json", Orbwire::FileMode::kCreateReplace);
    ASSERT_TRUE(write->IsOpen());
    EXPECT_EQ(write->Write(3, "new"), 3u);
    write->Close();
    write->Release();
    EXPECT_EQ(ReadHostFile(SavePath("bundled.json")), "new");
    EXPECT_EQ(ReadHostFile(root + "/bundled.json"), "from the bundle");

    Orbwire::IHostFile* missing = host->OpenFile("nowhere.json", Orbwire::FileMode::kRead);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->IsOpen());
    EXPECT_EQ(missing->Read(4, text, 4), 0u);
    missing->Release();
}

// The library's flags map bit by bit: 2 alone updates the file in place,
// 4 or 8 make a new one; any of them asks only the save file system.
TEST_F(OrbwireHostTest, OpenFlagsMapOntoTheEnginesModes) {
    const struct {
        int32_t flags;
        const char* after;  // the save copy after writing "XY" at the start
    } cases[] = {{2, "XYcdef"}, {4, "XY"}, {8, "XY"}, {14, "XY"}, {2 | 1, "XYcdef"}};
    for (const auto& c : cases) {
        ServicesTesting::WriteHostFile(SavePath("flags.txt"), "abcdef");
        Put("flags.txt", "bundle");
        Orbwire::IHostFile* file = host->OpenFile("flags.txt", static_cast<Orbwire::FileMode>(c.flags));
        ASSERT_TRUE(file->IsOpen()) << c.flags;
        EXPECT_EQ(file->Write(2, "XY"), 2u) << c.flags;
        file->Close();
        file->Release();
        EXPECT_EQ(ReadHostFile(SavePath("flags.txt")), c.after) << c.flags;
        EXPECT_EQ(ReadHostFile(root + "/flags.txt"), "bundle") << c.flags;
    }
}

TEST_F(OrbwireHostTest, DeleteLeavesAnEmptyFileAndAnswersWhetherItDid) {
    EXPECT_FALSE(host->DeleteFile("nowhere.json"));
    EXPECT_EQ(host->GetFileInfo("nowhere.json"), -1);
    ServicesTesting::WriteHostFile(SavePath("gone.json"), "content");
    EXPECT_EQ(host->GetFileInfo("gone.json"), 0);
    EXPECT_TRUE(host->DeleteFile("gone.json"));
    EXPECT_EQ(ReadHostFile(SavePath("gone.json")), "");
    // A save file system that cannot be written: the delete failed, and says so.
    Gantry::ServiceManager& manager = Start("<serviceManager/>");
    Put("svc/Provider_Orbwire.xml", "<provider><filesystem saveFilesystem='cache'/></provider>");
    auto readOnly = Orbwire::RefPtr<OrbwireHost>(new OrbwireHost(manager.GetConfig()));
    EXPECT_STREQ(readOnly->GetSaveFolder(), "cache");
    ServicesTesting::WriteHostFile(SavePath("kept.json"), "content");
    EXPECT_FALSE(readOnly->DeleteFile("kept.json"));
    EXPECT_EQ(ReadHostFile(SavePath("kept.json")), "content");
}

// The library's paths are built from stored texts (a user's GUID among
// them): none may reach past the game's folders, by a ".." step or by a link
// on the way. Such paths read as missing and take no write, no move and no
// delete; a link that is the file itself is replaced by a write, never
// written through.
TEST_F(OrbwireHostTest, APathNeverLeadsOutOfTheGamesFolders) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbwire-outside-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path outside = pattern;
    ServicesTesting::WriteHostFile((outside / "secret.json").string(), "outside");
    std::filesystem::create_symlink(outside, SavePath("linked"));
    ServicesTesting::WriteHostFile(SavePath("Users/x/kept.json"), "inside");
    std::filesystem::create_symlink(outside / "secret.json", SavePath("Users/x/link.json"));
    // From the save folder up past the test's folder, into the one beside it.
    const std::string up = "Users/../../../" + outside.filename().string() + "/secret.json";
    ASSERT_EQ(std::filesystem::path(root).parent_path(), outside.parent_path());
    for (const std::string& path : {std::string("linked/secret.json"), std::string("linked/new.json"), up}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(host->GetFileInfo(path.c_str()), -1);
        for (auto mode : {Orbwire::FileMode::kRead, Orbwire::FileMode::kCreateReplace}) {
            Orbwire::IHostFile* file = host->OpenFile(path.c_str(), mode);
            ASSERT_NE(file, nullptr);
            EXPECT_FALSE(file->IsOpen());
            file->Release();
        }
        EXPECT_FALSE(host->DeleteFile(path.c_str()));
        EXPECT_FALSE(host->MoveFile(path.c_str(), "Users/x/moved.json"));
        EXPECT_FALSE(host->MoveFile("Users/x/kept.json", path.c_str()));
    }
    Orbwire::IHostFile* read = host->OpenFile("Users/x/link.json", Orbwire::FileMode::kRead);
    EXPECT_FALSE(read->IsOpen());
    read->Release();
    Orbwire::IHostFile* write = host->OpenFile("Users/x/link.json", Orbwire::FileMode::kCreateReplace);
    ASSERT_TRUE(write->IsOpen());
    EXPECT_EQ(write->Write(3, "new"), 3u);
    EXPECT_TRUE(write->Close());
    write->Release();
    EXPECT_EQ(ReadHostFile(SavePath("Users/x/link.json")), "new");
    EXPECT_EQ(ReadHostFile((outside / "secret.json").string()), "outside");
    EXPECT_EQ(std::vector<std::string>({"secret.json"}), [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(outside))
            names.push_back(entry.path().filename().string());
        return names;
    }());
    // Inside, a file moves aside under a free name only.
    EXPECT_TRUE(host->MoveFile("Users/x/kept.json", "Users/x/kept.json.bad"));
    ServicesTesting::WriteHostFile(SavePath("Users/x/kept.json"), "again");
    EXPECT_FALSE(host->MoveFile("Users/x/kept.json", "Users/x/kept.json.bad"));
    EXPECT_EQ(ReadHostFile(SavePath("Users/x/kept.json.bad")), "inside");
    std::filesystem::remove_all(outside);
}

TEST_F(OrbwireHostTest, AFailedReplyKeepsItsBodyAndTypeReadable) {
    LoopbackServer server(
        Reply("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
              "Connection: close\r\n\r\nnot here!"));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/missing";
    Orbwire::IHostHttpRequest* request = host->CreateHttpRequest(url.c_str(), Orbwire::HttpMethod::kGet);
    EXPECT_EQ(request->GetState(), Orbwire::HttpState::kCreated);
    request->AddHeader("X-Null", nullptr);
    request->Send(nullptr, 0);
    EXPECT_EQ(request->GetState(), Orbwire::HttpState::kInProgress);
    ASSERT_TRUE(PumpHost([&] { return request->GetState() != Orbwire::HttpState::kInProgress; }));
    EXPECT_EQ(request->GetState(), Orbwire::HttpState::kFailed);
    EXPECT_STREQ(request->GetResponseContentType(), "text/plain");
    char body[16] = {};
    EXPECT_EQ(request->ReadResponse(body, 4), 4u);
    EXPECT_EQ(request->GetResponseRemaining(), 5u);
    EXPECT_EQ(request->ReadResponse(body + 4, sizeof body), 5u);
    EXPECT_STREQ(body, "not here!");
    EXPECT_EQ(request->GetResponseRemaining(), 0u);
    EXPECT_EQ(request->ReadResponse(body, 4), 0u);
    request->Release();
}

// The type is an empty text until a reply arrives and for a reply that named
// none; never null.
TEST_F(OrbwireHostTest, AReplyWithoutContentTypeAnswersAnEmptyType) {
    LoopbackServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}"));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    Orbwire::IHostHttpRequest* request = host->CreateHttpRequest(url.c_str(), Orbwire::HttpMethod::kGet);
    ASSERT_NE(request->GetResponseContentType(), nullptr);
    EXPECT_STREQ(request->GetResponseContentType(), "");
    request->Send(nullptr, 0);
    ASSERT_TRUE(PumpHost([&] { return request->GetState() != Orbwire::HttpState::kInProgress; }));
    EXPECT_EQ(request->GetState(), Orbwire::HttpState::kSucceeded);
    ASSERT_NE(request->GetResponseContentType(), nullptr);
    EXPECT_STREQ(request->GetResponseContentType(), "");
    EXPECT_EQ(request->GetResponseRemaining(), 2u);
    request->Release();
}

// Through the game's own host, a call answered without a Content-Type is a
// failed call: a plain JSON body is not taken as an answer, nor is an
// enciphered-looking body whose first byte is a digit.
TEST_F(OrbwireHostTest, ACallAnsweredWithoutContentTypeFails) {
    struct Caller : Orbwire::RefCounted {
        void OnReply(Orbwire::Request&, Orbwire::Value* error, Orbwire::Value* result) {
            answered = true;
            errorText = error != nullptr && error->IsString() ? error->AsString("") : "<no text>";
            resultNull = result == nullptr || result->IsNull();
        }
        bool answered = false;
        std::string errorText;
        bool resultNull = false;
    };
    for (const std::string& body :
         {std::string("{\"error\":null,\"result\":7}"), std::string("7\x93\x11\xfe\x02")}) {
        SCOPED_TRACE(body);
        LoopbackServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\nConnection: close\r\n\r\n" + body));
        const std::string universe = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
        auto client = Orbwire::RefPtr<Orbwire::Client>::Adopt(
            Orbwire::Client::Create({"tunemoor", universe, ""}, host.Get()));
        ASSERT_TRUE(client);
        Orbwire::RefPtr<Caller> caller(new Caller());
        Orbwire::Request("leagues", "getUserLeague").Send(client.Get(), caller.Get(), &Caller::OnReply, 0);
        ASSERT_TRUE(PumpHost([&] {
            client->GetRequestQueue().Update();
            return caller->answered;
        }));
        EXPECT_EQ(caller->errorText, "error");
        EXPECT_TRUE(caller->resultNull);
    }
}

// Keeps what each sent request asked of the engine client.
class RecordingHttpClient : public Gantry::HttpClient {
public:
    void Send(const Gantry::HttpRequest& request) override {
        timeouts.push_back(request.GetTimeout());
        maxBodies.push_back(request.GetMaxBodySize());
    }
    bool HasPendingRequests() const override { return false; }
    std::vector<int32_t> timeouts;
    std::vector<size_t> maxBodies;
};

// The reply limit is the engine's own: the client's inflate limit applies
// only once the body is decoded.
TEST_F(OrbwireHostTest, RequestsCarryTheTimeoutAndTheEnginesBodyLimit) {
    auto owned = std::make_unique<RecordingHttpClient>();
    RecordingHttpClient* client = owned.get();
    host->SetHttpClient(std::move(owned));
    for (const char* maxBody : {static_cast<const char*>(nullptr), "4096"}) {
        if (maxBody != nullptr) setenv("TUNEMOOR_ORBWIRE_MAX_BODY_BYTES", maxBody, 1);
        Orbwire::IHostHttpRequest* request =
            host->CreateHttpRequest("http://127.0.0.1:9/", Orbwire::HttpMethod::kPost);
        request->Send("x", 1);
        request->Release();
        unsetenv("TUNEMOOR_ORBWIRE_MAX_BODY_BYTES");
        ASSERT_FALSE(client->maxBodies.empty());
        EXPECT_EQ(client->maxBodies.back(), Gantry::kHttpDefaultMaxBodySize);
        EXPECT_EQ(client->timeouts.back(), 10);
    }
    // Each send is handed to the engine client, a second one too.
    const size_t before = client->timeouts.size();
    Orbwire::IHostHttpRequest* twice =
        host->CreateHttpRequest("http://127.0.0.1:9/", Orbwire::HttpMethod::kGet);
    twice->Send(nullptr, 0);
    twice->Send(nullptr, 0);
    twice->Release();
    EXPECT_EQ(client->timeouts.size(), before + 2);
}

TEST_F(OrbwireHostTest, SeekTakesTheLibrarysOrigins) {
    ServicesTesting::WriteHostFile(SavePath("digits.txt"), "0123456789");
    Orbwire::IHostFile* file = host->OpenFile("digits.txt", Orbwire::FileMode::kRead);
    ASSERT_TRUE(file->IsOpen());
    const struct {
        int64_t offset;
        int origin;
        int64_t position;
    } steps[] = {
        {4, 5, 4},   // any other origin: from the start
        {2, 0, 6},   // 0: from the current position
        {-3, 2, 7},  // 2: from the end
        {1, 1, 1},   // 1 is "any other": from the start
        {3, 0, 4},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(file->Seek(step.offset, step.origin)) << step.origin;
        EXPECT_EQ(file->Tell(), step.position) << step.offset << " from " << step.origin;
    }
    char c = 0;
    EXPECT_EQ(file->Read(1, &c, 1), 1u);
    EXPECT_EQ(c, '4');
    file->Release();
}

// The client's scripts live in the host's save folder, a file system of the
// engine rather than a folder of the working directory.
TEST_F(OrbwireHostTest, ClientScriptsAreReadThroughTheHostsSaveFolder) {
    auto client =
        Orbwire::RefPtr<Orbwire::Client>::Adopt(Orbwire::Client::Create({"tunemoor", "", ""}, host.Get()));
    ASSERT_TRUE(client);
    EXPECT_EQ(client->GetLuaVM()->GetScriptFolder(), "save/scripts");
    for (const auto& [path, text] :
         {std::pair<const char*, const char*>{"save/scripts/greet.lua",
                                              "include('parts/name.lua') greeting = 'hi ' .. name"},
          {"save/scripts/parts/name.lua", "name = 'band'"}}) {
        Orbwire::IHostFile* file = host->OpenFile(path, Orbwire::FileMode::kCreateReplace);
        ASSERT_TRUE(file->IsOpen()) << path;
        EXPECT_EQ(file->Write(std::strlen(text), text), std::strlen(text));
        file->Close();
        file->Release();
    }
    Orbwire::LuaVM* vm = client->GetLuaVM();
    vm->RunFile("greet.lua");
    EXPECT_EQ(OrbwireTesting::EvalLua(vm, "return greeting"), "hi band");
    testing::internal::CaptureStdout();
    vm->RunFile("missing.lua");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("could not be found"), std::string::npos);
}

TEST_F(OrbwireHostTest, CancellingARequestOnItsWayDetachesIt) {
    LoopbackServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    Orbwire::IHostHttpRequest* request = host->CreateHttpRequest(url.c_str(), Orbwire::HttpMethod::kPost);
    request->Send("body", 4);
    request->Cancel();
    request->Release();  // the library lets go at once
    ASSERT_TRUE(PumpHost([&] { return !host->GetHttpClient()->HasPendingRequests(); }));

    // Still waiting when the host goes: released, never completed.
    Orbwire::IHostHttpRequest* waiting = host->CreateHttpRequest(url.c_str(), Orbwire::HttpMethod::kGet);
    waiting->Send(nullptr, 0);
    waiting->Cancel();
    EXPECT_EQ(waiting->GetResponseRemaining(), 0u);
    waiting->Send(nullptr, 0);  // nothing left to send
    waiting->Release();
    host.Reset();
}

}  // namespace
