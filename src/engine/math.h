/*
 * Value types and scalar helpers for scene geometry: vectors, colours, rectangles and a 2D affine
 * transform, with no shared state. Affine::Trs builds a transform from translation, rotation and
 * scale; operator* chains two of them, Point and Vector send coordinates through one, and Inverse
 * gives the way back. The Lerp functions leave t unclamped, so a t outside 0 to 1 extrapolates;
 * math::LerpClamped is the one that holds it in range.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // Exact comparison, component by component; for computed scalars math::Approximately allows for
  // rounding.
  constexpr bool operator==(const Vector2&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  Vector2 Normalized() const {
    float m = Magnitude();
    // A length of 1e-6 or less gives the zero vector instead of dividing by almost nothing, so a
    // caller can't count on unit length. (3, 4) has length 5 and becomes (0.6, 0.8).
    return m > 1e-6f ? Vector2{x / m, y / m} : Vector2{};
  }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
};

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  // Implicit, so a Vector2 can be passed where a Vector3 is expected; z becomes 0, and a trip
  // through xy() and back loses the old z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: mirrors the engine idiom

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr bool operator==(const Vector3&) const = default;

  constexpr Vector2 xy() const { return {x, y}; }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
};

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Tints channel by channel, alpha included: white leaves a colour unchanged, and channels above
  // 1 are not clamped.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

  static constexpr Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // 0xRRGGBB or 0xRRGGBBAA (when hasAlpha).
  static constexpr Color FromHex(unsigned int rgb, bool hasAlpha = false) {
    if (hasAlpha) {
      return {((rgb >> 24) & 0xFF) / 255.0f, ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
              (rgb & 0xFF) / 255.0f};
    }
    // The top byte is ignored here and alpha is 1: 0xFF8000 gives r = 1, g = 128/255 (about 0.5),
    // b = 0.
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr bool operator==(const Rect&) const = default;

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // The low edges are inside and the high edges outside, so two rectangles that share an edge
  // don't both claim a point on it: (0, 0, 10, 10) contains (0, 0) but not (10, 5).
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  // Strict comparisons, so touching is not overlapping: spans 0 to 10 and 10 to 20 do not overlap.
  constexpr bool Overlaps(const Rect& o) const { return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax(); }
  // The corners are not reordered: xmin above xmax gives a negative width, and such a rectangle
  // contains no point.
  static constexpr Rect MinMax(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

constexpr float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr float LerpClamped(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Equal ends return 0 rather than divide by zero. A falling range works too: a = 20, b = 10, v =
// 15 gives -5 / -10 = 0.5.
constexpr float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger value but never drops below 1e-6: about 0.001 near 1000,
  // and 1e-6 for values under 1.
  return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

}  // namespace math

// A 2D affine map for x and y (a 2x2 matrix and a translation) with z carried separately
// (scaled and offset), which is all the scene needs: rotations are about z only.
struct Affine {
  // The columns are where the x and y axes land, scale included; the defaults form the identity.
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;  // [m00 m01; m10 m11]
  float tx = 0, ty = 0;
  float zScale = 1, tz = 0;

  // Scale acts first, then rotation, then translation; a positive angle turns x towards y. With t
  // = (5, 0), 90 degrees and scale (2, 1), the point (1, 0) becomes (2, 0), then (0, 2), then (5,
  // 2), up to rounding.
  static Affine Trs(Vector3 t, float rotationDegrees, Vector3 s) {
    float r = rotationDegrees * math::kDeg2Rad;
    float c = std::cos(r), sn = std::sin(r);
    Affine a;
    a.m00 = c * s.x;
    a.m01 = -sn * s.y;
    a.m10 = sn * s.x;
    a.m11 = c * s.y;
    a.tx = t.x;
    a.ty = t.y;
    a.zScale = s.z;
    a.tz = t.z;
    return a;
  }
  Vector3 Point(Vector3 p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty, zScale * p.z + tz}; }
  // Leaves the translation out, for directions and offsets, which must not shift with the origin.
  Vector3 Vector(Vector3 v) const { return {m00 * v.x + m01 * v.y, m10 * v.x + m11 * v.y, zScale * v.z}; }
  // this * o: apply o first, then this.
  Affine operator*(const Affine& o) const {
    Affine r;
    r.m00 = m00 * o.m00 + m01 * o.m10;
    r.m01 = m00 * o.m01 + m01 * o.m11;
    r.m10 = m10 * o.m00 + m11 * o.m10;
    r.m11 = m10 * o.m01 + m11 * o.m11;
    // The inner translation passes through the outer matrix before the outer one is added: with
    // outer scale 2 and tx 5, an inner tx of 3 gives 2 * 3 + 5 = 11.
    r.tx = m00 * o.tx + m01 * o.ty + tx;
    r.ty = m10 * o.tx + m11 * o.ty + ty;
    r.zScale = zScale * o.zScale;
    r.tz = zScale * o.tz + tz;
    return r;
  }
  Affine Inverse() const {
    Affine r;
    float det = m00 * m11 - m01 * m10;
    // A flattened map, such as one with a zero x scale, has no inverse; holding the determinant at
    // 1e-12 with its sign kept avoids dividing by zero, but the result then no longer undoes the
    // map.
    if (std::fabs(det) < 1e-12f) det = det < 0 ? -1e-12f : 1e-12f;
    float inv = 1.0f / det;
    r.m00 = m11 * inv;
    r.m01 = -m01 * inv;
    r.m10 = -m10 * inv;
    r.m11 = m00 * inv;
    // Uses the inverted matrix entries, so they must be set first. For scale 2 and tx 6, m00 is
    // 0.5 and tx is -3: x = 10 goes back to 2, and 2 * 2 + 6 is 10 again.
    r.tx = -(r.m00 * tx + r.m01 * ty);
    r.ty = -(r.m10 * tx + r.m11 * ty);
    // A zero z scale inverts to 0, so each z then comes back as 0 instead of infinity.
    r.zScale = std::fabs(zScale) < 1e-12f ? 0.0f : 1.0f / zScale;
    r.tz = -tz * r.zScale;
    return r;
  }
};

}  // namespace engine
