// The printed report of a space-group record: the labelled header block, the
// centring vectors, the operator list (short, or full with the geometric
// symbol of every operator), the table of special Wyckoff positions, and the
// orbit of a position as coordinate texts.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::assign_text;
using latx_string_utilities::trim;

constexpr int page_lines = 192;  // lines of the report page
constexpr int half_width = 50;   // a page line holds two entries of this width
constexpr std::string_view site_letters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view lines_exhausted = "   <= Maximum number of lines exhausted!";

// A page of lines of two half lines each, blank until written: line l (from
// 1) is made when first asked for.
class report_page {
 public:
  std::string& line(int l) {
    if (lines_.size() < static_cast<std::size_t>(l))
      lines_.resize(static_cast<std::size_t>(l), std::string(2 * half_width, ' '));
    return lines_[static_cast<std::size_t>(l - 1)];
  }

 private:
  std::vector<std::string> lines_;
};

// Puts entry into the left (odd n) or right (even n) half of line, cut to the half.
void put_half(std::string& line, int n, std::string_view entry) {
  const std::size_t start = n % 2 == 1 ? 0 : half_width;
  const std::string_view cut = entry.substr(0, half_width);
  line.replace(start, cut.size(), cut);
}

void write_text(int unit, std::string_view label, std::string_view value) {
  runtime_io::write_formatted(unit, "(a,a)", label, trim(value));
}

void write_count(int unit, std::string_view label, int value) {
  runtime_io::write_formatted(unit, "(a,i3)", label, value);
}

// Texts of 2 characters or more are printed; shorter ones are taken as unset.
void write_long_text(int unit, std::string_view label, std::string_view value) {
  if (latx_string_utilities::len_trim(value) >= 2) write_text(unit, label, value);
}

// Lower and upper limits of x, y and z, one coordinate to a line.
void write_asymmetric_unit(int unit, const Space_Group_Type& g) {
  constexpr std::string_view bounds[3] = {" <= x <= ", " <= y <= ", " <= z <= "};
  runtime_io::write_formatted(unit, "(a,f6.3,a,f6.3)", " =>         Asymmetric unit: ", g.Asym_Unit(1, 1),
                              bounds[0], g.Asym_Unit(1, 2));
  for (int i = 2; i <= 3; ++i)
    runtime_io::write_formatted(unit, "(29x,f6.3,a,f6.3)", g.Asym_Unit(i, 1), bounds[i - 1], g.Asym_Unit(i, 2));
}

void write_header(int unit, const Space_Group_Type& g) {
  runtime_io::write_formatted(unit, "(/,/,a)", "        Information on Space Group: ");
  runtime_io::write_formatted(unit, "(a,/)", "        --------------------------- ");
  write_count(unit, " =>   Number of Space group: ", g.SG_Num);
  write_text(unit, " =>  Hermann-Mauguin Symbol: ", g.HM_Symb);
  write_text(unit, " =>             Hall Symbol: ", g.Hall_Symb);
  write_long_text(unit, " => Generalized Hall Symbol: ", g.GenHall_Symb);
  write_long_text(unit, " =>    Table Setting Choice: ", g.Setting_Choice);
  write_text(unit, " =>            Setting Type: ", g.Setting_Info);
  write_text(unit, " =>          Crystal System: ", g.Cryst_Sys);
  write_text(unit, " =>              Laue Class: ", g.Laue_Symb);
  write_text(unit, " =>             Point Group: ", g.PG_Symb);
  // The lattice of rhombohedral axes is the rhombohedral one, R, whose cell there is primitive.
  write_text(unit, " =>         Bravais Lattice: ", g.Bravais_Symb.starts_with("hR") ? "R" : g.Latt_Symb);
  write_text(unit, " =>          Lattice Symbol: ", g.Bravais_Symb);
  write_count(unit, " =>  Reduced Number of S.O.: ", g.Num_Red_Ops);
  write_count(unit, " =>    General multiplicity: ", g.Multiplicity);
  write_text(unit, " =>          Centrosymmetry: ", g.Centre_Info);
  write_count(unit, " =>  Generators (exc. -1&L): ", g.Num_Gener);
  write_asymmetric_unit(unit, g);
  if (g.Centre_Kind == 0) {
    std::string centre;
    latx_string_utilities::frac_trans_1dig(g.Centre_Pos, centre);
    write_text(unit, " =>               Centre at: ", centre);
  }
}

// The centring translations, two to a line, each line at its full width.
void write_centring_vectors(int unit, const Space_Group_Type& g) {
  report_page page;
  if (trim(g.Latt_Symb) == "Z")
    write_count(unit, " => Non-conventional Centring vectors:", g.Num_Latt - 1);
  else
    write_count(unit, " => Centring vectors:", g.Num_Latt - 1);
  const int available = g.Latt_trans.extent(2);
  int line = 1;
  for (int k = 2; k <= std::min(g.Num_Latt, available) && line <= page_lines; ++k) {
    const int col = g.Latt_trans.lbound(2) + k - 1;
    const int row = g.Latt_trans.lbound(1);
    const vec3<float> v{g.Latt_trans(row, col), g.Latt_trans(row + 1, col), g.Latt_trans(row + 2, col)};
    std::string text;
    latx_string_utilities::frac_trans_1dig(v, text);
    const int n = k - 1;
    put_half(page.line(line), n, runtime_format::format_line("(a,i2,a,a)", " => Latt(", n, "): ", text));
    if (n % 2 == 0) ++line;
  }
  for (int l = 1; l <= std::min(line, page_lines); ++l) runtime_io::write_formatted(unit, "(a)", page.line(l));
}

// Operator texts the record holds, at most Multiplicity.
int held_texts(const Space_Group_Type& g) {
  return std::min(g.Multiplicity, static_cast<int>(g.SymopSymb.size()));
}

// The reduced operators, two to a line, lines without their trailing blanks.
void write_reduced_operators(int unit, const Space_Group_Type& g) {
  runtime_io::write_formatted(unit, "(/,a)", " => List of S.O. without inversion and lattice centring translations");
  report_page page;
  int line = 1;
  for (int l = 1; l <= std::min(g.Num_Red_Ops, held_texts(g)); ++l) {
    put_half(page.line(line), l,
             runtime_format::format_line("(a,i3,a,a)", " => SYMM(", l, "): ", trim(g.SymopSymb(l))));
    if (l % 2 == 1) continue;
    if (++line == page_lines) {
      assign_text(page.line(line), lines_exhausted);
      break;
    }
  }
  for (int l = 1; l <= line; ++l) runtime_io::write_formatted(unit, "(a)", trim(page.line(l)));
}

// Every operator with its geometric symbol from column 50.
void write_all_operators(int unit, const Space_Group_Type& g) {
  runtime_io::write_formatted(unit, "(/,a,/)", " => List of all Symmetry Operators and Symmetry Symbols");
  for (int i = 1; i <= held_texts(g); ++i) {
    std::string symbol;
    symmetry_symbol_xyz(g.SymopSymb(i), symbol);
    runtime_io::write_formatted(unit, "(a,i3,a,a,t50,a,a)", " => SYMM(", i, "): ", trim(g.SymopSymb(i)),
                                "Symbol: ", trim(symbol));
  }
}

// Listing order of the orbits: 1..n, or by ascending number of positions.
std::vector<int> orbit_order(const Wyckoff_Sites_Type& w, int n, bool sorted) {
  std::vector<int> index(static_cast<std::size_t>(n));
  std::iota(index.begin(), index.end(), 1);
  if (!sorted) return index;
  std::vector<int> keys(static_cast<std::size_t>(n));
  for (int j = 1; j <= n; ++j) keys[j - 1] = w.Orbit(j).Num_Coords;
  latx_math_general::sort_i(keys, n, index);
  return index;
}

// The lines of one orbit: three positions to a line from columns 30, 50 and 70.
void write_orbit(int unit, const Wyckoff_Orbit_Type& o, char letter) {
  const std::string multiplicity = runtime_format::format_line("(i3)", o.Orbit_Mult);
  const std::string site = std::string(1, letter) + std::string(11, ' ');
  const std::string blank(40, ' ');
  const int lines = std::max((o.Num_Coords + 2) / 3, 0);
  for (int j = 0; j < lines; ++j) {
    auto position = [&](int k) -> const std::string& { return k <= 48 ? o.Coords(k) : blank; };
    std::string line = std::string(4, ' ') + (j == 0 ? multiplicity : std::string(3, ' '));
    line.resize(14, ' ');
    line += j == 0 ? site : std::string(12, ' ');
    // The positions in columns 30, 50 and 70, a blank at least after each:
    // a position of 20 characters or more moves the next one along.
    for (int i = 0; i < 3; ++i) {
      line.resize(std::max<std::size_t>(29 + 20 * i, trim(line).size() + 1), ' ');
      line += position(3 * j + i + 1);
    }
    runtime_io::write_formatted(unit, "(a)", line);
  }
  runtime_io::write_formatted(unit, "(a)", " ");
}

// The image of a position (M, t) under an operator: R M and R t + T reduced into the cell.
struct position_image {
  mat3<float> rotation{};
  vec3<float> translation{};
};

vec3<float> reduced(const vec3<float>& v) {
  const latx::barray1<float> r = latx_math_general::modulo_lat(v);
  return {r(1), r(2), r(3)};
}

position_image image_of(const Sym_Oper_Type& op, const mat3<int>& m, const vec3<float>& t) {
  position_image image;
  for (int i = 1; i <= 3; ++i) {
    image.translation[i - 1] = op.Transl[i - 1];
    for (int j = 1; j <= 3; ++j) {
      image.translation[i - 1] += static_cast<float>(op.Rot_Mat(i, j)) * t[j - 1];
      for (int l = 1; l <= 3; ++l) image.rotation(i, j) += static_cast<float>(op.Rot_Mat(i, l) * m(l, j));
    }
  }
  image.translation = reduced(image.translation);
  return image;
}

std::string text_of(const mat3<float>& rotation, const vec3<float>& translation) {
  std::string s;
  get_symsymbr(rotation, translation, s);
  return latx_string_utilities::fit_width(s, 40);
}

}  // namespace

void write_spacegroup(const Space_Group_Type& SpaceGroup, std::optional<int> Iunit, const bool* Full) {
  const int unit = Iunit.value_or(6);
  write_header(unit, SpaceGroup);
  if (trim(SpaceGroup.Latt_Symb) == "Z" || Full) write_centring_vectors(unit, SpaceGroup);
  if (!Full) {
    write_reduced_operators(unit, SpaceGroup);
    return;
  }
  write_all_operators(unit, SpaceGroup);
  write_wyckoff(SpaceGroup.Wyckoff_Sites, SpaceGroup.HM_Symb, unit);
}

void write_wyckoff(const Wyckoff_Sites_Type& Wyckoff, std::string_view Symbol, std::optional<int> Iunit,
                   bool Sorted) {
  const int unit = Iunit.value_or(6);
  if (Wyckoff.Num_Orbits == 0) return;
  runtime_io::write_formatted(unit, "(/,a,a)", " => Special Wyckoff Positions for ", trim(Symbol));
  runtime_io::write_formatted(unit, "(a)", " ");
  runtime_io::write_formatted(unit, "(a)",
                              "    Multp     Site        Representative Coordinates (centring translations excluded)");
  const int n = std::min(Wyckoff.Num_Orbits, static_cast<int>(site_letters.size()));
  if (n < 0) return;
  const std::vector<int> order = orbit_order(Wyckoff, n, Sorted);
  for (int m = n; m >= 1; --m) write_orbit(unit, Wyckoff.Orbit(order[m - 1]), site_letters[m - 1]);
}

void wyckoff_orbit(const Space_Group_Type& SpaceGroup, std::string_view Position, int& Count,
                   std::span<std::string> Orbit) {
  for (std::string& entry : Orbit) entry.clear();
  Count = 0;
  if (latx_string_utilities::is_blank(Position) || Orbit.empty()) return;
  Count = 1;
  latx_string_utilities::set_text(Orbit[0], latx_string_utilities::adjustl(Position));
  mat3<int> m{};
  vec3<float> t{};
  read_xsym(Position, 1, m, &t);
  err_symm = false;
  if (SpaceGroup.Num_Latt < 1) return;
  const int n = std::min(SpaceGroup.Multiplicity / SpaceGroup.Num_Latt, static_cast<int>(SpaceGroup.SymOp.size()));
  const int centrings = std::min(SpaceGroup.Num_Latt, SpaceGroup.Latt_trans.extent(2));
  auto held = [&](std::string_view s) {
    for (int j = 0; j < Count; ++j)
      if (trim(Orbit[j]) == trim(s)) return true;
    return false;
  };
  for (int k = 2; k <= n && Count < static_cast<int>(Orbit.size()); ++k) {
    const position_image image = image_of(SpaceGroup.SymOp(k), m, t);
    const std::string s = text_of(image.rotation, image.translation);
    bool found = held(s);
    for (int c = 2; c <= centrings && !found; ++c) {
      const vec3<float>& u = image.translation;
      const vec3<float> shifted{u[0] + SpaceGroup.Latt_trans(1, c), u[1] + SpaceGroup.Latt_trans(2, c),
                                u[2] + SpaceGroup.Latt_trans(3, c)};
      found = held(text_of(image.rotation, reduced(shifted)));
    }
    if (!found) latx_string_utilities::set_text(Orbit[Count++], latx_string_utilities::adjustl(s));
  }
}

}  // namespace latx_crystallographic_symmetry
