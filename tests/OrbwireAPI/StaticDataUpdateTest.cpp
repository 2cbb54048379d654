// A newer static-data set offered by the stand-in: fetched, verified, and
// used only when complete and valid.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/DownloadManager.h"
#include "OrbwireAPI/Public/StaticData.h"
#include "support/OnlineFixture.h"
#include "support/SignedFiles.h"
#include "support/StaticDataNames.h"
#include "support/TestKeys.h"

namespace Orbwire {
namespace {

using OrbwireTesting::ReadBytes;
using OrbwireTesting::WriteBytes;

using OrbwireTest::kV3Names;

std::string CombinedHash(std::vector<std::string> texts) {
    std::vector<std::string> digests;
    for (const std::string& t : texts) digests.push_back(Sha1Text(t.data(), t.size()));
    std::sort(digests.begin(), digests.end());
    std::string all;
    for (const std::string& d : digests) all += d;
    return Sha1Text(all.data(), all.size());
}

class SettingsSeen : public ISettingsListener {
public:
    void OnSettingsChanged(Value* settings) override {
        last = settings->ToJson();
        all.push_back(last);
    }
    std::string last;
    std::vector<std::string> all;
};

class StaticDataUpdateTest : public OrbwireTesting::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        key_ = OrbwireTesting::LoadTestKey();
        ASSERT_NE(key_, nullptr);
        SetStaticDataKey(OrbwireTesting::PublicKeyOf(key_.get()));
        served_ = standin_->GetStateFolder() + "/static";
        std::filesystem::create_directories(served_);
        std::filesystem::create_directories(folder_ + "/app");
        shippedHash_ = WriteSet(folder_ + "/app", "offline", "v3", "shipped");
        client_->Start();
        settings_ = RefPtr<Settings>::Adopt(client_->GetSettings());
        seen_ = new SettingsSeen();
        settings_->AddListener(seen_.Get());
        data_ = client_->GetStaticData();
        downloads_ = client_->GetDownloadManager();
        downloads_->SetClock([this] { return now_; });
        ASSERT_EQ(data_->GetStaticDataHash(), shippedHash_);
    }
    void TearDown() override {
        settings_->RemoveListener(seen_.Get());
        settings_.Reset();
        OnlineFixture::TearDown();
        SetStaticDataKey(nullptr);
    }

    // A whole v3 set signed into the folder as "<name>.<tag>"; its combined digest.
    std::string WriteSet(const std::string& folder, const std::string& tag, const std::string& version,
                         const std::string& drinks) {
        std::vector<std::string> texts;
        auto sign = [&](const std::string& name, const std::string& data) {
            const std::string json = "{\"data\":" + data + "}";
            OrbwireTesting::WriteSignedFile(key_.get(), folder, name + "." + tag, json);
            texts.push_back(json);
        };
        std::string files;
        for (const char* n : kV3Names) files += std::string(files.empty() ? "" : ",") + "\"" + n + "\"";
        sign("offlineInfo", "{\"version\":\"" + version + "\",\"files\":[" + files + "]}");
        for (const char* n : kV3Names)
            sign(n,
                 std::string(n) == "settings" ? "{\"maxDrinks\":\"" + drinks + "\"}" : "[\"" + tag + "\"]");
        return CombinedHash(texts);
    }
    // Serves a set under the hash "set-<tag>" and returns its combined digest.
    std::string Publish(const std::string& tag, const std::string& version = "v3") {
        const std::string digest = WriteSet(served_, tag, version, tag);
        std::string table = "\"OfflineInfo\":\"offlineInfo." + tag + "\"";
        for (const char* n : kV3Names) table += std::string(",\"") + n + "\":\"" + n + "." + tag + "\"";
        WriteBytes(served_ + "/set.json", "{\"hash\":\"set-" + tag + "\",\"hashTable\":{" + table + "}}");
        return digest;
    }
    // What a sync reply would carry, handed to the static data; then every download ends.
    bool OfferAndWait() {
        Value* answer = Value::Create();
        answer->Parse(standin_->Control("{\"staticOffer\":\"" + data_->GetStaticDataHash() + "\"}"));
        Value* offer = answer->GetMemberByString("staticData");
        const bool taken = offer->IsObject() && data_->OfferFromReply(*offer);
        answer->Release();
        PumpUntil([&] { return !downloads_->IsDownloading() && downloads_->GetPendingCount() == 0; });
        return taken;
    }
    std::string Drinks() const { return seen_->last; }
    std::set<std::string> Files() const {
        std::set<std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
            if (entry.is_regular_file()) all.insert(entry.path().string());
        return all;
    }

    OrbwireTesting::Pkey key_;
    std::string served_;
    std::string shippedHash_;
    int64_t now_ = 5000;
    RefPtr<Settings> settings_;
    RefPtr<SettingsSeen> seen_;
    StaticData* data_ = nullptr;
    DownloadManager* downloads_ = nullptr;
};

TEST_F(StaticDataUpdateTest, ANewSetDownloadsVerifiesAppliesAndIsUsedAfterARestart) {
    const std::string digest = Publish("b");
    ASSERT_TRUE(OfferAndWait());
    EXPECT_EQ(data_->GetStaticDataHash(), digest);
    EXPECT_EQ(Drinks(), "{\"maxDrinks\":\"b\"}");
    const std::string items = data_->GetFile(StaticDataKind::kItems)->GetPath();
    EXPECT_EQ(items, folder_ + "/save/ota/items.b");
    // The next start reads the downloaded set, not the shipped one.
    client_.Reset();
    client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", "build-1"}, host_.Get()));
    client_->Start();
    // The list comes from the shipped offline info ("offlineInfo"); the new
    // one is recorded under "offlineinfo". Both list the same names, so the
    // combined digest is the downloaded set's.
    StaticData* again = client_->GetStaticData();
    EXPECT_EQ(again->GetStaticDataHash(), digest);
    EXPECT_EQ(again->GetFile(StaticDataKind::kOfflineInfo)->GetPath(), "offlineInfo.offline");
    EXPECT_EQ(again->GetFile(StaticDataKind::kItems)->GetPath(), items);
    RefPtr<DataFile> book = new DataFile(client_.Get(), client_->BuildSavePath("StaticData.json"));
    ASSERT_TRUE(book->Load());
    EXPECT_EQ(book->GetData()->GetMemberByString("current")->GetMemberByString("offlineinfo")->AsString(""),
              folder_ + "/save/ota/offlineInfo.b");
}

TEST_F(StaticDataUpdateTest, ABadSetLeavesTheSetInUseAndALaterReplyCanRetry) {
    struct Case {
        const char* tag;
        const char* version;
        std::function<void(const std::string&)> spoil;
    } cases[] = {
        {"flip", "v3",
         [](const std::string& dir) {
             std::string b = ReadBytes(dir + "/items.flip");
             b[b.size() / 2] ^= 1;
             WriteBytes(dir + "/items.flip", b);
         }},
        {"short", "v3",
         [](const std::string& dir) {
             WriteBytes(dir + "/scripts.short.sig", ReadBytes(dir + "/scripts.short.sig").substr(0, 127));
         }},
        {"v4", "v4", [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        Publish(c.tag, c.version);
        c.spoil(served_);
        ASSERT_TRUE(OfferAndWait()) << c.tag;
        EXPECT_EQ(data_->GetStaticDataHash(), shippedHash_) << c.tag;
        EXPECT_EQ(data_->GetFile(StaticDataKind::kItems)->GetPath(), "items.offline") << c.tag;
        EXPECT_EQ(data_->GetPendingHash(), std::string("set-") + c.tag) << c.tag;
        // The same set is not fetched again.
        ASSERT_TRUE(OfferAndWait());
        EXPECT_EQ(downloads_->GetPendingCount(), 0u);
    }
    EXPECT_EQ(Drinks(), "");
    const std::string digest = Publish("good");
    ASSERT_TRUE(OfferAndWait());
    EXPECT_EQ(data_->GetStaticDataHash(), digest);
    EXPECT_EQ(Drinks(), "{\"maxDrinks\":\"good\"}");
}

// A set offered again under the same file names is answered by the files
// this device already holds: a finished download is fetched again only when
// forced. A file that failed its check fails it again, and the set in use stays.
TEST_F(StaticDataUpdateTest, ASetServedAgainUnderTheSameNamesIsAnsweredByTheFilesHeld) {
    Publish("same");
    std::string spoiled = ReadBytes(served_ + "/items.same");
    spoiled[spoiled.size() / 2] ^= 1;
    WriteBytes(served_ + "/items.same", spoiled);
    ASSERT_TRUE(OfferAndWait());
    EXPECT_EQ(data_->GetStaticDataHash(), shippedHash_);
    ASSERT_EQ(ReadBytes(folder_ + "/save/ota/items.same"), spoiled);
    Publish("same");
    std::string set = ReadBytes(served_ + "/set.json");
    set.replace(set.find("set-same"), 8, "set-mend");
    WriteBytes(served_ + "/set.json", set);
    ASSERT_TRUE(OfferAndWait());
    EXPECT_EQ(data_->GetPendingHash(), "set-mend");
    EXPECT_EQ(ReadBytes(folder_ + "/save/ota/items.same"), spoiled);
    EXPECT_EQ(data_->GetStaticDataHash(), shippedHash_);
    EXPECT_EQ(Drinks(), "");
}

// A file of the same name from an earlier set answers for this one, and the
// set is loaded with it once every file is there; the set's own file,
// arriving later, loads the set again with it.
TEST_F(StaticDataUpdateTest, ASetsOwnFileArrivingLateReplacesAnEarlierSetsFile) {
    const std::string digest = Publish("b");
    std::filesystem::create_directories(folder_ + "/earlier");
    WriteSet(folder_ + "/earlier", "b", "v3", "earlier");
    Value* answer = Value::Create();
    answer->Parse(standin_->Control("{\"staticOffer\":\"\"}"));
    ASSERT_TRUE(data_->OfferFromReply(*answer->GetMemberByString("staticData")));
    answer->Release();
    data_->OnFileDownloaded(folder_ + "/earlier/settings.b", "settings.b", false);
    data_->OnFileDownloaded(folder_ + "/earlier/settings.b.sig", "settings.b", true);
    // The settings come last in URL order: the set is whole before they arrive.
    ASSERT_TRUE(
        PumpUntil([&] { return !downloads_->IsDownloading() && downloads_->GetPendingCount() == 0; }));
    EXPECT_EQ(seen_->all, (std::vector<std::string>{"{\"maxDrinks\":\"earlier\"}", "{\"maxDrinks\":\"b\"}"}));
    EXPECT_EQ(data_->GetStaticDataHash(), digest);
}

// A file that fails twice leaves its set waiting: the set in use stays,
// and the same set offered again in this run is not fetched again.
TEST_F(StaticDataUpdateTest, AFileThatFailsTwiceLeavesTheSetWaiting) {
    Publish("late");
    std::filesystem::remove(served_ + "/currencies.late");
    const auto offer = [&] {
        Value* answer = Value::Create();
        answer->Parse(standin_->Control("{\"staticOffer\":\"\"}"));
        const bool taken = data_->OfferFromReply(*answer->GetMemberByString("staticData"));
        answer->Release();
        return taken;
    };
    ASSERT_TRUE(offer());
    // Everything else arrives; the missing file waits for its retry.
    ASSERT_TRUE(
        PumpUntil([&] { return !downloads_->IsDownloading() && downloads_->GetPendingCount() == 1; }));
    EXPECT_EQ(data_->GetPendingHash(), "set-late");
    now_ += DownloadManager::kRetrySeconds;
    ASSERT_TRUE(PumpUntil([&] { return downloads_->IsDownloading(); }));
    ASSERT_TRUE(PumpUntil([&] { return !downloads_->IsDownloading(); }));
    now_ += 10 * DownloadManager::kRetrySeconds;
    ASSERT_TRUE(offer());
    for (int i = 0; i < 20; ++i) client_->Update();
    EXPECT_FALSE(downloads_->IsDownloading());
    EXPECT_EQ(downloads_->GetPendingCount(), 1u);
    EXPECT_EQ(data_->GetPendingHash(), "set-late");
    EXPECT_EQ(data_->GetStaticDataHash(), shippedHash_);
}

TEST_F(StaticDataUpdateTest, HostileOffersAreRefusedAndNothingIsFetched) {
    const std::string local = standin_->GetUniverse() + "static/";
    struct Case {
        const char* what;
        const char* json;
        bool taken;
    } cases[] = {
        {"hash of the wrong type", R"({"hash":5,"url":"LOCAL","hashTable":{"Items":"a"}})", false},
        {"table of the wrong type", R"({"hash":"h3","url":"LOCAL","hashTable":["Items"]})", false},
    };
    for (const Case& c : cases) {
        std::string json = c.json;
        if (const size_t at = json.find("LOCAL"); at != std::string::npos) json.replace(at, 5, local);
        Value* offer = Value::Create();
        ASSERT_TRUE(offer->Parse(json)) << c.what;
        EXPECT_EQ(data_->OfferFromReply(*offer), c.taken) << c.what;
        offer->Release();
        EXPECT_EQ(downloads_->GetPendingCount(), 0u) << c.what;
    }
    EXPECT_EQ(data_->GetStaticDataHash(), shippedHash_);
}

// Remote names are parts of URLs: each file lands in "ota/" under the URL's
// last part, or is not fetched at all.
TEST_F(StaticDataUpdateTest, RemoteNamesCannotLeaveOta) {
    const std::string longName(300, 'n');
    const std::string json = "{\"hash\":\"h4\",\"url\":\"" + standin_->GetUniverse() +
                             R"(static/","hashTable":{"Items":"../../x","Scripts":"..\\y",)" +
                             R"("Settings":"a/b","Currencies":"","Achievements":5,"Unknown":"u",)" +
                             "\"Leaderboards\":\"" + longName + "\"}}";
    const std::set<std::string> before = Files();
    Value* offer = Value::Create();
    ASSERT_TRUE(offer->Parse(json));
    EXPECT_TRUE(data_->OfferFromReply(*offer));
    offer->Release();
    for (int round = 0; round < 3; ++round) {
        PumpUntil([&] { return !downloads_->IsDownloading(); });
        now_ += DownloadManager::kRetrySeconds;
        downloads_->Step();
    }
    PumpUntil([&] { return !downloads_->IsDownloading(); });
    // Beside "ota/" only the library's own bookkeeping is written.
    const std::string ota = folder_ + "/save/ota/";
    for (const std::string& path : Files()) {
        const std::filesystem::path p(path);
        if (before.count(path) == 0 && p.parent_path() != folder_ + "/save")
            EXPECT_EQ(path.rfind(ota, 0), 0u) << path;
        EXPECT_NE(p.filename(), "x") << path;
        EXPECT_NE(p.filename(), "b") << path;
        EXPECT_NE(p.filename(), "..\\y") << path;
    }
    EXPECT_EQ(data_->GetStaticDataHash(), shippedHash_);
}

}  // namespace
}  // namespace Orbwire
