// What the reads of result files ask and show from the File menu: the plot
// type of a single-crystal profile (and its Cancel, which ends the read
// without a message), the box shown while a file is read, and the listing of
// the folder's result files behind the previous and next file buttons.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "gui_testing.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "runtime_format.h"
#include "second_kit_testing.h"
#include "second_kit_windows.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace lp = lumeo_params;
namespace lf = lmo_file;
namespace skt = second_kit::testing;

class LumeoResultDialogs : public lumeo_dialog_testing::LumeoDialogTest {
 protected:
  void SetUp() override {
    LumeoDialogTest::SetUp();
    fs::current_path(dir_);
    lp::command_file_run = true;  // messages recorded, not shown
    lf::f2_vs_f2_plot = lf::stl_axis = lf::flipping_ratio_plot = lf::sort_by_x = false;
    lf::prf_dir_listed = false, lf::prf_dir_count = 0, lf::series_index = 0, lf::multi_pattern_series = false;
    lf::user_legends = false;
    std::string text = "title\n Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv\n";
    for (int i = 3; i >= 1; --i)
      text += runtime_format::format_line("(F12.5,4F12.2,3I4)", 0.1f * i, 10.0f * i, 9.0f * i, 2.0f, 0.5f, i, 0, 0) +
              "\n";
    std::ofstream(dir_ / "sx.prf") << text;
    std::ofstream(dir_ / "a.prf") << "title\n";
    std::ofstream(dir_ / "z.prf") << "title\n";
  }
  void TearDown() override {
    lf::f2_vs_f2_plot = lf::stl_axis = lf::flipping_ratio_plot = lf::sort_by_x = false;
    lf::prf_dir_listed = false;
    fs::current_path(fs::temp_directory_path());
    LumeoDialogTest::TearDown();
  }
};

TEST_F(LumeoResultDialogs, SingleCrystalPlotTypeAskedWhenTheFileIsOpened) {
  {
    // Intensity against sin(theta)/lambda, sorted by X.
    skt::ItemResponder dialog({{.clicks = {2, 4, 5}}});
    lf::open_chosen_file(103, (dir_ / "sx.prf").string(), 101);
    ASSERT_EQ(dialog.seen().size(), 1u);
    EXPECT_EQ(dialog.seen()[0].title, "Select your plot type:");
  }
  ASSERT_TRUE(lp::ok) << lp::message;
  EXPECT_TRUE(lf::stl_axis);
  EXPECT_FALSE(lf::f2_vs_f2_plot);
  EXPECT_TRUE(lf::sort_by_x);
  EXPECT_EQ(lp::nb_patterns, 3);
  EXPECT_FLOAT_EQ(lp::X(1, 1), 0.1f) << "sorted by increasing X";
  EXPECT_EQ(lp::x_legend_text, "sinTheta / lambda (\u00c5-1)");
  EXPECT_EQ(lmo_box0::reading_box, 0) << "the reading box is closed once the file is read";
  // The folder's three result files, the one read the second.
  EXPECT_TRUE(lf::prf_dir_listed);
  ASSERT_EQ(lf::prf_dir_count, 3);
  EXPECT_EQ(lf::series_index, 2);
  EXPECT_EQ(lf::prf_dir_list[2], "z.prf");

  // Cancelled: nothing read, no message, the plot-type flags as they were.
  lp::message.clear();
  {
    skt::ItemResponder dialog(std::vector<skt::ItemAnswer>{{.escape = true}});
    lf::open_chosen_file(103, (dir_ / "sx.prf").string(), 101);
  }
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lp::message, "");
  EXPECT_EQ(lp::nb_patterns, 0);
  EXPECT_FALSE(lf::sc_plot);
  EXPECT_TRUE(lf::stl_axis);
  EXPECT_EQ(lmo_box0::reading_box, 0);
}

TEST_F(LumeoResultDialogs, TheReadingBoxWhileADataFileIsRead) {
  std::ofstream(dir_ / "scan.xy") << "10 1\n11 2\n";
  lf::batch_mode = false;
  lf::numero_format = 1;
  lf::data_file_name = (dir_ / "scan.xy").string();
  lf::lecture_fichier();
  lf::batch_mode = true;
  ASSERT_TRUE(lp::ok) << lp::message;
  ASSERT_TRUE(second_kit::window_exists(lmo_box0::reading_box)) << "the box of the processing follows the read";
  lmo_box0::close_reading_data_box();
  // A file that cannot be read closes the box.
  std::ofstream(dir_ / "bad.xy") << "10 x\n";
  lf::batch_mode = false;
  lf::data_file_name = (dir_ / "bad.xy").string();
  lf::lecture_fichier();
  lf::batch_mode = true;
  EXPECT_FALSE(lp::ok);
  EXPECT_EQ(lmo_box0::reading_box, 0);
}

TEST_F(LumeoResultDialogs, TheKindOfAGsasFileAskedWithAWindow) {
  const auto read_gsas = [&](const std::string& name, std::vector<skt::ItemAnswer> answers) {
    std::ofstream(dir_ / name) << "t\nBANK 1 3 1 CONST 1000 5 0 0 ESD\n     10.      1.     20.      2.     30.      3.\n";
    skt::ItemResponder dialog(std::move(answers));
    lf::batch_mode = false;
    lf::numero_format = 11;
    lf::data_file_name = (dir_ / name).string();
    lf::lecture_fichier();
    lf::batch_mode = true;
    lmo_box0::close_reading_data_box();
    return lp::ok;
  };
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::gsas_data_kind = 0;
  // Time of flight: the bin coefficients are microseconds, not hundredths of a degree.
  ASSERT_TRUE(read_gsas("a.gsa", {{.clicks = {2, 3}}})) << lp::message;
  EXPECT_EQ(lf::gsas_data_kind, -1);
  EXPECT_TRUE(lp::tof_data);
  EXPECT_FALSE(lp::cw_data);
  EXPECT_FLOAT_EQ(lp::X(2, 1), 1005.0f);
  // Constant wavelength data are not mixed with them: refused, the store as it was.
  lp::message.clear();
  EXPECT_FALSE(read_gsas("b.gsa", {{.clicks = {1, 3}}}));
  EXPECT_EQ(lp::message, "! Constant wavelength data can not be midex with time of flight data !");
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_TRUE(lp::tof_data);
}

// The menu's normalisation of a multi-scan file: its summary in a text window, the merged file
// read in place of the scans and drawn.
TEST_F(LumeoResultDialogs, MultiScanNormalisationFromTheMenu) {
  std::string text = "_STEPSIZE=0.25\n_START=10.0\n_STEPTIME=1.0\n_COUNTS\n";
  for (int i = 0; i < 41; ++i) text += "100\n";
  text += "; (Data for Range number 2)\n_START=19.0\n_STEPTIME=4.0\n_COUNTS\n";
  for (int i = 0; i < 45; ++i) text += "400\n";
  std::ofstream(dir_ / "scans.uxd") << text;
  lp::nb_patterns = 0, lf::nb_files_on_screen = 0;
  lf::numero_format = 56;
  lf::data_file_name = (dir_ / "scans.uxd").string();
  lf::lecture_fichier();
  ASSERT_TRUE(lp::ok) << lp::message;
  ASSERT_EQ(lp::nb_patterns, 2);
  lp::command_file_run = false;
  int drawn_points = 0;
  lumeo_commands::redraw_hook = [&drawn_points] { drawn_points = lp::nombre_de_points(lp::nb_patterns); };
  {
    gui::testing::Responder box({{.kind = gui::testing::RespondBox, .button = 1}});
    EXPECT_EQ(lumeo_commands::rw_control(609, menu_module::main_window, 0, 0), 1);
    ASSERT_EQ(box.seen().size(), 1u);
    EXPECT_EQ(box.seen()[0].text, " >> The scans_INSTRM10.dat file has been created.");
  }
  lumeo_commands::redraw_hook = nullptr;
  lp::command_file_run = true;
  EXPECT_EQ(drawn_points, 81) << "the plot is drawn again on the merged pattern";
  EXPECT_EQ(lp::nb_patterns, 1);
  EXPECT_EQ(lp::nombre_de_points(1), 81);
  ASSERT_TRUE(second_kit::window_exists(lf::normalisation_window));
  const auto lines = skt::TextLines(lf::normalisation_window);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1].substr(0, 17), "   Scan number   ");
  EXPECT_EQ(lines[3].substr(0, 10), "      #  1");
  EXPECT_EQ(lines[4].substr(0, 10), "      #  2");
  EXPECT_EQ(lines[6].substr(0, 54), "  data are normalised to a constant acquisition time: ");
  EXPECT_EQ(lines[7], "  total number of points     :       86");
}

}  // namespace
