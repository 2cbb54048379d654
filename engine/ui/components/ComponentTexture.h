// One image over a visual component's rectangle: a texture file, a region of
// a texture atlas or a frame of the sprite-frame cache, clipped like every
// visual component. The base of sprites, windows and many game widgets.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/memory/SmartPtr.h"
#include "engine/render/Texture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Gantry {

class SpriteFrame;
class VectorImageQuad;
class VectorImageRenderer;
struct VectorQuadTransform;

constexpr uint32_t kComponentTextureTypeId = 4;

// What the texture component keeps of an atlas region it shows.
struct AtlasRegionInfo {
    float texCoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // a0, b0, a1, b1
    int32_t width = 0, height = 0;
};

class ComponentTexture : public ComponentVisual {
public:
    static const ComponentTypeInfo& StaticTypeInfo();

    ComponentTexture();
    ~ComponentTexture() override;

    void SetContentString(const char* text) override;
    void UpdateLayout(float dt) override;
    void Draw() override;
    Component* Clone() override;
    AsciiString DumpTree() override;
    void BindData() override;
    void OnPropertyChanged(BindablePropertyBase& property) override;
    void BuildQuad(UIVertexList& list) override;
    virtual Vector2 GetTexCoordPos();
    virtual Vector2 GetTexCoordSize();

    void RefreshTexture();
    void ReleaseTexture();
    void ApplySpriteFrameName();
    void SetSpriteFrame(SpriteFrame* frame);

    // dir/sub/name.png -> dir/sub/sub.atlas#name
    static AsciiString DeriveAtlasName(const AsciiString& path);

    Texture* GetTexture() const { return m_texture.Get(); }
    const AsciiString& GetLoadedTextureName() const { return m_loadedTextureName; }
    // The sprite frame the component names (its "SpriteFrameName"); empty for none.
    const AsciiString& GetSpriteFrameName() const { return m_pSpriteFrameName->GetValue(); }
    bool HasAtlasRegion() const { return m_bHasAtlasRegion; }
    const AtlasRegionInfo& GetAtlasRegion() const { return m_atlasRegion; }
    const UIVertexList& GetDrawList() const { return m_drawList; }
    bool IsTextureRefreshPending() const { return m_bTextureRefreshPending; }
    // The drawer of an SVG source, made at its first draw; null otherwise.
    VectorImageQuad* GetVectorImage() const { return m_vectorImage.get(); }
    bool HasVectorImage() const { return m_vectorRenderer.Get() != nullptr; }
    void SetDefaultTextureKind(int32_t kind) { m_defaultTextureKind = kind; }

protected:
    explicit ComponentTexture(const ComponentTypeInfo& typeInfo);

    bool SetAtlasFrame(const AsciiString& name, int32_t hashPos);
    void DropAtlas();
    void OnOwnPropertyChanged(Component* sender, BindablePropertyBase* property, bool& handled);
    void OnDataBound(Component* sender, bool& handled);
    // The texture rectangle (ua, va, ub, vb) after the atlas region, if any.
    void GetTextureBox(float out[4]);
    bool LoadVectorImage(const AsciiString& name);
    void DeleteVectorImage();
    void DrawVectorImage();

    int32_t m_defaultTextureKind = 0;
    AsciiString m_loadedTextureName;
    SmartPtr<Texture> m_texture;
    SmartPtr<RefCountedBase> m_atlas;  // the atlas in use, shared through the atlas cache
    bool m_bHasAtlasRegion = false;
    AtlasRegionInfo m_atlasRegion;
    UIVertexList m_drawList;
    // What m_drawList was made from: the clip polygon's version and the colour.
    uint32_t m_drawListClipVersion = 0;
    uint32_t m_drawListColour = 0;
    bool m_bTextureRefreshPending = true;
    // An SVG source: the document's renderer, the UI camera captured when it
    // was read, and the quad that rasterises it at its size on screen.
    SmartPtr<VectorImageRenderer> m_vectorRenderer;
    std::shared_ptr<VectorQuadTransform> m_vectorCamera;
    std::unique_ptr<VectorImageQuad> m_vectorImage;
    Vector2 m_vectorLaidOutSize;
    float m_vectorLaidOutRotation = 0.0f;

    BindableProperty<AsciiString>* m_pTexture = nullptr;
    BindableProperty<Vector2>* m_pTexCoordRange = nullptr;
    BindableProperty<Vector2>* m_pTexCoordPos = nullptr;
    BindableProperty<Vector2>* m_pTexCoordSize = nullptr;
    BindableProperty<int32_t>* m_pDepthFunc = nullptr;
    BindableProperty<bool>* m_pClearTextureOnDisable = nullptr;
    BindableProperty<bool>* m_pLoadTextureOnLoad = nullptr;
    BindableProperty<AsciiString>* m_pSpriteSheet = nullptr;
    BindableProperty<AsciiString>* m_pSpriteFrameName = nullptr;
    BindableProperty<bool>* m_pFlipHorizontal = nullptr;
    BindableProperty<bool>* m_pFlipVertical = nullptr;
};

// Atlases by file name, held weakly: loaded while some component shows one.
// Null when the file cannot be read or is not an atlas.
SmartPtr<RefCountedBase> GetAtlas(const AsciiString& fileName);
// The region of the name in the atlas: its coordinates, size words and page
// texture. False when the atlas has no such region.
bool FindAtlasRegion(RefCountedBase* atlas, const AsciiString& regionName, AtlasRegionInfo& region,
                     SmartPtr<Texture>& pageTexture);

}  // namespace Gantry
