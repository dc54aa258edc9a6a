// G(r) of a cubic crystal summed directly over its atom pairs, the truth that
// the tests of the pair distribution function compare with.
#ifndef RADIOG_DIRECT_SUM_H
#define RADIOG_DIRECT_SUM_H

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace radiog_testing {

// An atom of the cubic cell: fractional x, y, z and its scattering weight b.
using cubic_atom = std::array<double, 4>;

// G(r) = (1 / N r) sum_i sum_j (b_i b_j / <b>^2) g(r - r_ij) - 4 pi rho0 r over
// the N atoms i of the cell of edge a and every other atom j of the crystal
// up to rmax + 0.5, every atom with the isotropic displacement B.
inline double direct_pdf(const std::vector<cubic_atom>& cell, double a, double B, double rmax, double r) {
  constexpr double pi = std::numbers::pi;
  double mean = 0.0;
  for (const cubic_atom& atom : cell) mean += atom[3] / static_cast<double>(cell.size());
  const double h = 2.35482 * std::sqrt((2.0 * B) / (8.0 * pi * pi));
  const int reach = static_cast<int>(std::ceil((rmax + 0.5) / a)) + 1;
  double sum = 0.0;
  for (const cubic_atom& ai : cell)
    for (const cubic_atom& aj : cell)
      for (int u = -reach; u <= reach; ++u)
        for (int v = -reach; v <= reach; ++v)
          for (int w = -reach; w <= reach; ++w) {
            const double dx = (u + aj[0] - ai[0]) * a, dy = (v + aj[1] - ai[1]) * a, dz = (w + aj[2] - ai[2]) * a;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d < 1e-6 || d > rmax + 0.5) continue;
            const double g = (2.0 * std::sqrt(std::log(2.0) / pi) / h) * std::exp(-4.0 * std::log(2.0) * (r - d) * (r - d) / (h * h));
            sum += ai[3] * aj[3] / (mean * mean) * g;
          }
  const double rho0 = static_cast<double>(cell.size()) / (a * a * a);
  return sum / (static_cast<double>(cell.size()) * r) - 4.0 * pi * rho0 * r;
}

}  // namespace radiog_testing

#endif
