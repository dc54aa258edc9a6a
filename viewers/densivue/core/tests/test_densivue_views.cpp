// The plot window's views of a loaded map: sections equal to the slices of
// the display map and their ASCII export, the filled contours at the lead atom
// of PbSO4, the isosurface around the atoms above its level, the labels of the
// status bar, the plane through three points, the added layers, the pointer
// read-out and the hard copies.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "densivue_plot_internal.h"
#include "densivue_test_support.h"
#include "runtime_format.h"

namespace {

namespace ds = densivue_state;
namespace dp = densivue_plot;
namespace kt = gui::testing;
using densivue_test::Densivue;
using densivue_test::write_file;


// The display map is compared with the section for three view axes in turn, and the ASCII file is
// then read back against that same section, so an error in the slice and one in the export show up
// separately.
TEST_F(Densivue, SectionOfALayerIsItsSliceOfTheMapAndExportsAsItStands) {
  densivue_test::load_waves();
  const auto& ext = ds::density_map.rho_ext;
  for (const int axis : {1, 2, 3}) {
    ds::plot_view.view_axis = axis;
    // The entries belong to x, y and z and not to the view axes: view axis 1 shows z layer 7, view
    // axis 2 shows x layer 3 and view axis 3 shows y layer 5.
    ds::plot_view.layer = {3, 5, 7};
    dp::draw_map_section();
    const auto& s = ds::plot_view.section;
    double worst = 0;
    for (int i = 1; i <= s.extent(1); ++i)
      for (int j = 1; j <= s.extent(2); ++j) {
        // The section's two indices follow the cell axes in cyclic order: (x, y) for view axis 1,
        // (y, z) for 2 and (z, x) for 3. That is why i and j change places in the last case.
        const float slice = axis == 1 ? ext(i, j, 7) : axis == 2 ? ext(3, i, j) : ext(j, 5, i);
        worst = std::max(worst, double(std::abs(s(i, j) - slice)));
      }
    // Exact zero is meant: the section has to hold the map's own floats, with no interpolation or
    // scaling between.
    EXPECT_EQ(worst, 0.0) << "view axis " << axis;
    ds::job.ascii_file = latx_string_utilities::fit_width("layer.asc", 150);
    densivue_maps::write_ascii_map();
    std::ifstream in("layer.asc");
    std::string title, cell, line;
    std::getline(in, title);
    std::getline(in, cell);
    EXPECT_EQ(title.size(), 80u);
    EXPECT_EQ(cell, "CELL      4.00000     5.00000     6.00000    90.00000    90.00000    90.00000");
    int points = 0;
    double export_worst = 0;
    // The second index must run fastest here, since the lines are read in the order in which the
    // export wrote them.
    for (int i = 1; i <= s.extent(1); ++i)
      for (int j = 1; j <= s.extent(2); ++j) {
        std::getline(in, line);
        ASSERT_EQ(line.size(), 38u) << line;
        std::istringstream words(line);
        double across = 0, up = 0, density = 0;
        words >> across >> up >> density;
        // Coordinates are held to 5e-5, half a unit of a fourth decimal. The first point, i = 1,
        // lies at the section's minimum itself, hence the i - 1.
        EXPECT_NEAR(across, ds::plot_view.section_h_min + (i - 1) * ds::plot_view.section_h_step, 5e-5);
        EXPECT_NEAR(up, ds::plot_view.section_v_min + (j - 1) * ds::plot_view.section_v_step, 5e-5);
        export_worst = std::max(export_worst, std::abs(density - s(i, j)));
        ++points;
      }
    // Rounding to three decimals moves a value by at most 0.0005; the extra 1e-7 leaves room for
    // floating-point error at exactly that limit.
    EXPECT_LE(export_worst, 0.0005 + 1e-7) << "three decimals";
    EXPECT_EQ(points, s.extent(1) * s.extent(2));
    // One more read has to fail, so the file ends with the last point and has no trailing line.
    EXPECT_FALSE(std::getline(in, line));
  }
}

TEST_F(Densivue, FilledContoursPutTheHighestBandOnTheLeadAtomOfLeadSulphate) {
  ASSERT_TRUE(densivue_test::load_pbso4());
  dp::open_plot_window();
  // The layer of z nearest to the lead at z = 0.167 on a grid of 32 along c.
  ds::plot_view.layer[2] = 1 + static_cast<int>(std::lround(0.167 * ds::job.grid[2]));
  // The layer has to be chosen before this command draws. With 32 divisions, 0.167 * 32 = 5.34
  // rounds to 5, which gives layer 6 at z = 5/32.
  ASSERT_TRUE(dp::plot_command(40074));
  const QImage picture = densivue_test::plot_picture();
  ASSERT_FALSE(picture.isNull());
  const auto& d = dp::internal::drawing;
  // Turns plot coordinates into a pixel: first the share of the units range, then the place within
  // the drawing area, which is held as fractions of the window. The area counts upwards while
  // image rows count downwards, hence 1 - fy.
  const auto pixel_of = [&](double x, double y) {
    const double fx = d.area[0] + (x - d.units[0]) / (d.units[2] - d.units[0]) * (d.area[2] - d.area[0]);
    const double fy = d.area[1] + (y - d.units[1]) / (d.units[3] - d.units[1]) * (d.area[3] - d.area[1]);
    return QPoint(static_cast<int>(fx * picture.width()), static_cast<int>((1 - fy) * picture.height()));
  };
  // The band of the section's largest value: above the highest level below it.
  const auto& s = ds::plot_view.section;
  const float top = *std::max_element(s.begin(), s.end());
  // Counts the levels passed by the largest value, which needs the levels in ascending order. A
  // value above three levels and not above the fourth gives band 3.
  int band = 0;
  while (band < ds::plot_view.n_levels && top > ds::plot_view.level_value[band]) ++band;
  // A value above the last level would give n_levels, one past the last band, so it is brought
  // back to n_levels - 1. The result is used as a row of set_1, so there must be between 1 and 20
  // levels.
  band = std::min(band, ds::plot_view.n_levels - 1);
  const int set_1[20][3] = {{128, 255, 255}, {55, 255, 255}, {0, 255, 255},   {181, 218, 255}, {77, 166, 255},
                            {6, 131, 255},   {153, 153, 255}, {94, 94, 255},  {0, 0, 249},     {0, 0, 170},
                            {231, 81, 16},   {241, 107, 50},  {255, 128, 0},  {255, 152, 49},  {230, 169, 9},
                            {247, 189, 36},  {249, 205, 89},  {206, 191, 2},  {251, 232, 2},   {254, 240, 73}};
  const QColor expected(set_1[band][0], set_1[band][1], set_1[band][2]);
  // The lead atom at (0.188, 0.25, 0.167), the one atom of the layer near z = 0.156.
  const QColor seen = picture.pixelColor(pixel_of(0.1882, 0.25));
  EXPECT_EQ(seen, expected) << seen.name().toStdString() << " band " << band;
  const QColor outside = picture.pixelColor(pixel_of(0.5, 0.5));
  EXPECT_NE(outside, expected) << "a point between the atoms lies in a lower band";
}

TEST_F(Densivue, IsosurfaceEnclosesTheAtomsAboveItsLevel) {
  ASSERT_TRUE(densivue_test::load_pbso4());
  dp::open_plot_window();
  ASSERT_TRUE(dp::plot_command(40076));
  const auto& p = ds::plot_view;
  ASSERT_EQ(p.view_kind, 4);
  ASSERT_GT(p.iso_vertex_count, 100);
  // The isosurface level is given in standard deviations above the mean, so it is converted to the
  // density units of the map before the two are compared.
  const float level = p.iso_sigma * ds::density_map.rho_sigma + ds::density_map.rho_mean;
  // The lead atom lies above the level: surface vertices stand on each side of it along x, y and z.
  const dp::Point lead = dp::frac_to_cart({0.1882f, 0.25f, 0.167f});
  // Two counters for x, y and z: 2 * c is the negative side and 2 * c + 1 the positive one. A
  // vertex on the +y side therefore counts in sides[3].
  std::array<int, 6> sides{};
  for (int v = 1; v <= p.iso_vertex_count; ++v) {
    dp::Point q{};
    // Vertices are stored relative to bond_centroid. Adding it back gives cartesian coordinates,
    // and taking off the lead position leaves the offset from the atom.
    for (int c = 0; c < 3; ++c) q[c] = p.iso_vertices(c + 1, v) + p.bond_centroid[c] - lead[c];
    // Vertices farther than 1.2 from the lead are passed over, so that the surface around another
    // atom does not count as one of the lead's sides.
    if (std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) > 1.2f) continue;
    for (int c = 0; c < 3; ++c) {
      // A small sum of the other two offsets means that the vertex lies close to the line through
      // the atom along axis c, so its sign on c tells the side.
      const float other = std::abs(q[(c + 1) % 3]) + std::abs(q[(c + 2) % 3]);
      if (other < 0.3f) ++sides[2 * c + (q[c] > 0 ? 1 : 0)];
    }
  }
  for (int s = 0; s < 6; ++s) EXPECT_GT(sides[s], 0) << "side " << s;
  const auto& g = ds::job.grid;
  // Map indices start at 1, so a fractional coordinate becomes 1 plus the nearest grid division.
  EXPECT_GT(ds::density_map.rho(1 + std::lround(0.1882 * g[0]), 1 + std::lround(0.25 * g[1]), 1 + std::lround(0.167 * g[2])),
            level)
      << "the map at the lead is above the level";
  // The images are drawn in the depth colours 83 to 95.
  const QImage picture = densivue_test::plot_picture();
  int coloured = 0;
  for (int y = 0; y < picture.height(); y += 2)
    for (int x = 0; x < picture.width(); x += 2) coloured += picture.pixelColor(x, y) != QColor(0, 0, 0);
  EXPECT_GT(coloured, 500);
}

TEST_F(Densivue, StatusBarDescribesTheLayerTheSumOrThePlane) {
  densivue_test::load_waves();
  auto& p = ds::plot_view;
  p.view_axis = 1;
  p.layer = {1, 1, 1};
  // The leading blank of the expected text counts, as trim leaves it in place. The 17 layers are
  // the 16 divisions of z and the closing one at z = 1.
  EXPECT_EQ(latx_string_utilities::trim(densivue_maps::view_label()), " Layer Z:   1/ 17           Z:  0.0000");
  p.view_axis = 2;
  p.layer = {4, 1, 1};
  // Layer 4 of 9 along x is three of eight divisions from the origin: 3 / 8 = 0.375.
  EXPECT_EQ(latx_string_utilities::trim(densivue_maps::view_label()), " Layer X:   4/  9           X:  0.3750");
  p.add_layers = true;
  p.add_from = 0.25f, p.add_to = 0.5f;
  // With add_layers set, the label gives the range and no longer the layer, although the layer is
  // still 4.
  EXPECT_EQ(latx_string_utilities::trim(densivue_maps::view_label()), " Add Layers X            0.2500 <-> 0.5000");
  p.add_layers = false;
  p.plane_mode = true;
  p.plane_normal = {0, 0, 1};
  p.plane_x_min = -5, p.plane_y_min = -5, p.plane_offset = 2.5f;
  EXPECT_EQ(latx_string_utilities::trim(densivue_maps::view_label()),
            "Plane      0.000X +      0.000Y +      1.000Z       -2.500 = 0");
  p.add_layers = true;
  // Both modes at once give a blank label, neither the sum nor the plane.
  EXPECT_TRUE(latx_string_utilities::is_blank(densivue_maps::view_label()));
}

TEST_F(Densivue, PlaneThroughThreePointsIsOrientedAndCentredOnThem) {
  // A single reflection along x in a cell of volume 1000 makes a map that varies with x alone, so
  // the values expected on the plane can be worked out by hand.
  write_file("cube.fou", " 1 0 0 1 1 0\n");
  write_file("cube.inp", "Title cube\nCell 10 10 10 90 90 90\nSpgr P 1\nFourier fobs\nGrid 16 16 16\n"
                         "File fou cube.fou\nFile bin\nEnd\n");
  ASSERT_EQ(densivue_test::run_fourier("cube"), 0);
  densivue_test::load_binary("cube.bin");
  dp::open_plot_window();
  {
    // The responder answers the dialog by its field numbers, then the message box, and records
    // both. The braces end its life before the next script is set up.
    const kt::Responder responder({{.kind = kt::RespondDialog, .button = 1,
                                    .fields = {{1095, "0 0 0"}, {1096, "1 0 0"}, {1097, "0 1 0"}}},
                                   {.kind = kt::RespondBox}});
    dp::define_plane();
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[1].text, "For these points you don't need define a plane");
    EXPECT_FALSE(ds::plot_view.plane_mode);
  }
  {
    // These three points lie on the body diagonal, so the vectors between them are parallel and
    // their cross product, the normal, is zero.
    const kt::Responder responder({{.kind = kt::RespondDialog, .button = 1,
                                    .fields = {{1095, "0 0 0"}, {1096, "0.5 0.5 0.5"}, {1097, "1 1 1"}}},
                                   {.kind = kt::RespondBox}});
    dp::define_plane();
    ASSERT_EQ(responder.seen().size(), 2u);
    EXPECT_EQ(responder.seen()[1].text, "The points aren't defining a plane");
  }
  const kt::Responder responder({{.kind = kt::RespondDialog, .button = 1,
                                  .fields = {{1095, "0 0 0"}, {1096, "1 0 0"}, {1097, "0 0 1"}}}});
  dp::define_plane();
  const auto& p = ds::plot_view;
  ASSERT_TRUE(p.plane_mode);
  // The normal is the cross product of the edges to the second and third points and is not
  // normalised: (10, 0, 0) x (0, 0, 10) = (0, -100, 0).
  EXPECT_NEAR(p.plane_normal[1], -100.0f, 1e-3);
  EXPECT_NEAR(p.plane_phi, 270.0f, 1e-3);
  EXPECT_NEAR(p.plane_theta, 90.0f, 1e-3);
  // The second axis of the plane runs along x and the first along -z. The third point at z = 10
  // therefore sets the minimum of -10, and the second point at x = 10 sets plane_y_max.
  EXPECT_NEAR(p.plane_x_min, -10.0f, 1e-3);
  EXPECT_NEAR(p.plane_x_max, 0.0f, 1e-3);
  EXPECT_NEAR(p.plane_y_min, 0.0f, 1e-3);
  EXPECT_NEAR(p.plane_y_max, 10.0f, 1e-3);
  EXPECT_NEAR(p.plane_offset, 0.0f, 1e-3);
  EXPECT_EQ(p.plane_points_text[1], "      1.0000         0.0000         0.0000");
  EXPECT_EQ(p.section.extent(1), 50);
  // The plane y = 0 of the wave 2 cos 2 pi x / V: the section along its x' axis, which runs along -z.
  const float v = 2.0f / 1000.0f;
  EXPECT_NEAR(dp::section_value_at(-5.0f, 0.0f), v, 1e-6) << "x = 0";
  EXPECT_NEAR(dp::section_value_at(-5.0f, 5.0f), -v, 0.05f * v) << "x = 1/2, between the points of the grid";
}

TEST_F(Densivue, AddedLayersTakeTheRangesOfTheirDialog) {
  densivue_test::load_waves();
  struct Case {
    std::string from, to;
    // Ranges are folded into the unit cell: 0.8 to 1.3 splits at 1 into 0.8 to 1 and 0 to 0.3,
    // while -0.5 to -0.1 moves up by one cell and stays in one piece.
    int ranges;
    std::array<float, 4> expected;  // from(1), to(1), from(2), to(2)
    std::string error;
  } cases[] = {{"0.8", "1.3", 2, {0.8f, 1.0f, 0.0f, 0.3f}, ""},
               {"-0.2", "0.3", 2, {0.0f, 0.3f, 0.8f, 1.0f}, ""},
               {"-0.5", "-0.1", 1, {0.5f, 0.9f, 0, 0}, ""},
               {"-1", "1.5", 1, {0, 0, 0, 0}, "Interval exceedes 2 units"},
               {"-0.5", "1.2", 1, {0, 0, 0, 0}, "Upper conditions exceedes the unit"}};
  for (const Case& c : cases) {
    // Reset for each case, or the 2 left by a split range would still stand when a refused one is
    // checked.
    ds::plot_view.n_add_ranges = 1;
    std::vector<kt::Response> script{{.kind = kt::RespondDialog, .button = 1, .fields = {{1115, c.from}, {1173, c.to}}}};
    // A refused range raises a message box after the dialog, so its script needs a second answer.
    if (!c.error.empty()) script.push_back({.kind = kt::RespondBox});
    const kt::Responder responder(script);
    dp::add_layers_dialog();
    const auto& p = ds::plot_view;
    EXPECT_TRUE(p.add_layers);
    EXPECT_EQ(p.n_add_ranges, c.ranges) << c.from << " " << c.to;
    EXPECT_NEAR(p.add_range_from[0], c.expected[0], 1e-5);
    EXPECT_NEAR(p.add_range_to[0], c.expected[1], 1e-5);
    if (c.ranges == 2) {
      EXPECT_NEAR(p.add_range_from[1], c.expected[2], 1e-5);
      EXPECT_NEAR(p.add_range_to[1], c.expected[3], 1e-5);
    }
    if (!c.error.empty()) {
      ASSERT_EQ(responder.seen().size(), 2u);
      EXPECT_EQ(responder.seen()[1].text, c.error);
    }
  }
  // The whole cell of 16 layers along z sums layers 1 to 16 of the display map.
  const kt::Responder responder({{.kind = kt::RespondDialog, .button = 1, .fields = {{1115, "0"}, {1173, "1"}}}});
  // The view axis is set before the dialog because it decides the direction of the sum, here z.
  ds::plot_view.view_axis = 1;
  dp::add_layers_dialog();
  double sum = 0;
  // Layer 17 at z = 1 repeats layer 1 at z = 0 and stays out of the sum, or that plane would count
  // twice.
  for (int k = 1; k <= 16; ++k) sum += ds::density_map.rho_ext(2, 3, k);
  EXPECT_NEAR(ds::plot_view.section(2, 3), sum, 1e-5);
}

TEST_F(Densivue, PointerReadsTheCoordinatesAndTheDensityOfTheLayer) {
  densivue_test::load_waves();
  ds::plot_view.view_axis = 1;
  ds::plot_view.layer = {1, 1, 3};
  // The section is drawn first, because the pointer read-out refers to the layer on show.
  dp::draw_map_section();
  ds::event.gx = 0.375, ds::event.gy = 0.25;
  dp::plot_mouse_move();
  // The pointer stands on a grid point: x = 0.375 of 8 divisions is index 4, y = 0.25 is index 3,
  // and layer 3 of 16 divisions is z = 2/16 = 0.125.
  const float density = ds::density_map.rho(4, 3, 3);
  EXPECT_EQ(kt::StatusText(0, 1), runtime_format::format_line("(a,f7.3,3x,a,f7.3,3x,a,f7.3,3x,a,f9.3)", "X:", 0.375f,
                                                               "Y:", 0.25f, "Z:", 0.125f, "Density:", density));
  ds::event.gx = 1.5;
  dp::plot_mouse_move();
  EXPECT_EQ(kt::StatusText(0, 1).substr(0, 10), " Layer Z: ") << "outside the layer: its label";
}

TEST_F(Densivue, EveryViewDrawsAndEachHardCopyIsWritten) {
  densivue_test::load_waves();
  for (const int view : {40072, 40074, 40075, 40076}) {
    ASSERT_TRUE(dp::plot_command(view));
    const QImage picture = densivue_test::plot_picture();
    int lit = 0;
    // One pixel in nine is sampled, so 300 lit samples stand for roughly 2700 lit pixels.
    for (int y = 0; y < picture.height(); y += 3)
      for (int x = 0; x < picture.width(); x += 3) lit += picture.pixelColor(x, y) != QColor(0, 0, 0);
    EXPECT_GT(lit, 300) << "view " << view;
  }
  ASSERT_TRUE(dp::plot_command(40072));
  const std::string code = "waves";
  ds::job.code = latx_string_utilities::fit_width(code, 150);
  // Each row holds the command, the name given in the file dialog, the file expected and its first
  // characters. The name "copy" gains the ending .ps, and command 40041 writes PDF or SVG
  // according to the ending chosen.
  for (const auto& [command, chosen, written, head] :
       {std::tuple{40042, "copy", "copy.ps", "%!PS"}, std::tuple{40041, "copy.pdf", "copy.pdf", "%PDF"},
        std::tuple{40041, "vector.svg", "vector.svg", "<?xml"}}) {
    const kt::Responder responder({{.kind = kt::RespondFile, .paths = {suite_testing::scratch_file(chosen)}}});
    dp::plot_command(command);
    ASSERT_TRUE(std::filesystem::exists(written)) << written;
    EXPECT_EQ(suite_testing::read_file(written).substr(0, std::string(head).size()), head);
    ASSERT_FALSE(responder.seen().empty());
    if (command == 40041) {
      EXPECT_NE(responder.seen()[0].filters.at(0).find("in place of a Windows Metafile"), std::string::npos)
          << responder.seen()[0].filters.at(0);
    }
  }
  // The PostScript name is kept with its added ending, and the two later copies in other formats
  // leave it unchanged.
  EXPECT_EQ(latx_string_utilities::trim(ds::job.ps_file), suite_testing::scratch_file("copy.ps"));
}

}  // namespace
