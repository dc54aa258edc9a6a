// Test support of the least-squares engine: a fresh model and work arrays of
// small dimensions, the listing and summary units opened on scratch files, and
// a synthetic powder pattern of Gaussian peaks on a flat background whose
// parameters are global slots of pattern 1.
#ifndef LSQ_TEST_SUPPORT_H
#define LSQ_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "control_model.h"
#include "lsq_cycles.h"
#include "lsq_state.h"
#include "profile_arrays.h"
#include "run_dimensions.h"
#include "runtime_units.h"
#include "suite_testing.h"
#include "work_arrays.h"

namespace lsq_test_support {

// A model of the given sizes with the work arrays allocated and units 7 and 8 on scratch files.
class Lsq_Test : public testing::Test {
 protected:
  void SetUp() override {
    control_model::Job_Options = {};
    control_model::Head = {};
    for (int p = 1; p <= 2; ++p) control_model::Patterns(p) = {};
    for (int k = 1; k <= 2; ++k) {
      control_model::Phases(k) = {};
      control_model::Lsq_Phases(k) = {};
      for (int p = 1; p <= 2; ++p) control_model::Phase_Patterns(k, p) = {};
    }
    for (int a = 1; a <= 8; ++a) control_model::Atoms(a) = {};
    control_model::Job_Options.Nph = 0;
    control_model::Job_Options.Codes_Decoded = true;
    run_dimensions::NUM_PATT = 1;
    run_dimensions::MaxPOINT = 3000;
    run_dimensions::MaxREFLX = 100;
    run_dimensions::MaxPARAM = 40;
    run_dimensions::MaxOVERL = 10;
    work_arrays::Allocate_Work_Arrays();
    runtime_units::open_options replace;
    replace.status = "replace";
    runtime_units::open(7, suite_testing::scratch_file("run.out"), replace);
    runtime_units::open(8, suite_testing::scratch_file("run.sum"), replace);
    lsq_cycles::Choose_Profile_Routines = nullptr;
  }
  void TearDown() override {
    runtime_units::close_all_units();
    work_arrays::Deallocate_Work_Arrays();
  }
  // The text written so far to the listing (unit 7) or summary (unit 8).
  static std::string written(int unit) {
    runtime_units::flush(unit);
    std::ifstream in(suite_testing::scratch_file(unit == 7 ? "run.out" : "run.sum"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The synthetic pattern: peaks j = 0..n-1 with area, centre and width in
// slots First + 3j .. First + 3j + 2, and a flat background in slot First + 3n.
struct Gaussian_Model {
  static constexpr int First = 20;
  int peaks = 0;
  int parameters() const { return 3 * peaks + 1; }
  // The calculated intensity at x and its derivatives by the parameters 1..parameters().
  double value(double x, std::vector<double>* deriv) const {
    const auto& par = control_model::Patterns(1).Glb_Par;
    double y = par(First + 3 * peaks);
    if (deriv) deriv->assign(static_cast<std::size_t>(parameters()), 0.0);
    for (int j = 0; j < peaks; ++j) {
      const double area = par(First + 3 * j), centre = par(First + 3 * j + 1), width = par(First + 3 * j + 2);
      const double u = (x - centre) / width;
      if (std::abs(u) > 8.0) continue;
      const double g = std::exp(-0.5 * u * u) / (width * 2.5066282746310002);
      y += area * g;
      if (deriv) {
        (*deriv)[3 * j] = g;
        (*deriv)[3 * j + 1] = area * g * u / width;
        (*deriv)[3 * j + 2] = area * g * (u * u - 1.0) / width;
      }
    }
    if (deriv) (*deriv)[3 * peaks] = 1.0;
    return y;
  }
};

inline Gaussian_Model Model;

inline void point_profile(int i, int p, float x) {
  std::vector<double> deriv;
  const double yc = Model.value(x, &deriv);
  work_arrays::YC(i, p) = static_cast<float>(yc);
  lsq_state::Add_Observation(1.0 / work_arrays::VAR(i, p), work_arrays::Y(i, p) - yc, deriv);
}
inline void no_reflection(int, int, bool&, bool&) {}
inline lsq_cycles::Profile_Routines gaussian_routines(int) { return {nullptr, no_reflection, point_profile}; }

// Sets up pattern 1 with npts points on 0..100, the peaks at the true values
// (area, centre, width per peak, then the background), Poisson counts drawn
// with the seed, and the model's starting values.
inline void make_pattern(int npts, const std::vector<double>& truth, const std::vector<double>& start, unsigned seed) {
  using namespace control_model;
  Model.peaks = static_cast<int>(truth.size() - 1) / 3;
  auto& pat = Patterns(1);
  pat.Job = 0;
  pat.NPTS = npts;
  pat.Thmin = 0.0f;
  pat.Step = 100.0f / static_cast<float>(npts - 1);
  pat.Thmax = 100.0f;
  pat.ConstStep = 1;
  pat.Nba = 1;
  pat.Nba_Sign = 1;  // a stored background profile with zero scale and offset: no background at all
  const int n = Model.parameters();
  for (int k = 0; k < n; ++k) {
    pat.Glb_Par(Gaussian_Model::First + k) = static_cast<float>(truth[k]);
    pat.Glb_Lcode(Gaussian_Model::First + k) = k + 1;
    pat.Glb_Code(Gaussian_Model::First + k) = 1.0f;
  }
  std::mt19937 random(seed);
  float ymax = 0.0f;
  for (int i = 1; i <= npts; ++i) {
    const float x = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
    work_arrays::TXV(i, 1) = x;
    const double expected = Model.value(x, nullptr);
    std::poisson_distribution<int> counts(expected);
    const float y = static_cast<float>(counts(random));
    work_arrays::Y(i, 1) = y;
    work_arrays::VAR(i, 1) = static_cast<float>(expected);  // the counts' true variance
    work_arrays::KR(i, 1) = profile_arrays::Kr_Code(1, 1);
    work_arrays::BK(i, 1) = 0.0f;
    ymax = std::max(ymax, y);
  }
  pat.Yobs_Max = ymax;
  for (int k = 0; k < n; ++k) pat.Glb_Par(Gaussian_Model::First + k) = static_cast<float>(start[k]);
  Job_Options.N_Refined = n;
  lsq_cycles::Choose_Profile_Routines = gaussian_routines;
}

}  // namespace lsq_test_support

#endif
