// Relations among the operators of a group and what they impose: the group
// multiplication table, and the ties that a rotation puts on the six
// components of an anisotropic displacement tensor.
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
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

// The invariant tensors of a rotation, the null space of M: the reduced row
// echelon form of M with the components taken from the last to the first,
// so that each pivot is the highest component of its row. Row r of the
// result holds, for the pivot component pivot[r], the coefficients of the
// free components (those with no pivot) in -b(pivot) = sum of coefficient
// times b(free). The elements of M are small integers, whose elimination
// rounds far below the test for zero.
struct null_space {
  std::array<std::array<double, 6>, 6> rows{};
  std::array<int, 6> pivot{};  // component (from 0) of each pivot row, -1 past the rank
  std::array<bool, 6> is_pivot{};
};

null_space null_space_of(const displacement_matrix& m) {
  constexpr double zero = 1e-9;
  null_space n;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) n.rows[i][j] = m[i][j];
  n.pivot.fill(-1);
  int rank = 0;
  for (int col = 5; col >= 0 && rank < 6; --col) {
    int best = -1;
    for (int r = rank; r < 6; ++r)
      if (std::abs(n.rows[r][col]) > zero && (best < 0 || std::abs(n.rows[r][col]) > std::abs(n.rows[best][col])))
        best = r;
    if (best < 0) continue;
    std::swap(n.rows[rank], n.rows[best]);
    const double p = n.rows[rank][col];
    for (double& x : n.rows[rank]) x /= p;
    for (int r = 0; r < 6; ++r)
      if (r != rank && std::abs(n.rows[r][col]) > zero) {
        const double f = n.rows[r][col];
        for (int j = 0; j < 6; ++j) n.rows[r][j] -= f * n.rows[rank][j];
      }
    n.pivot[rank] = col;
    n.is_pivot[col] = true;
    ++rank;
  }
  for (auto& row : n.rows)
    for (double& x : row)
      if (std::abs(x) <= zero) x = 0.0;
  return n;
}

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

// The components that no pivot of the null space stands on are free; a
// pivot component is zero when its row holds no free component, and a
// multiple of a free one when it holds one. A pivot row with two free
// components is a relation that the codes cannot write, left undecided; no
// rotation of a lattice gives one.
void sym_b_relations_op(const mat3<int>& Rotation, std::array<int, 6>& Relation_Codes,
                        std::array<float, 6>& Relation_Multipliers) {
  init_err_symm();
  Relation_Codes.fill(-1);
  Relation_Multipliers.fill(0.0f);
  const null_space n = null_space_of(displacement_matrix_of(Rotation));
  for (int k = 0; k < 6; ++k)
    if (!n.is_pivot[k]) {
      Relation_Codes[k] = k + 1;
      Relation_Multipliers[k] = 1.0f;
    }
  for (int r = 0; r < 6 && n.pivot[r] >= 0; ++r) {
    const int k = n.pivot[r];
    std::vector<int> free;
    for (int j = 0; j < 6; ++j)
      if (!n.is_pivot[j] && n.rows[r][j] != 0.0) free.push_back(j);
    if (free.empty()) {
      Relation_Codes[k] = k + 1;
    } else if (free.size() == 1) {
      Relation_Codes[k] = free[0] + 1;
      Relation_Multipliers[k] = static_cast<float>(-n.rows[r][free[0]]);
    }
  }
  for (const int c : Relation_Codes)
    if (c == -1) {
      set_err_symm("Symmetry relations in B Factors are wrong! ");
      return;
    }
}

void sym_b_relations_st(std::string_view Text, std::array<int, 6>& Relation_Codes,
                        std::array<float, 6>& Relation_Multipliers) {
  mat3<int> rotation{};
  read_xsym(Text, 1, rotation, nullptr, false);
  sym_b_relations_op(rotation, Relation_Codes, Relation_Multipliers);
}

}  // namespace latx_crystallographic_symmetry
