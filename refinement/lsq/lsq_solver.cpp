/*
 * Solves the normal equations for the parameter shifts and judges the result. Invert_Normal_Matrix
 * works on a scaled copy and leaves the inverse in RJAC and the shifts in VX; Damp_Shifts then
 * halves shifts that swing back, and Convergence_Test compares what remains with the standard
 * deviations. As Normal_Matrix itself is not overwritten, Dependent_Parameters can factor it again
 * after a failure to find the parameters involved. Both factorisations take roots of the diagonal,
 * so Singular_Parameter should have returned 0 beforehand.
 */
#include "lsq_solver.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "lsq_blas.h"
#include "profile_arrays.h"
#include "profile_slots.h"
#include "lsq_state.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "work_arrays.h"

namespace lsq_solver {

namespace {

using lsq_state::Normal_Element;
using runtime_io::write_formatted;

constexpr int Listing = 7;

// The spacing of single-precision numbers at the largest |x| of pattern p:
// the finest move of a peak that its single-precision positions can show.
float position_step(int p) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  float top = std::max(std::abs(pat.Thmin), std::abs(pat.Thmax));
  // Zero when TXV is not allocated, in which case the pattern limits alone decide.
  const int n = std::min(pat.NPTS, work_arrays::TXV.allocated() ? work_arrays::TXV.ubound(1) : 0);
  if (n >= 1 && p <= work_arrays::TXV.ubound(2))
    for (const int i : {1, n}) top = std::max(top, std::abs(work_arrays::TXV(i, p)));
  // For a largest position of 120 the spacing is about 7.6e-6.
  return std::nextafter(top, INFINITY) - top;
}

// The step of parameter number n that moves a value of multiplier m by step.
void take_step(std::vector<float>& steps, int n, float m, float step) {
  // Leaves out numbers that are not refined parameters, and a zero multiplier, which would divide
  // by zero below.
  if (n < 1 || static_cast<std::size_t>(n) >= steps.size() || m == 0.0f) return;
  // The largest step wins when a parameter drives several values; a multiplier of 0.5 doubles the
  // step it needs.
  steps[static_cast<std::size_t>(n)] = std::max(steps[static_cast<std::size_t>(n)], step / std::abs(m));
}

}  // namespace

std::vector<float> Representable_Steps(int npar) {
  namespace cm = control_model;
  namespace ps = profile_slots;
  // One element more than npar, so that the parameter number is the index. Parameters that move no
  // peak position keep 0.
  std::vector<float> steps(static_cast<std::size_t>(std::max(npar, 0)) + 1, 0.0f);
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    const cm::Pattern_Type& pat = cm::Patterns(p);
    if (pat.NPTS <= 0) continue;
    const float step = position_step(p);
    take_step(steps, pat.Glb_Lcode(ps::Zero), pat.Glb_Code(ps::Zero), step);
    // For the other kinds of pattern only the global zero is considered.
    if (pat.Uni != 0) continue;
    for (const int l : {ps::SyCos, ps::SySin}) take_step(steps, pat.Glb_Lcode(l), pat.Glb_Code(l), step);
    for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
      const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
      for (const int l : {ps::phZero, ps::phSyCos, ps::phSySin}) take_step(steps, kp.Prof_Lcode(l), kp.Prof_Code(l), step);
    }
  }
  return steps;
}

// Mode 2 lists the diagonal and mode 3 the upper triangle with the right-hand side; another mode
// writes the heading alone.
void List_Normal_Matrix(int mode, int cycle, std::string_view heading) {
  const int npar = lsq_state::Normal_Size;
  write_formatted(Listing, "(/,A,I5,/)", heading, cycle);
  if (mode == 2) {
    std::string line;
    for (int i = 1; i <= npar; ++i)
      line += runtime_format::format_line("(I3,A,G9.2)", i, ":", static_cast<float>(Normal_Element(i, i)));
    constexpr std::size_t pair = 13;  // I3, ":", G9.2
    // Cuts the text into lines of eight entries, 104 characters; this relies on each entry being
    // exactly 13 wide.
    for (std::size_t at = 0; at < line.size(); at += 8 * pair) runtime_units::write_line(Listing, line.substr(at, 8 * pair));
    return;
  }
  if (mode == 3) {
    std::string row_format = "(   g10.3,g14.3)";
    // Puts the column count into the three blanks: 12 parameters give "( 12g10.3,g14.3)".
    row_format.replace(1, 3, runtime_format::format_line("(I3)", npar));
    std::vector<float> row(static_cast<std::size_t>(npar));
    for (int i = 1; i <= npar; ++i) {
      // the matrix as accumulated: the upper triangle, zeros below it
      for (int k = 1; k <= npar; ++k) row[k - 1] = k >= i ? static_cast<float>(Normal_Element(i, k)) : 0.0f;
      write_formatted(Listing, row_format, row, static_cast<float>(lsq_state::Normal_Vector[i - 1]));
    }
  }
}

// Returns the first parameter whose diagonal is below the limit, meaning that the observations
// hardly depend on it, or 0 when there is none.
int Singular_Parameter(int npar) {
  for (int i = 1; i <= npar; ++i)
    if (Normal_Element(i, i) < Diagonal_Limit) return i;
  return 0;
}

bool Invert_Normal_Matrix(int npar, float& condition) {
  using work_arrays::RJAC;
  using work_arrays::VX;
  // Observations still held back must enter the matrix before it is read.
  lsq_state::Flush_Observations();
  const int n = npar;
  const std::size_t size = static_cast<std::size_t>(n);
  if (n < 1) return true;
  const std::vector<double>& A = lsq_state::Normal_Matrix;
  // Only the upper triangle is stored, column by column; an element below the diagonal is read
  // from its mirror position.
  auto a = [&](int i, int k) { return i <= k ? A[(k - 1) * size + (i - 1)] : A[(i - 1) * size + (k - 1)]; };
  if (n == 1) {
    const double inverse = 1.0 / a(1, 1);
    RJAC(1, 1) = static_cast<float>(inverse);
    VX(1) = static_cast<float>(inverse * lsq_state::Normal_Vector[0]);
    condition = 1.0f;
    return true;
  }
  // Equilibrated copy S A S with S = diag(1/sqrt(A_ii)), a unit diagonal.
  std::vector<double> scale(size), w(size * size), b(size);
  for (int i = 1; i <= n; ++i) scale[i - 1] = 1.0 / std::sqrt(a(i, i));
  double norm_a = 0.0;
  for (int i = 1; i <= n; ++i) {
    double row_sum = 0.0;
    for (int k = 1; k <= n; ++k) row_sum += std::abs(a(i, k));
    norm_a = std::max(norm_a, row_sum);
    // Scaling puts parameters of very different size on one footing, so a single pivot limit suits
    // them all: diagonals 4 and 9 with 2 between them become 1, 1 and 0.333.
    for (int k = i; k <= n; ++k) w[(k - 1) * size + (i - 1)] = scale[i - 1] * a(i, k) * scale[k - 1];
    b[i - 1] = scale[i - 1] * lsq_state::Normal_Vector[i - 1];
  }
  int info = 0;
  profile_arrays::Blas_On_Calling_Thread();
  dpotrf_("U", &n, w.data(), &n, &info, 1);
  bool singular = info != 0;
  // The squared diagonal of the factor is the share of a parameter that the earlier ones do not
  // explain: two parameters correlated by 0.9 leave 1 - 0.81 = 0.19 for the second. On a failure
  // here RJAC, VX and condition are left as they were.
  for (int i = 0; i < n && !singular; ++i) singular = w[i * size + i] * w[i * size + i] < Pivot_Limit;
  if (singular) return false;
  const int one = 1;
  // The solution must come before dpotri, which overwrites the factor with the inverse.
  dpotrs_("U", &n, &one, w.data(), &n, b.data(), &n, &info, 1);
  dpotri_("U", &n, w.data(), &n, &info, 1);
  if (info != 0) return false;
  double norm_inverse = 0.0;
  for (int i = 1; i <= n; ++i) {
    double row_sum = 0.0;
    for (int k = 1; k <= n; ++k) {
      const double e = i <= k ? w[(k - 1) * size + (i - 1)] : w[(i - 1) * size + (k - 1)];
      // Undoes the scaling: the inverse of A is S times the inverse of S A S times S.
      const double inverse = scale[i - 1] * e * scale[k - 1];
      RJAC(i, k) = static_cast<float>(inverse);
      row_sum += std::abs(inverse);
    }
    norm_inverse = std::max(norm_inverse, row_sum);
    VX(i) = static_cast<float>(scale[i - 1] * b[i - 1]);
  }
  // Largest row sum of the matrix times that of its inverse, both unscaled.
  condition = static_cast<float>(norm_a * norm_inverse);
  return true;
}

// Factors the scaled matrix until a pivot falls below the limit, and returns that parameter after
// the earlier ones it depends on. If parameter 3 repeats parameter 1, the result is 1, 3. Only the
// first dependence is reported; an empty result means that none was found or that the matrix is
// too small for npar.
std::vector<int> Dependent_Parameters(int npar) {
  lsq_state::Flush_Observations();
  const int n = npar;
  const std::size_t size = static_cast<std::size_t>(std::max(n, 0));
  const std::vector<double>& A = lsq_state::Normal_Matrix;
  if (n < 1 || A.size() < size * size) return {};
  auto a = [&](int i, int k) { return i <= k ? A[k * size + i] : A[i * size + k]; };  // from 0
  auto w = [&](int i, int k) { return a(i, k) / std::sqrt(a(i, i) * a(k, k)); };
  // Cholesky factor L of the equilibrated matrix, row by row (L[j][k], k <= j)
  std::vector<double> L(size * size, 0.0);
  auto l = [&](int j, int k) -> double& { return L[static_cast<std::size_t>(j) * size + static_cast<std::size_t>(k)]; };
  for (int j = 0; j < n; ++j) {
    double pivot = w(j, j);
    for (int k = 0; k < j; ++k) {
      double v = w(j, k);
      for (int m = 0; m < k; ++m) v -= l(j, m) * l(k, m);
      l(j, k) = v / l(k, k);
      pivot -= l(j, k) * l(j, k);
    }
    if (!(pivot < Pivot_Limit)) {
      l(j, j) = std::sqrt(pivot);
      continue;
    }
    // column j = sum of c_k times column k (k < j): L^T c = row j of L
    std::vector<double> c(static_cast<std::size_t>(j), 0.0);
    for (int k = j - 1; k >= 0; --k) {
      double v = l(j, k);
      for (int m = k + 1; m < j; ++m) v -= l(m, k) * c[static_cast<std::size_t>(m)];
      c[static_cast<std::size_t>(k)] = v / l(k, k);
    }
    std::vector<int> dependent;
    // The columns are scaled alike, so one threshold can drop coefficients that are mere rounding.
    for (int k = 0; k < j; ++k)
      if (std::abs(c[static_cast<std::size_t>(k)]) > 1.0e-4) dependent.push_back(k + 1);
    dependent.push_back(j + 1);
    return dependent;
  }
  return {};
}

// Halves a shift that changes sign without shrinking below three quarters of the remembered one.
// After 0.4, a shift of -0.35 becomes -0.175 and 0.4 stays remembered, while -0.2 passes whole and
// replaces it. shift_prev needs npar elements that persist between cycles.
void Damp_Shifts(int npar, std::span<float> shift_prev) {
  auto sign = [](float x) { return x < 0.0f ? -1 : 1; };
  for (int i = 1; i <= npar; ++i) {
    const float s = work_arrays::VX(i);
    float& p = shift_prev[i - 1];
    if (sign(s) == sign(p) || std::abs(s) < 0.75f * std::abs(p))
      p = s;
    else
      work_arrays::VX(i) = 0.5f * s;
  }
}

Convergence Convergence_Test(int npar, float eps, float chi2, float& chi2_previous, int shifts_count, int dum) {
  // Without shifts to test, a change in Chi2 of at most 0.001 counts as convergence.
  if (shifts_count == 0) {
    if (std::abs(chi2_previous - chi2) <= 0.001f) return Convergence::Converged;
    chi2_previous = chi2;
    return Convergence::Go_On;
  }
  // In this mode the run stops as soon as Chi2 no longer falls; while it falls, the shifts are
  // still tested below.
  if (dum == 2) {
    if (chi2_previous - chi2 > 0.0f)
      chi2_previous = chi2;
    else
      return Convergence::Chi2_Stop;
  }
  const std::vector<float> steps = Representable_Steps(npar);
  float largest = 0.0f, ratio_at = 0.0f;
  int at = 0;
  for (int i = 1; i <= npar; ++i) {
    // A shift finer than single precision can show would never settle, so the step sets a lower
    // bound; 1.0e-7 also prevents a division by zero. With eps = 0.1 and a deviation of 0.002 the
    // tolerance is 0.0002, and a shift of 0.001 gives a ratio of 5.
    const float tolerance = std::max({eps * std::sqrt(std::abs(work_arrays::RJAC(i, i))), 1.0e-7f,
                                      steps[static_cast<std::size_t>(i)]});
    const float r = work_arrays::VX(i) / tolerance;
    if (std::abs(r) > largest) {
      largest = std::abs(r);
      ratio_at = r;
      at = i;
    }
  }
  // Also true when npar is 0; beyond this point at names a real parameter.
  if (largest <= 1.0f) return Convergence::Converged;
  std::string name = work_arrays::NAMPAR.size() >= static_cast<std::size_t>(at) ? work_arrays::NAMPAR(at) : "";
  name.erase(name.find_last_not_of(' ') + 1);
  run_messages::Put_Message(runtime_format::format_line("(A,A,A,F8.2,A)", " Conv. not yet reached -> [Max] Shift(",
                                                       name, ")/(eps*Sigma)=", ratio_at, " abs> 1"));
  return Convergence::Go_On;
}

}  // namespace lsq_solver
