#pragma once
// lumeo's plot of the microstructure results of a sequential refinement: the
// list file (name ending in "_seq.mic") gathers, after a two-line header, the
// microstructure table of every data file of the run; the user picks a
// reflection of the first table and the plot shows its apparent size or its
// maximum strain along the data files.

#include <string>
#include <vector>

namespace lmo_seq_mic {

inline std::string mic_list_file;   // the list file read
inline int hkl_index = 0;           // the reflection chosen, from 1 (0: none yet)
inline int nb_hkl_seq = 0;          // reflections of the list
inline std::string hkl_quantity = "Size";  // "Size" or "Max_strain"
inline bool mic_seq_mode = false;   // such a plot is shown
inline std::vector<std::string> hkl_labels;  // "(   h   k   l)" of the first table's reflections

// Reads the reflection list of mic_list_file, lets the user choose a reflection and a quantity
// and plots it as a new pattern; phase "?" or a per-phase suffix whose second character is the
// phase number. The outcome in lumeo_params::ok.
void lecture_seq_mic(const std::string& phase);

// The selection dialog; on OK reads the values. False when cancelled.
bool mic_hkl_list_dialog_box(const std::string& phase);

// Fills the last pattern with the chosen quantity of reflection hkl_index in every table; false
// when the file does not give it.
bool read_qvseq_mic_file();

// Makes the command that plots a sequential microstructure list part of the program.
void install();

}  // namespace lmo_seq_mic
