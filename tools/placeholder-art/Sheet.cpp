/*
 * Turns a line-based text source into a list of frames, gives each frame a place on one page, and
 * serialises the result as a tagged binary record. The line parsers report through an error string
 * that stays empty on success; ReadSheetSource prefixes it with path and line number and stops at
 * the first one. A musician list has to be read beforehand if the source expands musicians into
 * frames. PackFrames fills in the x and y that EncodeDescription writes, so packing comes between
 * reading and encoding unless the caller sets the positions itself.
 */
#include "Sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace PlaceholderArt {

namespace {

// Added to the right of and below a frame when packing, so neighbours never touch. The rectangle
// written to the description leaves it out.
constexpr int kPadding = 1;
constexpr int kSmallestPage = 16;
constexpr int kLargestPage = 2048;
constexpr size_t kLongestName = 255;
constexpr uint32_t kVersion = 3;
constexpr uint32_t kFrameTag = 1, kRectTag = 2, kOffsetTag = 3, kRotatedTag = 4, kSourceTag = 6, kSizeTag = 7;
constexpr uint32_t kEndTag = 5;

// Reads what follows the "frame" keyword. ParseMusicianFrames also feeds it a line built in
// memory, so both kinds of frame pass the same size and name checks.
bool ParseFrame(std::istringstream& words, SheetFrame& f, std::string& error) {
    std::string size, colour;
    if (!(words >> f.name >> size >> colour)) {
        error = "a frame needs a name, a size and a colour";
        return false;
    }
    if (std::sscanf(size.c_str(), "%dx%d", &f.width, &f.height) != 2 || f.width <= 0 || f.height <= 0) {
        error = "frame \"" + f.name + "\" has no area (" + size + ")";
        return false;
    }
    if (f.name.size() > kLongestName) {
        error = "frame name longer than 255 bytes";
        return false;
    }
    // strtoul stops at the first character that is not hexadecimal, so `end` must have reached the
    // terminator. The length test refuses short forms such as "fff".
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(colour.c_str(), &end, 16);
    if (colour.size() != 6 || *end != '\0') {
        error = "colour \"" + colour + "\" is not RRGGBB";
        return false;
    }
    // The casts keep the low byte of each shift: ff8000 gives 0xff, then 0xff80 cut to 0x80, then
    // 0x00.
    f.colour = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    // Without "full=" the frame counts as untrimmed. This has to precede the option loop, which
    // may overwrite both values.
    f.fullWidth = static_cast<float>(f.width);
    f.fullHeight = static_cast<float>(f.height);
    for (std::string option; words >> option;) {
        if (option == "rot") {
            f.rotated = true;
        } else if (option == "plain") {
            f.plain = true;
        } else if (option.rfind("label=", 0) == 0) {
            // Zero is refused because labelTop == 0 means "no label" to the drawing code.
            if (std::sscanf(option.c_str() + 6, "%d", &f.labelTop) != 1 || f.labelTop <= 0 ||
                f.labelTop >= f.height) {
                error = "frame \"" + f.name + "\": the label must start inside the frame";
                return false;
            }
        } else if (option.rfind("full=", 0) == 0) {
            // A full size at least as large as the trimmed one keeps the margins computed in
            // EncodeDescription from going negative before the offset is applied.
            if (std::sscanf(option.c_str() + 5, "%f/%f", &f.fullWidth, &f.fullHeight) != 2 ||
                f.fullWidth < static_cast<float>(f.width) || f.fullHeight < static_cast<float>(f.height)) {
                error = "frame \"" + f.name + "\": the untrimmed size must hold the trimmed one";
                return false;
            }
        } else if (option.rfind("off=", 0) == 0) {
            if (std::sscanf(option.c_str() + 4, "%f/%f", &f.offsetX, &f.offsetY) != 2) {
                error = "frame \"" + f.name + "\": bad offset";
                return false;
            }
        } else {
            error = "unknown frame option \"" + option + "\"";
            return false;
        }
    }
    return true;
}

struct Writer {
    std::vector<uint8_t> bytes;
    // Low byte first whatever the host's byte order: 3 becomes 03 00 00 00.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Writes the float's bit pattern, copied with memcpy because reading it through a uint32_t
    // pointer would break the aliasing rules. 1.0f becomes 00 00 80 3F.
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // Adds neither a length nor a terminator; callers write the length first.
    void Text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

// Shelf packing, tallest first: rows left to right, a new row when one is full.
bool PackInto(std::vector<SheetFrame*>& order, int width, int height) {
    // (x, y) is the next free spot and rowHeight the tallest frame of the current row. On a
    // 64-wide page, frames of 30x20 take 31x21 each: they land at x = 0 and 31, and the third,
    // needing 62 + 31 = 93, starts a row at y = 21.
    int x = 0, y = 0, rowHeight = 0;
    for (SheetFrame* f : order) {
        const int w = f->StoredWidth() + kPadding, h = f->StoredHeight() + kPadding;
        // Too wide even for an empty row. Padding counts here, so a 64-wide frame needs a 128-wide
        // page.
        if (w > width) return false;
        if (x + w > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        // Frames placed before this failure keep positions from the abandoned attempt; they mean
        // something only after a true return.
        if (y + h > height) return false;
        f->x = x;
        f->y = y;
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    return true;
}

bool ParseMusicianFrames(std::istringstream& words, const std::vector<CatalogueMusician>* catalogue,
                         std::vector<SheetFrame>& frames, std::string& error) {
    std::string pattern, size;
    if (!(words >> pattern >> size)) {
        error = "\"musicians\" needs a name pattern and a size";
        return false;
    }
    const size_t slot = pattern.find("%s");
    // The pattern is filled in by plain replacement at `slot`, not used as a printf format.
    if (slot == std::string::npos || pattern.find('%', slot + 2) != std::string::npos) {
        error = "the pattern \"" + pattern + "\" needs one \"%s\" for the sprite id";
        return false;
    }
    if (catalogue == nullptr || catalogue->empty()) {
        error = "\"musicians\" needs the musician catalogue list";
        return false;
    }
    for (const CatalogueMusician& m : *catalogue) {
        std::string name = pattern;
        name.replace(slot, 2, m.spriteId);
        // Black only satisfies ParseFrame, and the musician's own colour replaces it below.
        // "muso%s.png" and "_019" at 64x64 give "muso_019.png 64x64 000000".
        std::istringstream frame(name + " " + size + " 000000");
        SheetFrame f;
        if (!ParseFrame(frame, f, error)) return false;
        f.colour = DistinctColour(m.Number());
        f.caption = m.name;
        frames.push_back(f);
    }
    return true;
}

}  // namespace

// Skips the first character and reads decimal digits, so leading zeros do no harm. An id of fewer
// than two characters gives 0.
int CatalogueMusician::Number() const {
    return spriteId.size() > 1 ? std::atoi(spriteId.c_str() + 1) : 0;
}

bool ReadMusicianList(const std::string& path, std::vector<CatalogueMusician>& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (line.empty()) continue;
        // Splits at the first space only, so names may contain spaces. A line with no space leaves
        // both fields empty and is refused below.
        const size_t space = line.find(' ');
        CatalogueMusician m;
        if (space != std::string::npos) {
            m.spriteId = line.substr(0, space);
            m.name = line.substr(space + 1);
        }
        if (m.spriteId.size() < 2 || m.spriteId[0] != '_' || m.name.empty()) {
            std::fprintf(stderr, "%s:%d: a musician needs a sprite id and a name\n", path.c_str(),
                         lineNumber);
            return false;
        }
        out.push_back(m);
    }
    return true;
}

bool ReadSheetSource(const std::string& path, SheetSource& out,
                     const std::vector<CatalogueMusician>* catalogue) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    // Shared by "frame" and "musicians" lines, so a name generated from the catalogue also clashes
    // with one written by hand.
    std::set<std::string> names;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string keyword, error;
        if (!(words >> keyword)) continue;
        // The extraction in the condition does the work, hence the empty bodies. A "sheet" or
        // "page" with no value after it falls through to "unknown line".
        if (keyword == "sheet" && words >> out.sheetName) {
        } else if (keyword == "page" && words >> out.pagePath) {
        } else if (keyword == "frame") {
            SheetFrame f;
            if (ParseFrame(words, f, error) && !names.insert(f.name).second)
                error = "frame \"" + f.name + "\" appears twice";
            if (error.empty()) out.frames.push_back(f);
        } else if (keyword == "musicians") {
            std::vector<SheetFrame> added;
            if (ParseMusicianFrames(words, catalogue, added, error)) {
                for (const SheetFrame& f : added) {
                    if (!names.insert(f.name).second) {
                        error = "frame \"" + f.name + "\" appears twice";
                        break;
                    }
                    out.frames.push_back(f);
                }
            }
        } else {
            error = "unknown line";
        }
        if (!error.empty()) {
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), lineNumber, error.c_str());
            return false;
        }
    }
    // Checked after the loop because the lines may come in any order.
    if (out.sheetName.empty() || out.pagePath.empty()) {
        std::fprintf(stderr, "%s: needs a \"sheet\" and a \"page\" line\n", path.c_str());
        return false;
    }
    return true;
}

std::string DescriptionPath(const std::string& sheetName) {
    // With no slash, find_last_of returns npos and adding 1 wraps to 0, keeping the whole name.
    // "ui/icons.plist" becomes "binaries/icons.bin".
    std::string name = sheetName.substr(sheetName.find_last_of('/') + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
    return "binaries/" + name + ".bin";
}

bool PackFrames(std::vector<SheetFrame>& frames, int& pageWidth, int& pageHeight) {
    // Sorting pointers leaves `frames` in source order, which is also the order drawn and encoded.
    // The stable sort keeps equal heights in that order, so the same source gives the same layout.
    std::vector<SheetFrame*> order;
    for (SheetFrame& f : frames) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [](const SheetFrame* a, const SheetFrame* b) {
        return a->StoredHeight() > b->StoredHeight();
    });
    // Smallest area first; between equal areas the wider page.
    for (int area = kSmallestPage * kSmallestPage; area <= kLargestPage * kLargestPage; area *= 2) {
        for (int width = kLargestPage; width >= kSmallestPage; width /= 2) {
            // Both numbers are powers of two. For area 512 the wide candidates give heights below
            // 16 and are skipped, then 32x16 is tried before 16x32.
            const int height = area / width;
            if (height < kSmallestPage || height > kLargestPage) continue;
            if (PackInto(order, width, height)) {
                pageWidth = width;
                pageHeight = height;
                return true;
            }
        }
    }
    return false;
}

std::vector<uint8_t> EncodeDescription(const std::string& texturePath, int pageWidth, int pageHeight,
                                       const std::vector<SheetFrame>& frames) {
    Writer bin;
    bin.U32(kVersion);
    bin.U32(static_cast<uint32_t>(texturePath.size()));
    bin.Text(texturePath);
    bin.U32(static_cast<uint32_t>(pageWidth));
    bin.U32(static_cast<uint32_t>(pageHeight));
    for (const SheetFrame& f : frames) {
        // The size as laid on the page: a rotated 60x40 frame is stored as 40x60.
        const int storedW = f.StoredWidth(), storedH = f.StoredHeight();
        bin.U32(kFrameTag);
        bin.U32(static_cast<uint32_t>(f.name.size()));
        bin.Text(f.name);
        bin.U32(kRectTag);
        bin.F32(static_cast<float>(f.x));
        bin.F32(static_cast<float>(f.y));
        bin.F32(static_cast<float>(f.x + storedW));
        bin.F32(static_cast<float>(f.y + storedH));
        bin.U32(kOffsetTag);
        bin.F32(f.offsetX);
        bin.F32(f.offsetY);
        bin.U32(kRotatedTag);
        bin.U32(f.rotated ? 1u : 0u);
        bin.U32(kSourceTag);
        // Where the trimmed image lies in the untrimmed one, stored as laid
        // on the page (readers turn a rotated one back).
        const float sx = (f.fullWidth - static_cast<float>(f.width)) / 2 + f.offsetX;
        // The y offset counts upward while rows count downward, hence the minus. A 60x40 frame in
        // a 100x80 original with offset 5/10 starts at sx = 20 + 5 = 25 and sy = 20 - 10 = 10.
        const float sy = (f.fullHeight - static_cast<float>(f.height)) / 2 - f.offsetY;
        bin.F32(sx);
        bin.F32(sy);
        bin.F32(sx + static_cast<float>(storedW));
        bin.F32(sy + static_cast<float>(storedH));
        bin.U32(kSizeTag);
        bin.F32(f.fullWidth);
        bin.F32(f.fullHeight);
    }
    // The header carries no frame count, so this tag is what marks the end of the records.
    bin.U32(kEndTag);
    return bin.bytes;
}

}  // namespace PlaceholderArt
