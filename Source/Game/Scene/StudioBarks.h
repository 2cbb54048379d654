// What the band says in the studio: the one speech bubble, placed beside its
// speaker clear of the instruments; the lines queued for a phase with their
// delays and chances; idle chatter and quest prompts when nothing else is
// said; and the cooldown that keeps one bark from stepping on the last.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "Source/Game/Scene/SpeechBubbleNode.h"

namespace Tunemoor {

class BandModel;
class MusicianHandle;
class StudioScene;

struct QueuedBark {
    float delay = 0.0f;
    MusicianHandle* musician = nullptr;
    std::string text;
    float chance = 1.0f;
};

class StudioBarks {
public:
    // The scene (its actors, room root and HUD) outlives the piece.
    explicit StudioBarks(StudioScene& scene) : scene_(scene) {}

    // Over the musician, or over `point` in the room; starts the cooldown.
    // False when nothing was shown: no musician, no phase, or no actor.
    bool Show(const std::string& text, MusicianHandle* musician, const Gantry::Vector2* point = nullptr);
    void Hide();
    // Quest prompts and idle chatter once the cooldown is over, then the
    // queue's next line when its delay is up.
    void Update(float dt);
    // The recording phase's time counts towards the queue's delays.
    void CountRecordingTime(float dt) { queueTimer_ += dt; }
    void ShowQuestPrompt2(const std::string& quest, MusicianHandle* musician);
    bool OnPurchase(const std::string& itemKey);
    void FromNamedMusician(const std::string& name, const std::string& text);
    // A musician's change of place: the spa or the arcade may get a line,
    // empty when it does not.
    std::string PickStateBark(uint32_t state, BandModel& model);
    void OnEnergyDrink(MusicianHandle* musician);
    void QueueWritingBarks();
    void QueueRecordingBarks();
    void QueueSongCompleteBarks();
    void QueueMixingBarks();
    void QueueFirst(const QueuedBark& bark) { queue_.push_front(bark); }
    int32_t MusicianPhaseScore(MusicianHandle* musician) const;
    int32_t RecordingQuality() const;
    MusicianHandle* FirstNonSingerWorker() const;

    // The assign phases hold the chatter back until the song is mixed.
    void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }
    void ResetQueueTimer() { queueTimer_ = 0.0f; }

    const std::deque<QueuedBark>& GetQueue() const { return queue_; }
    SpeechBubbleNode* GetBubble() const { return bubble_.Get(); }
    bool AreSuppressed() const { return suppressed_; }
    float GetCooldown() const { return cooldown_; }
    float GetQueueTimer() const { return queueTimer_; }
    void SetCooldown(float seconds) { cooldown_ = seconds; }
    void SetIdleTimer(float seconds) { idleTimer_ = seconds; }

private:
    StudioScene& scene_;
    Gantry::SmartPtr<SpeechBubbleNode> bubble_;
    float cooldown_ = 0.0f;
    std::deque<QueuedBark> queue_;
    float queueTimer_ = 0.0f;
    float idleTimer_ = 0.0f;
    bool suppressed_ = false;
};

}  // namespace Tunemoor
