// libFuzzer target: SVG documents, parsed and rasterised.
//   make fuzz FUZZ_TARGETS=svg FUZZ_SECONDS=120
#include "engine/core/memory/SmartPtr.h"
#include "engine/render/vector/SvgElements.h"
#include "engine/render/vector/VectorImageRenderer.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Gantry;
    // Most inputs are not XML; also read every input inside an svg root.
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string wrapped = "<svg viewBox='0 0 32 32'>" + raw + "</svg>";
    for (const std::string* text : {&raw, &wrapped}) {
        SvgDocument* document = SvgDocument::ParseText(text->data(), text->size());
        if (document == nullptr) continue;
        SmartPtr<VectorImageRenderer> renderer(new VectorImageRenderer());
        renderer->SetDocument(document, true);
        VectorImageParams params;
        params.width = 32;
        params.height = 32;
        renderer->ReleaseImage(renderer->Render(params));
    }
    return 0;
}
