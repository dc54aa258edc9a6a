// Anisotropic strain, size and shift: the harmonic values of known
// directions and their invariance under the rotations of each Laue class, the
// conversion constants of each scattering variable, the choice of model by
// Str, Strain_Model, Size_Model and ModS, the classes and conditions on h, k,
// l, and the derivatives by the coefficients against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "microstructure.h"
#include "profile_test_support.h"

namespace {

using namespace profile_test;
namespace ms = microstructure;

constexpr float G_2theta = 1.8203743e-4f;  // 8 ln2 (180/pi)^2 1e-8

class Microstructure : public Profile_Test {
 protected:
  void SetUp() override {
    Profile_Test::SetUp();
    build(5);
  }
  // Gives phase 1 an orthogonal cell a, a, c, in the model and in its cell record.
  static void tetragonal(float a, float c) {
    latx_crystal_metrics::set_crystal_cell({a, a, c}, {90, 90, 90}, cm::Cells.Phase_Cell(1));
    latx::barray1<float>& cell = cm::Phase_Patterns(1, 1).Cell_Par;
    cell(1) = cell(2) = a, cell(3) = c;
  }
  // 1/d^2 and its quadratic form for the orthogonal cell a, b, c.
  static float form(float a, float b, float c, float h, float k, float l, ms::mat3<float>& Q) {
    Q = {};
    Q(1, 1) = 1 / (a * a), Q(2, 2) = 1 / (b * b), Q(3, 3) = 1 / (c * c);
    return Q(1, 1) * h * h + Q(2, 2) * k * k + Q(3, 3) * l * l;
  }
  static float strain(float h, float k, float l, ms::Micro_Derivatives* d = nullptr) {
    const latx::barray1<float>& cell = cm::Phase_Patterns(1, 1).Cell_Par;
    ms::mat3<float> Q;
    const float M = form(cell(1), cell(2), cell(3), h, k, l, Q);
    float r = 0;
    ms::STRAIN(1, 1, h, k, l, 1, r, M, Q, d);
    return r;
  }
  static float size(float h, float k, float l, ms::Micro_Derivatives* d = nullptr) {
    ms::mat3<float> Q;
    const float M = form(Cell_A, Cell_A, Cell_A, h, k, l, Q);
    float r = 0;
    ms::Size_Broadening(1, 1, 1, h, k, l, 1, r, M, Q, d);
    return r;
  }
};

// ------------------------------------------------------------ harmonics

TEST_F(Microstructure, HarmonicsOfKnownDirections) {
  std::array<float, 9> v{};
  ASSERT_EQ(ms::Harmonic_Set(4, false, 0, 0, 1, v), 8);  // 4/m along c: Y00, Y20, Y40, Y60 are 1
  const float along_c[8] = {1, 1, 1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(v[i], along_c[i], 1e-6) << i;
  ASSERT_EQ(ms::Harmonic_Set(13, false, 1, 0, 0, v), 5);  // m3 along a: K00 K41 K61 K62 K81
  const float cubic[5] = {1, 1, 0.5625f, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(v[i], cubic[i], 1e-5) << i;
  ASSERT_EQ(ms::Harmonic_Set(5, false, 1, 0, 0, v), 6);  // 4/mmm along a: Y44+ 1, Y64+ -0.81675
  EXPECT_NEAR(v[3], 1.0f, 1e-6);
  EXPECT_NEAR(v[5], -0.81675f, 1e-6);
  // The size models name their Laue class (17 is m3); a negative model is no harmonic set.
  std::array<float, 9> w{};
  EXPECT_EQ(ms::Harmonic_Set(17, true, 0.6f, 0.0f, 0.8f, v), ms::Harmonic_Set(13, false, 0.6f, 0.0f, 0.8f, w));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], w[i]);
  EXPECT_EQ(ms::Harmonic_Set(-15, true, 0.6f, 0.0f, 0.8f, v), 0);
  EXPECT_EQ(ms::Harmonic_Set(0, false, 0.6f, 0.0f, 0.8f, v), 0);
}

// Every harmonic of a class's set is unchanged by the rotations of the class.
TEST_F(Microstructure, HarmonicsAreInvariantUnderTheirLaueRotations) {
  using R = std::array<float, 9>;  // rows of a rotation of (x, y, z)
  const float c3 = -0.5f, s3 = 0.8660254f;
  const R four_z{0, -1, 0, 1, 0, 0, 0, 0, 1}, three_z{c3, -s3, 0, s3, c3, 0, 0, 0, 1};
  const R six_z{0.5f, -s3, 0, s3, 0.5f, 0, 0, 0, 1}, two_x{1, 0, 0, 0, -1, 0, 0, 0, -1};
  const R two_y{-1, 0, 0, 0, 1, 0, 0, 0, -1}, two_z{-1, 0, 0, 0, -1, 0, 0, 0, 1}, three_111{0, 0, 1, 1, 0, 0, 0, 1, 0};
  struct Case {
    int code;
    R rotation;
  };
  const Case cases[] = {{2, two_y},  {-2, two_z},   {3, two_x},     {3, two_y},  {4, four_z},
                        {5, four_z}, {6, three_z},  {7, three_z},   {11, six_z}, {12, six_z},
                        {13, two_z}, {13, three_111}, {14, four_z}, {14, three_111}};
  const float d[3] = {0.48f, 0.36f, 0.8f};  // a unit direction of no special kind
  for (const Case& c : cases) {
    const R& m = c.rotation;
    const float e[3] = {m[0] * d[0] + m[1] * d[1] + m[2] * d[2], m[3] * d[0] + m[4] * d[1] + m[5] * d[2],
                        m[6] * d[0] + m[7] * d[1] + m[8] * d[2]};
    std::array<float, 9> v{}, w{};
    const int n = ms::Harmonic_Set(c.code, false, d[0], d[1], d[2], v);
    ASSERT_EQ(ms::Harmonic_Set(c.code, false, e[0], e[1], e[2], w), n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i], v[i], 1e-4) << "Laue code " << c.code << " harmonic " << i;
  }
}

// ---------------------------------------------------------------- strain

TEST_F(Microstructure, StrainConversionByScatteringVariable) {
  cm::Phases(1).Str = 1, cm::Phases(1).Strain_Model = 14;  // cubic quartic form
  tetragonal(2.0f, 2.0f);
  cm::Phase_Patterns(1, 1).Prof_Par(18) = 1.0f;  // S_400
  cm::Patterns(1).Dtt1_Eff = 1000.0f;
  // (1 0 0) at a = 2 A: M = 0.25, G/M^2 = 16 G.
  const float G[3] = {G_2theta, 2.5e-3f, 1.0e-5f};
  for (int uni = 0; uni <= 2; ++uni) {
    cm::Patterns(1).Uni = uni;
    EXPECT_NEAR(strain(1, 0, 0), 16 * G[uni], 1e-6f * 16 * G[uni]) << "Uni " << uni;
  }
  cm::Patterns(1).Uni = 3;
  EXPECT_EQ(strain(1, 0, 0), 0.0f);
  // Harmonic strain of 4/m along c with every coefficient 1: S = 4, G S^2 = 16 G.
  cm::Patterns(1).Uni = 0;
  tetragonal(3.0f, 5.0f);
  cm::Phases(1).Str = 4, cm::Phases(1).Strain_Model = 4;
  for (int j = 18; j <= 25; ++j) cm::Phase_Patterns(1, 1).Prof_Par(j) = 1.0f;
  EXPECT_NEAR(strain(0, 0, 1), 16 * G_2theta, 1e-5f * 16 * G_2theta);
}

TEST_F(Microstructure, StrainModelChoice) {
  latx::barray1<float>& S = cm::Phase_Patterns(1, 1).Prof_Par;
  S(18) = 0.3f, S(19) = 0.2f, S(20) = 0.1f, S(21) = 0.05f;
  cm::Phase_Type& ph = cm::Phases(1);
  // Str 1 with a Laue code outside the forms, and Str -1, 2, 3: the spread of the cell parameters.
  ph.Str = 1, ph.Strain_Model = 0;
  const float spread = strain(1, 2, 3);
  EXPECT_GT(spread, 0.0f);
  for (int str : {-1, 2, 3}) {
    ph.Str = str, ph.Strain_Model = 14;
    EXPECT_EQ(strain(1, 2, 3), spread) << "Str " << str;
  }
  ph.Str = 4, ph.Strain_Model = 0;  // no harmonic set
  ms::Micro_Derivatives d;
  d.fill(7.0f);
  EXPECT_EQ(strain(1, 2, 3, &d), 0.0f);
  for (float v : d) EXPECT_EQ(v, 0.0f);
  // 6/m and 6/mmm agree when the Y66- coefficient is 0.
  ph.Str = 4, ph.Strain_Model = 11;
  for (int j = 18; j <= 23; ++j) S(j) = 0.1f * static_cast<float>(j - 16);
  S(23) = 0.0f;
  const float six_m = strain(1, 2, 3);
  ph.Strain_Model = 12;
  EXPECT_NEAR(strain(1, 2, 3), six_m, 1e-6f * six_m);
  // Model 4 with S1 = 0 has a zero derivative for S1.
  ph.Str = 0, ph.Strain_Model = 4, S(18) = 0.0f;
  strain(1, 2, 3, &d);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_NE(d[1], 0.0f);
}

// Every strain model's derivatives against central differences of its result.
TEST_F(Microstructure, StrainDerivativesAgainstCentralDifferences) {
  struct Case {
    int str, model, laue;
  };
  const Case cases[] = {{0, 1, 14}, {0, 3, 14}, {0, 4, 14}, {0, 5, 14}, {0, 6, 14}, {0, 7, 14}, {0, 8, 14},
                        {0, 9, 14}, {0, 10, 14}, {0, 11, 14}, {1, 1, 14}, {1, 6, 14}, {4, 2, 14}, {4, 7, 14},
                        {4, 14, 14}, {2, 0, 3}, {2, 0, 9}};
  tetragonal(4.1f, 6.3f);
  latx::barray1<float>& S = cm::Phase_Patterns(1, 1).Prof_Par;
  cm::Phases(1).Strain_Axis(1) = 0.0f, cm::Phases(1).Strain_Axis(2) = 1.0f, cm::Phases(1).Strain_Axis(3) = 1.0f;
  cm::Phases(1).Strain_Axis(4) = 1 / (4.1f * 4.1f) + 1 / (6.3f * 6.3f);
  cm::Phase_Patterns(1, 1).Cell_Par(5) = 97.0f;  // beta of the monoclinic spread
  for (const Case& c : cases) {
    cm::Phases(1).Str = c.str, cm::Phases(1).Strain_Model = c.model, cm::Phases(1).Laue = c.laue;
    for (int j = 18; j <= 32; ++j) S(j) = 0.2f + 0.07f * static_cast<float>(j - 18);
    ms::Micro_Derivatives d;
    strain(2, 1, 3, &d);
    double scale = 0.0;  // rounding of the result goes with the largest term
    for (float v : d) scale = std::max(scale, static_cast<double>(std::abs(v)));
    for (int i = 0; i < 15; ++i) {
      float& s = S(18 + i);
      const float start = s, step = 1e-2f;
      s = start + step;
      const double up = strain(2, 1, 3);
      s = start - step;
      const double down = strain(2, 1, 3);
      s = start;
      const double fd = (up - down) / (2 * step);
      EXPECT_NEAR(d[i], fd, 1e-3 * (std::abs(fd) + scale))
          << "Str " << c.str << " model " << c.model << " Laue " << c.laue << " coefficient " << i + 1;
    }
  }
}

// ------------------------------------------------------------------ size

TEST_F(Microstructure, SizeConversionAndModelChoice) {
  cm::Patterns(1).Lambda(1) = 1.5406f;
  latx::barray1<float>& S = cm::Phase_Patterns(1, 1).Prof_Par;
  S(51) = 2.0f;
  cm::Phase_Type& ph = cm::Phases(1);
  ph.Size_Model = -10;  // the isotropic LorSiz term: LorSiz B, derivative B
  ms::Micro_Derivatives d;
  EXPECT_NEAR(size(1, 2, 3, &d), 2.0f * 0.05619f, 2.0f * 5e-6f);
  EXPECT_NEAR(d[0], 0.05619f, 5e-6f);
  // The quadratic form: Str 2 or 3 whatever Size_Model holds, or Size_Model 30; not Str -1.
  for (int j = 52; j <= 56; ++j) S(j) = 0.1f * static_cast<float>(j - 50);
  ms::mat3<float> Q;
  const float M = form(Cell_A, Cell_A, Cell_A, 1, 2, 3, Q);
  const float quadratic =
      0.036475625f * 1.5406f / M * (S(51) * 1 + S(52) * 4 + S(53) * 9 + S(54) * 12 + S(55) * 6 + S(56) * 4);
  for (const auto& [str, model] : {std::pair{2, 0}, {3, 5}, {0, 30}}) {
    ph.Str = str, ph.Size_Model = model;
    EXPECT_NEAR(size(1, 2, 3), quadratic, 1e-5f * quadratic) << "Str " << str << " Size_Model " << model;
  }
  ph.Str = -1, ph.Size_Model = -10;
  EXPECT_NEAR(size(1, 2, 3), 2.0f * 0.05619f, 1e-5f);
}

TEST_F(Microstructure, SizeClassesOfReflections) {
  cm::Phase_Patterns(1, 1).Prof_Par(51) = 1.0f;
  struct Case {
    int model, h, k, l;
    bool broadened;
  };
  const Case cases[] = {{10, 2, 0, 0, true},  {10, 1, 0, 1, true},  {10, 1, 0, 0, false}, {10, 1, 1, 0, false},
                        {-14, 1, 1, 0, true}, {-14, 2, 1, 0, true}, {-14, 1, 1, 1, false}, {-14, 2, 2, 0, false},
                        {9, -1, 3, 0, true},  {12, -3, 0, 0, true}, {13, 2, -1, 0, true}, {13, 1, 2, 0, false}};
  for (const Case& c : cases) {
    cm::Phases(1).Size_Model = c.model;
    EXPECT_EQ(size(c.h, c.k, c.l) > 0.0f, c.broadened) << c.model << ": " << c.h << " " << c.k << " " << c.l;
  }
}

TEST_F(Microstructure, SizeSelectiveConditions) {
  cm::Phase_Type& ph = cm::Phases(1);
  latx::barray1<float>& S = cm::Phase_Patterns(1, 1).Prof_Par;
  // Condition 1: signs (1, 0, 3) and any relation (N = 0 multiple of 1); condition 2: h + k + l = 2n.
  ph.Size_Cond_Hkl(1, 1) = 1, ph.Size_Cond_Hkl(3, 1) = 3;
  ph.Size_Cond_N(4, 1) = 1.0f;
  ph.Size_Cond_N(1, 2) = ph.Size_Cond_N(2, 2) = ph.Size_Cond_N(3, 2) = 1.0f, ph.Size_Cond_N(4, 2) = 2.0f;
  S(51) = 0.3f, S(52) = 0.7f;
  ph.Size_Model = -2;
  const float B = 0.036475625f * cm::Patterns(1).Lambda(1);
  ms::Micro_Derivatives d;
  EXPECT_NEAR(size(2, 0, 1, &d), B * 0.3f, 1e-7f);  // h > 0, k = 0, l > 0: the first condition
  EXPECT_EQ(d[0], B);
  EXPECT_NEAR(size(2, 0, -1, &d), 0.0f, 0.0f);      // odd sum, wrong signs
  EXPECT_NEAR(size(1, 1, 2, &d), B * 0.7f, 1e-7f);  // even sum
  EXPECT_EQ(d[1], B);
  EXPECT_EQ(d[0], 0.0f);
  // With one condition of n1 = n2 = n3 = 0 counted, |Size_Model| - 1 = 1 condition is tried.
  ph.Size_Cond_Zero = 1;
  EXPECT_EQ(size(1, 1, 2), 0.0f);
  EXPECT_NEAR(size(2, 0, 1), B * 0.3f, 1e-7f);
}

// ----------------------------------------------------------------- shift

TEST_F(Microstructure, ShiftFormsAndConversions) {
  cm::Phase_Type& ph = cm::Phases(1);
  latx::barray1<float>& S = cm::Phase_Patterns(1, 1).Prof_Par;
  ph.ModS = 104, S(64) = 1.0f;  // 4/m, D2_200
  ms::mat3<float> Q;
  const float M = form(2.0f, 2.0f, 2.0f, 1, 0, 0, Q), g = std::tan(30.0f / 57.29578f);
  ms::Micro_Derivatives d;
  float shift = 0, tof = 0;
  ms::Anisotropic_Shift(1, 1, 1, 1, 0, 0, 1, g, shift, M, Q, &d);
  EXPECT_NEAR(shift, 0.04619f, 1e-5f);  // 2 d^2 tan(theta) 1e-2
  EXPECT_NEAR(d[0], shift, 1e-7f);
  cm::Patterns(1).Uni = 1, cm::Patterns(1).Dtt1_Eff = 6000.0f;
  ms::Anisotropic_Shift(1, 1, 1, 1, 0, 0, 1, 2.0f, tof, M, Q, &d);
  EXPECT_LT(tof, 0.0f);  // time of flight shifts the other way
  cm::Patterns(1).Uni = 0;
  // -102 is the 2/m form with unique axis c (hk term); -101, -103 and the
  // values outside the models give nothing.
  S(67) = 1.0f;
  ph.ModS = -102;
  ms::Anisotropic_Shift(1, 1, 1, 1, 1, 0, 1, g, shift, M, Q);
  EXPECT_NEAR(shift, 2.0f * g / M * 1e-2f * 2.0f, 1e-6f);  // D2_200 h^2 + D2_110 hk
  for (int model : {-101, -103, 3, 100, 115, -11}) {
    ph.ModS = model;
    ms::Anisotropic_Shift(1, 1, 1, 1, 1, 0, 1, g, shift, M, Q);
    EXPECT_EQ(shift, 0.0f) << model;
  }
}

TEST_F(Microstructure, ShiftConditionWithZeroSumEndsTheSearch) {
  cm::Phase_Type& ph = cm::Phases(1);
  latx::barray1<float>& S = cm::Phase_Patterns(1, 1).Prof_Par;
  // Condition 1: h - k = 2n + 1 (n4 2, n5 1); condition 2: h = n (always holds).
  ph.Shift_Cond(1, 1) = 1, ph.Shift_Cond(2, 1) = -1, ph.Shift_Cond(4, 1) = 2, ph.Shift_Cond(5, 1) = 1;
  ph.Shift_Cond(1, 2) = 1, ph.Shift_Cond(4, 2) = 1;
  S(64) = 0.5f, S(65) = 0.25f;
  ph.ModS = -2;
  ms::mat3<float> Q;
  const float M = form(Cell_A, Cell_A, Cell_A, 2, 1, 0, Q), g = 0.3f, U = 2.0f * g / M * 1e-2f;
  float shift = 0;
  ms::Anisotropic_Shift(1, 1, 1, 2, 1, 0, 1, g, shift, M, Q);
  EXPECT_NEAR(shift, U * 0.5f, 1e-7f);  // h - k = 1: the first condition
  ms::Anisotropic_Shift(1, 1, 1, 3, 1, 0, 1, g, shift, M, Q);
  EXPECT_NEAR(shift, U * 0.25f, 1e-7f);  // h - k = 2: the second one
  ms::Anisotropic_Shift(1, 1, 1, 1, 1, 0, 1, g, shift, M, Q);
  EXPECT_EQ(shift, 0.0f);  // h - k = 0 with n4 != n5: no shift, the second is not tried
}

}  // namespace

// ---------------------------------------------------------------- bounds

// Every strain, size and shift model on a triclinic cell, coefficients of
// either sign: no reflection of indices up to 7 exceeds the bound of its
// model, for 2theta, time of flight and energy; and the bound of the
// isotropic size term is the term itself.
TEST_F(Microstructure, NoReflectionExceedsTheBoundsOfItsModel) {
  latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(1);
  latx_crystal_metrics::set_crystal_cell({4.1f, 5.3f, 6.2f}, {83.0f, 97.0f, 104.0f}, cell);
  cm::Phase_Patterns(1, 1).Cell_Par(1) = 4.1f, cm::Phase_Patterns(1, 1).Cell_Par(2) = 5.3f;
  cm::Phase_Patterns(1, 1).Cell_Par(3) = 6.2f, cm::Phase_Patterns(1, 1).Cell_Par(4) = 83.0f;
  cm::Phase_Patterns(1, 1).Cell_Par(5) = 97.0f, cm::Phase_Patterns(1, 1).Cell_Par(6) = 104.0f;
  latx::barray1<float>& S = cm::Phase_Patterns(1, 1).Prof_Par;
  ms::mat3<float> Q{};
  Q(1, 1) = cell.GR(1, 1), Q(2, 2) = cell.GR(2, 2), Q(3, 3) = cell.GR(3, 3);
  Q(2, 3) = 2 * cell.GR(2, 3), Q(1, 3) = 2 * cell.GR(1, 3), Q(1, 2) = 2 * cell.GR(1, 2);
  S(6) = Q(1, 1), S(7) = Q(2, 2), S(8) = Q(3, 3), S(9) = Q(2, 3), S(10) = Q(1, 3), S(11) = Q(1, 2);
  for (int j = 18; j <= 32; ++j) S(j) = (j % 3 == 0 ? -1.0f : 1.0f) * (0.2f + 0.05f * static_cast<float>(j - 18));
  for (int j = 51; j <= 59; ++j) S(j) = (j % 2 == 0 ? -1.0f : 1.0f) * (0.3f + 0.04f * static_cast<float>(j - 51));
  for (int j = 64; j <= 84; ++j) S(j) = (j % 4 == 0 ? -1.0f : 1.0f) * (0.1f + 0.02f * static_cast<float>(j - 64));
  S(38) = -0.7f;
  cm::Phase_Type& ph = cm::Phases(1);
  ph.Strain_Axis(1) = 1.0f, ph.Strain_Axis(2) = 1.0f, ph.Strain_Axis(3) = 0.0f;
  ph.Size_Axis = ph.Strain_Axis, ph.Shift_Axis = ph.Strain_Axis;
  ph.Strain_Axis(4) = ph.Size_Axis(4) = ph.Shift_Axis(4) = Q(1, 1) + Q(2, 2) + Q(1, 2);
  ph.Size_Cond_N(1, 1) = 1.0f, ph.Size_Cond_N(4, 1) = 2.0f, ph.Shift_Cond(1, 1) = 1, ph.Shift_Cond(4, 1) = 2;
  cm::Patterns(1).Lambda(1) = 1.5406f, cm::Patterns(1).Dtt1_Eff = 7000.0f, cm::Patterns(1).Glb_Par(2) = 70.0f;
  struct Model {
    int str, strain_model, laue, size, shift;
  };
  std::vector<Model> models;
  for (int m = 1; m <= 11; ++m) models.push_back({0, m, 14, 0, 0});
  for (int m : {1, 2, -2, 3, 4, 6, 7, 8, 13}) models.push_back({1, m, 14, 0, 0});
  for (int m : {1, 2, 4, 7, 11, 13}) models.push_back({4, m, 14, 0, 0});
  for (int laue : {3, 9}) models.push_back({2, 0, laue, 0, 0});  // the spread of the cell parameters
  for (int m : {-10, 1, -1, 9, -14, -3, 15, 17, 19, 22, 30}) models.push_back({0, 0, 14, m, 0});
  models.push_back({3, 0, 14, 5, 0});  // the quadratic form of Str 3
  for (int m : {1, -1, -3, 101, 102, -102, 104, 106, 113}) models.push_back({0, 0, 14, 0, m});
  for (const Model& c : models) {
    ph.Str = c.str, ph.Strain_Model = c.strain_model, ph.Laue = c.laue, ph.Size_Model = c.size, ph.ModS = c.shift;
    const bool strained = c.strain_model != 0 || c.str == 2;
    for (int uni = 0; uni <= 2; ++uni) {
      cm::Patterns(1).Uni = uni;
      double strain_most = 0, size_most = 0, shift_most = 0, strain_bound = 0, size_bound = 0;
      for (int h = -7; h <= 7; ++h)
        for (int k = -7; k <= 7; ++k)
          for (int l = -7; l <= 7; ++l) {
            if (h == 0 && k == 0 && l == 0) continue;
            const float M = Q(1, 1) * h * h + Q(2, 2) * k * k + Q(3, 3) * l * l + Q(2, 3) * k * l + Q(1, 3) * h * l +
                            Q(1, 2) * h * k;
            const float d = 1.0f / std::sqrt(M), g = uni == 0 ? 0.7f : uni == 1 ? d : 1.0f / d;
            float strain = 0, size = 0, shift = 0;
            ms::STRAIN(1, 1, h, k, l, 1, strain, M, Q);
            ms::Size_Broadening(1, 1, 1, h, k, l, 1, size, M, Q);
            ms::Anisotropic_Shift(1, 1, 1, h, k, l, 1, g, shift, M, Q);
            const double sb = ms::Strain_Bound(1, 1, M), zb = ms::Size_Bound(1, 1, 1), fb = ms::Shift_Bound(1, 1, g, M);
            ASSERT_LE(std::abs(strain), sb * (1 + 1e-5) + 1e-12)
                << "Str " << c.str << " model " << c.strain_model << " Uni " << uni << ": " << h << " " << k << " "
                << l;
            const std::string hkl = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
            ASSERT_LE(std::abs(size), zb * (1 + 1e-5) + 1e-12) << "Size_Model " << c.size << ": " << hkl;
            ASSERT_LE(std::abs(shift), fb * (1 + 1e-5) + 1e-12) << "ModS " << c.shift << ": " << hkl;
            strain_most = std::max(strain_most, static_cast<double>(std::abs(strain)));
            strain_bound = std::max(strain_bound, sb);
            size_most = std::max(size_most, static_cast<double>(std::abs(size))), size_bound = zb;
            shift_most = std::max(shift_most, std::abs(shift) / std::max(fb, 1e-30));
          }
      // a bound is of the order of the largest term, not far above it
      if (strained) {
        EXPECT_GT(strain_most, 0.02 * strain_bound) << "Str " << c.str << " model " << c.strain_model;
      }
      if (c.size != 0) {
        EXPECT_GT(size_most, 0.05 * size_bound) << "Size_Model " << c.size;
      }
      if (c.shift != 0) {
        EXPECT_GT(shift_most, 0.02) << "ModS " << c.shift;
      }
      if (c.size == -10) {
        EXPECT_FLOAT_EQ(size_most, size_bound);
      }
    }
  }
}
