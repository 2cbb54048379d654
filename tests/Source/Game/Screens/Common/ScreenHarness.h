// The headless screen harness: the built bundle mounted, the UI started on
// "~iPhone" (960 x 640) with the game's component types, the game model over
// the real rules back end (temporary save folder, seeded generator) and the
// game's per-frame update on a manual clock. Components are pressed by path
// through the real touch routing; script calls, sounds, music, effects,
// named events, event-bus posts, dialogs, URLs and the log are recorded.
// Every "step until" gives up at a step cap and fails, never hangs.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "Source/Game/Screens/Hub/ContextualMenu.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/SaveHost.h"
#include "engine/core/events/NamedEvent.h"
#include "tests/Source/Game/ModelFakes.h"
#include "tests/Source/Game/SaveFixture.h"
#include "tests/testing/ManualClock.h"

namespace Gantry {
class Component;
}

namespace Tunemoor::ScreenTesting {

struct SoundCall {
    int32_t id;
    int32_t limit;
    float volume = 1.0f;
};

class RecordingAudio : public IScreenAudio {
public:
    void PlaySound(int32_t id, int32_t limit) override { sounds.push_back({id, limit}); }
    void PlayMenuMusic() override { music.push_back("menu"); }
    void PlayFrontendMusic() override { music.push_back("frontend"); }
    void PlayStudioMusic(bool immediate) override { music.push_back(immediate ? "studio now" : "studio"); }
    void PlayWritingMusic(bool quiet) override { music.push_back(quiet ? "writing quiet" : "writing"); }
    void PlayGenreMusic(const std::string& genre, bool quiet) override {
        music.push_back("genre " + genre + (quiet ? " quiet" : ""));
    }
    void FadeOutMusic() override { music.push_back("fade out"); }
    SoundVoice* PlaySoundMarked(int32_t id, int32_t limit) override {
        sounds.push_back({id, limit});
        marked.push_back(id);
        return nullptr;
    }
    void PlaySoundAtVolume(int32_t id, int32_t limit, float volume) override {
        sounds.push_back({id, limit, volume});
    }
    void SetHeldVoiceVolume(SoundVoice*, float) override {}
    void StopHeldVoice(SoundVoice*) override {}
    void FadeOutSound(int32_t id, float seconds) override { fades.push_back({id, seconds}); }
    int CountSound(int32_t id) const;

    std::vector<SoundCall> sounds;
    std::vector<std::string> music;
    std::vector<int32_t> marked;
    std::vector<std::pair<int32_t, float>> fades;
};

struct EffectCall {
    std::string what;  // "start", "stop", "option"
    std::string instance;
    int32_t layer = 0;
    Gantry::Vector3 position{};
    Gantry::Vector2 direction{};
};

// The effect names of the bundle's compiled effects file, read once through
// the mounted bundle as the game's particle manager reads it.
const std::set<std::string>& ShippedEffectNames();

class RecordingEffects : public IScreenEffects {
public:
    // Every effect a screen starts must be one the shipped effects file
    // defines: the game's manager starts nothing for an unknown name.
    void StartEffect(const char* effect, const char* instance, int32_t layer, const Gantry::Vector3& p,
                     const Gantry::Vector2& direction) override {
        EXPECT_EQ(ShippedEffectNames().count(effect), 1u) << effect << " is not in the shipped effects file";
        calls.push_back({std::string("start ") + effect, instance, layer, p, direction});
    }
    void StopEffect(const char* instance) override { calls.push_back({"stop", instance, 0, {}}); }
    void SetEffectOption(const char* instance, int32_t option) override {
        calls.push_back({"option " + std::to_string(option), instance, 0, {}});
    }
    // Moves come every frame: only the last place of each instance is kept.
    void MoveEffect(const char* instance, const Gantry::Vector3& p) override { movedTo[instance] = p; }
    int Count(const std::string& what) const;

    std::vector<EffectCall> calls;
    std::map<std::string, Gantry::Vector3> movedTo;
};

// A studio room for the menu that does nothing; fakes take what they record.
class NullMenuStudio : public IContextualMenuStudio {
public:
    void HideSlotHighlight() override {}
    MusicianHandle* FindMusicianAt(int32_t, int32_t, float[4]) override { return nullptr; }
    void ShowBark(const std::string&, MusicianHandle*) override {}
    Gantry::Vector2 GetViewOrigin() override { return {}; }
};

class RecordingStudio : public IHubStudio {
public:
    void OnPointerCancelled() override { ++cancels; }
    void HideSelectionMarker() override { ++markerHides; }
    void SetMenuMark(bool on) override { menuMark = on; }
    void SetAssigningMark(bool on) override { assigning = on; }
    void UpdateCrowd(int32_t fame) override { crowd = fame; }
    int32_t CountPendingPickups() const override { return flyingInspirado; }
    void SetCameraPosition(const Gantry::Vector3& p) override { camera = p; }
    void AddUnlockedProp(const char* name) override { unlockedProps.emplace_back(name); }
    void RemoveTemporaryEffects(float delaySeconds) override { effectRemovals.push_back(delaySeconds); }
    void RestoreInteraction() override { ++interactionRestores; }
    void ShowSpaHint() override {}
    void ShowLowEnergyHint() override {}
    void PickHintMusician() override {}
    SceneNode* FindRoomNode(const char*) override { return nullptr; }
    MusicianHandle* GetSelectedMusician() const override { return selected; }
    void ShowQuestPrompt(const std::string& quest, MusicianHandle* musician) override {
        questPrompts.push_back(quest + ":" + (musician != nullptr ? musician->name : "(idle)"));
    }

    // ---- what the screens ask of the room: lookups answer from the maps
    // below, the rest is written to `asked` in order ----
    SpriteNode* FindMusicianActor(MusicianHandle* musician) const override {
        auto it = figures.find(musician);
        return it != figures.end() ? it->second.Get() : nullptr;
    }
    void ShowSlotHighlight(MusicianHandle* musician, int32_t index) override {
        asked.push_back("show highlight " + std::to_string(index) + " " + NameOf(musician));
    }
    void HideSlotHighlight(int32_t index) override {
        asked.push_back("hide highlight " + std::to_string(index));
    }
    SpriteNode* GetSlotHighlight(int32_t) const override { return nullptr; }
    SceneNode* FindRoomProp(const std::string& name) const override {
        auto it = props.find(name);
        return it != props.end() ? it->second.Get() : nullptr;
    }
    void ShowBark(const std::string& text, MusicianHandle* musician,
                  const Gantry::Vector2* = nullptr) override {
        asked.push_back("bark " + NameOf(musician) + ": " + text);
    }
    void ShowPurchasedProps() override { asked.push_back("show purchased props"); }
    bool BarkOnPurchase(const std::string& itemKey) override {
        asked.push_back("purchase bark " + itemKey);
        return purchaseBarks.count(itemKey) != 0;
    }
    void SetMusicianOnFire(MusicianHandle* musician, int32_t attribute) override {
        asked.push_back("on fire " + NameOf(musician) + " " + std::to_string(attribute));
    }
    void EndMusicianOnFire(MusicianHandle* musician) override {
        asked.push_back("fire out " + NameOf(musician));
    }
    void ShowAttributePointsAtSolo(MusicianHandle* musician, int32_t attribute, bool bonus) override {
        asked.push_back("point " + NameOf(musician) + " " + std::to_string(attribute) +
                        (bonus ? " bonus" : ""));
    }
    void RestoreViewAfterSolo() override { asked.push_back("restore view"); }
    // The member's figure, made on first use.
    SpriteNode* AddFigure(MusicianHandle* musician);
    int CountAsked(const std::string& prefix) const;

    MusicianHandle* selected = nullptr;
    int cancels = 0, markerHides = 0, interactionRestores = 0;
    std::vector<std::string> questPrompts;
    bool menuMark = false, assigning = false;
    int32_t crowd = -1, flyingInspirado = 0;
    Gantry::Vector3 camera{};
    std::vector<std::string> unlockedProps;
    std::vector<float> effectRemovals;
    std::map<MusicianHandle*, Gantry::SmartPtr<SpriteNode>> figures;
    std::map<std::string, Gantry::SmartPtr<SceneNode>> props;
    // Item keys a band member has a line for.
    std::set<std::string> purchaseBarks;
    std::vector<std::string> asked;

private:
    static std::string NameOf(const MusicianHandle* musician) {
        return musician != nullptr ? musician->name : "(none)";
    }
};

struct ScriptCall {
    std::string script;
    std::string json;
};

class ScreenHarness : public GameTesting::SaveFixture, public GameEventListener {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kStepCap = 600;

    void SetUp() override;
    void TearDown() override;

    // The game's update for one frame of dt seconds.
    void Step(float dt = kFrame);
    void StepFrames(int frames);
    // Steps until the component's animation (with its descendants) has
    // ended; false (and a test failure) at the step cap.
    bool StepUntilAnimationEnded(const std::string& path, const char* animation);
    bool StepUntilClosed(UIController* controller);

    // A touch down and up at the component's centre, through the UI's
    // routing; true when the touch-down reached the component or either
    // was handled.
    bool Press(const std::string& path);
    void TypeText(const std::string& text);

    // Builds the hub over its screens and opens it (the start screen first).
    MainGameScreen& StartHub();
    MainGameScreen& StartHub(const std::array<HubChildMaker, kHubChildCount>& makers);
    // A starter band chosen and the studio set up: what the HUD waits for.
    void FormBand();
    // FormBand, then the frames until the HUD has slid in; false at the cap.
    bool FormBandAndWaitForHud();
    // The hub started, its start screen closed and a band formed: where most
    // screen tests begin; false when the HUD never slid in.
    bool StartHubWithBand();
    // A song named `name` written by the band's first musician, scored and
    // released through the model's scripts; the model's current song after.
    SongRecord* ReleaseSongThroughScripts(const std::string& name);

    // ---- touches that move (front-end tests) ----
    // A touch down at the component's centre and up `delta` away from it;
    // true as for Press.
    bool PressAndRelease(const std::string& path, const Gantry::Vector2& delta);
    // The same with a frame stepped while the finger is held at its new
    // place: what a list needs to tell a drag from a tap.
    bool DragAndRelease(const std::string& path, const Gantry::Vector2& delta);

    Gantry::Component* Find(const std::string& path) const;
    bool IsPlaying(const std::string& path, const char* animation) const;
    bool IsEnabled(const std::string& path) const;
    std::string Text(const std::string& path) const;
    int CountScript(const std::string& script) const;
    int CountPosted(const std::string& name) const;

    void OnGameEvent(const GameEvent* event) override { posted.push_back(event->name); }
    // Subscribes the recorder to a bus name.
    void Listen(const char* name) { EventBus::GetInstance()->AddListener(this, name); }

    // ---- the hint controller and the game's texts ----
    // The hint singleton plugged in as the game plugs it (hub, model, rules)
    // and built; tests that want no hints leave it out.
    HintController& PlugHintController();
    // The bundle's "translations" table as the model's texts, as the game reads it.
    void UseTranslations();

    // ---- the contextual menu ----
    // The menu with its three options, plugged into the hub as the game
    // plugs it and built; `menuStudio` stands in for the room. The hub's
    // other unowned slot takes the hint controller only when asked.
    ContextualMenu& PlugContextualMenu(IContextualMenuStudio* menuStudio = nullptr, bool withHints = false);

    // ---- what a player reads ----
    // Every push button shown under the component that has a face (its own
    // frame or a capped sprite's) carries its label: a text shown inside it
    // that says something, not a frame name. Records a failure for each one
    // that does not; returns how many buttons it looked at.
    int ExpectShownButtonsLabelled(const std::string& path) const;

    // Every text shown under the component whose lines are laid out keeps
    // its ink inside its own box, and inside the push button it labels with
    // `room` points to spare on either side: a label never touches the
    // button's edges. Records a failure for each one that does not; returns
    // how many texts it looked at.
    int ExpectTextsInsideTheirBoxes(const std::string& path, float room = 6.0f) const;

    // ---- touch diagnosis ----
    // Why a press at the component's centre would or would not reach it: the
    // ancestors that refuse input, the modal layer and the components the
    // routing collects there, topmost first. For failure messages.
    std::string ExplainTouch(const std::string& path) const;

    Gantry::Testing::ScopedManualClock clock;
    LocalScriptServer* server = nullptr;
    BandModel* model = nullptr;
    std::unique_ptr<MainGameScreen> hub;
    RecordingAudio audio;
    RecordingEffects effects;
    RecordingStudio studio;
    ModelTesting::RecordingHintPrompts hints;
    ModelTesting::RecordingLeaderboard leaderboard;
    std::vector<ScriptCall> scripts;
    std::vector<std::string> namedEvents;
    std::vector<std::string> posted;
    static std::vector<std::string> log;
    static std::vector<std::string> urls;
    static std::vector<std::string> dialogs;

private:
    class BundleTexts : public ITextLookup {
    public:
        std::string Translate(const std::string& key) override;
    };
    BundleTexts bundleTexts_;

    void OnScript(const char* script, const std::string& json) { scripts.push_back({script, json}); }
    void OnNamedEvent(const Gantry::NamedEvent& event) { namedEvents.push_back(event.GetName()); }
};

// True when the component at `element` lies wholly over an enabled, opaque
// quad inside the one at `panel`: a popup's texts and buttons never float
// over the room behind it.
bool StandsOnOpaquePanel(const std::string& element, const std::string& panel);

}  // namespace Tunemoor::ScreenTesting
