// Construction of a space-group record: the reduced operator list from a
// Hermann-Mauguin symbol, a number, a Hall symbol, generators or a fixed
// operator list, completed with the inversion partners and the centring
// copies, the operator texts, the symbols of the settings-table row whose
// group it is and the special Wyckoff orbits of that setting. A list that is no
// group is refused.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;
namespace tables = latx_symmetry_tables;
using latx_string_utilities::assign_text;
using latx_string_utilities::trim;

constexpr int work_operators = 384;
// Characters of the Hall symbol that the table and the record hold.
constexpr std::size_t hall_width = 16;

constexpr std::array<const char*, 8> crystal_systems{"",           "Triclinic", "Monoclinic", "Orthorhombic",
                                                     "Tetragonal", "Trigonal",  "Hexagonal",  "Cubic"};

constexpr std::array<const char*, 9> centring_texts{
    "",
    "  P: { 000 }",
    "  A: { 000;  0  1/2 1/2 }+",
    "  B: { 000; 1/2  0  1/2 }+",
    "  C: { 000; 1/2 1/2  0  }+",
    "  I: { 000; 1/2 1/2 1/2 }+",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+"};

constexpr std::array<const char*, 3> centre_texts{"Centric (-1 not at origin)", "Acentric", "Centric (-1 at origin)"};

// Settings-table entries that are built from their Hall symbol even when
// found by their Hermann-Mauguin symbol.
constexpr std::array<int, 7> hall_built_entries{211, 213, 215, 375, 429, 457, 463};

// Working state of one construction.
struct build_state {
  std::string symbol;  // first 20 characters of the symbol, upper case
  std::string whole;   // the whole symbol, upper case, read as a Hall symbol
  std::string mode;    // "HMS", "ITC", "HAL", "GEN", "FIX" or blank
  int h = 0;           // matching settings-table entry, 0 when none
  std::vector<mat3<int>> rotations = std::vector<mat3<int>>(work_operators);
  std::vector<vec3<float>> translations = std::vector<vec3<float>>(work_operators);
  int system = 0;
  int lattice = 1;
  int centre = 1;
  vec3<float> centre_pos{};
  std::string lattice_symbol = std::string(2, ' ');
  int count = 0;
  int generators = 0;
  bool hall_route = false;  // HMS: built from the Hall symbol of the row found
};

// Entry index of a fixed text table; blank outside the table.
const char* table_text(int index, const auto& table) {
  return index >= 0 && index < static_cast<int>(table.size()) ? table[index] : "";
}

// -------------------------------------------------------- settings-table lookups

// The symbol (upper case) in the table's form: no blanks around ":", and
// origin choice 2 (":2") and hexagonal axes (":H") without the suffix, as the
// table writes them for the groups that have origin choice 1 (":1") or
// rhombohedral axes (":R").
std::string table_form(const std::string& symbol) {
  const std::string text = trim(strings::adjustl(symbol));
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return text;
  const std::string base = trim(text.substr(0, colon));
  const std::string suffix = trim(strings::adjustl(text.substr(colon + 1)));
  if ((suffix == "2" && tables::spgr_row_of_hm(base + ":1") > 0) ||
      (suffix == "H" && tables::spgr_row_of_hm(base + ":R") > 0))
    return base;
  return base + ":" + suffix;
}

// The first settings row of the symbol in the table's form, cut to the
// table's 12 characters.
int hm_lookup(const std::string& symbol) {
  return tables::spgr_row_of_hm(std::string_view(table_form(symbol)).substr(0, 12));
}

// The settings row of a Hall symbol of the table's width; 0 for a longer one.
int hall_lookup(const std::string& symbol) {
  if (trim(symbol).size() > hall_width) return 0;
  return tables::spgr_row_of_hall(std::string_view(symbol).substr(0, hall_width));
}

std::string entry_hall(int h) { return strings::fit_width(tables::spgr_row(h).Spg_Hall, 20); }

// ----------------------------------------------------------------- mode choice

void choose_given_mode(std::string_view Build_Mode, build_state& s) {
  s.mode = strings::fit_width(Build_Mode.substr(0, 3), 3);
  strings::ucase(s.mode);
  if (s.mode == "HMS") {
    s.h = hm_lookup(s.symbol);
  } else if (s.mode == "ITC") {
    int number = 0;
    const bool is_number = runtime_format::read_list(std::string_view(s.symbol).substr(0, 12), number) == 0;
    s.h = is_number ? tables::spgr_row_of_number(number) : hm_lookup(s.symbol);
  } else if (s.mode == "HAL") {
    s.symbol = s.whole;
    s.h = hall_lookup(s.symbol);
  }
}

// Chooses the mode from the symbol alone; false when the call fails.
bool choose_mode(bool has_gen_list, const bool* Use_Hall, build_state& s) {
  std::array<float, 10> reals{};
  std::array<int, 10> ints{};
  int count = 0;
  strings::getnum(s.symbol, reals, ints, count);
  if (count == 1) {
    // A number is the group's number only when it is a whole number ("62.5" is none).
    if (static_cast<float>(ints[0]) != reals[0]) {
      set_err_symm(" Number of Space Group is not a whole number: " + strings::trim(s.symbol));
      return false;
    }
    if (ints[0] < 1 || ints[0] > 230) {
      set_err_symm(" Number of Space Group out of limits");
      return false;
    }
    s.h = tables::spgr_row_of_number(ints[0]);
    s.symbol = entry_hall(s.h);
    s.mode = "HAL";
    return true;
  }
  s.h = hm_lookup(s.symbol);
  if (s.h > 0) {
    const bool hall_built = std::find(hall_built_entries.begin(), hall_built_entries.end(), s.h) !=
                            hall_built_entries.end();
    s.mode = Use_Hall || hall_built ? "HAL" : "HMS";
    if (s.mode == "HAL") s.symbol = entry_hall(s.h);
    return true;
  }
  s.h = hall_lookup(s.whole);
  s.mode = s.h == 0 && has_gen_list ? "GEN" : "HAL";
  if (s.mode == "HAL") s.symbol = s.whole;
  return true;
}

// --------------------------------------------------------------- Hall symbols

// A matrix symbol: an optional "-", the order, then axis, translation and screw characters.
bool is_matrix_symbol(std::string_view word) {
  const std::size_t order = word.starts_with('-') ? 1 : 0;
  if (order >= word.size() || std::string_view("12346").find(word[order]) == std::string_view::npos) return false;
  return word.substr(order + 1).find_first_not_of("XYZ'\"*ABCNUVWD12345") == std::string_view::npos;
}

// A change of origin "(a b c)": three whole numbers of twelfths, each of one
// or more digits with an optional sign.
bool is_origin_shift(std::string_view part) {
  if (part.size() < 2 || part.front() != '(' || part.back() != ')') return false;
  int shifts = 0;
  for (std::size_t i = 1; i + 1 < part.size();) {
    if (part[i] == ' ') {
      ++i;
      continue;
    }
    if (part[i] == '-' || part[i] == '+') ++i;
    const std::size_t digits = i;
    while (i + 1 < part.size() && std::isdigit(static_cast<unsigned char>(part[i]))) ++i;
    if (i == digits || (part[i] != ' ' && part[i] != ')')) return false;
    ++shifts;
  }
  return shifts == 3;
}

// A change of basis written as an operator "(x-z,y,z)": three expressions
// in x, y, z and fractions, apart by commas.
bool is_basis_operator(std::string_view part) {
  if (part.size() < 2 || part.front() != '(' || part.back() != ')') return false;
  const std::string_view inner = part.substr(1, part.size() - 2);
  if (std::count(inner.begin(), inner.end(), ',') != 2) return false;
  if (inner.find_first_of("xyzXYZ") == std::string_view::npos) return false;
  return inner.find_first_not_of("xyzXYZ0123456789+-/,. ") == std::string_view::npos;
}

// True when the symbol text (upper case) reads whole as a Hall symbol: an
// optional "-", the lattice letter, then blank-separated matrix symbols and
// an optional change of origin, as a vector or as an operator. The interpreter itself skips what it does
// not know, so that "CM" would read as the group C 1.
bool reads_as_hall_symbol(std::string_view symbol) {
  const std::size_t last = symbol.find_last_not_of(' ');
  if (last == std::string_view::npos) return false;
  std::string_view t = symbol.substr(0, last + 1);
  t.remove_prefix(t.find_first_not_of(' '));
  std::size_t i = t.starts_with('-') ? 1 : 0;
  if (i >= t.size() || std::string_view("PABCIRF").find(t[i]) == std::string_view::npos) return false;
  int symbols = 0;
  for (++i; i < t.size();) {
    if (t[i] != ' ' || i + 1 >= t.size()) return false;
    ++i;
    if (t[i] == '(') return symbols > 0 && (is_origin_shift(t.substr(i)) || is_basis_operator(t.substr(i)));
    const std::size_t end = std::min(t.find(' ', i), t.size());
    if (!is_matrix_symbol(t.substr(i, end - i))) return false;
    ++symbols;
    i = end;
  }
  return symbols > 0;
}

// ----------------------------------------------------------------- mode steps

// Reads the first n texts into the working list; false at the first that fails.
bool read_operators(std::span<const std::string> texts, int n, build_state& s) {
  if (n > static_cast<int>(s.rotations.size())) {
    s.rotations.resize(n);
    s.translations.resize(n);
  }
  for (int k = 0; k < n; ++k) {
    read_xsym(texts[k], 1, s.rotations[k], &s.translations[k]);
    if (err_symm) return false;
  }
  return true;
}

void from_hall(build_state& s) {
  get_so_from_hall(s.system, s.centre, s.lattice, s.count, s.rotations, s.translations, s.lattice_symbol,
                   s.centre_pos, s.generators, s.symbol);
}

void from_gener(build_state& s) {
  std::string letter;
  get_so_from_gener(s.system, s.centre, s.lattice, s.count, s.rotations, s.translations, s.lattice_symbol,
                    s.centre_pos, s.generators, letter);
}

// Generators read from their texts and expanded; false when a text fails.
bool from_generator_texts(std::span<const std::string> texts, int n, build_state& s) {
  if (!read_operators(texts, n, s)) return false;
  s.count = n;
  from_gener(s);
  return true;
}

bool build_fix(std::string_view SG_Text, std::span<const std::string> list, int n, Space_Group_Type& G,
               build_state& s) {
  if (!read_operators(list, n, s)) return false;
  std::string letter;
  const std::string_view given = SG_Text.substr(0, 1);
  get_so_from_fix(s.system, s.centre, s.lattice, n, s.rotations, s.translations, s.lattice_symbol, s.centre_pos,
                  letter, given);
  if (s.lattice == 0) s.lattice = Latt_Code;
  s.count = n;
  assign_text(G.HM_Symb, "unknown");
  assign_text(G.Hall_Symb, "unknown");
  assign_text(G.Setting_Choice, "Fixed");
  assign_text(G.Setting_Info, "Non-Conventional (user-given operators)");
  G.Num_Gener = std::max(n - 1, 0);
  return true;
}

bool build_gen(std::span<const std::string> list, int n, Space_Group_Type& G, build_state& s) {
  for (int k = 0; k < n; ++k) {
    bool valid = false;
    check_generator(list[k], valid);
    if (!valid) return false;
  }
  std::string symbol;
  get_gensymb_from_gener(list, n, symbol);
  assign_text(G.GenHall_Symb, symbol);
  if (!from_generator_texts(list, n, s)) return false;
  assign_text(G.Setting_Info, "Non-Conventional (user-given operators)");
  G.Num_Gener = std::max(s.generators, 0);
  return true;
}

// A symbol outside the table is read only when it is a whole Hall symbol.
bool build_hal(Space_Group_Type& G, build_state& s) {
  if (s.h == 0 && !reads_as_hall_symbol(s.symbol)) {
    set_err_symm("");
    return false;
  }
  from_hall(s);
  assign_text(G.Setting_Info, "Generated from Hall symbol");
  G.Num_Gener = std::max(s.generators, 0);
  return true;
}

// Generators of a table group built from its Hermann-Mauguin symbol, by number.
int hms_generator_count(int number) {
  if (number <= 2) return 0;
  if (number <= 15 || (number >= 75 && number <= 88) || (number >= 143 && number <= 148) ||
      (number >= 168 && number <= 176))
    return 1;
  if (number <= 194) return 2;
  return 3;
}

void build_hms(std::string_view SG_Text, Space_Group_Type& G, build_state& s) {
  const std::size_t colon = SG_Text.find(':');
  s.centre_pos = {0.0f, 0.0f, 0.0f};
  s.hall_route = colon != std::string_view::npos && s.h > 0;
  if (s.hall_route) {
    s.symbol = entry_hall(s.h);
    from_hall(s);
    assign_text(G.Setting_Info, "Generated from Hall symbol");
    G.Num_Gener = std::max(s.generators, 0);
  } else {
    std::string_view text = SG_Text.substr(0, 20);
    if (colon != std::string_view::npos) text = text.substr(0, std::min(colon, text.size()));
    get_so_from_hms(s.system, s.centre, s.lattice, s.count, s.rotations, s.translations, s.lattice_symbol, text);
    assign_text(G.Setting_Info, "IT (Generated from Hermann-Mauguin symbol)");
  }
}

// The generator texts of a generator row, split at every ";".
std::vector<std::string> split_generators(const std::string& row) {
  std::vector<std::string> pieces;
  const std::string text(trim(row));
  std::size_t start = 0;
  for (std::size_t end = text.find(';'); ; end = text.find(';', start)) {
    pieces.push_back(text.substr(start, std::min(end, text.size()) - start).substr(0, 20));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

bool build_itc(Space_Group_Type& G, build_state& s) {
  std::string row;
  tables::get_generators(table_form(s.symbol), row);
  if (tables::err_symtab) {
    set_err_symm(" Problems in SpaceGroup: " + trim(s.symbol) +
                 " => the HM symbol or the number is incorrect ");
    return false;
  }
  const std::vector<std::string> generators = split_generators(row);
  if (!from_generator_texts(generators, static_cast<int>(generators.size()), s)) return false;
  G.Num_Gener = std::max(s.generators, 0);
  return true;
}

// The fields every mode fills from the outcome of its generation step.
void common_fill(Space_Group_Type& G, const build_state& s) {
  assign_text(G.Cryst_Sys, table_text(s.system, crystal_systems));
  assign_text(G.Latt_Symb, Latt_Letter);
  assign_text(G.Bravais_Symb, s.lattice_symbol);
  G.Num_Latt = Num_Latt_Pts;
  G.Latt_trans.allocate(latx::bounds{1, 3}, latx::bounds{1, G.Num_Latt});
  for (int j = 1; j <= G.Num_Latt; ++j)
    for (int i = 1; i <= 3; ++i) G.Latt_trans(i, j) = Latt_Vectors(i, j);
  assign_text(G.Centring_Text, table_text(s.lattice, centring_texts));
  G.Centre_Kind = s.centre;
  assign_text(G.Centre_Info, table_text(s.centre, centre_texts));
  G.Centre_Pos = s.centre_pos;
  G.Num_Red_Ops = s.count;
}

// Runs the mode step; false when it failed before its common fill.
bool build_by_mode(std::string_view SG_Text, std::optional<std::span<const std::string>> Gen_List,
                   std::optional<int> N_Gen, Space_Group_Type& G, build_state& s) {
  const bool has_list = Gen_List && N_Gen;
  const int n = has_list ? std::clamp(*N_Gen, 0, static_cast<int>(Gen_List->size())) : 0;
  if (s.mode == "FIX") {
    if (!has_list) set_err_symm(" Generators should be provided if FIX option is Used");
    return has_list && build_fix(SG_Text, *Gen_List, n, G, s);
  }
  if (s.mode == "GEN") {
    if (!has_list) set_err_symm(" Generators should be provided in GEN calling Set_SpaceGroup");
    return has_list && build_gen(*Gen_List, n, G, s);
  }
  if (s.mode == "HAL") return build_hal(G, s);
  if (s.mode == "HMS") {
    build_hms(SG_Text, G, s);
    return true;
  }
  if (s.mode == "ITC") return build_itc(G, s);
  set_err_symm(" Problems in SpaceGroup");
  return false;
}

// The message of a failed Hall reading names the symbol, and that of any
// other failure without a message too.
void name_failure(std::string_view SG_Text, bool given_mode, const build_state& s) {
  if (!err_symm) return;
  const std::string text = trim(strings::adjustl(s.mode == "HAL" ? SG_Text : SG_Text.substr(0, 20)));
  const std::string detail = trim(strings::adjustl(err_symm_mess));
  if (s.mode == "HAL") {
    const std::string named = (given_mode ? " Wrong Hall symbol: " : " Unknown space-group symbol: ") + text;
    if (text.empty()) set_err_symm(" Blank space-group symbol");
    else if (detail.find(text) == std::string::npos) set_err_symm(detail.empty() ? named : named + " (" + detail + ")");
  } else if (detail.empty()) {
    set_err_symm(" Wrong space-group symbol: " + text);
  }
}

// ------------------------------------------------------------- text memos

// The texts of operators and positions are pure functions of their matrix and
// translation, and the groups share most of them: each text is written once
// and kept, keyed by the exact bits of its numbers. A memo that grows past
// its bound starts again.
using text_key = std::array<std::uint32_t, 12>;

struct text_key_hash {
  std::size_t operator()(const text_key& k) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t v : k) h = (h ^ v) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

using text_memo = std::unordered_map<text_key, std::string, text_key_hash>;
constexpr std::size_t memo_bound = 1 << 16;

template <class T>
text_key key_of(const latx_math_3d::mat3<T>& R, const vec3<float>& t) {
  text_key k{};
  for (int i = 0; i < 9; ++i) k[i] = std::bit_cast<std::uint32_t>(R.e[i]);
  for (int i = 0; i < 3; ++i) k[9 + i] = std::bit_cast<std::uint32_t>(t[i]);
  return k;
}

template <class T, class Write>
const std::string& memo_text(text_memo& memo, const latx_math_3d::mat3<T>& R, const vec3<float>& t, Write&& write) {
  const text_key k = key_of(R, t);
  if (const auto found = memo.find(k); found != memo.end()) return found->second;
  if (memo.size() >= memo_bound) memo.clear();
  std::string text;
  write(R, t, text);
  return memo.emplace(k, std::move(text)).first->second;
}

// The width of the record's operator texts.
constexpr std::size_t operator_text_width = 50;

// The text get_symsymbi writes for an operator, in the width of the record's texts.
const std::string& operator_text(const mat3<int>& R, const vec3<float>& t) {
  static text_memo memo;
  return memo_text(memo, R, t, [](const mat3<int>& r, const vec3<float>& v, std::string& text) {
    get_symsymbi(r, v, text);
    text = strings::fit_width(text, operator_text_width);
  });
}

// The storage of the operator texts of the record built last, kept by the
// reset for the next construction of as many operators.
latx::barray1<std::string>& spare_operator_texts() {
  static latx::barray1<std::string> spare;
  return spare;
}

// What a construction derives from the operators of a group of a settings
// row, kept for the next construction of the same row with the same
// operators: the texts of the operators and the Wyckoff orbits (their
// texts at the record's width). inputs holds the bits of what both are
// computed from: the order, the centring vectors and the operators of one
// centring coset.
struct kept_group {
  std::vector<std::uint32_t> inputs;
  std::vector<std::string> operator_texts;
  bool orbits_kept = false;
  std::vector<int> multiplicities;
  std::vector<std::vector<std::string>> coords;
};

std::vector<std::uint32_t> group_inputs(const Space_Group_Type& G) {
  const int cosets = G.Multiplicity / std::max(G.Num_Latt, 1);
  std::vector<std::uint32_t> bits;
  bits.reserve(2 + 3 * static_cast<std::size_t>(std::max(G.Num_Latt, 0)) + 12 * static_cast<std::size_t>(cosets));
  bits.push_back(static_cast<std::uint32_t>(G.Multiplicity));
  bits.push_back(static_cast<std::uint32_t>(G.Num_Latt));
  for (int j = 1; j <= G.Num_Latt; ++j)
    for (int i = 1; i <= 3; ++i) bits.push_back(std::bit_cast<std::uint32_t>(G.Latt_trans(i, j)));
  for (int k = 1; k <= cosets; ++k) {
    for (const int r : G.SymOp(k).Rot_Mat.e) bits.push_back(static_cast<std::uint32_t>(r));
    for (const float t : G.SymOp(k).Transl) bits.push_back(std::bit_cast<std::uint32_t>(t));
  }
  return bits;
}

// The results kept for settings row h and the operators of G; a new, empty
// entry when there are none (the entries of a row, and all of them, start
// again past their bounds).
kept_group& kept_for(int h, const Space_Group_Type& G) {
  static std::vector<std::vector<kept_group>> kept(tables::num_spgr_settings + 1);
  static std::size_t entries = 0;
  constexpr std::size_t kept_per_row = 4, kept_in_all = 1024;
  std::vector<std::uint32_t> inputs = group_inputs(G);
  std::vector<kept_group>& of_row = kept[static_cast<std::size_t>(h)];
  for (kept_group& k : of_row)
    if (k.inputs == inputs) return k;
  if (entries >= kept_in_all) {
    for (std::vector<kept_group>& row : kept) row.clear();
    entries = 0;
  }
  if (of_row.size() >= kept_per_row) {
    entries -= of_row.size();
    of_row.clear();
  }
  ++entries;
  of_row.push_back(kept_group{std::move(inputs), {}, false, {}, {}});
  return of_row.back();
}

// ------------------------------------------------------------ the group built

// The reduced set and, for a centric group, its inversion partners: the
// operators SymOp(1..m) will hold. A fixed list stands as given.
std::vector<Sym_Oper_Type> coset_operators(const Space_Group_Type& G, const build_state& s) {
  std::vector<Sym_Oper_Type> ops;
  for (int k = 0; k < s.count; ++k) ops.push_back({s.rotations[k], s.translations[k]});
  if (s.mode != "FIX" && G.Centre_Kind != 1)
    for (int k = 0; k < s.count; ++k) ops.push_back(internal::inversion_partner(ops[k], G.Centre_Kind, G.Centre_Pos));
  return ops;
}

std::vector<vec3<float>> centring_vectors(const Space_Group_Type& G) {
  std::vector<vec3<float>> centring;
  for (int j = 1; j <= G.Num_Latt; ++j) centring.push_back({G.Latt_trans(1, j), G.Latt_trans(2, j), G.Latt_trans(3, j)});
  return centring;
}

// The settings-table row of the group, s.h first; 0 when the group is not
// tabulated. A group the table does not hold must show itself a group.
bool identify(std::string_view SG_Text, const std::vector<Sym_Oper_Type>& ops,
              const std::vector<vec3<float>>& centring, const Space_Group_Type& G, build_state& s) {
  const bool fixed = s.mode == "FIX";
  s.h = fixed ? 0 : internal::setting_of_group(internal::key_of_group(ops, centring), G.Latt_Symb.front(), s.h);
  if (s.h > 0) return true;
  const std::string why = internal::group_fault(ops, centring, fixed);
  if (why.empty()) return true;
  const bool by_symbol = s.mode == "HAL" || s.mode == "HMS" || s.mode == "ITC";
  const std::string_view named = s.mode == "HAL" ? SG_Text : SG_Text.substr(0, 20);
  set_err_symm(by_symbol ? " The operators of " + trim(strings::adjustl(named)) +
                               " do not form a group: " + why
                         : " The operators do not form a group: " + why);
  return false;
}

// The symbols of the row found, or what a group outside the table keeps.
void name_group(std::string_view SG_Text, Space_Group_Type& G, const build_state& s) {
  if (s.mode == "HAL") {
    if (s.h > 0) internal::fill_from_setting(G, s.h);
    else assign_text(G.Hall_Symb, s.symbol.substr(0, hall_width));
  } else if (s.mode == "HMS") {
    if (s.h > 0) internal::fill_from_setting(G, s.h);
    else assign_text(G.HM_Symb, SG_Text);
    if (!s.hall_route) G.Num_Gener = s.h > 0 ? hms_generator_count(tables::spgr_row(s.h).Spg_Num) : 0;
  } else if (s.mode == "ITC") {
    if (s.h > 0) {
      internal::fill_from_setting(G, s.h);
      assign_text(G.Setting_Info, "Generated from explicit IT generators");
    } else {
      assign_text(G.HM_Symb, SG_Text);
    }
  }
}

// ----------------------------------------------------------------- completion

// The operator list: the cosets (reduced set and inversion partners), then
// their copies shifted by each centring vector.
void expand_operators(Space_Group_Type& G, const std::vector<Sym_Oper_Type>& ops, bool fixed) {
  const int m = static_cast<int>(ops.size());
  for (int i = 1; i <= m; ++i) G.SymOp(i) = ops[i - 1];
  if (fixed) return;
  for (int j = 2; j <= G.Num_Latt; ++j)
    for (int i = 1; i <= m; ++i) {
      const vec3<float>& t = ops[i - 1].Transl;
      const vec3<double> shifted{double(G.Latt_trans(1, j)) + t[0], double(G.Latt_trans(2, j)) + t[1],
                                 double(G.Latt_trans(3, j)) + t[2]};
      G.SymOp((j - 1) * m + i) = {ops[i - 1].Rot_Mat, internal::cell_reduced(shifted)};
    }
}

void complete_operators(Space_Group_Type& G, const std::vector<Sym_Oper_Type>& ops, const build_state& s) {
  const bool fixed = s.mode == "FIX";
  G.Hexa_Axes = is_hexa(G.Num_Red_Ops, std::span<const mat3<int>>(s.rotations));
  Hexa_Flag = G.Hexa_Axes;
  // A group of the hexagonal family whose rotations are not those of
  // hexagonal axes has its threefold axis along a body diagonal: rhombohedral
  // axes, the primitive cell of the rhombohedral lattice.
  if (G.Bravais_Symb.starts_with("hP") && !G.Hexa_Axes) assign_text(G.Bravais_Symb, "hR");
  G.Multiplicity = fixed ? G.Num_Red_Ops : G.Num_Latt * static_cast<int>(ops.size());
  G.SymOp.allocate(latx::bounds{1, G.Multiplicity});
  latx::barray1<std::string>& spare = spare_operator_texts();
  if (spare.allocated() && spare.size() == static_cast<std::size_t>(G.Multiplicity) && spare.lbound(1) == 1) {
    G.SymopSymb = std::move(spare);
    spare.deallocate();
  } else {
    G.SymopSymb = blank_texts(G.Multiplicity, operator_text_width);
  }
  expand_operators(G, ops, fixed);
  if (s.h == 0 || fixed) {
    for (int i = 1; i <= G.Multiplicity; ++i) G.SymopSymb(i) = operator_text(G.SymOp(i).Rot_Mat, G.SymOp(i).Transl);
    return;
  }
  kept_group& kept = kept_for(s.h, G);
  if (kept.operator_texts.empty())
    for (int i = 1; i <= G.Multiplicity; ++i)
      kept.operator_texts.push_back(operator_text(G.SymOp(i).Rot_Mat, G.SymOp(i).Transl));
  for (int i = 1; i <= G.Multiplicity; ++i) G.SymopSymb(i) = kept.operator_texts[static_cast<std::size_t>(i - 1)];
}

// What the classification of a fixed list reads: its distinct rotations,
// a rotation whose negative came before left out, as the reduced set of a
// group built from a symbol holds them. The list itself also holds the
// centring copies and, in a centric group, the inversion partners, whose
// kinds no class counts (a complete list of P n m a has six two-fold axes
// and mirrors, and so no Laue class).
Space_Group_Type reduced_view(const Space_Group_Type& G) {
  std::vector<mat3<int>> kept;
  for (int i = 1; i <= G.Multiplicity; ++i) {
    const mat3<int>& r = G.SymOp(i).Rot_Mat;
    if (std::find(kept.begin(), kept.end(), r) == kept.end() &&
        std::find(kept.begin(), kept.end(), internal::negated(r)) == kept.end())
      kept.push_back(r);
  }
  Space_Group_Type view;
  view.Centre_Kind = G.Centre_Kind;
  view.Hexa_Axes = G.Hexa_Axes;
  view.Num_Red_Ops = static_cast<int>(kept.size());
  view.SymOp.allocate(latx::bounds{1, std::max(view.Num_Red_Ops, 1)});
  for (int i = 1; i <= view.Num_Red_Ops; ++i) view.SymOp(i).Rot_Mat = kept[static_cast<std::size_t>(i - 1)];
  return view;
}

// The text of the inversion that gives the centre: operator n + 1, or in a
// fixed list the operator of the list that is -1.
std::string inversion_text(const Space_Group_Type& G, bool fixed) {
  if (!fixed) return G.Multiplicity > G.Num_Red_Ops ? G.SymopSymb(G.Num_Red_Ops + 1) : std::string();
  const mat3<int> minus_one{{-1, 0, 0, 0, -1, 0, 0, 0, -1}};
  for (int i = 1; i <= G.Multiplicity; ++i)
    if (G.SymOp(i).Rot_Mat == minus_one) return G.SymopSymb(i);
  return {};
}

// ------------------------------------------------------------- Wyckoff orbits

// The text get_symsymbr writes for a position, in 40 characters.
const std::string& position_text(const mat3<float>& R, const vec3<float>& w) {
  static text_memo memo;
  return memo_text(memo, R, w, [](const mat3<float>& r, const vec3<float>& v, std::string& text) {
    get_symsymbr(r, v, text);
    text = strings::fit_width(text, 40);
  });
}

// A representative position: the matrix and the reduced translation of its text.
struct position {
  mat3<float> R;
  vec3<float> w;
};

// A position as one integer: its matrix and the translation in 24ths brought
// to the least of its centring translates, so that two positions are the same
// up to centring when their codes are equal. Empty when an entry of the
// matrix or a translation is not of that form (a whole number below 8 in
// size, a multiple of 1/24 within 1e-5), which the positions of the table do
// not meet.
std::optional<std::uint64_t> position_code(const position& p, std::span<const vec3<int>> centring_24) {
  auto nearest = [](float x) { return static_cast<int>(x >= 0.0f ? x + 0.5f : x - 0.5f); };
  std::uint64_t code = 0;
  for (float r : p.R.e) {
    const int n = nearest(r);
    if (static_cast<float>(n) != r || n < -7 || n > 7) return std::nullopt;
    code = code << 4 | static_cast<std::uint64_t>(n + 8);
  }
  vec3<int> w24{};
  for (int i = 0; i < 3; ++i) {
    const float x = p.w[i] * 24.0f;
    w24[i] = nearest(x);
    if (std::fabs(x - static_cast<float>(w24[i])) > 2.4e-4f) return std::nullopt;
  }
  int least = 1 << 30;
  for (const vec3<int>& L : centring_24) {
    int t = 0;
    for (int i = 0; i < 3; ++i) t = t * 24 + ((w24[i] + L[i]) % 24 + 24) % 24;
    least = std::min(least, t);
  }
  return code << 14 | static_cast<std::uint64_t>(least);
}

// The centring vectors in 24ths; empty when one is not of that form.
std::vector<vec3<int>> centring_in_24ths(const Space_Group_Type& G) {
  std::vector<vec3<int>> v;
  for (int j = 1; j <= G.Num_Latt; ++j) {
    vec3<int> L{};
    for (int i = 1; i <= 3; ++i) {
      const float x = G.Latt_trans(i, j) * 24.0f;
      if (std::fabs(x - std::round(x)) > 2.4e-4f) return {};
      L[i - 1] = static_cast<int>(std::lround(x));
    }
    v.push_back(L);
  }
  return v;
}

// Two positions have one text, or texts that differ by a centring translation.
bool same_position(const position& a, const position& b, const Space_Group_Type& G) {
  if (a.R != b.R) return false;
  constexpr float tolerance = 1.0e-4f;
  auto whole = [](float v) { return std::fabs(v - std::round(v)) < tolerance; };
  for (int j = 1; j <= G.Num_Latt; ++j) {
    bool same = true;
    for (int i = 1; i <= 3 && same; ++i) same = whole(a.w[i - 1] + G.Latt_trans(i, j) - b.w[i - 1]);
    if (same) return true;
  }
  return false;
}

// The positions kept for one orbit, compared by their integer codes while
// every position has one and by their numbers otherwise.
class kept_positions {
 public:
  kept_positions(const Space_Group_Type& G, std::span<const vec3<int>> centring_24)
      : G_(G), centring_24_(centring_24), coded_(!centring_24.empty()) {}

  bool holds(const position& p, std::optional<std::uint64_t>& code) const {
    code = coded_ ? position_code(p, centring_24_) : std::nullopt;
    if (code && coded_) return std::find(codes_.begin(), codes_.end(), *code) != codes_.end();
    return std::any_of(kept_.begin(), kept_.end(), [&](const position& k) { return same_position(p, k, G_); });
  }

  void add(const position& p, std::optional<std::uint64_t> code) {
    coded_ = coded_ && code.has_value();
    kept_.push_back(p);
    if (coded_) codes_.push_back(*code);
  }

 private:
  const Space_Group_Type& G_;
  std::span<const vec3<int>> centring_24_;
  bool coded_;
  std::vector<position> kept_;
  std::vector<std::uint64_t> codes_;
};

// The representatives of one special orbit from its position: the images of
// the position under the operators of one centring coset, each new one
// written with get_symsymbr. An image is new when neither its text nor the
// text of a centring translate of it is one of the texts kept; the texts are
// compared through the positions they write. The orbit's texts are blank
// since the reset.
void fill_orbit(const Space_Group_Type& G, std::span<const vec3<int>> centring_24,
                const internal::wyckoff_position& given, Wyckoff_Orbit_Type& o) {
  o.Num_Coords = 0;
  const std::string& c = given.text;
  if (!strings::is_blank(c)) {
    o.Num_Coords = 1;
    assign_text(o.Coords(1), c);
    const mat3<int>& M = given.position.Rot_Mat;
    const vec3<float>& w = given.position.Transl;
    kept_positions kept(G, centring_24);
    position first{};
    for (int k = 0; k < 9; ++k) first.R.e[k] = static_cast<float>(M.e[k]);
    first.w = internal::cell_reduced({w[0], w[1], w[2]});
    std::optional<std::uint64_t> code;
    // The given text stands for its position when it is the text written for it.
    if (strings::equal_text(position_text(first.R, first.w), c)) {
      kept.holds(first, code);
      kept.add(first, code);
    }
    for (int i = 2; i <= G.Multiplicity / std::max(G.Num_Latt, 1) && o.Num_Coords < 48; ++i) {
      const Sym_Oper_Type& op = G.SymOp(i);
      position image{};
      vec3<float> t = op.Transl;
      for (int r = 1; r <= 3; ++r)
        for (int q = 1; q <= 3; ++q) {
          for (int k = 1; k <= 3; ++k) image.R(r, q) += static_cast<float>(op.Rot_Mat(r, k) * M(k, q));
          t[r - 1] += static_cast<float>(op.Rot_Mat(r, q)) * w[q - 1];
        }
      image.w = internal::cell_reduced({t[0], t[1], t[2]});
      if (kept.holds(image, code)) continue;
      kept.add(image, code);
      assign_text(o.Coords(++o.Num_Coords), position_text(image.R, image.w));
    }
  }
  o.Orbit_Mult = G.Num_Latt * o.Num_Coords;
}

// The special Wyckoff orbits of settings row h, those kept for its operators
// when a construction of the same row and operators made them before.
void fill_wyckoff(Space_Group_Type& G, int h) {
  const internal::setting_wyckoff& sites = internal::wyckoff_of_setting(h);
  if (sites.row == 0) return;
  const int n = static_cast<int>(sites.positions.size());
  G.Wyckoff_Sites.Num_Orbits = n;
  kept_group& kept = kept_for(h, G);
  if (!kept.orbits_kept) {
    const std::vector<vec3<int>> centring_24 = centring_in_24ths(G);
    for (int k = 1; k <= n; ++k) {
      Wyckoff_Orbit_Type& o = G.Wyckoff_Sites.Orbit(k);
      fill_orbit(G, centring_24, sites.positions[static_cast<std::size_t>(k - 1)], o);
      kept.multiplicities.push_back(o.Orbit_Mult);
      kept.coords.emplace_back(o.Coords.begin(), o.Coords.begin() + o.Num_Coords);
    }
    kept.orbits_kept = true;
    return;
  }
  for (int k = 1; k <= n; ++k) {
    Wyckoff_Orbit_Type& o = G.Wyckoff_Sites.Orbit(k);
    const std::vector<std::string>& coords = kept.coords[static_cast<std::size_t>(k - 1)];
    o.Num_Coords = static_cast<int>(coords.size());
    o.Orbit_Mult = kept.multiplicities[static_cast<std::size_t>(k - 1)];
    for (int j = 1; j <= o.Num_Coords; ++j) o.Coords(j) = coords[static_cast<std::size_t>(j - 1)];
  }
}

// ------------------------------------------------------------------ reset

// The Wyckoff part at its defaults: the texts of its 26 orbits, of which a
// construction writes the first Num_Coords, are blanked in place, keeping
// their storage, unless they lack the default shape.
void reset_wyckoff(Wyckoff_Sites_Type& sites) {
  static const std::string blank_coordinate(40, ' ');
  auto shaped = [](const Wyckoff_Sites_Type& w) {
    if (!w.Orbit.allocated() || w.Orbit.size() != 26 || w.Orbit.lbound(1) != 1) return false;
    return std::all_of(w.Orbit.begin(), w.Orbit.end(), [](const Wyckoff_Orbit_Type& o) {
      return o.Coords.allocated() && o.Coords.size() == 48 && o.Coords.lbound(1) == 1;
    });
  };
  if (!shaped(sites)) {
    sites = Wyckoff_Sites_Type{};
    return;
  }
  sites.Num_Orbits = 0;
  for (Wyckoff_Orbit_Type& o : sites.Orbit) {
    o.Orbit_Mult = 0;
    for (int j = 1; j <= std::min(o.Num_Coords, 48); ++j) o.Coords(j) = blank_coordinate;
    o.Num_Coords = 0;
    o.Site_Text.assign(8, ' ');
    o.Orig_Coord.assign(40, ' ');
  }
}

// Every field at the default of a new record (its reset state), without
// building the 1248 Wyckoff texts of a new record again.
void reset_record(Space_Group_Type& G) {
  G.SG_Num = 0;
  G.HM_Symb.assign(20, ' ');
  G.Hall_Symb.assign(16, ' ');
  G.GenHall_Symb.assign(90, ' ');
  G.Cryst_Sys.assign(12, ' ');
  G.Laue_Symb.assign(5, ' ');
  G.PG_Symb.assign(5, ' ');
  G.Setting_Choice.assign(5, ' ');
  G.Setting_Info.assign(90, ' ');
  G.Hexa_Axes = false;
  G.Latt_Symb.assign(1, ' ');
  G.Bravais_Symb.assign(2, ' ');
  G.Num_Latt = 0;
  G.Latt_trans.deallocate();
  G.Centring_Text.assign(51, ' ');
  G.Centre_Info.assign(80, ' ');
  G.Centre_Kind = 0;
  G.Centre_Pos = {};
  G.Num_Red_Ops = 0;
  G.Multiplicity = 0;
  G.Num_Gener = 0;
  G.SymOp.deallocate();
  if (G.SymopSymb.allocated()) spare_operator_texts() = std::move(G.SymopSymb);
  G.SymopSymb.deallocate();
  reset_wyckoff(G.Wyckoff_Sites);
  G.Asym_Unit = {};
}

}  // namespace

std::string_view centring_text(int lattice) { return table_text(lattice, centring_texts); }

void Set_SpaceGroup(std::string_view SG_Text, Space_Group_Type& Spacegroup,
                    std::optional<std::span<const std::string>> Gen_List, std::optional<int> N_Gen,
                    std::optional<std::string_view> Build_Mode, const bool* Use_Hall) {
  // a copy: the caller's text may be a field of the record reset here; an
  // e-glide symbol is read as the older symbol of its setting
  const std::string text = Table_HM_Symbol(SG_Text);
  reset_record(Spacegroup);
  for (int i = 1; i <= 3; ++i) Spacegroup.Asym_Unit(i, 2) = 1.0f;
  init_err_symm();
  if (!tables::Spgr_Info.allocated()) tables::set_spgr_info();
  if (!tables::Wyckoff_Info.allocated()) tables::set_wyckoff_info();

  build_state s;
  s.symbol = strings::u_case(strings::fit_width(std::string_view(text).substr(0, 20), 20));
  s.whole = strings::u_case(text);
  s.mode = "   ";
  if (Build_Mode) choose_given_mode(*Build_Mode, s);
  else if (!choose_mode(Gen_List.has_value(), Use_Hall, s)) return;

  const bool built = build_by_mode(text, Gen_List, N_Gen, Spacegroup, s);
  if (built) common_fill(Spacegroup, s);
  if (!built || err_symm) {
    name_failure(text, Build_Mode.has_value(), s);
    return;
  }

  const std::vector<Sym_Oper_Type> ops = coset_operators(Spacegroup, s);
  if (!identify(text, ops, centring_vectors(Spacegroup), Spacegroup, s)) return;
  name_group(text, Spacegroup, s);
  complete_operators(Spacegroup, ops, s);
  if (s.h == 0 || s.mode == "GEN") {
    std::string laue, point_group;
    get_laue_pg(s.mode == "FIX" ? reduced_view(Spacegroup) : Spacegroup, laue, point_group);
    assign_text(Spacegroup.Laue_Symb, laue);
    assign_text(Spacegroup.PG_Symb, point_group);
  }
  if (Spacegroup.Centre_Kind == 0) {
    const std::string info = trim(Spacegroup.Centre_Info) + "  Gen(-1):" +
                             trim(inversion_text(Spacegroup, s.mode == "FIX"));
    assign_text(Spacegroup.Centre_Info, info);
  }
  if (s.mode == "GEN") {
    s.h = internal::hallsymb_and_setting(Spacegroup, nullptr);
    // A group that the Hall rules cannot name (" Error in generators": five
    // records, as R -3 m on rhombohedral axes away from its origin needs) is
    // built all the same; it is named as a group outside the table.
    if (err_symm && s.h == 0) {
      init_err_symm();
      assign_text(Spacegroup.HM_Symb, "Unknown");
      assign_text(Spacegroup.Hall_Symb, "");
      assign_text(Spacegroup.Setting_Choice, "User-provided generators ");
    }
  }

  if (strings::is_blank(Spacegroup.HM_Symb)) return;
  if (s.h > 0) fill_wyckoff(Spacegroup, s.h);
  internal::record_case(Spacegroup.HM_Symb);
}

void internal::record_case(std::string& HM_Symb) {
  if (HM_Symb.size() > 1) HM_Symb.replace(1, 19, strings::l_case(HM_Symb.substr(1, 19)));
}

}  // namespace latx_crystallographic_symmetry
