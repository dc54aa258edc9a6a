// Numfetch: the options of a directive, and runs on a small tree of numors
// written by the tests (summed counts with their monitor normalisation,
// grouping, file names, directives files, the information table), and the
// J5Q integration on numor records made here.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "numfetch.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;
namespace lid = latx_instrument_data;
using numfetch::run_options;
using runtime_format::format_line;
using runtime_format::format_records;

std::string read_file(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder as a directive gives it: between double quotes, since every "-"
// outside them starts an argument and the scratch folder may hold one.
std::string in_quotes(const std::string& folder) { return "\"" + folder + "\""; }

// A J4Q numor in the block format: monitor, time, start angle, the three
// temperatures, the wavelength and the counts of its cells.
std::string j4q_numor(int numor, float monitor, float time, float t_sample, const std::vector<float>& counts) {
  std::vector<std::string> lines;
  const auto block = [&](char kind, std::vector<int> header) {
    header.resize(10, 0);
    lines.push_back(std::string(80, kind));
    lines.push_back(format_line("(10i8)", header));
  };
  block('R', {numor, 0, 0});
  const std::string a1 = "J4Q exp_name  31-Jan-24 10:00:00";
  block('A', {static_cast<int>(a1.size()), 0});
  lines.push_back(a1);
  const std::string a2 = "test sample";
  block('A', {static_cast<int>(a2.size()), 0});
  lines.push_back(a2);
  block('S', {1, 0, 0, 0, 0, 0});
  std::vector<int> ints(31, 0);
  ints[7] = 42;
  block('I', {31, 0});
  for (const std::string& l : format_records("(10i8)", ints)) lines.push_back(l);
  std::vector<float> reals(50, 0.0f);
  reals[0] = monitor;
  reals[1] = time;
  reals[2] = 10.0f;  // first 2theta
  reals[14] = 300.0f;
  reals[15] = 299.0f;
  reals[16] = t_sample;
  reals[17] = 2.52f;
  block('F', {50, 0});
  for (const std::string& l : format_records("(5e16.8)", reals)) lines.push_back(l);
  block('F', {static_cast<int>(counts.size()), 0});
  for (const std::string& l : format_records("(5e16.8)", counts)) lines.push_back(l);
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The data tree: numors 101..(100 + n), counts 10 k + c (numor k, cell c),
// monitors 1000 k, sample temperatures from the list (10 K upwards without one).
std::string write_tree(int n, const std::vector<float>& temperatures = {}) {
  const fs::path dir = suite_testing::scratch_path() / "data";
  fs::create_directories(dir);
  for (int k = 1; k <= n; ++k) {
    std::vector<float> counts;
    for (int c = 1; c <= 5; ++c) counts.push_back(static_cast<float>(10 * k + c));
    const float t = temperatures.empty() ? 10.0f + k : temperatures[static_cast<std::size_t>(k - 1)];
    std::ofstream(dir / format_line("(I6.6)", 100 + k)) << j4q_numor(100 + k, 1000.0f * k, 60.0f, t, counts);
  }
  return dir.string();
}

// A single-crystal numor of an omega scan: a cubic crystal of a = 5 A
// (UB = 0.2 I), detector at 2theta = `gamma` degrees, wavelength 1.25 A,
// frames at the omegas given, every one of the `pixels` pixels counting
// `count`. A frame file (J41) begins every frame with an S block.
struct Sxtal_Layout {
  std::string instrument = "J1";
  int pixels = 1024;
  float gamma = 30.0f;
  bool frame_markers = false;
};

// The blocks of a numor file: a line of the block's letter, a header of ten
// integers (the count of values first), then its values.
struct Numor_Blocks {
  std::vector<std::string> lines;
  void block(char kind, std::vector<int> header) {
    header.resize(10, 0);
    lines.push_back(std::string(80, kind));
    lines.push_back(format_line("(10i8)", header));
  }
  void text(const std::string& a) {
    block('A', {static_cast<int>(a.size()), 0});
    lines.push_back(a);
  }
  void reals(const std::vector<float>& values) {
    block('F', {static_cast<int>(values.size()), 0});
    for (const std::string& l : format_records("(5e16.8)", values)) lines.push_back(l);
  }
  void ints(const std::vector<int>& values) {
    block('I', {static_cast<int>(values.size()), 0});
    for (const std::string& l : format_records("(10i8)", values)) lines.push_back(l);
  }
  std::string str() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
};

std::string sxtal_numor(int numor, const std::vector<float>& omegas, int count, const Sxtal_Layout& layout) {
  Numor_Blocks b;
  b.block('R', {numor, 0, 0});
  b.text(latx_string_utilities::fit_width(layout.instrument, 4) + "exp_name  31-Jan-24 10:00:00");
  b.text(latx_string_utilities::fit_width("crystal title", 72) + "omega   ");
  std::vector<int> sizes(31, 0);
  sizes[1] = 2;   // area detector
  sizes[3] = 3;   // principal angle
  sizes[4] = 2;   // angles per frame
  sizes[6] = static_cast<int>(omegas.size());
  sizes[8] = 1;
  sizes[23] = layout.pixels;
  b.ints(sizes);
  std::vector<float> header(50, 0.0f);
  header[0] = header[1] = header[2] = -1.0f;     // h, k, l at the start of the scan
  header[5] = 15.0f;                             // phi, chi, omega, 2theta, psi from value 4
  header[6] = layout.gamma;
  header[8] = header[12] = header[16] = 0.2f;    // UB, row by row
  header[17] = 1.25f;                            // wavelength
  header[21] = header[22] = header[23] = 3.0f;   // h, k, l at the end of the scan
  b.reals(header);
  for (const float omega : omegas) {
    if (layout.frame_markers) b.block('S', {});
    b.reals({60000.0f, 1000.0f, 0.0f, 1000.0f * omega, 1000.0f * layout.gamma});
    b.ints(std::vector<int>(static_cast<std::size_t>(layout.pixels), count));
  }
  return b.str();
}

// A J5Q numor of frames at the given bank angles (monitor 1000 each), every
// cell counting 10, at 2.52 A.
std::string j5q_numor(int numor, const std::vector<float>& banks) {
  Numor_Blocks b;
  b.block('R', {numor, 0, 0});
  b.text("J5Q exp_name  31-Jan-24 10:00:00");
  b.text(latx_string_utilities::fit_width("j5q test numor", 72) + "2theta  ");
  b.block('S', {1});
  std::vector<float> header(50, 0.0f);
  header[17] = 2.52f;
  header[35] = banks.front();
  header[36] = 0.05f;
  header[45] = header[46] = header[47] = 295.0f;
  b.reals(header);
  std::vector<int> sizes(31, 0);
  sizes[3] = sizes[4] = 1;
  sizes[6] = static_cast<int>(banks.size());
  sizes[8] = 1;
  sizes[23] = 16384;
  b.ints(sizes);
  for (const float bank : banks) {
    b.reals({60000.0f, 1000.0f, 163840.0f, 1000.0f * bank});
    b.ints(std::vector<int>(16384, 10));
  }
  return b.str();
}

std::string j1_numor(int numor, const std::vector<float>& omegas, int count) {
  return sxtal_numor(numor, omegas, count, {});
}

struct Run_Result {
  int status = -1;
  std::string screen, log;
};

// Runs the program in the scratch directory with the command line, the keys
// typed (Enter alone by default).
Run_Result run_numfetch(const std::string& command_line, const std::string& second = "",
                        const std::string& keys = "\n\n") {
  suite_testing::in_scratch_dir here;
  std::ofstream("keys.txt") << keys;
  EXPECT_EQ(runtime_units::open(5, "keys.txt", {.status = "old", .action = "read"}), 0);
  EXPECT_EQ(runtime_units::open(6, "screen.txt", {.status = "replace"}), 0);
  Run_Result r;
  r.status = numfetch::numfetch_main(command_line, second);
  runtime_units::close(5);
  runtime_units::close(6);
  r.screen = read_file("screen.txt");
  r.log = read_file("numfetch.log");
  return r;
}

// The x, y, sigma lines of an XYDATA file.
std::vector<std::array<float, 3>> xys_points(const std::string& file) {
  std::vector<std::array<float, 3>> points;
  std::istringstream in(read_file(file));
  for (std::string line; std::getline(in, line);) {
    std::istringstream values(line);
    std::array<float, 3> p{};
    std::string extra;
    if (values >> p[0] >> p[1] >> p[2] && !(values >> extra)) points.push_back(p);
  }
  return points;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Parses a directive with the screen captured; the result and the screen.
std::pair<int, std::string> parse(const std::string& line) {
  testing::internal::CaptureStdout();
  const int result = numfetch::Read_Arguments(line);
  return {result, testing::internal::GetCapturedStdout()};
}

TEST(Numfetch_Arguments, NumorBlocksAndSteps) {
  const std::string dir = " -dir " + in_quotes(suite_testing::scratch_path().string()) + " ";
  auto [r, out] = parse("-ins J4Q" + dir + "-num 100 200 -3");
  ASSERT_EQ(r, 0) << out;
  EXPECT_EQ(run_options.n_blocks, 1);
  EXPECT_EQ(run_options.block_first[0], 100);
  EXPECT_EQ(run_options.block_last[0], 200);
  EXPECT_TRUE(run_options.skip_multiples);
  EXPECT_EQ(run_options.skip_every, 3);
  EXPECT_EQ(run_options.code_name, "J4Q");
  std::tie(r, out) = parse("-ins J4Q" + dir + "-num 200 100");
  EXPECT_EQ(std::make_pair(run_options.block_first[0], run_options.block_last[0]), std::make_pair(100, 200));
  EXPECT_FALSE(run_options.skip_multiples);
  std::tie(r, out) = parse("-ins J4Q" + dir + "-num 10 20 30 40");
  EXPECT_EQ(run_options.n_blocks, 2);
  EXPECT_EQ(run_options.numor_step, 1);
  std::tie(r, out) = parse("-ins J4Q" + dir + "-num 100 110 2");
  EXPECT_EQ(run_options.numor_step, 2);

  struct Refused {
    std::string line;
    const char* message;
  };
  const Refused refused[] = {
      {"-ins J4Q" + dir + "-num 1 2 3 4 5", " => Message Error: The number of blocks for Numors are wrong!\n"},
      {"-ins J4Q" + dir + "-num 0 5", " => Message Error: Numors numbers are not valid!\n"},
      {"-ins J4Q" + dir + "-num 1 5 0", " => Message Error: The step between Numors cannot be zero!\n"},
      {"-ins" + dir + "-num 1", " => Message Error: The instrument name is empty!\n"},
      {"-ins J4Q -num 1", " => Message Error: Directory Data for Numors for Windows System have to be written!\n"},
      {"-ins J4Q" + dir, " => Message Error: No numors were written!\n"},
      {"-num 5" + dir, " => Message Error: Instrument name was not provided!\n"},
      {"-ins J4Q" + dir + "-num 1 -add 5", " => Message Error: The correct format for 'add' is: -add T dT  or -add N n\n"},
      {"-ins J4Q" + dir + "-num 1 -lab K", " => Message Error: At the moment the only option is -label T\n"},
      {"-ins J4Q" + dir + "-num 1 -what", " => Message Error:  Command line: -what\n"},
      {"-ins J4Q" + dir + "-num 1 -zer -0.5", ""},
      {"-ins J4Q" + dir + "-num 1 -dex 7", ""},
      {"-ins J4Q" + dir + "-num 1 -yc 2014", ""},
      {"no options at all", " => Message Error: Not valid arguments on the command line\n"},
      {"-ins J4Q" + dir + "-num 102601.5 102602",
       " => Message Error: The Numor number \"102601.5\" of the argument \"-num 102601.5 102602\" is not a whole number\n"},
      {"-ins J4Q" + dir + "-num 1/0",
       " => Message Error: The Numor number \"1/0\" of the argument \"-num 1/0\" is not a whole number\n"},
      {"-ins J4Q" + dir + "-num 101 1e3",
       " => Message Error: The Numor number \"1e3\" of the argument \"-num 101 1e3\" is not a whole number\n"},
      {"-ins J4Q" + dir + "-num 101 99999999999",
       " => Message Error: The Numor number \"99999999999\" of the argument \"-num 101 99999999999\" is not a whole number\n"},
  };
  for (const Refused& c : refused) {
    std::tie(r, out) = parse(c.line);
    EXPECT_EQ(r, 1) << c.line;
    EXPECT_EQ(out, c.message) << c.line;
  }
}

TEST(Numfetch_Arguments, OptionValuesAndKeptFields) {
  const fs::path base = suite_testing::scratch_path();
  fs::create_directories(base / "data-files");
  fs::create_directories(base / "data");
  const std::string dir = " -dir " + in_quotes(base.string()) + " ";
  run_options = numfetch::Run_Options{};
  auto [r, out] = parse("-INS j53" + dir + "-num 5 -add N 0 -xmin 12.5 -cod \"my code\" -dex 3 7 -cex 9 -yc 2014 5 "
                        "-per 31.25 -lab t -tor 60.0 -fmt 2 -det 7 -zer 0.1");
  ASSERT_EQ(r, 0) << out;
  EXPECT_EQ(run_options.instrument, "j53 ");
  EXPECT_TRUE(run_options.is_powder);
  EXPECT_EQ(run_options.add_block, 1);
  EXPECT_EQ(out, " => Minimum Twotheta output:   12.500 degrees\n");
  EXPECT_EQ(run_options.code_name, "my code");
  EXPECT_TRUE(run_options.excluded_tubes(3) && run_options.excluded_tubes(7) && !run_options.excluded_tubes(4));
  EXPECT_TRUE(run_options.excluded_cells(9));
  EXPECT_TRUE(run_options.year_cycle_valid);
  EXPECT_EQ(run_options.norm_signed, -60.0f);
  EXPECT_EQ(run_options.out_format, 2);
  EXPECT_EQ(run_options.det_number, 7);
  EXPECT_TRUE(run_options.data_dir.ends_with("/"));

  // A later directive keeps the kept fields and resets the others.
  std::tie(r, out) = parse("-ins J1" + dir + "-num 5 -add -yc 1970 2 -add T 0.001");
  ASSERT_EQ(r, 0) << out;
  EXPECT_FALSE(run_options.is_powder);
  EXPECT_EQ(run_options.add_block, 1);
  EXPECT_TRUE(run_options.xmin_given);
  EXPECT_TRUE(run_options.excluded_tubes(3));
  EXPECT_FLOAT_EQ(run_options.add_dT, 0.01f);
  EXPECT_FALSE(run_options.year_cycle_valid);
  EXPECT_EQ(run_options.norm_value, -1.0f);
  EXPECT_EQ(run_options.code_name, "J1");

  // A directory with a "-" is cut there unless quoted (named from the scratch
  // folder, whose own path may hold a "-").
  suite_testing::in_scratch_dir here;
  std::tie(r, out) = parse("-ins J4Q -num 1 -dir data-files");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(out, " => Message Error:  Command line: -files\n");
  std::tie(r, out) = parse("-ins J4Q -num 1 -dir \"data-files\"");
  EXPECT_EQ(r, 0) << out;
  EXPECT_EQ(run_options.data_dir, "data-files/");

  // The UB-matrix file: three rows and a wavelength; a missing file only says so.
  std::ofstream("ubfrom.raf") << "0.1 0 0\n0 0.2 0\n0 0 0.3\n1.54\n";
  std::tie(r, out) = parse("-ins J1" + dir + "-num 5 -mat");
  EXPECT_TRUE(run_options.ub_given);
  EXPECT_FLOAT_EQ(run_options.ub_matrix(2, 2), 0.2f);
  EXPECT_FLOAT_EQ(run_options.ub_wave, 1.54f);
  std::tie(r, out) = parse("-ins J1" + dir + "-num 5 -mat none.raf");
  EXPECT_EQ(r, 0);
  EXPECT_EQ(out, "  The UB-matrix file does not exist!, Numor UB-matrix will be used ... \n");
}

TEST(Numfetch_Arguments, HelpText) {
  testing::internal::CaptureStdout();
  numfetch::Write_Help();
  const std::string help = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count(help, "\n"), 71);
  EXPECT_TRUE(help.starts_with("  \n  NUMFETCH PROGRAM\n  ================\n"));
  EXPECT_NE(help.find("  The content of the file 'run_j53' in the last example is formed by the four lines below:\n"
                      " -ins J53 -dir \"C:\\Disk-D\\Data\\xxx\\yyyy\\J53\" -num 897965  897972 -add &       \n"),
            std::string::npos);
  EXPECT_TRUE(help.ends_with(" 2551  2552     \n  \n"));
}

TEST(Numfetch_Run, SumsTheNumorsWithMonitorNormalisation) {
  const std::string dir = write_tree(3);
  const Run_Result r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 101 103 -add -nor 1000 -cod sum");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.log.find(" => All Numors have been added in a single file\n"), std::string::npos);
  EXPECT_NE(r.screen.find(" => Writing file: sum_0001.xys\n"), std::string::npos);
  const auto points = xys_points(suite_testing::scratch_file("sum_0001.xys"));
  ASSERT_EQ(points.size(), 5u);
  for (int c = 1; c <= 5; ++c) {
    // Counts added over the three numors, normalised to a monitor of 1000
    // from the summed monitor 6000.
    const double added = (10 + c) + (20 + c) + (30 + c);
    EXPECT_NEAR(points[c - 1][1], added * 1000.0 / 6000.0, 1e-3) << c;
    EXPECT_NEAR(points[c - 1][2], std::sqrt(added) * 1000.0 / 6000.0, 1e-3) << c;
  }
  EXPECT_NEAR(points[0][0], 10.0f, 1e-4f);
  EXPECT_TRUE(r.screen.ends_with(" => Press <enter> to finish "));
}

// A numor that cannot be read is named and dropped, the others are added or
// written each, and the run fails.
TEST(Numfetch_Run, ADamagedNumorFailsTheRunAndTheOthersAreWritten) {
  const std::string dir = write_tree(3);
  // A count of numor 102 that is not a number.
  const fs::path damaged = fs::path(dir) / "000102";
  std::string text = read_file(damaged.string());
  const std::size_t at = text.rfind("  0.21000000E+02");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 16, "             abc");
  std::ofstream(damaged) << text;

  // The data folder by its relative name, so that the module's message of 150 characters holds the whole path.
  Run_Result r = run_numfetch("-ins J4Q -dir data -num 101 103 -add -nor 1000 -cod sum");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => Message Error:  The numor data/000102 is damaged: line "), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find(" of the F block: 'abc' is not a number"), std::string::npos) << r.screen;
  // The log, to which the last line sends the user, names the numor and its damage too.
  EXPECT_NE(r.log.find(" => Message Error:  The numor data/000102 is damaged: line "), std::string::npos) << r.log;
  EXPECT_NE(r.log.find(" of the F block: 'abc' is not a number"), std::string::npos) << r.log;
  EXPECT_NE(r.screen.find(" => Writing file: sum_0001.xys\n"), std::string::npos) << r.screen;
  // Numors 101 and 103 only: their counts over their monitors 1000 + 3000.
  const auto points = xys_points(suite_testing::scratch_file("sum_0001.xys"));
  ASSERT_EQ(points.size(), 5u);
  for (int c = 1; c <= 5; ++c) EXPECT_NEAR(points[c - 1][1], (40.0 + 2 * c) * 1000.0 / 4000.0, 1e-3) << c;
  EXPECT_NE(r.screen.find(" => Program Numfetch finished, but 1 numors could not be read"), std::string::npos);

  // One file per numor: the others are written, the run still fails.
  r = run_numfetch("-ins J4Q -dir data -num 101 103 -cod one");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "one_000101.xys"));
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "one_000102.xys"));
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "one_000103.xys"));
  // A count that holds a sign or a point alone, and a count line cut inside a value or after one:
  // no count is taken from them (a lone sign was read as 0, a cut value in part).
  struct damage {
    std::string count, said;
  };
  const std::string line = std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  const std::size_t column = at - text.rfind('\n', at);
  const std::string columns = std::to_string(column) + "-" + std::to_string(column + 15);
  const std::vector<damage> damages = {
      {"               -", "line " + line + ", columns " + columns + " of the F block: '-' is not a number"},
      {"               .", "line " + line + ", columns " + columns + " of the F block: '.' is not a number"},
      {"  0.2", "line " + line + ", columns " + columns + " of the F block: the line ends before this value"},
  };
  for (const damage& d : damages) {
    std::string changed = text;
    if (d.count.size() == 16) {
      changed.replace(at, 16, d.count);
    } else {
      const std::size_t end = changed.find('\n', at);
      changed.replace(at, end - at, d.count);
    }
    std::ofstream(damaged) << changed;
    fs::remove(suite_testing::scratch_path() / "sum_0001.xys");
    r = run_numfetch("-ins J4Q -dir data -num 101 103 -add -nor 1000 -cod sum");
    EXPECT_EQ(r.status, 1) << d.count;
    EXPECT_NE(r.screen.find(" => Message Error:  The numor data/000102 is damaged: " + d.said), std::string::npos)
        << r.screen;
    const auto kept = xys_points(suite_testing::scratch_file("sum_0001.xys"));
    ASSERT_EQ(kept.size(), 5u);
    for (int c = 1; c <= 5; ++c) EXPECT_NEAR(kept[c - 1][1], (40.0 + 2 * c) * 1000.0 / 4000.0, 1e-3) << c;
  }
}

// A folder in the place of a numor is no missing numor: it cannot be read,
// and the run fails with the others written.
TEST(Numfetch_Run, AFolderInTheNumorsPlaceFailsTheRun) {
  const std::string dir = write_tree(2);
  fs::remove(fs::path(dir) / "000102");
  fs::create_directory(fs::path(dir) / "000102");
  const Run_Result r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 101 102 -cod one");
  EXPECT_EQ(r.status, 1) << r.screen;
  EXPECT_NE(r.screen.find("The Numor " + dir + "/000102 cannot be read: it is a folder"), std::string::npos) << r.screen;
  EXPECT_NE(r.log.find(" => Message Error: The Numor " + dir + "/000102 cannot be read: it is a folder\n"),
            std::string::npos) << r.log;
  EXPECT_NE(r.screen.find(" => Program Numfetch finished, but 1 numors could not be read"), std::string::npos);
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "one_000101.xys"));
}

TEST(Numfetch_Run, ADirectiveThatReadsNoNumorFailsTheRun) {
  const std::string dir = write_tree(2);
  for (const char* directive : {" -num 201 203", " -num 201 203 -add", " -num 201 -lab T"}) {
    const Run_Result r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + directive);
    EXPECT_EQ(r.status, 1) << directive << "\n" << r.screen;
    EXPECT_NE(r.screen.find("The Numor " + dir + "/000201 doesn't exist"), std::string::npos) << r.screen;
    EXPECT_NE(r.log.find(" => Message Error: The Numor " + dir + "/000201 doesn't exist\n"), std::string::npos) << r.log;
    EXPECT_NE(r.screen.find(" => No numor of this directive could be read: no file is written\n"), std::string::npos);
    EXPECT_NE(r.screen.find(" => Program Numfetch finished, but no numor of a directive could be read"),
              std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find(" => Writing file:"), std::string::npos) << directive;
  }
}

// The program itself names a numor it cannot find by the path it looked for,
// in this system's separators, however the data folder was given.
TEST(Numfetch_Run, AMissingNumorIsNamedByItsPathOnThisSystem) {
  const std::string dir = write_tree(1);
  suite_testing::in_scratch_dir here;
  for (const std::string& given : {dir, dir + "/"}) {
    const int status = suite_testing::run_program(NUMFETCH_PROGRAM, {"-ins", "J4Q", "-dir", given, "-num", "101", "102"},
                                                  {.input = "/dev/null", .output = "screen.txt"});
    const std::string screen = read_file("screen.txt");
    EXPECT_EQ(status, 0) << given << "\n" << screen;
    EXPECT_NE(screen.find("The Numor " + dir + "/000102 doesn't exist"), std::string::npos) << given << "\n" << screen;
    EXPECT_EQ(screen.find('\\'), std::string::npos) << screen;
  }
}

// A pattern file that cannot be made (a folder stands in its place) is said
// and fails the run; the other files are written.
TEST(Numfetch_Run, AFileThatCannotBeWrittenFailsTheRun) {
  const std::string dir = write_tree(2);
  suite_testing::in_scratch_dir here;
  fs::create_directory("J4Q_000101.xys");
  const int status = suite_testing::run_program(NUMFETCH_PROGRAM, {"-ins", "J4Q", "-dir", dir, "-num", "101", "102"},
                                                {.input = "/dev/null", .output = "screen.txt"});
  const std::string screen = read_file("screen.txt");
  EXPECT_EQ(status, 1) << screen;
  EXPECT_NE(screen.find(" Error opening the file: J4Q_000101.xys for writing!"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => The file J4Q_000101.xys is not written"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Program Numfetch finished, but 1 files could not be written"), std::string::npos)
      << screen;
  EXPECT_TRUE(fs::is_regular_file("J4Q_000102.xys"));
}

TEST(Numfetch_Run, OneFilePerNumorWithTheirList) {
  const std::string dir = write_tree(7);
  Run_Result r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 101 108 -zer 0.1");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find("The Numor " + dir + "/000108 doesn't exist"), std::string::npos);
  std::vector<std::string> names;
  for (int k = 101; k <= 107; ++k) names.push_back(format_line("(A,I6.6,A)", "J4Q_", k, ".xys"));
  std::string list;
  for (const std::string& n : names) {
    EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / n)) << n;
    list += n + "\n";
  }
  EXPECT_EQ(read_file(suite_testing::scratch_file("J4Q.buf")), list);
  // The zero shift moves the points.
  EXPECT_NEAR(xys_points(suite_testing::scratch_file(names[0]))[0][0], 10.1f, 1e-4f);

  // Blocks of 4 numors: one file, the incomplete block not written; with -lab the temperature names it.
  r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 101 107 -add N 4");
  EXPECT_NE(r.log.find(" => Number of files to be created by adding:      4 numors at a time:     1\n"),
            std::string::npos);
  r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 101 -lab T -fmt 0 -det 7");
  EXPECT_NE(r.screen.find(" => Writing file: J4Q_000101_11p0K_Det_007.dat\n"), std::string::npos);
}

TEST(Numfetch_Run, FileNamesFormatsAndTheListOfTheRun) {
  const std::string dir = write_tree(7, {5.0f, 10000.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f});
  {
    suite_testing::in_scratch_dir here;
    std::ofstream("bad.cal") << "not a calibration\n";
  }
  struct Case {
    std::string options, file;  // the file named on the screen; "" when none is written
    bool written;
  };
  for (const Case& c : std::vector<Case>{
           {" -num 101 -lab T", "J4Q_000101_5p0K.xys", true},        // the blanks before 5.0 removed
           {" -num 102 -lab T", "J4Q_000102_******K.xys", true},     // 10000 K does not fit f6.1: no "p"
           {" -num 103 -fmt 2", "J4Q_000103.dat", true},
           {" -num 103 -fmt 3", "J4Q_000103", false},                // named, not written
           {" -num 103 -fmt 0 -det 7", "J4Q_000103_Det_007.dat", true}}) {
    const Run_Result r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + c.options);
    EXPECT_EQ(r.status, 0) << c.options << "\n" << r.screen;
    EXPECT_NE(r.screen.find(" => Writing file: " + c.file + "\n"), std::string::npos) << c.options << "\n" << r.screen;
    EXPECT_EQ(fs::exists(suite_testing::scratch_path() / c.file), c.written) << c.options;
  }
  // No J4Q calibration can be read: the library's text for every file, the patterns still written.
  Run_Result r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 103 104 -cal bad.cal");
  EXPECT_EQ(count(r.screen, " => Message Error:  Problems reading Calibration File for J4Q Instrument\n"), 2) << r.screen;
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "J4Q_000104.xys"));

  // The list of files opened by a directive of more than five files stays open for the run:
  // the next directive's file goes on it; a single-crystal directive between them does not stop the run.
  std::ofstream(fs::path(dir) / "000201") << j1_numor(201, {15.0f}, 5);
  {
    suite_testing::in_scratch_dir here;
    std::ofstream("run.txt") << "-ins J4Q -dir " << in_quotes(dir) << " -num 101 107 -cod many\n"
                             << "-ins J4Q -dir " << in_quotes(dir) << " -num 104 -cod one\n"
                             << "-ins J1 -dir " << in_quotes(dir) << " -num 201\n"
                             << "-ins J4Q -dir " << in_quotes(dir) << " -num 105 -cod after\n";
  }
  r = run_numfetch("-fil run.txt", "run.txt", "-1 -1 -1\n3 3 3\n2 2 2\n\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "Z_hkl_000201_000201.bin"));
  std::string list;
  for (int k = 101; k <= 107; ++k) list += format_line("(A,I6.6,A)", "many_", k, ".xys\n");
  EXPECT_EQ(read_file(suite_testing::scratch_file("many.buf")), list + "one_000104.xys\nafter_000105.xys\n");
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "after_000105.xys"));
}

TEST(Numfetch_Run, TemperatureWindows) {
  std::string dir = write_tree(4, {10.0f, 10.4f, 12.1f, 14.0f});
  Run_Result r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 101 104 -add T 1");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.log.find("\n\n => Adding numors by dT range:   1.0000 K\n\n      Numor: 000101"), std::string::npos)
      << r.log;
  EXPECT_NE(r.log.find("      Numor: 000102  Interval:     1 Temperature(K):   10.400\n"), std::string::npos);
  EXPECT_NE(r.log.find("      Numor: 000104  Interval:     3 Temperature(K):   14.000\n"), std::string::npos);
  EXPECT_NE(r.screen.find(" => Writing file: J4Q_0003.xys\n"), std::string::npos);

  fs::remove_all(dir);
  dir = write_tree(2, {10.0f, 11.0f});
  r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 101 102 -add T 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => Message Error: Some Numors weren't selected to be added in a particular range\n"),
            std::string::npos);
  EXPECT_NE(r.screen.find("    Numor: 000102  Interval:     0\n"), std::string::npos);
  EXPECT_EQ(r.screen.find(" => Writing file:"), std::string::npos);
}

TEST(Numfetch_Run, DirectivesFileAndInformationTable) {
  const std::string dir = write_tree(3);
  {
    suite_testing::in_scratch_dir here;
    std::ofstream("run.txt") << "  -ins J4Q -dir " << in_quotes(dir) << " &  ignored\n -num 101 -cod one\n"
                             << "-ins J4Q -dir " << in_quotes(dir)
                             << " &\n -num 102 -cod two\n\n-ins J4Q -num 103 -cod three\n";
    std::ofstream("dropped.txt") << "-ins J4Q -dir " << in_quotes(dir) << " &\n# the directive above is dropped\n";
    std::ofstream("empty.txt") << "";
  }
  Run_Result r = run_numfetch("-fil run.txt", "run.txt");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(" => Number of processed lines:  3\n => No more lines in run.txt to process\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "one_000101.xys"));
  EXPECT_TRUE(fs::exists(suite_testing::scratch_path() / "two_000102.xys"));
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "three_000103.xys"));
  EXPECT_NE(r.log.find(" => Final command line: \n   -ins J4Q -dir " + in_quotes(dir) + " -num 101 -cod one\n"),
            std::string::npos)
      << r.log;

  r = run_numfetch("-fil dropped.txt", "dropped.txt");
  EXPECT_NE(r.screen.find(" => Number of processed lines:  0\n"), std::string::npos);
  EXPECT_EQ(r.log.find(" => Final command line:"), std::string::npos);
  r = run_numfetch("-fil empty.txt", "empty.txt");
  EXPECT_NE(r.screen.find(" => Message Error:  Problems reading the instructions to run the program!\n"),
            std::string::npos);
  r = run_numfetch("-fil", "");
  EXPECT_NE(r.screen.find(" => Message Error:  Need the name of the file for Instructions!!\n"), std::string::npos);
  r = run_numfetch("-fil none.txt", "none.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => Message Error:  File with instructions to run the program not found!\n"
                          " => Message Error:  The file none.txt does not exist\n"),
            std::string::npos)
      << r.screen;
  fs::create_directory(suite_testing::scratch_path() / "folder.txt");
  r = run_numfetch("-fil folder.txt", "folder.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find(" => Message Error:  The file folder.txt cannot be read: "), std::string::npos) << r.screen;

  // The information table; its line of each numor on the screen too.
  r = run_numfetch("-ins J4Q -dir " + in_quotes(dir) + " -num 101 102 -inf > ignored -what");
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::string info = read_file(suite_testing::scratch_file("info_data_J4Q.inf"));
  EXPECT_TRUE(info.starts_with("  INFORMATION ABOUT NUMORS 000101 TO 000102 FROM J4Q\n  " + std::string(62, '=') +
                               "\n\n   Numor             Title"))
      << info;
  const std::string line = "     101  test sample                       exp_name     31-Jan-24 10:00:00    60.00"
                           "      1000.0  300.00  299.00   11.00     2.52000\n";
  EXPECT_NE(info.find(line), std::string::npos) << info;
  EXPECT_NE(r.screen.find(line), std::string::npos);

  // Without arguments: the help text and the end prompt.
  r = run_numfetch("");
  EXPECT_TRUE(r.screen.starts_with("  \n  NUMFETCH PROGRAM\n"));
}

// The grid of a volume file of the 5 A cubic cell on nd divisions along each
// axis, once its header is checked (a* = 0.2 per angstrom, written times 100;
// alpha*, beta* of 90 degrees); empty when the file has not the grid's size.
std::vector<float> cubic_volume_grid(const std::string& name, int nd) {
  const std::string bytes = read_file(suite_testing::scratch_file(name));
  const std::size_t n = static_cast<std::size_t>(nd) * nd * nd;
  EXPECT_EQ(bytes.size(), 80u + 20u + 12u + 4u * n) << name;
  if (bytes.size() != 80u + 20u + 12u + 4u * n) return {};
  EXPECT_EQ(bytes.substr(0, 80), latx_string_utilities::fit_width("Z_HKL Binary File", 80));
  float head[5];
  std::int32_t divisions[3];
  std::vector<float> grid(n);
  std::memcpy(head, bytes.data() + 80, sizeof head);
  std::memcpy(divisions, bytes.data() + 100, sizeof divisions);
  std::memcpy(grid.data(), bytes.data() + 112, 4u * n);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(head[i], 20.0f);
  EXPECT_FLOAT_EQ(head[3], 90.0f);
  EXPECT_FLOAT_EQ(head[4], 90.0f);
  for (const std::int32_t d : divisions) EXPECT_EQ(d, nd);
  return grid;
}

TEST(Numfetch_Volume, TwoOmegaScansOnAGridChosenAtTheKeyboard) {
  const fs::path dir = suite_testing::scratch_path() / "data";
  fs::create_directories(dir);
  for (const int numor : {201, 202}) {
    std::vector<float> omegas;
    for (int f = 0; f < 11; ++f) omegas.push_back(14.0f + 0.2f * f + 0.1f * (numor - 201));
    std::ofstream(dir / format_line("(I6.6)", numor)) << j1_numor(numor, omegas, 5);
  }
  // A box wider than the data, one of no height in l, too many divisions, then a grid of 0.1 r.l.u.
  const Run_Result r = run_numfetch("-ins J1 -dir " + in_quotes(dir.string()) + " -num 201 202", "",
                                    "-1.01 -1 -1\n3 3 3\n-1 -1 1\n3 3 1\n-1 -1 -1\n3 3 3\n501 500 500\n40 40 40\n\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(" => Now we have to construct I(qh,qk,ql)\n"
                          " => Cell parameters:     5.0000    5.0000    5.0000   90.00   90.00   90.00\n\n"
                          " => HKL range, hmin=(  -1.000  -1.000  -1.000)   hmax=(   3.000   3.000   3.000)\n"
                          " => Enter (h,k,l)min:  => Enter (h,k,l)max:  => Warning! given hmin,hmax out of range!\n"),
            std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find(" => Warning! All hmin components have to be lower than hmax components!\n"), std::string::npos);
  EXPECT_NE(r.screen.find(" => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...\n"),
            std::string::npos);
  EXPECT_NE(r.screen.find("    Number of divisions :           40          40          40\n"), std::string::npos)
      << r.screen;
  EXPECT_EQ(r.screen.find(" => Writing file:"), std::string::npos);

  const int n = 40 * 40 * 40;
  const std::vector<float> grid = cubic_volume_grid("Z_hkl_000201_000202.bin", 40);
  ASSERT_EQ(grid.size(), static_cast<std::size_t>(n));
  // Every pixel counts 5: a voxel reached holds 5; one filled from its neighbours a sixth of 5 for each
  // reached neighbour. The pixels see 2theta = 30 +- 3.8 degrees, so |h| = 5 x 2 sin(theta) / 1.25 lies
  // between 1.81 and 2.33 and a reached voxel's centre (h = -1 + 0.1 j) at most 0.09 farther out.
  int reached = 0;
  for (int k = 0; k < n; ++k) {
    const float v = grid[static_cast<std::size_t>(k)];
    EXPECT_NEAR(v * 6.0f / 5.0f, std::round(v * 6.0f / 5.0f), 1e-4f) << k;
    if (v != 5.0f) continue;
    ++reached;
    const double h = -1.0 + 0.1 * (k % 40 + 1), kk = -1.0 + 0.1 * (k / 40 % 40 + 1), l = -1.0 + 0.1 * (k / 1600 + 1);
    const double q = std::sqrt(h * h + kk * kk + l * l);
    EXPECT_GT(q, 1.81 - 0.09) << k;
    EXPECT_LT(q, 2.33 + 0.09) << k;
  }
  EXPECT_GT(reached, 20);

  // An input that ends before the grid is chosen: said, no file, a failed run.
  fs::remove(suite_testing::scratch_file("Z_hkl_000201_000202.bin"));
  const Run_Result ended = run_numfetch("-ins J1 -dir " + in_quotes(dir.string()) + " -num 201 202", "", "-1 -1 -1\n");
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.screen.find(" => The input ended before the grid of h, k, l was chosen: no volume file is written\n"),
            std::string::npos)
      << ended.screen;
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "Z_hkl_000201_000202.bin"));
}

// A UB matrix of the -mat file that is singular gives no volume: the run says
// so and fails, where it built the volume with no orientation at all.
TEST(Numfetch_Volume, ASingularUBMatrixFailsTheRun) {
  const fs::path dir = suite_testing::scratch_path() / "data";
  fs::create_directories(dir);
  std::ofstream(dir / "000201") << j1_numor(201, {14.0f, 14.2f, 14.4f}, 5);
  suite_testing::in_scratch_dir here;
  std::ofstream("flat.raf") << "0.1 0 0\n0 0.2 0\n0 0 0\n1.25\n";
  std::ofstream("keys.txt") << "-1 -1 -1\n3 3 3\n40 40 40\n\n";
  const int status =
      suite_testing::run_program(NUMFETCH_PROGRAM, {"-ins", "J1", "-dir", dir.string(), "-num", "201", "-mat", "flat.raf"},
                                 {.input = "keys.txt", .output = "screen.txt"});
  const std::string screen = read_file("screen.txt");
  EXPECT_EQ(status, 1) << screen;
  EXPECT_NE(screen.find("Singular UB or Setting Matrix: flat.raf"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists("Z_hkl_000201.bin"));
}

// A J41 frame file (every frame opened by an S block, 640 x 256 pixels on a
// vertical-axis cylinder) of three frames at omega 44, 45, 46, detector at
// 90 degrees, every pixel counting 7. The pixel (x, y) is converted as row x
// and column y; the range, the voxels reached and the whole grid were
// computed independently from those steps (a script of the formulas): every
// pixel has 6.047 <= |h| <= 7.728, 246 voxels are reached and 416 hold a
// value once the inner gaps are filled, and every voxel of the file equals
// that computation.
TEST(Numfetch_Volume, FramesOfAFrameFileOnTheCylindricalDetector) {
  const fs::path dir = suite_testing::scratch_path() / "data41";
  fs::create_directories(dir);
  const Sxtal_Layout j41{.instrument = "J41", .pixels = 640 * 256, .gamma = 90.0f, .frame_markers = true};
  std::ofstream(dir / "000301") << sxtal_numor(301, {44.0f, 45.0f, 46.0f}, 7, j41);
  const Run_Result r =
      run_numfetch("-ins J41 -dir " + in_quotes(dir.string()) + " -num 301", "", "-1 -3.9 -2.8\n6.6 3 3\n23 23 23\n\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find(" => Now we have to construct I(qh,qk,ql)\n"
                          " => Cell parameters:     5.0000    5.0000    5.0000   90.00   90.00   90.00\n\n"
                          " => HKL range, hmin=(  -1.000  -3.946  -2.899)   hmax=(   6.634   3.000   3.000)\n"),
            std::string::npos)
      << r.screen;
  EXPECT_NE(r.screen.find("    Number of divisions :           23          23          23\n"), std::string::npos)
      << r.screen;
  const int nd = 23, n = nd * nd * nd;
  const std::vector<float> grid = cubic_volume_grid("Z_hkl_000301_000301.bin", nd);
  ASSERT_EQ(grid.size(), static_cast<std::size_t>(n));
  const double lo[3] = {-1.0, -3.9, -2.8}, step[3] = {7.6 / 23, 6.9 / 23, 5.8 / 23};
  const double half_diagonal = 0.5 * std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]);
  int reached = 0, held = 0;
  for (int k = 0; k < n; ++k) {
    const float v = grid[static_cast<std::size_t>(k)];
    EXPECT_NEAR(v * 6.0f / 7.0f, std::round(v * 6.0f / 7.0f), 1e-4f) << k;
    if (v != 0.0f) ++held;
    if (v != 7.0f) continue;
    ++reached;
    const int j[3] = {k % nd + 1, k / nd % nd + 1, k / (nd * nd) + 1};
    double q = 0.0;
    for (int i = 0; i < 3; ++i) q += std::pow(lo[i] + step[i] * j[i], 2);
    EXPECT_GT(std::sqrt(q), 6.047 - half_diagonal) << k;
    EXPECT_LT(std::sqrt(q), 7.728 + half_diagonal) << k;
  }
  EXPECT_EQ(reached, 246);
  EXPECT_EQ(held, 416);

  // A numor of the whole-file layout, without frame markers, is no J41 frame file.
  std::ofstream(dir / "000302") << j1_numor(302, {14.0f}, 5);
  const Run_Result refused = run_numfetch("-ins J41 -dir " + in_quotes(dir.string()) + " -num 302", "", "\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.screen.find("000302 has no frame.\n"), std::string::npos) << refused.screen;
  EXPECT_NE(refused.screen.find(" => Program Numfetch finished, but 1 numors could not be read"), std::string::npos);
  EXPECT_FALSE(fs::exists(suite_testing::scratch_path() / "Z_hkl_000302_000302.bin"));
}

// A J5Q numor record of frames at the given bank angles, every count 1.
lid::Powder_Numor_Type j5q_record(const std::vector<float>& banks) {
  lid::Powder_Numor_Type p;
  const int nf = static_cast<int>(banks.size());
  p.n_frames = nf;
  p.n_pixels = 16384;
  p.frame_values = latx::barray2<float>(4, nf);
  p.counts = latx::barray2<float>(16384, nf);
  for (int f = 1; f <= nf; ++f) {
    p.frame_values(2, f) = 100.0f;
    p.frame_values(4, f) = banks[static_cast<std::size_t>(f - 1)];
    for (int i = 1; i <= 16384; ++i) p.counts(i, f) = 1.0f;
  }
  p.title = latx_string_utilities::fit_width("j5q test", 32);
  return p;
}

TEST(Numfetch_J5Q, VerticalIntegration) {
  suite_testing::in_scratch_dir here;
  latx::barray1<bool> excluded(128);
  const bool active[] = {true};
  latx_diffraction_patterns::Diffraction_Pattern pattern;

  std::vector<lid::Powder_Numor_Type> list{j5q_record({160.0f, 160.05f})};
  for (const auto& [percent, line] : std::vector<std::pair<float, const char*>>{
           {100.0f, " => Vertical Integration between cells:    1 128\n"},
           {31.25f, " => Vertical Integration between cells:   45  84\n"},
           {0.1f, " => Vertical Integration between cells:   64  65\n"}}) {
    testing::internal::CaptureStdout();
    numfetch::Vertical_Integration(list, 1, active, excluded, pattern, {}, percent);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(lid::Err_Instrm) << lid::Err_Instrm_Mess;
    EXPECT_TRUE(out.starts_with(line)) << out;
  }
  // Two frames: 256 grid points, the last one not recorded; the step from the largest angle.
  EXPECT_EQ(pattern.npts, 255);
  EXPECT_FLOAT_EQ(pattern.x(1), 0.05f);
  EXPECT_FLOAT_EQ(pattern.step, std::lround(1000.0 * 160.05 / 255) * 0.001f);
  EXPECT_EQ(fs::file_size("j5q.bin"), 8u + 4u * 128u * 256u);
  // Uniform counts normalised to their own monitor stay of the size of one cell's count.
  int filled = 0;
  for (int j = 1; j <= pattern.npts; ++j) {
    EXPECT_GE(pattern.y(j), 0.0f);
    if (pattern.y(j) > 0.0f) ++filled;
  }
  EXPECT_GT(filled, 100);

  // 21 frames 0.05 degrees apart are accepted, 30 are not.
  std::vector<float> banks;
  for (int f = 0; f < 30; ++f) banks.push_back(100.0f + 0.05f * f);
  list = {j5q_record(banks)};
  testing::internal::CaptureStdout();
  numfetch::Vertical_Integration(list, 1, active, excluded, pattern);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(latx_string_utilities::trim(lid::Err_Instrm_Mess),
            " The number of frames and step for each frame are incompatible with this routine!");
  banks.resize(21);
  list = {j5q_record(banks)};
  testing::internal::CaptureStdout();
  numfetch::Vertical_Integration(list, 1, active, excluded, pattern);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(lid::Err_Instrm) << lid::Err_Instrm_Mess;

  const bool inactive[] = {false};
  numfetch::Vertical_Integration(list, 1, inactive, excluded, pattern);
  EXPECT_EQ(latx_string_utilities::trim(lid::Err_Instrm_Mess), " Number of active Numors in the List was zero!");
}

// J5Q numors through the program: frames 0.05 degrees apart give their
// pattern; frames that together move the bank by more than one tube spacing
// are refused with the integration's message, no file is written or said to
// be, and the run fails.
TEST(Numfetch_J5Q, TheProgramWritesThePatternOrSaysItIsNotWritten) {
  struct Case {
    std::string name;
    std::vector<float> banks;
    int status;
    std::vector<std::string> lines;  // on the screen
    std::string ending;
  };
  const std::vector<Case> cases = {
      {"two frames", {140.0f, 140.05f}, 0,
       {" => Vertical Integration between cells:    1 128\n", " => Writing file: J5Q_300001.xys\n"},
       " => Program Numfetch finished normally, look at the file: numfetch.log for details\n"},
      {"a bank moved 1.5 degrees", {140.0f, 140.75f, 141.5f}, 1,
       {" => Message Error:  The number of frames and step for each frame are incompatible with this routine!\n",
        " => The file J5Q_300001.xys is not written\n"},
       " => Program Numfetch finished, but 1 files could not be written, look at the file: numfetch.log for details\n"},
  };
  const fs::path dir = suite_testing::scratch_path() / "j5q";
  fs::create_directories(dir);
  suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / "300001") << j5q_numor(300001, c.banks);
    fs::remove("J5Q_300001.xys");
    const int status = suite_testing::run_program(NUMFETCH_PROGRAM, {"-ins", "J5Q", "-dir", dir.string(), "-num", "300001"},
                                                  {.input = "/dev/null", .output = "screen.txt"});
    const std::string screen = read_file("screen.txt");
    EXPECT_EQ(status, c.status) << screen;
    for (const std::string& line : c.lines) EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
    EXPECT_NE(screen.find(c.ending), std::string::npos) << screen;
    EXPECT_EQ(fs::exists("J5Q_300001.xys"), c.status == 0);
    EXPECT_EQ(screen.find(" => Writing file:") != std::string::npos, c.status == 0) << screen;
    // The log says why the file is not written.
    const std::string reason = "The number of frames and step for each frame are incompatible with this routine!";
    EXPECT_EQ(read_file("numfetch.log").find(" => The file J5Q_300001.xys is not written: " + reason + "\n") !=
                  std::string::npos,
              c.status != 0);
    // Two frames: 256 grid points, the last one not recorded.
    if (c.status == 0) { EXPECT_EQ(xys_points("J5Q_300001.xys").size(), 255u); }
  }
}

// A J5Q calibration: tube angles, every cell active, every efficiency 1.5.
std::string j5q_calibration() {
  const auto values = [](float v) {
    std::string text;
    for (int k = 1; k <= 128; ++k) text += format_line("(f10.4)", v) + (k % 6 == 0 || k == 128 ? "\n" : "");
    return text;
  };
  std::string text = "J5Q calibration\nangles\n" + values(0.5f) + "zones\n";
  for (int k = 1; k <= 64; ++k) text += "1 128 129 256\n";
  text += "efficiencies\n";
  for (int d = 1; d <= 128; ++d) text += values(1.5f);
  return text;
}

TEST(Numfetch_J5Q, CalibrationImageOfTheCalibrationInUse) {
  suite_testing::in_scratch_dir here;
  std::ofstream("good.cal") << j5q_calibration();
  std::ofstream("bad.cal") << "J5Q calibration\n";
  numfetch::powder_numors = latx::barray1<lid::Powder_Numor_Type>(1);
  numfetch::powder_numors(1) = j5q_record({160.0f, 160.05f});
  latx::barray1<int> group(1);
  group(1) = 1;
  const auto image = [] {
    const std::string bytes = read_file("calib_j5q.bin");
    std::vector<std::int32_t> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), 4 * values.size());
    return values;
  };
  const auto write = [&](const std::string& options) {
    std::filesystem::remove("calib_j5q.bin");
    testing::internal::CaptureStdout();
    EXPECT_EQ(numfetch::Read_Arguments("-ins J5Q -dir . -num 1" + options), 0);
    numfetch::Write_Output_Files(1, group, 1);
    return testing::internal::GetCapturedStdout();
  };
  write("");
  EXPECT_FALSE(fs::exists("calib_j5q.bin"));  // no -cal: no image
  write(" -cal good.cal");
  std::vector<std::int32_t> values = image();
  ASSERT_EQ(values.size(), 65544u / 4);
  EXPECT_EQ(values[0], 128);
  EXPECT_EQ(values[1], 128);
  EXPECT_EQ(values[2], 1500);
  EXPECT_EQ(values.back(), 1500);
  // A calibration that cannot be read: its message, and the image of the one read before.
  const std::string screen = write(" -cal bad.cal");
  EXPECT_NE(screen.find(" => Message Error: "), std::string::npos) << screen;
  EXPECT_EQ(image(), values);
}

}  // namespace
