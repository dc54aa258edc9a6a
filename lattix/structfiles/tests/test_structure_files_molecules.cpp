// Molecular crystals in structure files: molecule blocks and XYZ_FRAME lines
// of CFL phases, the molecular form of the dispatch, and CFL files written and
// read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "latx_molecular_crystals.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace sf = latx_structure_files;
namespace mlc = latx_molecular_crystals;
namespace lsu = latx_string_utilities;

namespace {

// Pads each text to 256 characters, the width Read_File_Lines gives its lines, so the readers get
// inline cases in the form a file would have.
std::vector<std::string> lines_of(std::initializer_list<const char*> texts) {
  std::vector<std::string> v;
  for (const char* t : texts) v.push_back(lsu::fit_width(t, 256));
  return v;
}

std::string scratch(const char* name) {
  return suite_testing::scratch_file(name);
}

// Takes the padding off again, so the file holds plain lines. The stream closes when the function
// returns, and the path can then be read at once.
std::string write_lines(const char* name, const std::vector<std::string>& lines) {
  const std::string path = scratch(name);
  std::ofstream out(path);
  for (const std::string& l : lines) out << lsu::trim(l) << '\n';
  return path;
}

std::vector<std::string> file_text(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string message() { return lsu::trim(sf::err_strfiles_mess); }

sf::Cell_Type cubic(float a) {
  sf::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, cell, "A");
  return cell;
}

// Reads molecule blocks on a cubic cell of edge 10 set beforehand, so the lines need no CELL and a
// length of 1.5 is 0.15 of an edge. The error state is reset here, so a message checked after the
// call belongs to that call.
mlc::Molecular_Crystal_Type read_molecules(const std::vector<std::string>& lines, std::optional<int> phase = {}) {
  mlc::Molecular_Crystal_Type x;
  x.Cell = cubic(10.0f);
  sf::init_err_strfiles();
  sf::Read_CFL_Molecular_Crystal(lines, static_cast<int>(lines.size()), x, phase);
  return x;
}

// -------------------------------------------------------------- molecule blocks

TEST(CflMolecularCrystal, BlocksAndTheirFrames) {
  // Of the four MOLE lines two open a block: the indented one and the one behind "!" are passed
  // over. The keyword of a frame line may be in lower case. The second frame of the molecule
  // "first" has its first and third points equal, yet gives no error and changes nothing: the
  // earlier frame stands.
  const auto lines = lines_of({"TITLE Molecular crystal of two molecules", "CELL 10 10 10 90 90 90",
                               "  MOLE 1 indented C", "! MOLE 1 comment C", "MOLEX 2 first C",
                               "0.1 0.1 0.1 0 0 0 P NONE", "0 0 0 0 0 0", "A1 C 0 0 0", "A2 C 0 0 1.5",
                               "ATOM X1 C 0 0 0", "xyz_frame 0.5 0.5 0.8  0.9 0.5 0.5  0.5 0.5 0.5",
                               "XYZ_FRAME 0 0 0 1 1 1 0 0 0", "MOLE 2 second C", "B1 C 0 0 0", "B2 C 1.5 0 0",
                               "XYZ_FRAME 0.1 0.2"});
  const mlc::Molecular_Crystal_Type x = read_molecules(lines);
  ASSERT_FALSE(sf::err_strfiles) << message();
  ASSERT_EQ(x.N_Mol, 2);
  const mlc::Molecule_Type& first = x.Molecules(1);
  EXPECT_EQ(lsu::trim(first.Molecule_Name), "first");
  EXPECT_EQ(first.Centre, (sf::vec3<float>{0.5f, 0.5f, 0.5f}));  // the third point
  EXPECT_TRUE(first.In_Crystal && first.Orient_Matrix_Set);
  // The molecule's z axis points to the first point: A2 lies on it.
  mlc::Init_Err_Molecule();
  latx_atoms::Atom_List_Type atoms;
  // The atoms come out in fractions of the cell, whatever form the block used. The first point
  // less the third is (0, 0, 0.3), so the molecule's z axis runs along c, and A2 at 1.5 lands at
  // 0.5 + 1.5/10 = 0.65.
  mlc::Molecule_To_Atom_List(first, atoms, "F", x.Cell);
  ASSERT_FALSE(mlc::Err_Molecule) << lsu::trim(mlc::Err_Molecule_Mess);
  EXPECT_NEAR(atoms.atoms(2).x[0], 0.5f, 1e-6);
  EXPECT_NEAR(atoms.atoms(2).x[1], 0.5f, 1e-6);
  EXPECT_NEAR(atoms.atoms(2).x[2], 0.65f, 1e-6);
  // The second has no readable frame: it keeps what its block gave.
  EXPECT_FALSE(x.Molecules(2).In_Crystal);
  EXPECT_EQ(x.Molecules(2).Centre, (sf::vec3<float>{}));

  // Lines without a usable block are no error: the count is 0 and the list is left unallocated.
  mlc::Molecular_Crystal_Type none = read_molecules(lines_of({"CELL 10 10 10 90 90 90", "  MOLE 1 indented C"}));
  EXPECT_FALSE(sf::err_strfiles);
  EXPECT_EQ(none.N_Mol, 0);
  EXPECT_FALSE(none.Molecules.allocated());
}

TEST(CflMolecularCrystal, EulerAnglesGiveTheMatrixOfTheFrame) {
  // The block gives the angles 10 20 30, but the frame line after it replaces them. The word EULER
  // is kept as the single letter E.
  const auto lines = lines_of({"MOLEX 1 e C", "0 0 0 10 20 30 EULER NONE", "0 0 0 0 0 0", "A C 0 0 0",
                               "XYZ_FRAME 0.5 0.9 0.6  0.8 0.4 0.4  0.5 0.5 0.5"});
  const mlc::Molecular_Crystal_Type x = read_molecules(lines);
  ASSERT_FALSE(sf::err_strfiles) << message();
  const mlc::Molecule_Type& m = x.Molecules(1);
  EXPECT_EQ(m.Orient_Type, "E");
  // The matrix is the frame: its z column along the first point less the origin.
  const float len = std::sqrt(0.16f + 0.01f);
  // The first point less the origin is (0, 0.4, 0.1), of length sqrt(0.17) = 0.412, so the z
  // column is about (0, 0.970, 0.243). Fractions can be used as they are because the cell is
  // cubic.
  EXPECT_NEAR(m.Euler_Matrix(1, 3), 0.0f, 1e-5);
  EXPECT_NEAR(m.Euler_Matrix(2, 3), 0.4f / len, 1e-5);
  EXPECT_NEAR(m.Euler_Matrix(3, 3), 0.1f / len, 1e-5);
  sf::mat3<float> again{};
  // The angles stored with the molecule must give the same matrix again; otherwise matrix and
  // angles would describe two orientations.
  mlc::Orientation_Matrix_From_Angles("E", m.Orient_Angles[0], m.Orient_Angles[1], m.Orient_Angles[2], again);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(again(i, j), m.Euler_Matrix(i, j), 2e-5);
}

TEST(CflMolecularCrystal, FailuresKeepTheMoleculesReadBefore) {
  mlc::Molecular_Crystal_Type x =
      read_molecules(lines_of({"MOLE 1 one C", "A C 0 0 0", "MOLE two C", "B C 0 0 0", "MOLE 1 three C", "C C 0 0 0"}));
  // The second header has no atom count. Reading stops there, so "one" is kept and the correct
  // block "three" is not reached.
  EXPECT_TRUE(sf::err_strfiles);
  EXPECT_EQ(message(), "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!");
  ASSERT_EQ(x.N_Mol, 1);
  EXPECT_EQ(lsu::trim(x.Molecules(1).Molecule_Name), "one");

  // The header announces two atoms and the lines end after one: a molecule cut short is not
  // counted.
  x = read_molecules(lines_of({"MOLE 2 short C", "A C 0 0 0"}));
  EXPECT_EQ(message(), "Error reading Molecule information!");
  EXPECT_EQ(x.N_Mol, 0);

  // The three points lie on one line and span no plane. The molecule itself was complete before
  // its frame line, so it still counts.
  x = read_molecules(lines_of({"MOLE 1 line C", "A C 0 0 0", "XYZ_FRAME 0.1 0.1 0.1 0.2 0.2 0.2 0.3 0.3 0.3"}));
  EXPECT_EQ(message(), "The three points of XYZ_FRAME do not define a frame for molecule: line");
  EXPECT_EQ(x.N_Mol, 1);

  x = read_molecules(lines_of({"MOLE 1 one C", "A C 0 0 0"}), 21);
  EXPECT_TRUE(sf::err_strfiles);
}

// ------------------------------------------------------------------- dispatch

const std::vector<std::string> benzene_file = lines_of({
    "TITLE benzene and two free atoms",
    "CELL 7.4 9.4 6.9 90 90 90",
    "SPGR P b c a",
    "ATOM Na1 Na+ 0.1 0.2 0.3 1.0",
    "ATOM Cl1 Cl- 0.6 0.2 0.3 1.2",
    "MOLEX 6 ring Z",
    "0.5 0.5 0.5 10 20 30 P NONE",
    "0 0 0 0 0 0",
    "C1 C",
    "C2 C 1.39",
    "C3 C 1.39 120 0 2 1",
    "C4 C 1.39 120 0 3 2 1",
    "C5 C 1.39 120 0 4 3 2",
    "C6 C 1.39 120 0 5 4 3",
    "MOLE 1 lone F",
    "X1 O 0.2 0.8 0.1",
});

TEST(MolecularStructureFile, CflGivesFreeAtomsAndPlacedMolecules) {
  const std::string path = write_lines("benzene.cfl", benzene_file);
  mlc::Molecular_Crystal_Type x;
  sf::Read_Structure_File(path, x, "CFL");
  ASSERT_FALSE(sf::err_strfiles) << message();
  EXPECT_EQ(x.N_Free, 2);
  EXPECT_EQ(lsu::trim(x.Free_Atoms(2).label), "Cl1");
  EXPECT_EQ(x.Spg.Multiplicity, 8);
  ASSERT_EQ(x.N_Mol, 2);
  EXPECT_TRUE(x.Molecules(1).In_Crystal);
  EXPECT_TRUE(x.Molecules(2).In_Crystal);  // placed because the cell is valid
  latx_atoms::Atom_List_Type all;
  mlc::Init_Err_Molecule();
  mlc::Molecular_Crystal_To_Atom_List(x, all);
  ASSERT_FALSE(mlc::Err_Molecule) << lsu::trim(mlc::Err_Molecule_Mess);
  // Two free atoms come first, then the six of the ring and the lone one: the ring is 3 to 8 and
  // the lone atom 9.
  ASSERT_EQ(all.natoms, 9);
  // Ring atoms lie 1.39 angstrom apart in the crystal.
  const auto cart = [&](int i) {
    // The cell edges differ, so distances have to be taken in Cartesian coordinates, not between
    // fractions.
    return latx_math_3d::matmul(x.Cell.Cr_Orth_cel, all.atoms(i).x);
  };
  for (int i = 3; i <= 8; ++i) {
    // After atom 8 the next one is atom 3 again. No line of the file gives that closing bond; it
    // comes out at 1.39 only if the angles of 120 and the torsions of 0 were applied correctly to
    // every atom.
    const auto a = cart(i), b = cart(i == 8 ? 3 : i + 1);
    EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 1.39, 1e-4) << i;
  }
  EXPECT_NEAR(all.atoms(9).x[1], 0.8f, 1e-6);  // a molecule in fractional coordinates stays where it is
}

TEST(MolecularStructureFile, OtherFormatsAndFailures) {
  mlc::Molecular_Crystal_Type x;
  sf::Read_Structure_File(std::string(SUITE_TEST_DATA) + "/rutile.cif", x, "cif");
  ASSERT_FALSE(sf::err_strfiles) << message();
  EXPECT_EQ(x.N_Free, 2);
  EXPECT_EQ(x.N_Mol, 0);

  // A crystal the CFL reader refuses: its error stays, and no molecules are read.
  std::vector<std::string> bad = benzene_file;
  // Index 2 is the SPGR line; the CELL line before it stays valid.
  bad[2] = lsu::fit_width("SPGR Q 9 z", 256);
  // x still holds the two atoms of rutile from the read above, so the zeros below also show that a
  // failed read clears what was there. The cell, read before the refused symbol, is the new one.
  sf::Read_Structure_File(write_lines("bad.cfl", bad), x, "CFL");
  EXPECT_TRUE(sf::err_strfiles);
  EXPECT_EQ(x.N_Free, 0);
  EXPECT_EQ(x.N_Mol, 0);
  EXPECT_NEAR(x.Cell.lengths[0], 7.4f, 1e-6);

  // Without a format argument a missing file gives the same message as an empty one.
  sf::Read_Structure_File(scratch("missing.cfl"), x);
  EXPECT_EQ(message(), "The file " + scratch("missing.cfl") + " contains nothing");
}

// ------------------------------------------------------------ written and read

void expect_same_molecule(const mlc::Molecule_Type& a, const mlc::Molecule_Type& b, const std::string& what) {
  EXPECT_EQ(lsu::trim(a.Molecule_Name), lsu::trim(b.Molecule_Name)) << what;
  // A failed ASSERT leaves this helper but not the test that called it. It is needed before the
  // atom loop, which indexes both molecules up to a.N_Atoms.
  ASSERT_EQ(a.N_Atoms, b.N_Atoms) << what;
  EXPECT_EQ(a.Coordinates_Type, b.Coordinates_Type) << what;
  // Only Euler or not is compared: a molecule whose type was never set is written as P, so the
  // exact text may differ after reading.
  EXPECT_EQ(a.Orient_Type == "E", b.Orient_Type == "E") << what;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(a.Centre[k], b.Centre[k], 1e-5) << what;
    EXPECT_NEAR(a.Orient_Angles[k], b.Orient_Angles[k], 1e-5) << what;
    EXPECT_NEAR(a.Centre_Mult[k], b.Centre_Mult[k], 1e-4) << what;
    EXPECT_NEAR(a.Orient_Mult[k], b.Orient_Mult[k], 1e-4) << what;
  }
  for (int k = 0; k < 3; ++k) {
    // A tensor is given if its own letter stands at its own place: T first, L second, S third. "T
    // S", "T-S" and "T  " thus compare by meaning, "NON" gives none, and the size test makes the
    // short "T" count as having no L and S.
    const auto given = [](const mlc::Molecule_Type& m, int place) {
      return m.Thermal_Type.size() > static_cast<std::size_t>(place) && m.Thermal_Type[place] == "TLS"[place];
    };
    EXPECT_EQ(given(a, k), given(b, k)) << what << " tensor " << k;
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(a.T_Tensor[k], b.T_Tensor[k], 1e-5) << what;
    EXPECT_NEAR(a.L_Mult[k], b.L_Mult[k], 1e-4) << what;
  }
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(a.S_Tensor(r, c), b.S_Tensor(r, c), 1e-5) << what;
  for (int i = 1; i <= a.N_Atoms; ++i) {
    EXPECT_EQ(lsu::trim(a.Atom_Label(i)), lsu::trim(b.Atom_Label(i))) << what;
    EXPECT_EQ(lsu::trim(a.Atom_Type(i)), lsu::trim(b.Atom_Type(i))) << what;
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(a.Coord(k, i), b.Coord(k, i), 1e-5) << what << " atom " << i;
      EXPECT_NEAR(a.Coord_Mult(k, i), b.Coord_Mult(k, i), 1e-4) << what;
      EXPECT_EQ(a.Connect(k, i), b.Connect(k, i)) << what;
    }
    EXPECT_NEAR(a.Biso(i), b.Biso(i), 1e-5) << what;
    EXPECT_NEAR(a.Occ(i), b.Occ(i), 1e-5) << what;
    EXPECT_NEAR(a.Occ_Mult(i), b.Occ_Mult(i), 1e-4) << what;
  }
}

TEST(MolecularStructureFile, WrittenCflReadsBackTheSameMolecules) {
  const std::string path = write_lines("source.cfl", benzene_file);
  mlc::Molecular_Crystal_Type x;
  sf::Read_Structure_File(path, x);
  ASSERT_FALSE(sf::err_strfiles) << message();
  // A third molecule with tensors, codes, Euler angles and a name with blanks.
  mlc::Molecule_Type& ring = x.Molecules(1);
  // ring refers into x, so these codes must be set before x is copied below to reach the written
  // file.
  ring.Coord_Mult(1, 2) = 31.0f;
  ring.Occ_Mult(4) = 0.5f;
  mlc::Molecule_Type tls;
  mlc::Allocate_Molecule(tls, 2);
  tls.Molecule_Name = lsu::fit_width("two atoms", 80);
  tls.Coordinates_Type = "C";
  tls.In_Crystal = true;
  tls.Orient_Type = "E";
  // The blank holds the place of L, which is not given; without it S would stand second and not be
  // recognised.
  tls.Thermal_Type = "T S";
  tls.Centre = {0.25f, 0.75f, 0.125f};
  tls.Orient_Angles = {12.5f, 33.0f, -71.25f};
  tls.Centre_Mult = {1.0f, 2.0f, 3.0f};
  tls.Orient_Mult = {0.0f, 0.0f, 4.0f};
  tls.T_Tensor = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  tls.S_Tensor(2, 3) = 0.004f;
  for (int i = 1; i <= 2; ++i) {
    tls.Atom_Label(i) = lsu::fit_width("N" + std::to_string(i), 20);
    tls.Atom_Type(i) = "N   ";
    tls.Coord(1, i) = 1.1f * (i - 1);
    tls.Biso(i) = 0.7f;
    tls.Occ(i) = 1.0f;
  }
  // A fourth one, with the T tensor alone, not yet placed in a crystal.
  mlc::Molecule_Type loose;
  mlc::Allocate_Molecule(loose, 1);
  loose.Molecule_Name = lsu::fit_width("loose", 80);
  loose.Coordinates_Type = "F";
  loose.Thermal_Type = "T";
  loose.T_Tensor = {0.02f, 0.02f, 0.03f, 0.0f, 0.0f, 0.0f};
  loose.Atom_Label(1) = lsu::fit_width("Xe", 20);
  loose.Atom_Type(1) = "Xe  ";
  loose.Coord(1, 1) = 0.1f;
  loose.Biso(1) = 1.5f;
  loose.Occ(1) = 1.0f;
  // The copy brings the cell, space group and free atoms of x. The list is then allocated anew for
  // four, so the first two molecules are assigned again from x.
  mlc::Molecular_Crystal_Type four = x;
  four.N_Mol = 4;
  four.Molecules.allocate(latx::bounds{1, 4});
  four.Molecules(1) = x.Molecules(1);
  four.Molecules(2) = x.Molecules(2);
  four.Molecules(3) = tls;
  four.Molecules(4) = loose;

  // Written, read back and written again: the same file and the same values.
  const auto write = [](const mlc::Molecular_Crystal_Type& crystal, const char* name) {
    const std::string path = scratch(name);
    EXPECT_EQ(runtime_units::open(72, path, {.status = "replace"}), 0);
    sf::Write_CFL(72, crystal, "molecular crystal");
    runtime_units::close(72);
    return path;
  };
  const std::string out = write(four, "written.cfl");
  mlc::Molecular_Crystal_Type back;
  sf::Read_Structure_File(out, back);
  ASSERT_FALSE(sf::err_strfiles) << message();
  EXPECT_EQ(back.N_Free, 2);
  EXPECT_NEAR(back.Free_Atoms(2).biso, 1.2f, 1e-5);
  ASSERT_EQ(back.N_Mol, 4);
  // In_Crystal is left out of this comparison because reading may change it: the fourth molecule
  // was written unplaced and comes back placed, as the next line checks.
  for (int k = 1; k <= 4; ++k) expect_same_molecule(four.Molecules(k), back.Molecules(k), "molecule " + std::to_string(k));
  EXPECT_TRUE(back.Molecules(4).In_Crystal);
  // Values are rounded when first written. Writing what was read back must give the same text, so
  // repeated saving does not make them drift.
  EXPECT_EQ(file_text(write(back, "written_again.cfl")), file_text(out));

  const auto lines = file_text(out);
  // Finds the first line with the given start. The checks below step from it to its neighbours:
  // one back is the blank line before the block, then one on the column heading, two the centre
  // and angles, three their codes. The ASSERT_NE before each group keeps them from stepping from
  // the end of the list.
  const auto at = [&](const std::string& start) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
  };
  ASSERT_NE(at("MOLEX    6  ring  Z"), lines.end());
  EXPECT_EQ(*(at("MOLEX    6  ring  Z") - 1), "");
  EXPECT_EQ(*(at("MOLEX    6  ring  Z") + 1),
            "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal");
  EXPECT_EQ(*(at("MOLEX    6  ring  Z") + 2),
            "    0.50000    0.50000    0.50000   10.00000   20.00000   30.00000      P          NON");
  // A name with a blank is written in quotes, so that it reads back as one word.
  ASSERT_NE(at("MOLEX    2  \"two atoms\"  C"), lines.end());
  // The codes of centre and angles are integers; T and S given, L not.
  EXPECT_EQ(*(at("MOLEX    2  \"two atoms\"  C") + 2),
            "    0.25000    0.75000    0.12500   12.50000   33.00000  -71.25000      E          T-S");
  EXPECT_EQ(*(at("MOLEX    2  \"two atoms\"  C") + 3),
            "         1         2         3         0         0         4   ! Refinemencodes");
  // A molecule not placed yet is written as a MOLEX block at its centre and angles.
  ASSERT_NE(at("MOLEX    1  loose  F"), lines.end());
  // No centre, angles or type were set for this molecule, so zeros and P are written.
  EXPECT_EQ(*(at("MOLEX    1  loose  F") + 2),
            "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000      P          T  ");
  EXPECT_EQ(*(at("MOLEX    1  loose  F") + 3),
            "         0         0         0         0         0         0   ! Refinemencodes");
  EXPECT_NE(at("!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "), lines.end());
  // The source line was only "C2 C 1.39". The neighbour 1, the Biso of 0.5 and the occupancy of 1
  // were filled in on reading and are now written out.
  EXPECT_NE(at("C2                    C        1.39000     0.00000     0.00000   1   0   0     0.50000     1.00000  VARY"),
            lines.end());
}

}  // namespace
