// Whole atom lists: expansion into every symmetry image, conversions to and
// from a cell atom set, equivalent isotropic U.
#include <algorithm>
#include <new>
#include <vector>

#include "latx_atoms.h"
#include "latx_crystal_search_internal.h"

namespace latx_atoms {

namespace {

using latx_crystallographic_symmetry::applyso;
using latx_crystallographic_symmetry::Space_Group_Type;
namespace search = latx_crystal_search_internal;

// The operators tried: all of them in the conventional cell, otherwise the
// reduced set with its inversion partners (centre at the origin or not).
int operators_tried(const Space_Group_Type& spg, bool conven) {
  return conven ? spg.Multiplicity : search::operators_without_centring(spg);
}

// Position of y in the list, from 0; -1 when it is not there.
int listed_at(const std::vector<vec3<float>>& positions, const vec3<float>& y) {
  for (std::size_t k = 0; k < positions.size(); ++k)
    if (latx_math_general::equal_vector_r(positions[k], y, 3)) return static_cast<int>(k);
  return -1;
}

// Appends the images of one atom to made; the first keeps the atom's label.
void expand_atom(const Space_Group_Type& spg, int n_ops, const Atom_Record_Type& atom,
                 std::vector<Atom_Record_Type>& made) {
  const std::size_t first = made.size();
  std::vector<vec3<float>> positions{search::modulo_lat(atom.x)};
  made.push_back(atom);
  made.back().x = positions.front();
  for (int j = 2; j <= n_ops; ++j) {
    const vec3<float> y = search::modulo_lat(applyso(spg.SymOp(j), positions.front()));
    if (const int k = listed_at(positions, y); k >= 0) {
      made[first + static_cast<std::size_t>(k)].occ += atom.occ;
      continue;
    }
    positions.push_back(y);
    Atom_Record_Type image = atom;
    image.label = search::position_label(atom.label, std::to_string(positions.size()));
    image.x = y;
    image.active = true;
    image.site_mult = 1;
    made.push_back(image);
  }
}

}  // namespace

void Expand_Atom_List_To_Cell(const Space_Group_Type& spg, const Atom_List_Type& source, Atom_List_Type& result,
                              bool conven) {
  const int n_ops = operators_tried(spg, conven);
  std::vector<Atom_Record_Type> made;
  try {
    made.reserve(static_cast<std::size_t>(std::max(source.natoms, 0)) * static_cast<std::size_t>(std::max(n_ops, 1)));
    for (int i = 1; i <= source.natoms; ++i)
      if (source.atoms(i).active) expand_atom(spg, n_ops, source.atoms(i), made);
  } catch (const std::bad_alloc&) {
    Allocate_Atom_List(0, result);
    return;
  }
  bool failed = false;
  Allocate_Atom_List(static_cast<int>(made.size()), result, &failed);
  if (failed) return;
  for (int k = 1; k <= result.natoms; ++k) result.atoms(k) = made[static_cast<std::size_t>(k - 1)];
}

void Cell_Set_To_Atom_List(const Cell_Atom_Set_Type& set, Atom_List_Type& list) {
  list.natoms = set.num_atoms;
  for (int i = 1; i <= set.num_atoms; ++i) {
    Atom_Record_Type& atom = list.atoms(i);
    atom.label = search::fit_width(set.labels(i), 20);
    atom.chem_symbol = search::fit_width(set.labels(i), 2);
    atom.x = search::column(set.coords, i);
    atom.occ = 1.0f;
    atom.biso = 0.0f;
    atom.site_mult = 1;
    atom.species_number = 0;
    for (int v = 1; v <= 10; ++v) atom.free_vars[v - 1] = set.free_vars(v, i);
    atom.charge = set.charges(i);
    atom.moment = set.moments(i);
  }
}

void Atom_List_To_Cell_Set(const Atom_List_Type& list, Cell_Atom_Set_Type& set) {
  set.num_atoms = list.natoms;
  for (int i = 1; i <= list.natoms; ++i) {
    const Atom_Record_Type& atom = list.atoms(i);
    set.labels(i) = atom.label;
    search::set_column(set.coords, i, atom.x);
    for (int v = 1; v <= 10; ++v) set.free_vars(v, i) = atom.free_vars[v - 1];
  }
}

void Set_Atom_List_Ueq(const latx_crystal_metrics::Cell_Type& cell, Atom_List_Type& list) {
  for (int i = 1; i <= list.natoms; ++i) list.atoms(i).u_eq = latx_crystal_metrics::u_equiv(cell, list.atoms(i).u);
}

}  // namespace latx_atoms
