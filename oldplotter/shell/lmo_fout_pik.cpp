// The parameter files of the two line fits, as their dialogs have set the
// fits up.
#include "lmo_fout.h"
#include "lmo_fout_internal.h"

#include "lumeo_params.h"
#include "macros.h"
#include "runtime_format.h"

#include <algorithm>
#include <cmath>

namespace lmo_fout {

namespace lp = lumeo_params;
using macros::trimmed;
using runtime_format::format_line;
using namespace detail;

namespace {

// A value in an Fw.d field, or in one as much wider as it takes to begin with a blank: the
// line fits read these files back as values apart at blanks, so a background of 15221.239258
// in twelve columns would run into the value before it, and one of a million would be asterisks.
std::string field(float value, int width, int decimals) {
  std::string text;
  // The width grows one column at a time and the first text that starts with a blank and holds no
  // asterisk is taken. 15221.239258 with six decimals fills 12 columns exactly, so it comes out 13
  // wide. After 40 extra columns the last attempt is returned as it is.
  for (int w = width; w <= width + 40; ++w) {
    text = format_line("(F" + std::to_string(w) + "." + std::to_string(decimals) + ")", value);
    if (text.front() == ' ' && text.find('*') == std::string::npos) break;
  }
  return text;
}

// Each value is widened by itself, so a long one shifts the columns after it but leaves their
// widths alone.
template <class... V>
std::string fields(int width, int decimals, V... values) {
  return (field(static_cast<float>(values), width, decimals) + ...);
}

}  // namespace

void save_as_peakmoss_cwl_file(const cwl_fit& fit) {
  // Cleared first, so the early return below leaves it false.
  lp::ok = false;
  const int peaks = fit.selected_peaks;
  // Twelve global parameters come first, then four for each peak: 3 peaks need 24 entries. The max
  // keeps a negative count from turning into a huge unsigned size before it is refused below.
  const std::size_t needed = 12 + 4 * static_cast<std::size_t>(std::max(peaks, 0));
  if (peaks < 0 || fit.p.size() < needed || fit.flags.size() < needed) {
    macros::show_message("! No peak to write in old_peakmoss_CWL.pik !", "Lumeo message:");
    return;
  }
  // P and F take the 1-based parameter numbers; the size check above covers the highest one used,
  // 12 + 4 * peaks.
  const auto P = [&](int k) { return fit.p[k - 1]; };
  const auto F = [&](int k) { return fit.flags[k - 1]; };
  // A cycle count of zero or less becomes 30, and one above 99 becomes 99.
  const int cycles = fit.cycles <= 0 ? 30 : std::min(fit.cycles, 99);
  float widths = 0.0f;
  // Sums the peak widths for the mean in the second record: the value of fwhm at the peak's first
  // parameter plus its third. Without an fwhm function the third parameter counts alone.
  for (int k = 0; k < peaks; ++k) {
    const int at = 12 + 4 * k;
    widths += (fit.fwhm ? fit.fwhm(P(at + 1)) : 0.0f) + P(at + 3);
  }
  std::string text = "TITLE: " + trimmed(fit.title) + "\n";
  text += format_line("(2F10.4,8I6)", fit.first_angle, fit.last_angle, peaks, cycles, 1, fit.first_option,
                      fit.data_format, fit.wavelength_option, fit.second_option, 0) +
          "\n";
  // With no peaks the mean width is written as 0, which avoids a division by zero.
  text += fields(12, 6, fit.lambda1, fit.lambda2, P(11), P(12), P(3), P(4),
                 peaks > 0 ? widths / static_cast<float>(peaks) : 0.0f, P(9)) +
          "\n";
  // The flags follow the order of the values above. The 24 blanks pass over the two wavelengths,
  // twice 12 columns, which have no flag here, and the constant 1 stands for the mean width.
  text += format_line("(24X,2I10,4I8)", F(11), F(12), F(3), F(4), 1, F(9)) + "\n";
  for (int k = 0; k < peaks; ++k) {
    const int at = 12 + 4 * k;
    text += field(P(at + 1), 14, 6) + field(P(at + 2), 14, 2) + fields(14, 6, P(at + 3), P(at + 4)) +
            format_line("(4I3)", F(at + 1), F(at + 2), F(at + 3), F(at + 4)) + "\n";
  }
  commit_file("old_peakmoss_CWL.pik", text);
}

void save_as_peakmoss_tof_file(const tof_fit& fit) {
  std::string text = "TITLE: " + trimmed(fit.title) + "\n";
  text += "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent \n";
  // The first two integers announce how many background and reflection lines follow, so they must
  // match the loops below. The percentage is rounded to the nearest integer, 12.5 to 13.
  text += fields(15, 4, fit.tof_init, fit.tof_fin) +
          format_line("(11I6)", static_cast<int>(fit.background.size()),
                      static_cast<int>(fit.peaks.size()), fit.cycles, fit.data_format, fit.job_type, 0, fit.weighting,
                      fit.correlation, 0, static_cast<int>(std::lround(fit.percentage))) +
          "\n";
  text += field(fit.d_to_tof, 14, 6) + "  <=  d to T.O.F. coefficient\n";
  text += "!  Global Profile Parameters:\n";
  // The labels pair by index with fit.global and fit.global_flags, so their order must follow
  // those arrays.
  static const char* const labels[6] = {" <= Global-Alpha &  Flag  ", " <= Global-Beta  &   ''   ",
                                        " <= Sig-2        &   ''   ", " <= Sig-1        &   ''   ",
                                        " <= Sig-0        &   ''   ", " <= Global-Eta   &   ''   "};
  for (int k = 0; k < 6; ++k)
    text += field(fit.global[k], 14, 4) + format_line("(4X,I2,5X,A)", fit.global_flags[k], labels[k]) + "\n";
  text += "!  Background Parameters:\n";
  text += "!       TOF        Background   Flag \n";
  for (const auto& b : fit.background) text += fields(14, 4, b.position, b.value) + format_line("(I6)", b.flag) + "\n";
  text += "!  Reflection Parameters:\n";
  text += "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags\n";
  // The four shifts are written in array order under the sigma, alpha, beta and Eta headings.
  for (const auto& p : fit.peaks)
    text += fields(14, 4, p.position, p.intensity, p.shifts[0], p.shifts[1], p.shifts[2], p.shifts[3]) +
            format_line("(2X,6I2)", p.flags[0], p.flags[1], p.flags[2], p.flags[3], p.flags[4], p.flags[5]) + "\n";
  // The file is handed over once, when the whole text has been built.
  commit_file("old_peakmoss_TOF.pik", text);
}

}  // namespace lmo_fout
