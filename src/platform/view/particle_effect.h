#pragma once
// A particle effect simulated on the CPU in scaled time: play, pause, stop, start colour.
//
// Particles are emitted at the object's world position, fly outwards at `speed` within a cone of
// `spread` degrees around the object's up axis (180 = every direction), fall by `gravity`, and
// fade out over their lifetime. Storage is fixed at construction, so a playing effect never
// allocates.
// NOTE: the effect draws its randomness from its own generator, never from the scene's seeded
// source, so effects cannot change the track a seed builds.
#include "platform/core/behaviour.h"
#include "platform/core/random.h"
#include "platform/render/draw_list.h"
#include "platform/view/drawable.h"

#include <vector>

namespace engine {

struct ParticleSettings {
    float rate = 20;    // particles per second while playing
    int burst = 0;      // particles emitted at once by Play
    float lifetime = 1; // seconds
    float speed = 2;    // world units per second
    float spread = 180; // cone half-angle in degrees around local up
    float size = 0.3f;  // world units across
    float gravity = 0;  // world units per second squared, downwards
    float duration = 0; // seconds of emission; 0 = until stopped
    bool playOnStart = true;
    int capacity = 128;
    Color startColor;
};

class ParticleEffect final : public Behaviour, public Drawable {
public:
    explicit ParticleEffect(ParticleSettings settings);

    void Play();
    // Freezes the particles where they are; Play resumes.
    void Pause() { paused_ = true; }
    // Stops emitting; particles alive fade out. `clear` removes them at once.
    void Stop(bool clear = false);
    bool IsPlaying() const { return playing_ && !paused_; }
    Color StartColor() const { return settings_.startColor; }
    void SetStartColor(Color color) { settings_.startColor = color; }
    const ParticleSettings& Settings() const { return settings_; }
    int AliveCount() const { return alive_; }

    void FirstRun() override;
    void FrameStep() override;
    void AppendTo(DrawList& list) const override;

private:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float life = 0;
        Color color;
    };
    void Emit(int count);

    ParticleSettings settings_;
    std::vector<Particle> particles_;
    int alive_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    float emitDebt_ = 0;
    float playedFor_ = 0;
    Random random_;
};

} // namespace engine
