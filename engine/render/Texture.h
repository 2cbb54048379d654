// GL textures: the abstract texture every drawing path binds, its GL ES 2
// implementation over a texture source, and the device's format table.
#pragma once

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/GLResource.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/TextureSource.h"

#include <vector>

namespace Gantry {

class Texture : public GLResource, public virtual RefCountedBase {
public:
    Texture();
    ~Texture() override;

    virtual void Bind() = 0;
    virtual void Unbind(int) = 0;
    virtual uint32_t GetSourceHash() = 0;
    virtual AsciiString GetDebugName() { return AsciiString("<Texture base class>(Not overloaded!)"); }
    virtual uint32_t GetGLName() const = 0;
    virtual void Unload() {}
    virtual void Load() {}
    uint32_t GetHash() { return GetSourceHash(); }

    const TextureFormat& GetFormat() const { return m_format; }
    int GetWidth() const { return m_format.width; }
    int GetHeight() const { return m_format.height; }
    bool HasAlpha() const { return m_hasAlpha != 0; }
    const std::vector<OutlinePoint>& GetAuxPairs() const { return m_auxPairs; }
    const std::vector<uint16_t>& GetAuxShorts() const { return m_auxShorts; }
    uint32_t GetAuxValue() const { return m_auxValue; }
    // Moves on whenever the texture's GL pixels may have changed (uploaded,
    // rows replaced, unloaded), so that a copy of what was drawn with it can
    // tell it is out of date.
    uint64_t GetContentVersion() const { return m_contentVersion; }
    // Gives the texture a content version no texture has had before: called
    // by the texture's own uploads, and by a writer that changes its GL
    // pixels itself.
    void NoteContentChanged();

protected:
    TextureFormat m_format;
    int32_t m_hasAlpha = 0;
    std::vector<OutlinePoint> m_auxPairs;
    std::vector<uint16_t> m_auxShorts;
    uint32_t m_auxValue = 0;
    uint64_t m_contentVersion = 0;
};

struct GLTextureFormat {
    uint32_t internalFormat = 0;
    uint32_t type = 0;  // 0 for compressed formats
    PixelFormat pixelFormat;
};

class GLExtensions {
public:
    static GLExtensions& GetInstance();
    bool HasExtension(const char* name) const;
    size_t Count() const { return m_names.size(); }
    // Forgets the list so the next use reads it again (a new GL context).
    static void ResetForTests();

private:
    void Build();
    std::vector<AsciiString> m_names;
    bool m_built = false;
};

class GLTextureFormats {
public:
    static GLTextureFormats& GetInstance();
    // The row for a pixel format: the exact one, or the nearest uncompressed
    // one to convert to; null when the table has no uncompressed row.
    const GLTextureFormat* FindFormat(const PixelFormat& format) const;
    const std::vector<GLTextureFormat>& Rows() const { return m_rows; }
    static void ResetForTests();

private:
    void Build();
    std::vector<GLTextureFormat> m_rows;
    bool m_built = false;
};

class Texture2D : public Texture {
public:
    static SmartPtr<Texture> Create(TextureSource* source, int option, int kind);

    Texture2D(TextureSource* source, int kind);
    ~Texture2D() override;

    void SetSource(TextureSource* source, int kind);

    void Bind() override;
    void Unbind(int) override;
    uint32_t GetSourceHash() override;
    AsciiString GetDebugName() override;
    uint32_t GetGLName() const override { return m_glName; }
    void Unload() override;
    void Load() override;
    void Release() override { Unload(); }
    void Restore() override { Load(); }
    // Puts rows y .. y + rows - 1 of a loaded texture up again in place, from
    // tightly packed rows as wide as the texture in `format`. False, with
    // nothing changed, unless the texture went up in that very format
    // (unconverted, unscaled): the caller then makes it again whole.
    bool ReplaceRows(int y, int rows, const uint8_t* pixels, const PixelFormat& format);

    // The texture bound last, or null; cleared by Unbind and when that
    // texture is destroyed.
    static Texture* GetCurrent();

private:
    void OnSourceChanged();
    void OnSourceRegionChanged(int32_t x, int32_t y, int32_t width, int32_t height);
    bool Upload(const TextureImage& image, const GLTextureFormat& row);
    void AdoptFormatOf(const TextureImage& image, const GLTextureFormat& row);

    uint32_t m_glName = 0;
    SmartPtr<TextureSource> m_source;
    uint8_t m_ownsGLName = 1;
};

}  // namespace Gantry
