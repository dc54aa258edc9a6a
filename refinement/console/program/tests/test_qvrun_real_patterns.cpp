// qvrun reads real pattern files of each constant-wavelength format it claims, and files laid out
// as real ones, named by a control file with their format number (Ins): its listing gives the
// points and the angular range that an independent parse of the file gives (pattern_sums.py
// beside the files), and a GSAS bank that holds fewer points than announced is refined on the
// points it holds, the screen saying so. The time-of-flight GSAS banks of the FXYE type read
// the same way.
#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvrun_test;

struct Sums {
  int points = 0;
  double first_x = 0, last_x = 0;
};

// The table of the independent parse, by file, bank and rules.
std::map<std::string, Sums> parsed_sums() {
  std::map<std::string, Sums> table;
  std::ifstream in(std::string(PATTERN_TEST_DATA) + "/pattern_sums.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string file, bank, rules;
    Sums s;
    words >> file >> bank >> rules >> s.points >> s.first_x >> s.last_x;
    table[file + " " + bank + " " + rules] = s;
  }
  return table;
}

struct Real_File {
  std::string name;
  int ins;
  std::string says;  // what the screen says of the file, when it says something
};

TEST(QvrunRealPatterns, EachFormatReadsAsItsLayoutSays) {
  const std::vector<Real_File> files = {
      {"x3lactos.xye", 10, ""},
      {"two_columns.xye", 10, ""},
      {"FAP.XRA", 12, ""},
      {"garnet.raw", 12, ""},
      {"Quinoli.gda", 12, ""},
      {"short_bank.gda", 12,
       " => short_bank.gda: The BANK line (line 2) announces 2415 points, its data hold 35: the 35 points are read"},
      {"beamline_cons.gsa", 12, ""},
      {"BT86_.UXD", 9, ""},
      {"empyrean.xrdml", 13, ""},
      {"test_scan.xrdml", 13, ""},
      {"m54313_om2th_10.xrdml", 13, ""},  // version 2.1, its counts in a <counts> element
      {"210520step1_30min.csv", 13, ""},
      {"PSI_DMC.dat", 8, ""},
      {"short_pair_line.dat", 6, ""},  // its last pair line before the end line is short
  };
  const std::map<std::string, Sums> parsed = parsed_sums();
  for (const Real_File& f : files) {
    SCOPED_TRACE(f.name);
    const std::string key = f.name + " 1 pattern";
    ASSERT_EQ(parsed.count(key), 1u) << key;
    const Sums& want = parsed.at(key);
    fs::copy_file(fs::path(PATTERN_TEST_DATA) / f.name, suite_testing::scratch_path() / f.name,
                  fs::copy_options::overwrite_existing);
    Job job;
    job.ncy = 1;
    Pattern& p = job.patterns[0];
    p.job = 1, p.lambda1 = p.lambda2 = 1.5406, p.ins = f.ins, p.data = f.name;
    p.thmin = want.first_x, p.thmax = want.last_x, p.step = (want.last_x - want.first_x) / (want.points - 1);
    // A cell large enough to give reflections in every range.
    job.phases = {Atom_At_Origin("P m -3 m", "Fe", "FE", 0.4, 1.0 / 48.0, {25.0, 25.0, 25.0, 90, 90, 90})};
    Write_Job("real", job);
    const int status = Run_Qvrun({"real"});
    const std::string screen = Scratch("screen.log");
    EXPECT_EQ(status, 0) << screen;
    if (!f.says.empty()) {
      EXPECT_NE(screen.find(f.says), std::string::npos) << screen;
    }
    const std::vector<double> range = Last_Line_Numbers(Scratch("real.out"), "2Thmin:");
    ASSERT_EQ(range.size(), 3u) << Scratch("real.out");
    EXPECT_NEAR(range[0], want.first_x, 1e-4 * want.first_x + 1e-3);
    EXPECT_NEAR(range[1], want.last_x, 1e-4 * want.last_x + 1e-3);
    const std::string line = Last_Line(Scratch("real.out"), "No. of points:");
    EXPECT_EQ(std::stoi(line.substr(line.rfind(':') + 1)), want.points) << line;
  }
}

// The time-of-flight job of the SrTiO3 bank of the tests, its range, DIFC and background turned
// to those of each file (the background fixed: the banks are short): a GSAS bank of the FXYE
// type on line 14 with the bin type SLOG, and the second bank of a file of two.
TEST(QvrunRealPatterns, FxyeBanksOfTimeOfFlight) {
  const std::string job = suite_testing::read_file(fs::path(QVRUN_TEST_DATA) / "srtio3_gem.pcr");
  const std::map<std::string, Sums> parsed = parsed_sums();
  for (const char* name : {"reduced_tof.gsa", "two_banks_fxye.gda"}) {
    SCOPED_TRACE(name);
    const Sums& want = parsed.at(std::string(name) + " 1 pattern");
    fs::copy_file(fs::path(PATTERN_TEST_DATA) / name, suite_testing::scratch_path() / name,
                  fs::copy_options::overwrite_existing);
    std::string pcr = job;
    const auto replace = [&](const std::string& from, const std::string& to) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    };
    replace(" 10  0.05  1.00  1.00  1.00  1.00    2463.4375      7.0599  21652.2812",
            "  1  0.05  1.00  1.00  1.00  1.00    5000.0000      5.0000   5145.0000");
    replace("4835.798", "5555.000");
    replace("       11.00       21.00       31.00       61.00       71.00       81.00",
            "        0.00        0.00        0.00        0.00        0.00        0.00");
    std::ofstream(suite_testing::scratch_file("tof.pcr")) << pcr;
    const int status = Run_Qvrun({"tof", name});
    EXPECT_EQ(status, 0) << Scratch("screen.log");
    const std::vector<double> range = Last_Line_Numbers(Scratch("tof.out"), "TOFmin:");
    ASSERT_EQ(range.size(), 2u) << Scratch("tof.out");
    EXPECT_NEAR(range[0], want.first_x, 1e-3);
    EXPECT_NEAR(range[1], want.last_x, 1e-2);
    const std::string line = Last_Line(Scratch("tof.out"), "No. of points:");
    EXPECT_EQ(std::stoi(line.substr(line.rfind(':') + 1)), want.points) << line;
  }
}

}  // namespace
