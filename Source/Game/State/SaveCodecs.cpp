/*
 * Turns musicians and songs into save text and back, in two forms. The packed form is a run of
 * fixed-width columns without separators, so writer and reader must agree on each width and
 * offset, and values are held to their columns before they are written. The XML form names its
 * fields and keeps activity codes and hire costs whole, where the packed form shortens both. Both
 * musician readers start from a template record and then lay the saved values over it. The script
 * reply is built as plain text with its own escaping.
 */
#include "Source/Game/State/SaveCodecs.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

namespace {

constexpr int32_t kStateWriting = 1;
constexpr int32_t kStateVideoGame = 0x280000;
constexpr int32_t kStateSpa = 0x480000;
constexpr int32_t kMaxSavedEnergy = 9;
// 946,080,000 seconds, which still fits an int32_t; about 68 years would be the limit.
constexpr int32_t kMaxSavedSpaSeconds = 30 * 365 * 24 * 60 * 60;  // thirty years
constexpr int32_t kMaxPackedSpaSeconds = 9999;

// The columns of a packed text, each number written as printf's "%<width>i"
// writes it, or "%<width>.<width>i" with `zeros`: right-aligned in at least
// `width` columns, padded with spaces before the sign or with zeros after
// it. A save packs thousands of fields, so without a formatted print each.
class ColumnWriter {
public:
    // Digits are gathered lowest first and copied out in reverse. A value wider than its field is
    // written whole and shifts each later column, so callers clamp first; there is no bounds check
    // against the buffer either.
    void Put(int32_t value, int width, bool zeros = false) {
        char digits[10];
        int count = 0;
        const bool negative = value < 0;
        // Negating as unsigned gives the right magnitude even for INT32_MIN, whose positive value
        // has no int32_t. Its ten digits just fill the array.
        auto rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        // The body runs at least once, so that 0 yields the digit "0" and not an empty field.
        do {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        // The sign takes up a column when padding with spaces but not when padding with zeros: -5
        // in width 3 gives " -5", or "-005" with zeros.
        const int used = count + (negative ? 1 : 0);
        if (!zeros)
            for (int i = used; i < width; ++i) text_[size_++] = ' ';
        if (negative) text_[size_++] = '-';
        if (zeros)
            for (int i = count; i < width; ++i) text_[size_++] = '0';
        while (count > 0) text_[size_++] = digits[--count];
    }
    // The columns, then `tail`.
    std::string Text(std::string_view tail = {}) const {
        std::string text;
        text.reserve(size_ + tail.size());
        text.append(text_, size_);
        text.append(tail);
        return text;
    }

private:
    // Room for fourteen fields of up to sixteen columns, any number fitting.
    static constexpr size_t kRoom = 16 * 14;
    // Left uninitialised; only the first size_ characters hold text, which is why Text copies by
    // length and not up to a terminator.
    char text_[kRoom];
    size_t size_ = 0;
};

// Leading spaces are skipped and reading stops at the first character that is no digit, so "  7"
// gives 7 and a blank or missing field gives 0. Cutting the field out first keeps strtol from
// running on into the next column.
int32_t ReadColumns(const std::string& text, size_t start, size_t width) {
    if (start >= text.size()) return 0;
    std::string field = text.substr(start, width);
    return static_cast<int32_t>(std::strtol(field.c_str(), nullptr, 10));
}

int32_t PackedStateCode(int32_t state) {
    if (state == kStateWriting) return 0;
    if (state == kStateVideoGame) return 3;
    if (state == kStateSpa) return 4;
    // Codes wider than the two columns cannot be stored; the musician comes
    // back idle rather than shifting the columns after it.
    if (state < 0 || state > 99) return 0;
    return state;
}

// Must mirror PackedStateCode for 3 and 4. A 1 in the text is the writing code, and is turned to
// idle here just as it is when packing.
int32_t UnpackedStateCode(int32_t code) {
    if (code == 4) return kStateSpa;
    if (code == 3) return kStateVideoGame;
    if (code == 1) return 0;
    return code;
}

// Works in a single pass over the source, so the ampersand that begins an inserted entity is not
// escaped again. Bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

// Writes its own leading blank, so calls can follow one another directly. The name goes out
// unescaped and must be plain; only the value is escaped.
void AppendAttribute(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
}

void AppendAttribute(std::string& out, const char* name, int32_t value) {
    AppendAttribute(out, name, std::to_string(value));
}

// Clamped before the conversion: a float past the int range has no int.
int32_t WholeWithin(float value, int32_t low, int32_t high) {
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends up
    // at the low bound.
    if (!(value > static_cast<float>(low))) return low;
    // INT32_MAX as a float rounds up to 2147483648, so a value equal to the bound must return here
    // too and not reach the cast. Below the bound the fraction is dropped: 7.9 becomes 7.
    if (value >= static_cast<float>(high)) return high;
    return static_cast<int32_t>(value);
}

}  // namespace

float SavedEnergy(int32_t value) {
    return static_cast<float>(std::clamp(value, 0, kMaxSavedEnergy));
}

float SavedSpaSeconds(int32_t value) {
    return static_cast<float>(std::clamp(value, 0, kMaxSavedSpaSeconds));
}

// "%3.3i%3i%3i%3i%3i%3i%1i%2i%1i%1i%1i%4i"
std::string PackMusicianRecord(const MusicianRecord& m) {
    // The widths add up to kPackedMusicianLength: 3 + 5 * 3 + 1 + 2 + 1 + 1 + 1 + 4 = 28. A change
    // to a width or to the order needs the same change in ConstructMusicianFromPacked's offsets.
    ColumnWriter text;
    text.Put(std::clamp(m.spriteId, 0, 999), 3, true);
    text.Put(std::clamp(m.lyrics, 0, 999), 3);
    text.Put(std::clamp(m.creativity, 0, 999), 3);
    text.Put(std::clamp(m.melody, 0, 999), 3);
    text.Put(std::clamp(m.rhythm, 0, 999), 3);
    text.Put(std::clamp(m.polish, 0, 999), 3);
    text.Put(WholeWithin(m.energy, 0, kMaxSavedEnergy), 1);
    text.Put(PackedStateCode(m.state), 2);
    text.Put(std::clamp(m.challengesDone, 0, 9), 1);
    // Only whether there is a cost is kept; unpacking works the amount out again from the audition
    // campaigns.
    text.Put(m.cost != 0 ? 1 : 0, 1);
    text.Put(m.viewed ? 1 : 0, 1);
    // Four columns hold at most 9999 seconds, so a longer rest comes back from this form as 9999.
    text.Put(WholeWithin(m.spaTime, 0, kMaxPackedSpaSeconds), 4);
    return text.Text();
}

bool ConstructMusicianFromPacked(MusicianRecord& musician, const std::string& whole) {
    // The fields sit in the first 28 characters; a shorter text has none to
    // read. Whatever follows them is not read.
    if (whole.size() < kPackedMusicianLength) {
        // The unique_ptr frees the temporary record that NewMusicianRecord hands over, here and in
        // the normal path below.
        std::unique_ptr<MusicianRecord> fresh(NewMusicianRecord("Tiny Huge"));
        musician.Assign(*fresh);
        return false;
    }
    const std::string text = whole.substr(0, kPackedMusicianLength);
    int32_t spaTime = ReadColumns(text, 24, 4);
    int32_t viewed = ReadColumns(text, 23, 1);
    int32_t costFlag = ReadColumns(text, 22, 1);
    int32_t challengesDone = ReadColumns(text, 21, 1);
    int32_t state = ReadColumns(text, 19, 2);
    int32_t energy = ReadColumns(text, 18, 1);
    int32_t polish = ReadColumns(text, 15, 3);
    int32_t rhythm = ReadColumns(text, 12, 3);
    int32_t melody = ReadColumns(text, 9, 3);
    int32_t creativity = ReadColumns(text, 6, 3);
    int32_t lyrics = ReadColumns(text, 3, 3);
    int32_t id = ReadColumns(text, 0, 3);

    char sprite[16];
    // The text stores no name, so the sprite id has to find it: id 7 becomes "_007", which is
    // looked up for the name of the template.
    std::snprintf(sprite, sizeof(sprite), "_%3.3i", std::clamp(id, 0, 999));
    std::string name = MusicianNameOfSpriteId(sprite);
    std::unique_ptr<MusicianRecord> fresh(NewMusicianRecord(name.c_str()));
    // The template must be assigned before the saved fields are set, or it would overwrite them.
    // Whatever the text doesn't hold keeps the template's value.
    musician.Assign(*fresh);

    musician.spaTime = SavedSpaSeconds(spaTime);
    musician.viewed = viewed != 0 ? 1 : 0;
    musician.cost = costFlag;
    musician.challengesDone = challengesDone;
    musician.state = UnpackedStateCode(state);
    musician.energy = SavedEnergy(energy);
    musician.polish = polish;
    musician.rhythm = rhythm;
    musician.melody = melody;
    musician.creativity = creativity;
    musician.lyrics = lyrics;
    musician.spriteId = id;

    // The flag stands in for the price, which is rebuilt as cost times discount with the fraction
    // dropped: 500 at 0.5 gives 250. The search doesn't stop at a match, so the last campaign
    // listing the musician decides; if none does, the cost stays at the flag's value.
    if (costFlag != 0) {
        const AuditionCampaign* campaigns = GetAuditionCampaignTable();
        for (int c = 0; c < GetAuditionCampaignCount(); ++c) {
            for (int i = 0; i < campaigns[c].candidateCount; ++i) {
                if (musician.name == campaigns[c].candidates[i]) {
                    musician.cost =
                        static_cast<int32_t>(static_cast<float>(campaigns[c].cost) * campaigns[c].discount);
                }
            }
        }
    }
    return true;
}

// "%4.4i%2i%2i%2i%8i%8i%8i%3i%3i%3i%1i%4i%1i%1i", then the name.
std::string PackSongRecord(const PlayerSong& s) {
    // Bit 1 is critical and bit 2 is trophy, so a song with both is written as 3 in its single
    // column.
    int flags = (s.critical ? 1 : 0) | (s.trophy ? 2 : 0);
    ColumnWriter columns;
    columns.Put(std::clamp(s.id, 0, 9999), 4, true);
    // Label, genre and theme are stored as table indexes, so reordering those tables would change
    // what existing saves mean. A negative index is written as 0, the first row.
    columns.Put(std::clamp(LabelIndexOf(s.label.c_str()), 0, 99), 2);
    columns.Put(std::clamp(GenreIndexOf(s.genre.c_str()), 0, 99), 2);
    columns.Put(std::clamp(ThemeIndexOf(s.style.c_str()), 0, 99), 2);
    columns.Put(ClampToWidth(s.sales, 8), 8);
    columns.Put(ClampToWidth(s.fame, 8), 8);
    columns.Put(ClampToWidth(s.cash, 8), 8);
    columns.Put(ClampToWidth(s.chartHighest, 3), 3);
    columns.Put(ClampToWidth(s.chartCurrent, 3), 3);
    columns.Put(ClampToWidth(s.timeAtHighest, 3), 3);
    columns.Put(std::clamp(s.chartType, 0, 9), 1);
    columns.Put(ClampToWidth(s.quality, 4), 4);
    columns.Put(flags, 1);
    columns.Put(std::clamp(s.genreThemeRating, 0, 9), 1);
    // The columns take 50 characters in all. The name comes last because it has no fixed length,
    // and needs no terminator or escaping there.
    return columns.Text(s.name);
}

// A text that ends early does not fail: fields past its end read as 0 and the name as empty.
PlayerSong UnpackSongRecord(const std::string& text, int version) {
    PlayerSong s;
    bool old = version <= 2;
    s.id = ReadColumns(text, 0, 4);
    int label = ReadColumns(text, 4, 2);
    int genre = ReadColumns(text, 6, 2);
    int theme = ReadColumns(text, 8, 2);
    // An index outside its table (a damaged save) reads as the first row.
    s.label = LabelAt(label >= 0 && label < GetLabelCount() ? label : 0);
    s.genre = GenreAt(genre >= 0 && genre < GetGenreCount() ? genre : 0)->name;
    s.style = ThemeAt(theme >= 0 && theme < kLyricalThemeCount ? theme : 0);
    s.sales = ReadColumns(text, 10, 8);
    s.fame = ReadColumns(text, 18, 8);
    s.cash = ReadColumns(text, 26, 8);
    s.chartHighest = ReadColumns(text, 34, 3);
    // From here offsets are relative, as the older layout lacks three columns. The name therefore
    // starts at 47 in a version 2 text and at 50 in a later one.
    size_t at = 37;
    if (old) {
        s.chartCurrent = 100;
    } else {
        s.chartCurrent = ReadColumns(text, at, 3);
        at += 3;
    }
    s.timeAtHighest = ReadColumns(text, at, 3);
    s.chartType = ReadColumns(text, at + 3, 1);
    s.quality = ReadColumns(text, at + 4, 4);
    int flags = ReadColumns(text, at + 8, 1);
    s.critical = (flags & 1) ? 1 : 0;
    s.trophy = (flags & 2) ? 1 : 0;
    s.genreThemeRating = ReadColumns(text, at + 9, 1);
    s.name = text.size() > at + 10 ? text.substr(at + 10) : std::string();
    // The packed text has no debut position, so it is set to -1 for each song read.
    s.chartDebut = -1;
    return s;
}

// The caller owns the returned record. Required attributes are checked before anything is
// allocated, so the null return leaves nothing to free; the other attributes fall back to 0 when
// absent.
MusicianRecord* ReadMusicianXml(const pugi::xml_node& e) {
    static const char* const kRequired[] = {"name",   "creativity", "lyrics", "polish",
                                            "rhythm", "melody",     "energy"};
    for (const char* attribute : kRequired) {
        if (!e.attribute(attribute)) return nullptr;
    }
    MusicianRecord* m = NewMusicianRecord(e.attribute("name").as_string());
    m->creativity = std::atoi(e.attribute("creativity").as_string());
    m->lyrics = std::atoi(e.attribute("lyrics").as_string());
    m->polish = std::atoi(e.attribute("polish").as_string());
    m->rhythm = std::atoi(e.attribute("rhythm").as_string());
    m->melody = std::atoi(e.attribute("melody").as_string());
    // The writer stores energy with decimals, but as_int stops at the point: "7.500000" comes back
    // as 7.
    m->energy = SavedEnergy(e.attribute("energy").as_int());
    m->state = std::atoi(e.attribute("state").as_string("0"));
    // Writing is not resumed after a load, the same rule the packed form follows.
    if (m->state == kStateWriting) m->state = 0;
    m->challengesDone = std::atoi(e.attribute("challenge").as_string("0"));
    m->cost = std::atoi(e.attribute("cost").as_string("0"));
    m->viewed = std::atoi(e.attribute("viewed").as_string("0")) != 0 ? 1 : 0;
    m->spaTime = SavedSpaSeconds(e.attribute("spaTime").as_int());
    return m;
}

// Activity code and cost are written in full here, with no short codes or flag. The "id" is
// written too, but ReadMusicianXml finds the template by "name" and does not read it.
void WriteMusicianXml(pugi::xml_node e, const MusicianRecord& m) {
    char energy[32];
    std::snprintf(energy, sizeof(energy), "%f", static_cast<double>(m.energy));
    e.append_attribute("id") = m.spriteId;
    e.append_attribute("name") = m.name.c_str();
    e.append_attribute("creativity") = m.creativity;
    e.append_attribute("melody") = m.melody;
    e.append_attribute("rhythm") = m.rhythm;
    e.append_attribute("lyrics") = m.lyrics;
    e.append_attribute("polish") = m.polish;
    e.append_attribute("energy") = energy;
    e.append_attribute("state") = m.state;
    e.append_attribute("challenge") = m.challengesDone;
    e.append_attribute("cost") = m.cost;
    e.append_attribute("viewed") = m.viewed ? 1 : 0;
    e.append_attribute("spaTime") = WholeWithin(m.spaTime, 0, kMaxSavedSpaSeconds);
}

void WriteMusicianResult(std::string& out, const MusicianRecord& m) {
    const int32_t* r = m.roleCounts;
    // Assigns rather than appends, so whatever the caller had in out is replaced; the later calls
    // then extend this text.
    out = "<result";
    AppendAttribute(out, "id", m.spriteId);
    AppendAttribute(out, "name", m.name);
    AppendAttribute(out, "genre", m.genre);
    AppendAttribute(out, "creativity", m.creativity);
    AppendAttribute(out, "lyrics", m.lyrics);
    AppendAttribute(out, "melody", m.melody);
    AppendAttribute(out, "polish", m.polish);
    AppendAttribute(out, "rhythm", m.rhythm);
    AppendAttribute(out, "sprite", m.sprite);
    // The reply has room for any energy: below 0 after a song on empty, or
    // above full; only a float past the int range is held at its edge.
    AppendAttribute(out, "energy", std::isnan(m.energy) ? 0 : WholeWithin(m.energy, INT32_MIN, INT32_MAX));
    AppendAttribute(out, "num_singer", r[kRoleCountSinger]);
    AppendAttribute(out, "num_rapper", r[kRoleCountRapper]);
    AppendAttribute(out, "num_guitar", r[kRoleCountGuitar]);
    AppendAttribute(out, "num_bass", r[kRoleCountBass]);
    AppendAttribute(out, "num_keys", r[kRoleCountKeys]);
    AppendAttribute(out, "num_dj", r[kRoleCountDj]);
    AppendAttribute(out, "num_drums", r[kRoleCountDrums]);
    AppendAttribute(out, "num_polish", r[kRoleCountPolish]);
    AppendAttribute(out, "num_writing", r[kRoleCountWriting]);
    AppendAttribute(out, "gender", m.gender);
    AppendAttribute(out, "challenge", m.challengesDone);
    // Two blanks before "cost": the saves and replies already written carry
    // them, and this text must stay byte for byte the same.
    out += ' ';
    AppendAttribute(out, "cost", m.cost);
    AppendAttribute(out, "viewed", m.viewed ? 1 : 0);
    out += "/>";
}

}  // namespace Tunemoor
