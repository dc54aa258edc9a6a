// SHELX files written in a new setting: a structure transformed by a matrix
// and back gives the cell, group and atoms it started from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "calc_calcs.h"
#include "calc_io.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace cs = calc_state;
namespace io = calc_io;
namespace lsu = latx_string_utilities;

const char* p21c_ins =
    "TITL test in P 21/c\n"
    "CELL 0.71073 5.0 6.0 7.0 90 100 90\n"
    "ZERR 4 0.001 0.002 0.003 0 0.01 0\n"
    "LATT 1\n"
    "SYMM -X, 1/2+Y, 1/2-Z\n"
    "SFAC C O\n"
    "UNIT 8 4\n"
    "FVAR 1.0\n"
    "C1 1 0.1 0.2 0.3 11.0 0.025\n"
    "O1 2 0.4 0.15 0.35 11.0 0.03\n"
    "HKLF 4\n"
    "END\n";

// Transforms the current structure by the matrix and reads the new file back.
void transform_and_reread(const cs::mat3<float>& M) {
  cs::current_matrix = M;
  calc_calcs::transf_cell_parameters();
  calc_calcs::transf_coord();
  io::create_NEW_ins();
  ASSERT_TRUE(std::ifstream("TABULO_new.ins").good());
  io::read_INS_input_file("TABULO_new.ins", "ALL");
}

TEST(Transformed_Shelx, SwappingAAndCAndBackGivesTheStartingStructure) {
  suite_testing::in_scratch_dir scratch;
  calc_shell::init_global_defaults();
  std::ofstream("p21c.ins") << p21c_ins;
  io::read_INS_input_file("p21c.ins", "ALL");
  ASSERT_EQ(cs::current_space_group.SG_Num, 14);
  cs::mat3<float> swap{};
  swap(1, 3) = swap(2, 2) = swap(3, 1) = 1.0f;

  transform_and_reread(swap);
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);  // P 1 21/a 1
  EXPECT_NEAR(cs::current_cell.par[0], 7.0f, 1e-4);
  EXPECT_NEAR(cs::current_cell.par[2], 5.0f, 1e-4);
  EXPECT_NEAR(cs::current_cell.par[4], 100.0f, 1e-3);
  EXPECT_NEAR(cs::current_atoms(1).x[0], 0.3f, 1e-5);
  EXPECT_NEAR(cs::current_atoms(1).x[2], 0.1f, 1e-5);
  // The atom line: label in 8 columns, SFAC number in 4, then 5F10.5.
  std::ifstream in("TABULO_new.ins");
  std::string line, atom;
  while (std::getline(in, line))
    if (line.rfind("C1 ", 0) == 0) atom = line;
  EXPECT_EQ(atom, "C1          1   0.30000   0.20000   0.10000  11.00000   0.02500");

  transform_and_reread(swap);
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);
  EXPECT_EQ(lsu::trim(cs::current_space_group.HM_Symb), "P 1 21/c 1");
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(cs::current_cell.par[std::size_t(i)], (std::array<float, 6>{5, 6, 7, 90, 100, 90})[std::size_t(i)], 1e-3);
  EXPECT_NEAR(cs::current_atoms(2).x[0], 0.4f, 1e-5);
  EXPECT_NEAR(cs::current_atoms(2).x[2], 0.35f, 1e-5);
  runtime_units::close_all_units();
}

// TABULO_transf.ins: the group found in the new setting, its reduced
// operators, and the file's kept instruction lines.
TEST(Transformed_Shelx, TransfFileHoldsTheNewGroupAndReadsBack) {
  suite_testing::in_scratch_dir scratch;
  calc_shell::init_global_defaults();
  std::string ins = p21c_ins;
  ins.insert(ins.find("FVAR"), "OMIT -3 50\nL.S. 10\n");
  std::ofstream("p21c.ins") << ins;
  io::read_INS_input_file("p21c.ins", "ALL");
  io::read_INS_SHELX_lines("p21c.ins");
  cs::mat3<float> swap{};
  swap(1, 3) = swap(2, 2) = swap(3, 1) = 1.0f;
  cs::current_matrix = swap;
  calc_calcs::transf_cell_parameters();
  calc_calcs::transf_coord();
  calc_calcs::find_new_group();
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);
  io::create_TRANSF_INS();
  std::ifstream in("TABULO_transf.ins");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "TITL new space group: " + lsu::trim(cs::current_space_group.HM_Symb));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nL.S. 10\n"), std::string::npos) << text;
  calc_shell::init_global_defaults();
  io::read_INS_input_file("TABULO_transf.ins", "ALL");
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);
  EXPECT_NEAR(cs::current_cell.par[0], 7.0f, 1e-4);
  EXPECT_NEAR(cs::current_atoms(2).x[0], 0.35f, 1e-5);
  EXPECT_NEAR(cs::current_atoms(2).x[2], 0.4f, 1e-5);
  runtime_units::close_all_units();
}

// The cell after the transformation, computed independently of the code under
// test from the vectors of the new axes in a Cartesian frame.
std::array<double, 6> transformed_cell(const std::array<double, 6>& p, const std::array<std::array<double, 3>, 3>& M) {
  const double r = M_PI / 180.0;
  const double ca = std::cos(p[3] * r), cb = std::cos(p[4] * r), cg = std::cos(p[5] * r), sg = std::sin(p[5] * r);
  const double cx = p[2] * cb, cy = p[2] * (ca - cb * cg) / sg;
  const double axes[3][3] = {{p[0], 0, 0}, {p[1] * cg, p[1] * sg, 0}, {cx, cy, std::sqrt(p[2] * p[2] - cx * cx - cy * cy)}};
  double v[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      for (int x = 0; x < 3; ++x) v[i][x] += M[i][k] * axes[k][x];
  const auto dot = [&v](int i, int j) { return v[i][0] * v[j][0] + v[i][1] * v[j][1] + v[i][2] * v[j][2]; };
  std::array<double, 6> out{std::sqrt(dot(0, 0)), std::sqrt(dot(1, 1)), std::sqrt(dot(2, 2))};
  out[3] = std::acos(dot(1, 2) / (out[1] * out[2])) / r;
  out[4] = std::acos(dot(0, 2) / (out[0] * out[2])) / r;
  out[5] = std::acos(dot(0, 1) / (out[0] * out[1])) / r;
  return out;
}

// First-order deviations against a numerical propagation (central differences
// of the transformed cell, summed in quadrature over the six parameters).
TEST(Transformed_Shelx, CellDeviationsMatchNumericalPropagation) {
  using m3 = std::array<std::array<double, 3>, 3>;
  const std::array<double, 6> cell{5.1, 6.3, 7.7, 83.0, 101.5, 94.2}, esd{0.002, 0.003, 0.004, 0.02, 0.03, 0.015};
  for (const m3& M : {m3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, m3{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
                      m3{{{1, 1, 0}, {0, 1, 0}, {0, 1, 1}}}, m3{{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}}) {
    const auto got = io::propagate_cell_esd(cell, esd, M);
    std::array<double, 6> var{};
    for (int k = 0; k < 6; ++k) {
      auto up = cell, down = cell;
      const double h = 1e-4;
      up[std::size_t(k)] += h;
      down[std::size_t(k)] -= h;
      const auto pu = transformed_cell(up, M), pd = transformed_cell(down, M);
      for (int i = 0; i < 6; ++i) {
        const double d = (pu[std::size_t(i)] - pd[std::size_t(i)]) / (2 * h) * esd[std::size_t(k)];
        var[std::size_t(i)] += d * d;
      }
    }
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[std::size_t(i)], std::sqrt(var[std::size_t(i)]), 1e-6) << i;
  }
  // The identity keeps the deviations.
  const auto same = io::propagate_cell_esd(cell, esd, m3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(same[std::size_t(i)], esd[std::size_t(i)], 1e-9);
}

// The ZERR line of the new file carries the angle deviations too: swapping a
// and c keeps beta and its deviation.
TEST(Transformed_Shelx, NewFileZerrCarriesAngleDeviations) {
  suite_testing::in_scratch_dir scratch;
  calc_shell::init_global_defaults();
  std::ofstream("p21c.ins") << p21c_ins;
  io::read_INS_input_file("p21c.ins", "ALL");
  cs::mat3<float> swap{};
  swap(1, 3) = swap(2, 2) = swap(3, 1) = 1.0f;
  cs::current_matrix = swap;
  calc_calcs::transf_cell_parameters();
  calc_calcs::transf_coord();
  io::create_NEW_ins();
  std::ifstream in("TABULO_new.ins");
  std::string line, zerr;
  while (std::getline(in, line))
    if (line.rfind("ZERR", 0) == 0) zerr = line;
  EXPECT_EQ(zerr, "ZERR     4.00   0.0030   0.0020   0.0010   0.0000   0.0100   0.0000");
  runtime_units::close_all_units();
}

// A SHELX file given to tabulon as its input file may carry a MAT keyword:
// the run then writes the structure in the new setting, which reads back.
TEST(Transformed_Shelx, InsInputFileWithMatKeywordWritesTheNewFile) {
  suite_testing::in_scratch_dir scratch;
  std::string ins = p21c_ins;
  ins.insert(ins.find("FVAR"), "MAT 0 0 1 0 1 0 1 0 0\n");
  std::ofstream("p21c.ins") << ins;
  const std::string command = std::string(TABULON_PROGRAM) + " p21c.ins > run.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(std::ifstream("TABULO_new.ins").good());
  // The new group's symbol as Hermann-Mauguin writes it, glide letters in lower case.
  EXPECT_NE(suite_testing::read_file("run.txt").find("  > New Space group: P 1 21/a 1\n"), std::string::npos)
      << suite_testing::read_file("run.txt");
  std::ifstream in("TABULO_new.ins");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], "CELL  0.71073   7.0000   6.0000   5.0000  90.0000 100.0000  90.0000");
  EXPECT_EQ(lines[2], "ZERR     4.00   0.0030   0.0020   0.0010   0.0000   0.0100   0.0000");
  for (const std::string& l : lines)
    if (l.rfind("SYMM", 0) == 0) {
      EXPECT_EQ(l, lsu::trim(l));
    }
  calc_shell::init_global_defaults();
  io::read_INS_input_file("TABULO_new.ins", "ALL");
  EXPECT_EQ(cs::current_space_group.SG_Num, 14);
  EXPECT_NEAR(cs::current_atoms(2).x[0], 0.35f, 1e-5);
  EXPECT_NEAR(cs::current_atoms(2).x[2], 0.4f, 1e-5);
  runtime_units::close_all_units();
}

}  // namespace

namespace {

// A result file's difference peaks after END become atoms only with Q_PEAKS.
TEST(Shelx_Peaks, PeaksAfterEndAreReadOnlyWhenAsked) {
  suite_testing::in_scratch_dir scratch;
  std::string res = p21c_ins;
  res += "Q1   1   0.5000  0.2500  0.1250  11.00000  0.05    1.23\nQ2   1   0.6 0.7 0.8 11.0 0.05 0.98\n";
  std::ofstream("p21c.res") << res;
  for (bool peaks : {false, true}) {
    calc_shell::init_global_defaults();
    io::read_Q_peaks = peaks;
    io::read_INS_input_file("p21c.res", "ALL");
    ASSERT_EQ(cs::nb_atoms, peaks ? 4 : 2);
    if (!peaks) continue;
    EXPECT_EQ(lsu::trim(cs::current_atoms(3).label), "Q1");
    EXPECT_NEAR(cs::current_atoms(3).x[2], 0.125f, 1e-6);
    EXPECT_NEAR(cs::current_atoms(3).occ, 1.0f, 1e-6);
    EXPECT_EQ(lsu::trim(cs::current_atoms(4).label), "Q2");
  }
  io::read_Q_peaks = false;
}

// The program run on a SHELX file and a matrix of determinant 1: the file in
// the new setting names the new group once transformed, and keeps the
// site occupation factors of the file.
TEST(Transformed_Shelx, MatrixAfterReadInsWritesTheNewSetting) {
  suite_testing::in_scratch_dir scratch;
  std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/readers/special.ins", "special.ins");
  std::ofstream("job.cfl") << "READ_INS special.ins\nMAT -c b a\n";
  ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " job.cfl > run.txt 2>&1").c_str()), 0);
  std::ifstream in("TABULO_transf.ins");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "TITL new space group: A 1 2/a 1");
  EXPECT_EQ(lines[3], "LATT    5");
  auto atom = [&](const char* label) {
    for (const std::string& l : lines)
      if (l.rfind(label, 0) == 0) return l;
    return std::string();
  };
  EXPECT_EQ(atom("Ca1 "), "Ca1         1  -0.25000   0.30110   0.00000  10.50000   0.01025");
  EXPECT_EQ(atom("Na1 "), "Na1         5  -0.25000   0.80000   0.00000  10.12500   0.01500");

  // The same matrix in the SHELX file given as input: TABULO_new.ins carries
  // the file's operator and gives the LATT of the new group, and reads back
  // as that group.
  std::ifstream shelx("special.ins");
  std::ofstream with_matrix("matrix.ins");
  for (std::string l; std::getline(shelx, l);) with_matrix << l << "\n" << (l.rfind("L.S.", 0) == 0 ? "MAT -c b a\n" : "");
  with_matrix.close();
  ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " matrix.ins > run.txt 2>&1").c_str()), 0);
  std::ifstream written("TABULO_new.ins");
  std::vector<std::string> symm, latt;
  for (std::string l; std::getline(written, l);) {
    if (l.rfind("SYMM", 0) == 0) symm.push_back(l);
    if (l.rfind("LATT", 0) == 0) latt.push_back(l);
  }
  EXPECT_EQ(latt, std::vector<std::string>{"LATT    5"});
  EXPECT_EQ(symm, std::vector<std::string>{"SYMM -x+1/2,+y,-z"});
  // The listing gives the file's LATT with the text of its own lattice, where
  // it gave the new number with the text of the file read (C centred).
  EXPECT_NE(suite_testing::read_file("run.txt").find("  LATT:  5 (centric / A centred)\n"), std::string::npos)
      << suite_testing::read_file("run.txt");
  calc_shell::init_global_defaults();
  io::read_INS_input_file("TABULO_new.ins", "ALL");
  EXPECT_EQ(cs::current_space_group.SG_Num, 15);
  EXPECT_EQ(io::atom_extra(1).mult, 4);
  EXPECT_NEAR(cs::current_atoms(6).occ, 0.25f, 1e-5);
  // C 1 2/c 1 carried to I 1 2/a 1 gives LATT 2, I centred.
  std::ofstream("c2c.ins") << "TITL c2c\nCELL 0.71073 12.345 6.789 10.111 90 110.5 90\nZERR 4 0.001 0.001 0.001 0 0.01 0\n"
                              "LATT 7\nSYMM -X, Y, 0.5-Z\nSFAC C O\nUNIT 32 16\nL.S. 4\nFVAR 0.5\n"
                              "O1 2 0.111 0.222 0.333 11.0 0.02\nMATR 0 0 1 0 1 0 -1 0 -1\nHKLF 4\nEND\n";
  ASSERT_EQ(std::system((std::string(TABULON_PROGRAM) + " c2c.ins > run.txt 2>&1").c_str()), 0);
  EXPECT_NE(suite_testing::read_file("TABULO_new.ins").find("\nLATT    2\n"), std::string::npos)
      << suite_testing::read_file("TABULO_new.ins");
  EXPECT_NE(suite_testing::read_file("run.txt").find("  LATT:  2 (centric / I centred)\n"), std::string::npos)
      << suite_testing::read_file("run.txt");
  runtime_units::close_all_units();
}

}  // namespace
