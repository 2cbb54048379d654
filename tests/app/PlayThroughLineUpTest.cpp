// The line-ups of the first two songs as a player leaves them: RECORD pressed
// without a drag records the badges the screen shows, on the members it shows
// them on (the second song showed the mic on one member and no drums, and
// recorded another member singing and the first drumming). Its own suite, in
// two shards: each road runs in a process of its own.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "PlayThrough.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kSlots = ".AssignMusicians.CenterAnchor.FloatingContainer@MusicianSlots.";
// The write and polish jobs are phases of their own; the rest are the
// recording's instruments.
constexpr uint32_t kNotRecording = AssignMusicians::kJobWrite | AssignMusicians::kJobPolish;

// A line-up by job, each with the member's name.
using LineUp = std::map<uint32_t, std::string>;

std::string Describe(const LineUp& lineUp) {
    std::string text;
    for (const auto& [job, name] : lineUp)
        text += (text.empty() ? "" : ", ") + AssignMusicians::JobName(job) + ": " + name;
    return "{" + text + "}";
}

}  // namespace

class PlayThroughLineUp : public GamePlayThrough {
protected:
    // The studio's hand over the hinted musician, through one tap of its
    // cycle: where it rests (the frame it stands lowest and furthest left)
    // its fingertip, the lower left corner of its picture, lies on the
    // musician, and the picture there is a finger: skin along the line from
    // the tip up to the right, not the wall (the hand pointed up, its finger
    // in the top middle of its picture, over the musician's head).
    void ExpectTheHandPointsAtTheMusician(StudioScene& studio) {
        static constexpr int kSkin[3] = {0xF0, 0xC0, 0xA0};
        static constexpr int kSlack = 60;
        SpriteNode* hand = studio.GetGiantHand();
        auto* musician = dynamic_cast<SpriteNode*>(studio.GetHintFrom());
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(musician, nullptr);
        ASSERT_TRUE(hand->IsVisible());
        float rest[4] = {1e9f, 0, 0, 0};
        for (int frame = 0; frame < kFramesPerSecond + kFramesPerSecond / 10; ++frame) {
            float box[4];
            studio.GetActorBounds(hand, box);
            if (box[0] < rest[0]) std::copy_n(box, 4, rest);
            Frame();
        }
        // At rest again: the next frames, until it stands there.
        ASSERT_TRUE(FramesUntil(
            [&] {
                float box[4];
                studio.GetActorBounds(hand, box);
                return box[0] <= rest[0] + 1.0f;
            },
            kFramesPerSecond, "the hand at rest"));
        float body[4];
        studio.GetActorBounds(musician, body);
        const Gantry::Vector2 tip{rest[0], rest[3]};
        EXPECT_TRUE(tip.x >= body[0] && tip.x <= body[2] && tip.y >= body[1] && tip.y <= body[3])
            << "the hand's tip (" << tip.x << "," << tip.y << ") is off the musician (" << body[0] << ","
            << body[1] << ")-(" << body[2] << "," << body[3] << ")";
        const Gantry::UIRect drawn = UiRectOfStudioNode(&studio, hand);
        const GLTest::Image shot = Screenshot();
        ASSERT_FALSE(shot.rgba.empty());
        auto skinAt = [&](float u, float v) {
            const Gantry::Vector2 at =
                WindowPointOf({drawn.x0 + (drawn.x1 - drawn.x0) * u, drawn.y0 + (drawn.y1 - drawn.y0) * v});
            const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return false;
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            return std::abs(p[0] - kSkin[0]) + std::abs(p[1] - kSkin[1]) + std::abs(p[2] - kSkin[2]) <=
                   kSlack;
        };
        int finger = 0;
        for (float k = 0.0f; k <= 1.0f; k += 0.25f)
            finger += skinAt(0.16f + 0.08f * k, 0.82f - 0.14f * k) ? 1 : 0;
        EXPECT_GE(finger, 4) << "no finger runs from the tip at the lower left corner of the hand ("
                             << drawn.x0 << "," << drawn.y0 << ")-(" << drawn.x1 << "," << drawn.y1 << ")";
        KeepShot("lineup_solo_hand");
    }

    // The badges the recording's screen draws, by the member whose slot
    // holds them: a badge popped in, its frame the job's own.
    LineUp ShownLineUp() {
        LineUp shown;
        const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
        for (size_t i = 0; i < band.size() && i < AssignMusicians::kSlotCount; ++i) {
            auto* zone = dynamic_cast<ComponentMusicianDragDropArea*>(
                Find(kSlots + std::to_string(i) + ".InstrumentDragDropZone"));
            if (zone == nullptr || !zone->IsActive()) continue;
            auto* badge = dynamic_cast<SpriteNode*>(zone->GetNode());
            if (badge == nullptr || badge->GetSpriteFrame() == nullptr || badge->GetScale() < 0.5f) continue;
            const std::string frame = badge->GetSpriteFrame()->name.CStr();
            bool named = false;
            for (uint32_t job = 1; job <= AssignMusicians::kJobPolish; job <<= 1) {
                if (frame != "badge_" + AssignMusicians::JobName(job) + ".png") continue;
                EXPECT_EQ(shown.count(job), 0u) << frame << " shows twice";
                shown[job] = band[i]->name;
                named = true;
            }
            EXPECT_TRUE(named) << "slot " << i << " shows " << frame;
        }
        return shown;
    }
};

TEST_F(PlayThroughLineUp, RecordWithoutADragRecordsTheLineUpTheScreenShows) {
    std::vector<LineUp> shownAtRecord;
    std::vector<const SongRecord*> recorded;
    int songsSeen = 0;
    beforeAssignNext_ = [&](AssignMusicians& assign) {
        BandModel* model = BandModel::GetInstance();
        if (model->GetPhase() == kPhaseAssignWriters && songsSeen == 1) {
            // The second song's band comes to its recording tired, as a
            // player's does: all but one member without energy.
            PlayerState& player = LocalScriptServer::GetInstance()->GetPlayer();
            for (size_t i = 0; i < player.band.size(); ++i)
                if (i != 1) player.band[i]->energy = 0.0f;
        }
        if (model->GetPhase() != kPhaseAssignRecording) return;
        ++songsSeen;
        // The badges have popped in.
        Frames(1.5f);
        const LineUp shown = ShownLineUp();
        KeepShot("lineup_song_" + std::to_string(songsSeen));
        std::printf("[ line-up ] song %d shows %s\n", songsSeen, Describe(shown).c_str());
        // What the screen will send is what it shows.
        LineUp sent;
        for (const auto& [job, member] : assign.GetAssignments())
            if (member != nullptr) sent[job] = member->name;
        EXPECT_EQ(Describe(sent), Describe(shown)) << "song " << songsSeen;
        shownAtRecord.push_back(shown);
        recorded.push_back(model->GetCurrentSong());
    };
    int handsSeen = 0;
    whileTheSoloHandPoints_ = [&](StudioScene& studio) {
        ++handsSeen;
        // The second song records: the studio plays the line-up its screen showed.
        LineUp playing;
        for (const MusicianHandle* m : BandModel::GetInstance()->GetBand())
            if (m->stateCode != kRoleUnset && (m->stateCode & kRolePerformerParts) != 0 &&
                (m->stateCode & kRolePractice) == 0)
                playing[m->stateCode] = m->name;
        std::printf("[ line-up ] the studio plays %s\n", Describe(playing).c_str());
        EXPECT_FALSE(shownAtRecord.empty());
        if (!shownAtRecord.empty()) EXPECT_EQ(Describe(playing), Describe(shownAtRecord.back()));
        ExpectTheHandPointsAtTheMusician(studio);
    };
    // The label counts a day for each whole second of the chart run the
    // song held its best place.
    int salesSeen = 0;
    atFirstSales_ = [&] {
        ++salesSeen;
        const SongRecord* song = BandModel::GetInstance()->GetSongs().front();
        ASSERT_NE(song, nullptr);
        std::printf("[ line-up ] %.0f s at No. %d\n", song->timeAtHighestPosition,
                    song->chartHighestPosition);
        EXPECT_GE(song->timeAtHighestPosition, 1.0f) << "no whole day at the top";
        auto* label = dynamic_cast<Gantry::ComponentText*>(
            Find(".SongSalesComplete@NewSalesCompletePanel@DayCountLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::string(label->GetDisplayText().CStr()),
                  "No. " + std::to_string(song->chartHighestPosition) + " for " +
                      std::to_string(static_cast<int>(song->timeAtHighestPosition)) + " days");
    };
    ThroughTheFirstSong();
    if (HasFatalFailure()) return;
    ASSERT_GE(shownAtRecord.size(), 2u) << "the road recorded fewer than two songs";
    EXPECT_GT(handsSeen, 0) << "the road met no hand pointing at the first solo's musician";
    EXPECT_EQ(salesSeen, 1) << "the road met no first sales";
    // The song's record keeps who played what, and the rules' reply the
    // phases it scored: both are the line-up shown.
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    auto nameOf = [&](int32_t id) {
        for (const MusicianHandle* m : band)
            if (m->id == id) return m->name;
        return "#" + std::to_string(id);
    };
    for (size_t song = 0; song < recorded.size(); ++song) {
        SCOPED_TRACE("song " + std::to_string(song + 1));
        ASSERT_NE(recorded[song], nullptr);
        LineUp played;
        for (const auto& [job, id] : recorded[song]->phaseExtra)
            if ((static_cast<uint32_t>(job) & kNotRecording) == 0) played[job] = nameOf(id);
        EXPECT_EQ(Describe(played), Describe(shownAtRecord[song]));
    }
}

// A player who reads the second song's recording line-up before pressing
// RECORD: the pointing hand demonstrates a drag meanwhile, and the player
// clicks the badge it carries, without a drag. After it, each badge is drawn
// in its own member's slot, so the screen shows what RECORD sends (the mic
// stayed where the hand had taken it, over the next member's badge, and
// RECORD sent the line-up the screen hid).
TEST_F(PlayThroughLineUp, ALineUpReadAtLeisureRecordsWhatTheScreenShows) {
    // Long enough for the hand's demonstration, which starts after ten seconds.
    static constexpr float kReadingSeconds = 13.0f;
    // About a slot along, in the badge's units.
    static constexpr float kCarriedAlong = 100.0f;
    // A badge at rest sits on its zone's origin (its wobble only turns it).
    static constexpr float kRestSlack = 4.0f;
    int songsSeen = 0;
    int handsSeen = 0;
    std::vector<LineUp> sentAtRecord;
    std::vector<const SongRecord*> recorded;
    beforeAssignNext_ = [&](AssignMusicians& assign) {
        BandModel* model = BandModel::GetInstance();
        if (model->GetPhase() != kPhaseAssignRecording) return;
        ++songsSeen;
        if (songsSeen == 2) {
            // The hand starts after ten seconds; the click comes when it has
            // carried the badge about a slot along.
            const int source = assign.GetHandSource();
            auto* zone = dynamic_cast<ComponentMusicianDragDropArea*>(
                Find(kSlots + std::to_string(source) + ".InstrumentDragDropZone"));
            ASSERT_NE(zone, nullptr);
            const bool carried = FramesUntil(
                [&] {
                    return assign.IsHandCarrying() && zone->GetNode() != nullptr &&
                           zone->GetNode()->GetPosition().x >= kCarriedAlong;
                },
                static_cast<int>(kReadingSeconds * kFramesPerSecond), "the hand carrying a badge along");
            ASSERT_TRUE(carried);
            ++handsSeen;
            const Gantry::UIRect home = zone->GetWorldBounds();
            TapAt({(home.x0 + home.x1) * 0.5f, (home.y0 + home.y1) * 0.5f});
            Frames(3.0f);
        } else {
            Frames(1.5f);
        }
        KeepShot("lineup_read_song_" + std::to_string(songsSeen));
        for (int slot = 0; slot < AssignMusicians::kSlotCount; ++slot) {
            auto* zone = dynamic_cast<ComponentMusicianDragDropArea*>(
                Find(kSlots + std::to_string(slot) + ".InstrumentDragDropZone"));
            if (zone == nullptr || !zone->IsActive() || zone->GetNode() == nullptr) continue;
            const Gantry::Vector2 at = zone->GetNode()->GetPosition();
            EXPECT_LE(std::abs(at.x) + std::abs(at.y), kRestSlack)
                << "song " << songsSeen << ": slot " << slot << "'s badge is drawn at (" << at.x << ","
                << at.y << ") from its slot";
        }
        const LineUp shown = ShownLineUp();
        LineUp sent;
        for (const auto& [job, member] : assign.GetAssignments())
            if (member != nullptr) sent[job] = member->name;
        std::printf("[ line-up ] song %d shows %s, sends %s\n", songsSeen, Describe(shown).c_str(),
                    Describe(sent).c_str());
        EXPECT_EQ(Describe(sent), Describe(shown)) << "song " << songsSeen;
        sentAtRecord.push_back(sent);
        recorded.push_back(model->GetCurrentSong());
    };
    ThroughTheFirstSong();
    if (HasFatalFailure()) return;
    ASSERT_GE(recorded.size(), 2u) << "the road recorded fewer than two songs";
    EXPECT_EQ(handsSeen, 1) << "no click on the carried badge";
    const std::vector<MusicianHandle*>& band = BandModel::GetInstance()->GetBand();
    for (size_t song = 0; song < recorded.size(); ++song) {
        ASSERT_NE(recorded[song], nullptr);
        LineUp played;
        for (const auto& [job, id] : recorded[song]->phaseExtra) {
            if ((static_cast<uint32_t>(job) & kNotRecording) != 0) continue;
            for (const MusicianHandle* m : band)
                if (m->id == id) played[job] = m->name;
        }
        EXPECT_EQ(Describe(played), Describe(sentAtRecord[song])) << "song " << song + 1;
    }
}

}  // namespace Tunemoor::PlayThrough
