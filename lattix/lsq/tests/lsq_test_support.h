// Helpers shared by the least-squares tests: listings captured on a unit,
// a clean module state, state vectors, synthetic Gaussian data with seeded
// noise, and an independent dense inverse to check covariances against.
#ifndef LSQ_TEST_SUPPORT_H
#define LSQ_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "latx_optimization_lsq.h"
#include "runtime_units.h"

namespace lsq_test {

namespace lsq = latx_optimization_lsq;

inline std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

inline std::filesystem::path temp_path(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("lsq_" + std::to_string(::getpid()) + "_" + name);
}

inline std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A listing written on a unit, opened on a temporary file for the test.
class listing {
 public:
  explicit listing(const std::string& name, int unit = 41) : unit_(unit), path_(temp_path(name)) {
    EXPECT_EQ(runtime_units::open(unit_, path_.string(), {.status = "replace"}), 0);
  }
  ~listing() {
    runtime_units::close(unit_);
    std::filesystem::remove(path_);
  }
  int unit() const { return unit_; }
  // The lines written so far (the unit is closed, then opened again for appending).
  std::vector<std::string> lines() {
    runtime_units::close(unit_);
    std::vector<std::string> result = read_lines(path_);
    runtime_units::open(unit_, path_.string(), {.status = "old", .position = "append"});
    return result;
  }

 private:
  int unit_;
  std::filesystem::path path_;
};

// Index of the first line that starts with text, -1 when none.
inline int find_line(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, text.size(), text) == 0) return static_cast<int>(i);
  return -1;
}

// The module error lowered and the module arrays of names blank.
inline void reset_module() {
  lsq::init_err_lsq();
  lsq::free_names.fill(std::string(lsq::name_width, ' '));
}

inline std::string name40(const std::string& name) {
  std::string s = name;
  s.resize(lsq::name_width, ' ');
  return s;
}

// One parameter of a state vector: name, value, code (0 = fixed).
struct param {
  std::string name;
  float value;
  int code;
  float multiplier = 1.0f;
};

inline lsq::LSQ_State_Vector_Type state_vector(std::initializer_list<param> params, bool numbered = false) {
  lsq::LSQ_State_Vector_Type vs;
  vs.code_numbered = numbered;
  int i = 0;
  for (const param& p : params) {
    ++i;
    vs.nampar(i) = name40(p.name);
    vs.value(i) = p.value;
    vs.code(i) = static_cast<std::int16_t>(p.code);
    vs.multiplier(i) = p.multiplier;
  }
  vs.npar = i;
  return vs;
}

// Gaussian on a flat background: p = (amplitude, centre, width sigma, background).
inline double gaussian(double x, const double* p) {
  const double u = (x - p[1]) / p[2];
  return p[0] * std::exp(-0.5 * u * u) + p[3];
}

// Its derivatives by the four parameters.
inline void gaussian_gradient(double x, const double* p, double* g) {
  const double u = (x - p[1]) / p[2];
  const double e = std::exp(-0.5 * u * u);
  g[0] = e;
  g[1] = p[0] * e * u / p[2];
  g[2] = p[0] * e * u * u / p[2];
  g[3] = 1.0;
}

// Normal deviates from a fixed seed (Box-Muller on a 64-bit linear congruential generator).
class seeded_normal {
 public:
  explicit seeded_normal(std::uint64_t seed) : state_(seed) {}
  double operator()() {
    const double u1 = uniform();
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.141592653589793 * u2);
  }

 private:
  double uniform() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
  }
  std::uint64_t state_;
};

// Points x(i), y(i) of a Gaussian with noise of standard deviation noise.
struct gaussian_data {
  std::vector<float> x, y;
  double noise;
};

inline gaussian_data make_gaussian_data(const double* truth, int m, double noise, std::uint64_t seed) {
  gaussian_data d{{}, {}, noise};
  seeded_normal normal(seed);
  for (int i = 0; i < m; ++i) {
    const double x = -5.0 + 10.0 * i / (m - 1);
    d.x.push_back(static_cast<float>(x));
    d.y.push_back(static_cast<float>(gaussian(x, truth) + noise * normal()));
  }
  return d;
}

// The inverse of a symmetric positive definite n x n matrix (row-major), by
// Gauss-Jordan elimination with partial pivoting in double precision.
inline std::vector<double> dense_inverse(std::vector<double> a, int n) {
  std::vector<double> inv(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) inv[i * n + i] = 1.0;
  for (int c = 0; c < n; ++c) {
    int piv = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(a[r * n + c]) > std::abs(a[piv * n + c])) piv = r;
    for (int k = 0; k < n; ++k) {
      std::swap(a[c * n + k], a[piv * n + k]);
      std::swap(inv[c * n + k], inv[piv * n + k]);
    }
    const double p = a[c * n + c];
    for (int k = 0; k < n; ++k) {
      a[c * n + k] /= p;
      inv[c * n + k] /= p;
    }
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r * n + c];
      for (int k = 0; k < n; ++k) {
        a[r * n + k] -= f * a[c * n + k];
        inv[r * n + k] -= f * inv[c * n + k];
      }
    }
  }
  return inv;
}

// J^T J / noise^2 of the Gaussian at p over the points x (row-major 4 x 4).
inline std::vector<double> gaussian_normal_matrix(const std::vector<float>& x, const double* p, double noise) {
  std::vector<double> jtj(16, 0.0);
  for (float xi : x) {
    double g[4];
    gaussian_gradient(xi, p, g);
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) jtj[a * 4 + b] += g[a] * g[b] / (noise * noise);
  }
  return jtj;
}

}  // namespace lsq_test

#endif
