// The player state in the online user's cloud documents: one document per
// part of the game, written member by member and only where a value changed.
#include "Source/Game/State/PlayerCloudSave.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveCodecs.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/platform/os/DeviceInfo.h"

namespace Tunemoor {

namespace {

// Moves a player state between memory and several named cloud documents, with the currencies held
// by the bank service instead. Load and Save both point document_ at one document after another,
// and the accessors work on whichever is current, so it must be set before they are used. Load
// reads the version first, because it decides which document and key form hold each part. Save
// compares values before writing, commits document by document inside one user transaction, and
// stamps the current version. savedSongCount carries over from load to save, so that songs already
// stored are not packed again.
constexpr int kCloudVersion = 4;
// Load and Save must split the songs at the same number: song 256 is the last in "songs1" and song
// 257 the first in "songs2". Another value would make existing saves look for songs in the wrong
// document.
constexpr size_t kSongsPerDocument = 256;

// Each pair holds the statistic's name first and the bank's name for the same currency second. The
// two differ for the drinks.
const char* const kCurrencies[3][2] = {
    {"cash", "cash"}, {"inspirado", "inspirado"}, {"energy_drinks", "drinks"}};

// The result is cut at 63 characters, so formats have to stay short. They must take exactly one
// int.
std::string Printf(const char* format, int value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

// Counts come from stored data, so a negative one becomes 0 and a huge one cannot drive a loop
// beyond the list limit.
int32_t ClampCount(int32_t count) {
    return std::clamp(count, 0, kMaxSavedListCount);
}

// The default of the last row with exactly that name.
const std::unordered_map<std::string, int32_t>& LastStatDefaults() {
    // Built on the first call and kept from then on, so later changes to the default rows would
    // not be seen here.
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
    // The returned reference stays valid as more names are added, because unordered_map does not
    // move its elements when it rehashes.
    static std::unordered_map<std::string, std::string> keys;
    auto found = keys.find(name);
    if (found == keys.end()) found = keys.emplace(name, ShortStatKeyOfVersion(name, kCloudVersion)).first;
    return found->second;
}

// Gives an empty string both when the platform has no device id and when it returns null.
std::string DeviceIdentifier() {
    if (!Gantry::DeviceInfo::Has(Gantry::DeviceInfo::kDeviceId)) return std::string();
    const char* id = Gantry::DeviceInfo::Get(Gantry::DeviceInfo::kDeviceId);
    return id ? id : "";
}

void SendSyncPoint() {
    Gantry::NamedEvent("syncpoint").Send();
}

// Fills the active song's fixed data from its finished song.
void CompleteActiveSong(SongRecord& active, const PlayerSong& song) {
    active.genre = song.genre;
    active.style = song.style;
    active.genreStyleMatch =
        static_cast<float>(GetGenreThemeRating(song.genre.c_str(), song.style.c_str())) / 3.0f;
    active.recordLabel = song.label;
    active.name = song.name;
    active.fans = song.fame;
    active.chartHighestPosition = song.chartHighest;
    active.timeAtHighestPosition = static_cast<float>(song.timeAtHighest);
    active.isCritical = song.critical;
    // The letter has to be settled before the position is clamped below, because it selects the
    // chart size. 'U' is replaced by 'L', so such a song is limited by the 'L' chart.
    active.chartType = ChartTypeLetter(song.chartType);
    if (active.chartType == 'U') active.chartType = 'L';
    // Scales the total by the share of the release time that has passed: 6000 units at week 2 of 8
    // show as 1500. A release time of 0 or less gives 0 instead of a division by zero.
    active.displayedUnits = active.releaseTime > 0.0f
                                ? static_cast<float>(active.totalUnitsSold) * active.week / active.releaseTime
                                : 0.0f;
    active.currentPosition = std::clamp(song.chartCurrent, 1, ChartSizeForType(active.chartType));
}

}  // namespace

// ---------------------------------------------------------------------------
// Accessors on the current document

std::string PlayerCloudSave::GetString(const char* key) const {
    return document_ ? document_->GetString(key) : std::string();
}

int32_t PlayerCloudSave::GetInt(const char* key) const {
    return document_ ? document_->GetInt(key, 0) : 0;
}

bool PlayerCloudSave::GetIntIfPresent(const char* key, int32_t& value) const {
    // Tells a stored 0 from an absent member, which GetInt cannot. Load relies on this to try an
    // older key and to leave a statistic alone when neither is there. The output is untouched on
    // false.
    if (!document_ || !document_->IsNumber(key)) return false;
    value = document_->GetInt(key, 0);
    return true;
}

void PlayerCloudSave::SetString(const char* key, const std::string& text) {
    if (!document_) return;
    // A member of another type does not count as equal, so it is replaced by a string.
    if (!forceWrite_ && document_->IsString(key) && document_->GetString(key) == text) return;
    document_->SetString(key, text.c_str());
}

void PlayerCloudSave::SetInt(const char* key, int32_t value) {
    if (!document_) return;
    if (document_->IsNumber(key) && !forceWrite_ && document_->GetInt(key, 0) == value) return;
    document_->SetInt(key, value);
}

void PlayerCloudSave::SetInt(const char* key, int32_t value, int32_t defaultValue) {
    if (!document_) return;
    // A stored member is overwritten even when the new value is the default, or the old value
    // would come back on load: with a default of 0, a stored 5 that drops to 0 is written. An
    // absent member at its default is skipped even in a forced write.
    if (document_->IsNumber(key)) {
        if (!forceWrite_ && document_->GetInt(key, 0) == value) return;
    } else if (value == defaultValue) {
        return;
    }
    document_->SetInt(key, value);
}

void PlayerCloudSave::SetMusician(const MusicianRecord& musician, const char* key) {
    SetString(key, PackMusicianRecord(musician));
}

// The caller owns the returned record. The layout follows the loaded version, which Load must
// therefore set before it reads a musician.
MusicianRecord* PlayerCloudSave::UnpackMusician(const char* key) const {
    if (GetLoadedCloudVersion() == 0) {
        // Here the key is only a prefix: "muso0" leads to "muso0name", "muso0creativity" and so
        // on.
        std::string k = key;
        MusicianRecord* m = NewMusicianRecord(GetString((k + "name").c_str()).c_str());
        m->creativity = GetInt((k + "creativity").c_str());
        m->melody = GetInt((k + "melody").c_str());
        m->rhythm = GetInt((k + "rhythm").c_str());
        m->lyrics = GetInt((k + "lyrics").c_str());
        m->polish = GetInt((k + "polish").c_str());
        m->energy = SavedEnergy(GetInt((k + "energy").c_str()));
        m->state = GetInt((k + "state").c_str());
        // A saved state of 1 is not restored; the musician comes back in state 0.
        if (m->state == 1) m->state = 0;
        m->challengesDone = GetInt((k + "challenge").c_str());
        m->cost = GetInt((k + "cost").c_str());
        m->viewed = GetInt((k + "viewed").c_str()) != 0 ? 1 : 0;
        m->spaTime = SavedSpaSeconds(GetInt((k + "spaTime").c_str()));
        return m;
    }
    // A damaged text still yields a record, so the caller's list keeps an entry for it.
    auto* m = new MusicianRecord;
    if (!ConstructMusicianFromPacked(*m, GetString(key)))
        Gantry::WarningPrint("Cloud save: musician %s is damaged; a default musician stands in\n", key);
    return m;
}

void PlayerCloudSave::ReadMusicians(std::vector<MusicianRecord*>& list, const char* countKey,
                                    const char* keyFormat, int version) {
    // Without a document the count reads as 0 and the loop does not run, which is what keeps the
    // direct use of document_ inside it from meeting null.
    int32_t count = ClampCount(GetInt(countKey));
    for (int32_t i = 0; i < count; ++i) {
        std::string key = Printf(keyFormat, i);
        // A packed musician that is not there at all was never saved.
        if (version >= 1 && !document_->IsString(key.c_str())) continue;
        list.push_back(UnpackMusician(key.c_str()));
    }
}

// ---------------------------------------------------------------------------
// Load

void PlayerCloudSave::Load() {
    loadMessage_.clear();
    // Fills the list of tracked names that the "attrs" part below walks through.
    player_.BuildTrackedStatNames();
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    if (!user || !cloud) return;
    document_ = cloud->GetDocument(user, "save");
    if (!document_) return;
    // Kept apart because document_ moves on to other documents, while the band and, in version 0,
    // further parts are read from this one.
    GameServices::CloudDocument* save = document_;

    if (GameServices::BankService* bank = GameServices::GetBankService()) {
        for (const auto& currency : kCurrencies) {
            int32_t balance = 0;
            // An adjustment by 0 changes nothing and only fetches the balance. If it fails, the
            // statistic keeps its present value.
            if (bank->Adjust(user, currency[1], 0, balance)) player_.stats[currency[0]] = balance;
        }
    }
    const char* owid = user->GetValue("owid");
    player_.onlineId = owid ? owid : "";

    // An absent version reads as 0 and so selects the oldest layout. It is published at once
    // because UnpackMusician asks for it.
    int version = GetInt("version");
    SetLoadedCloudVersion(version);

    // Version 0 kept the band name and purchases in the main document; later versions have them in
    // "save2".
    GameServices::CloudDocument* purchaseDoc = version >= 1 ? cloud->GetDocument(user, "save2") : save;
    if (purchaseDoc) {
        document_ = purchaseDoc;
        player_.bandName = GetString("bandname");
        int32_t count = ClampCount(GetInt("numPurchases"));
        for (int32_t i = 0; i < count; ++i) {
            std::string key = GetString(Printf("purchase%i", i).c_str());
            if (!key.empty()) player_.purchases[key] = 1;
        }
    }

    // Version-0 saves kept their lounge and fired lists in "vip" as well.
    if ((document_ = cloud->GetDocument(user, "vip")) != nullptr) {
        ReadMusicians(player_.vipLounge, "numVIPs", "vip%i", version);
        ReadMusicians(player_.firedMusicians, "numFired", "fired%i", version);
    }

    if ((document_ = cloud->GetDocument(user, "attrs")) != nullptr) {
        for (const auto& entry : player_.trackedStats) {
            int32_t value = 0;
            const std::string& name = entry.second;
            // Version 0 stored statistics under their full names, later versions under the key
            // paired with each name.
            bool found = GetIntIfPresent(version == 0 ? name.c_str() : entry.first.c_str(), value);
            // Saves written after a version-1 load used the pointer form of
            // the key while claiming the current version; read them too.
            if (!found && version != 0 && name.size() > 8)
                found = GetIntIfPresent(ShortStatKeyOfVersion(name, 1).c_str(), value);
            if (found) player_.stats[name] = value;
        }
    }

    // Back to the main document, where the band and the challenge keys are stored in each version.
    document_ = save;
    ReadMusicians(player_.band, "numMusos", "muso%i", version);
    // Checked when the game model takes it up after the load.
    int32_t count = 0;
    // Tests a statistic that the "attrs" part may just have set, so this has to come after it.
    // Below 4 the challenge keys are left untouched.
    if (player_.GetStat("tutorial") >= 4) {
        player_.challengeKeys[0] = GetString("challenge1");
        player_.challengeKeys[1] = GetString("challenge2");
        player_.challengeKeys[2] = GetString("challenge3");
    }

    GameServices::CloudDocument* buys = version >= 1 ? cloud->GetDocument(user, "buys") : save;
    if ((document_ = buys) != nullptr) {
        count = ClampCount(GetInt("numRoyalties"));
        for (int32_t i = 0; i < count; ++i) {
            // Fields share a prefix ending in a dot, as in "royalties0.name". Save builds the same
            // keys.
            std::string p = Printf("royalties%i.", i);
            RoyaltyEntry r;
            r.songName = GetString((p + "name").c_str());
            r.paymentsLeft = GetInt((p + "count").c_str());
            r.amount = GetInt((p + "cost").c_str());
            r.countdown = static_cast<float>(GetInt((p + "countdown").c_str()));
            player_.royalties.push_back(r);
        }
        count = ClampCount(GetInt("numImports"));
        for (int32_t i = 0; i < count; ++i) {
            std::string p = Printf("import%i.", i);
            player_.imports.emplace_back(GetString((p + "item").c_str()), GetInt((p + "countdown").c_str()),
                                         GetInt((p + "drinkshurry").c_str()));
        }
        count = ClampCount(GetInt("numHires"));
        // Every index is an entry: one whose keys were not written reads as
        // id 0 (no musician has it) with no time left.
        for (int32_t i = 0; i < count; ++i) {
            std::string p = Printf("hire%i.", i);
            player_.hires.emplace_back(GetInt((p + "id").c_str()), GetInt((p + "countdown").c_str()));
        }
    }

    if ((document_ = cloud->GetDocument(user, "songs1")) != nullptr) {
        count = GetInt("numSongs");
        count = std::clamp(count, 0, kMaxSavedListCount);
        int document = 1;
        for (int32_t i = 0; i < count; ++i) {
            // The index is zero-based and the key one-based: at i = 256 the test 256 >= 256 * 1
            // opens "songs2", and the key becomes "s0257".
            if (static_cast<size_t>(i) >= kSongsPerDocument * static_cast<size_t>(document)) {
                ++document;
                document_ = cloud->GetDocument(user, Printf("songs%i", document).c_str());
                if (!document_) break;
            }
            std::string key = Printf("s%4.4i", i + 1);
            // Stops at the first gap instead of skipping it. Active songs refer to finished ones
            // by their index in this list, so a skipped entry would shift the later ones onto the
            // wrong song.
            if (!document_->IsString(key.c_str())) break;
            player_.songs.push_back(UnpackSongRecord(GetString(key.c_str()), version));
        }
        // Compares the whole list with the stored count, which relies on the list having been
        // empty before the load.
        if (static_cast<int32_t>(player_.songs.size()) < count) {
            loadMessage_ = "The cloud save holds " + std::to_string(player_.songs.size()) + " of its " +
                           std::to_string(count) + " songs";
            Gantry::WarningPrint("%s\n", loadMessage_.c_str());
        }
    }

    SaveHost* host = GameServices::GetSaveHost();
    // Comes after the songs because an active song's id is checked against that list and then used
    // to look up its fixed data.
    if ((document_ = version >= 1 ? cloud->GetDocument(user, "asongs") : save) != nullptr) {
        count = ClampCount(GetInt("numAS"));
        for (int32_t i = 0; i < count; ++i) {
            // The older text form has no reliable layout; those songs finish
            // their run without being restored.
            if (version < kCloudVersion) break;
            auto* active = new SongRecord;
            bool sound = active->Parse(GetString(Printf("as%i", i).c_str()));
            // With 10 songs loaded, only ids 0 to 9 pass. A rejected record is deleted here; an
            // accepted one is completed first and then handed to the host.
            if (!sound || !host || active->id < 0 ||
                static_cast<size_t>(active->id) >= player_.songs.size()) {
                delete active;
                continue;
            }
            CompleteActiveSong(*active, player_.songs[static_cast<size_t>(active->id)]);
            host->AddActiveSong(active);
        }
    }

    document_ = save;
    player_.vipListsDirty = false;
    // Tells the next save which songs the cloud already holds. The lounge flag is cleared just
    // above for the same reason: the lists now match what was read.
    player_.savedSongCount = static_cast<int32_t>(player_.songs.size());
}

// ---------------------------------------------------------------------------
// Save

void PlayerCloudSave::Save(bool force) {
    player_.BuildTrackedStatNames();
    GameServices::CloudUser* user = GameServices::GetPrimaryUser();
    GameServices::CloudService* cloud = GameServices::GetCloudService();
    if (!user || !cloud) return;
    GameServices::CloudDocument* save = cloud->GetDocument(user, "save");
    if (!save) return;
    // Opened only after the early returns, so no path leaves it without its EndTransaction.
    user->BeginTransaction();

    // The statistics overwrite the bank balances, also right after a load
    // from an XML save, whose currencies are statistics: saved files rely on
    // it. The bank holds no debt: a change that would take a balance below 0
    // fails the save's whole transaction, the other currencies' changes with
    // it, so a statistic below 0 is carried to the bank as 0.
    bool currencyChanged = false;
    if (GameServices::BankService* bank = GameServices::GetBankService()) {
        for (const auto& currency : kCurrencies) {
            int32_t balance = 0;
            // Without a balance the bank cannot be brought in line; leave it.
            if (!bank->Adjust(user, currency[1], 0, balance)) continue;
            const int32_t stat = player_.GetStat(currency[0]);
            if (stat == balance) continue;
            currencyChanged = true;
            // The bank takes a difference, not a total: a statistic of 120 against a balance of
            // 200 sends -80, and one of -50 sends -200, which empties the balance.
            const int32_t carried = std::max(stat, 0);
            int32_t ignored = 0;
            if (carried != balance) bank->Adjust(user, currency[1], carried - balance, ignored);
        }
    }

    document_ = save;
    // Cleared because the same object may save again, and a forced write must be decided anew each
    // time.
    forceWrite_ = false;
    std::string device = DeviceIdentifier();
    if (Gantry::DeviceInfo::Has(Gantry::DeviceInfo::kDeviceId)) {
        // The stored id has to be read before it is replaced below, or a change of device would go
        // unnoticed. A save with no id stored yet does not force a full write.
        std::string stored = GetString("device");
        if (!stored.empty() && !EqualsNoCaseSameLength(stored.c_str(), device.c_str())) forceWrite_ = true;
        SetString("device", device);
    }
    // Documents of another version may use other keys and forms, so unchanged values are written
    // too. Setting the song count to 0 makes the song loop below pack the whole list again.
    if (GetLoadedCloudVersion() != kCloudVersion) {
        forceWrite_ = true;
        player_.savedSongCount = 0;
    }
    // Set before "attrs" is written, since it is stored there with the other statistics.
    player_.stats["timestamp"] = static_cast<int32_t>(static_cast<uint32_t>(GetServerTime()));
    player_.KeepPendingRoyalties();

    SetInt("version", kCloudVersion);
    // When the band shrinks, keys of former members stay in the document. The count is what keeps
    // Load from reading them, and the other lists work in the same way.
    SetInt("numMusos", static_cast<int32_t>(player_.band.size()));
    for (size_t i = 0; i < player_.band.size(); ++i)
        SetMusician(*player_.band[i], Printf("muso%i", static_cast<int>(i)).c_str());
    // An empty slot is written as an empty string, which replaces the key of an earlier challenge.
    static const char* const kSlots[3] = {"challenge1", "challenge2", "challenge3"};
    for (int i = 0; i < 3; ++i)
        SetString(kSlots[i], player_.challengeSlots[i] ? player_.challengeSlots[i]->key : std::string());
    // Written empty once the song is done, so a finished song never comes back.
    save->Commit();

    if ((document_ = cloud->GetDocument(user, "save2")) != nullptr) {
        SetString("bandname", player_.bandName);
        SetInt("numPurchases", static_cast<int32_t>(player_.purchases.size()));
        int i = 0;
        // Numbers follow the container's order, so a new purchase can shift later ones to other
        // keys. Load does not depend on the order, as it only collects the names.
        for (const auto& p : player_.purchases) SetString(Printf("purchase%i", i++).c_str(), p.first);
        document_->Commit();
    }

    if ((document_ = cloud->GetDocument(user, "vip")) != nullptr) {
        // A forced write includes the lounge: after loading a save whose
        // lounge keys are in an older form, it is written in the form the
        // stamped version reads.
        if (player_.vipListsDirty || forceWrite_) {
            SetInt("numVIPs", static_cast<int32_t>(player_.vipLounge.size()));
            for (size_t i = 0; i < player_.vipLounge.size(); ++i)
                SetMusician(*player_.vipLounge[i], Printf("vip%i", static_cast<int>(i)).c_str());
            player_.vipListsDirty = false;
            SetInt("numFired", static_cast<int32_t>(player_.firedMusicians.size()));
            for (size_t i = 0; i < player_.firedMusicians.size(); ++i)
                SetMusician(*player_.firedMusicians[i], Printf("fired%i", static_cast<int>(i)).c_str());
        }
        document_->Commit();
    }

    if ((document_ = cloud->GetDocument(user, "attrs")) != nullptr) {
        const auto& defaults = LastStatDefaults();
        for (const auto& stat : player_.stats) {
            // Currencies were settled with the bank above and are not stored a second time here.
            if (stat.first == "cash" || stat.first == "inspirado" || stat.first == "energy_drinks") continue;
            auto found = defaults.find(stat.first);
            // A statistic without a default row counts as 0 by default, so it stays absent until
            // it holds something else.
            int32_t defaultValue = found == defaults.end() ? 0 : found->second;
            // Always the current key form: the version stamped is 4.
            SetInt(CurrentStatKey(stat.first).c_str(), stat.second, defaultValue);
        }
        document_->Commit();
    }

    if ((document_ = cloud->GetDocument(user, "asongs")) != nullptr) {
        SaveHost* host = GameServices::GetSaveHost();
        // Without a host the count is written as 0, and the next load restores no active song.
        std::vector<SongRecord*> none;
        const std::vector<SongRecord*>& active = host ? host->GetActiveSongs() : none;
        SetInt("numAS", static_cast<int32_t>(active.size()));
        for (size_t i = 0; i < active.size(); ++i)
            SetString(Printf("as%i", static_cast<int>(i)).c_str(), active[i]->Serialise());
        document_->Commit();
    }

    if ((document_ = cloud->GetDocument(user, "buys")) != nullptr) {
        SetInt("numRoyalties", static_cast<int32_t>(player_.royalties.size()));
        for (size_t i = 0; i < player_.royalties.size(); ++i) {
            std::string p = Printf("royalties%i.", static_cast<int>(i));
            SetInt((p + "count").c_str(), player_.royalties[i].paymentsLeft);
            // The fraction is dropped: a countdown of 12.7 is stored as 12.
            SetInt((p + "countdown").c_str(), static_cast<int32_t>(player_.royalties[i].countdown));
            SetString((p + "name").c_str(), player_.royalties[i].songName);
            SetInt((p + "cost").c_str(), player_.royalties[i].amount);
        }
        SetInt("numImports", static_cast<int32_t>(player_.imports.size()));
        for (size_t i = 0; i < player_.imports.size(); ++i) {
            std::string p = Printf("import%i.", static_cast<int>(i));
            SetString((p + "item").c_str(), player_.imports[i].item);
            SetInt((p + "countdown").c_str(), static_cast<int32_t>(player_.imports[i].countdown));
            SetInt((p + "drinkshurry").c_str(), player_.imports[i].drinksHurry);
        }
        // Every hire keeps its own index and is counted. A finished one is
        // written too, with its countdown of 0: left out, its slot would read
        // back the keys an earlier save left there, a hire that ran out
        // or went.
        SetInt("numHires", static_cast<int32_t>(player_.hires.size()));
        for (size_t i = 0; i < player_.hires.size(); ++i) {
            const HireEntry& h = player_.hires[i];
            std::string p = Printf("hire%i.", static_cast<int>(i));
            SetInt((p + "id").c_str(), h.musicianId);
            SetInt((p + "countdown").c_str(), static_cast<int32_t>(h.countdown));
        }
        document_->Commit();
    }

    if ((document_ = cloud->GetDocument(user, "songs1")) != nullptr) {
        int32_t count = static_cast<int32_t>(player_.songs.size());
        SetInt("numSongs", count);
        int32_t written = 0;
        int document = 1;
        for (int32_t n = 1; n <= count; ++n) {
            // Starts at the last song already saved, not the one after it: with 10 saved and 11 in
            // the list, "s0010" and "s0011" are written. Changes to earlier songs are not picked
            // up unless savedSongCount is lowered.
            if (n >= player_.savedSongCount)
                SetString(Printf("s%4.4i", n).c_str(), PackSongRecord(player_.songs[n - 1]));
            written = n;
            // The full document is committed before document_ moves on, or its changes would be
            // left behind. The n < count test avoids opening a document with nothing to hold: 256
            // songs need only "songs1".
            if (n >= static_cast<int32_t>(kSongsPerDocument) * document && n < count) {
                document_->Commit();
                ++document;
                document_ = cloud->GetDocument(user, Printf("songs%i", document).c_str());
                if (!document_) break;
            }
        }
        // If a further document could not be opened, this is the last song that had a place. With
        // 300 songs and no "songs2" it is 256, so the next save resumes there.
        player_.savedSongCount = written;
        if (document_) document_->Commit();
    }

    document_ = save;
    user->EndTransaction();
    // Sent after the transaction has ended, so that it follows the changes it marks.
    if (force || currencyChanged) SendSyncPoint();
}

}  // namespace Tunemoor
