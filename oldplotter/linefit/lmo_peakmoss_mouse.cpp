// The picking of lumeo's constant-wavelength line fit on the plot, its command, and the final plot
// of a fit.
#include <cmath>
#include <fstream>

#include "cw_diffraction_pv.h"
#include "lmo_box_labels.h"
#include "lmo_file.h"
#include "lmo_grad.h"
#include "lmo_mous.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lmo_plot.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"

namespace lmo_peakmoss {

namespace cw = cw_diffraction_pv;
namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace sk = second_kit;
using macros::trimmed;
using runtime_format::format_line;

namespace {

// Colours are packed with red in the lowest byte, so 255 alone is pure red; the blue and green
// given further down are multiplied up into the higher bytes.
constexpr int red = 255;
// Compared with the finished peaks before a click is used. The message in picked_point spells the
// number out as text, so change both together.
inline constexpr int max_picked_peaks = 15;

// The background line through the two background points.
float slope = 0.0f, intercept = 0.0f;

// Leaves the pixel position of the data point in lmo_plot::xpix and ypix, where the symbol drawing
// finds it. Callers read it from there too, so the next call overwrites it.
void mark(int target, float x, float y) {
  lmo_mous::get_coord_pixel("X", x, lmo_plot::xpix);
  lmo_mous::get_coord_pixel("Y", y, lmo_plot::ypix);
  sk::new_brush(target, red);
  lmo_plot::trace_symbole(target, 5, 2.5f, red);
}

// A step machine driven by fit_click_count: clicks 1 and 2 set the background, then each peak
// takes two clicks, its top and its half width. With no finished peak the top is click 3 and the
// width click 4; with one finished peak they are clicks 5 and 6. A refused click returns before
// the count rises, so the picking stays on the same step.
void left_click(int window, sk::Point point) {
  float x = 0.0f, y = 0.0f;
  if (!picked_point(window, point, x, y)) return;
  const int c = ++fit_click_count, j = fit_npeaks + 1, k = cw::peak_index(j);
  const int target = sk::restart_autopaint(window);
  mark(target, x, y);
  // Copied because the width step calls mark a second time, which replaces xpix and ypix.
  const double px = lmo_plot::xpix, py = lmo_plot::ypix;
  if (c == 1) {
    cw::Ang_init = cw::bkg_pos(1) = x, cw::vs.value(10) = y;
    status_text("Mouse: Left : select right background / Right: cancel");
    sk::draw_line(target, px, py, px, py);
  } else if (c == 2) {
    cw::Ang_fin = cw::bkg_pos(2) = x, cw::vs.value(11) = y;
    status_text("Mouse: Left : select intensity / Right: cancel");
    // Points at (20, 100) and (30, 150) give slope 5 and intercept 0. Two points at the same angle
    // would divide by zero, so the background is then taken as flat.
    slope = cw::Ang_fin != cw::Ang_init ? (cw::vs.value(11) - cw::vs.value(10)) / (cw::Ang_fin - cw::Ang_init) : 0.0f;
    intercept = cw::vs.value(10) - cw::Ang_init * slope;
    // The line from the first background point, drawn before on another paint of the window.
    float first_x = 0.0f, first_y = 0.0f;
    // The first point is converted again from its data coordinates, since xpix and ypix now hold
    // the second point.
    lmo_mous::get_coord_pixel("X", cw::Ang_init, first_x);
    lmo_mous::get_coord_pixel("Y", cw::vs.value(10), first_y);
    sk::draw_line(target, px, py, first_x, first_y);
  } else if (c == 2 * fit_npeaks + 3) {
    if (!peaks_from_search) status_text("Mouse: Left : select Fwhm / Right: cancel");
    cw::vs.value(k) = x;
    // Stores the height above the background line, not the clicked level: with slope 5 and
    // intercept 0, a click at (25, 625) gives 500. It stays a height until right_click turns it
    // into an area.
    cw::vs.value(k + 1) = y - (slope * x + intercept);
    // From the background line, or from the frame's bottom when the line lies below the frame.
    const float base =
        std::min(lg::frame_bottom - ((slope * x + intercept) - lg::y_axis_min) * lg::y_scale_factor, lg::frame_bottom);
    sk::draw_line(target, px, py, px, base);
  } else if (c == 2 * fit_npeaks + 4) {
    // One click on either flank is enough, as the profile is taken as symmetric: a peak at 25.0
    // clicked at 25.1 gets a full width of 0.2.
    const float width = 2.0f * std::abs(cw::vs.value(k) - x);
    cw::vs.value(k + 2) = width;
    cw::fwhm_ka1(j) = width;
    status_text("Mouse: Left : select intensity / Right: cancel");
    // Marks the mirrored point on the other flank, 24.9 in that case. The line then runs from the
    // click, kept in px and py, to this mark.
    mark(target, cw::vs.value(k) <= x ? x - width : x + width, y);
    sk::draw_line(target, px, py, lmo_plot::xpix, lmo_plot::ypix);
    // The peak counts from here on. One with a top but no width yet is not in fit_npeaks, so a
    // right click leaves it out of the fit.
    ++fit_npeaks;
  }
  sk::end_autopaint(target);
}

// Ends the picking. Without a finished peak it cancels the mode and enables the menu item again;
// otherwise it turns the picked heights and widths into starting parameters and runs the fit.
void right_click() {
  status_text("");
  if (fit_npeaks < 1) {
    mode_line_fit = false, fit_done = false;
    if (sk::MenuItemRecord* item = menu_module::menu_item(612)) sk::update_menu_item(*item, sk::MenuItemEnabled);
    menu_module::general_status_bar();
    lumeo_commands::redraw_plot();
    return;
  }
  float mean = 0.0f;
  for (int j = 1; j <= fit_npeaks; ++j) mean += cw::fwhm_ka1(j);
  mean /= static_cast<float>(fit_npeaks);
  // Several peaks share one width through parameter W, which is a squared width: 0.1 and 0.3 give
  // a mean of 0.2 and W = 0.04. Their own width shifts are then zeroed below. A single peak keeps
  // its width in its shift and W is 0, so the width is never counted twice.
  cw::vs.value(6) = fit_npeaks > 1 ? mean * mean : 0.0f;
  for (int j = 1; j <= fit_npeaks; ++j) {
    const int k = cw::peak_index(j);
    // Height times full width is a first estimate of the area, which is what the intensity
    // parameter holds: 500 with a width of 0.2 starts at 100.
    cw::vs.value(k + 1) *= cw::fwhm_ka1(j);
    cw::vs.value(k + 2) = fit_npeaks == 1 ? cw::fwhm_ka1(j) : 0.0f;
  }
  mode_add_peaks = false;
  if (mode_line_fit) cwl_peakmoss_procedure(" ");
}

// The command "Profile fitting": starts the picking, or fits the peaks found, or goes to the dialog
// of a fit on screen.
void profile_fitting_command() {
  log_line("> Fit calculation");
  lmo_plot::error_bars_on = false;
  // A screen number below 1 falls back to the first pattern. The record is not read until the test
  // for loaded patterns has passed.
  const int p = std::max(lmo_file::num_file_on_screen, 1);
  if (lp::nb_patterns == 0) {
    message("! No data on screen!", "Lumeo message: ");
    return;
  }
  cw::Inst = inst_of_format(lp::data_file_features(p).format_number);
  // Format 100 marks data that came with a parameter file. In that case fit_file_name keeps its
  // earlier value and the picking is skipped.
  fit_from_pik = lp::data_file_features(p).format_number == 100;
  if (!fit_from_pik) fit_file_name = lp::data_file_features(p).file_name;
  if (lp::X_space != 1 && lp::X_space != 6 && lp::X_space != 7) {
    message("=> Plot in 2Theta space !", "Lumeo message: PEAKMOSS not available");
    log_line(" => PEAKMOSS not available: Plot in 2Theta space !");
    return;
  }
  // The peaks of an automatic search shown are fitted at once; otherwise they are picked.
  if (!fit_from_pik && !lmo_box::peak_list_shown && !fit_done) {
    lmo_mous::mode_background = lmo_mous::mode_select_points = false;
    // Both counts must restart together, because left_click finds its step by comparing one with
    // the other.
    fit_npeaks = 0, fit_click_count = 0, peaks_from_search = false;
    mode_line_fit = true;
    wave = {lmo_file::wavelength, lmo_file::lambda2, lmo_file::ratio_l2_l1};
    menu_module::new_status();
    status_text("Mouse: Left: select left background / Right: Valid & exit");
    menu_module::modification_menus();
    lumeo_commands::redraw_plot();
    return;
  }
  cwl_peakmoss_procedure(" ");
}

}  // namespace

// Mouse handler of the picking. The background is always two clicked points here, so Nbac is set
// to 2 before any click can start the fit.
int cwl_peakmoss_proc(int event, sk::Point point, sk::Point, int window, sk::Rect, int) {
  cw::Nbac = 2;
  picking_event(event, point, window, left_click, right_click);
  return 0;
}

// Sends clicks to the two given actions and shows the coordinates under the pointer on a move. The
// actions are parameters, so another picking can use the same dispatch with its own steps.
void picking_event(int event, sk::Point point, int window, const std::function<void(int, sk::Point)>& left,
                   const std::function<void()>& right) {
  double cx = 0.0, cy = 0.0;
  switch (event) {
    case sk::MouseLeftClick:
      left(window, point);
      break;
    case sk::MouseRightClick:
      right();
      break;
    case sk::MouseMove:
      sk::point_to_portion(window, point, cx, cy);
      lmo_mous::affichage_coordonnees(static_cast<float>(cx), static_cast<float>(cy));
      break;
    default:
      break;
  }
}

// Must run before the command or the picking can be used. The number 612 is also the menu item
// that right_click enables again. The last hook is a function, so the mode and data type are
// tested at each call and not at installation.
void install_picking() {
  lumeo_commands::installed_commands[612] = profile_fitting_command;
  lmo_mous::line_fit_picking = cwl_peakmoss_proc;
  lmo_mous::line_fit_picking_on = [] { return mode_line_fit && lp::cw_data && !lp::single_crystal_data; };
}

// Converts a click to data coordinates and tells whether it may be used. Points on the frame
// itself are accepted. x and y are written even when the point is outside, so callers must test
// the result first.
bool picked_point(int window, sk::Point point, float& x, float& y) {
  if (fit_npeaks >= max_picked_peaks) {
    message("!! Maximum peaks number = 15 !!", "Lumeo message: Profile fitting procedure");
    return false;
  }
  double cx = 0.0, cy = 0.0;
  sk::point_to_portion(window, point, cx, cy);
  lmo_mous::get_position_curseur("X", static_cast<float>(cx), x);
  lmo_mous::get_position_curseur("Y", static_cast<float>(cy), y);
  return !(x < lg::x_axis_min || x > lg::x_axis_max || y < lg::y_axis_min || y > lg::y_axis_max);
}

// ---------------------------------------------------------------- final plot

int add_curve(const std::string& path, const std::string& legend, int points, lp::style_record features) {
  // Takes the next pattern slot and fills its record, but not its points, which the caller must
  // store under the returned number. Returns 0 when there is no room; slot Max_Patterns itself is
  // never given out, so a limit of 20 allows 19 curves.
  const int k = lp::nb_patterns + 1;
  if (k == lp::Max_Patterns || k > lp::Max_Patterns) return 0;
  lp::nb_patterns = k;
  lp::data_file_features(k).file_name = path;
  lp::data_file_features(k).short_name = legend;
  lp::data_file_features(k).title = legend;
  lp::nombre_de_points(k) = points;
  lp::trace_pattern(k) = 1;
  lp::pattern_features(k) = features;
  return k;
}

// The text is built whole before the write. An empty reason from write_whole_file means success;
// any other is shown to the user.
bool write_text_file(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  const std::string reason = macros::write_whole_file(name, text);
  if (!reason.empty()) message("Cannot write the " + name + " file: " + reason, "Lumeo message:", true);
  return reason.empty();
}

// The loop runs over x, so y must have at least as many values.
bool write_curve(const std::string& path, const std::vector<std::string>& head, const std::vector<float>& x,
                 const std::vector<float>& y) {
  std::vector<std::string> lines = head;
  for (std::size_t i = 0; i < x.size(); ++i) lines.push_back(format_line("(2(2X,F12.5))", x[i], y[i]));
  return write_text_file(path, lines);
}

// Replaces the patterns on screen with the observed points, the single peaks, the calculated
// curve, the difference and the peak marks. Needs at least one point, and vectors that hold nobs
// values. A nonzero ier leaves out the calculated curve and the difference.
void cwl_fit_final_plot(const std::vector<float>& x, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                        const std::vector<std::vector<float>>& peaks, int nobs, int ier) {
  const int p = std::max(lmo_file::num_file_on_screen, 1);
  // Kept as a copy, since the curves added below overwrite the pattern records.
  const std::string data_title = lp::data_file_features(p).title;
  const std::string title_line = "! TITLE: " + data_title;
  const std::string dir = data_directory;
  // Makes the next add_curve take slot 1, which the lines restoring the data record rely on.
  lp::nb_patterns = 0;
  fit_ymin = yobs[0], fit_ymax = yobs[0];
  for (int i = 0; i < nobs; ++i) fit_ymin = std::min(fit_ymin, yobs[i]), fit_ymax = std::max(fit_ymax, yobs[i]);
  fit_yrange = fit_ymax - fit_ymin;
  // The vectors count from 0 and the plot arrays from 1.
  const auto fill = [&](int k, const std::vector<float>& y) {
    for (int i = 1; i <= nobs; ++i) lp::X(i, k) = x[i - 1], lp::Y(i, k) = y[i - 1];
  };
  // The observed points keep the data file's record (a refit reads the data again from it).
  write_curve("lmo_fit.dom", {title_line}, x, yobs);
  // Copied before add_curve puts the legend into the same slot. The format number must survive, as
  // the command reads it to choose how a refit starts.
  const lp::pattern_record data_record = lp::data_file_features(1);
  fill(add_curve(data_record.file_name, "Yobs", nobs, {red, 4, 1.5f, 0, 1}), yobs);
  lp::data_file_features(1).format_number = data_record.format_number;
  lp::data_file_features(1).title = data_record.title;
  // The 4 stands for the observed, calculated, difference and position curves: 15 peaks need a
  // limit of at least 20.
  if (fit_npeaks + 4 < lp::Max_Patterns && fit_npeaks > 1 && !peaks.empty()) {
    sk::delete_file("peak_*.xy");
    for (int j = 1; j <= fit_npeaks && j <= static_cast<int>(peaks.size()); ++j) {
      const float pos = cw::vs.value(cw::peak_index(j));
      // Written as a negated test so that a position that is not a number is skipped too.
      if (!(pos > cw::Ang_init && pos < cw::Ang_fin)) continue;
      const std::string name = "peak_" + std::to_string(j) + ".xy";
      // Reads the colour of the slot that add_curve is about to take, so each peak keeps that
      // slot's colour.
      const int k = add_curve(dir + name, name, nobs, {lp::pattern_features(lp::nb_patterns + 1).color, 1, 0.0f, 1, 1});
      if (k == 0) break;
      write_curve(dir + name, {title_line, format_line("(A,I2)", "! Peak: ", j)}, x, peaks[j - 1]);
      fill(k, peaks[j - 1]);
    }
  }
  if (ier == 0) {
    if (const int k = add_curve(dir + "lmo_fit.cal", "lmo_fit.cal", nobs, {0, 1, 0.0f, 1, 1}); k != 0) {
      write_curve(dir + "lmo_fit.cal",
                  {title_line, format_line("(A,I2,A)", "! Calculated profile with ", fit_npeaks,
                                           fit_npeaks == 1 ? " peak" : " peaks")},
                  x, ycalc);
      fill(k, ycalc);
    }
    std::vector<float> diff(x.size());
    // Shifts the difference below the data. For observed values from 100 to 1100 a perfect fit
    // lies at -100, and the position marks at 0 fall between it and the data.
    for (int i = 0; i < nobs; ++i) diff[i] = yobs[i] - ycalc[i] + fit_ymin - 0.2f * fit_yrange;
    if (const int k = add_curve(dir + "obs_calc.xy", "Yobs-Ycalc", nobs, {255 * 65536, 1, 0.0f, 1, 1}); k != 0) {
      write_curve(dir + "obs_calc.xy", {title_line, "! Yobs - Ycalc "}, x, diff);
      fill(k, diff);
    }
  }
  std::vector<float> px, py;
  for (int j = 1; j <= fit_npeaks; ++j) {
    const float pos = cw::vs.value(cw::peak_index(j));
    if (pos > cw::Ang_init && pos < cw::Ang_fin) px.push_back(pos), py.push_back(fit_ymin - 0.1f * fit_yrange);
  }
  if (const int k =
          add_curve(dir + "peaks.xy", "peaks positions", static_cast<int>(px.size()), {128 * 256, 8, 2.5f, 0, 1});
      k != 0) {
    write_curve(dir + "peaks.xy", {title_line, "! peaks position"}, px, py);
    for (std::size_t i = 0; i < px.size(); ++i) lp::X(int(i) + 1, k) = px[i], lp::Y(int(i) + 1, k) = py[i];
    lmo_plot::ipat_last = k;
  }
  lmo_plot::user_colors = lmo_plot::user_markers = lmo_plot::user_styles = lmo_plot::user_pen_widths = true;
  // Taken from the real count, as peaks outside the range or without a free slot add no curve.
  lmo_file::nb_files_on_screen = lp::nb_patterns;
}

}  // namespace lmo_peakmoss
