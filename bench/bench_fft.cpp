// Speed of the three-dimensional transforms: milliseconds (processor time of
// the thread, best of the repetitions) per transform of a complex grid of
// 32^3, 64^3 and 128^3 points in single precision, for Fft_3D (both
// directions), Fft_Flat_Array and Fft_Array3 (forward, the latter with the
// making of its new array), with the deviation from a direct transform of a
// few points as a check. Built with FFTW's single-precision library when it
// is installed, for comparison only: its in-place transform planned with
// FFTW_MEASURE, and the ratio to it.
//
// Usage: bench_fft [repetitions]
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "latx_fft.h"

#ifdef BENCH_WITH_FFTW
#include <fftw3.h>
#endif

using latx_fft::cmpl_sp;

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Best time in ms of run(), with prepare() (not timed) before each.
double best_ms(int repetitions, const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    prepare();
    const double t0 = cpu_seconds();
    run();
    best = std::min(best, (cpu_seconds() - t0) * 1e3);
  }
  return best;
}

// The largest deviation, relative to the largest value, of a few points of a
// transform (kernel exp(sign 2 pi i ...), scaled) from the direct sum.
double check(const std::vector<cmpl_sp>& in, const std::vector<cmpl_sp>& out, int n, int sign, double scale) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> pick(0, n - 1);
  double worst = 0.0, largest = 0.0;
  for (const cmpl_sp& z : out) largest = std::max(largest, static_cast<double>(std::abs(z)));
  for (int t = 0; t < 3; ++t) {
    const int h = pick(gen), k = pick(gen), l = pick(gen);
    std::complex<double> sum{};
    for (int z = 0; z < n; ++z)
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          const double phase = sign * 2.0 * std::numbers::pi * ((h * x + k * y + l * z) % n) / n;
          sum += std::complex<double>(in[x + n * (y + n * z)]) * std::polar(1.0, phase);
        }
    const std::complex<double> got(out[h + n * (k + n * l)]);
    worst = std::max(worst, std::abs(got - sum * scale));
  }
  return worst / largest;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  for (const int n : {32, 64, 128}) {
    const std::size_t total = static_cast<std::size_t>(n) * n * n;
    std::vector<cmpl_sp> input(total);
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (cmpl_sp& z : input) z = {u(gen), u(gen)};

    latx::barray3<cmpl_sp> grid(n, n, n);
    auto fill_grid = [&] { std::copy(input.begin(), input.end(), grid.begin()); };
    int status = 0;
    const double forward = best_ms(repetitions, fill_grid, [&] { latx_fft::Fft_3D(grid, 1, status); });
    const double dev_forward = check(input, std::vector<cmpl_sp>(grid.begin(), grid.end()), n, 1, 1.0);
    const double inverse = best_ms(repetitions, fill_grid, [&] { latx_fft::Fft_3D(grid, -1, status); });
    const double dev_inverse =
        check(input, std::vector<cmpl_sp>(grid.begin(), grid.end()), n, -1, 1.0 / static_cast<double>(total));

    std::vector<cmpl_sp> flat(total);
    const std::array<int, 3> shape{n, n, n};
    const double flat_ms = best_ms(repetitions, [&] { flat = input; },
                                   [&] { latx_fft::Fft_Flat_Array(flat, shape); });
    const double dev_flat = check(input, flat, n, -1, 1.0 / std::sqrt(static_cast<double>(total)));

    latx_fft::fft_array<3> arr;
    arr.shape = shape;
    arr.values = input;
    latx_fft::fft_array<3> result;
    const double array3_ms = best_ms(repetitions, [] {}, [&] { result = latx_fft::Fft_Array3(arr); });
    const double dev_array3 = check(input, result.values, n, -1, 1.0 / std::sqrt(static_cast<double>(total)));

    std::printf("%4d^3  Fft_3D +1 %8.2f ms (dev %.1e)  -1 %8.2f ms (dev %.1e)  Fft_Flat_Array %8.2f ms (dev %.1e)"
                "  Fft_Array3 %8.2f ms (dev %.1e)\n",
                n, forward, dev_forward, inverse, dev_inverse, flat_ms, dev_flat, array3_ms, dev_array3);
#ifdef BENCH_WITH_FFTW
    auto* buffer = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * total));
    fftwf_plan plan = fftwf_plan_dft_3d(n, n, n, buffer, buffer, FFTW_FORWARD, FFTW_MEASURE);
    const double fftw_ms = best_ms(
        repetitions, [&] { std::copy(input.begin(), input.end(), reinterpret_cast<cmpl_sp*>(buffer)); },
        [&] { fftwf_execute(plan); });
    std::printf("%4d^3  FFTW single precision, in place, measured plan: %8.2f ms;"
                " ratios Fft_3D %.2f, Fft_Flat_Array %.2f, Fft_Array3 %.2f\n",
                n, fftw_ms, forward / fftw_ms, flat_ms / fftw_ms, array3_ms / fftw_ms);
    fftwf_destroy_plan(plan);
    fftwf_free(buffer);
#endif
  }
  return 0;
}
