// The d-spacings of HKL through the program: of the cell in use, whichever
// way it came (a P4P file whose orientation matrix gives the cell, a CELL line
// after it), against the spacing of the cell's own metric; and 0 0 0, which
// has none.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

// d of h k l in a cell, from its reciprocal metric: 1/d^2 = h G* h.
double spacing(const double (&cell)[6], int h, int k, int l) {
  const double r = std::acos(-1.0) / 180.0;
  const double a = cell[0], b = cell[1], c = cell[2];
  const double ca = std::cos(cell[3] * r), cb = std::cos(cell[4] * r), cg = std::cos(cell[5] * r);
  const double g[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  // The inverse of the metric by its cofactors.
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  double inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  const int v[3] = {h, k, l};
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += v[i] * inv[i][j] * v[j];
  return 1.0 / std::sqrt(s);
}

std::string row(int h, int k, int l, double d) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << std::setw(12) << double(h) << std::setw(7) << double(k) << std::setw(7)
       << double(l) << std::setprecision(4) << std::setw(20) << d;
  return text.str();
}

// A P4P file whose orientation matrix gives a cell of its own beside its
// CELL line: HKL lists the spacings of the cell of the matrix, which the
// program takes (5.7976 A for 1 0 0), where they were the matrix's lengths
// over the volume of the cell before it (5.7017); a CELL line after it gives
// its own.
TEST(GeometryRuns, SpacingsOfTheCellInUse) {
  const std::string p4p =
      "FILEID test\nTITLE  test crystal\nCELL   6.1000 7.2000 8.3000 78.000 84.000 71.000 336.88\n"
      "CELLSD 0.0005 0.0006 0.0007 0.004 0.005 0.006 0.07\nORT1   0.15173037 -0.08125015 0.04836765\n"
      "ORT2   0.04442553 0.12333843 -0.00874776\nORT3   -0.06895653 0.01477181 0.11223976\nBRAVAIS Triclinic P\n";
  const double matrix_cell[6] = {6.1234, 7.2345, 8.3456, 78.123, 84.234, 71.345};
  const double typed_cell[6] = {6.1, 7.2, 8.3, 78.0, 84.0, 71.0};
  const struct {
    std::string lines;
    const double (&cell)[6];
  } cases[] = {{"CELL t.p4p\n", matrix_cell}, {"CELL t.p4p\nCELL 6.1 7.2 8.3 78 84 71\n", typed_cell}};
  suite_testing::in_scratch_dir here;
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("t.p4p") << p4p;
    std::ofstream("job.cfl") << c.lines << "HKL 1 0 0\nHKL 1 2 3\nHKL -2 1 4\n";
    EXPECT_EQ(run_tabulon({"job.cfl"}), 0) << c.lines;
    const std::string screen = suite_testing::read_file("screen.txt");
    for (const auto& [h, k, l] : {std::array<int, 3>{1, 0, 0}, {1, 2, 3}, {-2, 1, 4}})
      EXPECT_NE(screen.find(row(h, k, l, spacing(c.cell, h, k, l))), std::string::npos)
          << c.lines << row(h, k, l, spacing(c.cell, h, k, l)) << "\n" << screen;
  }
}

// 0 0 0 has no d-spacing: said in its row, and the run fails, where
// "Infinity" was listed; with a propagation vector its satellites are listed
// and the run ends well.
TEST(GeometryRuns, OriginHasNoSpacing) {
  suite_testing::in_scratch_dir here;
  const struct {
    std::string lines, listed;
    int status;
  } cases[] = {
      {"HKL 0 0 0\nHKL 1 0 0\n", row(1, 0, 0, 5.0), 1},
      {"QVEC 0.5 0 0\nHKL 0 0 0\n", "-  -0.50   0.00   0.00             10.0000", 0},
  };
  for (const auto& c : cases) {
    empty_folder();
    std::ofstream("job.cfl") << "CELL 5 5 5 90 90 90\n" << c.lines;
    EXPECT_EQ(run_tabulon({"job.cfl"}), c.status) << c.lines;
    const std::string screen = suite_testing::read_file("screen.txt");
    EXPECT_NE(screen.find("  0.00   0.00   0.00      <<< 0 0 0 has no d-spacing !"), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.listed), std::string::npos) << c.listed << "\n" << screen;
    EXPECT_EQ(screen.find("Infinity"), std::string::npos) << screen;
  }
}

}  // namespace
