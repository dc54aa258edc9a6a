// Synthetic segments of the two line fits: a background line and peaks of
// known parameters computed by the fit's own model at every point, with
// Poisson counts of a fixed seed drawn around them.
#ifndef LINEFIT_FIXTURE_H
#define LINEFIT_FIXTURE_H

#include <cmath>
#include <random>
#include <vector>

#include "latx_powderprofiles_finger.h"
#include "lumq_cw_profile.h"
#include "lumq_linefit_model.h"
#include "lumq_tof_profile.h"

namespace linefit_fixture {

namespace lf = lumq_linefit;

struct Segment {
  std::vector<float> x, y, variance, truth;
};

// The truth of the constant-wavelength segment: three Kalpha doublets on a line from (30, 200)
// to (50, 300).
inline void cw_truth() {
  lf::Reset_Model();
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
  lf::n_bac = lf::bac_count = 2;
  lf::bac_x(1) = 30.0f, lf::bac_x(2) = 50.0f;
  lf::job_type = 1;
  lf::lambda1 = 1.5406f, lf::lambda2 = 1.5444f;
  lf::lambda_ratio = lf::lambda2 / lf::lambda1;
  auto& vs = lf::state_vector;
  vs = {};
  const float globals[9] = {0.5f, 0.0f, 0.0f, 0.08f, -0.06f, 0.05f, 0.0f, 0.35f, 0.002f};
  for (int i = 1; i <= 9; ++i) vs.value(i) = globals[i - 1];
  vs.value(10) = 200.0f, vs.value(11) = 300.0f;
  const float pos[3] = {34.0f, 40.0f, 46.0f}, area[3] = {150.0f, 400.0f, 250.0f};
  for (int k = 0; k < 3; ++k) {
    vs.value(12 + 4 * k) = pos[k];
    vs.value(13 + 4 * k) = area[k];
  }
  vs.npar = 9 + 2 + 12;
  lf::n_peak = 3;
  for (int k = 1; k <= 3; ++k) lf::fit_peaks(k).active = 1;
  cw_diffraction_pv::use_asym = false;
  cw_diffraction_pv::use_hps = true;
  cw_diffraction_pv::set_nampar(2, 3, vs);
}

// The truth of the time-of-flight segment: three peaks on a line from (20000, 50) to (30000, 40).
inline void tof_truth() {
  lf::Reset_Model();
  lf::n_bac = lf::bac_count = 2;
  lf::bac_x(1) = 20000.0f, lf::bac_x(2) = 30000.0f;
  lf::d2tof = 10000.0f;
  auto& vs = lf::state_vector;
  vs = {};
  // alpha, beta in 1/microsecond; the variance law in microseconds squared.
  const float globals[6] = {0.08f, 0.03f, 0.0f, 100.0f, 20.0f, 0.0f};
  for (int i = 1; i <= 6; ++i) vs.value(i) = globals[i - 1];
  vs.value(7) = 50.0f, vs.value(8) = 40.0f;
  const float pos[3] = {22500.0f, 25000.0f, 27500.0f}, area[3] = {30000.0f, 60000.0f, 40000.0f};
  for (int k = 0; k < 3; ++k) {
    vs.value(9 + 6 * k) = pos[k];
    vs.value(10 + 6 * k) = area[k];
  }
  vs.npar = 6 + 2 + 18;
  lf::n_peak = 3;
  for (int k = 1; k <= 3; ++k) lf::fit_peaks(k).active = 1;
  tof_diffraction::set_nampar(2, 3, vs);
}

// The model at every point of [from, to] in steps, with Poisson counts of seed 12345.
inline Segment draw(float from, float to, float step, bool tof) {
  Segment s;
  std::mt19937 random(12345u);
  auto& vs = lf::state_vector;
  cw_diffraction_pv::bkg_calc.assign(static_cast<std::size_t>((to - from) / step) + 2, 0.0f);
  int i = 0;
  for (float x = from + step; x < to - 0.5f * step; x += step) {
    float y = 0.0f;
    ++i;
    if (tof)
      tof_diffraction::sum_jorgensen_vondreele_peaks(i, x, y, vs);
    else
      cw_diffraction_pv::sum_pv_peaks(i, x, y, vs);
    std::poisson_distribution<int> counts(static_cast<double>(y));
    const float c = static_cast<float>(counts(random));
    s.x.push_back(x);
    s.truth.push_back(y);
    s.y.push_back(c);
    s.variance.push_back(std::max(y, 1.0f));  // the expectation: weights of the counts would bias the fit low
  }
  return s;
}

// The segment as the fit's observations.
inline void observe(const Segment& s) {
  lf::Fit_Data& fd = lf::fit_data;
  fd.n_obs = static_cast<int>(s.x.size());
  fd.x = s.x;
  fd.y_obs = s.y;
  fd.sigma.clear();
  for (float v : s.variance) fd.sigma.push_back(std::sqrt(v));
  fd.y_calc.assign(s.x.size(), 0.0f);
  cw_diffraction_pv::bkg_calc.assign(s.x.size(), 0.0f);
}

}  // namespace linefit_fixture

#endif
