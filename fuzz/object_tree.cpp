// libFuzzer target: object-tree model files.
//   make fuzz FUZZ_TARGETS=object_tree FUZZ_SECONDS=120
#include <cstdint>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/model/ObjectTreeReader.h"
#include "fuzz/support/NoopGL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGL::StartWithoutGL();
    if (size > (1u << 20)) return 0;
    // The reader gets its own vector of exactly the input's size, made for this call, so the
    // fuzzer's buffer is never handed to it.
    Gantry::SmartPtr<Gantry::Model> model = Gantry::ReadObjectTreeModelBytes(
        std::vector<uint8_t>(data, data + size), Gantry::AsciiString("fuzz"));
    if (model) {
        // Walking the meshes makes an accepted model answer for its contents.
        for (size_t i = 0; i < model->GetMeshCount(); ++i) (void)model->GetMesh(i)->GetBounds();
    }
    return 0;
}
