// The player state in a local XML file: loading, saving, and the probes of the
// save slots.
#include "Source/Game/State/PlayerSaveFile.h"

#include <pugixml.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerCloudSave.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveBackends.h"
#include "Source/Game/State/SaveCodecs.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"
#include "config/Deployment.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/RefusedCopy.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/io/XmlDocument.h"

namespace Tunemoor {

namespace {

constexpr size_t kSongCap = 1024;
// Songs above the cap go in whole blocks, the oldest first.
constexpr size_t kSongTrimBlock = 16;
constexpr int64_t kDefaultMaxSaveFileBytes = 32 * 1024 * 1024;

bool g_savesBlocked = false;

std::string FloatText(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    return buffer;
}

bool NodeNameIs(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && EqualsNoCaseSameLength(node.name(), name);
}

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
    // No known name is longer.
    constexpr size_t kLongestElementName = sizeof("active_song") - 1;
    if (name.size() > kLongestElementName) return Element::Other;
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    auto found = kNames.find(name);
    return found == kNames.end() ? Element::Other : found->second;
}

bool HasAll(const pugi::xml_node& node, std::initializer_list<const char*> attributes) {
    for (const char* a : attributes) {
        if (!node.attribute(a)) return false;
    }
    return true;
}

int32_t IntAttr(const pugi::xml_node& node, const char* name, int32_t defaultValue = 0) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? std::atoi(a.as_string()) : defaultValue;
}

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
    s->chartType = e.attribute("chartType").as_string()[0];
    s->releaseTime =
        static_cast<float>(IntAttr(e, "releaseTime", BalanceSettings::GetInstance()->songReleaseTime));
    for (pugi::xml_node event : e.children()) {
        if (!NodeNameIs(event, "event")) continue;
        ChartEvent c(IntAttr(event, "type"), static_cast<float>(IntAttr(event, "time")));
        const char* triggered = event.attribute("triggered").as_string();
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
    return end != text.c_str() && *end == '\0' && value > 0 ? value : kDefaultMaxSaveFileBytes;
}

bool HasUserElement(const pugi::xml_document& document) {
    for (pugi::xml_node e : document.children()) {
        if (Classify(e) == Element::User) return true;
    }
    return false;
}

enum class SavePlace {
    Inside,
    // The entry itself is a symbolic link out; its folder is inside.
    LinkOut,
    // A folder on the way leads out.
    FolderOut,
};

bool IsWithin(const std::filesystem::path& base, const std::filesystem::path& path) {
    const auto [end, unused] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    return end == base.end();
}

// The host folder that answers for the path, or null when none does (an
// archive holds no links and moves nothing).
Gantry::StdioFileSource* FolderHolding(const std::string& path) {
    for (Gantry::FileSource* source : Gantry::FileSystem::GetInstance().GetSources()) {
        if (source->Exists(path.c_str())) return dynamic_cast<Gantry::StdioFileSource*>(source);
    }
    return nullptr;
}

// Where the save the file system would read lies: a symbolic link (of the
// file or of a folder on its way) may lead out of its source's folder. Bytes
// out there are not the player's: they are neither read as a save nor copied
// in beside the saves, and nothing is written through the link.
SavePlace PlaceOf(const std::string& path) {
    const Gantry::StdioFileSource* folder = FolderHolding(path);
    if (folder == nullptr) return SavePlace::Inside;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::canonical(folder->GetBasePath().empty() ? "." : folder->GetBasePath(), error);
    if (error) return SavePlace::FolderOut;
    const fs::path host = folder->ResolvePath(path.c_str());
    const fs::path parent = fs::canonical(host.has_parent_path() ? host.parent_path() : ".", error);
    if (error || !IsWithin(base, parent)) return SavePlace::FolderOut;
    const fs::path file = fs::canonical(host, error);
    return !error && IsWithin(base, file) ? SavePlace::Inside : SavePlace::LinkOut;
}

bool LeadsOutOfTheSaveFolder(const std::string& path) {
    return PlaceOf(path) != SavePlace::Inside;
}

// The folder a save must go to for the next start to read it: the first one
// that takes writes. Were it to refuse the file (a read-only folder), the
// file system would hand the save to the next folder down, which the next
// start never reads while the first holds an older save. Null when a source
// ahead of that folder holds the name, so that no written save would be read.
Gantry::StdioFileSource* SaveFolderFor(const std::string& path) {
    for (Gantry::FileSource* source : Gantry::FileSystem::GetInstance().GetSources()) {
        auto* folder = dynamic_cast<Gantry::StdioFileSource*>(source);
        if (folder != nullptr && !folder->IsReadOnly()) return folder;
        if (source->Exists(path.c_str())) return nullptr;
    }
    return nullptr;
}

// Whether two host files hold the same bytes: one file under two names (a
// copy made as a hard link), or equal files no larger than a save may be.
bool SameBytes(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::lstat(b.c_str(), &sb) != 0 || !S_ISREG(sa.st_mode) ||
        !S_ISREG(sb.st_mode))
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    if (sa.st_size != sb.st_size || sa.st_size > MaxSaveFileBytes()) return false;
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = fa != nullptr ? std::fopen(b.c_str(), "rb") : nullptr;
    bool same = fb != nullptr;
    char ba[4096], bb[4096];
    while (same) {
        const size_t na = std::fread(ba, 1, sizeof ba, fa);
        const size_t nb = std::fread(bb, 1, sizeof bb, fb);
        same = na == nb && std::memcmp(ba, bb, na) == 0;
        if (na == 0) break;
    }
    if (fa != nullptr) std::fclose(fa);
    if (fb != nullptr) std::fclose(fb);
    return same;
}

// Where a refused original of the save is kept: an earlier copy that holds
// these very bytes (a save refused again at the next start, or by the start
// screen's look at the slots, is kept once), else the first name nothing
// beside the save holds yet (a link there counts, even one to nothing).
// `kept` tells which; empty when every name is taken.
std::string RefusedCopyFor(const std::string& path, bool& kept) {
    kept = false;
    const Gantry::StdioFileSource* folder = FolderHolding(path);
    const std::string host = folder != nullptr ? folder->ResolvePath(path.c_str()) : std::string();
    for (int n = 1; n <= Gantry::kMaxRefusedCopies; ++n) {
        const std::string name = Gantry::RefusedCopyName(path, n);
        if (folder == nullptr) {
            if (!Gantry::FileSystem::GetInstance().Exists(name.c_str())) return name;
            continue;
        }
        const std::string hostName = folder->ResolvePath(name.c_str());
        struct stat st;
        if (::lstat(hostName.c_str(), &st) != 0) return name;
        if (SameBytes(host, hostName)) {
            kept = true;
            return name;
        }
    }
    return std::string();
}

std::string FreeRefusedCopyName(const std::string& path) {
    const Gantry::StdioFileSource* folder = FolderHolding(path);
    for (int n = 1; n <= Gantry::kMaxRefusedCopies; ++n) {
        const std::string name = Gantry::RefusedCopyName(path, n);
        struct stat st;
        const bool taken = folder != nullptr ? ::lstat(folder->ResolvePath(name.c_str()).c_str(), &st) == 0
                                             : Gantry::FileSystem::GetInstance().Exists(name.c_str());
        if (!taken) return name;
    }
    return std::string();
}

// Keeps the save's bytes under a refused copy's name; the name, or empty.
std::string KeepRefusedCopy(const std::string& path) {
    bool kept = false;
    const std::string aside = RefusedCopyFor(path, kept);
    if (kept) return aside;
    if (aside.empty() || !Gantry::FileSystem::GetInstance().CopyFile(path.c_str(), aside.c_str()))
        return std::string();
    return aside;
}

// Frees the slot's name for the new game, never replacing an earlier copy;
// when even that fails, the refused save keeps its place (named in
// `untouched`) and is never written over.
void MoveSaveFileAside(const std::string& path, const std::string& reason, const char* movedTo,
                       std::string& message, std::string& untouched) {
    const std::string aside = FreeRefusedCopyName(path);
    message = "The save file " + path + " could not be read (" + reason + ")";
    Gantry::StdioFileSource* folder = FolderHolding(path);
    if (folder != nullptr && !aside.empty() && folder->MoveFile(path.c_str(), aside.c_str())) {
        message += std::string("; ") + movedTo + aside;
    } else {
        message += "; it could not be kept aside, so this game will not be saved over it";
        untouched = path;
    }
    Gantry::WarningPrint("%s\n", message.c_str());
}

// Keeps the refused file beside the original before anything can write over
// it, since the next save of the new game replaces the original. What cannot
// be copied (a folder, a file this user may not read) is moved aside whole.
void RefuseSaveFile(const std::string& path, const std::string& reason, std::string& message,
                    std::string& untouched) {
    const std::string aside = KeepRefusedCopy(path);
    if (aside.empty()) {
        MoveSaveFileAside(path, reason, "it was moved to ", message, untouched);
        return;
    }
    message = "The save file " + path + " could not be read (" + reason + "); a copy was kept as " + aside;
    Gantry::WarningPrint("%s\n", message.c_str());
}

// A save is taken whole or not at all: one that is too large, does not parse
// to its end or holds no band is refused (said in `message`, its bytes kept
// aside), and the new game stands. False when there is no save to load.
bool ReadSaveXml(const std::string& path, Gantry::XmlDocument& document, std::string& message,
                 std::string& untouched) {
    const int64_t size = Gantry::FileSystem::GetInstance().GetFileSize(path.c_str());
    // No file, or an empty one (a deleted slot): a new game.
    if (size <= 0) return false;
    switch (PlaceOf(path)) {
        case SavePlace::Inside:
            break;
        case SavePlace::LinkOut:
            // The link itself moves aside; what it points to stays untouched.
            MoveSaveFileAside(path, "it is a link out of the save folder", "the link was moved to ", message,
                              untouched);
            return false;
        case SavePlace::FolderOut:
            message = "The save file " + path +
                      " could not be read (a folder on its way leads out of the save folder); it is left as "
                      "it is, so this game will not be saved over it";
            untouched = path;
            Gantry::WarningPrint("%s\n", message.c_str());
            return false;
    }
    if (size > MaxSaveFileBytes()) {
        RefuseSaveFile(path, "it is " + std::to_string(size) + " bytes, too large for a save", message,
                       untouched);
        return false;
    }
    if (!document.LoadFile(path.c_str())) {
        RefuseSaveFile(path, document.ErrorDesc(), message, untouched);
        return false;
    }
    if (!HasUserElement(document)) {
        RefuseSaveFile(path, "it holds no band", message, untouched);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Load

void PlayerSaveFile::Load(const std::string& fileName) {
    BalanceSettings::GetInstance()->ApplyRemoteOverrides();
    player_.Reset();
    player_.saveFileName = fileName;
    player_.challengeKeys[0] = "challenge1_0";
    player_.challengeKeys[1].clear();
    player_.challengeKeys[2].clear();
    loadMessage_.clear();
    refusedSaveFile_.clear();
    const std::string backend = SaveBackends::LoadBackend();
    if (backend == "orbwire") {
        PlayerCloudSave cloud(player_);
        cloud.Load();
        loadMessage_ = cloud.GetLoadMessage();
    } else if (backend == "xml") {
        LoadXmlFile(fileName.empty() ? std::string("tunemoor1.xml") : fileName);
    }
    player_.RestoreChallengeSlots(player_.challengeKeys[0], player_.challengeKeys[1],
                                  player_.challengeKeys[2]);
    player_.CatchUpElapsedTime();
    player_.RestoreTutorialState();
}

void PlayerSaveFile::LoadXmlFile(const std::string& path) {
    Gantry::XmlDocument document;
    if (!ReadSaveXml(path, document, loadMessage_, refusedSaveFile_)) return;
    if (LoadFromXml(document) == 0) return;
    // The next save writes the band without the skipped entries: the file as
    // it was is kept first.
    if (const std::string aside = KeepRefusedCopy(path); !aside.empty()) {
        loadMessage_ += "; the file as it was is kept as " + aside;
        Gantry::WarningPrint("Save: %s as it was, with the skipped entries, is kept as %s\n", path.c_str(),
                             aside.c_str());
    } else {
        loadMessage_ += "; no copy of the file could be kept, so this game will not be saved over it";
        Gantry::WarningPrint("Save: no copy of %s could be kept; it will not be saved over\n", path.c_str());
        refusedSaveFile_ = path;
    }
}

std::string PlayerSaveFile::RefuseDamagedSave(const std::string& path) {
    Gantry::XmlDocument document;
    std::string message;
    std::string untouched;
    ReadSaveXml(path, document, message, untouched);
    return message;
}

int PlayerSaveFile::LoadFromXml(const pugi::xml_document& document) {
    SaveHost* host = GameServices::GetSaveHost();
    int skipped = 0;
    int activeRead = 0;
    for (pugi::xml_node e : document.children()) {
        const Element kind = Classify(e);
        if (kind == Element::Other) continue;
        if (kind == Element::User) {
            if (!HasAll(e, {"bandname", "nickname"})) {
                ++skipped;
                continue;
            }
            player_.bandName = e.attribute("bandname").as_string();
            player_.nickname = e.attribute("nickname").as_string();
        } else if (kind == Element::Muso || kind == Element::Basement || kind == Element::Fired) {
            MusicianRecord* m = ReadMusicianXml(e);
            if (!m) {
                ++skipped;
                continue;
            }
            if (kind == Element::Muso)
                player_.band.push_back(m);
            else if (kind == Element::Basement)
                player_.vipLounge.push_back(m);
            else
                player_.firedMusicians.push_back(m);
        } else if (kind == Element::Challenges) {
            static const char* const kNames[3] = {"challenge1", "challenge2", "challenge3"};
            for (int i = 0; i < 3; ++i) {
                if (pugi::xml_attribute a = e.attribute(kNames[i])) player_.challengeKeys[i] = a.as_string();
            }
        } else if (kind == Element::Attr) {
            if (!HasAll(e, {"name", "val"})) {
                ++skipped;
                continue;
            }
            // The currencies too: a later cloud save brings the bank to them.
            player_.stats[e.attribute("name").as_string()] = IntAttr(e, "val");
        } else if (kind == Element::Song) {
            if (player_.songs.size() >= static_cast<size_t>(kMaxSavedListCount)) continue;
            if (!HasAll(e, {"name", "genre", "style", "label", "sales"})) {
                ++skipped;
                continue;
            }
            PlayerSong s;
            s.id = IntAttr(e, "id", static_cast<int32_t>(player_.songs.size()));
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
            s.chartDebut = -1;
            s.trophy = 0;
            s.timeAtHighest = 0;
            s.genreThemeRating = GetGenreThemeRating(s.genre.c_str(), s.style.c_str());
            player_.songs.push_back(s);
        } else if (kind == Element::Purchase) {
            if (pugi::xml_attribute a = e.attribute("key")) player_.purchases[a.as_string()] = 1;
        } else if (kind == Element::ActiveSong) {
            SongRecord* s = ReadActiveSongXml(e, activeRead);
            ++activeRead;
            if (!s) {
                ++skipped;
                continue;
            }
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
            player_.royalties.push_back(r);
        } else if (kind == Element::Import) {
            if (!HasAll(e, {"item", "countdown", "drinkshurry"})) {
                ++skipped;
                continue;
            }
            player_.imports.emplace_back(e.attribute("item").as_string(), IntAttr(e, "countdown"),
                                         IntAttr(e, "drinkshurry"));
        } else if (kind == Element::Hire) {
            if (!HasAll(e, {"id", "countdown"})) {
                ++skipped;
                continue;
            }
            player_.hires.emplace_back(IntAttr(e, "id"), IntAttr(e, "countdown"));
        }
    }
    AchievementRecord* achievements = GetAchievementTable();
    for (int i = 0; i < GetAchievementCount(); ++i) RefreshAchievementProgress(player_, achievements[i]);
    if (skipped > 0) {
        if (!loadMessage_.empty()) loadMessage_ += "; ";
        loadMessage_ += std::to_string(skipped) + " damaged save entries were skipped";
        Gantry::WarningPrint("Save: %d damaged entries skipped\n", skipped);
    }
    return skipped;
}

// ---------------------------------------------------------------------------
// Save

void PlayerSaveFile::Save(bool force, const char* fileName) {
    if (g_savesBlocked) {
        Gantry::WarningPrint("Save: another copy of the game owns the save folder; nothing saved\n");
        return;
    }
    if (player_.songs.size() > kSongCap) {
        // One erase of whole blocks: trimming block by block moved every
        // remaining song once per block.
        const size_t erased =
            (player_.songs.size() - kSongCap + kSongTrimBlock - 1) / kSongTrimBlock * kSongTrimBlock;
        player_.songs.erase(player_.songs.begin(),
                            player_.songs.begin() + static_cast<std::ptrdiff_t>(erased));
        for (size_t i = 0; i < player_.songs.size(); ++i) player_.songs[i].id = static_cast<int32_t>(i);
        // Every song kept has moved to a lower number: the cloud save writes
        // them all again rather than only those after the ones it holds.
        player_.savedSongCount = 0;
        if (SaveHost* host = GameServices::GetSaveHost()) {
            for (SongRecord* s : host->GetActiveSongs()) s->id -= static_cast<int32_t>(erased);
        }
    }
    const std::string backend = SaveBackends::SaveBackend();
    if (backend.find("orbwire") != std::string::npos) PlayerCloudSave(player_).Save(force);
    if (backend.find("xml") != std::string::npos) {
        if (fileName) player_.saveFileName = fileName;
        if (player_.saveFileName.empty()) player_.saveFileName = "tunemoor1.xml";
        Gantry::XmlDocument document;
        SaveToXml(document);
        if (player_.saveFileName == refusedSaveFile_)
            Gantry::WarningPrint("Save: %s holds a refused save with no copy; not written over\n",
                                 player_.saveFileName.c_str());
        else if (LeadsOutOfTheSaveFolder(player_.saveFileName))
            Gantry::WarningPrint("Save: %s leads out of the save folder; not written\n",
                                 player_.saveFileName.c_str());
        else if (Gantry::StdioFileSource* folder = SaveFolderFor(player_.saveFileName);
                 folder == nullptr || !document.SaveFile(player_.saveFileName.c_str(), *folder))
            OnSaveNotWritten();
        else
            writeFailureShown_ = false;
    }
}

void PlayerSaveFile::OnSaveNotWritten() {
    Gantry::WarningPrint("Save: %s could not be written; the previous save stays\n",
                         player_.saveFileName.c_str());
    // Saves come often; the player hears of a failing one once, and again
    // only after a save went through in between.
    if (writeFailureShown_) return;
    SaveHost* host = GameServices::GetSaveHost();
    if (host == nullptr) return;
    writeFailureShown_ = true;
    host->ShowSaveProblem("The save file " + player_.saveFileName +
                          " could not be written; the previous save stays");
}

void PlayerSaveFile::SaveToXml(pugi::xml_document& document) {
    player_.stats["timestamp"] = static_cast<int32_t>(static_cast<uint32_t>(GetServerTime()));
    player_.KeepPendingRoyalties();
    pugi::xml_node user = document.append_child("user");
    user.append_attribute("bandname") = player_.bandName.c_str();
    user.append_attribute("nickname") = player_.nickname.c_str();
    for (const MusicianRecord* m : player_.band) WriteMusicianXml(document.append_child("muso"), *m);
    for (const MusicianRecord* m : player_.vipLounge) WriteMusicianXml(document.append_child("basement"), *m);
    for (const MusicianRecord* m : player_.firedMusicians)
        WriteMusicianXml(document.append_child("firedMuso"), *m);
    pugi::xml_node challenges = document.append_child("challenges");
    static const char* const kNames[3] = {"challenge1", "challenge2", "challenge3"};
    for (int i = 0; i < 3; ++i)
        challenges.append_attribute(kNames[i]) =
            player_.challengeSlots[i] ? player_.challengeSlots[i]->key.c_str() : "";
    for (const auto& stat : player_.stats) {
        pugi::xml_node a = document.append_child("attr");
        a.append_attribute("name") = stat.first.c_str();
        a.append_attribute("val") = stat.second;
    }
    for (const PlayerSong& s : player_.songs) {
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
    for (const auto& p : player_.purchases)
        document.append_child("purchase").append_attribute("key") = p.first.c_str();
    if (SaveHost* host = GameServices::GetSaveHost()) {
        for (const SongRecord* s : host->GetActiveSongs())
            WriteActiveSongXml(document.append_child("active_song"), *s);
    }
    for (const RoyaltyEntry& r : player_.royalties) {
        pugi::xml_node e = document.append_child("royalty");
        e.append_attribute("count") = r.paymentsLeft;
        e.append_attribute("countdown") = FloatText(r.countdown).c_str();
        e.append_attribute("name") = r.songName.c_str();
        e.append_attribute("cost") = r.amount;
    }
    for (const ImportEntry& i : player_.imports) {
        if (i.countdown == 0.0f) continue;
        pugi::xml_node e = document.append_child("import");
        e.append_attribute("item") = i.item.c_str();
        e.append_attribute("countdown") = FloatText(i.countdown).c_str();
        e.append_attribute("drinkshurry") = i.drinksHurry;
    }
    for (const HireEntry& h : player_.hires) {
        if (h.countdown == 0.0f) continue;
        pugi::xml_node e = document.append_child("hire");
        e.append_attribute("id") = h.musicianId;
        e.append_attribute("countdown") = static_cast<int32_t>(h.countdown);
    }
}

// ---------------------------------------------------------------------------
// Save slots

void PlayerSaveFile::DeleteSaveFile(const std::string& fileName) {
    if (!Gantry::FileExists(fileName.c_str())) return;
    if (player_.saveFileName == fileName) player_.saveFileName.clear();
    Gantry::File file(fileName.c_str(), Gantry::kFileModeWrite);
    file.Open();
    file.Close();
}

bool PlayerSaveFile::SaveFileExists(const char* path) {
    if (!path || !Gantry::FileSystem::GetInstance().Exists(path)) return false;
    return Gantry::FileSystem::GetInstance().GetFileSize(path) > 0;
}

void PlayerSaveFile::SetSavesBlocked(bool blocked) {
    g_savesBlocked = blocked;
}

bool PlayerSaveFile::AreSavesBlocked() {
    return g_savesBlocked;
}

void PlayerSaveFile::ReadBandNameFromFile(std::string& bandName, const char* path) {
    bandName.clear();
    if (!SaveFileExists(path) || Gantry::FileSystem::GetInstance().GetFileSize(path) > MaxSaveFileBytes() ||
        LeadsOutOfTheSaveFolder(path))
        return;
    Gantry::XmlDocument document;
    if (!document.LoadFile(path)) return;
    for (pugi::xml_node e : document.children()) {
        if (NodeNameIs(e, "user")) {
            bandName = e.attribute("bandname").as_string();
            return;
        }
    }
}

}  // namespace Tunemoor
