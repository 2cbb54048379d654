// The hub's reactions to the game flow: it follows the model's phase and
// opens the song-flow screens in turn (settings, assignment, results,
// charts), runs the song-complete sequence, keeps the notice queue and
// announces newly charted songs with sales tickers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Source/Game/Screens/Hub/HubNoticeQueue.h"

namespace Tunemoor {

class BandModel;
class MainGameScreen;
class UIController;
struct SongRecord;

class HubSongFlow : private INoticeActions {
public:
    static constexpr float kSongCompletePostDelay = 1.5f;
    static constexpr float kCrowdSoundFromScore = 0.25f;
    // The room's passing effects last this long after "SONG COMPLETE!".
    static constexpr float kSongCompleteEffectsSeconds = 3.0f;
    static constexpr const char* kSongCompleteText = "SONG COMPLETE!";

    explicit HubSongFlow(MainGameScreen& hub);
    ~HubSongFlow() override;
    HubSongFlow(const HubSongFlow&) = delete;
    HubSongFlow& operator=(const HubSongFlow&) = delete;

    void OnPhaseChanged(uint32_t phase, uint32_t previous);
    void StartSongCompleteSequence();

    // Children of the song flow closing (the hub's OnChildClosing).
    void OnSongSettingsClosed(UIController* settings);
    void OnAssignMusiciansClosed(UIController* assign);
    void OnSongChartsClosed();

    void OnSongsCharted(const std::vector<SongRecord*>& songs);
    void OnSalesFinished(SongRecord* song);

    HubNoticeQueue& GetNotices() { return notices_; }

private:
    // Reply delegates handed to the model; each does nothing on an error.
    void OnSongSettingsAdded(intptr_t context, SongRecord* song, BandModel* model, int error);
    void OnSongSettingsSet(intptr_t context, SongRecord* song, BandModel* model, int error);
    void OnSongPostComplete(intptr_t context, SongRecord* song, BandModel* model, int error);
    void IgnoreReply(intptr_t, SongRecord*, BandModel*, int) {}
    void RunSongCompletePost(intptr_t);

    // ---- INoticeActions ----
    void PostNoticeEvent(const std::string& name) override;
    void ShowAchievementBanner(const std::string& title, const std::string& description) override;
    bool StoreModelEntry(int32_t index, const std::string& text, int32_t value) override;
    void ShowAward(const std::string& name, int32_t value1, int32_t value2) override;
    bool IsSalesScreenBusy() override;
    void ShowSalesResults(SongRecord* song) override;
    void ShowReleaseResults(const std::string& labelKey, const std::string& text) override;

    void GreyDrinkCounter();
    void ShowCountersForNewBand();
    // The last solo's points join the song once its collection has ended.
    void AddLastSoloToSong();

    MainGameScreen& hub_;
    HubNoticeQueue notices_;
    // Songs already announced by a sales ticker.
    std::set<const SongRecord*> seenSongs_;
    // Solos of soloSong_ already added: a solo whose result the back end
    // ignored leaves the last solo as it was and must not count twice.
    const SongRecord* soloSong_ = nullptr;
    size_t solosAdded_ = 0;
};

}  // namespace Tunemoor
