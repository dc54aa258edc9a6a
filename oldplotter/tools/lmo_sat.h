#pragma once
// The input file of the suite's superstructure search program Overlatt, written from lumeo's last
// curve (the peaks of the automatic search or the points selected with the mouse): a first dialog
// of the title, counts, kind of positions, crystal system, kind of search, cell and wavelength, a
// second one of the commensurate or the incommensurate search, then the .sat file.

#include <array>
#include <string>

namespace lmo_sat {

// The parameters of the last accepted dialogs, proposed again while lumeo runs.
struct overlatt_parameters {
  std::string title;
  int nobs = 0;
  float tol = 0.3f;
  int nsol = 0, idat = 0, ind = 0, kvt = 0;
  std::array<float, 6> cell{};
  float wavelength = 0.0f;
  int ia_max = 0, ib_max = 0, ic_max = 0, ntrials = 0, csystem = 0;
  std::array<float, 6> delta{};
  int ilat = 0, n_harmonic = 0, iaxe = 0;
  int ixy = 0, iz0 = 0, iyz = 0, ix0 = 0, ixz = 0, iy0 = 0, icond = 0;
  float kx_min = 0.0f, kx_max = 1.0f, ky_min = 0.0f, ky_max = 1.0f, kz_min = 0.0f, kz_max = 1.0f;
  std::array<int, 3> ndiv{};
  float r_admis = 0.0f;
  std::string header_text;
};
inline overlatt_parameters overlatt_module;
// The last dialog closed with OK and its values taken.
inline bool dialog_accepted = false;
// The last .sat file written.
inline std::string sat_file_name;

// The command: the two dialogs, then the file.
void save_as_overlatt_file();
void dialog_box_overlatt();
void dialog_box_kvt_0();
void dialog_box_kvt_1();
// 0 when the text begins with a number of at least 0.0001, else 1.
void verif_edit_box(const std::string& text, int& error);
// The save-file dialog, then the file written and announced.
void create_sat_file();

// The wavelength of the patterns shown: the current pattern's when one is shown, else that of the
// first drawn; unchanged when none is.
void plot_wavelength(float& wavelength);

// Command 415, refused with a message while no peak or point list exists.
void install();

}  // namespace lmo_sat
