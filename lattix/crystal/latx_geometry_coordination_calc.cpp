// Silent coordination calculations: the coordination record filled for all
// atoms, or brought up to date after one atom moved.
#include <span>
#include <vector>

#include "latx_crystal_search_internal.h"
#include "latx_numeric_cast.h"
#include "latx_geometry.h"
#include "latx_module_error.h"

namespace latx_geometry {

namespace {

using latx_atoms::Atom_List_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
namespace search = latx_crystal_search_internal;

// The box of the search: every translation that brings an image within
// reach of the central atom is walked, so that atoms and images outside the
// cell (the images are not reduced) lose no neighbour. The half widths
// trunc(dmax / a_l) + 1 bound only the walk for coordinates that are not
// moderate numbers.
search::search_box coordination_box(const Cell_Type& cell, float dmax) {
  auto half_width = [dmax](float a) { return latx::saturated_int(dmax / a) + 1; };
  search::search_box box = search::make_box(
      cell, dmax, {half_width(cell.lengths[0]), half_width(cell.lengths[1]), half_width(cell.lengths[2])});
  box.unbounded = true;
  return box;
}

// Rewrites the neighbour list of atom i from slot 1, under all operators of the
// group; translations are stored only when asked. A list that would overflow
// the record keeps its first Max_Neighbours entries and raises the error state.
void search_neighbours(int i, const search::search_box& box, search::image_grid& grid, const Atom_List_Type& atoms,
                       bool store_translations) {
  Coordination_Info_Type& ci = Coordination_Info;
  const vec3<float> x0 = atoms.atoms(i).x;
  const std::vector<vec3<float>> centring = search::no_centring();
  int c = 0;
  grid.for_each_partner(x0, [&](int k, std::span<const search::partner_image> images) {
    return search::search_partner(box, x0, images, centring, [&](const search::found_neighbour& f) {
      if (c == ci.Max_Neighbours) {
        latx::raise_error(geom_error_flag, geom_error_message, " => Too many distances around atom: " +
                                                               search::first_chars(atoms.atoms(i).label, 5));
        return false;
      }
      ++c;
      ci.Neighbour_Distance(c, i) = f.d;
      ci.Neighbour_Index(c, i) = k;
      ci.Neighbour_Symop(c, i) = f.op;
      if (store_translations)
        for (int l = 1; l <= 3; ++l) ci.Neighbour_Translation(l, c, i) = f.t[l - 1];
      return true;
    });
  });
  ci.Neighbour_Count(i) = c;
}

// Marks every atom of the neighbour list of atom n.
void mark_neighbours(int n, std::vector<bool>& mark) {
  const Coordination_Info_Type& ci = Coordination_Info;
  for (int a = 1; a <= ci.Neighbour_Count(n); ++a) mark[static_cast<std::size_t>(ci.Neighbour_Index(a, n))] = true;
}

}  // namespace

void Calc_Coordination_All(int, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                           const Atom_List_Type& atoms) {
  const search::search_box box = coordination_box(cell, dmax);
  const auto images = search::images_of_atoms(spg, spg.Multiplicity, atoms);
  search::image_grid grid(box, images, search::no_centring());
  for (int i = 1; i <= atoms.natoms; ++i) search_neighbours(i, box, grid, atoms, true);
}

void Calc_Coordination_Atom(int n, int, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                            const Atom_List_Type& atoms) {
  const std::size_t size = static_cast<std::size_t>(atoms.natoms) + 1;
  std::vector<bool> old_mark(size, false), new_mark(size, false);
  old_mark[static_cast<std::size_t>(n)] = true;
  mark_neighbours(n, old_mark);
  const search::search_box box = coordination_box(cell, dmax);
  const auto images = search::images_of_atoms(spg, spg.Multiplicity, atoms);
  search::image_grid grid(box, images, search::no_centring());
  search_neighbours(n, box, grid, atoms, false);
  old_mark[static_cast<std::size_t>(n)] = false;
  mark_neighbours(n, new_mark);
  for (int k = 1; k <= atoms.natoms; ++k)
    if (old_mark[static_cast<std::size_t>(k)] || new_mark[static_cast<std::size_t>(k)])
      search_neighbours(k, box, grid, atoms, false);
}

}  // namespace latx_geometry
