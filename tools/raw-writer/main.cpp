// Writes the musician look data of the sample bundle:
//   raw-writer stage DIR   skins and head skins of the 50 characters, the
//                          generic, portrait, "training_mm" and activity
//                          templates, their sheets (binaries/*.bin) and
//                          animations (texture_templates/*.xml)
//   raw-writer seeds DIR   small inputs for the compositor's fuzz target
// ".raw": log2 width, log2 height, bytes per pixel, then the pixels row by row.
// Templates hold per pixel (256 - v, u, shade, alpha) into a skin; skins are
// 256 x 256 with three bytes, the lowest bit of the third marking pixels
// that may be blended with their neighbours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/placeholder-art/MusicianColour.h"

namespace {

const char* const kSpriteIds[] = {
    "_001", "_006", "_007", "_008", "_013", "_019", "_024", "_025", "_027", "_029", "_030", "_033", "_038",
    "_043", "_048", "_052", "_054", "_055", "_060", "_061", "_062", "_063", "_064", "_065", "_074", "_085",
    "_086", "_090", "_096", "_097", "_100", "_103", "_104", "_106", "_108", "_111", "_114", "_120", "_122",
    "_123", "_124", "_125", "_126", "_128", "_130", "_131", "_132", "_133", "_134", "_136"};

// Every animation the look table or the activity dressing names that comes
// from the body sheet: idles, flourishes, carried, excited and the two
// released activities.
const char* const kGeneralAnimations[] = {"idle_generic", "idle_waiting",    "idle_metal",    "idle_hiphop",
                                          "idle_electro", "idle_country",    "idle_",         "scruffed_dog",
                                          "scruffed_cat", "excited_generic", "excited_texan", "floorspin",
                                          "headspin",     "jaccuzzi",        "gaming"};
// One template, sheet and animation file each.
const char* const kActivityAnimations[] = {"writing",
                                           "singer_pop",
                                           "singer_metal",
                                           "singer_punk",
                                           "singer_electro",
                                           "singer_jazz",
                                           "singer_country",
                                           "guitar_pop",
                                           "guitar_metal",
                                           "guitar_punk",
                                           "dj",
                                           "drums",
                                           "horns",
                                           "bass",
                                           "keyboard",
                                           "rapper_generic",
                                           "rapper_beatbox",
                                           "polishing"};

// The training template's animations ("_training_singing" once loaded).
const char* const kTrainingAnimations[] = {
    "training_singing",     "training_tv",         "training_mixing",          "training_dancing",
    "training_photography", "training_metronome",  "training_gaming",          "training_studying",
    "training_travelling",  "training_meditation", "training_alienExperiments"};

constexpr int kCell = 64;
constexpr int kFramesPerAnimation = 2;
constexpr int kPortraitCount = 5;
constexpr int kSkinLog2 = 8;
constexpr int kSkinSide = 1 << kSkinLog2;
constexpr int kBand = kSkinSide / 4;  // hair, face, shirt, trousers
enum Band { kHair = 0, kFace = 1, kShirt = 2, kTrousers = 3 };

struct Raw {
    int wlog2, hlog2, bpp;
    std::vector<uint8_t> pixels;
    Raw(int w, int h, int b) : wlog2(w), hlog2(h), bpp(b), pixels(size_t(1 << w) * size_t(1 << h) * b, 0) {}
    int Width() const { return 1 << wlog2; }
    uint8_t* At(int x, int y) { return &pixels[(size_t(y) * Width() + x) * bpp]; }
};

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) std::fprintf(stderr, "raw-writer: cannot write %s\n", path.string().c_str());
    return bool(out);
}

std::vector<uint8_t> Encode(const Raw& raw) {
    std::vector<uint8_t> bytes = {uint8_t(raw.wlog2), uint8_t(raw.hlog2), uint8_t(raw.bpp)};
    bytes.insert(bytes.end(), raw.pixels.begin(), raw.pixels.end());
    return bytes;
}

uint32_t Hash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (char c : text) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// Four bands of colour: the shirt in the musician's own colour (the one its
// card wears) and the hair in a dark shade of it, as on the card; face and
// trousers picked from the id. Body and head
// skins share them, so the studio figure, its portrait and its card match.
// A few plain columns keep the seam handling of the compositor exercised.
Raw Skin(const std::string& id, bool head) {
    Raw skin(kSkinLog2, kSkinLog2, 3);
    const uint32_t h = Hash(id);
    const PlaceholderArt::Rgb shirt = PlaceholderArt::DistinctColour(std::atoi(id.c_str() + 1));
    const uint8_t tones[4][3] = {
        {uint8_t(shirt.r * 2 / 5), uint8_t(shirt.g * 2 / 5), uint8_t(shirt.b * 2 / 5)},
        {uint8_t(200 + ((h >> 3) & 0x1F)), uint8_t(150 + ((h >> 9) & 0x3F)),
         uint8_t(120 + ((h >> 15) & 0x3F))},
        {shirt.r, shirt.g, shirt.b},
        {uint8_t(40 + ((h >> 20) & 0x3F)), uint8_t(40 + ((h >> 5) & 0x3F)), uint8_t(80 + ((h >> 11) & 0x7F))},
    };
    for (int y = 0; y < kSkinSide; ++y)
        for (int x = 0; x < kSkinSide; ++x) {
            const uint8_t* tone = tones[y / kBand];
            uint8_t* p = skin.At(x, y);
            const int shade = (x + y) % 16;
            // Blue, green, red: the compositor draws a skin's third byte as
            // red, and reads the blendable mark from its lowest bit.
            p[0] = uint8_t(std::min(255, tone[2] + shade));
            p[1] = uint8_t(std::min(255, tone[1] + shade));
            const bool blendable = x % 32 != 31;
            p[2] = uint8_t((std::min(255, tone[0] + shade) & 0xFE) | (blendable ? 1 : 0));
            // Eyes on the head skin's face band.
            if (head && y / kBand == kFace && (y % kBand) > 20 && (y % kBand) < 28 &&
                (x % 64 > 18 && x % 64 < 24))
                p[0] = p[1] = 20, p[2] = 21;
        }
    return skin;
}

// One figure in a cell: head, body, legs, bobbing with the frame. `headBit`
// marks the head pixels of head templates (odd shade).
void DrawFigure(Raw& t, int cellX, int cellY, int frame, int variant, bool headBit) {
    const int bob = frame * 2;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const float hx = x - 32.0f, hy = y - (18.0f + bob);
            int band = -1;
            if (hx * hx + hy * hy < 100.0f) {
                band = hy < -4 ? kHair : kFace;
            } else if (y >= 29 + bob && y < 48 + bob && x >= 22 - variant % 3 && x < 42 + variant % 3) {
                band = kShirt;
            } else if (y >= 48 + bob && y < 62 && x >= 24 && x < 40 && (x < 31 || x > 32)) {
                band = kTrousers;
            }
            uint8_t* p = t.At(cellX + x, cellY + y);
            if (band < 0) continue;
            const int v = band * kBand + (y % kBand);
            const int u = (x * 4) & 0xFF;
            int shade = 255 - int(std::abs(x - 32)) * 2;
            const bool head = band <= kFace;
            if (headBit) shade = head ? (shade | 1) : (shade & 0xFE);
            p[0] = uint8_t((256 - v) & 0xFF);
            p[1] = uint8_t(u);
            p[2] = uint8_t(shade);
            p[3] = 255;
        }
}

// Binary sprite-sheet description, version 3.
struct Sheet {
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Text(const std::string& s) {
        U32(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    Sheet(const std::string& texture, int w, int h) {
        U32(3);
        Text(texture);
        U32(uint32_t(w));
        U32(uint32_t(h));
    }
    void Frame(const std::string& name, int x, int y) {
        U32(1);
        Text(name);
        U32(2);
        for (float v : {float(x), float(y), float(x + kCell), float(y + kCell)}) F32(v);
        U32(3);
        F32(0), F32(0);
        U32(4);
        U32(0);
        U32(6);
        for (float v : {0.0f, 0.0f, float(kCell), float(kCell)}) F32(v);
        U32(7);
        F32(kCell), F32(kCell);
    }
    void End() { U32(5); }
};

// The frame names of an animation, as finished art names them and the studio
// asks for an actor's first one: "_idle_generic.0001.png", counted from 1.
std::string FrameName(const std::string& animation, int index) {
    char number[sizeof "-2147483648"];  // room for any int
    std::snprintf(number, sizeof number, "%04d", index + 1);
    return "_" + animation + "." + number + ".png";
}

struct AnimationFile {
    std::string text = "<?xml version=\"1.0\"?>\n<Animations version=\"1\">\n";
    void Add(const std::string& name, bool loop) {
        text += "  <Animation name=\"_" + name + "\" loop=\"" + (loop ? "true" : "false") + "\">\n";
        for (int f = 0; f < kFramesPerAnimation; ++f)
            text += "    <Frame sprite=\"" + FrameName(name, f) + "\" time=\"" +
                    std::to_string(0.3 * (f + 1)).substr(0, 3) + "\"/>\n";
        text += "  </Animation>\n";
    }
    bool Write(const std::filesystem::path& path) {
        text += "</Animations>\n";
        return WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

// A template of animation cells with its sheet and animation file.
bool WriteAnimatedTemplate(const std::filesystem::path& stage, const std::string& name,
                           const std::vector<std::string>& animations, bool oneShotFlourishes,
                           bool headBit = false) {
    const int cells = int(animations.size()) * kFramesPerAnimation;
    int wlog2 = 6;
    while ((1 << wlog2) / kCell * (1 << wlog2) / kCell < cells) ++wlog2;
    const int perRow = (1 << wlog2) / kCell;
    int hlog2 = 6;
    while ((1 << hlog2) / kCell * perRow < cells) ++hlog2;
    Raw t(wlog2, hlog2, 4);
    // The page is the composed texture, given when the sheet is read; the
    // description names the template it is composed from.
    Sheet sheet("texture_templates/" + name + ".raw", 1 << wlog2, 1 << hlog2);
    AnimationFile file;
    int cell = 0;
    for (size_t a = 0; a < animations.size(); ++a) {
        for (int f = 0; f < kFramesPerAnimation; ++f, ++cell) {
            const int x = (cell % perRow) * kCell, y = (cell / perRow) * kCell;
            DrawFigure(t, x, y, f, int(a), headBit);
            sheet.Frame(FrameName(animations[a], f), x, y);
        }
        const bool flourish = animations[a].rfind("idle_", 0) == 0 && animations[a] != "idle_generic" &&
                              animations[a] != "idle_waiting";
        file.Add(animations[a], !(oneShotFlourishes && flourish));
    }
    sheet.End();
    const std::string xml = name == "generic" ? "general" : name;
    return WriteBytes(stage / "texture_templates" / (name + ".raw"), Encode(t)) &&
           WriteBytes(stage / "binaries" / (name + ".bin"), sheet.bytes) &&
           file.Write(stage / "texture_templates" / (xml + ".xml"));
}

bool Stage(const std::filesystem::path& stage) {
    bool ok = true;
    for (const char* id : kSpriteIds) {
        const std::string digits = std::string(id).substr(1);
        ok = WriteBytes(stage / "skins" / (digits + "_skin.raw"), Encode(Skin(id, false))) && ok;
        ok = WriteBytes(stage / "skins" / (digits + "_skin_head.raw"), Encode(Skin(id, true))) && ok;
    }
    ok = WriteAnimatedTemplate(
             stage, "generic",
             std::vector<std::string>(std::begin(kGeneralAnimations), std::end(kGeneralAnimations)), true) &&
         ok;
    for (const char* activity : kActivityAnimations)
        ok = WriteAnimatedTemplate(stage, activity, {activity}, false) && ok;
    for (int n = 1; n <= kPortraitCount; ++n) {
        Raw portrait(6, 6, 4);
        DrawFigure(portrait, 0, 0, 0, n, false);
        ok = WriteBytes(stage / "texture_templates" / ("generic_portrait" + std::to_string(n) + ".raw"),
                        Encode(portrait)) &&
             ok;
    }
    // Every training animation of the catalogue, composed with the head skin.
    ok = WriteAnimatedTemplate(
             stage, "training_mm",
             std::vector<std::string>(std::begin(kTrainingAnimations), std::end(kTrainingAnimations)), false,
             true) &&
         ok;
    return ok;
}

bool Seeds(const std::filesystem::path& dir) {
    // Mode byte, split (little-endian), template, then bytes tiled into skins.
    Raw small(2, 2, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = small.At(x, y);
            p[0] = uint8_t(x * 60), p[1] = uint8_t(y * 70), p[2] = uint8_t(129 + x), p[3] = 255;
        }
    Raw figure(6, 6, 4);
    DrawFigure(figure, 0, 0, 0, 1, true);
    bool ok = true;
    int n = 0;
    for (const Raw* t : {&small, &figure}) {
        const std::vector<uint8_t> templ = Encode(*t);
        std::vector<uint8_t> seed = {0, uint8_t(templ.size() & 0xFF), uint8_t(templ.size() >> 8)};
        seed.insert(seed.end(), templ.begin(), templ.end());
        for (int i = 0; i < 64; ++i) seed.push_back(uint8_t(i * 37 + 1));
        ok = WriteBytes(dir / ("seed" + std::to_string(n++) + ".bin"), seed) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "stage") == 0) return Stage(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "seeds") == 0) return Seeds(argv[2]) ? 0 : 1;
    std::fprintf(stderr, "usage: raw-writer stage DIR | raw-writer seeds DIR\n");
    return 2;
}
