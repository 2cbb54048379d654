/*
 * Runs the dialog queue on its Linux backend with no person at the screen. A replaceable responder
 * notes the title of each dialog as it is shown and answers with a button index, where -1 leaves
 * the dialog open. The tests then press buttons through PressButton and compare the titles shown,
 * the queue's front and count, and the callbacks that ran. The queue is a singleton and the
 * responder is global state, so the fixture sets and restores both around each test.
 */
#include "engine/platform/events/Dialog_Linux.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/app/SdlSystem.h"

namespace {

using Gantry::Dialog;
using Gantry::Dialog_Linux;
using Gantry::DialogCallback;
using Gantry::DialogManager;

// Global because AnswerDialog is passed as a plain function and cannot reach the fixture; SetUp
// resets both values.
std::vector<std::string> g_shown;
int32_t g_answer = -1;

int32_t AnswerDialog(const Dialog& dialog) {
    g_shown.push_back(dialog.GetTitle());
    return g_answer;
}

// Each entry joins the callback's name and the index it was given, so "second:1" proves both that
// the right callback ran and that it got the right button.
struct Presses {
    void First(int32_t index) { log.push_back("first:" + std::to_string(index)); }
    void Second(int32_t index) { log.push_back("second:" + std::to_string(index)); }
    void Third(int32_t index) { log.push_back("third:" + std::to_string(index)); }
    std::vector<std::string> log;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_shown.clear();
        g_answer = -1;
        previous = Dialog_Linux::SetResponder(&AnswerDialog);
    }
    void TearDown() override {
        // Drops dialogs a test left open, such as "front" in the Dismiss test, so that the next
        // test starts with an empty queue.
        DialogManager::GetInstance().Clear();
        Dialog_Linux::SetResponder(previous);
    }
    DialogManager& manager = DialogManager::GetInstance();
    Presses presses;
    Gantry::DialogResponder previous = nullptr;
};

TEST_F(DialogTest, QueueShowsOneAtATimeAndMovesOnWhenPressed) {
    // With the show flag set the caller gets null, because the dialog goes straight into the
    // queue.
    EXPECT_EQ(manager.ShowDialog1("A", "first", "OK", DialogCallback(&presses, &Presses::First), true),
              nullptr);
    manager.ShowDialog2("B", "second", "Yes", DialogCallback(&presses, &Presses::First), "No",
                        DialogCallback(&presses, &Presses::Second), true);
    // Both dialogs count as queued, but B has not reached the responder while A is still open.
    EXPECT_EQ(g_shown, std::vector<std::string>{"A"});
    EXPECT_EQ(manager.GetQueuedCount(), 2u);

    // One press runs A's callback, takes A off the queue and shows B.
    Dialog_Linux::PressButton(manager.GetFront(), 0);
    EXPECT_EQ(g_shown, (std::vector<std::string>{"A", "B"}));
    ASSERT_NE(manager.GetFront(), nullptr);
    EXPECT_EQ(manager.GetFront()->GetTitle(), "B");

    Dialog_Linux::PressButton(manager.GetFront(), 1);
    EXPECT_EQ(presses.log, (std::vector<std::string>{"first:0", "second:1"}));
    EXPECT_EQ(manager.GetFront(), nullptr);
}

TEST_F(DialogTest, ShowFlagDecidesWhetherTheCallerGetsTheDialog) {
    // With the flag off the dialog is built and returned, but neither queued nor shown until Show
    // is called.
    Dialog* two = manager.ShowDialog2("T", "m", "a", DialogCallback(), "b", DialogCallback(), false);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetButtonCount(), 2);
    EXPECT_EQ(two->GetCancelIndex(), 0);  // the first button cancels
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
    EXPECT_TRUE(g_shown.empty());

    Dialog* three = manager.ShowDialog3("T3", "m", "a", DialogCallback(&presses, &Presses::First), "b",
                                        DialogCallback(&presses, &Presses::Second), "c",
                                        DialogCallback(&presses, &Presses::Third), false);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetButtonText(2), "c");
    EXPECT_EQ(three->AddButton("d", DialogCallback()), 3);  // never more than three

    manager.Show(two);
    manager.Show(three);
    Dialog_Linux::PressButton(two, 0);  // no callback: only closes
    // Closing `two` brought `three` to the front, and index 2 is its third button. The log holds
    // "third:2" alone because `two` had no callback to record.
    Dialog_Linux::PressButton(manager.GetFront(), 2);
    EXPECT_EQ(presses.log, std::vector<std::string>{"third:2"});
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

TEST_F(DialogTest, DismissOfAWaitingDialogLeavesTheShownOneAlone) {
    Dialog* front = manager.Create("front", "", false);
    Dialog* waiting = manager.Create("waiting", "", false);
    manager.Show(front);
    manager.Show(waiting);
    // Dismiss only takes the dialog out of the queue; the object is still valid and is destroyed
    // separately on the next line.
    manager.Dismiss(waiting);
    waiting->Destroy();
    EXPECT_EQ(g_shown, std::vector<std::string>{"front"});
    EXPECT_EQ(manager.GetFront(), front);
    // Null is ignored by both calls, so the count stays at 1 for `front`.
    manager.Dismiss(nullptr);
    manager.Show(nullptr);
    EXPECT_EQ(manager.GetQueuedCount(), 1u);
}

TEST_F(DialogTest, ResponderAnswersAtOnceAndTheNextDialogFollows) {
    // Must be set before the dialogs are shown, since the responder is asked during the
    // ShowDialog2 call itself.
    g_answer = 1;
    manager.ShowDialog2("auto", "", "a", DialogCallback(&presses, &Presses::First), "b",
                        DialogCallback(&presses, &Presses::Second), true);
    manager.ShowDialog1("next", "", "ok", DialogCallback(&presses, &Presses::Third), true);
    // The single-button dialog has no index 1: pressing it only closes.
    EXPECT_EQ(presses.log, std::vector<std::string>{"second:1"});
    EXPECT_EQ(g_shown, (std::vector<std::string>{"auto", "next"}));
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

TEST_F(DialogTest, WithoutADisplayTheCancelButtonIsTaken) {
    // The outcome below depends on SDL failing to open a message box, which holds only without a
    // display.
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
        GTEST_SKIP() << "a display is present: a real message box would wait for a person";
    Gantry::InstallSdlSystem();
    Dialog_Linux::SetResponder(nullptr);  // SDL message box; the tests run without a display
    manager.ShowDialog2("sdl", "", "cancel", DialogCallback(&presses, &Presses::First), "other",
                        DialogCallback(&presses, &Presses::Second), true);
    // Button 0 is the cancel button of a two-button dialog, so its callback runs and the queue
    // empties without any press.
    EXPECT_EQ(presses.log, std::vector<std::string>{"first:0"});
    EXPECT_EQ(manager.GetQueuedCount(), 0u);
}

}  // namespace
