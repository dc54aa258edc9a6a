// The .sat input of the superstructure search through lumeo's command: the fallbacks of the
// dialogs' fields, the refused cell values and the two blocks of the incommensurate search.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gui_testing.h"
#include "lmo_mous.h"
#include "lmo_sat.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "second_kit_testing.h"
#include "suite_testing.h"
#include "tools_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace skt = second_kit::testing;
namespace gt = gui::testing;

// Numbers of the dialog items the tests click. Ticking incommensurate before first_ok makes the
// second dialog the incommensurate one, which is closed with incommensurate_ok instead of
// commensurate_ok.
constexpr int first_ok = 35, commensurate_ok = 33, incommensurate = 19, icond = 22, incommensurate_ok = 46;

// The command reads its points and remembered dialog values from module variables, so SetUp puts
// these in a known state and TearDown withdraws the selection. Within one test nothing is reset
// between two calls of Run, and some checks rely on that.
class SuperstructureInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = suite_testing::scratch_path();
    lumeo_tools_testing::start_lumeo(dir_.string());
    lmo_sat::install();
    lmo_sat::overlatt_module = {};
    lmo_sat::sat_file_name.clear();
    // Three points selected with the mouse, the last curve of the plot.
    lp::nb_patterns = 2;
    // These values are exact in binary, so the five decimals in the file show no rounding: 21.5 is
    // written as 21.50000.
    const float xs[3] = {21.5f, 30.25f, 44.125f};
    // Points and curves count from 1 while xs counts from 0. The curve index 2 must equal
    // nb_patterns, since the points belong to the last curve.
    for (int i = 1; i <= 3; ++i) lp::X(i, 2) = xs[i - 1], lp::Y(i, 2) = 100.0f;
    lp::nombre_de_points(2) = 3;
    lmo_mous::nb_selected_points = 3;
  }
  void TearDown() override {
    lmo_mous::nb_selected_points = 0;
    lumeo_tools_testing::stop_lumeo();
  }
  // Command 415 with its dialogs answered; the lines of the file written (none when there is none).
  std::vector<std::string> Run(const std::vector<skt::ItemAnswer>& dialogs) {
    const fs::path file = dir_ / "points.sat";
    // Without this, a refused run would return the lines that an earlier run of the same test left
    // behind.
    fs::remove(file);
    gt::Responder save({{.kind = gt::RespondFile, .paths = {file.string()}}});
    // Both responders must exist before the command starts, because the dialogs are answered while
    // it runs.
    skt::ItemResponder responder(dialogs);
    lumeo_commands::installed_commands[415]();
    std::vector<std::string> lines;
    // A missing file is read as an empty string, which gives no lines; the tests for refusals
    // count on that.
    std::istringstream in(fs::exists(file) ? suite_testing::read_file(file) : std::string());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path dir_;
};

TEST_F(SuperstructureInput, EmptyOrUnreadableCountsTakeTheirFallbacks) {
  // nobs and tol are the typed texts, line3 the numbers expected from them, and positions how many
  // points are written. An empty count becomes 1, while -2 is kept in the file but writes no
  // point. A tolerance of 0 or abc becomes 0.030.
  struct count_case {
    const char* nobs;
    const char* tol;
    const char* line3;
    int positions;
  } cases[] = {{"", "0", "    1   0.030   5       1                      1                     0", 1},
               {"-2", "abc", "   -2   0.030   5       1                      1                     0", 0},
               {"3", "0.2", "    3   0.200   5       1                      1                     0", 3}};
  for (const count_case& c : cases) {
    const auto lines = Run({{.texts = {{5, c.nobs}, {7, c.tol}, {9, ""}}, .clicks = {first_ok}},
                            {.clicks = {commensurate_ok}}});
    // Six lines stand before the positions and six after them, so the first case gives 13 lines
    // and the second 12.
    ASSERT_EQ(lines.size(), 6u + c.positions + 6u) << c.nobs;
    EXPECT_EQ(lines[2], c.line3) << c.nobs;
    EXPECT_EQ(lines[4], "   5.00000    5.00000    5.00000   90.00000   90.00000   90.00000   1.00000")
        << "the substituted cell and wavelength";
    EXPECT_EQ(lines[5], "! 2*theta (deg.)") << "IDAT 1 for 2theta data";
    if (c.positions > 0) { EXPECT_EQ(lines[6], " 21.50000"); }
    EXPECT_EQ(lines[6 + c.positions + 1], "       5       5       5") << "multiples of 0 become 5";
  }
  EXPECT_EQ(lp::message, "points.sat has been created ");
  // In d spacings neither IDAT is set: the last one stays.
  lp::X_space = 3;
  // The runs above wrote 1 in this column, so a 0 in the file can come only from a value left
  // alone.
  lmo_sat::overlatt_module.idat = 0;
  // Nothing is typed here: the 3 and 0.200 expected below come from the last entry of cases, so
  // the order of that table matters.
  const auto lines = Run({{.clicks = {first_ok}}, {.clicks = {commensurate_ok}}});
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[2].substr(0, 25), "    3   0.200   5       0") << "the values of the last use proposed again";
  EXPECT_EQ(lines[5], "! 1/d (A-1)");
  lp::X_space = 1;
}

TEST_F(SuperstructureInput, CellValuesBelowTheLimitAreRefused) {
  // One answer is enough for a refused value, because the command ends before its second dialog.
  EXPECT_TRUE(Run({{.texts = {{22, "0.00005"}}, .clicks = {first_ok}}}).empty());
  EXPECT_EQ(lp::message, "! Erroneous A parameter value !");
  EXPECT_TRUE(Run({{.texts = {{32, "x"}}, .clicks = {first_ok}}}).empty());
  EXPECT_EQ(lp::message, "! Erroneous Gamma parameter value !");
  EXPECT_TRUE(Run({{.texts = {{34, ""}}, .clicks = {first_ok}}}).empty());
  EXPECT_EQ(lp::message, "! Erroneous Wavelength value !");
  // 0.0001 itself is accepted, so the limit is inclusive. Gamma and the wavelength are not typed
  // again, and their proposed values must pass although both were refused just before.
  const auto lines = Run({{.texts = {{22, "0.0001"}}, .clicks = {first_ok}}, {.clicks = {commensurate_ok}}});
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[4].substr(0, 10), "   0.00010");
}

TEST_F(SuperstructureInput, TheIncommensurateBlockWithAndWithoutLimits) {
  auto lines = Run({{.clicks = {incommensurate, first_ok}}, {.texts = {{10, ""}}, .clicks = {incommensurate_ok}}});
  // Six leading lines and three positions come first, so the block under test starts at index 9.
  ASSERT_EQ(lines.size(), 6u + 3u + 6u);
  EXPECT_EQ(lines[2].back(), '1') << "K_VT";
  const std::vector<std::string> without(lines.begin() + 9, lines.end());
  EXPECT_EQ(without, (std::vector<std::string>{"!     Lattice_Type   Harmonics", "           1           1",
                                               "!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions", "   1 0 0 0 0 0 0 0",
                                               "! R_admis (max. value)", "   0.000"}));
  // Kz = 0 and Kx = Ky ticked, the limits and divisions given, K // c*.
  lines = Run({{.clicks = {incommensurate, first_ok}},
               {.texts = {{29, "0.5"}, {38, "20"}, {40, "x"}, {42, "30"}, {45, "0.1"}},
                .clicks = {15, 16, 21, icond, incommensurate_ok}}});
  // The limits add four lines to the block: a heading and a row for the ranges, and the same for
  // the divisions. The unreadable division x becomes 1, and the range fields left alone show 0 to
  // 1.
  ASSERT_EQ(lines.size(), 6u + 3u + 10u);
  const std::vector<std::string> with(lines.begin() + 9, lines.end());
  EXPECT_EQ(with, (std::vector<std::string>{"!     Lattice_Type   Harmonics", "           1           1",
                                            "!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions", "   3 1 1 0 0 0 0 1",
                                            "! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max",
                                            "    0.00    1.00        0.00    1.00        0.50    1.00",
                                            "!    ndiv_a  ndiv_b  ndiv_c", "      20       1      30",
                                            "! R_admis (max. value)", "   0.100"}));
}

TEST_F(SuperstructureInput, WithoutPointsTheCommandSaysSo) {
  // SetUp selected three points. With none, the command must stop before any dialog, which is why
  // Run gets no answers.
  lmo_mous::nb_selected_points = 0;
  EXPECT_TRUE(Run({}).empty());
  EXPECT_EQ(lp::message, "!No selected points !");
}

}  // namespace
