// Models stored as object trees: nested nodes of raw bytes read by typed
// record readers from a process-wide registry.
#pragma once

#include "engine/render/model/Model.h"

namespace Gantry {

SmartPtr<Model> ReadObjectTreeModel(const AsciiString& path);

}  // namespace Gantry
