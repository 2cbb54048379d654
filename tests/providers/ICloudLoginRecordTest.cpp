// The iCloud login record over the JSON-file key-value store.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/io/JsonReader.h"
#include "engine/platform/os/AppleICloudHelper.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/ICloudKeyValueStore.h"
#include "providers/Provider_Owui/ICloudLoginRecord.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace Gantry;

namespace {

// Checks how logins from several devices are read from and cleared in one JSON file. Each test
// chooses which device it is through DeviceInfo, then asks the login record for a newer login
// elsewhere or has the helper clear the current device's login. The record, the helper and the
// store are singletons over the same file, so the fixture drops all three before it writes kRecord
// and again at the end.
constexpr const char* kRecord = R"({"orbwireUserLoginInfo": {
  "dev-a": {"timestamp": "2026-03-01 10:00:00", "orbwireId": "ow-1", "service": "facebook",
            "deviceName": "Desk", "games": {"tunemoor": "2026-03-01 10:00:00"}},
  "dev-b": {"timestamp": "2026-03-02 10:00:00", "orbwireId": "ow-1", "service": "gamecenter",
            "deviceName": "Laptop"},
  "dev-c": {"games": {"tunemoor": "2026-03-09 10:00:00"}},
  "dev-d": "not an entry"
}})";

class ICloudTest : public ServicesTesting::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Reset();
        ServicesTesting::WriteHostFile(SavePath(ICloudKeyValueStore::kFileName), kRecord);
    }
    void TearDown() override {
        Reset();
        DeviceInfo::Destroy();
        ServicesTest::TearDown();
    }
    static void Reset() {
        ::ICloudLoginRecord::DestroyInstance();
        AppleICloudHelper::ResetForTests();
        ICloudKeyValueStore::ResetForTests();
    }
    // Parses the file itself rather than asking the store, so a change that was made only in
    // memory would not show up here.
    Json::Value StoredRecord() {
        Json::Value root;
        EXPECT_TRUE(ParseJson(ServicesTesting::ReadHostFile(SavePath(ICloudKeyValueStore::kFileName)), root));
        return root["orbwireUserLoginInfo"];
    }
};

TEST_F(ICloudTest, TheNewestLoginElsewhereIsFoundAndOurOwnIsNot) {
    DeviceInfo::Set(DeviceInfo::kDeviceId, "dev-a");
    // For dev-a (1 March) the answer is dev-b (2 March). The 9 March date of dev-c belongs to a
    // game, not to a login, and dev-d is no object, so neither competes.
    const NewerLogin* latest = ::ICloudLoginRecord::GetInstance().FindNewerLogin();
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->deviceId, "dev-b");
    EXPECT_EQ(latest->deviceName, "Laptop");
    EXPECT_EQ(latest->onlineId, "ow-1");
    EXPECT_EQ(latest->service, "gamecenter");
    EXPECT_EQ(latest->timestamp, "2026-03-02 10:00:00");

    // Seen from dev-b the one other dated login, dev-a's, is a day older, so there is nothing
    // newer to report.
    DeviceInfo::Set(DeviceInfo::kDeviceId, "dev-b");
    EXPECT_EQ(::ICloudLoginRecord::GetInstance().FindNewerLogin(), nullptr);
    EXPECT_EQ(latest->deviceId, "dev-b");  // records live as long as the record object

    DeviceInfo::Destroy();
    EXPECT_EQ(::ICloudLoginRecord::GetInstance().FindNewerLogin(), nullptr);  // no device id
}

TEST_F(ICloudTest, ClearingKeepsOnlyTheGamesAndNeedsThem) {
    DeviceInfo::Set(DeviceInfo::kDeviceId, "dev-a");
    AppleICloudHelper::GetInstance().ClearCurrentDeviceLogin();
    Json::Value record = StoredRecord();
    // Comparing the complete name list shows that the time, id, service and device name are all
    // gone.
    EXPECT_EQ(record["dev-a"].getMemberNames(), std::vector<std::string>{"games"});
    EXPECT_EQ(record["dev-a"]["games"]["tunemoor"].asString(), "2026-03-01 10:00:00");
    EXPECT_EQ(record["dev-b"]["service"].asString(), "gamecenter");

    // Cleared, dev-a's entry has no time: the reader skips it rather than compare nothing.
    DeviceInfo::Set(DeviceInfo::kDeviceId, "dev-c");
    // dev-c has no login time of its own, and a dated login elsewhere still counts as newer.
    const NewerLogin* latest = ::ICloudLoginRecord::GetInstance().FindNewerLogin();
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->deviceId, "dev-b");

    // Without "games" the entry stays as it is.
    const std::string before = ServicesTesting::ReadHostFile(SavePath(ICloudKeyValueStore::kFileName));
    DeviceInfo::Set(DeviceInfo::kDeviceId, "dev-b");
    EXPECT_FALSE(AppleICloudHelper::GetInstance().ClearCurrentDeviceLogin());
    DeviceInfo::Set(DeviceInfo::kDeviceId, "dev-unknown");
    EXPECT_FALSE(AppleICloudHelper::GetInstance().ClearCurrentDeviceLogin());
    // The comparison is byte for byte, so even a rewrite of the same data in another layout would
    // fail.
    EXPECT_EQ(ServicesTesting::ReadHostFile(SavePath(ICloudKeyValueStore::kFileName)), before);
}

TEST_F(ICloudTest, ADamagedStoreFileReadsAsEmptyAndIsNotWrittenOver) {
    // Three kinds of damage: JSON that breaks off, valid JSON whose root is a list instead of an
    // object, and a file one byte over the size limit.
    for (const std::string& bad : {std::string("{\"orbwireUserLoginInfo\": [1, 2"), std::string("[]"),
                                   std::string(ICloudKeyValueStore::kMaxFileBytes + 1, ' ')}) {
        // Without dropping the singletons, a later round could be answered from what an earlier
        // one had loaded.
        Reset();
        ServicesTesting::WriteHostFile(SavePath(ICloudKeyValueStore::kFileName), bad);
        DeviceInfo::Set(DeviceInfo::kDeviceId, "dev-a");
        EXPECT_EQ(::ICloudLoginRecord::GetInstance().FindNewerLogin(), nullptr);
        EXPECT_FALSE(AppleICloudHelper::GetInstance().ClearCurrentDeviceLogin());
        EXPECT_EQ(ServicesTesting::ReadHostFile(SavePath(ICloudKeyValueStore::kFileName)), bad);
    }
}

TEST_F(ICloudTest, TheHelperWritesUtcTimeFromTheEngineClock) {
    clock.wallSeconds = 1700000000;
    // 1700000000 s is 19675 whole days plus 80000 s, and 80000 s is 22 h 13 min 20 s.
    EXPECT_EQ(AppleICloudHelper::GetInstance().GetCurrentUTCTime(), "2023-11-14 22:13:20");
}

}  // namespace
