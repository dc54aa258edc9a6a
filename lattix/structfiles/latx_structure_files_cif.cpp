// CIF files as the library reads them: the item readers (cell, names,
// formula, symbols, wavelength, operators, title, Z) and the crystal reader
// of one data block with its atom-site and anisotropic loops.
#include <algorithm>
#include <cctype>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
namespace cm = latx_crystal_metrics;
using detail::blanks;
using detail::columns;
using detail::columns_from;
using detail::set_error;

namespace {

constexpr int value_width = 256;

// True when the line is one the keyword search takes and holds the item name.
bool holds_item(std::string_view line, std::string_view item) {
  const std::string text = lsu::adjustl(line);
  if (lsu::is_blank(text) || text[0] == '!') return false;
  return lsu::text_index(lsu::l_case(text), lsu::l_case(item)) > 0;
}

// The value of an item found from n_ini (which moves to its line) in a text of
// the width; with next_line a blank value is taken from the line after it.
// found, when given, tells whether the item name was found.
std::string item_value(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view item,
                       bool next_line, int width = value_width, bool* found = nullptr) {
  std::string value = blanks(width);
  int first = n_ini;
  lsu::read_key_str(lines, first, n_end, item, value);
  const bool here = first != n_ini || (first >= 1 && first <= detail::window_end(lines, n_end) &&
                                       holds_item(lines[static_cast<std::size_t>(first - 1)], item));
  if (found) *found = here;
  if (!here) return value;
  n_ini = first;
  if (next_line && lsu::is_blank(value) && first < static_cast<int>(lines.size()))
    value = lsu::fit_width(lsu::adjustl(lines[static_cast<std::size_t>(first)]), static_cast<std::size_t>(width));
  return value;
}

// The text between the first and the last quote q of value, when both exist.
bool between_quotes(std::string& value, char q) {
  const std::size_t a = value.find(q);
  const std::size_t b = value.rfind(q);
  if (a == std::string::npos || b <= a) return false;
  value = value.substr(a + 1, b - a - 1);
  return true;
}

// Removes a pair of single (else double) quotes; false when there is none.
bool unquote(std::string& value) { return between_quotes(value, '\'') || between_quotes(value, '"'); }

// True for the placeholder values "?" and "#".
bool placeholder(std::string_view value) {
  const std::string v = lsu::trim(value);
  return v == "?" || v == "#";
}

// The setting suffix of a Hermann-Mauguin symbol brought to ":1", ":R" or nothing.
std::string normalise_setting(const std::string& symbol) {
  const int n = lsu::len_trim(symbol);
  if (n == 0) return symbol;
  const char last = lsu::u_case(symbol.substr(n - 1, 1))[0];
  const char prev = n >= 2 ? lsu::u_case(symbol.substr(n - 2, 1))[0] : ' ';
  const auto head = [&](int k) { return symbol.substr(0, static_cast<std::size_t>(std::max(k, 0))); };
  switch (last) {
    case '1':
      return prev == 'Z' || prev == 'S' ? head(n - 2) + ":1" : head(n);
    case 'S':
    case 'Z':
      if (prev == 'H') return head(n - 2);
      return prev == 'R' ? head(n - 2) + ":R" : head(n - 1);
    case 'R':
      return prev == 'H' ? head(n - 2) : head(n - 1) + ":R";
    case 'H':
      return head(n - 1);
    default:
      return head(n);
  }
}

// The Hermann-Mauguin symbol as Read_CIF_HM reads it, the raw value held in width characters.
std::string hm_symbol(std::span<const std::string> lines, int& n_ini, int n_end, int width) {
  int first = n_ini;
  std::string value = item_value(lines, first, n_end, "_symmetry_space_group_name_H-M", false, width);
  if (lsu::is_blank(value)) value = item_value(lines, n_ini, n_end, "_space_group_name_H-M_alt", true, width);
  if (placeholder(value) || !unquote(value)) return "";
  return normalise_setting(value);
}

// The Hall symbol as Read_CIF_Hall reads it, the raw value held in width characters.
std::string hall_symbol(std::span<const std::string> lines, int& n_ini, int n_end, int width) {
  std::string value = item_value(lines, n_ini, n_end, "_symmetry_space_group_name_Hall", true, width);
  if (lsu::is_blank(value)) value = item_value(lines, n_ini, n_end, "_space_group_name_Hall", true, width);
  if (placeholder(value) || !unquote(value)) return "";
  return value;
}

// One number of an item, when exactly one is read.
bool single_item_number(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view item,
                        float& value) {
  std::array<float, 2> reals{};
  std::array<int, 2> ints{};
  int n = 0;
  lsu::read_key_value(lines, n_ini, n_end, item, reals, ints, n);
  if (n != 1) return false;
  value = reals[0];
  return true;
}

// Symbol and count of one formula word: one or two letters, then an optional number.
void formula_word(const std::string& word, std::string& symbol, float& count) {
  const int n = lsu::len_trim(word);
  const bool two_letters = n >= 2 && std::isalpha(static_cast<unsigned char>(word[1]));
  const int symbol_length = two_letters ? 2 : 1;
  lsu::assign_text(symbol, word.substr(0, static_cast<std::size_t>(symbol_length)));
  count = 1.0f;
  if (n <= symbol_length) return;
  std::array<float, 2> reals{};
  std::array<int, 2> ints{};
  int k = 0;
  lsu::getnum(word.substr(static_cast<std::size_t>(symbol_length)), reals, ints, k);
  if (k == 1) count = reals[0];
}

// The chemical symbol of a type symbol or label: "Fe3+" gives Fe, "O2-" O.
std::string chemical_symbol(std::string_view word) {
  const std::string second = columns(word, 2, 2);
  std::string symbol = lsu::u_case(columns(word, 1, 1));
  if (std::string_view("1234567890+-").find(second[0]) == std::string_view::npos) symbol += lsu::l_case(second);
  return lsu::fit_width(symbol, 2);
}

// Column numbers of the recognised items of a loop header, 0 when absent.
template <std::size_t N>
struct Loop_Header {
  std::array<int, N> column{};
  int first_data = 0;  // the line after the header
};

// Reads the header of a loop from line n: items[k] takes the next column, any
// other line starting with one of the prefixes takes an unread column.
template <std::size_t N>
Loop_Header<N> loop_header(std::span<const std::string> lines, int n, int n_end,
                           const std::array<std::string_view, N>& items,
                           std::initializer_list<std::string_view> prefixes) {
  Loop_Header<N> h;
  int next = 0;
  int i = std::max(n, 1);
  for (; i <= n_end; ++i) {
    const std::string text = lsu::adjustl(lines[i - 1]);
    const auto k = std::find_if(items.begin(), items.end(), [&](std::string_view it) { return text.starts_with(it); });
    if (k != items.end()) {
      h.column[static_cast<std::size_t>(k - items.begin())] = ++next;
      continue;
    }
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); }))
      break;
    ++next;
  }
  h.first_data = i;
  return h;
}

// Accumulates the lines of a loop into rows of at least `needed` words.
struct Row_Reader {
  explicit Row_Reader(int n) : needed(n) {}
  int needed = 0;
  std::string row;
  std::array<std::string, 15> words;
  int nwords = 0;

  // Adds a line; true when the row is complete and its words are in words.
  bool add(std::string_view line) {
    row = lsu::adjustl(lsu::trim(row) + " " + lsu::adjustl(line));
    words.fill(blanks(20));
    lsu::getword(row, words, nwords);
    return nwords >= needed;
  }
  // The word of column c (1..15), blank when the row has none.
  std::string word(int c) const { return c >= 1 && c <= nwords ? words[static_cast<std::size_t>(c - 1)] : blanks(20); }
};

// True for a line that a loop passes over: first non-blank character "#" or "?".
bool passed_over(std::string_view line) {
  const std::string text = lsu::adjustl(line);
  return text.starts_with('#') || text.starts_with('?');
}

// The value and deviation of a number word.
void number_std(const std::string& word, float& value, float& sigma) {
  std::array<float, 1> v{};
  std::array<float, 1> s{};
  int n = 0;
  lsu::getnum_std(word, v, s, n);
  value = v[0];
  sigma = s[0];
}

enum Site_Column { c_label, c_type, c_x, c_y, c_z, c_occ, c_uiso, c_biso };

// One atom of an atom-site row.
Atom_Record_Type site_atom(const Row_Reader& r, const std::array<int, 8>& col) {
  Atom_Record_Type a;
  const std::string label = col[c_label] > 0 ? r.word(col[c_label]) : r.word(col[c_type]);
  a.label = lsu::fit_width(label, 20);
  if (col[c_type] > 0) {
    a.scat_symbol = columns(r.word(col[c_type]), 1, 4);
    a.chem_symbol = chemical_symbol(r.word(col[c_type]));
  } else {
    a.chem_symbol = chemical_symbol(label);
    a.scat_symbol = lsu::fit_width(a.chem_symbol, 4);
  }
  for (int k = 0; k < 3; ++k) number_std(r.word(col[c_x + k]), a.x[k], a.x_std[k]);
  a.occ = 1.0f;
  if (col[c_occ] > 0) number_std(r.word(col[c_occ]), a.occ, a.occ_std);
  float v = 0.0f;
  float s = 0.0f;
  if (col[c_uiso] > 0) {
    number_std(r.word(col[c_uiso]), v, s);
    a.u_eq = v;
    a.biso = detail::eight_pi2 * v;
    a.biso_std = detail::eight_pi2 * s;
  } else if (col[c_biso] > 0) {
    number_std(r.word(col[c_biso]), v, s);
    a.u_eq = v / detail::eight_pi2;
    a.biso = v;
    a.biso_std = s;
  }
  a.u_kind = "u_ij";
  return a;
}

// The anisotropic loop from n_ini: U values given to the atoms by the first four characters of their labels.
void read_aniso_loop(std::span<const std::string> lines, int& n_ini, int n_end, std::vector<Atom_Record_Type>& atoms) {
  std::string rest = blanks(value_width);
  lsu::read_key_strval(lines, n_ini, n_end, "_atom_site_aniso_", rest);
  static constexpr std::array<std::string_view, 7> items{
      "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
      "_atom_site_aniso_U_12",  "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
  const auto h = loop_header(lines, n_ini, n_end, items, {"_atom_site_aniso"});
  if (std::find(h.column.begin(), h.column.end(), 0) != h.column.end()) return;
  Row_Reader r(7);
  int i = h.first_data;
  for (; i <= n_end; ++i) {
    if (passed_over(lines[i - 1])) continue;
    if (lsu::is_blank(r.row) && lsu::is_blank(lines[i - 1])) break;
    if (!r.add(lines[i - 1])) continue;
    const std::string key = columns(r.word(h.column[0]), 1, 4);
    const auto a = std::find_if(atoms.begin(), atoms.end(), [&](const Atom_Record_Type& at) {
      return columns(at.label, 1, 4) == key;
    });
    if (a != atoms.end()) {
      for (int k = 0; k < 6; ++k) number_std(r.word(h.column[k + 1]), a->u[k], a->u_std[k]);
      a->thermal_kind = "aniso";
      a->biso = 0.0f;
      a->biso_std = 0.0f;
    }
    r.row.clear();
  }
  n_ini = i;
}

// The data-block start table: entries 1..21; false (with the error set) for more than 20 blocks.
bool block_starts(std::span<const std::string> lines, int nlines, std::array<int, detail::phase_table_size + 1>& ip) {
  ip.fill(nlines);
  ip[1] = 1;
  const auto opens = [&](int i) { return lsu::l_case(columns(lsu::adjustl(lines[i - 1]), 1, 5)) == "data_"; };
  int start = 1;
  while (start <= nlines &&
         !(opens(start) && lsu::l_case(columns(lsu::adjustl(lines[start - 1]), 1, 11)) != "data_global"))
    ++start;
  if (start > nlines) return true;
  int k = 0;
  for (int i = start; i <= nlines; ++i) {
    if (!opens(i)) continue;
    if (++k > detail::max_phases) {
      set_error(" => Too many phases in this file ");
      return false;
    }
    ip[k] = i;
  }
  return true;
}

// Site multiplicity, occupancy in the structure-factor form, B and betas.
void complete_atoms(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms) {
  const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
  for (int i = 1; i <= atoms.natoms; ++i) {
    Atom_Record_Type& a = atoms.atoms(i);
    a.site_mult = sym::get_multip_pos(a.x, spg);
    const float q = a.occ * static_cast<float>(a.site_mult) / general;
    a.occ = q < 1.0e-5f ? static_cast<float>(a.site_mult) / general : q;
    if (a.thermal_kind == "aniso") {
      if (a.u_kind == "u_ij") a.u = cm::convert_u_betas(a.u, cell);
      if (a.u_kind == "b_ij") a.u = cm::convert_b_betas(a.u, cell);
      a.u_kind = "beta";
    } else {
      a.thermal_kind = "isotr";
      a.biso = detail::eight_pi2 * a.u_eq;
    }
  }
}

}  // namespace

void Read_CIF_Cell(std::span<const std::string> lines, int& n_ini, int n_end, std::array<float, 6>& cell,
                   std::array<float, 6>* cell_std) {
  static constexpr std::array<std::string_view, 6> items{"_cell_length_a",   "_cell_length_b",
                                                         "_cell_length_c",   "_cell_angle_alpha",
                                                         "_cell_angle_beta", "_cell_angle_gamma"};
  cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> sigmas{};
  const int entry = n_ini;
  for (std::size_t k = 0; k < items.size(); ++k) {
    n_ini = entry;
    std::array<float, 2> v{};
    std::array<float, 2> s{};
    int n = 0;
    lsu::read_key_valuestd(lines, n_ini, n_end, items[k], v, s, n);
    if (n == 1) {
      cell[k] = v[0];
      sigmas[k] = s[0];
    } else if (k == items.size() - 1) {
      n_ini = entry;
    }
  }
  if (cell_std) *cell_std = sigmas;
}

void Read_CIF_ChemName(std::span<const std::string> lines, int& n_ini, int n_end, std::string& name) {
  std::string value = item_value(lines, n_ini, n_end, "_chemical_name_common", false);
  if (lsu::is_blank(value)) value = item_value(lines, n_ini, n_end, "_chemical_name_systematic", false);
  if (lsu::trim(value) == "; ?" || lsu::trim(value) == "#") value.clear();
  unquote(value);
  lsu::assign_text(name, value);
}

void Read_CIF_Formula(std::span<const std::string> lines, int& n_ini, int n_end, int& n_species,
                      std::span<std::string> species, std::span<float> counts) {
  n_species = 0;
  for (std::string& s : species) lsu::assign_text(s, "");
  std::fill(counts.begin(), counts.end(), 0.0f);
  std::string value = lsu::adjustl(item_value(lines, n_ini, n_end, "_chemical_formula_sum", true));
  if (value.starts_with('?') || !between_quotes(value, '\'')) return;
  std::array<std::string, 15> words;
  words.fill(blanks(10));
  int nw = 0;
  lsu::getword(value, words, nw);
  n_species = std::min(nw, static_cast<int>(species.size()));
  for (int k = 0; k < n_species; ++k) {
    float count = 1.0f;
    formula_word(words[static_cast<std::size_t>(k)], species[static_cast<std::size_t>(k)], count);
    if (static_cast<std::size_t>(k) < counts.size()) counts[static_cast<std::size_t>(k)] = count;
  }
}

void Read_CIF_Hall(std::span<const std::string> lines, int& n_ini, int n_end, std::string& symbol) {
  lsu::assign_text(symbol, hall_symbol(lines, n_ini, n_end, value_width));
}

void Read_CIF_HM(std::span<const std::string> lines, int& n_ini, int n_end, std::string& symbol) {
  lsu::assign_text(symbol, hm_symbol(lines, n_ini, n_end, value_width));
}

void Read_CIF_Lambda(std::span<const std::string> lines, int& n_ini, int n_end, float& lambda) {
  lambda = 0.71073f;
  single_item_number(lines, n_ini, n_end, "_diffrn_radiation_wavelength", lambda);
}

// Only a found symmetry item starts the scan of quoted operator rows.
void Read_CIF_Symm(std::span<const std::string> lines, int& n_ini, int n_end, int& n_ops,
                   std::span<std::string> ops) {
  n_ops = 0;
  for (std::string& op : ops) lsu::assign_text(op, "");
  int first = n_ini;
  bool found = false;
  std::string value = item_value(lines, first, n_end, "_symmetry_equiv_pos_as_xyz", false, value_width, &found);
  if (lsu::is_blank(value)) {
    int second = n_ini;
    bool found_second = false;
    const std::string other =
        item_value(lines, second, n_end, "_space_group_symop_operation_xyz", false, value_width, &found_second);
    if (found_second) {
      first = second;
      value = other;
      found = true;
    }
  }
  n_ini = first;
  if (!found) return;
  const auto add = [&](std::string text) {
    if (!unquote(text)) return;
    if (static_cast<std::size_t>(n_ops) < ops.size()) lsu::assign_text(ops[static_cast<std::size_t>(n_ops++)], text);
  };
  value = lsu::adjustl(value);
  if (!lsu::is_blank(value) && !value.starts_with('#') && !value.starts_with('?')) add(value);
  for (int i = n_ini + 1; i <= detail::window_end(lines, n_end); ++i) {
    const std::string text = lsu::adjustl(lines[static_cast<std::size_t>(i - 1)]);
    if (lsu::is_blank(text)) {
      n_ini = i + 1;
      return;
    }
    if (!text.starts_with('#') && !text.starts_with('?')) add(text);
  }
}

void Read_CIF_Title(std::span<const std::string> lines, int& n_ini, int n_end, std::string& title) {
  bool found = false;
  std::string value = item_value(lines, n_ini, n_end, "_publ_section_title", true, value_width, &found);
  if (lsu::trim(value) == "; ?" || lsu::trim(value) == "#") {
    lsu::assign_text(title, "");
    return;
  }
  if (found && lsu::len_trim(value) <= 3 && n_ini + 2 <= static_cast<int>(lines.size()))
    value = lsu::adjustl(lines[static_cast<std::size_t>(n_ini + 1)]);
  unquote(value);
  lsu::assign_text(title, value);
}

void Read_CIF_Z(std::span<const std::string> lines, int& n_ini, int n_end, int& z) {
  z = 0;
  float value = 0.0f;
  if (single_item_number(lines, n_ini, n_end, "_cell_formula_units_Z", value)) z = detail::count_of(value);
}

void Read_CIF_Atoms(std::span<const std::string> lines, int& n_ini, int n_end, int& natoms, Atom_List_Type& atoms) {
  natoms = 0;
  const int last = detail::window_end(lines, n_end);
  std::string rest = blanks(value_width);
  lsu::read_key_strval(lines, n_ini, last, "_atom_site_", rest);
  static constexpr std::array<std::string_view, 8> items{
      "_atom_site_label",     "_atom_site_type_symbol",    "_atom_site_fract_x",       "_atom_site_fract_y",
      "_atom_site_fract_z",   "_atom_site_occupancy",      "_atom_site_U_iso_or_equiv", "_atom_site_B_iso_or_equiv"};
  const auto h = loop_header(lines, n_ini, last, items, {"_atom_site_", "_oxford_atom_site_"});
  if (h.column[c_x] == 0 || h.column[c_y] == 0 || h.column[c_z] == 0) return set_error(" Error reading atoms");

  std::vector<Atom_Record_Type> sites;
  Row_Reader r(static_cast<int>(std::count_if(h.column.begin(), h.column.end(), [](int c) { return c > 0; })));
  int i = h.first_data;
  for (; i <= last; ++i) {
    if (passed_over(lines[i - 1])) continue;
    const std::string joined = lsu::adjustl(lsu::trim(r.row) + " " + lsu::adjustl(lines[i - 1]));
    if (lsu::is_blank(joined) || joined.starts_with('_') || joined.starts_with("loop_")) break;
    if (!r.add(lines[i - 1])) continue;
    sites.push_back(site_atom(r, h.column));
    r.row.clear();
  }
  n_ini = i;
  read_aniso_loop(lines, n_ini, last, sites);

  natoms = static_cast<int>(sites.size());
  if (natoms == 0) return;
  latx_atoms::Allocate_Atom_List(natoms, atoms);
  for (int k = 1; k <= natoms; ++k) atoms.atoms(k) = sites[static_cast<std::size_t>(k - 1)];
}

void Read_CIF_Crystal(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                      Atom_List_Type& atoms, std::optional<std::string_view> frame_code, std::optional<int> phase) {
  atoms = Atom_List_Type{};
  spg = Space_Group_Type{};
  const int n = std::min(nlines, static_cast<int>(lines.size()));
  std::array<int, detail::phase_table_size + 1> ip{};
  if (!block_starts(lines, n, ip)) return;
  const int p = phase.value_or(1);
  if (!detail::valid_phase(p)) return;
  const int n_first = ip[p];
  const int n_last = ip[p + 1];

  int n_ini = n_first;
  std::array<float, 6> c{};
  std::array<float, 6> s{};
  Read_CIF_Cell(lines, n_ini, n_last, c, &s);
  cm::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, frame_code.value_or("A"),
                       vec3<float>{s[0], s[1], s[2]}, vec3<float>{s[3], s[4], s[5]});

  n_ini = n_first;
  int natoms = 0;
  Read_CIF_Atoms(lines, n_ini, n_last, natoms, atoms);
  if (err_strfiles) return;

  n_ini = n_first;
  std::string symbol = hm_symbol(lines, n_ini, n_last, 20);
  if (lsu::is_blank(symbol)) {
    n_ini = n_first;
    symbol = hall_symbol(lines, n_ini, n_last, 20);
  }
  if (!lsu::is_blank(symbol)) {
    sym::Set_SpaceGroup(symbol, spg);
  } else {
    auto ops = sym::blank_texts(detail::max_operators, 60);
    int n_ops = 0;
    n_ini = n_first;
    Read_CIF_Symm(lines, n_ini, n_last, n_ops, std::span<std::string>(ops.data(), ops.size()));
    if (n_ops == 0) return set_error(" => No Space Group/No Symmetry information in this file ");
    sym::Set_SpaceGroup(" ", spg, std::span<const std::string>(ops.data(), ops.size()), n_ops, "GEN");
  }
  complete_atoms(cell, spg, atoms);
}

}  // namespace latx_structure_files
