// Reflection records, arithmetic on Miller indices and the module error state.
#include "latx_reflections_utilities.h"
#include "latx_numeric_cast.h"

#include <algorithm>
#include <cmath>

#include "latx_module_error.h"

namespace latx_reflections_utilities {

namespace {

// Kept in double so that get_maxnumref loses no precision before its result is narrowed to int.
constexpr double four_pi = 12.566370614359172;

// Sums down the columns of r because h is a row vector. Matrix subscripts start at 1 and vector
// subscripts at 0, hence k[j - 1]. With T = int the image stays exact.
template <class T>
vec3<T> row_times_rotation(const vec3<T>& h, const mat3<int>& r) {
  vec3<T> k{};
  for (int j = 1; j <= 3; ++j)
    k[j - 1] =
        h[0] * static_cast<T>(r(1, j)) + h[1] * static_cast<T>(r(2, j)) + h[2] * static_cast<T>(r(3, j));
  return k;
}

template <class T>
float sinth_l(const vec3<T>& hv, const Cell_Type& cell) {
  const mat3<float>& g = cell.GR;
  const float h = static_cast<float>(hv[0]);
  const float k = static_cast<float>(hv[1]);
  const float l = static_cast<float>(hv[2]);
  // This is the quadratic form of the reciprocal metric, 1/d squared. The metric is symmetric, so
  // only its upper triangle is read and the cross terms count twice. With g(1,1) = 0.0625, (2,0,0)
  // gives q = 0.25 and s = 0.25.
  const float q = g(1, 1) * h * h + g(2, 2) * k * k + g(3, 3) * l * l +
                  2.0f * (g(1, 2) * h * k + g(1, 3) * h * l + g(2, 3) * k * l);
  return 0.5f * std::sqrt(q);
}

template <class T>
vec3<float> unit_cartesian(const vec3<T>& h, const Cell_Type& cell) {
  vec3<float> v{};
  vec3<float> c{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) v[i - 1] += cell.GR(i, j) * static_cast<float>(h[j - 1]);
  // v now holds components along the direct cell axes, so the direct-cell matrix can take them to
  // Cartesian axes.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c[i - 1] += cell.Cr_Orth_cel(i, j) * v[j - 1];
  const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // h = 0 has no direction; returning here avoids a division by zero.
  if (length <= 0.0f) return {};
  for (float& x : c) x /= length;
  return c;
}

template <class T>
void reflection_and_phase(const vec3<T>& h, float phase, const Sym_Oper_Type& op, vec3<T>& hn,
                          float& phasen) {
  // hn is written before h is read again for the phase, so the two must be different objects.
  hn = row_times_rotation(h, op.Rot_Mat);
  const float ht = static_cast<float>(h[0]) * op.Transl[0] + static_cast<float>(h[1]) * op.Transl[1] +
                   static_cast<float>(h[2]) * op.Transl[2];
  // fmod keeps the sign of its first argument; adding ten whole turns lifts values down to -3600
  // without changing the angle. Phase 30 with h.t = 0.5 gives 3450, then 210 instead of -150.
  phasen = std::fmod(phase - 360.0f * ht + 3600.0f, 360.0f);
}

}  // namespace

void init_err_refl() {
  latx::clear_error(refl_error_flag, refl_error_message);
}

bool hkl_equali(const vec3<int>& h1, const vec3<int>& h2) { return h1 == h2; }

bool hkl_equalr(const vec3<float>& h1, const vec3<float>& h2) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(h1[i] - h2[i]) > refl_tolerance) return false;
  return true;
}

vec3<int> hr_i(const vec3<int>& h, const mat3<int>& r) { return row_times_rotation(h, r); }

vec3<float> hr_r(const vec3<float>& h, const mat3<int>& r) { return row_times_rotation(h, r); }

float hs_i(const vec3<int>& h, const Cell_Type& cell) { return sinth_l(h, cell); }

float hs_r(const vec3<float>& h, const Cell_Type& cell) { return sinth_l(h, cell); }

vec3<float> unit_cart_hkli(const vec3<int>& h, const Cell_Type& cell) { return unit_cartesian(h, cell); }

vec3<float> unit_cart_hklr(const vec3<float>& h, const Cell_Type& cell) { return unit_cartesian(h, cell); }

void hkl_rpi(const vec3<int>& h, float phase, const Sym_Oper_Type& op, vec3<int>& hn, float& phasen) {
  reflection_and_phase(h, phase, op, hn, phasen);
}

void hkl_rpr(const vec3<float>& h, float phase, const Sym_Oper_Type& op, vec3<float>& hn, float& phasen) {
  reflection_and_phase(h, phase, op, hn, phasen);
}

int get_maxnumref(float smax, float volume, std::optional<float> smin, std::optional<int> mult) {
  // Cube of the sphere radius 2 smax, enlarged by 5 percent as a margin. For smax = 0.5 and volume
  // 100, v = 1.05 and the estimate is about 440.
  float v = 8.0f * smax * smax * smax * 1.05f;
  if (smin) v -= 8.0f * *smin * *smin * *smin;
  int n = latx::saturated_int(static_cast<double>(v) * four_pi * static_cast<double>(volume) / 3.0);
  // The max keeps a zero or negative multiplicity from reaching the division.
  if (mult) n = (2 * n) / std::max(*mult, 1);
  return n;
}

void init_reflist(Reflection_List_Type& list, std::optional<int> n) {
  // Earlier records are dropped first, so a count below 1 leaves the list without an array.
  list.Ref.deallocate();
  list.nref = n.value_or(0);
  if (list.nref >= 1) list.Ref.allocate(latx::bounds{1, list.nref});
}

}  // namespace latx_reflections_utilities
