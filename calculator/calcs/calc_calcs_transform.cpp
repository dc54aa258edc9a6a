// The current matrix applied to the cell, the HKL reflections and the atoms.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calc_calcs.h"
#include "calc_calcs_text.h"
#include "calc_geometry.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;

namespace {

constexpr float pi_sp = 3.1415927f;

using text::f;
void out(const std::string& line) { sh::write_screen_and_log(lsu::trim(line)); }

// The quadratic form row_i(M) . G . row_j(M)^T of the metric G.
float form(const mat3<float>& M, const mat3<float>& G, int i, int j) {
  // With i equal to j this is the squared length of new axis i, otherwise the dot product of new
  // axes i and j. A row (2, 0, 0) gives 4a².
  float s = 0.0f;
  for (int k = 1; k <= 3; ++k)
    for (int l = 1; l <= 3; ++l) s += M(i, k) * G(k, l) * M(j, l);
  return s;
}

// Takes the cosines of the angles, not the angles, and pairs each with the two edges that enclose
// it: ca goes with b and c.
mat3<float> metric(float a, float b, float c, float ca, float cb, float cg) {
  mat3<float> G{};
  G(1, 1) = a * a;
  G(2, 2) = b * b;
  G(3, 3) = c * c;
  G(1, 2) = G(2, 1) = a * b * cg;
  G(1, 3) = G(3, 1) = a * c * cb;
  G(2, 3) = G(3, 2) = b * c * ca;
  return G;
}

std::string right6(std::string_view text) {
  std::string t = lsu::trim(text);
  if (t.size() > 6) t.resize(6);
  return std::string(6 - t.size(), ' ') + t;
}

}  // namespace

// The rows of the current matrix are the new axes in terms of the old ones. Past the determinant
// test, new_cell and new_cell_esd are filled whether or not the current cell is updated.
void transf_cell_parameters() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transf_cell_parameters");
  const auto& p = cs::current_cell.par;
  const auto& e = cs::current_cell.esd;
  const float ca = std::cos(p[3] * pi_sp / 180.0f), cb = std::cos(p[4] * pi_sp / 180.0f),
              cg = std::cos(p[5] * pi_sp / 180.0f);
  const mat3<float>& M = cs::current_matrix;
  // A singular matrix makes no cell (zero lengths, undefined angles): the cell is kept.
  const float det = M(1, 1) * (M(2, 2) * M(3, 3) - M(2, 3) * M(3, 2)) - M(1, 2) * (M(2, 1) * M(3, 3) - M(2, 3) * M(3, 1)) +
                    M(1, 3) * (M(2, 1) * M(3, 2) - M(2, 2) * M(3, 1));
  // The negated comparison also catches a NaN determinant, which would slip past a plain "less
  // than". The return comes before the stores, so new_cell and new_cell_esd keep their earlier
  // values.
  if (!(std::fabs(det) >= 1e-4f)) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  !!! matrix determinant equal to zero: no new cell !!!");
    sh::write_screen_and_log("");
    calc_shell::count_refused_request();
    return;
  }
  const mat3<float> G = metric(p[0], p[1], p[2], ca, cb, cg);
  // The edge esds take the place of the edges, with the cell's own cosines. For a row (1, 1, 0)
  // and gamma of 90 the esd of the new a is sqrt(ea² + eb²).
  const mat3<float> S = metric(e[0], e[1], e[2], ca, cb, cg);
  const float a = std::sqrt(form(M, G, 1, 1)), b = std::sqrt(form(M, G, 2, 2)), c = std::sqrt(form(M, G, 3, 3));
  new_cell_esd = {std::sqrt(std::fabs(form(M, S, 1, 1))), std::sqrt(std::fabs(form(M, S, 2, 2))),
                  std::sqrt(std::fabs(form(M, S, 3, 3)))};
  const float to_deg = 180.0f / pi_sp;
  // Each angle comes from the dot product of its two axes over their lengths. For the cell 5 6 7
  // 90 100 90 and the axes b, a, -c, alpha has the cosine -35 cos 100 / 35 = 0.174, so it is 80.
  new_cell = {a, b, c, std::acos(form(M, G, 2, 3) / (b * c)) * to_deg, std::acos(form(M, G, 1, 3) / (a * c)) * to_deg,
              std::acos(form(M, G, 1, 2) / (a * b)) * to_deg};
  if (cell_output) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  New cell parameters:");
    std::string line = "          ";
    for (float v : new_cell) line += f(v, 9, 4);
    out(line);
    sh::write_screen_and_log("");
  }
  // The volume of the new cell from the cell transformed, sqrt(det G'), with
  // det G' = det(M)^2 det G: not the volume of a cell held before it.
  const double det_G = double(G(1, 1)) * (double(G(2, 2)) * G(3, 3) - double(G(2, 3)) * G(3, 2)) -
                       double(G(1, 2)) * (double(G(2, 1)) * G(3, 3) - double(G(2, 3)) * G(3, 1)) +
                       double(G(1, 3)) * (double(G(2, 1)) * G(3, 2) - double(G(2, 2)) * G(3, 1));
  // The sign of the determinant only tells the handedness, so its magnitude is used; the floor at
  // zero keeps rounding from giving the square root a negative number.
  const double new_volume = std::fabs(double(det)) * std::sqrt(std::max(0.0, det_G));
  if (cell_output) {
    out("  New cell volume : " + f(float(new_volume), 12, 2) + " A3");
    sh::write_screen_and_log("");
  }
  // Only the listing that runs keeps the cell: a keyword file that asks for
  // one besides a MATR moves the cell with the atoms, and the volume with it.
  if (cs::update_parameters && !setting_listing_running) {
    // p refers to this array, so the store comes after the last use of the old parameters.
    cs::current_cell.par = new_cell;
    calc_geometry::volume_calculation("no_out");
  }
}

// Indices transform with the same matrix as the axes. The list is left as it was: h2 is only
// written out.
void transf_hkl() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transf_hkl");
  for (int n = 1; n <= cs::nb_hkl; ++n) {
    const vec3<float> h = cs::hkl_list(n);
    const vec3<float> h2 = matrix_times_vector_3x3(cs::current_matrix, h);
    out("  h1 k1 l1 : " + f(h[0], 6, 2) + f(h[1], 6, 2) + f(h[2], 6, 2) + "          " + "  h2 k2 l2 : " +
        f(h2[0], 6, 2) + f(h2[1], 6, 2) + f(h2[2], 6, 2));
  }
  sh::write_screen_and_log("");
}

// Coordinates go with the inverse transpose, so that h.x keeps its value when the indices go with
// the matrix itself. Without an inverse the call ends before an atom is touched.
void transf_coord() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transf_coord");
  if (!get_matrice_inverse_transposee()) return;
  const mat3<float>& Q = matrix_inverse_transposed;
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  Transformation matrix for atomic coordinates:");
  for (int i = 1; i <= 3; ++i) out("          |" + f(Q(i, 1), 9, 4) + f(Q(i, 2), 9, 4) + f(Q(i, 3), 9, 4) + "|");
  sh::write_screen_and_log("");
  const char* names[3] = {" x2 = ", " y2 = ", " z2 = "};
  for (int i = 1; i <= 3; ++i)
    out(std::string("     ") + names[i - 1] + f(Q(i, 1), 9, 4) + " * x1  + " + f(Q(i, 2), 9, 4) + " * y1  + " +
        f(Q(i, 3), 9, 4) + " * z1   ");
  sh::write_screen_and_log("");
  if (cs::nb_atoms <= 0) return;
  sh::write_screen_and_log("  New atomic coordinates: ");
  sh::write_screen_and_log("");
  for (int n = 1; n <= cs::nb_atoms && n <= 1000; ++n) {
    cs::Atom_Entry& a = cs::current_atoms(n);
    const vec3<float> x2 = matrix_times_vector_3x3(Q, a.x);
    // Kept even when the atoms are not updated: doubling a gives x = 0.05 here while the atom
    // still holds 0.1.
    transformed_coords[std::size_t(n - 1)] = x2;
    out("  ATOM " + right6(a.label) + right6(a.type) + " " + f(x2[0], 10, 6) + " " + f(x2[1], 10, 6) + " " +
        f(x2[2], 10, 6));
    if (cs::update_parameters) a.x = x2;
  }
  sh::write_screen_and_log("");
}

}  // namespace calc_calcs
