// Sgpick's reflection files: single-crystal lists in the SHELX layout, in
// free format and as the reflection loop of a CIF file, and powder lists of
// integrated intensities with the position and width of each peak.
#ifndef SGPICK_REFLECTIONS_H
#define SGPICK_REFLECTIONS_H

#include <array>
#include <string>
#include <vector>

namespace sgpick_reflections {

// The reflection list of one check; entries 0..n-1 stand for reflections 1..n.
struct Observed_Reflections_Type {
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> intensity;
  std::vector<float> sigma;
  std::vector<float> two_theta;     // powder only
  std::vector<float> fwhm;          // powder only
  std::vector<int> good;            // 1 when well measured (set by the check)
  int n = 0;
  float max_intensity = 0.0f;       // the largest intensity read
  std::string title;                // line 1 of a powder list (80)
};

// The value of a CIF item (key "wave": the wavelength; "symmetry": the cell setting) among the
// lines of a file; blank when none.
std::string Get_Cif_Value(const std::vector<std::string>& lines, std::string_view key);
// The index (from 0) of the first reflection line of the loop that holds _refln_F_squared_sigma
// (lines.size() when there is none), and whether each reflection line has a continuation line.
std::size_t Locate_Cif_Reflections(const std::vector<std::string>& lines, bool& has_cosines);
// Reads the reflection file of the settings; false after its message when no list could be read.
bool Read_Observed_Reflections(Observed_Reflections_Type& list);
// The reflection file name of the settings as the reader opens it (".hkl" added to a bare name).
std::string reflection_file_name();

}  // namespace sgpick_reflections

#endif
