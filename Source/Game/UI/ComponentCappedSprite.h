// Texture components that turn one texture region into many quads: a
// nine-slice that keeps its caps' pixel size, and a grid of tiles with gaps.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor {

// ComponentPath checks a component's type by such a number, so two types must not share one.
constexpr uint32_t kComponentTilingTextureTypeId = 46;
constexpr uint32_t kComponentCappedSpriteTypeId = 47;

class ComponentCappedSprite : public Gantry::ComponentTexture {
public:
    // The values index slices_ and the table in BuildSlices, and pieces are drawn in this order. A
    // reordering has to be made in both places; kSliceCount stays last because it sizes the
    // arrays.
    enum Slice : int32_t {
        kCentre,
        kLeft,
        kTop,
        kRight,
        kBottom,
        kTopLeft,
        kTopRight,
        kBottomLeft,
        kBottomRight,
        kSliceCount
    };

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentCappedSprite();
    ~ComponentCappedSprite() override;

    void UpdateLayout(float dt) override;
    void Draw() override;

    // UpdateLayout runs this, so a changed property or size shows only after the next layout or a
    // direct call.
    void BuildSlices();
    const Gantry::UIVertexList& GetTriangles() const { return triangles_; }
    // Gives the clipped outline of one piece, not its triangles. It is empty for a piece clipped
    // away and for the centre while drawOnlyEdges is set; kSliceCount is not a valid argument.
    const Gantry::UIVertexList& GetSlice(Slice slice) const { return slices_[slice]; }

private:
    Gantry::BindableProperty<Gantry::Vector2>* topLeft_ = nullptr;
    Gantry::BindableProperty<Gantry::Vector2>* bottomRight_ = nullptr;
    Gantry::BindableProperty<bool>* drawOnlyEdges_ = nullptr;
    Gantry::BindableProperty<int32_t>* sourceBlend_ = nullptr;
    Gantry::BindableProperty<int32_t>* destBlend_ = nullptr;

    Gantry::UIVertexList triangles_;
    Gantry::UIVertexList slices_[kSliceCount];
    // Working space for one piece at a time, kept as members so that their storage can be reused
    // between pieces and layouts. Their contents mean nothing once a build has finished.
    Gantry::UIVertexList quad_;
    Gantry::UIVertexList scratch_;
};

class ComponentTilingTexture : public Gantry::ComponentTexture {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentTilingTexture();
    ~ComponentTilingTexture() override;

    void UpdateLayout(float dt) override;
    void Draw() override;
    Gantry::AsciiString DumpTree() override;
    virtual Gantry::UIRect GetTilingBounds() { return GetWorldBounds(); }

    void BuildTiles();
    // Row by row; an entry clipped away is empty.
    const std::vector<Gantry::UIVertexList>& GetTiles() const { return tiles_; }

private:
    Gantry::BindableProperty<int32_t>* spacingX_ = nullptr;
    Gantry::BindableProperty<int32_t>* spacingY_ = nullptr;

    // Resized to columns times rows by each build that has a texture and a tile size, so
    // references into it do not outlast a layout.
    std::vector<Gantry::UIVertexList> tiles_;
    Gantry::UIVertexList quad_;
    Gantry::UIVertexList scratch_;
};

}  // namespace Tunemoor
