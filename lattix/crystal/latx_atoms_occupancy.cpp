// The common factor of the occupancies of a structure, from its fullest site.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "latx_atoms.h"

namespace latx_atoms {

namespace {

// Atoms share a position when the absolute differences of their fractional
// coordinates sum to less than this.
constexpr float same_position = 0.001f;

// A value of fewer decimals than this is taken as exact (0.5, 0.25, 1): only
// a value typed to three decimals or more stands for a fraction it rounds
// (1/6 as 0.16667, 1/48 as 0.02083).
constexpr int rounded_decimals = 3;

// The most decimals a value is looked at with: those that a real of single
// precision can hold.
constexpr int most_decimals = 9;

// How far, in units of the last place of a real, the readers of the files
// may put a value from the real nearest to its decimals: a number summed
// digit by digit in single precision, as the CFL readers read theirs, lies
// up to two units from it (0.1667 one real below it).
constexpr double reading_error = 4.0;

bool at_one_position(const vec3<float>& a, const vec3<float>& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < same_position;
}

// A site as the factor weighs it, in units of half the finest decimal of
// the occupancies: its sum of Occ M/m, and the half-width of the range of
// sums that its occupancies, as typed, are the rounding of.
struct Site_Sum {
  double sum = 0.0;
  double half_width = 0.0;
};

}  // namespace

int Typed_Decimals(float x) {
  if (!std::isfinite(x)) return -1;
  const double value = static_cast<double>(x);
  const double last_place =
      static_cast<double>(std::nextafter(std::fabs(x), std::numeric_limits<float>::infinity())) - std::fabs(value);
  double power = 1.0;
  for (int d = 0; d <= most_decimals; ++d, power *= 10.0) {
    const double units = std::round(value * power);
    if (std::fabs(units) > 1.0e15) return -1;
    if (std::fabs(units / power - value) <= reading_error * last_place) return d;
  }
  return -1;
}

// Each atom's site sums the atoms within the tolerance of it, itself
// included; the relation is symmetric, so the sums do not depend on the
// order of the atoms.
//
// An occupancy typed to d decimals (three or more) is the rounding of a value
// within half a unit of its last decimal, so that a site sum lies within the
// sum of those halves, each times M/m: F 0.16667 on a site of m/M = 1/6 is a
// full site of 1.00002 +- 0.00003. The fullest site may be full at any value
// from the largest lower end of those ranges (lo) up; the sites whose ranges
// reach lo are as full as it within the precision of their occupancies, and
// all of them are taken as full. The factor is their common value: that of
// the exact ones among them (values of fewer decimals), all equal to lo, or
// else the mean of their sums weighted by the inverse square of their
// half-widths, kept within every one of their ranges. Without such ranges
// (every value exact, or one too fine for a real's decimals) it is the
// largest sum. The first atom in list order of the most precise of the full
// sites names the site, its companions with it.
//
// A factor that is the sum of full sites is their sum as the reals of the
// occupancies add up, and an atom of a site of that sum has Occ M/m / Q: the
// factor and the occupancies of a structure whose full sites are exact are
// those of the largest sum to the last bit.
Occupancy_Factor Fullest_Site_Factor(std::span<const Site_Occupancy> atoms, int general, bool positions) {
  Occupancy_Factor factor;
  const std::size_t n = atoms.size();
  // Occ M/m as a real, and over the factor for every atom
  std::vector<float> chemical(n);
  for (std::size_t j = 0; j < n; ++j)
    chemical[j] = Site_Chemical_Occupancy(atoms[j].occ, atoms[j].mult, std::max(general, 1));
  const auto on_the_factor = [&] {
    factor.chemical.resize(n);
    for (std::size_t j = 0; j < n; ++j) factor.chemical[j] = chemical[j] / factor.Q;
    return factor;
  };
  if (general < 1) return on_the_factor();
  const auto one_site = [&](std::size_t i, std::size_t j) {
    return positions ? at_one_position(atoms[i].x, atoms[j].x) : i == j;
  };
  std::vector<bool> taken(n, false);
  std::vector<int> decimals(n, 0);
  int finest = 0;
  bool typed = true;
  for (std::size_t i = 0; i < n; ++i) {
    taken[i] = atoms[i].mult > 0 && !std::isnan(atoms[i].occ);
    if (!taken[i]) continue;
    decimals[i] = Typed_Decimals(atoms[i].occ);
    typed = typed && decimals[i] >= 0;
    finest = std::max(finest, decimals[i]);
  }
  // Each atom's Occ M/m and half-width in units of half the finest decimal:
  // whole numbers for typed values, so that equal sums compare equal.
  const double unit = 2.0 * (typed ? std::pow(10.0, finest) : 1.0);
  std::vector<Site_Sum> own(n);
  for (std::size_t j = 0; j < n; ++j) {
    if (!taken[j]) continue;
    const double M_over_m = static_cast<double>(general) / static_cast<double>(atoms[j].mult);
    const double occ = static_cast<double>(atoms[j].occ) * unit / 2.0;
    own[j].sum = 2.0 * (typed ? std::round(occ) : occ) * M_over_m;
    if (typed && decimals[j] >= rounded_decimals) own[j].half_width = std::pow(10.0, finest - decimals[j]) * M_over_m;
  }
  std::vector<Site_Sum> sums(n);
  std::vector<float> real_sums(n, 0.0f);
  double lo = -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    if (!taken[i]) continue;
    for (std::size_t j = 0; j < n; ++j)
      if (taken[j] && one_site(i, j)) {
        sums[i].sum += own[j].sum;
        sums[i].half_width += own[j].half_width;
        real_sums[i] += chemical[j];
      }
    if (sums[i].sum > 0.0) lo = std::max(lo, sums[i].sum - sums[i].half_width);
  }
  if (lo == -std::numeric_limits<double>::infinity()) return on_the_factor();  // no site holds a positive occupancy
  // the full sites, the range they share and their common value
  std::vector<bool> full(n, false);
  double hi = std::numeric_limits<double>::infinity(), weights = 0.0, weighted = 0.0;
  bool exact = false, one_value = true;
  std::size_t named = n, first = n;
  for (std::size_t i = 0; i < n; ++i) {
    const Site_Sum& s = sums[i];
    full[i] = taken[i] && s.sum > 0.0 && s.sum + s.half_width >= lo;
    if (!full[i]) continue;
    hi = std::min(hi, s.sum + s.half_width);
    if (s.half_width > 0.0) {
      weights += 1.0 / (s.half_width * s.half_width);
      weighted += s.sum / (s.half_width * s.half_width);
    } else {
      exact = true;
    }
    if (named == n || s.half_width < sums[named].half_width) named = i;
    if (first == n) first = i;
    one_value = one_value && s.sum == sums[first].sum;
  }
  const double common = exact ? lo : one_value ? sums[first].sum : std::clamp(weighted / weights, lo, hi);
  factor.full_at_one = lo <= unit && unit <= hi;
  // the largest real sum of the full sites of that value, or the value itself
  bool summed = false;
  for (std::size_t i = 0; i < n; ++i)
    if (full[i] && sums[i].sum == common && (!summed || real_sums[i] > factor.Q)) {
      factor.Q = real_sums[i];
      summed = true;
    }
  if (!summed) factor.Q = static_cast<float>(common / unit);
  for (std::size_t j = 0; j < n; ++j)
    if (taken[j] && one_site(named, j)) factor.site.push_back(static_cast<int>(j) + 1);
  // the atoms of a full site of another sum hold one full site between them
  on_the_factor();
  for (std::size_t j = 0; j < n; ++j)
    if (full[j] && real_sums[j] != factor.Q) {
      factor.chemical[j] = static_cast<float>(own[j].sum / sums[j].sum);
      factor.filled.push_back(static_cast<int>(j) + 1);
    }
  return factor;
}

namespace {

std::vector<Site_Occupancy> sites_of(const Atom_List_Type& atoms) {
  std::vector<Site_Occupancy> sites;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Atom_Record_Type& a = atoms.atoms(i);
    sites.push_back({a.x, a.occ, a.site_mult});
  }
  return sites;
}

// A factor that differs from 1 beyond the noise of a refinement.
constexpr double factor_noise = 0.01;

}  // namespace

Occupancy_Factor Fullest_Site_Factor(const Atom_List_Type& atoms, int general) {
  return Fullest_Site_Factor(sites_of(atoms), general);
}

Occupancy_Factor Written_Occupancy_Factor(std::span<const Site_Occupancy> atoms, int general, bool positions) {
  Occupancy_Factor factor = Fullest_Site_Factor(atoms, general, positions);
  if (factor.full_at_one || factor.Q > 1.0 + factor_noise || !std::isfinite(factor.Q)) return factor;
  Occupancy_Factor given;
  for (const Site_Occupancy& a : atoms)
    given.chemical.push_back(Site_Chemical_Occupancy(a.occ, a.mult, std::max(general, 1)));
  return given;
}

Occupancy_Factor Written_Occupancy_Factor(const Atom_List_Type& atoms, int general) {
  return Written_Occupancy_Factor(sites_of(atoms), general);
}

}  // namespace latx_atoms
