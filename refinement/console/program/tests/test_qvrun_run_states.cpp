// How qvrun ends a job on the bundled PbSO4 neutron data: a pattern in the
// XYSigma format goes through the whole set-up, the summary lists the site
// multiplicities, and a run that fails (nothing given, a singular matrix,
// the parameters that depend on one another named, values that are not
// finite numbers) says why, writes no such value and exits with a failure
// status, leaving the control file as it was; a
// sequential series goes on after a failed job, marks it and keeps no
// result of another job under its name; jobs of a series that do not
// converge are marked and carry their values on to the next.

#include "suite_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;

class QvrunRunStates : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"pbso4.pcr", "PBSO4.CWN"})
      fs::copy_file(fs::path(PBSO4_EXAMPLE) / file, suite_testing::scratch_path() / file);
  }
  // Runs qvrun in the scratch folder with the text as its standard input;
  // standard output and error go to screen.log. Returns the exit status.
  static int Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    const fs::path dir = suite_testing::scratch_path();
    std::ofstream(dir / "input.txt") << input;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      const int in = open("input.txt", O_RDONLY);
      const int log = open("screen.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || log < 0) _exit(126);
      dup2(in, 0);
      dup2(log, 1);
      dup2(log, 2);
      std::vector<char*> argv{const_cast<char*>(QVRUN_PROGRAM)};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(QVRUN_PROGRAM, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  static std::string Scratch(const std::string& name) { return read_file(suite_testing::scratch_path() / name); }
  // Replaces a text of the control file.
  static void Edit(const std::string& from, const std::string& to) {
    std::string pcr = Scratch("pbso4.pcr");
    const auto at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
    std::ofstream(suite_testing::scratch_path() / "pbso4.pcr") << pcr;
  }
};

// The points of the GSAS file (10 records of a 2-digit count and a 6-digit
// intensity per line after the BANK line) as x, y, sigma lines.
std::string xye_of_gsas(const std::string& gsas, double first, double step) {
  std::istringstream lines(gsas);
  std::string line, xye = "! PbSO4 neutron data, 1.909 A\n";
  bool bank = false;
  int i = 0;
  while (std::getline(lines, line)) {
    if (!bank) {
      bank = line.rfind("BANK", 0) == 0;
      continue;
    }
    for (std::size_t at = 0; at + 8 <= line.size() && line.substr(at, 8).find_first_not_of(" \r") != std::string::npos;
         at += 8) {
      const double y = std::stod(line.substr(at + 2, 6));
      std::ostringstream point;
      point.precision(10);
      point << first + step * i++ << ' ' << y << ' ' << std::sqrt(std::max(y, 1.0)) << '\n';
      xye += point.str();
    }
  }
  return xye;
}

// The site multiplicities of the summary's atom table, by label.
std::vector<int> summary_multiplicities(const std::string& summary) {
  std::vector<int> mult;
  std::istringstream lines(summary);
  std::string line;
  bool table = false;
  while (std::getline(lines, line)) {
    if (line.find("  Name      x     sx") == 0) {
      table = true;
      mult.clear();
      continue;
    }
    if (!table) continue;
    static const std::regex atom(R"(^ (Pb|S|O1|O2|O3) .*\s(\d+)\s*$)");
    std::smatch m;
    if (std::regex_match(line, m, atom))
      mult.push_back(std::stoi(m[2]));
    else if (!mult.empty())
      table = false;
  }
  return mult;
}

TEST_F(QvrunRunStates, XysigmaPatternRunsTheWholeSetUpAndTheSummaryListsSiteMultiplicities) {
  std::ofstream(suite_testing::scratch_path() / "pbso4.xye") << xye_of_gsas(Scratch("PBSO4.CWN"), 10.0, 0.05);
  Edit("\nPBSO4.CWN\n", "\npbso4.xye\n");
  Edit("   0   0   1   0   4   0   3  12   0   0   0  !-> Patt#: 1", "   0   0   1   0   4   0   3  10   0   0   0  !-> Patt#: 1");
  Edit(" 25  0.10  1.00", "  4  0.10  1.00");
  ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  EXPECT_EQ(screen.find("error after modifying codes"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => End of preliminary calculations"), std::string::npos) << screen;
  // the stages after the codes: the names of the refined parameters, the calculation modes
  const std::string listing = Scratch("pbso4.out");
  EXPECT_NE(listing.find(" SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:"), std::string::npos);
  EXPECT_NE(listing.find("Zero_pat1"), std::string::npos);
  // Pb, S, O1, O2 on the mirror (4c), O3 in the general position (8d) of P n m a
  EXPECT_EQ(summary_multiplicities(Scratch("pbso4.sum")), (std::vector<int>{4, 4, 4, 4, 8})) << Scratch("pbso4.sum");
}

// A run that ends in failure: the reason on the screen, a failure status, no
// value that is not a finite number in what it wrote, the control file as it was.
TEST_F(QvrunRunStates, FailedRunsSayWhyAndEndWithAFailureStatus) {
  const std::string start = Scratch("pbso4.pcr");
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<std::string> arguments;
    const char* input;
    const char* message;
  } cases[] = {
      {"no code typed", {}, {}, "\n", "No input file has been provided!"},
      // O3 carries no scattering: its Biso has no derivative
      {"singular matrix",
       {{"O3     O       0.08500  0.02600  0.80600  0.79000   1.00000   0   0   0    0  \n"
         "                  0.00     0.00     0.00     0.00      0.00",
         "O3     O       0.08500  0.02600  0.80600  0.79000   0.00000   0   0   0    0  \n"
         "                  0.00     0.00     0.00     1.00      0.00"}},
       {"pbso4"},
       "",
       "Singular matrix!!, problem with Biso_O3_ph1"},
      // O3 split into two atoms of one site whose occupancies are both
      // refined: their derivatives are the same
      {"two occupancies of one site",
       {{"   5   0   0   0   0   0   0       1213.0400   0   0", "   6   0   0   0   0   0   0       1213.0400   0   0"},
        {"O3     O       0.08500  0.02600  0.80600  0.79000   1.00000   0   0   0    0  \n"
         "                  0.00     0.00     0.00     0.00      0.00",
         "O3     O       0.08500  0.02600  0.80600  0.79000   0.50000   0   0   0    0  \n"
         "                  0.00     0.00     0.00     0.00      1.00\n"
         "O4     O       0.08500  0.02600  0.80600  0.79000   0.50000   0   0   0    0  \n"
         "                  0.00     0.00     0.00     0.00      1.00"}},
       {"pbso4"},
       "",
       "Singular matrix!!, fix some parameters!\n ==> These parameters depend on one another: Occ_O3_ph1, Occ_O4_ph1"},
      // intensities beyond the range of the numbers
      {"an occupancy of 1e15",
       {{"Pb     PB      0.18820  0.25000  0.16700  0.79000   0.50000",
         "Pb     PB      0.18820  0.25000  0.16700  0.79000     1e15 "}},
       {"pbso4"},
       "",
       "Not a finite number at cycle no.:       1\n ==> the calculated profile of pattern  1"},
      // a cell content beyond the range of the numbers (8e37 atoms of 207 amu)
      {"an occupancy of 4e37",
       {{"Pb     PB      0.18820  0.25000  0.16700  0.79000   0.50000",
         "Pb     PB      0.18820  0.25000  0.16700  0.79000     4e37 "}},
       {"pbso4"},
       "",
       "Phase  1: the cell content is not a finite number; atom Pb has the occupancy"},
      // one whose m/M factor is beyond them: the listing holds no infinite factor
      {"an occupancy of 3.4e38",
       {{"Pb     PB      0.18820  0.25000  0.16700  0.79000   0.50000",
         "Pb     PB      0.18820  0.25000  0.16700  0.79000   3.4e38 "}},
       {"pbso4"},
       "",
       "Phase  1: the cell content is not a finite number; atom Pb has the occupancy"},
      // values the run checks after the reading: the refusal names where they were read
      {"a job type that is none",
       {{"   1   5   0   2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
         "   7   5   0   2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1"}},
       {"pbso4"},
       "",
       "The value was read at line: 7, field 1 of the control file pbso4.pcr\n =>  Invalid JOBTYP"},
      {"a preferred-orientation model that is none",
       {{"   1   5   0   2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
         "   1   5   0   2   0   9   0   0   0   0   0   0   0   0  !-> Patt#: 1"}},
       {"pbso4"},
       "",
       "The value was read at line: 7, field 6 of the control file pbso4.pcr\n =>  Illegal value of NORI"},
  };
  for (const auto& c : cases) {
    std::ofstream(suite_testing::scratch_path() / "pbso4.pcr") << start;
    for (const auto& [from, to] : c.edits) Edit(from, to);
    const std::string before = Scratch("pbso4.pcr");
    EXPECT_NE(Run(c.arguments, c.input), 0) << c.what << "\n" << Scratch("screen.log");
    const std::string screen = Scratch("screen.log");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.what << "\n" << screen;
    EXPECT_EQ(Scratch("pbso4.pcr"), before) << c.what;
    static const std::regex not_finite(R"(\b(NaN|nan|Infinity|inf|Inf)\b)");
    for (const char* file : {"screen.log", "pbso4.out", "pbso4.sum"})
      EXPECT_FALSE(std::regex_search(Scratch(file), not_finite)) << c.what << ": " << file;
    for (const char* file : {"pbso4.out", "pbso4.sum"}) fs::remove(suite_testing::scratch_path() / file);
  }
}

// Input the program cannot take before any run: its message ends what the
// screen shows, with no closing END record, and the status a failure.
TEST_F(QvrunRunStates, InputRefusedBeforeAnyRunEndsAtItsMessage) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* input;
    const char* last_line;
  } cases[] = {
      {"no code typed", {}, "\n", " =>   No input file has been provided!"},
      {"a series without its data name", {"seq", "s"}, "", "  ==> Error in command line! cmd_line=s"},
      {"a series without its numbers", {"seq", "pbso4", "pbso4.dat", "x"}, "", "  ==> Error in command line! cmd_line=x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments, c.input), 1) << c.what;
    std::string screen = Scratch("screen.log");
    while (!screen.empty() && screen.back() == '\n') screen.pop_back();
    EXPECT_TRUE(screen.ends_with(c.last_line)) << c.what << "\n" << screen;
    EXPECT_EQ(screen.find(" => END"), std::string::npos) << c.what << "\n" << screen;
  }
}

// The points of the PbSO4 pattern (the instrument's file: first, step and
// last on its first line, then after a second header line pairs of a count
// of counters, two characters wide, and the counts, six) from lo to hi, as a
// free-format file.
std::string pattern_points(const std::string& data, double lo, double hi) {
  std::istringstream in(data);
  std::string line;
  std::getline(in, line);
  double first = 0, step = 0;
  std::istringstream(line) >> first >> step;
  std::getline(in, line);
  std::vector<long> counts;
  while (std::getline(in, line))
    for (std::size_t at = 0; at + 8 <= line.size(); at += 8)
      if (const std::string field = line.substr(at + 2, 6); field.find_first_of("0123456789") != std::string::npos)
        counts.push_back(std::stol(field));
  const auto i0 = static_cast<std::size_t>(std::lround((lo - first) / step));
  const auto i1 = static_cast<std::size_t>(std::lround((hi - first) / step));
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(6);
  out << lo << ' ' << step << ' ' << lo + step * static_cast<double>(i1 - i0) << "  part of the PbSO4 pattern\n";
  for (std::size_t i = i0; i <= i1 && i < counts.size(); ++i) out << counts[i] << ((i - i0) % 8 == 7 ? "\n" : " ");
  out << "\n";
  return out.str();
}

// A series of three parts of the PbSO4 pattern; the second holds only the
// points from 19 to 20 degrees, where no reflection contributes, so that its
// zero point cannot be refined (a singular matrix).
TEST_F(QvrunRunStates, ASequentialSeriesGoesOnAfterAFailedJobAndEndsWithAFailureStatus) {
  const std::string start = Scratch("pbso4.pcr");
  const std::string data = Scratch("PBSO4.CWN");
  ASSERT_FALSE(data.empty());
  for (const auto& [name, lo, hi] : {std::tuple{"pbt1.dat", 19.0, 55.0}, std::tuple{"pbt2.dat", 19.0, 20.0},
                                     std::tuple{"pbt3.dat", 19.0, 55.0}})
    std::ofstream(suite_testing::scratch_path() / name) << pattern_points(data, lo, hi);
  // the series refines scale, zero point and background of free-format data
  std::ofstream(suite_testing::scratch_path() / "pbso4.pcr") << start;
  Edit("\nPBSO4.CWN\n", "\npbt1.dat\n");
  Edit("   0   0   1   0   4   0   3  12   0   0   0  !-> Patt#: 1", "   0   0   1   0   4   0   3   0   0   0   0  !-> Patt#: 1");
  fs::rename(suite_testing::scratch_path() / "pbso4.pcr", suite_testing::scratch_path() / "pbt.pcr");

  EXPECT_EQ(Run({"seq", "pbt", "pbt.dat", "1", "3", "y", "n", "n", "n", "n", "n"}), 1) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  static const std::regex failed_line(R"(## Quarvel processing pbt2\.dat +: Chi2 = +FAILED\n)");
  EXPECT_TRUE(std::regex_search(screen, failed_line)) << screen;
  for (const char* ok : {"pbt1.dat", "pbt3.dat"}) {
    const std::string line = screen.substr(screen.find(std::string("processing ") + ok));
    EXPECT_EQ(line.substr(0, line.find('\n')).find("FAILED"), std::string::npos) << ok;
  }
  EXPECT_NE(screen.find(" => Number of failed jobs:         1"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Normal end"), std::string::npos) << screen;
  const std::string log = Scratch("pbt.log");
  EXPECT_NE(log.find("Singular matrix!!, problem with Zero_pat1"), std::string::npos) << log;
  EXPECT_NE(log.find(" => The job of data file pbt2.dat FAILED"), std::string::npos) << log;
  // the profiles of the good jobs are kept; none stands under the failed job's name
  EXPECT_NE(Scratch("pbt1.prf"), "");
  EXPECT_NE(Scratch("pbt3.prf"), "");
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "pbt2.prf"));

  // A job that stops the program (its points all lie in the excluded region
  // below 19 degrees) ends the series; the screen tells why, not only the log.
  std::ofstream(suite_testing::scratch_path() / "pbt2.dat") << pattern_points(data, 12.0, 13.0);
  EXPECT_EQ(Run({"seq", "pbt", "pbt.dat", "1", "3", "y", "n", "n", "n", "n", "n"}), 1) << Scratch("screen.log");
  EXPECT_NE(Scratch("screen.log").find("=>  NO REFLECTIONS FOUND -> Check your input data"), std::string::npos)
      << Scratch("screen.log");
}

// A series of three copies of the PbSO4 pattern with 2 cycles a job: no job
// converges, each is marked on the screen, in the log and in the end lines,
// the series ends with its own status, and each job starts from the values
// the one before left, as the same three runs chained by hand do.
TEST_F(QvrunRunStates, JobsOfASeriesThatDoNotConvergeAreMarkedAndCarryTheirValuesOn) {
  Edit("\n 25  0.10  1.00", "\n  2  0.10  1.00");
  const fs::path dir = suite_testing::scratch_path();
  const std::string start = Scratch("pbso4.pcr");
  static const std::regex chi2_comment(R"(! Current global Chi2 \(Bragg contrib\.\) = +(\S+))");
  std::vector<double> by_hand;
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
    std::smatch m;
    const std::string pcr = Scratch("pbso4.pcr");
    ASSERT_TRUE(std::regex_search(pcr, m, chi2_comment)) << pcr;
    by_hand.push_back(std::stod(m[1]));
  }
  const std::string chained = Scratch("pbso4.pcr");
  std::ofstream(dir / "pbso4.pcr") << start;
  for (const char* name : {"pb1.CWN", "pb2.CWN", "pb3.CWN"}) fs::copy_file(dir / "PBSO4.CWN", dir / name);

  EXPECT_EQ(Run({"seq", "pbso4", "pb.CWN", "1", "3", "n", "n", "n", "n", "n", "n"}), 2) << Scratch("screen.log");
  const std::string screen = Scratch("screen.log");
  std::vector<double> chi2;
  static const std::regex job_line(R"(## Quarvel processing pb\d\.CWN +: Chi2 = +(\S+)  NOT CONVERGED)");
  for (std::sregex_iterator it(screen.begin(), screen.end(), job_line), end; it != end; ++it)
    chi2.push_back(std::stod((*it)[1]));
  ASSERT_EQ(chi2.size(), 3u) << screen;
  EXPECT_GT(chi2[0], chi2[1] * 1.1) << screen;
  EXPECT_GT(chi2[1], chi2[2]) << screen;
  EXPECT_NE(screen.find(" => Number of jobs that did not converge:    3"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Normal end"), std::string::npos) << screen;

  const std::string log = Scratch("pbso4.log");
  EXPECT_NE(log.find(" => NOT CONVERGED: the refinement reached its last cycle (NCY =   2)"), std::string::npos) << log;
  EXPECT_NE(log.find(" => The job of data file pb2.CWN did NOT CONVERGE"), std::string::npos) << log;
  EXPECT_EQ(log.find("put back"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir / "pb2.new"));
  // the control file holds the last job's values, those of the runs by hand
  const std::string last = Scratch("pbso4.pcr");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(last, m, chi2_comment));
  EXPECT_NEAR(std::stod(m[1]), by_hand[2], 1e-4 * by_hand[2]);
  // and nothing else of the file changes: its data file, its output flags
  EXPECT_EQ(last.substr(last.find('\n')), chained.substr(chained.find('\n')));
}

// A series of three copies of the PbSO4 pattern around a data file of three
// points, whose job fails on a singular matrix, first or after a good job:
// its row shows no Chi2 (none of another job), the log says the control file
// is unchanged and whose values the next job starts from, and the series ends
// with the control file of the good jobs chained by hand.
TEST_F(QvrunRunStates, AFailedJobOfASeriesPassesNothingOn) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string start = Scratch("pbso4.pcr");
  std::vector<std::string> by_hand;  // the control file after 1, 2, 3 runs
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(Run({"pbso4"}), 0) << Scratch("screen.log");
    by_hand.push_back(Scratch("pbso4.pcr"));
  }
  for (const char* name : {"pb1.CWN", "pb3.CWN", "pb4.CWN"}) fs::copy_file(dir / "PBSO4.CWN", dir / name);
  std::ofstream(dir / "pb2.CWN") << "BANK 1 3 1 CONST 3000 5 0 0\n 1   220 1   214 1   219\n";
  const struct {
    const char* first;
    std::size_t good_jobs;
    std::string start_from;
  } cases[] = {
      {"1", 3, "the job of data file pb1.CWN"},
      {"2", 2, "the starting control file pbso4.pcr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    std::ofstream(dir / "pbso4.pcr") << start;
    EXPECT_EQ(Run({"seq", "pbso4", "pb.CWN", c.first, "4", "n", "n", "n", "n", "n", "n"}), 1) << Scratch("screen.log");
    const std::string screen = Scratch("screen.log");
    static const std::regex job_line(R"(## Quarvel processing pb(\d)\.CWN +: Chi2 = +(\S+)\n)");
    std::vector<std::string> numbers, chi2;
    for (std::sregex_iterator it(screen.begin(), screen.end(), job_line), end; it != end; ++it) {
      numbers.push_back((*it)[1]);
      chi2.push_back((*it)[2]);
    }
    ASSERT_EQ(numbers.size(), c.good_jobs + 1) << screen;
    for (std::size_t k = 0; k < numbers.size(); ++k)
      if (numbers[k] == "2")
        EXPECT_EQ(chi2[k], "FAILED") << screen;
      else
        EXPECT_GT(std::stod(chi2[k]), 100.0) << screen;
    EXPECT_NE(screen.find(" => Number of failed jobs:         1"), std::string::npos) << screen;
    const std::string log = Scratch("pbso4.log");
    EXPECT_NE(log.find(" => The job of data file pb2.CWN FAILED"), std::string::npos) << log;
    EXPECT_NE(log.find(" => pbso4.pcr is unchanged: the next job starts from the values of " + c.start_from),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("put back"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "pb2.new"));
    EXPECT_EQ(Scratch("pbso4.pcr"), by_hand[c.good_jobs - 1]);
  }
}

}  // namespace
