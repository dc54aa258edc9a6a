// The reader of lumeo's plot files: the variants of older files, the titles quoted by the writer,
// and the line named when a file cannot be read.
#include "plot_fixture.h"

#include "lmo_box0.h"
#include "lmo_lmo.h"

#include <fstream>

namespace {

using namespace lumeo_plot_testing;
namespace ll = lmo_lmo;

// The plot state that a plot file sets and the other tests expect at its defaults.
class LumeoLmoFile : public LumeoPlotTest {
 protected:
  void TearDown() override {
    lmo_grad::x_grid = lmo_grad::y_grid = false;
    lmo_grad::write_x_graduations = lmo_grad::write_y_graduations = true;
    lmo_plot::hidden_part_off = true;
    lmo_plot::lines_3d_on = false, lmo_plot::lines_3d_step = 1;
    lmo_plot::show_file_names = true;
    lmo_zoom::auto_x_graduations = lmo_zoom::auto_y_graduations = true;
    lmo_zoom::x_major_intervals = lmo_zoom::y_major_intervals = 0;
    lmo_zoom::x_minor_intervals = lmo_zoom::y_minor_intervals = 1;
    lmo_zoom::first_y_graduation_auto = lmo_zoom::last_y_graduation_auto = true;
    lmo_zoom::extra_x_minor_tics = lmo_zoom::extra_y_minor_tics = false;
    lumeo_settings::write_Y_negative_graduations = true;
    lumeo_settings::frame_features = {3, 3, 3, 1, 1, 4, 4, 3, 3};
    lmo_grad::frame_left = 0.15f, lmo_grad::frame_right = 0.85f;
    LumeoPlotTest::TearDown();
  }
};

const char* const head =
    "[X_space]:   1  7\n"
    "[Main legend]: A title\n"
    "[X legend]: 2 Theta (deg.)\n"
    "[Y legend]: Counts\n"
    "[Xmin Xmax]:         10.0   30.0\n"
    "[Ymin Ymax]:         0.0   500.0  0.0  500.0  1  0\n"
    "[X_shift Y_shift]:   0.5  0.0\n";
const char* const tail =
    "[X and Y graduations]:  4  5\n"
    "[Write text](X grad., Y grad. , Yneg. grad. , file_name):  1  0  1  1\n"
    "[Grid (X and Y)]:    1  0\n"
    "[Frame features]:  0.95\n"
    "[Hidden part / 3Dlines step]:   1\n"
    "[Data directory]:   /data/\n"
    "-----\n"
    "  File_name   format  color  marker_type  marker_size  style  pen_width  title\n";

// The eight colour lines after the main title's, as integers.
std::string Colours() {
  std::string lines;
  for (int k = 0; k < 8; ++k) lines += "   colour                 :  " + std::to_string(k) + "\n";
  return lines;
}

bool Read(const std::string& text) {
  std::ofstream("plot.lmo") << text;
  lp::current_file = "plot.lmo";
  return ll::lecture_fichier_lmo();
}

TEST_F(LumeoLmoFile, AnOlderFileReadsWithItsOffsetsLineIntegerColoursAndShortList) {
  ASSERT_TRUE(Read(std::string(head) + "[X_offset Y_offset]:  1.0  2.0\n" + tail +
                   "  a.xy   1   255   4   1.50   1   1   first\n"
                   "  b.xy   1   65280   5   2.00   0   2   second\n"
                   "----------\n[COLORS]:\n   main title             :  255\n" +
                   Colours()))
      << ll::read_context;
  EXPECT_TRUE(lp::tof_data) << "a sub-code beyond 2 leaves the time of flight set";
  EXPECT_EQ(lmo_box0::main_legend, "A title");
  EXPECT_EQ(lmo_zoom::plot_y_max, 500.0f);
  EXPECT_TRUE(lmo_zoom::zoom_on);
  EXPECT_EQ(lp::shift_x, 0.5f);
  EXPECT_EQ(lmo_zoom::x_major_intervals, 4);
  EXPECT_EQ(lmo_zoom::x_minor_intervals, 0);
  EXPECT_FALSE(lmo_grad::write_y_graduations);
  EXPECT_TRUE(lmo_grad::x_grid);
  EXPECT_EQ(lp::frame_width, 0.7f) << "a frame width beyond 0.8 is taken as 0.7";
  EXPECT_FALSE(lmo_plot::hidden_part_off);
  EXPECT_FALSE(lmo_plot::lines_3d_on);
  ASSERT_EQ(ll::n_files, 2);
  EXPECT_EQ(lp::data_file_features(2).file_name, "/data/b.xy");
  EXPECT_EQ(lp::data_file_features(2).title, "second");
  EXPECT_EQ(lp::pattern_features(2), (lp::style_record{65280, 5, 2.0f, 0, 2}));
  EXPECT_EQ(lp::total_coef_mult_X(1), 1.0f) << "no scaling columns";
  EXPECT_EQ(ll::color_3d, 0) << "two colours: black 3-D lines";
  EXPECT_EQ(lp::title_color, 255);
  EXPECT_EQ(lumeo_settings::plot_frame_color, 7);
}

TEST_F(LumeoLmoFile, QuotedTitlesKeepTheirBlanksAndAFailedReadNamesItsLine) {
  const std::string scaled = std::string(head) + tail;
  const std::string header_with_scaling =
      "  File_name   format  color  marker_type  marker_size  style  pen_width  title  coef_mult_X  coef_mult_Y  "
      "offset_X  offset_Y\n";
  const std::string list = scaled.substr(0, scaled.rfind("  File_name")) + header_with_scaling;
  // The file ends inside its list: what was listed is read.
  ASSERT_TRUE(Read(list + "  'my scan.xy'  1  RGB(  0,  0,255)  4  1.50  1  1  'run 12, cold'  2.0  1.0  0.5  0.0\n"))
      << ll::read_context;
  EXPECT_EQ(lp::data_file_features(1).file_name, "/data/my scan.xy");
  EXPECT_EQ(lp::data_file_features(1).title, "run 12, cold");
  EXPECT_EQ(lp::pattern_features(1).color, 0xFF0000);
  EXPECT_EQ(lp::total_coef_mult_X(1), 2.0f);
  EXPECT_EQ(lp::total_offset_X(1), 0.5f);

  // An unquoted title with a blank shifts the scaling columns: the list cannot be read.
  EXPECT_FALSE(Read(list + "  a.xy  1  255  4  1.5  1  1  cold run  2.0  1.0  0.5  0.0\n----------\n"));
  EXPECT_EQ(ll::read_context, "\"File_name  format ...\"");
  // A file cut in its head names the missing line; an empty list fails.
  EXPECT_FALSE(Read(std::string(head).substr(0, std::string(head).find("[Ymin"))));
  EXPECT_EQ(ll::read_context, "line 6 (Ymin Ymax)");
  EXPECT_FALSE(Read(std::string(head) + tail + "----------\n"));
}

}  // namespace
