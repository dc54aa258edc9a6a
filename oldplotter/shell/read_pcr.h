#pragma once
// The crystallographic marks of the plot: a user reflection file (a position
// and a label per line) and the cell, wavelength and space group that the
// hkl generation takes from a refinement control file (.pcr).

#include <array>
#include <string>

namespace read_pcr {

// The values of the hkl generation taken from a control file.
struct hkl_gen_values {
  std::array<float, 6> cell = {10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f};
  float wavelength = 1.540598f;
  std::string space_group_symbol = "P 1";
  int space_group_number = 1;
};
inline hkl_gen_values hkl_gen_module;

// The reflection marks of the plot: loaded from a reflection file, shown as
// ticks with their labels.
inline bool refl_file_loaded = false, reflection_marks_pattern = false, reflection_texts_pattern = false;
// The reflection texts of a plot graphic file: pattern hkl_pattern holds the reflections, their
// labels in H_ref, point by point.
inline bool hkl_texts_loaded = false;
inline int hkl_pattern = 0;

// Asks for a reflection file and reads it.
void open_reflections_file();

// Reads the reflection file lmo_file::data_file_name into the pattern slot
// after the displayed patterns, the labels into H_ref; sets lp::ok.
void read_reflections_file();

// Takes the value of the keyword ("CELL", "WAVE" or "SPACE_GROUP") from the
// control file into hkl_gen_module; a missing file or marker leaves it.
void read_pcr_file(const std::string& file, const std::string& keyword);

}  // namespace read_pcr
