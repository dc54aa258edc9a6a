// Helpers of the profile tests: a fresh model and work arrays per test, one
// cubic phase of two atoms seen by pattern 1, its reflection list in
// ascending position, the points of the pattern, and a walk of the points in
// the cycle's order that keeps the calculated intensity and the derivatives
// of every point.
#ifndef PROFILE_TEST_SUPPORT_H
#define PROFILE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "control_defaults.h"
#include "control_model.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "profile_arrays.h"
#include "profile_calculation.h"
#include "run_dimensions.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace profile_test {

namespace cm = control_model;
namespace wa = work_arrays;
namespace pa = profile_arrays;
namespace pf = profile_calculation;

inline constexpr float Cell_A = 5.4f;

// The calculated pattern of every point and the derivatives of every point.
struct Pattern_Result {
  std::vector<float> yc;
  std::vector<std::vector<float>> deriv;
};

class Profile_Test : public testing::Test {
 protected:
  void SetUp() override {
    control_defaults::Reset_Control_Defaults();
    run_dimensions::MaxPOINT = 4000;
    run_dimensions::MaxREFLX = 400;
    run_dimensions::MaxPARAM = 40;
    run_dimensions::MaxOVERL = 300;
    run_dimensions::NUM_PATT = 1;
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    latx_atomic_tables::Fill_Periodic_Table();
    latx_atomic_tables::Fill_Xray_FF_Table();
    latx_atomic_tables::Fill_Anomalous_Table();
    runtime_units::open(pa::Listing_Unit, suite_testing::scratch_file("listing.out"));
    pa::Services = {};
    cm::Job_Options.Nph = 1;
  }
  void TearDown() override {
    runtime_units::close_all_units();
    wa::Deallocate_Work_Arrays();
  }

  // Phase 1: F m -3 m of cell a, Na at the origin and Cl at (1/2,1/2,1/2) in
  // neutrons, profile code npr on a 2theta pattern of step 0.02 from t0 to t1.
  void build(int npr, float t0 = 20.0f, float t1 = 80.0f, float step = 0.02f, int uni = 0) {
    cm::Phase_Type& ph = cm::Phases(1);
    latx_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", ph.Space_Group);
    ph.Nsym = ph.Space_Group.Num_Red_Ops;
    ph.Cen = ph.Space_Group.Centre_Kind == 2 ? 2 : 1;
    ph.SFMULT = static_cast<float>(ph.Space_Group.Num_Latt * ph.Cen);
    ph.F2MULT = static_cast<int>(ph.SFMULT * ph.SFMULT);
    ph.Laue = 14;
    latx_crystal_metrics::set_crystal_cell({Cell_A, Cell_A, Cell_A}, {90, 90, 90}, cm::Cells.Phase_Cell(1));
    cm::Cells.Phase_Cell_Set(1) = true;
    add_atom("Na", 0.0f, 0.8f);
    add_atom("Cl", 0.5f, 0.6f);
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
    kp.Cont = 1, kp.Npr = npr, kp.Jtyp = 1;
    for (int i = 1; i <= 3; ++i) kp.Cell_Par(i) = Cell_A, kp.Cell_Par(3 + i) = 90.0f;
    latx::barray1<float>& P = kp.Prof_Par;
    P(1) = 2.0f;                                   // Scale
    P(3) = 0.02f, P(4) = -0.01f, P(5) = 0.015f;   // U, V, W
    P(6) = P(7) = P(8) = 1.0f / (Cell_A * Cell_A);
    P(15) = 0.02f, P(16) = 0.03f;                 // X, Y
    P(17) = 0.4f;                                  // Shape1
    cm::Pattern_Type& pat = cm::Patterns(1);
    pat.Uni = uni, pat.Job = 1, pat.Lambda(1) = 1.54f, pat.Wdt = 12.0f, pat.AsyLim = 0.0f;
    pat.Thmin = t0, pat.Step = step, pat.Thmax = t1, pat.ConstStep = 1;
    pat.NPTS = static_cast<int>(std::lround((t1 - t0) / step)) + 1;
    for (int i = 1; i <= pat.NPTS; ++i) {
      wa::TXV(i, 1) = t0 + step * static_cast<float>(i - 1);
      wa::Y(i, 1) = 100.0f, wa::VAR(i, 1) = 100.0f, wa::BK(i, 1) = 10.0f, wa::IWW(i, 1) = 1;
    }
    scattering_species::Set_Scattering_Factors(1, 1, ph.Nat, 0, 0, 1);
    if (uni == 0) generate_cw();
  }

  void add_atom(const char* symbol, float x, float biso) {
    cm::Phase_Type& ph = cm::Phases(1);
    cm::Atom_Type& atom = cm::Atoms(++ph.Nat);
    atom.Atom = std::string(symbol) + "    ";
    atom.Typ = std::string(symbol) + "  ";
    for (int i = 1; i <= 3; ++i) atom.Atom_Par(i) = x;
    atom.Atom_Par(4) = biso, atom.Atom_Par(5) = 1.0f / 48.0f;
  }

  // The reflections h >= k >= l >= 0 of an F lattice inside the pattern, by ascending 2theta.
  void generate_cw() {
    const cm::Pattern_Type& pat = cm::Patterns(1);
    struct R {
      float tt;
      int h, k, l;
    };
    std::vector<R> list;
    for (int h = 0; h <= 12; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l) {
          if ((h + k) % 2 || (k + l) % 2 || h + k + l == 0) continue;
          const float s = pat.Lambda(1) * std::sqrt(static_cast<float>(h * h + k * k + l * l)) / (2 * Cell_A);
          if (s >= 1.0f) continue;
          const float tt = 2.0f * std::asin(s) * 57.29578f;
          if (tt > pat.Thmin - 2.0f && tt < pat.Thmax + 2.0f) list.push_back({tt, h, k, l});
        }
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.tt < b.tt; });
    set_reflections(list.size(), [&](int n, int& h, int& k, int& l) { h = list[n].h, k = list[n].k, l = list[n].l; });
    // Starting widths as the list builder gives them: the first ordering lays
    // its windows by these, the right half of a split peak by HALFL.
    for (std::size_t n = 0; n < list.size(); ++n)
      wa::REFS(n + 1, 1, 1) = wa::HALFL(n + 1, 1) = 0.3f, wa::REFS(n + 1, 2, 1) = list[n].tt;
  }

  void set_reflections(std::size_t count, const std::function<void(int, int&, int&, int&)>& hkl) {
    for (std::size_t n = 0; n < count; ++n) {
      int h, k, l;
      hkl(static_cast<int>(n), h, k, l);
      const int m = static_cast<int>(n) + 1;
      wa::IREFS(m, 1) = pa::Encode_Reflection(1, 1, {h, k, l});
      wa::REFS(m, 3, 1) = 1.0f + 0.01f * static_cast<float>(m);
      wa::CORR(m, 1) = 1.0f;
    }
    cm::Phase_Patterns(1, 1).Nref = static_cast<int>(count);
  }

  // Refines profile slot j of phase 1 as parameter n.
  static void refine(int j, int n) {
    cm::Phase_Patterns(1, 1).Prof_Lcode(j) = n;
    cm::Phase_Patterns(1, 1).Prof_Code(j) = 1.0f;
    cm::Job_Options.NFREE = std::max(cm::Job_Options.NFREE, n);
  }
  static void refine_global(int m, int n) {
    cm::Patterns(1).Glb_Lcode(m) = n;
    cm::Job_Options.NFREE = std::max(cm::Job_Options.NFREE, n);
  }
  static void refine_atom(int g, int slot, int n) {
    cm::Atoms(g).Atom_Lcode(slot) = n;
    cm::Atoms(g).Atom_Code(slot) = 1.0f;
    cm::Job_Options.NFREE = std::max(cm::Job_Options.NFREE, n);
  }

  // One walk over the points in the cycle's order with the routine pair.
 public:
  using Reflection_Routine = void (*)(int, int, bool&, bool&);
  using Point_Routine = void (*)(int, int, float);
  static Pattern_Result walk(Reflection_Routine reflection, Point_Routine point) {
    pa::Set_Background_Flags();
    pf::Order_Contributing_Reflections(1);
    Pattern_Result result;
    const int npts = cm::Patterns(1).NPTS, nfree = cm::Job_Options.NFREE;
    result.yc.assign(npts + 1, 0.0f);
    result.deriv.assign(npts + 1, std::vector<float>(nfree + 1, 0.0f));
    bool negG = false, negL = false;
    int next = 1;
    for (int i = 1; i <= npts; ++i) {
      const std::int64_t K = wa::KR(i, 1);
      if (pa::Kr_Excluded(K)) continue;
      pa::FirstRefl(1) = pa::Kr_First(K), pa::LastRefl(1) = pa::Kr_Last(K);
      if (pa::FirstRefl(1) == 0 || pa::LastRefl(1) == 0) {
        if (!pa::AllPoints(1)) continue;
      } else {
        for (int n = next; n <= pa::LastRefl(1); ++n) reflection(n, 1, negG, negL);
        next = std::max(next, pa::LastRefl(1) + 1);
      }
      point(i, 1, wa::TXV(i, 1));
      result.yc[i] = wa::YC(i, 1);
      for (int k = 1; k <= nfree; ++k) result.deriv[i][k] = wa::DERIV(k);
    }
    pa::Flush_Normal_Equations();
    return result;
  }

 protected:
};

// Largest |analytic - central difference| of parameter k over the points,
// relative to the largest |central difference|; value is moved by +-step.
inline double derivative_misfit(float& value, float step, int k, const std::function<Pattern_Result()>& run) {
  const Pattern_Result base = run();
  const float start = value;
  value = start + step;
  const Pattern_Result up = run();
  value = start - step;
  const Pattern_Result down = run();
  value = start;
  double worst = 0.0, scale = 0.0;
  for (std::size_t i = 1; i < base.yc.size(); ++i) {
    const double fd = (up.yc[i] - down.yc[i]) / (2.0 * step);
    scale = std::max(scale, std::abs(fd));
    worst = std::max(worst, std::abs(fd - base.deriv[i][k]));
  }
  return scale > 0.0 ? worst / scale : worst;
}

}  // namespace profile_test

#endif
