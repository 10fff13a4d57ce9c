#include "platform/view/particle_effect.h"

#include "platform/core/object.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

ParticleEffect::ParticleEffect(ParticleSettings settings)
    : settings_(settings), particles_(static_cast<size_t>(std::max(1, settings.capacity))),
      random_(0x9e3779b97f4a7c15ULL) {}

void ParticleEffect::FirstRun() {
    random_.Seed(object().Id().index * 2654435761u + object().Id().generation);
    if (settings_.playOnStart) Play();
}

void ParticleEffect::Play() {
    if (!playing_) {
        playedFor_ = 0;
        emitDebt_ = 0;
    }
    playing_ = true;
    if (!paused_) Emit(settings_.burst);
    paused_ = false;
}

void ParticleEffect::Stop(bool clear) {
    playing_ = false;
    paused_ = false;
    if (clear) alive_ = 0;
}

void ParticleEffect::Emit(int count) {
    Vec3 origin = object().Position();
    Quat rotation = object().Rotation();
    float maxAngle = std::clamp(settings_.spread, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180;
    for (int i = 0; i < count && alive_ < static_cast<int>(particles_.size()); ++i) {
        // A direction within the cone: cos(theta) uniform in [cos(maxAngle), 1].
        float cosTheta = 1 - random_.Value() * (1 - std::cos(maxAngle));
        float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        float phi = random_.Value() * 2 * std::numbers::pi_v<float>;
        Vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
        Particle& p = particles_[static_cast<size_t>(alive_++)];
        p.position = origin;
        p.velocity = (rotation * local) * settings_.speed;
        p.age = 0;
        p.life = settings_.lifetime * (0.75f + 0.5f * random_.Value());
        p.color = settings_.startColor;
    }
}

void ParticleEffect::FrameStep() {
    if (paused_) return;
    float dt = time().DeltaTime();
    for (int i = 0; i < alive_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            p = particles_[static_cast<size_t>(--alive_)];
            continue;
        }
        p.velocity.y -= settings_.gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    playedFor_ += dt;
    if (settings_.duration > 0 && playedFor_ >= settings_.duration) {
        playing_ = false;
        return;
    }
    emitDebt_ += settings_.rate * dt;
    int whole = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(whole);
    Emit(whole);
}

void ParticleEffect::AppendTo(DrawList& list) const {
    for (int i = 0; i < alive_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        ParticleItem& item = list.particles.AddSlot();
        float fade = 1 - p.age / p.life;
        item.position = p.position;
        item.size = settings_.size * (0.5f + 0.5f * fade);
        item.color = {p.color.r, p.color.g, p.color.b, p.color.a * fade};
    }
}

} // namespace engine
