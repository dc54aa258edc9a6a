// What the zoom mode lists under the cursor: the reflection marks of a result file highlighted by
// a move and listed by a click, the pop-up of a listing bounded by its room, the points of a
// single-crystal plot and the fitted peaks of a line-fit file picked, and the locked cursor.
#include "plot_fixture.h"

#include "gui_testing.h"
#include "lmo_file.h"
#include "lmo_hkl.h"
#include "lmo_info.h"
#include "lmo_mous.h"
#include "lmo_pgf.h"
#include "lmo_prf_cif.h"
#include "read_pcr.h"
#include "lmo_box_labels.h"
#include "lmo_box_styles.h"

#include <QApplication>
#include <QMenu>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

using namespace lumeo_plot_testing;
namespace lf = lmo_file;
namespace lm = lmo_mous;
namespace kt = gui::testing;
namespace st = second_kit::testing;

// Fixture for picking on a plot. Profile builds and draws a refinement plot, Pixel turns data
// coordinates into a client pixel, Mouse sends a move or a click there, and PopUp reads the
// entries of the menu that appears. The state that picking depends on is global, so SetUp and
// TearDown put it back around each test.
class LumeoPick : public LumeoPlotTest {
 protected:
  void SetUp() override {
    LumeoPlotTest::SetUp();
    // These flags say what kind of file is loaded and steer what a click lists; one left set by
    // another test would change the outcome here.
    lf::prf_loaded = lf::fit_file_loaded = lf::sc_plot = lf::f2_vs_f2_plot = false;
    lf::cif_profile_loaded = lf::xnd_loaded = lf::gr_profile = lf::jana_loaded = lf::rietan_loaded = false;
    lf::room_for_patterns = true;
    lf::nb_files_on_screen = lf::num_file_on_screen = 0;
    lm::nb_marks_drawn = lm::pick_popup_count = 0;
    lmo_info::reflection_info_window = lmo_info::pmf_info_window = 0;
    lp::extra_pattern = 0;
  }
  void TearDown() override {
    lf::prf_loaded = lf::fit_file_loaded = lf::sc_plot = lf::f2_vs_f2_plot = false;
    // The fixture clears its own flags before the base class does its part of the clean-up.
    lumeo_settings::locked_cursor = false;
    lp::current_format = 1;
    LumeoPlotTest::TearDown();
  }

  // A refinement profile: observed, calculated, difference and the reflection marks at the
  // positions given, each with its indices text and phase.
  void Profile(const std::vector<float>& positions, const std::vector<int>& phases) {
    // The format and the loaded flags are set before the curves, so that the plot is already taken
    // as a refinement profile when it is drawn at the end.
    lp::current_format = 101;
    lf::prf_loaded = lf::result_file_loaded = true;
    std::vector<float> x, y;
    // 21 points, X from 10 to 30 in steps of 1 and Y from 100 to 300, so the point at X = 20 has Y
    // = 200.
    for (int i = 0; i <= 20; ++i) x.push_back(10.0f + i), y.push_back(100.0f + 10.0f * i);
    // The three curves share the same data; the tests need them for their places 1 to 3, which put
    // the reflection marks in pattern 4 and the highlighted copies in pattern 5.
    for (int k = 1; k <= 3; ++k) {
      AddCurve(x, y, {0, 0, 0.0f, 1, 1});
      lp::PRF_pattern_features(k) = {0xFF0000, 0, 0.0f, 1, 1};
    }
    AddCurve(positions, std::vector<float>(positions.size(), 50.0f), {0x8000, 8, 3.0f, 0, 1});
    lp::PRF_pattern_features(4) = {0x8000, 8, 3.0f, 0, 1};
    // H_ref counts from 1 and positions from 0: the first position gets the label "(  1  0  0)".
    // The phases list must be at least as long as the positions list, as it is indexed without a
    // check.
    for (std::size_t i = 0; i < positions.size(); ++i) {
      lp::H_ref(static_cast<int>(i) + 1) = {};
      lp::H_ref(static_cast<int>(i) + 1).label = "(  " + std::to_string(i + 1) + "  0  0)";
      lp::H_ref(static_cast<int>(i) + 1).phase = phases[i];
      lp::H_ref(static_cast<int>(i) + 1).lambda_index = 1;
    }
    // The style of the highlighted copies. Colours hold red in the low byte, so 0xFF is red,
    // 0x8000 green and 0xFF0000 blue.
    lp::pattern_features(5) = {0xFF, 0, 0.0f, 0, 1};
    // Drawn last: Pixel relies on the scales that this drawing sets up.
    lmo_plot::dessin();
  }

  // The client pixel of a data point.
  static sk::Point Pixel(float x, float y) {
    // get_coord_pixel gives a fraction of the window, which the size of the grabbed canvas turns
    // into pixels: 0.5 of a 600 pixel width is column 300. Call it again after a redraw with other
    // axes, since an earlier pixel would then point at different data.
    float px = 0.0f, py = 0.0f;
    lm::get_coord_pixel("X", x, px);
    lm::get_coord_pixel("Y", y, py);
    const QImage canvas = Grab();
    return {static_cast<int>(std::lround(px * canvas.width())), static_cast<int>(std::lround(py * canvas.height()))};
  }

  static void Mouse(sk::Point at, QEvent::Type type) {
    const int layer = st::LayerHandle(menu_module::main_window);
    // A move is sent with no button held. With another type the helper sends a whole left click,
    // press then release, so callers passing MouseButtonRelease get both events.
    if (type == QEvent::MouseMove) {
      kt::SendMouse(layer, QEvent::MouseMove, Qt::NoButton, {double(at.x), double(at.y)});
    } else {
      kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::LeftButton, {double(at.x), double(at.y)});
      kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::LeftButton, {double(at.x), double(at.y)});
    }
    st::DispatchPending();
  }

  // The pop-up shown last, its entries' texts.
  static std::vector<std::string> PopUp(QMenu** shown = nullptr) {
    // Returns the texts of the first visible menu among the top-level widgets, or an empty list
    // when there is none; in that case the caller's pointer is left as it was.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) {
        std::vector<std::string> texts;
        for (QAction* a : menu->actions()) texts.push_back(a->text().toStdString());
        if (shown) *shown = menu;
        return texts;
      }
    return {};
  }

  static std::string Shots() {
    // Screenshots go to the folder named by LUMEO_SHOTS when it is set, otherwise to the test's
    // scratch folder.
    return std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : suite_testing::scratch_path().string();
  }
};

// Follows one highlight through a click, a click on an excluded mark, a move to another mark and a
// move to empty space, checking the list window, the extra curve and the drawn colours after the
// steps they concern.
TEST_F(LumeoPick, AClickListsTheReflectionsUnderItAndAMoveHighlightsThem) {
  OpenWindow(600, 400);
  lmo_plot::install();
  // Two phases share the reflection at 20; the one at 25 lies in an excluded region.
  lmo_box::nb_excluded_regions = 1;
  // Set before Profile draws, so the region from 24.5 to 25.5 already covers the mark at 25.
  lp::angle_min_zone_exclue(1) = 24.5f, lp::angle_max_zone_exclue(1) = 25.5f;
  Profile({15.0f, 20.0f, 20.0f, 25.0f}, {1, 1, 2, 1});

  // Y = 50 is the height that Profile gives the marks, so the click lands on them and not on the
  // curves.
  Mouse(Pixel(20.0f, 50.0f), QEvent::MouseButtonRelease);
  const std::vector<std::string> lines = st::TextLines(lmo_info::reflection_info_window);
  ASSERT_EQ(lines.size(), 2u) << "both phases' reflections at the click";
  // The leading number is the reflection's place in H_ref: the marks at 20 are the second and
  // third, with phases 1 and 2. The closing 1 is the lambda_index given by Profile.
  EXPECT_EQ(lines[0], "      2      20.0000   (  2  0  0)  1                                      1");
  EXPECT_EQ(lines[1].substr(0, 39), "      3      20.0000   (  3  0  0)  2  ");
  EXPECT_EQ(st::WindowWidget(lmo_info::reflection_info_window)->windowTitle().toStdString(),
            " number  Bragg position     (h k l)       phase    kx  ky  kz     wave_id");
  QMenu* menu = nullptr;
  const std::vector<std::string> entries = PopUp(&menu);
  ASSERT_EQ(entries.size(), 2u);
  // The pop-up repeats the window's line without its leading blanks.
  EXPECT_EQ(entries[0], "2      20.0000   (  2  0  0)  1                                      1");
  menu->grab().save(QString::fromStdString(Shots() + "/lumeo_pick_popup.png"));
  st::WindowWidget(lmo_info::reflection_info_window)
      ->grab()
      .save(QString::fromStdString(Shots() + "/lumeo_reflection_list.png"));
  // Copied into the extra curve and drawn highlighted: red, the marks being green.
  EXPECT_EQ(lp::X(2, 5), 20.0f);
  EXPECT_EQ(lp::pattern_features(5).color, 0xFF);
  EXPECT_EQ(lm::nb_marks_drawn, 2);
  QImage canvas = Grab();
  canvas.save(QString::fromStdString(Shots() + "/lumeo_pick_highlight.png"));
  // The marks are ticks rising from the frame's bottom side.
  const auto near_mark = [&](const QImage& image, float x, QRgb colour) {
    // Samples four pixels above the mark's point, which is on the tick because pixel rows grow
    // downwards. The canvas is passed in so that several marks can be tested on one grab.
    const sk::Point at = Pixel(x, 50.0f);
    return Near(image, double(at.x) / image.width(), double(at.y - 4) / image.height(), colour, 3);
  };
  EXPECT_TRUE(near_mark(canvas, 20.0f, qRgb(255, 0, 0))) << "the mark at 20 highlighted";
  EXPECT_FALSE(near_mark(canvas, 15.0f, qRgb(255, 0, 0)));

  // On the excluded reflection nothing is listed and the highlight stays.
  Mouse(Pixel(25.0f, 50.0f), QEvent::MouseButtonRelease);
  // Still the two lines of the first click: the excluded reflection adds none.
  EXPECT_EQ(st::TextLines(lmo_info::reflection_info_window).size(), 2u);
  EXPECT_EQ(lm::nb_marks_drawn, 2);

  // A move over the mark at 15 highlights it, lists nothing and restores the marks at 20.
  Mouse(Pixel(15.0f, 50.0f), QEvent::MouseMove);
  EXPECT_EQ(st::TextLines(lmo_info::reflection_info_window).size(), 2u);
  // The count falls from 2 to 1 and the extra curve is overwritten from its first point, so the
  // copies of the marks at 20 are replaced and not added to.
  EXPECT_EQ(lm::nb_marks_drawn, 1);
  EXPECT_EQ(lp::X(1, 5), 15.0f);
  canvas = Grab();
  canvas.save(QString::fromStdString(Shots() + "/lumeo_pick_move.png"));
  EXPECT_TRUE(near_mark(canvas, 15.0f, qRgb(255, 0, 0)));
  EXPECT_FALSE(near_mark(canvas, 20.0f, qRgb(255, 0, 0))) << "the marks at 20 in their own colour again";
  // The marks' colour 0x8000 is green at half strength, RGB 0, 128, 0.
  EXPECT_TRUE(near_mark(canvas, 20.0f, qRgb(0, 128, 0)));
  // Away from every mark the last highlight stays.
  Mouse(Pixel(17.5f, 150.0f), QEvent::MouseMove);
  EXPECT_EQ(lm::nb_marks_drawn, 1);
  EXPECT_TRUE(near_mark(Grab(), 15.0f, qRgb(255, 0, 0)));
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// Fifteen reflections at one position overflow the pop-up, while the window and the extra curve
// still take them in full.
TEST_F(LumeoPick, APopUpOfMoreEntriesThanItsRoomSaysWhereTheRestIs) {
  OpenWindow(600, 400);
  lmo_plot::install();
  Profile(std::vector<float>(15, 20.0f), std::vector<int>(15, 1));
  Mouse(Pixel(20.0f, 50.0f), QEvent::MouseButtonRelease);
  EXPECT_EQ(st::TextLines(lmo_info::reflection_info_window).size(), 15u) << "the window lists them all";
  QMenu* menu = nullptr;
  const std::vector<std::string> entries = PopUp(&menu);
  // Eleven reflections and one closing line make 12 entries, and 15 - 11 leaves the 4 that the
  // closing line announces.
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(entries[10].substr(0, 7), "11     ");
  EXPECT_EQ(entries[11], "... 4 more: see the information window");
  menu->grab().save(QString::fromStdString(Shots() + "/lumeo_pick_popup_full.png"));
  EXPECT_EQ(lp::X(15, 5), 20.0f) << "every reflection is copied into the extra curve";
  // The right click releases the pop-up and unzooms.
  const int layer = st::LayerHandle(menu_module::main_window);
  // Sent by hand because the Mouse helper clicks with the left button.
  kt::SendMouse(layer, QEvent::MouseButtonPress, Qt::RightButton, {300.0, 200.0});
  kt::SendMouse(layer, QEvent::MouseButtonRelease, Qt::RightButton, {300.0, 200.0});
  st::DispatchPending();
  EXPECT_TRUE(PopUp().empty());
  EXPECT_EQ(lm::pick_popup_count, 0);
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// Compares the listed widths with values solved independently in the test, and checks a peak of
// zero width, for which no widths can be given.
TEST_F(LumeoPick, AFittedPeakIsListedWithTheWidthsOfItsPseudoVoigt) {
  OpenWindow(600, 400);
  lmo_plot::install();
  lp::current_format = 100;
  lf::fit_file_loaded = true;
  std::vector<float> x, y;
  for (int i = 0; i <= 20; ++i) x.push_back(10.0f + i), y.push_back(100.0f + 10.0f * i);
  // Four curves come first, so the fitted peaks become pattern 5 and the copies of the picked ones
  // pattern 6.
  for (int k = 1; k <= 4; ++k) AddCurve(x, y, {0, 0, 0.0f, 1, 1});
  AddCurve({15.0f, 20.0f}, {150.0f, 200.0f}, {0xFF, 5, 3.0f, 0, 1});
  lp::PMF_pattern_features(5) = {0xFF, 5, 3.0f, 0, 1};
  const float H = 0.2f, eta = 0.4f;
  // One entry per peak, in the order of the peaks: intensity, total width H, mixing eta. The peak
  // at 15 has H = 0, the one at 20 has H = 0.2 and eta = 0.4.
  lf::Profile_parameter = {{1000.0f, 0.0f, 0.5f}, {2500.0f, H, eta}};
  lmo_plot::dessin();

  Mouse(Pixel(20.0f, 200.0f), QEvent::MouseButtonRelease);
  Mouse(Pixel(15.0f, 150.0f), QEvent::MouseButtonRelease);
  const std::vector<std::string> lines = st::TextLines(lmo_info::pmf_info_window);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "      1    15.0000      1000.00  0.0000  0.5000  ******  ******") << "no width, no widths";
  // The widths of the line against their defining equations, solved here by bisection.
  const auto bisect = [](auto f, double a, double b) {
    // Halves the interval and keeps the half where f changes sign, so f must have opposite signs
    // at a and b. 200 halvings go past the precision of a double.
    for (int i = 0; i < 200; ++i) {
      const double m = 0.5 * (a + b);
      (f(a) * f(m) <= 0 ? b : a) = m;
    }
    return 0.5 * (a + b);
  };
  // q is the Lorentzian share HL / H, the root of a cubic that equals eta. The cubic is 0 at q = 0
  // and 1 at q = 1, so there is a sign change for eta = 0.4; the root is near 0.327, which makes
  // HL about 0.065.
  const double q = bisect([&](double t) { return 1.36603 * t - 0.47719 * t * t + 0.11116 * t * t * t - eta; }, 0, 1);
  const double HL = q * H;
  // The Gaussian width HG solves the fifth-power relation between HG, HL and H. At 0 the
  // expression is HL^5 - H^5, below zero, and at H it is above zero, so the root lies between
  // them.
  const double HG = bisect(
      [&](double g) {
        return std::pow(g, 5) + 2.69269 * std::pow(g, 4) * HL + 2.42843 * std::pow(g, 3) * HL * HL +
               4.47163 * g * g * std::pow(HL, 3) + 0.07842 * g * std::pow(HL, 4) + std::pow(HL, 5) - std::pow(H, 5);
      },
      0, H);
  const std::string& line = lines[0];
  ASSERT_EQ(line.size(), 87u) << line;
  // Five fields of 8 columns follow the first 47 characters, which gives the length of 87 asserted
  // above and makes 0 to 4 the valid values of k.
  const auto field = [&](int k) { return std::stod(line.substr(47 + 8 * k, 8)); };  // the F8.4 fields after H, eta
  EXPECT_NEAR(field(0), HG, 1e-4) << line;
  EXPECT_NEAR(field(1), HL, 1e-4) << line;
  // The integral breadth of a Gaussian of full width HG, that is its area divided by its height.
  EXPECT_NEAR(field(2), HG / 2 * std::sqrt(std::numbers::pi / std::numbers::ln2), 1e-4);
  // The integral breadth of the whole pseudo-Voigt, from the total width H and the mixing eta.
  EXPECT_NEAR(field(4), (std::numbers::pi * H / 2) / (eta + (1 - eta) * std::sqrt(std::numbers::pi * std::numbers::ln2)),
              1e-4);
  EXPECT_EQ(lp::pattern_features(6).color, 0xFF0000) << "the copy in blue, the peaks being red";
  EXPECT_EQ(lp::data_file_features(6).title, "selected_(hkl)");
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// Two cases in one test: a click on a single-crystal plot, then, after the patterns are reset, a
// locked cursor that jumps from point to point of an ordinary curve.
TEST_F(LumeoPick, SingleCrystalPointsAndTheLockedCursor) {
  OpenWindow(600, 400);
  lmo_plot::install();
  // F2calc against F2obs: a click picks by X and Y.
  lp::current_format = 101;
  lf::sc_plot = lf::f2_vs_f2_plot = true;
  // The middle point lies off the diagonal, at 20 and 22, so that the listed line shows X and Y as
  // separate values.
  AddCurve({10.0f, 20.0f, 30.0f}, {10.0f, 22.0f, 30.0f}, {0xFF0000, 4, 2.5f, 0, 1});
  lp::PRF_pattern_features(1) = {0xFF0000, 4, 2.5f, 0, 1};
  // H_ref is filled for point 2 alone, the point that gets clicked.
  lp::H_ref(2) = {.phase = 1, .label = "(  0  2  1)"};
  lmo_plot::dessin();
  Mouse(Pixel(20.0f, 22.0f), QEvent::MouseButtonRelease);
  const std::vector<std::string> lines = st::TextLines(lmo_info::reflection_info_window);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "      2      20.0000      22.0000   (  0  2  1)  1");
  // One pattern was loaded, so the selection opens pattern 2.
  EXPECT_EQ(lm::sc_selection_pattern, 2);
  EXPECT_EQ(lp::nombre_de_points(2), 1);
  EXPECT_EQ(lp::data_file_features(2).title, "selected_(hkl)");
  EXPECT_EQ(lp::PRF_pattern_features(2).marker, 5);
  lf::sc_plot = lf::f2_vs_f2_plot = false;

  // The locked cursor of one shown pattern follows the points under the cursor's X.
  lp::nb_patterns = 0, lp::extra_pattern = 0, lp::current_format = 1;
  // With the pattern count back at zero this curve is pattern 1, and the locked cursor's mark goes
  // into pattern 2.
  AddCurve({10.0f, 20.0f, 30.0f, 40.0f}, {100.0f, 500.0f, 300.0f, 200.0f}, {0xFF0000, 0, 0.0f, 1, 1});
  lumeo_settings::locked_cursor = true;
  lf::nb_files_on_screen = lf::num_file_on_screen = 1;
  lmo_plot::dessin();
  menu_module::general_status_bar();
  // The point at X = 20 has Y = 500 while the cursor is at Y = 100: the point is found from X
  // alone.
  Mouse(Pixel(20.0f, 100.0f), QEvent::MouseMove);
  EXPECT_EQ(lp::X(1, 2), 20.0f);
  EXPECT_EQ(lm::nb_marks_drawn, 1);
  EXPECT_EQ(lp::pattern_features(2).color, 0xFF) << "red, the pattern being blue";
  Mouse(Pixel(30.0f, 100.0f), QEvent::MouseMove);
  EXPECT_EQ(lp::X(1, 2), 30.0f);
  EXPECT_EQ(menu_module::status_bar_items.fields[4].text, "X = 30.00000");
  // The read-out gives the Y of the point, 300, and not the 100 where the cursor stands.
  EXPECT_EQ(menu_module::status_bar_items.fields[5].text, "Y = 300.00");
  const sk::Point at = Pixel(30.0f, 300.0f);
  // Near takes fractions of the canvas, hence the division by the 600 by 400 of OpenWindow.
  EXPECT_TRUE(Near(Grab(), double(at.x) / 600, double(at.y) / 400, qRgb(255, 0, 0), 3)) << "the mark at the point";
  // The highest point lies on the axes' end (a plot without error bars has no margin): its
  // read-out is the bare labels, in the status bar and at the frame's corner.
  lmo_plot::dessin();
  // Counts the dark pixels in a small area just inside the frame's upper left corner, about 48 by
  // 22 pixels here, where the cursor's labels are written.
  const auto corner_ink = [] {
    const QImage image = Grab();
    const int w = image.width(), h = image.height();
    const double left = lmo_grad::frame_left, top = lmo_grad::frame_top;
    int n = 0;
    for (int y = int((top + 0.005) * h); y < int((top + 0.06) * h); ++y)
      for (int x = int((left + 0.02) * w); x < int((left + 0.1) * w); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
  };
  // Taken after the redraw and before the moves, so that the later count can be compared with a
  // corner without labels.
  const int bare = corner_ink();
  Mouse(Pixel(20.0f, 100.0f), QEvent::MouseMove);
  Mouse(Pixel(20.0f, 100.0f), QEvent::MouseMove);
  EXPECT_EQ(lp::X(1, 2), 20.0f);
  EXPECT_EQ(menu_module::status_bar_items.fields[4].text, "X = ");
  EXPECT_EQ(menu_module::status_bar_items.fields[5].text, "Y = ");
  // The margin of 10 pixels asks for real text, not a few stray dark pixels.
  EXPECT_GT(corner_ink(), bare + 10) << "the labels written at the frame's corner";
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// A refinement profile of n points from 10 degrees with one reflection at 20; the observed
// intensities at `level`.
std::string SmallProfile(int n, float level) {
  // Builds the text of a profile file: a title, a line with the number of points n, the column
  // headings, the points and one reflection line. A level that differs between two calls lets a
  // test tell which version was read.
  std::string text = "Reload CELL: 1 2 3 90 90 90 SPGR: P 1\n";
  char line[160];
  std::snprintf(line, sizeof line, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, n, 1.5406, 1.5406, 0.0, 0.0, 0.0,
                0);
  text += line;
  text += "     1     0     0\n 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  // X runs from 10 in steps of 1, so 21 points end at 30. The calculated value is level - 1, which
  // agrees with the difference of 1 written beside it.
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", 10.0 + i, level, level - 1, 1.0, 1.0);
    text += line;
  }
  // The reflection line leaves the intensity columns blank and carries the position 20, the
  // indices and the phase columns.
  return text + "     20.0000\t        \t        \t        \t        \t     -10\t(  1  1  0)\t  0  2\n";
}

// The file is replaced on disk while it is shown, first by a truncated text and then by a whole
// one, and a mouse move is what makes the program look at it again.
TEST_F(LumeoPick, AMoveFollowsAProfileThatARefinementRewrites) {
  namespace fs = std::filesystem;
  OpenWindow(600, 400);
  lmo_plot::install();
  const fs::path file = suite_testing::scratch_path() / "reload.prf";
  std::ofstream(file) << SmallProfile(21, 100.0f);
  // The reader takes its format and file name from these globals, so they are set before the call.
  lf::numero_format = 101, lf::data_file_name = file.string();
  lp::nb_patterns = 0;
  lf::lecture_rietveld_file();
  ASSERT_TRUE(lp::ok) << lp::message;
  lmo_plot::dessin();
  // Writes the file and then sets its time ahead of the one the program recorded, so the change
  // does not depend on the clock's resolution. The offsets of 2 and 4 seconds keep the second
  // version newer than the first.
  const auto rewrite = [&](const std::string& text, int seconds) {
    std::ofstream(file) << text;
    fs::last_write_time(file, lf::prf_file_time + std::chrono::seconds(seconds));
  };
  // A file caught half-written is not read: the plot keeps its patterns.
  const std::string whole = SmallProfile(21, 300.0f);
  // The cut falls just before the point at 15, so the file still announces 21 points but holds the
  // five from 10 to 14.
  rewrite(whole.substr(0, whole.find("\n     15.0000")), 2);
  Mouse(Pixel(12.0f, 100.0f), QEvent::MouseMove);
  EXPECT_EQ(lp::nb_patterns, 4) << "the patterns shown stay";
  EXPECT_EQ(lf::nb_files_on_screen, 4);
  // 100 is the level of the first version; the truncated text was made with 300.
  EXPECT_EQ(lp::Y(1, 1), 100.0f);
  // Once written whole it is read and drawn.
  rewrite(whole, 4);
  // Emptied so that a failure below prints the message of this read and not an older one.
  lp::message.clear();
  Mouse(Pixel(13.0f, 100.0f), QEvent::MouseMove);
  EXPECT_EQ(lp::nb_patterns, 4);
  EXPECT_EQ(lf::nb_files_on_screen, 4);
  // The first observed value has changed from 100 to 300, which shows that the whole file was read
  // in place of the old patterns.
  EXPECT_EQ(lp::Y(1, 1), 300.0f) << lp::message;
  EXPECT_GE(lmo_zoom::plot_y_max, 300.0f) << "and redrawn";
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// The reflections in view listed, with their positions in every X space, and stepped through.
TEST_F(LumeoPick, ReflectionListsAndStepsFollowTheReflectionsInView) {
  // The checks build on one another: the two list files are written first, then the stepping
  // commands move through the same six reflections.
  OpenWindow(600, 400);
  lmo_plot::install();
  lmo_box::nb_excluded_regions = 1;
  lp::angle_min_zone_exclue(1) = 24.5f, lp::angle_max_zone_exclue(1) = 25.5f;
  // Three reflections at 20 (a format 101 file lists them together), one excluded at 25.
  Profile({15.0f, 20.0f, 20.0f, 20.0f, 25.0f, 27.0f}, {1, 1, 2, 1, 1, 1});
  // Profile resets H_ref and gives no wavelength to the reflections, so the positions are computed
  // with this one.
  lp::longueur_d_onde(1) = 1.5406f;
  lf::nb_files_on_screen = 4, lf::num_file_on_screen = 1;

  // Command 701 writes the list to bragg.hkl in the current folder and shows it in a window as
  // well.
  lumeo_commands::rw_control(701, 0, 0, 0);
  std::vector<std::string> bragg;
  {
    std::ifstream in("bragg.hkl");
    for (std::string line; std::getline(in, line);) bragg.push_back(line);
  }
  // Six reflections less the one at 25 give five lines; the file has no heading.
  ASSERT_EQ(bragg.size(), 5u) << "all in view but the excluded one";
  EXPECT_EQ(bragg[2], "      3      20.0000   (  3  0  0)               2");
  EXPECT_EQ(st::WindowWidget(lmo_hkl::hkl_list_window)->windowTitle().toStdString().substr(0, 26),
            " number  Bragg position   ");
  st::WindowWidget(lmo_hkl::hkl_list_window)->grab().save(QString::fromStdString(Shots() + "/lumeo_bragg_hkl.png"));

  // Bragg's law for the positions, at the wavelength of each reflection (none given: the pattern's).
  lumeo_commands::rw_control(802, 0, 0, 0);
  EXPECT_NE(lp::message.find("reflections_positions.lst"), std::string::npos) << lp::message;
  std::vector<std::string> positions;
  {
    std::ifstream in("reflections_positions.lst");
    for (std::string line; std::getline(in, line);) positions.push_back(line);
  }
  ASSERT_EQ(positions.size(), 7u);
  st::WindowWidget(lmo_hkl::positions_list_window)
      ->grab()
      .save(QString::fromStdString(Shots() + "/lumeo_positions.png"));
  EXPECT_EQ(positions[1], std::string(110, '-'));
  std::istringstream fields(positions[3]);
  int j = 0;
  double x = 0, d = 0, q = 0, stl = 0, inverse_d = 0, wave = 0;
  fields >> j >> x >> d >> q >> stl >> inverse_d >> wave;
  // Theta is half of 20 degrees, so d is about 4.436. From it follow Q = 2 pi / d, about 1.416,
  // sin(theta) / lambda = 1 / (2d), about 0.1127, and 1 / d, about 0.2254.
  const double bragg_d = 1.5406 / (2 * std::sin(10.0 * std::numbers::pi / 180));
  EXPECT_EQ(j, 2);
  EXPECT_NEAR(d, bragg_d, 2e-5);
  EXPECT_NEAR(q, 2 * std::numbers::pi / bragg_d, 2e-5);
  EXPECT_NEAR(stl, 0.5 / bragg_d, 2e-5);
  EXPECT_NEAR(inverse_d, 1 / bragg_d, 2e-5);
  EXPECT_NEAR(wave, 1.5406, 1e-5);
  // A Jana profile is refused: the file holds its header alone.
  lp::current_format = 102;
  lumeo_commands::rw_control(802, 0, 0, 0);
  EXPECT_EQ(lp::message, "! Option not available with Jana2000/Jana2006 data !");
  // The 112 characters after the heading's text are its line end, the 110 dashes and their line
  // end.
  EXPECT_EQ(suite_testing::read_file("reflections_positions.lst").size(), positions[0].size() + 112);
  // The profile format is put back for the stepping commands that follow.
  lp::current_format = 101;

  // Next: 15, then the three at 20 together, then 27 past the excluded one; previous: back to 20.
  lumeo_commands::rw_control(2014, 0, 0, 0);
  // Command 2014 steps to the next position and 2013 to the previous one; the position reached is
  // read from the first point of the extra curve.
  EXPECT_EQ(lp::X(1, 5), 15.0f);
  lumeo_commands::rw_control(2014, 0, 0, 0);
  EXPECT_EQ(lp::X(1, 5), 20.0f);
  std::vector<std::string> lines = st::TextLines(lmo_info::reflection_info_window);
  // One line for 15 and three for 20: a step lists the reflections of a shared position together
  // and adds them to the window.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].substr(0, 34), "      4      20.0000   (  4  0  0)");
  lumeo_commands::rw_control(2014, 0, 0, 0);
  EXPECT_EQ(lp::X(1, 5), 27.0f);
  lumeo_commands::rw_control(2013, 0, 0, 0);
  lines = st::TextLines(lmo_info::reflection_info_window);
  // 1 + 3 + 1 + 3 lines: the step to 27 added one, and the step back to 20 adds its three again,
  // in the order 4, 3, 2.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[5].substr(0, 7), "      4") << "previous lists the last of the three first";
  EXPECT_EQ(lines[7].substr(0, 7), "      2");
  EXPECT_EQ(lp::pattern_features(5).color, 0xFF) << "red beside the green reflections";
  EXPECT_EQ(lp::data_file_features(5).title, "selected_(hkl)");
  // Past the last reflection nothing moves.
  lumeo_commands::rw_control(2014, 0, 0, 0);
  lumeo_commands::rw_control(2014, 0, 0, 0);
  EXPECT_EQ(lp::X(1, 5), 27.0f);
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// A click on a reflection of a microstructure plot lists it, its multiples with their orders,
// then the multiples of the reflection it is a multiple of, each as n/m; the copies go to the
// extra curve in red and the (hkl) buttons show.
TEST_F(LumeoPick, AMicrostructureReflectionIsListedWithTheReflectionsOfItsRow) {
  OpenWindow(600, 400);
  lmo_plot::install();
  struct hkl {
    int h, k, l;
    const char* label;
  };
  // Reflections 1, 2, 4 and 5 are multiples of (1 1 0). The (1 0 0) in third place is not on that
  // row and must be missing from the list.
  const std::vector<hkl> indices = {{1, 1, 0, "(1 1 0)"}, {2, 2, 0, "(2 2 0)"}, {1, 0, 0, "(1 0 0)"},
                                    {3, 3, 0, "(3 3 0)"}, {4, 4, 0, "(4 4 0)"}};
  std::vector<float> x, y;
  for (std::size_t j = 0; j < indices.size(); ++j) {
    // The reflections stand at X = 0.1 to 0.5, so the click at 0.2 picks number 2, (2 2 0).
    x.push_back(0.1f * (j + 1)), y.push_back(0.01f * (j + 2));
    lp::H_ref(int(j) + 1) = {.label = indices[j].label, .h = indices[j].h, .k = indices[j].k, .l = indices[j].l};
  }
  AddCurve(x, y, {0xFF0000, 4, 2.0f, 0, 1});
  lf::nb_files_on_screen = lf::num_file_on_screen = 1;
  lmo_box::mic_plot = lmo_box::mic_with_hkl = true;
  menu_module::hkl_buttons_shown = 0;
  lmo_plot::dessin();
  Mouse(Pixel(0.2f, 0.5f), QEvent::MouseButtonRelease);
  // Switched off right after the click, ahead of the ASSERT below, which would leave the test
  // early with these globals still set.
  lmo_box::mic_plot = lmo_box::mic_with_hkl = false;
  // Formats the expected line of reflection j, counted from 1, with the order text appended; the
  // clicked reflection has none.
  const auto line = [&](int j, const std::string& order) {
    char text[160];
    std::snprintf(text, sizeof text, " %6d %12.4f %12.4f     %s%s", j, x[j - 1], y[j - 1], indices[j - 1].label,
                  order.c_str());
    return std::string(text);
  };
  // (2 2 0) comes first, then (4 4 0) as its double. (2 2 0) is itself twice (1 1 0), so the row
  // follows over 2: 1/2 for (1 1 0), 3/2 for (3 3 0) and 4/2 for (4 4 0), which thus appears
  // twice.
  const std::vector<std::string> expected = {line(2, ""),
                                             line(5, "      << n = 2"),
                                             line(1, "      << n = 1/2"),
                                             line(4, "      << n = 3/2"),
                                             line(5, "      << n = 4/2"),
                                             ""};
  EXPECT_EQ(st::TextLines(lmo_info::reflection_info_window), expected);
  // One copy per listed line, the repeated (4 4 0) included; the second copy is reflection 5,
  // x[4].
  ASSERT_EQ(lp::nombre_de_points(2), 5);
  EXPECT_FLOAT_EQ(lp::X(2, 2), x[4]);
  EXPECT_EQ(lp::data_file_features(2).title, "selected_(hkl)");
  EXPECT_EQ(lp::pattern_features(2), (lp::style_record{0xFF, 4, 2.0f, 0, 1}));
  EXPECT_EQ(menu_module::hkl_buttons_shown, 1) << "the (hkl) buttons show";
  EXPECT_EQ(PopUp().size(), 5u);
  menu_module::hkl_buttons_shown = 0;
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// The reflection texts of a plot graphic file are listed by a click on their points.
TEST_F(LumeoPick, TheReflectionTextsOfAPlotFileAreListedUnderTheCursor) {
  OpenWindow(600, 400);
  lmo_plot::install();
  const std::filesystem::path file = suite_testing::scratch_path() / "texts.pgf";
  // Pattern 1 is a plain curve, and pattern 2 has a text after X and Y on its data lines. The
  // temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(file) << "# >>>>>>>> PATTERN #: 1\n#  NUMBER OF POINTS : 3\n#   DATA: X Y \n10 100\n20 300\n30 200\n"
                         "# >>>>>>>> PATTERN #: 2\n#  NUMBER OF POINTS : 2\n#            MARKER :      4\n"
                         "#              SIZE :    2.0\n#          RGBCOLOR : RGB(255,  0,  0)\n"
                         "#   DATA: X Y TEXT\n 12.5 150 (1 0 0)\n 25 250 (2 0 0)\n# END OF FILE\n";
  lf::data_file_name = file.string();
  ASSERT_TRUE(lmo_pgf::lecture_fichier_pgf("PGF")) << lp::message;
  lmo_plot::dessin();
  Mouse(Pixel(25.0f, 250.0f), QEvent::MouseButtonRelease);
  // The 2 is the point's place within the text pattern, whose second point lies at 25.
  EXPECT_EQ(st::TextLines(lmo_info::reflection_info_window),
            std::vector<std::string>{"      2      25.0000   (2 0 0)"});
  // The file holds two patterns, so the picked point is copied into pattern 3.
  ASSERT_EQ(lp::nombre_de_points(3), 1);
  EXPECT_EQ(lp::data_file_features(3).title, "selected_point");
  EXPECT_EQ(lp::pattern_features(3).color, 0xFF0000) << "blue, the texts' pattern being red";
  EXPECT_EQ(lp::pattern_features(3).marker, 4);
  // Reading the file changes global flags, which are cleared here so that later tests do not see
  // reflection texts as loaded.
  read_pcr::hkl_texts_loaded = read_pcr::reflection_texts_pattern = false;
  menu_module::hkl_buttons_shown = 0;
  lumeo_commands::installed_commands.clear();
  lumeo_commands::redraw_hook = nullptr;
}

// Over the frame's sides the cursor turns to the resize cursors, and back to the arrow away from them.
TEST_F(LumeoPick, TheCursorTurnsToAResizeCursorOverTheFramesSides) {
  OpenWindow(600, 400);
  AddCurve({10, 20}, {1, 2}, {0, 0, 0.0f, 1, 1});
  lmo_plot::dessin();
  namespace lg = lmo_grad;
  // Starts with no resize cursor shown and the cursor at 0, the value that the first case expects
  // to find unchanged.
  lm::resize_cursor_shown = false, lm::plot_cursor = 0;
  struct Case {
    float x, y;
    int cursor;
  };
  const float mid_x = 0.5f * (lg::frame_left + lg::frame_right), mid_y = 0.5f * (lg::frame_top + lg::frame_bottom);
  // The order matters: the middle of the frame is tried twice, first when there is no resize
  // cursor to undo and the value stays 0, then after one, when the arrow must return. The offset
  // of 0.001 is a fraction of the window, under a pixel here. At the right side's upper end the
  // horizontal cursor wins over the vertical one.
  for (const Case& c : {Case{mid_x, mid_y, 0}, Case{lg::frame_left + 0.001f, mid_y, sk::CursorSizeHorizontal},
                        Case{lg::frame_right - 0.001f, lg::frame_top, sk::CursorSizeHorizontal},
                        Case{mid_x, lg::frame_bottom + 0.001f, sk::CursorSizeVertical},
                        Case{mid_x, mid_y, sk::CursorArrow}, Case{mid_x, lg::frame_top, sk::CursorSizeVertical}}) {
    lm::modif_curseur_type(c.x, c.y);
    EXPECT_EQ(lm::plot_cursor, c.cursor) << c.x << " " << c.y;
  }
}

}  // namespace
