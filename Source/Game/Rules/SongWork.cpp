/*
 * Keeps the working data of one song and turns it into points, list entries and reply XML.
 * ApplyPhaseContribution fills a slot from a musician and a budget, and the totals combine the
 * slots with the points of the challenges. MakeSongListEntry copies a finished song into a record
 * of its own, while the Write functions append elements to a string that the caller wraps in a
 * reply. Slots and challenges point to musician records held elsewhere, so ForgetMusician has to
 * run before such a record goes away.
 */
#include "Source/Game/Rules/SongWork.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Source/Game/Rules/ReplyText.h"
#include "Source/Game/Rules/ScriptReply.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/ScriptNames.h"
#include "engine/core/math/MathUtil.h"

namespace Tunemoor {

// The definition and drinkGiven are left as they are; ApplyPhaseContribution resets drinkGiven
// when the slot is next filled.
void PhaseSlot::Clear() {
    role = nullptr;
    creativity = melody = rhythm = lyrics = polish = 0.0f;
    musician = nullptr;
    total = 0.0f;
    startEnergy = 0;
}

void SongWork::Reset() {
    challenges.clear();
    name.clear();
    genre = nullptr;
    label = nullptr;
    style = nullptr;
    for (PhaseSlot& slot : slots) slot.Clear();
    // Assigning a fresh SongOutcome puts all its fields back to their defaults, so a field added
    // there needs no line here.
    Outcome() = SongOutcome();
    id = 0;
}

// Drops only the pointers. The points already earned stay in the slots and challenges and still
// count in the sums, but searches by musician no longer find the slot.
void SongWork::ForgetMusician(const MusicianRecord* musician) {
    if (musician == nullptr) return;
    for (PhaseSlot& slot : slots) {
        if (slot.musician == musician) slot.musician = nullptr;
    }
    for (SongChallenge& c : challenges) {
        if (c.musician == musician) c.musician = nullptr;
    }
}

// A type outside 0 to 3 gives an empty text, so the result can be written without a null check.
const char* SongListChartLetter(int chartType) {
    static const char* const kLetters[] = {"L", "N", "I", "G"};
    return chartType >= 0 && chartType < 4 ? kLetters[chartType] : "";
}

const char* ChallengeKindName(int kind) {
    static const char* const kNames[] = {"polish", "rhythm", "melody", "creativity", "lyrics"};
    return kind >= 0 && kind < 5 ? kNames[kind] : "";
}

// Compares the text of the roles, not their pointers, and returns the first match. The result
// points into the song and lives no longer than its slots.
PhaseSlot* FindPhaseSlot(SongWork& song, const char* role) {
    if (role == nullptr) return nullptr;
    for (PhaseSlot& slot : song.slots) {
        if (slot.role && std::strcmp(slot.role, role) == 0) return &slot;
    }
    return nullptr;
}

// Null means either that no slot has the role or that its slot has no musician.
MusicianRecord* FindPhaseMusician(SongWork& song, const char* role) {
    PhaseSlot* slot = FindPhaseSlot(song, role);
    return slot ? slot->musician : nullptr;
}

// Looks only at the singing and rapping roles; IsMusicianOnSong accepts any role. A role without a
// slot or musician is skipped.
bool IsSingingOnSong(SongWork& song, const std::string& musicianName) {
    for (const char* role : {"singer", "singer2", "singer3", "rapper", "rapper2"}) {
        MusicianRecord* m = FindPhaseMusician(song, role);
        if (m && m->name == musicianName) return true;
    }
    return false;
}

bool IsMusicianOnSong(const SongWork& song, const std::string& musicianName) {
    for (const PhaseSlot& slot : song.slots) {
        if (slot.musician && slot.musician->name == musicianName) return true;
    }
    return false;
}

// Splits the budget over the five attributes by the weights of the slot's role, then adds a random
// part to each. With weights adding up to 4 and a budget of 2, s is 0.5; a creativity weight of 2
// and a skill of 50 then give 50 points before the random part. The slot's earlier points are
// replaced, not added to. Without a definition or a musician nothing changes and no random number
// is used.
void ApplyPhaseContribution(PhaseSlot& slot, MusicianRecord* musician, float budget) {
    if (slot.definition == nullptr || musician == nullptr) return;
    const RoleSlot& w = *slot.definition;
    const float weights = w.creativity + w.lyrics + w.melody + w.polish + w.rhythm;
    // With all weights at 0 the skills add nothing and only the random parts remain, instead of a
    // division by zero.
    const float s = weights != 0.0f ? budget / weights : 0.0f;
    // Five draws, in this order.
    slot.creativity = s * (w.creativity * static_cast<float>(musician->creativity)) +
                      static_cast<float>(RulesRand() % 5) * budget;
    // The random part follows the budget too: a remainder of 3 with a budget of 2 adds 6 points.
    // Moving one of these draws changes which attribute gets which number from the same random
    // sequence.
    slot.lyrics =
        s * (w.lyrics * static_cast<float>(musician->lyrics)) + static_cast<float>(RulesRand() % 5) * budget;
    slot.melody =
        s * (w.melody * static_cast<float>(musician->melody)) + static_cast<float>(RulesRand() % 5) * budget;
    slot.rhythm =
        s * (w.rhythm * static_cast<float>(musician->rhythm)) + static_cast<float>(RulesRand() % 5) * budget;
    slot.polish =
        s * (w.polish * static_cast<float>(musician->polish)) + static_cast<float>(RulesRand() % 5) * budget;
    // SumSongPoints and SongPointsForSlot read this stored total, not the five attributes, so code
    // that changes an attribute must update it as well.
    slot.total = slot.creativity + slot.lyrics + slot.melody + slot.polish + slot.rhythm;
    slot.musician = musician;
    slot.drinkGiven = 0;
}

// Adds the points with their fractions, unlike SongAttributeTotals, which cuts each value first.
float SumSongPoints(const SongWork& song) {
    float sum = 0.0f;
    for (const PhaseSlot& slot : song.slots) sum += slot.total;
    for (const SongChallenge& c : song.challenges) sum += c.points;
    return sum;
}

// Each value is made whole before it is added, so two slots with 10.6 melody give 20, not 21. The
// totals can therefore add up to less than SumSongPoints.
SongTotals SongAttributeTotals(const SongWork& song) {
    SongTotals t;
    for (const PhaseSlot& slot : song.slots) {
        t.creativity += static_cast<float>(Gantry::TruncToInt32(slot.creativity));
        t.melody += static_cast<float>(Gantry::TruncToInt32(slot.melody));
        t.rhythm += static_cast<float>(Gantry::TruncToInt32(slot.rhythm));
        t.lyrics += static_cast<float>(Gantry::TruncToInt32(slot.lyrics));
        t.polish += static_cast<float>(Gantry::TruncToInt32(slot.polish));
    }
    for (const SongChallenge& c : song.challenges) {
        const float points = static_cast<float>(Gantry::TruncToInt32(c.points));
        switch (c.kind) {
            case 0:
                t.lyrics += points;
                break;
            case 1:
                t.creativity += points;
                break;
            case 2:
                t.melody += points;
                break;
            case 3:
                t.rhythm += points;
                break;
            case 4:
                t.polish += points;
                break;
            default:
                break;
        }
    }
    return t;
}

// The sum is cut to a whole number after each challenge, so fractions do not build up: a total of
// 10.7 with two challenges of 0.6 stays at 10. A slot without a role takes no challenge points.
int32_t SongPointsForSlot(const PhaseSlot& slot, const SongWork& song) {
    int32_t r = Gantry::TruncToInt32(slot.total);
    for (const SongChallenge& c : song.challenges) {
        if (slot.role && c.role == slot.role) r = Gantry::TruncToInt32(static_cast<float>(r) + c.points);
    }
    return r;
}

// The stored total is scaled with its parts so that it still matches their sum. The values change
// in place, so a second call scales again: 1.05 twice gives 1.1025.
void ScaleSongPoints(SongWork& song, float factor) {
    for (PhaseSlot& slot : song.slots) {
        slot.creativity *= factor;
        slot.melody *= factor;
        slot.rhythm *= factor;
        slot.lyrics *= factor;
        slot.polish *= factor;
        slot.total *= factor;
    }
    for (SongChallenge& c : song.challenges) c.points *= factor;
}

// The entry has its own values for a missing label, genre or style: empty texts.
SongListEntry MakeSongListEntry(const SongWork& song) {
    SongListEntry e;
    e.name = song.name;
    e.chartHighest = song.chartHighest;
    e.chartCurrent = song.chartCurrent;
    e.chartDebut = song.chartDebut;
    e.chartType = song.chartType;
    e.label = song.label ? song.label->name : "";
    e.genre = song.genre ? song.genre->name : "";
    e.style = song.style ? song.style : "";
    e.sales = song.unitsSold;
    e.critical = song.critical;
    e.id = song.id;
    // Reads the genre and style from the entry, so both must be filled in before this line.
    e.genreThemeRating = GetGenreThemeRating(e.genre.c_str(), e.style.c_str());
    // A song with 100 points gets a quality of 16.
    e.quality = static_cast<int32_t>(SumSongPoints(song) / 6.0f);
    // These four start at 0 and are not taken from the song; a caller that has values for them
    // sets them afterwards.
    e.trophy = 0;
    e.timeAtHighest = 0;
    e.cash = 0;
    e.fame = 0;
    return e;
}

// ---------------------------------------------------------------------------
// Reply elements

void WriteMusicianValue(std::string& out, const PhaseSlot& slot) {
    static constexpr auto kMusicianValue = JoinReplyText(
        "<value ", ReplyFields::kName, "=\"%s\" ", ReplyFields::kCreativity, "=\"%i\" ", ReplyFields::kLyrics,
        "=\"%i\" ", ReplyFields::kMelody, "=\"%i\" ", ReplyFields::kPolish, "=\"%i\" ", ReplyFields::kRhythm,
        "=\"%i\" ", ReplyFields::kStartEnergy, "=\"%i\" />");
    // The values follow the order of the attributes in the format, which differs from the order in
    // which Clear lists the fields. All five are integers here, so a swap would go unnoticed. The
    // casts drop the fraction: 7.9 is written as 7.
    AppendReplyF(out, kMusicianValue.data(), slot.role ? slot.role : "", static_cast<int>(slot.creativity),
                 static_cast<int>(slot.lyrics), static_cast<int>(slot.melody), static_cast<int>(slot.polish),
                 static_cast<int>(slot.rhythm), slot.startEnergy);
}

// The format leaves the result element open so that the phases and challenges can go inside it;
// the last line closes it.
void WriteSongResult(std::string& out, const SongWork& song) {
    const char* genre = song.genre ? song.genre->name : "";
    const char* style = song.style ? song.style : "";
    // Without a genre or a style there is nothing to look up, and the match is written as 1.
    const int glmatch = song.genre && song.style ? GetGenreThemeRating(genre, style) : 1;
    static constexpr auto kSongResult = JoinReplyText(
        "<result ", ReplyFields::kName, "=\"%s\" genre=\"%s\" style=\"%s\" label=\"%s\" ",
        ReplyFields::kGenreStyleMatch, "=\"%i\" chart_debut=\"%i\" chart_highest=\"%i\" chartCurrent=\"%i\" ",
        ReplyFields::kChartType, "=\"%s\" units_sold=\"%i\" ", ReplyFields::kFame,
        "=\"%i\" label_bonus_awarded=\"%i\" critical_bonus_awarded=\"%i\" secret1=\"%i\" secret2=\"%i\" "
        "secret3=\"%i\" ",
        ReplyFields::kId, "=\"%i\" isCritical=\"%i\" attributeBoost=\"%i\" repeat=\"%i\">");
    // The arguments must stay in step with the conversions in kSongResult: an attribute added
    // there needs its value at the same position here.
    AppendReplyF(out, kSongResult.data(), song.name.c_str(), genre, style, song.label ? song.label->name : "",
                 glmatch, song.chartDebut, song.chartHighest, song.chartCurrent,
                 SongListChartLetter(song.chartType), song.unitsSold, song.fame, song.labelBonus,
                 song.criticalBonus, song.labelFlags[0], song.labelFlags[1], song.labelFlags[2], song.id,
                 song.critical, song.attributeBoost, song.repeat);
    // The first slot decides whether the phases element is written at all, so used slots have to
    // start at the front. Later slots without a role are left out.
    if (song.slots[0].role && *song.slots[0].role) {
        out += "<phases>";
        for (const PhaseSlot& slot : song.slots) {
            if (slot.role && *slot.role) WriteMusicianValue(out, slot);
        }
        out += "</phases>";
    }
    if (!song.challenges.empty()) {
        out += "<challenges>";
        for (const SongChallenge& c : song.challenges) {
            // The points keep two decimals, so 3.14159 is written as 3.14. Only the stat and the
            // quality vary; the other attributes are fixed text.
            AppendReplyF(out, "<value complete =\"true\" state=\"OK\" stat=\"%s\" quality=\"%.2f\" />",
                         ChallengeKindName(c.kind), static_cast<double>(c.points));
        }
        out += "</challenges>";
    }
    out += "</result>";
}

// Uses the opening without a result element, because WriteSongResult writes its own, and the
// matching closing.
std::string SongResultReply(const SongWork& song) {
    std::string text = kReplyOpen;
    WriteSongResult(text, song);
    text += CloseScriptReply(false);
    return text;
}

// The song list can be long: its element is written piece by piece, without
// a format to walk for every song.
void WriteSongValue(std::string& out, const SongListEntry& e) {
    // Each literal from here on closes the quote of the attribute before it and opens the next
    // one, so a value and its literal must be moved or removed together.
    AppendLiteral(out, "<value name= \"");
    AppendXmlEscaped(out, e.name.c_str());
    AppendLiteral(out, "\" genre=\"");
    AppendXmlEscaped(out, e.genre.c_str());
    AppendLiteral(out, "\" record_label=\"");
    AppendXmlEscaped(out, e.label.c_str());
    AppendLiteral(out, "\" lyrical_style=\"");
    AppendXmlEscaped(out, e.style.c_str());
    AppendLiteral(out, "\" units_sold=\"");
    AppendInt(out, e.sales);
    AppendLiteral(out, "\" chart_highest=\"");
    AppendInt(out, e.chartHighest);
    AppendLiteral(out, "\" chart_current=\"");
    AppendInt(out, e.chartCurrent);
    static constexpr auto kChartTypeAttribute = JoinReplyText("\" ", ReplyFields::kChartType, "=\"");
    AppendLiteral(out, kChartTypeAttribute);
    // Needs no escaping: the text is one of four fixed letters or empty.
    out += SongListChartLetter(e.chartType);
    AppendLiteral(out, "\" genre_lyrics_mult=\"");
    AppendInt(out, e.genreThemeRating);
    static constexpr auto kFameAttribute = JoinReplyText("\" ", ReplyFields::kFame, "=\"");
    AppendLiteral(out, kFameAttribute);
    AppendInt(out, e.fame);
    static constexpr auto kCriticalAttribute = JoinReplyText("\" ", ReplyFields::kCritical, "=\"");
    AppendLiteral(out, kCriticalAttribute);
    AppendInt(out, e.critical);
    AppendLiteral(out, "\" />");
}

namespace {

// ` name="value"` for a number.
void AppendIntAttribute(std::string& out, const char* name, int32_t value) {
    // The leading space lets calls follow one another directly. The name is written unescaped, so
    // it must be a fixed attribute name and not outside text.
    out += ' ';
    out += name;
    AppendLiteral(out, "=\"");
    AppendInt(out, value);
    out += '"';
}

}  // namespace

// The id written is the musician's spriteId, and the energy loses any fraction in the cast.
void WriteEnergyValue(std::string& out, const MusicianRecord& m) {
    AppendLiteral(out, "<value");
    AppendIntAttribute(out, ReplyFields::kId, m.spriteId);
    AppendIntAttribute(out, ReplyFields::kEnergy, static_cast<int32_t>(m.energy));
    AppendIntAttribute(out, ReplyFields::kState, m.state);
    AppendLiteral(out, " />");
}

// The other overload takes five floats in a row, so the order here must follow its parameters:
// creativity, melody, rhythm, lyrics, polish. A swap would still compile.
void WritePhaseValue(std::string& out, const RoleSlot& d) {
    out += WritePhaseValue(d.role, d.creativity, d.melody, d.rhythm, d.lyrics, d.polish);
}

// The parameters come in a different order from the attributes written, so the argument list below
// rearranges them. Each scale gets six decimals, 0.5 becoming 0.500000, and a null name is written
// as an empty one.
std::string WritePhaseValue(const char* name, float creativity, float melody, float rhythm, float lyrics,
                            float polish) {
    std::string out;
    // The attributes are written in alphabetical order.
    AppendReplyF(out,
                 "<value energy_cost=\"0\" name=\"%s\"><quality_scale creativity=\"%f\" lyrics=\"%f\" "
                 "melody=\"%f\" polish=\"%f\" rhythm=\"%f\" /></value>",
                 name ? name : "", static_cast<double>(creativity), static_cast<double>(lyrics),
                 static_cast<double>(melody), static_cast<double>(polish), static_cast<double>(rhythm));
    return out;
}

}  // namespace Tunemoor
