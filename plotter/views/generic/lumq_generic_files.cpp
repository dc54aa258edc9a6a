// The readers of the generic graphs: the file dialog, the generic data file and the
// sequential-refinement summary.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_generic_graphs.h"
#include "lumq_generic_internal.h"
#include "lumq_initialize.h"

namespace lumq_generic_graphs {

namespace lsu = latx_string_utilities;
using latx_gui_messages::Error_Message;

// Negative sizes become 0, so the product cannot wrap. The accessors use max_points as the length
// of a column, so it must change together with the vectors: with 100 rows, x(3, 2) is element 2 +
// 100 = 102.
void Generic_Graph_Type::allocate(int rows, int cols) {
  max_points = std::max(rows, 0);
  columns = std::max(cols, 0);
  const std::size_t n = static_cast<std::size_t>(max_points) * static_cast<std::size_t>(columns);
  xv.assign(n, 0.0f);
  yv.assign(n, 0.0f);
  sv.assign(n, 0.0f);
}

// With n_plots at 0, GenericGraphs_Draw shows the intro screen although the point arrays are still
// there.
void Reset_Generic_Graph() {
  Generic_Graph_Type& g = Generic_Graph;
  g.plot_type = "polyl";
  g.legend_on.fill(false);
  g.errbar_on.fill(false);
  g.marker_on.fill(false);
  g.scatter_on.fill(false);
  g.curve_legend.fill(std::string(40, ' '));
  g.n_plots = 0;
  g.n_points.fill(0);
  // The texts are overwritten in place with blanks, so they keep their fixed lengths.
  for (std::string* t : {&g.title, &g.legend_x, &g.legend_y, &g.file_name}) std::fill(t->begin(), t->end(), ' ');
}

// Only the vectors are emptied and n_lines keeps its value, so line() must not be called again
// before read_file_lines has refilled file_lines.
void Free_Reader_State() {
  file_lines.clear();
  seq_blocks.clear();
  seq_param_names.clear();
  for (std::vector<int>* s : {&seq_sel_x, &seq_sel_y, &seq_sel_errbar, &seq_sel_marker, &seq_sel_legend}) s->clear();
}

std::string Generic_Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // Four characters include the dot, so "run.gdfx" also gives ".gdf"; trim shortens the result
  // when blanks follow a shorter extension.
  return dot == std::string::npos ? std::string() : lsu::l_case(lsu::trim(name.substr(dot, 4)));
}

namespace detail {

bool read_file_lines(const std::string& file_name) {
  lsu::number_lines(file_name, n_lines);
  // On this failure file_lines keeps the lines of the previous read.
  if (n_lines < 1) {
    Error_Message("No lines could be read");
    return false;
  }
  // The buffer gets its full size before the reading, one blank line of 132 characters per counted
  // line.
  file_lines.assign(static_cast<std::size_t>(n_lines), std::string(132, ' '));
  lsu::reading_lines(file_name, n_lines, file_lines);
  return true;
}

// The numbers after a keyword over lines first..last: their count, the first as an integer.
int key_count(const std::string& key, int first, int last, int& value) {
  std::array<float, 10> reals{};
  std::array<int, 10> ints{};
  int count = 0;
  // The search gets this function's own copy of first, so the caller's starting line does not
  // move.
  lsu::read_key_value(file_lines, first, last, key, reals, ints, count, '!');
  value = ints[0];
  return count;
}

std::string key_text(const std::string& key, int first, int last) {
  std::string rest;
  lsu::read_key_str(file_lines, first, last, key, rest, '!');
  return rest;
}

}  // namespace detail

namespace {

using detail::key_count;
using detail::key_text;

// Lines count from 1, and i must lie in 1..n_lines because nothing is checked here.
const std::string& line(int i) { return file_lines[static_cast<std::size_t>(i - 1)]; }

// The message of a bad point line, naming the file and the line (or the file's end).
void data_error(const std::string& file_name, int i) {
  // The end of the file is tested first, so line(i) is evaluated only for a line that exists.
  const std::string where = i > n_lines ? "the file ends at line " + std::to_string(n_lines) + " of " + file_name
                                        : "line " + std::to_string(i) + " of " + file_name + ": " + lsu::trim(line(i));
  Error_Message("Error reading data!\n" + where);
}

// The option word of a line: its first seven characters after the blanks, lower case.
std::string option_word(const std::string& text) {
  // Seven characters are just enough for "scatter". "Marker 3" is cut to "marker " and trimmed to
  // "marker", while "markers" stays as it is and matches no option.
  return lsu::trim(lsu::l_case(lsu::fit_width(lsu::adjustl(text), 7)));
}

}  // namespace

// Fills the record in stages: keywords, limits of the curve blocks, array size, then points and
// options block by block. ierr stays 1 until the last statement, so each early return reports
// failure, with the record possibly half filled. Option flags are only switched on here;
// Reset_Generic_Graph switches them off.
void Read_Gdf_File(const std::string& file_name, int& ierr) {
  ierr = 1;
  Generic_Graph_Type& g = Generic_Graph;
  if (!detail::read_file_lines(file_name)) return;
  lsu::set_text(g.title, key_text("TITLE", 1, n_lines), 132);
  int value = 0;
  if (key_count("N_PLOTS", 1, n_lines, value) != 1) {
    Error_Message("Error reading the number of Plots!");
    return;
  }
  g.n_plots = value;
  if (g.n_plots < 1) {
    Error_Message("Number of plots to draw is zero!");
    return;
  }
  lsu::set_text(g.legend_x, key_text("LEGEND_X", 1, n_lines), 132);
  lsu::set_text(g.legend_y, key_text("LEGEND_Y", 1, n_lines), 132);
  int first = 1;
  std::string type;
  lsu::read_key_str(file_lines, first, n_lines, "PLOT_TYPE", type, '!');
  // "HISTOGRAM" is cut to "histogr" and then to "histo", the five letters GenericGraphs_Draw
  // compares. Without a type the record keeps the one it had.
  if (!lsu::is_blank(type)) g.plot_type = lsu::l_case(lsu::fit_width(lsu::adjustl(type), 7)).substr(0, 5);

  // The limits of the curve blocks: opening and closing line, 0 when none.
  std::array<std::array<int, 2>, Max_Curves> blocks{};
  int block = 0;
  for (int i = 1; i <= n_lines; ++i) {
    const std::string text = lsu::adjustl(line(i));
    if (text.starts_with("{/")) {
      // The counter runs on past Max_Curves but nothing is stored there, so surplus blocks cannot
      // write outside the array.
      if (++block <= Max_Curves) blocks[static_cast<std::size_t>(block - 1)][0] = i;
    } else if (text.starts_with("/}") && block >= 1 && block <= Max_Curves) {
      blocks[static_cast<std::size_t>(block - 1)][1] = i;
    }
  }
  int valid = 0;
  for (const auto& b : blocks) {
    if (b[0] == 0 && b[1] == 0) break;
    // A block that was never closed has 0 as its second limit and is not counted.
    if (b[0] < b[1]) ++valid;
  }
  // At most Max_Curves blocks can be valid, so this test also rejects a larger n_plots before it
  // is used as an index.
  if (valid != g.n_plots) {
    Error_Message("Plot information incompatible with the number of curves!");
    return;
  }
  int largest = 0;
  for (int k = 1; k <= g.n_plots; ++k) {
    const auto& b = blocks[static_cast<std::size_t>(k - 1)];
    // Curves share one row count, the largest: 50 and 120 points give 120 rows and 2 columns. A
    // block without exactly one number is passed over here and refused in the loop below.
    if (key_count("N_POINTS", b[0], b[1], value) == 1) largest = std::max(largest, value);
  }
  if (largest <= 0) {
    Error_Message("Error reading the maximum points for curves!");
    return;
  }
  g.allocate(largest, g.n_plots);

  const bool pie = g.plot_type == "piech";
  for (int k = 1; k <= g.n_plots; ++k) {
    const auto [open, close] = blocks[static_cast<std::size_t>(k - 1)];
    std::string legend;
    int at = open;
    lsu::read_key_str(file_lines, at, close - 1, "{/", legend, '!');
    lsu::set_text(g.curve_legend[static_cast<std::size_t>(k - 1)], lsu::trim(legend), 40);
    at = open + 1;
    std::array<float, 10> reals{};
    std::array<int, 10> ints{};
    int count = 0;
    // The search must leave at on the N_POINTS line, because the points are counted from there.
    lsu::read_key_value(file_lines, at, close - 1, "N_POINTS", reals, ints, count, '!');
    if (count != 1) {
      Error_Message("Error in the number of points for this data set");
      return;
    }
    // No more points than the arrays hold (a negative count reads none).
    const int npts = std::clamp(ints[0], 0, largest);
    g.n_points[static_cast<std::size_t>(k - 1)] = npts;
    for (int i = 1; i <= npts; ++i) {
      const int l = at + i;
      if (l > n_lines) {
        data_error(file_name, l);
        return;
      }
      if (pie) {
        std::array<std::string, 3> words{std::string(40, ' '), std::string(40, ' '), std::string(40, ' ')};
        int nw = 0;
        lsu::getword(line(l), words, nw);
        std::array<float, 1> a{}, b{};
        std::array<int, 1> ia{}, ib{};
        int ca = 0, cb = 0;
        if (nw >= 1) lsu::getnum(words[0], a, ia, ca);
        if (nw >= 2) lsu::getnum(words[1], b, ib, cb);
        // The first two words must each give exactly one number; the third, the label, may be
        // absent.
        if (ca != 1 || cb != 1) {
          data_error(file_name, l);
          return;
        }
        g.x(i, k) = a[0];
        g.y(i, k) = b[0];
        // Slice labels share curve_legend with the curves, so the first one replaces the legend
        // taken from the block's opening line. Slices after the 40th keep their values but get no
        // label.
        if (i <= Max_Curves) lsu::set_text(g.curve_legend[static_cast<std::size_t>(i - 1)], lsu::trim(words[2]), 40);
      } else {
        reals.fill(0.0f);
        lsu::getnum(line(l), reals, ints, count);
        if (count < 1) {
          data_error(file_name, l);
          return;
        }
        g.x(i, k) = reals[0];
        // A missing y or sigma keeps the 0 from allocate, so the line "1.5 20" has sigma 0.
        if (count >= 2) g.y(i, k) = reals[1];
        if (count >= 3) g.sigma(i, k) = reals[2];
      }
    }
    const auto c = static_cast<std::size_t>(k - 1);
    // The whole block is scanned, so options may stand before or after the points.
    for (int l = open + 1; l <= close - 1; ++l) {
      if (lsu::adjustl(line(l)).starts_with('!')) continue;
      const std::string word = option_word(line(l));
      if (word == "marker") g.marker_on[c] = true;
      // Scatter also switches the marker on; scatter_on alone decides later that no line joins the
      // points.
      if (word == "scatter") g.marker_on[c] = g.scatter_on[c] = true;
      if (word == "errbar") g.errbar_on[c] = true;
      if (word == "legend") g.legend_on[c] = true;
    }
  }
  ierr = 0;
}

void Open_Generic_File(int& ierr) {
  ierr = 1;
  std::string name = std::filesystem::current_path().string() + lumq_initialize::Dir_Separator + ".gdf";
  gui::WSelectFile("Generic Data Files|*.gdf;*.seq|", gui::SelectChangeDir + gui::SelectMustExist, name,
                   "Generic Data Files");
  if (gui::WCommonDialogResult() != 1) return;
  // The name is stored before the reading, so it stays in the record even if the reading fails.
  lsu::set_text(Generic_Graph.file_name, name, 255);
  // The reader is chosen by the extension of the name returned, not by the dialog's filter.
  const std::string ext = Generic_Extension(name);
  if (ext == ".gdf") {
    Read_Gdf_File(name, ierr);
  } else if (ext == ".seq") {
    Read_Seq_File(name, true, ierr);
  } else {
    Error_Message("Incompatible format for Graphics representation!");
  }
}

}  // namespace lumq_generic_graphs
