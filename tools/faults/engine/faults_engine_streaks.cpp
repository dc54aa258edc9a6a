// The intensity along one streak (h, k) as a sequence of steps in l, its
// convolution with the angle-dependent pseudo-Voigt of the instrument, and
// the interactive integration of intervals of l.
#include <cmath>
#include <string>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace faults_engine {

using detail::say;
using runtime_format::list_directed;

namespace {

// The normalised pseudo-Voigt of width par(1) and mixing par(2) at x.
float pseudo_voigt(float x, const latx::barray1<float>& par) {
  const float H = par(1), eta = par(2);
  const float r = x * x / (H * H);
  // Both parts fall to half their peak at x = H/2, where r is 0.25, so H is the full width at half
  // maximum for any mixing. H must not be zero.
  return (1.0f - eta) * (0.9394373f / H) * std::exp(-2.7725887f * r) + eta * (0.6366197f / H) / (1.0f + 4.0f * r);
}

// The X-ray polarisation factor of a step whose middle has 1/d^2 = s2.
double step_polarisation(double s2) { return radiation_kind == X_RAY ? detail::polarisation(s2) : 1.0; }

// The convolution with the parameters of the record and the 2-theta values tth.
void convolve(const float* tth, double* out, const tch_parameters& par) {
  // out is cleared before raw_spectrum is read, so the two must not be the same array.
  for (int i = 0; i < n_points; ++i) out[i] = 0.0;
  const float Cg = static_cast<float>(4.0 * std::log(2.0) * lambda * lambda * rad2deg * rad2deg / (pi * par.dg * par.dg));
  const float Cl = static_cast<float>(2.0 * lambda * rad2deg / (pi * par.dl));
  const float step = static_cast<float>(2.0 * d_theta * rad2deg);
  // The distance in 2-theta between the two wavelengths, still to be multiplied by tan(theta) of
  // each source point.
  const float delta0 = static_cast<float>(2.0 * rad2deg * static_cast<float>(std::abs(lambda2 - lambda)) / lambda);
  const float u = static_cast<float>(par.u), v = static_cast<float>(par.v), w = static_cast<float>(par.w);
  const float x_term = static_cast<float>(par.x);
  for (int src = 1; src <= n_points; ++src) {
    const double theta = tth[src - 1] * 0.5 * deg2rad;
    const float c = static_cast<float>(std::cos(theta));
    const float t = static_cast<float>(std::tan(theta));
    // The clamp keeps the root real where the u, v, w polynomial turns negative at some angle.
    const float HG = std::sqrt(std::max(0.0f, (u * t + v) * t + w + Cg / (c * c)));
    const float HL = x_term * t + Cl / c;
    // The combined width is a fifth root: with HL = 0 it reduces to HG, with HG = 0 to HL. The two
    // must not both be zero, as H divides next.
    const float H = std::pow(std::abs(std::pow(HG, 5.0f) + 2.69269f * std::pow(HG, 4.0f) * HL +
                                      2.42843f * std::pow(HG, 3.0f) * HL * HL + 4.47163f * HG * HG * std::pow(HL, 3.0f) +
                                      0.07842f * HG * std::pow(HL, 4.0f) + std::pow(HL, 5.0f)),
                             0.2f);
    const float q = HL / H;
    // The mixing follows the Lorentzian share: q = 0 gives 0, raised to 1e-6 below, and q = 1
    // gives 1 because the three coefficients add up to 1.
    float eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
    if (eta < 1.0e-6f) eta = 1.0e-6f;
    // These are shared values, so after the loop they describe the last source point.
    pv_par(1) = H;
    pv_par(2) = eta;
    pv_hg = HG;
    pv_hl = HL;
    const double intensity = raw_spectrum(src);
    // Each source point spreads over the whole pattern without a cut-off, so the cost grows with
    // the square of n_points.
    for (int i = 1; i <= n_points; ++i) {
      const float x = tth[i - 1] - tth[src - 1];
      const float P = pseudo_voigt(x, pv_par);
      if (lambda2 == 0.0)
        out[i - 1] += P * intensity;
      else
        out[i - 1] += static_cast<float>(P * step + pseudo_voigt(x - delta0 * t, pv_par) * step * ratio) * intensity;
    }
  }
}

// The error line of a scan that stops at l.
void scan_error(double l) { say(list_directed(" => ERROR encountered in streak integration at l = ", l)); }

}  // namespace

// Takes the streak and its limits from shared state and leaves the intensities in raw_spectrum and
// the angles in streak_tth, both from index 1.
void SCAN_STREAK(integrator fn, std::string_view outfile, bool& ok) {
  const int h = h_streak, k = k_streak;
  const double l0 = l0_streak, l1 = l1_streak;
  double dl = dl_streak;
  if (l0 == l1) {
    say(" => Illegal input: l0 equals l1");
    scan_error(l0);
    ok = false;
    return;
  }
  if (dl == 0.0) {
    say(" => Illegal zero value of dl entered");
    // The default gives 500 steps: from 0 to 1 that is 0.002 and 501 points. The sign corrections
    // in the other branches make dl point from l0 to l1, which the point count relies on.
    dl = (l1 - l0) / 500.0;
    say(list_directed(" => A value of ", dl, " is assumed"));
  } else if (l1 > l0 && dl < 0.0) {
    say(" => l1 is greater than l0. +ve dl assumed");
    dl = -dl;
  } else if (l1 < l0 && dl > 0.0) {
    say(" => l0 is greater than l1. -ve dl assumed");
    dl = -dl;
  }
  dl_streak = dl;  // the step of the scan, which the streak's file gives
  if (h == 0 && k == 0 && l0 * l1 <= 0.0 && radiation_kind == ELECTRON) {
    say(" => Cannot scan the origin with electron radiation");
    say(" => Origin will be skipped.");
  }
  // Beyond 4 / lambda^2 the sine of theta would exceed 1. This is a warning only; the scan goes
  // on, and the angle is limited to 180 degrees when it is stored.
  for (const double l_end : {l0, l1})
    if (detail::q2(h, k, l_end) > 4.0 / (lambda * lambda))
      say(list_directed(h, k, l_end, " exceeds 180 degree scattering angle!"));
  // h and k are fixed along the streak, so the phases are set once, ahead of the first call of fn.
  ATOM_HK_PHASES(h, k);
  HK_TRANSITION_PHASES(h, k);
  // Counts both ends: l from 0 to 1 in steps of 0.01 gives 101 points. The limit below is tested
  // before the arrays are written.
  const int n = detail::nint((l1 - l0) / dl + 1.0);
  if (n > max_spectrum) {
    say(" => ERROR: the streak would have more than 200001 points");
    ok = false;
    return;
  }
  // Aims at about twenty progress lines: 100 steps report at every fifth point. Very short scans
  // fall back to every tenth, which also keeps the modulus below from dividing by zero.
  int report = detail::nint((l1 - l0) / (20.0 * dl));
  if (report < 1) report = 10;
  for (int p = 1; p <= n; ++p) {
    // Computed from the index rather than accumulated, so rounding errors do not build up along
    // the scan.
    const double l = l0 + (p - 1) * dl;
    if (p % report == 0) say(list_directed(" => Reached l = ", l));
    // dl may be negative, so the limits are sorted for the integrator. Point p covers the step
    // that starts at l, and the last one reaches dl past l1.
    double I = fn(h, k, std::min(l, l + dl), std::max(l, l + dl), ok);
    if (!ok) {
      scan_error(l);
      return;
    }
    // Angle and polarisation are taken at the middle of the step, not at its start.
    const double s2 = detail::q2(h, k, l + 0.5 * dl);
    const double theta = std::asin(std::min(1.0, 0.5 * lambda * std::sqrt(s2)));
    I *= step_polarisation(s2);
    raw_spectrum(p) = I;
    streak_tth(p) = static_cast<float>(2.0 * theta * rad2deg);
  }
  if (runtime_units::unit_opened(streak_unit) && runtime_units::close(streak_unit) > 0)
    say(" => Unable to close streak data file '" + detail::first_word(outfile) + "'");
}

// The scan must come first: it fills the angles and the raw intensities that the convolution
// reads.
void CALC_POWDER_PROFILE(std::string_view, std::string_view outfile, bool& ok) {
  say("");
  SCAN_STREAK(adapt_quad == 1 ? AGLQ16 : GLQ16, outfile, ok);
  convolve(streak_tth.data(), broadened_spectrum.data(), {prof_u, prof_v, prof_w, prof_x, prof_dg, prof_dl});
}

// tth and out are plain zero-based arrays of at least n_points elements, with tth in degrees.
void TCH_CONVOLVE(const float* tth, double* out, const tch_parameters& par) { convolve(tth, out, par); }

void INTEGRATE_INTERVAL(integrator fn, bool& ok) {
  int h = 0, k = 0;
  double l0 = 0.0, l1 = 0.0;
  for (;;) {
    runtime_units::write_no_advance(screen_unit, " Enter h, k, l0, l1: ");
    const int ios = runtime_io::read_list(input_unit, h, k, l0, l1);
    // End of input clears ok, whereas unreadable or rejected values just prompt again.
    if (ios == runtime_iostat::iostat_end) {
      ok = false;
      return;
    }
    if (ios != runtime_iostat::iostat_ok) continue;
    if (l1 == l0) {
      say(" Illegal input: l1 equals l0");
      continue;
    }
    if (h == 0 && k == 0 && radiation_kind == ELECTRON && l0 * l1 <= 0.0) {
      say(" Cannot integrate across the origin for electron radiation");
      say(" Re-enter. . . ");
      continue;
    }
    bool beyond = false;
    for (const double l_end : {l0, l1})
      if (detail::q2(h, k, l_end) > 4.0 / (lambda * lambda)) {
        say(list_directed(h, k, l_end, " exceeds 180 degree scattering angle!"));
        beyond = true;
      }
    if (!beyond) break;
  }
  if (l0 > l1) std::swap(l0, l1);
  struct pass {
    int h, k;
    double la, lb;
  };
  pass passes[2];
  int n_passes = 0;
  // Negative l is replaced by the inverted point (-h, -k, -l), so passes run upward from l >= 0,
  // where theta rises with l. The interval -0.5 to 1 becomes (-h, -k) from 0 to 0.5 and (h, k)
  // from 0 to 1.
  if (l1 <= 0.0) {
    passes[n_passes++] = {-h, -k, -l1, -l0};
  } else if (l0 < 0.0) {
    passes[n_passes++] = {-h, -k, 0.0, -l0};
    passes[n_passes++] = {h, k, 0.0, l1};
  } else {
    passes[n_passes++] = {h, k, l0, l1};
  }
  const double delta = 0.001 * deg2rad;
  double sum = 0.0;
  for (int q = 0; q < n_passes; ++q) {
    const pass& p = passes[q];
    // Repeated for each pass, because the inverted pass has other signs of h and k.
    ATOM_HK_PHASES(p.h, p.k);
    HK_TRANSITION_PHASES(p.h, p.k);
    const double theta_a = std::asin(std::min(1.0, 0.5 * lambda * std::sqrt(detail::q2(p.h, p.k, p.la))));
    const double theta_b = std::asin(std::min(1.0, 0.5 * lambda * std::sqrt(detail::q2(p.h, p.k, p.lb))));
    // Rounding may give one step too many: a span of 2.7 delta yields 4. The third step then
    // already ends at p.lb, and the fourth has no length and starts and ends there.
    const int m = detail::nint((theta_b - 1.0e-14 - theta_a) / delta + 1.0);
    double lower = p.la;
    for (int s = 0; s < m; ++s) {
      const double theta_s = theta_a + s * delta;
      const double width = std::min(delta, theta_b - theta_s);
      // The last steps end at the end of the pass exactly.
      const double upper = width < delta ? p.lb : std::max(lower, detail::l_of_theta(p.h, p.k, theta_s + width));
      double I = fn(p.h, p.k, lower, std::max(lower, upper), ok);
      if (!ok) return;
      if (radiation_kind == X_RAY) {
        // 2 * theta_s + width is the scattering angle at the middle of the step.
        const double c = std::cos(2.0 * theta_s + width);
        I *= 0.5 * (1.0 + c * c);
      }
      sum += I;
      lower = std::max(lower, upper);
    }
  }
  say(list_directed("Integrated intensity = ", sum));
}

void INTEGRATE_INTERVALS(bool& ok) {
  for (;;) {
    int adaptive = 0;
    for (;;) {
      say("");
      say(" INTEGRATING INTENSITY IN AN INTERVAL ALONG l. . .");
      runtime_units::write_no_advance(screen_unit, " Enter 1 for adaptive quadrature.");
      const int ios = runtime_io::read_list(input_unit, adaptive);
      // End of input at this menu is a normal way out and leaves ok as it was.
      if (ios == runtime_iostat::iostat_end) return;
      if (ios == runtime_iostat::iostat_ok) break;
    }
    // Any number other than 1 selects the fixed quadrature GLQ16.
    INTEGRATE_INTERVAL(adaptive == 1 ? AGLQ16 : GLQ16, ok);
    if (!ok) return;
    int again = 0;
    for (;;) {
      runtime_units::write_no_advance(screen_unit, " Enter 1 to integrate another interval.");
      const int ios = runtime_io::read_list(input_unit, again);
      if (ios == runtime_iostat::iostat_end) return;
      if (ios == runtime_iostat::iostat_ok) break;
    }
    if (again != 1) return;
  }
}

}  // namespace faults_engine
