#pragma once
// A camera node. Its view matrix is rebuilt at every update from the camera's own position and
// rotation only (scale, pivot and parents are ignored), so a camera rig animates the camera directly.
// The renderer writes the projection matrix each frame with `perspective`.
#include "engine/core/Matrix4.h"
#include "engine/scene/Node.h"

namespace greyfern {

// Symmetric OpenGL frustum, row-major for column vectors. fieldOfView is the vertical angle in degrees.
Matrix4 perspective(float fieldOfView, float aspect, float nearPlane, float farPlane);

class Camera : public Node {
public:
    Camera(float fov, float nearPlane, float farPlane);

    // viewMatrix = (T(position) R(rotation))^-1.
    void transformUpdated(float time) override;

    Matrix4 projectionMatrix;
    Matrix4 viewMatrix;
    float fov;
    float nearPlane;
    float farPlane;
};

}  // namespace greyfern
