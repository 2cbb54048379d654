/*
 * Turns a song in progress into one line of JSON and back. Packing writes the record as it stands;
 * unpacking checks the type, length and range of the values it reads and hands the record over
 * only when all of them passed. The SongFieldReader objects of one unpacking share the caller's
 * error string: it is empty while all is well, a failed read fills it, and the list loops stop on
 * it.
 */
#include "Source/Game/State/SongInProgressRecord.h"

#include <cmath>
#include <cstdint>

#include <json/value.h>
#include <json/writer.h>

#include "engine/core/io/JsonReader.h"

namespace Tunemoor {

namespace {

constexpr int kSongRecordVersion = 1;
constexpr uint32_t kFirstSavablePhase = 0x40;   // assigning the writers
constexpr uint32_t kLastSavablePhase = 0x8000;  // the song is finished
constexpr Json::ArrayIndex kMaxSlots = 8;
// A song has one solo per band member and phase at most; anything far
// beyond that is not a save this game wrote.
constexpr Json::ArrayIndex kMaxSolos = 64;
constexpr Json::ArrayIndex kMaxMembers = 16;
// Counted in bytes, not characters: 256 bytes hold only 128 two-byte letters.
constexpr size_t kMaxText = 256;
constexpr double kMaxNumber = 1e9;

// Well-formed UTF-8: the writer escapes any other byte as a three-byte
// replacement character, so a text that is not could come back longer than
// the reader takes, and a song kept would not load again.
bool IsWellFormedUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        // The lead byte gives the length of the sequence and the top bits of the code point. 0xC0
        // and 0xC1 could only start overlong forms and leads above 0xF4 would pass 0x10FFFF, so
        // neither has a branch.
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07u;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        // Each following byte must have the form 10xxxxxx and adds six bits. The bytes E2 82 AC
        // start with 0x2, grow to 0x82 and end as 0x20AC.
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        // Indexed by length: the smallest code point that needs that many bytes. E0 80 AF decodes
        // to 0x2F, below 0x800, and is refused as overlong; ED A0 80 gives 0xD800, a surrogate,
        // and is refused too.
        const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Reads members of one JSON object, keeping the first thing found wrong.
class SongFieldReader {
public:
    // Keeps references to the object and the error text, so both must outlive the reader. The
    // value must be a JSON object, because the library does not allow a lookup by key in a list or
    // a text; callers test isObject() first.
    SongFieldReader(const Json::Value& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {}

    bool Ok() const { return error_.empty(); }

    std::string Text(const char* key) {
        // A missing key reads as a null value, so it fails the type test just as a wrong type
        // does. The other getters rely on this too.
        const Json::Value& v = object_[key];
        if (!v.isString()) return Fail(key, "is not a text"), std::string();
        std::string text = v.asString();
        if (text.size() > kMaxText) return Fail(key, "is too long"), std::string();
        if (!IsWellFormedUtf8(text)) return Fail(key, "is not UTF-8 text"), std::string();
        return text;
    }
    int32_t Int(const char* key) {
        const Json::Value& v = object_[key];
        if (!v.isInt()) return Fail(key, "is not a whole number"), 0;
        return v.asInt();
    }
    float Float(const Json::Value& v, const char* key) {
        if (!v.isNumeric() || !std::isfinite(v.asDouble())) return Fail(key, "is not a number"), 0.0f;
        // Past any time or points a song reaches; a float and a whole number
        // (the solo's kept amount) hold whatever is let through.
        if (std::fabs(v.asDouble()) > kMaxNumber) return Fail(key, "is out of range"), 0.0f;
        return static_cast<float>(v.asDouble());
    }
    float Float(const char* key) { return Float(object_[key], key); }
    uint8_t Flag(const Json::Value& v, const char* key) {
        if (!v.isInt() || (v.asInt() != 0 && v.asInt() != 1)) return Fail(key, "is not 0 or 1"), 0;
        return static_cast<uint8_t>(v.asInt());
    }
    uint8_t Flag(const char* key) { return Flag(object_[key], key); }
    // A size of 0 accepts lengths up to maxSize; any other size must match exactly. On failure the
    // caller gets an empty list, so its loop runs zero times and needs no check of its own.
    const Json::Value& Array(const char* key, Json::ArrayIndex size, Json::ArrayIndex maxSize) {
        const Json::Value& v = object_[key];
        if (!v.isArray()) return Fail(key, "is not a list"), Null();
        if (size != 0 && v.size() != size) return Fail(key, "has the wrong number of values"), Null();
        if (v.size() > maxSize) return Fail(key, "has too many entries"), Null();
        return v;
    }
    const std::string& Where() const { return where_; }

private:
    static const Json::Value& Null() {
        static const Json::Value none(Json::arrayValue);
        return none;
    }
    // Later failures leave the text alone, so the message names the first bad value this way.
    void Fail(const char* key, const char* what) {
        if (error_.empty()) error_ = where_ + "\"" + key + "\" " + what;
    }

    const Json::Value& object_;
    std::string where_;
    std::string& error_;
};

}  // namespace

// Accepts exactly one set bit between the two limits. For 0x80, 0x80 & 0x7F is 0 and it passes;
// for 0xC0, 0xC0 & 0xBF leaves 0x80 and it fails. Zero would pass the bit test, but the lower
// limit stops it.
bool IsSavableSongPhase(uint32_t phase) {
    return phase >= kFirstSavablePhase && phase <= kLastSavablePhase && (phase & (phase - 1)) == 0;
}

// Checks nothing: a record with a phase of 0 or a name over 256 bytes still packs, but
// UnpackSongInProgress refuses the result.
std::string PackSongInProgress(const SongInProgressRecord& r) {
    Json::Value root(Json::objectValue);
    root["v"] = kSongRecordVersion;
    root["phase"] = r.phase;
    root["elapsed"] = r.elapsed;
    root["id"] = r.id;
    root["name"] = r.name;
    root["genre"] = r.genre;
    root["label"] = r.label;
    root["style"] = r.style;
    root["chartType"] = r.chartType;
    root["unitsSold"] = r.unitsSold;
    root["labelBonus"] = r.labelBonus;
    root["criticalBonus"] = r.criticalBonus;
    root["fame"] = r.fame;
    root["chartHighest"] = r.chartHighest;
    root["chartDebut"] = r.chartDebut;
    root["chartCurrent"] = r.chartCurrent;
    Json::Value& flags = root["labelFlags"] = Json::Value(Json::arrayValue);
    for (uint8_t f : r.labelFlags) flags.append(f);
    root["critical"] = r.critical;
    root["attributeBoost"] = r.attributeBoost;
    root["repeat"] = r.repeat;
    Json::Value& slots = root["slots"] = Json::Value(Json::arrayValue);
    for (const SavedPhaseSlot& s : r.slots) {
        Json::Value slot(Json::objectValue);
        slot["role"] = s.role;
        slot["musician"] = s.musician;
        Json::Value& points = slot["points"] = Json::Value(Json::arrayValue);
        // Five numbers without keys: UnpackSongInProgress assigns them by position, so its field
        // list must keep this order.
        for (float p : {s.creativity, s.melody, s.rhythm, s.lyrics, s.polish}) points.append(p);
        slot["total"] = s.total;
        slot["startEnergy"] = s.startEnergy;
        slot["drinkGiven"] = s.drinkGiven;
        slots.append(slot);
    }
    Json::Value& solos = root["solos"] = Json::Value(Json::arrayValue);
    for (const SavedSongSolo& s : r.solos) {
        Json::Value solo(Json::objectValue);
        solo["kind"] = s.kind;
        solo["points"] = s.points;
        solo["musician"] = s.musician;
        solo["role"] = s.role;
        solos.append(solo);
    }
    Json::Value& members = root["members"] = Json::Value(Json::arrayValue);
    for (const SavedSongMember& m : r.members) {
        Json::Value member(Json::objectValue);
        member["musician"] = m.musician;
        member["part"] = m.part;
        members.append(member);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, root);
}

bool UnpackSongInProgress(const std::string& text, SongInProgressRecord& out, std::string& error) {
    // The readers take a non-empty text for a failure, so one left by the caller would make the
    // unpacking fail.
    error.clear();
    Json::Value root;
    if (!Gantry::ParseJson(text, root) || !root.isObject()) {
        error = "the song in progress is not a record";
        return false;
    }
    SongFieldReader top(root, "the song in progress: ", error);
    // A missing or unusable version reads as 0 and has already set its own message, which is kept.
    if (top.Int("v") != kSongRecordVersion) {
        if (error.empty()) error = "the song in progress has an unknown version";
        return false;
    }
    SongInProgressRecord r;
    const int32_t phase = top.Int("phase");
    // A negative number becomes 0x80000000 or more and fails the phase test below; the message
    // there prints the signed number as it was read.
    r.phase = static_cast<uint32_t>(phase);
    r.elapsed = top.Float("elapsed");
    r.id = top.Int("id");
    r.name = top.Text("name");
    r.genre = top.Text("genre");
    r.label = top.Text("label");
    r.style = top.Text("style");
    r.chartType = top.Int("chartType");
    r.unitsSold = top.Int("unitsSold");
    r.labelBonus = top.Int("labelBonus");
    r.criticalBonus = top.Int("criticalBonus");
    r.fame = top.Int("fame");
    r.chartHighest = top.Int("chartHighest");
    r.chartDebut = top.Int("chartDebut");
    r.chartCurrent = top.Int("chartCurrent");
    const Json::Value& flags = top.Array("labelFlags", 3, 3);
    for (Json::ArrayIndex i = 0; i < flags.size(); ++i) r.labelFlags[i] = top.Flag(flags[i], "labelFlags");
    r.critical = top.Flag("critical");
    r.attributeBoost = top.Int("attributeBoost");
    r.repeat = top.Flag("repeat");
    // One test covers all the reads above, since a failed one returns zero or an empty value and
    // leaves its message. It comes before the range tests so that they do not judge such defaults.
    if (!top.Ok()) return false;
    if (!IsSavableSongPhase(r.phase)) {
        error = "the song in progress stands in no phase of a song (" + std::to_string(phase) + ")";
        return false;
    }
    if (r.elapsed < 0.0f || r.id < 0) {
        error = "the song in progress has a negative time or id";
        return false;
    }

    const Json::Value& slots = top.Array("slots", 0, kMaxSlots);
    // A failed entry is still pushed into the local record; the loop then ends and the last test
    // drops the whole record.
    for (Json::ArrayIndex i = 0; i < slots.size() && top.Ok(); ++i) {
        if (!slots[i].isObject()) {
            error = "the song in progress: a phase is not a record";
            return false;
        }
        SongFieldReader in(slots[i], "the song's phase " + std::to_string(i + 1) + ": ", error);
        SavedPhaseSlot s;
        s.role = in.Text("role");
        s.musician = in.Text("musician");
        const Json::Value& points = in.Array("points", 5, 5);
        // The list was required to hold five values or none, so the index cannot leave this array.
        float* fields[] = {&s.creativity, &s.melody, &s.rhythm, &s.lyrics, &s.polish};
        for (Json::ArrayIndex k = 0; k < points.size(); ++k) *fields[k] = in.Float(points[k], "points");
        s.total = in.Float("total");
        s.startEnergy = in.Int("startEnergy");
        s.drinkGiven = in.Flag("drinkGiven");
        // A slot needs a part but may lack a musician. Testing in.Ok() keeps an earlier message
        // from being replaced.
        if (in.Ok() && s.role.empty()) error = in.Where() + "it has no part";
        r.slots.push_back(s);
    }
    const Json::Value& solos = top.Array("solos", 0, kMaxSolos);
    for (Json::ArrayIndex i = 0; i < solos.size() && top.Ok(); ++i) {
        if (!solos[i].isObject()) {
            error = "the song in progress: a solo is not a record";
            return false;
        }
        SongFieldReader in(solos[i], "the song's solo " + std::to_string(i + 1) + ": ", error);
        SavedSongSolo s;
        s.kind = in.Int("kind");
        s.points = in.Float("points");
        s.musician = in.Text("musician");
        s.role = in.Text("role");
        r.solos.push_back(s);
    }
    const Json::Value& members = top.Array("members", 0, kMaxMembers);
    for (Json::ArrayIndex i = 0; i < members.size() && top.Ok(); ++i) {
        if (!members[i].isObject()) {
            error = "the song in progress: a band member is not a record";
            return false;
        }
        SongFieldReader in(members[i], "the song's band member " + std::to_string(i + 1) + ": ", error);
        SavedSongMember m;
        m.musician = in.Text("musician");
        // Read without Int() because the flag is unsigned: values above 2147483647 are valid here.
        // The type is tested before asUInt(), which fails on a value it cannot convert.
        const Json::Value& part = members[i]["part"];
        if (!part.isUInt()) error = in.Where() + "\"part\" is not a role";
        m.part = part.isUInt() ? part.asUInt() : 0;
        r.members.push_back(m);
    }
    if (!top.Ok()) return false;
    out = std::move(r);
    return true;
}

}  // namespace Tunemoor
