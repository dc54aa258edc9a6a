// The centroid and characteristics of the peak in view of lumeo's plot.
#include "lmo_calc.h"

#include "lmo_grad.h"
#include "lmo_plot.h"
#include "lumeo_params.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <cmath>
#include <string>
#include <vector>

namespace lmo_calc {

namespace lp = lumeo_params;
namespace lg = lmo_grad;
namespace sk = second_kit;
namespace rf = runtime_format;

namespace {

constexpr int green = 65280, red = 255, black = 0;

// Turns a data abscissa into a frame position: x_axis_min falls on frame_left.
double px(double x) { return (x - lg::x_axis_min) * lg::x_scale_factor + lg::frame_left; }
// Subtracts from the bottom because the vertical screen position shrinks as y grows; y_axis_min
// falls on frame_bottom.
double py(double y) { return lg::frame_bottom - (y - lg::y_axis_min) * lg::y_scale_factor; }

struct text_line {
  std::string text;
  int colour;
};

// Writes the lines into a new list window titled by the pattern's file, and into the log.
void list_window(int c, const std::vector<text_line>& lines) {
  // The window of the previous calculation is replaced, so only the latest results are on view.
  if (sk::window_exists(centroid_window)) sk::destroy_window(centroid_window);
  centroid_window = sk::create_window({.title = lp::data_file_features(c).file_name,
                                       .x = 0.5,
                                       .y = 0.0,
                                       .width = 0.5,
                                       .height = 0.3,
                                       .style = sk::WindowDrawing,
                                       .icon = sk::load_icon("lumeo_icon")});
  centroid_lines.clear();
  const int target = sk::start_autopaint(centroid_window);
  sk::new_pen(target, black);
  // A fixed pitch keeps the values of the fixed-width lines in their columns.
  static const int font = sk::select_font("Courier New", 10);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string text = lines[k].text;
    // Only the painted copy is padded to 80 characters; centroid_lines and the log receive the
    // line as it was given.
    text.resize(80, ' ');
    sk::write_text(target, text, 0.02, 0.02 + 0.075 * k, lines[k].colour, -1, font);
    centroid_lines.push_back(lines[k].text);
    if (lp::write_log_file) menu_module::write_log_file(lines[k].text);
  }
  sk::end_autopaint(target);
}

}  // namespace

// Falls back to pattern 1 when the chosen number is out of range. It also returns 1 when nothing
// is loaded, so callers such as centroid_command and linear_fit test nb_patterns themselves.
int current_pattern() {
  return lp::chosen_pattern >= 1 && lp::chosen_pattern <= lp::nb_patterns ? lp::chosen_pattern : 1;
}

// Works on the points inside the plotted X range: a straight background is laid between the two
// ends, the centroid and width come from the moments of what remains, and the marks are drawn on
// target. The results stay in the shared variables that the list window reports.
void calcul_centroide(int target) {
  const int c = current_pattern();
  const int n = lp::nombre_de_points(c);
  max_intensity = 1.0e-9f;
  int i1 = 0, i2 = 0;
  for (int i = 1; i <= n; ++i) {
    const float x = lp::X(i, c);
    if (x < lg::x_axis_min || x > lg::x_axis_max) continue;
    // i1 and i2 become the first and last rows in view. Rows count from 1, so 0 means none yet;
    // with no point in view the count below is 1 and the method stops before reading row 0.
    if (i1 == 0) i1 = i;
    i2 = i;
    if (const float y = lp::Y(i, c); y > max_intensity) max_intensity = y, max_position = x;
  }
  // The background needs three points at either end of the range and two distinct abscissae,
  // the centroid a net intensity: without them nothing is drawn and the window says why.
  if (i2 - i1 + 1 < 3 || lp::X(i1, c) == lp::X(i2, c)) {
    list_window(c, {{"", black},
                    {"=> CENTROID:", red},
                    {"   ! Not enough points in the plotted range to fit a background !", black}});
    return;
  }
  const double x1 = lp::X(i1, c), x2 = lp::X(i2, c);
  // Averaging three points at each end keeps a single noisy point from tilting the background
  // line.
  const double y1 = (lp::Y(i1, c) + lp::Y(i1 + 1, c) + lp::Y(i1 + 2, c)) / 3.0;
  const double y2 = (lp::Y(i2, c) + lp::Y(i2 - 1, c) + lp::Y(i2 - 2, c)) / 3.0;
  // For example, 10 at x = 20 and 14 at x = 22 give b = 2 and a = -30, so the background at 21 is
  // 12.
  const double b = (y1 - y2) / (x1 - x2), a = y1 - b * x1;
  const auto bg = [&](double x) { return a + b * x; };
  // The net intensity keeps its sign: points below the background count negatively in the sums.
  const auto net = [&](int i) { return static_cast<float>(lp::Y(i, c)) - bg(static_cast<float>(lp::X(i, c))); };
  double s0 = 0.0, s1 = 0.0;
  // The centroid is s1 / s0, the mean X weighted by net intensity: nets 1, 2, 3 at X 10, 11, 12
  // give 68 / 6 = 11.33.
  for (int i = i1; i <= i2; ++i) s0 += net(i), s1 += net(i) * lp::X(i, c);
  // Written as a negated comparison so that a NaN sum is refused along with a zero one, before the
  // ratio is used.
  if (!(std::fabs(s0) > 0.0) || !std::isfinite(s1 / s0)) {
    list_window(c, {{"", black},
                    {"=> CENTROID:", red},
                    {"   ! No net intensity above the background in the plotted range !", black}});
    return;
  }
  max_background = static_cast<float>(bg(max_position));
  sk::new_pen(target, green);
  sk::draw_line(target, px(max_position), py(max_intensity), px(max_position), py(max_background));
  sk::new_pen(target, red);
  sk::draw_line(target, px(x2), py(y2), px(x1), py(y1));

  centroid = static_cast<float>(s1 / s0);
  const bool decreasing = lp::X_space == 3;
  // Looks for the first point at or past the centroid, in the direction in which X runs. The start
  // at 2 or later keeps row i - 1 valid.
  for (int i = std::max(i1, 2); i <= i2; ++i) {
    const float x = lp::X(i, c);
    if (decreasing ? x > centroid : x < centroid) continue;
    // Interpolates the net height between the two neighbours: 4 at X 10 and 8 at X 11 give 5 for a
    // centroid at 10.25.
    centroid_height = static_cast<float>(net(i - 1) + (net(i) - net(i - 1)) * (centroid - lp::X(i - 1, c)) /
                                                          (x - lp::X(i - 1, c)));
    break;
  }
  const double base = bg(centroid);
  // centroid_height is a net value, so the background is added back to place the top of the mark
  // on the plot.
  sk::draw_line(target, px(centroid), py(base + centroid_height), px(centroid), py(base));

  double integrated = 0.0, m2 = 0.0;
  for (int i = i1; i <= i2; ++i) {
    if (lp::Y(i, c) > bg(lp::X(i, c))) integrated += lp::Y(i, c);
    m2 += net(i) * (lp::X(i, c) - centroid) * (lp::X(i, c) - centroid);
  }
  integrated_intensity = static_cast<float>(integrated);
  // The width is that of a Gaussian with the same second moment, about 2.355 times sigma: m2 / s0
  // = 0.04 gives sigma 0.2 and a width of 0.471. The absolute value keeps the root defined when
  // negative net points make the ratio negative.
  fwhm_estimate = static_cast<float>(2.0 * std::sqrt(2.0 * std::log(2.0)) * std::sqrt(std::fabs(m2 / s0)));
  // The width bar is drawn at half the net height above the background, centred on the centroid.
  const double half = py(base + 0.5 * centroid_height);
  sk::draw_line(target, px(centroid + 0.5 * fwhm_estimate), half, px(centroid - 0.5 * fwhm_estimate), half);

  list_window(c, {{"", black},
                  {"=> CENTROID:", red},
                  {rf::format_line("(A,F10.4)", "   . position             = ", centroid), black},
                  {rf::format_line("(A,F10.0)", "   . intensity            = ", centroid_height), black},
                  {rf::format_line("(A,F10.0)", "   . integrated intensity = ", integrated_intensity), black},
                  {rf::format_line("(A,F10.4)", "   . estimated FWHM       = ", fwhm_estimate), black},
                  {"", black},
                  {"=> MAX. INTENSITY:", green},
                  {rf::format_line("(A,F10.4)", "   . position   = ", max_position), black},
                  {rf::format_line("(A,F10.0)", "   . intensity  = ", max_intensity), black},
                  {rf::format_line("(A,F10.0)", "   . background = ", max_background), black},
                  {rf::format_line("(A,F10.0)", "   . Int. - BG  = ", max_intensity - max_background), black}});
}

void centroid_command() {
  if (lp::nb_patterns == 0) return;
  if (lp::write_log_file) menu_module::write_log_file("> Centroid calculation");
  // The flag is raised for this one drawing only and lowered afterwards, so later redraws do not
  // ask for the centroid.
  lmo_plot::show_centroid = true;
  lmo_plot::dessin();
  lmo_plot::show_centroid = false;
}

}  // namespace lmo_calc
