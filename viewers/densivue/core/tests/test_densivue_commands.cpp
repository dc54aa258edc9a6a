// The commands of the plot window: the levels with their sigma bounds, colour
// sets and line styles; the map box and the reset; the toolbar's states as the
// views change; the layer stepping; the mouse on the 3-D views; the isosurface
// level and box.
#include <cmath>

#include "densivue_test_support.h"

namespace {

namespace ds = densivue_state;
namespace dp = densivue_plot;
namespace kt = gui::testing;
using densivue_test::Densivue;
using densivue_test::later;
using densivue_test::write_file;


// The clicks and typing are queued with later before define_levels is called, because they work on
// the dialog that the call opens. The first dialog ends with button 1 and its sigma bounds must
// stick; the second ends with button 2 and the 9 typed into it must be dropped.
TEST_F(Densivue, LevelsGivenInSigmaUnitsAreHeldAsDensityAndShownInSigmaAgain) {
  densivue_test::load_waves();
  const float sigma = ds::density_map.rho_sigma;
  later({[] { kt::ClickCheck(114, 1180); },
         [] {
           kt::TypeText(114, 1089, "1");
           kt::TypeText(114, 1090, "3");
           kt::PressButton(114, 1);
         }});
  dp::define_levels();
  const auto& p = ds::plot_view;
  EXPECT_TRUE(p.levels_user);
  EXPECT_TRUE(p.levels_in_sigma);
  EXPECT_NEAR(p.sigma_level_min, 1 * sigma, 1e-6);
  EXPECT_NEAR(p.sigma_level_max, 3 * sigma, 1e-6);
  // The first level lies one step above the lower bound, not on it: the range of 3 - 1 = 2 sigma
  // is cut into 21 steps, so level_value[0] is 1 + 2/21 = 1.095 sigma.
  EXPECT_NEAR(p.level_value[0], sigma + 2 * sigma / 21, 1e-6) << "the drawing divides the sigma bounds";
  double shown = 0;
  later({[&] {
    shown = std::stod(kt::FieldText(114, 1090));
    kt::TypeText(114, 1090, "9");
    kt::PressButton(114, 2);
  }});
  dp::define_levels();
  EXPECT_NEAR(shown, 3.0, 1e-4) << "in sigma units";
  EXPECT_NEAR(p.sigma_level_max, 3 * sigma, 1e-6) << "Cancel keeps the levels";
}

TEST_F(Densivue, SecondColourSetRecoloursTheLevelsAndStylesAreCollectedLevelByLevel) {
  densivue_test::load_waves();
  auto& p = ds::plot_view;
  p.legends_on = true;
  later({[] { kt::PressButton(114, 1243); },
         [] { kt::ClickCheck(112, 1221); },
         [] { kt::PressButton(112, 1); },
         [] { kt::PressButton(114, 1244); },
         [] {
           // Field 1246 takes the level counted from 1, so 3 here is level_style[2] below; 1245 is
           // its width and check 1249 its line type 3. Button 1 of dialog 117 stores the level and
           // leaves the dialog up for the next one, and the closing button 2 does not undo what
           // was stored.
           kt::SetValue(117, 1246, 3);
           kt::SetValue(117, 1245, 2);
           kt::ClickCheck(117, 1249);
         },
         [] { kt::PressButton(117, 1); },
         [] {
           kt::SetValue(117, 1246, 5);
           kt::ClickCheck(117, 1248);
         },
         [] { kt::PressButton(117, 1); },
         [] { kt::PressButton(117, 2); },
         [] { kt::PressButton(114, 1); }});
  dp::define_levels();
  EXPECT_EQ(p.colour_set, 2);
  EXPECT_EQ(p.level_style[2].line_type, 3);
  EXPECT_EQ(p.level_style[2].width, 2);
  EXPECT_EQ(p.level_style[4].line_type, 2);
  EXPECT_EQ(p.level_style[3].line_type, 0) << "a level not touched keeps its style";
  EXPECT_TRUE(ds::flags.settings_changed) << "by the styles; the second set alone does not set it";
  // The key's swatch of level 1, at the bottom of the key area, in the first colour of set #2.
  const QImage picture = densivue_test::plot_picture();
  // The point is given in fractions of the picture, so it follows the picture's size. It shows the
  // key because legends_on was set above; drawing the key elsewhere needs new fractions here.
  const QColor swatch = picture.pixelColor(static_cast<int>(0.855 * picture.width()), static_cast<int>(0.885 * picture.height()));
  EXPECT_EQ(swatch, QColor(68, 120, 57)) << swatch.name().toStdString();
}

TEST_F(Densivue, MapBoxRebuildsTheDisplayMapAndTheResetReturnsToTheCell) {
  densivue_test::load_waves();
  auto& m = ds::density_map;
  const kt::Responder responder({{.kind = kt::RespondDialog, .button = 1, .fields = {{1071, "0"}, {1074, "0.5"}}}});
  dp::set_map_limits();
  EXPECT_FLOAT_EQ(m.map_limits[1], 0.5f);
  // The box of half a cell is cut into as many steps as the whole cell, 8 along x: 0.5 / 8 =
  // 0.0625. Display point 9 is therefore x = 8 * 0.0625 = 0.5, which is point 5 of the cell's own
  // grid, (5 - 1) / 8.
  EXPECT_FLOAT_EQ(m.map_step[0], 0.0625f);
  EXPECT_FLOAT_EQ(m.rho_ext(9, 2, 3), m.rho(5, 2, 3)) << "x = 0.5 at the end of the box";
  EXPECT_FLOAT_EQ(m.rho_ext(3, 2, 3), m.rho(2, 2, 3)) << "x = 0.125";
  ds::plot_view.layer = {4, 4, 4};
  ds::plot_view.levels_user = true;
  dp::reset_plot_view();
  EXPECT_EQ(m.map_limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(m.map_step[0], 0.125f);
  EXPECT_FLOAT_EQ(m.rho_ext(5, 2, 3), m.rho(5, 2, 3));
  EXPECT_EQ(ds::plot_view.layer, (std::array<int, 3>{1, 1, 1}));
  EXPECT_FALSE(ds::plot_view.levels_user);
}

TEST_F(Densivue, ToolbarFollowsTheViewsAndLayersStayWithinTheMap) {
  densivue_test::load_waves();
  auto& p = ds::plot_view;
  p.view_axis = 1;
  // The grid has 16 points along c and the display map goes on to layer 17, so 40036 at 17 and
  // 40037 at 1 must both leave the layer alone.
  p.layer[2] = 17;
  dp::plot_command(40036);
  EXPECT_EQ(p.layer[2], 17) << "the last layer is the grid count plus one";
  p.layer[2] = 1;
  dp::plot_command(40037);
  EXPECT_EQ(p.layer[2], 1);
  for (int i = 0; i < 3; ++i) dp::plot_command(40034);
  EXPECT_EQ(p.view_axis, 1);
  dp::plot_command(40076);
  EXPECT_FALSE(kt::MenuState(0, 40038).enabled);
  EXPECT_FALSE(kt::MenuState(0, 40030).enabled);
  EXPECT_TRUE(kt::MenuState(0, 40076).checked);
  dp::plot_command(40072);
  EXPECT_EQ(p.view_kind, 1);
  EXPECT_TRUE(kt::MenuState(0, 40030).enabled) << "the pointer is back with the 2-D views";
  EXPECT_FALSE(kt::MenuState(0, 40038).enabled) << "the plane stays greyed until the window opens again";
  EXPECT_TRUE(kt::MenuState(0, 40072).checked);
  EXPECT_FALSE(kt::MenuState(0, 40076).checked);
  dp::leave_plot_window();
  EXPECT_TRUE(kt::MenuState(0, 40008).enabled) << "Output Fourier, once the plot window was left";
  EXPECT_EQ(kt::WindowTitle(0), "Densivue Program");
}

TEST_F(Densivue, MouseTurnsTheSurfaceAndTurnsOrZoomsTheIsosurface) {
  densivue_test::load_waves();
  auto& p = ds::plot_view;
  dp::plot_command(40075);
  p.mouse_button = 1;
  // mouse_x and mouse_y hold the previous pointer position, event.gx and gy the new one. The
  // expected angles include the starting angles, which this test does not set, so a change of
  // those changes the numbers below.
  p.mouse_x = 0, p.mouse_y = 0;
  ds::event.gx = 0.1, ds::event.gy = -0.1;
  dp::plot_mouse_move();
  EXPECT_FLOAT_EQ(p.surface_rotation, -89.0f);
  EXPECT_FLOAT_EQ(p.surface_tilt, 21.75f);
  dp::plot_command(40076);
  ASSERT_GT(p.iso_vertex_count, 0);
  const float x = p.iso_vertices(1, 1), z = p.iso_vertices(3, 1);
  p.mouse_button = 3;
  // Old and new x are made equal, so the drag is purely vertical. The zoom scales the stored
  // vertices themselves, which is why x and z were copied beforehand.
  p.mouse_x = static_cast<float>(ds::event.gx = 0.0);
  p.mouse_y = 0.0f;
  ds::event.gy = 0.5;
  dp::plot_mouse_move();
  EXPECT_FLOAT_EQ(p.iso_vertices(1, 1), 1.05f * x) << "the right button drawn upward zooms in";
  EXPECT_FLOAT_EQ(p.iso_vertices(3, 1), 1.05f * z);
  EXPECT_EQ(p.view_rotation[0], (dp::Point{1, 0, 0})) << "the zoom leaves the rotation";
  p.mouse_button = 1;
  ds::event.gx = 1.0;
  dp::plot_mouse_move();
  EXPECT_NE(p.view_rotation[0], (dp::Point{1, 0, 0})) << "the left button turns the scene and its rotation";
  const int before = p.iso_vertex_count;
  const kt::Responder responder({{.kind = kt::RespondDialog, .button = 1, .fields = {{1256, "0.5"}}}});
  dp::define_levels();
  EXPECT_FLOAT_EQ(p.iso_sigma, 0.5f);
  EXPECT_NE(p.iso_vertex_count, before);
  EXPECT_NE(p.view_rotation[0], (dp::Point{1, 0, 0})) << "a new level keeps the turned orientation";
}

TEST_F(Densivue, IsosurfaceBoxLimitsTheSurfaceToTheRangeAboutItsCentre) {
  densivue_test::load_waves();
  dp::plot_command(40076);
  const int whole = ds::plot_view.iso_vertex_count;
  // In the isosurface view the same command asks for a centre, here 0.5 on the three axes, and a
  // range: 2 is the full width, 1 A to either side. Edges of 4, 5 and 6 A give the half widths
  // 1/4, 1/5 and 1/6 below.
  const kt::Responder responder({{.kind = kt::RespondDialog, .button = 1,
                                  .fields = {{1261, "0.5"}, {1262, "0.5"}, {1263, "0.5"}, {1260, "2"}}}});
  dp::set_map_limits();
  const auto& p = ds::plot_view;
  EXPECT_TRUE(p.iso_limited);
  EXPECT_LT(p.iso_vertex_count, whole);
  // The box is 0.5 +- 1 A along each edge: 0.25 .. 0.75 of a, 0.3 .. 0.7 of b, 0.33 .. 0.67 of c; the
  // cubes walked reach about two grid steps beyond it.
  const std::array<float, 3> half{0.25f, 0.2f, 1.0f / 6}, step{0.125f, 0.125f, 0.0625f};
  for (int v = 1; v <= p.iso_vertex_count; ++v) {
    // The vertices are stored relative to bond_centroid, so it is added back before the conversion
    // to cell fractions. Along c the bound is 1/6 + 2.5 * 0.0625 = 0.323, which lets f run from
    // 0.177 to 0.823.
    const dp::Point f = dp::cart_to_frac({p.iso_vertices(1, v) + p.bond_centroid[0], p.iso_vertices(2, v) + p.bond_centroid[1],
                                          p.iso_vertices(3, v) + p.bond_centroid[2]});
    for (int c = 0; c < 3; ++c) ASSERT_LE(std::abs(f[c] - 0.5f), half[c] + 2.5f * step[c]) << v << " " << c;
  }
  EXPECT_EQ(p.view_rotation[0], (dp::Point{1, 0, 0}));
  dp::reset_plot_view();
  EXPECT_FALSE(p.iso_limited);
  EXPECT_EQ(p.iso_vertex_count, whole);
}

}  // namespace
