// TrueType fonts through FreeType: the process-wide font manager and the
// fonts it owns. Sizes are points at 100 dots per inch; glyphs are rasterised
// at size x the manager's scale and measured back in units of size.
#pragma once

#include "engine/core/Mutex.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/render/GlyphEffects.h"
#include "engine/render/TextureAtlas.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Gantry {

class Font;
class FontManager;

// Something built from cached glyphs that must drop them when the glyph cache
// is emptied (a glyph run of a text block).
class GlyphCacheClient {
public:
    virtual ~GlyphCacheClient() = default;
    virtual void InvalidateGlyphs() = 0;
};

struct Glyph {
    uint32_t code = 0;
    float size = 0.0f;
    float advanceX = 0.0f;
    float bottom = 0.0f;
    float marginX = 0.0f, marginY = 0.0f;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    float width = 0.0f, height = 0.0f;
    int32_t index = 0;
    Font* font = nullptr;
    // Where the cached bitmap lies; null for a metrics-only glyph.
    TextureAtlasPage* page = nullptr;
    TextureAtlasNode* region = nullptr;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;

    // Advance plus the kerning with the next glyph when it has this glyph's size and font.
    float GetAdvance(const Glyph* next) const;
};

constexpr float kPointsPerInch = 72.0f;

class FontManager {
public:
    static FontManager& GetInstance();
    ~FontManager();

    bool Init(float scale, float sizeFactor, int glyphFormat, bool newestPageOnly);
    void Shutdown();
    bool IsInitialised() const { return m_library != nullptr; }
    const char* GetErrorText() const { return m_error.CStr(); }

    void SetScale(float scale);
    float GetScale() const { return m_scale; }
    // Negative: no override. The UI clears it while it updates and draws.
    void SetOverrideScale(float scale) { m_overrideScale = scale; }
    float GetOverrideScale() const { return m_overrideScale; }
    float GetSizeFactor() const { return m_sizeFactor; }
    int GetResolution() const { return m_resolution; }
    int GetGlyphFormat() const { return m_glyphFormat; }
    void ResetGlyphCache();

    // Fonts are keyed by the lower-cased, normalised path; a font whose file
    // cannot be loaded is kept, unloaded.
    Font* GetOrCreateFont(const char* name);
    bool IsFontAvailable(const char* name);
    size_t GetFontCount() const { return m_fonts.size(); }

    void RegisterGlyphRun(GlyphCacheClient* run);
    void UnregisterGlyphRun(GlyphCacheClient* run);
    size_t GetGlyphRunCount() const { return m_runs.size(); }

    uint8_t* GetScratchBuffer(size_t bytes);

    // The shared glyph atlas (512 x 512 pages); null before Init.
    TextureAtlas* GetAtlas() const { return m_atlas.Get(); }
    // Brings the atlas page textures up to date unless the atlas is frozen.
    void UpdateGlyphTextures();

    Event<Delegate<void()>> CacheResetEvent;

    uint8_t SimpleCentring = 0;
    uint8_t ReverseLineOrder = 0;
    uint8_t AtlasFrozen = 0;
    int32_t DefaultLetterSpacing = 0;
    int32_t ExtraSpacing = 0;
    uint8_t VertexWinding = 1;
    float YSign = 1.0f;

    // Internals shared with the fonts.
    void* GetLibrary() const { return m_library; }
    int TakeFontId() { return m_nextFontId++; }
    Mutex& ManagerLock() { return m_managerLock; }
    Mutex& FreeTypeLock() { return m_freeTypeLock; }

private:
    FontManager() = default;

    void* m_library = nullptr;  // FT_Library
    int m_resolution = 100;
    float m_scale = 1.0f;
    float m_overrideScale = -1.0f;
    float m_sizeFactor = 1.0f;
    std::vector<GlyphCacheClient*> m_runs;
    uint8_t m_newestPageOnly = 0;
    AsciiString m_error;
    bool m_initialised = false;
    int m_glyphFormat = 1;
    std::vector<uint8_t> m_scratch;
    SmartPtr<TextureAtlas> m_atlas;
    int m_nextFontId = 0;
    Mutex m_managerLock;
    Mutex m_freeTypeLock;
    std::map<AsciiString, std::unique_ptr<Font>, AsciiStringLess> m_fonts;
};

// A glyph rasterised for the atlas: pixels in the manager's glyph format and
// the values stored with its region.
struct GlyphImage {
    int width = 0, height = 0;
    int bytesPerPixel = 2;
    std::vector<uint8_t> pixels;
    float advanceX = 0.0f;
    float bottom = 0.0f;
    float marginX = 0.0f, marginY = 0.0f;
};

class Font {
public:
    Font(const char* fileName, FontManager& manager);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool IsLoaded() const { return m_loaded; }
    const AsciiString& GetFileName() const { return m_fileName; }
    int GetId() const { return m_id; }
    float GetScale() const { return m_scale; }
    void SetScale(float scale);
    void SetForceUpperCase(bool on) { m_forceUpperCase = on; }
    void AddFallback(Font* font) { m_fallbacks.push_back(font); }
    void ResetSizeCache();

    // A new glyph whose bitmap (with the effect) is cached in the manager's
    // atlas; null when the manager is not initialised, the font cannot render
    // the code or the atlas cannot take the image.
    std::unique_ptr<Glyph> GetGlyph(uint32_t code, float size, const GlyphEffect& effect);
    // The 12-byte atlas key of a glyph image of this font.
    AtlasKey MakeGlyphKey(uint32_t code, float size, const GlyphEffect& effect) const;
    // A new glyph with metrics only (no bitmap); null when the font cannot measure.
    virtual std::unique_ptr<Glyph> GetGlyphMetrics(uint32_t code, float size);
    // Horizontal kerning in units of size.
    virtual float GetKerning(uint32_t left, uint32_t right, float size);
    bool HasCode(uint32_t code);
    // Renders a glyph with its effect at size x scale, in pixels of the
    // manager's glyph format. False when the font cannot render.
    bool RenderGlyph(uint32_t code, float size, const GlyphEffect& effect, GlyphImage* out);

    static bool FileExists(const char* path);

    // Glyph effects on a working image, with this font's reusable caches.
    void ApplyStroke(uint16_t* image, int width, int height, int radius);
    void ApplyBlur(uint16_t* image, int width, int height, int radius);
    void ApplyGlow(uint16_t* image, int width, int height, int radius);
    void ApplyBevel(uint16_t* image, int width, int height, const float parameters[4]);

protected:
    // For test fonts that measure without a file.
    explicit Font(FontManager& manager);

private:
    uint32_t MapCode(uint32_t code) const;
    TextureAtlasNode* RenderIntoAtlas(uint32_t code, float size, const GlyphEffect& effect,
                                      const AtlasKey& key);
    void SetSize(float size);
    bool GetKerningOwn(uint32_t left, uint32_t right, float size, float* out);

    bool m_loaded = false;
    bool m_forceUpperCase = false;
    AsciiString m_fileName;
    FontManager& m_manager;
    std::vector<Font*> m_fallbacks;
    std::vector<uint8_t> m_file;
    void* m_face = nullptr;  // FT_Face
    float m_cachedSize = -100.0f;
    int m_cachedResolution = -100;
    int m_id = 0;
    float m_scale = 1.0f;
    float m_inverseScale = 1.0f;
    Mutex m_effectLock;
    GlyphEffectCaches m_effects;
};

}  // namespace Gantry
