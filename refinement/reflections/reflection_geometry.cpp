// Packed reflection codes, the metric of a phase, and where a reflection lies
// in a pattern: position, widths, Lorentz-polarisation factor, the
// time-of-flight exponentials and the range of the list.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "control_model.h"
#include "latx_crystal_metrics.h"
#include "microstructure.h"
#include "reflection_lists.h"
#include "reflections_internal.h"
#include "resolution_file.h"
#include "runtime_format.h"
#include "tof_profiles.h"

namespace reflection_lists {

namespace cm = control_model;
namespace ri = reflections_internal;

int Pack_Reflection(int phase, int w, const vec3<int>& h) {
  const int q = phase <= 8 ? phase : phase - 8;
  const int code = (q << 27) + (w << 24) + ((h[0] + 128) << 16) + ((h[1] + 128) << 8) + (h[2] + 128);
  return phase <= 8 ? code : -code;
}

int Reflection_Phase(int code) {
  const int m = std::abs(code);
  return code >= 0 ? m >> 27 : (m >> 27) + 8;
}

int Reflection_Wavelength(int code) { return (std::abs(code) >> 24) & 7; }

vec3<int> Reflection_Indices(int code) {
  const int m = std::abs(code);
  return {((m >> 16) & 255) - 128, ((m >> 8) & 255) - 128, (m & 255) - 128};
}

int First_Reflection(int k, int p) {
  int n = 0;
  for (int j = 1; j < k; ++j) n += cm::Phase_Patterns(j, p).Nref;
  return n;
}

// International Tables Vol. C 6.2: the Lorentz factor of a powder ring,
// 1 / (2 sin^2(theta) cos(theta)), times the polarisation factor of the beam:
//   a monochromator of cos^2(2 theta_M) = Cthm (6.2.2, mosaic crystal):
//     (1 + Cthm cos^2(2 theta)) / (1 + Cthm)
//   Ilo 2, a monochromator of mosaic fraction f = Rpolarz, the perfect part
//     polarising by |cos 2 theta_M|: K = f Cthm + (1 - f) sqrt(Cthm),
//     (1 + K cos^2(2 theta)) / (1 + K)
//   Ilo 3, a synchrotron beam of degree of linear polarisation tau = Rpolarz
//     perpendicular to the diffraction plane (6.2.2):
//     ((1 + tau) + (1 - tau) cos^2(2 theta)) / 2
// Ilo 1 (flat plate, incidence fixed at omega = PSD degrees) multiplies by
// the absorption of an infinitely thick plate in asymmetric reflection
// relative to the symmetric one (International Tables Vol. C 6.3.3),
// 2 / (1 + sin(omega) / sin(2 theta - omega)), 0 when the exit lies below
// the surface. Ilo -1: 1 (the profile is corrected already). Neutrons and
// electrons are not polarised.
float Lorentz_Polarisation(int p, float theta, bool xrays) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  if (pat.Ilo == -1) return 1.0f;
  const double t = theta * ri::Degree;
  const double s = std::sin(t), c = std::cos(t), c2 = std::cos(2.0 * t);
  double lp = 1.0 / (2.0 * s * s * c);
  if (xrays) {
    const double cthm = std::max(0.0f, pat.Cthm);
    if (pat.Ilo == 3) {
      lp *= 0.5 * ((1.0 + pat.Rpolarz) + (1.0 - pat.Rpolarz) * c2 * c2);
    } else {
      const double f = std::clamp(pat.Rpolarz, 0.0f, 1.0f);
      const double k = pat.Ilo == 2 ? f * cthm + (1.0 - f) * std::sqrt(cthm) : cthm;
      lp *= (1.0 + k * c2 * c2) / (1.0 + k);
    }
  }
  if (pat.Ilo == 1 && pat.PSD > 0.0f) {
    const double omega = pat.PSD * ri::Degree, exit = 2.0 * t - omega;
    lp = exit <= 0.0 ? 0.0 : lp * 2.0 / (1.0 + std::sin(omega) / std::sin(exit));
  }
  return static_cast<float>(lp);
}

// The illuminated length exceeds the sample below 2theta = Sent0: the
// intensity falls as sin(theta) / sin(Sent0 / 2).
float Low_Angle_Factor(int p, float theta, bool xrays) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  if (!xrays || pat.Sent0 <= 0.0f || (pat.Ilo != 0 && pat.Ilo != 3 && pat.Ilo != -1)) return 1.0f;
  if (2.0f * theta >= pat.Sent0) return 1.0f;
  return static_cast<float>(std::sin(theta * ri::Degree) / std::sin(0.5 * pat.Sent0 * ri::Degree));
}

// Buras & Gerward (1975): the integrated intensity of a time-of-flight line
// at a fixed bank goes as d^4 sin(theta), of an energy-dispersive line
// (spectrum per unit energy) as d^2.
float Lorentz_Factor_Tof(float d, float theta) {
  const double s = theta > 0.0f ? std::sin(theta * ri::Degree) : 1.0;
  return static_cast<float>(std::pow(static_cast<double>(d), 4) * s);
}

float Lorentz_Factor_Edx(float d) { return d * d; }

// Thompson, Cox & Hastings (1987), J. Appl. Cryst. 20, 79.
void Tch_Width(float hg, float hl, float& fwhm, float& eta) {
  const double g = hg, l = hl;
  const double h5 = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                    4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5);
  const double h = h5 > 0.0 ? std::pow(h5, 0.2) : 0.0;
  const double q = h > 0.0 ? l / h : 0.0;
  fwhm = static_cast<float>(h);
  eta = static_cast<float>(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q);
}

}  // namespace reflection_lists

namespace reflections_internal {

namespace cm = control_model;
namespace rl = reflection_lists;

Metric Phase_Metric(int k, int p) {
  const auto& par = cm::Phase_Patterns(k, p).Prof_Par;
  return {par(6), par(7), par(8), par(9), par(10), par(11)};
}

bool Cell_Of_Metric(const Metric& m, latx_crystal_metrics::Cell_Type& cell) {
  const double g[3][3] = {{m.A, m.F / 2, m.E / 2}, {m.F / 2, m.B, m.D / 2}, {m.E / 2, m.D / 2, m.C}};
  const double minor2 = g[0][0] * g[1][1] - g[0][1] * g[0][1];
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  if (!(g[0][0] > 0.0 && minor2 > 0.0 && det > 0.0)) return false;
  double G[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      G[j][i] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  const vec3<float> lengths{static_cast<float>(std::sqrt(G[0][0])), static_cast<float>(std::sqrt(G[1][1])),
                            static_cast<float>(std::sqrt(G[2][2]))};
  auto angle = [&](int i, int j, int a, int b) {
    return static_cast<float>(std::acos(std::clamp(G[i][j] / (lengths[a] * lengths[b]), -1.0, 1.0)) / Degree);
  };
  latx_crystal_metrics::set_crystal_cell(lengths, {angle(1, 2, 1, 2), angle(0, 2, 0, 2), angle(0, 1, 0, 1)}, cell);
  return true;
}

vec3<double> Scattering_Vector(int k, const vec3<int>& h, int v) {
  vec3<double> H{static_cast<double>(h[0]), static_cast<double>(h[1]), static_cast<double>(h[2])};
  if (v >= 1 && v <= cm::Phases(k).Nvk)
    for (int i = 1; i <= 3; ++i) H[i - 1] += cm::Phases(k).PVK(v, i);
  return H;
}

namespace {

// The profile function of phase k in pattern p (0 takes the pattern's).
int profile_of(int p, int k) {
  const int npr = cm::Phase_Patterns(k, p).Npr;
  return npr != 0 ? npr : cm::Patterns(p).Npr;
}

// X-ray polarisation applies: the phase's radiation in the pattern is X-rays.
bool xray_phase(int p, int k) {
  const int jtyp = cm::Phase_Patterns(k, p).Jtyp;
  return jtyp == 0 || jtyp == 2;
}

// The zero of pattern p as its peaks take it: the refined Zero plus, for
// time of flight and energy, the zero of the resolution file.
double pattern_zero(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  return pat.Glb_Par(1) + (pat.Uni == 1 || pat.Uni == 2 ? resolution_file::Irf_Values(p).Irf_Zero : 0.0f);
}

// The full position of a reflection: zero and Dtt2 terms added.
double full_position(int p, const Placed& r, int npr) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const double zero = pattern_zero(p);
  switch (pat.Uni) {
    case 1: return npr == 10 ? r.pos : zero + r.pos + pat.Dtt2_Eff * r.d * r.d;
    case 2: return zero + r.pos + pat.Dtt2_Eff / (r.d * r.d);
    default: return zero + r.pos;
  }
}

// Profile slot j of phase k in pattern p.
double slot(int p, int k, int j) { return cm::Phase_Patterns(k, p).Prof_Par(j); }

// The Lorentz-polarisation factor, with the low-angle factor, of a reflection
// of phase k in the 2theta pattern p at the Bragg angle theta (degrees).
float two_theta_factor(int p, int k, float theta) {
  const bool xrays = xray_phase(p, k);
  return rl::Lorentz_Polarisation(p, theta, xrays) * rl::Low_Angle_Factor(p, theta, xrays);
}

// 2theta: Lambda1 or Lambda2, U V W of the wavelength, X and Y of profile 7,
// and the instrumental widths of the resolution file.
bool place_2theta(int p, int k, double inv_d2, int npr, Placed& r) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const double lambda = pat.Lambda(r.w);
  const double sin_t = 0.5 * lambda * std::sqrt(inv_d2);
  if (!(sin_t > 0.0 && sin_t < 1.0)) return false;
  const double t = std::asin(sin_t), tan_t = std::tan(t), cos_t = std::cos(t);
  r.pos = 2.0 * t / Degree;
  const std::array<float, 6> ins = Instrumental_Terms(p, r);
  const int uvw = r.w == 2 && pat.Ratio_Neg == 1 ? 43 : 3;
  const double hg2 =
      tan_t * (slot(p, k, uvw) * tan_t + slot(p, k, uvw + 1)) + slot(p, k, uvw + 2) + ins[resolution_file::Irf_Gauss];
  r.hg = hg2 > 0.0 ? std::sqrt(hg2) : 1.0e-10;
  if (npr == 7) {
    r.hl = std::max(0.0, slot(p, k, 15) * tan_t + slot(p, k, 16) / cos_t + ins[resolution_file::Irf_Lorentz]);
    float h = 0.0f, eta = 0.0f;
    rl::Tch_Width(static_cast<float>(r.hg), static_cast<float>(r.hl), h, eta);
    r.fwhm = h;
    r.eta = eta;
  } else {
    r.fwhm = r.hg;
  }
  r.lfac = two_theta_factor(p, k, static_cast<float>(t / Degree));
  return true;
}

// Time of flight: the position Dtt1 d; the crossover of the thermal
// and epithermal spectra for profile 10 (its position is the whole time).
// Each width and exponential is the phase's value plus the resolution
// file's, with the terms of its lookup list.
void place_tof(int p, int k, int npr, Placed& r) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const resolution_file::Resolution_Type& irf = resolution_file::Irf_Values(p);
  const std::array<float, 6> ins = Instrumental_Terms(p, r);
  const auto par = [&](int j, float instrumental) { return slot(p, k, j) + instrumental; };
  const double d = r.d;
  const double sig2 = ins[resolution_file::Irf_Gauss] + par(5, irf.Sigma[2]) +
                      d * d * (par(4, irf.Sigma[1]) + par(3, irf.Sigma[0]) * d * d);
  const double gamma = ins[resolution_file::Irf_Lorentz] + par(48, irf.Gamma[2]) +
                       d * (par(47, irf.Gamma[1]) + par(46, irf.Gamma[0]) * d);
  r.hg = std::max(sig2, 1.0e-10);  // the Gaussian variance of a time-of-flight reflection
  r.hl = std::max(gamma, 0.0);
  const double hg = Fwhm_Sigma * std::sqrt(r.hg);
  r.fwhm = hg;
  if (r.hl > 0.001) {
    float h = 0.0f, eta = 0.0f;
    rl::Tch_Width(static_cast<float>(hg), static_cast<float>(r.hl), h, eta);
    r.fwhm = h;
    r.eta = eta;
  }
  r.pos = pat.Dtt1_Eff * d + (npr == 10 ? 0.0f : ins[resolution_file::Irf_Shift]);
  const double alph0 = par(14, irf.Alfbe[0]), beta0 = par(35, irf.Alfbe[1]), alph1 = par(36, irf.Alfbe[2]),
               beta1 = par(37, irf.Alfbe[3]);
  const double alpha_list = ins[resolution_file::Irf_Alpha], beta_list = ins[resolution_file::Irf_Beta];
  const double bank_sin = std::sin(0.5 * pat.Bank_2Theta * Degree);
  if (npr == 9) {
    r.alpha = alph0 + alph1 / d + alpha_list;
    r.beta = beta0 + beta1 / std::pow(d, 4) + beta_list;
  } else if (npr == 13) {
    const double a = alph0 + alph1 * 2.0 * bank_sin * d;
    r.alpha = (a != 0.0 ? 1.0 / a : 0.0) + alpha_list;
    r.beta = (beta0 != 0.0 ? 1.0 / beta0 : 0.0) + beta_list;
  } else if (npr == 10) {
    const double x = (pat.Glb_Par(8) + irf.Irf_Wcross) * (pat.Glb_Par(7) + irf.Irf_Xcross - 1.0 / d);
    const double n = 0.5 * tof_profiles::derfcc(x);
    const double te = pattern_zero(p) + pat.Dtt1_Eff * d;
    const double tt = pat.Glb_Par(4) + irf.Irf_Zerot - pat.Dtt2t_Eff / d + pat.Dtt1t_Eff * d;
    r.pos = n * te + (1.0 - n) * tt;
    const double a = n * (alph0 + alph1 * d) + (1.0 - n) * (par(60, irf.Alfbt[0]) - par(62, irf.Alfbt[2]) / d);
    const double b = n * (beta0 + beta1 * d) + (1.0 - n) * (par(61, irf.Alfbt[1]) - par(63, irf.Alfbt[3]) / d);
    r.alpha = a != 0.0 ? 1.0 / a : 0.0;
    r.beta = b != 0.0 ? 1.0 / b : 0.0;
  }
  r.lfac = rl::Lorentz_Factor_Tof(static_cast<float>(d), 0.5f * pat.Bank_2Theta);
}

// Energy: E0 = Dtt1 / d, widths of the constant-wavelength names in keV,
// with the Gaussian and Lorentzian terms of the resolution file's lists.
void place_energy(int p, int k, int npr, Placed& r) {
  const double e0 = cm::Patterns(p).Dtt1_Eff / r.d;
  r.pos = e0;
  const std::array<float, 6> ins = Instrumental_Terms(p, r);
  const double hg2 =
      ins[resolution_file::Irf_Gauss] + slot(p, k, 5) + slot(p, k, 34) + e0 * (slot(p, k, 4) + slot(p, k, 3) * e0);
  r.hg = hg2 > 0.0 ? std::sqrt(hg2) : 1.0e-10;
  r.fwhm = r.hg;
  if (npr == 7) {
    r.hl = std::max(0.0, slot(p, k, 15) * e0 + slot(p, k, 16) + ins[resolution_file::Irf_Lorentz]);
    float h = 0.0f, eta = 0.0f;
    rl::Tch_Width(static_cast<float>(r.hg), static_cast<float>(r.hl), h, eta);
    r.fwhm = h;
    r.eta = eta;
  }
  r.lfac = rl::Lorentz_Factor_Edx(static_cast<float>(r.d));
}

// The largest FWHM of the peak of reflection r with what the phase may add to
// the widths of its resolution (b), by the form of each scattering variable:
// the Gaussian variance grows by the strain (its Gaussian share (1 - xi)^2
// for profile 7) times tan^2 theta, d^2 or E^2 and by the Gaussian size; the
// Lorentzian width by the Lorentzian share of the strain, xi sqrt(S), times
// tan theta, d or E, the size times 1/cos theta, d^2 or 1, and LStr d. The
// Thompson-Cox-Hastings FWHM grows with either width.
double bounded_fwhm(int p, int npr, const Placed& r, const Reach_Bound& b) {
  if (!b.any) return r.fwhm;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const double M = 1.0 / (r.d * r.d);
  const double S = b.strain_grows ? microstructure::Strain_Bound(p, b.k, static_cast<float>(M)) : b.strain;
  const double Z = b.size[r.w == 2 ? 1 : 0], lorentzian = b.xi * std::sqrt(S);
  const auto tch = [](double hg, double hl) {
    float h = 0.0f, eta = 0.0f;
    rl::Tch_Width(static_cast<float>(hg), static_cast<float>(hl), h, eta);
    return std::max(static_cast<double>(h), hg);
  };
  if (pat.Uni == 1) {
    const double d = r.d, variance = r.hg + d * d * (b.gauss_size * d * d + (1.0 - b.xi) * (1.0 - b.xi) * S);
    const double gamma = r.hl + d * (b.lorentz_strain + Fwhm_Sigma * lorentzian) + d * d * Z;
    const double hg = Fwhm_Sigma * std::sqrt(variance);
    return std::max(r.fwhm, gamma > 0.001 ? tch(hg, gamma) : hg);
  }
  const double gaussian_strain = npr == 7 ? (1.0 - b.xi) * (1.0 - b.xi) * S : S;
  double hg = 0.0, hl = 0.0;
  if (pat.Uni == 2) {
    const double E = r.pos;
    hg = std::sqrt(r.hg * r.hg + gaussian_strain * E * E);
    hl = r.hl + lorentzian * E + Z;
  } else {
    const double t = 0.5 * r.pos * Degree, tan_t = std::tan(t), cos_t = std::cos(t);
    hg = std::sqrt(r.hg * r.hg + gaussian_strain * tan_t * tan_t + b.gauss_size / (cos_t * cos_t));
    hl = r.hl + lorentzian * tan_t + Z / cos_t;
  }
  return std::max(r.fwhm, npr == 7 ? tch(hg, hl) : hg);
}

// The largest shift of the peak of reflection r from where its resolution
// places it: its anisotropic shift bounded over the phase and, for 2theta,
// the displacements of the pattern and the phase.
double bounded_shift(int p, const Placed& r, const Reach_Bound& b) {
  if (!b.any) return 0.0;
  const int uni = cm::Patterns(p).Uni;
  const double M = 1.0 / (r.d * r.d);
  const double g = uni == 1 ? r.d : uni == 2 ? 1.0 / r.d : std::tan(0.5 * r.pos * Degree);
  const double shift =
      b.shifted ? microstructure::Shift_Bound(p, b.k, static_cast<float>(g), static_cast<float>(M)) : 0.0;
  return shift + (uni == 0 ? b.displacement : 0.0);
}

// The right side of the window of a time-of-flight peak, Wdt times its FWHM
// and its decay 1.386/beta, as reaches_range and the point windows take it,
// its FWHM and position widened by the bound b.
double tof_right_reach(int p, int npr, const Placed& r, const Reach_Bound& b) {
  return cm::Patterns(p).Wdt * (bounded_fwhm(p, npr, r, b) + (r.beta > 0.0 ? 1.3862944 / r.beta : 0.0)) +
         bounded_shift(p, r, b);
}

// The peak over Wdt FWHM on each side (and the exponential tails of time of
// flight), its FWHM and position widened by the bound b, reaches the range
// of the pattern.
bool reaches_range(int p, const Placed& r, int npr, const Reach_Bound& b) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const double x = full_position(p, r, npr);
  const double shift = bounded_shift(p, r, b);
  double left = pat.Wdt * bounded_fwhm(p, npr, r, b) + shift, right = left;
  if (pat.Uni == 1) {
    if (r.alpha > 0.0) left += pat.Wdt * 1.3862944 / r.alpha;
    right = tof_right_reach(p, npr, r, b);
  }
  const double lo = std::min(pat.Thmin, pat.Thmax), hi = std::max(pat.Thmin, pat.Thmax);
  return x + right >= lo && x - left <= hi;
}

// The least d-spacing of phase k whose peak reaches the end x_end of the
// range of pattern p from beyond it, by the window of its own d: a
// time-of-flight peak the first point from below, by the right side of its
// window; an energy-dispersive peak the last point from above, by Wdt times
// its FWHM. The peaks move away from x_end as d falls, their windows may grow
// faster: d is walked down from d_top in steps of 1% to d_top / 1000, and the
// least d that reaches x_end, one step lower, bounds the list; d_top / 1000
// when the windows reach x_end all the way there. *window is the window of
// the least d that reaches.
double least_reaching_d(int p, int k, int npr, double x_end, double d_top, const Reach_Bound& b, double* window) {
  constexpr double step = 0.99;
  const bool tof = cm::Patterns(p).Uni == 1;
  const double d_floor = 1.0e-3 * d_top;
  double least = d_top;
  *window = 0.0;
  for (double d = d_top; d >= d_floor; d *= step) {
    Placed r;
    r.d = d;
    if (tof)
      place_tof(p, k, npr, r);
    else
      place_energy(p, k, npr, r);
    const double x = full_position(p, r, npr);
    const double reach =
        tof ? tof_right_reach(p, npr, r, b) : cm::Patterns(p).Wdt * bounded_fwhm(p, npr, r, b) + bounded_shift(p, r, b);
    if (tof ? x + reach >= x_end : x - reach <= x_end) least = d, *window = reach;
  }
  return std::max(least * step, d_floor);
}

// The d-spacing at the full position x of pattern p (0 when none).
double d_at(int p, double x) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const double zero = pattern_zero(p), c1 = pat.Dtt1_Eff, c2 = pat.Dtt2_Eff;
  const double y = x - zero;
  if (pat.Uni == 1) {  // c2 d^2 + c1 d = y
    if (std::abs(c2) < 1.0e-12) return c1 != 0.0 ? y / c1 : 0.0;
    const double disc = c1 * c1 + 4.0 * c2 * y;
    return disc >= 0.0 ? (-c1 + std::sqrt(disc)) / (2.0 * c2) : 0.0;
  }
  // energy: c2 s^2 + c1 s = y with s = 1/d
  double s = 0.0;
  if (std::abs(c2) < 1.0e-12) {
    s = c1 != 0.0 ? y / c1 : 0.0;
  } else {
    const double disc = c1 * c1 + 4.0 * c2 * y;
    s = disc >= 0.0 ? (-c1 + std::sqrt(disc)) / (2.0 * c2) : 0.0;
  }
  return s > 0.0 ? 1.0 / s : 0.0;
}

}  // namespace

std::array<float, 6> Instrumental_Terms(int p, const Placed& r) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  if (pat.Res == 0 || pat.Int) return {};
  return resolution_file::Instrumental_Terms(p, r.w, static_cast<float>(pat.Uni == 1 ? r.d : r.pos), pat.Uni == 0);
}

Reach_Bound Phase_Reach_Bound(int p, int k) {
  namespace ms = microstructure;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const cm::Phase_Type& ph = cm::Phases(k);
  Reach_Bound b;
  b.k = k;
  b.strain_grows = ph.Str == 0 && ph.Strain_Model == 9;
  b.strain = b.strain_grows ? 0.0 : ms::Strain_Bound(p, k, 1.0f);
  b.size[0] = ms::Size_Bound(p, k, 1);
  b.size[1] = ms::Size_Bound(p, k, 2);
  b.xi = std::abs(slot(p, k, 33));
  b.gauss_size = std::max(0.0, slot(p, k, 34));
  if (pat.Uni == 1) b.lorentz_strain = std::max(0.0, slot(p, k, 49));
  if (pat.Uni == 0)
    b.displacement = std::abs(pat.Glb_Par(2) + slot(p, k, 96)) + std::abs(pat.Glb_Par(3) + slot(p, k, 97)) +
                     std::abs(slot(p, k, 95));
  b.shifted = ph.ModS != 0;
  b.any = b.strain_grows || b.strain > 0.0 || b.size[0] > 0.0 || b.size[1] > 0.0 || b.gauss_size > 0.0 ||
          b.lorentz_strain > 0.0 || b.displacement > 0.0 || b.shifted;
  return b;
}

bool Place_Reflection(int p, int k, const Metric& m, Placed& r, const Reach_Bound* bound) {
  const vec3<double> H = Scattering_Vector(k, r.h, r.ivk);
  const double inv_d2 = m.inverse_d2(H);
  if (!(inv_d2 > 0.0)) return false;
  r.d = 1.0 / std::sqrt(inv_d2);
  const int npr = profile_of(p, k);
  switch (cm::Patterns(p).Uni) {
    case 1: place_tof(p, k, npr, r); break;
    case 2: place_energy(p, k, npr, r); break;
    default:
      if (!place_2theta(p, k, inv_d2, npr, r)) return false;
  }
  return reaches_range(p, r, npr, bound != nullptr ? *bound : Reach_Bound{});
}

int Wavelength_Count(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  return pat.Uni == 0 && pat.Lambda_Ratio(2) > 1.0e-6f && pat.Lambda(2) > 0.0f &&
                 std::abs(pat.Lambda(2) - pat.Lambda(1)) > 1.0e-6f
             ? 2
             : 1;
}

void S_Range(int p, int k, double& smin, double& smax, std::string* reach, double* own) {
  if (own != nullptr) *own = 0.0;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const double lo = std::min(pat.Thmin, pat.Thmax), hi = std::max(pat.Thmin, pat.Thmax);
  const int npr = profile_of(p, k);
  const Reach_Bound bound = Phase_Reach_Bound(p, k);
  // the generation margin at the d-spacing d of a constant-wavelength
  // reflection: twice Wdt times its FWHM and its shift, widened by the bound
  auto margin_at = [&](double d, int w) {
    Placed r;
    r.w = w;
    r.d = d;
    const double lambda = pat.Lambda(w), s = 0.5 * lambda / d;
    if (!(s > 0.0 && s < 1.0)) return 0.0;
    place_2theta(p, k, 1.0 / (d * d), npr, r);
    return 2.0 * pat.Wdt * bounded_fwhm(p, npr, r, bound) + 2.0 * bounded_shift(p, r, bound);
  };
  smin = 1.0e30;
  smax = 0.0;
  for (int w = 1; w <= Wavelength_Count(p); ++w) {
    if (pat.Uni == 0) {
      const double zero = pat.Glb_Par(1), lambda = pat.Lambda(w);
      if (!(lambda > 0.0)) continue;
      auto s_of = [&](double two_theta) {
        return std::sin(0.5 * std::clamp(two_theta, 0.0, 180.0) * Degree) / lambda;
      };
      const double t_hi = std::min(180.0, hi - zero), t_lo = std::max(0.0, lo - zero);
      const double d_hi = 0.5 / std::max(s_of(t_hi), 1.0e-6), d_lo = 0.5 / std::max(s_of(t_lo), 1.0e-6);
      double reach_hi = t_hi + margin_at(d_hi, w), reach_lo = t_lo - margin_at(d_lo, w);
      // What the phase adds to the widths grows toward 180 degrees (a size
      // as 1/cos theta, a strain as tan theta) and may be larger at 0 than at
      // the first angle: the peaks beyond either end that those terms, bounded
      // at each peak's own angle, bring back into it with the resolution's
      // widths at the end are taken, as far as the farthest of them and one
      // step of the walk beyond.
      if (bound.any) {
        const auto walk_margin = [&](double d_end, double x) {
          Placed r;
          r.w = w;
          place_2theta(p, k, 1.0 / (d_end * d_end), npr, r);
          r.pos = x;
          r.d = 0.5 * lambda / std::max(std::sin(0.5 * x * Degree), 1.0e-6);
          return 2.0 * pat.Wdt * bounded_fwhm(p, npr, r, bound) + 2.0 * bounded_shift(p, r, bound);
        };
        constexpr double walk = 0.25;
        for (double x = t_hi + walk; x < 180.0 && reach_hi < 180.0; x += walk)
          if (x - walk_margin(d_hi, x) <= t_hi) reach_hi = std::max(reach_hi, x + walk);
        for (double x = t_lo - walk; x > 0.0 && reach_lo > 0.0; x -= walk)
          if (x + walk_margin(d_lo, x) >= t_lo) reach_lo = std::min(reach_lo, x - walk);
      }
      smax = std::max(smax, s_of(reach_hi));
      smin = std::min(smin, s_of(reach_lo));
    } else {
      // The peaks of the d-spacings beyond the range's largest (its first
      // energies, its last times) are few: all are taken, those whose windows
      // reach the range kept. The smallest d-spacings are bounded by the
      // peaks that reach the range by their own windows: from below the
      // first time of flight, from above the last energy.
      smin = 0.0;
      const double d_last = d_at(p, hi);
      const double d_own = d_at(p, pat.Uni == 1 ? lo : hi);
      if (own != nullptr && d_own > 0.0) *own = std::max(*own, 0.5 / d_own);
      if (d_last > 0.0) {
        double window = 0.0;
        const bool tof = pat.Uni == 1;
        const double d = least_reaching_d(p, k, npr, tof ? lo : hi, d_last, bound, &window);
        smax = std::max(smax, 0.5 / d);
        const char* const layout = "(a,f10.5,a,f12.3,a,f12.3,a)";
        const char* const lead = " => The peaks of d-spacings down to";
        // a value wider than its field is written whole, a blank before it
        if (reach != nullptr)
          *reach = tof ? runtime_format::format_line_apart(layout, lead, d, " A reach TOF-min", lo,
                                                           ": Wdt times their FWHM and decay 1.386/beta is", window,
                                                           " microseconds")
                       : runtime_format::format_line_apart(layout, lead, d, " A reach Emax", hi,
                                                           ": Wdt times their FWHM is", window, " keV");
      }
    }
  }
  if (smin > smax) smin = smax = 0.0;
}

}  // namespace reflections_internal

float reflection_lists::Intensity_Factor(int p, int k, int w, float d) {
  const control_model::Pattern_Type& pat = control_model::Patterns(p);
  switch (pat.Uni) {
    case 1: return Lorentz_Factor_Tof(d, 0.5f * pat.Bank_2Theta);
    case 2: return Lorentz_Factor_Edx(d);
    default: {
      const double sin_t = 0.5 * pat.Lambda(w) / static_cast<double>(d);
      if (!(d > 0.0f && sin_t > 0.0 && sin_t < 1.0)) return 0.0f;
      const double theta = std::asin(sin_t) / reflections_internal::Degree;
      return reflections_internal::two_theta_factor(p, k, static_cast<float>(theta));
    }
  }
}
