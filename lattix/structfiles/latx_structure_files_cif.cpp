// CIF files as the library reads them: the item readers (cell, names,
// formula, symbols, wavelength, operators, title, Z) and the crystal reader
// of one data block: its cell, its space group from the symbol and the
// operators, and its atoms completed.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include "latx_atomic_tables.h"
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

constexpr int value_width = 256;

// The value of an item found from n_ini (which moves to its line) outside the
// text fields, in a text of the width; with next_line a blank value is taken
// from the line after it. found, when given, tells whether the item name was found.
std::string item_value(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view item,
                       bool next_line, int width = value_width, bool* found = nullptr) {
  std::string value;
  const int at = detail::find_cif_item(lines, n_ini, n_end, item, value);
  value = lsu::fit_width(value, static_cast<std::size_t>(width));
  if (found) *found = at > 0;
  if (at == 0) return value;
  n_ini = at;
  if (next_line && lsu::is_blank(value) && at < static_cast<int>(lines.size()))
    value = lsu::fit_width(lsu::adjustl(lines[static_cast<std::size_t>(at)]), static_cast<std::size_t>(width));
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

// The setting suffix of a Hermann-Mauguin symbol brought to ":1", ":R" or
// nothing; a suffix written after a colon stays as it is.
std::string normalise_setting(const std::string& symbol) {
  const int n = lsu::len_trim(symbol);
  if (n == 0 || symbol.find(':') != std::string::npos) return symbol;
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

// The value of an item as CIF writes it (quoted or not, on its line or a
// later one, a text field, a loop's first row), its lines joined by blanks;
// blank for the unknown "?" and inapplicable "." and when the item is absent.
// n_ini moves to the item's line when it is found. A value that runs on into
// other words of its line (a value holding blanks written without quotes)
// is not read: unread is set.
struct Item_Text {
  bool found = false;
  bool unread = false;
  std::string text;
};

Item_Text item_text(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view item) {
  Item_Text r;
  const detail::Cif_Item it = detail::cif_item(lines, n_ini, n_end, item);
  if (it.line == 0) return r;
  n_ini = it.line;
  r.found = true;
  if (!it.has_value) return r;
  if (it.run_on) {
    r.unread = true;
    return r;
  }
  std::string text = it.value.text;
  std::replace(text.begin(), text.end(), '\n', ' ');
  text = lsu::trim(lsu::adjustl(text));
  if (text != "?" && text != ".") r.text = text;
  return r;
}

// The first of the items that gives a value, searched from n_ini; n_ini
// moves to the line of the item read last.
std::string first_text(std::span<const std::string> lines, int& n_ini, int n_end,
                       std::initializer_list<std::string_view> items, std::string* found = nullptr) {
  for (std::string_view item : items)
    if (Item_Text v = item_text(lines, n_ini, n_end, item); !v.text.empty()) {
      if (found) *found = item;
      return v.text;
    }
  return "";
}

// The values written after the item name on its line, up to a comment, joined by blanks.
std::string written_after(std::span<const std::string> lines, int n_ini, int n_end, std::string_view item) {
  std::string rest;
  detail::find_cif_item(lines, n_ini, n_end, item, rest);
  std::vector<detail::Cif_Word> words;
  detail::cif_words(rest, words);
  std::string text;
  for (const detail::Cif_Word& w : words) text += (text.empty() ? "" : " ") + w.text;
  return text;
}

// The value of a descriptive item (a name, a formula): as item_text reads
// it, and a value holding blanks written without quotes whole.
std::string descriptive_text(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view item) {
  const Item_Text v = item_text(lines, n_ini, n_end, item);
  return v.unread ? written_after(lines, n_ini, n_end, item) : v.text;
}

constexpr std::string_view hm_item = "_symmetry_space_group_name_H-M";
constexpr std::string_view hm_alt_item = "_space_group_name_H-M_alt";
constexpr std::string_view hm_ref_item = "_space_group_name_H-M_ref";
constexpr std::string_view hall_item = "_symmetry_space_group_name_Hall";
constexpr std::string_view hall_new_item = "_space_group_name_Hall";

// The Hermann-Mauguin symbol as the block writes it, its setting letters kept.
std::string written_hm_symbol(std::span<const std::string> lines, int& n_ini, int n_end, std::string* found = nullptr) {
  int first = n_ini;
  std::string value = item_text(lines, first, n_end, hm_item).text;
  if (!value.empty()) {
    if (found) *found = hm_item;
    return value;
  }
  value = item_text(lines, n_ini, n_end, hm_alt_item).text;
  if (found && !value.empty()) *found = hm_alt_item;
  return value;
}

// The Hermann-Mauguin symbol as Read_CIF_HM reads it.
std::string hm_symbol(std::span<const std::string> lines, int& n_ini, int n_end, std::string* found = nullptr) {
  const std::string value = written_hm_symbol(lines, n_ini, n_end, found);
  return value.empty() ? value : normalise_setting(value);
}

// The Hermann-Mauguin symbol of the reference setting, as Read_CIF_HM_Ref reads it.
std::string hm_ref_symbol(std::span<const std::string> lines, int& n_ini, int n_end) {
  const std::string value = item_text(lines, n_ini, n_end, hm_ref_item).text;
  return value.empty() ? value : normalise_setting(value);
}

// The Hall symbol as Read_CIF_Hall reads it.
std::string hall_symbol(std::span<const std::string> lines, int& n_ini, int n_end, std::string* found = nullptr) {
  return first_text(lines, n_ini, n_end, {hall_item, hall_new_item}, found);
}

// The space-group symbol a block writes that could not be read as one value
// (blanks and no quotes), as written after its item name; blank when none.
std::string unread_symbol(std::span<const std::string> lines, int n_first, int n_last) {
  for (std::string_view item : {hm_item, hm_alt_item, hall_item, hall_new_item, hm_ref_item}) {
    int n = n_first;
    if (item_text(lines, n, n_last, item).unread) return written_after(lines, n_first, n_last, item);
  }
  return "";
}

// A count written as digits with at most one decimal point ("2", "0.5", ".9").
bool formula_count(std::string_view text, float& count) {
  if (text.empty() || std::count(text.begin(), text.end(), '.') > 1 || text == ".") return false;
  const auto digit_or_point = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; };
  if (!std::all_of(text.begin(), text.end(), digit_or_point)) return false;
  const std::string padded = text.front() == '.' ? "0" + std::string(text) : std::string(text);
  const auto [end, fault] = std::from_chars(padded.data(), padded.data() + padded.size(), count);
  return fault == std::errc() && end == padded.data() + padded.size() && std::isfinite(count);
}

using Species_Counts = std::vector<std::pair<std::string, float>>;

// The species of one formula word: symbols run together, each an upper-case
// letter and an optional lower-case one with its optional count ("SiO2",
// "CH4", "Fe2", "O"), as CIF writes symbols, every one an element; else, for
// a word not written so, one symbol of one or two letters in any case with
// its optional count ("pb", "CL2", "o4"), the symbol written as elements are
// (Pb, Cl, O). False for a word that reads neither way.
bool formula_word(std::string_view word, Species_Counts& out) {
  const auto at = [&](std::size_t i) { return i < word.size() ? static_cast<unsigned char>(word[i]) : 0; };
  const auto element = [](const std::string& symbol) {
    float mass = 0.0f;
    latx_atomic_tables::Get_Atomic_Mass(symbol, mass);
    return mass > 0.0f;
  };
  Species_Counts run;
  std::size_t i = 0;
  while (std::isupper(at(i))) {
    std::size_t j = i + 1;
    if (std::islower(at(j))) ++j;
    std::size_t k = j;
    while (std::isdigit(at(k)) || at(k) == '.') ++k;
    float count = 1.0f;
    if (k > j && !formula_count(word.substr(j, k - j), count)) break;
    if (!element(std::string(word.substr(i, j - i)))) break;
    run.emplace_back(std::string(word.substr(i, j - i)), count);
    i = k;
  }
  if (i == word.size() && !run.empty()) {
    out.insert(out.end(), run.begin(), run.end());
    return true;
  }
  float count = 1.0f;
  const std::size_t head = std::isalpha(at(1)) ? 2 : 1;
  if (!std::isalpha(at(0)) || !(word.size() == head || formula_count(word.substr(head), count))) return false;
  out.emplace_back(lsu::u_case(word.substr(0, 1)) + lsu::l_case(word.substr(1, head - 1)), count);
  return true;
}

// The species and counts of a sum formula, each species once with its
// counts added, in the order they first appear: words of a symbol and its
// count (a count written apart after its symbol joins it, as older files
// wrote them), symbols run together, and groups in parentheses, each with
// the multiplier written right after its closing parenthesis ("V (O2 H)",
// "Ca3 (P O4)2"). False for a text that does not read so.
bool formula_species(std::string_view text, Species_Counts& species) {
  std::vector<Species_Counts> open(1);
  std::vector<std::string> words;
  const auto flush = [&]() {
    for (const std::string& w : CIF_Formula_Words(words))
      if (!formula_word(w, open.back())) return false;
    words.clear();
    return true;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '(') {
      if (!flush()) return false;
      open.emplace_back();
      ++i;
    } else if (c == ')') {
      if (!flush() || open.size() < 2) return false;
      std::size_t j = ++i;
      while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
      float multiplier = 1.0f;
      if (j > i && !formula_count(text.substr(i, j - i), multiplier)) return false;
      i = j;
      Species_Counts group = std::move(open.back());
      open.pop_back();
      for (auto& [symbol, count] : group) open.back().emplace_back(symbol, count * multiplier);
    } else {
      const std::size_t from = i;
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '(' && text[i] != ')') ++i;
      words.emplace_back(text.substr(from, i - from));
    }
  }
  if (!flush() || open.size() != 1) return false;
  species.clear();
  for (const auto& [symbol, count] : open.front()) {
    const auto same = std::find_if(species.begin(), species.end(),
                                   [&](const auto& s) { return lsu::u_case(s.first) == lsu::u_case(symbol); });
    if (same != species.end()) same->second += count;
    else species.emplace_back(symbol, count);
  }
  return !species.empty();
}

// The data-block start table: entries 1..21; false (with the error set) for
// more than 20 blocks. No line of a text field opens a block.
bool block_starts(std::span<const std::string> lines, int nlines, std::array<int, detail::phase_table_size + 1>& ip) {
  ip.fill(nlines);
  ip[1] = 1;
  const std::vector<bool> in_text_field = detail::cif_text_field_lines(lines, nlines);
  const auto opens = [&](int i) {
    return !in_text_field[static_cast<std::size_t>(i - 1)] &&
           lsu::l_case(columns(lsu::adjustl(lines[i - 1]), 1, 5)) == "data_";
  };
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

constexpr std::array<std::string_view, 6> cell_items{"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                    "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};

// The number of an item found from n_ini (which moves to its line): its
// one value, on the item's line or a later one, as CIF writes it.
struct Item_Number {
  bool found = false;
  detail::Cif_Number state = detail::Cif_Number::bad;
  float value = 0.0f;
  float sigma = 0.0f;
  std::string text;  // the value as written
};

Item_Number item_number(std::span<const std::string> lines, int& n_ini, int n_end, std::string_view item) {
  Item_Number r;
  const detail::Cif_Item it = detail::cif_item(lines, n_ini, n_end, item);
  if (it.line == 0) return r;
  r.found = true;
  n_ini = it.line;
  if (!it.has_value) return r;
  // More values after it on its line are no number of the item.
  if (it.run_on) {
    r.text = written_after(lines, n_ini, n_end, item);
    return r;
  }
  r.text = it.value.text;
  r.state = detail::cif_number({it.value.text, it.value.quoted}, r.value, r.sigma);
  return r;
}

// " (line n)", the place of a cell item in the messages.
std::string at_line(int n) { return " (line " + runtime_format::free_form(n) + ")"; }

// Where the parameters that cell_fault finds at fault stand: the item and its
// line for the one it names ("beta = 200.0000 is not an angle ..."), the lines
// of the angles given for angles that close no cell, of every item given for
// a fault of them all (a volume beyond a real's range).
std::string fault_place(const std::string& fault, const std::array<int, 6>& lines) {
  static const char* const names[] = {"a", "b", "c", "alpha", "beta", "gamma"};
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (fault.starts_with(std::string(names[k]) + " ") && lines[k] > 0)
      return " (" + std::string(cell_items[k]) + ", line " + runtime_format::free_form(lines[k]) + ")";
  int first = 0, last = 0;
  for (std::size_t k = fault.find("angles") == std::string::npos ? 0 : 3; k < lines.size(); ++k)
    if (const int n = lines[k]; n > 0) first = first == 0 ? n : std::min(first, n), last = std::max(last, n);
  if (first == last) return first == 0 ? std::string() : at_line(first);
  return " (lines " + runtime_format::free_form(first) + " to " + runtime_format::free_form(last) + ")";
}

// The cell of a data block: the six items as Read_CIF_Cell reads them; false,
// with the error state naming the item (and its line), for a length that is
// missing, a value that is no finite number or a length that is not positive,
// and the fault of cell_fault for parameters that make no cell, with the item
// and line it names. A missing angle is 90 degrees.
bool block_cell(std::span<const std::string> lines, int n_first, int n_last, std::array<float, 6>& cell,
                std::array<float, 6>& sigmas) {
  cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  sigmas.fill(0.0f);
  CIF_Cell_Lines.fill(0);
  for (std::size_t k = 0; k < cell_items.size(); ++k) {
    int n = n_first;
    const Item_Number r = item_number(lines, n, n_last, cell_items[k]);
    if (!r.found && k < 3) {
      set_error(" => The cell length " + std::string(cell_items[k]) + " is missing");
      return false;
    }
    if (!r.found) continue;
    CIF_Cell_Lines[k] = n;
    if (r.state != detail::Cif_Number::ok) {
      set_error(" => Unreadable or non-finite value of " + std::string(cell_items[k]) + ": " + r.text + at_line(n));
      return false;
    }
    if (k < 3 && !(r.value > 0.0f)) {
      set_error(" => The cell length " + std::string(cell_items[k]) + " must be positive: " + r.text + at_line(n));
      return false;
    }
    cell[k] = r.value;
    sigmas[k] = r.sigma;
  }
  if (const std::string fault = cm::cell_fault({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]});
      !fault.empty()) {
    set_error(" => No usable cell: " + fault + fault_place(fault, CIF_Cell_Lines));
    return false;
  }
  return true;
}

// The operator of a row of the symmetry loop: its first value holding a comma
// (quoted or not), else the text between the row's first and last quotes.
std::string operator_of(std::string_view row) {
  std::vector<detail::Cif_Word> words;
  if (detail::cif_words(row, words))
    for (const detail::Cif_Word& w : words)
      if (w.text.find(',') != std::string::npos) return lsu::trim(w.text);
  std::string text(row);
  return unquote(text) ? lsu::trim(text) : std::string();
}

// The operator texts of the symmetry item of a window, as Read_CIF_Symm reads them.
struct Symmetry_Rows {
  bool found = false;
  int item_line = 0;  // the line of the item name found
  int after = 0;      // the line after the blank line that ended the rows; 0 when none did
  std::vector<std::string> ops;
};

// The item "_symmetry_equiv_pos_as_xyz", or "_space_group_symop_operation_xyz"
// when the first has no value on its line, and its operators: the value on
// the item's line, else the rows after the loop's header. The rows end at a
// blank line, at the next item, at "loop_" or "data_", or at the window end.
Symmetry_Rows symmetry_rows(std::span<const std::string> lines, int n_ini, int n_end) {
  Symmetry_Rows r;
  int first = n_ini;
  std::string value = item_value(lines, first, n_end, "_symmetry_equiv_pos_as_xyz", false, value_width, &r.found);
  if (lsu::is_blank(value)) {
    int second = n_ini;
    bool found_second = false;
    const std::string other =
        item_value(lines, second, n_end, "_space_group_symop_operation_xyz", false, value_width, &found_second);
    if (found_second) {
      first = second;
      value = other;
      r.found = true;
    }
  }
  if (!r.found) return r;
  r.item_line = first;
  const auto add = [&](std::string_view row) {
    if (std::string op = operator_of(row); !op.empty()) r.ops.push_back(std::move(op));
  };
  value = lsu::adjustl(value);
  bool rows_begun = !lsu::is_blank(value);
  if (rows_begun && !value.starts_with('#') && !value.starts_with('?')) add(value);
  for (int i = first + 1; i <= detail::window_end(lines, n_end); ++i) {
    const std::string text = lsu::adjustl(lines[static_cast<std::size_t>(i - 1)]);
    if (lsu::is_blank(text)) {
      r.after = i + 1;
      break;
    }
    if (text.starts_with('#') || text.starts_with('?')) continue;
    if (text.starts_with('_') && !rows_begun) continue;  // the rest of the loop's header
    if (detail::cif_loop_end(text)) break;
    rows_begun = true;
    add(text);
  }
  return r;
}

// True when the two operators differ by a lattice translation at most.
bool same_operator(const sym::Sym_Oper_Type& a, const sym::Sym_Oper_Type& b) {
  if (!(a.Rot_Mat == b.Rot_Mat)) return false;
  for (int k = 0; k < 3; ++k) {
    const double d = static_cast<double>(a.Transl[k]) - static_cast<double>(b.Transl[k]);
    if (std::fabs(d - std::round(d)) > 1.0e-3) return false;
  }
  return true;
}

// The product a b of two operators, its translation reduced into [0, 1).
sym::Sym_Oper_Type product(const sym::Sym_Oper_Type& a, const sym::Sym_Oper_Type& b) {
  sym::Sym_Oper_Type p;
  for (int i = 1; i <= 3; ++i) {
    double t = a.Transl[i - 1];
    for (int k = 1; k <= 3; ++k) t += a.Rot_Mat(i, k) * static_cast<double>(b.Transl[k - 1]);
    p.Transl[i - 1] = static_cast<float>(t - std::floor(t));
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) p.Rot_Mat(i, j) += a.Rot_Mat(i, k) * b.Rot_Mat(k, j);
  }
  return p;
}

// Operators kept apart by rotation, so that finding one modulo lattice
// translations looks at the few of its rotation only.
struct Operator_Set {
  std::vector<mat3<int>> rotations;
  std::vector<std::vector<sym::Sym_Oper_Type>> with_rotation;  // entry k: the operators of rotations[k]

  bool holds(const sym::Sym_Oper_Type& op) const {
    const auto r = std::find(rotations.begin(), rotations.end(), op.Rot_Mat);
    if (r == rotations.end()) return false;
    const auto& ops = with_rotation[static_cast<std::size_t>(r - rotations.begin())];
    return std::any_of(ops.begin(), ops.end(), [&](const sym::Sym_Oper_Type& o) { return same_operator(o, op); });
  }
  // Adds the operator; false when it is held already.
  bool add(const sym::Sym_Oper_Type& op) {
    if (holds(op)) return false;
    const auto r = std::find(rotations.begin(), rotations.end(), op.Rot_Mat);
    if (r != rotations.end()) {
      with_rotation[static_cast<std::size_t>(r - rotations.begin())].push_back(op);
    } else {
      rotations.push_back(op.Rot_Mat);
      with_rotation.push_back({op});
    }
    return true;
  }
};

int determinant(const mat3<int>& m) {
  return m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
         m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
}

// True when every operator of g is one of G.
bool within(const Space_Group_Type& g, const Space_Group_Type& G) {
  Operator_Set set;
  for (int j = 1; j <= G.Multiplicity; ++j) set.add(G.SymOp(j));
  for (int i = 1; i <= g.Multiplicity; ++i)
    if (!set.holds(g.SymOp(i))) return false;
  return true;
}

// Generators of a closed operator list as the generator expansion of the
// symmetry module takes them: every centring translation of the list, then
// one operator of each rotation, written with the shortest translation among
// its centring copies; in a centric list only the inversion and the proper
// rotations (the others are their products).
std::vector<std::string> generators_of(const std::vector<sym::Sym_Oper_Type>& ops,
                                       const std::vector<std::string>& texts) {
  const mat3<int> identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const mat3<int> inversion{{-1, 0, 0, 0, -1, 0, 0, 0, -1}};
  const bool centric = std::any_of(ops.begin(), ops.end(), [&](const auto& op) { return op.Rot_Mat == inversion; });
  const auto length = [](const sym::Sym_Oper_Type& op) { return op.Transl[0] + op.Transl[1] + op.Transl[2]; };
  std::vector<std::string> chosen;
  for (std::size_t k = 0; k < ops.size(); ++k)
    if (ops[k].Rot_Mat == identity && length(ops[k]) > 0.0f) chosen.push_back(texts[k]);
  std::vector<mat3<int>> rotations{identity};
  for (std::size_t k = 0; k < ops.size(); ++k) {
    const mat3<int>& r = ops[k].Rot_Mat;
    if (std::find(rotations.begin(), rotations.end(), r) != rotations.end()) continue;
    if (centric && determinant(r) < 0 && !(r == inversion)) continue;
    rotations.push_back(r);
    std::size_t shortest = k;
    for (std::size_t j = k; j < ops.size(); ++j)
      if (ops[j].Rot_Mat == r && length(ops[j]) < length(ops[shortest])) shortest = j;
    chosen.push_back(texts[shortest]);
  }
  return chosen.empty() ? std::vector<std::string>{texts[0]} : chosen;
}

// An operator in whole numbers: its rotation and its translation in units of
// 1/D of the cell, reduced into [0, D).
struct Exact_Operator {
  mat3<int> r;
  std::array<long long, 3> t{};
  auto key() const {
    std::array<long long, 12> k{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) k[static_cast<std::size_t>(3 * (i - 1) + j - 1)] = r(i, j);
    for (std::size_t i = 0; i < 3; ++i) k[9 + i] = t[i];
    return k;
  }
};

// The group that the operators generate, every product of them taken modulo
// whole cells in exact fractions; blank, or what keeps it from being a
// group of a space group: more operators than one holds (max_operators), a
// translation that is no fraction of a denominator up to 1000, or
// translations whose common denominator is beyond 100000.
std::string generated_group(const std::vector<sym::Sym_Oper_Type>& ops, std::vector<sym::Sym_Oper_Type>& group,
                            std::vector<std::string>& texts) {
  const std::string too_many = "their products make more operators than a space group holds";
  std::vector<std::array<std::array<int, 2>, 3>> fractions;
  long long D = 1;
  for (const sym::Sym_Oper_Type& op : ops) {
    auto& f = fractions.emplace_back();
    for (std::size_t i = 0; i < 3; ++i) {
      if (!detail::translation_fraction(op.Transl[i], f[i][0], f[i][1]))
        return "a translation, " + runtime_format::free_form(op.Transl[i]) + ", is no fraction of the cell";
      D = std::lcm(D, static_cast<long long>(f[i][1]));
      if (D > 100000) return too_many;
    }
  }
  std::vector<Exact_Operator> generators;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    Exact_Operator e{ops[k].Rot_Mat, {}};
    for (std::size_t i = 0; i < 3; ++i) e.t[i] = fractions[k][i][0] * (D / fractions[k][i][1]);
    generators.push_back(e);
  }
  const auto product = [D](const Exact_Operator& a, const Exact_Operator& b) {
    Exact_Operator p{};
    for (int i = 1; i <= 3; ++i) {
      long long t = a.t[static_cast<std::size_t>(i - 1)];
      for (int k = 1; k <= 3; ++k) t += a.r(i, k) * b.t[static_cast<std::size_t>(k - 1)];
      p.t[static_cast<std::size_t>(i - 1)] = ((t % D) + D) % D;
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) p.r(i, j) += a.r(i, k) * b.r(k, j);
    }
    return p;
  };
  // Every product of the generators: each element found times each generator.
  std::vector<Exact_Operator> all;
  std::set<std::array<long long, 12>> seen;
  const auto add = [&](const Exact_Operator& e) {
    if (seen.insert(e.key()).second) all.push_back(e);
  };
  for (const Exact_Operator& g : generators) add(g);
  for (std::size_t n = 0; n < all.size(); ++n) {
    for (const Exact_Operator& g : generators) {
      add(product(all[n], g));
      if (all.size() > static_cast<std::size_t>(detail::max_operators)) return too_many;
    }
  }
  group.clear();
  texts.clear();
  for (const Exact_Operator& e : all) {
    sym::Sym_Oper_Type op;
    op.Rot_Mat = e.r;
    for (std::size_t i = 0; i < 3; ++i)
      op.Transl[i] = static_cast<float>(static_cast<double>(e.t[i]) / static_cast<double>(D));
    std::string text;
    sym::get_symsymbi(op.Rot_Mat, op.Transl, text);
    group.push_back(op);
    texts.push_back(lsu::trim(lsu::adjustl(text)));
  }
  return "";
}

// What the operators of a file were: how many texts, how many distinct
// operators (the same rotation and translation up to whole cells are one),
// and whether they were completed by their products.
struct Operator_Reading {
  int listed = 0;
  int distinct = 0;
  bool completed = false;
};

// The group of the operator texts of a file; false, with the error state
// set, when one does not read, when they are more distinct operators than a
// space group holds, or when the group they generate is none (more
// operators than a space group holds, translations of no lattice). An
// operator listed again is one operator. Operators that do not form a group
// (a product of two of them is none of them, modulo lattice translations)
// are completed by their products.
bool operator_group(std::span<const std::string> texts, Space_Group_Type& spg, Operator_Reading& reading) {
  reading = {static_cast<int>(texts.size()), 0, false};
  Operator_Set set;
  std::vector<sym::Sym_Oper_Type> distinct;
  std::vector<std::string> distinct_texts;
  for (const std::string& given : texts) {
    const std::string text = lsu::trim(lsu::adjustl(given));
    sym::Sym_Oper_Type op;
    // An operator has three components: a fourth, or an empty one after a
    // last comma, is no operator of a space group.
    if (const auto commas = std::count(text.begin(), text.end(), ','); commas != 2)
      return detail::failure(" => Unreadable symmetry operator '" + text + "': " +
                             runtime_format::free_form(static_cast<int>(commas) + 1) +
                             " comma-separated components, where an operator has three");
    sym::read_xsym(text, 1, op.Rot_Mat, &op.Transl);
    if (sym::err_symm)
      return detail::failure(" => Unreadable symmetry operator '" + text + "': " + lsu::trim(sym::err_symm_mess));
    for (float& t : op.Transl) t -= std::floor(t);
    if (!set.add(op)) continue;
    distinct.push_back(op);
    distinct_texts.push_back(text);
  }
  const int n = static_cast<int>(distinct.size());
  reading.distinct = n;
  if (n > detail::max_operators)
    return detail::failure(" => More symmetry operators than a space group holds: " + runtime_format::free_form(n) +
                           (n < reading.listed ? " distinct ones of the " + runtime_format::free_form(reading.listed) +
                                                     " listed"
                                               : std::string()) +
                           " (at most 192)");
  bool closed = true;
  for (const sym::Sym_Oper_Type& a : distinct)
    for (const sym::Sym_Oper_Type& b : distinct) closed = closed && set.holds(product(a, b));
  std::vector<sym::Sym_Oper_Type> group = distinct;
  std::vector<std::string> group_texts = distinct_texts;
  const std::string not_group =
      " => The " + runtime_format::free_form(n) + " symmetry operators of the file do not form a group";
  if (const std::string fault = closed ? std::string() : generated_group(distinct, group, group_texts);
      !fault.empty())
    return detail::failure(not_group + ": " + fault);
  if (const std::string fault = detail::lattice_translation_fault(group, distinct_texts); !fault.empty())
    return detail::failure(" => " + fault);
  const std::vector<std::string> generators = generators_of(group, group_texts);
  sym::Set_SpaceGroup(" ", spg, std::span<const std::string>(generators), static_cast<int>(generators.size()), "GEN");
  if (sym::err_symm || spg.Multiplicity != static_cast<int>(group.size()))
    return detail::failure(closed ? " => The symmetry operators of the file give no space group: " +
                                        lsu::trim(sym::err_symm_mess)
                                  : not_group + ": the group of their products is no space group");
  reading.completed = !closed;
  return true;
}

// What was done with the operators of a file: operators listed more than
// once were taken once; operators that do not form a group gave the group
// they generate, or the group of the file's symbol that holds them.
std::vector<std::string> operator_notes(const Operator_Reading& r, const Space_Group_Type& spg, bool by_symbol) {
  std::vector<std::string> notes;
  if (const int repeated = r.listed - r.distinct; repeated > 0)
    notes.push_back(" => " + runtime_format::free_form(repeated) + " of the " + runtime_format::free_form(r.listed) +
                    " symmetry operators of the file repeat others (up to whole cells): each is taken once");
  if (!r.completed) return notes;
  const std::string head = " => The " + runtime_format::free_form(r.distinct) +
                           " symmetry operators of the file do not form a group: ";
  const std::string order = runtime_format::free_form(spg.Multiplicity);
  if (by_symbol)
    notes.push_back(head + "they are operators of " + lsu::trim(spg.HM_Symb) +
                    ", the group of its symbol, which is used");
  else if (spg.SG_Num == 0)
    notes.push_back(head + "the group of " + order + " operators they generate, of no tabulated setting, is used");
  else
    notes.push_back(head + "the group they generate, " + lsu::trim(spg.HM_Symb) + " of " + order +
                    " operators, is used");
  return notes;
}

// The space group of a data block. Its symbol is the Hermann-Mauguin symbol
// (in the spaced form of the settings table), else the Hall symbol, else the
// Hermann-Mauguin symbol of the reference setting. When the block lists
// operators they decide: their group (completed by their products when they
// do not form one) is used unless every one of them belongs to the symbol's
// group (the list is that group's, or only part of it, as the identity alone
// or the operators without the centring translations), in which case the
// symbol's group is. A symbol that names a different group does not count
// against the operators. False, with the error state set, when no group can
// be built. CIF_Group_Notes says how the operators were taken.
bool block_group(std::span<const std::string> lines, int n_first, int n_last, Space_Group_Type& spg) {
  CIF_Group_Notes.clear();
  int n = n_first;
  const std::string hm = lsu::trim(hm_symbol(lines, n, n_last));
  std::string symbol;
  if (hm.empty() || !Spaced_HM_Symbol(hm, symbol)) {
    n = n_first;
    symbol = lsu::trim(hall_symbol(lines, n, n_last));
  }
  n = n_first;
  const std::string ref = symbol.empty() ? lsu::trim(hm_ref_symbol(lines, n, n_last)) : std::string();
  if (symbol.empty() && !Spaced_HM_Symbol(ref, symbol)) symbol.clear();
  const Symmetry_Rows rows = symmetry_rows(lines, n_first, n_last);
  if (rows.ops.empty()) {
    if (!symbol.empty()) return detail::build_group(symbol, spg);
    if (!hm.empty() || !ref.empty()) {
      // named as the file writes it, its setting letters kept ('Q 9 z')
      int k = n_first;
      const std::string written = lsu::trim(hm.empty() ? item_text(lines, k, n_last, hm_ref_item).text
                                                       : written_hm_symbol(lines, k, n_last));
      return detail::failure(" => Unknown space-group symbol: " + written);
    }
    if (const std::string written = unread_symbol(lines, n_first, n_last); !written.empty())
      return detail::failure(" => Space-group symbol not read (a symbol holding blanks is read only in quotes): " +
                             written);
    return detail::failure(" => No Space Group/No Symmetry information in this file ");
  }
  Space_Group_Type named;
  bool have_named = false;
  if (!symbol.empty()) {
    sym::Set_SpaceGroup(symbol, named);
    have_named = !sym::err_symm && named.Multiplicity > 0;
  }
  Operator_Reading reading;
  if (!operator_group(rows.ops, spg, reading)) return false;
  // Built again so that the symmetry module's current lattice describes the group kept.
  const bool by_symbol = have_named && within(spg, named);
  if (by_symbol && !detail::build_group(symbol, spg)) return false;
  CIF_Group_Notes = operator_notes(reading, spg, by_symbol);
  // A symbol that names another group gives way to the operators, said.
  if (have_named && !by_symbol)
    CIF_Group_Notes.push_back(
        " => The symmetry operators of the file are not those of " + lsu::trim(named.HM_Symb) +
        ", the group of its symbol: " +
        (spg.SG_Num != 0 ? "the group they form, " + lsu::trim(spg.HM_Symb) + ", is used"
                         : "the group of " + runtime_format::free_form(spg.Multiplicity) +
                               " operators they form, of no tabulated setting, is used"));
  return true;
}

// Site multiplicity, occupancy in the structure-factor form, B and betas. An
// occupancy of 0 (or none) stands for the whole site; the occupancies are
// checked (check_occupancies) before a negative one, which no site holds,
// is taken for the whole site too.
void complete_atoms(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms) {
  CIF_Site_Notes = Take_CIF_Sites(cell, spg, atoms);
  const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
  for (int i = 1; i <= atoms.natoms; ++i) {
    Atom_Record_Type& a = atoms.atoms(i);
    a.site_mult = sym::get_multip_pos(a.x, spg);
    const float q = a.occ * static_cast<float>(a.site_mult) / general;
    a.occ = std::fabs(q) < 1.0e-5f ? static_cast<float>(a.site_mult) / general : q;
  }
  detail::check_occupancies(spg, atoms, Occupancy_Form::chemical);
  for (int i = 1; i <= atoms.natoms; ++i) {
    Atom_Record_Type& a = atoms.atoms(i);
    if (a.occ < 0.0f) a.occ = static_cast<float>(a.site_mult) / general;
    if (a.thermal_kind == "aniso") {
      if (a.u_kind == "u_ij") a.u = cm::convert_u_betas(a.u, cell);
      if (a.u_kind == "b_ij") a.u = cm::convert_b_betas(a.u, cell);
      a.u_kind = "beta";
    } else {
      a.thermal_kind = "isotr";
      // A B read as such is kept as written, not its value rebuilt from Uiso to the last bit.
      const float b = detail::eight_pi2 * a.u_eq;
      if (std::fabs(b - a.biso) > 1.0e-6f * std::max(1.0f, std::fabs(b))) a.biso = b;
    }
  }
}

}  // namespace

// A value that is no finite number leaves the default, as a missing item
// does; the first fault found is the error reported.
void Read_CIF_Cell(std::span<const std::string> lines, int& n_ini, int n_end, std::array<float, 6>& cell,
                   std::array<float, 6>* cell_std) {
  init_err_strfiles();
  cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::array<float, 6> sigmas{};
  const int entry = n_ini;
  for (std::size_t k = 0; k < cell_items.size(); ++k) {
    n_ini = entry;
    const Item_Number r = item_number(lines, n_ini, n_end, cell_items[k]);
    const bool length = k < 3;
    if (r.state == detail::Cif_Number::ok) {
      cell[k] = r.value;
      sigmas[k] = r.sigma;
    } else if (k == cell_items.size() - 1) {
      n_ini = entry;
    }
    if (err_strfiles) continue;
    if (!r.found && length) set_error(" => The cell length " + std::string(cell_items[k]) + " is missing");
    else if (r.found && r.state != detail::Cif_Number::ok)
      set_error(" => Unreadable or non-finite value of " + std::string(cell_items[k]) + ": " + r.text + at_line(n_ini));
    else if (r.found && length && !(r.value > 0.0f))
      set_error(" => The cell length " + std::string(cell_items[k]) + " must be positive: " + r.text + at_line(n_ini));
  }
  if (cell_std) *cell_std = sigmas;
}

void Read_CIF_ChemName(std::span<const std::string> lines, int& n_ini, int n_end, std::string& name) {
  std::string value = descriptive_text(lines, n_ini, n_end, "_chemical_name_common");
  if (value.empty()) value = descriptive_text(lines, n_ini, n_end, "_chemical_name_systematic");
  lsu::set_text(name, value);
}

std::vector<std::string> CIF_Formula_Words(std::span<const std::string> words) {
  const auto numeric = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-'; };
  std::vector<std::string> joined;
  for (const std::string& given : words) {
    const std::string w = lsu::trim(given);
    if (w.empty()) continue;
    if (!joined.empty() && numeric(w[0]) && std::ranges::none_of(joined.back(), numeric)) joined.back() += w;
    else joined.push_back(w);
  }
  return joined;
}

void Read_CIF_Formula(std::span<const std::string> lines, int& n_ini, int n_end, int& n_species,
                      std::span<std::string> species, std::span<float> counts) {
  n_species = 0;
  CIF_Formula_Fault.clear();
  for (std::string& s : species) lsu::set_text(s, "");
  std::fill(counts.begin(), counts.end(), 0.0f);
  const std::string value = descriptive_text(lines, n_ini, n_end, "_chemical_formula_sum");
  if (value.empty()) return;
  Species_Counts read;
  if (!formula_species(value, read)) {
    CIF_Formula_Fault = value;
    return;
  }
  n_species = std::min(static_cast<int>(read.size()), static_cast<int>(species.size()));
  for (std::size_t k = 0; k < static_cast<std::size_t>(n_species); ++k) {
    lsu::set_text(species[k], read[k].first);
    if (k < counts.size()) counts[k] = read[k].second;
  }
}

bool CIF_Formula_Species(std::string_view text, std::vector<std::pair<std::string, float>>& species) {
  if (formula_species(text, species)) return true;
  species.clear();
  return false;
}

bool Read_CIF_Space_Group(std::span<const std::string> lines, int n_first, int n_last, Space_Group_Type& spg) {
  const std::vector<std::string> plain = detail::cif_blanks_for_tabs(lines);
  return block_group(plain, n_first, n_last, spg);
}

void Read_CIF_Hall(std::span<const std::string> lines, int& n_ini, int n_end, std::string& symbol, std::string* item) {
  lsu::set_text(symbol, hall_symbol(lines, n_ini, n_end, item));
}

void Read_CIF_HM(std::span<const std::string> lines, int& n_ini, int n_end, std::string& symbol, std::string* item) {
  const std::string value = hm_symbol(lines, n_ini, n_end, item);
  std::string spaced;
  lsu::set_text(symbol, Spaced_HM_Symbol(value, spaced) ? spaced : value);
}

void Read_CIF_HM_Ref(std::span<const std::string> lines, int& n_ini, int n_end, std::string& symbol) {
  const std::string value = hm_ref_symbol(lines, n_ini, n_end);
  std::string spaced;
  lsu::set_text(symbol, Spaced_HM_Symbol(value, spaced) ? spaced : value);
}

bool CIF_Operators_Group(std::span<const std::string> texts, Space_Group_Type& spg, std::vector<std::string>& notes) {
  notes.clear();
  Operator_Reading reading;
  if (!operator_group(texts, spg, reading)) return false;
  notes = operator_notes(reading, spg, false);
  return true;
}

void Read_CIF_Lambda(std::span<const std::string> lines, int& n_ini, int n_end, float& lambda) {
  lambda = 0.71073f;
  if (const Item_Number r = item_number(lines, n_ini, n_end, "_diffrn_radiation_wavelength");
      r.state == detail::Cif_Number::ok)
    lambda = r.value;
}

// Only a found symmetry item starts the scan of the operator rows.
void Read_CIF_Symm(std::span<const std::string> given, int& n_ini, int n_end, int& n_ops,
                   std::span<std::string> ops) {
  const std::vector<std::string> plain = detail::cif_blanks_for_tabs(given);
  const std::span<const std::string> lines(plain);
  n_ops = 0;
  for (std::string& op : ops) lsu::set_text(op, "");
  const Symmetry_Rows r = symmetry_rows(lines, n_ini, n_end);
  if (!r.found) return;
  n_ini = r.after > 0 ? r.after : r.item_line;
  n_ops = static_cast<int>(std::min(r.ops.size(), ops.size()));
  for (int k = 0; k < n_ops; ++k) lsu::set_text(ops[static_cast<std::size_t>(k)], r.ops[static_cast<std::size_t>(k)]);
}

// The title is read by the value rules of CIF: "?" and "." are no title, a
// quote ends only before a blank (so that a title may hold the other quote
// or an apostrophe), and the title of a text field is its first line of
// text, on its opening ";" line or after it, without the ";" delimiters. A
// text field opened by "; ?", the unknown title of the submission forms, is
// none.
void Read_CIF_Title(std::span<const std::string> lines, int& n_ini, int n_end, std::string& title) {
  int n = n_ini;
  if (lsu::trim(item_value(lines, n, n_end, "_publ_section_title", true)) == "; ?") {
    n_ini = n;
    lsu::set_text(title, "");
    return;
  }
  const detail::Cif_Item it = detail::cif_item(lines, n_ini, n_end, "_publ_section_title");
  if (it.line > 0) n_ini = it.line;
  std::string text;
  if (it.run_on) text = written_after(lines, n_ini, n_end, "_publ_section_title");  // blanks left unquoted: whole
  else if (it.has_value) text = it.value.text.substr(0, it.value.text.find('\n'));
  text = lsu::trim(lsu::adjustl(text));
  if (!it.value.quoted && (text == "?" || text == ".")) text.clear();
  lsu::set_text(title, text);
}

void Read_CIF_Z(std::span<const std::string> lines, int& n_ini, int n_end, int& z) {
  z = 0;
  if (const Item_Number r = item_number(lines, n_ini, n_end, "_cell_formula_units_Z"); r.state == detail::Cif_Number::ok)
    z = detail::count_of(r.value);
}

void Read_CIF_Crystal(std::span<const std::string> given, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                      Atom_List_Type& atoms, std::optional<std::string_view> frame_code, std::optional<int> phase) {
  const std::vector<std::string> plain = detail::cif_blanks_for_tabs(given);
  const std::span<const std::string> lines(plain);
  atoms = Atom_List_Type{};
  spg = Space_Group_Type{};
  CIF_Group_Notes.clear();
  CIF_Site_Notes.clear();
  cfl_occupancy_notes.clear();
  cfl_occupancy_refusal.clear();
  const int n = std::min(nlines, static_cast<int>(lines.size()));
  std::array<int, detail::phase_table_size + 1> ip{};
  if (!block_starts(lines, n, ip)) return;
  const int p = phase.value_or(1);
  if (!detail::valid_phase(p)) return;
  const int n_first = ip[p];
  const int n_last = ip[p + 1];
  if (const int open = detail::open_text_field(lines, n_first, n_last); open > 0)
    return set_error(" => Unterminated text field opened at line " + runtime_format::free_form(open));

  std::array<float, 6> c{};
  std::array<float, 6> s{};
  if (!block_cell(lines, n_first, n_last, c, s)) return;
  cm::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, frame_code.value_or("A"),
                       vec3<float>{s[0], s[1], s[2]}, vec3<float>{s[3], s[4], s[5]});

  int n_ini = n_first;
  int natoms = 0;
  Read_CIF_Atoms(lines, n_ini, n_last, natoms, atoms);
  if (err_strfiles) return;
  if (!block_group(lines, n_first, n_last, spg)) return;
  complete_atoms(cell, spg, atoms);
}

}  // namespace latx_structure_files
