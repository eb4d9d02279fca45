/*
 * Constructs the light nodes and computes the projective light's texture matrix. The constructors
 * pass type, colour and intensity down to Light and keep the shape parameters beside them; cone
 * angles are kept only as cosines, so changing a cone later means writing both cosines.
 * updateProjector reads the node's world matrix, so the node must have been updated first in the
 * same frame.
 */
#include "engine/scene/Light.h"

#include <cmath>

#include "engine/gpu/Texture.h"
#include "engine/scene/Camera.h"

namespace greyfern {

Light::Light(int32_t type, const Vector3& color, float intensity)
    : Node(NodeKind::Light + type), color(color), intensity(intensity) {}
Light::~Light() = default;

DirectionalLight::DirectionalLight(const Vector3& color, float intensity)
    : Light(LightType::Directional, color, intensity) {}

PointLight::PointLight(const Vector3& color, float intensity, float range)
    : Light(LightType::Point, color, intensity), range(range) {}

// With a positive edge the inner cosine is the larger one: a cone of 0.5 and an edge of 0.1 give
// cosOuter 0.878 and cosInner 0.921.
SpotLight::SpotLight(const Vector3& color, float intensity, float range, float coneAngle, float edgeAngle)
    : Light(LightType::Spot, color, intensity),
      range(range),
      cosOuter(std::cos(coneAngle)),
      cosInner(std::cos(coneAngle - edgeAngle)) {}

AreaLight::AreaLight(const Vector3& color, float intensity, float range)
    : Light(LightType::Area, color, intensity), range(range) {}

LinearLight::LinearLight(const Vector3& color, float intensity, float length, float radius)
    : Light(LightType::Linear, color, intensity), length(length), radius(radius) {}

CubeLight::CubeLight(const Vector3& color, float intensity, float range, const Ref<Texture>& cubeTexture)
    : Light(LightType::Cube, color, intensity), cubeTexture(cubeTexture), range(range) {}
CubeLight::~CubeLight() = default;

AmbientLight::AmbientLight(const Vector3& color, float intensity)
    : Light(LightType::Ambient, color, intensity) {}

ProjectiveLight::ProjectiveLight(const Vector3& color, float intensity, float range, float fov,
                                 float coneAngle, float edgeAngle, const Ref<Texture>& texture)
    : Light(LightType::Projective, color, intensity),
      range(range),
      fov(fov),
      cosOuter(std::cos(coneAngle)),
      cosInner(std::cos(coneAngle - edgeAngle)),
      texture(texture) {}
ProjectiveLight::~ProjectiveLight() = default;

namespace {
// The projector's own lens: a square picture of the light's field of view between these planes.
constexpr float ProjectorAspect = 1.0f;
// These planes shape only the depth coordinate; in perspective the near distance cancels out of
// the x and y scales.
constexpr float ProjectorNear = 1.0f;
constexpr float ProjectorFar = 256.0f;
}  // namespace

void ProjectiveLight::updateProjector(const Matrix4& viewMatrix) {
    Matrix4 bias;
    // Maps clip space to texture space as 0.5 * x + 0.5 * w, so after the division by w, -1
    // becomes 0 and 1 becomes 1.
    bias.m[0] = 0.5f; bias.m[3] = 0.5f;
    bias.m[5] = 0.5f; bias.m[7] = 0.5f;
    bias.m[10] = 0.5f; bias.m[11] = 0.5f;
    // Read from the right: view space to world, world to the light's space, then through its lens
    // and the bias.
    textureMatrix = bias * perspective(fov, ProjectorAspect, ProjectorNear, ProjectorFar) * transform.worldMatrix.inverse() *
                    viewMatrix.inverse();
}

}  // namespace greyfern
