// A resizable framed panel drawn from up to fifteen sprite frames: corners,
// edges, a centre and alternate pieces that stripe the centre and the sides
// row by row. The pieces are named by string properties from the screen file.
#pragma once

#include <cstdint>

#include "engine/core/memory/SmartPtr.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

constexpr uint32_t kComponentBorderedBoxTypeId = 29;

class ComponentBorderedBox : public Gantry::ComponentVisual {
public:
    enum Piece : int32_t {
        kTopLeft,
        kTopRight,
        kTop,
        kBottomLeft,
        kBottomRight,
        kBottom,
        kBottomLeftAlt,
        kBottomRightAlt,
        kBottomAlt,
        kLeft,
        kRight,
        kCenter,
        kLeftAlt,
        kRightAlt,
        kCenterAlt,
        kPieceCount
    };

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();
    // The property naming each piece.
    static const char* PieceName(Piece piece);

    ComponentBorderedBox();
    ~ComponentBorderedBox() override;

    void Draw() override;
    Gantry::Component* Clone() override;

    Gantry::SpriteFrame* GetPiece(Piece piece) const { return pieces_[piece].Get(); }
    const Gantry::Colour& GetBoxColour() const { return boxColour_; }

private:
    struct Cell {
        float x, y, w, h;
    };
    void OnOwnPropertyChanged(Gantry::Component*, Gantry::BindablePropertyBase* property, bool& handled);
    void OnLoaded(Gantry::Component*, bool& handled);
    void ResolvePiece(Piece piece);
    float Width(Piece piece) const;
    float Height(Piece piece) const;
    void DrawPiece(Piece piece, const Cell& cell) const;
    // Rows alternating between two pieces from `top` for `length`; returns
    // the striping parity (rows whole, modulo 2).
    int32_t DrawStripes(Piece odd, Piece even, float x, float top, float width, float length,
                        bool atFrameWidth) const;

    Gantry::SmartPtr<Gantry::SpriteFrame> pieces_[kPieceCount];
    Gantry::Colour boxColour_{255, 255, 255, 255};
    // Set for the time of a draw.
    Gantry::Colour tint_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
};

}  // namespace Tunemoor
