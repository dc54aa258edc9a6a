// Best configurations as control-file phase blocks: the files of the kept
// solutions, read back by the control-file reader in place of the phase block
// of the job; the codewords, anisotropic lines and the Irf and Nvk columns.
#include <gtest/gtest.h>

#include <filesystem>

#include "best_configurations.h"
#include "search_common.h"
#include "search_test_support.h"

namespace {

namespace bc = best_configurations;
namespace sc = search_common;
namespace wa = work_arrays;
namespace cm = search_test::cm;
namespace lsu = search_test::lsu;
using search_test::Model_Test;
using search_test::Search_Test;

class Blocks_Test : public Search_Test {};

TEST_F(Blocks_Test, SolutionFilesReadBackAsThePhaseBlockOfTheJob) {
  set_up_job();
  cm::Job_Options.Nsolu = 2;
  for (int s = 1; s <= 2; ++s) {
    sc::BEST_RF(s) = 1.5f * s;
    for (int n = 1; n <= 8; ++n) wa::SOLUC(n, s) = 0.05f * n + 0.01f * s;
  }
  bc::Write_Best_Configurations(1);
  ASSERT_TRUE(std::filesystem::exists("pbso4.so2"));
  const std::string block = search_test::read_file("pbso4.so1");
  EXPECT_NE(block.find("!  Data for PHASE number:   1  ==> Current R_Bragg:     1.50"), std::string::npos);
  // the atoms stay at solution 1, the last one applied
  EXPECT_FLOAT_EQ(cm::Atoms(1).Atom_Par(1), wa::SOLUC(1, 1));
  EXPECT_FLOAT_EQ(cm::Atoms(4).Atom_Par(3), wa::SOLUC(8, 1));

  float expected[9];
  for (int n = 1; n <= 8; ++n) expected[n] = wa::SOLUC(n, 1);  // the reader clears the store
  // the job's control file with the phase block of solution 1 in place of its own
  std::string text = search_test::read_file(search_test::fixture_path("pbso4_sa.pcr"));
  const std::size_t from = text.find("!-------------------------------------------------------------------------------\n!  Data");
  const std::size_t to = text.find("!-------> Scale");
  text.replace(from, to - from, block);
  search_test::write_file("solution.pcr", text);
  ASSERT_EQ(read_control("solution.pcr"), 0);
  ASSERT_EQ(cm::Phases(1).Nat, 4);
  EXPECT_EQ(lsu::trim(cm::Phases(1).SpG_Symbol), "P n m a");
  for (int a = 1; a <= 4; ++a) {
    EXPECT_NEAR(cm::Atoms(a).Atom_Par(1), expected[2 * a - 1], 1e-5) << a;
    EXPECT_NEAR(cm::Atoms(a).Atom_Par(3), expected[2 * a], 1e-5) << a;
    EXPECT_FLOAT_EQ(cm::Atoms(a).Atom_Code(1), 10.0f * (2 * a - 1) + 1.0f);
  }
  EXPECT_NEAR(cm::Atoms(4).Atom_Par(2), 0.25f, 1e-6);
}

class Block_Layout_Test : public Model_Test {};

TEST_F(Block_Layout_Test, CodewordsBetasAndControlColumns) {
  set_phase(1, "P 1", {4.0f, 5.0f, 6.0f});
  cm::Phase_Type& ph = cm::Phases(1);
  lsu::assign_text(ph.Phase_Name, "Test phase");
  ph.Nvk = 2, ph.Nvk_Neg = "Y";
  cm::Phase_Patterns(1, 1).Irf = 4;
  const int g = add_atom(1, "Cu1", "CU", {0.1f, 0.2f, 0.3f});
  cm::Atoms(g).N_t = 2;
  for (int q = 13; q <= 18; ++q) cm::Atoms(g).Atom_Par(q) = 0.001f * (q - 12);
  refine(g, 1, 5, -1.0f);
  search_parameters({5});
  cm::Job_Options.Nsolu = 10;
  for (int s = 1; s <= 10; ++s) wa::SOLUC(5, s) = 0.01f * s;
  bc::Write_Best_Configurations(1);
  EXPECT_TRUE(std::filesystem::exists("model.so9"));
  EXPECT_FALSE(std::filesystem::exists("model.so10"));
  const std::string block = search_test::read_file("model.so1");
  EXPECT_NE(block.find("Cu1    CU      0.01000  0.20000  0.30000  0.00000  1.00000   0   0   2\n"
                       "                -51.00     0.00     0.00     0.00     0.00\n"),
            std::string::npos)
      << block;
  EXPECT_NE(block.find("      0.00100  0.00200  0.00300  0.00400  0.00500  0.00600\n"
                       "         0.00     0.00     0.00     0.00     0.00     0.00\n"),
            std::string::npos);
  // Irf written as 0, Nvk as -Nvk/2
  EXPECT_NE(block.find("   1   0   0 0.0 0.0 0.0   0   0   0   0   0        0.00  -1"), std::string::npos) << block;

  cm::Job_Options.Nsolu = 0;  // no file, the atoms unchanged
  std::filesystem::remove("model.so1");
  cm::Atoms(g).Atom_Par(1) = 0.7f;
  bc::Write_Best_Configurations(1);
  EXPECT_FALSE(std::filesystem::exists("model.so1"));
  EXPECT_FLOAT_EQ(cm::Atoms(g).Atom_Par(1), 0.7f);
}

}  // namespace
