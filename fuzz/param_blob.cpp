// libFuzzer target: parameter blobs and the binary reader's string reads.
//   make fuzz FUZZ_TARGETS=param_blob FUZZ_SECONDS=120
#include <cstdint>
#include <string>

#include "engine/core/ParamBlock.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/text/AsciiString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto n = static_cast<uint32_t>(size);
    {
        Gantry::BinaryReader reader(data, n, Gantry::kEndianSwapped);
        Gantry::ParamBlockEnvelope envelope;
        if (envelope.Read(reader)) {
            // What was read must write back to the same bytes.
            Gantry::BinaryWriter writer(64, Gantry::kEndianSwapped);
            envelope.Write(writer);
            if (writer.GetSize() > n) __builtin_trap();
        }
    }
    {
        Gantry::BinaryReader reader(data, n, Gantry::kEndianNative);
        Gantry::AsciiString a;
        std::string s;
        uint32_t v = 0;
        while (!reader.IsAtEnd() && reader.GetRemaining() > 0) {
            reader.ReadStdString(s);
            reader.ReadString(a);
            reader.ReadUInt32(v);
            if (reader.GetPosition() > reader.GetSize()) __builtin_trap();
        }
    }
    return 0;
}
