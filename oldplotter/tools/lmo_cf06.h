#pragma once
// The input file of the suite's powder indexing program celfind06, written from lumeo's peak
// list: a parameter dialog, the .cfd file beside the data file, and the program started on it.

#include <string>
#include <vector>

namespace lmo_tools {

// The parameters of the dialog, kept for the whole run of lumeo (the names are those of the
// comment lines of the file).
struct celfind_parameters {
  int N = 0, ITYPE = 0;
  int JC = 0, JT = 0, JH = 0, JO = 0, JM = 0, JTR = 0;
  float AMAX = 25.0f, BMAX = 25.0f, CMAX = 25.0f, VOLMIN = 0.0f, VOLMAX = 2500.0f, BEMIN = 90.0f, BEMAX = 125.0f;
  float WAVE = 1.540598f, POIMOL = 0.0f, DENS = 0.0f, DELDEN = 0.0f, EPS = 0.0f, FOM = 10.0f;
  int N_IMP = 0, ZERO_S = 0, ZERO_REF = 0, OPTION = 0;
  bool initialised = false;
};
inline celfind_parameters celfind_module;
// The last .cfd file written.
inline std::string celfind_input_file;

// The peak list the indexing inputs are written from: positions, and the intensities and
// backgrounds when the list gives them; source 2 the automatic peak search, 1 points selected
// with the mouse, 0 the reflection positions kept after the last curve.
struct listed_peaks {
  int source = 0;
  std::vector<float> position, intensity, background;
  int count() const { return static_cast<int>(position.size()); }
};
listed_peaks current_peak_list();

// The data file's name up to its first "." (all of it when it holds none), then extension.
std::string indexing_input_name(const std::string& data_file, const std::string& extension);

// The dialog, the file, the report, then the offers to edit the file and to run celfind06.
void dialog_box_celfind06();
// The lines of the .cfd file of the parameters, title and peak list.
std::vector<std::string> celfind_lines(const celfind_parameters& p, const std::string& title,
                                       const listed_peaks& peaks);

}  // namespace lmo_tools
