// Orbital and multipolar magnetic form factors, their radial integrals and
// the selectors by key.
#include "orbital_form_factors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "control_model.h"
#include "latx_crystal_metrics.h"
#include "latx_spherical_harmonics.h"
#include "latx_string_utilities.h"
#include "orbital_gaunt_tables.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_units.h"
#include "scattering_species.h"

namespace orbital_form_factors {

namespace {

namespace cm = control_model;
namespace ss = scattering_species;
namespace sh = latx_spherical_harmonics;
namespace og = orbital_gaunt_tables;
namespace lsu = latx_string_utilities;

// Q and the results use this factor: a scattering variable s2 = 0.25 gives Q = 4 pi * 0.5 = 6.283.
constexpr double four_pi = 12.566370614359172;
// Phases are stored in degrees. This factor turns them into radians and also turns derivatives by
// radians back into derivatives per degree.
constexpr double deg = 0.017453292519943295;
constexpr double a0 = 0.52917725;  // Bohr radius, Angstrom
constexpr double Y00 = 0.28209479177387814;

// An argument of 0 or 1 gives 1, which the first terms of the sums below need. The product is a
// double, so arguments beyond the int range of factorials still work.
double factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// The callers treat this as the integral of r^(k+2) exp(-z r) j_L(Q r) over r. Its derivative by z
// is therefore minus the integral for k + 1, and the derivative formulas below rest on that.
double isb(int k, int L, double z, double Q) {
  return sh::Int_Slater_Bessel(k, L, static_cast<float>(z), static_cast<float>(Q));
}

// The clamp turns a slightly negative s2 from rounding into Q = 0 instead of the NaN that the
// square root would give.
float q_of(float s2) { return static_cast<float>(four_pi * std::sqrt(std::max(s2, 0.0f))); }

// Callers put no return after this call: the attribute promises that control does not come back,
// so Stop_Program must end the run.
[[noreturn]] void stop(std::string_view text) {
  run_messages::Stop_Warning(text, 1);
  run_messages::Stop_Program();
}

// The zero-orbital failure: the error lines on the screen unit, zero results.
void zero_orbital(float& f_re, float& f_im, Derivatives* d_re, Derivatives* d_im) {
  const std::string text = "Zero norm of an orbital, nothing is calculated";
  run_messages::Put_Message(text);
  runtime_units::write_line(6, "****");
  runtime_units::write_line(6, "**** ERROR: " + text);
  runtime_units::write_line(6, "****");
  // The run goes on after this error, so the outputs must hold defined values; a caller then adds
  // a zero contribution for the atom.
  f_re = f_im = 0.0f;
  if (d_re) d_re->fill(0.0f);
  if (d_im) d_im->fill(0.0f);
}

// A null d is accepted and nothing is written, so the model routines can call this without testing
// the pointer. Here k is the parameter number of the atom, not a component index.
void set(Derivatives* d, int k, double v) {
  if (d) (*d)(k) = static_cast<float>(v);
}

double harmonic(const og::Harmonic& h, const vec3<float>& u) {
  return sh::Real_Spher_Harm_Ang(h.L, h.M, h.sign, {u[0], u[1], u[2]});
}

// The atom's orbital record (its Spc), or nullptr.
const cm::Orbital_Record_Type* record_of(int atom) {
  // The record number counts from 1. A number outside the table gives nullptr, and the callers
  // then continue with integers of 0.
  const int r = cm::Atoms(atom).Spc;
  if (r < 1 || r > cm::Form_Factors.Orbital.ubound(1)) return nullptr;
  return &cm::Form_Factors.Orbital(r);
}

// Parameter numbers of component k (from 0) of an orbital: amplitude, phase.
int amplitude_slot(int k) { return k == 0 ? 20 : 19 + 2 * k; }
// Component 0 has amplitude 20 and no phase; component 1 has 21 and 22, component 2 has 23 and 24.
// phase_slot(0) would be 21, the amplitude of component 1, so loops over phases must start at k =
// 1.
int phase_slot(int k) { return amplitude_slot(k) + 1; }

// Phases of components 1..n-1 reduced modulo 360 and stored back.
void reduce_phases(int atom, int n) {
  // This changes the atom's stored parameters, even when just the value of the form factor is
  // wanted. fmod keeps the sign: 725 becomes 5 and -370 becomes -10.
  latx::barray1<float>& P = cm::Atoms(atom).Atom_Par;
  for (int k = 1; k < n; ++k) P(phase_slot(k)) = std::fmod(P(phase_slot(k)), 360.0f);
}

// Normalised amplitudes a, phases (radians), the norm m; false for a zero orbital.
template <std::size_t N>
bool normalise(int atom, std::array<double, N>& a, std::array<double, N>& phi, double& m) {
  const latx::barray1<float>& P = cm::Atoms(atom).Atom_Par;
  double s = 0;
  for (std::size_t k = 0; k < N; ++k) {
    a[k] = P(amplitude_slot(static_cast<int>(k)));
    // The phase of component 0 is fixed at zero as the reference, because the density depends on
    // phase differences alone.
    phi[k] = k == 0 ? 0.0 : P(phase_slot(static_cast<int>(k))) * deg;
    s += a[k] * a[k];
  }
  // Amplitudes 3, 4 and 0 give m = 5 and a = 0.6, 0.8, 0. The caller keeps m, since
  // amplitude_derivatives needs it to get back to the raw amplitudes.
  m = std::sqrt(s);
  // Tested before the division, so an orbital with vanishing amplitudes never produces infinities;
  // a is then left unnormalised and must not be used.
  if (m <= 1e-5) return false;
  for (double& x : a) x /= m;
  return true;
}

// Derivatives by the raw amplitudes from those by the normalised ones:
// sum over k of (delta_ik - a_i a_k)/m g_k.
template <std::size_t N>
void amplitude_derivatives(const std::array<double, N>& a, double m, const std::array<double, N>& g, Derivatives* d) {
  if (!d) return;
  double ag = 0;
  for (std::size_t k = 0; k < N; ++k) ag += a[k] * g[k];
  // Scaling all raw amplitudes together leaves the form factor unchanged, so these derivatives,
  // weighted by the raw amplitudes, sum to zero. With a = (0.6, 0.8), m = 5 and g = (1, 0), ag is
  // 0.6 and the results are 0.128 and -0.096; 3 * 0.128 - 4 * 0.096 = 0.
  for (std::size_t i = 0; i < N; ++i) set(d, amplitude_slot(static_cast<int>(i)), (g[i] - a[i] * ag) / m);
}

// The density coefficients of a pure orbital and of the p part of a hybrid:
// C(h), dC/da_k, dC/dphi_k (radians) over the components 0..n-1.
template <std::size_t N, std::size_t H, std::size_t E>
void density_coefficients(const std::array<og::Gaunt_Entry, E>& table, const std::array<double, N>& a,
                          const std::array<double, N>& phi, std::size_t n, std::array<double, H>& C,
                          std::array<std::array<double, N>, H>& dCda, std::array<std::array<double, N>, H>& dCdphi) {
  C.fill(0.0);
  for (auto& r : dCda) r.fill(0.0);
  for (auto& r : dCdphi) r.fill(0.0);
  for (const og::Gaunt_Entry& e : table) {
    const std::size_t k = static_cast<std::size_t>(e.k), kp = static_cast<std::size_t>(e.kp);
    // The hybrid passes n = 3 with N = 4: its s component stays out of these sums, and its entries
    // in both derivative arrays stay zero.
    if (k >= n || kp >= n) continue;
    // The factor 2 counts both orders of a mixed pair, so the table must list a pair k, kp once
    // and not again as kp, k.
    const double w = (k == kp ? 1.0 : 2.0) * e.G;
    const double c = std::cos(phi[k] - phi[kp]), s = std::sin(phi[k] - phi[kp]);
    const std::size_t h = static_cast<std::size_t>(e.h);
    C[h] += w * a[k] * a[kp] * c;
    // For k == kp this line and the next add to the same element, giving 2 G a, the derivative of
    // G a^2. The two phase terms below are zero in that case because s is 0.
    dCda[h][k] += w * a[kp] * c;
    dCda[h][kp] += w * a[k] * c;
    dCdphi[h][k] -= w * a[k] * a[kp] * s;
    dCdphi[h][kp] += w * a[k] * a[kp] * s;
  }
}

// Radial integrals of a pure orbital of order l by its radial model.
void orbital_radial(int pattern, int atom, int l, float zeff, float s2, std::span<float> j, std::span<float> dj) {
  const cm::Orbital_Record_Type* r = record_of(atom);
  // The integer picks the radial model: 0 to l means tabulated integrals, above l a hydrogen-like
  // function with n = R, below 0 a Slater function with power -R. For l = 2, R = 3 is
  // hydrogen-like with n = 3 and R = -2 is Slater with r^2. An atom without a record takes the
  // tabulated branch.
  const int R = r ? r->Orb_Ints[1] : 0;
  const float Q = q_of(s2);
  if (R >= 0 && R <= l) {
    // The species index of an orbital atom is negative, so its sign is turned to get the record
    // number: -3 selects record 3.
    const int record = -ss::ATOM_SPE(run_dimensions::NATS + atom, pattern);
    // The spans are cleared here because the tabulated routine, which would clear them, is skipped
    // when there is no record.
    std::fill(j.begin(), j.end(), 0.0f);
    std::fill(dj.begin(), dj.end(), 0.0f);
    // An atom without a coefficient record in the pattern has no tabulated
    // integrals: its form factor is zero.
    if (record >= 1) Tabulated_Radial_Integrals(pattern, record, s2, j, dj);
  } else if (R > l) {
    Hydrogen_Radial_Integrals(R, l, 2 * l, zeff, Q, j, dj);
  } else {
    Slater_Radial_Integrals(-R, 2 * l, zeff, Q, j, dj);
  }
}

// DIPO, QUAD, HXAP: one orbital of order l with 2l + 1 components.
template <int l, std::size_t H, std::size_t E>
void pure_orbital(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im, Derivatives* d_re,
                  Derivatives* d_im, const std::array<og::Harmonic, H>& harmonics,
                  const std::array<og::Gaunt_Entry, E>& table) {
  constexpr std::size_t N = 2 * l + 1;
  reduce_phases(atom, static_cast<int>(N));
  const latx::barray1<float>& P = cm::Atoms(atom).Atom_Par;
  const bool derivatives = d_re != nullptr && d_im != nullptr;
  std::array<double, N> a{}, phi{};
  double m = 0;
  // This test must precede the coefficient sums, which assume normalised amplitudes.
  if (!normalise(atom, a, phi, m)) return zero_orbital(f_re, f_im, d_re, d_im);
  std::array<double, H> C{};
  std::array<std::array<double, N>, H> dCda{}, dCdphi{};
  density_coefficients(table, a, phi, N, C, dCda, dCdphi);
  // The exponent follows the last phase: slot 25 for l = 1, 29 for l = 2 and 33 for l = 3.
  const int zeff_slot = 19 + 2 * static_cast<int>(N);
  const float occ = P(19), zeff = P(zeff_slot);
  std::array<float, l + 1> j{}, dj{};
  orbital_radial(pattern, atom, l, zeff, s2, j, dj);
  const double y00sq = 0.28209478 * 0.2820948;
  double c00 = 0;
  // With normalised amplitudes this is Y00^2 = 1/(4 pi), so f_re equals the occupation when j[0] =
  // 1 and the higher integrals vanish. The sum is written out because each amplitude has its own
  // derivative of it, taken two lines below.
  for (double x : a) c00 += x * x * y00sq;
  double F = c00 * j[0], dF_zeff = c00 * dj[0];
  std::array<double, N> dF_da{}, dF_dphi{};
  for (std::size_t k = 0; k < N; ++k) dF_da[k] = 2.0 * a[k] * y00sq * j[0];
  for (std::size_t h = 0; h < H; ++h) {
    // Integrals are stored by half the order: L = 2 uses j[1], L = 4 uses j[2]. The sign is i^L
    // from the plane-wave expansion, so L = 2 enters with -1 and L = 4 with +1.
    const int t = harmonics[h].L / 2;
    const double w = ((t % 2) ? -1.0 : 1.0) * harmonic(harmonics[h], u);
    F += w * C[h] * j[t];
    dF_zeff += w * C[h] * dj[t];
    for (std::size_t k = 0; k < N; ++k) {
      dF_da[k] += w * dCda[h][k] * j[t];
      dF_dphi[k] += w * dCdphi[h][k] * j[t];
    }
  }
  f_re = static_cast<float>(four_pi * occ * F);
  // The density of a single orbital order has even harmonics alone, so its transform is real.
  f_im = 0.0f;
  if (!derivatives) return;
  set(d_re, 19, four_pi * F);
  set(d_re, zeff_slot, four_pi * occ * dF_zeff);
  // The loop starts at 1 because component 0 has no phase, and deg makes the derivative one per
  // degree, the unit of the stored phase.
  for (std::size_t k = 1; k < N; ++k) set(d_re, phase_slot(static_cast<int>(k)), four_pi * occ * dF_dphi[k] * deg);
  // The factor must be applied before amplitude_derivatives, which handles just the normalisation.
  for (double& g : dF_da) g *= four_pi * occ;
  amplitude_derivatives(a, m, dF_da, d_re);
}

}  // namespace

void Build_Local_Rotation(int record, int phase) {
  // A record number outside either limit is ignored silently, leaving the stored rotations as they
  // were.
  if (record < 1 || record > Max_Orbital_Records || record > cm::Form_Factors.Orbital.ubound(1)) return;
  const cm::Orbital_Record_Type& r = cm::Form_Factors.Orbital(record);
  // The negated angle gives the inverse of the rotation by Local_Angle about the axis. The matrix
  // is computed from the present axis, angle and phase cell and then kept, so it must be rebuilt
  // after any of them changes.
  Local_Rotation(record) = latx_crystal_metrics::rot_matrix(r.Local_Axis, -r.Local_Angle, cm::Cells.Phase_Cell(phase));
}

bool Is_Orbital_Key(std::string_view typ) {
  const std::string key = lsu::fit_width(std::string(typ), 4);
  for (const char* k : {"DIPO", "DISP", "HXAP", "MULT", "OCTU", "QUAD"})
    if (key == k) return true;
  return false;
}

// ------------------------------------------------------------ radial integrals

void Hydrogen_Radial_Integrals(int n, int l, int Lmax, float Zeff, float Q, std::span<float> j, std::span<float> dj) {
  // The squared radial function is a polynomial times exp(-zeta r). Its powers of r are gathered
  // in p, one Slater-Bessel integral is taken per power and order, and the sum is normalised at
  // the end. For n = 1, l = 0 there is one term: S = 1, the integral at Q = 0 is 2/zeta^3 and N =
  // 0.5, so j[0] = 1.
  std::fill(j.begin(), j.end(), 0.0f);
  std::fill(dj.begin(), dj.end(), 0.0f);
  // With n <= l the factorials below would get negative arguments and the sum would have no terms.
  if (n <= l) stop(" Invalid n in hydrogen-like radial function");
  const double zeta = 2.0 * Zeff / (n * a0);
  if (zeta <= 0.0) stop("Zeff smaller or equal zero in hydrogen-like radial function");
  const int k = n - l - 1, alpha = 2 * l + 1;
  const double N = 0.5 * factorial(n + l) * factorial(n - l - 1) / n;
  // Element t holds order 2t, so Lmax = 2 fills j[0] and j[1]. The length of j also limits t; dj
  // must be at least as long as j.
  const int T = std::min<int>(Lmax / 2, static_cast<int>(j.size()) - 1);
  for (int p = 0; p <= 2 * k; ++p) {
    double S = 0;
    // These limits keep both i and p - i between 0 and k. For k = 1, p = 1 takes i = 0 and 1,
    // while p = 2 takes i = 1 alone.
    for (int i = std::max(0, p - k); i <= std::min(p, k); ++i) {
      const int jj = p - i;
      S += 1.0 / (factorial(i) * factorial(jj) * factorial(alpha + i) * factorial(alpha + jj) * factorial(k - i) *
                  factorial(k - jj));
    }
    const double sign = p % 2 ? -1.0 : 1.0;
    const int e = 2 * l + p;
    for (int t = 0; t <= T; ++t) {
      const double I0 = isb(e, 2 * t, zeta, Q), I1 = isb(e + 1, 2 * t, zeta, Q);
      j[t] += static_cast<float>(sign * S * std::pow(zeta, e + 3) * I0);
      // This is the product rule by zeta: the power gives the first term, and the exponential
      // inside the integral gives the second with one more power of r.
      dj[t] += static_cast<float>(sign * S * ((e + 3) * std::pow(zeta, e + 2) * I0 - std::pow(zeta, e + 3) * I1));
    }
  }
  for (int t = 0; t <= T; ++t) {
    j[t] = static_cast<float>(j[t] * N);
    // The last factor is d zeta / d Zeff, so dj is the derivative by the refined parameter.
    dj[t] = static_cast<float>(dj[t] * N * 2.0 / (n * a0));
  }
}

void Slater_Radial_Integrals(int m, int Lmax, float zeta, float Q, std::span<float> j, std::span<float> dj) {
  std::fill(j.begin(), j.end(), 0.0f);
  std::fill(dj.begin(), dj.end(), 0.0f);
  // A non-positive exponent gives no normalisable function: nothing is added.
  if (Lmax / 2 < 0 || zeta <= 0.0f || m < 0) return;
  // The weight normalises the squared function r^(2m) exp(-2 zeta r): for m = 0 it is (2 zeta)^3 /
  // 2, the inverse of the integral at Q = 0, so j[0] starts at 1. Here zeta is used directly with
  // Q, without the conversion by a0 that the hydrogen-like functions need.
  const double w = std::pow(2.0 * zeta, 2 * m + 3) / factorial(2 * m + 2);
  const int T = std::min<int>(Lmax / 2, static_cast<int>(j.size()) - 1);
  for (int t = 0; t <= T; ++t) {
    const double v = w * isb(2 * m, 2 * t, 2.0 * zeta, Q);
    j[t] = static_cast<float>(v);
    // The exponent of the density is 2 zeta, hence the factor 2 in the second term; the first
    // comes from the power of zeta in w.
    dj[t] = static_cast<float>((2 * m + 3) / static_cast<double>(zeta) * v - 2.0 * w * isb(2 * m + 1, 2 * t, 2.0 * zeta, Q));
  }
}

void Tabulated_Radial_Integrals(int pattern, int record, float s2, std::span<float> j, std::span<float> dj) {
  std::fill(j.begin(), j.end(), 0.0f);
  // The table has no exponent to refine, so dj stays zero for this model.
  std::fill(dj.begin(), dj.end(), 0.0f);
  if (record < 1 || record > ss::N_SPE) return;
  const std::size_t n = std::min<std::size_t>(j.size(), 4);
  for (std::size_t t = 0; t < n; ++t) {
    // Each order takes seven consecutive coefficients: t = 0 uses 1 to 7 and t = 2 uses 15 to 21.
    const auto c = [&](int i) { return ss::SPE_FF(static_cast<int>(7 * t) + i, record, pattern); };
    const float v = c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
    // Orders above zero carry an extra factor s2 and so vanish in the forward direction.
    j[t] = t == 0 ? v : s2 * v;
  }
}

// -------------------------------------------------------------- model routines

void P_Orbital_Form_Factor(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                           Derivatives* d_re, Derivatives* d_im) {
  pure_orbital<1>(pattern, atom, s2, u, f_re, f_im, d_re, d_im, og::Harmonics_L1, og::Gaunt_L1);
}

void D_Orbital_Form_Factor(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                           Derivatives* d_re, Derivatives* d_im) {
  pure_orbital<2>(pattern, atom, s2, u, f_re, f_im, d_re, d_im, og::Harmonics_L2, og::Gaunt_L2);
}

void F_Orbital_Form_Factor(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                           Derivatives* d_re, Derivatives* d_im) {
  pure_orbital<3>(pattern, atom, s2, u, f_re, f_im, d_re, d_im, og::Harmonics_L3, og::Gaunt_L3);
}

namespace {

// <j1> of R_s R_p and its derivatives by Zeff(s) and Zeff(p).
void cross_integral(bool slater, int ns, int np, float zs, float zp, float Q, double& j1, double& dj1_s,
                    double& dj1_p) {
  j1 = dj1_s = dj1_p = 0.0;
  if (slater) {
    if (zs <= 0.0f || zp <= 0.0f) return;
    // This is the product of the norms of the two radial functions, each the square root of the
    // weight used in Slater_Radial_Integrals.
    const double Nsp = std::pow(2.0 * zs, ns + 1.5) * std::pow(2.0 * zp, np + 1.5) /
                       std::sqrt(factorial(2 * ns + 2) * factorial(2 * np + 2));
    // The product of the two functions decays with the sum of their exponents. A change of either
    // one shifts z equally, so both derivatives share I1.
    const double z = static_cast<double>(zs) + zp;
    j1 = Nsp * isb(ns + np, 1, z, Q);
    const double I1 = Nsp * isb(ns + np + 1, 1, z, Q);
    if (zp > 1e-4f) dj1_p = (np + 1.5) / zp * j1 - I1;
    if (zs > 1e-4f) dj1_s = (ns + 1.5) / zs * j1 - I1;
    return;
  }
  // In the hydrogen-like case ns serves as the principal number of both functions and np is not
  // read. It must be at least 2, the lowest value for which a p function exists.
  const int n = ns;
  if (n < 2) stop(" Invalid n in hydrogen-like radial function ");
  // These are the decay constants of the functions themselves, half the zeta of
  // Hydrogen_Radial_Integrals, which describes a squared function.
  const double s = zs / (n * a0), p = zp / (n * a0);
  if (s <= 0.0 || p <= 0.0) stop("Zeff smaller or equal zero in hydrogen-like radial function");
  const double N0 = std::sqrt(std::pow(2.0 * s, 3) * factorial(n - 1) / (2.0 * n * factorial(n)));
  const double N1 = std::sqrt(std::pow(2.0 * p, 3) * factorial(n - 2) / (2.0 * n * factorial(n + 1)));
  const double z = s + p;
  double ds = 0, dp = 0;
  for (int i = 0; i <= n - 1; ++i)
    for (int k = 0; k <= n - 2; ++k) {
      const double U = N0 * N1 * ((i + k) % 2 ? -1.0 : 1.0) *
                       (factorial(n) / (factorial(n - 1 - i) * factorial(1 + i) * factorial(i))) *
                       (factorial(n + 1) / (factorial(n - 2 - k) * factorial(3 + k) * factorial(k))) *
                       std::pow(2.0 * s, i) * std::pow(2.0 * p, k + 1);
      const double I0 = isb(i + k + 1, 1, z, Q), I1 = isb(i + k + 2, 1, z, Q);
      j1 += U * I0;
      // Together the norm and the term hold s to the power i + 1.5 and, in the next line, p to the
      // power k + 2.5; the 2.5 includes the extra power of r in the p function.
      ds += U * ((i + 1.5) / s * I0 - I1);
      dp += U * ((k + 2.5) / p * I0 - I1);
    }
  // Both are divided by n a0 to pass from the decay constants to the Zeff parameters.
  dj1_s = ds / (n * a0);
  dj1_p = dp / (n * a0);
}

}  // namespace

void Sp_Hybrid_Form_Factor(int atom, float s2, const vec3<float>& u, float& f_re, float& f_im, Derivatives* d_re,
                           Derivatives* d_im) {
  // Components 0 to 2 are the p part and component 3 is the s part, with amplitude in slot 25 and
  // phase in slot 26. The density splits into s times s, p times p and the mixed product, and the
  // last gives the imaginary part.
  constexpr std::size_t N = 4;
  reduce_phases(atom, static_cast<int>(N));
  const latx::barray1<float>& P = cm::Atoms(atom).Atom_Par;
  const bool derivatives = d_re != nullptr && d_im != nullptr;
  std::array<double, N> a{}, phi{};
  double m = 0;
  if (!normalise(atom, a, phi, m)) return zero_orbital(f_re, f_im, d_re, d_im);
  std::array<double, 5> C{};
  std::array<std::array<double, N>, 5> dCda{}, dCdphi{};
  density_coefficients(og::Gaunt_L1, a, phi, 3, C, dCda, dCdphi);
  const cm::Orbital_Record_Type* r = record_of(atom);
  // Without a record both numbers are 0 and the model is hydrogen-like, so
  // Hydrogen_Radial_Integrals stops the program at its test of n.
  const int np = r ? std::abs(r->Orb_Ints[0]) : 0, ns = r ? std::abs(r->Orb_Ints[1]) : 0;
  const bool slater = r && r->Orb_Ints[2] < 0;
  const float occ = P(19), zp = P(27), zs = P(28), Q = q_of(s2);
  std::array<float, 2> jp{}, djp{}, js{}, djs{};
  if (slater) {
    Slater_Radial_Integrals(np, 2, zp, Q, jp, djp);
    // The s density is spherical, so order 0 is enough and js[1] stays zero.
    Slater_Radial_Integrals(ns, 0, zs, Q, js, djs);
  } else {
    Hydrogen_Radial_Integrals(np, 1, 2, zp, Q, jp, djp);
    Hydrogen_Radial_Integrals(ns, 0, 0, zs, Q, js, djs);
  }
  double j1 = 0, dj1_s = 0, dj1_p = 0;
  cross_integral(slater, ns, np, zs, zp, Q, j1, dj1_s, dj1_p);

  const double y00sq = 0.28209478 * 0.2820948;
  const double c00_p = (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) * y00sq, c00_s = a[3] * a[3] * y00sq;
  // The harmonics must stand in the order of the p amplitudes a[0] to a[2], since the mixed sum
  // below pairs them by index.
  std::array<double, 3> y1{};
  y1[0] = harmonic(og::Harmonic{1, 1, 1}, u);
  y1[1] = harmonic(og::Harmonic{1, 1, -1}, u);
  y1[2] = harmonic(og::Harmonic{1, 0, 1}, u);
  double S2 = 0;
  std::array<double, N> dS2_da{}, dS2_dphi{};
  for (std::size_t h = 0; h < 5; ++h) {
    const double y = harmonic(og::Harmonics_L1[h], u);
    S2 += C[h] * y;
    for (std::size_t k = 0; k < 3; ++k) dS2_da[k] += dCda[h][k] * y, dS2_dphi[k] += dCdphi[h][k] * y;
  }
  // The mixed density s times p occurs twice in the square and carries Y00 from the s function,
  // hence 2 Y00.
  const double b = 2.0 * 0.28209478;
  double S1 = 0;
  std::array<double, N> dS1_da{}, dS1_dphi{};
  for (std::size_t k = 0; k < 3; ++k) {
    const double c = std::cos(phi[3] - phi[k]), sn = std::sin(phi[3] - phi[k]);
    S1 += b * a[3] * a[k] * c * y1[k];
    dS1_da[k] += b * a[3] * c * y1[k];
    dS1_da[3] += b * a[k] * c * y1[k];
    // The mixed term depends on phi[3] - phi[k], so its derivatives by the two phases are equal
    // and opposite. The one for k = 0 has no parameter and is not stored.
    dS1_dphi[3] -= b * a[3] * a[k] * sn * y1[k];
    dS1_dphi[k] += b * a[3] * a[k] * sn * y1[k];
  }
  // Order 2 enters with i^2 = -1. The mixed density is odd and of order 1, so it enters with i and
  // forms F_im.
  const double F_re = c00_s * js[0] + c00_p * jp[0] - S2 * jp[1];
  const double F_im = S1 * j1;
  f_re = static_cast<float>(four_pi * occ * F_re);
  f_im = static_cast<float>(four_pi * occ * F_im);
  if (!derivatives) return;
  const double w = four_pi * occ;
  set(d_re, 19, four_pi * F_re);
  set(d_im, 19, four_pi * F_im);
  set(d_re, 27, w * (c00_p * djp[0] - S2 * djp[1]));
  set(d_im, 27, w * S1 * dj1_p);
  set(d_re, 28, w * c00_s * djs[0]);
  set(d_im, 28, w * S1 * dj1_s);
  for (std::size_t k = 1; k < N; ++k) {
    set(d_re, phase_slot(static_cast<int>(k)), -w * dS2_dphi[k] * jp[1] * deg);
    set(d_im, phase_slot(static_cast<int>(k)), w * dS1_dphi[k] * j1 * deg);
  }
  std::array<double, N> g_re{}, g_im{};
  for (std::size_t k = 0; k < N; ++k) {
    // Components 0 to 2 change the weight of the p integral and component 3 that of the s
    // integral.
    const double dc00 = 2.0 * a[k] * y00sq * (k < 3 ? jp[0] : js[0]);
    g_re[k] = w * (dc00 - dS2_da[k] * jp[1]);
    g_im[k] = w * dS1_da[k] * j1;
  }
  // The real and imaginary parts each need their own projection, with the same a and m.
  amplitude_derivatives(a, m, g_re, d_re);
  amplitude_derivatives(a, m, g_im, d_im);
}

void Multipole_Form_Factor(int atom, float s2, const vec3<float>& u, float& f_re, float& f_im, Derivatives* d_re,
                           Derivatives* d_im) {
  const latx::barray1<float>& P = cm::Atoms(atom).Atom_Par;
  const bool derivatives = d_re != nullptr && d_im != nullptr;
  const cm::Orbital_Record_Type* r = record_of(atom);
  // An atom without a record gets zero powers of r in its radial functions.
  const std::array<int, 6> n = r ? r->Orb_Ints : std::array<int, 6>{};
  const double Q = q_of(s2);
  double re = 0, im = 0;
  if (derivatives)
    for (int k = 19; k <= 50; ++k) (*d_re)(k) = (*d_im)(k) = 0.0f;
  // R(Q) and dR/dzeta of the normalised Slater density r^n exp(-zeta r).
  const auto radial = [&](int nn, int l, double zeta, double& R, double& dR) {
    // The weight makes the integral of order 0 equal 1 at Q = 0. A non-positive exponent returns
    // false, and that order then adds nothing to the form factor or its derivatives.
    R = dR = 0.0;
    if (zeta <= 0.0) return false;
    const double w = std::pow(zeta, nn + 3) / factorial(nn + 2);
    R = w * isb(nn, l, zeta, Q);
    dR = R * (nn + 3) / zeta - w * isb(nn + 1, l, zeta, Q);
    return true;
  };
  // A negative mm selects the sine-type harmonic of |mm| through the sign argument.
  const auto dens = [&](int l, int mm) {
    return static_cast<double>(sh::Real_Spher_Harm_Dens(l, std::abs(mm), mm < 0 ? -1 : 1, {u[0], u[1], u[2]}));
  };
  // Order l: coefficients from slot first (m = -l .. l), exponent at first + 2l + 1.
  const auto order = [&](int l, int first, int nexp, double sign, bool imaginary) {
    double R = 0, dR = 0;
    // The exponents are stored per Bohr radius and divided by a0 to match Q; the derivative by the
    // stored value therefore needs the same division at the end.
    if (!radial(nexp, l, P(first + 2 * l + 1) / a0, R, dR)) return;
    double S = 0;
    for (int mm = -l; mm <= l; ++mm) {
      const double d = dens(l, mm);
      S += P(first + l + mm) * d;
      if (derivatives) {
        Derivatives& D = imaginary ? *d_im : *d_re;
        D(first + l + mm) = static_cast<float>(D(first + l + mm) + sign * R * d);
      }
    }
    (imaginary ? im : re) += sign * R * S;
    if (derivatives) {
      Derivatives& D = imaginary ? *d_im : *d_re;
      D(first + 2 * l + 1) = static_cast<float>(D(first + 2 * l + 1) + sign * S * dR / a0);
    }
  };
  // The signs and parts follow i^l: 4 gives +1, 3 gives -i, 2 gives -1 and 1 gives +i. The slots
  // are 41-49 with exponent 50, 33-39 with 40, 27-31 with 32, and 23-25 with 26.
  order(4, 41, n[5], 1.0, false);
  order(3, 33, n[4], -1.0, true);
  order(2, 27, n[3], -1.0, false);
  order(1, 23, n[2], 1.0, true);
  const double d00 = dens(0, 0);
  const auto spherical = [&](int coef, int nexp) {
    double R = 0, dR = 0;
    if (!radial(nexp, 0, P(coef + 1) / a0, R, dR)) return;
    re += P(coef) * d00 * R;
    if (derivatives) {
      (*d_re)(coef) = static_cast<float>((*d_re)(coef) + d00 * R);
      (*d_re)(coef + 1) = static_cast<float>((*d_re)(coef + 1) + P(coef) * d00 * dR / a0);
    }
  };
  // Two spherical terms are added, with coefficient and exponent in slots 21, 22 and 19, 20; they
  // may differ in their powers of r.
  spherical(21, n[1]);
  spherical(19, n[0]);
  f_re = static_cast<float>(four_pi * re);
  f_im = static_cast<float>(four_pi * im);
  if (derivatives)
    for (int k = 19; k <= 50; ++k) {
      (*d_re)(k) = static_cast<float>((*d_re)(k) * four_pi);
      (*d_im)(k) = static_cast<float>((*d_im)(k) * four_pi);
    }
}

// ------------------------------------------------------------------ selectors

namespace {

// The model of the key, 0 when none: 1 DIPO, 2 QUAD, 3 HXAP, 4 DISP, 5 MULT.
int model_of(int atom) {
  const std::string key = lsu::fit_width(cm::Atoms(atom).Typ, 4);
  // The position in this list is the case number in run_model, so the two must be changed
  // together.
  const char* keys[] = {"DIPO", "QUAD", "HXAP", "DISP", "MULT"};
  for (int i = 0; i < 5; ++i)
    if (key == keys[i]) return i + 1;
  return 0;
}

bool run_model(int model, int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
               Derivatives* d_re, Derivatives* d_im) {
  switch (model) {
    case 1: P_Orbital_Form_Factor(pattern, atom, s2, u, f_re, f_im, d_re, d_im); return true;
    case 2: D_Orbital_Form_Factor(pattern, atom, s2, u, f_re, f_im, d_re, d_im); return true;
    case 3: F_Orbital_Form_Factor(pattern, atom, s2, u, f_re, f_im, d_re, d_im); return true;
    case 4: Sp_Hybrid_Form_Factor(atom, s2, u, f_re, f_im, d_re, d_im); return true;
    case 5: Multipole_Form_Factor(atom, s2, u, f_re, f_im, d_re, d_im); return true;
    default: return false;
  }
}

}  // namespace

void Orbital_Form_Factor_Value(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im) {
  // Null derivative pointers make the models return after the value, but the stored phases are
  // still reduced.
  run_model(model_of(atom), pattern, atom, s2, u, f_re, f_im, nullptr, nullptr);
  f_re *= Bohr_Magneton_Amplitude;
  f_im *= Bohr_Magneton_Amplitude;
}

void Orbital_Form_Factor(int pattern, int atom, float s2, const vec3<float>& u, float& f_re, float& f_im,
                         Derivatives* d_re, Derivatives* d_im) {
  // A model writes just the slots it uses, so the others must be zero beforehand.
  if (d_re) d_re->fill(0.0f);
  if (d_im) d_im->fill(0.0f);
  // The models calculate derivatives for both parts or for neither; if one pointer is missing, the
  // other array stays zero.
  const bool both = d_re && d_im;
  if (run_model(model_of(atom), pattern, atom, s2, u, f_re, f_im, both ? d_re : nullptr, both ? d_im : nullptr)) {
    const cm::Atom_Type& a = cm::Atoms(atom);
    for (int k = 19; k <= 32; ++k)
      if (a.Atom_Lcode(k) == 0) {
        if (d_re) (*d_re)(k) = 0.0f;
        if (d_im) (*d_im)(k) = 0.0f;
      }
  }
  f_re *= Bohr_Magneton_Amplitude;
  f_im *= Bohr_Magneton_Amplitude;
  // The derivatives take the same factor as the value, so they remain derivatives of the returned
  // f_re and f_im.
  for (Derivatives* d : {d_re, d_im})
    if (d)
      for (int k = d->lbound(1); k <= d->ubound(1); ++k) (*d)(k) *= Bohr_Magneton_Amplitude;
}

void Magnetic_Form_Factor(int pattern, int ff_index, int atom, float s2, float& f_re, float& f_im, Derivatives* d_re,
                          Derivatives* d_im) {
  std::array<float, 4> j{}, dj{};
  Tabulated_Radial_Integrals(pattern, ff_index, s2, j, dj);
  const cm::Atom_Type& a = cm::Atoms(atom);
  double f = 0;
  // The form factor is linear in slots 19 to 22, which weight the integrals of order 0, 2, 4 and
  // 6. Its derivative by each of them is therefore the integral itself, and dj is not needed.
  for (int t = 0; t < 4; ++t) f += a.Atom_Par(19 + t) * j[t];
  f_re = static_cast<float>(Bohr_Magneton_Amplitude * f);
  f_im = 0.0f;
  if (d_re) {
    d_re->fill(0.0f);
    for (int t = 0; t < 4; ++t)
      if (a.Atom_Lcode(19 + t) != 0) (*d_re)(19 + t) = Bohr_Magneton_Amplitude * j[t];
  }
  if (d_im) d_im->fill(0.0f);
}

void Magnetic_Form_Factor_Value(int pattern, int ff_index, int atom, float s2, float& f_re, float& f_im) {
  Magnetic_Form_Factor(pattern, ff_index, atom, s2, f_re, f_im);
}

}  // namespace orbital_form_factors
