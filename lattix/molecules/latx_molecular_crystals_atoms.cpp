// Molecules and molecular crystals expanded into atom lists.
#include <string>

#include "latx_atomic_tables.h"
#include "latx_molecular_crystals.h"
#include "latx_molecular_crystals_internal.h"
#include "latx_string_utilities.h"

namespace latx_molecular_crystals {

namespace in = internal;
namespace lsu = latx_string_utilities;

namespace {

// How a conversion between two coordinate types takes the cell.
enum class Cell_Use { none, needed, optional };

// Converts the copy w to the target letter; false when the conversion failed.
bool convert_to(Molecule_Type& w, char target, const std::optional<Cell_Type>& cell) {
  const char source = in::letter(w.Coordinates_Type);
  const auto known = [](char t) { return t == 'C' || t == 'F' || t == 'S' || t == 'Z'; };
  // A letter outside C, F, S and Z on either side counts as success and leaves the copy as it is,
  // so the caller then lists the coordinates in their source type.
  if (source == target || !known(source) || !known(target)) return true;
  const bool from_f = source == 'F', to_f = target == 'F';
  // 'F' to 'S' gives needed, 'S' to 'Z' gives optional and 'Z' to 'C' gives none. The test that
  // follows has to come before the switch, whose branches to and from 'F' dereference the cell
  // without asking.
  const Cell_Use use = (from_f || to_f) ? Cell_Use::needed : (target == 'Z' ? Cell_Use::optional : Cell_Use::none);
  if (use == Cell_Use::needed && !cell) {
    in::fail("You need the Cell_Type on this routine");
    return false;
  }
  // The source letter was read before the switch, so at most one branch runs even though a
  // conversion changes w.Coordinates_Type.
  switch (target) {
    case 'C':
      if (source == 'F') Fractional_to_Cartesian(w, *cell);
      if (source == 'S') Spherical_to_Cartesian(w);
      if (source == 'Z') Zmatrix_to_Cartesian(w);
      break;
    case 'F':
      if (source == 'C') Cartesian_to_Fractional(w, *cell);
      if (source == 'S') Spherical_to_Fractional(w, *cell);
      if (source == 'Z') Zmatrix_to_Fractional(w, *cell);
      break;
    case 'S':
      if (source == 'C') Cartesian_to_Spherical(w);
      if (source == 'F') Fractional_to_Spherical(w, *cell);
      if (source == 'Z') Zmatrix_to_Spherical(w);
      break;
    case 'Z':
      if (source == 'C') Cartesian_to_Zmatrix(w, nullptr, cell);
      if (source == 'F') Fractional_to_Zmatrix(w, *cell);
      if (source == 'S') Spherical_to_ZMatrix(w, nullptr, cell);
      break;
  }
  // The conversions return nothing; the module's error flag is the one sign of failure.
  return !Err_Molecule;
}

// The atom record of atom i of a molecule.
void fill_atom(const Molecule_Type& m, int i, Atom_Record_Type& a) {
  a.label = lsu::fit_width(m.Atom_Label(i), 20);
  a.scat_symbol = lsu::fit_width(m.Atom_Type(i), 4);
  latx_atomic_tables::Get_Chemical_Symbol(a.scat_symbol, a.chem_symbol);
  a.active = true;
  a.species_number = m.Atom_Z(i);
  a.site_mult = 1;
  // The molecule's arrays count from 1 as (component, atom), while the record's arrays count from
  // 0.
  for (int k = 1; k <= 3; ++k) {
    a.x[k - 1] = m.Coord(k, i);
    a.x_mult[k - 1] = m.Coord_Mult(k, i);
    a.x_code[k - 1] = m.Coord_Param(k, i);
  }
  a.occ = m.Occ(i);
  a.occ_mult = m.Occ_Mult(i);
  a.occ_code = m.Occ_Param(i);
  a.biso = m.Biso(i);
  a.biso_mult = m.Biso_Mult(i);
  a.biso_code = m.Biso_Param(i);
  a.u_kind = "none";
  a.thermal_kind = "isotr";
}

}  // namespace

void Molecule_To_Atom_List(const Molecule_Type& Molecule, Atom_List_Type& Atom_List,
                           std::optional<std::string_view> Target_Type, const std::optional<Cell_Type>& Cell) {
  Atom_List = Atom_List_Type{};
  const int n = Molecule.N_Atoms;
  if (n <= 0) return;
  char target = 'F';
  if (Target_Type) target = lsu::fit_width(lsu::adjustl(*Target_Type), 1)[0];
  // N_Atoms alone is no proof of storage: fill_atom indexes the arrays up to n, so they must hold
  // that many atoms.
  if (in::atoms_held(Molecule) < n)
    return in::fail("Error in Molecule_To_Atom_List: the atom arrays hold fewer atoms than N_Atoms");
  // The conversions overwrite their argument, so they get a copy and the caller's molecule stays
  // as it was. When one fails, the list is returned empty.
  Molecule_Type w = Molecule;
  if (!convert_to(w, target, Cell)) return;
  latx_atoms::Allocate_Atom_List(n, Atom_List);
  if (Atom_List.natoms != n) return;
  for (int i = 1; i <= n; ++i) fill_atom(w, i, Atom_List.atoms(i));
}

void Molecular_Crystal_To_Atom_List(const Molecular_Crystal_Type& Mol_Crystal, Atom_List_Type& Atom_List) {
  Atom_List = Atom_List_Type{};
  // Negative counts are taken as zero, so they neither shrink the total nor pass the extent test
  // by accident.
  const int n_free = std::max(Mol_Crystal.N_Free, 0), n_mol = std::max(Mol_Crystal.N_Mol, 0);
  if (Mol_Crystal.Free_Atoms.extent(1) < n_free || Mol_Crystal.Molecules.extent(1) < n_mol)
    return in::fail("Error in Molecular_Crystal_To_Atom_List: fewer free atoms or molecules than the crystal counts");
  int total = n_free;
  // This total is an upper bound. With 2 free atoms and molecules of 5 and 3 atoms, the second not
  // in the crystal, it is 10 while 7 atoms get written.
  for (int k = 1; k <= n_mol; ++k) total += std::max(Mol_Crystal.Molecules(k).N_Atoms, 0);
  if (total <= 0) return;

  Atom_List_Type all;
  latx_atoms::Allocate_Atom_List(total, all);
  if (all.natoms != total) return;
  int written = 0;
  for (int j = 1; j <= n_free; ++j) all.atoms(++written) = Mol_Crystal.Free_Atoms(j);
  for (int k = 1; k <= n_mol; ++k) {
    const Molecule_Type& m = Mol_Crystal.Molecules(k);
    // Without In_Crystal a molecule has no position in the cell to expand, so it is passed over
    // without an error.
    if (m.N_Atoms < 1 || !m.In_Crystal) continue;
    Atom_List_Type part;
    Molecule_To_Atom_List(m, part, "F", Mol_Crystal.Cell);
    // A failed molecule ends the loop with the flag still raised; the free atoms and the molecules
    // before it are still delivered below.
    if (Err_Molecule) break;
    for (int i = 1; i <= part.natoms; ++i) all.atoms(++written) = part.atoms(i);
  }
  // The list holds the atoms written, without places for molecules skipped.
  if (written == 0) return;
  latx_atoms::Allocate_Atom_List(written, Atom_List);
  // The second bound covers an allocation that gave fewer places than asked for. Moving is fine
  // because the scratch list is dropped on return.
  for (int i = 1; i <= written && i <= Atom_List.natoms; ++i) Atom_List.atoms(i) = std::move(all.atoms(i));
}

}  // namespace latx_molecular_crystals
