// lumeo's plot of one interatomic distance along a sequential refinement: its
// value in every data file of the distance list gathered after the run (the
// distance files the refinement program wrote, one block per data file).
#include <algorithm>

#include "lmo_box.h"
#include "lmo_cyc.h"
#include "lmo_cyc_internal.h"
#include "lmo_file.h"
#include "lmo_plot.h"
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
namespace rf = runtime_format;
using lmo_box::log_line;
using macros::left_adjusted;
using macros::trimmed;

// Searching backwards from position 0 can match only at the very start, so the rest of the line is
// not scanned; the callers pass left-adjusted text.
bool begins(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// Columns first .. last (from 1) of a line, blank where the line is shorter.
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
  // The size test comes first because substr throws when its start lies past the end of the
  // string; the padding below then gives exactly last - first + 1 characters.
  std::string text = line.size() >= first ? line.substr(first - 1, last - first + 1) : "";
  text.resize(last - first + 1, ' ');
  return text;
}

// The first four characters of an atom label, left-adjusted.
std::string atom_part(const std::string& field) {
  // Labels are cut or padded to four characters, "Pb" becoming "Pb  ", so that the " - " stands at
  // the same place in every entry of the list.
  std::string text = left_adjusted(field).substr(0, 4);
  text.resize(4, ' ');
  return text;
}

}  // namespace

bool seq_distance_label(const std::string& line, std::string& label) {
  int t[3] = {0, 0, 0};
  // A "(" in column 47 marks the fixed layout, whose three components stand in columns 48-49,
  // 53-54 and 58-59.
  if (line.size() >= 47 && line[46] == '(') {
    for (int k = 0; k < 3; ++k)
      if (rf::read_list(columns(line, 48 + 5 * k, 49 + 5 * k), t[k]) != 0) return false;
  } else {
    // from column 72 on, or further where a distance wider than its twelve
    // columns moved the line over
    const std::size_t open = line.size() > 71 ? line.find('(', 71) : std::string::npos;
    const std::size_t close = open == std::string::npos ? open : line.find(')', open);
    if (close == std::string::npos) return false;
    // Here the three components are read together as one list from the text between the
    // parentheses.
    if (rf::read_list(line.substr(open + 1, close - open - 1), t[0], t[1], t[2]) != 0) return false;
  }
  std::string shift;
  for (int v : t) {
    // Only components from -5 to 4 fit in one digit: the translation (-1, 0, 1) gives "456", while
    // a component of 5 would give 10 and the line is refused.
    if (v + 5 < 0 || v + 5 > 9) return false;
    shift += static_cast<char>('0' + v + 5);
  }
  // Trimming removes the padding of the second atom only, so the "_" follows its name directly,
  // while the padding of the first one stays.
  label = "(" + trimmed(atom_part(columns(line, 17, 22)) + " - " + atom_part(columns(line, 26, 31))) + "_" + shift +
          ")";
  return true;
}

// Finds the distance by its rank within each block, not by its label, so the rows counted here
// must be those lecture_seq_dist listed from the first block. The result goes into pattern
// lp::nb_patterns, which the caller sets beforehand.
bool read_seq_dis_file() {
  const auto lines = lmo_file::file_lines(trimmed(dis_list_file));
  int n = 0;
  if (!lines || !seq_data_files(*lines, n)) return false;
  std::vector<float> x, y, sig;
  // block counts the program headings met so far, and rank the distance rows of the current block;
  // rank runs on through several tables of one block.
  int block = 0, rank = 0;
  bool table = false, found = false;
  int skip = 0;
  // The distance of the block just ended; false when it had none of that rank.
  const auto close_block = [&] {
    // The first heading has no block before it to close. For the others, x grows here and y and
    // sig where the row is found, so the three stay of equal length.
    if (block == 0) return true;
    if (!found) return false;
    x.push_back(static_cast<float>(block));
    return true;
  };
  // The first two lines are the list's own heading. A heading beyond the n-th block closes block
  // n, raises block to n + 1 and so ends the loop.
  for (std::size_t at = 2; at < lines->size() && block <= n; ++at) {
    const std::string& line = (*lines)[at];
    const std::string text = left_adjusted(line);
    if (trimmed(text).empty()) continue;
    if (has(text, "PROGRAM NEXDIST")) {
      if (!close_block()) return false;
      ++block;
      rank = 0, table = found = false;
      continue;
    }
    if (block == 0) continue;
    // One more non-blank line after this one is passed over; blank lines were dropped above and do
    // not count.
    if (begins(text, "Distances less than")) {
      table = true, skip = 1;
      continue;
    }
    if (!table) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    if (begins(text, "==========")) {
      table = false;
      continue;
    }
    // The order of these tests matters: rank is raised only for a row with "(" in column 16 and
    // ")" in column 32. With dist_index 3, the first two such rows are passed over and the third
    // is read.
    if (line.size() < 32 || line[15] != '(' || line[31] != ')' || ++rank != dist_index || block > n) continue;
    // the distance with its deviation, from column 34 to the blank after it
    const std::size_t begin = line.find_first_not_of(' ', 33);
    // When no blank follows the value, find gives npos and the length becomes huge, so substr
    // takes the rest of the line.
    std::string value_text = begin == std::string::npos ? "" : line.substr(begin, line.find(' ', begin) - begin);
    float value = 0.0f, esd = 0.0f;
    macros::get_value_esd(value_text, value, esd);
    y.push_back(value), sig.push_back(esd);
    found = true;
  }
  // When the file ends within block n or earlier, no further heading has closed the last block, so
  // it is closed here; after a heading n + 1 it already was.
  if (block <= n && !close_block()) return false;
  if (static_cast<int>(x.size()) < n) return false;
  x.resize(static_cast<std::size_t>(n)), y.resize(x.size()), sig.resize(x.size());
  const std::string label = trimmed(dist_list[static_cast<std::size_t>(dist_index - 1)]);
  lmo_file::y_legend_text = "distance (\xc3\x85)";
  fill_seq_pattern(x, y, sig, trimmed(dis_list_file), label, "dist_" + label);
  dis_seq_mode = lmo_plot::seq_dist_plot = true;
  return true;
}

bool seq_dist_list_dialog_box(const std::string& phase) {
  std::vector<sk::DialogItem> items(5);
  // std::clamp needs a lower bound not above the upper one, so the list must hold at least one
  // distance; lecture_seq_dist returns before the dialog when it is empty. A dist_index of 0
  // selects the first entry.
  sk::set_dialog_item(items[0], sk::ItemList,
                      {.state = std::clamp(dist_index, 1, nb_dist_seq), .x = 10, .y = 10, .width = 100, .height = 80,
                       .font = lp::dialog_font, .lines = dist_list});
  sk::set_dialog_item(items[1], sk::ItemStatic, {.caption = "X legend: ", .x = 10, .y = 100, .width = 150});
  sk::set_dialog_item(items[2], sk::ItemEdit,
                      {.text = trimmed(lp::x_legend_text), .x = 60, .y = 100, .width = 80, .height = 10});
  sk::set_dialog_item(items[3], sk::ItemOk, {.x = 20, .y = 125});
  sk::set_dialog_item(items[4], sk::ItemCancel, {.x = 70, .y = 125});
  if (sk::dialog_box(items, phase_title(phase, "Select calculated distance to plot"), {.font = lp::dialog_font}) !=
      sk::ResultOk)
    return false;
  dist_index = std::clamp(items[0].state, 1, nb_dist_seq);
  lp::x_legend_text = trimmed(items[2].text);
  return read_seq_dis_file();
}

void lecture_seq_dist(const std::string& phase) {
  lp::ok = false;
  const auto lines = lmo_file::file_lines(trimmed(dis_list_file));
  if (!lines) {
    macros::show_message("! ERROR OPENING THE " + trimmed(dis_list_file) + " FILE !", "Lumeo message:");
    return;
  }
  // The list is the distances of the first block; a line that gives no label ends it.
  dist_list.clear();
  int blocks = 0, skip = 0;
  bool table = false;
  for (const std::string& line : *lines) {
    const std::string text = left_adjusted(line);
    if (has(text, "PROGRAM NEXDIST")) {
      // The second heading ends the search, since the labels come from the first data file alone.
      if (++blocks == 2) break;
      continue;
    }
    if (blocks == 0) continue;
    if (begins(text, "Distances less than")) {
      // Unlike in read_seq_dis_file, blank lines count among the eight passed over here.
      table = true, skip = 8;
      continue;
    }
    if (!table) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    if (begins(text, "----------") || begins(text, "#")) {
      table = false;
      continue;
    }
    if (!has(line, "(")) continue;
    std::string label;
    if (!seq_distance_label(line, label)) break;
    dist_list.push_back(label);
    if (static_cast<int>(dist_list.size()) == max_dist_seq) break;
  }
  nb_dist_seq = static_cast<int>(dist_list.size());
  if (nb_dist_seq == 0) {
    macros::show_message("! No distance in the " + trimmed(dis_list_file) + " file !", "Lumeo message:");
    return;
  }
  if (!room_for_seq_pattern()) return;
  // The readers fill the pattern numbered lp::nb_patterns, so it is raised before the dialog and
  // put back when the user cancels or the values cannot be read.
  const int kept_patterns = lp::nb_patterns;
  ++lp::nb_patterns;
  if (!seq_dist_list_dialog_box(phase)) {
    lp::nb_patterns = kept_patterns;
    lp::ok = false;
    return;
  }
  log_line(" > " + trimmed(dis_list_file) + ": distance " + dist_list[dist_index - 1]);
  if (!lp::command_file_run) {
    menu_module::modification_menus();
    if (!menu_module::dist_buttons_shown) menu_module::modif_toolbar("dist");
    lumeo_commands::redraw_plot();
  }
}

void plot_next_dist(int step) {
  dist_index += step;
  if (dist_index < 1 || dist_index > nb_dist_seq) {
    // The inner maximum keeps the bounds of the clamp in order when no list has been read.
    dist_index = std::clamp(dist_index, 1, std::max(nb_dist_seq, 1));
    return;
  }
  // The new curve takes the place of pattern 1, and being the first pattern it also sets the plot
  // title. The sigma arrays are not checked here: they come from room_for_seq_pattern, called for
  // the first plot.
  lp::nb_patterns = 1;
  if (!read_seq_dis_file()) return;
  log_line(" > distance " + dist_list[dist_index - 1]);
  if (!lp::command_file_run) lumeo_commands::redraw_plot();
}

}  // namespace lmo_cyc
