// The main window of lumeo: menus, toolbars, status bar, menu states, log and exit.
#include "menu_module.h"

#include "lmo_box_labels.h"
#include "lmo_box_styles.h"
#include "lmo_box_sections.h"
#include "lmo_box0.h"
#include "lmo_file.h"
#include "lmo_prf_cif.h"
#include "lmo_fout.h"
#include "lumeo_commands.h"
#include "lumeo_params.h"
#include "lumeo_settings.h"
#include "macros.h"
#include "menu_tree.h"
#include "runtime_format.h"
#include "runtime_system.h"

#include <filesystem>
#include <cerrno>
#include <fstream>
#include <map>

namespace menu_module {

namespace lp = lumeo_params;
namespace sk = second_kit;
using macros::trimmed;

namespace {

// Holds pointers into main_menu and its submenus, so a record vector that is changed after
// menu_definition leaves them dangling. Entries without a number (id 0: separators and popups) are
// not in it.
std::map<int, sk::MenuItemRecord*> items_by_id;

// Gives the menu hint and the toolbar tooltip of the program one wording. The path is read at the
// moment of the call, so a later change of the settings shows only after the menu or toolbar is
// defined again.
std::string quarvel_text() {
  return "Run " + trimmed(lumeo_settings::run_program_path("QUARVEL")) + " Rietveld program";
}

// Fills records from the rows of the tree from row `next` on, at the depth given; returns the
// number of the next row not used.
std::size_t fill(std::vector<sk::MenuItemRecord>& records, std::size_t next, int depth, std::size_t& popups) {
  // The tree is a flat list of rows in which depth alone gives the nesting. Rows of depths 0, 1,
  // 1, 0 with a popup first make two records here, the first owning a submenu of two. The loop
  // ends at the first row of another depth, which the calling level then goes on with.
  const auto& rows = menu_rows();
  std::vector<sk::MenuItemRecord> made;
  const auto add = [&](const std::string& text, const std::string& hint, int id, int state) {
    made.emplace_back();
    sk::set_menu_item(made.back(), text, hint, nullptr, id, state);
  };
  while (next < rows.size() && rows[next].depth == depth) {
    const menu_row& row = rows[next++];
    switch (row.kind) {
      case RowPopup: {
        // The slot is taken and the counter moved on before the recursion, so a popup nested
        // inside this one gets the next slot and not the same one. The menu record keeps the
        // address of the slot, so submenus must not move its elements.
        std::vector<sk::MenuItemRecord>& sub = submenus[popups++];
        next = fill(sub, next, depth + 1, popups);
        made.emplace_back();
        sk::set_menu_item(made.back(), row.text, row.hint, &sub, 0, row.state);
        break;
      }
      case RowSeparator:
        add("", "", 0, sk::MenuItemSeparator);
        break;
      case RowQuarvel:
        add(row.text, quarvel_text(), row.id, row.state);
        break;
      // The check mark is taken from help_files while the menu is built.
      case RowHelpFiles:
        add(row.text, row.hint, row.id, lp::help_files ? sk::MenuItemChecked : sk::MenuItemEnabled);
        break;
      case RowEdits:
        // One row of the tree stands for four entries with consecutive numbers: a row id of 900
        // would give 900 to 903. The numbers after such a row's id must therefore stay free in the
        // tree; the same holds for the twelve user programs and the five web entries below.
        for (int k = 1; k <= 4; ++k)
          add(trimmed(lp::User_file_extension(k)), "Edit " + trimmed(lp::User_file_name(k)), row.id + k - 1, 0);
        break;
      case RowUsers:
        for (int k = 1; k <= 12; ++k)
          add(trimmed(lp::user_prog_name(k)), trimmed(lp::user_progr_help(k)), row.id + k - 1, 0);
        break;
      case RowWebs:
        // An entry that the settings give no address opens nothing: it is greyed.
        for (int k = 1; k <= 5; ++k)
          add(trimmed(lp::web_site_name(k)), "Link to the " + trimmed(lp::web_site_comment(k)), row.id + k - 1,
              trimmed(lp::web_site_address(k)).empty() ? sk::MenuItemGreyed : sk::MenuItemEnabled);
        break;
      case RowItem:
        add(row.text, row.hint, row.id, row.state);
        break;
    }
  }
  // The finished list replaces the old one as a whole, so building the menu a second time does not
  // append to the first.
  records = std::move(made);
  return next;
}

// Runs only after fill has finished, when the records have reached their final places. If two
// entries shared a number, the one indexed last would be found; a submenu is indexed before the
// popup that owns it.
void index_items(std::vector<sk::MenuItemRecord>& records) {
  for (sk::MenuItemRecord& item : records) {
    if (item.submenu) index_items(*item.submenu);
    if (item.id != 0) items_by_id[item.id] = &item;
  }
}

// A number without an entry is passed over silently, which lets the ranges given to set_states
// span unused numbers.
void set_state(int id, int state) {
  if (sk::MenuItemRecord* item = menu_item(id)) sk::update_menu_item(*item, state);
}

// Both ends of a range belong to it: {127, 129} sets 127, 128 and 129, and {110, 110} sets one
// entry.
void set_states(std::initializer_list<std::pair<int, int>> ranges, int state) {
  for (const auto& [first, last] : ranges)
    for (int id = first; id <= last; ++id) set_state(id, state);
}

// The popup record of a submenu whose text is given, among all records.
sk::MenuItemRecord* popup(const std::string& text) {
  // Popups carry id 0 and cannot be found through items_by_id, so they are searched by text. The
  // match is exact, with case, dots and the & of the access key, so a text changed in the menu
  // tree must be changed in the set_popup calls too. The search goes depth first and returns the
  // first match. The lambda gets itself as an argument because it cannot name itself.
  const auto search = [&](auto& self, std::vector<sk::MenuItemRecord>& records) -> sk::MenuItemRecord* {
    for (sk::MenuItemRecord& item : records) {
      if (!item.submenu) continue;
      if (item.text == text) return &item;
      if (sk::MenuItemRecord* found = self(self, *item.submenu)) return found;
    }
    return nullptr;
  };
  return search(search, main_menu);
}

void set_popup(const std::string& text, int state) {
  if (sk::MenuItemRecord* item = popup(text)) sk::update_menu_item(*item, state);
}

// The number of patterns drawn.
int plotted() {
  int n = 0;
  // The second bound keeps the index within Max_Patterns when more patterns than that are counted.
  // Only a trace value of exactly 1 counts as drawn.
  for (int i = 1; i <= lp::nb_patterns && i <= lp::Max_Patterns; ++i) n += lp::trace_pattern(i) == 1;
  return n;
}

// Toolbar records are given the address of the item, so it has to outlive the call. A std::map
// never moves its elements, so references handed out earlier stay valid when another name is
// added.
const sk::ToolBitmapItem& bitmap_item(const std::string& name) {
  static std::map<std::string, sk::ToolBitmapItem> items;
  sk::ToolBitmapItem& item = items[name];
  sk::set_tool_bitmap_item(item, std::nullopt, sk::load_bitmap(name));
  return item;
}

// One item serves the buttons whose row has an index above 0; the index passed beside it tells
// them apart.
const sk::ToolBitmapItem& standard_item() {
  static sk::ToolBitmapItem item;
  sk::set_tool_bitmap_item(item, 0);
  return item;
}

// The wording depends on the profile format at the time the toolbar is defined: 102 names Jana,
// any other value Quarvel.
std::string prf_tooltip(int id) {
  const bool jana = lp::rietveld_file_format == 102;
  const std::string kind = jana ? "Jana2000/Jana2006" : "Quarvel";
  switch (id) {
    case 2017:
      return "Open a " + kind + " .PRF file";
    case 2015:
      return "Display previous " + kind + " .PRF file present in folder";
    default:
      return "Display next " + kind + " .PRF file present in folder";
  }
}

// The buttons keep the order of the rows, separators included. Code that addresses buttons by
// position (set_buttons, update_toolbar_redo) therefore depends on the order of the row tables,
// and a row inserted there shifts those positions.
void define_toolbar(std::vector<sk::ToolbarButtonRecord>& buttons, const std::vector<tool_row>& rows) {
  buttons.assign(rows.size(), {});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const tool_row& row = rows[i];
    if (row.kind == ToolSeparator) {
      sk::set_toolbar_item(buttons[i], nullptr, std::nullopt, 0, sk::ButtonSeparator);
      continue;
    }
    const sk::ToolBitmapItem& item = row.index > 0 ? standard_item() : bitmap_item(row.image);
    const std::optional<int> index = row.index > 0 ? std::optional<int>(row.index) : std::nullopt;
    std::string tooltip = row.tooltip;
    int state = sk::ButtonEnabled;
    switch (row.kind) {
      case ToolHidden:
        state = sk::ButtonHidden;
        break;
      case ToolQuarvel:
        tooltip = quarvel_text();
        break;
      case ToolPrf:
        tooltip = prf_tooltip(row.id);
        break;
      case ToolPrfHidden:
        tooltip = prf_tooltip(row.id), state = sk::ButtonHidden;
        break;
      case ToolLink: {
        // The link number follows from the command number: 2024 gives k = 1. A link that is not
        // switched on keeps its place in the toolbar as a hidden button, so the positions after it
        // do not shift.
        const int k = row.id - 2023;
        tooltip = lp::link_exe_help(k);
        state = lp::link_exe_log(k) ? sk::ButtonEnabled : sk::ButtonHidden;
        break;
      }
      default:
        break;
    }
    sk::set_toolbar_item(buttons[i], &item, index, row.id, sk::ButtonPush, state, tooltip);
  }
}

// Positions count from 1, so 23 is powder_toolbar[22]. Positions past the end and undefined
// buttons are skipped. The powder toolbar is changed even while the single-crystal one is shown.
void set_buttons(std::initializer_list<int> positions, int state) {
  for (const int position : positions)
    if (position <= static_cast<int>(powder_toolbar.size()) && powder_toolbar[position - 1].defined)
      sk::update_toolbar_item(powder_toolbar[position - 1], state);
}

// The values run year, month, day, then from index 4 hour, minute, second; index 3 is not used.
// Day comes before month, and I2.2 pads with zeros, so 9 h 7 min 2 s reads 09:07:02.
std::string date_time_line(const char* gap) {
  const auto now = runtime_system::date_and_time();
  return runtime_format::format_line("(' Date: ',I2.2,'/',I2.2,'/',I4,A,'Time: ',I2.2,':',I2.2,':',I2.2)",
                                     now.values[2], now.values[1], now.values[0], std::string(gap), now.values[4],
                                     now.values[5], now.values[6]);
}

}  // namespace

// ---------------------------------------------------------------- main window

int menu_definition() {
  // The slot counter starts at 0 on each call, so a rebuild uses the same submenus again. The old
  // index is dropped before it is refilled, as its pointers refer to records that fill has
  // replaced.
  std::size_t popups = 0;
  fill(main_menu, 0, 0, popups);
  items_by_id.clear();
  index_items(main_menu);
  return 0;
}

// Null for a number without an entry, so callers must test the result. The pointer holds until the
// next menu_definition.
sk::MenuItemRecord* menu_item(int id) {
  const auto found = items_by_id.find(id);
  return found == items_by_id.end() ? nullptr : found->second;
}

// Goes through the records in the order of index_items, the entries of a submenu before the
// popup's own number. A number used twice would appear twice here, but once in the index.
std::vector<int> menu_command_numbers() {
  std::vector<int> ids;
  const auto walk = [&](auto& self, const std::vector<sk::MenuItemRecord>& records) -> void {
    for (const sk::MenuItemRecord& item : records) {
      if (item.submenu) self(self, *item.submenu);
      if (item.id != 0) ids.push_back(item.id);
    }
  };
  walk(walk, main_menu);
  return ids;
}

// The definition takes the addresses of the menu, the status bar and the toolbar, so these are
// filled first. general_status_bar and follow_screen_colour test for the main window and, before
// it exists, only prepare their data; the brush made there goes into the definition.
int rw_main() {
  menu_definition();
  general_status_bar();
  powder_toolbar_definition();
  single_crystal_toolbar_definition();
  follow_screen_colour();
  const int cursor = sk::load_cursor(sk::CursorArrow);
  lp::navigation_buttons_shown = 1;
  const int icon = sk::load_icon("lumeo_icon");
  sk::MainWindowDefinition definition;
  definition.title = window_title;
  definition.menu = &main_menu;
  definition.status = &status_bar_items;
  definition.toolbar = &powder_toolbar;
  definition.frame = {lp::main_window_frame[0], lp::main_window_frame[1], lp::main_window_frame[2],
                      lp::main_window_frame[3]};
  definition.icon = icon;
  definition.cursor = cursor;
  definition.brush = background_brush;
  definition.paint = introduction_proc;
  definition.close = shutdown_check;
  definition.command = lumeo_commands::rw_control;
  main_window = sk::create_main_window(definition);
  if (lp::write_log_file) {
    for (const char* line :
         {" ", " ", " ******************************************", " *                 LUMEO                  *",
          " *  a graphic tool for powder diffraction *", " *        part of the Quarvel suite       *",
          " *   crystallography and diffraction lab  *", " ******************************************", " "})
      write_log_file(line);
    write_log_file(date_time_line("     "));
    write_log_file(" ");
  }
  // A plot asked for on the command line returns here without entering the message loop, so the
  // caller goes on at once.
  if (!lp::command_line_plot) sk::realwin_loop();
  return 0;
}

// ---------------------------------------------------------------- toolbars

int powder_toolbar_definition() {
  define_toolbar(powder_toolbar, powder_tool_rows());
  return 0;
}

int single_crystal_toolbar_definition() {
  define_toolbar(single_crystal_toolbar, single_crystal_tool_rows());
  return 0;
}

// Only a toolbar whose first button is defined is shown. front() needs at least one button, so the
// toolbar must not be empty when this is called.
int set_powder_toolbar() {
  if (powder_toolbar.front().defined) sk::set_toolbar(powder_toolbar);
  return 0;
}

int set_single_crystal_toolbar() {
  if (single_crystal_toolbar.front().defined) sk::set_toolbar(single_crystal_toolbar);
  // update_toolbar_redo chooses its button by this flag. It is cleared even when the toolbar was
  // not defined and so not set.
  lp::powder_toolbar_shown = 0;
  return 0;
}

int update_toolbar_redo(const std::string& command) {
  // The redo button is found by its place: the 52nd of the powder toolbar or the 17th of the
  // single-crystal one. These indices must follow a change in the row tables.
  sk::ToolbarButtonRecord& redo = lp::powder_toolbar_shown ? powder_toolbar[51] : single_crystal_toolbar[16];
  if (!redo.defined) return 0;
  if (trimmed(command).empty())
    sk::update_toolbar_item(redo, sk::ButtonHidden);
  else
    sk::update_toolbar_item(redo, sk::ButtonEnabled, "REDO command: " + trimmed(command));
  return 0;
}

// A switch, not a setter: the new button state comes from the flag as it stood before the call,
// and the flag is turned over afterwards. With the flag at 1, buttons 10 to 22 are hidden and it
// becomes 0.
int modif_powder_toolbar() {
  const int state = lp::navigation_buttons_shown ? sk::ButtonHidden : sk::ButtonEnabled;
  set_buttons({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}, state);
  lp::navigation_buttons_shown = lp::navigation_buttons_shown ? 0 : 1;
  return 0;
}

int modif_toolbar(const std::string& kind) {
  // Turns a pair of neighbouring buttons over together with its flag: first = 43 acts on buttons
  // 43 and 44. The state is read from the flag before the flag changes.
  const auto flip = [](int& flag, int first) {
    set_buttons({first, first + 1}, flag ? sk::ButtonHidden : sk::ButtonEnabled);
    flag = flag ? 0 : 1;
  };
  // Only the beginning of the text counts, so longer words with the same start work too; any other
  // text changes nothing.
  if (kind.rfind("dist", 0) == 0)
    flip(dist_buttons_shown, 49);
  else if (kind.rfind("hkl", 0) == 0)
    flip(hkl_buttons_shown, 43);
  else if (kind.rfind("prf", 0) == 0)
    flip(prf_buttons_shown, 46);
  return 0;
}

// ---------------------------------------------------------------- menu states and status bar

int redefinition_menus() {
  // The ranges below leave out numbers on purpose of this list, such as 110 and 127 to 129, which
  // stay usable without a pattern; an entry in neither list keeps its state.
  set_states({{110, 110}, {127, 129}}, sk::MenuItemEnabled);
  set_states({{113, 114}, {116, 117}, {119, 123}, {125, 126}, {130, 130}, {132, 134}, {201, 205},
              {207, 211}, {213, 213}, {216, 218}, {302, 311}, {316, 316}, {401, 409}, {411, 419},
              {501, 512}, {601, 613}, {616, 622}, {626, 626}, {701, 709}, {800, 821}},
             sk::MenuItemGreyed);
  set_popup("save data as ...", sk::MenuItemGreyed);
  set_popup("save graphics &as", sk::MenuItemGreyed);
  set_popup("&Smoothing", sk::MenuItemGreyed);
  set_buttons({23}, sk::ButtonHidden);
  return 0;
}

// The order of the steps matters: broad ranges are set first and single entries corrected after
// them, so the last call for a number wins. Entry 213, for example, is enabled with the first
// pattern and then decided again by the kind of plot. Moving a block can therefore change the
// menu.
int modification_menus() {
  const int drawn = plotted();
  const int enabled = sk::MenuItemEnabled, greyed = sk::MenuItemGreyed;
  if (lp::nb_patterns >= 1) {
    set_states({{115, 117}, {127, 130}, {119, 122}, {125, 126}, {132, 134}, {16385, 16385}}, enabled);
    set_popup("save data as ...", enabled);
    set_popup("save graphics &as", enabled);
    set_popup("&Export graphics", enabled);
    // Takes 117 back out of the range enabled above unless one pattern is drawn or extra_pattern
    // is 1.
    set_state(117, lp::extra_pattern == 1 || drawn == 1 ? enabled : greyed);
  }
  // The reflection list of 2M5 scans.
  set_state(220, lmo_file::scan_2m5_mode && lp::nb_patterns >= 1 ? enabled : greyed);
  set_buttons({64, 65, 66}, lmo_file::scan_2m5_mode && lp::nb_patterns >= 1 ? sk::ButtonEnabled : sk::ButtonHidden);
  const bool xy = drawn == 1 && lp::cw_data && lp::X_space == 1;
  set_states({{121, 122}}, xy ? enabled : greyed);
  if (lp::nb_patterns > 1) set_state(113, enabled);
  // A multi-detector file: its sections, and the counters of one section shown.
  if (lmo_box::mpd_file_loaded) {
    set_state(114, enabled);
    // Overrules the line for several patterns above: in a multi-detector file 113 depends on
    // exactly one section being shown, not on the number of patterns.
    set_state(113, lmo_box::n_sections_shown == 1 ? enabled : greyed);
  }
  if (lp::nb_patterns >= 1) {
    set_states({{201, 202}, {213, 213}}, enabled);
    set_states({{216, 219}}, lp::X_space == 1 ? enabled : greyed);
  }
  // A refinement result plot (the format-101 choice) and a line-fit result file, whose data file can
  // be read again, keep their order; error bars need sigmas of one kind (not a 2-D detector's
  // sections).
  const bool result_choice = lmo_box0::rietveld_plot;
  if (lp::nb_patterns >= 2) {
    set_states({{204, 204}, {207, 210}}, enabled);
    set_state(211, result_choice || lmo_file::pmf_loaded ? greyed : enabled);
  }
  if (lp::X_space == 1 && lp::cw_data) set_state(203, enabled);
  set_state(205, enabled);
  set_state(213, result_choice || lmo_box::mpd_file_loaded ? greyed : enabled);
  set_state(216, result_choice ? greyed : enabled);
  set_states({{302, 311}, {316, 316}}, enabled);
  set_states({{401, 409}, {411, 416}}, enabled);
  set_popup("Save &as ...", enabled);
  set_state(401, lp::nb_patterns == 1 ? enabled : greyed);
  // The satellite search runs on the difference curve of a calculated profile.
  set_state(402, lp::nb_patterns >= 3 && lp::current_format >= 101 && lp::current_format <= 106 ? enabled : greyed);
  set_states({{417, 419}}, lmo_box::peak_list_shown || lmo_box::background_points_shown ? enabled : greyed);
  set_state(501, result_choice ? greyed : enabled);
  if (lp::X_space == 1) set_states({{502, 507}}, enabled);
  if (drawn == 1) {
    if (lp::cw_data) set_state(512, enabled);
  } else {
    set_state(512, greyed);
  }
  // With one pattern drawn, 601 and 603 are greyed here and enabled again by the range 601 to 612
  // below, so this step has to stay before that block.
  set_states({{601, 601}, {603, 603}}, drawn >= 2 ? enabled : greyed);
  set_state(602, drawn == 2 ? enabled : greyed);
  set_states({{604, 604}, {608, 609}}, enabled);
  if (drawn == 1) {
    set_states({{601, 612}, {616, 620}, {627, 627}, {621, 622}}, enabled);
    set_popup("&Smoothing", enabled);
    set_buttons({23}, sk::ButtonEnabled);
    // Takes 612 and toolbar button 23 back after the range above enabled them. With format 2 and
    // X_space 2 both go, while the smoothing popup stays enabled.
    if (!(lp::current_format == 1 || lp::X_space == 1 || lp::X_space == 6 || lp::X_space == 7)) {
      set_state(612, greyed);
      set_buttons({23}, sk::ButtonHidden);
    }
  } else {
    set_states({{605, 605}, {610, 612}, {616, 622}}, greyed);
    set_popup("&Smoothing", greyed);
    set_buttons({23}, sk::ButtonHidden);
  }
  // The data file of a line-fit result file shown is read again.
  set_state(613, lmo_file::pmf_loaded ? enabled : greyed);
  // The linear fit of a microstructure plot of one pattern.
  set_state(626, lmo_box::mic_plot && lp::nb_patterns == 1 ? enabled : greyed);
  // The Rietveld plot options of a refinement, Jana or Rietan profile, but the equi-F2 line.
  if (lp::current_format >= 101 && lp::current_format <= 103) set_states({{701, 706}, {708, 709}}, enabled);
  // The reflections' positions in every space, from 2theta positions.
  const bool rietveld_plot = lp::nb_patterns >= 1 && lp::current_format >= 101 && lp::current_format <= 106;
  set_state(800, drawn == 1 || rietveld_plot ? enabled : greyed);
  // Both start greyed, so the conditions below only have to enable them, and a state left from an
  // earlier plot does not survive.
  set_states({{801, 802}}, greyed);
  if (lmo_box::reflexion_texts_available() || lmo_file::pmf_loaded) set_state(801, enabled);
  if (lp::X_space == 1 && lp::cw_data && (rietveld_plot || lmo_file::pmf_loaded || lmo_box::peak_list_shown))
    set_state(802, enabled);
  // The file names on the plot and in their window, with their check marks.
  set_state(803, lmo_box::write_file_names ? sk::MenuItemChecked : enabled);
  set_state(804, lmo_box::file_names_window ? sk::MenuItemChecked : enabled);
  set_states({{805, 819}, {821, 821}}, enabled);
  // 820 is left out of the ranges in the line above. It is greyed with 800 to 821 in
  // redefinition_menus and only enabled here.
  if (lmo_box::reflexion_texts_written()) set_state(820, enabled);
  // The y = x line of a single-crystal F2calc against F2obs plot.
  set_state(707, lmo_file::sc_plot && lmo_file::f2_vs_f2_plot ? enabled : greyed);
  // The microstructure plots: the conversions while one of the two kinds is shown, the saves with
  // one pattern shown.
  // A Williamson-Hall plot changes to an average size-strain plot and is saved as such, and the
  // other way round.
  const bool wh = lmo_box::williamson_hall_plot, ass = lmo_box::size_strain_plot;
  // The four entries are greyed first, so that after a change from one kind of plot to the other
  // just the pair of the present kind is enabled.
  set_states({{508, 508}, {510, 510}}, greyed);
  set_states({{509, 509}, {511, 511}}, greyed);
  if (wh) set_state(510, enabled), set_state(509, drawn == 1 ? enabled : greyed);
  if (ass) set_state(508, enabled), set_state(511, drawn == 1 ? enabled : greyed);
  return 0;
}

// The widths add up to the whole bar: 4 x 0.1 + 2 x 0.3 = 1. Before the main window exists only
// the data is set, which rw_main then hands over with the definition.
int general_status_bar() {
  status_bar_items.count = 6;
  const std::array<int, 4> styles = {7, 4, 1, 2};
  for (int i = 0; i < 4; ++i) status_bar_items.fields[i] = {0.1, styles[i], ""};
  for (int i = 4; i < 6; ++i) status_bar_items.fields[i] = {0.3, sk::StatusFieldText, " "};
  if (sk::window_exists(main_window)) sk::set_status_bar(status_bar_items);
  return 0;
}

// Changes only the data of the status bar; unlike general_status_bar it does not send it to the
// window. The three widths add up to 0.5 + 0.25 + 0.25 = 1, and fields past the count keep their
// old contents.
int new_status() {
  status_bar_items.count = 3;
  status_bar_items.fields[0] = {0.5, sk::StatusFieldText, "Mouse: Left : select point / Right: Valid & exit"};
  status_bar_items.fields[1] = status_bar_items.fields[2] = {0.25, sk::StatusFieldText, " "};
  return 0;
}

int clear_status() {
  status_bar_items.count = 3;
  status_bar_items.fields[0] = {0.5, sk::StatusFieldText, " "};
  status_bar_items.fields[1] = status_bar_items.fields[2] = {0.25, sk::StatusFieldText, " "};
  return 0;
}

// ---------------------------------------------------------------- drawing, log and exit

int introduction_proc(int window) {
  // The colour is read on every call, so a changed setting takes effect at the next painting.
  const int colour = lumeo_settings::background_text_color;
  const struct {
    const char* text;
    int points;
    double y;
  } lines[] = {
      {"Lumeo,", 50, 0.3}, {"a graphic tool for powder diffraction", 20, 0.5}, {"[Version: May 2016]", 16, 0.7}};
  for (const auto& line : lines) {
    const int font = sk::new_font(window, {.face = "Calibri", .points = line.points});
    sk::write_text(window, line.text, 0.12, line.y, colour, -1, font);
  }
  return 0;
}

namespace {
int brush_colour = -1;  // the colour of background_brush; -1 before one is made
}  // namespace

void follow_screen_colour() {
  // Does nothing while the brush already has the wanted colour, so it can be called freely. The
  // test for 0 forces the first brush to be made.
  if (background_brush != 0 && brush_colour == lp::background_screen_color) return;
  brush_colour = lp::background_screen_color;
  background_brush = sk::create_brush(brush_colour);
  if (sk::window_exists(main_window)) sk::redefine_window(main_window, {.brush = background_brush});
}

int effacer_ecran(int) {
  // The modif functions switch over, so the flags are first set to 1 to make each call hide its
  // group. Without this, a group already hidden would appear. All four flags end at 0.
  lp::navigation_buttons_shown = 1;
  hkl_buttons_shown = prf_buttons_shown = dist_buttons_shown = 1;
  modif_powder_toolbar();
  modif_toolbar("hkl");
  modif_toolbar("prf");
  modif_toolbar("dist");
  if (sk::window_exists(main_window)) sk::end_autopaint(sk::start_autopaint(main_window));
  return 0;
}

// Does not look at the logging switch itself; rw_main and shutdown_check test write_log_file
// before they call it. The file is opened for appending and closed again on each call, so a line
// is handed to the system before the program goes on.
void write_log_file(const std::string& text) {
  const std::string t = trimmed(text);
  // The log that cannot be written is said once (a failure of a command file's run).
  static std::string refused_log;
  const std::string log_name = trimmed(lp::log_file_name);
  // Cleared so that the reason asked for below, which falls back on errno, does not come from an
  // earlier failure.
  errno = 0;
  if (std::ofstream out(log_name, std::ios::app); out) {
    // A text that begins with ">" starts a new section and gets a blank line before it, in the
    // file and in the log window.
    if (!t.empty() && t[0] == '>') out << " \n";
    out << " " << t << "\n";
  } else if (refused_log != log_name) {
    // Noted before the message is shown: should the message itself be logged, the nested call
    // finds the name already refused and does not report again. A log of another name is reported
    // anew.
    refused_log = log_name;
    macros::show_message("! The log file " + log_name + " cannot be written: " +
                             macros::write_failure_reason(log_name) + " !",
                         "Lumeo message:");
  }
  if (lp::command_file_run) return;  // a run without a window shows no log window
  // The window is made with the first line and again when it has been closed meanwhile. It
  // receives the text even when the file could not be opened.
  if (!sk::window_exists(log_window)) {
    sk::WindowDefinition definition;
    definition.title = "Log file:";
    definition.x = 0.55, definition.y = 0.05, definition.width = 0.4, definition.height = 0.35;
    definition.style = sk::WindowScrollingText;
    definition.font = sk::select_font("courier", 8);
    definition.icon = sk::load_icon("lumeo_icon");
    log_window = sk::create_window(definition);
  }
  if (!t.empty() && t[0] == '>') sk::write_scroll_line(log_window, " ");
  sk::write_scroll_line(log_window, t.empty() ? " " : t);
  sk::set_foreground(log_window);
}

// Returns 0 to keep the program open and 1 to let it close. The question is put only for the main
// window and is dropped when skip_exit_message is set; a refusal returns before anything is saved
// or removed.
int shutdown_check(int window) {
  if (window == main_window && !lp::skip_exit_message) {
    const int answer =
        sk::message_box("Do you really want to quit Lumeo?", "Lumeo message: ", sk::BoxYesNo | sk::BoxIconQuestion);
    if (answer != sk::ResultYes) return 0;
  }
  lmo_fout::save_pending_points();
  // The file needs both directories: one to be remembered, one to hold it. It has one line, the
  // last directory, or three when a last file is known: then also the file name without its path
  // and the format in four columns, 101 as " 101".
  if (!trimmed(lp::last_dir).empty() && !trimmed(lp::prog_dir).empty()) {
    lp::lumeo_dir_file = lp::join_path(lp::prog_dir, "lumeo.dir");
    std::string text = trimmed(lp::last_dir) + "\n";
    if (!trimmed(lp::last_file).empty()) {
      std::string name, directory;
      macros::get_name_directory(lp::last_file, name, directory);
      text += name + "\n" + runtime_format::format_line("(I4)", lp::current_format) + "\n";
    }
    if (const std::string reason = macros::write_whole_file(lp::lumeo_dir_file, text); !reason.empty())
      macros::report_unwritten_file(lp::lumeo_dir_file, reason, "Lumeo message: ");
  }
  for (const char* scratch : {"bragg.hkl", "info.hkl"}) {
    // With the error code given, remove does not throw, so a scratch file that is absent or locked
    // does not stop the exit. The names are relative and refer to the current directory.
    std::error_code error;
    std::filesystem::remove(scratch, error);
  }
  // The hook may be empty, and calling an empty one would fail. It runs before the closing log
  // lines, so whatever it logs stands above them.
  if (shutdown_hook) shutdown_hook();
  if (lp::write_log_file) {
    write_log_file("> Quit Lumeo");
    write_log_file(date_time_line("     "));
    write_log_file(" ");
  }
  return 1;
}

}  // namespace menu_module
