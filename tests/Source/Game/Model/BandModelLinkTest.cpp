// What the rules back end tells the studio through the game model's link:
// the energy-full bark over the musician, and whether the room holds one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/Model/BandModelSaveHost.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {
namespace {

using ModelTesting::ModelFixture;

// The first starter candidates hired as the band.
void HireStarterBand(ModelFixture& f) {
    f.model->RequestStarterCandidates();
    const std::vector<MusicianHandle*>& starters = f.model->GetStarterCandidates();
    std::string args = "{";
    for (size_t i = 0; i < 3 && i < starters.size(); ++i)
        args += (i ? "," : "") + std::string("\"name") + std::to_string(i + 1) + "\":\"" + starters[i]->name +
                "\"";
    args += "}\n";
    ASSERT_TRUE(f.server->RunScript("choose_starter_band", args.c_str(), ScriptReplyTarget()));
    f.model->PollEnergy();
}

TEST(BandModelLink, TheEnergyFullBarkAndTheHeldMusicianReachTheStudio) {
    ModelFixture f;
    HireStarterBand(f);
    const std::vector<MusicianHandle*> band = f.model->GetBand();
    ASSERT_GE(band.size(), 2u);
    BandModelLink link;

    link.ShowEnergyFullBark(band[0]->id);
    link.ShowEnergyFullBark(-7);  // no such musician: no bubble
    EXPECT_EQ(f.studio.barks, std::vector<std::string>{band[0]->name + ":barkEnergyFull"});

    EXPECT_FALSE(link.IsHeldInStudio(band[0]->id));
    f.studio.heldId = band[0]->id;
    EXPECT_TRUE(link.IsHeldInStudio(band[0]->id));
    EXPECT_FALSE(link.IsHeldInStudio(band[1]->id));
    EXPECT_FALSE(link.IsHeldInStudio(-1));

    // Without a studio nothing is held and no bubble shows.
    BandModelSeams seams = f.model->GetSeams();
    seams.studio = nullptr;
    f.model->SetSeams(seams);
    EXPECT_FALSE(link.IsHeldInStudio(band[0]->id));
    link.ShowEnergyFullBark(band[0]->id);
    EXPECT_EQ(f.studio.barks.size(), 1u);
}

}  // namespace
}  // namespace Tunemoor
