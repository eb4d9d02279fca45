/*
 * Plain value arithmetic on three components, with no allocation or shared state. The compound
 * operators change the vector in place and the others return a new one; length and normalized are
 * built on dot.
 */
#pragma once
// Three 32-bit floats: positions, directions and colours throughout the engine.
#include <cmath>

namespace greyfern {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison without tolerance: 0 equals -0, and a vector holding NaN is not equal to
    // itself.
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

    // An index other than 0 or 1 gives z, so a wrong index is not caught.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: (1,0,0) cross (0,1,0) gives (0,0,1), and swapping the operands flips the sign.
    constexpr Vector3 cross(const Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float length() const { return std::sqrt(dot(*this)); }
    // A zero vector stays zero rather than becoming NaN.
    Vector3 normalized() const {
        // For (3,0,4) the length is 5 and the result (0.6,0,0.8).
        float l = length();
        return l > 0.0f ? *this / l : Vector3();
    }
};

inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace greyfern
