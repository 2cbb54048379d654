/*
 * Runs the Sha2 functions on a heap context that exists only while a computation is active.
 */
#include "engine/core/crypto/Sha256.h"

namespace Gantry {

void Sha256::Begin() {
    context_ = std::make_unique<Sha256Context>();
    Sha256Begin(*context_);
}

void Sha256::Update(const void* bytes, size_t length) {
    if (context_) Sha256Hash(bytes, length, *context_);
}

bool Sha256::Finish(uint8_t* digest) {
    if (!context_) return false;
    Sha256End(digest, *context_);
    // Later Update calls are then ignored until Begin.
    context_.reset();
    return true;
}

}  // namespace Gantry
