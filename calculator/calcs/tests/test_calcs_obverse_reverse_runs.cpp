// OBV_REV through the program, on reflection files of a rhombohedral crystal
// twinned by reversal with a known reverse fraction (tests/data/, made and
// checked with python3-cctbx by scripts/gen_obverse_reverse_fixture.py): the
// twin file is the HKLF 5 file that cctbx reads back as the twin's
// intensities, each record under the indices of its own component, and the
// fraction estimated from the mean intensities is the reverse fraction of
// the data.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using tabulon_runs::run_job;

// The fraction that the run estimates from the mean intensities, or -1.
double estimated_fraction(const std::string& screen) {
  std::smatch m;
  static const std::regex line(R"(\. from mean intensities:\s+(-?\d+\.\d+))");
  return std::regex_search(screen, m, line) ? std::stod(m[1]) : -1.0;
}

// The file of each law is the HKLF 5 file that cctbx reads as the data, where
// a reflection of the reverse component alone was written under its indices
// in the obverse lattice (an absence there) while an overlapped one was
// written under the twin law; and the fraction of each is the data's, where
// the overlapped reflections, counted with both components, pulled it
// towards 0.5 (0.425 for 0.30, 0.312 for a crystal that is not twinned);
// without a reverse component the fraction from I/sigma is 0 too.
TEST(ObverseReverseRuns, TwinFileAndFractionAreThoseOfTheData) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* data;
    const char* law;
    const char* twin_file;  // the HKLF 5 file the run must write, or none
    double fraction;
  } cases[] = {
      {"obverse_reverse_law1", "", "obverse_reverse_law1_hklf5.hkl", 0.30},
      {"obverse_reverse_law2", " 2", "obverse_reverse_law2_hklf5.hkl", 0.45},
      {"obverse_reverse_single", "", nullptr, 0.0},
  };
  for (const auto& c : cases) {
    const std::string data = std::string(SUITE_TEST_DATA) + "/" + c.data + ".hkl";
    const tabulon_runs::Job_Run r = run_job("FILE " + std::string(c.data) + ".hkl\nOBV_REV" + c.law + "\n", "", {data});
    EXPECT_EQ(r.status, 0) << c.data << "\n" << r.screen;
    EXPECT_NEAR(estimated_fraction(r.screen), c.fraction, 0.02) << c.data << "\n" << r.screen;
    const std::string written = std::string(c.data) + "_hklf5.hkl";
    ASSERT_TRUE(std::filesystem::exists(written)) << c.data;
    if (c.twin_file)
      EXPECT_EQ(suite_testing::read_file(written), suite_testing::read_file(std::string(SUITE_TEST_DATA) + "/" + c.twin_file))
          << c.data;
    else
      EXPECT_NE(r.screen.find(". from mean intensity/sigma values:  0.000"), std::string::npos) << r.screen;
  }
}

}  // namespace
