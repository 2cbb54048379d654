// The ".binmodel" reader: a flat run of named chunks (meshes, materials,
// triangles, vertices, one transform per mesh) read in one pass over the
// file's bytes. Every count and length is checked against the bytes left; a
// file that lies about them is refused like one with an unknown chunk.
#pragma once

#include "engine/render/model/Model.h"

#include <cstddef>
#include <cstdint>

namespace Gantry {

// Null on any failure; the reason goes to the debug output.
SmartPtr<Model> ReadBinaryModel(const AsciiString& path);
// The same over bytes in memory, named `name`.
SmartPtr<Model> ReadBinaryModelBytes(const uint8_t* data, size_t size, const AsciiString& name);

// The shared group holding the unlit vertex-colour effect, made on first use
// and kept for the program's life (empty when the effect could not be built).
EffectGroup* GetDefaultEffectGroup();
// Tests that reset the shader manager start the next group afresh.
void ResetDefaultEffectGroupForTests();
// Position 3, Normal 3, TexCoord0 2, Diffuse 4 floats: 48 bytes.
const VertexFormat& GetBinaryModelVertexFormat();
// The nine parameters every model material declares.
const std::vector<EffectParameter>& GetDefaultMaterialParameters();

// Writes a value into the block's entry of that name when it exists with
// the expected kind; otherwise leaves everything alone.
void SetMaterialFloats(ParameterBlock& block, const char* name, int32_t kind, const float* values, int count);
void SetMaterialFlag(ParameterBlock& block, const char* name, bool value);
void SetMaterialTexture(ParameterBlock& block, const char* name, Texture* texture);

}  // namespace Gantry
