// The conversions of one profile between X spaces.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lumq_xspace.h"
#include "runtime_format.h"

namespace lumq_xspace {

namespace lsu = latx_string_utilities;
namespace lmg = latx_math_general;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr float largest = std::numeric_limits<float>::max();

// The first n values of an array in reverse order.
template <class T>
void reverse_first(latx::barray1<T>& a, int n) {
  const int m = std::min(n, static_cast<int>(a.size()));
  if (m > 1) std::reverse(a.data(), a.data() + m);
}

// Reverses the points, so that each keeps its own values: x, y and n_contrib, and the arrays of
// a value per point that the pattern's flags say it holds; the ycalc array of a pattern without a
// calculated curve is left as it is.
void reverse_points(Diffraction_Pattern& p) {
  for (latx::barray1<float>* a : {&p.x, &p.y}) reverse_first(*a, p.npts);
  for (const auto& [a, held] : {std::pair{&p.sigma, p.has_sigma}, {&p.ycalc, p.has_ycalc}, {&p.bgr, p.has_bgr}})
    if (held) reverse_first(*a, p.npts);
  if (p.has_status) reverse_first(p.point_status, p.npts);
  reverse_first(p.n_contrib, p.npts);
}

// The least and greatest value of a whole array (the largest float and its negative when empty).
void array_limits(const latx::barray1<float>& a, float& low, float& high) {
  low = largest;
  high = -largest;
  for (const float v : a) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
}

void set_limits(Diffraction_Pattern& p) {
  array_limits(p.x, p.xmin, p.xmax);
  array_limits(p.y, p.ymin, p.ymax);
}

float two_theta_to_d(float x, float lambda) {
  const float h = 0.5f * x;
  const float s = lmg::sind_sp(h);
  return lambda / (s + s);
}

// A root d of dtt2 d^2 + dtt1 d = t, the positive one of the two where there are two; a time
// beyond the extremum of the quadratic (no real root) takes the d of the extremum.
float tof_to_d(float t, float dtt1, float dtt2) {
  const float c = (dtt2 / dtt1) / dtt1;
  if (std::abs(dtt2) <= 1.0e-6f || std::abs(c) <= 1.0e-6f) return t / dtt1;
  const float discriminant = 1.0f + 4.0f * c * t;
  if (discriminant < 0.0f) return (-1.0f / (2.0f * c)) / dtt1;
  const float s = std::sqrt(discriminant);
  float r1 = (s - 1.0f) / (2.0f * c);
  float r2 = (-1.0f - s) / (2.0f * c);
  if (std::abs(r1) <= std::abs(r2))
    r1 = ((-t) / c) / r2;
  else
    r2 = ((-t) / c) / r1;
  const float u = r1 > 0.0f ? r1 : r2;
  return u / dtt1;
}

float d_to_tof(float d, float dtt1, float dtt2) { return d * (dtt2 * d + dtt1); }

float reciprocal_two_pi(float x) { return static_cast<float>(two_pi / static_cast<double>(x)); }

float reciprocal(float x) { return 1.0f / x; }

// Deletes, with a message each, the excluded regions with a limit not above 0, visiting them
// from the last.
void delete_invalid_regions(Profile_Refl_Type& r) {
  for (int k = r.nexcl; k >= 1; --k) {
    if (r.excl_low(k) > 0.0f && r.excl_high(k) > 0.0f) continue;
    latx_gui_messages::Error_Message("The excluded region No. " + runtime_format::format_line("(I3)", k) + " of\r" +
                                     lsu::trim(r.source_name) + " contains an invalid value.\r" +
                                     "This excluded region will be deleted");
    for (int j = k; j < r.nexcl; ++j) {
      r.excl_low(j) = r.excl_low(j + 1);
      r.excl_high(j) = r.excl_high(j + 1);
    }
    --r.nexcl;
  }
}

// Converts every reflection position and excluded-region limit by a map; a decreasing map
// exchanges the limits of each region.
template <class Map>
void convert_positions(Profile_Refl_Type& r, Map map, bool decreasing) {
  for (int j = 1; j <= r.nref; ++j) r.ref_pos(j) = map(r.ref_pos(j));
  for (int k = 1; k <= r.nexcl; ++k) {
    const float low = map(r.excl_low(k));
    const float high = map(r.excl_high(k));
    r.excl_low(k) = decreasing ? high : low;
    r.excl_high(k) = decreasing ? low : high;
  }
}

// Converts the points by a map, reverses them when it decreases, and sets the limits.
template <class Map>
void convert_points(Diffraction_Pattern& p, Map map, bool decreasing) {
  for (int i = 1; i <= p.npts; ++i) p.x(i) = map(p.x(i));
  if (decreasing) reverse_points(p);
  set_limits(p);
}

// A profile converted by a map that is its own inverse and decreasing (d to Q, d to s).
template <class Map>
void convert_reciprocal(Diffraction_Pattern& p, Profile_Refl_Type& r, Map map) {
  convert_points(p, map, true);
  convert_positions(r, map, true);
}

void scale_by(Diffraction_Pattern& p, Profile_Refl_Type& r, bool multiply) {
  const auto map = [multiply](float x) {
    const double v = static_cast<double>(x);
    return static_cast<float>(multiply ? v * two_pi : v / two_pi);
  };
  convert_points(p, map, false);
  convert_positions(r, map, false);
}

}  // namespace

void Convert_2theta_To_D(Diffraction_Pattern& p, Profile_Refl_Type& r) {
  const float lambda = p.conv(1);
  for (int i = p.npts; i >= 1; --i) {
    if (p.x(i) > 0.0f)
      p.x(i) = two_theta_to_d(p.x(i), lambda);
    else
      p.x(i) = i < p.npts ? p.x(i + 1) : largest;
  }
  reverse_points(p);
  set_limits(p);
  delete_invalid_regions(r);
  convert_positions(r, [lambda](float x) { return two_theta_to_d(x, lambda); }, true);
}

void Convert_TOF_To_D(Diffraction_Pattern& p, Profile_Refl_Type& r) {
  const float dtt1 = p.conv(1), dtt2 = p.conv(2);
  const auto map = [dtt1, dtt2](float t) { return tof_to_d(t, dtt1, dtt2); };
  convert_points(p, map, false);
  delete_invalid_regions(r);
  convert_positions(r, map, false);
}

void Convert_D_To_TOF(Diffraction_Pattern& p, Profile_Refl_Type& r) {
  const float dtt1 = p.conv(1), dtt2 = p.conv(2);
  const auto map = [dtt1, dtt2](float d) { return d_to_tof(d, dtt1, dtt2); };
  convert_points(p, map, false);
  convert_positions(r, map, false);
}

void Convert_D_To_Q(Diffraction_Pattern& p, Profile_Refl_Type& r) { convert_reciprocal(p, r, reciprocal_two_pi); }

void Convert_Q_To_D(Diffraction_Pattern& p, Profile_Refl_Type& r) { convert_reciprocal(p, r, reciprocal_two_pi); }

void Convert_D_To_S(Diffraction_Pattern& p, Profile_Refl_Type& r) { convert_reciprocal(p, r, reciprocal); }

void Convert_S_To_D(Diffraction_Pattern& p, Profile_Refl_Type& r) { convert_reciprocal(p, r, reciprocal); }

void Convert_D_To_2theta(Diffraction_Pattern& p, Profile_Refl_Type& r) {
  const float lambda = p.conv(1);
  const auto map = [lambda](float d) { return 2.0f * lmg::asind_sp(lambda / (2.0f * d)); };
  convert_points(p, map, true);
  convert_positions(r, map, true);
}

void Convert_S_To_Q(Diffraction_Pattern& p, Profile_Refl_Type& r) { scale_by(p, r, true); }

void Convert_Q_To_S(Diffraction_Pattern& p, Profile_Refl_Type& r) { scale_by(p, r, false); }

void Reverse_Profile_Points(Diffraction_Pattern& p) { reverse_points(p); }

}  // namespace lumq_xspace
