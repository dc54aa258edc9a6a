// Corrections of one Laue observation and the Laue intensity passes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "control_model.h"
#include "extinction.h"
#include "latx_math_general.h"
#include "laue_intensities.h"
#include "lsq_state.h"
#include "reflection_lists.h"
#include "reflection_threads.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "sxtal_intensities.h"
#include "sxtal_internal.h"
#include "work_arrays.h"

namespace laue_intensities {

namespace cm = control_model;
namespace wa = work_arrays;
namespace rd = run_dimensions;
namespace si = sxtal_intensities;

namespace {

// t_n(lambda) = cos(n arccos x) - cos(n arccos x0) over the pattern's window.
float chebychev_term(int p, float lambda, int n) {
  const cm::Pattern_Input_Type& in = cm::Pattern_Inputs(p);
  const float m = 0.5f * (in.Lambda_min + in.Lambda_max), w = in.Lambda_max - in.Lambda_min;
  // An empty window makes each term 0, which leaves a Chebychev flux at exp(0) = 1.
  if (w <= 0.0f) return 0.0f;
  // The clamp keeps acos defined, so a wavelength outside the window takes the value at its edge.
  // For a window from 1 to 3, lambda 2.5 gives x = 0.5 and Lambda_norm 2 gives x0 = 0; then t_2 =
  // cos 120 - cos 180 = -0.5 + 1 = 0.5.
  const float x = std::clamp(2.0f * (lambda - m) / w, -1.0f, 1.0f);
  const float x0 = std::clamp(2.0f * (in.Lambda_norm - m) / w, -1.0f, 1.0f);
  return std::cos(float(n) * std::acos(x)) - std::cos(float(n) * std::acos(x0));
}

// Overwrites the entry and does not add to it. Number 0, an unrefined parameter, and numbers
// beyond DERIV are ignored, so callers pass their parameter numbers unchecked.
void set_deriv(int n, float value) {
  if (n > 0 && n <= wa::DERIV.extent(1)) wa::DERIV(n) = value;
}

// Just records the text and the flag; the passes put the message out once at their end. A later
// reflection replaces the text of an earlier one.
void extinction_warning(const vec3<float>& H) {
  std::string text = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " +
                     runtime_format::format_line("(3F8.3)", H[0], H[1], H[2]) + "  Check cell parameters !!!";
  text.resize(extinction::Warning_Width, ' ');
  extinction::Extinction_Warning_Text = text;
  extinction::Extinction_Warning = true;
}

}  // namespace

// The exponential keeps the flux positive whatever the coefficients, and it is 1 at Lambda_norm,
// where the terms vanish. c and D count from 0, so c[0] belongs to t_1.
void Incident_Spectrum_Chebychev(int p, float lambda, int n, const float* c, float& flux, float* D) {
  float sum = 0.0f;
  for (int i = 1; i <= n; ++i) sum += c[i - 1] * chebychev_term(p, lambda, i);
  flux = std::exp(-sum);
  if (D)
    for (int i = 1; i <= n; ++i) D[i - 1] = -flux * chebychev_term(p, lambda, i);
}

void Efficiency_Chebychev_Sum(int p, float lambda, int n, const float* e, float& S, float* T) {
  S = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float t = chebychev_term(p, lambda, i);
    S += e[i - 1] * t;
    if (T) T[i - 1] = t;
  }
}

// The flux at knot i is parameter 40 + i. Outside the knots, or with fewer than two, found stays
// false and flux 1. num1 and num2 are the parameter numbers of the two neighbouring knots, and a
// knot that is not refined gets weight 0.
void Incident_Spectrum_Interpolate(int p, float lambda, float& flux, int& num1, float& w1, int& num2, float& w2,
                                   bool& found) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const auto& Spectrum_Lambda = pat.Bck_Pos;  // the histogram's wavelengths share the background-point column
  const auto& NUM_GLB = pat.Glb_Lcode;
  const int n = cm::Pattern_Inputs(p).Inc_Spect;
  flux = 1.0f;
  num1 = num2 = 0;
  w1 = w2 = 0.0f;
  found = false;
  if (n < 2 || lambda < Spectrum_Lambda(1) || lambda > Spectrum_Lambda(n)) return;
  const std::span<const float> x(&Spectrum_Lambda(1), static_cast<std::size_t>(n));
  // Limiting the index to n - 1 lets a wavelength equal to the last knot use the last interval,
  // with v = 1.
  const int i = std::clamp(latx_math_general::locate_r(x, n, lambda), 1, n - 1);
  // Fraction of the interval already passed: between knots at 1.0 and 1.2, lambda 1.05 gives v =
  // 0.25 and the weights 0.75 and 0.25.
  const float v = (lambda - Spectrum_Lambda(i)) / (Spectrum_Lambda(i + 1) - Spectrum_Lambda(i));
  flux = pat.Glb_Par(40 + i) + (pat.Glb_Par(41 + i) - pat.Glb_Par(40 + i)) * v;
  num1 = NUM_GLB(40 + i);
  num2 = NUM_GLB(41 + i);
  w1 = num1 != 0 ? 1.0f - v : 0.0f;
  w2 = num2 != 0 ? v : 0.0f;
  found = true;
}

// Builds CORR as the product base, extinction, flux and efficiency. The derivatives written to
// DERIV are relative, d ln CORR / dp, so factors of the product do not mix and the caller
// multiplies by the intensity just once. DERIV must already hold the relative derivatives of F2,
// since entries are set here without clearing the others.
void Laue_Corrections(int p, int f, int Iph, const vec3<float>& H, float s, float lambda, float F2, int j) {
  const cm::Pattern_Input_Type& in = cm::Pattern_Inputs(p);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const auto& NUM_GLB = pat.Glb_Lcode;
  const cm::Phase_Type& ph = cm::Phases(Iph);
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(Iph, p);
  // Takes the writes when j has no entry in Corrections, so the code below needs no further test.
  Correction_Entry dummy;
  Correction_Entry& rec = j >= 1 && j < static_cast<int>(Corrections.size()) ? Corrections[static_cast<std::size_t>(j)] : dummy;
  const bool models = in.Inc_Spect != 0 || in.Abs_Model != 0 || in.Det_Eff != 0;
  float base = models ? wa::REFS(f, 3, p) : 1.0f;
  if (ph.Nvk_Neg == "Y" && ph.Eff_Moment && wa::IHKL(f, p) != 0) base *= float(ph.Nvk);
  wa::CORR(f, p) = base;
  // A zero vector has s = 0 and sin 2 theta = 0, which the extinction terms would divide by; CORR
  // keeps its base value.
  if (std::abs(H[0]) + std::abs(H[1]) + std::abs(H[2]) <= 1.0e-5f) return;
  // s is sin(theta) / lambda, so the product is sin(theta) and no angle exists above 1.
  const float sl = s * lambda;
  if (ph.Ext_Model == 1) {
    if (std::abs(sl) <= 1.0f) {
      const float sin2t = std::sin(2.0f * std::asin(sl));
      const float c = 0.001f * F2 * lambda * lambda * lambda / sin2t;
      // A negative extinction parameter is reset in the model itself, not just for this
      // reflection; it could make the argument of the root zero or negative.
      if (pp.Prof_Par(13) < 0.0f) pp.Prof_Par(13) = 1.0e-5f;
      const float y = 1.0f / std::sqrt(1.0f + pp.Prof_Par(13) * c);
      wa::CORR(f, p) = base * y;
      rec.extinction = y;
      // From y = (1 + x c)^(-1/2) follows d ln y / dx = -c y^2 / 2. With x c = 3, y is 0.5 and the
      // relative derivative is -c / 8.
      set_deriv(pp.Prof_Lcode(13), y < 1.0e-10f ? 0.0f : -0.5f * c * y * y);
    } else {
      extinction_warning(H);
    }
  } else if (ph.Ext_Model == 4) {
    if (std::abs(sl) > 1.0f) {
      extinction_warning(H);
      return;
    }
    // Clearing this bit makes Jtyp 0 and 2 both give 0, so they share the smaller factor.
    const int jtyp = pp.Jtyp & ~2;
    const float a = jtyp == 0 ? 1.0e-6f : 0.001f;
    const float sin2t = std::sin(2.0f * std::asin(sl));
    // The last factor, 1 / (4 s^2), is d^2, which makes the index products below independent of
    // the length of H.
    const float c = a * F2 * lambda * lambda * lambda / sin2t * 0.25f / (s * s);
    const float q[6] = {H[0] * H[0], H[1] * H[1], H[2] * H[2], H[0] * H[1], H[0] * H[2], H[1] * H[2]};
    float Q = 0.0f;
    for (int i = 0; i < 6; ++i) Q += pp.Prof_Par(13 + i) * q[i];
    const float y = 1.0f / std::sqrt(1.0f + Q * c);
    rec.extinction = y;
    wa::CORR(f, p) = base * y;
    // Each of the six coefficients enters through Q, so its derivative is that of Q times its own
    // index product q[i].
    for (int i = 0; i < 6; ++i) set_deriv(pp.Prof_Lcode(13 + i), y < 1.0e-10f ? 0.0f : q[i] * (-0.5f * c * y * y));
  }
  if (!models) return;
  float flux = 1.0f;
  if (in.Inc_Spect == 1) {
    // The series ends at the first zero coefficient or after 60. With 0.5, 0, 0.2 just the first
    // is used, so a term has to start from a non-zero value to take part.
    int n = 0;
    while (n < 60 && std::abs(pat.Glb_Par(41 + n)) > 1.0e-10f) ++n;
    if (n > 0) {
      std::vector<float> D(static_cast<std::size_t>(n));
      Incident_Spectrum_Chebychev(p, lambda, n, &pat.Glb_Par(41), flux, D.data());
      // D holds absolute derivatives of the flux; dividing by the flux makes them relative like
      // the rest.
      for (int i = 1; i <= n; ++i)
        set_deriv(NUM_GLB(40 + i), flux < 1.0e-10f ? 0.0f : D[static_cast<std::size_t>(i - 1)] / flux);
    }
  } else if (in.Inc_Spect == 2) {
    const std::vector<float>& L = Fixed_Spectrum_Lambda(p);
    const std::vector<float>& B = Fixed_Spectrum_Flux(p);
    const int m = static_cast<int>(std::min(L.size(), B.size()));
    if (m >= 2) {
      const int i = latx_math_general::locate_r(L, m, lambda);
      if (i >= m) {
        flux = B[static_cast<std::size_t>(m - 1)];  // at or beyond the last wavelength: its flux
      } else {
        // A wavelength below the first point is placed in the first interval and continues its
        // straight line.
        const std::size_t a = static_cast<std::size_t>(std::max(i, 1) - 1);
        flux = B[a] + (B[a + 1] - B[a]) * (lambda - L[a]) / (L[a + 1] - L[a]);
      }
    }
  } else if (in.Inc_Spect >= 3) {
    int num1 = 0, num2 = 0;
    float w1 = 0, w2 = 0;
    bool found = false;
    Incident_Spectrum_Interpolate(p, lambda, flux, num1, w1, num2, w2, found);
    if (found) {
      // The weight is d flux / d knot, so dividing by the flux gives the relative derivative. The
      // two knots have separate entries.
      if (num1 != 0) set_deriv(num1, flux < 1.0e-10f ? 0.0f : w1 / flux);
      if (num2 != 0) set_deriv(num2, flux < 1.0e-10f ? 0.0f : w2 / flux);
    } else {
      flux = 1.0f;
      std::puts("  Error in Incident_Spectrum_Interpolate");
    }
  }
  rec.flux = flux;
  wa::CORR(f, p) *= flux;
  // Det_Eff values other than 0 and 1 leave the efficiency at 1. BETI is in degrees: at 60 the
  // plain model gives 1 / 0.5 = 2.
  float eff = 1.0f;
  const float cos_nu = std::cos(wa::BETI(f, p) / 57.29578f);
  if (in.Det_Eff == 0) {
    eff = 1.0f / cos_nu;
  } else if (in.Det_Eff == 1) {
    float S = 0.0f, T[12];
    Efficiency_Chebychev_Sum(p, lambda, 12, &pat.Glb_Par(1), S, T);
    eff = 1.0f + S / cos_nu;
    // Relative derivative of 1 + S / cos Nu with respect to coefficient i, whose own derivative is
    // T_i / cos Nu.
    for (int i = 1; i <= 12; ++i) set_deriv(NUM_GLB(i), eff < 1.0e-10f ? 0.0f : T[i - 1] / cos_nu / eff);
  }
  rec.efficiency = eff;
  // The record keeps whole numbers, so a satellite's fractional vector is rounded to the nearest
  // indices.
  rec.hkl = {int(std::lround(H[0])), int(std::lround(H[1])), int(std::lround(H[2]))};
  wa::CORR(f, p) *= eff;
}

// Shared by both passes: Laue_Intensities hands over the number of a unique reflection as f,
// Laue_Intensities_Domains a row number.
void Laue_Sf_Dispatch(int Ipat, int f, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<int>& hkl,
                      const vec3<float>& H, float Ss, float& F2, int v, float* magnetic_part) {
  si::detail::Dispatch(Ipat, f, Iph, Nsym, Nat, Iat0, Cen, hkl, H, Ss, F2, v, true, magnetic_part);
}

namespace {

// Steps 5 to 7 of the monochromatic pass for one observation: false keeps the group open.
bool observation(int p, int k, int f, int npar, std::vector<float>& D, float& g, bool pattern_weight) {
  // Three cases. An observation that is negative and below RMub sigma is a group member and
  // returns false with D and g untouched. One at or above RMub sigma is added to the normal
  // equations. One from 0 up to that limit is left out but still ends the group, so its sums do
  // not run into the next.
  const auto& pp = cm::Phase_Patterns(k, p);
  const float sigma = wa::SIGM(f, p), obs = wa::FOBS(f, p);
  if (obs < 0.0f && obs < pp.RMub * sigma) return false;
  if (obs >= pp.RMub * sigma) {
    float q = 1.0f;
    float variance = si::detail::Variance(p, k, sigma, obs, g, wa::REFS(f, 4, p), 0.01f, q);
    // with Rmuc the variances take the Chi2 of the phase's last agreement
    // factors, as those factors do; before any (Chi2 0) they stay as given
    if (pp.RMuc > 0.9f && si::Chi2_Phase(k, p) > 0.1f) variance *= si::Chi2_Phase(k, p);
    // Keeps the weight finite when the variance is zero or nearly so.
    if (variance < 1.0e-10f) variance = 1.0e-10f;
    const float w = q * (pattern_weight ? cm::Head.W_PAT(p) : 1.0f) * pp.RMua / variance;
    // The engine gathers the normal equations in double precision.
    lsq_state::Add_Observation(w, obs - g, std::span<const float>(D.data() + 1, static_cast<std::size_t>(npar)));
  }
  std::fill(D.begin(), D.end(), 0.0f);
  g = 0.0f;
  return true;
}

}  // namespace

// Works in two stages for each phase. F2 and its derivatives are computed once per measured unique
// reflection; then each row takes them through KR and adds its own wavelength-dependent
// corrections. KR and the unique lists must therefore have been set up before.
void Laue_Intensities(int Ipat, int Npar) {
  const int p = Ipat, npar = std::max(Npar, 0);
  for (int f = 1; f <= rd::MaxREFLX; ++f) wa::FF(f, p) = 0.0f;
  std::vector<float> D(static_cast<std::size_t>(npar) + 1, 0.0f);
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    Unique_List& u = Unique(k);
    if (cm::Phase_Patterns(k, p).Cont == 0 || u.N == 0) continue;
    const cm::Phase_Type& ph = cm::Phases(k);
    const auto& pp = cm::Phase_Patterns(k, p);
    const int iat0 = cm::Atom_Offset(k);
    // One row of npar + 1 entries per unique reflection, both counted from 1, with zeros where a
    // reflection is not measured.
    std::vector<float> dersto(static_cast<std::size_t>(u.N + 1) * static_cast<std::size_t>(npar + 1), 0.0f);
    const auto stored = [&](int uu, int n) -> float& {
      return dersto[static_cast<std::size_t>(uu) * static_cast<std::size_t>(npar + 1) + static_cast<std::size_t>(n)];
    };
    // Results go to the entries of reflection uu alone, so calls for different reflections do not
    // overwrite each other's F2 or stored derivatives.
    const auto unique_reflection = [&](int uu) {
      if (!u.measured[static_cast<std::size_t>(uu)]) return;
      if (wa::DERIV.size() < static_cast<std::size_t>(rd::MaxPARAM)) wa::DERIV = latx::barray1<float>(rd::MaxPARAM);
      const vec3<int> hkl = u.hkl[static_cast<std::size_t>(uu)];
      const int v = u.ivk[static_cast<std::size_t>(uu)];
      const vec3<float> H = si::Scattering_Vector(k, hkl, v);
      const float s = u.s[static_cast<std::size_t>(uu)];
      for (int n = 1; n <= npar; ++n) wa::DERIV(n) = 0.0f;
      float F2 = 0.0f;
      float magnetic = 0.0f;
      Laue_Sf_Dispatch(p, uu, k, ph.Nsym, ph.Nat, iat0, ph.Cen, hkl, H, s * s, F2, v, &magnetic);
      // Saved here because DERIV is cleared again for the next reflection.
      for (int n = 1; n <= npar; ++n) stored(uu, n) = wa::DERIV(n);
      u.F2[static_cast<std::size_t>(uu)] = F2;
      u.magnetic[static_cast<std::size_t>(uu)] = magnetic;
    };
    if (ph.Jbt == 0) {
      // each unique reflection of a crystal phase alone, on the run's threads when they are many
      const long terms = static_cast<long>(u.N) * std::max(ph.Nat, 1) * std::max(ph.Nsym, 1);
      reflection_threads::For_Each_Reflection(1, u.N, terms, unique_reflection);
    } else {
      for (int uu = 1; uu <= u.N; ++uu) unique_reflection(uu);
    }
    // Counts the rows with a non-zero code and restarts for each phase, so after the pass the
    // correction records and N_Corr describe the last phase treated.
    int j = 0;
    float g = 0.0f;
    std::fill(D.begin(), D.end(), 0.0f);
    for (int f = si::Block_Top(k, p); f >= si::Block_Bottom(k, p); --f) {
      for (int n = 1; n <= npar; ++n) wa::DERIV(n) = 0.0f;
      const int uu = wa::KR(f, p);
      // A row without a unique reflection is passed over entirely: its FF stays 0 from the start
      // of the pass, and the open group goes on.
      if (uu <= 0 || uu > u.N) continue;
      const int c = std::abs(wa::ICOD(f, p));
      float I = 0.0f;
      // An excluded row adds nothing but still goes through observation() below, as it may be the
      // one that closes a group.
      if (c == 0) {
        wa::FF(f, p) = 0.0f;
        wa::CORR(f, p) = 1.0f;
        si::Magnetic_Part(f, p) = 0.0f;
      } else {
        ++j;
        // Must come before Laue_Corrections, which would otherwise send this row's record to its
        // dummy. One more than j is needed because entry 0 is unused.
        if (j >= static_cast<int>(Corrections.size())) Corrections.resize(static_cast<std::size_t>(j) + 1);
        const float G = pp.Prof_Par(si::Scale_Slot(std::min(c, 24)));
        const float lambda = wa::REFS(f, 5, p);
        Corrections[static_cast<std::size_t>(j)].lambda = lambda;
        const vec3<float> H = si::Scattering_Vector(k, u.hkl[static_cast<std::size_t>(uu)], u.ivk[static_cast<std::size_t>(uu)]);
        const float F2 = u.F2[static_cast<std::size_t>(uu)];
        // Turns the stored derivatives into relative ones. For a vanishing F2 they stay 0, which
        // avoids the division and costs nothing as the intensity vanishes too.
        if (F2 >= 1.0e-10f)
          for (int n = 1; n <= npar; ++n) wa::DERIV(n) = stored(uu, n) / F2;
        Laue_Corrections(p, f, k, H, u.s[static_cast<std::size_t>(uu)], lambda, F2, j);
        I = wa::CORR(f, p) * G * F2;
        if (c <= 24) {
          const int num = pp.Prof_Lcode(si::Scale_Slot(c));
          if (num > 0 && num <= npar) wa::DERIV(num) = G < 1.0e-15f ? 0.0f : 1.0f / G;
        }
        for (int n = 1; n <= npar; ++n) D[static_cast<std::size_t>(n)] += I * wa::DERIV(n);
        wa::FF(f, p) = F2;
        si::Magnetic_Part(f, p) = u.magnetic[static_cast<std::size_t>(uu)];
      }
      g += I;
      observation(p, k, f, npar, D, g, true);
    }
    N_Corr = j;
  }
  if (extinction::Extinction_Warning) run_messages::Put_Message(extinction::Extinction_Warning_Text);
}

// Differs from Laue_Intensities in that the structure factor is computed for each row and DERIV
// holds absolute derivatives: they are multiplied by the scale first and by CORR when added to D.
void Laue_Intensities_Domains(int Ipat, int Npar) {
  const int p = Ipat, npar = std::max(Npar, 0);
  std::vector<float> D(static_cast<std::size_t>(npar) + 1, 0.0f);
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    const auto& pp = cm::Phase_Patterns(k, p);
    if (!(std::abs(pp.Irf) == 4 || cm::Job_Options.Cry == 4)) continue;
    const cm::Phase_Type& ph = cm::Phases(k);
    const int iat0 = cm::Atom_Offset(k);
    const int n_dom = ph.N_Domains;
    std::vector<float> frac(25, 0.0f);
    std::vector<int> frac_num(25, 0);
    for (int i = 1; i <= 23; ++i) {
      frac[static_cast<std::size_t>(i)] = pp.Prof_Par(si::Scale_Slot(i + 1));
      frac_num[static_cast<std::size_t>(i)] = pp.Prof_Lcode(si::Scale_Slot(i + 1));
    }
    if (n_dom > 1) {
      float sum = 0.0f;
      for (int i = 1; i < n_dom; ++i) sum += frac[static_cast<std::size_t>(i)];
      // The last fraction is what the others leave of 1, so it has no parameter of its own: two
      // domains with 0.7 given leave 0.3.
      frac[static_cast<std::size_t>(n_dom)] = 1.0f - sum;
      frac_num[static_cast<std::size_t>(n_dom)] = 0;
    } else if (n_dom == 1) {
      frac[1] = 1.0f;
      frac_num[1] = 0;
    }
    float g = 0.0f;
    std::fill(D.begin(), D.end(), 0.0f);
    for (int f = si::Block_Top(k, p); f >= si::Block_Bottom(k, p); --f) {
      const vec3<int> hkl = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
      const int v = wa::IHKL(f, p);
      const vec3<float> H = si::Scattering_Vector(k, hkl, v);
      const float ss = si::Ss_Of(k, p, H);
      for (int n = 1; n <= npar; ++n) wa::DERIV(n) = 0.0f;
      const int c = std::min(std::abs(wa::ICOD(f, p)), 24);
      float G = 0.0f;
      if (c == 0) {
        wa::FF(f, p) = 0.0f;
        wa::CORR(f, p) = 1.0f;
      } else {
        Laue_Sf_Dispatch(p, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, hkl, H, ss, wa::FF(f, p), v, &si::Magnetic_Part(f, p));
        const float lambda = pp.Jtyp == -1 ? wa::REFS(f, 5, p) : pp.Lambda_Sx;
        // Runs after the structure factor because it works on this row, and F2 is read from FF
        // after it.
        extinction::Extinction_Correction(p, f, k, H, ss, lambda);
        const float F2 = wa::FF(f, p);
        if (n_dom > 0) {
          G = pp.Prof_Par(1) * frac[static_cast<std::size_t>(c)];
          // Scaling has to precede the next statement, which sets the derivative of the overall
          // scale and must not be multiplied by G.
          for (int n = 1; n <= npar; ++n) wa::DERIV(n) *= G;
          if (pp.Prof_Lcode(1) > 0 && pp.Prof_Lcode(1) <= npar) wa::DERIV(pp.Prof_Lcode(1)) = frac[static_cast<std::size_t>(c)] * F2;
          // An ordinary domain depends on its own fraction alone, with derivative scale times F2.
          if (c != n_dom) {
            const int num = frac_num[static_cast<std::size_t>(c)];
            if (num > 0 && num <= npar) wa::DERIV(num) += pp.Prof_Par(1) * F2;
          } else {
            // Raising any refined fraction lowers the last one by the same amount, so each gets
            // the negative derivative. Subtracting in place lets fractions with the same parameter
            // number add up.
            for (int i = 1; i < n_dom; ++i) {
              const int num = frac_num[static_cast<std::size_t>(i)];
              if (num > 0 && num <= npar) wa::DERIV(num) -= pp.Prof_Par(1) * F2;
            }
          }
        } else {
          G = pp.Prof_Par(si::Scale_Slot(c));
          for (int n = 1; n <= npar; ++n) wa::DERIV(n) *= G;
          const int num = pp.Prof_Lcode(si::Scale_Slot(c));
          if (num > 0 && num <= npar) wa::DERIV(num) = F2;
        }
        for (int n = 1; n <= npar; ++n) D[static_cast<std::size_t>(n)] += wa::CORR(f, p) * wa::DERIV(n);
      }
      g += G * wa::FF(f, p) * wa::CORR(f, p);
      // The false leaves out the pattern weight W_PAT, which Laue_Intensities does apply.
      observation(p, k, f, npar, D, g, false);
    }
  }
  if (extinction::Extinction_Warning) run_messages::Put_Message(extinction::Extinction_Warning_Text);
}

}  // namespace laue_intensities
