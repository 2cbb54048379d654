// The live studio room behind the band screens' studio seams: the solo's
// fire, icons, stage figures and view, and the fired musician's fade. It
// wraps the hub's studio seam, and does nothing without one.
#pragma once

#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Common/BandManagerSeams.h"

namespace Tunemoor {

class IHubStudio;

class StudioSceneLink : public ISoloStudio, public IFiringStudio {
public:
    // The studio behind the hub's seam; null leaves the room alone.
    void SetScene(IHubStudio* studio) { scene_ = studio; }
    IHubStudio* GetScene() const { return scene_; }

    // ---- ISoloStudio ----
    void StartMusicianOnFire(MusicianHandle* musician, int32_t attribute) override;
    void EndMusicianOnFire(MusicianHandle* musician) override;
    void LaunchAttributeIcon(MusicianHandle* musician, int32_t attribute, bool bonus) override;
    void RestoreView() override;
    SceneNode* FindMusicianNode(MusicianHandle* musician) override;
    SceneNode* FindRoomNode(const char* id) override;

    // ---- IFiringStudio ----
    void FadeOutFiredMusician(MusicianHandle* musician) override;

private:
    IHubStudio* scene_ = nullptr;
};

}  // namespace Tunemoor
