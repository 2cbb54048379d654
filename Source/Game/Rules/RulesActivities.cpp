// Musician activities between songs (the spa, the arcade machine, practice),
// the training success chance, and solos with their quest statistics.
#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/RulesRandom.h"

namespace Tunemoor {

namespace {

constexpr int32_t kArcadeCode = 0x280000;
constexpr int32_t kSpaCode = 0x480000;
// Codes from here up count as practice in StepMusicianActivities, except the spa and arcade codes,
// which lie above it and so must be tested first.
constexpr int32_t kFirstPracticeCode = 8;

// Seconds the spa has counted towards the next "quest_hemlock_spa" point;
// one count for the whole program.
float g_hemlockSpaSeconds = 0.0f;

// Compares whole names without regard to letter case. The length test also rejects a name with a
// null byte inside, where strcasecmp would stop early.
bool ActivitySameName(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strcasecmp(a.c_str(), b) == 0;
}

// Case matters here, and any role text holding the word matches. An empty text matches none of the
// words used below.
bool ActivityNameContains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The machine level statistics hold 1 to 3; anything else is read as the
// nearest level instead of indexing past the tables.
int MachineLevelIndex(int32_t level) {
    // Level 0 gives index 0, level 2 gives 1 and level 7 gives 2.
    return std::clamp(level, 1, 3) - 1;
}

// Band and VIP lounge; fired musicians are no longer the player's.
MusicianRecord* FindOwned(const PlayerState& player, const std::string& name) {
    // The band is searched before the lounge and the name must match exactly, case included. The
    // result points at the player's own record, so changes made through it last.
    for (const auto* list : {&player.band, &player.vipLounge})
        for (MusicianRecord* m : *list)
            if (m->name == name) return m;
    return nullptr;
}

// Indexed by a solo's kind; RecordSoloResult refuses kinds outside 0 to 4 before it reads this
// table, so the two must change together.
const char* const kSoloAttributes[] = {"polish", "rhythm", "melody", "creativity", "lyrics"};

}  // namespace

// ---------------------------------------------------------------------------
// Activities

void LocalScriptServer::SetMusicianActivity(MusicianRecord& musician, int32_t code) {
    // Setting the code a musician already has keeps the time gathered towards the next point.
    if (code != musician.state) musician.activityTimer = 0.0f;
    musician.state = code;
    // The spa, the arcade and each instrument have room for one musician.
    if (code >= 2 && code <= kSpaCode) {
        // The newcomer takes the place: whoever held the same code in the band goes back to state
        // 0 and loses the time gathered.
        for (MusicianRecord* other : player_.band) {
            if (other == &musician || other->state != code) continue;
            other->state = 0;
            other->activityTimer = 0.0f;
        }
    }
    // Comes after the loop, so one save covers both the newcomer and the musician sent away.
    if (code >= 3) Save(false);
}

// Ends one spa or arcade period. The timer restarts even on a full bar, so a full musician begins
// another period without energy or quest progress.
void LocalScriptServer::GainEnergyPoint(MusicianRecord& musician) {
    if (musician.energy < kFullEnergy) {
        musician.energy += 1.0f;
        AddQuestStat("quest_billy_meditate", 1);
        // Nested in the below-full test, so it runs on the step that fills the bar and not again
        // while the bar stays full.
        if (musician.energy == kFullEnergy) {
            SetQuestStat("quest_rest_100", 1);
            // The chance is a percentage: 25 passes for draws 0 to 24. The draw comes before the
            // model test, so the random sequence advances alike with or without a model.
            if (RulesRand() % 100 < BalanceSettings::GetInstance()->energyFullBarkChance && services_.model)
                services_.model->ShowEnergyFullBark(musician.spriteId);
        }
    }
    musician.activityTimer = 0.0f;
}

// Advances one musician by dt seconds and returns the energy left, or -1 for an unknown id, a
// value the final clamp can't produce. Pausing holds back only practice; spa and arcade time runs
// on.
float LocalScriptServer::StepMusicianActivities(int32_t musicianId, float dt, bool paused) {
    MusicianRecord* musician = nullptr;
    for (const auto* list : {&player_.band, &player_.vipLounge})
        for (MusicianRecord* m : *list)
            if (musician == nullptr && m->spriteId == musicianId) musician = m;
    if (musician == nullptr) return -1.0f;
    MusicianRecord& m = *musician;
    const BalanceSettings& settings = *BalanceSettings::GetInstance();
    const int32_t code = m.state;

    if (code == kSpaCode) {
        m.activityTimer += dt;
        // Unlike activityTimer, this total is not cleared when a point is gained, so it can feed
        // the achievement below.
        m.spaTime += dt;
        const int32_t spaSeconds = static_cast<int32_t>(m.spaTime);
        // The statistic only rises: it holds the longest spa time any one musician has reached,
        // not a sum over musicians.
        if (spaSeconds > GetStat("ac_spa_time")) SetAchievementStat("ac_spa_time", spaSeconds);
        if (ActivitySameName(m.name, "Hemlock Newheart")) {
            g_hemlockSpaSeconds += dt;
            // A loop, since one long step can be worth several points: from 0, a dt of 2.5 adds
            // two points and leaves 0.5 for later steps.
            while (g_hemlockSpaSeconds > 1.0f) {
                g_hemlockSpaSeconds -= 1.0f;
                AddQuestStat("quest_hemlock_spa", 1);
            }
        }
        const float times[3] = {settings.spaRecTime0, settings.spaRecTime1, settings.spaRecTime2};
        // At most one point is gained per step however large dt is, because GainEnergyPoint sets
        // the timer to zero instead of subtracting the period.
        if (m.activityTimer >= times[MachineLevelIndex(GetStat("recspalevel"))]) GainEnergyPoint(m);
    } else if (code == kArcadeCode) {
        m.activityTimer += dt;
        const float times[3] = {settings.gameRecTime0, settings.gameRecTime1, settings.gameRecTime2};
        if (m.activityTimer >= times[MachineLevelIndex(GetStat("recgamelevel"))]) {
            AddQuestStat("quest_billy_arcade", 1);
            GainEnergyPoint(m);
        }
        if (ActivitySameName(m.name, "Sticky Wilkins"))
            AddQuestStat("quest_sticky_arcade", static_cast<int32_t>(dt * 1000.0f));
    } else if (code >= kFirstPracticeCode &&
               !(services_.model && services_.model->IsHeldInStudio(m.spriteId))) {
        if (!paused) {
            m.activityTimer += dt;
            // Whole milliseconds of this step, cut towards zero: a dt of 0.0625 adds 62.
            const int32_t ms = static_cast<int32_t>(dt * 1000.0f);
            if (code == 9 && ActivitySameName(m.name, "Fingers McTango"))
                AddQuestStat("quest_fingers_jam", ms);
            if (code == 13 && ActivitySameName(m.name, "Tootin' Carmen"))
                AddQuestStat("quest_carmen_jam", ms);
        }
        if (IsQuestActive("quest_billy_jam")) {
            if (!paused) m.jamTime += dt;
            const int32_t jam = static_cast<int32_t>(m.jamTime);
            // Keeps the longest jam: a musician with a shorter jam can't lower what another has
            // reached.
            if (jam > GetStat("quest_billy_jam")) SetQuestStat("quest_billy_jam", jam);
        }
        if (m.activityTimer >= settings.practiceTime) {
            const int32_t inspirado = settings.practiceInspirado;
            // A finished period trades one energy for inspirado. Energy is not tested first, so
            // practice on an empty bar still pays, and the clamp at the end brings the bar back to
            // 0.
            m.activityTimer = 0.0f;
            m.energy -= 1.0f;
            if (services_.model) services_.model->AddMusicianInspirado(m.spriteId, inspirado);
            AnalyticsReporter::GetInstance().TrackEnergyEvent(-1, 3);
            if (code == 10) SetQuestStat("quest_practice_drums", 1);
            if (code == 9 && ActivitySameName(m.name, "Spaceface Face-Face") && GetStat("keys_skin") == 3)
                SetQuestStat("quest_spaceface_jam", 1);
            if (ActivitySameName(m.name, "Tiffany Twang")) AddQuestStat("quest_tiffany_inspirado", inspirado);
            if (ActivitySameName(m.name, "Goliath Hairjaw"))
                AddQuestStat("quest_goliath_inspirado", inspirado);
            AddQuestStat("quest_billy_inspirado", inspirado);
            AddQuestStat("quest_billy_insp_jam", inspirado);
        }
    }
    if (code < kFirstPracticeCode) m.jamTime = 0.0f;
    // Also lifts a bar that StartSolo left below 0: with 2 energy, a solo costing 5 leaves -3, and
    // the musician's next step returns 0.
    m.energy = std::clamp(m.energy, 0.0f, kFullEnergy);
    return m.energy;
}

// ---------------------------------------------------------------------------
// Training chance

float LocalScriptServer::TrainingSuccessChance(int32_t attributeTotal, int32_t gainTotal) {
    // Thresholds by the gain totals of the compiled trainings; a total in
    // between (possible through remote settings) takes the next lower one.
    static const int32_t kThresholds[][2] = {{1, 35}, {3, 65}, {4, 90}, {5, 140}, {7, 200}};
    // Nothing to gain can't fail, and the return keeps the division below from dividing by zero.
    if (gainTotal <= 0) return 100.0f;
    int32_t threshold = kThresholds[0][1];
    // Rows must stay in rising order, since the last one not above the total wins: 2 takes 35, 6
    // takes 140 and 10 takes 200.
    for (const auto& row : kThresholds)
        if (row[0] <= gainTotal) threshold = row[1];
    // Attributes at or below the threshold give the full 100. With a gain of 3 the threshold is
    // 65, so a total of 101 gives 100 - 36 * 100 / 72 = 50.
    const float chance = 100.0f + static_cast<float>(threshold - attributeTotal) * 100.0f /
                                      (24.0f * static_cast<float>(gainTotal));
    // Training never becomes hopeless: a gain of 1 at a total of 59 computes to 0 and is raised to
    // 5.
    return std::clamp(chance, 5.0f, 100.0f);
}

// ---------------------------------------------------------------------------
// Solos

bool LocalScriptServer::StartSolo(const std::string& musicianName, int32_t level) {
    // Guards the cost table, which is indexed by level - 1. Both refusals come before any energy
    // or statistic changes.
    if (level < 1 || level > 4) return false;
    MusicianRecord* musician = FindOwned(player_, musicianName);
    if (musician == nullptr) return false;
    const BalanceSettings& settings = *BalanceSettings::GetInstance();
    const int32_t costs[4] = {settings.soloEnergyCost0, settings.soloEnergyCost1, settings.soloEnergyCost2,
                              settings.soloEnergyCost3};
    const int32_t cost = costs[level - 1];
    if (level >= 2) SetQuestStat("quest_billy_upgrade_solo", 1);
    // No lower bound: a solo on an empty bar leaves it below 0.
    musician->energy -= static_cast<float>(cost);
    // Remembered for RecordSoloResult, which checks two of its quests against this name instead of
    // the one passed to it.
    soloist_ = musician->name;
    AnalyticsReporter::GetInstance().TrackEnergyEvent(-cost, 2);
    // A new solo starts the count over unless it has reached 40: 39 goes back to 0, 40 stays. The
    // next quest does the same at 35.
    if (IsQuestActive("quest_fugu_solo_insp") && ActivitySameName(musician->name, "Fugu Tetsuo") &&
        GetStat("quest_fugu_solo_insp") <= 39)
        SetQuestStat("quest_fugu_solo_insp", 0);
    if (IsQuestActive("quest_inga_solo_insp") && ActivitySameName(musician->name, "Inga Guttsinga") &&
        GetStat("quest_inga_solo_insp") <= 34)
        SetQuestStat("quest_inga_solo_insp", 0);
    return true;
}

// Books a finished solo into the song, the model, the quests and the achievements. Everything that
// can refuse it comes first, so a refused result changes nothing.
void LocalScriptServer::RecordSoloResult(int32_t kind, float points, int32_t bonus,
                                         const std::string& musicianName) {
    if (kind < 0 || kind > 4) return;
    MusicianRecord* musician = FindOwned(player_, musicianName);
    if (musician == nullptr) return;
    // One solo per musician and song; a second report is dropped before it can count towards
    // quests again.
    for (const SongChallenge& solo : song_.challenges)
        if (solo.musician == musician) return;
    if (bonus > 0) SetQuestStat("quest_song_fans", 1);

    SongChallenge solo;
    solo.kind = kind;
    solo.points = points;
    solo.musician = musician;
    // A solo is played on an instrument: the song's writer or polisher who
    // also performs solos on the part they perform, not on "writing".
    constexpr int kFirstPerformerSlot = 2;
    // The first pass looks at performer slots, the second at all slots if no role was found. A
    // musician in slots 0 and 3 gets the role of slot 3. Without a slot the role stays empty and
    // the solo is still recorded.
    for (int pass = 0; pass < 2 && solo.role.empty(); ++pass)
        for (int k = pass == 0 ? kFirstPerformerSlot : 0; k < kGenreRoleSlots; ++k) {
            const PhaseSlot& slot = song_.slots[k];
            if (slot.musician == musician && slot.role != nullptr) {
                solo.role = slot.role;
                break;
            }
        }
    song_.challenges.push_back(solo);
    // Refers to the local solo, not to the copy in the vector, so it stays valid if the vector
    // grows.
    const std::string& instrument = solo.role;
    const std::string& name = musician->name;
    // Cut towards zero for the model and the horns quest. The thresholds below use the uncut
    // points, so 39.9 does not pass for 40.
    const int32_t whole = static_cast<int32_t>(points);
    if (services_.model) services_.model->RecordSolo(name, kSoloAttributes[kind], kind, whole);

    for (const char* quest :
         {"quest_num_solos", "quest_num_solos2", "quest_billy_solos4", "quest_tracy_solos",
          "quest_nora_solos", "quest_fugu_solos", "quest_song_solos"})
        AddQuestStat(quest, 1);
    if (kind == 2) AddQuestStat("quest_plasma_solos", 1);

    if (ActivityNameContains(instrument, "guitar")) {
        AddQuestStat("quest_hunter_solos", 1);
        AddQuestStat("quest_song_guitar_solos", 1);
    }
    if (ActivityNameContains(instrument, "horns")) AddQuestStat("quest_song_horns_solo", whole);
    if (ActivitySameName(name, "Zeke Zodiac") && ActivityNameContains(instrument, "bass"))
        AddQuestStat("quest_zeke_solos", 1);
    if (ActivitySameName(name, "Con Kwest") && kind == 0) AddQuestStat("quest_con_melody_solo", 1);
    if (ActivitySameName(name, "Cass Single") && points >= 40.0f) AddQuestStat("quest_cass_single", 1);
    if (ActivitySameName(name, "Kiki Steelcap") && instrument == "drums")
        AddQuestStat("quest_kiki_drum_solo", 1);
    if (ActivitySameName(name, "Mimi Shriek") && ActivityNameContains(instrument, "keys"))
        AddQuestStat("quest_mimi_keys_solo", 1);

    struct SkinSolo {
        const char* musician;
        const char* instrument;
        const char* skin;
        int32_t level;
        const char* quest;
    };
    // Each row needs its exact skin level; a higher one does not count.
    static const SkinSolo kSkinSolos[] = {
        {"Buster T. Trendworthy", "guitar", "guitar_skin", 6, "quest_buster_solo"},
        {"Fingers McTango", "horns", "horns_skin", 4, "quest_fingers_horn"},
        {"Harriet Blaze", "bass", "bass_skin", 2, "quest_harriet_solo"},
        {"Jean-Pierre St.Woof", "keys", "keys_skin", 2, "quest_jp_solo"},
        {"Wendy Wah", "singer", "mic_skin", 4, "quest_wendy_gold"},
        {"Boney N", "guitar", "guitar_skin", 2, "quest_boney_solo"},
        {"Trashy Wortleberry", "guitar", "guitar_skin", 6, "quest_trashy_solo"},
    };
    for (const SkinSolo& row : kSkinSolos)
        if (ActivitySameName(name, row.musician) && ActivityNameContains(instrument, row.instrument) &&
            GetStat(row.skin) == row.level)
            AddQuestStat(row.quest, 1);

    if (ActivitySameName(soloist_, "Tyler Tightslacks") && points >= 70.0f)
        SetQuestStat("quest_tyler_solo", 1);
    if (ActivitySameName(soloist_, "Cass Single") && points >= 20.0f) SetQuestStat("quest_cass_solo_40", 1);
    if (points >= 30.0f) SetQuestStat("quest_billy_solopts", 1);
    if (bonus > 0 && ActivityNameContains(instrument, "keys") && GetStat("keys_skin") == 4)
        SetQuestStat("quest_billy_fire", 1);
    if (bonus > 0 && ActivitySameName(name, "Vlad the Inhaler")) SetQuestStat("quest_vlad_fire", 1);
    if ((ActivityNameContains(instrument, "keys") || ActivityNameContains(instrument, "dj")) && kind == 4 &&
        points > 0.0f)
        AddQuestStat("quest_song_polish_solos", 1);

    // Counts below the goal start over with each recorded solo: 29 goes back to 0 and 30 stays.
    // The next line does so below 20.
    if (GetStat("quest_billy_solo_insp") <= 29) SetQuestStat("quest_billy_solo_insp", 0);
    if (GetStat("quest_solo_inspirado_30") <= 19) SetQuestStat("quest_solo_inspirado_30", 0);

    if (IsQuestActive("quest_billy_drum_solo")) {
        const int32_t skin = GetStat("drums_skin");
        int32_t bits = GetStat("quest_billy_drum_solo_bits");
        // The range keeps the shift inside the positive bits of an int32_t.
        if (skin >= 0 && skin < 31) bits |= 1 << skin;
        SetStat("quest_billy_drum_solo_bits", bits);
        // Counts different skins, not solos: skins 0, 2 and 2 again leave bits 5, which counts as
        // 2. Only skins 0 to 11 pass the mask.
        SetQuestStat("quest_billy_drum_solo", std::popcount(static_cast<uint32_t>(bits) & 0xFFFu));
    }
    if (IsQuestActive("quest_billy_night_day")) {
        // Bits, so a second guitar solo does not count as the bass one.
        int32_t bits = GetStat("quest_billy_night_day_bits");
        if (ActivityNameContains(instrument, "guitar") && GetStat("guitar_skin") == 7) bits |= 1;
        if (ActivityNameContains(instrument, "bass") && GetStat("bass_skin") == 2) bits |= 2;
        SetStat("quest_billy_night_day_bits", bits);
        if (bits == 3) SetQuestStat("quest_billy_night_day", 1);
    }

    // Must come before the read below, so that the count includes this solo.
    AddAchievementStat("ac_num_solos", 1);
    if (GetStat("solo_booster") == 0) {
        const int32_t solos = GetStat("ac_num_solos");
        if (solos == 4) EventBus::GetInstance()->Post("soloBoosterBuy", 0);
        // Without a booster, solos 16, 32 and so on post the reminder. Zero is excluded because it
        // also divides evenly.
        if (solos > 0 && solos % 16 == 0) EventBus::GetInstance()->Post("soloBoosterNag", 0);
    }
}

}  // namespace Tunemoor
