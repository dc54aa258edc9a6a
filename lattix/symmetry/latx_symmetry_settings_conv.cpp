// Changes between the tabulated settings of a space group: the reference
// setting "IT" and the settings "ML", "KO", "BC" and "ZA", whose
// transformations from "IT" the settings-equivalence table holds per group.
// Operators are conjugated as augmented 4x4 integer matrices with
// translations in 24ths over a common denominator, so every product is exact,
// those with the inverse of a text that changes the cell too.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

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

// An operator of a change of setting in exact arithmetic: the augmented
// matrix m over the denominator den, so that the rotation is m(1..3, 1..3) /
// den and the translation m(1..3, 4) / (24 den), m(4, 4) being den. A table
// text that takes a centred cell to a primitive one has a determinant of 2
// or 4, and its inverse has fractional entries, which the integer inverse of
// an operator would round away.
struct exact_op {
  augmented m{};
  int den = 1;
};

exact_op identity_op() {
  exact_op e;
  for (int i = 1; i <= 4; ++i) e.m(i, i) = 1;
  return e;
}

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

exact_op product(const exact_op& a, const exact_op& b) { return {product(a.m, b.m), a.den * b.den}; }

// The inverse of the operator [R | s] (s in 24ths): (adj R, -adj R s) over
// det R. Fails, with the module's message, for a singular R.
bool invert(const augmented& a, exact_op& inverse) {
  init_err_symm();
  mat3<int> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = a(i, j);
  const int det = latx_math_3d::determ_a_i(r);
  if (det == 0) {
    set_err_symm("Inversion Matrix Failed");
    return false;
  }
  inverse = {{}, det};
  for (int i = 1; i <= 3; ++i) {
    const int i1 = i % 3 + 1, i2 = (i + 1) % 3 + 1;
    for (int j = 1; j <= 3; ++j) {
      const int j1 = j % 3 + 1, j2 = (j + 1) % 3 + 1;
      inverse.m(i, j) = r(j1, i1) * r(j2, i2) - r(j1, i2) * r(j2, i1);
    }
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) inverse.m(i, 4) -= inverse.m(i, j) * a(j, 4);
  inverse.m(4, 4) = det;
  return true;
}

// The operator of W, its translation reduced into [0, 1); false when a
// rotation entry is no whole number (an operator that does not keep the
// lattice of the new cell).
bool operator_of(const exact_op& w, Sym_Oper_Type& op) {
  const int sign = w.den < 0 ? -1 : 1;
  const int den = sign * w.den;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      if (w.m(i, j) % den != 0) return false;
      op.Rot_Mat(i, j) = sign * w.m(i, j) / den;
    }
    const int cell = 24 * den;
    op.Transl[i - 1] = static_cast<float>(((sign * w.m(i, 4)) % cell + cell) % cell) / static_cast<float>(cell);
  }
  return true;
}

// The text of an operator of a change of setting, with fractional
// coefficients where its rotation has them.
std::string text_of(const exact_op& w) {
  Sym_Oper_Type op;
  std::string text;
  if (operator_of(w, op)) {
    get_symsymbi(op.Rot_Mat, op.Transl, text);
    return text;
  }
  mat3<float> r{};
  vec3<float> t{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) r(i, j) = static_cast<float>(w.m(i, j)) / static_cast<float>(w.den);
    t[i - 1] = static_cast<float>(w.m(i, 4)) / static_cast<float>(24 * w.den);
  }
  get_symsymbr(r, t, text);
  return text;
}

// The four work operators O1..O4 (elements 0..3): O1 and O2 take the present
// setting to "IT" and back, O3 and O4 take "IT" to the target setting and back.
using work_operators = std::array<exact_op, 4>;

// Reads the operator text into into and its inverse into inverse.
bool read_and_invert(const std::string& table, exact_op& into, exact_op& inverse) {
  Sym_Oper_Type op;
  read_xsym(table, 1, op.Rot_Mat, &op.Transl);
  into = {augmented_of(op), 1};
  return invert(into.m, inverse);
}

// Reads the table text of code into into and its inverse into inverse.
bool read_table_and_invert(int number, std::string_view code, std::string& table, exact_op& into,
                           exact_op& inverse) {
  latx_string_utilities::set_text(table, table_text(number, code), conversion_text_width);
  return read_and_invert(table, into, inverse);
}

// Chooses the work operators by the codes; false when the routine ends here.
bool choose_work_operators(std::string_view from, std::string_view to, const Space_Group_Type& g,
                           std::string& table, work_operators& w) {
  if (from == "IT") {
    if (to == "IT") return false;
    if (is_table_code(to)) return read_table_and_invert(g.SG_Num, to, table, w[0], w[1]);
    return read_and_invert(table, w[0], w[1]);
  }
  if (!is_table_code(from)) return true;
  if (to == from) return false;
  if (to != "IT" && !is_table_code(to)) return true;
  if (!read_table_and_invert(g.SG_Num, from, table, w[1], w[0])) return false;
  if (to == "IT") return true;
  return read_table_and_invert(g.SG_Num, to, table, w[2], w[3]);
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
  // The inverse of a text that changes the cell has halves or quarters in
  // its rotation, whose text may be longer than the field: it is kept whole.
  Second_Inverse_Text = text_of(w[3]);
  if (Second_Inverse_Text.size() < conversion_text_width) Second_Inverse_Text.resize(conversion_text_width, ' ');
  const exact_op p = product(w[2], w[0]);
  const exact_op q = product(w[1], w[3]);
  std::vector<Sym_Oper_Type> changed(static_cast<std::size_t>(std::max(Space_Group.Multiplicity, 0)));
  for (int k = 1; k <= Space_Group.Multiplicity; ++k)
    if (!operator_of(product(product(p, {augmented_of(Space_Group.SymOp(k)), 1}), q), changed[k - 1])) {
      set_err_symm(" The operators of the group do not keep the lattice of the new setting");
      return;
    }
  for (int k = 1; k <= Space_Group.Multiplicity; ++k) {
    Space_Group.SymOp(k) = changed[k - 1];
    std::string text;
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
