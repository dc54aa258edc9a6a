// qvrun refines the bundled PbSO4 neutron pattern from its starting model to
// the published structure, writes its result files, and fails cleanly on
// input it cannot read, and a run killed during a cycle leaves the control
// file as it was.

#include "qvrun_test_support.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "suite_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using qvrun_test::Atom_Position;
using qvrun_test::Last_Line;
using qvrun_test::Last_Line_Numbers;
using qvrun_test::Refined;
using qvrun_test::Refined_Sigma;
using suite_testing::read_file;

// Starts qvrun in the directory with the arguments, its screen going to
// screen.log; `prepare` runs in the child before the program starts.
pid_t start_qvrun(const std::string& directory, const std::vector<std::string>& arguments,
                  const std::function<void()>& prepare = [] {}) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (chdir(directory.c_str()) != 0) _exit(126);
  const int log = open("screen.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (log < 0) _exit(126);
  dup2(log, 1);
  dup2(log, 2);
  prepare();
  std::vector<char*> argv{const_cast<char*>(QVRUN_PROGRAM)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(QVRUN_PROGRAM, argv.data());
  _exit(127);
}

// The exit status of a child that ended, -1 when a signal ended it.
int exit_status_of(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The hidden temporaries of the job's files in the directory.
std::vector<std::string> hidden_temporaries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(directory))
    if (e.path().filename().string().starts_with(".pbso4.")) names.push_back(e.path().filename().string());
  return names;
}

class QvrunPbso4 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
      fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, fs::path(suite_testing::scratch_path()) / file);
  }
  int Run(const std::vector<std::string>& arguments) { return qvrun_test::Run_Qvrun(arguments); }
  static std::string Scratch(const std::string& name) { return qvrun_test::Scratch(name); }
};

// The staged refinement of the main job: the bundled control file refines the
// scale, zero point and background; the stage files then turn on the cell and
// profile, then the atoms, each stage starting from the values the last one
// wrote, through the same script the example runs.
void refine_in_stages(const std::string& code, const std::function<int(const std::vector<std::string>&)>& run) {
  ASSERT_EQ(run({code}), 0);
  for (const char* stage : {"stage2.codes", "stage3.codes"}) {
    const suite_testing::in_scratch_dir here;
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(
        "awk", {"-f", APPLY_CODES_SCRIPT, std::string(PBSO4_EXAMPLE) + "/" + stage, code + ".pcr"}, "next.pcr",
        &status));
    ASSERT_EQ(status, 0) << stage;
    fs::rename("next.pcr", code + ".pcr");
    ASSERT_EQ(run({code}), 0) << stage;
  }
}

TEST_F(QvrunPbso4, NeutronPatternRefinesInStagesToThePublishedStructure) {
  const std::string before = Scratch("pbso4.pcr");
  refine_in_stages("pbso4", [&](const std::vector<std::string>& args) { return Run(args); });
  if (HasFatalFailure()) FAIL() << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => END"), std::string::npos);

  // Rp and Rwp of the converged cycle.
  const std::vector<double> r = Last_Line_Numbers(screen, "=> R-Factors:");
  ASSERT_GE(r.size(), 2u);
  EXPECT_LT(r[1], 6.0) << "Rwp";
  EXPECT_LT(r[0], 6.0) << "Rp";

  const std::string listing = Scratch("pbso4.out");
  EXPECT_NEAR(Refined(listing, "Cell_A_ph1_pat1"), 8.47, 0.02);
  EXPECT_NEAR(Refined(listing, "Cell_B_ph1_pat1"), 5.39, 0.02);
  EXPECT_NEAR(Refined(listing, "Cell_C_ph1_pat1"), 6.95, 0.02);

  // The refined control file holds the atoms where the published structure has them.
  const std::string after = Scratch("pbso4.pcr");
  EXPECT_NE(after, before) << "the control file is rewritten with the refined values";
  const auto pb = Atom_Position(after, "Pb"), s = Atom_Position(after, "S");
  EXPECT_NEAR(pb[0], 0.188, 0.003);
  EXPECT_NEAR(pb[1], 0.25, 1e-6);
  EXPECT_NEAR(pb[2], 0.167, 0.003);
  EXPECT_NEAR(s[0], 0.065, 0.003);
  EXPECT_NEAR(s[2], 0.684, 0.003);

  // The final reflection listing: the Bragg R-factor of the phase from the
  // observed and calculated intensities of its reflections.
  const std::vector<double> bragg = Last_Line_Numbers(listing, " => Bragg R-factor:");
  ASSERT_FALSE(bragg.empty());
  EXPECT_GT(bragg[0], 1.0);
  EXPECT_LT(bragg[0], 10.0);
  // The cycles apportion the observed profile with the same peak shapes, so
  // the converged last cycle reports the same Bragg R-factor.
  const std::vector<double> cycle_bragg = Last_Line_Numbers(listing, " =>    Bragg R-factor:");
  ASSERT_FALSE(cycle_bragg.empty());
  EXPECT_NEAR(cycle_bragg[0], bragg[0], 0.05);
  // Each line of the reflection listing is the listing's format applied to
  // its own numbers, written again here by the formatter.
  const auto table = listing.find("   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc");
  ASSERT_NE(table, std::string::npos);
  std::istringstream rows(listing.substr(table));
  int listed = 0;
  for (std::string row; std::getline(rows, row) && !row.starts_with(" => ");) {
    std::istringstream words(row);
    std::array<int, 6> n{};
    std::array<double, 9> x{};
    if (!(words >> n[0] >> n[1] >> n[2] >> n[3] >> n[4] >> n[5])) continue;
    for (double& value : x) words >> value;
    ASSERT_TRUE(words) << row;
    ++listed;
    ASSERT_EQ(runtime_format::format_line("(1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6)", n[0], n[1],
                                          n[2], n[3], n[4], n[5], x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8]),
              row);
  }
  EXPECT_GT(listed, 100);

  // The calculated profile: one line per point with its angle and observed
  // counts as the data file gives them (read here by its own columns: a
  // bank of 2919 points from 10 degrees in steps of 0.05, ten pairs of
  // monitor count (F2.0) and counts (F6.0) a record), then one line per
  // reflection.
  const std::string prf = Scratch("pbso4.prf");
  std::istringstream data(Scratch("PBSO4.CWN"));
  std::vector<std::string> counts;
  for (std::string record; std::getline(data, record) && !record.starts_with("BANK");) {
  }
  for (std::string record; counts.size() < 2919 && std::getline(data, record);)
    for (std::size_t c = 0; c + 8 <= record.size() && counts.size() < 2919; c += 8) counts.push_back(record.substr(c + 2, 6));
  ASSERT_EQ(counts.size(), 2919u);
  std::istringstream profile(prf);
  std::string line;
  while (std::getline(profile, line) && !line.starts_with(" 2Theta\t")) {
  }
  double offset = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    ASSERT_TRUE(std::getline(profile, line)) << "point " << i + 1;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%12.4f\t%8.2f\t", static_cast<double>(10.0f + static_cast<float>(i) * 0.05f),
                  std::stod(counts[i]));
    ASSERT_EQ(line.substr(0, 22), expected) << "point " << i + 1;
    ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
    // The difference column is Yobs - Ycal less one offset, and the offset
    // alone within the excluded regions (0-19 and 153-180 degrees, limits
    // included), to the columns' two decimals.
    double x = 0, yobs = 0, ycal = 0, diff = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf", &x, &yobs, &ycal, &diff), 4) << line;
    const bool excluded = x <= 19.0 || x >= 153.0;
    if (i == 0) {
      ASSERT_TRUE(excluded);
      offset = diff;
      EXPECT_LT(offset, 0.0);
    }
    if (excluded)
      EXPECT_EQ(diff, offset) << line;
    else
      EXPECT_NEAR(diff - offset, yobs - ycal, 0.016) << line;
  }
  int reflections = 0;
  while (std::getline(profile, line)) reflections += line.find("\t(") != std::string::npos;
  EXPECT_GT(reflections, 100);
  EXPECT_FALSE(Scratch("pbso4.sum").empty());
}

// The merged layout of the calculated profile (Prf -3) carries reflection r
// on point line r: the same job written both ways gives each merged line as
// the point line, a tab and the reflection line without its four empty
// columns, and the points past the reflections as they are.
TEST_F(QvrunPbso4, MergedProfileLinesJoinThePointAndReflectionLines) {
  const std::string pcr = Scratch("pbso4.pcr");
  const std::string flags = "   0   0   1   0   4   0   3  12";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  const auto run_with = [&](const std::string& prf_flag) {
    std::string text = pcr;
    text.replace(text.find(flags), flags.size(), "   0   0   1   0   4   0  " + prf_flag + "  12");
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << text;
    EXPECT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
    std::vector<std::string> lines;
    std::istringstream in(Scratch("pbso4.prf"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> plain = run_with(" 3"), merged = run_with("-3");
  const auto heading = [](const std::vector<std::string>& lines) {
    return std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" 2Theta\t"); }) -
           lines.begin();
  };
  const std::size_t p0 = static_cast<std::size_t>(heading(plain)) + 1, m0 = static_cast<std::size_t>(heading(merged)) + 1;
  const std::size_t points = 2919, nref = plain.size() - p0 - points;
  ASSERT_GT(nref, 100u);
  ASSERT_EQ(merged.size() - m0, points);
  const std::string empty_columns = "\t        \t        \t        \t        ";
  for (std::size_t r = 0; r < nref; ++r) {
    std::string reflection = plain[p0 + points + r];
    ASSERT_EQ(reflection.substr(12, empty_columns.size()), empty_columns) << reflection;
    reflection.erase(12, empty_columns.size());
    ASSERT_EQ(merged[m0 + r], plain[p0 + r] + "\t" + reflection) << "reflection " << r + 1;
  }
  for (std::size_t i = nref; i < points; ++i) ASSERT_EQ(merged[m0 + i], plain[p0 + i]) << "point " << i + 1;
}

// The numerical profile (profile code 8): a CODE.shp table of the unit-width
// Gaussian, 2 sqrt(ln 2 / pi) exp(-4 ln 2 (delta/H)^2) at delta/H from -3 to 3
// in steps of 0.05, gives the peaks of the Gaussian profile (code 0) of the
// same job, to the table's linear interpolation (0.2 % of the peak here).
TEST_F(QvrunPbso4, NumericalProfileOfTheGaussianGivesTheGaussianPeaks) {
  std::string pcr = Scratch("pbso4.pcr");
  const auto swap = [&](std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  swap(pcr, "\n 25  0.10  1.00", "\n  1  0.10  1.00");
  std::string gaussian = pcr, numerical = pcr;
  swap(gaussian, "\n   1   5   0   2", "\n   1   0   0   2");
  swap(gaussian, "\n   0   5    1      0      0\n", "\n   0   0    1      0      0\n");
  swap(numerical, "\n   1   5   0   2", "\n   1   8   0   2");
  swap(numerical, "\n   0   5    1      0      0\n", "\n   0   8    1      0      0\n");
  // Profile code 8 reads a line of two more shape parameters after the asymmetry's.
  swap(numerical, "     0.00     0.00     0.00     0.00     0.00     0.00\n!  2Th1/TOF1",
       "     0.00     0.00     0.00     0.00     0.00     0.00\n!Additional shape parameters\n"
       "   0.00000    0.00   0.00000    0.00\n!  2Th1/TOF1");
  std::ofstream(suite_testing::scratch_file("gauss.pcr")) << gaussian;
  std::ofstream(suite_testing::scratch_file("table.pcr")) << numerical;
  {
    std::ofstream shp(suite_testing::scratch_file("table.shp"));
    shp << "unit-width Gaussian\n121 1\n50.0\n";
    for (int i = 0; i <= 120; ++i) {
      const double x = -3.0 + 0.05 * i;
      char row[64];
      std::snprintf(row, sizeof row, "%.4f %.7f 0.0\n", x,
                    2.0 * std::sqrt(std::log(2.0) / M_PI) * std::exp(-4.0 * std::log(2.0) * x * x));
      shp << row;
    }
  }
  ASSERT_EQ(Run({"gauss"}), 0) << Scratch("screen.log");
  ASSERT_EQ(Run({"table"}), 0) << Scratch("screen.log");
  EXPECT_NE(Scratch("table.out").find(" => The    8th default profile function was selected"), std::string::npos);
  // Ycal less the background at each point of the .prf.
  const auto peaks = [](const std::string& prf) {
    std::istringstream in(prf);
    std::string line;
    while (std::getline(in, line) && !line.starts_with(" 2Theta\t")) {
    }
    std::vector<double> values;
    for (int i = 0; i < 2919 && std::getline(in, line); ++i) {
      double x = 0, yobs = 0, ycal = 0, diff = 0, background = 0;
      EXPECT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &x, &yobs, &ycal, &diff, &background), 5) << line;
      values.push_back(ycal - background);
    }
    return values;
  };
  const std::vector<double> g = peaks(Scratch("gauss.prf")), t = peaks(Scratch("table.prf"));
  ASSERT_EQ(g.size(), 2919u);
  ASSERT_EQ(t.size(), 2919u);
  const double top = *std::max_element(g.begin(), g.end());
  ASSERT_GT(top, 1000.0);
  for (std::size_t i = 0; i < g.size(); ++i) ASSERT_NEAR(t[i], g[i], 0.01 * top) << "point " << i + 1;
}

// Profile matching from the converged profile: the intensities are
// apportioned from the observed profile before the first cycle and again in
// each cycle with the peaks the cycle computed, so the refinement of the
// profile starts at a small Bragg R-factor and goes down from there instead
// of drifting off into a singular matrix.
TEST_F(QvrunPbso4, ProfileMatchingFromTheRefinedStructureConverges) {
  fs::copy_file(fs::path(QVRUN_TEST_DATA) / "pbso4_matching.pcr",
                fs::path(suite_testing::scratch_path()) / "pbso4_matching.pcr");
  ASSERT_EQ(Run({"pbso4_matching"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  EXPECT_EQ(screen.find("Singular"), std::string::npos) << screen;
  std::istringstream listing(Scratch("pbso4_matching.out"));
  std::vector<double> cycles;
  for (std::string line; std::getline(listing, line);)
    if (line.starts_with(" =>    Bragg R-factor:")) cycles.push_back(std::stod(line.substr(22)));
  ASSERT_EQ(cycles.size(), 4u);
  EXPECT_LT(cycles.front(), 5.0);
  EXPECT_LT(cycles.back(), cycles.front() / 1.5);
}

// Profile matching takes its intensities from the observed profile, whatever
// scale the control file gives the phase: the X-ray example turned to
// profile matching (its scale fixed) refines in two stages, the second
// reading the intensities the first wrote, to the same agreement from a
// scale of 0.01 as from one of 10, every intensity a finite number, and the
// weak (111) keeps its share of the observed profile.
TEST_F(QvrunPbso4, ProfileMatchingDoesNotDependOnTheStartingScale) {
  fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.XRA", suite_testing::scratch_path() / "PBSO4.XRA");
  const std::string example = read_file(fs::path(PBSO4_EXAMPLE) / "pbso4x.pcr");
  struct Outcome {
    std::vector<double> r;
    double i111 = 0;
  };
  std::vector<Outcome> outcomes;
  for (const std::string scale : {"0.010000", "10.00000"}) {
    const std::string code = "pm" + std::to_string(outcomes.size() + 1);
    std::string pcr = example;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"   5   0   0   0   0   0   0       1213.0400",
                                                                      "   5   0   0   2   0   0   0       1213.0400"},
                                   {"\n  0.0010       0.50000", "\n  " + scale + "   0.50000"}}) {
      const auto at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    }
    std::ofstream(suite_testing::scratch_file(code + ".pcr")) << pcr;
    ASSERT_EQ(Run({code}), 0) << Scratch("screen.log");
    {
      const suite_testing::in_scratch_dir here;
      int status = -1;
      ASSERT_TRUE(runtime_system::execute_program_to_file(
          "awk", {"-f", APPLY_CODES_SCRIPT, std::string(PBSO4_EXAMPLE) + "/stage2.codes", code + ".pcr"}, "next.pcr",
          &status));
      ASSERT_EQ(status, 0);
      fs::rename("next.pcr", code + ".pcr");
    }
    ASSERT_EQ(Run({code}), 0) << Scratch("screen.log");
    const std::string screen = Scratch("screen.log");
    EXPECT_EQ(screen.find("not finite"), std::string::npos) << screen;
    Outcome o;
    o.r = Last_Line_Numbers(screen, "=> R-Factors:");
    ASSERT_GE(o.r.size(), 2u) << screen;
    const std::vector<qvrun_test::Listed_Reflection> list = qvrun_test::Final_Reflections(Scratch(code + ".out"));
    ASSERT_GT(list.size(), 300u);
    for (const auto& ref : list) {
      ASSERT_TRUE(std::isfinite(ref.iobs) && std::isfinite(ref.icalc)) << ref.h << ref.k << ref.l;
      if (ref.code == 1 && ref.h == 1 && ref.k == 1 && ref.l == 1) o.i111 = ref.iobs;
    }
    outcomes.push_back(o);
  }
  EXPECT_LT(outcomes[0].r[1], 10.0) << "Rwp";
  EXPECT_NEAR(outcomes[1].r[0], outcomes[0].r[0], 0.01) << "Rp";
  EXPECT_NEAR(outcomes[1].r[1], outcomes[0].r[1], 0.01) << "Rwp";
  EXPECT_GT(outcomes[0].i111, 100.0);
  EXPECT_NEAR(outcomes[1].i111, outcomes[0].i111, 1e-3 * outcomes[0].i111);
}

// The zero point and background of the bundled control file refined from
// zeros below the minimum (0 and -0.1 degrees) converge to one zero within a
// standard deviation. From above (0.1, 0.2: every shift of the zero negative)
// each shift is halved, none positive coming to stand as the previous one, so
// the zero comes down towards the minimum more slowly, and the run says so:
// after its 25 cycles it is still above the minimum, closer to it than to its
// start, and the run ends normally, reported as not converged.
TEST_F(QvrunPbso4, TheZeroPointFromAboveComesDownHalvedAndIsReportedUnconverged) {
  const std::string pcr = Scratch("pbso4.pcr");
  const std::string zero = "\n  0.00000    1.0  0.00000";
  ASSERT_NE(pcr.find(zero), std::string::npos);
  struct Outcome {
    double zero = 0, sigma = 0;
    bool converged = false;
  };
  std::map<std::string, Outcome> refined;
  for (const char* start : {"0.00000", "-0.1000", "0.10000", "0.20000"}) {
    std::string text = pcr;
    text.replace(text.find(zero), zero.size(), "\n  " + std::string(start) + "    1.0  0.00000");
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << text;
    ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
    const std::string screen = Scratch("screen.log");
    Outcome& o = refined[start];
    o.converged = screen.find("Convergence reached at this CYCLE") != std::string::npos;
    EXPECT_EQ(screen.find(" => NOT CONVERGED: the refinement reached its last cycle (NCY =  25)") == std::string::npos,
              o.converged)
        << start << "\n" << screen;
    o.zero = Refined(Scratch("pbso4.out"), "Zero_pat1");
    o.sigma = Refined_Sigma(Scratch("pbso4.out"), "Zero_pat1");
  }
  const Outcome z0 = refined["0.00000"];
  EXPECT_TRUE(z0.converged);
  EXPECT_NEAR(z0.zero, 0.0503, 0.0005);
  EXPECT_NEAR(z0.sigma, 0.0021, 0.0002);
  EXPECT_TRUE(refined["-0.1000"].converged);
  EXPECT_NEAR(refined["-0.1000"].zero, z0.zero, z0.sigma);
  for (const char* start : {"0.10000", "0.20000"}) {
    const Outcome& o = refined[start];
    EXPECT_FALSE(o.converged) << start;
    EXPECT_GT(o.zero, z0.zero + z0.sigma) << start;
    EXPECT_LT(o.zero - z0.zero, (std::stod(start) - z0.zero) / 5) << start;
  }
}

// NCY 0 refines nothing: the run calculates the pattern at the values of the
// control file and lists them with their standard deviations, and writes them
// back unshifted with NCY 0 (a cycle ran, shifted the zero and the
// background, and the file came back with NCY 1); a calculation, which runs
// one cycle whatever NCY, writes back the NCY the file gave.
TEST_F(QvrunPbso4, NoCycleListsTheValuesOfTheFileAndEveryRunKeepsItsNcy) {
  const std::string pcr = Scratch("pbso4.pcr");
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = pcr;
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << text;
  };
  // the four columns after the "!NCY" heading of a control file
  const auto ncy = [](const std::string& text) { return text.substr(text.find('\n', text.find("!NCY")) + 1, 4); };
  with("\n 25  0.10  1.00", "\n  0  0.10  1.00");
  ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log"), written = Scratch("pbso4.pcr");
  EXPECT_EQ(screen.find("CYCLE:       2"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Convergence reached"), std::string::npos) << screen;
  EXPECT_EQ(ncy(written), "  0 ") << written;
  EXPECT_NE(written.find("\n  0.00000   11.0  0.00000"), std::string::npos) << "the zero, unshifted\n" << written;
  EXPECT_NE(written.find("\n     210.000       0.000       0.000"), std::string::npos) << "the background, unshifted";
  const std::string listing = Scratch("pbso4.out");
  EXPECT_EQ(Refined(listing, "Zero_pat1"), 0.0);
  EXPECT_EQ(Refined(listing, "Bck_0_pat1"), 210.0);
  EXPECT_GT(Refined_Sigma(listing, "Zero_pat1"), 0.0);
  EXPECT_LT(Refined_Sigma(listing, "Zero_pat1"), 0.01);
  // a calculation of the neutron pattern (Job 3)
  with("\n   1   5   0   2   0", "\n   3   5   0   2   0");
  ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  EXPECT_NE(Scratch("pbso4.out").find(" => Number of cycles:    1"), std::string::npos);
  EXPECT_EQ(ncy(Scratch("pbso4.pcr")), " 25 ") << Scratch("pbso4.pcr");
}

// The X-ray pattern of the same sample, Cu K-alpha 1 and 2, refined the same
// way with the same stage files: the published structure again, with the
// cell of the X-ray data set.
TEST_F(QvrunPbso4, XrayPatternRefinesInStagesToTheSameStructure) {
  for (const char* file : {"pbso4x.pcr", "PBSO4.XRA"})
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, fs::path(suite_testing::scratch_path()) / file);
  refine_in_stages("pbso4x", [&](const std::vector<std::string>& args) { return Run(args); });
  const std::string screen = Scratch("screen.log");
  if (HasFatalFailure()) FAIL() << screen;
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  const std::vector<double> r = Last_Line_Numbers(screen, "=> R-Factors:");
  ASSERT_GE(r.size(), 2u);
  EXPECT_LT(r[1], 9.5) << "Rwp: the K-alpha 2 peaks at their intensity ratio";
  const std::string listing = Scratch("pbso4x.out");
  EXPECT_NEAR(Refined(listing, "Cell_A_ph1_pat1"), 8.48, 0.02);
  EXPECT_NEAR(Refined(listing, "Cell_B_ph1_pat1"), 5.40, 0.02);
  EXPECT_NEAR(Refined(listing, "Cell_C_ph1_pat1"), 6.96, 0.02);
  const auto pb = Atom_Position(Scratch("pbso4x.pcr"), "Pb"), s = Atom_Position(Scratch("pbso4x.pcr"), "S");
  EXPECT_NEAR(pb[0], 0.188, 0.003);
  EXPECT_NEAR(pb[2], 0.167, 0.003);
  EXPECT_NEAR(s[0], 0.065, 0.005);
  EXPECT_NEAR(s[2], 0.684, 0.005);
}

// Sequential mode: one control file refined against a numbered series of
// data files, each run starting from the last one's values; the summary file
// holds a record per file and the calculated profiles are kept per file.
TEST_F(QvrunPbso4, SequentialModeRefinesEachFileOfTheSeries) {
  for (const char* copy : {"pb1.CWN", "pb2.CWN"})
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN", fs::path(suite_testing::scratch_path()) / copy);
  ASSERT_EQ(Run({"seq", "pbso4", "pb.CWN", "1", "2", "y", "n", "n", "n", "n", "n"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  EXPECT_NE(screen.find("## Quarvel processing pb1.CWN"), std::string::npos) << screen;
  EXPECT_NE(screen.find("## Quarvel processing pb2.CWN"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Number of processed files:     2"), std::string::npos) << screen;
  for (const char* file : {"pb1.prf", "pb2.prf", "pbso4.log"})
    EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / file)) << file;
  // A record per file in the series summary, both with the refined scale.
  const std::string seq = Scratch("pbso4.seq");
  std::vector<double> scales;
  std::istringstream lines(seq);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("NEW_REFINEMENT") == 0) {
      EXPECT_NE(line.find("pb" + std::to_string(scales.size() + 1)), std::string::npos) << line;
    }
    if (const auto at = line.find("Scale_ph1_pat1"); at != std::string::npos)
      scales.push_back(std::stod(line.substr(at + 14)));
  }
  ASSERT_EQ(scales.size(), 2u) << seq;
  // The same pattern twice: the second run starts converged and stays there.
  EXPECT_NEAR(scales[1], scales[0], 1e-3 * scales[0]);
  EXPECT_GT(scales[0], 0.1);
}

// With Ana = 1 the summary file carries the analysis of the finished
// refinement, made from the phases' final agreement factors.
TEST_F(QvrunPbso4, AnalysisOfTheRefinementGoesToTheSummary) {
  {
    const suite_testing::in_scratch_dir here;
    std::string pcr = read_file("pbso4.pcr");
    const std::string flags = "   0   0   1   0   4   0   3  12   0   0   0  !-> Patt#: 1";
    const auto at = pcr.find(flags);
    ASSERT_NE(at, std::string::npos);
    pcr.replace(at, flags.size(), "   0   0   1   0   4   0   3  12   0   0   1  !-> Patt#: 1");
    // peak windows of 20 widths, so that every point between the excluded
    // regions has a Bragg contribution (the points that Berar's factor visits)
    const std::string window = "   80.000 10.0000  0.0000";
    const auto w = pcr.find(window);
    ASSERT_NE(w, std::string::npos);
    pcr.replace(w, window.size(), "   80.000 20.0000  0.0000");
    std::ofstream("pbso4.pcr") << pcr;
  }
  ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  const std::string summary = Scratch("pbso4.sum");
  EXPECT_NE(summary.find("ANALYSIS OF THE REFINEMENT FOR PATTERN #  1"), std::string::npos) << summary;
  // Pawley's factor is the square root of the peak width in steps; the
  // effective numbers of reflections grow as the window narrows; the modified Scott factor is sqrt(ChiI/Chi2).
  const std::vector<double> width = qvrun_test::Last_Line_Numbers(summary, "    The average FWHM is: ");
  ASSERT_EQ(width.size(), 2u) << summary;
  EXPECT_NEAR(qvrun_test::Last_Line_Numbers(summary, "{Pawley'S FORMULA}").at(0), std::sqrt(width[1]), 1e-4);
  const std::vector<double> phase = qvrun_test::Last_Line_Numbers(summary, "     1  100.00       0       1     ");
  ASSERT_EQ(phase.size(), 4u) << summary;
  EXPECT_LT(phase[1], phase[2]);
  EXPECT_LT(phase[2], phase[3]);
  const std::vector<double> chi2i = qvrun_test::Last_Line_Numbers(summary, " Chi2 based on integrated intensities: ");
  const std::vector<double> scor = qvrun_test::Last_Line_Numbers(summary, "    SCOR(p=1,1/2,1/4) = ");
  const std::vector<double> chi2 = qvrun_test::Last_Line_Numbers(summary, "  Reduced Chi-square : ");
  ASSERT_EQ(chi2i.size(), 3u);
  ASSERT_EQ(scor.size(), 3u);
  ASSERT_EQ(chi2.size(), 1u);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(scor[p], std::sqrt(chi2i[p] / chi2[0]), 2e-4) << p;

  // Berar's factor of the summary, recomputed from the observed and the
  // calculated profile: runs of residuals of one sign over the points outside
  // the excluded regions (0-19, 153-180 degrees), the first point not visited;
  // the variance of a point is its counts over its number of counters (the
  // two-digit field before the counts in the data file).
  std::vector<double> counters;
  {
    std::istringstream data(read_file(fs::path(PBSO4_EXAMPLE) / "PBSO4.CWN"));
    std::string line;
    for (int skip = 0; skip < 2; ++skip) std::getline(data, line);
    while (std::getline(data, line))
      for (std::size_t at = 0; at + 8 <= line.size(); at += 8)
        if (line.substr(at, 8).find_first_not_of(' ') != std::string::npos) counters.push_back(std::stod(line.substr(at, 2)));
  }
  std::istringstream profile(Scratch("pbso4.prf"));
  std::string line;
  for (int skip = 0; skip < 6; ++skip) std::getline(profile, line);
  double p = 0, q = 1, H = 0, S = 0, residual = 0;
  bool in_run = false;
  for (std::size_t i = 0; std::getline(profile, line); ++i) {
    double x = 0, y = 0, yc = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &yc) != 3) break;
    ASSERT_LT(i, counters.size());
    if (i == 0 || x < 19.0 || x > 153.0) continue;
    const double D = y - yc, V = std::max(y, 1.0) / counters[i];
    residual += D * D / V;
    if (p * D > 0) {
      if (!in_run) S += H * H, H = 0, in_run = true;
      const double c = p * p / q, s = std::sqrt(6.2831855 * (D * D / V + c)), rho = s / (2 + s);
      H += std::sqrt(c) * rho, S += c * (1 - rho * rho);
    } else {
      S += H * H, in_run = false, H = std::abs(p) / std::sqrt(q);
    }
    p = D, q = V;
  }
  S += H * H;
  const std::vector<double> berar = qvrun_test::Last_Line_Numbers(summary, " => Scor:");
  ASSERT_EQ(berar.size(), 1u) << summary;
  EXPECT_GT(berar[0], 1.0);
  EXPECT_NEAR(berar[0], std::sqrt(S / residual), 2e-4);
}

// With Ipr 3 a calculation writes the contribution of its one phase on top
// of the background, point by point: the calculated profile of the .prf
// file, to the rounding of the two files. (After refinement cycles the two
// differ by the last shifts, which the contributions take and the profile,
// calculated before them, does not.)
TEST_F(QvrunPbso4, PhaseContributionFileAddsUpToTheCalculatedProfile) {
  {
    const suite_testing::in_scratch_dir here;
    std::string pcr = read_file("pbso4.pcr");
    const auto replace = [&pcr](const std::string& from, const std::string& to) {
      const auto at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    };
    replace("   0   0   1   0   4   0   3  12   0   0   0  !-> Patt#: 1",
            "   3   0   1   0   4   0   3  12   0   0   0  !-> Patt#: 1");
    // nothing refined: the zero, background and scale codes cleared
    replace("  0.00000    1.0  0.00000", "  0.00000    0.0  0.00000");
    replace("        1.00        1.00        1.00        0.00", "        0.00        0.00        0.00        0.00");
    replace("     1.00000     0.000     0.000", "     0.00000     0.000     0.000");
    std::ofstream("pbso4.pcr") << pcr;
  }
  ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  std::istringstream sub(Scratch("pbso41.sub"));
  std::string head;
  std::getline(sub, head);
  EXPECT_NE(head.find("   ! Phase No:   1 PbSO4"), std::string::npos) << head;
  std::vector<double> contribution;
  for (double v; sub >> v;) contribution.push_back(v);
  std::istringstream prf(Scratch("pbso4.prf"));
  std::vector<double> calculated;
  bool table = false;
  for (std::string line; std::getline(prf, line);) {
    if (line.rfind(" 2Theta\tYobs\tYcal", 0) == 0) {
      table = true;
      continue;
    }
    std::istringstream fields(line);
    double x = 0, yobs = 0, ycal = 0;
    if (table && fields >> x >> yobs >> ycal) calculated.push_back(ycal);
  }
  ASSERT_EQ(contribution.size(), 2919u);
  ASSERT_GE(calculated.size(), contribution.size());
  double largest = 0;
  for (std::size_t i = 0; i < contribution.size(); ++i) {
    EXPECT_NEAR(contribution[i], calculated[i], 0.505) << "point " << i + 1;
    largest = std::max(largest, calculated[i]);
  }
  EXPECT_GT(largest, 1000.0);
}

// Soft restraints on the S-O1 distance and the O1-S-O2 angle and a linear
// restraint on x(S) - x(O1) = 0.155 while x and z of S and O1 refine: the written
// positions follow the targets (a distance of 1.47 or 1.50 A), the listing
// and the summary give each restraint with (target - calculated)/sigma, the
// linear one with its equation, and the restraint lines are written back as
// given, in their own layouts.
TEST_F(QvrunPbso4, SoftRestraintsPullTheDistanceToItsTarget) {
  const std::string example = read_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr");
  for (const char* target : {"1.4700", "1.5000"}) {
    std::string pcr = example;
    const auto replace = [&pcr](const std::string& from, const std::string& to) {
      const auto at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    };
    replace("   5   0   0   0   0   0   0       1213.0400", "   5   1   1   0   0   0   0       1213.0400");
    for (const char* atom : {"S      S       0.06300  0.25000  0.68600  0.79000   0.50000   0   0   0    0  \n",
                             "O1     O      -0.09500  0.25000  0.60000  0.79000   0.50000   0   0   0    0  \n"})
      replace(std::string(atom) + "                  0.00     0.00     0.00",
              std::string(atom) + "                  1.00     0.00     1.00");
    replace("!  2Th1/TOF1", std::string("! Soft distance constraints:\nS    O1     1   0.00000   0.00000   0.00000    ") +
                                target + "    0.0050\n! Soft angle constraints:\nO1   S    O2     1   1   0.00000   0.00000"
                                "   0.00000   0.00000   0.00000   0.00000  109.500    1.000\n!  2Th1/TOF1");
    // and x(S) - x(O1) = 0.155 (parameters 1 and 3 of the automatic numbering)
    replace("!Mat Pcr NLI Rpa Sym Sho\n   0   1   0", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   1");
    replace("!  2Th1/TOF1", "SXO1X      2   0.15500   0.00010\n  1.0000   1  -1.0000   3\n!  2Th1/TOF1");
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << pcr;
    ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
    EXPECT_NE(Scratch("screen.log").find("Convergence reached"), std::string::npos) << target;
    const std::string written = Scratch("pbso4.pcr");
    const std::array<double, 3> S = qvrun_test::Atom_Position(written, "S"), O1 = qvrun_test::Atom_Position(written, "O1");
    const double d = std::hypot((S[0] - O1[0]) * 8.48, (S[1] - O1[1]) * 5.398, (S[2] - O1[2]) * 6.958);
    EXPECT_NEAR(d, std::stod(target), 0.003) << written;
    EXPECT_NEAR(S[0] - O1[0], 0.155, 2e-5) << written;
    EXPECT_NE(written.find("\nSXO1X     2        0.155000        0.000100          -> Current calculated value:"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\n  1.0000  1  -1.0000  3"), std::string::npos) << written;
    const std::string equation = qvrun_test::Last_Line(Scratch("pbso4.out"), "    - Equation# 1 ->    1.00000*");
    const std::vector<double> terms = qvrun_test::Last_Line_Numbers(equation, "Equation");
    ASSERT_EQ(terms.size(), 6u) << equation;  // 1*x(S) + (-1)*x(O1) = calculated, Obs: target
    EXPECT_NEAR(terms[0] * terms[1] + terms[2] * terms[3], terms[4], 2e-5) << equation;
    EXPECT_NEAR(terms[4], 0.155, 2e-5) << equation;
    EXPECT_EQ(terms[5], 0.155) << equation;
    EXPECT_NE(Scratch("pbso4.sum").find(" => Sum Restraints(linear):"), std::string::npos);
    EXPECT_NE(written.find(std::string("\nS    O1     1    0.00000    0.00000    0.00000    ") + target + "0    0.00500\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\nO1   S    O2     1   1  0.0000 0.0000 0.0000  0.0000 0.0000 0.0000 109.50 1.00\n"),
              std::string::npos)
        << written;
    for (const std::string& file : {Scratch("pbso4.out"), Scratch("pbso4.sum")}) {
      const std::vector<double> dist = qvrun_test::Last_Line_Numbers(file, "    (S    - O1  ):       ");
      ASSERT_EQ(dist.size(), 3u) << file;
      EXPECT_EQ(dist[0], std::stod(target));
      EXPECT_NEAR(dist[1], d, 1.5e-3) << "the distance of the last cycle, before its shifts";
      EXPECT_NEAR(dist[2], (dist[0] - dist[1]) / 0.005, 3e-3);
      const std::vector<double> angle = qvrun_test::Last_Line_Numbers(file, "    (O1   - S    - O2  ):");
      ASSERT_EQ(angle.size(), 3u) << file;
      EXPECT_NEAR(angle[2], (angle[0] - angle[1]) / 1.0, 6e-3);
      EXPECT_NE(file.find("   Rms=Sqrt{Sum[Angobs-Angcal]**2/  1}="), std::string::npos);
    }
  }
}

// Numbered codes, the B of O2 tied to that of O1 with the multiplier -1, and
// the normal matrix listed (Mat 3): the heading of the matrix before the
// restraints goes to the screen as well as to the listing, between empty
// lines, and the final pass after convergence, whose shifts are all zero,
// lists the tied B's zero shift without a sign.
TEST_F(QvrunPbso4, MatrixHeadingOnTheScreenAndZeroShiftsWithoutSign) {
  std::string pcr = read_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr");
  const auto replace = [&pcr](const std::string& from, const std::string& to) {
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace("   1   0   0   0   0   0   1\n!Job", "   1   0   0   0   0   0   0\n!Job");
  replace("!Mat Pcr NLI Rpa Sym Sho\n   0", "!Mat Pcr NLI Rpa Sym Sho\n   3");
  replace("       0    !Number of refined parameters", "       6    !Number of refined parameters");
  replace("  0.00000    1.0  0.00000", "  0.00000   11.0  0.00000");
  replace("        1.00        1.00        1.00        0.00", "       21.00       31.00       41.00        0.00");
  replace("     1.00000     0.000", "    51.00000     0.000");
  for (const auto& [atom, code] : {std::pair{"O1     O      -0.09500", "   61.00"}, std::pair{"O2     O       0.18100", "  -61.00"}}) {
    const std::string line = std::string(atom) + "  0.25000";
    const auto at = pcr.find(line);
    ASSERT_NE(at, std::string::npos) << atom;
    const auto codes = pcr.find('\n', at) + 1;
    pcr.replace(codes, pcr.find('\n', codes) - codes, "                  0.00     0.00     0.00" + std::string(code) + "      0.00");
  }
  std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << pcr;
  ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  const std::string heading = "\n\n => LSQ matrix and vector before applying restraints and inversion at cycle:    1\n\n";
  EXPECT_NE(Scratch("screen.log").find(heading), std::string::npos) << Scratch("screen.log");
  const std::string listing = Scratch("pbso4.out");
  EXPECT_NE(listing.find(heading), std::string::npos);
  const auto final_pass = listing.find(" =>  Parameter shifts set to zero");
  ASSERT_NE(final_pass, std::string::npos) << "the run converges";
  const std::string tied = Last_Line(listing.substr(final_pass), " O2       ");
  // label, then x, y, z, B triples of 3F8.5 and a blank: the shift of B
  ASSERT_GT(tied.size(), 100u) << tied;
  EXPECT_EQ(tied.substr(92, 8), " 0.00000") << tied;
  const auto atoms_end = listing.find(" => Overall scale factor:", final_pass);
  ASSERT_NE(atoms_end, std::string::npos);
  const std::string atom_table = listing.substr(final_pass, atoms_end - final_pass);
  EXPECT_EQ(atom_table.find("-0.00000"), std::string::npos) << atom_table;
}

// The numbers of a line with the parenthesised standard deviations removed.
std::vector<double> plain_numbers(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\(\s*\d+\))"), "");
  std::vector<double> values;
  static const std::regex number(R"([-+]?\d+\.\d+)");
  for (std::sregex_iterator it(line.begin(), line.end(), number), end; it != end; ++it)
    values.push_back(std::stod(it->str()));
  return values;
}

// With the distance and bond-valence step switched on for the phase (Jdi 4,
// BVS ions and a species number on every atom line), the run writes the
// phase's distance file: the S-O bonds have the lengths the cell and the
// coordinates give, and the sulphate group is a tetrahedron whose valence sum
// is near 6.
TEST_F(QvrunPbso4, DistanceAndBondValenceStepWritesThePhaseFile) {
  {
    const suite_testing::in_scratch_dir here;
    std::string pcr = read_file("pbso4.pcr");
    const auto replace = [&pcr](const std::string& from, const std::string& to) {
      const auto at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    };
    replace("   5   0   0   0   0   0   0       1213.0400   0   0\n",
            "   5   0   0   0   0   0   0       1213.0400   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
            "   0   4   0   0   0   0       0\n");
    replace("  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n",
            "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!  Dis_max  Ang_max  BVS\n   3.2000  0.0000  BVS\n"
            "   2   1  0.0\nPB+2 S+6\nO-2\n");
    // the species number closes each atom line: Pb 1, S 2, the oxygens 3
    std::istringstream lines(pcr);
    std::string line, edited;
    while (std::getline(lines, line)) {
      const std::string label = line.substr(0, line.find(' '));
      const int species = label == "Pb" ? 1 : label == "S" ? 2 : label.starts_with("O") && label.size() == 2 ? 3 : 0;
      if (species != 0 && line.find_last_not_of(' ') != std::string::npos) {
        line.erase(line.find_last_not_of(' ') + 1);
        if (line.back() == '0') line.back() = static_cast<char>('0' + species);
      }
      edited += line + "\n";
    }
    // x of Pb refined: a value with its deviation
    const auto code_under = [&edited](const std::string& head, const std::string& codes) {
      const auto at = edited.find(head);
      ASSERT_NE(at, std::string::npos) << head;
      const auto from = edited.find('\n', at + 1) + 1;
      edited.replace(from, edited.find('\n', from) - from, codes);
    };
    code_under("\nPb ", "                  1.00     0.00     0.00     0.00      0.00");
    std::ofstream("pbso4.pcr") << edited;
  }
  ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  // the structure file the step writes and reads back: a value with its
  // deviation starts in its column, a plain value with its blank before it
  // (its sign when negative), and the cell's plain values likewise
  const std::string cfl = Scratch("pbso4_1.cfl");
  EXPECT_NE(cfl.find("\nCell    8.48000  5.39800  6.95800  90.00000  90.00000  90.00000\n"), std::string::npos) << cfl;
  EXPECT_TRUE(std::regex_search(cfl, std::regex(R"(\nAtom Pb     PB\+2  0\.18\d+\(\d+\) +0\.25000 {7}0\.16700 {7}0\.79000)"
                                                R"( {7}0\.50000\n)")))
      << cfl;
  EXPECT_NE(cfl.find("\nAtom O1     O-2   -0.09500       0.25000 "), std::string::npos) << cfl;
  for (const char* label : {"Pb", "O1"}) {
    const std::string::size_type at = cfl.find("\nAtom " + std::string(label) + " ");
    ASSERT_NE(at, std::string::npos) << label;
    const std::string row = cfl.substr(at + 1, cfl.find('\n', at + 1) - at - 1);
    EXPECT_NE(row[18], ' ') << row;
    EXPECT_EQ(row.substr(31, 9), "  0.25000") << row;
  }
  const std::string dis = Scratch("pbso4_1.dis");
  ASSERT_FALSE(dis.empty());
  EXPECT_EQ(dis.find("finished in error"), std::string::npos) << dis;
  // read back: the atom list of the reader has the refined x, and the Pb-O
  // distances carry the deviation it was given
  std::smatch written, listed;
  ASSERT_TRUE(std::regex_search(cfl, written, std::regex(R"(\nAtom Pb     PB\+2  (0\.\d+)\()")));
  ASSERT_TRUE(std::regex_search(dis, listed, std::regex(R"(\n +Pb +Pb +(0\.\d+) +0\.2500 )"))) << dis;
  EXPECT_NEAR(std::stod(listed[1]), std::stod(written[1]), 1e-4);
  EXPECT_TRUE(std::regex_search(dis, std::regex(R"(\n \(Pb  \)-\(O1  \) : +\d\.\d+\( *[1-9]\d*\))"))) << dis;

  // cell and coordinates as the distance step took them
  std::map<std::string, std::vector<double>> atoms;
  std::vector<double> cell;
  std::istringstream lines(dis);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key, label;
    words >> key >> label;
    if (key == "Cell") cell = plain_numbers(line);
    if (key == "Atom" && !atoms.contains(label)) atoms[label] = plain_numbers(line.substr(line.find(label) + 12));
  }
  ASSERT_EQ(cell.size(), 6u);
  ASSERT_TRUE(atoms.contains("S") && atoms.contains("O1") && atoms.contains("O2"));
  const auto length = [&cell](const std::vector<double>& u, const std::vector<double>& v) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum += std::pow((u[k] - v[k]) * cell[k], 2);
    return std::sqrt(sum);
  };
  const std::vector<double> s_o1 = plain_numbers(Last_Line(dis, " (S   )-(O1  ) :"));
  const std::vector<double> s_o2 = plain_numbers(Last_Line(dis, " (S   )-(O2  ) :"));
  ASSERT_GE(s_o1.size(), 1u);
  ASSERT_GE(s_o2.size(), 1u);
  EXPECT_NEAR(s_o1[0], length(atoms["S"], atoms["O1"]), 2e-4);
  EXPECT_NEAR(s_o2[0], length(atoms["S"], atoms["O2"]), 2e-4);

  const auto s_block = dis.find("coordination of atom: S ");
  ASSERT_NE(s_block, std::string::npos) << dis;
  const std::string s_part = dis.substr(s_block);
  EXPECT_NE(s_part.find("Coordination number:     4"), std::string::npos) << s_part;
  const std::vector<double> sums = plain_numbers(Last_Line(s_part.substr(0, s_part.find("Deviation")), " Sums:"));
  ASSERT_FALSE(sums.empty());
  EXPECT_NEAR(sums[0], 6.0, 0.25);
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

// Numbers of the control file that cannot be read, or that no quantity can
// be, stop the run with a message that names the line, the value and the
// control file (or, for a cell too large for any reflection list, the
// reason); the control file is left as it was.
TEST_F(QvrunPbso4, NumbersThatCannotBeTakenStopTheRun) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {"NPATT      1       1 <-", "NPATT      1       1x <-",
       " => NPATT line, pattern flags: Bad integer for item 1 of list input: '1x'"},
      {"W_PAT   1.000", "W_PAT   1.0.0", " => W_PAT line, pattern weights: Bad real number for item 1 of list input: '1.0.0'"},
      {"0.50000   0   0   0    0  \n                  0.00     0.00     0.00     0.00      0.00\nS ",
       "0.50000   0   0 -2147483648    0  \n                  0.00     0.00     0.00     0.00      0.00\nS ",
       " => Field 10 of this line is beyond what its number can be: '-2147483648'"},
      {"   8.480000   5.398000", "2147483647.0   5.398000", " Miller indices beyond 127"},
  };
  for (const Case& c : cases) {
    {
      const suite_testing::in_scratch_dir here;
      std::string pcr = read_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr");
      const auto at = pcr.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.from;
      std::ofstream("pbso4.pcr") << pcr.replace(at, std::string(c.from).size(), c.to);
    }
    const std::string before = Scratch("pbso4.pcr");
    EXPECT_EQ(Run({"pbso4"}), 1) << c.to;
    const std::string screen = Scratch("screen.log");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    if (std::string(c.message).starts_with(" => ")) {
      EXPECT_NE(screen.find(" => Control file: pbso4.pcr"), std::string::npos) << screen;
    }
    EXPECT_EQ(Scratch("pbso4.pcr"), before);
  }
}

TEST_F(QvrunPbso4, KilledDuringACycleLeavesTheOldFilesAndNoTemporary) {
  // Many cycles with a convergence limit it never reaches, so the run is
  // still cycling when it is killed.
  {
    const suite_testing::in_scratch_dir here;
    std::string pcr = read_file("pbso4.pcr");
    const std::string cycles = " 25  0.10  1.00  1.00  1.00  1.00";
    const auto at = pcr.find(cycles);
    ASSERT_NE(at, std::string::npos);
    pcr.replace(at, cycles.size(), "500  0.00  1.00  1.00  1.00  1.00");
    std::ofstream("pbso4.pcr") << pcr;
    std::ofstream("pbso4.out") << "listing of the previous run\n";
  }
  const std::string before = Scratch("pbso4.pcr");
  const pid_t child = start_qvrun(suite_testing::scratch_path().string(), {"pbso4"});
  ASSERT_GE(child, 0);
  // Wait until the second cycle has begun, then kill the run outright.
  bool cycling = false;
  for (int i = 0; i < 6000 && !cycling; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cycling = Scratch("screen.log").find("CYCLE:       2") != std::string::npos;
  }
  int status = 0;
  const bool still_running = waitpid(child, &status, WNOHANG) == 0;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  ASSERT_TRUE(cycling) << Scratch("screen.log");
  ASSERT_TRUE(still_running) << "the run ended before it could be killed";
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Scratch("pbso4.pcr"), before) << "the control file is as it was before the run";
  EXPECT_EQ(Scratch("pbso4.out"), "listing of the previous run\n") << "no half-written listing in its place";
  // The files the run was writing had no names yet: nothing of them is left.
  EXPECT_EQ(hidden_temporaries(suite_testing::scratch_path()), std::vector<std::string>{});
}

// A control file whose refinement stops after one cycle.
void one_cycle(const std::string& file) {
  std::string pcr = read_file(file);
  const std::string cycles = " 25  0.10  1.00  1.00  1.00  1.00";
  const auto at = pcr.find(cycles);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, 3, "  1");
  std::ofstream(file) << pcr;
}

// On a full disk (files limited in size, as the disk limits them) the run
// names each file it could not write and ends in failure; such a file keeps
// its previous contents, what could be written is kept, and no temporary is
// left. With room for the refined control file but not for the profile, the
// refined values are saved; with room for neither, the control file stays as
// it was.
TEST_F(QvrunPbso4, AFullDiskEndsInFailureAndLeavesTheFilesItCouldNotWrite) {
  struct Case {
    rlim_t limit;
    std::vector<std::string> failed, written;
  };
  const std::vector<Case> cases{{64 * 1024, {"pbso4.prf"}, {"pbso4.pcr", "pbso4.out", "pbso4.sum"}},
                                {1024, {"pbso4.pcr", "pbso4.out", "pbso4.sum", "pbso4.prf"}, {}}};
  for (const Case& c : cases) {
    const suite_testing::in_scratch_dir here;
    fs::copy_file(fs::path(PBSO4_EXAMPLE) / "pbso4.pcr", "pbso4.pcr", fs::copy_options::overwrite_existing);
    one_cycle("pbso4.pcr");
    for (const char* file : {"pbso4.out", "pbso4.sum", "pbso4.prf"}) std::ofstream(file) << "previous\n";
    const std::string before = read_file("pbso4.pcr");
    // the screen goes through a pipe, which the limit does not reach
    int screen_pipe[2];
    ASSERT_EQ(pipe(screen_pipe), 0);
    const pid_t child = start_qvrun(fs::current_path().string(), {"pbso4"}, [&] {
      close(screen_pipe[0]);
      dup2(screen_pipe[1], 1);
      dup2(screen_pipe[1], 2);
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit r;
      getrlimit(RLIMIT_FSIZE, &r);
      r.rlim_cur = c.limit;
      setrlimit(RLIMIT_FSIZE, &r);
    });
    ASSERT_GE(child, 0);
    close(screen_pipe[1]);
    std::string screen;
    std::array<char, 4096> buffer;
    for (ssize_t n; (n = read(screen_pipe[0], buffer.data(), buffer.size())) > 0;) screen.append(buffer.data(), n);
    close(screen_pipe[0]);
    EXPECT_EQ(exit_status_of(child), 1) << c.limit;
    // The last word names every file it could not write, and no other.
    const std::size_t last = screen.find(" => The run could not write ");
    ASSERT_NE(last, std::string::npos) << screen;
    const std::string said = screen.substr(last, screen.find('\n', last) - last);
    EXPECT_TRUE(said.ends_with("; its other files are written")) << said;
    for (const std::string& file : c.failed) EXPECT_NE(said.find(file), std::string::npos) << said;
    for (const std::string& file : c.written) EXPECT_EQ(said.find(file), std::string::npos) << said;
    for (const std::string& file : c.failed) {
      EXPECT_NE(screen.find(" => Error writing file: " + file + " (File too large)"), std::string::npos)
          << file << "\n" << screen;
      EXPECT_EQ(read_file(file), file == "pbso4.pcr" ? before : "previous\n") << file;
    }
    for (const std::string& file : c.written) {
      EXPECT_EQ(screen.find(" => Error writing file: " + file), std::string::npos) << file;
      EXPECT_NE(read_file(file), file == "pbso4.pcr" ? before : "previous\n") << file;
    }
    EXPECT_EQ(hidden_temporaries("."), std::vector<std::string>{});
  }
}

// An output that cannot be made (a folder stands in the place of the viewer
// file) is said when the job comes to it and fails the run at its end; the
// job's other files are written.
TEST_F(QvrunPbso4, AnOutputThatCannotBeMadeFailsTheRun) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directory(dir / "pbso41.tdw");
  EXPECT_EQ(Run({"pbso4"}), 1);
  const std::string screen = Scratch("screen.log");
  EXPECT_NE(screen.find(" => Error opening the file: pbso41.tdw \"pbso41.tdw\" is a directory"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" => The run could not write pbso41.tdw; its other files are written"), std::string::npos)
      << screen;
  for (const char* file : {"pbso4.out", "pbso4.sum", "pbso4.prf"}) EXPECT_TRUE(fs::is_regular_file(dir / file)) << file;
}

// A control file that cannot be opened: the message says why, as the system
// gave the reason.
TEST_F(QvrunPbso4, AnOpenFailureSaysWhy) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directory(dir / "folder.pcr");
  EXPECT_EQ(Run({"folder"}), 1);
  EXPECT_NE(Scratch("screen.log").find(" => Error opening file: folder.pcr Unit: 1 (\"folder.pcr\" is a directory)"),
            std::string::npos)
      << Scratch("screen.log");
  // A read-only folder, by a user other than the files' owner.
  const fs::path ro = dir / "readonly";
  fs::create_directory(ro);
  for (const char* file : {"pbso4.pcr", "PBSO4.CWN"}) fs::copy_file(dir / file, ro / file);
  fs::permissions(ro, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // root may write anywhere: the run then drops to an unprivileged user
  // (after its screen log is open), who must reach the program and the folder
  const auto drop_privileges = [] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
  };
  const pid_t probe = fork();
  if (probe == 0) {
    drop_privileges();
    _exit(access(QVRUN_PROGRAM, X_OK) == 0 && access(ro.c_str(), X_OK) == 0 ? 0 : 1);
  }
  if (exit_status_of(probe) != 0) {
    fs::permissions(ro, fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "an unprivileged user cannot reach the program or the test folder";
  }
  const pid_t child = start_qvrun(ro.string(), {"pbso4"}, drop_privileges);
  ASSERT_GE(child, 0);
  EXPECT_EQ(exit_status_of(child), 1);
  fs::permissions(ro, fs::perms::owner_write, fs::perm_options::add);
  const std::string screen = suite_testing::read_file(ro / "screen.log");
  EXPECT_NE(screen.find(" => Error opening file: pbso4."), std::string::npos) << screen;
  EXPECT_NE(screen.find(": Permission denied)"), std::string::npos) << screen;
}

// The lines of a listing that show a run of asterisks, a number too wide for
// its field, but for the banner's rules of asterisks alone.
std::vector<std::string> asterisk_lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(" =>");
    const bool rule = first == std::string::npos || line.find_first_not_of('*', first) == std::string::npos;
    if (!rule && line.find("***") != std::string::npos) found.push_back(line);
  }
  return found;
}

// A wavelength that no reflection of the cell diffracts (not below twice
// its longest edge, 2 x 8.48 A) or that is not above 0, an intensity ratio
// of the second wavelength beyond -100 to 100, which its column cannot hold
// (one of 3.4e38 made the profile infinite in cycle 1), and the other values of the wavelength line that no
// instrument has (a background origin so near 0 or so far out that the
// background polynomial overflows or goes flat, a peak range of 3.4e38
// widths, a cosine beyond -1 to 1, a muR of 1E+5, or beyond 9.24 for Hewat's
// correction, which grows with muR past it) are refused by the reader naming
// its line and field; a wavelength that diffracts, however poorly it fits the
// pattern, runs, and its listing and summary give every number whole, the
// standard deviations of a refinement that goes astray among them. A refused
// occupancy leaves a listing without asterisks too.
TEST_F(QvrunPbso4, AWavelengthIsOneThatDiffractsAndTheListingsWriteEveryNumberWhole) {
  const std::string pcr = Scratch("pbso4.pcr");
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = pcr;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(suite_testing::scratch_file("pbso4.pcr")) << text;
  };
  struct Refused {
    const char* line;  // Lambda1 Lambda2 Ratio Bkpos Wdt Cthm muR AsyLim Rpolarz 2nd-muR
    std::string message;
  };
  const std::string ratio = " => Ratio (field 3) of the wavelength line is ", between =
      ": the intensity of Lambda2 over that of Lambda1 lies between -100 and 100";
  const std::string origin = ": a background origin above 0 lies between 0.01 and 1000 degrees",
                    absorption = ": the absorption of the sample lies between -100 and 100",
                    hewat = ": Hewat's correction holds up to 9.24 (muR < 0 takes Lobanov's)";
  const std::string wavelengths =
      "1.909000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000";
  for (const Refused& r :
       {Refused{"3.4e38   1.909000  0.00000   80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                " => Lambda1 (field 1) is 3.400000E+38 A, not below 16.96000, twice the longest"},
        Refused{"16.96000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                " => Lambda1 (field 1) is 16.96000 A, not below 16.96000, twice the longest"},
        Refused{"-1.90900 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                " => Lambda1 (field 1) of the wavelength line is -1.909000: a wavelength is above 0"},
        Refused{"0.000000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                " => Lambda1 (field 1) of the wavelength line is 0.000000: a wavelength is above 0"},
        Refused{"1.909000 1.909000  3.4e38    80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                ratio + "3.400000E+38" + between},
        Refused{"1.909000 1.909000  100.000   80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                ratio + "100.0000" + between},
        Refused{"1.909000 1.909000 -1E+5     80.000 10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                ratio + "-100000.0" + between},
        Refused{"1.909000 1.909000  0.00000   1e-45  10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                " => Bkpos (field 4) of the wavelength line is 1.401298E-45" + origin},
        Refused{"1.909000 1.909000  0.00000   3.4e38 10.0000  0.0000  0.0000   60.00    0.0000  0.0000",
                " => Bkpos (field 4) of the wavelength line is 3.400000E+38" + origin},
        Refused{"1.909000 1.909000  0.00000   80.000 3.4e38   0.0000  0.0000   60.00    0.0000  0.0000",
                " => Wdt (field 5) of the wavelength line is 3.400000E+38: the peak range is at most 10000"},
        Refused{"1.909000 1.909000  0.00000   80.000 10.0000  3.4e38  0.0000   60.00    0.0000  0.0000",
                " => Cthm (field 6) of the wavelength line is 3.400000E+38: the cosine of the monochromator angle lies "
                "between -1 and 1"},
        Refused{"1.909000 1.909000  0.00000   80.000 10.0000 -1.0001  0.0000   60.00    0.0000  0.0000",
                " => Cthm (field 6) of the wavelength line is -1.000100"},
        Refused{"1.909000 1.909000  0.00000   80.000 10.0000  0.0000 -1E+5     60.00    0.0000  0.0000",
                " => muR (field 7) of the wavelength line is -100000.0" + absorption},
        Refused{"1.909000 1.909000  0.00000   80.000 10.0000  0.0000  9.2500   60.00    0.0000  0.0000",
                " => muR (field 7) of the wavelength line is 9.250000" + hewat},
        Refused{"1.909000 1.950000  0.50000   80.000 10.0000  0.0000  0.5000   60.00    0.0000  1E+5  ",
                " => 2nd-muR (field 10) of the wavelength line is 100000.0" + hewat}}) {
    with(wavelengths, r.line);
    EXPECT_EQ(Run({"pbso4"}), 1) << r.line;
    const std::string screen = Scratch("screen.log");
    EXPECT_NE(screen.find(r.message), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Please check your input file at line:     18 !"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => Control file: pbso4.pcr"), std::string::npos) << screen;
  }
  // within the bounds: an origin of 0 or below takes the middle of the range,
  // a second muR beyond them where no second wavelength takes part is not read
  for (const char* line : {"1.909000 1.909000  0.00000   -5.000 10000.0  1.0000 -20.000   60.00    0.0000  1E+5  ",
                           "1.909000 1.909000  0.00000   0.0100 10.0000 -1.0000  9.2400   60.00    0.0000  0.0000",
                           "1.909000 1.909000  0.00000  1000.00 10.0000  0.0000  0.0000   60.00    0.0000  0.0000"}) {
    with(wavelengths, line);
    Run({"pbso4"});
    EXPECT_EQ(Scratch("screen.log").find(" of the wavelength line is "), std::string::npos) << Scratch("screen.log");
  }
  // a second wavelength as strong as the first is a doublet still
  with(" 1.909000 1.909000  0.00000", " 1.909000 1.909000  1.00000");
  EXPECT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  for (const char* lambda : {"0.500000", "5.000000", "7.000000"}) {
    with(" 1.909000 1.909000", std::string(" ") + lambda + " 1.909000");
    Run({"pbso4"});
    for (const char* listing : {"pbso4.out", "pbso4.sum"})
      EXPECT_EQ(asterisk_lines(Scratch(listing)), std::vector<std::string>{}) << lambda << " " << listing;
  }
  with("0.79000   0.50000", "0.79000   3.4e38 ");
  EXPECT_EQ(Run({"pbso4"}), 1);
  EXPECT_EQ(asterisk_lines(Scratch("pbso4.out")), std::vector<std::string>{});
  EXPECT_NE(Scratch("pbso4.out").find("0.79000 3.4000E38"), std::string::npos);
}

}  // namespace
