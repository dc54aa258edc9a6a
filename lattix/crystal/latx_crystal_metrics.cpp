// The cell record: set_crystal_cell, metric tensors, reciprocal cell, volume
// and its standard deviation, the orthogonalisation matrix and its derivatives.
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
using latx_math_general::acosd_sp;
using latx_math_general::cosd_sp;
using latx_math_general::DTR;
using latx_math_general::sind_sp;

// Cosines and sines of the three angles.
struct trig {
  float ca, cb, cg, sa, sb, sg;
};

trig trig_of(const vec3<float>& angles) {
  return {cosd_sp(angles[0]), cosd_sp(angles[1]), cosd_sp(angles[2]),
          sind_sp(angles[0]), sind_sp(angles[1]), sind_sp(angles[2])};
}

bool a_frame(std::optional<std::string_view> frame) {
  return frame && !frame->empty() && (frame->front() == 'A' || frame->front() == 'a');
}

void fail_bad_cell() {
  latx::raise_error(crys_error_flag, crys_error_message, " Bad cell parameters ");
}

// Busing-Levy matrix of a cell whose reciprocal parameters are set.
mat3<float> busing_levy(const Cell_Type& cell) {
  const vec3<float>& rl = cell.rec_lengths;
  const vec3<float>& ra = cell.rec_angles;
  mat3<float> b{};
  b(1, 1) = rl[0];
  b(1, 2) = rl[1] * cosd_sp(ra[2]);
  b(1, 3) = rl[2] * cosd_sp(ra[1]);
  b(2, 2) = rl[1] * sind_sp(ra[2]);
  b(2, 3) = -rl[2] * sind_sp(ra[1]) * cosd_sp(cell.angles[0]);
  b(3, 3) = 1.0f / cell.lengths[2];
  return b;
}

// Angle deviations in radians.
vec3<float> radians(const vec3<float>& deg) {
  return {static_cast<float>(deg[0] * DTR), static_cast<float>(deg[1] * DTR),
          static_cast<float>(deg[2] * DTR)};
}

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
  std::array<double, 3> c{};
  for (int k = 0; k < 3; ++k) c[k] = std::cos(angles[k] * std::numbers::pi / 180.0);
  if (!(1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2] > 1.0e-6))
    return "the three angles close no cell";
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
  recip(cell.lengths, cell.angles, cell.rec_lengths, cell.rec_angles, cell.volume, cell.rec_volume);

  get_cryst_orthog_matrix(cell.lengths, cell.angles, cell.Cr_Orth_cel, frame);
  cell.frame_code = frame ? std::string(1, frame->empty() ? ' ' : frame->front()) : "C";
  int ifail = 0;
  latx_math_3d::matrix_inverse(cell.Cr_Orth_cel, cell.Orth_Cr_cel, ifail);
  if (ifail != 0) return fail_bad_cell();

  cell.GD = metrics(cell.lengths, cell.angles);
  cell.GR = metrics(cell.rec_lengths, cell.rec_angles);
  if (cell.frame_code == "C") {
    cell.BL_M = transpose(cell.Orth_Cr_cel);
    cell.BL_Minv = transpose(cell.Cr_Orth_cel);
    return;
  }
  cell.BL_M = busing_levy(cell);
  latx_math_3d::matrix_inverse(cell.BL_M, cell.BL_Minv, ifail);
  if (ifail != 0) fail_bad_cell();
}

void get_cryst_orthog_matrix(const vec3<float>& lengths, const vec3<float>& angles, mat3<float>& m,
                             std::optional<std::string_view> frame) {
  const auto [ca, cb, cg, sa, sb, sg] = trig_of(angles);
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  m = mat3<float>{};
  if (a_frame(frame)) {
    const float cas = (cb * cg - ca) / (sb * sg);
    const float sas = std::sqrt(1.0f - cas * cas);
    m(1, 1) = a;
    m(1, 2) = b * cg;
    m(1, 3) = c * cb;
    m(2, 2) = b * sg;
    m(2, 3) = -c * sb * cas;
    m(3, 3) = c * sb * sas;
    return;
  }
  const float cgs = (ca * cb - cg) / (sa * sb);
  const float sgs = std::sqrt(1.0f - cgs * cgs);
  m(1, 1) = a * sb * sgs;
  m(2, 1) = -a * sb * cgs;
  m(2, 2) = b * sa;
  m(3, 1) = a * cb;
  m(3, 2) = b * ca;
  m(3, 3) = c;
}

mat3<float> metrics(const vec3<float>& lengths, const vec3<float>& angles) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  mat3<float> g{};
  g(1, 1) = a * a;
  g(2, 2) = b * b;
  g(3, 3) = c * c;
  g(1, 2) = g(2, 1) = a * b * cosd_sp(angles[2]);
  g(1, 3) = g(3, 1) = a * c * cosd_sp(angles[1]);
  g(2, 3) = g(3, 2) = b * c * cosd_sp(angles[0]);
  return g;
}

void recip(const vec3<float>& lengths, const vec3<float>& angles, vec3<float>& rec_lengths,
           vec3<float>& rec_angles, float& volume, float& rec_volume) {
  const auto [ca, cb, cg, sa, sb, sg] = trig_of(angles);
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  volume = a * b * c * std::sqrt(std::abs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  rec_volume = 1.0f / volume;
  rec_lengths = {b * c * sa / volume, c * a * sb / volume, a * b * sg / volume};
  rec_angles = {acosd_sp((cb * cg - ca) / (sb * sg)), acosd_sp((ca * cg - cb) / (sa * sg)),
                acosd_sp((ca * cb - cg) / (sa * sb))};
}

void volume_sigma_from_cell(const vec3<float>& lengths, const vec3<float>& angles,
                            const vec3<float>& lengths_std, const vec3<float>& angles_std,
                            float& volume, float& volume_std) {
  const auto [ca, cb, cg, sa, sb, sg] = trig_of(angles);
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float v = std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
  volume = a * b * c * v;
  volume_std = 0.0f;
  if (abs_sum(lengths_std) < 0.00001f && abs_sum(angles_std) < 0.00001f) return;
  const vec3<float> s = radians(angles_std);
  const float abc = a * b * c;
  const float terms[6] = {lengths_std[0] * b * c * v,
                          lengths_std[1] * a * c * v,
                          lengths_std[2] * a * b * v,
                          abc * (sa / v) * (ca - cb * cg) * s[0],
                          abc * (sb / v) * (cb - ca * cg) * s[1],
                          abc * (sg / v) * (cg - ca * cb) * s[2]};
  float sum = 0.0f;
  for (float t : terms) sum += t * t;
  volume_std = std::sqrt(sum);
}

float cell_volume_sigma(const Cell_Type& cell) {
  const vec3<float>& ls = cell.lengths_std;
  if (abs_sum(ls) < 0.00001f && abs_sum(cell.angles_std) < 0.00001f) return 0.0f;
  const vec3<float>& l = cell.lengths;
  float f = 0.0f;
  for (int i = 0; i < 3; ++i) f += (ls[i] / l[i]) * (ls[i] / l[i]);
  if (abs_sum(cell.angles_std) > 0.00001f) {
    const auto [ca, cb, cg, sa, sb, sg] = trig_of(cell.angles);
    // (dV/dalpha / V)^2 = sin^2 alpha (cos alpha - cos beta cos gamma)^2 / D^2, D = (V / abc)^2.
    const float v2 = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    const float d2 = v2 * v2;
    const vec3<float> s = radians(cell.angles_std);
    f += s[0] * s[0] * sa * sa * (ca - cb * cg) * (ca - cb * cg) / d2 +
         s[1] * s[1] * sb * sb * (cb - ca * cg) * (cb - ca * cg) / d2 +
         s[2] * s[2] * sg * sg * (cg - ca * cb) * (cg - ca * cb) / d2;
  }
  return cell.volume * std::sqrt(f);
}

void get_deriv_orth_cell(const Cell_Type& cell, latx::barray3<float>& d, std::optional<std::string_view> frame) {
  d.allocate(latx::bounds{1, 3}, latx::bounds{1, 3}, latx::bounds{1, 6});
  const auto [ca, cb, cg, sa, sb, sg] = trig_of(cell.angles);
  const float a = cell.lengths[0], b = cell.lengths[1], c = cell.lengths[2];
  enum { A = 1, B, C, ALPHA, BETA, GAMMA };
  if (a_frame(frame)) {
    const float v = (ca - cb * cg) / sg;
    const float z = std::sqrt(sb * sb - v * v);
    const float dv_alpha = -sa / sg, dv_beta = sb * cg / sg, dv_gamma = (cb - ca * cg) / (sg * sg);
    d(1, 1, A) = 1.0f;
    d(1, 2, B) = cg;
    d(2, 2, B) = sg;
    d(1, 3, C) = cb;
    d(2, 3, C) = v;
    d(3, 3, C) = z;
    d(2, 3, ALPHA) = c * dv_alpha;
    d(3, 3, ALPHA) = -c * v * dv_alpha / z;
    d(1, 3, BETA) = -c * sb;
    d(2, 3, BETA) = c * dv_beta;
    d(3, 3, BETA) = c * (sb * cb - v * dv_beta) / z;
    d(1, 2, GAMMA) = -b * sg;
    d(2, 2, GAMMA) = b * cg;
    d(2, 3, GAMMA) = c * dv_gamma;
    d(3, 3, GAMMA) = -c * v * dv_gamma / z;
    return;
  }
  const float u = (cg - ca * cb) / sa;
  const float w = std::sqrt(sb * sb - u * u);
  const float du_alpha = (cb - ca * cg) / (sa * sa), du_beta = ca * sb / sa, du_gamma = -sg / sa;
  d(1, 1, A) = w;
  d(2, 1, A) = u;
  d(3, 1, A) = cb;
  d(2, 2, B) = sa;
  d(3, 2, B) = ca;
  d(3, 3, C) = 1.0f;
  d(1, 1, ALPHA) = -a * u * du_alpha / w;
  d(2, 1, ALPHA) = a * du_alpha;
  d(2, 2, ALPHA) = b * ca;
  d(3, 2, ALPHA) = -b * sa;
  d(1, 1, BETA) = a * (sb * cb - u * du_beta) / w;
  d(2, 1, BETA) = a * du_beta;
  d(3, 1, BETA) = -a * sb;
  d(1, 1, GAMMA) = -a * u * du_gamma / w;
  d(2, 1, GAMMA) = a * du_gamma;
}

}  // namespace latx_crystal_metrics
