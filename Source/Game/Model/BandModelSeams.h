// What the game model asks of the studio scene, the main hub screen, the hint
// controller and the game's audio. The real ones live with the scene and the
// screens and plug themselves in when they are built; a missing one is
// skipped, so the model runs headless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tunemoor {

class MusicianHandle;
struct SongRecord;
struct ChartEvent;

class IStudioScene {
public:
    virtual ~IStudioScene() = default;
    virtual void SetInputEnabled(bool enabled) = 0;
    virtual void AddPendingCount(int32_t amount) = 0;
    // "guitar", "bass", "dj", "drums", "horns", "keyboard", "mic".
    virtual void SetInstrumentLevel(const char* instrument, int32_t level) = 0;
    virtual void UpdateCrowd(int32_t fame) = 0;
    // The (musician, role) entry with the highest contribution; false when none.
    virtual bool FindTopContributor(MusicianHandle*& musician, uint32_t& role) = 0;
    // The studio room.
    virtual void OnPhaseEnded(uint32_t phase) = 0;
    virtual void UpdateInstrumentProps(MusicianHandle* musician) = 0;
    virtual void RemoveMusician(MusicianHandle* musician) = 0;
    virtual void ReleaseMusicianTextures(MusicianHandle* musician) = 0;
    // The id of the musician the player holds in the room, or -1.
    virtual int32_t GetHeldMusicianId() const = 0;
    // A speech bubble with a text for the bark key over the named musician,
    // when its actor is in the room.
    virtual void ShowBarkForMusician(const std::string& name, const std::string& barkKey) = 0;
};

struct HubPopupRequest {
    int32_t kind = 0;
    std::string text;
    std::string secondText;
    int32_t value = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
};

class IMainGameScreen {
public:
    virtual ~IMainGameScreen() = default;
    virtual void ReturnToHubAfterReply() = 0;
    virtual void ShowStarterBandChoice(const std::vector<MusicianHandle*>& candidates) = 0;
    virtual void QueuePopup(const HubPopupRequest& popup) = 0;
    virtual void ShowChartEvent(const std::string& textKey, SongRecord* song, MusicianHandle* musician,
                                ChartEvent* event) = 0;
    virtual void AddPendingCounterAmount(SongRecord* song, int32_t amount) = 0;
    virtual void CloseShop() = 0;
    virtual void ShowImportArrived(const std::string& itemName) = 0;
    virtual bool IsImportNoticeSuppressed() = 0;
    virtual bool HoldsDeliveries() = 0;
    virtual bool IsHubIdle() = 0;
    // False while a screen holds the musicians' hire countdowns.
    virtual bool IsHireTimerRunning() = 0;
    virtual bool IsPopupShowing() = 0;
    virtual bool IsStartScreenOpen() = 0;
    // The most recently pushed child controller, 0 when none; travels as an
    // event-bus argument.
    virtual intptr_t GetTopController() = 0;
    virtual void OnPurchasesRestored() = 0;
    virtual void OnLoadStarted() = 0;
    virtual void OnGameLoaded() = 0;
    virtual void OnTutorialStep(int32_t step) = 0;
    // A solo game is over: the model has left its collection.
    virtual void CleanUpAfterSolo() = 0;
};

class IHintPrompts {
public:
    virtual ~IHintPrompts() = default;
    virtual bool IsReady() = 0;
    virtual void SetMusician(MusicianHandle* musician) = 0;
    // The role name shown in recording hints.
    virtual void SetText(const std::string& text) = 0;
    virtual int32_t CountQueued() = 0;
    virtual void PrepareEventText(const std::string& textKey, MusicianHandle* musician,
                                  const std::string& genre, const std::string& songName) = 0;
};

class IGameAudio {
public:
    virtual ~IGameAudio() = default;
    // 8 is the cash sound, 24 the energy-drink sound.
    virtual void PlaySound(int32_t soundId, int32_t loop) = 0;
};

// Translated texts, for the "[MUSO]" test of chart events.
class ITextLookup {
public:
    virtual ~ITextLookup() = default;
    virtual std::string Translate(const std::string& key) = 0;
};

// The named bindings of the engine's input. The app installs them once its
// bindings are loaded; a model already made binds its keys then.
class IKeyBindings {
public:
    virtual ~IKeyBindings() = default;
    // `handler` runs when the binding named `name` fires; true when it took
    // the key.
    virtual void SetBindingHandler(const char* name, bool (*handler)()) = 0;
};

struct BandModelSeams {
    IStudioScene* studio = nullptr;
    IMainGameScreen* hub = nullptr;
    IHintPrompts* hints = nullptr;
    IGameAudio* audio = nullptr;
    ITextLookup* texts = nullptr;
};

}  // namespace Tunemoor
