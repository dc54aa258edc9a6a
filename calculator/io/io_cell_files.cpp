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
  if (const std::string lock = take_file_wavelength(w[0]); !lock.empty()) calc_shell::write_screen_and_log("  > " + lock);
  flag("WAVE") = true;
  return true;
}

// A record of the file being read: its keyword (the first item, cut to 16
// characters), the line from its first item on, and where it stands.
struct Cell_File_Record {
  std::string key, line;
  std::string file;
  int line_number = 0;
};

// The records of the file, one line at a time, until the handler says stop.
template <typename Record>
void read_records(std::string name, bool& ok, const char* trace, Record record) {
  ok = false;
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, trace);
  bool exists = false;
  calc_shell::check_file_exist(name, exists, "out");
  if (!exists) return;
  std::ifstream in(name);
  Cell_File_Record r;
  r.file = name;
  for (std::string line; std::getline(in, line);) {
    ++r.line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, std::min<std::size_t>(256, line.size()));
    const auto first = list_items(lsu::adjustl(line));
    if (first.empty()) continue;
    r.key = first[0].substr(0, 16);
    r.line = lsu::adjustl(line);
    if (!record(r, ok)) break;
  }
}

// Whether the n numbers of a record from the column on read whole; one that
// does not is said by the file, its line and its field (the record's keyword
// field 1), and the file gives no cell.
bool record_reads(const Cell_File_Record& r, std::size_t column, int n) {
  const std::string values = r.line.size() >= column ? r.line.substr(column - 1) : std::string();
  const auto fault = number_list_fault(values, n, n, false, "'\"");
  if (!fault) return true;
  const std::string where = " !! " + r.file + ", line " + std::to_string(r.line_number) + ": ";
  calc_shell::write_screen_and_log(
      fault->word.empty()
          ? where + "the " + r.key + " record ends before its field " + std::to_string(fault->field) + " !!"
          : where + "field " + std::to_string(fault->field) + " of the " + r.key + " record, \"" + fault->word +
                "\", is not a number !!");
  return false;
}

// The cell of a record, its six numbers from the column on; false when they
// do not read, which refuses the file.
bool cell_record(const Cell_File_Record& r, std::size_t column, bool& ok) {
  if (!record_reads(r, column, 6)) return ok = false;
  return ok = numbers(r.line, column, cs::current_cell.par);
}

// The wavelength of a record, from the column on; false when it does not read.
bool wavelength_record(const Cell_File_Record& r, std::size_t column, bool& ok) {
  if (!record_reads(r, column, 1)) return ok = false;
  return wavelength_from(r.line, column);
}

// Said when the file ends without a cell record.
void no_cell_record(const std::string& name, const char* record, bool ok) {
  if (!ok) calc_shell::write_screen_and_log(" !! " + name + " has no " + record + " record !!");
}

}  // namespace

void READ_M50_FILE(std::string_view file_name, bool& ok) {
  bool refused = false;
  read_records(lsu::trim(file_name), ok, "READ_M50_FILE", [&refused](const Cell_File_Record& r, bool& ok) {
    if (r.key == "cell" && !cell_record(r, 5, ok)) return !(refused = true);
    if (r.key == "lambda" && !wavelength_record(r, 7, ok)) return !(refused = true);
    if (r.key == "esdcell") {
      if (numbers(r.line, 8, cs::current_cell.esd)) cs::cell_esd_known = true;
      return false;
    }
    return true;
  });
  if (!refused) no_cell_record(lsu::trim(file_name), "cell", ok);
}

void READ_RED_INPUT_FILE(std::string_view file_name, bool& ok) {
  bool refused = false;
  read_records(lsu::trim(file_name), ok, "READ_RED_INPUT_FILE", [&refused](const Cell_File_Record& r, bool& ok) {
    const std::string key = lsu::u_case(r.key);
    const std::string& line = r.line;
    if (key == "CELL" && !cell_record(r, 5, ok)) return !(refused = true);
    if (key == "WAVE" && !wavelength_record(r, 5, ok)) return !(refused = true);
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
        calc_shell::write_screen_and_log("   >>> " + r.file + ", line " + std::to_string(r.line_number) +
                                         ", SPGR record: " +
                                         lsu::trim(lsu::adjustl(latx_crystallographic_symmetry::err_symm_mess)));
        calc_shell::count_refused_request();
        return true;
      }
      cs::current_space_group = group;
      cs::current_space_group_symbol = lsu::fit_width(lsu::trim(cs::current_space_group.HM_Symb), 20);
      flag("SPGR") = true;
    }
    return true;
  });
  if (!refused) no_cell_record(lsu::trim(file_name), "CELL", ok);
}

void READ_X_INPUT_FILE(std::string_view file_name, bool& ok) {
  bool refused = false;
  read_records(lsu::trim(file_name), ok, "READ_X_INPUT_FILE", [&refused](const Cell_File_Record& r, bool& ok) {
    if (r.key == "unit") {
      // The record "unit cell", its values from column 10.
      Cell_File_Record unit_cell = r;
      unit_cell.key = "unit cell";
      if (!cell_record(unit_cell, 10, ok)) return !(refused = true);
    }
    if (r.key == "wavelength" && !wavelength_record(r, 11, ok)) return !(refused = true);
    return true;
  });
  if (!refused) no_cell_record(lsu::trim(file_name), "unit cell", ok);
}

void READ_RMAT_INPUT_FILE(std::string_view file_name, bool& ok) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, " . routine : READ_RMAT_INPUT_FILE");
  const bool debug = cs::debug_state.on;
  cs::debug_state.on = false;
  bool refused = false;
  read_records(lsu::trim(file_name), ok, "", [&refused](const Cell_File_Record& r, bool& ok) {
    if (r.key == "CELL" && !cell_record(r, 5, ok)) return !(refused = true);
    return true;
  });
  if (!refused) no_cell_record(lsu::trim(file_name), "CELL", ok);
  cs::debug_state.on = debug;
}

}  // namespace calc_io
