// The cell of other programs' files named by the CELL keyword: .m50, the
// reduction control file .red, .x of the image-integration program and .rmat
// of the indexing program. A line is a record when its first item is one of
// the reader's keywords; the values follow from the column after it.
#include <fstream>
#include <sstream>

#include "calc_io.h"
#include "io_list_items.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
using calc_shell::flag;

namespace {

// n numbers from the column on; false when they can't all be read.
template <std::size_t N>
bool numbers(const std::string& line, std::size_t column, std::array<float, N>& values) {
  const auto items = list_items(line.size() >= column ? std::string_view(line).substr(column - 1) : std::string_view());
  if (items.size() < N) return false;
  std::array<float, N> v{};
  for (std::size_t k = 0; k < N; ++k)
    if (!calc_shell::read_real(items[k], v[k])) return false;
  values = v;
  return true;
}

bool wavelength_from(const std::string& line, std::size_t column) {
  std::array<float, 1> w{};
  if (!numbers(line, column, w)) return false;
  cs::current_wavelength = w[0];
  flag("WAVE") = true;
  return true;
}

// The records of the file, one line at a time, until the handler says stop.
template <typename Record>
void read_records(std::string name, bool& ok, const char* trace, Record record) {
  ok = false;
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, trace);
  bool exists = false;
  calc_shell::check_file_exist(name, exists, "out");
  if (!exists) return;
  std::ifstream in(name);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, std::min<std::size_t>(256, line.size()));
    const auto first = list_items(lsu::adjustl(line));
    if (first.empty()) continue;
    const std::string key = first[0].substr(0, 16);
    if (!record(key, lsu::adjustl(line), ok)) break;
  }
}

}  // namespace

void READ_M50_FILE(std::string_view file_name, bool& ok) {
  read_records(lsu::trim(file_name), ok, "READ_M50_FILE", [](const std::string& key, const std::string& line, bool& ok) {
    if (key == "cell" && numbers(line, 5, cs::current_cell.par)) ok = true;
    if (key == "lambda") wavelength_from(line, 7);
    if (key == "esdcell") {
      if (numbers(line, 8, cs::current_cell.esd)) cs::cell_esd_known = true;
      return false;
    }
    return true;
  });
}

void READ_RED_INPUT_FILE(std::string_view file_name, bool& ok) {
  read_records(lsu::trim(file_name), ok, "READ_RED_INPUT_FILE", [](const std::string& k, const std::string& line, bool& ok) {
    const std::string key = lsu::u_case(k);
    if (key == "CELL" && numbers(line, 5, cs::current_cell.par)) ok = true;
    if (key == "WAVE") wavelength_from(line, 5);
    if (key == "SPGR") {
      // The symbol is the rest of the line (P n m a, as the reduction program
      // writes it and reads it), or the text a pair of quotes holds.
      std::string symbol = lsu::trim(lsu::adjustl(line.size() > 4 ? line.substr(4) : ""));
      if (symbol.size() >= 2 && (symbol[0] == '\'' || symbol[0] == '"') && symbol.find(symbol[0], 1) != std::string::npos)
        symbol = symbol.substr(1, symbol.find(symbol[0], 1) - 1);
      symbol = symbol.substr(0, 40);
      // A symbol of no group is said, fails the run, and leaves the current
      // group as it was.
      latx_crystallographic_symmetry::Space_Group_Type group;
      latx_crystallographic_symmetry::Set_SpaceGroup(symbol, group);
      if (latx_crystallographic_symmetry::err_symm) {
        calc_shell::write_screen_and_log("   >>> SPGR of the .red file: " +
                                         lsu::trim(latx_crystallographic_symmetry::err_symm_mess));
        calc_shell::count_refused_request();
        return true;
      }
      cs::current_space_group = group;
      cs::current_space_group_symbol = lsu::fit_width(lsu::trim(cs::current_space_group.HM_Symb), 20);
      flag("SPGR") = true;
    }
    return true;
  });
}

void READ_X_INPUT_FILE(std::string_view file_name, bool& ok) {
  read_records(lsu::trim(file_name), ok, "READ_X_INPUT_FILE", [](const std::string& key, const std::string& line, bool& ok) {
    if (key == "unit" && numbers(line, 10, cs::current_cell.par)) ok = true;
    if (key == "wavelength") wavelength_from(line, 11);
    return true;
  });
}

void READ_RMAT_INPUT_FILE(std::string_view file_name, bool& ok) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, " . routine : READ_RMAT_INPUT_FILE");
  const bool debug = cs::debug_state.on;
  cs::debug_state.on = false;
  read_records(lsu::trim(file_name), ok, "", [](const std::string& key, const std::string& line, bool& ok) {
    if (key == "CELL" && numbers(line, 5, cs::current_cell.par)) ok = true;
    return true;
  });
  cs::debug_state.on = debug;
}

}  // namespace calc_io
