// Training and energy drinks: a training spends cash and energy and raises
// the five attributes in steps the training animation plays back; a drink
// refills a musician during a song.
#include <strings.h>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Rules/BandPhase.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/ReplyText.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/ScriptNames.h"
#include "Source/Game/State/SaveCodecs.h"

namespace Tunemoor {

namespace {

// Handles the two script calls that change a musician between or during songs: a training and an
// energy drink. Both read the musician's id as text and give up without a reply if the player has
// no such musician. A training rolls all five attributes through ApplyTrainingGain, leaves the
// animation steps in the rules' gains array, then moves quests and costs before it replies and
// saves. A drink refills energy, counts towards quests and marks the phase's slot. The reply is
// built after the musician has changed, so it carries the new values.
constexpr int kGainSteps = 6;
enum Attribute { kLyrics = 0, kCreativity = 1, kMelody = 2, kRhythm = 3, kPolish = 4 };

// Null equals nothing here, not even another null.
bool SameText(const char* a, const char* b) {
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

// One attribute's training roll; returns whether it levelled up.
bool ApplyTrainingGain(int32_t& value, int32_t gain, int32_t energyCost, int32_t* steps) {
    // Two rolls of 0 to 9 plus 15 give 15 to 33, so x runs from 0.6 to 1.32 and middling values
    // are the most frequent.
    float x = static_cast<float>(RulesRand() % 10 + RulesRand() % 10 + 15) / 25.0f;
    const int32_t softCap = energyCost == 3 ? 100 : energyCost == 4 ? 150 : 200;
    // Above the soft cap the gain shrinks the further the value goes: at 130 with an energy cost
    // of 3 the factor is 0.9 - 30 / 150 = 0.7.
    if (value > softCap) x *= 0.9f - static_cast<float>(value - softCap) / 150.0f;
    int32_t increase = static_cast<int32_t>(static_cast<float>(gain) * 7.0f * x + 0.5f);
    // A positive gain raises the attribute by at least 1 after rounding, unless the ceiling below
    // forbids it.
    if (gain > 0 && increase < 1) increase = 1;
    // One training adds at most 20 and never lifts a value past 199: from 195 at most 4 remain.
    // The next line turns a negative remainder into 0.
    increase = std::min(increase, std::min<int32_t>(20, 199 - value));
    if (increase < 0) increase = 0;
    const int32_t stepCount = std::min(energyCost, kGainSteps);
    // Differences of running totals spread the increase evenly without losing the remainders: 10
    // over a cost of 4 gives 2, 3, 2, 3. With a cost of 0 the loop does not run, so nothing is
    // divided.
    for (int32_t i = 0; i < stepCount; ++i)
        steps[i] = increase * (i + 1) / energyCost - increase * i / energyCost;
    // Levels are tens rounded up: 1 to 10 is level 1 and 11 to 20 is level 2.
    const int32_t oldLevel = (value + 9) / 10;
    value += increase;
    // Above 190 every training counts as a level up, since no higher level can be reached.
    return (value + 9) / 10 != oldLevel || value > 190;
}

int CountTrainingBits(int32_t bits, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i) n += (bits >> i) & 1;
    return n;
}

// A decimal id given as text; false for anything else.
bool ParseId(const std::string& text, int32_t& out) {
    // The ten characters include a minus sign, so the longest negative ids are refused.
    if (text.empty() || text.size() > 10) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be consumed, so "12a" fails. The range test matters where long is 64
    // bits: ten digits can exceed what out holds.
    if (*end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

// The musician an energy drink was given to.
constexpr auto kEnergyDrinkValue =
    JoinReplyText("<value ", ReplyFields::kId, " =\"%i\" ", ReplyFields::kEnergy, "=\"%i\" ",
                  ReplyFields::kState, "=\"%i\" ", ReplyFields::kDrink, "=\"1\" />");

}  // namespace

namespace {

void HandleTrain(RulesContext& context, ScriptCall& call) {
    const std::string idText = call.Args().GetString("musician_id");
    const std::string actionText = call.Args().GetString("action");
    int32_t id = 0, action = 0;
    // The lookup runs only when the text parsed, so a malformed id does not fall back to musician
    // 0.
    MusicianRecord* musician = ParseId(idText, id) ? context.player.FindMusicianById(id) : nullptr;
    // A musician or training the lists never showed: nothing changes and
    // nothing is answered.
    if (musician == nullptr || !ParseId(actionText, action) || action < 0 || action >= GetTrainingCount())
        return;
    const TrainingType& training = GetTrainingTable()[action];
    const std::string& name = musician->name;

    int32_t* const gains = context.rules.GetTrainingGains();
    // The array is shared between trainings, and a training writes only as many steps per
    // attribute as its energy cost. Without clearing, steps from an earlier one would remain.
    std::fill(gains, gains + LocalScriptServer::kTrainingGainCount, 0);
    AnalyticsReporter::GetInstance().TrackEnergyEvent(-training.energyCost, 0);
    context.rules.AddStat("analytics_song_training_count", 1);
    context.rules.AddStat("analytics_training_count", 1);

    struct Roll {
        int32_t* value;
        int32_t gain;
    };
    // The order must match Attribute: the loop index becomes the bit in levelBits and the offset
    // into the gains, and later code reads levelled and rolls by those constants.
    const Roll rolls[5] = {{&musician->lyrics, training.lyrics},
                           {&musician->creativity, training.creativity},
                           {&musician->melody, training.melody},
                           {&musician->rhythm, training.rhythm},
                           {&musician->polish, training.polish}};
    bool levelled[5] = {};
    int32_t levelBits = 0;
    for (int i = 0; i < 5; ++i) {
        // The value is changed in place on the musician. Each attribute owns six consecutive
        // steps, so rhythm, index 3, starts at 18. An attribute with no gain is rolled too and can
        // still report a level up if it is above 190.
        levelled[i] = ApplyTrainingGain(*rolls[i].value, rolls[i].gain, training.energyCost, &gains[i * 6]);
        if (levelled[i]) levelBits |= 1 << i;
    }

    context.rules.SetAchievementStat("ac_num_training", context.rules.GetStat("ac_num_training") + 1);
    context.rules.AddQuestStat("quest_num_training", 1);

    struct LevelQuest {
        const char* musician;
        const char* quest;
        const char* bits;
    };
    for (const LevelQuest& q :
         {LevelQuest{"Melanie Cholia", "quest_melanie_level_up", "quest_melanie_level_up_bits"},
          LevelQuest{"Cherry Banshee", "quest_cherry_level_up", "quest_cherry_level_up_bits"}}) {
        if (name != q.musician || !context.rules.IsQuestActive(q.quest)) continue;
        // Level ups gather over several trainings: lyrics first (1) and rhythm later (8) give 9,
        // which counts as 2 attributes. Raising the same attribute again adds nothing.
        const int32_t bits = context.rules.GetStat(q.bits) | levelBits;
        context.rules.SetStat(q.bits, bits);
        context.rules.SetQuestStat(q.quest, CountTrainingBits(bits, 5));
    }
    if (levelled[kLyrics] && name == "Nora Dust") context.rules.SetQuestStat("quest_nora_lyrics", 1);
    if (levelled[kLyrics] && name == "Screechy Diva") context.rules.SetQuestStat("quest_screechy_lyrics", 1);
    if (levelled[kPolish] && name == "One-eyed Willie") context.rules.SetQuestStat("quest_willie_polish", 1);
    if (levelled[kPolish]) context.rules.SetQuestStat("quest_billy_polish", 1);
    context.rules.AddQuestStat("quest_billy_mega_train", 1);
    if (name == "Trashy Wortleberry" && SameText(training.name, "PhD in Awesomeness"))
        context.rules.SetQuestStat("quest_trashy_train", 1);
    if (name == "Yeti Vedder" && SameText(training.name, "Travel to the Future"))
        context.rules.SetQuestStat("quest_yeti_future", 1);
    if (name == "Goldy $ilver") context.rules.AddQuestStat("quest_train_goldy", 1);
    if (name == "Vlad the Inhaler") context.rules.AddQuestStat("quest_vlad_train", 1);

    // Energy stops at 0 when the training costs more than the musician has left.
    musician->energy = std::max(0.0f, musician->energy - static_cast<float>(training.energyCost));

    context.rules.SpendCash(training.cost);
    const int32_t spentBefore = context.rules.GetStat("total_cash_spent_training");
    // The sum stays in 64 bits so that the threshold test below sees the true total; only the
    // stored statistic is capped.
    const int64_t spentNow = static_cast<int64_t>(spentBefore) + training.cost;
    context.rules.SetStat("total_cash_spent_training",
                          static_cast<int32_t>(std::min<int64_t>(spentNow, INT32_MAX)));
    // True only for the training that crosses the mark, as with 1990000 + 15000. Later trainings
    // start at or above it and skip the block.
    if (spentBefore < 2000000 && spentNow >= 2000000) {
        // The snapshot comes before the unlock statistic is set and the report after it, so the
        // two bracket the change.
        context.rules.SnapshotTrainingUnlocks();
        context.rules.SetStat("unlock_write_a_hit_musical", 1);
        context.rules.ReportTrainingUnlocks();
    }

    std::string element;
    // Written only now because the element must show the attributes and energy after the training.
    WriteMusicianResult(element, *musician);
    const std::string text = kReplyOpenWithResult + element + CloseScriptReply(true);

    struct TrainQuest {
        const char* musician;
        const char* training;  // null: any training with the gain below
        int gainAttribute;
        const char* quest;
    };
    static const TrainQuest kTable2[] = {
        {"Goliath Hairjaw", nullptr, kMelody, "quest_goliath_train"},
        {"Zeke Zodiac", "Watch a Rockumentary", -1, "quest_zeke_train"},
        {"Con Kwest", "Make a Mix Tape", -1, "quest_con_train"},
        {"T-Bone Rambone", nullptr, kCreativity, "quest_tbone_train"},
        {"Cass Single", nullptr, kPolish, "quest_cass_train"},
        {"Kiki Steelcap", nullptr, kRhythm, "quest_kiki_train"},
        {"Cookie Tempura", "Sing in the Shower", -1, "quest_cookie_train"},
        {"Mimi Shriek", nullptr, kLyrics, "quest_mimi_train"},
        {"Hope Littlemore", "Go to a Festival", -1, "quest_hope_train"},
        {"Goldy $ilver", "Hit the Club", -1, "quest_goldy_train"},
        {"Doobie Bowser MC", "Jamaican Holiday", -1, "quest_doobie_jamaica"},
        {"Spaceface Face-Face", "Travel into Space", -1, "quest_spaceface_space"},
        {"Hunter Braintree", "Music Theory Lessons", -1, "quest_hunter_train"},
        {"Tyler Tightslacks", "Alien Experiments", -1, "quest_tyler_train"},
    };
    for (const TrainQuest& q : kTable2) {
        if (name != q.musician) continue;
        // A row that names a training is matched by that name, and its -1 is never used as an
        // index. A row without one needs a positive gain in its attribute, whatever the roll gave.
        const bool holds =
            q.training != nullptr ? SameText(training.name, q.training) : rolls[q.gainAttribute].gain > 0;
        if (holds) context.rules.SetQuestStat(q.quest, 1);
    }

    static const char* const kTable3[][2] = {{"Fax Feedback", "quest_fax_train20"},
                                             {"Papa Brandnewbag", "quest_papa_train20"},
                                             {"Wendy Wah", "quest_wendy_train20"},
                                             {"Harriet Blaze", "quest_harriet_train20"},
                                             {"Jean-Pierre St.Woof", "quest_jp_train20"}};
    // Counts the attributes above 190, from 0 to 5. This is the full total each time, so the quest
    // statistic is set and not added to.
    int32_t mastered = 0;
    for (const Roll& r : rolls) mastered += *r.value > 190;
    for (const auto& row : kTable3)
        if (name == row[0]) context.rules.SetQuestStat(row[1], mastered);

    call.Reply(text);
    context.rules.Save(true);
}

void HandleEnergyDrink(RulesContext& context, ScriptCall& call) {
    const std::string phase = call.Args().GetString("phase");
    const std::string idText = call.Args().GetString("musician_id");
    int32_t id = 0;
    MusicianRecord* musician = ParseId(idText, id) ? context.player.FindMusicianById(id) : nullptr;
    // No such musician: nothing changes and nothing is answered.
    if (musician == nullptr) return;
    // Energy is set to full whatever was left, so a drink for a rested musician is still used up.
    musician->energy = kFullEnergy;
    context.rules.SetAchievementStat("ac_num_drinks", context.rules.GetStat("ac_num_drinks") + 1);
    context.rules.AddEnergyDrinks(-1, 4);

    context.rules.AddQuestStat("quest_num_drinks", 1);
    context.rules.AddQuestStat("quest_zeke_drinks", 1);
    const std::string& name = musician->name;
    // Saturn Cat's quest wants drinks during one song: none count between songs.
    const bool betweenSongs =
        context.services.model != nullptr && context.services.model->GetPhase() == kPhaseIdle;
    // Without a game model betweenSongs is false, so the drink counts.
    if (name == "Saturn Cat" && !betweenSongs) context.rules.AddQuestStat("quest_saturncat_drinks", 1);
    if (name == "Wendy Wah") context.rules.AddQuestStat("quest_wendy_drinks", 1);
    if (name == "Jolene Jay") context.rules.AddQuestStat("quest_jolene_drinks", 1);
    if (name == "Tootin' Carmen") context.rules.AddQuestStat("quest_carmen_drinks", 1);
    // Written only while that quest is active; CompleteQuest reads this statistic to fill the
    // second and third quest slots.
    context.rules.SetQuestStat("quest_rest_100", 1);

    // A phase without a slot in the song is skipped, and the drink still counts.
    if (PhaseSlot* slot = FindPhaseSlot(context.song, phase.c_str())) slot->drinkGiven = 1;

    std::string text = kReplyOpenWithResult;
    // The arguments must follow the order of the placeholders in kEnergyDrinkValue: id, energy,
    // state. Energy is a float and needs the cast to fit its %i.
    AppendReplyF(text, kEnergyDrinkValue.data(), musician->spriteId, static_cast<int32_t>(musician->energy),
                 musician->state);
    text += CloseScriptReply(true);
    call.Reply(text);
}

}  // namespace

// Both handlers are registered as taking arguments because they read their input through
// call.Args().
void RegisterTrainingHandlers(LocalScriptServer& server) {
    server.AddHandler(ScriptNames::kTrain, &HandleTrain, LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kEnergyDrink, &HandleEnergyDrink, LocalScriptServer::kTakesArgs);
}

}  // namespace Tunemoor
