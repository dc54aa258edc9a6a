// The reflection handlers under the names the shell's dispatchers use: the
// batch step of a reflection file, which reads it and runs the analyses asked
// for in their fixed order, and the keywords typed at the prompt.
#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"

namespace calc_reflections {

namespace cs = calc_state;
using calc_shell::flag;
using calc_shell::register_handler;

namespace {

// A reflection file taken up: fresh arrays, the rule table, the reading. A
// file refused changes nothing: the list held before it, if any, stays.
void take_up_file(std::string_view run_word) {
  const Held_List before = held_list();
  allocate_HKL_arrays();
  set_exti_rules_table();
  READ_AND_SORT_HKL(run_word, "out");
  if (cs::hkl_file.read_done) return;
  put_back(before);
  if (before.held)
    calc_shell::write_screen_and_log("  >> The " + std::to_string(n_ref) + " reflections of " +
                                     latx_string_utilities::trim(cs::hkl_file.name) + " held before are kept.");
}

// The Rint of a keyword file read whole: in the group of the crystal system
// its RINT line names, for this calculation alone, else in the group of the run.
void batch_Rint() {
  if (cs::rint_crystal_system.empty()) return calcul_global_Rint("", "out");
  const std::string symbol = cs::current_space_group_symbol;
  const auto group = cs::current_space_group;
  calc_shell::set_crystal_system(cs::rint_crystal_system);
  calcul_global_Rint("", "out");
  cs::current_space_group_symbol = symbol;
  cs::current_space_group = group;
}

void batch_reflection_file() {
  // The requests on the reflections of a file, refused without one (each
  // says so when it runs alone).
  if (!flag("FILE")) {
    const bool asked = cs::sort_count > 0 || cs::shell_count > 0 || flag("RINT") || flag("SEARCH_EXTI") ||
                       flag("SEARCH_SPGR") || flag("FIND_HKL") || flag("FIND_HKL_LIST") || flag("HKL_POS") ||
                       flag("HKL_NEG") || flag("ABSENT_HKL") || flag("OBV_REV");
    if (asked) calc_shell::refuse_request("  >>> FILE is a mandatory keyword !");
    return;
  }
  // The file's SORT requests, then its SHELL requests on the order they left;
  // a file of SHELL requests alone is read by them.
  take_up_file(cs::sort_count == 0 && cs::shell_count > 0 ? "shell" : "sort");
  if (!cs::hkl_file.read_done) return;
  if (cs::sort_count > 0 && cs::shell_count > 0) READ_AND_SORT_HKL("shell", "out");
  if (flag("RINT")) batch_Rint();
  if (flag("SEARCH_EXTI")) search_exti();
  if (flag("SEARCH_SPGR")) search_SPGR("out");
  if (flag("FIND_HKL")) search_hkl();
  if (flag("FIND_HKL_LIST") && cs::exti_rule != 0) search_HKL_list();
  if (flag("HKL_POS")) search_hkl_F2("POS");
  if (flag("HKL_NEG")) search_hkl_F2("NEG");
  if (flag("ABSENT_HKL")) search_hkl_F2("ABSENT");
  if (flag("OBV_REV")) calc_shell::run_handler("twin_obverse_reverse");
  if (flag("SPGR")) get_numref_SPG();
}

void typed_file() {
  if (flag("FILE")) {
    take_up_file("sort");
    // A crystal system given with SEARCH_SPGR makes a group of that system current.
    const std::string system = latx_string_utilities::trim(latx_string_utilities::adjustl(cs::crystal_system_text));
    if (!system.empty() && system[0] != '?') calc_shell::set_crystal_system(system);
  }
  // The reflections held are counted against the space group, a file read or not.
  if (flag("SPGR")) get_numref_SPG();
}

// A command on the reflections held needs a file taken up first.
bool arrays_ready() {
  if (h.allocated()) return true;
  if (!flag("FILE")) return true;
  take_up_file("sort");
  return cs::hkl_file.read_done;
}

// SORT and SHELL: a file not held yet is taken up by them, which does what they ask.
void typed_sort() {
  if (cs::sort_count == 0) return;
  if (!h.allocated() && flag("FILE")) return take_up_file("sort");
  READ_AND_SORT_HKL("sort", "out");
}
void typed_shell() {
  if (cs::shell_count == 0) return;
  if (!h.allocated() && flag("FILE")) return take_up_file("shell");
  READ_AND_SORT_HKL("shell", "out");
}
void typed_rint() {
  if (arrays_ready()) calcul_global_Rint("", "out");
}
void typed_merge() {
  if (arrays_ready()) calcul_global_Rint("merge", "out");
}
void typed_friedel() {
  if (arrays_ready()) get_Friedel_pairs_number();
}
void typed_search_spgr() {
  if (arrays_ready()) search_SPGR("out");
}
void typed_search_exti() {
  if (arrays_ready()) search_exti();
}
void typed_find_hkl() {
  if (flag("FIND_HKL") && arrays_ready()) search_hkl();
}
void typed_hkl_list() {
  if (flag("FIND_HKL_LIST") && cs::exti_rule != 0 && arrays_ready()) search_HKL_list();
}
void typed_class(calc_shell::Keyword_Flag keyword, const char* mode) {
  if (flag(keyword) && arrays_ready()) search_hkl_F2(mode);
}
void typed_fcf() {
  if (!flag("FCF_FILE")) return;
  allocate_HKL_arrays();
  READ_FCF_FILE();
  // The arrays held the FCF's reflections: a request on the reflection file
  // after it reads that file again.
  deallocate_HKL_arrays();
  cs::hkl_file.read_done = file_read_ok = false;
  held_file = {};
  n_ref = 0;
  theta_computed = hkl_sorted_by_theta = false;
}
void typed_hkl_diff() {
  if (flag("HKL_DIFF")) calcul_HKL_diff();
}

}  // namespace

void register_reflection_handlers() {
  // After CELL or WAVE: the reflections held take their d, sin(theta)/lambda
  // and theta from the cell and wavelength now given, as a file read after
  // them has them, and are grouped by their new thetas; nothing is asked of
  // a file that lacks the cell yet.
  register_handler("calcul_theta_if_needed", [] {
    if (!cs::hkl_file.read_done || !h.allocated() || !flag("CELL")) return;
    angles_from_cell();
    theta_computed = flag("WAVE");
    hkl_sorted_by_theta = false;
  });
  // RESET frees the reflection and plot arrays before the state is reset.
  register_handler("deallocate_reflection_arrays", [] {
    deallocate_HKL_arrays();
    deallocate_PGF_arrays();
    held_file = {};
    n_ref = 0;
    theta_computed = hkl_sorted_by_theta = false;
  });
  register_handler("READ_AND_SORT_HKL", batch_reflection_file);
  for (const char* k : {"FILE", "READ_HKL", "FIC", "&FIC", "FST", "&FST", "FSD", "&FSD", "FIT", "&FIT"})
    register_handler(k, typed_file);
  register_handler("SORT", typed_sort);
  for (const char* k : {"SHELL", "SD7", "&SD7", "ST25", "&ST25"}) register_handler(k, typed_shell);
  for (const char* k : {"RINT", "R_INT"}) register_handler(k, typed_rint);
  register_handler("MERGE", typed_merge);
  for (const char* k : {"FRIEDEL", "FRIEDEL_PAIRS"}) register_handler(k, typed_friedel);
  for (const char* k : {"SEARCH_SPGR", "SEARCH_SPACE_GROUP", "SEARCH_GROUP", "CHECK_SPGR", "CHECK_SPACE_GROUP", "SGPICK",
                        "S_G", "&S_G", "GSG", "&GSG", "SSG", "&SSG", "SGG", "&SGG"})
    register_handler(k, typed_search_spgr);
  for (const char* k : {"SEARCH_EXTI", "FIND_EXTI"}) register_handler(k, typed_search_exti);
  for (const char* k : {"LIST_EXTI", "LIST_EXTI_RULE", "LST_EXTI", "LST_EXTI_RULE"}) register_handler(k, list_exti_rule);
  for (const char* k : {"FIND_HKL", "FINDHKL", "SEARCH_HKL"}) register_handler(k, typed_find_hkl);
  for (const char* k : {"EQUIV", "EQUIV_HKL", "SEARCH_EQUIV", "SEARCH_EQUIV_HKL", "FIND_EQUIV", "FIND_EQUIV_HKL"})
    register_handler(k, [] {
      if (flag("EQUIV")) search_HKL_equiv();
    });
  for (const char* k : {"FIND_HKL_LIST", "FIND_HKL_LST", "EXTRACT_HKL_LIST", "EXTRACT_HKL_LST"})
    register_handler(k, typed_hkl_list);
  for (const char* k : {"HKL_POS", "POS_HKL", "HKL_POSITIVE", "POSITIVE_HKL"})
    register_handler(k, [] { typed_class("HKL_POS", "POS"); });
  for (const char* k : {"HKL_NEG", "NEG_HKL", "HKL_NEGATIVE", "NEGATIVE_HKL"})
    register_handler(k, [] { typed_class("HKL_NEG", "NEG"); });
  for (const char* k : {"ABSENT_HKL", "HKL_ABSENT"}) register_handler(k, [] { typed_class("ABSENT_HKL", "ABSENT"); });
  for (const char* k : {"SEARCH_MONO", "SEARCH_MONOCLINIC", "SEARCH_MONO_ANGLE", "SEARCH_MONOCLINIC_ANGLE", "GET_MONO",
                        "GET_MONOCLINIC", "GET_MONO_ANGLE", "GET_MONOCLINIC_ANGLE"})
    register_handler(k, [] {
      if (arrays_ready()) search_monoclinic_cell();
    });
  for (const char* k : {"SEARCH_TETRA", "SEARCH_TETRAGONAL", "GET_TETRA", "GET_TETRAGONAL"})
    register_handler(k, [] {
      if (arrays_ready()) search_tetragonal_cell();
    });
  for (const char* k : {"FCF_FILE", "FILE_FCF", "READ_FCF"}) register_handler(k, typed_fcf);
  for (const char* k : {"HKL_DIFF", "DIFF_HKL"}) register_handler(k, typed_hkl_diff);
}

}  // namespace calc_reflections
