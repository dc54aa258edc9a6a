// The input dialog 116 "Input Data": eight tab pages that edit the job in
// memory, each with its handler of init, write, read, modify and button.
#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "densivue_input.h"
#include "densivue_main_window.h"
#include "densivue_resources.h"
#include "densivue_state.h"
#include "fourier_words.h"
#include "gui_kit.h"
#include "latx_atomic_tables.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"

namespace densivue_input {

namespace {

using namespace densivue_state;
using namespace densivue_resources;
namespace lsu = latx_string_utilities;
namespace tables = latx_symmetry_tables;

constexpr int Tab_Field = 1002;
constexpr int Title_Field = 1147;
constexpr int Atom_Grid = 1007;
// The nine column spins and the three limits, enabled or disabled together. The order does not
// matter here, unlike in the spins of reflections_page; the file name 1050 is left out, so it
// stays usable while these are off.
const int reflection_fields[] = {1130, 1132, 1133, 1134, 1135, 1136, 1137, 1140, 1131, 1077, 1149, 1150};

std::string trim(std::string_view text) { return lsu::trim(text); }
// An empty action gives a blank, which matches no case, so the handler then falls through to its
// default.
char act(std::string_view action) { return action.empty() ? ' ' : static_cast<char>(std::tolower(action[0])); }

// Works on the dialog selected last, so the page that owns the field must be selected before the
// call.
void state(int id, bool enabled) { gui::WDialogFieldState(id, enabled ? gui::FieldEnabled : gui::FieldDisabled); }

// The field changed by the user itself (a check box, radio button, list or spin): its number, else 0.
int changed_field() { return event.value1 == event.value2 ? event.value1 : 0; }

// The kit's error since the last query: a field that could not be read.
bool unreadable() { return gui::WKitLastError() != gui::ErrNone; }

// A failed reading: the page's message and the error flag.
void page_failure(std::string_view message) {
  // The message comes first, then the flag that read_pages tests after each page;
  // input_data_dialog clears it so that the user can try again.
  latx_gui_messages::Error_Message(message);
  flags.error_flag = true;
}

// The numbers of the job that the pages show, each with the text its field was given: a field
// whose text the user leaves as it was gives back the job's number whole, not the fewer decimals
// that its format shows. Keyed by field, and by grid column and row. The title likewise.
struct Shown {
  std::string text;
  float value = 0.0f;
};
// Filled by put_real and put_cell_real, looked up by get_real and get_cell_real, and emptied each
// time the dialog opens. Plain fields use column and row 0, and since grid cells count from 1 the
// two kinds of key cannot collide.
std::map<std::array<int, 3>, Shown> shown;
std::string shown_title;

// The text is read back from the field instead of being formatted here, so it matches what a later
// query returns. For example, 0.123456 put with (F8.4) shows 0.1235; if that text is still there
// on OK, get_real returns 0.123456.
void put_real(int id, float value, const std::string& format = "") {
  gui::WDialogPutReal(id, value, format);
  std::string text;
  gui::WDialogGetString(id, text);
  shown[{id, 0, 0}] = {text, value};
}

void put_cell_real(int grid, int column, int row, float value, const std::string& format) {
  gui::WGridPutCellReal(grid, column, row, value, format);
  std::string text;
  gui::WGridGetCellString(grid, column, row, text);
  shown[{grid, column, row}] = {text, value};
}

// The number shown by `key` when its text is the one it was given, else none.
const Shown* unchanged(const std::array<int, 3>& key, const std::string& text) {
  // The texts are compared untrimmed, exactly as the kit returned them. The pointer leads into the
  // map and holds until the entry is removed, so callers use it at once.
  const auto it = shown.find(key);
  return it != shown.end() && it->second.text == text ? &it->second : nullptr;
}

std::string get_string(int id) {
  std::string text;
  gui::WDialogGetString(id, text);
  return trim(text);
}

int get_int(int id, int value = 0) {
  gui::WDialogGetInteger(id, value);
  return value;
}

// An untouched field returns here before the kit parses it as a number; only an edited one, or one
// never filled by put_real, is read by WDialogGetReal.
float get_real(int id, float value = 0.0f) {
  std::string text;
  gui::WDialogGetString(id, text);
  if (const Shown* kept = unchanged({id, 0, 0}, text)) return kept->value;
  double v = value;
  gui::WDialogGetReal(id, v);
  return static_cast<float>(v);
}

// The counterpart of get_real for one grid cell; a kept value widens from float to double without
// loss.
double get_cell_real(int grid, int column, int row) {
  std::string text;
  gui::WGridGetCellString(grid, column, row, text);
  if (const Shown* kept = unchanged({grid, column, row}, text)) return kept->value;
  double v = 0.0;
  gui::WGridGetCellReal(grid, column, row, v);
  return v;
}

bool ticked(int id) {
  int on = 0;
  gui::WDialogGetCheckBox(id, on);
  return on == 1;
}

// The number of the radio button chosen in the group of a button.
int chosen_radio(int id) {
  // Any button of the group may be passed. The answer is the field number of the chosen one, not
  // its position, so callers compare it with numbers such as 1021 or 1024.
  int position = 0, chosen = 0;
  gui::WDialogGetRadioButton(id, position, &chosen);
  return chosen;
}

// The row (from 1) of the settings table whose Hermann-Mauguin symbol is the job's; 0 when none.
int table_row_of_symbol(const std::string& symbol) {
  // Both sides are brought to 12 characters so that trailing blanks do not decide the match. Only
  // the wanted symbol is put in upper case; the table's symbols are compared as they are.
  const std::string wanted = lsu::fit_width(lsu::u_case(trim(symbol)), 12);
  for (int row = 1; row <= tables::num_spgr_settings; ++row)
    if (lsu::fit_width(tables::Spgr_Info(row).Spg_HM, 12) == wanted) return row;
  return 0;
}

// One number can have several settings in the table; the first row stands for the number, and 0
// means that no row has it.
int first_row_of_number(int number) {
  for (int row = 1; row <= tables::num_spgr_settings; ++row)
    if (tables::Spgr_Info(row).Spg_Num == number) return row;
  return 0;
}

void select_group_row(int row) {
  // The two menus hold one line per table row in the same order, so one row number serves both.
  // Row 0 leaves neither with a choice and shows number 0, without looking into the table.
  gui::WDialogPutOption(1017, row);
  gui::WDialogPutOption(1018, row);
  gui::WDialogPutInteger(1020, row > 0 ? tables::Spgr_Info(row).Spg_Num : 0);
}

// The atoms grid prepared for n atoms: max(n, 3) rows, rows beyond n greyed.
void prepare_atom_grid(int n) {
  // Without atoms the grid is only disabled; its rows and contents stay as they were.
  if (n <= 0) return state(Atom_Grid, false);
  state(Atom_Grid, true);
  // One atom still gives three rows, the second and third disabled in all six columns: label, x,
  // y, z, occupancy and B.
  const int rows = std::max(n, 3);
  gui::WGridRows(Atom_Grid, rows);
  for (int r = 1; r <= rows; ++r) {
    gui::WGridLabelRow(Atom_Grid, r, "Atom " + std::to_string(r));
    for (int c = 1; c <= 6; ++c) gui::WGridStateCell(Atom_Grid, c, r, r <= n ? gui::FieldEnabled : gui::FieldDisabled);
  }
}

// The page in front of the tab control.
int front_page() {
  // Selects the outer dialog as a side effect, so a caller that goes on to use page fields must
  // select the page again, as the page handlers do first of all.
  gui::WDialogSelect(Dlg_Input);
  int page = 0;
  gui::WDialogGetTab(Tab_Field, page);
  return page;
}

// Runs a page's handler.
void on_page(int page, std::string_view action) {
  switch (page) {
    case Page_Data_Files: data_files_page(action); break;
    case Page_Cell: cell_page(action); break;
    case Page_Space_Group: space_group_page(action); break;
    case Page_Fourier: fourier_page(action); break;
    case Page_Atoms: atoms_page(action); break;
    case Page_Reflections: reflections_page(action); break;
    case Page_Peaks: peaks_page(action); break;
    case Page_List: list_page(action); break;
    default: break;
  }
}

// The order in which pages are filled and read. When several pages have errors, the earliest in
// this list is the one reported.
constexpr int page_order[] = {Page_Data_Files, Page_Cell,        Page_Space_Group, Page_Fourier,
                              Page_Atoms,      Page_Reflections, Page_Peaks,       Page_List};

// Reads every page into the job; false at the first page that fails.
bool read_pages() {
  // The handlers write straight into the job, so the pages ahead of a failing one are already
  // stored; the next OK reads them all once more.
  for (const int page : page_order) {
    on_page(page, "read");
    if (flags.error_flag) return false;
  }
  return true;
}

// An Edit command: the dialog on a page; the menu after an accepted OK.
void edit_on(int page, bool keeps_plot) {
  // Reset here because input_data_dialog only ever sets this flag. It does clear job_modified
  // itself for a page other than 0, and sets it again only after an accepted OK.
  flags.dialog_cancelled = false;
  input_data_dialog(page);
  if (flags.dialog_cancelled || !flags.job_modified) return;
  using densivue_main_window::set_command;
  set_command(Cmd_Fourier_Program, true);
  set_command(Cmd_Save, true);
  set_command(Cmd_Print_File, true);
  // A new title leaves the Plot command as it is; the other Edit commands switch it off.
  if (!keeps_plot) set_command(Cmd_Plot, false);
}

}  // namespace

// ---------------------------------------------------------------- pages

void data_files_page(std::string_view action) {
  // The field calls below act on the selected dialog, so each handler begins by selecting its
  // page.
  gui::WDialogSelect(Page_Data_Files);
  switch (act(action)) {
    case 'i':
      for (const int id : {1028, 1078, 1049}) gui::WDialogPutString(id, "");
      gui::WDialogPutCheckBox(1063, 0);
      break;
    case 'w':
      gui::WDialogPutString(1028, trim(job.code));
      gui::WDialogPutCheckBox(1063, job.write_binary != 0 ? 1 : 0);
      gui::WDialogPutString(1078, trim(job.work_dir));
      gui::WDialogPutString(1049, trim(job.output_file));
      break;
    case 'r': {
      // The query also clears the kit's error, so that unreadable() below reports only the fields
      // read from here on. The other pages start their reading in the same way.
      gui::WKitLastError();
      job.code = trim(get_string(1028));
      job.work_dir = trim(get_string(1078));
      job.write_binary = ticked(1063) ? 1 : 0;
      job.output_file = trim(get_string(1049));
      // A blank code is a failure, while a blank directory or output file is accepted.
      if (unreadable() || lsu::is_blank(job.code)) page_failure("Some fields are undefined on Data File Dialog");
      break;
    }
    case 'b': {
      // The selection starts from the job's directory, but the result goes only into the field;
      // the job gets it when the page is read.
      std::string directory = trim(job.work_dir);
      gui::WSelectDir(0, directory, "Working Directory");
      // The page is selected again after the system dialog, before its field is written.
      gui::WDialogSelect(Page_Data_Files);
      if (gui::WCommonDialogResult() == 1) gui::WDialogPutString(1078, directory);
      break;
    }
    default: break;
  }
}

void cell_page(std::string_view action) {
  gui::WDialogSelect(Page_Cell);
  const int lengths[] = {1008, 1009, 1010}, angles[] = {1011, 1012, 1013};
  switch (act(action)) {
    case 'i':
      for (const int id : {1008, 1009, 1010, 1011, 1012, 1013}) gui::WDialogClearField(id);
      // Emptying the fields does not touch the lengths and angles in the job; only have_cell marks
      // the cell as not given.
      job.have_cell = 0;
      break;
    case 'w':
      for (int c = 0; c < 3; ++c) {
        put_real(lengths[c], job.cell_par.lengths[c], "(F8.4)");
        put_real(angles[c], job.cell_par.angles[c], "(F8.3)");
      }
      break;
    case 'r':
      gui::WKitLastError();
      for (int c = 0; c < 3; ++c) {
        // The job's present value is the starting value of the reading, and an unchanged field
        // returns it with all its decimals.
        job.cell_par.lengths[c] = get_real(lengths[c], job.cell_par.lengths[c]);
        job.cell_par.angles[c] = get_real(angles[c], job.cell_par.angles[c]);
      }
      if (unreadable()) page_failure("Some fields are undefined on Cell parameters");
      break;
    default: break;
  }
}

void space_group_page(std::string_view action) {
  // The read action ends by removing the table, so it has to be set up again on every call. An OK
  // that fails on a later page, for instance, leads to a second reading of this one.
  tables::set_spgr_info();
  gui::WDialogSelect(Page_Space_Group);
  const char a = act(action);
  // Both menus are built in table order, which lets a menu line be used as a row number in the
  // table, counted from 1.
  if (a == 'i' || a == 'w') {
    std::vector<std::string> hm, hall;
    for (int row = 1; row <= tables::num_spgr_settings; ++row) {
      hm.push_back(trim(tables::Spgr_Info(row).Spg_HM));
      hall.push_back(trim(tables::Spgr_Info(row).Spg_Hall));
    }
    gui::WDialogPutMenu(1017, hm, 0);
    gui::WDialogPutMenu(1018, hall, 0);
  }
  switch (a) {
    case 'i':
      // A new job starts with the choice by number, so both symbol menus are off.
      gui::WDialogPutRadioButton(1021);
      state(1017, false);
      state(1018, false);
      break;
    case 'w': {
      // An existing job starts with the choice by Hermann-Mauguin symbol, the form in which the
      // job keeps its group.
      gui::WDialogPutRadioButton(1022);
      state(1020, false);
      state(1018, false);
      // Upper case in the job itself, to the same 20 characters that the read action stores.
      job.spg_symbol = lsu::fit_width(lsu::u_case(job.spg_symbol), 20);
      const int row = table_row_of_symbol(job.spg_symbol);
      // A job without a group yet has nothing to report.
      if (row == 0 && !lsu::is_blank(job.spg_symbol)) latx_gui_messages::Error_Message("Space Group undetermined");
      // The message box may have come in between, so the page is selected again before its fields
      // are set.
      gui::WDialogSelect(Page_Space_Group);
      select_group_row(row);
      break;
    }
    case 'm':
      // A change that did not come from the user gives 0 here and matches no case, so fields set
      // by the program do not set off further updates.
      switch (changed_field()) {
        case 1017:
        // Either menu gives the row, and the other menu and the number follow it.
        case 1018: {
          int row = 0;
          gui::WDialogGetMenu(changed_field(), row);
          select_group_row(row);
          break;
        }
        case 1020: {
          // A number that no row has gives row 0, which leaves both menus without a choice.
          const int row = first_row_of_number(get_int(1020));
          gui::WDialogPutOption(1017, row);
          gui::WDialogPutOption(1018, row);
          break;
        }
        // Of the number, the Hermann-Mauguin menu and the Hall menu, exactly one is enabled,
        // following the chosen radio button.
        case 1021: state(1020, true), state(1017, false), state(1018, false); break;
        case 1022: state(1017, true), state(1020, false), state(1018, false); break;
        case 1023: state(1018, true), state(1020, false), state(1017, false); break;
        default: break;
      }
      break;
    case 'r': {
      gui::WKitLastError();
      // Blank until a group is found, so that row 0 in either branch ends in the failure message
      // below.
      job.spg_symbol = std::string(20, ' ');
      if (chosen_radio(1021) == 1021) {
        // With the choice by number, the symbol of the first setting is taken, whatever line the
        // menus show.
        const int row = first_row_of_number(get_int(1020));
        if (row > 0) job.spg_symbol = lsu::fit_width(trim(tables::Spgr_Info(row).Spg_HM), 20);
      } else {
        int row = 0;
        std::string text;
        // Serves the Hall choice as well: the modify action keeps both menus on the same row, so
        // this one holds the matching Hermann-Mauguin symbol.
        gui::WDialogGetMenu(1017, row, &text);
        if (row > 0) job.spg_symbol = lsu::fit_width(trim(text), 20);
      }
      if (unreadable() || lsu::is_blank(job.spg_symbol)) page_failure("The SpaceGroup Information is undefined");
      tables::remove_spgr_info();
      break;
    }
    default: break;
  }
}

void fourier_page(std::string_view action) {
  gui::WDialogSelect(Page_Fourier);
  const int spins[] = {1025, 1026, 1027};
  switch (act(action)) {
    case 'i':
      gui::WDialogPutOption(1016, 1);
      gui::WDialogPutRadioButton(1019);
      for (const int id : spins) state(id, false);
      break;
    case 'w': {
      // Keeps the option within the menu's six lines: 0 becomes 1 and 9 becomes 6.
      gui::WDialogPutOption(1016, std::clamp(job.fourier_type, 1, 6));
      put_real(1014, job.f000);
      put_real(1015, job.f000_factor);
      // A grid counts as given only when all three divisions are nonzero; 64, 64, 0 is shown as
      // not given, with the spins disabled.
      const bool given = job.grid[0] != 0 && job.grid[1] != 0 && job.grid[2] != 0;
      gui::WDialogPutRadioButton(given ? 1024 : 1019);
      for (int c = 0; c < 3; ++c) {
        state(spins[c], given);
        if (given) gui::WDialogPutInteger(spins[c], job.grid[c]);
      }
      break;
    }
    case 'm':
      // Runs only for the two radio buttons of the grid, so changes of other fields on the page
      // leave the spins alone.
      if (changed_field() == 1019 || changed_field() == 1024)
        for (const int id : spins) state(id, changed_field() == 1024);
      break;
    case 'r': {
      gui::WKitLastError();
      // The grid stays 0, 0, 0 unless radio button 1024 is chosen; the write action takes these
      // zeros as a grid not given.
      job.grid = {0, 0, 0};
      int option = job.fourier_type;
      gui::WDialogGetMenu(1016, option);
      job.fourier_type = option;
      job.f000 = get_real(1014, job.f000);
      job.f000_factor = get_real(1015, job.f000_factor);
      if (chosen_radio(1019) == 1024)
        for (int c = 0; c < 3; ++c) job.grid[c] = get_int(spins[c]);
      if (unreadable()) page_failure("Some fields on Fourier FFT are undefined");
      break;
    }
    default: break;
  }
}

void atoms_page(std::string_view action) {
  gui::WDialogSelect(Page_Atoms);
  // The three ways of giving atoms are no atoms (1003), a file (1004) and a typed list (1005). The
  // file flag covers the name and its button 1271, the others the count and the grid.
  const auto file_and_list = [](bool file, bool count, bool grid) {
    state(1006, file);
    state(1271, file);
    state(1268, count);
    state(Atom_Grid, grid);
  };
  switch (act(action)) {
    case 'b': {
      // With a working directory the selection starts inside it, otherwise from an empty name.
      std::string name = lsu::is_blank(job.work_dir) ? std::string() : trim(job.work_dir) + job.path_separator;
      gui::WSelectFile("Fourier Atoms File|*.atm|", 0, name, "Load Atoms File");
      gui::WDialogSelect(Page_Atoms);
      if (gui::WCommonDialogResult() == 1) gui::WDialogPutString(1006, name);
      break;
    }
    case 'i': file_and_list(false, false, false); break;
    case 'w':
      // A file name takes precedence over a list in memory, which is why the read action clears
      // the name once a typed list is accepted.
      if (!lsu::is_blank(job.atom_file)) {
        gui::WDialogPutRadioButton(1004);
        gui::WDialogPutString(1006, trim(job.atom_file));
        file_and_list(true, false, false);
      } else if (job.atoms.natoms > 0) {
        gui::WDialogPutRadioButton(1005);
        file_and_list(false, true, true);
        gui::WDialogPutInteger(1268, job.atoms.natoms);
        // Must come before the cells are filled, since it sets the number of rows.
        prepare_atom_grid(job.atoms.natoms);
        for (int i = 1; i <= job.atoms.natoms; ++i) {
          const auto& a = job.atoms.atoms(i);
          gui::WGridPutCellString(Atom_Grid, 1, i, trim(a.label).substr(0, fourier_words::atom_label_width));
          // Columns 2 to 4 hold x, y and z, 5 the occupancy and 6 the B value; the read action
          // relies on the same order.
          for (int c = 0; c < 3; ++c) put_cell_real(Atom_Grid, 2 + c, i, a.x[c], "(f8.4)");
          put_cell_real(Atom_Grid, 5, i, a.occ, "(f8.4)");
          put_cell_real(Atom_Grid, 6, i, a.biso, "(f8.4)");
        }
      } else {
        gui::WDialogPutRadioButton(1003);
        file_and_list(false, false, false);
      }
      break;
    case 'm':
      switch (changed_field()) {
        case 1003: file_and_list(false, false, false); break;
        case 1004: file_and_list(true, false, false); break;
        // With a count of 0 the grid stays off until the count itself changes.
        case 1005: file_and_list(false, true, get_int(1268) != 0); break;
        case 1268: {
          const int n = get_int(1268);
          prepare_atom_grid(n);
          break;
        }
        default: break;
      }
      break;
    case 'r': {
      gui::WKitLastError();
      const int chosen = chosen_radio(1003);
      if (chosen == 1003) {
        job.have_atoms = 0;
      } else if (chosen == 1004) {
        job.atom_file = trim(get_string(1006));
        if (lsu::is_blank(job.atom_file)) page_failure("Some fields on Atoms informations are undefined");
      } else {
        // The count is cut to max_atoms; rows beyond it are not read.
        const int n = std::min(get_int(1268), max_atoms);
        bool labelled = true;
        if (n > 0) {
          // Built apart from the job and moved in as a whole after the loop, so job.atoms does not
          // hold a half-read list while the grid is being queried.
          latx_atoms::Atom_List_Type list;
          latx_atoms::Allocate_Atom_List(n, list);
          for (int i = 1; i <= n; ++i) {
            latx_atoms::Atom_Record_Type& a = list.atoms(i);
            std::string label;
            gui::WGridGetCellString(Atom_Grid, 1, i, label);
            // One blank label is enough to make this false for good; the loop still reads the
            // remaining rows.
            labelled = labelled && !lsu::is_blank(label);
            a.label = lsu::fit_width(trim(label), 20);
            std::string symbol;
            // The element is not asked for on the page but derived from the label.
            latx_atomic_tables::Get_Chemical_Symbol(a.label, symbol);
            a.chem_symbol = lsu::fit_width(symbol, 2);
            double v[5] = {0, 0, 0, 0, 0};
            for (int c = 0; c < 5; ++c) v[c] = get_cell_real(Atom_Grid, 2 + c, i);
            a.x = {float(v[0]), float(v[1]), float(v[2])};
            a.occ = float(v[3]);
            a.biso = float(v[4]);
          }
          job.atoms = std::move(list);
        } else {
          job.atoms.natoms = 0;
        }
        // Returns before have_atoms and atom_file are set, so those keep their earlier values.
        if (!labelled) return page_failure("Some fields on Atoms informations are undefined");
        job.have_atoms = n > 0 ? 1 : 0;
        job.atom_file.clear();
      }
      if (unreadable()) page_failure("Some fields on Atoms informations are undefined");
      break;
    }
    default: break;
  }
}

void reflections_page(std::string_view action) {
  gui::WDialogSelect(Page_Reflections);
  // These two arrays go together by position: the sixth, for instance, pairs col_sigma with field
  // 1140. A change to one needs the same change to the other.
  int* const columns[] = {&job.col_h, &job.col_k, &job.col_l, &job.col_fo, &job.col_fc,
                          &job.col_sigma, &job.col_phase, &job.col_a, &job.col_b};
  const int spins[] = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
  switch (act(action)) {
    case 'b': {
      std::string name = lsu::is_blank(job.work_dir) ? std::string() : trim(job.work_dir) + job.path_separator;
      gui::WSelectFile("Fourier Reflections File|*.fou|", 0, name, "Load Reflections File");
      gui::WDialogSelect(Page_Reflections);
      // The column spins and limits become usable only once a file has been chosen; cancelling
      // leaves the page as it was.
      if (gui::WCommonDialogResult() == 1) {
        gui::WDialogPutString(1050, name);
        for (const int id : reflection_fields) state(id, true);
      }
      break;
    }
    case 'i':
      for (const int id : reflection_fields) state(id, false);
      break;
    case 'w':
      gui::WDialogPutString(1050, trim(job.reflection_file));
      put_real(1077, job.s_min, "(f8.3)");
      put_real(1149, job.s_max, "(f8.3)");
      put_real(1150, job.sigma_cut, "(f8.3)");
      for (int c = 0; c < 9; ++c) gui::WDialogPutInteger(spins[c], *columns[c]);
      break;
    case 'r':
      gui::WKitLastError();
      job.reflection_file = trim(get_string(1050));
      // Without a file the page stops here, so its limits and columns are not read.
      if (lsu::is_blank(job.reflection_file)) return page_failure("You need select a reflection file");
      job.s_min = get_real(1077, job.s_min);
      job.s_max = get_real(1149, job.s_max);
      job.sigma_cut = get_real(1150, job.sigma_cut);
      for (int c = 0; c < 9; ++c) *columns[c] = get_int(spins[c], *columns[c]);
      if (unreadable()) page_failure("Some fields are undefined on Reflections Information");
      break;
    default: break;
  }
}

void peaks_page(std::string_view action) {
  gui::WDialogSelect(Page_Peaks);
  // The peaks file of the code on the Data Files page.
  const auto peaks_file = [] {
    // The code is read from the field of the other page because the user may have changed it there
    // without the job knowing yet. The kit's error is then cleared so that this visit leaves no
    // trace, and the Peaks page is selected again. Code abc gives abc.pks, an empty one
    // codefil.pks.
    gui::WDialogSelect(Page_Data_Files);
    const std::string code = get_string(1028);
    gui::WKitLastError();
    gui::WDialogSelect(Page_Peaks);
    return (code.empty() ? std::string("codefil") : code) + ".pks";
  };
  switch (act(action)) {
    case 'i': state(1030, false); break;
    case 'w':
      // The box follows the count: 0 wanted peaks means that the search is off.
      gui::WDialogPutCheckBox(1031, job.npeaks_wanted != 0 ? 1 : 0);
      state(1030, job.npeaks_wanted != 0);
      if (job.npeaks_wanted != 0) {
        gui::WDialogPutInteger(1030, job.npeaks_wanted);
        gui::WDialogPutString(1123, trim(job.code) + ".pks");
      }
      break;
    case 'm':
      if (changed_field() == 1031) {
        const bool on = ticked(1031);
        state(1030, on);
        gui::WDialogPutString(1123, on ? peaks_file() : std::string());
      }
      break;
    case 'r':
      gui::WKitLastError();
      // Zero unless the box is ticked, so a number left in the disabled spin is not taken over.
      job.npeaks_wanted = 0;
      job.do_scan = ticked(1031) ? 1 : 0;
      if (job.do_scan == 1) job.npeaks_wanted = get_int(1030);
      if (unreadable()) page_failure("Some fields are undefined on Peaks Dialog");
      break;
    default: break;
  }
}

void list_page(std::string_view action) {
  gui::WDialogSelect(Page_List);
  const int distances[] = {1119, 1122, 1126};
  const auto enable = [&](bool on) {
    for (const int id : distances) state(id, on);
  };
  switch (act(action)) {
    case 'i': enable(false); break;
    case 'w': {
      // list_mode is a sum, 1 for box 1064 and 2 for box 1118, so 3 ticks both. The read action
      // builds it back in the same way.
      gui::WDialogPutCheckBox(1064, job.list_mode == 1 || job.list_mode == 3 ? 1 : 0);
      const bool geometry = job.list_mode == 2 || job.list_mode == 3;
      gui::WDialogPutCheckBox(1118, geometry ? 1 : 0);
      enable(geometry);
      if (geometry) {
        put_real(1119, job.dist_min, "(f8.3)");
        put_real(1122, job.dist_max, "(f8.3)");
        put_real(1126, job.dist_third, "(f8.3)");
      }
      break;
    }
    case 'm':
      if (changed_field() == 1118) enable(ticked(1118));
      break;
    case 'r':
      gui::WKitLastError();
      job.list_mode = (ticked(1064) ? 1 : 0) + (ticked(1118) ? 2 : 0);
      // The distances are read only with their box ticked; otherwise the job keeps the ones it
      // had.
      if (ticked(1118)) {
        job.dist_min = get_real(1119, job.dist_min);
        job.dist_max = get_real(1122, job.dist_max);
        job.dist_third = get_real(1126, job.dist_third);
      }
      if (unreadable()) page_failure("Some fields are undefined on List Information");
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- the dialog

void input_data_dialog(int page) {
  // Cleared at once so that Cancel leaves it false for edit_on. Page 0 neither clears nor sets it.
  if (page != 0) flags.job_modified = false;
  gui::WDialogLoad(Dlg_Input);
  // Texts from an earlier opening must not match fields that this one has not filled.
  shown.clear();
  // All the pages are filled, not just the one in front, because OK reads all of them.
  for (const int p : page_order) on_page(p, page == 0 ? "init" : "write");
  gui::WDialogSelect(Dlg_Input);
  if (page != 0) gui::WDialogPutString(Title_Field, trim(job.title));
  // A title longer than its field comes back whole when the user leaves the field as it was.
  shown_title = page != 0 ? get_string(Title_Field) : std::string(1, '\0');
  // With -1 no tab is chosen here, and the dialog opens on its own front page.
  if (page > 0) gui::WDialogPutTab(Tab_Field, page);
  gui::WDialogShow(gui::DialogSemiModeless, gui::PlaceCentred, gui::PlaceCentred);
  // These messages are accepted only while the dialog is open: turned on after the pages are
  // filled, and off again before it is unloaded.
  gui::WMessageAccept(gui::MsgFieldChanged, true);
  while (true) {
    // Stored in the shared event, which changed_field reads; the handlers therefore take their
    // field from here and not from an argument.
    event_type = gui::WMessageWait(event);
    if (event_type == gui::MsgPushButton) {
      const int button = event.value1;
      // The event may name the page itself or the outer dialog; in the second case the tab control
      // tells which page is meant.
      const int in_front = event.win != Dlg_Input ? event.win : front_page();
      if (button == 1082 && in_front == Page_Data_Files) {
        data_files_page("button");
      } else if (button == 1271 && (in_front == Page_Atoms || in_front == Page_Reflections)) {
        on_page(in_front, "button");
      } else if (button == Button_Cancel) {
        // Leaves the loop without reading any page.
        flags.dialog_cancelled = true;
        break;
      } else if (button == Button_OK) {
        gui::WDialogSelect(Dlg_Input);
        // With page 0 shown_title holds a single null character, which no typed title equals, so
        // the field is always taken over, even when blank. Otherwise an untouched field leaves the
        // longer title in the job alone.
        if (const std::string title = get_string(Title_Field); title != shown_title)
          job.title = lsu::fit_width(title, 80);
        if (read_pages()) {
          if (page != 0) flags.job_modified = true;
          break;
        }
        // The dialog stays open after a failed reading. The flag must go down here, or read_pages
        // would stop at its first page on the next OK, even with the fields corrected.
        flags.error_flag = false;
      }
    } else if (event_type == gui::MsgFieldChanged) {
      // The page of the field that changed, which is the page in front when the user changed it.
      const bool page = std::find(std::begin(page_order), std::end(page_order), event.win) != std::end(page_order);
      const int changed = page ? event.win : front_page();
      // The Cell page has no modify action, so it is passed over.
      if (changed != Page_Cell) on_page(changed, "modify");
    }
  }
  gui::WMessageAccept(gui::MsgFieldChanged, false);
  gui::WDialogUnload(Dlg_Input);
}

// A title belongs to no page, so -1 fills the dialog from the job without choosing a tab.
void edit_title() { edit_on(-1, true); }
void edit_data_files() { edit_on(Page_Data_Files, false); }
void edit_cell() { edit_on(Page_Cell, false); }
void edit_space_group() { edit_on(Page_Space_Group, false); }
void edit_fourier_procedure() { edit_on(Page_Fourier, false); }
void edit_atoms() { edit_on(Page_Atoms, false); }
void edit_reflections() { edit_on(Page_Reflections, false); }
void edit_peaks_search() { edit_on(Page_Peaks, false); }
void edit_list_information() { edit_on(Page_List, false); }

}  // namespace densivue_input
