// The damping of the shifts through real refinements: a shift is halved
// where it reverses the parameter's last kept shift, and a negative shift is
// halved until a positive one has been kept. Refinements that a looser
// damping sends elsewhere: the three stages of a laboratory X-ray pattern of
// fluorapatite, whose second stage otherwise stops in a false minimum of the
// widths (Chi2 7.2 for 3.2, and Rwp 14.3 for 9.1 at the end), and a profile
// matching with a fixed scale, the zero started 0.1 degrees above its
// minimum, which otherwise ends its 200 cycles unconverged (Rwp 10.3 for 7.6).
#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qvrun_test;

// The control file CODE.pcr of the scratch directory with the code lines of
// a stage file.
void apply_codes(const std::string& codes, const std::string& code) {
  const suite_testing::in_scratch_dir here;
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file("awk", {"-f", APPLY_CODES_SCRIPT, codes, code + ".pcr"},
                                                      "next.pcr", &status));
  ASSERT_EQ(status, 0);
  fs::rename("next.pcr", code + ".pcr");
}

struct Stage {
  bool converged = false;
  double rwp = 0, chi2 = 0;
};

// Runs CODE, which must end well; its convergence and agreement.
Stage run_stage(const std::string& code) {
  Stage s;
  EXPECT_EQ(Run_Qvrun({code}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  s.converged = screen.find("Convergence reached at this CYCLE") != std::string::npos;
  const std::vector<double> r = R_Factors(screen);
  if (r.size() >= 3) s.rwp = r[1], s.chi2 = r[2];
  return s;
}

TEST(QvrunDamping, FluorapatiteRefinesInThreeStagesToItsMinimum) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(PATTERN_TEST_DATA) / "FAP.XRA", dir / "FAP.XRA");
  fs::copy_file(fs::path(QVRUN_TEST_DATA) / "fap.pcr", dir / "fap.pcr");
  std::vector<Stage> stages{run_stage("fap")};
  for (const char* codes : {"fap_stage2.codes", "fap_stage3.codes"}) {
    apply_codes(std::string(QVRUN_TEST_DATA) + "/" + codes, "fap");
    if (HasFatalFailure()) return;
    stages.push_back(run_stage("fap"));
  }
  for (std::size_t k = 0; k < stages.size(); ++k) EXPECT_TRUE(stages[k].converged) << "stage " << k + 1;
  EXPECT_NEAR(stages[0].chi2, 12.8, 0.2);
  EXPECT_LT(stages[1].chi2, 3.5);
  EXPECT_LT(stages[2].chi2, 3.0);
  EXPECT_LT(stages[2].rwp, 9.5);
  // the refined cell of the pattern: a 9.3706, c 6.8850 A
  const std::string listing = Scratch("fap.out");
  EXPECT_NEAR(Refined(listing, "Cell_A_ph1_pat1"), 9.3706, 5e-4);
  EXPECT_NEAR(Refined(listing, "Cell_C_ph1_pat1"), 6.8850, 5e-4);
}

TEST(QvrunDamping, ProfileMatchingWithAFixedScaleConvergesFromAZeroAboveItsMinimum) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.XRA", dir / "PBSO4.XRA");
  std::string pcr = suite_testing::read_file(fs::path(PBSO4_EXAMPLE) / "pbso4x.pcr");
  // profile matching with a constant scale (Jbt 2), 200 cycles, the zero at 0.1
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"   5   0   0   0   0   0   0       1213.0400",
                                            "   5   0   0   2   0   0   0       1213.0400"},
        {"\n 25  0.10", "\n200  0.10"},
        {"\n  0.00000    1.0  0.00000", "\n  0.10000    1.0  0.00000"}}) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  std::ofstream(dir / "pm.pcr") << pcr;
  // everything of the example's second stage refined at once
  apply_codes(std::string(PBSO4_EXAMPLE) + "/stage2.codes", "pm");
  if (HasFatalFailure()) return;
  const Stage s = run_stage("pm");
  EXPECT_TRUE(s.converged) << Scratch("screen.log");
  EXPECT_LT(s.chi2, 2.6);
  EXPECT_LT(s.rwp, 7.8);
}

}  // namespace
