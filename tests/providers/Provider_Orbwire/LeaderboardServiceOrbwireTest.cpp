// Score submission through the online provider's leaderboard service, and the
// order in which the provider registers its services.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "OrbwireAPI/Public/Request.h"
#include "engine/services/Leaderboards.h"
#include "engine/services/ServiceList.h"
#include "providers/Provider_Orbwire/BankService_Orbwire.h"
#include "providers/Provider_Orbwire/InventoryService_Orbwire.h"
#include "providers/Provider_Orbwire/LeaderboardService_Orbwire.h"
#include "providers/Provider_Orbwire/NewsService_Orbwire.h"
#include "providers/Provider_Orbwire/OrbwireLeaderboard.h"
#include "providers/Provider_Orbwire/OrbwireProviderTestSupport.h"
#include "providers/Provider_Orbwire/PurchaseService_Orbwire.h"
#include "providers/Provider_Orbwire/StoreService_Orbwire.h"

namespace {

using OrbwireProviderTesting::ProviderTest;

// One collector per submission, so its vector shows both the result and how often that submission
// was answered. The callback points at this object, which must therefore outlive any reply still
// under way.
struct ScoreAnswers {
    void On(int32_t code) { codes.push_back(code); }
    Gantry::ScoreCallback Callback() { return Gantry::ScoreCallback(this, &ScoreAnswers::On); }
    std::vector<int32_t> codes;
};

class LeaderboardServiceOrbwireTest : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        StartOnline(1);
        // Both conditions matter: the library must have its user and the slot must count as logged
        // in, or the submissions below could start without an account.
        ASSERT_TRUE(Pump([&] { return LibraryUserOf(0) != nullptr && SlotsLoggedIn(1); }));
        user = SlotUser(0);
        service = GetOrbwireProvider()->GetLeaderboardService();
        ASSERT_NE(service, nullptr);
        // The boards are loaded into the client's own leaderboard provider, not into the service.
        // The service finds "fans" and "sales" there, while an id left out, such as "nope", is
        // unknown to it.
        auto boards = Orbwire::RefPtr<Orbwire::LeaderboardProvider>::Adopt(
            GetOrbwireProvider()->GetClient()->GetLeaderboardProvider());
        auto file = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
        ASSERT_TRUE(file->Parse(R"([{"referenceId":"fans"},{"referenceId":"sales"}])"));
        boards->LoadLeaderboards(*file);
    }
    // The stand-in's stored score of the signed-in player on that board.
    int32_t StoredScore(const char* board) {
        auto answer = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
        // Each step that fails gives -1. The tests submit positive scores, so -1 cannot be taken
        // for a stored one.
        if (!answer->Parse(standin->Control(R"({"readState":"leaderboards"})"))) return -1;
        const Orbwire::Value* scores = answer->FindMember("state");
        scores = scores != nullptr ? scores->FindMember(board) : nullptr;
        // The entry is read by position, without checking whose it is, so exactly one player may
        // be on the board. A second entry would give -1 instead of perhaps the wrong player's
        // score.
        if (scores == nullptr || scores->GetMemberCount() != 1) return -1;
        const Orbwire::Value* score =
            const_cast<Orbwire::Value*>(scores)->GetMemberAt(0)->FindMember("score");
        return score != nullptr ? score->AsInt(-1) : -1;
    }

    LeaderboardService_Orbwire* service = nullptr;
    Gantry::User* user = nullptr;
};

TEST_F(LeaderboardServiceOrbwireTest, EachReplyAnswersItsOwnSubmission) {
    Gantry::SmartPtr<Gantry::User> stranger(new Gantry::User());
    // The user has the provider's component but was never logged in, so the submission gets as far
    // as the service and is refused there.
    stranger->AddComponent(new UserComponent_Orbwire(GetOrbwireProvider()));
    ScoreAnswers refused, accepted, unknown;
    // Both requests are in flight together; the stranger has no token.
    service->SubmitScore(stranger.Get(), "fans", 7, refused.Callback());
    service->SubmitScoreWithText(user, "fans", 12, "gold", accepted.Callback());
    service->SubmitScore(user, "nope", 1, unknown.Callback());
    // Checked before any pumping: an id missing from the catalogue is answered inside the call.
    EXPECT_EQ(unknown.codes, std::vector<int32_t>{Gantry::kLeaderboardNoSuchBoard});
    // The sizes are added because the two replies may come in either order. Waiting for one
    // collector alone could leave the other still empty.
    ASSERT_TRUE(Pump([&] { return refused.codes.size() + accepted.codes.size() >= 2; }));
    Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(refused.codes, std::vector<int32_t>{Gantry::kLeaderboardFailed});
    EXPECT_EQ(accepted.codes, std::vector<int32_t>{Gantry::kLeaderboardDone});
    // 12 and not 7, so the refused submission stored nothing, and the accepted one was sent for
    // the signed-in player.
    EXPECT_EQ(StoredScore("fans"), 12);
    // Two submissions to "fans" share one board object, which makes the count 1.
    EXPECT_EQ(service->GetBoardCount(), 1u);  // no object for the unknown id
    EXPECT_EQ(service->GetLeaderboard("fans"), service->GetLeaderboard("fans"));
    EXPECT_EQ(service->GetLeaderboard("nope"), nullptr);
    // The engine's interface hands out the same object, with its pages.
    Gantry::ILeaderboard* fans = static_cast<Gantry::ILeaderboardService*>(service)->GetLeaderboard("fans");
    ASSERT_NE(fans, nullptr);
    EXPECT_STREQ(fans->GetId(), "fans");
    EXPECT_NE(fans->GetQuery(Gantry::kLeaderboardFriendScores, Gantry::kLeaderboardWeekly), nullptr);
}

// The library's provider tells its listeners of every submission's reply:
// one to a submission made elsewhere does not answer the service's own.
TEST_F(LeaderboardServiceOrbwireTest, AReplyToAnotherSubmissionIsNotTheServicesAnswer) {
    ScoreAnswers answers;
    service->SubmitScore(user, "fans", 9, answers.Callback());
    auto boards = Orbwire::RefPtr<Orbwire::LeaderboardProvider>::Adopt(
        GetOrbwireProvider()->GetClient()->GetLeaderboardProvider());
    // Names the same service and method as the real submission, so only the identity of the
    // request can tell the two replies apart.
    Orbwire::Request elsewhere("leaderboards", "submitScoreFriendLeaderboard");
    auto error = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
    ASSERT_TRUE(error->Parse(R"([1,"user not found"])"));
    auto result = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
    // The error reply is passed in by hand while the service's own request is still out. A
    // listener that took any reply would answer Failed here, and the empty check below would catch
    // it.
    boards->OnSubmitScoreReply(elsewhere, error.Get(), result.Get());
    EXPECT_TRUE(answers.codes.empty());
    ASSERT_TRUE(Pump([&] { return !answers.codes.empty(); }));
    EXPECT_EQ(answers.codes, std::vector<int32_t>{Gantry::kLeaderboardDone});
    EXPECT_EQ(StoredScore("fans"), 9);
}

// A submission's listener lives with the library's provider: a reply that
// comes after the service went still answers it, once.
TEST_F(LeaderboardServiceOrbwireTest, SubmissionsOutWhenTheServiceGoesAreStillAnsweredOnce) {
    // Declared outside the block, since the callbacks point at these objects and fire only after
    // the service inside it is gone.
    ScoreAnswers first, second;
    {
        LeaderboardService_Orbwire own(GetOrbwireProvider()->GetClient());
        ASSERT_TRUE(own.Configure());
        own.SubmitScore(user, "fans", 3, first.Callback());
        own.SubmitScore(user, "sales", 4, second.Callback());
    }
    // The service's destructor answers nothing by itself; the results come later from the replies.
    EXPECT_TRUE(first.codes.empty());
    ASSERT_TRUE(Pump([&] { return !first.codes.empty() && !second.codes.empty(); }));
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_EQ(first.codes, std::vector<int32_t>{Gantry::kLeaderboardDone});
    EXPECT_EQ(second.codes, std::vector<int32_t>{Gantry::kLeaderboardDone});
    EXPECT_EQ(StoredScore("fans"), 3);
    // Without a client there is nothing to set up, and Configure says so by returning false.
    EXPECT_FALSE(LeaderboardService_Orbwire(nullptr).Configure());
}

// A null user is handed to the library without an account: the service
// refuses the token-less call.
TEST_F(LeaderboardServiceOrbwireTest, ANullUserSubmitsWithoutAnAccount) {
    ScoreAnswers answers;
    service->SubmitScore(nullptr, "sales", 5, answers.Callback());
    ASSERT_TRUE(Pump([&] { return !answers.codes.empty(); }));
    EXPECT_EQ(answers.codes, std::vector<int32_t>{Gantry::kLeaderboardFailed});
    // One logged call shows that the failure is the service's answer and not a check made before
    // sending.
    EXPECT_EQ(CountCalls("leaderboards", "submitScoreFriendLeaderboard"), 1);
}

TEST_F(LeaderboardServiceOrbwireTest, TheCatalogueServicesAreRegisteredAndEnabled) {
    Gantry::ServiceManager& manager = Gantry::ServiceManager::GetInstance();
    const Provider_Orbwire* provider = GetOrbwireProvider();
    // Each pair holds what the manager finds by interface and what the provider made. Both are
    // turned into Service pointers, so that objects reached through different interfaces can be
    // compared.
    const std::vector<std::pair<Gantry::Service*, Gantry::Service*>> registered = {
        {manager.GetService<Gantry::IStoreService>(), provider->GetStoreService()},
        {manager.GetService<Gantry::IInventoryService>(), provider->GetInventoryService()},
        {manager.GetService<Gantry::INewsService>(), provider->GetNewsService()},
        {manager.GetService<Gantry::IBankService>(), provider->GetBankService()},
        {manager.GetService<Gantry::IPurchaseService>(), provider->GetPurchaseService()},
        {manager.GetService<Gantry::ILeaderboardService>(), service},
    };
    for (const auto& [found, made] : registered) {
        // Comes before the comparison, because two null pointers would pass as equal, and
        // IsEnabled below needs a real object.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(found, made);
        EXPECT_TRUE(made->IsEnabled());
    }
}

}  // namespace
