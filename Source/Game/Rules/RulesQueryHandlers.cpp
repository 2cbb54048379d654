// Queries, pause and the "increment_stat" script.
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/SongTitles.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/ScriptNames.h"

namespace Tunemoor {

namespace {

// The entry whose statistic prefix + key is strictly greatest; "" when none
// is above 0.
template <typename NameAt>
std::string FavouriteOf(const LocalScriptServer& server, const char* prefix, int count, NameAt nameAt) {
    // Ties go to the earlier entry: with values 3, 5 and 5 the second one wins.
    std::string best;
    int32_t bestValue = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = nameAt(i);
        // The key must be formed as where the statistic is written; ApplyUnlock, for one, builds
        // "unlock_lyrics_" keys with the same NameToKey.
        const int32_t value = server.GetStat(prefix + NameToKey(name));
        if (value > bestValue) {
            bestValue = value;
            best = name;
        }
    }
    return best;
}

}  // namespace

namespace {

void HandleListSongs(RulesContext& context, ScriptCall& call) {
    // About 200 bytes a song: one allocation for the usual list.
    constexpr size_t kBytesPerSong = 256;
    std::string text;
    // The extra one leaves room for the envelope: ten songs reserve 11 * 256 = 2816 bytes.
    text.reserve((context.player.songs.size() + 1) * kBytesPerSong);
    // Opening and closing go in pairs: kReplyOpenWithResult with CloseScriptReply(true), and
    // kReplyOpen with CloseScriptReply(false) where the handler writes its own result element.
    text = kReplyOpenWithResult;
    for (const SongListEntry& song : context.player.songs) WriteSongValue(text, song);
    text += CloseScriptReply(true);
    call.Reply(text);
}

void HandlePauseGame(RulesContext& context, ScriptCall& call) {
    ReplyEnergyValues(context, call);
}

void HandleUnpauseGame(RulesContext& context, ScriptCall& call) {
    context.rules.MarkResumeTime();
    call.Reply(std::string(kReplyOpenWithResult) + CloseScriptReply(true));
}

void HandlePublicCheck(RulesContext& /*context*/, ScriptCall& call) {
    std::string name = call.Args().GetString("name");
    // What the reply element has room for, cut before a character that does
    // not fit whole.
    if (name.size() > kMaxPublicCheckNameBytes) {
        // Steps back while the first dropped byte is a UTF-8 continuation byte (10xxxxxx). If the
        // limit were 5 and a three-byte character took bytes 4 to 6, the cut would move from 5 to
        // 4 and drop that character whole.
        size_t cut = kMaxPublicCheckNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u) --cut;
        name.resize(cut);
    }
    std::string text = kReplyOpen;
    AppendReplyF(text, "<result name = \"%s\" />", name.c_str());
    text += CloseScriptReply(false);
    call.Reply(text);
}

void HandleGetRandomSongName(RulesContext& /*context*/, ScriptCall& call) {
    std::string genre = call.Args().GetString("genre");
    std::string style = call.Args().GetString("style");
    // The word tables are keyed in lower case.
    for (char& c : genre) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (char& c : style) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text = kReplyOpen;
    // The generated title is a temporary that lives until the end of this statement, so its
    // c_str() must not be kept for later.
    AppendReplyF(text, "<result name = \"%s\" />", SongTitleGenerator(genre, style).c_str());
    text += CloseScriptReply(false);
    call.Reply(text);
}

// Writes one attribute per purchase into a single element, such as <result inap_char_monsters="1"
// />. The value is 1 whatever number is stored, and with nothing to list the element is <result
// />.
void HandleGetPurchases(RulesContext& context, ScriptCall& call) {
    std::string text = kReplyOpen;
    text += "<result ";
    for (const auto& item : context.player.purchases) {
        // Item names become attribute names: only names that are valid XML
        // names can be listed without breaking the reply.
        bool valid = !item.first.empty() &&
                     (std::isalpha(static_cast<unsigned char>(item.first[0])) || item.first[0] == '_');
        // Once valid is false it stays false. A name such as "2x_cash" already failed on its
        // leading digit; "cash pack" fails here on the space.
        for (char c : item.first)
            valid =
                valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
        if (!valid) continue;
        text += item.first;
        text += "=\"1\" ";
    }
    text += "/>";
    text += CloseScriptReply(false);
    call.Reply(text);
}

void HandleGetMusoInfo(RulesContext& context, ScriptCall& call) {
    const std::string idText = call.Args().GetString("id");
    // Text that is not a number becomes 0 in atoi, so it is looked up as id 0.
    const MusicianRecord* m = context.player.FindMusicianById(std::atoi(idText.c_str()));
    // No such musician: the same element, every value empty.
    if (m == nullptr) {
        std::string text = kReplyOpen;
        text += "<result fave=\"\" gender=\"\" genre=\"\" />";
        text += CloseScriptReply(false);
        call.Reply(text);
        return;
    }
    // The order of the rows settles ties: with 4 for bass and 4 for guitar, bass is the favourite,
    // as only a strictly higher count replaces it. If no count is above 0, the favourite stays
    // empty.
    static const struct {
        MusicianRoleCounter counter;
        const char* name;
    } kScan[] = {{kRoleCountBass, "bass"},     {kRoleCountGuitar, "guitar"}, {kRoleCountDrums, "drums"},
                 {kRoleCountSinger, "singer"}, {kRoleCountRapper, "rapper"}, {kRoleCountKeys, "keys"},
                 {kRoleCountHorns, "horns"},   {kRoleCountDj, "dj"},         {kRoleCountWriting, "writing"},
                 {kRoleCountPolish, "polish"}};
    const char* fave = "";
    int32_t best = 0;
    for (const auto& role : kScan) {
        if (m->roleCounts[role.counter] > best) {
            best = m->roleCounts[role.counter];
            fave = role.name;
        }
    }
    std::string text = kReplyOpen;
    AppendReplyF(text, "<result fave=\"%s\" gender=\"%s\" genre=\"%s\" />", fave, m->gender.c_str(),
                 m->genre.c_str());
    text += CloseScriptReply(false);
    call.Reply(text);
}

void HandleGetPlayerInfo(RulesContext& context, ScriptCall& call) {
    const std::string faveLabel =
        FavouriteOf(context.rules, "unlock_label_", GetLabelCount(), [](int i) { return LabelAt(i); });
    const std::string faveGenre =
        FavouriteOf(context.rules, "unlock_genre_", GetGenreCount(), [](int i) { return GenreAt(i)->name; });
    const std::string faveStyle =
        FavouriteOf(context.rules, "unlock_lyrics_", kLyricalThemeCount, [](int i) { return ThemeAt(i); });
    // A lower chart position is better, so the search starts high and goes down. If no song has
    // been above position 1000, the reply gives 1000 with an empty name.
    int32_t highChart = 1000;
    std::string highChartName;
    // Only sales above 1000 count: with a best of 900, the reply gives 1000 and an empty name. On
    // equal values, here and for the chart, the earlier song in the list stays.
    int32_t highSales = 1000;
    std::string highSalesName;
    for (const SongListEntry& song : context.player.songs) {
        if (song.chartHighest < highChart) {
            highChart = song.chartHighest;
            highChartName = song.name;
        }
        if (song.sales > highSales) {
            highSales = song.sales;
            highSalesName = song.name;
        }
    }
    std::string text = kReplyOpen;
    AppendReplyF(text,
                 "<result fave_label=\"%s\" fave_genre=\"%s\" fave_style=\"%s\" high_chart=\"%i\" "
                 "high_chart_name=\"%s\" high_sales=\"%i\" high_sales_name=\"%s\" />",
                 faveLabel.c_str(), faveGenre.c_str(), faveStyle.c_str(), highChart, highChartName.c_str(),
                 highSales, highSalesName.c_str());
    text += CloseScriptReply(false);
    call.Reply(text);
}

// The challenge flag decides where the change goes: to the quest statistic when set, otherwise to
// the plain one.
void HandleIncrementStat(RulesContext& context, ScriptCall& call) {
    const std::string stat = call.Args().GetString("stat");
    const int32_t delta = call.Args().GetInt("delta");
    const bool challenge = call.Args().GetBool("challenge");
    if (challenge) {
        context.rules.AddQuestStat(stat, delta);
    } else {
        context.rules.AddStat(stat, delta);
    }
    // Spending "inspirado" also counts towards an achievement, as a positive amount: a delta of
    // -40 adds 40. INT32_MIN has no positive counterpart in 32 bits and negating it would
    // overflow, so INT32_MAX is used. This happens with either setting of the challenge flag.
    if (stat == "inspirado" && delta < 0)
        context.rules.AddAchievementStat("ac_inspirado_350", delta == INT32_MIN ? INT32_MAX : -delta);
    call.Reply(std::string(kReplyOpenWithResult) + CloseScriptReply(true));
}

}  // namespace

void RegisterQueryHandlers(LocalScriptServer& server) {
    // This script has a table entry but no function behind it. The null handler belongs with
    // kNoReply, so the two must change together.
    server.AddHandler(ScriptNames::kSongCompleteRecording, nullptr, LocalScriptServer::kNoReply);
    // Handlers that read call.Args() are added with kTakesArgs; keep the flag in step when a
    // handler starts or stops reading arguments.
    server.AddHandler(ScriptNames::kPublicCheck, &HandlePublicCheck, LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kGetRandomSongName, &HandleGetRandomSongName,
                      LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kListSongs, &HandleListSongs, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kPauseGame, &HandlePauseGame, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kUnpauseGame, &HandleUnpauseGame, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kGetPurchases, &HandleGetPurchases, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kGetMusoInfo, &HandleGetMusoInfo, LocalScriptServer::kTakesArgs);
    server.AddHandler(ScriptNames::kGetPlayerInfo, &HandleGetPlayerInfo, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kIncrementStat, &HandleIncrementStat, LocalScriptServer::kTakesArgs);
}

}  // namespace Tunemoor
