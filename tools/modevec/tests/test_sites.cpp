// Sites from ATOM and SUBL lines and their analysis under G_k.
#include <cmath>
#include <string>

#include "irreps_records.h"
#include "irreps_sites.h"
#include "irreps_test_support.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace rec = irreps_records;
namespace lsu = latx_string_utilities;

std::string name(int j, int site) { return lsu::trim(rec::Site_Atom_Name(j, site)); }

TEST(Sites, GeneralPositionGivesOneSiteOfTheWholeOrbit) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run("SPGR P 1 21/c 1\nKVEC 0 0 0\nATOM Fe Fe3+ 0.1 0.2 0.3 0.5 1.0\n");
  ASSERT_EQ(rec::N_Sites, 1);
  ASSERT_EQ(rec::Site_Natoms(1), 4);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(name(j, 1), "Fe_" + std::to_string(j));
  EXPECT_EQ(lsu::trim(rec::Site_Atom_Oper(1, 1)), "(x,y,z)");
  // Without CEL the positions are the plain images.
  EXPECT_FLOAT_EQ(rec::Site_Atom_Pos(3, 1)[0], -0.1f);
  EXPECT_NE(run.listing().find(" => Warning no BASIR keyword given ... default calculation for polar vectors"),
            std::string::npos);
}

// On the line (k, 0, 0) of P n m a the group of k has four operators and an
// atom on 4c splits into two sites of two atoms.
TEST(Sites, OrbitSplitByTheGroupOfKGivesNumberedSites) {
  const struct {
    const char* label;
    const char* first;
    const char* second;
  } cases[] = {{"Fe", "Fe1", "Fe2"}, {"Fe123", "Fe123", "Fe122"}};
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    irreps_test::input_run run(std::string("SPGR P n m a\nKVEC 0.3 0 0\nATOM ") + c.label + " Fe 0.1 0.25 0.3\n");
    ASSERT_EQ(rec::N_Sites, 2);
    EXPECT_EQ(rec::Site_Natoms(1), 2);
    EXPECT_EQ(rec::Site_Natoms(2), 2);
    EXPECT_EQ(name(1, 1), std::string(c.first) + "_1");
    EXPECT_EQ(name(1, 2), std::string(c.second) + "_1");
    const std::string listing = run.listing();
    EXPECT_NE(listing.find(std::string("   -> The atom site: ") + lsu::fit_width(c.label, 5) +
                           " is split in  2 orbits\n"
                           "   -> The total number of sites has been increased consequently"),
              std::string::npos);
  }
}

TEST(Sites, BasirCelKeepsGeneratedAtomsInTheCell) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run("SPGR P 1 21/c 1\nKVEC 0 0 0\nBASIR CEL\nATOM Fe Fe 0.1 0.2 0.3\n");
  for (int j = 1; j <= rec::Site_Natoms(1); ++j)
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(rec::Site_Atom_Pos(j, 1)[static_cast<std::size_t>(i)], 0.0f);
      EXPECT_LT(rec::Site_Atom_Pos(j, 1)[static_cast<std::size_t>(i)], 1.0f);
    }
  EXPECT_EQ(lsu::trim(rec::Site_Atom_Oper(3, 1)), "(-x,-y,-z) + (1,1,1)");
  EXPECT_EQ(lsu::trim(rec::Site_Atom_Symb(3, 1)), "-x+1,-y+1,-z+1");
}

TEST(Sites, SublatticesAreRelatedToTheirFirstAtom) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run("SPGR P -1\nKVEC 0 0 0\nSUBL Mn 2\nPOS 0.1 0.2 0.3\nPOS 0.9 0.8 -0.3\n");
  ASSERT_FALSE(rec::Run_Stopped);
  ASSERT_EQ(rec::Site_Natoms(1), 2);
  EXPECT_EQ(lsu::trim(rec::Site_Atom_Oper(2, 1)), "(-x,-y,-z) + (1,1,0)");
  EXPECT_EQ(lsu::trim(rec::Site_Atom_Symb(2, 1)), "-x+1,-y+1,-z");
  EXPECT_TRUE(rec::Atoms_Given);
}

// A position line gives x, y, z from column 5 of the line as written, whatever columns 1-4 hold:
// blanks, or an indented label (both were refused, the line read left-adjusted, "the label runs
// into column 5"); a label that, indented, runs into column 5 reads left-adjusted; a number that
// runs into column 5 is refused.
TEST(Sites, PositionLinesReadFromColumnFiveAsWritten) {
  const struct {
    const char* what;
    const char* line;  // the first of the two positions, (0.1, 0.2, 0.3)
    bool read;
  } cases[] = {
      {"a label", "POS 0.10000 0.20000 0.30000", true},
      {"columns 1-4 blank", "    0.10000 0.20000 0.30000", true},
      {"an indented label", "  Mn 0.10000 0.20000 0.30000", true},
      {"the layout gmodevec writes", "At    0.10000  0.20000  0.30000", true},
      {"an indented label that runs into column 5", "  POS 0.10000 0.20000 0.30000", true},
      {"x from column 4", "   0.10000 0.20000 0.30000", false},
      {"a label that runs into x", "Mn 10.1 0.2 0.3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suite_testing::in_scratch_dir here;
    irreps_test::input_run run("SPGR P -1\nKVEC 0 0 0\nSUBL Mn 2\n" + std::string(c.line) + "\nPOS 0.9 0.8 -0.3\n");
    const std::string listing = run.listing();
    EXPECT_EQ(rec::Run_Stopped, !c.read) << listing;
    if (c.read) {
      EXPECT_EQ(rec::Site_Natoms(1), 2);
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(rec::Site_Atom_Pos(1, 1)[static_cast<std::size_t>(k)], 0.1f * (k + 1));
      EXPECT_EQ(lsu::trim(rec::Site_Atom_Symb(2, 1)), "-x+1,-y+1,-z");
    } else {
      EXPECT_NE(listing.find(", line 4: SUBL Mn, position 1 of 2: the label runs into column 5, where x begins: " +
                             std::string(c.line)),
                std::string::npos)
          << listing;
    }
  }
}

TEST(Sites, SublatticesThatTheGroupDoesNotRelateStopTheRun) {
  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {"SUBL Mn 2\nPOS 0.1 0.2 0.3\nPOS 0.5 0.5 0.5\n",
       " => The atom at (  0.5000  0.5000  0.5000) does not belong to the same sublattice as that of (  0.1000  0.2000  0.3000)"},
      {"SUBL Mn 2\nPOS 0.1 0.2 0.3\nPOS 0.9 x\n", "  ERROR! -> exception occurred when reading sublattice positions "},
      {"SUBL Mn 3\nPOS 0.1 0.2 0.3\n", "  ERROR! -> exception occurred when reading sublattice positions "},
      {"SUBL Mn many\n", " => Error reading the number of positions of the SUBL line: SUBL Mn many"},
      {"SUBL Mn 49\n", " => A SUBL line can give at most 48 positions: SUBL Mn 49"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    irreps_test::input_run run(std::string("SPGR P -1\nKVEC 0 0 0\n") + c.input);
    EXPECT_TRUE(rec::Run_Stopped) << c.input;
    EXPECT_NE(run.listing().find(c.message), std::string::npos) << c.input;
  }
}

TEST(Sites, MoreThanTheLimitOfSitesIsRefused) {
  suite_testing::in_scratch_dir here;
  std::string input = "SPGR P 1\nKVEC 0 0 0\n";
  for (int i = 1; i <= 251; ++i) input += "ATOM A" + std::to_string(i) + " A 0." + std::to_string(i) + " 0 0\n";
  irreps_test::input_run run(input);
  EXPECT_TRUE(rec::Too_Many_Sites);
  EXPECT_FALSE(rec::Atoms_Given);
  EXPECT_EQ(rec::N_Sites, 251);
  const std::string listing = run.listing();
  EXPECT_NE(listing.find(" => No. of sites:  251\n \n => Too many sites! Diminish the input number of atoms!\n"
                         " => The number of sites is limited to: 250"),
            std::string::npos);
}

// The atoms of a site in groups of four, the signs of real phases, the
// characters; the returning vectors are lattice translations, centring ones
// included.
TEST(SiteAnalysis, PermutesTheAtomsWithTheirReturningVectors) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run("SPGR P -3\nKVEC 0 0 0.5\nBASIR AXI\nATOM Fe Fe 0.1 0.2 0.3\n");
  ASSERT_EQ(rec::Site_Natoms(1), 6);
  irreps_sites::Site_Calculations(1);
  EXPECT_FLOAT_EQ(rec::Char_P_Re(1), 6.0f);
  EXPECT_FLOAT_EQ(rec::Char_V(1), 3.0f);
  int inversion = 0;
  for (int g = 1; g <= rec::N_Oper; ++g)
    if (rec::Det_Rot(g) == -1 && rec::Oper_Rot(g)(1, 1) == -1 && rec::Oper_Rot(g)(2, 2) == -1) inversion = g;
  ASSERT_NE(inversion, 0);
  EXPECT_FLOAT_EQ(rec::Char_V(inversion), 3.0f);  // axial vectors do not change sign
  const std::string listing = run.listing();
  EXPECT_NE(listing.find("\n       Atoms:          1               2               3               4\n"
                         "       Phase:          +               +               +               +\n"),
            std::string::npos);
  EXPECT_NE(listing.find("\n                       5               6\n       Phase:          +               +\n"),
            std::string::npos);
  EXPECT_NE(listing.find("      Ch(V):  3.0  Chr(P):  6.0  Chr(T): 18.0\n"), std::string::npos);
}

// A propagation vector not equivalent to its opposite gives each atom's phase in the 16 columns
// of its atom number: Pnma, k = (0, 0, 0.3), the 4b site of Mn, whose images 1 and 3 of atom 2
// return by (0 0 -1) and (0 1 -1), a phase of -0.3.
TEST(SiteAnalysis, ComplexPhasesStandUnderTheirAtoms) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run("SPGR P n m a\nKVEC 0 0 0.3\nBASIR AXIAL\nATOM Mn Mn 0.0 0.0 0.5\n");
  ASSERT_FALSE(rec::K_Equiv_MinusK);
  irreps_sites::Site_Calculations(1);
  const std::string listing = run.listing();
  EXPECT_NE(listing.find("\n       Atoms:          2               1               4               3\n"
                         "       Phase:       0.0000         -0.3000          0.0000         -0.3000\n"),
            std::string::npos)
      << listing;
}

TEST(SiteAnalysis, ReturningVectorsOfACentredLattice) {
  suite_testing::in_scratch_dir here;
  // Kept in the cell, the eighth atom is the image of the first less a centring translation.
  irreps_test::input_run run("SPGR I 4/m m m\nKVEC 0 0 0.2\nBASIR CEL\nATOM Cu Cu 0.6 0.7 0.7\n");
  ASSERT_FALSE(rec::Run_Stopped);
  irreps_sites::Site_Calculations(1);
  bool centring_seen = false;
  for (int g = 1; g <= rec::N_Oper; ++g)
    for (int j = 1; j <= rec::Site_Natoms(1); ++j) {
      const auto& L = rec::Return_Vec(g, j);
      EXPECT_TRUE(latx_crystallographic_symmetry::lattice_trans(L, "I"));
      if (std::fabs(L[0] - std::round(L[0])) > 0.25f) centring_seen = true;
      EXPECT_FLOAT_EQ(rec::Phase_kR(g, j), 0.2f * L[2]);
    }
  EXPECT_TRUE(centring_seen);
  EXPECT_NE(run.listing().find(" Chi(P): "), std::string::npos);  // k is not equivalent to -k
}

}  // namespace
