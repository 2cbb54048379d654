/*
 * Runs the blinking sign, the speaker wall's animation and the five bouncing meters of the
 * recording room. Create comes first: it builds the bars, looks up the wall and leaves the meters
 * inactive. SetRecordingMode switches the sign and the wall and reads the peaks, but the meters
 * move only after SetVisualisersActive, which opens the gate that UpdateVisualisers checks. Each
 * update moves a meter's level between a high and a low target and turns it into a number of
 * visible bars.
 */
#include "Source/Game/Scene/RecordingIndicators.h"

#include <cmath>

#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/StudioRoom.h"

namespace Tunemoor {

namespace {

// startLevel is a fraction of the full meter. speedFactor scales the first speed only;
// UpdateVisualisers draws later speeds without it.
struct VisualiserRow {
    const char* node;
    const char* barFrame;
    float startLevel;
    int32_t speedFactor;
};

constexpr VisualiserRow kVisualiserRows[RecordingIndicators::kVisualisers] = {
    {"purple_visualiser", "visualiser_purple.png", 0.2f, 5},
    {"yellow_visualiser", "visualiser_yellow.png", 0.1f, 4},
    {"green_visualiser", "visualiser_green.png", 0.5f, 3},
    {"blue_visualiser", "visualiser_blue.png", 0.3f, 6},
    {"red_visualiser", "visualiser_red.png", 0.5f, 4},
};

// Rating totals (lyrics, creativity, melody, rhythm, polish) behind each meter.
constexpr int kMeterRating[RecordingIndicators::kVisualisers] = {0, 1, 2, 4, 3};
// A rating of 100 stands for a full meter, a peak of 1.
constexpr float kRatingScale = 100.0f;
constexpr float kBarSpacing = 9.0f;
constexpr float kBlinkSeconds = 0.5f;
constexpr float kFallingSpeedFactor = 0.2f;
constexpr char kSpeakerWallAnimation[] = "speakerWallAnimation";
// At rest each meter shows its first bar.
constexpr int32_t kRestingBars[RecordingIndicators::kVisualisers] = {1, 1, 1, 1, 1};

}  // namespace

void RecordingIndicators::Create() {
    recording_ = false;
    for (int v = 0; v < kVisualisers; ++v) {
        VisualiserMeter& m = meters_[v];
        m.level = kVisualiserRows[v].startLevel;
        m.peak = 1.0f;
        // The first rise goes to the full meter whatever the song's rating; the peak counts from
        // the next turn upwards.
        m.target = 1.0f;
        m.rising = true;
        // A remainder of 7 gives purple 8 * 5 / 10 = 4 full meters per second.
        m.speed = static_cast<float>(SceneRand() % 10 + 1) * kVisualiserRows[v].speedFactor / 10.0f;
        m.bars.clear();
    }
    // Bars are made row by row across the five meters.
    for (int k = 1; k <= VisualiserMeter::kBars; ++k) {
        for (int v = 0; v < kVisualisers; ++v) {
            RoomSpriteNode* meterNode = room_.FindNode(kVisualiserRows[v].node);
            // A room without this meter leaves its bar list empty, which SetVisualiserBars
            // accepts.
            if (meterNode == nullptr) continue;
            Gantry::SmartPtr<SpriteNode> bar(new SpriteNode());
            bar->SetSpriteFrameByName(kVisualiserRows[v].barFrame);
            // Bar 1 lies at -9 and bar 7 at -63; they join the list in this order, so the index
            // follows the distance from the node.
            bar->SetPosition({0.0f, -kBarSpacing * static_cast<float>(k)});
            bar->SetAnchor({0.0f, 1.0f});
            meterNode->AddChild(bar.Get(), 0, SceneNode::kNoTag);
            bar->SetVisible(false);
            meters_[v].bars.push_back(bar);
        }
    }
    // May be null in a room without the wall, so each use tests it.
    speakerWall_ = room_.FindNode("speaker_wall");
    visualisersActive_ = false;
}

void RecordingIndicators::SetRecordingSign(bool on) {
    // Stored before the sign is looked up, so IsRecording answers rightly in a room without a
    // sign.
    recording_ = on;
    RoomSpriteNode* sign = room_.FindNode("recording_sign");
    if (sign == nullptr) return;
    sign->SetVisible(on);
    if (on) {
        // One round lasts a second: half hidden, half shown.
        TimedAction* blink = Sequence::Create(Hide::Create(), DelayTime::Create(kBlinkSeconds),
                                              Show::Create(), DelayTime::Create(kBlinkSeconds), nullptr);
        sign->RunAction(RepeatForever::Create(blink));
    } else {
        // The blink repeats for ever, so it has to be stopped here or it would show the sign
        // again.
        sign->StopAllActions();
    }
}

void RecordingIndicators::SetRecordingMode(bool on) {
    SetRecordingSign(on);
    if (on) {
        SetPeaksFromSong();
        if (speakerWall_ != nullptr) speakerWall_->PlayAnimation(kSpeakerWallAnimation);
        return;
    }
    // Cleared along with the bars: an active meter would overwrite the resting bars at the next
    // update.
    visualisersActive_ = false;
    SetAllVisualiserBars(kRestingBars);
    if (speakerWall_ != nullptr) {
        // Also returns the wall to its first frame, which SetSpeakerWallPlaying does not ask for.
        speakerWall_->SetFrameIndex(0);
        speakerWall_->SetAnimation(nullptr);
    }
}

void RecordingIndicators::SetSpeakerWallPlaying(bool on) {
    if (speakerWall_ == nullptr) return;
    if (on)
        speakerWall_->PlayAnimation(kSpeakerWallAnimation);
    else
        speakerWall_->SetAnimation(nullptr);
}

void RecordingIndicators::SetVisualisersActive(bool on) {
    visualisersActive_ = on;
    if (!on) {
        SetAllVisualiserBars(kRestingBars);
        return;
    }
    // Read again at each start, so the meters follow the ratings the song has now.
    SetPeaksFromSong();
}

// Meter 3, blue, takes ratings[4]; a value of 60 there gives a peak of 0.6. Without a song each
// peak is 1.
void RecordingIndicators::SetPeaksFromSong() {
    int32_t ratings[5] = {};
    const bool song = room_.GetModel().GetSongRatings(ratings);
    for (int v = 0; v < kVisualisers; ++v)
        meters_[v].peak = song ? static_cast<float>(ratings[kMeterRating[v]]) / kRatingScale : 1.0f;
}

void RecordingIndicators::UpdateVisualisers(float dt) {
    if (!visualisersActive_) return;
    for (int v = 0; v < kVisualisers; ++v) {
        VisualiserMeter& m = meters_[v];
        m.level += m.rising ? m.speed * dt : -m.speed * dt;
        // Passing the high target clamps the level to it, turns the meter downwards and draws a
        // low target in tenths.
        if (m.rising && m.level > m.target) {
            m.rising = false;
            m.level = m.target;
            m.target = static_cast<float>(SceneRand() % 5 + 1) / 10.0f;
        }
        // Passing the low target turns the meter up again, this time towards the song's peak.
        if (!m.rising && m.level < m.target) {
            m.rising = true;
            m.level = m.target;
            m.target = m.peak;
        }
        // A level of 0.5 gives 3.5, cut to three bars.
        SetVisualiserBars(v, static_cast<int32_t>(std::trunc(m.level * VisualiserMeter::kBars)));
        // Drawn anew at each update, which makes the movement uneven. A remainder of 4 gives 5 per
        // second rising and 1 falling.
        m.speed = static_cast<float>(SceneRand() % 10 + 1);
        if (!m.rising) m.speed *= kFallingSpeedFactor;
    }
}

void RecordingIndicators::SetVisualiserBars(int visualiser, int32_t count) {
    if (visualiser < 0 || visualiser >= kVisualisers) return;
    std::vector<Gantry::SmartPtr<SpriteNode>>& bars = meters_[visualiser].bars;
    // A count of zero or less hides the whole meter, and one above the number of bars shows it
    // all. The index is cast to signed so that a negative count compares correctly.
    for (size_t i = 0; i < bars.size(); ++i) bars[i]->SetVisible(static_cast<int32_t>(i) < count);
}

void RecordingIndicators::SetAllVisualiserBars(const int32_t counts[kVisualisers]) {
    for (int v = 0; v < kVisualisers; ++v) SetVisualiserBars(v, counts[v]);
}

}  // namespace Tunemoor
