// Song creation: a new song in progress, its settings and its name.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/ScriptNames.h"

namespace Tunemoor {

namespace {

// The lyrical theme entry named ignoring case, at its exact length; null when
// there is none.
const char* FindLyricalStyle(const std::string& name) {
    // The result points into the theme table, not at the caller's text. HandleSetSongSettings can
    // therefore keep it in the song after its argument strings are gone, and the song gets the
    // table's spelling.
    for (int i = 0; i < kLyricalThemeCount; ++i) {
        const char* theme = ThemeAt(i);
        if (std::strlen(theme) == name.size() && strcasecmp(theme, name.c_str()) == 0) return theme;
    }
    return nullptr;
}

// Matches like FindLyricalStyle. The caller accepts null here: an unknown label leaves the song
// without one, whereas an unknown genre or style stops the call.
const LabelRecord* FindRecordLabel(const std::string& name) {
    const LabelRecord* labels = GetLabelTable();
    for (int i = 0; i < kLabelCount; ++i) {
        if (std::strlen(labels[i].name) == name.size() && strcasecmp(labels[i].name, name.c_str()) == 0)
            return &labels[i];
    }
    return nullptr;
}

void ReplySongResult(ScriptCall& call, const SongWork& song) {
    call.Reply(SongResultReply(song));
}

}  // namespace

namespace {

// Starts the song over from a clean state. The id is the number of songs the player has, so with
// 12 songs the new one gets 12; it must be set after Reset.
void HandleAddSong(RulesContext& context, ScriptCall& call) {
    context.song.Reset();
    context.song.id = static_cast<int32_t>(context.player.songs.size());
    ReplySongResult(call, context.song);
    if (context.rules.GetStat("ac_inspirado_350") < 350) context.rules.SetStat("ac_inspirado_350", 0);
}

void HandleSetSongSettings(RulesContext& context, ScriptCall& call) {
    ScriptArgs& args = call.Args();
    const std::string name = args.GetString("name");
    const std::string genreName = args.GetString("genre");
    const std::string labelName = args.GetString("record_label");
    const std::string styleName = args.GetString("lyrical_style");

    // The phases, the match and the quest checks all need a genre and a
    // style: without them the song is left as it was, and nothing is answered.
    const GenreRecord* genre = FindGenre(genreName.c_str());
    const char* style = FindLyricalStyle(styleName);
    if (genre == nullptr || style == nullptr) return;

    context.song.name = name;
    context.song.genre = genre;
    context.song.label = FindRecordLabel(labelName);
    context.song.style = style;
    context.song.chartType = context.rules.GetStat("chart_type");
    // Chart type 3 serves a single song: this one keeps the 3 it has just read, and the stat drops
    // to 2 for the next.
    if (context.song.chartType == 3) context.rules.SetStat("chart_type", 2);

    const int32_t bandSize = static_cast<int32_t>(context.player.band.size());
    // The mixing desk and the band size both limit the performers, and two more phases are added.
    // With mixingdesk 1 and six musicians, min(4, 6) + 2 gives 6 phases; with three musicians it
    // is 5. The table's slot count is the ceiling.
    const int32_t phases =
        std::min(std::min(context.rules.GetStat("mixingdesk") + 3, bandSize) + 2, int32_t{kGenreRoleSlots});
    // Clearing comes first, as it would otherwise wipe the role and definition set after it. Slots
    // past the phase count aren't touched.
    for (int32_t k = 0; k < phases; ++k) {
        PhaseSlot& slot = context.song.slots[k];
        slot.Clear();
        slot.role = genre->slots[k].role;
        slot.definition = &genre->slots[k];
    }

    if (GetGenreThemeRating(genre->name, style) == 3) {
        context.rules.AddQuestStat("quest_lyrics_" + NameToKey(genre->name), 1);
        context.rules.AddQuestStat("quest_genre_" + NameToKey(style), 1);
    }
    if (strcasecmp(style, "Boasting") == 0) context.rules.AddQuestStat("quest_boasting_3", 1);
    ReplySongResult(call, context.song);
}

// Changes only the name and answers with the whole song, like the other song calls.
void HandleSetSongName(RulesContext& context, ScriptCall& call) {
    const std::string name = call.Args().GetString("name");
    context.song.name = name;
    ReplySongResult(call, context.song);
}

}  // namespace

// Adding a song reads no arguments; the other two do and are registered accordingly.
void RegisterSongHandlers(LocalScriptServer& server) {
    server.AddHandler(ScriptNames::kAddSong, &HandleAddSong, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kSetSongSettings, &HandleSetSongSettings, LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kSetSongName, &HandleSetSongName, LocalScriptServer::kTakesArgs);
}

}  // namespace Tunemoor
