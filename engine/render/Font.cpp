/*
 * Loads font files through FreeType and draws glyphs into a shared atlas. GetGlyph looks up a key
 * in the atlas and on a miss goes through RenderIntoAtlas and RenderGlyph, trying the fallbacks
 * when this font lacks the code. Images and metrics are stored in pixels and divided by the scale
 * on the way out. FontManager::Init must run before fonts are made, because a font constructed
 * earlier reads no file. Glyphs point into the atlas, so when it is replaced the registered runs
 * are told to drop theirs. Nested calls take the FreeType lock again, so it has to be re-entrant.
 */
#include "engine/render/Font.h"

#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/Path.h"
#include "engine/core/math/MathUtil.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Gantry {

namespace {

FT_Library Library(const FontManager& manager) {
    return static_cast<FT_Library>(manager.GetLibrary());
}

constexpr int32_t kGlyphPageSize = 512;

// Maps a value to 0..steps so that it fits its key bits. Zero, negatives and NaN give 0, and
// values past the divisor saturate: 5 with divisor 10 and 63 steps is 31.5, rounded to 32.
uint64_t QuantiseEffectKey(float value, float divisor, float steps) {
    if (!(value > 0.0f)) return 0;
    return uint64_t(std::lround(std::min(value / divisor, 1.0f) * steps));
}

AsciiString FontKey(const char* name) {
    AsciiString lowered(name != nullptr ? name : "");
    return NormalisePath(lowered.ToLower().CStr());
}

}  // namespace

float Glyph::GetAdvance(const Glyph* next) const {
    if (next == nullptr || font == nullptr || next->font != font || next->size != size) return advanceX;
    return advanceX + font->GetKerning(code, next->code, size);
}

FontManager& FontManager::GetInstance() {
    static FontManager manager;
    return manager;
}

FontManager::~FontManager() {
    Shutdown();
}

// May be called again: library and fonts are kept while the atlas is replaced. The manager lock is
// taken before the FreeType lock, as in Shutdown; reversing the order in one place could deadlock
// two threads.
bool FontManager::Init(float scale, float sizeFactor, int glyphFormat, bool newestPageOnly) {
    MutexLock managerLock(m_managerLock);
    m_glyphFormat = glyphFormat;
    m_newestPageOnly = newestPageOnly ? 1 : 0;
    MutexLock freeTypeLock(m_freeTypeLock);
    // The fonts keep their faces until Shutdown, and a face lives in the
    // library that made it: a library that exists is kept.
    if (m_library == nullptr) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            m_error = AsciiString("Freetype failed to initialize");
            m_initialised = false;
            return false;
        }
        m_library = library;
    }
    m_initialised = true;
    m_atlas = new TextureAtlas(kGlyphPageSize, kGlyphPageSize, 1, m_glyphFormat, m_newestPageOnly != 0);
    m_scale = scale;
    m_sizeFactor = sizeFactor;
    // Live runs still point into the atlas just replaced.
    const std::vector<GlyphCacheClient*> runs = m_runs;
    for (GlyphCacheClient* run : runs) run->InvalidateGlyphs();
    return true;
}

void FontManager::Shutdown() {
    MutexLock managerLock(m_managerLock);
    if (!m_initialised) return;
    // Runs drop their glyphs while their fonts and pages still exist.
    const std::vector<GlyphCacheClient*> runs = m_runs;
    for (GlyphCacheClient* run : runs) run->InvalidateGlyphs();
    m_atlas = nullptr;
    // Fonts must go before the library: FT_Done_FreeType destroys the faces still open, and the
    // font destructors would then release them a second time.
    m_fonts.clear();
    {
        MutexLock freeTypeLock(m_freeTypeLock);
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
        m_library = nullptr;
    }
    m_initialised = false;
    m_scratch = std::vector<uint8_t>();
    m_runs.clear();
}

void FontManager::SetScale(float scale) {
    if (scale == m_scale) return;
    m_scale = scale;
    for (auto& font : m_fonts) font.second->SetScale(scale);
    ResetGlyphCache();
}

void FontManager::ResetGlyphCache() {
    {
        MutexLock managerLock(m_managerLock);
        if (m_atlas) {
            m_atlas =
                new TextureAtlas(kGlyphPageSize, kGlyphPageSize, 1, m_glyphFormat, m_newestPageOnly != 0);
        }
        // A run may unregister itself while it drops its glyphs: walk a copy.
        const std::vector<GlyphCacheClient*> runs = m_runs;
        for (GlyphCacheClient* run : runs) run->InvalidateGlyphs();
    }
    // Raised after the block has released its manager lock, so handlers do not run under it.
    CacheResetEvent.Raise();
}

Font* FontManager::GetOrCreateFont(const char* name) {
    const AsciiString key = FontKey(name);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second.get();
    // The key is lowered for matching; the file is opened by its own spelling.
    Font* font = new Font(NormalisePath(name != nullptr ? name : "").CStr(), *this);
    // The manager owns the font, so the returned pointer is good until Shutdown clears the map. A
    // file that failed to load is not read again on the next request.
    m_fonts.emplace(key, std::unique_ptr<Font>(font));
    return font;
}

bool FontManager::IsFontAvailable(const char* name) {
    const AsciiString key = FontKey(name);
    if (m_fonts.count(key) != 0) return true;
    return Gantry::FileExists(key.CStr());
}

// The list does not own its runs: a run must unregister before it is destroyed, or the next reset
// calls a dead object.
void FontManager::RegisterGlyphRun(GlyphCacheClient* run) {
    MutexLock managerLock(m_managerLock);
    m_runs.push_back(run);
}

void FontManager::UnregisterGlyphRun(GlyphCacheClient* run) {
    MutexLock managerLock(m_managerLock);
    auto it = std::find(m_runs.begin(), m_runs.end(), run);
    if (it != m_runs.end()) m_runs.erase(it);
}

// One buffer serves all fonts. It grows but does not shrink before Shutdown, and growing discards
// its contents and invalidates earlier pointers. The caller must therefore hold the FreeType lock
// for as long as it uses the buffer, as RenderGlyph does.
uint8_t* FontManager::GetScratchBuffer(size_t bytes) {
    MutexLock freeTypeLock(m_freeTypeLock);
    if (m_scratch.size() < bytes) m_scratch = std::vector<uint8_t>(bytes);
    return m_scratch.data();
}

void FontManager::UpdateGlyphTextures() {
    if (AtlasFrozen == 0 && m_atlas) m_atlas->Upload();
}

Font::Font(FontManager& manager) : m_manager(manager) {
    m_id = manager.TakeFontId();
    SetScale(manager.GetScale());
}

Font::Font(const char* fileName, FontManager& manager) : Font(manager) {
    if (!manager.IsInitialised()) return;
    MutexLock freeTypeLock(manager.FreeTypeLock());
    m_fileName = AsciiString(fileName != nullptr ? fileName : "");
    File file(m_fileName.CStr());
    if (!file.ReadAll() || file.GetSize() == 0) return;
    // FreeType does not copy the data of a memory face, so these bytes must stay in place until
    // the destructor has released the face.
    m_file.assign(file.GetData(), file.GetData() + file.GetSize());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(Library(manager), m_file.data(), FT_Long(m_file.size()), 0, &face) != 0) {
        m_file = std::vector<uint8_t>();
        return;
    }
    m_face = face;
    m_loaded = true;
    // The first character map is the fallback; the Windows Unicode map (platform 3, encoding 1) is
    // preferred. With no maps at all nothing is selected.
    FT_CharMap chosen = face->num_charmaps > 0 ? face->charmaps[0] : nullptr;
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 1) {
            chosen = face->charmaps[i];
            break;
        }
    }
    if (chosen != nullptr) FT_Set_Charmap(face, chosen);
}

Font::~Font() {
    if (m_face != nullptr) {
        MutexLock freeTypeLock(m_manager.FreeTypeLock());
        FT_Done_Face(static_cast<FT_Face>(m_face));
    }
}

// A scale of zero or less is ignored, which avoids a division by zero. SetSize compares size and
// resolution but not scale, so the cached size must be dropped here or the face would keep its old
// pixel height.
void Font::SetScale(float scale) {
    if (scale <= 0.0f) return;
    m_scale = scale;
    m_inverseScale = 1.0f / scale;
    ResetSizeCache();
}

void Font::ResetSizeCache() {
    m_cachedSize = -100.0f;
    m_cachedResolution = -100;
}

// Upper-cases ASCII and Latin-1 letters, which lie 32 apart: 233 becomes 201. It skips 247, the
// division sign, and 255, whose capital is not in Latin-1. Results fall outside the tested ranges,
// so mapping a code twice, as GetGlyph and RenderGlyph do, changes nothing more.
uint32_t Font::MapCode(uint32_t code) const {
    if (!m_forceUpperCase) return code;
    if ((code >= 97 && code <= 122) || (code >= 224 && code <= 246) || (code >= 248 && code <= 254))
        return code - 32;
    return code;
}

void Font::SetSize(float size) {
    if (size == m_cachedSize && m_manager.GetResolution() == m_cachedResolution) return;
    // Sizes come from screen files: below 0 is 0, past 32 bits the largest.
    const FT_F26Dot6 height = FT_F26Dot6(TruncToUint32(size * m_scale * 64.0f));
    // The height is in 64ths of a point: size 12 at scale 2 is 1536, about 33 pixels at 100 dots
    // per inch. The zero width and horizontal resolution mean the same as the vertical ones.
    FT_Set_Char_Size(static_cast<FT_Face>(m_face), 0, height, 0, FT_UInt(m_manager.GetResolution()));
    m_cachedSize = size;
    m_cachedResolution = m_manager.GetResolution();
}

bool Font::HasCode(uint32_t code) {
    if (!m_loaded) return false;
    return FT_Get_Char_Index(static_cast<FT_Face>(m_face), MapCode(code)) > 0;
}

// Packs fixed-width fields, at most 21 + 8 + 16 + 3 + 32 + 16 = 96 bits, which is the key's 12
// bytes. The code is not mapped here, so callers put it through MapCode first.
AtlasKey Font::MakeGlyphKey(uint32_t code, float size, const GlyphEffect& effect) const {
    AtlasKeyBuilder key;
    key.AppendValue(code, 21);
    key.AppendValue(uint32_t(m_id), 8);
    key.AppendValue(uint32_t(TruncToInt32(size * 64.0f)), 16);
    key.AppendValue(uint32_t(effect.kind), 3);
    switch (effect.kind) {
        case GlyphEffect::kStroke:
        case GlyphEffect::kBlur:
        case GlyphEffect::kGlow:
            key.AppendValue(TruncToUint32(effect.parameters[0] * m_scale), 32);
            break;
        case GlyphEffect::kBevel: {
            const float bevel = effect.parameters[0] * m_scale;
            key.AppendValue(bevel < 1.0f ? 0 : bevel >= 63.0f ? 63 : uint32_t(bevel), 6);
            key.AppendValue(QuantiseEffectKey(effect.parameters[1], 10.0f, 63.0f), 6);
            key.AppendValue(QuantiseEffectKey(effect.parameters[2], 6.28318f, 15.0f), 4);
            key.AppendValue(QuantiseEffectKey(effect.parameters[3], 1.570795f, 3.0f), 2);
            break;
        }
        default:
            break;
    }
    // The scale keeps images drawn before a scale change from matching: 1.5 is stored as 96.
    key.AppendValue(TruncToUint32(m_scale * 64.0f), 16);
    return key.GetKey();
}

TextureAtlasNode* Font::RenderIntoAtlas(uint32_t code, float size, const GlyphEffect& effect,
                                        const AtlasKey& key) {
    TextureAtlas* atlas = m_manager.GetAtlas();
    if (atlas == nullptr) return nullptr;
    GlyphImage image;
    MutexLock freeTypeLock(m_manager.FreeTypeLock());
    if (!RenderGlyph(code, size, effect, &image)) return nullptr;
    // Too large for a page (huge sizes at a high scale) or refused: no region.
    TextureAtlasNode* region = atlas->AddImage(image.pixels.data(), image.width, image.height, key);
    if (region == nullptr) return nullptr;
    // Metrics travel with the region, so a later atlas hit needs no FreeType call. GetGlyph reads
    // them back in this same order.
    region->userVector0 = {image.advanceX, image.bottom};
    region->userVector1 = {image.marginX, image.marginY};
    return region;
}

std::unique_ptr<Glyph> Font::GetGlyph(uint32_t code, float size, const GlyphEffect& effect) {
    if (!m_manager.IsInitialised() || m_manager.GetAtlas() == nullptr) return nullptr;
    code = MapCode(code);
    TextureAtlas* atlas = m_manager.GetAtlas();
    const AtlasKey key = MakeGlyphKey(code, size, effect);
    Font* owner = this;
    TextureAtlasNode* region = atlas->FindImage(key);
    if (region == nullptr && HasCode(code)) region = RenderIntoAtlas(code, size, effect, key);
    if (region == nullptr) {
        for (Font* fallback : m_fallbacks) {
            // A fallback's image is keyed by its own id and scale, so it is shared with direct use
            // of that font. Fallbacks of fallbacks are not searched.
            const AtlasKey fallbackKey = fallback->MakeGlyphKey(code, size, effect);
            region = atlas->FindImage(fallbackKey);
            if (region == nullptr && fallback->HasCode(code))
                region = fallback->RenderIntoAtlas(code, size, effect, fallbackKey);
            if (region != nullptr) {
                owner = fallback;
                break;
            }
        }
    }
    // Nobody has the code: this font's missing-glyph image.
    if (region == nullptr && !HasCode(code)) region = RenderIntoAtlas(code, size, effect, key);
    if (region == nullptr) return nullptr;
    // Pixels are divided by the scale of the font that drew them: 40 pixels at scale 2 become 20.
    const float inverse = owner->m_inverseScale;
    auto glyph = std::make_unique<Glyph>();
    glyph->code = code;
    glyph->size = size;
    // The requested font, even when a fallback drew the image, so that GetAdvance sees both
    // neighbours as one font and kerns them.
    glyph->font = this;
    glyph->advanceX = region->userVector0.x * inverse;
    glyph->bottom = region->userVector0.y * inverse;
    glyph->marginX = region->userVector1.x * inverse;
    glyph->marginY = region->userVector1.y * inverse;
    glyph->width = float(region->width) * inverse;
    glyph->height = float(region->height) * inverse;
    glyph->u0 = region->uMin;
    glyph->v0 = region->vMin;
    glyph->u1 = region->uMax;
    glyph->v1 = region->vMax;
    glyph->page = region->page;
    glyph->region = region;
    return glyph;
}

std::unique_ptr<Glyph> Font::GetGlyphMetrics(uint32_t code, float size) {
    if (!m_manager.IsInitialised()) return nullptr;
    code = MapCode(code);
    Font* chosen = this;
    if (!HasCode(code)) {
        for (Font* fallback : m_fallbacks) {
            if (fallback->HasCode(code)) {
                chosen = fallback;
                break;
            }
        }
    }
    if (!chosen->m_loaded) return nullptr;
    MutexLock freeTypeLock(m_manager.FreeTypeLock());
    FT_Face face = static_cast<FT_Face>(chosen->m_face);
    chosen->SetSize(size);
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    auto glyph = std::make_unique<Glyph>();
    glyph->code = code;
    glyph->size = size;
    glyph->font = this;
    // The advance counts from the bitmap's left edge: 1280 / 64 = 20 pixels, less a bitmap_left of
    // 2, is 18.
    glyph->advanceX = float(int(slot->advance.x / 64) - slot->bitmap_left) * m_inverseScale;
    glyph->bottom = float(slot->metrics.horiBearingY - slot->metrics.height) / 64.0f * m_inverseScale;
    // Matches the one-pixel vertical margin RenderGlyph adds without an effect; an empty bitmap
    // has none there either.
    if (slot->bitmap.rows > 0 && slot->bitmap.width > 0) glyph->marginY = m_inverseScale;
    return glyph;
}

bool Font::RenderGlyph(uint32_t code, float size, const GlyphEffect& effect, GlyphImage* out) {
    if (!m_loaded || !m_manager.IsInitialised()) return false;
    code = MapCode(code);
    // Held to the end: the next load on the face overwrites the glyph slot, and the scratch buffer
    // is shared.
    MutexLock freeTypeLock(m_manager.FreeTypeLock());
    FT_Face face = static_cast<FT_Face>(m_face);
    SetSize(size);
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    // Region values are kept in pixels; the glyph record divides them by the scale.
    out->advanceX = float(int(slot->advance.x / 64) - slot->bitmap_left);
    out->bottom = float(slot->metrics.horiBearingY - slot->metrics.height) / 64.0f;
    const int format = m_manager.GetGlyphFormat();
    out->bytesPerPixel = format == 0 ? 1 : format == 2 ? 4 : 2;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A blank glyph such as a space becomes one fully transparent pixel, so that the atlas has a
    // region to hold its advance.
    if (bitmap.rows == 0 || bitmap.width == 0) {
        out->width = out->height = 1;
        out->marginX = out->marginY = 0.0f;
        out->pixels.assign(size_t(out->bytesPerPixel), 0);
        if (format == 1 || (format != 0 && format != 2)) out->pixels[0] = 255;  // luminance, no alpha
        if (format == 2) out->pixels[0] = out->pixels[1] = out->pixels[2] = 255;
        return true;
    }
    double paddingX = 0.0, paddingY = 1.0;
    // Stroke and blur need room to spread: radius 3.7 gives margins of 4 across and 5 down, so a
    // 20 x 30 bitmap becomes 28 x 40. Doubles keep a huge radius from overflowing before the
    // check.
    if (effect.kind == GlyphEffect::kStroke || effect.kind == GlyphEffect::kBlur) {
        paddingX = std::trunc(double(effect.parameters[0])) + 1.0;
        paddingY = std::trunc(double(effect.parameters[0] + 2.0f));
    } else if (effect.kind == GlyphEffect::kBevel) {
        paddingX = paddingY = 1.0;
    }
    // An image wider or higher than a glyph page is refused by the atlas; a
    // radius from a screen file can ask for one of terabytes, so it is not
    // made at all. A negative margin would cut the glyph out of its own image.
    // A glow adds no margin and its kernel reaches no further than the image,
    // but its radius must still be one an int holds.
    const double paddedWidth = double(bitmap.width) + 2.0 * paddingX;
    const double paddedHeight = double(bitmap.rows) + 2.0 * paddingY;
    const bool glowTooWide = effect.kind == GlyphEffect::kGlow && effect.parameters[0] > 0.0f &&
                             std::trunc(double(effect.parameters[0])) > double(INT32_MAX);
    // Written as a negated test so that a NaN margin, which fails the comparisons, is refused as
    // well.
    if (!(paddingX >= 0.0 && paddingY >= 0.0 && paddedWidth <= kGlyphPageSize &&
          paddedHeight <= kGlyphPageSize) ||
        glowTooWide) {
        WarningPrint("glyph %u at size %g: effect %d of %g makes no image a glyph page can hold\n",
                     unsigned(code), double(size), int(effect.kind), double(effect.parameters[0]));
        return false;
    }
    const int marginX = int(paddingX), marginY = int(paddingY);
    const int width = int(paddedWidth), height = int(paddedHeight);
    auto* work = reinterpret_cast<uint16_t*>(m_manager.GetScratchBuffer(size_t(width) * size_t(height) * 2));
    // Working pixels hold coverage in the high byte and 255 in the low byte: 128 becomes 33023,
    // and the shift by 8 below gives 128 again. The background is coverage 0.
    std::fill(work, work + size_t(width) * size_t(height), uint16_t(255));
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        uint16_t* target = work + size_t(row + unsigned(marginY)) * size_t(width) + size_t(marginX);
        for (unsigned x = 0; x < bitmap.width; ++x) target[x] = uint16_t(source[x] * 256 + 255);
    }
    const float parameter = effect.parameters[0];
    // The checks above bound the stroke, blur and glow radii, so they fit an int. A radius between
    // 0 and 1 is cut to 0.
    switch (effect.kind) {
        case GlyphEffect::kStroke:
            if (parameter > 0.0f) ApplyStroke(work, width, height, int(static_cast<unsigned>(parameter)));
            break;
        case GlyphEffect::kBlur:
            if (parameter > 0.0f) ApplyBlur(work, width, height, int(parameter));
            break;
        case GlyphEffect::kGlow:
            if (parameter > 0.0f) ApplyGlow(work, width, height, int(parameter));
            break;
        case GlyphEffect::kBevel:
            ApplyBevel(work, width, height, effect.parameters);
            break;
        default:
            break;
    }
    out->width = width;
    out->height = height;
    out->marginX = float(marginX);
    out->marginY = float(marginY);
    const size_t count = size_t(width) * size_t(height);
    out->pixels.resize(count * size_t(out->bytesPerPixel));
    for (size_t i = 0; i < count; ++i) {
        const uint8_t coverage = uint8_t(work[i] >> 8);
        if (format == 0) {
            out->pixels[i] = coverage;
        } else if (format == 2) {
            uint8_t* p = &out->pixels[i * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = coverage;
        } else {
            out->pixels[i * 2] = 255;
            out->pixels[i * 2 + 1] = coverage;
        }
    }
    return true;
}

bool Font::GetKerningOwn(uint32_t left, uint32_t right, float size, float* out) {
    if (!m_loaded) return false;
    MutexLock freeTypeLock(m_manager.FreeTypeLock());
    FT_Face face = static_cast<FT_Face>(m_face);
    SetSize(size);
    FT_Vector kerning = {0, 0};
    // FreeType takes glyph indexes here, not codes. A pair without kerning succeeds with 0; false
    // means the font could not be asked. A result of -128 is -2 pixels, or -1 at scale 2.
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, MapCode(left)), FT_Get_Char_Index(face, MapCode(right)),
                       FT_KERNING_DEFAULT, &kerning) != 0)
        return false;
    *out = float(kerning.x) / 64.0f * m_inverseScale;
    return true;
}

// This font's answer stands even when it is 0, so fallbacks are asked when it is unloaded or
// FreeType fails. A fallback's 0 does not end the search.
float Font::GetKerning(uint32_t left, uint32_t right, float size) {
    float value = 0.0f;
    if (GetKerningOwn(left, right, size, &value)) return value;
    for (Font* fallback : m_fallbacks) {
        if (fallback->GetKerningOwn(left, right, size, &value) && value != 0.0f) return value;
    }
    return 0.0f;
}

// The effect caches are reused between calls, so this lock keeps two threads out of them at once.
// RenderGlyph arrives with the FreeType lock held; taking that lock inside an effect would reverse
// the order.
void Font::ApplyStroke(uint16_t* image, int width, int height, int radius) {
    MutexLock lock(m_effectLock);
    Gantry::ApplyStroke(m_effects, image, width, height, radius);
}

void Font::ApplyBlur(uint16_t* image, int width, int height, int radius) {
    MutexLock lock(m_effectLock);
    Gantry::ApplyBlur(m_effects, image, width, height, radius);
}

void Font::ApplyGlow(uint16_t* image, int width, int height, int radius) {
    MutexLock lock(m_effectLock);
    Gantry::ApplyGlow(m_effects, image, width, height, radius);
}

void Font::ApplyBevel(uint16_t* image, int width, int height, const float parameters[4]) {
    MutexLock lock(m_effectLock);
    Gantry::ApplyBevel(m_effects, image, width, height, parameters);
}

bool Font::FileExists(const char* path) {
    // The qualifier selects the free function; without it this method would call itself forever.
    return Gantry::FileExists(path);
}

}  // namespace Gantry
