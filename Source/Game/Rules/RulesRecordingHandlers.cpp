// Recording a song: musicians put into its phases, and the phases closed
// when the work time has run.
#include <strings.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/Rules/SongScoring.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/ScriptNames.h"

namespace Tunemoor {

namespace {

// A null text contains nothing, so a role that was never set simply fails each test instead of
// reaching strstr. The match is a case-sensitive substring test, so a role with extra text around
// "guitar" still counts as guitar.
bool RecordingNameContains(const char* text, const char* part) {
    return text != nullptr && std::strstr(text, part) != nullptr;
}

// A null musician matches no name, which lets callers pass slot->musician straight from a phase
// nobody played.
bool RecordingIsNamed(const MusicianRecord* musician, const char* name) {
    return musician != nullptr && musician->name == name;
}

// The tests run in this order and the last one that matches wins.
const char* PowerStatOfRole(const char* role) {
    // Singer and rapper share mic_power, so one upgrade raises both. A role that matches no row,
    // such as "writing" or "polish", yields null and the caller keeps its factor at 1.0.
    static const struct {
        const char* part;
        const char* stat;
    } kRows[] = {{"guitar", "guitar_power"}, {"horns", "horns_power"}, {"bass", "bass_power"},
                 {"keys", "keys_power"},     {"drums", "drums_power"}, {"singer", "mic_power"},
                 {"rapper", "mic_power"},    {"dj", "decks_power"}};
    const char* stat = nullptr;
    for (const auto& row : kRows) {
        if (RecordingNameContains(role, row.part)) stat = row.stat;
    }
    return stat;
}

// Gives each role part its own bit by table position: guitar is 1, bass is 4, dj is 128. An
// unknown role gives 0, which leaves a mask unchanged when ORed in. The positions are stored in
// quest_senator_play_bits, so reordering the table would change what a stored mask means.
int32_t RoleBit(const char* role) {
    static const char* const kParts[] = {"guitar", "horns",  "bass",   "keys",
                                         "drums",  "singer", "rapper", "dj"};
    int32_t bit = 0;
    for (int i = 0; i < 8; ++i) {
        if (RecordingNameContains(role, kParts[i])) bit = 1 << i;
    }
    return bit;
}

// Returns 1, 2, 4 or 8 by table position and 0 for another genre, so ORing the result into the
// quest's mask can only add progress. As with the role bits, the order of the table must stay
// fixed.
int32_t MetalGenreBit(const char* genre) {
    static const char* const kGenres[] = {"Metal", "Alt Metal", "Speed Metal", "Death Metal"};
    for (int i = 0; i < 4; ++i) {
        if (EqualsNoCaseSameLength(kGenres[i], genre)) return 1 << i;
    }
    return 0;
}

// Counts the set bits among the low twelve; anything higher is masked off first. A mask of 0x1003
// therefore counts as 2.
int32_t RecordingLowBits(int32_t bits) {
    return std::popcount(static_cast<uint32_t>(bits) & 0xFFFu);
}

std::string MemberName(const char* format, int n) {
    // The longest name built here, "musician_id_" with a full-width int, needs 23 characters and
    // the terminator, so it fits. A longer format would be cut short by snprintf, not overflow.
    char name[32];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

// The phase members "phase_1", "phase_2", ... up to the first missing or
// empty one; the first is taken even when it is empty.
std::vector<std::string> ReadPhaseList(ScriptArgs& args) {
    std::vector<std::string> phases;
    for (int n = 1;; ++n) {
        std::string phase = args.GetString(MemberName("phase_%i", n).c_str());
        if (n > 1 && phase.empty()) break;
        phases.push_back(phase);
        // Reached with an empty phase only when n is 1. The list then holds a single empty string,
        // so callers always have at least one entry to look up.
        if (phase.empty()) break;
    }
    return phases;
}

}  // namespace

namespace {

// Works in two passes: the first resolves every phase and musician, the second charges energy,
// applies the contributions and updates quests. Keep new checks that can refuse the request in the
// first pass, since the second has no way to undo a change.
void HandleSongRecordPhases(RulesContext& context, ScriptCall& call) {
    ScriptArgs& args = call.Args();
    const std::vector<std::string> roles = ReadPhaseList(args);
    struct Entry {
        PhaseSlot* slot;
        MusicianRecord* musician;
        const char* role;  // the slot's own text
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < roles.size(); ++i) {
        // Members are numbered from 1, so roles[0], read from phase_1, is paired with
        // musician_id_1.
        const std::string idText =
            args.GetString(MemberName("musician_id_%i", static_cast<int>(i) + 1).c_str());
        PhaseSlot* slot = FindPhaseSlot(context.song, roles[i].c_str());
        // An empty id is turned into null here because atoi would make it 0 and look up a musician
        // with that id.
        MusicianRecord* musician =
            idText.empty() ? nullptr : context.player.FindMusicianById(std::atoi(idText.c_str()));
        // Checked before anything moves, so a bad entry leaves the song,
        // the energies and the statistics as they were, and is not answered.
        if (slot == nullptr || musician == nullptr) return;
        entries.push_back({slot, musician, slot->role});
    }

    const BalanceSettings* balance = BalanceSettings::GetInstance();
    context.rules.SetStat("musiciansplaying", 1);
    int32_t inspirado = 0;
    bool seenTiffany = false, seenGoliath = false, seenFunky = false, seenHunter = false;
    // The empty string stands in for a missing genre so that the genre comparisons below still get
    // a valid pointer.
    const char* genreName = context.song.genre ? context.song.genre->name : "";

    for (size_t i = 0; i < entries.size(); ++i) {
        PhaseSlot& slot = *entries[i].slot;
        MusicianRecord* musician = entries[i].musician;
        const char* role = entries[i].role;

        if (std::strcmp(role, "bass") == 0 && RecordingIsNamed(musician, "Larry Truckmouth") &&
            context.rules.GetStat("bass_skin") == 4)
            context.rules.SetQuestStat("quest_larry_usa_bass", 1);
        // These flags gather over all entries and are used after the loop, because a duet can only
        // be recognised once both musicians have been seen, and a musician in two phases must be
        // credited once.
        seenTiffany = seenTiffany || RecordingIsNamed(musician, "Tiffany Twang");
        seenGoliath = seenGoliath || RecordingIsNamed(musician, "Goliath Hairjaw");
        seenFunky = seenFunky || RecordingIsNamed(musician, "Funky Funkenstein");
        seenHunter = seenHunter || RecordingIsNamed(musician, "Hunter Braintree");

        // Taken before the cost is charged, because closing the phase penalises a start below 1.
        // The cast drops the fraction, so an energy of 0.9 is stored as 0. A musician listed twice
        // starts the second phase with what the first one left.
        slot.startEnergy = static_cast<int32_t>(musician->energy);
        musician->state = 1;
        int32_t cost = balance->energyToRecord;
        if (std::strcmp(role, "writing") == 0)
            cost = balance->energyToWrite;
        else if (std::strcmp(role, "polish") == 0)
            cost = balance->energyToPolish;
        // No lower bound: a musician who plays on empty goes below 0.
        musician->energy -= static_cast<float>(cost);

        if (RecordingIsNamed(musician, "Con Kwest") && std::strcmp(GetSuperGenre(genreName), "Urban") == 0)
            context.rules.AddQuestStat("quest_con_urban", 1);

        float factor = 1.0f;
        if (const char* power = PowerStatOfRole(role)) {
            const int32_t value = context.rules.GetStat(power);
            // Each level above 1 adds a tenth: level 1 gives 1.0, level 2 gives 1.1 and level 5
            // gives 1.4.
            factor = 1.0f + static_cast<float>(value - 1) * 0.1f;
            if (value >= 2) context.rules.SetQuestStat("quest_billy_upgrade", 1);
        }
        ApplyPhaseContribution(slot, musician, factor);

        // Inspirado is rolled once per request, and the first phase alone picks the base amount,
        // however many phases follow.
        if (i == 0) {
            int32_t base = balance->inspiradoRecord;
            if (RecordingNameContains(role, "writ"))
                base = balance->inspiradoWrite;
            else if (RecordingNameContains(role, "polish"))
                base = balance->inspiradoPolish;
            // The mask yields 0 to 3, so the result runs from base - 1 to base + 2; a base of 5
            // gives 4 to 7.
            inspirado = base + (RulesRand() & 3) - 1;
            if (context.services.model) context.services.model->AddStudioPending(inspirado);
        }

        if (RecordingNameContains(role, "guitar") && RecordingIsNamed(musician, "T-Bone Rambone") &&
            context.rules.GetStat("guitar_skin") == 3)
            context.rules.SetQuestStat("quest_tbone_britannia", 1);
        if (RecordingIsNamed(slot.musician, "Senator Slap 'n' Pluck") &&
            context.rules.IsQuestActive("quest_senator_play")) {
            // The mask remembers which roles were played, so repeating one does not raise the
            // count. With guitar and horns stored as 3, bass adds 4 to make 7, which counts as 3.
            // A count of 8 means every role in RoleBit's table.
            const int32_t bits = context.rules.GetStat("quest_senator_play_bits") | RoleBit(role);
            context.rules.SetStat("quest_senator_play_bits", bits);
            const int32_t count = RecordingLowBits(bits);
            context.rules.SetStat("quest_senator_play", count);
            if (count == 8) context.rules.SetAchievementStat("ac_monkey", 1);
        }
        // The comparisons here and below are strict, so a value of exactly 90 does not earn the
        // quest.
        if (RecordingNameContains(role, "drums") && musician->rhythm > 90)
            context.rules.SetQuestStat("quest_billy_drum_10", 1);
        if (RecordingNameContains(role, "writing") && musician->lyrics > 90)
            context.rules.SetQuestStat("quest_song_lyrics_10", 1);
        if (RecordingNameContains(role, "polish") && musician->polish > 90)
            context.rules.SetQuestStat("quest_song_polish_10", 1);
        if (context.rules.IsQuestActive("quest_boney_metal") && RecordingNameContains(role, "writing") &&
            RecordingIsNamed(musician, "Boney N")) {
            const int32_t bits = context.rules.GetStat("quest_boney_metal_bits") | MetalGenreBit(genreName);
            context.rules.SetStat("quest_boney_metal_bits", bits);
            context.rules.SetStat("quest_boney_metal", RecordingLowBits(bits));
        }
    }

    // Added whether or not a model is plugged in, as the quest counts do not depend on the
    // studio's pending counter.
    context.rules.AddQuestStat("quest_billy_inspirado", inspirado);
    if (seenTiffany) context.rules.AddQuestStat("quest_tiffany_inspirado", inspirado);
    if (seenGoliath) context.rules.AddQuestStat("quest_goliath_inspirado", inspirado);
    if (seenFunky && seenHunter) context.rules.AddQuestStat("quest_funky_duet", 1);
    call.Reply(SongResultReply(context.song));
}

// Resolves every slot before changing any, then applies the penalty, quests and score checks slot
// by slot. It works on the startEnergy that recording stored.
void HandleSongCompletePhases(RulesContext& context, ScriptCall& call) {
    const std::vector<std::string> roles = ReadPhaseList(call.Args());
    std::vector<PhaseSlot*> slots;
    for (const std::string& role : roles) {
        PhaseSlot* slot = FindPhaseSlot(context.song, role.c_str());
        // A phase the song was not prepared with has no slot to close:
        // nothing is closed and nothing is answered.
        if (slot == nullptr) return;
        slots.push_back(slot);
    }

    context.rules.SetStat("musiciansplaying", 0);
    int32_t drinks = 0;
    // The setting is the percentage that is kept, not the part removed: 40 gives a factor of 0.4.
    const float penalty = static_cast<float>(BalanceSettings::GetInstance()->zeroPenalty) / 100.0f;
    for (PhaseSlot* slot : slots) {
        if (slot->startEnergy < 1) {
            slot->total *= penalty;
            slot->creativity *= penalty;
            slot->melody *= penalty;
            slot->rhythm *= penalty;
            slot->lyrics *= penalty;
            slot->polish *= penalty;
        }
        const bool writing = strcasecmp(slot->role, "writing") == 0;
        const bool polish = strcasecmp(slot->role, "polish") == 0;
        if (writing && RecordingIsNamed(slot->musician, "Amber Velvets"))
            context.rules.AddQuestStat("quest_amber_write", 1);

        // One musician must write, play and polish the song, in that order.
        if (context.rules.IsQuestActive("quest_billy_auteur")) {
            // Read again for each slot, so several phases closed in one request can move the quest
            // forward step by step in list order.
            const int32_t v = context.rules.GetStat("quest_billy_auteur");
            if (v < 3) {
                // A phase nobody played is nobody's, not the writer's.
                const bool byWriter =
                    slot->musician != nullptr && slot->musician == FindPhaseMusician(context.song, "writing");
                // Writing sets 1, a part played by the writer sets 2, and polish by the writer at
                // 2 sets 3, which the guard above makes final. Polish in any other state resets to
                // 0. Someone else's part resets the quest only while it is at 0 or 1; at 2 it
                // changes nothing.
                if (writing)
                    context.rules.SetStat("quest_billy_auteur", 1);
                else if (polish)
                    context.rules.SetStat("quest_billy_auteur", v == 2 && byWriter ? 3 : 0);
                else if (byWriter)
                    context.rules.SetStat("quest_billy_auteur", 2);
                else if (v <= 1)
                    context.rules.SetStat("quest_billy_auteur", 0);
            }
        }

        // Scored after the penalty, so a phase started without energy can miss the 100 points it
        // would otherwise have passed.
        if (SongPointsForSlot(*slot, context.song) > 100) {
            if (RecordingIsNamed(slot->musician, "Fugu Tetsuo") &&
                RecordingNameContains(slot->role, "singer"))
                context.rules.SetQuestStat("quest_fugu_sing", 1);
            if (RecordingIsNamed(slot->musician, "Fumi Gato") && RecordingNameContains(slot->role, "singer"))
                context.rules.SetQuestStat("quest_fumi_sing", 1);
            if (RecordingIsNamed(slot->musician, "Hemlock Newheart") &&
                RecordingNameContains(slot->role, "rapper"))
                context.rules.SetQuestStat("quest_hemlock_rap", 1);
        }
        drinks += slot->drinkGiven;
    }
    // The total covers only the phases closed by this request and must match exactly: with
    // mixingdesk at 2, five drinks earn the quest, while four or six do not.
    if (drinks == context.rules.GetStat("mixingdesk") + 3)
        context.rules.SetQuestStat("quest_willie_drinks", 1);
    call.Reply(SongResultReply(context.song));
}

}  // namespace

// Both handlers read numbered members from the call, hence kTakesArgs.
void RegisterRecordingHandlers(LocalScriptServer& server) {
    server.AddHandler(ScriptNames::kSongRecordPhases, &HandleSongRecordPhases, LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kSongCompletePhases, &HandleSongCompletePhases,
                      LocalScriptServer::kTakesArgs);
}

}  // namespace Tunemoor
