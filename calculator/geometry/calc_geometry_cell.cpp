// The metric kernels, the cell with its derived quantities, the UB matrix
// listing, the d-spacing table, the crystal size and the small commands.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "calc_geometry.h"
#include "calc_geometry_internal.h"
#include "calc_shell.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_sxtal_geometry.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_geometry {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using calc_shell::write_screen_and_log;

void line(const std::string& text) { write_screen_and_log(lsu::trim(text)); }
void empty_line() { write_screen_and_log(""); }
void trace(int level, std::string_view text) {
  if ((level == 2 && cs::debug_state.level_2) || (level == 3 && cs::debug_state.level_3))
    calc_shell::write_debug_trace(level, text);
}

// ------------------------------------------------------------ metric kernels

void calcul_cart_matrix(const vec3<double>& l, const vec3<double>& ang, mat3<double>& m) {
  using latx_math_general::cosd_dp;
  using latx_math_general::sind_dp;
  const double ca = cosd_dp(ang[0]), cb = cosd_dp(ang[1]), cg = cosd_dp(ang[2]);
  const double sa = sind_dp(ang[0]), sb = sind_dp(ang[1]);
  const double cgp = (ca * cb - cg) / (sa * sb);
  const double sgp = std::sqrt(std::max(0.0, 1.0 - cgp * cgp));
  m = {};
  m(1, 1) = l[0] * sb * sgp;
  m(2, 1) = -l[0] * sb * cgp;
  m(3, 1) = l[0] * cb;
  m(2, 2) = l[1] * sa;
  m(3, 2) = l[1] * ca;
  m(3, 3) = l[2];
}

template <class T>
void calcul_metric_tensor(const vec3<T>& l, const vec3<T>& ang, mat3<T>& g) {
  using latx_math_general::cosd_dp;
  const double a = l[0], b = l[1], c = l[2];
  g(1, 1) = static_cast<T>(a * a);
  g(2, 2) = static_cast<T>(b * b);
  g(3, 3) = static_cast<T>(c * c);
  g(1, 2) = g(2, 1) = static_cast<T>(a * b * cosd_dp(ang[2]));
  g(1, 3) = g(3, 1) = static_cast<T>(a * c * cosd_dp(ang[1]));
  g(2, 3) = g(3, 2) = static_cast<T>(b * c * cosd_dp(ang[0]));
}

template void calcul_metric_tensor(const vec3<float>&, const vec3<float>&, mat3<float>&);
template void calcul_metric_tensor(const vec3<double>&, const vec3<double>&, mat3<double>&);

void inverse_matrix_3x3(const mat3<double>& m, mat3<double>& inv, int& flag) {
  const double det = m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
                     m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
  // Singular against the size of the rows, not of a fixed 1e-8: the
  // reciprocal matrix of a cell of 1e8 A3 (480 A cube) has a determinant of
  // 1e-8 and is no less regular than that of a 5 A cube.
  double rows = 1.0;
  for (int i = 1; i <= 3; ++i) rows *= std::sqrt(m(i, 1) * m(i, 1) + m(i, 2) * m(i, 2) + m(i, 3) * m(i, 3));
  if (!(std::fabs(det) > 1e-8 * rows) || !std::isfinite(det)) {
    flag = 1;
    return;
  }
  flag = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int i1 = j % 3 + 1, i2 = (j + 1) % 3 + 1, j1 = i % 3 + 1, j2 = (i + 1) % 3 + 1;
      inv(i, j) = (m(i1, j1) * m(i2, j2) - m(i1, j2) * m(i2, j1)) / det;
    }
}

namespace {

// The six cell parameters with the angles in radians' cosines.
struct Metric {
  float a, b, c, ca, cb, cg;
};
Metric current_metric() {
  const auto& p = cs::current_cell.par;
  return {p[0], p[1], p[2], std::cos(p[3] * deg_to_rad), std::cos(p[4] * deg_to_rad), std::cos(p[5] * deg_to_rad)};
}

}  // namespace

void distance_calculation(const vec3<float>& A, const vec3<float>& B, float& d) {
  const Metric m = current_metric();
  const vec3<float> u = B - A;
  const float d2 = m.a * m.a * u[0] * u[0] + m.b * m.b * u[1] * u[1] + m.c * m.c * u[2] * u[2] +
                   2.0f * m.a * m.b * m.cg * u[0] * u[1] + 2.0f * m.a * m.c * m.cb * u[0] * u[2] +
                   2.0f * m.b * m.c * m.ca * u[1] * u[2];
  d = std::sqrt(std::max(0.0f, d2));
}

float scalar_product_calculation(const vec3<float>& A, const vec3<float>& B, const vec3<float>& C,
                                 const vec3<float>& D) {
  const Metric m = current_metric();
  const vec3<float> u = B - A, v = D - C;
  return m.a * m.a * u[0] * v[0] + m.b * m.b * u[1] * v[1] + m.c * m.c * u[2] * v[2] +
         m.a * m.b * m.cg * (u[0] * v[1] + u[1] * v[0]) + m.a * m.c * m.cb * (u[0] * v[2] + u[2] * v[0]) +
         m.b * m.c * m.ca * (u[1] * v[2] + u[2] * v[1]);
}

bool angle_calculation(const vec3<float>& A, const vec3<float>& B, const vec3<float>& C, const vec3<float>& D,
                       float& angle) {
  trace(3, "angle_calculation");
  const bool three = D[0] < -98.0f && D[1] < -98.0f && D[2] < -98.0f;
  float d1 = 0.0f, d2 = 0.0f;
  distance_calculation(A, B, d1);
  float s = 0.0f;
  if (three) {
    distance_calculation(B, C, d2);
    s = scalar_product_calculation(B, A, B, C);
  } else {
    distance_calculation(C, D, d2);
    s = scalar_product_calculation(B, A, C, D);
  }
  // Coincident points define no angle.
  if (d1 <= 0.0f || d2 <= 0.0f) {
    angle = 0.0f;
    return false;
  }
  float c = s / (d1 * d2);
  if (1.0f - std::fabs(c) < 0.00001f) c = c < 0.0f ? -1.0f : 1.0f;
  angle = latx_math_general::acosd_sp(c);
  return true;
}

// ------------------------------------------------------------------ the cell

namespace {

// D = 1 - ca^2 - cb^2 - cg^2 + 2 ca cb cg = (V / abc)^2 as 4 sin(s) sin(s -
// alpha) sin(s - beta) sin(s - gamma), s the half sum of the angles: to its
// last digits where the sum of the cosines cancels, for a flat cell.
double volume_radicand(double alpha, double beta, double gamma) {
  using latx_math_general::sind_dp;
  const double s = 0.5 * (alpha + beta + gamma);
  return 4.0 * sind_dp(180.0 - s) * sind_dp(s - alpha) * sind_dp(s - beta) * sind_dp(s - gamma);
}

// The current cell in double: the values as typed on the CELL line while the
// cell's reals are theirs (and they close a cell as the reals do), else the
// reals.
std::array<double, 6> cell_in_double() {
  const auto& c = cs::current_cell;
  std::array<double, 6> q{};
  bool typed = volume_radicand(c.typed[3], c.typed[4], c.typed[5]) > 0.0;
  for (std::size_t i = 0; i < 6; ++i) typed = typed && static_cast<float>(c.typed[i]) == c.par[i];
  for (std::size_t i = 0; i < 6; ++i) q[i] = typed ? c.typed[i] : double(c.par[i]);
  return q;
}

void list_cell() {
  const auto& p = cs::current_cell.par;
  line("            >>> Direct cell parameters:  ");
  const char* labels[6] = {"                 .     a = ", "                 .     b = ", "                 .     c = ",
                           "                 .  alfa = ", "                 .  beta = ", "                 . gamma = "};
  if (cs::cell_esd_known && Cell_Parameter_Esd) {
    // Each value with its esd in parentheses when one is due.
    auto with_esd = [](int index, const std::string& label, const char* unit_after_esd, const char* unit) {
      std::string esd = "?", with, without;
      Cell_Parameter_Esd(index, esd, with, without);
      const std::string value = without.size() > 36 ? without.substr(36) : without;
      line(label + value + (lsu::trim(esd) == "?" ? std::string(unit) : "(" + lsu::trim(esd) + ")" + unit_after_esd));
    };
    for (int i = 0; i < 6; ++i)
      with_esd(i + 1, labels[i], i < 3 ? " A" : i == 3 ? " deg." : " deg", i < 3 ? " A" : " deg");
    empty_line();
    with_esd(7, "      . unit cell volume = ", " A3", " A3");
  } else {
    for (int i = 0; i < 6; ++i) line(labels[i] + calc_shell::fixed_field(p[std::size_t(i)], 12, 5) + (i < 3 ? " A" : " deg."));
    empty_line();
    line("                 . unit cell volume : " + calc_shell::fixed_field(cell_volume, 15, 2) + " A3");
  }
  empty_line();
  line("            >>> Reciprocal cell parameters:  ");
  const char* rlabels[6] = {"                 .     a* = ", "                 .     b* = ", "                 .     c* = ",
                            "                 .  alfa* = ", "                 .  beta* = ", "                 . gamma* = "};
  for (int i = 0; i < 6; ++i)
    line(rlabels[i] + calc_shell::fixed_field(reciprocal_cell[std::size_t(i)], 10, 5) + (i < 3 ? " (A-1)" : " (deg)"));
  empty_line();
  line("                 . reciprocal volume = " + calc_shell::fixed_field(reciprocal_cell_volume, 10, 5) + " A-3");
  empty_line();
}

}  // namespace

void volume_calculation(std::string_view mode) {
  trace(2, "volume_calculation (" + std::string(mode) + ")");
  auto& p = cs::current_cell.par;
  const bool out = mode == "out";
  if (cs::results_output && out) {
    empty_line();
    line("          Crystallographic unit cell ");
    line("          --------------------------");
    empty_line();
  }
  // Parameters that are no numbers of a cell, lengths above 0 and angles
  // between 0 and 180 degrees, make none.
  static const char* const names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  std::string fault;
  for (std::size_t i = 0; i < 6 && fault.empty(); ++i)
    if (!std::isfinite(p[i]) || !(p[i] > 0.0f) || (i >= 3 && !(p[i] < 180.0f)))
      fault = std::string(names[i]) + " = " + lsu::trim(rf::free_form(p[i])) +
              (i < 3 ? " is not a length above 0" : " is not an angle between 0 and 180 degrees");
  const auto refuse = [&](const std::string& why) {
    write_screen_and_log(" => Bad cell parameters!");
    if (!cs::cell_place.empty()) write_screen_and_log("   >> " + cs::cell_place + " (CELL): " + why);
    else write_screen_and_log("   >> " + why);
    calc_shell::flag("CELL") = false;
    calc_shell::count_refused_request();
  };
  if (!fault.empty()) return refuse(fault);
  // Angles that close no cell (one at or above the sum of the others, or a
  // sum at or above 360 degrees) are refused as the library's check refuses
  // them, not turned into their supplements (150, 150, 150 into 30, 30, 30).
  const vec3<float> dl{p[0], p[1], p[2]}, da{p[3], p[4], p[5]};
  if (const std::string angles = latx_crystal_metrics::cell_fault({1.0f, 1.0f, 1.0f}, da); !angles.empty()) {
    std::string values;
    for (std::size_t i = 3; i < 6; ++i)
      values += std::string(i > 3 ? ", " : "") + names[i] + " = " + lsu::trim(rf::free_form(p[i]));
    return refuse(angles + ": " + values);
  }
  // The derived quantities in double, of the values as typed on the CELL
  // line where the cell is still theirs: a flat cell (V / abc of 1e-3) loses
  // to the reals of its cosines or of its parameters the digits that its
  // volume and reciprocal cell are listed with.
  const std::array<double, 6> q = cell_in_double();
  using latx_math_general::cosd_dp;
  using latx_math_general::sind_dp;
  const double ca = cosd_dp(q[3]), cb = cosd_dp(q[4]), cg = cosd_dp(q[5]);
  const double sa = sind_dp(q[3]), sb = sind_dp(q[4]), sg = sind_dp(q[5]);
  trace(3, "volume (direct space)");
  const double d = volume_radicand(q[3], q[4], q[5]);
  cell_volume = q[0] * q[1] * q[2] * std::sqrt(std::max(0.0, d));
  trace(3, "reciprocal parameters");
  // The reciprocal angles from their cosines and sines sqrt(D) / (sin sin):
  // nothing lost where a cosine comes near +-1.
  const double root_d = std::sqrt(std::max(0.0, d));
  reciprocal_cell = {q[1] * q[2] * sa / cell_volume,
                     q[0] * q[2] * sb / cell_volume,
                     q[0] * q[1] * sg / cell_volume,
                     latx_math_general::atan2d_dp(root_d, cb * cg - ca),
                     latx_math_general::atan2d_dp(root_d, ca * cg - cb),
                     latx_math_general::atan2d_dp(root_d, ca * cb - cg)};
  trace(3, "volume (reciprocal space)");
  reciprocal_cell_volume = 1.0 / cell_volume;
  const vec3<double> dl_dp{q[0], q[1], q[2]}, da_dp{q[3], q[4], q[5]};
  const vec3<double> rl{reciprocal_cell[0], reciprocal_cell[1], reciprocal_cell[2]};
  const vec3<double> ra{reciprocal_cell[3], reciprocal_cell[4], reciprocal_cell[5]};
  calcul_cart_matrix(dl_dp, da_dp, direct_cart_matrix);
  calcul_cart_matrix(rl, ra, reciprocal_cart_matrix);
  calcul_metric_tensor(dl_dp, da_dp, direct_metric);
  calcul_metric_tensor(rl, ra, reciprocal_metric);
  mat3<double> inverse{};
  int flag = 0;
  inverse_matrix_3x3(direct_cart_matrix, inverse, flag);
  inverse_matrix_3x3(reciprocal_cart_matrix, inverse, flag);
  // A cell whose volume, reciprocal cell or metric floats cannot hold is
  // refused, and so is one whose reciprocal matrix is singular.
  if (const std::string metric = latx_crystal_metrics::cell_metric_fault(dl, da); !metric.empty()) return refuse(metric);
  if (!(cell_volume > 0.0) || !std::isfinite(cell_volume))
    return refuse("the cell volume is zero or beyond the range of a real");
  if (flag == 1) return refuse("the Cartesian matrix of the reciprocal cell is singular against its rows");
  const auto finite = [](const auto& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
  };
  if (!finite(reciprocal_cell) || !std::isfinite(reciprocal_cell_volume))
    return refuse("the reciprocal cell is beyond the range of a real");
  if (out && cs::results_output) list_cell();
  for (int i = 0; i < 6; ++i) CIF_cell_text[std::size_t(i)] = lsu::trim(lsu::adjustl(rf::list_directed(p[std::size_t(i)])));
  if (out && cs::ub_matrix_known) write_UB_matrix();
}

void calcul_reciprocal_cell() {
  using latx_math_general::cosd_dp;
  using latx_math_general::sind_dp;
  const std::array<double, 6> q = cell_in_double();
  const double ca = cosd_dp(q[3]), cb = cosd_dp(q[4]), cg = cosd_dp(q[5]);
  const double sa = sind_dp(q[3]), sb = sind_dp(q[4]), sg = sind_dp(q[5]);
  // The volume of the cell in use, not one kept from a cell before it (the
  // cell of a UB matrix takes the place of the cell read beside it).
  const double v = q[0] * q[1] * q[2] * std::sqrt(std::max(0.0, volume_radicand(q[3], q[4], q[5])));
  reciprocal_cell_cos = {q[1] * q[2] * sa / v, q[2] * q[0] * sb / v, q[0] * q[1] * sg / v,
                         (cb * cg - ca) / (sb * sg), (cg * ca - cb) / (sg * sa), (ca * cb - cg) / (sa * sb)};
}

void calcul_dstar_hkl(const vec3<float>& hkl, float& Q, float& d, float& stl) {
  const auto& r = reciprocal_cell_cos;
  const double h = hkl[0], k = hkl[1], l = hkl[2];
  const double ds2 = h * h * r[0] * r[0] + k * k * r[1] * r[1] + l * l * r[2] * r[2] +
                     2.0 * (h * k * r[0] * r[1] * r[5] + h * l * r[0] * r[2] * r[4] + k * l * r[1] * r[2] * r[3]);
  const double d_hkl = 1.0 / std::sqrt(ds2);
  d = static_cast<float>(d_hkl);
  stl = static_cast<float>(0.5 / d_hkl);
  Q = 12.566371f * stl;
}

void write_UB_matrix() {
  trace(2, "write_UB_matrix");
  for (int i = 1; i <= 3; ++i) {
    const std::string label = "  UB_matrix " + std::to_string(i) + "1 " + std::to_string(i) + "2 " + std::to_string(i) + "3: ";
    line(rf::format_line("(A,3(1X,F10.5))", label, cs::ub_matrix(i, 1), cs::ub_matrix(i, 2), cs::ub_matrix(i, 3)));
  }
  // The cell deduced from the matrix, through the library's report in a work file.
  constexpr int work_unit = 46;
  const char* work_file = "tmp_ub.txt";
  ru::close(work_unit);
  std::string why;
  if (ru::open(work_unit, work_file, {.status = "replace"}, &why) != 0) return calc_shell::report_unwritable_output(work_file, why);
  latx_sxtal_geometry::Write_Cell_From_UB(cs::ub_matrix, work_unit);
  ru::close(work_unit);
  ru::open(work_unit, work_file, {.status = "old", .action = "read"});
  bool taken = false;
  for (int n = 1; n <= 5; ++n) {
    std::string text;
    if (ru::read_line(work_unit, text) != 0) continue;
    write_screen_and_log(lsu::trim(text));
    if (n != 3 || text.find(':') == std::string::npos || text.size() < 32) continue;
    std::array<float, 6> cell{};
    // A singular matrix gives no cell (NaN or zero lengths): the cell in use is kept.
    if (rf::read_list(text.substr(31), cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]) == 0 &&
        std::all_of(cell.begin(), cell.end(), [](float v) { return std::isfinite(v); }) && cell[0] > 0.0f &&
        cell[1] > 0.0f && cell[2] > 0.0f && cell[3] > 0.0f && cell[4] > 0.0f && cell[5] > 0.0f) {
      cs::current_cell.par = cell;
      // The deviations read belong to the cell entered, not to this one.
      cs::current_cell.esd = {};
      cs::current_cell.esd_places = {};
      cs::cell_esd_known = false;
      calc_shell::flag("CELL") = true;
      taken = true;
    }
  }
  ru::close(work_unit, "delete");
  // The cell of the matrix comes with its own volume, reciprocal cell and
  // metric: none of the cell entered before stays with it.
  if (taken) volume_calculation("no_out");
}

// ------------------------------------------------------- d-spacings and size

void calcul_dhkl() {
  trace(2, "calcul_dhkl");
  update_space_group();
  if (cell_volume < 0.1f) volume_calculation("out");
  const bool wave = calc_shell::flag("WAVE"), qvec = calc_shell::flag("QVEC"), spgr = calc_shell::flag("SPGR");
  empty_line();
  line("    . d_hkl CALCULATIONS");
  line("      ------------------");
  empty_line();
  if (wave) {
    line(rf::format_line("(5X,A,F10.5,A)", "Wave = ", cs::current_wavelength, " A"));
    empty_line();
    line("        h      k      l               d_hkl(A)   stl_hkl(A-1)     Q_hkl(A-1)   theta(deg.)    2theta(deg.)");
  } else {
    line("        h      k      l               d_hkl(A)   stl_hkl(A-1)     Q_hkl(A-1)");
  }
  write_screen_and_log(" ");
  calcul_reciprocal_cell();
  auto one = [&](const vec3<float>& hkl, const char* marker) {
    const std::string lead = qvec ? std::string("(4X,A1,") : std::string("(5X,");
    if (spgr && latx_reflections_utilities::hkl_absentr(hkl, cs::current_space_group)) {
      const std::string fmt = lead + "3(1X,F6.2),5X,A)";
      line(qvec ? rf::format_line(fmt, marker, hkl[0], hkl[1], hkl[2], " <<< not allowed !")
                : rf::format_line(fmt, hkl[0], hkl[1], hkl[2], " <<< not allowed !"));
      return;
    }
    // The origin of reciprocal space has no spacing: said, not listed as an infinite d.
    if (hkl[0] == 0.0f && hkl[1] == 0.0f && hkl[2] == 0.0f) {
      const std::string fmt = lead + "3(1X,F6.2),5X,A)";
      const char* why = " <<< 0 0 0 has no d-spacing !";
      line(qvec ? rf::format_line(fmt, marker, hkl[0], hkl[1], hkl[2], why) : rf::format_line(fmt, hkl[0], hkl[1], hkl[2], why));
      if (!qvec) calc_shell::count_refused_request();
      return;
    }
    float Q = 0.0f, d = 0.0f, stl = 0.0f;
    calcul_dstar_hkl(hkl, Q, d, stl);
    if (!wave) {
      const std::string fmt = lead + "3(1X,F6.2),5X,3(5X,F10.4))";
      line(qvec ? rf::format_line(fmt, marker, hkl[0], hkl[1], hkl[2], d, stl, Q)
                : rf::format_line(fmt, hkl[0], hkl[1], hkl[2], d, stl, Q));
      return;
    }
    const float x = cs::current_wavelength * stl;
    float two_theta = x * x < 1.0f ? 2.0f * std::asin(x) / deg_to_rad : 180.0f;
    const auto& s = cs::shift_2th;
    two_theta = two_theta + s[0] + s[1] * std::cos(two_theta * deg_to_rad) + s[2] * std::sin(two_theta * deg_to_rad);
    const std::string fmt = lead + "3(1X,F6.2),5X,5(5X,F10.4))";
    line(qvec ? rf::format_line(fmt, marker, hkl[0], hkl[1], hkl[2], d, stl, Q, two_theta / 2.0f, two_theta)
              : rf::format_line(fmt, hkl[0], hkl[1], hkl[2], d, stl, Q, two_theta / 2.0f, two_theta));
  };
  for (int i = 1; i <= cs::nb_hkl; ++i) {
    if (i > 1) write_screen_and_log(" ");
    const vec3<float> h = cs::hkl_list(i);
    one(h, " ");
    if (qvec) {
      one(h - cs::current_qvec, "-");
      one(h + cs::current_qvec, "+");
    }
  }
  empty_line();
}

void get_crystal_size_min_max() {
  trace(2, "get_crystal_size_min_max");
  const auto& s = cs::current_crystal_size;
  int imax = 0, imin = 0;
  for (int i = 1; i < 3; ++i) {
    if (s[std::size_t(i)] > s[std::size_t(imax)]) imax = i;
    if (s[std::size_t(i)] < s[std::size_t(imin)]) imin = i;
  }
  int imid = 3 - imax - imin;
  if (imax == imin) imid = 2;
  crystal_size_max = s[std::size_t(imax)];
  crystal_size_min = s[std::size_t(imin)];
  crystal_size_mid = s[std::size_t(imid)];
}

void crystal_volume_calculation(std::string_view mode) {
  trace(2, "crystal_volume_calculation");
  const bool out = lsu::l_case(mode) == "out";
  const auto& s = cs::current_crystal_size;
  if (out) {
    write_screen_and_log(" ");
    line("          Crystal dimensions ");
    line("          ------------------");
    write_screen_and_log(" ");
  }
  crystal_volume = s[0] * s[1] * s[2];
  crystal_Req = std::pow(3.0f * crystal_volume / 12.566371f, 1.0f / 3.0f);
  if (!out) return;
  empty_line();
  line(rf::format_line("(10X,A,3(1X,F6.3))", "  > Crystal size (mm)   : ", s[0], s[1], s[2]));
  empty_line();
  line(rf::format_line("(A,F8.5)", "      . Crystal volume (mm3)             : ", crystal_volume));
  line(rf::format_line("(A,F8.5)", "      . Crystal equiv. radius <Req> (mm) : ", crystal_Req));
  empty_line();
}

// ------------------------------------------------------------ space group

void update_space_group() {
  static std::string built;
  const std::string symbol = lsu::trim(cs::current_space_group_symbol);
  if (!calc_shell::flag("SPGR") || symbol == built) return;
  calc_shell::set_group_of_symbol(symbol, cs::current_space_group);
  built = symbol;
}

// ------------------------------------------------------------ small commands

void calcul_2theta(float stl, float& two_theta) {
  trace(2, "calcul_2theta");
  const float x = stl * cs::current_wavelength;
  two_theta = x * x < 1.0f ? 2.0f * std::atan(x / std::sqrt(1.0f - x * x)) / deg_to_rad : 180.0f;
}

void multi_matrix() {
  trace(2, "multi_matrix");
  mat3<float> m[2]{};
  for (int n = 0; n < 2; ++n) {
    const std::string number = std::to_string(n + 1);
    for (;;) {
      empty_line();
      write_screen_and_log("  > Enter matrix #" + number + " components (m11 m12 m13 ... m33):  ");
      std::string text;
      if (!calc_shell::read_answer_line(text)) calc_shell::stop_program(1);
      std::array<float, 9> v{};
      std::istringstream in(text);
      bool ok = true;
      for (float& x : v) {
        std::string w;
        if (!(in >> w) || !calc_shell::read_real(w, x)) ok = false;
      }
      if (ok) {
        for (int k = 0; k < 9; ++k) m[n](k / 3 + 1, k % 3 + 1) = v[std::size_t(k)];
        break;
      }
      empty_line();
      write_screen_and_log("  ... bad input for matrix #" + number + " !!! ");
    }
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      matmul_product(i, j) = 0.0f;
      for (int k = 1; k <= 3; ++k) matmul_product(i, j) += m[0](i, k) * m[1](k, j);
    }
  auto rows = [](const char* title, const mat3<float>& a) {
    empty_line();
    write_screen_and_log(title);
    for (int i = 1; i <= 3; ++i) line(rf::format_line("(10x,3f9.4)", a(i, 1), a(i, 2), a(i, 3)));
  };
  rows("  . matrix 1:", m[0]);
  rows("  . matrix 2:", m[1]);
  rows("  . matrix 1 * matrix 2:", matmul_product);
  empty_line();
}

float find_root_brent(const std::function<float(float)>& f, float x1, float x2, float tol) {
  return latx_math_general::brent_root(f, x1, x2, tol);
}

void set_build_info() {
  compilation_date = lsu::fit_width("31-05-2016  at 17:45:51", 256);
  library_version = lsu::fit_width("5.0", 256);
}

}  // namespace calc_geometry
