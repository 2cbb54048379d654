/*
 * Draws a panel by fitting sprite frames around and inside its rectangle. Frames are looked up by
 * name when loading finishes and again when a naming property changes, then kept, so drawing does
 * no lookups. Each draw first stores the tint and world scale that the measuring and drawing
 * helpers read, then lays out the centre, the edges, the sides and last the corners. With both
 * centre pieces present the centre and sides are striped, and the stripe count also chooses the
 * bottom edge.
 */
#include "Source/Game/UI/ComponentBorderedBox.h"

#include <cmath>

#include "Source/Game/UI/GameUIDraw.h"

namespace Tunemoor {

using Gantry::AsciiString;
using Gantry::Colour;
using Gantry::Component;
using Gantry::ComponentTypeInfo;
using Gantry::SpriteFrame;

namespace {

// Stands for "no even count of stripes", which selects the plain bottom edge.
constexpr int32_t kOddParity = 1;

}  // namespace

const ComponentTypeInfo& ComponentBorderedBox::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentBorderedBox", kComponentBorderedBoxTypeId,
                                        &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

const char* ComponentBorderedBox::PieceName(Piece piece) {
    // Indexed by Piece, so the names must keep the enum's order; kPieceCount itself is not a valid
    // argument.
    static const char* const kNames[kPieceCount] = {
        "topleft",        "topright",        "top",        "bottomleft", "bottomright", "bottom",
        "bottomleft_alt", "bottomright_alt", "bottom_alt", "left",       "right",       "center",
        "left_alt",       "right_alt",       "center_alt"};
    return kNames[piece];
}

ComponentBorderedBox::ComponentBorderedBox() : ComponentVisual(StaticTypeInfo()) {
    OnPropertyChangedEvent.AddListener(this, &ComponentBorderedBox::OnOwnPropertyChanged);
    OnFinishedLoadingEvent.AddListener(this, &ComponentBorderedBox::OnLoaded);
}

// Values a definition gave as the properties were made raised no change.
void ComponentBorderedBox::OnLoaded(Component*, bool&) {
    for (int32_t i = 0; i < kPieceCount; ++i) ResolvePiece(static_cast<Piece>(i));
    // Without the property the box keeps its initial white, which leaves the world colour
    // unchanged in the tint.
    if (auto* colour = FindProperty<Colour>("boxColor")) boxColour_ = colour->GetValue();
}

void ComponentBorderedBox::ResolvePiece(Piece piece) {
    auto* text = FindProperty<AsciiString>(PieceName(piece));
    // A missing property clears the piece, and a null piece measures 0 and is not drawn.
    pieces_[piece] = text ? FindFrame(text->GetValue().CStr()) : nullptr;
}

ComponentBorderedBox::~ComponentBorderedBox() = default;

// The resolved frames and the colour are plain members beside the properties, so they are copied
// here. The tint and scales are not, as each draw sets them anew.
Component* ComponentBorderedBox::Clone() {
    Component* clone = ComponentVisual::Clone();
    if (clone && clone->IsA(kComponentBorderedBoxTypeId)) {
        auto* box = static_cast<ComponentBorderedBox*>(clone);
        for (int32_t i = 0; i < kPieceCount; ++i) box->pieces_[i] = pieces_[i];
        box->boxColour_ = boxColour_;
    }
    return clone;
}

void ComponentBorderedBox::OnOwnPropertyChanged(Component*, Gantry::BindablePropertyBase* property, bool&) {
    const AsciiString& name = property->GetName();
    if (name == "boxColor") {
        if (auto* colour = FindProperty<Colour>("boxColor")) boxColour_ = colour->GetValue();
        return;
    }
    for (int32_t i = 0; i < kPieceCount; ++i) {
        if (name != PieceName(static_cast<Piece>(i))) continue;
        ResolvePiece(static_cast<Piece>(i));
        return;
    }
}

// A frame with no size cannot be laid out or scaled: it counts as missing.
float ComponentBorderedBox::Width(Piece piece) const {
    const SpriteFrame* f = pieces_[piece].Get();
    // Both sizes must be positive even though only the width is returned: DrawPiece tests Width
    // alone before dividing by either size.
    return f && f->fullSize[0] > 0.0f && f->fullSize[1] > 0.0f ? f->fullSize[0] * scaleX_ : 0.0f;
}

float ComponentBorderedBox::Height(Piece piece) const {
    const SpriteFrame* f = pieces_[piece].Get();
    return f && f->fullSize[0] > 0.0f && f->fullSize[1] > 0.0f ? f->fullSize[1] * scaleY_ : 0.0f;
}

void ComponentBorderedBox::DrawPiece(Piece piece, const Cell& cell) const {
    const SpriteFrame* f = pieces_[piece].Get();
    if (!f || Width(piece) <= 0.0f) return;
    // The cell is meant for the untrimmed frame, so the quad gets only the trimmed share: a frame
    // 20 wide trimmed to 10 fills 20 of a 40 wide cell. The offset follows the world scale, not
    // the stretch of the cell, and a positive vertical offset moves the quad up.
    float trimmedW = f->sourceRect[2] - f->sourceRect[0], trimmedH = f->sourceRect[3] - f->sourceRect[1];
    DrawFrameQuad(*f, cell.x + cell.w / 2 + f->offset[0] * scaleX_,
                  cell.y + cell.h / 2 - f->offset[1] * scaleY_, cell.w * trimmedW / f->fullSize[0],
                  -(cell.h * trimmedH / f->fullSize[1]), tint_, QuadBlend::Automatic);
}

int32_t ComponentBorderedBox::DrawStripes(Piece odd, Piece even, float x, float top, float width,
                                          float length, bool atFrameWidth) const {
    // The number of rows comes from the odd piece alone, while each row advances by its own
    // piece's height, so the two should be equally tall.
    float rowHeight = Height(odd);
    if (rowHeight <= 0.0f) return kOddParity;
    float n = length / rowHeight;
    float y = top;
    // A started row is drawn at full height. A length of 90 with rows of 25 gives n = 3.6: four
    // rows are drawn, the last running past the end, but only three are whole, so the parity is 1.
    // A length of 100 gives four rows and parity 0.
    for (int32_t i = 1; static_cast<float>(i - 1) < n; ++i) {
        Piece piece = i % 2 == 1 ? odd : even;
        // Rows start on whole coordinates and the next is measured from the cut value, so rows
        // 10.5 high from 0 start at 0, 10 and 20, overlapping slightly instead of leaving gaps.
        float rowTop = std::trunc(y);
        DrawPiece(piece, Cell{x, rowTop, atFrameWidth ? Width(piece) : width, Height(piece)});
        y = rowTop + Height(piece);
    }
    return static_cast<int32_t>(n) % 2;
}

void ComponentBorderedBox::Draw() {
    // The tint and both scales must be set before the first Width, Height or DrawPiece call below,
    // or the previous draw's values would be used.
    Colour world = GetWorldColour();
    auto mix = [](uint8_t w, uint8_t b) {
        // Scales one channel by the other and drops the fraction: 128 and 100 give 50.
        return static_cast<uint8_t>(static_cast<float>(w) / 255.0f * static_cast<float>(b));
    };
    tint_ = Colour(mix(world.r, boxColour_.r), mix(world.g, boxColour_.g), mix(world.b, boxColour_.b),
                   mix(world.a, boxColour_.a));
    // Scaled boxes scale every piece with them, so the frame keeps its look.
    scaleX_ = m_worldScale.x;
    scaleY_ = m_worldScale.y;
    const float px = m_absolutePosition.x, py = m_absolutePosition.y;
    const float w = GetWidth() * scaleX_, h = GetHeight() * scaleY_;
    const bool striped = pieces_[kCenter] && pieces_[kCenterAlt];
    // Centre.
    Cell centre{px + Width(kLeft), py + Height(kTop), w - Width(kLeft) - Width(kRight),
                h - Height(kTop) - Height(kBottom)};
    int32_t parity = kOddParity;
    if (striped)
        parity = DrawStripes(kCenter, kCenterAlt, centre.x, centre.y, centre.w, centre.h, false);
    else
        DrawPiece(kCenter, centre);

    // Top and bottom edges.
    DrawPiece(kTop, Cell{px + Width(kTopLeft), py, w - Width(kTopLeft) - Width(kTopRight), Height(kTop)});
    // After an even number of whole rows the last whole row is the alternate one, and the bottom
    // edge follows it if it has an alternate.
    Piece bottom = pieces_[kBottomAlt] && parity == 0 ? kBottomAlt : kBottom;
    DrawPiece(bottom, Cell{px + Width(kBottomLeft), py + h - Height(bottom),
                           w - Width(kBottomLeft) - Width(kBottomRight), Height(bottom)});

    // Sides.
    auto side = [&](Piece piece, Piece alt, Piece topCorner, Piece bottomCorner, float x) {
        // A side starts below its own corner, or below the top edge when there is no corner piece;
        // the lower end works the same way.
        float top = pieces_[topCorner] ? Height(topCorner) : Height(kTop);
        float under = pieces_[bottomCorner] ? Height(bottomCorner) : Height(kBottom);
        if (striped) {
            // In a striped box a side needs both its pieces, or it is left out. The zero width
            // passed on is not used, because each row takes its frame's width.
            if (pieces_[piece] && pieces_[alt])
                DrawStripes(piece, alt, x, py + top, 0.0f, h - top - under, true);
        } else {
            DrawPiece(piece, Cell{x, py + top, Width(piece), h - top - under});
        }
    };
    side(kLeft, kLeftAlt, kTopLeft, kBottomLeft, px);
    side(kRight, kRightAlt, kTopRight, kBottomRight, px + w - Width(kRight));

    // Corners at their own size.
    DrawPiece(kTopLeft, Cell{px, py, Width(kTopLeft), Height(kTopLeft)});
    DrawPiece(kBottomLeft, Cell{px, py + h - Height(kBottomLeft), Width(kBottomLeft), Height(kBottomLeft)});
    DrawPiece(kTopRight, Cell{px + w - Width(kTopRight), py, Width(kTopRight), Height(kTopRight)});
    DrawPiece(kBottomRight, Cell{px + w - Width(kBottomRight), py + h - Height(kBottomRight),
                                 Width(kBottomRight), Height(kBottomRight)});
}

}  // namespace Tunemoor
