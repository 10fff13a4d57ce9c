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
    const engine::Quat turn = engine::Quat::Euler(rotationV3 * time().DeltaTime());
    object().SetRotation(Renormalized(turn * object().Rotation()));
}

} // namespace game
