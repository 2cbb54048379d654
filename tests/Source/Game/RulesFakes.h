// Recording stand-ins for what the rules back end reports to, and a helper
// that runs scripts and keeps their replies.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/io/XmlDocument.h"

namespace Tunemoor {

namespace RulesTesting {

// Lets a test run rules scripts against a real LocalScriptServer and see what the server told its
// services. RulesFixture builds the server, hands it pointers to its own recorders and seeds the
// rules' draws; Run then sends a script, and the reply comes back through OnReply into the Result
// that Run returns. The recorders append calls to public vectors, which nothing here empties, so
// entries pile up over the runs of one fixture. Other public members work the opposite way: a test
// fills them to choose what a fake answers.
class RecordingAchievements : public IAchievementReporter {
public:
    // The id is copied into a string, so the entry outlives the caller's pointer.
    void SetAchievementProgress(const char* id, int32_t value) override { progress.push_back({id, value}); }
    void ShowAchievementPopup(const AchievementRecord& row) override { popups.push_back(row.id); }

    std::vector<std::pair<std::string, int32_t>> progress;
    std::vector<std::string> popups;
};

class RecordingAnalytics : public IAnalyticsReporter {
public:
    struct Report {
        Currency currency;
        int32_t oldBalance;
        int32_t change;
        std::string type;
    };
    // The meaning of source depends on the currency, so it is turned into its name at once and
    // tests can compare words.
    void ReportCurrencyChange(Currency currency, int32_t oldBalance, int32_t change, int source) override {
        reports.push_back({currency, oldBalance, change, TypeOf(currency, source)});
    }
    // The transaction type analytics names for the source.
    static std::string TypeOf(Currency currency, int source) {
        // A source number is the index into its currency's list, so the order of the names
        // matters. Source 1 is "earned" for Coin, "freejam_reward" for Inspirado and
        // "challenge_reward" for the drinks list.
        static const std::vector<std::string> kCoin = {"purchased", "earned", "rewarded", "spent"};
        static const std::vector<std::string> kInspirado = {"purchased",          "freejam_reward",
                                                            "performance_reward", "challenge_reward",
                                                            "start_solo_cost",    "boost_solo_cost"};
        static const std::vector<std::string> kDrinks = {
            "purchased",      "challenge_reward", "retention_reward", "viral_hit", "energy",
            "audition_hurry", "import_hurry",     "lounge",           "promotion"};
        const std::vector<std::string>& names = currency == Currency::Coin        ? kCoin
                                                : currency == Currency::Inspirado ? kInspirado
                                                                                  : kDrinks;
        // A source outside the list gives an empty string, for example 4 for Coin, which has four
        // names.
        return source >= 0 && static_cast<size_t>(source) < names.size() ? names[source] : "";
    }
    std::vector<Report> reports;
};

class RecordingHints : public IHintController {
public:
    void SetOfferWarning(const std::string& item) override { warnings.push_back(item); }
    void SetSpecialOffer(const std::string& item, int32_t hours) override { offers.push_back({item, hours}); }
    // A key counts as translated once a test has put it into the map; the number stored with it is
    // not looked at.
    bool HasTranslation(const std::string& key) override { return translated.count(key) != 0; }

    std::vector<std::string> warnings;
    std::vector<std::pair<std::string, int32_t>> offers;
    std::map<std::string, int> translated;
};

// Keeps saves in memory: a file holds the band name it was saved with.
class RecordingStore : public IPlayerStore {
public:
    // Keeps a reference, so the player must outlive the store.
    explicit RecordingStore(PlayerState& player) : player(player) {}
    // A null name is recorded as "", while the band name is then filed under the player's current
    // saveFileName.
    void Save(bool force, const char* fileName) override {
        saves.push_back({force, fileName ? fileName : ""});
        files[fileName ? fileName : player.saveFileName] = player.bandName;
    }
    bool SaveFileExists(const char* fileName) override { return files.count(fileName) != 0; }
    // An unknown file gives an empty band name and adds no entry, since find is used instead of
    // the map's operator[].
    std::string ReadBandName(const char* fileName) override {
        auto it = files.find(fileName);
        return it == files.end() ? std::string() : it->second;
    }
    std::string RefuseDamagedSave(const char*) override { return {}; }
    void DeleteSaveFile(const char* fileName) override {
        files.erase(fileName);
        // The player forgets the name just when its own file was deleted; deleting another file
        // leaves it alone.
        if (player.saveFileName == fileName) player.saveFileName.clear();
    }
    void StampTime() override { ++stamps; }
    void CatchUpElapsedTime() override { ++catchUps; }
    void StartCloudSync(bool) override { ++cloudSyncs; }
    // Shares its counter with StartCloudSync, so cloudSyncs is the sum of both calls.
    // SyncWithCloud is counted apart, in syncs.
    void LoadGame(const char*) override { ++cloudSyncs; }
    void RestoreTutorialState() override { ++tutorialRestores; }
    void StartFreshGame() override { ++freshGames; }
    void SyncWithCloud() override { ++syncs; }

    PlayerState& player;
    std::vector<std::pair<int, std::string>> saves;
    std::map<std::string, std::string> files;
    int stamps = 0, catchUps = 0, cloudSyncs = 0, tutorialRestores = 0, freshGames = 0, syncs = 0;
};

// Keeps the gift codes handed over and counts the polls.
class RecordingGiftCodes : public IGiftCodeRedeemer {
public:
    void Redeem(const std::string& code) override { codes.push_back(code); }
    void Update() override { ++polls; }

    std::vector<std::string> codes;
    int polls = 0;
};

// A game model that takes everything and tells nothing.
class NullModelLink : public IGameModelLink {
public:
    void PollEnergy() override {}
    void RefreshRoster() override {}
    void RequestContentLists() override {}
    void ReportRestoredPurchases(int32_t) override {}
    void AddMusicianInspirado(int32_t, int32_t) override {}
    void RecordSolo(const std::string&, const char*, int32_t, int32_t) override {}
    void ShowEnergyFullBark(int32_t) override {}
    bool IsHeldInStudio(int32_t) override { return false; }
    void AddStudioPending(int32_t) override {}
    void AddSongEvent(const ChartEvent&) override {}
    // The queries answer as if no song were charted or active, so a subclass overrides just what
    // its test needs.
    std::vector<std::pair<int32_t, int32_t>> GetChartPlaces() const override { return {}; }
    bool IsSongActive(int32_t) const override { return false; }
    uint32_t GetPhase() const override { return 0; }
};

// The game model's side of the song rules: keeps what it is handed.
class RecordingSongModel : public NullModelLink {
public:
    void AddStudioPending(int32_t amount) override { pending.push_back(amount); }
    void AddSongEvent(const ChartEvent& event) override { events.push_back(event); }
    std::vector<std::pair<int32_t, int32_t>> GetChartPlaces() const override { return chart; }
    bool IsSongActive(int32_t id) const override {
        for (int32_t a : activeIds) {
            if (a == id) return true;
        }
        return false;
    }
    uint32_t GetPhase() const override { return phase; }

    // The phase, chart and activeIds are set by the test as answers; pending and events are filled
    // by the calls.
    uint32_t phase = 0;
    std::vector<int32_t> pending;
    std::vector<ChartEvent> events;
    std::vector<std::pair<int32_t, int32_t>> chart;  // (place, id)
    std::vector<int32_t> activeIds;
};

// A back end with recording services; rand() seeded so draws repeat.
class RulesFixture {
public:
    // The store is built from the server's player, which works because server is declared before
    // store: members are built in the order of declaration, not in that of this list.
    RulesFixture() : server(std::make_unique<LocalScriptServer>()), store(server->GetPlayer()) {
        RulesServices services;
        services.achievements = &achievements;
        services.analytics = &analytics;
        services.hints = &hints;
        services.store = &store;
        services.model = &songModel;
        services.giftCodes = &giftCodes;
        server->SetServices(services);
        // Seeds the rules' own source, so every fixture starts from the same sequence whatever ran
        // before it.
        Tunemoor::SeedRulesRandom(7);
    }

    // Handled is what RunScript returned; the rest comes from the reply and keeps these defaults
    // if none arrives. A count in replies tells no reply from an empty one.
    struct Result {
        bool handled = false;
        int replies = 0;
        int errorFlag = 0;
        std::string text;
        std::string resultName;  // name of the element found by XPath
        std::string status;
    };

    Result Run(const char* name, const char* args = "") {
        Result result;
        // OnReply writes through this pointer, so the reply has to come while RunScript is still
        // running. There is one pointer, so a Run must not be started from inside another.
        current_ = &result;
        ScriptReplyTarget target;
        target.delegate.AssignMethod(this, &RulesFixture::OnReply);
        result.handled = server->RunScript(name, args, target);
        // The result is a local about to be returned, so the pointer to it is dropped first.
        current_ = nullptr;
        return result;
    }

    std::unique_ptr<LocalScriptServer> server;
    RecordingAchievements achievements;
    RecordingAnalytics analytics;
    RecordingHints hints;
    RecordingStore store;
    RecordingSongModel songModel;
    RecordingGiftCodes giftCodes;

private:
    void OnReply(const ScriptReply& reply) {
        Result& r = *current_;
        // Counts each reply, while the fields below are overwritten: after two replies the result
        // holds the second.
        ++r.replies;
        r.errorFlag = reply.errorFlag;
        r.text = reply.text;
        pugi::xpath_node node = reply.document->select_node("/reply/scripts/run/result");
        // With no match the XPath node tests false and the name stays empty; otherwise it is
        // "result", the element the path asks for.
        r.resultName = node ? node.node().name() : "";
        // A missing status reads as an empty string, because pugixml returns empty values for
        // attributes that are not there.
        r.status = reply.document->select_node("/reply/scripts/run/@status").attribute().value();
    }

    // Null except while Run is waiting on the server.
    Result* current_ = nullptr;
};

}  // namespace RulesTesting

}  // namespace Tunemoor
