// The settings file, the structure-solution input file, the cell files and
// the summary file.
#include <string>

#include "celfind_console.h"
#include "celfind_exports.h"
#include "celfind_exports_internal.h"
#include "celfind_shared.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace celfind_exports {

using celfind_console::write_screen_line;
using latx_string_utilities::trim;
using runtime_format::format_line;

namespace detail {

bool read_answer(std::string& line) {
  line.clear();
  // A read error gives false just as the end of the input does, so callers treat both as no
  // answer.
  return runtime_units::read_line(celfind_shared::keyboard_unit, line) == runtime_iostat::iostat_ok;
}

// The line is not advanced, so the answer is typed on the same line as the question.
void prompt(std::string_view text) { runtime_units::write_no_advance(celfind_shared::screen_unit, text); }

bool open_new(int unit, const std::string& name) {
  runtime_units::open_options options;
  // The status "replace" overwrites a file of the same name without asking.
  options.status = "replace";
  options.action = "write";
  return runtime_units::open(unit, name, options) == runtime_iostat::iostat_ok;
}

bool open_old(int unit, const std::string& name) {
  runtime_units::open_options options;
  // The status "old" makes the open fail when the file does not exist, and the caller has to test
  // the result.
  options.status = "old";
  options.action = "read";
  return runtime_units::open(unit, name, options) == runtime_iostat::iostat_ok;
}

std::string value_of(const std::string& line) {
  // The cut is at the first "=", so a later one stays in the value. A line without "=" gives an
  // empty value, which the readers of the settings take as not given.
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// The item is read as in Fortran list input: it ends at a blank or a comma unless it is quoted, so
// "my phase" without quotes gives "my". Blank or unreadable text gives an empty item.
std::string first_item(const std::string& value) {
  std::string item;
  if (latx_string_utilities::is_blank(value)) return item;
  if (runtime_format::read_list(value, item) != runtime_iostat::iostat_ok) return std::string();
  return trim(item);
}

namespace {

// A file name of the settings: a text in quotes or apostrophes, or the
// characters up to the next blank or comma. A "/" separates the folders of a
// path and does not end it.
std::string file_item(const std::string& value) {
  // The blanks in front are removed first, otherwise the cut at the first blank would leave
  // nothing of " data/lab.irf". Quoted names go through first_item, which takes off the quotes.
  const std::string text = latx_string_utilities::adjustl(value);
  if (text.starts_with('"') || text.starts_with('\'')) return first_item(text);
  return trim(text.substr(0, text.find_first_of(" ,")));
}

// The line of the settings file, as written, that find_key_line found and
// returned in lower case: the first line after the comment lines that reads so.
std::string written_line(const std::string& found) {
  // The search for the key has moved the unit forward, so the file is read again from its start.
  // The settings unit must still be open. Records are compared after the same shift, trim and
  // lowering of case; if none agrees, the lower-case line is returned.
  runtime_units::rewind(settings_unit);
  std::string record;
  while (runtime_units::read_line(settings_unit, record) == runtime_iostat::iostat_ok) {
    std::string line = trim(latx_string_utilities::adjustl(record));
    std::string lower = line;
    celfind_console::to_lower_case(lower);
    if (lower == found) return line;
  }
  return found;
}

// The value of a file-name setting as file_item reads it back: quoted when the
// name holds a blank or a comma, or begins with a quote.
std::string file_value(const std::string& name) {
  const std::string text = trim(name);
  if (text.find_first_of(" ,") == std::string::npos && !text.starts_with('"') && !text.starts_with('\''))
    return text;
  std::string quoted = "\"";
  // A quote inside the name is doubled, as list input expects: my "new" lab.irf is written as "my
  // ""new"" lab.irf".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- settings

void read_yes_no_value(std::string_view line, bool& flag) {
  // The flag can be raised here but not lowered, so the caller must set it to false beforehand if
  // a missing y is to mean no.
  const std::string item = first_item(value_of(std::string(line)));
  if (!item.empty() && (item[0] == 'y' || item[0] == 'Y')) flag = true;
}

namespace {

// These values hold when no settings file can be read. They differ from those of a file that lacks
// the keys, where the control and CRY files are off. With pcr_setting_given false, the user is
// still asked about the control files.
void set_default_settings() {
  irf_file.clear();
  pcr_setting_given = false;
  create_PCR_input_file = true;
  create_CRY_input_file = true;
  create_expo_input_file = false;
}

}  // namespace

void locate_settings_file() {
  // The working folder comes before the folder named by QUARVEL. The last path tried stays in
  // settings_file even when no file is there, and write_settings_file writes to that path.
  settings_file = "celfind04.ini";
  if (runtime_system::file_exists(settings_file)) return read_settings_file();
  std::string folder = runtime_system::get_environment_variable("QUARVEL").value_or("");
  folder = trim(folder);
  if (!folder.empty()) {
    if (folder.back() == '\\' || folder.back() == '/') folder.pop_back();
    settings_file = folder + "/celfind04.ini";
  }
  if (runtime_system::file_exists(settings_file)) return read_settings_file();
  set_default_settings();
}

void read_settings_file() {
  std::string iomsg;
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (runtime_units::open(settings_unit, settings_file, options, &iomsg) != runtime_iostat::iostat_ok) {
    write_screen_line(" => The settings file " + settings_file + " cannot be read (" + trim(iomsg) +
                      "): the default settings are taken");
    return set_default_settings();
  }
  const auto find = [](const char* name, std::string& line) {
    // Rewinding before each search lets the keys stand in any order in the file.
    runtime_units::rewind(settings_unit);
    std::string key = name;
    bool found = false;
    celfind_console::find_key_line(settings_unit, key, found, line);
    return found;
  };
  std::string line;
  create_PCR_input_file = false;
  pcr_setting_given = false;
  if (find("create_PCR_input_file", line)) {
    // The presence of the key is enough to suppress the question of export_refinement_inputs; "=n"
    // is an answer too.
    pcr_setting_given = true;
    read_yes_no_value(line, create_PCR_input_file);
  }
  irf_file.clear();
  if (find("irf_file", line)) {
    // A file name is taken as written: the folders of a path may hold capitals.
    irf_file = file_item(value_of(written_line(line)));
    // A name that leads to no file is dropped, and the export then falls back on the instrument
    // menu.
    if (!irf_file.empty() && !runtime_system::file_exists(irf_file)) irf_file.clear();
  }
  create_CRY_input_file = false;
  if (find("create_CRY_input_file", line)) read_yes_no_value(line, create_CRY_input_file);
  create_expo_input_file = false;
  if (find("create_expo_input_file", line)) read_yes_no_value(line, create_expo_input_file);
  // The three texts are read when the EXPO file is wanted; otherwise they keep what they held. An
  // empty structure or cell content gets a default, while an empty space group stays empty.
  if (create_expo_input_file) {
    structure = find("structure", line) ? first_item(value_of(line)) : "";
    if (structure.empty()) structure = "struct";
    cell_content = find("cell_content", line) ? trim(value_of(line)) : "";
    if (latx_string_utilities::is_blank(cell_content)) cell_content = "C 4 H 9 O 6 N 1";
    space_group = find("space_group", line) ? trim(value_of(line)) : "";
  }
  runtime_units::close(settings_unit);
}

bool write_settings_file() {
  std::string iomsg;
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  if (runtime_units::open(settings_unit, settings_file, options, &iomsg) != runtime_iostat::iostat_ok) {
    write_screen_line(" => The settings file " + settings_file + " cannot be written: " + trim(iomsg));
    return false;
  }
  // The texts are trimmed before writing. The separator lines of one blank are therefore written
  // directly, as trimming would empty them.
  const auto put = [](std::string_view text) { runtime_units::write_line(settings_unit, trim(text)); };
  put("! Setting file for CELFIND04 (Linux/Windows console)");
  runtime_units::write_line(settings_unit, " ");
  put("[QUARVEL]");
  // The key is written for yes and for no alike, so a run that reads this file back does not ask
  // about the control files.
  put(create_PCR_input_file ? "create_PCR_input_file=y" : "create_PCR_input_file=n");
  // The name goes through file_value so that file_item can read it back whole, even with a blank
  // or a comma in it.
  if (!latx_string_utilities::is_blank(irf_file)) put("irf_file=" + file_value(irf_file));
  runtime_units::write_line(settings_unit, " ");
  put("[CRYSFIRE]");
  put(create_CRY_input_file ? "create_CRY_input_file=y" : "create_CRY_input_file=n");
  put("");
  put("[EXPO]");
  if (create_expo_input_file) {
    put("create_expo_input_file=y");
    put("space_group=" + trim(space_group));
    put("structure=" + trim(structure));
    put("cell_content=" + trim(cell_content));
  } else {
    put("create_expo_input_file=n");
    // With the EXPO file off, the three keys are written as comment lines that show their form.
    put("!space_group=P 21 21 21");
    put("!structure=struct");
    put("!cell_content=C4 H9 O6 N1");
  }
  // Closing is part of the writing: an error found there makes the result false as well, so true
  // means that the file was also closed without error.
  if (runtime_units::close(settings_unit, "keep", &iomsg) == runtime_iostat::iostat_ok) return true;
  write_screen_line(" => The settings file " + settings_file + " was not written: " + trim(iomsg));
  return false;
}

// ------------------------------------------------------ structure-solution file

namespace {

// An answer of the EXPO questions; at the end of the input the question says
// so and ends with input_ended set.
bool expo_answer(std::string& answer) {
  if (read_answer(answer)) return true;
  input_ended = true;
  write_screen_line("");
  write_screen_line(" => End of input: no answer to the question above, no EXPO file is created");
  return false;
}

}  // namespace

void ask_expo_data() {
  // The mark is cleared first and set after the last answer, so each early return leaves it false.
  // Texts answered before the input ended have already been replaced by then.
  step_completed = false;
  std::string answer;
  write_screen_line(" => Creation of an input file for EXPO ");
  prompt(" => Name of the structure: ");
  if (!expo_answer(answer)) return;
  structure = latx_string_utilities::is_blank(answer) ? "expo structure" : trim(answer);
  prompt(" => The current Space group is: " + trim(current_space_group) + "  accept it? (y/n): ");
  if (!expo_answer(answer)) return;
  const std::string adjusted = latx_string_utilities::adjustl(answer);
  // Blanks before the answer do not matter here. Whatever does not begin with n or N, an empty
  // answer included, accepts the current space group.
  if (!adjusted.empty() && (adjusted[0] == 'n' || adjusted[0] == 'N')) {
    prompt(" => Space group: ");
    if (!expo_answer(answer)) return;
    space_group = latx_string_utilities::is_blank(answer) ? "P 21 21 21" : trim(answer);
  } else {
    space_group = current_space_group;
  }
  prompt(" => Cell content: ");
  if (!expo_answer(answer)) return;
  cell_content = latx_string_utilities::is_blank(answer) ? "C4 O6 H9 N1" : trim(answer);
  step_completed = true;
}

void write_expo_input(const std::string& file_name, int instrument_option) {
  // Of the wavelengths for this instrument the file takes the first, lambda1, the same source as
  // for the control files.
  expo_wavelength = wavelengths_of_solutions(instrument_option).lambda1;
  ask_expo_data();
  // The file is opened after all the questions are answered, so an input that ends early leaves no
  // half-written file and does not overwrite an earlier one.
  if (!step_completed) return;
  if (!open_new(expo_unit, file_name)) return celfind_console::stop_on_file_error(file_name, 0);
  const auto put = [](std::string_view text) { runtime_units::write_line(expo_unit, trim(text)); };
  put("%struct  " + trim(structure));
  put("%job     " + trim(structure));
  put("%init");
  put("%data");
  put("   cont  " + trim(cell_content));
  put("   wave  " + format_line("(F9.6)", expo_wavelength));
  // The six numbers of the cell are those of the solution read last from the condensed file, so
  // the caller must read its line before this call.
  put("   cell  " + format_line("(6F11.6)", solution_cell));
  put("   space " + trim(space_group));
  put("   ref2  expo.hkl");
  put("%continue");
  runtime_units::close(expo_unit);
}

// ----------------------------------------------------- cell and summary files

void remove_blanks(std::string& text) { celfind_console::remove_character(text, ' '); }

// The system, the space group and the cell come from shared variables that the caller must have
// set for this solution; k appears in the title line alone.
void write_cry_file(const std::string& cry_name, int k) {
  if (!open_new(cry_unit, cry_name)) return celfind_console::stop_on_file_error(cry_name, 0);
  runtime_units::write_line(cry_unit, "Celfind04 solution: " + std::to_string(k) + " (Automatic generated CRY file)");
  const std::string code = system_code_line(solution_system);
  // A system without a code line gets none, so the symbol then follows the title directly.
  if (!code.empty()) runtime_units::write_line(cry_unit, code);
  // The blanks are removed from a copy, "P 21 21 21" becoming "P212121", and the shared symbol
  // keeps its blanks.
  std::string symbol = current_space_group;
  remove_blanks(symbol);
  runtime_units::write_line(cry_unit, symbol);
  runtime_units::write_line(cry_unit, format_line("(6F10.4)", solution_cell));
  runtime_units::close(cry_unit);
}

void write_cry_files(const std::string& base) {
  if (!create_CRY_input_file) return;
  const std::string summary = base + "_celfind_cell.sum";
  if (!open_new(summary_unit, summary)) return celfind_console::stop_on_file_error(summary, 0);
  const std::string ucp = base + ".ucp";
  std::string name, directory;
  celfind_console::split_file_path(base, name, directory);
  // The name is cut at the first dot, or taken whole without one: base "lab6.run2" gives
  // lab6_1.cry for the first solution.
  const std::string stem = name.substr(0, name.find('.'));
  if (!open_old(celfind_shared::CONDENSED_UNIT, ucp)) return celfind_console::stop_on_file_error(ucp, 0);
  std::string line;
  // The header has one more line when the input file gave its wavelength. This count must match
  // the lines that export_refinement_inputs passes over.
  const int header = celfind_shared::job_settings.wave_line_given != 0 ? 7 : 6;
  for (int i = 0; i < header; ++i)
    if (runtime_units::read_line(celfind_shared::CONDENSED_UNIT, line) != runtime_iostat::iostat_ok)
      return celfind_console::stop_on_file_error(ucp, 0);
  for (int k = 1; runtime_units::read_line(celfind_shared::CONDENSED_UNIT, line) == runtime_iostat::iostat_ok; ++k) {
    float volume = 0, m = 0, f = 0;
    int n = 0;
    read_solution_line(line, volume, &m, &f, &n);
    const std::string cry = directory + stem + "_" + std::to_string(k) + ".cry";
    system_to_space_group(solution_system, current_space_group);
    write_cry_file(cry, k);
    // The loop is left by break so that the condensed file and the summary are both closed below.
    if (celfind_shared::run_stopped) break;
    const runtime_system::date_time now = runtime_system::date_and_time();
    // The values are in the order of the Fortran date_and_time: year, month, day, zone, hour,
    // minute, second. 7 March 2024 is written as 07/03/24; index 3, the zone, is passed over.
    const std::string date = format_line("(I2.2,A,I2.2,A,I2.2)", now.values[2], "/", now.values[1], "/",
                                         now.values[0] % 100);
    const std::string time = format_line("(I2.2,A,I2.2,A,I2.2)", now.values[4], ":", now.values[5], ":", now.values[6]);
    // The columns have fixed widths, so the order of the arguments must follow the format: n = 20
    // and m = 35.5 begin the line as "20   35.50". The value f is read from the solution line but
    // not written.
    runtime_units::write_line(summary_unit,
                              format_line("(I2,F8.2,F11.3,F6.2,A,4X,A,1X,A,1X,A,7X,3F9.4,3F8.3)", n, m, volume, 1.0f,
                                          " P", "CELFN04C", date, time, solution_cell[0], solution_cell[1],
                                          solution_cell[2], solution_cell[3], solution_cell[4], solution_cell[5]));
    std::string file, folder;
    celfind_console::split_file_path(cry, file, folder);
    write_screen_line("");
    write_screen_line(" ==> " + file + " file has been created (CELREF format)");
  }
  runtime_units::close(celfind_shared::CONDENSED_UNIT);
  // After a stop the summary is closed without the message that it has been created.
  if (celfind_shared::run_stopped) {
    runtime_units::close(summary_unit);
    return;
  }
  std::string file, folder;
  celfind_console::split_file_path(summary, file, folder);
  write_screen_line("");
  write_screen_line(" ==> " + file + " file has been created (Crysfire summary file)");
  write_screen_line("");
  runtime_units::close(summary_unit);
}

}  // namespace celfind_exports
