// The band rank follows the progress score; two skins unlock on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/EventBus.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor::ModelTesting {

namespace {

struct Posts : GameEventListener {
    std::vector<std::string> names;
    void OnGameEvent(const GameEvent* event) override { names.push_back(event->name); }
    int Count(const char* name) const {
        int n = 0;
        for (const std::string& s : names) n += s == name ? 1 : 0;
        return n;
    }
};

TEST(BandRank, SkinsUnlockOnceAtSeventeenAndFortyAndTheRankFollowsTheScore) {
    ModelFixture f;
    Posts posts;
    for (const char* name : {"checkmateUnlock", "theperfectorUnlock"})
        EventBus::GetInstance()->AddListener(&posts, name);
    MusicianRecord scorer;
    scorer.name = "Rank Scorer";
    // The band holds the address of a local record. It is popped again at the end because scorer,
    // declared after the fixture, is destroyed before it, and the player's band would be left with
    // a dangling pointer.
    f.server->GetPlayer().band.push_back(&scorer);
    const int32_t base = f.server->GetProgressScore();
    // A higher start would make the first step's challenge count negative.
    ASSERT_LE(base, 16);
    const auto reach = [&](int32_t score) {
        // Moves the score to an exact value through one musician: with a base of 4, reach(16) sets
        // 12 challenges done. This relies on each challenge adding one point.
        scorer.challengesDone = score - base;
        return f.model->UpdateBandLevel();
    };

    // Six points make a rank: 16 / 6 and 17 / 6 both give 2, and 18 / 6 gives 3. The skin at 17
    // therefore unlocks on a call that returns false.
    reach(16);
    EXPECT_EQ(f.server->GetStat("unlock_checkmate"), 0);
    EXPECT_EQ(f.model->GetBandLevel(), 2);
    EXPECT_FALSE(reach(17));  // same rank: no change reported
    EXPECT_EQ(f.server->GetStat("unlock_checkmate"), 1);
    reach(17);
    EXPECT_EQ(posts.Count("checkmateUnlock"), 1);

    EXPECT_TRUE(reach(18));
    EXPECT_EQ(f.model->GetBandLevel(), 3);
    reach(40);
    reach(40);
    EXPECT_EQ(f.server->GetStat("unlock_the_perfector"), 1);
    EXPECT_EQ(posts.Count("theperfectorUnlock"), 1);
    EXPECT_EQ(posts.Count("checkmateUnlock"), 1);

    f.server->GetPlayer().band.pop_back();
    EventBus::GetInstance()->RemoveListener(&posts);
}

}  // namespace

}  // namespace Tunemoor::ModelTesting
