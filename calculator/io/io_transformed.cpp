// SHELX instruction files of a structure after a cell transformation of
// determinant 1 or -1: the new cell and coordinates come from the
// transformation routines, the symmetry either from the new group found for
// them or from the operators of the file read carried into the new setting.
#include <cctype>
#include <cmath>
#include <sstream>

#include "calc_calcs.h"
#include "calc_cifout.h"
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

// Metric tensor of a cell (lengths in angstrom, angles in degrees), in double.
std::array<std::array<double, 3>, 3> metric_of(const std::array<double, 6>& p) {
  const double r = M_PI / 180.0;
  const double ca = std::cos(p[3] * r), cb = std::cos(p[4] * r), cg = std::cos(p[5] * r);
  std::array<std::array<double, 3>, 3> G{};
  G[0][0] = p[0] * p[0];
  G[1][1] = p[1] * p[1];
  G[2][2] = p[2] * p[2];
  G[0][1] = G[1][0] = p[0] * p[1] * cg;
  G[0][2] = G[2][0] = p[0] * p[2] * cb;
  G[1][2] = G[2][1] = p[1] * p[2] * ca;
  return G;
}

}  // namespace

std::array<double, 6> propagate_cell_esd(const std::array<double, 6>& cell, const std::array<double, 6>& esd,
                                         const std::array<std::array<double, 3>, 3>& M) {
  using m3 = std::array<std::array<double, 3>, 3>;
  const auto congruent = [&M](const m3& G) {  // M G M^T
    m3 R{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) R[i][j] += M[i][k] * G[k][l] * M[j][l];
    return R;
  };
  const double r = M_PI / 180.0;
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ca = std::cos(cell[3] * r), cb = std::cos(cell[4] * r), cg = std::cos(cell[5] * r);
  const double sa = std::sin(cell[3] * r), sb = std::sin(cell[4] * r), sg = std::sin(cell[5] * r);
  // Derivatives of the metric with respect to a, b, c and the angles (per degree).
  std::array<m3, 6> dG{};
  dG[0][0][0] = 2 * a, dG[0][0][1] = dG[0][1][0] = b * cg, dG[0][0][2] = dG[0][2][0] = c * cb;
  dG[1][1][1] = 2 * b, dG[1][0][1] = dG[1][1][0] = a * cg, dG[1][1][2] = dG[1][2][1] = c * ca;
  dG[2][2][2] = 2 * c, dG[2][0][2] = dG[2][2][0] = a * cb, dG[2][1][2] = dG[2][2][1] = b * ca;
  dG[3][1][2] = dG[3][2][1] = -b * c * sa * r;
  dG[4][0][2] = dG[4][2][0] = -a * c * sb * r;
  dG[5][0][1] = dG[5][1][0] = -a * b * sg * r;
  const m3 Gn = congruent(metric_of(cell));
  const double len[3] = {std::sqrt(Gn[0][0]), std::sqrt(Gn[1][1]), std::sqrt(Gn[2][2])};
  // The angle opposite axis i lies between axes j and k.
  const int pair[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  std::array<double, 6> var{};
  for (int p = 0; p < 6; ++p) {
    if (esd[p] == 0.0) continue;
    const m3 dGn = congruent(dG[p]);
    std::array<double, 6> d{};
    for (int i = 0; i < 3; ++i) d[i] = dGn[i][i] / (2 * len[i]);
    for (int i = 0; i < 3; ++i) {
      const int j = pair[i][0], k = pair[i][1];
      const double cosn = Gn[j][k] / (len[j] * len[k]);
      const double sinn = std::sqrt(std::max(0.0, 1 - cosn * cosn));
      const double dcos =
          dGn[j][k] / (len[j] * len[k]) - cosn * (dGn[j][j] / (2 * Gn[j][j]) + dGn[k][k] / (2 * Gn[k][k]));
      d[3 + i] = sinn > 1e-12 ? -dcos / sinn / r : 0.0;
    }
    for (int i = 0; i < 6; ++i) var[i] += d[i] * d[i] * esd[p] * esd[p];
  }
  std::array<double, 6> out{};
  for (int i = 0; i < 6; ++i) out[i] = std::sqrt(var[i]);
  return out;
}

namespace {

// The new cell's deviations: those of the axes as the transformation routine
// gives them, those of the angles propagated to first order from the
// deviations of the cell read. The cell read is rebuilt from the new cell and
// the inverse matrix, so that it holds also when the run replaced the current
// cell by the new one.
std::array<float, 6> new_cell_esd() {
  const auto& e = calc_calcs::new_cell_esd;
  std::array<std::array<double, 3>, 3> M{}, Minv{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i][j] = cs::current_matrix(i + 1, j + 1);
  const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                     M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) + M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
  if (std::fabs(det) < 1e-6) return {e[0], e[1], e[2], 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      Minv[i][j] = (M[i1][j1] * M[i2][j2] - M[i1][j2] * M[i2][j1]) / det;
    }
  std::array<double, 6> nc{}, esd{};
  for (int i = 0; i < 6; ++i) {
    nc[std::size_t(i)] = calc_calcs::new_cell[std::size_t(i)];
    esd[std::size_t(i)] = cs::current_cell.esd[std::size_t(i)];
  }
  // Cell read from the new one: G = M^-1 G' M^-T.
  std::array<std::array<double, 3>, 3> G{};
  const auto Gn = metric_of(nc);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) G[i][j] += Minv[i][k] * Gn[k][l] * Minv[j][l];
  std::array<double, 6> old{};
  for (int i = 0; i < 3; ++i) old[std::size_t(i)] = std::sqrt(G[i][i]);
  old[3] = std::acos(G[1][2] / (old[1] * old[2])) * 180.0 / M_PI;
  old[4] = std::acos(G[0][2] / (old[0] * old[2])) * 180.0 / M_PI;
  old[5] = std::acos(G[0][1] / (old[0] * old[1])) * 180.0 / M_PI;
  const auto p = propagate_cell_esd(old, esd, M);
  return {e[0], e[1], e[2], float(p[3]), float(p[4]), float(p[5])};
}

void write_cell_lines() {
  const auto& c = calc_calcs::new_cell;
  const auto e = new_cell_esd();
  ru::write_line(ins_unit, rf::format_line_apart("(A,F8.5,6F9.4)", "CELL ", calc_cifout::data_wavelength(), c[0], c[1], c[2], c[3],
                                           c[4], c[5]));
  ru::write_line(ins_unit,
                 rf::format_line_apart("(A,F8.2,6F9.4)", "ZERR ", cs::current_z_unit, e[0], e[1], e[2], e[3], e[4], e[5]));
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
// coordinates, site occupation factor + 10 (as the SHELX file gave it) and Ueq.
void write_atoms() {
  for (int i = 1; i <= cs::nb_atoms && i <= 1000; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    int index = 1;
    get_sfac_index(a.type, index);
    const auto& x = calc_calcs::transformed_coords[std::size_t(i - 1)];
    ru::write_line(ins_unit, rf::format_line("(A8,1X,I4,5F10.5)", a.label, index, x[0], x[1], x[2], a.atom_occ_file + 10.0f,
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

// The rotation and translation of an operator text; its three component
// texts (12 characters each) are left in parts.
void operator_of(const std::string& op, std::array<std::string, 3>& parts, calc_state::mat3<float>& R,
                 calc_state::vec3<float>& t) {
  std::string text = lsu::l_case(calc_shell::remove_substring(op, " "));
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream in(text);
  in >> parts[0] >> parts[1] >> parts[2];
  for (std::string& p : parts) p = lsu::fit_width(p, 12);
  calc_calcs::read_symm_op_components(parts, R, t);
}

// The operator texts carried into the new setting.
std::vector<std::string> operators_in_new_setting(const std::vector<std::string>& texts) {
  std::vector<std::string> carried;
  for (const std::string& op : texts) {
    std::array<std::string, 3> parts;
    calc_state::mat3<float> R{}, R2{};
    calc_state::vec3<float> t{}, t2{};
    operator_of(op, parts, R, t);
    carry_operator(R, t, R2, t2);
    calc_calcs::decode_symm_op_string(R2, t2, parts);
    carried.push_back(calc_shell::remove_substring(parts[0] + "," + parts[1] + "," + parts[2], " "));
  }
  return carried;
}

// The LATT number and SYMM texts of the group that the operators of the file
// read, carried into the new setting, generate; found becomes that group. A
// set that generates no group gives LATT -1 and every carried text, so that
// SHELX adds neither a centring nor an inversion of the old setting.
bool carried_group_cards(const std::vector<std::string>& carried, sym::Space_Group_Type& found, int& latt,
                         std::vector<std::string>& cards) {
  sym::Set_SpaceGroup("", found, std::span<const std::string>(carried), int(carried.size()), "GEN");
  const bool identified = !sym::err_symm && found.Multiplicity > 0;
  if (identified) sym::get_hallsymb_from_gener(found);
  latt = -1;
  cards = carried;
  if (identified) {
    std::swap(cs::current_space_group, found);
    latt = get_SHELX_nlatt();
    std::swap(cs::current_space_group, found);
    cards = calc_calcs::shelx_symm_operators(found);
    // A card that is one of the carried operators keeps the carried text.
    for (std::string& card : cards) {
      std::array<std::string, 3> parts;
      calc_state::mat3<float> R{}, R2{};
      calc_state::vec3<float> t{}, t2{};
      operator_of(card, parts, R, t);
      for (const std::string& text : carried) {
        operator_of(text, parts, R2, t2);
        bool same = true;
        for (int i = 1; i <= 3 && same; ++i) {
          const float d = t[std::size_t(i - 1)] - t2[std::size_t(i - 1)];
          same = std::fabs(d - std::round(d)) < 1e-3f;
          for (int j = 1; j <= 3 && same; ++j) same = std::fabs(R(i, j) - R2(i, j)) < 1e-3f;
        }
        if (same) {
          card = text;
          break;
        }
      }
    }
  }
  return identified;
}

}  // namespace

void create_TRANSF_INS() {
  trace("create_TRANSF_INS");
  if (!calc_shell::open_output(ins_unit, "TABULO_transf.ins", {.status = "replace"})) return;
  const sym::Space_Group_Type& g = cs::current_space_group;
  ru::write_line(ins_unit, "TITL new space group: " + lsu::trim(g.HM_Symb));
  write_cell_lines();
  // The symmetry is that of the file's operators carried with the atoms: the
  // current group is the new one only when a table setting was found for it.
  sym::Space_Group_Type carried_group;
  std::vector<std::string> cards;
  carried_group_cards(operators_in_new_setting(shelx.symm_op), carried_group, shelx.latt, cards);
  ru::write_line(ins_unit, rf::format_line("(A,I4)", "LATT ", shelx.latt));
  for (const std::string& text : cards) ru::write_line(ins_unit, "SYMM " + lsu::u_case(lsu::fit_width(text, 50)));
  write_sfac_unit();
  // The kept instructions in the file's order, but for its ZERR line, which
  // stands after CELL in the new axes: one ZERR, wherever the file had its own.
  for (int i = 1; i <= shelx.nb_lines; ++i) {
    const std::string line = lsu::trim(shelx.lines[std::size_t(i - 1)]);
    if (line.compare(0, 4, "ZERR") != 0) ru::write_line(ins_unit, line);
  }
  write_fvar();
  write_atoms();
  if (!calc_shell::close_output(ins_unit, "TABULO_transf.ins")) return;
  write_screen_and_log("");
  write_screen_and_log("   >> The TABULO_transf.ins file has been created.");
  write_screen_and_log("");
}

void create_NEW_ins() {
  trace("create_NEW_ins");
  if (!calc_shell::open_output(ins_unit, "TABULO_new.ins", {.status = "replace"})) return;
  const auto& M = cs::current_matrix;
  std::string title = "TITL  after transformation with matrix: ";
  for (int i = 1; i <= 3; ++i)
    title += rf::format_line("(A,3(1X,F7.4))", i == 1 ? "" : "  ", M(i, 1), M(i, 2), M(i, 3));
  ru::write_line(ins_unit, title);
  write_cell_lines();
  const std::vector<std::string> new_texts = operators_in_new_setting(shelx.symm_op);
  sym::Space_Group_Type found;
  int latt = -1;
  std::vector<std::string> cards;
  carried_group_cards(new_texts, found, latt, cards);
  ru::write_line(ins_unit, rf::format_line("(A,I4)", "LATT ", latt));
  for (const std::string& t : cards) ru::write_line(ins_unit, "SYMM " + lsu::trim(t));
  for (std::size_t i = 0; i < new_texts.size(); ++i) {
    // The LATT number of the file written, and its own kind.
    if (i == 0) write_screen_and_log(rf::format_line("(A,I2,A)", "  LATT: ", latt, shelx_lattice_kind(latt)));
    shelx.symm_op[i] = new_texts[i];
    const std::string& t = new_texts[i];
    const std::size_t c1 = t.find(','), c2 = t.find(',', c1 + 1);
    write_screen_and_log(rf::format_line("(A,I2,A)", "  SYMM# ", int(i + 1), " : ") + t.substr(0, c1) + ",  " +
                         t.substr(c1 + 1, c2 - c1 - 1) + ",  " + t.substr(c2 + 1));
  }
  for (std::size_t i = 0; i < new_texts.size(); ++i)
    write_screen_and_log("   " + std::to_string(i + 1) + "  " + new_texts[i]);
  cs::current_space_group = found;
  shelx.latt = latt;
  write_screen_and_log("");
  // The symbol as Hermann-Mauguin writes it: the lattice letter in capitals,
  // the axes' letters (glides, mirrors) in lower case, a setting after ":" as it is.
  std::string symbol = lsu::trim(cs::current_space_group.HM_Symb);
  for (std::size_t i = 1; i < symbol.size() && symbol[i] != ':'; ++i)
    symbol[i] = char(std::tolower(static_cast<unsigned char>(symbol[i])));
  write_screen_and_log("  > New Space group: " + symbol);
  write_sfac_unit();
  write_fvar();
  write_atoms();
  if (!calc_shell::close_output(ins_unit, "TABULO_new.ins")) return;
  write_screen_and_log("");
  write_screen_and_log("  TABULO_new.INS file has been created ");
  write_screen_and_log("");
}

}  // namespace calc_io
