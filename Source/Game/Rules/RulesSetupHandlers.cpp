// Starter band, tutorial flag, energy poll and the catalogue listings.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/ReplyText.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/ScriptNames.h"

namespace Tunemoor {

namespace {

// Answers the script calls for setting up a game and for the catalogue lists: starter musicians,
// the tutorial flag, band energy, styles, genres, labels and training types. RegisterSetupHandlers
// binds each handler to its script name, and the server then calls it with the shared RulesContext
// and the call. A handler reads stats or content tables, builds one reply string from an opening,
// its entries and a closing, and sends it once. Most only read; choosing the band, setting the
// flag and listing genres can also change stats, and choosing the band replaces the musicians
// themselves.
const char* const kStarterCandidates[] = {
    "Goliath Hairjaw", "Zeke Zodiac",    "Con Kwest",   "T-Bone Rambone",  "Cass Single",
    "Kiki Steelcap",   "Cookie Tempura", "Mimi Shriek", "Hope Littlemore", "Goldy $ilver"};

// A super-genre key is available when it is empty or some genre of that
// super-genre is unlocked.
bool IsSuperGenreAvailable(const LocalScriptServer& server, const std::string& key) {
    // An empty key means the caller has no super-genre to demand, so it passes without touching
    // the table.
    if (key.empty()) return true;
    const GenreRecord* genres = GetGenreTable();
    for (int i = 0; i < GetGenreCount(); ++i) {
        const char* group = GetSuperGenre(genres[i].name);
        // Equal lengths are required before the case-blind comparison, which stops at the first
        // null character; a key with a null inside it therefore can't match a shorter group name.
        if (std::strlen(group) == key.size() && strcasecmp(group, key.c_str()) == 0 &&
            server.GetStat(GenreUnlockStat(i)) != 0)
            return true;
    }
    return false;
}

// A genre's entry in the genre list: its group, index, name and three phase
// lists. The table never changes, so every entry is written once.
const std::string& GenreListEntry(int index) {
    static const std::vector<std::string> entries = [] {
        // Built on the first call and kept for the rest of the run, with one string per row, so an
        // entry's place equals its genre index.
        std::vector<std::string> all(static_cast<size_t>(GetGenreCount()));
        const GenreRecord* genres = GetGenreTable();
        for (int i = 0; i < GetGenreCount(); ++i) {
            const GenreRecord& genre = genres[i];
            std::string& text = all[static_cast<size_t>(i)];
            AppendReplyF(text, "<value group=\"%s\" idx=\"%i\" name=\"%s\"><phases><value>",
                         GetSuperGenre(genre.name), i, genre.name);
            // The three lists are the first six, seven and eight slots of the same genre, so each
            // repeats the one before it and adds one slot. The row must have at least eight slots.
            for (int p = 0; p < 6; ++p) WritePhaseValue(text, genre.slots[p]);
            text += "</value><value>";
            for (int p = 0; p < 7; ++p) WritePhaseValue(text, genre.slots[p]);
            text += "</value><value>";
            for (int p = 0; p < 8; ++p) WritePhaseValue(text, genre.slots[p]);
            text += "</value></phases></value>";
        }
        return all;
    }();
    // The index isn't checked: it has to be from 0 to GetGenreCount() - 1, which the loop in
    // HandleListGenres ensures.
    return entries[static_cast<size_t>(index)];
}

// One "list_training_types" entry.
constexpr auto kTrainingTypeValue = JoinReplyText(
    "<value ", ReplyFields::kName, " = \"%s\" ", ReplyFields::kId, "=\"%i\" cost=\"%i\" energy_cost=\"%i\" ",
    ReplyFields::kCreativity, "=\"%i\" ", ReplyFields::kLyrics, "=\"%i\" ", ReplyFields::kMelody, "=\"%i\" ",
    ReplyFields::kRhythm, "=\"%i\" ", ReplyFields::kPolish, "=\"%i\" animation = \"%s\" />");

}  // namespace

// Writes one energy value per musician in band order. An empty band still gets a well-formed reply
// with no entries. It stands outside the unnamed namespace, so other source files can link to it,
// while HandleEnergyPoll only forwards to it.
void ReplyEnergyValues(RulesContext& context, ScriptCall& call) {
    std::string text = kReplyOpenWithResult;
    for (const MusicianRecord* m : context.player.band) WriteEnergyValue(text, *m);
    text += CloseScriptReply(true);
    call.Reply(text);
}

namespace {

void HandleEnergyPoll(RulesContext& context, ScriptCall& call) {
    ReplyEnergyValues(context, call);
}

// Looks up each fixed name in the musician templates and lists the row's own fields. A name
// without a template is passed over, so the reply can hold fewer than ten candidates.
void HandleGetStarterCandidates(RulesContext& /*context*/, ScriptCall& call) {
    std::string text = kReplyOpenWithResult;
    for (const char* name : kStarterCandidates) {
        const MusicianRecord* row = FindMusicianTemplate(name);
        if (row == nullptr) continue;
        AppendReplyF(text, "<value name=\"%s\" sprite=\"%s\" gender=\"%s\" genre=\"%s\" />",
                     row->name.c_str(), row->sprite.c_str(), row->gender.c_str(), row->genre.c_str());
    }
    text += CloseScriptReply(true);
    call.Reply(text);
}

// Frees the musicians of the current band after clearing the pointers to them, then stores the
// outcome and answers with an empty result. The band vector owns its records through raw pointers,
// so the steps before each delete must stay before it.
void HandleChooseStarterBand(RulesContext& context, ScriptCall& call) {
    std::string names[4];
    static const char* const kKeys[] = {"name1", "name2", "name3", "name4"};
    for (int i = 0; i < 4; ++i) names[i] = call.Args().GetString(kKeys[i]);

    // The old band's records go with it; no quest slot may keep pointing at
    // one of their challenges, nor the song in progress at them.
    for (MusicianRecord* m : context.player.band) {
        context.song.ForgetMusician(m);
        for (QuestRecord& q : m->challenges) {
            for (QuestRecord*& slot : context.player.challengeSlots) {
                // The challenge records live inside the musician, and a slot holds the address of
                // one. Comparing addresses finds the slots to empty, which is possible only while
                // the musician still exists.
                if (slot == &q) slot = nullptr;
            }
        }
        delete m;
    }
    // After the loop the vector still holds the deleted addresses, so it must be emptied before
    // anything walks the band again.
    context.player.band.clear();
    if (context.rules.GetStat("default_band") == 0) {
        for (const std::string& name : names) context.player.band.push_back(NewMusicianRecord(name.c_str()));
    }
    context.rules.SetStat("default_band", 1);
    // Counting comes after the band has its final content and before the save.
    context.rules.CountOwnedMusicians();
    context.rules.Save(true);
    call.Reply(std::string(kReplyOpenWithResult) + CloseScriptReply(true));
}

// Replies with the value of the named stat before and after the call. The old value must be read
// before either write; when no usable flag came, the two values are equal.
void HandleSetTutorialFlag(RulesContext& context, ScriptCall& call) {
    // Without a number there is no flag: nothing is overwritten.
    const int32_t flag = call.Args().GetInt("flag");
    const bool hasFlag = call.Args().Has("flag") && !call.Args().HasBadMember();
    const std::string stat = call.Args().GetString("stat");
    const int32_t oldValue = context.rules.GetStat(stat);
    if (hasFlag && stat == "tutorial") {
        context.rules.SetStat("tutorial", flag);
    } else if (hasFlag) {
        // Bits are added and never cleared here: a stored 5 with a flag of 2 becomes 7, and
        // sending 2 again leaves 7.
        context.rules.SetStat("tutorial2", flag | context.rules.GetStat("tutorial2"));
    }
    const int32_t newValue = context.rules.GetStat(stat);
    // The result element is written by hand because it carries attributes, hence the plain opening
    // and the false passed to the closing. The listing handlers pair the opening that includes a
    // result with true.
    std::string text = kReplyOpen;
    AppendReplyF(text, "<result old_value=\"%i\" new_value=\"%i\" stat=\"%s\" />", oldValue, newValue,
                 stat.c_str());
    text += CloseScriptReply(false);
    call.Reply(text);
}

void HandleListLyricalStyles(RulesContext& context, ScriptCall& call) {
    std::string text = kReplyOpenWithResult;
    const char* const* styles = GetLyricalThemes();
    for (int i = 0; i < kLyricalThemeCount; ++i) {
        // The same index picks the unlock stat and the name, so both must follow the order of the
        // theme table.
        if (context.rules.GetStat(ThemeUnlockStat(i)) != 0)
            AppendReplyF(text, "<val name=\"%s\"/>", styles[i]);
    }
    text += CloseScriptReply(true);
    call.Reply(text);
}

void HandleListGenres(RulesContext& context, ScriptCall& call) {
    static const std::string kPop = "unlock_genre_pop";
    static const std::string kHipHop = "unlock_genre_hip_hop";
    // An unlocked pop genre brings hip hop with it. This runs before the list is built so that the
    // same reply already shows the new genre.
    if (context.rules.GetStat(kPop) != 0 && context.rules.GetStat(kHipHop) == 0)
        context.rules.SetStat(kHipHop, 1);
    std::string text = kReplyOpenWithResult;
    for (int i = 0; i < GetGenreCount(); ++i) {
        if (context.rules.GetStat(GenreUnlockStat(i)) != 0) text += GenreListEntry(i);
    }
    text += CloseScriptReply(true);
    call.Reply(text);
}

void HandleListRecordLabels(RulesContext& context, ScriptCall& call) {
    std::string text = kReplyOpenWithResult;
    const LabelRecord* labels = GetLabelTable();
    for (int i = 0; i < GetLabelCount(); ++i) {
        const LabelRecord& label = labels[i];
        const std::string statistic = label.statistic ? label.statistic : "None";
        // "None" is also a statistic (set by quests that unlock nothing); a
        // label without a progress statistic has no progress.
        const int32_t progressValue = statistic == "None" ? 0 : context.rules.GetStat(statistic);
        // The first label is open whatever its progress. Later ones open when progress reaches
        // unlockCount: with a count of 5, progress 4 is locked and 5 is open.
        const bool locked = i >= 1 && progressValue < label.unlockCount;
        // The super-genre is what follows the first six characters of the statistic's name, so a
        // ten-character name leaves its last four. Shorter names and "None" give an empty group,
        // which IsSuperGenreAvailable accepts.
        const std::string group =
            statistic == "None" || statistic.size() < 6 ? std::string() : statistic.substr(6);
        if (!IsSuperGenreAvailable(context.rules, group)) continue;
        AppendReplyF(text, "<value name=\"%s\" is_unlocked=\"%d\" unlock_progress=\"%f\" supergenre=\"%s\"/>",
                     label.name, locked ? 0 : 1,
                     static_cast<double>(static_cast<float>(progressValue) / 7.0f), group.c_str());
    }
    text += CloseScriptReply(true);
    call.Reply(text);
}

void HandleListTrainingTypes(RulesContext& /*context*/, ScriptCall& call) {
    std::string text = kReplyOpenWithResult;
    const TrainingType* types = GetTrainingTable();
    for (int i = 0; i < GetTrainingCount(); ++i) {
        const TrainingType& t = types[i];
        // The arguments must keep the order of kTrainingTypeValue: name, eight integers starting
        // with the index, then the animation. The index doubles as the id, so reordering the
        // training table changes the ids.
        AppendReplyF(text, kTrainingTypeValue.data(), t.name, i, t.cost, t.energyCost, t.creativity, t.lyrics,
                     t.melody, t.rhythm, t.polish, t.animation);
    }
    text += CloseScriptReply(true);
    call.Reply(text);
}

}  // namespace

// The two handlers that read call.Args() are registered with kTakesArgs, the rest with kNoArgs. A
// handler that starts reading arguments needs its registration changed too.
void RegisterSetupHandlers(LocalScriptServer& server) {
    server.AddHandler(ScriptNames::kEnergyPoll, &HandleEnergyPoll, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kGetStarterCandidates, &HandleGetStarterCandidates,
                      LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kChooseStarterBand, &HandleChooseStarterBand,
                      LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kSetTutorialFlag, &HandleSetTutorialFlag, LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kListLyricalStyles, &HandleListLyricalStyles, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kListGenres, &HandleListGenres, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kListRecordLabels, &HandleListRecordLabels, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kListTrainingTypes, &HandleListTrainingTypes, LocalScriptServer::kNoArgs);
}

}  // namespace Tunemoor
