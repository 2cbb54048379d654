/*
 * Holds a player's numeric statistics and the table of their defaults, and creates, resets and
 * searches the rest of the player state around them. Initialise fills the statistics from the
 * table; Reset does so again after emptying the state and, on its first run, maps short cloud keys
 * to full statistic names. Quests, achievements and store conditions then read their numbers
 * through GetStat, the conditions by way of the active player. The active player, the reset hook
 * and the loaded cloud version are file-level variables shared by every player state. Musician
 * records are raw pointers that the player state's three lists own and ClearMusicians deletes.
 */
#include "Source/Game/State/PlayerState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/StoreCondition.h"
#include "Source/Game/RulesRandom.h"
#include "engine/core/Time.h"
#include "engine/core/text/HashName.h"
#include "engine/services/ITimeService.h"
#include "engine/services/ServiceManager.h"

namespace Tunemoor {

namespace {

// A name that occurs twice takes its last row; saves depend on the literal
// names, odd spellings included.
const StatDefault kStatDefaults[] = {
    {"None", 1},
    {"_fame_max", 2000000},
    {"_fame_regen_amount", 0},
    {"unlock_genre_alt_metal", 0},
    {"unlock_genre_speed_metal", 0},
    {"unlock_genre_death_metal", 0},
    {"unlock_genre_rb", 0},
    {"unlock_genre_gangsta_rap", 0},
    {"unlock_genre_soul", 0},
    {"unlock_genre_trip_hop", 0},
    {"unlock_genre_math_rock", 0},
    {"unlock_genre_grunge", 0},
    {"unlock_genre_prog_rock", 0},
    {"unlock_genre_ballad", 0},
    {"unlock_genre_electronica", 0},
    {"unlock_genre_house", 0},
    {"unlock_genre_dub", 0},
    {"unlock_genre_techno", 0},
    {"unlock_genre_drum_and_bass", 0},
    {"unlock_genre_funk", 0},
    {"unlock_genre_emo", 0},
    {"unlock_genre_skate_punk", 0},
    {"unlock_genre_ska", 0},
    {"unlock_genre_country", 0},
    {"unlock_genre_bluegrass", 0},
    {"unlock_genre_folk", 0},
    {"unlock_genre_reggae", 0},
    {"unlock_genre_blues", 0},
    {"unlock_genre_latin", 0},
    {"unlock_lyrics_fun", 0},
    {"unlock_lyrics_dancing", 0},
    {"unlock_lyrics_thenight", 0},
    {"unlock_lyrics_girlsnames", 0},
    {"unlock_lyrics_freedom", 0},
    {"unlock_lyrics_monsters", 0},
    {"unlock_lyrics_mysticism", 0},
    {"unlock_lyrics_thegovernment", 0},
    {"unlock_lyrics_patriotism", 0},
    {"unlock_lyrics_war", 0},
    {"unlock_lyrics_flying", 0},
    {"unlock_lyrics_animals", 0},
    {"unlock_lyrics_clothes", 0},
    {"unlock_lyrics_boasting", 0},
    {"unlock_lyrics_running", 0},
    {"unlock_lyrics_space", 0},
    {"unlock_genre_stadium_rock", 0},
    {"unlock_genre_glam_rock", 0},
    {"unlock_genre_electro_pop", 0},
    {"unlock_genre_jpop", 0},
    {"unlock_genre_dub_step", 0},
    {"unlock_genre_hardcore_punk", 0},
    {"recgamelevel", 0},
    {"recspalevel", 0},
    {"tutorial", 0},
    {"mixingdesk", 1},
    {"unlock_genre_brit_pop", 0},
    {"questfreeaudition", 1},
    {"default_band", 0},
    {"musiciansplaying", 0},
    {"regenpaused", 1},
    {"guitar_skin", 1},
    {"guitar_power", 1},
    {"bass_skin", 1},
    {"decks_skin", 1},
    {"decks_power", 1},
    {"drums_skin", 1},
    {"drums_power", 1},
    {"keys_skin", 1},
    {"keys_power", 1},
    {"horns_skin", 1},
    {"horns_power", 1},
    {"creativity_solo", 1},
    {"rhythm_solo", 1},
    {"melody_solo", 1},
    {"lyrics_solo", 1},
    {"polish_solo", 1},
    {"bass_power", 1},
    {"mic_power", 1},
    {"mic_skin", 1},
    {"basement", 0},
    {"ac_number_songs", 0},
    {"unlock_lyrics_life", 0},
    {"unlock_lyrics_fear", 0},
    {"unlock_lyrics_shoes", 0},
    {"unlock_lyrics_beingtough", 0},
    {"unlock_genre_disco", 0},
    {"unlock_genre_urban", 0},
    {"unlock_genre_rockabilly", 0},
    {"unlock_genre_roots", 0},
    {"unlock_genre_jazz", 0},
    {"unlock_genre_cabaret", 0},
    {"unlock_genre_bollywood", 0},
    {"unlock_genre_soft_rock", 0},
    {"unlock_genre_metal", 0},
    {"unlock_genre_kpop", 0},
    {"unlock_genre_rock", 1},
    {"unlock_genre_pop", 0},
    {"unlock_genre_punk", 0},
    {"unlock_genre_dance", 1},
    {"unlock_lyrics_partying", 1},
    {"unlock_lyrics_rebellion", 1},
    {"unlock_lyrics_crime", 0},
    {"unlock_lyrics_cars", 0},
    {"unlock_lyrics_loss", 1},
    {"unlock_lyrics_love", 1},
    {"unlock_genre_hip_hop", 0},
    {"cash_earned", 0},
    {"cash_spent", 0},
    {"last_royalty_check", 0},
    {"practice_mode", 1},
    {"tutorial2", 0},
    {"tutorial3", 0},
    {"counterfeit", 0},
    {"inspirator", 0},
    {"free_inspirado", 0},
    {"unlock_lyrics_politics", 0},
    {"debug_cheats", 1},
    {"num_metal", 0},
    {"num_urban", 0},
    {"num_rock", 0},
    {"num_pop", 0},
    {"num_electronica", 0},
    {"num_jazz", 0},
    {"num_punk", 0},
    {"num_country", 0},
    {"num_world_music", 0},
    {"version", 1},
    {"char_pack_monsters", 0},
    {"char_pack_woodlandcreatures", 0},
    {"unlock_lyrics_rainbows", 0},
    {"unlock_lyrics_scaring", 0},
    {"chart_type", 0},
    {"unlock_sing_in_the_shower", 1},
    {"unlock_watch_a_rockumentary", 1},
    {"unlock_make_a_mix_tape", 1},
    {"unlock_hit_the_club", 1},
    {"unlock_go_to_a_festival", 1},
    {"unlock_street_performance", 1},
    {"unlock_music_museum_tour", 0},
    {"unlock_view_magic_metronome", 0},
    {"unlock_music_management_game", 1},
    {"unlock_reading_and_research", 1},
    {"unlock_jamaican_holiday", 0},
    {"unlock_music_theory_lessons", 0},
    {"unlock_dust_off_the_boom_box", 0},
    {"unlock_music_degree", 0},
    {"unlock_meditate_with_the_guru", 0},
    {"unlock_write_a_hit_musical", 0},
    {"unlock_phd_in_awesomeness", 0},
    {"unlock_alien_experiments", 0},
    {"unlock_travel_into_space", 0},
    {"unlock_travel_to_the_future", 0},
    {"unlock_5_track_desk", 0},
    {"unlock_6_track_desk", 0},
    {"unlock_checkmate", 0},
    {"unlock_nightaxe", 0},
    {"unlock_stinger", 0},
    {"unlock_shadow_man", 0},
    {"unlock_rainbow_spinners", 0},
    {"unlock_technical_specials", 0},
    {"unlock_the_tinkler", 0},
    {"unlock_sherman_classic", 0},
    {"unlock_stildgenz_hollows", 0},
    {"unlock_the_perfector", 0},
    {"audition_type", -1},
    {"audition_timer", 0},
    {"audition_results_pending", 0},
    {"total_cash_spent_training", 0},
    {"quest_train_status", -1},
    {"solo_booster", 1},
    {"cash", 0},
    {"inspirado", 0},
    {"fame", 0},
    {"energy_drinks", 0},
    {"timestamp", 0},
    {"ac_shop_categories_bits", 0},
    {"quest_tinyhuge_gear_bits", 0},
    {"quest_senator_play_bits", 0},
    {"quest_boney_metal_bits", 0},
    {"quest_screechy_perfect_rock_bits", 0},
    {"quest_trashy_perfect_metal_bits", 0},
    {"quest_billy_rhythm_bass_bits", 0},
    {"quest_billy_night_day_bits", 0},
    {"quest_song_labels_bits", 0},
    {"quest_song_labels_bits", 0},
    {"quest_melanie_level_up_bits", 0},
    {"quest_cherry_level_up_bits", 0},
    {"ac_auditions_bits", 0},
    {"quest_billy_drum_solo_bits", 0},
    {"quest_billy_night_day_bits", 0},
    {"debug_att", 0},
    {"critical_chance", 0},
    {"regen_paused", 0},
    {"challenge_alert_played", 0},
    {"session_count", 0},
    {"analytics_training_count", 0},
    {"analytics_hire_count", 0},
    {"analytics_song_training_count", 0},
    {"analytics_song_hire_count", 0},
    {"freeViralPromotion", 0},
    {"quest_training_status", 0},
    {"trophy_1", 0},
    {"trophy_2", 0},
    {"trophy_3", 0},
    {"short_retention_reward", 0},
    {"long_retention_reward", 0},
    {"royalties_active", 0},
    {"new_characters_added", 0},
    {"drinks_earned", 0},
    {"insp_earned", 0},
    {"coin_earned", 0},
    {"last_day_logged_in", 0},
};

constexpr int kStatDefaultCount = static_cast<int>(sizeof(kStatDefaults) / sizeof(kStatDefaults[0]));
// Counts rows, not distinct names: quest_song_labels_bits, for one, is there twice, so the filled
// map has fewer entries. Adding or removing a row means changing this number too.
static_assert(kStatDefaultCount == 212);

// Reset gives the player one of each after emptying the purchases; Initialise does not touch them.
const char* const kStartingPurchases[] = {"guitar1",  "bass1",  "drums1", "keys1",
                                          "trumpet1", "decks1", "mic1"};

// Not owned. The destructor clears it when the active player goes, so GetActive does not hand out
// a dead pointer.
PlayerState* g_activePlayer = nullptr;
PlayerState::ResetHook g_resetHook = nullptr;
void* g_resetHookContext = nullptr;
// Picks the key form ShortStatKey returns. The tracked statistics ignore it and use a fixed form.
int g_loadedCloudVersion = 0;

// A plain function, so that it can be handed to the store conditions as a pointer. With no active
// player every statistic reads 0.
int32_t ActivePlayerStatForConditions(const std::string& name) {
    return g_activePlayer != nullptr ? g_activePlayer->GetStat(name) : 0;
}

// Changes only the bytes A to Z, whatever the locale; digits, spaces and bytes of multi-byte
// characters pass through unchanged.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

}  // namespace

// Hands out the list itself, so callers can add to it. A name must be in it before a player state
// first runs BuildTrackedStatNames, which does its work once and would not see later additions.
std::vector<std::string>& GetTimedSaleStats() {
    static std::vector<std::string> names;
    return names;
}

// The array has no end marker; walk it with GetStatDefaultCount.
const StatDefault* GetStatDefaults() {
    return kStatDefaults;
}
int GetStatDefaultCount() {
    return kStatDefaultCount;
}

// ---------------------------------------------------------------------------
// Records

QuestRecord::QuestRecord(const char* key, const char* statistic, int32_t target, const char* unlock,
                         int32_t cash, int32_t fame, int32_t inspirado, int32_t energyDrinks,
                         const char* prerequisite, int32_t prerequisiteValue)
    : key(key ? key : ""),
      statistic(statistic ? statistic : ""),
      target(target),
      unlock(unlock ? unlock : ""),
      cashReward(cash),
      cashBase(cash),
      fame(fame),
      inspirado(inspirado),
      energyDrinks(energyDrinks),
      prerequisite(prerequisite ? prerequisite : ""),
      prerequisiteValue(prerequisiteValue) {
    // A quest defined without any reward pays 10 cash. Only cashReward is raised: cashBase keeps
    // the 0 it was given.
    if (cash == 0 && fame == 0 && inspirado == 0 && energyDrinks == 0) cashReward = 10;
}

// Answers a share from 0 to 1: a count of 50 towards a target of 200 gives 0.25, and 300 is cut to
// 1. A quest without a statistic stays at 0.
float QuestRecord::GetProgress(const PlayerState& player) const {
    if (statistic.empty()) return 0.0f;
    const float value = static_cast<float>(player.GetStat(statistic));
    // A goal of 0 is reached by any count above it; 0 / 0 is no progress.
    if (target == 0) return value > 0.0f ? 1.0f : 0.0f;
    const float progress = value / static_cast<float>(target);
    // Written as a negated test so that a NaN would also end as 0, along with negative counts.
    if (!(progress > 0.0f)) return 0.0f;
    return progress > 1.0f ? 1.0f : progress;
}

// Goes by the statistic's name alone, and case matters: "total_cash_spent_training" and
// "quest_train_status" both count. Renaming a statistic can therefore change what kind of quest
// this is.
bool QuestRecord::IsTrainingQuest() const {
    return statistic.find("train") != std::string::npos;
}

// The value must match exactly, not just be reached: a prerequisite value of 2 fails once the
// statistic is 3. A statistic that was never set reads 0, so a prerequisite value of 0 holds for
// it.
bool QuestRecord::PrerequisiteHolds(const PlayerState& player) const {
    return prerequisite.empty() || player.GetStat(prerequisite) == prerequisiteValue;
}

// Takes the number of payments and the interval from the balance settings at this moment, so the
// settings must be in place before an entry is made, and later changes to them do not reach it.
RoyaltyEntry::RoyaltyEntry(const std::string& songName, int32_t amount)
    : songName(songName),
      paymentsLeft(BalanceSettings::GetInstance()->royaltyNumPayments),
      amount(amount),
      countdown(static_cast<float>(BalanceSettings::GetInstance()->royaltyInterval)) {}

// ---------------------------------------------------------------------------
// Free helpers

std::string ShortStatKey(const std::string& name) {
    // Depends on the last SetLoadedCloudVersion call, so the same long name can give different
    // keys before and after a load.
    return ShortStatKeyOfVersion(name, g_loadedCloudVersion);
}

// Names of up to 8 characters are their own key, with their case kept: "tutorial" stays, while
// "tutorial2" is hashed. For a hash of 0x1A2B, version 1 gives "0x1a2b" and every other version
// gives "1a2b" with four spaces in front.
std::string ShortStatKeyOfVersion(const std::string& name, int version) {
    if (name.size() <= 8) return name;
    uint32_t hash = Gantry::HashNameN(name.c_str(), name.size());
    char buffer[32];
    if (version == 1) {
        // The old saves printed the hash as a pointer: "0x" and lower-case
        // digits. Spelled out so a zero hash cannot come out as "(nil)".
        std::snprintf(buffer, sizeof(buffer), "0x%x", hash);
    } else {
        // Pads with spaces, not zeros, to a width of 8. The spaces are part of the key, so
        // trimming them would make it miss its entry.
        std::snprintf(buffer, sizeof(buffer), "%8X", hash);
    }
    return LowerAscii(buffer);
}

// Set this before asking ShortStatKey for the keys of a loaded document, since it affects only
// keys made afterwards.
void SetLoadedCloudVersion(int version) {
    g_loadedCloudVersion = version;
}
int GetLoadedCloudVersion() {
    return g_loadedCloudVersion;
}

// Writes the progress into the row and answers whether the threshold is reached. It answers true
// on every call from then on, so a caller that wants to act once has to remember that itself.
bool RefreshAchievementProgress(const PlayerState& player, AchievementRecord& row) {
    if (row.threshold == 0) {
        row.progress = 0.0f;
        return false;
    }
    // Whole thresholds only: 0 until the threshold is reached. INT32_MIN / -1
    // cannot occur, thresholds are positive table values.
    float progress = static_cast<float>(player.GetStat(row.statistic) / row.threshold);
    if (progress < 0.0f) progress = 0.0f;
    // The integer division can pass 1: a count of 250 with a threshold of 100 gives 2, which is
    // cut to 1, while 99 gives 0.
    if (progress > 1.0f) progress = 1.0f;
    row.progress = progress;
    return progress != 0.0f;
}

namespace {

// Keeps the order of the index, so entry i belongs to row i of the table that nameAt reads.
std::vector<std::string> UnlockStats(const char* prefix, int count, const char* (*nameAt)(int)) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back(prefix + NameToKey(nameAt(i)));
    return names;
}

}  // namespace

// The names are built on the first call and kept, so the genre table must be complete by then. An
// index out of range throws std::out_of_range; a negative one turns into a huge size_t and throws
// as well.
const std::string& GenreUnlockStat(int genreIndex) {
    static const std::vector<std::string> names =
        UnlockStats("unlock_genre_", GetGenreCount(), [](int i) { return GenreAt(i)->name; });
    return names.at(static_cast<size_t>(genreIndex));
}

// Built once and range-checked in the same way as the genre names.
const std::string& ThemeUnlockStat(int themeIndex) {
    static const std::vector<std::string> names = UnlockStats("unlock_lyrics_", kLyricalThemeCount, ThemeAt);
    return names.at(static_cast<size_t>(themeIndex));
}

// The label table must likewise be complete before the first call, as the list is not built again.
const std::string& LabelUnlockStat(int labelIndex) {
    static const std::vector<std::string> names = UnlockStats("unlock_label_", GetLabelCount(), LabelAt);
    return names.at(static_cast<size_t>(labelIndex));
}

// Changes the caller's string and returns a reference to that same string, so it cannot take a
// temporary. "unlock_genre_Trip Hop" becomes "unlock_genre_trip_hop"; other punctuation stays.
std::string& SpacesToUnderscoresLower(std::string& text) {
    for (char& c : text) {
        if (c == ' ')
            c = '_';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return text;
}

// Searches row by row and takes the first match, whereas filling the map keeps the last. The two
// agree because rows with a repeated name hold equal values, which has to stay so. Unknown names
// give 0, as in GetStat.
int32_t DefaultStatValue(const std::string& name) {
    for (const StatDefault& row : kStatDefaults) {
        if (EqualsNoCaseSameLength(row.name, name.c_str())) return row.value;
    }
    return 0;
}

// 0 means that no time is known, either because there is no service or because its status is not
// 1. Callers must not treat it as a real moment.
int64_t GetServerTime() {
    Gantry::ITimeService* service = Gantry::ServiceManager::GetInstance().GetService<Gantry::ITimeService>();
    if (!service || service->GetStatus() != 1) return 0;
    return service->GetTime();
}

// Copies the template row and rolls the copy's abilities. The caller owns the new record until it
// goes into one of the player's lists, whose clearing deletes it.
MusicianRecord* NewMusicianRecord(const char* name) {
    const MusicianRecord* row = FindMusicianTemplate(name);
    // An unknown name falls back to this row, which must therefore stay in the musician table: the
    // result is used without another test.
    if (!row) row = FindMusicianTemplate("Tiny Huge");
    MusicianRecord* record = new MusicianRecord(*row);
    // Draw order is creativity, lyrics, polish, melody, rhythm.
    record->creativity = RulesRand() % 9 + 10 * row->creativity - 9;
    // A template rating of n becomes 10n - 9 to 10n - 1 for a non-negative draw, so 3 gives 21 to
    // 29 and ranges of neighbouring ratings never overlap. Each ability is a statement of its own
    // because that fixes the draw order, and with it the result for a given seed.
    record->lyrics = RulesRand() % 9 + 10 * row->lyrics - 9;
    record->polish = RulesRand() % 9 + 10 * row->polish - 9;
    record->melody = RulesRand() % 9 + 10 * row->melody - 9;
    record->rhythm = RulesRand() % 9 + 10 * row->rhythm - 9;
    record->energy = 7.0f;
    // Skips the first character and reads the digits after it: a sprite "x12" gives 12. A sprite
    // of one character or none gives 0, and so does one without digits in second place.
    // FindMusicianById searches by this number.
    record->spriteId = record->sprite.size() > 1 ? std::atoi(record->sprite.c_str() + 1) : 0;
    record->spaTime = 0.0f;
    return record;
}

// ---------------------------------------------------------------------------
// PlayerState

PlayerState::PlayerState() = default;

// ClearMusicians calls into the rules, so the rules object must still be alive here, or the rules
// pointer must be null.
PlayerState::~PlayerState() {
    if (g_activePlayer == this) g_activePlayer = nullptr;
    ClearMusicians();
}

PlayerState* PlayerState::GetActive() {
    return g_activePlayer;
}
// Does not take ownership. Null is allowed and makes the store conditions read 0.
void PlayerState::SetActive(PlayerState* player) {
    g_activePlayer = player;
    // The store's visibility conditions read the active player's statistics.
    SetConditionStatReader(&ActivePlayerStatForConditions);
}

// There is one hook for all player states, and each call replaces the last. The context is handed
// back to the hook as it is, so it must stay valid as long as the hook is set.
void PlayerState::SetResetHook(ResetHook hook, void* context) {
    g_resetHook = hook;
    g_resetHookContext = context;
}

// Writes the defaults over whatever statistics are there but clears nothing; musicians, songs and
// purchases are left for Reset.
void PlayerState::Initialise() {
    FillGenreThemeRatings();
    BuildChallengeTable();
    for (const StatDefault& row : kStatDefaults) stats[row.name] = row.value;
    // Must follow the defaults, whose last_day_logged_in row would put the day back to 0.
    UpdateDailyLogin();
    // The rules' draws are seeded with the clock's time, so a test that pins
    // the clock pins the draws.
    SeedRulesRandom(static_cast<uint32_t>(Gantry::GetCurrentTime()));
}

// Stores the day of the year without the year, so the number starts over each January.
void PlayerState::UpdateDailyLogin() {
    stats["last_day_logged_in"] = Gantry::GetDateTime(1).dayOfYear;
}

// Looks up without inserting, so reading an unknown name gives 0 and does not add it to the
// statistics.
int32_t PlayerState::GetStat(const std::string& name) const {
    auto it = stats.find(name);
    return it == stats.end() ? 0 : it->second;
}

// Deletes the records of all three lists, so a record may be in only one of them, once; otherwise
// it would be deleted twice.
void PlayerState::ClearMusicians() {
    // A slot may point at a musician's challenge, and the song in progress at
    // the musician; neither may outlive the record.
    for (auto* list : {&band, &vipLounge, &firedMusicians}) {
        for (MusicianRecord* m : *list) {
            if (rules != nullptr) rules->ForgetMusician(m);
            for (QuestRecord& q : m->challenges) {
                for (QuestRecord*& slot : challengeSlots) {
                    // Compares addresses, so only slots that point into this record are emptied;
                    // slots that point at other quests keep their value.
                    if (slot == &q) slot = nullptr;
                }
            }
            delete m;
        }
        list->clear();
    }
}

// Brings the state back to a new game. The order matters in places: tracked names are set to 0
// before the defaults overwrite them, and the hook runs last.
void PlayerState::Reset() {
    stats.clear();
    vipListsDirty = true;
    savedSongCount = 0;
    BuildTrackedStatNames();
    // Gives tracked names without a default row, such as those of the labels, an entry of 0. Names
    // that do have a row get their real value in the next loop: "mixingdesk" is 0 here and then 1.
    for (const auto& entry : trackedStats) {
        if (stats.find(entry.second) == stats.end()) stats[entry.second] = 0;
    }
    for (const StatDefault& row : kStatDefaults) stats[row.name] = row.value;
    ClearMusicians();
    songs.clear();
    nickname.clear();
    bandName.clear();
    // The rules are optional, so a player state without them can still be reset.
    if (rules != nullptr) {
        rules->SetPendingRoyalties(0);
        rules->SetRoyaltiesActive(true);
    }
    royalties.clear();
    imports.clear();
    if (rules != nullptr) rules->ForgetFinishedImport();
    hires.clear();
    purchases.clear();
    for (const char* item : kStartingPurchases) purchases[item] = 1;
    UpdateDailyLogin();
    // Comes last so that the hook finds the cleared lists, the defaults and the starting purchases
    // already in place.
    if (g_resetHook) g_resetHook(g_resetHookContext);
}

// Collects the names from the defaults and the content tables, once per player state. The tables
// must be complete before the first Reset, because a map that is not empty is never extended here.
void PlayerState::BuildTrackedStatNames() {
    if (!trackedStats.empty()) return;
    for (const StatDefault& row : kStatDefaults) {
        const std::string name = row.name;
        // These three get no entry from this loop. Reset still sets them, through the default
        // rows.
        if (name == "cash" || name == "inspirado" || name == "energy_drinks") continue;
        AddTrackedStat(name);
    }
    const GenreRecord* genres = GetGenreTable();
    for (int i = 0; i < GetGenreCount(); ++i) {
        // Genres that share a super genre produce the same total again, which just rewrites the
        // same entry.
        AddTrackedStat("total_" + LowerAscii(GetSuperGenre(genres[i].name)));
        std::string unlock = "unlock_genre_" + NameToKey(genres[i].name);
        AddTrackedStat(SpacesToUnderscoresLower(unlock));
    }
    const char* const* themes = GetLyricalThemes();
    for (int i = 0; i < kLyricalThemeCount; ++i) AddTrackedStat("unlock_lyrics_" + NameToKey(themes[i]));
    const LabelRecord* labels = GetLabelTable();
    for (int i = 0; i < GetLabelCount(); ++i) {
        std::string unlock = std::string("unlock_label_") + labels[i].name;
        AddTrackedStat(SpacesToUnderscoresLower(unlock));
    }
    const QuestRecord* challenges = GetChallengeQuestTable();
    for (int i = 0; i < kChallengeQuestCount; ++i) AddTrackedStat(challenges[i].statistic);
    const MusicianRecord* musicians = GetMusicianTable();
    for (int i = 0; i < kMusicianCount; ++i) {
        for (const QuestRecord& q : musicians[i].challenges) AddTrackedStat(q.statistic);
    }
    const AchievementRecord* achievements = GetAchievementTable();
    for (int i = 0; i < GetAchievementCount(); ++i) AddTrackedStat(achievements[i].statistic);
    for (const std::string& name : GetTimedSaleStats()) AddTrackedStat(name);
}

// Always the current key form, whatever version was loaded last. Two long
// names whose hashes collide share one cloud key and the later one
// wins; saves already written depend on this key form, so it stays.
void PlayerState::AddTrackedStat(const std::string& name) {
    // Any version but 1 would give this same padded form. The map runs from short key to full
    // name, and adding a name twice changes nothing, so callers need not check for repeats.
    trackedStats[ShortStatKeyOfVersion(name, 4)] = name;
}

// Matches the exact name, case included, and answers null when there is none. Fired musicians are
// searched too, so a result does not mean that the musician is in the band.
MusicianRecord* PlayerState::FindMusician(const std::string& name) const {
    for (const auto* list : {&band, &vipLounge, &firedMusicians}) {
        for (MusicianRecord* m : *list) {
            if (m->name == name) return m;
        }
    }
    return nullptr;
}

// The first match in the order band, lounge, fired wins. Records whose sprite has no number share
// the id 0, so asking for 0 finds the first of those.
MusicianRecord* PlayerState::FindMusicianById(int32_t id) const {
    for (const auto* list : {&band, &vipLounge, &firedMusicians}) {
        for (MusicianRecord* m : *list) {
            if (m->spriteId == id) return m;
        }
    }
    return nullptr;
}

// An empty current file name matches nothing, not even an empty argument. The text is compared as
// it stands, so two spellings of one path count as different files.
bool PlayerState::IsLoadedFrom(const std::string& fileName) const {
    return !saveFileName.empty() && saveFileName == fileName;
}

}  // namespace Tunemoor
