// The plotter's two embedded line-fitting programs: the set-up dialogs of the
// constant-wavelength fit (dialog 170) and of the time-of-flight fit (dialog
// 178), which complete the line-fit model and fill the state vector, and the
// runs, which fit the range of profile 1 with the library's
// Levenberg-Marquardt solver, write the listing (base name + "_pf.out") and
// the result files, show the fit in the main window, copy the refined values
// back into the model and write the refined parameter file.
#ifndef LUMQ_LINE_FITS_H
#define LUMQ_LINE_FITS_H

#include <array>
#include <functional>
#include <string>

#include "latx_diffraction_patterns.h"

namespace lumq_line_fits {

using latx_diffraction_patterns::Diffraction_Pattern;

inline constexpr int CW_Dialog = 170;
inline constexpr int TOF_Dialog = 178;
inline constexpr int Listing_Unit = 31;
inline constexpr int IRF_Unit = 32;

// What a resolution file gives the set-ups, each group with the flag that the file had it.
struct IRF_Values {
  bool has_wave = false, has_asym = false, has_d2tof = false, has_sigma = false, has_alfbe = false,
       has_alfbt = false, has_widths = false;
  std::array<float, 3> wave{};    // lambda1, lambda2, Kalpha2/Kalpha1 ratio
  std::array<float, 2> asym{};
  float d2tof = 0.0f;
  std::array<float, 3> sigma{};
  std::array<float, 4> alfbe{}, alfbt{};
  std::array<float, 6> widths{};  // the first line of six instrumental width values
  int ireso = 0;                  // the resolution type that the title names after "ireso"; 0 none
};
// The reader of resolution files, installed by the plotter's file readers: reads the file,
// reports its own failure in a box and returns false then. While none is installed, "Load IRF
// file" says that reading resolution files is not available yet.
inline std::function<bool(const std::string& file_name, IRF_Values& values)> Read_IRF_File;

// The set-ups: failed when an entry check refused, the user cancelled or a group of values
// was invalid.
void CW_Fit_Setup(bool& failed);
void TOF_Fit_Setup(bool& failed);

// The runs on profile 1 of the data file; failed 1 when the work arrays cannot be had.
void CW_Fit_Run(const std::string& data_file_name, Diffraction_Pattern& profile, int& failed);
void TOF_Fit_Run(const std::string& data_file_name, Diffraction_Pattern& profile, int& failed);

// The final tables of the Info Window.
void CW_Final_Table();
void TOF_Final_Table();

}  // namespace lumq_line_fits

#endif
