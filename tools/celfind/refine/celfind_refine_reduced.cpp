// Reduced cell of a monoclinic or triclinic solution: the library's Niggli
// reduction gives the three shortest non-coplanar lattice vectors, which are
// then put in the conventional arrangement of their angles.
#include <cmath>

#include "celfind_refine.h"
#include "latx_crystal_metrics.h"

namespace celfind_refine {

namespace {

// The limit itself is excluded: with ANGLE_TOL = 0.15, 89.9 passes as a right angle and 89.8 does
// not.
bool near_90(float x) { return std::fabs(x - 90.0f) < ANGLE_TOL; }
bool near_120(float x) { return std::fabs(x - 120.0f) < ANGLE_TOL; }
bool same_length(float x, float y) { return std::fabs(x - y) < LENGTH_TOL; }
float obtuse(float x) { return x >= 90.0f ? x : 180.0f - x; }
float supplement(float x) { return 180.0f - x; }

}  // namespace

void REDUCED_CELL(float a, float b, float c, float alpha, float beta, float gamma, float& ra, float& rb,
                  float& rc, float& ralpha, float& rbeta, float& rgamma, float& rvolume) {
  // Working copies, because the reduction changes its arguments in place.
  float L1 = a, L2 = b, L3 = c, alpha0 = alpha, beta0 = beta, gamma0 = gamma;
  // Clears the error state, so that the flag tested below belongs to this reduction.
  latx_crystal_metrics::init_err_crys();
  latx_crystal_metrics::niggli_cell_params(L1, L2, L3, alpha0, beta0, gamma0);
  if (latx_crystal_metrics::crys_error_flag) {
    // After a failed reduction the copies may be half changed, so the cell as given is arranged
    // instead.
    L1 = a, L2 = b, L3 = c, alpha0 = alpha, beta0 = beta, gamma0 = gamma;
  }

  const bool right = near_90(alpha0) && near_90(beta0) && near_90(gamma0);
  std::array<float, 6> out{L1, L2, L3, alpha0, beta0, gamma0};
  if (right && same_length(L1, L2)) {
    out = {L1, L2, L3, alpha0, beta0, gamma0};
  } else if (right && same_length(L2, L3)) {
    // The equal pair goes first: 4, 7, 7.02 becomes 7.02, 7, 4.
    out = {L3, L2, L1, alpha0, beta0, gamma0};
  } else if (same_length(L1, L2) && near_90(alpha0) && near_90(beta0) && near_120(gamma0)) {
    out = {L1, L2, L3, alpha0, beta0, gamma0};
  } else if (same_length(L1, L3) && near_90(alpha0) && near_90(gamma0) && near_120(beta0)) {
    out = {L1, L2, L3, alpha0, obtuse(beta0), gamma0};
  } else if (same_length(L2, L3) && near_90(beta0) && near_90(gamma0) && near_120(alpha0)) {
    // The axes are renamed in a cycle so that the 120 degree angle, between L2 and L3, becomes
    // beta; the other two angles move with their axes.
    out = {L3, L1, L2, gamma0, obtuse(alpha0), beta0};
  } else {
    // Reversing one axis replaces the two angles it takes part in by their supplements and leaves
    // lattice and volume alone. Here it is c: 80, 80, 100 becomes 100, 100, 100. The next two
    // cases reverse b and a. An angle of exactly 90 matches none of them.
    if ((alpha0 < 90 && beta0 < 90 && gamma0 > 90) || (alpha0 > 90 && beta0 > 90 && gamma0 < 90)) {
      alpha0 = supplement(alpha0);
      beta0 = supplement(beta0);
    } else if ((alpha0 < 90 && beta0 > 90 && gamma0 < 90) || (alpha0 > 90 && beta0 < 90 && gamma0 > 90)) {
      alpha0 = supplement(alpha0);
      gamma0 = supplement(gamma0);
    } else if ((alpha0 < 90 && beta0 > 90 && gamma0 > 90) || (alpha0 > 90 && beta0 < 90 && gamma0 < 90)) {
      beta0 = supplement(beta0);
      gamma0 = supplement(gamma0);
    }
    // Tested again because the supplements may have changed the angles. A single oblique angle is
    // then brought to beta by exchanging two axes: 5, 7, 6 with gamma = 100 becomes 5, 6, 7 with
    // beta = 100.
    const bool ra90 = near_90(alpha0), rb90 = near_90(beta0), rg90 = near_90(gamma0);
    if (ra90 && !rb90 && rg90)
      out = {L1, L2, L3, alpha0, obtuse(beta0), gamma0};
    else if (ra90 && rb90 && !rg90)
      out = {L1, L3, L2, alpha0, obtuse(gamma0), beta0};
    else if (!ra90 && rb90 && rg90)
      out = {L2, L1, L3, beta0, obtuse(alpha0), gamma0};
    else
      out = {L1, L2, L3, alpha0, beta0, gamma0};
  }
  ra = out[0], rb = out[1], rc = out[2], ralpha = out[3], rbeta = out[4], rgamma = out[5];
  const float d = 0.017453292f;
  const float ca = std::cos(ralpha * d), cb = std::cos(rbeta * d), cg = std::cos(rgamma * d);
  // The radicand reaches zero for a flat cell such as 60, 60, 120, and rounding could take it
  // below; the clamp then gives a volume of 0 instead of NaN.
  rvolume = ra * rb * rc * std::sqrt(std::fmax(0.0f, 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
}

}  // namespace celfind_refine
