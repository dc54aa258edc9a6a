// Reflection files as tabulon reads them, through the program itself: the
// columns of a SHELX file read by its format whatever the first line holds,
// a line of any format that does not read named by its file and line (no
// SHELX copy then, nor for a file of no reflection), the file refused and the
// list held before kept, the end record of a
// file, a sorted .RAW file keeping its divided intensities, an .fcf list
// refused at a line that does not read, the files written beside the file
// read, the theta limits of the results CIF at the wavelength it states, and
// the space-group and tetragonal searches on data made to fit their groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using tabulon_runs::empty_folder;
using tabulon_runs::run_job;
using tabulon_runs::run_tabulon;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of a file, sorted: a file compared with another as the set of its records.
std::vector<std::string> sorted_lines(const std::string& file) {
  std::vector<std::string> lines;
  std::istringstream in(suite_testing::read_file(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A SHELX file in decreasing F2 whose first F2 fills its field, with a batch
// on each line: SORT int writes its records back as they are.
const std::string batches = "   1   2   312345.67    5.00   1\n   4   0   0  400.00    8.00   4\n"
                            "   3   0   0  300.00    7.00   3\n   2   0   0  200.00    6.00   2\n";
// Six direction cosines each, the first line's negative ones touching.
const std::string cosines =
    "   2   0  12 2456.73   51.49   6-0.11738-0.68338 0.75987-0.45183-0.17153-0.40784\n"
    "  -2  -4   8  910.36   20.44   3 0.53182 0.03684-0.40640-0.62456-0.83852 0.47688\n"
    "  -3   8   8    1.98    2.04   3-0.55601 0.74146-0.58656 0.83722-0.02318 0.22349\n";

// The columns of a fixed-format SHELX file are read by its format, whatever
// the blanks of its first line: an F2 that fills its field, indices that run
// together or touching negative cosines keep the batches and cosines of
// every line, and the usual layout 3I4,2F8.2 (of the settings or of the FILE
// line, with or without parentheses) reads the batch and cosines where a
// line holds them, where the first line's field count dropped every batch or
// made the file unreadable ("Real item on edit descriptor I4").
TEST(ReflectionFileRuns, ShelxColumnsReadByTheirFormat) {
  const std::string usual = "[OPTIONS]\nhkl_format = 3I4,2F8.2\n";
  const std::string together = " -12-101  10 1000.00   10.00   2\n   1   0   0  100.00    1.00   1\n";
  const struct {
    std::string settings, file_options, records, scans;
  } cases[] = {
      {"", "", batches, "  4"},
      {usual, "", batches, "  4"},
      {"", " FMT=(3I4,2F8.2)", batches, "  4"},
      {"", " FMT=3I4,2F8.2", batches, "  4"},
      {usual, "", cosines, "  6"},
      {"", "", together, "  2"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    empty_folder();
    if (!c.settings.empty()) std::ofstream("tabulon.ini") << c.settings;
    std::ofstream("w.hkl") << c.records << "   0   0   0    0.00    0.00   0\n";
    std::ofstream("job.cfl") << "FILE w.hkl" << c.file_options << "\nSORT int\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.records;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_TRUE(holds(screen, "                           . number of scans: " + c.scans)) << c.file_options << screen;
    EXPECT_EQ(suite_testing::read_file("w_sort_i.hkl"), c.records) << c.settings << c.file_options << "\n" << screen;
  }
  // A line out of the columns of its format is refused by its field, not read
  // with its numbers run together.
  empty_folder();
  std::ofstream("f.hkl") << "   1   0   0  100.00    1.00\n1 2 3 100.0 5.0\n";
  std::ofstream("job.cfl") << "FILE f.hkl\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 1);
  EXPECT_TRUE(holds(suite_testing::read_file("screen.txt"),
                    "  >> Reflection       2 of f.hkl cannot be read: the field of the h (columns 1-4, I4) holds '1 2', "
                    "two numbers where one is read: the line does not keep the columns of its format (line 2)"))
      << suite_testing::read_file("screen.txt");
}

// Every kind of reflection file the reader takes: its lines read to its end
// or its end record (the "0" line of a .COL file, a blank line of an .INT
// file) into a SHELX copy; a line that does not read refuses the file, naming
// the file, the reflection, what did not read and the line, the copy is not
// written and the run goes on with its next line and fails at its end, where
// such a line was dropped (RAW) or ended the reading (M91, M95, INT, COL,
// CIF) without a word, an .INT wavelength that is no number was passed over,
// and then a line that did not read stopped the whole run.
TEST(ReflectionFileRuns, EveryFormatNamesTheLineThatDoesNotRead) {
  const std::string int_header = "a title\n(3i4,2f12.2,i5)\n  0.80000   0   0\n";
  const std::string cif_header =
      "data_r\n_cell_length_a 6.0\n_cell_length_b 7.0\n_cell_length_c 8.0\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_diffrn_radiation_wavelength 0.71073\nloop_\n_refln_index_h\n"
      "_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n_refln_F_squared_sigma\n_refln_scale_group_code\n";
  const std::string m95_line = "     1   1   2   3   0.10   0.20   0.30   0.40   1.000000E+02   5.000000E+00     0.500 1 1\n";
  const struct {
    std::string file, good, bad, copy, said;
    int good_count;
  } cases[] = {
      {"r.raw",
       "   1   2   3  100.00    5.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n"
       "   2   0   0  200.00    6.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n",
       "   1   2   3  100.00    5.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n"
       "   2   0   0  abc.de    6.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n",
       "r_raw.hkl",
       "  >> Reflection       2 of r.raw cannot be read: F2 and sigma from column 13: Bad real number for item 1 of "
       "list input: 'abc.de' (line 2)",
       2},
      {"c.raw", "   1   2   3  100.00    5.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n",
       "   1   2   3  100.00    5.00   1 0.10000 0.2x000 0.30000 0.40000 0.50000 0.60000\n", "c_raw.hkl",
       "  >> Reflection       1 of c.raw cannot be read: the batch and cosines from column 29: ", 1},
      {"j.m91", "   1   2   3    100.0      5.0 rest\n   2   0   0    200.0      6.0 rest\n 999\n",
       "   1   2   3    100.0      5.0 rest\n   2   0   0    2x0.0      6.0 rest\n 999\n", "j_m91.hkl",
       "  >> Reflection       2 of j.m91 cannot be read: ", 2},
      {"j.m95", m95_line + "second line\n" + m95_line + "second line\n", m95_line + "second line\n" + m95_line,
       "j_m95.hkl",
       "  >> Reflection       2 of j.m95 cannot be read: the file ends before the second line of the reflection "
       "(line 3)",
       2},
      {"i.int", int_header + "   1   0   0      100.00        1.00    1\n   0   1   0       50.00        1.00    1\n\n",
       int_header + "   1   0   0      100.00        1.00    1\n   0   1   0       5x.00        1.00    1\n", "i_int.hkl",
       "  >> Reflection       2 of i.int cannot be read: ", 2},
      {"w.int", int_header + "   1   0   0      100.00        1.00    1\n",
       "a title\n(3i4,2f12.2,i5)\n  0.8x000   0   0\n   1   0   0      100.00        1.00    1\n", "w_int.hkl",
       "  >> The header of w.int cannot be read: its third line gives no wavelength (", 1},
      {"b.int", int_header + "   1   0   0      100.00        1.00    1\n",
       "a title\n\n  0.80000   0   0\n   1   0   0      100.00        1.00    1\n", "b_int.hkl",
       " > Wrong format of data lines in the .INT file (line 2 of b.int: no field of data)", 1},
      {"k.col",
       "     1   1   2   3    100.00      5.00   10.00    5.00   10.00   20.00\n"
       "     2   2   0   0    200.00      6.00   10.00    5.00   10.00   20.00\n     0\n",
       "     1   1   2   3    100.00      5.00   10.00    5.00   10.00   20.00\n"
       "     2   2   0   0    2x0.00      6.00   10.00    5.00   10.00   20.00\n     0\n",
       "k_col.hkl", "  >> Reflection       2 of k.col cannot be read: ", 2},
      {"f.cif", cif_header + "   1    1    1   100.00     2.00    1\n   2   -1    1    50.50     1.50    1\n",
       cif_header + "   1    1    1   100.00     2.00    1\n   2   -1    1    5x.50     1.50    1\n"
                    "  -3    2   12  2345.67    98.76    2\n",
       "import.hkl", "  >> Reflection       2 of f.cif cannot be read: ", 2},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream(c.file) << c.good;
    std::ofstream("job.cfl") << "FILE " << c.file << "\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.file << "\n" << suite_testing::read_file("screen.txt");
    EXPECT_TRUE(holds(suite_testing::read_file("screen.txt"),
                      "  >> Total number of reflections:          " + std::string(7, ' ') + std::to_string(c.good_count)))
        << c.file << "\n" << suite_testing::read_file("screen.txt");
    EXPECT_EQ(int(sorted_lines(c.copy).size()), c.good_count) << c.file;
    empty_folder();
    std::ofstream(c.file) << c.bad;
    std::ofstream("job.cfl") << "FILE " << c.file << "\nCELL 5 6 7 90 90 90\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 1) << c.file;
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::size_t said = screen.find(c.said);
    EXPECT_NE(said, std::string::npos) << c.file << "\n" << screen;
    EXPECT_TRUE(holds(screen, "     " + c.file + " is not taken.")) << c.file << "\n" << screen;
    EXPECT_FALSE(holds(screen, "Program will be stopped")) << c.file << "\n" << screen;
    EXPECT_GT(screen.find("> CELL PARAMETERS:      5.00000     6.00000     7.00000"), said) << c.file << "\n" << screen;
    EXPECT_FALSE(fs::exists(c.copy)) << c.file;
  }
}

// Six reflections of a P 4 crystal whose cell 5 6 7 is near tetragonal: 1 0 0
// and 0 1 0 fall within the 0.2 degree theta window of the Rint in the cell
// 5 5.01 7, not in the cell 5 6 7.
const std::string window_reflections = "   1   0   0  100.00    1.00\n   0   1   0  110.00    1.00\n"
                                       "   2   0   0  200.00    2.00\n   0   2   0  210.00    2.00\n"
                                       "   0  -2   0  190.00    2.00\n   0   0   1   10.00    5.00\n"
                                       "   0   0   0    0.00    0.00\n";

// The lines of the screen from the last Rint on: its agreement and theta range.
std::string last_rint(const std::string& screen) {
  const std::size_t at = screen.rfind("... R_internal calculation in");
  if (at == std::string::npos) return "no Rint\n";
  return tabulon_runs::lines_holding(screen.substr(at), {"R_int (%)", "wR_int (%)", "Theta_min:", "Theta_max:"});
}

// The three ways a user gives tabulon its lines: typed at the prompt, a .cfl
// file run line by line, and a keyword file read whole in its fixed order.
struct Road_Run {
  int status = 0;
  std::string screen;
};
Road_Run run_road(const std::string& road, const std::string& lines) {
  Road_Run r;
  if (road == "typed") {
    r.status = run_tabulon({}, lines + "END\n0\n");
  } else {
    const std::string job = road == "line by line" ? "job.cfl" : "job.txt";
    std::ofstream(job) << lines;
    r.status = run_tabulon({job});
  }
  r.screen = suite_testing::read_file("screen.txt");
  return r;
}

// A reflection file refused at a line that does not read changes nothing:
// typed or run line by line, the list held before it stays (its Rint is the
// one of that file alone), the session goes on, and a .cfl run fails at its
// end; with no list before, none is held and a request on the file says
// again why it is not taken; in a file read whole the run goes on with its
// other requests. The whole calculator stopped at such a line.
TEST(ReflectionFileRuns, ARefusedReflectionFileKeepsTheListHeldBefore) {
  suite_testing::in_scratch_dir here;
  const std::string head = "CELL 5 6 7 90 90 90\nWAVE 0.8\nSPGR P 4\n";
  const std::string bad_line = "   2   0   0  abc.de    2.00\n";
  empty_folder();
  std::ofstream("good.hkl") << window_reflections;
  std::ofstream("bad.hkl") << "   1   0   0  100.00    1.00\n" << bad_line;
  const std::string alone = last_rint(run_road("line by line", head + "FILE good.hkl\nRINT\n").screen);
  ASSERT_TRUE(holds(alone, "R_int (%)     =   5.00")) << alone;
  const std::string refused =
      ">> Reflection       2 of bad.hkl cannot be read: Bad real number in field F8.2 at column 13: '  abc.de' (line 2)\n"
      "       bad.hkl is not taken.\n";
  for (const std::string road : {"typed", "line by line"}) {
    const Road_Run r = run_road(road, head + "FILE good.hkl\nFILE bad.hkl\nRINT\nWRITE_CELL\n");
    EXPECT_EQ(r.status, road == "typed" ? 0 : 1) << road;
    EXPECT_TRUE(holds(r.screen, refused)) << road << "\n" << r.screen;
    EXPECT_TRUE(holds(r.screen, "  >> The 6 reflections of good.hkl held before are kept.")) << road << "\n" << r.screen;
    EXPECT_EQ(last_rint(r.screen), alone) << road << "\n" << r.screen;
    EXPECT_TRUE(holds(r.screen, ">>> Direct cell parameters:")) << road;
    EXPECT_FALSE(holds(r.screen, "Program will be stopped")) << road;
    // With none held before, none is held after: the Rint asks for the file again.
    const Road_Run none = run_road(road, head + "FILE bad.hkl\nRINT\nWRITE_CELL\n");
    EXPECT_EQ(none.status, road == "typed" ? 0 : 1) << road;
    EXPECT_EQ(tabulon_runs::count_of(none.screen, refused), 2) << road << "\n" << none.screen;
    EXPECT_EQ(last_rint(none.screen), "no Rint\n") << road << "\n" << none.screen;
    EXPECT_TRUE(holds(none.screen, ">>> Direct cell parameters:")) << road;
  }
  const Road_Run whole = run_road("read whole", head + "FILE bad.hkl\nRINT\nWRITE_CELL\n");
  EXPECT_EQ(whole.status, 1);
  EXPECT_TRUE(holds(whole.screen, refused)) << whole.screen;
  EXPECT_TRUE(holds(whole.screen, ">>> Direct cell parameters:")) << whole.screen;
}

// The cell and wavelength of the reflections held are the ones given last,
// whether given before the file or after it: a new CELL or WAVE gives the
// file's reflections their d and theta anew and groups them by the new
// thetas, where those of the first cell and wavelength were kept (the Rint
// of the cell 5 6 7 at 0.8 A took 1 0 0 and 0 1 0 as one group, 3.70 %, and
// gave the theta range of 0.5 A). The range at 0.8 A, 3.28 to 9.21 degrees,
// is cctbx's (uctbx two_theta: 3.2758 and 9.2069).
TEST(ReflectionFileRuns, CellAndWavelengthAfterTheFileGiveItsThetas) {
  suite_testing::in_scratch_dir here;
  const std::string before = "CELL 5 6 7 90 90 90\nWAVE 0.8\nSPGR P 4\nFILE win.hkl\nRINT\n";
  const std::string expected = "    . R_int (%)     =   5.00\n    . wR_int (%)    =   4.99\n"
                               "    . Theta_min:         3.28\n    . Theta_max:         9.21\n";
  const struct {
    const char* what;
    std::string lines;
    bool read_whole;  // one cell and one wavelength: the file read whole gives them too
  } cases[] = {
      {"both before the file", before, true},
      {"both after the file", "SPGR P 4\nFILE win.hkl\nCELL 5 6 7 90 90 90\nWAVE 0.8\nRINT\n", true},
      {"given again after the file", "CELL 5 5.01 7 90 90 90\nWAVE 0.5\nSPGR P 4\nFILE win.hkl\nRINT\n"
                                     "CELL 5 6 7 90 90 90\nWAVE 0.8\nRINT\n", false},
      {"the wavelength again", "CELL 5 6 7 90 90 90\nWAVE 0.5\nSPGR P 4\nFILE win.hkl\nWAVE 0.8\nRINT\n", false},
      {"the wavelength again with the beam", "CELL 5 6 7 90 90 90\nWAVE 0.5\nSPGR P 4\nFILE win.hkl\nBEAM NEUT 0.8\nRINT\n",
       false},
      {"the cell again", "CELL 5 5.01 7 90 90 90\nWAVE 0.8\nSPGR P 4\nFILE win.hkl\nRINT\nCELL 5 6 7 90 90 90\nRINT\n",
       false},
  };
  for (const auto& c : cases)
    for (const std::string road : {"typed", "line by line", "read whole"}) {
      if (road == "read whole" && !c.read_whole) continue;
      empty_folder();
      std::ofstream("win.hkl") << window_reflections;
      const Road_Run r = run_road(road, c.lines);
      EXPECT_EQ(r.status, 0) << c.what << ", " << road << "\n" << r.screen;
      EXPECT_EQ(last_rint(r.screen), expected) << c.what << ", " << road << "\n" << r.screen;
    }
}

// A file that gives no reflection writes no SHELX copy, and says so: a CIF
// whose loop has no sigma names the item it lacks, one of no rows and an
// empty .M95 file say that no reflection was read and that the copy is not
// written, where an empty import.hkl took the place of the last one. A copy
// already there keeps its reflections.
TEST(ReflectionFileRuns, NoReflectionWritesNoCopy) {
  const std::string cell =
      "data_r\n_cell_length_a 6.0\n_cell_length_b 7.0\n_cell_length_c 8.0\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_diffrn_radiation_wavelength 0.71073\nloop_\n_refln_index_h\n"
      "_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n";
  const struct {
    std::string file, text, copy, said;
  } cases[] = {
      {"s.cif", cell + "_refln_scale_group_code\n   1    0    0   100.00    1\n", "import.hkl",
       "  >>> The reflection loop of s.cif has no _refln_F_squared_sigma: no reflection is read !"},
      {"e.cif", cell + "_refln_F_squared_sigma\n_refln_scale_group_code\n", "import.hkl",
       "  >>> No reflection could be read from e.cif: import.hkl is not written !"},
      {"e.m95", "", "e_m95.hkl", "  >>> No reflection could be read from e.m95: e_m95.hkl is not written !"},
  };
  suite_testing::in_scratch_dir here;
  const std::string kept = "   1   1   1  100.00    2.00   1\n";
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream(c.copy) << kept;
    std::ofstream(c.file) << c.text;
    std::ofstream("job.cfl") << "FILE " << c.file << "\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 1) << c.file;
    EXPECT_TRUE(holds(suite_testing::read_file("screen.txt"), c.said)) << c.file << "\n" << suite_testing::read_file("screen.txt");
    EXPECT_EQ(suite_testing::read_file(c.copy), kept) << c.file;
  }
}

// SORT int and SORT isig of a .RAW file whose intensities were divided by a
// power of ten write every reflection with the F2 and sigma of its SHELX
// copy, where they set F2 back to the intensity read and refused the file
// ("does not fit the columns") or kept 2 reflections of the whole range.
TEST(ReflectionFileRuns, SortedRawFileKeepsItsDividedIntensities) {
  std::ostringstream raw;
  for (int i = 1; i <= 40; ++i)
    raw << std::setw(4) << i % 7 - 3 << std::setw(4) << i % 5 << std::setw(4) << i / 5 + 1 << std::setw(8)
        << (i == 7 ? 2500000 : 1000 * i) << std::setw(8) << 30 * i << std::setw(4) << 1
        << " 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n";
  suite_testing::in_scratch_dir here;
  for (const char* key : {"int", "isig"}) {
    empty_folder();
    std::ofstream("r.raw") << raw.str();
    std::ofstream("job.cfl") << "FILE r.raw\nSORT " << key << "\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}, "0 0\n"), 0) << key;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_TRUE(holds(screen, " >> F2 and sigmas have been divided by 10** 2")) << screen;
    const std::string sorted = std::string("r_sort_") + (key == std::string("int") ? "i" : "isig") + ".hkl";
    ASSERT_EQ(sorted_lines(sorted).size(), 40u) << key << "\n" << screen;
    EXPECT_EQ(sorted_lines(sorted), sorted_lines("r_raw.hkl")) << key;
    EXPECT_EQ(suite_testing::read_file(sorted).substr(0, 32), "  -3   2   225000.00    2.10   1") << key;
  }
}

// The reflection list of an .fcf file is read whole or refused: a line that
// does not read is named with its line, and no R1 and wR2 are given, where
// the list ended there in silence (R1 of the lines before it); a reflection
// of sigma 0, which carries no weight, is said beside wR2.
TEST(ReflectionFileRuns, FcfListReadWholeOrRefused) {
  const std::string head = "data_x\n_cell_length_a 5\nloop_\n _refln_index_h\n _refln_index_k\n _refln_index_l\n"
                           " _refln_F_squared_calc\n _refln_F_squared_meas\n _refln_F_squared_sigma\n"
                           " _refln_observed_status\n";
  const std::string rows = "   1   0   0  100.00   81.00    2.00 o\n   0   1   0   64.00   49.00    1.00 o\n";
  suite_testing::in_scratch_dir here;
  empty_folder();
  // R1 = (1 + 1 + 1) / (9 + 7 + 6); wR2 of the two weighted reflections.
  std::ofstream("z.fcf") << head << rows << "   0   0   1   25.00   36.00    0.00 o\n";
  std::ofstream("job.cfl") << "FCF_FILE z.fcf\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0);
  std::string screen = suite_testing::read_file("screen.txt");
  const double wr2 = std::sqrt((19.0 * 19.0 / 4.0 + 15.0 * 15.0) / (81.0 * 81.0 / 4.0 + 49.0 * 49.0));
  std::ostringstream r1, wR2;
  r1 << std::fixed << std::setprecision(4) << "      R1 =     " << 3.0 / 22.0 << "\n";
  wR2 << std::fixed << std::setprecision(4) << "     wR2 =     " << wr2 << "\n";
  EXPECT_TRUE(holds(screen, r1.str()) && holds(screen, wR2.str())) << r1.str() << wR2.str() << screen;
  EXPECT_TRUE(holds(screen, "  >> 1 reflection of z.fcf with a sigma of 0 or below has no weight in wR2.")) << screen;
  const struct {
    std::string line, said;
  } bad[] = {
      {"   0   0   1   25.00   36.0.0    1.00 o\n", "  >> Line 13 of b.fcf cannot be read: "},
      {"   0   0   1   25.00\n", "  >> Line 13 of b.fcf cannot be read: it holds fewer than h, k, l, Fc2, Fo2 and sigma"},
  };
  for (const auto& b : bad) {
    std::ofstream("b.fcf") << head << rows << b.line << "   1   1   1   10.00   10.00    1.00 o\n";
    std::ofstream("job.cfl") << "FCF_FILE b.fcf\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 1) << b.line;
    screen = suite_testing::read_file("screen.txt");
    EXPECT_TRUE(holds(screen, b.said)) << b.line << screen;
    EXPECT_TRUE(holds(screen, ": no R1 and wR2 are given.")) << screen;
    EXPECT_FALSE(holds(screen, " R1 = ")) << screen;
  }
}

// The theta limits of the results CIF are those of the wavelength that CIF
// states: WAVE 0.71073, which the screen's thetas take as the Mo Kalpha1
// line 0.70932, gives the CIF's 0.71073 and its thetas, as the settings'
// wave does, where the CIF stated 0.71073 beside the thetas of 0.70932.
TEST(ReflectionFileRuns, CifThetasOfTheWavelengthItStates) {
  const double pi = std::acos(-1.0);
  // In a 5 x 6 x 7 A cell: the largest d of 1 0 0, the smallest of 4 3 2.
  const double d_max = 5.0, d_min = 1.0 / std::sqrt(16.0 / 25.0 + 9.0 / 36.0 + 4.0 / 49.0);
  const auto theta = [&](double lambda, double d) { return std::asin(lambda / (2.0 * d)) * 180.0 / pi; };
  std::ostringstream cif, screen_limits;
  cif << std::fixed << std::setprecision(2) << "_diffrn_reflns_theta_min                " << std::setw(6)
      << theta(0.71073, d_max) << "\n_diffrn_reflns_theta_max                " << std::setw(6) << theta(0.71073, d_min)
      << "\n";
  screen_limits << std::fixed << std::setprecision(2) << ". theta_min, theta_max (deg.):  " << std::setw(6)
                << theta(0.70932, d_max) << "  " << std::setw(6) << theta(0.70932, d_min) << "\n";
  const struct {
    std::string settings, wave;
  } cases[] = {{"", "WAVE 0.71073\n"}, {"[DEVICE]\nwave = 0.71073\n", ""}};
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    empty_folder();
    if (!c.settings.empty()) std::ofstream("tabulon.ini") << c.settings;
    std::ofstream("p.hkl") << "   1   0   0  100.00    1.00\n   4   3   2  100.00    1.00\n   2   2   2   10.00    1.00\n";
    std::ofstream("job.cfl") << "ACTA\nCELL 5 6 7 90 90 90\n" << c.wave << "FILE p.hkl\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.settings << c.wave;
    const std::string written = suite_testing::read_file("tabulon.cif");
    EXPECT_TRUE(holds(written, "_diffrn_radiation_wavelength               0.71073\n")) << written;
    EXPECT_TRUE(holds(written, cif.str())) << cif.str() << written;
    EXPECT_TRUE(holds(suite_testing::read_file("screen.txt"), screen_limits.str()))
        << screen_limits.str() << suite_testing::read_file("screen.txt");
  }
}

// The files written from a reflection file take its name in its own folder,
// as HKL_POS names its file: the merged file of ./x.hkl is ./x_merge.hkl and
// that of sub.d/p.hkl sub.d/p_merge.hkl (not _merge.hkl and sub_merge.hkl in
// the working folder), the SHELX copy of sub.d/r.raw sub.d/r_raw.hkl, the
// plot of sub.d/run.fcf sub.d/run_FCF.pgf.
TEST(ReflectionFileRuns, FilesWrittenBesideTheFileRead) {
  const std::string reflections = "   1   0   0  100.00    1.00\n  -1   0   0  102.00    1.00\n   0   1   0   50.00    1.00\n";
  const std::string raw = "   1   2   3  100.00    5.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n";
  const std::string fcf = "data_x\nloop_\n _refln_index_h\n _refln_observed_status\n   1   0   0  100.00   81.00    2.00 o\n";
  const struct {
    std::string file, text, job, written, not_written;
  } cases[] = {
      {"x.hkl", reflections, "FILE ./x.hkl NO_STAT\nMERGE\n", "x_merge.hkl", "_merge.hkl"},
      {"sub.d/p.hkl", reflections, "FILE sub.d/p.hkl NO_STAT\nMERGE\n", "sub.d/p_merge.hkl", "sub_merge.hkl"},
      {"sub.d/r.raw", raw, "FILE sub.d/r.raw\n", "sub.d/r_raw.hkl", "sub_raw.hkl"},
      {"sub.d/run.fcf", fcf, "FCF_FILE sub.d/run.fcf PLOT\n", "sub.d/run_FCF.pgf", "sub_FCF.pgf"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    empty_folder();
    fs::create_directory("sub.d");
    std::ofstream(c.file) << c.text;
    std::ofstream("job.cfl") << "CELL 5 6 7 90 90 90\nWAVE 0.8\nSPGR P m m m\n" << c.job;
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.job << suite_testing::read_file("screen.txt");
    EXPECT_TRUE(fs::exists(c.written)) << c.job << suite_testing::read_file("screen.txt");
    EXPECT_FALSE(fs::exists(c.not_written)) << c.job;
  }
}

// Intensities of a hand-made crystal: a value of the reflection's orbit under
// the rotations given (and Friedel's law), 0 where the absences say.
using Orbit = std::function<std::vector<std::array<int, 3>>(int, int, int)>;
float orbit_intensity(const Orbit& orbit, int h, int k, int l) {
  std::array<int, 3> first{h, k, l};
  for (const auto& m : orbit(h, k, l)) {
    first = std::min(first, m);
    first = std::min(first, std::array<int, 3>{-m[0], -m[1], -m[2]});
  }
  const unsigned hash = unsigned((first[0] + 17) * 7919 + (first[1] + 17) * 104729 + (first[2] + 17) * 1299709);
  return 100.0f + float(hash % 9001) / 10.0f;
}
std::string made_reflections(int top, const Orbit& orbit, const std::function<bool(int, int, int)>& absent) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2);
  for (int h = -top; h <= top; ++h)
    for (int k = -top; k <= top; ++k)
      for (int l = -top; l <= top; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const float f2 = absent(h, k, l) ? 0.0f : orbit_intensity(orbit, h, k, l);
        text << std::setw(4) << h << std::setw(4) << k << std::setw(4) << l << std::setw(8) << f2 << std::setw(8)
             << 1.0f + 0.01f * f2 << "\n";
      }
  return text.str();
}

// SEARCH_SPGR lists P 32 1 2 and P 64 2 2 on data that fit them, with their
// Hall symbols of 16 characters whole, where the two groups were never tried,
// and their absence counts in the column of every other row's, where the
// long symbol pushed them one column right.
TEST(ReflectionFileRuns, SpaceGroupCheckListsEveryGroupOfTheSystem) {
  const Orbit none = [](int h, int k, int l) { return std::vector<std::array<int, 3>>{{h, k, l}}; };
  const auto screw = [](int h, int k, int l) { return h == 0 && k == 0 && l % 3 != 0; };
  const struct {
    const char* system;
    const char* row;
  } cases[] = {
      {"TRIG", ".   153                   P 32 1 2              P 32 2c (0 0 -1)      6     N\n"},
      {"HEXA", ".   181                   P 64 2 2              P 64 2c (0 0 -1)      6     N\n"},
  };
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("t.hkl") << made_reflections(4, none, screw);
    std::ofstream("job.cfl") << "CELL 5 5 9 90 90 120\nFILE t.hkl NO_STAT\nSEARCH_SPGR " << c.system << "\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.system;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_TRUE(holds(screen, c.row)) << c.system << "\n" << screen;
    // Every row of the list is as long, its count and centric mark in the same columns.
    std::istringstream rows(screen.substr(screen.find(" => LIST OF POSSIBLE SPACE GROUPS")));
    int listed = 0;
    for (std::string row; std::getline(rows, row);)
      if (row.size() > 8 && row[5] == '.' && row.compare(0, 2, "  ") == 0) {
        ++listed;
        EXPECT_EQ(row.size(), std::string(c.row).size() + 4) << c.system << "\n" << row;
      }
    EXPECT_GT(listed, 1) << screen;
  }
}

// SEARCH_TETRA on a primitive tetragonal crystal finds its fourfold axis as
// it does after a SEARCH_SPGR TETRA line, where before any such line it tried
// no primitive group ("Rint = 0.00 []" in every setting, no axis). The
// crystal: P 42/n with its fourfold along a, in a file of upper-case name,
// whose result file is named after it.
TEST(ReflectionFileRuns, TetragonalSearchOfAPrimitiveCrystal) {
  // Standard indices (H, K, L) = (k, l, h): the fourfold along the file's a.
  const Orbit four_over_m = [](int h, int k, int l) {
    const int H = k, K = l, L = h;
    return std::vector<std::array<int, 3>>{{L, H, K}, {L, -K, H}, {L, -H, -K}, {L, K, -H}};
  };
  const auto absent = [](int h, int k, int l) {
    const int H = k, K = l, L = h;
    return (L == 0 && (H + K) % 2 != 0) || (H == 0 && K == 0 && L % 2 != 0);
  };
  const std::string data = made_reflections(5, four_over_m, absent);
  const std::string start = "CELL 10.4 10 10 90 90 90\nWAVE 0.8\nFILE TET.HKL NO_STAT\n";
  suite_testing::in_scratch_dir here;
  std::string found[2];
  for (int run = 0; run < 2; ++run) {
    empty_folder();
    std::ofstream("TET.HKL") << data;
    std::ofstream("job.cfl") << start << (run == 1 ? "SEARCH_SPGR TETRA\n" : "") << "SEARCH_TETRA\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << run;
    const std::string screen = suite_testing::read_file("screen.txt");
    const std::size_t from = screen.find("        abc setting : Rint =");
    ASSERT_NE(from, std::string::npos) << screen;
    found[run] = screen.substr(from, screen.find("     >> HKL file : ", from) - from);
    EXPECT_TRUE(holds(found[run], "     >> Probable tetragonal axis : a (setting = bca)")) << found[run];
    EXPECT_TRUE(holds(found[run], "[P 42/n")) << found[run];
    EXPECT_TRUE(holds(screen, "     >> HKL file : TET_bca.hkl")) << screen;
    EXPECT_TRUE(fs::exists("TET_bca.hkl"));
  }
  EXPECT_EQ(found[0], found[1]);
}

// The setting searches need a cell: without one they are refused and the run
// fails, where they listed a cell of zeros, "Angle alfa (0.00000) too far
// from 90.0 deg.", and ended well; their limits are written with the leading
// zero ("[delta_max = 0.50 A]", where it was ".50").
TEST(ReflectionFileRuns, SettingSearchesNeedACell) {
  suite_testing::in_scratch_dir here;
  for (const char* search : {"SEARCH_MONO", "SEARCH_TETRA"})
    for (const bool typed : {false, true}) {
      empty_folder();
      std::ofstream("win.hkl") << window_reflections;
      const std::string lines = std::string("WAVE 0.8\nFILE win.hkl\n") + search + "\n";
      std::ofstream("job.cfl") << lines;
      EXPECT_EQ(typed ? run_tabulon({}, lines + "END\n0\n") : run_tabulon({"job.cfl"}), typed ? 0 : 1) << search;
      const std::string screen = suite_testing::read_file("screen.txt");
      EXPECT_TRUE(holds(screen, "!! CELL keyword mandatory for the Rint calculation procedure !!")) << search << screen;
      EXPECT_FALSE(holds(screen, "too far from")) << search << screen;
    }
  empty_folder();
  std::ofstream("win.hkl") << window_reflections;
  std::ofstream("job.cfl") << "CELL 5 6 7 90 90 90\nWAVE 0.8\nFILE win.hkl\nSEARCH_TETRA\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0);
  const std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_TRUE(holds(screen, "       . delta_max_parameters  = 0.50 A\n")) << screen;
  EXPECT_TRUE(holds(screen, "       . delta_max_angles      = 2.50 deg.\n")) << screen;
  EXPECT_TRUE(holds(screen, "      => Cell parameter a (   5.00000) too far from the others !! [delta_max = 0.50 A]\n"))
      << screen;
}

// A line of indices 0 0 0 in the middle of a .RAW file ends its reflections
// both ways the file is read, said with the lines it leaves out: FILE holds
// the reflections before it, the conversion of the command line writes them
// alone, where FILE left the others out without a word and the conversion
// wrote every line, the 0 0 0 line in the middle of its SHELX file.
TEST(ReflectionFileRuns, AZeroLineEndsARawFileBothWays) {
  suite_testing::in_scratch_dir here;
  const std::string tail = "   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n";
  const std::string before = "   1   2   3  100.00    5.00" + tail + "   2   0   0  200.00    6.00" + tail;
  const std::string rest = "   0   0   0    0.00    0.00" + tail + "   3   0   0  300.00    7.00" + tail +
                           "   0   4   0  400.00    8.00" + tail;
  const std::string said = "> Line 3 of mid.raw, 0 0 0, ends its reflections: the 2 lines after it are left out.";
  empty_folder();
  std::ofstream("mid.raw") << before << rest;
  std::ofstream("job.cfl") << "FILE mid.raw\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0);
  std::string screen = suite_testing::read_file("screen.txt");
  EXPECT_TRUE(holds(screen, said)) << screen;
  EXPECT_TRUE(holds(screen, "  >> Total number of reflections:                 2")) << screen;
  const std::string held = suite_testing::read_file("mid_raw.hkl");
  empty_folder();
  std::ofstream("mid.raw") << before << rest;
  EXPECT_EQ(run_tabulon({"mid.raw"}), 0);
  screen = suite_testing::read_file("screen.txt");
  EXPECT_TRUE(holds(screen, said)) << screen;
  EXPECT_EQ(suite_testing::read_file("mid_raw.HKL"), held);
  EXPECT_EQ(sorted_lines("mid_raw.HKL").size(), 2u);
  // A file of the 0 0 0 line alone gives no reflection: refused both ways,
  // where the conversion wrote the 0 0 0 line as a reflection and ended well.
  for (const bool converted : {false, true}) {
    empty_folder();
    std::ofstream("zero.raw") << rest.substr(0, rest.find('\n') + 1);
    std::ofstream("job.cfl") << "FILE zero.raw\n";
    EXPECT_EQ(run_tabulon({converted ? "zero.raw" : "job.cfl"}), 1) << converted;
    EXPECT_TRUE(holds(suite_testing::read_file("screen.txt"),
                      std::string("  >>> No reflection could be read from zero.raw: zero_raw.") + (converted ? "HKL" : "hkl") +
                          " is not written !"))
        << suite_testing::read_file("screen.txt");
    EXPECT_FALSE(fs::exists("zero_raw.HKL") || fs::exists("zero_raw.hkl")) << converted;
  }
}

}  // namespace
