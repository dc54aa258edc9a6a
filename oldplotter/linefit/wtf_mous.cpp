// The picking of lumeo's time-of-flight line fit on the plot and its command.
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_mous.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "tof_diffraction.h"
#include "wtof_fit.h"

namespace lmo_tempopeak {

namespace pm = lmo_peakmoss;
namespace tof = tof_diffraction;
namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace sk = second_kit;

namespace {

// The background line through the two background points.
float slope = 0.0f, intercept = 0.0f;

void left_click(int window, sk::Point point) {
  float x = 0.0f, y = 0.0f;
  if (!pm::picked_point(window, point, x, y)) return;
  auto& v = tof::vs_tof;
  const int c = ++pm::fit_click_count;
  const int target = sk::restart_autopaint(window);
  lmo_mous::get_coord_pixel("X", x, lmo_plot::xpix);
  lmo_mous::get_coord_pixel("Y", y, lmo_plot::ypix);
  lmo_plot::trace_symbole(target, 5, 2.5f, lp::pattern_features(1).color);
  const double px = lmo_plot::xpix, py = lmo_plot::ypix;
  if (c == 1) {
    TOF_init = tof::bkg_pos(1) = x, v.value(7) = y;
    pm::status_text("Mouse: Left : select right background / Right: cancel");
    sk::draw_line(target, px, py, px, py);
  } else if (c == 2) {
    TOF_fin = tof::bkg_pos(2) = x, v.value(8) = y;
    pm::status_text("Mouse: Left: select intensity and position / Right: cancel");
    slope = TOF_fin != TOF_init ? (v.value(8) - v.value(7)) / (TOF_fin - TOF_init) : 0.0f;
    intercept = v.value(7) - slope * TOF_init;
    // The line from the first background point, drawn before on another paint of the window.
    float first_x = 0.0f, first_y = 0.0f;
    lmo_mous::get_coord_pixel("X", TOF_init, first_x);
    lmo_mous::get_coord_pixel("Y", v.value(7), first_y);
    sk::draw_line(target, px, py, first_x, first_y);
  } else if (c == pm::fit_npeaks + 3) {
    const int k = tof::peak_index(pm::fit_npeaks + 1);
    v.value(k) = x;
    v.value(k + 1) = y - (slope * x + intercept);
    if (!pm::peaks_from_search) menu_module::general_status_bar();
    // From the background line, or from the frame's bottom when the line lies below the frame.
    const float base =
        std::min(lg::frame_bottom - ((slope * x + intercept) - lg::y_axis_min) * lg::y_scale_factor, lg::frame_bottom);
    sk::draw_line(target, px, py, px, base);
    ++pm::fit_npeaks;
  }
  sk::end_autopaint(target);
}

void right_click() {
  pm::status_text("");
  if (pm::fit_npeaks >= 1 && pm::mode_line_fit) {
    tof_peakmoss_procedure();
    return;
  }
  pm::mode_line_fit = false, pm::fit_done = false;
  if (sk::MenuItemRecord* item = menu_module::menu_item(612)) sk::update_menu_item(*item, sk::MenuItemEnabled);
  menu_module::general_status_bar();
  lumeo_commands::redraw_plot();
}

// The command "Profile fitting" on time-of-flight data: starts the picking, or goes to the dialog
// of a fit on screen.
void profile_fitting_command() {
  pm::log_line("> Fit calculation");
  if (lp::nb_patterns == 0) {
    pm::message("! No data on screen!", "Lumeo message: ");
    return;
  }
  if (!pm::fit_done && !pm::peaks_from_search) {
    lmo_mous::mode_background = lmo_mous::mode_select_points = false;
    pm::fit_npeaks = 0, pm::fit_click_count = 0;
    pm::mode_line_fit = true;
    tof::Nbac = 2;
    // The d to TOF coefficient of the pattern, when its file gives one.
    const int p = std::max(lmo_file::num_file_on_screen, 1);
    if (lp::p1.extent(1) >= p && lp::p1(p) > 1.0e-6f) tof::d_to_tof = lp::p1(p);
    menu_module::new_status();
    pm::status_text("Mouse: Left: select left background / Right: Valid & exit");
    menu_module::modification_menus();
    lumeo_commands::redraw_plot();
    return;
  }
  tof_peakmoss_procedure();
}

}  // namespace

int tof_peakmoss_proc(int event, sk::Point point, sk::Point, int window, sk::Rect, int) {
  tof::Nbac = 2;
  pm::picking_event(event, point, window, left_click, right_click);
  return 0;
}

void install_picking() {
  // The constant-wavelength fit keeps its command and picking on the other data.
  auto& commands = lumeo_commands::installed_commands;
  std::function<void()> other = commands.contains(612) ? commands[612] : std::function<void()>();
  commands[612] = [other] {
    if (lp::tof_data)
      profile_fitting_command();
    else if (other)
      other();
  };
  sk::MouseRoutine other_picking = lmo_mous::line_fit_picking;
  std::function<bool()> other_on = lmo_mous::line_fit_picking_on;
  lmo_mous::line_fit_picking = [other_picking](int event, sk::Point point, sk::Point second, int window, sk::Rect rect,
                                               int keys) {
    if (lp::tof_data) return tof_peakmoss_proc(event, point, second, window, rect, keys);
    return other_picking ? other_picking(event, point, second, window, rect, keys) : 0;
  };
  lmo_mous::line_fit_picking_on = [other_on] {
    return lp::tof_data ? pm::mode_line_fit && !lp::single_crystal_data : other_on && other_on();
  };
}

}  // namespace lmo_tempopeak
