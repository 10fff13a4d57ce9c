#include "effects/rotate.h"

#include "platform/core/object.h"
#include "platform/core/time.h"

#include <cmath>

namespace game {
namespace {

// Keeps a rotation built up over many frames a unit quaternion despite rounding.
engine::Quat Renormalized(engine::Quat q) {
    const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return norm > 0 ? engine::Quat{q.x / norm, q.y / norm, q.z / norm, q.w / norm} : engine::Quat{};
}

} // namespace

void Rotate::FrameStep() {
    if (rotationV3 == engine::Vec3{}) return;
    const engine::Vec3 angles = rotationV3 * time().DeltaTime();
    // Compared bit for bit: -0 and +0 degrees make turns that differ in their last bits.
    if (!turnMade_ || !engine::SameBits(angles, turnAngles_)) {
        turnMade_ = true;
        turnAngles_ = angles;
        turn_ = engine::Quat::Euler(angles);
    }
    object().SetRotation(Renormalized(turn_ * object().Rotation()));
}

} // namespace game
