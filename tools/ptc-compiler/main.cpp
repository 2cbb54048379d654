// ptc-compiler SOURCE OUTPUT
//
// Compiles a readable description of particle effects into the engine
// kit's effects file ("particles/particles.ptc"; layout in
// engine/render/particlekit/PtcFormat.h). The source is line based; '#'
// starts a comment:
//
//   image NAME WIDTHxHEIGHT SHAPE RRGGBBAA
//       SHAPE: square (solid), disc (hard-edged circle), soft (radial fall-off),
//       streak (a horizontal bar). The colour tints the shape.
//   emitter FOLDER NAME key=value ...
//       FOLDER: "-" for the root, else a path such as "ui/confetti".
//       image=NAME  rate=N (a second)  life=SECONDS  duration=SECONDS (0: until
//       stopped)  max=N  speed=MIN..MAX  direction=DEGREES  spread=DEGREES
//       gravity=N  size=START..END  colour=RRGGBBAA..RRGGBBAA  additive=0|1
//
// Errors name the line; nothing is written unless the whole source is good.
#include "engine/render/particlekit/PtcFormat.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using Gantry::PtcEmitter;
using Gantry::PtcFile;
using Gantry::PtcImage;

namespace {

// Compile fills this in just before it returns false, and main prints it after the source path.
// Lines count from 1.
struct Error {
    int line;
    std::string text;
};

// Reads two hex digits per channel, red first, so "FF8000C0" gives 255, 128, 0, 192. On failure,
// channels before the bad pair have already been written.
bool ParseColour(const std::string& text, uint8_t out[4]) {
    if (text.size() != 8) return false;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const std::string byte = text.substr(size_t(i) * 2, 2);
        const long v = std::strtol(byte.c_str(), &end, 16);
        if (*end != '\0') return false;
        out[i] = uint8_t(v);
    }
    return true;
}

// Stores the result even when it returns false, so callers must test the return value before
// relying on *out.
bool ParseFloat(const std::string& text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text.c_str(), &end);
    // The empty check is needed because strtof on "" stops at the terminator, which would
    // otherwise look like a full parse. isfinite turns away "inf", "nan" and overflowing numbers
    // such as "1e999".
    return !text.empty() && *end == '\0' && std::isfinite(*out);
}

// A single number fills both ends. The split is at the first "..", so "1...5" reads as 1 and .5,
// while "3.." fails on its empty second half.
bool ParseRange(const std::string& text, float* a, float* b) {
    const size_t dots = text.find("..");
    if (dots == std::string::npos) return ParseFloat(text, a) && ParseFloat(text, b);
    return ParseFloat(text.substr(0, dots), a) && ParseFloat(text.substr(dots + 2), b);
}

// Any failure returns a plain false, and the caller answers with one syntax message for all of
// them.
bool MakeImage(const std::string& size, const std::string& shape, const std::string& colour,
               PtcImage* image) {
    unsigned w = 0, h = 0;
    uint8_t tint[4];
    if (std::sscanf(size.c_str(), "%ux%u", &w, &h) != 2 || w == 0 || h == 0 || w > Gantry::kPtcMaxImageSide ||
        h > Gantry::kPtcMaxImageSide || !ParseColour(colour, tint))
        return false;
    image->width = uint16_t(w);
    image->height = uint16_t(h);
    image->rgba.assign(size_t(w) * h * 4, 0);
    // The centre is measured between pixel indices: a width of 4 gives cx = 1.5, midway between
    // columns 1 and 2. Since both sides are at least 1, r is at least 0.5 and can safely divide.
    const float cx = (float(w) - 1) / 2, cy = (float(h) - 1) / 2, r = std::min(float(w), float(h)) / 2;
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            // Distance in units of the inscribed circle's radius. In a 4x4 image a corner pixel
            // gets about 2.12 / 2 = 1.06, so a disc leaves it transparent.
            const float d = std::hypot(float(x) - cx, float(y) - cy) / r;
            float coverage;
            if (shape == "square") {
                coverage = 1;
            } else if (shape == "disc") {
                coverage = d <= 1 ? 1 : 0;
            } else if (shape == "soft") {
                // Pixels outside the circle have d above 1, and the clamp keeps their alpha from
                // going negative.
                coverage = std::max(0.0f, 1 - d);
            } else if (shape == "streak") {
                // Covers about the middle third of the rows: with h = 12, cy is 5.5 and the limit
                // 2, so rows 4 to 7 are filled.
                coverage = std::fabs(float(y) - cy) <= float(h) / 6 ? 1 : 0;
            } else {
                // Both sides are nonzero, so the loop body runs at least once and an unknown shape
                // is caught at the first pixel.
                return false;
            }
            uint8_t* p = &image->rgba[(size_t(y) * w + x) * 4];
            // Colour is stored at full strength even where coverage is 0; only alpha carries the
            // shape.
            for (int k = 0; k < 3; ++k) p[k] = tint[k];
            p[3] = uint8_t(std::lround(tint[3] * coverage));
        }
    }
    return true;
}

// Stops at the first bad line. By then the file may hold images and emitters from earlier lines,
// so a caller must discard it on false.
bool Compile(std::istream& in, PtcFile* file, Error* error) {
    // Maps each image name to its index in file->images, which is what an emitter stores. An image
    // must therefore be declared above the emitters that use it.
    std::map<std::string, uint32_t> images;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        // Returns false so that a caller can record the error and leave in one statement.
        auto fail = [&](const std::string& text) {
            *error = {number, text};
            return false;
        };
        if (kind == "image") {
            std::string name, size, shape, colour;
            PtcImage image;
            if (!(words >> name >> size >> shape >> colour) || !MakeImage(size, shape, colour, &image))
                return fail("image NAME WIDTHxHEIGHT square|disc|soft|streak RRGGBBAA");
            if (images.count(name) != 0) return fail("image " + name + " given twice");
            image.name = name;
            // Taken before the push_back, so the current size is the index the new image will get.
            images[name] = uint32_t(file->images.size());
            file->images.push_back(std::move(image));
        } else if (kind == "emitter") {
            PtcEmitter e;
            if (!(words >> e.folder >> e.name)) return fail("emitter FOLDER NAME key=value ...");
            // Words are split on whitespace and can't be empty, hence the "-" for the root.
            if (e.folder == "-") e.folder.clear();
            bool hasImage = false;
            std::string pair;
            // Keys may come in any order, and a repeated key overwrites the earlier value.
            while (words >> pair) {
                const size_t eq = pair.find('=');
                if (eq == std::string::npos) return fail("expected key=value: " + pair);
                const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
                float a = 0, b = 0;
                bool ok = true;
                if (key == "image") {
                    // Looked up with count first, because operator[] would add an unknown name
                    // with index 0.
                    ok = images.count(value) != 0;
                    if (ok) e.image = images[value], hasImage = true;
                } else if (key == "rate") {
                    ok = ParseFloat(value, &e.rate) && e.rate >= 0;
                } else if (key == "life") {
                    ok = ParseFloat(value, &e.lifetime) && e.lifetime > 0;
                } else if (key == "duration") {
                    ok = ParseFloat(value, &e.duration) && e.duration >= 0;
                } else if (key == "max") {
                    ok = ParseFloat(value, &a) && a >= 0 && a <= float(Gantry::kPtcMaxParticles);
                    e.maxParticles = uint32_t(a);
                } else if (key == "speed") {
                    ok = ParseRange(value, &e.speedMin, &e.speedMax);
                } else if (key == "direction") {
                    ok = ParseFloat(value, &e.direction);
                } else if (key == "spread") {
                    ok = ParseFloat(value, &e.spread);
                } else if (key == "gravity") {
                    ok = ParseFloat(value, &e.gravity);
                } else if (key == "size") {
                    ok = ParseRange(value, &e.sizeStart, &e.sizeEnd);
                } else if (key == "colour") {
                    const size_t dots = value.find("..");
                    // Both ends must be given here, unlike speed and size, where one value serves
                    // for both.
                    ok = dots != std::string::npos && ParseColour(value.substr(0, dots), e.colourStart) &&
                         ParseColour(value.substr(dots + 2), e.colourEnd);
                } else if (key == "additive") {
                    ok = value == "0" || value == "1";
                    e.additive = value == "1";
                } else {
                    return fail("unknown key " + key);
                }
                (void)b;
                if (!ok) return fail("bad value for " + key + ": " + value);
            }
            // The image is the one key an emitter can't omit; other fields keep what PtcEmitter
            // was constructed with.
            if (!hasImage) return fail("emitter " + e.name + " names no image");
            file->emitters.push_back(std::move(e));
        } else {
            return fail("unknown line kind " + kind);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ptc-compiler SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "ptc-compiler: cannot read %s\n", argv[1]);
        return 1;
    }
    PtcFile file;
    Error error{0, ""};
    if (!Compile(in, &file, &error)) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], error.line, error.text.c_str());
        return 1;
    }
    // The output is built wholly in memory, so the checks below run before the disk is touched.
    const std::vector<uint8_t> bytes = Gantry::WritePtc(file);
    // Checked by the engine's own reader before it is written.
    PtcFile check;
    std::string why;
    // Tests only that the reader accepts the bytes; the contents of check are not compared with
    // file.
    if (!Gantry::ReadPtc(bytes.data(), bytes.size(), &check, &why)) {
        std::fprintf(stderr, "ptc-compiler: the written file does not read back: %s\n", why.c_str());
        return 1;
    }
    // Placed beside the output so that the rename stays within one directory, and an existing
    // output is left alone until the new bytes are complete.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    std::ofstream out(temporary, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the stream state tested next.
    out.close();
    // The stream is tested first, so a failed write never reaches the rename.
    if (!out || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "ptc-compiler: cannot write %s\n", argv[2]);
        std::remove(temporary.c_str());
        return 1;
    }
    std::printf("%s: %zu images, %zu effects\n", argv[2], file.images.size(), file.emitters.size());
    return 0;
}
