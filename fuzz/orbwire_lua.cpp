// Scripts arrive with the static data: any text must run in the sandbox or
// fail, and must neither crash nor escape it; a runaway script is stopped by
// its budget. Each input gets a fresh host with the library's exports (no
// client: the provider's methods refuse, values work).
#include <cstddef>
#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/LuaExports.h"
#include "OrbwireAPI/Public/LuaVM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orbwire::LuaVM* vm = Orbwire::LuaVM::Create();
    vm->SetScriptFolder("/nonexistent-script-folder");
    vm->SetLimits({200000, 8u << 20});
    Orbwire::RegisterLuaExports(vm, nullptr);
    vm->RunString(text.c_str());
    if (vm->GetTop() != 0) __builtin_trap();
    vm->CollectGarbage();
    vm->Close();
    vm->Release();
    return 0;
}
