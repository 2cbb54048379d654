#include "Source/Game/LoginProvider.h"

namespace Tunemoor {

namespace {
ILoginProvider* g_provider = nullptr;
}  // namespace

ILoginProvider* GetOwuiProvider() { return g_provider; }

void SetOwuiProvider(ILoginProvider* provider) { g_provider = provider; }

}  // namespace Tunemoor
