// Chemical formulas and formula weights.
#include <gtest/gtest.h>

#include "latx_atomic_tables.h"
#include "molecules_test_support.h"

namespace {

using namespace molecules_test;
using latx_atoms::Atom_List_Type;
namespace at = latx_atomic_tables;

// Only chem_symbol is filled, the one field a formula needs here. The atoms of a list count from
// 1, so symbols[0] goes to atoms(1).
Atom_List_Type atoms_of(const std::vector<std::string>& symbols) {
  Atom_List_Type list;
  latx_atoms::Allocate_Atom_List(static_cast<int>(symbols.size()), list);
  for (std::size_t i = 0; i < symbols.size(); ++i) list.atoms(static_cast<int>(i) + 1).chem_symbol = symbols[i];
  return list;
}

// The formula comes back as long as it needs, whatever the text held.
std::string formula(const Atom_List_Type& list, float* weight = nullptr, std::size_t width = 40) {
  // The '#' filling would show in the comparison if the call left old text standing, and width
  // sets only the length on entry.
  std::string f(width, '#');
  mc::Get_Formula_Atom_List(list, f, weight);
  return f;
}

TEST(ChemicalFormula, ElementsInTheOrderOfThePeriodicTable) {
  float weight = -1.0f;
  // "H " and "h" count as one element, so the weight is 2 * 1.008 + 15.999 = 18.015.
  EXPECT_EQ(formula(atoms_of({"H ", "O ", "h"}), &weight), "H2O1");
  // Published standard atomic weights: H 1.008, O 15.999.
  EXPECT_NEAR(weight, 2 * 1.008 + 15.999, 0.01);
  EXPECT_EQ(formula(atoms_of({"Fe", "O", "FE", "O", "fe"})), "O2Fe3");
  EXPECT_EQ(formula(atoms_of({"H", "D", "O"})), "H1O1D1");  // deuterium after every element
  // The formula has six characters and the text passed in has five, so the call has to lengthen
  // it.
  EXPECT_EQ(formula(atoms_of({"H", "H", "H", "H", "H", "H", "C", "C", "O"}), nullptr, 5), "H6C2O1");
  // The count 100000 has six digits; it overflows the five places of a count, which are filled
  // with asterisks.
  EXPECT_EQ(formula(atoms_of(std::vector<std::string>(100000, "C "))), "C*****");
}

TEST(ChemicalFormula, NothingToCountAndThePeriodicTable) {
  at::Fill_Periodic_Table();
  // No weight is negative, so a 0 afterwards proves that the call wrote it.
  float weight = -1.0f;
  EXPECT_EQ(formula(Atom_List_Type{}, &weight), "");
  EXPECT_EQ(weight, 0.0f);
  EXPECT_TRUE(at::Periodic_Table.allocated());  // left as it was
  EXPECT_EQ(formula(atoms_of({"Xx", "  "}), &weight), "");
  EXPECT_EQ(weight, 0.0f);
  EXPECT_FALSE(at::Periodic_Table.allocated());  // filled and released again
}

TEST(ChemicalFormula, MoleculesAndMolecularCrystals) {
  const mc::Molecule_Type m = make_molecule({{"O1", "O2-", {0, 0, 0}}, {"Fe1", "Fe3+", {1, 0, 0}}});
  std::string f(20, ' ');
  float weight = 0.0f;
  mc::Get_Formula_Molecule(m, f, &weight);
  EXPECT_EQ(trimmed(f), "O1Fe1");
  EXPECT_NEAR(weight, 15.999 + 55.845, 0.01);

  mc::Molecular_Crystal_Type x;
  mc::Allocate_Molecular_Crystal(x, 2, 1);
  x.Free_Atoms(1).chem_symbol = "Ca";
  x.Free_Atoms(2).chem_symbol = "O ";
  x.Molecules(1) = m;
  mc::Get_Formula_Mol_Crystal(x, f);
  // One O is free and one is in the molecule, giving O2; the charges in "O2-" and "Fe3+" are
  // dropped.
  EXPECT_EQ(trimmed(f), "O2Ca1Fe1");  // the molecule's species read as in the molecule's formula
  mc::Allocate_Molecular_Crystal(x, std::nullopt, 1);
  x.Molecules(1) = m;
  mc::Get_Formula_Mol_Crystal(x, f);
  EXPECT_EQ(trimmed(f), "O1Fe1");
  mc::Allocate_Molecular_Crystal(x);
  // weight still holds about 71.844 from the molecule above, so the 0 shows that an empty crystal
  // resets it.
  mc::Get_Formula_Mol_Crystal(x, f, &weight);
  EXPECT_EQ(trimmed(f), "");
  EXPECT_EQ(weight, 0.0f);
}

}  // namespace
