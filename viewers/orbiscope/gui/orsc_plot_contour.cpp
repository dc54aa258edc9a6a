// The contour window: the measured points of the observed-reflection file in
// the section through a picked reflection, gridded and drawn as a contour map
// or as a 3-D surface with contours.
#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "orsc_param.h"
#include "orsc_plot.h"
#include "runtime_format.h"

namespace orsc_plot {

namespace op = orsc_param;
namespace lsu = latx_string_utilities;

namespace {

constexpr int max_points = 1000;
constexpr int grid_nodes = 50;
constexpr float missing_value = -100000.0f;

// The points of the section: in-plane coordinates and intensities.
struct Section {
  std::vector<float> x, y, z;
};

Section collect(const vec3<int>& hkl) {
  Section s;
  if (op::view_mode < 1 || op::view_mode > 3) return s;
  const int normal = op::view_mode - 1;
  const int first = normal == 0 ? 1 : 0;
  const int second = normal == 2 ? 1 : 2;
  const auto within = [](float v, int centre, float half) {
    return v >= static_cast<float>(centre) - half && v <= static_cast<float>(centre) + half;
  };
  for (int i = 1; i <= op::n_file_points && static_cast<int>(s.x.size()) < max_points; ++i) {
    if (!op::file_points.allocated() || i > op::file_points.extent(1)) break;
    const auto& p = op::file_points(i);
    const auto c = [&p](int k) { return p.hkl[static_cast<std::size_t>(k)]; };
    const auto h = [&hkl](int k) { return hkl[static_cast<std::size_t>(k)]; };
    if (!within(c(first), h(first), 0.5f) || !within(c(second), h(second), 0.5f) || !within(c(normal), h(normal), 0.05f))
      continue;
    s.x.push_back(c(first));
    s.y.push_back(c(second));
    s.z.push_back(p.intensity);
  }
  return s;
}

std::string title_of(const vec3<int>& hkl) {
  std::string text;
  for (int c = 0; c < 3; ++c) {
    if (c > 0) text += "  ";
    text += lsu::trim(lsu::adjustl(runtime_format::format_line("(i5)", hkl[static_cast<std::size_t>(c)])));
  }
  return "HKL " + lsu::trim(text.substr(0, 20));
}

void set_up_plot(int kind) {
  if (kind == 0) {
    gui::IPgNewPlot(gui::PgGrid, 10, grid_nodes * grid_nodes);
    gui::IPgStyle(1, 0, 0, 0, 0xff0000);
    gui::IPgStyle(2, 0, 0, 0, 65280);
  } else if (kind == 1) {
    constexpr std::array<int, 7> colours = {255, 0xffff, 65280, 0xff0000, 0xffff00, 0xff00ff, 0xffffff};
    gui::IPgNewPlot(gui::PgGrid, 7, grid_nodes * grid_nodes, gui::PgSurfaceBands);
    for (int set = 1; set <= 7; ++set)
      gui::IPgStyle(set, 0, gui::FillSolid, 0, colours[static_cast<std::size_t>(set - 1)],
                    colours[static_cast<std::size_t>(set - 1)]);
  }
}

}  // namespace

void plot_contour(const vec3<int>& hkl, int kind) {
  if (op::contour_handle < 0) op::contour_handle = gui::WindowOpenChild(title_of(hkl), {.width = 400, .height = 400});
  if (op::contour_handle < 1) return;
  gui::WindowSelect(op::contour_handle);
  gui::WindowTitle(title_of(hkl));
  gui::IGrSelect(gui::DrawWin, op::contour_handle);
  gui::IGrArea(0, 0, 1, 1);
  gui::IGrUnits(0, 0, 1, 1);
  gui::IGrPaletteRGB(0, 0, 0, 0);
  gui::IGrAreaClear();

  const Section s = collect(hkl);
  if (s.x.empty()) {
    // A section without measured points has nothing to grid: the window says so.
    gui::IGrColour("Yellow");
    gui::IGrCharJustify('C');
    gui::WGrTextFont(gui::FontCourier, 0, 0.02, 0.04);
    gui::IGrCharOut(0.5, 0.5, "No measured points in this section");
  } else {
    float xmin, xmax, ymin, ymax, zmin, zmax;
    gui::IPgMinMax(s.x, xmin, xmax);
    gui::IPgMinMax(s.y, ymin, ymax);
    gui::IPgMinMax(s.z, zmin, zmax);
    const double dx = std::max(0.2, (xmax - xmin) / 20.0);
    const double dy = std::max(0.2, (ymax - ymin) / 20.0);
    set_up_plot(kind);
    gui::IPgArea(0.05, 0.05, 0.95, 0.95);
    gui::IPgUnits(xmin, ymin, xmax, ymax);
    gui::IPgUnitsZ(zmin, zmax);
    gui::IPgGridSteps(dx, dy);
    gui::IPgMissingValue(missing_value);
    std::vector<float> grid(grid_nodes * grid_nodes, 0.0f);
    gui::IPgXYZToGrid(s.x, s.y, s.z, grid, grid_nodes, grid_nodes);
    if (kind == 0) {
      gui::IPgContour2(grid, grid_nodes, grid_nodes);
    } else if (kind == 1) {
      gui::IPgElevation(op::contour_elev);
      gui::IPgRotate(op::contour_azim);
      gui::IPgSurf3Data(grid, grid_nodes, grid_nodes);
    }
  }
  gui::IGrSelect(gui::DrawWin, 0);
  gui::IGrUnits(plot_units[0], plot_units[1], plot_units[2], plot_units[3]);
}

}  // namespace orsc_plot
