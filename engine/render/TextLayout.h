// Line breaking (Latin, CJK and kinsoku rules), greedy wrapping, size
// fitting, line placement in a text box and inline colour markup.
#pragma once

#include "engine/core/math/Colour.h"
#include "engine/core/text/AsciiString.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Gantry {

class Font;

bool IsNoBreakStart(uint32_t code);
bool IsNoBreakEnd(uint32_t code);
bool IsCjkCodePoint(uint32_t code);
bool IsBreakSpace(uint32_t code);
// Whether a line may break before codes[position] (after codes[position - 1]).
bool CanBreakBefore(const uint32_t* codes, size_t count, size_t position);

// Splits off the first line: `text` keeps the line, `remainder` gets the rest.
// A width of -1 is unlimited. `count` is the code points consumed, including a
// skipped break character.
void TakeLine(Font& font, AsciiString& text, AsciiString& remainder, float size, int letterSpacing,
              float width, float* widthOut, bool* forcedOut, int* countOut);
// True when any line had to cut a word.
bool WrapText(Font& font, float size, const char* text, int letterSpacing, float width,
              std::vector<AsciiString>& lines, std::vector<int>& startIndices);

struct TextFitRequest {
    float size = 12.0f;
    int letterSpacing = 0;
    float width = -1.0f;
    bool wraps = true;
    int maxLines = 0;                              // 0 = unlimited
    const std::vector<int>* sizeLadder = nullptr;  // ascending, or null
};
// Shrinks from the requested size until the text fits; returns the effective
// size with its lines.
float FitTextSize(Font& font, const char* text, const TextFitRequest& request,
                  std::vector<AsciiString>& lines, std::vector<int>& startIndices);
// The largest size (from the requested one down, not below 6) whose lines,
// each its size tall with the gap between them, fit the box height.
float FitSizeToHeight(Font& font, const char* text, const TextFitRequest& request, float lineGap,
                      float boxHeight);

struct InkBox {
    float minX = 0.0f, maxY = 0.0f, maxX = 0.0f, minY = 0.0f;
    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
};

enum TextAlign : uint32_t {
    kAlignRight = 0x02,
    kAlignHCentre = 0x03,
    kAlignVCentreA = 0x04,
    kAlignBottom = 0x08,
    kAlignCentreKeepEnd = 0x20,
    kAlignBaseline = 0x40,
};

struct LinePlacement {
    uint32_t flags = 0;
    float effectiveSize = 12.0f;
    float requestedSize = 12.0f;
    float lineGap = 0.0f;
    float boxWidth = 0.0f, boxHeight = 0.0f;
    float offsetX = 0.0f, offsetY = 0.0f;
    bool firstLineInkTop = false;
    bool simpleCentring = false;
    bool reverseLineOrder = false;
};
struct LinePosition {
    int x = 0, y = 0;
};
// Lines advance by e + g - (s - e) / 2, truncated: a shrunk text closes up by
// half of what it lost. Screens that want more air raise their line gap.
float LineAdvance(float effectiveSize, float requestedSize, float lineGap);
std::vector<LinePosition> PlaceLines(const std::vector<InkBox>& lines, const LinePlacement& placement);

// 0 none, 1 "Colourise", 2 "StripTagsOnly".
int ParseMarkupMode(const char* text);

class TextMarkup {
public:
    // Removes the tags and colours the characters between <name> and </...>.
    void Parse(AsciiString& text);
    void SetNamedColour(const char* name, const Colour& colour);
    // False when the character has no markup colour.
    bool GetColour(int index, Colour* out) const;
    const std::map<int, Colour>& GetColours() const { return m_byIndex; }

private:
    std::map<int, Colour> m_byIndex;
    std::map<AsciiString, Colour, AsciiStringLess> m_byName;
};

}  // namespace Gantry
