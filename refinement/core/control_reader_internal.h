// Helpers shared by the sources of the control-file reader: the line reader on
// the control file, the raw records, the reader's error report, and the safe
// conversions of numbers read from the file.
#ifndef CONTROL_READER_INTERNAL_H
#define CONTROL_READER_INTERNAL_H

#include <initializer_list>
#include <string>
#include <string_view>

#include "control_model.h"
#include "core_numbers.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace control_reader::detail {

namespace lsu = latx_string_utilities;

inline constexpr int Pcr_Unit = 1;        // the control file
inline constexpr int Line_Width = 512;    // records of the control file
inline constexpr int Message_Width = 132; // error lines
inline constexpr int Format_Width = 2048; // read formats built by the line reader

// The line read last through the line reader, and its read format.
inline std::string Current_Line(Line_Width, ' ');
inline std::string Current_Format(Format_Width, ' ');

// True when the reading has failed (the line reader's error code is set).
inline bool failed() { return lsu::findfmt_error != 0; }

// Replaces the error report by the lines, with error code 100.
void set_error(std::initializer_list<std::string> lines);
// Appends a line to the error report (at most five lines are kept).
void add_error_line(std::string_view line);
// The error line " => Please check your input file at line: n !" of the current line.
void add_line_number();

// Reads the fields of Current_Line by Current_Format into the items; a field
// that cannot be converted sets the error state with the line number.
template <class... Items>
bool take_fields(Items&&... items) {
  const int status = runtime_format::read_formatted(Current_Line, lsu::trim(Current_Format), items...);
  if (status == runtime_iostat::iostat_ok) return true;
  lsu::findfmt_error = -(100 + (status > 0 ? status : runtime_iostat::iostat_bad_field));
  lsu::findfmt_messages = lsu::Message_Lines_Type{};
  add_error_line(" => A field of this line cannot be read:");
  add_error_line(" '" + lsu::trim(Current_Line) + "'");
  add_line_number();
  return false;
}

// Completes the line reader's report after a failure (end of file, no lines).
void complete_report();

// The next data line of the control file, checked against the field types
// (FindFMT), its fields read into the items.
template <class... Items>
bool read_line(std::string_view types, Items&&... items) {
  lsu::FindFMT(Pcr_Unit, Current_Line, types, Current_Format, control_model::Head.Debug_Unit);
  if (failed()) {
    complete_report();
    return false;
  }
  return take_fields(items...);
}

// The same with a line already read and counted (nothing is read from the file).
template <class... Items>
bool split_line(std::string_view line, std::string_view types, Items&&... items) {
  lsu::assign_text(Current_Line, line);
  lsu::inc_linenum(-1);  // the line was counted when it was read
  lsu::FindFMT(0, Current_Line, types, Current_Format);
  if (failed()) {
    complete_report();
    return false;
  }
  return take_fields(items...);
}

// The next record of the control file into record (kept at its width),
// echoed to the debug listing and counted; false at the end of the file or
// on a read failure (nothing counted, no error set).
bool read_record(std::string& record);
// The next record that does not begin with "!" (after its leading blanks
// when adjust is set, and then left-adjusted), the others counted; with hash
// also records beginning with "#" are passed over.
bool read_data_record(std::string& record, bool adjust = true, bool hash = false);
// Steps the control file (and the debug listing) back over the last record read.
void step_back();

// Column col (from 1) to the end of a text; empty past its end.
inline std::string from_column(std::string_view text, int col) {
  return col >= 1 && static_cast<std::size_t>(col) <= text.size() ? std::string(text.substr(col - 1)) : std::string();
}
// True when the text holds the part.
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

using core_numbers::iabs;
using core_numbers::nint;
using core_numbers::trunc_int;

// The integer that follows the word in the text (list-directed); false when there is none.
bool number_after(std::string_view text, std::string_view word, int& n);

// The reader's steps by groups of lines, each false when the reading failed:
// the wavelength, cycle, range, background-point, excluded-region and
// scattering-factor lines of every pattern;
bool read_pattern_lines();
// the space-group line of phase k and what follows it;
bool read_space_group(int k);
// the per-phase tail of the profile block (propagation vectors, chirality);
bool read_phase_tail(int phase);
// the special reflections of a phase in a pattern;
bool read_special_reflections(int phase, int pattern);
// the nuclear, magnetic, molecule and symmetry-mode atom grammars and the
// closing steps of every atom block.
bool read_nuclear_atoms(int phase, int offset, int nat);
bool read_magnetic_atoms(int phase, int offset, int nat);
bool read_mixed_atoms(int phase, int offset, int nat);
bool read_dependent_atoms(int phase, int offset, int nat);
bool read_molecule_atoms(int phase, int offset, int nat);
bool read_symmetry_modes(int phase);
void close_atom_block(int phase, int offset, int nat);

}  // namespace control_reader::detail

#endif
