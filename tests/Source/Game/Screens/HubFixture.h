// The hub started with a band, the tutorial at a given step, and frames that
// step the scene actions too, as the game steps them: where the hub-step,
// award, solo, pickup and quests tests begin.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "ScreenHarness.h"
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

private:
    int32_t tutorialStep_;
};

}  // namespace Tunemoor::ScreenTesting
