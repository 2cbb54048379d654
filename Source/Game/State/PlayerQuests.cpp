// Musician challenges, the challenge slots and the choice of new quests.
#include <cstdio>
#include <cstring>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

namespace {

// The member order is part of the contract: RewardOf fills this struct by position, so reordering
// the fields would silently swap one payout for another.
struct RewardSet {
    int32_t cash, fame, inspirado, drinks;
};

// Turns the set letter of a table row into amounts, in the order cash, fame, inspirado, drinks.
// Set 'B', for example, pays no cash, 1 fame, 30 inspirado and no drinks. The default branch
// serves 'E', and a letter without a case of its own would get the same 7 cash and 1 drink.
RewardSet RewardOf(char set) {
    switch (set) {
        case 'A':
            return {4, 1, 0, 0};
        case 'B':
            return {0, 1, 30, 0};
        case 'C':
            return {7, 1, 0, 0};
        case 'D':
            return {10, 0, 0, 1};
        default:
            return {7, 0, 0, 1};  // E
    }
}

// One challenge as written in the table below. The row carries no position of its own: its number
// within the musician's three comes from where it stands among that musician's rows. The musician
// text must equal the name in the musician table exactly, or the row is dropped.
struct MusicianChallengeRow {
    const char* musician;
    const char* statistic;
    int32_t target;
    const char* unlock;
    char rewardSet;
};

// Three rows for each of 50 musicians, 150 in all, and the order within a musician matters. The
// first row becomes challenge 1, the second 2, the third 3, and that number goes into the key.
// ChooseCharacterQuest also treats the third one specially. Swapping two rows therefore makes an
// existing key name a different challenge. Adding or removing musicians also affects the fixed
// totals in GetQuestTotal and CountRemainingCharacterQuests.
const MusicianChallengeRow kMusicianChallenges[] = {
    {"Goliath Hairjaw", "quest_goliath_inspirado", 20, "unlock_lyrics_running", 'A'},
    {"Goliath Hairjaw", "quest_goliath_train", 1, "unlock_genre_metal", 'B'},
    {"Goliath Hairjaw", "quest_genre_running", 1, "unlock_genre_rockabilly", 'D'},
    {"Zeke Zodiac", "quest_zeke_solos", 2, "unlock_genre_grunge", 'B'},
    {"Zeke Zodiac", "quest_zeke_train", 1, "unlock_lyrics_life", 'C'},
    {"Zeke Zodiac", "quest_zeke_drinks", 2, "unlock_lyrics_flying", 'D'},
    {"Con Kwest", "quest_con_train", 1, "unlock_genre_urban", 'A'},
    {"Con Kwest", "quest_con_melody_solo", 2, "unlock_lyrics_love", 'B'},
    {"Con Kwest", "quest_con_urban", 3, "unlock_lyrics_running", 'D'},
    {"T-Bone Rambone", "quest_tbone_britannia", 1, "unlock_lyrics_girls_names", 'A'},
    {"T-Bone Rambone", "quest_tbone_train", 1, "unlock_genre_brit_pop", 'B'},
    {"T-Bone Rambone", "quest_lyrics_brit_pop", 1, "unlock_lyrics_life", 'D'},
    {"Cass Single", "quest_cass_train", 1, "unlock_genre_electronica", 'A'},
    {"Cass Single", "quest_lyrics_electronica", 1, "unlock_genre_trip_hop", 'B'},
    {"Cass Single", "quest_cass_solo_40", 1, "unlock_genre_house", 'D'},
    {"Kiki Steelcap", "quest_kiki_drum_solo", 1, "unlock_genre_speed_metal", 'B'},
    {"Kiki Steelcap", "quest_kiki_train", 1, "unlock_lyrics_being_tough", 'C'},
    {"Kiki Steelcap", "quest_kiki_50_points", 1, "unlock_lyrics_patriotism", 'D'},
    {"Cookie Tempura", "quest_cookie_train", 1, "unlock_lyrics_shoes", 'A'},
    {"Cookie Tempura", "quest_genre_shoes", 1, "unlock_genre_drum_and_bass", 'B'},
    {"Cookie Tempura", "quest_lyrics_drum_and_bass", 1, "unlock_genre_bollywood", 'E'},
    {"Mimi Shriek", "quest_mimi_keys_solo", 1, "unlock_genre_electro_pop", 'B'},
    {"Mimi Shriek", "quest_mimi_train", 1, "unlock_lyrics_dancing", 'C'},
    {"Mimi Shriek", "quest_perfect_row_2", 2, "unlock_genre_reggae", 'D'},
    {"Hope Littlemore", "quest_hope_train", 1, "unlock_genre_folk", 'A'},
    {"Hope Littlemore", "quest_lyrics_folk", 1, "unlock_lyrics_animals", 'B'},
    {"Hope Littlemore", "quest_genre_animals", 1, "unlock_genre_country", 'D'},
    {"Goldy $ilver", "quest_goldy_train", 1, "unlock_lyrics_boasting", 'A'},
    {"Goldy $ilver", "quest_boasting_3", 3, "unlock_genre_rnb", 'B'},
    {"Goldy $ilver", "quest_train_goldy", 5, "unlock_genre_urban", 'D'},
    {"Edgar Lewd", "quest_edgar_punk_song", 1, "unlock_genre_skate_punk", 'A'},
    {"Edgar Lewd", "quest_edgar_splitlip", 1, "unlock_lyrics_freedom", 'B'},
    {"Edgar Lewd", "quest_edgar_freedom_150", 1, "unlock_lyrics_politics", 'D'},
    {"Larry Truckmouth", "quest_larry_usa_bass", 1, "unlock_lyrics_war", 'A'},
    {"Larry Truckmouth", "quest_larry_war_100", 1, "unlock_lyrics_patriotism", 'B'},
    {"Larry Truckmouth", "quest_larry_patriot_150", 1, "unlock_genre_stadium_rock", 'D'},
    {"Tracey Sparrow", "quest_tracy_solos", 3, "unlock_genre_hardcore_punk", 'B'},
    {"Tracey Sparrow", "quest_lyrics_hardcore_punk", 1, "unlock_lyrics_monsters", 'C'},
    {"Tracey Sparrow", "quest_tracy_monsters", 1, "unlock_lyrics_fear", 'D'},
    {"Melanie Cholia", "quest_melanie_loss", 1, "unlock_genre_emo", 'A'},
    {"Melanie Cholia", "quest_lyrics_emo", 1, "unlock_genre_metal", 'B'},
    {"Melanie Cholia", "quest_melanie_level_up", 5, "unlock_genre_blues", 'D'},
    {"Buster T. Trendworthy", "quest_buster_solo", 1, "unlock_genre_math_rock", 'B'},
    {"Buster T. Trendworthy", "quest_lyrics_math_rock", 1, "unlock_lyrics_flying", 'C'},
    {"Buster T. Trendworthy", "quest_genre_flying", 1, "unlock_lyrics_running", 'D'},
    {"Saturn Cat", "quest_saturncat_drinks", 2, "unlock_genre_disco", 'A'},
    {"Saturn Cat", "quest_saturncat_disco_100", 1, "unlock_lyrics_space", 'B'},
    {"Saturn Cat", "quest_lyrics_disco", 1, "unlock_genre_house", 'D'},
    {"Tiny Huge", "quest_tinyhuge_gear", 7, "unlock_lyrics_clothes", 'B'},
    {"Tiny Huge", "quest_genre_clothes", 1, "unlock_genre_house", 'C'},
    {"Tiny Huge", "quest_tinyhuge_rap3", 3, "unlock_genre_gangsta_rap", 'D'},
    {"Doobie Bowser MC", "quest_doobie_lyrics", 1, "unlock_genre_reggae", 'B'},
    {"Doobie Bowser MC", "quest_lyrics_reggae", 1, "unlock_genre_country", 'C'},
    {"Doobie Bowser MC", "quest_doobie_jamaica", 1, "unlock_lyrics_freedom", 'D'},
    {"Spaceface Face-Face", "quest_spaceface_jam", 1, "unlock_lyrics_space", 'A'},
    {"Spaceface Face-Face", "quest_genre_space", 1, "unlock_genre_techno", 'B'},
    {"Spaceface Face-Face", "quest_spaceface_space", 1, "unlock_lyrics_politics", 'D'},
    {"Yen Frangipani", "quest_yen_lyrics", 1, "unlock_lyrics_girls_names", 'B'},
    {"Yen Frangipani", "quest_genre_girls_names", 1, "unlock_genre_kpop", 'C'},
    {"Yen Frangipani", "quest_yen_duet", 1, "unlock_genre_bollywood", 'D'},
    {"Tiffany Twang", "quest_tiffany_fans", 1, "unlock_genre_country", 'B'},
    {"Tiffany Twang", "quest_lyrics_country", 1, "unlock_genre_roots", 'C'},
    {"Tiffany Twang", "quest_tiffany_inspirado", 50, "unlock_genre_folk", 'D'},
    {"Nora Dust", "quest_nora_lyrics", 1, "unlock_genre_jazz", 'B'},
    {"Nora Dust", "quest_lyrics_jazz", 1, "unlock_genre_latin", 'C'},
    {"Nora Dust", "quest_nora_solos", 5, "unlock_lyrics_dancing", 'D'},
    {"Fingers McTango", "quest_fingers_jam", 180000, "unlock_genre_jazz", 'A'},
    {"Fingers McTango", "quest_fingers_melody", 1, "unlock_lyrics_the_night", 'B'},
    {"Fingers McTango", "quest_fingers_horn", 1, "unlock_genre_latin", 'D'},
    {"Plasma Scream", "quest_plasma_solos", 4, "unlock_lyrics_fear", 'B'},
    {"Plasma Scream", "quest_genre_fear", 1, "unlock_lyrics_monsters", 'C'},
    {"Plasma Scream", "quest_plasma_rhythm", 1, "unlock_genre_blues", 'D'},
    {"Hunter Braintree", "quest_hunter_solos", 3, "unlock_lyrics_the_night", 'B'},
    {"Hunter Braintree", "quest_genre_the_night", 1, "unlock_genre_death_metal", 'C'},
    {"Hunter Braintree", "quest_hunter_train", 1, "unlock_lyrics_mysticism", 'D'},
    {"DJ Flirtbot", "quest_dj_fans", 1, "unlock_genre_dub_step", 'A'},
    {"DJ Flirtbot", "quest_dj_creativity", 1, "unlock_lyrics_life", 'B'},
    {"DJ Flirtbot", "quest_dj_sub", 1, "unlock_genre_trip_hop", 'D'},
    {"Cherry Banshee", "quest_cherry_sing3", 3, "unlock_genre_rockabilly", 'A'},
    {"Cherry Banshee", "quest_lyrics_rockabilly", 1, "unlock_lyrics_running", 'B'},
    {"Cherry Banshee", "quest_cherry_level_up", 5, "unlock_lyrics_monsters", 'D'},
    {"Fugu Tetsuo", "quest_fugu_solos", 6, "unlock_genre_alt_metal", 'B'},
    {"Fugu Tetsuo", "quest_fugu_sing", 1, "unlock_lyrics_being_tough", 'C'},
    {"Fugu Tetsuo", "quest_fugu_solo_insp", 40, "unlock_genre_bluegrass", 'D'},
    {"Hemlock Newheart", "quest_hemlock_spa", 43200, "unlock_genre_emo", 'A'},
    {"Hemlock Newheart", "quest_hemlock_emo_melody", 1, "unlock_genre_ballad", 'B'},
    {"Hemlock Newheart", "quest_hemlock_rap", 1, "unlock_lyrics_fear", 'D'},
    {"Inga Guttsinga", "quest_inga_solo_insp", 35, "unlock_lyrics_fun", 'B'},
    {"Inga Guttsinga", "quest_genre_fun", 1, "unlock_genre_cabaret", 'C'},
    {"Inga Guttsinga", "quest_lyrics_cabaret", 1, "unlock_genre_house", 'D'},
    {"Fumi Gato", "quest_fumi_sing", 1, "unlock_genre_jpop", 'B'},
    {"Fumi Gato", "quest_lyrics_jpop", 1, "unlock_lyrics_flying", 'C'},
    {"Fumi Gato", "quest_fumi_flying", 1, "unlock_lyrics_girls_names", 'D'},
    {"Tyler Tightslacks", "quest_tyler_solo", 1, "unlock_genre_glam_rock", 'B'},
    {"Tyler Tightslacks", "quest_lyrics_glam_rock", 1, "unlock_lyrics_clothes", 'C'},
    {"Tyler Tightslacks", "quest_tyler_train", 1, "unlock_lyrics_fun", 'D'},
    {"Fax Feedback", "quest_fax_polish5", 5, "unlock_genre_dub_step", 'A'},
    {"Fax Feedback", "quest_fax_platinum", 1, "unlock_lyrics_mysticism", 'B'},
    {"Fax Feedback", "quest_fax_train20", 5, "unlock_lyrics_clothes", 'D'},
    {"Papa Brandnewbag", "quest_global_10_3", 3, "unlock_genre_funk", 'A'},
    {"Papa Brandnewbag", "quest_papa_platinum", 1, "unlock_genre_soul", 'B'},
    {"Papa Brandnewbag", "quest_papa_train20", 5, "unlock_lyrics_war", 'D'},
    {"Wendy Wah", "quest_wendy_drinks", 10, "unlock_genre_ska", 'A'},
    {"Wendy Wah", "quest_wendy_gold", 1, "unlock_lyrics_boasting", 'B'},
    {"Wendy Wah", "quest_wendy_train20", 5, "unlock_lyrics_the_night", 'D'},
    {"Harriet Blaze", "quest_harriet_solo", 1, "unlock_genre_soft_rock", 'B'},
    {"Harriet Blaze", "quest_harriet_fans", 1, "unlock_lyrics_patriotism", 'C'},
    {"Harriet Blaze", "quest_harriet_train20", 5, "unlock_genre_blues", 'D'},
    {"Jean-Pierre St.Woof", "quest_jp_solo", 1, "unlock_genre_electronica", 'A'},
    {"Jean-Pierre St.Woof", "quest_jp_critical", 1, "unlock_genre_dub", 'B'},
    {"Jean-Pierre St.Woof", "quest_jp_train20", 5, "unlock_lyrics_freedom", 'D'},
    {"Senator Slap 'n' Pluck", "quest_senator_play", 8, "unlock_lyrics_politics", 'B'},
    {"Senator Slap 'n' Pluck", "quest_senator_no1", 1, "unlock_lyrics_mysticism", 'C'},
    {"Senator Slap 'n' Pluck", "quest_senator_fans", 8000000, "unlock_lyrics_war", 'D'},
    {"Vlad the Inhaler", "quest_vlad_train", 3, "unlock_genre_emo", 'A'},
    {"Vlad the Inhaler", "quest_vlad_fire", 1, "unlock_lyrics_the_night", 'B'},
    {"Vlad the Inhaler", "quest_vlad_nosolo", 1, "None", 'D'},
    {"Funky Funkenstein", "quest_genre_scaring", 1, "unlock_genre_funk", 'A'},
    {"Funky Funkenstein", "quest_funky_funk", 1, "None", 'B'},
    {"Funky Funkenstein", "quest_funky_duet", 1, "unlock_lyrics_mysticism", 'D'},
    {"Tootin' Carmen", "quest_carmen_basement", 13, "unlock_genre_jazz", 'B'},
    {"Tootin' Carmen", "quest_carmen_jam", 180000, "unlock_lyrics_clothes", 'C'},
    {"Tootin' Carmen", "quest_carmen_drinks", 13, "None", 'D'},
    {"One-eyed Willie", "quest_willie_polish", 1, "unlock_genre_electro_pop", 'B'},
    {"One-eyed Willie", "quest_willie_platinum", 1, "None", 'C'},
    {"One-eyed Willie", "quest_willie_drinks", 1, "unlock_lyrics_running", 'D'},
    {"Boney N", "quest_boney_solo", 1, "unlock_genre_death_metal", 'B'},
    {"Boney N", "quest_lyrics_death_metal", 1, "unlock_genre_drum_and_bass", 'C'},
    {"Boney N", "quest_boney_metal", 2, "None", 'D'},
    {"Yeti Vedder", "quest_yeti_monsters", 1, "unlock_genre_grunge", 'B'},
    {"Yeti Vedder", "quest_lyrics_grunge", 1, "unlock_lyrics_being_tough", 'C'},
    {"Yeti Vedder", "quest_yeti_future", 1, "None", 'D'},
    {"Jolene Jay", "quest_genre_rainbows", 1, "unlock_genre_ballad", 'A'},
    {"Jolene Jay", "quest_jolene_drinks", 10, "unlock_lyrics_flying", 'B'},
    {"Jolene Jay", "quest_jolene_girls", 1, "unlock_genre_jpop", 'D'},
    {"Sweepy Brushtail", "quest_sweepy_drums", 1, "unlock_genre_stadium_rock", 'A'},
    {"Sweepy Brushtail", "quest_lyrics_stadium_rock", 1, "unlock_lyrics_animals", 'B'},
    {"Sweepy Brushtail", "quest_sweepy_stadium_rock", 1, "unlock_genre_grunge", 'D'},
    {"Sticky Wilkins", "quest_sticky_arcade", 600000, "unlock_genre_punk", 'A'},
    {"Sticky Wilkins", "quest_sticky_insp", 1, "unlock_lyrics_clothes", 'B'},
    {"Sticky Wilkins", "quest_sticky_platinum", 1, "None", 'D'},
    {"Screechy Diva", "quest_screechy_lyrics", 1, "unlock_genre_soft_rock", 'B'},
    {"Screechy Diva", "quest_screechy_perfect_rock", 2, "unlock_lyrics_running", 'C'},
    {"Screechy Diva", "quest_screechy_duet", 1, "None", 'D'},
    {"Trashy Wortleberry", "quest_trashy_solo", 1, "unlock_genre_alt_metal", 'A'},
    {"Trashy Wortleberry", "quest_trashy_perfect_metal", 2, "None", 'B'},
    {"Trashy Wortleberry", "quest_trashy_train", 1, "unlock_lyrics_politics", 'D'},
    {"Amber Velvets", "quest_amber_critters", 1, "unlock_lyrics_life", 'B'},
    {"Amber Velvets", "quest_amber_write", 5, "unlock_genre_bollywood", 'C'},
    {"Amber Velvets", "quest_amber_diamond_pop", 1, "None", 'D'},
};

// Copies one row into the first free challenge record of the musician it names, and links the
// record back to that musician through owner.
void AddMusicianChallenge(const MusicianChallengeRow& row) {
    MusicianRecord* owner = nullptr;
    MusicianRecord* table = GetMusicianTable();
    for (int i = 0; i < kMusicianCount; ++i) {
        if (table[i].name == row.musician) owner = &table[i];
    }
    // A name missing from the musician table is skipped without a message, so a misspelt row shows
    // up only as a musician with too few challenges.
    if (!owner) return;
    // An empty key marks a free record. The search stops at index 2 at the latest, which keeps it
    // inside the three records; a fourth row for the same musician would land on the third record
    // and replace it.
    int n = 0;
    while (n < 2 && !owner->challenges[n].key.empty()) ++n;
    char key[128];
    // The key is numbered from 1, so Goliath Hairjaw's rows become "challenge_Goliath Hairjaw_1"
    // to "challenge_Goliath Hairjaw_3". RestoreChallengeSlots finds a challenge by this exact
    // text, so a changed format or a renamed musician leaves older keys without a match. The
    // longest name here gives 34 characters, well within the buffer.
    std::snprintf(key, sizeof(key), "challenge_%s_%i", row.musician, n + 1);
    RewardSet reward = RewardOf(row.rewardSet);
    QuestRecord& q = owner->challenges[n];
    q.key = key;
    q.statistic = row.statistic;
    q.target = row.target;
    q.unlock = row.unlock;
    q.cashReward = reward.cash;
    // Both cash fields start at the same amount, for example 10 for set 'D'; the other rewards
    // have a single field each.
    q.cashBase = reward.cash;
    q.fame = reward.fame;
    q.inspirado = reward.inspirado;
    q.energyDrinks = reward.drinks;
    // ChooseCharacterQuest reads owner to tell which musician already carries an active challenge.
    q.owner = owner;
}

}  // namespace

// Fills the challenge records of the musician table from the rows above. The musician names must
// be in place before the first call: rows that find no name are dropped, and the flag keeps a
// later call from trying again.
void BuildChallengeTable() {
    // The table rows are process-wide; building twice would overwrite each
    // musician's third challenge.
    static bool built = false;
    if (built) return;
    built = true;
    for (const MusicianChallengeRow& row : kMusicianChallenges) AddMusicianChallenge(row);
}

// Only slot 0 draws on the general table, so the other slots answer null. The result points into
// the table itself and can be compared with a slot by address.
const QuestRecord* LastGeneralChallenge(int slot) {
    return slot == 0 ? &GetChallengeQuestTable()[kChallengeQuestCount - 1] : nullptr;
}

// Turns three keys back into pointers to the live records. Musician challenges are looked up in
// the band alone, so the band must be filled before this call; a key whose musician is not in it,
// or that matches nothing, leaves its slot null.
void PlayerState::RestoreChallengeSlots(const std::string& key1, const std::string& key2,
                                        const std::string& key3) {
    const std::string* keys[3] = {&key1, &key2, &key3};
    challengeSlots[0] = nullptr;
    if (!key1.empty()) {
        QuestRecord* general = GetChallengeQuestTable();
        for (int i = 0; i < kChallengeQuestCount; ++i) {
            if (general[i].key == key1) challengeSlots[0] = &general[i];
        }
    }
    // Cleared before the loop below, which passes over slots that are already filled; an old
    // pointer left here would survive in place of the restored one.
    challengeSlots[1] = nullptr;
    challengeSlots[2] = nullptr;
    // Slot 0 takes part too, because ChooseQuest can put a musician's challenge there when no
    // general one is open. It is searched for here only if the general table did not know key1.
    // Keys 2 and 3 are never looked up in the general table.
    for (int s = 0; s < 3; ++s) {
        if (challengeSlots[s] || keys[s]->empty()) continue;
        for (MusicianRecord* m : band) {
            for (QuestRecord& q : m->challenges) {
                if (q.key == *keys[s]) challengeSlots[s] = &q;
            }
        }
    }
}

// Refills one slot. Slot 0 prefers the first general challenge in table order that is unfinished
// and whose prerequisite holds; failing that, and for slots 1 and 2 from the start, a band
// member's challenge is taken. A slot outside 0 to 2 changes nothing.
void PlayerState::ChooseQuest(int slot) {
    if (slot < 0 || slot > 2) return;
    // Emptying the slot first does two jobs: null tells the steps below that nothing has been
    // found yet, and the challenge that was here is no longer excluded as active, so an unfinished
    // one can be picked again.
    challengeSlots[slot] = nullptr;
    if (slot == 0) {
        QuestRecord* general = GetChallengeQuestTable();
        for (int i = 0; i < kChallengeQuestCount; ++i) {
            if (general[i].GetProgress(*this) < 1.0f && general[i].PrerequisiteHolds(*this)) {
                challengeSlots[0] = &general[i];
                break;
            }
        }
    }
    if (!challengeSlots[slot]) {
        // The first try respects the balance between training and other quests. If that finds
        // nothing, the second try with 0 lifts the restriction, which also opens up each
        // musician's third challenge. If both fail, the slot stays null and the training status is
        // left as it was.
        ChooseCharacterQuest(GetStat("quest_training_status"), slot);
        if (!challengeSlots[slot]) ChooseCharacterQuest(0, slot);
        if (!challengeSlots[slot]) return;
    }
    // The status steers the next choice. A quest that is not training sets -1, which asks for
    // training next. Training then moves it to 0, no preference, and a second training quest in a
    // row to 1, which asks for something else. It is capped at 1, so training taken through the
    // unrestricted fallback at 1 leaves it at 1. General challenges in slot 0 count here as well.
    if (challengeSlots[slot]->IsTrainingQuest()) {
        int32_t status = GetStat("quest_training_status") + 1;
        stats["quest_training_status"] = status < 1 ? status : 1;
    } else {
        stats["quest_training_status"] = -1;
    }
}

// Picks a challenge from the band for one slot. A restriction of -1 or less admits only training
// quests, 1 or more only others, and 0 both. Each musician offers at most one candidate, and the
// one with the lowest position among its musician's three wins. If nobody qualifies, the slot
// keeps what it held, so a caller that needs null for "none found" must clear it first, as
// ChooseQuest does.
void PlayerState::ChooseCharacterQuest(int restriction, int slot) {
    if (slot < 0 || slot > 2) return;
    // Owners of the challenges in the other two slots; leaving out the slot being filled is what
    // makes two entries enough. An empty slot or a challenge without an owner gives null and
    // blocks nobody.
    const MusicianRecord* busy[2] = {nullptr, nullptr};
    int nBusy = 0;
    for (int other = 0; other < 3; ++other) {
        if (other == slot) continue;
        const QuestRecord* q = challengeSlots[other];
        busy[nBusy++] = (q && q->owner) ? q->owner : nullptr;
    }
    QuestRecord* choice = nullptr;
    // One above the highest valid index, so the first acceptable candidate always beats it.
    int choiceIndex = 3;
    for (MusicianRecord* m : band) {
        bool carriesActive = false;
        for (const MusicianRecord* b : busy) {
            // Compared by name, so this does not depend on the owner and the band entry being the
            // same record. A match rules the musician out, which keeps one musician from filling
            // two slots.
            if (b && b->name == m->name) carriesActive = true;
        }
        if (carriesActive) continue;
        QuestRecord* candidate = nullptr;
        int candidateIndex = 0;
        // Stops at the first challenge that passes the filters. The prerequisite is checked only
        // after this loop, so a musician whose first open challenge is still locked offers
        // nothing, even if a later one could be started.
        for (int i = 0; i < 3 && !candidate; ++i) {
            QuestRecord& q = m->challenges[i];
            if (q.GetProgress(*this) >= 1.0f) continue;
            if (&q == challengeSlots[0] || &q == challengeSlots[1] || &q == challengeSlots[2]) continue;
            // The third challenge, index 2, is barred under both restrictions. A musician who has
            // finished the first two is therefore reached only with restriction 0.
            if (restriction <= -1 && (!q.IsTrainingQuest() || i == 2)) continue;
            if (restriction >= 1 && (q.IsTrainingQuest() || i == 2)) continue;
            candidate = &q;
            candidateIndex = i;
        }
        // Lower positions win and ties go to the earlier band member. With candidates at index 1,
        // 1 and 0 in band order, the first is taken, the second skipped, and the third replaces
        // the first.
        if (!candidate || candidateIndex >= choiceIndex) continue;
        // An empty key means that no table row filled this record, so there is no challenge to
        // offer.
        if (candidate->key.empty() || candidate->GetProgress(*this) >= 1.0f ||
            !candidate->PrerequisiteHolds(*this))
            continue;
        choice = candidate;
        choiceIndex = candidateIndex;
    }
    if (choice) challengeSlots[slot] = choice;
}

// Adds finished general challenges to the challengesDone counts of the band and the VIP lounge.
// Musicians in firedMusicians do not contribute here, though CountRemainingCharacterQuests does
// include them.
int PlayerState::CountCompletedGoals() const {
    int count = 0;
    const QuestRecord* general = GetChallengeQuestTable();
    for (int i = 0; i < kChallengeQuestCount; ++i) {
        // The challenge sitting in slot 0 is left out even at full progress; it starts to count
        // once the slot holds something else. The comparison is by address, which works because
        // the slot points into this same table.
        if (&general[i] != challengeSlots[0] && general[i].GetProgress(*this) >= 1.0f) ++count;
    }
    for (const MusicianRecord* m : band) count += m->challengesDone;
    for (const MusicianRecord* m : vipLounge) count += m->challengesDone;
    return count;
}

// The two totals differ by 36, the number of pack challenges that CountRemainingCharacterQuests
// starts from. Taking away the character challenges, 204 - 150 or 168 - 114, leaves 54 either way,
// so the constants in both methods have to change together.
int PlayerState::GetQuestTotal(bool withoutPacks) const {
    return withoutPacks ? 168 : 204;
}

// Starts from the fixed number of challenges in the chosen group and subtracts what its musicians
// have done. The two starting values add up to the 150 rows of the table. If the musicians outside
// the packs have done 3, 2 and 1, the answer for pack == false is 114 - 6 = 108. A musician must
// stand in only one of the three lists, or the same challenges are subtracted twice.
int PlayerState::CountRemainingCharacterQuests(bool pack) const {
    int remaining = pack ? 36 : 114;
    for (const auto* list : {&band, &vipLounge, &firedMusicians}) {
        for (const MusicianRecord* m : *list) {
            if (IsCharacterPackMusician(m->name.c_str()) == pack) remaining -= m->challengesDone;
        }
    }
    return remaining;
}

// True as soon as one lounge musician with a cost of 0 has finished fewer than the three
// challenges a musician can hold. Band members and fired musicians are not looked at.
bool PlayerState::HasBasementMusicianWithOpenQuests() const {
    for (const MusicianRecord* m : vipLounge) {
        if (m->cost == 0 && m->challengesDone < 3) return 1;
    }
    return 0;
}

}  // namespace Tunemoor
