/*
 * Turns the scene data of the effects into components in two steps. A parser reads and checks the
 * fields, then returns a build function that holds the values. Each call of that function adds one
 * component to the object it is given, so further instances need no second parse. RegisterEffects
 * ties each parser to its component name.
 */
#include "effects/register_effects.h"

#include "effects/crash_feedback.h"
#include "effects/crash_particles.h"
#include "effects/move.h"
#include "effects/plus_one.h"
#include "effects/rotate.h"
#include "effects/trail_script.h"
#include "effects/wait_and_destroy.h"
#include "platform/data/fields.h"
#include "platform/view/label.h"

#include <string>

namespace game {
namespace {

using engine::ComponentBuild;
using engine::Fields;
using engine::Object;

// Zero passes. Below zero Fail is called with the key, and if that returns, the value goes on
// unchanged.
float NonNegative(const Fields& f, std::string_view key, float value) {
    if (value < 0) f.Fail(key, "cannot be negative");
    return value;
}

// The trail's scene values, read once at load and handed to every instance.
struct TrailValues {
    float lifetime, minimumVertexDistance, startWidth, endWidth;
    engine::Vec3 velocity;
    engine::Color startColor, endColor;
};

ComponentBuild ParseTrail(const Fields& f) {
    TrailValues v{};
    v.lifetime = NonNegative(f, "lifetime", f.GetFloat("lifetime", 5));
    v.minimumVertexDistance =
        NonNegative(f, "minimumVertexDistance", f.GetFloat("minimumVertexDistance", 0.1f));
    v.startWidth = NonNegative(f, "startWidth", f.GetFloat("startWidth", 0.5f));
    v.endWidth = NonNegative(f, "endWidth", f.GetFloat("endWidth", 0));
    v.velocity = f.GetVec3("velocity", {0, 0, 0});
    v.startColor = f.GetColor("startColor", {1, 1, 1, 1});
    // The default end colour is white at opacity 0, and the default end width is 0, against an
    // opaque start 0.5 wide.
    v.endColor = f.GetColor("endColor", {1, 1, 1, 0});
    // The values are captured by copy because the build runs after this function has returned and
    // its locals are gone.
    return [v](Object& self, Object&) {
        TrailScript& trail = self.Add<TrailScript>();
        trail.lifetime = v.lifetime;
        trail.minimumVertexDistance = v.minimumVertexDistance;
        trail.startWidth = v.startWidth;
        trail.endWidth = v.endWidth;
        trail.velocity = v.velocity;
        trail.startColor = v.startColor;
        trail.endColor = v.endColor;
    };
}

ComponentBuild ParseRotate(const Fields& f) {
    engine::Vec3 rotationV3 = f.GetVec3("rotationV3", {0, 0, 0});
    bool enabled = f.GetBool("enabled", true);
    return [=](Object& self, Object&) {
        Rotate& rotate = self.Add<Rotate>();
        rotate.rotationV3 = rotationV3;
        // A disabled Rotate is still added with its rotation set, so code that looks for the
        // component finds it.
        rotate.SetEnabled(enabled);
    };
}

ComponentBuild ParseMove(const Fields& f) {
    float movementSpeed = f.GetFloat("movementSpeed");
    return [=](Object& self, Object&) { self.Add<Move>().movementSpeed = movementSpeed; };
}

// Reads no fields: the component takes its speed from the run controller when it first runs.
// Without a controller the speed stays at its default of 0 and the effect stands still.
ComponentBuild ParseCrashParticles(const Fields&) {
    return [](Object& self, Object&) { self.Add<CrashParticles>(); };
}

ComponentBuild ParseWaitAndDestroy(const Fields& f) {
    float waitTime = NonNegative(f, "waitTime", f.GetFloat("waitTime"));
    return [=](Object& self, Object&) { self.Add<WaitAndDestroy>().waitTime = waitTime; };
}

// NOTE: the label is resolved in the build, once the parts (labels among them) exist; a
// reference to an object without a label leaves the behaviour to report it when created.
ComponentBuild ParsePlusOne(const Fields& f) {
    engine::ObjectRef textL = f.GetRef("textL", nullptr);
    return [=](Object& self, Object& root) {
        PlusOne& plusOne = self.Add<PlusOne>();
        // An unset reference means the object itself; a set one is resolved from the root. If no
        // label turns up, textL is null and PlusOne::Created tries its own object before it logs.
        if (Object* holder = textL.IsSet() ? textL.Resolve(root) : &self)
            plusOne.textL = holder->Get<engine::Label>();
    };
}

ComponentBuild ParseCrashFeedback(const Fields& f) {
    // Serves only as the source of the defaults, so that they are written once, in the class; this
    // instance is not attached to an object.
    CrashFeedback v;
    v.shakeAmplitude =
        NonNegative(f, "shakeAmplitude", f.GetFloat("shakeAmplitude", v.shakeAmplitude));
    v.shakeSeconds = NonNegative(f, "shakeSeconds", f.GetFloat("shakeSeconds", v.shakeSeconds));
    v.flashAlpha = NonNegative(f, "flashAlpha", f.GetFloat("flashAlpha", v.flashAlpha));
    v.flashSeconds = NonNegative(f, "flashSeconds", f.GetFloat("flashSeconds", v.flashSeconds));
    // NonNegative has already covered the lower bound, so only values above 1 are left to test.
    if (v.flashAlpha > 1) f.Fail("flashAlpha", "must be 0..1");
    // Captures the four numbers and not v, so the build function does not carry a copy of a whole
    // component.
    return [a = v.shakeAmplitude, s = v.shakeSeconds, fa = v.flashAlpha,
            fs = v.flashSeconds](Object& self, Object&) {
        CrashFeedback& c = self.Add<CrashFeedback>();
        c.shakeAmplitude = a, c.shakeSeconds = s, c.flashAlpha = fa, c.flashSeconds = fs;
    };
}

} // namespace

void RegisterEffects(engine::ComponentRegistry& registry) {
    registry.Add("TrailScript", ParseTrail);
    // NOTE: a part, so that it exists when the behaviours of its tree are built: the ball's
    // `Player` on the root takes the `Rotate` of its visible child as its spin.
    registry.Add("Rotate", ParseRotate, engine::BuildPass::Parts);
    registry.Add("Move", ParseMove);
    registry.Add("CrashParticles", ParseCrashParticles);
    registry.Add("WaitAndDestroy", ParseWaitAndDestroy);
    registry.Add("PlusOne", ParsePlusOne);
    registry.Add("CrashFeedback", ParseCrashFeedback);
}

} // namespace game
