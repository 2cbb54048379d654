// placeholder-art OUT_DIR SHEET PAGE_WIDTH PAGE_HEIGHT FRAME...
//
// Writes OUT_DIR/textures/SHEET.tex (RGBA, one level) and OUT_DIR/binaries/SHEET.bin,
// whose texture name is "SHEET.png" so that readers go through their ".tex" and
// "textures/" fallbacks. Each FRAME is
//   name@x,y,w,h,RRGGBB[,rot][,full=FW/FH][,off=OX/OY]
// where x, y, w, h place the (trimmed) image on the page in its upright size;
// "rot" stores it turned a quarter turn (taking h x w pixels on the page),
// "full" gives the untrimmed size and "off" the trimmed centre's offset from
// the untrimmed one. Each frame is a flat colour inside a darker one-pixel
// border, so trim and offset mistakes show on screen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/StdioFileSource.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/TextureWriter.h"

namespace {

struct Frame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    uint8_t rgb[3] = {0, 0, 0};
    bool rotated = false;
    float fullW = 0, fullH = 0, offX = 0, offY = 0;
};

bool ParseFrame(const std::string& text, Frame& f) {
    size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return false;
    f.name = text.substr(0, at);
    std::vector<std::string> parts;
    std::stringstream rest(text.substr(at + 1));
    for (std::string part; std::getline(rest, part, ',');) parts.push_back(part);
    if (parts.size() < 5 || parts[4].size() != 6) return false;
    f.x = std::atoi(parts[0].c_str());
    f.y = std::atoi(parts[1].c_str());
    f.w = std::atoi(parts[2].c_str());
    f.h = std::atoi(parts[3].c_str());
    unsigned long colour = std::strtoul(parts[4].c_str(), nullptr, 16);
    f.rgb[0] = static_cast<uint8_t>(colour >> 16), f.rgb[1] = static_cast<uint8_t>(colour >> 8);
    f.rgb[2] = static_cast<uint8_t>(colour);
    f.fullW = static_cast<float>(f.w), f.fullH = static_cast<float>(f.h);
    for (size_t i = 5; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p == "rot") {
            f.rotated = true;
        } else if (p.rfind("full=", 0) == 0) {
            if (std::sscanf(p.c_str() + 5, "%f/%f", &f.fullW, &f.fullH) != 2) return false;
        } else if (p.rfind("off=", 0) == 0) {
            if (std::sscanf(p.c_str() + 4, "%f/%f", &f.offX, &f.offY) != 2) return false;
        } else {
            return false;
        }
    }
    return f.w > 0 && f.h > 0 && f.x >= 0 && f.y >= 0 && f.name.size() < 256;
}

struct Writer {
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: placeholder-art OUT_DIR SHEET PAGE_WIDTH PAGE_HEIGHT FRAME...\n");
        return 2;
    }
    const std::string outDir = argv[1], sheet = argv[2];
    const int pageW = std::atoi(argv[3]), pageH = std::atoi(argv[4]);
    if (pageW <= 0 || pageH <= 0 || pageW > 4096 || pageH > 4096) {
        std::fprintf(stderr, "placeholder-art: bad page size\n");
        return 2;
    }
    std::vector<Frame> frames;
    for (int i = 5; i < argc; ++i) {
        Frame f;
        if (!ParseFrame(argv[i], f)) {
            std::fprintf(stderr, "placeholder-art: bad frame \"%s\"\n", argv[i]);
            return 2;
        }
        int storedW = f.rotated ? f.h : f.w, storedH = f.rotated ? f.w : f.h;
        if (f.x + storedW > pageW || f.y + storedH > pageH) {
            std::fprintf(stderr, "placeholder-art: frame \"%s\" leaves the page\n", f.name.c_str());
            return 2;
        }
        frames.push_back(f);
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(pageW) * pageH * 4, 0);
    for (const Frame& f : frames) {
        int storedW = f.rotated ? f.h : f.w, storedH = f.rotated ? f.w : f.h;
        for (int y = 0; y < storedH; ++y) {
            for (int x = 0; x < storedW; ++x) {
                bool border = x == 0 || y == 0 || x == storedW - 1 || y == storedH - 1;
                uint8_t* p = &pixels[(static_cast<size_t>(f.y + y) * pageW + f.x + x) * 4];
                for (int c = 0; c < 3; ++c) p[c] = border ? static_cast<uint8_t>(f.rgb[c] * 3 / 5) : f.rgb[c];
                p[3] = 255;
            }
        }
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir + "/textures", ec);
    std::filesystem::create_directories(outDir + "/binaries", ec);
    Gantry::FileSystem& fs = Gantry::FileSystem::GetInstance();
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath(outDir.c_str(), false);
    fs.AddSource(source, 0, 5);
    Gantry::TextureFormat format;
    format.pixelFormat = Gantry::PixelFormats::kRGBA8888;
    format.width = static_cast<uint16_t>(pageW);
    format.height = static_cast<uint16_t>(pageH);
    format.contentWidth = static_cast<uint32_t>(pageW);
    format.contentHeight = static_cast<uint32_t>(pageH);
    Gantry::SmartPtr<Gantry::TextureSource> page(
        new Gantry::MemoryBlockTextureSource(format, pixels.data(), pixels.size()));
    Gantry::File tex(("textures/" + sheet + ".tex").c_str(), Gantry::kFileModeWrite);
    if (!tex.Open() || !Gantry::WriteTextureFile(tex, page) || !tex.Close()) {
        std::fprintf(stderr, "placeholder-art: cannot write %s/textures/%s.tex\n", outDir.c_str(),
                     sheet.c_str());
        return 1;
    }

    Writer bin;
    bin.U32(3);
    const std::string textureName = sheet + ".png";
    bin.U32(static_cast<uint32_t>(textureName.size()));
    bin.Text(textureName);
    bin.U32(static_cast<uint32_t>(pageW));
    bin.U32(static_cast<uint32_t>(pageH));
    for (const Frame& f : frames) {
        int storedW = f.rotated ? f.h : f.w, storedH = f.rotated ? f.w : f.h;
        bin.U32(1);
        bin.U32(static_cast<uint32_t>(f.name.size()));
        bin.Text(f.name);
        bin.U32(2);
        bin.F32(static_cast<float>(f.x));
        bin.F32(static_cast<float>(f.y));
        bin.F32(static_cast<float>(f.x + storedW));
        bin.F32(static_cast<float>(f.y + storedH));
        bin.U32(3);
        bin.F32(f.offX);
        bin.F32(f.offY);
        bin.U32(4);
        bin.U32(f.rotated ? 1u : 0u);
        bin.U32(6);
        // Where the trimmed image lies in the untrimmed one, stored as laid
        // on the page (readers turn a rotated one back).
        float sx = (f.fullW - static_cast<float>(f.w)) / 2 + f.offX;
        float sy = (f.fullH - static_cast<float>(f.h)) / 2 - f.offY;
        bin.F32(sx);
        bin.F32(sy);
        bin.F32(sx + static_cast<float>(storedW));
        bin.F32(sy + static_cast<float>(storedH));
        bin.U32(7);
        bin.F32(f.fullW);
        bin.F32(f.fullH);
    }
    bin.U32(5);
    std::ofstream out(outDir + "/binaries/" + sheet + ".bin", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bin.bytes.data()),
              static_cast<std::streamsize>(bin.bytes.size()));
    if (!out) {
        std::fprintf(stderr, "placeholder-art: cannot write %s/binaries/%s.bin\n", outDir.c_str(),
                     sheet.c_str());
        return 1;
    }
    return 0;
}
