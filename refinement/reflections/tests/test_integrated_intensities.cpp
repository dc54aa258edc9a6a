// Integrated intensities: the block layout from the top of the arrays, the
// values of each kind of data, the observation sums, the single-crystal
// shell against a brute-force count, the cluster file read back, the
// comment lines before a format line, and the files that stop the run.
#include <gtest/gtest.h>

#include <cmath>

#include "integrated_intensities.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "reflection_lists.h"
#include "reflections_test_support.h"

namespace ii = integrated_intensities;
namespace rl = reflection_lists;
namespace cm = control_model;
namespace wa = work_arrays;
namespace lsu = latx_string_utilities;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using reflections_test::Reflections_Test;

namespace {

class Integrated_Test : public Reflections_Test {
 protected:
  void SetUp() override {
    Reflections_Test::SetUp();
    set_phase(1, "P n m a", {8.48f, 5.40f, 6.96f});
    set_phase(2, "P n m a", {8.48f, 5.40f, 6.96f});
    for (int k = 1; k <= 2; ++k) {
      cm::Phase_Patterns(k, 1).Irf = 4;
      cm::Phase_Patterns(k, 1).RMub = 2.0f;
    }
    lsu::assign_text(run_files::codfil, suite_testing::scratch_file("sx"));
  }
  static int top() { return run_dimensions::MaxREFLX; }
};

const char* const F2_File =
    "PbSO4 single crystal\n(3i4,2f12.2,i4,f8.2)\n!  Lambda  Itypdata  iPow\n 0.8400 0 0\n"
    "! h k l F2 sigma code\n"
    "   2   0   0     100.00       5.00   1    1\n"     // lambda/2 code 1; (4 0 0) allowed
    "   1   0   1      30.00       1.00   2    1\n"     // (2 0 2) allowed
    "   0   1   0       1.00       1.00  30\n"          // code beyond 24, and below 2 sigma
    "   1   2   3      50.00       0.00   1\n"          // sigma 0 replaced
    "   0   0   0\n"
    "   3   0   0       9.00       1.00   1\n";         // after the end line: not read

}  // namespace

TEST_F(Integrated_Test, BlockFromTheTopInFileOrderWithItsValuesAndSums) {
  write_file("sx1.hkl", F2_File);
  ii::Read_Int_File(1, 1);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  ASSERT_EQ(kp.Nref_Int, 4);
  EXPECT_FLOAT_EQ(kp.Lambda_Sx, 0.84f);
  EXPECT_EQ(rl::Reflection_Indices(wa::IREFS(top(), 1)), (vec3<int>{2, 0, 0}));
  EXPECT_EQ(rl::Reflection_Phase(wa::IREFS(top(), 1)), 1);
  EXPECT_EQ(rl::Reflection_Indices(wa::IREFS(top() - 3, 1)), (vec3<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(wa::FOBS(top(), 1), 100.0f);
  EXPECT_EQ(wa::ICOD(top() - 1, 1), 2);
  EXPECT_EQ(wa::ICOD(top() - 2, 1), 0);  // code 30
  EXPECT_EQ(wa::IWW(top(), 1), 1);
  EXPECT_NEAR(wa::SIGM(top() - 3, 1), std::sqrt(50.0f), 1.0e-4f);
  EXPECT_NEAR(wa::REFS(top(), 4, 1), 2.0 / 8.48 / 2.0, 1.0e-6);
  // observed: codes not 0 and F2 >= 2 sigma: (2 0 0), (1 0 1), (1 2 3)
  EXPECT_EQ(kp.Nobserv, 3);
  EXPECT_NEAR(kp.SumF2, 180.0f, 1.0e-3f);
  EXPECT_NEAR(kp.SumF, 10.0 + std::sqrt(30.0) + std::sqrt(50.0), 1.0e-4);
  EXPECT_NEAR(kp.MeanVariance, (25.0f + 1.0f + 50.0f) / 3.0f, 1.0e-3f);

  // the second phase lies below the first, the first reflection of its file on top
  write_file("sx2.hkl", F2_File);
  ii::Read_Int_File(1, 2);
  EXPECT_EQ(rl::Reflection_Phase(wa::IREFS(top() - 4, 1)), 2);
  EXPECT_EQ(rl::Reflection_Indices(wa::IREFS(top() - 4, 1)), (vec3<int>{2, 0, 0}));
}

TEST_F(Integrated_Test, StructureFactorsAndFlippingRatios) {
  write_file("sx1.hkl",
             "F data\n(3i4,2f10.3,i4)\n! Lambda Itypdata iPow\n 1.0 1 0\n 2 0 0 10.0 0.5 1\n 0 0 2 4.0 0.1 1\n");
  ii::Read_Int_File(1, 1);
  EXPECT_FLOAT_EQ(wa::FOBS(top(), 1), 100.0f);  // F2 = F^2
  EXPECT_FLOAT_EQ(wa::SIGM(top(), 1), 10.0f);   // 2 F sigma(F)

  // flipping ratios with a UB matrix: q2 from the rotated scattering vector, the
  // mosaic record in REFS 1..3, the nuclear A and B when the last header integer says so
  cm::Phase_Patterns(1, 1).RMub = 1.0f;
  write_file("sx1.hkl",
             "flipping ratios\n(3i4,2f10.4,i4,6f8.4)\n!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat  Ext  read_strf\n"
             " 0.84 2 0 0.95 0.90 1 0 1\n 1 0 0\n 0 1 0\n 0 0 1\n"
             " 1 0 1 1.30 0.05 1 0.9 0.1 0.2 0.3 1.5 -0.5\n 0 1 0 1.02 0.05 1 0.0 0 0 0 0 0\n");
  ii::Read_Int_File(1, 1);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  EXPECT_EQ(kp.Itypdata, 2);
  EXPECT_EQ(cm::Job_Options.Nuc_Sf_Given, 1);
  EXPECT_TRUE(cm::Phases(1).UB_Given);
  EXPECT_FLOAT_EQ(cm::Sxtal.Polarp, 0.95f);
  EXPECT_NEAR(wa::GAM(top(), 1), 0.5f, 1.0e-6f);       // H = (1, 0, 1): 1 - 1/2
  EXPECT_NEAR(wa::GAM(top() - 1, 1), 1.0f, 1.0e-6f);   // H in the plane
  EXPECT_FLOAT_EQ(wa::REFS(top(), 3, 1), 0.3f);
  EXPECT_FLOAT_EQ(wa::REFS(top(), 5, 1), 1.5f);
  EXPECT_FLOAT_EQ(wa::REFS(top(), 6, 1), -0.5f);
  // |R - 1| >= sigma: only the first ratio is observed
  EXPECT_EQ(kp.Nobserv, 1);
  EXPECT_NEAR(kp.SumF2, 0.30f, 1.0e-6f);
  EXPECT_NEAR(kp.SumFlip, 1.30f, 1.0e-6f);
  EXPECT_NEAR(kp.SumFlipw, (1.30 / 0.05) * (1.30 / 0.05), 1.0e-2);
}

TEST_F(Integrated_Test, LineByTheFormatWhenFreeFormatCannotReadIt) {
  write_file("sx1.hkl", "fixed\n(3i4,2f10.2,i4)\n! Lambda Itypdata iPow\n 1.0 0 0\n   1  -2 -10    123.45      2.50   1\n"
                        "  11-12 -10    123.45      2.50   1\n");
  ii::Read_Int_File(1, 1);
  ASSERT_EQ(cm::Phase_Patterns(1, 1).Nref_Int, 2);
  EXPECT_EQ(rl::Reflection_Indices(wa::IREFS(top() - 1, 1)), (vec3<int>{11, -12, -10}));
  EXPECT_FLOAT_EQ(wa::FOBS(top() - 1, 1), 123.45f);
}

// The comment lines between the title and the format line (the phase and
// its cell that the run's own reflection file puts there) are passed over:
// the format line after them reads the records that free format cannot,
// and a message names a line by its number in the file. A comment line that
// no format line follows stands where the format line stands, as before.
TEST_F(Integrated_Test, CommentLinesBeforeTheFormatLineArePassedOver) {
  const std::string head =
      ">Phase no.:   1 PbSO4                2 reflections, N&T:        0    0.00\n"
      "!  SPGR: P n m a;  CELL:      8.48000     5.40000     6.96000    90.00000    90.00000    90.00000\n";
  write_file("sx1.hkl", head + "(3i4,2f14.4,i4)\n  1.9090   0   0\n   1  -2 -10      123.4500        2.5000   1\n"
                               "  11-12 -10      123.4500        2.5000   1\n");
  ii::Read_Int_File(1, 1);
  ASSERT_EQ(cm::Phase_Patterns(1, 1).Nref_Int, 2);
  EXPECT_FLOAT_EQ(cm::Phase_Patterns(1, 1).Lambda_Sx, 1.909f);
  EXPECT_EQ(rl::Reflection_Indices(wa::IREFS(top() - 1, 1)), (vec3<int>{11, -12, -10}));
  EXPECT_FLOAT_EQ(wa::FOBS(top() - 1, 1), 123.45f);
  EXPECT_FLOAT_EQ(wa::SIGM(top() - 1, 1), 2.5f);
  write_file("sx1.hkl", head + "(3i4,2f14.4,i4)\n  1.9090   0   0\n   1   0   1        5.0000        1.0000   1\n 1 0 x 5.0\n");
  EXPECT_TRUE(stops_with([] { ii::Read_Int_File(1, 1); }, " => Line 6:  1 0 x 5.0"));
  write_file("sx1.hkl", "title\n! no format line\n! Lambda Itypdata iPow\n 0.84 0 0\n 1 0 1 5.0 1.0 1\n");
  ii::Read_Int_File(1, 1);
  EXPECT_EQ(cm::Phase_Patterns(1, 1).Nref_Int, 1);
  EXPECT_FLOAT_EQ(cm::Phase_Patterns(1, 1).Lambda_Sx, 0.84f);
}

TEST_F(Integrated_Test, BadFilesStopTheRun) {
  write_file("sx1.hkl", "empty\n(3i4,2f10.2,i4)\n! Lambda Itypdata iPow\n 1.0 0 0\n");
  EXPECT_TRUE(stops_with([] { ii::Read_Int_File(1, 1); }, " Zero reflections!!"));
  write_file("sx1.hkl", "broken\n(3i4,2f10.2,i4)\n! Lambda Itypdata iPow\n 1.0 0 0\n 1 0 0 5.0 1.0 1\n 1 0 x 5.0\n");
  EXPECT_TRUE(stops_with([] { ii::Read_Int_File(1, 1); }, " => Line 6:  1 0 x 5.0"));
  write_file("sx1.hkl", "short\n(3i4,2f10.2,i4)\n");
  EXPECT_TRUE(stops_with([] { ii::Read_Int_File(1, 1); }, "End of file"));
  run_dimensions::MaxREFLX = 3;
  wa::Deallocate_Work_Arrays();
  wa::Allocate_Work_Arrays();
  write_file("sx1.hkl", F2_File);
  EXPECT_TRUE(stops_with([] { ii::Read_Int_File(1, 1); }, " Too many reflections"));
}

// Every allowed reflection of the shell, counted by brute force; with the
// orientation matrix the ETA slot holds 1 - z^2 / |v|^2.
TEST_F(Integrated_Test, SingleCrystalShellMatchesBruteForceCount) {
  cm::Patterns(1).Thmin = 0.1f;
  cm::Patterns(1).Thmax = 0.35f;
  cm::Phase_Patterns(1, 1).Lambda_Sx = 0.84f;
  mat3<float> ub{};
  ub(1, 1) = ub(2, 2) = ub(3, 3) = 1.0f;
  ii::Generate_Sxtal_Reflections(run_dimensions::MaxREFLX, 1, &ub);
  int count = 0;
  for (int h = -8; h <= 8; ++h)
    for (int k = -5; k <= 5; ++k)
      for (int l = -7; l <= 7; ++l) {
        const double s = 0.5 * std::sqrt(h * h / (8.48 * 8.48) + k * k / (5.40 * 5.40) + l * l / (6.96 * 6.96));
        if (s >= 0.1 && s <= 0.35 && !latx_reflections_utilities::hkl_absenti({h, k, l}, cm::Phases(1).Space_Group))
          ++count;
      }
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  EXPECT_EQ(kp.Nref_Int, count);
  EXPECT_EQ(kp.Nref_Gen, count);
  for (int j = 0; j < count; ++j) {
    const int i = top() - j;
    const vec3<int> h = rl::Reflection_Indices(wa::IREFS(i, 1));
    const double v2 = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
    EXPECT_NEAR(wa::GAM(i, 1), 1.0 - h[2] * h[2] / v2, 1.0e-6);
    EXPECT_EQ(wa::ICOD(i, 1), 1);
    EXPECT_FLOAT_EQ(wa::REFS(i, 5, 1), 0.84f);
  }
}

// The cluster file is an intensity file of powder clusters: read back, each
// cluster's members come before the one that closes it with the summed intensity.
TEST_F(Integrated_Test, ClusterFileReadsBackAsPowderClusters) {
  set_cw_pattern(1.909f, 10.0f, 155.0f);
  cm::Phases(1).Jbt = 2;
  const vec3<int> hkl[4] = {{2, 0, 0}, {1, 0, 1}, {0, 1, 1}, {3, 0, 0}};
  const float pos[4] = {20.0f, 30.0f, 30.05f, 40.0f};
  for (int r = 1; r <= 4; ++r) {
    wa::IREFS(r, 1) = rl::Pack_Reflection(1, 1, hkl[r - 1]);
    wa::REFS(r, 1, 1) = 0.1f;  // FWHM
    wa::REFS(r, 2, 1) = pos[r - 1];
    wa::MLT(r, 1) = 2 * r;
    wa::FHASEN(r, 1) = static_cast<float>(r);
    wa::FOBS(r, 1) = 10.0f * r;
    wa::SIGM(r, 1) = 1.0f;
  }
  ii::Write_Clusters_File(4, 1, 1);
  // read it back as the intensity file of the phase
  lsu::assign_text(run_files::codfil, suite_testing::scratch_file("sx"));
  const std::string written = suite_testing::scratch_file("sx1_cltr.int");
  write_file("sx1.hkl", [&] {
    std::ifstream in(written);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }());
  ii::Read_Int_File(1, 1);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(1, 1);
  EXPECT_EQ(kp.ipow, 2);
  ASSERT_EQ(kp.Nref_Int, 4);
  const float expected[4] = {10.0f, -1.0f, 50.0f, 40.0f};  // (1 0 1) and (0 1 1) overlap
  for (int j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(wa::FOBS(top() - j, 1), expected[j]) << j;
    EXPECT_EQ(wa::ICOD(top() - j, 1), 1);
    EXPECT_EQ(wa::MLT(top() - j, 1), 2 * (j + 1));
    EXPECT_EQ(rl::Reflection_Indices(wa::IREFS(top() - j, 1)), hkl[j]);
  }
  EXPECT_NEAR(wa::SIGM(top() - 2, 1), std::sqrt(2.0f), 1.0e-4f);
}
