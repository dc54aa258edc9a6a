// The bond-valence atom list and its species, the (d0, B0) pair tables with
// user lines, and the energy-landscape pair tables, tabulated and derived.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bond_valence_test_support.h"
#include "latx_bond_valence.h"
#include "latx_bond_valence_tables.h"

using namespace latx_bond_valence;
using bv_test::padded;
using bv_test::trimmed;

namespace {

struct Atom {
  std::string label, symbol;
  float charge;
  int mult = 1;
  float occ = 1.0f, occ_std = 0.0f;
};

// A list of the atoms, as a caller fills it.
BVS_Atom_List_Type atom_list(const std::vector<Atom>& atoms) {
  BVS_Atom_List_Type A;
  Allocate_BVS_Atom_List(static_cast<int>(atoms.size()), A);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    Atom_Record_Type& a = A.Atoms(static_cast<int>(i) + 1);
    a.label = padded(atoms[i].label, 20);
    a.chem_symbol = padded(atoms[i].symbol, 2);
    a.charge = atoms[i].charge;
    a.site_mult = atoms[i].mult;
    a.x = {0.05f * static_cast<float>(i), 0.25f, 0.0f};  // each atom on a site of its own
    a.occ = atoms[i].occ;
    a.occ_std = atoms[i].occ_std;
  }
  return A;
}

// A list of species keys only, cations first, as Set_Species_List leaves it.
BVS_Atom_List_Type species_only(const std::vector<std::string>& cations, const std::vector<std::string>& anions) {
  BVS_Atom_List_Type A;
  A.N_cations = static_cast<int>(cations.size());
  A.N_anions = static_cast<int>(anions.size());
  A.N_Species = A.N_cations + A.N_anions;
  A.Species.allocate(latx::bounds{1, A.N_Species});
  A.Radius.allocate(latx::bounds{1, A.N_Species});
  int k = 1;
  for (const auto& key : cations) A.Species(k++) = padded(key, 4);
  for (const auto& key : anions) A.Species(k++) = padded(key, 4);
  return A;
}

std::vector<std::string> species(const BVS_Atom_List_Type& A) {
  std::vector<std::string> keys;
  for (int k = 1; k <= A.N_Species; ++k) keys.push_back(A.Species(k));
  return keys;
}

int species_number(const BVS_Atom_List_Type& A, int i) { return A.Atoms(i).aux_index[species_slot]; }
float chem_occ(const BVS_Atom_List_Type& A, int i) { return A.Atoms(i).free_vars[occupancy_slot]; }

std::string message() { return trimmed(err_bondval_mess); }

}  // namespace

// ------------------------------------------------------------ species list

TEST(BondValenceSpecies, KeysInCodeOrderCationsFirstAndSpeciesNumbers) {
  BVS_Atom_List_Type A = atom_list({{"Fe1", "Fe", 3}, {"Fe2", "fe", 2.4f}, {"O1", "O", -2}, {"O2", "O", -1.6f}});
  init_err_bondval();
  Set_Species_List(A);
  ASSERT_FALSE(err_bondval) << message();
  EXPECT_EQ(A.N_cations, 2);
  EXPECT_EQ(A.N_anions, 1);
  EXPECT_EQ(A.N_Species, 3);
  EXPECT_EQ(species(A), (std::vector<std::string>{"FE+2", "FE+3", "O-2 "}));
  EXPECT_EQ(species_number(A, 1), 2);
  EXPECT_EQ(species_number(A, 2), 1);  // lower-case symbol, charge 2.4 rounds to 2
  EXPECT_EQ(species_number(A, 3), 3);
  EXPECT_EQ(species_number(A, 4), 3);
  // Ionic radii of the periodic table for the cations (Fe2+ 0.76, Fe3+ 0.64),
  // the anion slot's radius for O-2 whatever the periodic table holds (1.32).
  EXPECT_FLOAT_EQ(A.Radius(1), 0.76f);
  EXPECT_FLOAT_EQ(A.Radius(2), 0.64f);
  EXPECT_FLOAT_EQ(A.Radius(3), 1.40f);
}

TEST(BondValenceSpecies, ChargesRoundHalfAwayFromZeroAndZeroChargeFails) {
  BVS_Atom_List_Type A = atom_list({{"Ti1", "Ti", 3.5f}, {"Cl1", "Cl", -0.5f}});
  Set_Species_List(A);
  EXPECT_EQ(species(A), (std::vector<std::string>{"TI+4", "CL-1"}));

  BVS_Atom_List_Type B = atom_list({{"Fe1", "Fe", 2.5f}, {"O1", "O", -2}, {"Ox", "O", -0.4f}, {"S1", "S", 0}});
  init_err_bondval();
  Set_Species_List(B, std::nullopt, 12.0f);
  ASSERT_TRUE(err_bondval);
  EXPECT_EQ(err_bondval_mess, padded(" The Atom " + padded("Ox", 20) + "has not charge", 150));
  EXPECT_EQ(B.Tolerance, 12.0f);  // set before the failure; the species are not
  EXPECT_EQ(B.N_Species, 0);
  EXPECT_FALSE(B.Species.allocated());

  BVS_Atom_List_Type C = atom_list({{"X1", "Xe", 10}});
  init_err_bondval();
  Set_Species_List(C);
  EXPECT_TRUE(err_bondval);
  EXPECT_NE(message().find("X1"), std::string::npos);
}

TEST(BondValenceSpecies, ChemicalOccupanciesWithAndWithoutTheGeneralMultiplicity) {
  // Pnma (M = 8): a full 4c site has occ 0.5, a full 8d site occ 1.
  BVS_Atom_List_Type A = atom_list(
      {{"Pb", "Pb", 2, 4, 0.5f, 0.01f}, {"O3", "O", -2, 8, 1.0f, 0.02f}, {"Li", "Li", 1, 4, 0.25f, 0.0f}});
  Set_Species_List(A, 8);
  EXPECT_FLOAT_EQ(chem_occ(A, 1), 1.0f);
  EXPECT_FLOAT_EQ(chem_occ(A, 2), 1.0f);
  EXPECT_FLOAT_EQ(chem_occ(A, 3), 0.5f);
  EXPECT_FLOAT_EQ(A.Atoms(1).free_vars[occupancy_std_slot], 0.02f);
  EXPECT_FLOAT_EQ(A.Atoms(2).free_vars[occupancy_std_slot], 0.02f);
  EXPECT_FLOAT_EQ(A.N_Atoms_UCell, 4 + 8 + 2);

  Set_Species_List(A);
  EXPECT_FLOAT_EQ(chem_occ(A, 1), 0.5f);
  EXPECT_FLOAT_EQ(chem_occ(A, 3), 0.25f);
  EXPECT_FLOAT_EQ(A.N_Atoms_UCell, 4 * 0.5f + 8 * 1.0f + 4 * 0.25f);

  // A site without multiplicity, or atoms that fill no part of the cell, leave no chemical occupancies.
  for (const auto& atoms : {std::vector<Atom>{{"Pb", "Pb", 2, 0, 0.5f}, {"O", "O", -2, 8, 1.0f}},
                            std::vector<Atom>{{"Pb", "Pb", 2, 4, 0.0f}, {"O", "O", -2, 8, 0.0f}}}) {
    BVS_Atom_List_Type B = atom_list(atoms);
    init_err_bondval();
    Set_Species_List(B, 8);
    EXPECT_TRUE(err_bondval);
    EXPECT_EQ(B.N_Species, 0);
  }
  EXPECT_NE(message().find("fill no part of the cell"), std::string::npos) << message();
}

// The chemical occupancies are the occupancies over the site fraction of
// each atom's site and over the factor of the fullest site, in whichever
// order the atoms come: lead sulphate with half the lead (occupancy 0.25 on
// 4c of Pnma, the others full) holds 2 Pb, 4 S and 16 O in the cell with the
// lead first, among the others or last, and so does the same list with every
// occupancy halved or doubled; a vacant site first leaves the others full.
TEST(BondValenceSpecies, TheFullestSiteSetsTheFactorInAnyOrder) {
  const std::vector<Atom> pbso4 = {{"Pb", "Pb", 2, 4, 0.25f}, {"S", "S", 6, 4, 0.5f},  {"O1", "O", -2, 4, 0.5f},
                                   {"O2", "O", -2, 4, 0.5f},  {"O3", "O", -2, 8, 1.0f}};
  const std::map<std::string, float> chemical = {{"Pb", 0.5f}, {"S", 1.0f}, {"O1", 1.0f}, {"O2", 1.0f}, {"O3", 1.0f}};
  for (const float factor : {1.0f, 0.5f, 2.0f})
    for (const std::size_t place : {0u, 2u, 4u}) {
      SCOPED_TRACE(std::to_string(factor) + " " + std::to_string(place));
      std::vector<Atom> atoms(pbso4.begin() + 1, pbso4.end());
      atoms.insert(atoms.begin() + static_cast<std::ptrdiff_t>(place), pbso4.front());
      for (Atom& a : atoms) a.occ *= factor;
      BVS_Atom_List_Type A = atom_list(atoms);
      init_err_bondval();
      Set_Species_List(A, 8);
      ASSERT_FALSE(err_bondval) << message();
      for (int i = 1; i <= A.Num_Atoms; ++i) EXPECT_FLOAT_EQ(chem_occ(A, i), chemical.at(trimmed(A.Atoms(i).label)));
      EXPECT_FLOAT_EQ(A.N_Atoms_UCell, 2 + 4 + 16);
    }
  BVS_Atom_List_Type B = atom_list({{"Pb", "Pb", 2, 4, 0.0f}, {"O", "O", -2, 8, 1.0f}});
  init_err_bondval();
  Set_Species_List(B, 8);
  ASSERT_FALSE(err_bondval) << message();
  EXPECT_FLOAT_EQ(chem_occ(B, 1), 0.0f);
  EXPECT_FLOAT_EQ(chem_occ(B, 2), 1.0f);
  EXPECT_FLOAT_EQ(B.N_Atoms_UCell, 8);
}

TEST(BondValenceSpecies, RadiiFromEachSource) {
  const bool present = true;
  struct Case {
    const bool* covalent;
    const bool* table;
    float ti4, ti1, o2;
  };
  // Ionic: Ti4+ 0.68 of the periodic table, Ti+ none (0.8), O-2 1.40 of its slot.
  // Covalent: Ti 1.32, O 0.73. Ionic-species table: TI+4 1.26, TI+1 none (1.0), O-2 1.33.
  for (const Case& c : {Case{nullptr, nullptr, 0.68f, 0.8f, 1.40f}, Case{&present, nullptr, 1.32f, 1.32f, 0.73f},
                        Case{&present, &present, 1.26f, 1.0f, 1.33f}}) {
    BVS_Atom_List_Type A = atom_list({{"Ti", "Ti", 4}, {"Tx", "Ti", 1}, {"O", "O", -2}});
    Set_Species_List(A, std::nullopt, std::nullopt, c.covalent, c.table);
    ASSERT_EQ(species(A), (std::vector<std::string>{"TI+1", "TI+4", "O-2 "}));
    EXPECT_FLOAT_EQ(A.Radius(2), c.ti4);
    EXPECT_FLOAT_EQ(A.Radius(1), c.ti1);
    EXPECT_FLOAT_EQ(A.Radius(3), c.o2);
  }
  // An anion the parameter tables do not know has radius 0.
  BVS_Atom_List_Type B = atom_list({{"C", "C", -4}, {"Si", "Si", 4}});
  Set_Species_List(B);
  EXPECT_EQ(species(B), (std::vector<std::string>{"SI+4", "C-4 "}));
  EXPECT_EQ(B.Radius(2), 0.0f);
}

TEST(BondValenceSpecies, AtMostFiftySpeciesAndLaterAtomsUnexamined) {
  std::vector<Atom> atoms;
  for (int i = 0; i < 52; ++i)
    atoms.push_back({"A" + std::to_string(i), std::string{char('A' + i / 9), char('A' + i % 9)}, float(i % 9 + 1)});
  atoms.push_back({"Zero", "ZZ", 0});
  BVS_Atom_List_Type A = atom_list(atoms);
  A.Atoms(51).aux_index[species_slot] = -7;
  init_err_bondval();
  Set_Species_List(A);
  EXPECT_FALSE(err_bondval);  // the atom without charge comes after the 50th species
  EXPECT_EQ(A.N_Species, max_species);
  EXPECT_EQ(A.N_anions, 0);
  EXPECT_EQ(species_number(A, 50), 50);  // the keys AA+1 ... FE+5 are in code order already
  EXPECT_EQ(A.Species(50), "FE+5");
  EXPECT_EQ(species_number(A, 51), -7);
  EXPECT_EQ(species_number(A, 52), 0);
}

TEST(BondValenceSpecies, AllocationReusesOrGrowsAndDeallocationZeroesCounts) {
  BVS_Atom_List_Type A;
  Deallocate_BVS_Atom_List(A);
  EXPECT_EQ(A.Num_Atoms, 0);
  EXPECT_FALSE(A.Atoms.allocated());

  Allocate_BVS_Atom_List(3, A);
  A.Atoms(2).charge = 5;
  A.N_Species = 4;
  Allocate_BVS_Atom_List(2, A);  // the array of three is kept
  EXPECT_EQ(A.Atoms.ubound(1), 3);
  EXPECT_EQ(A.Atoms(2).charge, 0.0f);
  EXPECT_EQ(A.N_Species, 0);
  EXPECT_EQ(A.Tolerance, 20.0f);
  Allocate_BVS_Atom_List(6, A);  // too small an array grows
  EXPECT_EQ(A.Atoms.ubound(1), 6);
  EXPECT_EQ(A.Atoms(6).label, std::string(20, ' '));

  Set_Species_List(A);  // no charges: fails, Species untouched
  Deallocate_BVS_Atom_List(A);
  EXPECT_FALSE(A.Atoms.allocated());
  EXPECT_EQ(A.Num_Atoms + A.N_Species + A.N_anions + A.N_cations, 0);
  Set_Species_List(A);  // nothing to do for an empty list
}

TEST(BondValenceSpecies, SpeciesRadiusFromTheIonicSpeciesTable) {
  latx_bond_valence_tables::Free_Ionic_Species_Table();
  float r = 0;
  for (const auto& [key, radius] : std::vector<std::pair<std::string, float>>{
           {"O-2", 1.33f}, {"O-2 ", 1.33f}, {"LI+1", 1.31f}, {"XX+9", 1.0f}, {"AR-0", 1.0f}}) {
    Get_Species_Radius(key, r);
    EXPECT_FLOAT_EQ(r, radius) << key;
  }
}

// -------------------------------------------------------------- pair tables

TEST(BondValencePairs, InternalTablesInBothOrders) {
  // Brese and O'Keeffe (1991): Na-Cl 2.15; Brown and Altermatt (1985): Ti-O 1.815.
  BVS_Atom_List_Type A = species_only({"NA+1", "TI+4"}, {"CL-1", "O-2"});
  init_err_bondval();
  Set_BVS_Tables(A);
  ASSERT_FALSE(err_bondval) << message();
  ASSERT_EQ(Pair_D0.extent(1), 4);
  EXPECT_FLOAT_EQ(Pair_D0(1, 3), 2.15f);
  EXPECT_FLOAT_EQ(Pair_D0(3, 1), 2.15f);
  EXPECT_EQ(Pair_Ref(1, 3), 2);
  EXPECT_FLOAT_EQ(Pair_D0(2, 4), 1.815f);
  EXPECT_FLOAT_EQ(Pair_B0(4, 2), 0.37f);
  EXPECT_EQ(Pair_Ref(4, 2), 1);
  EXPECT_NE(BVS_References(1).find("Acta Cryst. B41, 244-247"), std::string::npos);
  // Cation-cation and anion-anion entries keep their initial values.
  for (auto [i, j] : {std::pair{1, 2}, std::pair{3, 4}, std::pair{2, 2}}) {
    EXPECT_EQ(Pair_D0(i, j), 0.0f);
    EXPECT_EQ(Pair_B0(i, j), 0.37f);
    EXPECT_EQ(Pair_Ref(i, j), 0);
  }
  EXPECT_FALSE(latx_bond_valence_tables::BV_Param_Table.allocated());

  BVS_Atom_List_Type B = species_only({"FE+3", "S+6"}, {});
  Set_BVS_Tables(B);
  EXPECT_FALSE(err_bondval);
  for (float d0 : Pair_D0) EXPECT_EQ(d0, 0.0f);
  for (float b0 : Pair_B0) EXPECT_EQ(b0, 0.37f);
}

TEST(BondValencePairs, ExtendedTableFirstWhenAsked) {
  const bool extended = true;
  BVS_Atom_List_Type A = species_only({"FE+3"}, {"O-2", "S-2"});
  Set_BVS_Tables(A, std::nullopt, {}, &extended);
  EXPECT_FLOAT_EQ(Pair_D0(1, 2), 1.7084f);
  EXPECT_FLOAT_EQ(Pair_B0(2, 1), 0.42f);
  EXPECT_EQ(Pair_Ref(1, 2), 33);
  // The extended table has no Fe3+-S2- parameters: the pair keeps d0 0, B0 0.37.
  EXPECT_EQ(Pair_D0(1, 3), 0.0f);
  EXPECT_EQ(Pair_B0(1, 3), 0.37f);
  Set_BVS_Tables(A);
  EXPECT_FLOAT_EQ(Pair_D0(1, 2), 1.759f);
  EXPECT_FLOAT_EQ(Pair_B0(1, 2), 0.37f);
  EXPECT_FLOAT_EQ(Pair_D0(3, 1), 2.149f);
  EXPECT_EQ(Pair_Ref(1, 2), 1);
}

TEST(BondValencePairs, Failures) {
  struct Case {
    BVS_Atom_List_Type A;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({BVS_Atom_List_Type{}, " The number of different species is zero, tables cannot be set"});
  cases.push_back({species_only({"XX+1"}, {"O-2"}), " Cation not found on the internal list: XX+1"});
  cases.push_back({species_only({"SI+4"}, {"C-4"}), " Anion not found on the internal list: C-4"});
  for (Case& c : cases) {
    Pair_D0.allocate(latx::bounds{1, 7}, latx::bounds{1, 7});
    init_err_bondval();
    Set_BVS_Tables(c.A);
    EXPECT_TRUE(err_bondval);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(Pair_D0.extent(1), c.A.N_Species > 0 ? c.A.N_Species : 7);  // zero species: nothing allocated
  }
}

TEST(BondValencePairs, UserLinesForCationsTheTablesLack) {
  BVS_Atom_List_Type A = species_only({"FE+3", "XX+1", "YY+2"}, {"O-2"});
  const std::vector<std::string> lines = {"  ", "o-2 xx+1 1.76", "yy+2 O-2 2.10 0.40 extra words", "xx+1 yy+2 3.0"};
  init_err_bondval();
  Set_BVS_Tables(A, 4, lines);
  ASSERT_FALSE(err_bondval) << message();
  EXPECT_FLOAT_EQ(Pair_D0(2, 4), 1.76f);
  EXPECT_FLOAT_EQ(Pair_B0(4, 2), 0.37f);  // no B0 given
  EXPECT_FLOAT_EQ(Pair_D0(4, 3), 2.10f);
  EXPECT_FLOAT_EQ(Pair_B0(3, 4), 0.40f);
  EXPECT_FLOAT_EQ(Pair_D0(2, 3), 3.0f);  // a cation pair is set like any other
  EXPECT_FLOAT_EQ(Pair_D0(1, 4), 1.759f);
  EXPECT_EQ(Pair_Ref(2, 4), 0);

  // Without lines for it, a missing cation keeps the initial values.
  Set_BVS_Tables(A, 0);
  EXPECT_FALSE(err_bondval);
  EXPECT_EQ(Pair_D0(2, 4), 0.0f);
}

TEST(BondValencePairs, UserLinesReplaceTablePairsAndReportBadLines) {
  BVS_Atom_List_Type A = species_only({"FE+3", "TI+4"}, {"O-2", "F-1"});
  Set_BVS_Tables(A);
  for (const std::string line : {"fe+3 o-2 1.76 0.37", "O-2 FE+3 1.76 0.37"}) {
    Pair_D0(1, 3) = Pair_D0(3, 1) = 9;
    Set_User_D0_B(A, 1, std::vector<std::string>{line});
    EXPECT_FLOAT_EQ(Pair_D0(1, 3), 1.76f) << line;
    EXPECT_FLOAT_EQ(Pair_D0(3, 1), 1.76f) << line;
    EXPECT_EQ(Pair_Ref(1, 3), 0);
  }
  struct Case {
    std::string line, message;
  };
  const std::vector<Case> cases = {
      {"fe+3 o-2", "Cation-Anion D0,b parameters must be provided"},
      {"fe+3 s-2 1.9", "The given Cation or Anion cannot be found in the atom list"},
      {"o-2 f-1 1.9", "One of the given cations is not found in the atom list"},
      {"ti+4 f-1 abc", "Cation-Anion D0,b parameters must be numbers, B0 above 0: ti+4 f-1 abc"},
      {"ti+4 f-1 1.76 0", "Cation-Anion D0,b parameters must be numbers, B0 above 0: ti+4 f-1 1.76 0"}};
  for (const Case& c : cases) {
    init_err_bondval();
    Set_User_D0_B(A, 2, std::vector<std::string>{"ti+4 o-2 1.80 0.38", c.line});
    EXPECT_TRUE(err_bondval) << c.line;
    EXPECT_EQ(message(), c.message);
    EXPECT_FLOAT_EQ(Pair_D0(2, 3), 1.80f);  // the line before the failing one keeps its effect
  }
}

TEST(BondValencePairs, BondValenceOfOneBond) {
  float s = 0, sigma = 0;
  Bond_Valence(1.815f, 0.37f, 1.815f, 0.002f, s, sigma);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(sigma, 0.002f / 0.37f);
  Bond_Valence(1.815f, 0.37f, 1.9486f, 0.0f, s, sigma);  // equatorial Ti-O of rutile
  EXPECT_NEAR(s, 0.69692f, 1e-5);
  EXPECT_EQ(sigma, 0.0f);
}

// ---------------------------------------------------- energy-landscape tables

TEST(BondValenceLandscapeTables, TabulatedCationOxidePairs) {
  BVS_Atom_List_Type A = species_only({"LI+1", "TI+4"}, {"O-2"});
  init_err_bondval();
  Set_BVEL_Tables(A);
  ASSERT_FALSE(err_bondval) << message();
  for (auto [i, j] : {std::pair{1, 3}, std::pair{3, 1}}) {
    EXPECT_FLOAT_EQ(BVEL_Nc(i, j), 5.021f);
    EXPECT_FLOAT_EQ(BVEL_R0(i, j), 1.17096f);
    EXPECT_FLOAT_EQ(BVEL_Rcut(i, j), 5.5f);
    EXPECT_FLOAT_EQ(BVEL_D0(i, j), 0.98816f);
    EXPECT_FLOAT_EQ(BVEL_Rmin(i, j), 1.94001f);
    EXPECT_FLOAT_EQ(BVEL_Alpha(i, j), 1.937984f);
    EXPECT_EQ(Pair_Ref(i, j), 33);
  }
  EXPECT_FLOAT_EQ(BVEL_D0(2, 3), 2.81333f);
  EXPECT_EQ(BVEL_D0(1, 2), 0.0f);
  EXPECT_FALSE(latx_bond_valence_tables::BVEL_Table.allocated());
}

TEST(BondValenceLandscapeTables, DerivedFromSoftness) {
  const bool soft = true;
  BVS_Atom_List_Type A = species_only({"LI+1"}, {"N-3", "O-2"});
  init_err_bondval();
  Set_BVEL_Tables(A, std::nullopt, {}, &soft);
  ASSERT_FALSE(err_bondval) << message();
  // Rmin and alpha agree with the tabulated energy-landscape records of the
  // same source (Li-O 1.94001, 1.937984; Fe-O 1.86647, 2.380952 below).
  EXPECT_NEAR(BVEL_Rmin(1, 3), 1.94001f, 2e-5);
  EXPECT_FLOAT_EQ(BVEL_Alpha(3, 1), 1.0f / 0.516f);
  // D0 of an s/p ion, worked by hand from the formula.
  EXPECT_NEAR(BVEL_D0(1, 3), 1.397469f, 2e-5);
  EXPECT_FLOAT_EQ(BVEL_Rcut(1, 3), 5.5f);
  EXPECT_EQ(Pair_Ref(1, 3), 33);
  // Li-N has no coordination number in the extended table: 6 is used.
  EXPECT_FLOAT_EQ(BVEL_Nc(1, 2), 6.0f);
  EXPECT_NEAR(BVEL_Rmin(1, 2), 2.246026f, 2e-5);
  EXPECT_NEAR(BVEL_D0(2, 1), 2.759324f, 2e-5);
  EXPECT_FALSE(latx_bond_valence_tables::Ionic_Species_Table.allocated());
  EXPECT_FALSE(latx_bond_valence_tables::BV_Ext_Param_Table.allocated());

  BVS_Atom_List_Type B = species_only({"FE+3"}, {"O-2"});
  Set_BVEL_Tables(B, std::nullopt, {}, &soft);
  EXPECT_NEAR(BVEL_Rmin(1, 2), 1.86647f, 2e-5);
  EXPECT_NEAR(BVEL_Alpha(2, 1), 2.380952f, 1e-5);
  EXPECT_NEAR(BVEL_D0(1, 2), 1.178613f, 2e-5);  // the form of a d ion
}

TEST(BondValenceLandscapeTables, Failures) {
  const bool soft = true;
  struct Case {
    BVS_Atom_List_Type A;
    const bool* soft;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({species_only({"FE+3"}, {"F-1"}), nullptr, " Anion not found on the internal list: F-1 "});
  cases.push_back({species_only({"NH+1"}, {"O-2"}), nullptr, " Cation not found on the internal list: NH+1"});
  cases.push_back({species_only({"XX+1"}, {"O-2"}), &soft, " Cation not found on the internal list: XX+1"});
  cases.push_back({species_only({"V+5"}, {"F-1"}), &soft, " Bond-Valence parameters not found for pair: V+5-F-1 "});
  cases.push_back({species_only({"V+5"}, {"C-4"}), &soft, " Anion not found on the internal list: C-4 "});
  for (const Case& c : cases) {
    init_err_bondval();
    Set_BVEL_Tables(c.A, std::nullopt, {}, c.soft);
    EXPECT_TRUE(err_bondval);
    EXPECT_EQ(err_bondval_mess, padded(c.message, 150));
    EXPECT_EQ(BVEL_D0.extent(1), 2);
    for (float v : BVEL_D0) EXPECT_EQ(v, 0.0f);
  }
  // Zero species: nothing is reallocated.
  init_err_bondval();
  Set_BVEL_Tables(BVS_Atom_List_Type{});
  EXPECT_EQ(message(), " The number of different species is zero, tables cannot be set");
  EXPECT_EQ(BVEL_D0.extent(1), 2);
}

TEST(BondValenceLandscapeTables, UserPairs) {
  BVS_Atom_List_Type A = species_only({"FE+3", "XX+1", "YY+2"}, {"O-2"});
  const std::vector<std::string> lines = {"Fe+3 O-2 6 1.7 5.5 1.2 1.95 1.8", "xx+1 o-2 4 1.1 5 0.9 1.9 2.0"};
  init_err_bondval();
  Set_BVEL_Tables(A, 2, lines);
  ASSERT_FALSE(err_bondval) << message();
  // The lines run when the missing cation XX+1 comes, after FE+3 took its record.
  for (auto [i, j] : {std::pair{1, 4}, std::pair{4, 1}}) {
    EXPECT_FLOAT_EQ(BVEL_Nc(i, j), 6.0f);
    EXPECT_FLOAT_EQ(BVEL_R0(i, j), 1.7f);
    EXPECT_FLOAT_EQ(BVEL_Rcut(i, j), 5.5f);
    EXPECT_FLOAT_EQ(BVEL_D0(i, j), 1.2f);
    EXPECT_FLOAT_EQ(BVEL_Rmin(i, j), 1.95f);
    EXPECT_FLOAT_EQ(BVEL_Alpha(i, j), 1.8f);
    EXPECT_EQ(Pair_Ref(i, j), 0);
  }
  EXPECT_FLOAT_EQ(BVEL_Alpha(4, 2), 2.0f);
  EXPECT_EQ(BVEL_D0(3, 4), 0.0f);  // YY+2 is named by no line
  EXPECT_EQ(BVEL_Nc(1, 2), 0.0f);

  Set_BVEL_User_Pairs(A, 1, std::vector<std::string>{"O-2 Fe+3 6 1.7 5.5 1.25 1.95 1.8"});
  EXPECT_FLOAT_EQ(BVEL_D0(1, 4), 1.25f);

  struct Case {
    std::string line, message;
  };
  for (const Case& c : std::vector<Case>{
           {"O-2 O-2 6 1.7 5.5 1.2 1.95 1.8", "One of the given cations is not found in the atom list"},
           {"Fe+3 O-2 6 1.7 5.5 1.2 1.95", "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided"},
           {"Fe+3 O-2 6 1.7 5.5 x 1.95 1.8", "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided"},
           {"Fe+2 O-2 6 1.7 5.5 1.2 1.95 1.8", "The given Cation or Anion cannot be found in the atom list"}}) {
    init_err_bondval();
    Set_BVEL_User_Pairs(A, 1, std::vector<std::string>{c.line});
    EXPECT_EQ(message(), c.message) << c.line;
    EXPECT_FLOAT_EQ(BVEL_D0(1, 4), 1.25f);
  }
}
