// The one chain through which every intensity of the engine goes: the layer
// form factors, the transition factors between layers, the stacking
// recursion (or the explicit sequence) and the intensity per layer.
#include <cmath>

#include "faults_engine.h"
#include "faults_engine_internal.h"

namespace faults_engine {

using detail::cmul;
using detail::expi;
using detail::say;
using detail::say_format;

// ---------------------------------------------------------------- form factors

void ATOM_HK_PHASES(int h, int k) {
  // Stores the part of each atom's phase that does not depend on l, so a rod needs it once. No
  // two_pi is applied here or in layer_form_factors, so positions must already be in radians at
  // this stage, whereas CHECK_ATOM_OVERLAP treats them as fractions of the cell.
  for (int j = 1; j <= n_unique_layers; ++j)
    for (int a = 1; a <= layer_atom_count(j); ++a) atom_hk_phase(a, j) = h * atom_pos(1, a, j) + k * atom_pos(2, a, j);
}

// Finds the scattering factor of every atom type, sums the atoms of each unique layer, and copies
// the sums out to the layer types. ATOM_HK_PHASES must have run for the same h and k, and s2 must
// belong to the same point as l.
void detail::layer_form_factors(complex* ff_out, double s2, double l) {
  // Since s2 is 1/d^2, a quarter of it is (sin(theta)/lambda)^2, the variable of the Gaussian
  // terms and of the temperature factors.
  const double q2 = s2 * 0.25;
  for (int t = 1; t <= n_atom_types; ++t) {
    if (radiation_kind == X_RAY || radiation_kind == ELECTRON) {
      // Coefficient 9 is the constant term; 1 to 8 are four pairs of amplitude and exponent, hence
      // the step of 2.
      double f = xray_coeff(9, t);
      for (int g = 1; g <= 7; g += 2) f += xray_coeff(g, t) * std::exp(-xray_coeff(g + 1, t) * q2);
      if (radiation_kind == ELECTRON) {
        // Electron factors follow from the X-ray ones by the Mott-Bethe relation, which divides by
        // q2 and so needs a separate value at the origin.
        if (q2 > 0.0) {
          f = (atom_z(t) - f) * 0.023934 / q2;
        } else {
          // The limit at the origin of the neutral atom: the slope of f at q2 = 0.
          double slope = 0.0;
          // For small q2, a * exp(-b * q2) is about a - a * b * q2, so each pair adds a * b to (Z
          // - f) / q2. A pair with a = 2 and b = 10 adds 20.
          for (int g = 1; g <= 7; g += 2) slope += xray_coeff(g, t) * xray_coeff(g + 1, t);
          f = 0.023934 * slope;
        }
      }
      atom_sf(t) = f;
    } else if (radiation_kind == NEUTRON) {
      atom_sf(t) = neutron_length(t);
    }
  }
  double rsum[max_atom_types + 1];
  complex csum[max_atom_types + 1];
  for (int j = 1; j <= n_unique_layers; ++j) {
    for (int t = 1; t <= n_atom_types; ++t) {
      // Occupancies and phases are gathered per atom type, so each scattering factor is multiplied
      // in once per layer instead of once per atom. The sums must restart for every layer.
      rsum[t] = 0.0;
      csum[t] = 0.0;
    }
    const bool same_B = layer_same_B(j);
    const int n = layer_atom_count(j);
    // Each stored atom stands for itself and its inverted partner, and exp(i phi) + exp(-i phi) =
    // 2 cos(phi). The sum is therefore real, and the 2 is applied once at the end. An atom on the
    // centre is its own partner: an occupancy of 0.5 there yields 2 * 0.5 = 1.
    if (layer_symmetry(j) == CENTRO) {
      for (int a = 1; a <= n; ++a) {
        const double phi = l * atom_pos(3, a, j) + atom_hk_phase(a, j);
        double term = atom_occupancy(a, j) * std::cos(phi);
        if (!same_B) term *= std::exp(-atom_B(a, j) * q2);
        rsum[atom_type_index(a, j)] += term;
      }
      double f = 0.0;
      for (int t = 1; t <= n_atom_types; ++t) f += atom_sf(t) * rsum[t];
      f *= 2.0;
      // With one B for the whole layer, the factor is taken from the first atom and applied to the
      // sum, which saves an exponential per atom.
      if (same_B) f *= std::exp(-atom_B(1, j) * q2);
      unique_ff(j) = complex(f, 0.0);
    } else {
      for (int a = 1; a <= n; ++a) {
        const double phi = l * atom_pos(3, a, j) + atom_hk_phase(a, j);
        double w = atom_occupancy(a, j);
        if (!same_B) w *= std::exp(-atom_B(a, j) * q2);
        csum[atom_type_index(a, j)] += complex(w * std::cos(phi), w * std::sin(phi));
      }
      complex f = 0.0;
      for (int t = 1; t <= n_atom_types; ++t) f += atom_sf(t) * csum[t];
      if (same_B) f *= std::exp(-atom_B(1, j) * q2);
      unique_ff(j) = f;
    }
  }
  // Several layer types may refer to the same unique layer; they then receive the same value.
  for (int i = 1; i <= n_layer_types; ++i) ff_out[i - 1] = unique_ff(layer_unique(i));
}

void LAYER_FORM_FACTORS(latx::barray1<complex>& ff_out, double s2, double l) {
  detail::layer_form_factors(ff_out.data(), s2, l);
}

// ---------------------------------------------------------------- transition factors

namespace {

// The (h, k) part of the uncertainty factor of a set of six factors.
double hk_damping(double c11, double c22, double c12, int h, int k) {
  // Together with l_damping this makes one exponential of a quadratic form in h, k and l. The
  // split lets a rod compute this half once.
  return std::exp(-(0.25 * (c11 * recip_aa * h * h + c22 * recip_bb * k * k) + 0.5 * c12 * recip_ab * h * k));
}

// The l part.
double l_damping(double c33, double c23, double c13, int h, int k, double l) {
  // Every term here contains l, so at l = 0 the factor is 1 and hk_damping alone remains.
  return std::exp(-l * (0.5 * (c13 * recip_ca * h + c23 * recip_bc * k) + 0.25 * c33 * recip_cc * l));
}

}  // namespace

// Prepares everything in the transitions that is independent of l. TRANSITION_MATRIX and inten2
// build on these tables, so they must be refreshed whenever h or k changes.
void HK_TRANSITION_PHASES(int h, int k) {
  const int n = n_layer_types;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // Set even when the transition does not exist, because inten2 combines the phases of all
      // pairs.
      hk_phase(j, i) = expi(two_pi * (h * trans_vector(1, j, i) + k * trans_vector(2, j, i)));
      if (!trans_exists(j, i)) {
        trans_hk(i, j) = 0.0;
        continue;
      }
      complex t = alpha_scale(j, i) * trans_prob(j, i) * hk_phase(j, i);
      if (!same_uncert && !trans_sharp(j, i)) t *= hk_damping(C11(j, i), C22(j, i), C12(j, i), h, k);
      // The indices swap here: the inputs are stored as (to, from), the matrix as (from, to), so
      // that row i collects the layers that can follow layer i.
      trans_hk(i, j) = t;
    }
  if (same_uncert) mean_uncert_hk = all_sharp ? 1.0 : hk_damping(mean_C11, mean_C22, mean_C12, h, k);
}

void TRANSITION_MATRIX(int h, int k, double l) {
  const int n = n_layer_types;
  // When all transitions share their uncertainty, one factor serves the whole matrix. If they
  // differ, w stays 1 and the damping is applied per transition below.
  const double w = same_uncert && !all_sharp ? mean_uncert_hk * l_damping(mean_C33, mean_C23, mean_C13, h, k, l) : 1.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (!trans_exists(j, i)) {
        trans_matrix(i, j) = 0.0;
        continue;
      }
      complex t = cmul(trans_hk(i, j), expi(two_pi * l * trans_vector(3, j, i)));
      if (same_uncert) {
        t *= w;
      } else if (!trans_sharp(j, i)) {
        t *= l_damping(C33(j, i), C23(j, i), C13(j, i), h, k, l);
      }
      trans_matrix(i, j) = t;
    }
}

// ---------------------------------------------------------------- stacking recursion

namespace {

// The lines of h, k, l and of the form factors of a singular-matrix report.
void report_point(const complex* F, int h, int k, double l) {
  say_format("(A,I3,A,I3,A,F12.5)", " h = ", h, " k = ", k, " l = ", l);
  for (int i = 1; i <= n_layer_types; ++i)
    say_format("(A,I2,A,F12.5,A,F12.5,A)", "      f(", i, ") = (", F[i - 1].real(), ",", F[i - 1].imag(), ")");
}

}  // namespace

// Solves (T - 1) x = b, where psi brings in b and takes away x. With b = -F this is the recursion
// x = F + T x: for one layer type, T = 0.5 and F = 2 give -2 / -0.5 = 4, and 2 + 0.5 * 4 = 4. The
// matrix in trans_matrix is overwritten, so it must be rebuilt or restored before another solve.
bool detail::get_s(const complex* F, latx::barray1<complex>& psi, int h, int k, double l) {
  const int n = n_layer_types;
  for (int i = 1; i <= n; ++i) trans_matrix(i, i) -= 1.0;
  bool singular = false;
  if (n == 1) {
    psi(1) = detail::cdiv(psi(1), trans_matrix(1, 1));
  } else if (n == 2) {
    const complex det = cmul(trans_matrix(1, 1), trans_matrix(2, 2)) - cmul(trans_matrix(1, 2), trans_matrix(2, 1));
    if (det.real() == 0.0 && det.imag() == 0.0) {
      singular = true;
    } else {
      // Both right-hand sides are saved because psi(1) is overwritten before the second line of
      // Cramer's rule needs it.
      const complex b1 = psi(1), b2 = psi(2);
      psi(1) = detail::cdiv(cmul(trans_matrix(2, 2), b1) - cmul(trans_matrix(1, 2), b2), det);
      psi(2) = detail::cdiv(cmul(trans_matrix(1, 1), b2) - cmul(trans_matrix(2, 1), b1), det);
    }
  } else {
    int zero_col = 0;
    CLU_FACTOR(trans_matrix, n, lu_pivots, zero_col);
    // CLU_SOLVE divides by every pivot, so it may only run when the factorization met no zero.
    if (zero_col != 0)
      singular = true;
    else
      CLU_SOLVE(trans_matrix, n, lu_pivots, psi, 0);
  }
  if (!singular) return true;
  say(" GET_S: Solving for sequence produces a singular matrix.");
  report_point(F, h, k, l);
  return false;
}

// Averages the wavefunction over a crystal of N layers with two solves instead of a sum over
// layers. With one layer type, N = 2, T = 0.5, F = 1 and the power T^3 = 0.125, the first solve
// gives -0.875 / -0.5 = 1.75, the next step (1.75 - 3) / 2 = -0.625, and the second solve 1.25.
// That is the mean of 1 and 1 + 0.5.
bool detail::get_s2(const complex* F, latx::barray1<complex>& psi, int h, int k, double l) {
  const int n = n_layer_types;
  TRANSITION_MATRIX_POWER(trans_power);
  // The first get_s destroys trans_matrix, and the second needs it intact.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) trans_matrix_copy(i, j) = trans_matrix(i, j);
  for (int i = 1; i <= n; ++i) trans_power(i, i) -= 1.0;
  for (int i = 1; i <= n; ++i) {
    complex s = 0.0;
    for (int j = 1; j <= n; ++j) s += cmul(trans_power(i, j), F[j - 1]);
    psi(i) = s;
  }
  bool ok = get_s(F, psi, h, k, l);
  if (ok) {
    const double layers_plus_one = static_cast<float>(num_layers + 1.0f);
    const double layers = num_layers;
    // Turns the first solution into the right-hand side of the second, which get_s again expects
    // in psi.
    for (int i = 1; i <= n; ++i) psi(i) = (psi(i) - layers_plus_one * F[i - 1]) / layers;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) trans_matrix(i, j) = trans_matrix_copy(i, j);
    ok = get_s(F, psi, h, k, l);
  }
  if (ok) return true;
  say(" GET_S2:Solving for sequence produces a singular matrix.");
  report_point(F, h, k, l);
  return false;
}

bool GET_S(const latx::barray1<complex>& ff, latx::barray1<complex>& psi, int h, int k, double l) {
  return detail::get_s(ff.data(), psi, h, k, l);
}

bool GET_S2(const latx::barray1<complex>& ff, latx::barray1<complex>& psi, int h, int k, double l) {
  return detail::get_s2(ff.data(), psi, h, k, l);
}

// ---------------------------------------------------------------- intensity per layer

double detail::intens(const complex* F, int h, int k, double l, bool& ok) {
  const int n = n_layer_types;
  TRANSITION_MATRIX(h, k, l);
  if (infinite) {
    // The sign matches get_s, whose matrix is T - 1 rather than 1 - T.
    for (int i = 1; i <= n; ++i) wave_fn(i) = -F[i - 1];
    ok = get_s(F, wave_fn, h, k, l);
  } else {
    ok = get_s2(F, wave_fn, h, k, l);
  }
  if (!ok) return 0.0;
  // The wavefunction already contains the layer's own F, so doubling the pair term counts the self
  // term twice and one copy is taken off. Without any following layer, psi = F = 3 gives 2 * 9 - 9
  // = 9.
  double pairs = 0.0, self = 0.0;
  // Form factors of centrosymmetric layers have no imaginary part, so the second product can be
  // left out.
  if (all_centro) {
    for (int i = 1; i <= n; ++i) {
      pairs += layer_prob(i) * F[i - 1].real() * wave_fn(i).real();
      self += layer_prob(i) * F[i - 1].real() * F[i - 1].real();
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      const complex f = F[i - 1];
      pairs += layer_prob(i) * (f.real() * wave_fn(i).real() + f.imag() * wave_fn(i).imag());
      self += layer_prob(i) * (f.real() * f.real() + f.imag() * f.imag());
    }
  }
  return 2.0 * pairs - self;
}

double INTENS(const latx::barray1<complex>& ff, int h, int k, double l, bool& ok) {
  return detail::intens(ff.data(), h, k, l, ok);
}

// Adds the amplitudes of an explicitly listed stack and returns the intensity per layer. It relies
// on hk_phase from HK_TRANSITION_PHASES, and it sets ok to true on every path.
double detail::inten2(const complex* F, int h, int k, double l, bool& ok) {
  ok = true;
  const int N = std::min(layer_count(), max_sequence);
  complex A;
  if (N <= 1) {
    A = F[layer_sequence(1) - 1];
  } else if (same_layer_seq) {
    const int r = layer_sequence(1);
    const double phi =
        two_pi * (h * trans_vector(1, r, r) + k * trans_vector(2, r, r) + l * trans_vector(3, r, r));
    const double cycles = phi / two_pi;
    // At a whole number of cycles the denominator 1 - exp(i phi) of the geometric series vanishes.
    // The layers then scatter in phase and the sum is simply the number of layers times F.
    if (std::abs(cycles - std::nearbyint(cycles)) <= 1.0e-5)
      A = static_cast<double>(num_layers) * F[r - 1];
    else
      A = cmul(F[r - 1], detail::cdiv(1.0 - expi(num_layers * phi), 1.0 - expi(phi)));
  } else {
    const int n = n_layer_types;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) seq_phase(j, i) = cmul(hk_phase(j, i), expi(two_pi * l * trans_vector(3, j, i)));
    A = F[layer_sequence(N) - 1];
    // Horner's scheme from the last layer down: three layers give (F3 * e32 + F2) * e21 + F1, so
    // no phase product has to be carried along.
    for (int p = N - 1; p >= 1; --p) A = cmul(A, seq_phase(layer_sequence(p + 1), layer_sequence(p))) + F[layer_sequence(p) - 1];
  }
  seq_amplitude = A;
  return (A.real() * A.real() + A.imag() * A.imag()) / num_layers;
}

double INTEN2(const latx::barray1<complex>& ff, int h, int k, double l, bool& ok) {
  return detail::inten2(ff.data(), h, k, l, ok);
}

// Falls from 1 at s2 = 0 to 0.5 where 2theta is 90 degrees, then rises again.
double detail::polarisation(double s2) {
  const double sin_theta = std::min(1.0, 0.5 * lambda * std::sqrt(s2));
  const double cos_2theta = 1.0 - 2.0 * sin_theta * sin_theta;
  return 0.5 * (1.0 + cos_2theta * cos_2theta);
}

// Runs the same chain as POINT for a single point, without its range checks, so the caller has to
// pass a reachable l. If the recursion is singular, the result is 0 and ok is false.
double PNTINT(int h, int k, double l, bool& ok) {
  ATOM_HK_PHASES(h, k);
  HK_TRANSITION_PHASES(h, k);
  const double s2 = detail::q2(h, k, l);
  LAYER_FORM_FACTORS(layer_ff, s2, l);
  double I = 0.0;
  if (recursive) {
    I = detail::intens(layer_ff.data(), h, k, l, ok);
    if (!ok) {
      say(" ERROR returned from INTENS in subroutine PNTINT");
      say_format("(A,I3,A,I3,A,F12.5)", " h,k,l = ", h, ",", k, ",", l);
    }
  } else {
    I = detail::inten2(layer_ff.data(), h, k, l, ok);
  }
  if (radiation_kind == X_RAY) I *= detail::polarisation(s2);
  return I;
}

}  // namespace faults_engine
