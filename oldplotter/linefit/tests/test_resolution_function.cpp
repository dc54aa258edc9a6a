// The resolution function: the reading of resolution files of each type through the command
// "&Read I.R.F. file" with its file and IRESO dialogs answered, its listing, its failures, and
// the Caglioti and resolution curves checked against the formulas.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cw_diffraction_pv.h"
#include "gui_testing.h"
#include "linefit_testing.h"
#include "lmo_box_resolution.h"
#include "lmo_irf.h"
#include "lmo_mous.h"
#include "lmo_peakmoss.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace cw = cw_diffraction_pv;
namespace pm = lmo_peakmoss;
namespace ri = lmo_irf;
namespace sk = second_kit;
namespace skt = second_kit::testing;
namespace gt = gui::testing;

// The radio buttons of the IRESO dialog, in its order, and its OK.
int radio_of(int ireso) {
  // The button follows the dialog's order, not the number of the type: -1 is button 1, 1 is button
  // 2, 4 is button 5. Any other type, 0 included, falls to button 3, so a mistyped type selects
  // that button without an error here.
  switch (ireso) {
    case -1: return 1;
    case 1: return 2;
    case 4: return 5;
    case 5: return 6;
    case 8: return 7;
    default: return 3;
  }
}
constexpr int ireso_ok = 8;

// The reader, the curves and the fit share namespace-level variables, so the fixture sets those
// variables again before each test. Within one test they carry over from call to call, and several
// checks below rely on that.
class ResolutionFunction : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = linefit_testing::start_lumeo();
    // The curve files are named without a folder and the tests look for them in dir_, so the
    // current folder has to be dir_ before a command runs.
    fs::current_path(dir_);
    pm::ireso = 0, pm::irf_loaded = false, pm::irf_file_name.clear(), pm::irf_params = {};
    pm::irf_table_x.clear(), pm::irf_table_hg.clear(), pm::irf_table_hl.clear();
    pm::fit_npeaks = 1, pm::wave = {0.0f, 0.0f, 0.5f};
    lmo_box::diffractometer_choice = 0;
    ri::data_bank = 0, ri::irf_header = {};
    lp::cw_data = true, lp::tof_data = false;
    // Codes start at 1 so that a read which clears them to 0 can be told from one which leaves
    // them alone.
    for (int k = 1; k <= 20; ++k) cw::vs.value(k) = 0.0f, cw::vs.code(k) = 1;
    // A width shift other than zero, so that its reset by an analytic file is visible.
    cw::vs.value(cw::peak_index(1) + 2) = 0.3f;
  }
  void TearDown() override {
    pm::ireso = 0, pm::irf_loaded = false, pm::irf_file_name.clear();
    // The process leaves dir_ before the session is stopped, so it does not stay in the folder of
    // a finished test.
    fs::current_path(fs::temp_directory_path());
    linefit_testing::stop_lumeo();
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before the path is returned.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  // Reads the file through select_irf_file with the type chosen in its dialog; the messages
  // shown.
  std::vector<std::string> Read(const std::string& path, int ireso, const std::string& action = "fit") {
    // Both responders must exist before the call, since select_irf_file returns only when its
    // dialogs are answered. The box answer stays unused when the file reads without a message, and
    // Read then returns an empty list.
    gt::Responder answers({{.kind = gt::RespondFile, .paths = {path}}, {.kind = gt::RespondBox}});
    skt::ItemResponder type(std::vector<skt::ItemAnswer>{{.clicks = {radio_of(ireso), ireso_ok}}});
    ri::select_irf_file(action);
    // ASSERT_EQ returns without a value and cannot be used in a function that returns a vector;
    // hence EXPECT_EQ and the guard before the first element is used.
    EXPECT_EQ(type.seen().size(), 1u);
    if (!type.seen().empty()) {
      EXPECT_EQ(type.seen()[0].title, "Select IRESO value:");
    }
    std::vector<std::string> texts;
    for (const gt::Seen& s : answers.seen())
      if (s.kind == gt::RespondBox) texts.push_back(s.text);
    return texts;
  }
  std::vector<std::string> Listing() { return skt::TextLines(ri::irf_window); }
  // The whole line must match, leading blanks and column widths included, so a change of number
  // format in the listing fails these checks.
  bool Listed(const std::string& line) {
    const auto lines = Listing();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  fs::path dir_;
};

TEST_F(ResolutionFunction, AnAnalyticFileIsReadInOnePassUpToItsFirstParameterLine) {
  // The second row of six numbers would replace the first if reading went on; the check of
  // irf_params shows that the first one ends it.
  const std::string file = Write("inst.irf",
                                 "Title line\nJOBT X-rays\nWAVE 1.540598 1.544390\n! a comment\nASYM 0.02 0.01\n"
                                 "0.01 -0.005 0.003 0.001 0.002 0.004\n0.5 0.5 0.5 0.5 0.5 0.5\n");
  EXPECT_TRUE(Read(file, 1).empty());
  EXPECT_TRUE(ri::read_ok);
  EXPECT_TRUE(pm::irf_loaded);
  EXPECT_EQ(pm::ireso, 1);
  EXPECT_EQ(pm::irf_params, (std::array<float, 6>{0.01f, -0.005f, 0.003f, 0.001f, 0.002f, 0.004f}));
  EXPECT_EQ(pm::wave, (std::array<float, 3>{1.540598f, 1.544390f, 0.5f}));
  EXPECT_EQ(cw::vs.value(2), 0.02f);
  EXPECT_EQ(cw::vs.value(3), 0.01f);
  EXPECT_EQ(cw::vs.value(4), 0.01f);
  EXPECT_EQ(cw::vs.value(6), 0.003f);
  EXPECT_EQ(cw::vs.value(cw::peak_index(1) + 2), 0.0f) << "the width shift of every peak";
  // SetUp left these codes at 1, so the zeros are written by the read. Code 10 is the first one it
  // must not touch.
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(cw::vs.code(k), 0) << k;
  EXPECT_EQ(cw::vs.code(10), 1) << "the backgrounds keep their codes";
  // The listing.
  EXPECT_EQ(Listing().at(0), " => Instrumental Resolution read from file: " + file);
  EXPECT_TRUE(Listed(" WAVE    1.54060   1.54439   0.50000"));
  EXPECT_TRUE(Listed(" JOBT  X-rays"));
  EXPECT_TRUE(Listed(" ASYM     0.0200    0.0100"));
  EXPECT_TRUE(Listed(" => The resolution function is IRESOL:   1"));
  EXPECT_TRUE(Listed("   HG**2 = UINS tan2(q) + VINS*tan(q) + WINS"));
  EXPECT_TRUE(Listed("    0.01000   -0.00500    0.00300    0.00100    0.00200    0.00400"));
  EXPECT_TRUE(Listed(" => Not used by the line fits: JOBT")) << "the texts no fit reads are said so";
  EXPECT_EQ(lumeo_settings::IRESO, 1) << "the settings keep the type";

  // IRESO -1: the fourth and fifth numbers are Eta0 and X of the mixing.
  Read(file, -1);
  EXPECT_EQ(cw::vs.value(8), 0.001f);
  EXPECT_EQ(cw::vs.value(9), 0.002f);
  EXPECT_TRUE(Listed("   ETA  = XINS +YINS *q +ZINS *q*q"));
}

TEST_F(ResolutionFunction, WaveLinesGiveOneTwoOrThreeNumbers) {
  struct wave_case {
    std::string text;
    std::array<float, 3> wave;
  };
  // One number is used for both wavelengths with ratio 1. The second case differs by 0.0000005,
  // which a float still resolves, yet it counts as a single wavelength: the second value becomes
  // the first and the ratio 1. Two distinct numbers get the ratio 0.5 unless a third gives it.
  for (const auto& c : std::vector<wave_case>{{" 1.5406", {1.5406f, 1.5406f, 1.0f}},
                                             {" 1.5406 1.5406005", {1.5406f, 1.5406f, 1.0f}},
                                             {" 1.5406 1.5444", {1.5406f, 1.5444f, 0.5f}},
                                             {" 1.5406 1.5444 0.48", {1.5406f, 1.5444f, 0.48f}}}) {
    // Cleared for each case, so that the values of the case before cannot satisfy the check.
    pm::wave = {};
    ri::read_wave(c.text);
    EXPECT_TRUE(ri::read_ok) << c.text;
    EXPECT_EQ(pm::wave, c.wave) << c.text;
  }
  // The first number of the line is valid, but a failed line must change none of the three values.
  pm::wave = {1.0f, 2.0f, 0.5f};
  ri::read_wave(" 1.5 abc");
  EXPECT_FALSE(ri::read_ok);
  EXPECT_EQ(pm::wave, (std::array<float, 3>{1.0f, 2.0f, 0.5f}));
}

TEST_F(ResolutionFunction, FailuresAreReportedAndLeaveNothingLoaded) {
  struct failure {
    std::string text;
    int ireso;
    std::string message;
  };
  const std::string name = (dir_ / "bad.irf").string();
  std::string rows;
  // Rows at 10.0, 11.0 and so on up to 110.0: 101 of them, one more than the table takes.
  for (int r = 0; r < 101; ++r) rows += std::to_string(10 + r) + ".0 0.05 0.01\n";
  // The four failures in turn: an empty line where the parameters are expected, although six good
  // numbers follow; a word in place of the number of points; a row whose second number is a word;
  // and a count one above the limit.
  for (const auto& c : std::vector<failure>{
           {"Title\n\n0.01 0.0 0.003 0 0 0\n", 1, "Problem reading " + name + " file"},
           {"Title\nWAVE 1.5406\nmany\n", 4, "Problem reading number of points in " + name + " file"},
           {"Title\n3\n10.0 0.05 0.01\n20.0 x 0.01\n", 8, "Problem reading values of HG,HL in " + name + " file"},
           {"Title\n101\n" + rows, 4, "Too many points (101) in " + name + " file: at most 100 are read"}}) {
    pm::irf_loaded = false;
    Write("bad.irf", c.text);
    const auto messages = Read(name, c.ireso);
    ASSERT_EQ(messages.size(), 1u) << c.text;
    EXPECT_EQ(messages[0], c.message);
    EXPECT_FALSE(ri::read_ok);
    EXPECT_FALSE(pm::irf_loaded);
    EXPECT_LE(pm::irf_table_x.size(), 100u);
  }
  // A stale file name restored by the settings.
  pm::irf_file_name = (dir_ / "gone.irf").string(), pm::ireso = 1;
  {
    gt::Responder box(std::vector<gt::Response>{{.kind = gt::RespondBox}});
    ri::read_irf_file("no");
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, "Problem reading " + pm::irf_file_name + " file");
    EXPECT_FALSE(ri::read_ok);
  }
  // A cancelled type dialog chooses no type and reads nothing.
  gt::Responder file(std::vector<gt::Response>{{.kind = gt::RespondFile, .paths = {name}}});
  skt::ItemResponder cancel(std::vector<skt::ItemAnswer>{{.escape = true}});
  ri::select_irf_file("calc");
  // The type was set to 1 for the case above, so the 0 comes from the cancelled dialog.
  EXPECT_EQ(pm::ireso, 0);
  EXPECT_FALSE(ri::dialog_accepted);
}

TEST_F(ResolutionFunction, ATableAndATimeOfFlightFileAreReadWithTheirListings) {
  const std::string table = Write("table.irf", "Table\n! widths\nWAVE 1.5406\n3\n10.0 0.05 0.01\n"
                                               "50.0 0.06 0.02\n90.0 0.08 0.03\n");
  Read(table, 8);
  EXPECT_TRUE(ri::read_ok);
  EXPECT_EQ(pm::irf_table_x, (std::vector<float>{10.0f, 50.0f, 90.0f}));
  EXPECT_EQ(pm::irf_table_hl, (std::vector<float>{0.01f, 0.02f, 0.03f}));
  EXPECT_EQ(pm::wave[0], 1.5406f);
  EXPECT_TRUE(Listed("     50.0000      0.060000       0.020000"));
  // An analytic file clears codes 1 to 9; here code 4 still has the 1 from SetUp.
  EXPECT_EQ(cw::vs.code(4), 1) << "a table leaves the codes";

  // The empty line after TOFRG is passed over, while in an analytic file an empty line before the
  // parameters is a failure.
  const std::string tof = Write("tof.irf", "TOF\nTOFRG 2000 20000 5\n\nD2TOF 7000.5 -2.0\nSIGMA 10.0 20.0 0.5\n"
                                           "GAMMA 0.0 1.5 0.0\nALFBE 0.1 0.02 0.3 0.04\nALFBT 1 2 3 4\nEND\n");
  Read(tof, 5);
  EXPECT_TRUE(ri::read_ok);
  // SetUp set this to false, so reading a time-of-flight file switches the data type by itself.
  EXPECT_TRUE(lp::tof_data);
  EXPECT_EQ(ri::tof_irf.sigma, (std::array<float, 3>{10.0f, 20.0f, 0.5f}));
  EXPECT_EQ(ri::tof_irf.alfbe[3], 0.04f);
  EXPECT_EQ(ri::tof_irf.dtt1, 7000.5f);
  EXPECT_TRUE(Listed(" D2TOT  7000.5 -2.0")) << "the D2TOF text under its listed label";
  EXPECT_TRUE(Listed("      10.00000      20.00000       0.50000"));
  EXPECT_TRUE(Listed("       0.10000       0.02000       0.30000       0.04000"));
  EXPECT_TRUE(Listed(" => Not used by the line fits: TOFRG ALFBT")) << "ALFBT is read, and no fit reads it";

  // The second bank of a file of one.
  ri::data_bank = 2;
  const auto messages = Read(tof, 5);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "! NO IRF defined for the BANK #2 in the " + tof);
  EXPECT_FALSE(ri::read_ok);
}

TEST_F(ResolutionFunction, TheCagliotiCurveFollowsTheFormulaAndIsPlotted) {
  // U, V, W, Z typed into the dialog; limits 10.7 and 20.2 give the angles 10 to 20.
  {
    gt::Responder box(std::vector<gt::Response>{{.kind = gt::RespondBox}});
    skt::ItemResponder dialog(
        {{.texts = {{4, "0.02"}, {6, "-0.01"}, {8, "0.005"}, {10, "0.001"}, {12, "10.7"}, {14, "20.2"}},
          .clicks = {15}}});
    lumeo_commands::rw_control(623, 0, 0, 0);
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, "Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file");
  }
  std::istringstream in(suite_testing::read_file(dir_ / "caglioti.xy"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "! Instrumental resolution fonction: U =  0.0200 V = -0.0100 W =  0.0050 Z =  0.0010");
  // The second heading line is read and overwritten by the third, which is the one checked.
  std::getline(in, line);
  std::getline(in, line);
  EXPECT_EQ(line, "!   10.7   1.0  20.2") << "the limits as given, the angles truncated";
  int angle = 10;
  // The first column is 2theta in degrees, so a * pi / 360 is theta in radians. At 10 the tangent
  // is 0.0875, the square of the width 0.00528 and the width 0.0727. The counter also proves a
  // step of one degree without gaps.
  for (double a = 0.0, h = 0.0; in >> a >> h; ++angle) {
    const double t = std::tan(a * M_PI / 360.0);
    EXPECT_EQ(a, angle);
    EXPECT_NEAR(h, std::sqrt(0.02 * t * t - 0.01 * t + 0.005 + 0.001 / std::cos(a * M_PI / 360.0)), 1e-4);
  }
  // Eleven rows, 10 to 20 inclusive, take the counter from 10 to 21.
  EXPECT_EQ(angle, 21);
  EXPECT_EQ(lp::nb_patterns, 1) << "the curve is loaded";
  EXPECT_EQ(lp::nombre_de_points(1), 11);

  // A negative square at the first angle: the header lines and one problem line, and the message.
  lmo_box::diffractometer_choice = 8;
  // Only element 5 is not zero, and at -1 it makes the square negative from the first angle on.
  // The limits typed in the dialog above still hold, as the problem line at 10.00 shows.
  for (int k = 3; k <= 6; ++k) lmo_box::fit_params[k] = k == 5 ? -1.0f : 0.0f;
  gt::Responder boxes({{.kind = gt::RespondBox}, {.kind = gt::RespondBox}, {.kind = gt::RespondBox}});
  ri::fwhm_calculation();
  ASSERT_EQ(boxes.seen().size(), 3u);
  EXPECT_EQ(boxes.seen()[2].text, "Error reading X and Y data (line 4)") << "the reader stops at the problem line";
  EXPECT_EQ(boxes.seen()[1].text, "Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file");
  EXPECT_EQ(boxes.seen()[0].text, "! Square of FWHM negative: check your U,V,W,Z parameters !");
  const std::string problem = suite_testing::read_file(dir_ / "caglioti.xy");
  EXPECT_NE(problem.find("\n  10.00 problem\n"), std::string::npos) << problem;
  EXPECT_EQ(std::count(problem.begin(), problem.end(), '\n'), 4);
}

TEST_F(ResolutionFunction, TheResolutionCurvesOfAReadFileFollowItsWidths) {
  // A pseudo-Voigt resolution (IRESO -1) read with the action "calc": the curves follow at once,
  // over the limits of its dialog; each HG, HL pair recombines into the Caglioti H by the forward
  // Thompson-Cox-Hastings relation, and its Lorentzian fraction gives the file's eta.
  const std::string file = Write("pv.irf", "PV\n0.004 -0.002 0.0025 0.3 0.002 0.0\n");
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {file}}, {.kind = gt::RespondBox}});
  // The second dialog belongs to the resolution curves: items 17 and 19 take the limits and 20
  // accepts. For a table the same command shows a dialog with other item numbers, 3, 5 and 6.
  skt::ItemResponder dialogs({{.clicks = {radio_of(-1), ireso_ok}}, {.texts = {{17, "20"}, {19, "120"}}, .clicks = {20}}});
  lumeo_commands::rw_control(625, 0, 0, 0);
  ASSERT_EQ(dialogs.seen().size(), 2u);
  ASSERT_EQ(answers.seen().size(), 2u);
  EXPECT_EQ(answers.seen()[1].text,
            "\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" (lorentzian part) files have been created");
  // Collects the angle and width pairs of a curve file; heading lines and lines that do not start
  // with two numbers are left out.
  const auto numbers = [&](const char* name) {
    std::vector<std::pair<double, double>> v;
    std::istringstream in(suite_testing::read_file(dir_ / name));
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("!")) continue;
      std::istringstream words(line);
      double a = 0.0, w = 0.0;
      if (words >> a >> w) v.emplace_back(a, w);
    }
    return v;
  };
  // The message names two files, but the total width is written as well, to IRF_Hpv.xy, and loaded
  // as the third curve.
  const auto hg = numbers("IRF_HG.xy"), hl = numbers("IRF_HL.xy"), h = numbers("IRF_Hpv.xy");
  // 20 to 120 in steps of one degree, both ends included, gives 101 rows.
  ASSERT_EQ(hg.size(), 101u);
  ASSERT_EQ(hl.size(), 101u);
  ASSERT_EQ(h.size(), 101u);
  for (std::size_t i = 0; i < hg.size(); i += 10) {
    const double a = hg[i].first, t = std::tan(a * M_PI / 360.0);
    // At 20 the tangent of 10 degrees is 0.1763, the square 0.002272 and the width 0.0477; the eta
    // expected there is 0.3 + 0.002 * 20 = 0.34.
    const double caglioti = std::sqrt(0.004 * t * t - 0.002 * t + 0.0025);
    const double g = hg[i].second, l = hl[i].second;
    const double total = std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                                      4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                                  0.2);
    EXPECT_NEAR(total, caglioti, 2e-4) << a;
    EXPECT_NEAR(h[i].second, caglioti, 2e-4) << a;
    // The widths in the files have four decimals. A rounding of 0.00005 on a width near 0.048
    // moves the fraction q by about 0.001, and eta by about as much, so the tolerance on eta is
    // wider than the one on the widths.
    const double q = l / caglioti, eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
    EXPECT_NEAR(eta, 0.3 + 0.002 * a, 5e-3) << a;
  }
  EXPECT_EQ(lp::nb_patterns, 3) << "the three curves are loaded";
  const std::string header = suite_testing::read_file(dir_ / "IRF_HL.xy");
  EXPECT_NE(header.find("!   (FWHM**2 = U.tan**2(theta) + V.tan(theta) + W)\n!   ETA     = Eta_0 + X.2theta  + Y.2theta**2\n"
                        "!      X =  0.3000;  Y =  0.0020;  Z =  0.0000\n!   20.0   1.0 120.0\n"),
            std::string::npos)
      << header;
}

TEST_F(ResolutionFunction, TheCurvesOfATablePassThroughItsRows) {
  const std::string file = Write("table.irf", "Table\n4\n10.0 0.05 0.01\n30.0 0.06 0.02\n50.0 0.08 0.03\n70.0 0.11 0.05\n");
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {file}}, {.kind = gt::RespondBox}});
  skt::ItemResponder dialogs({{.clicks = {radio_of(4), ireso_ok}}, {.texts = {{3, "10"}, {5, "70"}}, .clicks = {6}}});
  lumeo_commands::rw_control(625, 0, 0, 0);
  ASSERT_EQ(dialogs.seen().size(), 2u);
  const std::string hg = suite_testing::read_file(dir_ / "IRF_HG.xy"), hl = suite_testing::read_file(dir_ / "IRF_HL.xy");
  // The angles are those of the table, so the curve must give back the tabulated HG unchanged. The
  // line breaks on both sides make the match a whole row.
  for (const char* row : {"\n  10.00   0.0500\n", "\n  30.00   0.0600\n", "\n  50.00   0.0800\n", "\n  70.00   0.1100\n"})
    EXPECT_NE(hg.find(row), std::string::npos) << row << hg;
  EXPECT_NE(hl.find("\n  50.00   0.0300\n"), std::string::npos) << hl;
  // Four heading lines, then one row per degree from 10 to 70, which is 61.
  EXPECT_EQ(std::count(hg.begin(), hg.end(), '\n'), 4 + 61);
}

}  // namespace
