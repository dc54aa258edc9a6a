// Bessel functions of the first kind, the error function and integer
// arithmetic. Arguments and results are single precision; the polynomials are
// summed in double from single-precision powers of the argument, and a double
// result is rounded once to single.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "latx_math_general.h"

namespace latx_math_general {

namespace {

// Coefficients of the rational form P/Q in y = x^2 (|x| < 8) and of the
// asymptotic form in y = (8/|x|)^2 (|x| >= 8), with its phase shift.
struct BesselForms {
  double r1, r2, r3, r4, r5, r6;
  double s1, s2, s3, s4, s5;
  double p2, p3, p4, p5;
  double q1, q2, q3, q4, q5;
  float phase;
};

constexpr BesselForms J0{57568490574.0,  -13362590354.0, 651619640.7,     -11214424.18,   77392.33017,
                         -184.9052456,   57568490411.0,  1029532985.0,    9494680.718,    59272.64853,
                         267.8532712,    -0.001098628627, 2.734510407e-5, -2.073370639e-6, 2.093887211e-7,
                         -0.01562499995, 1.430488765e-4, -6.911147651e-6, 7.621095161e-7, -9.34945152e-8,
                         0.785398185f};

constexpr BesselForms J1{72362614232.0,  -7895059235.0,   242396853.1,    -2972611.439,   15704.4826,
                         -30.16036606,   144725228442.0,  2300535178.0,   18583304.74,    99447.43394,
                         376.9991397,    0.00183105,      -3.516396496e-5, 2.457520174e-6, -2.40337019e-7,
                         0.04687499995,  -2.002690873e-4, 8.449199096e-6, -8.8228987e-7,  1.05787412e-7,
                         2.35619450f};

double numerator(const BesselForms& c, double y) {
  return ((((c.r6 * y + c.r5) * y + c.r4) * y + c.r3) * y + c.r2) * y + c.r1;
}

double denominator(const BesselForms& c, double y) {
  return ((((y + c.s5) * y + c.s4) * y + c.s3) * y + c.s2) * y + c.s1;
}

// sqrt(2/(pi ax)) (cos(xx) A - z sin(xx) B) with xx = ax - phase.
double asymptotic(const BesselForms& c, float ax) {
  const float z = 8.0f / ax;
  const double y = z * z;
  const float xx = ax - c.phase;
  const double a = 1.0 + y * (c.p2 + y * (c.p3 + y * (c.p4 + y * c.p5)));
  const double b = c.q1 + y * (c.q2 + y * (c.q3 + y * (c.q4 + y * c.q5)));
  return std::sqrt(0.636619747f / ax) * (std::cos(xx) * a - (z * std::sin(xx)) * b);
}

// J(n) from J0 and J1 by the upward recurrence J(j+1) = (2j/x) J(j) - J(j-1).
float upward_recurrence(int n, float ax, float tox) {
  float bjm = bessj0(ax);
  float bj = bessj1(ax);
  for (int j = 1; j <= n - 1; ++j) {
    const float bjp = tox * bj * static_cast<float>(j) - bjm;
    bjm = bj;
    bj = bjp;
  }
  return bj;
}

// J(n) by Miller's downward recurrence from an even order m well above n,
// normalised by J0 + 2 (J2 + J4 + ...) = 1. Orders are counted in 64 bits so
// that no order overflows.
float downward_recurrence(int n, float tox) {
  constexpr float big = 1.0e10f, small = 1.0e-10f;
  const long long start = n + static_cast<long long>(std::sqrt(static_cast<float>(40LL * n)));
  const long long m = 2 * (start / 2);
  float value = 0.0f, sum = 0.0f, bjp = 0.0f, bj = 1.0f;
  bool add_to_sum = false;
  for (long long j = m; j >= 1; --j) {
    const float bjm = tox * bj * static_cast<float>(j) - bjp;
    bjp = bj;
    bj = bjm;
    if (std::abs(bj) > big) {
      bj *= small;
      bjp *= small;
      value *= small;
      sum *= small;
    }
    if (add_to_sum) sum += bj;
    add_to_sum = !add_to_sum;
    if (j == n) value = bjp;
  }
  sum = 2.0f * sum - bj;
  return value / sum;
}

unsigned magnitude(int a) { return a < 0 ? 0u - static_cast<unsigned>(a) : static_cast<unsigned>(a); }

}  // namespace

float bessj0(float x) {
  const float ax = std::abs(x);
  if (ax < 1.0e-5f) return 1.0f;
  if (ax < 8.0f) {
    const double y = x * x;
    return static_cast<float>(numerator(J0, y) / denominator(J0, y));
  }
  return static_cast<float>(asymptotic(J0, ax));
}

float bessj1(float x) {
  const float ax = std::abs(x);
  if (ax < 1.0e-5f) return 0.0f;
  if (ax < 8.0f) {
    const double y = x * x;
    return static_cast<float>(static_cast<double>(x) * numerator(J1, y) / denominator(J1, y));
  }
  const float value = static_cast<float>(asymptotic(J1, ax));
  return x < 0.0f ? -value : value;
}

float bessj(int n, float x) {
  if (n == 0) return bessj0(x);
  if (n == 1) return bessj1(x);
  const float ax = std::abs(x);
  if (ax == 0.0f) return 0.0f;
  const float tox = 2.0f / ax;
  const float value = ax > static_cast<float>(n) ? upward_recurrence(n, ax, tox) : downward_recurrence(n, tox);
  return x < 0.0f && n % 2 != 0 ? -value : value;
}

// Rational approximations on |x| <= 0.5, 0.5 < |x| <= 4 and 4 < |x| < 5.8;
// beyond, erf is 1 in single precision. NaN stays NaN.
float erf(float x) {
  if (std::isnan(x)) return x;
  const float ax = std::abs(x);
  if (ax <= 0.5f) {
    const double t = x * x;
    const float top = static_cast<float>(
        (((7.7105849500132e-5 * t - 0.00133733772997339) * t + 0.0323076579225834) * t + 0.0479137145607681) * t +
        1.128379167095513);
    const float bot =
        static_cast<float>(((0.00301048631703895 * t + 0.0538971687740286) * t + 0.375795757275549) * t + 1.0);
    return x * (top / bot);
  }
  float value = 1.0f;
  if (ax <= 4.0f) {
    const float e = std::exp(-(x * x));
    const double a = ax;
    const float top = static_cast<float>(
        ((((((-1.36864857382717e-7 * a + 0.564195517478974) * a + 7.21175825088309) * a + 43.1622272220567) * a +
           152.98928504694) * a + 339.320816734344) * a + 451.918953711873) * a + 300.459261020162);
    const float bot = static_cast<float>(
        ((((((a + 12.7827273196294) * a + 77.0001529352295) * a + 277.585444743988) * a + 638.980264465631) * a +
          931.35409485061) * a + 790.950925327898) * a + 300.459260956983);
    value = 1.0f - e * top / bot;
  } else if (ax < 5.8f) {
    const float x2 = x * x;
    const double t = 1.0f / x2;
    const float e = std::exp(-x2);
    const float top = static_cast<float>(
        (((2.10144126479064 * t + 26.2370141675169) * t + 21.3688200555087) * t + 4.6580782871847) * t +
        0.282094791773523);
    const float bot = static_cast<float>(
        (((94.153775055546 * t + 187.11481179959) * t + 99.0191814623914) * t + 18.0124575948747) * t + 1.0);
    const float w = (0.564189613f - top / (x2 * bot)) / ax;
    value = 1.0f - e * w;
  }
  return x < 0.0f ? -value : value;
}

// The product is formed modulo 2^32; from 34! on it is 0 there, where the
// loop stops.
int factorial(int n) {
  const unsigned m = magnitude(n);
  std::uint32_t product = 1;
  for (unsigned k = 2; k <= m && product != 0; ++k) product *= k;
  return static_cast<int>(product);
}

int pgcd(int a, int b) {
  unsigned u = std::max(magnitude(a), magnitude(b));
  unsigned v = std::min(magnitude(a), magnitude(b));
  while (v != 0) {
    const unsigned m = u % v;
    u = v;
    v = m;
  }
  return static_cast<int>(u);
}

// Trial division: every factor i that divides u or v enters the multiple once
// and is divided out of each that it divides. A multiple beyond the 32-bit
// range wraps.
int ppcm(int a, int b) {
  int u = std::max(a, b);
  int v = std::min(a, b);
  if (v <= 1) return u;
  long long multiple = 1;
  for (int i = 2; u != 1 || v != 1; ++i)
    while (u % i == 0 || v % i == 0) {
      multiple *= i;
      if (u % i == 0) u /= i;
      if (v % i == 0) v /= i;
    }
  return static_cast<int>(multiple);
}

}  // namespace latx_math_general
