// Operator and irrep matrices decoded from the tables, and the
// multiplication-table self-test.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <numbers>
#include <span>
#include <vector>

#include "pir_data.h"

namespace pir_data {

namespace {

[[noreturn]] void stop(const std::string& message) { pir_data_stop(message); }

// The place of a letter here picks the row in both tables below, so the three must keep the same
// order.
constexpr std::string_view pir_centring_letters = "PABCFIR";

// Per centring letter, the matrix C (rows) that turns a translation into
// coordinates on the primitive basis of the centred lattice.
constexpr std::array<std::array<int, 9>, 7> pir_centring_to_primitive = {{
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {1, 0, 0, 0, 1, 1, 0, -1, 1},
    {1, 0, 1, 0, 1, 0, -1, 0, 1},
    {1, 1, 0, -1, 1, 0, 0, 0, 1},
    {-1, 1, 1, 1, -1, 1, 1, 1, -1},
    {0, 1, 1, 1, 0, 1, 1, 1, 0},
    {1, 0, 1, -1, 1, 1, 0, -1, 1},
}};

// Per centring letter, the common denominator and the three primitive translations.
struct Centring_Vectors {
  // The components in t are numerators over d: {1, -1, 0} with d = 2 is the C-lattice translation
  // (1/2, -1/2, 0), which the matrix for C above turns into the whole numbers (0, -1, 0).
  int d;
  std::array<std::array<int, 3>, 3> t;
};
constexpr std::array<Centring_Vectors, 7> pir_centring_vectors = {{
    {1, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {2, {{{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}}},
    {2, {{{1, 0, -1}, {0, 2, 0}, {1, 0, 1}}}},
    {2, {{{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}}},
    {2, {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}},
    {2, {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}},
    {3, {{{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}}},
}};

// The index 1..7 of the irrep's centring letter, 0 when it is none of them.
int centring_of(int irnumber) {
  // The centring is the first character of the space group symbol; a blank symbol, as in an irrep
  // that was not loaded, gives 0.
  const std::size_t c = pir_centring_letters.find(pir_sg_symbol(irnumber)[0]);
  return c == std::string_view::npos ? 0 : static_cast<int>(c) + 1;
}

void reduce(std::span<std::int32_t> list) { pir_data_reduce_vector(static_cast<int>(list.size()), list.data()); }

void check_irnumber(int irnumber, const char* routine) {
  if (irnumber < 1 || irnumber > pir_max_irreps)
    stop(std::string("Error in ") + routine + ": invalid value of irnumber");
}

void check_opnumber(int irnumber, int opnumber, const char* routine) {
  if (opnumber < 1 || opnumber > pir_nops(irnumber))
    stop(std::string("Error in ") + routine + ": invalid value of opnumber");
}

}  // namespace

void pir_data_unpack_operatormatrix(int irnumber, int opnumber, Op_Matrix& op) {
  check_irnumber(irnumber, "pir_data_unpack_operatormatrix");
  check_opnumber(irnumber, opnumber, "pir_data_unpack_operatormatrix");
  if (!op.allocated()) op = Op_Matrix(4, 4);
  // The sixteen codes lie row by row, the last being the common denominator of the rotation and
  // translation.
  const int p = pir_op_ptr(opnumber, irnumber);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) op(r, c) = pir_op_codes(p + 4 * (r - 1) + (c - 1));
}

void irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, double* mat, int nr) {
  check_irnumber(irnumber, "irr_data_unpack_irmatrix_pointoperator");
  check_opnumber(irnumber, opnumber, "irr_data_unpack_irmatrix_pointoperator");
  const int n = pir_ir_dim(irnumber);
  if (nr < n) stop("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr");
  // The codes are 1-based places in pir_constant_table, so code 3 gives -1.0. They are stored by
  // rows while mat is filled by columns with stride nr, and elements outside the n x n part are
  // not touched.
  const int p = pir_mat_ptr(opnumber, irnumber);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c)
      mat[(r - 1) + nr * (c - 1)] =
          pir_constant_table[static_cast<std::size_t>(pir_mat_codes(p + n * (r - 1) + (c - 1)) - 1)];
}

// The matrix of a pure translation is block diagonal, one block per listed k-vector, each a
// rotation by the phase 2 pi k.t. Without k-vectors the matrix stays zero.
void pir_data_get_irmatrix_translation(int irnumber, const std::array<double, 3>& kparam,
                                       const std::array<std::int32_t, 4>& tvector, double* mat, int nr) {
  check_irnumber(irnumber, "pir_data_get_irmatrix_translation");
  if (tvector[3] == 0) stop("Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)");
  const int n = pir_ir_dim(irnumber);
  if (nr < n) stop("Error in pir_data_get_irmatrix_translation: invalid value of nr");
  std::fill(mat, mat + static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr), 0.0);
  const int nk = pir_nkvec(irnumber);
  if (nk < 1) return;
  const int m = n / nk;
  for (int a = 1; a <= nk; ++a) {
    const int p = pir_kvec_ptr(irnumber) + 16 * (a - 1);
    const auto group = [p](int g, int i) {
      return static_cast<double>(pir_kvec_codes(p + 4 * (g - 1) + (i - 1))) / pir_kvec_codes(p + 4 * (g - 1) + 3);
    };
    double phi = 0.0;
    for (int i = 1; i <= 3; ++i) {
      double k = group(1, i);
      // A parameter group with denominator 0 is skipped before group() can divide by it; an irrep
      // with fixed k ignores kparam altogether.
      if (!pir_k_fixed(irnumber))
        for (int g = 2; g <= 4; ++g)
          if (pir_kvec_codes(p + 4 * (g - 1) + 3) != 0) k += kparam[static_cast<std::size_t>(g - 2)] * group(g, i);
      // The phase is summed in whole turns. For k = (1/2, 0, 0) and t = (1, 0, 0) it is 0.5, the
      // angle is pi, and the block becomes minus the unit matrix.
      phi += k * static_cast<double>(tvector[static_cast<std::size_t>(i - 1)]) / tvector[3];
    }
    phi *= 2.0 * std::numbers::pi;
    const double c = std::cos(phi), s = std::sin(phi);
    const int o = (a - 1) * m;
    // Stepping by nr + 1 follows the diagonal of the column-major matrix.
    for (int i = 1; i <= m; ++i) mat[(o + i - 1) * (nr + 1)] = c;
    // The sine couples the first half of the block with the second, with opposite signs. Below the
    // threshold it is rounding residue, as at the angle pi, and the elements stay exactly zero.
    if (std::abs(s) > 1e-6)
      for (int i = 1; i <= m / 2; ++i) {
        mat[(o + i - 1) + nr * (o + m / 2 + i - 1)] = s;
        mat[(o + m / 2 + i - 1) + nr * (o + i - 1)] = -s;
      }
  }
}

// Splits op into a lattice translation and the tabulated operator with the same rotation, then
// multiplies their matrices. The translation of op may thus differ from the tabulated one by any
// lattice vector.
void pir_data_get_irmatrix(int irnumber, const std::array<double, 3>& kparam, const Op_Matrix& op, double* mat,
                           int nr) {
  check_irnumber(irnumber, "pir_data_unpack_operatormatrix");
  const int c = centring_of(irnumber);
  if (c == 0) stop("Error in pir_data_get_irmatrix: centering type not found");
  Op_Matrix mj;
  int j = 0;
  // The loop ends as soon as j is set, so mj still holds the matching operator afterwards. Each
  // rotation is divided by its own denominator, since the two may differ.
  for (int cand = 1; cand <= pir_nops(irnumber) && j == 0; ++cand) {
    pir_data_unpack_operatormatrix(irnumber, cand, mj);
    bool same = true;
    for (int r = 1; r <= 3; ++r)
      for (int s = 1; s <= 3; ++s) same = same && op(r, s) / op(4, 4) == mj(r, s) / mj(4, 4);
    if (same) j = cand;
  }
  if (j == 0) stop("Error in pir_data_get_irmatrix: operator not found");

  std::array<std::int32_t, 4> t{};
  // The difference is taken over the product of both denominators: 3/2 against 1/2 gives 6 - 2 = 4
  // over 4, a translation of 1.
  for (int i = 1; i <= 3; ++i) t[i - 1] = op(i, 4) * mj(4, 4) - mj(i, 4) * op(4, 4);
  t[3] = mj(4, 4) * op(4, 4);
  reduce(t);
  const std::array<int, 9>& cm = pir_centring_to_primitive[static_cast<std::size_t>(c - 1)];
  std::array<std::int32_t, 4> u{};
  // On the primitive basis a lattice translation has whole coordinates. (1/2, 1/2, 0) becomes (1,
  // 0, 0) for C and passes, but keeps the denominator 2 for P and stops the program. The vector t
  // itself stays in conventional coordinates for the phase.
  for (int i = 0; i < 3; ++i) u[i] = cm[3 * i] * t[0] + cm[3 * i + 1] * t[1] + cm[3 * i + 2] * t[2];
  u[3] = t[3];
  reduce(u);
  if (u[3] != 1) stop("Error in pir_data_get_irmatrix: translational part of operator is invalid");
  // The stored translation of the operator is added only after the lattice test, which therefore
  // does not apply to it. The numerators need the old t[3], so the denominator is multiplied last.
  if (!pir_k_fixed(irnumber)) {
    const auto e = [&](int i) { return pir_op_ktrans(i, j, irnumber); };
    for (int i = 1; i <= 3; ++i) t[i - 1] = t[i - 1] * e(4) + e(i) * t[3];
    t[3] *= e(4);
    reduce(t);
  }

  constexpr int ld = pir_max_dim;
  // These work matrices persist between calls and are shared by them, so two calls must not run at
  // once.
  static std::vector<double> dt(ld * ld), dp(ld * ld);
  pir_data_get_irmatrix_translation(irnumber, kparam, t, dt.data(), ld);
  irr_data_unpack_irmatrix_pointoperator(irnumber, j, dp.data(), ld);
  const int n = pir_ir_dim(irnumber);
  std::fill(mat, mat + static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr), 0.0);
  // The translation matrix stands on the left, because op is the tabulated operator followed by
  // the translation. Zero elements of the point matrix are skipped, as they add nothing.
  for (int col = 0; col < n; ++col)
    for (int l = 0; l < n; ++l) {
      const double b = dp[l + ld * col];
      if (b != 0.0)
        for (int r = 0; r < n; ++r) mat[r + nr * col] += dt[r + ld * l] * b;
    }
}

// ----------------------------------------------------------------------- self-test

namespace {

// Leaves room for the three primitive translations placed after the operators.
constexpr int max_test_ops = pir_max_ops + 3;

// The irrep's operators followed by the three primitive translations of its
// lattice, with the matrix of each at the test parameters.
void pir_data_get_test_multiplication_table(int irnumber, const std::array<double, 3>& kparam,
                                            std::vector<Op_Matrix>& ops, std::vector<std::vector<double>>& mats) {
  ops.assign(max_test_ops, Op_Matrix(4, 4));
  const int nops = pir_nops(irnumber);
  for (int j = 1; j <= nops; ++j) pir_data_unpack_operatormatrix(irnumber, j, ops[static_cast<std::size_t>(j - 1)]);
  const int c = centring_of(irnumber);
  if (c == 0) stop("Error in pir_data_get_test_multiplication_table:centering type not found");
  const Centring_Vectors& cv = pir_centring_vectors[static_cast<std::size_t>(c - 1)];
  for (int i = 1; i <= 3; ++i) {
    Op_Matrix& t = ops[static_cast<std::size_t>(nops + i - 1)];
    // The unit rotation must carry the same denominator as the translation. Reducing all sixteen
    // elements then turns the B vector (0, 2, 0) over 2 into (0, 1, 0) over 1.
    for (int r = 1; r <= 4; ++r) t(r, r) = cv.d;
    for (int r = 1; r <= 3; ++r) t(r, 4) = cv.t[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(r - 1)];
    reduce(std::span<std::int32_t>(t.begin(), 16));
  }
  mats.assign(static_cast<std::size_t>(nops + 3), std::vector<double>(pir_max_dim * pir_max_dim));
  for (int i = 1; i <= nops + 3; ++i)
    pir_data_get_irmatrix(irnumber, kparam, ops[static_cast<std::size_t>(i - 1)],
                          mats[static_cast<std::size_t>(i - 1)].data(), pir_max_dim);
}

}  // namespace

// Checks for every ordered pair that the product of two matrices equals the matrix found for the
// product operator; the first mismatch ends the program.
void pir_data_test_multiplication_table(int irnumber) {
  // These parameters affect only irreps whose k-vectors are not fixed.
  const std::array<double, 3> kparam = {static_cast<double>(0.11f), static_cast<double>(0.12f),
                                        static_cast<double>(0.13f)};
  std::vector<Op_Matrix> ops;
  std::vector<std::vector<double>> mats;
  pir_data_get_test_multiplication_table(irnumber, kparam, ops, mats);
  const int n = pir_nops(irnumber) + 3;
  const int dim = pir_ir_dim(irnumber);
  constexpr int ld = pir_max_dim;
  std::vector<double> dp(ld * ld);
  Op_Matrix p(4, 4);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      // The product may carry a translation beyond the tabulated one; pir_data_get_irmatrix turns
      // the surplus into a phase, so the phases are tested too.
      pir_data_multiply_operators(ops[static_cast<std::size_t>(a)], ops[static_cast<std::size_t>(b)], p);
      pir_data_get_irmatrix(irnumber, kparam, p, dp.data(), ld);
      const std::vector<double>& ma = mats[static_cast<std::size_t>(a)];
      const std::vector<double>& mb = mats[static_cast<std::size_t>(b)];
      for (int r = 0; r < dim; ++r)
        for (int s = 0; s < dim; ++s) {
          double m = 0.0;
          for (int l = 0; l < dim; ++l) m += ma[r + ld * l] * mb[l + ld * s];
          // The square-root constants in the table are rounded to single precision, so the
          // products agree only to about 1e-7 and the limit has to lie above that.
          if (std::abs(m - dp[r + ld * s]) > 1e-6)
            stop(" Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication "
                 "table as the operators");
        }
    }
}

}  // namespace pir_data
