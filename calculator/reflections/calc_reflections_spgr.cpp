// The space-group check from the systematic absences: every setting of one
// crystal system is tried against the reflection file, groups that declare an
// observed reflection absent are rejected, the others ranked by the absences
// the data confirm. And the count of the reflections agreeing with the current
// space group.
#include <algorithm>
#include <limits>
#include <vector>

#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace lcs = latx_crystallographic_symmetry;
namespace lst = latx_symmetry_tables;
namespace lru = latx_reflections_utilities;
using calc_shell::write_screen_and_log;
using latx_math_3d::vec3;

namespace {

struct System_Range {
  const char* word;
  int first, last;
  const char* name;
};
constexpr System_Range systems[] = {{"MONO", 15, 162, "Monoclinic"},   {"ORTHO", 163, 409, "Orthorhombic"},
                                    {"TETRA", 410, 494, "Tetragonal"}, {"TRIG", 495, 526, "Rhombohedral"},
                                    {"RHOMB", 495, 526, "Rhombohedral"}, {"HEXA", 527, 553, "Hexagonal"},
                                    {"CUB", 554, 612, "Cubic"}};

char lattice_letter() {
  const std::string s = lsu::adjustl(cs::data_SG_symbol);
  return s.empty() ? '?' : s[0];
}

// Whether an accepted group is listed, by the first letter of its symbol and
// the lattice letter of the data: the lattice restrictions of the search.
bool listed(char first, char letter) {
  if (!cs::SG_search_non_P) return first == 'P' && !cs::SG_search_centred_only;
  if (cs::SG_search_centred_only && first == 'P') return false;
  return letter == '?' || cs::SG_search_all || first == letter;
}

// The symbol with every letter after the first in lower case.
std::string lower_after_first(const std::string& symbol) {
  if (symbol.empty()) return symbol;
  return symbol.substr(0, 1) + lsu::l_case(symbol.substr(1));
}

}  // namespace

bool table_group(int entry, lcs::Space_Group_Type& group) {
  const bool use_hall = true;
  // The whole symbol: P 32 2c (0 0 -1) and P 64 2c (0 0 -1) take 16 characters.
  lcs::Set_SpaceGroup(lsu::trim(lst::Spgr_Info(entry).Spg_Hall), group, std::nullopt, std::nullopt, std::nullopt,
                      &use_hall);
  return !lcs::err_symm;
}

void search_SPGR(std::string_view output) {
  trace(2, "search_SPGR");
  calc_geometry::update_space_group();
  const bool out = output.substr(0, 3) == "out";
  if (!calc_shell::flag("FILE")) return input_error("  !! FILE keyword mandatory for the search group procedure !!");
  lst::set_spgr_info();
  const std::string system = lsu::trim(cs::crystal_system_text);
  if (system == "TRIC" || system == "TRICL")
    return message("  > triclinic case: only P1 and P-1 space groups available !");
  const System_Range* range = nullptr;
  for (const System_Range& r : systems)
    if (system == r.word) range = &r;
  if (!range) return input_error("  > Unknown crystal system. SGPICK can not be executed !");
  const std::string dashes = "   ----------------------------------------------------------------------- ";
  if (out) {
    empty_line();
    write_screen_and_log(dashes);
    write_screen_and_log("     PROGRAM SGPICK: attempt to select the possible space groups from ");
    write_screen_and_log("                          a single crystal list of structure factors       ");
    write_screen_and_log(dashes);
    write_screen_and_log("     Version 0.01, built on the space-group routines of the Lattix library");
    write_screen_and_log(dashes);
    empty_line();
  }
  for (int i = 1; i <= HKL_good.extent(1); ++i) HKL_good(i) = 0;
  int n_good = 0;
  for (int i = 1; i <= n_ref; ++i)
    if (F2(i) > cs::spgr_i_sig() * sig_F2(i)) HKL_good(i) = 1, ++n_good;
  if (n_good < 5) {
    if (out) write_screen_and_log("Too few GOOD reflections! Humm..., re-measure your crystal or another one!");
    return;
  }
  float i_max = -std::numeric_limits<float>::max();
  for (int i = 1; i <= n_ref; ++i) i_max = std::max(i_max, F2(i));
  const float i_obs = cs::threshold * i_max;
  const char letter = lattice_letter();
  struct Accepted {
    int entry, absences;
  };
  // Every setting of a group that the data fit is a group of its own for
  // them (P 21 21 2, P 21 2 21 and P 2 21 21 forbid reflections of other
  // axes): each setting is tried, once by its first symbol where the table
  // names it twice (P 1 21 1 and P 21, by their one Hall symbol). The groups
  // counted are those listed.
  std::vector<Accepted> accepted;
  std::vector<std::string> settings;
  int fitting = 0;
  lcs::Space_Group_Type trial;
  for (int e = range->first; e <= range->last; ++e) {
    const lst::Spgr_Setting_Type& s = lst::Spgr_Info(e);
    const std::string hall = lsu::trim(s.Spg_Hall);
    if (std::find(settings.begin(), settings.end(), hall) != settings.end()) continue;
    settings.push_back(hall);
    const std::string hm = lsu::adjustl(s.Spg_HM);
    const bool primitive = !hm.empty() && hm[0] == 'P';
    if (!primitive && !cs::SG_search_non_P) continue;
    if (!table_group(e, trial)) continue;
    int absences = 0;
    bool rejected = false;
    for (int i = 1; i <= n_ref && !rejected; ++i) {
      if (!lru::hkl_absenti(vec3<int>{h(i), k(i), l(i)}, trial)) continue;
      if (HKL_good(i) == 0 || F2(i) < i_obs) ++absences;
      else if (F2(i) > i_obs) rejected = true;
    }
    if (rejected) continue;
    if (!cs::SG_search_all && primitive && letter == '?' && (cs::SG_search_non_P || cs::SG_search_centred_only)) continue;
    ++fitting;
    if (!listed(hm[0], letter)) continue;
    accepted.push_back({e, absences});
  }
  if (out) {
    empty_line();
    // A count wider than its column (100000 reflections or more) takes the columns it needs.
    line(rf::format_line_apart("(A,I5,A,F4.1,A)", " => Number of good reflections  : ", n_good, "  (F2/sig > ", cs::spgr_i_sig(), ")"));
    line(rf::format_line("(A,F12.4)", "    Maximum intensity           : ", i_max));
    line(rf::format_line("(A,F12.4,A,F5.2,A)", "    Minimum (for observed)      : ", i_obs, "  (", cs::threshold, "*MAX(F2))"));
    line(rf::format_line("(A,A12)", "    Crystal system tested       : ", std::string(range->name)));
    line(rf::format_line("(A,I3)", "    Number of Space Group tested: ", range->last - range->first + 1));
    if (!cs::SG_search_non_P) write_screen_and_log("    Search restriction          : only Primitive space groups");
    else if (!cs::SG_search_centred_only) write_screen_and_log("    Search restriction          : no");
    else write_screen_and_log("    Search restriction          : only centered space groups");
    empty_line();
    empty_line();
    // No group to list; where groups of the lattices left out fit the data,
    // GET still says below that it found none.
    if (accepted.empty()) write_screen_and_log(" => NO POSSIBLE SPACE GROUPS ! Strange !!");
    if (fitting == 0) return;
  }
  if (out && !accepted.empty()) {
    line(rf::format_line("(A,I3,A)", " => LIST OF POSSIBLE SPACE GROUPS, a total of ", int(accepted.size()), " groups are possible"));
    empty_line();
    const std::string rule = "     ------------------------------------------------------------------------------------";
    write_screen_and_log(rule);
    write_screen_and_log("     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences     Centric   ");
    write_screen_and_log(rule);
    empty_line();
  }
  std::vector<int> counts;
  for (const Accepted& a : accepted) counts.push_back(a.absences);
  std::vector<int> index(counts.size());
  if (!counts.empty()) latx_math_general::sort_i(counts, int(counts.size()), index);
  std::string best;
  int row = 0;
  for (std::size_t r = index.size(); r-- > 0;) {
    const Accepted& a = accepted[std::size_t(index[r] - 1)];
    const lst::Spgr_Setting_Type& s = lst::Spgr_Info(a.entry);
    const std::string hm = lower_after_first(lsu::trim(lsu::adjustl(s.Spg_HM)));
    ++row;
    if (row == 1) best = hm;
    lcs::Set_SpaceGroup(hm, trial);
    const std::string centric = trial.Centre_Kind == 1 ? "N" : "Y";
    if (out) {
      // The Hall symbol in 16 columns, the longest of the table: the count
      // ends in the same column whatever the symbol.
      line(rf::format_line("(I3,A,I6,19X,A12,10X,A,I7,5X,A)", row, ".", s.Spg_Num, lsu::fit_width(hm, 12),
                           lsu::fit_width(lsu::trim(s.Spg_Hall), 16), a.absences, centric));
    }
  }
  if (!cs::SG_search_get) return;
  if (row == 0) {
    cs::current_space_group_symbol = "?";
    lcs::Set_SpaceGroup(cs::current_space_group_symbol, cs::current_space_group);
    empty_line();
    write_screen_and_log("   => NO SPACE GROUP FOUND !!");
    return;
  }
  cs::current_space_group_symbol = best;
  if (out) empty_line();
  write_screen_and_log("   => MOST PROBABLE SPACE GROUP: " + best);
  empty_line();
  lcs::Set_SpaceGroup(best, cs::current_space_group);
}

void get_numref_SPG() {
  trace(2, "get_numref_SPG");
  calc_geometry::update_space_group();
  n_ref_2sig = n_ref_3sig = 0;
  int agreeing = 0;
  for (int i = 1; i <= n_ref; ++i) {
    if (lru::hkl_absenti(vec3<int>{h(i), k(i), l(i)}, cs::current_space_group)) continue;
    ++agreeing;
    if (F2(i) >= 2.0f * sig_F2(i)) ++n_ref_2sig;
    if (F2(i) >= 3.0f * sig_F2(i)) ++n_ref_3sig;
  }
  empty_line();
  write_screen_and_log("  Reflections in agreement with " + lsu::trim(cs::current_space_group.HM_Symb) + " space group:");
  empty_line();
  line(rf::format_line("(A,I8)", "  >> Systematic absence violations:        ", n_ref - agreeing));
  line(rf::format_line("(A,I8)", "  >> Total number of reflections:          ", agreeing));
  if (agreeing == 0) return;
  line(rf::format_line("(A,I8)", "  >> Number of reflections with I > 2sig.: ", n_ref_2sig));
  line(rf::format_line("(A,I8)", "  >> Number of reflections with I > 3sig.: ", n_ref_3sig));
  empty_line();
}

}  // namespace calc_reflections
