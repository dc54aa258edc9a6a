// qvrun refines the bundled PbSO4 neutron pattern from its starting model to
// the published structure, writes its result files, and fails cleanly on
// input it cannot read.

#include "runtime_system.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The numbers of the last line of a listing that begins with the text.
std::vector<double> last_line_numbers(const std::string& listing, const std::string& start) {
  std::vector<double> values;
  std::istringstream lines(listing);
  std::string line, found;
  while (std::getline(lines, line))
    if (line.find(start) != std::string::npos) found = line;
  static const std::regex number(R"([-+]?\d+\.\d+(?:[eE][-+]?\d+)?)");
  for (std::sregex_iterator it(found.begin(), found.end(), number), end; it != end; ++it)
    values.push_back(std::stod(it->str()));
  return values;
}

// The refined value of a parameter from the listing's final parameter list.
double refined(const std::string& listing, const std::string& name) {
  const auto at = listing.rfind(": " + name);
  if (at == std::string::npos) return 1e30;
  return std::stod(listing.substr(at + name.size() + 2));
}

class QvrunPbso4 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
      fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, fs::path(suite_testing::scratch_path()) / file);
  }
  int Run(const std::vector<std::string>& arguments) {
    const suite_testing::in_scratch_dir here;
    int status = -1;
    EXPECT_TRUE(runtime_system::execute_program_to_file(QVRUN_PROGRAM, arguments, "screen.log", &status));
    return status;
  }
  static std::string Scratch(const std::string& name) { return read_file(suite_testing::scratch_file(name)); }
};

TEST_F(QvrunPbso4, NeutronPatternRefinesToThePublishedStructure) {
  const std::string before = Scratch("pbso4.pcr");
  ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => END"), std::string::npos);

  // Rp and Rwp of the converged cycle.
  const std::vector<double> r = last_line_numbers(screen, "=> R-Factors:");
  ASSERT_GE(r.size(), 2u);
  EXPECT_LT(r[1], 6.0) << "Rwp";
  EXPECT_LT(r[0], 6.0) << "Rp";

  const std::string listing = Scratch("pbso4.out");
  EXPECT_NEAR(refined(listing, "Cell_A_ph1_pat1"), 8.47, 0.02);
  EXPECT_NEAR(refined(listing, "Cell_B_ph1_pat1"), 5.39, 0.02);
  EXPECT_NEAR(refined(listing, "Cell_C_ph1_pat1"), 6.95, 0.02);

  // The refined control file holds the atoms where the published structure has them.
  const std::string after = Scratch("pbso4.pcr");
  EXPECT_NE(after, before) << "the control file is rewritten with the refined values";
  const auto atom = [&](const std::string& label) {
    std::istringstream lines(after);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string name, type;
      double x, y, z;
      if (words >> name >> type >> x >> y >> z && name == label) return std::array<double, 3>{x, y, z};
    }
    return std::array<double, 3>{1e30, 1e30, 1e30};
  };
  const auto pb = atom("Pb"), s = atom("S");
  EXPECT_NEAR(pb[0], 0.188, 0.003);
  EXPECT_NEAR(pb[1], 0.25, 1e-6);
  EXPECT_NEAR(pb[2], 0.167, 0.003);
  EXPECT_NEAR(s[0], 0.065, 0.003);
  EXPECT_NEAR(s[2], 0.684, 0.003);

  // The calculated profile: one line per point with observed and calculated counts.
  const std::string prf = Scratch("pbso4.prf");
  EXPECT_FALSE(prf.empty());
  EXPECT_FALSE(Scratch("pbso4.sum").empty());
}

TEST_F(QvrunPbso4, UnreadableInputEndsWithItsMessageAndAFailure) {
  {
    const suite_testing::in_scratch_dir here;
    std::ofstream("broken.pcr") << "A title\nNPATT  1  1\nW_PAT  1.0\n!Nph Dum\n   x  y  z\n";
  }
  EXPECT_NE(Run({"broken"}), 0);
  EXPECT_NE(Scratch("screen.log").find("Error reading the PCR file"), std::string::npos) << Scratch("screen.log");
  EXPECT_NE(Run({"absent"}), 0) << "a control file that does not exist";
  // A data file that cannot be read.
  {
    const suite_testing::in_scratch_dir here;
    std::ofstream("PBSO4.CWN") << "not a pattern\n";
  }
  const std::string before = Scratch("pbso4.pcr");
  EXPECT_NE(Run({"pbso4"}), 0);
  EXPECT_EQ(Scratch("pbso4.pcr"), before) << "a failed run leaves the control file as it was";
}

}  // namespace
