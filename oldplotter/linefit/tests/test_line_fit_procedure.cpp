// The constant-wavelength line fit's parameter-file mode and its failures, through the entry of
// the command "Fit with CWL .PIK/.NEW" with the file dialogs and message boxes answered.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cw_diffraction_pv.h"
#include "gui_testing.h"
#include "linefit_testing.h"
#include "lmo_file.h"
#include "lmo_grad.h"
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
namespace sk = second_kit;
namespace gt = gui::testing;

class LineFitFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = linefit_testing::start_lumeo();
    // A Lorentzian line of area 500 and FWHM 0.1 at 30 degrees on a background of 50, with a
    // scatter of the size of counting noise (a fit to exact data would end with a chi2 of 0).
    std::ofstream data(dir_ / "line.dat");
    for (int i = 0; i <= 200; ++i) {
      const double x = 29.0 + 0.01 * i, u = (x - 30.0) / 0.1;
      const double y = 50.0 + 500.0 * 2.0 / (M_PI * 0.1) / (1.0 + 4.0 * u * u);
      data << x << " " << y + std::sqrt(y) * std::sin(12.9898 * i) << "\n";
    }
  }
  void TearDown() override {
    linefit_testing::stop_lumeo();
  }
  // A parameter file of one line on two background points from 29 to 31 degrees: the header of
  // the block, then its lines after the wavelengths.
  std::string Pik(const std::string& header, const std::string& globals =
                                                 "0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.0 0\n"
                                                 "0.012 1\n0.0 0\n0.8 1\n0.0 0\n") {
    std::ofstream(dir_ / "line.pik") << "Lorentzian line\n"
                                     << header << "\n1.540598 0.0\n"
                                     << globals << "29.0 48.0 1\n31.0 52.0 1\n30.02 450.0 0.0 0.0 1 1 0 0\n";
    return (dir_ / "line.pik").string();
  }
  fs::path dir_;
};

TEST_F(LineFitFile, ParameterFileFailuresAreReportedAndNothingIsFitted) {
  struct failure {
    std::string header;
    bool asks_data;
    std::vector<std::string> boxes;
  };
  const std::vector<failure> cases = {
      {"29.0 31.0 2 1 30 1 two 2 0 0 50 0 50 0", false, {"! read ain, afin ...: unknown format !"}},
      {"29.0 31.0 2 1 30 1 2 2 0 0 50 0 50 0", false, {"!  Format non compatible with Lumeo !", "line.pik"}},
      {"29.0 31.0 2 1 30 1 7 2 0 0 50 0 50 0", false, {"!  Format non compatible with Lumeo !", "line.pik"}},
      {"29.0 31.0 101 1 30 1 10 2 0 0 50 0 50 0", true, {" ! WARNING: too many background parameters !"}},
      {"29.0 31.0 1 1 30 1 10 2 0 0 50 0 50 0", true, {" ! The background needs two points at least !"}},
      {"29.0 31.0 2 101 30 1 10 2 0 0 50 0 50 0", true, {" ! Too many peaks (100 at most) !"}},
      // Two peaks announced, one given: the file ends early.
      {"29.0 31.0 2 2 30 1 10 2 0 0 50 0 50 0", true, {" ! Wrong PIK file format !"}},
      // The ten values of the dialog's backup file, whose globals line needs eight numbers.
      {"29.0 31.0 1 30 1 1 10 2 0 0", true, {" ! Wrong PIK file format !"}},
  };
  for (const failure& c : cases) {
    SCOPED_TRACE(c.header);
    fs::remove(dir_ / "line_PF.OUT");
    std::vector<gt::Response> script = {{.kind = gt::RespondFile, .paths = {Pik(c.header)}}};
    if (c.asks_data) script.push_back({.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}});
    for (std::size_t b = 0; b < c.boxes.size(); ++b) script.push_back({.kind = gt::RespondBox});
    gt::Responder answers(script);
    lumeo_commands::rw_control(614, 0, 0, 0);
    ASSERT_EQ(answers.seen().size(), script.size());
    for (std::size_t b = 0; b < c.boxes.size(); ++b) {
      const gt::Seen& box = answers.seen()[script.size() - c.boxes.size() + b];
      EXPECT_NE(box.text.find(c.boxes[b]), std::string::npos) << box.text;
      EXPECT_EQ(box.title, "Lumeo message:");
    }
    EXPECT_EQ(pm::dialog_ok, 0);
    EXPECT_FALSE(fs::exists(dir_ / "line_PF.OUT")) << "no fit was started";
  }
}

TEST_F(LineFitFile, ASingularNormalMatrixEndsWithTheSolversMessageAndKeepsTheStartValues) {
  // Z refined from 0 has no derivative: the normal matrix is singular.
  gt::Responder answers({{.kind = gt::RespondFile,
                          .paths = {Pik("29.0 31.0 2 1 30 1 10 2 0 0 50 0 50 0",
                                        "0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.012 1\n0.0 1\n"
                                        "0.8 1\n0.0 0\n")}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox}});
  lumeo_commands::rw_control(614, 0, 0, 0);
  ASSERT_EQ(answers.seen().size(), 3u);
  EXPECT_EQ(answers.seen()[2].title, "Lumeo message: profile fitting");
  EXPECT_NE(answers.seen()[2].text.find("ingular"), std::string::npos) << answers.seen()[2].text;
  EXPECT_EQ(cw::vs.value(cw::peak_index(1)), 30.02f);
  EXPECT_EQ(cw::vs.value(6), 0.012f);
  EXPECT_FALSE(fs::exists(dir_ / "line_PF.PMF")) << "no result is written";
}

TEST_F(LineFitFile, ASingleWavelengthJobFitsWithoutTheRatio) {
  // Job 2 on a ratio of 0.5 refined: the ratio and its code become 0; the line is found.
  gt::Responder answers({{.kind = gt::RespondFile,
                          .paths = {Pik("29.0 31.0 2 1 30 1 10 2 0 0 50 0 50 0",
                                        "0.5 1\n0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.012 1\n0.0 0\n"
                                        "0.8 1\n0.0 0\n")}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox}});
  lumeo_commands::rw_control(614, 0, 0, 0);
  ASSERT_EQ(answers.seen().size(), 3u);
  EXPECT_EQ(answers.seen()[2].text, "Convergence Reached!");
  EXPECT_EQ(cw::vs.value(1), 0.0f);
  EXPECT_EQ(cw::vs.code(1), 0);
  const int k = cw::peak_index(1);
  EXPECT_NEAR(cw::vs.value(k), 30.0f, 3.0f * cw::vs.sigma(k));
  EXPECT_NEAR(cw::vs.value(k + 1), 500.0f, 3.0f * cw::vs.sigma(k + 1));
  EXPECT_NEAR(std::sqrt(cw::vs.value(6)), 0.1f, 0.005f) << "the FWHM";
  EXPECT_NEAR(cw::vs.value(8), 1.0f, 3.0f * cw::vs.sigma(8)) << "a Lorentzian";
  EXPECT_EQ(pm::dialog_ok, 1);
}

TEST_F(LineFitFile, BlocksOfAParameterFileAreFittedOneAfterTheOther) {
  // Two blocks: the first (Cont 1) on the whole window, the second narrower; each adds its block
  // to the .REF file, and the window of the second is widened to its background points.
  const std::string block = "29.0 48.0 1\n31.0 52.0 1\n30.02 450.0 0.0 0.0 1 1 0 0\n";
  const std::string globals = "0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.012 1\n0.0 0\n0.8 1\n0.0 0\n";
  std::ofstream(dir_ / "two.pik") << "First\n29.0 31.0 2 1 30 1 10 2 1 0 50 0 50 0\n1.540598 0.0\n"
                                  << globals << block << "Second\n29.5 30.5 2 1 30 1 10 2 0 0 50 0 50 0\n1.540598 0.0\n"
                                  << globals << block;
  fs::remove(dir_ / "line_PF.REF");
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {(dir_ / "two.pik").string()}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox},
                         {.kind = gt::RespondBox}});
  lumeo_commands::rw_control(614, 0, 0, 0);
  ASSERT_EQ(answers.seen().size(), 4u);
  EXPECT_EQ(answers.seen()[3].text, "Convergence Reached!");
  const std::string ref = suite_testing::read_file(dir_ / "line_PF.REF");
  EXPECT_EQ(std::count(ref.begin(), ref.end(), '\n'), 2 * 4) << ref;
  EXPECT_FLOAT_EQ(cw::Ang_init, 29.0f);
  EXPECT_FLOAT_EQ(cw::Ang_fin, 31.0f);
}

TEST_F(LineFitFile, AFitNotConvergedAsksToContinueAndNoWritesWhatItReached) {
  // One cycle per call: the question comes, Yes runs one more cycle, No ends the fit with its
  // results written.
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {Pik("29.0 31.0 2 1 1 1 10 2 0 0 50 0 50 0")}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox, .button = 1},
                         {.kind = gt::RespondBox, .button = 2}});
  lumeo_commands::rw_control(614, 0, 0, 0);
  ASSERT_EQ(answers.seen().size(), 4u);
  EXPECT_EQ(answers.seen()[2].text, "Continue ?");
  EXPECT_EQ(answers.seen()[2].title, "Profile fitting");
  EXPECT_EQ(answers.seen()[3].text, "Continue ?");
  EXPECT_TRUE(fs::exists(dir_ / "line_PF.PMF"));
  EXPECT_EQ(pm::dialog_ok, 1);
}

TEST_F(LineFitFile, TheResolutionFunctionSplitsTheWidthsIntoInstrumentAndSample) {
  // A pseudo-Voigt line (FWHM 0.1, eta 0.5) and a resolution function of type 1 with HGi = 0.04
  // (W) and HLi = 0.01 (Z), as the resolution-file reader leaves them.
  std::ofstream data(dir_ / "pv.dat");
  for (int i = 0; i <= 200; ++i) {
    const double x = 29.0 + 0.01 * i, u = (x - 30.0) / 0.1;
    const double y =
        50.0 + 500.0 * (0.5 * 2.0 / 0.1 * std::sqrt(std::log(2.0) / M_PI) * std::exp(-4.0 * std::log(2.0) * u * u) +
                        0.5 * 2.0 / (M_PI * 0.1) / (1.0 + 4.0 * u * u));
    data << x << " " << y + std::sqrt(y) * std::sin(12.9898 * i) << "\n";
  }
  data.close();
  pm::irf_loaded = true, pm::ireso = 1, pm::irf_params = {0.0f, 0.0f, 0.0016f, 0.0f, 0.0f, 0.01f};
  pm::irf_file_name = "instrument.irf", pm::create_ipc = true;
  fs::remove(dir_ / "pv_PF.IPC");
  gt::Responder answers({{.kind = gt::RespondFile,
                          .paths = {Pik("29.0 31.0 2 1 30 1 10 2 0 0 50 0 50 0",
                                        "0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.012 1\n0.0 0\n0.4 1\n0.0 0\n")}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "pv.dat").string()}},
                         {.kind = gt::RespondBox},
                         {.kind = gt::RespondBox}});
  lumeo_commands::rw_control(614, 0, 0, 0);
  pm::irf_loaded = false, pm::create_ipc = false, pm::ireso = 0;
  ASSERT_EQ(answers.seen().size(), 4u);
  EXPECT_EQ(answers.seen()[3].text, (dir_ / "pv").string() + "_PF.IPC FILE has been created");
  const std::string ipc = suite_testing::read_file(dir_ / "pv_PF.IPC");
  EXPECT_NE(ipc.find("!  with: U =  0.0000;  V =  0.0000;  W =  0.0016\n"), std::string::npos) << ipc;
  EXPECT_NE(ipc.find("!        X =  0.0000;  Y =  0.0000;  Z =  0.0100\n"), std::string::npos);
  EXPECT_EQ(ipc.find(">> Average"), std::string::npos) << "one peak has no averages";
  EXPECT_NE(ipc.find("\n! WAVE (Å) =         1.54060\n"), std::string::npos) << "the angstrom sign in UTF-8";
  std::vector<double> v;
  std::istringstream lines(ipc);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '!') {
      std::istringstream words(line);
      for (double x = 0.0; words >> x;) v.push_back(x);
    }
  ASSERT_EQ(v.size(), 19u) << ipc;
  // Position, d*, HGo, HGi, HG, HLo, HLi, HL, the six starred breadths, beta*, the two ratios,
  // the apparent size and the strain.
  const double theta = v[0] * M_PI / 360.0, lambda = 1.540598;
  EXPECT_NEAR(v[1], 2.0 * std::sin(theta) / lambda, 1e-4);
  EXPECT_NEAR(v[3], 0.04, 1e-4);
  EXPECT_NEAR(v[6], 0.01, 1e-4);
  EXPECT_NEAR(v[4], std::sqrt(v[2] * v[2] - v[3] * v[3]), 2e-4);
  EXPECT_NEAR(v[7], v[5] - v[6], 2e-4);
  // The observed widths recombine into the line's FWHM.
  const double hg = v[2], hl = v[5];
  const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                            0.2);
  EXPECT_NEAR(h, 0.1, 0.003);
  const double star = 1000.0 * std::cos(theta) * M_PI / 180.0 / lambda;
  EXPECT_NEAR(v[13], v[7] * M_PI / 2.0 * star, 2e-4) << "betaL*";
  EXPECT_NEAR(v[17], 1000.0 / v[14], 0.002 * v[17]) << "apparent size";
  EXPECT_NEAR(v[18], 5.0 * v[14] / v[1], 1e-3) << "max strain";
}

}  // namespace

namespace {

TEST_F(LineFitFile, ASimulationJobWritesTheModelOnAGridFineEnoughForItsNarrowestPeak) {
  // Job 4: two unit-area peaks of intensities 400 and 200 (FWHM 0.1, eta 0.5) on a background
  // from 48 to 52; the grid has 20 x (2 / 0.1) points, each peak its own file.
  suite_testing::in_scratch_dir here;
  std::ofstream(dir_ / "two.pik") << "Simulation\n29.0 31.0 2 2 30 1 10 4 0 0 50 0 50 0\n1.540598 0.0\n"
                                  << "0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.0 0\n0.01 0\n0.0 0\n0.5 0\n0.0 0\n"
                                  << "29.0 48.0 0\n31.0 52.0 0\n29.6 400.0 0.0 0.0 0 0 0 0\n"
                                  << "30.4 200.0 0.0 0.0 0 0 0 0\n";
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {(dir_ / "two.pik").string()}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}}});
  lumeo_commands::rw_control(614, 0, 0, 0);
  const auto columns = [&](const char* name) {
    std::vector<std::pair<double, double>> v;
    std::istringstream in(suite_testing::read_file(dir_ / name));
    for (double x = 0.0, y = 0.0; in >> x >> y;) v.emplace_back(x, y);
    return v;
  };
  const auto som = columns("profile.som"), first = columns("profile_1.sim"), second = columns("profile_2.sim");
  ASSERT_EQ(som.size(), 400u);
  ASSERT_EQ(first.size(), 400u);
  ASSERT_EQ(second.size(), 400u);
  EXPECT_DOUBLE_EQ(som.front().first, 29.0);
  EXPECT_NEAR(som.back().first, 31.0, 1e-5);
  // The areas above the background line, by the trapezoid rule.
  const auto area = [](const std::vector<std::pair<double, double>>& v) {
    double a = 0.0;
    for (std::size_t i = 1; i < v.size(); ++i) {
      const auto above = [](const std::pair<double, double>& p) { return p.second - (48.0 + 2.0 * (p.first - 29.0)); };
      a += 0.5 * (above(v[i]) + above(v[i - 1])) * (v[i].first - v[i - 1].first);
    }
    return a;
  };
  // The Lorentzian tails beyond the window hold a few percent of each peak.
  EXPECT_NEAR(area(first), 400.0, 400.0 * 0.05);
  EXPECT_NEAR(area(second), 200.0, 200.0 * 0.05);
  EXPECT_NEAR(area(som), area(first) + area(second), 0.05);
  // The peak's top: 0.5 (2/(pi H)) + 0.5 (2/H) sqrt(ln 2/pi) times the intensity.
  double top = 0.0;
  for (const auto& [x, y] : first) top = std::max(top, y - (48.0 + 2.0 * (x - 29.0)));
  EXPECT_NEAR(top, 400.0 * (1.0 / (M_PI * 0.1) + 1.0 / 0.1 * std::sqrt(std::log(2.0) / M_PI)), 400.0 * 0.01);
  EXPECT_FALSE(fs::exists(dir_ / "line_PF.PMF")) << "a simulation has no fit result";
}

// A simulation whose width law (U tan + V) tan + W is negative takes the width of its absolute
// value, as the fit does: W = -0.01 writes the profile of W = +0.01, and a law negative at one peak
// only writes numbers, where the first wrote empty files and the second lines of NaN.
TEST_F(LineFitFile, ASimulationOfANegativeWidthLawTakesTheWidthOfItsAbsoluteValue) {
  suite_testing::in_scratch_dir here;
  const auto simulate = [&](const char* v, const char* w) {
    for (const char* name : {"profile.som", "profile_1.sim", "profile_2.sim"}) fs::remove(dir_ / name);
    std::ofstream(dir_ / "law.pik") << "Simulation\n29.0 31.0 2 2 30 1 10 4 0 0 50 0 50 0\n1.540598 0.0\n"
                                    << "0.0 0\n0.0 0\n0.0 0\n0.0 0\n" << v << " 0\n" << w << " 0\n0.0 0\n0.5 0\n0.0 0\n"
                                    << "29.0 48.0 0\n31.0 52.0 0\n29.6 400.0 0.0 0.0 0 0 0 0\n"
                                    << "30.4 200.0 0.0 0.0 0 0 0 0\n";
    gt::Responder answers({{.kind = gt::RespondFile, .paths = {(dir_ / "law.pik").string()}}});
    lumeo_commands::rw_control(614, 0, 0, 0);
    return suite_testing::read_file(dir_ / "profile.som") + suite_testing::read_file(dir_ / "profile_1.sim") +
           suite_testing::read_file(dir_ / "profile_2.sim");
  };
  const std::string positive = simulate("0.0", "0.01");
  ASSERT_EQ(std::count(positive.begin(), positive.end(), '\n'), 3 * 400);
  EXPECT_TRUE(simulate("0.0", "-0.01") == positive) << "the files of W = -0.01 are not those of W = 0.01";
  // With V = -0.05 and W = 0.0134 the law is +0.0002 at the first peak and -0.0002 at the second.
  const std::string mixed = simulate("-0.05", "0.0134");
  EXPECT_GT(std::count(mixed.begin(), mixed.end(), '\n'), 3 * 400);
  std::istringstream in(mixed);
  for (double x = 0.0, y = 0.0; in >> x >> y;) ASSERT_TRUE(std::isfinite(y)) << x;
  EXPECT_TRUE(in.eof()) << "a line that is not two numbers";
}

}  // namespace

namespace {

class SinglePeakFit : public LineFitFile {
 protected:
  // Loads the data file as the plotter's pattern 1 and shows the X range low to high.
  void Load(const std::string& name, float low, float high) {
    lmo_file::data_file_name = lp::current_file = (dir_ / name).string();
    lmo_file::numero_format = lp::current_format = 1;
    lmo_file::lecture_fichier();
    ASSERT_TRUE(lp::ok);
    lmo_grad::x_axis_min = low, lmo_grad::x_axis_max = high;
  }
};

TEST_F(SinglePeakFit, TheLineInThePlottedRangeIsFittedAndThePatternKeepsItsPoints) {
  suite_testing::in_scratch_dir here;
  Load("line.dat", 29.5f, 30.5f);
  gt::Responder answers(std::vector<gt::Response>{{.kind = gt::RespondBox}});
  lumeo_commands::rw_control(616, 0, 0, 0);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "Convergence Reached!");
  EXPECT_EQ(cw::Jobt, 2);
  EXPECT_FLOAT_EQ(cw::Ang_init, 29.5f) << "the point at the plotted range's start";
  EXPECT_FLOAT_EQ(cw::Ang_fin, 30.5f);
  const int k = cw::peak_index(1);
  EXPECT_NEAR(cw::vs.value(k), 30.0f, 3.0f * cw::vs.sigma(k));
  EXPECT_NEAR(cw::vs.value(k + 1), 500.0f, 3.0f * cw::vs.sigma(k + 1));
  EXPECT_NEAR(cw::vs.value(8), 1.0f, 3.0f * cw::vs.sigma(8)) << "a Lorentzian";
  EXPECT_EQ(lp::nombre_de_points(1), 201) << "the pattern has all its points back";
  EXPECT_FLOAT_EQ(lp::X(1, 1), 29.0f);
  EXPECT_FLOAT_EQ(lp::X(201, 1), 31.0f);
}

TEST_F(SinglePeakFit, AMolybdenumDoubletIsFittedWithItsWavelengths) {
  // A Kalpha1 line at 30 degrees and its Kalpha2 companion of half its area.
  suite_testing::in_scratch_dir here;
  const double l1 = 0.709260, l2 = 0.713540;
  const double second = 2.0 * std::asin(l2 / l1 * std::sin(30.0 * M_PI / 360.0)) * 180.0 / M_PI;
  std::ofstream data(dir_ / "mo.dat");
  for (int i = 0; i <= 300; ++i) {
    const double x = 29.5 + 0.005 * i, u1 = (x - 30.0) / 0.05, u2 = (x - second) / 0.05;
    const double y = 20.0 + 300.0 * 2.0 / (M_PI * 0.05) * (1.0 / (1.0 + 4.0 * u1 * u1) + 0.5 / (1.0 + 4.0 * u2 * u2));
    data << x << " " << y + std::sqrt(y) * std::sin(12.9898 * i) << "\n";
  }
  data.close();
  Load("mo.dat", 29.6f, 30.9f);
  gt::Responder answers(std::vector<gt::Response>{{.kind = gt::RespondBox}});
  lumeo_commands::rw_control(618, 0, 0, 0);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "Convergence Reached!");
  EXPECT_EQ(cw::Jobt, 1);
  EXPECT_FLOAT_EQ(cw::Lambda1, 0.709260f);
  EXPECT_FLOAT_EQ(cw::Lambda2, 0.713540f);
  EXPECT_EQ(pm::wave, (std::array<float, 3>{0.709260f, 0.713540f, 0.5f})) << "the plotter's wavelengths";
  EXPECT_EQ(cw::vs.code(1), 1) << "the ratio is refined";
  EXPECT_NEAR(cw::vs.value(1), 0.5f, 3.0f * cw::vs.sigma(1));
  const int k = cw::peak_index(1);
  EXPECT_NEAR(cw::vs.value(k), 30.0f, 3.0f * cw::vs.sigma(k));
  EXPECT_EQ(lp::nombre_de_points(1), 301);
}

TEST_F(SinglePeakFit, ARangeWithoutAPeakIsRefusedWithAMessage) {
  std::ofstream(dir_ / "flat.dat") << "10.0 5.0\n10.1 5.0\n10.2 5.0\n10.3 5.0\n10.4 5.0\n";
  struct range_case {
    float low, high;
    std::string message;
  };
  for (const auto& c : std::vector<range_case>{
           {10.5f, 11.0f, "No point of the pattern in the plotted range: zoom on the peak to fit"},
           {10.25f, 10.35f, "Too few points in the plotted range to fit a peak"},
           {9.0f, 11.0f, "No peak above the background line in the plotted range"}}) {
    Load("flat.dat", c.low, c.high);
    gt::Responder answers(std::vector<gt::Response>{{.kind = gt::RespondBox}});
    lumeo_commands::rw_control(616, 0, 0, 0);
    ASSERT_EQ(answers.seen().size(), 1u) << c.low;
    EXPECT_EQ(answers.seen()[0].text, c.message);
    EXPECT_EQ(lp::nombre_de_points(lp::nb_patterns), 5);
  }
}

}  // namespace
