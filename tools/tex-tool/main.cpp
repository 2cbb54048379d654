// Writes generated art as TEX files through the engine's texture writer:
//   tex-tool solid <width> <height> <RRGGBBAA> <output.tex>
//   tex-tool box <width> <height> <fill RRGGBBAA> <border RRGGBBAA> <border width> <output.tex>
//   tex-tool defaults <folder>   (textures/loomui/ludefault.tex and ludefaultbox.tex below it)
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/TextureWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Gantry;

bool ParseColour(const char* text, uint8_t rgba[4]) {
    if (std::strlen(text) != 8) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    if (*end != '\0') return false;
    for (int i = 0; i < 4; ++i) rgba[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    return true;
}

bool ParseSide(const char* text, int* side) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < 1 || v > 4096) return false;
    *side = static_cast<int>(v);
    return true;
}

// RGBA8888 rows: the fill, with a frame of the border colour.
std::vector<uint8_t> Paint(int w, int h, const uint8_t fill[4], const uint8_t border[4], int borderWidth) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool edge =
                x < borderWidth || y < borderWidth || x >= w - borderWidth || y >= h - borderWidth;
            std::memcpy(&px[(size_t(y) * size_t(w) + size_t(x)) * 4], edge ? border : fill, 4);
        }
    }
    return px;
}

bool Write(const std::string& path, int w, int h, const std::vector<uint8_t>& px) {
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    TextureFormat f;
    f.pixelFormat = PixelFormats::kRGBA8888;
    f.width = static_cast<uint16_t>(w);
    f.height = static_cast<uint16_t>(h);
    f.contentWidth = static_cast<uint32_t>(w);
    f.contentHeight = static_cast<uint32_t>(h);
    SmartPtr<TextureSource> source(new MemoryBlockTextureSource(f, px.data(), px.size(), false));
    File file(path.c_str(), kFileModeWrite, HashName("host"));
    bool ok = file.Open() && WriteTextureFile(file, source);
    ok = file.Close() && ok;
    if (!ok) std::fprintf(stderr, "tex-tool: cannot write %s\n", path.c_str());
    return ok;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: tex-tool solid <w> <h> <RRGGBBAA> <out.tex>\n"
                 "       tex-tool box <w> <h> <fill RRGGBBAA> <border RRGGBBAA> <border width> <out.tex>\n"
                 "       tex-tool defaults <folder>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Paths are host paths: one source without a base folder serves them as given.
    auto* host = new StdioFileSource();
    host->SetBasePath(nullptr, false);
    FileSystem::GetInstance().AddSource(host, HashName("host"), 1);
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    int w = 0, h = 0;
    uint8_t fill[4], border[4];
    if (command == "solid" && argc == 6) {
        if (!ParseSide(argv[2], &w) || !ParseSide(argv[3], &h) || !ParseColour(argv[4], fill)) return Usage();
        return Write(argv[5], w, h, Paint(w, h, fill, fill, 0)) ? 0 : 1;
    }
    if (command == "box" && argc == 8) {
        int borderWidth = 0;
        if (!ParseSide(argv[2], &w) || !ParseSide(argv[3], &h) || !ParseColour(argv[4], fill) ||
            !ParseColour(argv[5], border) || !ParseSide(argv[6], &borderWidth))
            return Usage();
        return Write(argv[7], w, h, Paint(w, h, fill, border, borderWidth)) ? 0 : 1;
    }
    if (command == "defaults" && argc == 3) {
        // The UI's fallbacks: a plain white square, and a white box with a
        // grey frame that stretches as a nine-patch.
        const std::string dir = std::string(argv[2]) + "/textures/loomui/";
        const uint8_t white[4] = {255, 255, 255, 255}, grey[4] = {128, 128, 128, 255};
        const bool ok = Write(dir + "ludefault.tex", 16, 16, Paint(16, 16, white, white, 0)) &&
                        Write(dir + "ludefaultbox.tex", 32, 32, Paint(32, 32, white, grey, 2));
        return ok ? 0 : 1;
    }
    return Usage();
}
