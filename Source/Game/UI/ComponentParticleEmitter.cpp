#include "Source/Game/UI/ComponentParticleEmitter.h"

namespace Tunemoor {

using Gantry::ComponentTypeInfo;

const ComponentTypeInfo& ComponentParticleEmitter::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentParticleEmitter", Gantry::NextComponentTypeId(),
                                        &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentParticleEmitter::ComponentParticleEmitter() : ComponentVisual(StaticTypeInfo()) {
    emitterName_ = m_stringProperties.GetOrCreate("particleEmitterName", Gantry::AsciiString());
    particleLayer_ = m_intProperties.GetOrCreate("particleLayer", 0);
}

ComponentParticleEmitter::~ComponentParticleEmitter() = default;

}  // namespace Tunemoor
