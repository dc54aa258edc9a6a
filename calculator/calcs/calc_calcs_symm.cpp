// The SYMM keyword: both forms of every typed operator, the group that the
// SYMM lines make when no space group is given, and the operators applied to
// the atoms (APPLY_OP).
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "calc_calcs.h"
#include "calc_cifout.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;

namespace {

std::string f(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.5f", static_cast<double>(v));
  return b;
}

std::string right6(std::string_view text) {
  std::string t = lsu::trim(text);
  if (t.size() > 6) t.resize(6);
  return std::string(6 - t.size(), ' ') + t;
}

}  // namespace

vec3<float> transform_atom_position(int atom, int op) {
  const cs::Symm_Op_Entry& s = cs::symm_op_list(op);
  const vec3<float>& x = cs::current_atoms(atom).x;
  vec3<float> y{};
  for (int i = 1; i <= 3; ++i)
    y[std::size_t(i - 1)] = float(s.rot(i, 1)) * x[0] + float(s.rot(i, 2)) * x[1] + float(s.rot(i, 3)) * x[2] +
                            s.transl[std::size_t(i - 1)];
  return y;
}

void apply_symm() {
  if (cs::debug_state.level_3) sh::write_debug_trace(3, "apply_symm");
  // In archive mode the new atoms also become an atom-site loop of the CIF.
  const bool archive = calc_cifout::create_archive_mode && runtime_units::unit_opened(cs::cif_unit);
  if (archive)
    for (const char* item : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                             "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
                             "_atom_site_adp_type", "_atom_site_occupancy", "_atom_site_symmetry_multiplicity"})
      runtime_units::write_line(cs::cif_unit, item);
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    char num[16];
    std::snprintf(num, sizeof num, "%3d", i);
    // The first 6 characters of the label, so that the coordinates of every atom line up.
    const std::string label6 = lsu::fit_width(a.label, 6);
    sh::write_screen_and_log("");
    sh::write_screen_and_log(" * ATOM #" + std::string(num) + ": " + label6 + ": " + "  " + f(a.x[0]) + "  " +
                             f(a.x[1]) + "  " + f(a.x[2]));
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  > New coordinates:");
    sh::write_screen_and_log("");
    for (int j = 1; j <= cs::nb_symm_op; ++j) {
      const cs::Symm_Op_Entry& s = cs::symm_op_list(j);
      const vec3<float> y = transform_atom_position(i, j);
      std::snprintf(num, sizeof num, "%3d", j);
      sh::write_screen_and_log("   . SYMM #" + std::string(num) + ":    " + lsu::trim(s.text[0]) + "," +
                               lsu::trim(s.text[1]) + "," + lsu::trim(s.text[2]));
      sh::write_screen_and_log(lsu::trim(std::string(10, ' ') + "  ATOM: " + right6(a.label) + "_" +
                                         std::to_string(j) + right6(a.type) + " " + f(y[0]) + " " + f(y[1]) + " " +
                                         f(y[2])));
      sh::write_screen_and_log("");
      if (archive) {
        const std::string type = lsu::trim(a.type);
        runtime_units::write_line(cs::cif_unit, lsu::trim(a.label) + "_" + std::to_string(j) +
                                                    std::string(6 - std::min<std::size_t>(6, type.size()), ' ') + type +
                                                    runtime_format::format_line("(3(1X,F8.5))", y[0], y[1], y[2]) +
                                                    "  0.05   Uiso  1  1");
      }
    }
  }
  sh::write_screen_and_log("");
}

bool take_group_of_symm_lines() {
  namespace lcs = latx_crystallographic_symmetry;
  if (sh::flag("SPGR") || cs::nb_symm_op < 1) return false;
  if (cs::symm_op_as_matrix) get_op_text();
  else get_op_mat();
  std::vector<std::string> texts;
  for (int k = 1; k <= cs::nb_symm_op; ++k) {
    const auto& t = cs::symm_op_list(k).text;
    texts.push_back(lsu::trim(t[0]) + "," + lsu::trim(t[1]) + "," + lsu::trim(t[2]));
  }
  // The trial leaves the symmetry module's error state as it found it.
  const bool error_before = lcs::err_symm;
  const std::string message_before = lcs::err_symm_mess;
  lcs::Space_Group_Type g;
  lcs::Set_SpaceGroup(" ", g, std::span<const std::string>(texts), int(texts.size()), "GEN");
  const bool generated = !lcs::err_symm && (cs::symm_op_generators || g.Multiplicity == cs::nb_symm_op);
  const std::string why = lsu::trim(lsu::adjustl(lcs::err_symm_mess));
  lcs::err_symm = error_before;
  lcs::err_symm_mess = message_before;
  // Generator lines that make no group are said: the run fails, the lines
  // staying the operators as typed.
  if (!generated && cs::symm_op_generators) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("     >> The generator lines make no space group" + (why.empty() ? "" : ": " + why));
    sh::count_refused_request();
  }
  if (!generated) return false;
  // SYMM lines are the group when each operator of the group generated from
  // them is one of the lines (translations modulo whole cells): the
  // identity among them, and no product missing. Generator lines are the
  // group they generate.
  if (!cs::symm_op_generators && !symm_lines_are_group(g)) return false;
  // SYMM lines stay the operator list, as typed and in their order: APPLY_OP
  // and the listings number them as the user did. Generator lines give way
  // to the operators of their group.
  cs::current_space_group = g;
  cs::current_space_group_symbol = lsu::fit_width(lsu::trim(g.HM_Symb), 20);
  sh::flag("SPGR") = true;
  if (cs::symm_op_generators) install_current_group_operators();
  sh::write_screen_and_log("");
  const std::string lines = cs::symm_op_generators ? "generator" : "SYMM";
  sh::write_screen_and_log(g.SG_Num != 0 ? "     >> Space group deduced from the " + lines + " lines: " + lsu::trim(g.HM_Symb)
                                         : "     >> Space group built from the " + lines + " lines (not a tabulated setting)");
  return true;
}

void apply_op_request() {
  if (cs::nb_atoms <= 0) {
    sh::write_screen_and_log(" > No input atoms !");
    return sh::count_refused_request();
  }
  if (cs::nb_symm_op <= 0) {
    sh::write_screen_and_log("   No space group is defined and no SYMM line has given an operator: there is none to apply.");
    return sh::count_refused_request();
  }
  apply_symm();
}

void decode_sym_op() {
  if (cs::debug_state.level_3) sh::write_debug_trace(3, "decode_sym_op");
  if (cs::symm_op_as_matrix) get_op_text();
  else get_op_mat();
  // The operators in the form WRITE_SYM_OP asked for: the SHELX cards and the
  // one line are those of a space group; the operators of SYMM lines alone
  // are listed with their matrices.
  if (sh::flag("WRITE_SYM_OP")) {
    if (cs::current_space_group.Multiplicity > 0) sh::run_handler("WRITE_SYM_OP");
    else write_symm_op_mat();
  }
  if (cs::nb_atoms <= 0) return;
  if (sh::flag("SPGR") && sh::flag("SITE_INFO")) sh::run_handler("GET_SITE_INFO");
  // The operators of SYMM lines are applied to the atoms, a group that they
  // make among them; those that a space group installed are not.
  if (sh::flag("APPLY_OP") && !sh::group_operators_listed()) apply_symm();
}

}  // namespace calc_calcs
