/*
 * Checks the setting service and the adapters that present library values through the engine's
 * value interface. Settings are applied straight to the library's client and read back through the
 * service, so both ends of the path are seen. Much of it turns on which lookups add a missing key
 * and on who holds a reference to a value. The adapter tests need no service manager; they wrap
 * parsed values directly with the small helpers further down.
 */
#include <gtest/gtest.h>

#include "Source/Game/Content/BalanceSettings.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"
#include "providers/Provider_Orbwire/SettingService_Orbwire.h"
#include "providers/Provider_Orbwire/Value_Orbwire.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

class SettingServiceTest : public ProviderTest {
protected:
    // The base fixture has to be set up before StartOnline can run. One slot is enough, as the
    // settings belong to the client and not to a user. The service pointer is borrowed from the
    // manager and not released here.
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
        // Apply is what makes listeners hear of new settings. Afterwards the test gives back its
        // two references: the one GetSettings added and the one Create returned.
        held->Apply(settings);
        held->Release();
        settings->Release();
    }

public:
    // Public so that test bodies, which are derived classes, can bind &SettingServiceTest::Changed
    // to a delegate.
    void Changed() { ++changes; }

protected:
    Gantry::ISettingService* service = nullptr;
    int changes = 0;
};

TEST_F(SettingServiceTest, ServesTheSettingsAndTheirTextsAsNumbers) {
    // The number 12 arrives as text, so it must read as 12 through AsInt and still as "12" through
    // AsString.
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
    // Null and empty differ: a handle to a missing key is both, while a handle to a member that
    // exists with a null value is null but not empty.
    EXPECT_TRUE(settings.GetField("royaltyInterval").IsEmpty());
    Gantry::ValueRef added = settings.GetMember("royaltyInterval");
    EXPECT_FALSE(added.IsEmpty());
    EXPECT_TRUE(added.IsNull());
    EXPECT_STREQ(added.AsString(""), "");
    // The member now exists, null, for every later handle.
    EXPECT_FALSE(service->GetSettings().GetField("royaltyInterval").IsEmpty());
}

TEST_F(SettingServiceTest, TheGamesBalanceReadsTakeNumbersAndLeaveMissingKeysNull) {
    ApplySettings("{\"royaltyInterval\":\"12\",\"empty\":\"\"}");
    Tunemoor::BalanceSettings balance;
    int32_t value = 3;
    // ReadInt writes its output only when it finds a number. The value goes from 3 to 12 here, and
    // the empty text and the missing key below return 0 and leave it at 12.
    EXPECT_EQ(balance.ReadInt("royaltyInterval", value), 1);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(balance.ReadInt("empty", value), 0);
    EXPECT_EQ(balance.ReadInt("soloEnergyCost0", value), 0);
    EXPECT_EQ(value, 12);
    // The read goes through the get-or-create lookup: the key is now there, null.
    Gantry::ValueRef added = service->GetSettings().GetField("soloEnergyCost0");
    EXPECT_FALSE(added.IsEmpty());
    EXPECT_TRUE(added.IsNull());
}

TEST_F(SettingServiceTest, TwoHandlesShareOneLibraryValue) {
    ApplySettings("{\"fans\":40}");
    Gantry::ValueRef first = service->GetSettings();
    Gantry::ValueRef second = service->GetSettings();
    // Each call makes its own adapter, but both point at the same library value, so the 41 written
    // through the first is read through the second.
    EXPECT_NE(first.Get(), second.Get());
    first.GetMember("fans").Get()->SetAsInt(41);
    EXPECT_EQ(second.GetField("fans").AsInt(0), 41);
    // An adapter over the shared null value lets go of only its own reference.
    Gantry::MutableValueRef fresh = first.CreateValue();
    EXPECT_TRUE(fresh.Get() != nullptr);
}

TEST_F(SettingServiceTest, ListenersHearEveryAppliedSettingsFile) {
    Gantry::Delegate0<void> listener(this, &SettingServiceTest::Changed);
    // An empty delegate must do no harm when the settings are applied. The real listener is added
    // twice and so counts 2 for one change; a single remove then drops both entries and the count
    // stays at 2.
    service->AddSettingsListener(Gantry::Delegate0<void>());
    service->AddSettingsListener(listener);
    service->AddSettingsListener(listener);
    ApplySettings("{\"fans\":1}");
    EXPECT_EQ(changes, 2);
    service->RemoveSettingsListener(listener);
    ApplySettings("{\"fans\":2}");
    EXPECT_EQ(changes, 2);
}

// The settings' get-or-create reads: a key they lack is added, null.
TEST_F(SettingServiceTest, ReadingAMissingKeyLeavesItPresentAndNull) {
    ApplySettings("{\"fans\":40}");
    Gantry::ValueRef settings = service->GetSettings();
    EXPECT_STREQ(settings["royaltyInterval"].AsString(""), "");
    // Goes below the adapter to the library value. FindMember reports a missing key as null, so it
    // can show that the earlier read added the key. The count of 2 is "fans" plus the added
    // member.
    Orbwire::Value* library = Value_Orbwire::LibraryValueOf(settings.Get());
    ASSERT_NE(library, nullptr);
    const Orbwire::Value* added = library->FindMember("royaltyInterval");
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsNull());
    EXPECT_EQ(library->GetMemberCount(), 2);
}

// With kAdopt the adapter takes over the caller's reference, so the caller must not release the
// value afterwards.
Gantry::ValueRef Adapt(Orbwire::Value* value) {
    return Gantry::ValueRef(Value_Orbwire::Wrap(value, Value_Orbwire::Hold::kAdopt));
}

Gantry::ValueRef Parsed(const char* json) {
    Orbwire::Value* value = Orbwire::Value::Create();
    // EXPECT and not ASSERT, because the ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(value->Parse(json)) << json;
    return Adapt(value);
}

std::string Json(const Gantry::ValueRef& handle) {
    return Value_Orbwire::LibraryValueOf(handle.Get())->ToJson();
}

// Each operation of the engine's value interface reaches the library value.
TEST(ValueAdapterTest, ReadsForwardToTheLibraryValue) {
    // The values are chosen for their edges: text with a zero byte inside, and 4000000000, which
    // is above 2147483647 and so does not fit a signed 32-bit integer.
    Gantry::ValueRef doc = Parsed(R"({"t":"a\u0000b","u":4000000000,"f":2.5,"l":[1,"x"],"5":true})");
    const Gantry::IServiceValue& v = *doc.Get();
    EXPECT_TRUE(v.IsObject());
    EXPECT_FALSE(v.IsArray());
    EXPECT_TRUE(v.GetMember("l").Get()->IsArray());
    // The length has to be returned separately: the text is three bytes long, but a C string would
    // end after the "a".
    size_t length = 0;
    const char* bytes = v.GetMember("t").Get()->AsString(&length);
    EXPECT_EQ(std::string(bytes, length), std::string("a\0b", 3));
    EXPECT_EQ(v.GetMember("u").Get()->AsUInt(0), 4000000000u);
    EXPECT_FLOAT_EQ(v.GetMember("f").Get()->AsFloat(0.0f), 2.5f);
    EXPECT_EQ(v.GetMemberCount(), 5);
    EXPECT_STREQ(v.GetMemberName(2).AsString(""), "f");
    EXPECT_TRUE(v.GetMemberName(9).IsNull());
    // Number keys and their texts name one member; positions go in order.
    EXPECT_TRUE(v.GetMember(5).AsBool(false));
    EXPECT_TRUE(v[5].AsBool(false));
    // GetMemberAt counts positions, so 1 is the second member, "u", whereas GetMember(5) above
    // looks for the key "5". Positions past the end give an empty handle, and names past the end a
    // null one.
    EXPECT_STREQ(v.GetMemberAt(1).AsString(""), "4000000000");
    EXPECT_TRUE(v.GetMemberAt(7).IsEmpty());
    EXPECT_TRUE(v.Equals(Parsed(R"({"t":"a\u0000b","u":4000000000,"f":2.5,"l":[1,"x"],"5":true})")));
    EXPECT_FALSE(v.Equals(Parsed("{}")));
    EXPECT_FALSE(v.Equals(Gantry::ValueRef()));
    // The read-only lookups still add what they look for, as the library does.
    EXPECT_TRUE(v["missing"].IsNull());
    // The five parsed members plus "missing", which the lookup above has just added.
    EXPECT_EQ(v.GetMemberCount(), 6);
}

TEST(ValueAdapterTest, WritesForwardToTheLibraryValue) {
    Gantry::ValueRef doc = Parsed("{}");
    Gantry::IServiceValue& v = *doc.Get();
    Gantry::MutableValueRef list = v.GetMember("list");
    // The member "list" did not exist and was added as null by the lookup; the first append turns
    // it into an array.
    list.Get()->AppendString("s");
    list.Get()->AppendInt(-1);
    list.Get()->AppendUInt(7);
    list.Get()->AppendFloat(0.5f);
    list.Get()->AppendBool(true);
    list.Get()->AppendValue(Parsed("[1]"));
    list.Get()->AppendValue(v.CreateValue());
    // The length limits the text, so only "abc" of "abcdef" is stored.
    v["text"].Get()->SetAsString("abcdef", 3);
    v[2].SetAsInt(9);
    // The library's own output format: the number key 2 has no quotes, and 0.5 is written with six
    // decimals. The value from CreateValue appears as null.
    EXPECT_EQ(Json(doc), R"({"list":["s",-1,7,0.500000,true,[1],null],"text":"abc",2:9})");

    // A deep copy in both directions; the copy does not follow later changes.
    Gantry::MutableValueRef copy = v.Clone();
    copy.Get()->SetAsValue(Parsed(R"({"k":1})"));
    EXPECT_EQ(Json(Gantry::ValueRef(copy.Get())), R"({"k":1})");
    // The content is copied, not shared: the change of "k" to 2 in the copy below must leave the
    // document's "k" at 1.
    v["text"].Get()->SetAsValue(copy);
    copy.Get()->GetMember("k").SetAsInt(2);
    EXPECT_EQ(Json(doc), R"({"list":["s",-1,7,0.500000,true,[1],null],"text":{"k":1},2:9})");
    // A handle of another kind, or none, copies as null and appends null.
    v["text"].Get()->SetAsValue(Gantry::ValueRef());
    EXPECT_TRUE(v.GetMember("text").Get()->IsNull());
}

TEST(ValueAdapterTest, TheSharedNullOutlivesItsAdapters) {
    Gantry::ValueRef doc = Parsed("[1]");
    Orbwire::Value* shared = nullptr;
    {
        Gantry::ValueRef null = doc.Get()->GetNull();
        ASSERT_FALSE(null.IsEmpty());
        EXPECT_TRUE(null.IsNull());
        // Keeps the bare pointer without a reference of its own; the handle goes away at the end
        // of this block.
        shared = Value_Orbwire::LibraryValueOf(null.Get());
    }
    ASSERT_NE(shared, nullptr);
    // The value must still be readable after its adapter has gone. An adapter that released a
    // reference it did not hold could destroy the null that other handles share.
    EXPECT_TRUE(shared->IsNull());
    EXPECT_EQ(shared, Value_Orbwire::LibraryValueOf(doc.Get())->GetNull());
}

}  // namespace
