// The cell listing and the binary cell record.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "crystal_test_support.h"
#include "latx_crystal_metrics.h"
#include "runtime_units.h"
#include "suite_testing.h"

using namespace latx_crystal_metrics;
using namespace crystal_test;

namespace {

// Writes a cell through a numbered runtime unit to a scratch file and checks what arrives there,
// as text lines for the listing and as raw bytes for the binary record. Each test opens its unit,
// writes or reads, and closes the unit before it looks at the file or opens it again, then removes
// the file. Listing lines are found by fixed index, so a line added or dropped in the listing
// shifts the expectations after it.
std::filesystem::path temp_path(const char* name) {
  return suite_testing::scratch_path() / name;
}

std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(CellListing, CubicCellLines) {
  const auto path = temp_path("listing.txt");
  ASSERT_EQ(runtime_units::open(31, path.string(), {.status = "replace"}), 0);
  write_crystal_cell(make_cell(5, 5, 5, 90, 90, 90), 31);
  runtime_units::close(31);
  const std::vector<std::string> lines = read_lines(path);
  std::filesystem::remove(path);
  // The count is asserted, not just expected, because the indices below reach 33 and would run
  // past a shorter listing.
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "        Metric information:");
  EXPECT_EQ(lines[6], "         a =       5.0000      b =       5.0000      c =       5.0000");
  EXPECT_EQ(lines[7], "     alpha =       90.000   beta =       90.000  gamma =       90.000");
  EXPECT_EQ(lines[8], "                        Direct Cell Volume =     125.0000");
  EXPECT_EQ(lines[14], "                    Reciprocal Cell Volume =   0.00800000");
  // One row of the direct metric stands beside the same row of the reciprocal one: 5 * 5 = 25 and
  // 1 / 25 = 0.04.
  EXPECT_EQ(lines[19], "     25.0000      0.0000      0.0000          0.040000    0.000000    0.000000");
  EXPECT_EQ(lines[23], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  // B in six decimals beside its inverse in four (the off-diagonal zeros of B may carry a sign).
  EXPECT_EQ(lines[33].substr(0, 12), "    0.200000");
  // Skips the three 12-column fields of B, so the sign of its zeros does not matter, and compares
  // the gap of six blanks and the first row of the inverse.
  EXPECT_EQ(lines[33].substr(36), std::string(6, ' ') + "      5.0000      0.0000      0.0000");
}

// A value too wide for its field is written in a wider one with a blank
// before it, the other lines as they are: no asterisks but those of the texts.
TEST(CellListing, AValueTooWideForItsFieldWidensItsLine) {
  const auto path = temp_path("wide.txt");
  ASSERT_EQ(runtime_units::open(33, path.string(), {.status = "replace"}), 0);
  write_crystal_cell(make_cell(5, 5, 2.0e7f, 90, 90, 90), 33);
  runtime_units::close(33);
  const std::vector<std::string> lines = read_lines(path);
  std::filesystem::remove(path);
  ASSERT_EQ(lines.size(), 36u);
  // 20000000.0000 takes 13 characters and needs a blank before it, so all three lengths on the
  // line go from 13 to 15 columns after the equals sign and stay aligned.
  EXPECT_EQ(lines[6], "         a =         5.0000      b =         5.0000      c =  20000000.0000");
  EXPECT_EQ(lines[7], "     alpha =       90.000   beta =       90.000  gamma =       90.000");
  EXPECT_EQ(lines[8], "                        Direct Cell Volume = 500000000.0000");
  EXPECT_EQ(lines[10], " => Reciprocal cell parameters:");
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("**"), std::string::npos) << line;
}

TEST(CellListing, FrameLineTestsUpperCaseOnly) {
  for (const char* frame : {"A", "a"}) {
    const auto path = temp_path("frame.txt");
    ASSERT_EQ(runtime_units::open(32, path.string(), {.status = "replace"}), 0);
    write_crystal_cell(make_cell(5, 6, 7, 90, 100, 90, frame), 32);
    runtime_units::close(32);
    const std::vector<std::string> lines = read_lines(path);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 36u);
    // The first 29 characters end at the semicolon after the axis; the rest of the line is not
    // compared.
    EXPECT_EQ(lines[23].substr(0, 29), std::string(frame) == "A" ? " =>  Cartesian frame: x // a;"
                                                                 : " =>  Cartesian frame: z // c;");
  }
}

TEST(BinaryCellRecord, RoundTripOnStreamUnit) {
  const auto path = temp_path("cell.bin");
  const runtime_units::open_options stream{.status = "replace", .form = "unformatted", .access = "stream"};
  Cell_Type cell;
  // Both deviation triplets are given because set_crystal_cell stores neither when one is missing.
  set_crystal_cell({5.3f, 6.1f, 7.7f}, {81, 97, 103}, cell, "A", vec3<float>{0.01f, 0.02f, 0.03f},
                   vec3<float>{0.1f, 0.2f, 0.3f});
  ASSERT_EQ(runtime_units::open(33, path.string(), stream), 0);
  write_bin_crystal_cell(cell, 33);
  runtime_units::close(33);
  // A stream unit adds no record lengths, so the size is the sum of the fields written; a field
  // added, dropped or resized changes it.
  EXPECT_EQ(std::filesystem::file_size(path), 297u);

  Cell_Type back;
  // Marker values: they must survive the read, which shows that lengths_aux is not part of the
  // record.
  back.lengths_aux = {7, 8, 9};
  bool ok = false;
  ASSERT_EQ(runtime_units::open(33, path.string(), {.status = "old", .form = "unformatted", .access = "stream"}), 0);
  read_bin_crystal_cell(back, 33, ok);
  runtime_units::close(33);
  std::filesystem::remove(path);
  EXPECT_TRUE(ok);
  // Compared exactly, without a tolerance, since binary reals come back bit for bit.
  EXPECT_EQ(back.lengths, cell.lengths);
  EXPECT_EQ(back.angles_std, cell.angles_std);
  EXPECT_EQ(back.rec_angles, cell.rec_angles);
  EXPECT_EQ(back.GD, cell.GD);
  EXPECT_EQ(back.Cr_Orth_cel, cell.Cr_Orth_cel);
  EXPECT_EQ(back.BL_Minv, cell.BL_Minv);
  EXPECT_EQ(back.volume, cell.volume);
  EXPECT_EQ(back.frame_code, "A");
  EXPECT_EQ(back.lengths_aux, (vec3<float>{7, 8, 9}));
}

TEST(BinaryCellRecord, EmptyFileLeavesRecord) {
  const auto path = temp_path("empty.bin");
  { std::ofstream touch(path); }
  const Cell_Type cell = make_cell(5, 5, 5, 90, 90, 90);
  // Starts as a full cell, so that a failed read that touched the metric or the volume would show.
  Cell_Type back = cell;
  // Starts true, so the false expected below can only come from the reader.
  bool ok = true;
  ASSERT_EQ(runtime_units::open(34, path.string(), {.status = "old", .form = "unformatted", .access = "stream"}), 0);
  read_bin_crystal_cell(back, 34, ok);
  runtime_units::close(34);
  std::filesystem::remove(path);
  EXPECT_FALSE(ok);
  EXPECT_EQ(back.GD, cell.GD);
  EXPECT_EQ(back.volume, cell.volume);
}
