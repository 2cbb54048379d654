// Owns one SHA-256 computation from Begin to Finish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/crypto/Sha2.h"

namespace Gantry {

class Sha256 {
public:
    void Begin();
    // Ignored before Begin.
    void Update(const void* bytes, size_t length);
    // Writes 32 bytes and ends the computation; false (nothing written) before Begin.
    bool Finish(uint8_t* digest);
    bool IsActive() const { return context_ != nullptr; }

private:
    std::unique_ptr<Sha256Context> context_;
};

}  // namespace Gantry
