// The automatic-detection commands and their two dialogs of search settings.
#include "lumq_detect.h"

#include <algorithm>
#include <span>
#include <string>

#include "gui_kit.h"
#include "latx_diffraction_patterns.h"
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "lumq_calc_state.h"
#include "lumq_graph_limits.h"
#include "lumq_profiles.h"
#include "lumq_search.h"

namespace lumq_detect {

namespace lcs = lumq_calc_state;
namespace lpr = lumq_profiles;
namespace lss = lumq_search;
namespace lsu = latx_string_utilities;
namespace lgl = lumq_graph_limits;

namespace {

constexpr int peak_threshold = 1356, shoulder_threshold = 1357, bkg_threshold = 1358, iterations = 1359;
// The four radio buttons have consecutive ids from here, in the order of Peak_Type 1 to 4; the
// conversion between type and button relies on that.
constexpr int single_peaks = 1020;

// Both dialogs are built from the same background, iterations, OK and Cancel fields, so those ids
// mean the same in either one and conditions_accepted can handle them in common.
void register_dialogs() {
  const gui::DialogField background{.id = bkg_threshold, .kind = gui::FieldReal, .caption = ": bkg_threshold",
                                    .format = "(F10.4)", .width = 10};
  const gui::DialogField passes{.id = iterations, .kind = gui::FieldIntegerSpin, .caption = ": Iterations",
                                .low = 0.0, .high = 100.0};
  const gui::DialogField ok{.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true};
  const gui::DialogField cancel{.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true};
  gui::DialogTable peaks{Peak_Condition_Dialog, "Peaks detection condition", {}};
  peaks.fields = {
      {.id = peak_threshold, .kind = gui::FieldReal, .caption = ": peak_threshold", .format = "(F10.4)", .width = 10},
      {.id = shoulder_threshold, .kind = gui::FieldReal, .caption = ": shoulder_threshold", .format = "(F10.4)",
       .width = 10},
      background,
      passes,
      {.id = 1001, .kind = gui::FieldGroup, .caption = "Peak type"},
      {.id = single_peaks, .kind = gui::FieldRadio, .caption = "Single peaks", .parent = 1001},
      {.id = 1021, .kind = gui::FieldRadio, .caption = "doublets: (Cu-Ka)", .parent = 1001},
      {.id = 1022, .kind = gui::FieldRadio, .caption = "doublets: (Mo-Ka)", .parent = 1001},
      {.id = 1023, .kind = gui::FieldRadio, .caption = "doublets: (Co-Ka)", .parent = 1001},
      ok,
      cancel};
  gui::WDialogRegister(peaks);
  gui::WDialogRegister({Background_Condition_Dialog, "Background detect condition", {background, passes, ok, cancel}});
}

// The value starts as the current setting, so a field from which the kit stores nothing leaves
// that setting as it was.
double real_field(int field, float fallback) {
  double value = fallback;
  gui::WDialogGetReal(field, value);
  return value;
}

// Shows dialog 148 or 149 with the settings and reads them back on OK; false on Cancel.
bool conditions_accepted(bool peak_dialog) {
  register_dialogs();
  const int dialog = peak_dialog ? Peak_Condition_Dialog : Background_Condition_Dialog;
  gui::WDialogLoad(dialog);
  if (peak_dialog) {
    gui::WDialogPutReal(peak_threshold, lss::Peak_Threshold);
    gui::WDialogPutReal(shoulder_threshold, lss::Shoulder_Threshold);
    // Type 3 selects 1020 + 3 - 1 = 1022, the Mo doublet. A type outside 1 to 4 falls back to the
    // single-peak button instead of addressing an id that is no radio button.
    gui::WDialogPutRadioButton(lss::Peak_Type >= 1 && lss::Peak_Type <= 4 ? single_peaks + lss::Peak_Type - 1
                                                                          : single_peaks);
  }
  gui::WDialogPutReal(bkg_threshold, lss::Bkg_Threshold);
  gui::WDialogPutInteger(iterations, lss::Search_Iterations);
  gui::WDialogShow(gui::DialogModal);
  // Anything but OK counts as a cancel, closing the window included, and then no setting is
  // written.
  const bool accepted = gui::WDialogExitButton() == 1;
  if (accepted) {
    if (peak_dialog) {
      lss::Peak_Threshold = static_cast<float>(real_field(peak_threshold, lss::Peak_Threshold));
      lss::Shoulder_Threshold = static_cast<float>(real_field(shoulder_threshold, lss::Shoulder_Threshold));
      int position = 1;
      // The button is read back as its position in the group, counted from 1, which is the peak
      // type itself.
      gui::WDialogGetRadioButton(single_peaks, position);
      lss::Peak_Type = position >= 1 && position <= 4 ? position : 1;
    }
    // The settings live in lumq_search, where the search finds them and where the next opening of
    // either dialog takes its starting values.
    lss::Bkg_Threshold = static_cast<float>(real_field(bkg_threshold, lss::Bkg_Threshold));
    gui::WDialogGetInteger(iterations, lss::Search_Iterations);
  }
  gui::WDialogUnload(dialog);
  return accepted;
}

// The wavelengths of the line fits that the peak type gives.
void set_fit_wavelengths() {
  // Type 1 uses the first wavelength of profile 1 for both lines, with ratio 1. The doublets use
  // the K-alpha1 and K-alpha2 wavelengths of Cu, Mo and Co in angstroms, the second line at half
  // the intensity of the first.
  switch (lss::Peak_Type) {
    case 1:
      lcs::Fit_Lambda1 = lcs::Fit_Lambda2 = lpr::profiles(1).conv(1);
      lcs::Fit_Ratio = 1.0f;
      return;
    case 2: lcs::Fit_Lambda1 = 1.540599f, lcs::Fit_Lambda2 = 1.54439f, lcs::Fit_Ratio = 0.5f; return;
    case 3: lcs::Fit_Lambda1 = 0.70926f, lcs::Fit_Lambda2 = 0.71354f, lcs::Fit_Ratio = 0.5f; return;
    case 4: lcs::Fit_Lambda1 = 1.78892f, lcs::Fit_Lambda2 = 1.79285f, lcs::Fit_Ratio = 0.5f; return;
    default: lcs::Fit_Lambda1 = lcs::Fit_Lambda2 = 1.540599f, lcs::Fit_Ratio = 1.0f; return;
  }
}

// The search of the first profile over the plot window; false, with the message, when it failed
// or found more than a table holds.
bool searched(const char* mode, const char* too_many, lss::Search_Result_Type& result, std::string& message) {
  lss::automatic_search(lpr::profiles(1), lgl::Graph_XMin, lgl::Graph_XMax, mode, result);
  // The error flag is looked at before result.N, since the count of a failed search means nothing.
  if (lss::Search_Error) {
    message = lsu::trim(lss::Search_Error_Mess);
    return false;
  }
  // The callers copy result.N entries into tables of Max_Table places, so a larger result has to
  // be refused here and not cut short.
  if (result.N > lcs::Max_Table) {
    message = too_many;
    return false;
  }
  return true;
}

// The peak search of the two peak commands; status 0 when the peak table was filled.
void detect_peaks(const char* mode, bool set_wavelengths, int& status, std::string& message) {
  status = -1;
  message = " ";
  if (!conditions_accepted(true)) {
    message = "Cancelled";
    return;
  }
  // Done after OK, when the dialog has stored the peak type, and before the search; the new
  // wavelengths therefore stay even if the search then fails.
  if (set_wavelengths) set_fit_wavelengths();
  lss::Search_Result_Type result;
  if (!searched(mode, "Maximum number of peaks reached!", result, message)) return;
  // Reached after a successful search alone, so a cancel or a failure keeps the previous peaks and
  // their count.
  lcs::NPeaks = result.N;
  for (int i = 1; i <= result.N; ++i) lcs::Peaks(i) = {result.Pos(i), result.Int(i), result.Bgr(i)};
  status = 0;
}

}  // namespace

void AutoDetect_Peaks(int& status, std::string& message) { detect_peaks(" ", true, status, message); }

// Shows the same dialog as the peak search, but leaves the wavelengths of the line fit alone.
void AutoDetect_Satellites(int& status, std::string& message) { detect_peaks("satellites", false, status, message); }

// Follows the same path as detect_peaks with the shorter dialog, and copies position and intensity
// into the background table.
void AutoDetect_Background(int& status, std::string& message) {
  status = -1;
  message = " ";
  if (!conditions_accepted(false)) {
    message = "Cancelled";
    return;
  }
  lss::Search_Result_Type result;
  if (!searched("background", "Max num. points for background", result, message)) return;
  lcs::NBack_Points = result.N;
  for (int i = 1; i <= result.N; ++i) lcs::Back_Points(i) = {result.Pos(i), result.Int(i)};
  status = 0;
}

void AutoDetect_Fit_Peaks() {
  const auto& p = lpr::profiles(1);
  lcs::Fit_Range_Type& range = lcs::Fit_Range;
  // Without background points the plot window supplies the range, and its two ends become the
  // background. Otherwise the first and last entries of the table are taken as they stand, without
  // sorting.
  if (lcs::NBack_Points == 0) {
    // The two ends of the window, at the intensities of the points at or below them.
    const std::span<const float> x(p.x.data(), static_cast<std::size_t>(p.npts));
    const auto y_at = [&](float at) {
      // The clamp keeps the index on the profile: a window edge left of the data takes the
      // intensity of point 1, one to the right that of the last point.
      const int i = std::clamp(latx_math_general::locate_r(x, p.npts, at), 1, p.npts);
      return p.y(i);
    };
    range.X1 = lgl::Graph_XMin;
    range.X2 = lgl::Graph_XMax;
    range.Y1 = y_at(range.X1);
    range.Y2 = y_at(range.X2);
    lcs::NBack_Points = 2;
    lcs::Back_Points(2) = {range.X2, range.Y2};
  } else {
    range.X1 = lcs::Back_Points(1).X;
    range.Y1 = lcs::Back_Points(1).Y;
    range.X2 = lcs::Back_Points(lcs::NBack_Points).X;
    range.Y2 = lcs::Back_Points(lcs::NBack_Points).Y;
  }
  range.On1 = range.On2 = true;
  // Serves both branches: it fills the first background point that the window branch left open,
  // and writes the same values back in the other.
  lcs::Back_Points(1) = {range.X1, range.Y1};

  // Peaks already in the table are used without a new search. If the search is cancelled the
  // command ends silently, and other failures are shown; either way the range and background set
  // above remain.
  if (lcs::NPeaks < 1) {
    int status = 0;
    std::string message;
    AutoDetect_Peaks(status, message);
    if (status != 0) {
      if (lsu::trim(message) != "Cancelled") latx_gui_messages::Error_Message(lsu::trim(message));
      return;
    }
  }
  if (lcs::NPeaks >= 1) {
    if (lcs::NPeaks > lcs::Max_Table) {
      latx_gui_messages::Info_Message("The maximum number of peaks to fit was reached!");
      lcs::NPeaks = lcs::Max_Table;
    }
    // Ten point spacings, taken from the first two points when the profile has no positive step: a
    // step of 0.02 gives 0.2.
    const float window = 10.0f * (p.step > 0.0f ? p.step : p.x(2) - p.x(1));
    const std::string scat_var = lsu::l_case(lsu::trim(p.scat_var));
    for (int i = 1; i <= lcs::NPeaks; ++i) {
      const lcs::Peak_Type& peak = lcs::Peaks(i);
      lcs::Fit_Peak_Type& fit = lcs::Fit_Peaks(i);
      fit.Pos = peak.Pos;
      fit.Int = peak.Int;
      fit.Pos_Free = true;
      // For other X variables no width is measured, and the width fields keep what they held.
      if (scat_var != "2theta" && scat_var != "tof") continue;
      const float fwhm = latx_diffraction_patterns::Peak_Fwhm(p, peak.Pos, peak.Int, peak.Bgr, window);
      fit.Fwhm = fwhm;
      fit.Fwhm_Free = true;
      // The half-height point on the low-angle side. A peak at 30 with width 0.2, intensity 1100
      // and background 100 gives X 29.9 and Y 600, halfway between background and top. For "tof"
      // both are set to 0.
      fit.X_Half = scat_var == "2theta" ? peak.Pos - fwhm / 2.0f : 0.0f;
      fit.Y_Half = scat_var == "2theta" ? (peak.Int - peak.Bgr) / 2.0f + peak.Bgr : 0.0f;
    }
    lcs::NFit_Peaks = lcs::NPeaks;
    lcs::Peaks_Detected = true;  // the peaks of the fit come from the automatic search
  }
  // Widths that could not be measured take the mean of the others.
  float sum = 0.0f;
  // Widths of 0.2, 0 and 0.4 give a mean of 0.3 over the two measured ones, and the second peak
  // receives it. The divisor is at least 1, so when no width was measured the mean is 0 and
  // nothing is divided by zero.
  int measured = 0;
  for (int i = 1; i <= lcs::NFit_Peaks; ++i)
    if (lcs::Fit_Peaks(i).Fwhm > 0.0f) {
      sum += lcs::Fit_Peaks(i).Fwhm;
      ++measured;
    }
  const float mean = sum / static_cast<float>(std::max(measured, 1));
  for (int i = 1; i <= lcs::NFit_Peaks; ++i)
    if (lcs::Fit_Peaks(i).Fwhm <= 0.0f) lcs::Fit_Peaks(i).Fwhm = mean;
}

}  // namespace lumq_detect
