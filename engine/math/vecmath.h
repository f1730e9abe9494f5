// Float vectors and a row-major 4x4 matrix that applies to column vectors
// (v' = M v, translation in column 3). Plain values: no heap, no virtuals.
#pragma once

struct Vector4;

struct Vector3 {
    float x, y, z;

    Vector3() = default;  // components unset
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit Vector3(const Vector4& p);  // divides by p.w
    Vector3(const Vector3&) = default;
    Vector3& operator=(const Vector3& v);

    float& operator[](int i);
    const float& operator[](int i) const;
    float LengthSquared() const;
    float Length() const;
    Vector3& Normalise();
    Vector3 Cross(const Vector3& b) const;  // this x b
};

struct Vector4 {
    float x, y, z, w;

    Vector4() = default;  // components unset
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4(const Vector4&) = default;
    Vector4& Set(float x_, float y_, float z_, float w_);
    Vector4& operator=(const Vector4& v);

    float& operator[](int i);
    const float& operator[](int i) const;
};

struct Matrix4 {
    Vector4 rows[4];  // element (i, j) is rows[i][j]

    Matrix4() = default;  // values unset
    Matrix4(const Matrix4& m);
    Matrix4(Vector4 r0, Vector4 r1, Vector4 r2, Vector4 r3);
    Matrix4& operator=(const Matrix4& m);

    float& operator()(int i, int j) { return rows[i][j]; }
    float operator()(int i, int j) const { return rows[i][j]; }

    static Matrix4 Identity();
    static Matrix4 Translation(const Vector3& t);
    static Matrix4 Scale(const Vector3& s);
    static Matrix4 Rotation(Vector3& axis, float angle);  // normalises axis in place
    static Matrix4 Inverse(const Matrix4& m);
};

static_assert(sizeof(Vector3) == 12);
static_assert(sizeof(Vector4) == 16);
static_assert(sizeof(Matrix4) == 64);

Matrix4 operator*(const Matrix4& a, const Matrix4& b);
Vector4 operator*(const Matrix4& m, const Vector4& v);
Vector3 operator*(const Matrix4& m, const Vector3& p);  // projective: (p, 1), then / w
