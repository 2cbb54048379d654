/*
 * Sets up the component type of the emitter marker and binds its two properties, which start as an
 * empty name and layer 0.
 */
#include "Source/Game/UI/ComponentParticleEmitter.h"

namespace Tunemoor {

using Gantry::ComponentTypeInfo;

const ComponentTypeInfo& ComponentParticleEmitter::StaticTypeInfo() {
    // The number is drawn once, on the first call, so it depends on the order in which types are
    // first used and should not be stored.
    static const ComponentTypeInfo info{"ComponentParticleEmitter", Gantry::NextComponentTypeId(),
                                        &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentParticleEmitter::ComponentParticleEmitter() : ComponentVisual(StaticTypeInfo()) {
    emitterName_ = stringProperties_.GetOrCreate("particleEmitterName", Gantry::AsciiString());
    particleLayer_ = intProperties_.GetOrCreate("particleLayer", 0);
}

ComponentParticleEmitter::~ComponentParticleEmitter() = default;

}  // namespace Tunemoor
