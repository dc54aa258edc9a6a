// The principal axes of an atom's anisotropic displacement tensor in the
// run's listing: eigenvalues and eigenvectors of the Cartesian U, Uequiv and
// Bequiv, and the r.m.s. amplitudes with their angles to a, b and c.
#include <algorithm>
#include <cmath>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "runtime_format.h"
#include "structure_exports.h"

namespace structure_exports {

// Turns six tensor components into a Cartesian U matrix, diagonalises it and prints the result to
// the listing unit. The components are divided by 2 pi squared, carried through the cell matrix
// and scaled by 0.0001 after the diagonalisation, so they are taken as ten thousand times their
// size. The columns of the same cell matrix give the directions of a, b and c for the angles. A
// negative eigenvalue ends the listing after Uequiv and Bequiv.
void Adp_Eigen_Listing(int phase, const float* values) {
  const auto& cell = control_model::Cells.Phase_Cell(phase);
  const float pi = 3.14159265358979f;
  mat3<float> t{};
  const int pair[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (int k = 0; k < 6; ++k) {
    const float v = values[k] * 0.5f / pi / pi;
    t(pair[k][0], pair[k][1]) = v;
    t(pair[k][1], pair[k][0]) = v;
  }
  const mat3<float>& c = cell.Cr_Orth_cel;
  std::array<vec3<float>, 3> axis{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) axis[j - 1][i - 1] = c(i, j) / cell.lengths[j - 1];
  // In a cubic cell of 10 A, a diagonal value of 100 gives 5.066 in t, 506.6 in u and 0.05066 A**2
  // after the scaling.
  const mat3<float> u = latx_math_3d::matmul(latx_math_3d::matmul(c, t), latx_math_3d::transpose(c));
  vec3<float> lambda{};
  mat3<float> e{};
  latx_math_3d::matrix_diageigen(u, lambda, e);
  for (float& l : lambda) l *= 0.0001f;

  using runtime_format::format_line;
  Put(Listing_Unit, "");
  Put(Listing_Unit, "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  for (int k = 1; k <= 3; ++k)
    Put(Listing_Unit, format_line("(5X,F10.5,A,3(1X,F10.5))", lambda[k - 1], "          ----", e(1, k), e(2, k), e(3, k)));
  bool positive = true;
  for (int k = 0; k < 3; ++k)
    if (lambda[k] < 0.0f) {
      positive = false;
      Put(Listing_Unit, "");
      Put(Listing_Unit, "   -> Matrix U non-positive definite! ");
    }
  const float uequiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
  const float bequiv = uequiv * 8.0f * 9.869604f;
  Put(Listing_Unit, "");
  Put(Listing_Unit, format_line("(A,F8.4)", "    Isotropic temperature factor Uequiv(A**2): ", uequiv));
  Put(Listing_Unit, format_line("(A,F8.4)", "    Isotropic temperature factor Bequiv(A**2): ", bequiv));
  Put(Listing_Unit, "");
  // The amplitudes are square roots of the eigenvalues, so a negative one must stop here.
  if (!positive) return;
  Put(Listing_Unit, "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (int k = 1; k <= 3; ++k) {
    vec3<float> angle{};
    for (int j = 0; j < 3; ++j) {
      const float cosine = e(1, k) * axis[j][0] + e(2, k) * axis[j][1] + e(3, k) * axis[j][2];
      // Rounding can carry the cosine of two parallel unit vectors just past 1, where the arc
      // cosine has no value.
      angle[j] = latx_math_general::acosd_sp(std::clamp(cosine, -1.0f, 1.0f));
    }
    Put(Listing_Unit, format_line("(5X,F10.5,A,3(1X,F10.3))", std::sqrt(lambda[k - 1]), "          ----", angle[0],
                                  angle[1], angle[2]));
  }
  Put(Listing_Unit, " ");
}

}  // namespace structure_exports
