// The indexing programs' inputs: their file names (the data file's name up to its first point),
// the ITO and McMaille files, and the guides shown beside the dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lmo_box0.h"
#include "lmo_cf06.h"
#include "lmo_ito.h"
#include "lmo_tools_ins.h"
#include "lumeo_params.h"
#include "second_kit.h"
#include "suite_testing.h"
#include "tools_fixture.h"

// Only points after the last folder separator count, with either kind of slash: "d.x" and "v1.2"
// stay whole, while "run.1.dat" loses everything from its first point. Blanks at the end are
// dropped before the new ending is added.
TEST(IndexingInputs, TheNameEndsAtTheFirstPointOfTheDataFileName) {
  const struct {
    const char *data, *input;
  } cases[] = {{"C:\\data\\run.1.dat", "C:\\data\\run.cfd"},
               {"C:\\d.x\\a.dat", "C:\\d.x\\a.cfd"},
               {"/data/v1.2/pbso4.dat", "/data/v1.2/pbso4.cfd"},
               {"/data/pbso4  ", "/data/pbso4.cfd"}};
  for (const auto& c : cases) EXPECT_EQ(lmo_tools::indexing_input_name(c.data, ".cfd"), c.input) << c.data;
}

// ---------------------------------------------------------------- ITO and McMaille inputs


namespace {

// Two peaks as the writers receive them. Source 0 carries no intensities, so a writer must not
// read that list for it.
lmo_tools::listed_peaks peaks_of(int source) {
  lmo_tools::listed_peaks peaks;
  peaks.source = source;
  peaks.position = {20.84f, 23.44f};
  if (source != 0) peaks.intensity = {1234.5f, 88.0f};
  return peaks;
}

}  // namespace

TEST(IndexingInputs, TheItoFileCarriesTheControlLineOrNineWithoutWavelength) {
  // The control line of the documented example (wavelength 1.54056) and the rest of the file.
  const std::vector<std::string> ito = lmo_tools::ito_lines(1.54056f, 0.02f, "", peaks_of(1));
  // An empty title gives the default name line. The positions stand one to a line, without their
  // intensities, and "0.0 " closes their list.
  EXPECT_EQ(ito, (std::vector<std::string>{"NAME=  ITO input parameters:", "00 4 0 0 0 3.00 4.50   1.54056 000 3 6 6 6 0",
                                           "   0.02000   4.00000  14.00000   0.00000", "       20.84000",
                                           "       23.44000", "0.0 ", "END"}));
  // A wavelength of 0: "9" for the control line, the rest unchanged.
  const std::vector<std::string> nine = lmo_tools::ito_lines(0.0f, 0.0f, "my sample", peaks_of(0));
  // Seven lines: name, control, parameters, two positions, the closing 0.0 and END. The count is
  // asserted first because the checks below index into the vector.
  ASSERT_EQ(nine.size(), 7u);
  EXPECT_EQ(nine[0], "NAME= my sample");
  EXPECT_EQ(nine[1], "9");
  EXPECT_EQ(nine[2], "   0.00000   4.00000  14.00000   0.00000");
  EXPECT_EQ(nine[5], "0.0 ");
  EXPECT_EQ(nine[6], "END");
}

// The line layout depends on the source of the peaks: with intensities the position takes 14
// columns, without them 15.
TEST(IndexingInputs, TheMcMailleFileListsPositionsAndIntensities) {
  const std::vector<std::string> searched = lmo_tools::mcmaille_lines(1.540598f, -0.015f, "", peaks_of(2));
  ASSERT_EQ(searched.size(), 6u);
  EXPECT_EQ(searched[0], " McMaille input parameters:");
  EXPECT_EQ(searched[1], "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)");
  EXPECT_EQ(searched[2], "  1.540598  -0.015  3");
  EXPECT_EQ(searched[3], "! List of 2theta positions, intensity (min.=20)");
  EXPECT_EQ(searched[4], "      20.84000    1234.50000");
  // From the reflection positions: the intensity 100 on every line.
  const std::vector<std::string> listed = lmo_tools::mcmaille_lines(1.540598f, 0.0f, "t", peaks_of(0));
  EXPECT_EQ(listed[4], "       20.84000   100.0");
  EXPECT_EQ(listed[5], "       23.44000   100.0");
  // The ending passed in need not be a plain extension: "_mcmy.dat" follows the bare name
  // directly.
  const std::string names[] = {lmo_tools::indexing_input_name("C:\\data\\sample.dat", ".ito"),
                               lmo_tools::indexing_input_name("C:\\data\\sample.dat", "_mcmy.dat")};
  EXPECT_EQ(names[0], "C:\\data\\sample.ito");
  EXPECT_EQ(names[1], "C:\\data\\sample_mcmy.dat");
}

// The steps build on each other: the wavelength belongs to the pattern and passes from one dialog
// to the next, while each program remembers its own zero shift. Reordering the blocks changes the
// values expected later.
TEST(IndexingInputs, TheDialogsKeepTheirOwnZeroShiftAndTakeTheWavelength) {
  namespace lp = lumeo_params;
  namespace st = second_kit::testing;
  const std::string dir = suite_testing::scratch_path().string();
  lumeo_tools_testing::start_lumeo(dir);
  lmo_box0::current_pattern = 1;
  lp::data_file_features(1).file_name = dir + "/sample.dat";
  lp::longueur_d_onde(1) = 1.5406f;
  lp::nb_patterns = 1;
  lp::nombre_de_points(2) = 2;
  lp::X(1, 2) = 20.0f, lp::X(2, 2) = 30.0f;
  {
    // McMaille without a wavelength: copper's Kalpha1 is taken; zero shift 0.05.
    st::ItemResponder answers({st::ItemAnswer{.texts = {{5, "0"}, {7, "0.05"}}, .clicks = {8}}});
    // The responder has to exist before the call, because the dialog runs to its end inside it.
    // Item 5 is the wavelength, 7 the zero shift and 8 the OK button.
    lmo_tools::dialog_box_mcmaille();
    ASSERT_TRUE(lp::ok) << lp::message;
    EXPECT_EQ(answers.seen()[0].title, "Input parameters for McMaille");
  }
  // The typed 0 was replaced in the pattern as well as in the file.
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 1.540598f);
  EXPECT_EQ(lmo_tools::mcmaille_input_file, dir + "/sample_mcmy.dat");
  // The third line read back: wavelength, zero shift, NGRID.
  const auto third_line = [&](const std::string& file) {
    std::istringstream in(suite_testing::read_file(file));
    std::string line;
    for (int k = 0; k < 3; ++k) std::getline(in, line);
    return line;
  };
  {
    std::istringstream fields(third_line(dir + "/sample_mcmy.dat"));
    double wave = 0, zero = 0;
    std::string grid;
    fields >> wave >> zero >> grid;
    EXPECT_DOUBLE_EQ(wave, 1.540598);
    EXPECT_DOUBLE_EQ(zero, 0.05);
    EXPECT_EQ(grid, "3");
  }
  {
    // A bad zero shift: no file, the wavelength already taken.
    st::ItemResponder answers({st::ItemAnswer{.texts = {{5, "0.7093"}, {7, "x"}}, .clicks = {8}}});
    // The wavelength is read before the zero shift, so 0.7093 is already stored when "x" is
    // refused.
    lmo_tools::dialog_box_ito();
    EXPECT_FALSE(lp::ok);
  }
  EXPECT_FLOAT_EQ(lp::longueur_d_onde(1), 0.7093f);
  EXPECT_FALSE(std::filesystem::exists(dir + "/sample.ito"));
  {
    // OK on the values shown: ITO's own zero shift (0), McMaille's kept one (0.05).
    st::ItemResponder answers({st::ItemAnswer{.clicks = {8}}, st::ItemAnswer{.clicks = {8}}});
    // One responder answers both dialogs, in the order they open; swapping the calls would swap
    // the answers.
    lmo_tools::dialog_box_ito();
    ASSERT_TRUE(lp::ok) << lp::message;
    lmo_tools::dialog_box_mcmaille();
    ASSERT_TRUE(lp::ok) << lp::message;
  }
  EXPECT_EQ(third_line(dir + "/sample.ito"), "   0.00000   4.00000  14.00000   0.00000");
  // Wavelength 0.7093 came from the refused ITO dialog, shift 0.050 from the first McMaille one.
  EXPECT_EQ(third_line(dir + "/sample_mcmy.dat"), "  0.709300   0.050  3");
  std::istringstream ito(suite_testing::read_file(dir + "/sample.ito"));
  std::string control;
  // The control line is the second, so the first getline only skips the name.
  std::getline(ito, control), std::getline(ito, control);
  EXPECT_EQ(control, "00 4 0 0 0 3.00 4.50   0.70930 000 3 6 6 6 0");
  lumeo_tools_testing::stop_lumeo();
}


TEST(IndexingInputs, TheGuidesAreShownBesideTheirDialogsWhileTheyRun) {
  namespace lp = lumeo_params;
  namespace st = second_kit::testing;
  const std::string dir = suite_testing::scratch_path().string();
  lumeo_tools_testing::start_lumeo(dir);
  lmo_box0::current_pattern = 1;
  lp::data_file_features(1).file_name = dir + "/sample.dat";
  lp::help_files = true;
  lp::prog_dir = dir;
  // Without the guide: the message naming it; the dialog still runs.
  {
    st::ItemResponder answers({st::ItemAnswer{.escape = true}});
    // Called directly, without its dialog; the escape dismisses the message box, which would
    // otherwise wait for an answer.
    lmo_tools::treor_ins_affichage();
  }
  EXPECT_EQ(lp::message, dir + "/docs/treor.ins does not exist ");
  // No window was made, so the handle must stay 0 for a later close to have nothing to do.
  EXPECT_EQ(lmo_tools::treor_guide_window, 0);
  // 400 lines are more than either guide's starting line, 300 for TREOR and 67 for CELFIND, so
  // both can scroll there.
  std::filesystem::create_directories(dir + "/docs");
  for (const char* guide : {"/docs/treor.ins", "/docs/wcelfind04.ins"}) {
    std::ofstream out(dir + guide);
    for (int k = 1; k <= 400; ++k) out << "guide line " << k << "\n";
  }
  // Shown, the whole guide, while the dialog runs; closed when it is cancelled.
  {
    std::vector<std::string> lines;
    // The look callback runs while the dialog is open, the only time the guide can be seen: after
    // the call the window is gone.
    st::ItemResponder answers({st::ItemAnswer{
        .look = [&](QDialog*) { lines = st::TextLines(lmo_tools::treor_guide_window); }, .escape = true}});
    lmo_tools::dialog_box_treor();
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(lines[299], "guide line 300");
    EXPECT_EQ(lmo_tools::treor_guide_window, 0);
  }
  {
    bool shown = false;
    st::ItemResponder answers({st::ItemAnswer{
        .look = [&](QDialog*) { shown = second_kit::window_exists(lmo_tools::celfind_guide_window); },
        .escape = true}});
    lmo_tools::dialog_box_celfind06();
    EXPECT_TRUE(shown);
    EXPECT_EQ(lmo_tools::celfind_guide_window, 0);
  }
  // help_files is shared by the whole process; left on, it would make dialogs in later tests look
  // for guides.
  lp::help_files = false;
  lumeo_tools_testing::stop_lumeo();
}
