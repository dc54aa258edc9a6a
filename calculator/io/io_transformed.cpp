// SHELX instruction files of a structure after a cell transformation of
// determinant 1 or -1: the new cell and coordinates come from the
// transformation routines, the symmetry either from the new group found for
// them or from the operators of the file read carried into the new setting.
#include <cmath>
#include <sstream>

#include "calc_calcs.h"
#include "calc_io.h"
#include "calc_shell.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace rf = runtime_format;
namespace sym = latx_crystallographic_symmetry;
using calc_shell::write_screen_and_log;

namespace {

constexpr int ins_unit = 45;
constexpr float eight_pi2 = 78.95684f;

void trace(const char* name) {
  if (cs::debug_state.on) calc_shell::write_debug_trace(2, name);
}

// The new cell and its deviations: those of the axes from the transformation,
// the angles' deviations unknown (0).
std::array<float, 6> new_cell_esd() {
  const auto& e = calc_calcs::new_cell_esd;
  return {e[0], e[1], e[2], 0.0f, 0.0f, 0.0f};
}

void write_cell_lines() {
  const auto& c = calc_calcs::new_cell;
  const auto e = new_cell_esd();
  ru::write_line(ins_unit, rf::format_line("(A,F8.5,6F9.4)", "CELL ", cs::current_wavelength, c[0], c[1], c[2], c[3],
                                           c[4], c[5]));
  ru::write_line(ins_unit,
                 rf::format_line("(A,F8.2,6F9.4)", "ZERR ", cs::current_z_unit, e[0], e[1], e[2], e[3], e[4], e[5]));
}

void write_sfac_unit() {
  std::string sfac = "SFAC ", unit = "UNIT ";
  for (int i = 0; i < shelx.nb_sfac; ++i) {
    sfac += "  " + lsu::trim(shelx.sfac[std::size_t(i)]);
    unit += rf::format_line("(F6.1)", shelx.unit[std::size_t(i)]);
  }
  ru::write_line(ins_unit, sfac);
  ru::write_line(ins_unit, unit);
}

void write_fvar() {
  std::string fvar = "FVAR ";
  for (int i = 0; i < shelx.nb_fvar; ++i) fvar += rf::format_line("(F8.4)", shelx.fvar[std::size_t(i)]);
  ru::write_line(ins_unit, fvar);
}

// One line per atom: label, SFAC number (1 when no species matches), new
// coordinates, occupancy + 10 and Ueq.
void write_atoms() {
  for (int i = 1; i <= cs::nb_atoms && i <= 1000; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    int index = 1;
    get_sfac_index(a.type, index);
    const auto& x = calc_calcs::transformed_coords[std::size_t(i - 1)];
    ru::write_line(ins_unit, rf::format_line("(A8,1X,I4,5F10.5)", a.label, index, x[0], x[1], x[2], a.occ + 10.0f,
                                             a.biso / eight_pi2));
  }
  ru::write_line(ins_unit, "HKLF  4");
  ru::write_line(ins_unit, "END");
}

// The operator (R, t) in the new setting, x' = Q x with Q = (M^-1)^T:
// R' = Q R Q^-1 and t' = Q t, the translation brought into [0, 1).
void carry_operator(const calc_state::mat3<float>& R, const calc_state::vec3<float>& t, calc_state::mat3<float>& R2,
                    calc_state::vec3<float>& t2) {
  const calc_state::mat3<float> Q = latx_math_3d::transpose(latx_math_3d::invert_sp(cs::current_matrix));
  const calc_state::mat3<float> Qinv = latx_math_3d::transpose(cs::current_matrix);
  R2 = latx_math_3d::matmul(latx_math_3d::matmul(Q, R), Qinv);
  t2 = latx_math_3d::matmul(Q, t);
  for (int i = 1; i <= 3; ++i) {
    R2(i, 1) = std::round(R2(i, 1)), R2(i, 2) = std::round(R2(i, 2)), R2(i, 3) = std::round(R2(i, 3));
    float& v = t2[std::size_t(i - 1)];
    v -= std::floor(v + 1e-4f);
    if (std::fabs(v) < 1e-4f) v = 0.0f;
  }
}

// The operator texts carried into the new setting.
std::vector<std::string> operators_in_new_setting(const std::vector<std::string>& texts) {
  std::vector<std::string> carried;
  for (const std::string& op : texts) {
    std::string text = lsu::l_case(calc_shell::remove_substring(op, " "));
    for (char& c : text)
      if (c == ',') c = ' ';
    std::istringstream in(text);
    std::array<std::string, 3> parts;
    in >> parts[0] >> parts[1] >> parts[2];
    for (std::string& p : parts) p = lsu::fit_width(p, 12);
    calc_state::mat3<float> R{}, R2{};
    calc_state::vec3<float> t{}, t2{};
    calc_calcs::read_symm_op_components(parts, R, t);
    carry_operator(R, t, R2, t2);
    calc_calcs::decode_symm_op_string(R2, t2, parts);
    carried.push_back(calc_shell::remove_substring(parts[0] + "," + parts[1] + "," + parts[2], " "));
  }
  return carried;
}

}  // namespace

void find_group_in_new_setting() {
  sym::Space_Group_Type& g = cs::current_space_group;
  if (g.Multiplicity <= 0) return;
  std::vector<std::string> texts;
  for (int i = 1; i <= g.Multiplicity; ++i) texts.push_back(lsu::trim(g.SymopSymb(i)));
  const std::vector<std::string> carried = operators_in_new_setting(texts);
  sym::Space_Group_Type new_group;
  sym::Set_SpaceGroup("", new_group, std::span<const std::string>(carried), int(carried.size()), "GEN");
  if (sym::err_symm) return;
  g = new_group;
  cs::current_space_group_symbol = lsu::fit_width(lsu::trim(g.HM_Symb), 20);
}

void create_TRANSF_INS() {
  trace("create_TRANSF_INS");
  if (ru::open(ins_unit, "TABULO_transf.ins", {.status = "replace"}) != 0) {
    write_screen_and_log("  > TABULO_transf.ins cannot be created.");
    ++cs::input_errors;
    return;
  }
  const sym::Space_Group_Type& g = cs::current_space_group;
  ru::write_line(ins_unit, "TITL new space group: " + lsu::trim(g.HM_Symb));
  write_cell_lines();
  shelx.latt = get_SHELX_nlatt();
  ru::write_line(ins_unit, rf::format_line("(A,I4)", "LATT ", shelx.latt));
  for (int i = 2; i <= g.Num_Red_Ops; ++i) ru::write_line(ins_unit, "SYMM " + lsu::u_case(lsu::fit_width(g.SymopSymb(i), 50)));
  write_sfac_unit();
  for (int i = 2; i <= shelx.nb_lines; ++i) ru::write_line(ins_unit, lsu::trim(shelx.lines[std::size_t(i - 1)]));
  write_fvar();
  write_atoms();
  ru::close(ins_unit);
  write_screen_and_log("");
  write_screen_and_log("   >> The TABULO_transf.ins file has been created.");
  write_screen_and_log("");
}

void create_NEW_ins() {
  trace("create_NEW_ins");
  if (ru::open(ins_unit, "TABULO_new.ins", {.status = "replace"}) != 0) {
    write_screen_and_log("  > TABULO_new.ins cannot be created.");
    ++cs::input_errors;
    return;
  }
  const auto& M = cs::current_matrix;
  std::string title = "TITL  after transformation with matrix: ";
  for (int i = 1; i <= 3; ++i)
    title += rf::format_line("(A,3(1X,F7.4))", i == 1 ? "" : "  ", M(i, 1), M(i, 2), M(i, 3));
  ru::write_line(ins_unit, title);
  write_cell_lines();
  ru::write_line(ins_unit, rf::format_line("(A,I4)", "LATT ", shelx.latt));
  const std::vector<std::string> new_texts = operators_in_new_setting(shelx.symm_op);
  for (std::size_t i = 0; i < new_texts.size(); ++i) {
    if (i == 0) {
      write_screen_and_log(std::abs(shelx.latt) == 1
                               ? rf::format_line("(A,I2,3A)", "  LATT: ", shelx.latt, " (", shelx.centric_text, " )")
                               : rf::format_line("(A,I2,4A)", "  LATT: ", shelx.latt, " (", shelx.centric_text, " / ",
                                                 shelx.lattice_text));
    }
    shelx.symm_op[i] = new_texts[i];
    const std::string& t = new_texts[i];
    const std::size_t c1 = t.find(','), c2 = t.find(',', c1 + 1);
    write_screen_and_log(rf::format_line("(A,I2,A)", "  SYMM# ", int(i + 1), " : ") + t.substr(0, c1) + ",  " +
                         t.substr(c1 + 1, c2 - c1 - 1) + ",  " + t.substr(c2 + 1));
    ru::write_line(ins_unit, "SYMM " + t);
  }
  for (std::size_t i = 0; i < new_texts.size(); ++i)
    write_screen_and_log("   " + std::to_string(i + 1) + "  " + new_texts[i]);
  sym::Set_SpaceGroup("", cs::current_space_group, std::span<const std::string>(new_texts), int(new_texts.size()),
                      "GEN");
  if (!sym::err_symm) sym::get_hallsymb_from_gener(cs::current_space_group);
  write_screen_and_log("");
  write_screen_and_log("  > New Space group: " + lsu::trim(cs::current_space_group.HM_Symb));
  write_sfac_unit();
  write_fvar();
  write_atoms();
  ru::close(ins_unit);
  write_screen_and_log("");
  write_screen_and_log("  TABULO_new.INS file has been created ");
  write_screen_and_log("");
}

}  // namespace calc_io
