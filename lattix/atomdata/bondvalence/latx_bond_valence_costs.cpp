// Cost functions of a configuration for global optimisation: the deviation
// of the bond-valence sums from the charges, with the short-range repulsion
// or the Coulomb energy between ions of equal sign. They read the
// coordination record, the species radii and the (d0, B0) tables, and make no
// allocation and no output.
#include <cmath>

#include "latx_bond_valence.h"
#include "latx_bond_valence_internal.h"
#include "latx_geometry.h"

namespace latx_bond_valence {

namespace {

namespace internal = latx_bond_valence_internal;
using internal::chemical_occupancy;
using internal::power18;
using internal::sign_of;
using internal::species_of;

// What the neighbour list of one atom gives: the bond-valence sum V (with
// valences, which needs the (d0, B0) tables) and the effective coordination C
// over the bonded neighbours of the other sign; the neighbours of the same
// sign go to like_pair(q_j, r_sum, d).
template <bool valences = true, class LikePair>
void neighbour_sums(const BVS_Atom_List_Type& A, int i, float factor, float& V, float& C, LikePair&& like_pair) {
  const latx_geometry::Coordination_Info_Type& ci = latx_geometry::Coordination_Info;
  const Atom_Record_Type& atom = A.Atoms(i);
  const int p = species_of(atom);
  const float sign_i = sign_of(atom.charge);
  V = 0.0f;
  C = 0.0f;
  for (int k = 1; k <= ci.Neighbour_Count(i); ++k) {
    const Atom_Record_Type& other = A.Atoms(ci.Neighbour_Index(k, i));
    const int q = species_of(other);
    const float d = ci.Neighbour_Distance(k, i);
    const float r_sum = A.Radius(p) + A.Radius(q);
    if (sign_of(other.charge) == sign_i) {
      like_pair(other.charge, r_sum, d);
    } else if (d <= r_sum * factor) {
      const float o_j = chemical_occupancy(other);
      C += o_j;
      if constexpr (valences) V += o_j * std::exp((Pair_D0(p, q) - d) / Pair_B0(p, q));
    }
  }
}

}  // namespace

void BVS_Instability_Cost(BVS_Atom_List_Type& A, float& Cost, float* Repulsion, const bool* Rms) {
  const float factor = internal::bond_limit_factor(A.Tolerance);
  float s1 = 0.0f, s2 = 0.0f, R = 0.0f;
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    Atom_Record_Type& atom = A.Atoms(i);
    if (atom.free_vars[exclusion_slot] > 0.01f) continue;
    float V = 0.0f, C = 0.0f;
    neighbour_sums(A, i, factor, V, C, [&R](float, float r_sum, float d) { R += power18(0.8f * r_sum / d); });
    atom.free_vars[coordination_slot] = C;
    const float delta = V - std::abs(atom.charge);
    const float w = static_cast<float>(atom.site_mult) * chemical_occupancy(atom);
    s1 += w * std::abs(delta);
    s2 += w * delta * delta;
  }
  if (Repulsion) *Repulsion = R;
  Cost = Rms ? 100.0f * std::sqrt(s2 / A.N_Atoms_UCell) : 100.0f * s1 / A.N_Atoms_UCell;
}

void BVS_Coulomb_Cost(BVS_Atom_List_Type& A, float& Cost, float& Coulomb) {
  if (A.Num_Atoms <= 0) {
    Cost = 0.0f;
    Coulomb = 0.0f;
    return;
  }
  const float factor = internal::bond_limit_factor(A.Tolerance);
  float s1 = 0.0f, E = 0.0f;
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    Atom_Record_Type& atom = A.Atoms(i);
    const float q_i = atom.charge;
    float V = 0.0f, C = 0.0f;
    neighbour_sums(A, i, factor, V, C,
                   [&E, q_i](float q_j, float r_sum, float d) { E += q_i * q_j / d + power18(r_sum / d); });
    atom.free_vars[coordination_slot] = C;
    const float w = static_cast<float>(atom.site_mult) * chemical_occupancy(atom);
    s1 += w * std::abs(V - std::abs(atom.charge));
  }
  Coulomb = E;
  Cost = 100.0f * s1 / A.N_Atoms_UCell;
}

void BVS_Coordination_Numbers(BVS_Atom_List_Type& A) {
  const float factor = internal::bond_limit_factor(A.Tolerance);
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    float V = 0.0f, C = 0.0f;
    neighbour_sums<false>(A, i, factor, V, C, [](float, float, float) {});
    A.Atoms(i).free_vars[coordination_slot] = C;
  }
}

}  // namespace latx_bond_valence
