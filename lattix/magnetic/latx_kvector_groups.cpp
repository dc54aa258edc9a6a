// Equivalence of propagation vectors modulo the reciprocal lattice of a
// centring type, the group of k with its star and coset decomposition, and
// the space group of the group of k.
#include <cmath>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_kvector_groups.h"
#include "latx_math_general.h"

namespace latx_kvector_groups {

namespace lcs = latx_crystallographic_symmetry;
using latx_math_3d::mat3;

namespace {

// Length of op_positions, which is filled from both ends: operators of G_k from 1 upwards, the
// representative of star arm m at 193 - m. The 48 below is the number of rows in a coset column.
constexpr int max_positions = 192;
constexpr int max_rows = 48;

// H is a reciprocal-lattice vector of the centring type.
bool reciprocal_lattice_vector(const vec3<int>& h, std::string_view lattice) {
  if (lattice.empty()) return false;
  const auto even = [](int n) { return n % 2 == 0; };
  switch (lattice.front()) {
    case 'P': case 'p': return true;
    case 'A': case 'a': return even(h[1] + h[2]);
    case 'B': case 'b': return even(h[0] + h[2]);
    case 'C': case 'c': return even(h[0] + h[1]);
    case 'I': case 'i': return even(h[0] + h[1] + h[2]);
    case 'R': case 'r': return (h[1] - h[0] + h[2]) % 3 == 0;
    case 'F': case 'f': return even(h[1] + h[2]) && even(h[0] + h[2]) && even(h[0] + h[1]);
    default: return false;
  }
}

// v is an integer vector (within the comparison tolerance) of the reciprocal lattice.
bool lattice_vector(const vec3<float>& v, std::string_view lattice) {
  // Must come before the rounding, which would turn a component of 0.4 into a valid 0. Rounding to
  // nearest then takes 0.99999 to 1, where a plain cast would give 0.
  if (!latx_math_general::zbelongv(v)) return false;
  const vec3<int> h{static_cast<int>(std::lround(v[0])), static_cast<int>(std::lround(v[1])),
                    static_cast<int>(std::lround(v[2]))};
  return reciprocal_lattice_vector(h, lattice);
}

// k R, k taken as a row vector.
vec3<float> times(const vec3<float>& k, const mat3<int>& r) {
  vec3<float> out{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) out[j - 1] += k[i - 1] * static_cast<float>(r(i, j));
  return out;
}

// Compares the components as they stand, without reducing by a lattice vector.
bool equal_within(const vec3<float>& a, const vec3<float>& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 0.0002f) return false;
  return true;
}

vec3<float> arm(const Group_K_Type& gk, int m) { return {gk.star_arms(1, m), gk.star_arms(2, m), gk.star_arms(3, m)}; }

// The next free row of column m of the coset table; 0 when the column is full.
int free_row(const Group_K_Type& gk, int m) {
  for (int row = 1; row <= max_rows; ++row)
    if (gk.coset_ops(row, m) == 0) return row;
  return 0;
}

}  // namespace

// k and -k differ by 2k. For (1/2, 0, 0) that is (1, 0, 0), a lattice vector for P but not for C
// or I, where the sum 1 is odd.
bool K_Equiv_Minus_K(const vec3<float>& k, std::string_view lattice) {
  return lattice_vector({2.0f * k[0], 2.0f * k[1], 2.0f * k[2]}, lattice);
}

bool K_Equiv_Lattice(const vec3<float>& k1, const vec3<float>& k2, std::string_view lattice) {
  return lattice_vector({k1[0] - k2[0], k1[1] - k2[1], k1[2] - k2[2]}, lattice);
}

// Looks for an operator of G_k that carries h onto k itself, not onto k plus a lattice vector.
// With friedel set, the negated image is accepted too, provided -k is equivalent to k and
// Centre_Kind is not 2; leaving friedel out means false.
bool K_Equiv_Under_Gk(const vec3<float>& h, const vec3<float>& k, const Group_K_Type& gk, std::optional<bool> friedel) {
  const Space_Group_Type& g = gk.parent_group;
  const int n = std::min(gk.gk_op_count, max_positions);
  for (int i = 1; i <= n; ++i) {
    const int position = gk.op_positions(i);
    if (position < 1 || position > static_cast<int>(g.SymOp.size())) continue;
    const vec3<float> image = times(h, g.SymOp(position).Rot_Mat);
    if (equal_within(image, k)) return true;
    if (friedel.value_or(false) && g.Centre_Kind != 2 && gk.minus_k_equivalent &&
        equal_within({-image[0], -image[1], -image[2]}, k))
      return true;
  }
  return false;
}

// Sorts the operators of G by where they send k: back to k, onto a known arm, or onto a new one. G
// must not be the parent group held in gk, because gk is cleared before G is copied.
void Build_Group_Of_K(const vec3<float>& k, const Space_Group_Type& G, Group_K_Type& gk) {
  gk = Group_K_Type{};
  gk.parent_group = G;
  gk.gk_op_count = 1;
  gk.op_positions(1) = 1;
  // The identity represents the first arm, k itself, so it also sits at the far end, 193 - 1 =
  // 192.
  gk.op_positions(max_positions) = 1;
  gk.coset_ops(1, 1) = 1;
  gk.star_count = 1;
  for (int i = 1; i <= 3; ++i) gk.star_arms(i, 1) = k[i - 1];
  gk.minus_k_equivalent = true;

  const int n = G.Num_Red_Ops;
  const std::string_view lattice = G.Latt_Symb;
  int last = n;
  if (G.Centre_Kind == 1) {
    gk.minus_k_equivalent = K_Equiv_Lattice(k, {-k[0], -k[1], -k[2]}, lattice);
  } else {
    last = 2 * n;
    // Here the image of k under operator n + 1 stands in for -k, once that operator is known to
    // exist.
    gk.minus_k_equivalent = n + 1 <= static_cast<int>(G.SymOp.size()) &&
                            K_Equiv_Lattice(times(k, G.SymOp(n + 1).Rot_Mat), k, lattice);
  }
  // The cap of 48 keeps every index within a coset column and stops the two ends of op_positions
  // from meeting.
  last = std::min({last, static_cast<int>(G.SymOp.size()), max_rows});
  // Take k = (1/2, 0, 0) in a P lattice. A twofold axis along z gives (-1/2, 0, 0), which differs
  // by a lattice vector, so it joins G_k. A fourfold axis gives (0, -1/2, 0), which opens arm 2
  // with its representative at position 191.
  for (int i = 2; i <= last; ++i) {
    const vec3<float> image = times(k, G.SymOp(i).Rot_Mat);
    if (K_Equiv_Lattice(image, k, lattice)) {
      ++gk.gk_op_count;
      gk.op_positions(gk.gk_op_count) = i;
      gk.coset_ops(gk.gk_op_count, 1) = i;
      continue;
    }
    int match = 0;
    for (int m = 1; m <= gk.star_count && match == 0; ++m)
      if (K_Equiv_Lattice(image, arm(gk, m), lattice)) match = m;
    if (match != 0) {
      if (const int row = free_row(gk, match); row != 0) gk.coset_ops(row, match) = i;
      continue;
    }
    const int s = ++gk.star_count;
    // The arm keeps the image as computed, not reduced to a standard cell.
    for (int c = 1; c <= 3; ++c) gk.star_arms(c, s) = image[c - 1];
    gk.op_positions(max_positions + 1 - s) = i;
    gk.coset_ops(1, s) = i;
  }
}

void Group_K_As_SpaceGroup(const Group_K_Type& gk, Space_Group_Type& out) {
  const Space_Group_Type& g = gk.parent_group;
  std::vector<std::string> generators;
  out = Space_Group_Type{};
  // Starts at 2 because the identity adds nothing as a generator.
  for (int i = 2; i <= std::min(gk.gk_op_count, max_positions); ++i) {
    const int position = gk.op_positions(i);
    if (position >= 1 && position <= static_cast<int>(g.SymopSymb.size())) generators.push_back(g.SymopSymb(position));
  }
  const char letter = g.Latt_Symb.empty() ? ' ' : g.Latt_Symb.front();
  switch (letter) {
    case 'A': generators.emplace_back("x,y+1/2,z+1/2"); break;
    case 'B': generators.emplace_back("x+1/2,y,z+1/2"); break;
    case 'C': generators.emplace_back("x+1/2,y+1/2,z"); break;
    case 'I': generators.emplace_back("x+1/2,y+1/2,z+1/2"); break;
    // Two translations are enough: their sum (1, 1/2, 1/2) is the third one modulo a cell.
    // Likewise, doubling the single R translation gives the other.
    case 'F':
      generators.emplace_back("x+1/2,y+1/2,z");
      generators.emplace_back("x+1/2,y,z+1/2");
      break;
    case 'R': generators.emplace_back("x+2/3,y+1/3,z+1/3"); break;
    default: break;
  }
  // Done after the centring translations are added, so that every generator has the same width of
  // 50.
  for (std::string& text : generators) text.resize(50, ' ');
  lcs::Set_SpaceGroup(" ", out, std::span<const std::string>(generators), static_cast<int>(generators.size()), "GEN");
}

}  // namespace latx_kvector_groups
