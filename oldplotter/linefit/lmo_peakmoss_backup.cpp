// The backup parameter files of the two line fits, old_peakmoss_CWL.pik and
// old_peakmoss_TOF.pik, written after OK of their dialogs from the fits' own
// state in the layout of the shell's parameter-file writers.
#include <algorithm>
#include <cmath>

#include "cw_diffraction_pv.h"
#include "lmo_file.h"
#include "lmo_fout.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "tof_diffraction.h"
#include "wtof_fit.h"

namespace lmo_peakmoss {

namespace cw = cw_diffraction_pv;

float caglioti_width(float position) {
  const auto& v = cw::vs;
  const float theta = 0.5f * position * 0.0174533f, t = std::tan(theta);
  const float square = v.value(6) + (v.value(5) + v.value(4) * t) * t;
  return v.value(7) / std::cos(theta) + std::sqrt(std::abs(square));
}

void save_cwl_parameters() {
  // The file's globals P2 .. P12 are the fit's parameters 1 .. 11 (the ratio, S_L, D_L, U, V, W,
  // Z, Eta0, X and the two background heights of the dialog) and its peaks those from 12 on; its
  // P1 has no counterpart in the fit.
  const int n = 12 + 4 * fit_npeaks;
  lmo_fout::cwl_fit fit;
  fit.title = fit_title();
  fit.first_angle = cw::Ang_init, fit.last_angle = cw::Ang_fin;
  fit.selected_peaks = fit_npeaks, fit.cycles = cw::cond.ncyc;
  fit.first_option = cw::Inte, fit.data_format = cw::Inst, fit.wavelength_option = cw::Jobt, fit.second_option = cw::Cont;
  fit.lambda1 = cw::Lambda1, fit.lambda2 = cw::Lambda2;
  fit.p.assign(static_cast<std::size_t>(n), 0.0f);
  fit.flags.assign(static_cast<std::size_t>(n), 0);
  for (int k = 2; k <= n; ++k)
    fit.p[static_cast<std::size_t>(k - 1)] = cw::vs.value(k - 1),
    fit.flags[static_cast<std::size_t>(k - 1)] = cw::vs.code(k - 1) != 0;
  fit.fwhm = caglioti_width;
  lmo_fout::save_as_peakmoss_cwl_file(fit);
}

}  // namespace lmo_peakmoss

namespace lmo_tempopeak {

namespace tof = tof_diffraction;

void save_tof_parameters() {
  const auto& v = tof::vs_tof;
  const int p = std::max(lmo_file::num_file_on_screen, 1);
  if (const int inst = lmo_peakmoss::inst_of_format(lumeo_params::data_file_features(p).format_number); inst >= 0)
    Inst = inst;
  lmo_fout::tof_fit fit;
  fit.title = lumeo_params::data_file_features(p).short_name;
  fit.tof_init = TOF_init, fit.tof_fin = TOF_fin;
  fit.cycles = cond.ncyc, fit.data_format = Inst, fit.job_type = 1;
  fit.weighting = cond.weighting, fit.correlation = cond.corrmax, fit.percentage = cond.percent;
  fit.d_to_tof = tof::d_to_tof;
  for (int k = 1; k <= 6; ++k)
    fit.global[static_cast<std::size_t>(k - 1)] = v.value(k), fit.global_flags[static_cast<std::size_t>(k - 1)] = v.code(k);
  for (int b = 1; b <= tof::Nbac; ++b) {
    lmo_fout::tof_fit::background_point point;
    point.position = tof::bkg_pos(b), point.value = v.value(6 + b), point.flag = v.code(6 + b);
    fit.background.push_back(point);
  }
  for (int j = 1; j <= lmo_peakmoss::fit_npeaks; ++j) {
    const int k = tof::peak_index(j);
    lmo_fout::tof_fit::peak peak;
    peak.position = v.value(k), peak.intensity = v.value(k + 1);
    for (int q = 0; q < 4; ++q) peak.shifts[static_cast<std::size_t>(q)] = v.value(k + 2 + q);
    for (int q = 0; q < 6; ++q) peak.flags[static_cast<std::size_t>(q)] = v.code(k + q);
    fit.peaks.push_back(peak);
  }
  lmo_fout::save_as_peakmoss_tof_file(fit);
}

}  // namespace lmo_tempopeak
