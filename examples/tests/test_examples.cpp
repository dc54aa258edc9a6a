// The worked examples of examples/, each run through its program on a copy of
// its files as the example's notes say, the results checked against
// independent truth: the cell and the known structure of PbSO4, a merge of the
// reflections done here, the characters of the site's symmetry, the positions
// that a cell gives its reflections.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#ifdef TRIDRAW_PROGRAM
#include <QColor>
#include <QImage>
#include <QString>
#endif

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

const fs::path examples = EXAMPLES;

// Copies files of an example into the test's scratch directory.
void copy_example(const std::string& example, const std::vector<std::string>& files) {
  for (const std::string& file : files)
    fs::copy_file(examples / example / file, suite_testing::scratch_path() / file, fs::copy_options::overwrite_existing);
}

// Runs a program in the scratch directory, no QUARVEL nor the variables named, HOME the scratch
// directory, its standard output into screen.txt; its exit status.
int run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& set = {},
        const std::vector<std::string>& unset = {}) {
  suite_testing::program_run how;
  how.output = suite_testing::scratch_file("screen.txt");
  how.unset = {"QUARVEL"};
  how.unset.insert(how.unset.end(), unset.begin(), unset.end());
  how.set = {"HOME=" + suite_testing::scratch_path().string()};
  how.set.insert(how.set.end(), set.begin(), set.end());
  const suite_testing::in_scratch_dir here;
  return suite_testing::run_program(program, args, how);
}

std::string scratch(const std::string& file) { return suite_testing::read_file(suite_testing::scratch_path() / file); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<double> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> numbers;
  for (double x; in >> x;) numbers.push_back(x);
  return numbers;
}

// 2-theta in degrees of the spacing d at the wavelength.
double two_theta(double d, double lambda) { return 2.0 * std::asin(lambda / (2.0 * d)) * 180.0 / std::numbers::pi; }

// The spacing of h k l in an orthorhombic cell.
double d_ortho(const std::array<double, 3>& cell, int h, int k, int l) {
  return 1.0 / std::sqrt(h * h / (cell[0] * cell[0]) + k * k / (cell[1] * cell[1]) + l * l / (cell[2] * cell[2]));
}

// The refinement of each pattern of the PbSO4 example goes in the three stages
// of scripts/run-example.sh, and every stage converges within the cycle limit
// (NCY) of its control file.
TEST(Examples, EachStageOfBothPatternsOfPbSO4ConvergesWithinItsCycleLimit) {
  const struct {
    const char* code;
    const char* data;
  } patterns[] = {{"pbso4", "PBSO4.CWN"}, {"pbso4x", "PBSO4.XRA"}};
  for (const auto& p : patterns) {
    SCOPED_TRACE(p.code);
    copy_example("pbso4", {std::string(p.code) + ".pcr", p.data});
    const std::string pcr = std::string(p.code) + ".pcr";
    for (int stage = 1; stage <= 3; ++stage) {
      SCOPED_TRACE("stage " + std::to_string(stage));
      if (stage > 1) {
        const std::string codes = (examples / "pbso4" / ("stage" + std::to_string(stage) + ".codes")).string();
        ASSERT_EQ(run("awk", {"-f", APPLY_CODES_SCRIPT, codes, pcr}), 0);
        fs::rename(suite_testing::scratch_path() / "screen.txt", suite_testing::scratch_path() / pcr);
      }
      const std::vector<std::string> control = lines_of(scratch(pcr));
      const auto ncy = std::find_if(control.begin(), control.end(), [](const std::string& l) { return l.starts_with("!NCY"); });
      ASSERT_NE(ncy + 1, control.end());
      const int limit = static_cast<int>(numbers_of(*(ncy + 1)).at(0));
      ASSERT_EQ(run(QVRUN_PROGRAM, {p.code}), 0) << scratch("screen.txt");
      const std::string screen = scratch("screen.txt");
      int cycles = 0;
      for (std::size_t at = screen.find("CYCLE:"); at != std::string::npos; at = screen.find("CYCLE:", at + 1)) ++cycles;
      EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos)
          << cycles << " cycles of a limit of " << limit;
      EXPECT_LE(cycles, limit);
    }
  }
}

// The five peaks of the observed Fourier map of PbSO4 lie on the five atoms of
// the structure (within 0.1 A of an image by the operators of P n m a).
TEST(Examples, TheFourierMapOfPbSO4PeaksAtItsAtoms) {
  copy_example("fourier", {"pbso4.inp", "pbso4.fou"});
  ASSERT_EQ(run(FOURIER_PROGRAM, {"pbso4.inp"}), 0) << scratch("screen.txt");
  EXPECT_NE(scratch("pbso4.fout").find("Fourier Program finished OK"), std::string::npos);
  const std::array<double, 3> cell = {8.4669, 5.3895, 6.9487};
  const std::map<std::string, std::array<double, 3>> atoms = {{"Pb", {0.18738, 0.25, 0.16728}},
                                                              {"S", {0.06480, 0.25, 0.68240}},
                                                              {"O1", {-0.09249, 0.25, 0.59557}},
                                                              {"O2", {0.19404, 0.25, 0.54368}},
                                                              {"O3", {0.08081, 0.02706, 0.80929}}};
  // The four operators of P n m a without the inversion: x, y, z; -x+1/2, -y, z+1/2;
  // -x, y+1/2, -z; x+1/2, -y+1/2, -z+1/2.
  const auto images = [](const std::array<double, 3>& x) {
    std::vector<std::array<double, 3>> all = {{x[0], x[1], x[2]},
                                              {0.5 - x[0], -x[1], 0.5 + x[2]},
                                              {-x[0], 0.5 + x[1], -x[2]},
                                              {0.5 + x[0], 0.5 - x[1], 0.5 - x[2]}};
    for (std::size_t i = 0; i < 4; ++i) all.push_back({-all[i][0], -all[i][1], -all[i][2]});
    return all;
  };
  const auto distance = [&](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    double sum = 0.0;
    for (int j = 0; j < 3; ++j) {
      const double d = (a[j] - b[j]) - std::round(a[j] - b[j]);
      sum += d * d * cell[j] * cell[j];
    }
    return std::sqrt(sum);
  };
  std::map<std::string, int> found;
  int peaks = 0;
  for (const std::string& line : lines_of(scratch("pbso4.fout"))) {
    std::istringstream in(line);
    std::string label;
    std::array<double, 3> x{};
    if (!(in >> label >> x[0] >> x[1] >> x[2]) || !label.starts_with("Pk_")) continue;
    ++peaks;
    std::string nearest;
    double best = 1.0e9;
    for (const auto& [name, position] : atoms)
      for (const auto& image : images(position))
        if (distance(x, image) < best) best = distance(x, image), nearest = name;
    EXPECT_LT(best, 0.1) << line;
    ++found[nearest];
    if (peaks == 1) {
      EXPECT_EQ(nearest, "Pb") << "the highest peak is the heaviest scatterer";
    }
  }
  EXPECT_EQ(peaks, 5);
  EXPECT_EQ(found.size(), 5u) << "one peak on each atom";
}

// Corrinta's merge of the PbSO4 reflections is the merge done here: the
// equivalents of the Laue class mmm averaged with weights 1/sigma^2, the
// reflections that the conditions of P n m a forbid left out.
TEST(Examples, CorrintaMergesThePbSO4ReflectionsAsTheirWeightedMeans) {
  copy_example("reduction", {"pbso4.red", "pbso4_all.hkl"});
  ASSERT_EQ(run(CORRINTA_PROGRAM, {"pbso4"}), 0) << scratch("screen.txt");
  EXPECT_NE(scratch("screen.txt").find("Program finished O.K.!"), std::string::npos);
  std::map<std::array<int, 3>, std::array<double, 2>> sums;  // sum of I/s^2 and of 1/s^2
  for (const std::string& line : lines_of(scratch("pbso4_all.hkl"))) {
    const std::vector<double> v = numbers_of(line);
    if (v.size() < 5) continue;
    const int h = std::abs(int(v[0])), k = std::abs(int(v[1])), l = std::abs(int(v[2]));
    const bool absent = (h == 0 && (k + l) % 2 != 0) || (l == 0 && h % 2 != 0);  // 0kl: k+l = 2n; hk0: h = 2n
    if (absent) continue;
    auto& s = sums[{h, k, l}];
    s[0] += v[3] / (v[4] * v[4]), s[1] += 1.0 / (v[4] * v[4]);
  }
  int merged = 0;
  const std::vector<std::string> lines = lines_of(scratch("pbso4.int"));
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::vector<double> v = numbers_of(lines[i]);
    if (v.size() < 5) continue;
    ++merged;
    const auto s = sums.find({std::abs(int(v[0])), std::abs(int(v[1])), std::abs(int(v[2]))});
    ASSERT_NE(s, sums.end()) << lines[i];
    const double mean = s->second[0] / s->second[1];
    EXPECT_NEAR(v[3], mean, 1.0e-3 * std::max(mean, 1.0)) << lines[i];
  }
  EXPECT_EQ(merged, static_cast<int>(sums.size()));
}

// celfind06 indexes the peaks that lumeo found in the X-ray pattern of PbSO4
// with the orthorhombic cell of PbSO4 (its lengths in any order).
TEST(Examples, Celfind06IndexesThePeaksOfPbSO4WithItsCell) {
  copy_example("indexing", {"pbso4.cfd"});
  ASSERT_EQ(run(CELFIND06_PROGRAM, {"pbso4.cfd"}), 0) << scratch("screen.txt");
  const std::vector<std::string> lines = lines_of(scratch("pbso4.ucp"));
  ASSERT_GT(lines.size(), 7u) << scratch("pbso4.ucp");
  std::istringstream best(lines[7]);
  std::array<double, 3> found{};
  std::string system;
  double alpha = 0, beta = 0, gamma = 0;
  best >> found[0] >> found[1] >> found[2] >> alpha >> beta >> gamma >> system;
  EXPECT_EQ(system, "Orthorh.") << lines[7];
  std::sort(found.begin(), found.end());
  const std::array<double, 3> pbso4 = {5.398, 6.958, 8.480};  // the round robin's cell, sorted
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(found[j], pbso4[j], 0.01) << lines[7];
}

// The magnetic representation of Mn on 4b of P n m a, k = 0: its character is
// 12 (4 atoms, 3 components) for the identity and for the inversion, which
// leaves each atom and an axial vector in place, and 0 for the operators that
// move the atoms; each irrep is therefore contained (12 + 12 chi(-1)) / 8
// times: 3 times when it is even under the inversion, never when it is odd.
TEST(Examples, ModevecDecomposesTheMomentsOfMnOn4bByTheInversion) {
  copy_example("irreps", {"lamno3.smb"});
  ASSERT_EQ(run(MODEVEC_PROGRAM, {"lamno3"}), 0) << scratch("screen.txt");
  const std::vector<std::string> listing = lines_of(scratch("lamno3.mvb"));
  // The characters of the irreps: operator 5 is -x,-y,-z.
  std::vector<int> even;
  for (std::size_t i = 0; i + 1 < listing.size(); ++i) {
    if (!listing[i].starts_with("Irep_k(")) continue;
    const std::vector<double> characters = numbers_of(listing[i + 1]);  // real and imaginary parts of G(1) ... G(8)
    ASSERT_EQ(characters.size(), 16u) << listing[i + 1];
    if (characters[8] > 0.5) even.push_back(std::stoi(listing[i].substr(7)));
  }
  ASSERT_EQ(even.size(), 4u);
  std::string expected = " -> GAMMA(Magnetic):  ";
  for (std::size_t j = 0; j < even.size(); ++j)
    expected += (j ? " +" : "") + std::string(" 3 Irep_k(") + (even[j] < 10 ? " " : "") + std::to_string(even[j]) + ")";
  const auto decomposition = [&](const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1) == expected; };
  EXPECT_NE(std::find_if(listing.begin(), listing.end(), decomposition), listing.end()) << expected;
}

// The faulted wurtzite: the reflections that stacking faults leave sharp (hk0,
// and 00l, 112 of h - k = 3n) peak at the positions the cell gives them.
TEST(Examples, FaultsSimulatesTheSharpReflectionsOfZnSAtTheirPositions) {
  copy_example("faults", {"zns.flts"});
  ASSERT_EQ(run(FAULTS_PROGRAM, {"zns.flts"}), 0) << scratch("screen.txt");
  EXPECT_NE(scratch("screen.txt").find(" => FAULTS ended normally...."), std::string::npos);
  const std::vector<std::string> lines = lines_of(scratch("zns1.dat"));
  ASSERT_GT(lines.size(), 2u);
  const std::vector<double> range = numbers_of(lines[1]);  // start, step, end
  ASSERT_EQ(range.size(), 3u);
  std::vector<double> y;
  for (std::size_t i = 2; i < lines.size(); ++i)
    for (double v : numbers_of(lines[i])) y.push_back(v);
  ASSERT_EQ(y.size(), 2001u);
  const double a = 3.821, c = 6.257, lambda = 1.5406;
  const auto d_hex = [&](int h, int k, int l) { return 1.0 / std::sqrt(4.0 / 3.0 * (h * h + h * k + k * k) / (a * a) + l * l / (c * c)); };
  const struct {
    int h, k, l;
  } sharp[] = {{1, 0, 0}, {0, 0, 2}, {1, 1, 0}, {1, 1, 2}};
  for (const auto& r : sharp) {
    const double at = two_theta(d_hex(r.h, r.k, r.l), lambda);
    // The highest point within 0.3 degree of the position.
    std::size_t top = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
      if (std::abs(range[0] + i * range[1] - at) < 0.3 && (top == 0 || y[i] > y[top])) top = i;
    EXPECT_NEAR(range[0] + top * range[1], at, 0.05) << r.h << r.k << r.l;
    EXPECT_GT(y[top], 10.0 * 100.0) << "well above the background level of 100";
  }
}

// The programs of the build tree, by name.
std::string program(const std::string& name) { return (fs::path(BUILD_BIN_DIR) / name).string(); }

// The ATOM lines of a CFL file: label, then x, y, z.
std::map<std::string, std::array<double, 3>> atoms_of(const std::string& cfl) {
  std::map<std::string, std::array<double, 3>> atoms;
  for (const std::string& line : lines_of(cfl)) {
    std::istringstream in(line);
    std::string word, label, type;
    std::array<double, 3> x{};
    if (in >> word >> label >> type >> x[0] >> x[1] >> x[2] && word == "ATOM") atoms[label] = x;
  }
  return atoms;
}

// The shortest distance, in an orthorhombic cell, between a and the images of b by the
// operators of P n m a (with the inversion) and the lattice translations.
double shortest_pnma(const std::array<double, 3>& cell, const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const std::array<std::array<double, 3>, 4> moved = {{{b[0], b[1], b[2]},
                                                       {0.5 - b[0], -b[1], 0.5 + b[2]},
                                                       {-b[0], 0.5 + b[1], -b[2]},
                                                       {0.5 + b[0], 0.5 - b[1], 0.5 - b[2]}}};
  double best = 1.0e9;
  for (const auto& m : moved)
    for (double sign : {1.0, -1.0}) {
      double sum = 0.0;
      for (int j = 0; j < 3; ++j) {
        const double d = (a[j] - sign * m[j]) - std::round(a[j] - sign * m[j]);
        sum += d * d * cell[j] * cell[j];
      }
      best = std::min(best, std::sqrt(sum));
    }
  return best;
}

// The counts of a GSAS file of the STD layout: records of ten (I2, I6) pairs after its BANK line.
std::vector<int> gsas_std_counts(const std::string& text) {
  std::vector<int> counts;
  bool data = false;
  for (std::string line : lines_of(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("BANK")) {
      data = true;
      continue;
    }
    if (!data) continue;
    for (std::size_t k = 0; 8 * k + 8 <= line.size(); ++k)
      if (const std::string field = line.substr(8 * k + 2, 6); field.find_first_not_of(' ') != std::string::npos)
        counts.push_back(std::stoi(field));
  }
  return counts;
}

// The X-ray peaks of PbSO4 that the cell halved along a leaves unindexed are satellites of
// that cell at k = (1/2, 0, 0): Propscan's search names that vector.
TEST(Examples, PropscanFindsTheHalfVectorOfTheSatellitesOfTheHalvedCell) {
  copy_example("propagation", {"pbso4.sat"});
  ASSERT_EQ(run(program("Propscan"), {"pbso4"}), 0) << scratch("screen.txt");
  EXPECT_NE(scratch("pbso4.kup").find(" => A probable solution is the special kvector ks =(  0.5000  0.0000  0.0000)"),
            std::string::npos)
      << scratch("pbso4.kup");
}

// The first peak of the neutron pair distribution of PbSO4 lies at the S-O bonds of its
// structure: r (G(r) + 4 pi rho0 r), a sum of Gaussians at the pair distances, peaks first
// at the mean of the four bonds of the sulphate ion (O1, O2 and O3 twice). The occupancies
// make the cell's content, Z = 4 PbSO4, and the pairs counted beyond the first shells the
// density of its 24 atoms: from 3 to 10 A the integral of r (G(r) + 4 pi rho0 r) is that of
// 4 pi rho0 r^2, the sum rule of G(r), which occupancies of another structure break (with
// O3 half occupied it gave 0.70).
TEST(Examples, RadiogPutsTheFirstPeakOfPbSO4AtItsSulphurOxygenBonds) {
  copy_example("pdf", {"pbso4.cfl"});
  ASSERT_EQ(run(program("Radiog"), {"pbso4"}), 0) << scratch("screen.txt");
  EXPECT_NE(scratch("screen.txt").find(" => The calculated formula is: Pb4.000S4.000O16.000\n"), std::string::npos)
      << scratch("screen.txt");
  const auto atoms = atoms_of(scratch("pbso4.cfl"));
  const std::array<double, 3> cell = {8.46685, 5.38953, 6.94872};
  const double bond = (shortest_pnma(cell, atoms.at("S"), atoms.at("O1")) +
                       shortest_pnma(cell, atoms.at("S"), atoms.at("O2")) +
                       2.0 * shortest_pnma(cell, atoms.at("S"), atoms.at("O3"))) / 4.0;
  ASSERT_NEAR(bond, 1.47, 0.02);
  const double rho0 = 24.0 / (cell[0] * cell[1] * cell[2]);  // 4 PbSO4 in the cell
  std::vector<std::array<double, 2>> g;  // r and r (G(r) + 4 pi rho0 r)
  for (const std::string& line : lines_of(scratch("pbso4.xys"))) {
    const std::vector<double> v = numbers_of(line);
    if (v.size() >= 2 && line.find_first_not_of(" 0123456789.-+Ee") == std::string::npos)
      g.push_back({v[0], v[0] * (v[1] + 4.0 * std::numbers::pi * rho0 * v[0])});
  }
  ASSERT_GT(g.size(), 900u);
  std::size_t top = 0;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i][0] > 1.0 && g[i][0] < 2.0 && (top == 0 || g[i][1] > g[top][1])) top = i;
  EXPECT_NEAR(g[top][0], bond, 0.02);
  for (std::size_t i = 0; i < g.size() && g[i][0] < 1.0; ++i) EXPECT_LT(std::abs(g[i][1]), 0.05 * g[top][1]) << g[i][0];
  double pairs = 0.0, uniform = 0.0;
  for (const auto& [r, radial] : g)
    if (r >= 3.0 && r <= 10.0) {
      pairs += radial;
      uniform += 4.0 * std::numbers::pi * rho0 * r * r;
    }
  EXPECT_NEAR(pairs / uniform, 1.0, 0.03);
}

// The rigid body of the sulphate ion keeps its S-O bonds: in the internal Cartesian
// coordinates of the body the oxygens lie at the bond lengths of the structure from S.
TEST(Examples, BodyfixKeepsTheSulphurOxygenBondsOfPbSO4InItsRigidBody) {
  copy_example("rigidbody", {"so4.cfl"});
  ASSERT_EQ(run(program("Bodyfix"), {"so4"}), 0) << scratch("screen.txt");
  const std::array<double, 3> cell = {8.46685, 5.38953, 6.94872};
  const std::map<std::string, std::array<double, 3>> atoms = {{"S", {0.06480, 0.25000, 0.68241}},
                                                              {"O1", {-0.09249, 0.25000, 0.59558}},
                                                              {"O2", {0.19404, 0.25000, 0.54368}},
                                                              {"O3", {0.08081, 0.02706, 0.80929}},
                                                              {"O3a", {0.08081, 0.47294, 0.80929}}};
  const std::vector<std::string> tpcr = lines_of(scratch("so4.tpcr"));
  const auto start = std::find_if(tpcr.begin(), tpcr.end(), [](const std::string& l) {
    return l.find(" => Cartesian internal coordinates xc,yc,zc") != std::string::npos;
  });
  ASSERT_NE(start, tpcr.end());
  int bonds = 0;
  for (auto line = start; line != tpcr.end() && line + 2 < tpcr.end(); ++line) {
    std::istringstream in(*line);
    std::string label;
    in >> label;
    // the body's atoms named as one group in the molecule's order: SO1 the sulphur, SO2 to SO5 the oxygens
    const std::map<std::string, std::string> oxygens = {{"SO2", "O1"}, {"SO3", "O2"}, {"SO4", "O3"}, {"SO5", "O3a"}};
    if (!oxygens.contains(label)) continue;
    const std::vector<double> xc = numbers_of(*(line + 2));
    ASSERT_GE(xc.size(), 3u) << *(line + 2);
    double length = 0.0, structure = 0.0;
    for (int j = 0; j < 3; ++j) {
      length += xc[j] * xc[j];
      const double d = (atoms.at(oxygens.at(label))[j] - atoms.at("S")[j]) * cell[j];
      structure += d * d;
    }
    EXPECT_NEAR(std::sqrt(length), std::sqrt(structure), 0.002) << label;
    ++bonds;
    if (bonds == 4) break;
  }
  EXPECT_EQ(bonds, 4);
}

// The two numors hold the even and the odd points of the real D1A pattern: added cell by
// cell they are that pattern binned in pairs.
TEST(Examples, NumfetchAddsTheTwoNumorsIntoThePatternBinnedInPairs) {
  fs::copy(examples / "numors" / "data", suite_testing::scratch_path() / "data");
  ASSERT_EQ(run(program("Numfetch"), {"-ins", "J4Q", "-dir", "data", "-num", "102601", "102602", "-add", "-cod", "pbso4"}),
            0)
      << scratch("screen.txt");
  const std::vector<int> counts = gsas_std_counts(suite_testing::read_file(examples / "pbso4" / "PBSO4.CWN"));
  ASSERT_GE(counts.size(), 2919u);  // the last record is filled out
  std::vector<std::vector<double>> points;
  for (const std::string& line : lines_of(scratch("pbso4_0001.xys"))) {
    const std::vector<double> v = numbers_of(line);
    if (v.size() == 3 && line.find_first_not_of(" 0123456789.-+Ee") == std::string::npos) points.push_back(v);
  }
  ASSERT_EQ(points.size(), 1459u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i][0], 10.0 + 0.1 * i, 1.0e-3) << i;
    EXPECT_NEAR(points[i][1], counts[2 * i] + counts[2 * i + 1], 1.0e-3) << i;
  }
}

#ifdef LUMEO_PROGRAM
// lumeo's command file fits the Cu K-alpha doublet of the 2 1 1 reflection of
// the PbSO4 X-ray pattern: the K-alpha 1 line where the cell puts it (within
// the diffractometer's zero error), the K-alpha 2 to 1 ratio of copper (0.5)
// within three standard deviations, and the spacing that Bragg's law gives.
// It runs as the README gives it: no display and no folder of the program in
// the environment.
TEST(Examples, LumeoFitsTheDoubletOfPbSO4WhereTheCellPutsIt) {
  copy_example("pbso4", {"doublet.cmd", "PBSO4.XRA"});
  ASSERT_EQ(run(LUMEO_PROGRAM, {"doublet.cmd"}, {}, {"LUMEO", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}), 0)
      << scratch("screen.txt");
  std::vector<double> fit;
  for (const std::string& line : lines_of(scratch("PBSO4_PF.RST")))
    if (!line.starts_with("!") && numbers_of(line).size() == 9) fit = numbers_of(line);
  ASSERT_EQ(fit.size(), 9u) << scratch("PBSO4_PF.RST");
  const double lambda = 1.540598, at = two_theta(d_ortho({8.480, 5.398, 6.958}, 2, 1, 1), lambda);
  EXPECT_NEAR(fit[0], at, 0.06);
  EXPECT_NEAR(fit[2], lambda / (2.0 * std::sin(fit[0] / 2.0 * std::numbers::pi / 180.0)), 1.0e-4);
  EXPECT_GT(fit[5], 0.05) << "FWHM";
  double ratio = 0.0, sigma = 0.0;
  for (const std::string& line : lines_of(scratch("PBSO4_PF.OUT")))
    if (line.find("Ka2/Ka1-ratio") != std::string::npos) {
      const std::vector<double> v = numbers_of(line.substr(line.find("ratio") + 5));
      if (v.size() == 3) ratio = v[1], sigma = v[2];
    }
  ASSERT_GT(sigma, 0.0) << scratch("PBSO4_PF.OUT");
  EXPECT_NEAR(ratio, 0.5, 3.0 * sigma);
}
#endif

#ifdef TRIDRAW_PROGRAM
// tridraw, driven by its event script, shows the structure of PbSO4: the
// yellow of its lead atoms fills part of the window.
TEST(Examples, TridrawShowsThePbSO4Structure) {
  copy_example("structure", {"pbso4.cfl"});
  const std::string picture = suite_testing::scratch_file("scene.png");
  std::ofstream(suite_testing::scratch_path() / "script.txt") << "timeout 120\nwait window 0\ngrab window 0 " << picture
                                                              << "\nclose window 0\nwait exit\n";
  ASSERT_EQ(run(TRIDRAW_PROGRAM, {"pbso4.cfl"}, {"GUI_EVENT_SCRIPT=" + suite_testing::scratch_file("script.txt")}), 0)
      << scratch("screen.txt");
  const QImage scene(QString::fromStdString(picture));
  ASSERT_FALSE(scene.isNull());
  int yellow = 0;
  for (int y = 0; y < scene.height(); ++y)
    for (int x = 0; x < scene.width(); ++x) {
      const QColor c = scene.pixelColor(x, y);
      yellow += c.red() > 150 && c.green() > 150 && c.blue() < 80;
    }
  EXPECT_GT(yellow, 500);
}
#endif

}  // namespace
