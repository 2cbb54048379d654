// The studio scene as the hub drives it: the hub's seam is the scene itself,
// so what the hub asks lands on the scene's own drag, pickups, crowd and
// selection marker.
#include "StudioSceneFixture.h"

namespace Tunemoor {
namespace {

TEST_F(StudioSceneTest, TheHubsSeamCancelsTheDragAndCountsPendingPickups) {
    IHubStudio& studio = *scene;
    MusicianHandle* h = PlaceMember("Tiny Huge");
    const Gantry::Vector2 at = WorldOf(h);
    scene->OnPointerPressed(Touch(at.x, at.y - 60.0f));
    scene->OnPointerMoved(Touch(at.x + 30.0f, at.y - 60.0f));
    ASSERT_TRUE(scene->IsDragging());
    studio.OnPointerCancelled();
    EXPECT_FALSE(scene->IsDragging());
    EXPECT_EQ(scene->GetDraggedMusicianId(), -1);

    h->counter = 2;
    scene->SpawnInspiradoPickup(h);
    scene->SpawnInspiradoPickup(h);
    EXPECT_EQ(studio.CountPendingPickups(), 2);

    studio.UpdateCrowd(6000000);
    EXPECT_GT(scene->GetCrowdLevel(), 0);
}

TEST_F(StudioSceneTest, HidingTheSelectionMarkerShrinksFadesAndMovesItAway) {
    IHubStudio& studio = *scene;
    MusicianHandle* h = PlaceMember("Tiny Huge");
    scene->ShowSlotHighlight(h, 0);
    Frames(30);
    SpriteNode* marker = scene->GetSlotHighlight(0);
    ASSERT_EQ(marker->GetOpacity(), 255);

    studio.HideSelectionMarker();
    Frames(12);  // 0.1 s and a frame to spare
    EXPECT_EQ(marker->GetOpacity(), 0);
    EXPECT_FLOAT_EQ(marker->GetScale(), 0.5f);
    EXPECT_EQ(marker->GetPosition().y, kUnplacedY);

    // Shown again, it is back at full size under the musician.
    scene->ShowSlotHighlight(h, 0);
    Frames(30);
    EXPECT_FLOAT_EQ(marker->GetScale(), 1.0f);
    EXPECT_EQ(marker->GetOpacity(), 255);
    EXPECT_NE(marker->GetPosition().y, kUnplacedY);

    studio.SetMenuMark(true);
    studio.SetAssigningMark(true);
    EXPECT_TRUE(scene->HasMenuMark());
    EXPECT_TRUE(scene->HasAssigningMark());
    studio.SetMenuMark(false);
    EXPECT_FALSE(scene->HasMenuMark());
}

// The hub's training button asks for the musician last tapped in the room;
// one that has left the band is no longer the selection.
TEST_F(StudioSceneTest, TheHubsSeamNamesTheTappedMusicianWhileItIsInTheRoom) {
    IHubStudio& studio = *scene;
    MusicianHandle* h = PlaceMember("Tiny Huge");
    EXPECT_EQ(studio.GetSelectedMusician(), nullptr);
    const Gantry::Vector2 at = WorldOf(h);
    scene->OnPointerPressed(Touch(at.x, at.y - 60.0f));
    scene->OnPointerReleased(Touch(at.x, at.y - 60.0f));
    EXPECT_EQ(studio.GetSelectedMusician(), h);
    scene->RemoveMusicianActor(h, nullptr);
    EXPECT_EQ(studio.GetSelectedMusician(), nullptr);
}

// A trophy won on the charts joins the room through the hub's seam.
TEST_F(StudioSceneTest, TheHubsSeamPutsAWonTrophyInTheRoom) {
    IHubStudio& studio = *scene;
    RoomSpriteNode* trophy = room->FindNode("trophy_1");
    ASSERT_NE(trophy, nullptr);
    EXPECT_FALSE(trophy->IsVisible());
    f.server->SetStat("trophy_1", 1);
    studio.AddUnlockedProp("trophy_1");
    EXPECT_TRUE(trophy->IsVisible());
    EXPECT_NE(trophy->GetChildByTag(kPurchaseGlowTag), nullptr);
    studio.AddUnlockedProp(nullptr);  // no name: nothing to unlock
}

}  // namespace
}  // namespace Tunemoor
