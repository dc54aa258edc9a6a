// The cell record: set_crystal_cell, metric tensors, reciprocal cell, volume
// and its standard deviation, the orthogonalisation matrix and its derivatives.
// The record holds reals, and its quantities are computed in double from the
// six parameters: a flat cell (V / abc of 1e-3, cosines near +-1) loses
// nothing to the rounding of reals before its values are stored.
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "latx_crystal_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_module_error.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_crystal_metrics {

namespace {

using latx_crystal_internal::transpose;
using latx_math_general::acosd_dp;
using latx_math_general::atan2d_dp;
using latx_math_general::cosd_dp;
using latx_math_general::DTR;
using latx_math_general::sind_dp;

// Cosines and sines of the three angles.
struct trig {
  double ca, cb, cg, sa, sb, sg;
};

template <class T>
trig trig_of(const vec3<T>& angles) {
  return {cosd_dp(angles[0]), cosd_dp(angles[1]), cosd_dp(angles[2]),
          sind_dp(angles[0]), sind_dp(angles[1]), sind_dp(angles[2])};
}

// D = 1 - ca^2 - cb^2 - cg^2 + 2 ca cb cg = (V / abc)^2, the determinant of
// the metric over (abc)^2, as 4 sin(s) sin(s - alpha) sin(s - beta)
// sin(s - gamma) with s the half sum of the angles: exact in its sign (a
// cell exists when the four angles are between 0 and 180 degrees, the
// metric then positive definite) and to the last digits in its size, where
// the sum of the cosines cancels for a flat cell.
template <class T>
double volume_radicand(const vec3<T>& angles) {
  const double alpha = angles[0], beta = angles[1], gamma = angles[2];
  const double s = 0.5 * (alpha + beta + gamma);
  return 4.0 * sind_dp(180.0 - s) * sind_dp(s - alpha) * sind_dp(s - beta) * sind_dp(s - gamma);
}

// The reciprocal parameters and the volume of six parameters.
struct reciprocal_cell {
  vec3<double> lengths{}, angles{};
  double volume = 0.0;
};

// The reciprocal angle whose cosine is (cos_q cos_r - cos_p) / (sin_q sin_r)
// and whose sine sqrt(D) / (sin_q sin_r): from both where the cell exists, a
// cosine near +-1 losing nothing; from the cosine alone (0 or 180 beyond
// +-1) for angles that close no cell.
double reciprocal_angle(double cos_p, double cos_q, double cos_r, double sin_q, double sin_r, double d) {
  const double numerator = cos_q * cos_r - cos_p;
  return d > 0.0 ? atan2d_dp(std::sqrt(d), numerator) : acosd_dp(numerator / (sin_q * sin_r));
}

reciprocal_cell reciprocal_of(const vec3<float>& lengths, const vec3<float>& angles) {
  const auto [ca, cb, cg, sa, sb, sg] = trig_of(angles);
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  const double d = volume_radicand(angles);
  reciprocal_cell r;
  r.volume = a * b * c * std::sqrt(std::abs(d));
  r.lengths = {b * c * sa / r.volume, c * a * sb / r.volume, a * b * sg / r.volume};
  r.angles = {reciprocal_angle(ca, cb, cg, sb, sg, d), reciprocal_angle(cb, ca, cg, sa, sg, d),
              reciprocal_angle(cg, ca, cb, sa, sb, d)};
  return r;
}

template <class T>
mat3<double> metric_of(const vec3<T>& lengths, const vec3<T>& angles) {
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  mat3<double> g{};
  g(1, 1) = a * a;
  g(2, 2) = b * b;
  g(3, 3) = c * c;
  g(1, 2) = g(2, 1) = a * b * cosd_dp(angles[2]);
  g(1, 3) = g(3, 1) = a * c * cosd_dp(angles[1]);
  g(2, 3) = g(3, 2) = b * c * cosd_dp(angles[0]);
  return g;
}

bool a_frame(std::optional<std::string_view> frame) {
  return frame && !frame->empty() && (frame->front() == 'A' || frame->front() == 'a');
}

// The crystal-to-orthonormal matrix, the sine of alpha* (A frame) or gamma*
// (c frame) taken as sqrt(D) over two sines: not a number for angles that
// close no cell, as sqrt(1 - cos^2) of a cosine beyond +-1.
template <class T>
mat3<double> orthogonalisation(const vec3<T>& lengths, const vec3<T>& angles, std::optional<std::string_view> frame) {
  const auto [ca, cb, cg, sa, sb, sg] = trig_of(angles);
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  const double root_d = std::sqrt(volume_radicand(angles));
  mat3<double> m{};
  if (a_frame(frame)) {
    const double cas = (cb * cg - ca) / (sb * sg);
    const double sas = root_d / (sb * sg);
    m(1, 1) = a;
    m(1, 2) = b * cg;
    m(1, 3) = c * cb;
    m(2, 2) = b * sg;
    m(2, 3) = -c * sb * cas;
    m(3, 3) = c * sb * sas;
    return m;
  }
  const double cgs = (ca * cb - cg) / (sa * sb);
  const double sgs = root_d / (sa * sb);
  m(1, 1) = a * sb * sgs;
  m(2, 1) = -a * sb * cgs;
  m(2, 2) = b * sa;
  m(3, 1) = a * cb;
  m(3, 2) = b * ca;
  m(3, 3) = c;
  return m;
}

template <class T>
vec3<float> to_float(const vec3<T>& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

mat3<float> to_float(const mat3<double>& m) {
  mat3<float> f;
  for (std::size_t k = 0; k < m.e.size(); ++k) f.e[k] = static_cast<float>(m.e[k]);
  return f;
}

void fail_bad_cell() {
  latx::raise_error(crys_error_flag, crys_error_message, " Bad cell parameters ");
}

// Busing-Levy matrix of a cell whose reciprocal parameters are set.
mat3<double> busing_levy(const Cell_Type& cell) {
  const vec3<float>& rl = cell.rec_lengths;
  const vec3<float>& ra = cell.rec_angles;
  mat3<double> b{};
  b(1, 1) = rl[0];
  b(1, 2) = rl[1] * cosd_dp(ra[2]);
  b(1, 3) = rl[2] * cosd_dp(ra[1]);
  b(2, 2) = rl[1] * sind_dp(ra[2]);
  b(2, 3) = -rl[2] * sind_dp(ra[1]) * cosd_dp(cell.angles[0]);
  b(3, 3) = 1.0 / static_cast<double>(cell.lengths[2]);
  return b;
}

// The inverse of m in reals: the inversion of the reals of m decides, as it
// reports, whether m is singular (status 1); the inverse itself is that of m,
// computed in double.
int inverse_of(const mat3<double>& m, mat3<float>& inverse) {
  int status = 0;
  latx_math_3d::matrix_inverse(to_float(m), inverse, status);
  if (status == 0) inverse = to_float(latx_math_3d::invert_dp(m));
  return status;
}

// Angle deviations in radians.
vec3<double> radians(const vec3<float>& deg) { return {deg[0] * DTR, deg[1] * DTR, deg[2] * DTR}; }

float abs_sum(const vec3<float>& v) { return std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]); }

// The orthogonalisation matrix of a cell built without a frame is singular,
// as its inversion finds it.
bool singular_orthogonalisation(const mat3<float>& m) {
  mat3<float> inverse;
  int ifail = 0;
  latx_math_3d::matrix_inverse(m, inverse, ifail);
  return ifail != 0;
}

}  // namespace

namespace detail {

vec3<float> kept_angles(const vec3<float>& angles) {
  vec3<float> kept = angles;
  for (float& angle : kept)
    if (angle < 0.00001f) angle = 90.0f;
  return kept;
}

bool takes_cell(const vec3<float>& lengths, const vec3<float>& angles) {
  if (!cell_metric_fault(lengths, angles).empty()) {
    fail_bad_cell();
    return false;
  }
  mat3<float> m;
  get_cryst_orthog_matrix(lengths, kept_angles(angles), m, std::nullopt);
  if (!singular_orthogonalisation(m)) return true;
  fail_bad_cell();
  return false;
}

}  // namespace detail

void init_err_crys() {
  latx::clear_error(crys_error_flag, crys_error_message);
}

std::string cell_metric_fault(const vec3<float>& lengths, const vec3<float>& angles) {
  const auto finite = [](std::initializer_list<float> values) {
    for (float v : values)
      if (!std::isfinite(v)) return false;
    return true;
  };
  const vec3<float> kept = detail::kept_angles(angles);
  if (!finite({lengths[0], lengths[1], lengths[2], kept[0], kept[1], kept[2]}))
    return "a parameter of the cell is beyond the range of a real";
  if (!(kept[0] < 180.0f && kept[1] < 180.0f && kept[2] < 180.0f)) return "an angle of the cell is not below 180 degrees";
  vec3<float> rec_lengths, rec_angles;
  float volume = 0.0f, rec_volume = 0.0f;
  recip(lengths, kept, rec_lengths, rec_angles, volume, rec_volume);
  if (!(volume != 0.0f) || !finite({volume, rec_volume}))
    return "the cell volume or its inverse is zero or beyond the range of a real";
  if (!finite({rec_lengths[0], rec_lengths[1], rec_lengths[2], rec_angles[0], rec_angles[1], rec_angles[2]}))
    return "the reciprocal cell is beyond the range of a real";
  const mat3<float> gd = metrics(lengths, kept), gr = metrics(rec_lengths, rec_angles);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (!finite({gd(i, j), gr(i, j)})) return "the metric of the cell is beyond the range of a real";
  return {};
}

std::string cell_fault(const vec3<float>& lengths, const vec3<float>& angles) {
  static const char* const names[] = {"a", "b", "c", "alpha", "beta", "gamma"};
  for (int k = 0; k < 6; ++k) {
    const float v = k < 3 ? lengths[k] : angles[k - 3];
    if (!std::isfinite(v)) return std::string(names[k]) + " is beyond the range of a real";
    const std::string value = std::string(names[k]) + " = " + latx_string_utilities::trim(runtime_format::free_form(v));
    if (k < 3 && !(v > 0.0f)) return value + " is not a length above 0";
    if (k >= 3 && !(v > 0.0f && v < 180.0f)) return value + " is not an angle between 0 and 180 degrees";
  }
  // The metric is positive definite: D above 0 in double, however flat the cell.
  if (!(volume_radicand(angles) > 0.0)) return "the three angles close no cell";
  return cell_metric_fault(lengths, angles);
}

void set_crystal_cell(const vec3<float>& lengths, const vec3<float>& angles, Cell_Type& cell,
                      std::optional<std::string_view> frame, std::optional<vec3<float>> lengths_std,
                      std::optional<vec3<float>> angles_std) {
  init_err_crys();
  // Parameters whose volume, reciprocal cell or metric a float cannot hold
  // leave the cell as it was.
  if (!cell_metric_fault(lengths, angles).empty()) return fail_bad_cell();
  if (lengths_std && angles_std) {
    cell.lengths_std = *lengths_std;
    cell.angles_std = *angles_std;
  } else {
    cell.lengths_std = cell.angles_std = cell.lengths_aux = cell.angles_aux = {};
  }
  cell.lengths = lengths;
  cell.angles = detail::kept_angles(angles);
  const reciprocal_cell r = reciprocal_of(cell.lengths, cell.angles);
  cell.rec_lengths = to_float(r.lengths);
  cell.rec_angles = to_float(r.angles);
  cell.volume = static_cast<float>(r.volume);
  cell.rec_volume = static_cast<float>(1.0 / r.volume);

  const mat3<double> m = orthogonalisation(cell.lengths, cell.angles, frame);
  cell.Cr_Orth_cel = to_float(m);
  cell.frame_code = frame ? std::string(1, frame->empty() ? ' ' : frame->front()) : "C";
  if (inverse_of(m, cell.Orth_Cr_cel) != 0) return fail_bad_cell();

  cell.GD = to_float(metric_of(cell.lengths, cell.angles));
  cell.GR = to_float(metric_of(cell.rec_lengths, cell.rec_angles));
  if (cell.frame_code == "C") {
    cell.BL_M = transpose(cell.Orth_Cr_cel);
    cell.BL_Minv = transpose(cell.Cr_Orth_cel);
    return;
  }
  const mat3<double> bl = busing_levy(cell);
  cell.BL_M = to_float(bl);
  if (inverse_of(bl, cell.BL_Minv) != 0) fail_bad_cell();
}

void get_cryst_orthog_matrix(const vec3<float>& lengths, const vec3<float>& angles, mat3<float>& m,
                             std::optional<std::string_view> frame) {
  m = to_float(orthogonalisation(lengths, angles, frame));
}

void get_cryst_orthog_matrix(const vec3<double>& lengths, const vec3<double>& angles, mat3<double>& m,
                             std::optional<std::string_view> frame) {
  m = orthogonalisation(lengths, angles, frame);
}

mat3<float> metrics(const vec3<float>& lengths, const vec3<float>& angles) {
  return to_float(metric_of(lengths, angles));
}

void recip(const vec3<float>& lengths, const vec3<float>& angles, vec3<float>& rec_lengths,
           vec3<float>& rec_angles, float& volume, float& rec_volume) {
  const reciprocal_cell r = reciprocal_of(lengths, angles);
  rec_lengths = to_float(r.lengths);
  rec_angles = to_float(r.angles);
  volume = static_cast<float>(r.volume);
  rec_volume = static_cast<float>(1.0 / r.volume);
}

void volume_sigma_from_cell(const vec3<float>& lengths, const vec3<float>& angles,
                            const vec3<float>& lengths_std, const vec3<float>& angles_std,
                            float& volume, float& volume_std) {
  const auto [ca, cb, cg, sa, sb, sg] = trig_of(angles);
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  const double v = std::sqrt(volume_radicand(angles));
  volume = static_cast<float>(a * b * c * v);
  volume_std = 0.0f;
  if (abs_sum(lengths_std) < 0.00001f && abs_sum(angles_std) < 0.00001f) return;
  const vec3<double> s = radians(angles_std);
  const double abc = a * b * c;
  const double terms[6] = {lengths_std[0] * b * c * v,
                           lengths_std[1] * a * c * v,
                           lengths_std[2] * a * b * v,
                           abc * (sa / v) * (ca - cb * cg) * s[0],
                           abc * (sb / v) * (cb - ca * cg) * s[1],
                           abc * (sg / v) * (cg - ca * cb) * s[2]};
  double sum = 0.0;
  for (double t : terms) sum += t * t;
  volume_std = static_cast<float>(std::sqrt(sum));
}

float cell_volume_sigma(const Cell_Type& cell) {
  const vec3<float>& ls = cell.lengths_std;
  if (abs_sum(ls) < 0.00001f && abs_sum(cell.angles_std) < 0.00001f) return 0.0f;
  const vec3<float>& l = cell.lengths;
  double f = 0.0;
  for (int i = 0; i < 3; ++i) f += (double(ls[i]) / l[i]) * (double(ls[i]) / l[i]);
  if (abs_sum(cell.angles_std) > 0.00001f) {
    const auto [ca, cb, cg, sa, sb, sg] = trig_of(cell.angles);
    // (dV/dalpha / V)^2 = sin^2 alpha (cos alpha - cos beta cos gamma)^2 / D^2, D = (V / abc)^2.
    const double v2 = volume_radicand(cell.angles);
    const double d2 = v2 * v2;
    const vec3<double> s = radians(cell.angles_std);
    f += s[0] * s[0] * sa * sa * (ca - cb * cg) * (ca - cb * cg) / d2 +
         s[1] * s[1] * sb * sb * (cb - ca * cg) * (cb - ca * cg) / d2 +
         s[2] * s[2] * sg * sg * (cg - ca * cb) * (cg - ca * cb) / d2;
  }
  return static_cast<float>(cell.volume * std::sqrt(f));
}

void get_deriv_orth_cell(const Cell_Type& cell, latx::barray3<float>& d, std::optional<std::string_view> frame) {
  d.allocate(latx::bounds{1, 3}, latx::bounds{1, 3}, latx::bounds{1, 6});
  const auto [ca, cb, cg, sa, sb, sg] = trig_of(cell.angles);
  const double a = cell.lengths[0], b = cell.lengths[1], c = cell.lengths[2];
  const double root_d = std::sqrt(volume_radicand(cell.angles));
  enum { A = 1, B, C, ALPHA, BETA, GAMMA };
  const auto set = [&d](int i, int j, int k, double value) { d(i, j, k) = static_cast<float>(value); };
  if (a_frame(frame)) {
    // z = sqrt(sin^2 beta - v^2) = sqrt(D) / sin gamma
    const double v = (ca - cb * cg) / sg;
    const double z = root_d / sg;
    const double dv_alpha = -sa / sg, dv_beta = sb * cg / sg, dv_gamma = (cb - ca * cg) / (sg * sg);
    set(1, 1, A, 1.0);
    set(1, 2, B, cg);
    set(2, 2, B, sg);
    set(1, 3, C, cb);
    set(2, 3, C, v);
    set(3, 3, C, z);
    set(2, 3, ALPHA, c * dv_alpha);
    set(3, 3, ALPHA, -c * v * dv_alpha / z);
    set(1, 3, BETA, -c * sb);
    set(2, 3, BETA, c * dv_beta);
    set(3, 3, BETA, c * (sb * cb - v * dv_beta) / z);
    set(1, 2, GAMMA, -b * sg);
    set(2, 2, GAMMA, b * cg);
    set(2, 3, GAMMA, c * dv_gamma);
    set(3, 3, GAMMA, -c * v * dv_gamma / z);
    return;
  }
  // w = sqrt(sin^2 beta - u^2) = sqrt(D) / sin alpha
  const double u = (cg - ca * cb) / sa;
  const double w = root_d / sa;
  const double du_alpha = (cb - ca * cg) / (sa * sa), du_beta = ca * sb / sa, du_gamma = -sg / sa;
  set(1, 1, A, w);
  set(2, 1, A, u);
  set(3, 1, A, cb);
  set(2, 2, B, sa);
  set(3, 2, B, ca);
  set(3, 3, C, 1.0);
  set(1, 1, ALPHA, -a * u * du_alpha / w);
  set(2, 1, ALPHA, a * du_alpha);
  set(2, 2, ALPHA, b * ca);
  set(3, 2, ALPHA, -b * sa);
  set(1, 1, BETA, a * (sb * cb - u * du_beta) / w);
  set(2, 1, BETA, a * du_beta);
  set(3, 1, BETA, -a * sb);
  set(1, 1, GAMMA, -a * u * du_gamma / w);
  set(2, 1, GAMMA, a * du_gamma);
}

}  // namespace latx_crystal_metrics
