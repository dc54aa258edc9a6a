// The intensity passes of monochromatic integrated patterns: calculated values
// with the lambda/2 contamination and overlap groups, their weights and their
// contributions to the normal equations; and the value-only simulation passes.
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "control_model.h"
#include "crystal_structure_factors.h"
#include "extinction.h"
#include "lsq_state.h"
#include "reflection_lists.h"
#include "reflection_threads.h"
#include "run_files.h"
#include "run_messages.h"
#include "structure_factor_value.h"
#include "sxtal_intensities.h"
#include "sxtal_internal.h"
#include "work_arrays.h"

namespace sxtal_intensities {

namespace cm = control_model;
namespace wa = work_arrays;
namespace rd = run_dimensions;

namespace detail {

float Variance(int p, int k, float sigma, float obs, float calc, float s, float factor2, float& q) {
  // Set before the switch, since only scheme 3 changes it and the intensity pass multiplies its
  // weight by q in every scheme.
  q = 1.0f;
  switch (cm::Patterns(p).Iwg) {
    case 1:
      return cm::Phase_Patterns(k, p).MeanVariance;
    case 2: {
      const float K = (obs + 2.0f * calc) / 3.0f;
      return sigma * sigma + factor2 * K * K;
    }
    case 3: {
      const auto& w = wa::WGHT(p).Wght_Coef;
      const float P = w(6) * obs + (1.0f - w(6)) * calc;
      // A w(3) within 1.0e-4 of zero leaves q at 1. A negative w(3) gives q = 0 at s = 0 and lets
      // it rise towards 1 with s, so low-angle reflections count less.
      if (w(3) > 1.0e-4f) q = std::exp(w(3) * s * s);
      else if (w(3) < -1.0e-4f) q = 1.0f - std::exp(w(3) * s * s);
      return sigma * sigma + w(4) + w(5) * s + (w(1) * P) * (w(1) * P) + w(2) * P;
    }
    default:
      return sigma * sigma;
  }
}

std::string Run_Code() {
  std::string code = run_files::codfil;
  // For a code of blanks only, find_last_not_of returns npos, npos + 1 wraps to 0 and the whole
  // string is erased.
  code.erase(code.find_last_not_of(' ') + 1);
  return code;
}

std::string Title(bool skip_comm) {
  std::string t = cm::Head.Title;
  if (skip_comm && t.compare(0, 4, "COMM") == 0) t = t.substr(4);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

}  // namespace detail

namespace {

using detail::Variance;

// Cry 4 makes every phase count as integrated, whatever its Irf.
bool integrated(int k, int p) {
  return std::abs(cm::Phase_Patterns(k, p).Irf) == 4 || cm::Job_Options.Cry == 4;
}

bool flipping(int k, int p) { return std::abs(cm::Phases(k).Jbt) == 10 && cm::Phase_Patterns(k, p).Itypdata == 2; }

// A refined coefficient (positive code) keeps the contamination on even when its value is zero,
// because its derivative is still needed to move it away from zero.
bool lambda2_active(int k, int p) {
  const auto& pp = cm::Phase_Patterns(k, p);
  return pp.Prof_Lcode(35) > 0 || pp.Prof_Par(35) > 1.0e-4f;
}

void print_extinction_warning() {
  if (extinction::Extinction_Warning) run_messages::Put_Message(extinction::Extinction_Warning_Text);
}

void scale_deriv(int npar, float factor) {
  for (int n = 1; n <= npar; ++n) wa::DERIV(n) *= factor;
}

// Assigns and does not add, so whatever DERIV held for parameter n is replaced; a code of 0 or
// above npar is ignored.
void set_deriv(int n, int npar, float value) {
  if (n > 0 && n <= npar) wa::DERIV(n) = value;
}

// The scale of reflection code c and the writing of its scale derivatives.
struct Scaling {
  int k, p, npar;
  bool domains;
  std::vector<float> frac;  // frac(1..23) of a domain phase
  std::vector<int> frac_num;
  int n_dom = 0;

  Scaling(int k_, int p_, int npar_, bool domains_) : k(k_), p(p_), npar(npar_), domains(domains_) {
    // n_dom = 0 selects the plain mode, where each reflection code has its own scale slot;
    // otherwise code c is a domain number and the scale is the overall one times a fraction.
    n_dom = domains ? cm::Phases(k).N_Domains : 0;
    frac.assign(25, 0.0f);
    frac_num.assign(25, 0);
    if (n_dom <= 0) return;
    const auto& pp = cm::Phase_Patterns(k, p);
    float sum = 0.0f;
    for (int j = 1; j <= 23; ++j) {
      // Fraction j sits in the slot of code j + 1; the overall scale of a domain phase is read
      // from Prof_Par(1).
      frac[j] = pp.Prof_Par(Scale_Slot(j + 1));
      frac_num[j] = pp.Prof_Lcode(Scale_Slot(j + 1));
    }
    // The last fraction is not free but closes the sum to one: with three domains and fractions
    // 0.5 and 0.3 it becomes 0.2. Its code is cleared so that it is never refined by itself.
    if (n_dom > 1) {
      for (int j = 1; j < n_dom; ++j) sum += frac[j];
      frac[n_dom] = 1.0f - sum;
      frac_num[n_dom] = 0;
    } else {
      frac[1] = 1.0f;
      frac_num[1] = 0;
    }
  }

  float scale(int c) const {
    const auto& pp = cm::Phase_Patterns(k, p);
    if (n_dom > 0) return pp.Prof_Par(1) * frac[c];
    return pp.Prof_Par(Scale_Slot(c));
  }

  // After DERIV has been multiplied by the scale: the scale derivatives for F2.
  void scale_derivatives(int c, float F2) const {
    if (c < 1 || c > 24) return;
    const auto& pp = cm::Phase_Patterns(k, p);
    if (n_dom <= 0) {
      set_deriv(pp.Prof_Lcode(Scale_Slot(c)), npar, F2);
      return;
    }
    set_deriv(pp.Prof_Lcode(1), npar, frac[c] * F2);
    // The intensity is S * frac[c] * F2, so the derivative by a domain's own fraction is S * F2.
    // It is added, which lets several fractions share one parameter.
    if (c != n_dom) {
      if (frac_num[c] > 0 && frac_num[c] <= npar) wa::DERIV(frac_num[c]) += pp.Prof_Par(1) * F2;
    } else {
      // The last fraction is 1 minus the others, so a reflection of the last domain pulls on each
      // free fraction with the opposite sign: S = 2 and F2 = 50 give -100 for each.
      for (int j = 1; j < n_dom; ++j)
        if (frac_num[j] > 0 && frac_num[j] <= npar) wa::DERIV(frac_num[j]) -= pp.Prof_Par(1) * F2;
    }
  }
};

// The structure factors and their derivatives of the reflections of a
// large crystal phase, computed before the pass on the threads of the run:
// FF of each reflection in place, its derivatives (as the dispatch leaves
// them, before the corrections) in rows of npar. Each reflection is
// computed alone by the code of the pass, so that the pass, which takes
// them in its order, gives the same results on any number of threads.
struct Prepared_Factors {
  bool ready = false;
  int top = 0, npar = 0;
  std::vector<float> rows;
  // Rows are counted downwards from top, as the pass walks the block: with top 1500 and npar 10,
  // reflection 1497 starts at element 30. Valid only when ready is set and f lies in the block.
  const float* row(int f) const { return rows.data() + static_cast<std::size_t>(top - f) * npar; }
};

Prepared_Factors prepare_factors(int p, int k, int npar, bool shared) {
  Prepared_Factors prepared;
  const cm::Phase_Type& ph = cm::Phases(k);
  const int top = Block_Top(k, p), bottom = Block_Bottom(k, p);
  const long terms = static_cast<long>(top - bottom + 1) * std::max(ph.Nat, 1) * std::max(ph.Nsym, 1);
  // Returning with ready false is no failure: the pass then dispatches each reflection itself.
  // This happens for small or empty blocks, for Jbt other than 0, without parameters, and when the
  // caller rules sharing out.
  if (!shared || ph.Jbt != 0 || top < bottom || npar < 1 || terms < reflection_threads::Shared_Work_Terms)
    return prepared;
  prepared.ready = true;
  prepared.top = top;
  prepared.npar = npar;
  // Sized in full before the loop, so the storage does not move while the workers write, and each
  // worker touches only the row of its own reflection.
  prepared.rows.assign(static_cast<std::size_t>(top - bottom + 1) * npar, 0.0f);
  const int iat0 = cm::Atom_Offset(k);
  reflection_threads::For_Each_Reflection(bottom, top, terms, [&](int f) {
    // The row of a reflection with code 0 stays zero; the pass does not read it, as it treats that
    // code in a separate branch.
    if (std::abs(wa::ICOD(f, p)) == 0) return;
    // Clearing DERIV, dispatching and copying it out works only if threads running at once do not
    // share one DERIV; one that is still too small is allocated here.
    if (wa::DERIV.size() < static_cast<std::size_t>(rd::MaxPARAM)) wa::DERIV = latx::barray1<float>(rd::MaxPARAM);
    for (int n = 1; n <= npar; ++n) wa::DERIV(n) = 0.0f;
    const vec3<int> hkl = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
    const vec3<float> H = Scattering_Vector(k, hkl, wa::IHKL(f, p));
    detail::Dispatch(p, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, hkl, H, Ss_Of(k, p, H), wa::FF(f, p), wa::IHKL(f, p),
                     false, &Magnetic_Part(f, p));
    std::copy(&wa::DERIV(1), &wa::DERIV(1) + npar, prepared.rows.data() + static_cast<std::size_t>(top - f) * npar);
  });
  return prepared;
}

// Walks each integrated phase from the top row of its block down to the bottom, summing the
// calculated intensity in g and its derivatives in D until an observation closes the overlap
// group.
void intensity_pass(int p, int npar, bool domains) {
  const int nph = cm::Job_Options.Nph;
  std::vector<float> D(static_cast<std::size_t>(std::max(npar, 0)) + 1, 0.0f);
  const int scratch0 = First_Scratch_Row(p);
  for (int k = 1; k <= nph; ++k) {
    if (!integrated(k, p)) continue;
    const cm::Phase_Type& ph = cm::Phases(k);
    const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, p);
    const int iat0 = cm::Atom_Offset(k);
    const bool l2 = lambda2_active(k, p), flip = flipping(k, p);
    const float x = pp.Prof_Par(35);
    const int num35 = pp.Prof_Lcode(35);
    const Scaling scaling(k, p, npar, domains);
    // Sharing is ruled out with lambda/2 or flipping ratios, so the prepared rows only serve the
    // plain branch below.
    const Prepared_Factors prepared = prepare_factors(p, k, npar, !l2 && !flip);
    // Cleared for each phase, so that an overlap group left open at the end of one block does not
    // run into the next phase.
    std::fill(D.begin(), D.end(), 0.0f);
    float g = 0.0f;
    int companions = 0;
    for (int f = Block_Top(k, p); f >= Block_Bottom(k, p); --f) {
      const vec3<int> hkl = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
      const vec3<float> H = Scattering_Vector(k, hkl, wa::IHKL(f, p));
      const float ss = Ss_Of(k, p, H);
      for (int n = 1; n <= npar; ++n) wa::DERIV(n) = 0.0f;
      const int c = std::abs(wa::ICOD(f, p));
      const float lambda = pp.Jtyp == -1 ? wa::REFS(f, 5, p) : pp.Lambda_Sx;
      float G = 0.0f, contamination = 0.0f;
      if (c == 0) {
        wa::FF(f, p) = 0.0f;
        wa::CORR(f, p) = 1.0f;
        // With code 0 the reflection itself adds nothing, but its lambda/2 companion still may;
        // the scale for that is then chosen by the absolute value of IWW.
        if (l2) G = pp.Prof_Par(Scale_Slot(std::abs(wa::IWW(f, p))));
      } else {
        if (prepared.ready)
          std::copy(prepared.row(f), prepared.row(f) + npar, &wa::DERIV(1));
        else
          detail::Dispatch(p, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, hkl, H, ss, wa::FF(f, p), wa::IHKL(f, p), false,
                           &Magnetic_Part(f, p));
        if (flip) {
          wa::CORR(f, p) = 1.0f;
          G = 1.0f;
        } else {
          // The order matters: the scale multiplies all of DERIV first, and the scale derivatives
          // are written afterwards, because they are F2 without the scale and would otherwise be
          // multiplied by it.
          G = scaling.scale(c);
          extinction::Extinction_Correction(p, f, k, H, ss, lambda);
          scale_deriv(npar, G);
          scaling.scale_derivatives(c, wa::FF(f, p));
        }
        for (int n = 1; n <= npar; ++n) D[n] += wa::CORR(f, p) * wa::DERIV(n);
      }
      // Half the wavelength diffracts from the doubled indices at the same angle, so (1 0 2) picks
      // up (2 0 4) computed with 0.5 * lambda.
      if (l2 && wa::IWW(f, p) != 0) {
        const vec3<int> hkl2{2 * hkl[0], 2 * hkl[1], 2 * hkl[2]};
        const vec3<float> H2{2.0f * H[0], 2.0f * H[1], 2.0f * H[2]};
        const float ss2 = Ss_Of(k, p, H2);
        // Each companion takes a scratch row of its own, counting down from scratch0, so FF and
        // CORR of the reflection's own row survive for the sum below. The count restarts with each
        // phase.
        const int f2 = scratch0 - companions++;
        // The derivatives of the reflection itself are already in D; leaving them in DERIV would
        // count them again.
        for (int n = 1; n <= npar; ++n) wa::DERIV(n) = 0.0f;
        wa::FF(f2, p) = 0.0f;
        detail::Dispatch(p, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, hkl2, H2, ss2, wa::FF(f2, p), wa::IHKL(f, p), false,
                         &Magnetic_Part(f, p));
        extinction::Extinction_Correction(p, f2, k, H2, ss2, 0.5f * lambda);
        scale_deriv(npar, G);
        scaling.scale_derivatives(c, wa::FF(f2, p));
        for (int n = 1; n <= npar; ++n) D[n] += x * wa::CORR(f2, p) * wa::DERIV(n);
        // The contamination enters as G * x * CORR * FF, so its derivative by the coefficient x is
        // the same product without x.
        if (num35 > 0 && num35 <= npar) D[num35] += wa::CORR(f2, p) * G * wa::FF(f2, p);
        contamination = x * wa::CORR(f2, p) * wa::FF(f2, p);
      }
      // For example G = 2, FF = 50, CORR = 0.9 and a contamination of 1 add 2 * (1 + 45) = 92.
      g += G * (contamination + wa::FF(f, p) * wa::CORR(f, p));

      const float sigma = wa::SIGM(f, p), obs = wa::FOBS(f, p);
      // Three rows with FOBS -1, -1 and 120 and RMub 0 form one group: the first two keep g and D,
      // and 120 is compared with the sum of all three.
      if (obs < pp.RMub * sigma && obs < 0.0f) continue;  // overlap group: carried into the next reflection
      // A non-negative observation below the threshold (5 with sigma 2 and RMub 3) is not fitted,
      // yet it still closes its group, since the sums are reset below.
      if (obs >= pp.RMub * sigma) {
        float q = 1.0f;
        float variance = Variance(p, k, sigma, obs, g, wa::REFS(f, 4, p), 0.01f, q);
        // with Rmuc the variances take the Chi2 of the phase's last agreement
        // factors, as those factors do; before any (Chi2 0) they stay as given
        if (pp.RMuc > 0.9f && Chi2_Phase(k, p) > 0.1f) variance *= Chi2_Phase(k, p);
        // Keeps the division below finite when sigma is zero.
        if (variance < 1.0e-10f) variance = 1.0e-10f;
        const float w = q * (domains ? 1.0f : cm::Head.W_PAT(p)) * pp.RMua / variance;
        const float delta = obs - g;
        // The engine gathers the normal equations in double precision.
        lsq_state::Add_Observation(w, delta, std::span<const float>(D.data() + 1, static_cast<std::size_t>(npar)));
      }
      std::fill(D.begin(), D.end(), 0.0f);
      g = 0.0f;
    }
  }
  print_extinction_warning();
}

}  // namespace

void Sxtal_Intensities(int Ipat, int Npar) { intensity_pass(Ipat, Npar, false); }
void Sxtal_Intensities_Domains(int Ipat, int Npar) { intensity_pass(Ipat, Npar, true); }

// Sets ratio(k) to the sum of the observations over the calculated sum for integrated phases only;
// other entries are left alone, so a caller that reads them must fill them first.
void Simulate_Flipping_Ratios(int Ipat, latx::barray1<float>& ratio) {
  const int p = Ipat;
  const int scratch0 = First_Scratch_Row(p);
  const int saved_nfree = cm::Job_Options.NFREE;
  cm::Job_Options.NFREE = 0;  // values only
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    if (!integrated(k, p)) continue;
    const cm::Phase_Type& ph = cm::Phases(k);
    const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, p);
    const int iat0 = cm::Atom_Offset(k);
    const bool l2 = lambda2_active(k, p), flip = flipping(k, p);
    float I = 0.0f, Wo = 0.0f, Wc = 0.0f;
    int companions = 0;
    for (int f = Block_Top(k, p); f >= Block_Bottom(k, p); --f) {
      const vec3<int> hkl = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
      const vec3<float> H = Scattering_Vector(k, hkl, wa::IHKL(f, p));
      const float ss = Ss_Of(k, p, H);
      const int c = std::abs(wa::ICOD(f, p));
      const float lambda = pp.Jtyp == -1 ? wa::REFS(f, 5, p) : pp.Lambda_Sx;
      float u = 0.0f;
      if (c == 0) {
        wa::FF(f, p) = 0.0f;
        wa::CORR(f, p) = 1.0f;
        if (l2) u = pp.Prof_Par(Scale_Slot(std::abs(wa::IWW(f, p))));
      } else {
        detail::Dispatch(p, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, hkl, H, ss, wa::FF(f, p), wa::IHKL(f, p), false,
                         &Magnetic_Part(f, p));
        if (flip) {
          wa::CORR(f, p) = 1.0f;
          u = 1.0f;
          // Under Cry 4 the calculated value becomes the observation, and it is this new value
          // that is read back as obs further down.
          if (cm::Job_Options.Cry == 4) wa::FOBS(f, p) = wa::FF(f, p);
        } else {
          u = pp.Prof_Par(Scale_Slot(c));
          extinction::Extinction_Correction(p, f, k, H, ss, lambda);
        }
      }
      if (l2 && wa::IWW(f, p) != 0) {
        const vec3<int> hkl2{2 * hkl[0], 2 * hkl[1], 2 * hkl[2]};
        const vec3<float> H2{2.0f * H[0], 2.0f * H[1], 2.0f * H[2]};
        const float ss2 = Ss_Of(k, p, H2);
        const int f2 = scratch0 - companions++;
        wa::FF(f2, p) = 0.0f;
        detail::Dispatch(p, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, hkl2, H2, ss2, wa::FF(f2, p), wa::IHKL(f, p), false,
                         &Magnetic_Part(f, p));
        extinction::Extinction_Correction(p, f2, k, H2, ss2, 0.5f * lambda);
      }
      I += u * wa::FF(f, p) * wa::CORR(f, p);
      const float obs = wa::FOBS(f, p);
      // Groups close as in the intensity pass: calculated values 40 and 20 on rows observed as -1
      // and 120 add 60 to Wc and 120 to Wo, a ratio of 2. A weak non-negative observation drops
      // its sum.
      if (obs >= pp.RMub * wa::SIGM(f, p)) {
        Wo += obs;
        Wc += I;
        I = 0.0f;
      } else if (obs >= 0.0f) {
        I = 0.0f;
      }
    }
    ratio(k) = Wc > 0.0f ? Wo / Wc : 0.0f;
  }
  cm::Job_Options.NFREE = saved_nfree;
  print_extinction_warning();
}

void Simulate_Sxtal_Intensities(int Ipat) {
  const int p = Ipat;
  const int saved_nfree = cm::Job_Options.NFREE;
  cm::Job_Options.NFREE = 0;
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    if (!integrated(k, p)) continue;
    const cm::Phase_Type& ph = cm::Phases(k);
    const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, p);
    const int iat0 = cm::Atom_Offset(k);
    const int top = Block_Top(k, p), bottom = Block_Bottom(k, p);
    if (top < bottom) continue;
    // These phase types read their values from a table for the whole block, which must be built
    // before the loop over the reflections.
    const bool fast = ph.Jbt == 0 || std::abs(ph.Jbt) == 6;
    if (fast) {
      // Only the upper triangle is filled. Slots 9 to 11 hold the doubled cross terms of 1/d^2, so
      // each is counted once: slots 6, 7 and 11 of 0.01, 0.04 and 0.002 give 0.052 for (1 1 0).
      latx_math_3d::mat3<float> G{};
      G(1, 1) = pp.Prof_Par(6);
      G(2, 2) = pp.Prof_Par(7);
      G(3, 3) = pp.Prof_Par(8);
      G(2, 3) = pp.Prof_Par(9);
      G(1, 3) = pp.Prof_Par(10);
      G(1, 2) = pp.Prof_Par(11);
      // the table routine ends the run when the block does not fit into MaxPOINT entries
      crystal_structure_factors::Fast_Sf_Table(p, k, iat0, top, bottom, G);
    }
    for (int f = top; f >= bottom; --f) {
      const vec3<int> hkl = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
      const int v = wa::IHKL(f, p);
      const vec3<float> H = Scattering_Vector(k, hkl, v);
      const float ss = Ss_Of(k, p, H);
      float value = 0.0f;
      if (ph.Jbt == 0) {
        structure_factor_value::Crystal_Structure_Factor_Value(p, top, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, H, ss,
                                                               value);
      } else if (std::abs(ph.Jbt) == 6) {
        crystal_structure_factors::Sym_Modes_Structure_Factor_Value(p, top, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, H,
                                                                    ss, value);
      } else if (ph.Jbt == 4) {
        // Without a registered routine the value stays 0.
        if (Routines.Rigid_Body_Structure_Factor_Value)
          Routines.Rigid_Body_Structure_Factor_Value(p, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, H, ss, value);
      } else {
        // the other phase types through the dispatcher, without derivatives
        detail::Dispatch(p, f, k, ph.Nsym, ph.Nat, iat0, ph.Cen, hkl, H, ss, value, v, false, &Magnetic_Part(f, p));
      }
      // Stored before the extinction correction, which is handed the row and not the value.
      wa::FF(f, p) = value;
      if (flipping(k, p)) {
        wa::CORR(f, p) = 1.0f;
      } else {
        extinction::Extinction_Correction(p, f, k, H, ss, pp.Jtyp == -1 ? wa::REFS(f, 5, p) : pp.Lambda_Sx);
      }
    }
  }
  cm::Job_Options.NFREE = saved_nfree;
  print_extinction_warning();
}

void Rescale_Starting_Scales() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  // the set-up ends before this step when some pattern is only calculated
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (std::abs(cm::Patterns(p).Job) >= 2) return;
  if (jo.Cry == 4 || jo.Dom_Present || rd::NUM_PATT >= 2 || cm::Patterns(1).Uni == 10) return;
  bool any = false;
  for (int k = 1; k <= jo.Nph; ++k) any = any || cm::Phase_Patterns(k, 1).Irf == 4;
  if (!any) return;
  // Entries start at 1 so that phases the simulation passes over look already well scaled and are
  // skipped.
  latx::barray1<float> ratio(NPHT);
  for (int k = 1; k <= NPHT; ++k) ratio(k) = 1.0f;
  Simulate_Flipping_Ratios(1, ratio);
  const int npar = jo.N_Refined;
  for (int k = 1; k <= jo.Nph; ++k) {
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, 1);
    // Ratios from 0.5 to 1.5 are accepted as they are; 1.6 or 0.4 leads to rescaling.
    if (pp.Irf != 4 || 100.0f * std::abs(ratio(k) - 1.0f) <= 50.0f) continue;
    // a ratio of 0 means no positive calculated sum: scaling by it would wipe the starting values
    if (ratio(k) <= 0.0f) continue;
    const int jbt = cm::Phases(k).Jbt;
    if (pp.Prof_Lcode(1) != 0 || npar == 0) {
      if (std::abs(jbt) == 1) continue;
      // All coded scales take the same factor, which keeps their proportions; slots with code 0
      // hold fixed values and are not touched.
      for (int c = 1; c <= 24; ++c)
        if (pp.Prof_Lcode(Scale_Slot(c)) != 0) pp.Prof_Par(Scale_Slot(c)) *= ratio(k);
      continue;
    }
    // moment slots 6 to 11; for Jbt -1 and -10 the two magnitudes are the first and the fourth
    std::vector<int> moments;
    // Reached when the first scale is fixed while parameters are refined: the moments then take up
    // the misfit. For other phase types the list stays empty and nothing changes.
    if (jbt == 1 || jbt == 10) moments = {6, 7, 8, 9, 10, 11};
    else if (jbt == -1 || jbt == -10) moments = {6, 9};
    // Magnetic intensity goes with the square of the moment, so a ratio of 4 doubles the moments.
    const float root = std::sqrt(ratio(k));
    const int offset = cm::Atom_Offset(k);
    for (int a = offset + 1; a <= offset + cm::Phases(k).Nat; ++a) {
      cm::Atom_Type& atom = cm::Atoms(a);
      if (atom.N_t != 1 && atom.N_t != 3) continue;
      // Only moments with a refinement code move; fixed ones keep their starting value.
      for (const int s : moments)
        if (atom.Atom_Lcode(s) != 0) atom.Atom_Par(s) *= root;
    }
  }
}

}  // namespace sxtal_intensities
