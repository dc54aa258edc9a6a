// The style, pen-width, marker and colour dialogs of lumeo's curves.
#include "lmo_box_styles.h"

#include "lmo_box.h"
#include "lmo_box0.h"
#include "lumeo_commands.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "runtime_format.h"

#include <array>
#include <cmath>

namespace lmo_box {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Sets the line style, pen width, marker and colour of the plotted curves. A menu command first
// settles the scope (all curves, each in turn, or one selected), then opens the matching dialog,
// which writes into the feature record of the curve and raises a flag that decides the redraw. The
// record comes from one of four stores, depending on the kind of file plotted, and curve_features
// makes that choice for the reading, writing and logging in the style, pen-width and marker
// dialogs. With one choice for all, a dialog opens once and itself loops over the plotted curves.
std::array<sk::DialogItem, 9> style_records;
std::array<sk::DialogItem, 4> pen_width_records;
std::array<sk::DialogItem, 13> marker_records;

// The values last chosen for all curves.
int all_style = 0, all_marker = 0, all_pen_width = 0;
float all_size = 0.0f;

// The name of a curve: that of its file for a pattern, the one its reader gives each curve of a
// result file (Yobs, Ycalc, Yobs-Ycalc, Bragg_position, ...).
std::string curve_name(int i) {
  const lp::pattern_record& f = lp::data_file_features(i);
  // Formats 100 to 106 are the result files; a blank short name falls back to the file name, so
  // that the title still names something.
  const bool result_curve = f.format_number >= 100 && f.format_number <= 106 && !trimmed(f.short_name).empty();
  return trimmed(result_curve ? f.short_name : f.file_name);
}

// The title of a curve's dialog: its number in 3 columns, "- " and its name.
std::string curve_title(int i) { return runtime_format::format_line("(I3)", i) + "- " + curve_name(i); }

// A text right-aligned in n columns, or its first n characters.
std::string right(const std::string& text, std::size_t n) {
  return text.size() >= n ? text.substr(0, n) : std::string(n - text.size(), ' ') + text;
}

// A line of blanks alone gives npos, and npos + 1 wraps to 0, so an empty line is logged.
void log_trimmed(const std::string& line) { log_line(line.substr(0, line.find_last_not_of(' ') + 1)); }

// Pads the number and the name to fixed widths, so that the style or marker written after them
// lines up from curve to curve.
std::string curve_column(int j) { return std::string(8, ' ') + runtime_format::format_line("(I3)", j) + " " + right(curve_name(j), 24); }

// The position (from 1) of the radio button on among count buttons from item first, 0 none.
int radio_on(std::span<sk::DialogItem> items, int first, int count) {
  // With first = 1, a button on at items[3] gives 3.
  for (int k = 0; k < count; ++k)
    if (items[first + k].state == 1) return k + 1;
  return 0;
}

}  // namespace

// Returns a reference into the store, so assigning through it changes the curve itself. The order
// of the tests matters: the special records cover just the first curves, and a fifth curve of a
// refinement plot passes on to the later tests.
lp::style_record& curve_features(int i) {
  if (i <= 4 && lmo_box0::rietveld_plot) return lp::PRF_pattern_features(i);
  if (i <= 5 && lmo_box0::pmf_result) return lp::PMF_pattern_features(i);
  if (mic_plot) return lp::MIC_pattern_features(i);
  return lp::pattern_features(i);
}

std::span<sk::DialogItem> style_items() { return style_records; }
std::span<sk::DialogItem> pen_width_items() { return pen_width_records; }
std::span<sk::DialogItem> marker_items() { return marker_records; }

// Items 1 to 6 hold styles 0 to 5, hence the shift by one when the button is read back. The
// records are rebuilt at each call, so the button shown on follows the present style of curve i.
void dialog_box_select_style(int& i) {
  auto& items = style_records;
  sk::set_dialog_item(items[0], sk::ItemGroup,
                      {.caption = "Select pattern style:", .x = 5, .y = 5, .width = 130, .font = lp::dialog_bold_font});
  for (int c = 0; c < 6; ++c)
    sk::set_dialog_item(items[1 + c], sk::ItemRadio,
                        {.caption = style_labels[c], .state = curve_features(i).style == c ? 1 : 0, .x = 15,
                         .y = 18 + 11 * c, .width = 110});
  sk::set_dialog_item(items[7], sk::ItemOk, {.x = 15, .y = 94});
  sk::set_dialog_item(items[8], sk::ItemCancel, {.x = 80, .y = 94});
  // Cleared before the dialog opens, so that a Cancel leaves it false and the command sees nothing
  // to redraw for this curve.
  style_modified = false;
  const bool all = lmo_box0::same_for_all;
  const std::string title = all ? "Same style for all curves" : curve_title(i);
  if (sk::dialog_box(items, title, {.width = 140, .font = lp::dialog_font}) != sk::ResultOk) return;
  style_modified = user_styles = true;
  const int on = radio_on(items, 1, 6);
  if (all) {
    // With no button on, the style last chosen for all curves is applied again; it starts at 0.
    if (on) all_style = on - 1;
    for (int j = 1; j <= curve_count(); ++j)
      if (lp::trace_pattern(j)) curve_features(j).style = all_style;
  } else if (on) {
    curve_features(i).style = on - 1;
  }
  if (!lp::write_log_file) return;
  for (int j = 1; j <= curve_count(); ++j) {
    // A style outside 0 to 5 is logged as blanks, since it would index past the label table.
    const int style = curve_features(j).style;
    log_trimmed(curve_column(j) + right(style >= 0 && style <= 5 ? style_labels[style] : "", 24));
  }
}

// The field opens at 1 whatever the present width of the curve, so pressing OK without typing sets
// the width to 1.
void dialog_box_select_pen_width(int& i) {
  auto& items = pen_width_records;
  sk::set_dialog_item(items[0], sk::ItemStatic,
                      {.caption = "Select pen width: ", .x = 10, .y = 10, .width = 80, .font = lp::dialog_bold_font});
  sk::set_dialog_item(items[1], sk::ItemEdit,
                      {.text = "1", .state = 1, .x = 95, .y = 8, .width = 30, .value_type = sk::ValueInteger,
                       .low = 1.0, .high = 5.0, .step = 1.0, .format = "(I2)"});
  sk::set_dialog_item(items[2], sk::ItemOk, {.x = 15, .y = 30});
  sk::set_dialog_item(items[3], sk::ItemCancel, {.x = 80, .y = 30});
  pen_width_modified = false;
  const bool all = lmo_box0::same_for_all;
  if (sk::dialog_box(items, all ? "For all curves:" : curve_title(i), {.width = 140, .font = lp::dialog_font}) !=
      sk::ResultOk)
    return;
  pen_width_modified = true;
  std::string text = trimmed(items[1].text);
  // A blank field means 0 when all curves are set. For a single curve it is replaced by "x", which
  // is no integer, so that the ios test below ends the dialog with the old width kept.
  if (text.empty() && all) text = "0";
  int width = 0;
  read_integer(text.empty() ? "x" : text, width);
  if (ios != 0) return;
  if (all) {
    all_pen_width = width;
    for (int j = 1; j <= curve_count(); ++j)
      if (lp::trace_pattern(j)) curve_features(j).pen_width = width;
    // The pen width of the 3D plot is one setting for the whole plot, so it follows the choice for
    // all curves and not that for a single one.
    lumeo_settings::plot_3d_pen_width = width;
  } else {
    curve_features(i).pen_width = width;
  }
  // Set after the number has been read, so an unreadable entry does not turn the drawing to the
  // curves' own widths.
  user_pen_widths = true;
  log_line(std::string(10, ' ') + runtime_format::format_line("(I3)", i) + curve_name(i) + " " +
           std::to_string(curve_features(i).pen_width));
}

// Marker codes run from 1 to 8 and equal the index of their button, so the result of radio_on is
// stored without the shift that styles need.
void dialog_box_select_marker(int& i) {
  auto& items = marker_records;
  sk::set_dialog_item(items[0], sk::ItemGroup,
                      {.caption = "Select type of marker:", .x = 5, .y = 5, .width = 130, .height = 100,
                       .font = lp::dialog_bold_font});
  for (int k = 1; k <= 8; ++k)
    sk::set_dialog_item(items[k], sk::ItemRadio,
                        {.caption = marker_labels[k - 1], .state = curve_features(i).marker == k ? 1 : 0, .x = 15,
                         .y = 7 + 11 * k, .width = 110});
  sk::set_dialog_item(items[9], sk::ItemStatic, {.caption = "Select size of marker:", .x = 5, .y = 112, .width = 95,
                                                 .font = lp::dialog_bold_font});
  sk::set_dialog_item(items[10], sk::ItemEdit,
                      {.text = runtime_format::format_line("(F4.1)", curve_features(i).size), .x = 102, .y = 110,
                       .width = 33, .value_type = sk::ValueReal, .low = 0.0, .high = 5.0, .step = 0.5,
                       .format = "(f4.1)", .value = curve_features(i).size});
  sk::set_dialog_item(items[11], sk::ItemOk, {.x = 15, .y = 130});
  sk::set_dialog_item(items[12], sk::ItemCancel, {.x = 80, .y = 130});
  marker_modified = false;
  const bool all = lmo_box0::same_for_all;
  if (sk::dialog_box(items, all ? "Same marker for all curves" : curve_title(i),
                     {.width = 140, .font = lp::dialog_font}) != sk::ResultOk)
    return;
  marker_modified = user_markers = true;
  const int kind = radio_on(items, 1, 8);
  std::string text = trimmed(items[10].text);
  // The same treatment as for the pen width: blank counts as 0.0 for all curves and as an
  // unreadable text for a single one.
  if (text.empty() && all) text = "0.0";
  if (all) {
    float size = 0.0f;
    read_real(text.empty() ? "x" : text, size);
    // Leaves before anything is stored, so an unreadable size changes neither the markers nor the
    // sizes of the curves.
    if (ios != 0) return;
    if (kind) all_marker = kind;
    all_size = size;
    for (int j = 1; j <= curve_count(); ++j)
      if (lp::trace_pattern(j)) curve_features(j).marker = all_marker, curve_features(j).size = all_size;
  } else {
    // Here the marker is stored before the size is read: an unreadable size keeps the old size but
    // not the old marker.
    if (kind) curve_features(i).marker = kind;
    float size = curve_features(i).size;
    read_real(text.empty() ? "x" : text, size);
    if (ios != 0) return;
    curve_features(i).size = size;
  }
  if (!lp::write_log_file) return;
  for (int j = 1; j <= curve_count(); ++j) {
    const lp::style_record& f = curve_features(j);
    std::string label = f.marker >= 1 && f.marker <= 8 ? marker_labels[f.marker - 1] : "";
    // The longest label has 13 characters; padding to 16 keeps the sizes in one column.
    label.resize(16, ' ');
    // The size is logged as a whole number, halves rounded away from zero: 1.5 is written as "
    // 2.".
    log_trimmed(curve_column(j) + label + "   " +
                runtime_format::format_line("(I3)", static_cast<int>(std::lround(f.size))) + ".");
  }
}

void change_pattern_color() {
  color_modified = false;
  if (lmo_box0::same_for_all) {
    const int color = sk::choose_color("Select color for all curves");
    // A negative result means that no colour was chosen; the curves and the flags then stay as
    // they are.
    if (color < 0) return;
    color_modified = user_colors = true;
    for (int j = 1; j <= curve_count(); ++j)
      if (lp::trace_pattern(j)) curve_features(j).color = color;
    lumeo_settings::plot_3d_color = color;
    return;
  }
  for (int j = 1; j <= curve_count(); ++j) {
    if (lmo_box0::only_one_pattern && j != lp::selected_pattern) continue;
    if (!lp::trace_pattern(j)) continue;
    const int color = sk::choose_color(curve_title(j));
    // Giving up the colour of one curve skips that curve alone; the next one is still asked, and
    // colours already chosen stay.
    if (color < 0) continue;
    color_modified = user_colors = true;
    // Without a result file the colour goes to the microstructure or the ordinary record; with
    // one, to the first four curves of a refinement profile or the first five of a line-fit
    // result.
    if (!result_file_plot)
      (mic_plot ? lp::MIC_pattern_features(j) : lp::pattern_features(j)).color = color;
    else if (j <= 4 && !lmo_box0::pmf_result)
      lp::PRF_pattern_features(j).color = color;
    else if (j <= 5 && lmo_box0::pmf_result)
      lp::PMF_pattern_features(j).color = color;
  }
}

void pattern_features_command(int command) {
  static constexpr std::array<std::pair<const char*, const char*>, 4> texts = {{{"> Change patterns colors", "color"},
                                                                                {"> Change patterns markers", "marker"},
                                                                                {"> Change patterns styles:", "style"},
                                                                                {"> Change pen width:", "pen width"}}};
  // Commands 308 to 311 map to entries 0 to 3, so 310 takes the style texts. at() throws for
  // another number, before anything is asked or changed.
  const auto& [log_text, scope] = texts.at(command - 308);
  log_line(log_text);
  // Reset here because the question is put just when several patterns are shown; a single curve
  // must not inherit the scope of an earlier command.
  lmo_box0::same_for_all = false;
  if (lmo_box0::n_patterns_shown > 1) {
    lmo_box0::dialog_box_same_for_all(scope);
    if (!lp::ok) return;
  }
  if (lmo_box0::only_one_pattern) {
    dialog_box_enter_integer("only_one_file", lp::selected_pattern);
    if (!lp::ok) return;
  }
  // Points to the flag that the dialog of this command sets, so that one test at the end serves
  // the four kinds.
  bool* modified = command == 308 ? &color_modified
                   : command == 309 ? &marker_modified
                   : command == 310 ? &style_modified
                                    : &pen_width_modified;
  if (command == 308) {
    change_pattern_color();
  } else {
    void (*dialog)(int&) = command == 309   ? dialog_box_select_marker
                           : command == 310 ? dialog_box_select_style
                                            : dialog_box_select_pen_width;
    const int n = lp::nb_patterns + lp::extra_pattern;
    if (lmo_box0::same_for_all) {
      // The first plotted curve supplies the values shown at opening. The dialog then applies the
      // choice to the plotted curves itself, so the loop stops after one call.
      for (int i = 1; i <= n; ++i)
        if (lp::trace_pattern(i)) {
          dialog(i);
          break;
        }
    } else {
      *modified = false;
      // The dialogs take i by reference but do not change it, which this loop relies on to go
      // through the curves in order.
      for (int i = 1; i <= n; ++i)
        if (lp::trace_pattern(i) && (i == lp::selected_pattern || !lmo_box0::only_one_pattern)) dialog(i);
    }
  }
  if (*modified) lumeo_commands::redraw_plot();
}

}  // namespace lmo_box
