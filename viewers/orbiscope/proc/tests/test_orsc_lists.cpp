// The Cartesian frame of reciprocal space and the point lists, against the
// reciprocal metric, the Miller sets and the absence flags of cctbx.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_reflections_utilities.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_test_support.h"

namespace {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// Checks the Cartesian frame of reciprocal space and the lists of lattice points built on it,
// against values computed by hand and against cctbx tables read from fixture files. The frame
// tests pass a cell straight to get_recip_to_cart. The list tests store it as cell 1 with
// use_cell, call a list function and read the result from the orsc_param globals: plane_refl and
// plane_xyz for generated points, points_3d for points made from op::reflections. use_cell resets
// those globals first, so limits and reflections have to be set after it.
latx_crystal_metrics::Cell_Type make_cell(float a, float b, float c, float al, float be, float ga) {
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

void use_cell(const latx_crystal_metrics::Cell_Type& cell) {
  orsc_test::fresh_state();
  op::cells(1) = cell;
  op::n_cells = 1;
}

double length(const vec3<float>& v) { return std::sqrt(m3::dot_product(v, v)); }

// Needs two vectors that are not zero: a zero length would make the quotient, and with it the
// angle, not a number.
double angle_deg(const vec3<float>& a, const vec3<float>& b) {
  return std::acos(m3::dot_product(a, b) / (length(a) * length(b))) * 180.0 / M_PI;
}

vec3<float> real(const vec3<int>& h) { return m3::as_real(h); }

// One cell of frame_metric.txt: its parameters, |h*| and the angles of pairs.
struct Metric_Case {
  // Six values in the order make_cell takes them: a, b, c, then the angles.
  std::vector<float> cell;
  std::vector<std::pair<vec3<int>, double>> lengths;
  std::vector<std::tuple<vec3<int>, vec3<int>, double>> angles;
};

// Each length or angle line is attached to the last cell line above it, so the fixture has to
// begin with a cell line; back() on an empty vector is undefined.
std::vector<Metric_Case> metric_cases() {
  std::ifstream in(orsc_test::data_file("frame_metric.txt"));
  std::vector<Metric_Case> cases;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> word;
    if (word == "cell") {
      cases.emplace_back();
      float x;
      while (s >> x) cases.back().cell.push_back(x);
    } else if (word == "length") {
      vec3<int> h;
      double v;
      s >> h[0] >> h[1] >> h[2] >> v;
      cases.back().lengths.push_back({h, v});
    } else if (word == "angle") {
      vec3<int> h, k;
      double v;
      s >> h[0] >> h[1] >> h[2] >> k[0] >> k[1] >> k[2] >> v;
      cases.back().angles.push_back({h, k, v});
    }
  }
  return cases;
}

// Each setting puts u along +x and v in the xy plane with positive y, which together with a
// positive determinant fixes the frame completely. Turning the frame changes no length or angle,
// so the same reference values serve all six settings, including those whose axes are not cell
// axes, such as (2,-1,3) with (-1,2,1).
TEST(RecipToCart, TriclinicLengthsAndAnglesAreThoseOfCctbxInEverySetting) {
  const std::vector<std::pair<vec3<float>, vec3<float>>> settings = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}},
      {{1, 1, 0}, {0, 0, 1}}, {{2, -1, 3}, {-1, 2, 1}}, {{0, 0, 1}, {1, 0, 1}}};
  const std::vector<Metric_Case> cases = metric_cases();
  // An unreadable fixture gives no cases, and the loop would then pass without testing anything.
  ASSERT_EQ(cases.size(), 2u);
  for (const Metric_Case& c : cases) {
    const auto cell = make_cell(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    for (const auto& [u, v] : settings) {
      const mat3<float> M = orsc_proc::get_recip_to_cart(u, v, cell);
      EXPECT_GT(m3::determ_a_r(M), 0.0f) << "a right-handed frame";
      const vec3<float> e1 = m3::matmul(M, u), e2 = m3::matmul(M, v);
      EXPECT_NEAR(e1[1], 0.0f, 1e-6f);
      EXPECT_NEAR(e1[2], 0.0f, 1e-6f);
      EXPECT_GT(e1[0], 0.0f);
      EXPECT_GT(e2[1], 0.0f);
      EXPECT_NEAR(e2[2], 0.0f, 1e-6f);
      for (const auto& [h, expected] : c.lengths)
        EXPECT_NEAR(length(m3::matmul(M, real(h))), expected, 1e-6 * expected);
      for (const auto& [h, k, expected] : c.angles)
        EXPECT_NEAR(angle_deg(m3::matmul(M, real(h)), m3::matmul(M, real(k))), expected, 2e-4);
    }
  }
}

TEST(RecipToCart, CubicAndHexagonalFrames) {
  const auto cubic = make_cell(4, 4, 4, 90, 90, 90);
  // With a = 4 each reciprocal axis is 0.25 long and already lies along x, y or z, so the matrix
  // is 0.25 on the diagonal.
  const mat3<float> M = orsc_proc::get_recip_to_cart({1, 0, 0}, {0, 1, 0}, cubic);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(M(i, j), i == j ? 0.25f : 0.0f, 1e-7f);
  // get_recip_to_cart also sets this global. The value is 0.7 of the 0.25 axis length.
  EXPECT_NEAR(op::symbol_length, 0.175f, 1e-7f);
  // With the two axes swapped, b* lies along x and a* along y. The frame has to stay right-handed,
  // so c* points to -z.
  const mat3<float> swapped = orsc_proc::get_recip_to_cart({0, 1, 0}, {1, 0, 0}, cubic);
  const vec3<float> c_star = m3::matmul(swapped, vec3<float>{0, 0, 1});
  EXPECT_NEAR(c_star[2], -0.25f, 1e-7f);
  // A gamma of 120 degrees in the cell is 60 degrees between a* and b*, and c* stays perpendicular
  // to both.
  const auto hexagonal = make_cell(3, 3, 5, 90, 90, 120);
  const mat3<float> H = orsc_proc::get_recip_to_cart({1, 0, 0}, {0, 1, 0}, hexagonal);
  EXPECT_NEAR(angle_deg(m3::matmul(H, vec3<float>{1, 0, 0}), m3::matmul(H, vec3<float>{0, 1, 0})), 60.0, 1e-4);
  const vec3<float> c = m3::matmul(H, vec3<float>{0, 0, 1});
  EXPECT_NEAR(c[0], 0.0f, 1e-6f);
  EXPECT_NEAR(c[1], 0.0f, 1e-6f);
}

// (1,0,0) and (2,0,0) span no plane, so the normal has length zero and cannot be normalised. The
// function answers with a matrix of zeros, which a caller can recognise, while a NaN would spread
// through every later product.
TEST(RecipToCart, ParallelAxesGiveNoFrameRatherThanNumbersThatAreNot) {
  const mat3<float> M = orsc_proc::get_recip_to_cart({1, 0, 0}, {2, 0, 0}, make_cell(4, 4, 4, 90, 90, 90));
  for (float e : M.e) EXPECT_EQ(e, 0.0f);
}

// The subscripts are component, axis and cell. Axis 2 is a* and axis 4 is c*, so (1,2,1) is the x
// component of a* of the first cell. As a* lies along x, that component is its whole length, which
// is what the triclinic second cell is checked for.
TEST(RecipCell3d, AxesOfEveryCellAndTheInverseOfTheFirst) {
  use_cell(make_cell(4, 4, 4, 90, 90, 90));
  op::cells(2) = make_cell(5.1f, 6.3f, 7.7f, 81.2f, 97.5f, 104.3f);
  // use_cell set the count to 1, so it has to be raised after that call for the second cell to be
  // processed.
  op::n_cells = 2;
  orsc_proc::recip_cell_3d();
  EXPECT_NEAR(op::reciprocal_axes_ref(1, 2, 1), 0.25f, 1e-7f);
  EXPECT_NEAR(op::reciprocal_axes_ref(3, 4, 1), 0.25f, 1e-7f);
  // The inverse belongs to the first cell: 1/0.25 gives 4.
  EXPECT_NEAR(op::recip_basis_inv(2, 2), 4.0f, 1e-5f);
  const auto& cell2 = op::cells(2);
  EXPECT_NEAR(op::reciprocal_axes_ref(1, 2, 2), cell2.rec_lengths[0], 1e-6f);
  EXPECT_GT(op::reciprocal_axes_ref(3, 4, 2), 0.0f);
  // Compared for exact equality, because the working axes start as a copy of the reference axes.
  for (int i = 1; i <= 3; ++i)
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(op::reciprocal_axes(i, n, 2), op::reciprocal_axes_ref(i, n, 2));
}

TEST(PointLists, PlaneOfACubicCellInLoopOrder) {
  use_cell(make_cell(4, 4, 4, 90, 90, 90));
  orsc_proc::list_reflec_plane({1, 0, 0}, {0, 1, 0}, 1.1f);
  ASSERT_FALSE(op::input_error);
  // The radius is 1/1.1 = 0.909, and points are 0.25 apart, so h*h + k*k may be at most 13.2. That
  // leaves 45 lattice points, or 44 without the origin.
  ASSERT_EQ(op::plane_refl.nref, 44);
  std::vector<vec3<int>> expected;
  for (int h = -5; h <= 5; ++h)
    for (int k = -5; k <= 5; ++k)
      if (h * h + k * k > 0 && h * h + k * k <= 13) expected.push_back({h, k, 0});
  for (int m = 1; m <= 44; ++m) {
    // The order is part of the check: the first axis is the outer loop, the second the inner, both
    // rising from negative indices.
    EXPECT_EQ(op::plane_refl.Ref(m).h, expected[static_cast<std::size_t>(m - 1)]);
    const vec3<int>& h = expected[static_cast<std::size_t>(m - 1)];
    // In the plane list s holds the d-spacing itself, 4 for (1,0,0), unlike the s of
    // op::reflections, which is 1/(2d).
    EXPECT_NEAR(op::plane_refl.Ref(m).s, 4.0 / std::sqrt(h[0] * h[0] + h[1] * h[1]), 1e-5);
    EXPECT_NEAR(op::plane_xyz(m, 1), 0.25f * h[0], 1e-6f);
    EXPECT_EQ(op::plane_xyz(m, 3), 0.0f);
  }
}

TEST(PointLists, PlaneAxesThatAreNotTheCellAxes) {
  use_cell(make_cell(4, 4, 4, 90, 90, 90));
  // Steps along (1,1,0) raise h and k together, so they are equal at every point, and all points
  // stay in the xy plane of the frame.
  orsc_proc::list_reflec_plane({1, 1, 0}, {0, 0, 1}, 1.1f);
  for (int m = 1; m <= op::plane_refl.nref; ++m) {
    const vec3<int>& h = op::plane_refl.Ref(m).h;
    EXPECT_EQ(h[0], h[1]);
    EXPECT_NEAR(op::plane_xyz(m, 3), 0.0f, 1e-6f);
  }
  // Half an axis gives points between the lattice nodes. The position keeps the true 0.5 * 0.25 =
  // 0.125, but the stored index has to be whole and is rounded to 1.
  orsc_proc::list_reflec_plane({0.5f, 0, 0}, {0, 1, 0}, 1.1f);
  bool rounded_away = false;
  for (int m = 1; m <= op::plane_refl.nref; ++m)
    if (std::abs(op::plane_xyz(m, 1) - 0.125f) < 1e-6f) rounded_away = rounded_away || op::plane_refl.Ref(m).h[0] == 1;
  EXPECT_TRUE(rounded_away) << "i = 1 along (0.5, 0, 0) gives h = nint(0.5) = 1";
}

TEST(PointLists, SpheresHoldTheCompleteP1SetsOfCctbx) {
  std::ifstream in(orsc_test::data_file("sphere_counts.txt"));
  std::string line, word;
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    float a, b, c, al, be, ga, d_min;
    int n;
    // Lines that do not hold all the values, such as comments, are skipped. The count at the end
    // makes sure that five cases were really compared.
    if (!(s >> word >> a >> b >> c >> al >> be >> ga >> d_min >> n)) continue;
    use_cell(make_cell(a, b, c, al, be, ga));
    // Set after use_cell, whose reset would otherwise come later. list_reflec_3d takes its limit
    // from this global, whereas list_reflec_plane gets it as an argument.
    op::d_min = d_min;
    orsc_proc::list_reflec_3d();
    EXPECT_FALSE(op::input_error);
    EXPECT_EQ(op::plane_refl.nref, n) << line;
    // Comparing the reciprocals asks that the stored s be twice the value of hs_i for the same
    // indices.
    for (int m = 1; m <= op::plane_refl.nref; ++m)
      EXPECT_NEAR(1.0f / op::plane_refl.Ref(m).s, 1.0f / latx_reflections_utilities::hs_i(op::plane_refl.Ref(m).h, op::cells(1)) / 2.0f, 1e-4f);
    ++cases;
  }
  EXPECT_EQ(cases, 5);
}

TEST(PointLists, AbsencesOfCentredGroupsAreCctbxsOverThePlaneLists) {
  std::ifstream in(orsc_test::data_file("absences.txt"));
  std::map<std::string, std::map<std::tuple<int, int, int>, bool>> flags;
  std::string line, group;
  while (std::getline(in, line)) {
    if (line.rfind("group ", 0) == 0) {
      group = line.substr(6);
      continue;
    }
    std::istringstream s(line);
    int h, k, l, f;
    // A flag of 1 in the fourth column means absent.
    if (s >> h >> k >> l >> f) flags[group][{h, k, l}] = f == 1;
  }
  ASSERT_EQ(flags.size(), 4u);
  const std::vector<std::pair<vec3<float>, vec3<float>>> planes = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{1, 1, 0}, {0, 0, 1}}, {{1, -1, 0}, {1, 1, 1}}};
  for (const auto& [symbol, absent] : flags) {
    // Hides the string of the same name that was used while reading the file.
    latx_crystallographic_symmetry::Space_Group_Type group;
    latx_crystallographic_symmetry::Set_SpaceGroup(symbol, group);
    ASSERT_FALSE(latx_crystallographic_symmetry::err_symm) << symbol;
    // The cell decides which indices the lists contain. The absence test itself takes just the
    // indices and the group.
    use_cell(make_cell(7.0f, 8.0f, 9.0f, 90.0f, 90.0f, 90.0f));
    int compared = 0;
    for (const auto& [u, v] : planes) {
      orsc_proc::list_reflec_plane(u, v, 0.9f);
      for (int m = 1; m <= op::plane_refl.nref; ++m) {
        const vec3<int>& h = op::plane_refl.Ref(m).h;
        const auto it = absent.find({h[0], h[1], h[2]});
        // The lists can reach beyond the indices of the table. Such points are passed over, and
        // the count below makes sure that more than 100 were compared for each group.
        if (it == absent.end()) continue;
        EXPECT_EQ(latx_reflections_utilities::hkl_absenti(h, group), it->second)
            << symbol << ": " << h[0] << " " << h[1] << " " << h[2];
        ++compared;
      }
    }
    EXPECT_GT(compared, 100) << symbol;
  }
}

// Kind 0 shows the observed value, 50, kind 1 the calculated one, 20, and kind 2 their difference,
// 30. The kind is applied while the list is built, so a change needs a new call. Column 5 is d =
// 1/(2s): 0.125 gives 4 and 0.5 gives 1. The second reflection stays in the list and visible
// although its d is below d_min.
TEST(PointLists, ReflectionsBecomeObservedPointsWithTheirIntensityAndD) {
  use_cell(make_cell(4, 4, 4, 90, 90, 90));
  op::d_min = 1.1f;
  latx_reflections_utilities::init_reflist(op::reflections, 2);
  op::reflections.Ref(1).h = {1, 0, 0};
  op::reflections.Ref(1).f_obs = 50.0f;
  op::reflections.Ref(1).f_calc = 20.0f;
  op::reflections.Ref(1).s = 0.125f;
  op::reflections.Ref(2).h = {4, 0, 0};  // d = 1.0, beyond d_min
  op::reflections.Ref(2).s = 0.5f;
  for (int kind : {0, 1, 2}) {
    op::intensity_kind = kind;
    orsc_proc::list_reflec_3d();
    ASSERT_EQ(op::n_points_3d, 2);
    EXPECT_FLOAT_EQ(op::points_3d(1, 4), kind == 0 ? 50.0f : kind == 1 ? 20.0f : 30.0f);
  }
  EXPECT_FLOAT_EQ(op::points_3d(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(op::points_3d(1, 5), 4.0f);
  EXPECT_FLOAT_EQ(op::points_3d(2, 5), 1.0f);
  EXPECT_TRUE(op::points_3d_show(2));
  // The subscripts are index first and point second, the reverse of points_3d.
  EXPECT_EQ(op::points_3d_hkl(1, 2), 4);
  op::reflections.nref = 0;
  orsc_proc::list_reflec_3d();
  EXPECT_EQ(op::n_points_3d, 2) << "an empty reflection list leaves the points";
}

// Row 1 of layer_limits is the smallest index and row 2 the largest. The layer is 0 unless the
// smallest index is above 0: k runs from 2 to 4 and gives layer 2, while h from -3 and l at -1
// give 0. Without reflections all four layers are 0.
TEST(PointLists, LayerLimitsFromTheReflections) {
  orsc_test::fresh_state();
  orsc_proc::reflec_obs_limits();
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(op::layer(d), 0);
  latx_reflections_utilities::init_reflist(op::reflections, 3);
  op::reflections.Ref(1).h = {-3, 2, -1};
  op::reflections.Ref(2).h = {5, 4, -1};
  op::reflections.Ref(3).h = {0, 3, -1};
  orsc_proc::reflec_obs_limits();
  EXPECT_EQ(op::layer_limits(1, 1), -3);
  EXPECT_EQ(op::layer_limits(2, 1), 5);
  EXPECT_EQ(op::layer_limits(1, 2), 2);
  EXPECT_EQ(op::layer_limits(2, 2), 4);
  EXPECT_EQ(op::layer_limits(1, 3), -1);
  EXPECT_EQ(op::layer_limits(2, 3), -1);
  EXPECT_EQ(op::layer(1), 0);
  EXPECT_EQ(op::layer(2), 2);
  EXPECT_EQ(op::layer(3), 0);
}

TEST(PointLists, ADMinWithoutPointsOrFarTooManyIsRefused) {
  use_cell(make_cell(4, 4, 4, 90, 90, 90));
  // A first axis of zero spans no plane with the second, so there is nothing to list. The refusal
  // shows in input_error and in a message, of which just the opening is compared.
  const std::string screen = orsc_test::screen_of([] { orsc_proc::list_reflec_plane({0, 0, 0}, {0, 1, 0}, 1.0f); });
  EXPECT_TRUE(op::input_error);
  EXPECT_NE(screen.find(" => Message Error: "), std::string::npos);
}

}  // namespace
