/*
 * Builds the two camera matrices: a perspective projection from angle and planes, and a view
 * matrix by inverting the camera's placement.
 */
#include "engine/scene/Camera.h"

#include <cmath>

namespace greyfern {

Matrix4 perspective(float fieldOfView, float aspect, float nearPlane, float farPlane) {
    float top = std::tan(fieldOfView / 2.0f * 0.017453292f) * nearPlane;
    float right = top * aspect;
    Matrix4 m = Matrix4::zero();
    m(0, 0) = 2.0f * nearPlane / (2.0f * right);
    m(1, 1) = 2.0f * nearPlane / (2.0f * top);
    // Depth runs from -1 to 1: z = -nearPlane gives clip z -nearPlane over w nearPlane, and z =
    // -farPlane gives 1.
    m(2, 2) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    m(3, 2) = -1.0f;
    return m;
}

Camera::Camera(float fov, float nearPlane, float farPlane)
    : Node(NodeKind::Camera), fov(fov), nearPlane(nearPlane), farPlane(farPlane) {}

void Camera::transformUpdated(float) {
    Matrix4 placement = headingPitchBank(transform.rotation);
    placement.setTranslation(transform.position);
    viewMatrix = placement.inverse();
}

}  // namespace greyfern
