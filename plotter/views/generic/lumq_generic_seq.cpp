// The sequential-refinement summary: its blocks, the quantities a user may plot, the dialog
// "Generic Graphics Plots" and the curves of the quantities chosen.
#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_generic_graphs.h"
#include "lumq_generic_internal.h"

namespace lumq_generic_graphs {

namespace lsu = latx_string_utilities;
using latx_gui_messages::Error_Message;

namespace {

// Turns a sequential-refinement summary into curves with one point per refinement block.
// Read_Seq_File either parses the file or takes up the blocks, names and ticks kept from the last
// parse, runs the dialog on them and, on OK, fills Generic_Graph from the ticked quantities. These
// steps share the seq_ vectors and the counts, so a successful parse must come before a read
// without one. Quantities count from 1: temperature, global chi-square, three figures of the first
// phase, then the refined parameters. That number is also the grid row, and the vector index is
// one less.
enum Field : int { X_Grid = 1633, Y_Grid = 1634, Title_Field = 1635, X_Legend = 1636, Y_Legend = 1637,
                   PolyLine_Radio = 1638, Histogram_Radio = 1639, Polar_Radio = 1640 };

const std::string& line(int i) { return file_lines[static_cast<std::size_t>(i - 1)]; }

// At most four words of 50 characters.
std::array<std::string, 4> words_of(int i, int& count) {
  std::array<std::string, 4> w{std::string(50, ' '), std::string(50, ' '), std::string(50, ' '), std::string(50, ' ')};
  count = 0;
  // A line number outside 1 to n_lines gives four blank words and a count of 0, so a last block
  // that is cut short reads as zeros in quantity().
  if (i >= 1 && i <= n_lines) lsu::getword(line(i), w, count);
  for (std::string& s : w) s = lsu::trim(s);
  return w;
}

// A word as a real; 0 when it is none.
float real_of(const std::string& word) {
  float v = 0.0f;
  const char* end = word.data() + word.size();
  // from_chars takes the longest numeric start of the word, so 5.1abc gives 5.1, while a leading
  // plus sign or a number too large for a float gives 0.
  if (std::from_chars(word.data(), end, v).ec != std::errc()) v = 0.0f;
  return v;
}

// The value and deviation of quantity q in the block beginning on line s.
void quantity(int q, int s, float& value, float& sigma) {
  // Lines are counted from s, not found by keyword, so a block must keep its order and its comment
  // lines count too. Quantities 1 and 2 carry no deviation, and sigma stays 0 for them.
  int n = 0;
  sigma = 0.0f;
  if (q == 1) {
    value = real_of(words_of(s + 4, n)[2]);
  } else if (q == 2) {
    value = real_of(words_of(s + 5, n)[1]);
  } else {
    const auto w = words_of(q <= 5 ? s + q + 3 : s + q + 3 * n_phases, n);
    value = real_of(w[2]);
    sigma = real_of(w[3]);
  }
}

void register_dialog() {
  using namespace gui;
  // Both grids have the tick in column 1 and the name in column 2; the Y grid adds E, M and L as
  // columns 3 to 5. The other dialog functions address the cells by these numbers.
  const GridColumn check{.kind = FieldCheckBox};
  const GridColumn name{.kind = FieldText, .heading = "Parameter", .width = 30};
  WDialogRegister({.id = Seq_Dialog, .title = "Generic Graphics Plots", .fields = {
      {.id = 1641, .kind = FieldGroup, .caption = "Plot Type"},
      {.id = PolyLine_Radio, .kind = FieldRadio, .caption = "PolyLine", .parent = 1641, .checked = true},
      {.id = Histogram_Radio, .kind = FieldRadio, .caption = "Histogram", .parent = 1641, .beside = true},
      {.id = Polar_Radio, .kind = FieldRadio, .caption = "Polar", .parent = 1641, .beside = true},
      {.id = 1642, .kind = FieldGroup, .caption = "Legends"},
      {.id = Title_Field, .kind = FieldText, .caption = "Title:", .parent = 1642, .width = 50},
      {.id = X_Legend, .kind = FieldText, .caption = "X axis:", .parent = 1642, .width = 50},
      {.id = Y_Legend, .kind = FieldText, .caption = "Y axis:", .parent = 1642, .width = 50},
      {.id = 1643, .kind = FieldGroup, .caption = "X Axis Plot"},
      {.id = X_Grid, .kind = FieldGrid, .parent = 1643, .height = 6, .columns = {check, name}, .rows = 4},
      {.id = 1644, .kind = FieldGroup, .caption = "Y Axis Plot", .beside = true},
      {.id = Y_Grid, .kind = FieldGrid, .parent = 1644, .height = 6,
       .columns = {check, name, GridColumn{.kind = FieldCheckBox, .heading = "E"},
                   GridColumn{.kind = FieldCheckBox, .heading = "M"}, GridColumn{.kind = FieldCheckBox, .heading = "L"}},
       .rows = 4},
      {.id = 1645, .kind = FieldStatic, .caption = "E=Error bar;  M= Marker;   L=Legend", .parent = 1644},
      {.id = 1, .kind = FieldPushButton, .caption = "OK", .default_button = true},
      {.id = 2, .kind = FieldPushButton, .caption = "Cancel", .beside = true}}});
}

void em_state(bool editable) {
  // The whole columns are set before the single cells, so that rows below the last quantity end
  // read-only even when E and M have just been enabled. Such rows exist only when n_params is
  // under 4.
  for (const int c : {3, 4}) gui::WGridStateColumn(Y_Grid, c, editable ? gui::FieldEnabled : gui::FieldReadOnly);
  for (int r = n_params + 1; r <= std::max(n_params, 4); ++r)
    for (int c = 1; c <= 5; ++c) gui::WGridStateCell(Y_Grid, c, r, gui::FieldReadOnly);
}

void fill_dialog() {
  const Generic_Graph_Type& g = Generic_Graph;
  const int rows = std::max(n_params, 4);
  gui::WGridRows(X_Grid, rows);
  gui::WGridRows(Y_Grid, rows);
  for (int r = 1; r <= n_params; ++r) {
    const auto e = static_cast<std::size_t>(r - 1);
    for (const int grid : {X_Grid, Y_Grid}) gui::WGridPutCellString(grid, 2, r, lsu::trim(seq_param_names[e]));
    gui::WGridPutCellCheckBox(X_Grid, 1, r, seq_sel_x[e]);
    gui::WGridPutCellCheckBox(Y_Grid, 1, r, seq_sel_y[e]);
    gui::WGridPutCellCheckBox(Y_Grid, 5, r, seq_sel_legend[e]);
    if (g.plot_type == "polyl") {
      gui::WGridPutCellCheckBox(Y_Grid, 3, r, seq_sel_errbar[e]);
      gui::WGridPutCellCheckBox(Y_Grid, 4, r, seq_sel_marker[e]);
    }
  }
  for (int r = n_params + 1; r <= rows; ++r)
    for (const int c : {1, 2}) gui::WGridStateCell(X_Grid, c, r, gui::FieldReadOnly);
  em_state(g.plot_type == "polyl");
  // The polyline type needs no call here because register_dialog presets its radio button.
  if (g.plot_type == "histo") gui::WDialogPutRadioButton(Histogram_Radio);
  if (g.plot_type == "polar") gui::WDialogPutRadioButton(Polar_Radio);
  gui::WDialogPutString(Title_Field, lsu::trim(g.title));
  if (!lsu::is_blank(g.legend_x)) gui::WDialogPutString(X_Legend, lsu::trim(g.legend_x));
  if (!lsu::is_blank(g.legend_y)) gui::WDialogPutString(Y_Legend, lsu::trim(g.legend_y));
}

int chosen_radio() {
  int position = 0, field = 0;
  gui::WDialogGetRadioButton(PolyLine_Radio, position, &field);
  return field;
}

void field_changed(const gui::MessageRecord& m) {
  // The message names two fields and two cells. Only when each pair is equal, and the column is
  // the tick column, is it taken as a change of that tick.
  if (m.value1 == X_Grid && m.value2 == X_Grid && m.value3 == m.value5 && m.value4 == m.value6 && m.value3 == 1) {
    int state = 0;
    gui::WGridGetCellCheckBox(X_Grid, 1, m.value4, state);
    // Makes the X column behave like radio buttons: the state of the changed cell is saved, the
    // column cleared and the state written back. Unticking the chosen row leaves no X quantity,
    // and Read_Seq_File then plots against the block number.
    for (int r = 1; r <= n_params; ++r) gui::WGridPutCellCheckBox(X_Grid, 1, r, 0);
    gui::WGridPutCellCheckBox(X_Grid, 1, m.value4, state);
  } else if (m.value1 == Y_Grid && m.value2 == Y_Grid && m.value3 == m.value5 && m.value4 == m.value6 &&
             m.value3 == 1) {
    std::vector<int> states;
    int count = 0;
    gui::WGridGetCheckBox(Y_Grid, 1, states, count);
    // Only the tick just made is taken back, so the curves chosen earlier stay. Read_Seq_File
    // sizes the graph by the number of ticks and relies on this limit.
    if (std::count(states.begin(), states.end(), 1) > Max_Curves) {
      latx_gui_messages::Info_Message("Maximum number of curves attained!");
      gui::WGridPutCellCheckBox(Y_Grid, 1, m.value4, 0);
    }
  } else if (m.value1 >= PolyLine_Radio && m.value1 <= Polar_Radio && m.value1 == m.value2) {
    em_state(m.value1 == PolyLine_Radio);
  }
}

void read_back() {
  Generic_Graph_Type& g = Generic_Graph;
  const int radio = chosen_radio();
  if (radio == PolyLine_Radio) g.plot_type = "polyl";
  if (radio == Histogram_Radio) g.plot_type = "histo";
  if (radio == Polar_Radio) g.plot_type = "polar";
  std::string text;
  gui::WDialogGetString(Title_Field, text);
  lsu::set_text(g.title, text, 132);
  gui::WDialogGetString(X_Legend, text);
  lsu::set_text(g.legend_x, text, 132);
  gui::WDialogGetString(Y_Legend, text);
  lsu::set_text(g.legend_y, text, 132);
  for (int r = 1; r <= n_params; ++r) {
    const auto e = static_cast<std::size_t>(r - 1);
    gui::WGridGetCellCheckBox(X_Grid, 1, r, seq_sel_x[e]);
    gui::WGridGetCellCheckBox(Y_Grid, 1, r, seq_sel_y[e]);
    gui::WGridGetCellCheckBox(Y_Grid, 5, r, seq_sel_legend[e]);
    // For the other plot types fill_dialog does not put the E and M ticks into the grid, so
    // reading the cells back would lose the kept ones.
    if (radio == PolyLine_Radio) {
      gui::WGridGetCellCheckBox(Y_Grid, 3, r, seq_sel_errbar[e]);
      gui::WGridGetCellCheckBox(Y_Grid, 4, r, seq_sel_marker[e]);
    }
  }
}

// The dialog until OK (true) or Cancel.
bool run_dialog() {
  register_dialog();
  gui::WDialogLoad(Seq_Dialog);
  fill_dialog();
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceCentred, gui::PlaceCentred);
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  bool ok = false;
  // Cancel, a close request and MsgNone leave ok false. Each way out of the loop reaches the two
  // calls below it, which stop the field-change messages and unload the dialog; read_back has to
  // run before that.
  for (;;) {
    gui::MessageRecord m;
    const int type = gui::WMessageWait(m);
    if (type == gui::MsgNone) break;
    if (m.win != Seq_Dialog) continue;
    gui::WDialogSelect(Seq_Dialog);
    if (type == gui::MsgCloseRequest) break;
    if (type == gui::MsgFieldChanged) field_changed(m);
    if (type != gui::MsgPushButton) continue;
    if (m.value1 == 1) {
      read_back();
      ok = true;
      break;
    }
    if (m.value1 == 2) break;
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogUnload(Seq_Dialog);
  return ok;
}

// Parses the blocks and the names of block 1; false with its message shown.
bool parse_summary(const std::string& file_name) {
  if (!detail::read_file_lines(file_name)) return false;
  seq_blocks.clear();
  for (int i = 1; i <= n_lines; ++i)
    if (lsu::u_case(lsu::fit_width(lsu::adjustl(line(i)), 7)) == "NEW_REF") seq_blocks.push_back({i, n_lines});
  n_blocks = static_cast<int>(seq_blocks.size());
  if (n_blocks == 0) {
    Error_Message("No Sequential Blocks was found!");
    return false;
  }
  // A block ends on the line before the next one, and the last keeps n_lines. Three blocks of 14
  // lines become 1 to 14, 15 to 28 and 29 to 42.
  for (std::size_t b = 0; b + 1 < seq_blocks.size(); ++b) seq_blocks[b][1] = seq_blocks[b + 1][0] - 1;
  const int s = seq_blocks[0][0], e = seq_blocks[0][1];
  Generic_Graph_Type& g = Generic_Graph;
  if (lsu::is_blank(g.title)) lsu::set_text(g.title, detail::key_text("NEW_REFINEMENT", s, e), 132);
  int numpar = 0, value = 0;
  // Each of the three keywords must give exactly one number in the first block, so a bare NUMPAR
  // or "N_PATT 1 2" is refused. The counts of the first block are then used for all blocks.
  if (detail::key_count("NUMPAR", s, e, numpar) != 1) {
    Error_Message("Error reading the number of Parameters!");
    return false;
  }
  if (detail::key_count("N_PATT", s, e, value) != 1) {
    Error_Message("Error reading the number of Patterns!");
    return false;
  }
  if (detail::key_count("NPHASE", s, e, n_phases) != 1) {
    Error_Message("Error reading the number of Phases!");
    return false;
  }
  numpar = std::max(numpar, 0);
  seq_param_names.assign(static_cast<std::size_t>(numpar + 5), std::string(50, ' '));
  seq_param_names[0] = "Temperature";
  seq_param_names[1] = "Global Chi**2";
  int chi = s;
  std::string rest;
  // Moves chi to the line of GLOBAL_CHI_2; the three lines after it name the figures of the first
  // phase. quantity() reads their values from line s + 6 on, so the keyword belongs on line s + 5.
  lsu::read_key_str(file_lines, chi, e, "GLOBAL_CHI_2", rest, '!');
  for (int j = 1; j <= 3; ++j) {
    int n = 0;
    const auto w = words_of(chi + j, n);
    if (n != 4) {
      Error_Message("Error reading the Phase Parameters!");
      return false;
    }
    // Cuts the name at the colon, so "R_Bragg(%):" becomes "R_Bragg(%)"; without a colon find
    // gives npos and the whole word stays.
    seq_param_names[static_cast<std::size_t>(1 + j)] = w[1].substr(0, w[1].find(':'));
  }
  for (int j = 1; j <= numpar; ++j) {
    int n = 0;
    const auto w = words_of(s + 5 + 3 * n_phases + j, n);
    if (n != 4) {
      Error_Message("Error reading the Plot Parameters!");
      return false;
    }
    seq_param_names[static_cast<std::size_t>(4 + j)] = w[1];
  }
  // n_params and the ticks are set only after the checks above have passed. A new parse clears the
  // earlier ticks and chooses the temperature for X.
  n_params = numpar + 5;
  for (std::vector<int>* v : {&seq_sel_x, &seq_sel_y, &seq_sel_errbar, &seq_sel_marker, &seq_sel_legend})
    v->assign(static_cast<std::size_t>(n_params), 0);
  seq_sel_x[0] = 1;
  return true;
}

}  // namespace

void Read_Seq_File(const std::string& file_name, bool reread, int& ierr) {
  // Stays 1 on each early return, so a cancelled dialog also counts as a failure for the caller.
  ierr = 1;
  if (reread) {
    if (!parse_summary(file_name)) return;
  } else {
    lsu::number_lines(file_name, n_lines);
    if (n_lines < 1 || n_params == 0 || seq_blocks.empty()) {
      Error_Message("No lines could be read");
      return;
    }
  }
  if (!run_dialog()) return;
  Generic_Graph_Type& g = Generic_Graph;
  const auto xq = std::find(seq_sel_x.begin(), seq_sel_x.end(), 1);
  const int x_quantity = xq == seq_sel_x.end() ? 0 : static_cast<int>(xq - seq_sel_x.begin()) + 1;
  g.n_plots = static_cast<int>(std::count(seq_sel_y.begin(), seq_sel_y.end(), 1));
  g.n_points.fill(n_blocks);
  g.allocate(n_blocks, g.n_plots);
  // Without an X quantity the points are numbered by their block.
  for (int i = 1; i <= n_blocks; ++i) {
    float v = static_cast<float>(i), s = 0.0f;
    if (x_quantity != 0) quantity(x_quantity, seq_blocks[static_cast<std::size_t>(i - 1)][0], v, s);
    for (int k = 1; k <= g.n_plots; ++k) g.x(i, k) = v;
  }
  g.legend_on.fill(false);
  g.errbar_on.fill(false);
  g.marker_on.fill(false);
  int c = 0;
  // c numbers the curves in the order of the ticked quantities: with 2 and 6 ticked, curve 1 is
  // the chi-square and curve 2 the first refined parameter. The flags of the graph are indexed by
  // curve, the seq_ vectors by quantity.
  for (int q = 1; q <= n_params && c < Max_Curves; ++q) {
    const auto e = static_cast<std::size_t>(q - 1);
    if (seq_sel_y[e] != 1) continue;
    ++c;
    const auto f = static_cast<std::size_t>(c - 1);
    g.legend_on[f] = seq_sel_legend[e] == 1;
    g.marker_on[f] = seq_sel_marker[e] == 1;
    g.errbar_on[f] = seq_sel_errbar[e] == 1;
    lsu::set_text(g.curve_legend[f], lsu::trim(seq_param_names[e]), 40);
    for (int i = 1; i <= n_blocks; ++i) quantity(q, seq_blocks[static_cast<std::size_t>(i - 1)][0], g.y(i, c), g.sigma(i, c));
  }
  ierr = 0;
}

}  // namespace lumq_generic_graphs
