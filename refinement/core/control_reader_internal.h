// Helpers shared by the sources of the control-file reader: the line reader on
// the control file, the raw records, the reader's error report, and the safe
// conversions of numbers read from the file.
#ifndef CONTROL_READER_INTERNAL_H
#define CONTROL_READER_INTERNAL_H

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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
// An observation file of the pattern that does not exist: the error report
// with the message (false) where the reading needs it, else noted in
// Missing_Data_Files (true: the reading goes on without it).
bool Missing_Data_File_Taken(int pattern, const std::string& name, const std::string& message);
// Appends a line to the error report (at most five lines are kept).
void add_error_line(std::string_view line);
// The error line " => Please check your input file at line: n !" of the current line.
void add_line_number();

// ------------------------------------------------- values no quantity can hold

// True for a value that a quantity of the control file can hold: a real must
// be finite, an integer must not be -2^31 (whose magnitude no integer holds).
template <class T>
bool admissible_value(const T& v) {
  if constexpr (std::is_floating_point_v<T>)
    return std::isfinite(v);
  else if constexpr (std::is_same_v<T, int>)
    return v != std::numeric_limits<int>::min();
  else
    return true;
}

// Counts the values of an item (a scalar or a span of them) and notes the
// number of the first one that is not admissible in `bad`.
template <class T>
void check_values(int& count, int& bad, const T& item) {
  if constexpr (requires { item.begin(); } && !std::is_same_v<T, std::string>) {
    for (const auto& v : item) check_values(count, bad, v);
  } else {
    ++count;
    if (bad == 0 && !admissible_value(item)) bad = count;
  }
}

// The number (from 1) of the first value of the items that is not admissible; 0 when all are.
template <class... Items>
int inadmissible_value(const Items&... items) {
  int count = 0, bad = 0;
  (check_values(count, bad, items), ...);
  return bad;
}

// Where each value read by the line reader came from: its line and its field
// (from 1), for the refusals of counts and switches checked after the reading
// has gone past their line. Cleared when a reading of the file starts.
struct Item_Origin {
  const void* item;
  int line;
  int field;
  std::string word;  // the field as the line writes it
};
inline std::vector<Item_Origin> Item_Origins;

// Word n (from 1) of a text of values separated by blanks or commas; empty past the last.
std::string value_word(std::string_view text, int n);

template <class T>
void note_origins(int line, int& field, T& item) {
  if constexpr (requires { item.begin(); } && !std::is_same_v<std::remove_cv_t<T>, std::string>) {
    for (auto& v : item) note_origins(line, field, v);
  } else {
    ++field;
    Item_Origins.push_back({static_cast<const void*>(&item), line, field, value_word(Current_Line, field)});
  }
}

// Gives the model's item the origin of the value it was made from (a value
// read into a local and taken into the model where a rule lets it).
void same_origin(const void* model, const void* read);

// Appends to the error report the line and field the value at item was read
// from (nothing for a value the line reader did not read).
void add_origin_of(const void* item);

// Sets the error report for a value of line `line` that cannot be taken: the
// message, the record, and the line to check (none when `line` is 0).
void report_value(std::string_view message, std::string_view record, int line);

// Reads the fields of Current_Line by Current_Format into the items; a field
// that cannot be converted, or holds a value no quantity can hold, sets the
// error state with the field and the line number.
template <class... Items>
bool take_fields(Items&&... items) {
  std::string iomsg;
  const int status = runtime_format::read_formatted(Current_Line, lsu::trim(Current_Format), &iomsg, items...);
  if (status == runtime_iostat::iostat_ok) {
    const int bad = inadmissible_value(items...);
    if (bad == 0) {
      int field = 0;
      (note_origins(lsu::findfmt_line, field, items), ...);
      return true;
    }
    lsu::findfmt_error = -(100 + runtime_iostat::iostat_bad_field);
    report_value(runtime_format::format_line("(a,i0,a)", " => Field ", bad, " of this line is beyond what its number can be: '") +
                     value_word(Current_Line, bad) + "'",
                 Current_Line, lsu::findfmt_line);
    return false;
  }
  lsu::findfmt_error = -(100 + (status > 0 ? status : runtime_iostat::iostat_bad_field));
  report_value(" => A field of this line cannot be read: " + iomsg, Current_Line, lsu::findfmt_line);
  return false;
}

// Reads the items list-directed from a text of the record of line `line`;
// `what` names the line or the field in the message. A value that cannot be
// read, or that no quantity can hold, sets the error state naming it and
// gives iostat_bad_field; a text that ends before every item has its value
// gives iostat_end (the items reached keep their values), for the caller to
// take its defaults: a missing value is not a wrong one.
template <class... Items>
int read_values(std::string_view what, std::string_view text, std::string_view record, int line, Items&&... items) {
  std::string iomsg;
  const int status = runtime_format::read_list(text, &iomsg, items...);
  if (status > 0) {
    set_error({});
    report_value(" => " + std::string(what) + ": " + iomsg, record, line);
    return runtime_iostat::iostat_bad_field;
  }
  if (const int bad = inadmissible_value(items...); bad != 0) {
    set_error({});
    report_value(" => " + std::string(what) + runtime_format::format_line("(a,i0,a)", ": value ", bad,
                                                                            " is beyond what its number can be: '") +
                     value_word(text, bad) + "'",
                 record, line);
    return runtime_iostat::iostat_bad_field;
  }
  return status;
}

// The next record of the control file, as runtime_units::read_line gives it:
// from the records kept by the first pass over the file, or from the unit.
// Each tab of the record is a blank: an editor's tab separates the values of
// a line, or stands before its first or after its last, as a blank does.
int next_record(int unit, std::string& record);

// Completes the line reader's report after a failure (end of file, no lines).
void complete_report();

// The next data line of the control file, checked against the field types
// (FindFMT), its fields read into the items.
template <class... Items>
bool read_line(std::string_view types, Items&&... items) {
  lsu::FindFMT(Pcr_Unit, Current_Line, types, Current_Format, control_model::Head.Debug_Unit, next_record);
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
// The next record that does not begin with "!" after its leading blanks,
// left-adjusted when adjust is set, the others counted; with hash also
// records beginning with "#" are passed over.
bool read_data_record(std::string& record, bool adjust = true, bool hash = false);
// Steps the control file (and the debug listing) back over the last record read.
void step_back();

// Column col (from 1) to the end of a text; empty past its end.
inline std::string from_column(std::string_view text, int col) {
  return col >= 1 && static_cast<std::size_t>(col) <= text.size() ? std::string(text.substr(col - 1)) : std::string();
}
// The global code of the slot of a pattern set to 1.0 by a word of its VARY
// line, and noted in Vary_Codes.
void set_by_vary(control_model::Pattern_Type& pat, int slot);
// The global code of the slot of a pattern cleared by a word of its FIX line,
// what the file gave noted in Replaced_Reals while `again` finds the word.
void fix_by_word(control_model::Pattern_Type& pat, int slot,
                 std::function<bool(const control_model::Pattern_Type&)> again);
// True when the text holds the part.
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

using core_numbers::iabs;
using core_numbers::nint;
using core_numbers::trunc_int;

// The integer that follows the word in the text (list-directed); false when
// there is none, and with the error state set when what follows the word
// cannot be read as one.
bool number_after(std::string_view text, std::string_view word, int& n);

// The reader's steps by groups of lines, each false when the reading failed:
// the wavelength, cycle, range, background-point, excluded-region and
// scattering-factor lines of every pattern;
bool read_pattern_lines();
// whether each wavelength read, checked once the cells of the phases are
// read, is one that a reflection of them diffracts (false with the error set);
bool wavelengths_diffract();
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

// Notes item i of `read` (1-based) as the file wrote it and as the reading made it.
void note_text_read(std::vector<Text_As_Read>& read, int i, const std::string& file, const std::string& model);

}  // namespace control_reader::detail

#endif
