// A song released into the player's song list, and paid for when its chart
// run is over: cash, fame, royalties and the rewards of a number one.
#include <strings.h>

#include <bit>
#include <cstring>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/ScriptNames.h"

namespace Tunemoor {

namespace {

// A song may have no label, so null is accepted and matches nothing.
bool ReleaseNameIsNoCase(const char* text, const char* name) {
    return text != nullptr && EqualsNoCaseSameLength(text, name);
}

// Changes only the ASCII letters A to Z and does not depend on the locale; every other byte is
// kept as it is.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

namespace {

// Updates the unlock counts, files the song in the player's list, replies, and then settles the
// quests that depend on the finished song. The final save comes last so that it covers the changes
// made after the reply as well.
void HandleSongReleased(RulesContext& context, ScriptCall& call) {
    // The song list entry needs a genre and a style to name: a song never
    // set up is not filed, and nothing is answered.
    if (context.song.genre == nullptr || context.song.style == nullptr) return;
    const char* genre = context.song.genre->name;
    const char* style = context.song.style;
    // Null when the song has no label. The label unlock is then skipped, and the label comparisons
    // further down all fail.
    const char* label = context.song.label ? context.song.label->name : nullptr;
    const std::string super = GetSuperGenre(genre);

    int32_t performers = 0;
    for (int k = 2; k < kGenreRoleSlots; ++k) performers += context.song.slots[k].musician != nullptr;
    // The reported change is -2 for each filled slot from index 2 up, plus a fixed -2: three
    // performers give -8, and none gives -2.
    AnalyticsReporter::GetInstance().TrackEnergyEvent(-2 * performers - 2, 1);

    // These counts are raised before the totals below are taken, so that the song being released
    // is included in them.
    context.rules.AddStat("unlock_genre_" + NameToKey(genre), 1);
    context.rules.AddStat("unlock_lyrics_" + NameToKey(style), 1);
    if (label) context.rules.AddStat("unlock_label_" + NameToKey(label), 1);
    context.rules.AddQuestStat("quest_num_songs", 1);

    int32_t maxGenre = 0, genres = 0, styles = 0;
    for (int i = 0; i < GetGenreCount(); ++i) {
        // One is taken off because a stat of 1 counts as no songs yet: 4 gives 3, and 1 gives 0,
        // which does not add to the number of genres. The style test of at least 2 below follows
        // the same rule.
        const int32_t v = context.rules.GetStat(GenreUnlockStat(i)) - 1;
        if (v > maxGenre) maxGenre = v;
        if (v > 0) ++genres;
    }
    for (int i = 0; i < kLyricalThemeCount; ++i) styles += context.rules.GetStat(ThemeUnlockStat(i)) >= 2;
    context.rules.SetAchievementStat("ac_max_genre", maxGenre);
    context.rules.SetAchievementStat("ac_num_genres", genres);
    context.rules.SetAchievementStat("ac_num_styles", styles);
    context.rules.AddQuestStat("quest_num_" + NameToKey(genre), 1);
    context.rules.AddQuestStat("quest_num_super_" + NameToKey(super), 1);

    SongListEntry entry = MakeSongListEntry(context.song);
    // Despite the member's name, this holds units sold, not money. HandleSongSalesFinished reads
    // it back as units and applies the player's share to it.
    entry.cash = context.song.unitsSold;
    entry.fame = context.song.fame;
    // The song must be in the list before the size checks below, so that the sixth release sees a
    // size of 6. Growing the vector can move its elements, so pointers to older entries do not
    // survive this line.
    context.player.songs.push_back(entry);

    static const struct {
        size_t count;
        const char* unlock;
    } kSongCountUnlocks[] = {{6, "unlock_nightaxe"},
                             {10, "unlock_the_tinkler"},
                             {20, "unlock_technical_specials"},
                             {30, "unlock_stinger"},
                             {40, "unlock_stildgenz_hollows"}};
    for (const auto& row : kSongCountUnlocks) {
        // Tested for equality, so an unlock is set by the release that brings the list to exactly
        // that size and a longer list does not set it again.
        if (context.player.songs.size() == row.count) context.rules.SetStat(row.unlock, 1);
    }
    // Written only while the stat is 0, so a higher value already stored there is not put back to
    // 1.
    if (ReleaseNameIsNoCase(genre, "Brit Pop") && context.rules.GetStat("unlock_shadow_man") == 0)
        context.rules.SetStat("unlock_shadow_man", 1);
    if (ReleaseNameIsNoCase(genre, "Techno") && context.rules.GetStat("unlock_rainbow_spinners") == 0)
        context.rules.SetStat("unlock_rainbow_spinners", 1);
    context.rules.AddStat("total_" + Lower(super), 1);
    if (ReleaseNameIsNoCase(genre, "dance")) context.rules.AddAchievementStat("ac_num_dance", 1);
    if (ReleaseNameIsNoCase(genre, "jpop")) context.rules.AddAchievementStat("ac_num_jpop", 1);

    // The reply's receiver may start the next song; what follows reads the
    // released one.
    const SongTotals totals = SongAttributeTotals(context.song);
    const int32_t chartType = context.song.chartType;
    const int32_t chartHighest = context.song.chartHighest;
    const size_t solos = context.song.challenges.size();
    const std::string name = context.song.name;
    call.Reply(SongResultReply(context.song));

    if (ReleaseNameIsNoCase(genre, "Dub Step") && totals.polish >= 150)
        context.rules.SetQuestStat("quest_fax_platinum", 1);
    if (ReleaseNameIsNoCase(label, "Jelly Roll Jazz")) context.rules.SetQuestStat("quest_papa_platinum", 1);
    if (ReleaseNameIsNoCase(label, "Split Lip Records")) {
        context.rules.SetQuestStat("quest_sticky_platinum", 1);
        context.rules.SetQuestStat("quest_edgar_splitlip", 1);
    }
    if (std::strcmp(genre, "Electro Pop") == 0 && ReleaseNameIsNoCase(label, "Overfed Anthem Corp."))
        context.rules.SetQuestStat("quest_willie_platinum", 1);
    // Chart type 3 leaves this quest alone. Type 2 with a best place from 1 to 10 adds one; every
    // other result goes to the reset call, including a type 2 song whose best place is 0 or below.
    if (chartType != 3) {
        if (chartType == 2 && chartHighest >= 1 && chartHighest <= 10)
            context.rules.AddQuestStat("quest_global_10_3", 1);
        else
            context.rules.SetQuestStatIfBelow("quest_global_10_3", 0, 3);
    }
    if (context.rules.IsQuestActive("quest_song_labels") && context.rules.GetStat("quest_song_labels") < 5) {
        static const char* const kLabels[] = {
            "Self publish",     "Split Lip Records",      "Rock Monster Records", "Shadow Forged Metal",
            "Big Money Beats",  "Sub-Subterranean Music", "Six Billion Sounds",   "Jelly Roll Jazz",
            "Dusty Boot Tunes", "Overfed Anthem Corp."};
        // Stays 0 for a missing or unlisted label. The stored mask and its count then come out
        // unchanged, since 0 neither repeats nor adds a label.
        int32_t bit = 0;
        for (int i = 0; i < 10; ++i) {
            if (ReleaseNameIsNoCase(label, kLabels[i])) bit = 1 << i;
        }
        const int32_t old = context.rules.GetStat("quest_song_labels_bits");
        // A repeated label starts the count again.
        const int32_t bits = (old & bit) ? bit : (old | bit);
        context.rules.SetStat("quest_song_labels_bits", bits);
        context.rules.SetStat("quest_song_labels", std::popcount(static_cast<uint32_t>(bits) & 0xFFFu));
    }
    if (solos == 6) context.rules.SetAchievementStat("ac_six_solos", 1);
    if (strcasecmp(name.c_str(), "achievement") == 0) context.rules.SetAchievementStat("ac_achievement", 1);
    context.rules.Save(true);
}

// Finds the filed song by id, pays the player's share, applies fame and chart rewards, replies,
// and may then set up royalties for the rest. All the refusals come before the first payment.
void HandleSongSalesFinished(RulesContext& context, ScriptCall& call) {
    ScriptArgs& args = call.Args();
    const bool hasIndex = args.Has("index");
    const int32_t index = args.GetInt("index");
    SongListEntry* entry = nullptr;
    for (SongListEntry& song : context.player.songs) {
        // The loop does not stop at a match, so if two entries shared an id the later one would be
        // used.
        if (song.id == index) entry = &song;
    }
    // No song of that id: nothing is paid and nothing is answered.
    if (!hasIndex || args.HasBadMember() || entry == nullptr) return;
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    // The part paid at once; the rest goes to royalties. With a royalty percentage of 25 the share
    // is 0.75, so 1000 units pay 750 now.
    const float share = static_cast<float>(100 - balance->royaltyPercentage) / 100.0f;
    // Done before the royalty check near the end, so the song with id 2 can already leave
    // royalties itself.
    if (entry->id == 2) context.rules.SetStat("royalties_active", 1);
    // Paid on the release units the song's release filed.
    const int32_t units = entry->cash;
    const float earned = share * static_cast<float>(units);
    context.rules.AddEarnedCash(static_cast<int32_t>(earned), 1);
    // Compares the amount before it was truncated for payment, and exactly 200000 is not enough.
    if (earned > 200000.0f) context.rules.SetQuestStat("quest_song_platinum", 1);

    int32_t fame = context.rules.GetStat("fame") + entry->fame;
    context.rules.SetAchievementStat("fame", fame);
    // Total fame is held at 0 or above: 50 with a change of -80 gives -30, which is replaced by 0.
    // The quest line below uses the corrected total, while quest_billy_fans gets the song's own
    // change, negative or not.
    if (fame < 0) context.rules.SetAchievementStat("fame", fame = 0);
    context.rules.SetQuestStat("quest_senator_fans", fame);
    context.rules.AddQuestStat("quest_billy_fans", entry->fame);
    if (entry->critical) context.rules.AddEnergyDrinks(1, 3);

    // The thresholds are independent tests, so a song with 20000 fame earns all three quests at
    // once.
    if (entry->fame >= 8000) context.rules.SetQuestStat("quest_tiffany_fans", 1);
    if (entry->fame >= 12000) context.rules.SetQuestStat("quest_dj_fans", 1);
    if (entry->fame >= 20000) context.rules.SetQuestStat("quest_harriet_fans", 1);
    if (entry->fame >= 4000 && entry->style == "Monsters")
        context.rules.SetQuestStat("quest_tracy_monsters", 1);

    if (entry->chartHighest == 1) {
        context.rules.AddAchievementStat("ac_num_number_ones", 1);
        // Marks the song's trophy and reports the training and hire counts gathered so far. The
        // counts are cleared only after the report has read them, so the next chart starts again
        // from zero.
        auto chartComplete = [&context, entry](char chart) {
            entry->trophy = 1;
            AnalyticsReporter::GetInstance().TrackChartComplete(
                chart, context.rules.GetStat("analytics_training_count"),
                context.rules.GetStat("analytics_hire_count"));
            context.rules.SetStat("analytics_training_count", 0);
            context.rules.SetStat("analytics_hire_count", 0);
        };
        switch (entry->chartType) {
            case 0:
                // Must run before chart_type is set below, since the old value is what shows that
                // this chart had not yet been completed.
                if (context.rules.GetStat("chart_type") == 0) chartComplete('L');
                context.rules.SetAchievementStat("ac_local_number_one", 1);
                context.rules.SetStat("chart_type", 1);
                context.rules.SetStat("trophy_1", 1);
                context.rules.SnapshotTrainingUnlocks();
                context.rules.SetStat("unlock_dust_off_the_boom_box", 1);
                context.rules.SetStat("unlock_music_museum_tour", 1);
                context.rules.ReportTrainingUnlocks();
                // Set after ReportTrainingUnlocks and followed by a fresh snapshot, so keep it
                // outside the first snapshot and report pair. Case 1 uses the same order.
                context.rules.SetStat("mixingdesk", 2);
                context.rules.SnapshotTrainingUnlocks();
                break;
            case 1:
                if (context.rules.GetStat("chart_type") == 1) chartComplete('N');
                context.rules.SetStat("chart_type", 2);
                context.rules.SetStat("trophy_2", 1);
                context.rules.SnapshotTrainingUnlocks();
                context.rules.SetStat("unlock_travel_to_the_future", 1);
                context.rules.SetStat("unlock_phd_in_awesomeness", 1);
                context.rules.SetStat("unlock_music_theory_lessons", 1);
                context.rules.ReportTrainingUnlocks();
                context.rules.SetStat("mixingdesk", 3);
                context.rules.SnapshotTrainingUnlocks();
                break;
            case 2:
                // The achievement stat doubles as the mark of an earlier win, so it has to be read
                // here before it is set below.
                if (context.rules.GetStat("ac_global_number_one") == 0) {
                    context.rules.SetStat("trophy_3", 1);
                    chartComplete('I');
                }
                context.rules.SetAchievementStat("ac_global_number_one", 1);
                break;
            case 3:
                context.rules.SetAchievementStat("ac_space_number_one", 1);
                break;
            default:
                break;
        }
    }
    // A debut of -1 is excluded before the subtraction. The song must climb more than two places:
    // 15 to 4 counts, 5 to 3 does not.
    if (entry->chartDebut != -1 && entry->chartDebut - entry->chartHighest > 2)
        context.rules.AddQuestStat("quest_billy_top20", 1);

    // Copied before the reply because its receiver may change the song list, which could leave
    // entry dangling. After the reply only local values are used for the song.
    const std::string songName = entry->name;
    call.Reply(SongResultReply(context.song));

    if (context.rules.GetStat("royalties_active") > 0 && units >= 101 && balance->royaltyNumPayments > 0) {
        // The share held back, split evenly: 1000 units at 25 percent over five payments give 50
        // each. The test above keeps the divisor above zero, and songs of 100 units or fewer leave
        // no royalties.
        const float amount =
            (1.0f - share) * static_cast<float>(units) / static_cast<float>(balance->royaltyNumPayments);
        context.player.royalties.emplace_back(songName, static_cast<int32_t>(amount));
    }
    context.rules.Save(true);
}

}  // namespace

// A release works on the current song in the context and takes no arguments; finished sales need
// the index of a song in the list.
void RegisterReleaseHandlers(LocalScriptServer& server) {
    server.AddHandler(ScriptNames::kSongReleased, &HandleSongReleased, LocalScriptServer::kNoArgs);
    server.AddHandler(ScriptNames::kSongSalesFinished, &HandleSongSalesFinished,
                      LocalScriptServer::kTakesArgs);
}

}  // namespace Tunemoor
