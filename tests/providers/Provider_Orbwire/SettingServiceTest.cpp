#include <gtest/gtest.h>

#include "Source/Game/Content/BalanceSettings.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"
#include "providers/Provider_Orbwire/SettingService_Orbwire.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

class SettingServiceTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        StartOnline(1);
        service = Gantry::ServiceManager::GetInstance().GetService<Gantry::ISettingService>();
        ASSERT_NE(service, nullptr);
    }
    // What the static data brings: the fixture settings.
    void ApplySettings(const char* json) {
        Orbwire::Value* settings = Orbwire::Value::Create();
        ASSERT_TRUE(settings->Parse(json));
        Orbwire::Settings* held = GetOrbwireProvider()->GetClient()->GetSettings();  // reference added
        held->Apply(settings);
        held->Release();
        settings->Release();
    }
public:
    void Changed() { ++changes; }

protected:

    Gantry::ISettingService* service = nullptr;
    int changes = 0;
};

TEST_F(SettingServiceTest, ServesTheSettingsAndTheirTextsAsNumbers) {
    ApplySettings("{\"royaltyInterval\":\"12\",\"fans\":40}");
    Gantry::ValueRef settings = service->GetSettings();
    ASSERT_TRUE(settings.IsObject());
    EXPECT_EQ(settings.GetField("royaltyInterval").AsInt(0), 12);
    EXPECT_STREQ(settings.GetField("royaltyInterval").AsString(""), "12");
    EXPECT_EQ(settings.GetField("fans").AsInt(0), 40);
}

TEST_F(SettingServiceTest, OnlyTheGetOrCreateLookupAddsANullMember) {
    ApplySettings("{\"fans\":40}");
    Gantry::ValueRef settings = service->GetSettings();
    // A plain read leaves the settings as they are.
    EXPECT_TRUE(settings.GetField("royaltyInterval").IsNull());
    EXPECT_TRUE(settings.GetField("royaltyInterval").IsEmpty());
    Gantry::ValueRef added = settings.GetMember("royaltyInterval");
    EXPECT_FALSE(added.IsEmpty());
    EXPECT_TRUE(added.IsNull());
    EXPECT_STREQ(added.AsString(""), "");
    // The member now exists, null, for every later handle.
    EXPECT_FALSE(service->GetSettings().GetField("royaltyInterval").IsEmpty());
}

TEST_F(SettingServiceTest, TheGamesBalanceReadsTakeNumbersAndAddNothing) {
    ApplySettings("{\"royaltyInterval\":\"12\",\"empty\":\"\"}");
    Tunemoor::BalanceSettings balance;
    int32_t value = 3;
    EXPECT_EQ(balance.ReadInt("royaltyInterval", value), 1);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(balance.ReadInt("empty", value), 0);
    EXPECT_EQ(balance.ReadInt("soloEnergyCost0", value), 0);
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(service->GetSettings().GetField("soloEnergyCost0").IsEmpty());
}

TEST_F(SettingServiceTest, TwoHandlesShareOneLibraryValue) {
    ApplySettings("{\"fans\":40}");
    Gantry::ValueRef first = service->GetSettings();
    Gantry::ValueRef second = service->GetSettings();
    EXPECT_NE(first.Get(), second.Get());
    first.GetMember("fans").Get()->SetAsInt(41);
    EXPECT_EQ(second.GetField("fans").AsInt(0), 41);
    // An adapter over the shared null value lets go of only its own reference.
    Gantry::MutableValueRef fresh = first.CreateValue();
    EXPECT_TRUE(fresh.Get() != nullptr);
}

TEST_F(SettingServiceTest, ListenersHearEveryAppliedSettingsFile) {
    Gantry::Delegate0<void> listener(this, &SettingServiceTest::Changed);
    service->AddListener(Gantry::Delegate0<void>());
    service->AddListener(listener);
    service->AddListener(listener);
    ApplySettings("{\"fans\":1}");
    EXPECT_EQ(changes, 2);
    service->RemoveListener(listener);
    ApplySettings("{\"fans\":2}");
    EXPECT_EQ(changes, 2);
}

}  // namespace
