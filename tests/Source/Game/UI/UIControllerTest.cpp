/*
 * Builds a small tree of controllers whose hooks all write to one shared log, then compares that
 * log with the exact order expected. Every entry starts with the controller's own letter, so the
 * calls on parent and child can be read as one sequence. The fixture empties the log before each
 * test, and tests that push children first empty it again so that only the calls they are about
 * remain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/UI/UIController.h"

namespace Tunemoor {

namespace {

std::vector<std::string> g_log;

class Recorder : public UIController {
public:
    Recorder(const char* name, uint32_t code = 0) : UIController(code), name_(name) {}
    // Returns 7 so that a test can tell this result, handed on by PushChild, from the 1 given for
    // a child that is already open.
    int OnOpened() override {
        g_log.push_back(name_ + ".OnOpened");
        return 7;
    }
    void Build() override { g_log.push_back(name_ + ".Build"); }
    bool RequestClose() override {
        g_log.push_back(name_ + ".RequestClose");
        return UIController::RequestClose();
    }
    void OnChildOpening(UIController* c) override { g_log.push_back(name_ + ".Opening " + Name(c)); }
    // Looks the child up in the parent's list at the moment of the call, so the log shows that the
    // child is removed only after this hook.
    void OnChildClosing(UIController* c) override {
        g_log.push_back(name_ + ".Closing " + Name(c) + (Contains(c) ? " listed" : " gone"));
    }
    void OnChildClosed(UIController* c) override { g_log.push_back(name_ + ".Closed " + Name(c)); }
    void Update(float dt) override {
        g_log.push_back(name_ + ".Update");
        // Closes before the base update runs, which takes this controller out of the list its
        // parent is walking at that moment.
        if (closeOnUpdate) Close();
        UIController::Update(dt);
    }
    bool closeOnUpdate = false;

private:
    // The cast is unchecked, so every controller in these trees must be a Recorder.
    static std::string Name(UIController* c) { return static_cast<Recorder*>(c)->name_; }
    bool Contains(UIController* c) const {
        for (auto* child : GetChildren())
            if (child == c) return true;
        return false;
    }
    std::string name_;
};

class UIControllerTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    Recorder a{"A"}, b{"B", 0x2011}, c{"C"};
};

TEST_F(UIControllerTest, PushAndTwoStepCloseRunTheHooksInOrder) {
    EXPECT_EQ(a.PushChild(&b), 7);
    EXPECT_EQ(a.PushChild(&b), 1);  // already open: nothing runs
    b.RequestClose();
    b.FinishClose();
    b.FinishClose();
    EXPECT_EQ(a.PushChild(&b), 7);
    // The second opening has no B.Build, as a controller is built once, and A.Closed B appears
    // once although FinishClose ran twice.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"B.Build", "A.Opening B", "B.OnOpened", "B.RequestClose",
                                        "A.Closing B listed", "A.Closed B", "A.Opening B", "B.OnOpened"}));
    EXPECT_EQ(a.GetChildren().size(), 1u);
    // The closing flag stays until B pushes a child of its own.
    EXPECT_TRUE(b.IsOpen());
    EXPECT_TRUE(b.IsClosing());
    b.PushChild(&c);
    EXPECT_FALSE(b.IsClosing());
    EXPECT_EQ(b.GetName(), "Undefined");
}

TEST_F(UIControllerTest, APushReportsTheChildAsTheActiveController) {
    AnalyticsReporter::ResetForTests();
    AnalyticsReporter& reporter = AnalyticsReporter::GetInstance();
    a.PushChild(&b);
    EXPECT_EQ(reporter.GetBreadcrumb("active_ui_controller"), 0x2011);
    b.PushChild(&c);
    // C was made without a code, so its 0 replaces B's 0x2011.
    EXPECT_EQ(reporter.GetBreadcrumb("active_ui_controller"), 0);
    reporter.SetBreadcrumb("active_ui_controller", 5);
    a.PushChild(&b);  // already open: not reported again
    EXPECT_EQ(reporter.GetBreadcrumb("active_ui_controller"), 5);
    AnalyticsReporter::ResetForTests();
}

TEST_F(UIControllerTest, CloseAllChildrenClosesTheDeepestFirst) {
    a.PushChild(&b);
    b.PushChild(&c);
    g_log.clear();
    a.CloseAllChildren();
    // No Closed entries appear, because nothing here calls FinishClose.
    EXPECT_EQ(g_log, (std::vector<std::string>{"C.RequestClose", "B.Closing C listed", "B.RequestClose",
                                               "A.Closing B listed"}));
    EXPECT_TRUE(a.HasNoChildren());
    EXPECT_TRUE(b.HasNoChildren());
}

TEST_F(UIControllerTest, AChildClosingDuringItsUpdateDoesNotDerailTheWalk) {
    a.PushChild(&b);
    a.PushChild(&c);
    b.closeOnUpdate = true;
    g_log.clear();
    a.Update(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Update", "B.Update", "A.Closing B listed", "C.Update"}));
    EXPECT_EQ(a.GetChildren(), (std::vector<UIController*>{&c}));
}

TEST_F(UIControllerTest, DeletesThroughTheBase) {
    struct Owned : Recorder {
        explicit Owned(bool* flag) : Recorder("O"), flag_(flag) {}
        ~Owned() override { *flag_ = true; }
        bool* flag_;
    };
    bool destroyed = false;
    // The flag lives outside the object, so it can still tell that ~Owned ran; that needs a
    // virtual destructor in UIController.
    UIController* owned = new Owned(&destroyed);
    delete owned;
    EXPECT_TRUE(destroyed);
}

}  // namespace

}  // namespace Tunemoor
