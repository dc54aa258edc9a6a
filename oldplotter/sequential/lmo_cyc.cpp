// lumeo's plots of a sequential refinement's summary (.seq).
#include "lmo_cyc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "lmo_box.h"
#include "lmo_file.h"
#include "lmo_plot.h"
#include "lmo_seq_mic.h"
#include "lmo_seq_words.h"
#include "lmo_prf_cif.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "macros.h"
#include "menu_module.h"
#include "runtime_format.h"
#include "second_kit.h"

namespace lmo_cyc {

namespace {

namespace lp = lumeo_params;
namespace sk = second_kit;
using lmo_box::log_line;
using macros::left_adjusted;
using macros::trimmed;

const char* const title = "Lumeo message:";

// The search is anchored at position 0, so a match further along the text doesn't count, and an
// empty start matches any text.
bool begins(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

using lmo_seq_words::number;
using lmo_seq_words::words_of;

// A line "number name value sigma" of the phase and parameter lines. The refinement program
// writes the number in six columns straight before the name, so the number is taken from the
// digits that begin the line and the name is the word that follows them.
struct item_line {
  int number = 0;
  std::string name;
  // On the first line of a phase the second number is a factor of its own, not an error, and
  // read_seq_summary stores it as the value of the neighbouring curve.
  double value = 0.0, sigma = 0.0;
};
// Returns false unless the line starts with a digit and has a name and two numbers after it. "
// 12Scale 0.5 0.01" gives number 12, name "Scale", value 0.5 and sigma 0.01. On failure the item
// may be partly filled, so callers use it only after true.
bool read_item_line(const std::string& line, item_line& item) {
  const std::string text = left_adjusted(line);
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == 0) return false;
  item.number = std::atoi(text.substr(0, digits).c_str());
  const std::vector<std::string> words = words_of(text.substr(digits));
  if (words.size() < 3) return false;
  item.name = words[0];
  return number(words[1], item.value) && number(words[2], item.sigma);
}

// The numbers of a keyword line after its keyword (columns from `column`, counted from 1).
std::vector<double> numbers_after(const std::string& line, std::size_t column) {
  // Reading stops at the first word that is not a number, and what was read before it is kept. A
  // line shorter than the column gives an empty vector, so callers test the size before they
  // index.
  std::vector<double> values;
  for (const std::string& word : words_of(line.size() >= column ? line.substr(column - 1) : "")) {
    double v = 0.0;
    if (!number(word, v)) break;
    values.push_back(v);
  }
  return values;
}

// The phase number as the legends write it: one digit below 10, two from 10 to 99.
std::string phase_text(int k) { return std::to_string(k); }

// Returns false so that a reader can show the message, clear lp::ok and leave in one statement.
bool fail(const std::string& text) {
  macros::show_message(text, title);
  lp::ok = false;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- reading

void skip_background_box() {
  std::vector<sk::DialogItem> items(3);
  sk::set_dialog_item(items[0], sk::ItemStatic,
                      {.caption = "Do you want to skip refined background parameters  ?", .x = 10, .y = 10,
                       .width = 180});
  sk::set_dialog_item(items[1], sk::ItemYes, {.x = 50, .y = 25, .width = 35});
  sk::set_dialog_item(items[2], sk::ItemNo, {.x = 100, .y = 25, .width = 35});
  // Any result other than ResultNo counts as yes. The answer stays in skip_background, which
  // read_seq_summary consults for the curve count and again while storing parameters.
  const int answer = sk::dialog_box(items, "Lumeo \\ Plot of SEQ file parameters:",
                                    {.x = 0.3, .y = 0.35, .font = lp::dialog_font});
  skip_background = answer == sk::ResultNo ? 0 : 1;
}

// Reads the file in two passes: the first block is scanned for the counts that fix the number of
// curves, then all blocks are read to fill them. Curve 0 is the global chi-square, curves 1 to 4 *
// nphase belong to the phases, and the refined parameters follow. Each curve holds one point per
// refinement block. On failure the message has been shown, lp::ok is false and the summary may be
// partly filled.
bool read_seq_summary(seq_summary& summary) {
  summary = {};
  const std::string name = trimmed(seq_file);
  const auto lines = lmo_file::file_lines(name);
  if (!lines) return fail("! ERROR OPENING THE " + name + " FILE !");
  // The first block gives the counts of parameters and phases and of the background parameters.
  int numpar = 0, nphase = 0, background = 0, blocks = 0;
  for (const std::string& line : *lines) {
    const std::vector<std::string> words = words_of(line);
    // A blank or one-word line ends the counting pass, as does the second NEW_REFINEMENT line.
    if (words.size() < 2) break;
    if (begins(words[0], "NEW_REFINEMENT") && ++blocks == 2) break;
    if (begins(words[0], "NUMPAR") || begins(words[0], "NPHASE")) {
      // Both keywords have six letters, so their numbers start at column 7. A keyword without a
      // number counts as 0, and for the phases that is refused below.
      const std::vector<double> v = numbers_after(line, 7);
      (begins(words[0], "NUMPAR") ? numpar : nphase) = v.empty() ? 0 : static_cast<int>(v[0]);
    }
    item_line item;
    // Background parameters are recognised by the "Bck_" prefix of their name, and the same test
    // drops them in the second pass. The two must agree, or the curves would not match their
    // count.
    if (read_item_line(line, item) && begins(item.name, "Bck_")) ++background;
  }
  // One curve for chi-square, four per phase and one per parameter: 10 parameters and 2 phases
  // give 10 + 8 + 1 = 19 curves, or 16 when 3 background parameters are skipped.
  int ncurves = numpar + 4 * nphase + 1;
  if (ncurves < 1 || numpar < 0) return fail("Unknown number of refined parameters !!");
  if (nphase <= 0) return fail("Number of phase not defined !!");
  if (background > 0) {
    skip_background_box();
    if (skip_background == 1) ncurves -= background;
  }
  summary.curves.resize(static_cast<std::size_t>(ncurves));
  auto& curves = summary.curves;
  curves[0].legend = "GLOBAL_CHI_2";
  curves[0].error_bars = false;
  const std::size_t n_lines = lines->size();
  // Both values live outside the loop, so a block without a PARVAL line repeats those of the block
  // before it, and a first block without one gets zeros.
  float parval = 0.0f;
  int file_number = 0, block = 0;
  // The index counts from 0 and the message from 1, hence the added 1.
  const auto line_error = [&](const std::string& text, std::size_t at) {
    return fail(text + " (" + name + ", line " + std::to_string(at + 1) + ")");
  };
  for (std::size_t at = 0; at < n_lines; ++at) {
    const std::string& line = (*lines)[at];
    if (begins(line, "NEW_REFINEMENT")) {
      // Tested before the count goes up, so exactly Max_Points blocks are accepted.
      // lecture_seq_file relies on this bound when it writes the points into arrays of that size.
      if (block == lp::Max_Points)
        return fail("! More refinements than MaxPoints: please increase MaxPoints in \"lumeo.set\" !");
      ++block;
      const std::string block_name = trimmed(left_adjusted(line.size() > 14 ? line.substr(14) : ""));
      if (block == 1) first_refinement_name = block_name;
      last_refinement_name = block_name;
      summary.parval.push_back(parval);
      summary.file_number.push_back(file_number);
      // Every curve gets a zero point as the block opens, and the lines that follow overwrite it
      // through back(). The curves thus keep equal lengths even when a block lacks some of its
      // lines; a missing value shows as 0.
      for (seq_curve& c : curves) c.y.push_back(0.0f), c.sigma.push_back(0.0f);
    } else if (block == 0) {
      // Lines ahead of the first block are passed over, because the back() calls below need at
      // least one point in each curve.
      continue;
    } else if (begins(line, "PARVAL")) {
      const std::vector<double> v = numbers_after(line, 7);
      if (v.size() < 2) return line_error("Invalid PARVAL line !", at);
      file_number = static_cast<int>(v[0]), parval = static_cast<float>(v[1]);
      summary.file_number.back() = file_number, summary.parval.back() = parval;
    } else if (begins(line, "GLOBAL_CHI_2")) {
      const std::vector<double> v = numbers_after(line, 13);
      if (v.empty()) return line_error("Invalid GLOBAL_CHI_2 line !", at);
      curves[0].y.back() = static_cast<float>(v[0]);
      for (int k = 1; k <= nphase; ++k) {
        for (int row = 0; row < 3; ++row) {
          item_line item;
          // The phase lines are consumed here by moving the outer loop's index. It may step past
          // the last line, so the reported position is held to the last existing one.
          if (++at >= n_lines || !read_item_line((*lines)[at], item))
            return line_error("Invalid line of phase " + std::to_string(k) + " !", std::min(at, n_lines - 1));
          // Row 0 fills two curves, rows 1 and 2 one each. For phase 2 the base is 5, so row 0
          // fills curves 5 and 6, row 1 fills 7 and row 2 fills 8.
          const std::size_t c = static_cast<std::size_t>(1 + 4 * (k - 1) + (row == 0 ? 0 : row + 1));
          const std::string word = item.name.ends_with(":") ? item.name.substr(0, item.name.size() - 1) : item.name;
          if (row == 0) {
            const bool own_words = k >= 100 || lmo_file::nb_phases == 1;
            curves[c].legend = own_words ? item.name : "RB_" + phase_text(k) + " (%)";
            curves[c + 1].legend = own_words ? "RF (%):" : "RF_" + phase_text(k) + " (%)";
            curves[c].y.back() = static_cast<float>(item.value);
            // This line's last number is the second factor's value, so the sigmas of both curves
            // keep the zero they were opened with.
            curves[c + 1].y.back() = static_cast<float>(item.sigma);
            curves[c].error_bars = curves[c + 1].error_bars = k != 1;
          } else {
            curves[c].legend = word + "_" + phase_text(k);
            curves[c].y.back() = static_cast<float>(item.value);
            curves[c].sigma.back() = static_cast<float>(item.sigma);
          }
        }
      }
      // The first parameter curve comes right after the phase curves, at index 9 for two phases.
      // The index restarts in each block, so a parameter finds its curve by its position among the
      // kept lines, not by its name.
      std::size_t next = static_cast<std::size_t>(4 * nphase + 1);
      for (int m = 0; m < numpar && at + 1 < n_lines; ++m) {
        item_line item;
        // The next line is looked at before it is consumed. One that is not a parameter line, such
        // as the next NEW_REFINEMENT, is therefore left for the outer loop.
        if (!read_item_line((*lines)[at + 1], item)) break;
        ++at;
        // A skipped background line still counts towards numpar but does not advance next, so the
        // kept parameters stay packed together.
        if (skip_background == 1 && background > 0 && begins(item.name, "Bck_")) continue;
        // The curves were sized from the first block. A later block with fewer background lines
        // could offer more parameters than there are curves, and the surplus is ignored.
        if (next >= curves.size()) continue;
        curves[next].legend = item.name;
        curves[next].y.back() = static_cast<float>(item.value);
        curves[next].sigma.back() = static_cast<float>(item.sigma);
        ++next;
      }
    }
  }
  if (block == 0) return fail("! No refinement in the SEQ file " + name + " !");
  lp::ok = true;
  return true;
}

// Offers the n curves held in patterns first + 1 to first + n, and returns false, with the plot
// settings untouched, unless OK is pressed. Items 0 to n - 1 are the check boxes; the six after
// them are two radio buttons, the X legend's caption and edit field, OK and Cancel.
bool dialog_box_select_files_seq(int n, int first) {
  std::vector<sk::DialogItem> items(static_cast<std::size_t>(n + 6));
  for (int k = 0; k < n; ++k)
    sk::set_dialog_item(items[k], sk::ItemCheck,
                        {.caption = runtime_format::format_line("(I3)", k + 1) + "- " +
                                    trimmed(lp::data_file_features(first + k + 1).title),
                         .state = lp::trace_pattern(first + k + 1) != 0 ? 1 : 0, .x = 10 + 100 * (k / 20),
                         .y = 11 * (k % 20 + 1), .width = 100});
  // The other controls sit under the last check box. With 45 curves in columns of 20, that box is
  // the fifth of the third column, so column_x is 210 and last_y is 55.
  const int column_x = 10 + 100 * ((n - 1) / 20), last_y = 11 * ((n - 1) % 20 + 1);
  sk::set_dialog_item(items[n], sk::ItemRadio,
                      {.caption = " File order", .state = seq_x_file_order == 1 ? 1 : 0, .x = column_x,
                       .y = last_y + 20, .width = 100});
  sk::set_dialog_item(items[n + 1], sk::ItemRadio,
                      {.caption = " External parameter", .state = seq_x_file_order == 1 ? 0 : 1, .x = column_x,
                       .y = last_y + 30, .width = 100});
  sk::set_dialog_item(items[n + 2], sk::ItemStatic,
                      {.caption = "X legend: ", .x = column_x, .y = last_y + 45, .width = 35});
  sk::set_dialog_item(items[n + 3], sk::ItemEdit,
                      {.text = trimmed(lp::x_legend_text), .x = column_x + 35, .y = last_y + 45, .width = 80,
                       .height = 10});
  sk::set_dialog_item(items[n + 4], sk::ItemOk, {.x = column_x, .y = last_y + 65});
  sk::set_dialog_item(items[n + 5], sk::ItemCancel, {.x = column_x + 50, .y = last_y + 65});
  std::string short_name, directory;
  macros::get_name_directory(trimmed(seq_file), short_name, directory);
  const int columns = (n - 1) / 20 + 1;
  if (sk::dialog_box(items, "SEQ file: " + short_name, {.width = 100 * columns + 50, .font = lp::dialog_font}) !=
      sk::ResultOk)
    return false;
  int ticked = 0;
  lmo_file::y_legend_text.clear();
  for (int k = 0; k < n; ++k) {
    const bool on = items[k].state == 1;
    lp::trace_pattern(first + k + 1) = on ? 1 : 0;
    if (!on) continue;
    // The first ticked curve becomes the current one and lends its title to the Y legend. A second
    // tick clears the legend again, since one name would not fit several curves.
    if (++ticked == 1) {
      lmo_file::num_file_on_screen = first + k + 1;
      lmo_file::y_legend_text = trimmed(lp::data_file_features(first + k + 1).title);
    } else {
      lmo_file::y_legend_text.clear();
    }
  }
  lmo_file::nb_files_on_screen = ticked;
  seq_x_file_order = items[n].state == 1 ? 1 : 0;
  const std::string legend = trimmed(items[n + 3].text);
  lp::x_legend_text = !legend.empty() ? legend : seq_x_file_order == 1 ? "File order" : "External parameter";
  return true;
}

// The curves are written as patterns beyond lp::nb_patterns, and that count is raised only after
// the dialog is accepted. Until then they do not belong to the patterns held, which is how a
// cancelled dialog drops them.
void lecture_seq_file() {
  seq_summary summary;
  if (!read_seq_summary(summary)) return;
  const int n = static_cast<int>(summary.curves.size());
  const int first = lp::nb_patterns;
  // Checked before anything is written, since the curves are added to the patterns already held
  // and both must fit together.
  if (first + n > lp::Max_Patterns) {
    fail("! The SEQ file gives " + std::to_string(n) + " curves: please increase MaxPatterns in \"lumeo.set\" !");
    return;
  }
  if (!lp::sigma_arrays || lp::sigma.ubound(2) < lp::Max_Patterns || lp::sigma.ubound(1) < lp::Max_Points) {
    lp::sigma_arrays = true;
    lp::sigma = latx::barray2<double>(lp::Max_Points, lp::Max_Patterns);
  }
  if (lp::sigma_read.size() < static_cast<std::size_t>(lp::Max_Patterns))
    lp::sigma_read = latx::barray1<int>(lp::Max_Patterns);
  seq_mode = true;
  const int blocks = static_cast<int>(summary.parval.size());
  for (int j = 1; j <= n; ++j) {
    const seq_curve& c = summary.curves[j - 1];
    const int p = first + j;
    for (int i = 1; i <= blocks; ++i) {
      lp::X(i, p) = summary.parval[i - 1];
      lp::Y(i, p) = c.y[i - 1];
      lp::sigma(i, p) = c.sigma[i - 1];
    }
    lp::nombre_de_points(p) = blocks;
    // Curves start untraced, so the dialog, which takes its ticks from trace_pattern, opens with
    // none of them selected.
    lp::trace_pattern(p) = 0;
    lp::sigma_read(p) = c.error_bars ? 1 : 0;
    lp::pattern_features(p).style = 0;
    lp::data_file_features(p) = {.format_number = -10, .file_name = trimmed(seq_file), .short_name = c.legend,
                                 .title = c.legend};
  }
  lp::X_space = 0;
  lmo_plot::error_bars_on = true;
  // The curves' points are not joined: their line style is theirs, not the settings'.
  lmo_plot::user_styles = true;
  if (!dialog_box_select_files_seq(n, first)) {
    // The curves read are dropped; the patterns held before stay.
    lp::ok = true;
    return;
  }
  // The external parameter is given up when it cannot spread the points: values 300, 300, 300 have
  // no range, and 0, 0, 0 also stay below the threshold, while 10, 20, 30 are kept. A single
  // refinement is not tested.
  if (blocks > 1 && seq_x_file_order == 0) {
    float low = FLT_MAX, high = -FLT_MAX;
    for (float x : summary.parval) low = std::min(low, x), high = std::max(high, x);
    if (std::fabs(high - low) < 1.0e-4f || high < 1.0e-4f) {
      seq_x_file_order = 1;
      lp::x_legend_text = "File order";
      macros::show_message(" >> Unknown or erroneous external parameter values :  File order will be used !", title,
                           false);
    }
  }
  // File order uses the first number of each PARVAL line, not the block's rank. It replaces the X
  // values stored above, so it has to follow the fallback that may just have selected it.
  if (seq_x_file_order == 1)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= blocks; ++i) lp::X(i, first + j) = static_cast<float>(summary.file_number[i - 1]);
  static const char* const standard_legends[] = {"2 Theta (deg.)", "t.o.f. (microsec.)", "Energy (Kev)",
                                                 "sinTheta / lambda (\xc3\x85-1)", "F2obs", "reflection number"};
  const std::string x_legend = trimmed(lp::x_legend_text);
  // The comparison asks whether a standard legend begins with the current text, so a shortened "2
  // Theta" is replaced too, while "File order" and "External parameter" match none and stay.
  const bool standard = std::any_of(std::begin(standard_legends), std::end(standard_legends),
                                    [&](const char* s) { return begins(s, x_legend); });
  if (x_legend.empty() || standard) lp::x_legend_text = "PARVAL";
  lmo_file::user_legends = true;
  lmo_file::plot_title.clear();
  lp::nb_patterns = first + n;
  lmo_plot::seq_file_plot = true;
  lp::current_file = trimmed(seq_file);
  log_line(" > " + trimmed(seq_file) + " read: " + std::to_string(n) + " curves of " + std::to_string(blocks) +
           " refinements");
  lp::ok = true;
  // With no curve ticked there is nothing to draw, and during a command file the redraw is not
  // made here.
  if (lmo_file::nb_files_on_screen > 0 && !lp::command_file_run) {
    menu_module::modification_menus();
    lumeo_commands::redraw_plot();
  }
}

void install() {
  lumeo_commands::sequential_reader = [](const std::string& name) {
    open_seq_file(name);
    // Success means that the file was read and that at least one curve is on screen.
    return lp::ok && lmo_file::nb_files_on_screen > 0;
  };
  lumeo_commands::installed_commands[918] = [] {
    log_line("> Run Quarvel (console version) in sequential mode");
    lp::reinitialisation();
    run_qv_seq();
  };
  lumeo_commands::installed_commands[919] = [] {
    log_line("> Display refined parameters after Quarvel sequential mode");
    select_qvseq_file("seq");
  };
  lumeo_commands::installed_commands[920] = [] {
    log_line("> Display hkl features from sequential refinement with Quarvel");
    select_qvseq_file("hkl");
  };
  lumeo_commands::installed_commands[921] = [] {
    log_line("> Display interatomic distances from sequential refinement with Quarvel");
    select_qvseq_file("dis");
  };
  for (const int command : {2018, 2019})
    lumeo_commands::installed_commands[command] = [command] {
      log_line(command == 2018 ? "> Display evolution of previous interatomic distance coming    from sequential "
                                 "Quarvel refinements"
                               : "> Display evolution of next interatomic distance coming     from sequential "
                                 "Quarvel refinements");
      // Outside the distance mode the command is logged and does nothing more.
      if (dis_seq_mode) plot_next_dist(command == 2019 ? +1 : -1);
    };
  // The previous and next buttons step through the reflections of a sequential plot; other
  // plots (the scans of single reflections first) keep their own stepping.
  for (const int command : {2013, 2014}) {
    auto& slot = lumeo_commands::installed_commands[command];
    // The slot's present handler is copied into the closure before the slot is overwritten, so
    // whatever installs the ordinary stepping must run before this function. A handler stored
    // later would replace this one. The copy may be empty, hence the test before it is called.
    slot = [command, other = slot] {
      if (!lmo_file::scan_2m5_mode && (hkl_seq_mode || lmo_seq_mic::mic_seq_mode))
        plot_following_hkl(command == 2014 ? +1 : -1);
      else if (other)
        other();
    };
  }
}

}  // namespace lmo_cyc
