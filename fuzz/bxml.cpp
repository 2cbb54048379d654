// libFuzzer target: XML buffers and binary XML images.
//   make fuzz FUZZ_TARGETS=bxml FUZZ_SECONDS=120
#include "engine/core/io/XmlDocument.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gantry::XmlDocument doc;
    doc.LoadBuffer(data, size);

    // Most inputs are not images; also read every input behind a valid header.
    std::vector<uint8_t> image = {'b', 'x', 'm', 'l', 1, 0};
    image.insert(image.end(), data, data + size);
    doc.LoadBuffer(image.data(), image.size());
    if (!doc.Error()) doc.Print();
    return 0;
}
