// Auditions and the VIP lounge: starting and hurrying an audition campaign,
// its countdown and the candidates it brings, and the lounge upgrades.
#include <strings.h>
#include <cmath>
#include <cstdlib>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/ScriptNames.h"
#include "Source/Game/State/SaveCodecs.h"

namespace Tunemoor {

namespace {

// Keeps auditions, the VIP lounge price and the training unlock events. Starting an audition
// stores its campaign and a millisecond timer in statistics; UpdateAudition counts that timer down
// and, at the end, puts new candidates in the lounge and on the hires countdown. Hurrying sets the
// timer to 0 and runs the same ending. Code that sets an unlock statistic calls
// SnapshotTrainingUnlocks before and ReportTrainingUnlocks after, so that only new unlocks post an
// event.
struct TrainingUnlock {
    const char* statistic;
    const char* event;
};

// The statistic must be spelled as in the SetStat calls that grant it, such as
// "unlock_music_degree" in HireMusician. Row order is also the order in which one report posts its
// events.
const TrainingUnlock kTrainingUnlocks[] = {
    {"unlock_music_museum_tour", "buy5trackUnlock"},
    {"unlock_view_magic_metronome", "do3solosUnlock"},
    {"unlock_jamaican_holiday", "hiredCharLevel3Unlock2"},
    {"unlock_music_theory_lessons", "buy6trackUnlock"},
    {"unlock_dust_off_the_boom_box", "nationalChartsReachedUnlock"},
    {"unlock_music_degree", "have6CharBandUnlock"},
    {"unlock_meditate_with_the_guru", "hiredCharLevel4Unlock"},
    {"unlock_write_a_hit_musical", "twoMillionSpentUnlock"},
    {"unlock_phd_in_awesomeness", "crittersOrInternationalUnlock"},
    {"unlock_alien_experiments", "hiredCharLevel5Unlock"},
    {"unlock_travel_into_space", "hiredCharLevel3Unlock1"},
    {"unlock_travel_to_the_future", "monstersOrInternationalUnlock"},
};

// Counts the set bits among the lowest `count` ones: bits 1011 give 3.
int CountMusicianBits(int32_t bits, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i) n += (bits >> i) & 1;
    return n;
}

}  // namespace

// Call this before setting an unlock statistic. Taken afterwards, the snapshot would already hold
// the new value and the report would post nothing for it.
void LocalScriptServer::SnapshotTrainingUnlocks() {
    trainingUnlockSnapshot_.clear();
    for (const TrainingUnlock& row : kTrainingUnlocks)
        trainingUnlockSnapshot_[row.statistic] = GetStat(row.statistic);
}

void LocalScriptServer::ReportTrainingUnlocks() {
    int32_t count = 0;
    for (const TrainingUnlock& row : kTrainingUnlocks) {
        if (GetStat(row.statistic) == 0) continue;
        // Counts all unlocks held, old and new, because the achievement is set to a total and not
        // added to.
        ++count;
        auto before = trainingUnlockSnapshot_.find(row.statistic);
        // A row missing from the snapshot counts as newly unlocked.
        if (before == trainingUnlockSnapshot_.end() || before->second == 0)
            EventBus::GetInstance()->Post(row.event, 0);
    }
    SetAchievementStat("ac_training_types", count);
}

// ---------------------------------------------------------------------------
// Auditions

float LocalScriptServer::GetAuditionTimeRemaining() const {
    // The value -1 in "audition_type" means no audition is running. The timer is in milliseconds,
    // so 90500 gives 90.5 seconds.
    if (GetStat("audition_type") == -1) return -1.0f;
    return static_cast<float>(GetStat("audition_timer")) / 1000.0f;
}

int32_t LocalScriptServer::GetHurryCostInDrinks(float seconds) const {
    const int32_t perDrink = BalanceSettings::GetInstance()->secondsPerDrink;
    // A remote setting of 0 must not divide by zero.
    if (perDrink == 0) return 0;
    // Rounds up, so a started interval costs a whole drink: at 60 seconds per drink, 61 seconds
    // cost 2 and 60 cost 1.
    return static_cast<int32_t>(std::ceil(seconds / static_cast<float>(perDrink)));
}

// Names in the lounge count as taken whether hired or not. A candidate that UpdateHires deletes is
// free to be picked again.
bool LocalScriptServer::IsAuditionCandidateTaken(const char* name) const {
    for (const MusicianRecord* m : player_.band) {
        if (m->name == name) return true;
    }
    for (const MusicianRecord* m : player_.vipLounge) {
        if (m->name == name) return true;
    }
    return false;
}

std::vector<std::string> LocalScriptServer::GetAuditionCandidates(int campaign) const {
    std::vector<std::string> names;
    if (campaign < 0 || campaign >= GetAuditionCampaignCount()) return names;
    const AuditionCampaign& row = GetAuditionCampaignTable()[campaign];
    for (int i = 0; i < row.candidateCount; ++i) {
        if (!IsAuditionCandidateTaken(row.candidates[i])) names.push_back(row.candidates[i]);
    }
    return names;
}

// Same test as GetAuditionCandidates, but it stops at the first free name and builds no list.
bool LocalScriptServer::HasAuditionCandidates(int campaign) const {
    if (campaign < 0 || campaign >= GetAuditionCampaignCount()) return false;
    const AuditionCampaign& row = GetAuditionCampaignTable()[campaign];
    for (int i = 0; i < row.candidateCount; ++i) {
        if (!IsAuditionCandidateTaken(row.candidates[i])) return true;
    }
    return false;
}

bool LocalScriptServer::HasAnyAuditionCandidates() const {
    for (int campaign = 0; campaign < GetAuditionCampaignCount(); ++campaign) {
        if (HasAuditionCandidates(campaign)) return true;
    }
    return false;
}

// Takes dt in seconds and returns true only on the call that ends the audition.
bool LocalScriptServer::UpdateAudition(float dt) {
    const int32_t type = GetStat("audition_type");
    if (type == -1) return false;
    const int32_t left = GetStat("audition_timer") - static_cast<int32_t>(dt * 1000.0f);
    if (left >= 1) {
        SetStat("audition_timer", left);
        return false;
    }
    // A stored type outside the table brings no candidates, but the audition still ends below.
    if (type >= 0 && type < GetAuditionCampaignCount()) {
        const AuditionCampaign& campaign = GetAuditionCampaignTable()[type];
        std::vector<std::string> names = GetAuditionCandidates(type);
        // Remainders 71 to 99 bring three candidates and the others two, limited to the names
        // still free.
        size_t picks = RulesRand() % 100 > 70 ? 3 : 2;
        if (picks > names.size()) picks = names.size();
        const int32_t hireTime = BalanceSettings::GetInstance()->hiredMusoTime;
        for (; picks > 0; --picks) {
            // Each pick comes from the first `picks` entries of the shrinking list.
            const size_t index = static_cast<size_t>(RulesRand()) % picks;
            MusicianRecord* musician = NewMusicianRecord(names[index].c_str());
            // The discount splits the price: HandleStartAudition charges cost * (1 - discount),
            // and each candidate carries the rest. A cost of 1000 with a discount of 0.25 takes
            // 750 at the start and asks 250 per hire.
            musician->cost = static_cast<int32_t>(static_cast<float>(campaign.cost) * campaign.discount);
            player_.vipLounge.insert(player_.vipLounge.begin(), musician);
            // The last name fills the gap, so the same name cannot be drawn twice.
            names[index] = names.back();
            names.pop_back();
            // Starts the countdown after which UpdateHires deletes the candidate unless hired.
            player_.hires.emplace_back(musician->spriteId, hireTime);
        }
    }
    SetStat("audition_results_pending", 1);
    player_.vipListsDirty = true;
    // Frees the way for the next start, which HandleStartAudition refuses while a type is set.
    SetStat("audition_type", -1);
    Save(true);
    return true;
}

// ---------------------------------------------------------------------------
// VIP lounge

int LocalScriptServer::CountOwnedCharacterPacks() const {
    int owned = 0;
    const CharacterPack* packs = GetCharacterPackTable();
    for (int i = 0; i < GetCharacterPackCount(); ++i)
        owned += player_.purchases.count(packs[i].statistic) != 0;
    return owned;
}

int32_t LocalScriptServer::GetVipLoungeUpgradeCost() const {
    const BalanceSettings& s = *BalanceSettings::GetInstance();
    const int32_t costs[6] = {s.vipUnlockCost0, s.vipUnlockCost1, s.vipUnlockCost2,
                              s.vipUnlockCost3, s.vipUnlockCost4, s.vipUnlockCost5};
    // Each pack raised "basement" by one without a paid upgrade, so packs are taken off again.
    // With a basement of 4 and two packs, the index is 2; from 5 upwards the last price stays.
    int32_t i = GetStat("basement") - CountOwnedCharacterPacks();
    if (i < 0) i = 0;
    if (i > 5) i = 5;
    return costs[i];
}

namespace {

void HandleStartAudition(RulesContext& context, ScriptCall& call) {
    // One audition at a time; a second start is not answered, whatever it names.
    if (context.rules.GetStat("audition_type") != -1) return;
    ScriptArgs& args = call.Args();
    const int32_t index = args.GetInt("index", 0);
    // An index that names no campaign is not answered either: nothing is
    // read past the table.
    if (index < 0 || index >= GetAuditionCampaignCount()) return;
    const AuditionCampaign& campaign = GetAuditionCampaignTable()[index];
    const int32_t cost = static_cast<int32_t>(static_cast<float>(campaign.cost) * (1.0f - campaign.discount));
    context.rules.SpendCash(cost);

    // The three thresholds are cumulative: a cost of 700000 passes all of them. Each block takes
    // its own snapshot, because reusing the first would post the earlier block's events again.
    if (cost >= 640000) {
        context.rules.SnapshotTrainingUnlocks();
        context.rules.SetStat("unlock_alien_experiments", 1);
        context.rules.ReportTrainingUnlocks();
    }
    if (cost >= 320000) {
        context.rules.SnapshotTrainingUnlocks();
        context.rules.SetStat("unlock_meditate_with_the_guru", 1);
        context.rules.ReportTrainingUnlocks();
    }
    if (cost >= 160000) {
        context.rules.SnapshotTrainingUnlocks();
        context.rules.SetStat("unlock_travel_into_space", 1);
        context.rules.SetStat("unlock_jamaican_holiday", 1);
        context.rules.SetStat("unlock_view_magic_metronome", 1);
        context.rules.ReportTrainingUnlocks();
    }
    context.rules.SetStat("audition_type", index);
    context.rules.SetStat("audition_timer", campaign.duration * 1000);
    // One bit per campaign, so starting the same campaign again does not raise the achievement.
    const int32_t bits = context.rules.GetStat("ac_auditions_bits") | (1 << index);
    context.rules.SetStat("ac_auditions_bits", bits);
    context.rules.SetAchievementStat("ac_auditions", CountMusicianBits(bits, 12));

    call.Reply(std::string(kReplyOpenWithResult) + CloseScriptReply(true));
    context.rules.Save(true);
}

void HandleHurryAudition(RulesContext& context, ScriptCall& call) {
    // Nothing to hurry: not answered.
    if (context.rules.GetStat("audition_type") == -1) return;
    // The price must be read before the timer is set to 0, or it would come out as 0 drinks.
    const int32_t drinks = context.rules.GetHurryCostInDrinks(context.rules.GetAuditionTimeRemaining());
    context.rules.SetStat("audition_timer", 0);
    context.rules.AddEnergyDrinks(-drinks, 5);
    // With the timer at 0, a step of 0 seconds is enough to end the audition and bring the
    // candidates now.
    context.rules.UpdateAudition(0.0f);
    call.Reply(std::string(kReplyOpenWithResult) + CloseScriptReply(true));
    context.rules.Save(true);
}

void HandleUpgradeVipLounge(RulesContext& context, ScriptCall& call) {
    // Read before "basement" goes up; afterwards it could be the price of the next level.
    const int32_t drinks = context.rules.GetVipLoungeUpgradeCost();
    context.rules.AddEnergyDrinks(-drinks, 7);
    context.rules.AddStat("basement", 1);
    call.Reply(std::string(kReplyOpenWithResult) + CloseScriptReply(true));
    context.rules.Save(true);
}

void HandleSetBasementViewed(RulesContext& context, ScriptCall& call) {
    const std::string name = call.Args().GetString("name");
    // Only the first musician with this name is marked, and the reply carries that musician's
    // element.
    for (MusicianRecord* m : context.player.vipLounge) {
        if (m->name != name) continue;
        m->viewed = 1;
        std::string element;
        WriteMusicianResult(element, *m);
        std::string text = kReplyOpenWithResult + element + CloseScriptReply(true);
        call.Reply(text);
        return;
    }
    // A name the lounge does not hold: nothing to mark, an empty result.
    call.Reply(std::string(kReplyOpenWithResult) + CloseScriptReply(true));
}

}  // namespace

void RegisterMusicianHandlers(LocalScriptServer& server) {
    // The last argument follows the handler: kTakesArgs for the two that read call.Args(), kNoArgs
    // for the other two.
    server.AddHandler(ScriptNames::kStartAudition, &HandleStartAudition, LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kHurryAudition, &HandleHurryAudition, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kUpgradeVipLounge, &HandleUpgradeVipLounge, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kSetBasementViewed, &HandleSetBasementViewed,
                      LocalScriptServer::kTakesArgs);
}

}  // namespace Tunemoor
