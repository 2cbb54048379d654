// Recording stand-ins for what the game model drives (studio scene, main hub,
// hint controller, audio, leaderboard, event bus) and a fixture that puts the
// model over a fresh rules back end whose saves stay in memory.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/RulesRandom.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

// Reaches the model's private call mechanism and reply readers.
class BandModelTestAccess {
public:
    // Passes everything on unchanged. The class exists because a test cannot name the model's
    // private members itself.
    static bool Call(BandModel& model, const char* script, const std::string& args,
                     const std::function<void(const ScriptReply&)>& onReply) {
        return model.Call(script, args, onReply);
    }
    // Runs the training-types reader over a reply text.
    static void ReadTrainingTypes(BandModel& model, const char* replyText) {
        // The reply only points at this document and at the caller's text. The document ends with
        // the function, so the reader must do all its work inside the call.
        Gantry::XmlDocument document;
        document.Parse(replyText);
        ScriptReply reply;
        reply.document = &document;
        reply.text = replyText;
        model.ReadTrainingTypes(reply);
    }
    // Runs a content-list reader over the result element of a reply text.
    static void ReadList(BandModel& model, void (BandModel::*reader)(const pugi::xml_node&),
                         const char* replyText) {
        // The reader is a pointer to a private member function, formed in the wrappers below,
        // where access is allowed. These readers take a node and not a reply, so only the document
        // is filled in and ResultOf picks the element to pass.
        Gantry::XmlDocument document;
        document.Parse(replyText);
        ScriptReply reply;
        reply.document = &document;
        (model.*reader)(BandModel::ResultOf(reply));
    }
    static void ReadLabels(BandModel& model, const char* text) {
        ReadList(model, &BandModel::ReadRecordLabels, text);
    }
    static void ReadGenres(BandModel& model, const char* text) {
        ReadList(model, &BandModel::ReadGenres, text);
    }
    // Runs the song-results reader over a reply text.
    static void ReadSongResults(BandModel& model, const char* replyText, SongRecord& song) {
        // Unlike the list readers, this one takes the whole reply, so the document and the raw
        // text are both set. The results go into the caller's song.
        Gantry::XmlDocument document;
        document.Parse(replyText);
        ScriptReply reply;
        reply.document = &document;
        reply.text = replyText;
        model.ReadSongResults(reply, song, "");
    }
    static void ReadSongs(BandModel& model, const char* text) {
        ReadList(model, &BandModel::ReadSongList, text);
    }
    // Adds a band member to the model alone, with no musician record set here. The id and inBand
    // are filled in before RebuildBandById, so the rebuild works on finished values. The handle
    // comes from the model's own store, so the caller must not delete it.
    static MusicianHandle* AddBandHandle(BandModel& model, const std::string& name, int32_t id) {
        MusicianHandle* h = model.NewHandle(model.bandStore_, model.bandView_);
        h->name = name;
        h->id = id;
        h->inBand = 1;
        model.RebuildBandById();
        return h;
    }
};

namespace ModelTesting {

// Commands from the model are written to the public fields, and its questions are answered from
// them. A test sets heldId, top and topRole beforehand and reads the others afterwards.
class RecordingStudio : public IStudioScene {
public:
    void SetInputEnabled(bool enabled) override { inputEnabled = enabled; }
    // A running sum, not a list: adding 5 and then -5 leaves 0, the same as no call at all.
    void AddPendingCount(int32_t amount) override { pending += amount; }
    // Keeps the latest level for each instrument, so earlier levels are overwritten.
    void SetInstrumentLevel(const char* instrument, int32_t level) override { levels[instrument] = level; }
    void UpdateCrowd(int32_t fame) override { crowd = fame; }
    // Both outputs are written even when there is no top musician, and the result is false in that
    // case. A test that sets top should set topRole with it.
    bool FindTopContributor(MusicianHandle*& musician, uint32_t& role) override {
        musician = top;
        role = topRole;
        return top != nullptr;
    }
    void OnPhaseEnded(uint32_t phase) override { endedPhases.push_back(phase); }
    void UpdateInstrumentProps(MusicianHandle*) override { ++propRebuilds; }
    // Stores the name and not the handle, so the entry stays readable after the model has let the
    // musician go.
    void RemoveMusician(MusicianHandle* musician) override { removed.push_back(musician->name); }
    void ReleaseMusicianTextures(MusicianHandle*) override {}
    int32_t GetHeldMusicianId() const override { return heldId; }
    void ShowBarkForMusician(const std::string& name, const std::string& key) override {
        // Joined as name, colon, key: the name Con Kwest with the key tired is kept as "Con
        // Kwest:tired".
        barks.push_back(name + ":" + key);
    }

    bool inputEnabled = true;
    int32_t heldId = -1;
    std::vector<std::string> barks;
    int32_t pending = 0;
    std::map<std::string, int32_t> levels;
    // Starts at -1 so that a crowd never updated differs from one updated with a fame of 0.
    int32_t crowd = -1;
    MusicianHandle* top = nullptr;
    uint32_t topRole = 0;
    std::vector<uint32_t> endedPhases;
    int propRebuilds = 0;
    std::vector<std::string> removed;
};

// Counts or lists what the model asks of the main screen. The four bool fields are switches for a
// test to set before it drives the model; the other questions have fixed answers.
class RecordingHub : public IMainGameScreen {
public:
    void ReturnToHubAfterReply() override { ++returns; }
    void ShowStarterBandChoice(const std::vector<MusicianHandle*>& c) override {
        // Only the size of the choice is kept, so an empty choice still leaves an entry of 0.
        starterShown.push_back(c.size());
    }
    void QueuePopup(const HubPopupRequest& popup) override { popups.push_back(popup); }
    void ShowChartEvent(const std::string& key, SongRecord*, MusicianHandle* musician,
                        ChartEvent* event) override {
        // The key and the musician are added in the same call, so equal positions in the two lists
        // belong to the same event. The musician may be null and is stored as it comes.
        chartEvents.push_back(key);
        chartEventMusicians.push_back(musician);
        // Marks the event as applied at once, as if the screen had dealt with it. The event must
        // not be null while applyEvents is on; turning it off leaves the event unapplied.
        if (applyEvents) event->applied = 1;
    }
    void AddPendingCounterAmount(SongRecord*, int32_t amount) override { pendingCounter += amount; }
    void CloseShop() override { ++shopCloses; }
    void ShowImportArrived(const std::string& item) override { imports.push_back(item); }
    bool IsImportNoticeSuppressed() override { return false; }
    bool HoldsDeliveries() override { return false; }
    bool IsHubIdle() override { return hubIdle; }
    bool IsHireTimerRunning() override { return hireTimersRunning; }
    bool IsPopupShowing() override { return popupShowing; }
    bool IsStartScreenOpen() override { return false; }
    intptr_t GetTopController() override { return 0; }
    void OnPurchasesRestored() override { ++restores; }
    void OnLoadStarted() override {
        ++loadsStarted;
        // The counters cannot tell which came first, so the shared list keeps the order of start
        // and finish.
        loadSteps.push_back("started");
    }
    void OnGameLoaded() override {
        ++gamesLoaded;
        loadSteps.push_back("loaded");
    }
    void OnTutorialStep(int32_t) override {}
    void CleanUpAfterSolo() override { ++soloCleanUps; }

    int soloCleanUps = 0;
    int returns = 0, shopCloses = 0, restores = 0, loadsStarted = 0, gamesLoaded = 0;
    int32_t pendingCounter = 0;
    bool applyEvents = true;
    bool hireTimersRunning = true;
    bool hubIdle = true;
    bool popupShowing = false;
    std::vector<size_t> starterShown;
    std::vector<std::string> loadSteps;
    std::vector<HubPopupRequest> popups;
    std::vector<std::string> chartEvents;
    std::vector<MusicianHandle*> chartEventMusicians;
    std::vector<std::string> imports;
};

// Keeps the latest musician and text but every prepared key. The queue always reports itself
// empty, so only the ready flag can hold the model back through this interface.
class RecordingHintPrompts : public IHintPrompts {
public:
    bool IsReady() override { return ready; }
    void SetMusician(MusicianHandle* m) override { musician = m; }
    void SetText(const std::string& t) override { text = t; }
    int32_t CountQueued() override { return 0; }
    void PrepareEventText(const std::string& key, MusicianHandle*, const std::string&,
                          const std::string&) override {
        prepared.push_back(key);
    }

    bool ready = true;
    MusicianHandle* musician = nullptr;
    std::string text;
    std::vector<std::string> prepared;
};

class RecordingAudio : public IGameAudio {
public:
    // The second argument is dropped, so tests can check which sounds were played and in what
    // order, but not that value.
    void PlaySound(int32_t id, int32_t) override { sounds.push_back(id); }
    std::vector<int32_t> sounds;
};

class RecordingLeaderboard : public Gantry::ILeaderboardService {
public:
    // The manager keys services by provider: each board needs its own name.
    explicit RecordingLeaderboard(const char* provider = "Recording") : provider_(provider) {}
    // Returns a reference, so the name has to be a member that lives as long as the service.
    const Gantry::AsciiString& GetProviderName() const override { return provider_; }
    // Records the score and never calls the callback, so anything that waits for the outcome of a
    // submission stays waiting.
    void SubmitScore(Gantry::User*, const char* board, int64_t score, const Gantry::ScoreCallback&) override {
        scores.push_back({board, score});
    }
    std::vector<std::pair<std::string, int64_t>> scores;

private:
    Gantry::AsciiString provider_;
};

// Records the names posted on the game event bus.
class BusRecorder : public GameEventListener {
public:
    // Must be built after ModelFixture, whose constructor resets the event bus. Only the names
    // given here are heard, so a count of 0 for another name proves nothing.
    explicit BusRecorder(std::initializer_list<const char*> names) {
        for (const char* n : names) EventBus::GetInstance()->AddListener(this, n);
    }
    void OnGameEvent(const GameEvent* event) override { posted.push_back(event->name); }
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& p : posted) n += p == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> posted;
};

// Owns copies of both texts, so the list can be read long after the call that sent them.
struct SentCall {
    std::string script;
    std::string args;
};

// A fresh back end (saves kept in memory) and a fresh model with recording
// seams; rand() seeded so draws repeat.
class ModelFixture {
public:
    // The order matters. The bus and the back end are reset before anything is attached, the
    // services are set before Initialise runs, and the model is reset before it gets its seams.
    // The model, the back end and the service manager receive addresses of this object's members,
    // so a fixture must stay where it was built.
    ModelFixture() {
        EventBus::GetInstance()->ResetForTests();
        LocalScriptServer::ResetForTests();
        server = LocalScriptServer::GetInstance();
        // Needs the player of the freshly reset server, so it cannot be an ordinary member built
        // before this body runs.
        store = std::make_unique<RulesTesting::RecordingStore>(server->GetPlayer());
        RulesServices services;
        services.achievements = &achievements;
        services.analytics = &analytics;
        services.store = store.get();
        server->SetServices(services);
        server->Initialise();
        // Seeded after Initialise, so the sequence starts at the same place however many draws the
        // set-up took.
        Tunemoor::SeedRulesRandom(5);
        BandModel::ResetForTests();
        model = BandModel::GetInstance();
        BandModelSeams seams;
        seams.studio = &studio;
        seams.hub = &hub;
        seams.hints = &hints;
        seams.audio = &audio;
        model->SetSeams(seams);
        // Makes every script call the model reports land in sent, which is what CountSent
        // searches.
        model->SetScriptObserver(BandModel::ScriptObserver(this, &ModelFixture::OnSent));
        leaderboard.SetEnabled(true);
        Gantry::ServiceManager::GetInstance().RegisterService<Gantry::ILeaderboardService>(&leaderboard);
    }
    // The body runs before the members are destroyed, so the model and the services are reset
    // while the leaderboard and the recording seams they point to still exist.
    ~ModelFixture() {
        Gantry::ServiceManager::ResetForTests();
        BandModel::ResetForTests();
        EventBus::GetInstance()->ResetForTests();
    }

    void OnSent(const char* script, const std::string& args) { sent.push_back({script, args}); }
    // Compares the whole script name. The arguments are not looked at; a test reads them from
    // sent.
    int CountSent(const std::string& script) const {
        int n = 0;
        for (const SentCall& c : sent) n += c.script == script ? 1 : 0;
        return n;
    }

    LocalScriptServer* server = nullptr;
    BandModel* model = nullptr;
    RulesTesting::RecordingAchievements achievements;
    RulesTesting::RecordingAnalytics analytics;
    std::unique_ptr<RulesTesting::RecordingStore> store;
    RecordingStudio studio;
    RecordingHub hub;
    RecordingHintPrompts hints;
    RecordingAudio audio;
    RecordingLeaderboard leaderboard;
    std::vector<SentCall> sent;
};

}  // namespace ModelTesting

}  // namespace Tunemoor
