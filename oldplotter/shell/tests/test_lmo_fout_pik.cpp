// The parameter files of the line fits: the constant-wavelength file line by
// line in its edit descriptors, and the time-of-flight file read back by the
// line-fit parameter reader of the suite's other plotter.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lmo_fout.h"
#include "lumeo_params.h"
#include "lumq_linefit_model.h"
#include "store_fixture.h"

namespace {

namespace lp = lumeo_params;
namespace lo = lmo_fout;
namespace lm = lumq_linefit;
using lumeo_store_testing::lines_of;

class LumeoPikFiles : public lumeo_store_testing::LumeoStoreTest {};

// Checks the layout as exact text, so a change of one column width or decimal count fails here
// even when the numbers stay right.
TEST_F(LumeoPikFiles, ConstantWavelengthParameters) {
  lo::cwl_fit fit{.title = "quartz  ", .first_angle = 20.5f, .last_angle = 27.25f, .selected_peaks = 2,
                  .cycles = 0, .data_format = 10, .wavelength_option = 1, .lambda1 = 1.5406f, .lambda2 = 1.5444f};
  // Twelve global parameters come first, then four for each peak: 12 + 4 * 2 = 20.
  fit.p.assign(20, 0.0f);
  fit.flags.assign(20, 0);
  // Each global gets its own value, so a printed number tells which element it came from: 0.110000
  // is p[10] and 0.090000 is p[8]. The flags alternate, 1 for odd k.
  for (int k = 1; k <= 12; ++k) fit.p[k - 1] = 0.01f * k, fit.flags[k - 1] = k % 2;
  // Peaks at 21 and 26.5, their third parameters 0.01 and 0.03; the width 0.1 + x / 1000.
  const float peaks[2][4] = {{21.0f, 1234.5f, 0.01f, 0.5f}, {26.5f, 99.25f, 0.03f, 0.25f}};
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 4; ++j) fit.p[12 + 4 * k + j] = peaks[k][j], fit.flags[12 + 4 * k + j] = j == 3 ? 0 : 1;
  fit.fwhm = [](float x) { return 0.1f + x / 1000.0f; };
  lo::save_as_peakmoss_cwl_file(fit);
  ASSERT_TRUE(lp::ok) << lp::message;
  const auto lines = lines_of("old_peakmoss_CWL.pik");
  // Title, range and controls, globals, their flags, then one line for each of the two peaks.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "TITLE: quartz");
  EXPECT_EQ(lines[1], "   20.5000   27.2500     2    30     1     1    10     1     0     0") << "30 cycles by default";
  // Mean width: ((0.1 + 0.021 + 0.01) + (0.1 + 0.0265 + 0.03)) / 2 = 0.14375.
  EXPECT_EQ(lines[2], "    1.540600    1.544400    0.110000    0.120000    0.030000    0.040000    0.143750    0.090000");
  // The 24 blanks span the two wavelength fields, which carry no flag. Four flags follow those of
  // p[10], p[11], p[2] and p[3], giving 1 0 1 0; the fifth stands under the mean width and the
  // last is that of p[8].
  EXPECT_EQ(lines[3], std::string(24, ' ') + "         1         0       1       0       1       1");
  EXPECT_EQ(lines[4], "     21.000000       1234.50      0.010000      0.500000  1  1  1  0");
  // Four values of 14 columns and four flags of 3.
  EXPECT_EQ(lines[5].size(), 14u * 4 + 12);
  // Fewer parameters than the peaks need: nothing written.
  fit.p.resize(15);
  // Two peaks are still selected, so 20 parameters are needed and 15 are there.
  lo::save_as_peakmoss_cwl_file(fit);
  EXPECT_FALSE(lp::ok);
}

// Backgrounds of real counts fill or pass the twelve columns of their field: each value still
// stands apart after a blank, as the plotter's reader takes them, and none is asterisks.
TEST_F(LumeoPikFiles, WideValuesStandApartAfterABlank) {
  // No width function is set here, yet the globals line must still hold its eight numbers.
  lo::cwl_fit fit{.title = "counts", .first_angle = 20.0f, .last_angle = 40.0f, .selected_peaks = 1,
                  .cycles = 10, .data_format = 10, .wavelength_option = 1, .lambda1 = 1.5406f, .lambda2 = 1.5444f};
  fit.p.assign(16, 0.0f);
  fit.flags.assign(16, 0);
  // With six decimals 15221.239258 takes exactly 12 characters and 1500000.000000 takes 14, so one
  // fills the field and the other overruns it.
  fit.p[10] = 15221.239258f, fit.p[11] = 1.5e6f;
  fit.p[12] = 30.0f, fit.p[13] = 2.5e12f;
  lo::save_as_peakmoss_cwl_file(fit);
  ASSERT_TRUE(lp::ok) << lp::message;
  const auto lines = lines_of("old_peakmoss_CWL.pik");
  ASSERT_EQ(lines.size(), 5u);
  for (const std::size_t k : {2u, 4u}) EXPECT_EQ(lines[k].find('*'), std::string::npos) << lines[k];
  std::istringstream globals(lines[2]);
  std::vector<double> v;
  // Extraction stops at the first text that is no number, so values run together or asterisks
  // would leave fewer than eight.
  for (double x; globals >> x;) v.push_back(x);
  ASSERT_EQ(v.size(), 8u) << lines[2];
  EXPECT_NEAR(v[2], 15221.239258, 1e-2);
  EXPECT_NEAR(v[3], 1.5e6, 1e-1);
  std::istringstream peak(lines[4]);
  double position = 0, intensity = 0;
  peak >> position >> intensity;
  EXPECT_DOUBLE_EQ(position, 30.0);
  // The tolerance is 4 parts in a million: trailing digits may be lost to fit the field, the
  // magnitude may not.
  EXPECT_NEAR(intensity, 2.5e12, 1e7) << lines[4];

  lo::tof_fit tof{.title = "tof", .tof_init = 5000.0f, .tof_fin = 1.5e6f, .cycles = 20, .data_format = 12,
                  .job_type = 1, .weighting = 0, .correlation = 40, .percentage = 10.0f, .d_to_tof = 7543.25f};
  tof.global = {0.5f, 0.025f, 1.5f, 20.0f, 3.0f, 0.1f};
  tof.global_flags = {1, 0, 1, 1, 0, 1};
  tof.background = {{1.2e6f, 3.0e9f, 1}};
  tof.peaks = {{1.25e6f, 4.0e10f, {0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}};
  lo::save_as_peakmoss_tof_file(tof);
  ASSERT_TRUE(lp::ok) << lp::message;
  for (const std::string& line : lines_of("old_peakmoss_TOF.pik")) EXPECT_EQ(line.find('*'), std::string::npos) << line;
  const auto t = lines_of("old_peakmoss_TOF.pik");
  std::istringstream range(t[2]);
  double first = 0, last = 0;
  range >> first >> last;
  // Were the two limits run together, the second extraction would not give 1.5e6.
  EXPECT_DOUBLE_EQ(last, 1.5e6) << t[2];
}

TEST_F(LumeoPikFiles, TimeOfFlightParametersReadBackByTheLineFitReader) {
  lo::tof_fit fit{.title = "tof fit", .tof_init = 5000.0f, .tof_fin = 18000.5f, .cycles = 20, .data_format = 12,
                  .job_type = 1, .weighting = 0, .correlation = 40, .percentage = 12.6f, .d_to_tof = 7543.25f};
  fit.global = {0.5f, 0.025f, 1.5f, 20.0f, 3.0f, 0.1f};
  fit.global_flags = {1, 0, 1, 1, 0, 1};
  fit.background = {{5000.0f, 120.5f, 1}, {12000.0f, 130.25f, 0}, {18000.0f, 98.0f, 1}};
  // Position, intensity, four shifts, then six flags. The four shifts of the first peak differ, so
  // a swap among those checked below shows.
  fit.peaks = {{8123.5f, 1500.0f, {0.1f, 0.2f, 0.3f, 0.4f}, {1, 1, 0, 0, 1, 0}},
               {15000.25f, 250.5f, {0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}};
  lo::save_as_peakmoss_tof_file(fit);
  ASSERT_TRUE(lp::ok) << lp::message;
  const auto lines = lines_of("old_peakmoss_TOF.pik");
  EXPECT_EQ(lines[3], "   7543.250000  <=  d to T.O.F. coefficient");
  EXPECT_EQ(lines[5], "        0.5000     1      <= Global-Alpha &  Flag  ");

  // The model lives in namespace variables, so it is reset before the read to keep values of an
  // earlier one out of the checks.
  lm::Reset_Model();
  bool failed = false;
  lm::Read_Pik_File("old_peakmoss_TOF.pik", failed);
  ASSERT_FALSE(failed);
  EXPECT_FLOAT_EQ(lm::x_init, 5000.0f);
  EXPECT_FLOAT_EQ(lm::x_fin, 18000.5f);
  EXPECT_EQ(lm::fit_conditions.ncyc, 20);
  EXPECT_EQ(lm::inst_code, 12);
  EXPECT_EQ(lm::job_type, 1);
  EXPECT_EQ(lm::fit_conditions.corrmax, 40);
  EXPECT_FLOAT_EQ(lm::d2tof, 7543.25f);
  for (int k = 0; k < 6; ++k) {
    // The file gives these values with four decimals, as in 0.5000 above, hence an absolute
    // tolerance.
    EXPECT_NEAR(lm::glob[k], fit.global[k], 1.0e-4f) << k;
    EXPECT_EQ(lm::glob_flag[k], fit.global_flags[k]) << k;
  }
  ASSERT_EQ(lm::n_bac, 3);
  // Parentheses count from 1 and brackets from 0: bac_y(2) is background[1] of the fit, while
  // flag[4] below is the fifth flag.
  EXPECT_FLOAT_EQ(lm::bac_y(2), 130.25f);
  EXPECT_EQ(lm::bac_flag(3), 1);
  ASSERT_EQ(lm::n_peak, 2);
  EXPECT_FLOAT_EQ(lm::fit_peaks(1).pos, 8123.5f);
  EXPECT_FLOAT_EQ(lm::fit_peaks(1).shf_width, 0.1f);
  EXPECT_FLOAT_EQ(lm::fit_peaks(1).shf_alpha, 0.2f);
  EXPECT_FLOAT_EQ(lm::fit_peaks(1).shf_eta, 0.4f);
  EXPECT_EQ(lm::fit_peaks(1).flag[4], 1);
  // A value of the second peak shows that the reader was still in step after the whole record of
  // the first.
  EXPECT_FLOAT_EQ(lm::fit_peaks(2).intens, 250.5f);
}

}  // namespace
