#pragma once
// A camera on a scene object: its projection parameters plus the object's world transform.
//
// The scene has one world camera (perspective, draws the world) and one UI camera
// (orthographic, draws the UI pass over it); each registers itself as its scene's camera of
// that role when created. Screen points are pixels of `Scene::screen()`, origin top-left.
#include "platform/core/behaviour.h"
#include "platform/render/camera_math.h"
#include "platform/render/camera_view.h"

namespace engine {

enum class CameraRole { World, Ui };

class Camera final : public Behaviour {
public:
    Camera(CameraRole role, CameraView params) : role_(role), params_(params) {}
    ~Camera() override;

    // The scene's camera of that role, or nullptr.
    static Camera* Main(Scene& scene);
    static Camera* Ui(Scene& scene);

    CameraRole Role() const { return role_; }
    // The parameters placed at the object's world position and rotation.
    CameraView View() const;

    float FieldOfView() const { return params_.fieldOfView; }
    void SetFieldOfView(float degrees) { params_.fieldOfView = degrees; }
    float OrthographicSize() const { return params_.orthographicSize; }
    void SetOrthographicSize(float size) { params_.orthographicSize = size; }
    Color Background() const { return params_.background; }
    void SetBackground(Color color) { params_.background = color; }

    Ray ScreenPointToRay(Vec2 screenPoint) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;

private:
    void Attached() override;
    Vec2 ScreenSize() const;

    CameraRole role_;
    CameraView params_;
};

// Which object carries each camera role (`scene.Service<CameraRegistry>()`).
struct CameraRegistry {
    Handle world;
    Handle ui;
};

} // namespace engine
