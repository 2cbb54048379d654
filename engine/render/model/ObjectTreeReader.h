// Models stored as object trees: nested nodes of raw bytes decoded by record
// readers registered per object type in a process-wide registry. Nodes carry
// the model file's folder as their name, for the paths records name.
#pragma once

#include "engine/render/model/Model.h"
#include "engine/render/model/ObjectNode.h"

#include <cstdint>

namespace Gantry {

using ObjectReaderFunction = void (*)(SmartPtr<RefCountedBase>* out, ObjectNode& node);

// The four record types of a model tree.
uint32_t GetModelObjectType();
uint32_t GetMeshObjectType();
uint32_t GetVertexDataObjectType();
uint32_t GetIndexBufferObjectType();

// Replaces the reader of that type.
void RegisterObjectReader(uint32_t type, ObjectReaderFunction function);
// What the type's reader builds from the node's cursor; null without a
// reader, when it gives none, or when the record ran past its node.
SmartPtr<RefCountedBase> ReadObject(uint32_t type, ObjectNode& node);

// Null when the file does not open or is malformed.
SmartPtr<Model> ReadObjectTreeModel(const AsciiString& path);
// The same over bytes in memory; `folder` resolves the paths records name.
SmartPtr<Model> ReadObjectTreeModelBytes(std::vector<uint8_t> bytes, const AsciiString& folder);

}  // namespace Gantry
