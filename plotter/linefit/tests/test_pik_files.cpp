// The line-fit parameter file: both variants written and read back, the
// names of the written files, and the reader's refusals, which name the
// record and leave the model as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_gui_messages.h"
#include "lumq_line_fits.h"
#include "lumq_linefit_model.h"
#include "suite_testing.h"

namespace {

namespace lf = lumq_linefit;
namespace fs = std::filesystem;

// Checks that a model written by the two parameter file writers comes back the same through
// lf::Read_Pik_File, and that a bad file changes nothing. The tests fill the global model and its
// state vector, where the parameters sit packed one after another from index 1, and then write,
// reset and read. The fixture starts the window kit and resets the model before a test, because
// the model is global and the reader reports its errors in message boxes. read() answers those
// boxes, so a refusal can be checked by its text.
class PikFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    here_ = std::make_unique<suite_testing::in_scratch_dir>();
    gui::WKitStart();
    // The Info Window of an earlier test went with its kit.
    latx_gui_messages::scroll_window_open = false;
    latx_gui_messages::scroll_window_handle = -1;
    lf::Reset_Model();
  }
  void TearDown() override {
    gui::WKitShutdown();
    here_.reset();
  }
  static std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  static void write(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(name);
    for (const std::string& l : lines) out << l << "\n";
  }
  // Reads the file with every error box answered; the text of the box shown, if any.
  static std::string read(const std::string& name, bool& failed) {
    // The responder must exist before the reader runs and for as long as its record of boxes is
    // used. Just the first box's text is returned; an empty string means that no box came up.
    gui::testing::Responder responder(std::vector<gui::testing::Response>{{.kind = gui::testing::RespondBox}});
    failed = false;
    lf::Read_Pik_File(name, failed);
    return responder.seen().empty() ? "" : responder.seen().front().text;
  }

 private:
  std::unique_ptr<suite_testing::in_scratch_dir> here_;
};

// A model of four peaks of which the third is inactive, packed into the state vector as the
// set-up packs it.
void cw_model() {
  lf::x_init = 10.0f, lf::x_fin = 120.0f;
  lf::n_bac = lf::bac_count = 3;
  const float bx[3] = {10.0f, 60.0f, 120.0f}, by[3] = {100.0f, 80.0f, 90.0f};
  for (int j = 1; j <= 3; ++j) lf::bac_x(j) = bx[j - 1], lf::bac_y(j) = by[j - 1];
  lf::lambda1 = 1.540560f, lf::lambda2 = 1.544390f;
  lf::fit_conditions.ncyc = 25;
  lf::fit_conditions.corrmax = 70;
  lf::fit_conditions.weighting = 0;
  lf::fit_conditions.constr = true;
  lf::fit_conditions.percent = 2.5f;
  lf::n_peak = 4;
  auto& vs = lf::state_vector;
  vs = {};
  // Values 1 to 9 are the ratio, two asymmetry parameters and six global parameters. The codes
  // alternate between 1 and 0, so a flag taken from the neighbouring parameter would show.
  const float g[9] = {0.5f, 0.01f, 0.02f, 0.1f, -0.05f, 0.03f, 0.001f, 0.4f, 0.002f};
  for (int i = 1; i <= 9; ++i) vs.value(i) = g[i - 1], vs.code(i) = static_cast<std::int16_t>(i % 2);
  // The vector gets each background height plus 1, so the read-back shows which source was
  // written: 81 for the second point comes from the vector, while 80 would have come from bac_y.
  for (int j = 1; j <= 3; ++j) vs.value(9 + j) = by[j - 1] + 1.0f, vs.code(9 + j) = 1;
  int packed = 0;
  for (int k = 1; k <= 4; ++k) {
    lf::fit_peaks(k).active = k == 3 ? 0 : 1;
    if (k == 3) continue;
    // packed counts the active peaks alone, so the inactive one leaves no gap: peaks 1, 2 and 4
    // start after indices 12, 16 and 20, and the intensity of peak 4 lands at index 22.
    const int p = 12 + 4 * packed++;
    vs.value(p + 1) = 20.0f * k, vs.value(p + 2) = 1000.0f * k, vs.value(p + 3) = 0.001f * k, vs.value(p + 4) = 0.01f;
    vs.code(p + 1) = 1, vs.code(p + 2) = 1, vs.code(p + 3) = 0, vs.code(p + 4) = 1;
  }
}

TEST_F(PikFiles, ConstantWavelengthFileReadsBackToTheModel) {
  cw_model();
  bool failed = false;
  const std::string name = lf::Write_Pik_Cw(12.5f, "sample.dat", "A title   ", failed);
  ASSERT_FALSE(failed);
  // The name carries the range in tenths, four digits wide: 10.0 gives 0100 and 120.0 gives 1200.
  EXPECT_EQ(name, "sample-0100-1200.pik");
  const std::vector<std::string> lines = lines_of(name);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "A title");
  EXPECT_EQ(lines[2], "   10.0000  120.0000     3     3    25     0     0     0     0    70     1     3");
  EXPECT_EQ(lines[3], "    1.540560    1.544390  <=  Lambda1 & Lambda2");
  EXPECT_EQ(lines[5], "      0.500000     1      <= Kalph2/Kalph1 ratio  &  Flag ");
  EXPECT_EQ(lines.back(), "!  Chi2 =      12.500000");
  lf::Reset_Model();
  EXPECT_TRUE(read(name, failed).empty());
  ASSERT_FALSE(failed);
  // A reference, so it shows the vector as it stands after the read. The checks below compare the
  // named model fields with it, index by index.
  const auto& vs = lf::state_vector;
  EXPECT_TRUE(lf::pik_loaded);
  EXPECT_FLOAT_EQ(lf::lambda1, 1.540560f);
  EXPECT_FLOAT_EQ(lf::lambda2, 1.544390f);
  EXPECT_FLOAT_EQ(lf::ka_ratio, vs.value(1));
  EXPECT_EQ(lf::ka_ratio_flag, 1);
  for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(lf::asym[i], vs.value(2 + i));
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(lf::glob[i], vs.value(4 + i));
    EXPECT_EQ(lf::glob_flag[i], vs.code(4 + i));
  }
  EXPECT_EQ(lf::n_bac, 3);
  EXPECT_EQ(lf::bac_count, 3);
  EXPECT_FLOAT_EQ(lf::bac_y(2), 81.0f);
  EXPECT_EQ(lf::fit_conditions.ncyc, 25);
  EXPECT_EQ(lf::fit_conditions.corrmax, 70);
  EXPECT_TRUE(lf::fit_conditions.constr);
  // The inactive third peak is not written: three peaks, all active.
  EXPECT_EQ(lf::n_peak, 3);
  EXPECT_EQ(lf::peak_count, 3);
  // The third position is 80, not 60: model peak 4 (20 times 4) moves up into the place of the
  // inactive peak 3. Its intensity of 4000 is checked the same way.
  const float expected_pos[3] = {20.0f, 40.0f, 80.0f};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(lf::fit_peaks(k).active, 1);
    EXPECT_FLOAT_EQ(lf::fit_peaks(k).pos, expected_pos[k - 1]);
    EXPECT_EQ(lf::fit_peaks(k).flag[2], 0);
    EXPECT_EQ(lf::fit_peaks(k).flag[3], 1);
  }
  EXPECT_FLOAT_EQ(lf::fit_peaks(3).intens, 4000.0f);
}

TEST_F(PikFiles, TimeOfFlightFileReadsBackAndIsNeverOverwritten) {
  lf::x_init = 20000.0f, lf::x_fin = 30000.0f;
  lf::n_bac = 2;
  lf::bac_x(1) = 20000.0f, lf::bac_x(2) = 30000.0f;
  lf::d2tof = 6000.5f;
  lf::n_peak = 1;
  lf::fit_peaks(1).active = 1;
  auto& vs = lf::state_vector;
  vs = {};
  const float g[6] = {0.7f, 0.3f, 1.5f, 120.0f, 20.0f, 0.1f};
  for (int i = 1; i <= 6; ++i) vs.value(i) = g[i - 1], vs.code(i) = 1;
  vs.value(7) = 50.0f, vs.value(8) = 40.0f;
  const float peak[6] = {25000.0f, 6.0e4f, 3.0f, 0.01f, 0.02f, 0.05f};
  // Flags are set for position and intensity alone, which the reader must give back as 1, 1, 0, 0,
  // 0, 0.
  for (int i = 1; i <= 6; ++i) vs.value(8 + i) = peak[i - 1], vs.code(8 + i) = static_cast<std::int16_t>(i <= 2);
  bool failed = false;
  EXPECT_EQ(lf::Write_Pik_Tof(0.05f, "run.gss", "TOF", failed), "run.pik");
  // The same source name again: run.pik exists by now, so the writer adds a number, _01 here and
  // _02 in the next call.
  EXPECT_EQ(lf::Write_Pik_Tof(1.5f, "run.gss", "TOF", failed), "run_01.pik");
  EXPECT_EQ(lf::Write_Pik_Tof(2.0e6f, "run.gss", "TOF", failed), "run_02.pik");
  ASSERT_FALSE(failed);
  EXPECT_EQ(lines_of("run.pik").back(), "!  Chi2 =   0.500000E-01");
  // A value of this size is written without an exponent and keeps four blanks in its place.
  // std::getline preserves them, so they belong to the comparison.
  EXPECT_EQ(lines_of("run_01.pik").back(), "!  Chi2 =    1.50000    ");
  lf::Reset_Model();
  EXPECT_TRUE(read("run_01.pik", failed).empty());
  ASSERT_FALSE(failed);
  EXPECT_FLOAT_EQ(lf::d2tof, 6000.5f);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(lf::glob[i], g[i], 1e-4f);
  ASSERT_EQ(lf::n_peak, 1);
  const lf::Fit_Peak& p = lf::fit_peaks(1);
  EXPECT_FLOAT_EQ(p.pos, 25000.0f);
  EXPECT_FLOAT_EQ(p.intens, 6.0e4f);
  EXPECT_FLOAT_EQ(p.shf_width, 3.0f);
  EXPECT_FLOAT_EQ(p.shf_alpha, 0.01f);
  EXPECT_FLOAT_EQ(p.shf_beta, 0.02f);
  EXPECT_FLOAT_EQ(p.shf_eta, 0.05f);
  EXPECT_EQ(p.flag, (std::array<int, 6>{1, 1, 0, 0, 0, 0}));
}

TEST_F(PikFiles, ReaderRefusesBadFilesAndKeepsTheModel) {
  const std::vector<std::string> good = {
      "! comment", "Title",  "! Ang_init   Ang_fin", "10.0 20.0 2 1 30 0 1 0 0 0 0 0", "1.54 1.54",
      "0.5 0",     "0.0 0",  "0.0 0",                "0.1 1",   "0.2 1", "0.3 1", "0.0 0", "0.4 1", "0.0 0",
      "9.0 100 1", "21 110 1", "15.0 500.0 0.0 0.0 1 1 0 0"};
  struct Case {
    int line;  // the line replaced, from 1
    std::string text;
    std::string message;  // as the box shows it, without trailing blanks
  };
  const std::vector<Case> cases = {
      {4, "10.0 20.0 2", " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc !"},
      {5, "x", " => Error at reading: Lambda1,Lambda2 or d2tof !"},
      {4, "10.0 20.0 121 1 30 0 1 0 0 0 0 0", " => Error: too many background parameters !"},
      {6, "0.5", " => Error at reading Ka2/Ka1 ratio: 0.5"},
      {8, "a b", " => Error at reading asymmetry parameter: a b"},
      {12, "0.3", " => Error at reading global parameter: 0.3"},
      {16, "21 110", " => Error at reading background parameter: 21 110"},
      {17, "15.0 500.0 0.0 0.0 1 1 0", " => Error at reading peak parameter: 15.0 500.0 0.0 0.0 1 1 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> lines = good;
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    write("bad.pik", lines);
    lf::Reset_Model();
    lf::x_init = 1.0f;
    lf::glob[0] = 7.0f;
    bool failed = false;
    EXPECT_EQ(read("bad.pik", failed), c.message);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(lf::pik_loaded);
    EXPECT_FLOAT_EQ(lf::x_init, 1.0f);
    EXPECT_FLOAT_EQ(lf::glob[0], 7.0f);
  }
  bool failed = false;
  EXPECT_EQ(read("missing.pik", failed), "ERROR opening the file: missing.pik");
  EXPECT_TRUE(failed);
  // The good file: corr 0 reads as 50, a background point outside the range widens it, extra
  // values are ignored.
  std::vector<std::string> lines = good;
  // Index 16 is the peak record, the last line; two more numbers are put after its eight.
  lines[16] += " 9 9";
  write("good.new", lines);
  lf::Reset_Model();
  EXPECT_EQ(read("good.new", failed), "");
  EXPECT_FALSE(failed);
  EXPECT_EQ(lf::fit_conditions.corrmax, 50);
  EXPECT_FLOAT_EQ(lf::x_init, 9.0f);
  EXPECT_FLOAT_EQ(lf::x_fin, 21.0f);
  EXPECT_EQ(lf::n_peak, 1);
}

}  // namespace

namespace {

// The lines of the Info Window.
std::vector<std::string> info_window() {
  std::vector<std::string> lines;
  std::string text = gui::testing::EditorText(latx_gui_messages::scroll_window_handle);
  // A text that ends in a line break yields no extra empty line, while a last line without a break
  // is still taken.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

TEST_F(PikFiles, TheFinalTableScalesIntensitiesAboveTenThousand) {
  cw_model();
  auto& vs = lf::state_vector;
  vs.npar = 9 + 3 + 12;
  vs.value(14) = 2.0e4f, vs.sigma(14) = 200.0f;  // the intensity of the first peak
  vs.value(4) = 0.1f, vs.sigma(4) = 0.002f;
  // The vector holds three packed peaks, in values 13 to 24, so the peak list is cut to three and
  // the third made active. Otherwise list and vector would disagree about which values belong to
  // which peak.
  lf::n_peak = 3;
  lf::fit_peaks(3).active = 1;
  lumq_line_fits::CW_Final_Table();
  const std::vector<std::string> lines = info_window();
  EXPECT_TRUE(lf::fit_done);
  auto has = [&](const std::string& text) {
    for (const std::string& l : lines)
      if (l == text) return true;
    return false;
  };
  EXPECT_TRUE(has("  Final parameters and Standard Deviations"));
  EXPECT_TRUE(has("  U-Caglioti       :  0.100(2)"));
  // The largest intensity, 20000, is brought down to 10000, which gives the factor 0.5 for the
  // whole table.
  EXPECT_TRUE(has("  Scale factor applied to all integrated intensities:   0.5000000"));
  // The first peak: position 20 and intensity 2e4(200) halved, fields of 18 characters.
  EXPECT_TRUE(has("          20.00000        10000(100)           0.00100           0.01000"));
  // No deviation is set for this peak, so its intensity, halved from 2000, is printed with five
  // decimals and without brackets.
  EXPECT_TRUE(has("          40.00000        1000.00000           0.00200           0.01000"));
}

}  // namespace
