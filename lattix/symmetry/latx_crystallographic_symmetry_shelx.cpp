// The space group as SHELX cards give it: the LATT number, whose sign adds
// the inversion at the origin and whose value adds the centring translations,
// and the SYMM operators that SHELX does not make itself from that number.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace lsu = latx_string_utilities;

// The centring translations SHELX adds for a lattice number, the null vector first.
std::vector<vec3<float>> shelx_centrings(int latt) {
  const float h = 0.5f, t = 1.0f / 3.0f;
  switch (std::abs(latt)) {
    case 2: return {{0, 0, 0}, {h, h, h}};
    case 3: return {{0, 0, 0}, {2 * t, t, t}, {t, 2 * t, 2 * t}};
    case 4: return {{0, 0, 0}, {0, h, h}, {h, 0, h}, {h, h, 0}};
    case 5: return {{0, 0, 0}, {0, h, h}};
    case 6: return {{0, 0, 0}, {h, 0, h}};
    case 7: return {{0, 0, 0}, {h, h, 0}};
    default: return {{0, 0, 0}};
  }
}

bool whole(float v) { return std::fabs(v - std::round(v)) < 0.001f; }

// True when (R, t) is (R', t') followed by one of the centrings, modulo the cell.
bool same_up_to_centring(const mat3<int>& R, const vec3<float>& t, const mat3<int>& R2, const vec3<float>& t2,
                         const std::vector<vec3<float>>& centrings) {
  if (!(R == R2)) return false;
  for (const vec3<float>& c : centrings)
    if (whole(t[0] - t2[0] - c[0]) && whole(t[1] - t2[1] - c[1]) && whole(t[2] - t2[2] - c[2])) return true;
  return false;
}

// True when the group's own centring translations are those SHELX adds for the
// lattice number: an R group on rhombohedral axes (primitive), a reverse
// rhombohedral or another unusual centring is not.
bool centrings_agree(const Space_Group_Type& g, int latt) {
  if (g.Num_Latt <= 0 || !g.Latt_trans.allocated() || g.Latt_trans.ubound(2) < g.Num_Latt) return true;
  const std::vector<vec3<float>> shelx = shelx_centrings(latt);
  if (int(shelx.size()) != g.Num_Latt) return false;
  for (int j = 1; j <= g.Num_Latt; ++j) {
    const vec3<float> v{g.Latt_trans(1, j), g.Latt_trans(2, j), g.Latt_trans(3, j)};
    const auto found = std::find_if(shelx.begin(), shelx.end(), [&](const vec3<float>& c) {
      return whole(v[0] - c[0]) && whole(v[1] - c[1]) && whole(v[2] - c[2]);
    });
    if (found == shelx.end()) return false;
  }
  return true;
}

}  // namespace

int shelx_lattice_number(const Space_Group_Type& g) {
  static const std::string letters = "PIRFABC";
  int n = 1;
  const std::string l = lsu::trim(g.Latt_Symb);
  if (l.size() == 1)
    if (const std::size_t k = letters.find(l[0]); k != std::string::npos) n = int(k) + 1;
  if (!centrings_agree(g, n)) n = 1;
  return g.Centre_Kind == 2 ? n : -n;
}

std::vector<std::string> shelx_symm_operators(const Space_Group_Type& g) {
  const int latt = shelx_lattice_number(g);
  const std::vector<vec3<float>> centrings = shelx_centrings(latt);
  const int held = g.SymOp.allocated() ? std::min(g.Multiplicity, g.SymOp.ubound(1)) : 0;
  std::vector<int> kept;
  std::vector<std::string> texts;
  for (int k = 1; k <= held; ++k) {
    const Sym_Oper_Type& op = g.SymOp(k);
    mat3<int> minus_R{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) minus_R(i, j) = -op.Rot_Mat(i, j);
    const vec3<float> minus_t{-op.Transl[0], -op.Transl[1], -op.Transl[2]};
    bool made = false;
    for (int j : kept) {
      const Sym_Oper_Type& o = g.SymOp(j);
      made = same_up_to_centring(op.Rot_Mat, op.Transl, o.Rot_Mat, o.Transl, centrings) ||
             (latt > 0 && same_up_to_centring(minus_R, minus_t, o.Rot_Mat, o.Transl, centrings));
      if (made) break;
    }
    if (made) continue;
    kept.push_back(k);
    if (k > 1) texts.push_back(lsu::trim(g.SymopSymb(k)));
  }
  return texts;
}

}  // namespace latx_crystallographic_symmetry
