// Structure readers: CIF, SHELX and control files into the current structure.
// Each file is read whole into lines by the library, whose item and crystal
// readers pick the values; here they are stored in the calculator's state
// and listed.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <span>
#include <sstream>
#include <vector>

#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_elements.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "calc_shell.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsf = latx_structure_files;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
namespace rf = runtime_format;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

namespace {

constexpr float eight_pi2 = 78.95684f;

std::span<const std::string> lines_of(const lsf::File_List_Type& fl) {
  return {fl.line.data(), static_cast<std::size_t>(fl.nlines)};
}

// The whole file in lines, or the program stops when none can be read.
void read_lines_or_stop(std::string_view file_name, lsf::File_List_Type& fl) {
  lsf::init_err_strfiles();
  lsf::Read_File_Lines(lsu::trim(file_name), fl);
  if (fl.nlines <= 0) {
    write_screen_and_log(" > No lines could be read. Program will be stopped");
    calc_shell::stop_program(1);
  }
}

// The message of the structure-file module without its arrow.
std::string library_message() {
  std::string m = lsu::trim(lsu::adjustl(lsf::err_strfiles_mess));
  if (m.starts_with("=>")) m = m.substr(2);
  return m;
}

void trace(const std::string& text) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, text);
}

// A Hermann-Mauguin symbol of a CIF as the group is built from it: "::R"
// made ":R", a ":H" or " H" of hexagonal axes and what follows it left out,
// and a blank after the lattice letter (P21/c is P 21/c).
std::string cif_symbol_edited(std::string symbol) {
  symbol = calc_shell::replace_string(symbol, "::R", ":R");
  if (auto p = symbol.find(":H"); p != std::string::npos) symbol = symbol.substr(0, p);
  if (auto p = symbol.find(" H"); p != std::string::npos) symbol = symbol.substr(0, p);
  symbol = lsu::trim(symbol);
  if (symbol.size() > 1 && symbol[1] != ' ') symbol.insert(1, " ");
  return symbol;
}

// The space-group symbol and flag from the group record.
void take_group_symbol(bool listing) {
  cs::current_space_group_symbol = lsu::fit_width(lsu::trim(cs::current_space_group.HM_Symb), 20);
  if (cs::current_space_group.Multiplicity > 0) {
    // A group built from operators outside the table is held as it is, under the name "Unknown".
    flag("SPGR") = true;
    if (listing) {
      write_screen_and_log(" ");
      write_screen_and_log("  . SPACE GROUP: " + calc_shell::listed_group_name());
    }
  } else {
    flag("SPGR") = false;
    if (listing) {
      write_screen_and_log(" ");
      write_screen_and_log("     >> Unknown space group !!");
    }
  }
}

// The atom label and species right-aligned in six columns.
std::string a6(std::string_view text) {
  std::string t = lsu::trim(text);
  if (t.size() > 6) t = t.substr(0, 6);
  return std::string(6 - t.size(), ' ') + t;
}

// The SYMM texts of a SHELX file, completed by the inversion and the centring
// translations of its LATT number.
void take_shelx_operators(std::span<const std::string> lines, int n) {
  int nl = 1, count = 0;
  std::array<std::string, 48> texts;
  lsf::Read_SHELX_Symm(lines, nl, n, count, texts);
  shelx.symm_op.assign(texts.begin(), texts.begin() + std::min(count, 48));
  shelx.nb_symm_file = shelx.symm_op.size();
  for (std::string& t : shelx.symm_op) t = lsu::trim(t);
  if (shelx.latt > 0) shelx.symm_op.push_back("-X,-Y,-Z");
  static const std::vector<std::string> centrings[8] = {
      {}, {}, {"x+1/2,y+1/2,z+1/2"}, {"x+2/3,y+1/3,z+1/3", "x+1/3,y+2/3,z+2/3"},
      {"x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"}, {"x,y+1/2,z+1/2"}, {"x+1/2,y,z+1/2"}, {"x+1/2,y+1/2,z"}};
  const int kind = std::abs(shelx.latt);
  if (kind >= 2 && kind <= 7)
    for (const std::string& t : centrings[kind]) shelx.symm_op.push_back(t);
}

// The species of the current structure (from its atoms when none are listed)
// and the number of atoms of each in the cell: the sum over the sites of each
// species of multiplicity times chemical occupancy, or, without atoms, the
// formula counts times Z.
void set_cell_content() {
  cs::Formula_Record& f = cs::current_formula;
  // A content of the atoms read replaces a formula given before (a CHEM line
  // or an earlier CIF's): the formula unit is now that content over Z.
  if (cs::nb_atoms > 0) flag("CHEM") = false;
  if (f.formula_n_elements == 0) {
    for (int i = 1; i <= cs::nb_atoms; ++i) {
      const std::string key = element_key(cs::current_atoms(i).type);
      bool listed = false;
      for (int j = 1; j <= f.formula_n_elements; ++j) listed = listed || lsu::u_case(lsu::trim(f.formula_element(j))) == key;
      if (listed || key.empty() || f.formula_n_elements >= 15) continue;
      ++f.formula_n_elements;
      f.formula_element(f.formula_n_elements) = lsu::fit_width(lsu::trim(remove_ion_charge(cs::current_atoms(i).type)), 6);
      f.formula_count(f.formula_n_elements) = 0.0f;
    }
  }
  for (int j = 1; j <= f.formula_n_elements; ++j) {
    const std::string key = lsu::u_case(lsu::trim(f.formula_element(j)));
    float n = 0.0f;
    for (int i = 1; i <= cs::nb_atoms; ++i)
      if (element_key(cs::current_atoms(i).type) == key) n += float(atom_extra(i).mult) * cs::current_atoms(i).occ;
    f.cell_content(j) = cs::nb_atoms > 0 ? n : f.formula_count(j) * cs::current_z_unit;
  }
}

// The difference-density peaks of the lines after the structure of a result
// file (Q1 ...), read by the library's atom reader as isotropic atoms and
// appended to the atoms. The reader passes peaks over, so their labels are
// masked while it reads them and restored afterwards.
void append_Q_peaks(std::span<const std::string> lines, const latx_crystal_metrics::Cell_Type& cell,
                    lsf::Atom_List_Type& atoms) {
  std::vector<std::string> peaks;
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lsu::adjustl(lines[i]);
    if (line.size() < 2 || (line[0] != 'Q' && line[0] != 'q') || line[1] < '0' || line[1] > '9') continue;
    labels.push_back(line.substr(0, line.find(' ')));
    line[0] = 'Z';
    peaks.push_back(line);
  }
  if (peaks.empty()) return;
  std::vector<std::string> elements(shelx.sfac.begin(), shelx.sfac.begin() + shelx.nb_sfac);
  lsf::Atom_List_Type read;
  lsf::Read_SHELX_Atoms(peaks, 1, int(peaks.size()), shelx.nb_fvar, shelx.fvar, elements, cell, read);
  if (lsf::err_strfiles || read.natoms != int(labels.size())) return;
  lsf::Atom_List_Type all;
  latx_atoms::Allocate_Atom_List(atoms.natoms + read.natoms, all);
  for (int i = 1; i <= atoms.natoms; ++i) all.atoms(i) = atoms.atoms(i);
  for (int i = 1; i <= read.natoms; ++i) {
    all.atoms(atoms.natoms + i) = read.atoms(i);
    all.atoms(atoms.natoms + i).label = lsu::fit_width(labels[std::size_t(i - 1)], 20);
  }
  atoms = all;
}

int general_multiplicity() { return std::max(cs::current_space_group.Multiplicity, 1); }

// How far the fullest site of a SHELX file may be from a full one, within
// the noise of a refinement, for its sites full within the precision of
// their factors to be taken as full.
constexpr float shelx_factor_noise = 0.01f;

// Whether the CIF holds an atom-site loop with coordinates (a CIF may give a cell alone).
bool has_atom_site_loop(std::span<const std::string> lines, int n) {
  for (int i = 0; i < n && i < static_cast<int>(lines.size()); ++i)
    if (lsu::l_case(lines[std::size_t(i)]).find("_atom_site_fract_x") != std::string::npos) return true;
  return false;
}

// Whether a line of the file gives a space-group symbol item (a
// Hermann-Mauguin or Hall symbol, read or not) a value: "?" (unknown) and
// "." (inapplicable) give none, as an item that is not there.
bool has_symbol_item(std::span<const std::string> lines, int n) {
  const int last = std::min(n, static_cast<int>(lines.size()));
  for (int i = 0; i < last; ++i) {
    const std::string line = lsu::trim(lsu::adjustl(lines[std::size_t(i)]));
    const std::string lower = lsu::l_case(line);
    if (!lower.starts_with("_symmetry_space_group_name") && !lower.starts_with("_space_group_name")) continue;
    // The value after the name, or on the next line that is not blank.
    std::string value = lsu::trim(lsu::adjustl(line.substr(std::min(line.size(), line.find_first_of(" \t")))));
    for (int j = i + 1; value.empty() && j < last; ++j) {
      const std::string next = lsu::trim(lsu::adjustl(lines[std::size_t(j)]));
      if (!next.empty() && next[0] != '#') value = next;
    }
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
      value = lsu::trim(lsu::adjustl(value.substr(1, value.size() - 2)));
    if (value != "?" && value != "." && !value.empty()) return true;
  }
  return false;
}

// Whether the structure reader could not read the file, said: a structure
// that cannot be read whole is not taken in part.
bool reader_error_said(std::string_view file_name) {
  if (!lsf::err_strfiles) return false;
  write_screen_and_log("  > Error in " + lsu::trim(file_name) + ": " + lsu::trim(lsu::adjustl(lsf::err_strfiles_mess)));
  return true;
}

// Whether the SFAC lines of a SHELX file name at most the 15 species the
// calculator holds; otherwise the line that names the 16th is said and false
// returned (its atoms and UNIT numbers would be taken for fewer species).
bool shelx_species_held(std::span<const std::string> lines, std::string_view file_name) {
  constexpr int held = 15;
  std::vector<std::string> species(256);
  const auto named_up_to = [&](std::size_t end) {
    int first = 1, count = 0;
    lsf::Read_SHELX_Cont(lines.first(end), first, int(end), count, species);
    return count;
  };
  if (named_up_to(lines.size()) <= held) return true;
  std::size_t line = 1;
  while (line < lines.size() && named_up_to(line) <= held) ++line;
  write_screen_and_log("");
  write_screen_and_log(" > The SFAC line " + std::to_string(line) + " of " + lsu::trim(file_name) + " cannot be taken: " +
                       "the SFAC lines name " + std::to_string(named_up_to(lines.size())) + " species, more than the " +
                       std::to_string(held) + " that are held");
  return false;
}

// The cell content of a SHELX file is taken only as the file must give it:
// the UNIT line after the SFAC species it counts, one number for each, none
// negative and none beyond the atoms per A3 that a cell can hold. Otherwise
// the line is said and false returned.
bool shelx_content_taken(std::span<const std::string> lines, std::string_view file_name) {
  int sfac_line = 0, unit_line = 0;
  std::vector<std::string> numbers;
  std::string stop_word;  // the word that ended the counts, if one did
  for (std::size_t i = 0; i < lines.size() && unit_line == 0; ++i) {
    const std::string t = lsu::u_case(lsu::trim(lsu::adjustl(lines[i])));
    const auto instruction = [&](std::string_view key) { return t.starts_with(key) && (t.size() == 4 || t[4] == ' '); };
    if (sfac_line == 0 && instruction("SFAC")) sfac_line = int(i) + 1;
    if (!instruction("UNIT")) continue;
    unit_line = int(i) + 1;
    // The counts end at a note, a word that begins as no number does.
    std::istringstream words(lsu::trim(lsu::adjustl(lines[i])).substr(4));
    for (std::string w; words >> w;) {
      if (!lsu::begins_as_number(w)) {
        stop_word = w;
        break;
      }
      numbers.push_back(w);
    }
  }
  if (unit_line == 0) return true;
  const auto refuse = [&](const std::string& why) {
    write_screen_and_log("");
    write_screen_and_log(" > The UNIT line " + std::to_string(unit_line) + " of " + lsu::trim(file_name) +
                         " cannot be taken: " + why);
    return false;
  };
  if (sfac_line == 0 || unit_line < sfac_line) return refuse("it comes before the SFAC line of its species");
  // A count short of the species that stops at a word: that word does not read.
  if (int(numbers.size()) < shelx.nb_sfac && !stop_word.empty())
    return refuse("its field " + std::to_string(numbers.size() + 1) + ", \"" + stop_word +
                  "\", is not a number (of the " + std::to_string(shelx.nb_sfac) + " species of SFAC)");
  if (int(numbers.size()) != shelx.nb_sfac)
    return refuse("it gives " + std::to_string(numbers.size()) + " numbers for the " + std::to_string(shelx.nb_sfac) +
                  " species of SFAC");
  for (int i = 0; i < shelx.nb_sfac; ++i) {
    const float n = shelx.unit[std::size_t(i)];
    const std::string what = "the number of " + lsu::trim(shelx.sfac[std::size_t(i)]) + " atoms, " +
                             numbers[std::size_t(i)] + ", ";
    if (!(n >= 0.0f)) return refuse(what + "is no count of atoms");
    if (!(n <= calc_geometry::max_atoms_per_A3 * calc_geometry::cell_volume))
      return refuse(what + "is beyond 10 atoms per A3 of the cell (" +
                    lsu::trim(lsu::adjustl(rf::format_line("(F12.2)", calc_geometry::cell_volume))) + " A3)");
  }
  return true;
}

// Whether a word stands for a number: it begins with a digit, or with a sign
// or a point before one.
bool number_like(std::string_view w) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (w.empty()) return false;
  if (digit(w[0])) return true;
  const std::size_t k = (w[0] == '+' || w[0] == '-') ? 1 : 0;
  return k < w.size() && (digit(w[k]) || (w[k] == '.' && k + 1 < w.size() && digit(w[k + 1])));
}

// Whether a word is an infinity or a NaN as a reader of C would take it
// ("inf", "-Infinity", "NaN"): a value in a number's place that is none.
bool infinity_or_nan(std::string_view w) {
  if (!w.empty() && (w[0] == '+' || w[0] == '-')) w.remove_prefix(1);
  const std::string u = lsu::u_case(w);
  return u == "INF" || u == "INFINITY" || u == "NAN";
}

// The number texts of a symmetry operator ("-X, 1/2+Y, 0.5-Z"): its runs of
// digits, points and fraction bars; the first that is no number or fraction
// read whole, or that follows a letter, or nothing.
std::string unreadable_in_operator(std::string_view op) {
  for (std::size_t i = 0; i < op.size();) {
    const std::size_t stop = std::min(op.size(), op.find_first_not_of("0123456789./", i));
    if (stop == i) {
      ++i;
      continue;
    }
    const std::string run(op.substr(i, stop - i));
    // A number written straight after a letter ("0x10", "X0.5") is no term of an operator.
    if (i > 0 && std::isalpha(static_cast<unsigned char>(op[i - 1]))) {
      std::size_t from = i - 1;
      while (from > 0 && (std::isalnum(static_cast<unsigned char>(op[from - 1])) || op[from - 1] == '.')) --from;
      return std::string(op.substr(from, stop - from));
    }
    const std::size_t bar = run.find('/');
    float v = 0.0f;
    int a = 0, b = 0;
    const bool fine = bar == std::string::npos ? calc_shell::read_real(run, v)
                                               : calc_shell::read_int(run.substr(0, bar), a) &&
                                                     calc_shell::read_int(run.substr(bar + 1), b) && b != 0;
    if (!fine) return run;
    i = stop;
  }
  return {};
}

// A SHELX file is taken only when each of its numbers reads whole: a number
// such as 1.2.3, of which only a part could be taken, is said, naming the
// file, the line and the instruction, and false returned. Titles and comments hold no
// numbers; the operators of SYMM and EQIV are read as operators. A line that
// is neither an instruction nor an atom line is no part of the structure
// (the lines under TITL of a result file: "    created by SHELXL-2018/3 at
// 10:10:49 on 05-Jan-2019") and is passed over, as SHELX passes over it.
bool shelx_numbers_read(std::span<const std::string> lines, std::string_view file_name) {
  const std::vector<bool> taken = lsf::SHELX_Lines_Read(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!taken[i]) continue;
    std::string text = lsu::trim(lsu::adjustl(lines[i]));
    if (const std::size_t bang = text.find('!'); bang != std::string::npos) text = lsu::trim(text.substr(0, bang));
    std::istringstream in(text);
    std::string key;
    if (!(in >> key) || key[0] == '#') continue;
    const std::string instruction = lsu::u_case(key.substr(0, std::min<std::size_t>(4, key.size())));
    // SIZE, the calculator's own keyword, and UNIT, read with its species,
    // name the lines they cannot read themselves.
    if (instruction == "REM" || instruction == "TITL" || instruction == "SIZE" || instruction == "UNIT") continue;
    std::string rest;
    std::getline(in, rest);
    std::string bad;
    // LATT's lattice number and the Z of ZERR are whole numbers.
    bool whole = false, lattice = false;
    if (instruction == "SYMM") {
      bad = unreadable_in_operator(rest);
    } else if (instruction == "EQIV") {
      // "EQIV $1 -x+1, y, z": the operator after the code.
      std::istringstream words(rest);
      std::string code;
      words >> code;
      std::string op;
      std::getline(words, op);
      bad = unreadable_in_operator(op);
    } else {
      // The instructions the reader takes numbers from hold nothing else.
      const bool numbers_only =
          instruction == "CELL" || instruction == "ZERR" || instruction == "LATT" || instruction == "FVAR";
      std::istringstream words(rest);
      float v = 0.0f;
      int count = 0;
      for (std::string w; bad.empty() && words >> w; ++count) {
        if (w.ends_with('=')) w.pop_back();
        if ((numbers_only || number_like(w) || infinity_or_nan(w)) && !w.empty() && !calc_shell::read_real(w, v)) bad = w;
        if (bad.empty() && (instruction == "LATT" || (instruction == "ZERR" && count == 0)) && v != std::trunc(v))
          bad = w, whole = true;
        // A lattice type is 1 to 7, negative for a group without a centre.
        if (bad.empty() && instruction == "LATT" && count == 0 && !(std::abs(v) >= 1.0f && std::abs(v) <= 7.0f))
          bad = w, lattice = true;
      }
    }
    if (bad.empty()) continue;
    write_screen_and_log("");
    write_screen_and_log(" > Error in " + lsu::trim(file_name) + " at line " + std::to_string(i + 1) + ": the number '" +
                         bad + "' of " + key +
                         (lattice ? " is no lattice type (1 to 7, or -1 to -7)"
                          : whole ? " is no whole number"
                                  : " cannot be read"));
    return false;
  }
  return true;
}

// SHELX reads the first 80 columns of a line. A continuation mark "=" past
// them is not read: the instruction or atom is read without the line after
// it. A line of numbers alone is no instruction and no atom, whose name
// begins with a letter: most likely the continuation of a line that lacks
// its mark, it is passed over. Each is said, naming the file and the line.
void warn_shelx_lines_not_read(std::span<const std::string> lines, std::string_view file_name) {
  const std::vector<bool> taken = lsf::SHELX_Lines_Read(lines);
  bool mark_lost = false;  // on the line before, said already
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool after_lost_mark = std::exchange(mark_lost, false);
    std::string read = lsu::trim(lsu::adjustl(line.substr(0, std::min<std::size_t>(80, line.size()))));
    const std::string first = lsu::u_case(read.substr(0, read.find(' ')));
    if (first.starts_with('!') || first == "REM" || first == "TITL") continue;
    const std::string place = " > Warning: line " + std::to_string(i + 1) + " of " + lsu::trim(file_name);
    const std::size_t mark = lsu::trim(line).size();
    if (mark > 80 && line[mark - 1] == '=' && !read.ends_with('=')) {
      mark_lost = true;
      write_screen_and_log("");
      write_screen_and_log(place + " runs past the 80 columns that SHELX reads: its continuation mark \"=\" in column " +
                           std::to_string(mark) + " is not read, and the line after it is not taken with it");
    }
    if (const std::size_t bang = read.find('!'); bang != std::string::npos) read = lsu::trim(read.substr(0, bang));
    std::istringstream in(read);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    float v = 0.0f;
    if (taken[i] || after_lost_mark || words.empty() ||
        !std::all_of(words.begin(), words.end(), [&](const std::string& w) { return calc_shell::read_real(w, v); }))
      continue;
    write_screen_and_log("");
    write_screen_and_log(place + " holds numbers alone, no SHELX instruction or atom: it is passed over (the line " +
                         "before it would end in \"=\" to be continued on it)");
  }
}

// A line that no SHELX item takes but that begins as an atom line does, a
// name, a SFAC number and then numbers only ("O3 3 0.08081 0.02", cut
// short), is an atom that the file would lose: it is said, naming the file
// and the line, and false returned. An atom line holds its name, SFAC number, x, y and z,
// then its occupancy, its U or its six Uij; the calculator keywords that a
// SHELX file may carry are no atom lines.
bool shelx_atom_lines_read(std::span<const std::string> lines, std::string_view file_name) {
  const std::vector<bool> taken = lsf::SHELX_Lines_Read(lines);
  static const std::vector<std::string> keywords = calc_shell::command_keyword_aliases();
  const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto name_like = [&](const std::string& w) {
    return !w.empty() && w.size() <= 4 && letter(w[0]) &&
           std::all_of(w.begin(), w.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (taken[i]) continue;
    // The words that are read: those of the first 80 columns.
    std::string text = lsu::trim(lsu::adjustl(lines[i].substr(0, std::min<std::size_t>(80, lines[i].size()))));
    if (const std::size_t bang = text.find('!'); bang != std::string::npos) text = lsu::trim(text.substr(0, bang));
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // The SFAC number of an atom is a whole number from 1.
    int sfac = 0;
    if (words.size() < 2 || !name_like(words[0]) || !calc_shell::read_int(words[1], sfac) || sfac < 1) continue;
    // Instructions of newer SHELX releases that the reader passes over, and
    // those of the substructure search that files of anomalous data carry
    // (FIND 160, NTRY 250).
    static const std::array<std::string, 9> passed_over = {"BEDE", "LONE", "FIND", "NTRY", "SEED",
                                                           "PLOP", "DSUL", "SKIP", "WEED"};
    const std::string first = lsu::u_case(words[0]);
    if (std::find(passed_over.begin(), passed_over.end(), first) != passed_over.end()) continue;
    if (std::find(keywords.begin(), keywords.end(), first) != keywords.end()) continue;
    if (!std::all_of(words.begin() + 1, words.end(), [](const std::string& w) { return lsu::begins_as_number(w); }))
      continue;
    const std::size_t numbers = words.size() - 1;
    const bool past_80 = lsu::trim(lines[i]).size() > 80;
    write_screen_and_log("");
    write_screen_and_log(" > Error in " + lsu::trim(file_name) + " at line " + std::to_string(i + 1) + ": the atom line of " +
                         words[0] + " gives " + std::to_string(numbers) + (numbers == 1 ? " number" : " numbers") +
                         (past_80 ? " in the 80 columns that SHELX reads" : "") +
                         (numbers < 4 ? ", where an atom takes its SFAC number, x, y and z at least"
                                      : ", where an atom line gives 4 to 7 numbers or 11"));
    return false;
  }
  return true;
}

}  // namespace

int site_multiplicity(const cs::vec3<float>& x) {
  if (cs::current_space_group.Multiplicity == 0) return 0;
  return sym::get_multip_pos(x, cs::current_space_group);
}

void content_from_atoms() {
  for (int i = 1; i <= cs::nb_atoms; ++i) atom_extra(i).mult = site_multiplicity(cs::current_atoms(i).x);
  cs::current_formula.formula_n_elements = 0;
  set_cell_content();
}

float site_occupation_factor(int i) {
  const cs::Atom_Entry& a = cs::current_atoms(i);
  const int M = cs::current_space_group.Multiplicity;
  if (M <= 0) return a.occ;
  return float(sym::get_multip_pos(a.x, cs::current_space_group)) * a.occ / float(M);
}

void get_sfac_index(std::string_view symbol, int& index) {
  // Species are named in any case (SHELX reads "FE" as "Fe").
  const std::string s = lsu::u_case(lsu::trim(symbol));
  for (int i = 1; i <= cs::current_formula.formula_n_elements; ++i) {
    const bool shelx_match = i <= shelx.nb_sfac && lsu::u_case(lsu::trim(shelx.sfac[std::size_t(i - 1)])) == s;
    if (shelx_match || lsu::u_case(lsu::trim(cs::current_formula.formula_element(i))) == s) {
      index = i;
      return;
    }
  }
}

// Stores the atoms of a library list as the current atoms. The library
// record carries the occupancy of the file: the chemical occupancy for a CIF
// (occ_is_chemical), the site occupation factor for SHELX and control files;
// each atom keeps both (Atom_Entry::occ, Atom_Entry::atom_occ_file). The
// displacement values are stored as U whatever form the library holds them in.
// A coordinate that is no number, or is beyond any position of a cell, is
// said, naming the file and the atom, and no atom stored (false).
bool store_atoms(const lsf::Atom_List_Type& atoms, const latx_crystal_metrics::Cell_Type& cell, bool occ_is_chemical,
                 std::string_view file_name) {
  for (int i = 1; i <= atoms.natoms; ++i)
    for (int j = 0; j < 3; ++j) {
      const float x = atoms.atoms(i).x[std::size_t(j)];
      if (std::isfinite(x) && std::abs(x) <= latx_math_general::max_fractional_coordinate) continue;
      write_screen_and_log("");
      write_screen_and_log(" > Atom " + lsu::trim(atoms.atoms(i).label) + " of " + lsu::trim(file_name) + ": its " +
                           "xyz"[j] + " coordinate, " + rf::format_line("(G14.6)", x) + ", is no position of a cell");
      return false;
    }
  const int n = std::min(atoms.natoms, 1000);
  if (atoms.natoms > 1000) write_screen_and_log("  > Only the first 1000 atoms are kept.");
  cs::nb_atoms = n;
  const int M = cs::current_space_group.Multiplicity;
  std::vector<std::string> labels;
  for (int i = 1; i <= n; ++i) labels.push_back(atoms.atoms(i).label);
  const std::vector<std::string> held = calc_shell::held_labels(labels);
  for (int i = 1; i <= n; ++i) {
    const lsf::Atom_Record_Type& a = atoms.atoms(i);
    cs::Atom_Entry& e = cs::current_atoms(i);
    Atom_Extra& x = atom_extra(i);
    e.label = held[std::size_t(i - 1)];
    e.given_label = lsu::trim(a.label);
    e.type = lsu::fit_width(lsu::trim(a.chem_symbol), 4);
    e.x = a.x;
    x.mult = site_multiplicity(a.x);
    if (occ_is_chemical) {
      // The factor takes the multiplicity at the library's own tolerance.
      const int m = M > 0 ? sym::get_multip_pos(a.x, cs::current_space_group) : 0;
      e.occ = a.occ;
      e.atom_occ_file = M > 0 ? float(m) * a.occ / float(M) : a.occ;
    } else {
      e.atom_occ_file = a.occ;
      e.occ = x.mult > 0 && M > 0 ? a.occ * float(M / x.mult) : a.occ;
    }
    const std::string kind = lsu::trim(a.thermal_kind);
    e.adp_type = kind == "aniso" ? "aniso" : "isotr";
    float b;
    if (kind == "aniso") {
      const std::string u_kind = lsu::trim(a.u_kind);
      e.u_ij = u_kind == "beta"   ? latx_crystal_metrics::convert_betas_u(a.u, cell)
               : u_kind == "b_ij" ? latx_crystal_metrics::convert_b_u(a.u)
                                  : a.u;
      // The readers keep the deviations of U as the file gave them (a CIF's
      // B_ij deviations over 8 pi^2), whatever form the values take.
      e.u_ij_esd = a.u_std;
      b = eight_pi2 * latx_crystal_metrics::u_equiv(cell, e.u_ij);
    } else {
      b = a.biso > 0.0f && a.u_eq == 0.0f ? a.biso : eight_pi2 * a.u_eq;
    }
    e.biso = b;
  }
  return true;
}

// The atoms of a CIF or control file stored, or the program stopped.
void store_atoms_or_stop(const lsf::Atom_List_Type& atoms, const latx_crystal_metrics::Cell_Type& cell,
                         bool occ_is_chemical, std::string_view file_name) {
  if (store_atoms(atoms, cell, occ_is_chemical, file_name)) return;
  write_screen_and_log(" > Program will be stopped");
  calc_shell::stop_program(1);
}

// The atom listing of a CIF: label, species, x, y, z, chemical occupancy,
// multiplicity and U11 ... U23 or the equivalent U.
void list_atoms() {
  write_screen_and_log(" ");
  write_screen_and_log("  . ATOM LIST: ");
  write_screen_and_log(" ");
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& e = cs::current_atoms(i);
    const Atom_Extra& x = atom_extra(i);
    std::string line = "  " + std::string(" ") + a6(e.label) + " " + a6(e.type) + "  " +
                       rf::format_line("(4F10.5,I4)", e.x[0], e.x[1], e.x[2], e.occ, x.mult);
    const auto& u = e.u_ij;
    if (is_anisotropic(e)) line += rf::format_line("(6F10.5)", u[0], u[1], u[2], u[3], u[4], u[5]);
    else line += rf::format_line("(F10.5)", e.biso / eight_pi2);
    write_screen_and_log(line);
  }
}

// ------------------------------------------------------------------- CIF

void READ_CIF_INPUT_FILE(std::string_view file_name, std::string_view mode, bool cell_required) {
  const std::string m = lsu::trim(mode);
  trace("READ_CIF_INPUT_FILE (" + m + ")");
  const bool no_out = m == "NO_OUT", cell_only = m == "CELL";
  // Silent without the screen listing, and in a pattern run that keeps no listing.
  const bool listing = !no_out && cs::results_output && !calc_shell::pattern_run_silent();
  auto say = [listing](const std::string& text) {
    if (listing) write_screen_and_log(text);
  };
  lsf::File_List_Type fl;
  read_lines_or_stop(file_name, fl);
  if (!cell_only) calc_cifout::SHELX_input = false;
  const auto lines = lines_of(fl);
  const int n = fl.nlines;

  int nl = 1;
  std::array<float, 6> cell{}, esd{};
  lsf::Read_CIF_Cell(lines, nl, n, cell, &esd);
  CIF_cell_fault = lsf::err_strfiles ? library_message() : std::string();
  // A cell that cannot be used is said before any of the file is listed.
  if (cell_required) stop_unless_CIF_cell_read(file_name);
  nl = 1;
  std::string title;
  lsf::Read_CIF_Title(lines, nl, n, title);
  cs::current_title = lsu::fit_width(title, 80);
  say(" ");
  say("  . TITL: " + lsu::trim(cs::current_title));
  cs::current_cell.par = cell;
  cs::current_cell.esd = esd;
  cs::current_cell.esd_places = {};
  cs::cell_esd_known = true;
  if (no_out) return;
  // A volume kept from an earlier cell would be stale: it is computed anew.
  calc_geometry::volume_calculation("no_out");
  flag("CELL") = true;
  say(" ");
  say(rf::format_line("(A,6F10.4)", "  . CELL: ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]));
  say(rf::format_line("(A,6F10.4)", std::string(10, ' '), esd[0], esd[1], esd[2], esd[3], esd[4], esd[5]));
  if (cell_only) return;

  // Space group: the Hermann-Mauguin item, else the Hall item, else the
  // symbol of the reference setting, else the operators; a name the table
  // does not hold gives way to the next source.
  std::string symbol;
  // The items named in the listing as the file writes them.
  std::string hm_item = "_symmetry_space_group_name_H-M", hall_item = "_symmetry_space_group_name_Hall";
  nl = 1;
  lsf::Read_CIF_HM(lines, nl, n, symbol, &hm_item);
  symbol = cif_symbol_edited(symbol);
  cs::current_space_group = {};
  cs::given_hall_symbol.clear();
  bool from_operators = false;
  const auto built = [] { return !sym::err_symm && cs::current_space_group.Multiplicity > 0; };
  // The group of a symbol read from the item, said; false when it gives none.
  const auto from_symbol = [&](const std::string& text, const std::string& item) {
    if (lsu::is_blank(text)) return false;
    cs::current_space_group = {};
    sym::Set_SpaceGroup(text, cs::current_space_group);
    if (!built()) return false;
    say(" ");
    say("     >> SPACE GROUP extracted from " + item + " CIF field");
    return true;
  };
  from_symbol(symbol, hm_item);
  if (!built()) {
    nl = 1;
    symbol.clear();
    lsf::Read_CIF_Hall(lines, nl, n, symbol, &hall_item);
    // A group of no tabulated setting is named in the listings by the symbol the file gives.
    if (from_symbol(symbol, hall_item) && lsu::is_blank(cs::current_space_group.HM_Symb)) {
      cs::given_hall_symbol = lsu::trim(symbol);
      cs::given_hall_operators.clear();
      for (int k = 1; k <= cs::current_space_group.Multiplicity; ++k)
        cs::given_hall_operators.push_back(lsu::trim(cs::current_space_group.SymopSymb(k)));
    }
  }
  if (!built()) {
    nl = 1;
    symbol.clear();
    lsf::Read_CIF_HM_Ref(lines, nl, n, symbol);
    from_symbol(cif_symbol_edited(symbol), "_space_group_name_H-M_ref");
  }
  if (!built()) {
    // Every operator of the list, repeated ones too: a repeat is one operator, as every reader takes it.
    std::vector<std::string> ops(std::size_t(std::max(n, 1)), std::string(60, ' '));
    int n_ops = 0;
    nl = 1;
    lsf::Read_CIF_Symm(lines, nl, n, n_ops, ops);
    // The operator list is the group's, installed below when the operators
    // form one: those of no group give no list, as an unknown symbol gives none.
    cs::nb_symm_op = cs::nb_group_symm_op = 0;
    cs::current_space_group = {};
    // Operators that do not form a group are completed as every structure-file reader completes them.
    std::vector<std::string> notes;
    lsf::init_err_strfiles();
    if (n_ops > 0 &&
        !lsf::CIF_Operators_Group(std::span<const std::string>(ops.data(), std::size_t(n_ops)), cs::current_space_group,
                                  notes))
      cs::current_space_group = {};
    lsf::init_err_strfiles();
    from_operators = true;
    // Said of the list the file gives, and of a file that gives no symbol
    // either, whose group the operators (none) are the source of.
    if (n_ops > 0 || !has_symbol_item(lines, n)) {
      say("");
      say(cs::current_space_group.SG_Num != 0
              ? "     >> Space group deduced from symmetry operators list !!"
          : built() ? "     >> Space group built from the symmetry operators list (not a tabulated setting)"
                    : "     >> Space group can not be deduced from symmetry operators list !!");
    }
    for (const std::string& note : notes) say(note);
  }
  if (!built()) cs::current_space_group = {};
  // A symbol whose group is not the one of the file's operator loop (an
  // operator list of another origin choice, say) gives way to the operators,
  // as the structure-file library reads the file.
  if (cs::current_space_group.Multiplicity > 0 && !from_operators) {
    std::vector<std::string> ops(std::size_t(std::max(n, 1)), std::string(60, ' '));
    int n_ops = 0;
    nl = 1;
    lsf::Read_CIF_Symm(lines, nl, n, n_ops, ops);
    latx_crystal_metrics::Cell_Type c;
    sym::Space_Group_Type by_operators;
    lsf::Atom_List_Type a;
    lsf::init_err_strfiles();
    if (n_ops > 0) lsf::Read_CIF_Crystal(lines, n, c, by_operators, a);
    const bool read = n_ops > 0 && !lsf::err_strfiles;
    const bool same = read && lsu::trim(by_operators.Hall_Symb) == lsu::trim(cs::current_space_group.Hall_Symb);
    if (read && !same && by_operators.SG_Num != 0) {
      cs::current_space_group = by_operators;
      cs::given_hall_symbol.clear();
      say("");
      say("     >> Space group deduced from symmetry operators list !!");
    }
    // How the operators were taken, when their reading gave the group held.
    if (read && (same || by_operators.SG_Num != 0))
      for (const std::string& note : lsf::CIF_Group_Notes) say(note);
    lsf::init_err_strfiles();
  }
  take_group_symbol(listing);
  if (cs::current_space_group.Multiplicity > 0) calc_calcs::install_current_group_operators();

  std::array<std::string, 15> species;
  int n_species = 0;
  nl = 1;
  lsf::Read_CIF_Formula(lines, nl, n, n_species, species);
  n_species = std::min(n_species, 15);
  // The formula only describes the structure: one that does not read, or
  // names a species that is no element, is passed over with a word and the
  // species come from the atoms.
  calc_elements::fill_element_names_and_weights();
  std::string unknown;
  for (int j = 0; j < n_species && unknown.empty(); ++j) {
    const std::string symbol = lsu::trim(species[std::size_t(j)]);
    if (calc_elements::match_symbol(symbol) == 0) unknown = symbol;
  }
  if (!lsf::CIF_Formula_Fault.empty() || !unknown.empty()) {
    say("");
    say("  > _chemical_formula_sum of " + lsu::trim(file_name) +
        (unknown.empty() ? ", '" + lsf::CIF_Formula_Fault + "', does not read"
                         : " names " + unknown + ", which is no element") +
        ": the species are taken from the atoms");
    n_species = 0;
  }

  lsf::Atom_List_Type atoms;
  int natoms = 0;
  nl = 1;
  lsf::init_err_strfiles();
  lsf::Read_CIF_Atoms(lines, nl, n, natoms, atoms);
  if (lsf::err_strfiles && has_atom_site_loop(lines, n)) {
    write_screen_and_log("  > The atoms of " + lsu::trim(file_name) + " cannot be read:");
    write_screen_and_log(" " + library_message());
    write_screen_and_log(" > Program will be stopped");
    calc_shell::stop_program(1);
  }
  if (lsf::err_strfiles) natoms = 0;
  atoms.natoms = natoms;
  // Atoms without a space group are read on, with the cell; why the file
  // gives no group is said, and what needs one says that it is not known.
  if (natoms > 0 && cs::current_space_group.Multiplicity <= 0) {
    latx_crystal_metrics::Cell_Type c;
    sym::Space_Group_Type g;
    lsf::Atom_List_Type a;
    lsf::init_err_strfiles();
    lsf::Read_CIF_Crystal(lines, n, c, g, a);
    const std::string why =
        lsf::err_strfiles ? lsu::trim(lsu::adjustl(library_message())) : "no symbol or operators give a group";
    write_screen_and_log("");
    write_screen_and_log("  > No space group in " + lsu::trim(file_name) + ": " + why);
    write_screen_and_log("  > The atoms of " + lsu::trim(file_name) +
                         " are read without a space group: what needs one says that it is not known");
  }
  if (natoms == 0) {
    cs::nb_atoms = 0;
    say("");
    say("  > No atoms founded in the CIF file !");
    say("");
  } else {
    latx_crystal_metrics::Cell_Type record;
    latx_crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, record, "A");
    // An atom a little off the site the file gives it is taken on that site, said.
    for (const std::string& note : lsf::Take_CIF_Sites(record, cs::current_space_group, atoms)) say(note);
    store_atoms_or_stop(atoms, record, true, file_name);
    if (listing) list_atoms();
  }
  // The species of the formula (none without one: they then come from the atoms).
  cs::current_formula.formula_n_elements = n_species;
  for (int j = 1; j <= n_species; ++j)
    cs::current_formula.formula_element(j) = lsu::fit_width(species[std::size_t(j - 1)], 6);
  set_cell_content();
}

void stop_unless_CIF_cell_read(std::string_view file_name) {
  if (CIF_cell_fault.empty()) return;
  write_screen_and_log("");
  write_screen_and_log(" > No usable cell in " + lsu::trim(file_name) + ":" + CIF_cell_fault);
  write_screen_and_log(" > Program will be stopped");
  calc_shell::stop_program(1);
}

// ----------------------------------------------------------------- SHELX

std::string shelx_without_comment(std::string line) {
  const std::string text = lsu::adjustl(line);
  const std::string first = lsu::u_case(text.substr(0, text.find(' ')));
  if (first.starts_with('!') || first == "REM" || first == "TITL") return line;
  if (const std::size_t bang = line.find('!'); bang != std::string::npos)
    std::fill(line.begin() + std::ptrdiff_t(bang), line.end(), ' ');
  return line;
}

namespace {

// What say writes, named by the line of the file read rather than by the
// keyword line that reads it.
template <typename Say>
void say_at_line(std::string_view file_name, int line, Say say) {
  const std::string keyword_file = cs::reading_file;
  const int keyword_line = cs::reading_line;
  cs::reading_file = lsu::trim(file_name), cs::reading_line = line;
  say();
  cs::reading_file = keyword_file, cs::reading_line = keyword_line;
}

// The structure of a SHELX file into the current one; false, said, when a
// part of it cannot be taken, the structure then read only in part.
bool read_SHELX_structure(std::string_view file_name, std::string_view mode) {
  const std::string m = lsu::u_case(lsu::trim(mode));
  trace("read_INS_input_file (" + lsu::trim(file_name) + ")");
  const bool listing = m != "NO_OUT";
  lsf::File_List_Type fl;
  read_lines_or_stop(file_name, fl);
  // A tab parts the words of an instruction or atom line as a blank does.
  for (int i = 1; i <= fl.nlines; ++i) {
    std::replace(fl.line(i).begin(), fl.line(i).end(), '\t', ' ');
    fl.line(i) = shelx_without_comment(fl.line(i));
  }
  // The structure ends with HKLF, or before END without it: what a result
  // file writes after them (the remarks of the refinement, its peaks, lone
  // pairs, with or without END) is no instruction and no atom of it.
  int n = fl.nlines;
  for (int i = 1; i <= fl.nlines; ++i) {
    const std::string t = lsu::u_case(lsu::adjustl(fl.line(i)));
    if (t.compare(0, 3, "END") == 0 || t.compare(0, 4, "HKLF") == 0) {
      n = t.compare(0, 4, "HKLF") == 0 ? i : i - 1;
      break;
    }
  }
  if (n == 0) {
    write_screen_and_log(" > No lines could be read. Program will be stopped");
    calc_shell::stop_program(1);
  }
  const auto lines = lines_of(fl).first(std::size_t(n));
  warn_shelx_lines_not_read(lines, file_name);
  if (!shelx_numbers_read(lines, file_name) || !shelx_atom_lines_read(lines, file_name)) return false;
  int nl = 1;
  std::string title;
  lsf::Read_SHELX_Titl(lines, nl, n, title);
  cs::current_title = lsu::fit_width(title, 80);
  nl = 1;
  std::array<float, 6> cell{}, esd{};
  float lambda = 0.0f;
  int z = 0;
  lsf::Read_SHELX_Cell(lines, nl, n, cell, &esd, &lambda, &z);
  const bool finite = std::all_of(cell.begin(), cell.end(), [](float v) { return std::isfinite(v); });
  if (!finite || !(cell[0] > 0.0f && cell[1] > 0.0f && cell[2] > 0.0f)) {
    write_screen_and_log("");
    write_screen_and_log(" > No usable cell in " + lsu::trim(file_name) +
                         ": a CELL instruction of the wavelength and six positive parameters is needed");
    return false;
  }
  if (z == 0) z = 1;
  // The line of the CELL instruction, which gives the wavelength too.
  int cell_line = 0;
  for (std::size_t i = 0; i < lines.size() && cell_line == 0; ++i)
    if (lsu::u_case(lsu::adjustl(lines[i])).starts_with("CELL")) cell_line = int(i + 1);
  // A wavelength that is not above 0 is said and not taken: the cell is.
  const bool wavelength_read = lambda > 0.0f;
  if (!wavelength_read)
    say_at_line(file_name, cell_line, [&] {
      calc_shell::write_read_error_line("CELL", "1 (wavelength)", lsu::trim(rf::free_form(lambda)), calc_shell::not_a_wavelength);
    });
  cs::current_cell.par = cell;
  cs::current_cell.esd = esd;
  cs::current_cell.esd_places = {};
  cs::cell_esd_known = true;
  const std::string lock = wavelength_read ? take_file_wavelength(lambda) : std::string();
  cs::current_z_unit = float(z);
  cs::z_unit_integer = z;
  cs::z_unit_of_structure_held = true;
  cs::z_unit_assumed = false;
  // The structure now comes from a SHELX file: its cell angles go to the CIF
  // results with the three decimals of the file.
  if (m != "CELL") calc_cifout::SHELX_input = true;
  cs::cell_place = lsu::trim(file_name);
  if (cell_line > 0) cs::cell_place += ", line " + std::to_string(cell_line);
  calc_geometry::volume_calculation("no_out");
  flag("CELL") = flag("ZUNIT") = true;
  if (wavelength_read) flag("WAVE") = true;
  if (listing) {
    write_screen_and_log(" ");
    write_screen_and_log("  . TITL: " + lsu::trim(cs::current_title));
    write_screen_and_log(" ");
    std::string values = "  . CELL: ", deviations(10, ' ');
    for (std::size_t i = 0; i < 6; ++i)
      values += calc_shell::fixed_field(cell[i], 10, 4), deviations += calc_shell::fixed_field(esd[i], 10, 4);
    write_screen_and_log(values);
    write_screen_and_log(deviations);
    write_screen_and_log("  . WAVE: " + calc_shell::fixed_field(lambda, 10, 5));
    if (!lock.empty()) write_screen_and_log("  > " + lock);
    // A Z of more digits than the column's three is listed whole.
    write_screen_and_log(rf::format_line_widened("(A,I3)", "  . Z:    ", z));
  }
  if (m == "CELL") return true;

  nl = 1;
  lsf::Read_SHELX_Latt(lines, nl, n, shelx.latt);
  take_shelx_operators(lines, n);
  if (listing) {
    write_screen_and_log(" ");
    write_screen_and_log(rf::format_line("(A,I2,A)", "  . LATT: ", shelx.latt, shelx_lattice_kind(shelx.latt)));
  }
  // The operator texts in their three components: blanks removed, split at the commas.
  const int n_texts = std::min(int(shelx.symm_op.size()), 200);
  std::vector<std::array<std::string, 3>> components(static_cast<std::size_t>(n_texts));
  for (int k = 1; k <= n_texts; ++k) {
    std::string t = lsu::u_case(shelx.symm_op[std::size_t(k - 1)]);
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    const std::size_t first = t.find(','), last = t.rfind(',');
    const std::string parts[3] = {t.substr(0, first), first == last ? "" : t.substr(first + 1, last - first - 1),
                                  last == std::string::npos ? "" : t.substr(last + 1)};
    for (int j = 0; j < 3; ++j) components[std::size_t(k - 1)][std::size_t(j)] = lsu::fit_width(parts[j], 12);
  }
  if (listing && n_texts != 0) {
    write_screen_and_log(" ");
    write_screen_and_log(" . Number of symmetry operations: " + std::to_string(n_texts));
    for (int k = 1; k <= n_texts; ++k) {
      const auto& c = components[std::size_t(k - 1)];
      write_screen_and_log(rf::format_line("(5X,A,I3,4A)", "#", k, ": ", c[0], c[1], c[2]));
    }
  }
  latx_crystal_metrics::Cell_Type record;
  lsf::Atom_List_Type atoms;
  lsf::Read_SHELX_Structure(lines, n, record, cs::current_space_group, atoms);
  if (reader_error_said(file_name)) return false;
  // The line of each atom, for the messages on its values (the peaks read
  // below are read by the same reader).
  const std::vector<int> atom_lines = lsf::Atom_Lines_Read();
  if (listing && !lsf::SHELX_Residue_Notes.empty()) {
    write_screen_and_log("");
    for (const std::string& note : lsf::SHELX_Residue_Notes) write_screen_and_log("   > " + note);
  }
  // The current operator list: the whole group when it is built (a setting
  // outside the table too), else the file's texts (generators only).
  const bool built = cs::current_space_group.Multiplicity > 0;
  if (built) {
    calc_calcs::install_current_group_operators();
  } else {
    cs::nb_symm_op = cs::nb_group_symm_op = n_texts;
    for (int k = 1; k <= n_texts; ++k) cs::symm_op_list(k).text = components[std::size_t(k - 1)];
    cs::symm_op_as_text = true, cs::symm_op_as_matrix = false;
  }
  flag("SYMM") = true;
  const std::string previous_symbol = cs::current_space_group_symbol;
  const bool previous_flag = flag("SPGR");
  if (listing) {
    cs::current_space_group_symbol = lsu::fit_width(lsu::trim(cs::current_space_group.HM_Symb), 20);
    flag("SPGR") = built;
    write_screen_and_log(" ");
    write_screen_and_log(cs::current_space_group.SG_Num != 0 ? "     >> SPACE GROUP : " + lsu::trim(cs::current_space_group_symbol)
                         : built ? std::string("     >> Space group built from the SYMM and LATT lines (not a tabulated setting)")
                                 : std::string("     >> Unknown space group !!"));
  } else {
    cs::current_space_group_symbol =
        built ? lsu::fit_width(lsu::trim(cs::current_space_group.HM_Symb), 20) : previous_symbol;
    flag("SPGR") = previous_flag || built;
  }

  if (!shelx_species_held(lines, file_name)) return false;
  nl = 1;
  std::array<std::string, 15> elements;
  std::array<float, 15> units{};
  lsf::init_err_strfiles();
  lsf::Read_SHELX_Cont(lines, nl, n, shelx.nb_sfac, elements, units);
  if (reader_error_said(file_name)) return false;
  shelx.nb_sfac = std::min(shelx.nb_sfac, 15);
  for (int i = 0; i < shelx.nb_sfac; ++i) shelx.sfac[std::size_t(i)] = elements[std::size_t(i)], shelx.unit[std::size_t(i)] = units[std::size_t(i)];
  if (!shelx_content_taken(lines, file_name)) return false;
  nl = 1;
  lsf::Read_SHELX_FVAR(lines, nl, n, shelx.nb_fvar, shelx.fvar);
  flag("SFAC") = true;
  flag("CHEM") = false;  // the UNIT numbers replace a formula given before
  if (listing) {
    write_screen_and_log("");
    std::string s = "  . SFAC: ", u = "  . UNIT: ";
    for (int i = 0; i < shelx.nb_sfac; ++i) {
      s += "  " + lsu::trim(shelx.sfac[std::size_t(i)]);
      // A count too wide for its six columns takes more, apart from the one before it.
      const std::string count = rf::format_line_apart("(F6.1)", shelx.unit[std::size_t(i)]);
      u += (count.front() == ' ' ? "" : " ") + count;
    }
    write_screen_and_log(s);
    write_screen_and_log(u);
    write_screen_and_log("");
    std::string fvar = " . FVAR: ";
    for (int i = 0; i < shelx.nb_fvar && i < 10; ++i) fvar += " " + rf::free_form(shelx.fvar[std::size_t(i)]);
    write_screen_and_log(fvar);
  }

  if (read_Q_peaks) append_Q_peaks(lines_of(fl).subspan(std::size_t(n)), record, atoms);

  // Atoms: the library's completed atoms carry the decoded site occupation factor.
  std::vector<std::string> labels_read;
  for (int i = 1; i <= atoms.natoms; ++i) labels_read.push_back(lsu::trim(atoms.atoms(i).label));
  if (!listing) {
    // Repeated labels made unique for the callers that address atoms by label.
    for (int i = 1; i <= atoms.natoms; ++i) {
      int k = 0;
      const std::string base = lsu::trim(atoms.atoms(i).label);
      for (int j = i + 1; j <= atoms.natoms; ++j)
        if (lsu::trim(atoms.atoms(j).label) == base && k < 9)
          atoms.atoms(j).label = lsu::fit_width(base + std::to_string(++k), 20);
      if (k > 0) atoms.atoms(i).label = lsu::fit_width(base + "0", 20);
    }
  }
  if (!store_atoms(atoms, record, false, file_name)) return false;
  for (int i = 1; i <= cs::nb_atoms; ++i) cs::current_atoms(i).given_label = labels_read[std::size_t(i - 1)];
  // A site full within the precision of its site occupation factors is full
  // (10.33333 on a site of m/M = 1/3 holds one atom), when the fullest site
  // is: the factors of a SHELX file are the site fractions of the chemical
  // occupancies.
  {
    std::vector<latx_atoms::Site_Occupancy> sites;
    for (int i = 1; i <= cs::nb_atoms; ++i)
      sites.push_back({cs::current_atoms(i).x, cs::current_atoms(i).atom_occ_file, atom_extra(i).mult});
    const latx_atoms::Occupancy_Factor factor = latx_atoms::Fullest_Site_Factor(sites, general_multiplicity());
    if (std::fabs(factor.Q - 1.0f) <= shelx_factor_noise)
      for (const int i : factor.filled) cs::current_atoms(i).occ = factor.chemical[static_cast<std::size_t>(i - 1)];
  }
  // The words of an atom's line and of the lines it continues on (after a
  // "="), each with its line number (from 1): the messages on its values
  // quote the field as written.
  struct Atom_Word {
    std::string text;
    std::size_t line = 0, field = 0;
  };
  const auto atom_words = [&](int atom) {
    std::vector<Atom_Word> words;
    const std::size_t at = std::size_t(atom - 1);
    if (at >= atom_lines.size() || atom_lines[at] < 1) return words;
    for (std::size_t j = std::size_t(atom_lines[at] - 1); j < lines.size(); ++j) {
      std::string text = lines[j];
      if (const std::size_t bang = text.find('!'); bang != std::string::npos) text.erase(bang);
      std::istringstream in(text);
      bool more = false;
      std::size_t field = 0;
      for (std::string w; in >> w;) {
        more = w == "=" || w.ends_with('=');
        if (w.ends_with('=')) w.pop_back();
        if (!w.empty()) words.push_back({w, j + 1, ++field});
      }
      if (!more) break;
    }
    return words;
  };
  const auto refuse_atom = [&](int i, std::size_t word, const char* name, const std::string& what) {
    const std::string label = lsu::trim(atoms.atoms(i).label);
    const std::vector<Atom_Word> words = atom_words(i);
    std::string place = lsu::trim(file_name);
    if (word < words.size())
      place += ", line " + std::to_string(words[word].line) + ", field " + std::to_string(words[word].field) + " (" +
               name + "): \"" + words[word].text + "\"";
    write_screen_and_log("");
    write_screen_and_log(" > Atom " + label + " of " + place + ": " + what);
    return false;
  };
  std::string species;
  for (int k = 0; k < shelx.nb_sfac; ++k) species += (k > 0 ? ", " : "") + lsu::trim(shelx.sfac[std::size_t(k)]);
  for (int i = 1; i <= cs::nb_atoms && i <= atoms.natoms; ++i) {
    const cs::Atom_Entry& e = cs::current_atoms(i);
    // The SFAC number of an atom of the file names a species of its SFAC lines.
    if (std::size_t(i) <= atom_lines.size() && lsu::is_blank(atoms.atoms(i).chem_symbol))
      return refuse_atom(i, 1, "SFAC number",
                         "it names none of the " + std::to_string(shelx.nb_sfac) + " species of the SFAC line" +
                             (species.empty() ? std::string() : " (" + species + ")"));
    // An occupancy of -10 or less, a U11, U22 or U33 of a B of -10 A2 or
    // less, or a U whose B no float holds, is none of an atom; a large one
    // is taken (the structure files widen their columns for it).
    for (const float v : {e.atom_occ_file, e.occ})
      if (!(v > -10.0f)) return refuse_atom(i, 5, "sof", "its occupancy is -10 or less, no value of an atom");
    if (!is_anisotropic(e)) continue;
    // U11, U22, U33, U12, U13, U23 as held, the words of U11 ... U12 in the file's order.
    static const char* const u_names[6] = {"U11", "U22", "U33", "U12", "U13", "U23"};
    static const std::size_t u_words[6] = {6, 7, 8, 11, 10, 9};
    for (std::size_t k = 0; k < 6; ++k) {
      const float b = eight_pi2 * e.u_ij[k];
      if (!std::isfinite(b))
        return refuse_atom(i, u_words[k], u_names[k], "its B, 8 pi^2 U, is beyond the range of a real");
      if (k < 3 && !(b > -10.0f))
        return refuse_atom(i, u_words[k], u_names[k], "it is the size of a B of -10 A2 or less");
    }
    if (!std::isfinite(atoms.atoms(i).u_eq)) return refuse_atom(i, 99, "", "its Ueq is beyond the range of a real");
  }
  // A Uiso of -0.5 to -5 that the reading leaves as it stands is a riding
  // code with no atom to ride on: no U of the atom, whose B is then 1.
  const auto rides_on_none = [&](int i) {
    const float u = atoms.atoms(i).u_eq;
    return !is_anisotropic(cs::current_atoms(i)) && u <= -0.5f && u >= -5.0f;
  };
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const float ueq = atoms.atoms(i).u_eq;
    float b = eight_pi2 * ueq;
    // A Uiso of a B of -10 A2 or less, or of one that no float holds, is no
    // displacement of an atom (a riding code is a factor of another atom's
    // U); a large one is taken and said.
    if (!is_anisotropic(cs::current_atoms(i)) && !rides_on_none(i) && !(b > -10.0f && std::isfinite(b))) {
      write_screen_and_log("");
      write_screen_and_log(" > Atom " + lsu::trim(atoms.atoms(i).label) + " of " + lsu::trim(file_name) + ": its U, " +
                           lsu::trim(lsu::adjustl(rf::format_line("(G14.6)", ueq))) + " A2, " +
                           (b > 0.0f ? "gives a B beyond the range of a real" : "is a B of -10 A2 or less"));
      return false;
    }
    if (b >= calc_shell::large_biso)
      write_screen_and_log(" > Atom " + lsu::trim(atoms.atoms(i).label) + " of " + lsu::trim(file_name) + ": its B, " +
                           lsu::trim(lsu::adjustl(calc_shell::fixed_field(b, 12, 5))) + " A2, is unusually large");
    const std::string atom = " > Atom " + lsu::trim(atoms.atoms(i).label) + " of " + lsu::trim(file_name) +
                             ": its Uiso, " + lsu::trim(lsu::adjustl(rf::format_line("(F10.5)", ueq)));
    if (rides_on_none(i)) {
      b = 1.0f;
      write_screen_and_log(atom + ", is a riding code (a multiple of the Ueq of the nearest atom before it that is " +
                           "not hydrogen), and no such atom with a Ueq above 0 comes before it: its B is taken as " +
                           lsu::trim(lsu::adjustl(rf::format_line("(F10.5)", b))) + " A2");
    } else if (!is_anisotropic(cs::current_atoms(i)) && b < 0.0f) {
      // A negative Uiso (a refinement gone astray) is no displacement an atom
      // has: its B is taken as 1 A2, said, which the files written from it carry.
      b = 1.0f;
      write_screen_and_log(atom + " A2, is negative, no displacement of an atom: its B is taken as " +
                           lsu::trim(lsu::adjustl(rf::format_line("(F10.5)", b))) + " A2");
    }
    if (!is_anisotropic(cs::current_atoms(i))) cs::current_atoms(i).biso = b;
  }
  write_screen_and_log("");
  // The Ueq listed is the file's; that of a riding code with no atom to ride
  // on is the one of the B taken.
  const auto ueq_of = [&](int i) {
    return cs::nb_atoms == atoms.natoms && !rides_on_none(i) ? atoms.atoms(i).u_eq : cs::current_atoms(i).biso / eight_pi2;
  };
  if (listing) {
    // Number, label, species, x, y, z, site occupation factor, Ueq,
    // multiplicity, chemical occupancy and U11 ... U23 (zero for an isotropic atom).
    for (int i = 1; i <= cs::nb_atoms; ++i) {
      const cs::Atom_Entry& e = cs::current_atoms(i);
      const std::array<float, 6> u = is_anisotropic(e) ? e.u_ij : std::array<float, 6>{};
      write_screen_and_log("  " + rf::format_line("(I3)", i) + " " + lsu::fit_width(e.label, 4) + " " +
                           lsu::fit_width(e.type, 4) +
                           rf::format_line_apart("(5F10.5,I4,F10.5,6F10.5)", e.x[0], e.x[1], e.x[2],
                                                 e.atom_occ_file, ueq_of(i), atom_extra(i).mult, e.occ, u[0], u[1],
                                                 u[2], u[3], u[4], u[5]));
    }
  }

  cs::current_formula.formula_n_elements = shelx.nb_sfac;
  for (int i = 1; i <= shelx.nb_sfac; ++i) {
    cs::current_formula.formula_element(i) = lsu::fit_width(shelx.sfac[std::size_t(i - 1)], 6);
    cs::current_formula.cell_content(i) = shelx.unit[std::size_t(i - 1)];
  }
  // The formula, weight and density of the species and their UNIT numbers.
  calc_geometry::atomic_identification();
  calc_shell::build_formula_string();
  calc_geometry::molecular_weight();
  calc_geometry::density_calculation();
  flag("CONT") = true;

  // The calculator's own SIZE keyword may stand anywhere in a SHELX file,
  // after HKLF and END too.
  const auto whole_file = lines_of(fl);
  for (std::size_t i = 0; i < whole_file.size(); ++i) {
    const std::string t = lsu::adjustl(whole_file[i]);
    if (lsu::u_case(t.substr(0, std::min<std::size_t>(4, t.size()))) != "SIZE") continue;
    std::array<float, 3> size{};
    std::istringstream words(t.substr(4));
    std::string w;
    int field = 0;
    bool positive = true;
    for (int f = 1; f <= 3 && field == 0; ++f) {
      if (!(words >> w) || !calc_shell::read_real(w, size[std::size_t(f - 1)])) field = f;
      else if (!(size[std::size_t(f - 1)] > 0.0f)) field = f, positive = false;
    }
    if (field != 0) {
      // The line of the file that gives no size, and its field.
      const std::string why = positive ? "" : calc_shell::not_a_dimension;
      say_at_line(file_name, int(i + 1), [&] {
        if (words) calc_shell::write_read_error_line("SIZE", std::to_string(field), w, why);
        else calc_shell::write_read_error_line("SIZE", "", lsu::trim(t), "gives fewer than the three dimensions of a crystal");
      });
      break;
    }
    cs::current_crystal_size = size;
    calc_geometry::get_crystal_size_min_max();
    calc_geometry::crystal_volume_calculation("out");
    flag("SIZE") = true;
  }
  return true;
}

}  // namespace

std::string shelx_lattice_kind(int latt) {
  static const char* const labels[8] = {"", "", "I centred)", "Rhomb. Hex)", "F centred)", "A centred)", "B centred)",
                                        "C centred)"};
  const int kind = std::abs(latt);
  const std::string centric = latt > 0 ? "centric" : "acentric";
  return " (" + centric + (kind == 1 ? std::string(" )") : " / " + std::string(kind <= 7 ? labels[kind] : ""));
}

bool read_INS_input_file(std::string_view file_name, std::string_view mode) {
  // A file that cannot be read whole is not taken in part: the structure
  // held before it stays, or none, said, and the request is refused.
  const Structure_Snapshot before = current_structure();
  const Shelx_Block shelx_before = shelx;
  const bool shelx_input_before = calc_cifout::SHELX_input;
  if (read_SHELX_structure(file_name, mode)) return true;
  restore_structure(before);
  shelx = shelx_before;
  calc_cifout::SHELX_input = shelx_input_before;
  // The READ_INS line took the cell as known before its file was read.
  const auto& p = cs::current_cell.par;
  if (!(p[0] > 0.0f && p[1] > 0.0f && p[2] > 0.0f)) flag("CELL") = false;
  if (flag("CELL")) calc_geometry::volume_calculation("no_out");
  const std::string name = lsu::trim(file_name);
  calc_shell::refuse_request(holds_a_structure(current_structure()) ? "  > " + name + " is not read: the structure is the one held before it"
                                                       : "  > " + name + " is not read: no structure is held");
  return false;
}

void read_INS_SHELX_lines(std::string_view file_name) {
  trace("read_INS_SHELX_lines");
  shelx.nb_lines = 0;
  shelx.lines.fill(std::string(80, ' '));
  std::ifstream in{std::string(lsu::trim(file_name))};
  bool continued = false;  // the line before, kept, ends with "="
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = lsu::u_case(lsu::adjustl(line.substr(0, std::min<std::size_t>(256, line.size()))));
    const std::string key = t.substr(0, std::min<std::size_t>(4, t.size()));
    // A line that begins with a blank continues the instruction before it
    // when that one ends with "=", and is kept so, indented; after another
    // it is no instruction to SHELX (the file name and program lines that
    // follow TITL in a result file), and is not kept.
    const bool indented = !lsu::is_blank(line) && (line[0] == ' ' || line[0] == '\t');
    if (indented && !continued) continue;
    if (indented) t = " " + t;
    continued = false;
    if (!indented && key == "FVAR") break;
    if (!indented && (key == "TITL" || key == "CELL" || key == "LATT" || key == "SYMM" || key == "SFAC" || key == "UNIT"))
      continue;
    if (shelx.nb_lines >= 100) {
      write_screen_and_log("  > Only the first 100 instruction lines are kept.");
      break;
    }
    continued = lsu::trim(t).ends_with("=");
    shelx.lines[std::size_t(shelx.nb_lines++)] = lsu::fit_width(t, 80);
  }
}

// ----------------------------------------------------------- control file

bool read_PCR_input_file(std::string_view file_name) {
  trace("read_PCR_input_file");
  const std::string name = lsu::trim(file_name);
  lsf::File_List_Type fl;
  lsf::init_err_strfiles();
  lsf::Read_File_Lines(name, fl);
  if (fl.nlines <= 0) {
    const bool opens = std::ifstream(name).is_open();
    calc_shell::refuse_request("  > " + name + (opens ? " holds no lines" : " can not be opened for reading") +
                               ": no structure is read from it");
    return false;
  }
  const auto lines = lines_of(fl);
  const std::string first = lsu::u_case(lsu::adjustl(fl.line(1)));
  if (first.compare(0, 4, "COMM") == 0) {
    cs::current_title = lsu::fit_width(first.size() > 4 ? first.substr(4) : "", 80);
    write_screen_and_log("");
    write_screen_and_log("  . TITL: " + lsu::trim(cs::current_title));
  } else {
    cs::current_title = std::string(80, ' ');
  }
  // A control file gives no Z: that of the structure read before is not this one's.
  drop_z_of_previous_file();
  for (int i = 1; i < fl.nlines; ++i) {
    if (lsu::l_case(fl.line(i)).find("! lambda1") == std::string::npos) continue;
    std::istringstream in(fl.line(i + 1));
    std::string w;
    float v = 0.0f;
    std::string lock;
    if (in >> w && calc_shell::read_real(w, v)) lock = take_file_wavelength(v);
    flag("WAVE") = true;
    write_screen_and_log(rf::format_line("(A,F10.5)", "  > WAVE: ", calc_cifout::data_wavelength()));
    if (!lock.empty()) write_screen_and_log("  > " + lock);
    break;
  }
  latx_crystal_metrics::Cell_Type record;
  sym::Space_Group_Type spg;
  lsf::Atom_List_Type atoms;
  lsf::Read_PCR_Phase(lines, fl.nlines, record, spg, atoms);
  if (lsf::err_strfiles) {
    // no structure to hand on: a file of no cell or group is not written
    write_screen_and_log("  > " + lsu::trim(lsf::err_strfiles_mess));
    write_screen_and_log("  > No structure read from " + lsu::trim(file_name));
    write_screen_and_log(" > Program will be stopped");
    calc_shell::stop_program(1);
  }
  // The atoms as the file writes them, listed before the space group: label
  // and species of each atom line the library read (the species with its
  // charge, PB+2, which the bond valences need: the library keeps the
  // element alone), x, y, z, B and Occ.
  std::vector<std::string> species_written(std::size_t(std::max(atoms.natoms, 0)));
  const std::vector<int>& atom_lines = lsf::Atom_Lines_Read();
  for (int k = 1; k <= atoms.natoms && std::size_t(k) <= atom_lines.size(); ++k) {
    const int at = atom_lines[std::size_t(k - 1)];
    if (at < 1 || at > int(lines.size())) continue;
    std::istringstream in(lsu::adjustl(lines[std::size_t(at - 1)]));
    std::string label;
    in >> label >> species_written[std::size_t(k - 1)];
    const lsf::Atom_Record_Type& a = atoms.atoms(k);
    write_screen_and_log("  > ATOM: " + a6(label) + a6(species_written[std::size_t(k - 1)]) +
                         rf::format_line("(5(1X,F8.5))", a.x[0], a.x[1], a.x[2], a.biso, a.occ));
  }
  cs::current_space_group = spg;
  cs::current_space_group_symbol = lsu::fit_width(lsu::trim(spg.HM_Symb), 20);
  // A group of operator lines is listed under the symbol the file gives it
  // in the phase read, the first (a later phase's symbol is not its own).
  std::string listed_symbol = cs::current_space_group_symbol;
  int phase_heads = 0;
  if (spg.SG_Num == 0)
    for (const std::string& l : lines) {
      if (l.find("Data for PHASE") != std::string::npos && ++phase_heads == 2) break;
      if (const auto at = l.find("<--Space group symbol"); at != std::string::npos) {
        if (!lsu::is_blank(l.substr(0, at))) listed_symbol = lsu::trim(l.substr(0, at));
        break;
      }
    }
  write_screen_and_log("  > Space group : " + lsu::trim(listed_symbol));
  // A group of the control file's operator lines outside the table is held as it is, as from a CIF.
  flag("SPGR") = spg.Multiplicity > 0;
  if (spg.Multiplicity > 0) calc_calcs::install_current_group_operators();
  for (int i = 0; i < 3; ++i) {
    cs::current_cell.par[std::size_t(i)] = record.lengths[i];
    cs::current_cell.par[std::size_t(i + 3)] = record.angles[i];
  }
  // A control file gives no deviations of its cell: those of the structure read before are not its own.
  cs::current_cell.esd = {};
  cs::current_cell.esd_places = {};
  cs::cell_esd_known = false;
  flag("CELL") = true;
  calc_geometry::volume_calculation("no_out");
  // The Biso of an atom with betas acts beside them, as the refinement takes
  // them: its displacement is the sum of the two.
  lsf::Pcr_Displacements_Summed(record, atoms);
  store_atoms_or_stop(atoms, record, false, file_name);
  // The species as written where it names the element the library read (not
  // a magnetic form factor, MCO2 for Co).
  for (int k = 1; k <= cs::nb_atoms && std::size_t(k) <= species_written.size(); ++k) {
    const std::string& written = species_written[std::size_t(k - 1)];
    const std::string element = lsu::u_case(lsu::trim(atoms.atoms(k).chem_symbol));
    if (!element.empty() && lsu::u_case(written).starts_with(element) &&
        (written.size() == element.size() || !std::isalpha(static_cast<unsigned char>(written[element.size()]))))
      cs::current_atoms(k).type = lsu::fit_width(written, 4);
  }
  // The fullest site is taken as full (the atoms at one position summed): it
  // sets the scale of the chemical occupancies, whatever the order of the atoms.
  const int M = general_multiplicity();
  std::vector<latx_atoms::Site_Occupancy> sites;
  for (int i = 1; i <= cs::nb_atoms; ++i)
    sites.push_back({cs::current_atoms(i).x, cs::current_atoms(i).atom_occ_file, atom_extra(i).mult});
  if (const latx_atoms::Occupancy_Factor factor = latx_atoms::Fullest_Site_Factor(sites, M);
      !factor.site.empty() && std::isfinite(factor.Q)) {
    const float scale = 1.0f / factor.Q;
    for (int i = 1; i <= cs::nb_atoms; ++i)
      if (atom_extra(i).mult > 0) cs::current_atoms(i).occ = cs::current_atoms(i).atom_occ_file * scale * float(M / atom_extra(i).mult);
    // a site full within the precision of its occupancies full
    for (const int i : factor.filled) cs::current_atoms(i).occ = factor.chemical[static_cast<std::size_t>(i - 1)];
    // a factor other than 1 said with its site
    std::vector<std::string> labels;
    for (int i = 1; i <= cs::nb_atoms; ++i) labels.push_back(cs::current_atoms(i).given_label);
    if (const std::string note = lsf::Occupancy_Factor_Note(factor, labels); !note.empty())
      write_screen_and_log("  > " + note.substr(4));
  }
  cs::current_formula.formula_n_elements = 0;
  set_cell_content();
  const auto& p = cs::current_cell.par;
  write_screen_and_log(rf::format_line("(A,6F10.4)", "  > CELL PARAMETERS: ", p[0], p[1], p[2], p[3], p[4], p[5]));
  return true;
}

}  // namespace calc_io
