// Loading and saving the player state: the local XML file and the online
// user's cloud documents.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/SongRecord.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveCodecs.h"
#include "Source/Game/State/SaveHost.h"
#include "config/Deployment.h"
#include "engine/core/Debug.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/platform/DeviceInfo.h"

namespace Tunemoor {

namespace {

// The layout number that SaveToCloud stamps into the "save" document. On load, 0 means the oldest
// layout, and other values choose documents, key forms and whether active songs are restored. A
// loaded version that differs from this one makes the next cloud save write everything again.
constexpr int kCloudVersion = 4;
// Applied when saving, not when loading: a load may hold up to kMaxListCount songs until the next
// Save trims the list.
constexpr size_t kSongCap = 1024;
// Songs above the cap go in whole blocks, the oldest first.
constexpr size_t kSongTrimBlock = 16;
// The loader and the saver both split the song list by this number, so they must agree on it. Song
// 256 is the last one in "songs1" and song 257 the first in "songs2"; with another value, existing
// saves would be looked up in the wrong documents.
constexpr size_t kSongsPerDocument = 256;
// A count read from a save never makes a loop longer than this; real saves
// stay far below it. Both readers keep at most this many songs.
constexpr int32_t kMaxListCount = 4096;
// The musician state that RestoreTutorialState clears to 0 when it sends the tutorial back to step
// 9.
constexpr int32_t kStateSpa = 0x480000;
// Stands in when SAVE_FILE_MAX_BYTES holds no usable positive number; it comes to 33,554,432
// bytes.
constexpr int64_t kDefaultMaxSaveFileBytes = 32 * 1024 * 1024;

// One flag for the whole process, shared by all PlayerState objects. Save tests it before it
// touches anything, so a blocked save does not trim the songs either.
bool g_savesBlocked = false;

// The statistic's name first, then the bank's name for the same currency; they differ for the
// drinks. SaveToCloud leaves these three statistics out of the "attrs" document by name, so a
// currency added here has to be added to that test too.
const char* const kCurrencies[3][2] = {
    {"cash", "cash"}, {"inspirado", "inspirado"}, {"energy_drinks", "drinks"}};

// The format must hold exactly one int conversion, as in "muso%i" with 3 giving "muso3". Results
// longer than 63 characters are cut off by snprintf rather than overrunning the buffer.
std::string Printf(const char* format, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

// Prints six decimals, so 2.5 becomes "2.500000". IntAttr reads such text back as a whole number.
std::string FloatText(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    return buffer;
}

// Text and comment nodes between the elements fail the type test, whatever name is asked for.
bool NameIs(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && EqualsNoCaseSameLength(node.name(), name);
}

// Other covers nodes that are not elements as well as unknown element names. LoadFromXml passes
// over both without counting them as damaged.
enum class Element {
    Other,
    User,
    Muso,
    Basement,
    Fired,
    Challenges,
    Attr,
    Song,
    Purchase,
    ActiveSong,
    Royalty,
    Import,
    Hire
};

// Element names are matched without regard to case.
Element Classify(const pugi::xml_node& node) {
    if (node.type() != pugi::node_element) return Element::Other;
    static const std::unordered_map<std::string, Element> kNames = {
        {"user", Element::User},
        {"muso", Element::Muso},
        {"basement", Element::Basement},
        {"firedmuso", Element::Fired},
        {"challenges", Element::Challenges},
        {"attr", Element::Attr},
        {"song", Element::Song},
        {"purchase", Element::Purchase},
        {"active_song", Element::ActiveSong},
        {"royalty", Element::Royalty},
        {"import", Element::Import},
        {"hire", Element::Hire},
    };
    std::string name = node.name();
    // 11 is the length of "active_song", the longest key in the table, so longer names can be
    // turned away before the lookup. A longer key added to the table needs this limit raised.
    if (name.size() > 11) return Element::Other;
    // Folds plain A to Z without consulting the locale. The saver writes "firedMuso", which
    // becomes "firedmuso" here, so the table's keys must be in lower case.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    auto found = kNames.find(name);
    return found == kNames.end() ? Element::Other : found->second;
}

// Tests presence alone: an attribute with an empty value passes, and a numeric one with no digits
// is later read as 0.
bool HasAll(const pugi::xml_node& node, std::initializer_list<const char*> attributes) {
    for (const char* a : attributes) {
        if (!node.attribute(a)) return false;
    }
    return true;
}

// The default applies when the attribute is missing, not when its text is bad. atoi stops at the
// first character that is no digit, so a countdown written as "12.750000" is read as 12, and text
// with no leading number gives 0.
int32_t IntAttr(const pugi::xml_node& node, const char* name, int32_t defaultValue = 0) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? std::atoi(a.as_string()) : defaultValue;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first, so the character comparison runs on strings of equal length.
    return a.size() == b.size() && EqualsNoCaseSameLength(a.c_str(), b.c_str());
}

// Turns a damaged count into a usable loop bound: -5 becomes 0 and 100000 becomes 4096.
int32_t ClampCount(int32_t count) {
    return std::clamp(count, 0, kMaxListCount);
}

// The default of the last row with exactly that name.
const std::unordered_map<std::string, int32_t>& LastStatDefaults() {
    // Built on the first call and kept for the life of the process. Assigning through the index
    // operator lets a later row with the same name replace an earlier one.
    static const std::unordered_map<std::string, int32_t> table = [] {
        std::unordered_map<std::string, int32_t> rows;
        const StatDefault* defaults = GetStatDefaults();
        for (int i = 0; i < GetStatDefaultCount(); ++i) rows[defaults[i].name] = defaults[i].value;
        return rows;
    }();
    return table;
}

// Keys are hashed and printed once per name, not on every save.
const std::string& CurrentStatKey(const std::string& name) {
    static std::unordered_map<std::string, std::string> keys;
    auto found = keys.find(name);
    // The returned reference stays valid while the cache grows, because an unordered_map does not
    // move its elements when it rehashes.
    if (found == keys.end()) found = keys.emplace(name, ShortStatKeyOfVersion(name, kCloudVersion)).first;
    return found->second;
}

std::string DeviceIdentifier() {
    if (!Gantry::DeviceInfo::Has(Gantry::DeviceInfo::kDeviceId)) return std::string();
    const char* id = Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kDeviceId);
    // A std::string must not be built from a null pointer, so a null id becomes an empty string.
    return id ? id : "";
}

void SendSyncPoint() {
    Gantry::NamedEvent("syncpoint").Send();
}

// Fills the active song's fixed data from its finished song.
void CompleteActiveSong(SongRecord& active, const PlayerSong& song) {
    active.genre = song.genre;
    active.style = song.style;
    // Scales the rating by a third: a rating of 3 gives 1.0, and a rating of 2 gives about 0.67.
    active.genreStyleMatch =
        static_cast<float>(GetGenreThemeRating(song.genre.c_str(), song.style.c_str())) / 3.0f;
    active.recordLabel = song.label;
    active.name = song.name;
    active.fans = song.fame;
    active.chartHighestPosition = song.chartHighest;
    active.timeAtHighestPosition = static_cast<float>(song.timeAtHighest);
    active.isCritical = song.critical;
    active.chartType = ChartTypeLetter(song.chartType);
    // Must come before the clamp of currentPosition below, which asks for the size of the chart by
    // this letter.
    if (active.chartType == 'U') active.chartType = 'L';
    // Spreads the total sales evenly over the release time: 9000 units in week 2 of 6 show as
    // 3000. A release time of 0 shows none, which also avoids dividing by zero.
    active.displayedUnits = active.releaseTime > 0.0f
                                ? static_cast<float>(active.totalUnitsSold) * active.week / active.releaseTime
                                : 0.0f;
    // Holds the position between 1 and the size of the song's own chart, so a stored 0 becomes 1
    // and a position past the end becomes the last place.
    active.currentPosition = std::clamp(song.chartCurrent, 1, ChartSizeForType(active.chartType));
}

// Returns a new record that the caller owns, or null when a required attribute is missing. The
// attributes are tested before the allocation, so the null path has nothing to free. `index`
// serves as the id of an entry that carries none.
SongRecord* ReadActiveSongXml(const pugi::xml_node& e, int index) {
    if (!HasAll(e, {"name", "week", "recordLabel", "totalUnitsSold", "fans", "labelBonusAwarded",
                    "chartDebutPosition", "chartHighestPosition", "isCritical", "secret1", "secret2",
                    "secret3", "chartType"}))
        return nullptr;
    auto* s = new SongRecord;
    s->id = IntAttr(e, "id", index);
    s->name = e.attribute("name").as_string();
    s->week = static_cast<float>(IntAttr(e, "week"));
    s->recordLabel = e.attribute("recordLabel").as_string();
    s->totalUnitsSold = IntAttr(e, "totalUnitsSold");
    s->fans = IntAttr(e, "fans");
    s->labelBonusAwarded = IntAttr(e, "labelBonusAwarded");
    s->chartDebutPosition = IntAttr(e, "chartDebutPosition");
    s->chartHighestPosition = IntAttr(e, "chartHighestPosition");
    s->timeAtHighestPosition = static_cast<float>(IntAttr(e, "timeAtHighestPosition"));
    s->isCritical = IntAttr(e, "isCritical") == 1 ? 1 : 0;
    s->criticalBonusAwarded = s->isCritical;
    s->secret1 = IntAttr(e, "secret1");
    s->secret2 = IntAttr(e, "secret2");
    s->secret3 = IntAttr(e, "secret3");
    // pugixml gives an empty string, not null, for an empty attribute, so the first character can
    // be read without a test and is then 0.
    s->chartType = e.attribute("chartType").as_string()[0];
    // The release time is not among the required attributes; an entry without it gets the balance
    // setting instead of being dropped.
    s->releaseTime =
        static_cast<float>(IntAttr(e, "releaseTime", BalanceSettings::GetInstance()->songReleaseTime));
    for (pugi::xml_node event : e.children()) {
        if (!NameIs(event, "event")) continue;
        ChartEvent c(IntAttr(event, "type"), static_cast<float>(IntAttr(event, "time")));
        const char* triggered = event.attribute("triggered").as_string();
        // Just the single letter T or t counts as set; a longer word such as "true" reads as not
        // triggered.
        c.triggered = (triggered[0] == 'T' || triggered[0] == 't') && triggered[1] == 0;
        c.musician = event.attribute("muso").as_string();
        s->events.push_back(c);
    }
    return s;
}

void WriteActiveSongXml(pugi::xml_node e, const SongRecord& s) {
    e.append_attribute("id") = s.id;
    e.append_attribute("name") = s.name.c_str();
    e.append_attribute("week") = FloatText(s.week).c_str();
    e.append_attribute("recordLabel") = s.recordLabel.c_str();
    e.append_attribute("totalUnitsSold") = s.totalUnitsSold;
    e.append_attribute("fans") = s.fans;
    e.append_attribute("labelBonusAwarded") = s.labelBonusAwarded;
    e.append_attribute("chartDebutPosition") = s.chartDebutPosition;
    e.append_attribute("chartHighestPosition") = s.chartHighestPosition;
    e.append_attribute("timeAtHighestPosition") = FloatText(s.timeAtHighestPosition).c_str();
    e.append_attribute("isCritical") = s.isCritical ? 1 : 0;
    e.append_attribute("criticalBonusAwarded") = s.criticalBonusAwarded;
    e.append_attribute("secret1") = s.secret1;
    e.append_attribute("secret2") = s.secret2;
    e.append_attribute("secret3") = s.secret3;
    // The second element ends the string, since the attribute needs text rather than a character.
    // A chart type of 0 is written as 'L', so the attribute is not left empty.
    const char type[2] = {s.chartType ? s.chartType : 'L', 0};
    e.append_attribute("chartType") = type;
    e.append_attribute("releaseTime") = FloatText(s.releaseTime).c_str();
    for (const ChartEvent& c : s.events) {
        pugi::xml_node event = e.append_child("event");
        event.append_attribute("type") = c.type;
        event.append_attribute("time") = c.time;
        event.append_attribute("triggered") = c.triggered ? "T" : "F";
        event.append_attribute("muso") = c.musician.c_str();
    }
}

int64_t MaxSaveFileBytes() {
    const std::string text = Tunemoor::Config::Get("SAVE_FILE_MAX_BYTES");
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be a positive number. "1048576" is taken as it stands, while "32MB"
    // stops at the M, and text without digits, 0 or a negative number falls back to the default in
    // the same way.
    return end != text.c_str() && *end == '\0' && value > 0 ? value : kDefaultMaxSaveFileBytes;
}

bool HasUserElement(const pugi::xml_document& document) {
    // A save has no single root: the band, its musicians, statistics and songs all stand side by
    // side at the top level, which is why the document's own children are searched here and in
    // LoadFromXml.
    for (pugi::xml_node e : document.children()) {
        if (Classify(e) == Element::User) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cloud accessors

std::string PlayerState::GetCloudString(const char* key) const {
    // cloudDocument is the document that these accessors work on at the moment. LoadFromCloud and
    // SaveToCloud point it at one document after another and set it back to "save" at the end.
    // While it is null, reads give an empty string or 0 and writes do nothing.
    return cloudDocument ? cloudDocument->GetString(key) : std::string();
}

int32_t PlayerState::GetCloudInt(const char* key) const {
    return cloudDocument ? cloudDocument->GetInt(key, 0) : 0;
}

bool PlayerState::GetCloudIntIfPresent(const char* key, int32_t& value) const {
    // Tells a stored 0 from a key that is not there, which GetCloudInt cannot. When it returns
    // false, `value` is left alone, so the caller can keep the statistic it already has.
    if (!cloudDocument || !cloudDocument->IsNumber(key)) return false;
    value = cloudDocument->GetInt(key, 0);
    return true;
}

void PlayerState::SetCloudString(const char* key, const std::string& text) {
    if (!cloudDocument) return;
    // Text that is already stored is not written again unless forceCloudWrite is set. The type
    // test comes first, so a key that does not hold a string yet is written whatever GetString
    // would return for it.
    if (!forceCloudWrite && cloudDocument->IsString(key) && cloudDocument->GetString(key) == text) return;
    cloudDocument->SetString(key, text.c_str());
}

void PlayerState::SetCloudInt(const char* key, int32_t value) {
    if (!cloudDocument) return;
    // A missing key is written even when the value is 0. Comparing the numbers alone would take it
    // for stored, because the read falls back to 0.
    if (cloudDocument->IsNumber(key) && !forceCloudWrite && cloudDocument->GetInt(key, 0) == value) return;
    cloudDocument->SetInt(key, value);
}

void PlayerState::SetCloudInt(const char* key, int32_t value, int32_t defaultValue) {
    if (!cloudDocument) return;
    // A key that exists is updated even when the value is back at its default, or the old number
    // would stay: with default 5, stored 7 and value 5, the 5 is written. A missing key whose
    // value equals the default is left out, also during a forced write.
    if (cloudDocument->IsNumber(key)) {
        if (!forceCloudWrite && cloudDocument->GetInt(key, 0) == value) return;
    } else if (value == defaultValue) {
        return;
    }
    cloudDocument->SetInt(key, value);
}

void PlayerState::SetCloudMusician(const MusicianRecord& musician, const char* key) {
    SetCloudString(key, PackMusicianRecord(musician));
}

MusicianRecord* PlayerState::UnpackMusicianRecord(const char* key) const {
    // In version 0 a musician was spread over one key for each field, with the list key as prefix,
    // such as "muso2creativity". Later versions pack the whole record into one string under the
    // list key. Either way the caller receives a new record that it owns.
    if (GetLoadedCloudVersion() == 0) {
        std::string k = key;
        MusicianRecord* m = NewMusicianRecord(GetCloudString((k + "name").c_str()).c_str());
        m->creativity = GetCloudInt((k + "creativity").c_str());
        m->melody = GetCloudInt((k + "melody").c_str());
        m->rhythm = GetCloudInt((k + "rhythm").c_str());
        m->lyrics = GetCloudInt((k + "lyrics").c_str());
        m->polish = GetCloudInt((k + "polish").c_str());
        m->energy = static_cast<float>(GetCloudInt((k + "energy").c_str()));
        m->state = GetCloudInt((k + "state").c_str());
        // A musician stored in state 1 comes back in state 0.
        if (m->state == 1) m->state = 0;
        m->challengesDone = GetCloudInt((k + "challenge").c_str());
        m->cost = GetCloudInt((k + "cost").c_str());
        m->viewed = GetCloudInt((k + "viewed").c_str()) != 0 ? 1 : 0;
        m->spaTime = static_cast<float>(GetCloudInt((k + "spaTime").c_str()));
        return m;
    }
    auto* m = new MusicianRecord;
    // A damaged string still yields a record, so the caller can put the result in its list without
    // a null test.
    if (!ConstructMusicianFromPacked(*m, GetCloudString(key)))
        Gantry::DebugPrint("Cloud save: musician %s is damaged; a default musician stands in\n", key);
    return m;
}

void PlayerState::ReadMusicians(std::vector<MusicianRecord*>& list, const char* countKey,
                                const char* keyFormat, int version) {
    // Reads from the document that cloudDocument points at, so the caller selects it first.
    // Without a document the count is 0 and the loop, which uses the pointer directly, does not
    // run.
    int32_t count = ClampCount(GetCloudInt(countKey));
    for (int32_t i = 0; i < count; ++i) {
        std::string key = Printf(keyFormat, i);
        // A packed musician that is not there at all was never saved.
        if (version >= 1 && !cloudDocument->IsString(key.c_str())) continue;
        list.push_back(UnpackMusicianRecord(key.c_str()));
    }
}

// ---------------------------------------------------------------------------
// Load

void PlayerState::Load(const std::string& fileName) {
    // Comes first so that the settings read further down, the name of the load back end among
    // them, are read after the overrides.
    BalanceSettings::GetInstance()->ApplyRemoteOverrides();
    // The loaders append to the band, songs, royalties and other lists, so they count on starting
    // from a state that has been reset.
    Reset();
    saveFileName = fileName;
    // The keys of a new game. They stand when nothing is loaded, when the XML save has no such
    // attribute, or when a cloud save has its tutorial below 4.
    challengeKeys[0] = "challenge1_0";
    challengeKeys[1].clear();
    challengeKeys[2].clear();
    loadMessage.clear();
    refusedSaveFile.clear();
    const std::string& backend = BalanceSettings::GetInstance()->loadBackend;
    if (backend == "orbwire") {
        LoadFromCloud();
    } else if (backend == "xml") {
        LoadXmlFile(fileName.empty() ? std::string("tunemoor1.xml") : fileName);
    }
    // The order matters from here on: the keys are turned into slots after the loader has filled
    // them in, elapsed time needs the loaded timestamp and lists, and the tutorial step looks at
    // what both have left. The message goes last, when its text is complete.
    RestoreChallengeSlots(challengeKeys[0], challengeKeys[1], challengeKeys[2]);
    CatchUpElapsedTime();
    RestoreTutorialState();
    if (SaveHost* host = GameServices::GetSaveHost(); host && !loadMessage.empty())
        host->ShowSaveProblem(loadMessage);
}

// A save is taken whole or not at all: one that is too large, does not parse
// to its end or holds no band is refused, and the new game stands.
void PlayerState::LoadXmlFile(const std::string& path) {
    const int64_t size = Gantry::FileSystem::GetInstance().GetFileSize(path.c_str());
    // No file, or an empty one (a deleted slot): a new game.
    if (size <= 0) return;
    // The size is checked before parsing, so an oversized file is turned away without being read
    // into memory.
    if (size > MaxSaveFileBytes()) {
        RefuseSaveFile(path, "it is " + std::to_string(size) + " bytes, too large for a save");
        return;
    }
    Gantry::XmlDocument document;
    if (!document.LoadFile(path.c_str())) {
        RefuseSaveFile(path, document.ErrorDesc());
        return;
    }
    if (!HasUserElement(document)) {
        RefuseSaveFile(path, "it holds no band");
        return;
    }
    LoadFromXml(document);
}

// Keeps the refused file beside the original before anything can write over
// it, since the next save of the new game replaces the original.
void PlayerState::RefuseSaveFile(const std::string& path, const std::string& reason) {
    // "tunemoor1.xml" is kept as "tunemoor1.xml.bad".
    const std::string aside = path + ".bad";
    loadMessage = "The save file " + path + " could not be read (" + reason + ")";
    if (Gantry::FileSystem::GetInstance().CopyFile(path.c_str(), aside.c_str())) {
        loadMessage += "; a copy was kept as " + aside;
    } else {
        loadMessage += "; it could not be copied aside, so this game will not be saved over it";
        // Save compares its target with this path and leaves the file alone while they are equal.
        // Saving under another name still works, and the next Load clears the mark.
        refusedSaveFile = path;
    }
    Gantry::DebugPrint("%s\n", loadMessage.c_str());
}

void PlayerState::LoadFromXml(const pugi::xml_document& document) {
    SaveHost* host = GameServices::GetSaveHost();
    int skipped = 0;
    int activeRead = 0;
    // Entries are taken in document order, and an active song is accepted only if its finished
    // song has been read already; the saver therefore writes the songs first. A damaged entry is
    // counted and passed over, while the rest of the save is still used.
    for (pugi::xml_node e : document.children()) {
        const Element kind = Classify(e);
        if (kind == Element::Other) continue;
        if (kind == Element::User) {
            if (!HasAll(e, {"bandname", "nickname"})) {
                ++skipped;
                continue;
            }
            bandName = e.attribute("bandname").as_string();
            nickname = e.attribute("nickname").as_string();
        } else if (kind == Element::Muso || kind == Element::Basement || kind == Element::Fired) {
            // The record belongs to the list that it is pushed onto.
            MusicianRecord* m = ReadMusicianXml(e);
            if (!m) {
                ++skipped;
                continue;
            }
            if (kind == Element::Muso)
                band.push_back(m);
            else if (kind == Element::Basement)
                vipLounge.push_back(m);
            else
                firedMusicians.push_back(m);
        } else if (kind == Element::Challenges) {
            static const char* const kNames[3] = {"challenge1", "challenge2", "challenge3"};
            for (int i = 0; i < 3; ++i) {
                // Replaces just the keys whose attributes are present. An empty attribute does
                // replace the key, which is how a slot saved as empty stays empty.
                if (pugi::xml_attribute a = e.attribute(kNames[i])) challengeKeys[i] = a.as_string();
            }
        } else if (kind == Element::Attr) {
            if (!HasAll(e, {"name", "val"})) {
                ++skipped;
                continue;
            }
            // The currencies too: a later cloud save brings the bank to them.
            stats[e.attribute("name").as_string()] = IntAttr(e, "val");
        } else if (kind == Element::Song) {
            // Songs past the limit are dropped without being counted as damaged.
            if (songs.size() >= static_cast<size_t>(kMaxListCount)) continue;
            if (!HasAll(e, {"name", "genre", "style", "label", "sales"})) {
                ++skipped;
                continue;
            }
            PlayerSong s;
            // A song without an id takes its position in the list, the same numbering that Save
            // gives after trimming.
            s.id = IntAttr(e, "id", static_cast<int32_t>(songs.size()));
            s.name = e.attribute("name").as_string();
            s.genre = e.attribute("genre").as_string();
            s.style = e.attribute("style").as_string();
            s.label = e.attribute("label").as_string();
            s.sales = IntAttr(e, "sales");
            s.chartHighest = IntAttr(e, "chart_highest", 100);
            s.chartCurrent = IntAttr(e, "chart_current", 100);
            s.chartType = IntAttr(e, "chartType");
            s.cash = IntAttr(e, "cash");
            s.fame = IntAttr(e, "fame");
            s.quality = IntAttr(e, "quality");
            s.critical = std::strcmp(e.attribute("crit").as_string(), "1") == 0 ? 1 : 0;
            // These three are not part of the XML form, so they start from fixed values; the
            // rating below is worked out again from genre and style.
            s.chartDebut = -1;
            s.trophy = 0;
            s.timeAtHighest = 0;
            s.genreThemeRating = GetGenreThemeRating(s.genre.c_str(), s.style.c_str());
            songs.push_back(s);
        } else if (kind == Element::Purchase) {
            if (pugi::xml_attribute a = e.attribute("key")) purchases[a.as_string()] = 1;
        } else if (kind == Element::ActiveSong) {
            SongRecord* s = ReadActiveSongXml(e, activeRead);
            // Counts damaged entries too, so the fallback id follows the element's place among the
            // active songs rather than the number accepted.
            ++activeRead;
            // An active song stands for one of the songs read before it.
            if (s && (s->id < 0 || static_cast<size_t>(s->id) >= songs.size())) {
                delete s;
                s = nullptr;
            }
            if (!s) {
                ++skipped;
                continue;
            }
            // The host takes over the record. Without a host nothing would own it, so it is freed
            // here.
            if (host)
                host->AddActiveSong(s);
            else
                delete s;
        } else if (kind == Element::Royalty) {
            if (!HasAll(e, {"count", "countdown", "name", "cost"})) {
                ++skipped;
                continue;
            }
            RoyaltyEntry r;
            r.songName = e.attribute("name").as_string();
            r.paymentsLeft = IntAttr(e, "count");
            r.amount = IntAttr(e, "cost");
            r.countdown = static_cast<float>(IntAttr(e, "countdown"));
            royalties.push_back(r);
        } else if (kind == Element::Import) {
            if (!HasAll(e, {"item", "countdown", "drinkshurry"})) {
                ++skipped;
                continue;
            }
            imports.emplace_back(e.attribute("item").as_string(), IntAttr(e, "countdown"),
                                 IntAttr(e, "drinkshurry"));
        } else if (kind == Element::Hire) {
            if (!HasAll(e, {"id", "countdown"})) {
                ++skipped;
                continue;
            }
            hires.emplace_back(IntAttr(e, "id"), IntAttr(e, "countdown"));
        }
    }
    AchievementRecord* achievements = GetAchievementTable();
    // Runs after the loop because progress is refreshed from this player's state, which is
    // complete only once the last entry has been read.
    for (int i = 0; i < GetAchievementCount(); ++i) RefreshAchievementProgress(*this, achievements[i]);
    if (skipped > 0) {
        if (!loadMessage.empty()) loadMessage += "; ";
        loadMessage += std::to_string(skipped) + " damaged save entries were skipped";
        Gantry::DebugPrint("Save: %d damaged entries skipped\n", skipped);
    }
}

void PlayerState::LoadFromCloud() {
    // Fills trackedStats, the pairs of short key and full name that the "attrs" step walks further
    // down.
    BuildTrackedStatNames();
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    if (!user || !cloud) return;
    cloudDocument = cloud->GetDocument(user, "save");
    if (!cloudDocument) return;
    // Kept aside because cloudDocument moves through the other documents; version-0 saves need it
    // again for purchases, royalties and active songs, and it is put back at the end.
    GameServices::CloudDocument* save = cloudDocument;

    if (GameServices::BankService* bank = GameServices::GetBankService()) {
        for (const auto& currency : kCurrencies) {
            int32_t balance = 0;
            // An adjustment by 0 serves to read the balance. If the bank does not answer, the
            // statistic keeps the value it had.
            if (bank->Adjust(user, currency[1], 0, balance)) stats[currency[0]] = balance;
        }
    }
    const char* owid = user->GetValue("owid");
    onlineId = owid ? owid : "";

    // A save without a version reads as 0, the oldest layout.
    int version = GetCloudInt("version");
    SetLoadedCloudVersion(version);

    // From version 1 on, the name and purchases have a document of their own; before that they
    // were in "save".
    GameServices::CloudDocument* purchaseDoc = version >= 1 ? cloud->GetDocument(user, "save2") : save;
    if (purchaseDoc) {
        cloudDocument = purchaseDoc;
        bandName = GetCloudString("bandname");
        int32_t count = ClampCount(GetCloudInt("numPurchases"));
        for (int32_t i = 0; i < count; ++i) {
            std::string key = GetCloudString(Printf("purchase%i", i).c_str());
            if (!key.empty()) purchases[key] = 1;
        }
    }

    // Version-0 saves kept their lounge and fired lists in "vip" as well.
    if ((cloudDocument = cloud->GetDocument(user, "vip")) != nullptr) {
        ReadMusicians(vipLounge, "numVIPs", "vip%i", version);
        ReadMusicians(firedMusicians, "numFired", "fired%i", version);
    }

    if ((cloudDocument = cloud->GetDocument(user, "attrs")) != nullptr) {
        for (const auto& entry : trackedStats) {
            int32_t value = 0;
            const std::string& name = entry.second;
            // Version 0 stored statistics under their full names, later versions under the short
            // keys. A statistic that is not found keeps the value it had before the load.
            bool found = GetCloudIntIfPresent(version == 0 ? name.c_str() : entry.first.c_str(), value);
            // Saves written after a version-1 load used the pointer form of
            // the key while claiming the current version; read them too.
            if (!found && version != 0 && name.size() > 8)
                found = GetCloudIntIfPresent(ShortStatKeyOfVersion(name, 1).c_str(), value);
            if (found) stats[name] = value;
        }
    }

    cloudDocument = save;
    ReadMusicians(band, "numMusos", "muso%i", version);
    int32_t count = 0;
    // Needs the tutorial statistic, so the "attrs" document has to be read before this point.
    // Below step 4 the new game's keys set in Load stand.
    if (GetStat("tutorial") >= 4) {
        challengeKeys[0] = GetCloudString("challenge1");
        challengeKeys[1] = GetCloudString("challenge2");
        challengeKeys[2] = GetCloudString("challenge3");
    }

    GameServices::CloudDocument* buys = version >= 1 ? cloud->GetDocument(user, "buys") : save;
    if ((cloudDocument = buys) != nullptr) {
        count = ClampCount(GetCloudInt("numRoyalties"));
        for (int32_t i = 0; i < count; ++i) {
            std::string p = Printf("royalties%i.", i);
            RoyaltyEntry r;
            r.songName = GetCloudString((p + "name").c_str());
            r.paymentsLeft = GetCloudInt((p + "count").c_str());
            r.amount = GetCloudInt((p + "cost").c_str());
            r.countdown = static_cast<float>(GetCloudInt((p + "countdown").c_str()));
            royalties.push_back(r);
        }
        count = ClampCount(GetCloudInt("numImports"));
        for (int32_t i = 0; i < count; ++i) {
            std::string p = Printf("import%i.", i);
            imports.emplace_back(GetCloudString((p + "item").c_str()), GetCloudInt((p + "countdown").c_str()),
                                 GetCloudInt((p + "drinkshurry").c_str()));
        }
        count = ClampCount(GetCloudInt("numHires"));
        for (int32_t i = 0; i < count; ++i) {
            std::string p = Printf("hire%i.", i);
            std::string id = p + "id";
            std::string countdown = p + "countdown";
            // Older saves counted finished hires without writing them.
            if (!cloudDocument->IsNumber(id.c_str()) && !cloudDocument->IsNumber(countdown.c_str())) continue;
            hires.emplace_back(GetCloudInt(id.c_str()), GetCloudInt(countdown.c_str()));
        }
    }

    if ((cloudDocument = cloud->GetDocument(user, "songs1")) != nullptr) {
        count = GetCloudInt("numSongs");
        count = std::clamp(count, 0, kMaxListCount);
        int document = 1;
        for (int32_t i = 0; i < count; ++i) {
            // With i at 256 the first document is used up and "songs2" takes over; at 512 it is
            // "songs3". The total is stored in "songs1" alone.
            if (static_cast<size_t>(i) >= kSongsPerDocument * static_cast<size_t>(document)) {
                ++document;
                cloudDocument = cloud->GetDocument(user, Printf("songs%i", document).c_str());
                if (!cloudDocument) break;
            }
            // Keys count from 1 and run on across the documents: the first song is "s0001", and
            // the first one in "songs2" is "s0257".
            std::string key = Printf("s%4.4i", i + 1);
            // Stops at the first gap instead of stepping over it. Active songs refer to finished
            // ones by position, so closing a gap would attach them to the wrong song.
            if (!cloudDocument->IsString(key.c_str())) break;
            songs.push_back(UnpackSongRecord(GetCloudString(key.c_str()), version));
        }
        if (static_cast<int32_t>(songs.size()) < count) {
            loadMessage = "The cloud save holds " + std::to_string(songs.size()) + " of its " +
                          std::to_string(count) + " songs";
            Gantry::DebugPrint("%s\n", loadMessage.c_str());
        }
    }

    SaveHost* host = GameServices::GetSaveHost();
    if ((cloudDocument = version >= 1 ? cloud->GetDocument(user, "asongs") : save) != nullptr) {
        count = ClampCount(GetCloudInt("numAS"));
        for (int32_t i = 0; i < count; ++i) {
            // The older text form has no reliable layout; those songs finish
            // their run without being restored.
            if (version < kCloudVersion) break;
            auto* active = new SongRecord;
            bool sound = active->Parse(GetCloudString(Printf("as%i", i).c_str()));
            // The id is used as an index just below, so it must fall within the songs that were
            // really loaded, which may be fewer than the save announced. A record that fails to
            // parse or has no host to own it is freed as well.
            if (!sound || !host || active->id < 0 || static_cast<size_t>(active->id) >= songs.size()) {
                delete active;
                continue;
            }
            CompleteActiveSong(*active, songs[static_cast<size_t>(active->id)]);
            host->AddActiveSong(active);
        }
    }

    cloudDocument = save;
    // The lists and songs now match what was read, so the next cloud save can leave the lounge and
    // fired lists alone and start its song writing near the end of the list.
    vipListsDirty = 0;
    savedSongCount = static_cast<int32_t>(songs.size());
}

// ---------------------------------------------------------------------------
// Save

void PlayerState::Save(int force, const char* fileName) {
    if (g_savesBlocked) {
        Gantry::DebugPrint("Save: another copy of the game owns the save folder; nothing saved\n");
        return;
    }
    if (songs.size() > kSongCap) {
        // One erase of whole blocks: trimming block by block moved every
        // remaining song once per block.
        const size_t erased =
            (songs.size() - kSongCap + kSongTrimBlock - 1) / kSongTrimBlock * kSongTrimBlock;
        songs.erase(songs.begin(), songs.begin() + static_cast<std::ptrdiff_t>(erased));
        // An id is the song's index in the list, so the ids have to move with the songs.
        for (size_t i = 0; i < songs.size(); ++i) songs[i].id = static_cast<int32_t>(i);
        if (SaveHost* host = GameServices::GetSaveHost()) {
            std::vector<SongRecord*>& active = host->GetActiveSongs();
            for (size_t i = 0; i < active.size();) {
                SongRecord* s = active[i];
                // Active songs are shifted by the same amount: after erasing 16, id 20 becomes 4
                // and still names its song, while id 5 becomes -11 and is dropped.
                s->id -= static_cast<int32_t>(erased);
                // Its finished song is gone: nothing left for it to point at.
                if (s->id < 0) {
                    // The loop does not advance here; it relies on the host taking the song out of
                    // this same list, so that the next one moves into position i. `s` must not be
                    // used after the call.
                    host->DropActiveSong(s);
                    continue;
                }
                ++i;
            }
        }
    }
    const std::string& backend = BalanceSettings::GetInstance()->saveBackend;
    // The setting is searched rather than compared, so one value may name both back ends and write
    // both saves. Load, by contrast, wants an exact name.
    if (backend.find("orbwire") != std::string::npos) SaveToCloud(force);
    if (backend.find("xml") != std::string::npos) {
        // The name is remembered, so later saves without a file name go to the same slot.
        if (fileName) saveFileName = fileName;
        if (saveFileName.empty()) saveFileName = "tunemoor1.xml";
        Gantry::XmlDocument document;
        SaveToXml(document);
        if (saveFileName == refusedSaveFile)
            Gantry::DebugPrint("Save: %s holds a refused save with no copy; not written over\n",
                               saveFileName.c_str());
        else if (!document.SaveFile(saveFileName.c_str()))
            Gantry::DebugPrint("Save: %s could not be written; the previous save stays\n",
                               saveFileName.c_str());
    }
}

void PlayerState::SaveToXml(pugi::xml_document& document) {
    // CatchUpElapsedTime measures the time away from this value. It and the pending royalties are
    // brought up to date before the first element is written, so that they are part of this save.
    stats["timestamp"] = static_cast<int32_t>(static_cast<uint32_t>(GetServerTime()));
    KeepPendingRoyalties();
    pugi::xml_node user = document.append_child("user");
    user.append_attribute("bandname") = bandName.c_str();
    user.append_attribute("nickname") = nickname.c_str();
    for (const MusicianRecord* m : band) WriteMusicianXml(document.append_child("muso"), *m);
    for (const MusicianRecord* m : vipLounge) WriteMusicianXml(document.append_child("basement"), *m);
    for (const MusicianRecord* m : firedMusicians) WriteMusicianXml(document.append_child("firedMuso"), *m);
    pugi::xml_node challenges = document.append_child("challenges");
    static const char* const kNames[3] = {"challenge1", "challenge2", "challenge3"};
    // The keys come from the live slots, not from challengeKeys, which hold what was loaded. An
    // empty slot is written as an empty attribute, so loading does not bring back the new game's
    // first challenge.
    for (int i = 0; i < 3; ++i)
        challenges.append_attribute(kNames[i]) = challengeSlots[i] ? challengeSlots[i]->key.c_str() : "";
    for (const auto& stat : stats) {
        pugi::xml_node a = document.append_child("attr");
        a.append_attribute("name") = stat.first.c_str();
        a.append_attribute("val") = stat.second;
    }
    // Must stay ahead of the active songs below, because the loader rejects an active song whose
    // finished song has not been read yet.
    for (const PlayerSong& s : songs) {
        pugi::xml_node e = document.append_child("song");
        e.append_attribute("id") = s.id;
        e.append_attribute("name") = s.name.c_str();
        e.append_attribute("label") = s.label.c_str();
        e.append_attribute("style") = s.style.c_str();
        e.append_attribute("genre") = s.genre.c_str();
        e.append_attribute("sales") = s.sales;
        e.append_attribute("chart_highest") = s.chartHighest;
        e.append_attribute("chart_current") = s.chartCurrent;
        e.append_attribute("chartType") = s.chartType;
        e.append_attribute("cash") = s.cash;
        e.append_attribute("fame") = s.fame;
        e.append_attribute("crit") = s.critical ? "1" : "0";
    }
    for (const auto& p : purchases)
        document.append_child("purchase").append_attribute("key") = p.first.c_str();
    if (SaveHost* host = GameServices::GetSaveHost()) {
        for (const SongRecord* s : host->GetActiveSongs())
            WriteActiveSongXml(document.append_child("active_song"), *s);
    }
    for (const RoyaltyEntry& r : royalties) {
        pugi::xml_node e = document.append_child("royalty");
        e.append_attribute("count") = r.paymentsLeft;
        e.append_attribute("countdown") = FloatText(r.countdown).c_str();
        e.append_attribute("name") = r.songName.c_str();
        e.append_attribute("cost") = r.amount;
    }
    for (const ImportEntry& i : imports) {
        // An import whose countdown has reached exactly 0 is not written, and neither is such a
        // hire below.
        if (i.countdown == 0.0f) continue;
        pugi::xml_node e = document.append_child("import");
        e.append_attribute("item") = i.item.c_str();
        e.append_attribute("countdown") = FloatText(i.countdown).c_str();
        e.append_attribute("drinkshurry") = i.drinksHurry;
    }
    for (const HireEntry& h : hires) {
        if (h.countdown == 0.0f) continue;
        pugi::xml_node e = document.append_child("hire");
        e.append_attribute("id") = h.musicianId;
        e.append_attribute("countdown") = static_cast<int32_t>(h.countdown);
    }
}

void PlayerState::SaveToCloud(int force) {
    BuildTrackedStatNames();
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    // Both early exits stand before BeginTransaction. After it the method runs through to
    // EndTransaction without returning, and a new exit in between would leave the transaction
    // open.
    if (!user || !cloud) return;
    GameServices::CloudDocument* save = cloud->GetDocument(user, "save");
    if (!save) return;
    user->BeginTransaction();

    // The statistics overwrite the bank balances, also right after a load
    // from an XML save, whose currencies are statistics: saved files rely on
    // it.
    bool currencyChanged = false;
    if (GameServices::BankService* bank = GameServices::GetBankService()) {
        for (const auto& currency : kCurrencies) {
            int32_t balance = 0;
            // Without a balance the bank cannot be brought in line; leave it.
            if (!bank->Adjust(user, currency[1], 0, balance)) continue;
            int32_t stat = GetStat(currency[0]);
            if (stat != balance) {
                currencyChanged = true;
                int32_t ignored = 0;
                // Sends the difference, since the bank takes adjustments and not totals: with 120
                // in the statistic and 100 in the bank it adds 20, and the other way round it
                // takes 20 away.
                bank->Adjust(user, currency[1], stat - balance, ignored);
            }
        }
    }

    cloudDocument = save;
    forceCloudWrite = 0;
    std::string device = DeviceIdentifier();
    if (Gantry::DeviceInfo::Has(Gantry::DeviceInfo::kDeviceId)) {
        std::string stored = GetCloudString("device");
        // A save last written by another device is written out in full, even where the values look
        // unchanged. When no device was stored yet, this alone does not force it.
        if (!stored.empty() && !EqualsIgnoringCase(stored, device)) forceCloudWrite = 1;
        SetCloudString("device", device);
    }
    // A save in another layout, or one that was not loaded, has to be rewritten completely: the
    // force flag overrides the comparisons in the setters, and a count of 0 makes the song loop
    // start at the first song.
    if (GetLoadedCloudVersion() != kCloudVersion) {
        forceCloudWrite = 1;
        savedSongCount = 0;
    }
    stats["timestamp"] = static_cast<int32_t>(static_cast<uint32_t>(GetServerTime()));
    KeepPendingRoyalties();

    SetCloudInt("version", kCloudVersion);
    // The loader reads no further than this count, so keys left from a longer band do no harm:
    // when five musicians become four, "muso4" is simply not read.
    SetCloudInt("numMusos", static_cast<int32_t>(band.size()));
    for (size_t i = 0; i < band.size(); ++i)
        SetCloudMusician(*band[i], Printf("muso%i", static_cast<int>(i)).c_str());
    static const char* const kSlots[3] = {"challenge1", "challenge2", "challenge3"};
    for (int i = 0; i < 3; ++i)
        SetCloudString(kSlots[i], challengeSlots[i] ? challengeSlots[i]->key : std::string());
    save->Commit();

    if ((cloudDocument = cloud->GetDocument(user, "save2")) != nullptr) {
        SetCloudString("bandname", bandName);
        SetCloudInt("numPurchases", static_cast<int32_t>(purchases.size()));
        int i = 0;
        // Purchases are a set of keys, so the number in "purchase0", "purchase1" and so on is just
        // the place in this pass and does not identify a purchase.
        for (const auto& p : purchases) SetCloudString(Printf("purchase%i", i++).c_str(), p.first);
        cloudDocument->Commit();
    }

    if ((cloudDocument = cloud->GetDocument(user, "vip")) != nullptr) {
        // The lounge and fired lists share one flag and are packed again only after a change or in
        // a forced write.
        if (vipListsDirty || forceCloudWrite) {
            SetCloudInt("numVIPs", static_cast<int32_t>(vipLounge.size()));
            for (size_t i = 0; i < vipLounge.size(); ++i)
                SetCloudMusician(*vipLounge[i], Printf("vip%i", static_cast<int>(i)).c_str());
            vipListsDirty = 0;
            SetCloudInt("numFired", static_cast<int32_t>(firedMusicians.size()));
            for (size_t i = 0; i < firedMusicians.size(); ++i)
                SetCloudMusician(*firedMusicians[i], Printf("fired%i", static_cast<int>(i)).c_str());
        }
        cloudDocument->Commit();
    }

    if ((cloudDocument = cloud->GetDocument(user, "attrs")) != nullptr) {
        const auto& defaults = LastStatDefaults();
        for (const auto& stat : stats) {
            // The currencies were settled with the bank above and are loaded from there, so they
            // are not stored a second time.
            if (stat.first == "cash" || stat.first == "inspirado" || stat.first == "energy_drinks") continue;
            auto found = defaults.find(stat.first);
            // A statistic without a row in the defaults table counts as 0 by default, so a 0
            // creates no new key for it.
            int32_t defaultValue = found == defaults.end() ? 0 : found->second;
            // Always the current key form: the version stamped is 4.
            SetCloudInt(CurrentStatKey(stat.first).c_str(), stat.second, defaultValue);
        }
        cloudDocument->Commit();
    }

    if ((cloudDocument = cloud->GetDocument(user, "asongs")) != nullptr) {
        SaveHost* host = GameServices::GetSaveHost();
        std::vector<SongRecord*> none;
        const std::vector<SongRecord*>& active = host ? host->GetActiveSongs() : none;
        SetCloudInt("numAS", static_cast<int32_t>(active.size()));
        for (size_t i = 0; i < active.size(); ++i)
            SetCloudString(Printf("as%i", static_cast<int>(i)).c_str(), active[i]->Serialise());
        cloudDocument->Commit();
    }

    if ((cloudDocument = cloud->GetDocument(user, "buys")) != nullptr) {
        SetCloudInt("numRoyalties", static_cast<int32_t>(royalties.size()));
        for (size_t i = 0; i < royalties.size(); ++i) {
            std::string p = Printf("royalties%i.", static_cast<int>(i));
            SetCloudInt((p + "count").c_str(), royalties[i].paymentsLeft);
            SetCloudInt((p + "countdown").c_str(), static_cast<int32_t>(royalties[i].countdown));
            SetCloudString((p + "name").c_str(), royalties[i].songName);
            SetCloudInt((p + "cost").c_str(), royalties[i].amount);
        }
        SetCloudInt("numImports", static_cast<int32_t>(imports.size()));
        for (size_t i = 0; i < imports.size(); ++i) {
            std::string p = Printf("import%i.", static_cast<int>(i));
            SetCloudString((p + "item").c_str(), imports[i].item);
            SetCloudInt((p + "countdown").c_str(), static_cast<int32_t>(imports[i].countdown));
            SetCloudInt((p + "drinkshurry").c_str(), imports[i].drinksHurry);
        }
        // Finished hires are not written, so they are not counted either.
        int32_t written = 0;
        for (const HireEntry& h : hires) {
            if (h.countdown == 0.0f) continue;
            // The index moves on for written hires only, so the keys have no gaps: countdowns 0,
            // 30, 0 and 45 give "hire0" with 30, "hire1" with 45 and a count of 2.
            std::string p = Printf("hire%i.", written++);
            SetCloudInt((p + "id").c_str(), h.musicianId);
            SetCloudInt((p + "countdown").c_str(), static_cast<int32_t>(h.countdown));
        }
        SetCloudInt("numHires", written);
        cloudDocument->Commit();
    }

    if ((cloudDocument = cloud->GetDocument(user, "songs1")) != nullptr) {
        int32_t count = static_cast<int32_t>(songs.size());
        SetCloudInt("numSongs", count);
        int32_t written = 0;
        int document = 1;
        for (int32_t n = 1; n <= count; ++n) {
            // With a count of 10 and 12 songs, songs 10, 11 and 12 are packed; a count of 0 packs
            // them all.
            if (n >= savedSongCount)
                SetCloudString(Printf("s%4.4i", n).c_str(), PackSongRecord(songs[n - 1]));
            written = n;
            // Moves on after song 256, 512 and so on, but only if another song follows, so exactly
            // 256 songs do not open "songs2". The full document is committed before the pointer
            // leaves it.
            if (n >= static_cast<int32_t>(kSongsPerDocument) * document && n < count) {
                cloudDocument->Commit();
                ++document;
                cloudDocument = cloud->GetDocument(user, Printf("songs%i", document).c_str());
                if (!cloudDocument) break;
            }
        }
        // If the next document could not be opened, this holds the last song that was reached, and
        // the next save goes on from there.
        savedSongCount = written;
        if (cloudDocument) cloudDocument->Commit();
    }

    cloudDocument = save;
    user->EndTransaction();
    // Sent after the transaction has ended. Apart from a forced save, a changed bank balance is
    // enough to ask for it.
    if (force == 1 || currencyChanged) SendSyncPoint();
}

// ---------------------------------------------------------------------------
// After a load

void PlayerState::CatchUpElapsedTime() {
    // Done before the early returns, so the waiting payout comes back even when there is no time
    // to apply.
    RestorePendingRoyalties();
    auto it = stats.find("timestamp");
    if (it == stats.end()) return;
    int64_t then = it->second;
    int64_t now = GetServerTime();
    // A timestamp of 0 means no earlier save to count from. If the clock stands still or has gone
    // back, nothing is applied; with 1000 stored and 1600 now, 600 is passed on.
    if (then == 0 || static_cast<uint64_t>(now) <= static_cast<uint64_t>(then)) return;
    // The iterator is used again below, so applying the time must not remove the timestamp from
    // the statistics.
    ApplyElapsedTime(static_cast<uint64_t>(now - then));
    // The time is used up: another catch-up before the next save must not
    // pay the same royalties or advance the same imports again.
    it->second = static_cast<int32_t>(static_cast<uint32_t>(now));
    if (SaveHost* host = GameServices::GetSaveHost()) host->ApplyElapsedTime(now - then);
}

void PlayerState::RestoreTutorialState() {
    // A snapshot of the step as loaded. The tests below use it even after the statistic has been
    // changed, so an early branch does not trigger a later one by accident.
    const int32_t t = GetStat("tutorial");
    SaveHost* host = GameServices::GetSaveHost();
    // While the start screen is open no event is posted, though the step back to 9 below still
    // happens.
    const bool startOpen = host && host->IsStartScreenOpen();
    if (host) host->ClearQueuedHints();
    EventBus* bus = EventBus::GetInstance();
    if (t == 4 && !startOpen) bus->Post("ReleaseFirst", 0);
    bool skipToThree = false;
    if (t >= 8 && t <= 11) {
        // Steps 8 to 11 go back to 9 at this level, and musicians in the spa state are released.
        // Step 11 goes on to the next test when the start screen is closed: it posts both events
        // and ends at 10, while with the screen open it stays at 9.
        if (GetStat("recspalevel") == 1) {
            stats["tutorial"] = 9;
            for (MusicianRecord* m : band) {
                if (m->state == kStateSpa) m->state = 0;
            }
            if (startOpen)
                skipToThree = true;
            else
                bus->Post("ReturnToTutorial", 0);
        }
        if (!skipToThree && t == 11 && !startOpen) {
            stats["tutorial"] = 10;
            bus->Post("RechargeChallengeC", 0);
        }
    }
    // Step 7, or step 8 with the level still at 0, announces the first sales again and settles at
    // 8.
    if ((t == 7 || (t == 8 && GetStat("recspalevel") == 0)) && !startOpen) {
        bus->Post("FirstSalesDone", 0);
        stats["tutorial"] = 8;
    }
    if (t == 1 && !startOpen) bus->Post("BillyIntro", 0);
}

// ---------------------------------------------------------------------------
// Save-slot probes

bool PlayerState::SaveFileExists(const char* path) {
    if (!path || !Gantry::FileSystem::GetInstance().Exists(path)) return false;
    // An empty file is a deleted slot, so it counts as no save, just as in LoadXmlFile.
    return Gantry::FileSystem::GetInstance().GetFileSize(path) > 0;
}

void PlayerState::SetSavesBlocked(bool blocked) {
    g_savesBlocked = blocked;
}

bool PlayerState::AreSavesBlocked() {
    return g_savesBlocked;
}

void PlayerState::ReadBandNameFromFile(std::string& bandName, const char* path) {
    // Cleared first, so a missing, oversized or unreadable file leaves the name empty. This probe
    // neither sets a load message nor copies the file aside, and it changes no player state.
    bandName.clear();
    if (!SaveFileExists(path) || Gantry::FileSystem::GetInstance().GetFileSize(path) > MaxSaveFileBytes())
        return;
    Gantry::XmlDocument document;
    if (!document.LoadFile(path)) return;
    for (pugi::xml_node e : document.children()) {
        if (NameIs(e, "user")) {
            // Takes the first user element and stops, without asking for a nickname as a full load
            // does.
            bandName = e.attribute("bandname").as_string();
            return;
        }
    }
}

}  // namespace Tunemoor
