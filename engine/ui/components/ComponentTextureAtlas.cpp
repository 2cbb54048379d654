#include "engine/ui/components/ComponentTexture.h"

namespace Gantry {

SmartPtr<RefCountedBase> GetAtlas(const AsciiString&) {
    return nullptr;
}

bool FindAtlasRegion(RefCountedBase*, const AsciiString&, AtlasRegionInfo&, SmartPtr<Texture>&) {
    return false;
}

}  // namespace Gantry
