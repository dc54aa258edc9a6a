// The unitary matrix that turns the real basis of a physically irreducible
// representation into pairs of complex-conjugate basis functions.
#include <cmath>
#include <complex>
#include <vector>

#include "pir_data.h"

namespace pir_data {

namespace {

using cd = std::complex<double>;

// Exchanges the second and fourth quarters of a block.
constexpr int P[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}};

}  // namespace

bool pir_data_get_complex_basis(int irnumber, cd* u, cd* uinv, int nr) {
  if (irnumber < 1 || irnumber > pir_max_irreps) return false;
  const int dim = pir_ir_dim(irnumber), nk = pir_nkvec(irnumber), ns = pir_star_size(irnumber);
  const int t = pir_irtype(irnumber);
  if (nk < 1 || dim < 1 || dim > nr) return false;
  // Each listed k-vector owns a diagonal block of q basis functions; the steps below halve or
  // quarter these blocks, hence the divisibility tests, which fail before u or uinv is touched.
  const int q = dim / nk;
  const bool unit_start = nk == ns || t == 1;
  const bool pairs = !(t == 1 && nk == ns);
  if (q * nk != dim || (!unit_start && q % 4 != 0) || (pairs && q % 2 != 0)) return false;

  const std::size_t size = static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr);
  const auto at = [nr](cd* m, int i, int j) -> cd& { return m[(i - 1) + static_cast<std::size_t>(nr) * (j - 1)]; };
  std::fill(u, u + size, cd{});
  if (unit_start) {
    for (int i = 1; i <= dim; ++i) at(u, i, i) = 1.0;
  } else {
    // With q = 8, rows 3-4 of each block take columns 7-8 and rows 7-8 take columns 3-4.
    for (int b = 0; b < nk; ++b)
      for (int r = 1; r <= 4; ++r)
        for (int s = 1; s <= 4; ++s)
          for (int l = 1; l <= q / 4; ++l)
            at(u, b * q + (r - 1) * (q / 4) + l, b * q + (s - 1) * (q / 4) + l) = P[r - 1][s - 1];
  }
  std::vector<cd> w(size);
  if (pairs) {
    const double h = 1.0 / std::sqrt(2.0);
    // A real pair (x, y) becomes (x - iy)/sqrt(2) and its conjugate; the factor h keeps the step
    // unitary.
    const cd K[2][2] = {{h, cd(0, -h)}, {h, cd(0, h)}};
    for (int b = 0; b < nk; ++b)
      for (int r = 1; r <= 2; ++r)
        for (int s = 1; s <= 2; ++s)
          for (int l = 1; l <= q / 2; ++l)
            at(w.data(), b * q + (r - 1) * (q / 2) + l, b * q + (s - 1) * (q / 2) + l) = K[r - 1][s - 1];
    pir_data_matmul_complex(w.data(), u, u, dim, dim, dim, nr, nr, nr);
  }
  if (t != 1) {
    // The odd half-blocks first, then the even ones.
    std::fill(w.begin(), w.end(), cd{});
    for (int j = 1; j <= 2 * nk; ++j) {
      // For nk = 2 the rows j = 1, 2, 3, 4 take the half-blocks 1, 3, 2, 4, so conjugate partners
      // end up nk half-blocks apart.
      const int c = j <= nk ? 2 * j - 1 : 2 * (j - nk);
      for (int l = 1; l <= q / 2; ++l) at(w.data(), (j - 1) * (q / 2) + l, (c - 1) * (q / 2) + l) = 1.0;
    }
    pir_data_matmul_complex(w.data(), u, u, dim, dim, dim, nr, nr, nr);
  }
  // Each factor multiplied into u is a permutation or unitary, so the conjugate transpose is the
  // inverse and no elimination is needed.
  for (int i = 1; i <= dim; ++i)
    for (int j = 1; j <= dim; ++j) at(uinv, i, j) = std::conj(at(u, j, i));
  return true;
}

}  // namespace pir_data
