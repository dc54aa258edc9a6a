// A control file run twice: the file that the second run writes is the one
// the first wrote, apart from the refined values and what follows from them
// (the agreement comments, ATZ), and the second run does what the first did.
// A table of control files of every kind of job: powder patterns of
// constant wavelength (neutrons, X-rays), time of flight and energy
// dispersion, several patterns, limits of refined parameters, magnetic
// phases, single-crystal data and flipping ratios, Laue data, rigid groups,
// symmetry modes, restraints, operators given as text, special reflections. Calculations write the same
// file and list the same summary; refinements, from the values the first
// run converged to, move their values only within the convergence test.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qvrun_test;
namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A number, after the asterisks of a field that its value overflows.
bool is_number(const std::string& word, double& value) {
  std::istringstream in(word.substr(std::min(word.size(), word.find_first_not_of('*'))));
  return in >> value && in.peek() == std::char_traits<char>::eof();
}

// The lines where two control files differ otherwise than by numbers within
// the relative tolerance: a word, a flag, a code, a line of its own.
std::string differences(const std::string& a, const std::string& b, double tolerance) {
  const std::vector<std::string> la = lines_of(a), lb = lines_of(b);
  if (la.size() != lb.size()) return "the files have " + std::to_string(la.size()) + " and " + std::to_string(lb.size()) + " lines";
  std::string found;
  for (std::size_t i = 0; i < la.size(); ++i) {
    if (la[i] == lb[i]) continue;
    const std::vector<std::string> wa = words_of(la[i]), wb = words_of(lb[i]);
    bool same = wa.size() == wb.size();
    for (std::size_t j = 0; same && j < wa.size(); ++j) {
      double x = 0, y = 0;
      same = wa[j] == wb[j] ||
             (is_number(wa[j], x) && is_number(wb[j], y) && std::abs(x - y) <= tolerance * (std::abs(x) + std::abs(y)) + 1e-4);
    }
    if (!same) found += "line " + std::to_string(i + 1) + ":\n  " + la[i] + "\n  " + lb[i] + "\n";
  }
  return found;
}

// The summary without the lines of its date, time, computing time and file code.
std::string summary_body(const std::string& summary) {
  std::string body;
  for (const std::string& line : lines_of(summary))
    if (line.find("Date:") == std::string::npos && line.find("CPU Time") == std::string::npos &&
        line.find("seconds") == std::string::npos && line.find("minutes") == std::string::npos &&
        line.find("file code") == std::string::npos)
      body += line + "\n";
  return body;
}

// A control file of the control-file tests as a calculation job (Job 0 or 1 made 2 or 3).
std::string as_calculation(std::string text) {
  const std::size_t line = text.find('\n', text.find("!Job")) + 1;
  const std::size_t job = text.find_first_not_of(' ', line);
  text[job] = text[job] == '0' ? '2' : '3';
  return text;
}

// Two calculated patterns, neutrons and X-rays, of one phase.
std::string two_patterns() {
  Job job;
  job.patterns.resize(2);
  job.patterns[0].job = 3, job.patterns[0].lambda1 = job.patterns[0].lambda2 = 1.909, job.patterns[0].data = "range.dat";
  job.patterns[1].job = 2, job.patterns[1].data = "range.dat";
  job.patterns[1].lambda2 = 1.54439, job.patterns[1].ratio = 0.5, job.patterns[1].weight = 3.0;
  job.phases[0] = Atom_At_Origin("F m -3 m", "Cu", "CU", 0.5, 0.02083, {3.615, 3.615, 3.615, 90, 90, 90});
  job.phases[0].name = "Copper";
  return Control_File(job);
}

struct Rewrite_Case {
  std::string what;
  std::string folder, code;  // the folder whose files the job needs, the control file's code
  bool calculation = false;  // the control file's first pattern made a calculation
  std::vector<std::pair<std::string, std::string>> edits{};  // texts of the control file replaced before the runs
  std::vector<std::string> kept{};  // texts that every file written holds as given
  std::string text{};  // the control file itself, where no folder gives it
  // the first run places the atoms of the groups, whose file positions the
  // set-up of that run took for theirs: the summaries compare from the second
  bool placed = false;
  std::string data_file{};  // the data file, where the command line names it
};

TEST(QvrunRewrite, ASecondRunWritesTheFileTheFirstWrote) {
  const std::string driver = DRIVER_TEST_DATA, control = CONTROL_TEST_DATA, data = QVRUN_TEST_DATA;
  const std::vector<Rewrite_Case> cases{
      {"constant-wavelength neutrons", PBSO4_EXAMPLE, "pbso4", false, {},
       {"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   1",
        "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0"}},
      {"limits of a refined parameter", PBSO4_EXAMPLE, "pbso4", false,
       {{"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   1", "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   1   0   0   1"},
        {"!  2Th1/TOF1", "! Limits for selected parameters :\n   1     -0.1000      0.1000      0.0000   0  Zero_pat1\n!  2Th1/TOF1"}},
       {"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   1   0   0   1",
        "! Limits for selected parameters :\n   1     -0.1000      0.1000      0.0000   0  Zero_pat1"}},
      {"constant-wavelength X-rays", PBSO4_EXAMPLE, "pbso4x"},
      {"time of flight", data, "srtio3_gem", false, {}, {}, {}, false, "gem05984_bank2.gss"},
      {"energy dispersion", driver, "edx"},
      {"neutron pattern of the run tests", driver, "cw_neutron"},
      {"single crystal", driver, "sxtal"},
      {"flipping ratios", driver, "flipping"},
      {"Laue data", driver, "laue"},
      {"two patterns", "", "two", false, {}, {"   2   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 2"}, two_patterns()},
      {"nuclear phase", control, "nuclear", true},
      {"magnetic phase", control, "magnetic", true},
      {"magnetic phase of magnetic-group lines", control, "magnetic_lines", true},
      {"symmetry modes, flags given one by one", control, "modes", true,
       {{"A_MODES    5    3    1   -3    4", "A_MODES    5      1 -1 -1 -1 -1"}},
       {"A_MODES    5      1 -1 -1 -1 -1"}},
      {"symmetry modes, flags as a list", control, "modes", true, {}, {"A_MODES    5        3    1   -3    4"}},
      {"molecule of internal coordinates", control, "molecule", true, {}, {}, {}, true},
      {"rigid groups of every kind", data, "rigid_kinds", false, {}, {}, {}, true},
      {"restraints", control, "restraints", true},
      {"operators given as text", control, "operators", true},
      {"special reflections", control, "special", true},
  };
  for (const Rewrite_Case& c : cases) {
    const fs::path scratch = suite_testing::scratch_path();
    for (const fs::directory_entry& e : fs::directory_iterator(scratch)) fs::remove_all(e.path());
    if (!c.folder.empty())
      for (const fs::directory_entry& e : fs::directory_iterator(c.folder))
        if (e.is_regular_file()) fs::copy_file(e.path(), scratch / e.path().filename());
    std::string given = c.text.empty() ? Scratch(c.code + ".pcr") : c.text;
    ASSERT_FALSE(given.empty()) << c.what;
    if (c.calculation) given = as_calculation(given);
    for (const auto& [from, to] : c.edits) {
      ASSERT_NE(given.find(from), std::string::npos) << c.what << ": " << from;
      given.replace(given.find(from), from.size(), to);
    }
    std::ofstream(scratch / (c.code + ".pcr")) << given;
    std::ofstream(scratch / "range.dat") << "   10.0 0.05 120.0\n";  // the range of a calculation
    // the first run converges, or calculates; the second and third start from what it wrote
    std::vector<std::string> written, summaries;
    for (int run = 1; run <= 3; ++run) {
      std::vector<std::string> arguments{c.code};
      if (!c.data_file.empty()) arguments.push_back(c.data_file);
      ASSERT_EQ(Run_Qvrun(arguments), 0) << c.what << ", run " << run << "\n" << Scratch("screen.log");
      written.push_back(Scratch(c.code + ".pcr"));
      summaries.push_back(summary_body(Scratch(c.code + ".sum")));
    }
    for (const std::string& text : c.kept)
      for (int run = 0; run < 3; ++run)
        EXPECT_NE(written[run].find(text), std::string::npos) << c.what << ", run " << run + 1 << ": " << text << "\n"
                                                              << written[run];
    const bool calculated = c.calculation || c.placed || !c.text.empty();
    if (calculated) {
      EXPECT_EQ(written[1], written[0]) << c.what;
      if (!c.placed) { EXPECT_EQ(summaries[1], summaries[0]) << c.what; }
    }
    EXPECT_EQ(differences(written[1], written[2], 2e-2), "") << c.what;
    EXPECT_EQ(differences(summaries[1], summaries[2], 2e-2), "") << c.what;
  }
}

}  // namespace
