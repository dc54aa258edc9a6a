// A synthetic numor of the area-detector instrument J1 (32 x 32 pixels, omega scan of 21 frames)
// holding one Gaussian spot of reflection (1, 2, 3): the crystal's UB matrix is chosen, the
// bisecting setting of the reflection gives the header's angles, and the scan centre puts the spot
// on the detector's centre at frame 11.
#ifndef DET2D_TEST_NUMOR_H
#define DET2D_TEST_NUMOR_H

#include <cmath>
#include <string>
#include <vector>

#include "instrument_test_support.h"
#include "latx_math_3d.h"
#include "latx_sxtal_geometry.h"

namespace det2d_testing {

namespace lsu = latx_string_utilities;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

inline constexpr int Numor = 123456;
inline constexpr int Frames = 21;
inline constexpr int Pixels = 32;
inline constexpr float Wavelength = 1.25f;
inline constexpr float Omega_Step = 0.1f;

// UB = U B of an orthorhombic cell 5 x 6 x 7 turned by chi 20 and phi 30 degrees.
inline mat3<float> test_ub() {
  mat3<float> b{};
  b(1, 1) = 1.0f / 5.0f;
  b(2, 2) = 1.0f / 6.0f;
  b(3, 3) = 1.0f / 7.0f;
  return latx_math_3d::matmul(
      latx_math_3d::matmul(latx_sxtal_geometry::Chi_Matrix(20.0f), latx_sxtal_geometry::Phi_Matrix(30.0f)), b);
}

struct Setting {
  float two_theta = 0, omega = 0, chi = 0, phi = 0;
};

inline Setting spot_setting() {
  const vec3<float> z1 = latx_math_3d::matmul(test_ub(), vec3<float>{1.0f, 2.0f, 3.0f});
  Setting s;
  int ierr = 0;
  latx_sxtal_geometry::Bisecting_Angles_From_Z1(Wavelength, z1, s.two_theta, s.omega, s.chi, s.phi, ierr);
  return s;
}

// The counts of pixel (i, j), both from 1, of frame f: the spot centred on the detector's middle.
inline int spot_counts(int i, int j, int f) {
  const double c = 0.5 * (Pixels + 1) - 1.0;  // the centre pixel of the geometry, counted as the viewer counts
  const double r2 = (i - c) * (i - c) + (j - c) * (j - c);
  const double df = f - 0.5 * (Frames + 1);
  return static_cast<int>(std::lround(1000.0 * std::exp(-r2 / (2.0 * 1.5 * 1.5) - df * df / (2.0 * 2.0 * 2.0))));
}

// The numor file's text, in the block format of the J1 reader.
inline std::string spot_numor_text() {
  const Setting s = spot_setting();
  const mat3<float> ub = test_ub();
  instrument_test::numor_writer w;
  w.r(Numor);
  w.a(lsu::fit_width("J1", 4) + "exp_name  " + "31-Jan-24 10:00:00");
  w.a(lsu::fit_width("synthetic spot", 72) + lsu::fit_width("omega", 8));
  std::vector<int> ints(31, 0);
  ints[1] = 2;       // area detector
  ints[3] = 3;       // principal angle
  ints[4] = 1;       // one scanned angle
  ints[6] = Frames;
  ints[8] = 1;
  ints[23] = Pixels * Pixels;
  w.i(ints);
  std::vector<float> reals(50, 0.0f);
  for (int k = 0; k < 3; ++k) reals[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);       // HKL(Min.)
  for (int k = 0; k < 3; ++k) reals[static_cast<std::size_t>(21 + k)] = static_cast<float>(k + 1);  // HKL(Max.)
  reals[3] = s.phi;
  reals[4] = s.chi;
  reals[5] = s.omega;
  reals[6] = s.two_theta;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) reals[static_cast<std::size_t>(8 + 3 * (i - 1) + (j - 1))] = ub(i, j);
  reals[17] = Wavelength;
  w.f(reals);
  for (int f = 1; f <= Frames; ++f) {
    std::vector<int> counts;
    int total = 0;
    for (int j = 1; j <= Pixels; ++j)
      for (int i = 1; i <= Pixels; ++i) {
        counts.push_back(spot_counts(i, j, f));
        total += counts.back();
      }
    const float omega = s.omega + (f - 0.5f * (Frames + 1)) * Omega_Step;
    w.f({1000.0f, 5000.0f, static_cast<float>(total), 1000.0f * omega});
    w.i(counts);
  }
  return w.text();
}

// The sum of every count of the numor.
inline double spot_total() {
  double total = 0.0;
  for (int f = 1; f <= Frames; ++f)
    for (int j = 1; j <= Pixels; ++j)
      for (int i = 1; i <= Pixels; ++i) total += spot_counts(i, j, f);
  return total;
}

}  // namespace det2d_testing

#endif
