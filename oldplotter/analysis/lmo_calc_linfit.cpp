// The linear fit of lumeo's microstructural data and its report.
#include "lmo_calc.h"

#include "lmo_box_regions.h"
#include "lmo_mous.h"
#include "lmo_plot.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lmo_calc {

namespace lp = lumeo_params;
namespace sk = second_kit;
namespace rf = runtime_format;

namespace {

// Slopes and intercepts below this are reported as not calculated, which avoids dividing by zero
// or taking the root of a negative number.
constexpr float epsilon = 1.0e-6f;

void report(const std::vector<std::string>& lines) {
  // The window is created once and reused while it exists, so the reports of successive fits
  // follow one another in it.
  if (!sk::window_exists(linear_fit_window)) {
    linear_fit_window = sk::create_window({.title = " ",
                                           .x = 0.2,
                                           .y = 0.0,
                                           .width = 0.6,
                                           .height = 0.3,
                                           .style = sk::WindowScrollingText,
                                           .icon = sk::load_icon("lumeo_icon"),
                                           .font = sk::select_font("courier", 8)});
    sk::capture_mouse_events(linear_fit_window, lmo_mous::drag_proc, sk::MouseTextMark);
  }
  for (const std::string& line : lines) sk::write_scroll_line(linear_fit_window, line);
  sk::set_foreground(linear_fit_window);
}

std::vector<std::string> header() {
  return {" ", " Microstructural data: linear fit", " " + std::string(32, '-'), " ",
          "    Data file: " + macros::trimmed(lp::current_file), " "};
}

// The points of the fit: all, or those left ticked in the dialog of one box per point.
void choose_points(int n) {
  // Every point is ticked before any question, so a command-file run fits them all.
  for (int i = 1; i <= n; ++i) lp::fit_point(i) = 1;
  if (lp::command_file_run) return;
  int all = 0;
  lmo_box::fit_all_points_dialog_box(all);
  if (all == 0) lmo_box::fit_points_dialog_box();
}

}  // namespace

// Least squares line y = a + b x over the ticked points. The vectors are read from index 1 to n,
// so they need n + 1 elements. On false, a, b and chi2 keep their values.
bool line_fit(const std::vector<float>& x, const std::vector<float>& y, int n, float& a, float& b, float& chi2) {
  double sx = 0.0, sy = 0.0;
  int m = 0;
  for (int i = 1; i <= n; ++i)
    if (lp::fit_point(i) != 0) sx += x[i], sy += y[i], ++m;
  if (m < 2) return false;
  // X is centred on its mean before the sums: points (1, 3), (2, 5), (3, 7) give mean 2, st2 = 2
  // and sty = 4, hence b = 2 and a = (15 - 12) / 3 = 1.
  const double mean = sx / m;
  double st2 = 0.0, sty = 0.0;
  for (int i = 1; i <= n; ++i)
    if (lp::fit_point(i) != 0) st2 += (x[i] - mean) * (x[i] - mean), sty += (x[i] - mean) * y[i];
  // The spread is zero when all ticked points share one X; no slope exists then.
  if (!(st2 > 0.0)) return false;
  b = static_cast<float>(sty / st2);
  a = static_cast<float>((sy - sx * b) / m);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i)
    if (lp::fit_point(i) != 0) sum += std::pow(y[i] - a - b * x[i], 2);
  // The plain sum of squared residuals, neither weighted by sigmas nor divided by the number of
  // points.
  chi2 = static_cast<float>(sum);
  return true;
}

void affichage_info_linear_fit(float a, float b, float chi2) {
  std::vector<std::string> lines = header();
  // The report swaps the letters: its a is the slope, held here in b, and its b is the intercept,
  // held here in a.
  for (const std::string& line : {std::string("      y = a.x + b"), std::string(" "),
                                  rf::format_line("(A,F10.5)", "      a = ", b),
                                  rf::format_line("(A,F10.5)", "      b = ", a), std::string(" "),
                                  rf::format_line("(A,F10.6)", "   Chi2 = ", chi2), std::string(" ")})
    lines.push_back(line);
  if (ass_plot) {
    lines.push_back("    Apparent size and apparent strains are calculated from the Halder-Wagner approximation:");
    lines.push_back("    beta_f_star**2 = beta_f_star/app_size + 0.25*(app_strain*d_star)**2");
    lines.push_back(" ");
    // The size is the inverse of the slope times 1000: a slope of 2 prints 500.00.
    lines.push_back(b >= epsilon ? rf::format_line("(A,F8.2)", " ===> Apparent size (A) = 1000./a   : ", 1000.0f / b)
                                 : " ===> Apparent size is not calculated: no size broadening");
    // The intercept stands for 0.25 times the strain squared, hence twice its root: an intercept
    // of 4 prints 4.00.
    lines.push_back(a >= epsilon
                        ? rf::format_line("(A,F8.2,A)", " ===> Apparent strain   = 2.sqrt(b) : ", 2.0f * std::sqrt(a), " E-04")
                        : " ===> Apparent strain   = 2.sqrt(b) : not calculated !");
    lines.push_back(" ");
  }
  report(lines);
}

void linear_fit() {
  if (lp::write_log_file) menu_module::write_log_file("> Linear fit of microstructural data");
  if (lp::nb_patterns == 0) return;
  const int c = current_pattern();
  const int n = lp::nombre_de_points(c);
  const int e = lp::nb_patterns + 1;
  // The line needs a column of its own and one row more than the data, for the point added at X =
  // 0. This is tested before the user is asked anything.
  if (e > lp::Max_Patterns || n + 1 > lp::Max_Points) {
    macros::show_message("! No room for the fitted line: increase Max_Points or Max_Patterns in lumeo.set !",
                         "Lumeo message:");
    return;
  }
  choose_points(n);
  std::vector<float> x(n + 1), y(n + 1);
  for (int i = 1; i <= n; ++i) x[i] = lp::X(i, c), y[i] = lp::Y(i, c);
  float a = 0.0f, b = 0.0f, chi2 = 0.0f;
  // A failed fit is reported and leaves before the extra slot is touched, so a curve already there
  // stays.
  if (!line_fit(x, y, n, a, b, chi2)) {
    std::vector<std::string> lines = header();
    lines.push_back(" ! At least two points of different X must be chosen: no line fitted !");
    lines.push_back(" ");
    report(lines);
    return;
  }
  affichage_info_linear_fit(a, b, chi2);

  std::vector<std::pair<float, float>> line;
  // The line is evaluated at all n abscissae, including points left out of the fit.
  for (int i = 1; i <= n; ++i) line.emplace_back(x[i], a + b * x[i]);
  // The added point carries the line to the Y axis, where its height is the intercept.
  line.emplace_back(0.0f, a);
  // The added zero comes last, so X values 1, 2, 3, 0 must be sorted to 0, 1, 2, 3 or the drawn
  // line would double back.
  std::stable_sort(line.begin(), line.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
  lp::extra_pattern = 1;
  lp::nombre_de_points(e) = n + 1;
  for (int i = 1; i <= n + 1; ++i) lp::X(i, e) = line[i - 1].first, lp::Y(i, e) = line[i - 1].second;
  const int marker = lp::pattern_features_in_setting_file(std::min(4, lp::Max_Patterns)).marker;
  lp::pattern_features(e) = {255, marker, 0.0f, 1, lp::pattern_features(c).pen_width};
  lp::trace_pattern(e) = 1;
  lp::data_file_features(e).title = "linear fit";
  linear_fit_shown = true;
  lp::pattern_features(c) = lp::MIC_pattern_features(c);
  // The drawing range is widened to take in the extra slot, which holds the fitted line.
  lmo_plot::ipat_first = 1, lmo_plot::ipat_last = lp::nb_patterns + lp::extra_pattern, lmo_plot::ipat_step = 1;
  // Without a main window the line stays stored in the extra slot and only the painting is left
  // out.
  if (!sk::window_exists(menu_module::main_window)) return;
  const int target = sk::restart_autopaint(menu_module::main_window);
  lmo_plot::trace_des_points(target);
  sk::end_autopaint(target);
}

}  // namespace lmo_calc
