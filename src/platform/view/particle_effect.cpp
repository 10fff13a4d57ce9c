#include "platform/view/particle_effect.h"

#include "platform/core/object.h"
#include "platform/core/time.h"

namespace engine {

ParticleSystem::Settings ParticleSettings::ToSystem() const {
    ParticleSystem::Settings s;
    s.emissionRate = rate;
    s.burst = burst;
    // One cycle: a burst comes once, at Play; "until stopped" is a cycle that never ends.
    s.duration = duration > 0 ? duration : 1e9f;
    s.looping = false;
    s.lifetime = lifetime;
    s.speed = speed;
    s.spreadDegrees = spread;
    s.gravity = {0, -gravity, 0};
    s.startSize = size;
    s.endSize = size * 0.5f;
    s.startColor = startColor;
    s.maxParticles = capacity;
    return s;
}

void ParticleEffect::FrameStep() {
    system_.Step(time().DeltaTime(), object().Position(), object().Rotation());
}

} // namespace engine
