/*
 * Steps UI sequences and component scene actions by hand with fixed time steps, then checks which
 * callbacks ran and what became of the components. Sequences are made by name through a registry
 * and advance on Update or UpdateAll, while scene actions advance only with the ActionManager, so
 * a test that mixes them updates both in turn. Callbacks are plain functions that share a
 * file-wide counter, zeroed before each sequence test. The action manager is a singleton, so both
 * fixtures reset it before the base tear-down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameUIFixture.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/core/Debug.h"

namespace Tunemoor {

using Gantry::Component;

namespace {

int g_calls = 0;
void Count() {
    ++g_calls;
}

class UISequenceTest : public GameUIFixture {
protected:
    void SetUp() override {
        GameUIFixture::SetUp();
        g_calls = 0;
    }
    void TearDown() override {
        ActionManager::GetInstance().Reset();
        // The jiggle's sound starts the audio manager on the engine's output.
        AudioManager::DestroyInstance();
        GameUIFixture::TearDown();
    }
    UISequence* Make(const char* name) { return UISequenceRegistry::GetInstance().CreateSequence(name); }
    // The action is filled in through its index, which is also returned so that a test can change
    // it further. With the default delay and time the callback runs on the first update after
    // Start.
    size_t AddCallback(UISequence* s, void (*f)(), float delay = 0, float time = 0) {
        const size_t i = s->AddAction(UISequenceActionType::Callback);
        s->GetAction(i).callback = Gantry::MakeDelegate(f);
        s->GetAction(i).delay = delay;
        s->GetAction(i).time = time;
        return i;
    }
};

TEST_F(UISequenceTest, DelayIsWaitedAndTheNextStepMovesOn) {
    UISequence* s = Make("DelayTest");
    AddCallback(s, &Count, 0.5f);
    s->Start();
    // The first 0.25 s is half of the 0.5 s delay and the second reaches it exactly; both values
    // are exact in binary, so rounding cannot hold the callback back. The end is noticed only on
    // the third update, when the index moves from 0 to 1.
    s->Update(0.25f);
    EXPECT_EQ(g_calls, 0);
    s->Update(0.25f);
    EXPECT_EQ(g_calls, 1);
    EXPECT_TRUE(s->IsRunning());
    s->Update(0.25f);
    EXPECT_FALSE(s->IsRunning());
    EXPECT_EQ(s->GetCurrentIndex(), 1u);

    // Start does not rewind; an empty running sequence takes a later action.
    s->Clear();
    s->Start();
    s->Update(0.1f);
    EXPECT_TRUE(s->IsRunning());
    AddCallback(s, &Count);
    s->Update(0.1f);
    EXPECT_EQ(g_calls, 2);
}

TEST_F(UISequenceTest, RemovingTheScreenDropsItsPendingCallback) {
    ui().DisplayScreen("AssignMusicians");
    UISequence* s = Make("AssignMusicians");
    AddCallback(s, &Count, 1.0f);
    s->Start();
    s->Update(0.5f);
    ui().RemoveScreen("AssignMusicians");
    // Another 2 s pass, while the callback had only 0.5 s left to wait, so a count of 0 means it
    // was dropped and is not merely late.
    for (int i = 0; i < 4; ++i) UISequence::UpdateAll(0.5f);
    EXPECT_EQ(g_calls, 0);
    EXPECT_FALSE(s->IsRunning());
}

UISequence* g_refilled = nullptr;
void Refill() {
    ++g_calls;
    // This empties the queue while its action 0 is still being performed; the new action then
    // takes the same slot 0.
    g_refilled->Clear();
    const size_t i = g_refilled->AddAction(UISequenceActionType::Callback);
    g_refilled->GetAction(i).callback = Gantry::MakeDelegate(&Count);
    g_refilled->Start();
}

TEST_F(UISequenceTest, ACallbackRefillingItsSequenceKeepsTheNewQueueIntact) {
    g_refilled = Make("Refill");
    AddCallback(g_refilled, &Refill);
    g_refilled->Start();
    g_refilled->Update(0.1f);
    EXPECT_EQ(g_calls, 1);
    // Were slot 0 marked as performed after the callback returned, the mark would land on the new
    // action and Count would never run.
    EXPECT_FALSE(g_refilled->GetAction(0).performed);
    g_refilled->Update(0.1f);
    EXPECT_EQ(g_calls, 2);  // the new action ran
}

TEST_F(UISequenceTest, ScenesActionsAndNeverEndingSteps) {
    Component* shop = ui().DisplayScreen("Shop");
    ASSERT_NE(shop, nullptr);
    Component* panel = shop->GetFirstChild();
    UISequence* s = Make("SceneSteps");
    size_t i = s->AddAction(UISequenceActionType::RunSceneAction);
    s->GetAction(i).SetComponent(panel);
    s->GetAction(i).sceneAction = MoveTo::Create(0.5f, {40, 30});
    s->GetAction(i).time = UISequenceAction::kUntilEnded;
    i = s->AddAction(UISequenceActionType::Disable);
    s->GetAction(i).SetComponent(panel);
    s->GetAction(i).time = UISequenceAction::kUntilEnded;
    s->Start();
    // Six rounds of 0.25 s make 1.5 s against a move of 0.5 s, enough for the move to end and the
    // sequence to reach the Disable at index 1. The sequence is updated first, so an action it
    // starts is already there when the manager updates in the same round.
    for (int k = 0; k < 6; ++k) {
        s->Update(0.25f);
        ActionManager::GetInstance().Update(0.25f);
    }
    EXPECT_FLOAT_EQ(panel->FindProperty<Gantry::Vector3>("position")->GetValue().x, 40);
    EXPECT_EQ(s->GetCurrentIndex(), 1u);  // a Disable waiting for its end never finishes
    EXPECT_FALSE(panel->FindProperty<bool>("enabled")->GetValue());
    EXPECT_TRUE(s->IsRunning());
}

std::vector<std::string> g_debug;
void CaptureDebug(const char* text) {
    g_debug.emplace_back(text);
}

TEST_F(UISequenceTest, UnknownTypesSaySoAndCountAsPerformed) {
    UISequence* s = Make("Unknown");
    s->AddAction(42);
    s->Start();
    g_debug.clear();
    // The sink is global, so it is swapped only around the one update and put back before any
    // check can leave the test.
    auto previous = Gantry::SetDebugSink(&CaptureDebug);
    s->Update(0.1f);
    Gantry::SetDebugSink(previous);
    ASSERT_EQ(g_debug.size(), 1u);
    EXPECT_EQ(g_debug[0], "Invalid animation type\n");
    // The first update reported the unknown type and this one moves past it, so a bad action does
    // not stall its sequence.
    s->Update(0.1f);
    EXPECT_FALSE(s->IsRunning());
}

TEST_F(UISequenceTest, AdapterPerComponentJiggleOnceAndDyingComponents) {
    Component* shop = ui().DisplayScreen("Shop");
    Component* panel = shop->GetFirstChild();
    auto first = ComponentNodeAdapter::GetForComponent(panel);
    EXPECT_EQ(ComponentNodeAdapter::GetForComponent(panel).Get(), first.Get());

    Action* jiggle = AnimateComponentJiggle(panel, 0);
    // A second request while the jiggle runs gives back the running action, so the count below
    // stays at 1.
    EXPECT_EQ(AnimateComponentJiggle(panel, 0), jiggle);
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(first.Get()), 1u);
    EXPECT_EQ(AnimateComponentJiggle(nullptr, 0), nullptr);

    // FadeOut keeps the colour and lowers its alpha; Hide turns enabled off.
    first->RunAction(FadeOut::Create(0));
    first->RunAction(Hide::Create());
    ActionManager::GetInstance().Update(0.1f);
    ActionManager::GetInstance().Update(0.1f);
    EXPECT_EQ(panel->FindProperty<Gantry::Colour>("colour")->GetValue().a, 0);
    EXPECT_FALSE(panel->FindProperty<bool>("enabled")->GetValue());

    // The component dies while its jiggle runs: the adapter stops and goes.
    Gantry::SmartPtr<SceneNode> keep(first.Get());
    first = nullptr;
    delete panel;
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(keep.Get()), 0u);
    for (int k = 0; k < 3; ++k) ActionManager::GetInstance().Update(0.1f);
    keep = nullptr;
    // With the test's last reference gone, anything else still holding the adapter would show up
    // in this count.
    EXPECT_EQ(ComponentNodeAdapter::GetLiveCount(), 0u);
}

}  // namespace

namespace {

class AdapterScreens : public GameUIFixture {
protected:
    void TearDown() override {
        ActionManager::GetInstance().Reset();
        GameUIFixture::TearDown();
    }
};

TEST_F(AdapterScreens, StoppingAScreensAnimationsLeavesOtherScreensRunning) {
    Component* buy = ui().DisplayScreen("Shop")->GetFirstChild();
    Component* list = ui().DisplayScreen("AssignMusicians")->GetFirstChild();
    auto shopAdapter = ComponentNodeAdapter::GetForComponent(buy);
    auto listAdapter = ComponentNodeAdapter::GetForComponent(list);
    // No update runs in this test, so the 5 s delays cannot finish by themselves and a count of 0
    // can come only from the stop.
    shopAdapter->RunAction(DelayTime::Create(5));
    listAdapter->RunAction(DelayTime::Create(5));
    ComponentNodeAdapter::StopAnimationsOfScreen("Shop");
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(shopAdapter.Get()), 0u);
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(listAdapter.Get()), 1u);
}

TEST_F(AdapterScreens, MoveToAndSetLayerLeavesADestroyedComponentAlone) {
    Component* panel = ui().DisplayScreen("Shop")->GetFirstChild();
    Component* buy = panel->GetFirstChild();
    Gantry::SmartPtr<SceneNode> node(new SceneNode());
    node->RunAction(MoveToAndSetLayer::Create(0.2f, {10, 10}, buy));
    ActionManager::GetInstance().Update(0.1f);
    // The component goes 0.1 s into a 0.2 s move. The action must neither touch it afterwards nor
    // give up the move, which still ends at x = 10.
    delete buy;
    for (int i = 0; i < 4; ++i) ActionManager::GetInstance().Update(0.1f);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 10);

    // The same move with its component left alive, which must end with the layer at -1.
    Gantry::SmartPtr<SceneNode> other(new SceneNode());
    other->RunAction(MoveToAndSetLayer::Create(0.2f, {10, 10}, panel));
    for (int i = 0; i < 4; ++i) ActionManager::GetInstance().Update(0.1f);
    EXPECT_EQ(panel->FindProperty<int32_t>("layer")->GetValue(), -1);
}

}  // namespace

}  // namespace Tunemoor
