// lumeo run as a program: a command file runs without a window and ends with
// its status; the main window, driven by the kit's event script, shows its
// menus and toolbar, asks before it ends and ends.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

struct Lumeo_Run {
  int status = -1;
  std::string output, errors;
};

// Runs lumeo in the scratch folder with the arguments; its standard error is kept.
Lumeo_Run lumeo(const std::vector<std::string>& arguments, std::vector<std::string> set,
                std::vector<std::string> unset = {}) {
  const fs::path dir = suite_testing::scratch_path();
  suite_testing::in_scratch_dir here;
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM};
  args.insert(args.end(), arguments.begin(), arguments.end());
  set.push_back("LUMEO=" + dir.string());
  set.push_back("HOME=" + dir.string());
  Lumeo_Run run;
  run.status = suite_testing::run_program("/bin/sh", args,
                                          {.output = "output.txt", .unset = unset, .set = set, .timeout_seconds = 60});
  run.output = suite_testing::read_file(dir / "output.txt");
  run.errors = suite_testing::read_file(dir / "errors.txt");
  return run;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(LumeoProgram, CommandFileRunsWithoutAWindowAndReportsItsFailures) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.XRA", dir / "PBSO4.XRA",
                fs::copy_options::overwrite_existing);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "lumeo.log") << "the log of an earlier run\n";
  // Read the pattern, normalise it, convert it from 2theta to d and save it as an XY file. The file
  // is a GSAS file, not one of the old J4P layout of format 3: its bank line cannot be read as
  // counters and intensities, the reading says so and the run fails.
  std::ofstream(dir / "pbso4.cmd") << "! PbSO4 in d spacings\n"
                                      "FILE PBSO4.XRA 3\n"
                                      "NORM_XRDML\n"
                                      "TRANSF_2THETA_TO_D\n"
                                      "SAVE_AS_XY\n";
  // No display at all: nothing of the run may need one.
  const Lumeo_Run run = lumeo({"pbso4.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("ERROR in file PBSO4.XRA Error reading the counters and intensities (line 2)"),
            std::string::npos)
      << run.errors;
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_NE(log.find(" > FILE PBSO4.XRA 3\n"), std::string::npos) << log;
  EXPECT_EQ(log.rfind("the log of an earlier run\n", 0), 0)
      << "a command file's run adds its lines to the log, which a plotter that started it may keep\n" << log;
  EXPECT_NE(log.find("Error reading the counters and intensities (line 2)"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir / "PBSO4.xy"));

  std::ofstream(dir / "good.cmd") << "! nothing to read\nWAVE 1.2\nRESET\nSAVE_AS_XY\n";
  const Lumeo_Run good = lumeo({"good.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(good.status, 0) << good.errors;

  // A misspelt keyword fails the run, named with its line and the keyword meant, and no line of
  // the file is carried out; comment lines and blank lines between the commands pass.
  std::ofstream(dir / "a.xy") << "10.00 100\n10.02 121\n10.04 144\n";
  std::ofstream(dir / "typo.cmd") << "FILE a.xy 1\nSAVE_AS_XY\nSAVE_AS_YX\n";
  const Lumeo_Run typo = lumeo({"typo.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(typo.status, 1);
  EXPECT_NE(typo.errors.find("! Unknown keyword SAVE_AS_YX (SAVE_AS_XY?) ! (typo.cmd, line 3)"), std::string::npos)
      << typo.errors;
  EXPECT_FALSE(fs::exists(dir / "a_xy.XY"));
  std::ofstream(dir / "notes.cmd") << "# the pattern\nFILE a.xy 1\n\n   ! saved whole\nSAVE_AS_XY\n";
  const Lumeo_Run notes = lumeo({"notes.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(notes.status, 0) << notes.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "a_xy.XY"), "\n    10.0"), 3);

  const Lumeo_Run missing = lumeo({"Missing.CMD"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("! Missing.CMD command file does not exist !"), std::string::npos) << missing.errors;
}

TEST(LumeoProgram, CommandFileReadsXYAndGridPatterns) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "a.xy") << "! WAVE = 1.5406\n10.00 100\n10.02 121\n10.04 144\n";
  std::ofstream(dir / "bad.xy") << "10.00 100\n10.02 1x1\n";
  std::ofstream(dir / "g.dat") << "Title\n1.0 0.1 2.0\n1 2 3 4 5 6 7 8 9 10 11\n";
  // The refinement program's X, Y, sigma file begins with its title.
  std::ofstream(dir / "t.dat") << "PbSO4 D1A, 300 K\n10.00 100 10\n10.05 121 11\n";
  // A spreadsheet's export: columns separated by TABs, without a header or behind a comment line;
  // a title whose first word only looks like a number's exponent.
  std::ofstream(dir / "tab.dat") << "10.00\t100\n10.02\t121\n10.04\t144\n";
  std::ofstream(dir / "tab3.dat") << "! exported\n10.00\t100\t10\n10.02\t121\t11\n10.04\t144\t12\n";
  std::ofstream(dir / "e9.dat") << "E9 data\n10.00 100\n10.02 121\n10.04 144\n";
  std::ofstream(dir / "read.cmd") << "FILE a.xy 1\nFILE 1 a.xy\nFILE g.dat 2\nFILE t.dat 1\n"
                                     "FILE tab.dat 1\nFILE tab3.dat 1\nFILE e9.dat 1\n";
  const Lumeo_Run run = lumeo({"read.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_EQ(count(log, "> a.xy read: 3 points\n"), 2) << log;
  EXPECT_EQ(count(log, "> g.dat read: 11 points\n"), 1) << log;
  EXPECT_EQ(count(log, "> t.dat read: 2 points\n"), 1) << log;
  for (const char* name : {"tab.dat", "tab3.dat", "e9.dat"})
    EXPECT_EQ(count(log, "> " + std::string(name) + " read: 3 points\n"), 1) << name << "\n" << log;

  std::ofstream(dir / "bad.cmd") << "FILE a.xy 1\nFILE bad.xy 1\nFILE a.xy 1\n";
  fs::remove(dir / "lumeo.log");
  const Lumeo_Run bad = lumeo({"bad.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.errors.find("Error reading X and Y data (line 2)"), std::string::npos) << bad.errors;
  const std::string bad_log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_EQ(count(bad_log, "> FILE a.xy 1\n"), 1) << "the run ends at the file that cannot be read\n" << bad_log;
}

TEST(LumeoProgram, CommandFileSavesXYAndInstrmZeroFiles) {
  const fs::path dir = suite_testing::scratch_path();
  {
    std::ofstream out(dir / "scan.dat");
    out << "! WAVE = 1.5406\n";
    for (int i = 0; i < 40; ++i) out << 20.0 + 0.05 * i << " " << 100 + i << "\n";
  }
  std::ofstream(dir / "save.cmd") << "FILE scan.dat 1\nSAVE_AS_XY 20.5 21\nSAVE_AS_INSTRM_0\n";
  const Lumeo_Run run = lumeo({"save.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string xy = suite_testing::read_file(dir / "scan_dat.XY");
  EXPECT_NE(xy.find("! WAVE (A):      1.54060"), std::string::npos) << xy;
  EXPECT_EQ(count(xy, "\n    20."), 10) << "the points from 20.5 to 21 in 0.05 steps\n" << xy;
  EXPECT_NE(xy.find("\n    21.0000      120.00000"), std::string::npos) << xy;
  const std::string grid = suite_testing::read_file(dir / "scan_INSTRM0.dat");
  // The 40 points on the grid of their own step, their counts as read.
  EXPECT_NE(grid.find("\n      20.000000       0.050000      21.950001"), std::string::npos) << grid;
  EXPECT_NE(grid.find("\n     130     131     132     133     134     135     136     137     138     139\n"),
            std::string::npos)
      << grid;
  // Points that do not lie on one grid are interpolated on it, and the run says so.
  {
    std::ofstream out(dir / "uneven.dat");
    for (int i = 0; i < 20; ++i) out << 20.0 + 0.05 * i + (i % 2 == 1 ? 0.01 : 0.0) << " " << 100 + i << "\n";
  }
  std::ofstream(dir / "uneven.cmd") << "FILE uneven.dat 1\nSAVE_AS_INSTRM_0\n";
  const Lumeo_Run uneven = lumeo({"uneven.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(uneven.status, 0) << uneven.errors;
  const std::string said = "uneven_INSTRM0.dat: the 20 points of uneven.dat are not evenly spaced: their counts "
                           "are interpolated on 20 points of step 0.050526";
  EXPECT_NE(uneven.errors.find(said), std::string::npos) << uneven.errors;
  EXPECT_EQ(run.errors.find("evenly"), std::string::npos) << run.errors;

  // Tabs between the keywords and their arguments, and CRLF line ends, read as blanks and LF do.
  fs::rename(dir / "scan_dat.XY", dir / "blanks.XY");
  std::ofstream(dir / "tabs.cmd", std::ios::binary) << "FILE\tscan.dat\t1\r\nSAVE_AS_XY\t20.5\t21\r\n";
  const Lumeo_Run tabs = lumeo({"tabs.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(tabs.status, 0) << tabs.errors;
  EXPECT_EQ(suite_testing::read_file(dir / "scan_dat.XY"), suite_testing::read_file(dir / "blanks.XY"));

  // A file read again is saved whole, not in the range the line before gave; before any file is
  // read a save does nothing.
  fs::remove(dir / "scan_dat.XY");
  std::ofstream(dir / "again.cmd") << "SAVE_AS_XY\nFILE scan.dat 1\nSAVE_AS_XY 20.5 21\nFILE scan.dat 1\nSAVE_AS_XY\n";
  const Lumeo_Run again = lumeo({"again.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "scan_dat.XY"), "\n    2"), 40);
}

// The first line of an X,Y file is its title when its first word does not read whole as a number,
// though the word is made of the characters of numbers (a date, a version, a lone sign), unless the
// line looks like a point of the data after it: a mistyped first point is refused, not passed over.
// A field of the data is read whole or the file is refused, naming it and the line: a word joined
// by a semicolon is not read in part.
TEST(LumeoProgram, CommandFileTakesNumberLikeTitlesAndReadsEveryFieldWhole) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  const std::string data = "10.0 100\n10.5 200\n11.0 300\n";
  const struct {
    std::string text;
    const char* error;  // nullptr: the three points of the data are read and saved
  } cases[] = {
      {"2024-03-12 scan\n" + data, nullptr},
      {"12.03.2024 scan\n" + data, nullptr},
      {"1,2-dichloroethane 300K\n" + data, nullptr},
      {"1.2.3 data\n" + data, nullptr},
      {"1e data\n" + data, nullptr},
      {"-1e data\n" + data, nullptr},
      {".5e data\n" + data, nullptr},
      {"+ data\n" + data, nullptr},
      {"- data\n" + data, nullptr},
      {". data\n" + data, nullptr},
      {"1.2.3 10\n" + data, "Error reading X and Y data (line 1)"},
      {"NaN 10\n" + data, "Error reading X and Y data (line 1)"},
      {"10.0;100\n10.5;200\n11.0;300\n", "Error reading Y data (line 1)"},
      {"100\n200;5\n300\n", "Error reading Y data (line 2)"},
      {"10.0 100\n10.5;200 7\n", "Error reading X and Y data (line 2)"},
  };
  for (const auto& c : cases) {
    const std::string name = "c" + std::to_string(&c - cases) + ".dat";
    SCOPED_TRACE(c.text);
    std::ofstream(dir / name) << c.text;
    std::ofstream(dir / "read.cmd") << "FILE " << name << " 1\nSAVE_AS_XY\n";
    const Lumeo_Run run = lumeo({"read.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    const fs::path saved = dir / (name.substr(0, name.size() - 4) + "_dat.XY");
    if (!c.error) {
      ASSERT_EQ(run.status, 0) << run.errors;
      const std::string xy = suite_testing::read_file(saved);
      EXPECT_EQ(count(xy, "\n    1"), 3) << xy;
      EXPECT_NE(xy.find("\n    11.0000      300.00000"), std::string::npos) << xy;
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.errors.find("ERROR in file " + name + " " + c.error), std::string::npos) << run.errors;
      EXPECT_FALSE(fs::exists(saved));
    }
  }
}

// The columns of an X,Y file may be separated by commas, with or without blanks around them: the
// count of the fields of the first line takes them as the read of every line does, so that no
// column is lost. A field left empty between two commas refuses the file, naming it and the line.
TEST(LumeoProgram, CommandFileReadsCommaSeparatedColumnsWhole) {
  const fs::path dir = suite_testing::scratch_path();
  const struct {
    const char* text;
    int format;
    const char* saved;  // the data lines of the saved file; nullptr: the read is refused
    const char* error;
  } cases[] = {
      {"10.0,100\n10.5,200\n", 1,
       "    10.0000      100.00000       10.00000\n    10.5000      200.00000       14.14214\n", nullptr},
      {"10.0,100,5\n10.5,200,4\n", 1,
       "    10.0000      100.00000        5.00000\n    10.5000      200.00000        4.00000\n", nullptr},
      {"10.0, 100\n10.5 ,200\n", 1,
       "    10.0000      100.00000       10.00000\n    10.5000      200.00000       14.14214\n", nullptr},
      {"10.0 , 100 , 5\n10.5,200, 4\n", 1,
       "    10.0000      100.00000        5.00000\n    10.5000      200.00000        4.00000\n", nullptr},
      {"10.0\t,100\n10.5,\t200\n", 1,
       "    10.0000      100.00000       10.00000\n    10.5000      200.00000       14.14214\n", nullptr},
      {"10.0 100\n10.5,200\n", 1,
       "    10.0000      100.00000       10.00000\n    10.5000      200.00000       14.14214\n", nullptr},
      {"10.0,100,\n10.5,200,\n", 1,
       "    10.0000      100.00000       10.00000\n    10.5000      200.00000       14.14214\n", nullptr},
      {"1,2-dichloroethane 300K\n10.0,100\n10.5,200\n", 1,
       "    10.0000      100.00000       10.00000\n    10.5000      200.00000       14.14214\n", nullptr},
      {"2024-03-12 scan\n10.0,100,5\n10.5,200,4\n", 1,
       "    10.0000      100.00000        5.00000\n    10.5000      200.00000        4.00000\n", nullptr},
      {"10.0,7,100\n10.5,7,400\n", 16,
       "    10.0000      100.00000       10.00000\n    10.5000      400.00000       20.00000\n", nullptr},
      {"10,,200\n11,300\n", 1, nullptr, "Error reading X and Y data: field 2 is empty (line 1)"},
      {"10,200\n11, ,300\n", 1, nullptr, "Error reading X and Y data: field 2 is empty (line 2)"},
      {"10,200,5\n11,300,,\n", 1, nullptr, "Error reading X, Y and sigmas data: field 3 is empty (line 2)"},
      {"10 200\n,11,300\n", 1, nullptr, "Error reading X and Y data: field 1 is empty (line 2)"},
  };
  for (const auto& c : cases) {
    const std::string name = "m" + std::to_string(&c - cases) + (c.format == 16 ? ".spc" : ".dat");
    SCOPED_TRACE(c.text);
    std::ofstream(dir / name, std::ios::binary) << c.text;
    std::ofstream(dir / "read.cmd") << "FILE " << name << " " << c.format << "\nSAVE_AS_XY\n";
    const Lumeo_Run run = lumeo({"read.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    const fs::path saved = dir / (name.substr(0, name.size() - 4) + "_" + name.substr(name.size() - 3) + ".XY");
    if (c.saved) {
      ASSERT_EQ(run.status, 0) << run.errors;
      std::istringstream xy(suite_testing::read_file(saved));
      std::string points;
      for (std::string line; std::getline(xy, line);)
        if (!line.empty() && line[0] != '!') points += line + "\n";
      EXPECT_EQ(points, c.saved);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.errors.find("ERROR in file " + name + " " + c.error), std::string::npos) << run.errors;
      EXPECT_FALSE(fs::exists(saved));
    }
  }
}

// Each file that a command writes, with a folder in its place: the command names the file and
// the reason, and the run fails there; the files of the commands before it are written.
TEST(LumeoProgram, CommandFileOutputsBlockedByAFolderAreNamedAndFailTheRun) {
  const fs::path dir = suite_testing::scratch_path();
  {
    std::ofstream out(dir / "scan.dat");
    out << "! WAVE = 1.5406\n";
    for (int i = 0; i < 40; ++i) out << 20.0 + 0.05 * i << " " << 100 + i << "\n";
  }
  const std::vector<std::string> outputs = {"scan_dat.XY", "scan_INSTRM0.dat", "scan.EPS", "scan.BMP"};
  const struct {
    std::string blocked, said;
  } cases[] = {
      {"scan_dat.XY", "! The file scan_dat.XY cannot be written: is a directory !"},
      {"scan_INSTRM0.dat", "! The file scan_INSTRM0.dat cannot be written: is a directory !"},
      {"scan.EPS", "! The file scan.EPS cannot be written: is a directory !"},
      {"scan.BMP", "! The file scan.BMP cannot be written: is a directory !"},
  };
  std::ofstream(dir / "all.cmd") << "FILE scan.dat 1\nSAVE_AS_XY\nSAVE_AS_INSTRM_0\nPS\nBMP\n";
  for (const auto& c : cases) {
    for (const std::string& name : outputs) fs::remove_all(dir / name);
    fs::create_directory(dir / c.blocked);
    const Lumeo_Run run = lumeo({"all.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(run.status, 1) << c.blocked << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    for (const std::string& name : outputs) {
      if (name == c.blocked) break;
      EXPECT_TRUE(fs::is_regular_file(dir / name)) << name << " before " << c.blocked;
    }
    EXPECT_FALSE(fs::exists(dir / (c.blocked + ".part")));
  }
  // The log kept by the settings, blocked by a folder: said once, the run fails, the folder stays
  // and the commands still write their files.
  for (const std::string& name : outputs) fs::remove_all(dir / name);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  fs::create_directory(dir / "lumeo.log");
  const Lumeo_Run logged = lumeo({"all.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(logged.status, 1) << logged.errors;
  EXPECT_EQ(count(logged.errors, "! The log file " + (dir / "lumeo.log").string() + " cannot be written: is a directory !"),
            1)
      << logged.errors;
  EXPECT_TRUE(fs::is_directory(dir / "lumeo.log"));
  for (const std::string& name : outputs) EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
  for (const std::string& name : outputs) fs::remove_all(dir / name);
  fs::remove_all(dir / "lumeo.log");
  fs::remove(dir / "lumeo.set");
}

// Files of 12 points with MaxPoints 10 in the settings, in the formats whose readers keep the
// first MaxPoints points of a longer pattern: each is read with its first 10 points, says so
// naming the file and both counts, and the run goes on to save them.
TEST(LumeoProgram, CommandFileKeepsTheFirstMaxPointsPointsOfALongerPattern) {
  const fs::path dir = suite_testing::scratch_path() / "max_points";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "lumeo.set") << "[DIMENSIONS OF ARRAYS]\n Max_Patterns = 4\n Max_Points = 10\n Max_Refl = 9\n";
  // The 12 points: 2theta from 10 by 0.02 degrees, counts from 100.
  const auto lines = [](const std::function<std::string(int, const std::string&)>& line) {
    std::string text;
    for (int i = 0; i < 12; ++i) {
      char x[16];
      std::snprintf(x, sizeof x, "%.2f", 10.0 + 0.02 * i);
      text += line(i, x);
    }
    return text;
  };
  const auto count_of = [](int i) { return std::to_string(100 + i); };
  std::string udf_counts;
  for (int i = 0; i < 12; ++i)
    udf_counts += (i % 8 ? " " : "") + count_of(i).append(5, ' ') + (i % 8 == 7 || i == 11 ? "\n" : "");
  std::string xrdml_counts;
  for (int i = 0; i < 12; ++i) xrdml_counts += (i ? " " : "") + count_of(i);
  const struct {
    const char *file, *format, *saved;
    std::string text;
  } cases[] = {
      {"a.csv", "13", "a_csv.XY",
       "K-Alpha1 wavelength,1.5406\nNo. of points,12\n[Scan points]\nAngle,Intensity\n" +
           lines([&](int i, const std::string& x) { return x + "," + count_of(i) + "\n"; })},
      {"a.udf", "13", "a_udf.XY",
       "LabdaAlpha1,1.5406,/\nDataAngleRange,10.0,10.22,/\nScanStepSize,0.02,/\nRawScan\n" + udf_counts},
      {"a.xrdml", "13", "a_xrdml.XY",
       "<xrdMeasurements>\n<kAlpha1 unit=\"Angstrom\">1.5406</kAlpha1>\n<startPosition>10.0</startPosition>\n"
       "<endPosition>10.22</endPosition>\n<commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n"
       "<intensities unit=\"counts\">" + xrdml_counts + "</intensities>\n</xrdMeasurements>\n"},
      {"philips", "13", "philips.XY",
       "11\n1\n1.0\n100\n102\n" + lines([&](int i, const std::string&) { return count_of(i) + "\n"; })},
      {"a.txt", "15", "a_txt.XY", lines([&](int i, const std::string& x) { return x + "\t" + count_of(i) + "\n"; })},
      {"a.dql", "9", "a_dql.XY",
       "[Data]\nAngle,Counts,Esd\n" + lines([&](int i, const std::string& x) { return x + "," + count_of(i) + ",1\n"; })},
      {"a.uxd", "9", "a_uxd.XY",
       "_START=10.0\n_STEPSIZE=0.02\n_STEPTIME=1.0\n_COUNTS\n" +
           lines([&](int i, const std::string&) { return count_of(i) + (i % 4 == 3 ? "\n" : " "); })},
      {"a.2m4", "55", "a_2m4.XY",
       "free text\nFILE 2m4 scan\n1\n2\n3\n4\n5\n6\n" +
           lines([&](int i, const std::string&) { return std::to_string(1000 + 2 * i) + " 0 0 0 " + count_of(i) + "\n"; })},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / c.file) << c.text;
    std::ofstream(dir / "long.cmd") << "FILE " << c.file << " " << c.format << "\nSAVE_AS_XY\n";
    suite_testing::in_scratch_dir here;
    fs::current_path(dir);
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>errors.txt", LUMEO_PROGRAM, "long.cmd"};
    const int status = suite_testing::run_program(
        "/bin/sh", args,
        {.output = "output.txt", .unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
         .set = {"LUMEO=" + dir.string(), "HOME=" + dir.string()}, .timeout_seconds = 60});
    const std::string errors = suite_testing::read_file(dir / "errors.txt");
    EXPECT_EQ(status, 0) << c.file << ": " << errors;
    EXPECT_NE(errors.find(std::string("! ") + c.file +
                          " holds 12 points: its first 10 are read. Please increase MaxPoints in \"lumeo.set\" !"),
              std::string::npos)
        << errors;
    std::istringstream saved(suite_testing::read_file(dir / c.saved));
    int points = 0;
    for (std::string line; std::getline(saved, line);) points += line.rfind('!', 0) != 0;
    EXPECT_EQ(points, 10) << c.file;
  }
}

TEST(LumeoProgram, CommandFileReadsAnXyyTable) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "t.xyy") << "!X\tY1\tY2\tY3\n1\t10\t20\t30\n2\t11\t21\t31\n";
  std::ofstream(dir / "w.dat") << "10 100\n11 200\n12 150\n";
  // Read after a pattern of its own: the table's store is fresh, its Y legend blank again.
  std::ofstream(dir / "xyy.cmd") << "FILE w.dat 1\nFILE t.xyy -2\nSAVE_AS_XY\n";
  fs::remove(dir / "t_xyy.XY");
  const Lumeo_Run run = lumeo({"xyy.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "lumeo.log"), "> t.xyy read: 3 patterns\n"), 1);
  const std::string saved = suite_testing::read_file(dir / "t_xyy.XY");
  EXPECT_NE(saved.find("! X_data : X "), std::string::npos) << saved;
  EXPECT_NE(saved.find("! Y_data : " + std::string(256, ' ') + "\n"), std::string::npos) << saved;
}

TEST(LumeoProgram, CommandFileReadsTheGsasPatternOfPbSO4AndSavesIt) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.XRA", dir / "PBSO4.XRA",
                fs::copy_options::overwrite_existing);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "gsas.cmd") << "FILE PBSO4.XRA 11\nSAVE_AS_XY\n";
  const Lumeo_Run run = lumeo({"gsas.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "lumeo.log"), "> PBSO4.XRA read: 6001 points\n"), 1);
  const std::string xy = suite_testing::read_file(dir / "PBSO4_XRA.XY");
  EXPECT_EQ(count(xy, "\n") - count(xy, "\n!") - 1, 6001) << "one line per point after the header";
  EXPECT_NE(xy.find("\n    10.0000      179.00000       13.37909\n"), std::string::npos);
  EXPECT_NE(xy.find("\n   160.0000"), std::string::npos);

  // A count field that holds a sign or a point alone is no count: refused at its line and column,
  // where it was read as 0.
  const std::string pattern = suite_testing::read_file(dir / "PBSO4.XRA");
  const std::size_t first_count = pattern.find("     179     147");
  ASSERT_NE(first_count, std::string::npos);
  for (const char* bare : {"       -", "       .", "      +.", "  -     "}) {
    fs::remove(dir / "PBSO4_XRA.XY");
    std::string changed = pattern;
    changed.replace(first_count, 8, bare);
    std::ofstream(dir / "PBSO4.XRA", std::ios::binary) << changed;
    const Lumeo_Run refused = lumeo({"gsas.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(refused.status, 1) << bare << ": " << refused.errors;
    EXPECT_NE(refused.errors.find("ERROR in file PBSO4.XRA Error reading the data of the bank: columns 3-8"),
              std::string::npos)
        << refused.errors;
    EXPECT_NE(refused.errors.find("is not a number (line 3)"), std::string::npos) << refused.errors;
    EXPECT_FALSE(fs::exists(dir / "PBSO4_XRA.XY")) << bare;
  }
}

// The G(r) result file of Radiog's run on the PbSO4 example reads with the pairs of the pairs file
// it names after the quoted name of the phase, as many as a hand parse of that file counts, also
// where the phase's name holds colons and quotes and where the job has a second phase, where the
// text after the name's own colon was taken as the file's name and no pair was read.
TEST(LumeoProgram, CommandFileReadsTheGrFileOfRadiogWithItsPairs) {
  const std::string example = suite_testing::read_file(fs::path(LUMEO_EXAMPLES) / "pdf" / "pbso4.cfl");
  const std::string title = "TITLE  PbSO4: the neutron pair distribution function of the refined structure\n";
  ASSERT_EQ(example.rfind(title, 0), 0u) << example;
  const std::string structure = example.substr(title.size());
  const std::string jobs[] = {example, "TITLE  PbSO4: 'a' : b: 'c''\n" + structure,
                              "PHASE_1\n" + example + "PHASE_2\nTITLE  second: phase\n" + structure};
  for (const std::string& job : jobs) {
    SCOPED_TRACE(job.substr(0, job.find("CELL")));
    const fs::path dir = suite_testing::scratch_path();
    std::ofstream(dir / "pbso4.cfl") << job;
    for (const char* name : {"pbso4.prf", "pbso4_pairs.lst", "lumeo.log"}) fs::remove(dir / name);
    {
      suite_testing::in_scratch_dir here;
      ASSERT_EQ(suite_testing::run_program(RADIOG_PROGRAM, {"pbso4"}, {.output = "radiog.txt"}), 0)
          << suite_testing::read_file(dir / "radiog.txt");
    }
    // The pairs by a hand parse: the lines of an index, a distance, a width and a multiplicity.
    std::istringstream pairs(suite_testing::read_file(dir / "pbso4_pairs.lst"));
    int listed = 0;
    for (std::string line; std::getline(pairs, line);) {
      std::istringstream words(line);
      int number = 0, multiplicity = 0;
      double distance = 0, width = 0;
      std::string rest;
      listed += line[0] != '#' && (words >> number >> distance >> width >> multiplicity) && !(words >> rest);
    }
    ASSERT_EQ(listed, 594);
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
    std::ofstream(dir / "gr.cmd") << "FILE pbso4.prf 101\n";
    const Lumeo_Run run = lumeo({"gr.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("does not exist"), std::string::npos) << run.errors;
    const std::string log = suite_testing::read_file(dir / "lumeo.log");
    EXPECT_EQ(count(log, "> pbso4.prf read: 951 points, " + std::to_string(listed) + " reflections\n"), 1) << log;
  }
  // The file's third line as an editor may leave it: no blank around the colon, or tabs.
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "pbso4.cfl") << example;
  {
    suite_testing::in_scratch_dir here;
    ASSERT_EQ(suite_testing::run_program(RADIOG_PROGRAM, {"pbso4"}, {.output = "radiog.txt"}), 0);
  }
  const std::string written = suite_testing::read_file(dir / "pbso4.prf");
  const std::string third = "Pairs file for phase '" + title.substr(7, title.size() - 8) + "' : pbso4_pairs.lst\n";
  const auto at = written.find(third);
  ASSERT_NE(at, std::string::npos) << written.substr(0, 400);
  for (const std::string colon : {":", "\t:\t", " :\t"}) {
    SCOPED_TRACE(colon);
    std::string edited = written;
    edited.replace(at, third.size(), third.substr(0, third.rfind("' : ") + 1) + colon + "pbso4_pairs.lst\t\n");
    std::ofstream(dir / "pbso4.prf") << edited;
    fs::remove(dir / "lumeo.log");
    const Lumeo_Run run = lumeo({"gr.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("does not exist"), std::string::npos) << run.errors;
    EXPECT_EQ(count(suite_testing::read_file(dir / "lumeo.log"), "> pbso4.prf read: 951 points, 594 reflections\n"), 1);
  }
}

// The points of the last bank of a GSAS file of free-form points, by a hand parse: each line of
// three numbers after the last BANK line, as the file writes them.
std::vector<std::array<double, 3>> last_bank_points(const fs::path& file) {
  std::vector<std::array<double, 3>> points;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("BANK", 0) == 0) {
      points.clear();
      continue;
    }
    std::istringstream words(line);
    std::array<double, 3> p{};
    if (words >> p[0] >> p[1] >> p[2]) points.push_back(p);
  }
  return points;
}

// SAVE_AS_XY writes a GSAS bank point for point as its file holds it, every decimal of the file
// kept: the positions of a bank of
// constant steps (bin type CONS), which its file gives in hundredths of a degree, in degrees, those
// of a bank of times of flight (SLOG) in microseconds under their own axis and without a
// wavelength, and the counts and deviations of the file, zero counts among them, where the
// positions were saved as hundredths under "2 Theta (deg.)", the times of flight under the same
// axis as angles, and every zero count as a count of 1 of deviation 1. The plot's axis and the
// legends of its banks (after the numbers of the banks' lines, the last after its number in the
// store) say the same.
TEST(LumeoProgram, CommandFileSavesTheGsasBankThatItsFileHolds) {
  const struct {
    const char* file;
    double unit;  // of the positions of the file, in those of the saved file
    int zeros;    // points of no counts in the bank saved
    const char* axis;
    std::vector<const char*> legends;
  } cases[] = {{"beamline_fxye.gsa", 100.0, 0, "2 Theta (deg.)", {"BANK_1"}},
               {"tof_zero_counts.gda", 1.0, 26, "t.o.f. (microsec.)", {"BANK_1", "BANK_2"}},
               {"two_banks_fxye.gda", 1.0, 0, "t.o.f. (microsec.)", {"BANK_1", "BANK_2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path dir = suite_testing::scratch_path();
    fs::copy_file(fs::path(PATTERN_TEST_DATA) / c.file, dir / c.file, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
    std::ofstream(dir / "gsas.cmd") << "FILE " << c.file << " 11\nSAVE_AS_XY\nEPS\n";
    const fs::path name = c.file;
    const std::string saved_name = name.stem().string() + "_" + name.extension().string().substr(1) + ".XY";
    const std::string page_name = name.stem().string() + ".EPS";
    fs::remove(dir / saved_name), fs::remove(dir / page_name);
    const Lumeo_Run run = lumeo({"gsas.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string saved = suite_testing::read_file(dir / saved_name);
    EXPECT_NE(saved.find("! X_data : " + std::string(c.axis) + " "), std::string::npos) << saved;
    EXPECT_EQ(saved.find("! WAVE (A):") == std::string::npos, c.unit == 1.0) << saved;
    const std::string page = suite_testing::read_file(dir / page_name);
    // The page's X legend: "t.o.f. (" and mu, or 2 and theta in the symbol font.
    EXPECT_EQ(page.find("( t.o.f.\\040\\050)  show") != std::string::npos, c.unit == 1.0);
    EXPECT_EQ(page.find("( q)  show") != std::string::npos, c.unit == 100.0);
    for (const char* legend : c.legends) EXPECT_NE(page.find("( " + std::string(legend) + ")"), std::string::npos);
    EXPECT_EQ(page.find("(" + name.filename().string() + ")"), std::string::npos) << "no bank named after the file";
    const std::vector<std::array<double, 3>> file = last_bank_points(dir / c.file);
    std::vector<std::array<double, 3>> points;
    std::istringstream in(saved);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::array<double, 3> p{};
      if (line.rfind('!', 0) != 0 && words >> p[0] >> p[1] >> p[2]) points.push_back(p);
    }
    ASSERT_EQ(points.size(), file.size());
    int zeros = 0;
    for (std::size_t i = 0; i < file.size(); ++i) {
      // The values of the file, whose decimals the saved fields hold: 5303.7 is written 5303.7000,
      // where single reals gave 5303.7002.
      EXPECT_NEAR(points[i][0], file[i][0] / c.unit, 1e-9 * file[i][0] / c.unit) << i;
      EXPECT_NEAR(points[i][1], file[i][1], 1e-9 * std::fabs(file[i][1])) << i;
      EXPECT_NEAR(points[i][2], file[i][2], 1e-9 * std::fabs(file[i][2])) << i;
      zeros += points[i][1] == 0.0 && points[i][2] == 0.0;
    }
    EXPECT_EQ(zeros, c.zeros);
  }
}

// A GSAS bank of constant steps that starts below 180 degrees shows no kind of its own: after time
// of flight data it is read as time of flight, as they are, and the run says so; after nothing, as
// angles. The two kinds are never mixed in the store.
TEST(LumeoProgram, GsasBankOfNoKindOfItsOwnIsReadAsTheDataBeforeItWithAWord) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* file : {"tof_zero_counts.gda", "garnet.raw"})
    fs::copy_file(fs::path(PATTERN_TEST_DATA) / file, dir / file, fs::copy_options::overwrite_existing);
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  const struct {
    const char* commands;
    const char* axis;
    bool word;
  } cases[] = {{"FILE tof_zero_counts.gda 11\nFILE garnet.raw 11\nSAVE_AS_XY\n", "t.o.f. (microsec.)", true},
               {"FILE garnet.raw 11\nSAVE_AS_XY\n", "2 Theta (deg.)", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    std::ofstream(dir / "kind.cmd") << c.commands;
    fs::remove(dir / "garnet_raw.XY");
    const Lumeo_Run run = lumeo({"kind.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string saved = suite_testing::read_file(dir / "garnet_raw.XY");
    EXPECT_NE(saved.find("! X_data : " + std::string(c.axis) + " "), std::string::npos) << saved;
    EXPECT_EQ(run.errors.find("garnet.raw: constant steps of no kind of their own, read as time of flight as the "
                              "GSAS data before them (2400.000 microsec. on)") != std::string::npos,
              c.word)
        << run.errors;
  }
}

// An ISIS file of three banks whose second holds a line that is no point: the file ends there, the
// first bank stands whole and the second with the points before that line, as the plot (its curve
// legends) and the last bank saved say.
TEST(LumeoProgram, CommandFileReadsTheBanksOfAnIsisFileUpToALineThatIsNoPoint) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "banks.dat") << "title\nBANK 1\n1000 0.010 0.001\n1010 0.011 0.001\n1020 0.012 0.001\n"
                                      "BANK 2\n2000 0.020 0.002\n2020 0.021 0.002\n2040 x0.022 0.002\n"
                                      "2060 0.023 0.002\nBANK 3\n3000 0.030 0.003\n";
  std::ofstream(dir / "isis.cmd") << "FILE banks.dat 14\nSAVE_AS_XY\nEPS\n";
  const Lumeo_Run run = lumeo({"isis.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "lumeo.log"), "> banks.dat read: 2 points\n"), 1);
  const std::string xy = suite_testing::read_file(dir / "banks_dat.XY");
  EXPECT_EQ(count(xy, "\n") - count(xy, "\n!") - 1, 2) << xy;
  EXPECT_NE(xy.find("\n  2020.0000       21.00000        2.00000\n"), std::string::npos) << xy;
  const std::string page = suite_testing::read_file(dir / "banks.EPS");
  EXPECT_NE(page.find("( BANK_1)"), std::string::npos);
  EXPECT_NE(page.find("( BANK_2)"), std::string::npos);
  EXPECT_EQ(page.find("BANK_3"), std::string::npos);
}

// The scans of one file of several are named by their order in the file, as the plot's curve
// legends show: a multiscan XRDML file and an old Philips file of several blocks; the scans of a
// multiscan UXD file keep the file's name.
TEST(LumeoProgram, CommandFileNamesTheScansOfAMultiscanFile) {
  const fs::path dir = suite_testing::scratch_path();
  std::string xrdml = "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n <xrdMeasurement>\n";
  for (const char* start : {"10", "11", "12"})
    xrdml += std::string("  <scan>\n   <dataPoints>\n    <positions axis=\"2Theta\" unit=\"deg\">\n") +
             "     <startPosition>" + start + "</startPosition>\n     <endPosition>" + start +
             ".5</endPosition>\n    </positions>\n    <commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n"
             "    <intensities unit=\"counts\">1 2 3</intensities>\n   </dataPoints>\n  </scan>\n";
  xrdml += " </xrdMeasurement>\n</xrdMeasurements>\n";
  const struct {
    const char *file, *page;
    std::string text;
    int format;
    std::vector<std::string> names;
  } files[] = {
      {"M.XRDML", "M.EPS", xrdml, 58, {"scan_#1", "scan_#2", "scan_#3"}},
      // Blocks of two steps from 10 to 12 and 13 to 15 degrees: points, block number, time, the first
      // and last angles in tenths, then the counts.
      {"PHIL", "lumeo_eps.EPS", "2\n1\n1.0\n100\n120\n5\n6\n7\n2\n2\n1.0\n130\n150\n8\n9\n10\n", 13,
       {"scan_#1", "scan_#2"}},
      {"M.UXD", "M.EPS",
       "_STEPSIZE=0.5\n_START=10.0\n_STEPTIME=1.0\n_COUNTS\n10\n10\n"
       "; scan 2\n_START=11.0\n_STEPTIME=1.0\n_COUNTS\n30\n30\n",
       56, {"M.UXD"}},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    std::ofstream(dir / f.file) << f.text;
    std::ofstream(dir / "scans.cmd") << "FILE " << f.file << " " << f.format << "\nEPS\n";
    const Lumeo_Run run = lumeo({"scans.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string page = suite_testing::read_file(dir / f.page);
    for (const std::string& name : f.names) EXPECT_NE(page.find("( " + name + ")  show"), std::string::npos) << name;
    if (f.format != 56) { EXPECT_EQ(page.find("( " + std::string(f.file) + ")  show"), std::string::npos) << page; }
    fs::remove(dir / f.page);
  }
}

TEST(LumeoProgram, CommandFileNormalisesTheScansOfAUxdFile) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "two.uxd") << "_STEPSIZE=0.5\n_START=10.0\n_STEPTIME=1.0\n_COUNTS\n10\n10\n10\n"
                                    "; scan 2\n_START=11.0\n_STEPTIME=3.0\n_COUNTS\n30\n30\n";
  std::ofstream(dir / "norm.cmd") << "FILE two.uxd 56\nNORM_UXD\n";
  const Lumeo_Run run = lumeo({"norm.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string merged = suite_testing::read_file(dir / "two_INSTRM10.dat");
  EXPECT_NE(merged.find("\n        10.00000        18.00000"), std::string::npos) << merged;
  EXPECT_NE(merged.find("\n        11.00000        18.00000"), std::string::npos) << "one line for both scans\n"
                                                                           << merged;
  EXPECT_EQ(count(merged, "\n        1"), 4) << merged;
}

TEST(LumeoProgram, CommandFileReadsTheRefinementProfile) {
  const fs::path dir = suite_testing::scratch_path();
  // The refinement program's profile of PbSO4 after one cycle.
  for (const char* f : {"PBSO4.CWN", "pbso4.pcr"})
    fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / f, dir / f, fs::copy_options::overwrite_existing);
  {
    suite_testing::in_scratch_dir here;
    std::ifstream in("pbso4.pcr");
    std::string text;
    for (std::string line; std::getline(in, line);)
      // One cycle, and the CIF files of the run (the profile CIF among them).
      text += (line.rfind(" 25  0.10", 0) == 0       ? "  1" + line.substr(3)
               : line == "   0   1   0   0   0   0" ? "   0   1   0  -1   0   0"
                                                     : line) +
              "\n";
    in.close();
    std::ofstream("pbso4.pcr") << text;
    ASSERT_EQ(suite_testing::run_program(QVRUN_PROGRAM, {"pbso4"}, {.output = "qvrun.txt"}), 0);
  }
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "prf.cmd") << "FILE pbso4.prf 101\n";
  const Lumeo_Run run = lumeo({"prf.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_EQ(count(log, "> pbso4.prf read: 2919 points, 216 reflections\n"), 1) << log;

  // A profile cut inside its points ends the run.
  const std::string profile = suite_testing::read_file(dir / "pbso4.prf");
  std::ofstream(dir / "cut.prf") << profile.substr(0, profile.find("\n     11.0000") + 1);
  std::ofstream(dir / "cut.cmd") << "FILE cut.prf 101\n";
  const Lumeo_Run cut = lumeo({"cut.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.errors.find("ERROR in file cut.prf The file ends after 20 of 2919 points"), std::string::npos)
      << cut.errors;

  // The profile CIF of the same run: its points outside the excluded regions and its reflections.
  const std::string cif = suite_testing::read_file(dir / "PBSO4_prof.cif");
  const auto at = cif.find("_pd_proc_number_of_points");
  ASSERT_NE(at, std::string::npos);
  const int points = std::stoi(cif.substr(at + 25, 7));
  int reflections = 0;  // the lines of the reflection loop, up to its blank line
  std::istringstream loop(cif.substr(cif.find("\n", cif.find("_refln_d_spacing")) + 1));
  for (std::string line; std::getline(loop, line) && line.find_first_not_of(' ') != std::string::npos;) ++reflections;
  ASSERT_GT(reflections, 100);
  std::ofstream(dir / "cif.cmd") << "FILE PBSO4_prof.cif 105\n";
  const Lumeo_Run read_cif = lumeo({"cif.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(read_cif.status, 0) << read_cif.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "lumeo.log"),
                  "> PBSO4_prof.cif read: " + std::to_string(points) + " points, " +
                      std::to_string(reflections) + " reflections\n"),
            1)
      << suite_testing::read_file(dir / "lumeo.log");

  // The four curves of the profile are named in the style, marker and pen-width dialogs of each
  // curve in turn and in the log, as their reader names them, where each was named after the file:
  // the script waits for each dialog by its title.
  const std::string names[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
  std::string script = "timeout 30\nwait window 0\n";
  for (const auto& [command, scope, ok] : {std::tuple{310, "style", 8}, {309, "marker", 12}, {311, "pen width", 3}}) {
    const std::string chooser = "\"Select " + std::string(scope) + "\"";
    script += "command 0 " + std::to_string(command) + "\ncheck " + chooser + " 2\nbutton " + chooser + " 4\n";
    for (int i = 0; i < 4; ++i)
      script += "button \"  " + std::to_string(i + 1) + "- " + names[i] + "\" " + std::to_string(ok) + "\n";
  }
  std::ofstream(dir / "script.txt") << script << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  fs::remove(dir / "lumeo.log");
  const Lumeo_Run dialogs = lumeo({"pbso4.prf"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(dialogs.status, 0) << dialogs.errors;
  const std::string listing = suite_testing::read_file(dir / "lumeo.log");
  for (int i = 0; i < 4; ++i) {
    const std::string number = "  " + std::to_string(i + 1);
    // The style and the marker dialogs list every curve, 4 times each: the name right-aligned in 24
    // columns.
    const std::string column = std::string(24 - names[i].size(), ' ') + names[i];
    EXPECT_EQ(count(listing, "\n " + std::string(8, ' ') + number + " " + column), 8) << listing;
    // The pen width of the curve of each dialog.
    EXPECT_EQ(count(listing, "\n " + std::string(10, ' ') + number + names[i] + " 1\n"), 1) << listing;
  }
  EXPECT_EQ(count(listing, "pbso4.prf  "), 0) << listing;
}

// A single-crystal result file read from a command file, without the dialog of its plot type, is
// plotted as the settings say: against sin(theta)/lambda for mode 2, F2calc against F2obs without.
TEST(LumeoProgram, CommandFileReadsASingleCrystalProfileAsTheSettingsSay) {
  const fs::path dir = suite_testing::scratch_path();
  {
    std::ofstream prf(dir / "sx.prf");
    prf << "title\n Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv\n";
    char line[128];
    for (int i = 1; i <= 10; ++i) {
      std::snprintf(line, sizeof line, "%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d\n", 0.01 * i, 100.0 + 20 * i,
                    98.0 + 20 * i, 2.0, 0.5, 1, 0, i);
      prf << line;
    }
  }
  std::ofstream(dir / "sx.cmd") << "FILE sx.prf 101\nSAVE_AS_XY\n";
  const auto first_x = [&] {
    for (std::istringstream in(suite_testing::read_file(dir / "sx_prf.XY")); ;) {
      std::string line;
      if (!std::getline(in, line)) return -1.0;
      if (!line.starts_with("!")) return std::stod(line);
    }
  };
  fs::remove(dir / "lumeo.set");
  ASSERT_EQ(lumeo({"sx.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}).status, 0);
  EXPECT_DOUBLE_EQ(first_x(), 120.0) << "F2obs";
  std::ofstream(dir / "lumeo.set") << "[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]\n"
                                      "  2  1\n";
  ASSERT_EQ(lumeo({"sx.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}).status, 0);
  EXPECT_DOUBLE_EQ(first_x(), 0.01) << "sin(theta)/lambda";
}

TEST(LumeoProgram, CommandFileReadsJanaAndDebvinProfiles) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "jana.prf") << "2 0 0 1 3\n   1   0   0   1.   1   20.5000    0.0100\n 999\n"
                                     "1 10 9 3 20.0\n2 11 10 3 20.1\n3 12 11 3 20.2\n999.\n";
  std::ofstream(dir / "jana.cmd") << "FILE jana.prf 102\n";
  const Lumeo_Run run = lumeo({"jana.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string log = suite_testing::read_file(dir / "lumeo.log");
  EXPECT_EQ(count(log, "> jana.prf read: 3 points, 1 reflections\n"), 1) << log;

  // A DEBVIN profile: pattern 4 is its fourth curve, one value a point.
  std::ofstream(dir / "fit.gra") << "20.0 10 9 1\n20.1 11 10 1\n20.2 12 11 1\n20.3 13 12 1\n";
  std::ofstream(dir / "gra.cmd") << "FILE fit.gra 104\n";
  const Lumeo_Run gra = lumeo({"gra.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(gra.status, 0) << gra.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "lumeo.log"), "> fit.gra read: 4 points, 4 reflections\n"), 1);
}

// A result profile of one point is refused with its own message and then the reading failure's,
// but for a refinement profile, which may hold one point.
TEST(LumeoProgram, CommandFileRefusesAProfileOfOnePoint) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  const struct {
    const char* file;
    const char* format;
    const char* text;
    bool read;
  } cases[] = {
      {"one.pat", "103", "IGOR\nWAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n10 100 90 0 5\nEND\n", false},
      {"one.gra", "104", "10 100 90 5\n", false},
      {"one.prf", "101",
       "one\n  1      1     1.54060     1.54060     0.00000     0.00000     0.00000\n1 0 0\n"
       " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
       "     10.0000\t  100.00\t   90.00\t   10.00\t    5.00\n"
       "     10.0000                                          -50\t(  1  0  0)\t  0  1\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(dir / c.file) << c.text;
    std::ofstream(dir / "one.cmd") << "FILE " << c.file << " " << c.format << "\n";
    const Lumeo_Run run = lumeo({"one.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    const std::string refused = std::string("Lumeo message: ") + c.file + " ! Erroneous format: NPTS = 1 !\n" +
                                "Lumeo message: " + c.file + " Problem reading the data file: erroneous format ?\n";
    if (c.read) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors.find("NPTS = 1"), std::string::npos) << run.errors;
    } else {
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.errors.find(refused), std::string::npos) << run.errors;
    }
  }
}

// The space-group prompt says in a message box that a symbol cannot be set, and keeps the group
// it reported before: its report window (the second child window) is the same, showing the same.
TEST(LumeoProgram, TheSpaceGroupPromptRefusesASymbolItCannotSetAndKeepsItsReport) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 1005\ntype 1 \"P n m a\"\n"
                                       "grab window 2 " << (dir / "before.png").string() << "\n"
                                       "type 1 \"Q 9 9 9\"\nbutton \"Lumeo message:\" 1\n"
                                       "grab window 2 " << (dir / "after.png").string() << "\n"
                                       "type 1 \"\"\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const QImage before(QString::fromStdString((dir / "before.png").string()));
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(QImage(QString::fromStdString((dir / "after.png").string())), before);
}

// A text window closed by its close box while it waits for a line ends its questions, and the main
// window's commands are served again: the space-group prompt (1005) ends its loop, removes sg.out
// and leaves the report window open; the molecular-weight questions (1008) end. Both windows stayed,
// a group typed afterwards was still taken and Exit was not served.
TEST(LumeoProgram, ATextWindowClosedWhileItWaitsEndsItsQuestions) {
  const struct {
    const char* name;
    std::string steps;
    bool report;  // the space-group report window is grabbed once the prompt is closed
  } cases[] = {
      {"space groups", "command 0 1005\ntype 1 \"P n m a\"\nclose window 1\ngrab window 2 report.png\n", true},
      {"molecular weight", "command 0 1008\ntype 1 2\nclose window 1\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path();
    fs::remove(dir / "lumeo.set");
    fs::remove(dir / "report.png");
    std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                      << c.steps << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
    const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(fs::exists(dir / "sg.out"));
    if (c.report) {
      EXPECT_GT(QImage(QString::fromStdString((dir / "report.png").string())).height(), 100)
          << "the report window stays";
    }
  }
}

TEST(LumeoProgram, MainWindowByItsEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "scan.dat") << "10.0 0.02 10.04\n1 2 3\n";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_main.png\n"
                                       "command 0 101\n"
                                       "grab dialog \"      Format of the data file\" "
                                    << shots
                                    << "/lumeo_format.png\n"
                                       "check \"      Format of the data file\" 4\n"
                                       "button \"      Format of the data file\" 19\n"
                                       "file "
                                    << (dir / "scan.dat").string()
                                    << "\n"
                                       "command 0 1125\n"
                                       "command 0 129\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "button \"Save Lumeo settings:\" 1\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 2\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const QImage picture(QString::fromStdString(shots + "/lumeo_main.png"));
  EXPECT_GT(picture.width(), 300);
  EXPECT_GT(QImage(QString::fromStdString(shots + "/lumeo_format.png")).height(), 150) << "the format dialog was shown";
  const std::string settings = suite_testing::read_file(dir / "lumeo.set");
  EXPECT_NE(settings.find("help_files             = Y\n"), std::string::npos) << "Help Files toggled on, then saved";
}

// The folders the program's files go to. With QUARVEL only, the settings are read there and the log
// is written in the working folder; the working folder is the last directory until lumeo.dir names
// another, so that the exit after a plot of the command line writes lumeo.dir with it.
TEST(LumeoProgram, TheWorkingFolderHoldsTheLogWithoutLumeoAndIsTheLastDirectory) {
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir / "q");
  std::ofstream(dir / "q" / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  std::ofstream(dir / "job.cmd") << "WAVE\n";
  {
    suite_testing::in_scratch_dir here;
    const int status = suite_testing::run_program(
        LUMEO_PROGRAM, {"job.cmd"},
        {.unset = {"LUMEO"}, .set = {"QUARVEL=" + (dir / "q").string(), "HOME=" + dir.string()}});
    EXPECT_EQ(status, 0);
  }
  EXPECT_NE(suite_testing::read_file(dir / "lumeo.log").find("\n > WAVE\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "q" / "lumeo.log"));

  std::ofstream(dir / "a.xy") << "! WAVE = 1.5406\n20 100\n21 300\n22 200\n";
  std::ofstream(dir / "script.txt")
      << "timeout 30\nwait window 0\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  fs::remove(dir / "lumeo.dir");
  const Lumeo_Run run = lumeo({"a.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(suite_testing::read_file(dir / "lumeo.dir"), dir.string() + "/\na.xy\n   1\n");

  // Without LUMEO the QUARVEL folder gives the last directory and the settings at start, but the
  // program writes nothing there: no lumeo.dir at the exit, and the last plot in the working folder.
  fs::remove(dir / "lumeo.dir");
  fs::remove(dir / "lumeo.log");
  fs::remove(dir / "last.pgf");
  fs::create_directories(dir / "w");
  std::ofstream(dir / "q" / "lumeo.dir") << "  " << (dir / "w").string() << "\n";
  {
    suite_testing::in_scratch_dir here;
    const int status = suite_testing::run_program(
        LUMEO_PROGRAM, {"a.xy"},
        {.output = "output.txt",
         .unset = {"LUMEO"},
         .set = {"QUARVEL=" + (dir / "q").string(), "HOME=" + dir.string(),
                 "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
         .timeout_seconds = 60});
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(suite_testing::read_file(dir / "q" / "lumeo.dir"), "  " + (dir / "w").string() + "\n");
  EXPECT_FALSE(fs::exists(dir / "lumeo.dir"));
  EXPECT_FALSE(fs::exists(dir / "w" / "lumeo.dir"));
  EXPECT_NE(suite_testing::read_file(dir / "last.pgf"), "");
  EXPECT_FALSE(fs::exists(dir / "q" / "last.pgf"));
  EXPECT_NE(suite_testing::read_file(dir / "lumeo.log"), "") << "the settings of the QUARVEL folder turn the log on";
}

// Neither LUMEO nor QUARVEL set, as the README runs the example's command file: the fit runs and
// its output holds no message about the variables; the window opens after a notice of where the
// settings come from, and the command line's plot is shown.
TEST(LumeoProgram, WithoutItsVariablesACommandFileRunSaysNothingOfThem) {
  const fs::path dir = suite_testing::scratch_path();
  for (const char* f : {"doublet.cmd", "PBSO4.XRA"})
    fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / f, dir / f, fs::copy_options::overwrite_existing);
  const std::vector<std::string> unset = {"LUMEO", "QUARVEL", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  {
    suite_testing::in_scratch_dir here;
    const int status = suite_testing::run_program(
        LUMEO_PROGRAM, {"doublet.cmd"},
        {.output = "output.txt", .unset = unset, .set = {"HOME=" + dir.string()}, .errors_to_output = true});
    const std::string output = suite_testing::read_file(dir / "output.txt");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("LUMEO"), std::string::npos) << output;
    EXPECT_EQ(output.find("Lumeo message"), std::string::npos) << output;
    EXPECT_NE(suite_testing::read_file(dir / "PBSO4_PF.RST"), "");
  }
  std::ofstream(dir / "a.xy") << "! WAVE = 1.5406\n20 100\n21 300\n22 200\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait dialog \"Lumeo message:\"\nbutton \"Lumeo message:\" 1\n"
                                       "wait window 0\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  suite_testing::in_scratch_dir here;
  EXPECT_EQ(suite_testing::run_program(LUMEO_PROGRAM, {"a.xy"},
                                       {.unset = {"LUMEO", "QUARVEL"},
                                        .set = {"HOME=" + dir.string(),
                                                "GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()},
                                        .timeout_seconds = 60}),
            0);
}

// The rows of the picture that hold a pixel of the colour, top to bottom; -1 when none does.
std::pair<int, int> rows_of(const QImage& image, QRgb colour) {
  int top = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return {top, bottom};
}

TEST(LumeoProgram, APatternOnTheCommandLineIsDrawnInItsFrame) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  // A peak of 1000 over a background of 100, from 10 to 30 degrees.
  std::ofstream xy(dir / "peak.xy");
  xy << "! WAVE = 1.5406\n";
  for (int i = 0; i <= 200; ++i) {
    const double x = 10.0 + 0.1 * i;
    xy << x << " " << 100.0 + 900.0 * std::exp(-std::pow((x - 20.0) / 0.8, 2)) << "\n";
  }
  xy.close();
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_plot.png\n"
                                       "command 0 304\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_plot_sqrt.png\n"
                                       "command 0 303\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_plot_log.png\n"
                                       "command 0 302\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_plot_linear.png\n"
                                       "command 0 503\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_plot_q.png\n"
                                       "command 0 305\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_plot_yq2.png\n"
                                       "mouse 0 press 0.35 0.85\n"
                                       "mouse 0 move 0.45 0.5\n"
                                       "mouse 0 release 0.55 0.2\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_plot_zoom.png\n"
                                       "command 0 610\n"
                                       "wait window 1\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_centroid_marks.png\n"
                                       "grab window 1 "
                                    << shots
                                    << "/lumeo_centroid.png\n"
                                       "command 0 116\n"
                                       "wait window 2\n"
                                       "grab window 2 "
                                    << shots
                                    << "/lumeo_file_infos.png\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({"peak.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  // Ending with a pattern loaded keeps the plot in last.pgf under LUMEO.
  const std::string last = suite_testing::read_file(dir / "last.pgf");
  EXPECT_NE(last.find("\n#  NUMBER OF POINTS :        201\n"), std::string::npos) << last.substr(0, 2000);
  EXPECT_EQ(last.substr(last.size() - 14), "# END OF FILE\n");
  const QImage picture = QImage(QString::fromStdString(shots + "/lumeo_plot.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  // The curve (pattern 1: blue) spans the frame from its bottom side (the background, the Y
  // minimum) to its top side (the peak, the Y maximum): the rows of the black frame's sides.
  const auto [curve_top, curve_bottom] = rows_of(picture, qRgb(0, 0, 255));
  ASSERT_GE(curve_top, 0) << "the curve is drawn";
  // The frame's top and bottom sides: the rows that are black over a third of the picture.
  int frame_top = -1, frame_bottom = -1;
  for (int y = 0; y < picture.height(); ++y) {
    int black = 0;
    for (int x = 0; x < picture.width(); ++x) black += picture.pixel(x, y) == qRgb(0, 0, 0);
    if (black > picture.width() / 3) {
      if (frame_top < 0) frame_top = y;
      frame_bottom = y;
    }
  }
  ASSERT_GE(frame_top, 0) << "the frame is drawn";
  EXPECT_NEAR(curve_top, frame_top, 4);
  EXPECT_NEAR(curve_bottom, frame_bottom, 4);

  // Each Y scale redraws the curve inside the frame (its pen a pixel or two over the frame's top
  // side where the curve's maximum touches it), in a new shape, and the linear scale after the
  // others gives the first picture back: the values come back as they were.
  const auto image = [&](const char* name) {
    return QImage(QString::fromStdString(shots + "/" + name)).convertToFormat(QImage::Format_RGB32);
  };
  // In Q the peak moves; Y.X^2 then raises the high-Q side; a dragged box zooms on the peak.
  for (const char* name : {"lumeo_plot_sqrt.png", "lumeo_plot_log.png", "lumeo_plot_linear.png", "lumeo_plot_q.png",
                           "lumeo_plot_yq2.png", "lumeo_plot_zoom.png"}) {
    const QImage scaled = image(name);
    const auto [top, bottom] = rows_of(scaled, qRgb(0, 0, 255));
    EXPECT_GE(top, frame_top - 2) << name;
    EXPECT_LE(bottom, frame_bottom + 4) << name;
    EXPECT_GT(bottom, (frame_top + frame_bottom) / 2) << name;
    EXPECT_EQ(scaled == picture, std::string(name) == "lumeo_plot_linear.png") << name;
  }
  // The centroid of the zoomed peak marks it in green (the maximum) and red (background, centroid,
  // width) and lists it in a window of its own.
  const QImage marks = image("lumeo_centroid_marks.png");
  EXPECT_GE(rows_of(marks, qRgb(0, 255, 0)).first, 0) << "the maximum's mark";
  EXPECT_GE(rows_of(marks, qRgb(255, 0, 0)).first, 0) << "the centroid's marks";
  EXPECT_GE(rows_of(image("lumeo_centroid.png"), qRgb(255, 0, 0)).first, 0) << "the list's red heading";
  EXPECT_GT(image("lumeo_file_infos.png").width(), 100) << "the table of the loaded patterns";
}

// Files whose reader starts a fresh store of its own (a multicolumn table here) are plotted when
// named on the command line too, as when opened from the menu, instead of the empty start window.
TEST(LumeoProgram, AMulticolumnFileOnTheCommandLineIsPlotted) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "t.xyy") << "!X\tY1\tY2\n1\t10\t20\n2\t11\t21\n3\t12\t25\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ngrab window 0 " << shots
                                    << "/lumeo_xyy_command_line.png\ncommand 0 16385\nbutton \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({"t.xyy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const QImage picture =
      QImage(QString::fromStdString(shots + "/lumeo_xyy_command_line.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  // The frame (rows black over a third of the picture), which the start window does not have, and
  // the second column's curve in red.
  int frame_rows = 0;
  for (int y = 0; y < picture.height(); ++y) {
    int black = 0;
    for (int x = 0; x < picture.width(); ++x) black += picture.pixel(x, y) == qRgb(0, 0, 0);
    frame_rows += black > picture.width() / 3;
  }
  EXPECT_GE(frame_rows, 2) << "the frame is drawn";
  EXPECT_GE(rows_of(picture, qRgb(255, 0, 0)).first, 0) << "the second column's curve";
}

// A sequential refinement's summary named on the command line opens as the menu's command 919
// opens it: its curves offered, the one ticked plotted against the runs' external parameter.
TEST(LumeoProgram, ASequentialSummaryOnTheCommandLineIsPlotted) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  std::ofstream seq(dir / "series.seq");
  for (int run = 1; run <= 3; ++run)
    seq << "NEW_REFINEMENT       pb" << run << "\nNUMPAR     1\nN_PATT     1\nNPHASE     1\nPARVAL     " << run << "  "
        << 100 * run << ".0000        0\nGLOBAL_CHI_2       " << 2 + run << ".5\n"
        << "     1         R_Bragg(%):     4.9681553         3.8334282\n"
           "     1   Unit_Cell_Volume:     318.50275         0.0000000\n"
           "     1    Weight_Fraction:     100.00000         2.7501059\n"
           "     1Zero_pat1               0.0" << run << "         0.002\n";
  seq.close();
  const std::string picked = "\"SEQ file: series.seq\"";
  std::ofstream(dir / "script.txt") << "timeout 30\ncheck " << picked << " 1\nbutton " << picked << " 11\n"
                                    << "wait window 0\ngrab window 0 " << shots << "/lumeo_seq_command_line.png\n"
                                    << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({"series.seq"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const QImage picture =
      QImage(QString::fromStdString(shots + "/lumeo_seq_command_line.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  int frame_rows = 0;
  for (int y = 0; y < picture.height(); ++y) {
    int black = 0;
    for (int x = 0; x < picture.width(); ++x) black += picture.pixel(x, y) == qRgb(0, 0, 0);
    frame_rows += black > picture.width() / 3;
  }
  EXPECT_GE(frame_rows, 2) << "the frame is drawn";
  // The three points of the chi-square, the first curve, highest at the last run.
  const auto [top, bottom] = rows_of(picture, qRgb(0, 0, 255));
  EXPECT_GE(top, 0) << "the points of the curve";
  EXPECT_GT(bottom - top, picture.height() / 4) << "three points apart";
}

// The plot kept when the program ends is the plot shown: on the square-root scale its Y legend
// says so over the square roots of the points, and in reverse order the patterns go last to first,
// each under its own number, with no line of its format.
TEST(LumeoProgram, ThePlotKeptAtTheEndIsThePlotShown) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "t.xyy") << "!X\tY1\tY2\tY3\n1\t16\t20\t30\n2\t25\t21\t31\n3\t36\t25\t32\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 304\ncommand 0 211\ncommand 0 16385\n"
                                       "button \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({"t.xyy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string last = suite_testing::read_file(dir / "last.pgf");
  EXPECT_NE(last.find("\n# Y SCALE:         SQRT\n"), std::string::npos) << last;
  const auto legend = last.find("\n# Y LEGEND TEXT   : SQRT[");
  ASSERT_NE(legend, std::string::npos) << last;
  EXPECT_EQ(last[last.find('\n', legend + 1) - 1], ']');
  std::vector<int> numbers;
  for (auto at = last.find("# >>>>>>>> PATTERN #: "); at != std::string::npos;
       at = last.find("# >>>>>>>> PATTERN #: ", at + 1))
    numbers.push_back(std::stoi(last.substr(at + 22, 6)));
  EXPECT_EQ(numbers, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(last.find("FORMAT"), std::string::npos);
  const auto data = last.rfind("#   DATA: X Y");
  ASSERT_NE(data, std::string::npos);
  std::istringstream points(last.substr(last.find('\n', data) + 1));
  for (const double y : {4.0, 5.0, 6.0}) {
    double x = 0.0, read = 0.0;
    points >> x >> read;
    EXPECT_NEAR(read, y, 1.0e-5) << "the last pattern written is the first, square-rooted";
  }
}

// The plot file kept at the end names the title that the data file gave the plot, when no main
// legend was given.
TEST(LumeoProgram, ThePlotKeptAtTheEndCarriesTheTitleOfTheFile) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  std::string points;
  for (int i = 1; i <= 21; ++i) points += std::to_string(100 + i) + " ";
  std::ofstream(dir / "i0l.dat") << "10.0 1.0 30.0 My sample\n" << points << "\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({"i0l.dat", "2"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string last = suite_testing::read_file(dir / "last.pgf");
  EXPECT_NE(last.find("\n# MAIN LEGEND TEXT: My sample\n"), std::string::npos) << last;
}

// The plot file kept at the end holds the font of the (hkl) indices, which the settings gave, among
// its eight font lines; the plot read back from it keeps that font for the plot file kept next.
TEST(LumeoProgram, ThePlotKeptAtTheEndKeepsTheFontOfTheIndices) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string hkl = "DejaVu Sans Mono          13          T          F          F          T";
  std::ofstream(dir / "lumeo.set") << "[TEXT FONTS]    Typeface               point\n main title   :\n X legend     :\n"
                                      " Y legend     :\n X graduations:\n Y graduations:\n file name    :\n"
                                      " (hkl) indices:  " << hkl << "\n dialog boxes :\n";
  std::ofstream(dir / "scan.xy") << "10.0 100\n20.0 300\n30.0 200\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  for (const char* plotted : {"scan.xy", "kept.pgf"}) {
    SCOPED_TRACE(plotted);
    const Lumeo_Run run = lumeo({plotted}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string last = suite_testing::read_file(dir / "last.pgf");
    EXPECT_NE(last.find("\n# Y GRADUATIONS:  "), std::string::npos) << last;
    EXPECT_NE(last.find("\n# (hkl) INDICES:  " + hkl + "\n#  DIALOG BOXES:  "), std::string::npos) << last;
    EXPECT_NE(last.find("\n     10.0000000    100.0000000\n"), std::string::npos) << last;
    fs::remove(dir / "lumeo.set");
    fs::copy_file(dir / "last.pgf", dir / "kept.pgf", fs::copy_options::overwrite_existing);
  }
}

// A multicolumn file opened from the menu asks at once which of its columns to plot, and the
// selection of the files plotted then speaks of columns.
TEST(LumeoProgram, AMulticolumnFileOpenedFromTheMenuAsksForItsColumns) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "m5.dat") << "1 10 20 30 40\n2 11 21 31 41\n3 12 22 32 42\n";
  const std::string format = "\"      Format of the data file\"", columns = "\"Select columns to plot -\"";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 101\nwait dialog " << format
                                    << "\ncheck " << format << " 3\nbutton " << format << " 19\nfile m5.dat\n"
                                    << "wait dialog " << columns << "\nbutton " << columns << " 9\n"
                                    << "command 0 113\nwait dialog " << columns << "\nbutton " << columns << " 6\n"
                                    << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
}

// A second pattern opened from the menu beside the one of the command line is plotted with it, and
// the per-pattern commands then ask whether their value is for all the plotted patterns.
TEST(LumeoProgram, ThePerPatternCommandsAskTheirScopeForTwoPlottedPatterns) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  for (const char* name : {"a.xy", "b.xy"}) std::ofstream(dir / name) << "10 100\n11 200\n12 150\n";
  const std::string format = "\"      Format of the data file\"", scope = "\"Select offset value\"";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 101\ncheck " << format << " 3\nbutton "
                                    << format << " 19\nfile " << (dir / "b.xy").string() << "\ncommand 0 205\n"
                                    << "grab dialog " << scope << " " << (dir / "scope.png").string() << "\nbutton "
                                    << scope << " 5\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({"a.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(QImage(QString::fromStdString((dir / "scope.png").string())).isNull());
}

// The Y values of the data lines of a plot graphic file, pattern after pattern.
std::vector<double> plotted_y(const std::string& plot) {
  std::istringstream lines(plot);
  std::vector<double> values;
  for (std::string line; std::getline(lines, line);) {
    double x = 0.0, y = 0.0;
    if (!line.empty() && line[0] != '#' && std::istringstream(line) >> x >> y) values.push_back(y);
  }
  return values;
}

// The Y scale of the settings puts the first pattern read on it, from the command line or from
// the menu, and a pattern opened beside it joins it there: the plot kept at the end holds the
// scaled values of both.
TEST(LumeoProgram, TheFirstPatternTakesTheYScaleOfTheSettings) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "a.xy") << "10 100\n11 200\n12 150\n";
  std::ofstream(dir / "b.xy") << "10 400\n11 900\n12 25\n";
  const std::string format = "\"      Format of the data file\"";
  const auto open = [&](const char* name) {
    return "command 0 101\ncheck " + format + " 3\nbutton " + format + " 19\nfile " + (dir / name).string() + "\n";
  };
  struct Case {
    const char* scale;
    std::vector<std::string> arguments;
    std::string opened;
    const char* written;
    double (*value)(double);
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {"log", {"a.xy"}, open("b.xy"), "LOG", [](double y) { return std::log(y); }, {100, 200, 150, 400, 900, 25}},
      {"sqrt", {}, open("a.xy") + open("b.xy"), "SQRT", [](double y) { return std::sqrt(y); },
       {100, 200, 150, 400, 900, 25}},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n y_scale = " << c.scale << "\n";
    fs::remove(dir / "last.pgf");
    std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                      << c.opened << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
    const Lumeo_Run run = lumeo(c.arguments, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
    ASSERT_EQ(run.status, 0) << c.scale << run.errors;
    const std::string last = suite_testing::read_file(dir / "last.pgf");
    EXPECT_NE(last.find(std::string("\n# Y SCALE:         ") + c.written + "\n"), std::string::npos) << last;
    const std::vector<double> read = plotted_y(last);
    ASSERT_EQ(read.size(), c.values.size()) << last;
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], c.value(c.values[i]), 1e-4) << c.scale << i;
  }
}

// A variable-time-step file opened from the menu asks whether its counts are to be normalised to
// the mean counting time: normalised, they are mean time x count / time; raw, they are kept;
// cancelled, no pattern is read (and no plot is kept at the end).
TEST(LumeoProgram, AVariableTimeStepFileAsksWhetherToNormaliseItsCounts) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  //                                                  t         I     t         I     t         I
  std::ofstream(dir / "v.dat") << "1\n2\n3\n4\n1 0.5 2\n     1        10     2        10     3        10\n";
  const std::string format = "\"      Format of the data file\"", asked = "\"INSTRM = 11 data file:\"";
  struct Case {
    const char* what;
    std::string answer;
    std::vector<double> counts;
  };
  const std::vector<Case> cases = {
      {"normalised", "button " + asked + " 3\n", {20.0, 10.0, 20.0 / 3.0}},
      {"raw", "check " + asked + " 2\nbutton " + asked + " 3\n", {10.0, 10.0, 10.0}},
      {"cancelled", "button " + asked + " 4\n", {}},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "last.pgf");
    std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 101\ncheck " << format
                                      << " 12\nbutton " << format << " 19\nfile " << (dir / "v.dat").string()
                                      << "\nwait dialog " << asked << "\n"
                                      << c.answer << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
    const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
    ASSERT_EQ(run.status, 0) << c.what << run.errors;
    const std::vector<double> read = plotted_y(suite_testing::read_file(dir / "last.pgf"));
    ASSERT_EQ(read.size(), c.counts.size()) << c.what;
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], c.counts[i], 1e-3) << c.what << i;
  }
}

}  // namespace

namespace {

// A command file's POSTSCRIPT keyword exports the plot of the file read as a page that
// Ghostscript renders, named after the data file.
TEST(LumeoProgram, CommandFileExportsThePlotAsPostScript) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "a.xy") << "10.00 100\n10.02 121\n10.04 144\n10.06 90\n";
  std::ofstream(dir / "ps.cmd") << "FILE a.xy 1\nPOSTSCRIPT\n";
  const Lumeo_Run run = lumeo({"ps.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string page = suite_testing::read_file(dir / "a.EPS");
  EXPECT_EQ(page.substr(0, 15), "%!PS-Adobe-1.0\n") << run.errors;
  EXPECT_NE(page.find("\n%%landscape orientation\n"), std::string::npos);
  EXPECT_NE(page.find(" lineto\n"), std::string::npos) << "the curve is drawn";
  const int rendered = suite_testing::run_program(
      "gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", (dir / "a.EPS").string()},
      {.output = (dir / "gs.txt").string(), .timeout_seconds = 60});
  EXPECT_EQ(rendered, 0) << suite_testing::read_file(dir / "gs.txt");
}

}  // namespace

namespace {

// The project's PbSO4 pattern read, given its wavelength, converted from 2theta to d and saved:
// every saved point is lambda / (2 sin theta) of the point read, and the file says d. Without a
// wavelength the conversion cannot be made: the run fails and saves nothing.
TEST(LumeoProgram, CommandFileConvertsThePbso4PatternToDSpacings) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(LUMEO_EXAMPLES) / "pbso4" / "PBSO4.XRA", dir / "PBSO4.XRA",
                fs::copy_options::overwrite_existing);
  const std::vector<std::string> no_display = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  const auto points = [&] {
    std::vector<std::pair<double, double>> xy;
    std::ifstream in(dir / "PBSO4_XRA.XY");
    double x = 0, y = 0;
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '!' && std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2) xy.emplace_back(x, y);
    return xy;
  };
  std::ofstream(dir / "tt.cmd") << "FILE PBSO4.XRA 11\nSAVE_AS_XY\n";
  ASSERT_EQ(lumeo({"tt.cmd"}, {}, no_display).status, 0);
  const auto two_theta = points();
  ASSERT_GT(two_theta.size(), 2000u);

  std::ofstream(dir / "d.cmd") << "FILE PBSO4.XRA 11\nWAVE 1.909\nTRANSF_2THETA_TO_D\nSAVE_AS_XY\n";
  const Lumeo_Run run = lumeo({"d.cmd"}, {}, no_display);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto d = points();
  ASSERT_EQ(d.size(), two_theta.size());
  for (std::size_t i = 0; i < d.size(); i += 97) {
    const double theta = two_theta[i].first * std::acos(-1.0) / 360.0;
    EXPECT_NEAR(d[i].first, 1.909 / (2.0 * std::sin(theta)), 1e-4) << i;
    EXPECT_EQ(d[i].second, two_theta[i].second) << i;
  }
  const std::string saved = suite_testing::read_file(dir / "PBSO4_XRA.XY");
  EXPECT_NE(saved.find("! X_data : d ("), std::string::npos);
  // The header names the wavelength the data were converted with, so that the file read back
  // converts to the same 2theta.
  EXPECT_NE(saved.find("\n! WAVE (A):      1.90900     0.00000     0.50000\n"), std::string::npos) << saved;
  std::ofstream(dir / "back.cmd") << "FILE PBSO4_XRA.XY 1\nTRANSF_D_2THETA\nSAVE_AS_XY\n";
  ASSERT_EQ(lumeo({"back.cmd"}, {}, no_display).status, 0);
  std::vector<std::pair<double, double>> back;
  {
    std::ifstream in(dir / "PBSO4_XRA_XY.XY");
    double x = 0, y = 0;
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '!' && std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2) back.emplace_back(x, y);
  }
  // The d values are written with 4 decimals: at high angle some coincide and are read once.
  ASSERT_GT(back.size(), 5000u);
  EXPECT_NEAR(back.front().first, two_theta.front().first, 0.03);
  EXPECT_NEAR(back.back().first, two_theta.back().first, 0.03);
  EXPECT_EQ(back.back().second, two_theta.back().second);

  fs::remove(dir / "PBSO4_XRA.XY");
  std::ofstream(dir / "nowave.cmd") << "FILE PBSO4.XRA 11\nTRANSF_2THETA_TO_D\nSAVE_AS_XY\n";
  const Lumeo_Run failed = lumeo({"nowave.cmd"}, {}, no_display);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.errors.find("TRANSF_2THETA_TO_D: no wavelength"), std::string::npos) << failed.errors;
  EXPECT_FALSE(fs::exists(dir / "PBSO4_XRA.XY"));
}

// The X-space, shift and offset keywords of a command file change the data that is then saved.
TEST(LumeoProgram, CommandFileConvertsShiftsAndOffsetsThePattern) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "a.xy") << "! WAVE = 1.5406\n20.00 100\n30.00 200\n";
  // Without a wavelength: the spaces that need none are still converted into one another.
  std::ofstream(dir / "b.xy") << "4.00 100\n5.00 200\n";
  struct Case {
    std::string file, lines;
    double x1, y1;  // the first point saved
  };
  const double pi = std::acos(-1.0);
  const double d20 = 1.5406 / (2.0 * std::sin(10.0 * pi / 180.0));
  const std::vector<Case> cases = {
      {"a", "TRANSF_2THETA_TO_D\n", d20, 100.0},
      {"a", "OFFSET_X 0.5\nOFFSET_Y -10\n", 20.5, 90.0},
      {"a", "TRANSF_2THETA_D\nTRANSF_D_2THETA\n", 20.0, 100.0},
      {"b", "TRANSF_D_TO_Q\n", 2.0 * pi / 4.0, 100.0},
      {"b", "TRANSF_Q_D\n", 2.0 * pi / 4.0, 100.0},
      {"b", "TRANSF_STL_TO_Q\n", 4.0 * pi * 4.0, 100.0},
      {"b", "TRANSF_D_TO_Q\nTRANSF_Q_TO_D\n", 4.0, 100.0},
      {"b", "TRANSF_D_TO_S\n", 1.0 / 4.0, 100.0},
      {"b", "TRANSF_D_STL\n", 1.0 / 8.0, 100.0},
      {"b", "TRANSF_STL_TO_D\n", 1.0 / 8.0, 100.0},
      {"b", "TRANSF_Q_TO_S\n", 4.0 / (2.0 * pi), 100.0},
      {"b", "TRANSF_S_TO_STL\n", 2.0, 100.0},
  };
  for (const auto& c : cases) {
    fs::remove(dir / (c.file + "_xy.XY"));
    std::ofstream(dir / "t.cmd") << "FILE " << c.file << ".xy 1\n" << c.lines << "SAVE_AS_XY\n";
    const Lumeo_Run run = lumeo({"t.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(run.status, 0) << c.lines << run.errors;
    std::ifstream in(dir / (c.file + "_xy.XY"));
    std::string line;
    double x = 0, y = 0;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '!' && std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2) break;
    EXPECT_NEAR(x, c.x1, 1e-3) << c.lines << suite_testing::read_file(dir / (c.file + "_xy.XY"));
    EXPECT_NEAR(y, c.y1, 1e-3) << c.lines;
    EXPECT_EQ(run.errors.find("not available"), std::string::npos) << c.lines << run.errors;
  }
}

}  // namespace

namespace {

// A plot graphic file, as the calculator writes it, read by a command file and exported.
TEST(LumeoProgram, CommandFileReadsAPlotFileAndExportsIt) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "f0.pgf") << "# .PGF (Lumeo Graphics file) created by TABULON:\n#\n"
                                   "# MAIN LEGEND TEXT: X ray scattering factor for Fe\n"
                                   "# X LEGEND TEXT   : sin(Theta)/lambda (A-1)\n# Y LEGEND TEXT   : f0\n"
                                   "#   XMIN XMAX     :    0.00   1.10\n"
                                   "#   YMIN YMAX     :        5.00000        26.00000\n"
                                   "# NUMBER OF PATTERNS: 1\n#------\n# >>>>>>>> PATTERN #: 1\n"
                                   "#             TITLE : Fe\n#  NUMBER OF POINTS :        3\n"
                                   "#            MARKER : 4\n#              SIZE : 1.5\n#             STYLE : 1\n"
                                   "#   DATA: X Y COMM\n  0.000000       26.00000   Fe\n  0.500000       14.00000   Fe\n"
                                   "  1.000000        5.00000   Fe\n# END OF FILE\n";
  std::ofstream(dir / "pgf.cmd") << "FILE f0.pgf -1\nEPS\n";
  const Lumeo_Run run = lumeo({"pgf.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string page = suite_testing::read_file(dir / "f0.EPS");
  EXPECT_NE(page.find(" lineto\n"), std::string::npos) << run.errors;
  EXPECT_NE(page.find("arc stroke\n"), std::string::npos) << "the circle markers of the file's style";

  std::ofstream(dir / "cut.pgf") << "# NUMBER OF PATTERNS: 1\n# PATTERN #: 1\n#  NUMBER OF POINTS : 3\n"
                                    "#   DATA: X Y\n 0 1\n";
  std::ofstream(dir / "cut.cmd") << "FILE cut.pgf -1\n";
  const Lumeo_Run cut = lumeo({"cut.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.errors.find("Missing data points: 1 of 3 read"), std::string::npos) << cut.errors;
}

}  // namespace

namespace {

// The File menu's writers and the points picked on the plot, through the window's event script:
// an XY file in the range asked, an XYY file of the pattern shown, and two points picked on the
// peak saved as a .PIC file with their d spacings.
TEST(LumeoProgram, MenuWritersAndPickedPointsByTheEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  {
    std::ofstream xy(dir / "peak.xy");
    xy << "! WAVE = 1.5406\n";
    for (int i = 0; i <= 200; ++i) {
      const double x = 10.0 + 0.1 * i;
      xy << x << " " << 100.0 + 900.0 * std::exp(-std::pow((x - 20.0) / 0.8, 2)) << "\n";
    }
  }
  const std::string xy_dialog = "\"Save data as XY file in a selected X range:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 121\n"
                                       "text " << xy_dialog << " 2 15\n"
                                       "text " << xy_dialog << " 4 25\n"
                                       "button " << xy_dialog << " 7\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "command 0 120\n"
                                       "button \"Select Y columns to save:\" 4\n"
                                       "file " << (dir / "peak_table.XYY").string() << "\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "command 0 408\n"
                                       "mouse 0 click 0.45 0.5\n"
                                       "mouse 0 click 0.55 0.4\n"
                                       "mouse 0 click 0.5 0.5 right\n"
                                       "command 0 409\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "file " << (dir / "points").string() << "\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({"peak.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string xy = suite_testing::read_file(dir / "peak_xy.XY");
  EXPECT_EQ(count(xy, "\n    1") + count(xy, "\n    2"), 101) << "the points from 15 to 25\n" << xy;
  EXPECT_NE(xy.find("\n    20.0000     1000.00000\n"), std::string::npos) << xy;
  const std::string table = suite_testing::read_file(dir / "peak_table.XYY");
  EXPECT_EQ(table.substr(0, 27), "! XYY file created by Lumeo");
  EXPECT_EQ(count(table, "\t"), 202) << "a title and a value cell per point";

  std::ifstream pic(dir / "points.PIC");
  std::vector<std::string> lines;
  for (std::string line; std::getline(pic, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u) << run.errors;
  EXPECT_EQ(lines[1], "# Wave (A):      1.54060     0.00000     0.50000");
  // The header with the Angstrom sign in UTF-8, then its rule.
  EXPECT_EQ(lines[3].substr(0, 31), "#     2Theta(deg.)        d(Å)");
  EXPECT_EQ(lines[4], "#" + std::string(80, '-'));
  for (const std::string& line : {lines[5], lines[6]}) {
    // n, 2theta, d, Q, sin(theta)/lambda, intensity: d from Bragg's law.
    std::istringstream values(line);
    double n = 0, two_theta = 0, d = 0, q = 0, stl = 0, intensity = 0;
    ASSERT_TRUE(values >> n >> two_theta >> d >> q >> stl >> intensity) << line;
    EXPECT_GT(two_theta, 10.0);
    EXPECT_LT(two_theta, 30.0);
    EXPECT_NEAR(d, 1.5406 / (2.0 * std::sin(two_theta * M_PI / 360.0)), 1.0e-4) << line;
    EXPECT_NEAR(q, 2.0 * M_PI / d, 1.0e-3) << line;
  }
}

}  // namespace

namespace {

// Files the menus write, each driven by the event script on a pattern of known wavelength: the
// HPGL copy of the plot writes the legend of its curve (the file's name, as the screen does), the
// pattern at a new wavelength heads its .NWL file with the wavelengths and the Angstrom sign in
// UTF-8.
TEST(LumeoProgram, FilesWrittenFromTheMenusHoldTheirTexts) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "scan.xy") << "! WAVE = 1.5406\n10.0 100\n20.0 300\n30.0 200\n";
  const struct {
    const char* written;
    std::string script;
    std::vector<std::string> lines;  // lines the file holds
  } cases[] = {
      {"plot.HGL",
       "command 0 133\nbutton \"      Orientation\" 3\nfile " + (dir / "plot.HGL").string() +
           "\nbutton \"Lumeo message:\" 1\nbutton \"Lumeo\" 3\n",
       {" LB 2 Theta (deg.)\x03;", " LB scan.xy\x03;"}},
      {"scan.NWL",
       "command 0 512\ntext \" Enter new wavelength (\u00c5):\" 2 0.7093\nbutton \" Enter new wavelength (\u00c5):\" 3\n"
       "button \"Lumeo message:\" 1\n",
       {"! Old wavelength:    1.54060 Å", "! New wavelength:    0.70930 Å"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    fs::remove(dir / c.written);
    std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n" << c.script
                                      << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
    const Lumeo_Run run = lumeo({"scan.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string file = suite_testing::read_file(dir / c.written);
    for (const std::string& line : c.lines)
      EXPECT_NE(file.find("\n" + line + "\n"), std::string::npos) << line << "\n" << file;
  }
}

// The settings saved are those read at the next start: styles of the patterns and of the profile
// plots, with no word about the sections the file has not (a box would hold the script), the
// options though no blank line ends them, and the resolution file, a path of folders with a blank
// in one, after IRESO and five blanks; saved again, the file is the same, line for line.
TEST(LumeoProgram, TheSettingsSavedAreReadBackAtTheNextStart) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "scan.xy") << "! WAVE = 1.5406\n10.0 100\n20.0 300\n30.0 200\n";
  fs::create_directories(dir / "my irf");
  const std::string irf = (dir / "my irf" / "resolution.irf").string();
  std::ofstream(irf) << "! resolution\n";
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n\n[PATTERNS PLOT OPTIONS]\n! n color\n"
                                      "  1 RGB( 12, 34, 56)   7   2.5   0   2\n\n[PRF PLOT OPTIONS]\n! n color\n"
                                      "  1 RGB(200,  0, 10)   5   3.0   0   1\n  2 RGB(  0,  0,  0)   1   0.0   1   1\n"
                                      "  3 RGB(  0,  0,255)   1   0.0   1   1\n  4 RGB(  0,128,  0)   8   2.5   0   2\n\n"
                                      "[MY IRF FILE (IRESO  IRF file name)]\n 1  " << irf << "\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 129\nbutton \"Lumeo message:\" 1\n"
                                       "button \"Save Lumeo settings:\" 1\ncommand 0 16385\nbutton \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  std::string saved;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    const Lumeo_Run run = lumeo({"scan.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string written = suite_testing::read_file(dir / "lumeo.set");
    EXPECT_NE(written.find("\n  1 RGB( 12, 34, 56)        7       2.5       0           2\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find("\n  1 RGB(200,  0, 10)        5       3.0       0           1\n"), std::string::npos);
    EXPECT_NE(written.find("\n  4 RGB(  0,128,  0)        8       2.5       0           2\n"), std::string::npos);
    EXPECT_NE(written.find("\ndata_cps                = N\n[SCREEN RESOLUTION]\n"), std::string::npos)
        << "the option lines run into the next section";
    EXPECT_NE(written.find("\n[MY IRF FILE (IRESO  IRF file name)]\n  1     " + irf + "\n\n\n"), std::string::npos)
        << written;
    if (start == 2) { EXPECT_EQ(written, saved); }
    saved = written;
  }
}

// The fonts saved keep the legends turned by their angles: a start on the settings file written by
// the first run draws the same plot, its Y legend running up the Y axis (its red text taller than
// wide) as the defaults draw it.
TEST(LumeoProgram, TheFontsSavedDrawTheLegendsTurnedAsBefore) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "scan.xy") << "! WAVE = 1.5406\n10.0 100\n20.0 300\n30.0 200\n";
  std::ofstream(dir / "lumeo.set") << "[TEXT COLORS]\n  main title:      RGB(  0,  0,  0)\n"
                                      "  X legend:        RGB(  0,  0,  0)\n  Y legend:        RGB(255,  0,  0)\n";
  std::vector<QImage> pictures;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
    const std::string shot = shots + "/lumeo_saved_fonts" + std::to_string(start) + ".png";
    std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ngrab window 0 " << shot
                                      << "\ncommand 0 129\nbutton \"Lumeo message:\" 1\n"
                                         "button \"Save Lumeo settings:\" 1\ncommand 0 16385\n"
                                         "button \"Lumeo message:\" 1\nwait exit\n";
    const Lumeo_Run run = lumeo({"scan.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_NE(suite_testing::read_file(dir / "lumeo.set").find("\n[TEXT FONTS]"), std::string::npos);
    pictures.push_back(QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32));
    const QImage& picture = pictures.back();
    ASSERT_FALSE(picture.isNull());
    // Left of the frame, below the toolbar.
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = picture.height() / 8; y < picture.height() * 7 / 8; ++y)
      for (int x = 0; x < picture.width() / 6; ++x) {
        const QRgb p = picture.pixel(x, y);
        if (qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90)
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    ASSERT_GE(right, 0) << "the Y legend is drawn";
    EXPECT_GT(bottom - top, 3 * (right - left)) << "the Y legend runs up";
  }
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the second start draws the plot of the first";
}

}  // namespace

namespace {

// The legend, reflection-text and microstructural-plot dialogs and the X-space transformation
// through the program's menus: the legend typed, a centred title refused when turned (the script
// answers its warning), the d spacings of a reflections file chosen, a microstructure file opened
// as a Williamson-Hall plot (its reader says it is not available), and the pattern converted from 2theta to Q by the
// calculations behind the shell's dialog, as the plot kept at the end shows.
TEST(LumeoProgram, LegendsAndTheXSpaceTransformationByTheEventScript) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "scan.xy") << "! WAVE = 1.5406\n10.0 100\n20.0 300\n30.0 200\n";
  std::ofstream(dir / "refl.txt") << "12.5 (1 0 0)\n25.0 (2 0 0)\n";
  std::ofstream(dir / "sample.mic") << "\n";
  const std::string legends = "\"Enter plot legend:\"", positions = "\"Enter positions and rotation values:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 805\n"
                                       "text " << legends << " 6 \"Lead sulfate\"\n"
                                       "grab dialog " << legends << " " << shots << "/lumeo_legends_typed.png\n"
                                       "button " << legends << " 7\n"
                                       "command 0 821\n"
                                       "text " << positions << " 13 -0.5\n"
                                       "text " << positions << " 15 90\n"
                                       "button " << positions << " 20\n"
                                       "button \"Lumeo WARNING !\" 1\n"
                                       "command 0 800\n"
                                       "file refl.txt\n"
                                       "command 0 801\n"
                                       "grab dialog \"- Reflexion text -\" " << shots << "/lumeo_reflexion_text.png\n"
                                       "check \"- Reflexion text -\" 2\n"
                                       "button \"- Reflexion text -\" 3\n"
                                       "command 0 129\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "button \"Save Lumeo settings:\" 1\n"
                                       "command 0 105\n"
                                       "file sample.mic\n"
                                       "button \"- Select microstructural plot -\" 3\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "command 0 507\n"
                                       "button \"X space transformation\" 13\n"
                                       "grab window 0 " << shots << "/lumeo_plot_in_q.png\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({"scan.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  // The d spacings of the reflections ticked (a 2theta pattern of known wavelength), then saved.
  const std::string settings = suite_testing::read_file(dir / "lumeo.set");
  EXPECT_NE(settings.find("peak_search_write_d    = Y\n"), std::string::npos) << settings;
  const std::string last = suite_testing::read_file(dir / "last.pgf");
  EXPECT_NE(last.find("# MAIN LEGEND TEXT: Lead sulfate\n"), std::string::npos) << last;
  EXPECT_NE(last.find("# X LEGEND TEXT   : Q (Å-1)\n"), std::string::npos) << last;
  const auto data = last.find("#   DATA: X Y");
  ASSERT_NE(data, std::string::npos) << last;
  std::istringstream points(last.substr(last.find('\n', data) + 1));
  for (const double two_theta : {10.0, 20.0, 30.0}) {
    std::string line;
    std::getline(points, line);
    EXPECT_NEAR(std::stod(line), 4.0 * std::numbers::pi * std::sin(two_theta * std::numbers::pi / 360.0) / 1.5406,
                1.0e-5)
        << line;
  }
}

}  // namespace

namespace {

// A refinement profile on the command line: clicks over its reflection marks list them in the
// reflections' window and highlight them on the plot.
TEST(LumeoProgram, ClicksOnTheReflectionMarksOfAProfileListThem) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  // One phase, a reflection every 0.05 degrees from 10 to 30: any click on the row of marks is on one.
  const int points = 201, reflections = 401;
  std::ostringstream prf;
  char line[160];
  prf << "Dense ticks CELL: 1 2 3 90 90 90 SPGR: P 1\n";
  std::snprintf(line, sizeof line, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, points, 1.5406, 1.5406, 0.0, 0.0,
                0.0, 0);
  prf << line;
  std::snprintf(line, sizeof line, "%6d     0%6d\n", reflections, 0);
  prf << line << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < points; ++i) {
    const double x = 10.0 + 0.1 * i, y = 100.0 + 900.0 * std::exp(-std::pow((x - 20.0) / 0.8, 2));
    std::snprintf(line, sizeof line, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", x, y, y - 5.0, 5.0, 100.0);
    prf << line;
  }
  for (int k = 0; k < reflections; ++k) {
    std::snprintf(line, sizeof line, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n",
                  10.0 + 0.05 * k, -50, k % 7, k % 5, k % 3, 0, 2);
    prf << line;
  }
  std::ofstream(dir / "dense.prf") << prf.str();
  std::ostringstream script;
  script << "timeout 30\nwait window 0\ngrab window 0 " << shots << "/lumeo_prf_plot.png\n";
  // A column of clicks from the frame's bottom up, over the marks below the curves.
  for (int k = 0; k < 14; ++k) script << "mouse 0 click 0.31 " << 0.1 + 0.02 * k << "\n";
  script << "wait window 1\ngrab window 0 " << shots << "/lumeo_prf_pick.png\n"
         << "grab window 1 " << shots << "/lumeo_prf_list.png\n"
         // The Rietveld plot options' list of the reflections and the positions list are open to a profile.
         << "command 0 701\nwait window 2\ngrab window 2 " << shots << "/lumeo_prf_bragg.png\n"
         << "command 0 802\nbutton \"Lumeo message:\" 1\n"
         << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  std::ofstream(dir / "script.txt") << script.str();
  const Lumeo_Run run = lumeo({"dense.prf"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto image = [&](const char* name) {
    return QImage(QString::fromStdString(shots + "/" + name)).convertToFormat(QImage::Format_RGB32);
  };
  const QImage before = image("lumeo_prf_plot.png"), after = image("lumeo_prf_pick.png");
  ASSERT_FALSE(before.isNull());
  ASSERT_EQ(before.size(), after.size());
  // The marks picked change colour; nothing else of the plot changes.
  int changed = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_GT(changed, 0) << "the marks picked are highlighted";
  EXPECT_LT(changed, before.width() * before.height() / 100);
  const QImage list = image("lumeo_prf_list.png");
  ASSERT_FALSE(list.isNull()) << "the reflections' window is open";
  int ink = 0;
  for (int y = 0; y < list.height(); ++y)
    for (int x = 0; x < list.width(); ++x) ink += qGray(list.pixel(x, y)) < 128;
  EXPECT_GT(ink, 50) << "it holds the lines listed";
  EXPECT_FALSE(image("lumeo_prf_bragg.png").isNull()) << "the list of the reflections in view";
  EXPECT_TRUE(fs::exists(dir / "reflections_positions.lst"));
}

}  // namespace

namespace {

// The integration mode of a pattern on the command line: two clicks mark the limits and
// integrate between them, the right click ends the mode; its results file holds its header and
// the integration's row.
TEST(LumeoProgram, TheIntegrationModeMarksItsLimits) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  std::ofstream xy(dir / "ramp.xy");
  for (int i = 0; i <= 100; ++i) xy << 10.0 + 0.2 * i << " " << 100.0 + 5.0 * i << "\n";
  xy.close();
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 611\n"
                                       "mouse 0 click 0.35 0.5\nmouse 0 click 0.6 0.5\n"
                                       "grab window 0 "
                                    << shots
                                    << "/lumeo_integration_limits.png\n"
                                       "mouse 0 click 0.5 0.5 right\n"
                                       "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({"ramp.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  // The results file: its header and the row of the integration between the two clicks.
  std::istringstream results(suite_testing::read_file(dir / "ramp_INT"));
  std::string header, row;
  std::getline(results, header);
  std::getline(results, row);
  EXPECT_EQ(header,
            "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part");
  std::istringstream values(row);
  std::vector<double> v;
  for (double d = 0.0; values >> d;) v.push_back(d);
  ASSERT_EQ(v.size(), 8u) << row;
  EXPECT_LT(v[0], v[1]);
  EXPECT_NEAR(v[5], v[6] + v[7], 0.011) << "the area is the sum of its parts";
  const QImage marks =
      QImage(QString::fromStdString(shots + "/lumeo_integration_limits.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(marks.isNull());
  // The two red marks, joined by a red line at the clicked height.
  int red = 0;
  for (int y = 0; y < marks.height(); ++y)
    for (int x = 0; x < marks.width(); ++x) red += marks.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_GT(red, marks.width() / 10) << "the limits and the line between them, beside the filled area";
}

}  // namespace

namespace {

// A command file's BITMAP keyword draws the plot of the file read into a bitmap of the window's
// proportions named after the data file, with no display at all.
TEST(LumeoProgram, CommandFileExportsThePlotAsABitmap) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[SCREEN RESOLUTION]\nscreen_width = 640\nscreen_height = 480\n";
  std::ofstream xy(dir / "bump.xy");
  for (int i = 0; i <= 100; ++i) xy << 10.0 + 0.2 * i << " " << 100.0 + 900.0 * std::exp(-std::pow(0.2 * i - 10.0, 2)) << "\n";
  xy.close();
  std::ofstream(dir / "bmp.cmd") << "FILE bump.xy 1\nBITMAP\n";
  const Lumeo_Run run = lumeo({"bmp.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const QImage bitmap(QString::fromStdString((dir / "bump.BMP").string()));
  ASSERT_FALSE(bitmap.isNull()) << run.errors;
  EXPECT_EQ(bitmap.size(), QSize(640, 480)) << "the window's proportions at the screen's height";
  const auto [top, bottom] = rows_of(bitmap.convertToFormat(QImage::Format_RGB32), qRgb(0, 0, 255));
  EXPECT_GE(top, 0) << "the curve is drawn";
  EXPECT_GT(bottom - top, 100) << "from the background to the peak";
  EXPECT_FALSE(fs::exists(dir / "bump.BMP.part"));
}

}  // namespace

namespace {

// A plot saved as a plot file and opened again shows the same picture, its zoomed window kept.
TEST(LumeoProgram, APlotFileSavedAndOpenedAgainRestoresThePlot) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  fs::remove(dir / "plot.lmo");
  std::ofstream xy(dir / "ridge.xy");
  for (int i = 0; i <= 100; ++i) xy << 10.0 + 0.2 * i << " " << 100.0 + 900.0 * std::exp(-std::pow(0.2 * i - 10.0, 2)) << "\n";
  xy.close();
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       "mouse 0 press 0.3 0.85\nmouse 0 move 0.45 0.5\nmouse 0 release 0.6 0.3\n"
                                       "grab window 0 "
                                    << shots << "/lumeo_lmo_saved.png\n"
                                    << "command 0 125\nfile plot.lmo\nbutton \"Lumeo message:\" 1\n"
                                       "command 0 111\nfile plot.lmo\ngrab window 0 "
                                    << shots << "/lumeo_lmo_opened.png\n"
                                    << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({"ridge.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string plot = suite_testing::read_file(dir / "plot.lmo");
  EXPECT_EQ(plot.rfind("[X_space]:   1  0\n[Main legend]:", 0), 0u) << plot;
  EXPECT_NE(plot.find("\n  ridge.xy                    1  RGB("), std::string::npos) << plot;
  EXPECT_NE(plot.find("\n[COLORS]:\n   main title             :  RGB("), std::string::npos) << plot;
  EXPECT_NE(plot.find("\n[LEGENDS POSITIONS AND ROTATION]\n   X legend:     "), std::string::npos) << plot;
  const QImage saved = QImage(QString::fromStdString(shots + "/lumeo_lmo_saved.png")).convertToFormat(QImage::Format_RGB32);
  const QImage opened =
      QImage(QString::fromStdString(shots + "/lumeo_lmo_opened.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(saved.isNull());
  ASSERT_EQ(saved.size(), opened.size());
  // The plot itself, above the status bar that shows the cursor's read-out.
  int differ = 0;
  for (int y = 0; y < saved.height() * 9 / 10; ++y)
    for (int x = 0; x < saved.width(); ++x) differ += saved.pixel(x, y) != opened.pixel(x, y);
  EXPECT_EQ(differ, 0) << "the same plot";
}

}  // namespace

namespace {

// A command file reads the counters of a 7M5 file, one pattern each, and saves the last one, its
// angles shifted by its counter's offset.
TEST(LumeoProgram, CommandFileReadsTheCountersOfA7M5File) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  {
    std::ofstream out(dir / "run.7m5");
    out << "7M5 run\nlambda : 1.2251\nline 3\nefficiencies\n";
    for (int j = 0; j < 20; ++j) out << " " << 0.5 * j;
    out << "\n";
    for (int k = 6; k <= 12; ++k) out << "header " << k << "\n";
    for (int i = 0; i < 6; ++i) {
      out << 20.0 + 0.05 * i;
      for (int j = 1; j <= 20; ++j) out << " " << 10 * j + i;
      out << " 0\n";
    }
  }
  std::ofstream(dir / "counters.cmd") << "FILE run.7m5 52\nSAVE_AS_XY\n";
  const Lumeo_Run run = lumeo({"counters.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "lumeo.log"), "> run.7m5 read: 5 points\n"), 1);
  const std::string xy = suite_testing::read_file(dir / "run_7m5.XY");
  EXPECT_NE(xy.find("\n    10.5000      200.00000\n"), std::string::npos) << "counter 20: 20 - 9.5 degrees\n" << xy;
  EXPECT_NE(xy.find("\n    10.7000      204.00000\n"), std::string::npos) << xy;

  // The same file opened from the File menu as a raw data file, every counter saved side by side.
  const std::string raw = "\"      Format of the raw data file\"";
  const std::string columns = "\"Select X and Y columns to save:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 102\n"
                                       "check " << raw << " 4\n"
                                       "button " << raw << " 11\n"
                                       "file " << (dir / "run.7m5").string() << "\n"
                                       "command 0 119\n"
                                       "button " << columns << " 62\n"
                                       "file " << (dir / "counters.xyn").string() << "\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  fs::remove(dir / "lumeo.set");
  const Lumeo_Run menu = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(menu.status, 0) << menu.errors;
  std::ifstream table(dir / "counters.xyn");
  std::vector<std::string> rows;
  for (std::string line; std::getline(table, line);)
    if (line[0] != '!') rows.push_back(line);
  ASSERT_EQ(rows.size(), 5u);
  // Counter 1 at 20 degrees, counter 2 at 19.5, ...
  EXPECT_EQ(rows[1].substr(0, 64), "        20.05000        11.00000        19.55000        21.00000");
}

}  // namespace

namespace {

// A reflections file read over a pattern through the program's menu, the reflection-text dialog
// accepted as it stands: the file's comments label the reflection positions above the profile,
// where the plot had nothing before.
TEST(LumeoProgram, AReflectionsFileLabelsItsPositionsAboveTheProfile) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  std::ofstream(dir / "scan.xy") << "! WAVE = 1.5406\n10.0 100\n20.0 300\n30.0 200\n";
  std::ofstream(dir / "refl.txt") << "12.5 (1 0 0)\n25.0 (2 0 0)\n";
  // The labels are drawn as soon as the file is read, and again after the texts' dialog.
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       "grab window 0 " << shots << "/lumeo_no_labels.png\n"
                                       "command 0 800\nfile refl.txt\n"
                                       "grab window 0 " << shots << "/lumeo_reflection_file.png\n"
                                       "command 0 801\nbutton \"- Reflexion text -\" 3\n"
                                       "grab window 0 " << shots << "/lumeo_reflection_labels.png\n"
                                       "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({"scan.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto image = [&](const char* name) {
    return QImage(QString::fromStdString(shots + "/" + name)).convertToFormat(QImage::Format_RGB32);
  };
  const QImage before = image("lumeo_no_labels.png");
  ASSERT_FALSE(before.isNull());
  for (const char* name : {"lumeo_reflection_file.png", "lumeo_reflection_labels.png"}) {
    SCOPED_TRACE(name);
    const QImage after = image(name);
    ASSERT_EQ(before.size(), after.size());
    // The columns where the picture changed: two groups, one per label, the first left of the peak.
    std::vector<int> columns;
    for (int x = 0; x < before.width(); ++x)
      for (int y = 0; y < before.height(); ++y)
        if (before.pixel(x, y) != after.pixel(x, y)) {
          columns.push_back(x);
          break;
        }
    ASSERT_FALSE(columns.empty()) << "the labels are written";
    int groups = 1;
    for (std::size_t i = 1; i < columns.size(); ++i) groups += columns[i] - columns[i - 1] > 5;
    EXPECT_EQ(groups, 2);
    EXPECT_LT(columns.front(), before.width() / 2);
    EXPECT_GT(columns.back(), before.width() / 2);
  }
}

}  // namespace

namespace {

// A command file reads a 2M5 file of three omega scans, one pattern per reflection, and saves
// the scan shown, the first.
TEST(LumeoProgram, CommandFileReadsThe2M5ScansOfAFile) {
  const fs::path dir = suite_testing::scratch_path();
  std::ofstream(dir / "lumeo.set") << "[OPTIONS]\n write_log_file = y\n";
  {
    std::ofstream out(dir / "crystal.2m5");
    for (int s = 1; s <= 3; ++s) {
      out << "FILE crystal scan " << s << "\ncomment\n4 points\nline 3\nscan type: 2\nline 5\nline 6\n0 0 0 0 " << s
          << " 1 0\n";
      for (int i = 0; i < 4; ++i) out << "0 " << 1500 + 10 * i << " 0 0 " << 100 * s + i << "\n";
    }
  }
  std::ofstream(dir / "scans.cmd") << "FILE crystal.2m5 57\nSAVE_AS_XY\n";
  const Lumeo_Run run = lumeo({"scans.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(count(suite_testing::read_file(dir / "lumeo.log"), "> crystal.2m5 read: 4 points\n"), 1);
  const std::string xy = suite_testing::read_file(dir / "crystal_2m5.XY");
  EXPECT_NE(xy.find("! X_data :  Omega (deg.)"), std::string::npos) << xy;
  EXPECT_NE(xy.find("\n    15.1000      101.00000"), std::string::npos) << xy;
  EXPECT_EQ(xy.find("! WAVE (A): "), std::string::npos) << "an omega scan is no 2theta data\n" << xy;
  // A file whose Q scan comes before a 2theta scan has left 2theta: no wavelength line either; the
  // Q scan shown is saved under its legend, its counts brought to the mean monitor (1500).
  std::ofstream(dir / "mixed.2m5") << "FILE scanQ\nl1\n2 0 0\nl3\nScan type: 0\nl5\nl6\n0 0 0 0 1 0 2\n"
                                      "  1.020  0.000  2.000    10   1000\n  1.030  0.000  2.000    40   2000\n"
                                      "FILE scan2T\nl1\n2\nl3\nScan type: 1\nl5\nl6\n0 0 0 0 2 0 0\n"
                                      "1250 0 0 0 57\n1260 0 0 0 9\n";
  std::ofstream(dir / "mixed.cmd") << "FILE mixed.2m5 57\nSAVE_AS_XY\n";
  ASSERT_EQ(lumeo({"mixed.cmd"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}).status, 0);
  const std::string mixed = suite_testing::read_file(dir / "mixed_2m5.XY");
  EXPECT_NE(mixed.find("! X_data :  Qh (r.l.u.)"), std::string::npos) << mixed;
  EXPECT_NE(mixed.find("\n     1.0200       15.00000        4.74342\n     1.0300       30.00000        4.74342\n"),
            std::string::npos)
      << mixed;
  EXPECT_EQ(mixed.find("! WAVE (A): "), std::string::npos) << mixed;

  // From the File menu: the third reflection chosen in the list, its columns saved.
  const std::string raw = "\"      Format of the raw data file\"";
  const std::string list = "\"Select reflexion to plot:\"";
  const std::string columns = "\"Select X and Y columns to save:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 102\n"
                                       "check " << raw << " 9\n"
                                       "button " << raw << " 11\n"
                                       "file " << (dir / "crystal.2m5").string() << "\n"
                                       "command 0 220\n"
                                       "option " << list << " 1 3\n"
                                       "button " << list << " 2\n"
                                       "command 0 119\n"
                                       "button " << columns << " 11\n"
                                       "file " << (dir / "third.xyn").string() << "\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  fs::remove(dir / "lumeo.set");
  const Lumeo_Run menu = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(menu.status, 0) << menu.errors;
  const std::string third = suite_testing::read_file(dir / "third.xyn");
  EXPECT_NE(third.find("X_3 #3 (   3   1   \n"), std::string::npos) << "the legend of scan 3 cut to 15 characters\n" << third;
  EXPECT_NE(third.find("\n        15.10000       301.00000\n"), std::string::npos) << third;

  // The toolbar's next (hkl) button steps from the first scan shown to the second.
  std::ofstream(dir / "next.txt") << "timeout 30\nwait window 0\ncommand 0 102\ncheck " << raw << " 9\nbutton " << raw
                                  << " 11\nfile " << (dir / "crystal.2m5").string() << "\ncommand 0 2014\ncommand 0 119\n"
                                  << "button " << columns << " 11\nfile " << (dir / "second.xyn").string()
                                  << "\nbutton \"Lumeo message:\" 1\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run next = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "next.txt").string()});
  EXPECT_EQ(next.status, 0) << next.errors;
  const std::string second = suite_testing::read_file(dir / "second.xyn");
  EXPECT_NE(second.find("\n        15.10000       201.00000\n"), std::string::npos) << second;
}

}  // namespace

namespace {

// The help files switched on from the menu: the open-file command's format dialog shows the
// guide's section on the data formats in the instructions window, and the editing of a profile
// fitting file its own section.
TEST(LumeoProgram, TheFormatDialogShowsItsSectionOfTheGuide) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  fs::create_directories(dir / "docs");
  std::ofstream(dir / "docs" / "lumeo.ins") << "1. Data files\n"
                                              "  the data files format: the list gives them all\n"
                                              "   1: X Y columns, free format\n"
                                              "1.2  open the file\n"
                                              "2. From a .PIK file\n"
                                              "3. Handling mode\n";
  std::ofstream(dir / "scan.xy") << "10.0 100\n20.0 300\n30.0 200\n";
  const std::string guide = "\"Lumeo.ins: " + (dir / "docs" / "lumeo.ins").string() + "\"";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       "command 0 1125\n"
                                       "command 0 101\n"
                                       "wait window " << guide << "\n"
                                       "grab window " << guide << " " << shots << "/lumeo_guide_section.png\n"
                                       "button \"      Format of the data file\" 20\n"
                                       // The profile-fit file chosen, its section shown beside the editor,
                                       // which cannot be started here.
                                       "command 0 905\n"
                                       "file " << (dir / "job.pik").string() << "\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "grab window " << guide << " " << shots << "/lumeo_guide_pik.png\n"
                                       "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  std::ofstream(dir / "job.pik") << "x\n";
  const Lumeo_Run run =
      lumeo({"scan.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string(), "PATH=" + (dir / "none").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const QImage shot(QString::fromStdString(shots + "/lumeo_guide_section.png"));
  ASSERT_FALSE(shot.isNull()) << "the section's window is shown";
  // The rows of text: the section's two lines, neither the heading before it nor the end marker.
  int rows = 0;
  for (int y = 0; y < shot.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < shot.width() && !ink; ++x) ink = qGray(shot.pixel(x, y)) < 128;
    rows += ink;
  }
  EXPECT_GT(rows, 12) << "more than one line";
  EXPECT_LT(rows, 30) << "no more than two lines";
  EXPECT_FALSE(QImage(QString::fromStdString(shots + "/lumeo_guide_pik.png")).isNull());
}

}  // namespace

namespace {

// The forward button of the 2M5 stepping shows the next reflection every second until its Stop
// button is pressed: pressed during the first second, the stepping ends one step further on.
TEST(LumeoProgram, TheStopButtonEndsTheSteppingThroughThe2M5Reflections) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  fs::remove(dir / "stepped.xyn");
  {
    std::ofstream out(dir / "five.2m5");
    for (int s = 1; s <= 5; ++s) {
      out << "FILE five scan " << s << "\ncomment\n4 points\nline 3\nscan type: 2\nline 5\nline 6\n0 0 0 0 " << s
          << " 1 0\n";
      for (int i = 0; i < 4; ++i) out << "0 " << 1500 + 10 * i << " 0 0 " << 100 * s + i << "\n";
    }
  }
  const std::string raw = "\"      Format of the raw data file\"";
  const std::string columns = "\"Select X and Y columns to save:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 102\n"
                                       "check " << raw << " 9\n"
                                       "button " << raw << " 11\n"
                                       "file " << (dir / "five.2m5").string() << "\n"
                                       "command 0 2033\n"
                                       "button \"HKLrama\" 1\n"
                                       "command 0 119\n"
                                       "button " << columns << " 17\n"  // its OK, after a label and two boxes a scan

                                       "file " << (dir / "stepped.xyn").string() << "\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string stepped = suite_testing::read_file(dir / "stepped.xyn");
  EXPECT_NE(stepped.find("X_3 #3 (   3   1   \n"), std::string::npos) << "two steps from the first scan\n" << stepped;
  EXPECT_NE(stepped.find("\n        15.10000       301.00000\n"), std::string::npos) << stepped;
}

// The scan shown of a 2M5 file of several scans is drawn in red, whichever it is: the first, whose
// settings colour is blue, and the third, whose settings colour is green.
TEST(LumeoProgram, TheScanShownOfA2M5FileIsDrawnInRed) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  {
    std::ofstream out(dir / "three.2m5");
    for (int s = 1; s <= 3; ++s) {
      out << "FILE three scan " << s << "\ncomment\n4 points\nline 3\nscan type: 2\nline 5\nline 6\n0 0 0 0 " << s
          << " 1 0\n";
      for (int i = 0; i < 4; ++i) out << "0 " << 1500 + 10 * i << " 0 0 " << 100 * s + i << "\n";
    }
  }
  const std::string raw = "\"      Format of the raw data file\"";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\ncommand 0 102\ncheck " << raw << " 9\nbutton " << raw
                                    << " 11\nfile " << (dir / "three.2m5").string() << "\ngrab window 0 "
                                    << (dir / "scan1.png").string() << "\ncommand 0 2014\ncommand 0 2014\ngrab window 0 "
                                    << (dir / "scan3.png").string()
                                    << "\ncommand 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const char* shot : {"scan1.png", "scan3.png"}) {
    const QImage image = QImage(QString::fromStdString((dir / shot).string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull()) << shot;
    int red = 0, blue = 0, green = 0;
    // Below the menu and the toolbar.
    for (int y = image.height() / 8; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        red += pixel == qRgb(255, 0, 0), blue += pixel == qRgb(0, 0, 255), green += pixel == qRgb(0, 128, 0);
      }
    EXPECT_GT(red, 100) << shot;
    EXPECT_EQ(blue + green, 0) << shot;
  }
}

}  // namespace

namespace {

// The points selected are saved, when the user agrees, as the background points are chosen next.
TEST(LumeoProgram, ChoosingTheBackgroundPointsSavesTheSelectedOnesFirst) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  fs::remove(dir / "first.PIC");
  {
    std::ofstream xy(dir / "bump.xy");
    xy << "! WAVE = 1.5406\n";
    for (int i = 0; i <= 200; ++i) {
      const double x = 10.0 + 0.1 * i;
      xy << x << " " << 100.0 + 900.0 * std::exp(-std::pow((x - 20.0) / 0.8, 2)) << "\n";
    }
  }
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 408\n"
                                       "mouse 0 click 0.45 0.5\n"
                                       "mouse 0 click 0.55 0.4\n"
                                       "mouse 0 click 0.5 0.5 right\n"
                                       "command 0 406\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "file " << (dir / "first").string() << "\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({"bump.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  std::ifstream pic(dir / "first.PIC");
  std::vector<std::string> lines;
  for (std::string line; std::getline(pic, line);) lines.push_back(line);
  EXPECT_EQ(lines.size(), 7u) << "the header and the two points";
}

}  // namespace

namespace {

// A multi-scan UXD file opened as a raw data file makes its scans savable one file each.
TEST(LumeoProgram, TheScansOfAUxdFileOpenedFromTheMenuAreSavedOneFileEach) {
  const fs::path dir = suite_testing::scratch_path();
  fs::remove(dir / "lumeo.set");
  fs::remove(dir / "pair_scans.buf");
  std::ofstream(dir / "pair.uxd") << "_STEPSIZE=0.5\n_START=10.0\n_STEPTIME=1.0\n_COUNTS\n10\n10\n10\n"
                                     "; scan 2\n_START=11.0\n_STEPTIME=3.0\n_COUNTS\n30\n30\n";
  const std::string raw = "\"      Format of the raw data file\"";
  // The counts dialog names the file without its folder.
  const std::string cps = "\"pair.uxd !\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 102\n"
                                       "check " << raw << " 8\n"
                                       "button " << raw << " 11\n"
                                       "file " << (dir / "pair.uxd").string() << "\n"
                                       // Counts, not counts per second, for each scan.
                                       "button " << cps << " 3\n"
                                       "button " << cps << " 3\n"
                                       "command 0 123\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(suite_testing::read_file(dir / "pair_scans.buf"), "pair_s1.dat\npair_s2.dat\n");
  EXPECT_NE(suite_testing::read_file(dir / "pair_s2.dat").find("! NUMBER OF DATA:         2\n"), std::string::npos);
}

}  // namespace

namespace {

// Files of single 2M5 scans numbered .001 and .002: the stepping forward reads the second, ends
// where no third exists, and shows the open file-information window again for the file read.
TEST(LumeoProgram, SteppingThroughSingleScanFilesRefreshesTheFileInformation) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  fs::remove(dir / "single.003");
  for (int s = 1; s <= 2; ++s) {
    std::ofstream out(dir / ("single.00" + std::to_string(s)));
    out << "FILE crystal scan " << s << "\ncomment\n4 points\nline 3\nscan type: 2\nline 5\nline 6\n0 0 0 0 " << s
        << " 1 0\n";
    for (int i = 0; i < 4; ++i) out << "0 " << 1500 + 10 * i << " 0 0 " << 100 * s * s + i << "\n";
  }
  const std::string raw = "\"      Format of the raw data file\"";
  const std::string infos = "\"Data file infos:\"";
  std::ofstream(dir / "script.txt") << "timeout 30\n"
                                       "wait window 0\n"
                                       "command 0 102\n"
                                       "check " << raw << " 9\n"
                                       "button " << raw << " 11\n"
                                       "file " << (dir / "single.001").string() << "\n"
                                       "command 0 116\n"
                                       "grab window " << infos << " " << shots << "/lumeo_infos_first.png\n"
                                       "command 0 2033\n"
                                       "grab window " << infos << " " << shots << "/lumeo_infos_second.png\n"
                                       "command 0 16385\n"
                                       "button \"Lumeo message:\" 1\n"
                                       "wait exit\n";
  const Lumeo_Run run = lumeo({}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto image = [&](const char* name) {
    return QImage(QString::fromStdString(shots + "/" + name)).convertToFormat(QImage::Format_RGB32);
  };
  const QImage first = image("lumeo_infos_first.png"), second = image("lumeo_infos_second.png");
  ASSERT_FALSE(first.isNull());
  ASSERT_EQ(first.size(), second.size());
  int changed = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) changed += first.pixel(x, y) != second.pixel(x, y);
  EXPECT_GT(changed, 0) << "the extrema of the second scan are listed";
}

}  // namespace

namespace {

// A plot of a pattern labelled by a reflections file, saved as a plot graphic file from the File
// menu and opened again after a reset, is the same plot, its labels included.
TEST(LumeoProgram, APlotGraphicFileKeepsTheReflectionTexts) {
  const fs::path dir = suite_testing::scratch_path();
  const std::string shots = std::getenv("LUMEO_SHOTS") ? std::getenv("LUMEO_SHOTS") : dir.string();
  fs::remove(dir / "lumeo.set");
  fs::remove(dir / "labels.PGF");
  std::ofstream(dir / "scan.xy") << "! WAVE = 1.5406\n10.0 100\n20.0 300\n30.0 200\n";
  std::ofstream(dir / "refl.txt") << "12.5 (1 0 0)\n25.0 (2 0 0)\n";
  std::ofstream(dir / "script.txt") << "timeout 30\nwait window 0\n"
                                       "command 0 800\nfile refl.txt\n"
                                       "command 0 801\nbutton \"- Reflexion text -\" 3\n"
                                       "grab window 0 " << shots << "/lumeo_pgf_labels_saved.png\n"
                                       "command 0 126\nfile labels\nbutton \"Lumeo message:\" 1\n"
                                       "command 0 127\n"
                                       "command 0 112\nfile labels.PGF\n"
                                       "grab window 0 " << shots << "/lumeo_pgf_labels_opened.png\n";
  // Clicks about the point of the label (2 0 0), at 25 degrees on the frame's top, list it.
  std::ofstream script(dir / "script.txt", std::ios::app);
  for (double fx = 0.671; fx < 0.6795; fx += 0.002)
    for (double fy = 0.83; fy < 0.8705; fy += 0.005) script << "mouse 0 click " << fx << " " << fy << "\n";
  script << "wait window 1\ngrab window 1 " << shots << "/lumeo_pgf_labels_list.png\n"
         << "command 0 16385\nbutton \"Lumeo message:\" 1\nwait exit\n";
  script.close();
  const Lumeo_Run run = lumeo({"scan.xy"}, {"GUI_EVENT_SCRIPT=" + (dir / "script.txt").string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string plot = suite_testing::read_file(dir / "labels.PGF");
  EXPECT_NE(plot.find("#   DATA: X Y TEXT\n     12.5000000"), std::string::npos) << plot;
  EXPECT_NE(plot.find("(2 0 0)\n# END OF FILE\n"), std::string::npos) << plot;
  const auto image = [&](const char* name) {
    return QImage(QString::fromStdString(shots + "/" + name)).convertToFormat(QImage::Format_RGB32);
  };
  const QImage saved = image("lumeo_pgf_labels_saved.png"), opened = image("lumeo_pgf_labels_opened.png");
  ASSERT_FALSE(saved.isNull());
  ASSERT_EQ(saved.size(), opened.size());
  // The plot itself, below the toolbar (whose buttons follow the kind of file read) and above the
  // status bar.
  int differ = 0;
  for (int y = saved.height() / 10; y < saved.height() * 9 / 10; ++y)
    for (int x = 0; x < saved.width(); ++x) differ += saved.pixel(x, y) != opened.pixel(x, y);
  EXPECT_EQ(differ, 0) << "the same plot, labels included";
  const QImage list = image("lumeo_pgf_labels_list.png");
  ASSERT_FALSE(list.isNull()) << "the click opened the reflections' window";
  int ink = 0;
  for (int y = 0; y < list.height(); ++y)
    for (int x = 0; x < list.width(); ++x) ink += qGray(list.pixel(x, y)) < 128;
  EXPECT_GT(ink, 50) << "it holds the label listed";
}

}  // namespace
