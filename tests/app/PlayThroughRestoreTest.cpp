// A restore through the game's own store: the platform store hands back an
// earlier purchase of a character pack, the online inventory is credited
// once, and a second restore, also after the game started again over the
// same folders, credits nothing more.
#include "PlayThrough.h"

#include "Source/Game/Content/StoreCatalogue.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_Apple/PaymentQueue.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kPackItem = "inap_char_monsters";
constexpr const char* kPackSku = "com.tunemoor.pack.monsters";
constexpr const char* kRestoredTransaction = "restored-monsters-1";
constexpr const char* kCoinsSku = "com.tunemoor.coins.small";

struct RestoreAnswers {
    void On(int32_t result) { results.push_back(result); }
    std::vector<int32_t> results;
};

}  // namespace

class PlayThroughRestore : public GamePlayThrough {
protected:
    void TearDown() override {
        GamePlayThrough::TearDown();
        PaymentQueue::ResetForTests();
    }

    // The pack's count in the primary user's online inventory; -1 without one.
    static int32_t PacksHeld() {
        Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
        Gantry::IInventoryService* inventory = services.GetService<Gantry::IInventoryService>();
        Gantry::User* user = services.GetPrimaryUser();
        return inventory != nullptr && user != nullptr ? inventory->GetItemQuantity(user, kPackItem) : -1;
    }
    static bool StoreKnowsThePack() {
        Gantry::IStoreService* store =
            Gantry::ServiceManager::GetInstance().GetService<Gantry::IStoreService>();
        return store != nullptr && store->FindItemBySku("Apple", kPackSku) != nullptr;
    }

    // The store's restore as the shop starts it; the platform store hands the
    // pack's purchase back before it reports the restore finished.
    void Restore() {
        PaymentQueue& queue = PaymentQueue::GetInstance();
        const size_t finished = queue.GetFinishedTransactions().size();
        queue.ScriptTransactions({{kPackSku, kRestoredTransaction, TransactionState::kRestored}});
        const size_t answered = answers_.results.size();
        ASSERT_EQ(StoreCatalogue::GetInstance().RestorePurchases(
                      Gantry::Delegate1<void, int32_t>(&answers_, &RestoreAnswers::On)),
                  1);
        ASSERT_TRUE(FramesUntil(
            [&] {
                return answers_.results.size() > answered &&
                       queue.GetFinishedTransactions().size() > finished;
            },
            2 * kFramesPerSecond, "the restore's end"));
        EXPECT_EQ(answers_.results.back(), 1);
        EXPECT_TRUE(queue.GetUnfinishedTransactions().empty());
        Frames(0.5f);
    }

    RestoreAnswers answers_;
};

TEST_F(PlayThroughRestore, ARestoredPackIsCreditedOnceAlsoAfterARestart) {
    FirstStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(FramesUntil([] { return StoreKnowsThePack() && PacksHeld() >= 0; }, kNetworkWaitFrames,
                            "the online store and inventory", true));
    ASSERT_EQ(PacksHeld(), 0);

    Restore();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PacksHeld(), 1);
    Restore();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PacksHeld(), 1) << "the same purchase was credited twice";

    // The next start over the same folders: the store hands it back once more.
    CloseGame();
    FirstStart();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(FramesUntil([] { return StoreKnowsThePack() && PacksHeld() >= 1; }, kNetworkWaitFrames,
                            "the online store and the kept inventory", true));
    Restore();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PacksHeld(), 1) << "the purchase was credited again after the restart";
}

// Coins bought with real money: the platform store reports the purchase,
// the rules credit the coins, and the next start of the game keeps them.
TEST_F(PlayThroughRestore, CoinsBoughtWithRealMoneyStayOverARestart) {
    saveAsTheGameLeftIt_ = true;
    ToTheNewBand();
    ASSERT_FALSE(HasFatalFailure());
    Gantry::IStoreService* store = Gantry::ServiceManager::GetInstance().GetService<Gantry::IStoreService>();
    ASSERT_TRUE(FramesUntil([&] { return store->FindItemBySku("Apple", kCoinsSku) != nullptr; },
                            kNetworkWaitFrames, "the online store", true));
    LocalScriptServer* rules = LocalScriptServer::GetInstance();
    const int32_t cash = rules->GetStat("cash");
    struct Replies {
        void On(const ScriptReply&, int32_t result) { results.push_back(result); }
        std::vector<int32_t> results;
    } replies;
    rules->PurchaseItem("coins_stack", LocalScriptServer::ItemReplyDelegate(&replies, &Replies::On));
    PaymentQueue::GetInstance().ScriptTransactions(
        {{kCoinsSku, "bought-coins-1", TransactionState::kPurchased}});
    ASSERT_TRUE(
        FramesUntil([&] { return !replies.results.empty(); }, 2 * kFramesPerSecond, "the purchase's end"));
    ASSERT_EQ(replies.results.back(), 1);
    ASSERT_EQ(rules->GetStat("cash"), cash + 25000);
    Frames(1.0f);

    ReturnToTheBand();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LocalScriptServer::GetInstance()->GetStat("cash"), cash + 25000);
}

}  // namespace Tunemoor::PlayThrough
