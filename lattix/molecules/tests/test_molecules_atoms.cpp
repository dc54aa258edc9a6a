// Molecules and molecular crystals expanded into atom lists.
#include <gtest/gtest.h>

#include "latx_string_utilities.h"
#include "molecules_test_support.h"

namespace {

using namespace molecules_test;
using latx_atoms::Atom_List_Type;

// Err_Molecule_Mess may carry trailing blanks; cutting them lets a test compare the text with a
// plain literal.
std::string message() { return trimmed(mc::Err_Molecule_Mess); }

// Built on the first call and shared by the tests here. The beta of 100 degrees keeps a and c from
// being orthogonal, so a conversion that only divided by the cell lengths would give wrong
// fractions.
const Cell_Type& cell() {
  static const Cell_Type c = make_cell(7.0f, 8.0f, 9.0f, 90.0f, 100.0f, 90.0f);
  return c;
}

// An unplaced molecule in fractional coordinates. Its markers sit on different atoms and fields,
// so a value copied to the wrong record shows up in the list.
mc::Molecule_Type fractional_molecule() {
  mc::Molecule_Type m = make_molecule(
      {{"Fe1", "Fe3+", {0.1, 0.2, 0.3}}, {"O1", "O2-", {0.25, 0.2, 0.3}}, {"C12", "c12", {0.1, 0.35, 0.3}}}, "F",
      "ferrite");
  m.Coord_Mult(2, 1) = 21.0f;
  m.Coord_Param(3, 2) = 4;
  m.Biso_Param(3) = 7;
  m.Occ_Mult(1) = 0.5f;
  m.Atom_Z(2) = 8;
  return m;
}

// An empty target asks for no particular coordinate type. The error flag is not reset here:
// callers run Init_Err_Molecule first, or leave the flag raised on purpose.
Atom_List_Type list_of(const mc::Molecule_Type& m, std::optional<std::string_view> target,
                       const std::optional<Cell_Type>& with_cell) {
  Atom_List_Type list;
  latx_atoms::Allocate_Atom_List(9, list);  // what the list held before is dropped
  mc::Molecule_To_Atom_List(m, list, target, with_cell);
  return list;
}

TEST(MoleculeToAtomList, RecordsOfAMoleculeThatNeedsNoConversion) {
  const mc::Molecule_Type m = fractional_molecule();
  // Leading blanks and letters after the first do not matter, as "  Fractional" shows. The
  // lower-case " c" is not taken as Cartesian: the coordinates stay fractional and no cell is
  // asked for.
  for (std::optional<std::string_view> target :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{"F"},
        std::optional<std::string_view>{"  Fractional"}, std::optional<std::string_view>{" c"}}) {
    mc::Init_Err_Molecule();
    const Atom_List_Type list = list_of(m, target, std::nullopt);
    ASSERT_FALSE(mc::Err_Molecule) << message();
    ASSERT_EQ(list.natoms, 3);
    // list_of put nine atoms in the list beforehand, so an extent of 3 shows that the array was
    // sized anew.
    EXPECT_EQ(list.atoms.extent(1), 3);
    // Exact equality holds because the coordinates are copied without arithmetic.
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(list.atoms(i).x[k - 1], m.Coord(k, i));
  }
  mc::Init_Err_Molecule();
  const Atom_List_Type list = list_of(m, std::nullopt, cell());
  const latx_atoms::Atom_Record_Type& fe = list.atoms(1);
  // Labels are padded with blanks to 20 characters: 3 for Fe1 and 17 blanks.
  EXPECT_EQ(fe.label, "Fe1" + std::string(17, ' '));
  EXPECT_EQ(fe.chem_symbol, "Fe");
  EXPECT_EQ(fe.scat_symbol, "Fe3+");
  // The chemical symbol is two characters wide, so one-letter elements end in a blank. The third
  // atom, with species c12, gives an upper-case C without the digits.
  EXPECT_EQ(list.atoms(2).chem_symbol, "O ");
  EXPECT_EQ(list.atoms(3).chem_symbol, "C ");
  EXPECT_EQ(list.atoms(2).species_number, 8);
  EXPECT_EQ(fe.site_mult, 1);
  EXPECT_TRUE(fe.active);
  EXPECT_EQ(fe.u_kind, "none");
  EXPECT_EQ(fe.thermal_kind, "isotr");
  // The molecule counts components from 1 and the record from 0: Coord_Mult(2, 1) becomes
  // x_mult[1] of atom 1, and Coord_Param(3, 2) becomes x_code[2] of atom 2.
  EXPECT_EQ(fe.x_mult[1], 21.0f);
  EXPECT_EQ(list.atoms(2).x_code[2], 4);
  EXPECT_EQ(list.atoms(3).biso_code, 7);
  EXPECT_EQ(fe.occ_mult, 0.5f);
  EXPECT_EQ(fe.occ, 1.0f);
  EXPECT_EQ(fe.biso, 0.5f);
  EXPECT_EQ(fe.info.substr(0, 4), "None");
}

TEST(MoleculeToAtomList, ConversionsThatNeedTheCell) {
  mc::Molecule_Type cart = make_molecule(methane());
  const mc::Molecule_Type before = cart;
  mc::Init_Err_Molecule();
  // Cartesian to fractional cannot be done without a cell. The list must then come back empty and
  // unallocated, not with the nine atoms it held before.
  Atom_List_Type list = list_of(cart, "F", std::nullopt);
  EXPECT_EQ(message(), "You need the Cell_Type on this routine");
  EXPECT_EQ(list.natoms, 0);
  EXPECT_FALSE(list.atoms.allocated());
  EXPECT_TRUE(cart.Coord == before.Coord);

  // A Z-matrix needs no cell when the molecule is not placed.
  mc::Init_Err_Molecule();
  list = list_of(cart, "Z", std::nullopt);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_NEAR(list.atoms(2).x[0], 1.09f, 1e-5);
  // The third atom's second coordinate is the angle H1-C1-H2. The two bond directions have the dot
  // product (1 - 1 - 1) / 3 = -1/3, whose arc cosine is 109.4712 degrees.
  EXPECT_NEAR(list.atoms(3).x[1], 109.4712f, 1e-3);
  EXPECT_FALSE(cart.Connectivity_Set);  // the caller's molecule is never written

  // Placed in the cell: Centre + Orth_Cr_cel (M x), computed here in double precision.
  cart.In_Crystal = true;
  cart.Orient_Angles = {10.0f, 50.0f, 80.0f};
  cart.Orient_Type = "P";
  cart.Centre = {0.5f, 0.25f, 0.125f};
  mc::Init_Err_Molecule();
  // No target is given, yet a placed Cartesian molecule is listed in fractional coordinates when
  // the cell is there.
  list = list_of(cart, std::nullopt, cell());
  ASSERT_FALSE(mc::Err_Molecule) << message();
  mat3<float> m{};
  mc::Orientation_Matrix_From_Angles("P", 10.0f, 50.0f, 80.0f, m);
  for (int i = 1; i <= 5; ++i) {
    // The rotation by m comes first and gives r, then Orth_Cr_cel turns r into cell fractions f.
    // The two matrices do not commute in general, so the order matters. cart still holds Cartesian
    // values, since the list was made without writing to it.
    point r{}, f{};
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) r[a - 1] += double(m(a, b)) * cart.Coord(b, i);
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) f[a - 1] += double(cell().Orth_Cr_cel(a, b)) * r[b - 1];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(list.atoms(i).x[k], cart.Centre[k] + f[k], 1e-6);
  }
}

TEST(MoleculeToAtomList, NoAtomsAndEarlierFailures) {
  mc::Molecule_Type none;
  mc::Allocate_Molecule(none);
  none.Coordinates_Type = "C";
  mc::Init_Err_Molecule();
  // With no atoms there is nothing to convert, so the absent cell is not reported as an error.
  EXPECT_EQ(list_of(none, "F", std::nullopt).natoms, 0);
  EXPECT_FALSE(mc::Err_Molecule);

  mc::Err_Molecule = true;
  EXPECT_EQ(list_of(fractional_molecule(), "F", std::nullopt).natoms, 3);  // nothing to convert
  // Here a conversion is needed, and the flag raised above makes it count as failed, so the list
  // is empty.
  EXPECT_EQ(list_of(make_molecule(methane()), "S", std::nullopt).natoms, 0);
  // The flag is global to the module and would carry over into later tests.
  mc::Init_Err_Molecule();
}

TEST(MoleculeToAtomList, ZmatrixListFollowsTheReorderedAtoms) {
  // A-B is 4 long and A-M only sqrt(5) = 2.24, so the Z-matrix order is A, M, B. The labels have
  // to move with the atoms.
  mc::Molecule_Type m = make_molecule({{"A", "C", {0, 0, 0}}, {"B", "N", {4, 0, 0}}, {"M", "O", {2, 1, 0}}});
  mc::Init_Err_Molecule();
  const Atom_List_Type list = list_of(m, "Z", std::nullopt);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(trimmed(list.atoms(2).label), "M");
  EXPECT_EQ(trimmed(list.atoms(3).label), "B");
}

// ----------------------------------------------------------- molecular crystals

mc::Molecular_Crystal_Type crystal(int n_free, std::vector<mc::Molecule_Type> molecules) {
  // Free atoms are numbered from 1 along x, and the molecules keep the order of the vector,
  // shifted from index 0 to index 1.
  mc::Molecular_Crystal_Type x;
  mc::Allocate_Molecular_Crystal(x, n_free, static_cast<int>(molecules.size()));
  x.Cell = cell();
  for (int j = 1; j <= n_free; ++j) {
    x.Free_Atoms(j).label = latx_string_utilities::fit_width("Free" + std::to_string(j), 20);
    x.Free_Atoms(j).x = {0.1f * j, 0.2f, 0.3f};
    x.Free_Atoms(j).site_mult = 4;
  }
  for (std::size_t k = 0; k < molecules.size(); ++k) x.Molecules(static_cast<int>(k) + 1) = molecules[k];
  return x;
}

// The orientation angles stay as Allocate_Molecule left them; the expected positions below count
// on this meaning no rotation.
mc::Molecule_Type placed(std::vector<Atom> atoms, const char* type = "C") {
  mc::Molecule_Type m = make_molecule(atoms, type);
  m.In_Crystal = true;
  m.Orient_Type = "P";
  m.Centre = {0.5f, 0.5f, 0.5f};
  return m;
}

TEST(MolecularCrystalToAtomList, FreeAtomsThenPlacedMolecules) {
  const mc::Molecular_Crystal_Type only_free = crystal(3, {});
  Atom_List_Type list;
  mc::Init_Err_Molecule();
  mc::Molecular_Crystal_To_Atom_List(only_free, list);
  ASSERT_EQ(list.natoms, 3);
  EXPECT_EQ(list.atoms(2).site_mult, 4);  // copied as they stand
  EXPECT_EQ(list.atoms(3).x[0], 0.3f);

  // The list still holds three atoms from the call before, so an empty crystal has to clear it.
  mc::Molecular_Crystal_To_Atom_List(crystal(0, {}), list);
  EXPECT_EQ(list.natoms, 0);

  const std::vector<Atom> pair{{"P1", "C", {0, 0, 0}}, {"P2", "O", {1.2, 0, 0}}};
  const std::vector<Atom> three{{"T1", "N", {0, 0, 0}}, {"T2", "H", {1.0, 0, 0}}, {"T3", "H", {0, 1.0, 0}}};
  mc::Molecule_Type empty;
  mc::Allocate_Molecule(empty);
  mc::Molecule_Type unplaced = make_molecule(pair, "F");
  // One free atom, then 2 + 0 + 3 from the placed and empty molecules, makes the 6 expected below.
  const mc::Molecular_Crystal_Type x = crystal(1, {placed(pair), empty, unplaced, placed(three)});
  mc::Molecular_Crystal_To_Atom_List(x, list);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  ASSERT_EQ(list.natoms, 6);  // the molecule without a place is left out
  const char* labels[] = {"Free1", "P1", "P2", "T1", "T2", "T3"};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(trimmed(list.atoms(i).label), labels[i - 1]);
  EXPECT_EQ(list.atoms(2).x, (vec3<float>{0.5f, 0.5f, 0.5f}));
  // Entry 5 is T2, one unit along x from the centre, so its offset is the first column of
  // Orth_Cr_cel.
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(list.atoms(5).x[k - 1], 0.5f + cell().Orth_Cr_cel(k, 1), 1e-6);

  mc::Err_Molecule = true;  // an earlier failure stops at the first molecule
  mc::Molecular_Crystal_To_Atom_List(x, list);
  // The free atom is copied before any molecule is looked at, so it survives the failure.
  EXPECT_EQ(list.natoms, 1);
  mc::Init_Err_Molecule();
}

}  // namespace
