/*
 * Does the arithmetic behind the float vectors and the 4x4 matrix. Matrices are built row by row
 * and joined by operator*, where the right-hand factor acts on a vector first. A point goes
 * through a matrix as a Vector4 with w = 1 and comes back divided by the resulting w. No state is
 * kept between calls, and lengths, divisors and indices are not checked, so callers must pass
 * usable ones.
 */
#include "engine/math/vecmath.h"

#include <cmath>
#include <utility>

// Vector3

Vector3::Vector3(const Vector4& p) : x(p.x / p.w), y(p.y / p.w), z(p.z / p.w) {}

Vector3& Vector3::operator=(const Vector3& v) {
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
}

// Any index other than 0 or 1 gives z.
float& Vector3::operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
const float& Vector3::operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

float Vector3::LengthSquared() const { return x * x + y * y + z * z; }
float Vector3::Length() const { return std::sqrt(LengthSquared()); }

// Needs a vector of non-zero length: for a zero vector the inverse is infinite and the components
// become NaN. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
Vector3& Vector3::Normalise() {
    float inv = 1.0f / Length();
    x *= inv;
    y *= inv;
    z *= inv;
    return *this;
}

// The order matters: x cross y gives +z, y cross x gives -z.
Vector3 Vector3::Cross(const Vector3& b) const {
    return Vector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
}

// Vector4

Vector4& Vector4::Set(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
    return *this;
}

Vector4& Vector4::operator=(const Vector4& v) { return Set(v.x, v.y, v.z, v.w); }

float& Vector4::operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
const float& Vector4::operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

// Matrix4

Matrix4::Matrix4(const Matrix4& m) {
    for (int i = 0; i < 4; i++) rows[i] = m.rows[i];
}

Matrix4::Matrix4(Vector4 r0, Vector4 r1, Vector4 r2, Vector4 r3) : rows{r0, r1, r2, r3} {}

Matrix4& Matrix4::operator=(const Matrix4& m) {
    for (int i = 0; i < 4; i++) rows[i] = m.rows[i];
    return *this;
}

Matrix4 Matrix4::Identity() {
    return Matrix4(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
}

Matrix4 Matrix4::Translation(const Vector3& t) {
    Matrix4 m = Identity();
    // Column 3 is multiplied by w, so a point with w = 1 moves by t while a direction with w = 0
    // stays as it is.
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    return m;
}

Matrix4 Matrix4::Scale(const Vector3& s) {
    return Matrix4(Vector4(s.x, 0, 0, 0), Vector4(0, s.y, 0, 0), Vector4(0, 0, s.z, 0), Vector4(0, 0, 0, 1));
}

// Turns by angle, in radians, about an axis through the origin. With the axis on +z and a quarter
// turn, co = 0, si = 1 and t = 1, so (1, 0, 0) goes to (0, 1, 0). The terms hold for a unit axis
// only, hence the normalising, which the caller sees in its own vector.
Matrix4 Matrix4::Rotation(Vector3& axis, float angle) {
    axis.Normalise();
    const float x = axis.x, y = axis.y, z = axis.z;
    const float co = std::cos(angle), si = std::sin(angle), t = 1.0f - co;
    return Matrix4(Vector4(t * x * x + co, t * x * y - si * z, t * x * z + si * y, 0),
                   Vector4(t * x * y + si * z, t * y * y + co, t * y * z - si * x, 0),
                   Vector4(t * x * z - si * y, t * y * z + si * x, t * z * z + co, 0),
                   Vector4(0, 0, 0, 1));
}

// Gauss-Jordan with partial pivoting; ties keep the upper row. A singular
// matrix is not detected (a zero pivot gives non-finite elements).
Matrix4 Matrix4::Inverse(const Matrix4& m) {
    Matrix4 w(m);
    // r gets every row step that w gets; once w is reduced to the identity, r is the inverse.
    Matrix4 r = Identity();
    for (int j = 0; j < 4; j++) {
        int p = j;
        for (int i = j + 1; i < 4; i++)
            if (std::fabs(w(i, j)) > std::fabs(w(p, j))) p = i;
        if (p != j) {
            std::swap(w.rows[p], w.rows[j]);
            std::swap(r.rows[p], r.rows[j]);
        }
        // Taken before the loop, which overwrites the pivot itself with 1 when k reaches j.
        const float inv = 1.0f / w(j, j);
        for (int k = 0; k < 4; k++) {
            r(j, k) *= inv;
            w(j, k) *= inv;
        }
        for (int i = 0; i < 4; i++) {
            if (i == j) continue;
            // Kept in a local because the update of w clears w(i, j) partway through the row.
            const float f = w(i, j);
            for (int k = 0; k < 4; k++) r(i, k) -= f * r(j, k);
            for (int k = 0; k < 4; k++) w(i, k) -= f * w(j, k);
        }
    }
    return r;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    // The sum goes into a separate matrix, so a = a * b does not read elements already replaced.
    Matrix4 c;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            float s = 0;
            for (int k = 0; k < 4; k++) s += a(i, k) * b(k, j);
            c(i, j) = s;
        }
    return c;
}

Vector4 operator*(const Matrix4& m, const Vector4& v) {
    Vector4 q;
    for (int i = 0; i < 4; i++) q[i] = m(i, 0) * v.x + m(i, 1) * v.y + m(i, 2) * v.z + m(i, 3) * v.w;
    return q;
}

// The division happens in the Vector3 constructor. With a matrix whose last row is (0, 0, 0, 1), w
// stays 1 and nothing changes; a result with w = 0 has no finite point.
Vector3 operator*(const Matrix4& m, const Vector3& p) { return Vector3(m * Vector4(p.x, p.y, p.z, 1.0f)); }
