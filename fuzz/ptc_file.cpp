// libFuzzer target: the particle kit's ".ptc" effects files, loaded and run.
//   make fuzz FUZZ_TARGETS=ptc_file FUZZ_SECONDS=120
#include <cstdint>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/particlekit/ParticleKit.h"
#include "engine/render/particlekit/PtcFormat.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::SetDebugSink(&Quiet);
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    Gantry::PtcFile file;
    if (!Gantry::ReadPtc(bytes.data(), bytes.size(), &file, nullptr)) return 0;
    // Run every effect for a few steps and read its particles back.
    Gantry::ResetParticleKit();
    const Gantry::ParticleKitApi& kit = Gantry::EngineParticleKit();
    const int handle = kit.OpenFile(bytes.data(), bytes.size());
    kit.BuildAtlas(256, 256, 1, 1.0f);
    Gantry::KitAtlasChange change;
    while (kit.NextAtlasChange(&change) == Gantry::kKitDelivered) {
    }
    for (const Gantry::PtcEmitter& e : file.emitters) {
        kit.SetFolder(handle, "");
        kit.SetFolder(handle, e.folder.c_str());
        const int emitter = kit.LoadEmitter(handle, e.name.c_str());
        for (int step = 0; step < 4; ++step) kit.Update(emitter, 50.0);
        Gantry::KitPortion portion;
        Gantry::KitParticle particle;
        kit.BeginVertices(emitter, &portion);
        while (kit.NextParticle(&particle) == Gantry::kKitDelivered) {
        }
        kit.DeleteEmitter(emitter);
    }
    return 0;
}
