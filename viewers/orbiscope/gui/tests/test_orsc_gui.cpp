// The visualizer in-process, offscreen: its commands, views, dialogs and mouse
// driven as a user drives them, through the kit's messages and its event loop.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "gui_testing.h"
#include "latx_string_utilities.h"
#include "orsc_gen.h"
#include "orsc_init.h"
#include "orsc_param.h"
#include "orsc_plot.h"
#include "orsc_resources.h"
#include "suite_testing.h"

namespace {

namespace op = orsc_param;
namespace gt = gui::testing;
using namespace orsc_resources;

// A fixture of the processing tests.
std::string data(const std::string& name) { return std::string(ORSC_PROC_DATA) + "/" + name; }

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before a later command opens it. A file of the same name is replaced.
void write_file(const std::string& name, const std::string& text) {
  std::ofstream(suite_testing::scratch_path() / name) << text;
}

// Hands every message that arrives within a short wait to the visualizer's loop.
void pump(int wait_ms = 60) {
  // The wait starts afresh after each message, so messages posted by a handler are taken in the
  // same call. The loop ends at the first wait of wait_ms that brings nothing.
  gui::MessageRecord msg;
  for (int type; (type = gt::WaitMessageFor(msg, wait_ms)) != gui::MsgNone;) orsc_gen::dispatch_message(type, msg);
}

// The client area of the main window as drawn.
QImage client_picture() {
  // Window 0 is selected first so that the bitmap is taken from it. The picture passes through a
  // PNG file, which is lossless, so the tests may compare colours exactly.
  gui::IGrSelect(gui::DrawWin, 0);
  int bitmap = 0;
  gui::WBitmapGet(bitmap);
  const std::string file = suite_testing::scratch_file("client.png");
  gui::WBitmapSave(bitmap, file);
  gui::WBitmapDestroy(bitmap);
  return QImage(QString::fromStdString(file));
}

// The pixel of the client area at plot units (x, y).
QPoint pixel_of(double x, double y, const QImage& picture) {
  // The plot units are held as left, bottom, right, top, and y is turned over because picture rows
  // count downwards. With units -2, -1, 2, 1 and a picture of 400 by 200, the point (1, 0.5) falls
  // on pixel (300, 50).
  const auto& u = orsc_plot::plot_units;
  return {static_cast<int>(std::floor((x - u[0]) / (u[2] - u[0]) * picture.width())),
          static_cast<int>(std::floor((u[3] - y) / (u[3] - u[1]) * picture.height()))};
}

// The position of slider k of the dynamic-cell dialog.
int slider_position(int k) {
  // The dialog is made the current one because the field call names only the field. It stays
  // selected afterwards. The start value of -99 matches none of the positions the tests expect, so
  // a read that stores nothing shows up as a failure.
  gui::WDialogSelect(DlgDynamicCell);
  int p = -99;
  gui::WDialogGetInteger(slider_field(k), p);
  return p;
}

// Gives each test a running visualizer with the scratch folder as working directory. The variables
// of orsc_param belong to the process, not to this fixture, so a test opens its own input file
// before it relies on them.
class Visualizer : public ::testing::Test {
 protected:
  // The folder is changed before the kit starts, so relative names written by commands, such as
  // the exported pictures, land in the scratch folder. The closing pump lets the messages of the
  // start pass before a test sends its own.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(suite_testing::scratch_path());
    gui::WKitStart();
    orsc_init::main_window();
    orsc_gen::start_event_loop();
    pump();
  }
  // Undoes SetUp in reverse: the event loop ends while the kit still runs, and the working
  // directory comes back last.
  void TearDown() override {
    orsc_gen::end_event_loop();
    gui::WKitShutdown();
    std::filesystem::current_path(previous_);
  }

  // Opens a visualizer file of the scratch folder through the Open command.
  void open(const std::string& name) {
    // The answer has to be in place before the command is sent, because the file dialog asks for
    // it while the command is handled. No pending answer afterwards proves that the dialog did
    // ask. A failed ASSERT here leaves only this helper, and the calling test goes on.
    gt::Responder answers({{.kind = gt::RespondFile, .paths = {suite_testing::scratch_file(name)}}});
    ASSERT_TRUE(gt::TriggerCommand(0, CmdOpen));
    pump();
    ASSERT_EQ(answers.pending(), 0);
    ASSERT_FALSE(op::input_error);
  }

  // Overwriting lets several tests copy the same fixture into one scratch folder without an error.
  void copy(const std::string& name) {
    std::filesystem::copy_file(data(name), suite_testing::scratch_path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  std::filesystem::path previous_;
};

TEST_F(Visualizer, OpeningAFileShowsThePlaneAlongCStarWithTheLatticePointWhereTheFrameGivesIt) {
  copy("pbso4.cfl");
  open("pbso4.cfl");
  EXPECT_TRUE(op::mode_2d);
  EXPECT_EQ(op::view_mode, 3);
  EXPECT_TRUE(gt::MenuState(0, Cmd2d).checked);
  EXPECT_TRUE(gt::MenuState(0, CmdViewC).checked);
  EXPECT_TRUE(gt::MenuState(0, CmdClose).enabled);
  EXPECT_EQ(gt::StatusText(0, 2), "      8.4800      5.3980      6.9580   90.00   90.00   90.00");
  EXPECT_EQ(gt::StatusText(0, 4), "P n m a");
  EXPECT_EQ(gt::ToolbarButtons(0).size(), 13u + 1u + 16u);
  // Without the intensity circles over it, the white dot of (2, 1, 0).
  ASSERT_TRUE(gt::TriggerCommand(0, CmdObserved));
  pump();
  // The command is a toggle, so this makes sure that it switched the circles off and not on; a
  // circle over the spot would spoil the pixel test below.
  ASSERT_FALSE(op::show_observed);
  // Reflections count from 1, so 0 can stand for not found.
  int n210 = 0;
  for (int n = 1; n <= op::plane_refl.nref; ++n)
    if (op::plane_refl.Ref(n).h == latx_math_3d::vec3<int>{2, 1, 0}) n210 = n;
  ASSERT_GT(n210, 0);
  // Row n of plane_xyz belongs to reflection n of plane_refl. The cell has right angles, so a* and
  // b* lie along x and y and (2, 1, 0) falls at 2/8.48 = 0.2358 and 1/5.398 = 0.1853.
  const double x = op::plane_xyz(n210, 1), y = op::plane_xyz(n210, 2);
  EXPECT_NEAR(x, 2.0 / 8.48, 1e-6);
  EXPECT_NEAR(y, 1.0 / 5.398, 1e-6);
  const QImage picture = client_picture();
  // Positions are in 1/angstrom and zoom is in pixels per 1/angstrom, so the product is in plot
  // units.
  const QPoint at = pixel_of(x * op::zoom, y * op::zoom, picture);
  EXPECT_EQ(picture.pixelColor(at), QColor(Qt::white)) << at.x() << " " << at.y();
  // Half a step of a* further on lies midway between (2, 1, 0) and (3, 1, 0), where only the
  // background may show.
  const QPoint between = pixel_of((x + 0.5 / 8.48) * op::zoom, y * op::zoom, picture);
  EXPECT_EQ(picture.pixelColor(between), QColor(Qt::black));
  EXPECT_EQ(latx_string_utilities::trim(orsc_plot::info_text), "L= 0");
}

TEST_F(Visualizer, DirectionsLayersAndTheZoneAxis) {
  copy("pbso4.cfl");
  open("pbso4.cfl");
  ASSERT_TRUE(gt::TriggerCommand(0, CmdViewA));
  pump();
  EXPECT_EQ(op::view_mode, 1);
  EXPECT_TRUE(gt::MenuState(0, CmdViewA).checked);
  EXPECT_FALSE(gt::MenuState(0, CmdViewC).checked);
  // Row 2 of layer_limits holds the highest layer and column 1 belongs to the a* view. Three steps
  // more than that are sent, so a missing stop would carry the layer past the limit.
  const int high = op::layer_limits(2, 1);
  for (int i = 0; i < high + 3; ++i) ASSERT_TRUE(gt::TriggerCommand(0, CmdUp));
  pump();
  EXPECT_EQ(op::layer(1), high) << "Up stops at the highest layer of the reflections";
  gt::Responder answers({{.kind = gt::RespondDialog, .button = 1, .fields = {{FieldZoneUvw, "1 1 0"}}}});
  ASSERT_TRUE(gt::TriggerCommand(0, CmdViewUser));
  pump();
  EXPECT_EQ(op::view_mode, 4);
  EXPECT_EQ(op::zone_uvw, (latx_math_3d::vec3<int>{1, 1, 0}));
  EXPECT_EQ(latx_string_utilities::trim(orsc_plot::info_text), "View [uvw]= 1   1   0");
  // A reflection lies in the zone [uvw] when hu + kv + lw = 0, which for [1 1 0] leaves h + k = 0
  // and l free.
  for (int n = 1; n <= op::plane_refl.nref; ++n) {
    const auto& h = op::plane_refl.Ref(n).h;
    EXPECT_EQ(h[0] + h[1], 0) << "the plane of [110] holds (h -h l)";
  }
}

TEST_F(Visualizer, TheCubicASliderMovesBAndCAndRedraws) {
  write_file("cubic.cfl", "TITLE cubic\nCELL 4 4 4 90 90 90\nSPGR P m -3 m\nD_MIN 1.0\n");
  open("cubic.cfl");
  ASSERT_TRUE(gt::TriggerCommand(0, Cmd3d));
  pump();
  ASSERT_TRUE(op::mode_3d);
  ASSERT_TRUE(gt::TriggerCommand(0, CmdDynamicCell));
  pump();
  ASSERT_TRUE(gt::DialogShown(DlgDynamicCell));
  // In a cubic cell b and c are tied to a, so their sliders and value fields take no input of
  // their own and only follow.
  EXPECT_EQ(gt::FieldState(DlgDynamicCell, slider_field(1)), gui::FieldDisabled);
  EXPECT_EQ(gt::FieldState(DlgDynamicCell, value_field(2)), gui::FieldReadOnly);
  const QImage before = client_picture();
  // The slider is a change in percent of the reference length: 20 makes 4 x 1.20 = 4.8 angstrom.
  ASSERT_TRUE(gt::SetValue(DlgDynamicCell, slider_field(0), 20));
  pump();
  EXPECT_NEAR(op::cells(1).lengths[0], 4.8f, 1e-4f);
  EXPECT_NEAR(op::cells(1).lengths[1], 4.8f, 1e-4f);
  EXPECT_NEAR(op::cells(1).lengths[2], 4.8f, 1e-4f);
  EXPECT_EQ(slider_position(1), 20);
  EXPECT_EQ(slider_position(2), 20);
  // The indices are component, origin or axis, and cell: this is the x component of a* of cell 1,
  // 1/4.8 = 0.2083. It shows that the reciprocal axes are rebuilt along with the direct cell.
  EXPECT_NEAR(op::reciprocal_axes(1, 2, 1), 1.0f / 4.8f, 1e-5f);
  EXPECT_NE(client_picture(), before) << "the view follows the cell";
  // Fine: the slider back at 0, the labels of a at 10%.
  ASSERT_TRUE(gt::ClickCheck(DlgDynamicCell, fine_box(0)));
  pump();
  const auto* label = qobject_cast<QLabel*>(gt::FieldWidget(DlgDynamicCell, left_label(0)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), "-10%");
  EXPECT_EQ(slider_position(0), 0);
  // In the fine range the full slider stands for 10%, so 50 is 5%. The reference is now the 4.8
  // reached before, not the 4 of the file, which gives 4.8 x 1.05 = 5.04.
  ASSERT_TRUE(gt::SetValue(DlgDynamicCell, slider_field(0), 50));
  pump();
  EXPECT_NEAR(op::cells(1).lengths[0], 4.8f * 1.05f, 1e-4f);
  ASSERT_TRUE(gt::PressButton(DlgDynamicCell, 2));
  pump();
  EXPECT_FALSE(gt::DialogShown(DlgDynamicCell));
}

TEST_F(Visualizer, AHexagonalCellKeepsItsTiesWhateverTheFieldsShow) {
  write_file("hex.cfl", "CELL 3 3 5 90 90 120\nSPGR P 6/m m m\n");
  open("hex.cfl");
  ASSERT_TRUE(gt::TriggerCommand(0, CmdDynamicCell));
  pump();
  EXPECT_EQ(gt::FieldState(DlgDynamicCell, value_field(5)), gui::FieldReadOnly);
  gui::WDialogSelect(DlgDynamicCell);
  gui::WDialogPutReal(value_field(5), 100.0);  // what the field shows, not what the cell takes
  // Moving c makes the dialog rebuild the cell, 5 x 0.90 = 4.5. Gamma must then come from the
  // hexagonal tie, 120, and not from the 100 just put into its field.
  ASSERT_TRUE(gt::SetValue(DlgDynamicCell, slider_field(2), -10));
  pump();
  EXPECT_NEAR(op::cells(1).lengths[2], 4.5f, 1e-4f);
  EXPECT_FLOAT_EQ(op::cells(1).angles[2], 120.0f);
  EXPECT_FLOAT_EQ(op::cells(1).lengths[1], op::cells(1).lengths[0]);
  EXPECT_EQ(gt::FieldState(DlgDynamicCell, slider_field(1)), gui::FieldDisabled);
  EXPECT_EQ(gt::FieldState(DlgDynamicCell, slider_field(2)), gui::FieldEnabled);
}

TEST_F(Visualizer, HoveringAReflectionShowsItsIndices) {
  write_file("cubic.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\n");
  open("cubic.cfl");
  // The spot (1, -1, 0) lies at 0.25 and -0.25 times zoom. The pointer is 3 units left of it and 4
  // above, 5 pixels away, so the search has to accept a near miss. The handler runs within the
  // call, so no pump is needed.
  orsc_gen::dispatch_message(gui::MsgMouseMove, {.win = 0, .gx = 0.25 * op::zoom - 3.0, .gy = -0.25 * op::zoom + 4.0});
  EXPECT_EQ(gt::StatusText(0, 6), "1  -1  0");
  EXPECT_EQ(orsc_gen::hover_hkl, (latx_math_3d::vec3<int>{1, -1, 0}));
}

TEST_F(Visualizer, APickedReflectionOpensTheContourWindowOfItsSection) {
  // A grid of 9 by 9 points, 81 in all, with h from 0.6 to 1.4 and k from -0.4 to 0.4. The
  // intensity falls from 100 at (1, 0, 0) to 100 exp(-8) = 0.034 at the corners.
  std::string points;
  for (int i = -4; i <= 4; ++i)
    for (int j = -4; j <= 4; ++j)
      points += std::to_string(1 + 0.1 * i) + " " + std::to_string(0.1 * j) + " 0.0 " +
                std::to_string(100.0 * std::exp(-(i * i + j * j) / 4.0)) + "\n";
  write_file("peak.obs", points);
  write_file("peak.cfl", "TITLE a peak\nCELL 4 4 4 90 90 90\nSPGR P 1\nREFFIL peak.obs\n");
  open("peak.cfl");
  ASSERT_EQ(op::n_file_points, 81);
  const double gx = 0.25 * op::zoom, gy = 0.0;
  // The press is a little off the spot, as a hand would place it. The same record is sent twice:
  // value1 of 1 picks the reflection, value1 of 3 then opens the window for the one picked.
  gui::MessageRecord press{.win = 0, .value1 = 1, .gx = gx + 2.0, .gy = gy - 1.0};
  orsc_gen::dispatch_message(gui::MsgMouseDown, press);
  EXPECT_EQ(orsc_gen::picked_hkl, (latx_math_3d::vec3<int>{1, 0, 0}));
  press.value1 = 3;
  orsc_gen::dispatch_message(gui::MsgMouseDown, press);
  pump();
  // The handle is -1 while the window is closed, and the calls below need a real window.
  ASSERT_GE(op::contour_handle, 1);
  EXPECT_EQ(gt::WindowTitle(op::contour_handle), "HKL 1  0  0");
  const QImage contour = gt::GrabWindow(op::contour_handle);
  int coloured = 0;
  for (int y = 0; y < contour.height(); ++y)
    for (int x = 0; x < contour.width(); ++x) coloured += contour.pixelColor(x, y) != QColor(Qt::black);
  EXPECT_GT(coloured, 200);
  // Ten contour levels spread evenly inside the section's intensities, graded from the blue of set
  // 1 at the lowest to the green of set 2 at the highest. On the peak 100 exp(-r^2/4), r in steps
  // of 0.1 along h and k, level L lies on the circle r = 2 sqrt(ln(100/L)); the plot area (0.05
  // to 0.95 of the 400-pixel window over 0.8 along each index) draws one step 45 pixels long.
  const QPointF centre(contour.width() / 2.0, contour.height() / 2.0);
  // Ten levels inside the range make eleven gaps, so no level falls on the minimum or the maximum.
  // The spacing is 9.088, which puts level 1 at 9.12 and level 10 at 90.91.
  const double lowest = 100.0 * std::exp(-8.0), spacing = (100.0 - lowest) / 11.0;
  // Starts wider than the contours so that there is a value to compare with; from then on it holds
  // the radius of the level before.
  double previous = contour.width();
  // A pixel of level k has green and blue in the ratio of (k - 1)/9 to 1 - (k - 1)/9, whatever part
  // of it the line covers.
  for (int level = 1; level <= 10; ++level) {
    // Neighbouring levels differ by 1/9 = 0.111 in this ratio, more than twice the tolerance of
    // 0.04 used below, so a pixel cannot count for two levels.
    const double t = (level - 1) / 9.0;
    std::vector<double> radii;
    for (int y = 0; y < contour.height(); ++y)
      for (int x = 0; x < contour.width(); ++x) {
        const QColor c = contour.pixelColor(x, y);
        const int ink = c.green() + c.blue();
        // Red must be absent, which leaves out white and grey drawing. The ink limit drops faint
        // edge pixels, whose ratio is coarse through rounding, and being tested first it also
        // keeps black pixels out of the division.
        if (c.red() == 0 && ink > 120 && std::abs(c.green() / double(ink) - t) < 0.04)
          radii.push_back(std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()));
      }
    // Also guards the median below, which needs a list that is not empty.
    ASSERT_GT(radii.size(), 20u) << "level " << level;
    // The median is used because a few stray pixels of the same hue hardly move it, as they would
    // a mean.
    std::nth_element(radii.begin(), radii.begin() + radii.size() / 2, radii.end());
    const double radius = radii[radii.size() / 2];
    // 45 pixels to a step times the radius in steps. Level 1 comes to about 139 pixels and level 6
    // to 70, both over the limit of 67.5 below, while level 7 comes to 60. Levels 1 to 6 are thus
    // checked by size and 7 to 10 only by order.
    const double expected = 45.0 * 2.0 * std::sqrt(std::log(100.0 / (lowest + level * spacing)));
    // Within a step and a half of the top the gridding, which averages the points a step around a
    // node, flattens the peak: those levels lie nearer the middle, inside the level below them.
    if (expected > 1.5 * 45.0) { EXPECT_NEAR(radius, expected, 0.1 * expected + 3.0) << "level " << level; }
    else EXPECT_LT(radius, previous) << "level " << level;
    previous = radius;
  }
  // Dragging turns the surface: to the right the azimuth goes down from 0 by the left, and up by the right.
  // The pointer passes over another reflection on its way to the contour window: the surface
  // turned is still the one shown.
  orsc_gen::dispatch_message(gui::MsgMouseMove, {.win = 0, .gx = 0.0, .gy = 0.25 * op::zoom});
  EXPECT_EQ(orsc_gen::hover_hkl, (latx_math_3d::vec3<int>{0, 1, 0}));
  orsc_gen::dispatch_message(gui::MsgMouseDown, {.win = op::contour_handle, .value1 = 1, .gx = 0.5, .gy = 0.5});
  // The pointer goes 0.1 to the left and 0.4 up from the press. Azimuth changes from 0 to -2 and
  // elevation from 22.5 to 24.5, so both change by 2 although the distances differ.
  orsc_gen::dispatch_message(gui::MsgMouseMove, {.win = op::contour_handle, .gx = 0.4, .gy = 0.9});
  EXPECT_FLOAT_EQ(op::contour_azim, -2.0f);
  EXPECT_FLOAT_EQ(op::contour_elev, 24.5f);
  pump();
  EXPECT_EQ(gt::WindowTitle(op::contour_handle), "HKL 1  0  0");
  orsc_gen::dispatch_message(gui::MsgMouseUp, {.win = op::contour_handle, .value1 = 1});
  EXPECT_FALSE(op::dragging);
  // The request travels as a message, so the window is gone and the handle back at -1 only after
  // the pump.
  gt::RequestClose(op::contour_handle);
  pump();
  EXPECT_EQ(op::contour_handle, -1);
}

TEST_F(Visualizer, TurningTheThreeDViewByTheMouse) {
  write_file("cubic.cfl", "CELL 4 4 4 90 90 90\nSPGR P m -3 m\nHKLFIL list.hkl\n");
  write_file("list.hkl", "1 0 0 100 1\n0 1 0 50 1\n0 0 1 20 1\n");
  open("cubic.cfl");
  ASSERT_TRUE(gt::TriggerCommand(0, Cmd3d));
  pump();
  ASSERT_TRUE(op::show_observed);
  // Column 3 of points_3d is z. The turn about y exchanges x and z, so this is the value that has
  // to change.
  const float y_before = op::points_3d(1, 3);
  // The window is 900 pixels wide where the screen has room for it, else as wide as the screen lets it.
  gui::WindowSelect(0);
  const int width = gui::WindowQuery(gui::WindowWidth);
  EXPECT_EQ(width, std::min(900, gt::WindowWidget(0)->screen()->availableGeometry().width() - 8));
  // An even width makes width / 2 exactly half, and so the turn exactly 90 degrees.
  ASSERT_EQ(width % 2, 0);
  orsc_gen::dispatch_message(gui::MsgMouseDown, {.win = 0, .value1 = 1, .value3 = 100, .value4 = 100});
  // Here the drag is given in window pixels, in value3 and value4, and not in plot units as in the
  // contour window. After the turn the spot, 1/4 = 0.25 from the origin, has its whole length
  // along z.
  orsc_gen::dispatch_message(gui::MsgMouseMove, {.win = 0, .value2 = 4, .value3 = 100 + width / 2, .value4 = 100});
  EXPECT_NEAR(op::points_3d(1, 1), 0.0f, 1e-5f) << "half the width to the right turns by 90 degrees about y";
  EXPECT_NEAR(std::abs(op::points_3d(1, 3)), 0.25f, 1e-5f);
  EXPECT_NE(op::points_3d(1, 3), y_before);
  orsc_gen::dispatch_message(gui::MsgMouseUp, {.win = 0, .value1 = 1});
  EXPECT_FALSE(op::dragging);
}

TEST_F(Visualizer, ExportWritesPostScriptAndTheMetafileCommandOffersPdfAndSvg) {
  copy("pbso4.cfl");
  open("pbso4.cfl");
  ASSERT_TRUE(gt::TriggerCommand(0, CmdExportPs));
  pump();
  // PostScript files begin with these characters. The output takes the name of the input file with
  // a new extension and goes to the working directory.
  EXPECT_EQ(suite_testing::read_file("pbso4.ps").substr(0, 4), "%!PS");
  // The dialog loaded beforehand with PDF chosen, as a user chooses it.
  gui::WDialogLoad(DlgExport);
  gui::WDialogPutRadioButton(RadioExportPdf);
  // The answer only presses button 1 and sets no field, so the PDF choice made above is what the
  // command reads.
  gt::Responder answers({{.kind = gt::RespondDialog, .button = 1}});
  ASSERT_TRUE(gt::TriggerCommand(0, CmdExportMetafile));
  pump();
  EXPECT_EQ(suite_testing::read_file("pbso4.pdf").substr(0, 4), "%PDF");
  ASSERT_EQ(answers.seen().size(), 1u);
}

TEST_F(Visualizer, CloseReturnsToTheStateOfTheStart) {
  copy("pbso4.cfl");
  open("pbso4.cfl");
  ASSERT_TRUE(gt::TriggerCommand(0, CmdClose));
  pump();
  EXPECT_FALSE(op::mode_2d);
  EXPECT_FALSE(op::mode_3d);
  EXPECT_FLOAT_EQ(op::d_min, 1.0f);
  EXPECT_EQ(op::n_resolution_circles, 0);
  // The last slot is looked at as well as the count, since -1 is what marks a slot as free.
  EXPECT_FLOAT_EQ(op::resolution_circles[9].d, -1.0f);
  EXPECT_FALSE(gt::MenuState(0, CmdClose).enabled);
  EXPECT_FALSE(gt::MenuState(0, Cmd2d).enabled);
  EXPECT_EQ(gt::StatusText(0, 4), "");
  EXPECT_EQ(gt::StatusText(0, 1), "Cell Parameters:");
}

TEST_F(Visualizer, CellSpaceGroupResolutionAndLimitsDialogs) {
  copy("pbso4.cfl");
  open("pbso4.cfl");
  {
    // Five numbers where six are needed: the first answer fills the cell dialog, the second
    // dismisses the message box that follows. The cell must then still be that of the file.
    gt::Responder answers({{.kind = gt::RespondDialog, .button = 1, .fields = {{FieldCell1, "5 6 7 90 90"}}},
                           {.kind = gt::RespondBox}});
    EXPECT_FALSE(orsc_plot::dialog_cell());
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[1].text, "6 real numbers should be given for the cell parameters");
    EXPECT_FLOAT_EQ(op::cells(1).lengths[0], 8.48f);
  }
  {
    gt::Responder answers({{.kind = gt::RespondDialog, .button = 1, .fields = {{FieldCell1, "5 6 7 90 100 90"}}}});
    orsc_plot::dialog_cell();
    EXPECT_FLOAT_EQ(op::cells(1).angles[1], 100.0f);
    EXPECT_EQ(gt::StatusText(0, 2), "      5.0000      6.0000      7.0000   90.00  100.00   90.00");
  }
  {
    gt::Responder answers({{.kind = gt::RespondDialog, .button = 1, .fields = {{FieldSpaceGroup, "No such group"}}},
                           {.kind = gt::RespondBox}});
    orsc_plot::dialog_spacegroup();
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(gt::StatusText(0, 4), "P n m a") << "a group refused leaves the old one";
  }
  {
    // The limits follow from the resolution as plus and minus 1/d_min, here 1/0.5 = 2.
    gt::Responder answers({{.kind = gt::RespondDialog, .button = 1, .fields = {{FieldDmin, "0.5"}}}});
    EXPECT_FALSE(orsc_plot::dialog_dmin());
    EXPECT_FLOAT_EQ(op::d_min, 0.5f);
    EXPECT_FLOAT_EQ(op::xyz_limits(2, 1), -2.0f);
  }
  {
    gt::Responder answers({{.kind = gt::RespondDialog, .button = 1, .fields = {{FieldDmin, "0"}}}, {.kind = gt::RespondBox}});
    orsc_plot::dialog_dmin();
    EXPECT_FLOAT_EQ(op::d_min, 0.5f) << "a d_min of 0 is refused";
  }
  {
    // Button 2 leaves the dialog without accepting it, and the function reports that by returning
    // true.
    gt::Responder answers({{.kind = gt::RespondDialog, .button = 2}});
    EXPECT_TRUE(orsc_plot::dialog_limits_xyz());
  }
  gui::WDialogLoad(DlgLimitsXyz);
  gui::WDialogPutCheckBox(BoxDefaultLimits, 1);
  // Set directly, without the dialog, so that the limits are still those of 0.5. Accepting the
  // default limits must work them out anew: 1/0.8 = 1.25.
  op::d_min = 0.8f;
  {
    gt::Responder answers({{.kind = gt::RespondDialog, .button = 1}});
    EXPECT_FALSE(orsc_plot::dialog_limits_xyz());
    EXPECT_FLOAT_EQ(op::xyz_limits(3, 2), 1.25f);
    EXPECT_FLOAT_EQ(op::xyz_limits(1, 1), -1.25f);
  }
}

TEST_F(Visualizer, ResolutionCirclesArePackedFromTheSlotsInUse) {
  copy("pbso4.cfl");
  open("pbso4.cfl");
  // The dialog call below returns only once the dialog is closed, so the user's actions are queued
  // beforehand and run inside its event loop. The second timer lets the edits settle before button
  // 1 is pressed.
  QTimer::singleShot(50, [] {
    gt::ToggleCell(DlgCircles, GridCircles, 2, 2);   // slot 2
    gt::EditCell(DlgCircles, GridCircles, 3, 2, "2.5");
    gt::ToggleCell(DlgCircles, GridCircles, 7, 2);   // slot 7
    gt::EditCell(DlgCircles, GridCircles, 8, 2, "1.8");
    QTimer::singleShot(50, [] { gt::PressButton(DlgCircles, 1); });
  });
  orsc_plot::dialog_resolution_circles();
  ASSERT_EQ(op::n_resolution_circles, 2);
  EXPECT_FLOAT_EQ(op::resolution_circles[0].d, 2.5f);
  // Slots 2 and 7 move to indices 0 and 1 and bring their own colours with them; taking the
  // colours by the new index would give those of slots 1 and 2.
  EXPECT_EQ(op::resolution_circles[0].colour, 128 * 256 + 255 * 65536) << "the colour of slot 2";
  EXPECT_FLOAT_EQ(op::resolution_circles[1].d, 1.8f);
  EXPECT_EQ(op::resolution_circles[1].colour, 255) << "the colour of slot 7";
  ASSERT_TRUE(gt::TriggerCommand(0, CmdCirclesOnOff));
  pump();
  EXPECT_TRUE(op::show_resolution_circles);
}

TEST_F(Visualizer, ReciprocalCellsAndEdPlanesDialogs) {
  // Three planes of the 6 x 5 x 4 cell that share a* = 1/6: with b* = 1/5 at tilt 0, with c* = 1/4
  // at tilt 90, and with b* + c*, of length sqrt(0.2^2 + 0.25^2) = 0.320156 at tilt atan(0.25/0.2)
  // = 51.34 degrees.
  write_file("planes.ed", "reciprocal_bases\n0.166667 0.2 90 0\n0.166667 0.25 90 90\n0.166667 0.320156 90 51.3402\n");
  write_file("ed.cfl", "CELL 6 5 4 90 90 90\nCELL 6 6 6 90 90 90\nSPGR P m m m\nD_MIN 0.8\nELDFIL planes.ed\n");
  open("ed.cfl");
  ASSERT_TRUE(op::mode_3d);
  ASSERT_EQ(op::n_cells, 2);
  ASSERT_TRUE(gt::TriggerCommand(0, CmdRecipCell));
  pump();
  ASSERT_TRUE(gt::DialogShown(DlgRecipCells));
  EXPECT_TRUE(op::plot_cells[0]);
  ASSERT_TRUE(gt::ToggleCell(DlgRecipCells, GridPlotCells, 2, 1));
  // The file gives two cells, so the tick for cell 3 must have no effect. plot_cells counts from
  // 0, the grid from 1.
  ASSERT_TRUE(gt::ToggleCell(DlgRecipCells, GridPlotCells, 3, 1));
  pump();
  EXPECT_TRUE(op::plot_cells[1]);
  EXPECT_FALSE(op::plot_cells[2]) << "only the cells in use are read";
  ASSERT_TRUE(gt::EditCell(DlgRecipCells, GridCellRanges, 3, 4, "3"));
  pump();
  // The indices are last, axis c, cell 2; the value was 1 before the edit.
  EXPECT_EQ(op::cell_ranges(2, 3, 2), 3);
  ASSERT_TRUE(gt::PressButton(DlgRecipCells, ButtonExit));
  pump();
  EXPECT_FALSE(op::cells_dialog_open);
  EXPECT_FALSE(gt::MenuState(0, CmdRecipCell).checked);

  ASSERT_TRUE(gt::TriggerCommand(0, CmdEdAngles));
  pump();
  ASSERT_TRUE(gt::DialogShown(DlgEdAngles));
  EXPECT_EQ(gt::CellText(DlgEdAngles, GridEdPlanes, 2, 1), "  0.1667  0.2000   90.00");
  gui::WDialogSelect(DlgEdAngles);
  // The plane number is set first because the check box below acts on the number shown at the
  // moment it is clicked.
  gui::WDialogPutInteger(SpinPlaneNumber, 2);
  ASSERT_TRUE(gt::ClickCheck(DlgEdAngles, BoxUncheckAllExcept));
  pump();
  EXPECT_FALSE(op::ed_planes(1).selected);
  EXPECT_TRUE(op::ed_planes(2).selected);
  EXPECT_FALSE(op::ed_planes(3).selected);
  ASSERT_TRUE(gt::ClickCheck(DlgEdAngles, BoxCheckAll));
  pump();
  EXPECT_TRUE(op::ed_planes(1).selected && op::ed_planes(3).selected);
  EXPECT_EQ(gt::FieldChecked(DlgEdAngles, BoxUncheckAllExcept), 0);
  ASSERT_TRUE(gt::PressButton(DlgEdAngles, ButtonCalculateCell));
  pump();
  EXPECT_EQ(gt::CellText(DlgEdAngles, GridEdPlanes, 6, 1).substr(0, 1), "[");
  EXPECT_NE(gt::CellText(DlgEdAngles, GridEdPlanes, 5, 2), "");
}

TEST(Settings, ALongWorkingDirectoryComesBackWhole) {
  const std::filesystem::path home = suite_testing::scratch_path();
  // The two folder names alone take 73 characters, before the scratch path and the separators are
  // added.
  const std::filesystem::path deep = home / "a-folder-whose-name-is-long-enough" / "to-pass-the-eighty-characters-of-a-line";
  std::filesystem::create_directories(deep);
  // Copied into a string because the later setenv may invalidate the pointer getenv returned. HOME
  // is redirected so that the settings are written under the scratch folder and not in the user's
  // own.
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(deep);
  orsc_init::save_settings_orsc();
  const std::string written = suite_testing::read_file(home / ".qvs" / "orsc.set");
  EXPECT_EQ(written, "! Last Working Directory \n  LastDirectory = " + deep.string() + "\n   \n");
  // Moves away from the saved folder first; otherwise the check after loading would hold even if
  // nothing were read.
  std::filesystem::current_path(home);
  orsc_init::load_settings_orsc();
  EXPECT_EQ(std::filesystem::current_path(), deep);
  // A file as a person might write it: a comment, a blank line, the key in lower case and no
  // spaces around the equals sign.
  std::ofstream(home / ".qvs" / "orsc.set") << "! comment\n\nlastdirectory=" << home.string() << "\n";
  orsc_init::load_settings_orsc();
  EXPECT_EQ(std::filesystem::current_path(), home);
  std::filesystem::current_path(previous);
  setenv("HOME", old_home.c_str(), 1);
}

// On a screen of 1366 by 768 the main window and every dialog lie on the screen with all their
// fields in view.
TEST(VisualizerScreen, TheWindowAndEveryDialogFitASmallScreen) {
  const suite_testing::in_scratch_dir here;
  // The small screen is set up before the kit starts, so the windows are created and sized against
  // it. Being a local object it outlives the shutdown at the end of the test.
  const gt::SmallScreen screen;
  gui::WKitStart();
  orsc_init::main_window();
  orsc_gen::start_event_loop();
  pump();
  const gt::ScreenFit window = gt::WindowFit(0);
  EXPECT_TRUE(window.on_screen) << window.size.width() << " x " << window.size.height();
  EXPECT_FALSE(window.scrolls);
  // The fits come from the register of dialogs, so the test names no dialog itself and the output
  // tells which one failed.
  for (const auto& [dialog, fit] : gt::RegisteredDialogFits()) {
    EXPECT_TRUE(fit.on_screen) << dialog << ": " << fit.size.width() << " x " << fit.size.height();
    EXPECT_FALSE(fit.scrolls) << dialog;
  }
  orsc_gen::end_event_loop();
  gui::WKitShutdown();
}

}  // namespace
