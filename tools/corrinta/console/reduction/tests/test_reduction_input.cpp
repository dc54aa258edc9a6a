// The readers of the reflection files and the rules every reflection passes:
// the integer test and transformation of indices, two-theta, the floors,
// the end of the data of each layout, and the SXD files with their own
// format and propagation vectors.
#include <array>

#include "reduction_test_support.h"

namespace {

using namespace reduction_test;
using latx_math_3d::vec3;

void expect_hkl(int i, float h, float k, float l) {
  const vec3<float>& v = cr::raw_reflection_table(i).hkl;
  EXPECT_NEAR(v[0], h, 1e-5) << "reflection " << i;
  EXPECT_NEAR(v[1], k, 1e-5) << "reflection " << i;
  EXPECT_NEAR(v[2], l, 1e-5) << "reflection " << i;
}

const auto cubic = [] { cell_and_wavelength(5.0f, 5.0f, 5.0f, 1.0f); };

TEST(ReductionInput, FreeFormatReadsOverLinesAndTellsWhereItsDataEnd) {
  read_as(1, "1 2 3\n100.0\n5.0\n\n1.005 2.0 -2.995 10 1 9 9\n0.5 0 0 10 1\n2 0 0 -5 0\n2 2 0 1 4.0e-6\nEND\n1 1 1 1 1\n",
          cubic);
  ASSERT_EQ(cr::reflection_count, 4);
  expect_hkl(1, 1, 2, 3);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).intensity, 100.0f);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).sigma, 5.0f);
  expect_hkl(2, 1, 2, -3);  // within the epsilon 0.01 of integers; the trailing 9 9 ignored
  // 0.5 0 0 was removed; floors of intensity and sigma
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(3).intensity, 1.0e-4f);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(3).sigma, 0.004f);
  EXPECT_NEAR(cr::raw_reflection_table(4).sigma, 0.002f, 1e-7);
  // two-theta of (1 2 3) in a cubic cell of 5 angstrom at 1 angstrom
  EXPECT_NEAR(cr::raw_reflection_table(1).two_theta, 2.0 * std::asin(std::sqrt(14.0) / 10.0) * 180.0 / M_PI, 1e-3);
  const std::string screen = read("screen.txt");
  EXPECT_NE(screen.find(" => Removed reflection (non-integer):    0.500   0.000   0.000"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Line 9 of the reflection file input.txt cannot be read as a reflection"),
            std::string::npos)
      << screen;
}

TEST(ReductionInput, IndicesAreTransformedOrKeptRealByTheirRules) {
  const auto halving = [] {
    cubic();
    cr::settings.trans = corrinta_control::matrix_by_rows(std::array<float, 9>{0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f});
    cr::settings.trans_given = cr::index_change = true;
  };
  // integral on input: transformed without a second test; 0.5 0 0 transformed to 0.25 0 0, tested again, removed
  read_as(1, "1 0 0 10 1\n0.5 0 0 10 1\n", halving);
  ASSERT_EQ(cr::reflection_count, 1);
  expect_hkl(1, 0.5f, 0, 0);
  EXPECT_FALSE(cr::real_indices);
  EXPECT_NE(read("screen.txt").find("(non-integer):    0.250   0.000   0.000"), std::string::npos);
  // with a propagation vector the non-integral reflection is kept as read, even with a matrix
  read_as(1, "1.5 0 0 10 1\n", [&] {
    halving();
    cr::settings.kvec_given = true;
  });
  ASSERT_EQ(cr::reflection_count, 1);
  expect_hkl(1, 1.5f, 0, 0);
  EXPECT_TRUE(cr::real_indices);
  // flipping ratios have no such branch: 0.5 0 0 is removed with a vector too
  read_as(8, "     101   0.500   0.000   0.000  10.000  20.000   0.000      1.20      0.01\n"
             "     102   1.000   0.000   0.000  10.000  20.000   5.000      1.30      0.02\n",
          [] {
            cubic();
            cr::settings.kvec_given = true;
          });
  ASSERT_EQ(cr::reflection_count, 1);
  const cr::Raw_Reflection_Type& r = cr::raw_reflection_table(1);
  EXPECT_EQ(r.numor, 102);
  EXPECT_FLOAT_EQ(r.angle1, 10.0f);  // omega
  EXPECT_FLOAT_EQ(r.angle3, 20.0f);  // gamma
  EXPECT_FLOAT_EQ(r.angle2, 5.0f);   // nu
  EXPECT_FLOAT_EQ(r.intensity, 1.3f);
}

TEST(ReductionInput, EachLayoutEndsItsDataAsItsFormatSays) {
  // data type 0: a line 0 0 0 ends the data; a blank line too; floors of rule D
  read_as(0, "   1   0   0   -5.00    0.00\n   0   1   0   10.00    1.00\n   0   0   0\n   1   1   1   10.00    1.00\n",
          cubic);
  EXPECT_EQ(cr::reflection_count, 2);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).intensity, 1.0e-4f);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).sigma, 0.004f);
  read_as(0, "   1   0   0   10.00    1.00\n\n   1   1   1   10.00    1.00\n", cubic);
  EXPECT_EQ(cr::reflection_count, 1);
  // data type 2: two lines a reflection; the second of a removed one is skipped too
  read_as(2, "     1  1.000  0.000  0.000     10.00      1.00   10.00    0.00    0.00\nsecond\n"
             "     2  0.500  0.000  0.000     10.00      1.00   10.00    0.00    0.00\nsecond\n"
             "     3  0.000  1.000  0.000     10.00      1.00   10.00    0.00    0.00\nsecond\n",
          cubic);
  ASSERT_EQ(cr::reflection_count, 2);
  EXPECT_EQ(cr::raw_reflection_table(2).numor, 3);
  // data type 4 without CELL and WAVE: two-theta as read; the floors of rule E; scan number 0 ends the data
  read_as(4, "     1   1   0   0      0.00     -1.00   12.34    6.00    1.00    2.00\n     0\n"
             "     2   1   1   0     10.00      1.00   12.34    6.00    1.00    2.00\n");
  ASSERT_EQ(cr::reflection_count, 1);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).two_theta, 12.34f);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).intensity, 0.001f);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).sigma, 0.004f);
  // types 0, 1, 2 and 8 need the cell, then the wavelength
  EXPECT_TRUE(read_as(0, "   1   0   0   10.00    1.00\n"));
  EXPECT_NE(read("screen.txt").find("  => UNIT CELL not GIVEN! Modify your input file."), std::string::npos);
  EXPECT_TRUE(read_as(8, "", [] {
    cubic();
    cr::settings.wavelength_given = false;
  }));
  EXPECT_NE(read("screen.txt").find("  => WAVELENGTH not GIVEN! Modify your input file."), std::string::npos);
}

TEST(ReductionInput, RealIndicesTakeTheirFormatFromTheFirstLine) {
  const struct {
    const char* line;
    const char* message;
    float h;
  } cases[] = {
      // points in columns 12 and 22: indices 10 wide with 4 decimals
      {"     1    1.0000    2.0000    3.0000    100.00      5.00   10.00    5.00    0.00    0.00\n",
       " => Will use format (i6,3f10.4,2f10.2,4f8.2)", 1.0f},
      // points in columns 11 and 19: 8 wide with 3 decimals
      {"     1   2.000   2.000   3.000    100.00      5.00   10.00    5.00    0.00    0.00\n",
       " => Will use format (i6,3f8.3,2f10.2,4f8.2)", 2.0f},
      // a point in column 10: the fixed format, without a message
      {"     1  3.00  2.00  3.00     100   5   10.00    5.00    0.00    0.00\n", nullptr, 3.0f},
  };
  for (const auto& c : cases) {
    read_as(5, c.line);
    ASSERT_EQ(cr::reflection_count, 1) << c.line;
    EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).hkl[0], c.h);
    EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).intensity, 100.0f);
    EXPECT_FLOAT_EQ(cr::raw_reflection_table(1).two_theta, 10.0f);
    const std::string screen = read("screen.txt");
    EXPECT_EQ(screen.find("Will use format") != std::string::npos, c.message != nullptr) << screen;
    if (c.message) {
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    }
  }
}

TEST(ReductionInput, ARefinementReflectionFileGivesItsWavelengthAndFormat) {
  const std::string file = "TITLE a run\n(3i4,2F14.4,i5,4f8.2)\n  1.54000   0   0\n"
                           "   1   0   0      100.0000        5.0000    1   11.00    5.50    0.00    0.00\n"
                           "   0   1   0      200.0000        6.0000    1   12.00    6.00    0.00    0.00 <- Dubious\n";
  read_as(3, file, [] {
    cubic();  // CELL and WAVE 1.0 given: two-theta recomputed with the file's 1.54
  });
  ASSERT_EQ(cr::reflection_count, 2);
  EXPECT_FLOAT_EQ(cr::settings.wavelength, 1.54f);
  EXPECT_NEAR(cr::raw_reflection_table(1).two_theta, 2.0 * std::asin(1.54 / 10.0) * 180.0 / M_PI, 1e-3);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(2).angle1, 6.0f);
  // a format of fewer fields (the refinement program's own test files)
  read_as(3, "title\n(3i4,2f14.3,i4)\n 1.0000 0 0\n   1   0   0       100.000         5.000   1\n"
             "   2   0   0       300.000         7.000   1\n");
  ASSERT_EQ(cr::reflection_count, 2);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(2).intensity, 300.0f);
}

TEST(ReductionInput, SxdFilesCarryTheirHeaderVectorsAndWavelengths) {
  const std::string file = "# SXD data\n! comment\n(3i4,i4,2f12.2,i5,4f10.4)\nlambda line\n 2\n 1 0.5 0.0 0.0\n"
                           " 2 0.0 0.0 0.5\n"
                           "   1   0   0   0      100.00        5.00    1    1.0000   30.0000    0.9000    0.1000\n"
                           "# between the data\n"
                           "   0   0   0   2       50.00        0.00    1    1.5000   40.0000    0.8000    0.2000\n"
                           "   1   0   0   1        0.00        0.00    1    2.0000   50.0000    0.7000    0.3000\n"
                           "   0   0   0   0\n   2   0   0   0      100.00        5.00    1    1.0000   30.0000    0.9000    0.1000\n";
  const auto setup = [] {
    cr::settings.cell_given = true;
    latx_crystal_metrics::set_crystal_cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cr::cell);
    cr::settings.kvec_given = true;
    cr::settings.trans = corrinta_control::matrix_by_rows(std::array<float, 9>{2, 0, 0, 0, 1, 0, 0, 0, 1});
    cr::settings.trans_given = cr::index_change = true;
  };
  read_as(7, file, setup);
  ASSERT_EQ(cr::reflection_count, 3);
  EXPECT_TRUE(cr::real_indices);
  EXPECT_EQ(trimmed(cr::sxd_format), "(3i4,i4,2f12.2,i5,4f10.4)");
  // sin(theta)/lambda from the transformed indices (2 0 0) of a 4 angstrom cube: 1/(2 d) = 0.25
  EXPECT_NEAR(cr::raw_reflection_table(1).two_theta, 0.25, 1e-6);
  expect_hkl(1, 1, 0, 0);  // the stored indices keep the file's
  // 0 0 0 with vector 2 is the satellite (0 0 0.5)
  expect_hkl(2, 0, 0, 0.5f);
  EXPECT_EQ(cr::raw_reflection_table(2).ivk, 2);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(2).lambda, 1.5f);
  EXPECT_NEAR(cr::raw_reflection_table(2).sigma, std::sqrt(50.0f), 1e-5);
  // intensity 0 and sigma 0: 1e-4 and its square root
  expect_hkl(3, 1.5f, 0, 0);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(3).intensity, 1.0e-4f);
  EXPECT_NEAR(cr::raw_reflection_table(3).sigma, 0.01f, 1e-7);
  EXPECT_FLOAT_EQ(cr::raw_reflection_table(3).tbar, 0.3f);
  // the header with the comment between the data, copied as lines of 132 characters
  const std::vector<std::string> copied = lines_of(read("run.int"));
  ASSERT_EQ(copied.size(), 8u);
  EXPECT_EQ(copied[0], std::string("# SXD data") + std::string(122, ' '));
  EXPECT_EQ(trimmed(copied[7]), "# between the data");
  // no cell: stop
  EXPECT_TRUE(read_as(7, file));
}

}  // namespace
