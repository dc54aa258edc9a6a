// Chemical formulas and formula weights of atom lists, molecules and
// molecular crystals, the elements in the order of the periodic table.
#include <array>
#include <string>
#include <vector>

#include "latx_atomic_tables.h"
#include "latx_molecular_crystals.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_molecular_crystals {

namespace lsu = latx_string_utilities;
namespace at = latx_atomic_tables;

namespace {

// The chemical symbol of a molecule atom's species ("Fe3+" gives "Fe").
std::string species_symbol(const std::string& species) {
  std::string symbol(2, ' ');
  at::Get_Chemical_Symbol(species, symbol);
  return symbol;
}

// The formula of the atoms whose two-character symbols are given: each element
// of the periodic table that occurs, in the table's order, followed by its
// count, as long as it needs; the weight sums count times atomic weight.
void formula_of(bool has_atoms, const std::vector<std::string>& symbols, std::string& Formula, float* Weight) {
  Formula.clear();
  float weight = 0.0f;
  if (!has_atoms) {
    if (Weight) *Weight = 0.0f;
    return;
  }
  at::Fill_Periodic_Table();
  std::array<int, at::num_periodic_rows + 1> count{};
  for (const std::string& s : symbols) {
    const std::string key = lsu::u_case(lsu::fit_width(s, 2));
    for (int row = 1; row <= at::num_periodic_rows; ++row)
      if (at::Periodic_Table(row).Symbol == key) {
        ++count[static_cast<std::size_t>(row)];
        break;
      }
  }
  std::string text;
  for (int row = 1; row <= at::num_periodic_rows; ++row) {
    const int n = count[static_cast<std::size_t>(row)];
    if (n == 0) continue;
    const at::Element_Data_Type& element = at::Periodic_Table(row);
    const std::string symbol = element.Symbol.substr(0, 1) + lsu::l_case(element.Symbol.substr(1, 1));
    text += lsu::trim(symbol) + lsu::trim(lsu::adjustl(runtime_format::format_line("(i5)", n)));
    weight += static_cast<float>(n) * element.Atomic_Weight;
  }
  at::Free_Periodic_Table();
  lsu::set_text(Formula, text);
  if (Weight) *Weight = weight;
}

}  // namespace

void Get_Formula_Atom_List(const Atom_List_Type& Atom_List, std::string& Formula, float* Weight) {
  std::vector<std::string> symbols;
  for (int i = 1; i <= std::min(Atom_List.natoms, Atom_List.atoms.extent(1)); ++i)
    symbols.push_back(Atom_List.atoms(i).chem_symbol);
  formula_of(Atom_List.natoms > 0, symbols, Formula, Weight);
}

void Get_Formula_Molecule(const Molecule_Type& Molecule, std::string& Formula, float* Weight) {
  std::vector<std::string> symbols;
  for (int i = 1; i <= std::min(Molecule.N_Atoms, Molecule.Atom_Type.extent(1)); ++i)
    symbols.push_back(species_symbol(Molecule.Atom_Type(i)));
  formula_of(Molecule.N_Atoms > 0, symbols, Formula, Weight);
}

void Get_Formula_Mol_Crystal(const Molecular_Crystal_Type& Mol_Crystal, std::string& Formula, float* Weight) {
  std::vector<std::string> symbols;
  for (int i = 1; i <= std::min(Mol_Crystal.N_Free, Mol_Crystal.Free_Atoms.extent(1)); ++i)
    symbols.push_back(Mol_Crystal.Free_Atoms(i).chem_symbol);
  for (int k = 1; k <= std::min(Mol_Crystal.N_Mol, Mol_Crystal.Molecules.extent(1)); ++k) {
    const Molecule_Type& m = Mol_Crystal.Molecules(k);
    for (int i = 1; i <= std::min(m.N_Atoms, m.Atom_Type.extent(1)); ++i)
      symbols.push_back(species_symbol(m.Atom_Type(i)));
  }
  formula_of(Mol_Crystal.N_Free > 0 || Mol_Crystal.N_Mol > 0, symbols, Formula, Weight);
}

}  // namespace latx_molecular_crystals
