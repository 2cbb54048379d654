#include "engine/render/model/ObjectTreeReader.h"

namespace Gantry {

SmartPtr<Model> ReadObjectTreeModel(const AsciiString& path) {
    (void)path;
    return nullptr;
}

}  // namespace Gantry
