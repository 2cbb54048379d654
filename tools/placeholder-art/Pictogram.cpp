/*
 * Draws simple pictures into a raster, with the picture chosen from words in the frame's name.
 * MotifForName looks the lowered name up in an ordered word table; DrawMotif then clears the
 * image, paints the motifs that fill it by itself and hands the others to DrawShape. Shapes go
 * through Canvas, which takes positions as fractions of the image and blends each shape over what
 * is already there, so the order of calls is back to front. Buttons and labelled faces look the
 * name up a second time to find the icon they carry.
 */
#include "Pictogram.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace PlaceholderArt {

namespace {

// Colour channels run from 0 to 255 but alpha from 0 to 1. Blend relies on both ranges when it
// rounds back to bytes.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// A factor below 1 scales towards black; one above 1 moves each channel that far towards white. A
// channel of 100 becomes 55 at 0.55 and 100 + 155 * 0.4 = 162 at 1.4. The clamp matters from
// factor 2 upwards, where white is already reached.
Rgba Tone(Rgb c, float factor, float alpha = 1) {
    auto channel = [factor](uint8_t v) {
        const float f = factor >= 1 ? v + (255 - v) * (factor - 1) : v * factor;
        return std::clamp(f, 0.0f, 255.0f);
    };
    return {channel(c.r), channel(c.g), channel(c.b), alpha};
}

constexpr Rgba kInk{30, 24, 36, 1};
constexpr Rgba kWhite{250, 250, 245, 1};
constexpr Rgba kGold{240, 196, 48, 1};
constexpr Rgba kSkin{240, 196, 160, 1};

struct Point {
    float x, y;
};

// Shapes in the image's own units: (0, 0) its top left, (1, 1) its bottom
// right. Each pixel is covered by 4 x 4 samples, so edges come out smooth and
// the same on every run.
class Canvas {
public:
    // The canvas keeps a reference and reads the size once, so the raster must outlive it and must
    // not change its size meanwhile.
    explicit Canvas(Raster& image) : image_(image), w_(float(image.width)), h_(float(image.height)) {}

    float Width() const { return w_; }
    float Height() const { return h_; }

    // The radii are fractions of width and height separately, so equal radii give a circle only in
    // a square image. In a 100 x 200 image a radius pair of 0.5 is an ellipse 50 pixels wide and
    // 100 high from its centre.
    void Ellipse(float cx, float cy, float rx, float ry, Rgba c) {
        Fill(cx - rx, cy - ry, cx + rx, cy + ry, c, [=](float x, float y) {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1;
        });
    }
    // A sample counts when it is inside the outer ellipse and outside an inner one whose radii are
    // smaller by `thickness`. The thickness must stay below both radii, because the inner radii
    // are divisors.
    void Ring(float cx, float cy, float rx, float ry, float thickness, Rgba c) {
        Fill(cx - rx, cy - ry, cx + rx, cy + ry, c, [=](float x, float y) {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            const float ix = (x - cx) / (rx - thickness), iy = (y - cy) / (ry - thickness);
            return dx * dx + dy * dy <= 1 && ix * ix + iy * iy > 1;
        });
    }
    // A rectangle whose corners are rounded by `radius` (in heights).
    void Box(float x0, float y0, float x1, float y1, float radius, Rgba c) {
        // The corner radius is given in heights, so it is converted to a width fraction to stay
        // round in pixels. In a 200 x 100 image a radius of 0.2 is 20 pixels: ry = 0.2 and rx =
        // 0.2 * 100 / 200 = 0.1. Each is capped at half the box, which turns short boxes into
        // pills.
        const float ry = std::min(radius, (y1 - y0) / 2), rx = std::min(ry * h_ / w_, (x1 - x0) / 2);
        Fill(x0, y0, x1, y1, c, [=](float x, float y) {
            // (nx, ny) is the nearest point of the box shrunk by the corner radii. Along a
            // straight side one of the two distances is zero, so the ellipse test only rounds the
            // corners.
            const float nx = std::clamp(x, x0 + rx, x1 - rx), ny = std::clamp(y, y0 + ry, y1 - ry);
            // A zero radius answers before the divisions below. Such a box fills the whole pixels
            // of its range, without soft edges.
            if (rx <= 0 || ry <= 0) return true;
            const float dx = (x - nx) / rx, dy = (y - ny) / ry;
            return dx * dx + dy * dy <= 1;
        });
    }
    void Polygon(const std::vector<Point>& p, Rgba c) {
        // The bounds start inverted, so the first point inside the image sets both ends. They only
        // limit the pixels visited; the test below decides which samples belong to the shape.
        float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
        for (const Point& q : p)
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        Fill(x0, y0, x1, y1, c, [&p](float x, float y) {
            // Even-odd rule: each edge that crosses the sample's height to its right flips `in`,
            // so concave outlines such as stars work. The first condition drops horizontal edges,
            // and with them a division by zero. j trails i and begins at the last point, which
            // closes the outline without repeating its first point.
            bool in = false;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                if ((p[i].y > y) != (p[j].y > y) &&
                    x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                    in = !in;
            return in;
        });
    }
    // A stroke with round ends; `thickness` in heights.
    void Line(float ax, float ay, float bx, float by, float thickness, Rgba c) {
        // t is half the thickness as a fraction of the height, and tx is the same pixel length as
        // a fraction of the width. Both widen the visited area so that the round ends are not cut
        // off.
        const float t = thickness / 2, tx = t * h_ / w_;
        Fill(std::min(ax, bx) - tx, std::min(ay, by) - t, std::max(ax, bx) + tx, std::max(ay, by) + t, c,
             [=, this](float x, float y) {
                 // Distances are taken in pixels, not fractions, so a stroke is equally thick in
                 // each direction even when the image is not square.
                 const float px = (x - ax) * w_, py = (y - ay) * h_, vx = (bx - ax) * w_, vy = (by - ay) * h_;
                 const float len = vx * vx + vy * vy;
                 // s is the place along the segment nearest to the sample. Holding it to 0..1
                 // makes the ends round, and a segment of no length gets s = 0 and becomes a dot.
                 const float s = len > 0 ? std::clamp((px * vx + py * vy) / len, 0.0f, 1.0f) : 0;
                 const float dx = px - s * vx, dy = py - s * vy;
                 return dx * dx + dy * dy <= (t * h_) * (t * h_);
             });
    }
    // A soft round light: full in the middle, gone at the rim.
    void Glow(float cx, float cy, float rx, float ry, Rgba c) {
        ForEachPixel(cx - rx, cy - ry, cx + rx, cy + ry, [&](int px, int py) {
            const float dx = ((px + 0.5f) / w_ - cx) / rx, dy = ((py + 0.5f) / h_ - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The strength falls with the square of the distance left to the rim: halfway out, at
            // d = 0.5, a quarter of the alpha remains. As it reaches zero at the rim, one test at
            // the pixel's centre is enough for a smooth edge.
            if (d < 1) Blend(px, py, c, c.a * (1 - d) * (1 - d));
        });
    }
    // A beam from a narrow top to a wide bottom, fading downwards.
    void Beam(Rgba c) {
        ForEachPixel(0, 0, 1, 1, [&](int px, int py) {
            const float v = (py + 0.5f) / h_, u = (px + 0.5f) / w_;
            // Half the beam's width grows from 0.12 at the top to 0.12 + 0.38 = 0.5 at the bottom,
            // where it spans the image. The strength drops downwards to 0.4 of the alpha and
            // sideways to zero at the edge.
            const float half = 0.12f + 0.38f * v, edge = std::fabs(u - 0.5f) / half;
            if (edge < 1) Blend(px, py, c, c.a * (1 - 0.6f * v) * (1 - edge * edge));
        });
    }

private:
    template <class F>
    void ForEachPixel(float x0, float y0, float x1, float y1, F f) {
        // The range is rounded outwards so that partly covered pixels are visited, then cut to the
        // image. Shapes may therefore reach past the edges, and the calls of At made from here
        // stay inside the raster.
        const int px0 = std::max(0, int(std::floor(x0 * w_))), py0 = std::max(0, int(std::floor(y0 * h_)));
        const int px1 = std::min(image_.width - 1, int(std::ceil(x1 * w_))),
                  py1 = std::min(image_.height - 1, int(std::ceil(y1 * h_)));
        for (int py = py0; py <= py1; ++py)
            for (int px = px0; px <= px1; ++px) f(px, py);
    }
    template <class Inside>
    void Fill(float x0, float y0, float x1, float y1, Rgba c, Inside inside) {
        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of a pixel in each direction. A pixel half
        // covered gets 8 of 16 hits and so half of the colour's alpha.
        constexpr int kSamples = 4;
        ForEachPixel(x0, y0, x1, y1, [&](int px, int py) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside((px + (sx + 0.5f) / kSamples) / w_, (py + (sy + 0.5f) / kSamples) / h_)
                                ? 1
                                : 0;
            if (hits > 0) Blend(px, py, c, c.a * float(hits) / (kSamples * kSamples));
        });
    }
    void Blend(int px, int py, Rgba c, float alpha) {
        uint8_t* p = image_.At(px, py);
        // Source-over blending on colours that are not premultiplied, hence the division by `out`.
        // Half-clear red over an empty pixel stays full red with alpha 0.5 and does not darken
        // towards the black of the cleared pixel; over an opaque pixel the two mix evenly and
        // alpha stays 1.
        const float below = p[3] / 255.0f, out = alpha + below * (1 - alpha);
        // Both layers are fully clear here, and the division below would be by zero.
        if (out <= 0) return;
        const float channel[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            p[i] = uint8_t(std::lround((channel[i] * alpha + p[i] * below * (1 - alpha)) / out));
        p[3] = uint8_t(std::lround(out * 255));
    }

    Raster& image_;
    float w_, h_;
};

// Cuts from the last dot and lowers the rest: "Guitar_Stand.PNG" becomes "guitar_stand", while a
// name without a dot stays whole. The lookups compare with lower-case words, so names must pass
// through here first.
std::string Lowered(const std::string& name) {
    std::string s = name.substr(0, name.rfind('.') == std::string::npos ? name.size() : name.rfind('.'));
    // std::tolower takes an unsigned char value; a negative char passed directly would be
    // undefined behaviour.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only letters extend a word, so digits, underscores and the ends of the name are borders. "go"
// stands alone in "btn_go2" but not in "logo".
bool HasToken(const std::string& name, const std::string& token) {
    size_t at = 0;
    while ((at = name.find(token, at)) != std::string::npos) {
        const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(name[at - 1]));
        const size_t end = at + token.size();
        const bool endsWord = end == name.size() || !std::isalpha(static_cast<unsigned char>(name[end]));
        if (startsWord && endsWord) return true;
        // A hit inside a longer word does not end the search: in "logo_go" the first "go" is
        // refused and the one after the underscore is found.
        at = end;
    }
    return false;
}

// Checked in order: the first entry whose word the name holds picks the motif.
// A word written "=go" must stand alone in the name; any other may sit inside
// a longer word ("energydrink").
const std::vector<std::pair<const char*, Motif>>& MotifWords() {
    // Longer words have to stand before the shorter ones they contain: "drumstick" before "drum",
    // "bubbletron" before "bubble", "giant_hand" before "hand", "sale_sticker" before "sticker". A
    // new entry placed too late is hidden by an earlier match, and one placed too early takes
    // names from the entries after it. The table is built on the first call and then shared.
    static const std::vector<std::pair<const char*, Motif>> words = {
        {"mask", Motif::Surface},
        {"shadow", Motif::Shadow},
        {"energybar_icon", Motif::Drink},
        {"glow", Motif::Glow},
        {"=glo", Motif::Glow},
        {"highlite", Motif::Glow},
        {"highlight", Motif::Glow},
        {"spotlight", Motif::Spotlight},
        {"=spot", Motif::Spotlight},
        {"rays", Motif::Spotlight},
        {"sparkle", Motif::Sparkle},
        {"spark", Motif::Sparkle},
        {"bubbles", Motif::Sparkle},
        {"fire", Motif::Fire},
        {"button", Motif::Button},
        {"=btn", Motif::Button},
        {"capsule", Motif::Button},
        {"slider", Motif::Button},
        {"=tab", Motif::Button},
        {"badge", Motif::Button},
        {"bar", Motif::Surface},
        {"progress", Motif::Surface},
        {"scroll", Motif::Surface},
        {"=box", Motif::Surface},
        {"panel", Motif::Surface},
        {"=bg", Motif::Surface},
        {"background", Motif::Surface},
        {"slot", Motif::Surface},
        {"=seg", Motif::Surface},
        {"tile", Motif::Surface},
        {"bucket", Motif::Surface},
        {"popup", Motif::Surface},
        {"backdrop", Motif::Surface},
        {"blank", Motif::Surface},
        {"square", Motif::Surface},
        {"card", Motif::Surface},
        {"prop_training", Motif::Surface},
        {"floor", Motif::Floor},
        {"speaker", Motif::Speaker},
        {"=amp", Motif::Speaker},
        {"wall", Motif::Wall},
        {"cymbal", Motif::Cymbal},
        {"drumstick", Motif::Rhythm},
        {"practice_pad", Motif::Rhythm},
        {"metronome", Motif::Rhythm},
        {"rhythm", Motif::Rhythm},
        {"rythem", Motif::Rhythm},
        {"guitar", Motif::Guitar},
        {"bass", Motif::Bass},
        {"drum", Motif::Drums},
        {"keyboard", Motif::Keyboard},
        {"=keys", Motif::Keyboard},
        {"=leys", Motif::Keyboard},
        {"horn", Motif::Horn},
        {"=mic", Motif::Microphone},
        {"vocals", Motif::Microphone},
        {"singer", Motif::Microphone},
        {"singing", Motif::Microphone},
        {"rapper", Motif::Microphone},
        {"=dj", Motif::Decks},
        {"decks", Motif::Decks},
        {"desk", Motif::Desk},
        {"=write", Motif::Desk},
        {"sofa", Motif::Sofa},
        {"arcade", Motif::Arcade},
        {"gaming", Motif::Arcade},
        {"=spa", Motif::Spa},
        {"spa_tub", Motif::Spa},
        {"finger", Motif::PointingHand},
        // The studio's tutorial hand points at a musician below it; it taps
        // up and to the right, so it stands steep to stay in the window over
        // a musician at the room's right edge.
        {"giant_hand", Motif::SteepPointingHand},
        {"hand", Motif::Hand},
        {"click", Motif::Hand},
        {"=pick", Motif::Hand},
        {"sack", Motif::CoinSack},
        {"cash", Motif::CoinSack},
        {"coin", Motif::Coin},
        {"drink", Motif::Drink},
        {"can_pickup", Motif::Drink},
        {"inspirado", Motif::Bulb},
        {"creativity", Motif::Bulb},
        {"trophy", Motif::Trophy},
        {"awards", Motif::Trophy},
        {"number_one", Motif::Trophy},
        {"sale_sticker", Motif::SaleBadge},
        {"fame", Motif::Star},
        {"star", Motif::Star},
        {"rank", Motif::Star},
        {"chest", Motif::Chest},
        {"lyrics", Motif::Lyrics},
        {"letter", Motif::Lyrics},
        {"info", Motif::Book},
        {"magazine", Motif::Book},
        {"studying", Motif::Book},
        {"melody", Motif::Note},
        {"note", Motif::Note},
        {"music", Motif::Note},
        {"sound", Motif::Note},
        {"polish", Motif::Polish},
        {"critical", Motif::Polish},
        {"face", Motif::Face},
        {"=ass", Motif::Face},
        {"silhouette", Motif::Person},
        {"=chr", Motif::Person},
        {"mascot", Motif::Person},
        {"stalkerfan", Motif::Person},
        {"tributeband", Motif::Person},
        {"hire", Motif::Person},
        {"=band", Motif::Person},
        {"genre", Motif::Record},
        {"logo", Motif::Record},
        {"lablicon", Motif::Record},
        {"=labl", Motif::Record},
        {"chart", Motif::Chart},
        {"visualiser", Motif::Chart},
        {"staticons", Motif::Chart},
        {"doubler", Motif::Chart},
        {"bubbletron", Motif::Spa},
        {"bubble", Motif::Bubble},
        {"scandal", Motif::Bubble},
        {"arrow", Motif::Arrow},
        {"=back", Motif::Arrow},
        {"=go", Motif::Arrow},
        {"=ok", Motif::Tick},
        {"=play", Motif::Arrow},
        {"tick", Motif::Tick},
        {"close", Motif::Cross},
        {"delete", Motif::Cross},
        {"logout", Motif::Cross},
        {"plus", Motif::Plus},
        {"=add", Motif::Plus},
        {"=max", Motif::Plus},
        {"padlock", Motif::Padlock},
        {"privacy", Motif::Padlock},
        {"dice", Motif::Dice},
        {"random", Motif::Dice},
        {"truck", Motif::Truck},
        {"travelling", Motif::Truck},
        {"thumb", Motif::Thumb},
        {"television", Motif::Television},
        {"=tv", Motif::Television},
        {"movie", Motif::Television},
        {"video", Motif::Television},
        {"paparazzi", Motif::Television},
        {"photography", Motif::Television},
        {"sign", Motif::Sign},
        {"sticker", Motif::Sign},
        {"=new", Motif::Sign},
        {"cable", Motif::Sparkle},
        {"record", Motif::Microphone},
        {"=solo", Motif::Microphone},
        {"quest", Motif::Lyrics},
        {"training", Motif::Book},
        {"=train", Motif::Book},
        {"store", Motif::CoinSack},
        {"ghost", Motif::Person},
        {"home", Motif::Arrow},
        {"leaker", Motif::Spa},
        {"jet_stream", Motif::Spa},
        {"energy", Motif::Drink},
        {"=char", Motif::Person},
        {"vault", Motif::Chest},
    };
    return words;
}

// With `skipButtons` the Button entries are passed over, so the same name yields what the button
// shows: "btn_go" is a Button on the first lookup and an Arrow on the second. A name without a
// listed word falls back to Surface.
Motif MotifIn(const std::string& lowered, bool skipButtons) {
    for (const auto& [word, motif] : MotifWords()) {
        if (skipButtons && motif == Motif::Button) continue;
        const bool whole = word[0] == '=';
        // The leading '=' is only a mark in the table and must not take part in the comparison.
        const std::string w = whole ? word + 1 : word;
        if (whole ? HasToken(lowered, w) : lowered.find(w) != std::string::npos) return motif;
    }
    return Motif::Surface;
}

// Declared ahead because DrawInset, which stands before the definition, calls it.
void DrawShape(Canvas& c, Motif motif, Rgb colour, const std::string& lowered);

// The thing a button or badge carries, drawn small in the middle of its
// top `areaHeight` rows (the whole image when it is 0).
void DrawInset(Raster& image, Rgb colour, const std::string& lowered, float margin, int areaHeight = 0) {
    const Motif inner = MotifIn(lowered, true);
    // Surface is also the answer for a name without a further word, so a button that names no icon
    // stays a bare button.
    if (inner == Motif::Surface) return;
    const int area = areaHeight > 0 ? std::min(areaHeight, image.height) : image.height;
    // The margin is taken off on both sides, and the icon is a square of the smaller side. For a
    // 100 x 60 image and a margin of 0.2, w is 60 and h is 36, so the icon is 36 pixels square at
    // (32, 12). The lower limit of 1 keeps the inset raster from being empty in tiny images.
    const int w = std::max(1, int(image.width * (1 - 2 * margin))),
              h = std::max(1, int(area * (1 - 2 * margin)));
    const int side = std::min(w, h);
    // Drawing into a square raster of its own keeps the icon's proportions, whatever the shape of
    // the button. Pixels the icon leaves untouched must have alpha 0 for the face to show through.
    Raster inset(side, side);
    Canvas c(inset);
    DrawShape(c, inner, colour, lowered);
    const int ox = (image.width - side) / 2, oy = (area - side) / 2;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint8_t* s = inset.At(x, y);
            uint8_t* d = image.At(ox + x, oy + y);
            const int a = s[3];
            for (int i = 0; i < 3; ++i) d[i] = uint8_t((s[i] * a + d[i] * (255 - a)) / 255);
            // The larger alpha wins, so an icon never makes an opaque face see-through, and parts
            // of it beyond the face still show.
            d[3] = uint8_t(std::max<int>(d[3], a));
        }
    }
}

// The dark ellipses go first and slightly smaller ones in the body colour cover them, which leaves
// a dark rim. `bass` only lengthens the neck: its head then begins at 0.02 - 0.02 = 0, the image's
// top edge.
void Guitar(Canvas& c, Rgb colour, bool bass) {
    const Rgba body = Tone(colour, 1), dark = Tone(colour, 0.55f);
    const float neckTop = bass ? 0.02f : 0.08f;
    c.Box(0.44f, neckTop, 0.56f, 0.62f, 0.02f, Tone({120, 80, 40}, 1));
    c.Box(0.38f, neckTop - 0.02f, 0.62f, neckTop + 0.08f, 0.02f, kInk);
    c.Ellipse(0.5f, 0.62f, 0.30f, 0.14f, dark);
    c.Ellipse(0.5f, 0.80f, 0.42f, 0.17f, dark);
    c.Ellipse(0.5f, 0.62f, 0.27f, 0.125f, body);
    c.Ellipse(0.5f, 0.80f, 0.39f, 0.155f, body);
    c.Ellipse(0.5f, 0.70f, 0.10f, 0.04f, kInk);
    c.Box(0.36f, 0.84f, 0.64f, 0.87f, 0.01f, kInk);
}

void DrawShape(Canvas& c, Motif motif, Rgb colour, const std::string& lowered) {
    // Most cases build on these three shades of the caller's colour; fixed colours are used where
    // a thing should look the same whatever colour is passed.
    const Rgba main = Tone(colour, 1), dark = Tone(colour, 0.55f), light = Tone(colour, 1.4f);
    switch (motif) {
        case Motif::Surface:
        case Motif::Button:
        case Motif::Floor:
        case Motif::Wall:
            break;  // drawn by DrawMotif: they fill the image
        case Motif::Guitar:
            Guitar(c, colour, false);
            // A name with "stand" in it gets a line under the body, close to the bottom edge.
            if (lowered.find("stand") != std::string::npos) c.Line(0.2f, 0.98f, 0.8f, 0.98f, 0.03f, kInk);
            break;
        case Motif::Bass:
            Guitar(c, colour, true);
            if (lowered.find("stand") != std::string::npos) c.Line(0.2f, 0.98f, 0.8f, 0.98f, 0.03f, kInk);
            break;
        case Motif::Drums:
            c.Line(0.12f, 0.15f, 0.12f, 0.95f, 0.03f, kInk);
            c.Ellipse(0.12f, 0.16f, 0.12f, 0.04f, kGold);
            c.Box(0.08f, 0.42f, 0.42f, 0.62f, 0.04f, dark);
            c.Ellipse(0.25f, 0.42f, 0.17f, 0.05f, kWhite);
            c.Box(0.58f, 0.42f, 0.92f, 0.62f, 0.04f, dark);
            c.Ellipse(0.75f, 0.42f, 0.17f, 0.05f, kWhite);
            // The big drum comes after the two small ones because it overlaps their inner lower
            // corners and has to stand in front.
            c.Ellipse(0.5f, 0.70f, 0.30f, 0.28f, dark);
            c.Ellipse(0.5f, 0.70f, 0.26f, 0.24f, main);
            c.Ellipse(0.5f, 0.70f, 0.12f, 0.11f, kWhite);
            break;
        case Motif::Cymbal:
            c.Ellipse(0.5f, 0.45f, 0.48f, 0.16f, kGold);
            c.Ellipse(0.5f, 0.42f, 0.10f, 0.05f, Tone({200, 150, 30}, 1));
            break;
        case Motif::Keyboard: {
            c.Box(0.02f, 0.2f, 0.98f, 0.8f, 0.08f, main);
            c.Box(0.06f, 0.42f, 0.94f, 0.76f, 0.02f, kWhite);
            for (int k = 1; k < 10; ++k) {
                const float x = 0.06f + 0.088f * k;
                c.Line(x, 0.42f, x, 0.76f, 0.015f, kInk);
                // Black keys are left out at k = 3 and k = 7, which gives the groups of two and
                // three seen on a real keyboard: 1, 2, then 4, 5, 6, then 8, 9.
                if (k % 7 != 3 && k % 7 != 0) c.Box(x - 0.022f, 0.42f, x + 0.022f, 0.6f, 0.0f, kInk);
            }
            break;
        }
        case Motif::Horn:
            c.Line(0.2f, 0.2f, 0.6f, 0.7f, 0.08f, kGold);
            c.Polygon({{0.5f, 0.6f}, {0.95f, 0.55f}, {0.9f, 0.98f}, {0.55f, 0.75f}}, kGold);
            c.Ellipse(0.92f, 0.76f, 0.06f, 0.22f, Tone({200, 150, 30}, 1));
            c.Line(0.15f, 0.15f, 0.25f, 0.25f, 0.06f, kInk);
            break;
        case Motif::Microphone:
            c.Line(0.5f, 0.35f, 0.5f, 0.95f, 0.06f, kInk);
            c.Ellipse(0.5f, 0.95f, 0.25f, 0.04f, kInk);
            c.Ellipse(0.5f, 0.22f, 0.22f, 0.18f, Tone({180, 180, 190}, 1));
            c.Ring(0.5f, 0.22f, 0.22f, 0.18f, 0.04f, main);
            break;
        case Motif::Decks:
            c.Box(0.02f, 0.25f, 0.98f, 0.9f, 0.06f, dark);
            c.Ellipse(0.3f, 0.55f, 0.2f, 0.25f, kInk);
            c.Ellipse(0.3f, 0.55f, 0.05f, 0.06f, main);
            c.Ellipse(0.72f, 0.55f, 0.2f, 0.25f, kInk);
            c.Ellipse(0.72f, 0.55f, 0.05f, 0.06f, main);
            break;
        case Motif::Speaker:
            c.Box(0.05f, 0.05f, 0.95f, 0.95f, 0.06f, Tone(colour, 0.8f));
            c.Ellipse(0.5f, 0.32f, 0.17f, 0.17f, Tone({90, 90, 100}, 1));
            // The ink cone is a little smaller than the grey ellipse before it, so the grey
            // remains as a ring; the lower pair works the same way.
            c.Ellipse(0.5f, 0.32f, 0.14f, 0.14f, kInk);
            c.Ellipse(0.5f, 0.68f, 0.32f, 0.26f, Tone({90, 90, 100}, 1));
            c.Ellipse(0.5f, 0.68f, 0.28f, 0.22f, kInk);
            c.Ellipse(0.5f, 0.68f, 0.1f, 0.08f, light);
            break;
        case Motif::Desk:
            c.Box(0.05f, 0.35f, 0.95f, 0.5f, 0.03f, main);
            c.Box(0.1f, 0.5f, 0.2f, 0.95f, 0.0f, dark);
            c.Box(0.8f, 0.5f, 0.9f, 0.95f, 0.0f, dark);
            c.Box(0.35f, 0.22f, 0.65f, 0.36f, 0.0f, kWhite);
            c.Line(0.62f, 0.12f, 0.72f, 0.34f, 0.04f, kInk);
            break;
        case Motif::Sofa:
            c.Box(0.1f, 0.1f, 0.9f, 0.6f, 0.15f, dark);
            c.Box(0.02f, 0.4f, 0.98f, 0.85f, 0.15f, main);
            c.Box(0.0f, 0.3f, 0.14f, 0.85f, 0.1f, dark);
            c.Box(0.86f, 0.3f, 1.0f, 0.85f, 0.1f, dark);
            c.Box(0.06f, 0.85f, 0.12f, 1.0f, 0.0f, kInk);
            c.Box(0.88f, 0.85f, 0.94f, 1.0f, 0.0f, kInk);
            break;
        case Motif::Arcade:
            c.Box(0.1f, 0.02f, 0.9f, 0.98f, 0.05f, main);
            c.Box(0.2f, 0.12f, 0.8f, 0.45f, 0.03f, kInk);
            // The light is blended over the dark screen, so it has to follow the screen's box.
            c.Glow(0.5f, 0.28f, 0.25f, 0.14f, Tone({80, 255, 160}, 1));
            c.Box(0.15f, 0.52f, 0.85f, 0.62f, 0.02f, dark);
            c.Ellipse(0.35f, 0.57f, 0.06f, 0.03f, Tone({230, 40, 40}, 1));
            c.Ellipse(0.65f, 0.57f, 0.06f, 0.03f, Tone({240, 220, 60}, 1));
            break;
        case Motif::Spa:
            c.Ellipse(0.5f, 0.55f, 0.48f, 0.4f, kWhite);
            c.Ellipse(0.5f, 0.5f, 0.4f, 0.28f, main);
            // Four bubbles at x = 0.30, 0.43, 0.56 and 0.69, alternating between the heights 0.45
            // and 0.49.
            for (int b = 0; b < 4; ++b)
                c.Ellipse(0.3f + 0.13f * b, 0.45f + 0.04f * (b % 2), 0.05f, 0.07f, light);
            break;
        case Motif::Glow:
            c.Glow(0.5f, 0.5f, 0.5f, 0.5f, main);
            break;
        case Motif::Spotlight:
            // At an alpha of 0.85 the middle of the beam fades to 0.85 * 0.4 = 0.34 at the bottom.
            c.Beam(Tone(colour, 1, 0.85f));
            break;
        case Motif::Sparkle:
            c.Glow(0.5f, 0.5f, 0.45f, 0.45f, Tone(colour, 1, 0.7f));
            c.Polygon({{0.5f, 0.0f},
                       {0.6f, 0.4f},
                       {1.0f, 0.5f},
                       {0.6f, 0.6f},
                       {0.5f, 1.0f},
                       {0.4f, 0.6f},
                       {0.0f, 0.5f},
                       {0.4f, 0.4f}},
                      kWhite);
            break;
        case Motif::Fire: {
            // The frames of a flame's animation ("fire_0001", "fire_0002" ...)
            // lean to alternate sides, so the flame flickers.
            const size_t digits = lowered.find_last_not_of("0123456789");
            // `digits` is the place of the last character that is not a digit, so only a number at
            // the very end of the name is read: "fire_0002" gives 2. A name without one counts as
            // frame 0.
            const int frame = digits + 1 < lowered.size() ? std::atoi(lowered.c_str() + digits + 1) : 0;
            // The tip cycles through three places: frame 1 stands upright, frame 2 leans 0.08 to
            // the right and frame 3 leans 0.08 to the left.
            const float lean = 0.08f * float(frame % 3 - 1);
            c.Polygon({{0.5f + lean, 0.0f},
                       {0.8f, 0.45f},
                       {0.92f, 0.8f},
                       {0.5f, 1.0f},
                       {0.08f, 0.8f},
                       {0.2f, 0.45f}},
                      Tone({240, 90, 20}, 1));
            c.Polygon({{0.5f + lean, 0.35f}, {0.7f, 0.7f}, {0.5f, 0.98f}, {0.3f, 0.7f}},
                      Tone({255, 220, 60}, 1));
            break;
        }
        case Motif::Shadow:
            // The caller's colour is not used: a shadow is black at 0.45 alpha and touches all
            // four edges.
            c.Ellipse(0.5f, 0.5f, 0.5f, 0.5f, Rgba{0, 0, 0, 0.45f});
            break;
        case Motif::Hand:
            c.Box(0.25f, 0.45f, 0.8f, 0.95f, 0.15f, kSkin);
            c.Box(0.38f, 0.02f, 0.54f, 0.6f, 0.08f, kSkin);
            c.Box(0.55f, 0.35f, 0.68f, 0.6f, 0.06f, kSkin);
            c.Box(0.68f, 0.4f, 0.8f, 0.62f, 0.06f, kSkin);
            c.Line(0.4f, 0.95f, 0.75f, 0.95f, 0.06f, Tone({120, 80, 60}, 1));
            break;
        case Motif::PointingHand: {
            // The back of a right hand coming in from the top right, the
            // index finger stretched to the bottom left corner, where the
            // game reads its tip; an ink rim keeps it apart from skin-like
            // backgrounds. Drawn on a 48 x 64 pixel plan, scaled evenly to
            // the frame and set in its bottom left corner, so that it keeps
            // its shape in a frame of any proportions and size.
            const float w = c.Width(), h = c.Height();
            // k is the number of image pixels to one plan pixel, the smaller of the two fits. A 96
            // x 64 frame gives min(2, 1) = 1, so the hand fills the left 48 pixels and the rest
            // stays clear.
            const float k = std::min(w / 48.0f, h / 64.0f);
            auto x = [&](float px) { return px * k / w; };
            // Heights are measured up from the bottom edge, which keeps the fingertip in its
            // corner when the frame is taller than the plan. In a 48 x 128 frame plan row 56 lands
            // on pixel row 128 - 8 = 120.
            auto y = [&](float py) { return (h - (64.0f - py) * k) / h; };
            auto t = [&](float px) { return px * k / h; };
            // `grow` widens every part by that many plan pixels on each side: twice for a stroke,
            // whose thickness is its full width, and once for the ellipse's radii.
            auto hand = [&](float grow, Rgba tone) {
                c.Line(x(35), y(18), x(40), y(10), t(15 + 2 * grow), tone);  // the wrist
                c.Ellipse(x(29), y(26), (13 + grow) * k / w, (12 + grow) * k / h, tone);
                c.Line(x(23), y(31), x(7), y(56), t(9 + 2 * grow), tone);   // the index finger
                c.Line(x(24), y(19), x(13), y(27), t(7 + 2 * grow), tone);  // the thumb
                c.Line(x(33), y(34), x(28), y(41), t(7 + 2 * grow), tone);  // the curled fingers
                c.Line(x(39), y(31), x(36), y(38), t(7 + 2 * grow), tone);
                c.Line(x(43), y(25), x(42), y(32), t(6 + 2 * grow), tone);
            };
            // The whole hand is drawn 1.5 plan pixels larger in brown and then at its own size in
            // skin colour. Finishing the brown pass first keeps the rim around the outline only,
            // with no lines where the parts meet.
            hand(1.5f, Tone({120, 80, 60}, 1));
            hand(0.0f, kSkin);
            c.Line(x(38), y(11), x(41), y(7), t(13), Tone({70, 110, 200}, 1));  // the cuff
            break;
        }
        case Motif::SteepPointingHand: {
            // The back of a right hand coming in from above, leaning right,
            // the index finger stretched down to the bottom left corner. On
            // a 32 x 64 pixel plan, scaled and set as the hand above.
            const float w = c.Width(), h = c.Height();
            // The plan is narrower here, so a 64 x 64 frame gives min(2, 1) = 1 and the hand takes
            // only the left 32 pixels.
            const float k = std::min(w / 32.0f, h / 64.0f);
            auto x = [&](float px) { return px * k / w; };
            auto y = [&](float py) { return (h - (64.0f - py) * k) / h; };
            auto t = [&](float px) { return px * k / h; };
            auto hand = [&](float grow, Rgba tone) {
                c.Line(x(22), y(14), x(25), y(5), t(13 + 2 * grow), tone);  // the wrist
                c.Ellipse(x(18), y(25), (11 + grow) * k / w, (11 + grow) * k / h, tone);
                c.Line(x(13), y(31), x(5), y(58), t(8 + 2 * grow), tone);   // the index finger
                c.Line(x(10), y(20), x(5), y(29), t(6 + 2 * grow), tone);   // the thumb
                c.Line(x(20), y(33), x(18), y(41), t(7 + 2 * grow), tone);  // the curled fingers
                c.Line(x(26), y(29), x(25), y(37), t(6 + 2 * grow), tone);
            };
            hand(1.5f, Tone({120, 80, 60}, 1));
            hand(0.0f, kSkin);
            // Drawn last so that the cuff covers the upper end of the wrist.
            c.Line(x(23), y(7), x(26), y(2), t(12), Tone({70, 110, 200}, 1));  // the cuff
            break;
        }
        case Motif::Coin:
            c.Ellipse(0.5f, 0.5f, 0.47f, 0.47f, Tone({190, 140, 20}, 1));
            c.Ellipse(0.5f, 0.5f, 0.38f, 0.38f, kGold);
            c.Box(0.44f, 0.26f, 0.56f, 0.74f, 0.03f, Tone({190, 140, 20}, 1));
            break;
        case Motif::CoinSack:
            c.Ellipse(0.5f, 0.65f, 0.42f, 0.34f, Tone({170, 120, 60}, 1));
            c.Polygon({{0.35f, 0.1f}, {0.65f, 0.1f}, {0.58f, 0.35f}, {0.42f, 0.35f}},
                      Tone({170, 120, 60}, 1));
            c.Line(0.38f, 0.33f, 0.62f, 0.33f, 0.05f, kInk);
            c.Ellipse(0.5f, 0.66f, 0.14f, 0.14f, kGold);
            break;
        case Motif::Drink:
            c.Box(0.22f, 0.06f, 0.78f, 0.96f, 0.1f, Tone({200, 200, 210}, 1));
            c.Box(0.22f, 0.2f, 0.78f, 0.84f, 0.0f, main);
            c.Polygon({{0.55f, 0.28f},
                       {0.38f, 0.56f},
                       {0.5f, 0.56f},
                       {0.44f, 0.78f},
                       {0.64f, 0.46f},
                       {0.52f, 0.46f}},
                      Tone({255, 230, 60}, 1));
            break;
        case Motif::Bulb:
            // The halo comes first; drawn after the bulb it would tint the glass.
            c.Glow(0.5f, 0.4f, 0.5f, 0.45f, Tone({255, 240, 140}, 1, 0.8f));
            c.Ellipse(0.5f, 0.4f, 0.3f, 0.3f, main);
            c.Box(0.38f, 0.65f, 0.62f, 0.9f, 0.04f, Tone({160, 160, 170}, 1));
            c.Line(0.4f, 0.74f, 0.6f, 0.74f, 0.03f, kInk);
            break;
        case Motif::Star:
        case Motif::Polish: {
            std::vector<Point> star;
            const int points = motif == Motif::Star ? 5 : 4;
            for (int i = 0; i < points * 2; ++i) {
                // Even corners are tips and odd ones the notches between them. The smaller notch
                // radius of the four-pointed star makes its arms thin and sharp.
                const float r = i % 2 == 0 ? 0.48f : (motif == Motif::Star ? 0.2f : 0.12f);
                // Corners are half a tip's spacing apart, and the -0.5 turns the first one
                // upwards: i = 0 gives an angle of -90 degrees and the point (0.5, 0.04), as y
                // grows downwards.
                const float a = float(M_PI) * (i / float(points) - 0.5f);
                star.push_back({0.5f + r * std::cos(a), 0.52f + r * std::sin(a)});
            }
            c.Polygon(star, motif == Motif::Star ? main : kWhite);
            // The glow lies over the white star, so the caller's colour is strongest at its centre
            // and the tips stay white.
            if (motif == Motif::Polish) c.Glow(0.5f, 0.52f, 0.3f, 0.3f, main);
            break;
        }
        case Motif::SaleBadge: {
            // A price sticker: a red starburst with a white percent sign.
            std::vector<Point> burst;
            constexpr int kPoints = 12;
            for (int i = 0; i < kPoints * 2; ++i) {
                const float r = i % 2 == 0 ? 0.49f : 0.38f;
                // Twenty-four corners 15 degrees apart, tips and notches in turn, beginning with a
                // tip at the right.
                const float a = float(M_PI) * (i / float(kPoints));
                burst.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
            }
            // The starburst takes the caller's colour, so it is red only when red is passed in.
            c.Polygon(burst, main);
            c.Line(0.66f, 0.3f, 0.34f, 0.7f, 0.08f, kWhite);
            c.Ring(0.36f, 0.35f, 0.08f, 0.08f, 0.05f, kWhite);
            c.Ring(0.64f, 0.65f, 0.08f, 0.08f, 0.05f, kWhite);
            break;
        }
        case Motif::Trophy:
            c.Polygon({{0.2f, 0.08f}, {0.8f, 0.08f}, {0.7f, 0.5f}, {0.3f, 0.5f}}, main);
            // Each handle is a ring centred near the cup's upper side. Its inner half merges with
            // the cup because both have the same colour.
            c.Ring(0.2f, 0.25f, 0.14f, 0.14f, 0.05f, main);
            c.Ring(0.8f, 0.25f, 0.14f, 0.14f, 0.05f, main);
            c.Box(0.44f, 0.5f, 0.56f, 0.75f, 0.0f, main);
            c.Box(0.28f, 0.75f, 0.72f, 0.92f, 0.03f, dark);
            break;
        case Motif::Chest:
            c.Box(0.05f, 0.35f, 0.95f, 0.95f, 0.05f, main);
            c.Box(0.05f, 0.1f, 0.95f, 0.4f, 0.15f, dark);
            c.Box(0.42f, 0.35f, 0.58f, 0.6f, 0.03f, kGold);
            break;
        case Motif::Lyrics:
        case Motif::Book:
            c.Box(0.18f, 0.05f, 0.82f, 0.95f, 0.04f, kWhite);
            for (int l = 0; l < 5; ++l)
                c.Line(0.28f, 0.22f + 0.14f * l, 0.72f, 0.22f + 0.14f * l, 0.03f,
                       motif == Motif::Lyrics ? main : kInk);
            if (motif == Motif::Book) c.Box(0.18f, 0.05f, 0.28f, 0.95f, 0.0f, main);
            break;
        case Motif::Note:
            c.Ellipse(0.32f, 0.76f, 0.18f, 0.13f, main);
            c.Line(0.48f, 0.76f, 0.48f, 0.12f, 0.07f, main);
            c.Polygon({{0.46f, 0.08f}, {0.82f, 0.22f}, {0.82f, 0.36f}, {0.5f, 0.24f}}, main);
            break;
        case Motif::Rhythm:
            c.Line(0.15f, 0.15f, 0.8f, 0.85f, 0.07f, Tone({200, 160, 100}, 1));
            c.Line(0.85f, 0.15f, 0.2f, 0.85f, 0.07f, Tone({200, 160, 100}, 1));
            c.Ellipse(0.5f, 0.5f, 0.16f, 0.16f, main);
            break;
        case Motif::Face: {
            c.Ellipse(0.5f, 0.5f, 0.46f, 0.46f, kSkin);
            c.Ellipse(0.5f, 0.16f, 0.4f, 0.14f, main);
            c.Ellipse(0.35f, 0.45f, 0.05f, 0.07f, kInk);
            c.Ellipse(0.65f, 0.45f, 0.05f, 0.07f, kInk);
            // These words may stand anywhere in the name, even inside a longer word; one of them
            // swaps the smile for a nearly flat mouth.
            const bool sad = lowered.find("sad") != std::string::npos ||
                             lowered.find("unimpressed") != std::string::npos ||
                             lowered.find("embarrassed") != std::string::npos;
            if (sad)
                c.Line(0.35f, 0.75f, 0.65f, 0.72f, 0.05f, kInk);
            else
                c.Polygon({{0.32f, 0.64f}, {0.68f, 0.64f}, {0.5f, 0.8f}}, kInk);
            break;
        }
        case Motif::Person:
            c.Ellipse(0.5f, 0.24f, 0.2f, 0.17f, main);
            c.Box(0.2f, 0.42f, 0.8f, 1.0f, 0.15f, main);
            break;
        case Motif::Record:
            c.Ellipse(0.5f, 0.5f, 0.48f, 0.48f, kInk);
            c.Ring(0.5f, 0.5f, 0.36f, 0.36f, 0.02f, Tone({70, 70, 80}, 1));
            c.Ellipse(0.5f, 0.5f, 0.18f, 0.18f, main);
            c.Ellipse(0.5f, 0.5f, 0.03f, 0.03f, kInk);
            break;
        case Motif::Chart:
            c.Box(0.1f, 0.55f, 0.3f, 0.95f, 0.0f, main);
            c.Box(0.4f, 0.3f, 0.6f, 0.95f, 0.0f, light);
            c.Box(0.7f, 0.1f, 0.9f, 0.95f, 0.0f, main);
            break;
        case Motif::Bubble:
            c.Box(0.02f, 0.02f, 0.98f, 0.75f, 0.2f, kWhite);
            c.Polygon({{0.2f, 0.7f}, {0.4f, 0.7f}, {0.15f, 0.98f}}, kWhite);
            break;
        case Motif::Arrow: {
            // "back" must stand alone to turn the arrow to the left. An icon gets the button's
            // full name, so the arrow inside "btn_back" turns as well.
            const bool back = HasToken(lowered, "back");
            const float tip = back ? 0.08f : 0.92f, base = back ? 0.55f : 0.45f;
            c.Polygon({{tip, 0.5f}, {base, 0.12f}, {base, 0.88f}}, main);
            c.Box(back ? 0.5f : 0.1f, 0.36f, back ? 0.9f : 0.5f, 0.64f, 0.0f, main);
            break;
        }
        case Motif::Tick:
            c.Line(0.12f, 0.55f, 0.4f, 0.82f, 0.16f, Tone({60, 200, 80}, 1));
            c.Line(0.4f, 0.82f, 0.88f, 0.18f, 0.16f, Tone({60, 200, 80}, 1));
            break;
        case Motif::Cross:
            c.Line(0.18f, 0.18f, 0.82f, 0.82f, 0.16f, Tone({220, 50, 50}, 1));
            c.Line(0.82f, 0.18f, 0.18f, 0.82f, 0.16f, Tone({220, 50, 50}, 1));
            break;
        case Motif::Plus:
            c.Box(0.4f, 0.12f, 0.6f, 0.88f, 0.04f, main);
            c.Box(0.12f, 0.4f, 0.88f, 0.6f, 0.04f, main);
            break;
        case Motif::Padlock:
            c.Ring(0.5f, 0.38f, 0.26f, 0.28f, 0.08f, Tone({170, 170, 180}, 1));
            c.Box(0.18f, 0.42f, 0.82f, 0.95f, 0.06f, kGold);
            c.Ellipse(0.5f, 0.64f, 0.07f, 0.07f, kInk);
            break;
        case Motif::Dice:
            c.Box(0.08f, 0.08f, 0.92f, 0.92f, 0.14f, kWhite);
            for (const Point& p : {Point{0.3f, 0.3f}, Point{0.5f, 0.5f}, Point{0.7f, 0.7f}, Point{0.7f, 0.3f},
                                   Point{0.3f, 0.7f}})
                c.Ellipse(p.x, p.y, 0.07f, 0.07f, kInk);
            break;
        case Motif::Truck:
            c.Box(0.02f, 0.2f, 0.65f, 0.75f, 0.04f, main);
            c.Box(0.65f, 0.38f, 0.95f, 0.75f, 0.08f, dark);
            c.Box(0.72f, 0.44f, 0.88f, 0.58f, 0.02f, kWhite);
            c.Ellipse(0.22f, 0.8f, 0.1f, 0.14f, kInk);
            c.Ellipse(0.78f, 0.8f, 0.1f, 0.14f, kInk);
            break;
        case Motif::Thumb: {
            const bool down = lowered.find("down") != std::string::npos;
            const float t = down ? 1.0f : 0.0f;
            // For a thumb pointing down the picture is mirrored top to bottom. Mirroring swaps the
            // ends of a span, 0.45..0.95 becoming 0.55..0.05, so the min and max below restore the
            // order Box needs.
            auto y = [t](float v) { return t > 0 ? 1 - v : v; };
            c.Box(0.2f, std::min(y(0.45f), y(0.95f)), 0.8f, std::max(y(0.45f), y(0.95f)), 0.12f,
                  down ? Tone({220, 80, 80}, 1) : Tone({80, 190, 90}, 1));
            c.Box(0.3f, std::min(y(0.05f), y(0.5f)), 0.5f, std::max(y(0.05f), y(0.5f)), 0.08f,
                  down ? Tone({220, 80, 80}, 1) : Tone({80, 190, 90}, 1));
            break;
        }
        case Motif::Television:
            c.Box(0.05f, 0.15f, 0.95f, 0.82f, 0.06f, kInk);
            c.Box(0.12f, 0.22f, 0.88f, 0.75f, 0.03f, main);
            c.Line(0.35f, 0.95f, 0.5f, 0.82f, 0.04f, kInk);
            c.Line(0.65f, 0.95f, 0.5f, 0.82f, 0.04f, kInk);
            break;
        case Motif::Sign:
            c.Box(0.02f, 0.08f, 0.98f, 0.92f, 0.2f, main);
            c.Ellipse(0.2f, 0.5f, 0.07f, 0.2f, kWhite);
            c.Box(0.35f, 0.42f, 0.85f, 0.58f, 0.05f, light);
            break;
    }
}

}  // namespace

// This lookup includes the button words, so "Btn_Go.png" is a Button; the arrow on it is found
// later, while drawing.
Motif MotifForName(const std::string& frameName) {
    return MotifIn(Lowered(frameName), false);
}

void DrawMotif(Raster& image, Motif motif, Rgb colour, const std::string& frameName) {
    // Cleared to transparent because shapes are blended over what is there; whatever they leave
    // uncovered stays see-through.
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(0));
    const std::string lowered = Lowered(frameName);
    Canvas c(image);
    switch (motif) {
        case Motif::Surface: {
            // A gentle top-to-bottom shade inside a darker rim, filled to the
            // edges: nine-slice boxes, bars and masks tile without seams.
            image.FillFramed(colour);
            // The loops leave out the outermost pixels, so the rim made by FillFramed is not
            // shaded.
            for (int y = 1; y + 1 < image.height; ++y) {
                // The factor runs from 1.08 at the top through 1 in the middle to 0.92 at the
                // bottom. The clamp below is needed for bright colours: 250 * 1.08 = 270 does not
                // fit a byte.
                const float shade = 1.08f - 0.16f * (y / float(std::max(1, image.height - 1)));
                for (int x = 1; x + 1 < image.width; ++x) {
                    uint8_t* p = image.At(x, y);
                    for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::clamp(p[i] * shade, 0.0f, 255.0f));
                }
            }
            return;
        }
        case Motif::Button: {
            // These two words choose a disc; other buttons become a rounded box that fills the
            // frame.
            const bool round =
                lowered.find("nano") != std::string::npos || lowered.find("badge") != std::string::npos;
            if (round) {
                c.Ellipse(0.5f, 0.5f, 0.49f, 0.49f, Tone(colour, 0.6f));
                c.Ellipse(0.5f, 0.5f, 0.44f, 0.44f, Tone(colour, 1));
                c.Ellipse(0.5f, 0.3f, 0.3f, 0.16f, Tone(colour, 1.35f, 0.6f));
            } else {
                // Three layers from back to front: a dark rim over the full size, the face
                // slightly inside it, and a pale gloss at 0.6 alpha over the upper part.
                c.Box(0, 0, 1, 1, 0.45f, Tone(colour, 0.6f));
                c.Box(0.02f, 0.04f, 0.98f, 0.94f, 0.42f, Tone(colour, 1));
                c.Box(0.06f, 0.1f, 0.94f, 0.45f, 0.2f, Tone(colour, 1.3f, 0.6f));
            }
            // Tone at 1.5 moves red halfway to 255, so the test holds for a red channel above 145,
            // and the icon is then white. Round buttons get the larger margin, as a square icon
            // has less room inside a disc.
            DrawInset(image, Tone(colour, 1.5f).r > 200 ? Rgb{255, 255, 255} : colour, lowered,
                      round ? 0.24f : 0.2f);
            return;
        }
        case Motif::Floor:
            image.FillFramed(colour);
            // The floor of 4 keeps the step from being zero in an image less than 8 pixels high,
            // where the loop would never end. An image 128 high gets a line every 16 pixels.
            for (int y = 0; y < image.height; y += std::max(4, image.height / 8))
                c.Line(0, (y + 0.5f) / image.height, 1, (y + 0.5f) / image.height, 1.5f / image.height,
                       Tone(colour, 0.7f));
            return;
        case Motif::Wall:
            image.FillFramed(colour);
            // As with the floor, a least step keeps the loop moving in narrow images. The
            // thickness is divided by the height, not the width, because Line measures it in
            // heights: the stroke is 2 pixels wide.
            for (int x = 0; x < image.width; x += std::max(6, image.width / 12))
                c.Line((x + 0.5f) / image.width, 0, (x + 0.5f) / image.width, 1, 2.0f / image.height,
                       Tone(colour, 0.85f));
            // The strip along the foot of the wall goes on last and covers the lower ends of the
            // vertical lines.
            c.Box(0, 0.88f, 1, 1, 0, Tone(colour, 0.6f));
            return;
        default:
            DrawShape(c, motif, colour, lowered);
            return;
    }
}

// The plainer counterpart of DrawMotif: a shadow is drawn as there, speech bubbles and chart
// badges have drawings of their own, and anything else becomes a framed fill without a picture.
void DrawPlain(Raster& image, Motif motif, Rgb colour, const std::string& frameName) {
    if (motif == Motif::Shadow) {
        DrawMotif(image, motif, colour, frameName);
        return;
    }
    const std::string lowered = Lowered(frameName);
    if (motif == Motif::Bubble) {
        // The body holds the bark's text box (90 high), which stands 23
        // above the frame's middle in a lower-tailed bubble ("_1"): a body
        // 122 high, 17 above the middle. In an upper-tailed one ("_2") the
        // box stands on the middle, and the body hugs it: 96 high, centred.
        // The studio's keys player barks in that bubble at a fixed point
        // over the heads of the back row, which a body reaching lower hid.
        // The tail runs from the body to the frame's edge, so a taller frame
        // is a longer tail; the frame's other end beyond the body stays
        // clear.
        static constexpr float kBodyHeight = 122.0f, kBodyOffset = 17.0f, kUpperBodyHeight = 96.0f;
        // The rim, the corners and the tail's root and inner tip, in pixels.
        static constexpr float kRim = 4.7f, kCorner = 31.0f, kRoot = 3.0f, kInnerTip = 6.0f;
        // The last character before the extension decides which way the tail points. The name must
        // not be empty here, since back() needs a character.
        const bool upper = lowered.back() == '2';
        const float h = static_cast<float>(image.height);
        const float middle = upper ? 0.5f * h : 0.5f * h - kBodyOffset;
        const float bodyHeight = upper ? kUpperBodyHeight : kBodyHeight;
        // For a lower-tailed frame 200 high the middle is 83, so the body runs from 22 to 144
        // pixels, or 0.11 to 0.72. With an upper tail it runs from 52 to 148. The limits 0 and 1
        // hold the body inside a frame that is too short for it.
        const float top = std::max(0.0f, (middle - 0.5f * bodyHeight) / h);
        const float bottom = std::min(1.0f, (middle + 0.5f * bodyHeight) / h);
        // The tail starts 3 pixels inside the body's edge, so the two shapes overlap and no gap
        // shows between them.
        const float rootY = upper ? top + kRoot / h : bottom - kRoot / h, tipY = upper ? 0.0f : 1.0f;
        const float innerTipY = upper ? kInnerTip / h : 1.0f - kInnerTip / h;
        // Unlike DrawMotif, this branch does not clear the image first. The raster has to arrive
        // transparent for the space around the bubble to stay clear.
        Canvas c(image);
        const Rgba rim = Tone(colour, 1.9f), body = Tone(colour, 1);
        // The tail's tip stands a tenth of the width in from the side, over
        // the speaker; its root leans only a little further in, so a score
        // beside the speaker stays clear of it.
        c.Polygon({{0.07f, rootY}, {0.21f, rootY}, {0.1f, tipY}}, rim);
        c.Box(0.0f, top, 1.0f, bottom, kCorner / h, rim);
        // The side rims are 0.012 of the width while the upper and lower ones are 4.7 pixels, so
        // they match at a width of about 392. The inner corners have a smaller radius to follow
        // the outer ones.
        c.Box(0.012f, top + kRim / h, 0.988f, bottom - kRim / h, (kCorner - 3.0f) / h, body);
        // The inner tail goes on last and begins 3 pixels inside the body's edge, so it paints
        // over the outer 3 of the rim's 4.7 pixels there and joins the tail to the body.
        c.Polygon({{0.085f, rootY}, {0.195f, rootY}, {0.1f, innerTipY}}, body);
        return;
    }
    // "icon" has to be a word of its own: "chart_icon" gets the badge, while "charticons" gets the
    // framed fill.
    const bool chartBadge = motif == Motif::Chart && HasToken(lowered, "icon");
    if (!chartBadge) {
        image.FillFramed(colour);
        return;
    }
    // The screens write the chart position in white over any part of the
    // badge: a field a shade darker than the frame's colour, and bars darker
    // still, keep the figure readable over both.
    static constexpr float kFieldTone = 0.8f;
    static constexpr float kBarTone = 0.45f;
    const Rgba field = Tone(colour, kFieldTone);
    // FillFramed takes whole bytes, so the fractions of the toned colour are dropped. A channel of
    // 200 gives a field of 160 and bars of 90.
    image.FillFramed(Rgb{uint8_t(field.r), uint8_t(field.g), uint8_t(field.b)});
    Canvas c(image);
    const Rgba bar = Tone(colour, kBarTone);
    // The three bars share their foot at 0.84 and rise from left to right, with heights of 0.26,
    // 0.44 and 0.64; the line below them is the axis.
    c.Box(0.2f, 0.58f, 0.34f, 0.84f, 0.0f, bar);
    c.Box(0.43f, 0.4f, 0.57f, 0.84f, 0.0f, bar);
    c.Box(0.66f, 0.2f, 0.8f, 0.84f, 0.0f, bar);
    c.Line(0.14f, 0.86f, 0.86f, 0.86f, 0.04f, bar);
}

// `labelTop` is the pixel row where the label begins. The rows above it hold the icon, and the
// face itself covers the whole image.
void DrawLabelledFace(Raster& image, Rgb colour, const std::string& frameName, int labelTop) {
    std::fill(image.pixels.begin(), image.pixels.end(), uint8_t(0));
    const float labelY = labelTop / static_cast<float>(image.height);
    Canvas c(image);
    c.Box(0, 0, 1, 1, 0.2f, Tone(colour, 0.6f));
    c.Box(0.03f, 0.03f, 0.97f, 0.97f, 0.17f, Tone(colour, 1));
    // The gloss stays above the label, which reads on the face's own colour.
    c.Box(0.08f, 0.07f, 0.92f, std::min(0.35f, labelY), 0.1f, Tone(colour, 1.3f, 0.6f));
    // The icon is centred in the rows above the label, not in the whole image. A `labelTop` of 0
    // would give it the whole height, as DrawInset reads 0 as no limit.
    DrawInset(image, Rgb{255, 255, 255}, Lowered(frameName), 0.14f, labelTop);
}

// The backdrop is the colour at four fifths, so that the lighter shirt, toned up by 1.25, stands
// out from it.
void DrawMusicianFigure(Raster& image, Rgb colour, int textTop) {
    image.FillFramed(Rgb{uint8_t(colour.r * 4 / 5), uint8_t(colour.g * 4 / 5), uint8_t(colour.b * 4 / 5)});
    const int room = std::max(1, textTop);
    // The figure has a raster of its own, as high as the room above the text, so its fractions
    // refer to that room and the shoulders end where the text begins. Its untouched pixels must
    // have alpha 0 for the backdrop to show.
    Raster figure(image.width, room);
    Canvas c(figure);
    c.Ellipse(0.5f, 0.3f, 0.26f, 0.16f, kSkin);
    c.Ellipse(0.5f, 0.17f, 0.3f, 0.08f, Tone(colour, 0.4f));
    c.Ellipse(0.41f, 0.3f, 0.035f, 0.03f, kInk);
    c.Ellipse(0.59f, 0.3f, 0.035f, 0.03f, kInk);
    c.Box(0.18f, 0.5f, 0.82f, 1.0f, 0.12f, Tone(colour, 1.25f));
    c.Box(0.3f, 0.42f, 0.7f, 0.52f, 0.02f, kSkin);
    // The second limit cuts the figure off when `textTop` lies below the image's last row.
    for (int y = 0; y < room && y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* s = figure.At(x, y);
            uint8_t* d = image.At(x, y);
            // The left, right and top border pixels keep the frame made by FillFramed, even where
            // the figure would reach them.
            if (x == 0 || y == 0 || x == image.width - 1) continue;
            // Only the colours are mixed by the figure's alpha; the alpha of the card is left as
            // FillFramed set it.
            for (int i = 0; i < 3; ++i) d[i] = uint8_t((s[i] * s[3] + d[i] * (255 - s[3])) / 255);
        }
    }
}

}  // namespace PlaceholderArt
