// The physically irreducible representations of the 230 space groups, as
// gmodevec takes them from the data file "PIR_data.txt" of the suite's folder:
// the compact tables the file is loaded into (codes, not values), the
// operator and irrep matrices decoded from them, the FULL_GROUP_IR block of
// the .smb input of Modevec, a multiplication-table self-test, a dump of the
// tables in the file's layout, exact operator arithmetic and the complex
// basis of an irrep.
//
// Tables are indexed from 1 and zero (or blank) at program start; the reader
// fills them once per run. Matrices handed to callers are stored column by
// column with a leading dimension nr: element (r, c) is mat[(r-1) + nr (c-1)].
// The routines that meet data breaking their rules (the matrix routines, the
// self-test and a matrix value off the table of constants) write one line to
// standard output and end the program; a front end that shows messages of its
// own is told the line first through pir_stop_notice.
#ifndef PIR_DATA_H
#define PIR_DATA_H

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace pir_data {

// ----------------------------------------------------------------------- sizes

inline constexpr int pir_max_irreps = 10294;
inline constexpr int pir_max_ops = 48;
inline constexpr int pir_max_dim = 48;
inline constexpr int pir_kvec_pool = 350000;
inline constexpr int pir_op_pool = 2000000;
inline constexpr int pir_mat_pool = 9000000;

// ----------------------------------------------------------------------- tables

// Per irrep, 1..pir_max_irreps.
inline latx::barray1<std::int32_t> pir_aux_number(pir_max_irreps);
inline latx::barray1<std::string> pir_sg_symbol(pir_max_irreps);  // 10 characters, first the centring letter
inline latx::barray1<std::string> pir_ir_label(pir_max_irreps);   // 8 characters
inline latx::barray1<std::int32_t> pir_ir_dim(pir_max_irreps);
inline latx::barray1<std::int32_t> pir_irtype(pir_max_irreps);
inline latx::barray1<std::int32_t> pir_star_size(pir_max_irreps);
inline latx::barray1<std::int32_t> pir_nkvec(pir_max_irreps);
inline latx::barray1<std::int32_t> pir_nops(pir_max_irreps);
inline latx::barray1<std::int32_t> pir_kvec_ptr(pir_max_irreps);
inline latx::barray1<bool> pir_k_fixed(pir_max_irreps);

// Per operator of an irrep, (opnumber, irnumber).
inline latx::barray2<std::int32_t> pir_op_ptr(pir_max_ops, pir_max_irreps);
inline latx::barray2<std::int32_t> pir_mat_ptr(pir_max_ops, pir_max_irreps);
inline latx::barray3<std::int32_t> pir_op_ktrans(4, pir_max_ops, pir_max_irreps);

// The code pools, filled from position 1 in the order of the file.
inline latx::barray1<std::int8_t> pir_kvec_codes(pir_kvec_pool);  // 16 per k-vector
inline latx::barray1<std::int8_t> pir_op_codes(pir_op_pool);      // 16 per operator, 4 x 4 row by row
inline latx::barray1<std::int8_t> pir_mat_codes(pir_mat_pool);    // dim x dim per operator, row by row, 1..17

// The 17 values of the matrix elements; the irrational ones as their nearest
// single-precision numbers.
extern const std::array<double, 17> pir_constant_table;
// The 230 space-group symbols in the file's notation ("P2_1/c"), by number.
extern const std::array<std::string_view, 230> pir_sg_symbols;
// The first and last irnumber of space group n: pir_sg_ir_range(n) = {first, last}.
std::array<int, 2> pir_sg_ir_range(int n);

// An operator of the tables, 4 x 4 integers column by column: rows 1 to 3 are
// (d R | d t), row 4 (0, 0, 0, d).
using Op_Matrix = latx::barray2<std::int32_t>;
// A translation (p1, p2, p3) / d as (p1, p2, p3, d).
using Rational_Vector = std::array<std::int32_t, 4>;

// ----------------------------------------------------------------------- the data file

// The module's error state, cleared by each load: set when the loading refuses
// a block of the file (one that ends early, holds a value that does not read or
// breaks the tables' rules), the message naming the file and the line.
inline bool err_pir_data = false;
inline std::string err_pir_data_mess;

// Called with the message before a stop on bad data ends the program (none
// unless a front end sets one).
inline void (*pir_stop_notice)(const std::string& message) = nullptr;
// The end of the program on data that breaks the module's rules: the message
// on standard output, to the notice, then exit status 1.
[[noreturn]] void pir_data_stop(const std::string& message);

// mode 1: x becomes the table value of code 1..17; any other mode: code becomes
// the first table entry within 1e-4 of x (a value off the table ends the program).
void pir_data_constant(int mode, std::int8_t& code, double& x);
// Loads datadir + "PIR_data.txt" (the current directory without datadir) into
// the tables. Loading stops, keeping the blocks read, at the end of the file or
// at a block that cannot be read whole or breaks the tables' rules (bounds,
// codes beyond -128..127, a denominator 0), which is refused: nothing of it is
// stored, and the error state says where it stands. A file that cannot be
// opened leaves the tables empty.
void pir_data_read(std::optional<std::string_view> datadir = std::nullopt);

// ----------------------------------------------------------------------- matrices

// The operator matrix of tabulated operator opnumber of irrep irnumber.
void pir_data_unpack_operatormatrix(int irnumber, int opnumber, Op_Matrix& op);
// The irrep matrix (dim x dim) of the point part of tabulated operator opnumber;
// elements of mat outside dim x dim stay as they are.
void irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, double* mat, int nr);
// The irrep matrix of the translation tvector(1..3) / tvector(4), at the
// parameter values kparam; mat is cleared to nr x nr first.
void pir_data_get_irmatrix_translation(int irnumber, const std::array<double, 3>& kparam,
                                       const std::array<std::int32_t, 4>& tvector, double* mat, int nr);
// The irrep matrix of any operator op of the irrep's space group: the point
// matrix of the tabulated operator of the same rotation, times the matrix of
// the lattice translation between them on the left.
void pir_data_get_irmatrix(int irnumber, const std::array<double, 3>& kparam, const Op_Matrix& op, double* mat,
                           int nr);

// ----------------------------------------------------------------------- self-test and dump

// Checks D(a) D(b) = D(ab) over the irrep's operators and the three primitive
// lattice translations; returns when they agree, else ends the program.
void pir_data_test_multiplication_table(int irnumber);

// Writes every irrep 1..pir_max_irreps, held or not, to "PIR_data2.txt" in the
// current directory, in the layout of the data file, the matrices as texts of
// their elements to 5 decimals; read back as "PIR_data.txt" it gives the same tables.
void pir_data_write_table();

// ----------------------------------------------------------------------- exact arithmetic
// Results are reduced to lowest terms (divided by the greatest common divisor
// of all their integers, signs kept) and may be the storage of an input; the
// integer products are formed in 64 bits and reduced before they are stored.

// Divides the n integers of list by their greatest common divisor; all zero stays.
void pir_data_reduce_vector(int n, std::int32_t* list);
// xsum = x + y.
void pir_data_add_vectors(const Rational_Vector& x, const Rational_Vector& y, Rational_Vector& xsum);
// xdiff = x - y.
void pir_data_subtract_vectors(const Rational_Vector& x, const Rational_Vector& y, Rational_Vector& xdiff);
// xrot = rot x.
void pir_data_rotate_vector(const latx_math_3d::mat3<std::int32_t>& rot, const Rational_Vector& x,
                            Rational_Vector& xrot);
// op12 = op1 op2: op2 applied first.
void pir_data_multiply_operators(const Op_Matrix& op1, const Op_Matrix& op2, Op_Matrix& op12);
// c (n x m, leading dimension ldc) = a (n x k, lda) b (k x m, ldb); c may be a or b.
// Nothing is done when n or m is below 1; k below 1 gives zeros.
void pir_data_matmul_real(const double* a, const double* b, double* c, int n, int k, int m, int lda, int ldb,
                          int ldc);
// The same product of complex matrices.
void pir_data_matmul_complex(const std::complex<double>* a, const std::complex<double>* b, std::complex<double>* c,
                             int n, int k, int m, int lda, int ldb, int ldc);

// ----------------------------------------------------------------------- complex basis

// The unitary U (nr x nr, U in its leading dim x dim part, zeros elsewhere)
// that turns the real basis of irrep irnumber into pairs of complex-conjugate
// basis functions, and uinv = U^+ in the leading dim x dim part of uinv (the
// rest untouched). False, with u and uinv untouched, for an irrep that lists no
// k-vector, one wider than nr, or one whose blocks do not split in halves
// (quarters where the second and fourth are exchanged).
bool pir_data_get_complex_basis(int irnumber, std::complex<double>* u, std::complex<double>* uinv, int nr);

// ----------------------------------------------------------------------- the FULL_GROUP_IR block

// The number of space group spg: the integer it begins with, else the entry of
// pir_sg_symbols that equals its symbol in the file's notation (words joined,
// each cut at 6 characters, two digits 1 to 6 written with "_" between: P 21/c
// is P2_1/c); 0 when neither.
int pir_data_sg_number(std::string_view spg);
// The lines of the FULL_GROUP_IR block of the irreps of space group spg (a
// number or a symbol) whose k-vector is kvec, none when no irrep is selected
// or the loading refused a block of the file (err_pir_data); loads the data
// file first when pir_loaded is false. irreps_ok tells whether there is a block.
std::vector<std::string> pir_data_irreps_block(std::optional<std::string_view> datadir, std::string_view spg,
                                               const std::array<float, 3>& kvec, bool& pir_loaded,
                                               bool& irreps_ok);
// Appends to the open unit the FULL_GROUP_IR block of the irreps of space
// group spg (a number or a symbol) whose k-vector is kvec; loads the data
// file first when pir_loaded is false. irreps_ok tells whether it was written.
void pir_data_write_irreps(int unit, std::optional<std::string_view> datadir, std::string_view spg,
                           const std::array<float, 3>& kvec, bool& pir_loaded, bool& irreps_ok);

}  // namespace pir_data

#endif
