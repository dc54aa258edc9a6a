// Anisotropic strain, size and shift of the peaks of a phase.
#include "microstructure.h"

#include <algorithm>
#include <cmath>

#include "control_model.h"
#include "latx_crystal_metrics.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "work_arrays.h"

namespace microstructure {

namespace {

namespace cm = control_model;

constexpr double deg = 3.14159265358979 / 180.0;

// Nearest integer, halves away from zero.
int nint(float x) { return static_cast<int>(std::lround(x)); }
// Gives -1, 0 or 1; Size_Broadening compares these signs with the sign codes of its conditions.
int sign3(int v) { return (v > 0) - (v < 0); }

// The scalar product t of (h, k, l) and the axis u formed with Q, and cos^2 of
// their angle t^2/(M |u|^2); the axis is (u1, u2, u3, |u|^2).
float axis_cos2(const latx::barray1<float>& u, float h, float k, float l, float M, const mat3<float>& Q) {
  // The off-diagonal elements of Q already hold the factor 2 of the quadratic form, hence the 0.5
  // on each mixed term. With a unit Q, (1, 1, 0) and the axis (1, 0, 0, 1) give t = 1, M = 2 and
  // cos^2 = 0.5. Both M and u(4) must be nonzero. Rounding can carry the quotient slightly above
  // 1, which callers that take 1 - cos^2 have to allow for.
  const float t = Q(1, 1) * h * u(1) + Q(2, 2) * k * u(2) + Q(3, 3) * l * u(3) + 0.5f * Q(1, 2) * (h * u(2) + k * u(1)) +
                  0.5f * Q(1, 3) * (h * u(3) + l * u(1)) + 0.5f * Q(2, 3) * (k * u(3) + l * u(2));
  return t * t / (M * u(4));
}

// ------------------------------------------------------------- harmonics

struct Direction {
  float x, y, z;
};

// The harmonics below expect a unit vector with z as the polar axis. This one is 1 at the pole and
// -0.5 on the equator.
float Y20(const Direction& d) { return (3 * d.z * d.z - 1) / 2; }
float Y21p(const Direction& d) { return 2 * d.x * d.z; }
float Y21m(const Direction& d) { return 2 * d.y * d.z; }
float Y22p(const Direction& d) { return d.x * d.x - d.y * d.y; }
float Y22m(const Direction& d) { return 2 * d.x * d.y; }
float Y40(const Direction& d) {
  const float z2 = d.z * d.z;
  return (35 * z2 * z2 - 30 * z2 + 3) / 8;
}
// The factor scales the largest magnitude to 1: at z^2 = 4/7 and y = 0 the product is (3/7) * 3 =
// 9/7, and 0.77778 is 7/9. Strain_Bound and Size_Bound rely on this scaling, so a harmonic with
// another one would break their limits.
float Y42p(const Direction& d) { return 0.77778f * (d.x * d.x - d.y * d.y) * (7 * d.z * d.z - 1); }
float Y42m(const Direction& d) { return 0.77778f * 2 * d.x * d.y * (7 * d.z * d.z - 1); }
// Scaled to a maximum of 1 as well: at z = 0.5 and y = 0, x^3 z is 0.3248, and 3.0792 times that
// is 1.
float Y43p(const Direction& d) { return 3.0792f * d.x * (d.x * d.x - 3 * d.y * d.y) * d.z; }
float Y43m(const Direction& d) { return 3.0792f * d.y * (3 * d.x * d.x - d.y * d.y) * d.z; }
float Y44p(const Direction& d) {
  const float x2 = d.x * d.x, y2 = d.y * d.y;
  return x2 * x2 - 6 * x2 * y2 + y2 * y2;
}
float Y44m(const Direction& d) { return 4 * d.x * d.y * (d.x * d.x - d.y * d.y); }
float Y60(const Direction& d) {
  const float z2 = d.z * d.z;
  return (231 * z2 * z2 * z2 - 315 * z2 * z2 + 105 * z2 - 5) / 16;
}
float Y63m(const Direction& d) { return 1.41685f * d.y * (3 * d.x * d.x - d.y * d.y) * (11 * d.z * d.z - 3) * d.z; }
float Y64p(const Direction& d) { return 0.81675f * Y44p(d) * (11 * d.z * d.z - 1); }
float Y64m(const Direction& d) { return 0.81675f * Y44m(d) * (11 * d.z * d.z - 1); }
float Y66p(const Direction& d) {
  const float x2 = d.x * d.x, y2 = d.y * d.y;
  return (x2 - y2) * (x2 * x2 - 14 * x2 * y2 + y2 * y2);
}
float Y66m(const Direction& d) {
  const float x2 = d.x * d.x, y2 = d.y * d.y;
  return 2 * d.x * d.y * (3 * x2 * x2 + 3 * y2 * y2 - 10 * x2 * y2);
}
float K41(const Direction& d) {
  // Cubic form equal to 1 along a cube axis and to 2.5/3 - 1.5 = -0.667 along a body diagonal.
  return 2.5f * (std::pow(d.x, 4.0f) + std::pow(d.y, 4.0f) + std::pow(d.z, 4.0f)) - 1.5f;
}
float K61(const Direction& d) {
  const float s6 = std::pow(d.x, 6.0f) + std::pow(d.y, 6.0f) + std::pow(d.z, 6.0f);
  const float s4 = std::pow(d.x, 4.0f) + std::pow(d.y, 4.0f) + std::pow(d.z, 4.0f);
  // Here the body diagonal gives the value 1 (s6 = 1/9, s4 = 1/3), while a cube axis gives 0.5625.
  return 21.65625f * s6 + 8.4375f - 29.53125f * s4;
}
float K62(const Direction& d) {
  const float x2 = d.x * d.x, y2 = d.y * d.y, z2 = d.z * d.z;
  // Exchanging two coordinates changes the sign, so the form vanishes where two squares are equal.
  // That is why Harmonic_Set has it for set 13 but not for set 14, whose forms are unchanged by
  // such an exchange.
  return 10.392304f * ((x2 * x2 - z2 * z2) * y2 + (z2 * z2 - y2 * y2) * x2 + (y2 * y2 - x2 * x2) * z2);
}
float K81(const Direction& d) {
  const float s8 = std::pow(d.x, 8.0f) + std::pow(d.y, 8.0f) + std::pow(d.z, 8.0f);
  const float s6 = std::pow(d.x, 6.0f) + std::pow(d.y, 6.0f) + std::pow(d.z, 6.0f);
  const float s4 = std::pow(d.x, 4.0f) + std::pow(d.y, 4.0f) + std::pow(d.z, 4.0f);
  return (97.5f * s8 - 17.5f - 182.0f * s6 + 105.0f * s4) / 3.0f;
}

// The Laue class of a harmonic size model; 0 for none.
int size_set_class(int model) {
  // Each model from 15 to 22 has an entry, the same range that Size_Broadening and Size_Bound send
  // to the harmonics. The order is irregular, so a class cannot be computed from the model number.
  switch (model) {
    case 22: return 1;
    case 15: return 2;
    case 18: return 3;
    case 21: return 4;
    case 20: return 8;
    case 16: return 9;
    case 19: return 11;
    case 17: return 13;
    default: return 0;
  }
}

// The unit direction of (h, k, l) in the phase's Cartesian frame; for the
// size models 19, 20 and 21 from the quadratic form.
Direction reflection_direction(int phase, int size_model, float h, float k, float l, float M, const mat3<float>& Q) {
  // M is the squared length of the reciprocal vector, so multiplying by 1/sqrt(M) gives a unit
  // vector; M must be positive.
  const float r = 1.0f / std::sqrt(M);
  // Resolves reciprocal axes 60 degrees apart onto x and y. For (1, 1, 0) with Q(1,1) = Q(2,2) = 1
  // the components before scaling are 1.5 and 0.866, whose squares sum to 3 = h^2 + hk + k^2.
  if (size_model == 19 || size_model == 20)
    return {std::sqrt(Q(1, 1)) * (h + k / 2) * r, std::sqrt(Q(2, 2)) * 0.8660254f * k * r, std::sqrt(Q(3, 3)) * l * r};
  if (size_model == 21) return {std::sqrt(Q(1, 1)) * h * r, std::sqrt(Q(2, 2)) * k * r, std::sqrt(Q(3, 3)) * l * r};
  const latx_math_3d::vec3<float> v =
      latx_crystal_metrics::cart_vector("r", {h, k, l}, cm::Cells.Phase_Cell(phase));
  return {v[0] * r, v[1] * r, v[2] * r};
}

// Conversion constant G of the strain by the pattern's scattering variable.
float strain_conversion(int p) {
  switch (cm::Patterns(p).Uni) {
    case 0: return 1.8203743e-4f;
    case 1: return 2.5e-9f * cm::Patterns(p).Dtt1_Eff * cm::Patterns(p).Dtt1_Eff;
    case 2: return 1.0e-8f * cm::Patterns(p).Dtt1_Eff;
    // For another scattering variable the factor is 0, and with it the terms and derivatives that
    // STRAIN multiplies by G.
    default: return 0.0f;
  }
}

// Quartic strain forms: the monomials of Laue code code at (h, k, l); their number, 0 for none.
int quartic_monomials(int code, float h, float k, float l, std::array<float, 15>& m) {
  // The order of the monomials in each list is the order of the parameter slots, since STRAIN and
  // Anisotropic_Shift multiply slot by slot; reordering a list would reassign the user's
  // coefficients. Elements past the returned count become zero on assignment, and an unknown code
  // leaves m as it was.
  const float h2 = h * h, k2 = k * k, l2 = l * l, p = h2 + h * k + k2;
  switch (code) {
    case 1:
      m = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h2 * k * l, h * k2 * l, h * k * l2,
           h2 * h * k, h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
      return 15;
    case 2: m = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l, h * l2 * l}; return 9;
    // Code -2 differs from code 2 in its last three monomials, which mix h and k where code 2
    // mixes h and l.
    case -2: m = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k * l2, h2 * h * k, h * k2 * k}; return 9;
    case 3: m = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2}; return 6;
    case 4:
    case 5: m = {h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2}; return 4;
    case 6:
    case 7: m = {p * p, l2 * l2, p * l2, (h2 * k - h * k2 + h2 * h / 1.5f) * l}; return 4;
    case 8: case 9: case 10: case 11: case 12: m = {p * p, l2 * l2, p * l2}; return 3;
    case 13:
    case 14: m = {h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2}; return 2;
    default: return 0;
  }
}

// The spread of the cell parameters: (G/M^2) [sum (s_i d_i)^2 + 2 sum sin(phi_ij) (s_i d_i)(s_j d_j)].
void cell_spread(int phase, int p, float h, float k, float l, float M, float G, const latx::barray1<float>& S,
                 float& result, Micro_Derivatives* der) {
  const latx::barray1<float>& cell = cm::Phase_Patterns(phase, p).Cell_Par;
  const double a = cell(1), b = cell(2), c = cell(3), beta = cell(5) * deg;
  // Each d below is the derivative of M with respect to one cell parameter, and S holds the spread
  // of that parameter. Dividing by M^2 makes the result a squared relative spread, scaled by G.
  const double f = G / (static_cast<double>(M) * M);
  const int laue = cm::Phases(phase).Laue;
  if (laue >= 6 && laue <= 12) {
    const double pp = h * h + h * k + k * k;
    // From M = 4(h^2 + hk + k^2)/(3a^2) + l^2/c^2. For (1, 0, 0) and a = 2, da is -8/24 = -0.333.
    const double da = -8.0 * pp / (3.0 * a * a * a), dc = -2.0 * l * l / (c * c * c);
    // In this branch slot 20 holds the angle that couples a and c, in degrees, whereas the general
    // branch below reads it as the spread of c.
    const double sa = S(18) * da, sc = S(19) * dc, sphi = std::sin(S(20) * deg), cphi = std::cos(S(20) * deg);
    result = static_cast<float>(f * (sa * sa + sc * sc + 2 * sphi * sa * sc));
    if (der) {
      (*der)[0] = static_cast<float>(2 * f * da * (sa + sphi * sc));
      (*der)[1] = static_cast<float>(2 * f * dc * (sc + sphi * sa));
      (*der)[2] = static_cast<float>(2 * f * cphi * deg * sa * sc);
    }
    return;
  }
  const double sb = std::sin(beta), cb = std::cos(beta), s2 = sb * sb;
  // Derivatives for a cell whose one free angle is beta, in the order a, b, c, beta. The last is
  // multiplied by deg so that the spread in slot 21 is in degrees. Beta must not be 0 or 180
  // degrees, as its sine and tangent are divisors.
  const double d[4] = {(-2.0 * h * h / (a * a * a) + 2.0 * h * l * cb / (a * a * c)) / s2, -2.0 * k * k / (b * b * b),
                       (-2.0 * l * l / (c * c * c) + 2.0 * h * l * cb / (a * c * c)) / s2,
                       (2.0 * (k * k / (b * b) - M) / std::tan(beta) + 2.0 * h * l / (a * c * sb)) * deg};
  double sd[4];
  for (int i = 0; i < 4; ++i) sd[i] = S(18 + i) * d[i];
  static constexpr int pair[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  double sum = sd[0] * sd[0] + sd[1] * sd[1] + sd[2] * sd[2] + sd[3] * sd[3];
  double cross[4] = {0, 0, 0, 0};
  for (int q = 0; q < 6; ++q) {
    // The sine of the angle acts as a correlation coefficient and so stays between -1 and 1
    // whatever value is refined. With all six angles at 90 degrees the sum becomes the square of
    // sd[0] + sd[1] + sd[2] + sd[3]; at 0 the cross terms vanish.
    const double phi = S(22 + q) * deg, sp = std::sin(phi);
    const int i = pair[q][0], j = pair[q][1];
    sum += 2 * sp * sd[i] * sd[j];
    // cross[i] gathers the coupling of parameter i with the other three for the derivatives after
    // the loop, which therefore cannot be formed inside it.
    cross[i] += sp * sd[j];
    cross[j] += sp * sd[i];
    // Derivatives 0 to 3 belong to the spreads and 4 to 9 to the six angles, in the order of pair.
    // The factor deg makes the latter derivatives per degree.
    if (der) (*der)[4 + q] = static_cast<float>(2 * f * std::cos(phi) * deg * sd[i] * sd[j]);
  }
  result = static_cast<float>(f * sum);
  if (der)
    for (int i = 0; i < 4; ++i) (*der)[i] = static_cast<float>(2 * f * d[i] * (sd[i] + cross[i]));
}

// Size conversion B by the pattern's scattering variable.
float size_conversion(int p, int wavelength) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  switch (pat.Uni) {
    // A wavelength index of 2 selects the second wavelength; every other value selects the first.
    case 0: return 0.036475625f * pat.Lambda(wavelength == 2 ? 2 : 1);
    case 1: return 0.00063661975f * pat.Dtt1_Eff;
    case 2: return 0.00063661975f * pat.Glb_Par(2);
    default: return 0.0f;
  }
}

// Comparing with 0 and not with 1 keeps negative odd indices right, since -3 % 2 is -1 in C++.
bool odd(int v) { return v % 2 != 0; }

// Whether the class of size model m (2..14, -14) holds the reflection.
bool in_size_class(int m, int ih, int ik, int il, int ihkl) {
  switch (m) {
    case 2: return ih == 0 && ik == 0 && il != 0;
    case 3: return ih == 0 && ik != 0 && il == 0;
    case 4: return ih != 0 && ik == 0 && il == 0;
    case 5: return ih != 0 && ik != 0 && il == 0;
    case 6: return ih != 0 && ik == 0 && il != 0;
    case 7: return ih == 0 && ik != 0 && il != 0;
    // Depends on the value the caller looked up in IHKL and not on the indices; the caller passes
    // 0 when that array is not allocated.
    case 8: return ihkl != 0;
    case 9: return odd(ih) && odd(ik);
    case 10: return !odd(ih + il) && ik == 0;
    case 11: return ih != ik;
    case 12: return odd(ih);
    case 13: return !odd(ih) && odd(ik);
    case 14: return (odd(ih) || odd(ik)) && odd(il);
    case -14: {
      const int n_odd = odd(ih) + odd(ik) + odd(il);
      // Holds for indices of mixed parity: (2, 1, 0) belongs to the class, while (1, 1, 1) and (2,
      // 0, 0) do not.
      return n_odd != 0 && n_odd != 3;
    }
    default: return false;
  }
}

// Whether N - n5 is a multiple of n4; a zero n4 never holds.
bool multiple_of(int N, int n4, int n5) { return n4 != 0 && (N - n5) % n4 == 0; }

// Shift forms of the Laue classes: the quadratic monomials (slots 64..) and the quartic (slots 70..).
bool shift_monomials(int model, float h, float k, float l, std::array<float, 6>& q2, int& n2,
                     std::array<float, 15>& q4, int& n4) {
  const float h2 = h * h, k2 = k * k, l2 = l * l, p = h2 + h * k + k2;
  switch (model) {
    case 101: q2 = {h2, k2, l2, k * l, h * l, h * k}; n2 = 6; break;
    case 102: q2 = {h2, k2, l2, h * l}; n2 = 4; break;
    case -102: q2 = {h2, k2, l2, h * k}; n2 = 4; break;
    case 103: q2 = {h2, k2, l2}; n2 = 3; break;
    case 104: case 105: q2 = {h2 + k2, l2}; n2 = 2; break;
    case 106: case 107: case 108: case 109: case 110: case 111: case 112: q2 = {p, l2}; n2 = 2; break;
    case 113: case 114: q2 = {h2 + k2 + l2 + h * k + h * l + k * l}; n2 = 1; break;
    default: return false;
  }
  // Model 103 uses the quartic forms of code 3. Model -102 needs its own case because subtracting
  // 100 would give -202.
  const int laue = model == -102 ? -2 : model - 100;
  n4 = quartic_monomials(laue, h, k, l, q4);
  return true;
}

}  // namespace

int Harmonic_Set(int code, bool size, float x, float y, float z, std::array<float, 9>& v) {
  int set = code;
  // Strain passes a Laue code directly, whereas size passes a model number that is translated
  // first. An unlisted model becomes set 0, for which the function returns 0 and leaves v
  // untouched.
  if (size) set = size_set_class(code);
  Direction d{x, y, z};
  if (set == 2) d = {z, x, y};  // 2/m with unique axis b: y is the polar axis
  switch (set) {
    // The leading 1 of each set is the isotropic term, so the first coefficient is the part that
    // does not depend on direction. Position in the list fixes the parameter slot, and the longest
    // set fills all nine elements.
    case 1: v = {1, Y20(d), Y21p(d), Y21m(d), Y22p(d), Y22m(d)}; return 6;
    case 2:
    case -2: v = {1, Y20(d), Y22p(d), Y22m(d), Y40(d), Y42p(d), Y42m(d), Y44p(d), Y44m(d)}; return 9;
    case 3: v = {1, Y20(d), Y22p(d), Y40(d), Y42p(d), Y44p(d)}; return 6;
    case 4: v = {1, Y20(d), Y40(d), Y44p(d), Y44m(d), Y60(d), Y64p(d), Y64m(d)}; return 8;
    case 5: v = {1, Y20(d), Y40(d), Y44p(d), Y60(d), Y64p(d)}; return 6;
    case 6:
    case 8: v = {1, Y20(d), Y40(d), Y43p(d), Y43m(d)}; return 5;
    case 7: case 9: case 10: v = {1, Y20(d), Y40(d), Y43m(d), Y60(d), Y63m(d), Y66p(d)}; return 7;
    case 11: v = {1, Y20(d), Y40(d), Y60(d), Y66p(d), Y66m(d)}; return 6;
    case 12: v = {1, Y20(d), Y40(d), Y60(d), Y66p(d)}; return 5;
    case 13: v = {1, K41(d), K61(d), K62(d), K81(d)}; return 5;
    case 14: v = {1, K41(d), K61(d), K81(d)}; return 4;
    default: return 0;
  }
}

// The phase's Str picks the form: 0 the numbered models, 4 the squared harmonic sum, 1 the quartic
// form, and any other value the spread of the cell parameters. der may be null; otherwise it
// receives the derivatives of result with respect to s(1), s(2) and so on. Strain_Bound follows
// the same branches, so a change to a model here needs its counterpart there.
void STRAIN(int pattern, int reflection, float h, float k, float l, int phase, float& result, float M,
            const mat3<float>& Q, Micro_Derivatives* der) {
  const float G = strain_conversion(pattern);
  if (reflection > run_dimensions::MaxREFLX) {
    run_messages::Stop_Warning("  Too many reflections passed to STRAIN!", 1);
    return;
  }
  // Clearing der first means that a model only has to write the slots it uses, and that parameters
  // without influence get derivative 0.
  if (der) der->fill(0.0f);
  result = 0.0f;
  const cm::Phase_Type& ph = cm::Phases(phase);
  const latx::barray1<float>& S = cm::Phase_Patterns(phase, pattern).Prof_Par;
  // s(1) is profile slot 18. The companion put also counts from 1 and stores into element i - 1.
  auto s = [&](int i) { return S(17 + i); };
  auto put = [&](int i, float v) {
    if (der) (*der)[i - 1] = v;
  };
  if (ph.Str == 0) {
    const float a = cm::Phase_Patterns(phase, pattern).Cell_Par(1), b = cm::Phase_Patterns(phase, pattern).Cell_Par(2),
                c = cm::Phase_Patterns(phase, pattern).Cell_Par(3);
    const float gamma = cm::Phase_Patterns(phase, pattern).Cell_Par(6) * static_cast<float>(deg);
    const float x = h / a, y = k / b, z = l / c, x2 = x * x, y2 = y * y, z2 = z * z;
    const float M2 = M * M, h2 = h * h, k2 = k * k, l2 = l * l;
    switch (ph.Strain_Model) {
      case 1: case 2: case 3: {
        float u = 0.0f;
        // Reflections with |h| = |k| get no broadening from model 1. For (2, 1, 0) with M = 5/a^2,
        // u is 2 * 3 / 5 = 1.2.
        if (ph.Strain_Model == 1) u = 2.0f * std::abs(h2 - k2) / (a * a * M);
        else if (ph.Strain_Model == 2) u = 2.0f * h2 / (a * a * M);
        else {
          const float cg = std::cos(gamma / 2);
          u = (h + k) * (h + k) / (2.0f * M * a * a * cg * cg);
        }
        // The parameter enters squared, so its sign has no effect on the width, and the derivative
        // is 0 when the parameter itself is 0. A refinement started from 0 therefore gets no
        // gradient from this term.
        result = G * s(1) * s(1) * u * u;
        put(1, 2 * G * s(1) * u * u);
        break;
      }
      case 4: {
        // v and w measure the reflection along the two diagonals of the ab plane, each with its
        // own parameter and no coupling. When h = k, w is 0 and only s(1) contributes.
        const float v = (h + k) / (a * std::cos(gamma / 2)), w = (h - k) / (b * std::sin(gamma / 2));
        const float v4 = v * v * v * v, w4 = w * w * w * w;
        result = G * (s(1) * s(1) * v4 + s(2) * s(2) * w4) / (16 * M2);
        put(1, 2 * G * s(1) * v4 / (16 * M2));
        put(2, 2 * G * s(2) * w4 / (16 * M2));
        break;
      }
      case 5: {
        const float f = 4 * G / M2;
        // s(3) correlates the two strains: at 1 the bracket is (s(1) x^2 + s(2) y^2)^2, at -1 the
        // square of the difference, and at 0 the two simply add.
        result = f * (s(1) * s(1) * x2 * x2 + 2 * s(1) * s(2) * s(3) * x2 * y2 + s(2) * s(2) * y2 * y2);
        put(1, f * (2 * s(1) * x2 * x2 + 2 * s(2) * s(3) * x2 * y2));
        put(2, f * (2 * s(1) * s(3) * x2 * y2 + 2 * s(2) * y2 * y2));
        put(3, f * 2 * s(1) * s(2) * x2 * y2);
        break;
      }
      case 6: {
        const float f = 4 * G / M2;
        result = f * (s(1) * s(1) * x2 * x2 + s(2) * s(2) * y2 * y2 + s(3) * s(3) * z2 * z2 -
                      2 * s(1) * s(2) * x2 * y2 + 2 * s(1) * s(3) * x2 * z2);
        put(1, f * (2 * s(1) * x2 * x2 - 2 * s(2) * x2 * y2 + 2 * s(3) * x2 * z2));
        put(2, f * (2 * s(2) * y2 * y2 - 2 * s(1) * x2 * y2));
        put(3, f * (2 * s(3) * z2 * z2 + 2 * s(1) * x2 * z2));
        break;
      }
      case 7: {
        const float c2 = axis_cos2(ph.Strain_Axis, h, k, l, M, Q);
        // c2 is already a squared cosine, so the width follows its fourth power: the full value
        // along the axis, a quarter of it at 45 degrees and none at right angles.
        result = G * s(1) * s(1) * c2 * c2;
        put(1, 2 * G * s(1) * c2 * c2);
        break;
      }
      case 8: {
        const float p = h2 + h * k + k2, f = G / M2;
        // The same correlated pair as in model 5, here between the basal term p and l^2, with s(3)
        // as the correlation.
        result = f * (s(1) * s(1) * p * p + 2 * s(1) * s(2) * s(3) * p * l2 + s(2) * s(2) * l2 * l2);
        put(1, f * (2 * s(1) * p * p + 2 * s(2) * s(3) * p * l2));
        put(2, f * (2 * s(1) * s(3) * p * l2 + 2 * s(2) * l2 * l2));
        put(3, f * 2 * s(1) * s(2) * p * l2);
        break;
      }
      case 9: {
        const float N = (h2 + k2 + l2) * (h2 + k2 + l2);
        const float T = k2 * l2 / N + h2 * k2;
        result = s(1) + s(2) * l2 * l2 / N + s(3) * T + s(4) * h2 * k2 / N;
        put(1, 1.0f), put(2, l2 * l2 / N), put(3, T), put(4, h2 * k2 / N);
        break;
      }
      case 10: {
        const float f = G / M2, H4 = h2 * h2, K4 = k2 * k2, L4 = l2 * l2;
        // s(4), s(5) and s(6) couple the pairs (1, 2), (1, 3) and (2, 3) of the three axial
        // strains. With all three at 1 the bracket is the square of s(1) h^2 + s(2) k^2 + s(3)
        // l^2.
        result = f * (s(1) * s(1) * H4 + s(2) * s(2) * K4 + s(3) * s(3) * L4 + 2 * s(1) * s(2) * s(4) * h2 * k2 +
                      2 * s(1) * s(3) * s(5) * h2 * l2 + 2 * s(2) * s(3) * s(6) * k2 * l2);
        put(1, f * (2 * s(1) * H4 + 2 * s(2) * s(4) * h2 * k2 + 2 * s(3) * s(5) * h2 * l2));
        put(2, f * (2 * s(2) * K4 + 2 * s(1) * s(4) * h2 * k2 + 2 * s(3) * s(6) * k2 * l2));
        put(3, f * (2 * s(3) * L4 + 2 * s(1) * s(5) * h2 * l2 + 2 * s(2) * s(6) * k2 * l2));
        put(4, f * 2 * s(1) * s(2) * h2 * k2);
        put(5, f * 2 * s(1) * s(3) * h2 * l2);
        put(6, f * 2 * s(2) * s(3) * k2 * l2);
        break;
      }
      case 11: {
        // hkl2 keeps the sign of h * k, so s(8) separates reflections that the other terms treat
        // alike: (1, 1, 1) and (1, -1, 1) differ by 4 f s(3) s(4) s(8) at equal M.
        const float f = G / M2, H4 = h2 * h2, K4 = k2 * k2, L4 = l2 * l2, hkl2 = h * k * l2;
        result = f * (s(1) * s(1) * H4 + s(2) * s(2) * K4 + s(3) * s(3) * L4 + s(4) * s(4) * h2 * k2 +
                      2 * s(1) * s(2) * s(5) * h2 * k2 + 2 * s(1) * s(3) * s(6) * h2 * l2 +
                      2 * s(2) * s(3) * s(7) * k2 * l2 + 2 * s(3) * s(4) * s(8) * hkl2);
        put(1, f * (2 * s(1) * H4 + 2 * s(2) * s(5) * h2 * k2 + 2 * s(3) * s(6) * h2 * l2));
        put(2, f * (2 * s(2) * K4 + 2 * s(1) * s(5) * h2 * k2 + 2 * s(3) * s(7) * k2 * l2));
        put(3, f * (2 * s(3) * L4 + 2 * s(1) * s(6) * h2 * l2 + 2 * s(2) * s(7) * k2 * l2 + 2 * s(4) * s(8) * hkl2));
        put(4, f * (2 * s(4) * h2 * k2 + 2 * s(3) * s(8) * hkl2));
        put(5, f * 2 * s(1) * s(2) * h2 * k2);
        put(6, f * 2 * s(1) * s(3) * h2 * l2);
        put(7, f * 2 * s(2) * s(3) * k2 * l2);
        put(8, f * 2 * s(3) * s(4) * hkl2);
        break;
      }
      default:
        break;
    }
    return;
  }
  if (ph.Str == 4) {
    std::array<float, 9> Y{};
    // A size model of 0 makes the direction come from the phase's Cartesian frame and not from Q.
    const Direction d = reflection_direction(phase, 0, h, k, l, M, Q);
    const int n = Harmonic_Set(ph.Strain_Model, false, d.x, d.y, d.z, Y);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += s(i + 1) * Y[i];
    // Squaring keeps the result from going negative even when the harmonic sum does. The
    // derivatives carry the signed sum, so they vanish where it passes through 0.
    result = G * sum * sum;
    for (int i = 0; i < n; ++i) put(i + 1, 2 * G * sum * Y[i]);
    return;
  }
  std::array<float, 15> m{};
  // A quartic code without monomials also gives n = 0 and so falls through to the spread of the
  // cell parameters.
  const int n = ph.Str == 1 ? quartic_monomials(ph.Strain_Model, h, k, l, m) : 0;
  if (n == 0) {
    cell_spread(phase, pattern, h, k, l, M, G, S, result, der);
    return;
  }
  const float f = G / (M * M);
  for (int i = 0; i < n; ++i) {
    // This form is linear in the coefficients, unlike the numbered models, so the derivatives do
    // not depend on their values and the result can turn negative if the coefficients make it so.
    result += f * s(i + 1) * m[i];
    put(i + 1, f * m[i]);
  }
}

// Tries the kinds of size model in turn: tensor, none, axis, index class, user conditions,
// harmonics and finally isotropic. Each branch returns, so the order decides wherever two could
// apply. The result is linear in the parameters throughout, and der may be null.
void Size_Broadening(int pattern, int reflection, int wavelength, float h, float k, float l, int phase,
                     float& result, float M, const mat3<float>& Q, Micro_Derivatives* der) {
  const float B = size_conversion(pattern, wavelength);
  // The rounded indices serve the class and sign tests, while the axis, tensor and harmonic forms
  // use h, k and l as given.
  const int ih = nint(h), ik = nint(k), il = nint(l);
  if (der) der->fill(0.0f);
  result = 0.0f;
  const cm::Phase_Type& ph = cm::Phases(phase);
  const latx::barray1<float>& S = cm::Phase_Patterns(phase, pattern).Prof_Par;
  auto put = [&](int i, float v) {
    if (der) (*der)[i - 1] = v;
  };
  const int model = ph.Size_Model;
  // This test stands before the one for model 0, so a phase with Str 2 or 3 gets its tensor
  // broadening even when no size model is set.
  if (ph.Str == 2 || ph.Str == 3 || model == 30) {
    const float f = B / M;
    // Slots 51 to 56 hold the tensor elements 11, 22, 33, 23, 13 and 12; the off-diagonal ones
    // count twice because the tensor is symmetric.
    const float m[6] = {h * h, k * k, l * l, 2 * k * l, 2 * h * l, 2 * h * k};
    for (int i = 0; i < 6; ++i) result += f * S(51 + i) * m[i], put(i + 1, f * m[i]);
    return;
  }
  if (model == 0) return;
  const float lorsiz = S(51);
  if (model == 1 || model == -1) {
    const float c2 = axis_cos2(ph.Size_Axis, h, k, l, M, Q);
    // Model 1 follows the cosine of the angle to the axis and model -1 its sine. The absolute
    // value protects the root when rounding has pushed c2 slightly above 1.
    const float g = model == 1 ? std::sqrt(c2) : std::sqrt(std::abs(1.0f - c2));
    result = lorsiz * B * g;
    put(1, B * g);
    return;
  }
  if ((model >= 2 && model <= 14) || model == -14) {
    // Without an allocated IHKL the value 0 is used, and class 8 then holds no reflection.
    const int ihkl = work_arrays::IHKL.allocated() ? work_arrays::IHKL(reflection, pattern) : 0;
    if (in_size_class(model, ih, ik, il, ihkl)) result = lorsiz * B, put(1, B);
    return;
  }
  if (model >= -9 && model <= -2) {
    // The model number carries the count of conditions, less Size_Cond_Zero: model -5 with 1
    // leaves four to try. The cap of 10 in the loop keeps the index within the condition slots.
    const int last = -model - ph.Size_Cond_Zero;
    for (int i = 1; i <= std::min(last, 10); ++i) {
      const int s1 = ph.Size_Cond_Hkl(1, i), s2 = ph.Size_Cond_Hkl(2, i), s3 = ph.Size_Cond_Hkl(3, i);
      // Three zeros switch the sign filter off. Otherwise the codes must match the signs of h, k
      // and l times 1, 2 and 3: the reflection (2, -1, 0) passes only the codes 1, -2, 0.
      if ((s1 != 0 || s2 != 0 || s3 != 0) && (s1 != sign3(ih) || s2 != 2 * sign3(ik) || s3 != 3 * sign3(il))) continue;
      const latx::barray2<float>& n = ph.Size_Cond_N;
      const int N = nint(n(1, i) * h + n(2, i) * k + n(3, i) * l);
      const int m4 = nint(n(4, i)), m5 = nint(n(5, i));
      // When m4 equals m5 the condition is met by N = 0 and, if they are nonzero, by any multiple
      // of m4. Otherwise N must leave m5 modulo m4: with 4 and 1, N = 5 holds and N = 6 does not.
      // The first condition met ends the search, so the order of the conditions matters when
      // several would fit.
      if ((m4 == m5 && N == 0) || multiple_of(N, m4, m5)) {
        // Condition 1 belongs to slot 51. A reflection that meets no condition keeps result 0.
        result = B * S(50 + i);
        put(i, B);
        return;
      }
    }
    return;
  }
  if (model >= 15 && model <= 22) {
    std::array<float, 9> Y{};
    const Direction d = reflection_direction(phase, model, h, k, l, M, Q);
    const int n = Harmonic_Set(model, true, d.x, d.y, d.z, Y);
    // The harmonic sum enters directly and not squared as in STRAIN, so a negative sum gives a
    // negative size term.
    for (int i = 0; i < n; ++i) result += B * S(51 + i) * Y[i], put(i + 1, B * Y[i]);
    return;
  }
  // Models that match none of the branches above are isotropic, with slot 51 as their only
  // parameter.
  result = lorsiz * B;
  put(1, B);
}

// Returns the shift of the peak and, if der is given, its derivatives. Here the elements of der
// are counted from 0, unlike the 1-based put of STRAIN and Size_Broadening.
void Anisotropic_Shift(int pattern, int reflection, int wavelength, float h, float k, float l, int phase, float g,
                       float& result, float M, const mat3<float>& Q, Micro_Derivatives* der) {
  if (der) der->fill(0.0f);
  result = 0.0f;
  const cm::Phase_Type& ph = cm::Phases(phase);
  const int model = ph.ModS;
  if (model == 0) return;
  const cm::Pattern_Type& pat = cm::Patterns(pattern);
  float U = 0.0f;
  switch (pat.Uni) {
    case 0: U = 2.0f * g / M * 1.0e-2f; break;
    case 1: U = -g * pat.Dtt1_Eff / M * 1.0e-2f; break;
    case 2: U = 0.5f * pat.Glb_Par(2) / g * 1.0e-2f; break;
    default: break;
  }
  const latx::barray1<float>& S = cm::Phase_Patterns(phase, pattern).Prof_Par;
  auto put = [&](int e, float v) {
    if (der) (*der)[e] = v;
  };
  if (model == 1 || model == -1) {
    const float c2 = axis_cos2(ph.Shift_Axis, h, k, l, M, Q);
    const float v = model == 1 ? std::sqrt(c2) : std::sqrt(std::abs(1.0f - c2));
    // The axis models, like model 2 below, use slot 38 without the factor U, so their parameter is
    // directly in the unit of the shift.
    result = S(38) * v;
    put(0, v);
    return;
  }
  if (model == 2) {
    const float lambda = pat.Lambda(wavelength == 2 ? 2 : 1);
    // With M = 1/d^2, Bragg's law makes s the squared sine of theta, and T is then its tangent: s
    // = 0.25 gives T = 0.577, that is 30 degrees. The absolute value keeps the root real for s
    // above 1.
    const float s = M * lambda * lambda / 4;
    const float T = std::sqrt(std::abs(s / (1 - s)));
    const float phasen = work_arrays::FHASEN(reflection, pattern);
    result = S(38) * T * phasen;
    put(0, T * phasen);
    return;
  }
  if (model >= -10 && model <= -2) {
    const int last = -model - ph.Shift_Cond_Zero;
    for (int i = 1; i <= std::min(last, 10); ++i) {
      const latx::barray2<int>& n = ph.Shift_Cond;
      const int N = nint(static_cast<float>(n(1, i)) * h + static_cast<float>(n(2, i)) * k +
                         static_cast<float>(n(3, i)) * l);
      bool holds = false;
      // When the fourth and fifth numbers differ, N = 0 ends the whole search with shift 0, so
      // later conditions are not tried. This differs from Size_Broadening, where such a condition
      // is tested like the others.
      if (n(4, i) == n(5, i)) holds = N == 0 || multiple_of(N, n(4, i), n(5, i));
      else if (N == 0) return;
      else holds = multiple_of(N, n(4, i), n(5, i));
      if (holds) {
        // Condition 1 belongs to slot 64 and to element 0 of der.
        result = U * S(63 + i);
        put(i - 1, U);
        return;
      }
    }
    return;
  }
  std::array<float, 6> q2{};
  std::array<float, 15> q4{};
  int n2 = 0, n4 = 0;
  if (!shift_monomials(model, h, k, l, q2, n2, q4, n4)) return;
  for (int e = 0; e < n2; ++e) result += U * S(64 + e) * q2[e], put(e, U * q2[e]);
  // The quartic terms start at slot 70 and element 6 however few quadratic ones there are. Model
  // 103 uses slots 64 to 66 and 70 to 75, with elements 0 to 2 and 6 to 11.
  for (int e = 0; e < n4; ++e) result += U * S(70 + e) * q4[e], put(6 + e, U * q4[e]);
}


// ------------------------------------------------------------------ bounds

namespace {

// The largest |h|, |k| and |l| of the scattering vectors of 1/d^2 = 1 in the
// quadratic form of slots 6 to 11 (the lengths of the direct cell): for 1/d^2
// = M, |h| <= a sqrt(M) and so on, since max h over h^T G* h = M is
// sqrt(M (G*^-1)_11). Zeros where the form is not positive definite.
std::array<double, 3> index_reach(const latx::barray1<float>& P) {
  // The slots hold the doubled mixed terms of the form, so half of each goes into the symmetric
  // matrix.
  const double g[3][3] = {{P(6), 0.5 * P(11), 0.5 * P(10)}, {0.5 * P(11), P(7), 0.5 * P(9)},
                          {0.5 * P(10), 0.5 * P(9), P(8)}};
  const double c11 = g[1][1] * g[2][2] - g[1][2] * g[1][2], c22 = g[0][0] * g[2][2] - g[0][2] * g[0][2],
               c33 = g[0][0] * g[1][1] - g[0][1] * g[0][1];
  const double det = g[0][0] * c11 - g[0][1] * (g[0][1] * g[2][2] - g[1][2] * g[0][2]) +
                     g[0][2] * (g[0][1] * g[1][2] - g[1][1] * g[0][2]);
  // Written as a negation so that a NaN determinant also ends here. For a cubic form of 0.04 on
  // the diagonal, the cofactor 0.0016 over the determinant 0.000064 is 25, which gives a reach of
  // 5.
  if (!(det > 0.0)) return {0.0, 0.0, 0.0};
  const auto length = [det](double cofactor) { return std::sqrt(std::max(0.0, cofactor / det)); };
  return {length(c11), length(c22), length(c33)};
}

// Bounds of the quartic monomials of Laue code code over |h| <= a, |k| <= b,
// |l| <= c: each a sum of terms of positive coefficients at (a, b, c) but for
// the fourth of codes 6 and 7, whose terms of either sign add up.
int quartic_bounds(int code, double a, double b, double c, std::array<float, 15>& m) {
  const int n = quartic_monomials(code, static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), m);
  // With a = b = c = 1 the monomial itself gives 0.667 because two terms cancel, whereas mixed
  // signs of h and k can reach up to 2.667.
  if (code == 6 || code == 7) m[3] = static_cast<float>((a * a * b + a * b * b + a * a * a / 1.5) * c);
  return n;
}

// The largest |coefficient| of slots first .. first + count - 1.
double largest_slot(const latx::barray1<float>& S, int first, int count) {
  // Callers use the maximum and not the sum because at most one condition acts on a reflection.
  double most = 0.0;
  for (int i = 0; i < count; ++i) most = std::max(most, static_cast<double>(std::abs(S(first + i))));
  return most;
}

// A harmonic is at most 1 in magnitude on the unit sphere (to the rounding of its constants).
constexpr double Harmonic_Top = 1.001;

}  // namespace

// Upper limit of STRAIN over all directions at a given M, found by putting the greatest reach of
// each index into the branch STRAIN would take. As |h| is at most ua sqrt(M), the fourth powers of
// the indices bring a factor M^2 that cancels the division by M^2; only model 9 still needs M
// itself.
float Strain_Bound(int pattern, int phase, float M) {
  const cm::Phase_Type& ph = cm::Phases(phase);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(phase, pattern);
  const latx::barray1<float>& S = kp.Prof_Par;
  const double G = strain_conversion(pattern);
  const auto [ua, ub, uc] = index_reach(S);
  // Absolute values turn every term positive, so a cross term of either sign can only raise the
  // limit.
  auto s = [&](int i) { return std::abs(static_cast<double>(S(17 + i))); };
  if (ph.Str == 0) {
    const double a = kp.Cell_Par(1), b = kp.Cell_Par(2), c = kp.Cell_Par(3);
    const double gamma = kp.Cell_Par(6) * deg;
    const double X = ua * ua / (a * a), Y = ub * ub / (b * b), Z = uc * uc / (c * c);
    const double hk = ua * ua + ua * ub + ub * ub;
    switch (ph.Strain_Model) {
      case 1: {
        // The difference of two squares is no larger in magnitude than the greater of them, so the
        // maximum is enough here.
        const double u = 2.0 * std::max(ua * ua, ub * ub) / (a * a);
        return static_cast<float>(G * s(1) * s(1) * u * u);
      }
      case 2: return static_cast<float>(G * s(1) * s(1) * 4.0 * X * X);
      case 3: {
        const double cg = std::cos(gamma / 2), u = (ua + ub) * (ua + ub) / (2.0 * a * a * cg * cg);
        return static_cast<float>(G * s(1) * s(1) * u * u);
      }
      case 4: {
        const double v = (ua + ub) / (a * std::abs(std::cos(gamma / 2)));
        // Since h and k may have opposite signs, |h - k| can reach ua + ub, the same as |h + k|.
        const double w = (ua + ub) / (b * std::abs(std::sin(gamma / 2)));
        return static_cast<float>(G * (s(1) * s(1) * std::pow(v, 4) + s(2) * s(2) * std::pow(w, 4)) / 16.0);
      }
      case 5:
        return static_cast<float>(4.0 * G *
                                  (s(1) * s(1) * X * X + 2.0 * s(1) * s(2) * s(3) * X * Y + s(2) * s(2) * Y * Y));
      case 6:
        return static_cast<float>(4.0 * G *
                                  (s(1) * s(1) * X * X + s(2) * s(2) * Y * Y + s(3) * s(3) * Z * Z +
                                   2.0 * s(1) * s(2) * X * Y + 2.0 * s(1) * s(3) * X * Z));
      // The squared cosine to the axis is at most 1.
      case 7: return static_cast<float>(G * s(1) * s(1));
      case 8:
        return static_cast<float>(G * (s(1) * s(1) * hk * hk + 2.0 * s(1) * s(2) * s(3) * hk * uc * uc +
                                       s(2) * s(2) * std::pow(uc, 4)));
      case 9:  // (its h^2 k^2 term is not divided by the fourth power of the indices)
        // The two 0.25 factors come from k^2 l^2 and h^2 k^2 being at most a quarter of (h^2 + k^2
        // + l^2)^2.
        return static_cast<float>(s(1) + s(2) + s(3) * (0.25 + ua * ua * ub * ub * M * M) + 0.25 * s(4));
      case 10:
        return static_cast<float>(G * (s(1) * s(1) * std::pow(ua, 4) + s(2) * s(2) * std::pow(ub, 4) +
                                       s(3) * s(3) * std::pow(uc, 4) + 2.0 * s(1) * s(2) * s(4) * ua * ua * ub * ub +
                                       2.0 * s(1) * s(3) * s(5) * ua * ua * uc * uc +
                                       2.0 * s(2) * s(3) * s(6) * ub * ub * uc * uc));
      case 11:
        return static_cast<float>(G * (s(1) * s(1) * std::pow(ua, 4) + s(2) * s(2) * std::pow(ub, 4) +
                                       s(3) * s(3) * std::pow(uc, 4) + s(4) * s(4) * ua * ua * ub * ub +
                                       2.0 * s(1) * s(2) * s(5) * ua * ua * ub * ub +
                                       2.0 * s(1) * s(3) * s(6) * ua * ua * uc * uc +
                                       2.0 * s(2) * s(3) * s(7) * ub * ub * uc * uc +
                                       2.0 * s(3) * s(4) * s(8) * ua * ub * uc * uc));
      default: return 0.0f;
    }
  }
  if (ph.Str == 4) {
    std::array<float, 9> Y{};
    // The call only serves to obtain the number of harmonics; the values at the pole are not used.
    const int n = Harmonic_Set(ph.Strain_Model, false, 0.0f, 0.0f, 1.0f, Y);
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum += s(i);
    return static_cast<float>(G * std::pow(Harmonic_Top * sum, 2));
  }
  std::array<float, 15> m{};
  // As in STRAIN, a code without monomials leads on to the limit for the spread of the cell
  // parameters.
  const int n = ph.Str == 1 ? quartic_bounds(ph.Strain_Model, ua, ub, uc, m) : 0;
  if (n > 0) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += s(i + 1) * m[i];
    return static_cast<float>(G * sum);
  }
  // the spread of the cell parameters: G (sum |S_i| D_i)^2, D_i M the largest |d_i|
  const double a = kp.Cell_Par(1), b = kp.Cell_Par(2), c = kp.Cell_Par(3), beta = kp.Cell_Par(5) * deg;
  if (ph.Laue >= 6 && ph.Laue <= 12) {
    // Taking the sine of the coupling angle at its limit of 1 turns the sum into a perfect square,
    // so the two terms are added before squaring.
    const double D =
        s(1) * 8.0 * (ua * ua + ua * ub + ub * ub) / (3.0 * a * a * a) + s(2) * 2.0 * uc * uc / (c * c * c);
    return static_cast<float>(G * D * D);
  }
  const double sb = std::abs(std::sin(beta)), cb = std::abs(std::cos(beta)), s2 = sb * sb;
  // These are the derivatives of cell_spread with each term made positive and each index at its
  // reach. In the last one, k^2/b^2 - M is replaced by the sum of both magnitudes, which for M = 1
  // gives the 1.0.
  const double D[4] = {(2.0 * ua * ua / (a * a * a) + 2.0 * ua * uc * cb / (a * a * c)) / s2,
                       2.0 * ub * ub / (b * b * b),
                       (2.0 * uc * uc / (c * c * c) + 2.0 * ua * uc * cb / (a * c * c)) / s2,
                       (2.0 * (ub * ub / (b * b) + 1.0) * cb / sb + 2.0 * ua * uc / (a * c * sb)) * deg};
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) sum += s(1 + i) * D[i];
  return static_cast<float>(G * sum * sum);
}

// Limit of the magnitude of Size_Broadening, with its tests repeated in the same order; a new size
// model has to be added to both. It needs no M, because the tensor form is divided by M and the
// other forms depend on direction or class alone.
float Size_Bound(int pattern, int phase, int wavelength) {
  const cm::Phase_Type& ph = cm::Phases(phase);
  const latx::barray1<float>& S = cm::Phase_Patterns(phase, pattern).Prof_Par;
  const double B = std::abs(size_conversion(pattern, wavelength));
  const int model = ph.Size_Model;
  const auto t = [&](int slot) { return std::abs(static_cast<double>(S(slot))); };
  if (ph.Str == 2 || ph.Str == 3 || model == 30) {
    const auto [ua, ub, uc] = index_reach(S);
    return static_cast<float>(B * (t(51) * ua * ua + t(52) * ub * ub + t(53) * uc * uc + 2.0 * t(54) * ub * uc +
                                   2.0 * t(55) * ua * uc + 2.0 * t(56) * ua * ub));
  }
  if (model == 0) return 0.0f;
  // Takes in all slots the model number allows without subtracting Size_Cond_Zero: model -5 looks
  // at slots 51 to 55.
  if (model >= -9 && model <= -2) return static_cast<float>(B * largest_slot(S, 51, std::min(-model, 10)));
  if (model >= 15 && model <= 22) {
    std::array<float, 9> Y{};
    const int n = Harmonic_Set(model, true, 0.0f, 0.0f, 1.0f, Y);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += t(51 + i);
    return static_cast<float>(B * Harmonic_Top * sum);
  }
  // Covers the axis, class and isotropic models, whose geometric factor is at most 1.
  return static_cast<float>(B * t(51));
}

float Shift_Bound(int pattern, int phase, float g, float M) {
  const cm::Phase_Type& ph = cm::Phases(phase);
  const int model = ph.ModS;
  if (model == 0) return 0.0f;
  const cm::Pattern_Type& pat = cm::Patterns(pattern);
  const latx::barray1<float>& S = cm::Phase_Patterns(phase, pattern).Prof_Par;
  double U = 0.0;
  switch (pat.Uni) {
    case 0: U = 2.0 * g / M * 1.0e-2; break;
    case 1: U = g * pat.Dtt1_Eff / M * 1.0e-2; break;
    case 2: U = 0.5 * pat.Glb_Par(2) / g * 1.0e-2; break;
    default: break;
  }
  // U is negative in Anisotropic_Shift for Uni 1 with positive g and Dtt1_Eff, so only the
  // magnitude is used for the limit.
  U = std::abs(U);
  if (model == 1 || model == -1) return std::abs(S(38));
  if (model >= -10 && model <= -2) return static_cast<float>(U * largest_slot(S, 64, std::min(-model, 10)));
  const auto [ua, ub, uc] = index_reach(S);
  std::array<float, 6> q2{};
  std::array<float, 15> q4{};
  int n2 = 0, n4 = 0;
  if (!shift_monomials(model, static_cast<float>(ua), static_cast<float>(ub), static_cast<float>(uc), q2, n2, q4, n4))
    return 0.0f;
  // Replaces the quartic monomials with their limits, which differ for codes 6 and 7. The mapping
  // from model to code must match the one in shift_monomials.
  n4 = quartic_bounds(model == -102 ? -2 : model - 100, ua, ub, uc, q4);
  double sum = 0.0;
  // The reaches are for M = 1, so quadratic terms are scaled by M and quartic ones by M^2: at M =
  // 0.25 the factors are 0.25 and 0.0625.
  for (int e = 0; e < n2; ++e) sum += std::abs(static_cast<double>(S(64 + e))) * q2[e] * M;
  for (int e = 0; e < n4; ++e) sum += std::abs(static_cast<double>(S(70 + e))) * q4[e] * M * M;
  return static_cast<float>(U * sum);
}

}  // namespace microstructure
