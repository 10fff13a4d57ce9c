#pragma once
// A particle effect simulated on the CPU: particles are born at the emitter, fly in a cone,
// fall under gravity, fade and shrink over their lifetime, and are drawn as ParticleItems.
// Deterministic: the same settings, seed and time steps give the same particles.
#include <cstdint>
#include <memory>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"

namespace engine {

class ParticleSystem {
public:
    struct Settings {
        float emissionRate = 10;  // particles per second while emitting
        int burst = 0;            // particles emitted at once at the start of each cycle
        float duration = 1;       // seconds of one emission cycle
        bool looping = true;      // start a new cycle when one ends; else stop emitting
        float lifetime = 1;       // seconds each particle lives
        float speed = 2;          // world units per second at birth
        Vec3 direction{0, 1, 0};  // centre of the emission cone, in the emitter's frame
        float spreadDegrees = 30; // half-angle of the cone; 180 emits in every direction
        Vec3 gravity;             // world units per second squared
        float startSize = 0.2f;   // world units across, at birth and at death
        float endSize = 0.2f;
        Color startColor;
        float endAlpha = 0; // alpha at death as a fraction of the alpha at birth
        int maxParticles = 256;
        std::uint32_t seed = 1;
    };

    explicit ParticleSystem(const Settings& settings);

    // Starts (or resumes after Pause) emitting; a stopped system starts a fresh cycle.
    void Play();
    // Freezes the particles where they are until Play().
    void Pause();
    // Stops emitting; living particles play out their lifetime.
    void Stop();
    // Removes every living particle.
    void Clear();

    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    // True while emitting or while any particle is alive.
    bool IsAlive() const { return state_ == State::Playing || particles_.Size() != 0; }
    int Count() const { return static_cast<int>(particles_.Size()); }

    // Colour of particles born from now on; living particles keep theirs.
    void SetStartColor(Color color) { settings_.startColor = color; }
    Settings& Configure() { return settings_; }
    const Settings& Current() const { return settings_; }

    // Advances by `dt` seconds with the emitter at `position`, turned by `rotation`. Particles
    // move in world space: moving the emitter does not drag living particles along.
    void Step(float dt, Vec3 position, Quat rotation);

    // Appends one item per living particle.
    void AppendTo(ReusedList<ParticleItem>& out) const;

private:
    enum class State { Stopped, Playing, Paused };
    // The living particles, one column per field, all in one block: a step runs down contiguous
    // arrays and a system holds one allocation. Removing one moves the last into its place
    // (order does not matter: particles blend as a cloud).
    class Particles {
    public:
        enum Field { kAge, kLifetime, kX, kY, kZ, kVx, kVy, kVz, kR, kG, kB, kA, kFields };

        std::size_t Size() const { return size_; }
        float* Column(Field field) { return block_ ? block_.get() + field * capacity_ : nullptr; }
        const float* Column(Field field) const {
            return block_ ? block_.get() + field * capacity_ : nullptr;
        }
        // Makes room for `n` particles in all, keeping the living ones.
        void Reserve(std::size_t n);
        void Clear() { size_ = 0; }
        void Add(Vec3 position, Vec3 velocity, float lifetime, Color color);
        void RemoveAt(std::size_t i);

    private:
        std::unique_ptr<float[]> block_;
        std::size_t size_ = 0, capacity_ = 0;
    };

    void Age(float dt);
    void Move(float dt);
    void RemoveDead();
    void Emit(float dt, Vec3 position, Quat rotation);
    void Burst(Vec3 position, Quat rotation);
    struct Cone {
        Vec3 axis, u, v; // the cone's centre and two directions across it
        float oneMinusCosSpread = 0;
    };
    void SpawnMany(int64_t count, Vec3 position, Quat rotation);
    int64_t FreeSlots() const;

    // Particles owed beyond this are dropped: no effect holds that many.
    static constexpr double kMaxOwed = 1 << 20;
    // The cone of the current direction and spread, worked out again only when either changed.
    const Cone& CurrentCone();
    Vec3 RandomDirection(const Cone& cone);
    float Random01();

    Settings settings_;
    State state_ = State::Stopped;
    Particles particles_;
    Cone cone_;
    bool coneMade_ = false;
    Vec3 coneDirection_; // what `cone_` was worked out from
    float coneSpread_ = 0;
    float cycleTime_ = 0;
    double owed_ = 0; // fractional particles carried to the next step
    bool burstDue_ = false;
    std::uint32_t random_;
};

} // namespace engine
