// The calculations run through the program: the fields of no decimals of a
// powder pattern end with their decimal point, in the header of the .xy file
// and in the point lines of a strong pattern's .prf file; a keyword file run
// from the start menu does what the same file named on the command line does;
// a typed DIAG shows the matrix it diagonalises; the plotter is started on
// the plot files when its folder is set; a typed volume-keeping matrix
// rewrites the operators of the space group in the new cell; a CFL file
// whose group is given by GENR lines is read with that group; &PDP takes the
// range of the settings after any GEN_HKL; the star of k in hexagonal axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::count_of;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

const char* const pbso4_pattern =
    "CELL   8.46685 5.38953 6.94872  90.000   90.000   90.000\nSPGR   P n m a\nWAVE 1.5406\n"
    "ATOM   Pb    Pb    0.18738    0.25000    0.16728    1.510    1.0\n"
    "ATOM   S     S     0.06480    0.25000    0.68241    0.459    1.0\n"
    "ATOM   O1    O    -0.09249    0.25000    0.59558    2.116    1.0\n"
    "ATOM   O2    O     0.19404    0.25000    0.54368    1.617    1.0\n"
    "ATOM   O3    O     0.08081    0.02706    0.80929    1.432    1.0\n"
    "GEN_HKL 2THETA_MIN=10 2THETA_MAX=40 OUT PAT\n";

// The structure factor of a reflection in a group whose centre lies off the
// origin (P n n n :1, the centre at 1/4 1/4 1/4) is listed with its phase in
// 0 to 360 excluded: 5 0 1, real and positive, has the phase 0, where it was
// listed as 360.00000.
TEST(CalcsRuns, StructureFactorPhasesLieInTheirRange) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << "CELL 6 7 8 90 90 90\nSPGR P n n n:1\nATOM Fe Fe 0.1 0.2 0.3 0.5 1.0\n"
                              "ATOM O O 0.3 0.05 0.15 0.7 1.0\nSF_HKL 5 0 1\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  std::istringstream lines(suite_testing::read_file("screen.txt"));
  int listed = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double x = 0; in >> x;) v.push_back(x);
    if (v.size() != 12 || v[1] != 5 || v[2] != 0 || v[3] != 1) continue;
    ++listed;
    EXPECT_NEAR(v[7], 18.297, 0.01) << line;  // |Fc|
    EXPECT_EQ(v[8], 0.0) << line;             // the phase
    EXPECT_GT(v[9], 0.0) << line;             // F-Real
  }
  EXPECT_EQ(listed, 1) << suite_testing::read_file("screen.txt");
}

// The lines of a table of structure factors that the screen shows: thirteen
// numbers from the reflection's entry, with the wavelength given.
std::vector<std::string> structure_factor_lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> v;
    for (double x = 0; words >> x;) v.push_back(x);
    if (v.size() == 13 && words.eof()) lines.push_back(line);
  }
  return lines;
}

// Each SF_HKL line of a keyword file named on the command line (run line by
// line) lists the structure factor of its own reflection, under its entry
// number and the table's header, or says that it is absent: the lines are
// those of the one table that the file run from the start menu (its keywords
// after the whole file) gives of the whole list. Each line listed every
// reflection of the lines before it again (392 lines of PbSO4: a screen and
// log of 9.9 MB each), and the header stood only over a first reflection
// that was not absent (0 0 1 is, in P n m a: no table had a header).
TEST(CalcsRuns, EachSfHklLineOfAFileListsItsOwnReflection) {
  std::string lines = pbso4_pattern;
  lines.erase(lines.find("GEN_HKL"));
  const std::vector<std::string> reflections = {"0 0 1", "1 0 1", "2 1 1", "0 2 0", "3 1 2", "1 1 1"};
  for (const std::string& h : reflections) lines += "SF_HKL " + h + "\n";
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << lines;
  ASSERT_EQ(run_tabulon({}, "X\n2\njob.cfl\n0\n"), 0) << suite_testing::read_file("screen.txt");
  const std::vector<std::string> whole = structure_factor_lines(suite_testing::read_file("screen.txt"));
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  const std::string screen = suite_testing::read_file("screen.txt");
  const std::vector<std::string> by_line = structure_factor_lines(screen);
  ASSERT_EQ(whole.size(), reflections.size() - 1) << suite_testing::read_file("screen.txt");
  EXPECT_EQ(by_line, whole) << screen;
  for (std::size_t n = 0; n < whole.size(); ++n) EXPECT_EQ(std::stoi(whole[n]), int(n) + 2) << whole[n];
  EXPECT_EQ(count_of(screen, "           H   K   L   Mult      2Theta     SinTh/Lda"), int(whole.size())) << screen;
  EXPECT_EQ(count_of(screen, " Reflection (  0  0  1) is absent in the current space group !"), 1) << screen;
}

// SF_HKL lists the reflection asked for, under its own indices, with its own
// structure factor: an equivalent has the same modulus and a phase of its own
// (2 -1 1 was listed as 2 1 1, and -1 -1 -1 as 1 1 1 with 270 where its own
// phase is 90). One Fe atom in P n n n :1 (origin choice 1) gives the phase
// of each reflection from the positions alone, the sum of exp(2 pi i h.x)
// over the eight operators of the group, which the test computes itself. An
// absent reflection says so.
TEST(CalcsRuns, SfHklListsTheReflectionAskedForWithItsOwnPhase) {
  const double x[3] = {0.1, 0.2, 0.3};
  // The operators of P n n n :1: rotations as signs, and translations.
  const int signs[8][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1},
                           {-1, -1, -1}, {1, 1, -1}, {1, -1, 1}, {-1, 1, 1}};
  const double shifts[8][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                               {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}};
  const double two_pi = 2.0 * std::acos(-1.0);
  auto geometric_phase = [&](const std::array<int, 3>& h) {
    double a = 0.0, b = 0.0;
    for (int o = 0; o < 8; ++o) {
      double arg = 0.0;
      for (int j = 0; j < 3; ++j) arg += h[std::size_t(j)] * (signs[o][j] * x[j] + shifts[o][j]);
      a += std::cos(two_pi * arg), b += std::sin(two_pi * arg);
    }
    return std::atan2(b, a) * 360.0 / two_pi;
  };
  const std::vector<std::array<int, 3>> asked = {{1, 1, 1}, {-1, -1, -1}, {2, 1, 1}, {2, -1, 1}, {3, 2, 2}, {-3, 2, -2}};
  std::string lines = "CELL 6 7 8 90 90 90\nSPGR P n n n:1\nWAVE 0.71073\nATOM Fe Fe 0.1 0.2 0.3 0.5 1.0\n";
  for (const auto& h : asked) lines += "SF_HKL " + std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]) + "\n";
  lines += "SF_HKL 1 2 0\n";
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << lines;
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  const std::string screen = suite_testing::read_file("screen.txt");
  const std::vector<std::string> listed = structure_factor_lines(screen);
  ASSERT_EQ(listed.size(), asked.size()) << screen;
  std::map<int, double> modulus;  // by the sum of the squared indices
  for (std::size_t n = 0; n < listed.size(); ++n) {
    std::istringstream in(listed[n]);
    std::vector<double> v;
    for (double value = 0; in >> value;) v.push_back(value);
    const auto& h = asked[n];
    const std::array<int, 3> indices{int(v[1]), int(v[2]), int(v[3])};
    EXPECT_EQ(indices, h) << listed[n];
    EXPECT_NEAR(std::remainder(v[9] - geometric_phase(h), 360.0), 0.0, 1e-3) << listed[n];
    const int key = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
    if (modulus.contains(key)) {
      EXPECT_NEAR(v[8], modulus[key], 1e-4) << listed[n];
    }
    modulus[key] = v[8];
  }
  EXPECT_EQ(count_of(screen, " Reflection (  1  2  0) is absent in the current space group !"), 1) << screen;
}

// GEN_HKL gives each phase in (-180, 180], and SF_HKL in 0 to 360 excluded,
// the same angle for each reflection. A vanishing imaginary part (every F of
// P n n n :1, centred at 1/4 1/4 1/4, is real times a power of i) gave the
// phases -0.00000 and -180.00000 (22 and 8 of the 108 reflections of this
// Fe and O structure), which are 0 and 180.
TEST(CalcsRuns, GeneratedPhasesLieInTheirRangeAndAgreeWithThoseOfSfHkl) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::string lines = "CELL 6 7 8 90 90 90\nSPGR P n n n:1\nWAVE 1.5406\nBEAM NEUTRONS\nATOM Fe Fe 0.1 0.2 0.3 0.5 1.0\n"
                      "ATOM O O 0.3 0.05 0.15 0.7 1.0\n";
  std::ofstream("gen.cfl") << lines << "GEN_HKL 2THETA_MIN=10 2THETA_MAX=80 OUT\n";
  ASSERT_EQ(run_tabulon({"gen.cfl"}), 0) << suite_testing::read_file("screen.txt");
  std::map<std::string, double> generated;
  std::istringstream in(suite_testing::read_file("screen.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() != 15 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
    EXPECT_NE(w[9], "-0.00000") << line;
    const double phase = std::stod(w[9]);
    EXPECT_GT(phase, -180.0) << line;
    EXPECT_LE(phase, 180.0) << line;
    generated[w[1] + " " + w[2] + " " + w[3]] = phase;
  }
  ASSERT_EQ(generated.size(), 108u) << suite_testing::read_file("screen.txt");
  for (const auto& [h, phase] : generated) lines += "SF_HKL " + h + "\n";
  std::ofstream("given.cfl") << lines;
  ASSERT_EQ(run_tabulon({"given.cfl"}), 0) << suite_testing::read_file("screen.txt");
  const std::vector<std::string> given = structure_factor_lines(suite_testing::read_file("screen.txt"));
  ASSERT_EQ(given.size(), generated.size()) << suite_testing::read_file("screen.txt");
  for (const std::string& line : given) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    const double phase = std::stod(w[9]), from_generation = generated[w[1] + " " + w[2] + " " + w[3]];
    EXPECT_NEAR(std::remainder(phase - from_generation, 360.0), 0.0, 1e-4) << line;
  }
}

// A translation of a typed operator is read whole: a fraction outside the
// table of eighths, sixths and the like is its value, where its numerator
// was taken; a line whose translation does not read is refused, naming it.
TEST(CalcsRuns, OperatorTranslationsAreReadWhole) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << "CELL 5 5 5 90 90 90\nSYMM x,y,z+1/8\nWRITE_SYM_OP\n";
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
  EXPECT_NE(suite_testing::read_file("screen.txt").find("new_z =    0.0000 * x  +    0.0000 * y  +    1.0000 * z  +    0.1250"),
            std::string::npos)
      << suite_testing::read_file("screen.txt");
  for (const char* bad : {"z+1/2/2", "z+1.2.3", "z+1/0"}) {
    std::ofstream("job.cfl") << "CELL 5 5 5 90 90 90\nSYMM x,y," << bad << "\nWRITE_SYM_OP\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 1) << bad;
    EXPECT_NE(suite_testing::read_file("screen.txt")
                  .find(std::string("job.cfl, line 2: \"x,y,") + bad + "\" holds a component, \"" + bad + "\", that is no sum"),
              std::string::npos)
        << suite_testing::read_file("screen.txt");
  }
}

TEST(CalcsRuns, PatternFieldsWithoutDecimalsEndWithThePoint) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << pbso4_pattern;
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0);
  EXPECT_NE(suite_testing::read_file("tabulon_pat.xy").find("! Constant background value  =    50.\n"), std::string::npos);
  // The points above 100000 are written with F8.0.
  std::istringstream prf(suite_testing::read_file("tabulon_pat.prf"));
  const std::regex point("^ +[0-9]+\\.[0-9]{4}\t +[0-9]+\\.\t +[0-9]+\\.\t +-?[0-9]+\\.\t +50\\.$");
  int strong = 0;
  for (std::string line; std::getline(prf, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != 12 || line.find("(") != std::string::npos) continue;
    if (std::stod(line.substr(tab + 1)) < 100000.0) continue;
    ++strong;
    EXPECT_TRUE(std::regex_match(line, point)) << line;
  }
  EXPECT_GT(strong, 10);
}

// With the reflections listed, the generation first lists the scattering
// tables of the species, read back from the set-up's own listing, which
// leaves no file behind.
TEST(CalcsRuns, ListedReflectionsComeAfterTheScatteringTables) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << pbso4_pattern;
  ASSERT_EQ(run_tabulon({"job.cfl"}), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  const std::size_t tables = screen.find("INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  ASSERT_NE(tables, std::string::npos) << screen;
  EXPECT_NE(screen.find("Number of chemically different species:   3", tables), std::string::npos) << screen;
  EXPECT_LT(tables, screen.find("   H   K   L   Mult        2Theta"));
  for (const auto& entry : fs::directory_iterator(".")) EXPECT_EQ(entry.path().filename().string().find("sfac"), std::string::npos);
}

// &PDP simulates the pattern over the 2theta range of the settings, whatever
// quantity an earlier GEN_HKL line gave its range in: after a range in
// sin(theta)/lambda, d, Q or theta it writes the pattern that it writes alone,
// where it took 0 to 120 for a range of the earlier quantity, found no
// reflection and wrote no pattern. The settings' X_pattern_xmin and
// X_pattern_xmax are its range, where it took 0 to 120 whatever they gave.
TEST(CalcsRuns, PatternRequestTakesTheRangeOfTheSettings) {
  const std::string structure = "CELL 5 5 5 90 90 90\nSPGR P m -3 m\nWAVE 1.5406\nATOM Fe1 Fe 0 0 0 0.5\n";
  const auto pattern = [&](const std::string& before, const std::string& settings) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    if (!settings.empty()) std::ofstream("tabulon.ini") << "[PATTERN SIMULATION (Pseudo-Voigt profile)]\n" << settings;
    std::ofstream("job.cfl") << structure << before << "&PDP\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << before << "\n" << suite_testing::read_file("screen.txt");
    return fs::exists("tabulon_pat.xy") ? suite_testing::read_file("tabulon_pat.xy") : std::string();
  };
  const std::string alone = pattern("", "");
  ASSERT_NE(alone.find("! 2theta_max  (deg.)         =  120.000\n"), std::string::npos) << alone;
  for (const char* range : {"STL_MIN=0 STL_MAX=0.5", "D_MIN=1 D_MAX=5", "Q_MIN=1 Q_MAX=6", "THETA_MIN=5 THETA_MAX=30"})
    EXPECT_EQ(pattern(std::string("GEN_HKL ") + range + " OUT\n", ""), alone) << range;
  const std::string set = pattern("", "X_pattern_xmin = 10\nX_pattern_xmax = 60\n");
  EXPECT_NE(set.find("! 2theta_min  (deg.)         =   10.000\n! 2theta_max  (deg.)         =   60.000\n"), std::string::npos)
      << set.substr(0, 400);
  EXPECT_EQ(pattern("GEN_HKL STL_MIN=0 STL_MAX=0.5\n", "X_pattern_xmin = 10\nX_pattern_xmax = 60\n"), set);
}

// The star of k in hexagonal and trigonal groups: the arms are k R, k acted
// on as Miller indices are, as cctbx's sgtbx gives them (k times the rotation
// of each operator of the group, repeats left out), and each has the length
// of k in the reciprocal metric. R k, the action on coordinates, gave
// (0.1, 0.1, 0) for (0.1, 0, 0) in P 6, 0.040 A-1 long where k is 0.023.
TEST(CalcsRuns, StarOfKInHexagonalAxes) {
  using Arm = std::array<double, 3>;
  const struct {
    const char* group;
    Arm k;
    std::vector<Arm> arms;
  } cases[] = {
      {"P 6", {0.1, 0, 0}, {{0.1, 0, 0}, {0.1, -0.1, 0}, {0, -0.1, 0}, {-0.1, 0, 0}, {-0.1, 0.1, 0}, {0, 0.1, 0}}},
      {"P 6", {0.1, 0.2, 0.05},
       {{-0.3, 0.1, 0.05}, {-0.2, 0.3, 0.05}, {-0.1, -0.2, 0.05}, {0.1, 0.2, 0.05}, {0.2, -0.3, 0.05}, {0.3, -0.1, 0.05}}},
      {"R -3 m", {0.1, 0.2, 0.3},
       {{-0.3, 0.1, 0.3}, {-0.3, 0.2, -0.3}, {-0.2, -0.1, 0.3}, {-0.2, 0.3, -0.3}, {-0.1, -0.2, -0.3}, {-0.1, 0.3, 0.3},
        {0.1, -0.3, -0.3}, {0.1, 0.2, 0.3}, {0.2, -0.3, 0.3}, {0.2, 0.1, -0.3}, {0.3, -0.2, 0.3}, {0.3, -0.1, -0.3}}},
      {"P -3 1 m", {0.25, 0.1, 0.5},
       {{-0.35, 0.1, 0.5}, {-0.35, 0.25, 0.5}, {-0.25, -0.1, -0.5}, {-0.25, 0.35, -0.5}, {-0.1, -0.25, -0.5},
        {-0.1, 0.35, -0.5}, {0.1, -0.35, 0.5}, {0.1, 0.25, 0.5}, {0.25, -0.35, 0.5}, {0.25, 0.1, 0.5},
        {0.35, -0.25, -0.5}, {0.35, -0.1, -0.5}}},
  };
  // The squared length of h a* + k b* + l c* for a = b = 5, c = 7, gamma = 120.
  const auto length2 = [](const Arm& v) {
    const double a_star2 = 4.0 / (3.0 * 25.0), c_star2 = 1.0 / 49.0;
    return a_star2 * (v[0] * v[0] + v[1] * v[1] + v[0] * v[1]) + c_star2 * v[2] * v[2];
  };
  const std::regex arm(R"(K\d+\s+= \[\s*(\S+)\s+(\S+)\s+(\S+)\])");
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ostringstream lines;
    lines << "CELL 5 5 7 90 90 120\nSPGR " << c.group << "\nQVEC " << c.k[0] << " " << c.k[1] << " " << c.k[2] << "\nSTAR_K\n";
    std::ofstream("job.cfl") << lines.str();
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << c.group;
    const std::string screen = suite_testing::read_file("screen.txt");
    std::vector<Arm> listed;
    for (auto it = std::sregex_iterator(screen.begin(), screen.end(), arm); it != std::sregex_iterator(); ++it)
      listed.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    ASSERT_EQ(listed.size(), c.arms.size()) << c.group << "\n" << screen;
    for (const Arm& v : listed) {
      EXPECT_NEAR(length2(v), length2(c.k), 1e-9) << c.group << ": " << v[0] << " " << v[1] << " " << v[2];
      const bool expected = std::any_of(c.arms.begin(), c.arms.end(), [&](const Arm& e) {
        return std::abs(e[0] - v[0]) < 1e-5 && std::abs(e[1] - v[1]) < 1e-5 && std::abs(e[2] - v[2]) < 1e-5;
      });
      EXPECT_TRUE(expected) << c.group << ": " << v[0] << " " << v[1] << " " << v[2] << "\n" << screen;
    }
  }
}

// A keyword file does the same work whether it is run from the start menu
// (its keywords in their fixed order) or named on the command line (line by
// line): the operators of a space group give the site information of its
// atoms, and a matrix transforms the reflection file named with it, and the
// cell with the atoms.
TEST(CalcsRuns, KeywordFileFromTheMenuDoesWhatItsLinesDo) {
  const struct {
    const char* what;
    const char* lines;
    std::vector<std::string> held;
    const char* file;  // a file the run writes, and its contents
    const char* contents;
    const char* absent = nullptr;  // a line the run does not write
  } cases[] = {
      {"site information of a space group's atoms", "SPGR P 21/c\nATOM Fe1 Fe 0.1 0.2 0.3\nSITE_INFO\n",
       {"               FE1_2:     0.90000  0.70000  0.20000    -x,y+1/2,-z+1/2\n",
        "               FE1_4:     0.10000  0.30000  0.80000    x,-y+1/2,z+1/2\n"},
       nullptr, nullptr},
      {"operators of a space group listed", "SPGR P 21/c\nWRITE_SYM_OP\n",
       {"     . SYMM #  4:    x           -y+1/2      z+1/2              ==> Glide plane\n"}, nullptr, nullptr},
      // Indices h' = M h: (1 2 3) becomes (2 1 -3), the closing record stays 0 0 0.
      {"reflection file under a matrix", "CELL 5 6 7 90 100 90\nFILE x.hkl\nMATR 0 1 0 1 0 0 0 0 -1\n",
       {"  >> HKL file after matrix transformation: x_trans.HKL\n"}, "x_trans.HKL",
       "   2   1  -3   10.00    1.00   0\n   0   0   0    0.00    0.00   0\n"},
      // A matrix moves the cell with the atoms whatever listing of settings
      // the file asks for too: C1-O1 keeps the 0.94091 A that cctbx gives;
      // NO_OUT leaves the summary of the settings alone.
      {"matrix beside a listing of settings",
       "CELL 7.5 10.2 12.3 90 110 90\nSPGR P 1 21/n 1\nATOM C1 C 0.1 0.2 0.3\nATOM O1 O 0.2 0.25 0.35\n"
       "MATR 1 0 1 0 1 0 -1 0 0\nMONOCLINIC NO_OUT\nDIST C1 O1\n",
       {"                . d(C1     - O1    ) =    0.94091 A\n", "     Summary of monoclinic settings:\n"}, nullptr,
       nullptr, " --------- Monoclinic transformations -----------\n"},
  };
  for (const auto& c : cases) {
    for (const bool menu : {true, false}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream("job.cfl") << c.lines;
      std::ofstream("x.hkl") << "   1   2   3   10.00    1.00\n   0   0   0    0.00    0.00\n";
      const int status = menu ? run_tabulon({}, "X\n2\njob.cfl\n0\n") : run_tabulon({"job.cfl"});
      const std::string screen = suite_testing::read_file("screen.txt");
      const std::string how = std::string(c.what) + (menu ? ", from the menu" : ", by name");
      EXPECT_EQ(status, 0) << how << "\n" << screen;
      for (const std::string& text : c.held) EXPECT_EQ(count_of(screen, text), 1) << how << ": " << text << "\n" << screen;
      if (c.absent) {
        EXPECT_EQ(count_of(screen, c.absent), 0) << how << ": " << c.absent << "\n" << screen;
      }
      if (c.file) {
        EXPECT_EQ(suite_testing::read_file(c.file), c.contents) << how;
      }
    }
  }
}

// MONOCLINIC NO_OUT keeps the new-cell lines of a matrix from the listing in
// a keyword file run from the start menu, where the matrix runs before the
// listing whatever the order of their lines, as it does typed and for a
// rhombohedral cell: the matrix moves the cell and the atoms all the same
// (C1-O1 0.97664 A in the cell 5, 6, 7.8641, beta 118.7658 of -a, -b, a+c).
TEST(CalcsRuns, MonoclinicNoOutKeepsTheNewCellOfAMatrixFromTheMenuListing) {
  const std::string structure = "CELL 5.0 6.0 7.0 90 100 90\nSPGR P 21/n\nATOM C1 C 0.10 0.20 0.30\nATOM O1 O 0.25 0.30 0.35\n";
  const struct {
    std::string lines;
    bool menu;
  } cases[] = {
      {structure + "MONOCLINIC NO_OUT\nMATR -a -b a+c\nDIST C1 O1\n", true},
      {structure + "MATR -a -b a+c\nMONOCLINIC NO_OUT\nDIST C1 O1\n", true},
      {structure + "MONOCLINIC NO_OUT\nMATR -a -b a+c\nDIST C1 O1\n", false},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("job.cfl") << c.lines;
    EXPECT_EQ(c.menu ? run_tabulon({}, "X\n2\njob.cfl\n0\n") : run_tabulon({"job.cfl"}), 0);
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::string how = c.lines + (c.menu ? "from the menu" : "by name");
    for (const char* absent : {"  New cell parameters:", "  New cell volume :"})
      EXPECT_EQ(screen.find(absent), std::string::npos) << how << ": " << absent << "\n" << screen;
    for (const char* held : {"                . d(C1     - O1    ) =    0.97664 A\n", "     Summary of monoclinic settings:\n",
                             "  Transformation matrix for metrics:\n"})
      EXPECT_EQ(count_of(screen, held), 1) << how << ": " << held << "\n" << screen;
  }
}

// A typed DIAG shows the matrix given and its determinant, then its
// eigenvalues and eigenvectors (the symmetric matrix has the eigenvalues
// 1.2, 0.8 and 2); a matrix chosen earlier from the list is not named above it.
TEST(CalcsRuns, TypedDiagShowsTheMatrixItDiagonalises) {
  for (const std::string before : {"", "MAT #4\n"}) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    ASSERT_EQ(run_tabulon({}, before + "DIAG 1. 0.2 0. 0.2 1. 0. 0. 0. 2.\nexit\n0\n"), 0) << before;
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::size_t diag = screen.find("      >> Input command: DIAG");
    ASSERT_NE(diag, std::string::npos) << screen;
    const std::string block = screen.substr(diag);
    // Each line of the screen is set in by two blanks.
    const std::size_t matrix = block.find("    Transformation matrix for metrics:\n"
                                          "            |   1.0000   0.2000   0.0000|\n"
                                          "            |   0.2000   1.0000   0.0000|\n"
                                          "            |   0.0000   0.0000   2.0000|\n"
                                          "    > Matrix determinant:    1.920\n");
    const std::size_t eigen = block.find("        Eigen Value        ----      Eigen vector             \n"
                                         "          1.20000          ----    0.70711    0.70711    0.00000\n"
                                         "          0.80000          ----    0.70711   -0.70711    0.00000\n"
                                         "          2.00000          ----    0.00000    0.00000    1.00000\n");
    EXPECT_NE(matrix, std::string::npos) << before << "\n" << block;
    EXPECT_NE(eigen, std::string::npos) << before << "\n" << block;
    EXPECT_LT(matrix, eigen) << before << "\n" << block;
    EXPECT_EQ(block.find("#4:"), std::string::npos) << before << "\n" << block;
  }
}

// The plotter is started, without a shell, on the plot file just written (put
// in place for it) when its folder LUMEO is set, and the run goes on after it;
// without the folder the pattern is written alone and an element plot says
// that the plotter is not installed. A stand-in plotter in the test's folder
// records its arguments.
TEST(CalcsRuns, PlotterStartedOnThePlotFile) {
  const struct {
    const char* what;
    const char* lines;
    bool folder_set;
    const char* started;  // what the plotter was started on, or nothing
    bool warned;
  } cases[] = {
      {"pattern simulation", pbso4_pattern, true, "./tabulon_pat.prf present\n", false},
      {"pattern simulation without the plotter's folder", pbso4_pattern, false, nullptr, false},
      {"element plot", "MENDEL Fe PLOT\n", true, "./FE_X_scat_fact_versus_stl.pgf present\n", false},
      {"element plot without the plotter's folder", "MENDEL Fe PLOT\n", false, nullptr, true},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    fs::create_directory("plotter");
    std::ofstream("plotter/lumeo") << "#!/bin/sh\nfor f in \"$@\"; do test -f \"$f\" && echo \"$f present\" || echo \"$f missing\"; done >> started.txt\n";
    fs::permissions("plotter/lumeo", fs::perms::owner_all);
    std::ofstream("job.cfl") << c.lines;
    std::vector<std::string> env;
    if (c.folder_set) env.push_back("LUMEO=" + fs::absolute("plotter").string());
    EXPECT_EQ(run_tabulon({"job.cfl"}, "", env), 0) << c.what;
    const std::string screen = suite_testing::read_file("screen.txt");
    if (c.started) { EXPECT_EQ(suite_testing::read_file("started.txt"), c.started) << c.what; }
    else EXPECT_FALSE(fs::exists("started.txt")) << c.what;
    EXPECT_EQ(count_of(screen, " Warning: Lumeo is not installed \n"), c.warned ? 1 : 0) << c.what << "\n" << screen;
    EXPECT_NE(screen.find("All TABULON results are stored"), std::string::npos) << c.what << "\n" << screen;
  }
}

// A typed matrix that keeps the cell volume rewrites each operator of the
// current space group in the new cell (rotation Q R Q^-1, translation Q t
// reduced into the cell, the centrings of the new cell included). The sets
// expected were computed independently for the same groups and changes of
// axes. A matrix whose new axes are not lattice translations, or whose new
// cell breaks the symmetry, gives no operators.
TEST(CalcsRuns, TypedMatrixRewritesTheGroupInTheNewCell) {
  const struct {
    const char* group;
    const char* matrix;
    std::vector<std::string> operators;  // sorted; empty when the group has none in the new cell
    const char* line;                    // a line of the screen, or nothing
  } cases[] = {
      {"P n m a", "0 1 0 0 0 1 1 0 0",  // b, c, a
       {"-x+1/2,-y+1/2,z+1/2", "-x+1/2,y,z", "-x,-y,-z", "-x,y+1/2,-z+1/2", "x+1/2,-y,-z", "x+1/2,y+1/2,-z+1/2",
        "x,-y+1/2,z+1/2", "x,y,z"},
       "  > New Space group: P m c n\n"},
      {"P n m a", "0 0 1 1 0 0 0 1 0",  // c, a, b
       {"-x+1/2,y+1/2,-z+1/2", "-x+1/2,y+1/2,z", "-x,-y,-z", "-x,-y,z+1/2", "x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z+1/2",
        "x,y,-z+1/2", "x,y,z"},
       "  > New Space group: P b n m\n"},
      {"P 61", "-1 -1 0 1 0 0 0 0 1",  // -a-b, a, c
       {"-x+y,-x,z+2/3", "-x,-y,z+1/2", "-y,x-y,z+1/3", "x,y,z", "x-y,x,z+1/6", "y,-x+y,z+5/6"},
       "  > New Space group: P 61\n"},
      {"C 1 2/c 1", "1 0 0 0 1 0 1/2 1/2 1",  // a, b, c+(a+b)/2: a C-centred cell again
       {"-x+1/2,-y+1/2,-z", "-x+1/4,y+z+1/4,-z+1/2", "-x+3/4,y+z+3/4,-z+1/2", "-x,-y,-z", "x+1/2,y+1/2,z",
        "x+1/4,-y-z+1/4,z+1/2", "x+3/4,-y-z+3/4,z+1/2", "x,y,z"},
       nullptr},
      {"P n m a", "1/2 -1/2 0 +1 1 0 0 0 1", {},
       "       The new axes are not translations of the lattice of the space group.\n"},
      {"C m c m", "1/2 -1/2 0 +1 1 0 0 0 1", {}, "       The new cell does not keep the symmetry of the space group.\n"},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    const std::string how = std::string(c.group) + " under " + c.matrix;
    ASSERT_EQ(run_tabulon({}, "CELL 8.48 5.398 6.958 90 90 90\nSPGR " + std::string(c.group) + "\nMAT " + c.matrix +
                                  "\nexit\n0\n"),
              0)
        << how;
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::size_t from = screen.find("  > New symmetry operators list: \n");
    const std::size_t to = screen.find("  > New Space group: ", from);
    ASSERT_NE(to, std::string::npos) << how << "\n" << screen;
    // The listed operators, numbered from 1: the number in three characters
    // after five blanks, two blanks, the text (the screen sets each line in by two).
    std::istringstream block(screen.substr(from, to - from));
    const std::regex numbered("^ {7}([ 0-9]{3})  ([-+xyz0-9/,]+)$");
    std::vector<std::string> listed;
    for (std::string line; std::getline(block, line);)
      if (std::smatch m; std::regex_match(line, m, numbered)) {
        listed.push_back(m[2]);
        EXPECT_EQ(std::stoi(m[1]), int(listed.size())) << how << ": " << line;
      }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.operators) << how << "\n" << screen;
    if (c.line) {
      EXPECT_EQ(count_of(screen, c.line), 1) << how << "\n" << screen;
    }
    if (c.operators.empty()) {
      EXPECT_EQ(count_of(screen, "  > New Space group: can not be deduced from symmetry operators list\n"), 1) << how;
    }
  }
}

}  // namespace

// A CFL file that gives its group as GENR lines, as the suite writes a group
// outside its settings table (here P 21 21 21 with its origin moved by
// (-1/8,-1/4,0)), is read with that group: its four operators and the orbit of
// an atom are those cctbx.sgtbx gives, whether the lines hold the whole group
// or only generators of it. Tabulon refused such a file, GENR being no
// keyword of its own.
TEST(CalcsRuns, GenrLinesOfACflFileAreItsGroup) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  const std::vector<std::string> orbit = {"O1_1:     0.10000  0.20000  0.30000    x,y,z",
                                          "O1_2:     0.60000  0.80000  0.70000    x+1/2,-y,-z",
                                          "O1_3:     0.15000  0.70000  0.20000    -x+1/4,y+1/2,-z+1/2",
                                          "O1_4:     0.65000  0.30000  0.80000    -x+3/4,-y+1/2,z+1/2"};
  for (const char* genr : {"GENR  x,y,z\nGENR  x+1/2,-y,-z\nGENR  -x+1/4,y+1/2,-z+1/2\nGENR  -x+3/4,-y+1/2,z+1/2\n",
                           "GEN x+1/2,-y,-z\nGEN -x+1/4,y+1/2,-z+1/2\n"}) {
    // The layout of the library's CFL writer.
    std::ofstream("job.cfl") << "TITLE shifted\n!  Automatically generated CFL file (Write_CFL)\n"
                             << "Cell          5.1000          6.2000          7.3000         90.0000"
                                "         90.0000         90.0000\n!     Space Group #   0\n"
                             << genr
                             << "!     Atom  Type     x/a           y/b           z/c           Biso          Occ\n"
                                "Atom   O1   O      0.10000       0.20000       0.30000       0.50000       1.00000"
                                "       0.00    0.00   # \nWRITE_SYM_OP\nSITE_INFO\n";
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find("Space group built from the generator lines"), std::string::npos) << screen;
    EXPECT_EQ(count_of(screen, ". SYMM #"), 4) << screen;
    for (const char* op : {"x+1/2       -y          -z", "-x+1/4      y+1/2       -z+1/2",
                           "-x+3/4      -y+1/2      z+1/2"})
      EXPECT_EQ(count_of(screen, op), 1) << op << "\n" << screen;
    EXPECT_NE(screen.find(". site multiplicity:     4"), std::string::npos) << screen;
    EXPECT_NE(screen.find(". site occupancy   :   4 /   4 =   1.00000000"), std::string::npos) << screen;
    for (const std::string& line : orbit) EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    EXPECT_EQ(screen.find("not available yet"), std::string::npos) << screen;
  }
}

// Generators with two inversions at different places imply the translation
// between them: the group is C-centred, of eight operators, in whichever order
// the lines come, where one order gave P 21/b 1 1 of four and x,y,-z with
// -x+1/2,-y+1/2,z and -x,-y,-z gave P 1 1 2/m of four.
TEST(CalcsRuns, GeneratorLinesWithTwoInversionsMakeTheirCentredGroup) {
  suite_testing::in_scratch_dir here;
  empty_folder();
  struct Case {
    const char* generators;
    const char* group;  // the line the build of the group writes
  };
  for (const Case& c : {Case{"GEN -x+1/2,y+1/2,z\nGEN x,-y,-z\nGEN x+1/2,-y+1/2,-z\n",
                             "Space group deduced from the generator lines: C 2/m 1 1"},
                        Case{"GEN x+1/2,-y+1/2,-z\nGEN -x+1/2,y+1/2,z\nGEN x,-y,-z\n",
                             "Space group deduced from the generator lines: C 2/m 1 1"},
                        Case{"GEN x,y,-z\nGEN -x+1/2,-y+1/2,z\nGEN -x,-y,-z\n",
                             "Space group built from the generator lines"}}) {
    std::ofstream("job.cfl") << "TITLE generators\nCELL 5 6 7 90 90 90\n" << c.generators << "WRITE_SYM_OP\n";
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << suite_testing::read_file("screen.txt");
    const std::string screen = suite_testing::read_file("screen.txt");
    SCOPED_TRACE(c.generators);
    EXPECT_NE(screen.find(c.group), std::string::npos) << screen;
    EXPECT_EQ(count_of(screen, ". SYMM #"), 8) << screen;
    EXPECT_EQ(count_of(screen, "x+1/2       y+1/2       z                  ==> Pure translation"), 1) << screen;
  }
}

// The PM2K file of GEN_HKL: a trigonal group gives the cell block of its
// axes, rhombohedral or hexagonal, with its addPhase, where the library's
// system name "Trigonal" gave none; reflection 1000 is int_1000, where the
// name held blanks (int_  1000); PM2K asked for alone writes the file, and
// says so, where nothing was written; without a wavelength there is no file
// to write, which is said and fails the run, where the file gave
// addWavelength(0.00000000, 1).
TEST(CalcsRuns, Pm2kFileOfEveryGroupAndRange) {
  const struct {
    const char* what;
    std::string lines;
    int status;
    std::vector<std::string> in_file;  // empty: no file
    std::vector<std::string> said, not_said;
  } cases[] = {
      {"rhombohedral axes", "CELL 5 5 5 60 60 60\nSPGR R -3 m:R\nWAVE 1.5406\nGEN_HKL STL_MIN=0 STL_MAX=0.3 OUT PM2K\n", 0,
       {"par aRhomb   0.50000000         /* unit cell parameters in nm */", "par alphaRhomb   60.00000",
        "addPhase(aRhomb, aRhomb, aRhomb, alphaRhomb, alphaRhomb, alphaRhomb, \"R-3m:r\")"},
       {}, {}},
      {"trigonal on hexagonal axes", "CELL 4.913 4.913 5.405 90 90 120\nSPGR P 31 2 1\nWAVE 1.5406\n"
       "GEN_HKL STL_MIN=0 STL_MAX=0.3 OUT PM2K\n", 0,
       {"par aHexa   0.49130000         /* unit cell parameters in nm */", "par cHexa   0.54050000",
        "addPhase(aHexa, aHexa, cHexa, 90, 90, 120, \"P3121\")"},
       {}, {}},
      {"reflections past 999", "CELL 10 11 12 90 90 90\nSPGR P m m m\nWAVE 1.5406\nGEN_HKL STL_MIN=0 STL_MAX=0.6 OUT PM2K\n", 0,
       {", int_999 1000. min 0.)", ", int_1000 1000. min 0.)"}, {}, {}},
      {"PM2K alone", "CELL 5.4309 5.4309 5.4309 90 90 90\nSPGR F d -3 m\nWAVE 1.5406\nGEN_HKL STL_MIN=0 STL_MAX=0.5 PM2K\n",
       0, {"addWavelength(  0.15406000, 1)", "par aCub   0.54309000         /* unit cell parameters in nm */", ", int_1   "},
       {" ... PM2K_hkl.inp file has been created"}, {"   num    h   k   l"}},
      {"no wavelength", "CELL 5.4309 5.4309 5.4309 90 90 90\nSPGR F d -3 m\nGEN_HKL STL_MIN=0 STL_MAX=0.5 PM2K\n", 1, {},
       {"  > No PM2K file: the wavelength (WAVE) is not known."}, {"PM2K_hkl.inp file has been created"}},
      {"no wavelength, the list", "CELL 5 5 5 60 60 60\nSPGR R -3 m:R\nGEN_HKL STL_MIN=0 STL_MAX=0.3 OUT PM2K\n", 1, {},
       {"  > No PM2K file: the wavelength (WAVE) is not known.", "   num    h   k   l"}, {"PM2K_hkl.inp file has been created"}},
  };
  for (const auto& c : cases) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream("job.cfl") << c.lines;
    EXPECT_EQ(run_tabulon({"job.cfl"}), c.status) << c.what;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const std::string& s : c.said) EXPECT_NE(screen.find(s), std::string::npos) << c.what << ": " << s << "\n" << screen;
    for (const std::string& s : c.not_said) EXPECT_EQ(screen.find(s), std::string::npos) << c.what << ": " << s;
    EXPECT_EQ(fs::exists("PM2K_hkl.inp"), !c.in_file.empty()) << c.what;
    if (c.in_file.empty()) continue;
    const std::string file = suite_testing::read_file("PM2K_hkl.inp");
    for (const std::string& s : c.in_file) EXPECT_NE(file.find(s), std::string::npos) << c.what << ": " << s << "\n" << file;
    EXPECT_EQ(file.find("int_ "), std::string::npos) << c.what;
  }
}
