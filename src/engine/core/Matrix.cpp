/*
 * Multiplies, inverts and applies 3x3 and 4x4 matrices stored row by row, with vectors as columns
 * on the right: translation sits in m[3], m[7] and m[11], and in a product the right factor acts
 * first. Results are built in a new matrix, so both operands may be the same object. Both inverses
 * divide an adjugate by the determinant and share one singularity limit, but they return different
 * things for a singular matrix.
 */
#include <cmath>

#include "engine/core/Matrix3.h"
#include "engine/core/Matrix4.h"

namespace greyfern {

namespace {
// An absolute limit, not relative to the size of the entries: a uniform 3D scale of 0.004 has
// determinant 6.4e-8 and already counts as singular.
constexpr float SingularDeterminant = 1e-7f;
}

Matrix3 Matrix3::operator*(const Matrix3& o) const {
    // Starts from zero because the loop adds into r.
    Matrix3 r = zero();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i * 3 + j] += m[i * 3 + k] * o.m[k * 3 + j];
    return r;
}

Vector3 Matrix3::operator*(const Vector3& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// Exact comparison: a rounding difference makes two matrices unequal, and one that holds a NaN is
// unequal even to itself.
bool Matrix3::operator==(const Matrix3& o) const {
    for (int i = 0; i < 9; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

float Matrix3::determinant() const {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

Matrix3 Matrix3::transposed() const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[j * 3 + i] = m[i * 3 + j];
    return r;
}

// The transposed cofactors. The matrix times its adjugate is the determinant times the identity,
// and no division is needed, so it exists for singular matrices too. A diagonal of 2, 3, 4 gives
// 12, 8, 6 with determinant 24, hence the inverse 1/2, 1/3, 1/4.
Matrix3 Matrix3::adjugate() const {
    Matrix3 r;
    r.m[0] = m[4] * m[8] - m[5] * m[7];
    r.m[1] = m[2] * m[7] - m[1] * m[8];
    r.m[2] = m[1] * m[5] - m[2] * m[4];
    r.m[3] = m[5] * m[6] - m[3] * m[8];
    r.m[4] = m[0] * m[8] - m[2] * m[6];
    r.m[5] = m[2] * m[3] - m[0] * m[5];
    r.m[6] = m[3] * m[7] - m[4] * m[6];
    r.m[7] = m[1] * m[6] - m[0] * m[7];
    r.m[8] = m[0] * m[4] - m[1] * m[3];
    return r;
}

Matrix3 Matrix3::inverse() const {
    Matrix3 adj = adjugate();
    float det = determinant();
    // A singular matrix yields the undivided adjugate, where Matrix4::inverse yields zero.
    if (std::fabs(det) <= SingularDeterminant) return adj;
    float inv = 1.0f / det;
    for (float& v : adj.m) v *= inv;
    return adj;
}

Matrix4 Matrix4::translation(const Vector3& t) {
    Matrix4 r;
    r.setTranslation(t);
    return r;
}

Matrix4 Matrix4::scaling(const Vector3& s) {
    // This and the rotations below write just the entries that differ from the identity, so they
    // rely on a default-constructed Matrix4 being one.
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Angles are in radians. A positive one turns +y towards +z here, +z towards +x in rotationY and
// +x towards +y in rotationZ.
Matrix4 Matrix4::rotationX(float a) {
    Matrix4 r;
    float c = std::cos(a), s = std::sin(a);
    r.m[5] = c; r.m[6] = -s;
    r.m[9] = s; r.m[10] = c;
    return r;
}

Matrix4 Matrix4::rotationY(float a) {
    Matrix4 r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0] = c; r.m[2] = s;
    r.m[8] = -s; r.m[10] = c;
    return r;
}

Matrix4 Matrix4::rotationZ(float a) {
    Matrix4 r;
    float c = std::cos(a), s = std::sin(a);
    r.m[0] = c; r.m[1] = -s;
    r.m[4] = s; r.m[5] = c;
    return r;
}

// translation(t) * scaling(s) scales first: with scale 2 and shift 3, the coordinate 1 becomes 5.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r = zero();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m[i * 4 + k] * o.m[k * 4 + j];
            r.m[i * 4 + j] = sum;
        }
    return r;
}

bool Matrix4::operator==(const Matrix4& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

// Takes w as 1 and ignores the bottom row, so there is no perspective divide; meant for affine
// matrices.
Vector3 Matrix4::transformPoint(const Vector3& p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// Leaves out the translation column, since a direction does not change when its space is moved.
Vector3 Matrix4::transformVector(const Vector3& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

Matrix4 Matrix4::transposed() const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[j * 4 + i] = m[i * 4 + j];
    return r;
}

Matrix3 Matrix4::upper3x3() const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i * 3 + j] = m[i * 4 + j];
    return r;
}

namespace {
// Cofactor expansion in the form that shares the 2x2 minors of the lower two rows.
Matrix4 adjugate4(const float* a, float& det) {
    // s0 to s5 are the 2x2 minors of the upper two rows, c0 to c5 those of the lower two, numbered
    // by the column pairs 01, 02, 03, 12, 13, 23.
    float s0 = a[0] * a[5] - a[4] * a[1];
    float s1 = a[0] * a[6] - a[4] * a[2];
    float s2 = a[0] * a[7] - a[4] * a[3];
    float s3 = a[1] * a[6] - a[5] * a[2];
    float s4 = a[1] * a[7] - a[5] * a[3];
    float s5 = a[2] * a[7] - a[6] * a[3];
    float c5 = a[10] * a[15] - a[14] * a[11];
    float c4 = a[9] * a[15] - a[13] * a[11];
    float c3 = a[9] * a[14] - a[13] * a[10];
    float c2 = a[8] * a[15] - a[12] * a[11];
    float c1 = a[8] * a[14] - a[12] * a[10];
    float c0 = a[8] * a[13] - a[12] * a[9];
    // Pairs each upper minor with the lower one of the two remaining columns, which is why the
    // indices add up to 5.
    det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    Matrix4 r;
    float* b = r.m;
    // The first two columns of the result use the lower minors, the last two the upper ones.
    b[0] = a[5] * c5 - a[6] * c4 + a[7] * c3;
    b[1] = -a[1] * c5 + a[2] * c4 - a[3] * c3;
    b[2] = a[13] * s5 - a[14] * s4 + a[15] * s3;
    b[3] = -a[9] * s5 + a[10] * s4 - a[11] * s3;
    b[4] = -a[4] * c5 + a[6] * c2 - a[7] * c1;
    b[5] = a[0] * c5 - a[2] * c2 + a[3] * c1;
    b[6] = -a[12] * s5 + a[14] * s2 - a[15] * s1;
    b[7] = a[8] * s5 - a[10] * s2 + a[11] * s1;
    b[8] = a[4] * c4 - a[5] * c2 + a[7] * c0;
    b[9] = -a[0] * c4 + a[1] * c2 - a[3] * c0;
    b[10] = a[12] * s4 - a[13] * s2 + a[15] * s0;
    b[11] = -a[8] * s4 + a[9] * s2 - a[11] * s0;
    b[12] = -a[4] * c3 + a[5] * c1 - a[6] * c0;
    b[13] = a[0] * c3 - a[1] * c1 + a[2] * c0;
    b[14] = -a[12] * s3 + a[13] * s1 - a[14] * s0;
    b[15] = a[8] * s3 - a[9] * s1 + a[10] * s0;
    return r;
}
}  // namespace

float Matrix4::determinant() const {
    float det = 0.0f;
    // Builds the whole adjugate and drops it, so this costs nearly as much as an inverse.
    adjugate4(m, det);
    return det;
}

Matrix4 Matrix4::inverse() const {
    float det = 0.0f;
    Matrix4 adj = adjugate4(m, det);
    // A caller can recognise failure by comparing with zero(); used unchecked, the result sends
    // every point to the origin.
    if (std::fabs(det) <= SingularDeterminant) return zero();
    float inv = 1.0f / det;
    for (float& v : adj.m) v *= inv;
    return adj;
}

// Expects the projection already inverted. These five entries are the ones that are not zero for a
// centred perspective projection; an off-centre one has others, which are dropped here.
void projectionCoefficients(const Matrix4& inverse, float coefficients[5]) {
    coefficients[0] = inverse(0, 0);
    coefficients[1] = inverse(1, 1);
    coefficients[2] = inverse(2, 3);
    coefficients[3] = inverse(3, 2);
    coefficients[4] = inverse(3, 3);
}

}  // namespace greyfern
