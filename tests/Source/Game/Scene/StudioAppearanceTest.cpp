/*
 * Checks that musicians in the studio get the right body, prop and shadow animations for what they
 * are doing. The room asks its dresser to dress the actors, and the appearance code looks up nodes
 * and skins through a view of that same room. The tests trigger this through the room or the
 * dresser and then read the names of the animations playing on the actor, its children and the
 * room's nodes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/ActorDresser.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/StudioAppearanceRoom.h"
#include "StudioRoomFixture.h"

namespace Tunemoor {
namespace {

// The room of the tiny fixtures with the real appearance code dressing its
// actors, as the studio scene wires them.
class StudioAppearanceTest : public StudioRoomTestBase {
protected:
    void SetUp() override {
        StudioRoomTestBase::SetUp();
        // These singletons outlive a test, so they are reset before use as well as after it.
        MusicianAppearance::ResetForTests();
        MusicianTextures::ResetForTests();
        for (const char* frame : {"stand_old.png", "_PROP_guitar_base_stand.png", "mic_basic.png"})
            AddFrame(frame);
        for (const char* animation : {"_001_guitar_pop", "_SHADOW_guitar_pop", "_PROP_guitar_base_pop",
                                      "_001_drums", "drumsticks", "cymbals"})
            AddAnimation(animation);
        Load(ReadStudioFixture("room_tiny.json"), ReadStudioFixture("nodes_tiny.json"));
        for (const char* instrument : {"guitar", "bass", "dj", "drums", "horns", "keyboard", "mic"})
            room->GetSkins().SetInstrumentLevel(instrument, 1);
        // The view is built on the room itself, so it comes after Load. The appearance code
        // receives only a plain pointer to it, and the fixture keeps ownership.
        view = std::make_unique<StudioAppearanceRoom>(*room);
        MusicianAppearance::Instance().SetRoom(view.get());
        room->SetDresser(&actors);
        tiny.name = "Tiny Huge";  // sprite "_001", style "pop"
        actor = new SpriteNode();
        actors.SetActor(&tiny, actor.Get());
    }
    void TearDown() override {
        MusicianAppearance::ResetForTests();
        MusicianTextures::ResetForTests();
        StudioRoomTestBase::TearDown();
    }
    void AddAnimation(const std::string& name) {
        // The frame has to be in the cache before AddFrameByName looks it up.
        AddFrame(name + "_0.png");
        Gantry::SmartPtr<Animation> a = AnimationManager::GetInstance().GetOrCreateAnimation(name.c_str());
        a->name = name;
        a->AddFrameByName((name + "_0.png").c_str(), 1.0f);
    }
    std::string Playing(SpriteNode* node) const {
        return node->GetAnimation() != nullptr ? node->GetAnimation()->name : "";
    }
    // Looks at direct children only. A sprite child that plays nothing adds an empty name, and
    // equal names count once.
    std::set<std::string> PropAnimations() const {
        std::set<std::string> names;
        for (const auto& child : actor->GetChildren())
            if (auto* sprite = dynamic_cast<SpriteNode*>(child.Get())) names.insert(Playing(sprite));
        return names;
    }

    std::unique_ptr<StudioAppearanceRoom> view;
    ActorDresser actors;
    MusicianHandle tiny;
    Gantry::SmartPtr<SpriteNode> actor;
};

TEST_F(StudioAppearanceTest, AMemberAtTheGuitarPlacePlaysItsGuitarLook) {
    model.phase = kPhaseRecording;
    model.band = {&tiny};
    // The practice flag on top of the role must not change the look. Each pass frees the place,
    // takes a new actor and shows the stand again, so nothing the first pass did can satisfy the
    // second.
    for (uint32_t activity : {static_cast<uint32_t>(kRoleGuitar), kRoleGuitar | kRolePractice}) {
        SCOPED_TRACE(activity);
        room->ClearOccupants();
        actor = new SpriteNode();
        actors.SetActor(&tiny, actor.Get());
        room->FindNode("guitar_stand")->SetVisible(true);
        tiny.stateCode = activity;
        ASSERT_NE(room->AssignLocation(activity, &tiny), nullptr);

        room->UpdateInstrumentProps(nullptr);
        EXPECT_EQ(Playing(actor.Get()), "_001_guitar_pop");
        EXPECT_TRUE(PropAnimations().count("_PROP_guitar_base_pop"));  // the bought skin, the look's style
        EXPECT_TRUE(PropAnimations().count("_SHADOW_guitar_pop"));
        EXPECT_FALSE(room->FindNode("guitar_stand")->IsVisible());
    }
    // Once the scene drops the member's actor, nothing is redrawn.
    actors.RemoveActor(&tiny);
    EXPECT_EQ(actors.FindActor(&tiny), nullptr);
    // The member still holds the guitar place and the test still owns the node, so an animation
    // would reappear here if the update dressed members without an actor.
    actor->SetAnimation(nullptr);
    room->UpdateInstrumentProps(nullptr);
    EXPECT_EQ(actor->GetAnimation(), nullptr);
}

TEST_F(StudioAppearanceTest, TheAppearanceSeesTheRoomsNodesAndSkins) {
    EXPECT_EQ(view->FindNode("cymbal"), room->FindNode("cymbal"));  // nested under the drums
    EXPECT_NE(view->FindNode("cymbal"), nullptr);
    // "0" and "1" are the kind of names nodes without an id get from their place among their
    // siblings; such nodes are not registered for lookup.
    for (const char* missing : {"0", "1", "no_such_node", ""})
        EXPECT_EQ(view->FindNode(missing), nullptr) << missing;
    EXPECT_EQ(view->FindNode(nullptr), nullptr);

    // Only the guitar leaves the level 1 given in SetUp, so the other skins are those of level 1.
    // The banjo has no level and gives an empty skin.
    room->GetSkins().SetInstrumentLevel("guitar", 9);
    struct Case {
        const char* instrument;
        const char* skin;
    } cases[] = {{"guitar", "nightaxe"}, {"bass", "base"}, {"horns", "brass"},
                 {"keyboard", "base"},   {"mic", "basic"}, {"banjo", ""}};
    for (const Case& c : cases) EXPECT_EQ(view->GetSkin(c.instrument), c.skin) << c.instrument;
    EXPECT_EQ(view->GetSkin(nullptr), "");

    // A drummer strikes the room's own cymbal.
    actors.DressForActivity(&tiny, kRoleDrums);
    EXPECT_EQ(Playing(actor.Get()), "_001_drums");
    EXPECT_TRUE(PropAnimations().count("drumsticks"));
    // This node belongs to the room, not to the actor, so it is reached by name through the view.
    EXPECT_EQ(Playing(room->FindNode("cymbal")), "cymbals");
}

}  // namespace
}  // namespace Tunemoor
