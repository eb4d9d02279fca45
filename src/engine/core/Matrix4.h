#pragma once
// 4x4 matrix, sixteen floats row by row, for column vectors (p' = M p): the translation sits in
// elements 3, 7 and 11. Shaders receive it with the transpose flag set.
#include "engine/core/Matrix3.h"
#include "engine/core/Vector3.h"

namespace greyfern {

struct Matrix4;
// The five entries of an inverse perspective projection that screen-space passes rebuild view-space
// positions from ("projCoeffs"): (0,0), (1,1), (2,3), (3,2) and (3,3).
void projectionCoefficients(const Matrix4& inverseProjection, float coefficients[5]);

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 identity() { return Matrix4(); }
    static Matrix4 zero() {
        Matrix4 r;
        for (float& v : r.m) v = 0.0f;
        return r;
    }
    static Matrix4 translation(const Vector3& t);
    static Matrix4 scaling(const Vector3& s);
    // Rotations by an angle in radians about one axis, right-handed.
    static Matrix4 rotationX(float angle);
    static Matrix4 rotationY(float angle);
    static Matrix4 rotationZ(float angle);

    float& operator()(int row, int column) { return m[row * 4 + column]; }
    float operator()(int row, int column) const { return m[row * 4 + column]; }

    Matrix4 operator*(const Matrix4& o) const;
    bool operator==(const Matrix4& o) const;

    // The point transformed with w = 1 (no perspective divide).
    Vector3 transformPoint(const Vector3& p) const;
    // The direction transformed by the upper 3x3 only.
    Vector3 transformVector(const Vector3& v) const;
    Vector3 getTranslation() const { return {m[3], m[7], m[11]}; }
    void setTranslation(const Vector3& t) { m[3] = t.x; m[7] = t.y; m[11] = t.z; }

    float determinant() const;
    Matrix4 transposed() const;
    // Adjugate over determinant; a determinant of 1e-7 or less in magnitude gives all zeros.
    Matrix4 inverse() const;
    Matrix3 upper3x3() const;
};

}  // namespace greyfern
