// The layout of the integrated reflections and the structure-factor dispatch
// of one monochromatic integrated reflection.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "control_model.h"
#include "crystal_structure_factors.h"
#include "magnetic_structure_factors.h"
#include "modulated_structure_factors.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "sxtal_intensities.h"
#include "sxtal_internal.h"
#include "work_arrays.h"

namespace sxtal_intensities {

namespace cm = control_model;
namespace wa = work_arrays;
namespace rd = run_dimensions;

// Codes from 6 upward jump over slots with other uses: code 5 gives slot 5, code 6 gives 12,
// because 6..11 hold the quadratic form read by Ss_Of, and codes 21 and 22 give 34 and 36, leaving
// out the lambda/2 fraction in 35.
int Scale_Slot(int c) {
  static constexpr int slots[25] = {1, 1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  return c >= 0 && c <= 24 ? slots[c] : 0;
}

// k = 0 gives 0, which lets Block_Top place phase 1 at MaxREFLX without a special case; a k beyond
// NPHT is cut off there.
int Reflections_Through(int k, int p) {
  int n = 0;
  for (int j = 1; j <= k && j <= NPHT; ++j) n += std::as_const(cm::Phase_Patterns)(j, p).Nref_Int;
  return n;
}

// With MaxREFLX = 1000 and two phases of 30 and 20 reflections, phase 1 occupies 1000 down to 971
// and phase 2 occupies 970 down to 951. The scratch rows then start at 949, so row 950 belongs to
// neither. A phase without reflections gets a top one below its bottom, so a downward loop over it
// does nothing.
int Block_Top(int k, int p) { return rd::MaxREFLX - Reflections_Through(k - 1, p); }
int Block_Bottom(int k, int p) { return rd::MaxREFLX - Reflections_Through(k, p) + 1; }
int First_Scratch_Row(int p) { return rd::MaxREFLX - Reflections_Through(cm::Job_Options.Nph, p) - 1; }

// Uses the last MaxREFLX rows of BK, so f = MaxREFLX lands on row MaxPOINT. The result is a
// reference into the shared array, and writing through it changes BK.
float& Magnetic_Part(int f, int p) { return wa::BK(rd::MaxPOINT - rd::MaxREFLX + f, p); }

vec3<float> Scattering_Vector(int k, const vec3<int>& hkl, int v) {
  vec3<float> H{float(hkl[0]), float(hkl[1]), float(hkl[2])};
  // Vector number 0 means a fundamental reflection, whose H stays the plain integer indices.
  if (v > 0)
    for (int i = 0; i < 3; ++i) H[i] += cm::Phases(k).PVK(v, i + 1);
  return H;
}

// The quadratic form gives 1/d^2, and the factor 0.25 turns it into (sin(theta)/lambda)^2 = 1/(4
// d^2). With par(6) = 0.04 and H = (1, 0, 0) the result is 0.01. Slots 9..11 enter the cross terms
// once, so they must already contain the factor 2 of the mixed products.
float Ss_Of(int k, int p, const vec3<float>& H) {
  const auto& par = cm::Phase_Patterns(k, p).Prof_Par;
  return (par(6) * H[0] * H[0] + par(7) * H[1] * H[1] + par(8) * H[2] * H[2] + par(9) * H[1] * H[2] +
          par(10) * H[0] * H[2] + par(11) * H[0] * H[1]) *
         0.25f;
}

// Counts distinct parameter numbers, so atoms tied to one parameter count once. Codes 3, 3, 5 and
// 8, with 8 also used by a profile parameter, give 2.
int Npar_Atoms(int k) {
  std::set<int> atom_numbers;
  const int offset = cm::Atom_Offset(k);
  for (int a = offset + 1; a <= offset + cm::Phases(k).Nat; ++a)
    for (int s = 1; s <= rd::Atom_Slots; ++s)
      if (cm::Atoms(a).Atom_Lcode(s) > 0) atom_numbers.insert(cm::Atoms(a).Atom_Lcode(s));
  // A number that also drives a pattern or profile parameter is dropped, whichever pattern or
  // phase uses it. Numbers shared with atoms of another phase are not removed.
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    for (int s = 1; s <= rd::Glb_Slots; ++s) atom_numbers.erase(cm::Patterns(p).Glb_Lcode(s));
    for (int j = 1; j <= cm::Job_Options.Nph; ++j)
      for (int s = 1; s <= rd::Prof_Slots; ++s) atom_numbers.erase(cm::Phase_Patterns(j, p).Prof_Lcode(s));
  }
  return static_cast<int>(atom_numbers.size());
}

namespace detail {

// A vector k is equivalent to its opposite when some operator R makes kR + k integral in all three
// components. For k = (0.5, 0, 0) the identity already gives (1, 0, 0); for k = (0.3, 0, 0) it
// gives 0.6 and another operator has to succeed. A phase without vectors returns false.
bool Kneg_Flag(int k) {
  const cm::Phase_Type& ph = cm::Phases(k);
  if (ph.Nvk_Neg == "Y") return false;  // the opposites are listed as vectors of their own
  const auto& g = ph.Space_Group;
  for (int v = 1; v <= ph.Nvk; ++v) {
    bool equivalent = false;
    for (int n = 1; n <= g.Multiplicity && !equivalent; ++n) {
      bool integral = true;
      for (int j = 1; j <= 3 && integral; ++j) {
        float kr = 0.0f;
        // k multiplies the rotation from the left as a row vector, hence the sum over the first
        // index of Rot_Mat.
        for (int i = 1; i <= 3; ++i) kr += ph.PVK(v, i) * float(g.SymOp(n).Rot_Mat(i, j));
        const float d = kr + ph.PVK(v, j);
        integral = std::abs(d - std::round(d)) < 1.0e-4f;
      }
      equivalent = integral;
    }
    // One vector without an equivalent opposite settles the answer for the whole phase.
    if (!equivalent) return true;
  }
  return false;
}

namespace {

// The arguments of one magnetic evaluation.
struct Call {
  int p, f, k, nsym, nat, iat0, cen, v;
  // hkl and H are references to the dispatcher's arguments, so a Call must not outlive the
  // Dispatch call that built it.
  const vec3<int>& hkl;
  const vec3<float>& H;
  float ss;
};

// A number of zero or less marks a parameter that is not refined, and its derivative is dropped.
// Values are added, so several contributions to one parameter accumulate.
void add_deriv(int n, float value) {
  if (n > 0 && n <= wa::DERIV.extent(1)) wa::DERIV(n) += value;
}

// The magnetic routine of a |Jbt| 1 phase or of a satellite.
Magnetic_Routine satellite_routine(const cm::Phase_Type& ph) {
  // The helix test comes first and wins over Isy = -2; Check_Integrated_Phases tests for the
  // needed routines in the same order.
  if (ph.Hel == 2) return Routines.Magnetic_Sf_Multi_Helix;
  if (ph.Isy == -2) return Routines.Magnetic_Sf_Basis;
  return Routines.Magnetic_Structure_Factor;
}

float evaluate(Magnetic_Routine routine, const Call& c, bool opposite, const mat3<int>* rot, const vec3<float>* tr,
               char mode) {
  float value = 0.0f;
  // An empty table entry yields 0 instead of a call through a null pointer.
  if (routine) routine(c.p, c.f, c.k, c.nsym, c.nat, c.iat0, c.cen, c.H, c.ss, value, opposite, rot, tr, mode, c.v);
  return value;
}

// The domain sum of the phase's domain set; with_derivatives adds the population derivatives.
float domain_sum(Magnetic_Routine routine, const Call& c, bool with_translation, bool both_populations,
                 bool with_derivatives) {
  const cm::Phase_Type& ph = cm::Phases(c.k);
  const cm::Mag_Domain_Type& set = cm::Mag_Domains(ph.Dom_Set);
  const char mode = set.Twin ? 'T' : 'N';
  const int n = set.N_Dom;
  // One extra element lets the domains be indexed from 1. fb keeps its zeros when the opposite
  // evaluation is not made.
  std::vector<float> fa(static_cast<std::size_t>(n) + 1, 0.0f), fb(fa);
  float sum = 0.0f;
  for (int j = 1; j <= n; ++j) {
    mat3<int> rot{};
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) rot(a, b) = set.Dom_Rot(a, b, j);
    const vec3<float> tr{set.Dom_Tr(1, j), set.Dom_Tr(2, j), set.Dom_Tr(3, j)};
    const vec3<float>* t = with_translation && set.Full_Op ? &tr : nullptr;
    fa[j] = evaluate(routine, c, false, &rot, t, mode);
    sum += set.Pop(1, j) * fa[j];
    if (both_populations && set.Chiral) {
      fb[j] = evaluate(routine, c, true, &rot, t, mode);
      sum += set.Pop(2, j) * fb[j];
    }
  }
  // The last population is treated as one minus the others, so the derivative for population j is
  // its own value minus the last one. Two domains with values 100 and 40 and a first population of
  // 0.7 give a sum of 82 and a derivative of 60. In a chiral set the dependent population is the
  // second one of domain n, so the loop runs through n and that last term is zero.
  if (with_derivatives && n > 0) {
    if (set.Chiral && both_populations) {
      const float last = fb[n];
      for (int j = 1; j <= n; ++j) {
        add_deriv(static_cast<int>(set.Pop_Lcode(1, j)), fa[j] - last);
        add_deriv(static_cast<int>(set.Pop_Lcode(2, j)), fb[j] - last);
      }
    } else {
      const float last = fa[n];
      for (int j = 1; j < n; ++j) add_deriv(static_cast<int>(set.Pop_Lcode(1, j)), fa[j] - last);
    }
  }
  if (cm::Job_Options.Cycle_Number == 1 && cm::Patterns(c.p).Hkl == 10 && runtime_units::unit_opened(Mdom_Unit)) {
    std::string line = runtime_format::list_directed(c.H[0], c.H[1], c.H[2], sum);
    for (int j = 1; j <= n; ++j) line += runtime_format::list_directed(fa[j]);
    if (set.Chiral)
      for (int j = 1; j <= n; ++j) line += runtime_format::list_directed(fb[j]);
    runtime_units::write_line(Mdom_Unit, line);
  }
  return sum;
}

// The mixing of the two evaluations of a phase whose vector is not equivalent to its opposite.
float opposite_mixing(Magnetic_Routine routine, const Call& c) {
  const auto& pp = cm::Phase_Patterns(c.k, c.p);
  const float fa = evaluate(routine, c, false, nullptr, nullptr, 'N');
  const float fb = evaluate(routine, c, true, nullptr, nullptr, 'N');
  const float x = pp.Prof_Par(39);
  // The derivative of (1 - x) fa + x fb with respect to x. For fa = 80, fb = 40 and x = 0.25 the
  // value is 70 and the derivative -40.
  add_deriv(pp.Prof_Lcode(39), fb - fa);
  return (1.0f - x) * fa + x * fb;
}

// Magnetic F2 of a satellite (or of a |Jbt| 1 reflection): domain sum, mixing or one call.
float satellite_value(const Call& c) {
  const cm::Phase_Type& ph = cm::Phases(c.k);
  const Magnetic_Routine routine = satellite_routine(ph);
  // Domain translations are passed on only to the Fourier-component routine; the helix and basis
  // routines get a null translation.
  const bool translation = routine == Routines.Magnetic_Structure_Factor;
  // A domain set takes precedence over the mixing by slot 39: there, opposite evaluations are
  // weighted by the second populations of a chiral set.
  if (ph.Dom_Set > 0) return domain_sum(routine, c, translation, true, true);
  if (Kneg_Flag(c.k)) return opposite_mixing(routine, c);
  return evaluate(routine, c, false, nullptr, nullptr, 'N');
}

// Nuclear and magnetic parts of a magnetic space-group phase with a domain
// set: the nuclear part once, the magnetic part summed over the domains with
// their first populations. The routine adds the derivatives of every part it
// computes, so each call computes one part only (the reflection kind in IHKL,
// restored afterwards) and the derivatives of a domain are weighted by its
// population like its value.
void magnetic_group_domains(const Call& c, float& nuclear, float& magnetic) {
  const cm::Mag_Domain_Type& set = cm::Mag_Domains(cm::Phases(c.k).Dom_Set);
  const char mode = set.Twin ? 'T' : 'N';
  // A reference into IHKL, so the structure factor called below sees the temporary kind.
  int& kind = wa::IHKL(c.f, c.p);
  const int given = kind;
  float unused = 0.0f;
  // Kind 0 asks for the nuclear part alone, 2 for both parts, and other values for the magnetic
  // part alone. A part that is not asked for keeps the caller's value, so both outputs must be
  // zero on entry.
  if (given == 0 || given == 2) {
    kind = 0;
    magnetic_structure_factors::Magnetic_Ff_Structure_Factor(c.p, c.f, c.k, c.nat, c.iat0, c.cen, c.H, c.ss, nuclear,
                                                             unused);
  }
  if (given != 0) {
    kind = 1;
    const int n = wa::DERIV.extent(1);
    std::vector<float> before(static_cast<std::size_t>(n));
    for (int j = 1; j <= set.N_Dom; ++j) {
      mat3<int> rot{};
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) rot(a, b) = set.Dom_Rot(a, b, j);
      const vec3<float> tr{set.Dom_Tr(1, j), set.Dom_Tr(2, j), set.Dom_Tr(3, j)};
      // DERIV already holds earlier contributions, including those of the nuclear part and
      // previous domains, so the snapshot is taken anew for each domain.
      for (int i = 1; i <= n; ++i) before[static_cast<std::size_t>(i - 1)] = wa::DERIV(i);
      float m2 = 0.0f;
      magnetic_structure_factors::Magnetic_Ff_Structure_Factor(c.p, c.f, c.k, c.nat, c.iat0, c.cen, c.H, c.ss, unused,
                                                               m2, &rot, set.Full_Op ? &tr : nullptr, &mode);
      const float pop = set.Pop(1, j);
      for (int i = 1; i <= n; ++i) {
        const float b = before[static_cast<std::size_t>(i - 1)];
        // Scales just the amount this domain added: with 10 before the call, 30 after it and a
        // population of 0.25, the entry becomes 15.
        wa::DERIV(i) = b + pop * (wa::DERIV(i) - b);
      }
      magnetic += pop * m2;
    }
  }
  kind = given;
}

}  // namespace

// The dispatch itself, shared with the Laue dispatcher: v is the reflection's
// vector number, laue selects the Laue rules of |Jbt| 10 phases; the magnetic
// part of F2 goes to magnetic_part when given.
void Dispatch(int p, int f, int k, int nsym, int nat, int iat0, int cen, const vec3<int>& hkl, const vec3<float>& H,
              float ss, float& F2, int v, bool laue, float* magnetic_part) {
  const cm::Phase_Type& ph = cm::Phases(k);
  const Call c{p, f, k, nsym, nat, iat0, cen, v, hkl, H, ss};
  // Branches without a magnetic result do not call this, and the magnetic_part target then keeps
  // its earlier content.
  const auto store = [&](float magnetic) {
    if (magnetic_part) *magnetic_part = magnetic;
  };
  switch (ph.Jbt) {
    case 0:
      crystal_structure_factors::Crystal_Structure_Factor(p, f, k, nsym, nat, iat0, cen, H, ss, F2);
      return;
    case 4:
      // With an empty entry F2 is left as the caller passed it; the same holds for the conical,
      // orbital and unknown-type exits.
      if (Routines.Rigid_Body_Structure_Factor)
        Routines.Rigid_Body_Structure_Factor(p, f, k, nsym, nat, iat0, cen, H, ss, F2);
      return;
    case 6:
    case -6:
      crystal_structure_factors::Sym_Modes_Structure_Factor(p, f, k, nsym, nat, iat0, cen, H, ss, F2);
      return;
    case 5:
    case -5:
      if (Routines.Conical_Structure_Factor) {
        Routines.Conical_Structure_Factor(p, f, k, nsym, nat, iat0, cen, hkl, H, ss, F2, v);
        // A conical phase yields a single value, and all of it is recorded as the magnetic part.
        store(F2);
      }
      return;
    case 1:
    case -1:
      F2 = satellite_value(c);
      store(F2);
      return;
    case 15:
    case -15: {
      if (laue) return;
      float nuclear = 0.0f, magnetic = 0.0f;
      modulated_structure_factors::Modulated_Structure_Factor(p, f, k, nsym, nat, iat0, cen, H, ss, nuclear);
      // Fundamental reflections (v = 0) of a modulated phase have no magnetic term here;
      // satellites add it to the nuclear value.
      if (v > 0 && ph.MagMat >= 1 && Routines.Magnetic_Structure_Factor) {
        magnetic = Kneg_Flag(k) ? opposite_mixing(Routines.Magnetic_Structure_Factor, c)
                                : evaluate(Routines.Magnetic_Structure_Factor, c, false, nullptr, nullptr, 'N');
        store(magnetic);
      }
      F2 = nuclear + magnetic;
      return;
    }
    case 10:
    case -10:
      break;
    default:
      return;
  }
  // nuclear and magnetic phases
  const auto& pp = cm::Phase_Patterns(k, p);
  // F2 receives a flipping ratio here, not a squared structure factor, so this exit comes before
  // any split into nuclear and magnetic parts.
  if (!laue && pp.Itypdata == 2) {
    if (Routines.Orbital_Ff_Structure_Factor) Routines.Orbital_Ff_Structure_Factor(p, f, k, nsym, nat, iat0, cen, H, ss, F2);
    return;
  }
  if (ph.Isy == 2) {
    // the structure factor reads the reflection's kind in the group from
    // IHKL(f); a Laue reflection addressed by its unique number carries it in v
    int& kind = wa::IHKL(f, p);
    // Saved because a Laue call overwrites the row with v. magnetic_group_domains restores only
    // the value it found, which is v in that case, so the row's own kind has to be put back here.
    const int row_kind = kind;
    if (laue) kind = v;
    float nuclear = 0.0f, magnetic = 0.0f;
    if (ph.Dom_Set > 0)
      magnetic_group_domains(c, nuclear, magnetic);
    else
      magnetic_structure_factors::Magnetic_Ff_Structure_Factor(p, f, k, nat, iat0, cen, H, ss, nuclear, magnetic);
    kind = row_kind;
    store(magnetic);
    F2 = nuclear + magnetic;
    return;
  }
  // Satellites of these phases are purely magnetic, so the nuclear structure factor is skipped and
  // F2 equals the magnetic part.
  if (v > 0) {
    F2 = satellite_value(c);
    store(F2);
    return;
  }
  float nuclear = 0.0f, magnetic = 0.0f;
  // For a monochromatic reflection the nuclear part is left out when both ICOD and IWW are below
  // 1, and F2 then holds the magnetic part alone.
  const bool nuclear_wanted = laue || wa::ICOD(f, p) >= 1 || wa::IWW(f, p) >= 1;
  if (nuclear_wanted) crystal_structure_factors::Crystal_Structure_Factor(p, f, k, nsym, nat, iat0, cen, H, ss, nuclear);
  // Reached only with v = 0. A phase with propagation vectors has its magnetic scattering in the
  // satellites, unless Mag_Symbol_Flag asks for a contribution on the fundamental reflections as
  // well.
  if ((ph.MagMat >= 1 && ph.Nvk == 0) || ph.Mag_Symbol_Flag == 1) {
    const Magnetic_Routine routine = ph.Isy == -2 ? Routines.Magnetic_Sf_Basis : Routines.Magnetic_Structure_Factor;
    // The last two arguments restrict the sum to the first populations and add no population
    // derivatives, unlike the call for satellites.
    magnetic = ph.Dom_Set > 0 ? domain_sum(routine, c, routine == Routines.Magnetic_Structure_Factor, false, false)
                              : evaluate(routine, c, false, nullptr, nullptr, 'N');
    store(magnetic);
  }
  F2 = nuclear + magnetic;
}

}  // namespace detail

void Sxtal_Sf_Dispatch(int Ipat, int f, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<int>& hkl,
                       const vec3<float>& H, float Ss, float& F2) {
  // IHKL supplies the vector number, or the reflection kind for phases with Isy = 2. A lambda/2
  // companion comes with its observation's f, so it uses the same IHKL entry and writes its
  // magnetic part to the same BK row.
  detail::Dispatch(Ipat, f, Iph, Nsym, Nat, Iat0, Cen, hkl, H, Ss, F2, wa::IHKL(f, Ipat), false,
                   &Magnetic_Part(f, Ipat));
}

void Check_Integrated_Phases() {
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    const cm::Phase_Type& ph = cm::Phases(k);
    // With Cry = 4 every phase is checked, even one that contributes to no pattern.
    bool integrated = cm::Job_Options.Cry == 4, laue = false, flipping = false;
    for (int p = 1; p <= rd::NUM_PATT; ++p) {
      const auto& pp = cm::Phase_Patterns(k, p);
      if (pp.Cont == 0 || (std::abs(pp.Irf) != 4 && cm::Job_Options.Cry != 4)) continue;
      integrated = true;
      laue = laue || cm::Patterns(p).Uni == 10;
      // Laue patterns do not count, matching Dispatch, which takes the flipping-ratio path only
      // for monochromatic data.
      flipping = flipping || (pp.Itypdata == 2 && cm::Patterns(p).Uni != 10);
    }
    if (!integrated) continue;
    const int jbt = std::abs(ph.Jbt);
    std::string missing;
    // Selects the phases whose magnetic part goes through one of the three Magnetic_Routine
    // entries. Phases with Isy = 2 are excluded because they call Magnetic_Ff_Structure_Factor
    // directly.
    const bool magnetic_fourier = jbt == 1 || (jbt == 10 && ph.Isy != 2 && (ph.Nvk > 0 || ph.MagMat >= 1)) ||
                                  (jbt == 15 && ph.MagMat >= 1);
    // The tests form one chain, so at most one reason is reported per phase. For rigid bodies, Cry
    // = 4 requires the value-only routine and other runs the one with derivatives.
    if (ph.Jbt == 4 && !(cm::Job_Options.Cry == 4 ? Routines.Rigid_Body_Structure_Factor_Value
                                                  : Routines.Rigid_Body_Structure_Factor))
      missing = "rigid-body phase (Jbt = 4)";
    else if (jbt == 10 && flipping && !Routines.Orbital_Ff_Structure_Factor)
      missing = "flipping ratios of a nuclear and magnetic phase";
    else if (jbt == 5 && !Routines.Conical_Structure_Factor)
      missing = "conical magnetic phase";
    else if (magnetic_fourier && ph.Hel == 2 && !Routines.Magnetic_Sf_Multi_Helix)
      missing = "multi-helix magnetic phase";
    else if (magnetic_fourier && ph.Hel != 2 && ph.Isy == -2 && !Routines.Magnetic_Sf_Basis)
      missing = "magnetic phase of basis functions";
    else if (magnetic_fourier && ph.Hel != 2 && ph.Isy != -2 && !Routines.Magnetic_Structure_Factor)
      missing = "magnetic phase of Fourier components";
    else if (laue && jbt != 0 && jbt != 1 && jbt != 4 && jbt != 5 && jbt != 6 && jbt != 10)
      missing = "phase type of a Laue pattern";
    if (missing.empty()) continue;
    const std::string text = runtime_format::format_line("(A,I3,A)", " => Phase", k, ": integrated intensities of a ") +
                             missing + " cannot be calculated by this build";
    runtime_units::write_line(detail::Listing_Unit, text);
    run_messages::Put_Message(text);
    run_messages::Stop_Warning(" Phase type not available for integrated intensities ", 1);
  }
}

}  // namespace sxtal_intensities
