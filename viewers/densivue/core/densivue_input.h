// The Fourier job of densivue on file and on screen: the reader and the
// writer of the Fourier control file (.inp), and the tabbed input dialog 116
// with its eight pages, which the New and Edit commands open.
#ifndef DENSIVUE_INPUT_H
#define DENSIVUE_INPUT_H

#include <string>
#include <string_view>

namespace densivue_input {

// ---------------------------------------------------------------- the control file

// Reads a control file into the job; a line that cannot be read shows "Reading instructions on
// Input File"; the other errors set the error flag alone and end the reading.
void load_fourier_input(const std::string& file);
// Asks the file name ("Save Input Data") and writes the job as a control file.
void write_fourier_input();
// Writes the job as a control file of that name, the reflection file named; false when the file
// cannot be written.
bool write_control_file(const std::string& file);

// ---------------------------------------------------------------- the input dialog

// The dialog: page 0 with every page at its defaults, -1 on the job, or a page number in front.
void input_data_dialog(int page);

// The page handlers; the first letter of the action counts: init, write, read, modify, button.
void data_files_page(std::string_view action);
void cell_page(std::string_view action);
void space_group_page(std::string_view action);
void fourier_page(std::string_view action);
void atoms_page(std::string_view action);
void reflections_page(std::string_view action);
void peaks_page(std::string_view action);
void list_page(std::string_view action);

// The Edit commands: the dialog on their page, and the menu states after an accepted OK.
void edit_title();
void edit_data_files();
void edit_cell();
void edit_space_group();
void edit_fourier_procedure();
void edit_atoms();
void edit_reflections();
void edit_peaks_search();
void edit_list_information();

}  // namespace densivue_input

#endif
