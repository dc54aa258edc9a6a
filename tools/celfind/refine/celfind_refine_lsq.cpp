// Least-squares cycles of the cell refinement and the dual cell.
#include <cmath>

#include "celfind_refine_internal.h"
#include "celfind_shared.h"

namespace celfind_refine {

using namespace celfind_shared;

// Refines the reciprocal cell by weighted least squares on Q and keeps its direct counterpart in
// step. Each cycle builds the normal equations from used_lines, inverts them, shifts CELL_PAR and
// calls DUAL_CELL_CHECK, which either rejects the cell or fills DUAL_PAR. The change of the direct
// cell against PREV_DIRECT decides convergence. Afterwards the same dual conversion, applied to
// slightly displaced parameters, carries the errors over to the direct cell. CELL_PAR, PREV_DIRECT
// and the used lines must therefore be set before refine_cell_cycles starts.
float clamped_acos(float x) {
  if (std::fabs(-1.0f - x) < 0.0001f) return PI_CONST;
  if (std::fabs(1.0f - x) < 0.0001f) return 0.0f;
  return std::acos(x);
}

void DUAL_CELL_CHECK(int SYSTEM_CODE, int N_PAR, float& status, int& count, bool& diverged) {
  const float p4 = CELL_PAR(4), p5 = CELL_PAR(5), p6 = CELL_PAR(6);
  float e = p4, g = p6;
  if (p4 > 90.0f) {
    e = 180.0f - p4;
    // Reversing one axis replaces two angles by their supplements and leaves the lattice
    // unchanged. This brings the first two angles to 90 degrees or less, so that one pair of
    // inequalities is enough.
    g = 180.0f - p6;
  }
  diverged = false;
  if (N_PAR == 6) {
    float q = p5;
    if (p5 > 90.0f) {
      q = 180.0f - p5;
      g = 180.0f - g;
    }
    // Three angles close a cell only if the third lies strictly between the difference and the sum
    // of the others: 40, 50, 95 fails because 95 >= 90.
    diverged = g >= e + q || g <= std::fabs(e - q) || p4 < 0.0f || p4 > 180.0f || p5 < 0.0f || p5 > 180.0f ||
               p6 < 0.0f || p6 > 180.0f;
  } else if (N_PAR == 4) {
    diverged = p4 <= 0.0f || p4 >= 180.0f;
  }
  if (diverged) {
    // On divergence the function returns before DUAL_PAR is touched, so it still holds the
    // previous dual cell.
    count -= 1;
    status = -1000.0f;
    if (ALL_LINES_PASS != 0) write_listing(" Divergence of the program. Calculation Stopped for this solution!");
    return;
  }
  DUAL_PAR(1) = 1.0f / CELL_PAR(1);
  switch (SYSTEM_CODE) {
    case 2:
      DUAL_PAR(2) = 1.0f / CELL_PAR(2);
      break;
    case 3:
      // The hexagonal a is 2 / (sqrt(3) a*): a* = 0.25 gives about 4.619.
      DUAL_PAR(1) = 2.0f / CELL_PAR(1) / 1.732051f;
      DUAL_PAR(2) = 1.0f / CELL_PAR(2);
      break;
    case 4:
      DUAL_PAR(2) = 1.0f / CELL_PAR(2);
      DUAL_PAR(3) = 1.0f / CELL_PAR(3);
      break;
    case 5: {
      const float s = std::sin(p4 * 0.01745329f);
      DUAL_PAR(1) = 1.0f / CELL_PAR(1) / s;
      DUAL_PAR(2) = 1.0f / CELL_PAR(2);
      DUAL_PAR(3) = 1.0f / CELL_PAR(3) / s;
      DUAL_PAR(4) = 180.0f - p4;
      break;
    }
    case 6: {
      const float sa = std::sin(p4 * 0.01745329f), ca = std::cos(p4 * 0.01745329f);
      const float sb = std::sin(p5 * 0.01745329f), cb = std::cos(p5 * 0.01745329f);
      const float sg = std::sin(p6 * 0.01745329f), cg = std::cos(p6 * 0.01745329f);
      // The angle test above is what makes G positive for the square root; V is the direct volume,
      // the inverse of the reciprocal one.
      const float G = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
      const float V = 1.0f / (std::sqrt(G) * CELL_PAR(1) * CELL_PAR(2) * CELL_PAR(3));
      DUAL_PAR(1) = sa * V * CELL_PAR(2) * CELL_PAR(3);
      DUAL_PAR(2) = sb * V * CELL_PAR(1) * CELL_PAR(3);
      DUAL_PAR(3) = sg * V * CELL_PAR(1) * CELL_PAR(2);
      DUAL_PAR(4) = clamped_acos((cb * cg - ca) / (sb * sg)) * 57.29578f;
      DUAL_PAR(5) = clamped_acos((ca * cg - cb) / (sa * sg)) * 57.29578f;
      DUAL_PAR(6) = clamped_acos((ca * cb - cg) / (sa * sb)) * 57.29578f;
      break;
    }
    default:
      break;
  }
}

namespace detail {

namespace {

// Six cell parameters and the zero shift; square has one more row and column for the right-hand
// side.
constexpr int max_n = 7;
using square = std::array<std::array<double, max_n + 1>, max_n + 1>;

// Inverts the symmetric positive matrix a(0..n-1) by its square-root
// factorisation; false when a pivot is 1e-8 or less.
bool cholesky_inverse(const square& a, int n, square& inverse) {
  square L{};
  for (int j = 0; j < n; ++j) {
    double d = a[j][j];
    for (int k = 0; k < j; ++k) d -= L[j][k] * L[j][k];
    // A tiny or negative pivot means that the lines do not determine all parameters; stopping here
    // also avoids the root of a negative number.
    if (d <= 1.0e-8) return false;
    L[j][j] = std::sqrt(d);
    for (int i = j + 1; i < n; ++i) {
      double s = a[i][j];
      for (int k = 0; k < j; ++k) s -= L[i][k] * L[j][k];
      L[i][j] = s / L[j][j];
    }
  }
  square Linv{};
  for (int j = 0; j < n; ++j) {
    Linv[j][j] = 1.0 / L[j][j];
    for (int i = j + 1; i < n; ++i) {
      double s = 0.0;
      for (int k = j; k < i; ++k) s -= L[i][k] * Linv[k][j];
      Linv[i][j] = s / L[i][i];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      // The inverse is the transposed Linv times Linv; terms below max(i, j) are zero because Linv
      // is lower triangular.
      for (int k = std::max(i, j); k < n; ++k) s += Linv[k][i] * Linv[k][j];
      inverse[i][j] = s;
    }
  return true;
}

// Derivatives of Q of (h, k, l) with respect to the reciprocal parameters 1..N_PAR.
void q_derivatives(const reciprocal_metric& m, int N_PAR, int h, int k, int l, float sa, float sb, float sg,
                   std::array<double, max_n>& d) {
  const double A = m.A, B = m.B, C = m.C;
  switch (m.system) {
    case 1:
      d[0] = 2.0 * (h * h + k * k + l * l) * A;
      break;
    case 2:
      d[0] = 2.0 * (h * h + k * k) * A;
      d[1] = 2.0 * l * l * C;
      break;
    case 3:
      d[0] = 2.0 * (h * h + h * k + k * k) * A;
      d[1] = 2.0 * l * l * C;
      break;
    case 4:
      d[0] = 2.0 * h * h * A;
      d[1] = 2.0 * k * k * B;
      d[2] = 2.0 * l * l * C;
      break;
    case 5:
      d[0] = 2.0 * h * h * A + 2.0 * h * l * C * m.cb;
      d[1] = 2.0 * k * k * B;
      d[2] = 2.0 * l * l * C + 2.0 * h * l * A * m.cb;
      // Angles are refined in degrees, hence the factor DEG_TO_RAD in the derivative.
      d[3] = -2.0 * h * l * A * C * sb * DEG_TO_RAD;
      break;
    default:
      d[0] = 2.0 * h * h * A + 2.0 * h * l * C * m.cb + 2.0 * h * k * B * m.cg;
      d[1] = 2.0 * k * k * B + 2.0 * k * l * C * m.ca + 2.0 * h * k * A * m.cg;
      d[2] = 2.0 * l * l * C + 2.0 * k * l * B * m.ca + 2.0 * h * l * A * m.cb;
      d[3] = -2.0 * k * l * B * C * sa * DEG_TO_RAD;
      d[4] = -2.0 * h * l * A * C * sb * DEG_TO_RAD;
      d[5] = -2.0 * h * k * A * B * sg * DEG_TO_RAD;
      break;
  }
  (void)N_PAR;
}

}  // namespace

lsq_outcome refine_cell_cycles(int SYSTEM_CODE, int N_PAR) {
  const double hw2 = static_cast<double>(HALF_WAVE) * HALF_WAVE;
  int n = ZERO_REFINE == 1 ? N_PAR + 1 : N_PAR;
  // With ZERO_REFINE equal to 1 the zero shift is first refined together with the cell; phase 2
  // then runs one cycle on the cell alone with the shift held fixed.
  bool phase2 = ZERO_REFINE != 1;
  int f = n_used - n;
  int cycles = 0;
  bool uncounted = false;
  double S = 0.0;
  square inverse{};
  bool diverged = false;
  while (true) {
    if (!uncounted && ++cycles > 400) return lsq_outcome::cycle_limit;
    uncounted = false;
    const reciprocal_metric m = metric_of(SYSTEM_CODE);
    const float sa = SYSTEM_CODE == 6 ? std::sin(CELL_PAR(4) * DEG_TO_RAD) : 0.0f;
    const float sb = SYSTEM_CODE == 5 ? std::sin(CELL_PAR(4) * DEG_TO_RAD)
                     : SYSTEM_CODE == 6 ? std::sin(CELL_PAR(5) * DEG_TO_RAD)
                                        : 0.0f;
    const float sg = SYSTEM_CODE == 6 ? std::sin(CELL_PAR(6) * DEG_TO_RAD) : 0.0f;
    const double z = ZERO_REFINE == 1 ? CELL_PAR(N_PAR + 1) : 0.0;
    square normal{};
    for (int j = 0; j < n_used; ++j) {
      const used_line& line = used_lines[static_cast<std::size_t>(j)];
      // z is in radians of theta, so it enters 2-theta twice.
      const double t = line.tth * DEG_TO_RAD + 2.0 * z;
      const double so = std::sin(t / 2.0) / HALF_WAVE;
      const double qo = so * so;
      const double qc = q_of(m, line.h, line.k, line.l);
      std::array<double, max_n> d{};
      q_derivatives(m, N_PAR, line.h, line.k, line.l, sa, sb, sg, d);
      std::array<double, max_n + 1> v{};
      for (int p = 0; p < N_PAR; ++p) v[static_cast<std::size_t>(p)] = line.weight * d[static_cast<std::size_t>(p)];
      if (n > N_PAR) v[static_cast<std::size_t>(N_PAR)] = line.weight * (-std::sin(t) / hw2);
      // Place n holds the weighted residual, so row n of the normal matrix collects the right-hand
      // side and normal[n][n] the sum of squares.
      v[static_cast<std::size_t>(n)] = line.weight * (qo - qc);
      for (int p = 0; p <= n; ++p)
        for (int q = 0; q <= p; ++q) normal[p][q] += v[p] * v[q];
      if (n > N_PAR) normal[N_PAR][N_PAR] += v[n] * (-2.0 * line.weight * std::cos(t) / hw2);
    }
    // Only the lower triangle was summed; the shifts below read column n from the upper one.
    for (int p = 0; p <= n; ++p)
      for (int q = 0; q < p; ++q) normal[q][p] = normal[p][q];
    if (normal[0][0] <= 1.0e-8) return lsq_outcome::singular;
    if (!cholesky_inverse(normal, n, inverse)) return lsq_outcome::singular;
    S = normal[n][n];
    for (int p = 0; p < n; ++p) {
      double shift = 0.0;
      for (int q = 0; q < n; ++q) shift += inverse[p][q] * normal[q][n];
      CELL_PAR(p + 1) += static_cast<float>(shift);
      PAR_SIGMA(p + 1) = static_cast<float>(shift);
    }
    DUAL_CELL_CHECK(SYSTEM_CODE, N_PAR, REFINE_STATUS, N_TRIALS, diverged);
    if (diverged) return lsq_outcome::diverged;
    for (int j = 1; j <= N_PAR; ++j) {
      // For the cell parameters the shift is replaced by the change of the direct cell, so
      // CONV_TOL applies to direct values; the zero shift keeps its own shift.
      PAR_SIGMA(j) = DUAL_PAR(j) - PREV_DIRECT(j);
      PREV_DIRECT(j) = DUAL_PAR(j);
    }
    if (ZERO_REFINE != 0 && phase2) break;
    bool converged = true;
    for (int j = 1; j <= n; ++j)
      if (std::fabs(PAR_SIGMA(j)) > CONV_TOL(j)) converged = false;
    if (!converged) continue;
    if (!phase2) {
      phase2 = true;
      n = N_PAR;
      // One parameter fewer gives one more degree of freedom: 20 lines and a triclinic cell go
      // from 13 to 14.
      f += 1;
      uncounted = true;
      continue;
    }
    break;
  }

  // Standard deviations of the direct parameters from the inverse matrix of
  // the last cycle and the numerical Jacobian of the dual cell.
  const double s2 = f > 0 ? S / f : 0.0;
  std::array<std::array<double, max_n>, max_n> J{};
  for (int j = 1; j <= N_PAR; ++j) {
    if (j <= 3) {
      CELL_PAR(j) *= 1.001f;
      DUAL_CELL_CHECK(SYSTEM_CODE, N_PAR, REFINE_STATUS, N_TRIALS, diverged);
      // Undoes the step, as 1.001 * 0.999001 is 1 to within 1e-8, and does so before the
      // divergence return.
      CELL_PAR(j) *= 0.999001f;
      if (diverged) return lsq_outcome::diverged;
      for (int i = 1; i <= N_PAR; ++i) J[i - 1][j - 1] = (DUAL_PAR(i) - PREV_DIRECT(i)) * 1000.0 / CELL_PAR(j);
    } else {
      CELL_PAR(j) += 0.01f;
      DUAL_CELL_CHECK(SYSTEM_CODE, N_PAR, REFINE_STATUS, N_TRIALS, diverged);
      CELL_PAR(j) -= 0.01f;
      if (diverged) return lsq_outcome::diverged;
      for (int i = 1; i <= N_PAR; ++i) J[i - 1][j - 1] = (DUAL_PAR(i) - PREV_DIRECT(i)) * 100.0;
    }
  }
  for (int i = 0; i < N_PAR; ++i) {
    double sum = 0.0;
    for (int j = 0; j < N_PAR; ++j)
      for (int k = 0; k < N_PAR; ++k) sum += J[i][j] * inverse[j][k] * J[i][k];
    // The variance is s2 times J * inverse * J transposed; without spare lines s2 is zero and so
    // are the deviations.
    PAR_SIGMA(i + 1) = sum > 0.0 ? static_cast<float>(std::sqrt(s2 * sum)) : 0.0f;
  }
  return lsq_outcome::converged;
}

}  // namespace detail
}  // namespace celfind_refine
