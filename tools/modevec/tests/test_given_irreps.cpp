// Operators and irreps given in the input: the block read as written, and a
// round trip: the irreps that the program computes, written back as a
// LITTLE_GROUP block, give the same decomposition and basis functions.
#include <cmath>
#include <string>
#include <vector>

#include "irreps_basis.h"
#include "irreps_records.h"
#include "irreps_sites.h"
#include "irreps_test_support.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "suite_testing.h"

namespace {

namespace rec = irreps_records;
namespace lsu = latx_string_utilities;

// The operators and irreps of the records as a LITTLE_GROUP block, every
// irrep with a phase line.
std::string little_group_block() {
  // The minus before each dimension announces that a phase line follows each matrix line. Two
  // irreps of dimensions 1 and 2 with 8 operators give "LITTLE_GROUP 8 2 -1 -2".
  std::string block = "LITTLE_GROUP " + std::to_string(rec::N_Oper) + " " + std::to_string(rec::N_Irreps);
  for (int r = 1; r <= rec::N_Irreps; ++r) block += " -" + std::to_string(rec::Irrep_Dim(r));
  block += "\n";
  for (int g = 1; g <= rec::N_Oper; ++g) {
    // Label and blanks fill nine columns for one-digit and two-digit numbers alike (3 + 6 or 4 +
    // 5), so the symbol begins in column 10.
    block += "OP" + std::to_string(g) + std::string(g < 10 ? 6 : 5, ' ') + lsu::trim(rec::Oper_Symbol(g)) + "\n";
    for (int r = 1; r <= rec::N_Irreps; ++r) {
      std::string moduli = "MAT      ", phases = "PHA      ";
      // Elements go out row by row, b running fastest, the order in which the block is read.
      for (int a = 1; a <= rec::Irrep_Dim(r); ++a)
        for (int b = 1; b <= rec::Irrep_Dim(r); ++b) {
          moduli += runtime_format::format_line("(f10.6)", rec::Irrep_Mod(a, b, r, g));
          phases += runtime_format::format_line("(f10.6)", rec::Irrep_Phase(a, b, r, g));
        }
      block += moduli + "\n" + phases + "\n";
    }
  }
  return block;
}

// The second list has entries just for irreps that occur, so it can be shorter than the first.
struct outcome {
  std::vector<int> multiplicities;
  std::vector<int> functions;
};

// Runs the input and analyses site 1 alone. The records are global and outlive the run, so the
// caller can still read the operators and irreps afterwards.
outcome analyse(const std::string& input) {
  suite_testing::in_scratch_dir here;
  // Declared after the scratch directory, so it is destroyed first and its files are closed while
  // that directory is still in use.
  irreps_test::input_run run(input);
  EXPECT_FALSE(rec::Run_Stopped);
  outcome o;
  irreps_sites::Site_Calculations(1);
  irreps_basis::Decompose_Gamma();
  for (int nu = 1; nu <= rec::N_Irreps; ++nu) {
    o.multiplicities.push_back(rec::N_Nu_Mag(nu));
    if (rec::N_Nu_Mag(nu) == 0) continue;
    irreps_basis::Project_Basis_Functions(nu, rec::Site_Natoms(1));
    o.functions.push_back(irreps_basis::N_Basis);
  }
  return o;
}

TEST(GivenIrreps, ComputedIrrepsWrittenBackGiveTheSameBasisFunctions) {
  const struct {
    const char* group;
    const char* kvec;
    const char* atom;
  } cases[] = {
      {"P n m a", "0.5 0 0 X", "ATOM O O 0.11 0.25 0.31"},
      {"P 63/m m c", "0.3333 0.3333 0 K", "ATOM Co Co 0.3333 0.6667 0.25"},
  };
  for (const auto& c : cases) {
    const std::string tail = std::string("KVEC ") + c.kvec + "\nBASIR AXI\n" + c.atom + "\n";
    std::string block;
    outcome computed;
    {
      computed = analyse(std::string("SPGR ") + c.group + "\n" + tail);
      // The block must be taken before the second analysis, which overwrites the records it is
      // built from.
      block = little_group_block();
    }
    // The block goes before the KVEC line in tail, as the reader demands. Equal lists then also
    // require the irreps to keep their order.
    const outcome given = analyse(std::string("SPGR ") + c.group + "\n" + block + tail);
    EXPECT_EQ(given.multiplicities, computed.multiplicities) << c.group;
    EXPECT_EQ(given.functions, computed.functions) << c.group;
  }
}

// The header "-1 2" gives irrep 1 a phase line after each matrix line and irrep 2 none, so both
// layouts are read in one block.
TEST(GivenIrreps, BlockLinesAreReadAsWritten) {
  suite_testing::in_scratch_dir here;
  irreps_test::input_run run(
      "SPGR P 1 21 1\n"
      "little_group 2 2 -1 2\n"
      "E        x,y,z               anything after twenty characters\n"
      "M        1\n"
      "P        0\n"
      "M        1 0 0 1\n"
      "S        -x,y+1/2,-z\n"
      "M        1\n"
      "P        0.25\n"
      "M        0 1 -1 0\n"
      "KVEC 0 0.5 0 Z\n");
  ASSERT_FALSE(rec::Run_Stopped);
  EXPECT_EQ(rec::N_Oper, 2);
  EXPECT_EQ(rec::N_Irreps, 2);
  EXPECT_EQ(rec::Irrep_Dim(1), 1);
  EXPECT_EQ(rec::Irrep_Dim(2), 2);
  EXPECT_FLOAT_EQ(rec::Irrep_Phase(1, 1, 1, 2), 0.25f);  // the element i
  // Phases are fractions of a full turn: modulus 1 with phase 0.25 is exp(2 pi i / 4) = i, whose
  // imaginary part is 1.
  EXPECT_NEAR(rec::Irrep_Char_Im(1, 2), 1.0f, 1e-6f);
  // "0 1 -1 0" fills the matrix by rows, so element (1,2) is 1 and (2,1) is -1.
  EXPECT_FLOAT_EQ(rec::Irrep_Mod(1, 2, 2, 2), 1.0f);
  EXPECT_FLOAT_EQ(rec::Irrep_Mod(2, 1, 2, 2), -1.0f);
  EXPECT_EQ(rec::Oper_Rot(2)(2, 2), 1);
  EXPECT_FLOAT_EQ(rec::Oper_Trans(2)[1], 0.5f);
  // A lower-case header is read but not echoed.
  EXPECT_EQ(run.listing().find("little_group 2 2"), std::string::npos);
}

// Each block has one fault: a word for a number, three elements where dimension 2 needs four, an
// operator of two components, or 49 operators.
TEST(GivenIrreps, UnreadableBlockLinesStopTheRun) {
  const struct {
    const char* block;
    const char* message;
  } cases[] = {
      {"LITTLE_GROUP 1 1 1\nE        x,y,z\nM        one\n", " => Error reading M        one"},
      {"LITTLE_GROUP one 1 1\n",
       " => Error reading the numbers of operators, irreps and dimensions in: LITTLE_GROUP one 1 1"},
      {"LITTLE_GROUP 1 1 2\nE        x,y,z\nM        1 0 0\n", " => Error reading M        1 0 0"},
      {"LITTLE_GROUP 1 1 1\nE        x,y\nM        1\n", " => Error reading the operator in: E        x,y"},
      {"LITTLE_GROUP 49 1 1\n", " => At most 48 operators, 24 irreps and dimensions up to 48 can be given"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    irreps_test::input_run run(std::string("SPGR P 1\n") + c.block + "KVEC 0 0 0\n");
    EXPECT_TRUE(rec::Run_Stopped) << c.block;
    // listing() closes the output files before reading, so the whole message is on disk when it is
    // searched.
    EXPECT_NE(run.listing().find(c.message), std::string::npos) << c.block;
  }
}

}  // namespace
