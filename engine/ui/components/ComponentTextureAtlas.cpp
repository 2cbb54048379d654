/*
 * Hands out texture atlases by file name and looks up named regions in them. GetAtlas returns an
 * atlas that is still alive, or reads and parses the file. The cache holds weak pointers only, so
 * the caller must keep the returned pointer for as long as it needs the atlas. FindAtlasRegion
 * takes that untyped pointer back and fills in the region's data.
 */
#include <map>

#include "engine/core/io/FileSystem.h"
#include "engine/core/memory/WeakPtr.h"
#include "engine/render/TextureAtlas.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Gantry {

namespace {

// Atlases stay loaded only while some component shows one of their regions.
std::map<AsciiString, WeakPtr<TextureAtlas>, AsciiStringLess>& AtlasCache() {
    static std::map<AsciiString, WeakPtr<TextureAtlas>, AsciiStringLess> cache;
    return cache;
}

}  // namespace

SmartPtr<RefCountedBase> GetAtlas(const AsciiString& fileName) {
    auto& cache = AtlasCache();
    auto found = cache.find(fileName);
    if (found != cache.end())
        if (SmartPtr<TextureAtlas> live = found->second.Lock()) return SmartPtr<RefCountedBase>(live.Get());
    File file(fileName.CStr());
    if (!file.ReadAll()) return nullptr;
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(0, 0, 0, 0, false));
    atlas->ResetPageSize();
    if (!atlas->LoadFromMemory(file.GetData(), file.GetSize(), fileName)) return nullptr;
    // Stored only after a successful load, so a file that failed is tried again at the next
    // request. This also replaces an expired entry.
    cache[fileName] = atlas;
    return SmartPtr<RefCountedBase>(atlas.Get());
}

bool FindAtlasRegion(RefCountedBase* object, const AsciiString& regionName, AtlasRegionInfo& region,
                     SmartPtr<Texture>& pageTexture) {
    // Null or another kind of object fails here, with both outputs untouched.
    auto* atlas = dynamic_cast<TextureAtlas*>(object);
    if (!atlas) return false;
    // The lookup takes the atlas's own lock: loaders may share the atlas.
    TextureAtlasNode* node = atlas->FindImage(AtlasKey::FromName(regionName.CStr()));
    if (!node || !node->page) return false;
    region.texCoords[0] = node->uMin;
    region.texCoords[1] = node->vMin;
    region.texCoords[2] = node->uMax;
    region.texCoords[3] = node->vMax;
    region.width = node->width;
    region.height = node->height;
    pageTexture = atlas->GetPageTexture(node->page);
    return true;
}

}  // namespace Gantry
