// Arabic letter shaping for a renderer that only draws left to right: the
// text is put in visual order and every Arabic letter replaced by its
// contextual presentation form (ICU's u_shapeArabic letter shaping, on cells).
#pragma once

#include <cstdint>
#include <string>

namespace Gantry {

// Option bits, with ICU's values.
enum ArabicShapeOptions : uint32_t {
    kShapeLamAlefResize = 0x0,  // lam-alef ligatures shrink the text
    kShapeLamAlefNear = 0x1,    // ... or leave a space where the alef was
    kShapeLamAlefMask = 0x10003,
    kShapeTextLogical = 0x0,
    kShapeTextVisualLtr = 0x4,
    kShapeTextDirectionMask = 0x4,
    kShapeLettersNoop = 0x0,
    kShapeLetters = 0x8,
    kShapeLettersUnshape = 0x10,
    kShapeLettersTashkeelIsolated = 0x18,
    kShapeLettersMask = 0x18,
};

// Joining data of a code point: link bits (1 joins to the right, 2 joins to
// the left, 4 transparent), the letter kind (8 forms in U+FB50.., 16 lam,
// 32 alef, 64/128 shadda classes) and, in the high byte, the offset of its
// isolated presentation form. 0 for anything that does not join.
uint16_t GetArabicJoiningType(uint32_t codePoint);

// Shapes `count` cells (-1: up to a 0 cell) into dest and returns the shaped
// length, which may exceed the capacity (then the status is overflow).
// Supported: the letter modes shape and shape-tashkeel-isolated (or no-op),
// both text directions, lam-alef resize or near; any other option bit is an
// illegal argument. Cells above U+FFFF are an illegal argument too.
int32_t ShapeArabic(const uint32_t* source, int32_t count, uint32_t* dest, int32_t capacity, uint32_t options,
                    int32_t* status);

class ArabicTextShaper {
public:
    static ArabicTextShaper& GetInstance();
    virtual ~ArabicTextShaper() = default;

    // Replaces output with the text in visual order with Arabic letters
    // shaped; runs of other text keep their reading order. Returns false and
    // leaves output alone when the text cannot be converted.
    virtual bool ShapeText(const char* utf8, std::string& output);
};

}  // namespace Gantry
