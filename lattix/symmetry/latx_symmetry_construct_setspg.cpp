// Construction of a space-group record: the reduced operator list from a
// Hermann-Mauguin symbol, a number, a Hall symbol, generators or a fixed
// operator list, completed with the inversion partners and the centring
// copies, the operator texts, the symbols of the settings table and the
// special Wyckoff orbits.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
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
using internal::negated;

constexpr int work_operators = 384;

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

// A translation component within this of a whole number is taken as that number.
constexpr float integer_tolerance = 1.0e-4f;

// Working state of one construction.
struct build_state {
  std::string symbol;  // first 20 characters of the symbol, upper case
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
};

// Entry index of a fixed text table; blank outside the table.
const char* table_text(int index, const auto& table) {
  return index >= 0 && index < static_cast<int>(table.size()) ? table[index] : "";
}

// -------------------------------------------------------- settings-table lookups

int hm_lookup(const std::string& symbol) {
  const std::string key = symbol.substr(0, 12);
  for (int h = 1; h <= tables::num_spgr_settings; ++h)
    if (strings::equal_text(tables::Spgr_Info(h).Spg_HM, key)) return h;
  return 0;
}

int hall_lookup(const std::string& symbol) {
  const std::string key = symbol.substr(0, 16);
  for (int h = 1; h <= tables::num_spgr_settings; ++h)
    if (strings::equal_text(strings::u_case(tables::Spgr_Info(h).Spg_Hall), key)) return h;
  return 0;
}

int number_lookup(int number) {
  for (int h = 1; h <= tables::num_spgr_settings; ++h)
    if (tables::Spgr_Info(h).Spg_Num == number) return h;
  return 0;
}

std::string entry_hall(int h) { return strings::fit_width(tables::Spgr_Info(h).Spg_Hall, 20); }

// ----------------------------------------------------------------- mode choice

void choose_given_mode(std::string_view Build_Mode, build_state& s) {
  s.mode = strings::fit_width(Build_Mode.substr(0, 3), 3);
  strings::ucase(s.mode);
  if (s.mode == "HMS") {
    s.h = hm_lookup(s.symbol);
  } else if (s.mode == "ITC") {
    int number = 0;
    const bool is_number = runtime_format::read_list(std::string_view(s.symbol).substr(0, 12), number) == 0;
    s.h = is_number ? number_lookup(number) : hm_lookup(s.symbol);
  } else if (s.mode == "HAL") {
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
    if (ints[0] < 1 || ints[0] > 230) {
      set_err_symm(" Number of Space Group out of limits");
      return false;
    }
    s.h = number_lookup(ints[0]);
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
  s.h = hall_lookup(s.symbol);
  s.mode = s.h == 0 && has_gen_list ? "GEN" : "HAL";
  return true;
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

void table_fill(Space_Group_Type& G, int h) {
  const tables::Spgr_Setting_Type& e = tables::Spgr_Info(h);
  const bool failed = err_symm;
  const std::string message = err_symm_mess;
  G.SG_Num = e.Spg_Num;
  assign_text(G.HM_Symb, e.Spg_HM);
  assign_text(G.Hall_Symb, e.Spg_Hall);
  get_laue_str(e.Laue_Num, G.Laue_Symb);
  get_pointgroup_str(e.PG_Num, G.PG_Symb);
  assign_text(G.Setting_Choice, e.Setting_Code);
  for (int i = 1; i <= 3; ++i) {
    G.Asym_Unit(i, 1) = static_cast<float>(e.Asu_24[i - 1]) / 24.0f;
    G.Asym_Unit(i, 2) = static_cast<float>(e.Asu_24[i + 2]) / 24.0f;
  }
  if (failed) set_err_symm(message);
}

void from_hall(build_state& s) {
  get_so_from_hall(s.system, s.centre, s.lattice, s.count, s.rotations, s.translations, s.lattice_symbol,
                   s.centre_pos, s.generators, s.symbol);
}

void from_gener(build_state& s) {
  std::string letter(1, ' ');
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
  std::string letter(1, ' ');
  const std::string_view given = SG_Text.substr(0, 1);
  get_so_from_fix(s.system, s.centre, s.lattice, n, s.rotations, s.translations, s.lattice_symbol, s.centre_pos,
                  letter, given);
  if (s.lattice == 0) s.lattice = Latt_Code;
  s.system = 0;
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
  get_gensymb_from_gener(list, n, G.GenHall_Symb);
  if (!from_generator_texts(list, n, s)) return false;
  assign_text(G.Setting_Info, "Non-Conventional (user-given operators)");
  G.Num_Gener = std::max(s.generators, 0);
  return true;
}

void build_hal(Space_Group_Type& G, build_state& s) {
  from_hall(s);
  if (s.h == 0) assign_text(G.Hall_Symb, s.symbol.substr(0, 16));
  else table_fill(G, s.h);
  assign_text(G.Setting_Info, "Generated from Hall symbol");
  G.Num_Gener = std::max(s.generators, 0);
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
  if (colon != std::string_view::npos && s.h > 0) {
    s.symbol = entry_hall(s.h);
    from_hall(s);
    assign_text(G.Setting_Info, "Generated from Hall symbol");
    G.Num_Gener = std::max(s.generators, 0);
  } else {
    std::string_view text = SG_Text.substr(0, 20);
    if (colon != std::string_view::npos) text = text.substr(0, std::min(colon, text.size()));
    get_so_from_hms(s.system, s.centre, s.lattice, s.count, s.rotations, s.translations, s.lattice_symbol, text);
    assign_text(G.Setting_Info, "IT (Generated from Hermann-Mauguin symbol)");
    if (s.h == 0) {
      assign_text(G.HM_Symb, SG_Text);
      G.Num_Gener = 0;
    } else {
      G.Num_Gener = hms_generator_count(tables::Spgr_Info(s.h).Spg_Num);
    }
  }
  if (s.h > 0) table_fill(G, s.h);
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

bool build_itc(std::string_view SG_Text, Space_Group_Type& G, build_state& s) {
  std::string row(tables::gen_out_width, ' ');
  tables::get_generators(s.symbol, row);
  if (tables::err_symtab) {
    set_err_symm(" Problems in SpaceGroup: " + trim(s.symbol) +
                 " => the HM symbol or the number is incorrect ");
    return false;
  }
  const std::vector<std::string> generators = split_generators(row);
  if (!from_generator_texts(generators, static_cast<int>(generators.size()), s)) return false;
  if (s.h == 0) {
    assign_text(G.HM_Symb, SG_Text);
  } else {
    table_fill(G, s.h);
    assign_text(G.Setting_Info, "Generated from explicit IT generators");
  }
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
  if (s.mode == "HAL") {
    build_hal(G, s);
    return true;
  }
  if (s.mode == "HMS") {
    build_hms(SG_Text, G, s);
    return true;
  }
  if (s.mode == "ITC") return build_itc(SG_Text, G, s);
  set_err_symm(" Problems in SpaceGroup");
  return false;
}

// ----------------------------------------------------------------- completion

// Each component reduced into [0, 1); a value within the tolerance of a whole
// number becomes 0, so that sums of thirds do not come out as 0.9999995.
vec3<float> reduced(const vec3<double>& t) {
  vec3<float> r{};
  for (int i = 0; i < 3; ++i) {
    const double f = t[i] - std::floor(t[i]);
    r[i] = (f < integer_tolerance || 1.0 - f < integer_tolerance) ? 0.0f : static_cast<float>(f);
  }
  return r;
}

// The operator list: the reduced set, its inversion partners, then the
// copies shifted by each centring vector.
void expand_operators(Space_Group_Type& G, const build_state& s, bool fixed) {
  const int n = G.Num_Red_Ops;
  for (int i = 1; i <= n; ++i) G.SymOp(i) = {s.rotations[i - 1], s.translations[i - 1]};
  if (fixed) return;
  int m = n;
  if (G.Centre_Kind != 1) {
    const vec3<float> c = G.Centre_Kind == 0 ? G.Centre_Pos : vec3<float>{};
    for (int i = 1; i <= n; ++i) {
      const vec3<float>& t = G.SymOp(i).Transl;
      const vec3<double> inverted{2.0 * c[0] - t[0], 2.0 * c[1] - t[1], 2.0 * c[2] - t[2]};
      G.SymOp(n + i) = {negated(G.SymOp(i).Rot_Mat), reduced(inverted)};
    }
    m = 2 * n;
  }
  for (int j = 2; j <= G.Num_Latt; ++j)
    for (int i = 1; i <= m; ++i) {
      const vec3<float>& t = G.SymOp(i).Transl;
      const vec3<double> shifted{double(G.Latt_trans(1, j)) + t[0], double(G.Latt_trans(2, j)) + t[1],
                                 double(G.Latt_trans(3, j)) + t[2]};
      G.SymOp((j - 1) * m + i) = {G.SymOp(i).Rot_Mat, reduced(shifted)};
    }
}

void complete_operators(Space_Group_Type& G, const build_state& s) {
  const bool fixed = s.mode == "FIX";
  G.Hexa_Axes = is_hexa(G.Num_Red_Ops, std::span<const mat3<int>>(s.rotations));
  Hexa_Flag = G.Hexa_Axes;
  G.Multiplicity = fixed ? G.Num_Red_Ops : G.Num_Latt * G.Num_Red_Ops * (G.Centre_Kind == 1 ? 1 : 2);
  G.SymOp.allocate(latx::bounds{1, G.Multiplicity});
  G.SymopSymb = blank_texts(G.Multiplicity, 50);
  expand_operators(G, s, fixed);
  for (int i = 1; i <= G.Multiplicity; ++i) get_symsymbi(G.SymOp(i).Rot_Mat, G.SymOp(i).Transl, G.SymopSymb(i));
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

int wyckoff_lookup(const std::string& hm) {
  const std::string key = hm.substr(0, 12);
  for (int w = 1; w <= tables::num_wyckoff_rows; ++w)
    if (tables::Wyckoff_Info(w).symbol == key) return w;
  return 0;
}

std::string position_text(const mat3<float>& R, const vec3<float>& w) {
  std::string text(40, ' ');
  get_symsymbr(R, w, text);
  return text;
}

bool is_known(const Wyckoff_Orbit_Type& o, const std::string& text) {
  for (int k = 1; k <= o.Num_Coords; ++k)
    if (strings::equal_text(o.Coords(k), text)) return true;
  return false;
}

// The representatives of one special orbit from its coordinate text c.
void fill_orbit(const Space_Group_Type& G, const std::string& c, Wyckoff_Orbit_Type& o) {
  o.Coords = blank_texts(48, 40);
  o.Num_Coords = 0;
  if (!strings::is_blank(c)) {
    o.Num_Coords = 1;
    assign_text(o.Coords(1), c);
    mat3<int> M{};
    vec3<float> w{};
    read_xsym(c, 1, M, &w, false);
    init_err_symm();
    for (int i = 2; i <= G.Multiplicity / std::max(G.Num_Latt, 1) && o.Num_Coords < 48; ++i) {
      const Sym_Oper_Type& op = G.SymOp(i);
      mat3<float> R{};
      vec3<float> t = op.Transl;
      for (int r = 1; r <= 3; ++r)
        for (int q = 1; q <= 3; ++q) {
          for (int k = 1; k <= 3; ++k) R(r, q) += static_cast<float>(op.Rot_Mat(r, k) * M(k, q));
          t[r - 1] += static_cast<float>(op.Rot_Mat(r, q)) * w[q - 1];
        }
      const vec3<float> wp = reduced({t[0], t[1], t[2]});
      const std::string text = position_text(R, wp);
      bool known = is_known(o, text);
      for (int j = 2; j <= G.Num_Latt && !known; ++j)
        known = is_known(o, position_text(R, reduced({double(wp[0]) + G.Latt_trans(1, j),
                                                      double(wp[1]) + G.Latt_trans(2, j),
                                                      double(wp[2]) + G.Latt_trans(3, j)})));
      if (!known) assign_text(o.Coords(++o.Num_Coords), text);
    }
  }
  o.Orbit_Mult = G.Num_Latt * o.Num_Coords;
}

void fill_wyckoff(Space_Group_Type& G) {
  const int w = wyckoff_lookup(G.HM_Symb);
  if (w == 0) return;
  const tables::Wyckoff_Row_Type& row = tables::Wyckoff_Info(w);
  G.Wyckoff_Sites.Num_Orbits = row.num_orbits;
  for (int k = 1; k <= row.num_orbits; ++k) fill_orbit(G, row.orbit_texts(k), G.Wyckoff_Sites.Orbit(k));
}

}  // namespace

std::string_view centring_text(int lattice) { return table_text(lattice, centring_texts); }

void Set_SpaceGroup(std::string_view SG_Text, Space_Group_Type& Spacegroup,
                    std::optional<std::span<const std::string>> Gen_List, std::optional<int> N_Gen,
                    std::optional<std::string_view> Build_Mode, const bool* Use_Hall) {
  Spacegroup = Space_Group_Type{};
  for (int i = 1; i <= 3; ++i) Spacegroup.Asym_Unit(i, 2) = 1.0f;
  init_err_symm();
  tables::set_spgr_info();
  tables::set_wyckoff_info();

  build_state s;
  s.symbol = strings::u_case(strings::fit_width(SG_Text.substr(0, 20), 20));
  s.mode = "   ";
  if (Build_Mode) choose_given_mode(*Build_Mode, s);
  else if (!choose_mode(Gen_List.has_value(), Use_Hall, s)) return;

  if (!build_by_mode(SG_Text, Gen_List, N_Gen, Spacegroup, s)) return;
  common_fill(Spacegroup, s);
  if (err_symm) return;

  complete_operators(Spacegroup, s);
  if (s.h == 0) get_laue_pg(Spacegroup, Spacegroup.Laue_Symb, Spacegroup.PG_Symb);
  if (Spacegroup.Centre_Kind == 0) {
    const std::string info = trim(Spacegroup.Centre_Info) + "  Gen(-1):" +
                             trim(inversion_text(Spacegroup, s.mode == "FIX"));
    assign_text(Spacegroup.Centre_Info, info);
  }
  if (s.mode == "GEN") get_hallsymb_from_gener(Spacegroup);

  if (strings::is_blank(Spacegroup.HM_Symb)) return;
  fill_wyckoff(Spacegroup);
  Spacegroup.HM_Symb.replace(1, 19, strings::l_case(Spacegroup.HM_Symb.substr(1, 19)));
}

}  // namespace latx_crystallographic_symmetry
