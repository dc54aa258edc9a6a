// Helpers shared by the sources of the reflection module.
#ifndef CALC_REFLECTIONS_INTERNAL_H
#define CALC_REFLECTIONS_INTERNAL_H

#include <array>
#include <string>
#include <string_view>

#include "calc_reflections.h"
#include "runtime_format.h"

namespace calc_reflections {

inline constexpr int hkl_input_unit = 40;   // the reflection file read
// Converted copies and sorted files: a unit of their own, since the results
// CIF stays open on the CIF unit while the keywords run.
inline constexpr int hkl_output_unit = 57;
inline constexpr int hkl_second_unit = 42;  // the reflections that a search leaves out

// A reflection file that cannot be read whole: thrown by the reader at the
// line that does not read, once it has said why, and taken by READ_DATA_FILE,
// which refuses the file.
struct Unreadable_File {};
// Says why reflection n_ref + 1 of the file cannot be read and refuses the file.
[[noreturn]] void refuse_file(const std::string& why);

// The reflection list held and what it was read with (its file's record, the
// cell and wavelength that give its angles), kept while another file is read:
// a file refused leaves the list as it was.
struct Held_List {
  bool held = false;
  calc_state::Hkl_File_Record file;
  int n = 0, n_2sig = 0, n_3sig = 0, n_neg = 0, n_selected = 0, n_excluded = 0;
  latx::barray1<int> h, k, l, code, HKL_good;
  latx::barray1<float> F2, F2c, sig_F2, sinTheta_lambda, d_hkl, Theta_hkl, I_sigma, I_;
  latx::barray1<std::string> HKL_string, HKL_line;
  latx::barray2<int> HKL_flag;
  latx::barray2<float> cos_dir;
  latx::barray1<char> HKL_search_ok;
  std::string SHELX_file;
  bool cos_dir_available = false, theta_computed = false, sorted_by_theta = false;
  std::array<std::string, 10> import_report;
  int import_report_count = 0;
  std::array<std::string, 3> int_header;
  // What a reader takes from its file's header (an .int wavelength, the
  // cell, matrix and group of a CIF import file).
  calc_state::Cell_Record cell;
  bool cell_flag = false, wave_flag = false, cell_esd_known = false, ub_matrix_known = false;
  float wavelength = 0.0f;
  calc_state::mat3<float> ub_matrix{};
  std::string crystal_system_text, data_SG_symbol;
};
// The record of the file whose reflections the arrays hold; none (read_done
// false) while they hold none.
inline calc_state::Hkl_File_Record held_file;
Held_List held_list();
void put_back(const Held_List& list);

// One listing line with its trailing blanks removed; an empty line.
void line(const std::string& text);
void empty_line();
// A message between two empty lines.
void message(std::string_view text);
// The message, counted as an error of the input: the run ends in failure.
void input_error(std::string_view text);
// A debug trace at level 2 or 3 when the debug level allows it.
void trace(int level, std::string_view text);
// The shell's keyword flags used here.
bool keyword_CELL();
bool keyword_WAVE();
// Whether the arrays hold the current reflection file.
bool& hkl_file_read();
// A file written line by line; false when it could not be created.
bool create_output(int unit, const std::string& name);
// Closes a file begun by create_output and puts it in place, before it is
// said to be created; false, said, when what was written cannot be kept.
bool finish_output(int unit, const std::string& name);
// The file name up to the first "." of its last part, in the folder of the
// file (./x.hkl and sub.d/x.hkl give ./x and sub.d/x), or the whole name when
// that part has none: the files written from a file are named after it.
std::string file_stem(const std::string& name);
// Whether a line of a CIF ends the rows of a loop: a data name, loop_, a
// block or frame, global_ or stop_, or a text field.
bool ends_the_rows(const std::string& text);
// Writes a plot file and starts the plotter on it.
void write_plot(const std::string& file, int n, std::string_view kind);

// Whether a record of a reflection file holds every value in its field: a
// reflection file is read back by its columns, and a field of asterisks, or
// an infinity, holds no number.
bool record_holds_values(std::string_view record);
// The record of the items by the fixed layout of a reflection file, or an
// empty text when a value does not fit its field.
template <class... Items>
std::string reflection_record(std::string_view format, const Items&... items) {
  std::string record = runtime_format::format_line(format, items...);
  return record_holds_values(record) ? record : std::string();
}
// The refusal of a file a reflection does not fit, naming the reflection
// with its F2 and sigma as held.
std::string unfit_reflection(const std::string& file, int h, int k, int l, float f2, float sigma);

}  // namespace calc_reflections

#endif
