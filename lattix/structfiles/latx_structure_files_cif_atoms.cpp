// The atom-site loop of a CIF data block and its anisotropic loop: the
// header's columns, the rows' values (a row may span lines, a value may be
// quoted or a text field), and the atoms made of them.
#include <algorithm>
#include <optional>
#include <vector>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
using detail::blanks;
using detail::Cif_Number;
using detail::Cif_Word;
using detail::columns;
using detail::set_error;

namespace {

constexpr int value_width = 256;

std::string line_number(int i) { return runtime_format::free_form(i); }

// Column numbers of the recognised items of a loop header, 0 when absent.
template <std::size_t N>
struct Loop_Header {
  std::array<int, N> column{};
  int columns = 0;     // every column of the loop, recognised or not
  int first_data = 0;  // the line after the header
};

// Whether a line holds data names alone (one or several), as a loop header
// does; false for a blank or comment line.
bool names_line(const std::string& line) {
  std::vector<Cif_Word> words;
  detail::cif_words(line, words);
  return !words.empty() &&
         std::all_of(words.begin(), words.end(), [](const Cif_Word& w) { return !w.quoted && w.text.starts_with('_'); });
}

// Whether a line holds nothing for the grammar: blanks or a comment.
bool empty_line(const std::string& line) {
  std::vector<Cif_Word> words;
  return detail::cif_words(line, words) && words.empty();
}

// Reads the header of a loop from line n: its data names, one or several to
// a line, blank and comment lines between them passed over; items[k] (its
// name whole, in any case) takes the next column, another name of one of the
// prefixes an unread column. The header ends at the first line that holds
// anything else.
template <std::size_t N>
Loop_Header<N> loop_header(std::span<const std::string> lines, int n, int n_end,
                           const std::array<std::string_view, N>& items,
                           std::initializer_list<std::string_view> prefixes) {
  Loop_Header<N> h;
  int i = std::max(n, 1);
  for (bool ended = false; i <= n_end && !ended; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i - 1)];
    if (empty_line(line)) continue;
    if (!names_line(line)) break;
    std::vector<Cif_Word> words;
    detail::cif_words(line, words);
    for (const Cif_Word& w : words) {
      const std::string name = lsu::l_case(w.text);
      const auto k =
          std::find_if(items.begin(), items.end(), [&](std::string_view it) { return lsu::l_case(it) == name; });
      if (k != items.end()) {
        h.column[static_cast<std::size_t>(k - items.begin())] = ++h.columns;
      } else if (std::any_of(prefixes.begin(), prefixes.end(),
                             [&](std::string_view p) { return name.starts_with(lsu::l_case(p)); })) {
        ++h.columns;
      } else {
        ended = true;
        break;
      }
    }
    if (ended) break;
  }
  h.first_data = i;
  return h;
}

// The values of the rows of a loop, in file order.
struct Loop_Values {
  std::vector<Cif_Word> values;
  std::vector<int> lines;  // the line of each value
  int end = 0;             // the line that ended the rows; the window's last line + 1 when the window did
  int last_line = 0;       // the line of the last value
};

// Reads the rows of a loop of `ncols` columns from line `first`: up to a line
// that ends them (a blank line only between rows), passing over lines that
// begin with "#" or "?"; a text field is one value. False, with the error
// state set, for a quote or text field left open or a short last row.
bool loop_values(std::span<const std::string> lines, int first, int last, int ncols, std::string_view loop,
                 Loop_Values& out) {
  const auto whole_rows = [&] { return out.values.size() % static_cast<std::size_t>(ncols) == 0; };
  out.end = last + 1;
  for (int i = first; i <= last; ++i) {
    const std::string& raw = lines[static_cast<std::size_t>(i - 1)];
    if (raw.starts_with(';')) {
      std::string text = lsu::trim(raw.substr(1));
      int j = i + 1;
      for (; j <= last && !lines[static_cast<std::size_t>(j - 1)].starts_with(';'); ++j)
        text += (text.empty() ? "" : "\n") + lsu::trim(lines[static_cast<std::size_t>(j - 1)]);
      if (j > last) {
        set_error(" => Unterminated text field in the " + std::string(loop) + " loop, opened at line " + line_number(i));
        return false;
      }
      out.values.push_back({text, true});
      out.lines.push_back(i);
      out.last_line = i = j;
      continue;
    }
    const std::string text = lsu::adjustl(raw);
    if (text.starts_with('#') || text.starts_with('?')) continue;
    if (lsu::is_blank(text) && !whole_rows()) continue;
    if (detail::cif_loop_end(text)) {
      out.end = i;
      break;
    }
    if (!detail::cif_words(raw, out.values)) {
      set_error(" => Unterminated quoted value in the " + std::string(loop) + " loop at line " + line_number(i));
      return false;
    }
    out.lines.resize(out.values.size(), i);
    out.last_line = i;
  }
  if (whole_rows()) return true;
  set_error(" => Wrong number of values in the " + std::string(loop) + " loop: its last row (line " +
            line_number(out.last_line) + ") holds " +
            line_number(static_cast<int>(out.values.size() % static_cast<std::size_t>(ncols))) + " of " +
            line_number(ncols));
  return false;
}

// The first line of the loop header that holds line `at`: the lines above it
// that hold data names, blanks or comments, up to its "loop_" line (never
// before first).
int loop_header_start(std::span<const std::string> lines, int first, int at) {
  while (at > std::max(first, 1)) {
    const std::string& above = lines[static_cast<std::size_t>(at - 2)];
    if (!names_line(above) && !empty_line(above)) break;
    --at;
  }
  return at;
}

// The value of column c (from 1) of row r (from 0); an empty word for an absent column.
const Cif_Word& cell_of(const Loop_Values& v, int ncols, std::size_t r, int c) {
  static const Cif_Word none;
  return c >= 1 ? v.values[r * static_cast<std::size_t>(ncols) + static_cast<std::size_t>(c - 1)] : none;
}

// Reads the number of item for the atom; false, with the error state set,
// when it is not a number. An unknown value ("?", ".") gives `unknown` when
// one is given, else it is an error too.
bool atom_number(const Cif_Word& w, std::string_view item, std::string_view label, std::optional<float> unknown,
                 float& value, float& sigma) {
  const Cif_Number state = detail::cif_number(w, value, sigma);
  if (state == Cif_Number::unknown && unknown) value = *unknown;
  if (state == Cif_Number::ok || (state == Cif_Number::unknown && unknown)) return true;
  set_error(" => Unreadable or non-finite number for " + std::string(item) + " of atom " + lsu::trim(label) + ": " +
            w.text);
  return false;
}

// The chemical symbol of a type symbol or label: "Fe3+" gives Fe, "O2-" O.
std::string chemical_symbol(std::string_view word) {
  const std::string second = columns(word, 2, 2);
  std::string symbol = lsu::u_case(columns(word, 1, 1));
  if (std::string_view("1234567890+-").find(second[0]) == std::string_view::npos) symbol += lsu::l_case(second);
  return lsu::fit_width(symbol, 2);
}

enum Site_Column { c_label, c_type, c_x, c_y, c_z, c_occ, c_uiso, c_biso, c_multiplicity, c_order };

constexpr std::array<std::string_view, 10> site_items{
    "_atom_site_label",   "_atom_site_type_symbol",          "_atom_site_fract_x",        "_atom_site_fract_y",
    "_atom_site_fract_z", "_atom_site_occupancy",            "_atom_site_U_iso_or_equiv", "_atom_site_B_iso_or_equiv",
    "_atom_site_symmetry_multiplicity", "_atom_site_site_symmetry_order"};

// The label of row r of the atom-site loop, whole: its label, or its type symbol without a label column.
std::string site_label(const Loop_Values& v, const Loop_Header<10>& h, std::size_t r) {
  return cell_of(v, h.columns, r, h.column[h.column[c_label] > 0 ? c_label : c_type]).text;
}

// One atom of row r of the atom-site loop; false (error set) for a value that does not read.
bool site_atom(const Loop_Values& v, const Loop_Header<10>& h, std::size_t r, Atom_Record_Type& a) {
  const auto word = [&](int column) -> const Cif_Word& { return cell_of(v, h.columns, r, h.column[column]); };
  const std::string label = site_label(v, h, r);
  a = Atom_Record_Type{};
  a.label = lsu::fit_width(label, 20);
  if (h.column[c_type] > 0) {
    a.scat_symbol = columns(word(c_type).text, 1, 4);
    a.chem_symbol = chemical_symbol(word(c_type).text);
  } else {
    a.chem_symbol = chemical_symbol(label);
    a.scat_symbol = lsu::fit_width(a.chem_symbol, 4);
  }
  for (int k = 0; k < 3; ++k) {
    if (!atom_number(word(c_x + k), site_items[c_x + k], label, std::nullopt, a.x[k], a.x_std[k])) return false;
    if (!detail::coordinate_taken(a.x[k])) {
      set_error(" => Fractional coordinate beyond +-1000 for " + std::string(site_items[c_x + k]) + " of atom " +
                lsu::trim(label) + ": " + word(c_x + k).text);
      return false;
    }
  }
  a.occ = 1.0f;
  if (h.column[c_occ] > 0 && !atom_number(word(c_occ), site_items[c_occ], label, 1.0f, a.occ, a.occ_std))
    return false;
  float u = 0.0f;
  float s = 0.0f;
  if (h.column[c_uiso] > 0) {
    if (!atom_number(word(c_uiso), site_items[c_uiso], label, 0.0f, u, s)) return false;
    a.u_eq = u;
    a.biso = detail::eight_pi2 * u;
    a.biso_std = detail::eight_pi2 * s;
  } else if (h.column[c_biso] > 0) {
    if (!atom_number(word(c_biso), site_items[c_biso], label, 0.0f, u, s)) return false;
    a.u_eq = u / detail::eight_pi2;
    a.biso = u;
    a.biso_std = s;
  }
  a.u_kind = "u_ij";
  return true;
}

// The count of column c of row r: a whole number written as one, 0 when the
// column is absent or its value is unknown or no such number (the item only
// describes the site).
int site_count(const Loop_Values& v, const Loop_Header<10>& h, std::size_t r, int c) {
  if (h.column[c] == 0) return 0;
  const std::string text = lsu::trim(cell_of(v, h.columns, r, h.column[c]).text);
  if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char d) { return d >= '0' && d <= '9'; }))
    return 0;
  return std::stoi(text);
}

// The anisotropic loop from n_ini: U values given to the atom of the same
// label, of the labels of the atom-site loop (whole: Cl101, Cl102 and Cl103
// are three atoms, and so are two labels alike in 20 characters); a loop of
// B_ij values gives U_ij = B_ij / 8 pi^2. The loop is the one holding
// "_atom_site_aniso_label", after the atom-site loop or before it (from the
// window's first line); n_ini ends where the later of the two loops ends.
// False (error set) for a loop that does not read.
bool read_aniso_loop(std::span<const std::string> lines, int first, int& n_ini, int n_end,
                     const std::vector<std::string>& labels, std::vector<Atom_Record_Type>& atoms) {
  std::string rest;
  int at = detail::find_cif_item(lines, n_ini, n_end, "_atom_site_aniso_label", rest);
  if (at == 0) at = detail::find_cif_item(lines, first, n_end, "_atom_site_aniso_label", rest);
  if (at == 0) return true;
  const int after_sites = n_ini;
  n_ini = loop_header_start(lines, first, at);
  static constexpr std::array<std::string_view, 7> u_items{
      "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
      "_atom_site_aniso_U_12",  "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
  static constexpr std::array<std::string_view, 7> b_items{
      "_atom_site_aniso_label", "_atom_site_aniso_B_11", "_atom_site_aniso_B_22", "_atom_site_aniso_B_33",
      "_atom_site_aniso_B_12",  "_atom_site_aniso_B_13", "_atom_site_aniso_B_23"};
  const auto complete = [](const auto& header) {
    return std::find(header.column.begin(), header.column.end(), 0) == header.column.end();
  };
  auto h = loop_header(lines, n_ini, n_end, u_items, {"_atom_site_aniso"});
  const bool b_values = !complete(h);
  if (b_values) h = loop_header(lines, n_ini, n_end, b_items, {"_atom_site_aniso"});
  if (!complete(h)) {
    n_ini = after_sites;
    return true;
  }
  const auto& items = b_values ? b_items : u_items;
  Loop_Values v;
  if (!loop_values(lines, h.first_data, n_end, h.columns, "anisotropic atom-site", v)) return false;
  if (v.values.empty()) {
    set_error(" => The anisotropic atom-site loop has no rows (line " + line_number(h.first_data) + ")");
    return false;
  }
  for (std::size_t r = 0; r < v.values.size() / static_cast<std::size_t>(h.columns); ++r) {
    const std::string label = cell_of(v, h.columns, r, h.column[0]).text;
    const auto at = std::find(labels.begin(), labels.end(), lsu::trim(label));
    if (at == labels.end()) continue;
    Atom_Record_Type* const a = &atoms[static_cast<std::size_t>(at - labels.begin())];
    for (int k = 0; k < 6; ++k)
      if (!atom_number(cell_of(v, h.columns, r, h.column[k + 1]), items[k + 1], label, 0.0f, a->u[k], a->u_std[k]))
        return false;
    if (b_values)
      for (int k = 0; k < 6; ++k) {
        a->u[k] /= detail::eight_pi2;
        a->u_std[k] /= detail::eight_pi2;
      }
    a->thermal_kind = "aniso";
    a->biso = 0.0f;
    a->biso_std = 0.0f;
  }
  n_ini = std::max(after_sites, v.end);
  return true;
}

}  // namespace

void Read_CIF_Atoms(std::span<const std::string> given, int& n_ini, int n_end, int& natoms, Atom_List_Type& atoms) {
  const std::vector<std::string> plain = detail::cif_blanks_for_tabs(given);
  const std::span<const std::string> lines(plain);
  natoms = 0;
  detail::atom_lines.clear();
  CIF_Sites_Given.clear();
  const int last = detail::window_end(lines, n_end);
  // The atom-site loop is the one that holds the fractional coordinates,
  // whatever loop of "_atom_site_" items (the anisotropic one) comes first.
  const int first = n_ini;
  std::string rest;
  if (const int at = detail::find_cif_item(lines, n_ini, last, "_atom_site_fract_x", rest); at > 0)
    n_ini = loop_header_start(lines, first, at);
  const auto h = loop_header(lines, n_ini, last, site_items, {"_atom_site_", "_oxford_atom_site_"});
  if (h.column[c_x] == 0 || h.column[c_y] == 0 || h.column[c_z] == 0) return set_error(" Error reading atoms");

  Loop_Values v;
  if (!loop_values(lines, h.first_data, last, h.columns, "atom-site", v)) return;
  if (v.values.empty())
    return set_error(" => The atom-site loop has no rows (line " + line_number(h.first_data) + ")");
  std::vector<Atom_Record_Type> sites(v.values.size() / static_cast<std::size_t>(h.columns));
  std::vector<std::string> labels(sites.size());
  for (std::size_t r = 0; r < sites.size(); ++r) {
    if (!site_atom(v, h, r, sites[r])) return;
    labels[r] = lsu::trim(site_label(v, h, r));
  }
  n_ini = v.end;
  if (!read_aniso_loop(lines, first, n_ini, last, labels, sites)) return;
  // Labels longer than the 20 characters of a record that begin alike stay apart.
  const std::vector<std::string> kept = Labels_Unique_At_Width(labels, 20);
  for (std::size_t r = 0; r < sites.size(); ++r) sites[r].label = lsu::fit_width(kept[r], 20);

  // The line of each atom: that of its occupancy, or of its row's first value.
  const int line_column = h.column[h.column[c_occ] > 0 ? c_occ : c_x];
  const auto columns = static_cast<std::size_t>(h.columns);
  for (std::size_t r = 0; r < sites.size(); ++r)
    detail::atom_lines.push_back(v.lines[r * columns + static_cast<std::size_t>(line_column - 1)]);
  for (std::size_t r = 0; r < sites.size(); ++r)
    CIF_Sites_Given.push_back({site_count(v, h, r, c_multiplicity), site_count(v, h, r, c_order)});
  natoms = static_cast<int>(sites.size());
  latx_atoms::Allocate_Atom_List(natoms, atoms);
  for (int k = 1; k <= natoms; ++k) atoms.atoms(k) = sites[static_cast<std::size_t>(k - 1)];
}

}  // namespace latx_structure_files
