// Layout of the shipped screens: a finger on any spot of the hub reaches one
// button only, with the menu slider shut and with it open; every text box is
// tall enough for the lines it may hold and says where its lines go across.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BundleSupport.h"
#include "Source/Game/UI/GameUIStartup.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/StringTable.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"

using namespace Gantry;

namespace {

struct Rect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool Overlaps(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct Tappable {
    std::string path;
    Rect rect;
};

template <typename T>
bool FirstValue(const ComponentDefinition& node, const char* name, T* out) {
    const auto* values = node.FindValues<T>(name);
    if (values == nullptr || values->GetValueCount() == 0) return false;
    bool taken = false;
    values->ForEachValue([&](const SkuEntry*, const T& v) {
        if (!taken) *out = v;
        taken = true;
    });
    return taken;
}

bool IsButtonType(const char* typeName) {
    for (ComponentTypeDefinition* t = UIManager::GetInstance().GetComponentTypeDefinition(typeName); t;
         t = t->baseDefinition)
        if (std::string(t->GetName().CStr()).rfind("ComponentButton", 0) == 0) return true;
    return false;
}

// Buttons of the subtree that show while the subtree does: a part switched
// off in the file (a prototype, a popup) is shown by code at its own time,
// and `openSubtree` names the one such part to take in anyway.
void CollectTappables(const ComponentDefinition& node, const std::string& path, float x, float y,
                      const std::string& openSubtree, std::vector<Tappable>& out) {
    for (const auto& child : node.children) {
        const std::string at = path + "." + child->id.CStr();
        bool enabled = true;
        FirstValue<bool>(*child, "enabled", &enabled);
        if (!enabled && at != openSubtree) continue;
        Vector3 position{0.0f, 0.0f, 0.0f}, origin{0.0f, 0.0f, 0.0f};
        float width = 0.0f, height = 0.0f;
        bool fromCentre = false;
        FirstValue<Vector3>(*child, "position", &position);
        FirstValue<Vector3>(*child, "origin", &origin);
        FirstValue<float>(*child, "width", &width);
        FirstValue<float>(*child, "height", &height);
        FirstValue<bool>(*child, "originFromCenter", &fromCentre);
        if (fromCentre) origin.x += width / 2.0f, origin.y += height / 2.0f;
        const float left = x + position.x - origin.x, top = y + position.y - origin.y;
        bool input = true;
        FirstValue<bool>(*child, "inputEnabled", &input);
        if (input && width > 0.0f && height > 0.0f && IsButtonType(child->typeName.CStr()))
            out.push_back({at, {left, top, left + width, top + height}});
        CollectTappables(*child, at, left, top, openSubtree, out);
    }
}

class HubLayout : public DataChecks::HeadlessUITest {
protected:
    std::vector<Tappable> HubTappables(const std::string& openSubtree) {
        std::vector<Tappable> all;
        for (const char* screen : {"mainscreen", "PlayerAttributes"}) {
            std::unique_ptr<ComponentDefinition> root = DataChecks::LoadScreenDefinition(screen);
            EXPECT_TRUE(root != nullptr) << screen;
            if (root) CollectTappables(*root, std::string(".") + screen, 0.0f, 0.0f, openSubtree, all);
        }
        return all;
    }
};

void ExpectNoOverlap(const std::vector<Tappable>& buttons) {
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            // A button over its own parent button is one button to the finger.
            if (buttons[j].path.rfind(buttons[i].path + ".", 0) == 0) continue;
            EXPECT_FALSE(buttons[i].rect.Overlaps(buttons[j].rect))
                << buttons[i].path << " and " << buttons[j].path;
        }
}

TEST_F(HubLayout, NoTwoButtonsShareASpot) {
    const std::vector<Tappable> shut = HubTappables("");
    // The record button and the home tab are both there.
    bool record = false, tab = false;
    for (const Tappable& t : shut) {
        record = record || t.path.find("RecordButton") != std::string::npos;
        tab = tab || t.path.find("HomeButtonTab") != std::string::npos;
    }
    EXPECT_TRUE(record && tab);
    ExpectNoOverlap(shut);
    // The open slider slides in beside the hub it moves aside; its dismiss
    // area is no button and lies under everything on purpose.
    ExpectNoOverlap(HubTappables(".mainscreen.SliderMenu"));
}

bool IsTextType(const char* typeName) {
    for (ComponentTypeDefinition* t = UIManager::GetInstance().GetComponentTypeDefinition(typeName); t;
         t = t->baseDefinition)
        if (t->GetName() == "ComponentText") return true;
    return false;
}

// Sizes are points at the font resolution: the pixels one em of a size covers.
float EmPixels(float size) {
    const FontManager& fonts = FontManager::GetInstance();
    return size * fonts.GetSizeFactor() * float(fonts.GetResolution()) / kPointsPerInch;
}

// The first line takes its em, each further one the line advance (its size
// plus the spacing); a box shorter than that clips its letters, and an advance
// short of the em puts tall letters of one line into the line above.
void CheckTextBoxes(const ComponentDefinition& node, const std::string& path,
                    std::vector<std::string>& short_, size_t& sized) {
    for (const auto& child : node.children) {
        const std::string at = path + "." + child->id.CStr();
        float height = 0.0f, size = 1.0f;
        int32_t maxLines = 1, spacing = 1, top = 0, bottom = 0;
        FirstValue<float>(*child, "height", &height);
        if (height > 0.0f && IsTextType(child->typeName.CStr())) {
            if (FirstValue<float>(*child, "fontSize", &size)) ++sized;
            FirstValue<int32_t>(*child, "maxLines", &maxLines);
            FirstValue<int32_t>(*child, "verticalSpacing", &spacing);
            FirstValue<int32_t>(*child, "marginsTop", &top);
            FirstValue<int32_t>(*child, "marginsBottom", &bottom);
            const float em = EmPixels(size);
            const int32_t lines = std::max(maxLines, 1);
            const float advance = std::trunc(LineAdvance(size, size, float(spacing)));
            const float needed = em + float(lines - 1) * advance;
            if (needed > height - float(top + bottom) + 0.5f)
                short_.push_back(at + " needs " + std::to_string(needed) + " of " + std::to_string(height));
            if (lines > 1 && advance + 0.5f < em)
                short_.push_back(at + " stacks its lines " + std::to_string(advance) + " apart, its em is " +
                                 std::to_string(em));
        }
        CheckTextBoxes(*child, at, short_, sized);
    }
}

TEST_F(HubLayout, EveryTextBoxHoldsItsLines) {
    std::vector<std::string> short_;
    size_t screens = 0, sized = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(DataChecks::StageDir() + "/xml/ui/screens")) {
        if (entry.path().extension() != ".uiscreen") continue;
        std::unique_ptr<ComponentDefinition> root =
            DataChecks::LoadScreenDefinition(entry.path().stem().string());
        ASSERT_TRUE(root != nullptr) << entry.path();
        CheckTextBoxes(*root, entry.path().stem().string(), short_, sized);
        ++screens;
    }
    EXPECT_GT(screens, 10u);
    EXPECT_GT(sized, 100u);  // the sizes were read
    for (const std::string& s : short_) ADD_FAILURE() << s;
}

// A button's label is laid out as the text component lays it out: wrapped at
// the box's width less its margins, in the UI's font at the label's size. A
// label that must cut a word, or needs more lines than it may show, runs
// over its button (the band picker's RANDOM did).
struct LabelFit {
    Font& font;
    const StringTable& table;
    std::vector<std::string> over;
    size_t measured = 0;

    void Check(const ComponentDefinition& node, const std::string& path, bool inButton) {
        for (const auto& child : node.children) {
            const std::string at = path + "." + child->id.CStr();
            const bool button = inButton || IsButtonType(child->typeName.CStr());
            if (button && IsTextType(child->typeName.CStr())) CheckLabel(*child, at);
            Check(*child, at, button);
        }
    }

    void CheckLabel(const ComponentDefinition& label, const std::string& at) {
        AsciiString text;
        bool localised = false;
        float width = 0.0f, size = 1.0f;
        int32_t maxLines = 1, spacing = 1, left = 0, right = 0;
        FirstValue<AsciiString>(label, "text", &text);
        FirstValue<bool>(label, "localiseText", &localised);
        FirstValue<float>(label, "width", &width);
        FirstValue<float>(label, "fontSize", &size);
        FirstValue<int32_t>(label, "maxLines", &maxLines);
        FirstValue<int32_t>(label, "horizontalSpacing", &spacing);
        FirstValue<int32_t>(label, "marginsLeft", &left);
        FirstValue<int32_t>(label, "marginsRight", &right);
        std::string shown = text.CStr();
        if (localised) {
            const StringTable::KeyEntry* key = table.Find(text.CStr());
            const StringTable::TextEntry* entry = key != nullptr ? table.GetText(key) : nullptr;
            if (entry == nullptr || entry->text == nullptr) return;  // the translation checks report it
            shown = entry->text;
        }
        // Texts the code fills in, and boxes sized by the code, are the screens' own tests'.
        if (shown.empty() || width <= 0.0f) return;
        ++measured;
        const float across = width - float(left + right);
        if (Fits(shown, size, spacing, across, maxLines)) return;
        float fitting = size;
        while (fitting > 1.0f && !Fits(shown, fitting, spacing, across, maxLines)) fitting -= 1.0f;
        over.push_back(at + ": \"" + shown + "\" at size " + std::to_string(size) + " in " +
                       std::to_string(across) + " across; fits at " + std::to_string(fitting));
    }

    bool Fits(const std::string& text, float size, int32_t spacing, float across, int32_t maxLines) {
        std::vector<AsciiString> lines;
        std::vector<int> starts;
        const bool cut = WrapText(font, size, text.c_str(), spacing, across, lines, starts);
        return !cut && lines.size() <= size_t(std::max(maxLines, 1));
    }
};

TEST_F(HubLayout, EveryButtonLabelFitsItsButton) {
    ASSERT_TRUE(FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
    Font* font = FontManager::GetInstance().GetOrCreateFont(Tunemoor::GameUIStartup::kDefaultFont);
    ASSERT_TRUE(font != nullptr && font->IsLoaded());
    StringTable table;
    ASSERT_TRUE(table.Load("stringtables", "translations", "english_us", "english_us"));
    LabelFit fit{*font, table, {}, 0};
    for (const auto& entry :
         std::filesystem::directory_iterator(DataChecks::StageDir() + "/xml/ui/screens")) {
        if (entry.path().extension() != ".uiscreen") continue;
        std::unique_ptr<ComponentDefinition> root =
            DataChecks::LoadScreenDefinition(entry.path().stem().string());
        ASSERT_TRUE(root != nullptr) << entry.path();
        fit.Check(*root, entry.path().stem().string(), false);
    }
    FontManager::GetInstance().Shutdown();
    EXPECT_GT(fit.measured, 50u);  // the labels were read
    for (const std::string& o : fit.over) ADD_FAILURE() << o;
}

// The hub's four counters: each figure, at its widest, lies inside the dark
// plate it is drawn on (its text box is the plate), and the "+" that opens
// the store stands apart from the plate and inside the capsule. The cash
// figure ran past its plate and the pluses touched the plates.
Rect BoxOf(const ComponentDefinition& node, float x, float y) {
    Vector3 position{0.0f, 0.0f, 0.0f};
    float width = 0.0f, height = 0.0f;
    FirstValue<Vector3>(node, "position", &position);
    FirstValue<float>(node, "width", &width);
    FirstValue<float>(node, "height", &height);
    return {x + position.x, y + position.y, x + position.x + width, y + position.y + height};
}

const ComponentDefinition* ChildById(const ComponentDefinition& node, const char* id) {
    for (const auto& child : node.children)
        if (std::string(child->id.CStr()) == id) return child.get();
    return nullptr;
}

TEST_F(HubLayout, EveryCounterFigureStaysOnItsPlateClearOfItsPlus) {
    // Each counter shows seven figures whole (cash and fame reach the
    // millions the store's dearest items ask for), in the widest digit.
    struct Counter {
        const char* button;
        const char* text;
    };
    const Counter counters[] = {{"FameButton", "FameText"},
                                {"CashButton", "CashText"},
                                {"InspiradoButton", "InspiradoText"},
                                {"EnergyDrinkCounter", "EnergyDrinkText"}};
    constexpr size_t kFigures = 7;
    constexpr float kPlusGap = 6.0f;  // the least room between a plate and its plus
    ASSERT_TRUE(FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
    Font* font = FontManager::GetInstance().GetOrCreateFont(Tunemoor::GameUIStartup::kDefaultFont);
    ASSERT_TRUE(font != nullptr && font->IsLoaded());
    std::unique_ptr<ComponentDefinition> root = DataChecks::LoadScreenDefinition("PlayerAttributes");
    ASSERT_TRUE(root != nullptr);
    const ComponentDefinition* buckets = ChildById(*root, "BucketsContainer");
    ASSERT_NE(buckets, nullptr);
    for (const Counter& c : counters) {
        SCOPED_TRACE(c.button);
        const ComponentDefinition* button = ChildById(*buckets, c.button);
        ASSERT_NE(button, nullptr);
        const ComponentDefinition* plate = ChildById(*button, "ValuePlate");
        const ComponentDefinition* text = ChildById(*button, c.text);
        const ComponentDefinition* plus = ChildById(*button, "Plus");
        ASSERT_TRUE(plate != nullptr && text != nullptr && plus != nullptr);
        const Rect capsule = BoxOf(*button, 0.0f, 0.0f);
        const Rect plateBox = BoxOf(*plate, capsule.left, capsule.top);
        const Rect textBox = BoxOf(*text, capsule.left, capsule.top);
        const Rect plusBox = BoxOf(*plus, capsule.left, capsule.top);
        float size = 1.0f;
        int32_t spacing = 0, left = 0, right = 0;
        FirstValue<float>(*text, "fontSize", &size);
        FirstValue<int32_t>(*text, "horizontalSpacing", &spacing);
        FirstValue<int32_t>(*text, "marginsLeft", &left);
        FirstValue<int32_t>(*text, "marginsRight", &right);
        EXPECT_TRUE(textBox.left >= plateBox.left && textBox.right <= plateBox.right)
            << "the text box " << textBox.left << ".." << textBox.right << " leaves its plate "
            << plateBox.left << ".." << plateBox.right;
        float width = 0.0f;
        std::string widest;
        for (char digit = '0'; digit <= '9'; ++digit) {
            AsciiString line(std::string(kFigures, digit).c_str()), rest;
            float across = 0.0f;
            bool forced = false;
            int count = 0;
            TakeLine(*font, line, rest, size, spacing, -1.0f, &across, &forced, &count);
            if (across > width) width = across, widest = std::string(kFigures, digit);
        }
        EXPECT_LE(width, textBox.right - textBox.left - float(left + right))
            << "\"" << widest << "\" at size " << size << " is " << width << " wide and runs past its box";
        EXPECT_GE(plusBox.left, std::max(plateBox.right, textBox.right) + kPlusGap)
            << "the plus touches the counter";
        EXPECT_LE(plusBox.right, capsule.right) << "the plus leaves the capsule";
        EXPECT_GE(plusBox.top, capsule.top);
        EXPECT_LE(plusBox.bottom, capsule.bottom);
    }
    FontManager::GetInstance().Shutdown();
}

// Every counter says what it counts with an icon of its own on the capsule,
// left of its plate: the fans and inspirado counters once showed a bare plate.
TEST_F(HubLayout, EveryCounterShowsItsIconBesideItsPlate) {
    std::unique_ptr<ComponentDefinition> root = DataChecks::LoadScreenDefinition("PlayerAttributes");
    ASSERT_TRUE(root != nullptr);
    const ComponentDefinition* buckets = ChildById(*root, "BucketsContainer");
    ASSERT_NE(buckets, nullptr);
    for (const char* name : {"FameButton", "CashButton", "InspiradoButton", "EnergyDrinkCounter"}) {
        SCOPED_TRACE(name);
        const ComponentDefinition* button = ChildById(*buckets, name);
        ASSERT_NE(button, nullptr);
        const ComponentDefinition* icon = ChildById(*button, "Icon");
        const ComponentDefinition* plate = ChildById(*button, "ValuePlate");
        ASSERT_NE(icon, nullptr) << "the counter has no icon";
        ASSERT_NE(plate, nullptr);
        AsciiString frame;
        EXPECT_TRUE(FirstValue<AsciiString>(*icon, "SpriteFrameName", &frame) && frame.Length() > 0)
            << "the icon has no picture";
        const Rect capsule = BoxOf(*button, 0.0f, 0.0f);
        const Rect iconBox = BoxOf(*icon, capsule.left, capsule.top);
        const Rect plateBox = BoxOf(*plate, capsule.left, capsule.top);
        EXPECT_LE(iconBox.right, plateBox.left) << "the icon lies under the plate";
        EXPECT_GE(iconBox.left, capsule.left);
        EXPECT_GE(iconBox.top, capsule.top);
        EXPECT_LE(iconBox.bottom, capsule.bottom);
    }
}

// A song's sales ticker, collapsed, keeps the right end of its slider on
// screen with the units sold: the label and the figure lie on the ticker's
// own dark plate, drawn before them, so the tab reads as the ticker's and
// not as a label left over the studio (where it stood bare).
TEST_F(HubLayout, TheSalesTickersFiguresStandOnItsPlate) {
    std::unique_ptr<ComponentDefinition> root = DataChecks::LoadScreenDefinition("mainscreen");
    ASSERT_TRUE(root != nullptr);
    const ComponentDefinition* node = root.get();
    for (const char* id : {"SongSalesTickersArea", "SalesTickerPrototype", "SliderArea", "Contents"}) {
        node = ChildById(*node, id);
        ASSERT_NE(node, nullptr) << id;
    }
    const ComponentDefinition& contents = *node;
    const Rect box = BoxOf(contents, 0.0f, 0.0f);
    for (const char* figure : {"UnitsSoldLabel", "UnitsSold"}) {
        SCOPED_TRACE(figure);
        const ComponentDefinition* text = ChildById(contents, figure);
        ASSERT_NE(text, nullptr);
        const Rect textBox = BoxOf(*text, box.left, box.top);
        bool onPlate = false;
        for (const auto& child : contents.children) {
            if (child.get() == text) break;  // drawn after the figure: over it, not under
            Colour colour(255, 255, 255, 255);
            FirstValue<Colour>(*child, "colour", &colour);
            const Rect plate = BoxOf(*child, box.left, box.top);
            if (std::string(child->typeName.CStr()) == "ComponentQuad" && colour.a >= 128 &&
                plate.left <= textBox.left && plate.top <= textBox.top && plate.right >= textBox.right &&
                plate.bottom >= textBox.bottom)
                onPlate = true;
        }
        EXPECT_TRUE(onPlate) << "the figure stands bare, on no plate of the ticker";
    }
}

// An alignment of "centre" alone places the lines up and down only; across
// they sit at the left edge, which no screen means (the start screen's PLAY
// stood at its button's left side).
void CheckAlignments(const ComponentDefinition& node, const std::string& path, std::vector<std::string>& left,
                     size_t& read) {
    constexpr int32_t kAcross = 3, kTextBox = 0x20;
    for (const auto& child : node.children) {
        const std::string at = path + "." + child->id.CStr();
        if (const auto* values = child->FindValues<AsciiString>("alignment")) {
            values->ForEachValue([&](const SkuEntry*, const AsciiString& v) {
                ++read;
                const int32_t flags = ComponentText::ParseAlignment(v.CStr());
                if ((flags & (kAcross | kTextBox)) == 0) left.push_back(at + ": \"" + v.CStr() + "\"");
            });
        }
        CheckAlignments(*child, at, left, read);
    }
}

TEST_F(HubLayout, EveryTextAlignmentPlacesItsLinesAcross) {
    std::vector<std::string> left;
    size_t read = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(DataChecks::StageDir() + "/xml/ui/screens")) {
        if (entry.path().extension() != ".uiscreen") continue;
        std::unique_ptr<ComponentDefinition> root =
            DataChecks::LoadScreenDefinition(entry.path().stem().string());
        ASSERT_TRUE(root != nullptr) << entry.path();
        CheckAlignments(*root, entry.path().stem().string(), left, read);
    }
    EXPECT_GT(read, 100u);  // the alignments were read
    for (const std::string& l : left) ADD_FAILURE() << l;
}

}  // namespace
