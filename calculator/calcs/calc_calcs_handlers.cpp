// The handlers of the crystallographic calculations, registered with the shell
// under the names its dispatchers call.
#include <cmath>

#include "calc_calcs.h"
#include "calc_io.h"
#include "calc_reflections.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

using calc_shell::register_handler;

namespace {

// THERM: the isotropic or the anisotropic conversion, by the kind given.
void therm() {
  // The choice depends on the kind held in calc_state, not on the keyword, so every name
  // registered for this handler behaves alike.
  if (therm_is_anisotropic()) calc_therm_aniso();
  else calc_therm_iso();
}

// MATR: the matrix, then the cell, the HKL reflections and the atoms under it.
void apply_current_matrix() {
  write_matrice();
  if (calc_shell::flag("CELL")) transf_cell_parameters();
  if (calc_state::nb_hkl > 0) transf_hkl();
  // Either flag is enough: one is kept by the shared state, the other by the reflection module.
  if (calc_state::hkl_file.read_done || calc_reflections::file_read_ok) transf_HKl_file();
  transf_coord();
}

// MATR typed at the keyboard: the matrix applied to everything held, then
// the new group of a volume-keeping matrix and the faces.
void apply_current_matrix_interactive() {
  write_matrice();
  if (calc_shell::flag("CELL")) transf_cell_parameters();
  if (calc_state::nb_hkl > 0) transf_hkl();
  transf_coord();
  if (calc_state::hkl_file.read_done || calc_reflections::file_read_ok) {
    transf_HKl_file();
    // The transformed file becomes the current reflection file.
    calc_state::hkl_file.name = calc_state::last_transformed_hkl_file;
    // Both names are set only after transf_HKl_file has run, and before the read below, so that
    // the reflections held in memory are reloaded from the transformed file. The batch version
    // above does not make this switch.
    calc_reflections::HKL_SHELX_file = calc_state::last_transformed_hkl_file;
    calc_shell::run_if_registered("READ_AND_SORT_HKL");
  }
  // The inner fabs lets an inversion of the axes through: a determinant of -1.0004 differs from 1
  // by 0.0004 and passes, while 3 or 0.333 changes the volume and does not. A group must also have
  // been given.
  if (std::fabs(std::fabs(calc_state::matrix_determinant) - 1.0f) < 0.001f && calc_shell::flag("SPGR")) find_new_group();
  if (calc_io::nb_faces > 0) transf_faces();
}

// The arguments of the keyword line being run, when it is one of the aliases.
bool current_keyword_is(std::initializer_list<const char*> aliases) {
  // Only blanks are trimmed here; the comparison is exact and case-sensitive, so aliases are
  // listed in upper case.
  const std::string k = latx_string_utilities::trim(calc_state::current_keyword);
  for (const char* a : aliases)
    if (k == a) return true;
  return false;
}

// SITE_INFO: the atoms and the mode named on its line; every atom otherwise.
void site_info() {
  namespace cs = calc_state;
  std::string mode;
  // Labels from an earlier call may still be in the array; the zero count puts them out of use.
  site_info_count = 0;
  // Taken together, the two tests let through SITE_INFO, LIST_SITE_INFO and GEN_EQUIV_ATOMS. Under
  // another keyword the arguments belong to something else and must not be read as atom labels.
  if (current_keyword_is({"SITE_INFO", "LIST_SITE_INFO", "GEN_EQUIV_ATOMS", "SYMM", "SYM", "SYMMETRY_OPERATOR"}) &&
      !current_keyword_is({"SYMM", "SYM", "SYMMETRY_OPERATOR"})) {
    // Arguments count from 1. "SITE_INFO Fe1 PCR" stores the label FE1 and sets the mode to pcr.
    // ALL adds no label, a later mode word replaces an earlier one, and labels beyond the size of
    // the array are dropped.
    for (int i = 1; i <= cs::nb_arg; ++i) {
      const std::string a = latx_string_utilities::u_case(latx_string_utilities::trim(cs::arg_string(i)));
      if (a == "PCR") mode = "pcr";
      else if (a == "PCR_MAG" || a == "MAG") mode = "pcr_mag";
      else if (a != "ALL" && site_info_count < int(site_info_labels.size()))
        site_info_labels[std::size_t(site_info_count++)] = a;
    }
  }
  GET_SITE_INFO(mode);
}

// OBV_REV [1|2]: law 2 when the argument is 2, 1 for any other argument.
void obverse_reverse() {
  namespace cs = calc_state;
  // Without an argument, or under another keyword, the shared twin law keeps the value it already
  // had.
  if (current_keyword_is({"OBV_REV", "OBVERSE_REVERSE", "TWIN_OBVERSE_REVERSE", "TWIN_OBV_REV",
                          "TWINNING_OBVERSE_REVERSE", "TWINNING_OBV_REV"}) &&
      cs::nb_arg >= 1)
    obverse_reverse_twin_law = latx_string_utilities::trim(cs::arg_string(1)) == "2" ? 2 : 1;
  twin_obverse_reverse();
}

// WRITE_SYM_OP [SHELX|ONE_LINE] typed at the keyboard.
void write_sym_op() {
  namespace cs = calc_state;
  // The first recognised word decides and returns at once; unknown words are passed over. If none
  // matches, the operators are written as matrices.
  for (int i = 1; i <= cs::nb_arg; ++i) {
    const std::string a = latx_string_utilities::u_case(latx_string_utilities::trim(cs::arg_string(i)));
    if (a == "SHELX") return write_SHELX_symm_card();
    if (a == "ONE_LINE") return write_symm_on_one_line();
  }
  write_symm_op_mat();
}

}  // namespace

// Fills the matrix list, then binds each name to its handler. The strings are lookup keys, so a
// changed spelling here cuts off the dispatcher or keyword that uses it. Several names share a
// handler, and where a keyword needs data to be present, a small lambda checks it before the call.
void register_calcs_handlers() {
  set_transformation_matrices_list();
  register_handler("set_transformation_matrices_list", set_transformation_matrices_list);
  // This batch name runs the whole transformation sequence, not just write_matrice. The keywords
  // below get the interactive version, which also reloads the reflection file.
  register_handler("write_matrice", apply_current_matrix);
  for (const char* k : {"MAT", "MATR", "MATRIX", "USER_MAT", "USER_MATR", "USER_MATRIX"})
    register_handler(k, apply_current_matrix_interactive);
  register_handler("write_list_matrice", write_list_matrice);
  register_handler("SPACE_GROUP_INFO", SPACE_GROUP_INFO);
  for (const char* k : {"decode_sym_op", "SYMM", "SYM", "SYMMETRY_OPERATOR"}) register_handler(k, decode_sym_op);
  for (const char* k : {"APPLY_OP", "APPLY_SYMMETRY_OPERATOR", "APPLY_SYM_OP", "APPLY_SYMOP"})
    register_handler(k, [] {
      // With no atoms held, the keyword does nothing.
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
                        "SG_EXTI_INFO", "SP_EXTI_INFO", "SG_SUB", "SG_SUBGROUP"})
    register_handler(k, [] {
      // Typed at the keyboard, the group is also checked against the reflections held.
      SPACE_GROUP_INFO();
      // Needs a file that has been read and at least one reflection, since the group is tested
      // against them.
      if (calc_state::hkl_file.read_done && calc_reflections::n_ref > 0) calc_reflections::get_numref_SPG();
    });
  for (const char* k : {"list_space_groups", "LIST_SG", "LST_SG", "LSPGR", "LIST_SPACE_GROUPS"})
    register_handler(k, [] {
      list_space_groups();
      // The space group is shared state, so the flag is cleared after the listing, whatever value
      // the listing left in it.
      calc_state::current_space_group.Hexa_Axes = false;
    });
  for (const char* k : {"list_Laue_classes", "LST_LAUE", "LIST_LAUE", "LST_LAUE_CLASS", "LIST_LAUE_CLASS"})
    register_handler(k, list_Laue_classes);
  register_handler("write_symm_op_mat", write_symm_op_mat);
  for (const char* k : {"WRITE_SYM_OP", "WRITE_SYMM_OP", "WRITE_SYM", "WRITE_SYMM", "WRITE_SYMMETRY_OPERATORS", "WRITE_SYMOP"})
    register_handler(k, write_sym_op);
  register_handler("star_K", star_K);
  // The keyword form requires a propagation vector and a space group, and silently does nothing
  // without them; the batch name above calls star_K directly.
  register_handler("STAR_K", [] {
    if (calc_shell::flag("QVEC") && calc_shell::flag("SPGR")) star_K();
  });
  // GET_SITE_INFO is not among the keywords that site_info accepts, so when it is the current
  // keyword its arguments are ignored and every atom is treated.
  for (const char* k : {"GET_SITE_INFO", "SITE_INFO", "LIST_SITE_INFO", "GEN_EQUIV_ATOMS"}) register_handler(k, site_info);
  register_handler("calcul_SFAC_hkl", calcul_SFAC_hkl);
  for (const char* k : {"SF_HKL", "SFAC_HKL"})
    register_handler(k, [] {
      // Structure factors need reflections to compute, a cell and a space group; if one is
      // missing, the keyword has no effect.
      if (calc_state::nb_sf_hkl > 0 && calc_shell::flag("CELL") && calc_shell::flag("SPGR")) calcul_SFAC_hkl();
    });
  for (const char* k : {"transf_triclinic", "TRICLINIC", "TRICL"}) register_handler(k, transf_triclinic);
  for (const char* k : {"transf_monoclinic", "MONOCLINIC", "MONOC", "MONOCL"}) register_handler(k, transf_monoclinic);
  for (const char* k : {"twin_hexa", "HEXA_TWIN", "HEXA_TWINNING", "HEXAGONAL_TWIN", "HEXAGONAL_TWINNING", "TWIN_HEXA",
                        "TWIN_HEXAGONAL", "TWINNING_HEXA", "TWINNING_HEXAGONAL"})
    register_handler(k, twin_hexa);
  for (const char* k : {"twin_pseudo_hexa", "TWIN_PSEUDO_HEXA"}) register_handler(k, twin_pseudo_hexa);
  for (const char* k : {"permutation_abc", "PERMUT", "PERMUTATION", "PERMUT_ABC", "PERMUTATION_ABC"})
    register_handler(k, permutation_abc);
  for (const char* k : {"trasnf_rhomb_to_hex", "RHOMB_HEX", "RHOMB_HEXA", "RHOMB_TO_HEX", "RHOMB_TO_HEXA"})
    register_handler(k, trasnf_rhomb_to_hex);
  for (const char* k : {"transf_hex_to_rhomb", "HEX_RHOMB", "HEXA_RHOMB", "HEX_TO_RHOMB", "HEXA_TO_RHOMB"})
    register_handler(k, transf_hex_to_rhomb);
  // The batch name goes through obverse_reverse as well, but a law is read from the line only when
  // the current keyword is one of the aliases.
  for (const char* k : {"twin_obverse_reverse", "OBV_REV", "OBVERSE_REVERSE", "TWIN_OBVERSE_REVERSE", "TWIN_OBV_REV",
                        "TWINNING_OBVERSE_REVERSE", "TWINNING_OBV_REV"})
    register_handler(k, obverse_reverse);
  register_handler("transf_HKl_file", transf_HKl_file);
  register_handler("transf_faces", transf_faces);
  register_handler("find_new_group", find_new_group);
  register_handler("transf_cell_parameters", transf_cell_parameters);
  // Despite its name, this entry also reaches the anisotropic conversion, because therm chooses
  // between the two.
  register_handler("calc_therm_iso", therm);
  // The SHELX spellings get no special treatment here; the component order reaches the conversion
  // through therm_shelx_order in calc_state.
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
    // An initializer_list does not own its elements. The table is static, so the alias arrays
    // behind it last as long as the table does.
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
  // The batch names contain a space followed by the quantity code, and the whole string is the
  // key.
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
      // Each lambda carries its own literal and captures nothing, so no handler refers to the
      // local code string after the loop has moved on. "TH", for example, ends up calling
      // X_space_calculation with THETA. The last branch takes whatever is left, so a new row in
      // the table needs its own branch, or its aliases would run as 2THETA.
      if (code == "STL") register_handler(a, [] { X_space_calculation("STL"); });
      else if (code == "DHKL") register_handler(a, [] { X_space_calculation("DHKL"); });
      else if (code == "DSTAR") register_handler(a, [] { X_space_calculation("DSTAR"); });
      else if (code == "QHKL") register_handler(a, [] { X_space_calculation("QHKL"); });
      else if (code == "THETA") register_handler(a, [] { X_space_calculation("THETA"); });
      else register_handler(a, [] { X_space_calculation("2THETA"); });
    }
}

}  // namespace calc_calcs
