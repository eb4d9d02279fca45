#pragma once
// The light nodes. The renderer reads colour, intensity and the type's shape parameters for its light
// passes and derives positions and directions from the node's world matrix; the light type is the
// node kind minus NodeKind::Light. Angles passed to constructors are radians, except the projective
// light's fov (degrees); the cone cosines are computed once at construction.
#include "engine/gpu/Texture.h"
#include "engine/core/Matrix4.h"
#include "engine/scene/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace greyfern {

namespace LightType {
constexpr int32_t Directional = 0;
constexpr int32_t Point = 1;
constexpr int32_t Spot = 2;
constexpr int32_t Area = 3;
constexpr int32_t Linear = 4;
constexpr int32_t Cube = 5;
constexpr int32_t Ambient = 6;
constexpr int32_t Projective = 7;
}  // namespace LightType

class Light : public Node {
public:
    Light(int32_t type, const Vector3& color, float intensity);
    ~Light() override;
    int32_t type() const { return kind() - NodeKind::Light; }

    Vector3 color;
    // The renderer multiplies color by it.
    float intensity;
};

// Direction from the node's world matrix.
class DirectionalLight : public Light {
public:
    DirectionalLight(const Vector3& color, float intensity);
};

class PointLight : public Light {
public:
    PointLight(const Vector3& color, float intensity, float range);
    float range;
};

class SpotLight : public Light {
public:
    // cosOuter = cos(coneAngle), cosInner = cos(coneAngle - edgeAngle).
    SpotLight(const Vector3& color, float intensity, float range, float coneAngle, float edgeAngle);
    float range;
    float cosOuter;
    float cosInner;
};

// Exists for the renderer; nothing in the show creates one.
class AreaLight : public Light {
public:
    AreaLight(const Vector3& color, float intensity, float range);
    float range;
};

// The segment from the node's origin to its local point (0, 0, length).
class LinearLight : public Light {
public:
    LinearLight(const Vector3& color, float intensity, float length, float radius);
    float length;
    float radius;
};

class CubeLight : public Light {
public:
    CubeLight(const Vector3& color, float intensity, float range, const Ref<Texture>& cubeTexture);
    ~CubeLight() override;
    Ref<Texture> cubeTexture;
    float range;
};

class AmbientLight : public Light {
public:
    AmbientLight(const Vector3& color, float intensity);
};

class ProjectiveLight : public Light {
public:
    ProjectiveLight(const Vector3& color, float intensity, float range, float fov, float coneAngle,
                    float edgeAngle, const Ref<Texture>& texture);
    ~ProjectiveLight() override;

    // textureMatrix = bias * perspective(fov, 1, 1, 256) * world^-1 * view^-1: view-space positions
    // to projector texture coordinates in 0-1. Called by the renderer every frame.
    void updateProjector(const Matrix4& viewMatrix);

    float range;
    float fov;
    float cosOuter;
    float cosInner;
    Ref<Texture> texture;
    Matrix4 textureMatrix;
};

}  // namespace greyfern
