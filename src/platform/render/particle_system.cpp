#include "platform/render/particle_system.h"

#include <algorithm>

namespace engine {

ParticleSystem::ParticleSystem(const Settings& settings)
    : settings_(settings), random_(settings.seed != 0 ? settings.seed : 1) {
    particles_.Reserve(static_cast<std::size_t>(std::max(0, settings.maxParticles)));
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
    particles_.Clear();
}

void ParticleSystem::Step(float dt, Vec3 position, Quat rotation) {
    if (state_ == State::Paused || dt < 0) return;
    Age(dt);
    if (state_ == State::Playing) Emit(dt, position, rotation);
}

// Every particle moves, then the dead are taken out: the survivors end up with the same values
// and in the same order as if each were tested before it moved.
void ParticleSystem::Age(float dt) {
    Move(dt);
    RemoveDead();
}

namespace {

// The columns a step writes. NOTE: they are distinct arrays, and saying so (`__restrict`) lets the
// compiler step four particles per instruction.
struct MotionColumns {
    float* __restrict age;
    float* __restrict x;
    float* __restrict y;
    float* __restrict z;
    float* __restrict vx;
    float* __restrict vy;
    float* __restrict vz;
};

inline void MoveOne(std::size_t i, float dt, Vec3 pull, const MotionColumns& c) {
    c.age[i] += dt;
    c.vx[i] += pull.x;
    c.vy[i] += pull.y;
    c.vz[i] += pull.z;
    c.x[i] += c.vx[i] * dt;
    c.y[i] += c.vy[i] * dt;
    c.z[i] += c.vz[i] * dt;
}

// A first loop over a multiple of four particles, the one the compiler runs four at a time.
// NOTE: kept out of line: the compiler trusts `__restrict` on a call's own arguments only.
[[gnu::noinline]] void MoveColumns(std::size_t count, float dt, Vec3 pull, MotionColumns columns) {
    const std::size_t fours = count & ~std::size_t{3};
    for (std::size_t i = 0; i < fours; ++i)
        MoveOne(i, dt, pull, columns);
    for (std::size_t i = fours; i < count; ++i)
        MoveOne(i, dt, pull, columns);
}

} // namespace

void ParticleSystem::Move(float dt) {
    using P = Particles;
    P& p = particles_;
    MoveColumns(p.Size(), dt, settings_.gravity * dt, // the pull is the same for every particle
                {p.Column(P::kAge), p.Column(P::kX), p.Column(P::kY), p.Column(P::kZ),
                 p.Column(P::kVx), p.Column(P::kVy), p.Column(P::kVz)});
}

void ParticleSystem::RemoveDead() {
    Particles& p = particles_;
    std::size_t n = p.Size(), i = 0;
    for (;;) {
        const float* age = p.Column(Particles::kAge);
        const float* lifetime = p.Column(Particles::kLifetime);
        while (i < n && age[i] < lifetime[i])
            ++i;
        if (i == n) return;
        p.RemoveAt(i); // the last one moves in here and is looked at next
        --n;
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
    return std::max<int64_t>(0, capacity - static_cast<int64_t>(particles_.Size()));
}

void ParticleSystem::SpawnMany(int64_t count, Vec3 position, Quat rotation) {
    if (count <= 0) return;
    const Cone& cone = CurrentCone();
    const std::size_t capacity = static_cast<std::size_t>(std::max(0, settings_.maxParticles));
    const float lifetime = std::max(settings_.lifetime, 1e-4f);
    for (; count > 0 && particles_.Size() < capacity; --count) {
        Vec3 velocity = rotation * RandomDirection(cone) * settings_.speed;
        particles_.Add(position, velocity, lifetime, settings_.startColor);
    }
}

// The frame of the cone around settings_.direction that directions are drawn in. Kept until the
// direction or the spread changes (bit for bit: a -0 axis gives other directions than a +0 one).
const ParticleSystem::Cone& ParticleSystem::CurrentCone() {
    if (coneMade_ && SameBits(coneDirection_, settings_.direction) &&
        SameBits(coneSpread_, settings_.spreadDegrees))
        return cone_;
    coneMade_ = true;
    coneDirection_ = settings_.direction;
    coneSpread_ = settings_.spreadDegrees;
    const float pi = std::numbers::pi_v<float>;
    Cone cone;
    cone.axis = Normalized(settings_.direction);
    if (Length(cone.axis) == 0) cone.axis = {0, 1, 0};
    float spread = std::clamp(settings_.spreadDegrees, 0.0f, 180.0f) * pi / 180.0f;
    cone.oneMinusCosSpread = 1 - std::cos(spread);
    Vec3 helper = std::abs(cone.axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    cone.u = Normalized(Cross(cone.axis, helper));
    cone.v = Cross(cone.axis, cone.u);
    cone_ = cone;
    return cone_;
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
    using P = Particles;
    const P& p = particles_;
    const float *age = p.Column(P::kAge), *lifetime = p.Column(P::kLifetime);
    const float *x = p.Column(P::kX), *y = p.Column(P::kY), *z = p.Column(P::kZ);
    const float *r = p.Column(P::kR), *g = p.Column(P::kG), *b = p.Column(P::kB),
                *a = p.Column(P::kA);
    for (std::size_t i = 0; i < p.Size(); ++i) {
        float t = age[i] / lifetime[i];
        Color c{r[i], g[i], b[i], a[i]};
        c.a *= 1 + (settings_.endAlpha - 1) * t;
        out.Add({{x[i], y[i], z[i]},
                 settings_.startSize + (settings_.endSize - settings_.startSize) * t,
                 c});
    }
}

// --- Particles ----------------------------------------------------------------------------

void ParticleSystem::Particles::Reserve(std::size_t n) {
    if (n <= capacity_) return;
    auto block = std::make_unique<float[]>(n * kFields);
    for (int field = 0; field < kFields; ++field)
        std::copy_n(block_.get() + field * capacity_, size_, block.get() + field * n);
    block_ = std::move(block);
    capacity_ = n;
}

void ParticleSystem::Particles::Add(Vec3 position, Vec3 velocity, float lifetime, Color color) {
    if (size_ == capacity_) Reserve(std::max<std::size_t>(8, 2 * capacity_));
    float* slot = block_.get() + size_;
    const std::size_t c = capacity_; // from one column to the next
    slot[kAge * c] = 0;
    slot[kLifetime * c] = lifetime;
    slot[kX * c] = position.x;
    slot[kY * c] = position.y;
    slot[kZ * c] = position.z;
    slot[kVx * c] = velocity.x;
    slot[kVy * c] = velocity.y;
    slot[kVz * c] = velocity.z;
    slot[kR * c] = color.r;
    slot[kG * c] = color.g;
    slot[kB * c] = color.b;
    slot[kA * c] = color.a;
    ++size_;
}

void ParticleSystem::Particles::RemoveAt(std::size_t i) {
    --size_;
    auto moveLast = [this, i](Field field) {
        float* column = block_.get() + field * capacity_;
        column[i] = column[size_];
    };
    moveLast(kAge), moveLast(kLifetime), moveLast(kX), moveLast(kY), moveLast(kZ);
    moveLast(kVx), moveLast(kVy), moveLast(kVz);
    moveLast(kR), moveLast(kG), moveLast(kB), moveLast(kA);
}

} // namespace engine
