// A sprite sheet made from a text source: its frames are packed onto one
// power-of-two page, each drawn as a flat colour with a darker border and its
// name, and written as the TEX page and the version-3 binary description.
//
// Source lines ('#' starts a comment):
//   sheet NAME.plist          the name the game loads; the description goes to
//                             binaries/<NAME without folder and extension>.bin
//   page PATH.tex             where the page lies in the bundle; the description
//                             names it exactly, so no reader falls back
//   frame NAME WxH RRGGBB [rot] [full=FW/FH] [off=OX/OY] [plain] [label=N]
//   musicians PATTERN WxH     one frame per musician of the catalogue list,
//                             named PATTERN with "%s" replaced by the sprite
//                             id ("muso%s.png" gives "muso_019.png"), in a
//                             colour of the musician's own, with its number
//                             and name
// "rot" stores the frame a quarter turn round on the page, "full" gives the
// untrimmed size and "off" the trimmed centre's offset from the untrimmed one;
// "plain" leaves the name off a frame the game writes its own text on (a
// speech bubble), where the name would read as part of that text; with
// "label=N" a plain frame is a button face whose label the screen writes from
// row N down, drawn rounded with its picture above that row.
#pragma once

#include <string>
#include <vector>

#include "Raster.h"

namespace PlaceholderArt {

// One musician of the catalogue list (musician-list): "_019 Goliath Hairjaw".
struct CatalogueMusician {
    std::string spriteId;
    std::string name;
    int Number() const;  // 19 for "_019"
};

struct SheetFrame {
    std::string name;
    std::string caption;        // a musician's name, drawn over the frame's name
    int width = 0, height = 0;  // upright, trimmed
    Rgb colour;
    bool rotated = false;
    bool plain = false;  // drawn without its name
    int labelTop = 0;    // "label=N": the screen writes a label from row N down
    float fullWidth = 0, fullHeight = 0, offsetX = 0, offsetY = 0;
    int x = 0, y = 0;  // on the page, once packed
    int StoredWidth() const { return rotated ? height : width; }
    int StoredHeight() const { return rotated ? width : height; }
};

struct SheetSource {
    std::string sheetName;
    std::string pagePath;
    std::vector<SheetFrame> frames;
};

// False with a message for an unreadable list or a line without an id and a name.
bool ReadMusicianList(const std::string& path, std::vector<CatalogueMusician>& out);
// False with a message naming the file and line for anything the game could
// not use: a zero-size frame, a name of 256 bytes or more, a repeated name, a
// "musicians" line without a catalogue.
bool ReadSheetSource(const std::string& path, SheetSource& out,
                     const std::vector<CatalogueMusician>* catalogue = nullptr);
// "binaries/<name>.bin" for a ".plist" name, as the sprite-frame cache maps it.
std::string DescriptionPath(const std::string& sheetName);
// Places every frame; picks the smallest power-of-two page (up to 2048) that
// holds them. False when none does.
bool PackFrames(std::vector<SheetFrame>& frames, int& pageWidth, int& pageHeight);
// The description's bytes: header, one record per frame, the end record.
std::vector<uint8_t> EncodeDescription(const std::string& texturePath, int pageWidth, int pageHeight,
                                       const std::vector<SheetFrame>& frames);

}  // namespace PlaceholderArt
