// The normal equations gathered in reflection space against those of the
// points: two phases with interleaved reflections, atoms, scales, widths,
// cell, zero, asymmetry and background refined, with an excluded region and
// with a negative relative contribution (points of negative weight).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "profile_test_support.h"
#include "profiles_internal.h"

namespace {

using namespace profile_test;

struct Route_Case {
  const char* name;
  int code, calc_mode;
  float relative_contribution;
  bool excluded_region;
  bool special_reflections = false;  // some reflections with their own width and shift slots refined
};

class Normal_Route : public Profile_Test, public testing::WithParamInterface<Route_Case> {
 protected:
  // Phase 2: a smaller F m -3 m cell with one atom, its reflections merged
  // with phase 1's by position.
  void add_second_phase(float a2) {
    cm::Job_Options.Nph = 2;
    cm::Phase_Type& ph = cm::Phases(2);
    const cm::Phase_Type& ph1 = cm::Phases(1);
    latx_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", ph.Space_Group);
    ph.Nsym = ph1.Nsym, ph.Cen = ph1.Cen, ph.SFMULT = ph1.SFMULT, ph.F2MULT = ph1.F2MULT, ph.Laue = ph1.Laue;
    latx_crystal_metrics::set_crystal_cell({a2, a2, a2}, {90, 90, 90}, cm::Cells.Phase_Cell(2));
    cm::Cells.Phase_Cell_Set(2) = true;
    cm::Atom_Type& atom = cm::Atoms(cm::Atom_Offset(2) + 1);
    atom.Atom = "Cu    ", atom.Typ = "Cu  ";
    atom.Atom_Par(4) = 0.5f, atom.Atom_Par(5) = 1.0f / 48.0f;
    ph.Nat = 1;
    cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(2, 1);
    kp = cm::Phase_Patterns(1, 1);
    for (int j = 1; j <= cm::Prof_Slots; ++j) kp.Prof_Lcode(j) = 0;
    for (int i = 1; i <= 3; ++i) kp.Cell_Par(i) = a2;
    kp.Prof_Par(1) = 0.7f;
    kp.Prof_Par(6) = kp.Prof_Par(7) = kp.Prof_Par(8) = 1.0f / (a2 * a2);
    scattering_species::Set_Scattering_Factors(1, 2, 1, 0, 0, 1);
    struct R {
      float tt;
      int phase, h, k, l;
    };
    std::vector<R> list;
    const cm::Pattern_Type& pat = cm::Patterns(1);
    for (int phase = 1; phase <= 2; ++phase) {
      const float a = phase == 1 ? Cell_A : a2;
      for (int h = 0; h <= 12; ++h)
        for (int k = 0; k <= h; ++k)
          for (int l = 0; l <= k; ++l) {
            if ((h + k) % 2 || (k + l) % 2 || h + k + l == 0) continue;
            const float s = pat.Lambda(1) * std::sqrt(static_cast<float>(h * h + k * k + l * l)) / (2 * a);
            if (s >= 1.0f) continue;
            const float tt = 2.0f * std::asin(s) * 57.29578f;
            if (tt > pat.Thmin - 2.0f && tt < pat.Thmax + 2.0f) list.push_back({tt, phase, h, k, l});
          }
    }
    std::sort(list.begin(), list.end(), [](const R& x, const R& y) { return x.tt < y.tt; });
    int count[3] = {0, 0, 0};
    for (std::size_t n = 0; n < list.size(); ++n) {
      const int m = static_cast<int>(n) + 1;
      wa::IREFS(m, 1) = pa::Encode_Reflection(list[n].phase, 1, {list[n].h, list[n].k, list[n].l});
      wa::REFS(m, 3, 1) = 1.0f + 0.01f * static_cast<float>(m);
      wa::CORR(m, 1) = 1.0f;
      wa::REFS(m, 1, 1) = wa::HALFL(m, 1) = 0.3f, wa::REFS(m, 2, 1) = list[n].tt;
      ++count[list[n].phase];
    }
    cm::Phase_Patterns(1, 1).Nref = count[1];
    cm::Phase_Patterns(2, 1).Nref = count[2];
  }

  int set_up(const Route_Case& c, float t0 = 20.0f, float t1 = 80.0f, float step = 0.02f);

  static void refine_phase2(int j, int n) {
    cm::Phase_Patterns(2, 1).Prof_Lcode(j) = n;
    cm::Phase_Patterns(2, 1).Prof_Code(j) = 1.0f;
    cm::Job_Options.NFREE = std::max(cm::Job_Options.NFREE, n);
  }
};

struct Equations {
  std::vector<double> matrix, vector;
  Pattern_Result points;
};

// One pass by the route given: its normal equations and the points' values.
Equations pass(pa::Normal_Route route, Profile_Test::Point_Routine point, Profile_Test::Reflection_Routine reflection) {
  const int n = cm::Job_Options.NFREE;
  Equations e{std::vector<double>(static_cast<std::size_t>(n) * n, 0.0), std::vector<double>(n, 0.0), {}};
  pa::Normal_Route_Choice = route;
  pa::Reflection_Route_Allowed = true;
  pa::Clear_Normal_Equations();
  e.points = Profile_Test::walk(reflection, point);
  pa::Absorb_Normal_Equations(e.matrix.data(), n, e.vector.data());
  pa::Normal_Route_Choice = pa::Normal_Route::automatic;
  pa::Reflection_Route_Allowed = false;
  return e;
}

// The two-phase pattern of the case from t0 to t1 with its refined parameters;
// the number of the parameter Biso of Na.
int Normal_Route::set_up(const Route_Case& c, float t0, float t1, float step) {
  build(c.code, t0, t1, step);
  add_second_phase(4.9f);
  cm::Pattern_Type& pat = cm::Patterns(1);
  pat.CalcMode = c.calc_mode;
  pat.RelContrib = c.relative_contribution;
  pat.AsyLim = 45.0f;
  cm::Phase_Patterns(1, 1).Prof_Par(14) = 0.04f;
  if (c.excluded_region) pat.Nex = 1, pat.Excl_Low(1) = 42.0f, pat.Excl_High(1) = 47.0f;
  for (int i = 1; i <= pat.NPTS; ++i) wa::Y(i, 1) = 100.0f + 40.0f * std::sin(0.01f * static_cast<float>(i));
  int k = 0;
  for (int slot : {1, 3, 5, 6, 14}) refine(slot, ++k);
  const int biso_na = ++k;
  refine_atom(1, 4, biso_na);
  refine_atom(2, 4, ++k), refine_atom(2, 5, ++k);
  refine_phase2(1, ++k);
  refine_phase2(6, ++k);
  refine_atom(3, 4, ++k);
  refine_global(1, ++k);
  refine_global(14, ++k), refine_global(15, ++k);
  if (c.code == 7) refine(15, ++k);
  if (c.special_reflections) {
    // Every fifth reflection of phase 1 takes its own width and shift terms
    // from slots g.., which the other reflections do not reach.
    constexpr int g = 200;
    for (int n = 1; n <= cm::Phase_Patterns(1, 1).Nref + cm::Phase_Patterns(2, 1).Nref; ++n)
      if (pa::Reflection_Phase(wa::IREFS(n, 1)) == 1 && n % 5 == 0) wa::SPEC_REF(n, 1) = true, wa::ICOD(n, 1) = g;
    refine(g, ++k), refine(g + 2, ++k);
  }
  return biso_na;
}

Profile_Test::Point_Routine point_routine(const Route_Case& c) {
  return c.calc_mode >= 10 ? pf::Point_Profile_Cw_Opt_Tch : c.calc_mode == 1 ? pf::Point_Profile_Cw_Opt : pf::Point_Profile_Cw;
}
Profile_Test::Reflection_Routine reflection_routine(const Route_Case& c) {
  return c.calc_mode >= 10  ? pf::Reflection_Profile_Cw_Opt_Tch
         : c.calc_mode == 1 ? pf::Reflection_Profile_Cw_Opt
                            : pf::Reflection_Profile_Cw;
}

TEST_P(Normal_Route, GivesTheNormalEquationsOfThePoints) {
  const Route_Case c = GetParam();
  const int biso_na = set_up(c);
  const cm::Pattern_Type& pat = cm::Patterns(1);
  const Point_Routine point = point_routine(c);
  const Reflection_Routine reflection = reflection_routine(c);
  const Equations a = pass(pa::Normal_Route::points, point, reflection);
  const Equations b = pass(pa::Normal_Route::reflections, point, reflection);
  const int n = cm::Job_Options.NFREE;
  // The weighted sum of squared residuals bounds every gradient entry with the diagonal.
  double chi2 = 0.0;
  for (int i = 1; i <= pat.NPTS; ++i) {
    if (pa::Kr_Excluded(wa::KR(i, 1))) continue;
    const double r = wa::Y(i, 1) - wa::YC(i, 1) - wa::BK(i, 1);
    chi2 += std::abs(pat.RelContrib) * r * r / wa::VAR(i, 1);
  }
  for (int l = 0; l < n; ++l) {
    ASSERT_GT(std::abs(a.matrix[l * n + l]), 0.0) << "parameter " << l + 1;
    for (int q = 0; q <= l; ++q) {
      const double s = std::sqrt(std::abs(a.matrix[q * n + q] * a.matrix[l * n + l]));
      EXPECT_NEAR(b.matrix[l * n + q], a.matrix[l * n + q], 1e-6 * s) << c.name << " element " << q + 1 << " " << l + 1;
    }
    EXPECT_NEAR(b.vector[l], a.vector[l], 1e-6 * std::sqrt(std::abs(a.matrix[l * n + l]) * chi2))
        << c.name << " gradient " << l + 1;
  }
  // The route leaves the point's derivatives by the intensity-only parameters
  // out of DERIV; the calculated pattern is the same.
  double point_terms = 0.0;
  for (std::size_t i = 1; i < a.points.yc.size(); ++i) {
    EXPECT_EQ(a.points.yc[i], b.points.yc[i]) << "point " << i;
    EXPECT_EQ(b.points.deriv[i][biso_na], 0.0f) << "point " << i;
    point_terms += std::abs(a.points.deriv[i][biso_na]);
  }
  EXPECT_GT(point_terms, 0.0);
}

// The cycle's pass shared out among threads, by the route given.
Equations shared_pass(pa::Normal_Route route, Profile_Test::Point_Routine point,
                      Profile_Test::Reflection_Routine reflection, const char* threads) {
  const int n = cm::Job_Options.NFREE;
  Equations e{std::vector<double>(static_cast<std::size_t>(n) * n, 0.0), std::vector<double>(n, 0.0), {}};
  pa::Normal_Route_Choice = route;
  pa::Reflection_Route_Allowed = true;
  pa::Clear_Normal_Equations();
  pa::Set_Background_Flags();
  pf::Order_Contributing_Reflections(1);
  setenv("QUARVEL_THREADS", threads, 1);
  bool negG = false, negL = false;
  EXPECT_TRUE(pf::Shared_Pass_Possible(1, point));
  pf::Shared_Pattern_Pass(1, reflection, point, negG, negL);
  unsetenv("QUARVEL_THREADS");
  e.points.yc.assign(wa::YC.data(), wa::YC.data() + cm::Patterns(1).NPTS);
  pa::Absorb_Normal_Equations(e.matrix.data(), n, e.vector.data());
  pa::Normal_Route_Choice = pa::Normal_Route::automatic;
  pa::Reflection_Route_Allowed = false;
  return e;
}

// A pattern of four blocks of points: one thread and eight give the same
// profile and normal equations, bit for bit, and those of the single loop
// to rounding, by either route.
TEST_P(Normal_Route, SharedPassIsTheSameOnAnyNumberOfThreads) {
  const Route_Case c = GetParam();
  run_dimensions::MaxPOINT = 17000;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  set_up(c, 20.0f, 100.0f, 0.005f);
  const int n = cm::Job_Options.NFREE, npts = cm::Patterns(1).NPTS;
  ASSERT_GE(npts, 2 * pf::Shared_Block_Points);
  for (const pa::Normal_Route route : {pa::Normal_Route::points, pa::Normal_Route::reflections}) {
    SCOPED_TRACE(route == pa::Normal_Route::points ? "by the points" : "in reflection space");
    // The first pass lays the windows of the points by the starting widths,
    // the next ones by those the reflections were given.
    pass(route, point_routine(c), reflection_routine(c));
    const Equations one = shared_pass(route, point_routine(c), reflection_routine(c), "1");
    const Equations eight = shared_pass(route, point_routine(c), reflection_routine(c), "8");
    EXPECT_TRUE(one.matrix == eight.matrix) << c.name;
    EXPECT_TRUE(one.vector == eight.vector) << c.name;
    EXPECT_TRUE(one.points.yc == eight.points.yc) << c.name;
    const Equations single = pass(route, point_routine(c), reflection_routine(c));
    for (int i = 1; i <= npts; ++i) ASSERT_EQ(one.points.yc[i - 1], single.points.yc[i]) << c.name << " point " << i;
    for (int l = 0; l < n; ++l) {
      for (int q = 0; q <= l; ++q) {
        const double s = std::sqrt(std::abs(single.matrix[q * n + q] * single.matrix[l * n + l]));
        EXPECT_NEAR(one.matrix[l * n + q], single.matrix[l * n + q], 1e-9 * s) << c.name << " element " << q + 1 << " " << l + 1;
      }
      EXPECT_NEAR(one.vector[l], single.vector[l], 1e-9 * std::abs(single.vector[l]) + 1e-9) << c.name << " gradient " << l + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Routine_Pairs, Normal_Route,
    testing::Values(Route_Case{"general, profile 7", 7, 0, 1.0f, false},
                    Route_Case{"general, profile 5, excluded region", 5, 0, 1.0f, true},
                    Route_Case{"general, split pseudo-Voigt", 11, 0, 1.0f, false},
                    Route_Case{"general, profile 7, negative contribution", 7, 0, -0.5f, true},
                    Route_Case{"general, profile 7, special reflections", 7, 0, 1.0f, false, true},
                    Route_Case{"general, profile 5, special reflections", 5, 0, 1.0f, true, true},
                    Route_Case{"optimised, profile 5", 5, 1, 1.0f, false},
                    Route_Case{"optimised, profile 7", 7, 1, 1.0f, false},
                    Route_Case{"optimised TCH, negative contribution", 7, 10, -0.5f, false}),
    [](const testing::TestParamInfo<Route_Case>& info) { return "case_" + std::to_string(info.index); });

}  // namespace

namespace {

namespace pi_ = profiles_internal;

// The route's sums of a part of a pass over reflections lo + 1..lo + nref,
// band width w, one other parameter: B(n, n + j) = 100 (lo + n) + j + 1,
// b and C the reflection's number, Mo and go one.
pi_::Route_Sums route_part(int lo, int nref, int w, std::vector<int> intensity_k = {1, 2}) {
  pi_::Route_Sums s;
  s.on = true, s.nfree = 3, s.lo = lo, s.nref = nref, s.width = w;
  s.point_k = {0}, s.intensity_k = std::move(intensity_k);
  for (int n = 0; n < nref; ++n) {
    for (int j = 0; j < w; ++j) s.B.push_back(100.0 * (lo + n) + j + 1);
    s.b.push_back(lo + n + 1), s.C.push_back(lo + n + 1);
    s.last_partner.push_back(std::min(n + w - 1, nref - 1));
    s.stored.push_back(n % 2 == 0);
  }
  s.Mo = {1.0}, s.go = {1.0};
  return s;
}

// The chunks of rows one after another on the calling thread, the last first.
void chunks_backwards(int chunks, void (*job)(int chunk, void* context), void* context) {
  for (int c = chunks - 1; c >= 0; --c) job(c, context);
}

// Overlapping parts of a pass add their rows at their reflections, a wider
// band widening the total, whatever the order of the chunks of rows; a part
// that takes other parameters by the route is not admitted to the total.
TEST(Route_Sums, PartsOfAPassAddAtTheirReflections) {
  pi_::Route_Sums first = route_part(0, 4, 2), second = route_part(2, 4, 3);
  pi_::Route_Sums* parts[] = {&first, &second};
  ASSERT_TRUE(pi_::Same_Route(first, second));
  const pi_::Route_Sums total = pi_::Add_Route_Parts(parts, 2, 2, chunks_backwards);
  EXPECT_FALSE(first.on);
  EXPECT_TRUE(total.on);
  EXPECT_EQ(total.lo, 0);
  EXPECT_EQ(total.nref, 6);
  ASSERT_EQ(total.width, 3);
  // rows 2 and 3 hold both parts, row 1 the first alone, rows 4 and 5 the second
  const auto B = [&](int n, int j) { return total.B[static_cast<std::size_t>(n * total.width + j)]; };
  EXPECT_EQ(B(1, 0), 101.0);
  EXPECT_EQ(B(1, 2), 0.0);
  EXPECT_EQ(B(2, 0), 201.0 + 201.0);
  EXPECT_EQ(B(2, 1), 202.0 + 202.0);
  EXPECT_EQ(B(3, 2), 303.0);
  EXPECT_EQ(B(5, 0), 501.0);
  EXPECT_EQ(total.b[3], 4.0 + 4.0);
  EXPECT_EQ(total.C[4], 5.0);
  EXPECT_EQ(total.last_partner[2], 4);  // the second part's partner of its row 0
  EXPECT_EQ(total.stored[3], 0);        // met by neither at a point of weight
  EXPECT_EQ(total.stored[4], 1);        // met by the second part
  EXPECT_EQ(total.Mo[0], 2.0);
  EXPECT_EQ(total.go[0], 2.0);

  EXPECT_FALSE(pi_::Same_Route(total, route_part(4, 2, 2, {2})));
  EXPECT_FALSE(pi_::Same_Route(route_part(2, 4, 3), route_part(0, 4, 2)));  // a part before the total's first
}

// A total of many rows takes them from every chunk of rows: rows 0..199 of
// a part beyond the first chunks, added to the same rows of another.
TEST(Route_Sums, ManyRowsAddInEveryChunk) {
  pi_::Route_Sums first = route_part(0, 300, 4), second = route_part(100, 250, 4);
  pi_::Route_Sums* parts[] = {&first, &second};
  const pi_::Route_Sums total = pi_::Add_Route_Parts(parts, 2, 4, chunks_backwards);
  ASSERT_EQ(total.nref, 350);
  for (const int n : {0, 99, 100, 299, 300, 349}) {
    const double alone = 100.0 * n + 1;
    const double expected = n < 100 || n >= 300 ? alone : 2 * alone;
    EXPECT_EQ(total.B[static_cast<std::size_t>(n) * 4], expected) << "row " << n;
    EXPECT_EQ(total.b[static_cast<std::size_t>(n)], n < 100 || n >= 300 ? n + 1.0 : 2.0 * (n + 1)) << "row " << n;
  }
}

}  // namespace
