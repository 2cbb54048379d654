// A textured component that stretches its image as a nine-patch: corners keep
// their size, edges stretch along one axis and the middle along both. The cut
// comes from a small segmentation XML file, else a built-in 32 x 32 cut.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/components/ComponentTexture.h"

namespace Gantry {

constexpr uint32_t kComponentWindowTypeId = 11;

// Ten rectangles (left, top, right, bottom, in pixels): the whole image, then
// the nine patches.
struct NinePatchSegmentation {
    enum { kW, kTL, kT, kTR, kL, kM, kR, kBL, kB, kBR, kCount };
    int32_t rects[kCount][4];

    static const NinePatchSegmentation& Default();
};

struct NinePatchBatch {
    int32_t first = 0;
    int32_t count = 0;
    SmartPtr<Texture> texture;
    int32_t blendMode = 0;
};

class ComponentWindow : public ComponentTexture {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentWindow();
    ~ComponentWindow() override;

    void UpdateLayout(float dt) override;
    void Draw() override;
    Component* Clone() override;

    // Both false when the file is missing or bad: the default cut stays.
    bool LoadSegmentation();
    void LoadMainBody();

    const NinePatchSegmentation& GetSegmentation() const { return m_segmentation; }
    const NinePatchSegmentation& GetSegmentationUV() const { return m_segmentationUV; }
    // The patch's clipped vertices, by the segmentation's index (kTL .. kBR).
    const UIVertexList& GetPatch(int index) const { return m_patches[index]; }
    const UIVertexList& GetPatchVertices() const { return m_patchVertices; }
    const std::vector<NinePatchBatch>& GetPatchBatches() const { return m_patchBatches; }
    Texture* GetMainBodyTexture() const { return m_mainBodyTexture.Get(); }

protected:
    explicit ComponentWindow(const ComponentTypeInfo& typeInfo);

private:
    void LayoutNinePatch();
    void BuildPatchBatches();
    void DrawNinePatch();
    void OnWindowPropertyChanged(Component* sender, BindablePropertyBase* property, bool& handled);
    void OnWindowDataBound(Component* sender, bool& handled);

    NinePatchSegmentation m_segmentation;
    NinePatchSegmentation m_segmentationUV;
    SmartPtr<Texture> m_mainBodyTexture;
    UIVertexList m_patches[NinePatchSegmentation::kCount];
    UIVertexList m_patchWork[NinePatchSegmentation::kCount];
    UIVertexList m_patchScratch;
    UIVertexList m_patchVertices;
    std::vector<NinePatchBatch> m_patchBatches;

    BindableProperty<float>* m_pComponentScale = nullptr;
    BindableProperty<AsciiString>* m_pMetaFile = nullptr;
    BindableProperty<AsciiString>* m_pMainBody = nullptr;
    BindableProperty<bool>* m_pDrawNinePatch = nullptr;
    BindableProperty<bool>* m_pScaleIfTooSmall = nullptr;
};

}  // namespace Gantry
