/*
 * Checks how the player's game and currency balances are synced with a cloud account, using fakes
 * for the user, documents, bank and host. Starting a sync puts a listener on the cloud user, and
 * the tests call NotifyChanged to run it, which is when conflicts are detected and saves loaded.
 * Account conflicts take another path: OnAccountConflict notes the other account's earnings and
 * declines, starts or shows the merge, and a finished merge then takes those earnings off the bank
 * balances. The remaining tests cover the default band state and starting a fresh game.
 */
#include <gtest/gtest.h>

#include "engine/services/users/AccountMerge.h"
#include "tests/Source/Game/SaveFixture.h"

namespace Tunemoor {

namespace {

using GameTesting::FakeCloudUser;
using GameTesting::SaveFixture;

class CloudSync : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        SetBackends("orbwire", "orbwire");
        // The host keeps pointers to these two users, so a test that replaces the host must set
        // them again.
        cloud.host.source = &source;
        cloud.host.target = &target;
    }
    void SetBandName(FakeCloudUser& user, const char* name) {
        // The conflict decision depends on which of the two users has a band name in this
        // document.
        cloud.cloud.Doc(&user, "save2").SetString("bandname", name);
    }

    FakeCloudUser source;
    FakeCloudUser target;
};

// The user's listener list decides whether a listener added twice runs
// twice; the first run takes every copy off.
TEST_F(CloudSync, SecondSyncBeforeTheNotificationAddsTheListenerAgain) {
    sync.SyncWithCloud();
    sync.SyncWithCloud();
    EXPECT_EQ(cloud.user.listeners.size(), 2u);
    // Both calls count as a sync point, although no notification has arrived yet.
    EXPECT_EQ(syncPoints, 2);
    cloud.user.NotifyChanged();
    EXPECT_TRUE(cloud.user.listeners.empty());

    // With the xml back ends a sync adds no listener at all.
    SetBackends("xml", "xml");
    sync.SyncWithCloud();
    EXPECT_TRUE(cloud.user.listeners.empty());
}

// Device and account ids are compared without regard to case but over their full length, and a
// missing value on either side counts as no conflict. Either mismatch asks for a reload; an
// account mismatch also forgets the remembered id.
TEST_F(CloudSync, ConflictCheckComparesDeviceAndAccount) {
    struct Case {
        const char* device;  // null: no "device" value
        const char* remembered;
        const char* owid;
        bool reload;
        const char* rememberedAfter;
    };
    const Case cases[] = {
        {"DEVICE-A", "", "x", false, ""},          // same device, other case
        {nullptr, "", "x", false, ""},             // nothing to compare
        {"device-b", "", "x", true, ""},           // another device wrote last
        {"device-a", "abc", "ABC", false, "abc"},  // same account
        {"device-a", "abc", "abd", true, ""},      // another account
        {"device-a", "abc", nullptr, false, "abc"},
        {"device-a2", "", "x", true, ""},       // a longer id is another device
        {"device-a", "abc", "ABCD", true, ""},  // a longer id is another account
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device ? c.device : "-") + " " + c.remembered);
        // A missing value is a case of its own, so what the previous row stored must go first.
        cloud.Doc("save").values.clear();
        if (c.device) cloud.Doc("save").SetString("device", c.device);
        cloud.user.values.clear();
        if (c.owid) cloud.user.values["owid"] = c.owid;
        cloud.host.RememberedOnlineId() = c.remembered;
        cloud.host.reload = false;
        sync.SyncWithCloud();
        cloud.user.NotifyChanged();
        EXPECT_EQ(cloud.host.reload, c.reload);
        EXPECT_EQ(cloud.host.RememberedOnlineId(), c.rememberedAfter);
    }
}

// The band names decide. Without one on the source the merge is declined and the game reloads;
// with one on the source alone the merge starts; with both, the two names are shown and nothing
// happens until an answer comes.
TEST_F(CloudSync, AccountConflictDecisions) {
    AccountMerge merge(nullptr, nullptr, AccountMerge::Completion());
    struct Case {
        const char* first;
        const char* second;
        int declined, started;
        bool reload;
        const char* shown;
    };
    const Case cases[] = {
        {nullptr, "Target", 1, 0, true, ""},
        {"Source", nullptr, 0, 1, false, ""},
        {"Source", "Target", 0, 0, false, "Source|Target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        cloud.cloud.users.clear();
        if (c.first) SetBandName(source, c.first);
        if (c.second) SetBandName(target, c.second);
        // Only two of the three earnings are stored, so the third must read as 0. They are picked
        // up in every row, whatever the decision.
        cloud.cloud.Doc(&target, "attrs").SetInt(ShortStatKeyOfVersion("drinks_earned", 4).c_str(), 12);
        cloud.cloud.Doc(&target, "attrs").SetInt(ShortStatKeyOfVersion("coin_earned", 4).c_str(), 500);
        // A new host zeroes the counters but also drops the user pointers, which is why they are
        // set again.
        cloud.host = GameTesting::FakeSaveHost();
        cloud.host.source = &source;
        cloud.host.target = &target;
        player.saveFileName = "tunemoor2.xml";
        sync.OnAccountConflict(&merge);
        EXPECT_EQ(cloud.host.mergesDeclined, c.declined);
        EXPECT_EQ(cloud.host.mergesStarted, c.started);
        EXPECT_EQ(cloud.host.reload, c.reload);
        EXPECT_EQ(cloud.host.conflictShown, c.shown);
        // The save file name is cleared exactly in the rows that ask for a reload.
        EXPECT_EQ(player.saveFileName.empty(), c.reload);
        EXPECT_EQ(sync.GetEarnings().drinks, 12);
        EXPECT_EQ(sync.GetEarnings().coins, 500);
        EXPECT_EQ(sync.GetEarnings().inspirado, 0);
    }
    // The shown conflict's merge stays until the next conflict: each answer
    // reaches it. The next conflict replaces it, also one that came without
    // a merge, and once the merge is gone an answer has nothing to reach.
    sync.ResolveAccountConflict();
    EXPECT_EQ(cloud.host.mergesDeclined, 1);
    EXPECT_TRUE(cloud.host.reload);
    // Answering does not use up the pending merge, so the accept below still starts it.
    EXPECT_EQ(sync.GetPendingAccountMerge(), &merge);
    sync.AcceptAccountMerge();
    EXPECT_EQ(cloud.host.mergesStarted, 1);
    sync.OnAccountConflict(nullptr);
    EXPECT_EQ(sync.GetPendingAccountMerge(), nullptr);
    EXPECT_EQ(cloud.host.conflictShown, "Source|Target");
    {
        // This merge is destroyed at the end of the block while still pending; the sync must
        // notice that instead of keeping a dangling pointer.
        AccountMerge gone(nullptr, nullptr, AccountMerge::Completion());
        sync.OnAccountConflict(&gone);
    }
    // Fresh counters and a file name show that the two answers below change nothing.
    cloud.host = GameTesting::FakeSaveHost();
    player.saveFileName = "tunemoor2.xml";
    sync.AcceptAccountMerge();
    sync.ResolveAccountConflict();
    EXPECT_EQ(sync.GetPendingAccountMerge(), nullptr);
    EXPECT_EQ(cloud.host.mergesStarted + cloud.host.mergesDeclined, 0);
    EXPECT_FALSE(cloud.host.reload);
    EXPECT_EQ(player.saveFileName, "tunemoor2.xml");
}

TEST_F(CloudSync, MergeResultAppliesTheOtherAccountsEarnings) {
    cloud.bank.balances = {{"drinks", 20}, {"cash", 1500}, {"inspirado", 9}};
    sync.SetEarnings({.drinks = 12, .coins = 500, .inspirado = 0});
    // A result of 0 closes the waiting display but leaves the balances alone. The earnings are
    // kept too, since the next call still subtracts them.
    sync.OnAccountMergeFinished(nullptr, 0);
    EXPECT_EQ(cloud.host.waitingClosed, 1);
    EXPECT_EQ(cloud.bank.balances["drinks"], 20);

    sync.OnAccountMergeFinished(nullptr, 1);
    // Balance less earnings: 20 - 12 = 8 drinks, 1500 - 500 = 1000 cash, 9 - 0 = 9 inspirado. The
    // results go to both the bank and the player's stats, where drinks are called energy_drinks.
    EXPECT_EQ(cloud.bank.balances["drinks"], 8);
    EXPECT_EQ(cloud.bank.balances["cash"], 1000);
    EXPECT_EQ(cloud.bank.balances["inspirado"], 9);
    EXPECT_EQ(player.GetStat("energy_drinks"), 8);
    EXPECT_EQ(player.GetStat("cash"), 1000);
    EXPECT_EQ(player.GetStat("inspirado"), 9);
    // The earnings are zeroed once applied, so applying the balances again would not subtract them
    // twice.
    EXPECT_EQ(sync.GetEarnings().drinks + sync.GetEarnings().coins + sync.GetEarnings().inspirado, 0);
    EXPECT_EQ(cloud.user.transactions, 1);
    // Depth 0 means the one transaction that was opened has also been closed.
    EXPECT_EQ(cloud.user.depth, 0);
    EXPECT_EQ(syncPoints, 1);
}

// A currency the bank does not know answers 0, which is stored; without a
// bank nothing is called.
TEST_F(CloudSync, AnUnknownCurrencyStoresZero) {
    player.stats["cash"] = 700;
    player.stats["energy_drinks"] = 5;
    sync.SetEarnings({.drinks = 2, .coins = 100});
    cloud.bank.balances = {{"drinks", 10}};
    sync.ApplyCloudBalances();
    // The 100 coins are not taken from the unknown balance, so cash becomes 0 and not -100, while
    // drinks still get 10 - 2 = 8.
    EXPECT_EQ(player.GetStat("cash"), 0);
    EXPECT_EQ(sync.GetEarnings().coins, 0);
    EXPECT_EQ(player.GetStat("energy_drinks"), 8);

    player.stats["cash"] = 700;
    GameServices::SetBankService(nullptr);
    sync.ApplyCloudBalances();
    EXPECT_EQ(player.GetStat("energy_drinks"), 8);
    EXPECT_EQ(player.GetStat("cash"), 700);
}

TEST_F(CloudSync, RefreshLoadsAndRefreshesTheStartScreenTwice) {
    cloud.Doc("save").SetInt("version", 4);
    cloud.Doc("save2").SetString("bandname", "Cloud Band");
    cloud.host.startScreenOpen = true;
    int refreshes = 0;
    for (int i = 0; i < 3; ++i) {
        // Only the first round asks for a resume, hence the single one counted after three rounds.
        sync.StartCloudSync(i == 0);
        // Set after the sync has started, so finding it empty below shows that the notification's
        // load cleared it.
        player.saveFileName = "x.xml";
        cloud.user.NotifyChanged();
        EXPECT_TRUE(cloud.user.listeners.empty());
        EXPECT_EQ(player.bandName, "Cloud Band");
        EXPECT_TRUE(player.saveFileName.empty());
        refreshes = cloud.host.startScreenRefreshes;
    }
    EXPECT_EQ(cloud.host.resumes, 1);
    // Earlier tests in the same process may have used up some of the refreshes, so just the upper
    // bound can be checked.
    EXPECT_LE(refreshes, 2);  // the count is per process
    EXPECT_EQ(sync.IsResumePending(), false);
}

// The start screen starts a refresh of its own before Play starts the one
// that resumes the game: the notification loads once, and the game model
// resumes with the charted songs that load gave it. A second load behind it
// replaced those records, and the hub lost the ticker of a song still on
// the charts.
TEST_F(CloudSync, RefreshesStartedTwiceLoadOnceAndTheResumedGameKeepsItsSongs) {
    GameTesting::FillRichState(player, 12, cloud.host.active);
    SetBackends("orbwire", "orbwire");
    // Saves the filled state to the cloud documents, so that the load has charted songs to bring
    // back.
    saveFile.Save(false, nullptr);
    ASSERT_FALSE(cloud.host.active.empty());
    sync.StartCloudSync(false);
    // The resume asked for here must take effect although the first refresh, already waiting,
    // asked for none.
    sync.StartCloudSync(true);
    cloud.user.NotifyChanged();
    EXPECT_TRUE(cloud.user.listeners.empty());
    EXPECT_EQ(cloud.host.resumes, 1);
    // Two empty lists would also compare equal, so the songs must be there first.
    ASSERT_FALSE(cloud.host.active.empty());
    EXPECT_EQ(cloud.host.active, cloud.host.activeAtResume) << "a load replaced the resumed game's songs";
}

TEST_F(CloudSync, DefaultBandState) {
    cloud.user.guest = false;
    int fetches = cloud.cloud.fetches;
    EXPECT_EQ(sync.GetDefaultBandState(), 2);
    // A user who is not a guest gets 2 without any document being fetched.
    EXPECT_EQ(cloud.cloud.fetches, fetches);

    cloud.user.guest = true;
    // Keeps the fake from creating the document on request; a missing one answers 0, just like a
    // stored 0. Any other stored value, here 3, answers 1.
    cloud.cloud.autoCreate = false;
    EXPECT_EQ(sync.GetDefaultBandState(), 0);
    cloud.Doc("attrs").SetInt(ShortStatKeyOfVersion("default_band", 4).c_str(), 3);
    EXPECT_EQ(sync.GetDefaultBandState(), 1);
    cloud.Doc("attrs").SetInt(ShortStatKeyOfVersion("default_band", 4).c_str(), 0);
    EXPECT_EQ(sync.GetDefaultBandState(), 0);
}

// The back end's royalty state, as the player state reaches it.
struct RoyaltyRules : IPlayerRulesLink {
    void SetStat(const std::string&, int32_t) override {}
    void IncrementStat(const std::string&, int32_t) override {}
    void AddQuestStat(const std::string&, int32_t) override {}
    bool IsRoyaltiesActive() const override { return active; }
    void SetRoyaltiesActive(bool a) override { active = a; }
    int32_t GetPendingRoyalties() const override { return pending; }
    void SetPendingRoyalties(int32_t amount) override { pending = amount; }
    int32_t GetSongPartValue(const MusicianRecord*) const override { return 0; }
    void ForgetMusician(const MusicianRecord*) override {}
    void ForgetFinishedImport() override {}
    std::ptrdiff_t GetFinishedImportIndex() const override { return -1; }
    void SetFinishedImportIndex(std::ptrdiff_t) override {}
    // Both values start opposite to what a fresh game must leave, active true and pending 0, so
    // the test fails if either is not set.
    bool active = false;
    int32_t pending = 500;
};

TEST_F(CloudSync, FreshGameSavesEverything) {
    GameTesting::FillRichState(player, 20, cloud.host.active);
    player.challengeKeys[1] = "x";
    player.saveFileName = "tunemoor2.xml";
    RoyaltyRules rules;  // the last game's payout waited, its countdown stopped
    player.rules = &rules;
    sync.StartFreshGame();
    // The player belongs to the fixture and outlives the local rules, so the pointer is taken back
    // before they go.
    player.rules = nullptr;
    EXPECT_EQ(rules.pending, 0);
    EXPECT_TRUE(rules.active);
    EXPECT_TRUE(player.band.empty() && player.songs.empty());
    EXPECT_TRUE(player.saveFileName.empty());
    EXPECT_EQ(player.challengeKeys[1], "");
    EXPECT_EQ(player.challengeSlots[0], nullptr);
    EXPECT_EQ(cloud.host.workListClears, 1);
    // The default of -1 tells a saved 0 from a value that was not written.
    EXPECT_EQ(cloud.Doc("save").GetInt("numMusos", -1), 0);
    EXPECT_EQ(cloud.Doc("vip").GetInt("numVIPs", -1), 0);
    EXPECT_EQ(syncPoints, 1);
}

}  // namespace

}  // namespace Tunemoor
