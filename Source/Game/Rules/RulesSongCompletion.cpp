// Scoring a finished song: buzz, units, fame, chart debut, critical hit,
// label bonus and the quests that look at what the song turned out to be.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Rules/RulesHandlers.h"
#include "Source/Game/Rules/SongScoring.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/ScriptNames.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

namespace {

// Scores the song in progress once it is finished, then moves quest progress according to how it
// turned out. HandleSongCompletePost works through context.song in a fixed order: match and buzz,
// story events, points, units and fame, chart place, critical hit, label and chart factors. Each
// step uses figures left by the earlier ones, and the random draws happen along the way, so moving
// a step changes results. The reply text is made before the final fame and units are stored, and
// ApplySongQuestRules then reads the finished song and writes quest stats. The small helpers at
// the top compare names, tolerating null, and handle bit sets.
bool CompletionIsNamed(const MusicianRecord* musician, const char* name) {
    return musician != nullptr && musician->name == name;
}

// Exact, case-sensitive comparison. Null text gives false, so a song without a genre, style or
// label simply fails the rules that name one.
bool CompletionNameIs(const char* text, const char* name) {
    return text != nullptr && std::strcmp(text, name) == 0;
}

bool CompletionNameIsNoCase(const char* text, const char* name) {
    return text != nullptr && EqualsNoCaseSameLength(text, name);
}

// Counts the set bits among the lowest twelve and ignores those above: 0x1005 gives 2, because bit
// 12 is masked off. The cast is needed since std::popcount accepts only unsigned types.
int32_t CompletionLowBits(int32_t bits) {
    return std::popcount(static_cast<uint32_t>(bits) & 0xFFFu);
}

// Gives each name in a list its own bit by position, so the third name yields 4. An unlisted or
// null name yields 0, which changes nothing when combined with stored bits. Reordering a list
// would change the meaning of bits already saved in a stat.
int32_t BitOfName(const char* name, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (CompletionNameIsNoCase(name, names[i])) return 1 << i;
    }
    return 0;
}

}  // namespace

namespace {

// Follows the handler it serves.
void ApplySongQuestRules(RulesContext& context, int32_t match);

// Without a model the event is dropped. The caller has already worked out the time by then.
void ScheduleSongEvent(RulesContext& context, int32_t type, int32_t time) {
    if (context.services.model)
        context.services.model->AddSongEvent(ChartEvent(type, static_cast<float>(time)));
}

// Takes no arguments: everything comes from context.song, the stats and the balance settings. The
// reply is sent last, after the quest rules have run, but its text is fixed earlier.
void HandleSongCompletePost(RulesContext& context, ScriptCall& call) {
    const BalanceSettings* balance = BalanceSettings::GetInstance();
    const int32_t releaseTime = balance->songReleaseTime;
    auto eventTime = [releaseTime] { return DrawSongEventTime(5, releaseTime, 6); };
    auto roll = [] { return RulesRand() % 100; };
    // Missing names become empty strings here so the pointers can be passed on, though a rating is
    // only looked up when both genre and style are set; otherwise the match is 0.
    const char* genreName = context.song.genre ? context.song.genre->name : "";
    const char* styleName = context.song.style ? context.song.style : "";

    // Match and repeat, then the buzz they make.
    const int32_t match =
        context.song.genre && context.song.style ? GetGenreThemeRating(genreName, styleName) : 0;
    context.song.repeat = context.rules.IsGenreStyleRepeated() ? 1 : 0;
    // Only a fresh pairing rated 0 or 3 uses up a random number for the buzz. The short-circuit in
    // the next line skips the draw otherwise, which keeps the later rolls in step.
    const bool drawsCount = !context.song.repeat && (match == 0 || match == 3);
    const SongBuzz buzz = SongBuzzFor(match, context.song.repeat != 0, drawsCount && (RulesRand() & 1));
    for (int32_t i = 0; i < buzz.eventCount; ++i) ScheduleSongEvent(context, buzz.eventType, eventTime());

    // Stories: at most one bad one.
    const bool bad1 = roll() < balance->randomEventBadChance;
    // bad1 has been rolled by now, so that draw is spent even when the tutorial stat is 12 or
    // lower. Above 12, two separate rolls decide whether a story is scheduled.
    if (context.rules.GetStat("tutorial") > 12) {
        if (roll() < balance->randomStoryChance) ScheduleSongEvent(context, bad1 ? 7 : 6, eventTime());
        if (roll() < balance->randomStoryChance2) {
            // This roll happens only when the second story does. Type 7, the bad story, needs bad2
            // without bad1; in the other cases the story is type 6.
            const bool bad2 = roll() < balance->randomEventBadChance;
            ScheduleSongEvent(context, bad2 && !bad1 ? 7 : 6, eventTime());
        }
    }

    // A boost of exactly 1 means no change. Scaling comes before the points are summed, so the
    // boost carries through to units and fame.
    if (buzz.boost != 1.0f) {
        context.song.attributeBoost = 5;
        ScaleSongPoints(context.song, buzz.boost);
    }

    int32_t units = UnitsForSongPoints(SumSongPoints(context.song));
    // Fame is worked out from the units as they stand here, before the critical bonus, the label
    // and the chart multiplier.
    int32_t fame = FameForUnits(units, buzz.fameFactor, context.rules.GetStat("fame"));
    // The song being finished is included: after nine songs this is 10. The stat is written before
    // the critical-hit check, which reads it back.
    const int32_t songCount = context.rules.GetStat("ac_number_songs") + 1;
    context.rules.SetAchievementStat("ac_number_songs", songCount);
    fame = FameForSongCount(fame, songCount);

    // Chart debut, then hype moves the units but not the debut.
    context.rules.SetSongChartEntry(units, context.song.chartType);
    // ClimbChart needs somewhere to put a position, but the debut is taken from the song itself,
    // so this one is discarded.
    int32_t ignoredPosition = 0;
    context.player.ClimbChart(context.song.chartType, units, ignoredPosition, buzz.hype);
    // Has to run before the search for a free place below, which starts from chartDebut.
    if (HoldBackNumberOne(context.song.chartDebut))
        ScheduleSongEvent(context, 1, DrawSongEventTime(2, releaseTime, 2));
    // The range test guards the letter lookup: a chart type outside 0 to 2, such as the 3 that
    // song settings can store, gets a size of 0 instead.
    const int32_t chartSize = context.song.chartType >= 0 && context.song.chartType <= 2
                                  ? ChartSizeForType(SongListChartLetter(context.song.chartType)[0])
                                  : 0;
    // The search gets the places held in the model, or an empty list when there is no model, along
    // with this song's id.
    const int32_t place =
        FindFreeChartPlace(context.song.chartDebut, chartSize, context.song.id,
                           context.services.model ? context.services.model->GetChartPlaces()
                                                  : std::vector<std::pair<int32_t, int32_t>>());
    // A new song has no chart history, so its debut, current and highest places all start out
    // equal.
    context.song.chartDebut = context.song.chartCurrent = context.song.chartHighest = place;

    // Critical hit.
    const int32_t critRoll = roll();
    // Idle means a slot with a musician whose total is exactly zero. Slots without a musician
    // don't count.
    bool idleSlot = false;
    for (const PhaseSlot& slot : context.song.slots)
        idleSlot = idleSlot || (slot.musician && slot.total == 0.0f);
    // Both fields are cleared first, so a miss can't show values from an earlier hit.
    context.song.critical = 0;
    context.song.criticalBonus = 0;
    if (IsCriticalHit(critRoll, context.rules.GetStat("critical_chance"),
                      context.rules.GetStat("ac_number_songs"), idleSlot)) {
        context.song.critical = 1;
        // A hit puts the chance back to its base value. IsCriticalHit has already used the raised
        // one, so the reset affects only later songs.
        context.rules.SetStat("critical_chance", balance->criticalBaseChance);
        // The bonus is taken from the units before it is added to them. Once added, it is part of
        // what the label and chart factors work on.
        context.song.criticalBonus = CriticalBonusUnits(units, balance->criticalCoinBoost);
        units += context.song.criticalBonus;
        // Gives 15 to 24. With 18, events 0 and 8 fall at 18 and two more of type 8 at 20 and 22.
        const int32_t t = 15 + RulesRand() % 10;
        ScheduleSongEvent(context, 0, t);
        ScheduleSongEvent(context, 8, t);
        ScheduleSongEvent(context, 8, t + 2);
        ScheduleSongEvent(context, 8, t + 4);
    } else {
        // On a miss the next chance is derived from the current one and stored, so it carries over
        // from song to song until a hit resets it.
        context.rules.SetStat(
            "critical_chance",
            CriticalChanceAfterMiss(context.rules.GetStat("critical_chance"), balance->criticalDeltaChance,
                                    balance->criticalDoublePoint));
    }

    // The order matters: the label works on units that include the critical bonus but not yet the
    // chart multiplier.
    context.song.labelBonus = ApplyLabelFactor(units, GetLabelBonus(context.song));
    // The cast drops the fraction: 101 units at a multiplier of 1.5 make 151.5 and are stored as
    // 151.
    units = static_cast<int32_t>(ChartSalesMultiplier(context.song.chartType) * static_cast<float>(units));
    context.song.unitsSold = units;
    context.song.fame = fame;
    // The text must be made here, while the song still holds the fame and units meant for display;
    // the two assignments below replace them.
    const std::string reply = SongResultReply(context.song);

    // The stored values differ from the reply's; the next handlers use them.
    context.song.fame = FinalSongFame(fame);
    context.song.unitsSold = FinalSongUnits(units);

    ApplySongQuestRules(context, match);
    AnalyticsReporter::GetInstance().TrackSongRecorded();
    call.Reply(reply);
}

// Collects the song's totals, names and key musicians once, then goes through the quest rules one
// after another. Some rules only record a success, some count towards a total, and others put an
// unfinished count back to zero. It relies on the scoring being complete, since it reads the
// slots, solos and chart type.
void ApplySongQuestRules(RulesContext& context, int32_t match) {
    const SongTotals t = SongAttributeTotals(context.song);
    const float C = t.creativity, M = t.melody, R = t.rhythm, L = t.lyrics, P = t.polish;
    // Null is kept here rather than an empty string, because the comparison helpers treat null as
    // no match. GetSuperGenre is given an empty string instead.
    const char* genre = context.song.genre ? context.song.genre->name : nullptr;
    const char* style = context.song.style;
    const char* label = context.song.label ? context.song.label->name : nullptr;
    const char* super = GetSuperGenre(genre ? genre : "");
    const bool noSolos = context.song.challenges.empty();
    MusicianRecord* writer = FindPhaseMusician(context.song, "writing");
    MusicianRecord* polisher = FindPhaseMusician(context.song, "polish");
    MusicianRecord* rapper = FindPhaseMusician(context.song, "rapper");
    MusicianRecord* rapper2 = FindPhaseMusician(context.song, "rapper2");
    // Several rules below write with plain SetStat or AddStat, so they ask first whether their
    // quest is active.
    auto active = [&context](const char* name) { return context.rules.IsQuestActive(name) != 0; };

    if (CompletionNameIs(style, "Loss")) context.rules.SetQuestStat("quest_melanie_loss", 1);
    if (M >= 80 && noSolos) context.rules.SetQuestStat("quest_song_melody_nosolo", 1);
    if (C > 80) context.rules.SetQuestStat("quest_song_lyrics_50", 1);
    // Some limits must be passed and others only reached: a polish of exactly 100 isn't enough
    // here, while 80 melody satisfies the solo-free rule above.
    if (P > 100) context.rules.SetQuestStat("quest_song_polish_100", 1);
    if (C > 150 && noSolos) context.rules.SetQuestStat("quest_song_creativity_150", 1);
    if (M > 350) context.rules.SetQuestStat("quest_song_melody_200", 1);
    if (R > 400) context.rules.SetQuestStat("quest_song_rhythm_250", 1);
    // These totals build up over many songs, and each song's fraction is cut off first: 99.9 adds
    // 99.
    context.rules.AddQuestStat("quest_song_lyrics_2000", static_cast<int32_t>(L));
    context.rules.AddQuestStat("quest_song_melody_2000", static_cast<int32_t>(M));
    context.rules.AddQuestStat("quest_song_lyrics_100", static_cast<int32_t>(L));
    if (M >= 100 && CompletionNameIsNoCase(genre, "disco"))
        context.rules.AddQuestStat("quest_saturncat_disco_100", 1);
    if (L > 100) context.rules.SetQuestStat("quest_doobie_lyrics", 1);
    if (CompletionNameIs(super, "Punk") && R >= 200) context.rules.SetQuestStat("quest_plasma_rhythm", 1);
    if (CompletionNameIsNoCase(genre, "Dub Step") && C >= 150)
        context.rules.SetQuestStat("quest_dj_creativity", 1);
    if (CompletionNameIsNoCase(style, "flying") && L >= 200)
        context.rules.SetQuestStat("quest_fumi_flying", 1);
    if (CompletionIsNamed(writer, "Edgar Lewd") && CompletionIsNamed(polisher, "Edgar Lewd") &&
        CompletionNameIs(super, "Punk"))
        context.rules.SetQuestStat("quest_edgar_punk_song", 1);
    if (CompletionNameIs(genre, "Funk") && CompletionIsNamed(writer, "Funky Funkenstein") &&
        CompletionIsNamed(polisher, "Funky Funkenstein"))
        context.rules.SetQuestStat("quest_funky_funk", 1);
    if (CompletionNameIs(style, "Freedom") && L >= 150)
        context.rules.SetQuestStat("quest_edgar_freedom_150", 1);
    if (CompletionNameIs(style, "War") && L >= 100) context.rules.SetQuestStat("quest_larry_war_100", 1);
    if (CompletionNameIs(style, "Patriotism") && L >= 150)
        context.rules.SetQuestStat("quest_larry_patriot_150", 1);
    context.rules.SetQuestStatIfBelow("quest_billy_auteur", 0, 3);
    // Solos are counted within one song. A count of 0 to 2 is wiped when the song ends, while 3 or
    // more stays.
    if (context.rules.GetStat("quest_num_solos2") < 3) context.rules.SetStat("quest_num_solos2", 0);
    if (active("quest_tinyhuge_rap3")) {
        if (CompletionIsNamed(rapper, "Tiny Huge") || CompletionIsNamed(rapper2, "Tiny Huge"))
            context.rules.AddStat("quest_tinyhuge_rap3", 1);
        else
            context.rules.SetStat("quest_tinyhuge_rap3", 0);
    }
    if (CompletionNameIs(super, "Pop") && L > 100 && CompletionIsNamed(writer, "Yen Frangipani"))
        context.rules.SetQuestStat("quest_yen_lyrics", 1);
    if (CompletionNameIs(super, "Jazz") && M > 200) context.rules.SetQuestStat("quest_fingers_melody", 1);
    if (CompletionNameIs(label, "Sub-Subterranean Music")) context.rules.SetQuestStat("quest_dj_sub", 1);
    if (CompletionNameIs(genre, "Emo") && M >= 200) context.rules.SetQuestStat("quest_hemlock_emo_melody", 1);
    if (CompletionNameIs(genre, "Stadium Rock") && context.song.chartType == 2)
        context.rules.SetQuestStat("quest_sweepy_stadium_rock", 1);
    // Counts songs in a row. Two songs with her singing followed by one without go back to 0, but
    // a count that has reached 3 is kept.
    if (active("quest_cherry_sing3")) {
        if (IsSingingOnSong(context.song, "Cherry Banshee"))
            context.rules.AddStat("quest_cherry_sing3", 1);
        else if (context.rules.GetStat("quest_cherry_sing3") < 3)
            context.rules.SetStat("quest_cherry_sing3", 0);
    }
    // The same kind of run as above, for the polish phase and a length of five.
    if (active("quest_fax_polish5")) {
        if (CompletionIsNamed(polisher, "Fax Feedback"))
            context.rules.AddStat("quest_fax_polish5", 1);
        else if (context.rules.GetStat("quest_fax_polish5") < 5)
            context.rules.SetStat("quest_fax_polish5", 0);
    }
    if (active("quest_yen_duet") && IsSingingOnSong(context.song, "Yen Frangipani") &&
        IsSingingOnSong(context.song, "Mimi Shriek"))
        context.rules.SetStat("quest_yen_duet", 1);
    if (active("quest_screechy_duet") && IsSingingOnSong(context.song, "Screechy Diva") &&
        IsSingingOnSong(context.song, "Nora Dust"))
        context.rules.SetStat("quest_screechy_duet", 1);
    if (active("quest_billy_duet")) {
        int voices = 0;
        // Each vocal role that has a musician adds one, as the comparison binds tighter than the
        // addition. Two filled roles make the song count.
        for (const char* role : {"singer", "singer2", "singer3", "rapper", "rapper2"})
            voices += FindPhaseMusician(context.song, role) != nullptr;
        if (voices >= 2) context.rules.AddStat("quest_billy_duet", 1);
    }
    // Stops at the first name that isn't on the song, so one absentee fails the whole group.
    auto allOnSong = [&context](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!IsMusicianOnSong(context.song, name)) return false;
        }
        return true;
    };
    if (active("quest_amber_critters") && allOnSong({"Jolene Jay", "Sweepy Brushtail", "Sticky Wilkins",
                                                     "Screechy Diva", "Trashy Wortleberry", "Amber Velvets"}))
        context.rules.SetStat("quest_amber_critters", 1);
    if (active("quest_yeti_monsters") && allOnSong({"Vlad the Inhaler", "Funky Funkenstein", "Tootin' Carmen",
                                                    "One-eyed Willie", "Boney N", "Yeti Vedder"}))
        context.rules.SetStat("quest_yeti_monsters", 1);
    if (active("quest_vlad_nosolo")) {
        int32_t performers = 0;
        // The first two slots are left out of the performer count. The pointer is tested before
        // its first character, so a null or empty role adds nothing.
        for (int k = 2; k < kGenreRoleSlots; ++k)
            performers += context.song.slots[k].role && *context.song.slots[k].role;
        bool vladSolo = false;
        for (const SongChallenge& c : context.song.challenges)
            vladSolo = vladSolo || CompletionIsNamed(c.musician, "Vlad the Inhaler");
        // Exactly one performer may go without a solo, and none of the solos may be Vlad's: five
        // performer roles need four solos. The cast keeps the comparison signed, so with no
        // performers the -1 matches nothing.
        if (static_cast<int32_t>(context.song.challenges.size()) == performers - 1 && !vladSolo)
            context.rules.SetStat("quest_vlad_nosolo", 1);
    }
    if (FindPhaseMusician(context.song, "guitar") && FindPhaseMusician(context.song, "bass") &&
        context.rules.GetStat("guitar_skin") == 3 && context.rules.GetStat("bass_skin") == 4)
        context.rules.SetQuestStat("quest_billy_flags", 1);
    // Songs in a row by one musician: the id of the last one is kept.
    auto marathon = [&context](const char* stat, const char* idStat, const MusicianRecord* a,
                               const MusicianRecord* b) {
        // Both roles must be filled by the same musician. The same one twice gives 1 then 2,
        // another musician starts again at 1, and a split pair gives 0. The stored id survives
        // that 0, which is harmless because adding to 0 also gives 1.
        if (a != nullptr && a == b) {
            if (a->spriteId == context.rules.GetStat(idStat))
                context.rules.AddStat(stat, 1);
            else
                context.rules.SetStat(stat, 1);
            context.rules.SetStat(idStat, a->spriteId);
        } else {
            context.rules.SetStat(stat, 0);
        }
    };
    // Once the count reaches 3 the rule stops running, so a later song can't undo it.
    if (active("quest_song_marathon") && context.rules.GetStat("quest_song_marathon") < 3)
        marathon("quest_song_marathon", "quest_song_marathon_id", writer, polisher);
    // The writer may rap in either role. If the first rapper isn't the writer, the second is
    // compared instead; a missing writer counts as a broken run.
    if (active("quest_song_marathon2") && context.rules.GetStat("quest_song_marathon2") < 2)
        marathon("quest_song_marathon2", "quest_song_marathon2_id", writer,
                 rapper != writer ? rapper2 : rapper);
    // A single male musician in a slot blocks the quest for this song. Slots without a musician
    // are skipped.
    if (active("quest_jolene_girls")) {
        bool male = false;
        // Records spell the gender "M"; the quest means any male musician.
        for (const PhaseSlot& slot : context.song.slots)
            male = male || (slot.musician && CompletionNameIsNoCase(slot.musician->gender.c_str(), "m"));
        if (!male) context.rules.SetStat("quest_jolene_girls", 1);
    }
    // A rating of 3 is the perfect match: it extends the runs, the lifetime total and the
    // collections of genres below.
    if (match == 3) {
        context.rules.AddQuestStat("quest_perfect_row_2", 1);
        context.rules.AddQuestStat("quest_perfect_row_3", 1);
        context.rules.AddQuestStat("quest_perfect_row_5", 1);
        context.rules.SetAchievementStat("ac_num_perfect", context.rules.GetStat("ac_num_perfect") + 1);
        // A perfect song in another style breaks the love run unless it has already reached 3.
        if (CompletionNameIsNoCase(style, "love"))
            context.rules.AddQuestStat("quest_song_love", 1);
        else if (context.rules.GetStat("quest_song_love") < 3)
            context.rules.SetStat("quest_song_love", 0);
        // Counts different rock genres, not songs. Rock sets bit 1 and Grunge bit 16, giving 17
        // and a count of 2; a second Rock song leaves both unchanged. At 3 the rule stops.
        if (active("quest_screechy_perfect_rock") &&
            context.rules.GetStat("quest_screechy_perfect_rock") < 3) {
            static const char* const kRock[] = {"Rock",         "Soft Rock", "Math Rock",
                                                "Stadium Rock", "Grunge",    "Glam Rock"};
            const int32_t bits =
                context.rules.GetStat("quest_screechy_perfect_rock_bits") | BitOfName(genre, kRock, 6);
            context.rules.SetStat("quest_screechy_perfect_rock_bits", bits);
            context.rules.SetStat("quest_screechy_perfect_rock", CompletionLowBits(bits));
        }
        // Works like the rock collection, with four metal genres and a goal of two.
        if (active("quest_trashy_perfect_metal") && context.rules.GetStat("quest_trashy_perfect_metal") < 2) {
            static const char* const kMetal[] = {"Metal", "Alt Metal", "Speed Metal", "Death Metal"};
            const int32_t bits =
                context.rules.GetStat("quest_trashy_perfect_metal_bits") | BitOfName(genre, kMetal, 4);
            context.rules.SetStat("quest_trashy_perfect_metal_bits", bits);
            context.rules.SetStat("quest_trashy_perfect_metal", CompletionLowBits(bits));
        }
    } else {
        // A song that isn't perfect ends an unfinished run, while a run that has reached its
        // length is left alone.
        if (context.rules.GetStat("quest_perfect_row_2") < 2) context.rules.SetStat("quest_perfect_row_2", 0);
        if (context.rules.GetStat("quest_perfect_row_3") < 3) context.rules.SetStat("quest_perfect_row_3", 0);
        if (context.rules.GetStat("quest_song_love") <= 2) context.rules.SetStat("quest_song_love", 0);
    }
    // Collects different bass skins used on songs with more than 250 rhythm and a bass slot.
    // Playing the same skin again sets a bit that is already there.
    if (active("quest_billy_rhythm_bass") && R > 250 && FindPhaseSlot(context.song, "bass")) {
        const int32_t skin = context.rules.GetStat("bass_skin");
        // Shifting by a negative amount is undefined, so a skin outside 0 to 30 contributes no
        // bit. Skin 5 gives 32.
        const int32_t bit = skin >= 0 && skin < 31 ? (1 << skin) : 0;
        const int32_t bits = context.rules.GetStat("quest_billy_rhythm_bass_bits") | bit;
        context.rules.SetStat("quest_billy_rhythm_bass_bits", bits);
        context.rules.SetStat("quest_billy_rhythm_bass", CompletionLowBits(bits));
    }
    // From here on the per-song tallies are put back for the next song, with the last argument as
    // the limit. This must follow the rules above, so that they see the tallies of the song just
    // finished.
    context.rules.SetQuestStatIfBelow("quest_billy_solos4", 0, 4);
    context.rules.SetQuestStatIfBelow("quest_plasma_solos", 0, 4);
    context.rules.SetQuestStatIfBelow("quest_tracy_solos", 0, 3);
    context.rules.SetQuestStatIfBelow("quest_hunter_solos", 0, 3);
    context.rules.SetQuestStatIfBelow("quest_nora_solos", 0, 5);
    context.rules.SetQuestStatIfBelow("quest_fugu_solos", 0, 6);
    context.rules.SetQuestStatIfBelow("quest_song_solos", 0, 6);
    // Written without a limit or an active check, so these bits never carry over into the next
    // song.
    context.rules.SetStat("quest_billy_night_day_bits", 0);
    context.rules.SetQuestStatIfBelow("quest_zeke_drinks", 0, 2);
    context.rules.SetQuestStatIfBelow("quest_saturncat_drinks", 0, 2);
    context.rules.SetQuestStatIfBelow("quest_con_urban", 0, 3);
}

}  // namespace

// Registered as taking no arguments, because the handler works on the song already in progress.
void RegisterSongCompletionHandlers(LocalScriptServer& server) {
    server.AddHandler(ScriptNames::kSongCompletePost, &HandleSongCompletePost, LocalScriptServer::kNoArgs);
}

}  // namespace Tunemoor
