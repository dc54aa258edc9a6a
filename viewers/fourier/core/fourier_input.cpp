// The control file of fourier and the two data files it names: the
// reflection file and the atom file.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <initializer_list>

#include "fourier_internal.h"
#include "fourier_run.h"
#include "fourier_words.h"
#include "latx_atomic_tables.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace fourier_run {

namespace {

namespace lsu = latx_string_utilities;
using fourier_words::after_word;
using fourier_words::key_of;
using fourier_words::Numbers;
using fourier_words::numbers_of;
using fourier_words::take_word;
using fourier_words::whole_values;
using runtime_iostat::iostat_end;
using runtime_iostat::iostat_ok;

// Lines are read whole, blank-padded to at least 256 characters: a file name in a deep folder survives.
constexpr std::size_t control_width = 256;

// A file name of the run: blank-padded to the 150 characters of the map file's fields, whole when longer.
std::string file_field(const std::string& name) {
  return lsu::fit_width(name, std::max<std::size_t>(150, name.size()));
}

const std::string default_title = " !****  Fourier Maps Calculations Program ****!";

std::string trim(std::string_view text) { return lsu::trim(text); }

// A line with its tabs made blanks: a tab between the values of a line parts them as a blank does.
std::string blanks_for_tabs(std::string line) {
  std::replace(line.begin(), line.end(), '\t', ' ');
  return line;
}

// The largest fractional coordinate taken, as the suite's structure readers take them.
constexpr float max_coordinate = 1000.0f;

// One control line, in its own case and lower-cased, with its number.
struct Control_Line {
  std::string own;
  std::string lower;
  int number = 0;
};

// Reads the next line of the control file; false at the end of the file or on a read failure.
bool next_line(std::string& line, bool& failed) {
  const int status = runtime_units::read_line(Input_Unit, line);
  failed = status != iostat_ok && status != iostat_end;
  if (status != iostat_ok) return false;
  line = blanks_for_tabs(line);
  line = trim(lsu::adjustl(lsu::fit_width(line, std::max(control_width, line.size()))));
  return true;
}

int line_count = 0;

// An error of the line: the message and the note that names the line.
void line_failure(const Control_Line& c, std::string_view text) {
  run_failure(text);
  line_note(trim(run.input_file), c.number, c.own);
}

// An error of the numbers of the line: as above, the note also saying which word was no number
// when that stopped them.
// Where the fields of the line are named (fields[k] the k-th number), a word that begins as a number
// but does not read as one is quoted with the field it stands in.
void numbers_failure(const Control_Line& c, std::string_view text, const Numbers& v,
                     std::initializer_list<std::string_view> fields = {}) {
  run_failure(text);
  std::string fault = v.fault;
  if (v.stopped_at_number && static_cast<std::size_t>(v.n) < fields.size()) {
    if (lsu::u_case(fault).find(lsu::u_case(v.stopped_at)) == std::string::npos) fault += ": " + v.stopped_at;
    fault += " (" + std::string(fields.begin()[v.n]) + ")";
  }
  line_note(trim(run.input_file), c.number, fault.empty() ? c.own : fault + " in: " + c.own);
}

// An error of a value of the line: the message, and the note that names the line and the value.
void value_failure(const Control_Line& c, std::string_view text, std::string_view value) {
  run_failure(text);
  line_note(trim(run.input_file), c.number, std::string(value) + " in: " + c.own);
}

// Which of the first n numbers is not finite (a number beyond the range of a real reads as an
// infinity); empty when all are.
std::string infinite_value(const Numbers& v, int n) {
  for (int k = 0; k < std::min(n, v.n); ++k)
    if (!std::isfinite(v.r[k])) return "number " + std::to_string(k + 1) + " is beyond the range of a real";
  return {};
}

// The three coordinates at places first, first + 1 and first + 2 (from 0) of a text whose numbers
// are v, in double precision from their words; a word of another form keeps its value in v.
std::array<double, 3> written_coordinates(std::string text, const Numbers& v, int first) {
  std::array<double, 3> x{v.r[first], v.r[first + 1], v.r[first + 2]};
  for (int k = 0; k < first + 3; ++k) {
    const std::string word = take_word(text);
    std::string_view w = word;
    if (w.starts_with('+')) w.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (k >= first && error == std::errc() && end == w.data() + w.size() && std::isfinite(value))
      x[k - first] = value;
  }
  return x;
}

// Which of x, y and z (the first three numbers) lies beyond +-1000 cells, a coordinate that no
// structure reader of the suite takes; empty when none does.
std::string coordinate_beyond(const Numbers& v) {
  for (int k = 0; k < std::min(3, v.n); ++k)
    if (std::abs(v.r[k]) > max_coordinate)
      return std::string(1, "xyz"[k]) + " = " + trim(runtime_format::free_form(v.r[k])) + " is beyond +-1000";
  return {};
}

// Checks that the n numbers of the line are finite; false after the error with the message.
bool finite_values(const Control_Line& c, const Numbers& v, int n, std::string_view text) {
  const std::string bad = infinite_value(v, n);
  if (bad.empty()) return true;
  value_failure(c, text, bad);
  return false;
}

// True when a value can be written in the listing's field of the format ("(f10.3)"), which shows
// asterisks for a value too wide for it.
bool fits_listing(float value, std::string_view format) {
  return std::isfinite(value) && runtime_format::format_line(format, value).find('*') == std::string::npos;
}

// Checks that the cell made of the parameters has a metric of finite numbers (a cell whose edges
// are finite may have a volume or a metric beyond the range of a real); the fault, empty when so.
std::string cell_metric_fault(const latx_crystal_metrics::Cell_Type& cell) {
  bool finite = std::isfinite(cell.volume) && std::isfinite(cell.rec_volume) && cell.volume > 0.0f &&
                cell.rec_volume > 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      finite = finite && std::isfinite(cell.GD(i, j)) && std::isfinite(cell.GR(i, j)) &&
               std::isfinite(cell.Cr_Orth_cel(i, j)) && std::isfinite(cell.Orth_Cr_cel(i, j));
  for (int k = 0; k < 3; ++k) finite = finite && cell.rec_lengths[k] > 0.0f && std::isfinite(cell.rec_lengths[k]);
  return finite ? std::string() : "a cell whose volume or metric is beyond the range of a real";
}

// The fault of six cell parameters, empty when they make a cell (the library's cell check).
std::string cell_fault(const Numbers& v) {
  return latx_crystal_metrics::cell_fault({v.r[0], v.r[1], v.r[2]}, {v.r[3], v.r[4], v.r[5]});
}

void read_cell(const Control_Line& c) {
  const Numbers v = numbers_of(after_word(c.lower));
  if (v.n != 6 || v.stopped_at_number) return numbers_failure(c, "Cell Parameters in Input File", v,
                           {"the cell parameter a", "the cell parameter b", "the cell parameter c",
                            "the cell parameter alpha", "the cell parameter beta", "the cell parameter gamma"});
  if (const std::string fault = cell_fault(v); !fault.empty())
    return value_failure(c, "Cell Parameters in Input File", fault);
  latx_crystal_metrics::set_crystal_cell({v.r[0], v.r[1], v.r[2]}, {v.r[3], v.r[4], v.r[5]}, run.cell);
  if (latx_crystal_metrics::crys_error_flag) return line_failure(c, trim(latx_crystal_metrics::crys_error_message));
  if (const std::string fault = cell_metric_fault(run.cell); !fault.empty())
    return value_failure(c, "Cell Parameters in Input File", fault);
  run.have_cell = 1;
}

void read_f000(const Control_Line& c) {
  const Numbers v = numbers_of(after_word(c.lower));
  if (v.n > 2 || v.stopped_at_number) return numbers_failure(c, "F000 Parameters in Input File", v, {"F000", "the scale"});
  if (!finite_values(c, v, v.n, "F000 Parameters in Input File")) return;
  // The listing writes both in F10.3.
  for (int k = 0; k < v.n; ++k)
    if (!fits_listing(v.r[k], "(f10.3)"))
      return value_failure(c, "F000 Parameters in Input File",
                           std::string(k == 0 ? "F000" : "the scale") + " = " + trim(runtime_format::free_form(v.r[k])) +
                               " is beyond what the listing writes (F10.3)");
  run.f000 = v.n >= 1 ? v.r[0] : 0.0f;
  if (v.n == 2) run.scale = v.r[1];
}

void read_spgr(const Control_Line& c) {
  const std::string rest = after_word(c.lower);
  // A group given by its number is given by a whole number: "62.5" is not group 62.
  std::array<int, 15> whole{};
  if (const Numbers v = numbers_of(rest); v.n == 1 && v.fault.empty())
    if (const std::string bad = whole_values(v, rest, {0}, whole); !bad.empty())
      return value_failure(c, "The number of a space group is a whole number from 1 to 230", bad);
  run.spg_symbol = lsu::fit_width(lsu::u_case(rest.substr(0, std::min<std::size_t>(12, rest.size()))), 20);
  latx_crystallographic_symmetry::Set_SpaceGroup(trim(run.spg_symbol), run.spg);
  if (latx_crystallographic_symmetry::err_symm)
    return line_failure(c, trim(latx_crystallographic_symmetry::err_symm_mess));
  run.have_spgr = 1;
}

// An atom line: its label (as long as in the atom file, so that the labels of the refinement
// program's job template stay whole), x, y, z and an occupancy.
void read_atom(const Control_Line& c) {
  std::string rest = after_word(c.own);
  const std::string word = take_word(rest);
  const std::string label = word.substr(0, std::min<std::size_t>(fourier_words::atom_label_width, word.size()));
  if (numbers_of(label).n > 0) return line_failure(c, "Name of the atom not found");
  const Numbers v = numbers_of(rest);
  // A note may follow the numbers; a number that does not read whole (an occupancy "1.2.3") is an error.
  if (v.n < 3 || v.stopped_at_number) return numbers_failure(c, "Coordinates of the atom are wrong", v, {"x", "y", "z", "the occupancy"});
  if (!finite_values(c, v, 4, "Coordinates of the atom are wrong")) return;
  if (const std::string bad = coordinate_beyond(v); !bad.empty())
    return value_failure(c, "Coordinates of the atom are wrong", bad);
  run.have_atoms = 1;
  if (!add_atom(label, {v.r[0], v.r[1], v.r[2]}, v.n >= 4 ? v.r[3] : 0.0f, {}, written_coordinates(rest, v, 0)))
    run_note("You have exceeded the maximum number of atoms, skipping...");
}

void read_fourier_kind(const Control_Line& c) {
  std::string rest = after_word(c.lower);
  const std::string options = rest;
  const std::string kind = key_of(take_word(rest));
  if (kind == "fobs") {
    run.fourier_type = Fourier_Fobs;
    run.msf_mode = options.find("msf") != std::string::npos;
    run.sflist_mode = options.find("sflist") != std::string::npos;
    const auto mem = c.lower.find("mem", c.lower.find(' ') == std::string::npos ? c.lower.size() : c.lower.find(' '));
    if (mem != std::string::npos) {
      run.mem_map = true;
      run.mem_file = file_field(trim(lsu::adjustl(c.own.substr(mem + 3))));
      if (!runtime_system::file_exists(trim(run.mem_file)))
        return line_failure(c, "File with Maximum Entropy Density doesn't exist!");
    }
  } else if (kind == "fcal") {
    run.fourier_type = Fourier_Fcal;
  } else if (kind == "diff") {
    run.fourier_type = Fourier_Difference;
  } else if (kind == "patt") {
    const std::string which = key_of(take_word(rest));
    if (which == "fosq") run.fourier_type = Patterson_Fobs;
    else if (which == "fcsq") run.fourier_type = Patterson_Fcal;
    else return line_failure(c, "Patterson type wrong");
  } else if (kind == "aabb" || kind == "user") {
    run.fourier_type = Fourier_AB;
  } else {
    return line_failure(c, "Fourier Synthesis Type Wrong");
  }
  run.have_four = 1;
}

// The rows of U that follow a "tran matr" line.
bool read_matrix_rows(const Control_Line& c, int first) {
  for (int row = first; row < 3; ++row) {
    std::string line;
    bool failed = false;
    if (!next_line(line, failed)) {
      line_failure(c, "Reading the Matrix...");
      return false;
    }
    ++line_count;
    const Numbers v = numbers_of(line);
    const Control_Line row_line{line, lsu::l_case(line), line_count};
    if (v.n != 3 || v.stopped_at_number) {
      numbers_failure(row_line, "Invalid format for transformation U matrix", v);
      return false;
    }
    if (!finite_values(row_line, v, 3, "Invalid format for transformation U matrix")) return false;
    run.u_matrix[row] = {v.r[0], v.r[1], v.r[2]};
  }
  return true;
}

void read_transformation(const Control_Line& c) {
  std::string rest = after_word(c.lower);
  if (key_of(take_word(rest)) == "matr") {
    const Numbers v = numbers_of(rest);
    if (v.stopped_at_number) return numbers_failure(c, "In U transformation matrix", v);
    if (!finite_values(c, v, v.n, "In U transformation matrix")) return;
    if (v.n == 9) {
      for (int row = 0; row < 3; ++row) run.u_matrix[row] = {v.r[3 * row], v.r[3 * row + 1], v.r[3 * row + 2]};
    } else if (v.n == 3) {
      run.u_matrix[0] = {v.r[0], v.r[1], v.r[2]};
      if (!read_matrix_rows(c, 1)) return;
    } else if (v.n == 0) {
      if (!read_matrix_rows(c, 0)) return;
    } else {
      return numbers_failure(c, "In U transformation matrix", v);
    }
  }
  run.have_tran = 1;
}

void read_reflection_limits(const Control_Line& c) {
  std::string rest = after_word(c.lower);
  const std::string which = key_of(take_word(rest));
  const Numbers v = numbers_of(rest);
  if (v.stopped_at_number) return numbers_failure(c, "In reflections limits", v);
  if (!finite_values(c, v, v.n, "In reflections limits")) return;
  if (which == "sran") {
    if (v.n != 2) return numbers_failure(c, "You must write the values for (Smax-Smin) range", v);
    run.s_max = std::max(v.r[0], v.r[1]);
    run.s_min = std::min(v.r[0], v.r[1]);
  } else if (which == "smax") {
    if (v.n != 1) return numbers_failure(c, "Write the value for Smax", v);
    run.s_max = v.r[0];
  } else if (which == "smin") {
    if (v.n != 1) return numbers_failure(c, "Write the value for Smin", v);
    run.s_min = v.r[0];
  } else if (which == "sigm") {
    if (v.n != 1) return numbers_failure(c, "Write the value for Sigma", v);
    run.sigma_cut = v.r[0];
  } else {
    return line_failure(c, "In reflections limits");
  }
  run.have_refl = 1;
}

void read_grid(const Control_Line& c) {
  const Numbers v = numbers_of(after_word(c.lower));
  if (v.n != 3 || v.stopped_at_number) return numbers_failure(c, "In Grid values", v, {"the grid along a", "the grid along b", "the grid along c"});
  std::array<int, 15> whole{};
  if (const std::string bad = whole_values(v, after_word(c.lower), {0, 1, 2}, whole); !bad.empty())
    return value_failure(c, "In Grid values", bad);
  run.grid = {whole[0], whole[1], whole[2]};
  run.have_grid = 1;
}

void read_form(const Control_Line& c) {
  std::array<std::string, 15> words;
  words.fill(std::string(5, ' '));
  int n = 0;
  lsu::getword(after_word(c.lower), words, n);
  if (n < 1) return line_failure(c, "You are using an incorrect format for reading data...");
  int* const columns[] = {&run.col_h, &run.col_k, &run.col_l, &run.col_fo, &run.col_fc,
                          &run.col_sigma, &run.col_phase, &run.col_a, &run.col_b};
  static const char* const tokens[] = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
  for (int* column : columns) *column = 0;
  for (int w = 0; w < n; ++w) {
    const std::string token = lsu::fit_width(words[w], 2);
    const auto hit = std::find(std::begin(tokens), std::end(tokens), token);
    if (hit == std::end(tokens)) return line_failure(c, "In the format instructions");
    *columns[hit - std::begin(tokens)] = w + 1;
  }
  run.have_form = 1;
}

// Opens a data file for reading from its start; false when it does not exist or cannot be opened,
// with the reason (" (does not exist)", " (\"x\" is a directory)") for the message.
bool open_data_file(int unit, const std::string& name, std::string& reason) {
  if (!runtime_units::inquire_file(name).exists) {
    reason = " (does not exist)";
    return false;
  }
  std::string why;
  if (runtime_units::open(unit, name, {.status = "old", .position = "rewind", .action = "read"}, &why) == iostat_ok)
    return true;
  reason = " (" + trim(why) + ")";
  return false;
}

void read_file_line(const Control_Line& c) {
  std::string rest = after_word(c.own);
  const std::string which = key_of(lsu::l_case(take_word(rest)));
  const std::string name = take_word(rest);
  if (which == "bin ") {
    run.write_binary = 1;
    if (!name.empty()) run.binary_file = file_field(fourier_words::first_name_dot(name) == std::string::npos ? name + ".bin" : name);
  } else if (which == "fou ") {
    if (!name.empty()) run.reflection_file = file_field(name);
    if (std::string reason; !open_data_file(Reflection_Unit, trim(run.reflection_file), reason))
      return line_failure(c, "Opening the HKL - F's Data File: " + trim(run.reflection_file) + reason);
    run.file_kind = run.file_kind == 2 || run.file_kind == 3 ? 3 : 1;
  } else if (which == "atom") {
    if (!name.empty()) {
      if (run.atoms.natoms > 0) return line_failure(c, "Atom command incompatible with atoms file");
      if (std::string reason; !open_data_file(Atom_Unit, name, reason))
        return line_failure(c, "Opening the ATM Data File: " + name + reason);
      run.atom_file = file_field(name);
    }
    run.file_kind = run.file_kind == 1 ? 3 : 2;
  } else {
    line_failure(c, "In File command...");
  }
}

void read_scan(const Control_Line& c) {
  const Numbers v = numbers_of(after_word(c.lower));
  if (v.n != 1 || v.stopped_at_number) return numbers_failure(c, "You need indicate the number of peaks to found...", v);
  std::array<int, 15> whole{};
  if (const std::string bad = whole_values(v, after_word(c.lower), {0}, whole); !bad.empty())
    return value_failure(c, "You need indicate the number of peaks to found...", bad);
  // A count of 0 is refused by the peak search itself; a negative count is no count at all.
  if (whole[0] < 0) return value_failure(c, "The number of peaks to find must be positive", std::to_string(whole[0]));
  run.npeaks_wanted = whole[0];
  run.do_scan = 1;
}

void read_list(const Control_Line& c) {
  std::string rest = after_word(c.lower);
  const std::string which = key_of(take_word(rest));
  if (which == "atom") {
    run.list_mode = run.list_mode == 0 || run.list_mode == 1 ? 1 : 3;
  } else if (which == "dist") {
    run.list_mode = run.list_mode == 0 || run.list_mode == 2 ? 2 : 3;
    const Numbers v = numbers_of(rest);
    if (v.n == 1 || v.stopped_at_number) return numbers_failure(c, "In List Dist values", v);
    if (!finite_values(c, v, std::min(v.n, 3), "In List Dist values")) return;
    for (int k = 0; k < std::min(v.n, 3); ++k)
      if (v.r[k] < 0.0f) return value_failure(c, "In List Dist values", "a distance below 0");
    if (v.n >= 2) {
      run.dist_min = std::min(v.r[0], v.r[1]);
      run.dist_max = std::max(v.r[0], v.r[1]);
    }
    if (v.n == 3) run.angle_dmax = v.r[2];
  } else {
    line_failure(c, "In List command...");
  }
}

// Acts on one keyword line; false at "end".
bool read_keyword_line(const Control_Line& c) {
  const std::string key = key_of(c.lower);
  if (key == "titl") {
    const std::string rest = after_word(c.lower);
    run.title = lsu::fit_width(rest.empty() ? default_title : rest, 80);
    run.have_title = 1;
  } else if (key == "cell") {
    read_cell(c);
  } else if (key == "f000") {
    read_f000(c);
  } else if (key == "spgr") {
    read_spgr(c);
  } else if (key == "atom") {
    read_atom(c);
  } else if (key == "four") {
    read_fourier_kind(c);
  } else if (key == "tran") {
    read_transformation(c);
  } else if (key == "refl") {
    read_reflection_limits(c);
  } else if (key == "grid") {
    read_grid(c);
  } else if (key == "form") {
    read_form(c);
  } else if (key == "file") {
    read_file_line(c);
  } else if (key == "scan") {
    read_scan(c);
  } else if (key == "list") {
    read_list(c);
  } else if (key == "end ") {
    return false;
  } else {
    line_failure(c, "Unknown command name: " + key);
  }
  return true;
}

// The chemical symbol a label begins with, read from its leading letters (O1_1
// is O, Pb_1 Pb, S_1 S): the first two when they name an element, else the
// first.
std::string symbol_of_label(std::string_view label) {
  const std::string text = trim(label);
  std::size_t n = 0;
  while (n < std::min<std::size_t>(text.size(), 2) && std::isalpha(static_cast<unsigned char>(text[n]))) ++n;
  std::string symbol;
  int32_t z = 0;
  latx_atomic_tables::Get_Chemical_Symbol(text.substr(0, n), symbol, &z);
  if (z == 0 && n == 2) latx_atomic_tables::Get_Chemical_Symbol(text.substr(0, 1), symbol);
  return symbol;
}

}  // namespace

// ---------------------------------------------------------------- shared

bool add_atom(std::string_view label, const latx_math_3d::vec3<float>& x, float occ, std::string_view species,
              const std::array<double, 3>& written) {
  if (run.atoms.natoms >= max_atoms) return false;
  latx_atoms::Atom_Record_Type& atom = run.atoms.atoms(++run.atoms.natoms);
  latx_atoms::Init_Atom_Record(atom);
  atom.label = lsu::fit_width(label, 20);
  std::string symbol;
  if (species.empty())
    symbol = symbol_of_label(label);
  else
    latx_atomic_tables::Get_Chemical_Symbol(species, symbol);
  atom.chem_symbol = lsu::fit_width(symbol, 2);
  atom.active = true;
  atom.x = x;
  atom.occ = occ;
  run.written_x.resize(run.atoms.natoms);
  run.written_x.back() = written;
  return true;
}

latx_atoms::Atom_List_Type atoms_near_cell() {
  latx_atoms::Atom_List_Type list = run.atoms;
  for (int i = 1; i <= list.natoms && static_cast<std::size_t>(i) <= run.written_x.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      float& x = list.atoms(i).x[k];
      // An atom added without its written position has only its own.
      const double written = std::abs(run.written_x[i - 1][k] - x) < 1.0e-3 ? run.written_x[i - 1][k] : x;
      if (x < -1.0f || x > 2.0f) x = static_cast<float>(written - std::floor(written));
    }
  return list;
}

void line_note(std::string_view file, int number, std::string_view text) {
  run_note("Line " + std::to_string(number) + " of " + std::string(file) + ": " + trim(text));
}

// ---------------------------------------------------------------- the control file

void read_fourier_input() {
  run.run_error = false;
  line_count = 0;
  std::string line;
  bool failed = false;
  while (next_line(line, failed)) {
    ++line_count;
    if (line.empty() || line[0] == '!') continue;
    const Control_Line c{line, lsu::l_case(line), line_count};
    if (!read_keyword_line(c) || run.run_error) break;
  }
  if (failed) {
    run_failure("Reading instructions on Input File");
    run_note("Line " + std::to_string(line_count + 1) + " of " + trim(run.input_file) + " cannot be read");
  }
  for (int i = 1; i <= run.atoms.natoms; ++i)
    run.atoms.atoms(i).site_mult = latx_crystallographic_symmetry::get_multip_pos(run.atoms.atoms(i).x, run.spg);
}

// ---------------------------------------------------------------- the data files

// A species is an element symbol, followed by the charge of an ion when it has one (O, Fe, FE3+,
// O2-); "NaN", which would give Na, is none.
bool is_species(const std::string& word) {
  std::size_t n = 0;
  while (n < word.size() && std::isalpha(static_cast<unsigned char>(word[n]))) ++n;
  if (n == 0 || n > 2 || word.find_first_not_of("0123456789+-", n) != std::string::npos) return false;
  std::string symbol;
  int32_t z = 0;
  latx_atomic_tables::Get_Chemical_Symbol(word.substr(0, n), symbol, &z);
  return z != 0;
}

// The atom-coordinates file that the refinement program writes for these programs (.atm) begins
// with its title, cell, group and propagation-vector lines, which the atoms of the run do not need.
bool atm_header_line(const std::string& first_word) {
  const std::string w = lsu::u_case(first_word);
  for (std::string_view key : {"TITLE", "CELL", "SPGR", "JBTV", "VECK", "MK_P"})
    if (w == key) return true;
  return w.starts_with("VK_");
}

// The atom file: one atom a line, a label, its species when given, and x, y, z (and an
// occupancy); the species, when given, gives the chemical symbol, else the label's leading
// letters do. The refinement program's atom-coordinates file is read too: its header lines are
// passed over, its numbered images (label_n, species, x, y, z) are atoms of that form, its
// magnetic layout (label, species, set and vector numbers, x, y, z, then three lines of codes and
// moments) gives the label and x, y, z of its first line, and its ATOM lines (ATOM, label, x, y,
// z) the label after ATOM, their MK_P lines of moments being passed over.
void read_atom_file() {
  run.atoms.natoms = 0;
  const std::string file = trim(run.atom_file);
  std::string line;
  int number = 0;
  int continuation = 0;  // lines of codes and moments still to come after a magnetic atom's line
  while (true) {
    const int status = runtime_units::read_line(Atom_Unit, line);
    if (status == iostat_end) break;
    ++number;
    if (status != iostat_ok) {
      run_failure("Reading the Atom File...");
      run_note("Line " + std::to_string(number) + " of " + file + " cannot be read");
      break;
    }
    std::string rest = lsu::fit_width(blanks_for_tabs(line), 80);
    if (lsu::is_blank(rest)) continue;
    std::string word = take_word(rest);
    if (continuation > 0 && numbers_of(word).n > 0) {
      --continuation;
      continue;
    }
    continuation = 0;
    if (atm_header_line(word)) continue;
    if (lsu::u_case(word) == "ATOM") word = take_word(rest);
    const std::string label = word.substr(0, std::min<std::size_t>(fourier_words::atom_label_width, word.size()));
    if (numbers_of(label).n > 0) {
      run_failure("Name of the atom not found");
      line_note(file, number, line);
      break;
    }
    Numbers v = numbers_of(rest);
    std::string after_species = rest;
    const std::string species = take_word(after_species);
    const Numbers m = numbers_of(after_species);
    bool species_given = false;
    std::array<double, 3> written = v.n >= 3 ? written_coordinates(rest, v, 0) : std::array<double, 3>{};
    if (v.n == 0 && !species.empty() && m.n >= 5 && m.fault.empty()) {  // the set and vector numbers before x, y, z
      written = written_coordinates(after_species, m, 2);
      v = Numbers{};
      std::copy(m.r.begin() + 2, m.r.begin() + 5, v.r.begin());
      v.n = 3;
      continuation = 3;
    } else if (v.n == 0 && is_species(species) && m.n <= 4) {  // the species before x, y, z
      v = m;
      written = v.n >= 3 ? written_coordinates(after_species, v, 0) : written;
      species_given = true;
    }
    // A word where x, y, z or the occupancy stands that is no number, quoted with its field; after
    // the three coordinates a word that begins otherwise than a number is a note.
    static constexpr std::array<const char*, 4> fields = {"x", "y", "z", "the occupancy"};
    std::string bad;
    if (!v.stopped_at.empty() && (v.stopped_at_number || v.n < 3))
      bad = "\"" + v.stopped_at + "\"" + (v.n < 4 ? std::string(" (") + fields[v.n] + ")" : std::string()) +
            " is not a number";
    if (bad.empty()) bad = infinite_value(v, 4);
    if (bad.empty()) bad = coordinate_beyond(v);
    if (v.n < 3 || !bad.empty()) {
      run_failure("In coordinates of the atom");
      line_note(file, number, (bad.empty() ? "" : bad + " in: ") + line);
      break;
    }
    if (!add_atom(label, {v.r[0], v.r[1], v.r[2]}, v.n >= 4 ? v.r[3] : 0.0f, species_given ? species : "",
                  written))
      run_note("You have exceeded the maximum number of atoms");
  }
  runtime_units::close(Atom_Unit);
  if (!run.run_error) run.have_atoms = 1;
}

void read_reflection_file() {
  run.nref = 0;
  run.largest_value = 0.0f;
  run.largest_value_line = run.largest_value_column = 0;
  run.hkl_max_line = run.hkl_max_column = {};
  std::array<int, 3> largest_index{};
  const std::string file = trim(run.reflection_file);
  if (run.have_form == 0) {
    run.col_h = 1, run.col_k = 2, run.col_l = 3, run.col_fo = 4, run.col_fc = 5, run.col_phase = 6;
    run.col_sigma = run.col_a = run.col_b = 0;
  }
  if (run.col_h == 0 || run.col_k == 0 || run.col_l == 0) {
    runtime_units::close(Reflection_Unit);
    run_failure("No defined HKL-index");
    run_note("The FORM line of " + trim(run.input_file) + " names no column of h, k or l");
    return;
  }
  const int columns_needed = std::max({run.col_h, run.col_k, run.col_l, run.col_fo, run.col_fc, run.col_sigma,
                                       run.col_phase, run.col_a, run.col_b});
  const auto real = [](const Numbers& v, int column) { return column > 0 ? v.r[column - 1] : 0.0f; };
  int number = 0, lines = 0, headers = 0;
  std::string line;
  while (true) {
    const int status = runtime_units::read_line(Reflection_Unit, line);
    if (status == iostat_end) break;
    ++number;
    if (status != iostat_ok) {
      run_failure("In the Reflections File");
      run_note("Line " + std::to_string(number) + " of " + file + " cannot be read");
      break;
    }
    const std::string text = trim(lsu::adjustl(blanks_for_tabs(line)));
    if (text.empty() || text[0] == '!' || text[0] == '#') continue;
    if (++lines >= 6 && text.find("Phase") != std::string::npos) break;
    const Numbers v = numbers_of(text);
    // A header is text, which may begin with a number ("198 reflections,
    // lambda 1.909"); a line that begins with a number and holds at least five
    // words that begin as numbers is a reflection, all of whose columns must
    // read. NaN or an infinity begins as a number.
    std::string words = text;
    const bool starts_as_number = lsu::begins_as_number(take_word(words));
    int numeric_words = starts_as_number;
    for (std::string w = take_word(words); !w.empty(); w = take_word(words)) numeric_words += lsu::begins_as_number(w);
    if (starts_as_number && numeric_words >= 5 && !v.fault.empty() && v.n < std::max(5, columns_needed)) {
      run_failure("In the Reflections File");
      line_note(file, number,
                "column " + std::to_string(v.n + 1) + ", \"" + v.stopped_at + "\", is not a number: " + text);
      break;
    }
    // Once reflections have begun, a line of numbers alone that is short of
    // the columns is a reflection cut short, not a header; a line of zeros
    // ends the list.
    if (run.nref > 0 && v.fault.empty() && v.n < std::max(5, columns_needed) &&
        std::any_of(v.r.begin(), v.r.begin() + v.n, [](float x) { return x != 0.0f; })) {
      run_failure("In the Reflections File");
      line_note(file, number,
                std::to_string(v.n) + " numbers, a reflection needs " + std::to_string(std::max(5, columns_needed)) +
                    ": " + text);
      break;
    }
    if (v.n < 5) {
      if (++headers <= 3) continue;
      run_failure("In the Reflections File...");
      line_note(file, number, "a fourth line of fewer than five numbers: " + text);
      break;
    }
    if (v.n < columns_needed) {
      run_failure("In the Reflections File");
      line_note(file, number,
                std::to_string(v.n) + " numbers, the FORM line reads column " + std::to_string(columns_needed));
      break;
    }
    if (const std::string bad = infinite_value(v, columns_needed); !bad.empty()) {
      run_failure("In the Reflections File");
      line_note(file, number, bad + ": " + text);
      break;
    }
    if (std::max({std::abs(v.r[run.col_h - 1]), std::abs(v.r[run.col_k - 1]), std::abs(v.r[run.col_l - 1])}) >
        static_cast<float>(max_index)) {
      run_failure("In the Reflections File");
      line_note(file, number,
                "an index beyond " + std::to_string(max_index) + ", the largest a grid of " +
                    std::to_string(2 * max_index + 2) + " points takes: " + text);
      break;
    }
    std::array<int, 15> whole{};
    if (const std::string bad = whole_values(v, text, {run.col_h - 1, run.col_k - 1, run.col_l - 1}, whole);
        !bad.empty()) {
      run_failure("In the Reflections File");
      line_note(file, number, "an index, " + bad + ": " + text);
      break;
    }
    const latx_math_3d::vec3<int> h{whole[run.col_h - 1], whole[run.col_k - 1], whole[run.col_l - 1]};
    if (h[0] == 0 && h[1] == 0 && h[2] == 0) break;
    const int index_columns[] = {run.col_h, run.col_k, run.col_l};
    for (int c = 0; c < 3; ++c)
      if (run.hkl_max_line[c] == 0 || std::abs(h[c]) > largest_index[c]) {
        largest_index[c] = std::abs(h[c]);
        run.hkl_max_line[c] = number;
        run.hkl_max_column[c] = index_columns[c];
      }
    if (run.nref >= max_reflections) {
      run_note("You have more than " + std::to_string(max_reflections) + " reflections");
      break;
    }
    Fourier_Reflection f{};
    f.h = h[0], f.k = h[1], f.l = h[2];
    f.fo = real(v, run.col_fo);
    f.fc = real(v, run.col_fc);
    f.sigma = real(v, run.col_sigma);
    f.phase = real(v, run.col_phase);
    f.a = real(v, run.col_a);
    f.b = real(v, run.col_b);
    const bool given_ab = f.a != 0.0f || f.b != 0.0f;
    if (run.col_fc == 0 && given_ab) f.fc = std::sqrt(f.a * f.a + f.b * f.b);
    if (run.col_phase == 0 && given_ab) f.phase = latx_math_general::atan2d_sp(f.b, f.a);
    if (run.msf_mode) {
      const bool negative = f.fo < 0.0f;
      f.fo = std::abs(f.fo);
      f.fc = f.fo;
      f.phase = negative ? 180.0f : 0.0f;
    }
    // The listing writes the amplitudes in F14.5: one too wide for it is no amplitude of a crystal.
    // An Fcal made of A and B is named by the larger of them.
    const auto fc_read = run.col_fc > 0               ? std::pair{f.fc, run.col_fc}
                         : std::abs(f.a) >= std::abs(f.b) ? std::pair{f.a, run.col_a}
                                                          : std::pair{f.b, run.col_b};
    if (const auto [value, column] = !fits_listing(f.fo, "(f14.5)") ? std::pair{f.fo, run.col_fo}
                                     : !fits_listing(f.fc, "(f14.5)") ? fc_read
                                                                     : std::pair{0.0f, 0};
        column > 0) {
      run_failure("In the Reflections File");
      line_note(file, number,
                "column " + std::to_string(column) + ", " + trim(runtime_format::free_form(value)) +
                    ", is beyond what the listing of amplitudes writes (F14.5): " + text);
      break;
    }
    for (const int column : {run.col_fo, run.col_fc, run.col_a, run.col_b})
      if (column > 0 && std::abs(v.r[column - 1]) > std::abs(run.largest_value)) {
        run.largest_value = v.r[column - 1];
        run.largest_value_line = number;
        run.largest_value_column = column;
      }
    f.mult = latx_reflections_utilities::hkl_multi(h, run.spg, false);
    f.s = latx_reflections_utilities::hs_i(h, run.cell);
    f.weight = 1.0f;
    f.phase = std::fmod(f.phase + 3600.0f, 360.0f);
    run.reflections(++run.nref) = f;
  }
  runtime_units::close(Reflection_Unit);
  if (!run.run_error && run.nref == 0) {
    run_failure("In the Reflections File");
    run_note("No reflection in " + file);
  }
}

}  // namespace fourier_run
