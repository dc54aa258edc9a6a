// lumeo reads real pattern files of each format it claims, and files laid out as real ones, as
// their layout says: a command file reads each and saves it as an .XY file, whose points, x range
// and sums of intensities and deviations are those that an independent parse of the file gives
// (pattern_sums.py beside the files). A GSAS bank that holds fewer points than announced is read
// as it stands and said so; the one RALF bank keeps every position as a point, the last per unit
// of the interval before it; the FXYE banks on a logarithmic grid (bin type SLOG) read point for
// point, and those of constant steps in degrees, as hundredths of a degree. The GSAS banks are
// saved with the counts and deviations of the file, zero counts among them (FAP.XRA holds two),
// and so are the X,Y files, a deviation of 0 that the file gives as 0; where a file gives no
// deviations (an X,Y file of two columns, a GSAS bank of counts, an XRDML scan), a count of 0
// has the deviation 1.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// What the independent parse gives of a file: its points, x range and sums.
struct Sums {
  int points = 0;
  double first_x = 0, last_x = 0, sum_y = 0, sum_sigma = 0;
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
    words >> file >> bank >> rules >> s.points >> s.first_x >> s.last_x >> s.sum_y >> s.sum_sigma;
    table[file + " " + bank + " " + rules] = s;
  }
  return table;
}

// The points of an .XY file written by lumeo: its lines that are not "!" header lines.
Sums xy_sums(const fs::path& file) {
  Sums s;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream words(line);
    double x = 0, y = 0, sigma = 0;
    words >> x >> y >> sigma;
    s.first_x = s.points == 0 ? x : s.first_x;
    s.last_x = x;
    s.sum_y += y;
    s.sum_sigma += sigma;
    ++s.points;
  }
  return s;
}

struct Real_File {
  std::string path;  // the file
  int format;        // lumeo's format number
  std::string key;   // its row of the independent parse
  std::string says;  // what the run says of it on its standard error, when it says something
  // How far the positions of the independent parse may lie from those saved: half a unit of the
  // fourth decimal, or of the last decimal of a column the reader passes over.
  double x_tolerance = 5e-5;
};

TEST(LumeoRealPatterns, EachFormatReadsAsItsLayoutSays) {
  const std::string data = PATTERN_TEST_DATA;
  const std::vector<Real_File> files = {
      {data + "/x3lactos.xye", 1, "x3lactos.xye 1 rooted", ""},
      {data + "/two_columns.xye", 1, "two_columns.xye 1 rooted", ""},
      {data + "/reduced_tof.xye", 1, "reduced_tof.xye 1 rooted", ""},
      {data + "/FAP.XRA", 11, "FAP.XRA 1 rooted", ""},
      {data + "/garnet.raw", 11, "garnet.raw 1 rooted", ""},
      {data + "/Quinoli.gda", 11, "Quinoli.gda 1 pattern", ""},
      {data + "/short_bank.gda", 11, "short_bank.gda 1 rooted",
       "The BANK line (line 2) announces 2415 points, its data hold 35: the 35 points are read"},
      {data + "/beamline_cons.gsa", 11, "beamline_cons.gsa 1 pattern", ""},
      {TOF_BANK_FILE, 11, "gem05984_bank2.gss 1 positions", ""},
      {data + "/two_banks_fxye.gda", 14, "two_banks_fxye.gda 2 isis", ""},
      {data + "/two_banks_fxye.gda", 11, "two_banks_fxye.gda 2 pattern", ""},  // the last bank is saved
      {data + "/reduced_tof.gsa", 11, "reduced_tof.gsa 1 pattern", ""},
      {data + "/beamline_fxye.gsa", 11, "beamline_fxye.gsa 1 pattern", ""},
      {data + "/tof_zero_counts.gda", 11, "tof_zero_counts.gda 2 pattern", ""},
      // The reader takes the grid of the start and step; the parse, the angles of the file's
      // column, written with two decimals.
      {data + "/BT86_.UXD", 9, "BT86_.UXD 1 pattern", "", 5e-3},
      {data + "/empyrean.xrdml", 13, "empyrean.xrdml 1 pattern", ""},
      {data + "/test_scan.xrdml", 13, "test_scan.xrdml 1 pattern", ""},
      {data + "/m54313_om2th_10.xrdml", 13, "m54313_om2th_10.xrdml 1 floored", ""},
      {data + "/210520step1_30min.csv", 13, "210520step1_30min.csv 1 pattern", ""},
      {data + "/PSI_DMC.dat", 8, "PSI_DMC.dat 1 pattern", ""},
      {data + "/short_pair_line.dat", 7, "short_pair_line.dat 1 pattern", ""},
  };
  const std::map<std::string, Sums> parsed = parsed_sums();
  for (const Real_File& f : files) {
    SCOPED_TRACE(f.path);
    ASSERT_EQ(parsed.count(f.key), 1u) << f.key;
    const Sums& want = parsed.at(f.key);
    const fs::path dir = suite_testing::scratch_path() / ("run_" + std::to_string(&f - files.data()));
    fs::create_directories(dir);
    const std::string name = fs::path(f.path).filename().string();
    fs::copy_file(f.path, dir / name, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
    std::ofstream(dir / "read.cmd") << "FILE " << name << " " << f.format << "\nSAVE_AS_XY\n";
    suite_testing::in_scratch_dir here;
    fs::current_path(dir);
    const int status = suite_testing::run_program(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM, "read.cmd"},
        {.output = "output.txt", .set = {"LUMEO=" + dir.string(), "HOME=" + dir.string()}, .timeout_seconds = 60});
    const std::string errors = suite_testing::read_file(dir / "errors.txt");
    ASSERT_EQ(status, 0) << errors;
    if (f.says.empty())
      EXPECT_EQ(errors.find("Lumeo message"), std::string::npos) << errors;
    else
      EXPECT_NE(errors.find(f.says), std::string::npos) << errors;
    const std::string base = name.substr(0, name.rfind('.')) + "_" + name.substr(name.rfind('.') + 1);
    const Sums got = xy_sums(dir / (base + ".XY"));
    // The file's values as the .XY file writes them: the positions with four decimals, the counts
    // and deviations with five, each within half a unit of its last decimal.
    EXPECT_EQ(got.points, want.points);
    EXPECT_NEAR(got.first_x, want.first_x, f.x_tolerance + 1e-12 * std::fabs(want.first_x));
    EXPECT_NEAR(got.last_x, want.last_x, f.x_tolerance + 1e-12 * std::fabs(want.last_x));
    EXPECT_NEAR(got.sum_y, want.sum_y, 5e-6 * got.points + 1e-12 * std::fabs(want.sum_y));
    EXPECT_NEAR(got.sum_sigma, want.sum_sigma, 5e-6 * got.points + 1e-12 * std::fabs(want.sum_sigma));
  }
}

}  // namespace
