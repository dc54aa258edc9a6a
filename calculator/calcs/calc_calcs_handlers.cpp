// The handlers of the crystallographic calculations, registered with the shell
// under the names its dispatchers call.
#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"

namespace calc_calcs {

using calc_shell::register_handler;

namespace {

// THERM: the isotropic or the anisotropic conversion, by the kind given.
void therm() {
  if (therm_is_anisotropic()) calc_therm_aniso();
  else calc_therm_iso();
}

// MATR: the matrix, then the cell, the HKL reflections and the atoms under it.
void apply_current_matrix() {
  write_matrice();
  if (calc_shell::flag("CELL")) transf_cell_parameters();
  if (calc_state::nb_hkl > 0) transf_hkl();
  transf_coord();
}

}  // namespace

void register_calcs_handlers() {
  set_transformation_matrices_list();
  register_handler("set_transformation_matrices_list", set_transformation_matrices_list);
  register_handler("write_matrice", apply_current_matrix);
  for (const char* k : {"MAT", "MATR", "MATRIX", "USER_MAT", "USER_MATR", "USER_MATRIX"}) register_handler(k, apply_current_matrix);
  register_handler("write_list_matrice", write_list_matrice);
  register_handler("SPACE_GROUP_INFO", SPACE_GROUP_INFO);
  for (const char* k : {"decode_sym_op", "SYMM", "SYM", "SYMMETRY_OPERATOR"}) register_handler(k, decode_sym_op);
  for (const char* k : {"APPLY_OP", "APPLY_SYMMETRY_OPERATOR", "APPLY_SYM_OP", "APPLY_SYMOP"})
    register_handler(k, [] {
      if (calc_state::nb_atoms > 0) apply_symm();
    });
  for (const char* k : {"transl_coord", "TRANSLATION", "TRANS", "TRANSLATE", "MOVE"}) register_handler(k, transl_coord);
  for (const char* k : {"inside_unit_cell", "INSIDE"}) register_handler(k, inside_unit_cell);
  for (const char* k : {"generate_HKL", "GEN_HKL", "GENERATE_HKL", "GENERATE_HKL_LIST", "PDP", "PATTERN", "PAT", "PDP_CU",
                        "PATTERN_CU", "&PDP", "&PATTERN", "&PAT", "&PDP_CU", "&PATTERN_CU"})
    register_handler(k, generate_HKL);
  for (const char* k : {"SPGR", "SG", "SPACE_GROUP", "SG_INFO", "SP_INFO", "LIST_SPACE_GROUP_INFO", "SG_EXTI",
                        "SP_EXTI", "SG_EXTINCTIONS", "SPACE_GROUP_EXTI", "SPACE_GROUP_EXTINCTIONS", "LIST_EXTINCTIONS",
                        "LIST_SPACE_GROUP_EXINCTIONS", "SG_ALL", "SP_ALL", "SG_INFO_EXTI", "SP_INFO_EXTI",
                        "SG_EXTI_INFO", "SP_EXTI_INFO"})
    register_handler(k, SPACE_GROUP_INFO);
  register_handler("calc_therm_iso", therm);
  for (const char* k : {"THERM", "THERMAL", "ADP", "THERM_SHELX", "THERMAL_SHELX", "ADP_SHELX", "THERM_SHELXL",
                        "THERMAL_SHELXL", "ADP_SHELXL"})
    register_handler(k, therm);
  for (const char* k : {"DIAG", "DIAG_MAT", "DIAG_MATR", "DIAG_MATRIX"}) register_handler(k, diag_matrice);
  for (const char* k : {"Niggli_cell_LATX", "NIGGLI", "NIGGLI_CELL"}) register_handler(k, Niggli_cell_LATX);
  for (const char* k : {"LST_MAT", "LST_MATR", "LST_MATRIX", "LIST_MAT", "LIST_MATR", "LIST_MATRIX",
                        "LIST_TRANSFORMATION_MATRIX", "MAT_LST", "MAT_LIST", "MATR_LST", "MATR_LIST"})
    register_handler(k, write_list_matrice);
  // Reciprocal-space conversions: one handler per input quantity, under the
  // batch name and under every keyword alias of the interactive loop.
  struct Xspace {
    const char* code;
    std::initializer_list<const char*> aliases;
  };
  static const Xspace xspace[] = {
      {"STL", {"STL", "STL_HKL", "SINTHETA/WAVE", "SINTHETA/LAMBDA"}},
      {"DHKL", {"D_HKL", "DHKL"}},
      {"DSTAR", {"D_STAR", "D_STAR_HKL", "DSTAR", "DSTARHKL", "DSTAR_HKL"}},
      {"QHKL", {"Q_HKL", "QHKL"}},
      {"THETA", {"THETA", "TH", "TH_HKL", "THETAHKL", "THETA_HKL"}},
      {"2THETA", {"2THETA", "2TH", "2TH_HKL", "2THETA_HKL", "TWO_THETA", "TWO_THETA_HKL"}},
  };
  register_handler("X_space_calculation STL", [] { X_space_calculation("STL"); });
  register_handler("X_space_calculation DHKL", [] { X_space_calculation("DHKL"); });
  register_handler("X_space_calculation DSTAR", [] { X_space_calculation("DSTAR"); });
  register_handler("X_space_calculation QHKL", [] { X_space_calculation("QHKL"); });
  register_handler("X_space_calculation THETA", [] { X_space_calculation("THETA"); });
  register_handler("X_space_calculation 2THETA", [] { X_space_calculation("2THETA"); });
  for (const Xspace& x : xspace)
    for (const char* a : x.aliases) {
      // The handler of an alias runs the batch name of its code.
      const std::string code = x.code;
      if (code == "STL") register_handler(a, [] { X_space_calculation("STL"); });
      else if (code == "DHKL") register_handler(a, [] { X_space_calculation("DHKL"); });
      else if (code == "DSTAR") register_handler(a, [] { X_space_calculation("DSTAR"); });
      else if (code == "QHKL") register_handler(a, [] { X_space_calculation("QHKL"); });
      else if (code == "THETA") register_handler(a, [] { X_space_calculation("THETA"); });
      else register_handler(a, [] { X_space_calculation("2THETA"); });
    }
}

}  // namespace calc_calcs
