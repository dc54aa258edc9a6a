// The normal equations gathered in reflection space against those of the
// points: two phases with interleaved reflections, atoms, scales, widths,
// cell, zero, asymmetry and background refined, with an excluded region and
// with a negative relative contribution (points of negative weight).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// A pattern of many blocks of points: one thread, three and eight give the
// same profile and normal equations, bit for bit, and those of the single
// loop to rounding, by either route.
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
    for (const char* threads : {"3", "8"}) {
      const Equations other = shared_pass(route, point_routine(c), reflection_routine(c), threads);
      EXPECT_TRUE(one.matrix == other.matrix) << c.name << ", " << threads << " threads";
      EXPECT_TRUE(one.vector == other.vector) << c.name << ", " << threads << " threads";
      EXPECT_TRUE(one.points.yc == other.points.yc) << c.name << ", " << threads << " threads";
    }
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

namespace cm = control_model;
namespace pa = profile_arrays;
namespace pi_ = profiles_internal;
using Route_Sums_Runner = pi_::Chunk_Runner;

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

// The chunks one after another on the calling thread, in their order or from the last.
void chunks_forwards(int chunks, void (*job)(int chunk, void* context), void* context) {
  for (int c = 0; c < chunks; ++c) job(c, context);
}
void chunks_backwards(int chunks, void (*job)(int chunk, void* context), void* context) {
  for (int c = chunks - 1; c >= 0; --c) job(c, context);
}

// The factor of reflection n (from 1) by parameter k (from 0) in the ring.
float ring_factor(int n, int k) { return 0.01f * static_cast<float>((n * 7 + k * 3) % 23) - 0.1f; }

// What Route_Parts_Products gives for the parts of the layout (lo, nref and
// band width of each) through the runner: the upper triangle of three
// parameters and the gradient.
struct Route_Products {
  std::vector<double> matrix, vector;
};
Route_Products parts_products(const std::vector<std::array<int, 3>>& layout, Route_Sums_Runner run) {
  std::vector<pi_::Route_Sums> parts;
  for (const auto& [lo, nref, w] : layout) parts.push_back(route_part(lo, nref, w));
  std::vector<pi_::Route_Sums*> list;
  for (pi_::Route_Sums& part : parts) list.push_back(&part);
  const pa::Normal_Part sum = pi_::Route_Parts_Products(list.data(), list.size(), 2, run);
  EXPECT_FALSE(parts[0].on);
  EXPECT_EQ(sum.ld, 3);
  return {std::vector<double>(sum.matrix.begin(), sum.matrix.end()), std::vector<double>(sum.vector.begin(), sum.vector.end())};
}

// Overlapping parts of a pass, one of a wider band, give the products of
// their total, which is here formed by hand: B the parts' bands added at
// their reflections (row N, partners N..N + w - 1 up to the last row), C and
// b likewise, the ring's factors of the reflections met at a point of
// weight, and Mo, go added. The chunks of reflections may come in any order.
TEST(Route_Sums, PartsGiveTheProductsOfTheirTotal) {
  const std::vector<std::array<int, 3>> layout{{0, 200, 2}, {150, 200, 3}, {260, 40, 2}};
  cm::Job_Options.NFREE = 3;
  pa::Whole_Ring(400);
  for (int n = 1; n <= 400; ++n) {
    float* row = pa::Dersto_Row(pa::Ring_Slot(n));
    for (int k = 0; k < 3; ++k) row[k] = ring_factor(n, k);
  }
  const Route_Products forwards = parts_products(layout, chunks_forwards);
  const Route_Products backwards = parts_products(layout, chunks_backwards);
  EXPECT_TRUE(forwards.matrix == backwards.matrix);
  EXPECT_TRUE(forwards.vector == backwards.vector);

  // the total by hand: rows 0..349, band width 3
  const int nref = 350, w = 3;
  std::vector<double> B(nref * w, 0.0), C(nref, 0.0), b(nref, 0.0);
  std::vector<int> last(nref, -1);
  std::vector<char> stored(nref, 0);
  double Mo = 0.0, go = 0.0;
  for (const auto& [lo, count, width] : layout) {
    const pi_::Route_Sums part = route_part(lo, count, width);
    for (int n = 0; n < count; ++n) {
      for (int j = 0; j < width; ++j) B[(lo + n) * w + j] += part.B[n * width + j];
      C[lo + n] += part.C[n], b[lo + n] += part.b[n];
      last[lo + n] = std::max(last[lo + n], lo + part.last_partner[n]);
      stored[lo + n] = stored[lo + n] || part.stored[n];
    }
    Mo += part.Mo[0], go += part.go[0];
  }
  const auto D = [&](int n, int q) { return stored[n] ? static_cast<double>(ring_factor(n + 1, q + 1)) : 0.0; };
  double Nii[2][2] = {}, Noi[2] = {}, gi[2] = {};
  for (int n = 0; n < nref; ++n) {
    for (int m = n; m <= std::min(last[n], n + w - 1); ++m)
      for (int q = 0; q < 2; ++q)
        for (int r = 0; r < 2; ++r) Nii[q][r] += B[n * w + m - n] * (m == n ? D(n, q) * D(n, r) : D(n, q) * D(m, r) + D(m, q) * D(n, r));
    for (int q = 0; q < 2; ++q) Noi[q] += C[n] * D(n, q), gi[q] += b[n] * D(n, q);
  }
  const auto M = [&](int k, int l) { return forwards.matrix[static_cast<std::size_t>(l) * 3 + k]; };
  const auto near = [](double a, double e) { EXPECT_NEAR(a, e, 1e-9 * std::max(1.0, std::abs(e))); };
  near(M(0, 0), Mo);
  near(M(0, 1), Noi[0]), near(M(0, 2), Noi[1]);
  near(M(1, 1), Nii[0][0]), near(M(1, 2), Nii[0][1]), near(M(2, 2), Nii[1][1]);
  near(forwards.vector[0], go), near(forwards.vector[1], gi[0]), near(forwards.vector[2], gi[1]);
  EXPECT_NE(M(1, 2), 0.0);
  pa::End_Whole_Ring();
  cm::Job_Options.NFREE = 0;
}

// A part that takes other parameters by the route, or whose reflections
// come before the run's first, does not join the run.
TEST(Route_Sums, APartOfOtherParametersBeginsAnotherRun) {
  EXPECT_TRUE(pi_::Same_Route(route_part(0, 4, 2), route_part(2, 4, 3)));
  EXPECT_FALSE(pi_::Same_Route(route_part(0, 4, 2), route_part(4, 2, 2, {2})));
  EXPECT_FALSE(pi_::Same_Route(route_part(2, 4, 3), route_part(0, 4, 2)));
}

}  // namespace
