// The Fourier synthesis against sums written out by hand: single waves and
// their phase, the selection of reflections, the statistics, and a Patterson
// map that equals the direct sum of |F|^2 over every equivalent reflection.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "fourier_run.h"
#include "fourier_test_support.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"

namespace {

namespace fr = fourier_run;
using fr::run;

// A run record with a cell, a group, a grid and the given reflections (h, k, l, fo, fc, phase).
void set_up(const std::string& group, float a, std::array<int, 3> grid,
            const std::vector<std::array<float, 6>>& reflections) {
  fr::init_fourier_run();
  latx_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, run.cell);
  latx_crystallographic_symmetry::Set_SpaceGroup(group, run.spg);
  run.grid = grid;
  for (const auto& r : reflections) {
    fr::Fourier_Reflection f{};
    f.h = static_cast<int>(r[0]), f.k = static_cast<int>(r[1]), f.l = static_cast<int>(r[2]);
    f.fo = r[3], f.fc = r[4], f.phase = r[5];
    f.weight = 1.0f;
    f.s = 0.5f * std::sqrt(float(f.h * f.h + f.k * f.k + f.l * f.l)) / a;
    run.reflections(++run.nref) = f;
  }
  run.s_min = 0.0f;
  run.s_max = 10.0f;
}

TEST(FourierSynthesis, OneReflectionIsACosineWaveWhosePhaseShiftsIt) {
  struct Case {
    float phase;
    std::array<float, 4> along_x;  // at x = 0, 1/8, 1/4, 1/2
  } cases[] = {{0.0f, {2.0f, 1.41421f, 0.0f, -2.0f}}, {90.0f, {0.0f, 1.41421f, 2.0f, 0.0f}},
               {180.0f, {-2.0f, -1.41421f, 0.0f, 2.0f}}};
  for (const Case& c : cases) {
    set_up("P 1", 1.0f, {8, 8, 8}, {{1, 0, 0, 1.0f, 1.0f, c.phase}});
    fr::calculate_density_map();
    ASSERT_FALSE(run.run_error);
    EXPECT_EQ(run.nref_used, 1);
    const int at[] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(run.rho(at[i], 1, 1), c.along_x[i], 1e-4) << "phase " << c.phase << " point " << at[i];
      EXPECT_NEAR(run.rho(at[i], 4, 7), c.along_x[i], 1e-4) << "constant along y and z";
    }
    EXPECT_NEAR(run.rho_mean, 0.0f, 1e-5);
    EXPECT_NEAR(run.rho_sigma, 1.41421f, 1e-4);
  }
}

TEST(FourierSynthesis, ReflectionsOutsideTheWindowOrBelowTheSigmaCutAreLeftOut) {
  set_up("P 1", 1.0f, {8, 8, 8}, {{1, 0, 0, 1.0f, 1.0f, 0.0f}});
  run.f000 = 5.0f;
  run.s_min = 2.0f;
  fr::calculate_density_map();
  EXPECT_EQ(run.nref_used, 0);
  EXPECT_EQ(run.rho_max, 0.0f) << "no F000 without a reflection";
  EXPECT_EQ(run.rho_min, 0.0f);

  set_up("P 1", 1.0f, {8, 8, 8}, {{1, 0, 0, -0.5f, 3.0f, 0.0f}, {0, 1, 0, 1.0f, 1.0f, 0.0f}});
  run.fourier_type = fr::Fourier_Fcal;
  fr::calculate_density_map();
  EXPECT_EQ(run.nref_used, 1) << "a negative Fobs fails the sigma test of an Fc map too";
  EXPECT_NEAR(run.rho(1, 1, 1), 2.0f, 1e-4);
  EXPECT_NEAR(run.rho(5, 1, 1), 2.0f, 1e-4) << "no wave along x";

  set_up("P 1", 2.0f, {8, 8, 8}, {{0, 0, 1, 3.0f, 1.0f, 0.0f}});
  run.fourier_type = fr::Fourier_Difference;
  run.f000 = 8.0f, run.scale = 0.5f;
  fr::calculate_density_map();
  // 0.5 (F000 + 2 (Fo - Fc) cos 2 pi z) / V with V = 8.
  EXPECT_NEAR(run.rho(1, 1, 1), 0.5f * (8.0f + 4.0f) / 8.0f, 1e-5);
  EXPECT_NEAR(run.rho(1, 1, 5), 0.5f * (8.0f - 4.0f) / 8.0f, 1e-5);
}

TEST(FourierSynthesis, PattersonIsTheSumOfSquaredAmplitudesOverEveryEquivalent) {
  // P 1 21 1: F(-h, k, -l) = F(h, k, l) exp(-pi i k); |F|^2 carries no such phase.
  const std::vector<std::array<float, 6>> data{{1, 1, 0, 2.0f, 2.0f, 37.0f}, {0, 1, 2, 1.5f, 1.5f, 200.0f},
                                               {2, 0, 1, 1.0f, 1.0f, 90.0f}};
  set_up("P 1 21 1", 1.0f, {8, 8, 8}, data);
  run.fourier_type = fr::Patterson_Fobs;
  fr::calculate_density_map();
  ASSERT_FALSE(run.run_error);
  // The distinct indices of each form, (h k l) and (-h k -l) with their Friedel mates, and |F|^2.
  std::map<std::array<int, 3>, double> terms;
  for (const auto& r : data) {
    const int h = int(r[0]), kk = int(r[1]), l = int(r[2]);
    for (const auto& e : {std::array{h, kk, l}, std::array{-h, kk, -l}, std::array{-h, -kk, -l},
                          std::array{h, -kk, l}})
      terms[e] = double(r[3]) * r[3];
  }
  double worst = 0.0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      for (int k = 0; k < 8; ++k) {
        double p = 0.0;
        for (const auto& [e, f2] : terms)
          p += f2 * std::cos(2.0 * std::numbers::pi * (e[0] * i + e[1] * j + e[2] * k) / 8.0);
        worst = std::max(worst, std::abs(run.rho(i + 1, j + 1, k + 1) - p));
      }
  EXPECT_LT(worst, 1e-4);
  EXPECT_NEAR(run.rho_max, run.rho(1, 1, 1), 1e-5) << "the origin peak is the highest";
}

}  // namespace
