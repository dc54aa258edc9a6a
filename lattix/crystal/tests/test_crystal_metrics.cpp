// The cell record: set_crystal_cell, its invariants, volume deviations and the
// derivatives of the orthogonalisation matrix.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "crystal_test_support.h"
#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"
#include "latx_reflections_utilities.h"

using namespace latx_crystal_metrics;
using namespace crystal_test;

TEST(CellRecord, CubicCellWithoutFrame) {
  const Cell_Type cell = make_cell(5, 5, 5, 90, 90, 90);
  EXPECT_FALSE(crys_error_flag);
  EXPECT_NEAR(cell.volume, 125.0f, 1e-4);
  EXPECT_NEAR(cell.rec_volume, 0.008f, 1e-8);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cell.rec_lengths[i], 0.2f, 1e-7);
    EXPECT_NEAR(cell.rec_angles[i], 90.0f, 1e-5);
  }
  EXPECT_EQ(cell.frame_code, "C");
  const mat3<float> diag5 = rows<float>({5, 0, 0}, {0, 5, 0}, {0, 0, 5});
  expect_matrix_near(cell.GD, rows<float>({25, 0, 0}, {0, 25, 0}, {0, 0, 25}), 1e-5);
  expect_matrix_near(cell.GR, rows<float>({0.04f, 0, 0}, {0, 0.04f, 0}, {0, 0, 0.04f}), 1e-8);
  expect_matrix_near(cell.Cr_Orth_cel, diag5, 1e-6);
  expect_matrix_near(cell.BL_M, rows<float>({0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}), 1e-7);
}

// Identities that any cell must satisfy: G = M^T M, G* = G^-1, V^2 = det G,
// M Orth_Cr_cel = I and, in the c-frame, B = (M^-1)^T.
class CellInvariants : public ::testing::TestWithParam<std::array<float, 6>> {};

TEST_P(CellInvariants, MetricIdentities) {
  const auto p = GetParam();
  for (const char* frame : {"C", "A"}) {
    const Cell_Type cell = make_cell(p[0], p[1], p[2], p[3], p[4], p[5], frame);
    ASSERT_FALSE(crys_error_flag);
    mat3<float> mt{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) mt(i, j) = cell.Cr_Orth_cel(j, i);
    expect_matrix_near(product(mt, cell.Cr_Orth_cel), cell.GD, 2e-3);
    expect_matrix_near(product(cell.GD, cell.GR), identity3(), 1e-5);
    EXPECT_NEAR(cell.volume * cell.volume, latx_math_3d::determ_a_r(cell.GD), 1e-4 * cell.volume * cell.volume);
    expect_matrix_near(product(cell.Cr_Orth_cel, cell.Orth_Cr_cel), identity3(), 1e-5);
    expect_matrix_near(product(cell.BL_M, cell.BL_Minv), identity3(), 1e-5);
    // B h gives a reciprocal vector of length 1/d: |B h|^2 = h G* h.
    const vec3<float> h = {1, -2, 3};
    const vec3<float> bh = times(cell.BL_M, h);
    EXPECT_NEAR(bh[0] * bh[0] + bh[1] * bh[1] + bh[2] * bh[2],
                [&] {
                  float s = 0;
                  for (int i = 1; i <= 3; ++i)
                    for (int j = 1; j <= 3; ++j) s += h[i - 1] * cell.GR(i, j) * h[j - 1];
                  return s;
                }(),
                1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, CellInvariants,
                         ::testing::Values(std::array<float, 6>{5, 5, 5, 90, 90, 90},
                                           std::array<float, 6>{5, 6, 7, 90, 100, 90},
                                           std::array<float, 6>{4.1f, 4.1f, 6.7f, 90, 90, 120},
                                           std::array<float, 6>{5.3f, 6.1f, 7.7f, 81, 97, 103}));

TEST(CellRecord, CubicDSpacingFromMetric) {
  const Cell_Type cell = make_cell(4.2f, 4.2f, 4.2f, 90, 90, 90);
  const vec3<float> h = {1, 2, 3};
  float s = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += h[i - 1] * cell.GR(i, j) * h[j - 1];
  EXPECT_NEAR(1.0f / std::sqrt(s), 4.2f / std::sqrt(14.0f), 1e-5);
}

TEST(CellRecord, SmallOrNegativeAnglesBecomeRight) {
  const Cell_Type cell = make_cell(3, 4, 5, 0, -10, 90);
  EXPECT_FLOAT_EQ(cell.angles[0], 90.0f);
  EXPECT_FLOAT_EQ(cell.angles[1], 90.0f);
  EXPECT_NEAR(cell.volume, 60.0f, 1e-4);
}

TEST(CellRecord, DeviationsOnlyWithBothTriplets) {
  Cell_Type cell;
  cell.lengths_aux = {1, 2, 3};
  set_crystal_cell({5, 6, 7}, {90, 100, 90}, cell, std::nullopt, vec3<float>{0.1f, 0.1f, 0.1f});
  EXPECT_EQ(cell.lengths_std, (vec3<float>{}));
  EXPECT_EQ(cell.angles_std, (vec3<float>{}));
  EXPECT_EQ(cell.lengths_aux, (vec3<float>{}));
  EXPECT_FLOAT_EQ(cell_volume_sigma(cell), 0.0f);

  cell.lengths_aux = {1, 2, 3};
  set_crystal_cell({5, 6, 7}, {90, 100, 90}, cell, std::nullopt, vec3<float>{0.01f, 0.02f, 0.03f},
                   vec3<float>{0.1f, 0.2f, 0.3f});
  EXPECT_EQ(cell.lengths_std, (vec3<float>{0.01f, 0.02f, 0.03f}));
  EXPECT_EQ(cell.lengths_aux, (vec3<float>{1, 2, 3}));
}

TEST(CellRecord, LowerCaseFrameUsesBusingLevyBranch) {
  const Cell_Type cell = make_cell(5, 6, 7, 90, 100, 90, "a");
  EXPECT_EQ(cell.frame_code, "a");
  EXPECT_NEAR(cell.Cr_Orth_cel(1, 3), 7 * std::cos(100 * M_PI / 180), 1e-5);
  EXPECT_FLOAT_EQ(cell.Cr_Orth_cel(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(cell.Cr_Orth_cel(3, 1), 0.0f);
  EXPECT_FLOAT_EQ(cell.Cr_Orth_cel(3, 2), 0.0f);
  EXPECT_NEAR(cell.BL_M(3, 3), 1.0f / 7.0f, 1e-7);
  EXPECT_FLOAT_EQ(cell.BL_M(2, 1), 0.0f);
}

TEST(CellRecord, MonoclinicCFrameMatrix) {
  const Cell_Type cell = make_cell(5, 6, 7, 90, 100, 90);
  EXPECT_NEAR(cell.Cr_Orth_cel(3, 1), 5 * std::cos(100 * M_PI / 180), 1e-5);
  EXPECT_FLOAT_EQ(cell.Cr_Orth_cel(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(cell.Cr_Orth_cel(1, 3), 0.0f);
  EXPECT_FLOAT_EQ(cell.Cr_Orth_cel(2, 3), 0.0f);
}

TEST(CellRecord, ZeroLengthIsABadCell) {
  Cell_Type cell = make_cell(5, 5, 5, 90, 90, 90);
  const mat3<float> old_gd = cell.GD;
  set_crystal_cell({0, 5, 5}, {90, 90, 90}, cell);
  EXPECT_TRUE(crys_error_flag);
  EXPECT_EQ(trimmed(crys_error_message), " Bad cell parameters");
  EXPECT_EQ(crys_error_message.size(), 150u);
  EXPECT_EQ(cell.GD, old_gd);
  init_err_crys();
  EXPECT_FALSE(crys_error_flag);
}

// The check of the cell lines' readers: the first parameter at fault by name, angles that close
// no cell, and every cell it lets through has the positive volume that set_crystal_cell gives it.
TEST(CellFault, NamesTheFirstParameterAtFaultAndPassesCellsOfPositiveVolume) {
  const float nan = std::nanf("");
  const struct {
    vec3<float> lengths, angles;
    const char* fault;
  } cases[] = {
      {{8.48f, 5.398f, 6.958f}, {90, 90, 90}, ""},
      // an angle of 0 that a user writes, which set_crystal_cell takes as 90, and one so small
      // that it closes no cell
      {{5, 6, 7}, {0, 0, 0}, "alpha = 0.000000 is not an angle between 0 and 180 degrees"},
      {{5, 6, 7}, {90, 1e-45f, 90}, "the three angles close no cell"},
      {{5, 5, 5}, {60, 60, 60}, ""},
      {{5, 0, 5}, {90, 90, 90}, "b = 0.000000 is not a length above 0"},
      {{-1, 5, 5}, {90, 90, 90}, "a = -1.000000 is not a length above 0"},
      {{5, 5, 5}, {90, 180, 90}, "beta = 180.0000 is not an angle between 0 and 180 degrees"},
      {{5, 5, nan}, {90, 90, 90}, "c is beyond the range of a real"},
      {{5, 5, 5}, {90, 90, nan}, "gamma is beyond the range of a real"},
      {{5, 5, 5}, {120, 120, 120}, "the three angles close no cell"},
      {{5, 5, 5}, {30, 30, 90}, "the three angles close no cell"},
      {{1e-45f, 5.39f, 6.95f}, {90, 90, 90}, "the cell volume or its inverse is zero or beyond the range of a real"},
      {{3.4e38f, 5.39f, 6.95f}, {90, 90, 90}, "the cell volume or its inverse is zero or beyond the range of a real"},
      {{1e20f, 5.39f, 6.95f}, {90, 90, 90}, "the metric of the cell is beyond the range of a real"},
      {{1e5f, 5.39f, 6.95f}, {90, 90, 90}, ""},
      // flat cells, whose metric is positive definite however close their angles come to closing
      // none (V / abc of 9e-4 to 2e-5), where a floor of 1e-6 on (V / abc)^2 refused them
      {{49.549785f, 41.361754f, 54.922095f}, {172.513002f, 11.534948f, 175.939945f}, ""},
      {{71.620883f, 64.684447f, 25.934675f}, {5.354151f, 10.840327f, 5.490884f}, ""},
      {{10, 10, 10}, {120, 120, 119.99f}, ""},
      {{10, 10, 10}, {120, 120, 119.9999f}, ""},
      {{10, 10, 10}, {90, 45, 45.0001f}, ""},
      {{10, 10, 10}, {120, 120, 120.0001f}, "the three angles close no cell"},
      {{10, 10, 10}, {90, 45, 44.9999f}, "the three angles close no cell"},
      {{10, 10, 10}, {179.9999f, 90, 90}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cell_fault(c.lengths, c.angles), c.fault) << c.fault;
  for (float alpha = 10; alpha < 180; alpha += 20)
    for (float beta = 10; beta < 180; beta += 20)
      for (float gamma = 10; gamma < 180; gamma += 20) {
        if (!cell_fault({4, 5, 6}, {alpha, beta, gamma}).empty()) continue;
        Cell_Type cell;
        set_crystal_cell({4, 5, 6}, {alpha, beta, gamma}, cell);
        EXPECT_FALSE(crys_error_flag) << alpha << " " << beta << " " << gamma;
        EXPECT_GT(cell.volume, 0.0f) << alpha << " " << beta << " " << gamma;
      }
}

// Parameters whose volume, reciprocal cell or metric floats cannot hold make no cell for
// set_crystal_cell either: the error is raised and the cell kept as it was, where it took a
// reciprocal edge of Infinity.
TEST(CellRecord, ParametersBeyondTheRangeOfFloatsAreABadCell) {
  const struct {
    vec3<float> lengths, angles;
  } cases[] = {
      {{1e-45f, 5.39f, 6.95f}, {90, 90, 90}},  {{3.4e38f, 5.39f, 6.95f}, {90, 90, 90}},
      {{1e20f, 5.39f, 6.95f}, {90, 90, 90}},   {{1e-20f, 1e-20f, 5}, {90, 90, 90}},
      {{5, 5, 5}, {90, 3.4e38f, 90}},          {{5, 5, 5}, {90, 90, std::numeric_limits<float>::infinity()}},
  };
  for (const auto& c : cases) {
    Cell_Type cell = make_cell(5, 5, 5, 90, 90, 90);
    set_crystal_cell(c.lengths, c.angles, cell);
    EXPECT_TRUE(crys_error_flag) << c.lengths[0] << " " << c.angles[1];
    EXPECT_EQ(trimmed(crys_error_message), " Bad cell parameters");
    EXPECT_FLOAT_EQ(cell.lengths[0], 5.0f);
    EXPECT_FLOAT_EQ(cell.rec_lengths[0], 0.2f);
    EXPECT_TRUE(cell_fault(c.lengths, c.angles).size() > 0);
  }
  // A wide cell that floats hold is a cell.
  Cell_Type cell;
  set_crystal_cell({1e5f, 5.39f, 6.95f}, {90, 90, 90}, cell);
  EXPECT_FALSE(crys_error_flag);
  EXPECT_FLOAT_EQ(cell.rec_lengths[0], 1e-5f);
}

TEST(CellVolume, BothDeviationRoutinesAgree) {
  const vec3<float> l = {5.3f, 6.1f, 7.7f}, a = {81, 97, 103};
  const vec3<float> ls = {0.002f, 0.003f, 0.001f}, as = {0.05f, 0.02f, 0.04f};
  Cell_Type cell;
  set_crystal_cell(l, a, cell, std::nullopt, ls, as);
  float v = 0, sv = 0;
  volume_sigma_from_cell(l, a, ls, as, v, sv);
  EXPECT_NEAR(v, cell.volume, 1e-3);
  EXPECT_GT(sv, 0.0f);
  EXPECT_NEAR(cell_volume_sigma(cell), sv, 1e-4 * sv + 1e-6);
  // Only an angle deviation: sigma(V) = |dV/dalpha| sigma(alpha), dV/dalpha by central differences.
  Cell_Type plus, minus, only_alpha;
  set_crystal_cell(l, {a[0] + 0.01f, a[1], a[2]}, plus);
  set_crystal_cell(l, {a[0] - 0.01f, a[1], a[2]}, minus);
  set_crystal_cell(l, a, only_alpha, std::nullopt, vec3<float>{}, vec3<float>{0.05f, 0, 0});
  const double dv_dalpha = (plus.volume - minus.volume) / 0.02;
  EXPECT_NEAR(cell_volume_sigma(only_alpha), std::abs(dv_dalpha) * 0.05, 2e-3);
  // Only a length deviation: sigma(V)/V = sigma(a)/a.
  volume_sigma_from_cell(l, a, {0.01f, 0, 0}, {}, v, sv);
  EXPECT_NEAR(sv / v, 0.01f / 5.3f, 1e-6);
}

TEST(OrthDerivatives, MatchCentralDifferences) {
  const vec3<float> l = {5.3f, 6.1f, 7.7f}, a = {81, 97, 103};
  for (const char* frame : {"C", "A"}) {
    const Cell_Type cell = make_cell(l[0], l[1], l[2], a[0], a[1], a[2], frame);
    latx::barray3<float> d;
    get_deriv_orth_cell(cell, d, frame);
    for (int k = 1; k <= 6; ++k) {
      // Lengths stepped in angstrom, angles in degrees (derivatives are per radian).
      const float step = k <= 3 ? 1e-2f : 0.05f;
      vec3<float> lp = l, lm = l, ap = a, am = a;
      (k <= 3 ? lp[k - 1] : ap[k - 4]) += step;
      (k <= 3 ? lm[k - 1] : am[k - 4]) -= step;
      mat3<float> mp{}, mm{};
      get_cryst_orthog_matrix(lp, ap, mp, frame);
      get_cryst_orthog_matrix(lm, am, mm, frame);
      const double scale = k <= 3 ? 1.0 : 180.0 / M_PI;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          EXPECT_NEAR(d(i, j, k), (mp(i, j) - mm(i, j)) / (2 * step) * scale, 2e-3)
              << frame << " M(" << i << "," << j << ") parameter " << k;
    }
  }
}

// The metrics of a table of cells of every family (tests/data/cell_metrics.txt,
// by python3-cctbx: scripts/gen_cell_metrics_fixture.py): volume, reciprocal
// cell, both metric tensors, the orthogonalisation matrix of the frame with x
// along a (b in the xy plane) and the d-spacings of three reflections; the
// frame with z along c gives the same metric; the betas and the equivalent
// isotropic U of a set of U_ij, and the U_ij again from the betas. The flat
// cells of the table's end (V / abc down to 5e-4), whose volume and
// reciprocal cell a computation in reals lost (726.46 A3 for 726.27, a*
// 3.58431 for 3.58525), agree as closely.
TEST(CellRecord, TableOfCellsAgreesWithCctbx) {
  std::ifstream in(SUITE_TEST_DATA "/cell_metrics.txt");
  ASSERT_TRUE(in) << "cell_metrics.txt";
  int cells = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<double> v;
    for (double x; fields >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 44u) << line;
    SCOPED_TRACE(line.substr(0, 60));
    const auto near = [](double got, double want, const char* what) {
      EXPECT_NEAR(got, want, 2.0e-5 * std::max(1.0, std::abs(want))) << what;
    };
    for (const char* frame : {"A", "C"}) {
      const Cell_Type cell = make_cell(float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]), float(v[5]),
                                       frame);
      ASSERT_FALSE(crys_error_flag) << frame;
      EXPECT_NEAR(cell.volume, v[6], 2.0e-5 * v[6]);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(cell.rec_lengths[i], v[7 + i], 2.0e-5 * v[7 + i]) << "reciprocal length " << i + 1;
        EXPECT_NEAR(cell.rec_angles[i], v[10 + i], 1.0e-3) << "reciprocal angle " << i + 1;
      }
      const int pair[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}};
      for (int k = 0; k < 6; ++k) {
        const auto [i, j] = pair[k];
        EXPECT_NEAR(cell.GD(i, j), v[13 + k], 2.0e-5 * v[13]) << "G" << i << j;
        EXPECT_NEAR(cell.GD(j, i), v[13 + k], 2.0e-5 * v[13]) << "G" << j << i;
        EXPECT_NEAR(cell.GR(i, j), v[19 + k], 2.0e-5 * v[19]) << "G*" << i << j;
      }
      if (std::string(frame) == "A")
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) near(cell.Cr_Orth_cel(i, j), v[25 + 3 * (i - 1) + j - 1], "M");
      // M^T M is the metric in either frame
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          double g = 0.0;
          for (int k = 1; k <= 3; ++k) g += double(cell.Cr_Orth_cel(k, i)) * cell.Cr_Orth_cel(k, j);
          EXPECT_NEAR(g, cell.GD(i, j), 2.0e-5 * v[13]) << frame << " M^T M " << i << j;
        }
      const latx_math_3d::vec3<int> hkl[3] = {{1, 2, 3}, {-2, 1, 4}, {3, 0, -1}};
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(1.0 / (2.0 * latx_reflections_utilities::hs_i(hkl[k], cell)), v[34 + k], 2.0e-5 * v[34 + k])
            << "d of reflection " << k + 1;
      const tensor6 u{0.012f, 0.015f, 0.021f, 0.002f, -0.003f, 0.004f};
      const tensor6 beta = convert_u_betas(u, cell);
      for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(beta[k], v[37 + k], 2.0e-5 * std::max({std::abs(v[37]), std::abs(v[38]), std::abs(v[39])}))
            << "beta " << k + 1;
        EXPECT_NEAR(convert_betas_u(beta, cell)[k], u[k], 1.0e-6) << "U " << k + 1;
      }
      EXPECT_NEAR(u_equiv(cell, u), v[43], 2.0e-5 * v[43]) << "U_eq";
    }
    ++cells;
  }
  EXPECT_EQ(cells, 18);
}
