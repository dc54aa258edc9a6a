// The common factor of the occupancies of a structure, from its fullest site.
#include <cmath>
#include <vector>

#include "latx_atoms.h"

namespace latx_atoms {

namespace {

// Atoms share a position when the absolute differences of their fractional
// coordinates sum to less than this.
constexpr float same_position = 0.001f;

bool at_one_position(const vec3<float>& a, const vec3<float>& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < same_position;
}

}  // namespace

// Each atom's site sums the atoms within the tolerance of it, itself
// included; the relation is symmetric, so the largest sum does not depend on
// the order of the atoms. The first atom of that largest sum in list order
// names the site (its companions with it).
Occupancy_Factor Fullest_Site_Factor(std::span<const Site_Occupancy> atoms, int general, bool positions) {
  Occupancy_Factor factor;
  if (general < 1) return factor;
  const std::size_t n = atoms.size();
  const auto one_site = [&](std::size_t i, std::size_t j) {
    return positions ? at_one_position(atoms[i].x, atoms[j].x) : i == j;
  };
  std::vector<float> own(n, 0.0f);
  std::vector<bool> taken(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    taken[i] = atoms[i].mult > 0 && !std::isnan(atoms[i].occ);
    if (taken[i]) own[i] = Site_Chemical_Occupancy(atoms[i].occ, atoms[i].mult, general);
  }
  float fullest = 0.0f;
  std::size_t first = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (!taken[i]) continue;
    float sum = 0.0f;
    for (std::size_t j = 0; j < n; ++j)
      if (taken[j] && one_site(i, j)) sum += own[j];
    if (sum > fullest) {
      fullest = sum;
      first = i;
    }
  }
  if (first == n) return factor;
  factor.Q = fullest;
  for (std::size_t j = 0; j < n; ++j)
    if (taken[j] && one_site(first, j)) factor.site.push_back(static_cast<int>(j) + 1);
  return factor;
}

Occupancy_Factor Fullest_Site_Factor(const Atom_List_Type& atoms, int general) {
  std::vector<Site_Occupancy> sites;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    sites.push_back({a.x, a.occ, a.site_mult});
  }
  return Fullest_Site_Factor(sites, general);
}

}  // namespace latx_atoms
