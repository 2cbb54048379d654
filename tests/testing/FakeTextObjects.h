// Counting stand-ins for the renderer's text objects: they keep what the text
// component hands them and count every call, so tests can tell a recolour
// from a new layout or a rebuild. Installed for the lifetime of the factory.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/components/TextObjects.h"

namespace Gantry::Testing {

// Tallies calls by method name. Arc text uses the prefix "Arc.", so its SetText is counted apart
// from a block's.
struct TextCalls {
    std::map<std::string, int> counts;
    void Count(const char* name) { ++counts[name]; }
    // Looks up without inserting: a call that was never made reads as 0 and adds no entry.
    int operator[](const char* name) const {
        auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
};

// Setters count themselves, and several also keep their value in a public field. Getters count
// nothing and return fields a test can set beforehand, which lets it choose the layout the
// component sees. All blocks of a factory share its tally, so the factory must outlive them.
class FakeTextBlock : public ITextBlock {
public:
    FakeTextBlock(TextCalls& calls, int32_t blockFlags) : flags(blockFlags), calls_(calls) {}

    void SetText(const char* t) override { calls_.Count("SetText"), text = t; }
    void SetFontSize(float s) override { calls_.Count("SetFontSize"), size = s; }
    void SetHorizontalSpacing(int32_t) override { calls_.Count("SetHorizontalSpacing"); }
    void SetNoWrap() override { calls_.Count("SetNoWrap"), noWrap = true; }
    void SetMarkupMode(int32_t mode) override { calls_.Count("SetMarkupMode"), markup = mode; }
    // Keeps only the names, in call order and with repeats; the colour is dropped.
    void AddTagColour(const char* name, const Colour&) override {
        calls_.Count("AddTagColour"), tags.push_back(name);
    }
    void SetStroke(float, const Colour&) override { calls_.Count("SetStroke"); }
    void SetSoftShadow(float, const Colour&, const Vector3&, int32_t) override {
        calls_.Count("SetSoftShadow");
    }
    void SetInnerGlow(float, const Colour&) override { calls_.Count("SetInnerGlow"); }
    void SetBevel(float, float, float, float, const Colour&, const Colour&) override {
        calls_.Count("SetBevel");
    }
    void SetColour(const Colour& c, bool) override { calls_.Count("SetColour"), colour = c; }
    void SetGradient(const Colour& a, const Colour& b, bool) override {
        calls_.Count("SetGradient"), gradient[0] = a, gradient[1] = b;
    }
    void SetMetallicGradient(const Colour*, bool) override { calls_.Count("SetMetallicGradient"); }
    void SetAlpha(uint8_t a) override { calls_.Count("SetAlpha"), alpha = a; }
    void ShrinkToHeight() override { calls_.Count("ShrinkToHeight"); }
    void Update() override { calls_.Count("Update"); }
    // Empty text has no lines whatever the field says: with lines set to 3, "" gives 0 and "a"
    // gives 3.
    int32_t GetLineCount() override { return text.empty() ? 0 : lines; }
    float GetFirstLineHeight() override { return firstLineHeight; }
    float GetLineAdvance() override { return lineAdvance; }
    UIRect GetBounds() override { return bounds; }
    UIRect GetShadowBounds() override { return shadowBounds; }
    // Remembers only whether the first list was given, so a null one marks the block as unclipped
    // again. The lists themselves are not kept.
    void SetClipPolygons(const UIVertexList* t, const UIVertexList*) override {
        calls_.Count("SetClipPolygons"), clipped = t != nullptr;
    }
    void Draw(const Matrix4& m) override { calls_.Count("Draw"), model = m; }

    int32_t flags;
    std::string text;
    float size = 0;
    bool noWrap = false;
    // Starts at -1 so a test can tell an unset mode from mode 0.
    int32_t markup = -1;
    std::vector<std::string> tags;
    Colour colour, gradient[2];
    uint8_t alpha = 255;
    int32_t lines = 1;
    float firstLineHeight = 20, lineAdvance = 24;
    UIRect bounds{0, 0, 40, 20}, shadowBounds{0, 0, 40, 20};
    bool clipped = false;
    Matrix4 model;

private:
    TextCalls& calls_;
};

// Size and radius have no setter here; CreateArcText fills them in.
class FakeArcText : public IArcText {
public:
    explicit FakeArcText(TextCalls& calls) : calls_(calls) {}
    void SetText(const char* t) override { calls_.Count("Arc.SetText"), text = t; }
    void SetColour(const Colour&) override { calls_.Count("Arc.SetColour"); }
    void SetGradient(const Colour&, const Colour&) override { calls_.Count("Arc.SetGradient"); }
    void SetMetallicGradient(const Colour*) override { calls_.Count("Arc.SetMetallicGradient"); }
    void SetAlpha(uint8_t) override { calls_.Count("Arc.SetAlpha"); }
    // Not counted, unlike the other setters, so a move shows only in the field.
    void SetPosition(const Vector3& p) override { position = p; }
    void SetClipPolygon(const UIVertexList*) override { calls_.Count("Arc.SetClipPolygon"); }
    void Draw(float, float, float, int32_t) override { calls_.Count("Arc.Draw"); }

    std::string text;
    float size = 0, radius = 0;
    Vector3 position;

private:
    TextCalls& calls_;
};

class FakeTextObjects : public TextObjectFactory {
public:
    // Registers its own address, which is why copying is deleted. The destructor sets null instead
    // of restoring an earlier factory, so after nested use none is installed.
    FakeTextObjects() { SetTextObjectFactory(this); }
    ~FakeTextObjects() override { SetTextObjectFactory(nullptr); }
    FakeTextObjects(const FakeTextObjects&) = delete;
    FakeTextObjects& operator=(const FakeTextObjects&) = delete;

    // Only listed fonts exist; a test edits the set to make one available or missing.
    bool IsFontAvailable(const char* fontName) override { return fonts.count(fontName) != 0; }
    // The font and wrap size are kept on the factory, the flags on the block. The size argument is
    // ignored, so the block's size stays 0 until SetFontSize.
    ITextBlock* CreateTextBlock(const char* fontName, float, int32_t wrapWidth, int32_t wrapHeight,
                                int32_t flags, int32_t, int32_t) override {
        calls.Count("CreateTextBlock");
        lastFont = fontName;
        lastWrap[0] = wrapWidth, lastWrap[1] = wrapHeight;
        lastBlock = new FakeTextBlock(calls, flags);
        return lastBlock;
    }
    // Writes the text straight into the field, so creation counts as CreateArcText and not also as
    // Arc.SetText.
    IArcText* CreateArcText(const char* fontName, const char* text, float size, const Colour&, int32_t,
                            float radius, const ArcTextStyle&) override {
        calls.Count("CreateArcText");
        lastFont = fontName;
        lastArc = new FakeArcText(calls);
        lastArc->text = text;
        lastArc->size = size;
        lastArc->radius = radius;
        return lastArc;
    }
    // The same width for any text, so a test decides what fits by setting measuredWidth.
    float MeasureText(const char*, const char*, float, int32_t) override { return measuredWidth; }

    // ScopedScreenTexts takes the first entry as the default font, so the set must not be empty
    // when it is used.
    std::set<std::string> fonts{"fontstruetype/default-font.ttf"};
    TextCalls calls;
    std::string lastFont;
    int32_t lastWrap[2] = {0, 0};
    // Points to the newest block only, and must not be used once its component has freed it.
    FakeTextBlock* lastBlock = nullptr;  // owned by the component
    FakeArcText* lastArc = nullptr;
    float measuredWidth = 100;
};

}  // namespace Gantry::Testing
