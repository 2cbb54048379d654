// Packs frames into an atlas file with the engine's own packer:
//   atlas-generator [options] <output.atlas> <frame>...
// A frame is "name=WxH:RRGGBBAA" (generated art: a vertical gradient from the
// colour to half its brightness, with a one-pixel darker rim) or
// "name=path.tex" (a TEX image, converted to the page format).
// Options: --page <side> (256), --padding <n> (1), --format <0..4> (2),
// --separate (page images as "<output stem>_<n>.tex" beside the atlas file
// instead of embedded). Frames are keyed by the case-insensitive hash of
// their name.
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureReaders.h"
#include "engine/render/TextureWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Gantry;

// Builds a texture atlas from command-line frame specifications and writes it through the engine's
// own packer and file classes. Each specification becomes a Frame whose pixels, drawn or decoded,
// pass through ToPageFormat, so the packer receives one tightly packed format. The host file
// source has to be registered before anything is written, since both writers open their files
// through it. Frames go into the atlas one by one, and the first that cannot be made or placed
// ends the run before any output file is opened.
struct Frame {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // page format
};

// Generated art in RGBA, then brought to the page format.
std::vector<uint8_t> Gradient(int w, int h, const uint8_t rgba[4]) {
    // Rows are stored top to bottom without padding, four bytes a pixel.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Brightness is a fraction of 256, falling from 256 in the top row to 128 in the
            // bottom one. With h = 5, row 2 gets 256 - 256 / 4 = 192, so a channel of 200 becomes
            // 200 * 192 >> 8 = 150; on the rim it becomes 200 * 96 >> 8 = 75. The first and last
            // rows are rim themselves, so the two end values never show.
            const int scale = rim ? 96 : 256 - (128 * y) / (h > 1 ? h - 1 : 1);
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((rgba[c] * scale) >> 8);
            // Alpha is copied unscaled, so the rim is darker but no more or less transparent.
            p[3] = rgba[3];
        }
    }
    return px;
}

// Leaves in out exactly width * height * bpp bytes of the image's first level, or returns false
// with out untouched. bpp counts bytes here: a 64x32 image at 2 bytes a pixel gives 4096.
bool ToPageFormat(const TextureImage& image, int format, std::vector<uint8_t>* out) {
    PixelFormat target;
    int32_t bpp = 0;
    if (!GetAtlasPageFormat(format, &target, &bpp)) return false;
    std::unique_ptr<TextureImage> converted;
    const TextureImage* use = &image;
    if (image.Format.pixelFormat != target) {
        // converted owns the new image until the function returns, and use only points into it, so
        // the pixels must be copied out before then.
        converted.reset(ConvertImage(image, target));
        if (!converted) return false;
        use = converted.get();
    }
    size_t size = 0;
    const uint8_t* data = use->GetLevelData(0, 0, &size);
    const size_t need = size_t(image.Format.width) * image.Format.height * size_t(bpp);
    if (data == nullptr || size < need) return false;
    // Level data may be longer than needed; what follows the first need bytes is dropped.
    out->assign(data, data + need);
    return true;
}

bool ParseFrame(const std::string& arg, int format, Frame* frame) {
    const size_t eq = arg.find('=');
    // The split is at the first '=', so a path may contain more of them but a name cannot.
    if (eq == std::string::npos || eq == 0) return false;
    frame->name = arg.substr(0, eq);
    const std::string source = arg.substr(eq + 1);
    int w = 0, h = 0;
    unsigned colour = 0;
    char tail = 0;
    // Exactly three conversions mean generated art. Any character after the colour fills tail and
    // makes the count 4, so the text is then taken for a path, as is one that does not match the
    // pattern at all.
    if (std::sscanf(source.c_str(), "%dx%d:%8x%c", &w, &h, &colour, &tail) == 3) {
        // Checked before Gradient allocates its pixels; the upper bound also keeps both sides
        // within the uint16_t fields below.
        if (w < 1 || h < 1 || w > 4096 || h > 4096) return false;
        // The first two digits are red: FF8000FF gives 255, 128, 0, 255.
        const uint8_t rgba[4] = {uint8_t(colour >> 24), uint8_t(colour >> 16), uint8_t(colour >> 8),
                                 uint8_t(colour)};
        BufferTextureImage image;
        image.Format.pixelFormat = PixelFormats::kRGBA8888;
        image.Format.width = uint16_t(w);
        image.Format.height = uint16_t(h);
        image.Bytes = Gradient(w, h, rgba);
        frame->width = w;
        frame->height = h;
        return ToPageFormat(image, format, &frame->pixels);
    }
    std::ifstream in(source, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // A file that cannot be opened leaves bytes empty too, so a missing and an empty file both end
    // here.
    if (bytes.empty()) return false;
    std::unique_ptr<TextureImage> image(ReadTextureImage(bytes.data(), bytes.size()));
    if (!image) return false;
    frame->width = image->Format.width;
    frame->height = image->Format.height;
    return ToPageFormat(*image, format, &frame->pixels);
}

// Returns the exit status for a bad command line, so main can return the call itself; failures
// while working give 1 instead.
int Usage() {
    std::fprintf(stderr,
                 "usage: atlas-generator [--page side] [--padding n] [--format 0..4] [--separate]\n"
                 "                       <output.atlas> <name=WxH:RRGGBBAA | name=image.tex>...\n");
    return 2;
}

// With names null the page images are embedded in the atlas file; otherwise names holds one file
// name for each page, in page order.
bool WriteWith(const std::string& path, TextureAtlas& atlas, const std::vector<AsciiString>* names) {
    File file(path.c_str(), kFileModeWrite, HashName("host"));
    bool ok = file.Open() && WriteTextureAtlasFile(file, atlas, names);
    // Close stands first so that it runs even after a failed write; a failure to close also counts
    // as a failed file.
    return file.Close() && ok;
}

bool WritePage(const std::string& path, TextureAtlasPage& page) {
    ViewTextureImage image;
    GetAtlasPageFormat(page.format, &image.Format.pixelFormat, nullptr);
    image.Format.width = uint16_t(page.width);
    image.Format.height = uint16_t(page.height);
    image.Format.contentWidth = uint32_t(page.width);
    image.Format.contentHeight = uint32_t(page.height);
    // The view borrows the page's pixels, so the page must stay alive until WriteTextureImage has
    // returned.
    image.Data = page.pixels.get();
    image.Size = page.PixelByteCount();
    File file(path.c_str(), kFileModeWrite, HashName("host"));
    bool ok = file.Open() && WriteTextureImage(file, image);
    return file.Close() && ok;
}

}  // namespace

int main(int argc, char** argv) {
    auto* host = new StdioFileSource();
    host->SetBasePath(nullptr, false);
    FileSystem::GetInstance().AddSource(host, HashName("host"), 1);

    int side = 256, padding = 1, format = 2;
    bool separate = false;
    int i = 1;
    // Options end at the first argument without a leading "--". One placed after the output path
    // is therefore read as a frame.
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string opt = argv[i];
        if (opt == "--separate") {
            separate = true;
        } else if (i + 1 < argc && (opt == "--page" || opt == "--padding" || opt == "--format")) {
            const int v = std::atoi(argv[++i]);
            (opt == "--page" ? side : opt == "--padding" ? padding : format) = v;
        } else {
            return Usage();
        }
    }
    // At least two arguments must remain, the output and one frame. GetAtlasPageFormat is called
    // only to learn whether the format number is known. PVRTC packs pixels in blocks, while
    // ToPageFormat counts whole bytes per pixel, so that format is refused.
    if (i + 2 > argc || side < 1 || side > 4096 || padding < 0 ||
        !GetAtlasPageFormat(format, nullptr, nullptr) || format == kAtlasFormatPvrtc)
        return Usage();
    const std::string output = argv[i++];

    SmartPtr<TextureAtlas> atlas(new TextureAtlas(side, side, padding, format, false));
    // Taken before the loop, which moves i up to argc.
    const size_t frameCount = size_t(argc - i);
    for (; i < argc; ++i) {
        Frame frame;
        if (!ParseFrame(argv[i], format, &frame)) {
            std::fprintf(stderr, "atlas-generator: cannot make frame %s\n", argv[i]);
            return 1;
        }
        // Looked up by key, not by spelling: "Star" after "star" is refused, and so would be two
        // different names whose hashes happen to match.
        if (atlas->FindImage(AtlasKey::FromName(frame.name.c_str())) != nullptr) {
            std::fprintf(stderr, "atlas-generator: frame %s given twice\n", frame.name.c_str());
            return 1;
        }
        if (!atlas->AddImage(frame.pixels.data(), frame.width, frame.height,
                             AtlasKey::FromName(frame.name.c_str()))) {
            std::fprintf(stderr, "atlas-generator: frame %s does not fit a %d page\n", frame.name.c_str(),
                         side);
            return 1;
        }
    }

    std::error_code ignored;
    const std::filesystem::path out(output);
    // An error here is not reported by itself; if the folder is missing, opening the output fails
    // later and reports it. A bare file name has no parent path and needs no folder.
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ignored);
    bool ok = true;
    if (separate) {
        std::vector<AsciiString> names;
        for (size_t p = 0; ok && p < atlas->GetPageCount(); ++p) {
            // For "art/ui.atlas" the pages are "ui_0.tex", "ui_1.tex" and so on. The atlas records
            // these bare names, while the files themselves go into "art".
            const std::string name = out.stem().string() + "_" + std::to_string(p) + ".tex";
            names.emplace_back(name.c_str());
            ok = WritePage((out.parent_path() / name).string(), *atlas->GetPage(p));
        }
        // The atlas file comes last and only if every page was written, so a failed page never
        // leaves a newly written atlas naming it.
        ok = ok && WriteWith(output, *atlas, &names);
    } else {
        ok = WriteWith(output, *atlas, nullptr);
    }
    if (!ok) {
        std::fprintf(stderr, "atlas-generator: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %zu frames on %zu pages\n", output.c_str(), frameCount, atlas->GetPageCount());
    return 0;
}
