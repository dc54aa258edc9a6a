#pragma once
// The input file of the suite's propagation-vector search program Propscan, written from lumeo's
// peak list: one dialog of its keywords, the file of keyword lines followed by the peaks, and the
// offers to edit the file and to start the program on it.

#include <string>

namespace lmo_kvec {

// The texts of the last accepted dialog, proposed again while lumeo runs.
struct propscan_parameters {
  std::string title;
  std::string tolerance_text = "0.3";
  std::string k_range_text = "0.0  0.5   0.0  0.5   0.0  0.5";
  std::string k_div_text = "100  100  100";
  std::string wavelength_text;
  float wavelength = 0.0f;
  int short_output = 0, long_output = 0, no_output = 0, special_k = 0;
};
inline propscan_parameters propscan_module;

// The calculated-profile file last shown and the three parts of its first line: the title (before
// "CELL:"), the cell (between "CELL:" and "SPGR:") and the space group (after "SPGR:").
inline std::string prf_file_name, prf_title, prf_cell_text, prf_spgr_text;
// The last dialog closed with OK; the last file chosen.
inline bool dialog_accepted = false;
inline std::string propscan_file_name;

// Takes the parts of the first line of the calculated profile shown, when it is another file than
// the last one taken.
void read_prf_title_line();

// The command: the dialog, the file, then the peak list is used up.
void save_as_propscan_file();
void dialog_box_propscan();
void create_propscan_file();

// Command 416, refused with a message while no peak or point list exists.
void install();

}  // namespace lmo_kvec
