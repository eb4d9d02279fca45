#pragma once
// 3x3 matrix, nine floats row by row, for column vectors. Normal matrices are built from it.
#include "engine/core/Vector3.h"

namespace greyfern {

struct Matrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    static Matrix3 identity() { return Matrix3(); }
    static Matrix3 zero() {
        Matrix3 r;
        for (float& v : r.m) v = 0.0f;
        return r;
    }

    float& operator()(int row, int column) { return m[row * 3 + column]; }
    float operator()(int row, int column) const { return m[row * 3 + column]; }

    Matrix3 operator*(const Matrix3& o) const;
    Vector3 operator*(const Vector3& v) const;
    bool operator==(const Matrix3& o) const;

    float determinant() const;
    Matrix3 transposed() const;
    Matrix3 adjugate() const;
    // Adjugate over determinant; a determinant of 1e-7 or less in magnitude gives the plain adjugate.
    Matrix3 inverse() const;
};

}  // namespace greyfern
