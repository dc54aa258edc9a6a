// The labels of the reflection ticks of lumeo's plot: indices joined at coincident reflections, a
// propagation vector named, positions and d spacings by phase, heights above the profile, and the
// labels written in the recorded drawing.
#include "lmo_box0.h"
#include "lmo_box_labels.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_hp.h"
#include "lmo_prf_cif.h"
#include "lmo_ps.h"
#include "lmo_text.h"
#include "plot_fixture.h"
#include "read_pcr.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

using namespace lumeo_plot_testing;
namespace lg = lmo_grad;
namespace pl = lmo_plot;
namespace lt = lmo_text;

// Checks label texts, places and exported records against values worked out from the module state
// the code under test uses. The fixture resets the switches, and Profile builds a flat synthetic
// profile with its reflection records and draws it. The tests then set switches and call the label
// or export functions. Drawing comes before the expected coordinates are computed, because these
// use the axis limits and scale factors in lmo_grad. The export tests compare exact text records,
// and the PostScript one also renders the page and counts coloured pixels.
constexpr int kGreen = 200 * 256;

struct reflection {
  float x;
  const char* hkl;
  // A kvec of 0 adds nothing to the label, while 12 adds the vector name k12. The lambda_index of
  // 1 is the wavelength that the screen labels; 2 marks a reflection of the second one.
  int phase, kvec = 0, lambda_index = 1;
};

class LumeoReflectionText : public LumeoPlotTest {
 protected:
  // The switches are globals that outlive a test, so they are given known values here, after the
  // base class has done its own set-up.
  void SetUp() override {
    LumeoPlotTest::SetUp();
    read_pcr::refl_file_loaded = read_pcr::reflection_texts_pattern = false;
    lp::peak_search_write_2T = lumeo_settings::peak_search_write_d = false;
    lmo_box::peak_list_shown = false;
    lp::display_indices.fill(1), lp::display_position.fill(1), lp::display_d.fill(0);
    lp::X_space = 1;
    lp::hkl_indices_angle = 0.0f;
    lp::hkl_indices_color = kGreen;
  }
  // Profile changes the format to 101, so it goes back to 1 together with the switches before the
  // base class tears down.
  void TearDown() override {
    read_pcr::refl_file_loaded = read_pcr::reflection_texts_pattern = false;
    lp::peak_search_write_2T = lumeo_settings::peak_search_write_d = false;
    lp::current_format = 1;
    LumeoPlotTest::TearDown();
  }

  // A refinement profile of one file: observed, calculated and difference curves and the
  // reflections as curve 4, at the wavelength 1.5406.
  void Profile(const std::vector<reflection>& reflections) {
    OpenWindow(600, 400);
    lp::current_format = 101;
    std::vector<float> x, y;
    // Gives 41 points from 10 to 30 in steps of 0.5, at a constant height of 100, so the profile
    // height above a reflection is known without interpolation.
    for (int i = 0; i <= 40; ++i) x.push_back(10.0f + 0.5f * i), y.push_back(100.0f);
    AddCurve(x, y, {0, 0, 0.0f, 1, 1});
    AddCurve(x, y, {0, 0, 0.0f, 1, 1});
    AddCurve(x, std::vector<float>(x.size(), 0.0f), {0, 0, 0.0f, 1, 1});
    std::vector<float> rx;
    for (const reflection& r : reflections) rx.push_back(r.x);
    AddCurve(rx, std::vector<float>(rx.size(), -20.0f), {0, 0, 0.0f, 0, 1});
    // Records count from 1 and the vector from 0, so reflection j belongs to record j + 1, the
    // same number as its point on curve 4.
    for (std::size_t j = 0; j < reflections.size(); ++j) {
      lp::reflection_record& h = lp::H_ref(static_cast<int>(j) + 1);
      h.label = reflections[j].hkl, h.phase = reflections[j].phase;
      h.kvec_index = reflections[j].kvec, h.lambda_index = reflections[j].lambda_index;
    }
    // The d spacings follow from Bragg's law, d = wavelength / (2 sin theta): at 15 degrees
    // 2theta, 1.5406 / (2 sin 7.5) = 5.9015, and at 30 degrees 2.9762.
    lp::longueur_d_onde(1) = 1.5406f;
    lmo_file::nb_files_on_screen = 1, lmo_file::num_file_on_screen = 1;
    pl::dessin();
  }

  static std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const lt::reflexion_label& label : lt::reflexion_labels()) texts.push_back(label.text);
    return texts;
  }
};

using text_list = std::vector<std::string>;

TEST_F(LumeoReflectionText, LabelsFollowTheSwitchesOfEachPhase) {
  // The pair at 15 differs by about 0.000005 and is joined; the pair at 20 differs by about
  // 0.00002 and stays separate, so the two pairs bracket the tolerance.
  Profile({{15.0f, "(1 1 0)", 1},
           {15.000005f, "(2 0 0)", 1},
           {15.0f, "(1 1 0)", 1, 0, 2},
           {20.0f, "(1 1 1)", 2},
           {20.00002f, "(2 1 0)", 2},
           {30.0f, "(3 0 0)", 1, 12}});
  // The two bools are the general switches; position1 and d1 act on phase 1 and indices2 on phase
  // 2. The rows are filled by position, so the member order matters.
  struct row {
    bool indices, positions;
    int position1, d1, indices2;
    int x_space;
    text_list expected;
  };
  // Positions are padded with blanks to twelve characters and have four decimals; the blanks are
  // part of the expected text.
  const std::string p15 = "     15.0000", p20 = "     20.0000", p30 = "     30.0000";
  // Phase 2 keeps the d spacing off from SetUp, so its labels show none. Without indices nothing
  // is joined, which is why the spacing at 15 appears twice in the fourth row.
  for (const row& r : {
           // Coincident reflections share one label; the second wavelength's is never labelled.
           row{true, false, 1, 0, 1, 1, {"(1 1 0)  (2 0 0)", "(1 1 1)", "(2 1 0)", "(3 0 0) + k12"}},
           row{true, false, 1, 0, 0, 1, {"(1 1 0)  (2 0 0)", "(3 0 0) + k12"}},
           row{true, true, 1, 1, 1, 1,
               {"(1 1 0)  (2 0 0)  " + p15 + " [d = 5.9015 A]", "(1 1 1)  " + p20, "(2 1 0)  " + p20,
                "(3 0 0) + k12  " + p30 + " [d = 2.9762 A]"}},
           row{false, true, 0, 1, 1, 1, {" [d = 5.9015 A]", " [d = 5.9015 A]", p20, p20, " [d = 2.9762 A]"}},
           // A converted X space gives positions only.
           row{false, true, 1, 1, 1, 3, {p15, p15, p20, p20, p30}},
           // A profile of this program gets no label without indices or positions.
           row{false, false, 1, 1, 1, 1, {}},
       }) {
    read_pcr::reflection_texts_pattern = r.indices;
    lp::peak_search_write_2T = r.positions;
    lp::display_position(1) = r.position1, lp::display_d(1) = r.d1, lp::display_indices(2) = r.indices2;
    lp::X_space = r.x_space;
    EXPECT_EQ(Texts(), r.expected) << r.indices << r.positions << r.position1 << r.d1 << r.indices2 << r.x_space;
  }
}

TEST_F(LumeoReflectionText, ALabelStandsAboveTheProfileAndStaysBelowTheWindowTop) {
  Profile({{15.0f, "(1 1 0)", 1}, {20.0f, "(1 1 1)", 1}, {25.0f, "(9 9 9)", 1}});
  read_pcr::reflection_texts_pattern = true;
  // Moves the third reflection past the right limit after the drawing, so the axis is not scaled
  // again to take it in.
  lp::X(3, 4) = lg::x_axis_max + 1.0f;
  std::vector<lt::reflexion_label> labels = lt::reflexion_labels();
  ASSERT_EQ(labels.size(), 2u) << "a reflection outside the frame is not labelled";
  // The expected anchor turns data values into frame coordinates; y is subtracted from the bottom
  // because it grows downwards.
  const float x = (15.0f - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left;
  const float y = lg::frame_bottom - (100.0f - lg::y_axis_min) * lg::y_scale_factor;
  EXPECT_NEAR(labels[0].x, x - 0.01f, 1e-6f);
  EXPECT_NEAR(labels[0].y, y - 0.025f, 1e-6f);
  EXPECT_FLOAT_EQ(lp::Y(1, 5), 100.0f) << "the height is kept on the curve after the reflections";
  // A profile higher than the plot puts the label at 1.2 times the frame's top.
  for (int i = 19; i <= 22; ++i) lp::Y(i, 1) = 1.0e6f;
  // Points 19 to 22 lie at 19.0 to 20.5, around the second reflection at 20.0. Nothing is redrawn,
  // so the scale still suits a height of 100 and the new one falls far above the frame.
  labels = lt::reflexion_labels();
  EXPECT_NEAR(labels[1].y, lg::frame_top * 1.2f - 0.025f, 1e-6f);
}

TEST_F(LumeoReflectionText, TheRedrawWritesTheLabelsOfAReflectionsFile) {
  OpenWindow(600, 400);
  AddCurve({10, 20, 30}, {100, 300, 200}, {0, 0, 0.0f, 1, 1});
  lmo_file::nb_files_on_screen = 1, lmo_file::num_file_on_screen = 1;
  // The reflection is written straight into column 2, without AddCurve.
  lp::X(1, 2) = 25.0f, lp::nombre_de_points(2) = 1;
  lp::H_ref(1).label = "(2 0 0)", lp::H_ref(1).phase = 0, lp::H_ref(1).lambda_index = 0;
  // This first drawing has the label switches off and serves as the baseline without green pixels.
  pl::dessin();
  // Pixels of the label's green, smoothed edges included.
  const auto ink = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        // A match adds 1. The full colour (green 200, red and blue 0) counts, while white fails on
        // its red and blue.
        n += qGreen(p) > 120 && qRed(p) < 100 && qBlue(p) < 100;
      }
    return n;
  };
  EXPECT_EQ(ink(Grab()), 0);
  read_pcr::refl_file_loaded = read_pcr::reflection_texts_pattern = true;
  const std::vector<lt::reflexion_label> labels = lt::reflexion_labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "(2 0 0)");
  // The switches alone do not change the picture already drawn; a second drawing has to precede
  // the grab.
  pl::dessin();
  const QImage image = Grab();
  EXPECT_GT(ink(image), 10) << "the label is written in the reflections' colour";
  // Which pixels the glyphs cover depends on the font, so the test scans to the right of the
  // anchor in steps of 0.002 and stops at the first match.
  bool near_anchor = false;
  for (double dx = 0.0; dx < 0.06 && !near_anchor; dx += 0.002)
    near_anchor = Near(image, labels[0].x + dx, labels[0].y + 0.012, pixel_of(kGreen), 6);
  EXPECT_TRUE(near_anchor) << "at the label's place";
}

// The page's labels: coincident indices joined by one blank, the vector as " +k", the position
// after one blank, kind-2 reflections labelled too, each label turned to read upwards from the top
// of the profile.
TEST_F(LumeoReflectionText, ThePostScriptPageLabelsTheReflections) {
  Profile({{21.4567f, "(1 1 0)", 1},
           {21.456703f, "(2 0 0)", 1},
           {21.456705f, "(0 0 2)", 1},
           {25.0f, "(1 1 1)", 1, 12},
           {28.0f, "(2 1 0)", 1, 0, 2}});
  // The label writer is called on its own here, so the page frame and scales it needs are set by
  // hand: 400 units across the axis range and 2 per unit of y.
  lmo_ps::ps_frame_left = 100.0f, lmo_ps::ps_frame_right = 500.0f, lmo_ps::ps_frame_bottom = 50.0f;
  lmo_ps::ps_x_scale = 400.0f / (lg::x_axis_max - lg::x_axis_min), lmo_ps::ps_y_scale = 2.0f;
  read_pcr::reflection_texts_pattern = lp::peak_search_write_2T = true;
  std::ostringstream out;
  lmo_ps::set_output(&out);
  lmo_ps::ecrire_reflexions_ps();
  // The stream is detached before it goes out of scope and before the full export below.
  lmo_ps::set_output(nullptr);
  const std::string text = out.str();
  // PostScript y grows upwards, so the profile height of 100 is added to the frame bottom at 50.
  const auto move = [](float x) {
    char line[64];
    std::snprintf(line, sizeof line, " %8.2f %8.2f moveto\n90 rotate\n",
                  (x - lg::x_axis_min) * lmo_ps::ps_x_scale + 100.0f, (100.0f - lg::y_axis_min) * 2.0f + 50.0f);
    return std::string(line);
  };
  // In these strings \050, \051 and \040 are octal for the parentheses and the blank, so
  // \0501\0401\0400\051 reads (1 1 0). The six blanks before a position are one separator and five
  // of padding.
  for (const std::string& line :
       {move(21.4567f) + "( \\0501\\0401\\0400\\051\\040\\0502\\0400\\0400\\051\\040\\0500\\0400\\0402\\051"
                         "\\040\\040\\040\\040\\040\\04021.4567)  show\n-90 rotate\n",
        move(25.0f) + "( \\0501\\0401\\0401\\051\\040+k12\\040\\040\\040\\040\\040\\04025.0000)  show\n",
        move(28.0f) + "( \\0502\\0401\\0400\\051\\040\\040\\040\\040\\040\\04028.0000)  show\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  // A label takes four lines: moveto, rotate, show and rotate back. Three labels give 12, and 2
  // more lines surround them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 3 * 4) << "one label for the three coincident ones";

  // The whole export renders with the labels in the reflections' colour above the profile.
  const std::filesystem::path dir = suite_testing::scratch_path();
  lp::current_file = (dir / "labels.dat").string();
  lp::data_file_features(1).file_name = lp::current_file;
  lmo_ps::landscape_on = 0;
  lmo_ps::create_postscript_file("CMD");
  const std::string page_text = suite_testing::read_file(dir / "labels.EPS");
  char heading[80];
  std::snprintf(heading, sizeof heading, " %8.2f %8.2f moveto\n( labels.dat:)  show\n", lmo_ps::ps_frame_right - 110.0f,
                lmo_ps::ps_frame_top - 25.0f);
  EXPECT_NE(page_text.find(heading), std::string::npos) << "the profile's name heads the curves' names";
  // At 72 dots per inch a pixel equals one PostScript point, so page coordinates can serve as
  // pixel indices below.
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -g612x792 -sOutputFile=" +
                              (dir / "labels.png").string() + " " + (dir / "labels.EPS").string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const QImage page = QImage(QString::fromStdString((dir / "labels.png").string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(page.size(), QSize(612, 792));
  if (const char* shots = std::getenv("LUMEO_SHOTS")) page.save(QString::fromStdString(std::string(shots) + "/lumeo_ps_labels.png"));
  const int column = static_cast<int>((25.0f - lg::x_axis_min) * lmo_ps::ps_x_scale + lmo_ps::ps_frame_left);
  // Image rows count from the top and page coordinates from the bottom, hence the subtraction from
  // 792.
  const int row = static_cast<int>(792.0f - ((100.0f - lg::y_axis_min) * lmo_ps::ps_y_scale + lmo_ps::ps_frame_bottom));
  int green = 0;
  // Text turned to read upwards has its letters to the left of the baseline, so the box reaches 14
  // columns left but only 2 right, and 90 rows up.
  for (int y = row - 90; y <= row; ++y)
    for (int x = column - 14; x <= column + 2; ++x)
      if (page.valid(x, y)) {
        const QRgb p = page.pixel(x, y);
        green += qGreen(p) > 120 && qRed(p) < 100 && qBlue(p) < 100;
      }
  EXPECT_GT(green, 20) << "the label of (1 1 1) rises from the profile at 25 degrees";
}

// The HP-GL page: the legends and title horizontal or vertical where the page layout puts them, the
// labels turned upwards from the profile's top, coincident indices joined by one blank.
TEST_F(LumeoReflectionText, TheHpglPageWritesTheLegendsAndLabels) {
  Profile({{21.4567f, "(1 1 0)", 1}, {21.456703f, "(2 0 0)", 1}, {25.0f, "(1 1 1)", 1, 12}});
  lmo_file::prf_loaded = true;
  read_pcr::reflection_texts_pattern = lp::peak_search_write_2T = true;
  lp::x_legend_text = "2theta";
  lmo_box0::main_legend = "PbSO4";
  lp::frame_width = 0.7f;
  const std::filesystem::path dir = suite_testing::scratch_path();
  lp::current_file = (dir / "labels.dat").string();
  lmo_hp::create_hpgl_file("CMD");
  // Cleared here because TearDown does not touch this flag.
  lmo_file::prf_loaded = false;
  const std::string text = suite_testing::read_file(dir / "labels.HGL");
  const auto pu = [](float x, float y) {
    char line[40];
    // The format %5.0f prints no decimal point, so the point is a literal: 1500 becomes " 1500.".
    std::snprintf(line, sizeof line, " PU%5.0f.,%5.0f.\n", x, y);
    return std::string(line);
  };
  const float left = lmo_hp::hp_x_left, width = lmo_hp::hp_width;
  EXPECT_NEAR(left, 1500.0f, 0.01f);
  EXPECT_NEAR(lmo_hp::hp_x_right, 10500.0f, 0.01f);
  const auto y_of = [](float y) { return (y - lg::y_axis_min) * lmo_hp::hp_y_scale + lmo_hp::hp_y_bottom; };
  const auto x_of = [](float x) { return (x - lg::x_axis_min) * lmo_hp::hp_x_scale + lmo_hp::hp_x_left; };
  // DI takes the cosine and sine of the text direction, so 0, 1 reads upwards and 1, 0 is
  // horizontal; the character 3 ends an HP-GL label. With left 1500 and width 9000 the x legend
  // starts at 1500 + 0.75 * 9000 = 8250.
  for (const std::string& record :
       {pu(left + 0.75f * width, 200.0f) + " LB 2theta\x03;\n",
        " DI1.0000, 0.0000; \n" + pu(left + 0.5f * width - 312.0f, 0.075f * 5300.0f + 6500.0f) + " LB PbSO4\x03;\n",
        pu(x_of(21.4567f), y_of(100.0f)) + " DI0.0000, 1.0000; \n LB (1 1 0) (2 0 0) 21.4567\x03;\n",
        pu(x_of(25.0f), y_of(100.0f)) + " DI0.0000, 1.0000; \n LB (1 1 1) +k12 25.0000\x03;\n"})
    EXPECT_NE(text.find(record), std::string::npos) << record << "\nin\n" << text.substr(text.size() > 600 ? text.size() - 600 : 0);
  EXPECT_EQ(text.find(" LB (2 0 0)"), std::string::npos) << "the coincident reflection has no label of its own";
}

}  // namespace
