// Helpers shared by the sources of the bond-valence module: the per-atom
// values kept in atom records, signs, message texts, pair-table checks, and
// the sweep of a grid over the unit cell that hands each grid point the atom
// images within a cut-off sphere.
#ifndef LATX_BOND_VALENCE_INTERNAL_H
#define LATX_BOND_VALENCE_INTERNAL_H

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_bond_valence_tables.h"
#include "latx_module_error.h"
#include "latx_string_utilities.h"

namespace latx_bond_valence_internal {

using latx_atoms::Atom_List_Type;
using latx_atoms::Atom_Record_Type;
using latx_bond_valence::Cell_Type;
using latx_math_3d::vec3;

// ------------------------------------------------------ atom-record slots

inline int species_of(const Atom_Record_Type& a) { return a.aux_index[latx_bond_valence::species_slot]; }
inline float chemical_occupancy(const Atom_Record_Type& a) { return a.free_vars[latx_bond_valence::occupancy_slot]; }
inline float chemical_occupancy_std(const Atom_Record_Type& a) {
  return a.free_vars[latx_bond_valence::occupancy_std_slot];
}

// -1 for a charge below 0, +1 otherwise (a neutral atom counts as positive).
inline float sign_of(float charge) { return charge < 0.0f ? -1.0f : 1.0f; }

// x^18 by repeated products.
inline float power18(float x) {
  const float x2 = x * x;
  const float x4 = x2 * x2;
  const float x8 = x4 * x4;
  return x8 * x8 * x2;
}

// The factor 1 + t by which a bond may exceed the sum of the two radii, with
// t the tolerance as a fraction in single precision; a tolerance of 0.1
// percent or less stands for 20 percent.
inline float bond_limit_factor(float tolerance) {
  float t = tolerance * 0.01f;
  if (t <= 0.001f) t = 0.2f;
  return static_cast<float>(1.0 + static_cast<double>(t));
}

// ------------------------------------------------------------ messages

inline void fail(std::string_view text) {
  latx::raise_error(latx_bond_valence::err_bondval, latx_bond_valence::err_bondval_mess, text);
}

// The text of a source number, "Unknown" for one outside the list.
inline const std::string& reference_text(int n) {
  const auto& refs = latx_bond_valence::BVS_References;
  return refs(n >= refs.lbound(1) && n <= refs.ubound(1) ? n : 0);
}

// True when a pair table is allocated as N_Species x N_Species.
template <class T>
bool sized_for(const latx::barray2<T>& table, int n_species) {
  return table.allocated() && table.extent(1) == n_species && table.extent(2) == n_species &&
         table.lbound(1) == 1 && table.lbound(2) == 1;
}

// True when the (d0, B0) tables are set for the species of A; fails otherwise.
inline bool pair_tables_ready(const latx_bond_valence::BVS_Atom_List_Type& A) {
  using namespace latx_bond_valence;
  if (A.N_Species > 0 && sized_for(Pair_D0, A.N_Species) && sized_for(Pair_B0, A.N_Species) &&
      sized_for(Pair_Ref, A.N_Species))
    return true;
  fail(" The bond-valence parameter tables are not set for the species of the atom list");
  return false;
}

// The slot (1 to 14) of an anion key in Anion_Keys; 0 when the tables know no such anion.
inline int anion_slot(const std::string& key) {
  for (int s = 1; s <= latx_bond_valence_tables::num_anion_slots; ++s)
    if (latx_bond_valence::Anion_Keys(s) == key) return s;
  return 0;
}

// Key of species k blank-filled to four characters.
inline std::string species_key(const latx_bond_valence::BVS_Atom_List_Type& A, int k) {
  return latx_string_utilities::fit_width(A.Species(k), 4);
}

// The species a word of a user line names: the last species whose key equals
// the upper-cased first four characters of the word; 0 when none.
inline int species_named(const latx_bond_valence::BVS_Atom_List_Type& A, std::string_view word) {
  const std::string key = latx_string_utilities::fit_width(latx_string_utilities::u_case(word.substr(0, 4)), 4);
  int found = 0;
  for (int k = 1; k <= A.N_Species; ++k)
    if (species_key(A, k) == key) found = k;
  return found;
}

// ------------------------------------------------------------- grid sweep

// One image x_j + t of atom j of a list, in fractional coordinates.
struct atom_image {
  vec3<float> x;
  int atom;
};

// Points per block along an axis of length L divided into n: blocks about one
// angstrom wide, so that the images of a block reach little beyond the cut-off.
inline int block_points(int n, float length) {
  const double per_angstrom = static_cast<double>(n) / std::max(static_cast<double>(length), 1.0e-3);
  return std::clamp(static_cast<int>(per_angstrom), 1, std::max(n, 1));
}

// Cartesian length of a fractional vector.
inline double cartesian_length(const Cell_Type& cell, double u, double v, double w) {
  const auto& m = cell.Cr_Orth_cel;
  double s = 0.0;
  for (int r = 1; r <= 3; ++r) {
    const double c = m(r, 1) * u + m(r, 2) * v + m(r, 3) * w;
    s += c * c;
  }
  return std::sqrt(s);
}

// Calls visit(i1, i2, i3, p, images) for every point (i1, i2, i3) of the
// n1 x n2 x n3 grid over the cell, p = ((i1-1)/n1, (i2-1)/n2, (i3-1)/n3).
// images lists, atom by atom in list order and for each atom its lattice
// translations in ascending order (the first component slowest), every
// image x_j + t of an atom of the list that lies within cutoff of p, and some
// a little farther; visit tests the distance itself. The grid is swept in
// blocks, each with the images within the cut-off sphere of the block's
// centre widened by the block's half diagonal, so the work grows with the
// atoms within reach of a point rather than with all atoms of the cell.
template <class Visit>
void sweep_grid(const Atom_List_Type& atoms, const Cell_Type& cell, int n1, int n2, int n3, float cutoff,
                Visit&& visit) {
  const int b1 = block_points(n1, cell.lengths[0]);
  const int b2 = block_points(n2, cell.lengths[1]);
  const int b3 = block_points(n3, cell.lengths[2]);
  const double reach_cut = std::max(static_cast<double>(cutoff), 0.0);
  std::vector<atom_image> images;
  for (int s3 = 1; s3 <= n3; s3 += b3)
    for (int s2 = 1; s2 <= n2; s2 += b2)
      for (int s1 = 1; s1 <= n1; s1 += b1) {
        const int e1 = std::min(s1 + b1 - 1, n1), e2 = std::min(s2 + b2 - 1, n2), e3 = std::min(s3 + b3 - 1, n3);
        const double lo[3] = {double(s1 - 1) / n1, double(s2 - 1) / n2, double(s3 - 1) / n3};
        const double hi[3] = {double(e1 - 1) / n1, double(e2 - 1) / n2, double(e3 - 1) / n3};
        const double c[3] = {0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2])};
        const double h[3] = {0.5 * (hi[0] - lo[0]), 0.5 * (hi[1] - lo[1]), 0.5 * (hi[2] - lo[2])};
        double half_diagonal = 0.0;
        for (const double sv : {1.0, -1.0})
          for (const double sw : {1.0, -1.0})
            half_diagonal = std::max(half_diagonal, cartesian_length(cell, h[0], sv * h[1], sw * h[2]));
        const double reach = reach_cut + half_diagonal + 1.0e-3 * (1.0 + reach_cut);
        images.clear();
        for (int j = 1; j <= atoms.natoms; ++j) {
          const vec3<float>& x = atoms.atoms(j).x;
          int t_lo[3], t_hi[3];
          for (int k = 0; k < 3; ++k) {
            const double extent = reach * static_cast<double>(cell.rec_lengths[k]);
            t_lo[k] = static_cast<int>(std::ceil(c[k] - x[k] - extent));
            t_hi[k] = static_cast<int>(std::floor(c[k] - x[k] + extent));
          }
          for (int t1 = t_lo[0]; t1 <= t_hi[0]; ++t1)
            for (int t2 = t_lo[1]; t2 <= t_hi[1]; ++t2)
              for (int t3 = t_lo[2]; t3 <= t_hi[2]; ++t3) {
                const vec3<float> y{x[0] + static_cast<float>(t1), x[1] + static_cast<float>(t2),
                                    x[2] + static_cast<float>(t3)};
                if (cartesian_length(cell, y[0] - c[0], y[1] - c[1], y[2] - c[2]) <= reach)
                  images.push_back({y, j});
              }
        }
        const std::span<const atom_image> view(images);
        for (int i3 = s3; i3 <= e3; ++i3)
          for (int i2 = s2; i2 <= e2; ++i2)
            for (int i1 = s1; i1 <= e1; ++i1) {
              const vec3<float> p{static_cast<float>(i1 - 1) / static_cast<float>(n1),
                                  static_cast<float>(i2 - 1) / static_cast<float>(n2),
                                  static_cast<float>(i3 - 1) / static_cast<float>(n3)};
              visit(i1, i2, i3, p, view);
            }
      }
}

// --------------------------------------------------------- map set-up

// The test ion of a map and the structure around it.
struct map_setup {
  std::string key;             // species key of the test ion, four characters
  int iP = 0;                  // its species number
  float qP = 0.0f;             // its charge
  float sP = 1.0f;             // the sign of its charge
  float rP = 0.0f;             // its radius
  Atom_List_Type copy;         // the atoms, those of the test species inactive
  Atom_List_Type expanded;     // every image in the conventional cell of the active atoms
};

// Marks the test-ion atoms, expands the others to the cell and checks their
// species. False with nothing done for an empty list or grid, false with the
// error state set when the test species or an atom's species is unknown.
bool prepare_map(const latx_bond_valence::BVS_Atom_List_Type& A,
                 const latx_bond_valence::Space_Group_Type& SpG, int n1, int n2, int n3, std::string_view point,
                 map_setup& s);

// The volume of the cell from its lengths and angles.
float cell_volume(const Cell_Type& cell);

// The head of a map file shared by both maps: the cell, group and cut-off lines.
void write_map_head(int unit, const Cell_Type& cell, const latx_bond_valence::Space_Group_Type& SpG,
                    float cutoff);
// The grid lines of a map file: the comment line and the GRID line.
void write_grid_lines(int unit, int n1, int n2, int n3);
// "DENSITY_MAP" and every value of the grid, ten to a line.
void write_density_block(int unit, const latx::barray3<float>& grid);
// Writes the grid file stem + suffix + ".pgrid"; a failure there raises the error state too.
void write_grid_file(const latx::barray3<float>& grid, const Cell_Type& cell, std::string_view title,
                     const std::string& file_stem);
// Opens a text file for writing on unit (a free unit when unit is in use or
// negative); the unit, or -1 with the error state raised.
int open_map_file(int unit, const std::string& name);

}  // namespace latx_bond_valence_internal

#endif  // LATX_BOND_VALENCE_INTERNAL_H
