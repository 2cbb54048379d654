// Hiring audition candidates, their hire countdowns, and moves between the
// band and the VIP lounge.
#include <strings.h>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Rules/LocalScriptServer.h"

namespace Tunemoor {

namespace {

// Runs the life of an audition candidate after it reaches the VIP lounge. UpdateHires counts down
// player_.hires and deletes candidates whose time ran out, while HireMusician takes the candidate
// off that countdown and charges the cost. MoveToVipLounge and SwapBandMember move owned musicians
// between band and lounge and replace the quests of whoever leaves the band. Musicians are raw
// pointers held in one of the two lists, so each move must take the pointer out of one and put it
// into the other.
constexpr size_t kHiringBandSize = 6;

// Removes in constant time by moving the last element into the gap. The order is lost, and index
// must be below the size.
template <typename T>
void RemoveBySwap(std::vector<T>& list, size_t index) {
    list[index] = list.back();
    list.pop_back();
}

}  // namespace

// Returns the entry to announce, either expired or close to expiry, or null. The pointer leads
// into player_.hires, so it holds only until that vector changes.
HireEntry* LocalScriptServer::UpdateHires(float dt) {
    std::vector<HireEntry>& hires = player_.hires;
    bool changed = false;
    for (size_t i = 0; i < hires.size();) {
        // The exact comparison works because expiry below clamps countdowns to exactly 0. A
        // candidate is therefore announced as expired in one call and deleted at the start of the
        // next.
        if (hires[i].countdown != 0.0f) {
            ++i;
            continue;
        }
        const int32_t id = hires[i].musicianId;
        std::vector<MusicianRecord*>& lounge = player_.vipLounge;
        for (size_t m = 0; m < lounge.size(); ++m) {
            if (lounge[m]->spriteId != id) continue;
            // Only the lounge held the candidate.
            delete lounge[m];
            RemoveBySwap(lounge, m);
            break;
        }
        warnedHires_.erase(id);
        // The index stays where it is, because the last entry has just moved into this place and
        // needs the same check.
        RemoveBySwap(hires, i);
        changed = true;
    }

    HireEntry* announce = nullptr;
    if (!hires.empty()) {
        HireEntry* soonest = nullptr;
        for (HireEntry& entry : hires) {
            entry.countdown -= dt;
            if (soonest == nullptr || entry.countdown < soonest->countdown) soonest = &entry;
        }
        const float c = soonest->countdown;
        const float remainder = static_cast<float>(BalanceSettings::GetInstance()->hiredMusoRemainderTime);
        if (c <= 0.0f) {
            // With countdowns of -0.2 and 3.0, the first becomes 0 and is removed by the next
            // call; the second runs on.
            for (HireEntry& entry : hires)
                if (entry.countdown < 0.0f) entry.countdown = 0.0f;
            announce = soonest;
        } else if (c < remainder && warnedHires_.count(soonest->musicianId) == 0) {
            // Candidates from one audition start with the same time, so they are marked together
            // and share a single warning.
            for (const HireEntry& entry : hires)
                if (entry.countdown == c) warnedHires_.insert(entry.musicianId);
            announce = soonest;
        }
    }
    if (changed) {
        player_.vipListsDirty = true;
        Save(true);
    }
    return announce;
}

// Returns true only when the musician entered the band. A paid hire that stays in the lounge gives
// false, and so does a name the lounge does not hold.
bool LocalScriptServer::HireMusician(const std::string& name) {
    std::vector<MusicianRecord*>& lounge = player_.vipLounge;
    size_t index = 0;
    while (index < lounge.size() && lounge[index]->name != name) ++index;
    bool joined = false;
    if (index < lounge.size()) {
        MusicianRecord* musician = lounge[index];
        // Kept in a local because musician->cost is zeroed below. A cost of 0 means already owned,
        // so hire statistics are left alone.
        const int32_t cost = musician->cost;
        if (cost >= 1) {
            AddStat("analytics_song_hire_count", 1);
            AddStat("analytics_hire_count", 1);
        }
        lounge.erase(lounge.begin() + static_cast<std::ptrdiff_t>(index));
        musician->state = 0;
        // A candidate hired into a full band is paid for and stays in the
        // lounge, owned.
        if (player_.band.size() == kHiringBandSize && cost != 0) {
            lounge.insert(lounge.begin(), musician);
        } else {
            player_.band.push_back(musician);
            joined = true;
        }
        SpendCash(cost);
        if (cost >= 1) {
            SetQuestStat("quest_billy_hire", 1);
            SetAchievementStat("ac_hire", 1);
            musician->cost = 0;
            // True both when this hire filled the last place and when the band was already full.
            if (player_.band.size() == kHiringBandSize) {
                SnapshotTrainingUnlocks();
                SetStat("unlock_music_degree", 1);
                ReportTrainingUnlocks();
            }
        }
        for (int slot = 0; slot < 3; ++slot)
            if (player_.challengeSlots[slot] == nullptr) player_.ChooseQuest(slot);
        if (name == "Tootin' Carmen") AddQuestStat("quest_carmen_basement", 1);
        // The countdown has to go with the hire; otherwise UpdateHires would later delete a paid
        // musician who stayed in the lounge.
        std::vector<HireEntry>& hires = player_.hires;
        for (size_t i = 0; i < hires.size(); ++i) {
            if (hires[i].musicianId != musician->spriteId) continue;
            warnedHires_.erase(hires[i].musicianId);
            hires.erase(hires.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    CountOwnedMusicians();
    player_.vipListsDirty = true;
    Save(true);
    return joined;
}

namespace {

// New quests for the slots whose quest belongs to a musician who left the band.
void ReassignQuests(PlayerState& player, const std::string& leaver) {
    for (int slot = 0; slot < 3; ++slot) {
        const QuestRecord* quest = player.challengeSlots[slot];
        if (quest == nullptr || quest->owner == nullptr || quest->owner->name != leaver) continue;
        // Quest keys never spell this statistic name, so no slot is ever kept.
        if (strcasecmp(quest->key.c_str(), "quest_carmen_basement") == 0) continue;
        player.ChooseQuest(slot);
    }
}

}  // namespace

void LocalScriptServer::MoveToVipLounge(int32_t musicianId) {
    std::vector<MusicianRecord*>& band = player_.band;
    for (size_t i = 0; i < band.size(); ++i) {
        if (band[i]->spriteId != musicianId) continue;
        MusicianRecord* musician = band[i];
        band.erase(band.begin() + static_cast<std::ptrdiff_t>(i));
        // With a cost of 0, a later HireMusician brings the musician back without charge.
        musician->cost = 0;
        musician->viewed = 1;
        player_.vipLounge.insert(player_.vipLounge.begin(), musician);
        ReassignQuests(player_, musician->name);
        player_.vipListsDirty = true;
        Save(true);
        return;
    }
}

void LocalScriptServer::SwapBandMember(int32_t bandId, int32_t loungeId) {
    std::vector<MusicianRecord*>& band = player_.band;
    std::vector<MusicianRecord*>& lounge = player_.vipLounge;
    size_t b = 0, l = 0;
    while (b < band.size() && band[b]->spriteId != bandId) ++b;
    while (l < lounge.size() && lounge[l]->spriteId != loungeId) ++l;
    // Both ids must be found before anything changes; otherwise the call does nothing.
    if (b == band.size() || l == lounge.size()) return;
    MusicianRecord* leaving = band[b];
    MusicianRecord* entering = lounge[l];
    leaving->cost = 0;
    leaving->viewed = 1;
    // The two trade places, so the sizes and the order of the others stay the same in both lists.
    band[b] = entering;
    lounge[l] = leaving;
    ReassignQuests(player_, leaving->name);
    for (int slot = 0; slot < 3; ++slot)
        if (player_.challengeSlots[slot] == nullptr) player_.ChooseQuest(slot);
    if (entering->name == "Tootin' Carmen") AddQuestStat("quest_carmen_basement", 1);
    CountOwnedMusicians();
    player_.vipListsDirty = true;
    Save(true);
}

}  // namespace Tunemoor
