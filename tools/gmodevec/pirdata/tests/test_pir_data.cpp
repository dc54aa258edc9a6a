// The irreps data module on the test table of P1, P-1 and P2 (tests/data,
// derived and checked by make_pir_fixture.py) and on small tables written
// here: the reader and its codes, the matrices, the multiplication-table
// self-test, the FULL_GROUP_IR block and the symbols of the space groups.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "pir_data.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace pd = pir_data;

const std::string fixture_dir = std::string(SUITE_TEST_DATA) + "/";

// The irrep numbers of the test table.
const std::vector<int> fixture_irreps = {1, 2, 10, 11, 12, 13, 26, 27, 28, 29, 30, 31, 32, 53};

void read_fixture() { pd::pir_data_read(fixture_dir); }

// A table of the given blocks, after its three heading lines, in the scratch folder; its folder.
std::string write_table(const std::string& blocks) {
  std::ofstream(suite_testing::scratch_file("PIR_data.txt")) << "heading 1\nheading 2\nheading 3\n" << blocks;
  return suite_testing::scratch_path().string() + "/";
}

// Runs a statement that ends the program with its message on standard output, sent to standard error.
#define EXPECT_STOPS(statement, message) \
  EXPECT_EXIT((dup2(2, 1), statement), ::testing::ExitedWithCode(1), message)

pd::Op_Matrix operator_of(const std::array<std::array<int, 4>, 3>& rows, int d) {
  pd::Op_Matrix op(4, 4);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) op(r, c) = rows[r - 1][c - 1];
  op(4, 4) = d;
  return op;
}

std::vector<double> irmatrix(int ir, const pd::Op_Matrix& op, const std::array<double, 3>& k, int nr) {
  std::vector<double> mat(static_cast<std::size_t>(nr * nr), 99.0);
  pd::pir_data_get_irmatrix(ir, k, op, mat.data(), nr);
  return mat;
}

TEST(PirDataRead, FixtureFillsTheTablesOfEachBlockWhereverItStands) {
  read_fixture();
  // Irrep 2 comes before irrep 1 in the file: its codes stand first in the pools.
  EXPECT_EQ(pd::pir_kvec_ptr(2), 1);
  EXPECT_EQ(pd::pir_kvec_ptr(1), 17);
  EXPECT_EQ(pd::pir_sg_symbol(1), "P1        ");
  EXPECT_EQ(pd::pir_ir_label(2), "X1      ");
  EXPECT_EQ(pd::pir_sg_symbol(26), "P-1       ");
  EXPECT_EQ(pd::pir_aux_number(26), 17);
  EXPECT_EQ(pd::pir_ir_dim(53), 4);
  EXPECT_EQ(pd::pir_irtype(31), 2);
  EXPECT_EQ(pd::pir_star_size(53), 2);
  EXPECT_EQ(pd::pir_nkvec(53), 2);
  EXPECT_EQ(pd::pir_nops(53), 2);
  EXPECT_TRUE(pd::pir_k_fixed(2));
  EXPECT_FALSE(pd::pir_k_fixed(31));
  EXPECT_EQ(pd::pir_op_ktrans(4, 2, 31), 1);
  // Irreps the table does not hold stay empty.
  EXPECT_EQ(pd::pir_ir_dim(3), 0);
  EXPECT_EQ(pd::pir_sg_symbol(3), std::string(10, ' '));
  pd::Op_Matrix op;
  pd::pir_data_unpack_operatormatrix(53, 2, op);
  EXPECT_EQ(op, operator_of({{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}}}, 1));
  std::vector<double> d(16, 7.0);
  pd::irr_data_unpack_irmatrix_pointoperator(53, 2, d.data(), 4);
  EXPECT_EQ(d, (std::vector<double>{0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0}));
}

TEST(PirDataRead, ValuesAreCodedByTheTableAndAMissingFileLeavesItEmpty) {
  std::int8_t code = 0;
  double x = 0.8660;
  pd::pir_data_constant(2, code, x);
  EXPECT_EQ(code, 8);
  x = 0;
  pd::pir_data_constant(1, code, x);
  EXPECT_EQ(x, static_cast<double>(static_cast<float>(std::sqrt(3.0) / 2)));
  // An empty k-vector group takes its line; the block after it is read.
  const std::string dir = write_table(
      "5 1 'P1' 'A' 1 1 1 0 1\n\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n-0.7071\n"
      "6 1 'P1' 'B' 1 1 1 1 1\n0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 ! rest ignored\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1\n");
  pd::pir_data_read(dir);
  EXPECT_EQ(pd::pir_nkvec(5), 0);
  EXPECT_EQ(pd::pir_mat_codes(pd::pir_mat_ptr(1, 5)), 11);
  EXPECT_EQ(pd::pir_ir_dim(6), 1);
  EXPECT_EQ(pd::pir_kvec_ptr(6), 1);
  pd::pir_data_read(suite_testing::scratch_file("nowhere/"));
  EXPECT_EQ(pd::pir_ir_dim(6), 0);
  EXPECT_STOPS(pd::pir_data_read(write_table("1 1 'P1' 'A' 1 1 1 1 1\n0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n"
                                             "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n0.86\n")),
               "^Error in pir_data_constant: value of x not found.\n$");
}

TEST(PirDataRead, BlockBreakingTheBoundsEndsTheLoadingKeepingWhatCameBefore) {
  const std::string good = "1 1 'P1' 'A' 1 1 1 1 1\n0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1\n";
  for (const std::string& bad : {std::string("10295 1 'P1' 'A' 1 1 1 1 1\n"), std::string("2 1 'P1' 'A' 49 1 1 1 1\n"),
                                 std::string("2 1 'P1' 'A' 1 1 1 1 49\n"),
                                 std::string("2 1 'P1' 'A' 1 1 1 1 1\n0 0 0 300 0 0 0 1 0 0 0 1 0 0 0 1\n")}) {
    pd::pir_data_read(write_table(good + bad + "3 1 'P1' 'C' 1 1 1 0 0\n\n"));
    EXPECT_EQ(pd::pir_ir_dim(1), 1) << bad;
    EXPECT_EQ(pd::pir_ir_dim(3), 0) << bad;
  }
}

// A block that cannot be read whole is refused, nothing of it stored, with the file and the line:
// the file ending inside it (its header and the first operator were stored, and the operator of
// denominator 0 left by the second ended gmodevec on a floating-point signal), its last value not
// reading or left without one (an element 0 was stored), a code beyond a byte (its header was
// stored), a denominator 0. The blocks before it stay; the state is cleared by the next load.
TEST(PirDataRead, BlockThatCannotBeReadWholeIsRefusedWithItsLine) {
  const std::string good = "1 1 'P1' 'A' 1 1 1 1 1\n0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1\n";
  const std::string head = "11 2 'P-1' 'GM1-' 1 1 1 1 2\n0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n"
                           "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1\n";  // lines 8 to 11
  const std::string inversion = "-1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1\n";
  const struct {
    const char* what;
    std::string block;
    const char* message;
    bool last = false;  // the block ends the file
  } cases[] = {
      {"the file ends inside the block", head + "-1 0 0 0 0 -1 0 0\n",
       "line 12: the file ends after 8 of the 16 values of the operator group of operator 2 of 2 of irrep 11", true},
      {"the file ends before the last value", head + inversion,
       "line 12: the file ends after 0 of the 1 values of the matrix group of operator 2 of 2 of irrep 11", true},
      {"a header cut short", "11 2 'P-1' 'GM1-' 1\n",
       "line 8: the file ends after 5 of the 9 values of the header of a block", true},
      {"the last value does not read", head + inversion + "-1x\n",
       "line 13: value 1 of 1 of the matrix group of operator 2 of 2 of irrep 11 does not read"},
      {"the last value a null", head + inversion + ",\n",
       "line 13: value 1 of 1 of the matrix group of operator 2 of 2 of irrep 11 is left without one"},
      {"the last value cut by a slash", head + inversion + "/\n",
       "line 13: value 1 of 1 of the matrix group of operator 2 of 2 of irrep 11 is left without one"},
      {"a k-vector code beyond a byte", "11 2 'P-1' 'GM1-' 1 1 1 1 2\n0 0 0 300 0 0 0 1 0 0 0 1 0 0 0 1\n",
       "line 9: code 4 of the k-vector group of irrep 11, 300, is not within -128..127"},
      {"a k-vector of denominator 0", "11 2 'P-1' 'GM1-' 1 1 1 1 2\n1 0 0 0 0 0 0 1 0 0 0 1 0 0 0 1\n",
       "line 9: the fixed part of k-vector 1 of irrep 11 has the denominator 0"},
      {"an operator of denominator 0", head + "-1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 0\n-1\n",
       "line 12: the denominator of operator 2 of 2 of irrep 11, its last code, is 0"},
      {"a header value that does not read", "11 2 'P-1' 'GM1-' one 1 1 1 2\n",
       "line 8: value 5 of 9 of the header of a block does not read"},
      {"an irrep number beyond the table", "10295 1 'P1' 'A' 1 1 1 1 1\n",
       "line 8: the irrep number of a header, 10295, is not within 1..10294"},
      // Operators of matrices of no row, whose block Modevec refuses (an empty block of the
      // table's dump, no operators, holds dimension 0).
      {"a dimension 0", "11 2 'P-1' 'GM1-' 0 1 1 1 2\n",
       "line 8: the dimension of irrep 11 is 0, and its 2 operators have no matrices"},
      {"a dimension below 0", "11 2 'P-1' 'GM1-' -1 1 1 1 2\n",
       "line 8: the dimension of irrep 11, -1, is not within 0..48"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = write_table(good + c.block + (c.last ? "" : "3 1 'P1' 'C' 1 1 1 0 0\n\n"));
    pd::pir_data_read(dir);
    EXPECT_TRUE(pd::err_pir_data);
    EXPECT_EQ(pd::err_pir_data_mess.find("The irreps data file " + dir + "PIR_data.txt, " + c.message), 0u)
        << pd::err_pir_data_mess;
    EXPECT_NE(pd::err_pir_data_mess.find("; this block and those after it are not loaded"), std::string::npos);
    EXPECT_EQ(pd::pir_ir_dim(1), 1);
    EXPECT_EQ(pd::pir_nops(11), 0);
    EXPECT_EQ(pd::pir_ir_dim(11), 0);
    EXPECT_EQ(pd::pir_sg_symbol(11), std::string(10, ' '));
    EXPECT_EQ(pd::pir_ir_dim(3), 0);
  }
  // No block of irreps comes from a file cut short, though irrep 1 of P1 at k = 0 was read.
  bool loaded = false, irreps_ok = true;
  EXPECT_TRUE(pd::pir_data_irreps_block(write_table(good + head), "P 1", {0, 0, 0}, loaded, irreps_ok).empty());
  EXPECT_FALSE(irreps_ok);
  EXPECT_EQ(pd::pir_ir_dim(1), 1);
  pd::pir_data_read(write_table(good));
  EXPECT_FALSE(pd::err_pir_data);
  EXPECT_TRUE(pd::err_pir_data_mess.empty());
  loaded = true;
  EXPECT_FALSE(pd::pir_data_irreps_block(std::nullopt, "P 1", {0, 0, 0}, loaded, irreps_ok).empty());
  EXPECT_TRUE(irreps_ok);
}

TEST(PirDataMatrices, TranslationsGiveTheirPhasesAndOtherOperatorsTheTabulatedOne) {
  read_fixture();
  const std::array<double, 3> k0{};
  // X of P1, k = (1/2, 0, 0): the unit translation a is -1, b is 1.
  EXPECT_EQ(irmatrix(2, operator_of({{{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, 1), k0, 1), std::vector<double>{-1});
  EXPECT_EQ(irmatrix(2, operator_of({{{1, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}}}, 1), k0, 1), std::vector<double>{1});
  // LD1 of P2 at beta = 0.25: the translation b is the quarter turn, the 2-fold at x+1 its point matrix.
  const std::vector<double> b = irmatrix(31, operator_of({{{1, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}}}, 1), {0, 0.25, 0}, 3);
  const std::vector<double> quarter = {0, -1, 0, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(b[i], quarter[i], 1e-15) << i;
  EXPECT_EQ(irmatrix(32, operator_of({{{-2, 0, 0, 2}, {0, 2, 0, 0}, {0, 0, -2, 0}}}, 2), {0, 0.25, 0}, 2),
            (std::vector<double>{-1, 0, 0, -1}));
  // A translation of no lattice vector, a rotation not in the group, a bad irnumber.
  EXPECT_STOPS(irmatrix(2, operator_of({{{2, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 2, 0}}}, 2), k0, 1),
               "^Error in pir_data_get_irmatrix: translational part of operator is invalid\n$");
  EXPECT_STOPS(irmatrix(2, operator_of({{{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}}}, 1), k0, 1),
               "^Error in pir_data_get_irmatrix: operator not found\n$");
  EXPECT_STOPS(irmatrix(0, operator_of({}, 1), k0, 1),
               "^Error in pir_data_unpack_operatormatrix: invalid value of irnumber\n$");
  std::vector<double> m(4);
  EXPECT_STOPS(pd::irr_data_unpack_irmatrix_pointoperator(31, 3, m.data(), 2),
               "^Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber\n$");
  EXPECT_STOPS(pd::pir_data_get_irmatrix_translation(31, k0, {0, 0, 0, 1}, m.data(), 1),
               "^Error in pir_data_get_irmatrix_translation: invalid value of nr\n$");
  EXPECT_STOPS(pd::pir_data_get_irmatrix_translation(31, k0, {0, 0, 0, 0}, m.data(), 2),
               "^Error in pir_data_get_irmatrix_translation: invalid value of tvector\\(4\\)\n$");
}

TEST(PirDataMultiplicationTable, EveryIrrepOfTheFixturePassesAndABrokenOneFails) {
  read_fixture();
  for (int ir : fixture_irreps) pd::pir_data_test_multiplication_table(ir);
  EXPECT_EQ(pd::pir_ir_dim(53), 4) << "the test leaves the tables as they are";
  // The general point of P2 with the 2-fold as the identity: D(2) D(b) is not D(2 b).
  pd::pir_data_read(write_table(
      "53 27 'P2' 'GP1' 2 2 2 1 2\n0 0 0 1 1 0 0 1 0 1 0 1 0 0 1 1\n"
      "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n0 0 0 1\n1 0 0 1\n"
      "-1 0 0 0 0 1 0 0 0 0 -1 0 0 0 0 1\n0 0 0 1\n1 0 0 1\n"));
  EXPECT_STOPS(pd::pir_data_test_multiplication_table(53),
               "^ Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication "
               "table as the operators\n$");
}

// The tables of an irrep with its codes decoded, as one text to compare.
std::string irrep_tables(int ir) {
  std::string t = std::to_string(pd::pir_aux_number(ir)) + pd::pir_sg_symbol(ir) + pd::pir_ir_label(ir);
  for (int v : {pd::pir_ir_dim(ir), pd::pir_irtype(ir), pd::pir_star_size(ir), pd::pir_nkvec(ir), pd::pir_nops(ir),
                static_cast<int>(pd::pir_k_fixed(ir))})
    t += " " + std::to_string(v);
  for (int i = 0; i < 16 * pd::pir_nkvec(ir); ++i) t += " " + std::to_string(pd::pir_kvec_codes(pd::pir_kvec_ptr(ir) + i));
  for (int op = 1; op <= pd::pir_nops(ir); ++op) {
    for (int i = 0; i < 16; ++i) t += " " + std::to_string(pd::pir_op_codes(pd::pir_op_ptr(op, ir) + i));
    for (int i = 1; i <= 4; ++i) t += " " + std::to_string(pd::pir_op_ktrans(i, op, ir));
    const int n = pd::pir_ir_dim(ir);
    for (int i = 0; i < n * n; ++i) t += " " + std::to_string(pd::pir_mat_codes(pd::pir_mat_ptr(op, ir) + i));
  }
  return t;
}

TEST(PirDataWriteTable, DumpReadsBackAsTheSameTables) {
  suite_testing::in_scratch_dir here;
  read_fixture();
  std::vector<std::string> before;
  for (int ir : fixture_irreps) before.push_back(irrep_tables(ir));
  pd::pir_data_write_table();
  const std::string dump = suite_testing::read_file("PIR_data2.txt");
  EXPECT_TRUE(dump.starts_with("Physically Irreducible Representations of the 230 Crystallographic Space Groups\n"
                               "2011 Version\n"));
  EXPECT_NE(dump.find("\n    1   1 \"P1        \" \"GM1     \"  1  1  1  1  1\n  0  0  0  1  0  0  0  1  0  0  0  1"
                      "  0  0  0  1\n   1   0   0   0   0   1   0   0   0   0   1   0   0   0   0   1\n 1\n"),
            std::string::npos);
  EXPECT_NE(dump.find("\n    3   0 \"          \" \"        \"  0  0  0  0  0\n\n    4"), std::string::npos)
      << "an irrep the table does not hold";
  std::filesystem::rename("PIR_data2.txt", "PIR_data.txt");
  pd::pir_data_read();
  for (std::size_t i = 0; i < fixture_irreps.size(); ++i) EXPECT_EQ(irrep_tables(fixture_irreps[i]), before[i]);
  EXPECT_EQ(pd::pir_kvec_ptr(1), 1) << "irrep 1 now comes first";
}

TEST(PirDataWriteTable, MatricesAreWrittenAsTextsBrokenAtBlanks) {
  // A 10 x 10 matrix of halves and sqrt(3)/2 breaks into lines of at most 80 characters.
  std::string values;
  for (int i = 0; i < 100; ++i) values += i % 3 == 0 ? " 0.5" : i % 3 == 1 ? " -0.8660254" : " -1";
  const std::string dir = write_table("7 3 'P1' 'BIG' 10 1 1 1 1\n0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n"
                                      "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n" + values + "\n");
  pd::pir_data_read(dir);
  suite_testing::in_scratch_dir here;
  pd::pir_data_write_table();
  const std::string dump = suite_testing::read_file("PIR_data2.txt");
  const std::size_t start = dump.find("   1   0   0   0   0   1   0   0   0   0   1   0   0   0   0   1\n", dump.find("\n    7"));
  ASSERT_NE(start, std::string::npos);
  std::string text;
  std::size_t at = dump.find('\n', start) + 1;
  for (std::size_t next; (next = dump.find('\n', at)) != std::string::npos && dump[at] == ' ' && text.size() < 2000;
       at = next + 1) {
    const std::string line = dump.substr(at, next - at);
    if (line.starts_with("    8")) break;
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(line[0], ' ');
    text += line;
  }
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += i % 3 == 0 ? " 0.50000" : i % 3 == 1 ? " -0.86603" : " -1";
  EXPECT_EQ(text, expected);
}

TEST(PirDataArithmetic, VectorsAndOperatorsAreReducedToLowestTerms) {
  pd::Rational_Vector x{1, 0, 0, 2}, r{};
  pd::pir_data_add_vectors(x, x, r);
  EXPECT_EQ(r, (pd::Rational_Vector{1, 0, 0, 1}));
  pd::pir_data_subtract_vectors(x, x, r);
  EXPECT_EQ(r, (pd::Rational_Vector{0, 0, 0, 1}));
  pd::pir_data_add_vectors({1, 2, 0, 3}, {1, 0, 1, 6}, x);  // (1/3, 2/3, 0) + (1/6, 0, 1/6), into an input
  EXPECT_EQ(x, (pd::Rational_Vector{3, 4, 1, 6}));
  std::array<std::int32_t, 4> zero{}, v{2, 4, 0, -6};
  pd::pir_data_reduce_vector(4, zero.data());
  pd::pir_data_reduce_vector(4, v.data());
  EXPECT_EQ(zero, (std::array<std::int32_t, 4>{}));
  EXPECT_EQ(v, (std::array<std::int32_t, 4>{1, 2, 0, -3}));
  // The 4-fold about c, column by column, on (1/2, 1/4, 0): (-1/4, 1/2, 0).
  const latx_math_3d::mat3<std::int32_t> four{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
  pd::Rational_Vector t{2, 1, 0, 4};
  pd::pir_data_rotate_vector(four, t, t);
  EXPECT_EQ(t, (pd::Rational_Vector{-1, 2, 0, 4}));
  pd::Op_Matrix e2 = operator_of({{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}}}, 2), p;
  pd::pir_data_multiply_operators(e2, e2, p);
  EXPECT_EQ(p, operator_of({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, 1));
  // The 2-fold -x+1/2, y, -z after the screw -x, y+1/2, -z: x+1/2, y+1/2, z.
  const pd::Op_Matrix two = operator_of({{{-4, 0, 0, 2}, {0, 4, 0, 0}, {0, 0, -4, 0}}}, 4);
  const pd::Op_Matrix screw = operator_of({{{-2, 0, 0, 0}, {0, 2, 0, 1}, {0, 0, -2, 0}}}, 2);
  pd::pir_data_multiply_operators(two, screw, p);
  EXPECT_EQ(p, operator_of({{{2, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 2, 0}}}, 2));
}

TEST(PirDataArithmetic, MatrixProductsMayOverwriteAnInput) {
  // a (2 x 3, lda 3) b (3 x 2): c = a b, then a = a b in place.
  std::vector<double> a = {1, 4, 0, 2, 5, 0, 3, 6, 0}, b = {1, 0, 1, 0, 1, 1}, c(4, 9.0);
  pd::pir_data_matmul_real(a.data(), b.data(), c.data(), 2, 3, 2, 3, 3, 2);
  EXPECT_EQ(c, (std::vector<double>{4, 10, 5, 11}));
  pd::pir_data_matmul_real(a.data(), b.data(), a.data(), 2, 3, 2, 3, 3, 3);
  EXPECT_EQ(std::vector<double>(a.begin(), a.begin() + 5), (std::vector<double>{4, 10, 0, 5, 11}));
  pd::pir_data_matmul_real(a.data(), b.data(), c.data(), 2, 0, 2, 3, 3, 2);
  EXPECT_EQ(c, (std::vector<double>(4, 0.0))) << "no inner terms: zero";
  pd::pir_data_matmul_real(a.data(), b.data(), c.data(), 0, 3, 2, 3, 3, 2);
  EXPECT_EQ(c, (std::vector<double>(4, 0.0))) << "no rows: untouched";
  using cd = std::complex<double>;
  std::vector<cd> x = {{1, 1}, {0, 2}}, y = {{0, 1}};
  pd::pir_data_matmul_complex(x.data(), y.data(), x.data(), 2, 1, 1, 2, 1, 2);
  EXPECT_EQ(x[0], cd(-1, 1));
  EXPECT_EQ(x[1], cd(-2, 0));
}

using cd = std::complex<double>;

// a b of two n x n complex matrices of leading dimension nr.
std::vector<cd> product(const std::vector<cd>& a, const std::vector<cd>& b, int n, int nr) {
  std::vector<cd> c(static_cast<std::size_t>(n * n));
  pd::pir_data_matmul_complex(a.data(), b.data(), c.data(), n, n, n, nr, nr, n);
  return c;
}

bool near(const std::vector<cd>& a, const std::vector<cd>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > 1e-12) return false;
  return true;
}

TEST(PirDataComplexBasis, BasisIsUnitaryAndTurnsThePhasesOfTranslationsComplex) {
  read_fixture();
  const double h = 1.0 / std::sqrt(2.0);
  constexpr int nr = 5;
  std::vector<cd> u(nr * nr, 9.0), uinv(nr * nr, 9.0);
  // Real irreps: the identity.
  ASSERT_TRUE(pd::pir_data_get_complex_basis(10, u.data(), uinv.data(), nr));
  EXPECT_EQ(u[0], cd(1.0));
  EXPECT_EQ(u[1], cd(0.0)) << "the rest of u is zero";
  EXPECT_EQ(uinv[0], cd(1.0));
  EXPECT_EQ(uinv[1], cd(9.0)) << "the rest of uinv is untouched";
  // The general point of P-1 (type 1, one k-vector of a star of two): U = (1, -i; 1, i) / sqrt 2.
  ASSERT_TRUE(pd::pir_data_get_complex_basis(26, u.data(), uinv.data(), nr));
  EXPECT_TRUE(near({u[0], u[nr], u[1], u[nr + 1]}, {h, cd(0, -h), h, cd(0, h)}));
  EXPECT_TRUE(near({uinv[0], uinv[nr], uinv[1], uinv[nr + 1]}, {h, h, cd(0, h), cd(0, -h)}));
  // For every irrep U U^+ = 1, and U D(t) U^+ of a lattice translation is diagonal with the phases exp(-+2 pi i k.t).
  const std::array<double, 3> kp = {0.11, 0.12, 0.13};
  for (int ir : fixture_irreps) {
    ASSERT_TRUE(pd::pir_data_get_complex_basis(ir, u.data(), uinv.data(), nr)) << ir;
    const int n = pd::pir_ir_dim(ir);
    std::vector<cd> one(static_cast<std::size_t>(n * n));
    for (int i = 0; i < n; ++i) one[static_cast<std::size_t>(i * (n + 1))] = 1.0;
    EXPECT_TRUE(near(product(u, uinv, n, nr), one)) << ir;
    std::vector<double> dt(static_cast<std::size_t>(nr * nr));
    pd::pir_data_get_irmatrix_translation(ir, kp, {1, -2, 3, 1}, dt.data(), nr);
    const std::vector<cd> d(dt.begin(), dt.end());
    std::vector<cd> ud = product(u, d, n, nr), full(static_cast<std::size_t>(nr * nr));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) full[static_cast<std::size_t>(i + nr * j)] = ud[static_cast<std::size_t>(i + n * j)];
    const std::vector<cd> diag = product(full, uinv, n, nr);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const cd x = diag[static_cast<std::size_t>(i + n * j)];
        if (i == j) { EXPECT_NEAR(std::abs(x), 1.0, 1e-12) << ir; }
        else EXPECT_NEAR(std::abs(x), 0.0, 1e-12) << ir << " " << i << " " << j;
      }
  }
  // Too wide for nr, or blocks without halves: refused, nothing touched.
  std::vector<cd> small(9, 7.0);
  EXPECT_FALSE(pd::pir_data_get_complex_basis(53, small.data(), small.data(), 3));
  EXPECT_FALSE(pd::pir_data_get_complex_basis(3, small.data(), small.data(), 3)) << "no k-vector";
  EXPECT_EQ(small, std::vector<cd>(9, 7.0));
  pd::pir_data_read(write_table("1 1 'P1' 'Q' 2 2 2 1 1\n0 0 0 1 1 0 0 1 0 1 0 1 0 0 1 1\n"
                                "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n0 0 0 1\n1 0 0 1\n"
                                "2 1 'P1' 'R' 4 2 2 1 1\n0 0 0 1 1 0 0 1 0 1 0 1 0 0 1 1\n"
                                "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n0 0 0 1\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"));
  EXPECT_FALSE(pd::pir_data_get_complex_basis(1, u.data(), uinv.data(), nr)) << "a block of 2 has no quarters";
  // A block of 4 of type 2 and a star of two: the reordering times K times P, unitary.
  ASSERT_TRUE(pd::pir_data_get_complex_basis(2, u.data(), uinv.data(), nr));
  std::vector<cd> one(16);
  for (int i = 0; i < 4; ++i) one[static_cast<std::size_t>(i * 5)] = 1.0;
  EXPECT_TRUE(near(product(u, uinv, 4, nr), one));
  // Rows 1 and 2: (1, 0, -i, 0) / sqrt 2 and, with the second and fourth quarters exchanged, (0, -i, 0, 1) / sqrt 2.
  EXPECT_TRUE(near({u[0], u[nr], u[2 * nr], u[1], u[nr + 1], u[3 * nr + 1]}, {h, 0.0, cd(0, -h), 0.0, cd(0, -h), h}));
}

TEST(PirDataBlock, SymbolsOfTheSpaceGroupsTakeTheFileNotation) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"136", 136}, {"P 42/m n m", 136}, {"P 21 21 21", 19}, {"P 4 21 2", 90}, {"P 42 21 2", 94},
      {"P42/mnm", 84}, {"p 2", 0}, {"P 1 2 1", 0}, {"x,y,z", 0}, {"P -1", 2}, {"P 2", 3}, {"I 41/a m d", 141}};
  for (const auto& [spg, number] : cases) EXPECT_EQ(pd::pir_data_sg_number(spg), number) << spg;
  EXPECT_EQ(pd::pir_sg_symbols[19 - 1], "P2_12_12_1");
}

// The block of a space group at a k-vector, from a table read by a first call.
std::vector<std::string> block(const std::string& dir, const std::string& spg, const std::array<float, 3>& k,
                               bool& ok) {
  bool loaded = false;
  return pd::pir_data_irreps_block(dir, spg, k, loaded, ok);
}

TEST(PirDataBlock, IrrepsOfTheGroupAtTheKvectorAreWritten) {
  bool ok = false;
  const std::vector<std::string> ld = {
      "! Put the number of operators, irreps and dimensions of each irrep   P 2",
      "FULL_GROUP_IR    2   2  2  2",
      "SG_SYMM: x,y,z",
      "IRREPR#1    1  0  0  1",
      "IRREPR#2    1  0  0  1",
      "SG_SYMM: -x,y,-z",
      "IRREPR#1    1  0  0  1",
      "IRREPR#2   -1  0  0 -1"};
  EXPECT_EQ(block(fixture_dir, "P 2", {0, 0.3f, 0}, ok), ld);
  EXPECT_TRUE(ok);
  // Y within 0.001 of its point, with the line through it; the number selects the same group.
  EXPECT_EQ(block(fixture_dir, "3", {0, 0.5009f, 0}, ok)[1], "FULL_GROUP_IR    2   4  1  1  2  2");
  EXPECT_EQ(block(fixture_dir, "3", {0, 0.502f, 0}, ok)[1], "FULL_GROUP_IR    2   2  2  2");
  EXPECT_TRUE(ok);
  // k = 0: Gamma of star 1, and the line through it.
  std::vector<std::string> gamma = block(fixture_dir, "P 2", {0, 0, 0}, ok);
  ASSERT_EQ(gamma.size(), 12u);
  EXPECT_EQ(gamma[1], "FULL_GROUP_IR    2   4  1  1  2  2");
  EXPECT_EQ(gamma[7], "SG_SYMM: -x,y,-z");
  EXPECT_EQ(gamma[9], "IRREPR#2   -1");
  // The general point: the star of k and k R, matched by the star size of the group of k.
  EXPECT_EQ(block(fixture_dir, "P -1", {0.1f, 0.2f, 0.3f}, ok)[1], "FULL_GROUP_IR    2   1  2");
  EXPECT_EQ(block(fixture_dir, "P 2", {0.1f, 0.2f, 0.3f}, ok)[1], "FULL_GROUP_IR    2   1  4");
  for (const char* spg : {"", "P 1 2 1", "231", "0", "-x,y,-z", "P 21"}) {
    EXPECT_TRUE(block(fixture_dir, spg, {0, 0.3f, 0}, ok).empty()) << spg;
    EXPECT_FALSE(ok) << spg;
  }
  EXPECT_TRUE(block(fixture_dir, "P 1", {0.1f, 0.2f, 0.3f}, ok).empty()) << "no irrep of that k-vector";
  EXPECT_FALSE(ok);
}

TEST(PirDataBlock, OperatorsWithAKvectorTranslationGetDecimalsAndTheFileIsReadOnce) {
  // The line of P2 with a translation b/4 going with the 2-fold: its matrix at beta = 0.3 has decimals.
  const std::string dir = write_table(
      "27 1 'P2' 'LD' 2 2 1 1 2\n0 0 0 1 0 0 0 1 0 1 0 1 0 0 0 1\n"
      "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n0 0 0 1\n1 0 0 1\n"
      "-1 0 0 0 0 1 0 0 0 0 -1 0 0 0 0 1\n0 1 0 4\n1 0 0 1\n");
  bool loaded = false, ok = false;
  const std::vector<std::string> lines = pd::pir_data_irreps_block(dir, "P 2", {0, 0.3f, 0}, loaded, ok);
  EXPECT_TRUE(loaded);
  const std::vector<std::string> expected = {
      "! Put the number of operators, irreps and dimensions of each irrep   P 2",
      "FULL_GROUP_IR    2   1  2",
      "SG_SYMM: x,y,z",
      "IRREPR#1    1  0  0  1",
      "SG_SYMM: -x,y,-z",
      "IRREPR#1     0.89101   0.45399  -0.45399   0.89101"};
  EXPECT_EQ(lines, expected);
  // Loaded: a second call takes the tables as they stand, without the file.
  std::filesystem::remove(dir + "PIR_data.txt");
  EXPECT_EQ(pd::pir_data_irreps_block(dir, "P 2", {0, 0.3f, 0}, loaded, ok), expected);
  EXPECT_TRUE(ok);
  // The unit writer appends the same lines.
  const std::string file = suite_testing::scratch_file("block.txt");
  int unit = 0;
  latx_string_utilities::get_logunit(unit);
  ASSERT_EQ(runtime_units::open(unit, file, {.status = "replace", .action = "write"}), 0);
  pd::pir_data_write_irreps(unit, dir, "P 2", {0, 0.3f, 0}, loaded, ok);
  runtime_units::close(unit);
  std::string all;
  for (const std::string& line : expected) all += line + "\n";
  EXPECT_EQ(suite_testing::read_file(file), all);
}

}  // namespace
