// Statistics, currencies and the active quest slots of the rules back end.
#include <strings.h>

#include <algorithm>
#include <bit>
#include <climits>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/QuestRewards.h"
#include "Source/Game/Rules/SongWork.h"
#include "engine/core/math/MathUtil.h"

namespace Tunemoor {

namespace {

// Keeps the named integer statistics and builds currencies, achievements and quest progress on
// them. SetStat and AddStat write player_.stats and note the new value in pending_, which
// TakePendingRewards hands over and empties. SetAchievementStat adds progress reports and a popup,
// while the quest variants drop a write unless that quest sits in one of player_.challengeSlots.
// The currency methods read the old balance before changing it, since analytics gets both the old
// amount and the change. CompleteQuest draws on all of these: it grants the rewards first and only
// then chooses the slot's next quest.
const int32_t kRoundingTable[] = {100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1000000};

// Statistics are 32-bit; sums saturate instead of wrapping.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    // Widening one operand makes the addition 64-bit, so nothing overflows before the checks:
    // 2147483647 + 1 is 2147483648 here and comes back as 2147483647.
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

// The analytics reason of cash spent.
const int kCoinSpent = 3;

}  // namespace

// ---------------------------------------------------------------------------
// Statistics

void LocalScriptServer::SetStat(const std::string& name, int32_t value) {
    auto it = player_.stats.find(name);
    // A statistic that did not exist is noted even when set to 0; writing the value it already has
    // notes nothing. pending_ holds the new value, not the difference.
    if (it == player_.stats.end() || it->second != value) pending_[name] = value;
    player_.stats[name] = value;
}

void LocalScriptServer::AddStat(const std::string& name, int32_t delta) {
    // A missing statistic is created at 0 here, even when delta is 0, though a zero delta adds
    // nothing to pending_.
    int32_t& stat = player_.stats[name];
    const int32_t v = SaturatingAdd(stat, delta);
    if (delta != 0) pending_[name] = v;
    stat = v;
}

// This looks among the purchases, not the statistics, and presence alone counts, whatever value is
// stored.
bool LocalScriptServer::HasStat(const std::string& name) const {
    return player_.purchases.find(name) != player_.purchases.end();
}

int32_t LocalScriptServer::GetDefaultStatValue(const std::string& name) const {
    return DefaultStatValue(name);
}

// Going through SetAchievementStat means a plain increment can also advance an achievement and
// raise its popup.
void LocalScriptServer::IncrementStat(const std::string& name, int32_t delta) {
    SetAchievementStat(name, SaturatingAdd(GetStat(name), delta));
}

void LocalScriptServer::SetStatIfHigher(const std::string& name, int32_t value) {
    if (GetStat(name) < value) SetStat(name, value);
}

void LocalScriptServer::AddAchievementStat(const std::string& name, int32_t delta) {
    SetAchievementStat(name, SaturatingAdd(GetStat(name), delta));
}

// The old value is read before the write so that newly crossed thresholds can be told from those
// passed earlier. Writing an unchanged value reports nothing.
void LocalScriptServer::SetAchievementStat(const std::string& name, int32_t value) {
    const int32_t old = GetStat(name);
    if (value == old) return;
    SetStat(name, value);
    const AchievementRecord* reached = nullptr;
    AchievementRecord* table = GetAchievementTable();
    for (int i = 0; i < GetAchievementCount(); ++i) {
        const AchievementRecord& row = table[i];
        if (row.statistic == nullptr || name != row.statistic) continue;
        if (services_.achievements) services_.achievements->SetAchievementProgress(row.id, value);
        // Going from 5 to 60 with thresholds of 10 and 50 crosses both, but only the later table
        // row gets the popup. A threshold equal to the new value counts as reached, and a falling
        // value crosses none.
        if (row.threshold <= value && row.threshold > old) reached = &row;
    }
    if (reached && services_.achievements) services_.achievements->ShowAchievementPopup(*reached);
}

bool LocalScriptServer::IsQuestActive(const std::string& name) const {
    for (const QuestRecord* quest : player_.challengeSlots) {
        if (quest && quest->statistic.size() == name.size() &&
            strcasecmp(quest->statistic.c_str(), name.c_str()) == 0)
            return 1;
    }
    return 0;
}

// Progress made while the quest is not active is lost, not stored for later.
void LocalScriptServer::SetQuestStat(const std::string& name, int32_t value) {
    if (IsQuestActive(name)) SetStat(name, value);
}

void LocalScriptServer::AddQuestStat(const std::string& name, int32_t delta) {
    if (IsQuestActive(name)) AddStat(name, delta);
}

// A limit of -1 means no limit. The limit is held against the present value, so the new value
// itself may exceed it.
void LocalScriptServer::SetQuestStatIfBelow(const std::string& name, int32_t value, int32_t limit) {
    if (limit == -1 || GetStat(name) < limit) SetQuestStat(name, value);
}

// Replaces whatever out held, then clears the batch so that the same change is not handed over
// twice.
void LocalScriptServer::TakePendingRewards(std::map<std::string, int32_t>& out) {
    out = pending_;
    pending_.clear();
}

// ---------------------------------------------------------------------------
// Currencies

void LocalScriptServer::AddCash(int32_t amount, int source) {
    // Source 0 changes the balance without touching coin_earned; cash packs granted by the store
    // use it.
    if (source != 0) AddStat("coin_earned", amount);
    const int32_t old = GetStat("cash");
    AddStat("cash", amount);
    if (services_.analytics) services_.analytics->ReportCurrencyChange(Currency::Coin, old, amount, source);
}

// The balance gets the negated amount while cash_spent grows by the amount itself: spending 500
// takes 500 from cash and adds 500 to cash_spent.
void LocalScriptServer::SpendCash(int32_t amount) {
    AddCash(-amount, kCoinSpent);
    SetAchievementStat("cash_spent", SaturatingAdd(GetStat("cash_spent"), amount));
}

void LocalScriptServer::AddEarnedCash(int32_t amount, int source) {
    AddCash(amount, source);
    SetAchievementStat("cash_earned", SaturatingAdd(GetStat("cash_earned"), amount));
}

void LocalScriptServer::AddInspirado(int32_t amount, int source) {
    if (source != 0) AddStat("insp_earned", amount);
    // A negative amount is a spend, and its size is what counts towards the achievement: -30 adds
    // 30.
    if (amount < 0)
        SetAchievementStat("ac_inspirado_350", SaturatingAdd(GetStat("ac_inspirado_350"), -amount));
    // Amounts from source 5 are negated so that a spend raises the quest counters. The quests
    // below also depend on the current soloist_, and the last one needs a single spend of exactly
    // 30.
    if (source == 5) {
        AddQuestStat("quest_billy_solo_insp", -amount);
        AddQuestStat("quest_solo_inspirado_30", -amount);
        if (soloist_ == "Fugu Tetsuo") AddQuestStat("quest_fugu_solo_insp", -amount);
        if (soloist_ == "Inga Guttsinga") AddQuestStat("quest_inga_solo_insp", -amount);
        if (soloist_ == "Sticky Wilkins" && amount == -30) SetQuestStat("quest_sticky_insp", 1);
    }
    const int32_t old = GetStat("inspirado");
    AddStat("inspirado", amount);
    if (services_.analytics)
        services_.analytics->ReportCurrencyChange(Currency::Inspirado, old, amount, source);
}

void LocalScriptServer::AddEnergyDrinks(int32_t amount, int source) {
    const int32_t old = GetStat("energy_drinks");
    AddStat("energy_drinks", amount);
    if (source != 0) AddStat("drinks_earned", amount);
    if (services_.analytics)
        services_.analytics->ReportCurrencyChange(Currency::EnergyDrinks, old, amount, source);
}

// ---------------------------------------------------------------------------
// Quests

int LocalScriptServer::GetProgressScore() const {
    return player_.CountCompletedGoals();
}

// Returns the first slot's quest that is unfinished, not yet prompted, has flag bit 0 clear and
// has a translated first prompt. Without a hints service the result is null. Showing it does not
// mark it: until MarkQuestPromptShown runs, the same quest can come back.
const QuestRecord* LocalScriptServer::ShowQuestPrompt() const {
    for (const QuestRecord* quest : player_.challengeSlots) {
        if (quest == nullptr || (quest->flags & 1) || quest->promptShown ||
            quest->GetProgress(player_) >= 1.0f)
            continue;
        if (services_.hints && services_.hints->HasTranslation(quest->key + "_prompt1")) return quest;
    }
    return nullptr;
}

// The quest is matched by address against the slots, so one that has left them is ignored. The
// save happens only when the flag really changes.
void LocalScriptServer::MarkQuestPromptShown(const QuestRecord* quest) {
    for (QuestRecord* active : player_.challengeSlots) {
        if (active == nullptr || active != quest || active->promptShown) continue;
        active->promptShown = true;
        Save(false);
    }
}

namespace {

// The owned musician whose template row carries the slot's quest.
const MusicianRecord* QuestOwner(const PlayerState& player, int slot) {
    if (slot < 0 || slot > 2) return nullptr;
    const QuestRecord* quest = player.challengeSlots[slot];
    if (quest == nullptr || quest->owner == nullptr) return nullptr;
    return player.FindMusician(quest->owner->name);
}

}  // namespace

int32_t LocalScriptServer::GetActiveQuestMusicianId(int slot) const {
    const MusicianRecord* owner = QuestOwner(player_, slot);
    return owner ? owner->spriteId : -1;
}

std::string LocalScriptServer::GetActiveQuestMusicianName(int slot) const {
    const MusicianRecord* owner = QuestOwner(player_, slot);
    return owner ? owner->name : std::string();
}

// Returns true only when this quest brings its owner to exactly three completed challenges, so a
// fourth does not announce it again. A slot outside 0 to 2 changes nothing.
bool LocalScriptServer::CompleteQuest(int slot) {
    if (slot < 0 || slot > 2) return false;
    bool third = false;
    QuestRecord* quest = player_.challengeSlots[slot];
    if (quest && quest->owner) {
        MusicianRecord* owner = player_.FindMusician(quest->owner->name);
        if (owner) {
            owner->challengesDone += 1;
            SetAchievementStat("ac_char_challenge", 1);
            if (owner->challengesDone == 3) {
                SetAchievementStat("ac_char_challenges3", 1);
                third = true;
            }
        }
    }
    // The quest pointer was taken before ChooseQuest changes the slot, and the rewards must come
    // from the finished quest.
    if (quest) quest->GrantRewards(*this);
    player_.ChooseQuest(slot);
    // This follows ChooseQuest because SetQuestStat writes only for an active quest: a fans quest
    // just chosen thus starts from the present fame.
    SetQuestStat("quest_senator_fans", GetStat("fame"));
    // Once quest_rest_100 is reached, slots 1 and 2 are filled if they are empty.
    if (GetStat("quest_rest_100") >= 1) {
        if (!player_.challengeSlots[1]) player_.ChooseQuest(1);
        if (!player_.challengeSlots[2]) player_.ChooseQuest(2);
    }
    return third;
}

float LocalScriptServer::AverageRecentSongQuality() const {
    const std::vector<PlayerSong>& songs = player_.songs;
    float sum = 0.0f;
    for (size_t k = 1; k <= 4; ++k) {
        // Missing places count as 20, and the very first song is not read. Songs of quality 10, 30
        // and 50 give 50, 30, 20 and 20, an average of 30.
        sum += songs.size() > k ? static_cast<float>(songs[songs.size() - k].quality) : 20.0f;
    }
    return sum / 4.0f;
}

// Each table name counts once, even if it is in both the band and the lounge. A musician in the
// lounge counts only at cost 0.
void LocalScriptServer::CountOwnedMusicians() {
    const MusicianRecord* table = GetMusicianTable();
    int32_t count = 0;
    for (int i = 0; i < 38 && i < kMusicianCount; ++i) {
        const std::string& name = table[i].name;
        bool owned = false;
        for (const MusicianRecord* m : player_.band) owned = owned || m->name == name;
        for (const MusicianRecord* m : player_.vipLounge) owned = owned || (m->name == name && m->cost == 0);
        if (owned) ++count;
    }
    SetAchievementStat("ac_num_musos", count);
}

void LocalScriptServer::AddShopCategoryBits(int32_t bits) {
    // Bits are only ever added, so a repeated category leaves the count as it was. Stored bits 1
    // and 4 give 2; just the low 12 bits are counted.
    const int32_t value = GetStat("ac_shop_categories_bits") | bits;
    SetStat("ac_shop_categories_bits", value);
    SetAchievementStat("ac_shop_categories", std::popcount(static_cast<uint32_t>(value) & 0xFFFu));
}

AchievementRecord* LocalScriptServer::UpdateAchievementProgress(int& count) {
    AchievementRecord* table = GetAchievementTable();
    count = GetAchievementCount();
    for (int i = 0; i < count; ++i) {
        AchievementRecord& row = table[i];
        // A threshold of 0 gives 0 rather than a division by zero. The ratio is not capped, so it
        // passes 1 once the statistic exceeds the threshold.
        row.progress = row.threshold == 0 ? 0.0f
                                          : static_cast<float>(GetStat(row.statistic ? row.statistic : "")) /
                                                static_cast<float>(row.threshold);
    }
    return table;
}

void LocalScriptServer::UnlockSpecialSale(const std::string& itemName, int32_t hours) {
    const int64_t ms = static_cast<int64_t>(hours) * 3600000;
    // The milliseconds are worked out in 64 bits and held to 32: from 597 hours on the stored
    // value is INT32_MAX, and negative hours store 0. The hints service gets the hours unchanged.
    SetStat(itemName + "_sale", ms > INT32_MAX ? INT32_MAX : (ms < 0 ? 0 : static_cast<int32_t>(ms)));
    if (services_.hints) services_.hints->SetSpecialOffer(itemName, hours);
    EventBus::GetInstance()->Post("SpecialUnlocked", 0);
}

// ---------------------------------------------------------------------------
// Quest rewards

int32_t RoundToNiceStep(int32_t value) {
    // Finds the first table entry whose double reaches the value and rounds to the entry before
    // it, so the step grows with the value. For 3700 the entry is 5000 and the step 1000. Values
    // past the table's reach keep the last index and a step of 500000.
    int k = 8;
    for (int i = 0; i <= 8; ++i) {
        if (static_cast<int64_t>(kRoundingTable[i]) * 2 >= value) {
            k = i;
            break;
        }
    }
    // Anything up to 200 ends here as 0, which also keeps the index k - 1 below from going
    // negative.
    if (k == 0) return 0;
    const int64_t step = kRoundingTable[k - 1];
    // Adding half a step before cutting off the remainder rounds to the nearest step: 3700 becomes
    // 4200, the remainder is 200 and the result 4000.
    const int64_t shifted = static_cast<int64_t>(value) + step / 2;
    // Floor division, so negative values round like positive ones.
    int64_t rem = shifted % step;
    if (rem < 0) rem += step;
    int64_t rounded = shifted - rem;
    // Rounding up past the 32-bit range keeps the step below.
    if (rounded > INT32_MAX) rounded -= step;
    return static_cast<int32_t>(rounded);
}

void QuestRecord::ScaleRewards(const LocalScriptServer& server) {
    // Song qualities come from the save and may be of any size: the products
    // are held to the 32-bit range rather than converted out of it.
    const float q = server.AverageRecentSongQuality();
    // Rewards grow with the square of the quality: an average of 40 gives 1600, so cash starts
    // from 8000 and fame from 2400.
    const float s = q * q;
    if (cashReward > 0) {
        int32_t scaled = RoundToNiceStep(Gantry::TruncToInt32(s * 5.0f));
        if (scaled < 5000) scaled = 5000;
        // cashBase works in tenths, so 15 with a scaled value of 8000 gives 12000. Starting from
        // cashBase and not from cashReward keeps repeated scaling from compounding.
        const int64_t cash = static_cast<int64_t>(cashBase) * scaled / 10;
        cashReward = static_cast<int32_t>(std::clamp<int64_t>(cash, INT32_MIN, INT32_MAX));
    }
    if (fame > 0) fame = RoundToNiceStep(Gantry::TruncToInt32(s * 1.5f));
}

void QuestRecord::GrantRewards(LocalScriptServer& server) const {
    // An unlock already at a higher value is not lowered to 1.
    if (!unlock.empty()) server.SetStatIfHigher(unlock, 1);
    if (cashReward > 0) server.AddEarnedCash(cashReward, 2);
    if (fame > 0) server.AddAchievementStat("fame", fame);
    if (inspirado > 0) server.AddInspirado(inspirado, 3);
    if (energyDrinks > 0) server.AddEnergyDrinks(energyDrinks, 1);
}

}  // namespace Tunemoor
