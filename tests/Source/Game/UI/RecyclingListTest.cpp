/*
 * Drives a list that keeps row components just for what is in view, and checks which rows it asks
 * for and hands back, and how it drags, coasts and passes on taps. Row providers in the tests
 * create rows through the UI manager with the index as id, and record what happens to them. The
 * list is 300 high; content y is 0 at the top and falls as it scrolls down. A manual clock moves
 * in step with the UI updates, except where a test separates the two to control release timing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Source/Game/UI/ComponentRecyclingList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/GameComponents.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetRegistration.h"
#include "tests/engine/ui/UIInputSupport.h"
#include "tests/testing/ManualClock.h"

namespace Tunemoor {

namespace {

using Gantry::Component;
using Gantry::ComponentVisual;

constexpr float kFrame = 1.0f / 60.0f;

// Rows of one height; a row can be given a wrong id on purpose.
class Rows : public RecyclingListRowProvider {
public:
    Rows(int32_t count, float height) : count_(count), height_(height) {}
    int32_t GetRowCount() override { return count_; }
    // The list finds a row's index again by parsing its id, so the id must be the plain decimal
    // index; wrongId breaks that for one row. A row that leaves the view comes back through
    // ReleaseRow.
    Component* CreateRow(int32_t index) override {
        created.push_back(index);
        Component* row = Gantry::UIManager::GetInstance().CreateComponent("ComponentVisual");
        std::string id = index == wrongId ? "row" + std::to_string(index) : std::to_string(index);
        row->SetId(id.c_str());
        static_cast<ComponentVisual*>(row)->SetSize(100.0f, height_);
        return row;
    }
    void ReleaseRow(Component* row) override {
        released.push_back(row->GetId().CStr());
        Gantry::UIManager::GetInstance().DestroyComponent(row);
    }
    float GetRowHeight(int32_t) override { return height_; }

    std::vector<int32_t> created;
    std::vector<std::string> released;
    int32_t wrongId = -1;

private:
    int32_t count_;
    float height_;
};

std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> out;
    for (int32_t i = from; i <= to; ++i) out.push_back(i);
    return out;
}

class RecyclingList : public ::testing::Test {
protected:
    void SetUp() override {
        Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
        ui.ResetForTests();
        Gantry::RegisterWidgetComponents();
        ui.SetGameComponentRegistration(Gantry::Delegate<void()>(&RegisterGameComponents));
        Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
        Gantry::UISettings settings;
        settings.loadDefaultTextures = 0;
        settings.designWidth = 960;
        settings.designHeight = 640;
        ui.Init(settings, "~base");
        Gantry::InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
        screen = ui.CreateComponent("ComponentScreen");
        screen->SetId("s");
        screen->SetProperty<bool>("inputEnabled", true);
        ui.GetRoot()->AddChild(screen);
        list = static_cast<ComponentRecyclingList*>(ui.CreateComponent("ComponentRecyclingList"));
        list->SetId("list");
        list->SetProperty<bool>("inputEnabled", true);
        list->SetSize(200.0f, 300.0f);
        screen->AddChild(list);
        list->InvalidateLayout();
        screen->FinishLoading();
        // Hit tests need the first frame's geometry.
        Step();
    }
    void TearDown() override { Gantry::UIManager::GetInstance().ResetForTests(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.AdvanceSeconds(kFrame);
            Gantry::UIManager::GetInstance().Update(kFrame);
        }
    }
    void Pass(float x, float y, uint32_t type, float value = 1.0f) {
        using namespace Gantry;
        UIManager& ui = UIManager::GetInstance();
        ui.BeginInput();
        ui.HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisX, x / 960.0f));
        ui.HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisY, y / 640.0f));
        // Type 0 sends the position alone, which is how Move drags without a new button event.
        if (type) ui.HandleInputEvent(UITest::MakeEvent(type, kInputMouseButton1, value));
        ui.EndInput();
    }
    void Down(float x, float y) { Pass(x, y, Gantry::kInputButton | Gantry::kInputPressed); }
    void Move(float x, float y) { Pass(x, y, 0); }
    void Up(float x, float y) { Pass(x, y, Gantry::kInputButton | Gantry::kInputReleased, 0.0f); }
    Gantry::Vector2 Content() { return list->GetContentPosition(); }
    std::vector<int32_t> Shown() {
        std::vector<int32_t> out;
        for (Component* c = list->GetScrollableSpace()->GetFirstChild(); c; c = c->GetNextSibling())
            out.push_back(ParseRowIndex(c->GetId()));
        // Child order need not be index order, so the result is sorted before it is compared with
        // a Range.
        std::sort(out.begin(), out.end());
        return out;
    }
    // A list of 100 rows of 50, laid out once at the top.
    void Fill(Rows& rows) {
        list->SetRowProvider(&rows);
        list->LayoutRows();
    }

    Gantry::Testing::ScopedManualClock clock;
    Component* screen = nullptr;
    ComponentRecyclingList* list = nullptr;
};

}  // namespace

TEST_F(RecyclingList, RowIdsAreReadInTheirDecimalFormOnly) {
    // Just the form std::to_string writes is accepted: 007 has leading zeros, and 99999999999 is
    // above the int32_t limit of 2147483647.
    struct Case {
        const char* id;
        int32_t index;
    } cases[] = {{"0", 0}, {"7", 7},   {"123", 123}, {"007", -1},
                 {"", -1}, {"-1", -1}, {"1a", -1},   {"99999999999", -1}};
    for (const Case& c : cases) EXPECT_EQ(ParseRowIndex(Gantry::AsciiString(c.id)), c.index) << c.id;
}

TEST_F(RecyclingList, OnlyRowsInViewExistAndRowsThatLeaveAreHandedBack) {
    Rows rows(100, 50);
    Fill(rows);
    // The view covers 0 to 300 and a row that merely touches an edge counts: row 6 starts at
    // exactly 300, giving seven rows.
    EXPECT_EQ(rows.created, Range(0, 6));
    EXPECT_EQ(list->GetScrollableSpace()->GetHeight(), 5000.0f);
    EXPECT_EQ(list->GetScrollableSpace()->GetWidth(), 100.0f);
    list->SetContentPosition({0, -50});
    list->LayoutRows();
    // Now the view is 50 to 350: row 0 ends at 50 and row 7 starts at 350, so both touch it and
    // are present.
    EXPECT_EQ(Shown(), Range(0, 7));
    EXPECT_TRUE(rows.released.empty());
    list->SetContentPosition({0, -51});
    list->LayoutRows();
    // One unit further, row 0 ends above the view's top at 51 and is released, while row 7 is kept
    // and not created twice.
    EXPECT_EQ(rows.released, (std::vector<std::string>{"0"}));
    EXPECT_EQ(Shown(), Range(1, 7));
    EXPECT_EQ(rows.created, Range(0, 7));
}

TEST_F(RecyclingList, ARowWithAWrongIdIsMadeAgain) {
    Rows rows(100, 50);
    rows.wrongId = 3;
    Fill(rows);
    // The second layout reads row3 as -1, finds no row 3 and creates it again, while row 2 is
    // recognised and kept.
    list->LayoutRows();
    EXPECT_EQ(std::count(rows.created.begin(), rows.created.end(), 3), 2);
    EXPECT_EQ(std::count(rows.created.begin(), rows.created.end(), 2), 1);
}

TEST_F(RecyclingList, AProviderThatGoesIsDropped) {
    auto rows = std::make_unique<Rows>(100, 50);
    Fill(*rows);
    EXPECT_EQ(list->GetRowProvider(), rows.get());
    // The list must notice by itself that its provider is gone; a plain pointer kept from before
    // would now dangle.
    rows.reset();
    EXPECT_EQ(list->GetRowProvider(), nullptr);
    list->SetContentPosition({0, -500});
    list->LayoutRows();  // nothing to ask: no crash, nothing changes
    Step();
}

TEST_F(RecyclingList, TheFingerIsFollowedFromFiveUnitsOnAlongAllowedAxesOnly) {
    struct Case {
        float dx, dy;
        // Four units is below the drag threshold; five moves the content by the full 5, with
        // nothing taken off. Sideways movement is ignored. Pulling 40 down from the top goes past
        // the end and is halved to 20, while 120 up stays in range and is followed in full.
        float contentY;
    } cases[] = {{0, -4, 0}, {0, -5, -5}, {50, 0, 0}, {0, 40, 20}, {0, -120, -120}};
    for (const Case& c : cases) {
        Rows rows(100, 50);
        Fill(rows);
        Down(100, 100);
        Move(100 + c.dx, 100 + c.dy);
        Step();
        EXPECT_FLOAT_EQ(Content().y, c.contentY) << c.dx << "," << c.dy;
        EXPECT_EQ(Content().x, 0.0f);
        Up(100 + c.dx, 100 + c.dy);
        Step();
        // The provider is local to the loop body, so the list lets go of it here, and the next
        // case starts from the top again.
        list->SetRowProvider(nullptr);
        list->SetContentPosition({0, 0});
    }
}

TEST_F(RecyclingList, OnlyAQuickReleaseCoasts) {
    struct Case {
        double wait;
        bool coasts;
    } cases[] = {{0.2, false}, {0.1, true}};
    for (const Case& c : cases) {
        Rows rows(100, 50);
        Fill(rows);
        Down(100, 200);
        // Eight frames: the velocity sample taken at the press stays.
        for (int i = 1; i <= 8; ++i) {
            Move(100, 200 - 10.0f * i);
            Step();
        }
        // The finger rests for this long before it lifts: 0.1 seconds keeps the fling, 0.2 seconds
        // loses it.
        clock.AdvanceSeconds(c.wait);
        Up(100, 100);
        EXPECT_EQ(list->IsCoasting(), c.coasts) << c.wait;
        float at = Content().y;
        Step();
        EXPECT_EQ(Content().y != at, c.coasts) << c.wait;
        list->SetRowProvider(nullptr);
    }
}

TEST_F(RecyclingList, ASlowReleasePastAnEndStaysThere) {
    Rows rows(100, 50);
    Fill(rows);
    Down(100, 100);
    Move(100, 140);
    Step();
    // The pause rules out a fling, so the pull of 40, halved to 20, stays: content that is not
    // coasting is not brought back.
    clock.AdvanceSeconds(0.2);
    Up(100, 140);
    Step(10);
    EXPECT_FALSE(list->IsCoasting());
    EXPECT_FLOAT_EQ(Content().y, 20.0f);
}

TEST_F(RecyclingList, AReleaseAtTheMomentOfItsSampleDoesNotFling) {
    Rows rows(100, 50);
    Fill(rows);
    Down(100, 200);
    Move(100, 150);
    // No time passes between press and release, so a speed computed as distance over time would
    // divide by zero; the list must end up with a finite velocity and no coast.
    Gantry::UIManager::GetInstance().Update(kFrame);  // the clock stands still
    Up(100, 150);
    EXPECT_FALSE(list->IsCoasting());
    EXPECT_TRUE(std::isfinite(list->GetCoastVelocity().y));
    EXPECT_FLOAT_EQ(Content().y, -50.0f);
}

TEST_F(RecyclingList, CoastingLosesFivePercentAStepAndIsBrakedThenReturnedPastAnEnd) {
    Rows rows(100, 50);
    Fill(rows);
    list->SetContentPosition({0, -1000});
    // Velocity is in units a step. The lower limit is 300 - 100 * 50 = -4700, where the last row
    // meets the bottom of the view.
    list->StartCoast({0, -10}, {0, -4700}, {0, 0});
    std::vector<float> moves;
    for (int i = 0; i < 3; ++i) {
        float at = Content().y;
        Step();
        moves.push_back(Content().y - at);
    }
    // A step moves first and then keeps 95 % of the velocity: 10, 9.5, 9.025.
    EXPECT_NEAR(moves[0], -10.0f, 1e-3f);
    EXPECT_NEAR(moves[1], -9.5f, 1e-3f);
    EXPECT_NEAR(moves[2], -9.025f, 1e-3f);

    // Past the top: 3 % of the overshoot brakes while heading out, then 8 %
    // of what remains brings it back.
    list->SetContentPosition({0, 0});
    list->StartCoast({0, 10}, {0, -4700}, {0, 0});
    Step();
    EXPECT_FLOAT_EQ(Content().y, 10.0f);
    // After the move to 10, the velocity loses 5 % to become 9.5, then 3 % of the overshoot of 10,
    // leaving 9.2.
    EXPECT_FLOAT_EQ(list->GetCoastVelocity().y, 9.5f - 0.3f);
    int turned = 0;
    for (int i = 0; i < 200 && !turned; ++i) {
        Step();
        if (list->GetCoastVelocity().y < 0.0f) turned = i;
    }
    ASSERT_GT(turned, 0);
    for (int i = 0; i < 3; ++i) {
        Step();
        // On the way back the velocity follows from the distance left: 10 units out would give
        // -0.8.
        EXPECT_NEAR(list->GetCoastVelocity().y, 0.08f * -Content().y, 1e-4f) << i;
    }
    Step(300);
    EXPECT_NEAR(Content().y, 0.0f, 0.01f);
}

}  // namespace Tunemoor

namespace Tunemoor {

namespace {

// Rows that are list items, each tap noted by the row's id.
class ItemRows : public Rows {
public:
    ItemRows() : Rows(20, 50) {}
    // Replaces row creation alone, so created stays empty here; releasing still goes through Rows.
    Component* CreateRow(int32_t index) override {
        Component* row = Gantry::UIManager::GetInstance().CreateComponent("ComponentVEKListItem");
        row->SetId(std::to_string(index).c_str());
        static_cast<ComponentVisual*>(row)->SetSize(100.0f, 50.0f);
        auto* item = static_cast<ComponentVEKListItem*>(row);
        item->Tapped.AddListener(GuardedEvent<ComponentVEKListItem*, const Gantry::Vector2&, bool&>::Listener(
            this, &ItemRows::OnTapped));
        return row;
    }
    void OnTapped(ComponentVEKListItem* item, const Gantry::Vector2&, bool&) {
        tapped.push_back(item->GetId().CStr());
    }

    std::vector<std::string> tapped;
};

}  // namespace

// A release without a drag is a tap on the row under the finger; a drag or
// a hidden row taps nothing.
TEST_F(RecyclingList, ATapReachesTheRowUnderTheFingerOnly) {
    ItemRows rows;
    Fill(rows);
    Step();
    Down(50, 125);  // the third row: 100..150
    Step();
    Up(50, 125);
    Step();
    EXPECT_EQ(rows.tapped, std::vector<std::string>{"2"});

    Down(50, 125);
    // The finger moves 35 units, past the drag threshold of 5, so the release is not a tap.
    Move(50, 160);
    Step();
    Up(50, 160);
    Step();
    EXPECT_EQ(rows.tapped.size(), 1u) << "a drag is no tap";

    // The drag can leave the content shifted; back at 0, a touch at y 25 falls on row 0.
    list->SetContentPosition({0, 0});
    Step();
    Component* first = list->GetScrollableSpace()->FindChild("0");
    ASSERT_NE(first, nullptr);
    first->SetEnabled(false);
    Down(50, 25);
    Step();
    Up(50, 25);
    Step();
    EXPECT_EQ(rows.tapped.size(), 1u) << "a hidden row takes no tap";
    list->SetRowProvider(nullptr);
}

}  // namespace Tunemoor
