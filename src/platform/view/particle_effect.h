#pragma once
// A particle effect on a scene object: play, pause, stop, start colour.
//
// The simulation is the renderer's `ParticleSystem`, stepped in the frame step with the scaled
// frame time at the object's world position and rotation, so a time scale of 0 freezes it.
// NOTE: the effect draws its randomness from its own seeded generator, never from the scene's
// seeded source, so effects cannot change the track a seed builds.
#include "platform/core/behaviour.h"
#include "platform/render/draw_list.h"
#include "platform/render/particle_system.h"
#include "platform/view/drawable.h"

namespace engine {

// What scene data sets on an effect; turned into the simulation's settings.
struct ParticleSettings {
    float rate = 20;    // particles per second while playing
    int burst = 0;      // particles emitted at once when it starts
    float lifetime = 1; // seconds
    float speed = 2;    // world units per second
    float spread = 180; // cone half-angle in degrees around local up (180: every direction)
    float size = 0.3f;  // world units across at birth; half that at death
    float gravity = 0;  // world units per second squared, downwards
    float duration = 0; // seconds of emission; 0 = until stopped
    bool playOnStart = true;
    int capacity = 128;
    Color startColor;

    ParticleSystem::Settings ToSystem() const;
};

class ParticleEffect final : public Behaviour, public Drawable {
public:
    explicit ParticleEffect(const ParticleSettings& settings)
        : system_(settings.ToSystem()), playOnStart_(settings.playOnStart) {}

    void Play() { system_.Play(); }
    // Freezes the particles where they are; Play resumes.
    void Pause() { system_.Pause(); }
    // Stops emitting; particles alive play out their lifetime. `clear` removes them at once.
    void Stop(bool clear = false) {
        system_.Stop();
        if (clear) system_.Clear();
    }
    bool IsPlaying() const { return system_.IsPlaying(); }
    Color StartColor() const { return system_.Current().startColor; }
    void SetStartColor(Color color) { system_.SetStartColor(color); }
    const ParticleSystem::Settings& Settings() const { return system_.Current(); }
    int AliveCount() const { return system_.Count(); }

    void FirstRun() override {
        if (playOnStart_) Play();
    }
    void FrameStep() override;
    void AppendTo(DrawList& list) const override { system_.AppendTo(list.particles); }

private:
    ParticleSystem system_;
    bool playOnStart_;
};

} // namespace engine
