// Sum, difference and average of lumeo's shown patterns, into the extra slot.
#include "lmo_calc.h"
#include "lmo_calc_internal.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lmo_plot.h"
#include "lmo_text.h"
#include "lmo_zoom.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lmo_calc {

namespace lp = lumeo_params;
namespace sk = second_kit;

namespace {

void log_line(const std::string& line) {
  if (lp::write_log_file) menu_module::write_log_file(line);
}

// The n-th shown pattern among 1 to nb_patterns (from 1); 0 when there is none.
int shown_pattern(int n) {
  // A hidden pattern fails the first test, so it never lowers n. With patterns 1 and 3 shown and n
  // = 2, pattern 1 brings n to 1, pattern 2 is passed over and pattern 3 brings it to 0 and is
  // returned.
  for (int j = 1; j <= lp::nb_patterns; ++j)
    if (lp::trace_pattern(j) != 0 && --n == 0) return j;
  return 0;
}

// sigma_arrays is tested first, so nothing else is looked at when there are no sigma arrays. The
// last test keeps j within the columns of sigma.
bool with_sigmas(int j) { return lp::sigma_arrays && lp::sigma_read(j) != 0 && j <= lp::sigma.ubound(2); }

// The common way out when a sum, difference or average cannot be made. Clearing extra_pattern
// keeps a partly filled result column from counting as a curve, and arithmetic_command then draws
// nothing.
void not_identical(const std::string& operation) {
  macros::show_message("! X values are not identical !", "Lumeo message: " + operation);
  log_line(" => WARNING: X values are not identical !");
  log_line(" ");
  lp::extra_pattern = 0;
}

// The result slot after the loaded patterns, cleared over n points; 0 when there is no room.
int result_slot(int n) {
  // The result goes in the column right after the loaded patterns, so a new calculation overwrites
  // the previous one. The 0 returned for no room cannot be mistaken for a slot, since columns
  // count from 1.
  const int r = lp::nb_patterns + 1;
  if (r > lp::Max_Patterns || n > lp::Max_Points) return 0;
  for (int i = 1; i <= n; ++i) {
    // accumulate adds onto what the column already holds, so the rows must start from zero or an
    // earlier result would leak into the new one.
    lp::Y(i, r) = 0.0f;
    if (lp::sigma_arrays && r <= lp::sigma.ubound(2)) lp::sigma(i, r) = 0.0f;
  }
  return r;
}

// Adds row k of pattern j to row i of the result. Sigmas combine in quadrature: 3 followed by 4
// gives 5, and repeated calls build the root of the sum of the squares.
void accumulate(int i, int r, int j, int k) {
  lp::Y(i, r) += lp::Y(k, j);
  if (with_sigmas(j) && r <= lp::sigma.ubound(2)) lp::sigma(i, r) = std::hypot(lp::sigma(i, r), lp::sigma(k, j));
}

// Makes the filled column r a shown curve. Its abscissae are copied from the reference pattern, so
// ref must have at least n points.
void finish(int r, int ref, int n, const char* title) {
  lp::extra_pattern = 1;
  lp::nombre_de_points(r) = n;
  lp::trace_pattern(r) = 1;
  for (int i = 1; i <= n; ++i) lp::X(i, r) = lp::X(i, ref);
  lp::data_file_features(r).title = title;
}

// The two orders of the difference; 0 when cancelled, else the one chosen.
int ask_order(const std::string& first, const std::string& second) {
  // Nobody can answer a dialog during a command-file run, so it counts as a cancel; soustraction
  // avoids the question with a mode beginning with CMD.
  if (lp::command_file_run) return 0;
  std::array<sk::DialogItem, 4> items;
  sk::set_dialog_item(items[0], sk::ItemRadio, {.caption = first, .state = 1, .x = 10, .y = 10});
  sk::set_dialog_item(items[1], sk::ItemRadio, {.caption = second, .state = 0, .x = 10, .y = 22});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 40, .y = 45});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 120, .y = 45});
  if (sk::dialog_box(items, "- Difference curve -", {.width = 220, .font = lp::dialog_font}) != sk::ResultOk) return 0;
  return items[0].state == 1 ? 1 : 2;
}

std::string choice(int a, int b) {
  // Each pattern by the name its legend shows.
  std::string text = lmo_text::curve_legend(a) + " - " + lmo_text::curve_legend(b);
  // Both choices get the same length: a short text is padded to 64 characters and a longer one is
  // cut there.
  text.resize(64, ' ');
  return text;
}

}  // namespace

// Sums into the result slot the shown patterns that have as many points as the first shown one.
// Rows are paired by index, and a row is added only where its X lies within 0.005 of the reference
// X.
void addition() {
  const int ref = shown_pattern(1);
  const int n = ref ? lp::nombre_de_points(ref) : 0;
  const int r = ref ? result_slot(n) : 0;
  if (r == 0) return not_identical("Summed curve");
  int count = 0;
  for (int j = 1; j <= lp::nb_patterns; ++j) {
    if (lp::trace_pattern(j) == 0 || lp::nombre_de_points(j) != n) continue;
    ++count;
    for (int i = 1; i <= n; ++i)
      if (std::fabs(lp::X(i, j) - lp::X(i, ref)) < 0.005f) accumulate(i, r, j, i);
    if (with_sigmas(j)) lp::sigma_read(r) = 1;
  }
  // The reference passes the tests of the loop and is counted too, so a count of 1 means that no
  // second curve was found to add.
  if (count <= 1) return not_identical("Summed curve");
  finish(r, ref, n, "summed_curve");
}

// Subtracts one of the first two shown patterns from the other, point by point, keeping only the
// points whose abscissae match. Both point counts may differ, since the result has its own count
// m.
void soustraction(const std::string& mode) {
  int a = shown_pattern(1), b = shown_pattern(2);
  // Zero points are asked for because only the column is needed: the loop assigns each result row
  // instead of adding to it, so nothing has to be cleared.
  const int r = a && b ? result_slot(0) : 0;
  if (r == 0) return not_identical("Difference curve");
  if (mode.substr(0, 3) != "CMD") {
    const int order = ask_order(choice(a, b), choice(b, a));
    if (order == 0) {
      lp::extra_pattern = 0;
      return;
    }
    // After the swap the rest of the method can always compute a minus b, whichever order was
    // chosen.
    if (order == 2) std::swap(a, b);
    result_title = choice(a, b);
  }
  int m = 0;
  lp::difference_points.clear();
  for (int i = 1; i <= std::min(lp::nombre_de_points(a), lp::nombre_de_points(b)); ++i) {
    const float step = i == 1 ? lp::X(2, a) - lp::X(1, a) : lp::X(i, a) - lp::X(i - 1, a);
    // The tolerance is a quarter of the local step of a: abscissae 10.00 and 10.02 allow a gap
    // just under 0.005. The absolute value keeps it usable when X decreases.
    const float tol = std::fabs(0.25f * step);
    int k = 0;
    if (std::fabs(lp::X(i, a) - lp::X(i, b)) < tol) {
      k = i;
    } else {
      // When the same row does not match, b is searched from row m + 1 and the first match ends
      // the loop. If b starts two points before a, row 1 of a fails against row 1 of b and c runs
      // on to k = 3.
      for (int c = m + 1; c <= lp::nombre_de_points(b) && k == 0; ++c)
        if (std::fabs(lp::X(i, a) - lp::X(c, b)) < tol) k = c;
    }
    // Points of a without a partner are dropped. Since m grows only on a match, the result rows
    // stay contiguous.
    if (k == 0) continue;
    ++m;
    // Remembers which rows of a and b made result row m; the pair for row m sits at index m - 1 of
    // this list.
    lp::difference_points.emplace_back(i, k);
    lp::X(m, r) = lp::X(k, b);
    lp::Y(m, r) = lp::Y(i, a) - lp::Y(k, b);
    // A difference has a sigma only when both curves have one; the two are combined in quadrature
    // as for a sum.
    if (with_sigmas(a) && with_sigmas(b) && r <= lp::sigma.ubound(2)) {
      lp::sigma(m, r) = std::hypot(lp::sigma(i, a), lp::sigma(k, b));
      lp::sigma_read(r) = 1;
    }
  }
  if (m == 0) return not_identical("Difference curve");
  lp::extra_pattern = 1;
  lp::nombre_de_points(r) = m;
  lp::trace_pattern(r) = 1;
  lp::data_file_features(r).title = "difference_curve";
  log_line(std::string(10, ' ') + result_title);
}

// Adds up the shown patterns that have the point count of the first one, pairing rows by index,
// then scales the sum by the number of curves. The scaling must come last, once count is final.
void moyenne() {
  const int ref = shown_pattern(1);
  const int n = ref ? lp::nombre_de_points(ref) : 0;
  const int r = ref ? result_slot(n) : 0;
  if (r == 0) return not_identical("Averaged curve");
  int count = 0, with_sigma = 0;
  std::string titles;
  for (int j = 1; j <= lp::nb_patterns; ++j) {
    if (lp::trace_pattern(j) == 0 || lp::nombre_de_points(j) != n) continue;
    ++count;
    if (with_sigmas(j)) ++with_sigma;
    titles += lmo_text::curve_legend(j) + " \\ ";
    for (int i = 1; i <= n; ++i) accumulate(i, r, j, i);
  }
  // Requires every loaded pattern to be shown, of matching length and with sigmas. With three
  // loaded and one hidden, with_sigma reaches 2 at most and the flag is not set here.
  if (with_sigma == lp::nb_patterns) lp::sigma_read(r) = 1;
  if (count <= 1) return not_identical("Averaged curve");
  finish(r, ref, n, "averaged_curve");
  result_title = "Average curve: " + titles.substr(0, 113);
  for (int i = 1; i <= n; ++i) {
    lp::Y(i, r) *= 1.0f / count;
    // The column holds the root of the summed squares, so dividing by count gives the sigma of the
    // mean: four curves of sigma 2 give 4, then 1.
    if (lp::sigma_read(r) != 0 && lp::sigma_arrays && r <= lp::sigma.ubound(2)) lp::sigma(i, r) /= count;
  }
  log_line(std::string(10, ' ') + result_title);
}

void data_normalization() {
  float rate = 100.0f;
  if (!ask_real("Normalization:", "Enter normalization rate: [100]:", rate, "1.")) return;
  // Zero, negative and tiny rates fall back to 100, which keeps the factor below from flattening
  // or inverting the curves.
  if (rate < 1.0e-6f) rate = 100.0f;
  // extra_pattern adds the calculated curve to the range when there is one, and the minimum keeps
  // j inside the arrays.
  for (int j = 1; j <= std::min(lp::nb_patterns + lp::extra_pattern, lp::Max_Patterns); ++j) {
    if (lp::trace_pattern(j) == 0 || lp::nombre_de_points(j) <= 0) continue;
    float top = -3.4028235e38f;
    for (int i = 1; i <= lp::nombre_de_points(j); ++i) top = std::max(top, static_cast<float>(lp::Y(i, j)));
    // A curve without a positive maximum is left as it is, which also avoids a division by zero.
    if (!(top > 0.0f)) continue;
    // With a rate of 100 and a maximum of 2500 the factor is 0.04, so an intensity of 500 becomes
    // 20.
    const float f = rate / top;
    for (int i = 1; i <= lp::nombre_de_points(j); ++i) {
      lp::Y(i, j) *= f;
      if (with_sigmas(j)) lp::sigma(i, j) *= f;
    }
  }
  log_line(macros::trimmed(runtime_format::format_line("(10X,A,F10.4)", " ===> normalization_rate: ", rate)));
  // The extrema are worked out again before the full Y range is copied and the plot drawn, because
  // the scaling has changed the intensities.
  lmo_plot::calcul_extrema();
  lmo_plot::ymax_full = lmo_zoom::plot_y_max;
  lmo_plot::ymin_full = lmo_zoom::plot_y_min;
  lmo_plot::dessin();
}

void arithmetic_command(int command) {
  static const char* const logs[3] = {"> Add Y data", "> Plot difference curve", "> Plot averaged curve"};
  // This range test also protects the index into logs: 601 to 603 map to 0 to 2.
  if (command < 601 || command > 603) return;
  log_line(logs[command - 601]);
  if (lp::nb_patterns + 1 > lp::Max_Patterns) return;
  if (command == 601) addition();
  // A difference is of two curves: those plotted.
  if (command == 602 && lmo_file::nb_files_on_screen == 2) soustraction("");
  if (command == 603) moyenne();
  if (lp::extra_pattern == 1) {
    lmo_plot::dessin();
    // The menus follow the calculated curve: save Sup file is offered for it.
    menu_module::modification_menus();
  }
}

void enter_coef(int j) {
  // Set at the start so that each early return reads as a cancel to multiply_command; it becomes
  // true only once both fields have been read.
  dialog_ok = false;
  if (lp::command_file_run) return;
  std::array<sk::DialogItem, 6> items;
  sk::set_dialog_item(items[0], sk::ItemStatic, {.caption = "X multiplying coefficient:", .x = 10, .y = 12, .width = 130});
  sk::set_dialog_item(items[1], sk::ItemEdit,
                      {.text = macros::transf_variable_text_formate(lp::coef_mult_X(j)), .x = 145, .y = 10,
                       .width = 60, .height = 10});
  sk::set_dialog_item(items[2], sk::ItemStatic, {.caption = "Y multiplying coefficient:", .x = 10, .y = 30, .width = 130});
  sk::set_dialog_item(items[3], sk::ItemEdit,
                      {.text = macros::transf_variable_text_formate(lp::coef_mult_Y(j)), .x = 145, .y = 28,
                       .width = 60, .height = 10});
  sk::set_dialog_item(items[4], sk::ItemOk, {.x = 30, .y = 52});
  sk::set_dialog_item(items[5], sk::ItemCancel, {.x = 120, .y = 52});
  const std::string caption =
      runtime_format::format_line("(I3)", j) + "- " + lmo_text::curve_legend(j);
  if (sk::dialog_box(items, caption, {.width = 220, .font = lp::dialog_font}) != sk::ResultOk) return;
  float cx = 0.0f, cy = 0.0f;
  for (const int k : {1, 3})
    if (macros::trimmed(items[k].text).empty()) items[k].text = "1.";
  // An unreadable coefficient changes nothing: the caller takes it as a cancel.
  if (runtime_format::read_list(items[1].text, cx) != 0 || runtime_format::read_list(items[3].text, cy) != 0) return;
  dialog_ok = true;
  // A coefficient below 1.0e-6, zero and negatives included, becomes 1 and leaves that axis
  // unchanged.
  lp::coef_mult_X(j) = cx < 1.0e-6f ? 1.0f : cx;
  lp::coef_mult_Y(j) = cy < 1.0e-6f ? 1.0f : cy;
  // The totals are running products while coef_mult holds the last entry only: entering 2 and
  // later 3 multiplies the total by 6.
  lp::total_coef_mult_X(j) *= lp::coef_mult_X(j);
  lp::total_coef_mult_Y(j) *= lp::coef_mult_Y(j);
  log_line(runtime_format::format_line("(10X,I3,2F8.4)", j, lp::coef_mult_X(j), lp::coef_mult_Y(j)));
}

void multiply_command() {
  if (lp::nb_patterns == 0) {
    macros::show_message("! No data on screen!", "Lumeo message: ");
    return;
  }
  log_line("> Multiply X and Y data by a given coefficient");
  std::vector<int> patterns;
  for (int j = 1; j <= lp::nb_patterns; ++j)
    if (lp::trace_pattern(j) != 0) patterns.push_back(j);
  if (lp::nb_patterns > 1) {
    lmo_box0::dialog_box_select_every_or_single();
    if (!lp::ok) return;
    if (lmo_box0::single_pattern) {
      int n = 1;
      lmo_box::dialog_box_enter_integer("only_one_file", n);
      if (!lp::ok || n < 1 || n > lp::nb_patterns) return;
      // A pattern chosen by number replaces the whole list, so it is scaled even when it is not
      // shown.
      patterns = {n};
    }
  }
  // All coefficients are asked before any point is scaled, so a cancel at a later pattern leaves
  // the X and Y data of the earlier ones untouched.
  for (const int j : patterns) {
    enter_coef(j);
    if (!dialog_ok) return;
  }
  for (const int j : patterns)
    for (int i = 1; i <= lp::nombre_de_points(j); ++i) {
      lp::X(i, j) *= lp::coef_mult_X(j);
      lp::Y(i, j) *= lp::coef_mult_Y(j);
      // Sigmas are uncertainties on Y, so they follow the Y coefficient alone; the row test keeps
      // i within the sigma array.
      if (with_sigmas(j) && i <= lp::sigma.ubound(1)) lp::sigma(i, j) *= lp::coef_mult_Y(j);
    }
  lmo_plot::dessin();
}

}  // namespace lmo_calc
