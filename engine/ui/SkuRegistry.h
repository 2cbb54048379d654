// The SKUs the UI settings list, the active one, and the placeholder SKU
// "~default" that values fall back on.
#pragma once

#include "engine/core/text/AsciiString.h"
#include "engine/ui/UISettings.h"

namespace Gantry {

class SkuRegistry {
public:
    // The SKUs live in the caller's settings.
    explicit SkuRegistry(UISettings& settings);
    SkuRegistry(const SkuRegistry&) = delete;
    SkuRegistry& operator=(const SkuRegistry&) = delete;

    // Links every SKU to its parent and makes the named one active (none when unknown).
    void Activate(const char* activeName);
    // Names ignore case only for the placeholder.
    SkuEntry* Find(const char* name);
    bool Exists(const char* name) { return Find(name) != nullptr; }
    SkuEntry* GetBase() { return Find(settings_.baseSku.CStr()); }
    SkuEntry* GetActive() const { return active_; }
    AsciiString GetActiveName() const { return active_ ? active_->name : AsciiString(); }
    SkuEntry* GetPlaceholder() { return &placeholder_; }

    // Back to the state of first use.
    void Reset();

private:
    UISettings& settings_;
    SkuEntry* active_ = nullptr;
    SkuEntry placeholder_;
};

}  // namespace Gantry
