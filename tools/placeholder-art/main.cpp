// placeholder-art: flat-coloured stand-in art for the sample data and tests.
//
//   placeholder-art sheet SOURCE.txt OUT_DIR FONT.ttf [MUSICIANS.txt]
//       a sprite sheet from a text source (see Sheet.h): the packed TEX page at
//       its bundle path and binaries/<sheet>.bin, every frame a simple picture
//       of what its name stands for (Pictogram.h), never the name itself. A source with a
//       "musicians" line needs the catalogue list (tools/musician-list).
//   placeholder-art portraits MUSICIANS.txt OUT_DIR FONT.ttf WIDTH HEIGHT
//       every catalogue musician's big texture, OUT_DIR/textures/<id>_big.tex:
//       a figure in a colour of the musician's own with its number and name.
//   placeholder-art launch OUT.png WIDTH HEIGHT FONT.ttf TITLE
//       the launch image: a dark field with the title.
//   placeholder-art OUT_DIR SHEET PAGE_WIDTH PAGE_HEIGHT FRAME...
//       a hand-placed sheet for tests: OUT_DIR/textures/SHEET.tex and
//       OUT_DIR/binaries/SHEET.bin naming "SHEET.png", so that readers go
//       through their ".tex" and "textures/" fallbacks. Each FRAME is
//         name@x,y,w,h,RRGGBB[,rot][,full=FW/FH][,off=OX/OY]
//       with x, y, w, h the (trimmed) image's place on the page, upright.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Pictogram.h"
#include "Raster.h"
#include "Sheet.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/TextureWriter.h"

namespace {

using PlaceholderArt::Raster;
using PlaceholderArt::SheetFrame;

// Separate from the 2048 limit used for packing: this one bounds portraits, launch images and
// hand-placed pages, whose sizes come from the command line.
constexpr int kLargestPage = 4096;

// Writes to a temporary name beside the target and renames it at the end, so a write that fails
// halfway does not leave a truncated file under the final name.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    // The error code is not examined: if the folder could not be made, the fopen below fails and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. It also flushes the buffer, so
    // a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    // Reached with the temporary file already closed, whichever step failed, so no ".tmp" is meant
    // to stay behind.
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

// Writes the page through the engine's own TEX writer, below OUT_DIR.
bool WritePage(const std::string& outDir, const std::string& pagePath, const Raster& page) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(outDir + "/" + pagePath).parent_path(), ec);
    Gantry::FileSystem& fs = Gantry::FileSystem::GetInstance();
    // The instance is shared between calls, and MakePortraits comes through here once per
    // musician, so each call clears it before adding a source rooted at its own outDir.
    fs.Clear();
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath(outDir.c_str(), false);
    fs.AddSource(source, 0, 5);
    Gantry::TextureFormat format;
    format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
    // The narrowing cast loses nothing: pages are at most 2048 on a side when packed and at most
    // kLargestPage otherwise.
    format.width = static_cast<uint16_t>(page.width);
    format.height = static_cast<uint16_t>(page.height);
    format.contentWidth = static_cast<uint32_t>(page.width);
    format.contentHeight = static_cast<uint32_t>(page.height);
    // Built on the pixel memory of `page`, which belongs to the caller and outlives the texture.
    Gantry::SmartPtr<Gantry::TextureSource> texture(
        new Gantry::MemoryBlockTextureSource(format, page.pixels.data(), page.pixels.size()));
    Gantry::File tex(pagePath.c_str(), Gantry::kFileModeWrite);
    // The steps run in this order and stop at the first failure; a failing Close counts as a
    // failed write. The message is printed here, so callers just return their status.
    const bool ok = tex.Open() && Gantry::WriteTextureFile(tex, texture) && tex.Close();
    if (!ok) std::fprintf(stderr, "placeholder-art: cannot write %s/%s\n", outDir.c_str(), pagePath.c_str());
    return ok;
}

// A musician's card: the figure in the upper part, the number and the name below it.
void DrawMusicianCard(PlaceholderArt::TextPainter& painter, Raster& image, const std::string& name,
                      PlaceholderArt::Rgb colour) {
    // Splits the card at three fifths of its height. At 100 rows the figure gets the rows above
    // 60, and the name is wrapped between rows 64 and 97 at size 10. Below 80 rows the tenth would
    // drop under 8, so 8 is used.
    const int textTop = image.height * 3 / 5;
    PlaceholderArt::DrawMusicianFigure(image, colour, textTop);
    // The card's colour goes in as the background, from which the painter chooses black or white
    // ink.
    painter.DrawWrapped(image, name, std::max(8, image.height / 10), textTop + 4, image.height - 3, colour);
}

// Runs the whole path from source to files: read, pack, draw, write the page, write the
// description. Returns the process exit status, 0 on success and 1 for any failure.
int MakeSheet(const std::string& sourcePath, const std::string& outDir, const std::string& fontPath,
              const char* musicianList) {
    std::vector<PlaceholderArt::CatalogueMusician> catalogue;
    if (musicianList != nullptr && !PlaceholderArt::ReadMusicianList(musicianList, catalogue)) return 1;
    PlaceholderArt::SheetSource source;
    // Passing null rather than an empty catalogue when no list was given lets a source without a
    // "musicians" line work, while one that has such a line gets a clear error.
    if (!PlaceholderArt::ReadSheetSource(sourcePath, source, musicianList != nullptr ? &catalogue : nullptr))
        return 1;
    int pageWidth = 0, pageHeight = 0;
    // Sets x and y in source.frames, which the copying loop and EncodeDescription both read, and
    // gives the size needed to create the page.
    if (!PlaceholderArt::PackFrames(source.frames, pageWidth, pageHeight)) {
        std::fprintf(stderr, "%s: the frames do not fit on one 2048 x 2048 page\n", sourcePath.c_str());
        return 1;
    }
    PlaceholderArt::TextPainter painter;
    if (!painter.Open(fontPath)) {
        std::fprintf(stderr, "placeholder-art: cannot open the font %s\n", fontPath.c_str());
        return 1;
    }
    // A new Raster is all zero bytes, so the padding and any unused area stay transparent.
    Raster page(pageWidth, pageHeight);
    for (const SheetFrame& f : source.frames) {
        // Drawn upright at the trimmed size; the turn for a rotated frame happens only in CopyTo,
        // so the drawing functions need not know about it.
        Raster image(f.width, f.height);
        const PlaceholderArt::Motif motif = PlaceholderArt::MotifForName(f.name);
        // The order of the cases matters. A label counts only together with "plain", and "plain"
        // wins over a caption. Captions are set by "musicians" lines, so the last case draws those
        // frames.
        if (f.plain && f.labelTop > 0) {
            PlaceholderArt::DrawLabelledFace(image, f.colour, f.name, f.labelTop);
        } else if (f.plain) {
            PlaceholderArt::DrawPlain(image, motif, f.colour, f.name);
        } else if (f.caption.empty()) {
            PlaceholderArt::DrawMotif(image, motif, f.colour, f.name);
        } else {
            DrawMusicianCard(painter, image, f.caption, f.colour);
        }
        image.CopyTo(page, f.x, f.y, f.rotated);
    }
    if (!WritePage(outDir, source.pagePath, page)) return 1;
    // The description names source.pagePath, the very path the page was just written to. With
    // sheet "ui/icons.plist" it lands in OUT_DIR/binaries/icons.bin.
    const std::string description = outDir + "/" + PlaceholderArt::DescriptionPath(source.sheetName);
    if (!WriteBytes(description, PlaceholderArt::EncodeDescription(source.pagePath, pageWidth, pageHeight,
                                                                   source.frames))) {
        std::fprintf(stderr, "placeholder-art: cannot write %s\n", description.c_str());
        return 1;
    }
    return 0;
}

int MakePortraits(const std::string& listPath, const std::string& outDir, const std::string& fontPath,
                  int width, int height) {
    // main converts the sizes with atoi, which gives 0 for text that is not a number, so such
    // arguments are refused here too. Bad arguments return 2, failures while working return 1.
    if (width <= 0 || height <= 0 || width > kLargestPage || height > kLargestPage) {
        std::fprintf(stderr, "placeholder-art: bad portrait size\n");
        return 2;
    }
    std::vector<PlaceholderArt::CatalogueMusician> catalogue;
    if (!PlaceholderArt::ReadMusicianList(listPath, catalogue)) return 1;
    // Opened once, before the loop, and reused for every card.
    PlaceholderArt::TextPainter painter;
    if (!painter.Open(fontPath)) {
        std::fprintf(stderr, "placeholder-art: cannot open the font %s\n", fontPath.c_str());
        return 1;
    }
    for (const PlaceholderArt::CatalogueMusician& m : catalogue) {
        // The same function and number as for "musicians" frames in a sheet, so a musician has one
        // colour in both places.
        const PlaceholderArt::Rgb colour = PlaceholderArt::DistinctColour(m.Number());
        Raster image(width, height);
        DrawMusicianCard(painter, image, m.name, colour);
        // "_019" goes to textures/_019_big.tex. The first failure ends the run, and portraits
        // already written stay.
        if (!WritePage(outDir, "textures/" + m.spriteId + "_big.tex", image)) return 1;
    }
    return 0;
}

int MakeLaunchImage(const std::string& out, int width, int height, const std::string& fontPath,
                    const std::string& title) {
    if (width <= 0 || height <= 0 || width > kLargestPage || height > kLargestPage) {
        std::fprintf(stderr, "placeholder-art: bad launch image size\n");
        return 2;
    }
    PlaceholderArt::TextPainter painter;
    if (!painter.Open(fontPath)) {
        std::fprintf(stderr, "placeholder-art: cannot open the font %s\n", fontPath.c_str());
        return 1;
    }
    const PlaceholderArt::Rgb field{0x20, 0x18, 0x30};
    Raster image(width, height);
    image.FillFramed(field);
    // One sixth of the height is only the starting size: 100 for a 600-row image, less if the
    // title is too wide. `field` is passed again so that the ink contrasts with the fill.
    painter.DrawCentred(image, title, height / 6, field);
    if (!PlaceholderArt::WritePng(out, image)) {
        std::fprintf(stderr, "placeholder-art: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

// Splits one command-line argument such as "a.png@0,0,32,16,ff0000,rot" into a frame. The position
// comes from the argument, so these frames never go through PackFrames.
bool ParsePlacedFrame(const std::string& text, SheetFrame& f) {
    const size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return false;
    f.name = text.substr(0, at);
    std::vector<std::string> parts;
    std::stringstream rest(text.substr(at + 1));
    // Splitting on commas is why "full=" and "off=" separate their two numbers with a slash: each
    // pair stays in one part.
    for (std::string part; std::getline(rest, part, ',');) parts.push_back(part);
    // Guards the fixed indices 0 to 4 read below; anything from index 5 on is an option.
    if (parts.size() < 5 || parts[4].size() != 6) return false;
    f.x = std::atoi(parts[0].c_str());
    f.y = std::atoi(parts[1].c_str());
    f.width = std::atoi(parts[2].c_str());
    f.height = std::atoi(parts[3].c_str());
    const unsigned long colour = std::strtoul(parts[4].c_str(), nullptr, 16);
    f.colour = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                static_cast<uint8_t>(colour)};
    // Defaults for a frame without "full=", set before the options so that one can replace them.
    f.fullWidth = static_cast<float>(f.width);
    f.fullHeight = static_cast<float>(f.height);
    for (size_t i = 5; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p == "rot") {
            f.rotated = true;
        } else if (p.rfind("full=", 0) == 0) {
            if (std::sscanf(p.c_str() + 5, "%f/%f", &f.fullWidth, &f.fullHeight) != 2) return false;
        } else if (p.rfind("off=", 0) == 0) {
            if (std::sscanf(p.c_str() + 4, "%f/%f", &f.offsetX, &f.offsetY) != 2) return false;
        } else {
            return false;
        }
    }
    // Refuses empty sizes and places left of or above the page, and holds names to the same 255
    // bytes as sheet sources. The right and lower edges are left to the caller, which knows the
    // page size.
    return f.width > 0 && f.height > 0 && f.x >= 0 && f.y >= 0 && f.name.size() < 256;
}

// Reads argv[1] to argv[4] without checking, so main must have seen argc >= 5. With exactly 5
// there are no frames, and an empty page is written.
int MakePlacedSheet(int argc, char** argv) {
    const std::string outDir = argv[1], sheet = argv[2];
    const int pageW = std::atoi(argv[3]), pageH = std::atoi(argv[4]);
    if (pageW <= 0 || pageH <= 0 || pageW > kLargestPage || pageH > kLargestPage) {
        std::fprintf(stderr, "placeholder-art: bad page size\n");
        return 2;
    }
    std::vector<SheetFrame> frames;
    for (int i = 5; i < argc; ++i) {
        SheetFrame f;
        if (!ParsePlacedFrame(argv[i], f)) {
            std::fprintf(stderr, "placeholder-art: bad frame \"%s\"\n", argv[i]);
            return 2;
        }
        // Compared as stored: a rotated 40x10 frame takes 10 columns and 40 rows.
        if (f.x + f.StoredWidth() > pageW || f.y + f.StoredHeight() > pageH) {
            std::fprintf(stderr, "placeholder-art: frame \"%s\" leaves the page\n", f.name.c_str());
            return 2;
        }
        frames.push_back(f);
    }
    // Every argument has been parsed by now, so a bad frame ends the run before any file is
    // written.
    Raster page(pageW, pageH);
    for (const SheetFrame& f : frames) {
        Raster image(f.width, f.height);
        // Plain framed fills instead of pictures or text, which is why this form takes no font
        // argument.
        image.FillFramed(f.colour);
        image.CopyTo(page, f.x, f.y, f.rotated);
    }
    if (!WritePage(outDir, "textures/" + sheet + ".tex", page)) return 1;
    const std::string description = outDir + "/binaries/" + sheet + ".bin";
    if (!WriteBytes(description, PlaceholderArt::EncodeDescription(sheet + ".png", pageW, pageH, frames))) {
        std::fprintf(stderr, "placeholder-art: cannot write %s\n", description.c_str());
        return 1;
    }
    return 0;
}

// Returns the status for bad arguments, so main can return the call directly.
int Usage() {
    std::fprintf(stderr,
                 "usage: placeholder-art sheet SOURCE.txt OUT_DIR FONT.ttf [MUSICIANS.txt]\n"
                 "       placeholder-art portraits MUSICIANS.txt OUT_DIR FONT.ttf WIDTH HEIGHT\n"
                 "       placeholder-art launch OUT.png WIDTH HEIGHT FONT.ttf TITLE\n"
                 "       placeholder-art OUT_DIR SHEET PAGE_WIDTH PAGE_HEIGHT FRAME...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Empty when there are no arguments, which then matches no mode and ends in Usage.
    const std::string mode = argc > 1 ? argv[1] : "";
    // A known mode with the wrong number of arguments shows the usage text rather than falling
    // through to the hand-placed form.
    if (mode == "sheet")
        return argc == 5 || argc == 6 ? MakeSheet(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr)
                                      : Usage();
    if (mode == "portraits")
        return argc == 7 ? MakePortraits(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]))
                         : Usage();
    if (mode == "launch")
        return argc == 7 ? MakeLaunchImage(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6])
                         : Usage();
    // Any other first word is taken as OUT_DIR, so a folder called plainly "sheet", "portraits" or
    // "launch" has to be written differently, for example "./sheet".
    return argc >= 5 ? MakePlacedSheet(argc, argv) : Usage();
}
