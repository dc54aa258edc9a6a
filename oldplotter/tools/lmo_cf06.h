#pragma once
// The input file of the suite's powder indexing program celfind06, written from lumeo's peak
// list: a parameter dialog, the .cfd file beside the data file, and the program started on it.

#include <string>
#include <vector>

#include "second_kit_dialogs.h"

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

// The "! WAVE:" comment line: the Kalpha1 and Kalpha2 wavelengths of the tube of the peak search
// and 0.5, else wave twice and 1.0.
std::string wave_comment_line(float wave);
// One line per listed peak: position, intensity and background as the source gives them.
void append_peak_lines(std::vector<std::string>& lines, const listed_peaks& peaks);
// Writes the lines to file, put in place whole (a failed write leaves what was there), and reports
// it with created (by default "<file> file has been created"); false, with a message under caption,
// when it cannot.
bool write_indexing_input(const std::string& file, const std::vector<std::string>& lines, const std::string& caption,
                          const std::string& created = "");

// The data file's name up to the first "." of its own name (all of it when it holds none), then
// extension.
std::string indexing_input_name(const std::string& data_file, const std::string& extension);

// The dialog, the file, the report, then the offers to edit the file and to run celfind06.
void dialog_box_celfind06();
// The lines of the .cfd file of the parameters, title and peak list.
std::vector<std::string> celfind_lines(const celfind_parameters& p, const std::string& title,
                                       const listed_peaks& peaks);

// The free-format read of a dialog field into value; false (value unchanged) when it is no number.
bool read_indexing_field(const second_kit::DialogItem& item, float& value);

// ---------------------------------------------------------------- TREOR input

// The values of the TREOR dialog, reset on every call but the data type CHOICE (2 theta, 3
// 2theta, 4 d), kept for the whole run.
struct treor_parameters {
  float VOLmax = 1500.0f, BETAmax = 125.0f, cell_edge_max = 20.0f, zero_shift = 0.0f, MERIT = 10.0f;
  int CHOICE = 0;
};
inline treor_parameters treor_module;
inline std::string treor_input_file;
// The dialog, the .inp file beside the data file, the report and the offer to edit it.
void dialog_box_treor();
// The lines of the .inp file.
std::vector<std::string> treor_lines(const treor_parameters& p, const std::string& title, const listed_peaks& peaks);

}  // namespace lmo_tools
