// Tests of the final output against independent truths: files read back,
// published formulas and an independent CIF reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "latx_crystal_metrics.h"
#include "latx_random_deviates.h"
#include "profile_arrays.h"
#include "reflection_lists.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace {

namespace cm = control_model;
namespace fo = final_output;
using work_arrays::BK;
using work_arrays::REFS;
using work_arrays::TXV;
using work_arrays::Y;
using work_arrays::YC;

constexpr int Npts = 200;

// A unit-area Gaussian of FWHM H at q = delta^2 / H^2.
float gaussian(int, int, float q, float) { return 0.93943727f * std::exp(-2.7725887f * q); }
// Width that keep_width stores and gaussian_per_x divides by. The Gaussian sees only the reduced
// square q, so its area is 1 in units of the FWHM; the division makes it 1 per degree. The shape
// must therefore be set before a value is asked for.
float fwhm_of_state = 1.0f;
void keep_width(const fo::Peak_Shape_State& s) { fwhm_of_state = s.fwhm; }
float gaussian_per_x(int p, int c, float q, float x) { return gaussian(p, c, q, x) / fwhm_of_state; }

// A file that cannot be opened gives an empty vector, so the size checks in the tests also catch a
// missing file. A final newline adds no empty last element.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A constant-wavelength pattern of two phases with Gaussian peaks on a flat
// background of 10; YC holds the Bragg part alone, as the cycles leave it.
class Final_Output_Test : public testing::Test {
 protected:
  // The state under test is global, so each test first clears it and then builds the pattern
  // again. The limits come before the allocation, and the arrays are filled after it.
  void SetUp() override {
    suite_testing::scratch_path();
    cm::Job_Options = {};
    cm::Head = {};
    cm::Patterns(1) = {};
    for (int k = 1; k <= 2; ++k) {
      cm::Phases(k) = {};
      cm::Phase_Patterns(k, 1) = {};
      cm::Lsq_Phase_Patterns(k, 1) = {};
    }
    run_dimensions::NUM_PATT = 1;
    // Must stay at or above the largest NPTS that a test sets, which is 800 in the Poisson test.
    run_dimensions::MaxPOINT = 1000;
    run_dimensions::MaxREFLX = 50;
    run_dimensions::MaxPARAM = 10;
    run_dimensions::MaxOVERL = 10;
    work_arrays::Allocate_Work_Arrays();
    latx_string_utilities_assign(run_files::codfil, suite_testing::scratch_file("run"));
    run_files::Data_File_Name(1).assign(suite_testing::scratch_file("data"));
    cm::Head.Title = std::string("Two phases") + std::string(140, ' ');
    cm::Job_Options.Nph = 2;
    auto& pat = cm::Patterns(1);
    pat.NPTS = Npts;
    pat.Thmin = 10.0f;
    pat.Step = 0.1f;
    pat.Thmax = 10.0f + (Npts - 1) * 0.1f;
    pat.ConstStep = 1;
    pat.Wdt = 8.0f;
    pat.Uni = 0;
    pat.Job = 0;
    pat.Lambda(1) = 1.54f;
    fo::Service = {};
    fo::Service.Peak_Shape_Value = gaussian_per_x;
    fo::Service.Set_Peak_Shape = keep_width;
    // Phase k has peaks at 12 + 5 j + k.
    int r = 0;
    // Reflections are numbered phase by phase: 1 to 3 belong to phase 1 at 13, 18 and 23 degrees,
    // 4 to 6 to phase 2 at 14, 19 and 24. Neighbouring peaks are at least 1 degree apart, or 2.5
    // times the FWHM of 0.4, so they hardly overlap.
    for (int k = 1; k <= 2; ++k) {
      cm::Phases(k).Phase_Name = "Phase " + std::to_string(k) + std::string(157, ' ');
      cm::Phase_Patterns(k, 1).Cont = 1;
      cm::Phase_Patterns(k, 1).Prof_Par(1) = 2.0f * k;  // scale
      cm::Phase_Patterns(k, 1).Nref = 3;
      for (int j = 0; j < 3; ++j) {
        ++r;
        work_arrays::IREFS(r, 1) = reflection_lists::Pack_Reflection(k, 1, {j + 1, 0, k});
        work_arrays::MLT(r, 1) = 2;
        REFS(r, 1, 1) = 0.4f;
        REFS(r, 2, 1) = 12.0f + 5.0f * j + k;
        REFS(r, 3, 1) = 1.5f;
        // Bragg's law, d = lambda / (2 sin(theta)), with 57.2958 degrees to the radian. The first
        // peak at 13 degrees gives 1.54 / (2 * 0.1132) = 6.80.
        REFS(r, 4, 1) = 1.54f / (2.0f * std::sin(REFS(r, 2, 1) / 2.0f / 57.2958f));
        work_arrays::FF(r, 1) = 100.0f * (j + 1);
        work_arrays::CORR(r, 1) = 1.0f;
      }
    }
    nref = r;
    for (int i = 1; i <= Npts; ++i) {
      TXV(i, 1) = pat.Thmin + (i - 1) * pat.Step;
      BK(i, 1) = 10.0f;
      YC(i, 1) = 0.0f;
      // Each point is given the whole list from 1 to nref, so no peak tail is cut off by the range
      // of reflections.
      work_arrays::KR(i, 1) = profile_arrays::Kr_Code(1, nref);
      for (int q = 1; q <= nref; ++q) {
        const int k = reflection_lists::Reflection_Phase(work_arrays::IREFS(q, 1));
        const float d = TXV(i, 1) - REFS(q, 2, 1), h = REFS(q, 1, 1);
        // Scale times REFS(q, 3) times FF times a unit-area Gaussian. At its centre the first peak
        // of phase 1 reaches 2 * 1.5 * 100 * 0.9394 / 0.4 = 705, and the strongest, the last one
        // of phase 2, reaches 4 * 1.5 * 300 * 0.9394 / 0.4 = 4227.
        YC(i, 1) += cm::Phase_Patterns(k, 1).Prof_Par(1) * REFS(q, 3, 1) * work_arrays::FF(q, 1) *
                    0.93943727f * std::exp(-2.7725887f * d * d / (h * h)) / h;
      }
      Y(i, 1) = YC(i, 1) + 10.0f;
      work_arrays::VAR(i, 1) = std::max(Y(i, 1), 1.0f);
    }
    // With "replace", output left under the same name by an earlier test cannot mix with that of
    // this one.
    runtime_units::open_options replace;
    replace.status = "replace";
    runtime_units::open(7, suite_testing::scratch_file("run.out"), replace);
    runtime_units::open(8, suite_testing::scratch_file("run.sum"), replace);
  }
  void TearDown() override {
    runtime_units::close_all_units();
    work_arrays::Deallocate_Work_Arrays();
    fo::Service = {};
  }
  // Gives the text the fixed width of a blank-padded name. A value longer than Name_Width would be
  // cut by the same resize.
  static void latx_string_utilities_assign(std::string& text, const std::string& value) {
    text = value;
    text.resize(run_files::Name_Width, ' ');
  }
  // Number of reflections over both phases, 6 once SetUp has run.
  int nref = 0;
};

TEST_F(Final_Output_Test, PrfReadsBackWithTheValuesOfTheRun) {
  cm::Patterns(1).Prf = 3;
  cm::Head.Patt_Flag(1) = 1;
  cm::Job_Options.Pcr = 0;
  // The background joins the profile as the driver does it before the files.
  std::vector<float> yc0(Npts);
  // The expected sum is taken before the run, because the driver itself adds the background to YC.
  for (int i = 1; i <= Npts; ++i) yc0[i - 1] = YC(i, 1) + BK(i, 1);
  fo::Final_Calculations(16);
  // Closing the units puts buffered output on disk; reading before this could find a short file.
  runtime_units::close_all_units();
  const auto lines = lines_of(suite_testing::scratch_file("run.prf"));
  // title, counts, reflection counts, column heading, points, reflections
  ASSERT_EQ(lines.size(), 4u + Npts + nref);
  EXPECT_EQ(lines[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  float ymax = 0;
  for (int i = 1; i <= Npts; ++i) ymax = std::max(ymax, Y(i, 1));
  // A stride of 37 samples six points, 1 to 186, spread over the whole pattern.
  for (int i = 1; i <= Npts; i += 37) {
    std::istringstream in(lines[3 + i]);
    float x, yo, yc, diff;
    in >> x >> yo >> yc >> diff;  // tab-separated fields
    EXPECT_NEAR(x, TXV(i, 1), 1e-4);
    EXPECT_NEAR(yo, Y(i, 1), 1e-3 * std::max(1.0f, Y(i, 1)));
    EXPECT_NEAR(yc, yc0[i - 1], 1e-3 * std::max(1.0f, yc0[i - 1]));
    // The difference curve is drawn a quarter of the highest observed count below zero. Y equals
    // YC plus the background here, so the column holds about -4237 / 4 = -1059 at each point.
    EXPECT_NEAR(diff, Y(i, 1) - yc0[i - 1] - ymax / 4, 1e-2);
  }
  for (int r = 1; r <= nref; ++r) {
    std::istringstream in(lines[3 + Npts + r]);
    float pos;
    in >> pos;
    EXPECT_NEAR(pos, REFS(r, 2, 1), 1e-4);
    const int phase = reflection_lists::Reflection_Phase(work_arrays::IREFS(r, 1));
    // Phase 1 must have its tick at exactly 0 in a field of eight characters. For phase 2 only the
    // tab and bracket before the indices are checked.
    EXPECT_NE(lines[3 + Npts + r].find(phase == 1 ? "       0\t(" : "\t("), std::string::npos);
  }
}

TEST_F(Final_Output_Test, PhaseContributionsAddUpToTheCalculatedPattern) {
  cm::Patterns(1).Ipr = 2;
  cm::Patterns(1).ConstStep = 0;  // free positions: the contributions as reals
  for (int k = 1; k <= 2; ++k) fo::Write_Sub_File(1, k, 0);
  runtime_units::close_all_units();
  const auto one = lines_of(suite_testing::scratch_file("run1.sub"));
  const auto two = lines_of(suite_testing::scratch_file("run2.sub"));
  ASSERT_EQ(one.size(), Npts + 1u);
  ASSERT_EQ(two.size(), Npts + 1u);
  // The padded phase name is cut to 30 characters: 7 of text and 23 blanks.
  EXPECT_EQ(one[0], "! Phase No:   1 Phase 1" + std::string(23, ' '));
  for (int i = 1; i <= Npts; ++i) {
    float x1, c1, x2, c2;
    std::istringstream(one[i]) >> x1 >> c1;
    std::istringstream(two[i]) >> x2 >> c2;
    EXPECT_NEAR(x1, TXV(i, 1), 1e-5);
    // YC still holds the Bragg part alone, so the two contributions must add up to it without any
    // background. The absolute term of the tolerance serves points between peaks, where YC is
    // almost 0.
    EXPECT_NEAR(c1 + c2, YC(i, 1), 1e-3 + 1e-4 * YC(i, 1)) << "point " << i;
  }
}

TEST_F(Final_Output_Test, WeightFractionsFollowHillAndHoward) {
  // W_j = S_j (ZMV)_j / sum S (ZMV); sigma from the relative variances of S and V.
  const float S[3] = {0, 2.0e-3f, 5.0e-4f}, V[3] = {0, 160.0f, 310.0f}, ZM[3] = {0, 480.0f, 1210.0f};
  // Vol_Pat(1) is the volume, Vol_Pat(2) its variance and Vol_Pat(3) the variance of the scale,
  // here set to a relative error of 2 per cent.
  for (int k = 1; k <= 2; ++k) {
    cm::Phase_Patterns(k, 1).Prof_Par(1) = S[k];
    cm::Phases(k).ATZ = ZM[k];
    cm::Lsq_Phase_Patterns(k, 1).Vol_Pat(1) = V[k];
    cm::Lsq_Phase_Patterns(k, 1).Vol_Pat(2) = 0.01f * k;
    cm::Lsq_Phase_Patterns(k, 1).Vol_Pat(3) = std::pow(0.02f * S[k], 2);
  }
  fo::Weight_Fractions(1);
  // The products are 2e-3 * 480 * 160 = 153.6 and 5e-4 * 1210 * 310 = 187.6, which gives fractions
  // of about 45.0 and 55.0 per cent.
  const double x1 = S[1] * ZM[1] * V[1], x2 = S[2] * ZM[2] * V[2];
  EXPECT_NEAR(fo::Wfrac(1), 100 * x1 / (x1 + x2), 1e-3);
  EXPECT_NEAR(fo::Wfrac(2), 100 * x2 / (x1 + x2), 1e-3);
  EXPECT_NEAR(fo::Wfrac(1) + fo::Wfrac(2), 100.0, 1e-3);
  EXPECT_FLOAT_EQ(cm::Phase_Patterns(1, 1).Brind, 1.0f);  // an unset Brindley factor becomes 1
  const double w1 = 0.02 * 0.02 + 0.01 / (V[1] * V[1]), w2 = 0.02 * 0.02 + 0.02 / (V[2] * V[2]);
  const double q = w1 * x1 * x1 + w2 * x2 * x2, s = x1 + x2;
  // The relative variance of a phase's own product and that of the sum are added as if
  // independent. For phase 1 this is sqrt(4.00e-4 + 2.02e-4) = 0.0245, or about 1.1 per cent by
  // weight.
  EXPECT_NEAR(fo::Wfrac_Sigma(1), fo::Wfrac(1) * std::sqrt(w1 + q / (s * s)), 1e-4);
  // A magnetic-only phase takes no part.
  cm::Phases(2).Jbt = 1;
  fo::Weight_Fractions(1);
  EXPECT_NEAR(fo::Wfrac(1), 100.0, 1e-4);
  // The first call left about 55 here, so the second has to overwrite the entry of a phase it
  // leaves out.
  EXPECT_EQ(fo::Wfrac(2), 0.0f);
}

TEST_F(Final_Output_Test, GraceProjectHasItsSetsAndHeader) {
  // The writer is called directly, without the driver, so the test adds the background itself.
  for (int i = 1; i <= Npts; ++i) YC(i, 1) += BK(i, 1);
  cm::Patterns(1).Nex = 1;
  cm::Patterns(1).Excl_Low(1) = 10.0f;
  // The limit lies halfway between points 10 (10.9) and 11 (11.0), so rounding of the positions
  // cannot move a point across it.
  cm::Patterns(1).Excl_High(1) = 10.95f;  // points 1..10
  fo::Write_Grace_File(1, nref, 1600.0f, Npts);
  runtime_units::close_all_units();
  const auto lines = lines_of(suite_testing::scratch_file("run.agr"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "# Grace project file");
  EXPECT_EQ(lines[2], "@version 50110");
  // Every line is a command, a comment or a data line of two numbers; the
  // sets come in order with the points outside the excluded region.
  std::vector<int> counts;
  std::vector<std::string> targets;
  // Each "@target" line opens a new count, and data lines go to the latest one. A number that
  // comes before any target fails the test.
  for (const std::string& l : lines) {
    if (l.starts_with("@target")) {
      targets.push_back(l);
      counts.push_back(0);
    } else if (!l.starts_with("@") && !l.starts_with("#")) {
      ASSERT_FALSE(counts.empty()) << l;
      double a, b;
      std::istringstream in(l);
      ASSERT_TRUE(in >> a >> b) << l;
      ++counts.back();
    }
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"@target G0.S0", "@target G0.S1", "@target G0.S2", "@target G0.S3"}));
  // Three curves lose the ten excluded points and keep 190 each; the fourth set has one tick for
  // each of the six reflections.
  EXPECT_EQ(counts, (std::vector<int>{Npts - 10, Npts - 10, Npts - 10, nref}));
  EXPECT_EQ(lines.back(), "    24.00000      -100");  // phase 2 one step of 1600/16 lower
  EXPECT_NE(std::find(lines.begin(), lines.end(), "@    s3 legend  \"Bragg Pos.\""), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "@    xaxis  label \"2Theta (degrees)\""), lines.end());
}

TEST_F(Final_Output_Test, NoisyPatternHasPoissonVariance) {
  cm::Patterns(1).NPTS = 20;
  for (int i = 1; i <= 20; ++i) Y(i, 1) = 400.0f;
  cm::Head.Title = "COMM a title" + std::string(138, ' ');
  // Fixed seeds make the noise, and so the result of the statistical checks below, the same on
  // every run.
  latx_random_deviates::put_random_seeds({1234, 5678});
  fo::Write_Sim_File(1);
  runtime_units::close_all_units();
  const auto lines = lines_of(suite_testing::scratch_file("run.sim"));
  ASSERT_EQ(lines.size(), 4u);  // header and 8 + 8 + 4 counts
  // The leading COMM and the blank padding at the end must both be gone from the title.
  EXPECT_TRUE(lines[0].ends_with("   a title"));
  // Many points of one mean: the sample variance is the mean (Poisson).
  cm::Patterns(1).NPTS = 800;
  // The writer leaves its noisy counts in Y, so the mean has to be filled in again before the
  // second run. The statistics below are then taken from Y, not from the file.
  for (int i = 1; i <= 800; ++i) Y(i, 1) = 400.0f;
  fo::Write_Sim_File(1);
  double m = 0, v = 0;
  for (int i = 1; i <= 800; ++i) m += Y(i, 1);
  m /= 800;
  for (int i = 1; i <= 800; ++i) v += (Y(i, 1) - m) * (Y(i, 1) - m);
  v /= 799;
  // Four standard errors of the mean: sqrt(400 / 800) = 0.71, so the mean may be off by 2.8
  // counts.
  EXPECT_NEAR(m, 400.0, 4 * std::sqrt(400.0 / 800));
  EXPECT_NEAR(v / 400.0, 1.0, 0.2);  // sd of the sample variance ratio: sqrt(2/799) = 0.05
}

TEST_F(Final_Output_Test, RenormalisationChecksTheDataFile) {
  // Copies the pattern as one block, which relies on the points of a pattern lying next to each
  // other in YC.
  const std::vector<float> before(&YC(1, 1), &YC(1, 1) + Npts);
  // Compares exactly, without a tolerance: a refused file must leave each value of YC as it was.
  const auto unchanged = [&] {
    for (int i = 1; i <= Npts; ++i)
      if (YC(i, 1) != before[i - 1]) return false;
    return true;
  };
  // No file.
  EXPECT_FALSE(fo::Renormalise_Profile(1));
  EXPECT_TRUE(unchanged());
  // A file of other points.
  const auto write_dat = [&](int n, float monitor_step) {
    // Writes four header lines, then start, step and end, then pairs of monitor and count in
    // fields of 6 and 10 characters, five pairs to a line. The monitor alternates between 100 and
    // 100 + monitor_step.
    std::ofstream out(suite_testing::scratch_file("data.dat"));
    out << "a\nb\nc\nd\n" << 10.0 << " " << 0.1 << " " << 10.0 + (n - 1) * 0.1 << "\n";
    for (int i = 0; i < n; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%6.0f%10.0f", 100.0 + monitor_step * (i % 2), 50.0);
      out << buf << ((i % 5 == 4) ? "\n" : "");
    }
    out << "\n";
  };
  // With 197 points the header ends at 29.6 instead of 29.9, so the file does not match the
  // pattern.
  write_dat(Npts - 3, 0.0f);
  EXPECT_FALSE(fo::Renormalise_Profile(1));
  EXPECT_TRUE(unchanged());
  // A file that ends early: nothing changes.
  {
    // The header matches this time but only one pair follows, so the shortage shows up only while
    // the data are read. YC may not be scaled before the whole file has been read.
    std::ofstream out(suite_testing::scratch_file("data.dat"));
    out << "a\nb\nc\nd\n10 0.1 " << 10.0 + (Npts - 1) * 0.1 << "\n   100        50\n";
  }
  EXPECT_FALSE(fo::Renormalise_Profile(1));
  EXPECT_TRUE(unchanged());
  // A matching file: YC scaled by monitor / mean monitor.
  write_dat(Npts, 20.0f);
  // The monitor is 100 at odd and 120 at even points, with a mean of 110 over the 200 points. The
  // factors are therefore 100 / 110 and 120 / 110.
  ASSERT_TRUE(fo::Renormalise_Profile(1));
  EXPECT_NEAR(YC(1, 1), before[0] * 100.0f / 110.0f, 1e-3 * std::max(1.0f, before[0]));
  EXPECT_NEAR(YC(2, 1), before[1] * 120.0f / 110.0f, 1e-3 * std::max(1.0f, before[1]));
}

TEST_F(Final_Output_Test, MagneticCifInP1ParsesWithAnIndependentReader) {
  auto& ph = cm::Phases(1);
  ph = {};
  ph.Jbt = 1;
  ph.Nat = 1;
  ph.Nvk = 1;
  // A propagation vector of (1/2, 0, 0) doubles the cell along a and turns the moment round in the
  // second half. The a axis becomes 8, x = 0.1 becomes 0.05 and 0.55, and the moment of 3 becomes
  // 3 and -3.
  ph.PVK(1, 1) = 0.5f;
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.SpG_Symbol = "P 1" + std::string(17, ' ');
  ph.Phase_Name = "Fe moments" + std::string(154, ' ');
  ph.Space_Group.Multiplicity = 1;
  ph.Space_Group.SymOp = latx::barray1<latx_crystallographic_symmetry::Sym_Oper_Type>(1);
  // The identity is the only operation, so the atom is repeated by the propagation vector alone.
  ph.Space_Group.SymOp(1).Rot_Mat = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  ph.Mag_Rot(1, 1) = 1;
  auto& cell = cm::Cells.Phase_Cell(1);
  cell.lengths = {4.0f, 5.0f, 6.0f};
  cell.angles = {90.0f, 90.0f, 90.0f};
  cell.lengths_std = {0.001f, 0.002f, 0.003f};
  auto& a = cm::Atoms(1);
  a = {};
  a.Atom = "Fe1   ";
  a.Typ = "MFE3";
  a.Mag = 1;
  a.Atom_Par(1) = 0.1f;
  a.Atom_Par(2) = 0.2f;
  a.Atom_Par(3) = 0.3f;
  a.Atom_Par(5) = 1.0f;  // a full site
  a.Atom_Par(6) = 3.0f;  // Rx
  fo::Write_P1_Mcif_File(1, 0);
  runtime_units::close_all_units();
  const std::string path = suite_testing::scratch_file("run1.mcif");
  const auto lines = lines_of(path);
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[1], "#  Magnetic CIF file generated by Quarvel in P1");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Kv_1  '1/2,0,0'"), lines.end());
  // Without the reader only the checks that follow are skipped; the text checks above have already
  // run.
  if (std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-gemmi absent";
  // The script stands in double quotes for the shell, so its own strings must use single quotes.
  // The path follows as sys.argv[1]. A failed assert ends Python with a non-zero status, which the
  // check on std::system sees.
  const std::string check =
      "/usr/bin/python3 -c \"import gemmi,sys; b=gemmi.cif.read_file(sys.argv[1]).sole_block(); "
      "n=gemmi.cif.as_number; lab=list(b.find_loop('_atom_site_label')); "
      "x=[n(v) for v in b.find_loop('_atom_site_fract_x')]; mx=[n(v) for v in b.find_loop('_atom_site_moment_crystalaxis_x')]; "
      "assert lab==['Fe1_1','Fe1_2'], lab; assert abs(x[0]-0.05)<1e-5 and abs(x[1]-0.55)<1e-5, x; "
      "assert abs(mx[0]-3)<1e-4 and abs(mx[1]+3)<1e-4, mx; "
      "assert abs(n(b.find_value('_cell_length_a'))-8.0)<1e-4; "
      "assert abs(n(b.find_value('_cell_length_b'))-5.0)<1e-4; "
      "assert list(b.find_loop('_atom_site_occupancy'))==['1.0000','1.0000']\" " +
      path;
  EXPECT_EQ(std::system(check.c_str()), 0);
}

// The Bragg part of phase k at point i of the fixture, computed here from the
// Gaussian peaks themselves.
float phase_part(int k, int i, int nref) {
  float y = 0.0f;
  for (int q = 1; q <= nref; ++q) {
    // The reflection list holds both phases, so those of the other phase are passed over.
    if (reflection_lists::Reflection_Phase(work_arrays::IREFS(q, 1)) != k) continue;
    const float d = TXV(i, 1) - REFS(q, 2, 1), h = REFS(q, 1, 1);
    y += cm::Phase_Patterns(k, 1).Prof_Par(1) * REFS(q, 3, 1) * work_arrays::FF(q, 1) * 0.93943727f *
         std::exp(-2.7725887f * d * d / (h * h)) / h;
  }
  return y;
}

TEST_F(Final_Output_Test, SprContributionsRebuildTheBraggPartOfTheSelectedPhase) {
  cm::Phases(2).Jbt = 2;  // the selected phase: the last one in profile matching
  cm::Pattern_Inputs(1).Spr_File = run_files::codfil;  // in a folder whose name has a full stop
  fo::Write_Spr_File(1, Npts);
  runtime_units::close_all_units();
  const auto lines = lines_of(suite_testing::scratch_file("run.spr"));
  ASSERT_GE(lines.size(), 4u);
  int npoi = 0, neff = 0, unit = -1;
  std::istringstream(lines[1]) >> npoi >> neff >> unit;
  EXPECT_EQ(npoi, 2);  // three peaks collected, the last one not listed
  EXPECT_EQ(neff, nref);
  EXPECT_EQ(lines[2].size(), 108u);
  // Four header lines come first. Each listed point then takes two lines, one with its numbers and
  // one with the contributions.
  std::size_t at = 4;
  const int expected_points[2] = {41, 91};  // nearest points to 14 and 19 degrees
  for (int N = 1; N <= npoi; ++N) {
    ASSERT_LT(at, lines.size());
    int n, i, r1, r2;
    float yobs, sig2, ycal, back;
    std::istringstream(lines[at++]) >> n >> i >> r1 >> r2 >> yobs >> sig2 >> ycal >> back;
    EXPECT_EQ(n, N);
    EXPECT_EQ(i, expected_points[N - 1]);
    EXPECT_EQ(r1, 1);  // the phase's own numbering of its reflections
    EXPECT_EQ(r2, 3);
    // The reader's rebuild: scale x contribution x F2 over the listed reflections.
    std::istringstream in(lines[at++].substr(24));
    float sum = 0.0f;
    for (int r = r1; r <= r2; ++r) {
      float c;
      ASSERT_TRUE(in >> c);
      // The file counts within the phase, while FF counts over both: reflection r of phase 2 is
      // entry 3 + r. At 14 degrees the first contribution is 1.5 * 0.9394 / 0.4 = 3.52, and 4 *
      // 3.52 * 100 gives the 1409 of the peak.
      sum += cm::Phase_Patterns(2, 1).Prof_Par(1) * c * work_arrays::FF(3 + r, 1);
    }
    EXPECT_NEAR(sum, phase_part(2, i, nref), 2e-3f * phase_part(2, i, nref));
    // This field holds the calculated part of the selected phase and the next but one the net
    // observed count, whatever the variables are called. The two agree at these points because the
    // nearest peak of phase 1 is 1 degree away, where its factor has dropped to about 3e-8.
    EXPECT_NEAR(yobs, phase_part(2, i, nref), 2e-3f * phase_part(2, i, nref));
    EXPECT_NEAR(ycal, Y(i, 1) - 10.0f, 1e-2f);  // net observed: Y minus the flat background
    EXPECT_NEAR(back, 10.0f, 1e-3f);
  }
  // No line may be left over after the last listed point.
  EXPECT_EQ(at, lines.size());
}

TEST_F(Final_Output_Test, CalcFileHoldsTheCalculatedPatternInBothLayouts) {
  auto& pat = cm::Patterns(1);
  pat.Plot_Window_Min = pat.Thmin;
  pat.Plot_Window_Max = pat.Thmax;
  fo::Write_Calc_File(1, 99999.9f);
  runtime_units::close_all_units();
  auto lines = lines_of(suite_testing::scratch_file("data.calc"));
  // Three header lines and the counts eight to a line, rounded up: (200 + 7) / 8 = 25.
  ASSERT_EQ(lines.size(), 3u + (Npts + 7) / 8);
  EXPECT_TRUE(lines[2].find("   TSAMP ") != std::string::npos);
  std::vector<float> values;
  for (std::size_t k = 3; k < lines.size(); ++k) {
    EXPECT_LE(lines[k].size(), 64u);  // eight F7.1 fields and their blanks
    std::istringstream in(lines[k]);
    for (float v; in >> v;) values.push_back(v);
  }
  ASSERT_EQ(values.size(), std::size_t(Npts));
  // One decimal is written, so rounding alone may cost 0.05.
  for (int i = 1; i <= Npts; ++i) EXPECT_NEAR(values[i - 1], YC(i, 1), 0.051f) << i;
  // Free steps: XYDATA pairs from the point at or below 2Th1 to the one below 2Th2.
  pat.ConstStep = 0;
  // The window opens below the first point, so the output must start at point 1. Its end at 12.05
  // lies between points 21 and 22 and must stop the output at 21.
  pat.Plot_Window_Min = 9.0f;
  pat.Plot_Window_Max = 12.05f;
  fo::Write_Calc_File(1, 1.0e6f);
  runtime_units::close_all_units();
  lines = lines_of(suite_testing::scratch_file("data.calc"));
  ASSERT_EQ(lines.size(), 6u + 21u);  // points 1 (10.0) to 21 (12.0)
  EXPECT_EQ(lines[0], "XYDATA");
  for (int i = 1; i <= 21; ++i) {
    float x, y;
    std::istringstream(lines[5 + i]) >> x >> y;
    EXPECT_NEAR(x, TXV(i, 1), 1e-4f);
    EXPECT_NEAR(y, YC(i, 1), 1e-4f * std::max(1.0f, YC(i, 1)));
  }
}

TEST_F(Final_Output_Test, IgorWavesReadBackWithTheirTicks) {
  for (int i = 1; i <= Npts; ++i) YC(i, 1) += BK(i, 1);
  // The caller opens this unit and the writer closes it, as the check after the call shows.
  ASSERT_TRUE(fo::Open_Replace(fo::Prf_Unit, suite_testing::scratch_file("run.prf")));
  fo::Write_Igor_File(1, nref, 2, Npts);
  EXPECT_FALSE(runtime_units::unit_opened(fo::Prf_Unit));
  const auto lines = lines_of(suite_testing::scratch_file("run.prf"));
  ASSERT_GT(lines.size(), std::size_t(Npts + 10));
  EXPECT_EQ(lines[0], "IGOR");
  EXPECT_EQ(lines[1], "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
  float M = 0.0f, dmax = -99999.0f;
  for (int i = 1; i <= Npts; ++i) {
    float x, yo, yc, d;
    std::istringstream(lines[2 + i]) >> x >> yo >> yc >> d;
    EXPECT_NEAR(yc, YC(i, 1), 0.006f);
    EXPECT_NEAR(d, Y(i, 1) - YC(i, 1), 0.011f);
    M = std::max({M, Y(i, 1), YC(i, 1)});
    dmax = std::max(dmax, Y(i, 1) - YC(i, 1));
  }
  // Heights are whole numbers scaled to the highest value: 4237 / 30 gives h = 141, and h / 4
  // gives q = 35. The second tick row is then shifted by -(141 + 35) = -176 and the difference
  // curve, with dmax at 0, by -352.
  const int h = static_cast<int>(M / 30), q = h / 4;
  // The tick waves of both phases: positions and heights.
  std::size_t at = 3 + Npts + 1;
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(lines[at++], "WAVES     Phase" + std::to_string(k) + ", tik" + std::to_string(k));
    EXPECT_EQ(lines[at++], "BEGIN");
    for (int j = 0; j < 3; ++j) {
      float x;
      int t;
      std::istringstream(lines[at++]) >> x >> t;
      EXPECT_NEAR(x, 12.0f + 5.0f * j + k, 1e-3f);
      EXPECT_EQ(t, -h);
    }
    EXPECT_EQ(lines[at++], "END");
  }
  const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has(runtime_format::format_line("(A,I7,A)", "X Modify offset(Diff)={0,",
                                              -static_cast<int>(dmax + 2 * (h + q)), "}")));
  EXPECT_TRUE(has(runtime_format::format_line("(A,I6,A)", "X Modify offset(tik2)={0,", -(h + q), "}")));
  EXPECT_TRUE(lines[lines.size() - 3].starts_with("X | Date of run: "));
}

TEST_F(Final_Output_Test, PlotFilePairsPlaceTicksByPhase) {
  for (int i = 1; i <= Npts; ++i) YC(i, 1) += BK(i, 1);
  // Prf 6 with ymax 1600: phase 1 at 0, phase 2 at -100; Prf 5 the same in integers.
  for (const bool real : {true, false}) {
    if (real) fo::Write_Plot_Files_Real(1, nref, 10.0f, 1600.0f);
    else fo::Write_Plot_Files_Integer(1, nref, 10.0f, 1600.0f);
    const auto pl1 = lines_of(suite_testing::scratch_file("run.pl1"));
    const auto pl2 = lines_of(suite_testing::scratch_file("run.pl2"));
    ASSERT_EQ(pl1.size(), std::size_t(Npts));
    ASSERT_EQ(pl2.size(), std::size_t(nref));
    for (int r = 1; r <= nref; ++r) {
      float x;
      int tick;
      std::istringstream(pl2[r - 1]) >> x >> tick;
      EXPECT_NEAR(x, REFS(r, 2, 1), 1e-3f);
      // The step between tick rows is a sixteenth of the maximum passed in, 1600 / 16 = 100.
      EXPECT_EQ(tick, reflection_lists::Reflection_Phase(work_arrays::IREFS(r, 1)) == 1 ? 0 : -100);
    }
    float x, yo, yc, d, b;
    std::istringstream(pl1[40]) >> x >> yo >> yc >> d >> b;
    EXPECT_NEAR(yc, real ? YC(41, 1) : std::trunc(YC(41, 1)), 1e-3f * YC(41, 1));
    // A quarter of 10 is taken off the background. In reals this leaves 7.5; in integers 10 / 4 is
    // cut to 2 and leaves 8.
    EXPECT_NEAR(b, real ? 10.0f - 2.5f : 10 - 2, 1e-3f);
  }
  // Prf 4: excluded points become 0 in the shared arrays; a flat pattern writes nothing.
  cm::Patterns(1).Nex = 1;
  cm::Patterns(1).Excl_Low(1) = 10.0f;
  // Lies between points 5 (10.4) and 6 (10.5), so exactly five points are excluded.
  cm::Patterns(1).Excl_High(1) = 10.45f;
  fo::Write_Plot_Files_Free(1, nref, 10.0f, 1600.0f);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Y(i, 1), 0.0f);
  EXPECT_GT(Y(6, 1), 0.0f);
  EXPECT_EQ(lines_of(suite_testing::scratch_file("run.pl2")).size(), std::size_t(nref));
  // The call before this one made the file, so it has to go first if its absence is to show that
  // the flat pattern wrote nothing.
  std::remove(suite_testing::scratch_file("run.pl1").c_str());
  fo::Write_Plot_Files_Free(1, nref, 10.0f, 10.0f);
  EXPECT_FALSE(std::ifstream(suite_testing::scratch_file("run.pl1")).good());
}

TEST_F(Final_Output_Test, ProfileListingFillsColumnsOfSixtyLines) {
  // 200 points: no full page; the block has 3 full columns and 20 points in the fourth.
  fo::Write_Profile_Listing(1);
  runtime_units::close_all_units();
  const auto lines = lines_of(suite_testing::scratch_file("run.out"));
  // Looks for the heading by its text, as the unit may already hold other output. Four copies of
  // the column titles stand side by side.
  const auto head = std::find(lines.begin(), lines.end(), "1 " + std::string("2THETA   YOBS    YCALC VARIANCE ") +
                                                             "2THETA   YOBS    YCALC VARIANCE " +
                                                             "2THETA   YOBS    YCALC VARIANCE " +
                                                             "2THETA   YOBS    YCALC VARIANCE ");
  ASSERT_NE(head, lines.end());
  ASSERT_GE(lines.end() - head, 61);
  for (int r = 1; r <= 60; ++r) {
    const std::string& l = *(head + r);
    // A column is 32 characters wide. Rows 1 to 20 have all four columns, 128 characters; rows 21
    // to 60 have only three, 96 characters.
    EXPECT_EQ(l.size(), (r <= 20 ? 4u : 3u) * 32u) << r;
    float x;
    std::istringstream(l) >> x;
    EXPECT_NEAR(x, TXV(r, 1), 1e-3f);
    // For rows of 96 characters this starts right at the end, which substr allows, and gives an
    // empty text. The value of x is used only for the rows that have a fourth column.
    std::istringstream(l.substr(96, 8)) >> x;
    if (r <= 20) {
      // Points run down the columns, so row r of the fourth column is point 3 * 60 + r, and row 20
      // is the last point, 200.
      EXPECT_NEAR(x, TXV(180 + r, 1), 1e-3f);
    }
  }
}

// A Lorentzian size broadening of a known crystallite size: the microstructure
// file gives that size back through the Scherrer relation of integral
// breadths, D = lambda / (beta(2theta) cos(theta)), for every reflection.
TEST_F(Final_Output_Test, MicrostructureGivesBackTheSizeOfTheBroadening) {
  constexpr float D = 400.0f, lambda = 1.54f;
  // A Lorentzian has an integral breadth of pi / 2 times its FWHM, and pi / 180 turns degrees into
  // radians. This gives 1.54 / (400 * 1.5708 * 0.017453) = 0.1404 degrees.
  const float Yp = lambda / (D * 1.5707963f * 0.017453292f);  // the size term of the Lorentzian FWHM, degrees
  auto& pat = cm::Patterns(1);
  pat.Res = 1;
  pat.Ioc = 1;
  for (int k = 1; k <= 2; ++k) {
    cm::Phase_Patterns(k, 1).Npr = 7;
    cm::Phase_Patterns(k, 1).Prof_Par(16) = Yp;
    // Only phase 1 asks for the table of sizes by direction that is read further down.
    cm::Phases(k).Jvi = k == 1 ? 5 : 0;
  }
  const float a = 4.0f;
  cm::Phase_Patterns(1, 1).Cell_Par = latx::barray1<float>(6);
  for (int j = 1; j <= 3; ++j) cm::Phase_Patterns(1, 1).Cell_Par(j) = a, cm::Phase_Patterns(1, 1).Cell_Par(j + 3) = 90;
  latx_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, cm::Cells.Phase_Cell(1));
  for (int r = 1; r <= nref; ++r) {
    // The size term grows as 1 / cos(theta), which cancels the cosine in the Scherrer relation;
    // that is why each reflection gives the same size of 400.
    const float ct = std::cos(REFS(r, 2, 1) / 2.0f / 57.29578f);
    // GGI is a squared width, 0.1 * 0.1, while HALFG is a plain one. The two must agree if the
    // sample is to add no Gaussian part.
    work_arrays::GGI(r, 1) = 0.01f;                       // instrumental Gaussian FWHM 0.1
    work_arrays::HALFG(r, 1) = 0.1f;                      // no Gaussian sample broadening
    work_arrays::CCI(r, 1) = 0.02f;                       // instrumental Lorentzian FWHM
    work_arrays::HALFL(r, 1) = 0.02f + Yp / ct;           // plus the size term
    work_arrays::GAM(r, 1) = 0.5f;
  }
  fo::Reflection_Step(1, 1);
  EXPECT_FALSE(runtime_units::unit_opened(fo::Mic_Unit));
  const auto mic = lines_of(suite_testing::scratch_file("run1.mic"));
  ASSERT_EQ(mic.size(), 51u + 3u + 2u + 5u);  // header, records, size average, strain block
  for (int r = 0; r < 3; ++r) {
    const std::string& rec = mic[51 + r];
    ASSERT_EQ(rec.size(), 184u);
    EXPECT_NEAR(std::stof(rec.substr(90, 10)), D, 0.05f);    // App-size
    EXPECT_NEAR(std::stof(rec.substr(100, 10)), 0.0f, 1e-6f);  // no strain broadening
  }
  EXPECT_EQ(mic[55], "  Average apparent size   and standard deviation (anisotropy):    400.00 (     0.00)");
  EXPECT_EQ(mic[57], "  Average apparent strain cannot be calculated! ");
  EXPECT_EQ(fo::Micro.size_count, 3);
  EXPECT_EQ(fo::Micro.strain_count, 0);
  // |Jvi| 5: the size along every direction is the same isotropic size.
  const auto siz = lines_of(suite_testing::scratch_file("run_size_1.siz"));
  ASSERT_EQ(siz.size(), 26u + 91u * 361u);
  // The stride of 997 samples 33 of the 32851 rows. It is no multiple of 91 or 361, so the sampled
  // directions vary in both angles.
  for (std::size_t k = 26; k < siz.size(); k += 997) {
    float th, ph, size, sigma;
    std::istringstream(siz[k]) >> th >> ph >> size >> sigma;
    EXPECT_NEAR(size, D, 0.05f) << siz[k];
  }
  EXPECT_FALSE(std::ifstream(suite_testing::scratch_file("run_strain_1.str")).good());
  // Its diagram: a table of equal sizes is a sphere of radius 1/1.05 of the half cube.
  std::ifstream grid(suite_testing::scratch_file("run_size_1.ggrid"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(grid)), std::istreambuf_iterator<char>());
  constexpr int n3 = 61 * 61 * 61;
  ASSERT_EQ(bytes.size(), 152u + 4u * n3);
  std::vector<float> values(n3);
  // The values follow a header of 152 bytes as plain 4-byte floats in the byte order of the
  // machine.
  std::memcpy(values.data(), bytes.data() + 152, 4u * n3);
  const long inside = std::count(values.begin(), values.end(), 20.0f);
  // Each grid point stands for a unit of volume, so the points inside can be counted against a
  // sphere. The half cube is 30 steps, the radius 30 / 1.05 = 28.57, and the volume about 97,700.
  const double volume = 4.0 / 3.0 * M_PI * std::pow(30.0 / 1.05, 3);
  EXPECT_NEAR(inside / volume, 1.0, 0.02);
  EXPECT_EQ(values[0], 0.0f);                          // a corner
  // The first index runs fastest, and 30 is the middle of 0 to 60 on each axis.
  EXPECT_EQ(values[30 + 61 * 30 + 61 * 61 * 30], 20.0f);  // the centre
  EXPECT_TRUE(std::ifstream(suite_testing::scratch_file("run_size_1.bin")).good());
  EXPECT_TRUE(std::ifstream(suite_testing::scratch_file("run_size_1.vts")).good());
}

TEST_F(Final_Output_Test, DriverWritesTheNewFilesAtTheirPlaces) {
  // Prf 2: IGOR waves with the background in Icalc; Ipr -1: the .spr file,
  // written before the background joins the profile; then Ipr 1 is a second run.
  auto& pat = cm::Patterns(1);
  pat.Prf = 2;
  pat.Ipr = -1;
  cm::Head.Patt_Flag(1) = 1;
  cm::Job_Options.Pcr = 0;
  cm::Phases(2).Jbt = 2;
  cm::Pattern_Inputs(1).Spr_File = run_files::codfil;
  // Kept before the run, since the driver adds the background to YC in place.
  const std::vector<float> bragg(&YC(1, 1), &YC(1, 1) + Npts);
  fo::Final_Calculations(16);
  runtime_units::close_all_units();
  const auto spr = lines_of(suite_testing::scratch_file("run.spr"));
  ASSERT_GT(spr.size(), 5u);
  float n, i, r1, r2, yobs;
  std::istringstream(spr[4]) >> n >> i >> r1 >> r2 >> yobs;
  // At point 41 the phase reaches 1409. The tolerance is about 2.8, so a background of 10 added
  // too early would fail here.
  EXPECT_NEAR(yobs, phase_part(2, 41, nref), 2e-3f * yobs);
  const auto igor = lines_of(suite_testing::scratch_file("run.prf"));
  ASSERT_GT(igor.size(), std::size_t(Npts + 2));
  EXPECT_EQ(igor[0], "IGOR");
  float x, yo, yc;
  std::istringstream(igor[2 + 41]) >> x >> yo >> yc;
  EXPECT_NEAR(yc, bragg[40] + 10.0f, 0.006f);
}

}  // namespace
