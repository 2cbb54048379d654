// The song results: after recording, the screen reveals how the song's genre
// and lyrical theme match, its five attribute points (rolled up by a match
// bonus), the band members who made it with their role badges and the chart
// it enters. The player names the song (typed, or a random name) and Next
// stores the name and slides the screen out; the hub then opens the charts.
// While open, the player may share the song on Twitter or Facebook as often
// as they like.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;
class IScreenSharing;
class MusicianHandle;
class TimedAction;
class UISequence;
struct ScriptReply;

// The paths and animations the screen uses of "SongComplete", for the lint.
std::vector<ScreenUse> GetSongCompleteUses();

class SongComplete : public UIController, public ISongScreen {
public:
    static constexpr const char* kScreen = "SongComplete";
    static constexpr int kSlotCount = 6;
    // The line-up slots in the order the reveal runs through them.
    enum Slot : int { kSinger = 0, kSpare1, kSpare2, kSpare3, kSpare4, kDrummer };
    // Musician reveals play these sounds in turn; later ones repeat the last.
    static constexpr int32_t kSoundFirstMusoReveal = 97;

    SongComplete();
    ~SongComplete() override;
    static std::unique_ptr<UIController> Create();

    void Build() override;
    int OnOpened() override;
    void Unload() override;
    // Slides out, then leaves; whoever asks (Next, the tutorial's hint, the hub).
    bool Close() override;
    std::string GetScreenFileName() const override { return kScreen; }

    // ISongScreen: the hub hands the finished song over before each opening.
    void SetSong(SongRecord* song) override { song_ = song; }
    // Results show no label's release and are never busy with earlier ones.
    void SetRelease(const std::string&, const std::string&) override {}
    void CollectEarnings() override {}
    int32_t GetState() const override { return 0; }

    // The player's buttons.
    void OnNextPressed();
    void OnRandomPressed();
    // Share the song under the typed name, as typed (an empty entry shares
    // an empty name). Facebook's button signs the player in first when needed and
    // only a signed-in press posts.
    void OnTwitterPressed();
    void OnFacebookPost();
    // A "Custom" command from any screen file; acted on only while open.
    void OnCustomCommand(Gantry::Component* issuer, const char* first, const char* second);

    // What the line-up holds after the opening, for the hub's tests.
    MusicianHandle* GetWriter() const { return writer_; }
    MusicianHandle* GetPolisher() const { return polisher_; }
    MusicianHandle* GetSinger() const { return singer_; }

private:
    void LayOutBand();
    void PlaceMusician(MusicianHandle* musician, uint32_t role);
    void ShowInSlot(Gantry::Component* slot, MusicianHandle* musician, uint32_t badgeRole, bool writerBadge,
                    bool polisherBadge);
    void StartReveal();
    void RollAttributesToSong();
    void PostGenreLyricsHint();
    void RevealShareButtons();
    void PlayMatchSound();
    void FinishSlideOut();
    void SetRandomName(const std::string& name);
    void OnRandomNameReply(const ScriptReply& reply);
    void PlaySound(int32_t id);

    void OnNextButton(ComponentButtonPush*) { OnNextPressed(); }
    void OnRandomButton(ComponentButtonPush*) { OnRandomPressed(); }
    void OnTwitterButton(ComponentButtonPush*) { OnTwitterPressed(); }
    // The share buttons are listened to only while the screen is open.
    void ListenToShareButtons(bool listen);
    // The name entry's text as typed.
    std::string TypedName() const;
    IScreenSharing* Sharing();
    void OnShinesAnimationFinished(Gantry::Component*, const Gantry::AsciiString&, bool&);

    size_t QueueAnimation(Gantry::Component* component, const char* animation, float delay, float hold);
    size_t QueueCall(void (SongComplete::*method)(), float delay, float hold);
    size_t QueueSceneAction(Gantry::Component* component, TimedAction* action, float delay, float hold);

    UISequence* sequence_ = nullptr;
    SongRecord* song_ = nullptr;
    int32_t randomNameCount_ = 0;
    std::string lastRandomName_;
    std::vector<Gantry::Component*> freeSlots_;
    MusicianHandle* writer_ = nullptr;
    MusicianHandle* polisher_ = nullptr;
    MusicianHandle* singer_ = nullptr;
    int32_t revealSoundCounter_ = 0;
};

}  // namespace Tunemoor
