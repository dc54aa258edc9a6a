// The time-of-flight line fit's parameter-file mode, its failures and its background, through the
// entry of the command "Fit with TOF .PIK/.NEW" with the file dialogs and message boxes answered.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "gui_testing.h"
#include "lmo_peakmoss.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "menu_module.h"
#include "second_kit_testing.h"
#include "suite_testing.h"
#include "tof_diffraction.h"
#include "wtof_fit.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace tof = tof_diffraction;
namespace tp = lmo_tempopeak;
namespace pm = lmo_peakmoss;
namespace sk = second_kit;
namespace gt = gui::testing;

class TofLineFitFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = suite_testing::scratch_path();
    setenv("LUMEO", dir_.c_str(), 1);
    lp::start_store(false);
    lumeo_settings::read_lumeo_set(false);
    lp::definition_couleurs();
    sk::initialize_realwin();
    menu_module::main_window = sk::create_window({.title = "plot", .style = sk::WindowDrawing});
    QCoreApplication::processEvents();
    lmo_plot::install();
    pm::install();
    tp::install();
    // A Gaussian line of area 5000 and sigma 6 at 5000 microseconds on a background of 50, with a
    // scatter of the size of counting noise.
    std::ofstream data(dir_ / "line.dat");
    for (int i = 0; i <= 200; ++i) {
      const double x = 4800.0 + 2.0 * i, u = (x - 5000.0) / 6.0;
      const double y = 50.0 + 5000.0 / (6.0 * std::sqrt(2.0 * M_PI)) * std::exp(-0.5 * u * u);
      data << x << " " << y + std::sqrt(y) * std::sin(12.9898 * i) << "\n";
    }
  }
  void TearDown() override {
    lumeo_commands::installed_commands.clear();
    lumeo_commands::redraw_hook = nullptr;
    menu_module::main_window = 0;
    sk::testing::Reset();
    unsetenv("LUMEO");
  }
  // A block of one line on two background points from 4800 to 5200; fast exponentials make it
  // a Gaussian.
  static std::string Block(const std::string& header, const std::string& peaks = "5003.0 4000.0 0 0 0 0 1 1 0 0 0 0\n") {
    return "TITLE: one line\n" + header +
           "\n5000.0  <=  d to T.O.F. coefficient\n"
           "5.0 0\n5.0 0\n0.0 0\n0.0 0\n25.0 1\n0.0 0\n4800.0 48.0 1\n5200.0 52.0 1\n" +
           peaks;
  }
  std::string Pik(const std::string& text) {
    std::ofstream(dir_ / "line.pik") << text;
    return (dir_ / "line.pik").string();
  }
  fs::path dir_;
  // A fit on screen writes its curve files in the current folder.
  suite_testing::in_scratch_dir here_;
};

TEST_F(TofLineFitFile, ParameterFileFailuresAreReportedAndNothingIsFitted) {
  struct failure {
    std::string text;
    bool asks_data;
    std::vector<std::string> boxes;
  };
  const std::vector<failure> cases = {
      {"TITLE: no header\n", false, {"! Unknown format !"}},
      {Block("4800.0 5200.0 2 1 30 2 1 0 0 50 0 50"), false, {"!  Format non compatible with Lumeo !", "line.pik"}},
      {Block("4800.0 5200.0 2 1 30 7 1 0 0 50 0 50"), false, {"!  Format non compatible with Lumeo !", "line.pik"}},
      {Block("4800.0 5200.0 61 1 30 10 1 0 0 50 0 50"), true, {" ! WARNING: too many background parameters !"}},
      {Block("4800.0 5200.0 1 1 30 10 1 0 0 50 0 50"), true, {" ! The background needs two points at least !"}},
      // Two peaks announced, one given: the file ends early.
      {Block("4800.0 5200.0 2 2 30 10 1 0 0 50 0 50"), true, {" ! Wrong PIK file format !"}},
  };
  for (const failure& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    fs::remove(dir_ / "line_PF.OUT");
    std::vector<gt::Response> script = {{.kind = gt::RespondFile, .paths = {Pik(c.text)}}};
    if (c.asks_data) script.push_back({.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}});
    for (std::size_t b = 0; b < c.boxes.size(); ++b) script.push_back({.kind = gt::RespondBox});
    gt::Responder answers(script);
    lumeo_commands::rw_control(615, 0, 0, 0);
    ASSERT_EQ(answers.seen().size(), script.size());
    for (std::size_t b = 0; b < c.boxes.size(); ++b) {
      const gt::Seen& box = answers.seen()[script.size() - c.boxes.size() + b];
      EXPECT_NE(box.text.find(c.boxes[b]), std::string::npos) << box.text;
      EXPECT_EQ(box.title, "Lumeo message:");
    }
    EXPECT_FALSE(fs::exists(dir_ / "line_PF.OUT")) << "no fit was started";
  }
}

TEST_F(TofLineFitFile, BlocksOfAParameterFileAreFittedOneAfterTheOtherAndTheLastIsDrawn) {
  // Two blocks: the first (Cont 1) on the whole window, the second narrower in its header but
  // widened to its background points; each adds its table to the .REF file.
  fs::remove(dir_ / "line_PF.REF");
  const std::string pik = Pik(Block("4800.0 5200.0 2 1 30 10 1 1 0 50 0 50") +
                              Block("4900.0 5100.0 2 1 30 10 1 0 0 50 0 50"));
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {pik}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox},
                         {.kind = gt::RespondBox}});
  lumeo_commands::rw_control(615, 0, 0, 0);
  ASSERT_EQ(answers.seen().size(), 4u);
  EXPECT_EQ(answers.seen()[3].text, " Convergence Reached!");
  EXPECT_EQ(answers.seen()[3].title, "Lumeo message: Profile fitting");
  const std::string ref = suite_testing::read_file(dir_ / "line_PF.REF");
  EXPECT_EQ(std::count(ref.begin(), ref.end(), '\n'), 2 * 5) << ref;
  EXPECT_FLOAT_EQ(tp::TOF_init, 4800.0f);
  EXPECT_FLOAT_EQ(tp::TOF_fin, 5200.0f);
  const int k = tof::peak_index(1);
  EXPECT_NEAR(tof::vs_tof.value(k), 5000.0f, 3.0f * tof::vs_tof.sigma(k));
  EXPECT_NEAR(tof::vs_tof.value(k + 1), 5000.0f, 3.0f * tof::vs_tof.sigma(k + 1));
  EXPECT_NEAR(tof::vs_tof.value(5), 36.0f, 3.0f * tof::vs_tof.sigma(5)) << "the variance of the line";
  // The profile file of the last fit is the plot: observed, calculated, difference, positions.
  EXPECT_EQ(lp::nb_patterns, 4);
  EXPECT_EQ(lp::nombre_de_points(1), 201);
}

TEST_F(TofLineFitFile, ARefinedParameterFileIsReadBackToTheSameValues) {
  {
    gt::Responder first({{.kind = gt::RespondFile, .paths = {Pik(Block("4800.0 5200.0 2 1 30 10 1 0 0 50 0 50"))}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox}});
    lumeo_commands::rw_control(615, 0, 0, 0);
    ASSERT_EQ(first.seen().size(), 3u);
  }
  const int k = tof::peak_index(1);
  const float position = tof::vs_tof.value(k), sigma = tof::vs_tof.sigma(k);
  tof::vs_tof.value(k) = 0.0f;
  gt::Responder again({{.kind = gt::RespondFile, .paths = {(dir_ / "line_PF.new").string()}},
                       {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                       {.kind = gt::RespondBox}});
  lumeo_commands::rw_control(615, 0, 0, 0);
  ASSERT_EQ(again.seen().size(), 3u);
  EXPECT_EQ(again.seen()[2].text, " Convergence Reached!");
  EXPECT_NEAR(tof::vs_tof.value(k), position, 0.1f * sigma);
}

TEST_F(TofLineFitFile, ASingularNormalMatrixShowsTheSolversMessageAndAsksWhetherToGoOn) {
  // A second peak far outside the range, its intensity refined: a column of zeros. The fit has not
  // converged: the user is asked whether to go on, and the values are still the start values.
  fs::remove(dir_ / "line_PF.new");
  const std::string pik = Pik(Block("4800.0 5200.0 2 2 30 10 1 0 0 50 0 50",
                                    "5003.0 4000.0 0 0 0 0 1 1 0 0 0 0\n9000.0 100.0 0 0 0 0 0 1 0 0 0 0\n"));
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {pik}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox},
                         {.kind = gt::RespondBox, .button = 2}});
  lumeo_commands::rw_control(615, 0, 0, 0);
  ASSERT_GE(answers.seen().size(), 4u);
  EXPECT_EQ(answers.seen()[2].title, "Lumeo message: Profile fitting");
  EXPECT_NE(answers.seen()[2].text.find("ingular"), std::string::npos) << answers.seen()[2].text;
  EXPECT_EQ(answers.seen()[3].text, "Continue ?");
  EXPECT_EQ(tof::vs_tof.value(tof::peak_index(1)), 5003.0f);
  EXPECT_EQ(tof::vs_tof.value(5), 25.0f);
}

TEST_F(TofLineFitFile, AFitNotConvergedAsksToContinueAndNoWritesWhatItReached) {
  fs::remove(dir_ / "line_PF.new");
  gt::Responder answers({{.kind = gt::RespondFile, .paths = {Pik(Block("4800.0 5200.0 2 1 1 10 1 0 0 50 0 50"))}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox, .button = 1},
                         {.kind = gt::RespondBox, .button = 2}});
  lumeo_commands::rw_control(615, 0, 0, 0);
  ASSERT_EQ(answers.seen().size(), 4u);
  EXPECT_EQ(answers.seen()[2].text, "Continue ?");
  EXPECT_EQ(answers.seen()[2].title, "Profile fitting");
  EXPECT_EQ(answers.seen()[3].text, "Continue ?");
  EXPECT_TRUE(fs::exists(dir_ / "line_PF.new"));
  EXPECT_TRUE(fs::exists(dir_ / "line_TOF.prf"));
}

TEST_F(TofLineFitFile, ARefitOfTheProfileOnScreenFitsTheDataOfTheLastFit) {
  {
    gt::Responder first({{.kind = gt::RespondFile, .paths = {Pik(Block("4800.0 5200.0 2 1 30 10 1 0 0 50 0 50"))}},
                         {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                         {.kind = gt::RespondBox}});
    lumeo_commands::rw_control(615, 0, 0, 0);
    ASSERT_EQ(first.seen().size(), 3u);
  }
  // The profile file is on screen; the fit of a picking on it reads the data of the last fit.
  pm::fit_npeaks = 1, pm::fit_from_pik = false;
  fs::remove(dir_ / "line_PF.OUT");
  gt::Responder again(std::vector<gt::Response>{{.kind = gt::RespondBox}});
  int fail = 0;
  tp::tof_profile_fitting(fail);
  EXPECT_EQ(fail, 0);
  ASSERT_EQ(again.seen().size(), 1u);
  EXPECT_EQ(again.seen()[0].text, " Convergence Reached!");
  EXPECT_TRUE(fs::exists(dir_ / "line_PF.OUT")) << "named after the data file, not the profile file";
  EXPECT_FALSE(fs::exists(dir_ / "line_TOF_PF.OUT"));
}

// A peak whose variance Sig-0 + shift is negative has the width of its absolute value, and the fit
// of its shift follows that width: from a shift of -50 (a variance of -25) it lands on the mirror
// of the fit from 0, with the same position, intensity, Chi2 and FWHM in the table of the .REF
// file, where the derivative by the shift kept the sign of a positive variance and the fit stopped,
// reported converged, at an intensity 8 deviations off.
TEST_F(TofLineFitFile, APeakOfNegativeVarianceFitsWithTheWidthOfItsAbsoluteValue) {
  struct fitted {
    float position, intensity, shift;
    std::vector<double> table;
  };
  const auto fit = [&](const char* shift) {
    fs::remove(dir_ / "line_PF.REF");
    const std::string pik = Pik(std::string("TITLE: one line\n4800.0 5200.0 2 1 30 10 1 0 0 50 0 50\n"
                                            "5000.0  <=  d to T.O.F. coefficient\n"
                                            "5.0 0\n5.0 0\n0.0 0\n0.0 0\n25.0 0\n0.0 0\n4800.0 48.0 1\n5200.0 52.0 1\n"
                                            "5003.0 4000.0 ") +
                                shift + " 0 0 0 1 1 1 0 0 0\n");
    gt::Responder answers({{.kind = gt::RespondFile, .paths = {pik}},
                           {.kind = gt::RespondFile, .paths = {(dir_ / "line.dat").string()}},
                           {.kind = gt::RespondBox}});
    lumeo_commands::rw_control(615, 0, 0, 0);
    EXPECT_EQ(answers.seen().size(), 3u);
    if (answers.seen().size() == 3u) {
      EXPECT_EQ(answers.seen()[2].text, " Convergence Reached!");
    }
    // The table line of the peak, after its heading: T, d, I, Variance, FWHM, ...
    std::istringstream ref(suite_testing::read_file(dir_ / "line_PF.REF"));
    std::vector<double> table;
    for (std::string line; std::getline(ref, line);)
      if (line.starts_with("!    TOF-Bragg") && std::getline(ref, line)) {
        std::istringstream values(line);
        for (double v = 0.0; values >> v;) table.push_back(v);
      }
    const int k = tof::peak_index(1);
    return fitted{tof::vs_tof.value(k), tof::vs_tof.value(k + 1), tof::vs_tof.value(k + 2), table};
  };
  const fitted positive = fit("0"), negative = fit("-50");
  EXPECT_NEAR(positive.intensity, 5000.0f, 3.0f * tof::vs_tof.sigma(tof::peak_index(1) + 1));
  EXPECT_NEAR(negative.position, positive.position, 1.0e-3f);
  EXPECT_NEAR(negative.intensity, positive.intensity, 1.0e-2f);
  EXPECT_NEAR(25.0f + negative.shift, -(25.0f + positive.shift), 1.0e-3f) << "the mirror of the variance";
  ASSERT_EQ(positive.table.size(), 14u);
  ASSERT_EQ(negative.table.size(), 14u);
  EXPECT_NEAR(negative.table[4], positive.table[4], 1.0e-4) << "the FWHM of the table";
  EXPECT_NEAR(negative.table[3], -positive.table[3], 1.0e-4) << "the variance as refined";
}

TEST_F(TofLineFitFile, TheBackgroundIsTheLineBetweenItsPointsAndTheEndsOutside) {
  tof::Nbac = 3;
  tof::bkg_pos(1) = 100.0f, tof::bkg_pos(2) = 200.0f, tof::bkg_pos(3) = 400.0f;
  tof::vs_tof.value(7) = 10.0f, tof::vs_tof.value(8) = 30.0f, tof::vs_tof.value(9) = 10.0f;
  EXPECT_FLOAT_EQ(tp::backa_tof(150.0f), 20.0f);
  EXPECT_FLOAT_EQ(tp::backa_tof(300.0f), 20.0f);
  EXPECT_FLOAT_EQ(tp::backa_tof(200.0f), 30.0f);
  // Outside every interval: the line through the first and last positions with values 1 and 2.
  EXPECT_FLOAT_EQ(tp::backa_tof(700.0f), 10.0f + 600.0f * 20.0f / 300.0f);
  tof::Nbac = 2;
}

}  // namespace
