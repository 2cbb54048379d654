// Scoring a finished song: buzz, units, fame, chart debut, critical hit,
// label bonus and the quests that look at what the song turned out to be.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/SongRecord.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/SongScoring.h"

namespace Tunemoor {

namespace {

bool IsNamed(const MusicianRecord* musician, const char* name) {
    return musician != nullptr && musician->name == name;
}

bool NameIs(const char* text, const char* name) {
    return text != nullptr && std::strcmp(text, name) == 0;
}

bool NameIsNoCase(const char* text, const char* name) {
    return text != nullptr && EqualsNoCaseSameLength(text, name);
}

int32_t CountLowBits(int32_t bits) {
    return std::popcount(static_cast<uint32_t>(bits) & 0xFFFu);
}

int32_t BitOfName(const char* name, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (NameIsNoCase(name, names[i])) return 1 << i;
    }
    return 0;
}

}  // namespace

void LocalScriptServer::ScheduleSongEvent(int32_t type, int32_t time) {
    if (services_.model) services_.model->AddSongEvent(ChartEvent(type, static_cast<float>(time)));
}

void LocalScriptServer::HandleSongCompletePost(ScriptCall& call) {
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    const int32_t releaseTime = balance->songReleaseTime;
    auto eventTime = [releaseTime] { return DrawSongEventTime(5, releaseTime, 6); };
    auto roll = [] { return std::rand() % 100; };
    const char* genreName = song_.genre ? song_.genre->name : "";
    const char* styleName = song_.style ? song_.style : "";

    // Match and repeat, then the buzz they make.
    const int32_t match = song_.genre && song_.style ? GetGenreThemeRating(genreName, styleName) : 0;
    song_.repeat = IsGenreStyleRepeated() ? 1 : 0;
    const bool drawsCount = !song_.repeat && (match == 0 || match == 3);
    const SongBuzz buzz = SongBuzzFor(match, song_.repeat != 0, drawsCount && (std::rand() & 1));
    for (int32_t i = 0; i < buzz.eventCount; ++i) ScheduleSongEvent(buzz.eventType, eventTime());

    // Stories: at most one bad one.
    const bool bad1 = roll() < balance->randomEventBadChance;
    if (GetStat("tutorial") > 12) {
        if (roll() < balance->randomStoryChance) ScheduleSongEvent(bad1 ? 7 : 6, eventTime());
        if (roll() < balance->randomStoryChance2) {
            const bool bad2 = roll() < balance->randomEventBadChance;
            ScheduleSongEvent(bad2 && !bad1 ? 7 : 6, eventTime());
        }
    }

    if (buzz.boost != 1.0f) {
        song_.attributeBoost = 5;
        ScaleSongPoints(song_, buzz.boost);
    }

    int32_t units = UnitsForSongPoints(SumSongPoints(song_));
    int32_t fame = FameForUnits(units, buzz.fameFactor, GetStat("fame"));
    const int32_t songCount = GetStat("ac_number_songs") + 1;
    SetAchievementStat("ac_number_songs", songCount);
    fame = FameForSongCount(fame, songCount);

    // Chart debut, then hype moves the units but not the debut.
    SetSongChartEntry(units, song_.chartType);
    int32_t ignoredPosition = 0;
    player_.ClimbChart(song_.chartType, units, ignoredPosition, buzz.hype);
    if (HoldBackNumberOne(song_.chartDebut)) ScheduleSongEvent(1, DrawSongEventTime(2, releaseTime, 2));
    const int32_t chartSize = song_.chartType >= 0 && song_.chartType <= 2
                                  ? ChartSizeForType(SongListChartLetter(song_.chartType)[0])
                                  : 0;
    const int32_t place = FindFreeChartPlace(
        song_.chartDebut, chartSize, song_.id,
        services_.model ? services_.model->GetChartPlaces() : std::vector<std::pair<int32_t, int32_t>>());
    song_.chartDebut = song_.chartCurrent = song_.chartHighest = place;

    // Critical hit.
    const int32_t critRoll = roll();
    bool idleSlot = false;
    for (const PhaseSlot& slot : song_.slots) idleSlot = idleSlot || (slot.musician && slot.total == 0.0f);
    song_.critical = 0;
    song_.criticalBonus = 0;
    if (IsCriticalHit(critRoll, GetStat("critical_chance"), GetStat("ac_number_songs"), idleSlot)) {
        song_.critical = 1;
        SetStat("critical_chance", balance->criticalBaseChance);
        song_.criticalBonus = CriticalBonusUnits(units, balance->criticalCoinBoost);
        units += song_.criticalBonus;
        const int32_t t = 15 + std::rand() % 10;
        ScheduleSongEvent(0, t);
        ScheduleSongEvent(8, t);
        ScheduleSongEvent(8, t + 2);
        ScheduleSongEvent(8, t + 4);
    } else {
        SetStat("critical_chance",
                CriticalChanceAfterMiss(GetStat("critical_chance"), balance->criticalDeltaChance,
                                        balance->criticalDoublePoint));
    }

    song_.labelBonus = ApplyLabelFactor(units, GetLabelBonus(song_));
    units = static_cast<int32_t>(ChartSalesMultiplier(song_.chartType) * static_cast<float>(units));
    song_.unitsSold = units;
    song_.fame = fame;
    const std::string reply = SongResultReply(song_);

    // The stored values differ from the reply's; the next handlers use them.
    song_.fame = FinalSongFame(fame);
    song_.unitsSold = FinalSongUnits(units);

    ApplySongQuestRules(match);
    AnalyticsReporter::GetInstance().TrackSongRecorded();
    call.Reply(reply);
}

void LocalScriptServer::ApplySongQuestRules(int32_t match) {
    const SongTotals t = SongAttributeTotals(song_);
    const float C = t.creativity, M = t.melody, R = t.rhythm, L = t.lyrics, P = t.polish;
    const char* genre = song_.genre ? song_.genre->name : nullptr;
    const char* style = song_.style;
    const char* label = song_.label ? song_.label->name : nullptr;
    const char* super = GetSuperGenre(genre ? genre : "");
    const bool noSolos = song_.challenges.empty();
    MusicianRecord* writer = FindPhaseMusician(song_, "writing");
    MusicianRecord* polisher = FindPhaseMusician(song_, "polish");
    MusicianRecord* rapper = FindPhaseMusician(song_, "rapper");
    MusicianRecord* rapper2 = FindPhaseMusician(song_, "rapper2");
    auto active = [this](const char* name) { return IsQuestActive(name) != 0; };

    if (NameIs(style, "Loss")) SetQuestStat("quest_melanie_loss", 1);
    if (M >= 80 && noSolos) SetQuestStat("quest_song_melody_nosolo", 1);
    if (C > 80) SetQuestStat("quest_song_lyrics_50", 1);
    if (P > 100) SetQuestStat("quest_song_polish_100", 1);
    if (C > 150 && noSolos) SetQuestStat("quest_song_creativity_150", 1);
    if (M > 350) SetQuestStat("quest_song_melody_200", 1);
    if (R > 400) SetQuestStat("quest_song_rhythm_250", 1);
    AddQuestStat("quest_song_lyrics_2000", static_cast<int32_t>(L));
    AddQuestStat("quest_song_melody_2000", static_cast<int32_t>(M));
    AddQuestStat("quest_song_lyrics_100", static_cast<int32_t>(L));
    if (M >= 100 && NameIsNoCase(genre, "disco")) AddQuestStat("quest_saturncat_disco_100", 1);
    if (L > 100) SetQuestStat("quest_doobie_lyrics", 1);
    if (NameIs(super, "Punk") && R >= 200) SetQuestStat("quest_plasma_rhythm", 1);
    if (NameIsNoCase(genre, "Dub Step") && C >= 150) SetQuestStat("quest_dj_creativity", 1);
    if (NameIsNoCase(style, "flying") && L >= 200) SetQuestStat("quest_fumi_flying", 1);
    if (IsNamed(writer, "Edgar Lewd") && IsNamed(polisher, "Edgar Lewd") && NameIs(super, "Punk"))
        SetQuestStat("quest_edgar_punk_song", 1);
    if (NameIs(genre, "Funk") && IsNamed(writer, "Funky Funkenstein") &&
        IsNamed(polisher, "Funky Funkenstein"))
        SetQuestStat("quest_funky_funk", 1);
    if (NameIs(style, "Freedom") && L >= 150) SetQuestStat("quest_edgar_freedom_150", 1);
    if (NameIs(style, "War") && L >= 100) SetQuestStat("quest_larry_war_100", 1);
    if (NameIs(style, "Patriotism") && L >= 150) SetQuestStat("quest_larry_patriot_150", 1);
    SetQuestStatIfBelow("quest_billy_auteur", 0, 3);
    if (GetStat("quest_num_solos2") < 3) SetStat("quest_num_solos2", 0);
    if (active("quest_tinyhuge_rap3")) {
        if (IsNamed(rapper, "Tiny Huge") || IsNamed(rapper2, "Tiny Huge"))
            AddStat("quest_tinyhuge_rap3", 1);
        else
            SetStat("quest_tinyhuge_rap3", 0);
    }
    if (NameIs(super, "Pop") && L > 100 && IsNamed(writer, "Yen Frangipani"))
        SetQuestStat("quest_yen_lyrics", 1);
    if (NameIs(super, "Jazz") && M > 200) SetQuestStat("quest_fingers_melody", 1);
    if (NameIs(label, "Sub-Subterranean Music")) SetQuestStat("quest_dj_sub", 1);
    if (NameIs(genre, "Emo") && M >= 200) SetQuestStat("quest_hemlock_emo_melody", 1);
    if (NameIs(genre, "Stadium Rock") && song_.chartType == 2) SetQuestStat("quest_sweepy_stadium_rock", 1);
    if (active("quest_cherry_sing3")) {
        if (IsSingingOnSong(song_, "Cherry Banshee"))
            AddStat("quest_cherry_sing3", 1);
        else if (GetStat("quest_cherry_sing3") < 3)
            SetStat("quest_cherry_sing3", 0);
    }
    if (active("quest_fax_polish5")) {
        if (IsNamed(polisher, "Fax Feedback"))
            AddStat("quest_fax_polish5", 1);
        else if (GetStat("quest_fax_polish5") < 5)
            SetStat("quest_fax_polish5", 0);
    }
    if (active("quest_yen_duet") && IsSingingOnSong(song_, "Yen Frangipani") &&
        IsSingingOnSong(song_, "Mimi Shriek"))
        SetStat("quest_yen_duet", 1);
    if (active("quest_screechy_duet") && IsSingingOnSong(song_, "Screechy Diva") &&
        IsSingingOnSong(song_, "Nora Dust"))
        SetStat("quest_screechy_duet", 1);
    if (active("quest_billy_duet")) {
        int voices = 0;
        for (const char* role : {"singer", "singer2", "singer3", "rapper", "rapper2"})
            voices += FindPhaseMusician(song_, role) != nullptr;
        if (voices >= 2) AddStat("quest_billy_duet", 1);
    }
    auto allOnSong = [this](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!IsMusicianOnSong(song_, name)) return false;
        }
        return true;
    };
    if (active("quest_amber_critters") && allOnSong({"Jolene Jay", "Sweepy Brushtail", "Sticky Wilkins",
                                                     "Screechy Diva", "Trashy Wortleberry", "Amber Velvets"}))
        SetStat("quest_amber_critters", 1);
    if (active("quest_yeti_monsters") && allOnSong({"Vlad the Inhaler", "Funky Funkenstein", "Tootin' Carmen",
                                                    "One-eyed Willie", "Boney N", "Yeti Vedder"}))
        SetStat("quest_yeti_monsters", 1);
    if (active("quest_vlad_nosolo")) {
        int32_t performers = 0;
        for (int k = 2; k < kGenreRoleSlots; ++k) performers += song_.slots[k].role && *song_.slots[k].role;
        bool vladSolo = false;
        for (const SongChallenge& c : song_.challenges)
            vladSolo = vladSolo || IsNamed(c.musician, "Vlad the Inhaler");
        if (static_cast<int32_t>(song_.challenges.size()) == performers - 1 && !vladSolo)
            SetStat("quest_vlad_nosolo", 1);
    }
    if (FindPhaseMusician(song_, "guitar") && FindPhaseMusician(song_, "bass") &&
        GetStat("guitar_skin") == 3 && GetStat("bass_skin") == 4)
        SetQuestStat("quest_billy_flags", 1);
    // Songs in a row by one musician: the id of the last one is kept.
    auto marathon = [this](const char* stat, const char* idStat, const MusicianRecord* a,
                           const MusicianRecord* b) {
        if (a != nullptr && a == b) {
            if (a->spriteId == GetStat(idStat))
                AddStat(stat, 1);
            else
                SetStat(stat, 1);
            SetStat(idStat, a->spriteId);
        } else {
            SetStat(stat, 0);
        }
    };
    if (active("quest_song_marathon") && GetStat("quest_song_marathon") < 3)
        marathon("quest_song_marathon", "quest_song_marathon_id", writer, polisher);
    if (active("quest_song_marathon2") && GetStat("quest_song_marathon2") < 2)
        marathon("quest_song_marathon2", "quest_song_marathon2_id", writer,
                 rapper != writer ? rapper2 : rapper);
    if (active("quest_jolene_girls")) {
        bool male = false;
        // Records spell the gender "M"; the quest means any male musician.
        for (const PhaseSlot& slot : song_.slots)
            male = male || (slot.musician && NameIsNoCase(slot.musician->gender.c_str(), "m"));
        if (!male) SetStat("quest_jolene_girls", 1);
    }
    if (match == 3) {
        AddQuestStat("quest_perfect_row_2", 1);
        AddQuestStat("quest_perfect_row_3", 1);
        AddQuestStat("quest_perfect_row_5", 1);
        SetAchievementStat("ac_num_perfect", GetStat("ac_num_perfect") + 1);
        if (NameIsNoCase(style, "love"))
            AddQuestStat("quest_song_love", 1);
        else if (GetStat("quest_song_love") < 3)
            SetStat("quest_song_love", 0);
        if (active("quest_screechy_perfect_rock") && GetStat("quest_screechy_perfect_rock") < 3) {
            static const char* const kRock[] = {"Rock",         "Soft Rock", "Math Rock",
                                                "Stadium Rock", "Grunge",    "Glam Rock"};
            const int32_t bits = GetStat("quest_screechy_perfect_rock_bits") | BitOfName(genre, kRock, 6);
            SetStat("quest_screechy_perfect_rock_bits", bits);
            SetStat("quest_screechy_perfect_rock", CountLowBits(bits));
        }
        if (active("quest_trashy_perfect_metal") && GetStat("quest_trashy_perfect_metal") < 2) {
            static const char* const kMetal[] = {"Metal", "Alt Metal", "Speed Metal", "Death Metal"};
            const int32_t bits = GetStat("quest_trashy_perfect_metal_bits") | BitOfName(genre, kMetal, 4);
            SetStat("quest_trashy_perfect_metal_bits", bits);
            SetStat("quest_trashy_perfect_metal", CountLowBits(bits));
        }
    } else {
        if (GetStat("quest_perfect_row_2") < 2) SetStat("quest_perfect_row_2", 0);
        if (GetStat("quest_perfect_row_3") < 3) SetStat("quest_perfect_row_3", 0);
        if (GetStat("quest_song_love") <= 2) SetStat("quest_song_love", 0);
    }
    if (active("quest_billy_rhythm_bass") && R > 250 && FindPhaseSlot(song_, "bass")) {
        const int32_t skin = GetStat("bass_skin");
        const int32_t bit = skin >= 0 && skin < 31 ? (1 << skin) : 0;
        const int32_t bits = GetStat("quest_billy_rhythm_bass_bits") | bit;
        SetStat("quest_billy_rhythm_bass_bits", bits);
        SetStat("quest_billy_rhythm_bass", CountLowBits(bits));
    }
    SetQuestStatIfBelow("quest_billy_solos4", 0, 4);
    SetQuestStatIfBelow("quest_plasma_solos", 0, 4);
    SetQuestStatIfBelow("quest_tracy_solos", 0, 3);
    SetQuestStatIfBelow("quest_hunter_solos", 0, 3);
    SetQuestStatIfBelow("quest_nora_solos", 0, 5);
    SetQuestStatIfBelow("quest_fugu_solos", 0, 6);
    SetQuestStatIfBelow("quest_song_solos", 0, 6);
    SetStat("quest_billy_night_day_bits", 0);
    SetQuestStatIfBelow("quest_zeke_drinks", 0, 2);
    SetQuestStatIfBelow("quest_saturncat_drinks", 0, 2);
    SetQuestStatIfBelow("quest_con_urban", 0, 3);
}

}  // namespace Tunemoor
