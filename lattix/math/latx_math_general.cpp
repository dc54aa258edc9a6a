// Degree trigonometry and the polar angle of a plane vector.
//
// Each routine is written once as a template over the real kind T. The
// single-precision members apply the 32-bit library function where the inverse
// functions need one, and otherwise widen to double, compute and round once to
// T; for T = double the roundings are no-ops.
#include <cmath>

#include "latx_math_general.h"

namespace latx_math_general {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double HALF_PI = 1.5707963267948966;

template <class T>
T acosd_t(T x) {
  if (std::abs(x) > T(1)) return x > T(0) ? T(0) : T(180);
  return static_cast<T>(RTD * static_cast<double>(std::acos(x)));
}

template <class T>
T asind_t(T x) {
  if (std::abs(x) > T(1)) return x > T(0) ? T(90) : T(-90);
  return static_cast<T>(RTD * static_cast<double>(std::asin(x)));
}

template <class T>
T atand_t(T x) {
  return static_cast<T>(RTD * static_cast<double>(std::atan(x)));
}

template <class T>
T atan2d_t(T y, T x) {
  return static_cast<T>(RTD * static_cast<double>(std::atan2(y, x)));
}

// The arc tangent from the smaller of |x|, |y| over the larger, folded into
// the quadrant of (x, y); components both below 1.0e-5 give 0.
template <class T>
void rtan_t(T y, T x, T& ang, const char* deg) {
  constexpr T small = static_cast<T>(1.0e-5f);
  const T ax = std::abs(x);
  const T ay = std::abs(y);
  T t;
  if (ax < small) {
    if (ay < small) {
      ang = T(0);
      return;
    }
    t = static_cast<T>(HALF_PI);
  } else if (ax > ay) {
    t = std::atan(ay / ax);
    if (x < T(0)) t = static_cast<T>(PI - t);
  } else {
    t = static_cast<T>(HALF_PI - std::atan(ax / ay));
    if (x < T(0)) t = static_cast<T>(PI - t);
  }
  if (y < T(0)) t = -t;
  ang = deg ? static_cast<T>(RTD * t) : t;
}

}  // namespace

double acosd_dp(double x) { return acosd_t(x); }
float acosd_sp(float x) { return acosd_t(x); }
double asind_dp(double x) { return asind_t(x); }
float asind_sp(float x) { return asind_t(x); }
double atand_dp(double x) { return atand_t(x); }
float atand_sp(float x) { return atand_t(x); }
double atan2d_dp(double y, double x) { return atan2d_t(y, x); }
float atan2d_sp(float y, float x) { return atan2d_t(y, x); }

double cosd_dp(double angle) { return std::cos(DTR * angle); }
float cosd_sp(float angle) { return static_cast<float>(cosd_dp(angle)); }
double sind_dp(double angle) { return std::sin(DTR * angle); }
float sind_sp(float angle) { return static_cast<float>(sind_dp(angle)); }
double tand_dp(double angle) { return std::tan(DTR * angle); }
float tand_sp(float angle) { return static_cast<float>(tand_dp(angle)); }

void rtan_dp(double y, double x, double& ang, const char* deg) { rtan_t(y, x, ang, deg); }
void rtan_sp(float y, float x, float& ang, const char* deg) { rtan_t(y, x, ang, deg); }

}  // namespace latx_math_general
