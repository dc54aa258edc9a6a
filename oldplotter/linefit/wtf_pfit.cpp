// The final plot of lumeo's time-of-flight line fit.
#include "lmo_file.h"
#include "lmo_peakmoss.h"
#include "lmo_peakmoss_internal.h"
#include "lmo_plot.h"
#include "lumeo_params.h"
#include "runtime_format.h"
#include "tof_diffraction.h"
#include "wtof_fit.h"

namespace lmo_tempopeak {

namespace pm = lmo_peakmoss;
namespace tof = tof_diffraction;
namespace lp = lumeo_params;
using runtime_format::format_line;

// Replaces the patterns on the plot with the outcome of a fit: the observed points, then, when
// fail is 0, the calculated curve and the difference, and last the peak marks. What is needed of
// the old data record is saved before the pattern count is reset; the curves are then added one
// after another, written to files and copied into the plot arrays. At least one observed point is
// required, since yobs[0] starts the search for the limits.
void tof_fit_final_plot(const std::vector<float>& x, const std::vector<float>& yobs, const std::vector<float>& ycalc,
                        int n, int fail) {
  const int p = std::max(lmo_file::num_file_on_screen, 1);
  // A copy, not a reference: record 1 is written further down, and it is the source itself when p
  // is 1.
  const lp::pattern_record data_record = lp::data_file_features(p);
  const std::string title_line = "! TITLE: " + pm::fit_legend();
  const std::string dir = pm::data_directory;
  // The observed curve is addressed below as record 1, which relies on the count starting again
  // from 0 here.
  lp::nb_patterns = 0;
  float ymin = yobs[0], ymax = yobs[0];
  for (int i = 0; i < n; ++i) ymin = std::min(ymin, yobs[i]), ymax = std::max(ymax, yobs[i]);
  pm::fit_ymin = ymin, pm::fit_ymax = ymax, pm::fit_yrange = ymax - ymin;
  const float range = ymax - ymin;
  const auto fill = [&](int k, const std::vector<float>& y) {
    // The plot arrays count from 1, the vectors from 0.
    for (int i = 1; i <= n; ++i) lp::X(i, k) = x[i - 1], lp::Y(i, k) = y[i - 1];
  };
  // The observed points keep the data file's record (a refit reads the data again from it).
  pm::write_curve("lmo_fit.dom", {title_line}, x, yobs);
  fill(pm::add_curve(data_record.file_name, "Yobs", n, {255, 4, 1.5f, 0, 1}), yobs);
  lp::data_file_features(1).format_number = data_record.format_number;
  lp::data_file_features(1).title = data_record.title;
  if (fail == 0) {
    // An index of 0 means that no curve was added; its file and its points are then both left out.
    if (const int k = pm::add_curve(dir + "lmo_fit.cal", "lmo_fit.cal", n, {0, 1, 0.0f, 1, 1}); k != 0) {
      pm::write_curve(dir + "lmo_fit.cal",
                      {title_line, format_line("(A,I2,A)", "! Calculated profile with ", pm::fit_npeaks,
                                               pm::fit_npeaks == 1 ? " peak" : " peaks")},
                      x, ycalc);
      fill(k, ycalc);
    }
    std::vector<float> diff(x.size());
    // Moves the zero of the difference below the data: with intensities from 100 to 1100 a perfect
    // fit lies at 100 - 200 = -100, under the peak marks at 0.
    for (int i = 0; i < n; ++i) diff[i] = yobs[i] - ycalc[i] + ymin - 0.2f * range;
    if (const int k = pm::add_curve(dir + "obs_calc.xy", "Yobs-Ycalc", n, {255 * 65536, 1, 0.0f, 1, 1}); k != 0) {
      pm::write_curve(dir + "obs_calc.xy", {title_line, "! Yobs - Ycalc "}, x, diff);
      fill(k, diff);
    }
  }
  std::vector<float> px, py;
  for (int j = 1; j <= pm::fit_npeaks; ++j) {
    const float pos = tof::vs_tof.value(tof::peak_index(j));
    // Strict limits, as in the dialog: a peak lying exactly on either end gets no mark.
    if (pos > TOF_init && pos < TOF_fin) px.push_back(pos), py.push_back(ymin - 0.1f * range);
  }
  if (const int k =
          pm::add_curve(dir + "peaks.xy", "peaks positions", static_cast<int>(px.size()), {128 * 256, 8, 2.5f, 0, 1});
      k != 0) {
    pm::write_curve(dir + "peaks.xy", {title_line, "! peaks position"}, px, py);
    for (std::size_t i = 0; i < px.size(); ++i) lp::X(int(i) + 1, k) = px[i], lp::Y(int(i) + 1, k) = py[i];
    lmo_plot::ipat_last = k;
  }
  lmo_plot::user_colors = lmo_plot::user_markers = lmo_plot::user_styles = lmo_plot::user_pen_widths = true;
  lmo_file::nb_files_on_screen = lp::nb_patterns;
}

}  // namespace lmo_tempopeak
