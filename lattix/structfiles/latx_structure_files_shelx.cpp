// SHELX instruction and result files: the item readers (CELL and ZERR, SFAC
// and UNIT, FVAR, LATT, SYMM, TITL), the atom lines with their parameter
// codes, the structure reader, and the instruction-file writer.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
namespace cm = latx_crystal_metrics;
using detail::blanks;
using detail::columns;
using detail::set_error;

namespace {

constexpr int element_table_size = 15;

// The instructions of the file format: a line that begins with one of them is
// never an atom line, whatever numbers follow.
constexpr std::array<std::string_view, 88> instructions{
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BIND", "BLOC", "BOND", "BUMP", "CELL", "CGLS", "CHIV",
    "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "EADP", "EGEN", "END",  "EQIV", "ESEL", "EXTI",
    "EXYZ", "FEND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF", "HOPE", "HTAB", "INIT", "ISOR",
    "L.S.", "LATT", "LAUE", "LIST", "MERG", "MOLE", "MORE", "MOVE", "MPLA", "NCSY", "NEUT", "OMIT", "PART", "PATT",
    "PLAN", "PRIG", "PSEE", "REM",  "RESI", "RIGU", "RTAB", "SADI", "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC",
    "STIR", "SUMP", "SWAT", "SYMM", "TEMP", "TEXP", "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "WGHT",
    "WIGL", "WPDB", "XNPD", "ZERR"};

// The first line of n_ini..n_end whose first word is the instruction, in any
// case; 0 when there is none. An instruction is the first word of its line:
// the word inside a title or a remark ("TITL unit cell of NaCl", "REM CELL
// from the powder data") is none.
int instruction_line(std::span<const std::string> lines, int n_ini, int n_end, std::string_view key) {
  const std::string wanted = lsu::u_case(key);
  for (int i = std::max(n_ini, 1); i <= detail::window_end(lines, n_end); ++i) {
    const std::string line = lsu::adjustl(lines[static_cast<std::size_t>(i - 1)]);
    if (lsu::u_case(line.substr(0, line.find_first_of(" \t"))) == wanted) return i;
  }
  return 0;
}

// The text after the instruction on its first line of the window, n_ini
// moved to that line; blank without one.
void instruction_text(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view key,
                      std::string& rest) {
  const int line = instruction_line(lines, n_ini, n_end, key);
  int first = line;
  lsu::read_key_strval(lines, first, line, key, rest);
  if (line > 0) n_ini = line;
}

// The numbers after an instruction (at most N).
template <std::size_t N>
struct Key_Numbers {
  std::array<float, N> reals{};
  std::array<int, N> ints{};
  int count = 0;
};

// The numbers after the instruction on its first line of the window, n_ini
// moved to that line when they read; `rest` receives the lower-cased rest of
// the line.
template <std::size_t N>
Key_Numbers<N> key_numbers(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view key,
                           std::string* rest = nullptr) {
  Key_Numbers<N> v;
  const int line = instruction_line(lines, n_ini, n_end, key);
  int first = line;
  lsu::read_key_value(lines, first, line, key, v.reals, v.ints, v.count, std::nullopt, rest);
  if (line > 0 && !lsu::err_string) n_ini = line;
  return v;
}

// The width of the lines of the list (256 for an empty list).
int line_width(std::span<const std::string> lines) {
  return lines.empty() ? 256 : static_cast<int>(lines[0].size());
}

// True when getnum reads exactly one number from the word and it is finite.
bool single_number(std::string_view word, float& value) {
  std::array<float, 2> reals{};
  std::array<int, 2> ints{};
  int n = 0;
  lsu::getnum(word, reals, ints, n);
  value = reals[0];
  return n == 1 && std::isfinite(value);
}

// The occupancy of an atom line as read: a fixed one, 10 + the occupancy,
// is the occupancy that its decimals after the 10 give (10.33333 as
// 0.33333, where a single-precision 10.33333 less 10 is 0.3333302), so that
// the factor of the occupancies knows the precision it is typed to; any
// other code as it reads, for its free variable.
float occupancy_read(const std::string& word, float code) {
  double typed = 0.0;
  if (code > 10.0f && code < 20.0f && runtime_format::read_list(word, typed) == runtime_iostat::iostat_ok &&
      typed > 10.0 && typed < 20.0)
    return static_cast<float>(typed - 10.0);
  return code;
}

// The words of the instruction or atom that starts on line i: that line and,
// while a line ends in the continuation mark "=", the line after it, each
// taken as its first 80 characters, the marks left out. A comment ("!", REM)
// or a title is one line whatever it ends with. next receives the line after
// the last one used; complete is false when the last line used ends in "="
// (the window ends first).
std::vector<std::string> logical_words(std::span<const std::string> lines, int i, int last, int& next,
                                       bool& complete) {
  std::vector<std::string> words;
  complete = false;
  for (next = i; next <= last && !complete;) {
    std::string text = lsu::trim(lsu::adjustl(columns(lines[static_cast<std::size_t>(next - 1)], 1, 80)));
    ++next;
    const std::string first_word = lsu::u_case(text.substr(0, text.find(' ')));
    const bool one_line = words.empty() && (first_word.starts_with('!') || first_word == "REM" || first_word == "TITL");
    complete = one_line || !text.ends_with('=');
    if (!complete) text.pop_back();
    std::vector<std::string> piece(static_cast<std::size_t>(lsu::len_trim(text) / 2 + 1), blanks(80));
    int n = 0;
    lsu::getword(text, piece, n);
    for (int k = 0; k < n; ++k) words.push_back(lsu::trim(piece[static_cast<std::size_t>(k)]));
  }
  return words;
}

bool is_instruction(std::string_view word) {
  return std::find(instructions.begin(), instructions.end(), lsu::u_case(word)) != instructions.end();
}

// A difference-density peak of a result file: a label of "Q" and a digit.
bool is_peak(std::string_view label) {
  return label.size() >= 2 && (label[0] == 'Q' || label[0] == 'q') && label[1] >= '0' && label[1] <= '9';
}

// One atom from the words of an atom line, its continuation lines joined:
// name sfac x y z [occupancy [U [peak height]]] or name sfac x y z occupancy
// U11 U22 U33 U23 U13 U12; false when the words are not an atom line (a
// SHELX atom name begins with a letter: a line of numbers is none).
// A line whose SFAC number or coordinates read as numbers is an atom line:
// another of its numbers that does not read is then its fault, named in
// `fault`, and not a sign that the line is no atom.
bool shelx_atom(const std::vector<std::string>& words, std::span<const std::string> elements, Atom_Record_Type& a,
                std::string& fault) {
  const int nw = static_cast<int>(words.size());
  const int last_numeric = nw == 5 ? 5 : nw == 6 ? 6 : (nw == 7 || nw == 8) ? 7 : nw == 12 ? 12 : 0;
  std::array<float, 12> v{};
  if (last_numeric == 0 || !std::isalpha(static_cast<unsigned char>(words[0][0]))) return false;
  bool coordinates = true;
  for (int k = 3; k <= 5; ++k)
    coordinates = single_number(words[static_cast<std::size_t>(k - 1)], v[static_cast<std::size_t>(k - 1)]) && coordinates;
  if (!coordinates && !single_number(words[1], v[1])) return false;
  for (int k = 2; k <= last_numeric; ++k)
    if (!single_number(words[static_cast<std::size_t>(k - 1)], v[static_cast<std::size_t>(k - 1)])) {
      fault = "Atom " + words[0] + ": field " + std::to_string(k) + " (" + (k == 2 ? "SFAC number" : "a number") +
              ") cannot be read: '" + words[static_cast<std::size_t>(k - 1)] + "'";
      return false;
    }
  a = Atom_Record_Type{};
  a.label = lsu::fit_width(columns(words[0], 1, 4), 20);
  const float sfac = v[1];  // compared as a real: a huge number converts to no int
  if (sfac >= 1.0f && sfac < static_cast<float>(elements.size()) + 1.0f) {
    const std::string& e = elements[static_cast<std::size_t>(sfac) - 1];
    a.chem_symbol = lsu::u_case(columns(e, 1, 1)) + lsu::l_case(columns(e, 2, 2));
    a.scat_symbol = lsu::fit_width(a.chem_symbol, 4);
  }
  a.x = {v[2], v[3], v[4]};
  if (nw >= 6) a.occ = occupancy_read(words[5], v[5]);
  if (nw == 7 || nw == 8) a.u_eq = v[6];
  if (nw == 12) {
    a.u = {v[6], v[7], v[8], v[11], v[10], v[9]};
    a.thermal_kind = "aniso";
  }
  a.u_kind = "u_ij";
  return true;
}

// The number k of the free variable an occupancy code o refers to (|o| = 10 k
// + p with 0 < p < 10 and k >= 2); 0 for a fixed or a free value.
int free_variable_of(float o) {
  const float m = std::abs(o);
  if (!(m > 20.0f)) return 0;
  const float k = std::floor(m / 10.0f);
  return m > 10.0f * k && k < 2.0e9f ? static_cast<int>(k) : 0;
}

// The number of a RESI instruction's residue (RESI class number, or RESI
// number class: the word that is a whole number); 0 without one.
int residue_number(const std::vector<std::string>& words) {
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t k = 1; k < words.size(); ++k)
    if (const std::string& w = words[k]; !w.empty() && w.size() <= 9 && std::all_of(w.begin(), w.end(), digit))
      return std::stoi(w);
  return 0;
}

// Atoms of residues that share a name (O1 of residue 1 and O1 of residue 2)
// are told apart as SHELX tells them, by the name and the residue number
// (O1_1, O1_2), each rename said in SHELX_Residue_Notes; an atom outside any
// residue keeps its name.
void name_residue_atoms_apart(std::vector<Atom_Record_Type>& atoms, const std::vector<int>& residues) {
  std::map<std::string, std::set<int>> residues_of_name;
  for (std::size_t k = 0; k < atoms.size(); ++k) residues_of_name[lsu::u_case(lsu::trim(atoms[k].label))].insert(residues[k]);
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    const std::string name = lsu::trim(atoms[k].label);
    if (residues[k] == 0 || residues_of_name[lsu::u_case(name)].size() < 2) continue;
    atoms[k].label = lsu::fit_width(name + "_" + std::to_string(residues[k]), 20);
    SHELX_Residue_Notes.push_back("Atom " + name + " of residue " + std::to_string(residues[k]) + " is " +
                                  lsu::trim(atoms[k].label) + ": atoms of more than one residue are named " + name);
  }
}

// The occupancy of a SHELX occupancy code: fixed (10 + o) or tied to free
// variable k, which the caller has checked is given.
float decode_occupancy(float o, std::span<const float> fvar) {
  const float m = std::abs(o);
  if (const int k = free_variable_of(o); k > 0) {
    const float fv = fvar[static_cast<std::size_t>(k - 1)];
    return o > 0.0f ? fv * (m - 10.0f * k) : (1.0f - fv) * (m - 10.0f * k);
  }
  return o > 10.0f ? o - 10.0f : o;
}

// Coordinates, occupancies and displacement values of the parameter codes;
// false, with the error state set and the atom's line (of lines, one to
// each atom) named, for an occupancy tied to a free variable that the file
// does not give.
bool decode_atoms(int n_fvar, std::span<const float> fvar, const Cell_Type& cell, std::vector<Atom_Record_Type>& atoms,
                  std::span<const int> lines) {
  const int nf = std::min(n_fvar, static_cast<int>(fvar.size()));
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    Atom_Record_Type& a = atoms[i];
    const std::string line = i < lines.size() ? ", line " + std::to_string(lines[i]) : std::string();
    for (float& x : a.x)
      if (x >= 10.0f) x -= 10.0f;
    if (!std::all_of(a.x.begin(), a.x.end(), detail::coordinate_taken))
      return detail::failure(" => A coordinate of atom " + lsu::trim(a.label) + " is beyond +-1000" + line);
    if (const int k = free_variable_of(a.occ); k > nf)
      return detail::failure(" => The occupancy of atom " + lsu::trim(a.label) + " refers to free variable " +
                             runtime_format::free_form(k) + ", but the file gives " + runtime_format::free_form(nf) + line);
    a.occ = decode_occupancy(a.occ, fvar);
    if (a.thermal_kind == "aniso") {
      a.u_eq = cm::u_equiv(cell, a.u);
      a.biso = detail::eight_pi2 * a.u_eq;
      continue;
    }
    const float m = std::abs(a.u_eq);
    if (a.u_eq >= 0.0f || m < 0.5f || m > 5.0f) continue;
    // A riding atom takes m times the U of the atom it rides on: its
    // equivalent U, or its own U when it is isotropic (the U_ij of an
    // isotropic atom are zero, which gave the rider a U of 0).
    for (std::size_t j = i; j-- > 0;) {
      if (atoms[j].chem_symbol == "H " || atoms[j].chem_symbol == "h ") continue;
      const float parent = atoms[j].thermal_kind == "aniso" ? cm::u_equiv(cell, atoms[j].u) : atoms[j].u_eq;
      if (parent > 0.0f) {
        a.u_eq = m * parent;
        a.biso = detail::eight_pi2 * a.u_eq;
      }
      break;
    }
  }
  return true;
}

// Every free variable of the FVAR lines of the window, in order (an FVAR line
// may go on in continuation lines, and further FVAR lines add to the list);
// first receives the first FVAR line, and is left as it was without one.
std::vector<float> free_variables(std::span<const std::string> lines, int& first, int last) {
  std::vector<float> values;
  bool found = false;
  for (int i = std::max(first, 1); i <= detail::window_end(lines, last);) {
    int next = i + 1;
    bool complete = false;
    const std::vector<std::string> words = logical_words(lines, i, detail::window_end(lines, last), next, complete);
    if (!words.empty() && lsu::u_case(words[0]) == "FVAR") {
      if (!found) first = i;
      found = true;
      float v = 0.0f;
      for (std::size_t k = 1; k < words.size() && single_number(words[k], v); ++k) values.push_back(v);
    }
    i = next;
  }
  return values;
}

// The generators of a SHELX file: SYMM texts, the inversion when latt >= 1, the centring of |latt|.
std::vector<std::string> shelx_generators(std::span<const std::string> symm, int n_symm, int latt) {
  std::vector<std::string> gen(symm.begin(), symm.begin() + std::min<std::size_t>(n_symm, symm.size()));
  if (latt >= 1) gen.push_back("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2: gen.push_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3: gen.insert(gen.end(), {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"}); break;
    case 4: gen.insert(gen.end(), {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"}); break;
    case 5: gen.push_back("X,Y+1/2,Z+1/2"); break;
    case 6: gen.push_back("X+1/2,Y,Z+1/2"); break;
    case 7: gen.push_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  if (gen.size() > detail::max_operators) gen.resize(detail::max_operators);
  for (std::string& g : gen) g = lsu::fit_width(g, 60);
  return gen;
}

// Multiplicities, B values and betas of the atoms read.
void complete_atoms(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms) {
  for (int i = 1; i <= atoms.natoms; ++i) {
    Atom_Record_Type& a = atoms.atoms(i);
    a.site_mult = sym::get_multip_pos(a.x, spg);
    if (a.thermal_kind == "aniso") {
      a.u_eq = cm::u_equiv(cell, a.u);
      if (a.u_kind == "u_ij") a.u = cm::convert_u_betas(a.u, cell);
      if (a.u_kind == "b_ij") a.u = cm::convert_b_betas(a.u, cell);
      a.u_kind = "beta";
    }
    a.biso = detail::eight_pi2 * a.u_eq;
  }
}

}  // namespace

void Read_SHELX_Cell(std::span<const std::string> lines, int& n_ini, int n_end, std::array<float, 6>& cell,
                     std::array<float, 6>* cell_std, float* lambda, int* z) {
  cell.fill(0.0f);
  if (cell_std) cell_std->fill(0.0f);
  if (lambda) *lambda = 0.0f;
  if (z) *z = 0;
  const auto c = key_numbers<10>(lines, n_ini, n_end, "CELL");
  if (c.count == 7) {
    if (lambda) *lambda = c.reals[0];
    std::copy_n(c.reals.begin() + 1, 6, cell.begin());
  }
  const auto e = key_numbers<10>(lines, n_ini, n_end, "ZERR");
  if (e.count != 7) return;
  if (z) *z = detail::count_of(e.reals[0]);
  if (cell_std) std::copy_n(e.reals.begin() + 1, 6, cell_std->begin());
}

namespace {

// The element symbols of the text after SFAC: its words, or, when the second
// word is a number (an element given with its form-factor coefficients,
// "SFAC C 2.31 20.84 ..."), the first word alone.
std::vector<std::string> sfac_symbols(const std::string& rest, std::size_t capacity, int width) {
  std::vector<std::string> words(std::max<std::size_t>(capacity, 2), blanks(width));
  int n = 0;
  lsu::getword(rest, words, n);
  float value = 0.0f;
  if (n >= 2 && single_number(lsu::trim(words[1]), value)) n = 1;
  words.resize(static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(capacity))));
  return words;
}

}  // namespace

// The elements follow the order of every SFAC line of the window: one line of
// symbols, several such lines, or one line per element with its coefficients
// (only the first SFAC line was read, so that the atoms of the elements of the
// later lines got no symbol, or a coefficient for one).
void Read_SHELX_Cont(std::span<const std::string> lines, int& n_ini, int n_end, int& n_elem,
                     std::span<std::string> elements, std::span<float> units) {
  n_elem = 0;
  for (std::string& e : elements) lsu::set_text(e, "");
  std::fill(units.begin(), units.end(), 0.0f);
  std::string rest;
  instruction_text(lines, n_ini, n_end, "SFAC", rest);
  if (!lsu::is_blank(rest)) {
    const int width = line_width(lines);
    std::vector<std::string> symbols = sfac_symbols(rest, elements.size(), width);
    const int last = std::min(n_end, static_cast<int>(lines.size()));
    for (int i = n_ini + 1; i <= last && symbols.size() < elements.size(); ++i) {
      const std::string line = lsu::adjustl(lines[static_cast<std::size_t>(i - 1)]);
      if (lsu::u_case(line.substr(0, 5)) != "SFAC ") continue;
      for (std::string& w : sfac_symbols(line.substr(5), elements.size() - symbols.size(), width))
        symbols.push_back(std::move(w));
    }
    n_elem = static_cast<int>(symbols.size());
    for (int k = 0; k < n_elem; ++k) lsu::set_text(elements[static_cast<std::size_t>(k)], symbols[static_cast<std::size_t>(k)]);
  }
  if (units.empty()) return;
  lsu::init_err_string();
  std::string rest_of_unit(line_width(lines), ' ');
  const Key_Numbers<15> u = key_numbers<15>(lines, n_ini, n_end, "UNIT", &rest_of_unit);
  // The numbers end at a note ("! the contents"), a word that begins as no
  // number does; one that begins as a number but does not read is the fault.
  if (lsu::err_string) {
    std::istringstream words(rest_of_unit);
    std::string word;
    for (int k = 0; k <= u.count && words >> word;) ++k;
    if (!lsu::begins_as_number(word)) lsu::init_err_string();
  }
  if (lsu::err_string) {
    const int line = instruction_line(lines, n_ini, n_end, "UNIT");
    return set_error(" => The UNIT line " + runtime_format::free_form(line) + " cannot be read: " +
                     lsu::trim(lsu::err_string_mess));
  }
  if (u.count >= 1) std::copy_n(u.reals.begin(), std::min<std::size_t>(units.size(), 15), units.begin());
}

// Values beyond the caller's array are not counted: n_fvar never exceeds its size.
void Read_SHELX_FVAR(std::span<const std::string> lines, int& n_ini, int n_end, int& n_fvar,
                     std::span<float> fvar) {
  n_fvar = 1;
  std::fill(fvar.begin(), fvar.end(), 1.0f);
  const std::vector<float> v = free_variables(lines, n_ini, n_end);
  if (v.empty()) return;
  std::fill(fvar.begin(), fvar.end(), 0.0f);
  n_fvar = static_cast<int>(std::min(v.size(), fvar.size()));
  std::copy_n(v.begin(), n_fvar, fvar.begin());
}

void Read_SHELX_Latt(std::span<const std::string> lines, int& n_ini, int n_end, int& latt) {
  latt = 1;
  const auto v = key_numbers<2>(lines, n_ini, n_end, "LATT");
  if (v.count == 1) latt = v.ints[0];
}

void Read_SHELX_Symm(std::span<const std::string> lines, int& n_ini, int n_end, int& n_ops,
                     std::span<std::string> ops) {
  n_ops = 0;
  for (std::string& op : ops) lsu::set_text(op, "");
  for (;;) {
    std::string text;
    int first = n_ini;
    instruction_text(lines, first, n_end, "SYMM", text);
    if (lsu::is_blank(text)) break;
    if (static_cast<std::size_t>(n_ops) < ops.size()) lsu::set_text(ops[static_cast<std::size_t>(n_ops)], columns(text, 1, 80));
    ++n_ops;
    n_ini = first + 1;
  }
  if (n_ops == 0) n_ini = 1;
}

void Read_SHELX_Titl(std::span<const std::string> lines, int& n_ini, int n_end, std::string& title) {
  instruction_text(lines, n_ini, n_end, "TITL", title);
}

// Comment lines ("!") are passed over; an instruction line, a peak, or an
// atom whose continuation the window cuts off is no atom; HKLF and END end
// the atoms of the structure.
void Read_SHELX_Atoms(std::span<const std::string> lines, int n_ini, int n_end, int n_fvar,
                      std::span<const float> fvar, std::span<const std::string> elements, const Cell_Type& cell,
                      Atom_List_Type& atoms) {
  init_err_strfiles();
  atoms = Atom_List_Type{};
  SHELX_Residue_Notes.clear();
  std::vector<Atom_Record_Type> read;
  std::vector<int> residues;  // the residue number of each atom read, 0 outside any
  int residue = 0;
  detail::atom_lines.clear();
  const int last = detail::window_end(lines, n_end);
  for (int i = std::max(n_ini, 1); i <= last;) {
    const std::string text = lsu::adjustl(columns(lines[static_cast<std::size_t>(i - 1)], 1, 80));
    if (lsu::is_blank(text) || text.starts_with('!')) {
      ++i;
      continue;
    }
    bool complete = false;
    const int start = i;
    const std::vector<std::string> words = logical_words(lines, i, last, i, complete);
    // A line of marks only (a lone quote, a continuation mark) holds no word.
    if (words.empty()) continue;
    const std::string name = lsu::u_case(words[0]);
    if (name == "HKLF" || name == "END") break;
    if (name == "RESI") residue = residue_number(words);
    Atom_Record_Type a;
    std::string fault;
    if (complete && !is_instruction(name) && !is_peak(words[0]) && shelx_atom(words, elements, a, fault)) {
      read.push_back(a);
      residues.push_back(residue);
      detail::atom_lines.push_back(start);
    }
    if (!fault.empty()) return set_error(fault + ", line " + std::to_string(start));
  }
  name_residue_atoms_apart(read, residues);
  if (!decode_atoms(n_fvar, fvar, cell, read, detail::atom_lines)) return;
  latx_atoms::Allocate_Atom_List(static_cast<int>(read.size()), atoms);
  for (int k = 1; k <= atoms.natoms; ++k) atoms.atoms(k) = read[static_cast<std::size_t>(k - 1)];
}

void Read_SHELX_Structure(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                          Atom_List_Type& atoms, std::optional<std::string_view> frame_code) {
  init_err_strfiles();
  atoms = Atom_List_Type{};
  spg = Space_Group_Type{};
  cfl_occupancy_notes.clear();
  cfl_occupancy_refusal.clear();
  detail::atom_lines.clear();
  const std::span<const std::string> list = lines.first(static_cast<std::size_t>(std::clamp(nlines, 0, static_cast<int>(lines.size()))));
  const int last = static_cast<int>(list.size());
  int first = 1;
  std::array<float, 6> c{};
  std::array<float, 6> s{};
  Read_SHELX_Cell(list, first, last, c, &s);
  if (const std::string fault = cm::cell_fault({c[0], c[1], c[2]}, {c[3], c[4], c[5]}); !fault.empty())
    return set_error(" => No usable cell: " +
                     (std::all_of(c.begin(), c.end(), [](float v) { return v == 0.0f; })
                          ? std::string("a CELL instruction of the wavelength and six parameters is needed")
                          : fault));
  cm::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, frame_code.value_or("A"),
                       vec3<float>{s[0], s[1], s[2]}, vec3<float>{s[3], s[4], s[5]});
  int latt = 1;
  Read_SHELX_Latt(list, first, last, latt);
  auto symm = sym::blank_texts(detail::max_operators, 60);
  int n_symm = 0;
  Read_SHELX_Symm(list, first, last, n_symm, std::span<std::string>(symm.data(), symm.size()));
  const std::vector<std::string> gen = shelx_generators(std::span<const std::string>(symm.data(), symm.size()), n_symm, latt);
  sym::Set_SpaceGroup(" ", spg, std::span<const std::string>(gen), static_cast<int>(gen.size()), "gen");
  if (sym::err_symm || spg.Multiplicity == 0)
    return set_error(" => The SYMM and LATT instructions give no space group: " + lsu::trim(sym::err_symm_mess));
  if (const std::string fault = detail::lattice_translation_fault(
          spg, std::span<const std::string>(symm.data(), static_cast<std::size_t>(std::clamp(n_symm, 0, detail::max_operators))));
      !fault.empty())
    return set_error(" => " + fault);

  std::array<std::string, element_table_size> elements;
  int n_elem = 0;
  Read_SHELX_Cont(list, first, last, n_elem, elements);
  std::vector<float> fvar = free_variables(list, first, last);
  if (fvar.empty()) fvar = {1.0f};
  Read_SHELX_Atoms(list, first, last, static_cast<int>(fvar.size()), fvar, elements, cell, atoms);
  if (err_strfiles) return;
  complete_atoms(cell, spg, atoms);
  detail::check_occupancies(spg, atoms, Occupancy_Form::site_fraction);
}

std::vector<bool> SHELX_Lines_Read(std::span<const std::string> lines) {
  std::vector<bool> taken(lines.size(), false);
  const int last = static_cast<int>(lines.size());
  const std::array<std::string, 1> no_elements{};
  for (int i = 1; i <= last;) {
    int next = i + 1;
    bool complete = false;
    const std::vector<std::string> words = logical_words(lines, i, last, next, complete);
    Atom_Record_Type a;
    std::string fault;
    const bool read = next > i + 1 || !complete ||
                      (!words.empty() && (words[0].starts_with('!') || is_instruction(words[0]) ||
                                          is_peak(words[0]) || shelx_atom(words, no_elements, a, fault) ||
                                          !fault.empty()));
    for (int k = i; k < next; ++k) taken[static_cast<std::size_t>(k - 1)] = read;
    i = next;
  }
  return taken;
}

namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_letter_or_digit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A SHELX atom name: one to four letters and digits, a letter first (SHELX
// reads a longer word as a name and a number, and "_" or "$" after a name
// as a residue or an operator).
bool is_shelx_name(const std::string& label) {
  return !label.empty() && label.size() <= 4 && is_letter(label[0]) &&
         std::all_of(label.begin(), label.end(), is_letter_or_digit);
}

}  // namespace

std::vector<std::string> SHELX_Atom_Names(std::span<const std::string> labels, std::span<const std::string> elements) {
  std::vector<std::string> names(labels.size());
  std::set<std::string> taken;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string label = lsu::trim(labels[i]);
    if (!is_shelx_name(label) || taken.contains(lsu::u_case(label))) continue;
    names[i] = label;
    taken.insert(lsu::u_case(label));
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    std::string& name = names[i];
    if (!name.empty()) continue;
    std::string kept;
    for (char c : lsu::trim(labels[i]))
      if (is_letter_or_digit(c)) kept += c;
    if (kept.empty() || !is_letter(kept[0])) {
      std::string element;
      if (i < elements.size())
        for (char c : elements[i])
          if (is_letter(c)) element += c;
      kept = (element.empty() ? std::string("X") : element) + kept;
    }
    name = detail::free_label(kept, 4, taken);
  }
  return names;
}

namespace {

// The values in the fields of "(Fw.d)" one after the other, each set off
// from the one before by a blank: a value that fills its field (an angle of
// 120 degrees in F7.3) or would not fit it is written after a blank, in the
// columns it needs.
std::string spaced_fields(std::span<const float> values, int w, int d) {
  std::string text;
  for (const float v : values) {
    const std::string field = runtime_format::format_line("(F" + std::to_string(w) + "." + std::to_string(d) + ")", v);
    text += field.front() == ' ' && field.find('*') == std::string::npos
                ? field
                : " " + lsu::trim(lsu::adjustl(runtime_format::format_line("(F60." + std::to_string(d) + ")", v)));
  }
  return text;
}

}  // namespace

// A file that cannot be opened or written whole is not left in place (the
// error state says why): the file is closed here, where the run time commits
// what was written or, after a write the system refused, nothing.
void Write_SHELX_Ins(std::string_view file_name, int job, std::string_view title, float lambda, int z,
                     const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms) {
  const int unit = detail::open_writer_unit(file_name);
  if (unit < 0) return;
  detail::put(unit, "TITL " + lsu::trim(title));
  // (a,f8.5,3f9.4,3f7.3) and (a,i3,5x,3f8.4,3f7.3), a blank before every number
  const float wavelength[] = {lambda};
  detail::put(unit, "CELL " + spaced_fields(wavelength, 8, 5) + spaced_fields(cell.lengths, 9, 4) +
                        spaced_fields(cell.angles, 7, 3));
  detail::put(unit, runtime_format::format_line("(a,i3)", "ZERR ", z) + "     " + spaced_fields(cell.lengths_std, 8, 4) +
                        spaced_fields(cell.angles_std, 7, 3));
  if (spg.Centre_Kind == 0) {
    detail::put(unit, " ERROR: Origin not at -1 ");
    detail::close_writer_unit(unit, file_name);
    return;
  }
  // The group's own centring: one SHELX has no number for (R on reverse
  // axes) is LATT 1 with the centred operators among the SYMM lines.
  namespace sym = latx_crystallographic_symmetry;
  runtime_io::write_formatted(unit, "(a,i2)", "LATT ", sym::shelx_lattice_number(spg));
  for (const std::string& text : sym::shelx_symm_operators(spg))
    detail::put(unit, "SYMM " + lsu::u_case(lsu::fit_width(text, 50)));
  detail::put(unit, "SFAC ");
  detail::put(unit, "UNIT ");
  if (job == 0) detail::put(unit, "PATT ");
  if (job == 1) detail::put(unit, "TREF ");
  if (job == 2) {
    for (const char* line : {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2"}) detail::put(unit, line);
    // one SHELX name to each atom, as SHELX reads them
    std::vector<std::string> labels, elements;
    for (int i = 1; i <= atoms.natoms; ++i) {
      labels.push_back(atoms.atoms(i).label);
      elements.push_back(atoms.atoms(i).chem_symbol);
    }
    const std::vector<std::string> names = SHELX_Atom_Names(labels, elements);
    for (int i = 1; i <= atoms.natoms; ++i) {
      const Atom_Record_Type& a = atoms.atoms(i);
      runtime_io::write_formatted(unit, "(a4,i3,4f11.5)", lsu::fit_width(names[static_cast<std::size_t>(i - 1)], 4), 0, a.x,
                                  a.occ + 10.0f);
    }
  }
  detail::put(unit, "HKLF 4");
  detail::put(unit, "END ");
  detail::close_writer_unit(unit, file_name);
}

}  // namespace latx_structure_files
