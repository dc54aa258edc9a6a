// The space-group information command: the current group rebuilt from its
// symbol, the short summary or the library's report, its reflection
// conditions, the chirality, polarity and enantiomorphism tests, and the
// general positions installed as the current operator list.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_geometry.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace lcs = latx_crystallographic_symmetry;
namespace ru = runtime_units;
namespace rf = runtime_format;

namespace {

constexpr int scratch_unit = 39;  // free of the CIF results channel

std::string i3(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%3d", v);
  return b;
}

// Writes a library report into the scratch file sg.out and echoes it; the
// file is removed by the runtime afterwards, so none remains.
template <class Writer>
void echo_report(Writer&& write, bool show) {
  std::string why;
  if (ru::open(scratch_unit, "sg.out", {.status = "replace"}, &why) != 0) {
    sh::write_screen_and_log(" >>> Error opening the sg.out file <<<");
    return sh::report_unwritable_output("sg.out", why);
  }
  write(scratch_unit);
  ru::close(scratch_unit);
  if (ru::open(scratch_unit, "sg.out", {.status = "old", .action = "read"}) != 0) return;
  std::string line;
  while (ru::read_line(scratch_unit, line) == 0)
    if (show) sh::write_screen_and_log(lsu::trim(line));
  ru::close(scratch_unit, "delete");
}

bool in_ranges(int n, std::initializer_list<std::pair<int, int>> ranges) {
  for (const auto& [lo, hi] : ranges)
    if (n >= lo && n <= hi) return true;
  return false;
}

}  // namespace

bool check_enantiomorphic_space_group(int number) {
  return in_ranges(number, {{76, 76}, {78, 78}, {91, 92}, {95, 96}, {144, 145}, {151, 154}, {169, 172}, {178, 181},
                            {212, 213}});
}

bool check_chiral_space_group(int number) {
  return in_ranges(number, {{1, 1}, {3, 5}, {16, 24}, {75, 80}, {89, 98}, {143, 146}, {149, 155}, {168, 173},
                            {177, 182}, {195, 199}, {207, 214}});
}

bool check_polar_point_group(std::string_view point_group) {
  const std::string t = lsu::trim(point_group);
  for (const char* p : {"1", "2", "m", "4", "3", "6", "3m", "mm2", "m2m", "2mm", "4mm", "3m1", "31m", "6mm"})
    if (t == p) return true;
  return false;
}

void check_hkl_permutability(int number) {
  if (number < 195) return;
  sh::write_screen_and_log("");
  sh::write_screen_and_log(number <= 206 ? "   > h,k,l cyclically permutable !!" : "   > h,k,l permutable.");
  sh::write_screen_and_log("");
}

std::string get_MOVE_string(int number, std::string_view setting) {
  std::string x = "  1.00", y = "  1.00", z = "  1.00";
  if (number == 43) x = y = "  0.25";
  else if (number == 80 || number == 109 || number == 110) y = "  0.50";
  else if (number == 98 || number == 122) y = "  0.50", z = "  0.25";
  else if (number == 210) x = y = z = "  0.25";
  const std::string code(setting.substr(0, std::min<std::size_t>(3, setting.size())));
  if (code == "bca") return "MOVE   " + y + z + x + "  -1";
  if (code == "cab") return "MOVE   " + z + x + y + "  -1";
  return "MOVE   " + x + y + z + "  -1";
}

namespace {

// The list begins with the operators of g, as installed from it.
bool list_begins_with_group(const lcs::Space_Group_Type& g) {
  if (cs::nb_group_symm_op != std::min(g.Multiplicity, 200) || cs::nb_symm_op < cs::nb_group_symm_op) return false;
  for (int i = 1; i <= cs::nb_group_symm_op; ++i) {
    const cs::Symm_Op_Entry& op = cs::symm_op_list(i);
    bool same = op.rot == g.SymOp(i).Rot_Mat;
    for (std::size_t j = 0; j < 3 && same; ++j) same = std::fabs(op.transl[j] - g.SymOp(i).Transl[j]) <= 1.0e-5f;
    if (!same) return false;
  }
  return true;
}

}  // namespace

bool symm_lines_are_group(const lcs::Space_Group_Type& g) {
  if (cs::nb_group_symm_op != 0 || cs::nb_symm_op != g.Multiplicity) return false;
  for (int j = 1; j <= g.Multiplicity; ++j) {
    const lcs::Sym_Oper_Type& op = g.SymOp(j);
    bool found = false;
    for (int k = 1; k <= cs::nb_symm_op && !found; ++k) {
      const cs::Symm_Op_Entry& line = cs::symm_op_list(k);
      found = line.rot == op.Rot_Mat;
      for (std::size_t i = 0; i < 3 && found; ++i) {
        const float d = line.transl[i] - op.Transl[i];
        found = std::abs(d - std::round(d)) <= 1.0e-3f;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The multiplicity of the group last installed when the list could not hold
// all its operators, 0 otherwise.
int multiplicity_cut = 0;

void install_group_operators(const lcs::Space_Group_Type& g) {
  multiplicity_cut = 0;
  // SYMM lines that are the operators of the group stay the list, as typed
  // and in their order.
  if (symm_lines_are_group(g)) return;
  const int n = std::min(g.Multiplicity, int(cs::symm_op_list.size()));
  if (n < g.Multiplicity) multiplicity_cut = g.Multiplicity;
  // The operators that SYMM lines added behind those of this group stay
  // behind them, each in both its forms.
  std::vector<cs::Symm_Op_Entry> added;
  if (list_begins_with_group(g))
    for (int k = cs::nb_group_symm_op + 1; k <= cs::nb_symm_op; ++k) {
      cs::Symm_Op_Entry op = cs::symm_op_list(k);
      if (lsu::is_blank(op.text[0] + op.text[1] + op.text[2])) {
        mat3<float> R{};
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) R(i, j) = static_cast<float>(op.rot(i, j));
        decode_symm_op_string(R, op.transl, op.text);
      }
      added.push_back(op);
    }
  for (int i = 1; i <= n; ++i) {
    std::string t = lsu::trim(g.SymopSymb(i));
    if (t.size() > 40) t.resize(40);
    for (char& c : t)
      if (c == ',') c = ' ';
    t = lsu::trim(t);
    const std::size_t first = t.find(' '), last = t.rfind(' ');
    cs::Symm_Op_Entry& op = cs::symm_op_list(i);
    op.text[0] = lsu::fit_width(t.substr(0, first), 12);
    op.text[2] = lsu::fit_width(last == std::string::npos ? "" : t.substr(last + 1), 12);
    op.text[1] = lsu::fit_width(
        first == std::string::npos || last <= first ? "" : lsu::trim(t.substr(first + 1, last - first - 1)), 12);
  }
  cs::nb_symm_op = cs::nb_group_symm_op = n;
  cs::symm_op_as_text = true;
  cs::symm_op_as_matrix = false;
  get_op_mat();
  for (const cs::Symm_Op_Entry& op : added) cs::symm_op_list(++cs::nb_symm_op) = op;
}

void install_group_of_symbol() {
  lcs::Space_Group_Type g;
  sh::set_group_of_symbol(lsu::trim(cs::current_space_group_symbol), g);
  install_group_operators(g);
}

void install_current_group_operators() { install_group_operators(cs::current_space_group); }

int group_operators_not_held() {
  const bool held = multiplicity_cut > 0 && cs::nb_group_symm_op == int(cs::symm_op_list.size()) &&
                    cs::current_space_group.Multiplicity == multiplicity_cut;
  return held ? multiplicity_cut - cs::nb_group_symm_op : 0;
}

std::string origin_choice_symbol(const lcs::Space_Group_Type& g) {
  const std::string hm = lsu::trim(g.HM_Symb);
  const bool first = hm.ends_with(":1");
  const std::string base = first ? hm.substr(0, hm.size() - 2) : hm;
  if (g.SG_Num <= 0 || base.empty() || base.find(':') != std::string::npos) return "";
  // The settings table marks origin choice 1 of a setting of two origin
  // choices by a ":1" row of setting code "1..."; the symbol without it is
  // origin choice 2. (Its other ":1" rows, P b n m:1 say, are settings of one
  // origin that no other reader names so.)
  const std::string key = lsu::u_case(base) + ":1";
  for (int e = 1; e <= latx_symmetry_tables::num_spgr_settings; ++e) {
    const latx_symmetry_tables::Spgr_Setting_Type& row = latx_symmetry_tables::Spgr_Info(e);
    if (lsu::trim(row.Spg_HM) == key && row.Setting_Code[0] == '1') return first ? hm : hm + ":2";
  }
  return "";
}

// Symbol and rotation text of row n of the library's operation tables.
std::string operation_symbol(bool hexagonal, int n) {
  return (hexagonal ? lcs::Hexagonal_Operator_Names : lcs::Cubic_Operator_Names)(n).Element_Symbol;
}
std::string operation_rotation(bool hexagonal, int n) {
  return lsu::trim((hexagonal ? lcs::Hexagonal_Operator_Names : lcs::Cubic_Operator_Names)(n).Coordinate_Form);
}

// Steps of the report without subgroups: the library report or the short
// summary, the reduced set, the reflection conditions, the operators
// installed and the CIF items.
void report_on_group(const lcs::Space_Group_Type& g, bool info, bool all, bool show) {
  if (info) {
    echo_report([&](int unit) { lcs::write_spacegroup(g, unit, all ? &all : nullptr); }, show);
  } else if (!cs::input_is_pcr) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("          > HM symbol : " + lsu::trim(g.HM_Symb));
    sh::write_screen_and_log("                 IT # : " + i3(g.SG_Num));
    // Of a group of two origin choices, the one held, named whole.
    if (const std::string named = origin_choice_symbol(g); !named.empty())
      sh::write_screen_and_log("        origin choice : " + named.substr(named.size() - 1) + " (" + named + ")");
    if (g.Centre_Kind == 0) sh::write_screen_and_log("              centric : yes (-1 not at origin)");
    else if (g.Centre_Kind == 1) sh::write_screen_and_log("              centric : no");
    else sh::write_screen_and_log("              centric : yes (-1 at origin)");
    if (g.Centre_Kind == 1)
      sh::write_screen_and_log(check_chiral_space_group(g.SG_Num) ? "               chiral : yes"
                                                                  : "               chiral : no");
    sh::write_screen_and_log(" general multiplicity : " + i3(g.Multiplicity));
    sh::write_screen_and_log("");
    sh::write_screen_and_log("    Enter SG_INFO [ALL] keyword for more details about selected space group.");
    sh::write_screen_and_log("");
  }
  if (info) WRITE_SYMM_OP_REDUCED_SET();
  if (sh::flag("SG_EXTI")) {
    check_hkl_permutability(g.SG_Num);
    echo_report([&](int unit) { latx_reflections_utilities::search_extinctions_iunit(g, unit); }, show);
  }
  install_group_operators(g);
  if (calc_cifout::CIF_output_on) {
    calc_cifout::write_CIF_file("UNIT_CELL_INFO");
    calc_cifout::write_CIF_file("SPACE_GROUP");
    calc_cifout::write_CIF_file("");
    if (sh::flag("CELL")) {
      if (calc_geometry::cell_volume < 0.1f) calc_geometry::volume_calculation("out");
      calc_cifout::write_CIF_file("CIF_THMIN,THMAX");
      if (cs::nb_atoms > 0 && show) calc_cifout::write_atoms_list(sh::flag("WRITE_ADP") && !sh::flag("LST_ATOMS"));
    }
  }
}

// The full report of the group and its translationengleiche subgroups.
void write_subgroups(const lcs::Space_Group_Type& g) {
  lcs::Space_Group_Type copy;
  mat3<float> identity{};
  for (int i = 1; i <= 3; ++i) identity(i, i) = 1.0f;
  lcs::similar_transf_sg(identity, {0.0f, 0.0f, 0.0f}, g, copy);
  const bool full = true;
  echo_report([&](int unit) { lcs::write_spacegroup(copy, unit, &full); }, true);
  latx::barray1<lcs::Space_Group_Type> sub(48);
  int count = 0;
  lcs::get_t_subgroups(copy, sub, count);
  sh::write_screen_and_log("");
  sh::write_screen_and_log("   => LIST of Translationengleische Subgroups: ");
  sh::write_screen_and_log("");
  for (int n = 1; n <= std::min(count, 48); ++n) {
    const lcs::Space_Group_Type& s = sub(n);
    std::string line = "   => " + lsu::fit_width(s.HM_Symb, 20) + lsu::fit_width(s.Hall_Symb, 16) + " Index: [" +
                       rf::format_line("(I2)", s.Multiplicity > 0 ? copy.Multiplicity / s.Multiplicity : 0) +
                       "]   ->  { ";
    for (int k = 1; k <= s.Num_Red_Ops; ++k) line += (k > 1 ? " : " : "") + lsu::trim(s.SymopSymb(k));
    sh::write_screen_and_log(lsu::trim(line + " }    " + lsu::trim(s.Centre_Info)));
  }
}

void SPACE_GROUP_INFO() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "SPACE_GROUP_INFO");
  lcs::Space_Group_Type g;
  sh::set_group_of_symbol(lsu::trim(cs::current_space_group_symbol), g);
  if (g.SG_Num == 0 && g.Multiplicity == 0) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log(" >>> Erroneous space group !!!");
    sh::write_screen_and_log("");
    // The group held, its operators and the results file stay as they were.
    calc_shell::count_refused_request();
    return;
  }
  cs::current_space_group = g;
  const bool show = cs::results_output;
  const bool info = sh::flag("SG_INFO"), all = sh::flag("SG_ALL");
  if (sh::flag("SG_SUB")) write_subgroups(g);
  else report_on_group(g, info, all, show);
  if (info && g.Centre_Kind == 1 && show) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log(check_chiral_space_group(g.SG_Num) ? " => Chiral space group:          yes"
                                                                : " => Chiral space group:          no");
    sh::write_screen_and_log(check_polar_point_group(g.PG_Symb) ? " => Polar space group:           yes"
                                                                : " => Polar space group:           no");
    if (check_enantiomorphic_space_group(g.SG_Num)) {
      sh::write_screen_and_log(" => Enantiomorphic space group:  yes");
      sh::write_screen_and_log(" => Inverse structure in SHELXL: MOVE 1 1 1 -1 and invert translation parts of the s.o.");
    } else {
      sh::write_screen_and_log(" => Enantiomorphic space group:  no");
      sh::write_screen_and_log(" => Inverse structure in SHELXL: " + lsu::trim(get_MOVE_string(g.SG_Num, g.Setting_Choice)));
    }
  }
}

void WRITE_SYMM_OP_REDUCED_SET() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "WRITE_SYMM_OP_REDUCED_SET");
  const lcs::Space_Group_Type& g = cs::current_space_group;
  const bool show = cs::results_output;
  if (show) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  -> Reduced set of symmetry operators:");
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
  }
  const bool hexagonal = g.Hexa_Axes;
  for (int i = 1; i <= g.Num_Red_Ops; ++i) {
    const lcs::Sym_Oper_Type& op = g.SymOp(i);
    int k = 0;
    lcs::searchop(op.Rot_Mat, hexagonal ? 25 : 1, hexagonal ? 36 : 24, k);
    // Rows of the symbol tables: proper operations first, then their negatives.
    int row = 0;
    if (hexagonal) row = k > 0 ? k - 24 : k < 0 ? -k - 12 : 0;
    else row = k > 0 ? k : k < 0 ? -k + 24 : 0;
    if (!show) continue;
    std::string symbol = row > 0 ? operation_symbol(hexagonal, row) : std::string(14, '?');
    std::string rotation = row > 0 ? operation_rotation(hexagonal, row) : "?";
    sh::write_screen_and_log(lsu::trim(rf::format_line("(I4)", i) + ": (" + rf::format_line("(I2)", row) + ") " +
                                       lsu::fit_width(symbol, 14) + " --> " +
                                       std::string(14 - std::min<std::size_t>(14, rotation.size()), ' ') + rotation +
                                       " + {" + rf::format_line("(3F8.4)", op.Transl[0], op.Transl[1], op.Transl[2]) +
                                       "}"));
  }
  if (show) sh::write_screen_and_log("");
}

namespace {

constexpr float whole_tolerance = 0.002f;  // a matrix element or vector component taken as a whole number

bool is_whole(float v) { return std::fabs(v - std::round(v)) < whole_tolerance; }

// Every new axis, a row of the matrix in the old axes, is a translation of
// the group's lattice: a whole-number vector, or one plus a centring vector.
bool new_axes_are_lattice_translations(const mat3<float>& M, const lcs::Space_Group_Type& g) {
  for (int i = 1; i <= 3; ++i) {
    bool found = false;
    for (int l = 1; l <= std::max(g.Num_Latt, 1) && !found; ++l) {
      found = true;
      for (int j = 1; j <= 3; ++j) {
        const float centring = l == 1 || !g.Latt_trans.allocated() ? 0.0f : g.Latt_trans(j, l);
        if (!is_whole(M(i, j) - centring)) found = false;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The text of an operator by the calculator's operator writer, the leading
// "+" of each component dropped and the blanks removed.
std::string operator_text(const mat3<float>& R, const vec3<float>& t) {
  std::array<std::string, 3> c;
  decode_symm_op_string(R, t, c);
  std::string op;
  for (std::size_t i = 0; i < 3; ++i) {
    std::string x = lsu::trim(lsu::adjustl(c[i]));
    if (!x.empty() && x[0] == '+') x.erase(0, 1);
    op += (i > 0 ? "," : "") + x;
  }
  std::erase(op, ' ');
  return op;
}

}  // namespace

void find_new_group() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "find_new_group");
  lcs::Space_Group_Type& g = cs::current_space_group;
  g.Bravais_Symb = lsu::fit_width(lsu::adjustl(g.Bravais_Symb), int(g.Bravais_Symb.size()));
  const std::string system = lsu::trim(g.Cryst_Sys);
  g.Hexa_Axes = system == "Trigonal" || system == "Hexagonal";
  new_group_op_texts.clear();
  // Without updating, the cell and the atoms stay in the old axes, and so
  // does their group: the group of the new axes is only listed.
  const bool install = cs::update_parameters;
  if (install) cs::nb_symm_op = cs::nb_group_symm_op = g.Multiplicity;
  if (!get_matrice_inverse_transposee()) return;
  // Each operator (R, t) of the group becomes (Q R Q^-1, Q t) in the new axes,
  // its translation reduced into the cell, with the centring of the new cell.
  const mat3<float>& M = cs::current_matrix;
  std::string obstacle;
  lcs::NS_Space_Group_Type moved;
  if (!new_axes_are_lattice_translations(M, g)) {
    obstacle = "     The new axes are not translations of the lattice of the space group.";
  } else {
    lcs::Setting_Change_NonConv(M, {0.0f, 0.0f, 0.0f}, g, moved);
    bool whole = !lcs::err_symm && moved.Multiplicity == g.Multiplicity;
    for (int k = 1; k <= moved.Multiplicity && whole; ++k)
      whole = std::all_of(moved.SymOp(k).Rot_Mat.e.begin(), moved.SymOp(k).Rot_Mat.e.end(), is_whole);
    if (!whole) obstacle = "     The new cell does not keep the symmetry of the space group.";
  }
  if (obstacle.empty())
    for (int k = 1; k <= moved.Multiplicity; ++k) {
      mat3<float> R = moved.SymOp(k).Rot_Mat;
      for (float& e : R.e) e = std::round(e);
      new_group_op_texts.push_back(operator_text(R, moved.SymOp(k).Transl));
    }
  sh::write_screen_and_log("  > New symmetry operators list: ");
  if (!obstacle.empty()) sh::write_screen_and_log(obstacle);
  for (std::size_t v = 0; v < new_group_op_texts.size(); ++v)
    sh::write_screen_and_log("     " + rf::format_line("(I3)", int(v + 1)) + "  " + new_group_op_texts[v]);
  lcs::Space_Group_Type found;
  if (!new_group_op_texts.empty()) {
    const std::span<const std::string> generators(new_group_op_texts);
    lcs::Set_SpaceGroup(" ", found, generators, int(generators.size()), "GEN");
  }
  const bool ok = found.SG_Num != 0;
  sh::write_screen_and_log("");
  sh::write_screen_and_log(ok ? "  > New Space group: " + lsu::trim(found.HM_Symb.substr(0, 20))
                              : "  > New Space group: can not be deduced from symmetry operators list");
  if (!ok) return;
  if (!install) {
    sh::write_screen_and_log("  > Parameters not updated: the cell, the atoms and the space group " +
                             lsu::trim(g.HM_Symb.substr(0, 20)) + " are kept.");
    return;
  }
  g = found;
  cs::current_space_group_symbol = lsu::fit_width(lsu::trim(found.HM_Symb), 20);
  lcs::Set_SpaceGroup(lsu::trim(found.HM_Symb), g);
  WRITE_SYMM_OP_REDUCED_SET();
}

}  // namespace calc_calcs
