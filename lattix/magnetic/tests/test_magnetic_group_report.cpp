// The report of a magnetic space group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latx_magnetic_groups.h"
#include "magnetic_test_support.h"

namespace {

namespace mg = latx_magnetic_groups;
using magnetic_test::text;

// A record read from control-file lines with one centring and two anti-translations.
mg::Magnetic_Space_Group_Type cmmm() {
  // The line "4 2 1 2" announces 4 operators, centre code 2, 1 centring vector and 2
  // anti-translations, and the sections below must supply exactly these numbers. The reader
  // expands them to 4 x 2 x (2 + 2) = 32 operators.
  const std::vector<std::string> block = {
      "C_cmm'm'  number: 65.489  <--Magnetic Space group symbol", "N_Clat", "4 2 1 2", "Centring vectors",
      "0.5 0.5 0", "Anti-Centring vectors", "0 0 0.5", "0.5 0.5 0.5", "SYMM x,y,z,+1",
      "SYMM -x,-y,z,-1", "SYMM -x,y,-z,-1", "SYMM x,-y,-z,+1"};
  // The error state is global, so it is cleared before the read; otherwise an error left by an
  // earlier test could fail the check below.
  mg::init_err_magnetic();
  mg::Magnetic_Space_Group_Type g;
  mg::Read_Magnetic_SpG_From_Lines(block, 1, static_cast<int>(block.size()), g, "PCR");
  EXPECT_FALSE(mg::err_magnetic);
  // The block carries none of these four fields, so they are set by hand, padded to the width of
  // each text field.
  g.parent_number = 65;
  g.parent_name = text("C m m m", 20);
  g.transform_from_parent = text("a,b,2c;0,0,0", 40);
  g.number_og = text("65.1.489", 15);
  return g;
}

TEST(MagneticGroupReport, HeaderTranslationsAndReducedSet) {
  const mg::Magnetic_Space_Group_Type g = cmmm();
  const std::vector<std::string> lines = magnetic_test::lines_of([&](int u) { mg::write_magnetic_space_group(g, u); });
  // The printed number of centring vectors leaves out the null translation, so a
  // lattice_point_count of 2 appears as 1. Translations are set in cells of 50 characters, two to
  // a line: the two anti-translations fill one line, and the blank line of 100 characters follows
  // from that.
  const std::vector<std::string> header = {
      "",
      "",
      "        Information on Magnetic Space Group: ",
      "        ------------------------------------ ",
      "",
      " =>              Shubnikov Number:    0",
      " =>                    BNS Number:  65.489",
      " =>                     OG Number: 65.1.489",
      " =>                    BNS Symbol: C_cmm'm'",
      " =>                     OG Symbol: ",
      " =>        Type of Magnetic group:   4",
      " =>           Parent group number:  65",
      " =>           Parent group Symbol: C m m m",
      " =>    Transformation from parent: a,b,2c;0,0,0",
      " =>    Transformation to standard: ",
      " =>                Crystal system: " + std::string(12, ' '),
      " =>                  Lattice type:  ",
      " =>           Lattice type Symbol:   ",
      " =>    Number of centring vectors:   1",
      " =>   Number of anti-translations:   2",
      " => Number of reduced set of S.O.:   4",
      " =>         General Multiplicitiy:  32",
      " =>                       Centred:   2",
      " =>                Centrosymmetry: " + std::string(80, ' '),
      " =>        Generators (exc. -1&L):   0",
      " => Centring vectors:  1",
      text(" => Latt( 1): (1/2,1/2,0)", 100),
      " => Anti-Centring vectors:  2",
      text(" => aLatt( 0): (0,0,1/2)", 50) + text(" => aLatt( 1): (1/2,1/2,1/2)", 50),
      text("", 100),  // the page's next line, left blank after a full one
      "",
      " => Reduced set (no centre & no (anti)centring) of Symmetry Operators and Symmetry Symbols",
      "",
      text(" => SYMM(  1): x,y,z mx,my,mz +1", 59) + "Symbol: 1",
      text(" => SYMM(  2): -x,-y,z mx,my,-mz -1", 59) + "Symbol: 2 0,0,z",
  };
  // The expected lines stop after the second operator; the other two of the reduced set of 4 take
  // one line each.
  ASSERT_EQ(lines.size(), header.size() + 2);
  for (std::size_t k = 0; k < header.size(); ++k) EXPECT_EQ(lines[k], header[k]) << k;
}

TEST(MagneticGroupReport, FullListAndOffOriginCentre) {
  mg::Magnetic_Space_Group_Type g = cmmm();
  // Only the counts and the centre are changed: the operators and the multiplicity of 32 stay.
  // With no translation left to print, those sections vanish and the title of the list moves up to
  // index 27.
  g.lattice_point_count = 1;
  g.anti_translation_count = 0;
  g.centre_code = 0;
  g.centre_coords = {0.25f, 0.0f, 0.5f};
  std::vector<std::string> lines = magnetic_test::lines_of([&](int u) { mg::write_magnetic_space_group(g, u, true); });
  EXPECT_EQ(lines[22], " =>                       Centred:   0");
  // Centre code 0 adds this line with the coordinates as fractions; code 2, in the test above, has
  // no such line.
  EXPECT_EQ(lines[23], " =>                     Centre at: (1/4,0,1/2)");
  EXPECT_EQ(lines[27], " => List of all Symmetry Operators and Symmetry Symbols");
  // The title at index 27 and the blank line after it make 29 lines before the first of the 32
  // operators.
  EXPECT_EQ(lines.size(), 29u + 32u);
  EXPECT_EQ(lines.back().substr(0, 15), " => SYMM( 32): ");

  // The reduced set that is the whole group takes the title of the full list.
  g.multiplicity = g.reduced_op_count;
  lines = magnetic_test::lines_of([&](int u) { mg::write_magnetic_space_group(g, u, false); });
  EXPECT_EQ(lines[27], " => List of all Symmetry Operators and Symmetry Symbols");
  EXPECT_EQ(lines.size(), 29u + 4u);

  // An empty record: the title and no operator.
  lines = magnetic_test::lines_of([](int u) { mg::write_magnetic_space_group(mg::Magnetic_Space_Group_Type{}, u); });
  // The count without the null translation stops at 0 here, where 0 - 1 would give -1.
  EXPECT_EQ(lines[18], " =>    Number of centring vectors:   0");
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(lines[lines.size() - 2], " => List of all Symmetry Operators and Symmetry Symbols");
}

}  // namespace
