/*
 * Decides what the musicians say and when, and shows it in one speech bubble shared by the whole
 * scene. Lines shown from here go through Show, which picks the place and tail for the speaker and
 * starts the cooldown. Update has to run regularly: once the cooldown is over it offers quest
 * prompts and idle chatter, and apart from that it works through a queue of delayed lines. The
 * Queue methods fill that queue for one phase and first throw away what an earlier one left. Show
 * itself does not test the cooldown, so the other lines can replace a bubble that is still up.
 */
#include "Source/Game/Scene/StudioBarks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/PlayerProgress.h"
#include "Source/Game/Scene/BarkTexts.h"
#include "Source/Game/Scene/SceneRandom.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Scene/StudioSceneKit.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

using StudioKit::Add;
using StudioKit::Model;

namespace {

constexpr int32_t kBubbleZ = 10000;
constexpr float kBarkCooldown = 3.0f;
// A bubble placed around its musician fits where its centre stands in this
// window of the scene.
constexpr float kBarkFitTop = 100.0f;
constexpr float kBarkFitBottom = 450.0f;
constexpr float kBarkFitRight = 800.0f;
constexpr float kStateBarkCooldown = 2.0f;
constexpr float kPurchaseBarkCooldown = 4.0f;
constexpr uint32_t kWorkBarkPhases = kPhaseWriting | kPhaseRecording | kPhasePolishing;

struct PurchaseBark {
    const char* item;
    const char* bark;
};
constexpr PurchaseBark kPurchaseBarks[] = {
    {"recgamelevel", "barkBuyGame"},    {"recspalevel", "barkBuySpa"},      {"guitar_skin", "barkBuyGuitar"},
    {"bass_skin", "barkBuyBass"},       {"decks_skin", "barkBuyDecks"},     {"drums_skin", "barkBuyDrums"},
    {"keys_skin", "barkBuyKeys"},       {"horns_skin", "barkBuyHorns"},     {"mic_skin", "barkBuyMic"},
    {"guitar_power", "barkBuyUpgrade"}, {"bass_power", "barkBuyUpgrade"},   {"decks_power", "barkBuyUpgrade"},
    {"keys_power", "barkBuyUpgrade"},   {"drums_power", "barkBuyUpgrade"},  {"mic_power", "barkBuyUpgrade"},
    {"horns_power", "barkBuyUpgrade"},  {"creativity_solo", "barkBuySolo"}, {"melody_solo", "barkBuySolo"},
    {"rhythm_solo", "barkBuySolo"},     {"lyrics_solo", "barkBuySolo"},     {"polish_solo", "barkBuySolo"}};

float GameSeconds(int32_t seconds) {
    return static_cast<float>(seconds);
}

const char* ScoreBark(int32_t score, const char* good, const char* bad) {
    return score >= 6 ? good : score <= -6 ? bad : nullptr;
}

}  // namespace

bool StudioBarks::Show(const std::string& text, MusicianHandle* musician, const Gantry::Vector2* point) {
    if (musician == nullptr || Model().GetPhase() == 0) return false;
    // The bubble is a child of the scene, not of the room, which is why the room's position is
    // added to the actor's below.
    if (!bubble_) {
        bubble_ = new SpeechBubbleNode();
        scene_.AddChild(bubble_.Get(), kBubbleZ);
    }
    const uint32_t state = musician->stateCode;
    // Each bit allows one of the four placements below: 3 keeps the bubble above the musician, 12
    // below, 15 leaves all four open. The DJ test comes first, so a DJ keeps 3 during the work
    // phases too.
    int32_t mask = 15;
    if ((state & kRoleDj) != 0)
        mask = 3;
    else if ((Model().GetPhase() & kWorkBarkPhases) != 0 && (state & kStateRoleBits) != 0 &&
             (state & kRoleDrums) == 0)
        mask = 12;

    // These roles have fixed bubble positions, which skip the mask and the fit test. Where a state
    // carries several of the bits the last match wins; the spa counts only when it is the entire
    // state.
    int32_t tail = 0;
    Gantry::Vector2 at;
    if ((state & kRolePolish) != 0) tail = 1, at = {287.0f, 146.0f};
    if ((state & kRoleWrite) != 0) tail = 2, at = {300.0f, 193.0f};
    if ((state & kRoleKeys) != 0) tail = 4, at = {290.0f, 270.0f};
    if ((state & kRoleDrums) != 0) tail = 1, at = {750.0f, 150.0f};
    if (state == kRoleRecSpa) tail = 2, at = {700.0f, 320.0f};

    MusicianActor* actor = scene_.FindMusicianActor(musician);
    if (actor == nullptr) return false;
    if (tail == 0) {
        const Gantry::Vector2 a =
            Add(point != nullptr ? *point : actor->GetPosition(), scene_.GetRoomRoot()->GetPosition());
        // This is the size of the frame the bubble has now, from its constructor or its last Show,
        // since the new tail is not chosen yet.
        const float* rect = bubble_->GetContentRect();
        const float w = rect[2] - rect[0], h = rect[3] - rect[1];
        const Gantry::Vector2 placements[4] = {
            {a.x + (w * 0.5f + 0.5f) - 25.0f, a.y - (h * 0.5f - 0.5f) - 100.0f},
            {a.x - (w * 0.5f - 0.5f) + 25.0f, a.y - (h * 0.5f - 0.5f) - 100.0f},
            {a.x - (w * 0.5f + 0.5f) + 25.0f, a.y + 55.0f},
            {a.x + (w * 0.5f + 0.5f) - 25.0f, a.y + 55.0f}};
        auto fits = [](const Gantry::Vector2& c) {
            return c.y > kBarkFitTop && c.y < kBarkFitBottom && c.x < kBarkFitRight;
        };
        // The first allowed placement that fits wins, and the last one is the fallback. With all
        // four allowed, a 200 by 100 bubble and an actor at (760, 300), placement 0 has x 835.5
        // and is too far right; placement 1 stands at (685.5, 150.5) and fits.
        int32_t chosen = 3;
        for (int32_t i = 0; i < 4; ++i) {
            const Gantry::Vector2& c = placements[i];
            if ((mask & (1 << i)) != 0 && fits(c)) {
                chosen = i;
                break;
            }
        }
        at = placements[chosen];
        // The placements stand in the order of the BubbleTail bits, so index 1 gives 2,
        // LowerMirrored. Reordering the array would turn the tails away from the speaker.
        tail = 1 << chosen;
    }
    bubble_->SetPosition(at);
    bubble_->SetText(text.c_str());
    bubble_->SetTailType(tail);
    bubble_->Show();
    cooldown_ = kBarkCooldown;
    return true;
}

void StudioBarks::Hide() {
    // A second call while the bubble is leaving must not restart the shrink. A new line can still
    // take the bubble back, because its Show stops these actions.
    if (!bubble_ || bubble_->GetActionByTag(kBarkLeavingTag) != nullptr) return;
    bubble_->StopAllActions();
    // A bubble mirrored for its tail shrinks mirrored: one scale for both
    // axes would start its height from the mirrored width and draw it upside
    // down until the shrink passed nought.
    const float halfWidth = std::copysign(0.5f, bubble_->GetScaleX());
    bubble_->RunActionWithTag(
        Sequence::Create(
            Spawn::Create(FadeOut::Create(0.1f), ScaleXYTo::Create(0.1f, halfWidth, 0.5f), nullptr),
            MoveTo::Create(0.1f, {2000.0f, 0.0f}), nullptr),
        kBarkLeavingTag);
}

void StudioBarks::Update(float dt) {
    BandModel& model = Model();
    // Stopping at exactly zero is what lets the test for 0.0f below succeed.
    cooldown_ = std::max(0.0f, cooldown_ - dt);
    const bool screenOpen = scene_.GetHud() != nullptr && scene_.GetHud()->HasOpenChild();
    if (cooldown_ == 0.0f && !suppressed_ && !screenOpen) {
        IPlayerProgress& progress = model.Progress();
        // A quest whose musician is not in the band has nobody to speak it:
        // it stays unmarked and waits for its musician.
        const QuestRecord* quest = progress.ShowQuestPrompt();
        if (quest != nullptr) {
            MusicianHandle* speaker = quest->owner != nullptr ? model.FindBandMember(quest->owner->name)
                                                              : scene_.PickIdleBandMember();
            if (speaker != nullptr) {
                Show(BarkTexts::Translate(quest->key + "_prompt1"), speaker);
                progress.MarkQuestPromptShown(quest);
            }
            // If the prompt was shown just now, an idle timer already past its delay could replace
            // it in the same update. A quest still waiting for its musician restarts the timer
            // too.
            idleTimer_ = 0.0f;
        }
        idleTimer_ += dt;
        const BalanceSettings& balance = *BalanceSettings::GetInstance();
        if (idleTimer_ > static_cast<float>(balance.idleBarkDelay)) {
            MusicianHandle* speaker = scene_.PickIdleBandMember();
            // A chance of 30 lets the draws 0 to 29 through. The timer restarts either way, so a
            // failed roll waits a whole delay again.
            if (speaker != nullptr && SceneRand() % 100 < balance.idleBarkChance)
                Show(PickBarkText("barkIdleFun"), speaker);
            idleTimer_ = 0.0f;
        }
    }
    const uint32_t phase = model.GetPhase();
    // During a pause or a solo the queue stands still and keeps its timer. Neither cooldown_ nor
    // suppressed_ holds it back.
    if (queue_.empty() || model.GetPauseReasons() != 0 || (phase & (kPhaseSolo | kPhaseSoloDone)) != 0)
        return;
    queueTimer_ += dt;
    const QueuedBark& front = queue_.front();
    if (front.delay >= queueTimer_) return;
    // Copied first, because pop_front destroys the element that the reference points to.
    const QueuedBark bark = front;
    queue_.pop_front();
    // Delays count from the moment the entry before left the queue, whether it was spoken or
    // failed its roll.
    queueTimer_ = 0.0f;
    // The draw runs from 0.00 to 0.99 and equality passes, so a chance of 1.0 always speaks and
    // 0.25 passes for 26 draws in 100.
    if (!bark.text.empty() && static_cast<float>(SceneRand() % 100) / 100.0f <= bark.chance)
        Show(bark.text, bark.musician);
}

void StudioBarks::ShowQuestPrompt2(const std::string& quest, MusicianHandle* musician) {
    Show(BarkTexts::Translate(quest + "_prompt2"),
         musician != nullptr ? musician : scene_.PickIdleBandMember());
}

bool StudioBarks::OnPurchase(const std::string& itemKey) {
    const auto* entry = std::find_if(std::begin(kPurchaseBarks), std::end(kPurchaseBarks),
                                     [&itemKey](const PurchaseBark& b) { return itemKey == b.item; });
    if (entry == std::end(kPurchaseBarks)) return false;
    const std::string text = PickBarkText(entry->bark);
    if (text.empty()) return false;
    // The answer is whether a bark was shown: not when nobody is idle, or
    // when the bubble had nobody to stand over.
    const bool shown = Show(text, scene_.PickIdleBandMember());
    // This has to follow Show, which sets its own shorter cooldown. The pause applies even when
    // nobody spoke.
    cooldown_ = kPurchaseBarkCooldown;
    return shown;
}

void StudioBarks::FromNamedMusician(const std::string& name, const std::string& text) {
    if (MusicianHandle* musician = Model().FindBandMember(name)) Show(text, musician);
}

// Only picks the text and starts a cooldown; an empty string means there is nothing to say. The
// state must equal the role exactly, so one with further bits set gives no bark.
std::string StudioBarks::PickStateBark(uint32_t state, BandModel& model) {
    std::string bark;
    if (state == kRoleRecSpa) {
        if (!suppressed_ && SceneRand() % 10 > 4) {
            bark = PickBarkText("barkSpa");
            cooldown_ = kStateBarkCooldown;
        }
    } else if (state == kRoleRecVideoGame) {
        if (!suppressed_ && SceneRand() % 10 > 4) {
            // Seven times in ten the line depends on the "recgamelevel" stat. Level 0 gives an
            // empty text, yet the cooldown starts all the same.
            if (SceneRand() % 10 < 7) {
                const int32_t level = model.GetStat("recgamelevel");
                bark = level >= 3   ? PickBarkText("barkOrchardBlade")
                       : level == 2 ? PickBarkText("barkSkywardSprocket")
                       : level == 1 ? PickBarkText("barkRidgebackRun")
                                    : std::string();
            } else {
                bark = PickBarkText("barkGame");
            }
            cooldown_ = kStateBarkCooldown;
        }
    }
    return bark;
}

void StudioBarks::OnEnergyDrink(MusicianHandle* musician) {
    if (!suppressed_ && SceneRand() % 10 >= 4) {
        Show(PickBarkText("barkEnergyDrink"), musician);
        cooldown_ = kStateBarkCooldown;
    }
}

void StudioBarks::QueueWritingBarks() {
    queue_.clear();
    queueTimer_ = 0.0f;
    MusicianHandle* speaker = scene_.FindBandMemberByRole(kRoleWrite);
    const float wait = GameSeconds(BalanceSettings::GetInstance()->gamePhaseDurations0);
    if (Model().GetStat("tutorial") == 3) {
        queue_.push_back({1.5f, speaker, "Writing our first song! That's a lot of pressure!", 1.0f});
        // The wait starts once the first line has left the queue: with a phase duration of 30 this
        // one comes after about 31.5 seconds.
        queue_.push_back({wait, speaker, "Phew! I was sweating on that one!", 1.0f});
    } else if (const char* key =
                   ScoreBark(MusicianPhaseScore(speaker), "barkWritingGood", "barkWritingBad")) {
        queue_.push_back({wait, speaker, PickBarkText(key), 0.6f});
    }
}

void StudioBarks::QueueRecordingBarks() {
    queue_.clear();
    queueTimer_ = 0.0f;
    // A place left during assigning keeps its record but has nobody working there.
    std::vector<MusicianHandle*> workers;
    for (const WorkRecord& record : scene_.GetWorkRecords())
        if (record.location != nullptr && record.location->occupant != nullptr)
            workers.push_back(record.location->occupant);
    for (size_t i = 1; i < workers.size(); ++i) std::swap(workers[i], workers[SceneRand() % (i + 1)]);
    // Each delay counts from the line before: with four speakers the lines are due at about 1.55,
    // 7.3, 11.8 and 16.8 seconds. A worker skipped below takes the delay along, so without the
    // second one the third is due at 6.05. A fifth worker gets no line.
    constexpr float kDelays[] = {1.55f, 5.75f, 4.5f, 5.0f};
    constexpr const char* kTutorialLines[] = {"Here we go! Our first recording session!",
                                              "I can't believe we're actually doing this!",
                                              "Sounding pretty good!", "Agreed! Keep it together."};
    const bool tutorial = Model().GetStat("tutorial") == 3;
    for (size_t k = 0; k < workers.size() && k < std::size(kDelays); ++k) {
        MusicianHandle* worker = workers[k];
        const uint32_t state = worker->stateCode;
        if (tutorial) {
            if ((state & kRoleDj) == 0) queue_.push_back({kDelays[k], worker, kTutorialLines[k], 1.0f});
        } else if ((state & (kRoleDj | kRoleBass)) == 0) {
            const int32_t score = MusicianPhaseScore(worker);
            const char* key = score >= 6    ? "barkRecordingGood"
                              : score <= -6 ? "barkRecordingBad"
                                            : "barkRecordingFun";
            queue_.push_back({kDelays[k], worker, PickBarkText(key), 0.25f});
        }
    }
}

void StudioBarks::QueueSongCompleteBarks() {
    queue_.clear();
    queueTimer_ = 0.0f;
    MusicianHandle* speaker = FirstNonSingerWorker();
    if (Model().GetStat("ac_number_songs") == 0) {
        queue_.push_back({0.0f, speaker, "Yes! Our first song is ready to mix.", 1.0f});
        return;
    }
    // Quality 0 is an ordinary session and gets no comment. The zero delay sends a verdict out on
    // the next update in which the queue's timer moves.
    const int32_t quality = RecordingQuality();
    if (quality != 0)
        queue_.push_back(
            {0.0f, speaker, PickBarkText(quality < 0 ? "barkRecordingBad" : "barkRecordingGood"), 1.0f});
}

void StudioBarks::QueueMixingBarks() {
    queue_.clear();
    queueTimer_ = 0.0f;
    MusicianHandle* speaker = scene_.FindBandMemberByRole(kRolePolish);
    const float wait = GameSeconds(BalanceSettings::GetInstance()->gamePhaseDurations4);
    if (Model().GetStat("tutorial") == 3) {
        queue_.push_back({1.5f, speaker, "Mixing our first song. What an honor!", 1.0f});
        queue_.push_back({wait, speaker, "First song complete! We're officially a band!", 1.0f});
    } else if (const char* key = ScoreBark(MusicianPhaseScore(speaker), "barkMixingGood", "barkMixingBad")) {
        queue_.push_back({wait, speaker, PickBarkText(key), 1.0f});
    }
}

// Tells how far the musician stands above or below the whole band's mean in the current song's
// genre. Skill scores of 20, 10 and 6 have the mean 12, so the first gets 8, a good bark, and the
// last -6, a bad one. The cast cuts toward zero: 5.9 becomes 5 and stays ordinary. Without a
// musician or a song the result is 0.
int32_t StudioBarks::MusicianPhaseScore(MusicianHandle* musician) const {
    SongRecord* song = Model().GetCurrentSong();
    if (musician == nullptr || song == nullptr) return 0;
    std::string activity = MusicianRoleFlags::NameOf(musician->stateCode);
    // The role is called "write", but the skill score is asked for under "writing".
    if (activity == "write") activity = "writing";
    const auto& band = Model().GetBand();
    float sum = 0.0f;
    for (MusicianHandle* member : band)
        sum += GetGenreSkillScore(song->genre.c_str(), *member, activity.c_str());
    const float mean = band.empty() ? 0.0f : sum / static_cast<float>(band.size());
    return static_cast<int32_t>(GetGenreSkillScore(song->genre.c_str(), *musician, activity.c_str()) - mean);
}

int32_t StudioBarks::RecordingQuality() const {
    // The scores of the workers still in their places, over every place of
    // work. Without any place 0 / 0 reads as good; the verdict then has no
    // speaker (no first worker) and nothing is said.
    const std::vector<WorkRecord>& records = scene_.GetWorkRecords();
    float sum = 0.0f;
    for (const WorkRecord& record : records) {
        if (record.location == nullptr || record.location->occupant == nullptr) continue;
        sum += static_cast<float>(MusicianPhaseScore(record.location->occupant));
    }
    // Empty places pull the mean toward zero: two workers at 8 in four places give 4, which is
    // ordinary. NaN fails both comparisons below and so ends as 1.
    const float mean = sum / static_cast<float>(records.size());
    return mean <= -5.0f ? -1 : mean < 5.0f ? 0 : 1;
}

// With no such worker the result is the occupant of the last place, a singer or null, so callers
// must cope with null.
MusicianHandle* StudioBarks::FirstNonSingerWorker() const {
    MusicianHandle* last = nullptr;
    for (const WorkRecord& record : scene_.GetWorkRecords()) {
        MusicianHandle* worker = record.location != nullptr ? record.location->occupant : nullptr;
        last = worker;
        if (worker != nullptr && (worker->stateCode & kRoleSinger) == 0) return worker;
    }
    return last;
}

}  // namespace Tunemoor
