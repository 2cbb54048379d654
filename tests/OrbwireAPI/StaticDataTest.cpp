/*
 * Checks that signed static data files load only with a matching signature, and that a client
 * takes up a shipped set as a whole or not at all. The fixture makes a temporary app folder, sets
 * its own test key as the trusted one and writes signed files there. Tests then either start a
 * client on a complete set or load single files through SignedDataFile. The trusted key is shared
 * by the whole process, so each fixture test puts the default back at its end. The last test runs
 * without the fixture, on the real bundle and the default key.
 */
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/StaticData.h"
#include "support/SignedFiles.h"
#include "support/StandinProcess.h"
#include "support/StaticDataNames.h"
#include "support/TestHost.h"
#include "support/TestKeys.h"

namespace Orbwire {
namespace {

using OrbwireTesting::ReadBytes;
using OrbwireTesting::WriteBytes;

using OrbwireTest::kV3Names;

class SettingsEvents : public ISettingsListener {
public:
    void OnSettingsChanged(Value* settings) override { seen.push_back(settings->ToJson()); }
    std::vector<std::string> seen;
};

// The combined digest computed from the JSON texts themselves.
std::string ExpectedHash(const std::vector<std::string>& texts) {
    std::vector<std::string> digests;
    for (const std::string& t : texts) digests.push_back(Sha1Text(t.data(), t.size()));
    // Sorting makes the result independent of the order in which the files are listed or loaded,
    // so callers may pass the texts in any order.
    std::sort(digests.begin(), digests.end());
    std::string all;
    for (const std::string& d : digests) all += d;
    return Sha1Text(all.data(), all.size());
}

// Owns the folder, key, host and client of one test. Files meant to be picked up at client start
// must be written before StartClient; files opened through Signed can be written later.
class StaticDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = OrbwireTesting::MakeTempFolder("orbwire-static-");
        app_ = folder_ + "/app";
        std::filesystem::create_directories(app_);
        key_ = OrbwireTesting::LoadTestKey();
        // When this fails, the test body is skipped but TearDown still runs and removes the
        // folder.
        ASSERT_NE(key_, nullptr);
        SetStaticDataKey(OrbwireTesting::PublicKeyOf(key_.get()));
        host_ = new OrbwireTesting::TestHost(folder_ + "/save", app_);
    }
    void TearDown() override {
        // The client goes before the host it was created with, and the folder is removed only
        // after both references are dropped.
        client_.Reset();
        host_.Reset();
        SetStaticDataKey(nullptr);
        std::filesystem::remove_all(folder_);
    }
    // Wraps the value as the data member and keeps the exact text in texts_, because the expected
    // fingerprint is computed over these bytes. A file written past this helper would be missing
    // from ExpectedHash(texts_).
    void Sign(const std::string& name, const std::string& data) {
        OrbwireTesting::WriteSignedFile(key_.get(), app_, name, "{\"data\":" + data + "}");
        texts_.push_back("{\"data\":" + data + "}");
    }
    void ShipV3Set() {
        std::string files;
        // The comma goes before every name but the first, so names a and b give "a","b".
        for (const char* n : kV3Names) files += std::string(files.empty() ? "" : ",") + "\"" + n + "\"";
        // The index file is signed like the others and its text counts in the fingerprint too.
        Sign("offlineInfo.offline", "{\"version\":\"v3\",\"files\":[" + files + "]}");
        for (const char* n : kV3Names)
            Sign(std::string(n) + ".offline",
                 std::string(n) == "settings" ? "{\"maxDrinks\":\"10\"}" : "[1]");
    }
    void StartClient() {
        client_ = RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", "build-1"}, host_.Get()));
        client_->Start();
    }
    RefPtr<SignedDataFile> Signed(const std::string& name) { return new SignedDataFile(client_.Get(), name); }

    std::string folder_, app_;
    OrbwireTesting::Pkey key_;
    RefPtr<OrbwireTesting::TestHost> host_;
    RefPtr<Client> client_;
    std::vector<std::string> texts_;
};

TEST_F(StaticDataTest, ShippedCopiesLoadAndTheirSettingsApply) {
    ShipV3Set();
    StartClient();
    StaticData* data = client_->GetStaticData();
    ASSERT_NE(data->GetFile(StaticDataKind::kCurrencies), nullptr);
    EXPECT_TRUE(data->IsV3());
    EXPECT_EQ(data->GetStaticDataHash(), ExpectedHash(texts_));
    RefPtr<Settings> settings = RefPtr<Settings>::Adopt(client_->GetSettings());
    Value* values = settings->GetValues();
    EXPECT_EQ(values->ToJson(), "{\"maxDrinks\":\"10\"}");
    // GetValues hands over a counted reference, so it is given back by hand here.
    values->Release();
}

TEST_F(StaticDataTest, SignatureAndFileFaultsFailTheLoad) {
    StartClient();
    Sign("a.offline", "{\"x\":1}");
    const std::string bytes = ReadBytes(app_ + "/a.offline");
    const std::string signature = ReadBytes(app_ + "/a.offline.sig");
    // Each case changes one thing about a pair that is known to load. The first case proves that,
    // so the failures after it come from the change alone. Signatures are 128 bytes long, and one
    // byte less or more must be refused.
    struct Case {
        const char* name;
        std::string bytes;
        std::string signature;
        bool loads;
    } cases[] = {
        {"as signed", bytes, signature, true},
        {"127-byte signature", bytes, signature.substr(0, 127), false},
        {"129-byte signature", bytes, signature + '\0', false},
        {"one flipped byte",
         [&] {
             std::string b = bytes;
             // Flipping a single bit keeps the length, so only the signature check can notice it.
             b[20] ^= 1;
             return b;
         }(),
         signature, false},
        {"signature of other bytes", bytes + std::string(16, '\0'), signature, false},
    };
    for (const Case& c : cases) {
        WriteBytes(app_ + "/a.offline", c.bytes);
        WriteBytes(app_ + "/a.offline.sig", c.signature);
        // A new object is made for each case, so nothing loaded earlier can stand in for a failed
        // load.
        EXPECT_EQ(Signed("a.offline")->Load(), c.loads) << c.name;
    }
    std::filesystem::remove(app_ + "/a.offline.sig");
    // The original bytes are put back so that the missing signature is the only fault left.
    WriteBytes(app_ + "/a.offline", bytes);
    EXPECT_FALSE(Signed("a.offline")->Load());  // no signature at all
}

// The build folder's own development key: readable by its owner only, the
// key the binary trusts when no deployment key is set, and the one that
// signed the shipped static data.
TEST_F(StaticDataTest, TheBuildsOwnKeyIsTheDefaultAndSignedTheShippedData) {
    // This takes away the test key that SetUp installed. From here key_ is a foreign key, and
    // files signed with it must be refused.
    SetStaticDataKey(nullptr);
    struct stat st {};
    ASSERT_EQ(::stat(TUNEMOOR_STATIC_DATA_KEY, &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    FILE* pem = std::fopen(TUNEMOOR_STATIC_DATA_KEY, "rb");
    ASSERT_NE(pem, nullptr);
    OrbwireTesting::Pkey buildKey(PEM_read_PrivateKey(pem, nullptr, nullptr, nullptr));
    std::fclose(pem);
    ASSERT_NE(buildKey, nullptr);

    StartClient();
    OrbwireTesting::WriteSignedFile(buildKey.get(), app_, "own.offline", "{\"data\":1}");
    OrbwireTesting::WriteSignedFile(key_.get(), app_, "other.offline", "{\"data\":1}");
    EXPECT_TRUE(Signed("own.offline")->Load());
    // Without this check a default that accepted any signature would pass the test as well.
    EXPECT_FALSE(Signed("other.offline")->Load());
    for (const char* name : kV3Names) {
        const std::string file = std::string(name) + ".offline";
        WriteBytes(app_ + "/" + file, ReadBytes(std::string(TUNEMOOR_STAGE_DIR) + "/" + file));
        // The shipped signature is copied as it is, not made anew, so the load proves which key
        // signed it.
        WriteBytes(app_ + "/" + file + ".sig",
                   ReadBytes(std::string(TUNEMOOR_STAGE_DIR) + "/" + file + ".sig"));
        EXPECT_TRUE(Signed(file)->Load()) << file;
    }
}

TEST_F(StaticDataTest, AFileWithoutDataLoadsAsNull) {
    StartClient();
    // Written directly because Sign would add the data member whose absence is tested here.
    OrbwireTesting::WriteSignedFile(key_.get(), app_, "n.offline", "{\"other\":1}");
    RefPtr<SignedDataFile> file = Signed("n.offline");
    ASSERT_TRUE(file->Load());
    EXPECT_TRUE(file->GetData()->IsNull());
    // The digest covers the whole text of 11 characters, not just the data member.
    EXPECT_EQ(file->GetDigestText(), Sha1Text("{\"other\":1}", 11));
}

TEST_F(StaticDataTest, SignedFilesAreNeverWritten) {
    StartClient();
    Sign("s.offline", "[1,2]");
    const std::string before = ReadBytes(app_ + "/s.offline");
    RefPtr<SignedDataFile> file = Signed("s.offline");
    ASSERT_TRUE(file->Load());
    EXPECT_FALSE(file->Save());
    // Clear reports failure because the file stays, yet it still empties the value held in memory,
    // as the next check shows.
    EXPECT_FALSE(file->Clear());
    EXPECT_TRUE(file->GetData()->IsNull());
    EXPECT_EQ(ReadBytes(app_ + "/s.offline"), before);
    EXPECT_EQ(ReadBytes(app_ + "/s.offline.sig").size(), 128u);
}

TEST_F(StaticDataTest, ABrokenShippedSetLeavesTheClientWithoutStaticData) {
    ShipV3Set();
    // The fake signature has the right length, so it is refused for its content and not for its
    // size.
    WriteBytes(app_ + "/items.offline.sig", std::string(128, 'x'));
    StartClient();
    EXPECT_EQ(client_->GetStaticData()->GetFile(StaticDataKind::kItems), nullptr);
    // The index file has a good signature itself, but one bad file makes the client give up the
    // whole set.
    EXPECT_EQ(client_->GetStaticData()->GetFile(StaticDataKind::kOfflineInfo), nullptr);
    // The bookkeeping names the shipped copies for the next start.
    RefPtr<DataFile> book = new DataFile(client_.Get(), client_->BuildSavePath("StaticData.json"));
    ASSERT_TRUE(book->Load());
    EXPECT_EQ(book->GetData()->GetMemberByString("current")->GetMemberByString("items")->AsString(""),
              std::string("items.offline"));
}

TEST(ShippedStaticDataTest, TheBundlesSetLoadsWithTheDevelopmentKey) {
    const std::string folder = OrbwireTesting::MakeTempFolder("orbwire-shipped-");
    {
        // The inner block ends the client and then the host, in reverse order of declaration,
        // before the folder is removed. The bundle serves as the app folder, and only the save
        // folder is temporary.
        RefPtr<OrbwireTesting::TestHost> host = new OrbwireTesting::TestHost(folder, TUNEMOOR_STAGE_DIR);
        RefPtr<Client> client =
            RefPtr<Client>::Adopt(Client::Create({"tunemoor", "", "build-1"}, host.Get()));
        client->Start();
        StaticData* data = client->GetStaticData();
        std::vector<std::string> texts;
        for (const char* n : kV3Names) {
            ASSERT_NE(data->GetFile(StaticData::KindOfName(n)), nullptr) << n;
            // The source JSON is wrapped byte for byte. Packaging that reformatted it, even by a
            // space, would change the fingerprint.
            texts.push_back("{\"data\":" +
                            ReadBytes(std::string(TUNEMOOR_SOURCE_DIR "/data/orbwire/") + n + ".json") + "}");
        }
        // The index file is not among kV3Names, so its text is added separately.
        texts.push_back("{\"data\":" + ReadBytes(TUNEMOOR_SOURCE_DIR "/data/orbwire/offlineInfo.json") + "}");
        // The fingerprint depends on the JSON texts only, not on the signatures.
        EXPECT_EQ(data->GetStaticDataHash(), ExpectedHash(texts));
        Value* currencies = data->GetFile(StaticDataKind::kCurrencies)->GetData();
        // The count is asserted first because the next check reads the member at index 2.
        ASSERT_EQ(currencies->GetMemberCount(), 3);
        EXPECT_EQ(std::string(currencies->GetMemberAt(2)->GetMemberByString("referenceId")->AsString("")),
                  "drinks");
        Value* objects = data->GetFile(StaticDataKind::kCloudObjects)->GetData();
        EXPECT_NE(objects->FindMember("save2"), nullptr);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Orbwire
