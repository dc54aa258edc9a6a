// Displacement parameters: isotropic and anisotropic conversions with the
// principal axes of the tensor, and the eigenproblem of a 3 x 3 matrix.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "calc_calcs.h"
#include "calc_calcs_text.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lcm = latx_crystal_metrics;
namespace lsu = latx_string_utilities;

namespace {

// Factor between the two isotropic forms, B = 8 * pi^2 * U, with both in square angstroms; pi^2 is
// about 9.8696, and eight times that gives 78.957.
constexpr float eight_pi2 = 78.95684f;
constexpr float pi_sp = 3.1415927f;

using text::f;
void out(const std::string& line) { sh::write_screen_and_log(lsu::trim(line)); }

bool begins(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The three kind tests look only at the start of the label and are case-sensitive, so callers pass
// a trimmed, upper-case copy.
bool kind_u(const std::string& k) { return begins(k, "U_IJ") || begins(k, "UIJ"); }
bool kind_b(const std::string& k) { return begins(k, "B_IJ") || begins(k, "BIJ"); }
bool kind_beta(const std::string& k) { return begins(k, "BETA"); }

}  // namespace

// Must be asked before calc_therm_iso is chosen: BETA and B_IJ also begin with B, and that routine
// would convert their components as if they were Biso values.
bool therm_is_anisotropic() {
  const std::string k = lsu::u_case(lsu::trim(cs::therm_kind));
  return kind_u(k) || kind_b(k) || kind_beta(k);
}

void calc_therm_iso() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "calc_therm_iso");
  sh::write_screen_and_log("");
  sh::write_screen_and_log("   >> ISOTROPIC THERMAL PARAMETERS CONVERSION:");
  sh::write_screen_and_log("");
  const std::string k = lsu::u_case(lsu::trim(cs::therm_kind));
  const bool biso = begins(k, "B"), uiso = begins(k, "U");
  // An unrecognised or empty kind leaves here with only the heading written.
  if (!biso && !uiso) return;
  sh::write_screen_and_log(biso ? "         Biso         Uiso" : "         Uiso         Biso");
  for (int i = 0; i < cs::therm_count; ++i) {
    const float v = cs::therm_values[std::size_t(i)];
    // Biso 1.0 gives Uiso 1 / 78.95684 = 0.0127, and Uiso 0.05 gives Biso 3.9478. The stored
    // values are only read.
    out("     " + f(v, 8, 4) + "     " + f(biso ? v / eight_pi2 : v * eight_pi2, 8, 4));
  }
}

// Brings any input kind to betas, builds the Cartesian U tensor from them and diagonalises it.
// Without print, eigen returns mean square displacements; after a full printout it holds their
// square roots, in angstroms.
void write_ADP_principal_axes(std::array<float, 6> values, vec3<float>& eigen, std::string& message, bool print) {
  lcm::Cell_Type cell;
  lcm::set_crystal_cell({cs::current_cell.par[0], cs::current_cell.par[1], cs::current_cell.par[2]},
                        {cs::current_cell.par[3], cs::current_cell.par[4], cs::current_cell.par[5]}, cell);
  if (cs::therm_shelx_order) std::swap(values[3], values[5]);  // 23 13 12 -> 12 13 23
  const std::string k = lsu::u_case(lsu::trim(cs::therm_kind));
  // Values whose kind is neither U nor B are taken to be betas already.
  lcm::tensor6 beta = values;
  if (kind_u(k)) beta = lcm::convert_u_betas(values, cell);
  else if (kind_b(k)) beta = lcm::convert_b_betas(values, cell);
  // Both shared settings are overwritten here, so the reordering and the reading of k have to come
  // before this point.
  cs::therm_kind = "BETA";
  cs::therm_shelx_order = false;
  // N U N scaled by 10 000, then to the Cartesian frame of the cell.
  const float scale = 10000.0f / (2.0f * pi_sp * pi_sp);
  // Since beta_ij = 2 * pi^2 * a*_i * a*_j * U_ij, the scale removes 2 * pi^2 and multiplies by 10
  // 000: a beta of 0.002 becomes about 1.013. Components run 11, 22, 33, 12, 13, 23.
  mat3<float> S{};
  S(1, 1) = beta[0] * scale;
  S(2, 2) = beta[1] * scale;
  S(3, 3) = beta[2] * scale;
  S(1, 2) = S(2, 1) = beta[3] * scale;
  S(1, 3) = S(3, 1) = beta[4] * scale;
  S(2, 3) = S(3, 2) = beta[5] * scale;
  const mat3<float>& X = cell.Cr_Orth_cel;
  // The columns of X are the cell vectors in the Cartesian frame, so X S X^T turns the scaled
  // tensor into U on orthogonal axes.
  const mat3<float> U = matrix_product_3x3(matrix_product_3x3(X, S), transpose_3x3(X));
  mat3<float> vectors{};
  latx_math_3d::matrix_diageigen(U, eigen, vectors);
  message = std::string(48, ' ');
  for (int i = 0; i < 3; ++i) {
    // Takes the factor of 10 000 back out, which returns the eigenvalues to square angstroms.
    eigen[std::size_t(i)] *= 1.0e-4f;
    if (eigen[std::size_t(i)] < 0.0f) message = lsu::fit_width("-> Matrix U non-positive definite!", 48);
    if (!print) continue;
    if (i == 0) sh::write_screen_and_log("     U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
    out("     " + f(eigen[std::size_t(i)], 10, 5) + "          ----" + " " + f(vectors(1, i + 1), 10, 5) + " " +
        f(vectors(2, i + 1), 10, 5) + " " + f(vectors(3, i + 1), 10, 5));
  }
  if (!print) return;
  sh::write_screen_and_log("");
  // A negative mean square has no real root, so the message is written and the tables below are
  // skipped.
  for (int i = 0; i < 3; ++i) {
    if (eigen[std::size_t(i)] < 0.0f) {
      sh::write_screen_and_log("   " + lsu::trim(message));
      sh::write_screen_and_log("");
      return;
    }
    eigen[std::size_t(i)] = std::sqrt(eigen[std::size_t(i)]);
  }
  // The sort works on a copy, because eigen must stay in step with the columns of vectors for the
  // angle table.
  std::array<float, 3> ms{eigen[0] * eigen[0], eigen[1] * eigen[1], eigen[2] * eigen[2]};
  std::sort(ms.begin(), ms.end(), std::greater<float>());
  sh::write_screen_and_log("     Principal mean square atomic displacements U");
  out("     " + f(ms[0], 10, 5) + f(ms[1], 10, 5) + f(ms[2], 10, 5));
  sh::write_screen_and_log("");
  sh::write_screen_and_log("     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (int i = 1; i <= 3; ++i) {
    std::string line = "     " + f(eigen[std::size_t(i - 1)], 10, 5) + "          ----";
    for (int j = 1; j <= 3; ++j) {
      const float len = cell.lengths[std::size_t(j - 1)];
      // Dot product of the eigenvector with cell vector j, divided by that cell length, which
      // gives the cosine for a unit eigenvector. An axis along a in an orthogonal cell gives 1, 0,
      // 0, hence 0, 90 and 90 degrees.
      float c = (vectors(1, i) * X(1, j) + vectors(2, i) * X(2, j) + vectors(3, i) * X(3, j)) / len;
      // Rounding can carry a cosine just past 1, where acos would return NaN.
      c = std::clamp(c, -1.0f, 1.0f);
      line += " " + f(std::acos(c) * 180.0f / pi_sp, 10, 3);
    }
    out(line);
  }
  sh::write_screen_and_log("");
  sh::write_screen_and_log("                        11        22        33        12        13        23");
  sh::write_screen_and_log("");
  auto row = [](const char* label, const lcm::tensor6& t) {
    std::string line = label;
    for (float v : t) line += f(v, 10, 5);
    out(line);
  };
  const lcm::tensor6 uij = lcm::convert_betas_u(beta, cell);
  row("   >> Beta_ij:     ", beta);
  row("   >> B_ij (A2):   ", lcm::convert_betas_b(beta, cell));
  row("   >> U_ij (A2):   ", uij);
  const float ueq = lcm::u_equiv(cell, uij);
  out("   >> Ueq  (A2):   " + f(ueq, 10, 5));
  out("   >> Beq  (A2):   " + f(eight_pi2 * ueq, 10, 5));
  sh::write_screen_and_log("");
}

void calc_therm_aniso() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "calc_therm_aniso");
  sh::write_screen_and_log("");
  sh::write_screen_and_log("   >> ANISOTROPIC THERMAL PARAMETERS CONVERSION:");
  sh::write_screen_and_log("");
  adp_details = true;
  std::array<float, 6> v{};
  // Missing components stay zero when fewer than six values were given, and extra ones are
  // ignored.
  for (int i = 0; i < 6 && i < cs::therm_count; ++i) v[std::size_t(i)] = cs::therm_values[std::size_t(i)];
  vec3<float> eigen{};
  std::string message;
  write_ADP_principal_axes(v, eigen, message, adp_details);
}

void diag_matrice() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "diag_matrice");
  const mat3<float> M = cs::current_matrix;
  vec3<float> values{};
  mat3<float> vectors{};
  latx_math_3d::matrix_diageigen(M, values, vectors);
  sh::write_screen_and_log("      Eigen Value        ----      Eigen vector             ");
  // Column i of vectors belongs to eigenvalue i; values are printed as computed, with no scaling.
  for (int i = 1; i <= 3; ++i)
    out("     " + f(values[std::size_t(i - 1)], 10, 5) + "          ----" + " " + f(vectors(1, i), 10, 5) + " " +
        f(vectors(2, i), 10, 5) + " " + f(vectors(3, i), 10, 5));
  sh::write_screen_and_log("");
}

}  // namespace calc_calcs
