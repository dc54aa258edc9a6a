// Instrumental broadening of the powder pattern: a Gaussian or a Lorentzian
// of constant width, or the Thompson-Cox-Hastings pseudo-Voigt whose width
// varies with angle, with an optional second wavelength; optionally started
// past the huge intensity near the origin.
#include <cmath>
#include <vector>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "runtime_format.h"

namespace faults_engine {

using detail::say;
using runtime_format::list_directed;

namespace {

// The 2-theta step in degrees.
double step_deg() { return 2.0 * d_theta * rad2deg; }

// Resets a cut-off outside [0, th2_max) to 0 with the routine's message.
void check_cut_off(double& cut_off, const char* name) {
  if (cut_off < 0.0 || cut_off >= th2_max) {
    say(list_directed(name, cut_off, " is out of bounds. Angle reset to zero."));
    cut_off = 0.0;
  }
}

// exp(x) in single precision; below -104 it is 0 in single precision, which is given without the
// slow underflow path of the library.
inline float gauss(float x) { return x < -104.0f ? 0.0f : std::exp(x); }

int cut_index(double cut_off) { return static_cast<int>(cut_off * 0.5 / d_theta); }

// raw_spectrum(p) where first <= p <= n_points, else 0.
double raw_in(int p, int first) { return p >= first && p <= n_points ? raw_spectrum(p) : 0.0; }

}  // namespace

// A broadening that fails leaves a spectrum without it (all zero the first
// time): the spectrum is then no result, and ok becomes false, in this call
// and in every later one of the run.
void GOSPEC(std::string_view infile, std::string_view, bool& ok) {
  // A refinement step that leaves the raw spectrum unchanged skips GETSPC and broadens the stored
  // raw_spectrum again. ok is then not set here, so the value the caller passes in decides whether
  // the call goes on.
  if (recalc_spectrum == 1 || n_evaluations == 0) ok = GETSPC(AGLQ16, infile);
  if (!ok) return;
  double cut_off = 0.0;
  // The search counts points from the start of the range, so it is made only when the range starts
  // at zero. Otherwise cut_off stays 0.
  if (th2_min == 0.0 && ignore_origin) ok = FIND_FIRST_MINIMUM(cut_off);
  // The broadening routines return nothing; they report failure by setting broadening_type to
  // NONE. Keeping the type asked for is what tells a failure from a run without broadening.
  const int asked = broadening_type;
  switch (broadening_type) {
    case GAUSS: GAUSSN(cut_off); break;
    case LORENTZ: LORNZN(cut_off); break;
    case PS_VGT:
    case PV_GSS:
    case PV_LRN: PV(cut_off); break;
    case NONE: break;
    default:
      say(" Instrumental broadening type is undefined in GOSPEC.");
      // broadening_type keeps its unknown value here, so the comparison after the switch would not
      // notice this case.
      broadening_failed = true;
      break;
  }
  if (asked != NONE && broadening_type == NONE) broadening_failed = true;
  // After a failure the type is NONE, so a later call skips the switch without complaint. Only
  // this lasting flag still makes that call fail.
  if (broadening_failed) ok = false;
}

bool FIND_FIRST_MINIMUM(double& cut_off) {
  const int n_high = static_cast<int>(0.5 * (th2_max - th2_min) / d_theta) + 1;
  // The loop stops one point early because it reads i + 1. The rise must be strict: for 9, 5, 3, 4
  // the test fails at i = 2 and holds at i = 3.
  for (int i = 2; i <= n_high - 1; ++i)
    if (raw_spectrum(i) < raw_spectrum(i + 1)) {
      cut_off = i * d_theta;
      return true;
    }
  say(" No peaks were found in spectrum.");
  // Finding no rise is not a failure: cut_off keeps the caller's value, and the broadening goes
  // ahead.
  return true;
}

void GAUSSN(double& cut_off) {
  if (fwhm <= 0.0) {
    say(list_directed("Illegal FWHM ", fwhm, " in GAUSSN."));
    say(" => Gaussian instrumental broadening not added");
    broadening_type = NONE;
    return;
  }
  check_cut_off(cut_off, "GAUSSN: Cut-off angle ");
  const int i_cut = cut_index(cut_off);
  const double delta = step_deg();
  // Converts full width at half maximum to standard deviation. With fwhm 0.1 and a step of 0.02
  // degrees, sigma is about 0.0425 and norm about 0.188; the step in norm makes the weights sum to
  // about 1, which keeps the peak area.
  const double sigma = fwhm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
  const double norm = delta / (std::sqrt(two_pi) * sigma);
  const double a = 0.5 * (delta / sigma) * (delta / sigma);
  for (int i = 1; i <= n_points; ++i) broadened_spectrum(i) = 0.0;
  // At 40 sigma the factor is exp(-800), which is zero in double precision, so longer sums would
  // add nothing. In the example above m is 85.
  const int m = std::min(detail::nint(40.0 * sigma / delta), n_points);
  if (m < 0) return;
  std::vector<double> weight(static_cast<std::size_t>(m) + 1);
  for (int k = 1; k <= m; ++k) weight[k] = norm * std::exp(-k * k * a);
  const int first = i_cut + 2;
  for (int i = first; i <= n_points; ++i) {
    double b = norm * raw_spectrum(i);
    // Neighbours before first or beyond n_points count as zero and the weights are not rescaled,
    // so intensity falls off near both ends.
    for (int k = 1; k <= m; ++k) b += weight[k] * (raw_in(i - k, first) + raw_in(i + k, first));
    broadened_spectrum(i) = b;
  }
}

void LORNZN(double& cut_off) {
  if (fwhm <= 0.0) {
    say(list_directed("Illegal FWHM ", fwhm, " in LORNZN()"));
    say(" Lorentzian instrumental broadening not added");
    broadening_type = NONE;
    return;
  }
  check_cut_off(cut_off, "LORNZN: Cut-off angle ");
  const int i_cut = cut_index(cut_off);
  const double delta = step_deg();
  const double norm = 2.0 * delta / (pi * fwhm);
  // The weight halves where k steps equal half of fwhm: with fwhm 0.1 and step 0.02, g is 0.16 and
  // 1 + g k k reaches 2 at k = 2.5.
  const double g = (2.0 * delta / fwhm) * (2.0 * delta / fwhm);
  for (int i = 1; i <= n_points; ++i) broadened_spectrum(i) = 0.0;
  std::vector<double> weight(static_cast<std::size_t>(n_points) + 1);
  // Lorentzian tails fall only as 1/k^2, so the weights cover the whole spectrum and the cost
  // grows as n_points squared.
  for (int k = 1; k <= n_points; ++k) weight[k] = norm / (1.0 + g * k * k);
  const int first = i_cut + 2;
  for (int i = first; i <= n_points; ++i) {
    double b = norm * raw_spectrum(i);
    for (int k = 1; k <= n_points; ++k) b += weight[k] * (raw_in(i - k, first) + raw_in(i + k, first));
    broadened_spectrum(i) = b;
  }
}

void PV(double& cut_off) {
  if (prof_u == 0.0 && prof_v == 0.0 && prof_w == 0.0) {
    say("   pseudo-Voigt parameters are zero in PV()");
    say("   pseudo-Voigt instrumental broadening not added");
    broadening_type = NONE;
    return;
  }
  // Tests the mixing value found on entry, which may be the one left by the previous call. The
  // loop derives its own eta for each point.
  if (pv_mix < 0.0f || pv_mix > 1.0f) {
    say("   Illegal pseudo-Voigt gamma value in PV()");
    say("   pseudo-Voigt instrumental broadening not added");
    broadening_type = NONE;
    return;
  }
  check_cut_off(cut_off, "  PV: Cut-off angle ");
  const int j0 = cut_index(cut_off) + 1;
  for (int i = 1; i <= n_points; ++i) broadened_spectrum(i) = 0.0;
  const float ln2 = static_cast<float>(std::log(2.0));
  const float fpi = static_cast<float>(pi);
  const float frad = static_cast<float>(rad2deg);
  const float flambda = static_cast<float>(lambda);
  const float Cg = 4.0f * ln2 * flambda * flambda * frad * frad / (fpi * prof_dg * prof_dg);
  const float Cl = 2.0f * flambda * frad / fpi;
  // Separation of the two wavelengths in degrees of 2-theta, still to be multiplied by tan(theta).
  // For 1.5406 and 1.5444 it is about 0.283, so 0.141 where the tangent is 0.5.
  const float delta0 = static_cast<float>(2.0 * std::abs(lambda2 - lambda) * rad2deg / lambda);
  const float delta = static_cast<float>(step_deg());
  const float gauss_norm = std::sqrt(4.0f * ln2 / fpi);
  const float u = static_cast<float>(prof_u), v = static_cast<float>(prof_v), w = static_cast<float>(prof_w);
  float eta = 0.0f;
  for (int j = j0; j <= n_points; ++j) {
    const double theta = j * d_theta + th2_min * 0.5;
    const float t = static_cast<float>(std::tan(theta));
    const float c = static_cast<float>(std::cos(theta));
    const float hg2 = (u * t + v) * t + w + Cg / (c * c);
    // The clamp keeps the root real; the sign of hg2 itself is tested below.
    const float HG = std::sqrt(std::max(hg2, 0.0f));
    const float HL = prof_x * t + Cl / (prof_dl * c);
    const float H5 = std::pow(HG, 5.0f) + 2.69269f * std::pow(HG, 4.0f) * HL + 2.42843f * std::pow(HG, 3.0f) * HL * HL +
                     4.47163f * HG * HG * std::pow(HL, 3.0f) + 0.07842f * HG * std::pow(HL, 4.0f) + std::pow(HL, 5.0f);
    // With HL zero H reduces to HG, and with HG zero to HL. Likewise eta runs from about 0 for a
    // pure Gaussian to 1 for a pure Lorentzian; q = 0.5 gives about 0.578.
    const float H = std::pow(H5, 0.2f);
    const float q = HL / H;
    eta = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
    if (eta < 1.0e-6f) eta = 1.0e-6f;
    // The negated comparison also catches a NaN width, which a negative H5 produces. Points
    // already spread stay in broadened_spectrum.
    if (hg2 < 0.0f || !(H * H > 0.0f)) {
      pv_mix = eta;
      say(list_directed(" ERROR: pseudo-Voigt spread function is complex at theta = ", j * d_theta));
      say("   u, v, w parameters are illegal.");
      say("   pseudo-Voigt instrumental broadening not added");
      broadening_type = NONE;
      return;
    }
    const float aG = (1.0f - eta) * gauss_norm * delta / H;
    const float aL = (2.0f * eta / fpi) * delta / H;
    const float s = (delta / H) * (delta / H);
    const float r = static_cast<float>(raw_spectrum(j));
    // Skipped only after the width test, so an illegal width is reported even where the intensity
    // is zero.
    if (r == 0.0f) continue;
    // Each raw point is spread outward with the width at its own angle, whereas GAUSSN and LORNZN
    // gather neighbours into each output point.
    for (int i = j0; i <= n_points; ++i) {
      const float k = static_cast<float>(i - j);
      const float P = aG * gauss(-4.0f * ln2 * s * k * k) + aL / (1.0f + 4.0f * s * k * k);
      if (lambda2 == 0.0) {
        broadened_spectrum(i) += static_cast<float>(P * r);
      } else {
        // The second line peaks where k * delta equals delta0 * t, above the first in angle. It is
        // added with weight ratio and no rescaling, so the total area grows by the factor 1 +
        // ratio.
        const float u2 = (k * delta - delta0 * t) / H;
        const float P2 = aG * gauss(-4.0f * ln2 * u2 * u2) + aL / (1.0f + 4.0f * u2 * u2);
        const float first = P * r, second = P2 * r;
        broadened_spectrum(i) += static_cast<float>(first + static_cast<float>(ratio) * second);
      }
    }
  }
  pv_mix = eta;
}

void WRITE_SPECTRUM(std::string_view outfile) {
  say(" Writing spectrum data to file '" + detail::first_word(outfile) + "'. . .");
  say(" Spectrum written.");
  say("");
}

}  // namespace faults_engine
