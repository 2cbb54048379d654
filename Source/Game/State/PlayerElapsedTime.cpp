// Time that passed while the game was closed, applied in one step: energy,
// the audition timer, retention rewards, the daily streak, royalties,
// imports and hires. Also the small list operations around imports and hires.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/State/PlayerState.h"
#include "engine/core/Time.h"

namespace Tunemoor {

namespace {

constexpr uint64_t kLongestAbsence = 604800;  // one week
// Activity codes of musicians resting in the spa and at the arcade machine.
constexpr int32_t kRecSpa = 0x480000;
constexpr int32_t kRecVideoGame = 0x280000;

int64_t RateSeconds(float seconds) {
    // A remote setting below one second must not divide by zero.
    return std::max<int64_t>(1, static_cast<int64_t>(seconds));
}

float LevelRate(int32_t level, float level1, float level2, float level3) {
    const float rates[] = {level1, level2, level3};
    return rates[std::clamp(level, 1, 3) - 1];
}

}  // namespace

void PlayerState::StampTime() {
    stats["timestamp"] = static_cast<int32_t>(static_cast<uint32_t>(GetServerTime()));
    UpdateDailyLogin();
}

// The offline payout waits in the back end until the hub collects it, but
// the payments it came from have already left the royalty list: it travels
// in the save so that quitting before collecting loses nothing.
void PlayerState::KeepPendingRoyalties() {
    if (rules == nullptr) return;
    const int32_t pending = rules->GetPendingRoyalties();
    // -1: not yet restored from the save; what the save holds still waits.
    if (pending >= 0) stats[kPendingRoyaltiesStat] = pending;
}

void PlayerState::RestorePendingRoyalties() {
    // Only when nothing waits: a payout of this run is never replaced.
    if (rules == nullptr || rules->GetPendingRoyalties() > 0) return;
    const int32_t saved = GetStat(kPendingRoyaltiesStat);
    if (saved > 0) rules->SetPendingRoyalties(saved);
}

void PlayerState::CatchUpElapsedTime() {
    RestorePendingRoyalties();
    auto it = stats.find("timestamp");
    if (it == stats.end()) return;
    // The stamp holds the low 32 bits of the time and is widened signed, then
    // compared unsigned: a negative one (written after January 2038, or
    // damaged) is later than any time now, and nothing is applied.
    const int64_t then = it->second;
    const int64_t now = GetServerTime();
    if (then == 0 || static_cast<uint64_t>(now) <= static_cast<uint64_t>(then)) return;
    ApplyElapsedTime(static_cast<uint64_t>(now - then));
}

void PlayerState::ApplyElapsedTime(uint64_t elapsedSeconds) {
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    const uint64_t elapsed = std::min(elapsedSeconds, kLongestAbsence);
    auto addQuestStat = [this](const char* name, int32_t delta) {
        if (rules) rules->AddQuestStat(name, delta);
    };
    auto setStat = [this](const char* name, int32_t value) {
        if (rules)
            rules->SetStat(name, value);
        else
            stats[name] = value;
    };

    bool hemlockInSpa = false;
    for (MusicianRecord* m : band) {
        int64_t rate = balance->passiveEnergyRegen;
        if (m->state == kRecSpa)
            rate = RateSeconds(LevelRate(GetStat("recspalevel"), balance->spaRecTime0, balance->spaRecTime1,
                                         balance->spaRecTime2));
        else if (m->state == kRecVideoGame)
            rate = RateSeconds(LevelRate(GetStat("recgamelevel"), balance->gameRecTime0,
                                         balance->gameRecTime1, balance->gameRecTime2));
        rate = std::max<int64_t>(rate, 1);
        const int64_t points = static_cast<int64_t>(elapsed / static_cast<uint64_t>(rate));
        // The whole part of the energy, below 0 too (a song played on empty);
        // held within what a week's points can lift to full.
        const float held = std::isnan(m->energy) ? 0.0f : std::clamp(m->energy, -1.0e6f, 1.0e6f);
        const int64_t whole = static_cast<int64_t>(held);
        const float energy =
            std::min(kFullEnergy, static_cast<float>(std::min<int64_t>(whole + points, 1000)));
        if (m->state == kRecVideoGame)
            addQuestStat("quest_billy_arcade", static_cast<int32_t>(energy - static_cast<float>(whole)));
        m->energy = energy;
        hemlockInSpa = hemlockInSpa || (m->name == "Hemlock Newheart" && m->state == kRecSpa);
    }
    if (hemlockInSpa) addQuestStat("quest_hemlock_spa", static_cast<int32_t>(elapsed));

    auto audition = stats.find("audition_type");
    if (audition != stats.end() && audition->second != -1) {
        const int64_t timer =
            static_cast<int64_t>(GetStat("audition_timer")) - static_cast<int64_t>(elapsed) * 1000;
        setStat("audition_timer", static_cast<int32_t>(std::max<int64_t>(timer, INT32_MIN)));
    }

    if (elapsed > static_cast<uint64_t>(std::max(balance->retentionDrinkRewardTime, 0)))
        setStat("long_retention_reward", 1);
    else if (elapsed > static_cast<uint64_t>(std::max(balance->retentionCoinRewardTime, 0)))
        setStat("short_retention_reward", 1);

    // Across New Year the difference is negative and changes nothing.
    const int32_t today = Gantry::GetDateTime(1).dayOfYear;
    const int32_t days = today - GetStat("last_day_logged_in");
    if (days == 1) {
        if (rules)
            rules->IncrementStat("ac_num_days", 1);
        else
            stats["ac_num_days"] += 1;
    } else if (days >= 2 && GetStat("ac_num_days") <= 9) {
        setStat("ac_num_days", 0);
    }
    UpdateDailyLogin();

    AccrueOfflineRoyalties(static_cast<int32_t>(elapsed));
    AdvanceImports(static_cast<int32_t>(elapsed));
    AdvanceHires(static_cast<int32_t>(elapsed));
}

void PlayerState::AccrueOfflineRoyalties(int32_t elapsedSeconds) {
    // The payout waits in the back end; a bare state has nowhere to put it
    // and keeps its payments for later.
    if (rules == nullptr) return;
    if (rules->GetPendingRoyalties() >= 1 && !rules->IsRoyaltiesActive()) return;
    const int32_t interval = BalanceSettings::GetInstance()->royaltyInterval;
    const int32_t n = interval > 0 ? elapsedSeconds / interval : 0;
    if (royalties.empty() || n == 0) {
        rules->SetRoyaltiesActive(true);
        return;
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        for (RoyaltyEntry& entry : royalties) {
            if (entry.paymentsLeft == 0) continue;
            entry.paymentsLeft -= 1;
            sum += entry.amount;
        }
    }
    for (size_t i = 0; i < royalties.size();) {
        if (royalties[i].paymentsLeft <= 0) {
            royalties[i] = royalties.back();
            royalties.pop_back();
        } else {
            ++i;
        }
    }
    rules->SetRoyaltiesActive(false);
    // Added to what may still wait, so that no payout is dropped.
    sum += std::max(rules->GetPendingRoyalties(), 0);
    rules->SetPendingRoyalties(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)));
}

void PlayerState::AdvanceImports(int32_t elapsedSeconds) {
    int32_t k = 1;
    for (ImportEntry& entry : imports) {
        if (entry.countdown == 0.0f) continue;
        entry.countdown -= static_cast<float>(elapsedSeconds);
        if (entry.countdown <= 0.0f) entry.countdown = static_cast<float>(k++);
    }
}

void PlayerState::AdvanceHires(int32_t elapsedSeconds) {
    for (HireEntry& entry : hires) {
        if (entry.countdown <= 0.0f) continue;
        entry.countdown -= static_cast<float>(elapsedSeconds);
        // Exactly 0 would read as an empty entry.
        if (entry.countdown == 0.0f) entry.countdown = -1.0f;
    }
}

int PlayerState::AddImport(const ImportEntry& entry) {
    for (const ImportEntry& existing : imports) {
        if (existing.item == entry.item) return 0;
    }
    // The back end's delivery points into the list, which may move as it grows.
    const std::ptrdiff_t finished = rules != nullptr ? rules->GetFinishedImportIndex() : -1;
    imports.push_back(entry);
    if (finished >= 0) rules->SetFinishedImportIndex(finished);
    return 1;
}

int PlayerState::RemoveHire(int32_t musicianId) {
    for (size_t i = 0; i < hires.size(); ++i) {
        if (hires[i].musicianId == musicianId) {
            hires.erase(hires.begin() + static_cast<std::ptrdiff_t>(i));
            return 1;
        }
    }
    return 0;
}

}  // namespace Tunemoor
