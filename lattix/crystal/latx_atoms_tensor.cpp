// Symmetry constraints of a symmetric second-rank tensor at a site: a probe
// tensor summed over the site-symmetry operators, rounded, and its pattern of
// equal, opposite, proportional and zero components read off.
#include <algorithm>
#include <cmath>

#include "latx_atoms.h"
#include "latx_crystal_search_internal.h"
#include "runtime_io.h"

namespace latx_atoms {

namespace {

using latx_crystallographic_symmetry::Space_Group_Type;
using latx_crystal_search_internal::nint;
using latx_math_3d::mat3;

// A constraint pattern: components with the same letter are tied, '0' is zero.
// Within a group the leading component is the first whose multiplier is 1;
// every other one takes (its multiplier) times the leader's value and the
// leader's code.
struct constraint_row {
  // Six letters in the order 11, 22, 33, 12, 13, 23; mult follows the same order.
  const char* pattern;
  std::array<float, 6> mult;
};

// Every letter occurs once with multiplier 1, so each component leads itself and apply_row changes
// nothing.
constexpr constraint_row free_tensor{"abcdef", {1, 1, 1, 1, 1, 1}};

// Rows of the decision, named by class and row.
constexpr constraint_row r1_1{"aaa000", {1, 1, 1, 0, 0, 0}}, r1_2{"aaaddd", {1, 1, 1, 1, 1, 1}},
    r1_3{"aaaddd", {1, 1, 1, 1, -1, -1}}, r1_4{"aaaddd", {1, 1, 1, 1, -1, 1}},
    r1_5{"aaaddd", {1, 1, 1, 1, 1, -1}};
// Rows for N11 = N22 with N33 different. In r2_2 the fourth letter is a with 0.5, which ties
// component 12 to half of component 11.
constexpr constraint_row r2_1{"aac000", {1, 1, 1, 0, 0, 0}}, r2_2{"aaca00", {1, 1, 1, 0.5f, 0, 0}},
    r2_3{"aacd00", {1, 1, 1, 1, 0, 0}}, r2_4{"aacdee", {1, 1, 1, 1, 1, 1}}, r2_5{"aacdee", {1, 1, 1, 1, 1, -1}};
// Rows for N11 = N33 with N22 different, where components 12 and 23 can be tied and 13 stands
// alone.
constexpr constraint_row r3_1{"aba000", {1, 1, 1, 0, 0, 0}}, r3_2{"aba0e0", {1, 1, 1, 0, 1, 0}},
    r3_3{"abaded", {1, 1, 1, 1, 1, 1}}, r3_4{"abaded", {1, 1, 1, 1, 1, -1}};
// Rows for N22 = N33 with N11 different, where components 12 and 13 can be tied and 23 stands
// alone.
constexpr constraint_row r4_1{"abb000", {1, 1, 1, 0, 0, 0}}, r4_2{"abb00f", {1, 1, 1, 0, 0, 1}},
    r4_3{"abbddf", {1, 1, 1, 1, 1, 1}}, r4_4{"abbddf", {1, 1, 1, 1, -1, 1}};
// Rows for three different diagonal components. In r5_9 the leader of f is the sixth component,
// after its follower, since the fifth has multiplier 0.5.
constexpr constraint_row r5_1{"abc000", {1, 1, 1, 0, 0, 0}}, r5_2{"abc00f", {1, 1, 1, 0, 0, 1}},
    r5_3{"abca00", {1, 1, 1, 0.5f, 0, 0}}, r5_4{"abcb00", {1, 1, 1, 0.5f, 0, 0}},
    r5_5{"abcd00", {1, 1, 1, 1, 0, 0}}, r5_6{"abc0e0", {1, 1, 1, 0, 1, 0}},
    r5_7{"abca0f", {1, 1, 1, 0.5f, 0, 1}}, r5_8{"abcbe0", {1, 1, 1, 0.5f, 1, 0}},
    r5_9{"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}}, r5_10{"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};

// The rounded components N11, N22, N33, N12, N13, N23.
struct rounded_tensor {
  // Whole numbers let the class functions test equality, opposite sign and halves exactly.
  int n11, n22, n33, n12, n13, n23;
};

const constraint_row& class_1(const rounded_tensor& t) {
  // The zero test must come first: three zeros would also pass the equal and the opposite tests
  // below, as 0 equals -0.
  if (t.n12 == 0 && t.n13 == 0 && t.n23 == 0) return r1_1;
  if (t.n12 == t.n13 && t.n12 == t.n23) return r1_2;
  if (t.n12 == -t.n13 && t.n12 == -t.n23) return r1_3;
  if (t.n12 == -t.n13 && t.n12 == t.n23) return r1_4;
  if (t.n12 == t.n13 && t.n12 == -t.n23) return r1_5;
  return free_tensor;
}

const constraint_row& class_2(const rounded_tensor& t) {
  if (t.n12 == 0 && t.n13 == 0 && t.n23 == 0) return r2_1;
  // The half test precedes the general one, which would accept the same tensor and lose the tie. A
  // threefold axis along c in hexagonal axes sums the probe to 46, 46, 33, 23, 0, 0, and 23000 is
  // half of 46000, so r2_2 is chosen.
  if (t.n13 == 0 && t.n23 == 0 && t.n12 == t.n11 / 2) return r2_2;
  if (t.n13 == 0 && t.n23 == 0) return r2_3;
  if (t.n13 == t.n23) return r2_4;
  if (t.n13 == -t.n23) return r2_5;
  return free_tensor;
}

const constraint_row& class_3(const rounded_tensor& t) {
  if (t.n12 == 0 && t.n23 == 0 && t.n13 == 0) return r3_1;
  // N13 is known to be nonzero here, so it stays free while the two zeros are fixed.
  if (t.n12 == 0 && t.n23 == 0) return r3_2;
  if (t.n12 == t.n23) return r3_3;
  if (t.n12 == -t.n23) return r3_4;
  return free_tensor;
}

const constraint_row& class_4(const rounded_tensor& t) {
  if (t.n12 == 0 && t.n13 == 0 && t.n23 == 0) return r4_1;
  if (t.n12 == 0 && t.n13 == 0) return r4_2;
  if (t.n12 == t.n13) return r4_3;
  if (t.n12 == -t.n13) return r4_4;
  return free_tensor;
}

const constraint_row& class_5(const rounded_tensor& t) {
  if (t.n12 == 0 && t.n13 == 0 && t.n23 == 0) return r5_1;
  if (t.n12 == 0 && t.n13 == 0) return r5_2;
  // The rows run from special to general. A twofold axis along c sums the probe to 34, 26, 22, 14,
  // 0, 0; 14 is half of neither 34 nor 26, so the tensor passes both half tests and ends at r5_5.
  if (t.n13 == 0 && t.n23 == 0 && t.n12 == t.n11 / 2) return r5_3;
  if (t.n13 == 0 && t.n23 == 0 && t.n12 == t.n22 / 2) return r5_4;
  if (t.n13 == 0 && t.n23 == 0) return r5_5;
  if (t.n12 == 0 && t.n23 == 0) return r5_6;
  // N23 cannot be zero here, since that case with N13 = 0 has already returned above; it therefore
  // keeps a letter of its own.
  if (t.n12 == t.n11 / 2 && t.n13 == 0) return r5_7;
  if (t.n12 == t.n22 / 2 && t.n23 == 0) return r5_8;
  if (t.n12 == t.n22 / 2 && t.n13 == t.n23 / 2) return r5_9;
  if (t.n12 == t.n11 / 2 && t.n23 == t.n13 / 2) return r5_10;
  return free_tensor;
}

// The equalities of the diagonal pick the class, and each class function relies on that without
// testing it again. All three equal must be told apart under the first test, or such a tensor
// would land in class 2.
const constraint_row& decide(const rounded_tensor& t) {
  if (t.n11 == t.n22) return t.n11 == t.n33 ? class_1(t) : class_2(t);
  if (t.n11 == t.n33) return class_3(t);
  if (t.n22 == t.n33) return class_4(t);
  return class_5(t);
}

// The site operators: those given, or the stabiliser of x.
std::vector<int> site_operators(const vec3<float>& x, const Space_Group_Type& SpG, std::optional<int> Order,
                                std::optional<std::span<const int>> Ptr) {
  // Both arguments are needed; one alone is ignored and the stabiliser is computed. The count is
  // held to the length of the list and to 48, the largest order of a crystallographic point group,
  // and a negative Order gives an empty list.
  if (Order && Ptr) {
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(*Order, 0)), Ptr->size(), std::size_t{48}});
    return std::vector<int>(Ptr->begin(), Ptr->begin() + static_cast<std::ptrdiff_t>(n));
  }
  int order = 0;
  latx::barray1<int> ptr;
  latx::barray2<float> atr;
  latx_crystallographic_symmetry::get_stabilizer(x, SpG, order, ptr, atr);
  std::vector<int> ops;
  for (int k = 1; k <= order; ++k) ops.push_back(ptr(k));
  return ops;
}

// The probe tensor summed over the site operators, the first taken as the identity.
mat3<float> symmetrised_probe(const Space_Group_Type& SpG, const std::vector<int>& ops) {
  // The six values differ and none is half of another, so the probe alone matches no constraint:
  // with the identity only, decide returns free_tensor.
  mat3<float> t0{};
  t0(1, 1) = 17, t0(2, 2) = 13, t0(3, 3) = 11;
  t0(1, 2) = t0(2, 1) = 7, t0(1, 3) = t0(3, 1) = 3, t0(2, 3) = t0(3, 2) = 5;
  // The total starts as the probe itself, which is the share of the first operator, so the loop
  // skips ops[0]. An empty list thus acts like the identity.
  mat3<float> total = t0;
  for (std::size_t s = 1; s < ops.size(); ++s) {
    const latx_math_3d::mat3<int>& r = SpG.SymOp(ops[s]).Rot_Mat;
    // Adds R t R-transposed. The sum is not divided by the number of operators, because a common
    // factor alters no equality, zero or ratio.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k)
          for (int l = 1; l <= 3; ++l) total(i, j) += static_cast<float>(r(i, k)) * t0(k, l) * static_cast<float>(r(j, l));
  }
  return total;
}

rounded_tensor rounded(const mat3<float>& t) {
  // Three decimals are kept as whole numbers: 17 becomes 17000.
  auto n = [&](int i, int j) { return nint(1000.0f * t(i, j)); };
  return {n(1, 1), n(2, 2), n(3, 3), n(1, 2), n(1, 3), n(2, 3)};
}

// Ties values and codes within each letter group to the group's leader.
void apply_row(const constraint_row& row, std::array<float, 6>& value, std::array<float, 6>& code) {
  for (int i = 0; i < 6; ++i) {
    const char letter = row.pattern[i];
    if (letter == '0') {
      value[i] = 0.0f;
      code[i] = 0.0f;
      continue;
    }
    // The search has no bound: each letter other than 0 must have one component with multiplier 1
    // in its row, and a new row has to keep this.
    int lead = 0;
    while (row.pattern[lead] != letter || row.mult[lead] != 1.0f) ++lead;
    if (lead == i) continue;
    // Leaders are never overwritten, so a follower may come before its leader: under r5_9
    // component 13 takes half of component 23 and the same code.
    value[i] = row.mult[i] * value[lead];
    code[i] = code[lead];
  }
}

void write_listing(int lun, const std::array<int, 6>& codes, const constraint_row& row,
                   const std::array<float, 6>& mult, const mat3<float>& total) {
  runtime_io::write_formatted(lun, "(a,6i5)", "     Codes on TensVal       :  ", codes);
  std::array<std::string, 6> letters;
  for (int i = 0; i < 6; ++i) letters[i] = std::string(1, row.pattern[i]);
  runtime_io::write_formatted(lun, "(a,6(a,1x),6f7.3)", "     Codes and multipliers:  ", letters, mult);
  runtime_io::write_formatted(lun, "(a)", "     Tensor_TOT matrix:  ");
  for (int i = 1; i <= 3; ++i)
    runtime_io::write_formatted(lun, "(a,3f12.4)", std::string(22, ' '), latx_math_3d::row(total, i));
}

}  // namespace

// TensVal, Ic, Codes and Multipliers are both read and changed. Starting from Ic = 0, codes 0 and
// multipliers 1, the threefold axis above gives codes 1 1 3 1 0 0 and leaves Ic at 6, since
// numbers are handed out before the ties are applied.
void Get_Tensor_Symmetry_Codes(const vec3<float>& x, std::array<float, 6>& TensVal, const Space_Group_Type& SpG,
                               int& Ic, std::array<int, 6>& Codes, std::array<float, 6>& Multipliers,
                               std::optional<int> Order, std::optional<std::span<const int>> Ptr,
                               std::optional<int> Lun) {
  // A component without a code gets the next number only if its incoming multiplier is not
  // negligible; an existing code is kept. This must happen before Multipliers is replaced by the
  // row's.
  std::array<float, 6> code{};
  for (int i = 0; i < 6; ++i)
    code[i] = (Codes[i] < 1 && std::fabs(Multipliers[i]) > 0.01f) ? static_cast<float>(++Ic)
                                                                  : static_cast<float>(Codes[i]);
  const mat3<float> total = symmetrised_probe(SpG, site_operators(x, SpG, Order, Ptr));
  const constraint_row& row = decide(rounded(total));
  apply_row(row, TensVal, code);
  Multipliers = row.mult;
  for (int i = 0; i < 6; ++i)
    Codes[i] = (std::fabs(Multipliers[i]) < 0.01f || row.pattern[i] == '0') ? 0 : nint(code[i]);
  // The listing comes last so that it shows the final codes and multipliers, with the unscaled sum
  // they were read from.
  if (Lun) write_listing(*Lun, Codes, row, Multipliers, total);
}

}  // namespace latx_atoms
