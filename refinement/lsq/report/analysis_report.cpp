// The analysis of a finished refinement of one powder pattern, written to the
// summary: global indicators, the Rp that counting statistics allow, the
// effective number of reflections that the resolution separates, the counts of
// refined parameters by class, the per-phase indicators, estimates of the
// accuracy of the standard deviations, shared parameters and advice.
#include "analysis_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "control_model.h"
#include "latx_math_general.h"
#include "latx_random_deviates.h"
#include "lsq_agreement.h"
#include "lsq_state.h"
#include "profile_arrays.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "runtime_io.h"
#include "work_arrays.h"

namespace lsq_report {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
using runtime_io::write_formatted;

constexpr int Rpa_Unit = 2, Summary = 8;
// Half-widths of the neighbour window, in units of the reflection's FWHM. The order p = 1, 1/2,
// 1/4 is shared by Enref, Eff, Ratio, ChiI and Scott, so index 1 is the middle level everywhere
// below.
constexpr float Levels[3] = {1.0f, 0.5f, 0.25f};

// The absolute value comes before the shift, so a negative code yields the same three bits (24 to
// 26) as its positive twin.
int wavelength_of(int code) { return (std::abs(code) >> 24) & 7; }

// Number, from 1, of the profile point that belongs to the position x. With a constant step,
// adding 1.5 before truncation rounds to the nearest point: x = Thmin + 2.4 Step gives 3.9, hence
// point 3, which lies at Thmin + 2 Step. Otherwise the stored abscissae are searched.
int point_of(int p, float x) {
  const auto& pat = cm::Patterns(p);
  int i = 0;
  if (pat.ConstStep == 1)
    i = static_cast<int>((x - pat.Thmin) / pat.Step + 1.5f);
  else
    i = latx_math_general::locate_r({&wa::TXV(1, p), static_cast<std::size_t>(pat.NPTS)}, pat.NPTS, x);
  // The inner maximum keeps the upper bound at 1 or more, because std::clamp needs its bounds in
  // order even when NPTS is 0.
  return std::clamp(i, 1, std::max(pat.NPTS, 1));  // a reflection outside the range takes the end point
}

// s = 1/d of the scattering variable P.
float inverse_d(int p, float P) {
  const auto& pat = cm::Patterns(p);
  const float C = cm::Lsq_Patterns(p).Dsp_Constant;
  // For Uni 1 the variable is proportional to d, for Uni 2 to 1/d, with the same constant C. In
  // the remaining case P is the angle 2theta in degrees and Bragg's law applies: P = 60 with a
  // wavelength of 1.5 gives 2 x 0.5 / 1.5 = 0.667.
  if (pat.Uni == 1) return C / P;
  if (pat.Uni == 2) return P / C;
  return 2.0f * latx_math_general::sind_sp(P / 2.0f) / pat.Lambda(1);
}

// Tallies of one phase: its share of the intensity, the reflections counted, the intensity and
// profile parameters, the effective reflections per level, and the width and position of its
// sharpest reflection. sharp_H starts at a large width so that the first narrower reflection
// replaces it.
struct Phase_Work {
  float frac = 0;
  int Nref = 0, Nintdp = 0, Nprofp = 0;
  std::array<float, 3> Enref{};
  float sharp_H = 1000.0f, sharp_P = 0.0f;
};

}  // namespace

// Gathers all figures first and then writes them, since the tables need sums over the whole
// pattern. Chi2I, RB, RF and SI are indexed by phase number minus 1 and need Nph entries. SI is
// also an output: the intensities passed in are replaced by fractions of their sum. Fractions must
// exist before the reflections are weighted, and parameter counts before the ratios are formed.
void Refinement_Analysis(int p, int Nph, int Npar, std::span<const float> Chi2I, std::span<const float> RB,
                         std::span<const float> RF, std::span<float> SI) {
  using lsq_state::Stats_All;
  using lsq_state::Stats_Bragg;
  const auto& pat = cm::Patterns(p);
  const auto& jo = cm::Job_Options;
  std::vector<Phase_Work> ph(static_cast<std::size_t>(Nph) + 1);
  // Two tests of different strictness: a phase with Irf 4 takes no share in the fractions, while
  // the phase tables and the Chi2 per phase also require a nonzero Cont.
  auto counted = [&](int k) { return cm::Phase_Patterns(k, p).Irf != 4; };
  auto contributes = [&](int k) { return counted(k) && cm::Phase_Patterns(k, p).Cont != 0; };

  // 1. phase fractions
  float S = 0.0f, Rw_B = 0.0f, Rw_F = 0.0f;
  // The sum must be complete before the next loop, which overwrites SI. Intensities 30 and 10 give
  // fractions 0.75 and 0.25; Bragg factors 4 and 8 then average to 0.75 x 4 + 0.25 x 8 = 5.
  for (int k = 1; k <= Nph; ++k)
    if (counted(k)) S += SI[k - 1];
  for (int k = 1; k <= Nph; ++k) {
    // A phase left out here keeps its SI value as passed in and a fraction of 0, so its
    // reflections add no weight later.
    if (!counted(k)) continue;
    // A zero total gives zero fractions instead of a division by zero.
    SI[k - 1] = S != 0.0f ? SI[k - 1] / S : 0.0f;
    ph[k].frac = SI[k - 1];
    Rw_B += RB[k - 1] * ph[k].frac;
    Rw_F += RF[k - 1] * ph[k].frac;
  }

  // 2. statistical expectation and the residual by quarters of the pattern
  run_control::Set_Random_Seed({});  // seeded from the clock
  // Integer division: the points left over go to the last quarter. With 10 points q is 2, and the
  // quarters are 1-2, 3-4, 5-6 and 7-10.
  const int q = pat.NPTS / 4;
  float Dsum = 0.0f;
  std::array<float, 4> region{};
  for (int i = 1; i <= pat.NPTS; ++i) {
    if (lsq_agreement::In_Excluded_Region(p, i) || profile_arrays::Kr_Excluded(wa::KR(i, p))) continue;
    const float Yo = wa::Y(i, p);
    // For scaled counts the ratio of intensity to variance is the factor that turns the intensity
    // back into counts. Yo = 200 with variance 400 gives c = 0.5 and a mean of 100 counts; a draw
    // of 110 returns as 110 / 0.5 = 220 and adds 20 to Dsum.
    float c = wa::VAR(i, p) != 0.0f ? Yo / wa::VAR(i, p) : 1.0f;
    // A tiny, zero or negative factor is replaced by 1, as the draw needs a usable mean and the
    // next line divides by c.
    if (c < 1.0e-4f) c = 1.0f;
    // One random draw per point simulates a repeated measurement. The expected Rp is therefore
    // itself a random estimate and can differ a little between runs on the same data.
    const int k = latx_random_deviates::random_Poisson(Yo * c);
    Dsum += std::abs(Yo - static_cast<float>(k) / c);
    const int r = i <= q ? 0 : i <= 2 * q ? 1 : i > 3 * q ? 3 : 2;
    region[r] += Yo - wa::YC(i, p);
  }
  // One simulated scatter sum serves both expectations; just the denominator changes, from the
  // full observed sum to the net one.
  const float ExpRp = 100.0f * Dsum / Stats_All(p).SumYobs, ExpcRp = 100.0f * Dsum / Stats_All(p).SumYnet;

  // 3. parameter classes, multiplicities and codes of another class
  std::vector<int> cls(static_cast<std::size_t>(Npar) + 1, 0), mult(cls), cross(cls);
  // Classes in cls: 1 global, 2 profile slot, 3 PVK_Lcode entry, 4 intensity-affecting, 0 not
  // found. A parameter gets the class of the first place that holds its code, searching the global
  // codes, then phase by phase the profile slots, the PVK entries and the atoms. It is counted
  // once, and for that phase alone, even when several places share it. Class 3 is counted with the
  // profile parameters.
  int Nglob = 0, Nprof = 0, Nint = 0;
  bool PrefRefined = false;
  // First and last atom of phase k in the common atom list, both included; a phase without atoms
  // gives an empty range, as last is then below first.
  auto atom_range = [&](int k) { return std::pair{cm::Atom_Offset(k) + 1, cm::Atom_Offset(k) + cm::Phases(k).Nat}; };
  for (int n = 1; n <= Npar; ++n) {
    bool found = false;
    for (int l = 1; l <= 300 && !found; ++l) found = pat.Glb_Lcode(l) == n;
    if (found) {
      cls[n] = 1;
      ++Nglob;
      continue;
    }
    for (int k = 1; k <= Nph && cls[n] == 0; ++k) {
      const auto& kp = cm::Phase_Patterns(k, p);
      for (int l = 1; l <= run_dimensions::Prof_Slots && cls[n] == 0; ++l)
        if (kp.Prof_Lcode(l) == n) {
          // Slots 12 and 13 sit among the profile slots but count as intensity parameters. The
          // calls of note below make the same exception, and the two must agree or these slots
          // would be reported as mixed.
          if (l == 12 || l == 13) {
            cls[n] = 4;
            ++Nint;
            ++ph[k].Nintdp;
            PrefRefined = true;
          } else {
            cls[n] = 2;
            ++Nprof;
            ++ph[k].Nprofp;
          }
        }
      // A class found in the profile slots ends the search here, so a later place cannot count the
      // parameter again.
      if (cls[n] != 0) break;
      // The absolute value lets a negative Nvk stand for as many vectors as a positive one.
      for (int v = 1; v <= std::abs(cm::Phases(k).Nvk) && cls[n] == 0; ++v)
        for (int c = 1; c <= 3; ++c)
          if (cm::Phases(k).PVK_Lcode(v, c) == n) {
            cls[n] = 3;
            ++Nprof;
            ++ph[k].Nprofp;
            break;
          }
      if (cls[n] != 0) break;
      const auto [first, last] = atom_range(k);
      for (int a = first; a <= last && cls[n] == 0; ++a)
        for (int s = 1; s <= run_dimensions::Atom_Slots; ++s)
          if (cm::Atoms(a).Atom_Lcode(s) == n) {
            cls[n] = 4;
            ++Nint;
            ++ph[k].Nintdp;
            break;
          }
    }
  }
  // Records one use of parameter n in a place of class own; codes outside 1..Npar are ignored. It
  // needs the finished cls. A parameter found first in a profile slot and used again by an atom
  // ends with class 2, mult 2 and cross 1, and so appears in both lists of correlated parameters.
  auto note = [&](int n, int own) {
    if (n < 1 || n > Npar) return;
    ++mult[n];
    if (cls[n] != own) ++cross[n];
  };
  for (int l = 1; l <= 300; ++l) note(pat.Glb_Lcode(l), 1);
  for (int k = 1; k <= Nph; ++k) {
    const auto& kp = cm::Phase_Patterns(k, p);
    for (int l = 1; l <= run_dimensions::Prof_Slots; ++l) note(kp.Prof_Lcode(l), l == 12 || l == 13 ? 4 : 2);
    for (int v = 1; v <= std::abs(cm::Phases(k).Nvk); ++v)
      for (int c = 1; c <= 3; ++c) note(cm::Phases(k).PVK_Lcode(v, c), 3);
    const auto [first, last] = atom_range(k);
    for (int a = first; a <= last; ++a)
      for (int s = 1; s <= run_dimensions::Atom_Slots; ++s) note(cm::Atoms(a).Atom_Lcode(s), 4);
  }

  // 4. independent and effective reflections
  int nref = 0;
  // The reflection lists of the phases that are not skipped are numbered in one sequence 1..nref,
  // which bounds the loops and the neighbour range below.
  for (int k = 1; k <= Nph; ++k)
    if (!cm::Lsq_Phases(k).Phase_Skip) nref += cm::Phase_Patterns(k, p).Nref;
  std::vector<float> t(static_cast<std::size_t>(nref) + 1);
  for (int K = 1; K <= nref; ++K) t[K] = lsq_agreement::Reflection_Position(K, p);
  // A switch of 0 or 1: with Dum 3 an excluded region is widened at both ends by Wdt times the
  // reflection's FWHM. Limits 30 and 32 with Wdt 8 and H 0.1 then reject positions from 29.2 to
  // 32.8.
  const float B = jo.Dum == 3 ? 1.0f : 0.0f;
  int n = 0, first_K = 0, last_K = 0;
  float FWHMsum = 0.0f;
  std::array<float, 3> Eff{};
  for (int K = 1; K <= nref; ++K) {
    const float H = wa::REFS(K, 1, p);
    // Reflections of another wavelength code are passed over, here and among the neighbours, so
    // that a reflection repeated for a second wavelength does not count twice.
    bool skip = wavelength_of(wa::IREFS(K, p)) != 1;
    for (int r = 1; r <= pat.Nex && !skip; ++r)
      skip = pat.Excl_Low(r) - B * pat.Wdt * H <= t[K] && t[K] <= pat.Excl_High(r) + B * pat.Wdt * H;
    if (skip) continue;
    const int phK = profile_arrays::Reflection_Phase(wa::IREFS(K, p));
    // Guards the index into ph, which has entries up to Nph.
    if (phK < 1 || phK > Nph) continue;
    ++n;
    if (first_K == 0) first_K = K;
    last_K = K;
    FWHMsum += H;
    auto& w = ph[phK];
    ++w.Nref;
    if (H < w.sharp_H) {
      w.sharp_H = H;
      w.sharp_P = wa::REFS(K, 2, p);
    }
    // The KR word of the point at the peak holds the range of reflections to compare with, which
    // spares a search through the whole list. The range is cut to 1..nref before it is used as an
    // index.
    const std::int64_t kr = wa::KR(point_of(p, t[K]), p);
    const int g1 = std::max(profile_arrays::Kr_First(kr), 1), g2 = std::min(profile_arrays::Kr_Last(kr), nref);
    // Intensity fractions summed within each window: W over the neighbours of any phase, for the
    // pattern's total, and V over those of the same phase, for the phase's own count.
    std::array<float, 3> W{}, V{};
    for (int g = g1; g <= g2; ++g) {
      if (wavelength_of(wa::IREFS(g, p)) != 1) continue;
      const int phg = profile_arrays::Reflection_Phase(wa::IREFS(g, p));
      if (phg < 1 || phg > Nph) continue;
      for (int l = 0; l < 3; ++l)
        if (t[g] >= t[K] - Levels[l] * H && t[g] <= t[K] + Levels[l] * H) {
          W[l] += ph[phg].frac;
          if (phg == phK) V[l] += ph[phg].frac;
        }
    }
    // Each reflection adds its phase fraction divided by the sum in its window, with 1 as the
    // smallest divisor. In a phase of fraction 0.75, an isolated reflection has V = 0.75, raised
    // to 1, and adds 0.75; one with a single neighbour of the same phase has V = 1.5 and adds 0.5.
    for (int l = 0; l < 3; ++l) {
      w.Enref[l] += w.frac / std::max(V[l], 1.0f);
      Eff[l] += w.frac / std::max(W[l], 1.0f);
    }
  }
  const float FWHMav = n > 0 ? FWHMsum / static_cast<float>(n) : 0.0f;
  // Mean number of steps across one FWHM. Without a constant step the mean step is the pattern's
  // length over NPTS - 1. A width of 0.12 with a step of 0.02 gives 6, whose square root, 2.45, is
  // printed later as Pawley's factor.
  const float per_step = pat.ConstStep == 1 ? FWHMav / pat.Step
                                            : FWHMav * static_cast<float>(pat.NPTS - 1) /
                                                  (wa::TXV(pat.NPTS, p) - wa::TXV(1, p));

  // 5. first and last reflection, 6. ratios
  const float P1 = first_K ? wa::REFS(first_K, 2, p) : 0.0f, P2 = last_K ? wa::REFS(last_K, 2, p) : 0.0f;
  const float s1 = inverse_d(p, P1), s2 = inverse_d(p, P2);
  // At least 1, so the ratios stay finite when no intensity parameter is refined; they then equal
  // the effective numbers themselves.
  const float Nint_r = static_cast<float>(std::max(Nint, 1));
  const std::array<float, 3> Ratio = {Eff[0] / Nint_r, Eff[1] / Nint_r, Eff[2] / Nint_r};

  const char* dashes = "       ----------------------------------------------------";
  write_formatted(Summary, "(/,/,A)", dashes);
  write_formatted(Summary, "(A,I2,A)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", p, "   -");
  write_formatted(Summary, "(A,/,/)", dashes);
  write_formatted(Summary, "(A,/)", " => GLOBAL INDICATORS:");
  write_formatted(Summary, "(A)", "    The first and last reflections appears at:");
  write_formatted(Summary, "(A,2F14.3)", "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", P1, P2);
  write_formatted(Summary, "(A,2F10.4)", "    s (angstroms-1) => ", s1, s2);
  write_formatted(Summary, "(A,2F10.4)", "    D (angstroms  ) => ", 1.0f / s1, 1.0f / s2);
  write_formatted(Summary, "(A,2F10.4)", "    sin(theta/lamb) => ", 0.5f * s1, 0.5f * s2);
  constexpr float Two_Pi = 6.2831853f;
  write_formatted(Summary, "(A,2F10.4,/)", "    Q (angstroms-1) => ", Two_Pi * s1, Two_Pi * s2);
  write_formatted(Summary, "(2(A,F8.4))", "    The average FWHM is: ", FWHMav, "  Fwhm(av)/step = ", per_step);
  write_formatted(Summary, "(/,A,4F11.2,A,/,A,F11.2,/)", " => Sum(Yiobs-Yical): ", region, " <- Four regions",
                  "            Total ->  ", region[0] + region[1] + region[2] + region[3]);
  write_formatted(Summary, "(A,F8.2,A,F8.2)", "  Expected Rp (background uncorrected): ", ExpRp, " Observed-> ",
                  Stats_All(p).Rp);
  write_formatted(Summary, "(A,F8.2,A,F8.2)", "  Expected cRp(background   corrected): ", ExpcRp, " Observed-> ",
                  Stats_All(p).cRp);
  write_formatted(Summary, "(A,F8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", Stats_All(p).Rp / ExpRp);
  write_formatted(Summary, "(A,F8.2)", "  Weighted Average Bragg R-factor: ", Rw_B);
  write_formatted(Summary, "(A,F8.2)", "  Weighted Average      RF-factor: ", Rw_F);
  // Chi2 of the points with Bragg contributions, not of all points. It is also the divisor in the
  // SCOR estimates and the value that Analysis_Advice judges.
  const float N = Stats_Bragg(p).Pattern_Chi2;
  write_formatted(Summary, "(A,F8.2,/)", "  Reduced Chi-square : ", N);
  write_formatted(Summary, "(A,I6)", " => Total number of \"independent\" reflections: ", n);
  write_formatted(Summary, "(A,/,3(A,F6.1,/))", "    Effective number (account for resolution) of reflections: ",
                  "                      at level p=1.00  :", Eff[0], "                      at level p=0.50  :",
                  Eff[1], "                      at level p=0.25  :", Eff[2]);
  write_formatted(Summary, "(A,/,A,/,A,/,/,A,/,/,A,/)", "    A reflection contributes as x/(x+nearest), where \"x\"  ",
                  "    is the fraction of the total area of the current phase and ",
                  "   \"nearest\" is the number of adjacent reflections verifying the formula:",
                  "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ",
                  "   \"nearest\" is weighted by the corresponding \"x(s)\" ");
  write_formatted(Summary, "(3(A,I6,/),A)", " =>             Number of global  refined parameters: ", Nglob,
                  "                Number of profile refined parameters: ", Nprof,
                  "    Number of intensity-affecting refined parameters: ", Nint,
                  "      (Preferred orientation belongs to this class)   ");
  write_formatted(Summary, "(/,A,3(/,A,F6.1))",
                  " => (Effective Number of reflections)/(Number of intensity parameters)= refni",
                  "      Ratio ( Optimistic view,p=0.25): ", Ratio[2], "      Ratio (Pessimistic view,p=1.00): ",
                  Ratio[0], "      Ratio (   Eclectic view,p=0.50): ", Ratio[1]);
  // The lines on unit 2 repeat chosen figures behind a four-letter keyword, without the
  // explanatory text, when Rpa is 1 or more.
  const bool rpa = jo.Rpa >= 1;
  if (rpa) {
    write_formatted(Rpa_Unit, "(A,2F8.3)", "EXRP ", ExpRp, Stats_All(p).Rp / ExpRp);
    write_formatted(Rpa_Unit, "(A,I5,3F8.2)", "REFL ", n, Eff[0], Eff[1], Eff[2]);
    write_formatted(Rpa_Unit, "(A,3I5)", "REFP ", Nglob, Nprof, Nint);
    write_formatted(Rpa_Unit, "(A,3F8.2)", "SOLV ", Ratio[0], Ratio[1], Ratio[2]);
  }

  // phase indicators
  write_formatted(Summary, "(/,A,/)", " => PHASE DEPENDENT INDICATORS:");
  write_formatted(Summary, "(A)", " => Positions and FWHM of the sharpest reflection");
  write_formatted(Summary, "(/,A,/)", "     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  const float C = cm::Lsq_Patterns(p).Dsp_Constant;
  for (int k = 1; k <= Nph; ++k) {
    if (!contributes(k)) continue;
    const float P = ph[k].sharp_P, H = ph[k].sharp_H;
    float Q = 0, DQ = 0, Ddd = 0;
    if (pat.Uni == 1 || pat.Uni == 2) {
      Q = pat.Uni == 1 ? Two_Pi * C / P : Two_Pi * P / C;
      // Q is proportional or inversely proportional to P here, so to first order the relative
      // width of Q equals that of P, in either case H / P.
      DQ = H * Q / P;
      Ddd = 100.0f * H / P;
    } else {
      Q = 2.0f * Two_Pi * latx_math_general::sind_sp(P / 2.0f) / pat.Lambda(1);
      // The width follows from the derivative of the sine in Q, hence the cosine; it is a
      // first-order conversion of the FWHM at the peak position.
      DQ = H * 0.1096622f * latx_math_general::cosd_sp(P / 2.0f) / pat.Lambda(1);
      Ddd = 100.0f * DQ / Q;
    }
    const float V = cm::Lsq_Phase_Patterns(k, p).Vol_Pat(1);
    // The spacing shrinks with the cell volume and with the square of Q, so it can be set against
    // DQ in the same row to judge overlap.
    const float Delta = static_cast<float>(cm::Phases(k).Nsym) * 19.739208f / (V * Q * Q);
    write_formatted(Summary, "(I8,2X,F9.2,F9.4,F9.4,2F9.5,F7.3)", k, P, H, Q, DQ, Delta, Ddd);
  }
  write_formatted(Summary, "(/,A,/,A,/)", "   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
                  " Delta is the expected step between consecutive reflections at Q");
  write_formatted(Summary, "(A)", " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  write_formatted(Summary, "(A)", "                                         R:p=1  R:p=1/2  R:p=1/4");
  for (int k = 1; k <= Nph; ++k) {
    if (!contributes(k)) continue;
    const auto& w = ph[k];
    write_formatted(Summary, "(1X,I5,F8.2,3I8,3F8.2)", k, 100.0f * w.frac, w.Nintdp, w.Nprofp, w.Nref, w.Enref);
    // The second row of a phase divides its effective reflections by its intensity parameters,
    // with 1 as the smallest divisor.
    const float d = static_cast<float>(std::max(w.Nintdp, 1));
    write_formatted(Summary, "(38X,3F8.2)", w.Enref[0] / d, w.Enref[1] / d, w.Enref[2] / d);
  }
  write_formatted(Summary, "(7(A,/))", "  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
                  " Nintdp: Number of intensity-affecting refined parameters",
                  " Nprofp: Number of profile refined parameters",
                  "   Nref: Number \"independent\" contributing reflections",
                  "  Enref: Effective Number of reflections for each p-value",
                  "R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" ");

  // standard deviations
  write_formatted(Summary, "(/,A,/)", " => ANALYSIS OF STANDARD DEVIATIONS");
  // Entries of phases that do not contribute stay 0; the SCOR loop below skips them by the same
  // test.
  std::vector<std::array<float, 3>> ChiI(static_cast<std::size_t>(Nph) + 1);
  for (int k = 1; k <= Nph; ++k) {
    if (!contributes(k)) continue;
    std::array<float, 3> DF{};
    for (int l = 0; l < 3; ++l) {
      // Degrees of freedom never fall below 1: 40.5 effective reflections and 12 parameters leave
      // 28.5, but 8 reflections and 12 parameters give 1, so the Chi2 of the phase is then not
      // reduced at all.
      DF[l] = std::max(1.0f, ph[k].Enref[l] - static_cast<float>(ph[k].Nintdp));
      ChiI[k][l] = Chi2I[k - 1] / DF[l];
    }
    write_formatted(Summary, "(A,I2,A,3F8.2)", "    Phase: ", k, " Degrees of freedom for p=1, 1/2, 1/4: ", DF);
    write_formatted(Summary, "(A,A,3F8.2)", "             ", " Chi2 based on integrated intensities: ", ChiI[k]);
  }
  // The excess of the weighted residual over points minus global and profile parameters, truncated
  // to a whole number. A residual of 2500.6 with 2000 points and 25 such parameters gives 525;
  // with 120 effective reflections and 20 intensity parameters the next step yields 525 / 100 + 1
  // = 6.25.
  const float Sc = std::trunc(Stats_Bragg(p).Residual - static_cast<float>(lsq_state::Pattern_Nfit(p) - Nglob - Nprof));
  std::array<float, 3> Scott{};
  // The absolute value matters when the effective reflections are fewer than the intensity
  // parameters: the term could turn negative, and its square root is taken below.
  for (int l = 0; l < 3; ++l) Scott[l] = std::abs(Sc / (Eff[l] - static_cast<float>(Nint)) + 1.0f);
  write_formatted(Summary, "(A,A,3F8.2)", "             ", " Calculated with Scott'S FORMULA     : ", Scott);
  write_formatted(Summary, "(/,A,/,A,/,A,/,A)", " => Standard deviations concern the PRECISION of parameters and",
                  "    represent ACCURACY only if there is no systematic errors",
                  "    A better estimate of the accuracy of structural parameters",
                  "    is obtained multiplying sigmas by the parameter SCOR");
  const float scor = lsq_state::SCOR(p);
  write_formatted(Summary, "(A,F8.4,A)", " -> SCOR = ", scor, " { Berar'S FORMULA}");
  write_formatted(Summary, "(A,F8.4,A)", " -> SCOR = ", std::sqrt(per_step), " {Pawley'S FORMULA}");
  if (rpa) write_formatted(Rpa_Unit, "(A,F10.4)", "SCOR ", scor);
  write_formatted(Summary, "(A)", " -> Application of modified Scott'S FORMULA");
  for (int k = 1; k <= Nph; ++k) {
    if (!contributes(k)) continue;  // a phase outside the pattern has no degrees of freedom
    std::array<float, 3> v{};
    for (int l = 0; l < 3; ++l) v[l] = std::sqrt(ChiI[k][l] / N);
    write_formatted(Summary, "(A,3F8.4)", "    SCOR(p=1,1/2,1/4) = ", v);
    if (rpa) write_formatted(Rpa_Unit, "(A,I1,2X,3F8.2)", "SCOR", k, v);
  }
  write_formatted(Summary, "(A,3F8.4)", "    SCOR(expected Si) = ", std::sqrt(Scott[0] / N), std::sqrt(Scott[1] / N),
                  std::sqrt(Scott[2] / N));
  write_formatted(Summary, "(A,/,A)", "   Warning! Do not take into account Scott'S SCOR",
                  "            These indicators are under test....");

  // correlated parameters
  write_formatted(Summary, "(/,A,/)", " => ANALYSIS OF CORRELATED PARAMETERS ");
  int shared = 0, warnings = 0;
  for (int m = 1; m <= Npar; ++m)
    if (mult[m] >= 2) {
      write_formatted(Summary, "(A,I4,A,I4,A)", "  -> The parameter: ", m, " appears", mult[m], " times");
      ++shared;
    }
  write_formatted(Summary, "(A,I4,/)", "  -> The number of correlated parameters is :", shared);
  // This list is narrower than the one above: it names parameters used in places of different
  // classes, not those shared within one class.
  for (int m = 1; m <= Npar; ++m)
    if (cross[m] >= 1) {
      write_formatted(Summary, "(A,I4,A)", " => WARNING!!!  Parameter: ", m, " -> correlation of distinct kind");
      // Four is the threshold of Analysis_Advice, so one mixed parameter is enough to replace the
      // verdict by the request to check.
      warnings += 4;
    }
  Analysis_Advice(N, Rw_B, Ratio[1], PrefRefined && std::abs(pat.Job) == 1, warnings);
}

// Writes warnings as each test fails and then one closing verdict. The verdict depends on the
// number of warnings, which starts from the count passed in, and on Grade or Remark, of which at
// most one is set. Both stay 0 when N exceeds 10.
void Analysis_Advice(float N, float Rw_B, float Eclectic, bool Pref_Warning, int warnings) {
  auto lines = [](std::initializer_list<const char*> texts) {
    for (const char* t : texts) write_formatted(Summary, "(A)", t);
  };
  int Grade = 0, Remark = 0;
  if (N < 0.9f) {
    lines({" => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
           "  of the data are not correct and/or you are using an excessive", "  number of parameters"});
    ++warnings;
  }
  if (Pref_Warning) {
    lines({" => WARNING!:", "  Are you really dealing with a preferred orientation problem?"});
    ++warnings;
  }
  if (N > 10.0f) {
    if (Rw_B < 8.0f) {
      lines({" => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
             "  the residuals are dominated by systematic errors in profile."});
      // Reached with N above 10 and Rw_B below 8, so this hint appears for an average Bragg factor
      // between 5 and 8.
      if (Rw_B > 5.0f) lines({"  Try to improve the peak shape model!"});
    } else {
      lines({" => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH", "  the model should be improved  "});
      ++warnings;
    }
  } else if (Rw_B < 8.0f) {
    Grade = 1;
    // A Bragg factor below 5 raises the grade according to N: with Rw_B = 4, N = 2 gives 10 and N
    // = 6 gives 5.
    if (Rw_B < 5.0f) Grade = N < 3.0f ? 10 : N > 3.0f ? 5 : 1;
  } else {
    Remark = 1;
    // Bragg factors from 8 up to 15 with N below 3 get remark 5, the case of a low Chi2 beside a
    // high Bragg factor; other values keep remark 1.
    if (Rw_B < 15.0f) Remark = N < 3.0f ? 5 : 1;
  }
  if (Eclectic < 4.0f) {
    lines({" => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
           "  your intensity-affecting parameters could be rather inaccurate !"});
    ++warnings;
  }
  // Four or more warnings suppress the verdict, and two or three end the report without one. The
  // highest grade also asks for no warning at all, so grade 10 with a single warning prints
  // nothing.
  if (warnings >= 4) {
    lines({" => Please, check carefully what are you doing!"});
  } else if (warnings < 2) {
    if (Grade == 1) lines({" => Your refinement could still be improved!"});
    if (Grade == 5) lines({" => Your refinement seems to be rather good!"});
    if (Grade == 10 && warnings == 0) lines({" => Your refinement seems to be very good!"});
    if (Remark == 1) lines({" => Your Chi-square is NOT HIGH but the model could be improved", "    if the statistic is good enough!"});
    if (Remark == 5)
      lines({" => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
             "    a bad structural model and/or a rather poor statistic"});
  }
}

}  // namespace lsq_report
