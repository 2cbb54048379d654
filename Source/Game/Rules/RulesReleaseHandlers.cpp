// A song released into the player's song list, and paid for when its chart
// run is over: cash, fame, royalties and the rewards of a number one.
#include <strings.h>

#include <bit>
#include <cstring>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"

namespace Tunemoor {

namespace {

bool NameIsNoCase(const char* text, const char* name) {
    return text != nullptr && EqualsNoCaseSameLength(text, name);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

void LocalScriptServer::HandleSongReleased(ScriptCall& call) {
    // The song list entry needs a genre and a style to name.
    if (song_.genre == nullptr || song_.style == nullptr) {
        call.Fail(kScriptErrorNotFound, "song_released: the song has no genre or lyrical style");
        return;
    }
    const char* genre = song_.genre->name;
    const char* style = song_.style;
    const char* label = song_.label ? song_.label->name : nullptr;
    const std::string super = GetSuperGenre(genre);

    int32_t performers = 0;
    for (int k = 2; k < kGenreRoleSlots; ++k) performers += song_.slots[k].musician != nullptr;
    AnalyticsReporter::GetInstance().TrackEnergyEvent(-2 * performers - 2, 1);

    AddStat("unlock_genre_" + NameToKey(genre), 1);
    AddStat("unlock_lyrics_" + NameToKey(style), 1);
    if (label) AddStat("unlock_label_" + NameToKey(label), 1);
    AddQuestStat("quest_num_songs", 1);

    int32_t maxGenre = 0, genres = 0, styles = 0;
    for (int i = 0; i < GetGenreCount(); ++i) {
        const int32_t v = GetStat(GenreUnlockStat(i)) - 1;
        if (v > maxGenre) maxGenre = v;
        if (v > 0) ++genres;
    }
    for (int i = 0; i < kLyricalThemeCount; ++i) styles += GetStat(ThemeUnlockStat(i)) >= 2;
    SetAchievementStat("ac_max_genre", maxGenre);
    SetAchievementStat("ac_num_genres", genres);
    SetAchievementStat("ac_num_styles", styles);
    AddQuestStat("quest_num_" + NameToKey(genre), 1);
    AddQuestStat("quest_num_super_" + NameToKey(super), 1);

    SongListEntry entry = MakeSongListEntry(song_);
    entry.sales = song_.unitsSold;
    entry.fame = song_.fame;
    player_.songs.push_back(entry);

    static const struct {
        size_t count;
        const char* unlock;
    } kSongCountUnlocks[] = {{6, "unlock_nightaxe"},
                             {10, "unlock_the_tinkler"},
                             {20, "unlock_technical_specials"},
                             {30, "unlock_stinger"},
                             {40, "unlock_stildgenz_hollows"}};
    for (const auto& row : kSongCountUnlocks) {
        if (player_.songs.size() == row.count) SetStat(row.unlock, 1);
    }
    if (NameIsNoCase(genre, "Brit Pop") && GetStat("unlock_shadow_man") == 0) SetStat("unlock_shadow_man", 1);
    if (NameIsNoCase(genre, "Techno") && GetStat("unlock_rainbow_spinners") == 0)
        SetStat("unlock_rainbow_spinners", 1);
    AddStat("total_" + Lower(super), 1);
    if (NameIsNoCase(genre, "dance")) AddAchievementStat("ac_num_dance", 1);
    if (NameIsNoCase(genre, "jpop")) AddAchievementStat("ac_num_jpop", 1);

    // The reply's receiver may start the next song; what follows reads the
    // released one.
    const SongTotals totals = SongAttributeTotals(song_);
    const int32_t chartType = song_.chartType;
    const int32_t chartHighest = song_.chartHighest;
    const size_t solos = song_.challenges.size();
    const std::string name = song_.name;
    call.Reply(SongResultReply(song_));

    if (NameIsNoCase(genre, "Dub Step") && totals.polish >= 150) SetQuestStat("quest_fax_platinum", 1);
    if (NameIsNoCase(label, "Jelly Roll Jazz")) SetQuestStat("quest_papa_platinum", 1);
    if (NameIsNoCase(label, "Split Lip Records")) {
        SetQuestStat("quest_sticky_platinum", 1);
        SetQuestStat("quest_edgar_splitlip", 1);
    }
    if (std::strcmp(genre, "Electro Pop") == 0 && NameIsNoCase(label, "Overfed Anthem Corp."))
        SetQuestStat("quest_willie_platinum", 1);
    if (chartType != 3) {
        if (chartType == 2 && chartHighest >= 1 && chartHighest <= 10)
            AddQuestStat("quest_global_10_3", 1);
        else
            SetQuestStatIfBelow("quest_global_10_3", 0, 3);
    }
    if (IsQuestActive("quest_song_labels") && GetStat("quest_song_labels") < 5) {
        static const char* const kLabels[] = {
            "Self publish",     "Split Lip Records",      "Rock Monster Records", "Shadow Forged Metal",
            "Big Money Beats",  "Sub-Subterranean Music", "Six Billion Sounds",   "Jelly Roll Jazz",
            "Dusty Boot Tunes", "Overfed Anthem Corp."};
        int32_t bit = 0;
        for (int i = 0; i < 10; ++i) {
            if (NameIsNoCase(label, kLabels[i])) bit = 1 << i;
        }
        const int32_t old = GetStat("quest_song_labels_bits");
        // A repeated label starts the count again.
        const int32_t bits = (old & bit) ? bit : (old | bit);
        SetStat("quest_song_labels_bits", bits);
        SetStat("quest_song_labels", std::popcount(static_cast<uint32_t>(bits) & 0xFFFu));
    }
    if (solos == 6) SetAchievementStat("ac_six_solos", 1);
    if (strcasecmp(name.c_str(), "achievement") == 0) SetAchievementStat("ac_achievement", 1);
    Save(1);
}

void LocalScriptServer::HandleSongSalesFinished(ScriptCall& call) {
    ScriptArgs& args = call.Args();
    const bool hasIndex = args.Has("index");
    const int32_t index = args.GetInt("index");
    if (call.FailOnBadArgs()) return;
    SongListEntry* entry = nullptr;
    for (SongListEntry& song : player_.songs) {
        if (song.id == index) entry = &song;
    }
    if (!hasIndex || entry == nullptr) {
        call.Fail(kScriptErrorNotFound, "song_sales_finished: no song with that index");
        return;
    }

    const BalanceSettings* balance = BalanceSettings::GetInstance();
    const float share = static_cast<float>(100 - balance->royaltyPercentage) / 100.0f;
    if (entry->id == 2) SetStat("royalties_active", 1);
    const int32_t units = entry->sales;
    const float earned = share * static_cast<float>(units);
    AddEarnedCash(static_cast<int32_t>(earned), 1);
    if (earned > 200000.0f) SetQuestStat("quest_song_platinum", 1);

    int32_t fame = GetStat("fame") + entry->fame;
    SetAchievementStat("fame", fame);
    if (fame < 0) SetAchievementStat("fame", fame = 0);
    SetQuestStat("quest_senator_fans", fame);
    AddQuestStat("quest_billy_fans", entry->fame);
    if (entry->critical) AddEnergyDrinks(1, 3);

    if (entry->fame >= 8000) SetQuestStat("quest_tiffany_fans", 1);
    if (entry->fame >= 12000) SetQuestStat("quest_dj_fans", 1);
    if (entry->fame >= 20000) SetQuestStat("quest_harriet_fans", 1);
    if (entry->fame >= 4000 && entry->style == "Monsters") SetQuestStat("quest_tracy_monsters", 1);

    if (entry->chartHighest == 1) {
        AddAchievementStat("ac_num_number_ones", 1);
        auto chartComplete = [this, entry](char chart) {
            entry->trophy = 1;
            AnalyticsReporter::GetInstance().TrackChartComplete(chart, GetStat("analytics_training_count"),
                                                                GetStat("analytics_hire_count"));
            SetStat("analytics_training_count", 0);
            SetStat("analytics_hire_count", 0);
        };
        switch (entry->chartType) {
            case 0:
                if (GetStat("chart_type") == 0) chartComplete('L');
                SetAchievementStat("ac_local_number_one", 1);
                SetStat("chart_type", 1);
                SetStat("trophy_1", 1);
                SnapshotTrainingUnlocks();
                SetStat("unlock_dust_off_the_boom_box", 1);
                SetStat("unlock_music_museum_tour", 1);
                ReportTrainingUnlocks();
                SetStat("mixingdesk", 2);
                SnapshotTrainingUnlocks();
                break;
            case 1:
                if (GetStat("chart_type") == 1) chartComplete('N');
                SetStat("chart_type", 2);
                SetStat("trophy_2", 1);
                SnapshotTrainingUnlocks();
                SetStat("unlock_travel_to_the_future", 1);
                SetStat("unlock_phd_in_awesomeness", 1);
                SetStat("unlock_music_theory_lessons", 1);
                ReportTrainingUnlocks();
                SetStat("mixingdesk", 3);
                SnapshotTrainingUnlocks();
                break;
            case 2:
                if (GetStat("ac_global_number_one") == 0) {
                    SetStat("trophy_3", 1);
                    chartComplete('I');
                }
                SetAchievementStat("ac_global_number_one", 1);
                break;
            case 3:
                SetAchievementStat("ac_space_number_one", 1);
                break;
            default:
                break;
        }
    }
    if (entry->chartDebut != -1 && entry->chartDebut - entry->chartHighest > 2)
        AddQuestStat("quest_billy_top20", 1);

    const std::string songName = entry->name;
    call.Reply(SongResultReply(song_));

    if (GetStat("royalties_active") > 0 && units >= 101 && balance->royaltyNumPayments > 0) {
        const float amount =
            (1.0f - share) * static_cast<float>(units) / static_cast<float>(balance->royaltyNumPayments);
        player_.royalties.emplace_back(songName, static_cast<int32_t>(amount));
    }
    Save(1);
}

}  // namespace Tunemoor
