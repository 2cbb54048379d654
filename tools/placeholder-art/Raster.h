// An RGBA8 image in memory with the few drawing operations placeholder art
// needs: flat frames with a darker border, names in a TrueType font, and
// copies turned a quarter turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MusicianColour.h"

namespace PlaceholderArt {

struct Raster {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGBA, rows top to bottom

    Raster() = default;
    Raster(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }

    // Fills with the colour inside a one-pixel border three fifths as bright.
    void FillFramed(Rgb colour);
    // Copies into `to` at (x, y), turned a quarter turn clockwise when asked.
    void CopyTo(Raster& to, int x, int y, bool turned) const;
};

// Draws text with a TrueType font, centred, in black or white, whichever
// reads better on the background. The size shrinks until the text fits the
// width; text that cannot fit at the smallest size is clipped.
class TextPainter {
public:
    ~TextPainter();
    bool Open(const std::string& fontPath);
    void DrawCentred(Raster& image, const std::string& text, int pixelSize, Rgb background);
    // One line centred across the image, its middle at `middleY`.
    void DrawLine(Raster& image, const std::string& text, int pixelSize, int middleY, Rgb background);
    // Words broken into lines that fit the width at `pixelSize`, the block
    // centred between `top` and `bottom`.
    void DrawWrapped(Raster& image, const std::string& text, int pixelSize, int top, int bottom,
                     Rgb background);

private:
    int MeasureWidth(const std::string& text);
    // Sets the size, shrunk until the text fits the room (never below the smallest).
    void FitSize(const std::string& text, int pixelSize, int room);
    void* library_ = nullptr;
    void* face_ = nullptr;
};

// A PNG of the image (8-bit RGBA, no interlace). Equal images give equal files.
bool WritePng(const std::string& path, const Raster& image);

}  // namespace PlaceholderArt
