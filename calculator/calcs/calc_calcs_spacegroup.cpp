// The space-group information command: the current group rebuilt from its
// symbol, the short summary or the library's report, its reflection
// conditions, the chirality, polarity and enantiomorphism tests, and the
// general positions installed as the current operator list.
#include <cstdio>
#include <string>

#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace lcs = latx_crystallographic_symmetry;
namespace ru = runtime_units;

namespace {

constexpr int scratch_unit = 41;

std::string i3(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%3d", v);
  return b;
}

// Writes a library report into the scratch file sg.out and echoes it; the
// file is removed by the runtime afterwards, so none remains.
template <class Writer>
void echo_report(Writer&& write, bool show) {
  if (ru::open(scratch_unit, "sg.out", {.status = "replace"}) != 0) {
    sh::write_screen_and_log(" >>> Error opening the sg.out file <<<");
    return;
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

void install_group_operators(const lcs::Space_Group_Type& g) {
  const int n = std::min(g.Multiplicity, 200);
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
  cs::nb_symm_op = n;
  cs::symm_op_as_text = true;
  cs::symm_op_as_matrix = false;
  get_op_mat();
}

void SPACE_GROUP_INFO() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "SPACE_GROUP_INFO");
  lcs::Space_Group_Type g;
  lcs::Set_SpaceGroup(lsu::trim(cs::current_space_group_symbol), g);
  if (g.SG_Num == 0 && g.Multiplicity == 0) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log(" >>> Erroneous space group !!!");
    sh::write_screen_and_log("");
    return;
  }
  cs::current_space_group = g;
  const bool show = cs::results_output;
  const bool info = sh::flag("SG_INFO"), all = sh::flag("SG_ALL");
  if (info) {
    echo_report([&](int unit) { lcs::write_spacegroup(g, unit, all ? &all : nullptr); }, show);
  } else {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("          > HM symbol : " + lsu::trim(g.HM_Symb));
    sh::write_screen_and_log("                 IT # : " + i3(g.SG_Num));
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
  if (sh::flag("SG_EXTI")) {
    check_hkl_permutability(g.SG_Num);
    echo_report([&](int unit) { latx_reflections_utilities::search_extinctions_iunit(g, unit); }, show);
  }
  install_group_operators(g);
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

}  // namespace calc_calcs
