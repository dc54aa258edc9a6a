// CIF output of the calculator tabulon: the CIF text helpers, the CIF item
// writer with its block codes (the results file "tabulon.cif" and every CIF
// the calculator writes), the archive CIF of a structure determination with
// the SHELXL files embedded, and the structural report in HTML, text and LaTeX.
#ifndef CALC_CIFOUT_H
#define CALC_CIFOUT_H

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace calc_cifout {

// ------------------------------------------------------------------ units

inline constexpr int CIF_unit = 41;      // every CIF is written here
inline constexpr int input_unit = 42;    // input CIFs and SHELXL files
inline constexpr int report_html_unit = 46, report_txt_unit = 48, report_latex_unit = 49;

// ------------------------------------------------------------ module state

// CIF item values read from input CIFs, by tag in lower case; the first file
// that gives an item sets it. An item that no file gave reads "?".
inline std::map<std::string, std::string> CIF_item_texts;
// Operator lines of the archive's main CIF, 1 to 96; "?" when unset.
inline std::array<std::string, 97> CIF_symop_line;
inline std::string CIF_esd_text = "?";
inline bool create_archive_mode = false, SHELX_input = false, structure_file_option = false;
inline bool CIF_output_on = false;
// Archive switches set from the command line (NO_HKL, INCLUDE_HKL, CIFDEP, NO_SQUEEZE).
inline bool CIFDEP = false, include_squeeze = true, archive_messages = true;
// The sample identifier written behind "data_".
inline std::string sample_ID = "job";

// --------------------------------------------------------------- helpers

// The value of an item read from the input CIFs, "?" when none gave it.
std::string CIF_item(std::string_view tag);
// The value without its quotes (a text field without its delimiters).
std::string CIF_plain(std::string_view tag);
// One item line: the tag padded to n characters and the value (a text field
// read from an input CIF is written between ";" lines).
void write_CIF_item(std::string_view tag, std::size_t n, std::string_view value);
// Reads the single-valued items of a CIF into CIF_item_texts (first file wins).
bool read_CIF_items(std::string_view file);
// A number with its standard deviation in the CIF convention: 0.1234(5).
std::string CIF_value_esd(double value, double esd);

void write_line_to_unit(int unit, std::string_view text);
// Five banner lines around a centred title.
void write_CIF_banner(std::string_view title);
void write_CIF_box_line(std::string_view text);
void write_CIF_box_centred_line(std::string_view text);
// Accented letters of a text replaced by their CIF codes (UTF-8 and Latin-1).
void verif_CIF_character(std::string& text);
// The cell parameter (1 to 6, 7 the volume) with its esd as one item line.
void write_CIF_cell_parameter(int index);
void write_cell_parameter_esd(int index, std::string& esd_text, std::string& with_esd, std::string& without_esd);
// The cell volume and its standard deviation from the current cell.
void cell_volume(double& volume, double& esd);

// --------------------------------------------------------------- writers

// Appends the items of a block code to the CIF unit; an unknown code writes an empty line.
void write_CIF_file(std::string_view code);
// Writes "tabulon.cif" from the calculator's current data; false when it cannot be opened.
bool write_results_CIF();

// The current space group from a CIF: its H-M symbol, else Hall, else operators.
void get_space_group_from_CIF(std::string_view file);
// Embeds the .res and, when asked, the .hkl file of the main CIF.
void embed_SHELX_files(std::string_view main_cif, bool include_hkl);
// Copies the atom and geometry loops of the main CIF in fixed columns.
void copy_archive_loops(std::string_view main_cif, bool format80);
// Builds the archive CIF from the input CIFs; the name written, empty on failure.
std::string create_archive_CIF(std::vector<std::string> inputs);

// The structural report of a CIF in the chosen forms; the files written.
std::vector<std::string> create_report(std::string_view cif, bool html, bool txt, bool latex);

// ------------------------------------------------- deposition and programs

// The author block (data_global) of a deposition CIF on the unit.
void write_CIF_author(int unit);
// A postal address as a CIF text field, one comma-separated part a line.
void write_CIF_address(int unit, std::string_view text);
// The publication text sections, pre-filled with the refinement sentences.
void write_CIF_text(int unit, bool squeeze_read = false);
// Whether the text is one of the laboratory's team codes.
bool is_team_code(std::string_view text);
// The CIF of the current structure for PyMOL: <name>_<extension>_pml.CIF; the name written.
std::string write_CIF_PYMOL_file(std::string_view file_name, std::string_view extension);
// The sample identifier from the first "data_" line of the CIF open on the unit.
void get_sample_ID(int unit);

// ---------------------------------------------------------------- listings

// The data-collection references of a device code ("KCCD", "APEX", "D8V_CU",
// "EVAL", "SADABS", ...): to tabulon.cif while CIF output is on, else the screen.
void write_ref(std::string_view code);
void write_wave_features();
void write_beam_features();
void write_device_features();
void write_xrays_wavelength();
// The list of the current atoms with their site multiplicities (LST_ATOMS).
void write_atoms_list();
// The formula units, modulation vector, supercell and current space group.
void write_Zunit_features();
void write_QVEC();
void write_SUPERCELL();
void write_current_space_group(std::string_view symbol);
// The version block of the VER keyword.
void write_version_info();

// Registers the handlers of this module with the shell.
void register_cifout_handlers();

}  // namespace calc_cifout

#endif
