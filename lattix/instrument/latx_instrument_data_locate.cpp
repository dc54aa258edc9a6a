// Numor files in the data store: their paths by instrument, reactor cycle and
// number, the unpacking of compressed numors, the names of the cycle folders
// and the layout of a file that stores its frames one after the other.
#include <cstdio>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_string_utilities.h"
#include "latx_system_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
using detail::separator;

namespace {

constexpr const char* default_archiver = "7z e -y -so";
constexpr int first_year_not_searched = 72;

// The current calendar year, two digits.
int current_year() { return runtime_system::date_and_time().values[0] % 100; }

// One cycle back: cycle 1 goes to cycle 7 of the year before, year 0 to 99.
void step_back_cycle() {
  if (Cycle_Number > 1) {
    --Cycle_Number;
    return;
  }
  Cycle_Number = 7;
  Cycle_Year = Cycle_Year > 0 ? Cycle_Year - 1 : 99;
}

// The three-character folder name of a year (any number of digits) and cycle.
std::string cycle_folder(int year, int cycle) {
  return runtime_format::format_line("(i4.4,i1.1)", year, cycle).substr(2);
}

// The instruments whose numors lie in sub-folders by the second digit of the numor.
bool has_sub_folders(const std::string& instrument) {
  for (const char* name : {"j4q", "j53", "j1", "j40", "j41", "j42"})
    if (instrument == name) return true;
  return false;
}

// What a search for one numor looks for.
struct numor_search {
  std::string digits;      // the numor in six digits
  std::string instrument;  // lower case, at most 8 characters
  std::string sub_folder;  // with its separator, or empty
};

// Starts the archiver on the compressed numor, its standard output written to
// a temporary file of the working directory that is renamed to target once the
// archiver has succeeded. False, with nothing left behind, when it fails.
bool unpack(const std::string& packed, const std::string& target) {
  std::vector<std::string> words(32, std::string(Archiver_Command.size(), ' '));
  int count = 0;
  lsu::getword(lsu::trim(Archiver_Command), words, count);
  if (count < 1 || count > static_cast<int>(words.size())) return false;
  for (std::string& word : words) word = lsu::trim(word);
  std::vector<std::string> args(words.begin() + 1, words.begin() + count);
  // A path that begins with "-" would read as an option of the archiver.
  args.push_back(packed.starts_with('-') ? "./" + packed : packed);
  const std::string partial = runtime_system::native_path(target + ".unpacking");
  int status = -1;
  const bool started = runtime_system::execute_program_to_file(words[0], args, partial, &status);
  if (!started || status != 0) {
    std::remove(partial.c_str());
    return false;
  }
  return std::rename(partial.c_str(), runtime_system::native_path(target).c_str()) == 0;
}

// Tries the numor in one folder of the data store; with compressed, also its
// ".Z" form, which is unpacked. True when the search ends there (found, or an
// unpack that failed and raised the error state).
bool try_folder(const numor_search& s, const std::string& folder, bool compressed, std::string& path,
                std::string* packed_path) {
  path = lsu::trim(data_directory) + folder + separator + s.instrument + separator + s.sub_folder + s.digits;
  if (packed_path) *packed_path = path;
  if (runtime_system::file_exists(path)) return true;
  if (!compressed) return false;
  const std::string packed = path + ".Z";
  if (!runtime_system::file_exists(packed)) return false;
  const std::string target = lsu::trim(working_directory) + s.digits;
  if (!unpack(packed, target)) {
    detail::fail(" The compressed numor " + packed + " could not be unpacked by: " + lsu::trim(Archiver_Command));
    path.clear();
    if (packed_path) packed_path->clear();
    return true;
  }
  if (packed_path) *packed_path = packed;
  path = target;
  return true;
}

}  // namespace

void Set_Archiver_Command(std::string_view command) { lsu::assign_text(Archiver_Command, command); }

void Locate_Numor_File(int numor, std::string_view instrm, std::string& path, std::optional<int> year,
                       std::optional<int> cycle, std::string* packed_path) {
  init_err_instrm();
  path.clear();
  if (packed_path) packed_path->clear();
  if (!data_dir_exists) Set_Default_Directories();
  if (!data_dir_exists || !working_dir_exists) return;
  if (lsu::is_blank(Archiver_Command)) Set_Archiver_Command(default_archiver);

  numor_search s;
  s.digits = detail::six_digits(numor);
  s.instrument = lsu::trim(lsu::l_case(detail::columns(instrm, 1, 8)));
  if (has_sub_folders(s.instrument)) s.sub_folder = s.instrument + "_" + s.digits.substr(1, 1) + separator;

  if (year && cycle && try_folder(s, cycle_folder(*year, *cycle), true, path, packed_path)) return;
  for (const char* folder : {"data", "data-1"})
    if (try_folder(s, folder, false, path, packed_path)) return;
  Cycle_Year = current_year();
  Cycle_Number = 7;
  while (Cycle_Year != first_year_not_searched) {
    if (try_folder(s, cycle_folder(Cycle_Year, Cycle_Number), true, path, packed_path)) return;
    step_back_cycle();
  }
  path.clear();
  if (packed_path) packed_path->clear();
}

void Get_Next_Cycle(std::string& name, std::optional<bool> reset) {
  if (reset && *reset) {
    Cycle_Year = current_year();
    Cycle_Number = 7;
  } else if (!reset) {
    step_back_cycle();
  }
  name = Cycle_Year == first_year_not_searched ? std::string() : cycle_folder(Cycle_Year, Cycle_Number);
}

void Get_Frame_Layout(std::string_view filename, int& header_lines, int& frame_lines) {
  init_err_instrm();
  header_lines = 0;
  frame_lines = 1;
  const std::string name = lsu::trim(filename);
  if (!runtime_system::file_exists(name)) {
    detail::fail(" The file " + name + " does not exist.");
    return;
  }
  const int lun = detail::frame_file_unit(name);
  if (lun < 0) {
    detail::fail(" The file " + name + " does not exist.");
    return;
  }
  detail::rewind_frame_file(name);
  std::string line;
  bool marker = false;
  while (!marker && runtime_units::read_line(lun, line) == runtime_iostat::iostat_ok) {
    marker = detail::is_marker(line, 'S');
    if (!marker) ++header_lines;
  }
  if (header_lines == 0) {
    detail::rewind_frame_file(name);
    detail::fail(" " + name + " has no header.");
    return;
  }
  while (marker && runtime_units::read_line(lun, line) == runtime_iostat::iostat_ok && !detail::is_marker(line, 'S'))
    ++frame_lines;
  detail::rewind_frame_file(name);
  if (frame_lines == 1) detail::fail(" " + name + " has no frame.");
}

}  // namespace latx_instrument_data
