// Molecule and free-atom blocks read from units and line lists; the listings
// of free atoms, molecules and molecular crystals.
#include <gtest/gtest.h>

#include "latx_crystallographic_symmetry.h"
#include "molecules_test_support.h"
#include "runtime_units.h"

namespace {

using namespace molecules_test;

// The message has a fixed width and is padded with blanks, which have to go before it is compared.
std::string message() { return trimmed(mc::Err_Molecule_Mess); }

// The readers and the listings share this one number, so each helper closes the unit before
// another opens it.
constexpr int unit = 41;

// Reads one molecule from a file holding the lines, by the unit reader.
mc::Molecule_Type from_unit(const std::vector<std::string>& lines) {
  const std::string path = write_file("read.cfl", lines);
  // EXPECT is used here because the ASSERT macros of GoogleTest return without a value and do not
  // compile in a function that returns one.
  EXPECT_EQ(runtime_units::open(unit, path, {.status = "old"}), 0);
  mc::Molecule_Type m;
  mc::Read_Molecule_From_Unit(unit, m);
  runtime_units::close(unit);
  return m;
}

// Reads one molecule from the lines by the line reader; n_ini returns its end.
mc::Molecule_Type from_lines(const std::vector<std::string>& lines, int& n_ini) {
  mc::Molecule_Type m;
  // n_ini goes both ways and counts lines from 1: on entry it is the line where the search begins,
  // after a successful read the last line of the block.
  mc::Read_Molecule_From_Lines(lines, n_ini, static_cast<int>(lines.size()), m);
  return m;
}
mc::Molecule_Type from_lines(const std::vector<std::string>& lines) {
  int n_ini = 1;
  // For tests that do not care where the block ended; the search starts at the first line.
  return from_lines(lines, n_ini);
}

// What a listing writes on a unit.
template <class Write>
std::vector<std::string> listing(Write write) {
  // write_file creates the file and gives its path, and the listing then replaces the content. The
  // unit must be closed before the file is read back, so that everything written has reached it.
  const std::string path = write_file("listing.txt", {});
  EXPECT_EQ(runtime_units::open(unit, path, {.status = "replace"}), 0);
  write(unit);
  runtime_units::close(unit);
  return read_file(path);
}

// The order of the lines is part of the format: header, position with angles, their codes, then
// values and codes for T, for L and for S, then the atoms. An atom ending in VARY takes its codes
// from the next line that is not a comment. The last line must stay unread.
const std::vector<std::string> placed_water{
    "! a molecule placed in the crystal",
    "   molex 3 \"water molecule\" cartesian   ! header comment",
    "  0.25 0.5 0.125  30 40 -50 euler TLS",
    "! codes of the position",
    "  11 21 31 0 0 41",
    "  0.01 0.02 0.03 0.004 0.005 0.006",
    "  0 0 0 0 0 0",
    "  1 2 3 4 5 6",
    "  0 0 0 1 1 1",
    "  11 12 13 21 22 23 31 32 33",
    "  1 2 3 4 5 6 7 8 9",
    "O1   O   0.0  0.0  0.0",
    "H1   H   0.96 0.0  0.0  1 0 0  1.2 VARY",
    "  51 61 71",
    "H2   H  -0.24 0.93 0.0  1 2 0  1.3 0.9 vary   ! two codes more",
    "! the codes",
    "  81 91 0 101 111",
    "ATOM after the block",
};

TEST(ReadMolecule, ExtendedBlockWithTensorsAndCodes) {
  // Both readers get the same block and have to fill the same record; only the line reader has a
  // position to report.
  for (int form = 0; form < 2; ++form) {
    mc::Init_Err_Molecule();
    int n_ini = 1;
    const mc::Molecule_Type m = form == 0 ? from_unit(placed_water) : from_lines(placed_water, n_ini);
    // The test stops here on an error, because the checks below index arrays that a failed read
    // may not have sized.
    ASSERT_FALSE(mc::Err_Molecule) << message();
    if (form == 1) {
      EXPECT_EQ(n_ini, 17);  // the last line of the block
    }
    EXPECT_EQ(trimmed(m.Molecule_Name), "water molecule");
    EXPECT_EQ(m.N_Atoms, 3);
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_TRUE(m.In_Crystal && m.Orient_Matrix_Set && m.Connectivity_Set);
    EXPECT_EQ(m.Orient_Type, "E");
    EXPECT_EQ(m.Thermal_Type, "TLS");
    EXPECT_EQ(m.Centre, (vec3<float>{0.25f, 0.5f, 0.125f}));
    EXPECT_EQ(m.Orient_Angles, (vec3<float>{30, 40, -50}));
    // The line of codes, 11 21 31 0 0 41, is split in the middle: three for the centre, then three
    // for the angles.
    EXPECT_EQ(m.Centre_Mult, (vec3<float>{11, 21, 31}));
    EXPECT_EQ(m.Orient_Mult, (vec3<float>{0, 0, 41}));
    mat3<float> e{};
    mc::Orientation_Matrix_From_Angles("E", 30, 40, -50, e);
    // Exact equality holds only while the reader builds its matrix with the same arithmetic as
    // this function, from the same angles.
    EXPECT_TRUE(m.Euler_Matrix == e);
    EXPECT_EQ(m.T_Tensor[5], 0.006f);
    EXPECT_EQ(m.L_Tensor[3], 4.0f);
    EXPECT_EQ(m.L_Mult[5], 1.0f);
    // The nine values come as 11 12 13 21 22 23 31 32 33, so the sixth belongs to row 2, column 3.
    EXPECT_EQ(m.S_Tensor(2, 3), 23.0f);  // row by row
    EXPECT_EQ(m.S_Mult(3, 1), 7.0f);
    EXPECT_EQ(trimmed(m.Atom_Label(3)), "H2");
    EXPECT_EQ(m.Atom_Type(2), "H   ");
    EXPECT_EQ(m.Coord(2, 3), 0.93f);
    // The first index is the place of the reference and the second the atom: H2 is atom 3 with the
    // references 1 2 0, so its second one is 2.
    EXPECT_EQ(m.Connect(2, 3), 2);
    // O1 gives nothing after its coordinates, so Biso falls back to 0.5 and Occ to 1.0.
    EXPECT_EQ(m.Biso(1), 0.5f);
    EXPECT_EQ(m.Occ(1), 1.0f);
    EXPECT_EQ(m.Biso(2), 1.2f);
    EXPECT_FLOAT_EQ(m.Occ(3), 0.9f);
    EXPECT_EQ(m.Coord_Mult(3, 2), 71.0f);
    // Codes come in the order x, y, z, Biso, Occ. H1 has just the three codes 51 61 71, so its
    // Biso code stays 0, while the five of H2 reach Occ.
    EXPECT_EQ(m.Biso_Mult(2), 0.0f);
    EXPECT_EQ(m.Coord_Mult(1, 3), 81.0f);
    EXPECT_EQ(m.Occ_Mult(3), 111.0f);
  }
}

TEST(ReadMolecule, PlainBlocksOneAfterAnother) {
  // The keyword may be MOLE or MOLECULE. Without the X no lines for position, angles or tensors
  // follow, and the atoms begin right below the header.
  const std::vector<std::string> lines{"title",          "MOLECULE 2 first C",   "  C1 C 0 0 0",
                                       "  C2 C 1.5 0 0", "MOLE 3 second Z",      "N1 N",
                                       "C1 C 1.47",      "C2 C 1.5 109.5 0 2 1", "rest"};
  int n_ini = 1;
  mc::Init_Err_Molecule();
  const mc::Molecule_Type first = from_lines(lines, n_ini);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(n_ini, 4);
  EXPECT_FALSE(first.In_Crystal);
  EXPECT_EQ(first.Orient_Type, " ");
  EXPECT_TRUE(first.Connectivity_Set);  // two atoms need no references
  ++n_ini;
  const mc::Molecule_Type second = from_lines(lines, n_ini);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(n_ini, 8);
  // The line of this atom, "C1 C 1.47", gives no reference; the reader supplies atom 1, the only
  // earlier one.
  EXPECT_EQ(second.Connect(1, 2), 1);  // atom 2 of a Z-matrix refers to atom 1
  EXPECT_EQ(second.Connect(2, 3), 1);

  const std::string path = write_file("two.cfl", lines);
  ASSERT_EQ(runtime_units::open(unit, path, {.status = "old"}), 0);
  // The unit stays open between the two calls, so the second read goes on behind the first block.
  // The record is used again and must hold only the second molecule afterwards.
  mc::Molecule_Type m;
  mc::Read_Molecule_From_Unit(unit, m);
  mc::Read_Molecule_From_Unit(unit, m);
  runtime_units::close(unit);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(trimmed(m.Molecule_Name), "second");

  // Three Cartesian atoms without references: read, but without connectivity.
  const mc::Molecule_Type three = from_lines({"MOLE 3 w C", "O 0 0 0", "H 1 0 0", "H 0 1 0"});
  EXPECT_FALSE(mc::Err_Molecule);
  EXPECT_FALSE(three.Connectivity_Set);
}

TEST(ReadMolecule, ZmatrixTorsionsAndReferences) {
  // Each atom of a Z-matrix needs one value more than the one before, up to the fourth: nothing, a
  // distance, then an angle, then a torsion.
  const std::vector<std::string> lines{"MOLE 4 chain Z", "C1 C", "C2 C 1.5", "C3 C 1.5 110 0 2 1",
                                       "C4 C 1.5 110 190 3 2 1"};
  mc::Init_Err_Molecule();
  // The readers differ here: the unit reader brings torsions into the range up to 180, so 190
  // becomes 190 - 360 = -170, while the line reader keeps 190 as written.
  EXPECT_EQ(from_unit(lines).Coord(3, 4), -170.0f);
  EXPECT_EQ(from_lines(lines).Coord(3, 4), 190.0f);
  std::vector<std::string> other = lines;
  other[4] = "C4 C 1.5 110 -190 3 2 1";
  EXPECT_EQ(from_unit(other).Coord(3, 4), 170.0f);
  other[4] = "C4 C 1.5 110 540 3 2 1";
  // 540 - 360 = 180, and the upper end of the range is kept as 180, not turned into -180.
  EXPECT_EQ(from_unit(other).Coord(3, 4), 180.0f);
  other[4] = "C4 C 1.5 110 60 -3 -2 -1";  // negative numbers pass the rule
  from_unit(other);
  EXPECT_FALSE(mc::Err_Molecule);

  // Atom 4 names itself as its first reference, but a reference has to point to an earlier atom.
  // The message quotes the numbers of the line without label, type and comment.
  other[4] = "C4 C 1.5 110 60 4 2 1 ! a cycle";
  from_lines(other);
  EXPECT_EQ(message(), "The Z-matrix connectivity is wrong: 1.5 110 60 4 2 1");
  // The third atom needs two references, so a 0 in the second place is refused. Atom 4 is still
  // wrong as well, but the message quotes atom 3, the first to fail.
  other[3] = "C3 C 1.5 110 0 2 0";
  from_unit(other);
  EXPECT_EQ(message(), "The Z-matrix connectivity is wrong: 1.5 110 0 2 0");
}

TEST(ReadMolecule, EveryMalformedBlockTellsWhat) {
  struct Case {
    std::vector<std::string> lines;
    const char* unit_message;
    // A null pointer means that the line reader gives the same message as the unit reader.
    const char* lines_message;
  };
  const std::string name = "w";
  // The cases follow the block from its header down to the codes of the atoms. The letters T, L
  // and S count by their place in the thermal type, so the N in "NL" and "NNS" fills the places
  // before the letter. Tensor lines need their exact number of values: seven for L fail just as
  // five for T do.
  const std::vector<Case> cases{
      {{"title", "CELL 1 2 3 90 90 90"}, "Molecule not found in file!", "Not found Molecule"},
      {{"MOLE 3 water"},
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!",
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!"},
      {{"MOLE 0 w C ! none"}, "Error reading the number of atoms in a molecule: MOLE 0 w C", nullptr},
      {{"MOLE -2 w C"}, "Error reading the number of atoms in a molecule: MOLE -2 w C", nullptr},
      {{"MOLE 2.5 w C"}, "Error reading the number of atoms in a molecule: MOLE 2.5 w C", nullptr},
      {{"MOLE 2 w Q", "A C"}, "Coordinates Type for Molecule Unknown!", nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P"}, "Error reading the position and angles of the molecule: w", nullptr},
      {{"MOLEX 1 w C", "0 0 x 0 0 0 P T"}, "Error reading the position and angles of the molecule: w", nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P T", "0 0 0 0 0"},
       "Error reading the position and angles of the molecule: w",
       nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P T", "0 0 0 0 0 0", "1 2 3 4 5"},
       "Error reading the tensor T of the molecule: w",
       nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P T", "0 0 0 0 0 0", "1 2 3 4 5 6", ""},
       "Error reading the codes of tensor T of the molecule: w",
       nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P NL", "0 0 0 0 0 0", "1 2 3 4 5 6 7"},
       "Error reading the tensor L of the molecule: w",
       nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P NL", "0 0 0 0 0 0", "1 2 3 4 5 6", "1"},
       "Error reading the codes of the tensor L of the molecule: w",
       nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P NNS", "0 0 0 0 0 0", "1 2 3 4 5 6"},
       "Error reading the tensor S of the molecule: w",
       nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P NNS", "0 0 0 0 0 0", "1 2 3 4 5 6 7 8 9", "1 2 3"},
       "Error reading the code of tensor S of the molecule: w",
       nullptr},
      {{"MOLEX 1 w C", "0 0 0 0 0 0 P T", "0 0 0 0 0 0"}, "Error reading Molecule information!", nullptr},
      {{"MOLE 3 w C", "A C 0 0 0", "! the other two atoms are missing"},
       "Error reading Molecule information!",
       nullptr},
      {{"MOLE 1 w C", "A C VARY"}, "Error reading Molecule information (II)!", nullptr},
      {{"MOLE 1 w C", "A C 1 2 3 4 5 6 7 8 9"}, "Error reading the atoms in the molecule: w", nullptr},
      {{"MOLE 1 w C", "A C 1 2 3 VARY"}, "Error reading the refinement codes of atoms in the molecule: w", nullptr},
      {{"MOLE 1 w C", "A C 1 2 3 VARY", "1 1 1 1"},
       "Error reading the refinement codes of atoms in the molecule: w",
       nullptr},
  };
  for (const Case& c : cases) {
    mc::Molecule_Type m = from_unit(c.lines);
    EXPECT_TRUE(mc::Err_Molecule) << c.lines[0];
    EXPECT_EQ(message(), c.unit_message) << c.lines.back();
    // The position is set again for every case, because the line reader moves it and the next case
    // has to start at its own first line.
    int n_ini = 1;
    from_lines(c.lines, n_ini);
    EXPECT_EQ(message(), c.lines_message ? c.lines_message : c.unit_message) << c.lines.back();
    if (c.lines_message && std::string(c.lines_message) == "Not found Molecule") {
      // When no header is found, the position ends one past the last line: 3 for these two lines.
      EXPECT_EQ(n_ini, 3);
    }
  }
  // A failed type leaves the atoms sized and blank.
  const mc::Molecule_Type unknown = from_unit({"MOLE 2 w Q", "A C"});
  EXPECT_EQ(unknown.N_Atoms, 2);
  EXPECT_EQ(unknown.Atom_Label(1), std::string(20, ' '));
}

TEST(ReadMolecule, LineDetails) {
  mc::Init_Err_Molecule();
  const mc::Molecule_Type m =
      from_lines({"MOLEX 3 a_name_longer_than_twenty_characters F", "0 0 0 0 0 0 polar TS", "0 0 0 0 0 0",
                  "1 2 3 4 5 6", "0 0 0 0 0 0", "MOLEX-like first 0.1", "", "X C 0.1234 0.2"});
  ASSERT_FALSE(mc::Err_Molecule) << message();
  // The name is cut to 20 characters here, although the field of the record is wider.
  EXPECT_EQ(trimmed(m.Molecule_Name), "a_name_longer_than_t");
  EXPECT_EQ(m.Orient_Type, "P");
  // In "TS" the S stands in the second place, which belongs to L, so no lines of S are expected.
  // After the values and codes of T the atoms follow directly.
  EXPECT_EQ(m.Thermal_Type, "TS ");
  EXPECT_EQ(m.T_Tensor[5], 6.0f);
  // A label that begins like the keyword is still read as an atom, because the reader is already
  // inside a block.
  EXPECT_EQ(trimmed(m.Atom_Label(1)), "MOLEX-like");
  EXPECT_EQ(m.Atom_Label(2), std::string(20, ' '));  // a blank line is an atom
  EXPECT_EQ(m.Biso(2), 0.5f);
  EXPECT_EQ(m.Coord(1, 3), 0.1234f);
  // A word of the numbers that is no number (a value with a deviation, a text) is an error,
  // never the end of the numbers that would leave the coordinates after it at 0.
  // The message names the word and its field, however long the line; the
  // coordinates are named as the block's header names them for their kind.
  const struct {
    const char* header;
    const char* atom;
    const char* named;
  } atoms[] = {
      {"MOLE 1 w F", "X C 0.1234(5) 0.2", "atom X, field X, value '0.1234(5)'"},
      {"MOLE 1 w F", "X C 0.1 abc 0.3", "atom X, field Y, value 'abc'"},
      {"MOLE 1 w Z", "X C 0.1 abc 0.3", "atom X, field Bond-Angle, value 'abc'"},
      {"MOLE 1 w F", "X C 0.1 0.2 0.3 1 x 0", "atom X, field N2, value 'x'"},
      {"MOLE 1 w F", "X C 0.06480   0.25000   0.68241   0 0 0         abc", "atom X, field Biso, value 'abc'"},
      {"MOLE 1 w F", "X C 0.06480   0.25000   0.68241   0 0 0         0.46  NaN", "atom X, field Occ, value 'NaN'"},
      {"MOLE 1 w F", "X C 0.06480   0.25000   0.68241   0 0 0  0.46  0.5 junk", "atom X, after Occ, value 'junk'"}};
  for (const auto& [header, atom, named] : atoms) {
    int n_ini = 1;
    from_lines({header, atom}, n_ini);
    EXPECT_TRUE(mc::Err_Molecule) << atom;
    // The wanted text is searched for and not compared whole, so the message may say more after
    // the part that names the word.
    EXPECT_NE(message().find("Error reading the atoms in the molecule: w, " + std::string(named)), std::string::npos)
        << message();
  }
}

// ----------------------------------------------------------------- free atoms

TEST(ReadFreeAtoms, BlockWithCodes) {
  const std::string path = write_file(
      "free.cfl", {"title", "  atom  4  free atoms", "Oxygen12 O  0.1 0.2 0.3 0.8 0.5 VARY", "! codes",
                   "11 21 31 41 51", "Fe1 Fe2+ 0.5 0.5 0.5 vary", "1 2 3", "! a comment is an atom here", "X1 C 0.1"});
  ASSERT_EQ(runtime_units::open(unit, path, {.status = "old"}), 0);
  // There is room for five atoms and the block holds four, so n has to tell how many records are
  // filled.
  latx::barray1<latx_atoms::Atom_Record_Type> atoms(5);
  int n = -1;
  // An old error is planted here: the reader has to clear it by itself when the block is good.
  mc::Err_Molecule = true;
  mc::Read_Free_Atoms(unit, atoms, n);
  runtime_units::close(unit);
  ASSERT_FALSE(mc::Err_Molecule) << message();
  EXPECT_EQ(n, 4);
  // Of the eight characters of "Oxygen12" the label keeps six, padded with blanks to 20.
  EXPECT_EQ(atoms(1).label, "Oxygen" + std::string(14, ' '));
  EXPECT_EQ(atoms(1).chem_symbol, "O ");
  // On the line Biso comes before Occ, 0.8 and then 0.5, and the codes follow the same order, so
  // the fifth code, 51, belongs to Occ.
  EXPECT_EQ(atoms(1).occ, 0.5f);
  EXPECT_EQ(atoms(1).biso, 0.8f);
  EXPECT_EQ(atoms(1).occ_mult, 51.0f);
  EXPECT_EQ(atoms(2).chem_symbol, "Fe");
  EXPECT_EQ(atoms(2).x_mult, (vec3<float>{1, 2, 3}));
  EXPECT_EQ(atoms(2).occ, 1.0f);
  // Comment lines are skipped before a line of codes, but not where an atom is due: there the '!'
  // becomes a label and uses up one of the four atoms.
  EXPECT_EQ(trimmed(atoms(3).label), "!");
  // The single coordinate 0.1 is not kept in part; all three stay 0, and no error is raised.
  EXPECT_EQ(atoms(4).x, (vec3<float>{}));  // fewer than three numbers: no position
  EXPECT_EQ(atoms(4).occ, 1.0f);
}

TEST(ReadFreeAtoms, CountsAndFailures) {
  // Gives back the count and the message of one read. n starts at -1, so a count of 0 or more
  // shows that the reader set it, and places is the number of records the caller offers.
  const auto read = [](std::vector<std::string> lines, int places = 3) {
    const std::string path = write_file("free_bad.cfl", lines);
    EXPECT_EQ(runtime_units::open(unit, path, {.status = "old"}), 0);
    latx::barray1<latx_atoms::Atom_Record_Type> atoms(places);
    int n = -1;
    mc::Read_Free_Atoms(unit, atoms, n);
    runtime_units::close(unit);
    return std::pair{n, message()};
  };
  // A count of zero is valid here and gives no message, unlike the header of a molecule, which
  // needs at least one atom.
  EXPECT_EQ(read({"ATOM 0"}), (std::pair<int, std::string>{0, ""}));
  EXPECT_EQ(read({"no atoms"}).second, "Atoms Information not found in file!");
  EXPECT_EQ(read({"ATOM"}).second, "Number of Free atoms not found in file!");
  EXPECT_EQ(read({"ATOM 2 3"}).second, "Number of Free atoms not found in file!");
  // The count keeps the 2 that was announced although one atom was read, so a caller must look at
  // the error before using the records.
  EXPECT_EQ(read({"ATOM 2", "A C 0 0 0"}), (std::pair<int, std::string>{2, "Free atoms Information was incomplete"}));
  EXPECT_EQ(read({"ATOM 1", "A C 0 0 0 VARY"}).second, "Error reading the refinement codes of free atoms");
  // The message is 48 characters long; the two places behind it must be blank, with no other text
  // attached.
  EXPECT_EQ(mc::Err_Molecule_Mess.substr(48, 2), "  ");
  EXPECT_EQ(read({"ATOM 1", "A C 0 0 0 VARY", "1 2"}).second, "Error reading the refinement codes of free atoms");
  // The lambda offers three records, so a count of 4 is refused instead of writing past the end of
  // the array.
  EXPECT_EQ(read({"ATOM 4", "A C 0 0 0"}).second, "Number of Free atoms larger than the atom records given: 4");
  EXPECT_EQ(read({"ATOM 1", "A C 0 0 0 1 1 7"}).second,
            "Error reading the free atoms: more than five numbers for atom: A");
  // A coordinate that does not read whole is refused, rather than the atom put at the origin.
  for (const char* word : {"1.2.3", "1/0", "abc", "NaN", "-Inf"}) {
    const std::string said = read({"ATOM 1", std::string("A C 0.1 ") + word + " 0.3 0.5"}).second;
    EXPECT_EQ(said.find("Error reading the free atoms: atom A, field y, value '" + std::string(word) + "'"), 0u) << said;
  }
  // Text after the three coordinates ends the numbers without an error, unlike on the atom line of
  // a molecule, where a word behind Occ is refused.
  EXPECT_EQ(read({"ATOM 1", "A C 0.1 0.2 0.3 0.5 the first"}), (std::pair<int, std::string>{1, ""}));
}

// ------------------------------------------------------------------- listings

TEST(Listings, FreeAtomTable) {
  latx::barray1<latx_atoms::Atom_Record_Type> atoms(1);
  atoms(1).label = "C1" + std::string(18, ' ');
  atoms(1).chem_symbol = "C ";
  atoms(1).x = {0.125f, 0.25f, -0.5f};
  atoms(1).occ = 1.0f;
  atoms(1).biso = 0.75f;
  // The count passed in decides what is listed, not the size of the array: with 0 the heading is
  // written and the one record is left out.
  const auto none = listing([&](int u) { mc::Write_Free_Atoms(atoms, 0, u); });
  EXPECT_EQ(none, (std::vector<std::string>{" ", " => Number of Free Atoms:    0", " ",
                                            "     Atom      Chem        x/a        y/b        z/c       Occ     Biso",
                                            "    " + std::string(68, '=')}));
  const auto one = listing([&](int u) { mc::Write_Free_Atoms(atoms, 1, u); });
  ASSERT_EQ(one.size(), 6u);
  // The table shows Occ before Biso, 1.0000 and then 0.7500, the reverse of the order in which a
  // block is read.
  EXPECT_EQ(one[5], "    C1         C         0.1250     0.2500    -0.5000     1.0000     0.7500");
}

TEST(Listings, MoleculeWithAndWithoutPlacement) {
  mc::Molecule_Type m = make_molecule(
      {{"O1", "O", {0, 0, 0}}, {"H1", "H", {0.96, 0, 0}}, {"H2", "H", {-0.24, 0.93, 0}}, {"X", "DU", {9, 9, 9}}}, "C",
      "water");
  const auto plain = listing([&](int u) { mc::Write_Molecule_Info(m, u); });
  ASSERT_EQ(plain.size(), 18u);
  EXPECT_EQ(plain[2], " =>  MOLECULE of name :  water");
  EXPECT_EQ(plain[3], "            Type of Molecular description: CARTESIAN COORDINATES");
  EXPECT_EQ(plain[4], "                          Number of atoms:   4");
  EXPECT_EQ(plain[5], std::string(28, ' ') + "Atom    Type        XC          YC          ZC    N1  N2  N3 ");
  EXPECT_EQ(plain[7], std::string(28, ' ') + "H1" + std::string(20, ' ') +
                          "H        0.96000     0.00000     0.00000   0   0   0");
  // The geometric centre leaves out the dummy atom and counts only the others.
  EXPECT_EQ(plain[12], "  => Geometrical centre of molecule ( water ):   0.24000   0.31000   0.00000");
  EXPECT_EQ(plain[14], "  => Euler Matrix of molecule ( water ):");
  EXPECT_EQ(plain[15], std::string(28, ' ') + "   0.00000   0.00000   0.00000");

  m.In_Crystal = true;
  // The blank in the middle is the place of L, so T and S are listed and L is left out.
  m.Thermal_Type = "T S";
  m.Orient_Type = "P";
  m.Orient_Angles = {90, 0, 0};
  // One code that is not zero is enough to bring a second row under the atom, with all five codes
  // in the columns of their values.
  m.Occ_Mult(2) = 1.0f;
  m.Coordinates_Type = "s";
  const auto placed = listing([&](int u) { mc::Write_Molecule_Info(m, u); });
  EXPECT_EQ(placed[3], "            Type of Molecular description: SPHERICAL COORDINATES");
  EXPECT_EQ(placed[7],
            "   Orientation POLAR angles (PHI,THE,CHI):    90.00000    0.00000    0.00000 (radians:  1.57080  0.00000  "
            "0.00000)");
  EXPECT_EQ(placed[9].substr(0, 43), "       T-tensor (T11,T22,T33,T12,T13,T23): ");
  EXPECT_EQ(placed[11].substr(0, 43), "       S-tensor             (S11,S12,S13): ");
  EXPECT_EQ(placed[13].substr(0, 43), "                            (S31,S32,S33): ");
  EXPECT_EQ(placed[14], std::string(28, ' ') +
                            "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ");
  EXPECT_EQ(placed[16], std::string(28, ' ') + "H1" + std::string(20, ' ') +
                            "H        0.96000     0.00000     0.00000   0   0   0     0.50000     1.00000");
  // The row stands under H1 and shows four zeros and the 1 set above for Occ.
  EXPECT_EQ(placed[17], std::string(40, ' ') + "     0.00000     0.00000     0.00000" + std::string(12, ' ') +
                            "     0.00000     1.00000");
  EXPECT_EQ(placed.size(), 25u);  // no L lines, no centre of a spherical molecule
}

TEST(Listings, MolecularCrystal) {
  mc::Molecular_Crystal_Type x;
  // No free atoms are allocated, so the listing has to leave out their whole table, heading
  // included. Write_Free_Atoms on its own would write the heading even for a count of 0.
  mc::Allocate_Molecular_Crystal(x, std::nullopt, 1);
  x.Cell = make_cell(5, 5, 5, 90, 90, 90);
  latx_crystallographic_symmetry::Set_SpaceGroup("P 1", x.Spg);
  x.Molecules(1) = make_molecule(methane(), "C", "methane");
  const auto lines = listing([&](int u) { mc::Write_Molecular_Crystal(x, u); });
  EXPECT_EQ(lines[2], "      Molecular Crystal Information  ");
  int free_lines = 0, molecule_lines = 0;
  for (const std::string& l : lines) {
    // The comparison adds 1 for each line that holds the text, so the checks below catch a part
    // that is repeated as well as one that is left out.
    free_lines += l.find("Number of Free Atoms") != std::string::npos;
    molecule_lines += l.find("MOLECULE of name :  methane") != std::string::npos;
  }
  EXPECT_EQ(free_lines, 0);
  EXPECT_EQ(molecule_lines, 1);
}

}  // namespace
