// The bond-valence sum map of a test ion over the unit cell: the valence the
// ion would receive at each grid point from the ions of the other sign, with
// the favourable positions for inserting it, or the region open to its
// mobility and the volume of that region.
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_bond_valence_internal.h"
#include "latx_geometry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_bond_valence {

namespace {

namespace lsu = latx_string_utilities;
using namespace latx_bond_valence_internal;
using runtime_io::write_formatted;
using runtime_units::write_line;

// The unit of the map file, unless the caller holds it open.
constexpr int map_unit = 63;
// Largest |V - v| of a favourable position.
constexpr float favourable_window = 0.15f;
// Points closer than this (angstrom) stand for one favourable position.
constexpr float same_position = 0.8f;

// The factors of one atom of the expanded list in the sum of the test ion.
struct bvs_term {
  bool like = false;    // same sign as the test ion: repulsion, else bond valence
  float occ = 0.0f;     // chemical occupancy
  float d0 = 0.0f;
  float b0 = 0.37f;
  float contact = 0.0f; // 0.99 (rP + r_j)
};

// A favourable position: where it is, its sum and the sum's deviation from the valence.
struct favourable_position {
  vec3<float> x{};
  float valence = 0.0f;
  float deviation = 0.0f;
};

// The valence of the test ion: the number after the first "+" of its key, or
// after the first "-" when there is none, as a magnitude.
float test_valence(const std::string& key) {
  std::size_t k = key.find('+');
  if (k == std::string::npos) k = key.find('-');
  float v = 0.0f;
  if (k != std::string::npos) runtime_format::read_list(key.substr(k + 1), v);
  return v;
}

std::vector<bvs_term> bvs_terms(const BVS_Atom_List_Type& A, const map_setup& s) {
  std::vector<bvs_term> terms(static_cast<std::size_t>(s.expanded.natoms));
  for (int j = 1; j <= s.expanded.natoms; ++j) {
    const Atom_Record_Type& atom = s.expanded.atoms(j);
    const int sj = species_of(atom);
    bvs_term& t = terms[j - 1];
    t.like = sign_of(atom.charge) == s.sP;
    t.occ = chemical_occupancy(atom);
    t.d0 = Pair_D0(s.iP, sj);
    t.b0 = Pair_B0(s.iP, sj);
    t.contact = 0.99f * (s.rP + A.Radius(sj));
  }
  return terms;
}

// The sum V and the repulsion R of every grid point.
void sum_grids(const map_setup& s, const Cell_Type& Cell, float cutoff, const std::vector<bvs_term>& terms,
               latx::barray3<float>& sums, latx::barray3<float>& repulsion) {
  const bool with_repulsion = repulsion.allocated();
  sweep_grid(s.expanded, Cell, sums.extent(1), sums.extent(2), sums.extent(3), cutoff,
             [&](int i1, int i2, int i3, const vec3<float>& p, std::span<const atom_image> images) {
               float v = 0.0f, r = 0.0f;
               for (const atom_image& image : images) {
                 const float d = std::max(latx_geometry::Distance_Fractional(p, image.x, Cell), 1.0e-4f);
                 if (d > cutoff) continue;
                 const bvs_term& t = terms[static_cast<std::size_t>(image.atom - 1)];
                 if (t.like)
                   r += power18(t.contact / d);
                 else
                   v += t.occ * std::exp((t.d0 - d) / t.b0);
               }
               sums(i1, i2, i3) = v;
               if (with_repulsion) repulsion(i1, i2, i3) = r;
             });
}

// Gathers the favourable positions in grid order, at most capacity of them:
// a candidate within same_position of a stored one replaces it when closer
// to the valence, else it is added while there is room.
std::vector<favourable_position> favourable_positions(const latx::barray3<float>& sums, float valence,
                                                      const Cell_Type& Cell) {
  const int n1 = sums.extent(1), n2 = sums.extent(2), n3 = sums.extent(3);
  const std::size_t capacity = static_cast<std::size_t>(n1);
  std::vector<favourable_position> store;
  store.reserve(capacity);
  for (int i3 = 1; i3 <= n3; ++i3)
    for (int i2 = 1; i2 <= n2; ++i2)
      for (int i1 = 1; i1 <= n1; ++i1) {
        const float v = sums(i1, i2, i3);
        const float dev = std::abs(v - valence);
        if (!(dev < favourable_window) || store.size() >= capacity) continue;
        const vec3<float> p{static_cast<float>(i1 - 1) / static_cast<float>(n1),
                            static_cast<float>(i2 - 1) / static_cast<float>(n2),
                            static_cast<float>(i3 - 1) / static_cast<float>(n3)};
        const auto near = std::find_if(store.begin(), store.end(), [&](const favourable_position& f) {
          return latx_geometry::Distance_Fractional(f.x, p, Cell) < same_position;
        });
        if (near == store.end())
          store.push_back({p, v, dev});
        else if (near->deviation > dev)
          *near = {p, v, dev};
      }
  return store;
}

// Keeps the sum only where it lies within delta of the valence and no ion of
// the same sign comes too close; the number of such points.
int mobility_region(latx::barray3<float>& sums, const latx::barray3<float>& repulsion, float valence, float delta) {
  int counted = 0;
  for (std::size_t k = 0; k < sums.size(); ++k) {
    float& v = sums.data()[k];
    if (std::abs(v - valence) <= delta && repulsion.data()[k] <= 0.01f)
      ++counted;
    else
      v = 0.0f;
  }
  return counted;
}

void write_bvs_map_file(const BVS_Atom_List_Type& A, const Space_Group_Type& SpG, const Cell_Type& Cell,
                        const std::string& stem, const std::string& key, float cutoff,
                        const latx::barray3<float>& sums, const std::vector<favourable_position>* positions,
                        const std::vector<int>& order, std::optional<float> delta, const float* volume) {
  const int unit = open_map_file(map_unit, stem + ".map");
  if (unit < 0) return;
  write_line(unit, "BVS Map Calculations using Nexdist Program");
  write_line(unit, "BVS Map for species " + lsu::trim(key));
  write_map_head(unit, Cell, SpG, cutoff);
  write_formatted(unit, "(/,a,/,a,/)",
                  " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
                  "   (data read from internal table or provided by the user)");
  for (int c = 1; c <= A.N_cations; ++c)
    for (int a = 1; a <= A.N_anions; ++a) {
      const int t = A.N_cations + a;
      write_formatted(unit, "(2(a,i3,a,a4),2(a,f6.3),a)", "   Type", c, ": ", A.Species(c), " with type", t, ": ",
                      A.Species(t), " d0=", Pair_D0(c, t), "    B0=", Pair_B0(c, t),
                      "   => Reference: " + lsu::trim(reference_text(Pair_Ref(c, t))));
      write_formatted(unit, "(2(a,a,a,f6.3,a),/)", "   Cation (Eff. radius): ", A.Species(c), "(", A.Radius(c),
                      ")   ", "   Anion  (Eff. radius): ", A.Species(t), "(", A.Radius(t), ")");
    }
  write_line(unit, "! List ot atoms  ");
  for (int i = 1; i <= A.Num_Atoms; ++i) {
    const Atom_Record_Type& atom = A.Atoms(i);
    write_formatted(unit, "(a,t20,5f12.5)", "Atom " + lsu::trim(atom.label) + "  " + atom.scat_symbol, atom.x,
                    atom.biso, atom.occ);
  }
  if (positions) {
    write_line(unit, "! List ot favourable positions for inserting the species " + lsu::trim(key));
    for (std::size_t i = 0; i < order.size(); ++i) {
      const favourable_position& f = (*positions)[static_cast<std::size_t>(order[i] - 1)];
      write_formatted(unit, "(a,i4,a,3f10.5,a,f8.3)", "#", static_cast<int>(i + 1), "  Position: (", f.x,
                      ")  Valence: ", f.valence);
    }
  } else if (delta && volume) {
    write_formatted(unit, "(/,a,f10.4,a)", "Value of delta for volumen calculation:", *delta, " eV");
    write_formatted(unit, "(a,f10.4,a)", "Available volume for ion mobility in the unit cell:", *volume,
                    " angstroms^3");
    write_formatted(unit, "(a,f10.4,a)", "Volume  fraction for ion mobility in the unit cell:",
                    100.0f * *volume / Cell.volume, "%");
  }
  write_grid_lines(unit, sums.extent(1), sums.extent(2), sums.extent(3));
  write_density_block(unit, sums);
  runtime_units::close(unit);
}

}  // namespace

void Make_BVS_Map(const BVS_Atom_List_Type& A, const Space_Group_Type& SpG, const Cell_Type& Cell,
                  std::string_view stem, int ndimx, int ndimy, int ndimz, std::string_view point, float cutoff,
                  std::optional<float> delta, float* volume) {
  map_setup s;
  if (!prepare_map(A, SpG, ndimx, ndimy, ndimz, point, s) || !pair_tables_ready(A)) return;
  latx_atoms::Deallocate_Atom_List(s.copy);
  const std::vector<bvs_term> terms = bvs_terms(A, s);

  latx::barray3<float> sums, repulsion;
  try {
    sums.allocate(latx::bounds{1, ndimx}, latx::bounds{1, ndimy}, latx::bounds{1, ndimz});
    if (delta) repulsion.allocate(latx::bounds{1, ndimx}, latx::bounds{1, ndimy}, latx::bounds{1, ndimz});
  } catch (const std::bad_alloc&) {
    fail(" Not enough memory for the map grid");
    return;
  }
  const float valence = test_valence(s.key);
  sum_grids(s, Cell, cutoff, terms, sums, repulsion);

  std::vector<favourable_position> positions;
  std::vector<int> order;
  if (!delta) {
    positions = favourable_positions(sums, valence, Cell);
    std::vector<float> deviations;
    for (const favourable_position& f : positions) deviations.push_back(f.deviation);
    order.assign(positions.size(), 0);
    latx_math_general::sort_r(deviations, static_cast<int>(deviations.size()), order);
  } else {
    const int counted = mobility_region(sums, repulsion, valence, *delta);
    if (volume) *volume = static_cast<float>(counted) * cell_volume(Cell) / static_cast<float>(sums.size());
  }
  const std::string file_stem = lsu::trim(stem);
  write_bvs_map_file(A, SpG, Cell, file_stem, s.key, cutoff, sums, delta ? nullptr : &positions, order, delta,
                     volume);
  write_grid_file(sums, Cell, "Bond Valence Map", file_stem + "_bvs");
}

}  // namespace latx_bond_valence
