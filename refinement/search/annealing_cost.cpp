/*
 * Turns the configuration now held in the model into one number that a search can compare.
 * Annealing_Cost first fills FF with a calculated intensity for each reflection of the phase,
 * choosing the routine by Jbt, then passes FF to one of two comparisons chosen by Ipr. Both
 * comparisons can rescale the stored scale factors, so a cost may change the model as well as read
 * it. Annealing_Form_Factor_Table has to run earlier because the cost reads CORR without computing
 * it. Cost_Routine_Available repeats the Jbt choice, so that a missing routine is reported instead
 * of counting as zero intensity.
 */
#include "annealing_cost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control_model.h"
#include "control_reader.h"
#include "crystal_structure_factors.h"
#include "extinction.h"
#include "reflection_threads.h"
#include "run_dimensions.h"
#include "search_common.h"
#include "structure_factor_value.h"
#include "work_arrays.h"

namespace annealing_cost {

namespace cm = control_model;
namespace wa = work_arrays;
namespace rd = run_dimensions;
namespace sc = search_common;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

void Annealing_Form_Factor_Table(int p, int n, int offset, int first_all, int last) {
  const latx::barray1<float>& g = cm::Phase_Patterns(n, p).Prof_Par;
  mat3<float> G{};
  // Slots 6 to 8 give the diagonal, and slots 9, 10 and 11 the 23, 13 and 12 elements in that
  // order. Only the upper triangle is set.
  G(1, 1) = g(6), G(2, 2) = g(7), G(3, 3) = g(8), G(2, 3) = g(9), G(1, 3) = g(10), G(1, 2) = g(11);
  crystal_structure_factors::Fast_Sf_Table(p, n, offset, last, first_all, G, extinction::Extinction_Correction);
}

namespace {

// What one call evaluates, fixed for the call.
struct Call {
  int p, n, offset, last, nsym, nat, cen;
  // The one field that changes during a call: magnetic_intensity sets it to T when the domain set
  // is twinned, and it then stays so for later reflections using the same Call.
  char twin = 'N';
};

mat3<int> domain_rotation(const cm::Mag_Domain_Type& set, int d) {
  mat3<int> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = set.Dom_Rot(i, j, d);
  return r;
}

// The magnetic intensity of reflection i by the routine R; nuclear_only: the
// chirality populations and the chiral fraction are not used.
float magnetic_intensity(Call& c, sc::Magnetic_Value_Routine R, int i, const vec3<float>& H, float Ss,
                         bool nuclear_only) {
  // Without an installed routine the magnetic part is zero, not an error.
  if (!R) return 0.0f;
  float value = 0.0f;
  const auto eval = [&](bool chirality, const mat3<int>* rot, const vec3<float>* tr) {
    float r = 0.0f;
    R(c.p, c.last, i, c.n, c.nsym, c.nat, c.offset, c.cen, H, Ss, r, chirality, rot, tr, c.twin);
    return r;
  };
  // A domain set turns the intensity into a sum over domains weighted by population. Populations
  // 0.7 and 0.3 with intensities 100 and 40 give 82. The populations are used as stored, with no
  // normalisation here.
  if (cm::Mag_Domain_Type* set = sc::Domain_Set(c.n)) {
    if (set->Twin) c.twin = 'T';
    for (int d = 1; d <= set->N_Dom; ++d) {
      const mat3<int> rot = domain_rotation(*set, d);
      const vec3<float> tr{set->Dom_Tr(1, d), set->Dom_Tr(2, d), set->Dom_Tr(3, d)};
      // The domain translation is passed only for full operators; a null pointer tells the routine
      // that the domain has a rotation alone.
      const vec3<float>* t = set->Full_Op ? &tr : nullptr;
      value += set->Pop(1, d) * eval(false, &rot, t);
      if (set->Chiral && !nuclear_only) value += set->Pop(2, d) * eval(true, &rot, t);
    }
    return value;
  }
  // With no domain set, slot 39 is the fraction f of the second chirality. With f = 0.25 and
  // intensities 80 and 40 the result is 0.75 * 80 + 0.25 * 40 = 70.
  if (!nuclear_only && cm::Phases(c.n).Chir_Flag == -1) {
    const float f = cm::Phase_Patterns(c.n, c.p).Prof_Par(39);
    return (1.0f - f) * eval(false, nullptr, nullptr) + f * eval(true, nullptr, nullptr);
  }
  return eval(false, nullptr, nullptr);
}

sc::Magnetic_Value_Routine satellite_routine(const cm::Phase_Type& ph) {
  // Hel = 2 is tested first, so it wins over Isy = -2.
  if (ph.Hel == 2) return sc::Services.Magnetic_Sf_Multi_Helix;
  return ph.Isy == -2 ? sc::Services.Magnetic_Sf_Basis_Value : sc::Services.Magnetic_Sf_Fourier_Value;
}

// Differs from satellite_routine in ignoring Hel, so a multi-helix phase still gets the basis or
// Fourier routine for its reflections with IHKL 0.
sc::Magnetic_Value_Routine fundamental_routine(const cm::Phase_Type& ph) {
  return ph.Isy == -2 ? sc::Services.Magnetic_Sf_Basis_Value : sc::Services.Magnetic_Sf_Fourier_Value;
}

// The calculated intensity of reflection i of the phase.
float calculated_intensity(Call& c, int i) {
  const cm::Phase_Type& ph = cm::Phases(c.n);
  const vec3<float> H = sc::Reflection_Vector(c.p, c.n, i);
  const float s = wa::REFS(i, 4, c.p);
  const float Ss = s * s;
  const int v = wa::IHKL(i, c.p);
  float I = 0.0f;
  // A Jbt without a case leaves the intensity at 0, as does a service that is not installed.
  switch (ph.Jbt) {
    case 0:
      structure_factor_value::Crystal_Structure_Factor_Value(c.p, c.last, i, c.n, c.nsym, c.nat, c.offset, c.cen, H,
                                                             Ss, I);
      break;
    case 4:
      if (sc::Services.Rigid_Body_Structure_Factor_Value)
        sc::Services.Rigid_Body_Structure_Factor_Value(c.p, c.last, i, c.n, c.nsym, c.nat, c.offset, c.cen, H, Ss, I);
      break;
    case 1:
    case -1:
      I = magnetic_intensity(c, satellite_routine(ph), i, H, Ss, false);
      // The slot keeps the magnetic part by itself, while the returned value goes into FF.
      sc::Magnetic_Slot(c.p, i) = I;
      break;
    case 5:
    case -5:
      if (sc::Services.Conical_Structure_Factor)
        sc::Services.Conical_Structure_Factor(c.p, i, c.n, c.nsym, c.nat, c.offset, c.cen,
                                              sc::Reflection_Integer_Indices(c.p, i), H, Ss, I);
      sc::Magnetic_Slot(c.p, i) = I;
      break;
    case 6:
    case -6:
      crystal_structure_factors::Sym_Modes_Structure_Factor_Value(c.p, c.last, i, c.n, c.nsym, c.nat, c.offset, c.cen,
                                                                  H, Ss, I);
      break;
    case 10:
    case -10:
      if (cm::Phase_Patterns(c.n, c.p).Itypdata == 2) {
        if (sc::Services.Orbital_Ff_Structure_Factor)
          sc::Services.Orbital_Ff_Structure_Factor(c.p, c.last, i, c.n, c.nsym, c.nat, c.offset, c.cen, H, Ss, I);
      } else if (v != 0) {
        I = magnetic_intensity(c, satellite_routine(ph), i, H, Ss, false);
        sc::Magnetic_Slot(c.p, i) = I;
      } else {
        structure_factor_value::Crystal_Structure_Factor_Value(c.p, c.last, i, c.n, c.nsym, c.nat, c.offset, c.cen,
                                                               H, Ss, I);
        // For a reflection with IHKL 0 the nuclear intensity is already in I. The magnetic part is
        // added when magnetic matrices exist without propagation vectors, or when a magnetic
        // symbol is in use; nuclear 200 and magnetic 15 give 215 in FF and 15 in the slot.
        if ((ph.MagMat >= 1 && ph.Nvk == 0) || ph.Mag_Symbol_Flag == 1) {
          const float M0 = magnetic_intensity(c, fundamental_routine(ph), i, H, Ss, true);
          sc::Magnetic_Slot(c.p, i) = M0;
          I += M0;
        }
      }
      break;
    default:
      break;
  }
  return I;
}

// The variance of an observation by the pattern's weighting scheme.
float variance(int p, int n, float O, float G, float sigma, float s, bool with_sin) {
  const latx::barray1<float>& w = wa::WGHT(p).Wght_Coef;
  switch (cm::Patterns(p).Iwg) {
    case 1:
      return cm::Phase_Patterns(n, p).MeanVariance;
    case 2: {
      // P leans two to one towards the calculated value. O = 90 and G = 120 give P = 110, which
      // adds 0.04 * 12100 = 484 to sigma squared.
      const float P = (O + 2.0f * G) / 3.0f;
      return sigma * sigma + 0.04f * P * P;
    }
    case 3: {
      // w(6) sets the share of the observation in P: 1 uses O alone and 0 uses G alone. The w(5)
      // term, linear in s, enters only when the caller asks for it.
      const float P = w(6) * O + (1.0f - w(6)) * G;
      const float aP = w(1) * P;
      return sigma * sigma + w(4) + (with_sin ? w(5) * s : 0.0f) + aP * aP + w(2) * P;
    }
    default:
      return sigma * sigma;
  }
}

float weight_factor(int p, float s) {
  if (cm::Patterns(p).Iwg != 3) return 1.0f;
  const float c = wa::WGHT(p).Wght_Coef(3);
  // A negative coefficient gives a weight that starts at 0 for s = 0 and rises towards 1; c = -2
  // and s = 0.5 give 1 - exp(-0.5), about 0.39. A positive one grows from 1 without limit, and
  // values within 0.0001 of zero give unit weight.
  if (c < -0.0001f) return 1.0f - std::exp(c * s * s);
  if (c > 0.0001f) return std::exp(c * s * s);
  return 1.0f;
}

// Runs through the closed clusters of first..last: done(O, G, closing reflection).
template <class Done>
void for_each_cluster(int p, int n, int first, int last, Done done) {
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(n, p);
  float G = 0.0f;
  // The scan must run downwards because the observation sits on the lowest-numbered member of its
  // cluster. With FOBS -1, -1 and 50 on reflections 5, 4 and 3, done receives 50, the sum of all
  // three, and 3. A sum still open when the scan ends is not passed on.
  for (int i = last; i >= first; --i) {
    if (wa::ICOD(i, p) == 0) continue;
    G += kp.Prof_Par(sc::Scale_Slot(std::abs(wa::ICOD(i, p)))) * wa::CORR(i, p) * wa::FF(i, p);
    if (wa::FOBS(i, p) >= 0.0f) {
      done(wa::FOBS(i, p), G, i);
      G = 0.0f;
    }
  }
}

float integrated_cost(int p, int n, int first, int last, float sum_obs, bool plot) {
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(n, p);
  // Every scale slot gets the same factor, so their ratios are kept; an observed total of 500
  // against a calculated 250 doubles them. Nothing is scaled when either total is not positive,
  // which avoids a division by zero. This must come before the clusters are summed, since they
  // read the new scales.
  if (cm::Job_Options.Nscalef != 0) {
    double D = 0.0;
    for (int i = last; i >= first; --i)
      if (wa::ICOD(i, p) != 0)
        D += kp.Prof_Par(sc::Scale_Slot(std::abs(wa::ICOD(i, p)))) * wa::CORR(i, p) * wa::FF(i, p);
    if (D > 0.0 && sum_obs > 0.0f)
      for (int slot : sc::Scale_Slots) kp.Prof_Par(slot) *= static_cast<float>(sum_obs / D);
  }
  const bool chi2 = cm::Search.Accept_Neg;
  double sum = 0.0;
  for_each_cluster(p, n, first, last, [&](float O, float G, int i) {
    if (!chi2) {
      sum += std::abs(O - G);
      return;
    }
    const float s = wa::REFS(i, 4, p);
    const float V = variance(p, n, O, G, wa::SIGM(i, p), s, true);
    if (V > 0.0f) sum += weight_factor(p, s) * (O - G) * (O - G) / V;
  });
  // A second pass stores the clusters in scan order, at most MaxPOINT of them. The cost has
  // already been summed over every closed cluster, so the limit affects the plot only.
  if (plot) {
    int j = 0;
    for_each_cluster(p, n, first, last, [&](float O, float G, int i) {
      if (j >= rd::MaxPOINT) return;
      ++j;
      wa::YC(j, p) = G;
      wa::Y(j, p) = O;
      wa::TXV(j, p) = wa::REFS(i, 4, p);
    });
    cm::Patterns(p).NPTS = j;
  }
  if (chi2) {
    // When Nobserv is not positive the plain sum is returned undivided.
    const int dof = kp.Nobserv;
    return static_cast<float>(dof > 0 ? sum / dof : sum);
  }
  return sum_obs > 0.0f ? static_cast<float>(100.0 * sum / sum_obs) : 0.0f;
}

float profile_cost(int p, int n, bool plot) {
  cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(n, p);
  const std::vector<control_reader::Spr_Group_Type>& points = control_reader::Spr_Group;
  const int np = static_cast<int>(points.size());
  // The profile values run against the reflection order: with Rev_Last 10 and three values, they
  // multiply FF(12), FF(11) and FF(10).
  const auto ycalc = [&](const control_reader::Spr_Group_Type& point, float S) {
    double sum = 0.0;
    const int r0 = point.Rev_Last, nv = point.N_Values;
    for (int j = 1; j <= nv; ++j) sum += point.Values[static_cast<std::size_t>(j - 1)] * wa::FF(r0 + nv - j, p);
    return static_cast<float>(S * sum);
  };
  float S = kp.Prof_Par(1);
  double sum_y = 0.0, mean_variance = 0.0;
  for (const auto& point : points) sum_y += point.V1, mean_variance += point.V4;
  if (np > 0) mean_variance /= np;
  if (cm::Job_Options.Nscalef != 0) {
    double T = 0.0;
    for (const auto& point : points) T += ycalc(point, S);
    // S and slot 1 are updated together, because ycalc takes the scale as an argument and the loop
    // below must use the new one. The calculated sum is proportional to S, so one step makes the
    // totals equal.
    if (T > 0.0 && sum_y > 0.0) S = kp.Prof_Par(1) = static_cast<float>(S * sum_y / T);
  }
  Profile_Ycalc.assign(static_cast<std::size_t>(np), 0.0f);
  const bool chi2 = cm::Search.Accept_Neg;
  double sum = 0.0;
  for (int g = 0; g < np; ++g) {
    const auto& point = points[static_cast<std::size_t>(g)];
    const float yc = Profile_Ycalc[static_cast<std::size_t>(g)] = ycalc(point, S);
    const float yo = point.V1;
    if (!chi2) {
      sum += std::abs(yo - yc);
    } else {
      // V4 acts as the variance of a point. Iwg 1 uses its mean over all points; otherwise its
      // root is passed as sigma, with negative values first raised to 0.
      const float V = cm::Patterns(p).Iwg == 1 ? static_cast<float>(mean_variance)
                                                : variance(p, n, yo, yc, std::sqrt(std::max(point.V4, 0.0f)), 0.0f,
                                                           false);
      if (V > 0.0f) sum += (yo - yc) * (yo - yc) / V;
    }
  }
  if (plot) {
    const int shown = std::min(np, rd::MaxPOINT);
    cm::Patterns(p).NPTS = shown;
    for (int j = 1; j <= shown; ++j) {
      const auto& point = points[static_cast<std::size_t>(j - 1)];
      wa::Y(j, p) = point.V1;
      wa::YC(j, p) = Profile_Ycalc[static_cast<std::size_t>(j - 1)];
      wa::TXV(j, p) = point.V5;
    }
  }
  if (chi2) {
    const int dof = np - cm::Job_Options.Nre;
    return static_cast<float>(dof > 0 ? sum / dof : sum);
  }
  return sum_y > 0.0 ? static_cast<float>(100.0 * sum / sum_y) : 0.0f;
}

}  // namespace

void Annealing_Cost(int p, int n, int offset, int last, int first, float sum_obs, float& cost,
                    std::optional<std::string_view> plot) {
  // The done flags of the phase are cleared before any intensity is computed, so that no routine
  // meets a flag set during an earlier cost.
  cm::Calc.MOM_DONE(n) = 0;
  cm::Calc.POS_DONE(n) = 0;
  const cm::Phase_Type& ph = cm::Phases(n);
  Call c{p, n, offset, last, ph.Nsym, ph.Nat, ph.Cen};
  if (ph.Jbt == 0) {
    // each reflection's value depends on the model alone: the reflections may share out among threads
    const long terms = static_cast<long>(last - first + 1) * std::max(ph.Nat, 1) * std::max(ph.Nsym, 1);
    // The work estimate is reflections times atoms times symmetry operators; 500, 20 and 8 give
    // 80000. Each reflection works on its own copy of the Call, so threads only read the shared
    // one.
    reflection_threads::For_Each_Reflection(first, last, terms, [&c](int i) {
      Call own = c;
      wa::FF(i, own.p) = calculated_intensity(own, i);
    });
  } else {
    // The other kinds run one after another, since they may change the Call and write the magnetic
    // slots.
    for (int i = last; i >= first; --i) wa::FF(i, p) = calculated_intensity(c, i);
  }
  const int ipr = cm::Patterns(p).Ipr;
  cost = ipr == -1 || ipr == -2 ? profile_cost(p, n, plot.has_value())
                                : integrated_cost(p, n, first, last, sum_obs, plot.has_value());
}

bool Cost_Routine_Available(int p, int n, std::string& text) {
  const cm::Phase_Type& ph = cm::Phases(n);
  const sc::Search_Services_Type& s = sc::Services;
  bool ok = true;
  switch (ph.Jbt) {
    case 0:
    case 6:
    case -6:
      break;
    case 4:
      ok = s.Rigid_Body_Structure_Factor_Value != nullptr;
      break;
    case 1:
    case -1:
      ok = satellite_routine(ph) != nullptr;
      break;
    case 5:
    case -5:
      ok = s.Conical_Structure_Factor != nullptr;
      break;
    case 10:
    case -10:
      // Both routines must be present, because IHKL decides for each reflection which of them is
      // called.
      ok = cm::Phase_Patterns(n, p).Itypdata == 2 ? s.Orbital_Ff_Structure_Factor != nullptr
                                                  : satellite_routine(ph) != nullptr &&
                                                        fundamental_routine(ph) != nullptr;
      break;
    default:
      ok = false;
  }
  if (!ok) text = " => No structure-factor value routine for the search of phase " + std::to_string(n) +
                  " (Jbt = " + std::to_string(ph.Jbt) + ")";
  return ok;
}

}  // namespace annealing_cost
