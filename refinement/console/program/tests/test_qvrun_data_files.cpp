// qvrun's observed data files by format number (Ins): a whole file of each
// format is refined, while the same file cut before the points that it
// announces, or with a field that is not a number, stops the run with a
// failure status and says which file, which line and which field (a cut X-ray
// file once refined to Infinity, its missing points taken as zero counts).
// A GSAS bank cut short is refined on the points it holds, none taken as
// zero counts, and the run says how many its BANK line announced.

#include "qvrun_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "runtime_format.h"

namespace {

using namespace qvrun_test;
using runtime_format::format_line;

constexpr int Points = 41;  // 20 to 60 degrees in steps of 1

// The count of point i (from 1): a background with a broad peak.
int count(int i) { return 200 + (i > 15 && i < 25 ? 600 : 0) + i; }

// One data file of each layout, whole, cut or with the field bad: "12x45"
// in place of the count of point 12.
enum class Damage { none, cut, bad_field };

std::string count_text(int i, Damage d, int width) {
  const std::string text = d == Damage::bad_field && i == 12 ? "12x45" : std::to_string(count(i));
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))), ' ') + text;
}

// Free format (Ins 0): the range line, then the counts, ten a line.
std::string free_file(Damage d) {
  std::string f = "Free-format counts\n  20.0  1.0  60.0\n";
  const int n = d == Damage::cut ? 33 : Points;
  for (int i = 1; i <= n; ++i) f += count_text(i, d, 7) + (i % 10 == 0 || i == n ? "\n" : "");
  return f;
}

// GSAS (Ins 12), constant wavelength STD: pairs of a counter count and a
// count, ten pairs a record, positions in hundredths of a degree.
std::string gsas_file(Damage d) {
  std::string f = "GSAS counts\nBANK 1 41 5 CONST 2000.0 100.0 0 0 STD\n";
  const int n = d == Damage::cut ? 30 : Points;
  for (int i = 1; i <= n; ++i) f += " 1" + count_text(i, d, 6) + (i % 10 == 0 || i == n ? "\n" : "");
  return f;
}

// BNBL (Ins 4): the range line, then blocks of ten counts (F8.0) and their
// ten deviations (F8.1).
std::string bnbl_file(Damage d) {
  std::string f = "  20.0  1.0  60.0\n";
  const int blocks = d == Damage::cut ? 3 : 5;
  for (int b = 0; b < blocks; ++b) {
    std::string counts, deviations;
    for (int i = 10 * b + 1; i <= std::min(10 * b + 10, Points); ++i) {
      counts += count_text(i, d, 8);
      deviations += format_line("(F8.1)", std::sqrt(double(count(i))));
    }
    f += counts + "\n" + deviations + "\n";
  }
  return f;
}

// Socabim UXD (Ins 9): header keywords with _STEPCOUNT, then the counts,
// one a line.
std::string uxd_file(Damage d) {
  std::string f = "_2THETA=20.0\n_STEPSIZE=1.0\n_STEPCOUNT=41\n_COUNTS\n";
  const int n = d == Damage::cut ? 35 : Points;
  for (int i = 1; i <= n; ++i) f += count_text(i, d, 8) + "\n";
  return f;
}

// XYSigma (Ins 10): a title, then position, count and deviation a line.
std::string xy_file(Damage d) {
  std::string f = "XYSigma counts\n";
  for (int i = 1; i <= Points; ++i)
    f += format_line("(F8.2)", 19.0 + i) + count_text(i, d, 8) + format_line("(F8.2)", std::sqrt(double(count(i)))) +
         "\n";
  return f;
}

struct Format_Case {
  const char* what;
  int ins;
  std::string (*file)(Damage);
  std::string cut_says, bad_says;  // what the screen, the listing and the summary say of the cut file and of the bad field
  bool cut_runs = false;           // the cut file is refined on the points it holds
};

TEST(QvrunDataFiles, CutOrDamagedFilesStopTheRunNamingTheLine) {
  const std::vector<Format_Case> cases{
      {"free format", 0, free_file, "the file ends at line 6 after 33 of the 41 values that line 2 announces",
       "line 4: value 12, \"12x45\", is not a number"},
      {"GSAS", 12, gsas_file,
       " => counts.dat: The BANK line (line 2) announces 41 points, its data hold 30: the 30 points are read",
       "line 4: columns 11-16, \"12x45\"", true},
      {"BNBL", 4, bnbl_file, "End of file *.DAT at line 7, before the 41 points that line 1 announces",
       "line 4, columns 9-16: \"12x45\" is not a number"},
      {"Socabim UXD", 9, uxd_file, "the data end at line 39 after 35 of the 41 points that _STEPCOUNT (line 3)",
       "line 16: \"12x45\" is not a number"},
      {"XYSigma", 10, xy_file, "", "line 13: \"31.00   12x45"},
  };
  for (const Format_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Job job;
    job.ncy = 1;
    Pattern& p = job.patterns[0];
    p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 20.0, p.step = 1.0, p.thmax = 60.0, p.ins = c.ins;
    p.data = "counts.dat";
    job.phases = {Atom_At_Origin("I m -3 m", "Fe", "FE", 0.4, 2.0 / 96.0, {2.8665, 2.8665, 2.8665, 90, 90, 90})};
    job.phases[0].uvw = {0.5, -0.5, 0.5};
    Write_Job("data", job);
    for (const Damage d : {Damage::none, Damage::cut, Damage::bad_field}) {
      const std::string says = d == Damage::cut ? c.cut_says : c.bad_says;
      if (d != Damage::none && says.empty()) continue;  // no count announced: no file is cut
      std::ofstream(suite_testing::scratch_file("counts.dat")) << c.file(d);
      const int status = Run_Qvrun({"data"});
      const std::string screen = Scratch("screen.log");
      if (d == Damage::none || (d == Damage::cut && c.cut_runs)) {
        EXPECT_EQ(status, 0) << screen;
        EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
        if (d == Damage::cut) {
          EXPECT_NE(screen.find(says), std::string::npos) << says << "\n" << screen;
        }
        continue;
      }
      EXPECT_NE(status, 0) << screen;
      // the listing and the summary say it as the screen does, a bad number being no end of the file
      for (const std::string& text : {screen, Scratch("data.out"), Scratch("data.sum")}) {
        EXPECT_NE(text.find(" => Error reading the data file: counts.dat"), std::string::npos) << text;
        EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
        if (d == Damage::bad_field) {
          EXPECT_EQ(text.find("End of file"), std::string::npos) << text;
        }
      }
      EXPECT_EQ(Scratch("data.sum").find("\n => Run stopped: "), Scratch("data.sum").rfind("\n => Run stopped: "));
      EXPECT_EQ(screen.find("R-Factors"), std::string::npos) << screen;
    }
  }
}


// A field that holds a lone sign (GSAS, BNBL, XYSigma), a GSAS record cut short before the bank's
// last one and an XYSigma line cut before its deviation stop the run naming
// the file and the line (the first read as 0 and the others shifted the
// points after them, or gave one point a deviation of 1, and the run went on).
TEST(QvrunDataFiles, LoneSignsAndCutLinesStopTheRun) {
  const std::string gsas = gsas_file(Damage::none), xy = xy_file(Damage::none), bnbl = bnbl_file(Damage::none);
  // The file's line k (from 1), and the file with that line replaced.
  const auto line_of = [](const std::string& text, int k) {
    std::size_t at = 0;
    for (int n = 1; n < k; ++n) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
  };
  const auto with_line = [&](const std::string& text, int k, const std::string& replacement) {
    const std::string old = line_of(text, k);
    std::string changed = text;
    return changed.replace(changed.find(old), old.size(), replacement);
  };
  std::string lone = line_of(gsas, 4);
  lone.replace(10, 6, "     -");  // the count of point 12
  const struct {
    const char* what;
    int ins;
    std::string file;
    const char* says;
  } cases[] = {
      {"GSAS lone sign", 12, with_line(gsas, 4, lone),
       "line 4: columns 11-16, \"-\""},
      {"GSAS record cut short", 12, with_line(gsas, 3, line_of(gsas, 3).substr(0, 22)),
       "a record of the bank is cut short - line 3: it holds 3 of its 10 points, and data follow at line 4"},
      {"XYSigma line without its deviation", 10, with_line(xy, 13, "   31.00     826"),
       "line 13: 2 values, the points before it give a deviation: \"31.00     826\""},
      {"BNBL lone sign", 4, with_line(bnbl, 4, line_of(bnbl, 4).replace(8, 8, "       -")),
       "line 4, columns 9-16: \"-\" is not a number"},
      {"XYSigma lone sign", 10, with_line(xy, 13, "   31.00       -   28.74"), "line 13: \"31.00       -   28.74\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Job job;
    job.ncy = 1;
    Pattern& p = job.patterns[0];
    p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 20.0, p.step = 1.0, p.thmax = 60.0, p.ins = c.ins;
    p.data = "counts.dat";
    job.phases = {Atom_At_Origin("I m -3 m", "Fe", "FE", 0.4, 2.0 / 96.0, {2.8665, 2.8665, 2.8665, 90, 90, 90})};
    job.phases[0].uvw = {0.5, -0.5, 0.5};
    Write_Job("data", job);
    std::ofstream(suite_testing::scratch_file("counts.dat")) << c.file;
    const int status = Run_Qvrun({"data"});
    const std::string screen = Scratch("screen.log");
    EXPECT_NE(status, 0) << screen;
    EXPECT_NE(screen.find(" => Error reading the data file: counts.dat"), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.says), std::string::npos) << c.says << "\n" << screen;
    EXPECT_EQ(screen.find("R-Factors"), std::string::npos) << screen;
  }
}


// The data file named on the command line: a control file of the layout
// without file names reads it, and one that cannot be opened (missing, or a
// folder) stops the run with the opener's line and the file and why; a
// control file that names its data files reads those and says that the name
// given is not read (both once ended well, the name given passed over).
TEST(QvrunDataFiles, TheDataFileOfTheCommandLine) {
  for (const char* file : {"srtio3_gem.pcr", "gem05984_bank2.gss"})
    fs::copy_file(fs::path(QVRUN_TEST_DATA) / file, suite_testing::scratch_path() / file,
                  fs::copy_options::overwrite_existing);
  fs::create_directories(suite_testing::scratch_path() / "dd");
  const struct {
    const char* argument;
    const char* opener;  // the opener's line
    const char* why;
  } refused[] = {
      {"NOSUCH.gss", "CODEFIL=NOSUCH Unit: 4", "cannot be opened: file \"NOSUCH.gss\" does not exist"},
      {"dd", "CODEFIL=dd Unit: 4", "cannot be opened: file \"dd.dat\" does not exist; \"dd\" is a directory"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.argument);
    const int status = Run_Qvrun({"srtio3_gem", c.argument});
    const std::string screen = Scratch("screen.log");
    EXPECT_NE(status, 0) << screen;
    EXPECT_NE(screen.find(std::string(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with ") + c.opener),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(std::string("The data file of pattern 1 ") + c.why), std::string::npos) << screen;
    EXPECT_EQ(screen.find("R-Factors"), std::string::npos) << screen;
  }

  Job job;
  job.ncy = 1;
  Pattern& p = job.patterns[0];
  p.job = 1, p.lambda1 = p.lambda2 = 1.5, p.thmin = 20.0, p.step = 1.0, p.thmax = 60.0, p.ins = 12;
  p.data = "counts.dat";
  job.phases = {Atom_At_Origin("I m -3 m", "Fe", "FE", 0.4, 2.0 / 96.0, {2.8665, 2.8665, 2.8665, 90, 90, 90})};
  job.phases[0].uvw = {0.5, -0.5, 0.5};
  Write_Job("data", job);
  std::ofstream(suite_testing::scratch_file("counts.dat")) << gsas_file(Damage::none);
  for (const char* argument : {"NOSUCH.dat", "dd"}) {
    SCOPED_TRACE(argument);
    const int status = Run_Qvrun({"data", argument});
    const std::string screen = Scratch("screen.log");
    EXPECT_EQ(status, 0) << screen;
    EXPECT_NE(screen.find("R-Factors"), std::string::npos) << screen;
    EXPECT_NE(screen.find(std::string(" => The control file names its data files (pattern 1: counts.dat): the data file ") +
                          argument + " of the command line is not read"),
              std::string::npos)
        << screen;
  }
  ASSERT_EQ(Run_Qvrun({"data", "counts.dat"}), 0);
  EXPECT_EQ(Scratch("screen.log").find("is not read"), std::string::npos);
}

}  // namespace
