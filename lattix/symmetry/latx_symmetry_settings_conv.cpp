// Changes between the tabulated settings of a space group: the reference
// setting "IT" and the settings "ML", "KO", "BC" and "ZA", whose
// transformations from "IT" the settings-equivalence table holds per group.
// Operators are conjugated as augmented 4x4 integer matrices with
// translations in 24ths, so every product is exact.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::assign_text;
namespace tables = latx_symmetry_tables;

using augmented = latx_math_3d::matrix<int, 4, 4>;

constexpr std::array<std::string_view, 4> table_codes{"ML", "KO", "BC", "ZA"};
constexpr std::size_t conversion_text_width = 35;  // Table_Text and Second_Inverse_Text

bool is_table_code(std::string_view code) {
  return std::find(table_codes.begin(), table_codes.end(), code) != table_codes.end();
}

// The transformation text from "IT" into the setting of code (a table code).
std::string table_text(int number, std::string_view code) {
  const tables::Setting_Equiv_Type& row = tables::System_Equiv(number);
  if (code == "ML") return row.ml_transf;
  if (code == "KO") return row.ko_transf;
  if (code == "BC") return row.bc_transf;
  return row.za_transf;
}

Sym_Oper_Type identity_op() { return {mat3<int>{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0.0f, 0.0f, 0.0f}}; }

// [R | s] over [0 0 0 1], s the translation in 24ths taken into -23..23.
augmented augmented_of(const Sym_Oper_Type& op) {
  augmented a{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) a(i, j) = op.Rot_Mat(i, j);
    a(i, 4) = (static_cast<int>(std::lround(24.0f * op.Transl[i - 1])) + 48) % 24;
  }
  a(4, 4) = 1;
  return a;
}

augmented product(const augmented& a, const augmented& b) {
  augmented c{};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      for (int k = 1; k <= 4; ++k) c(i, j) += a(i, k) * b(k, j);
  return c;
}

// The operator of W, its translation reduced into [0, 1).
Sym_Oper_Type operator_of(const augmented& w) {
  Sym_Oper_Type op;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) op.Rot_Mat(i, j) = w(i, j);
    const float x = static_cast<float>(w(i, 4)) / 24.0f + 10.0f;
    op.Transl[i - 1] = x - std::trunc(x);
  }
  return op;
}

// The four work operators O1..O4 (elements 0..3): O1 and O2 take the present
// setting to "IT" and back, O3 and O4 take "IT" to the target setting and back.
using work_operators = std::array<Sym_Oper_Type, 4>;

// Reads the table text of code into into and its inverse into inverse.
bool read_and_invert(int number, std::string_view code, std::string& table, Sym_Oper_Type& into,
                     Sym_Oper_Type& inverse) {
  latx_string_utilities::set_text(table, table_text(number, code), conversion_text_width);
  read_xsym(table, 1, into.Rot_Mat, &into.Transl);
  inverse_symm(into.Rot_Mat, into.Transl, inverse.Rot_Mat, inverse.Transl);
  return !err_symm;
}

// Chooses the work operators by the codes; false when the routine ends here.
bool choose_work_operators(std::string_view from, std::string_view to, const Space_Group_Type& g,
                           std::string& table, work_operators& w) {
  if (from == "IT") {
    if (to == "IT") return false;
    if (is_table_code(to)) return read_and_invert(g.SG_Num, to, table, w[0], w[1]);
    read_xsym(table, 1, w[0].Rot_Mat, &w[0].Transl);
    inverse_symm(w[0].Rot_Mat, w[0].Transl, w[1].Rot_Mat, w[1].Transl);
    return !err_symm;
  }
  if (!is_table_code(from)) return true;
  if (to == from) return false;
  if (to != "IT" && !is_table_code(to)) return true;
  if (!read_and_invert(g.SG_Num, from, table, w[1], w[0])) return false;
  if (to == "IT") return true;
  return read_and_invert(g.SG_Num, to, table, w[2], w[3]);
}

}  // namespace

void setting_change_conv(std::string_view From_Code, std::string_view To_Code, Space_Group_Type& Space_Group,
                         std::string& Table_Text, std::string& Second_Inverse_Text) {
  init_err_symm();
  tables::set_system_equiv();
  latx_string_utilities::set_text(Table_Text, "", conversion_text_width);
  latx_string_utilities::set_text(Second_Inverse_Text, "", conversion_text_width);
  std::string from = latx_string_utilities::fit_width(From_Code, 2);
  std::string to = latx_string_utilities::fit_width(To_Code, 2);
  latx_string_utilities::ucase(from);
  latx_string_utilities::ucase(to);
  if (latx_string_utilities::is_blank(from) || latx_string_utilities::is_blank(to)) {
    set_err_symm(" Blank Option");
    return;
  }
  if (Space_Group.SG_Num < 1 || Space_Group.SG_Num > 230) {
    set_err_symm(" Space Group Not Defined...");
    return;
  }
  assign_text(Space_Group.Setting_Info, "Changed from " + from + " to " + to);
  work_operators w{identity_op(), identity_op(), identity_op(), identity_op()};
  if (!choose_work_operators(from, to, Space_Group, Table_Text, w)) return;
  std::string text;
  get_symsymbi(w[3].Rot_Mat, w[3].Transl, text);
  latx_string_utilities::set_text(Second_Inverse_Text, text, conversion_text_width);
  const augmented p = product(augmented_of(w[2]), augmented_of(w[0]));
  const augmented q = product(augmented_of(w[1]), augmented_of(w[3]));
  for (int k = 1; k <= Space_Group.Multiplicity; ++k) {
    Space_Group.SymOp(k) = operator_of(product(product(p, augmented_of(Space_Group.SymOp(k))), q));
    get_symsymbi(Space_Group.SymOp(k).Rot_Mat, Space_Group.SymOp(k).Transl, text);
    assign_text(Space_Group.SymopSymb(k), text);
  }
}

void inverse_symm(const mat3<int>& Rotation, const vec3<float>& Translation, mat3<int>& Inverse_Rotation,
                  vec3<float>& Inverse_Translation) {
  init_err_symm();
  mat3<float> r{};
  for (std::size_t i = 0; i < 9; ++i) r.e[i] = static_cast<float>(Rotation.e[i]);
  Inverse_Rotation = {};
  Inverse_Translation = {0.0f, 0.0f, 0.0f};
  mat3<float> inverse{};
  int status = 0;
  latx_math_3d::matrix_inverse(r, inverse, status);
  if (status != 0) {
    set_err_symm("Inversion Matrix Failed");
    return;
  }
  for (std::size_t i = 0; i < 9; ++i) Inverse_Rotation.e[i] = static_cast<int>(std::lround(inverse.e[i]));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Inverse_Translation[i - 1] -= inverse(i, j) * Translation[j - 1];
}

}  // namespace latx_crystallographic_symmetry
