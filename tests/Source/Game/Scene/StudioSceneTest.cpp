// The studio scene's main road: loading, actors dropping into place and
// following the model, drag and drop onto instruments, and teardown.
#include <cmath>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Scene/EnergyBarNode.h"
#include "StudioSceneFixture.h"
#include "engine/platform/audio/SoundManager.h"

namespace Tunemoor {
namespace {

TEST_F(StudioSceneTest, LoadPutsTheRoomBelowFourHiddenSpotlights) {
    const auto& children = scene->GetChildren();
    ASSERT_GE(children.size(), 5u);
    EXPECT_EQ(children[0].Get(), scene->GetRoomRoot());
    EXPECT_EQ(children[0]->GetZ(), -1);
    const int32_t zs[] = {1000, 1054, 1055, 1056};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(children[i + 1]->GetZ(), zs[i]);
        EXPECT_EQ(children[i + 1]->GetOpacity(), 0);
    }
    EXPECT_EQ(scene->GetGlowPoolSize(), static_cast<size_t>(kGlowPoolSize));
    EXPECT_EQ(scene->GetCrowdLevel(), 0);
    // Events the studio does not act on change nothing.
    const size_t before = children.size();
    EventBus::GetInstance()->Post("FlashMessage", 0);
    EXPECT_EQ(scene->GetChildren().size(), before);
}

TEST_F(StudioSceneTest, LoadTurnsTheMusicBackUpToFull) {
    Gantry::SoundManager& sound = Gantry::SoundManager::GetInstance();
    const float before = sound.GetMusicVolume();
    scene = nullptr;
    sound.SetMusicVolume(0.25f);
    room = StudioRoom::FromTexts(ReadStudioFixture("scene_room.json"), ReadStudioFixture("scene_nodes.json"),
                                 &roomModel);
    scene = MakeStudioScene(room.get(), &hud, &menu, &markers);
    EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 1.0f);
    sound.SetMusicVolume(before);
}

TEST_F(StudioSceneTest, NewMemberDropsFromAboveIntoItsPlace) {
    MusicianHandle* h = AddMember("Tiny Huge");
    ASSERT_EQ(scene->GetActors().size(), 1u);
    MusicianActor* actor = scene->FindMusicianActor(h);
    EXPECT_EQ(actor->GetPosition().y, kUnplacedY);

    f.model->SetMusicianState(h, kRoleIdle);
    RoomLocation* place = room->GetSlots().FindHeldLocation(h);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(actor->GetPosition().x, place->x);
    EXPECT_EQ(actor->GetPosition().y, place->y - 640.0f);
    EXPECT_EQ(actor->GetZ(), 10000);
    // Waits 0.5 to 0.86 s, then falls for 0.5 s.
    int frames = 0;
    while (actor->GetPosition().y != place->y && frames < 200) {
        Frame();
        ++frames;
    }
    const float seconds = frames * kFrame;
    EXPECT_GE(seconds, 1.0f);
    EXPECT_LE(seconds, 1.36f + 3 * kFrame);
    Frames(2);
    EXPECT_EQ(actor->GetZ(), place->z);

    // A band list with the old member and a new one adds one actor.
    AddMember("Con Kwest");
    EXPECT_EQ(scene->GetActors().size(), 2u);
    scene->RebuildActors(f.model->GetBand(), f.model, 0);
    EXPECT_EQ(scene->GetActors().size(), 2u);
}

TEST_F(StudioSceneTest, MemberWithoutActorOrPlaceIsLeftAlone) {
    // The model may change a musician the studio has no actor for.
    MusicianHandle stranger;
    stranger.id = 999;
    stranger.stateCode = kRoleGuitar;
    EXPECT_NO_FATAL_FAILURE(scene->ApplyMusicianState(&stranger, f.model, 0));

    // No place for the activity: the actor stays where it stands.
    MusicianHandle* h = PlaceMember("Tiny Huge");
    const Gantry::Vector2 before = scene->FindMusicianActor(h)->GetPosition();
    f.model->SetMusicianState(h, kRoleHorns);
    Frames(60);
    EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().x, before.x);
    EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().y, before.y);
}

TEST_F(StudioSceneTest, LeisureStatesPlayTheirSoundsAndSuppressedBarksStayQuiet) {
    MusicianHandle* h = PlaceMember("Tiny Huge");
    f.model->SetPhase(kPhaseAssignWriters);  // suppresses barks
    ASSERT_TRUE(scene->AreBarksSuppressed());
    f.server->SetStat("recgamelevel", 0);
    for (uint32_t state : {kRoleRecVideoGame, kRoleRecSpa}) {
        sound.played.clear();
        f.model->SetMusicianState(h, state);
        EXPECT_EQ(sound.played,
                  (std::vector<std::string>{AudioManager::SoundEventName(state == kRoleRecSpa ? 10 : 13)}));
        Frames(120);
        RoomLocation* place = room->GetSlots().FindHeldLocation(h);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().x, place->x);
    }
    EXPECT_EQ(scene->GetSpeechBubble(), nullptr);
}

// A musician with pickups pending lets them fly one a frame, and stops
// practising on the frame after its energy is exactly empty. The flag stays
// up: a later practice at empty energy stops again.
TEST_F(StudioSceneTest, EmptyEnergyWithPendingPickupGoesIdleNextFrame) {
    struct Case {
        float energy;
        uint32_t expected;
    };
    for (const Case c : {Case{0.0f, kRoleIdle}, Case{0.01f, kRolePractice | kRoleGuitar}}) {
        SCOPED_TRACE(c.energy);
        MusicianHandle* h = PlaceMember(c.energy == 0.0f ? "Tiny Huge" : "Con Kwest");
        f.model->SetMusicianState(h, kRolePractice | kRoleGuitar);
        h->GetRecord()->energy = c.energy;
        h->pendingPickup = 1;
        h->counter = 2;
        Frames(2);
        EXPECT_EQ(h->counter, 0);
        EXPECT_EQ(h->stateCode, static_cast<uint32_t>(kRolePractice | kRoleGuitar));
        Frame();
        EXPECT_EQ(h->stateCode, c.expected);
        // The flag waits for the musician to run dry, however many frames later.
        h->GetRecord()->energy = 0.0f;
        Frame();
        EXPECT_EQ(h->stateCode, kRoleIdle);
        EXPECT_EQ(h->pendingPickup, 1);
        f.model->SetMusicianState(h, kRolePractice | kRoleGuitar);
        Frame();
        EXPECT_EQ(h->stateCode, kRoleIdle);
        h->pendingPickup = 0;
        f.model->SetMusicianState(h, kRolePractice | kRoleGuitar);
        Frame();
        EXPECT_EQ(h->stateCode, static_cast<uint32_t>(kRolePractice | kRoleGuitar));
        f.model->SetMusicianState(h, kRoleIdle);
    }
}

// Idle, or a state with the practice (0x10000) or forced (0x80000) bit: the
// arcade and the spa carry the forced bit, so their musicians can be lifted
// out; a musician at work cannot.
TEST_F(StudioSceneTest, DragStartsPastFourPointsOnlyForIdleAndPractice) {
    MusicianHandle* h = PlaceMember("Tiny Huge");
    struct Case {
        uint32_t state;
        float move;
        bool drags;
    };
    for (const Case c : {Case{kRoleIdle, 4.0f, false}, Case{kRoleIdle, 4.01f, true},
                         Case{kRoleRecVideoGame, 20.0f, true}, Case{kRoleRecSpa, 20.0f, true},
                         Case{kRoleGuitar, 20.0f, false}, Case{kRolePractice | kRoleGuitar, 20.0f, true}}) {
        h->stateCode = c.state;
        // A cancelled drag takes the musician to its state's place: grip it there.
        const Gantry::Vector2 at = WorldOf(h);
        const Gantry::Vector2 grip{at.x, at.y - 60.0f};
        scene->OnPointerPressed(Touch(grip.x, grip.y));
        EXPECT_EQ(scene->GetDraggedMusicianId(), h->id);
        scene->OnPointerMoved(Touch(grip.x + c.move, grip.y));
        EXPECT_EQ(scene->IsDragging(), c.drags) << c.state << " " << c.move;
        scene->OnPointerCancelled();
        EXPECT_EQ(scene->GetDraggedMusicianId(), -1);
        Frames(40);
    }
}

TEST_F(StudioSceneTest, DropOnInstrumentChangesStateAndZeroEnergyPracticePosts) {
    MusicianHandle* h = PlaceMember("Tiny Huge", 0.0f);
    ModelTesting::BusRecorder bus{"freejamZeroEnergy"};
    const Gantry::Vector2 at = WorldOf(h);
    scene->OnPointerPressed(Touch(at.x, at.y - 60.0f));
    scene->OnPointerMoved(Touch(at.x + 30.0f, at.y - 60.0f));
    ASSERT_TRUE(scene->IsDragging());
    // The practice pad lies at (700, 300) in the room; the musician hangs 75 above the finger.
    const float rootY = scene->GetRoomRoot()->GetPosition().y;
    scene->OnPointerMoved(Touch(700.0f, 300.0f + rootY + 75.0f));
    scene->OnPointerReleased(Touch(700.0f, 300.0f + rootY + 75.0f));
    EXPECT_FALSE(scene->IsDragging());
    EXPECT_EQ(h->stateCode, static_cast<uint32_t>(kRolePractice | kRoleGuitar));
    EXPECT_EQ(bus.Count("freejamZeroEnergy"), 1);
    EXPECT_EQ(f.hints.musician, h);
    Frames(120);
    RoomLocation* place = room->GetSlots().FindHeldLocation(h);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().x, place->x);
    EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().y, place->y);
}

TEST_F(StudioSceneTest, TabletsNeverPanAndThePulledRoomSpringsBack) {
    // Loading leaves the room where its file put it: the spring pulls it up
    // to rest over the first frames.
    EXPECT_EQ(scene->GetRoomRoot()->GetPosition().y, 0.0f);
    Frames(120);
    const float rest = scene->GetRoomRoot()->GetPosition().y;
    EXPECT_EQ(rest, kRoomRestY);
    scene->SetTablet(true);
    scene->OnPointerPressed(Touch(700.0f, 500.0f));
    EXPECT_FALSE(scene->IsPanning());
    scene->OnPointerReleased(Touch(700.0f, 500.0f));

    scene->SetTablet(false);
    scene->OnPointerPressed(Touch(700.0f, 500.0f));
    ASSERT_TRUE(scene->IsPanning());
    scene->OnPointerMoved(Touch(700.0f, 600.0f));
    EXPECT_EQ(scene->GetRoomRoot()->GetPosition().y, rest + 100.0f);
    ASSERT_FALSE(hud.fades.empty());
    EXPECT_FLOAT_EQ(hud.fades.back(), 0.4375f);  // -(-28) / 64
    scene->OnPointerReleased(Touch(700.0f, 600.0f));
    Frames(120);
    EXPECT_EQ(scene->GetRoomRoot()->GetPosition().y, rest);
    EXPECT_FLOAT_EQ(hud.fades.back(), 1.0f);
}

TEST_F(StudioSceneTest, HeldMusicianSwingsWithinSeventyDegreesAndSettles) {
    MusicianHandle* h = PlaceMember("Tiny Huge");
    const Gantry::Vector2 at = WorldOf(h);
    scene->OnPointerPressed(Touch(at.x, at.y - 60.0f));
    scene->OnPointerMoved(Touch(at.x + 10.0f, at.y - 60.0f, 10.0f));
    ASSERT_TRUE(scene->IsDragging());
    SpriteNode* actor = scene->FindMusicianActor(h);
    float widest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        scene->OnPointerMoved(Touch(at.x + 10.0f + 40.0f * i, at.y - 60.0f, 40.0f));
        Frame();
        widest = std::max(widest, std::fabs(actor->GetRotation()));
    }
    EXPECT_LE(widest, 70.0f);
    EXPECT_GT(widest, 10.0f);
    Frames(300);
    EXPECT_EQ(actor->GetRotation(), 0.0f);
}

TEST_F(StudioSceneTest, TapOnMusicianRaisesTappedAndLightsTheSlot) {
    MusicianHandle* h = PlaceMember("Tiny Huge");
    struct Tapped {
        std::vector<MusicianHandle*> musicians;
        void On(SpriteNode*, MusicianHandle* m) { musicians.push_back(m); }
    } tapped;
    scene->musicianTapped.AddListener(&tapped, &Tapped::On);
    const Gantry::Vector2 at = WorldOf(h);
    scene->OnPointerPressed(Touch(at.x, at.y - 60.0f));
    scene->OnPointerReleased(Touch(at.x, at.y - 60.0f));
    ASSERT_EQ(tapped.musicians.size(), 1u);
    EXPECT_EQ(tapped.musicians[0], h);
    EXPECT_EQ(menu.asked.size(), 1u);
    Frames(30);
    EXPECT_EQ(scene->GetSlotHighlight(0)->GetOpacity(), 255);
    EXPECT_EQ(hud.menuCloses, 1);
    scene->musicianTapped.RemoveListener(&tapped, &Tapped::On);
}

TEST_F(StudioSceneTest, ManyScenesComeAndGoWithoutDanglingSubscriptions) {
    PlaceMember("Tiny Huge");
    scene->ShowCelebration(1.0f);
    scene->OnEnergyDrinkGiven(f.model->GetBand()[0]);
    BandModelSeams seams = f.model->GetSeams();
    seams.studio = nullptr;
    f.model->SetSeams(seams);
    scene = nullptr;
    // Model events and delayed calls after the scene went reach nobody.
    f.model->SetMusicianState(f.model->GetBand()[0], kRoleIdle);
    EventBus::GetInstance()->Post("MusicianDidFinishSolo", 0);
    EventBus::GetInstance()->UpdateDelayed(2.0f);
    ActionManager::GetInstance().Update(2.0f);
    EXPECT_EQ(room->GetRoot()->GetParent(), nullptr);

    for (int i = 0; i < 3; ++i) {
        Gantry::SmartPtr<StudioScene> next(new StudioScene());
        next->SetRoom(room.get());
        next->Load();
        // Actors follow the band list's changes; none came since this scene loaded.
        EXPECT_TRUE(next->GetActors().empty());
        f.model->SetMusicianState(f.model->GetBand()[0], kRoleIdle);
    }
    EXPECT_EQ(f.model->BandChangedListeners.size(), 0u);
    EXPECT_EQ(f.model->MusicianChangedListeners.size(), 0u);
}

// Each frame the back end steps every member's activity: a musician resting
// in the spa regains energy, and a jam shorter than the quest's two minutes
// starts its count again.
TEST_F(StudioSceneTest, EachFrameStepsTheMembersActivitiesAndRestartsShortJams) {
    constexpr int32_t kSpa = 0x480000;
    MusicianHandle* h = PlaceMember("Tiny Huge", 3.0f);
    BalanceSettings& settings = *BalanceSettings::GetInstance();
    const float savedSpa = settings.spaRecTime0;
    settings.spaRecTime0 = 0.5f;
    f.server->SetStat("recspalevel", 1);
    h->GetRecord()->state = kSpa;
    Frames(40);
    EXPECT_FLOAT_EQ(h->GetRecord()->energy, 4.0f);
    f.model->Pause(1);
    Frames(40);
    EXPECT_FLOAT_EQ(h->GetRecord()->energy, 5.0f) << "rest goes on while the model is paused";
    f.model->Unpause(1);
    settings.spaRecTime0 = savedSpa;

    f.server->SetStat("quest_billy_jam", 119);
    Frame();
    EXPECT_EQ(f.server->GetStat("quest_billy_jam"), 0);
    f.server->SetStat("quest_billy_jam", 120);
    Frame();
    EXPECT_EQ(f.server->GetStat("quest_billy_jam"), 120);
}

// Put back at its pad, a practising musician's bar flashes its top segment;
// a pulse left over from an earlier rest does not make it pulse again.
TEST_F(StudioSceneTest, ADropBackOnThePadPulsesOnlyForARechargingRecord) {
    MusicianHandle* h = PlaceMember("Tiny Huge", 3.0f);
    f.model->SetMusicianState(h, kRolePractice | kRoleGuitar);
    Frames(120);
    auto* bar = dynamic_cast<EnergyBarNode*>(scene->FindMusicianActor(h)->GetChildByTag(kActorTagEnergyBar));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetLevel(), 3);
    bar->PulseNextSegment();  // charging from before the drop
    SpriteNode* next = bar->GetSegment(bar->GetLevel());
    ASSERT_NE(next, nullptr);
    next->StopAllActions();
    ASSERT_FALSE(h->GetRecord()->IsRecharging());

    const Gantry::Vector2 at = WorldOf(h);
    scene->OnPointerPressed(Touch(at.x, at.y - 60.0f));
    scene->OnPointerMoved(Touch(at.x + 30.0f, at.y - 60.0f));
    ASSERT_TRUE(scene->IsDragging());
    const float rootY = scene->GetRoomRoot()->GetPosition().y;
    scene->OnPointerMoved(Touch(700.0f, 300.0f + rootY + 75.0f));
    scene->OnPointerReleased(Touch(700.0f, 300.0f + rootY + 75.0f));
    ASSERT_EQ(h->stateCode, static_cast<uint32_t>(kRolePractice | kRoleGuitar));
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(next), 0u) << "no recharge pulse";
}

}  // namespace
}  // namespace Tunemoor
