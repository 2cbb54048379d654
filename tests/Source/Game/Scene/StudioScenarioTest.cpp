// A headless session in the studio over the real model and rules back end on
// a manual clock: a starter band drops in, one member is dragged onto the
// practice pad and back, and a song goes through writing, recording and
// mixing while the studio shows the work, the barks and the crowd.
#include <algorithm>
#include <set>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/MusicianLooks.h"
#include "Source/Game/Model/BandPhases.h"
#include "StudioSceneFixture.h"
#include "tests/testing/ManualClock.h"

namespace Tunemoor {
namespace {

struct SongStatus {
    int status = -1;
    void On(intptr_t, SongRecord*, BandModel*, int s) { status = s; }
};

class StudioScenario : public StudioSceneTest {
protected:
    void Tick() {
        clock.AdvanceSeconds(kFrame);
        f.model->Tick(kFrame);
        Frame();
        ++frames;
        if (scene->GetSpeechBubble() != nullptr && scene->GetSpeechBubble()->GetLabel() != nullptr)
            bubblePositions.insert(scene->GetSpeechBubble()->GetPosition().x);
        if (!scene->GetBarkQueue().empty()) sawQueuedBark = true;
    }
    bool TickUntil(uint32_t phase) {
        for (int i = 0; i < 60 * 90 && f.model->GetPhase() != phase; ++i) Tick();
        return f.model->GetPhase() == phase;
    }
    void Record() {
        std::set<uint32_t> roles;
        f.model->GetPhaseRoles(roles);
        ASSERT_FALSE(roles.empty());
        std::vector<BandModel::Assignment> assignments;
        size_t next = 0;
        for (uint32_t role : roles)
            assignments.push_back({role, f.model->GetBand()[next++ % f.model->GetBand().size()]});
        SongStatus s;
        f.model->RecordSongPhases(assignments, BandModel::SongCompletion(&s, &SongStatus::On));
        ASSERT_EQ(s.status, kModelStatusOk);
    }

    Gantry::Testing::ScopedManualClock clock;
    int frames = 0;
    bool sawQueuedBark = false;
    std::set<float> bubblePositions;
};

TEST_F(StudioScenario, StarterBandDragAndASongThroughEveryWorkPhase) {
    // Every character's standing frame, so actors have a size to grab.
    for (int i = 0; i < MusicianLooks::kRowCount; ++i) {
        const MusicianLook& look = MusicianLooks::Row(i);
        AddFrame(std::string(look.spriteId) + "_" + look.idleAnim + ".0001.png", 60, 120);
    }
    // The starter band.
    f.model->RequestStarterCandidates();
    const auto& starters = f.model->GetStarterCandidates();
    ASSERT_GE(starters.size(), 3u);
    std::string args = "{";
    for (size_t i = 0; i < 4 && i < starters.size(); ++i)
        args += (i ? "," : "") + std::string("\"name") + std::to_string(i + 1) + "\":\"" + starters[i]->name + "\"";
    args += "}\n";
    ASSERT_TRUE(f.server->RunScript("choose_starter_band", args.c_str(), ScriptReplyTarget()));
    f.model->PollEnergy();
    const std::vector<MusicianHandle*> band = f.model->GetBand();
    ASSERT_GE(band.size(), 3u);
    EXPECT_EQ(scene->GetActors().size(), band.size());
    f.model->SetPhase(kPhaseIdle);
    for (MusicianHandle* h : band) f.model->SetMusicianState(h, kRoleIdle);
    for (int i = 0; i < 120; ++i) Tick();
    for (MusicianHandle* h : band) {
        const RoomLocation* place = room->GetSlots().FindHeldLocation(h);
        ASSERT_NE(place, nullptr) << h->name;
        EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().x, place->x) << h->name;
        EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().y, place->y) << h->name;
    }

    // Dragged onto the practice pad, then sent back to idle.
    // Members standing side by side overlap: the one drawn last is taken.
    const Gantry::Vector2 at = WorldOf(band[0]);
    const float rootY = scene->GetRoomRoot()->GetPosition().y;
    scene->OnPointerPressed(Touch(at.x, at.y - 60.0f));
    MusicianHandle* jammer = f.model->FindBandMemberById(scene->GetDraggedMusicianId());
    ASSERT_NE(jammer, nullptr);
    for (int i = 1; i <= 10; ++i) {
        const float k = i / 10.0f;
        scene->OnPointerMoved(Touch(at.x + (700.0f - at.x) * k, at.y - 60.0f + (300.0f + rootY + 75.0f - at.y + 60.0f) * k,
                                    (700.0f - at.x) / 10.0f));
        Tick();
    }
    EXPECT_TRUE(scene->IsDragging());
    scene->OnPointerReleased(Touch(700.0f, 300.0f + rootY + 75.0f));
    EXPECT_EQ(jammer->stateCode, static_cast<uint32_t>(kRolePractice | kRoleGuitar));
    for (int i = 0; i < 60; ++i) Tick();
    f.model->SetMusicianState(jammer, kRoleIdle);

    // One song: writing, recording and mixing, with the tutorial's barks.
    f.server->SetStat("tutorial", 3);
    SongStatus s;
    f.model->AddSong(BandModel::SongCompletion(&s, &SongStatus::On));
    ASSERT_EQ(s.status, kModelStatusOk);
    f.model->SetSongSettings("Idea", "Self publish", "Rock", ThemeAt(0), BandModel::SongCompletion(&s, &SongStatus::On));
    ASSERT_EQ(f.model->GetPhase(), static_cast<uint32_t>(kPhaseAssignWriters));
    Record();
    EXPECT_TRUE(scene->AreBarksSuppressed());
    ASSERT_TRUE(TickUntil(kPhaseAssignRecording));
    Record();
    ASSERT_TRUE(TickUntil(kPhaseAssignPolisher));
    Record();
    ASSERT_TRUE(TickUntil(kPhaseSongFinished));
    EXPECT_GE(frames, 600);

    int32_t counted = 0;
    for (const auto& [attribute, amount] : hud.counters) counted += amount;
    EXPECT_GT(counted, 0);
    EXPECT_TRUE(sawQueuedBark);
    EXPECT_FALSE(bubblePositions.empty());
    EXPECT_FALSE(scene->AreBarksSuppressed());
    EXPECT_EQ(scene->GetCrowdLevel(), CrowdLevelForFame(f.server->GetStat("fame")));
    EXPECT_EQ(scene->GetGlowPoolSize(), static_cast<size_t>(kGlowPoolSize));
    EXPECT_NE(std::find(sound.played.begin(), sound.played.end(), std::string("score_reveal")), sound.played.end());
    // Every member is back on its feet somewhere in the room.
    for (int i = 0; i < 120; ++i) Tick();
    for (MusicianHandle* h : band) EXPECT_NE(scene->FindMusicianActor(h)->GetPosition().y, kUnplacedY);
}

}  // namespace
}  // namespace Tunemoor
