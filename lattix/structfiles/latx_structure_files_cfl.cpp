// CFL keyword files: the item readers (cell, atoms with their anisotropic
// lines, space-group text, transformation, wavelengths, sin(theta)/lambda
// range) and the crystal reader that completes the atoms of one phase.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
namespace cm = latx_crystal_metrics;
using detail::blanks;
using detail::columns;
using detail::set_error;

namespace {

Atom_Record_Type scratch_atom;  // each atom line is parsed into it before it is stored

// The line with its tabs made blanks: a tab is white space, as a blank is.
std::string blanked(std::string_view line) {
  std::string text(line);
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

// The line from its first character that is not white space: the keywords
// that stand first on their lines (ATOM, its anisotropic lines, GEN, SYMM)
// may follow blanks or tabs.
std::string keyword_line(std::string_view line) { return lsu::adjustl(blanked(line)); }

// The one-line list that the keyword readers search for a value list.
std::array<std::string, 1> keyed_line(std::string_view key, std::string_view rest) {
  return {lsu::fit_width(std::string(key) + " " + lsu::trim(rest), 132)};
}

// The value words of an item line: the words up to the first that begins
// with a character no number begins with ("! the cell", "sulphur"), which
// ends the values as the text after it is no number; a word that begins as a
// number but does not read whole, or a NaN or an infinity, stays, to be
// refused by the readers.
std::string values_part(std::string_view text) {
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p == text.size()) break;
    std::size_t e = p;
    while (e < text.size() && text[e] != ' ') ++e;
    std::string head = lsu::l_case(std::string(text.substr(p, std::min<std::size_t>(e - p, 3))));
    const bool not_finite = head == "nan" || head == "inf";  // refused by the readers as values
    if (!not_finite && std::string_view("0123456789+-.").find(text[p]) == std::string_view::npos)
      return std::string(text.substr(0, p));
    p = e;
  }
  return std::string(text);
}

// An item line with its keyword (the first word) and its value words.
std::string keyword_and_values(std::string_view text) {
  const std::string line = blanked(text);
  std::size_t p = 0;
  while (p < line.size() && line[p] == ' ') ++p;
  while (p < line.size() && line[p] != ' ') ++p;
  return std::string(line.substr(0, p)) + values_part(line.substr(p));
}

// The lines that the keyword readers search for a keyword: a keyword is the
// first word of its line (its first word begins with it, in any case, after
// leading blanks), so that a title that holds the letters inside a word, as
// "a supercell test" holds "cell", is no keyword line. The window holds the
// first such line of n_first..n_last that is not blank and does not begin
// with "!" or the comment character, and is empty when none is there.
struct Keyword_Window {
  int first = 1;
  int last = 0;
};

Keyword_Window keyword_window(std::span<const std::string> lines, int n_first, int n_last, std::string_view key,
                              char comment = '!') {
  for (int i = std::max(n_first, 1); i <= detail::window_end(lines, n_last); ++i) {
    const std::string line = keyword_line(lines[static_cast<std::size_t>(i - 1)]);
    if (lsu::is_blank(line) || line[0] == '!' || line[0] == comment) continue;
    if (lsu::l_case(line.substr(0, line.find(' '))).starts_with(key)) return {i, i};
  }
  return {};
}

// The first four characters of a line after its leading white space, upper-cased.
std::string key4(std::string_view line) { return lsu::u_case(columns(keyword_line(line), 1, 4)); }

// The digit at position pos (from 1) of s read with the edit (i1); false when it does not read.
bool digit_at(std::string_view s, int pos, float& value) {
  int d = 0;
  if (runtime_format::read_formatted(columns(s, pos, pos), "(i1)", d) != 0) return false;
  value = static_cast<float>(d);
  return true;
}

// The charge written in a species text: "Fe3+", "O2-", "Cl-1", "Fe+3".
float charge_of_species(std::string_view s) {
  const auto from_sign = [&](int p) {
    float q = 0.0f;
    if (p == 2 && digit_at(s, 3, q)) return q;
    if (p == 3 && (digit_at(s, 2, q) || digit_at(s, 4, q))) return q;
    if (p == 4 && digit_at(s, 3, q)) return q;
    return 0.0f;
  };
  if (const int p = lsu::text_index(s, "+"); p > 0) return from_sign(p);
  // a sign without a digit is no charge (and no -0 written back)
  if (const int p = lsu::text_index(s, "-"); p > 0) return 0.0f - from_sign(p);
  return 0.0f;
}

// The chemical symbol of a species: first letter upper case, a second one lower case.
std::string chemical_symbol(std::string_view s) {
  std::string symbol = lsu::u_case(columns(s, 1, 1));
  const std::string second = columns(s, 2, 2);
  if (std::string_view("0123456789+-").find(second[0]) == std::string_view::npos) symbol += lsu::l_case(second);
  return lsu::fit_width(symbol, 2);
}

// The kind of an anisotropic line, or blank when the line is none.
std::string aniso_kind_of(std::string_view line) {
  const std::string key = key4(line);
  if (key == "U_IJ") return "u_ij";
  if (key == "B_IJ") return "b_ij";
  if (key == "BETA") return "beta";
  return "";
}

// The lines of n_first..n_last whose first characters, lower-cased, are key.
int count_keyed(std::span<const std::string> lines, int n_first, int n_last, std::string_view key) {
  int n = 0;
  const int width = static_cast<int>(key.size());
  for (int i = std::max(n_first, 1); i <= detail::window_end(lines, n_last); ++i)
    if (lsu::l_case(columns(keyword_line(lines[i - 1]), 1, width)) == key) ++n;
  return n;
}

// The texts (from column `from`, lower-cased, 40 characters) of the lines beginning with key.
std::vector<std::string> keyed_texts(std::span<const std::string> lines, int n_first, int n_last,
                                     std::string_view key, int from) {
  std::vector<std::string> texts;
  const int width = static_cast<int>(key.size());
  for (int i = std::max(n_first, 1); i <= detail::window_end(lines, n_last); ++i) {
    const std::string line = keyword_line(lines[i - 1]);
    if (lsu::l_case(columns(line, 1, width)) == key && texts.size() < detail::max_operators)
      texts.push_back(lsu::l_case(columns(line, from, from + 39)));
  }
  return texts;
}

// The group of the SPGR or SPACEG text (a Hermann-Mauguin symbol compact or
// spaced, a Hall symbol or a number), else of the GEN or SYMM lines; false,
// with the error state set, when none is given or the group cannot be built.
bool read_group(std::span<const std::string> lines, int n_first, int n_last, Space_Group_Type& spg) {
  std::string text;
  Keyword_Window w = keyword_window(lines, n_first, n_last, "spgr");
  lsu::read_key_strval(lines, w.first, w.last, "spgr", text);
  if (lsu::is_blank(text)) {
    w = keyword_window(lines, n_first, n_last, "spaceg");
    lsu::read_key_strval(lines, w.first, w.last, "spaceg", text);
  }
  if (!lsu::is_blank(text)) return detail::build_group(detail::group_text(columns(text, 1, 20)), spg);
  const bool generators = count_keyed(lines, n_first, n_last, "gen") >= 1;
  const std::vector<std::string> ops = generators ? keyed_texts(lines, n_first, n_last, "gen", 5)
                                                  : keyed_texts(lines, n_first, n_last, "symm", 6);
  if (ops.empty()) return detail::failure(" Problems reading the Space Group symbol/number");
  sym::Set_SpaceGroup(" ", spg, std::span<const std::string>(ops), static_cast<int>(ops.size()),
                      generators ? "gen" : "fix");
  if (!sym::err_symm && spg.Multiplicity > 0) {
    const std::string fault = detail::lattice_translation_fault(spg, ops);
    return fault.empty() || detail::failure(" => " + fault);
  }
  return detail::failure(" => The space group of the " + std::string(generators ? "GEN" : "SYMM") +
                         " lines cannot be built: " + lsu::trim(sym::err_symm_mess));
}

// True when the six cell parameters make a cell (cell_fault).
bool sound_cell(std::span<const float> cell) {
  return cm::cell_fault({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}).empty();
}

// The first of the value words of an item line that does not read as a
// finite number (alone, with or without its deviation where `deviations`,
// else a plain number), as "field x: 'abc'"; the names of the fields in
// order, words past them by number.
std::string bad_value_field(std::string_view values, std::span<const char* const> names, int first_field,
                            bool deviations = true) {
  std::string work(values);
  for (int k = 0;; ++k) {
    work = lsu::adjustl(work);
    if (lsu::is_blank(work)) return {};
    std::string word(work.size(), ' ');
    int length = 0;
    lsu::cutst(work, nullptr, &word, &length);
    word.resize(static_cast<std::size_t>(length));
    std::array<float, 1> v{}, sigma{};
    std::array<int, 1> integer{};
    int n = 0;
    if (deviations)
      lsu::getnum_std(word, v, sigma, n);
    else
      lsu::getnum(word, v, integer, n);
    if (n == 1 && !lsu::err_string && std::isfinite(v[0]) && std::isfinite(sigma[0])) continue;
    const std::string name = static_cast<std::size_t>(k) < names.size()
                                 ? std::string(names[static_cast<std::size_t>(k)])
                                 : runtime_format::free_form(first_field + k);
    return "field " + name + ": '" + word + "'";
  }
}

constexpr std::array<const char*, 7> atom_fields{"x", "y", "z", "Biso", "Occ", "spin", "charge"};

// The first n blank-separated words of a text, one blank apart.
std::string first_words(std::string_view text, int n) {
  std::istringstream in{std::string(text)};
  std::string words, word;
  for (int k = 0; k < n && in >> word; ++k) words += (k == 0 ? "" : " ") + word;
  return words;
}
constexpr std::array<const char*, 6> aniso_fields{"U11", "U22", "U33", "U12", "U13", "U23"};
constexpr std::array<const char*, 6> cell_fields{"a", "b", "c", "alpha", "beta", "gamma"};

// A cell is read into one value more than it has, so that a seventh number is seen.
using Cell_Values = std::array<float, 7>;

// Why the values of a CELL line (the words after its keyword) make no cell:
// the first word that does not read whole as a number (with its deviation
// where `deviations`), a count of numbers other than six, or six numbers
// that make no cell (`read`, the values the reader took); empty when they
// are a cell.
std::string cell_values_fault(std::string_view values, bool deviations, const Cell_Values& read) {
  if (std::string field = bad_value_field(values, cell_fields, 2, deviations); !field.empty()) return field;
  std::string work = lsu::adjustl(values);
  int n = 0;
  for (; !lsu::is_blank(work); work = lsu::adjustl(work), ++n) lsu::cutst(work);
  if (n != 6) return runtime_format::free_form(n) + " numbers where a cell has six";
  return cm::cell_fault({read[0], read[1], read[2]}, {read[3], read[4], read[5]});
}

// The message of a CELL line that gives no cell: the reader's own message,
// then the line of the window and what is wrong with its values (the
// message alone when the window holds no CELL line).
std::string bad_cell(std::span<const std::string> lines, const Keyword_Window& w, bool deviations,
                     const Cell_Values& read) {
  const std::string message = " Bad Cell Parameters...";
  if (w.last < w.first) return message;
  std::string values = keyword_line(lines[static_cast<std::size_t>(w.first - 1)]);
  lsu::cutst(values);
  return message + " line " + runtime_format::free_form(w.first) + ": " + cell_values_fault(values, deviations, read);
}

// True when the reader took six numbers, and only six, that make a cell.
bool cell_taken(int n, const Cell_Values& values) {
  return n == 6 && !lsu::err_string && sound_cell(std::span<const float>(values).first(6));
}

// Ends a scan of ATOM lines at one that cannot be read: the reader's message
// with the number of the line.
void stop_at_line(int i) {
  set_error(lsu::trim(err_strfiles_mess) + ", line " + runtime_format::free_form(i));
}

// The label word of an ATOM line, whole.
std::string label_word(std::string_view line) {
  std::string rest = blanked(line), word;
  lsu::cutst(rest);
  lsu::cutst(rest, nullptr, &word);
  return lsu::trim(word);
}

// The labels of the atoms read, each as long as its record holds (width
// characters), kept apart where two labels longer than that begin alike:
// two atoms are never read as one.
template <typename Label>
void keep_labels_apart(const std::vector<std::string>& words, int width, Label label) {
  if (std::none_of(words.begin(), words.end(), [&](const std::string& w) { return static_cast<int>(w.size()) > width; }))
    return;
  const std::vector<std::string> kept = Labels_Unique_At_Width(words, width);
  for (std::size_t k = 0; k < kept.size(); ++k) label(static_cast<int>(k)) = lsu::fit_width(kept[k], static_cast<std::size_t>(width));
}

// Site multiplicity, occupancy of a site given without one, and betas of anisotropic atoms.
void complete_atoms(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms) {
  const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
  for (int i = 1; i <= atoms.natoms; ++i) {
    Atom_Record_Type& a = atoms.atoms(i);
    a.site_mult = sym::get_multip_pos(a.x, spg);
    // an occupancy of 0 (or none) stands for the whole site; a negative one is kept for the checks
    if (std::fabs(a.occ) < 1.0e-5f) a.occ = static_cast<float>(a.site_mult) / general;
    if (a.thermal_kind != "aniso") continue;
    if (a.u_kind == "u_ij") a.u = cm::convert_u_betas(a.u, cell);
    if (a.u_kind == "b_ij") a.u = cm::convert_b_betas(a.u, cell);
    a.u_kind = "beta";
  }
}

}  // namespace

void Read_CFL_Cell_Line(std::string& line, std::array<float, 6>& cell) {
  init_err_strfiles();
  line = blanked(line);
  std::string word;
  lsu::cutst(line, nullptr, &word);
  if (lsu::u_case(columns(word, 1, 4)) != "CELL") return set_error(" Error reading the CELL keyword");
  Cell_Values values{};
  std::array<int, 7> ints{};
  int n = 0;
  lsu::getnum(values_part(line), values, ints, n);
  if (!cell_taken(n, values))
    return set_error(" Error reading the Cell Parameters: " + cell_values_fault(line, false, values));
  std::copy_n(values.begin(), 6, cell.begin());
}

void Read_CFL_Atom_Line(std::string& line, Atom_Record_Type& atom) {
  init_err_strfiles();
  latx_atoms::Init_Atom_Record(atom);
  line = blanked(line);
  // The information text follows the "#" and the one blank that the writer
  // puts after it: a file read and written again keeps its text as it was.
  if (const int p = lsu::text_index(line, "#"); p > 0) {
    const int first = static_cast<int>(line.size()) > p && line[static_cast<std::size_t>(p)] == ' ' ? p + 2 : p + 1;
    atom.info = columns(line, first, first + 39);
  }
  std::string word;
  lsu::cutst(line, nullptr, &word);
  if (lsu::u_case(columns(word, 1, 4)) != "ATOM") return set_error(" Error reading the ATOM keyword");
  lsu::cutst(line, nullptr, &word);
  atom.label = lsu::fit_width(lsu::trim(word), 20);
  lsu::cutst(line, nullptr, &word);
  const std::string species = columns(word, 1, 5);
  atom.chem_symbol = chemical_symbol(species);
  atom.scat_symbol = columns(species, 1, 4);

  // The numbers stand before the "#" of the information text; each must read as a finite number.
  const int hash = lsu::text_index(line, "#");
  const std::string all = hash > 0 ? line.substr(0, static_cast<std::size_t>(hash - 1)) : line;
  // x, y, z, Biso, Occ, spin and charge are the seven words after the
  // species: one there that does not read is refused, named, not taken as
  // the start of a note (which follows them, or a "!").
  if (const std::string field =
          bad_value_field(first_words(all.substr(0, all.find('!')), static_cast<int>(atom_fields.size())), atom_fields, 4);
      !field.empty())
    return set_error("Error reading parameters of atom:" + lsu::trim(atom.label) + ", " + field);
  const auto list = keyed_line("atm", values_part(all));
  std::array<float, 10> values{};
  std::array<float, 10> sigmas{};
  int n = 0;
  int first = 1;
  lsu::read_key_valuestd(list, first, 1, "atm", values, sigmas, n);
  const bool finite = std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }) &&
                      std::all_of(sigmas.begin(), sigmas.end(), [](float v) { return std::isfinite(v); });
  const bool unread = n < 1 || lsu::err_string || !finite;
  if (unread || n < 3) {
    // the fault is named from the whole line, the words after the values too
    const std::string field = bad_value_field(lsu::trim(all), atom_fields, 4);
    if (unread || !field.empty())
      return set_error("Error reading parameters of atom:" + lsu::trim(atom.label) + (field.empty() ? "" : ", " + field));
  }
  if (n < 3) return set_error("Error reading Coordinates of atom:" + atom.label);
  if (!std::all_of(values.begin(), values.begin() + 3, detail::coordinate_taken))
    return set_error("Error reading Coordinates of atom:" + lsu::trim(atom.label) + " (beyond +-1000)");
  for (int k = 0; k < 3; ++k) {
    atom.x[k] = values[k];
    atom.x_std[k] = sigmas[k];
  }
  if (n >= 4) {
    atom.biso = values[3];
    atom.biso_std = sigmas[3];
  }
  if (n >= 5) {
    atom.occ = values[4];
    atom.occ_std = sigmas[4];
  }
  if (n >= 6) atom.moment = values[5];
  if (n >= 7) atom.charge = values[6];
  if (std::abs(atom.charge) < 1.0e-5f) atom.charge = charge_of_species(species);
}

void Read_CFL_Aniso_Line(std::string& line, Atom_Record_Type& atom, std::string_view kind) {
  init_err_strfiles();
  line = blanked(line);
  atom.u_kind = lsu::fit_width(kind, 4);
  lsu::cutst(line);
  const auto list = keyed_line("Uval", values_part(line));
  const std::string all = lsu::trim(line);
  std::array<float, 6> values{};
  std::array<float, 6> sigmas{};
  int n = 0;
  int first = 1;
  lsu::read_key_valuestd(list, first, 1, "Uval", values, sigmas, n);
  const bool finite = std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
  if (n != 6 || !finite) {
    const std::string field = bad_value_field(all, aniso_fields, 2);
    return set_error("  Error reading the anisotropic thermal parameters of atom:" + lsu::trim(atom.label) +
                     (field.empty() ? "" : ", " + field));
  }
  atom.u = values;
  atom.u_std = sigmas;
  atom.thermal_kind = "aniso";
}

// An ATOM or anisotropic line that cannot be read, or a list too small for
// the ATOM lines, ends the scan with an error naming the line; the atoms
// before it stay in the list.
void Read_CFL_Anisotropic(std::span<const std::string> lines, int n_first, int n_last, Atom_List_Type& atoms) {
  const int size = static_cast<int>(lines.size());
  const int room = static_cast<int>(atoms.atoms.size());
  int count = 0;
  std::vector<std::string> labels;
  detail::atom_lines.clear();
  for (int i = std::max(n_first, 1); i <= detail::window_end(lines, n_last); ++i) {
    if (key4(lines[i - 1]) != "ATOM") continue;
    std::string line = lines[i - 1];
    Read_CFL_Atom_Line(line, scratch_atom);
    if (err_strfiles) {
      stop_at_line(i);
      break;
    }
    if (i < size) {
      if (const std::string kind = aniso_kind_of(lines[i]); !kind.empty()) {
        std::string next = lines[i];
        Read_CFL_Aniso_Line(next, scratch_atom, kind);
        if (err_strfiles) {
          stop_at_line(i + 1);
          break;
        }
      }
    }
    if (count >= room) {
      set_error(" Too many ATOM lines for the atom list: line " + runtime_format::free_form(i));
      break;
    }
    atoms.atoms(atoms.atoms.lbound(1) + count) = scratch_atom;
    labels.push_back(label_word(lines[i - 1]));
    detail::atom_lines.push_back(i);
    ++count;
  }
  atoms.natoms = count;
  keep_labels_apart(labels, 20, [&](int k) -> std::string& { return atoms.atoms(atoms.atoms.lbound(1) + k).label; });
}

void Read_CFL_Atom_Points(std::span<const std::string> lines, int n_first, int n_last,
                          Labelled_Point_List& points) {
  const int room = std::min({static_cast<int>(points.label.size()), static_cast<int>(points.tag.size()),
                             points.xyz.allocated() ? points.xyz.extent(2) : 0});
  const int ncoord = points.xyz.allocated() ? std::min(points.xyz.extent(1), 3) : 0;
  int count = 0;
  std::vector<std::string> labels;
  for (int i = std::max(n_first, 1); i <= detail::window_end(lines, n_last); ++i) {
    if (key4(lines[i - 1]) != "ATOM") continue;
    std::string line = lines[i - 1];
    Read_CFL_Atom_Line(line, scratch_atom);
    if (err_strfiles) {
      stop_at_line(i);
      break;
    }
    if (count >= room) {
      set_error(" Too many ATOM lines for the point list: line " + runtime_format::free_form(i));
      break;
    }
    ++count;
    points.label(points.label.lbound(1) + count - 1) = columns(scratch_atom.label, 1, 12);
    labels.push_back(label_word(lines[i - 1]));
    points.tag(points.tag.lbound(1) + count - 1) = 0;
    for (int k = 1; k <= ncoord; ++k)
      points.xyz(points.xyz.lbound(1) + k - 1, points.xyz.lbound(2) + count - 1) = scratch_atom.x[k - 1];
  }
  points.npoints = count;
  keep_labels_apart(labels, 12, [&](int k) -> std::string& { return points.label(points.label.lbound(1) + k); });
}

void Read_CFL_Cell(std::span<const std::string> lines, int n_first, int n_last, std::array<float, 6>& cell) {
  init_err_strfiles();
  Cell_Values values{};
  std::array<int, 7> ints{};
  int n = 0;
  const Keyword_Window w = keyword_window(lines, n_first, n_last, "cell");
  const std::array<std::string, 1> cell_line{w.last < w.first ? std::string() : keyword_and_values(lines[static_cast<std::size_t>(w.first - 1)])};
  int first = 1;
  lsu::read_key_value(cell_line, first, 1, "cell", values, ints, n);
  if (!cell_taken(n, values)) return set_error(bad_cell(lines, w, false, values));
  std::copy_n(values.begin(), 6, cell.begin());
}

void Read_CFL_Cell(std::span<const std::string> lines, int n_first, int n_last, Cell_Type& cell,
                   std::optional<std::string_view> frame_code) {
  init_err_strfiles();
  Cell_Values values{};
  Cell_Values sigmas{};
  int n = 0;
  const Keyword_Window w = keyword_window(lines, n_first, n_last, "cell");
  const std::array<std::string, 1> cell_line{w.last < w.first ? std::string() : keyword_and_values(lines[static_cast<std::size_t>(w.first - 1)])};
  int first = 1;
  lsu::read_key_valuestd(cell_line, first, 1, "cell", values, sigmas, n);
  if (!cell_taken(n, values)) return set_error(bad_cell(lines, w, true, values));
  cm::set_crystal_cell({values[0], values[1], values[2]}, {values[3], values[4], values[5]}, cell,
                       frame_code.value_or("A"), vec3<float>{sigmas[0], sigmas[1], sigmas[2]},
                       vec3<float>{sigmas[3], sigmas[4], sigmas[5]});
}

void Read_CFL_Wave(std::span<const std::string> lines, int n_first, int n_last, float& lambda1, float& lambda2,
                   float& ratio) {
  init_err_strfiles();
  std::array<float, 3> values{};
  std::array<int, 3> ints{};
  int n = 0;
  Keyword_Window w = keyword_window(lines, n_first, n_last, "wave");
  lsu::read_key_value(lines, w.first, w.last, "wave", values, ints, n);
  lambda1 = n >= 1 ? values[0] : 1.54056f;
  lambda2 = n >= 2 ? values[1] : lambda1;
  ratio = n >= 3 ? values[2] : (n == 2 ? 0.5f : 0.0f);
}

void Read_CFL_Stl_Range(std::span<const std::string> lines, int n_first, int n_last, float& stl_min,
                        float& stl_max) {
  init_err_strfiles();
  std::array<float, 2> values{};
  std::array<int, 2> ints{};
  int n = 0;
  Keyword_Window w = keyword_window(lines, n_first, n_last, "rngsl");
  lsu::read_key_value(lines, w.first, w.last, "rngsl", values, ints, n);
  stl_min = n >= 2 ? values[0] : 0.0f;
  stl_max = n >= 2 ? values[1] : (n == 1 ? values[0] : 1.0f);
}

void Read_CFL_Spg(std::span<const std::string> lines, int n_first, int n_last, std::string& text,
                  const bool* subgroup) {
  init_err_strfiles();
  const std::string_view key = subgroup ? "subg" : "spgr";
  Keyword_Window w = keyword_window(lines, n_first, n_last, key);
  lsu::read_key_strval(lines, w.first, w.last, key, text);
  if (!lsu::is_blank(text)) return;
  w = keyword_window(lines, n_first, n_last, "spaceg");
  lsu::read_key_strval(lines, w.first, w.last, "spaceg", text);
  if (lsu::is_blank(text)) set_error(" Problems reading the Space Group symbol/number");
}

void Read_CFL_Transf(std::span<const std::string> lines, int n_first, int n_last, mat3<float>& matrix,
                     vec3<float>& origin) {
  init_err_strfiles();
  std::array<float, 12> values{};
  std::array<int, 12> ints{};
  int n = 0;
  std::string text;
  Keyword_Window w = keyword_window(lines, n_first, n_last, "trans", '#');
  lsu::read_key_value(lines, w.first, w.last, "trans", values, ints, n, '#', &text);
  text = columns(text, 1, 80);
  if (n == 12 && !lsu::err_string) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) matrix(i, j) = values[3 * (i - 1) + j - 1];
    origin = {values[9], values[10], values[11]};
  } else if (!lsu::is_blank(text)) {
    lsu::get_transf(text, matrix, origin);
    if (lsu::err_string)
      set_error(" Bad matrix/origin setting in string: " + lsu::trim(text) + " -> " + lsu::trim(lsu::err_string_mess));
  } else {
    set_error(" Bad matrix/origin setting...");
  }
}

void Read_CFL_Crystal(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                      Atom_List_Type& atoms, std::optional<std::string_view> frame_code,
                      std::optional<int> phase, CFL_Job_Type* job) {
  if (job) *job = CFL_Job_Type{};
  cfl_occupancy_notes.clear();
  cfl_occupancy_refusal.clear();
  detail::atom_lines.clear();
  atoms = Atom_List_Type{};
  spg = Space_Group_Type{};
  const int p = phase.value_or(1);
  if (!detail::valid_phase(p)) return;
  const auto ip = detail::phase_starts(lines, nlines);
  const int n_first = ip[p];
  const int n_last = ip[p + 1];
  if (job) Read_CFL_Job(lines, n_first, n_last, *job);

  Read_CFL_Cell(lines, n_first, n_last, cell, frame_code.value_or("A"));
  if (err_strfiles) return;
  init_err_strfiles();
  if (!read_group(lines, n_first, n_last, spg)) return;

  const int n_atom_lines = count_keyed(lines, n_first, n_last, "atom");
  if (n_atom_lines == 0) return;
  latx_atoms::Allocate_Atom_List(n_atom_lines, atoms);
  Read_CFL_Anisotropic(lines, n_first, n_last, atoms);
  if (err_strfiles || atoms.natoms == 0) return;
  complete_atoms(cell, spg, atoms);
  detail::check_occupancies(spg, atoms, Occupancy_Form::site_fraction);
}

}  // namespace latx_structure_files
