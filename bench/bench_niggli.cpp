// Speed of the Niggli reduction: microseconds (processor time of the thread,
// best of the repetitions) per cell for niggli_cell_params (six parameters in
// and out) and niggli_cell_vect (three basis vectors), over two sets of
// random lattices: random cells (lengths 3 to 30 A, angles 60 to 120 degrees)
// and skewed bases (such a cell times a random integer matrix of determinant
// 1, entries -2 to 2). Built with spglib's C library (libsymspg) when it is
// installed, for comparison only: spg_niggli_reduce on the same bases, the
// ratio to it, and the number of bases whose reduced cells (by
// niggli_cell_vect and by spglib) differ.
//
// Usage: bench_niggli [cells] [repetitions]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "latx_crystal_metrics.h"

#ifdef BENCH_WITH_SPGLIB
extern "C" {
#include <spglib.h>
}
#endif

namespace cm = latx_crystal_metrics;

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Best time in microseconds per cell of run() over n cells.
double best_us(int repetitions, int n, const std::function<void()>& run) {
  double best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    const double t0 = cpu_seconds();
    run();
    best = std::min(best, (cpu_seconds() - t0) * 1e6 / n);
  }
  return best;
}

using basis = std::array<std::array<double, 3>, 3>;  // rows a, b, c

// The six parameters of a basis, angles in degrees.
std::array<double, 6> parameters_of(const basis& v) {
  const auto dot = [](const std::array<double, 3>& x, const std::array<double, 3>& y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
  };
  const double a = std::sqrt(dot(v[0], v[0])), b = std::sqrt(dot(v[1], v[1])), c = std::sqrt(dot(v[2], v[2]));
  const double d = 180.0 / std::numbers::pi;
  return {a, b, c, std::acos(dot(v[1], v[2]) / (b * c)) * d, std::acos(dot(v[0], v[2]) / (a * c)) * d,
          std::acos(dot(v[0], v[1]) / (a * b)) * d};
}

// Random bases, held in single precision as the library receives them:
// random cells, skewed when asked.
std::vector<basis> random_bases(int n, bool skew) {
  std::mt19937 random(20260419);
  std::uniform_real_distribution<double> length(3.0, 30.0), angle(60.0, 120.0);
  std::uniform_int_distribution<int> entry(-2, 2);
  std::vector<basis> bases;
  while (static_cast<int>(bases.size()) < n) {
    const double a = length(random), b = length(random), c = length(random);
    const double d = std::numbers::pi / 180.0;
    const double al = angle(random) * d, be = angle(random) * d, ga = angle(random) * d;
    const double cx = std::cos(be), cy = (std::cos(al) - std::cos(be) * std::cos(ga)) / std::sin(ga);
    const double cz2 = 1.0 - cx * cx - cy * cy;
    if (cz2 < 0.05) continue;
    const basis cell{{{a, 0, 0}, {b * std::cos(ga), b * std::sin(ga), 0}, {c * cx, c * cy, c * std::sqrt(cz2)}}};
    std::array<int, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (skew)
      for (int& e : m) e = entry(random);
    const int det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                    m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (det != 1) continue;
    basis skewed{};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        double x = 0;
        for (int j = 0; j < 3; ++j) x += m[3 * i + j] * cell[j][k];
        skewed[i][k] = static_cast<float>(x);
      }
    bases.push_back(skewed);
  }
  return bases;
}

// Times the reductions of the bases and prints them.
void run(const char* title, const std::vector<basis>& bases, int repetitions) {
  const int n = static_cast<int>(bases.size());
  std::vector<std::array<float, 6>> params(bases.size());
  for (std::size_t k = 0; k < bases.size(); ++k) {
    const std::array<double, 6> p = parameters_of(bases[k]);
    for (int i = 0; i < 6; ++i) params[k][i] = static_cast<float>(p[i]);
  }

  const double t_params = best_us(repetitions, n, [&] {
    for (std::array<float, 6> p : params) cm::niggli_cell_params(p[0], p[1], p[2], p[3], p[4], p[5]);
  });
  // The reduced cells of the bases themselves, to compare with spglib's: the
  // parameters of a skewed basis, rounded to single precision, hold another lattice.
  std::vector<cm::Cell_Type> by_vectors(bases.size());
  const double t_vect = best_us(repetitions, n, [&] {
    for (std::size_t k = 0; k < bases.size(); ++k) {
      const auto f = [](const std::array<double, 3>& x) {
        return cm::vec3<float>{static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2])};
      };
      cm::niggli_cell_vect(f(bases[k][0]), f(bases[k][1]), f(bases[k][2]), nullptr, &by_vectors[k]);
    }
  });
  std::printf("Niggli reduction, %d %s (best of %d)\n", n, title, repetitions);
  std::printf("  niggli_cell_params   %.3f us per cell\n", t_params);
  std::printf("  niggli_cell_vect     %.3f us per cell\n", t_vect);

#ifdef BENCH_WITH_SPGLIB
  std::vector<basis> by_spglib(bases.size());
  const double t_spglib = best_us(repetitions, n, [&] {
    for (std::size_t k = 0; k < bases.size(); ++k) {
      double lattice[3][3];  // columns are the basis vectors
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) lattice[i][j] = bases[k][j][i];
      spg_niggli_reduce(lattice, 1e-5);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) by_spglib[k][j][i] = lattice[i][j];
    }
  });
  int differ = 0;
  for (std::size_t k = 0; k < bases.size(); ++k) {
    const std::array<double, 6> p = parameters_of(by_spglib[k]);
    const cm::Cell_Type& ours = by_vectors[k];
    bool same = true;
    for (int i = 0; i < 3; ++i) same = same && std::abs(p[i] - ours.lengths[i]) < 1e-4 * p[i];
    for (int i = 0; i < 3; ++i) same = same && std::abs(p[3 + i] - ours.angles[i]) < 1e-2;
    differ += same ? 0 : 1;
  }
  std::printf("  spglib spg_niggli_reduce %.3f us per cell; niggli_cell_params / spglib = %.2f\n", t_spglib,
              t_params / t_spglib);
  std::printf("  reduced cells that differ from spglib's: %d of %d\n", differ, n);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  run("random cells", random_bases(n, false), repetitions);
  run("random skewed bases", random_bases(n, true), repetitions);
  return 0;
}
