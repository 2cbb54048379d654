// The play-through's fault counting: what a drawn screen names that the
// bundle does not hold.
#include "PlayThrough.h"
#include "PlayersOwnFiles.h"

#include <limits>

#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Band/AssignMusicians.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"

namespace Tunemoor::PlayThrough {

namespace {

// Matched against the start of a missed path: such a file counts as the player's own, not yet
// written, and not as missing from the bundle.
constexpr const char* kSaveSlotPrefix = "tunemoor";
// A glyph's ink may reach a pixel or two past its line (antialiasing, an
// outline): only more counts as not fitting.
constexpr float kTextInkSlack = 3.0f;
// A text cut this long is cut at rest, not on its way in or out (a panel
// sliding, a list scrolling).
constexpr int kCutFramesAtRest = kFramesPerSecond;

}  // namespace

// Points into the running fixture's own counts and owns nothing. It is null outside a test, so
// both hooks below check it before counting; TearDown clears it before the fixture goes.
RoadFaults* g_faults = nullptr;

// Sorts one missed path into one of two sets; a path missed repeatedly is still listed once.
void OnFileMissed(const char* path, uint32_t) {
    if (g_faults == nullptr || path == nullptr) return;
    const std::string name = path;
    // rfind with position 0 can match only at the start, so it tests for a prefix: "tunemoor1"
    // matches the slot prefix, "data/tunemoor1" does not. The not-yet-written names must match
    // whole.
    const bool playersOwn = kFilesNotYetWritten.count(name) == 1 || name.rfind(kClientUserFolder, 0) == 0 ||
                            name.rfind(kSaveSlotPrefix, 0) == 0;
    (playersOwn ? g_faults->unwrittenFiles : g_faults->missedFiles).insert(name);
}

// The hook gets no component, so the entry says "looked up: " where CheckDrawn's entries carry a
// component path.
void OnFrameMissed(const char* name) {
    if (g_faults == nullptr || name == nullptr || *name == '\0') return;
    g_faults->missingFrames.insert(std::string("looked up: ") + name);
}

// Every drawn component's sprite frame and text, against the loaded sheets
// and the string tables.
void CheckDrawn(Gantry::Component* component, RoadFaults& faults) {
    // Returning here leaves out the whole subtree: children of an inactive component are not
    // drawn, whatever their own state.
    if (component == nullptr || !component->IsActive()) return;
    if (auto* texture = dynamic_cast<Gantry::ComponentTexture*>(component)) {
        // An empty name counts as blank too, since it holds no character other than a space.
        const Gantry::AsciiString& frame = texture->GetSpriteFrameName();
        // A name of blanks asks for no picture at all.
        const bool blank = std::string_view(frame.CStr()).find_first_not_of(' ') == std::string_view::npos;
        if (!blank && Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(frame.CStr()).Get() == nullptr)
            faults.missingFrames.insert(std::string(component->GetPath().CStr()) + ": " + frame.CStr());
    }
    // A figure a screen stands in a drop area (the band picker's candidates)
    // keeps no name once its frame was not found: it is empty.
    if (auto* area = dynamic_cast<ComponentMusicianDragDropArea*>(component)) {
        // An area without a node passes: the cast of a null pointer gives null, and only a sprite
        // that lacks its frame is a fault.
        for (SceneNode* node : {area->GetNode(), area->GetBackNode()}) {
            auto* sprite = dynamic_cast<SpriteNode*>(node);
            if (sprite != nullptr && sprite->GetSpriteFrame() == nullptr)
                faults.missingFrames.insert(std::string(component->GetPath().CStr()) +
                                            ": a figure without a frame");
        }
    }
    // A text faded to nothing (a closed menu's) is not read.
    auto* text = dynamic_cast<Gantry::ComponentText*>(component);
    if (text != nullptr && text->GetWorldColour().a > 0) {
        const Gantry::AsciiString shown = text->GetDisplayText();
        // A lone "*" is taken as ordinary text; a key needs at least one character after the star.
        if (shown.Length() > 1 && shown.CStr()[0] == '*') {
            faults.keyTexts.insert(std::string(component->GetPath().CStr()) + ": " + shown.CStr());
        }
        // The path is made only for a text found at fault: every drawn text
        // is read every frame.
        const std::string overflow = TextOverflow(*text);
        if (!overflow.empty())
            faults.overflowingTexts.insert(std::string(component->GetPath().CStr()) + ": " + overflow);
        const float cut = SidewaysCut(*text);
        if (cut > kTextInkSlack) {
            const std::string path = component->GetPath().CStr();
            // The pair holds the last frame the cut was seen and the length of the unbroken run.
            // Seen in frame 100 with a run of 5, it becomes 6 in frame 101; seen next in frame
            // 103, it starts again at 1.
            std::pair<int, int>& run = faults.cutTexts[path];
            run.second = run.first == faults.frame - 1 ? run.second + 1 : 1;
            run.first = faults.frame;
            // Tested for equality, so a run is reported once, on its 60th frame. The message holds
            // the measured cut and the text, and a changing value would otherwise add a new entry
            // every frame.
            if (run.second == kCutFramesAtRest) {
                // snprintf stops at the buffer's size, so a long text shortens the message and
                // does not overrun it.
                char why[160];
                std::snprintf(why, sizeof why,
                              "%.0f px of its lines cut sideways by a box that holds it: \"%s\"", cut,
                              shown.CStr());
                faults.overflowingTexts.insert(path + ": " + why);
            }
        }
    }
    for (Gantry::Component* child = component->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling())
        CheckDrawn(child, faults);
}

// Compares the laid-out block with the box less its margins, in the text's own units. Height is
// judged first, so a text that is both too high and too wide is reported for its height alone.
std::string TextOverflow(Gantry::ComponentText& text) {
    Gantry::ITextBlock* block = text.GetTextBlock();
    // Only a straight block that was drawn this frame: arcs bend on purpose.
    if (block == nullptr || !text.IsDrawable() || !text.IsOnScreen() || block->GetLineCount() == 0) return "";
    const Gantry::ComponentText::Margins margins = text.GetMargins();
    const float roomHigh = text.GetHeight() - margins.top - margins.bottom;
    const float roomWide = text.GetWidth() - margins.left - margins.right;
    const int lines = block->GetLineCount();
    // The first line has its own height and each further one adds an advance: three lines with a
    // first height of 20 and an advance of 24 make 20 + 2 * 24 = 68, which fails in a box of 60
    // even with the slack of 3.
    const float high = block->GetFirstLineHeight() + block->GetLineAdvance() * static_cast<float>(lines - 1);
    const Gantry::UIRect ink = block->GetBounds();
    const float wide = ink.x1 - ink.x0;
    char why[160];
    if (high > roomHigh + kTextInkSlack) {
        std::snprintf(why, sizeof why, "%d lines %.0f high in a box %.0f high: \"%s\"", lines, high, roomHigh,
                      text.GetDisplayText().CStr());
        return why;
    }
    if (wide > roomWide + kTextInkSlack) {
        std::snprintf(why, sizeof why, "a line %.0f wide in a box %.0f wide: \"%s\"", wide, roomWide,
                      text.GetDisplayText().CStr());
        return why;
    }
    return "";
}

// Brings the clip polygon back into the text's own space and measures there how far the lines
// reach past its left and right extents. Cuts above or below are not measured.
float SidewaysCut(Gantry::ComponentText& text) {
    // Wholly inside (1) or wholly outside (2) its clip: nothing is cut.
    if (text.GetTextBlock() == nullptr || !text.IsDrawable() || !text.IsOnScreen() ||
        text.GetClipClass() != 0)
        return 0.0f;
    const Gantry::UIVertexList& clip = text.GetClipPolygon();
    Gantry::Matrix4 inverse;
    // Fewer than three corners enclose no area, and a transform without an inverse, such as a
    // scale of zero, gives no local space to measure in.
    if (clip.size() < 3 || !text.GetWorldTransform().Invert(inverse)) return 0.0f;
    // Starting from the opposite extremes lets the first corner set both. lowest() is needed
    // because min() of a float is the smallest positive value.
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    for (const Gantry::UIVertex& corner : clip) {
        float local[4];
        Gantry::Matrix4::TransformPoint(corner.x, corner.y, corner.z, inverse.m, local);
        left = std::min(left, local[0]);
        right = std::max(right, local[0]);
    }
    const Gantry::UIRect lines = text.GetTextBounds();
    // Each side counts only when it sticks out, and the two are added: lines from 0 to 200 under a
    // clip from 10 to 180 give 10 + 20 = 30.
    return std::max(0.0f, left - lines.x0) + std::max(0.0f, lines.x1 - right);
}

// Looks only at the front hint, and only if it carries the attributes picture while the assignment
// screen is open; otherwise it returns without a verdict. It reads the levels off the screen
// first, then holds the hint's words against them.
void GamePlayThrough::ExpectTheHintNamesWhatTheScreenLights() {
    static constexpr const char* kAttributesPicture = "staticons.png";
    static constexpr const char* kAttributes[] = {"Lyrics", "Creativity", "Melody", "Rhythm", "Polish"};
    static constexpr uint8_t kLit = 255;
    const auto& queue = HintController::GetInstance().GetQueue();
    if (queue.empty() || queue.front()->image != kAttributesPicture) return;
    if (!Hub().GetChild(HubChild::AssignMusicians)->IsOpen()) return;
    auto lower = [](std::string t) {
        // The cast matters for bytes above 127, as in UTF-8 text: tolower is undefined for a
        // negative char.
        for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    };
    const std::string said = lower(ShownText(kHintText));
    // The levels the screen lights for the jobs at hand, as it draws them.
    int litLevels = 0;
    for (int slot = 0; slot < 6; ++slot) {
        for (const char* attribute : kAttributes) {
            const std::string base =
                std::string(kAssignSlotBase) + std::to_string(slot) + ".Attributes." + attribute;
            Gantry::Component* label = Find(base);
            // Full opacity marks a level as lit; a label that is missing, hidden or at any lower
            // alpha is passed over.
            if (label == nullptr || !label->IsActive() || label->GetWorldColour().a != kLit) continue;
            const std::string level = ShownText(base + ".Text");
            // all_of is true for an empty string, hence the separate test. The "<not shown>" that
            // ShownText gives for a missing text fails the digit test, so it is not counted.
            if (!level.empty() && std::all_of(level.begin(), level.end(), [](char ch) {
                    return std::isdigit(static_cast<unsigned char>(ch)) != 0;
                }))
                ++litLevels;
        }
    }
    ASSERT_GT(litLevels, 0) << "the assignment lights no level under the hint";
    EXPECT_NE(said.find("number"), std::string::npos)
        << "the hint \"" << queue.front()->name << "\" (" << said
        << ") does not speak of the numbers the screen lights";
    EXPECT_EQ(said.find("star"), std::string::npos) << "the hint \"" << queue.front()->name << "\" (" << said
                                                    << ") speaks of stars the screen does not show";
}

// Passes any hint that does not mention dragging. The words are lowered first, and "drag" is
// sought as a part of a word, so "Dragging" counts as well.
void GamePlayThrough::ExpectTheHintDragsWhatTheScreenDrags() {
    const auto& queue = HintController::GetInstance().GetQueue();
    if (queue.empty() || !Hub().GetChild(HubChild::AssignMusicians)->IsOpen()) return;
    std::string said = ShownText(kHintText);
    for (char& ch : said) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (said.find("drag") == std::string::npos) return;
    EXPECT_NE(said.find("badge"), std::string::npos)
        << "the hint \"" << queue.front()->name << "\" (" << said
        << ") asks for a drag without naming the badge the screen drags";
}

// Works in two passes once the panel is at rest: first the boxes of the words, pictures and
// buttons against the fill, then a screenshot sampled wherever none of the panel's parts stand.
// Several states end it early without a failure.
void GamePlayThrough::ExpectTheHintPanelDrawnOnTop() {
    // Off by more than this (red, green and blue summed) is something else drawn there.
    static constexpr int kSlack = 24;
    // Around the panel's own parts: a text's outline, a picture's soft edge.
    static constexpr float kAround = 4.0f;
    static constexpr int kStep = 3;
    const auto& queue = HintController::GetInstance().GetQueue();
    // The name is recorded before the early returns below, so a hint skipped by one of them is not
    // looked at again in this test.
    if (queue.empty() || !panelsLookedAt_.insert(queue.front()->name).second) return;
    // A marked studio node is drawn over the panel on purpose.
    for (int i = 0; i < 6; ++i) {
        auto* marker =
            dynamic_cast<ComponentGameLayerSprite*>(Find(".Hints@GameLayerSprite_" + std::to_string(i)));
        if (marker != nullptr && marker->GetNode() != nullptr) return;
    }
    const std::string panelPath = ".Hints.ScreenAnchor.AssBoxPanel";
    Gantry::Component* panel = Find(panelPath);
    Gantry::Component* fill = Find(panelPath + ".BackdropFill");
    ASSERT_TRUE(panel != nullptr && fill != nullptr);
    // The panel waits off the screen for the hint's delay, then slides in.
    const float screenHigh = static_cast<float>(session_->GetHeight());
    // Both conditions are needed: the fill's bottom edge can already be on screen while the slide
    // is still playing.
    auto atRest = [&] {
        return fill->IsActive() && fill->GetWorldBounds().y1 <= screenHigh &&
               !Find(".Hints")->IsAnimationPlaying("slideIn", true);
    };
    // A hint that only points at its target shows no panel.
    for (int frame = 0; !atRest(); ++frame) {
        // After three seconds of game time, 180 frames, the panel is taken as not coming, and the
        // check ends without a failure.
        if (frame == 3 * kFramesPerSecond) return;
        Frame();
    }
    const Gantry::Colour colour = fill->GetWorldColour();
    // A fill that is not opaque mixes with what lies behind it, so its pixels could not be
    // compared with one colour.
    if (colour.a != 255) return;
    // The hint's words, its pictures and its buttons sit on the fill, never on
    // the frame or past it, and the words stay clear of the buttons.
    {
        const Gantry::UIRect inside = fill->GetWorldBounds();
        // Gives null for a part that is missing, inactive or faded out, so the checks below skip
        // it.
        auto shown = [&](const std::string& path) {
            Gantry::Component* c = Find(panelPath + path);
            return c != nullptr && c->IsActive() && c->GetWorldColour().a > 0 ? c : nullptr;
        };
        auto within = [&](const std::string& what, const Gantry::UIRect& r) {
            EXPECT_TRUE(r.x0 >= inside.x0 && r.y0 >= inside.y0 && r.x1 <= inside.x1 && r.y1 <= inside.y1)
                << "the hint \"" << queue.front()->name << "\": " << what << " (" << r.x0 << "," << r.y0
                << ")-(" << r.x1 << "," << r.y1 << ") leaves the panel's fill (" << inside.x0 << ","
                << inside.y0 << ")-(" << inside.x1 << "," << inside.y1 << ")";
        };
        auto* text = dynamic_cast<Gantry::ComponentText*>(shown(".HintText"));
        const bool said = text != nullptr && !std::string(text->GetDisplayText().CStr()).empty();
        const Gantry::UIRect words = said ? TextInkOf(*text) : Gantry::UIRect{};
        if (said) within("its text", words);
        for (int i = 1; i <= 5; ++i)
            if (Gantry::Component* image = shown(".HintImages.Image" + std::to_string(i)))
                within("picture " + std::to_string(i), image->GetWorldBounds());
        for (const char* id : {"MainButton", "SecondaryButton", "FaceBookButton"}) {
            Gantry::Component* button = shown(std::string(".") + id);
            if (button == nullptr) continue;
            within(id, button->GetWorldBounds());
            // Boxes that merely share an edge count as apart.
            if (said)
                EXPECT_TRUE(BoxesApart(words, button->GetWorldBounds()))
                    << "the hint \"" << queue.front()->name << "\": its text runs into " << id;
        }
    }
    std::vector<Gantry::UIRect> own;
    // Gathers the boxes the sampling must avoid, each grown by 4 on every side. The fill and
    // anything called "Backdrop" are left out together with their children, as they are the
    // surface being sampled.
    std::function<void(Gantry::Component*)> collect = [&](Gantry::Component* part) {
        for (Gantry::Component* c = part->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
            if (c == fill || !c->IsActive() || std::string(c->GetId().CStr()) == "Backdrop") continue;
            auto* text = dynamic_cast<Gantry::ComponentText*>(c);
            const Gantry::UIRect r = text != nullptr ? TextInkOf(*text) : c->GetWorldBounds();
            own.push_back({r.x0 - kAround, r.y0 - kAround, r.x1 + kAround, r.y1 + kAround});
            collect(c);
        }
    };
    collect(panel);
    // Taken after the boxes are gathered, and it runs one more frame at full size; that works
    // because the panel has come to rest.
    const GLTest::Image shot = Screenshot();
    ASSERT_FALSE(shot.rgba.empty());
    if (const char* shots = std::getenv("TUNEMOOR_PLAY_SHOTS"))
        GLTest::WritePam(shot, (fs::path(shots) / ("hint_" + queue.front()->name + ".pam")).string());
    const Gantry::UIRect box = fill->GetWorldBounds();
    int looked = 0, covered = 0;
    for (float y = box.y0 + kAround; y < box.y1 - kAround; y += kStep) {
        for (float x = box.x0 + kAround; x < box.x1 - kAround; x += kStep) {
            // A point inside any part's grown box shows that part and says nothing about the fill.
            if (std::any_of(own.begin(), own.end(), [&](const Gantry::UIRect& r) {
                    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
                }))
                continue;
            // The boxes are in UI points but the shot is in window pixels, so each sample is
            // converted before it is looked up.
            const Gantry::Vector2 at = WindowPointOf({x, y});
            const int px = static_cast<int>(at.x), py = static_cast<int>(at.y);
            if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(py) * shot.width + px) * 4];
            ++looked;
            // The three channel differences are summed: 10 + 6 + 8 = 24 still passes as the fill,
            // 25 counts as covered.
            if (std::abs(p[0] - colour.r) + std::abs(p[1] - colour.g) + std::abs(p[2] - colour.b) > kSlack)
                ++covered;
        }
    }
    // Without this, a panel whose parts hide every sample would pass with nothing compared.
    EXPECT_GT(looked, 0);
    EXPECT_EQ(covered, 0) << "the hint \"" << queue.front()->name << "\": " << covered << " of " << looked
                          << " points of its panel show something drawn over it (" << DescribeGame() << ")";
}

// Walks the tree below the path, handing down the nearest enclosing push button, and measures each
// drawn text against that button's face. Texts outside any button are ignored.
void GamePlayThrough::ExpectLabelsClearOfTheirButtons(const std::string& path) {
    // Room a label keeps from either side of its button.
    static constexpr float kRoom = 6.0f;
    static constexpr float kSlack = 1.0f;
    int looked = 0;
    std::function<void(Gantry::Component*, Gantry::Component*)> visit = [&](Gantry::Component* c,
                                                                            Gantry::Component* button) {
        if (c == nullptr || !c->IsActive() || c->GetWorldColour().a == 0) return;
        if (dynamic_cast<ComponentButtonPush*>(c) != nullptr) {
            // A button shrunk to nothing (waiting for its entrance) shows no label to judge.
            const Gantry::UIRect at = c->GetWorldBounds();
            if (at.x1 - at.x0 < 1.0f || at.y1 - at.y0 < 1.0f) return;
            // Changes only this call's copy, so the button holds for its own subtree and not for
            // its siblings; a button inside another takes over for its children.
            button = c;
        }
        auto* text = dynamic_cast<Gantry::ComponentText*>(c);
        if (button != nullptr && text != nullptr && text->GetTextBlock() != nullptr &&
            text->GetTextBlock()->GetLineCount() > 0 && text->GetDisplayText().Length() > 0 &&
            text->IsDrawable()) {
            ++looked;
            const auto* outline = text->FindProperty<float>("strokeSize");
            // A text without the property, or with a negative value, is measured as having no
            // outline.
            const float stroke = outline != nullptr ? std::max(0.0f, outline->GetValue()) : 0.0f;
            const Gantry::UIRect lines = TextInkOf(*text);
            const Gantry::UIRect ink{lines.x0 - stroke, lines.y0 - stroke, lines.x1 + stroke,
                                     lines.y1 + stroke};
            const Gantry::UIRect face = button->GetWorldBounds();
            // The sides must stay 6 inside the face, while top and bottom may pass it by 1: on a
            // button from 100 to 200 across, the ink must lie between 106 and 194.
            EXPECT_TRUE(ink.x0 >= face.x0 + kRoom && ink.x1 <= face.x1 - kRoom &&
                        ink.y0 >= face.y0 - kSlack && ink.y1 <= face.y1 + kSlack)
                << c->GetPath().CStr() << " \"" << text->GetDisplayText().CStr() << "\": its lines ("
                << ink.x0 << "," << ink.y0 << ")-(" << ink.x1 << "," << ink.y1
                << ") reach the edges of its button (" << face.x0 << "," << face.y0 << ")-(" << face.x1 << ","
                << face.y1 << ")";
        }
        for (Gantry::Component* child = c->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            visit(child, button);
    };
    visit(Find(path), nullptr);
    // Also catches a path that finds nothing: the walk returns at once on null and no label is
    // counted.
    EXPECT_GT(looked, 0) << "no button label under " << path;
}

// Puts each item on an indented line of its own, in the set's sorted order; an empty set gives an
// empty string.
std::string Join(const std::set<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += "\n    " + item;
    return out;
}

}  // namespace Tunemoor::PlayThrough
