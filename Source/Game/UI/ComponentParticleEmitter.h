// Marks where in a screen a named particle emitter belongs and on which
// layer; it creates no emitter itself.
#pragma once

#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

class ComponentParticleEmitter : public Gantry::ComponentVisual {
public:
    // The type id comes from the UI's counter of dynamically numbered types.
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentParticleEmitter();
    ~ComponentParticleEmitter() override;

    const Gantry::AsciiString& GetEmitterName() const { return emitterName_->GetValue(); }
    int32_t GetParticleLayer() const { return particleLayer_->GetValue(); }

private:
    Gantry::BindableProperty<Gantry::AsciiString>* emitterName_ = nullptr;
    Gantry::BindableProperty<int32_t>* particleLayer_ = nullptr;
};

}  // namespace Tunemoor
