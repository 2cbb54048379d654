/*
 * Routes holder allocation through the block cache, which is given the block's size again on
 * freeing.
 */
#include "engine/ui/SkuValueHolder.h"

#include "engine/core/BlockCache.h"

namespace Gantry {

void* SkuValueHolderBase::operator new(size_t size) {
    return AllocateCachedBlock(size);
}

void SkuValueHolderBase::operator delete(void* block, size_t size) noexcept {
    FreeCachedBlock(block, size);
}

}  // namespace Gantry
