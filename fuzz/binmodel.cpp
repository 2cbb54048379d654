// libFuzzer target: ".binmodel" files.
//   make fuzz FUZZ_TARGETS=binmodel FUZZ_SECONDS=120
#include <cstdint>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/model/BinaryModelReader.h"
#include "fuzz/support/NoopGL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGL::StartWithoutGL();
    if (size > (1u << 20)) return 0;
    // An exact-size copy, so that any read past the bytes is caught.
    std::vector<uint8_t> bytes(data, data + size);
    Gantry::SmartPtr<Gantry::Model> model =
        Gantry::ReadBinaryModelBytes(bytes.data(), bytes.size(), Gantry::AsciiString("fuzz.binmodel"));
    if (model) {
        for (size_t i = 0; i < model->GetMeshCount(); ++i) (void)model->GetMesh(i)->GetBounds();
    }
    return 0;
}
