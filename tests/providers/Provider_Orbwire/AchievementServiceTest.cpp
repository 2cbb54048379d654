/*
 * Checks the Orbwire achievement service on a running provider: how progress changes and
 * completes, how records and percentages are read, how listeners are called, and when the service
 * counts as master. The fixture starts online, loads a small catalogue, registers a second,
 * enabled achievement service and then pumps until slot 0 has a library user. That order matters,
 * since the one-time merge with the other service happens during that pumping. Tests change
 * progress through the service, and go to the library beneath it to set a starting value or to
 * lower one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "engine/services/ServiceManagerConfig.h"
#include "providers/Provider_Orbwire/AchievementService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

// Another provider's achievement service that is master and knows one value.
class MasterAchievements final : public Gantry::IAchievementService {
public:
    struct Record final : Gantry::Achievement {
        const char* GetId() const override { return "best"; }
    };
    bool IsLoaded() override { return true; }
    int32_t GetAchievementCount() override { return 1; }
    // Only "best" is listed, so a walk over this service meets that one id, though
    // GetAchievementProgress would answer 7 for any id and any user.
    const Gantry::Achievement* GetAchievementAt(int32_t index) override {
        return index == 0 ? &record : nullptr;
    }
    bool GetAchievementProgress(Gantry::User*, const char*, int32_t& value) override {
        value = 7;
        return true;
    }
    Record record;
};

class AchievementServiceTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        StartOnline(1);
        service = GetOrbwireProvider()->GetAchievementService();
        ASSERT_NE(service, nullptr);
        // Catalogue: "best" and the table's ids with a maximum of 10, "free" without one.
        std::string json =
            "[{\"achievementId\":\"best\",\"maxProgress\":10},"
            "{\"achievementId\":\"free\",\"maxProgress\":0}";
        for (int i = 0; i < 10; ++i)
            json += ",{\"achievementId\":\"a" + std::to_string(i) + "\",\"maxProgress\":10}";
        json += "]";
        Orbwire::Value* file = Orbwire::Value::Create();
        ASSERT_TRUE(file->Parse(json));
        // Loaded before the other service is registered, so the merge finds "best" in the
        // catalogue.
        Provider()->LoadAchievements(*file, false);
        file->Release();
        Gantry::ServiceManager::GetInstance().RegisterService<Gantry::IAchievementService>(&master);
        master.SetEnabled(true);
        // Completions are reported through the service list's handler and not through the
        // service's own listeners, so completions and heard count different things.
        Gantry::ServiceManager::GetInstance()
            .GetServiceList<Gantry::IAchievementService>()
            ->SetAchievementHandler(Gantry::AchievementHandler(this, &AchievementServiceTest::Completed));
        // The first update with an online primary user takes place in here, so each test starts
        // with "best" already at 7.
        ASSERT_TRUE(Pump([&] { return LibraryUserOf(0) != nullptr; }));
        user = SlotUser(0);
    }
    Orbwire::AchievementProvider* Provider() {
        Orbwire::AchievementProvider* provider = GetOrbwireProvider()->GetClient()->GetAchievementProvider();
        // The getter hands out a counted reference. Giving it back here leaves callers with a
        // borrowed pointer that they must not release.
        provider->Release();  // the client keeps it
        return provider;
    }
    int32_t Progress(const char* id) {
        // Progress does not go below 0, so a call that leaves value alone shows up as -1 in the
        // comparison.
        int32_t value = -1;
        EXPECT_TRUE(service->GetAchievementProgress(user, id, value));
        return value;
    }

public:
    // Public because test bodies write &AchievementServiceTest::Heard: a class made by TEST_F
    // derives from the fixture, and C++ does not let it form a pointer to a protected member
    // through the base class name.
    void Completed(const char* id) { completions.emplace_back(id); }
    void Heard(const char*) { ++heard; }
    void HeardOnce(const char*) {
        ++heard;
        // The delegate is built anew here and still matches the one added, so listeners are
        // matched by object and method.
        service->RemoveAchievementListener(
            Gantry::AchievementHandler(this, &AchievementServiceTest::HeardOnce));
    }

protected:
    AchievementService_Orbwire* service = nullptr;
    Gantry::User* user = nullptr;
    MasterAchievements master;
    std::vector<std::string> completions;
    int heard = 0;
};

TEST_F(AchievementServiceTest, ProgressOnlyRisesAndCompletesOnceAtTheMaximum) {
    enum class Op { kAdd, kSet, kUnlock };
    // One row is a starting progress, one operation and its result, against a maximum of 10.
    // Adding 5 to 8 stops at 10 and completes; adding -2 to 3 or setting 5 to 2 changes nothing;
    // unlocking at 10 gives no second completion.
    struct Case {
        int32_t start;
        Op op;
        int32_t argument;
        int32_t expected;
        bool completes;
    };
    const Case cases[] = {
        {3, Op::kAdd, 0, 3, false},   {3, Op::kAdd, -2, 3, false},   {8, Op::kAdd, 5, 10, true},
        {10, Op::kAdd, 1, 10, false}, {5, Op::kSet, 2, 5, false},    {5, Op::kSet, 50, 10, true},
        {0, Op::kSet, -4, 0, false},  {4, Op::kUnlock, 0, 10, true}, {10, Op::kUnlock, 0, 10, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each row uses its own id, a0 to a8, because progress cannot be lowered through the
        // service between rows. The catalogue holds ten such ids, so an eleventh row would name
        // one that does not exist.
        const std::string id = "a" + std::to_string(index++);
        SCOPED_TRACE(id);
        if (c.start > 0) {
            // The start value is written straight into the library, inside a transaction, so the
            // operation under test is the only change made through the service.
            Orbwire::UserAchievements* achievements = Provider()->GetAchievements(LibraryUserOf(0));
            user->BeginTransaction();
            achievements->ModifyProgressById(id.c_str(), c.start);
            user->EndTransaction();
            achievements->Release();
        }
        // A start of 10 is already the maximum, so anything reported while setting it up is
        // dropped before the operation runs.
        completions.clear();
        switch (c.op) {
            case Op::kAdd:
                service->AddAchievementProgress(user, id.c_str(), c.argument);
                break;
            case Op::kSet:
                service->SetAchievementProgress(user, id.c_str(), c.argument);
                break;
            case Op::kUnlock:
                service->UnlockAchievement(user, id.c_str(), false);
                break;
        }
        EXPECT_EQ(Progress(id.c_str()), c.expected);
        // The whole list is compared, so a second report of the same id fails just as a missing
        // one does.
        EXPECT_EQ(completions, c.completes ? std::vector<std::string>{id} : std::vector<std::string>{});
        // Any transaction the service opens for the change must be closed when the call returns.
        EXPECT_FALSE(user->IsInTransaction());
    }
}

TEST_F(AchievementServiceTest, RecordsAndPercentages) {
    EXPECT_EQ(service->GetAchievementCount(), 12);
    const OrbwireAchievement* record = service->GetAchievement("a3");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetId(), "a3");
    // Records are kept: the same pointer comes back for an id and for its place.
    EXPECT_EQ(service->GetAchievement("a3"), record);
    EXPECT_EQ(service->GetAchievementAt(5), record);  // "best", "free", then a0..
    EXPECT_EQ(service->GetAchievement("missing"), nullptr);
    EXPECT_EQ(service->GetAchievementAt(12), nullptr);
    EXPECT_EQ(service->GetAchievementAt(-1), nullptr);

    // A maximum of 0 leaves nothing to divide by, and such an achievement counts as fully done. An
    // unknown id or a null user counts as 0.
    EXPECT_FLOAT_EQ(service->GetPercent(user, "free"), 1.0f);
    EXPECT_FLOAT_EQ(service->GetPercent(user, "missing"), 0.0f);
    EXPECT_FLOAT_EQ(service->GetPercent(nullptr, "a3"), 0.0f);
    service->SetAchievementProgress(user, "a3", 4);
    EXPECT_FLOAT_EQ(service->GetPercent(user, "a3"), 0.4f);
    // The output is written on failure too: value starts at -1 and ends as 0.
    int32_t value = -1;
    EXPECT_FALSE(service->GetAchievementProgress(nullptr, "a3", value));
    EXPECT_EQ(value, 0);
}

TEST_F(AchievementServiceTest, TheFirstUpdateWithAnOnlinePrimaryUserTakesTheMastersBestOnce) {
    EXPECT_TRUE(service->IsSyncRequested());
    EXPECT_EQ(Progress("best"), 7);
    // Lowered by hand, it is not raised again: the merge runs once.
    Orbwire::UserAchievements* achievements = Provider()->GetAchievements(LibraryUserOf(0));
    user->BeginTransaction();
    // The service only raises progress, so the library is used to lower it: 7 - 7 = 0. A second
    // merge in the next Update() would bring back 7.
    achievements->ModifyProgressById("best", -7);
    user->EndTransaction();
    achievements->Release();
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(Progress("best"), 0);
}

// After the primary slot changes hands, the next frame gives the new
// account its progress object (the catalogue holds it, and with it the user).
TEST_F(AchievementServiceTest, EveryFrameTheCurrentPrimaryUserHasItsProgressObject) {
    ASSERT_TRUE(service->IsSyncRequested());
    Orbwire::User* first = LibraryUserOf(0);
    Gantry::User* other = Store().CreateUser();
    other->Initialise();
    // Slot 0 is emptied and refilled with no update in between, so the new library user has no
    // progress object yet when its references are first counted.
    Store().ClearSlot(0, Gantry::SaveMode::kNoSave);
    Store().SetSlotUser(other, 0, Gantry::SaveMode::kNoSave);
    Orbwire::User* switched = LibraryUserOf(0);
    ASSERT_NE(switched, nullptr);
    ASSERT_NE(switched, first);
    const int32_t before = switched->GetRefCount();
    service->Update();
    EXPECT_EQ(switched->GetRefCount(), before + 1);
    service->Update();  // made once
    EXPECT_EQ(switched->GetRefCount(), before + 1);
}

TEST_F(AchievementServiceTest, ListenersHearCatalogueAndProgressChanges) {
    service->AddAchievementListener(Gantry::AchievementHandler(this, &AchievementServiceTest::Heard));
    service->AddAchievementListener(Gantry::AchievementHandler());  // ignored
    service->SetAchievementProgress(user, "a1", 2);
    EXPECT_EQ(heard, 1);
    // A listener may take itself off while it is being called.
    service->AddAchievementListener(Gantry::AchievementHandler(this, &AchievementServiceTest::HeardOnce));
    // Both listeners hear this change, taking heard from 1 to 3. HeardOnce is then gone, and once
    // Heard is removed too, the last change reaches neither.
    service->SetAchievementProgress(user, "a1", 3);
    EXPECT_EQ(heard, 3);
    service->RemoveAchievementListener(Gantry::AchievementHandler(this, &AchievementServiceTest::Heard));
    service->SetAchievementProgress(user, "a1", 4);
    EXPECT_EQ(heard, 3);
}

TEST_F(AchievementServiceTest, OnlyExactMasterWordsMakeTheServiceMaster) {
    const struct {
        bool element;
        const char* value;  // null: no attribute
        bool master;
    } cases[] = {
        {true, "true", true},   {true, "yes", true},    {true, "1", true},       {true, "TRUE", false},
        {true, "false", false}, {true, nullptr, false}, {false, nullptr, false},
    };
    // The manager keeps the loaded provider document: edit it in place.
    pugi::xml_node root =
        Gantry::ServiceManager::GetInstance().GetConfig()->LoadProviderDocument(Provider_Orbwire::kName);
    ASSERT_TRUE(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : (c.element ? "no attribute" : "no element"));
        // append_child adds at the end, so an element left from the row before, or from the
        // document itself, would be found ahead of the new one.
        root.remove_child("isMaster");
        if (c.element) {
            pugi::xml_node element = root.append_child("isMaster");
            if (c.value != nullptr) element.append_attribute("value") = c.value;
        }
        // A new service is built for each row, so Configure() reads the edited document with no
        // state from earlier rows. Nothing is loaded into it here, and IsLoaded() still holds for
        // a master.
        AchievementService_Orbwire fresh(GetOrbwireProvider()->GetClient());
        EXPECT_TRUE(fresh.Configure());
        EXPECT_EQ(fresh.IsMaster(), c.master);
        EXPECT_EQ(fresh.IsLoaded(), c.master);
    }
}

}  // namespace
