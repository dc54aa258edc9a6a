// lumeo-2006 opens real pattern files of each format it claims, and files laid out as real ones,
// chosen in its file dialog by the event script: each is read in the format its extension gives
// or the one chosen in the format dialog, and the XY data file it exports holds the points, x range and sums of
// intensities and deviations that an independent parse of the file gives (pattern_sums.py beside
// the files). A GSAS bank that holds fewer points than announced is read as it stands, after a
// box that says so; the one RALF bank reads as lumeo reads it; the FXYE banks give their points,
// a file of one bank numbered 2 gives that bank, and the G(r) files of the pair-distribution
// programs, whose headers end at their last column line "#L" (after the tables of a history, each
// under a "#L" line of its own), give r, G(r) and dG(r).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lumq_test_support.h"
#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

struct Sums {
  int points = 0;
  double first_x = 0, last_x = 0, sum_y = 0, sum_sigma = 0;
};

// The table of the independent parse, by file, bank and rules.
std::map<std::string, Sums> parsed_sums() {
  std::map<std::string, Sums> table;
  std::ifstream in(std::string(PLOTTER_PATTERN_DATA) + "/pattern_sums.txt");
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

// The points of an exported XY data file: the lines after its six header lines.
Sums xys_sums(const fs::path& file) {
  Sums s;
  std::ifstream in(file);
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    if (++line_number <= 6) continue;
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
  int format_radio;  // the button of its format in the format dialog; 0 when its extension gives it
  std::string key;   // its row of the independent parse
  bool says = false;  // an information box says how the file was read
};

TEST(LumeoRealPatterns, EachFormatReadsAsItsLayoutSays) {
  const std::string data = PLOTTER_PATTERN_DATA;
  constexpr int j4p = 1006, gsas = 1011, gsas_tof = 1012, dmc = 1008, isis = 1015, xysigma = 1010;
  const std::vector<Real_File> files = {
      {data + "/x3lactos.xye", 0, "x3lactos.xye 1 pattern"},
      {data + "/two_columns.xye", 0, "two_columns.xye 1 pattern"},
      {data + "/reduced_tof.xye", 0, "reduced_tof.xye 1 pattern"},
      {data + "/FAP.XRA", gsas, "FAP.XRA 1 pattern"},
      {data + "/garnet.raw", gsas, "garnet.raw 1 pattern"},
      {data + "/Quinoli.gda", gsas, "Quinoli.gda 1 pattern"},
      {data + "/short_bank.gda", gsas, "short_bank.gda 1 pattern", true},
      {data + "/beamline_cons.gsa", gsas, "beamline_cons.gsa 1 pattern"},
      {TOF_BANK_FILE, gsas_tof, "gem05984_bank2.gss 1 pattern"},
      {data + "/two_banks_fxye.gda", isis, "two_banks_fxye.gda 1 isis"},  // the first bank is exported
      {data + "/two_banks_fxye.gda", gsas_tof, "two_banks_fxye.gda 1 pattern"},  // bank 1, as GSASTOF reads
      {data + "/reduced_tof.gsa", gsas_tof, "reduced_tof.gsa 1 pattern"},
      {data + "/single_bank2.gsa", gsas_tof, "single_bank2.gsa 1 pattern", true},  // its one bank, numbered 2
      {data + "/single_bank2.gsa", isis, "single_bank2.gsa 1 isis"},
      {data + "/BT86_.UXD", 0, "BT86_.UXD 1 pattern"},
      {data + "/empyrean.xrdml", 0, "empyrean.xrdml 1 pattern"},
      {data + "/test_scan.xrdml", 0, "test_scan.xrdml 1 pattern"},
      {data + "/m54313_om2th_10.xrdml", 0, "m54313_om2th_10.xrdml 1 pattern"},
      {data + "/210520step1_30min.csv", 0, "210520step1_30min.csv 1 pattern"},
      {data + "/PSI_DMC.dat", dmc, "PSI_DMC.dat 1 pattern"},
      {data + "/short_pair_line.dat", j4p, "short_pair_line.dat 1 pattern"},
      {data + "/pdf_fit.gr", xysigma, "pdf_fit.gr 1 pattern"},
      {data + "/pdf_data.gr", xysigma, "pdf_data.gr 1 pattern"},
      {data + "/pdf_tables.gr", xysigma, "pdf_tables.gr 1 pattern"},
  };
  const std::map<std::string, Sums> parsed = parsed_sums();
  const fs::path suite = suite_testing::scratch_path() / "suite";
  fs::create_directories(suite);
  for (const Real_File& f : files) {
    SCOPED_TRACE(f.path);
    ASSERT_EQ(parsed.count(f.key), 1u) << f.key;
    const Sums& want = parsed.at(f.key);
    const std::string name = fs::path(f.path).filename().string();
    fs::copy_file(f.path, suite_testing::scratch_path() / name, fs::copy_options::overwrite_existing);
    const std::string out = suite_testing::scratch_file("exported.xys");
    fs::remove(out);
    std::string script = "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\n"
                         "command 0 40014\nfile " + name + "\n";
    if (f.format_radio != 0)
      script += "wait dialog 104\ncheck 104 " + std::to_string(f.format_radio) + "\nbutton 104 1\n";
    if (f.says) script += "wait dialog \"Information Message\"\nbutton \"Information Message\" 1\n";
    script += "command 0 40209\nwait dialog 183\nbutton 183 1\nfile " + out + "\nclose window 0\nwait exit\n";
    const suite_testing::scripted_run run = suite_testing::run_scripted(
        LUMEO_PROGRAM, script, {},
        {"HOME=" + suite_testing::scratch_path().string(), "QUARVEL=" + suite.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const Sums got = xys_sums(out);
    EXPECT_EQ(got.points, want.points);
    EXPECT_NEAR(got.first_x, want.first_x, 1e-4 * std::fabs(want.first_x) + 1e-3);
    EXPECT_NEAR(got.last_x, want.last_x, 1e-4 * std::fabs(want.last_x) + 1e-3);
    EXPECT_NEAR(got.sum_y, want.sum_y, 1e-5 * std::fabs(want.sum_y));
    EXPECT_NEAR(got.sum_sigma, want.sum_sigma, 1e-5 * std::fabs(want.sum_sigma));
  }
}

// The G(r) curve that the pair-distribution program writes for the PbSO4 example (.xys, its X
// named by its legend "Distance" alone) opens from the command line in distances: the XY data file
// exported names the scattering variable Distance (it was 2theta) and holds the program's points.
TEST(LumeoRealPatterns, ThePairDistributionCurveOpensInDistances) {
  const fs::path scratch = suite_testing::scratch_path();
  fs::copy_file(std::string(PLOTTER_EXAMPLES) + "/pdf/pbso4.cfl", scratch / "pbso4.cfl");
  suite_testing::program_run radiog{.output = (scratch / "radiog.log").string(), .directory = scratch.string()};
  ASSERT_EQ(suite_testing::run_program(RADIOG_PROGRAM, {"pbso4"}, radiog), 0) << suite_testing::read_file(radiog.output);
  std::vector<std::array<double, 2>> curve;
  {
    std::istringstream in(suite_testing::read_file(scratch / "pbso4.xys"));
    std::string line;
    for (int k = 0; k < 6; ++k) std::getline(in, line);
    for (double r = 0, g = 0; in >> r >> g;) curve.push_back({r, g});
  }
  ASSERT_GT(curve.size(), 100u);
  fs::create_directories(scratch / "home");
  const std::string out = (scratch / "exported.xys").string();
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40209\nwait dialog 183\n"
      "button 183 1\nfile " + out + "\nclose window 0\nwait exit\n",
      {"pbso4.xys"}, {"HOME=" + (scratch / "home").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string exported = suite_testing::read_file(out);
  EXPECT_NE(exported.find("\n! Scattering variable: Distance\n"), std::string::npos) << exported.substr(0, 300);
  std::istringstream in(exported);
  std::string line;
  for (int k = 0; k < 6; ++k) std::getline(in, line);
  std::size_t i = 0;
  for (double r = 0, g = 0, s = 0; in >> r >> g >> s; ++i) {
    ASSERT_LT(i, curve.size());
    EXPECT_NEAR(r, curve[i][0], 1e-4);
    EXPECT_NEAR(g, curve[i][1], 1e-4);
  }
  EXPECT_EQ(i, curve.size());
}

// A GSAS bank of four points a line opened in the ISIS format is refused in a message box (it
// read as a pattern of every fourth point, its counts divided by the widths between them).
TEST(LumeoRealPatterns, AGsasBankOpenedAsIsisIsRefused) {
  const fs::path suite = suite_testing::scratch_path() / "suite";
  fs::create_directories(suite);
  fs::copy_file(TOF_BANK_FILE, suite_testing::scratch_path() / "gem05984_bank2.gss",
                fs::copy_options::overwrite_existing);
  const std::string box = suite_testing::scratch_file("refused.png");
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40014\nfile gem05984_bank2.gss\n"
      "wait dialog 104\ncheck 104 1015\nbutton 104 1\nwait dialog \"Error Message\"\n"
      "grab dialog \"Error Message\" " + box + "\nbutton \"Error Message\" 1\nclose window 0\nwait exit\n",
      {}, {"HOME=" + suite_testing::scratch_path().string(), "QUARVEL=" + suite.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(box));
}

// A time-of-flight pattern up to a million microseconds with up to a thousand million counts,
// exported as an XY data file and as a free-format file: each value is written whole (the
// free-format counts once ran into one another, or came out as asterisks) and reads back.
TEST(LumeoExports, LargeValuesAreWrittenWhole) {
  {
    std::ofstream pattern(suite_testing::scratch_file("big.xye"));
    pattern << "big counts\n";
    for (int i = 0; i < 86; ++i) {
      const double x = 150000.0 + 10000.0 * i;
      pattern << x << " " << 1000.0 * x << " " << std::sqrt(1000.0 * x) << "\n";
    }
  }
  const fs::path suite = suite_testing::scratch_path() / "suite";
  fs::create_directories(suite);
  const std::string xys = suite_testing::scratch_file("big.xys"), free = suite_testing::scratch_file("big.dat");
  const suite_testing::scripted_run run = suite_testing::run_scripted(
      LUMEO_PROGRAM,
      "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40014\nfile big.xye\n"
      "command 0 40209\nwait dialog 183\nbutton 183 1\nfile " + xys + "\ncommand 0 40208\nfile " + free +
          "\nclose window 0\nwait exit\n",
      {}, {"HOME=" + suite_testing::scratch_path().string(), "QUARVEL=" + suite.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string exported = suite_testing::read_file(xys), counts = suite_testing::read_file(free);
  EXPECT_EQ(exported.find('*'), std::string::npos) << exported;
  EXPECT_EQ(counts.find('*'), std::string::npos) << counts;
  const Sums got = xys_sums(xys);
  EXPECT_EQ(got.points, 86);
  EXPECT_NEAR(got.last_x, 1.0e6, 1e-3);
  EXPECT_NEAR(got.sum_y, 86 * 1000.0 * (150000.0 + 10000.0 * 42.5), 1e3);
  std::istringstream words(counts);
  double first = 0, step = 0, last = 0;
  words >> first >> step >> last;
  EXPECT_NEAR(first, 150000.0, 1e-3);
  EXPECT_NEAR(step, 10000.0, 1e-3);
  EXPECT_NEAR(last, 1.0e6, 1e-3);
  std::string title;
  std::getline(words, title);
  std::vector<double> values;
  for (double v = 0; words >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 86u);
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], 1000.0 * (150000.0 + 10000.0 * i), 100.0) << i;
}

// The observed points of a refinement profile of the column layout (Prf 3), by a hand parse: x
// and Yobs of the npts lines after the column-heading line, x the angle measured less the
// zero-point shift z1 + z2 cos(x/2) + z3 sin(x/2) of line 2 (npts, the two wavelengths and z1,
// z2, z3 after the number of phases).
std::vector<std::array<double, 2>> observed_points(const fs::path& prf) {
  std::istringstream in(suite_testing::read_file(prf));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  int phases = 0, npts = 0;
  double lambda1 = 0, lambda2 = 0, z1 = 0, z2 = 0, z3 = 0;
  std::istringstream(line) >> phases >> npts >> lambda1 >> lambda2 >> z1 >> z2 >> z3;
  while (std::getline(in, line) && line.find("2Theta\tYobs") == std::string::npos) {
  }
  std::vector<std::array<double, 2>> points;
  const double half_degree = std::acos(-1.0) / 360.0;
  for (int i = 0; i < npts && std::getline(in, line); ++i) {
    std::istringstream words(line);
    double x = 0, y = 0;
    words >> x >> y;
    points.push_back({x - (z1 + z2 * std::cos(x * half_degree) + z3 * std::sin(x * half_degree)), y});
  }
  return points;
}

// The free-format export (.dat) of the PbSO4 refinement profile written by the refinement
// program in the packed layout (Prf 1) and in the column layout (Prf 3) holds the profile's
// points as the file holds them, from the first angle corrected for the zero point on, in the
// file's step, whichever the layout: the x of each point and its counts equal those of a hand
// parse of the column layout. From the packed layout it started at the angle measured before the zero-point
// correction and resampled the counts (the first one extrapolated, the last two points lost).
TEST(LumeoExports, TheFreeFormatExportOfARefinementProfileHoldsItsPoints) {
  const std::string packed = lumq_test_support::pbso4_result(1), columns = lumq_test_support::pbso4_result(3);
  ASSERT_FALSE(packed.empty());
  ASSERT_FALSE(columns.empty());
  const std::vector<std::array<double, 2>> points = observed_points(columns);
  ASSERT_EQ(points.size(), 2919u);
  const fs::path suite = suite_testing::scratch_path() / "suite";
  fs::create_directories(suite);
  for (const std::string& prf : {packed, columns}) {
    SCOPED_TRACE(prf);
    const std::string out = suite_testing::scratch_file("profile.dat");
    fs::remove(out);
    const suite_testing::scripted_run run = suite_testing::run_scripted(
        LUMEO_PROGRAM,
        "timeout 60\nwait window 0\nbutton \"Loading preferences file\" 1\ncommand 0 40016\nfile " + prf +
            "\ncommand 0 40208\nfile " + out + "\nclose window 0\nwait exit\n",
        {}, {"HOME=" + suite_testing::scratch_path().string(), "QUARVEL=" + suite.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream words(suite_testing::read_file(out));
    double first = 0, step = 0, last = 0;
    words >> first >> step >> last;
    std::string title;
    std::getline(words, title);
    std::vector<double> counts;
    for (double v = 0; words >> v;) counts.push_back(v);
    ASSERT_EQ(counts.size(), points.size());
    EXPECT_NEAR(first, points.front()[0], 1e-4);
    EXPECT_NEAR(last, points.back()[0], 1e-4);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      ASSERT_NEAR(first + static_cast<double>(i) * step, points[i][0], 2e-4) << i;
      ASSERT_NEAR(counts[i], points[i][1], 0.01) << i;
    }
  }
}

}  // namespace
