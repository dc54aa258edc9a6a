// The ASCII file of the shown layer and the description of the view in the
// status bar.
#include <string>

#include "densivue_main_window.h"
#include "densivue_maps.h"
#include "densivue_state.h"
#include "gui_kit.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace densivue_maps {

namespace {

using namespace densivue_state;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

// A coefficient of the plane's equation: a blank, and "+ " before a coefficient not below 0.
std::string coefficient(const std::string& so_far, float value, const char* format) {
  // The sign comes from two places: the "+ " is added here, while a negative value brings its own
  // minus from format_line. A coefficient of exactly 0 counts as positive.
  return lsu::trim(so_far) + " " + (value >= 0.0f ? "+ " : "") + format_line(format, value);
}

}  // namespace

// Writes the title, the cell and then one line per node of the shown layer; a failed open returns
// before anything is written.
void write_ascii_map() {
  const Plot_View_Type& p = plot_view;
  const auto& g = job.grid;
  int unit = -1;
  lsu::get_logunit(unit);
  const std::string file = lsu::trim(job.ascii_file);
  // A negative unit ends the test early, so open is not called with one.
  if (unit < 0 || runtime_units::open(unit, file, {.status = "replace", .action = "write"}) != runtime_iostat::iostat_ok)
    return densivue_main_window::fail("Opening the Ascii File");
  const auto put = [unit](const std::string& text) { runtime_units::write_line(unit, text); };
  put(lsu::fit_width(job.title, 80));
  const auto& c = job.cell_par;
  put("CELL " + format_line("(6f12.5)", c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]));
  const auto& ext = density_map.rho_ext;
  // The axes of the section follow cyclically: layer Z runs over g[0] and g[1], layer X over g[1]
  // and g[2], layer Y over g[2] and g[0]. The density lookup below must keep this order, which is
  // why i and j change places for layer Y.
  const int across = p.view_axis == 1 ? g[0] : p.view_axis == 2 ? g[1] : g[2];
  const int up = p.view_axis == 1 ? g[1] : p.view_axis == 2 ? g[2] : g[0];
  // Both ends of each edge are written, so a section of 4 by 6 divisions gives 5 * 7 = 35 lines,
  // with the vertical coordinate changing fastest.
  for (int i = 1; i <= across + 1; ++i)
    for (int j = 1; j <= up + 1; ++j) {
      const float density = p.view_axis == 1   ? ext(i, j, p.layer[2])
                            : p.view_axis == 2 ? ext(p.layer[0], i, j)
                                               : ext(j, p.layer[1], i);
      put(format_line("(2f10.4,3x,f15.3)", p.section_h_min + (i - 1) * p.section_h_step,
                      p.section_v_min + (j - 1) * p.section_v_step, density));
    }
  std::string message;
  if (runtime_units::close(unit, "keep", &message) != runtime_iostat::iostat_ok)
    densivue_main_window::fail("Opening the Ascii File: " + message);
}

std::string view_label() {
  const Plot_View_Type& p = plot_view;
  const auto& g = job.grid;
  const auto& m = density_map.map_limits;
  const auto& step = density_map.map_step;
  std::string text;
  // Summed layers in plane mode have no label; the status bar then gets 100 blanks.
  if (p.plane_mode && p.add_layers) {
    text = "";
  } else if (p.plane_mode) {
    const auto& n = p.plane_normal;
    // d makes the equation hold at the point (plane_x_min, plane_y_min, plane_offset): normal (0,
    // 0, 1) with offset 2 gives d = -2.
    const float d = -(n[0] * p.plane_x_min + n[1] * p.plane_y_min + n[2] * p.plane_offset);
    text = "Plane " + format_line("(f10.3)", n[0]);
    text = lsu::trim(text) + "X";
    text = coefficient(text, n[1], "(f10.3)") + "Y";
    text = coefficient(text, n[2], "(f10.3)") + "Z";
    text = coefficient(text, d, "(f12.3)") + " = 0";
  } else if (p.add_layers) {
    const char* heads[] = {" Add Layers Z ", " Add Layers X ", " Add Layers Y "};
    text = heads[p.view_axis - 1] + std::string(10, ' ') + format_line("(f7.4,a,f7.4)", p.add_from, " <->", p.add_to);
  } else {
    const char* heads[] = {" Layer Z: ", " Layer X: ", " Layer Y: "};
    const char* coordinates[] = {" Z: ", " X: ", " Y: "};
    // Index of the axis held fixed: view_axis 1, 2, 3 gives 2, 0, 1.
    const int axis = p.view_axis == 1 ? 2 : p.view_axis == 2 ? 0 : 1;
    // Layers count from 1, so layer 1 lies at m[2 * axis] itself: from 0 with step 0.02, layer 11
    // is at 0.2000.
    text = heads[p.view_axis - 1] + format_line("(i3,a,i3)", p.layer[axis], "/", g[axis] + 1) + std::string(10, ' ') +
           coordinates[p.view_axis - 1] + format_line("(f7.4)", m[2 * axis] + (p.layer[axis] - 1) * step[axis]);
  }
  return lsu::fit_width(text, 100);
}

void show_view_label() {
  gui::WindowSelect(0);
  gui::WindowStatusText(1, view_label());
}

}  // namespace densivue_maps
