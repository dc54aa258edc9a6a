// The maximum-entropy density as the map of a run: the file's axes on the
// cell's, a part of the cell spread by symmetry, and the files refused.
#include <gtest/gtest.h>

#include <string>

#include "fourier_run.h"
#include "fourier_test_support.h"
#include "runtime_system.h"
#include "runtime_format.h"

namespace {

namespace fr = fourier_run;
using fourier_test::run_fourier;
using fourier_test::text_of;
using fourier_test::write_file;
using fr::run;

// A density file of n1 x n2 x n3 values D(i1, i2, i3) = i1 + 10 i2 + 100 i3, with the axis lines.
void write_mem(const std::array<int, 3>& n, const std::array<std::string, 3>& axes, int values_short = 0) {
  using runtime_format::format_line;
  // The three counts stand in fields of four characters, ahead of the axis lines.
  std::string text = "maximum-entropy density\n" + format_line("(3i4)", n[0], n[1], n[2]) + "\n";
  for (const auto& a : axes) text += a + "\n";
  text += "density follows\n";
  std::vector<float> d;
  // The first index runs fastest, the order in which the values stand in the file.
  for (int k = 1; k <= n[2]; ++k)
    for (int j = 1; j <= n[1]; ++j)
      for (int i = 1; i <= n[0]; ++i) d.push_back(float(i + 10 * j + 100 * k));
  // Dropping values from the end makes a file that stops before its counts are met.
  d.resize(d.size() - values_short);
  // Eight values to a line, each ten characters wide; the last line may be shorter.
  for (std::size_t p = 0; p < d.size(); p += 8) {
    for (std::size_t q = p; q < std::min(d.size(), p + 8); ++q) text += format_line("(f10.3)", d[q]);
    text += "\n";
  }
  write_file("d.mem", text);
  write_file("map.inp", "Title mem\nCell 4 4 4 90 90 90\nSpgr P -1\nFourier fobs mem d.mem\nFile bin\nEnd\n");
}

// The run's map is kept for the checks: the steps run one by one.
bool import() {
  fr::init_fourier_run();
  runtime_system::set_command_line(2, std::array<const char*, 2>{"fourier", "map"}.data());
  fr::read_command_line();
  fr::open_run_files();
  fr::read_fourier_input();
  fr::check_and_read_data();
  // The import stands where a synthesis would. The step that frees the map is left out, so the
  // tests can look at rho afterwards.
  if (!run.run_error) fr::read_mem_density();
  fr::close_run_files();
  return !run.run_error;
}

// The second axis line is written in whole thousandths, 1000 for 1.000, and must mean the same as
// the decimal form.
TEST(FourierMem, AxesAlongTheCellGiveTheFileAsItStands) {
  const suite_testing::in_scratch_dir here;
  write_mem({4, 2, 3}, {" 0.000 1.000   1.000 0.000 0.000", "     0  1000       0  1000     0",
                        " 0.000 1.000   0.000 0.000 1.000"});
  ASSERT_TRUE(import()) << text_of("map.fout");
  // Three points along z are accepted: an imported map needs no power of two, as no transform is
  // made.
  EXPECT_EQ(run.grid, (std::array<int, 3>{4, 2, 3}));
  EXPECT_EQ(run.map_limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  // 3 + 10*2 + 100*1 = 123; the largest value, 324, belongs to the last point 4, 2, 3.
  EXPECT_FLOAT_EQ(run.rho(3, 2, 1), 123.0f);
  EXPECT_FLOAT_EQ(run.rho(4, 1, 3), 314.0f);
  EXPECT_FLOAT_EQ(run.rho_max, 324.0f);
  // Placed last because a whole run starts the record afresh and frees its map at the end.
  EXPECT_EQ(run_fourier({"map"}), 0) << "the whole run with its binary map";
}

// Two points over half the cell are 1/4 apart, which makes four along x: 0, 1/4, 1/2 and 3/4.
// Along y and z the points 0 and 1/2 are their own inverses, so j and k stay the same between an
// image and its source.
TEST(FourierMem, HalfACellIsCompletedByTheImagesOfItsPoints) {
  const suite_testing::in_scratch_dir here;
  write_mem({2, 2, 2}, {" 0.000 0.500   1.000 0.000 0.000", " 0.000 1.000   0.000 1.000 0.000",
                        " 0.000 1.000   0.000 0.000 1.000"});
  ASSERT_TRUE(import()) << text_of("map.fout");
  EXPECT_EQ(run.grid, (std::array<int, 3>{4, 2, 2}));
  EXPECT_FLOAT_EQ(run.map_limits[1], 1.0f);
  EXPECT_FLOAT_EQ(run.grid_step[0], 0.25f);
  for (int j = 1; j <= 2; ++j)
    for (int k = 1; k <= 2; ++k) {
      EXPECT_FLOAT_EQ(run.rho(2, j, k), float(2 + 10 * j + 100 * k));
      EXPECT_FLOAT_EQ(run.rho(4, j, k), run.rho(2, j, k)) << "x = 3/4 is the inverse of x = 1/4";
      EXPECT_FLOAT_EQ(run.rho(3, j, k), 0.0f) << "x = 1/2 is reached by no point of the file";
    }
}

// The first file axis runs along y, so rho(1, 3, 2) is D(3, 1, 2) = 3 + 10 + 200 = 213. The two
// exchanged axes have equal counts, as the import refuses a file axis with fewer points than its
// cell axis asks for.
TEST(FourierMem, SwappedAxesAreLaidOnTheCellAxesTheyRunAlong) {
  const suite_testing::in_scratch_dir here;
  write_mem({3, 3, 2}, {" 0.000 1.000   0.000 1.000 0.000", " 0.000 1.000   1.000 0.000 0.000",
                        " 0.000 1.000   0.000 0.000 1.000"});
  ASSERT_TRUE(import()) << text_of("map.fout");
  EXPECT_FLOAT_EQ(run.rho(1, 3, 2), 3.0f + 10.0f + 200.0f) << "rho(x, y, z) = D(y, x, z)";
  EXPECT_FLOAT_EQ(run.rho(2, 1, 1), 1.0f + 20.0f + 100.0f);
}

TEST(FourierMem, FilesWhoseAxesOrValuesCannotMakeAMapAreRefused) {
  const suite_testing::in_scratch_dir here;
  const std::string x = " 0.000 1.000   1.000 0.000 0.000", y = " 0.000 1.000   0.000 1.000 0.000",
                    z = " 0.000 1.000   0.000 0.000 1.000";
  struct Case {
    std::array<int, 3> n;
    std::array<std::string, 3> axes;
    // The last case has 16 values on two lines; taking away 8 removes the second line whole.
    int short_by;
    std::string message;
  } cases[] = {
      {{2, 2, 2}, {" 0.000 1.000   1.000 1.000 0.000", y, z}, 0, "the axis vector of file axis 1 names no single cell axis"},
      {{2, 2, 2}, {" 0.000 0.000   1.000 0.000 0.000", y, z}, 0, "the upper limit along x is 0 or below"},
      {{2, 2, 2}, {x, x, z}, 0, "file axes 1 and 2 run along the same cell axis x"},
      {{2, 3, 2}, {y, x, z}, 0, "file axis 1 holds 2 points, fewer than the 3 along y"},
      {{2, 2, 4}, {x, y, z}, 8, "the density values cannot be read"},
  };
  for (const Case& c : cases) {
    write_mem(c.n, c.axes, c.short_by);
    EXPECT_EQ(run_fourier({"map"}), 1) << c.message;
    const std::string listing = text_of("map.fout");
    EXPECT_NE(listing.find(" => Message Error: In the Maximum Entropy Density File: " + c.message), std::string::npos)
        << listing;
    // A note naming a line must accompany the message.
    EXPECT_NE(listing.find(" => Line "), std::string::npos);
  }
}

}  // namespace
