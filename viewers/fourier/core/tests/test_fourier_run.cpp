// Whole runs of fourier in this process: the names it derives, the grid, the
// reading of the reflection file, the peaks file, the binary map read back,
// and a failed run that removes the map files of an earlier run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "fourier_internal.h"
#include "fourier_map_file.h"
#include "fourier_run.h"
#include "fourier_test_support.h"
#include "latx_crystal_metrics.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"

namespace {

namespace fr = fourier_run;
namespace fs = std::filesystem;
using fourier_test::control_file;
using fourier_test::run_fourier;
using fourier_test::text_of;
using fourier_test::write_file;
using fr::run;

// A wave along x on a grid of 8 points, with further lines.
std::string one_wave(const std::string& extra = "") {
  // The cell has edges of 1 and so a volume of 1, which lets a test write the expected density as
  // 2 F cos(...) with no division by V. The extra lines follow the Grid line as they stand, so
  // each must end in its own newline.
  return control_file("1 1 1 90 90 90", "P 1", "fobs", "Grid 8 8 8\n" + extra);
}

// Each case pairs a command line with files that must exist after it. One argument serves for both
// the control file and the listing, with or without ".inp"; a second names the listing, and gets
// ".fout" only when it has no extension.
TEST(FourierRun, CommandLineGivesTheCodeOfEveryFile) {
  const suite_testing::in_scratch_dir here;
  // The dot in the folder's name is deliberate: a code cut at the first dot of "a.b/map.inp" would
  // be "a", not "a.b/map".
  fs::create_directories("a.b");
  write_file("one.fou", "1 0 0 1 1 0\n");
  write_file("map.inp", one_wave("File bin\nScan 1\n"));
  fs::copy_file("one.fou", "a.b/one.fou");
  write_file("a.b/map.inp", control_file("1 1 1 90 90 90", "P 1", "fobs", "Grid 8 8 8\nFile fou a.b/one.fou\n"));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> written;
  } cases[] = {
      {{"map"}, {"map.fout", "map.bin", "map.pks", "map.vts", "map.pdb", "map.pgrid"}},
      {{"map.inp", "out"}, {"out.fout"}},
      {{"map.inp", "out.lst"}, {"out.lst"}},
      {{"a.b/map.inp"}, {"a.b/map.fout", "a.b/map.vts"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_fourier(c.args), 0) << c.args[0];
    for (const std::string& name : c.written) {
      EXPECT_TRUE(fs::exists(name)) << name;
      // Removing each file once it is seen keeps it from satisfying a later check. The second case
      // wrote out.fout, and the refused run below expects none.
      fs::remove(name);
    }
  }
  // A third name is refused before a listing is opened. No code has been derived then, and an
  // export named from an empty code would be called ".vts".
  EXPECT_EQ(run_fourier({"map.inp", "out", "third"}), 1);
  EXPECT_FALSE(fs::exists("out.fout"));
  EXPECT_FALSE(fs::exists(".vts")) << "no exports of a run that computed nothing";
}

// Both the cell edge and the largest index count. An edge of 5.43 with h = 6 gets 32, although 16
// already exceeds 12; an edge of 1.9 gets 8 for h = 3 but 16 for h = 4, since 8 is not above 2 *
// 4. A given grid that is large enough is only rounded up to a power of two (48 to 64, 5 to 8),
// while 20 fails against 24 and is replaced.
TEST(FourierRun, GridIsAPowerOfTwoAboveTwiceTheLargestIndex) {
  struct Case {
    float a;
    int hmax;
    int given;  // 0: none
    int grid;
  } cases[] = {{5.43f, 6, 0, 32}, {1.9f, 3, 0, 8}, {1.9f, 4, 0, 16}, {10.0f, 12, 20, 64},
               {10.0f, 12, 48, 64}, {10.0f, 7, 16, 16}, {10.0f, 2, 5, 8}};
  for (const Case& c : cases) {
    // The run record is shared by all the tests of this process, so it is reset for each case;
    // otherwise limits or a grid of the case before could carry over.
    fr::init_fourier_run();
    latx_crystal_metrics::set_crystal_cell({c.a, c.a, c.a}, {90, 90, 90}, run.cell);
    run.nref = 1;
    // The index is negative so that the limit has to come from its magnitude: a plain maximum of h
    // would miss it.
    run.reflections(1).h = -c.hmax;
    run.have_grid = c.given > 0;
    run.grid = {c.given, c.given, c.given};
    fr::set_limits_and_grid();
    EXPECT_EQ(run.grid[0], c.grid) << c.a << " " << c.hmax << " " << c.given;
  }
}

// Only h breaks the rule, as 2 * 12 = 24 is above 20. The k and l indices are 0, yet Nz must
// become 64 too: one axis that is too small discards the whole given grid.
TEST(FourierRun, AGivenGridTooSmallForTheIndicesIsReplacedWithANote) {
  const suite_testing::in_scratch_dir here;
  write_file("one.fou", "12 0 0 1 1 0\n");
  write_file("map.inp", control_file("10 10 10 90 90 90", "P 1", "fobs", "Grid 20 20 20\n"));
  EXPECT_EQ(run_fourier({"map"}), 0);
  const std::string listing = text_of("map.fout");
  EXPECT_NE(listing.find(" => Modifying your Grid dimensions: Grid > 2 H max"), std::string::npos);
  EXPECT_NE(listing.find("Nx =   64"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Nz =   64"), std::string::npos) << "all three axes derived from the cell";
}

// A "Phase no.:" line among the headings is passed over, but after reflections it ends the list,
// as does a line with indices 0 0 0: in the third case the reflection 2 0 0 behind it is not
// counted. A line must hold as many numbers as the Form line has columns, so six numbers fail a
// form of seven, and five satisfy a form of five.
TEST(FourierRun, ReflectionFileEndsAtPhaseZeroOrItsEndAndRefusesShortLines) {
  const suite_testing::in_scratch_dir here;
  const std::string six = " 1 0 0 1 1 0\n 0 1 0 1 1 0\n 0 0 1 1 1 0\n 1 1 0 1 1 0\n 1 0 1 1 1 0\n 0 1 1 1 1 0\n";
  struct Case {
    std::string file, form;
    int nref;
    std::string error;  // "" when the run succeeds
  } cases[] = {
      {six + " Phase no.: 2\n 2 0 0 1 1 0\n", "", 6, ""},
      {" header\n Phase no.: 1\n! comment\n# comment\n" + six + " 2 0 0 1 1 0\n", "", 7, ""},
      {" 1 0 0 1 1 0\n 0 0 0 12.3 11.0 0\n 2 0 0 1 1 0\n", "", 1, ""},
      {" a\n b\n c\n d\n 1 0 0 1 1 0\n", "", 0, "In the Reflections File...\n"},
      {" 1 0 0 1 1 0\n", "Form h k l fo fc phase si\n", 0, "In the Reflections File\n => Line 1 of one.fou: 6 numbers"},
      {"! nothing\n", "", 0, "In the Reflections File\n => No reflection in one.fou"},
      {" 1 0 0 5 9\n", "Form h k l fo fc\n", 1, ""},
  };
  for (const Case& c : cases) {
    write_file("one.fou", c.file);
    write_file("map.inp", control_file("4 4 4 90 90 90", "P 1", "fobs", "Grid 8 8 8\n" + c.form));
    const int status = run_fourier({"map"});
    const std::string listing = text_of("map.fout");
    EXPECT_EQ(status, c.error.empty() ? 0 : 1) << c.file << listing;
    // The program runs inside this process, so its run record can still be inspected after it
    // returns.
    if (c.error.empty()) { EXPECT_EQ(run.nref, c.nref) << c.file; }
    else EXPECT_NE(listing.find(" => Message Error: " + c.error), std::string::npos) << c.file << listing;
  }
}

// Fcal and phase are the modulus and angle of A + iB: (0, 2) gives 2 at 90 degrees, and (-3, 0)
// lies at 180. In the second run the form has neither Fcal nor phase, so the sign of Fobs carries
// the phase: -4 becomes an amplitude of 4 at 180 degrees, and Fcal takes the same 4.
TEST(FourierRun, CoefficientsGivenAsAAndBGiveFcalAndPhase) {
  const suite_testing::in_scratch_dir here;
  write_file("one.fou", " 1 0 0 0 2 7\n 0 1 0 -3 0 7\n");
  write_file("map.inp", control_file("4 4 4 90 90 90", "P 1", "fobs", "Grid 8 8 8\nForm h k l A B fo\n"));
  ASSERT_EQ(run_fourier({"map"}), 0);
  EXPECT_FLOAT_EQ(run.reflections(1).fc, 2.0f);
  EXPECT_FLOAT_EQ(run.reflections(1).phase, 90.0f);
  EXPECT_FLOAT_EQ(run.reflections(2).phase, 180.0f);
  write_file("map.inp", control_file("4 4 4 90 90 90", "P 1", "fobs msf", "Grid 8 8 8\nForm h k l fo\n"));
  write_file("one.fou", " 1 0 0 -4 0 0\n");
  ASSERT_EQ(run_fourier({"map"}), 0);
  EXPECT_FLOAT_EQ(run.reflections(1).fo, 4.0f);
  EXPECT_FLOAT_EQ(run.reflections(1).fc, 4.0f);
  EXPECT_FLOAT_EQ(run.reflections(1).phase, 180.0f);
}

// A run that fails writes no map, and removes the binary map and the exports of the last good
// run, which a viewer would take for this run's map, saying so in its listing.
TEST(FourierRun, MissingCellStopsTheRunAndRemovesTheMapFilesOfTheLastGoodRun) {
  const suite_testing::in_scratch_dir here;
  write_file("one.fou", "1 0 0 1 1 0\n");
  write_file("map.inp", one_wave("File bin\n"));
  ASSERT_EQ(run_fourier({"map"}), 0);
  // The files must be there first, or their absence after the failed run would prove nothing. No
  // peaks file is listed because this job has no Scan line.
  for (const char* name : {"map.bin", "map.vts", "map.pgrid", "map.pdb"}) ASSERT_TRUE(fs::exists(name)) << name;
  // This control file is written out in full because control_file takes a cell, and the missing
  // Cell line is the point of the test.
  write_file("map.inp", "Title no cell\nSpgr P 1\nFourier fobs\nFile fou one.fou\nFile bin\n");
  EXPECT_EQ(run_fourier({"map"}), 1);
  const std::string listing = text_of("map.fout");
  EXPECT_NE(listing.find(" => Message Error: You must provide cell parameters\n => No CELL line in map.inp\n"
                         " => The files of an earlier map, map.bin, map.vts, map.pdb and map.pgrid, are removed"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("Fourier Program finished in Error"), std::string::npos);
  for (const char* name : {"map.bin", "map.vts", "map.pgrid", "map.pdb"}) EXPECT_FALSE(fs::exists(name)) << name;
}

TEST(FourierRun, PeakLinesStandInTheirColumns) {
  const suite_testing::in_scratch_dir here;
  fr::init_fourier_run();
  run.npeaks_found = 12;
  run.peaks.allocate(latx::bounds{1, 5}, latx::bounds{1, 12});
  // The first index selects x, y, z, occupancy and density, the second the peak. The z of peak 7
  // is not set here and is expected as 0.0000.
  run.peaks(1, 7) = 0.25f, run.peaks(2, 7) = 0.5f, run.peaks(4, 7) = 1.0f, run.peaks(5, 7) = 12.3456f;
  ASSERT_EQ(runtime_units::open(30, "peaks.txt", {.status = "replace"}), 0);
  fr::write_peak_list(30);
  // The unit is closed before the file is read by name, so that its output has reached the file.
  runtime_units::close(30);
  const auto lines = fourier_test::lines_of("peaks.txt");
  // Four heading lines and twelve peaks make 16, which puts peak 7 at lines[10] and peak 12 at
  // lines[15]. The labels are right-aligned: "Pk_7" and "Pk_12" both end at column 11.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "       Number of Peaks =    12");
  EXPECT_EQ(lines[2].substr(7, 4), "Peak");
  EXPECT_EQ(lines[2].substr(15, 3), "x/a");
  EXPECT_EQ(lines[2].substr(44, 3), "Occ");
  EXPECT_EQ(lines[2].substr(53, 7), "Density");
  EXPECT_EQ(lines[10], "       Pk_7    0.2500    0.5000    0.0000    1.0000   12.3456");
  EXPECT_EQ(lines[15].substr(0, 11), "      Pk_12");
}

TEST(FourierRun, BinaryMapReadsBackWithItsDensityAndPeaks) {
  const suite_testing::in_scratch_dir here;
  write_file("one.fou", "1 0 0 1 1 0\n0 1 0 0.5 0.5 0\n0 0 1 0.25 0.25 0\n");
  write_file("map.inp", one_wave("Atom C1 0.1 0.2 0.3\nFile bin\nScan 3\n"));
  ASSERT_EQ(run_fourier({"map"}), 0);
  // Header, density and peak list are read in this order on one unit, as each starts where the one
  // before it ended.
  ASSERT_EQ(runtime_units::open(31, "map.bin", {.status = "old", .access = "stream", .action = "read"}), 0);
  fourier_map_file::Map_Header h;
  ASSERT_EQ(fourier_map_file::Read_Map_Header(31, h), fourier_map_file::Record_None);
  EXPECT_EQ(latx_string_utilities::trim(h.title), "test map");
  EXPECT_EQ(h.version, "04.06");
  EXPECT_EQ(h.grid, (std::array<int, 3>{8, 8, 8}));
  EXPECT_EQ(h.atoms.natoms, 1);
  EXPECT_EQ(latx_string_utilities::trim(h.spg.HM_Symb), "P 1");
  EXPECT_FLOAT_EQ(h.map_limits[1], 1.0f);
  EXPECT_FLOAT_EQ(h.grid_step[0], 0.125f);
  // A positive count is what announces a peak list after the density, so the reading of the list
  // below depends on it.
  ASSERT_GT(h.npeaks, 0);
  // The array must have the header's grid, because its size alone decides how many values are
  // read: here 512.
  latx::barray3<float> rho(8, 8, 8);
  ASSERT_TRUE(fourier_map_file::Read_Map_Density(31, rho));
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) {
      // Indices start at 1, so point i lies at x = (i - 1) / 8. The third index stays at 3, where
      // z = 1/4 and the z wave vanishes. Unequal amplitudes reveal swapped axes: rho(5, 1, 3) is
      // -2 + 1 = -1, but rho(1, 5, 3) is 2 - 1 = 1.
      const double expected = 2 * std::cos(2 * std::numbers::pi * (i - 1) / 8) +
                              std::cos(2 * std::numbers::pi * (j - 1) / 8) + 0.5 * std::cos(std::numbers::pi / 2);
      EXPECT_NEAR(rho(i, j, 3), expected, 1e-5);
    }
  // All three waves peak at the origin, giving 2 + 1 + 0.5.
  EXPECT_NEAR(h.rho_max, 3.5f, 1e-5);
  latx_atoms::Atom_List_Type peaks;
  bool ok = false;
  latx_atoms::Read_Bin_Atom_List(peaks, 31, ok);
  ASSERT_TRUE(ok);
  EXPECT_GE(peaks.natoms, 1);
  char extra = 0;
  EXPECT_NE(runtime_units::read_items(31, extra), 0) << "nothing follows the peak list";
  runtime_units::close(31);

  write_file("map.inp", one_wave());
  // The map of the first run is deleted so that finding one afterwards could only mean that the
  // second run wrote it.
  fs::remove("map.bin");
  ASSERT_EQ(run_fourier({"map"}), 0);
  EXPECT_FALSE(fs::exists("map.bin")) << "no binary map without a FILE BIN line";
}

}  // namespace
