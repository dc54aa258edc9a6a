// Relations among the operators of a group and what they impose: the group
// multiplication table, and the ties that a rotation puts on the six
// components of an anisotropic displacement tensor.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::trim;

// The row and column of the tensor component k (1 to 6): 11, 22, 33, 12, 13, 23.
constexpr std::array<std::array<int, 2>, 6> component{{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}}};

using displacement_matrix = std::array<std::array<int, 6>, 6>;

// M(i, j): the coefficient of component j of B in component i of R^T B R,
// less 1 on the diagonal; the invariance condition is M b = 0.
displacement_matrix displacement_matrix_of(const mat3<int>& r) {
  displacement_matrix m{};
  for (int i = 0; i < 6; ++i) {
    const auto [p, q] = component[i];
    for (int j = 0; j < 6; ++j) {
      const auto [k, l] = component[j];
      m[i][j] = k == l ? r(k, p) * r(k, q) : r(k, p) * r(l, q) + r(l, p) * r(k, q);
    }
    m[i][i] -= 1;
  }
  return m;
}

int codes_set(const std::array<int, 6>& codes) {
  int n = 0;
  for (const int c : codes) n += c != -1;
  return n;
}

// Columns (from 0) of the non-zero elements of a row.
std::vector<int> non_zero(const std::array<int, 6>& row) {
  std::vector<int> cols;
  for (int j = 0; j < 6; ++j)
    if (row[j] != 0) cols.push_back(j);
  return cols;
}

float ratio(int a, int b) { return -static_cast<float>(a) / static_cast<float>(b); }

}  // namespace

void set_spg_mult_table(const Space_Group_Type& Space_Group, latx::barray2<int>& Table, std::optional<bool> Full) {
  Table.fill(0);
  std::string letter(trim(Space_Group.Latt_Symb));
  int n = Space_Group.Centre_Kind == 1 ? Space_Group.Num_Red_Ops : 2 * Space_Group.Num_Red_Ops;
  if (Full.value_or(false)) {
    letter = "P";
    n = Space_Group.Multiplicity;
  }
  const std::string message = " Problems constructing the multiplication Table of the space group: " +
                              trim(Space_Group.HM_Symb);
  if (n > Space_Group.Multiplicity || Table.extent(1) < n || Table.extent(2) < n) {
    set_err_symm(message);
    return;
  }
  latx::mat1 table(Table);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const Sym_Oper_Type p = product_symop(Space_Group.SymOp(j), Space_Group.SymOp(i));
      for (int k = 1; k <= n && table(j, i) == 0; ++k) {
        const Sym_Oper_Type& o = Space_Group.SymOp(k);
        const vec3<float> d{p.Transl[0] - o.Transl[0], p.Transl[1] - o.Transl[1], p.Transl[2] - o.Transl[2]};
        if (p.Rot_Mat == o.Rot_Mat && lattice_trans(d, letter)) table(j, i) = k;
      }
      if (table(j, i) == 0) {
        set_err_symm(message);
        return;
      }
    }
}

void sym_b_relations_op(const mat3<int>& Rotation, std::array<int, 6>& Relation_Codes,
                        std::array<float, 6>& Relation_Multipliers) {
  init_err_symm();
  Relation_Codes.fill(-1);
  Relation_Multipliers.fill(0.0f);
  const displacement_matrix m = displacement_matrix_of(Rotation);
  auto free = [&](int k) {
    Relation_Codes[k] = k + 1;
    Relation_Multipliers[k] = 1.0f;
  };
  for (int k = 0; k < 6; ++k)
    if (non_zero(m[k]).empty()) free(k);
  for (int k = 0; k < 6; ++k) {
    bool zero_column = true;
    for (int r = 0; r < 6; ++r) zero_column = zero_column && m[r][k] == 0;
    if (Relation_Codes[k] == -1 && zero_column) free(k);
  }
  if (codes_set(Relation_Codes) < 6)
    for (int r = 0; r < 6; ++r)
      if (const std::vector<int> cols = non_zero(m[r]); cols.size() == 1 && Relation_Codes[cols[0]] == -1)
        Relation_Codes[cols[0]] = cols[0] + 1;
  if (codes_set(Relation_Codes) < 6)
    for (int r = 0; r < 6; ++r) {
      const std::vector<int> cols = non_zero(m[r]);
      if (cols.size() != 2) continue;
      const int k = cols[0], l = cols[1];
      if (Relation_Codes[k] == -1 && Relation_Codes[l] == -1) {
        free(k);
        Relation_Codes[l] = k + 1;
        Relation_Multipliers[l] = ratio(m[r][k], m[r][l]);
      } else if (Relation_Codes[k] == -1) {
        Relation_Codes[k] = l + 1;
        Relation_Multipliers[k] = ratio(m[r][l], m[r][k]);
      } else {
        Relation_Codes[l] = k + 1;
        Relation_Multipliers[l] = ratio(m[r][k], m[r][l]);
      }
    }
  if (codes_set(Relation_Codes) < 6) set_err_symm("Symmetry relations in B Factors are wrong! ");
}

void sym_b_relations_st(std::string_view Text, std::array<int, 6>& Relation_Codes,
                        std::array<float, 6>& Relation_Multipliers) {
  mat3<int> rotation{};
  read_xsym(Text, 1, rotation, nullptr, false);
  sym_b_relations_op(rotation, Relation_Codes, Relation_Multipliers);
}

}  // namespace latx_crystallographic_symmetry
