// Shubnikov groups from primed Hermann-Mauguin symbols: the space group of
// the symbol without primes, and the time inversion of the operators that
// the primed elements name; the report of a Shubnikov group.
#include <array>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"

namespace latx_magnetic_groups {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;

namespace {

// Primes beyond the tenth are still taken out of the symbol but record no element.
constexpr int max_primes = 10;
// 192 is the largest number of operators a space group has in its conventional cell, as in F m -3
// m.
constexpr int max_operators = 192;

// One primed element of the symbol.
struct primed_element {
  std::string text;    // element text, 4 characters ("2   ", "21  ", "-1  ")
  int direction = 0;   // 0 before the first blank, 1 to 3 after the first, second, third blank
  // Set once an operator has received time inversion for this element; later operators then pass
  // it over.
  bool matched = false;
};

bool holds(std::string_view s, std::string_view t) { return s.find(t) != std::string_view::npos; }

// Element texts are padded to 4 characters and the names are not, so they are compared through
// equal_text and not with ==.
bool one_of(std::string_view e, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (lsu::equal_text(e, name)) return true;
  return false;
}

// The direction test of a row: S holds (or, for planes, does not hold) the
// text of position p; an element at a position without a text does not fit.
bool direction_test(std::string_view s, int p, std::array<std::string_view, 3> texts, bool absent) {
  // Position 0, meaning a prime before the first blank, fits nothing here. Positions count from 1,
  // the array from 0.
  if (p < 1 || p > 3 || texts[static_cast<std::size_t>(p - 1)].empty()) return false;
  const bool found = holds(s, texts[static_cast<std::size_t>(p - 1)]);
  // A plane's symbol lists the coordinates that run within it. A mirror normal to x is written
  // 0,y,z, so its mark is that x is missing.
  return absent ? !found : found;
}

// Whether the primed element fits the operator whose geometric symbol is s.
bool fits(const primed_element& el, std::string_view s, std::string_view system) {
  const std::string e = el.text;
  const std::string e1 = e.substr(0, 1);
  const int p = el.direction;
  const bool twofold = one_of(e, {"2", "21"});
  const bool plane = one_of(e, {"m", "a", "b", "c", "d", "n"});
  // Barred elements are decided here for every system, before the tables below: "-3" looks for
  // "-3+", and in a cubic group also for the body diagonal x,x,x.
  if (e1 == "-") return holds(s, e.substr(0, 2) + "+") && (system != "Cubi" || holds(s, "x,x,x"));
  // A monoclinic group has one unique direction, so the first character of the element is enough
  // and the position is not used.
  if (system == "Mono") return holds(s, e1);
  if (system == "Orth") {
    if (twofold) return holds(s, e1) && direction_test(s, p, {"x", "y", "z"}, false);
    if (plane) return holds(s, e1) && direction_test(s, p, {"x", "y", "z"}, true);
    return false;
  }
  if (system == "Tetr") {
    // Screw axes are looked up by their first digit, so 4, 41, 42 and 43 all search for "4+". The
    // sign picks one sense of rotation, not its inverse.
    if (one_of(e, {"4", "41", "42", "43"})) return holds(s, e1 + "+");
    // The first tetragonal position belongs to the fourfold axis, hence its empty text: a twofold
    // element there does not fit. The second position is along the cell axes, the third along the
    // diagonals.
    if (twofold) return holds(s, e1) && direction_test(s, p, {"", "x", "-x"}, false);
    if (plane) return holds(s, e1) && direction_test(s, p, {"z", "x", "-x"}, true);
    return false;
  }
  if (system == "Rhom" || system == "Hexa") {
    const bool rhom = system == "Rhom";
    if (rhom && one_of(e, {"3", "31", "32"})) return holds(s, "3+");
    if (!rhom && one_of(e, {"6", "61", "62", "63", "64", "65"})) return holds(s, "6+");
    if (twofold) return holds(s, e1) && direction_test(s, p, {"", "x,0", "-x"}, false);
    if (one_of(e, {"m", "c"})) return holds(s, e1) && direction_test(s, p, {"z", "x", "-x"}, true);
    return false;
  }
  if (system == "Cubi") {
    if (one_of(e, {"4", "41", "42", "43"})) return holds(s, "4+") && holds(s, "z");
    if (one_of(e, {"3"})) return holds(s, "3+") && holds(s, "x,x,x");
    if (twofold) return holds(s, e1) && direction_test(s, p, {"z", "", "-x"}, false);
    // Unlike the planes of the other systems, cubic planes are found by a text that must be
    // present: x,y,0 for the first position and x,x,z for the third.
    if (plane) return holds(s, e1) && direction_test(s, p, {"x,y,0", "", "x,x,z"}, false);
  }
  // Reached by systems without a table above, such as triclinic, and by cubic elements that none
  // of the tests names.
  return false;
}

// Writes the entry into the left (odd n) or right (even n) half of line.
void put_half(std::string& line, int n, std::string_view entry) {
  const std::size_t start = n % 2 == 1 ? 0 : 50;
  const std::string_view cut = entry.substr(0, 50);
  line.replace(start, cut.size(), cut);
}

}  // namespace

// Works in three steps: the primes are split off and remembered as elements, the space group is
// built from what remains, and its operators are walked in order so that each element gives time
// inversion to the first operator it fits. The order matters, since the tests need the operators
// and crystal system of the finished space group.
void Shubnikov_Group_From_Symbol(std::string_view symbol, Shubnikov_Group_Type& group, Magnetic_Structure_Type& mgp) {
  group = Shubnikov_Group_Type{};
  std::string& symb = group.symbol;
  lsu::assign_text(symb, lsu::adjustl(symbol));
  const int n = lsu::len_trim(symb);
  // Positions, counted from 1, of the first three blanks. A missing blank stays at n, and since no
  // index exceeds n, the comparison i > slot is then false.
  std::array<int, 3> slots{n, n, n};
  for (int i = 1, j = 0; i <= n && j < 3; ++i)
    if (symb[static_cast<std::size_t>(i - 1)] == ' ') slots[static_cast<std::size_t>(j++)] = i;
  // Lower case starts at the first blank, so the lattice letter keeps its case: "P M' M 2'"
  // becomes "P m' m 2'".
  for (int i = slots[0]; i <= n; ++i) {
    char& c = symb[static_cast<std::size_t>(i - 1)];
    c = lsu::l_case(std::string(1, c))[0];
  }

  std::string unprimed;
  std::vector<primed_element> primes;
  for (int i = 1; i <= n; ++i) {
    const char c = symb[static_cast<std::size_t>(i - 1)];
    if (c != '\'') {
      unprimed += c;
      continue;
    }
    if (static_cast<int>(primes.size()) == max_primes) continue;
    std::size_t start = unprimed.size();
    // Steps back from the prime over at most 4 characters, stopping at a blank or a slash. In "P
    // 21'/c" the text so far is "P 21", which gives the element "21".
    while (start > 0 && unprimed.size() - start < 4 && unprimed[start - 1] != ' ' && unprimed[start - 1] != '/')
      --start;
    primed_element el;
    el.text = lsu::fit_width(unprimed.substr(start), 4);
    // The slots are positions in the symbol with its primes, so they are compared with i and not
    // with the length of unprimed. In "P 21'/c" the prime is at 5 and the only blank at 2, so the
    // direction is 1.
    el.direction = (i > slots[0] ? 1 : 0) + (i > slots[1] ? 1 : 0) + (i > slots[2] ? 1 : 0);
    primes.push_back(el);
  }
  // A subscript written after the lattice letter is dropped.
  const std::size_t blank = unprimed.find(' ');
  // In "P_2c m m" the blank has index 4 and three characters go, leaving "P m m". A plain "P m m"
  // has its blank at index 1 and is not touched.
  if (blank != std::string::npos && blank >= 2) unprimed.erase(1, blank - 1);
  lcs::Set_SpaceGroup(lsu::fit_width(unprimed, 20), group.space_group);

  group.time_inversion.fill(1);
  const lcs::Space_Group_Type& spg = group.space_group;
  for (primed_element& el : primes)
    if (lsu::equal_text(el.text, "-1") && spg.Num_Red_Ops + 1 <= max_operators) {
      // A primed inversion needs no search: it marks the entry directly after the reduced
      // operators, and being matched it is skipped in the loop below.
      group.time_inversion(spg.Num_Red_Ops + 1) = -1;
      el.matched = true;
    }
  const std::string system = lsu::fit_width(spg.Cryst_Sys, 4);
  const int ops = std::min({spg.Multiplicity, static_cast<int>(spg.SymopSymb.size()), max_operators});
  // Operator 1 is the identity, which no primed element names, so the search starts at 2.
  for (int k = 2; k <= ops; ++k) {
    if (primes.empty()) break;
    std::string s(40, ' ');
    lcs::symmetry_symbol_xyz(spg.SymopSymb(k), s);
    bool open = false;
    for (primed_element& el : primes) {
      if (el.matched) continue;
      if (fits(el, lsu::trim(s), system)) {
        el.matched = true;
        group.time_inversion(k) = -1;
        // One operator serves at most one element. With two equal primed elements the first takes
        // this operator and the second waits for a later one.
        break;
      }
    }
    for (const primed_element& el : primes) open = open || !el.matched;
    if (!open) break;
  }
  // The structure record is reset to its defaults; nothing of the group is copied into it.
  Init_Magnetic_Structure(mgp);
}

void write_shubnikov_group(const Shubnikov_Group_Type& group, std::optional<int> unit) {
  const int lun = unit.value_or(6);
  const lcs::Space_Group_Type& g = group.space_group;
  auto text_line = [lun](std::string_view label, std::string_view value) {
    runtime_io::write_formatted(lun, "(a,a)", label, value);
  };
  auto count_line = [lun](std::string_view label, int value) {
    runtime_io::write_formatted(lun, "(a,i3)", label, value);
  };
  runtime_io::write_formatted(lun, "(/,/,a)", "        Information on Space Group: ");
  runtime_io::write_formatted(lun, "(a,/)", "        --------------------------- ");
  text_line(" =>       Shubnikov Symbol: ", group.symbol);
  count_line(" =>  Number of Space group: ", g.SG_Num);
  text_line(" => Hermann-Mauguin Symbol: ", g.HM_Symb);
  text_line(" =>            Hall Symbol: ", g.Hall_Symb);
  text_line(" =>   Table Setting Choice: ", g.Setting_Choice);
  text_line(" =>           Setting Type: ", g.Setting_Info);
  text_line(" =>         Crystal System: ", g.Cryst_Sys);
  text_line(" =>             Laue Class: ", g.Laue_Symb);
  text_line(" =>            Point Group: ", g.PG_Symb);
  text_line(" =>        Bravais Lattice: ", g.Latt_Symb);
  text_line(" =>         Lattice Symbol: ", g.Bravais_Symb);
  count_line(" => Reduced Number of S.O.: ", g.Num_Red_Ops);
  count_line(" =>   General multiplicity: ", g.Multiplicity);
  text_line(" =>         Centrosymmetry: ", g.Centre_Info);
  count_line(" => Generators (exc. -1&L): ", g.Num_Gener);
  runtime_io::write_formatted(lun, "(a,f6.3,a,f6.3)", " =>        Asymmetric unit: ", g.Asym_Unit(1, 1), " <= x <= ",
                              g.Asym_Unit(1, 2));
  // The 28 blanks equal the width of the label on the x line, so the three ranges stand under each
  // other.
  runtime_io::write_formatted(lun, "(28x,f6.3,a,f6.3)", g.Asym_Unit(2, 1), " <= y <= ", g.Asym_Unit(2, 2));
  runtime_io::write_formatted(lun, "(28x,f6.3,a,f6.3)", g.Asym_Unit(3, 1), " <= z <= ", g.Asym_Unit(3, 2));
  if (g.Centre_Kind == 0) {
    std::string centre(40, ' ');
    lsu::frac_trans_1dig(g.Centre_Pos, centre);
    text_line(" =>              Centre at: ", lsu::trim(centre));
  }

  std::vector<std::string> page(24, std::string(100, ' '));
  if (lsu::trim(g.Latt_Symb) == "Z")
    count_line(" => Non-conventional Centring vectors:", g.Num_Latt - 1);
  else
    count_line(" => Centring vectors:", g.Num_Latt - 1);
  int line = 1;
  const int centrings = g.Latt_trans.allocated() ? std::min(g.Num_Latt, g.Latt_trans.extent(2)) : 0;
  // c counts the vectors without the null one, which is column 1, so vector c is read from column
  // c + 1. An F lattice with 4 points prints columns 2 to 4 as Latt 1 to 3: two on the first line,
  // one on the second.
  for (int c = 1; c <= centrings - 1 && line <= 24; ++c) {
    const vec3<float> v{g.Latt_trans(1, c + 1), g.Latt_trans(2, c + 1), g.Latt_trans(3, c + 1)};
    std::string text(40, ' ');
    lsu::frac_trans_1dig(v, text);
    put_half(page[static_cast<std::size_t>(line - 1)], c,
             runtime_format::format_line("(a,i2,a,a)", " => Latt(", c, "): ", lsu::trim(text)));
    if (c % 2 == 0) ++line;
  }
  for (int l = 1; l <= std::min(line, 24); ++l) runtime_io::write_formatted(lun, "(a)", page[static_cast<std::size_t>(l - 1)]);

  runtime_io::write_formatted(lun, "(/,a,/)", " => List of all Symmetry Operators and Symmetry Symbols");
  const int ops = std::min(g.Multiplicity, static_cast<int>(g.SymopSymb.size()));
  for (int i = 1; i <= ops; ++i) {
    std::string s(100, ' ');
    lcs::symmetry_symbol_xyz(g.SymopSymb(i), s);
    runtime_io::write_formatted(lun, "(a,i3,a,a,t50,a,a)", " => SYMM(", i, "): ", lsu::trim(g.SymopSymb(i)),
                                "Symbol: ", lsu::trim(s));
  }
}

}  // namespace latx_magnetic_groups
