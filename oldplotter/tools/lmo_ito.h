#pragma once
// The input files of two outside powder indexing programs, ITO and McMaille, written from lumeo's
// peak list after a small dialog (title, wavelength, zero shift). Neither program is part of the
// suite: the files are written for the user to take to them.

#include <string>
#include <vector>

#include "lmo_cf06.h"

namespace lmo_tools {

// The zero shifts of the two dialogs, each kept for the whole run of lumeo.
inline float ito_zero_shift = 0.0f, mcmaille_zero_shift = 0.0f;
// The last files written.
inline std::string ito_input_file, mcmaille_input_file;

// The dialog "Input parameters for " + program: the title, the current pattern's wavelength and the
// zero shift. On OK with both numbers read: true, the wavelength put into the pattern and zero set.
bool indexing_parameters_dialog(const std::string& program, std::string& title, float& zero);

// The lines of the .ito file and of the _mcmy.dat file for the wavelength, zero shift, title and
// peak list.
std::vector<std::string> ito_lines(float wave, float zero, const std::string& title, const listed_peaks& peaks);
std::vector<std::string> mcmaille_lines(float wave, float zero, const std::string& title, const listed_peaks& peaks);

// The dialogs, the files beside the data file and their reports.
void dialog_box_ito();
void dialog_box_mcmaille();

}  // namespace lmo_tools
