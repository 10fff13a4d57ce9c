#include "platform/render/particle_system.h"

namespace engine {

ParticleSystem::ParticleSystem(const Settings& settings)
    : settings_(settings), random_(settings.seed != 0 ? settings.seed : 1) {
    particles_.reserve(static_cast<std::size_t>(std::max(0, settings.maxParticles)));
}

void ParticleSystem::Play() {
    if (state_ == State::Stopped) {
        cycleTime_ = 0;
        owed_ = 0;
        burstDue_ = true;
    }
    state_ = State::Playing;
}

void ParticleSystem::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void ParticleSystem::Stop() {
    state_ = State::Stopped;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Step(float dt, Vec3 position, Quat rotation) {
    if (state_ == State::Paused || dt < 0) return;
    Age(dt);
    if (state_ == State::Playing) Emit(dt, position, rotation);
}

void ParticleSystem::Age(float dt) {
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_.back(); // order does not matter: particles blend as a cloud
            particles_.pop_back();
            continue;
        }
        p.velocity += settings_.gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

void ParticleSystem::Emit(float dt, Vec3 position, Quat rotation) {
    if (burstDue_) {
        burstDue_ = false;
        Burst(position, rotation);
    }
    // Counted in whole particles, never more than there is room for: a step costs at most the
    // capacity, whatever the rate and the step's length.
    owed_ += static_cast<double>(std::max(0.0f, settings_.emissionRate)) * dt;
    if (!(owed_ < kMaxOwed)) owed_ = kMaxOwed; // also a rate that is not a number
    const double whole = std::floor(owed_);
    owed_ -= whole;
    SpawnMany(std::min(static_cast<int64_t>(whole), FreeSlots()), position, rotation);
    cycleTime_ += dt;
    if (cycleTime_ < settings_.duration) return;
    if (settings_.looping && settings_.duration > 0) {
        cycleTime_ -= settings_.duration * std::floor(cycleTime_ / settings_.duration);
        Burst(position, rotation); // the next cycle began during this step
    } else {
        state_ = State::Stopped;
    }
}

void ParticleSystem::Burst(Vec3 position, Quat rotation) {
    SpawnMany(std::min<int64_t>(settings_.burst, FreeSlots()), position, rotation);
}

int64_t ParticleSystem::FreeSlots() const {
    const auto capacity = static_cast<int64_t>(std::max(0, settings_.maxParticles));
    return std::max<int64_t>(0, capacity - static_cast<int64_t>(particles_.size()));
}

// The cone is worked out once for the whole batch: the settings cannot change within it.
void ParticleSystem::SpawnMany(int64_t count, Vec3 position, Quat rotation) {
    if (count <= 0) return;
    const Cone cone = CurrentCone();
    for (; count > 0; --count) {
        if (particles_.size() >= static_cast<std::size_t>(std::max(0, settings_.maxParticles)))
            return;
        Particle p;
        p.position = position;
        p.velocity = rotation * RandomDirection(cone) * settings_.speed;
        p.lifetime = std::max(settings_.lifetime, 1e-4f);
        p.color = settings_.startColor;
        particles_.push_back(p);
    }
}

// The frame of the cone around settings_.direction that directions are drawn in.
ParticleSystem::Cone ParticleSystem::CurrentCone() const {
    const float pi = std::numbers::pi_v<float>;
    Cone cone;
    cone.axis = Normalized(settings_.direction);
    if (Length(cone.axis) == 0) cone.axis = {0, 1, 0};
    float spread = std::clamp(settings_.spreadDegrees, 0.0f, 180.0f) * pi / 180.0f;
    cone.oneMinusCosSpread = 1 - std::cos(spread);
    Vec3 helper = std::abs(cone.axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    cone.u = Normalized(Cross(cone.axis, helper));
    cone.v = Cross(cone.axis, cone.u);
    return cone;
}

// A uniformly spread direction within the cone.
Vec3 ParticleSystem::RandomDirection(const Cone& cone) {
    const float pi = std::numbers::pi_v<float>;
    float cosTheta = 1 - Random01() * cone.oneMinusCosSpread;
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    float phi = 2 * pi * Random01();
    return cone.axis * cosTheta + (cone.u * std::cos(phi) + cone.v * std::sin(phi)) * sinTheta;
}

// xorshift32: small, fast and the same on every platform.
float ParticleSystem::Random01() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::AppendTo(ReusedList<ParticleItem>& out) const {
    for (const Particle& p : particles_) {
        float t = p.age / p.lifetime;
        Color c = p.color;
        c.a *= 1 + (settings_.endAlpha - 1) * t;
        out.Add(
            {p.position, settings_.startSize + (settings_.endSize - settings_.startSize) * t, c});
    }
}

} // namespace engine
