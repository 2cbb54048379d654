// The charts screen: on release the song's chart scrolls past the player's
// row, held at the centre, until the row lands on its debut position; the
// result shows, the rows leave and the screen closes, marking the song
// loop's progress (tutorial steps, a drinks sale, reward hints).
//
// Seven pooled rows serve any chart size: a row that leaves the window at
// its far end comes back at the near end with the next better position.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Model/ChartTableLoader.h"
#include "Source/Game/Scene/ComponentRef.h"
#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/math/Vector.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class UISequence;

class SongCharts : public UIController, public ISongScreen {
public:
    static constexpr const char* kScreen = "SongCharts";
    static constexpr int kPooledRows = 7;

    enum State : int32_t {
        kClimbing = 1,
        kCriticalPending = 2,
        kBonusPending = 3,
        kRevealed = 4,
        kLeaving = 5,
        kFinished = 6,
    };

    // One pooled row: its place across the seven-row window (0..1), the
    // chart position it shows (-1 empty) and whether it is one of the band's
    // charting songs.
    struct RowView {
        ComponentRef row;
        float slot = 0.0f;
        int32_t position = -1;
        bool isCharting = false;
    };

    SongCharts();
    ~SongCharts() override;
    static std::unique_ptr<UIController> Create();

    // ISongScreen: the song the next opening shows (the hub calls it before
    // the push; the chart is set up once the screen is built).
    void SetSong(SongRecord* song) override { song_ = song; }
    // The charts show no label's release.
    void SetRelease(const std::string&, const std::string&) override {}
    void CollectEarnings() override {}
    void Setup(SongRecord* song);

    void Build() override;
    int OnOpened() override;
    void Update(float dt) override;
    // Marks the song loop's progress and hides the screen ("Hide2"), whoever
    // asks: the screen itself when its result has shown, or the hub.
    bool Close() override;
    bool RequestClose() override { return Close(); }
    void Unload() override;
    std::string GetName() const override { return kScreen; }
    std::string GetScreenFileName() const override { return kScreen; }

    void StartClimb();
    void OnStepTimer();
    void OnBlackoutTouched();

    // The title a row shows for a song name.
    static std::string RowTitle(const std::string& name);
    // The step time and easing for a debut `d` places above the bottom.
    static void StepTimeForDistance(int32_t d, float& stepTime, int32_t& easingMode);
    // The bonus place's dice (0..99 below 5 wins); the bonus is given at most
    // once per run of the program.
    using Roll = int (*)();
    static void SetRollForTests(Roll roll);
    static void ResetBonusPlaceForTests();

    int32_t GetState() const override { return 0; }
    int32_t GetClimbState() const { return state_; }
    float GetStepTime() const { return stepTime_; }
    int32_t GetEasingMode() const { return easingMode_; }
    bool HasBonusPlace() const { return bonusPlace_; }
    int32_t GetTargetPosition() const { return targetPosition_; }
    const std::list<RowView>& GetRows() const { return rows_; }
    Gantry::Component* GetMyRow() const { return myRow_.row.Get(); }

private:
    void SetRow(RowView& view, int32_t position, const std::vector<ChartRow>& entries, char type);
    void Land();
    void PlaceRow(RowView& view, float slot);
    float ParentHeight(Gantry::Component* row) const;
    void PlaySound(int32_t id);
    void Detach();
    void PostIntergalacticOffer(intptr_t);
    void OnBlackoutTouch(Gantry::Component*, const Gantry::Vector2&, bool&) { OnBlackoutTouched(); }
    void OnChartsIcon2Finished(Gantry::Component*, const Gantry::AsciiString& name, bool&);
    void StartClimbCall(intptr_t) { StartClimb(); }
    void StepTimerCall(intptr_t) { OnStepTimer(); }
    void FinishCloseStep();

    SongRecord* song_ = nullptr;
    // The song the open screen shows; null once it has finished.
    SongRecord* shown_ = nullptr;
    char chartType_ = 0;
    float startOffset_ = 1.51f;
    int32_t startPosition_ = 0;
    int32_t targetPosition_ = 0;
    int32_t easingMode_ = 0;
    float stepTime_ = 0.75f;
    float timeScale_ = 1.0f;
    int32_t nextPosition_ = 0;
    float elapsed_ = 0.0f;
    bool running_ = false;
    int32_t state_ = 0;
    bool bonusPlace_ = false;
    bool criticalPlace_ = false;
    std::vector<ChartRow> entries_;
    RowView myRow_;
    std::list<RowView> rows_;
    UISequence* sequence_ = nullptr;
};

}  // namespace Tunemoor
