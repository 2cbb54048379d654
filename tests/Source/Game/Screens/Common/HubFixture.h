// The hub started with a band, the tutorial at a given step, and frames that
// step the scene actions too, as the game steps them: where the hub-step,
// award, solo, pickup and quests tests begin.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ScreenHarness.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Scene/Action.h"

namespace Tunemoor::ScreenTesting {

class HubWithBand : public ScreenHarness {
protected:
    explicit HubWithBand(int32_t tutorialStep) : tutorialStep_(tutorialStep) {}

    // Derived set-ups return at once when this one failed.
    void SetUp() override {
        ScreenHarness::SetUp();
        ActionManager::GetInstance().Reset();
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", tutorialStep_);
    }
    void TearDown() override {
        ActionManager::GetInstance().Reset();
        ScreenHarness::TearDown();
    }
    // The pop-ins and flights run on the action manager, which the hub's step leaves alone.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Step();
            ActionManager::GetInstance().Update(kFrame);
        }
    }

    // The band with its first four members in these parts, each rested
    // enough for a solo; empty (and a failure) for a smaller band.
    std::vector<MusicianHandle*> CastBand(const std::array<uint32_t, 4>& roles) {
        std::vector<MusicianHandle*> band = model->GetBand();
        EXPECT_GE(band.size(), roles.size());
        if (band.size() < roles.size()) return {};
        for (size_t i = 0; i < roles.size(); ++i) {
            band[i]->stateCode = roles[i];
            band[i]->GetRecord()->energy = kRestedEnergy;
        }
        return band;
    }
    static constexpr float kRestedEnergy = 7.0f;

private:
    int32_t tutorialStep_;
};

}  // namespace Tunemoor::ScreenTesting
