/*
 * Follows achievement progress from the provider's table through the service to the game network
 * and back. The service keeps whole points up to each achievement's range, while the network sends
 * and receives percentages. Time comes from a clock the tests move by hand, and Frame() is one
 * update followed by the network's answers. The first frame after Start() goes to the single load
 * of saved progress, so the tests about reports spend it before they change anything.
 */
#include <gtest/gtest.h>

#include <vector>

#include "providers/Provider_GameCenter/GameCenterTestSupport.h"

namespace {

using namespace GameCenterTesting;
using Tunemoor::AchievementService_GameCenter;

// Static because the handler is a plain function; SetUp() empties it so that one test does not see
// another's ids.
std::vector<std::string>& Completed() {
    static std::vector<std::string> ids;
    return ids;
}
void OnCompleted(const char* id) {
    Completed().push_back(id);
}

class AchievementTest : public GameCenterTest {
protected:
    void SetUp() override {
        GameCenterTest::SetUp();
        Completed().clear();
    }
    AchievementService_GameCenter* Start(const std::string& document = kFullDocument) {
        // Null when the provider has no achievement service. The handler is then skipped, and a
        // test must check before it calls Frame().
        service = StartProvider(document)->GetAchievementService();
        if (service != nullptr) service->SetAchievementHandler(Gantry::AchievementHandler(&OnCompleted));
        return service;
    }
    // One frame of the service; the network answers before the next.
    void Frame() {
        service->Update();
        Pump();
    }
    std::vector<std::vector<GN::AchievementProgress>> Reports() {
        return GN::Network::GetInstance().GetAchievementReports();
    }
    // Belongs to the run that Start() set up, so after a manager reset it must not be used until
    // Start() is called again.
    AchievementService_GameCenter* service = nullptr;
};

TEST_F(AchievementTest, TableReading) {
    ASSERT_NE(Start(R"(<provider>
      <isMaster value="no"/>
      <IAchievementService>
        <achievement id="a" providerID="gc.a" visible="yes"/>
        <achievement id="b" providerID="gc.b" range="7" visible="True"/>
        <achievement id="a" providerID="gc.a2" range="2"/>
        <achievement id="c" providerID="gc.c" range="0"/>
        <achievement id="d" providerID="gc.d" range="5"/>
      </IAchievementService></provider>)"),
              nullptr);
    EXPECT_FALSE(service->IsMaster());
    // The second "a" counts as an entry of its own, so a, b and a make three; "d" stands after the
    // end and is not read.
    ASSERT_EQ(service->GetAchievementCount(), 3);  // range "0" ends the table
    auto at = [&](int i) {
        return static_cast<const Tunemoor::GameCenterAchievement*>(service->GetAchievementAt(i));
    };
    // An entry without a range gets 100, so its points are also its percentage.
    EXPECT_EQ(at(0)->GetRange(), 100);
    // "yes" does not count as true, but "True" does; the "no" of isMaster reads as false.
    EXPECT_FALSE(at(0)->IsVisible());
    EXPECT_TRUE(at(1)->IsVisible());
    EXPECT_EQ(service->FindAchievement("a")->GetProviderId(), "gc.a");  // the first of a duplicate wins
    EXPECT_EQ(service->FindAchievement("d"), nullptr);
    EXPECT_EQ(service->GetAchievementAt(3), nullptr);
}

TEST_F(AchievementTest, MissingTableFailsTheProvider) {
    Tunemoor::Provider_GameCenter* provider = StartProvider("<provider><isMaster value='1'/></provider>");
    EXPECT_EQ(provider->GetAchievementService(), nullptr);
    // Both the manager and the network are reset, so the second document starts from nothing; the
    // old provider pointer is replaced before it is used again.
    Gantry::ServiceManager::ResetForTests();
    GN::Network::GetInstance().ResetForTests();
    // The element is there but the table is empty: still a service.
    provider = StartProvider("<provider><IAchievementService/></provider>");
    ASSERT_NE(provider->GetAchievementService(), nullptr);
    EXPECT_EQ(provider->GetAchievementService()->GetAchievementCount(), 0);
}

TEST_F(AchievementTest, ProgressRules) {
    Start();
    Frame();  // the run's load is done with
    Gantry::User* user = Primary();
    service->AddAchievementProgress(user, "ac_first", 0);
    EXPECT_EQ(service->GetPendingCount(), 0u);  // a zero step schedules nothing
    service->AddAchievementProgress(user, "ac_first", 5);
    int32_t points = 0;
    EXPECT_TRUE(service->GetAchievementProgress(user, "ac_first", points));
    // 0 + 5 is held at the range of 3, and reaching the range is what calls the handler.
    EXPECT_EQ(points, 3);
    EXPECT_EQ(Completed(), std::vector<std::string>{"ac_first"});
    // Lower values keep the points and report nothing; the listener hears it again at the range.
    Frame();
    // Two seconds exceed the one-second wait, so the frame sends the report and the later pending
    // count starts from zero.
    clock.AdvanceSeconds(2);
    Frame();
    const size_t reports = Reports().size();
    service->SetAchievementProgress(user, "ac_first", 1);
    EXPECT_EQ(service->GetPendingCount(), 0u);
    EXPECT_EQ(Completed().size(), 2u);
    // Ids that are not in the table are ignored in both calls: no handler call, and no report two
    // seconds later.
    service->SetAchievementProgress(user, "unknown", 9);
    service->AddAchievementProgress(user, "unknown", 9);
    EXPECT_EQ(Completed().size(), 2u);
    clock.AdvanceSeconds(2);
    Frame();
    EXPECT_EQ(Reports().size(), reports);

    service->SetAchievementProgress(user, "ac_four", 2);
    // 2 of 4 points is 0.5. A null user or an unknown id gives 0 and not an error.
    EXPECT_FLOAT_EQ(service->GetCompletion(user, "ac_four"), 0.5f);
    EXPECT_FLOAT_EQ(service->GetCompletion(nullptr, "ac_four"), 0.0f);
    EXPECT_FLOAT_EQ(service->GetCompletion(user, "unknown"), 0.0f);
    service->UnlockAchievement(user, "ac_plain", true);
    EXPECT_TRUE(service->GetAchievementProgress(user, "ac_plain", points));
    // Unlocking sets the points to the full range, which is 100 here.
    EXPECT_EQ(points, 100);
}

TEST_F(AchievementTest, OneChangeIsReportedOneSecondLaterAsAPercentage) {
    Start();
    Frame();  // the one load of the run
    service->SetAchievementProgress(Primary(), "ac_first", 1);
    Frame();
    // The clock has not moved since the change, so an update alone sends nothing.
    EXPECT_TRUE(Reports().empty());
    clock.AdvanceSeconds(1);
    Frame();
    ASSERT_EQ(Reports().size(), 1u);
    ASSERT_EQ(Reports()[0].size(), 1u);
    EXPECT_EQ(Reports()[0][0].identifier, "gc.first");
    // 1 of 3 points is 33.33 percent. The tolerance allows for rounding, as a third has no exact
    // floating-point value.
    EXPECT_NEAR(Reports()[0][0].percentComplete, 100.0f / 3.0f, 1e-4);
    EXPECT_EQ(service->GetPendingCount(), 0u);
}

TEST_F(AchievementTest, SteadyChangesAreReportedWithin61Seconds) {
    Start();
    Frame();
    const int64_t first = clock.wallSeconds;
    int64_t reportedAt = 0;
    // A new change comes every second, just before the update, so the one-second quiet time never
    // passes and only the upper limit can send the report. The 62 steps up to then stay below the
    // range of 100; the bound of 120 ends the loop if no report comes.
    for (int second = 0; second < 120 && reportedAt == 0; ++second) {
        service->AddAchievementProgress(Primary(), "ac_plain", 1);
        Frame();
        if (!Reports().empty()) reportedAt = clock.wallSeconds;
        clock.AdvanceSeconds(1);
    }
    ASSERT_NE(reportedAt, 0);
    EXPECT_EQ(reportedAt - first, 61);
}

struct AchievementLog {
    static std::string& Text() {
        static std::string text;
        return text;
    }
    static void Capture(const char* text) { Text() += text; }
};

// A failed report is logged and not tried again: that progress goes out
// with its next change, on one call or (older systems) one per achievement.
TEST_F(AchievementTest, AFailedReportIsLoggedAndWaitsForTheNextChange) {
    // The two versions take different paths: one call for all achievements on 6.0, one for each on
    // 5.1. Their log lines differ accordingly.
    for (const char* version : {"6.0", "5.1"}) {
        SCOPED_TRACE(version);
        Script([version](GN::Network::Script& s) { s.systemVersion = version; });
        Start();
        Frame();
        AchievementLog::Text().clear();
        Gantry::DebugSink previous = Gantry::SetDebugSink(&AchievementLog::Capture);
        service->SetAchievementProgress(Primary(), "ac_first", 2);
        // Set before the clock moves, so the failure meets the report that falls due in the next
        // frame.
        GN::Network::GetInstance().FailNext(GN::kOpReportAchievements, GN::kErrorUnknown);
        clock.AdvanceSeconds(1);
        Frame();
        const size_t failed = Reports().size();
        // The failed change has already left the pending list, which is why the 120 seconds that
        // follow send nothing.
        EXPECT_EQ(service->GetPendingCount(), 0u);
        clock.AdvanceSeconds(120);
        Frame();
        EXPECT_EQ(Reports().size(), failed);  // not sent again by itself
        service->SetAchievementProgress(Primary(), "ac_four", 1);
        clock.AdvanceSeconds(1);
        Frame();
        Gantry::SetDebugSink(previous);
        ASSERT_EQ(Reports().size(), failed + 1);
        ASSERT_EQ(Reports().back().size(), 1u);
        // The report holds gc.four alone: the failed progress of gc.first does not ride along with
        // another achievement's change.
        EXPECT_EQ(Reports().back()[0].identifier, "gc.four");
        const std::string expected =
            std::string(version) == "6.0"
                ? "Failed to submit achievements: The game network could not answer.\n"
                  "Achievements submitted successfully\n"
                : "Failed to submit achievement 'gc.first': The game network could not answer.\n"
                  "Achievement 'gc.four' Submitted successfully\n";
        // Comparing the whole text also shows that nothing else was logged in between.
        EXPECT_EQ(AchievementLog::Text(), expected);
        Pump();
        Gantry::ServiceManager::ResetForTests();
        GN::Network::GetInstance().ResetForTests();
    }
}

TEST_F(AchievementTest, LoadedProgressMergesTruncatedAndOnlyOnce) {
    Script([](GN::Network::Script& s) {
        // The last id is not in the provider's table, so its 80 percent has no achievement to go
        // to.
        s.achievements = {{"gc.first", 50.0}, {"gc.four", 250.0}, {"gc.unknown", 80.0}};
    });
    Start();
    Gantry::SmartPtr<Gantry::User> other(new Gantry::User);
    // Changed before the first frame, so the second user is already known when the loaded progress
    // arrives; the check on ac_four shows that this user receives it too.
    service->SetAchievementProgress(other.Get(), "ac_plain", 5);
    Frame();
    int32_t points = -1;
    EXPECT_TRUE(service->GetAchievementProgress(Primary(), "ac_first", points));
    EXPECT_EQ(points, 1);  // 50 % of 3 is 1.5, truncated
    EXPECT_TRUE(service->GetAchievementProgress(other.Get(), "ac_four", points));
    EXPECT_EQ(points, 4);  // more than 100 % stays at the range
    clock.AdvanceSeconds(1);
    Frame();
    ASSERT_EQ(Reports().size(), 1u);  // loaded progress is not reported back
    ASSERT_EQ(Reports()[0].size(), 1u);
    EXPECT_EQ(Reports()[0][0].identifier, "gc.plain");
    clock.AdvanceSeconds(600);
    Frame();
    // Another frame 600 seconds later does not ask again: the count covers the whole run.
    EXPECT_EQ(GN::Network::GetInstance().GetCallCount(GN::kOpLoadAchievements), 1);
}

TEST_F(AchievementTest, NothingHappensWhileInactive) {
    Start();
    // Switched off before the first frame, so even the load is not asked for. The 100 seconds
    // below exceed both the one-second wait and the 61-second limit, so time alone cannot explain
    // the missing report.
    service->SetEnabled(false);
    service->SetAchievementProgress(Primary(), "ac_first", 2);
    clock.AdvanceSeconds(100);
    Frame();
    EXPECT_EQ(GN::Network::GetInstance().GetCallCount(GN::kOpLoadAchievements), 0);
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
