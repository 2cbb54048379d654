// The studio's work progress, barks, crowd, solos and hints over the test room.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/ParticleEffectPool.h"
#include "Source/Game/Scene/PolylinePath.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/State/SongRecord.h"
#include "StudioSceneFixture.h"
#include "engine/core/text/HashName.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TextBlock.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {
namespace {

struct SongCatcher {
    SongRecord* song = nullptr;
    void On(intptr_t, SongRecord* s, BandModel*, int) { song = s; }
};

// The red, green and blue a sprite puts in its vertices.
std::vector<int> DrawnColour(SpriteNode* sprite) {
    sprite->UpdateQuad();
    const Gantry::UIVertex& v = sprite->GetVertices()[0];
    return {static_cast<int>(v.r), static_cast<int>(v.g), static_cast<int>(v.b)};
}

class StudioWorkTest : public StudioSceneTest {
protected:
    // A song under way whose singer brings 30 of every attribute.
    SongRecord* StartSong(bool exhausted) {
        SongCatcher catcher;
        f.model->AddSong(BandModel::SongCompletion(&catcher, &SongCatcher::On));
        EXPECT_NE(catcher.song, nullptr);
        catcher.song->phaseAttributes[kRoleSinger] = {30, 30, 30, 30, 30};
        catcher.song->phaseExhausted[kRoleSinger] = exhausted ? 1 : 0;
        return catcher.song;
    }
    int CountIcons(MusicianHandle* h, int32_t tag) {
        SceneNode* icons = scene->FindMusicianActor(h)->GetChildByTag(kActorTagWorkIcons);
        int n = 0;
        if (icons != nullptr)
            for (const auto& icon : icons->GetChildren()) n += icon->GetTag() == tag ? 1 : 0;
        return n;
    }
};

TEST(StudioWorkRelease, AttributesStartAndFinishStaggeredOverThePhase) {
    struct Case {
        float progress;
        int32_t attribute;
        float seconds;
        float expected;
    };
    const Case cases[] = {
        {0.2f, 4, 20.0f, 0.0f},
        {0.25f, 4, 20.0f, 0.0625f},
        {1.0f, 4, 20.0f, 1.0f},
        {0.8f, 0, 20.0f, 1.0f},
        {0.4f, 0, 20.0f, 0.5f},
        {0.0f, 0, 20.0f, 0.0f},
        // Four seconds: each attribute all at once when its second comes.
        {0.5f, 0, 4.0f, 1.0f},
        {0.5f, 4, 4.0f, 0.0f},
        {0.0f, 0, 4.0f, 1.0f},
        {1.0f, 4, 4.0f, 1.0f},
        // Shorter: the stagger runs backwards, clamped.
        {0.25f, 3, 2.0f, 1.0f},
        {1.0f, 0, 2.0f, 0.0f},
        {1.0f, 4, 1.0f, 1.0f},
        {0.7f, 2, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WorkReleaseFraction(c.progress, c.attribute, c.seconds), c.expected, 1e-5f)
            << c.progress << " " << c.attribute << " " << c.seconds;
}

// A recording as long as the stagger (4 s), or of no length at all, divides
// nothing by nothing (the last attribute at the end of 4 s, every one at
// once without a length); the points still come out whole.
TEST_F(StudioWorkTest, PhasesOfFourSecondsOrNoneReleaseWithoutFault) {
    const BalanceSettings saved = *BalanceSettings::GetInstance();
    for (const int32_t seconds : {4, 0}) {
        SCOPED_TRACE(seconds);
        BalanceSettings::GetInstance()->gamePhaseDurations2 = seconds;
        f.model->RebuildPhaseDurations();
        StartSong(false);
        MusicianHandle* h = PlaceMember(seconds == 4 ? "Tiny Huge" : "Kiki Steelcap");
        f.model->SetPhase(kPhaseAssignRecording);  // no work records left from the last round
        f.model->SetPhase(kPhaseRecording);
        f.model->SetMusicianState(h, kRoleSinger);
        ASSERT_EQ(f.model->GetPhaseDuration(), static_cast<uint64_t>(seconds));
        for (int i = 0; i <= 50; ++i) scene->UpdateWork(kFrame, std::min(1.0f, i / 40.0f));
        int32_t released = 0;
        for (const WorkRecord& record : scene->GetWorkRecords())
            for (int32_t points : record.released) released += points;
        EXPECT_EQ(released, 150);
    }
    *BalanceSettings::GetInstance() = saved;
    f.model->RebuildPhaseDurations();
}

// A phase of no length reports its progress as nothing over nothing; the
// frames that run it must not turn that into an event chance.
TEST_F(StudioWorkTest, PhaseOfNoLengthRunsItsFramesWithoutFault) {
    const BalanceSettings saved = *BalanceSettings::GetInstance();
    BalanceSettings::GetInstance()->gamePhaseDurations2 = 0;
    f.model->RebuildPhaseDurations();
    StartSong(false);
    MusicianHandle* h = PlaceMember("Tiny Huge");
    f.model->SetPhase(kPhaseAssignRecording);
    f.model->SetPhase(kPhaseRecording);
    f.model->SetMusicianState(h, kRoleSinger);
    ASSERT_EQ(f.model->GetPhaseDuration(), 0u);
    Frames(3);
    EXPECT_EQ(scene->GetWorkRecords().size(), 1u);
    *BalanceSettings::GetInstance() = saved;
    f.model->RebuildPhaseDurations();
}

// Members moved between places while the recording is assigned leave
// records of places nobody works at any more; the four recording lines still
// go to four of those who work.
TEST_F(StudioWorkTest, RecordingBarksSkipPlacesLeftDuringAssigning) {
    SongRecord* song = StartSong(false);
    for (uint32_t role : {kRoleGuitar, kRoleWrite})
        song->phaseAttributes[int32_t(role)] = {30, 30, 30, 30, 30};
    MusicianHandle* a = PlaceMember("Tiny Huge");
    MusicianHandle* b = PlaceMember("Kiki Steelcap");
    f.model->SetPhase(kPhaseAssignRecording);
    for (auto [who, role] :
         {std::pair{a, kRoleSinger}, {b, kRoleGuitar}, {a, kRoleWrite}, {b, kRoleSinger}, {a, kRoleGuitar}})
        f.model->SetMusicianState(who, role);
    const std::vector<WorkRecord>& records = scene->GetWorkRecords();
    ASSERT_EQ(records.size(), 5u);
    ASSERT_EQ(std::count_if(records.begin(), records.end(),
                            [](const WorkRecord& r) { return r.location->occupant == nullptr; }),
              1)
        << "the writing place was left";
    f.server->SetStat("tutorial", 3);
    for (int round = 0; round < 12; ++round) {
        scene->QueueRecordingBarks();
        ASSERT_EQ(scene->GetBarkQueue().size(), 4u) << "round " << round;
        for (const auto& bark : scene->GetBarkQueue()) EXPECT_NE(bark.musician, nullptr);
    }
}

TEST_F(StudioWorkTest, WorkerReleasesPointsAlongTheCableIntoTheHud) {
    StartSong(false);
    MusicianHandle* h = PlaceMember("Tiny Huge");
    f.model->SetPhase(kPhaseRecording);
    f.model->SetMusicianState(h, kRoleSinger);
    ASSERT_EQ(scene->GetWorkRecords().size(), 1u);
    int32_t shown = 0;
    for (int i = 1; i <= 100; ++i) scene->UpdateWork(kFrame, i / 100.0f);
    for (int32_t released : scene->GetWorkRecords()[0].released) shown += released;
    EXPECT_EQ(shown, 150);
    Frames(600);
    int32_t counted = 0;
    for (const auto& [attribute, amount] : hud.counters) counted += amount;
    EXPECT_EQ(counted, 150);
    EXPECT_EQ(scene->GetGlowPoolSize(), static_cast<size_t>(kGlowPoolSize));
    MusicianHandle* top = nullptr;
    uint32_t role = 0;
    EXPECT_TRUE(scene->FindTopContributor(top, role));
    EXPECT_EQ(top, h);
    EXPECT_EQ(role, static_cast<uint32_t>(kRoleSinger));
}

// A spark runs along the cable in its attribute's colour (rhythm: blue).
TEST_F(StudioWorkTest, CableSparksDrawInTheirAttributesColour) {
    Gantry::SmartPtr<PolylinePath> cable(new PolylinePath());
    cable->Parse("0,0 200,0");
    scene->ShowCableGlows(cable.Get(), 3, 1);
    SpriteNode* spark = nullptr;
    for (const auto& child : scene->GetRoomRoot()->GetChildren()) {
        if (child->GetChildren().size() != static_cast<size_t>(kGlowPoolSize)) continue;
        for (const auto& glow : child->GetChildren())
            if (glow->IsVisible()) spark = static_cast<SpriteNode*>(glow.Get());
    }
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(DrawnColour(spark), (std::vector<int>{17, 46, 245}));
}

// Icons come faster than they fade: each newer one, fizzling or not, lifts
// every older one but a fizzling one by 50 points, however high the stack grows.
TEST_F(StudioWorkTest, EveryNewWorkIconLiftsTheOlderOnes) {
    MusicianHandle* h = PlaceMember("Tiny Huge");
    MusicianActor* actor = scene->FindMusicianActor(h);
    constexpr int kIcons = 5;
    for (int i = 0; i < kIcons; ++i) {
        if (i == kIcons - 1) scene->ShowWorkIcon(h, 0, 1, true);
        scene->ShowWorkIcon(h, i, 1, false);
        Frames(13);  // each lift ends before the next begins
    }
    std::vector<SceneNode*> normal;
    for (const auto& icon : actor->GetChildByTag(kActorTagWorkIcons)->GetChildren())
        if (icon->GetTag() != kWorkIconFizzleTag) normal.push_back(icon.Get());
    ASSERT_EQ(normal.size(), static_cast<size_t>(kIcons));
    // Risen once by 60 on arrival, then 50 for each newer icon, the fizzling one too.
    for (int i = 0; i < kIcons; ++i) {
        SCOPED_TRACE(i);
        const int newer = kIcons - 1 - i + (i < kIcons - 1 ? 1 : 0);
        EXPECT_NEAR(normal[i]->GetPosition().y, -130.0f - 60.0f - 50.0f * float(newer), 0.01f);
    }
    Frames(120);
    EXPECT_TRUE(actor->GetChildByTag(kActorTagWorkIcons)->GetChildren().empty());
}

TEST_F(StudioWorkTest, ZeroEnergyWorkerWithoutPenaltyShareFizzles) {
    ASSERT_EQ(BalanceSettings::GetInstance()->zeroPenalty, 0);
    StartSong(true);
    MusicianHandle* h = PlaceMember("Tiny Huge", 0.0f);
    f.model->SetPhase(kPhaseRecording);
    f.model->SetMusicianState(h, kRoleSinger);
    ASSERT_EQ(scene->GetWorkRecords().size(), 1u);
    for (int i = 1; i <= 50; ++i) scene->UpdateWork(kFrame, i / 100.0f);
    const WorkRecord& record = scene->GetWorkRecords()[0];
    int32_t released = 0, fizzled = 0;
    for (int i = 0; i < kAttributeCount; ++i) released += record.released[i], fizzled += record.fizzled[i];
    EXPECT_EQ(released, 0);
    EXPECT_GT(fizzled, 0);
    EXPECT_GT(CountIcons(h, kWorkIconFizzleTag), 0);
}

TEST_F(StudioWorkTest, PickupsLandOnePerFrameAndCountWithoutAHudIcon) {
    MusicianHandle* h = PlaceMember("Tiny Huge");
    h->counter = 2;
    scene->SpawnInspiradoPickup(h);
    scene->SpawnInspiradoPickup(h);
    EXPECT_EQ(h->counter, 0);
    EXPECT_EQ(scene->CountPendingPickups(), 2);
    std::vector<int> landedAt;
    for (int frame = 0; frame < 120; ++frame) {
        const int before = hud.inspiradoGains;
        Frame();
        if (hud.inspiradoGains != before) landedAt.push_back(frame);
    }
    ASSERT_EQ(landedAt.size(), 2u);
    EXPECT_EQ(landedAt[1], landedAt[0] + 1);

    // Without the HUD icon on screen only the flight is skipped: the pickup
    // pops out, counts, and its gain still lands.
    hud.hasIcon = false;
    h->counter = 1;
    const int32_t before = f.server->GetStat("inspirado");
    scene->SpawnInspiradoPickup(h);
    EXPECT_EQ(scene->CountPendingPickups(), 1);
    EXPECT_EQ(f.server->GetStat("inspirado"), before + 1);
    const int gains = hud.inspiradoGains;
    Frames(120);
    EXPECT_EQ(hud.inspiradoGains, gains + 1);
    EXPECT_EQ(scene->CountPendingPickups(), 0);
}

TEST_F(StudioWorkTest, RecordingPhasePlaysTheCrowdWhichPausesAfterMixingButTheWanderer) {
    scene->UpdateCrowd(6000000);
    SceneNode* fan = room->FindNode("crowd_lvl_1_1");
    SceneNode* wanderer = room->FindNode(kCrowdWanderer);
    f.model->SetPhase(kPhaseRecording);
    Frames(120);
    const Gantry::Vector2 fanAt = fan->GetPosition(), wandererAt = wanderer->GetPosition();
    // A fan waits a random while between hops: it moves within a few seconds.
    bool fanMoved = false;
    for (int frame = 0; frame < 120 && !fanMoved; ++frame) {
        Frame();
        fanMoved = fan->GetPosition().y != fanAt.y;
    }
    EXPECT_TRUE(fanMoved);
    f.model->SetPhase(kPhasePolishingDone);
    const Gantry::Vector2 pausedAt = fan->GetPosition();
    Frames(60);
    EXPECT_EQ(fan->GetPosition().y, pausedAt.y);
    EXPECT_TRUE(wanderer->GetPosition().x != wandererAt.x || wanderer->GetPosition().y != wandererAt.y);
    EXPECT_FALSE(scene->AreBarksSuppressed());
}

// The wanderer's spots are drawn across the screen's width in points
// (x = a - 500 for a below the width): a 480-point view never sends it right
// of x = -20, as the 960-point design would.
TEST(StudioCrowdWander, DestinationsSpanTheViewsWidth) {
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    const int width = device.GetViewWidth(), height = device.GetViewHeight();
    device.SetViewSize(480, 320);
    std::srand(7);
    Gantry::SmartPtr<SceneNode> node(new SceneNode());
    Gantry::SmartPtr<CrowdWanderAction> wander(CrowdWanderAction::Create());
    wander->StartWithTarget(node.Get());
    float rightmost = -1e9f;
    for (int i = 0; i < 400; ++i) {
        wander->PickDestination();
        rightmost = std::max(rightmost, wander->GetHop()->GetDelta().x);
    }
    EXPECT_LT(rightmost, -20.0f);
    EXPECT_GE(rightmost, -60.0f);
    device.SetViewSize(width, height);
}

TEST(StudioCrowdLevels, FameThresholds) {
    const std::pair<int32_t, int32_t> cases[] = {
        {-5, 0},      {0, 0},        {1000, 0},      {1001, 1},      {5000, 1},       {5001, 2},
        {4500000, 9}, {4500001, 10}, {20000000, 10}, {20000001, 10}, {2147483647, 10}};
    for (const auto& [fame, level] : cases) EXPECT_EQ(CrowdLevelForFame(fame), level) << fame;
}

TEST_F(StudioSceneTest, CrowdShowsRowsByLevelOnce) {
    SceneNode* row1 = room->FindNode("crowd_lvl_1_1");
    SceneNode* row10 = room->FindNode("crowd_lvl_10_1");
    SceneNode* row0 = room->FindNode("crowd_lvl_0_0");
    EXPECT_FALSE(row1->IsVisible());
    EXPECT_TRUE(scene->GetCrowd()->Update(4500000));
    EXPECT_TRUE(row1->IsVisible());
    EXPECT_FALSE(row10->IsVisible());
    // The same level again touches nothing.
    row1->SetVisible(false);
    EXPECT_FALSE(scene->GetCrowd()->Update(4000000));
    EXPECT_FALSE(row1->IsVisible());
    scene->UpdateCrowd(4500001);
    EXPECT_TRUE(row10->IsVisible());
    EXPECT_TRUE(row0->IsVisible());
    scene->UpdateCrowd(0);
    EXPECT_FALSE(row10->IsVisible());
    EXPECT_TRUE(row0->IsVisible());
}

TEST_F(StudioSceneTest, CrowdWithoutWandererOrFlashersStartsTheRest) {
    StudioCrowd::ResetForTests();
    auto bare = StudioRoom::FromTexts(
        R"({"root_sprite_node":{"children":[{"id":"crowd_lvl_2_2","frame":"fan.png"}]}})", "{}", &roomModel);
    StudioCrowd crowd(*bare);
    EXPECT_TRUE(crowd.Update(10000));
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(bare->FindNode("crowd_lvl_2_2")), 1u);
}

TEST_F(StudioSceneTest, BarkVariantsNeverRepeatAndReachAllTen) {
    std::srand(11);
    std::set<int32_t> seen;
    int32_t last = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string text = PickBarkText("barkSpa");
        const int32_t variant = BarkTexts::GetInstance().GetLastVariant("barkSpa");
        EXPECT_NE(variant, last);
        EXPECT_GE(variant, 1);
        EXPECT_LE(variant, 10);
        EXPECT_EQ(text, "*barkSpa_" + std::to_string(variant));
        seen.insert(variant);
        last = variant;
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(StudioSceneTest, BarkPlacementByState) {
    MusicianHandle* h = PlacePolisher("Tiny Huge");
    scene->ShowBark("Shiny!", h);
    ASSERT_NE(scene->GetSpeechBubble(), nullptr);
    EXPECT_EQ(scene->GetBarkCooldown(), 3.0f);
    // Fixed places in the scene, each state bit overriding the one before;
    // a state never set has every bit and stands where the drummer's does.
    const struct {
        uint32_t state;
        int32_t tail;
        Gantry::Vector2 at;
    } fixed[] = {{kRolePolish, 1, {287, 146}}, {kRoleWrite, 2, {300, 193}},
                 {kRoleKeys, 4, {290, 270}},   {kRoleDrums | kRolePolish, 1, {750, 150}},
                 {kRoleRecSpa, 2, {700, 320}}, {kRoleUnset, 1, {750, 150}}};
    for (const auto& c : fixed) {
        SCOPED_TRACE(c.state);
        h->stateCode = c.state;
        scene->ShowBark("Here", h);
        EXPECT_EQ(scene->GetSpeechBubble()->GetPosition().x, c.at.x);
        EXPECT_EQ(scene->GetSpeechBubble()->GetPosition().y, c.at.y);
        EXPECT_EQ(scene->GetSpeechBubble()->GetTailType(), c.tail);
    }
    // A bark for a musician without an actor is dropped: the bubble keeps
    // its last words.
    MusicianHandle stranger;
    stranger.stateCode = kRoleIdle;
    scene->ShowBark("Who am I?", &stranger);
    EXPECT_STREQ(scene->GetSpeechBubble()->GetLabel()->GetTextBlock()->GetText(), "Here");
}

// Around the musician: the first placement in order that the state allows
// and whose centre stands inside the window, else the fourth, whatever the
// state allows and wherever it falls.
TEST_F(StudioSceneTest, BarkPlacementAroundTheMusician) {
    AddSizedFrame(FrameTexture(), SpeechBubbleNode::kLowerFrame, 200, 90);
    AddSizedFrame(FrameTexture(), SpeechBubbleNode::kUpperFrame, 200, 90);
    MusicianHandle* h = PlacePolisher("Tiny Huge");
    scene->ShowBark("Shiny!", h);
    SpeechBubbleNode* bubble = scene->GetSpeechBubble();
    ASSERT_NE(bubble, nullptr);
    const float* rect = bubble->GetContentRect();
    const float w = rect[2] - rect[0], hh = rect[3] - rect[1];
    ASSERT_GT(w, 60.0f);
    ASSERT_LT(hh, 150.0f);
    const Gantry::Vector2 root = scene->GetRoomRoot()->GetPosition();
    const float upper = hh * 0.5f - 0.5f + 100.0f;  // how far the upper placements stand above
    const struct {
        const char* what;
        uint32_t phase, state;
        Gantry::Vector2 a;  // the anchor in the scene
        int32_t tail;
        Gantry::Vector2 at;
    } cases[] = {
        {"idle, room above", kPhaseIdle, kRoleIdle, {400, 200 + upper}, 1, {400 + w * 0.5f + 0.5f - 25, 200}},
        {"idle, first too far right",
         kPhaseIdle,
         kRoleIdle,
         {830 - w * 0.5f, 200 + upper},
         2,
         {855.5f - w, 200}},
        {"idle, no room above",
         kPhaseIdle,
         kRoleIdle,
         {400, 100 + upper},
         4,
         {400 - w * 0.5f - 0.5f + 25, 100 + upper + 55}},
        {"working, below only",
         kPhaseWriting,
         kRoleGuitar,
         {400, 200 + upper},
         4,
         {400 - w * 0.5f - 0.5f + 25, 200 + upper + 55}},
        {"working, no place fits",
         kPhaseWriting,
         kRoleGuitar,
         {400, 420},
         8,
         {400 + w * 0.5f + 0.5f - 25, 475}},
        {"dj, no place above",
         kPhaseIdle,
         kRoleDj,
         {400, 100 + upper},
         8,
         {400 + w * 0.5f + 0.5f - 25, 100 + upper + 55}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.model->SetPhase(c.phase);
        h->stateCode = c.state;
        const Gantry::Vector2 point{c.a.x - root.x, c.a.y - root.y};
        scene->ShowBark("Here", h, &point);
        EXPECT_FLOAT_EQ(bubble->GetPosition().x, c.at.x);
        EXPECT_FLOAT_EQ(bubble->GetPosition().y, c.at.y);
        EXPECT_EQ(bubble->GetTailType(), c.tail);
    }
}

// The back end's services with the hints that translate the quest prompts.
void SpeakQuestPromptsWith(ModelTesting::ModelFixture& f, RulesTesting::RecordingHints& texts) {
    RulesServices services;
    services.achievements = &f.achievements;
    services.analytics = &f.analytics;
    services.store = f.store.get();
    services.hints = &texts;
    f.server->SetServices(services);
}

// Each open quest's prompt is spoken once, in slot order: once the first
// quest's prompt was shown the next quest's follows, though the first quest
// is still open.
TEST_F(StudioSceneTest, QuestPromptsAreSpokenOnceEachInSlotOrder) {
    PlaceMember("Tiny Huge");
    RulesTesting::RecordingHints texts;
    texts.translated = {{"qa_prompt1", 1}, {"qb_prompt1", 1}};
    SpeakQuestPromptsWith(f, texts);
    QuestRecord a("qa", "stat_a", 5, "", 1, 0, 0, 0, nullptr, 0);
    QuestRecord b("qb", "stat_b", 5, "", 1, 0, 0, 0, nullptr, 0);
    QuestRecord** slots = f.server->GetActiveQuests();
    slots[0] = &a;
    slots[1] = &b;
    slots[2] = nullptr;

    scene->UpdateBarks(10.0f);
    EXPECT_TRUE(a.promptShown);
    EXPECT_FALSE(b.promptShown);
    scene->UpdateBarks(10.0f);
    EXPECT_TRUE(b.promptShown);
    EXPECT_EQ(f.server->ShowQuestPrompt(), nullptr);
    slots[0] = slots[1] = nullptr;
}

// A quest of a musician who is not in the band has nobody to speak its
// prompt: it stays unprompted, and the quests after it wait behind it.
TEST_F(StudioSceneTest, AQuestOfAMusicianOutsideTheBandHoldsTheNextPrompt) {
    PlaceMember("Tiny Huge");
    const MusicianRecord* outsider = FindMusicianTemplate("T-Bone Rambone");
    ASSERT_NE(outsider, nullptr);
    ASSERT_EQ(f.model->FindBandMember(outsider->name), nullptr);
    RulesTesting::RecordingHints texts;
    texts.translated = {{"qa_prompt1", 1}, {"qb_prompt1", 1}};
    SpeakQuestPromptsWith(f, texts);
    QuestRecord a("qa", "stat_a", 5, "", 1, 0, 0, 0, nullptr, 0);
    a.owner = outsider;
    QuestRecord b("qb", "stat_b", 5, "", 1, 0, 0, 0, nullptr, 0);
    QuestRecord** slots = f.server->GetActiveQuests();
    slots[0] = &a;
    slots[1] = &b;
    slots[2] = nullptr;

    scene->UpdateBarks(10.0f);
    scene->UpdateBarks(10.0f);
    EXPECT_FALSE(a.promptShown) << "nobody spoke it";
    EXPECT_FALSE(b.promptShown) << "the next quest's prompt went past the outsider's";
    EXPECT_EQ(f.server->ShowQuestPrompt(), &a);
    slots[0] = slots[1] = nullptr;
}

// A complete quest's musician says the quest's second prompt.
TEST_F(StudioSceneTest, AQuestPromptIsSpokenByTheMusicianAsked) {
    MusicianHandle* h = PlacePolisher("Tiny Huge");
    scene->ShowQuestPrompt("quest_speak", h);
    ASSERT_NE(scene->GetSpeechBubble(), nullptr);
    ASSERT_NE(scene->GetSpeechBubble()->GetLabel(), nullptr);
    ASSERT_NE(scene->GetSpeechBubble()->GetLabel()->GetTextBlock(), nullptr);
    // No translation table here: a missing key reads as itself after a star.
    EXPECT_STREQ(scene->GetSpeechBubble()->GetLabel()->GetTextBlock()->GetText(), "*quest_speak_prompt2");
    EXPECT_EQ(scene->GetSpeechBubble()->GetTailType(), 1) << "the bubble sits by the polishing musician";
}

TEST_F(StudioSceneTest, QueuedBarksWaitOutAPauseWithoutLosingTime) {
    PlacePolisher("Tiny Huge");
    f.server->SetStat("tutorial", 3);
    scene->QueueMixingBarks();
    ASSERT_EQ(scene->GetBarkQueue().size(), 2u);
    scene->UpdateBarks(1.0f);
    EXPECT_EQ(scene->GetBarkQueueTimer(), 1.0f);
    f.model->Pause(1);
    scene->UpdateBarks(5.0f);
    EXPECT_EQ(scene->GetBarkQueue().size(), 2u);
    EXPECT_EQ(scene->GetBarkQueueTimer(), 1.0f);
    f.model->Unpause(1);
    scene->UpdateBarks(0.6f);
    EXPECT_EQ(scene->GetBarkQueue().size(), 1u);
    EXPECT_EQ(scene->GetBarkQueueTimer(), 0.0f);
}

// A purchase is remarked on by an idle musician; an item with no bark, a
// studio with nobody idle, or a bark the bubble does not show (its musician
// has no actor in the room yet) says nothing and answers so.
TEST_F(StudioSceneTest, APurchaseBarkIsShownOnlyWhenSomebodySpeaks) {
    f.model->SetPhase(kPhaseIdle);
    EXPECT_FALSE(scene->BarkOnPurchase("recspalevel")) << "nobody in the band";
    EXPECT_EQ(scene->GetSpeechBubble(), nullptr);
    MusicianRecord* record = NewMusicianRecord("Tiny Huge");
    f.server->GetPlayer().band.push_back(record);
    MusicianHandle* h = BandModelTestAccess::AddBandHandle(*f.model, "Tiny Huge", record->spriteId);
    h->stateCode = kRoleIdle;
    ASSERT_EQ(scene->PickIdleBandMember(), h);
    ASSERT_EQ(scene->FindMusicianActor(h), nullptr);
    EXPECT_FALSE(scene->BarkOnPurchase("recspalevel")) << "an idle musician without an actor";
    scene->RebuildActors(f.model->GetBand(), f.model, 0);
    f.model->SetMusicianState(h, kRoleIdle);
    Frames(120);
    f.model->SetPhase(kPhaseIdle);
    EXPECT_FALSE(scene->BarkOnPurchase("coins_pack"));
    ASSERT_TRUE(scene->BarkOnPurchase("recspalevel"));
    ASSERT_NE(scene->GetSpeechBubble(), nullptr);
    const std::string said = scene->GetSpeechBubble()->GetLabel()->GetTextBlock()->GetText();
    EXPECT_EQ(said.rfind("*barkBuySpa_", 0), 0u) << said;
    EXPECT_EQ(scene->GetBarkCooldown(), 4.0f);
}

// Without a place of work the scores' mean is 0 / 0, read as a good
// recording; there is no worker to say so, and nobody speaks.
TEST_F(StudioSceneTest, RecordingQualityWithoutWorkersHasNobodyToSpeak) {
    PlaceMember("Tiny Huge");
    f.model->SetPhase(kPhaseIdle);
    EXPECT_EQ(scene->RecordingQuality(), 1);
    EXPECT_EQ(scene->FirstNonSingerWorker(), nullptr);
    EXPECT_EQ(scene->FindBestWorkRecord(), nullptr);
    f.server->SetStat("ac_number_songs", 2);
    scene->QueueSongCompleteBarks();
    ASSERT_EQ(scene->GetBarkQueue().size(), 1u);
    EXPECT_EQ(scene->GetBarkQueue().front().musician, nullptr);
    scene->UpdateBarks(0.1f);
    EXPECT_TRUE(scene->GetBarkQueue().empty());
    EXPECT_EQ(scene->GetSpeechBubble(), nullptr);
}

TEST_F(StudioSceneTest, FireTakesTheFirstHighestAttributeAndBurnsOutAlone) {
    MusicianHandle* h = PlaceMember("Tiny Huge");
    MusicianRecord* record = h->GetRecord();
    record->lyrics = 50, record->creativity = 80, record->melody = 80, record->rhythm = 10,
    record->polish = 0;
    scene->SetMusicianOnFire(h, -1);
    ASSERT_TRUE(scene->IsMusicianOnFire(h));
    SceneNode* glow = scene->FindMusicianActor(h)->GetChildByTag(kActorTagFire);
    EXPECT_EQ(DrawnColour(static_cast<SpriteNode*>(glow)), (std::vector<int>{38, 250, 227}));
    scene->SetMusicianOnFire(h, 2);  // already burning: ignored
    EXPECT_EQ(scene->FindMusicianActor(h)->GetChildByTag(kActorTagFire), glow);
    Frames(static_cast<int>(15.0f * 60));
    EXPECT_TRUE(scene->IsMusicianOnFire(h));
    Frames(static_cast<int>(0.2f * 60) + 3);
    EXPECT_FALSE(scene->IsMusicianOnFire(h));
}

TEST_F(StudioSceneTest, CelebrationWithoutTheEffectStillCountsDown) {
    MusicianAppearance::Instance().excitedFrames = 0;
    scene->ShowCelebration(2.0f);
    EXPECT_TRUE(scene->GetCelebrationEmitters().empty());
    EXPECT_EQ(MusicianAppearance::Instance().excitedFrames, MusicianAppearance::kExcitedFramesAfterFireworks);
}

// The hub's removal of the room's passing effects: the celebration's
// emitters go after the delay, or at once without one.
TEST_F(StudioSceneTest, PassingEffectsGoAfterTheDelayOrAtOnce) {
    ParticleEffectPool::ResetForTests();
    ParticleEffectPool& pool = ParticleEffectPool::GetInstance();
    pool.AllocateInstances();
    pool.AddDefinition({Gantry::HashNameN("rainbow_blade", 13), 1});
    scene->ShowCelebration(100.0f);
    ASSERT_EQ(scene->GetCelebrationEmitters().size(), 4u);
    IHubStudio& hubSide = *scene;
    hubSide.RemoveTemporaryEffects(3.0f);
    Frames(static_cast<int>(2.9f * 60));
    EXPECT_EQ(scene->GetCelebrationEmitters().size(), 4u);
    Frames(12);
    EXPECT_TRUE(scene->GetCelebrationEmitters().empty());
    scene->ShowCelebration(100.0f);
    ASSERT_EQ(scene->GetCelebrationEmitters().size(), 4u);
    hubSide.RemoveTemporaryEffects(0.0f);
    EXPECT_TRUE(scene->GetCelebrationEmitters().empty());
    ParticleEffectPool::ResetForTests();
}

// The blades spread across the view's width and a new member drops from a
// view's height above its place, whatever size the window has.
TEST_F(StudioSceneTest, CelebrationAndDropsFollowTheViewsSize) {
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    const int width = device.GetViewWidth(), height = device.GetViewHeight();
    device.SetViewSize(1280, 720);
    ParticleEffectPool& pool = ParticleEffectPool::GetInstance();
    pool.AllocateInstances();
    pool.AddDefinition({Gantry::HashNameN("rainbow_blade", 13), 1});
    scene->ShowCelebration(2.0f);
    std::vector<float> xs;
    for (const EmitterInstance* emitter : scene->GetCelebrationEmitters()) xs.push_back(emitter->x);
    EXPECT_EQ(xs, (std::vector<float>{256.0f, 512.0f, 768.0f, 1024.0f}));

    MusicianHandle* h = AddMember("Tiny Huge");
    f.model->SetMusicianState(h, kRoleIdle);
    RoomLocation* place = room->GetSlots().FindHeldLocation(h);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(scene->FindMusicianActor(h)->GetPosition().y, place->y - 720.0f);
    scene->StopCelebration();
    ParticleEffectPool::ResetForTests();
    device.SetViewSize(width, height);
}

TEST_F(StudioSceneTest, SoloZoomsInAndOutUnderSpotlights) {
    MusicianHandle* h = PlaceMember("Tiny Huge");
    EventBus::GetInstance()->Post("MusicianDidStartSolo", reinterpret_cast<intptr_t>(h));
    Frames(90);
    EXPECT_EQ(scene->GetSpotlightFront()->GetOpacity(), 255);
    EXPECT_FLOAT_EQ(scene->GetScale(), 1.3f);
    EXPECT_FALSE(scene->IsPanEnabled());
    scene->ZoomOutFromSolo();
    Frames(60);
    EXPECT_FLOAT_EQ(scene->GetScale(), 1.0f);
    EXPECT_TRUE(scene->IsPanEnabled());
}

TEST(StudioHintHand, TapsAndSlidesBetweenTwoTargets) {
    const Gantry::Vector2 from{100.0f, 200.0f}, to{300.0f, 400.0f};
    struct Case {
        float t;
        Gantry::Vector2 at;
        float timerAfter;
    };
    const Case cases[] = {
        {0.5f, {100.0f + 64.0f + 64.0f, 200.0f - 64.0f - 128.0f}, 0.5f},  // the tap's peak
        {0.25f, {100.0f + 32.0f + 64.0f, 200.0f - 32.0f - 128.0f}, 0.25f},
        {1.5f, {200.0f + 64.0f, 300.0f - 128.0f}, 1.5f},
        {2.0f, {300.0f + 64.0f, 400.0f - 128.0f}, 2.0f},
        {4.0f, {100.0f + 64.0f, 200.0f - 128.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        float timer = c.t;
        const Gantry::Vector2 at = HintHandOffset(from, &to, timer);
        EXPECT_NEAR(at.x, c.at.x, 1e-4f) << c.t;
        EXPECT_NEAR(at.y, c.at.y, 1e-4f) << c.t;
        EXPECT_EQ(timer, c.timerAfter) << c.t;
    }
    float timer = 1.2f;
    const Gantry::Vector2 single = HintHandOffset(from, nullptr, timer);
    EXPECT_EQ(timer, 0.0f);
    EXPECT_NEAR(single.x, 100.0f - 25.6f + 64.0f, 1e-3f);
}

TEST_F(StudioSceneTest, HintMarkersFillSixAndTheHandGoesWithRestore) {
    PlaceMember("Tiny Huge");
    for (int i = 0; i < 7; ++i) scene->ShowHintMarker(scene->GetGiantHand());
    EXPECT_EQ(markers.sets, 6);
    scene->RestoreInteraction();
    for (auto& node : markers.nodes) EXPECT_EQ(node.Get(), nullptr);

    scene->ShowSpaHint();
    EXPECT_EQ(scene->GetHintTo(), room->FindNode("spa_1"));
    EXPECT_FALSE(scene->IsPanEnabled());
    Frame();
    EXPECT_TRUE(scene->GetGiantHand()->IsVisible());
    scene->RestoreInteraction();
    Frame();
    EXPECT_FALSE(scene->GetGiantHand()->IsVisible());
    EXPECT_TRUE(scene->IsPanEnabled());
    EXPECT_TRUE(scene->IsDragEnabled());
}

TEST_F(StudioSceneTest, LowEnergyHintPointsAtTheFirstOfEqualMembers) {
    MusicianHandle* first = PlaceMember("Tiny Huge", 7.0f);
    PlaceMember("Con Kwest", 7.0f);
    scene->ShowLowEnergyHint();
    EXPECT_EQ(scene->GetHintFrom(), scene->FindMusicianActor(first));
    EXPECT_FALSE(scene->IsDragEnabled());
}

}  // namespace
}  // namespace Tunemoor
