// The settings record of sgpick, its settings file and its command line.
#include "sgpick_settings.h"

#include <algorithm>
#include <cctype>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace sgpick_settings {

namespace {

namespace str = latx_string_utilities;
// Fills the shared settings record from its start values, the command line and the settings file.
// Init_Selection_Settings has to run first because it overwrites the whole record;
// Get_Command_Line_Files then sets the file name and the current folder on which
// Read_Selection_Settings relies. The last one loads the lines, has apply_settings_lines put them
// into the record and checks the letters of the system and the centring. An unusable file is
// reported through error_flag, which is raised here and goes back to false only with the start
// values.
Selection_Settings_Type& st = Selection_Settings;

// Columns count from 1 and end at 132. A line shorter than first gives an empty text, which also
// keeps substr from throwing on a start beyond the end.
std::string columns_from(const std::string& line, std::size_t first) {
  return line.size() >= first ? line.substr(first - 1, 132 - (first - 1)) : std::string();
}

char first_letter(const std::string& text) {
  const std::size_t p = text.find_first_not_of(' ');
  return p == std::string::npos ? ' ' : text[p];
}

// The number goes into a temporary first, so a text that cannot be read leaves the setting as it
// was.
template <class T>
void read_number(const std::string& text, T& value) {
  T v{};
  if (runtime_format::read_list(text, v) == runtime_iostat::iostat_ok) value = v;
}

}  // namespace

std::string left_justified(std::string_view text) {
  const std::size_t p = text.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : str::trim(text.substr(p));
}

bool read_text_lines(const std::string& file, std::vector<std::string>& lines) {
  lines.clear();
  int unit = -1;
  str::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, file, {.status = "old", .action = "read"}) != runtime_iostat::iostat_ok)
    return false;
  for (std::string line; runtime_units::read_line(unit, line) == runtime_iostat::iostat_ok;) {
    // A file with CR LF line ends would otherwise keep the CR as the last character of each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  runtime_units::close(unit);
  return true;
}

void Init_Selection_Settings() {
  const Selection_Settings_Type start;
  st = start;
  std::string quarvel;
  gui::IOsVariable("QUARVEL", quarvel);
  st.suite_directory = str::trim(quarvel);
  latx_symmetry_tables::set_spgr_info();
}

void Get_Command_Line_Files() {
  st.settings_file.clear();
  st.code.clear();
  if (runtime_system::command_argument_count() < 1) return;
  std::string name = str::trim(runtime_system::get_command_argument(1).substr(0, 256));
  const std::size_t separator = name.find_last_of("/\\");
  if (separator != std::string::npos) {
    gui::IOsDirChange(name.substr(0, separator + 1));
    name = name.substr(separator + 1);
  }
  st.settings_file = name;
  // The first dot ends the code: "sample.x.y" stays whole as the file name and gives the code
  // "sample". The folder is already cut off, so the dots of "../job" do not count.
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) {
    st.code = name;
    st.settings_file = name + ".cfl";
  } else {
    st.code = name.substr(0, dot);
  }
}

void apply_settings_lines(const std::vector<std::string>& lines) {
  for (std::string raw : lines) {
    // A keyword stands first on its line, after any white space; a tab is a blank.
    std::replace(raw.begin(), raw.end(), '\t', ' ');
    const std::string line = left_justified(raw).substr(0, 132);
    // Four characters, in either case, choose the setting. Lines with another key are passed over,
    // and of two lines with the same key the later one wins.
    std::string key = line.substr(0, 4);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string rest5 = columns_from(line, 5);
    if (key == "TITL") {
      st.title = left_justified(columns_from(line, 6)).substr(0, 80);
    } else if (key == "FILE") {
      st.reflection_file = left_justified(columns_from(line, 6));
    } else if (key == "SYST") {
      st.crystal_system = first_letter(rest5);
    } else if (key == "CENT") {
      st.centred_cells = first_letter(rest5);
    } else if (key == "THRE") {
      read_number(rest5, st.threshold);
    } else if (key == "NSIG") {
      read_number(rest5, st.n_sigma);
    } else if (key == "HKL_") {
      read_number(columns_from(line, 6), st.hkl_format);
    } else if (key == "LAMB" || key == "WAVE") {
      read_number(rest5, st.wavelength);
    } else if (key == "CELL") {
      // The six numbers replace the cell together or not at all.
      std::array<float, 6> c{};
      if (runtime_format::read_list(rest5, c[0], c[1], c[2], c[3], c[4], c[5]) == runtime_iostat::iostat_ok) st.cell = c;
    } else if (key == "POWD") {
      st.powder = true;
    } else if (key == "ANGM") {
      read_number(rest5, st.max_angle);
    } else if (key == "DFWH") {
      read_number(rest5, st.n_fwhm);
    }
  }
}

void Read_Selection_Settings() {
  std::vector<std::string> lines;
  if (!read_text_lines(st.settings_file, lines)) {
    latx_gui_messages::Error_Message("Error opening the file: " + st.settings_file);
    st.error_flag = true;
    return;
  }
  apply_settings_lines(lines);
  // Without a SYST line the letter keeps its start value 'M'; it turns blank when nothing follows
  // the keyword. A blank is tested before the list of letters so that it gets its own message.
  if (st.crystal_system == ' ') {
    latx_gui_messages::Confirm_Message("Crystallographic system was undefined!");
    st.error_flag = true;
    return;
  }
  st.crystal_system = static_cast<char>(std::toupper(static_cast<unsigned char>(st.crystal_system)));
  if (std::string_view("MOTRHC").find(st.crystal_system) == std::string_view::npos) {
    latx_gui_messages::Confirm_Message(std::string("Illegal crystal system: ") + st.crystal_system);
    st.error_flag = true;
    return;
  }
  if (st.centred_cells == ' ') st.centred_cells = 'Y';
  st.centred_cells = static_cast<char>(std::toupper(static_cast<unsigned char>(st.centred_cells)));
  if (st.centred_cells != 'Y' && st.centred_cells != 'N') st.centred_cells = 'Y';
  // Only the name is kept, as the file is looked for in the current folder: "C:\data\x.hkl"
  // becomes "x.hkl".
  const std::size_t separator = st.reflection_file.find_last_of("/\\");
  if (separator != std::string::npos) st.reflection_file = st.reflection_file.substr(separator + 1);
}

}  // namespace sgpick_settings
