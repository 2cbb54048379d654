#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Source/Game/UI/ComponentPicker.h"
#include "Source/Game/UI/GameUIDraw.h"
#include "tests/Source/Game/UI/GameUITestSupport.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"
#include "tests/testing/RecordingSpriteBatch.h"

namespace Tunemoor {

namespace {

struct SelectionLog {
    std::vector<int32_t> indices;
    void Changed(ComponentPicker*, int32_t index) { indices.push_back(index); }
};

class GamePicker : public GameWidgetFixture {
protected:
    void TearDown() override {
        Gantry::SpriteFrameCache::GetInstance().Clear();
        GameWidgetFixture::TearDown();
    }
    // A vertical picker 200 × 200 at the screen's corner with `count` items of 100.
    ComponentPicker* MakePicker(int count, Gantry::Testing::PropertyTexts properties = {}) {
        picker = Add<ComponentPicker>("ComponentPicker", "picker", 0, 0, 200, 200);
        picker->SetProperty<bool>("scrollVertically", true);
        for (auto& [name, text] : properties) Gantry::Testing::SetPropertyText(picker, name, text);
        for (int i = 0; i < count; ++i)
            picker->Items().push_back(
                tree.Add("ComponentVisual", "item", picker, {{"width", "200"}, {"height", "100"}}));
        picker->LayoutItems();
        picker->SelectionChanged.AddListener({&log, &SelectionLog::Changed});
        Load();
        return picker;
    }
    void ScrollTo(float offset) {
        picker->ScrollBy(offset - picker->GetScrollOffset());
        ui().Update(1.0f / 60.0f);
    }

    ComponentPicker* picker = nullptr;
    SelectionLog log;
};

TEST_F(GamePicker, CentreSelectionSetsTheExtentsAboutTheMiddleOnLoading) {
    MakePicker(3, {{"centerSelection", "True"}});
    EXPECT_FLOAT_EQ(picker->GetExtentsBegin(), 80.0f);
    EXPECT_FLOAT_EQ(picker->GetExtentsEnd(), 120.0f);
}

TEST_F(GamePicker, TheItemUnderTheMiddleIsSelectedAndAnnouncedOncePerChange) {
    MakePicker(3);
    struct Case {
        float offset;
        int32_t selected;
        bool firstOn;
    } cases[] = {
        {-30, 1, true},    // items at -30, 70, 170
        {-150, 2, false},  // the first item has left the picker
        {-300, 2, false},  // past the end: the last
        {150, 0, true},    // before the start: the first
        {0, 0, true},
    };
    std::vector<int32_t> expected;
    int32_t last = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ScrollTo(c.offset);
        ui().Update(1.0f / 60.0f);  // a frame without a change announces nothing
        EXPECT_EQ(picker->GetSelectedIndex(), c.selected);
        EXPECT_EQ(picker->Items()[0]->IsEnabled(), c.firstOn);
        if (c.selected != last) expected.push_back(c.selected);
        last = c.selected;
        EXPECT_EQ(log.indices, expected);
    }
}

TEST_F(GamePicker, DragsScrollUnlessPaged) {
    for (bool paged : {false, true}) {
        SCOPED_TRACE(paged);
        MakePicker(3, {{"isPaged", paged ? "True" : "False"}});
        Down(50, 150);
        EXPECT_EQ(picker->IsTouched(), !paged);
        Move(50, 100);
        Up(50, 100);
        EXPECT_FLOAT_EQ(picker->GetScrollOffset(), paged ? 0.0f : -50.0f);
        Gantry::Component* doomed = picker;
        ui().DestroyComponent(doomed);
    }
}

TEST_F(GamePicker, TheRightStripStepsByOneItemOrHoldsTheThumbWithoutScrolling) {
    // Thumb: total 300 + 0 + 200, length (200 - 70) × 0.4 = 52 from the top.
    MakePicker(3, {{"extentsEnd", "200"}});
    Gantry::UIRect thumb;
    ASSERT_TRUE(picker->GetThumbRect(thumb));
    EXPECT_FLOAT_EQ(thumb.y0, 0.0f);
    EXPECT_FLOAT_EQ(thumb.y1, 52.0f);
    EXPECT_FLOAT_EQ(thumb.x0, 174.0f);
    Down(180, 150);
    Up(180, 150);
    EXPECT_FLOAT_EQ(picker->GetScrollOffset(), -100.0f);
    ASSERT_TRUE(picker->GetThumbRect(thumb));
    Down(190, thumb.y0 + 5);
    EXPECT_TRUE(picker->IsThumbHeld());
    Move(190, thumb.y0 + 60);
    EXPECT_FLOAT_EQ(picker->GetScrollOffset(), -100.0f);
    Up(190, thumb.y0 + 60);
    EXPECT_FALSE(picker->IsThumbHeld());
}

// The thumb counts -1 as 0 only at the beginning: an end of -1 is -1 to the
// thumb, while the list itself still reads it as its height.
TEST_F(GamePicker, TheThumbTakesTheEndExtentAsWritten) {
    struct Case {
        const char* extentsBegin;
        const char* extentsEnd;
        float total;  // content 300 + begin + end
    } cases[] = {
        {"-1", "-1", 299.0f},
        {"-1", "200", 500.0f},
        {"20", "-1", 319.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extentsBegin) + " " + c.extentsEnd);
        MakePicker(3, {{"extentsBegin", c.extentsBegin}, {"extentsEnd", c.extentsEnd}});
        EXPECT_FLOAT_EQ(picker->GetExtentsEnd(), 200.0f);
        ScrollTo(-100.0f);
        const float begin = std::max(std::stof(c.extentsBegin), 0.0f);
        Gantry::UIRect thumb;
        ASSERT_TRUE(picker->GetThumbRect(thumb));
        EXPECT_FLOAT_EQ(thumb.y0, 200.0f * (begin + 100.0f) / c.total);
        EXPECT_FLOAT_EQ(thumb.y1 - thumb.y0, 130.0f * 200.0f / c.total);
        Gantry::Component* doomed = picker;
        ui().DestroyComponent(doomed);
    }
}

TEST_F(GamePicker, APickerShorterThanTheThumbsCapsKeepsItsStrip) {
    // 60 high: length (60 - 70) × 60 / 300 = -2, so no point is on the thumb
    // and a touch in the strip under its top steps one item on.
    MakePicker(3, {{"height", "60"}});
    Gantry::UIRect thumb;
    ASSERT_TRUE(picker->GetThumbRect(thumb));
    EXPECT_FLOAT_EQ(thumb.y0, 0.0f);
    EXPECT_FLOAT_EQ(thumb.y1, -2.0f);
    Down(190, 30);
    Up(190, 30);
    EXPECT_FALSE(picker->IsThumbHeld());
    EXPECT_FLOAT_EQ(picker->GetScrollOffset(), -100.0f);
}

TEST_F(GamePicker, NothingToScrollOverShowsNoThumbAndTakesNoStripTouch) {
    PutFrame("scroll_top.png", 10, 4);
    PutFrame("scroll_mid.png", 10, 1);
    PutFrame("scroll_btm.png", 10, 4);
    struct Case {
        int items;
        const char* extentsBegin;
        const char* extentsEnd;
        size_t quads;
        bool held;     // by a touch in the strip at y 100
        float offset;  // after that touch
    } cases[] = {
        // 0 / 0 gives the thumb no place: no thumb, and the strip takes no touch.
        {0, "0", "0", 0, false, 0.0f},     // content, begin and end all 0
        {3, "0", "-300", 0, false, 0.0f},  // the extents cancel the content
        // A total of 0 with the offset off the begin extent: the top at
        // infinity is brought back to 200 - 130, the thumb at the bottom.
        {3, "100", "-400", 3, true, 0.0f},
        // A negative total still gives a thumb by the lengths (here one with
        // no point on it, so the touch below its top steps one item on).
        {3, "0", "-400", 3, false, -100.0f},
        {3, "0", "200", 3, false, -100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extentsBegin) + " " + c.extentsEnd);
        MakePicker(c.items,
                   {{"scrollbar", "True"}, {"extentsBegin", c.extentsBegin}, {"extentsEnd", c.extentsEnd}});
        Gantry::UIRect thumb;
        EXPECT_EQ(picker->GetThumbRect(thumb), c.quads != 0);
        Down(190, 100);
        EXPECT_EQ(picker->IsThumbHeld(), c.held);
        Up(190, 100);
        EXPECT_FALSE(picker->IsThumbHeld());
        EXPECT_FLOAT_EQ(picker->GetScrollOffset(), c.offset);
        Gantry::Testing::RecordingSpriteBatch batch;
        picker->Draw();
        ASSERT_EQ(batch.calls.size(), c.quads);
        for (const auto& call : batch.calls) {
            EXPECT_TRUE(std::isfinite(call.centreY));
            EXPECT_EQ(call.blend, static_cast<int>(QuadBlend::Blended));
        }
        Gantry::Component* doomed = picker;
        ui().DestroyComponent(doomed);
    }
}

TEST_F(GamePicker, TheThumbDrawsInThreePartsPlacedByTheBarFrames) {
    PutFrame("scroll_top.png", 10, 4);
    PutFrame("scroll_mid.png", 8, 1);
    PutFrame("scroll_btm.png", 10, 6);
    PutFrame("scrollbartop.png", 20, 4);
    PutFrame("scrollbarmid.png", 18, 4);
    PutFrame("scrollbarbottom.png", 20, 4);
    // The thumb is laid out in the picker's own units from its corner: the
    // picker's scale does not enter.
    MakePicker(3, {{"scrollbar", "True"}, {"extentsEnd", "200"}, {"position", "100,50,0"}});
    for (float k : {1.0f, 0.5f}) {
        SCOPED_TRACE(k);
        picker->SetProperty<Gantry::Vector3>("scale", Gantry::Vector3{k, k, 1.0f});
        ui().Update(0.0f);
        Gantry::Testing::RecordingSpriteBatch batch;
        picker->Draw();
        ASSERT_EQ(batch.calls.size(), 3u);
        struct Expect {
            float x, y, w, h;
        } expected[] = {
            {200 - 20 + 5, 2, 10, -4},
            {200 - 18 + 4, 4 + 54 / 2.0f, 8, -54},
            {200 - 20 + 5, 4 + 52 + 2 + 3, 10, -6},
        };
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(batch.calls[i].centreX, 100 + expected[i].x);
            EXPECT_FLOAT_EQ(batch.calls[i].centreY, 50 + expected[i].y);
            EXPECT_FLOAT_EQ(batch.calls[i].width, expected[i].w);
            EXPECT_FLOAT_EQ(batch.calls[i].height, expected[i].h);
        }
    }
}

}  // namespace
}  // namespace Tunemoor
