/*
 * Holds the one registered login provider as a plain pointer, never deleted here, and asks it
 * about availability when one is set.
 */
#include "Source/Game/LoginProvider.h"

namespace Tunemoor {

namespace {
ILoginProvider* g_provider = nullptr;
}  // namespace

ILoginProvider* GetOwuiProvider() {
    return g_provider;
}

void SetOwuiProvider(ILoginProvider* provider) {
    g_provider = provider;
}

bool IsLoginAvailable(LoginNetwork network) {
    return g_provider != nullptr && g_provider->IsLoginAvailable(network);
}

}  // namespace Tunemoor
