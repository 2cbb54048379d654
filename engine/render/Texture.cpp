/*
 * Keeps GL textures filled from texture sources, in a pixel format the device accepts. The
 * extension names and the usable formats are read from GL on first use, so a context must be
 * current by then. Load locks the source's image, asks the format table for an exact or nearest
 * row, converts if needed, records the format and then uploads. A change event from the source
 * drops the GL texture and runs Load again, and Bind runs it when there is no GL name. Loading,
 * unloading and replacing rows each take a new content version.
 */
#include "engine/render/Texture.h"

#include "engine/render/ProcessedTextureSource.h"
#include "engine/render/TextureMeshCache.h"

#include "engine/core/Debug.h"
#include "engine/render/FrameReplay.h"
#include "engine/render/GLApi.h"
#include "engine/render/RenderDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace Gantry {
namespace {

// The texture last passed to Bind, not owned. Bind sets it even when loading then fails.
Texture* g_currentTexture = nullptr;

bool Before(const GLTextureFormat& a, const GLTextureFormat& b) {
    return ComparePixelFormats(a.pixelFormat, b.pixelFormat) < 0;
}

// Only level 0 is uploaded, so a mipmap filter would leave the texture
// incomplete (black) on ES 2.0: use its single-level counterpart.
GLenum SingleLevelFilter(GLenum filter) {
    // The part of the filter that works within one level is kept, so GL_NEAREST_MIPMAP_LINEAR
    // becomes GL_NEAREST.
    switch (filter) {
        case GL_NEAREST_MIPMAP_NEAREST:
        case GL_NEAREST_MIPMAP_LINEAR:
            return GL_NEAREST;
        case GL_LINEAR_MIPMAP_NEAREST:
        case GL_LINEAR_MIPMAP_LINEAR:
            return GL_LINEAR;
        default:
            return filter;
    }
}

}  // namespace

namespace {
// Gives access without building, so ResetForTests can clear the object without querying GL.
GLExtensions& ExtensionStorage() {
    static GLExtensions extensions;
    return extensions;
}
GLTextureFormats& FormatStorage() {
    static GLTextureFormats formats;
    return formats;
}
}  // namespace

GLExtensions& GLExtensions::GetInstance() {
    GLExtensions& extensions = ExtensionStorage();
    if (!extensions.m_built) extensions.Build();
    return extensions;
}

void GLExtensions::ResetForTests() {
    GLExtensions& e = ExtensionStorage();
    e.m_names.clear();
    e.m_built = false;
}

void GLExtensions::Build() {
    // Set first, so a null string leaves an empty list that is not queried again until a reset.
    m_built = true;
    const char* s = reinterpret_cast<const char*>(Gl().GetString(GL_EXTENSIONS));
    if (s == nullptr) return;
    while (*s != '\0') {
        while (*s == ' ' || *s == '\t') ++s;
        const char* start = s;
        while (*s != '\0' && *s != ' ' && *s != '\t') ++s;
        if (s > start) m_names.emplace_back(start, static_cast<size_t>(s - start));
    }
    std::sort(m_names.begin(), m_names.end(),
              [](const AsciiString& a, const AsciiString& b) { return AsciiString::Compare(a, b) < 0; });
}

// Binary search over the sorted names. Whole names are compared, so the mere prefix of a listed
// extension is not found.
bool GLExtensions::HasExtension(const char* name) const {
    const AsciiString key(name);
    auto it = std::lower_bound(
        m_names.begin(), m_names.end(), key,
        [](const AsciiString& a, const AsciiString& b) { return AsciiString::Compare(a, b) < 0; });
    return it != m_names.end() && AsciiString::Compare(*it, key) == 0;
}

GLTextureFormats& GLTextureFormats::GetInstance() {
    GLTextureFormats& formats = FormatStorage();
    if (!formats.m_built) formats.Build();
    return formats;
}

void GLTextureFormats::ResetForTests() {
    GLTextureFormats& f = FormatStorage();
    f.m_rows.clear();
    f.m_built = false;
}

void GLTextureFormats::Build() {
    m_built = true;
    GLint count = 0;
    Gl().GetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
    // One spare element is allocated and then trimmed, so the search sees just what GL reported: a
    // count of 3 allocates 4 and keeps 3. A negative count becomes 0.
    std::vector<GLint> listed(static_cast<size_t>(std::max(count, 0)) + 1, 0);
    if (count > 0) Gl().GetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, listed.data());
    listed.resize(static_cast<size_t>(std::max(count, 0)));
    const GLExtensions& ext = GLExtensions::GetInstance();
    // The DXT formats go by extension name, the other candidates by the driver's list. The dxt1
    // extension alone brings in DXT1 but neither DXT3 nor DXT5.
    const bool s3tc = ext.HasExtension("GL_EXT_texture_compression_s3tc");
    const bool dxt1 = s3tc || ext.HasExtension("GL_EXT_texture_compression_dxt1");
    auto isListed = [&](GLint e) { return std::find(listed.begin(), listed.end(), e) != listed.end(); };

    using namespace PixelFormats;
    // These uncompressed rows are added unconditionally, which gives FindFormat something to fall
    // back on.
    m_rows = {
        {GL_ALPHA, GL_UNSIGNED_BYTE, kA8},
        {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, kLA88},
        {GL_RGB, GL_UNSIGNED_BYTE, kRGB888},
        {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRGB565},
        {GL_RGBA, GL_UNSIGNED_BYTE, kRGBA8888},
        {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kRGBA4444},
        {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, kRGBA5551},
    };
    const struct {
        GLenum format;
        const PixelFormat* pixel;
        bool present;
    } candidates[] = {
        {0x8C01, &kPVRTC2RGB, isListed(0x8C01)},
        {0x8C00, &kPVRTC4RGB, isListed(0x8C00)},
        {0x8C03, &kPVRTC2RGBA, isListed(0x8C03)},
        {0x8C02, &kPVRTC4RGBA, isListed(0x8C02)},
        {0x8D64, &kETC1, isListed(0x8D64)},
        {0x8C92, &kATCRGB, isListed(0x8C92)},
        {0x8C93, &kATCExplicitAlpha, isListed(0x8C93)},
        {0x87EE, &kATCInterpolatedAlpha, isListed(0x87EE)},
        {0x83F1, &kDXT1, dxt1},
        {0x83F2, &kDXT3, s3tc},
        {0x83F3, &kDXT5, s3tc},
    };
    for (const auto& c : candidates) {
        // Type 0 marks a compressed row; Upload and ReplaceRows choose by it.
        if (c.present) m_rows.push_back({c.format, 0, *c.pixel});
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), Before);
}

// Returns the exact row if there is one, else the uncompressed row with the lowest match cost, the
// first on a tie. Callers must compare the row's format with their own to learn whether to
// convert. The pointer lies in m_rows and is invalid after a reset.
const GLTextureFormat* GLTextureFormats::FindFormat(const PixelFormat& format) const {
    GLTextureFormat key;
    key.pixelFormat = format;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), key, Before);
    if (it != m_rows.end() && it->pixelFormat == format) return &*it;
    const GLTextureFormat* best = nullptr;
    uint32_t bestCost = 0;
    for (const GLTextureFormat& row : m_rows) {
        if (row.pixelFormat.compression != 0) continue;
        const uint32_t cost = PixelFormatMatchCost(format, row.pixelFormat);
        if (best == nullptr || cost < bestCost) {
            best = &row;
            bestCost = cost;
        }
    }
    return best;
}

// A null source gives no texture. The unnamed int is ignored, and kind selects the wrapper in
// SetSource.
SmartPtr<Texture> Texture2D::Create(TextureSource* source, int, int kind) {
    if (source == nullptr) return nullptr;
    return SmartPtr<Texture>(new Texture2D(source, kind));
}

namespace {

// Content versions are never handed out twice in a process, so that a texture
// made where a freed one lived does not pass for it.
std::atomic<uint64_t> g_contentVersions{0};

// Reads and clears the GL errors pending (at most 16, for a driver that
// keeps reporting); true when there were any.
bool TakeGLErrors() {
    bool any = false;
    for (int i = 0; i < 16 && Gl().GetError() != GL_NO_ERROR; ++i) any = true;
    return any;
}

}  // namespace

Texture::Texture() {
    NoteContentChanged();
}

void Texture::NoteContentChanged() {
    m_contentVersion = ++g_contentVersions;
}

Texture::~Texture() {
    // The derived part is already destroyed here, so the cache must not reach Texture2D members
    // through this pointer.
    TextureMeshCache::OnTextureDestroyed(this);
}

Texture2D::Texture2D(TextureSource* source, int kind) {
    SetSource(source, kind);
}

Texture2D::~Texture2D() {
    // A dangling "current texture" would be bound or compared after we are gone.
    if (g_currentTexture == this) g_currentTexture = nullptr;
    Unload();
    if (m_source) {
        // If others still hold the source, a later event would otherwise call a destroyed texture.
        m_source->ChangedEvent.RemoveListener(this, &Texture2D::OnSourceChanged);
        m_source->RegionChangedEvent.RemoveListener(this, &Texture2D::OnSourceRegionChanged);
    }
}

Texture* Texture2D::GetCurrent() {
    return g_currentTexture;
}

// Listeners leave the old wrapper before m_source is reassigned, while it can still be reached.
// With a null source, or a kind other than 0 and 1, there is no wrapper and the texture stays
// empty.
void Texture2D::SetSource(TextureSource* source, int kind) {
    Unload();
    if (m_source) {
        m_source->ChangedEvent.RemoveListener(this, &Texture2D::OnSourceChanged);
        m_source->RegionChangedEvent.RemoveListener(this, &Texture2D::OnSourceRegionChanged);
    }
    TextureSource* wrapper = nullptr;
    if (source != nullptr && kind == 1) {
        wrapper = new TextureLayerScaler(source, 0);
    } else if (source != nullptr && kind == 0) {
        wrapper = new PaddedTextureSource(source, 0);
    }
    m_source = wrapper;
    if (m_source) {
        m_source->RegionChangedEvent.AddListener(this, &Texture2D::OnSourceRegionChanged);
        m_source->ChangedEvent.AddListener(this, &Texture2D::OnSourceChanged);
    }
    Load();
}

void Texture2D::OnSourceChanged() {
    Unload();
    Load();
}

// The rectangle is ignored and the whole image is uploaded again; ReplaceRows is the path that
// updates only part of a texture.
void Texture2D::OnSourceRegionChanged(int32_t, int32_t, int32_t, int32_t) {
    Unload();
    Load();
}

// Overwrites whole rows under the same GL name and converts nothing: the format must be
// uncompressed and equal to the stored one. No size is passed, so pixels must hold the given rows
// at full texture width, tightly packed. With a height of 256, y 250 takes at most 6 rows.
bool Texture2D::ReplaceRows(int y, int rows, const uint8_t* pixels, const PixelFormat& format) {
    if (m_glName == 0 || pixels == nullptr || rows <= 0 || y < 0 || y + rows > m_format.height) return false;
    const GLTextureFormat* row = GLTextureFormats::GetInstance().FindFormat(format);
    if (row == nullptr || row->type == 0 || row->pixelFormat != format || m_format.pixelFormat != format)
        return false;
    RenderDevice& device = RenderDevice::GetInstance();
    // Draws kept for the frame's end read these pixels as they are now.
    FrameReplay::BeforeTextureUpdate(this);
    device.Lock();
    Gl().BindTexture(GL_TEXTURE_2D, m_glName);
    Gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Gl().TexSubImage2D(GL_TEXTURE_2D, 0, 0, y, m_format.width, rows, row->internalFormat, row->type, pixels);
    const bool failed = TakeGLErrors();
    device.Unlock();
    NoteContentChanged();
    return !failed;
}

// Loads on demand, which gives a texture whose source had no usable image another try. If there is
// still no name, it returns without binding.
void Texture2D::Bind() {
    g_currentTexture = this;
    if (m_glName == 0) Load();
    if (m_glName == 0) return;
    Gl().BindTexture(GL_TEXTURE_2D, m_glName);
}

// Clears only the record of the current texture; the GL binding stays as it was.
void Texture2D::Unbind(int) {
    g_currentTexture = nullptr;
}

uint32_t Texture2D::GetSourceHash() {
    return m_source ? m_source->GetNameHash() : 0;
}

AsciiString Texture2D::GetDebugName() {
    AsciiString name("Texture2D(");
    if (m_source) name.Append(m_source->GetDebugName());
    return name.Append(")");
}

// The replay call comes first because draws kept for later may still need the texture deleted
// here. Zeroing the name lets Load run again; a name that is not owned is forgotten, not deleted.
void Texture2D::Unload() {
    FrameReplay::BeforeTextureUpdate(this);
    if (m_ownsGLName && m_glName != 0) Gl().DeleteTextures(1, &m_glName);
    m_glName = 0;
    NoteContentChanged();
}

void Texture2D::Load() {
    if (!m_source || m_glName != 0) return;
    NoteContentChanged();
    // Debug text only: a texture that cannot load tries again at its next bind.
    auto report = [this](const char* what) {
        DebugPrint("texture %s: %s\n", m_source->GetDebugName().CStr(), what);
    };
    // Stays in scope to the end of the function, because Upload may still read the image obtained
    // from it.
    TextureImageLock lock(m_source.Get());
    const TextureImage* image = lock.GetImage();
    if (image == nullptr) {
        report("no image");
        return;
    }
    const PixelFormat& own = image->Format.pixelFormat;
    const GLTextureFormat* row = GLTextureFormats::GetInstance().FindFormat(own);
    if (row == nullptr) {
        report("no usable format");
        return;
    }
    std::unique_ptr<TextureImage> converted;
    if (row->pixelFormat != own) {
        converted.reset(ConvertImage(*image, row->pixelFormat));
        if (!converted) {
            // PVRTC, ATC and indexed data have no software decoder.
            report(own.Kind() == CompressionKind::Pvrtc || own.Kind() == CompressionKind::Atc
                       ? "compressed format not supported by this device and cannot be converted"
                       : "pixel data cannot be converted for this device");
            return;
        }
    }
    // Must run before Upload, which takes width and height from m_format. It gets the original
    // image, not the converted one, so the alpha flag describes the source.
    AdoptFormatOf(*image, *row);

    RenderDevice& device = RenderDevice::GetInstance();
    device.Lock();
    // A failed upload keeps its name, so no bind retries it.
    Upload(converted ? *converted : *image, *row);
    device.Unlock();
}

// The texture takes the image's size and extras, one level in the GL row's
// pixel format; its alpha is the image's own.
void Texture2D::AdoptFormatOf(const TextureImage& image, const GLTextureFormat& row) {
    m_format = image.Format;
    // ReplaceRows compares against this, so it must be the format GL holds, not the image's.
    m_format.pixelFormat = row.pixelFormat;
    m_format.levelCount = 1;
    m_hasAlpha = image.Format.pixelFormat.HasChannel(PixelChannel::Alpha) ? 1 : 0;
    m_auxPairs = image.AuxPairs;
    m_auxShorts = image.AuxShorts;
    m_auxValue = image.AuxValue;
}

// Creates a name if there is none and fills level 0; returning false leaves the name in place.
// Load calls it with the device locked.
bool Texture2D::Upload(const TextureImage& image, const GLTextureFormat& row) {
    const int w = m_format.width, h = m_format.height;
    if (m_glName == 0) Gl().GenTextures(1, &m_glName);
    Gl().BindTexture(GL_TEXTURE_2D, m_glName);
    RenderDevice& device = RenderDevice::GetInstance();
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(device.GetWrapS()));
    Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(device.GetWrapT()));
    size_t size = 0;
    const uint8_t* data = image.GetLevelData(0, 0, &size);
    if (data == nullptr) return false;
    if (row.type != 0) {
        // Bytes in a tightly packed level: 64 by 32 at 16 bits is 64 * 32 * 2 = 4096. Widening
        // comes first, so the product is not computed in int.
        const size_t needed = size_t(w) * size_t(h) * size_t(row.pixelFormat.BitsPerPixel() / 8);
        if (size < needed) return false;  // GL would read past the level
    }
    // Clears errors left by earlier calls, so that the result returned at the end reflects this
    // upload.
    TakeGLErrors();
    if (row.type == 0) {
        Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        Gl().CompressedTexImage2D(GL_TEXTURE_2D, 0, row.internalFormat, w, h, 0, static_cast<GLsizei>(size),
                                  data);
    } else {
        Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(device.GetMagFilter()));
        Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                           static_cast<GLint>(SingleLevelFilter(device.GetMinFilter())));
        Gl().PixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows are packed tightly
        // ES 2.0 requires the internal format and the format to be equal, so the row's value is
        // passed for both.
        Gl().TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(row.internalFormat), w, h, 0, row.internalFormat,
                        row.type, data);
    }
    return !TakeGLErrors();
}

}  // namespace Gantry
