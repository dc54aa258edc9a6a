// CIF output of the calculator tabulon: the CIF text helpers, the CIF item
// writer with its block codes (the results file "tabulon.cif" and every CIF
// the calculator writes), the archive CIF of a structure determination with
// the SHELXL files embedded, and the structural report in HTML, text and LaTeX.
#ifndef CALC_CIFOUT_H
#define CALC_CIFOUT_H

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc_state.h"
#include "latx_cif_values.h"
#include "latx_math_3d.h"

namespace calc_cifout {

// ------------------------------------------------------------------ units

inline constexpr int CIF_unit = calc_state::cif_unit;  // every CIF is written here
inline constexpr int input_unit = 42;    // input CIFs and SHELXL files
inline constexpr int archive_output_unit = 62;  // the completed archive, archive_tabulon.cif
inline constexpr int report_html_unit = 46, report_txt_unit = 48, report_latex_unit = 49;

// ------------------------------------------------------------ module state

// CIF item values read from input CIFs, by tag in lower case; the first file
// that gives an item sets it. An item that no file gave reads "?".
inline std::map<std::string, std::string> CIF_item_texts;
// The operator lines of the archive's main CIF as written there, when they
// are the operators of its group, each once; empty otherwise.
inline std::vector<std::string> CIF_symop_line;
inline std::string CIF_esd_text = "?";
inline bool create_archive_mode = false, SHELX_input = false, structure_file_option = false;
inline bool CIF_output_on = false;
// Archive switches set from the command line (NO_HKL, INCLUDE_HKL, CIFDEP, NO_SQUEEZE).
inline bool CIFDEP = false, include_squeeze = true, archive_messages = true;
// The sample identifier written behind "data_".
inline std::string sample_ID = "job";
// The command line named ARCHIVE.CIF (completion of an existing archive).
inline bool archive_file_mode = false;

// An imported Bruker data set, as the P4P, SAINT and SADABS readers leave it.
struct Scan_Entry {
  float time_per_frame = 0.0f, frame_width = 0.0f;
  int frames = 0;
};
struct Bruker_Data_Set {
  std::string sample_name = "?", P4P_source, reduction_date, SAINT_version;
  std::array<float, 2> mosaic{};
  std::string P4P_file, HKL_file, RAW_file, ABS_file, absorption_program, absorption_version;
  std::string merge_point_group = "?";
  bool TWINABS_listing = false, direction_cosines_read = false, shutterless_mode = false;
  int corrected_reflections = 0;
  std::vector<Scan_Entry> scans;
};
inline Bruker_Data_Set Bruker_data_set;

// The header of the first frame file of a data set; "?" until read.
struct Frame_Header {
  std::string date = "?", temperature = "?", distance = "?", target = "?", voltage = "?", current = "?",
              detector = "?", program = "?";
};
inline Frame_Header frame_header;
// The cell volume and its standard deviation of the data collection (the
// CELL and CELLSD records of a P4P file), negative while none is known: the
// volume item gives them while they agree with the cell in use.
inline float measured_cell_volume = -1.0f, measured_cell_volume_esd = 0.0f;
// The face lines as the P4P file gave them (h k l distance), beside the
// faces of calc_state; empty for a face given otherwise.
inline std::array<std::string, 100> crystal_faces{};
// The cell-measurement temperature text of the frame file or of the
// import file, "?" until read.
inline std::string cell_measurement_temperature = "?";

// SQUEEZE result lines read from a SQUEEZE file (line 1 is its title).
inline std::vector<std::string> SQUEEZE_lines;
inline bool SQUEEZE_results_read = false;

// Options of the atom listings: coordinates also in angstrom (in_A), the
// principal-axes details of WRITE_ADP (DETAILS).
inline bool list_atoms_in_A = false, write_ADP_details = false;
// The content text of the chemistry, "?" when not set.
inline std::string chem_content = "?";
// The principal axes of a displacement tensor (values U11 U22 U33 U23 U13 U12
// as the calculations module reads them): the calculations module fills it when
// it registers its handlers, so that the atom listing needs no link to it.
inline void (*ADP_Principal_Axes)(std::array<float, 6> values, latx_math_3d::vec3<float>& eigen,
                                  std::string& message, bool print) = nullptr;

// The accented letters that CIF texts escape: the Latin-1 byte, the CIF code,
// the HTML entity and the numeric character reference. The 14 small letters
// come first, then their 14 capitals in the same order.
struct Accented_Character {
  char letter;
  std::string CIF_code, HTML_entity, numeric_reference;
};
inline std::array<Accented_Character, 28> accented_characters_table;
inline int nb_accented_characters = 0;

// --------------------------------------------------------------- helpers

// The value of an item read from the input CIFs, "?" when none gave it.
std::string CIF_item(std::string_view tag);
// The value without its quotes (a text field without its delimiters).
std::string CIF_plain(std::string_view tag);
// A value read from a CIF as an item line writes it: a text field or a
// quoted value as read, a bare one quoted when it is no single word.
std::string CIF_value_text(std::string_view value);
// A _chemical_formula_sum as this program writes it: each species as its
// symbol is written, apart from the others, with its count right after it, as
// short as it can be written; a count that an older file wrote apart
// ("Fe 6.10") is the species' count ("Fe6.1"). A formula whose species do not
// read is written as it is given.
std::string CIF_formula_sum(std::string_view formula);
// A word of a CIF line as it stands in the file: a quoted value keeps its quotes.
std::string as_written(const latx_cif_values::Cif_Word& w);
// A value as an item line can hold it: a single CIF value as given, a text
// of several words (or one that a bare value cannot be) in quotes, or, where
// no quote would close after the whole text, "\n" and the text for a text field.
std::string CIF_written_value(std::string_view value);
// One item line: the tag padded to n characters and the value (a text field
// read from an input CIF is written between ";" lines); any value is written
// as CIF_written_value gives it.
void write_CIF_item(std::string_view tag, std::size_t n, std::string_view value);
// Reads the single-valued items of a CIF into CIF_item_texts. An item that
// already has a value keeps it (the first file read wins), unless last_stands:
// then each item read replaces it, and of an item given twice the later stands.
bool read_CIF_items(std::string_view file, bool last_stands = false);
// A number with its standard deviation in the CIF convention: 0.1234(5).
std::string CIF_value_esd(double value, double esd);
// The wavelength of the data that the run gives, as the CIF files write it
// (the value of the WAVE line as typed while it stands), empty for none.
std::string run_wavelength_text();
// That wavelength as a number (the current one when no WAVE line stands):
// the thetas a CIF gives are computed with the wavelength it states.
float data_wavelength();
// The radiation type to write beside a wavelength: the text given when it
// names the anode line the wavelength lies on (within LOCK_wave_value), else
// that line ("CuK\a"), "?" for a wavelength of no anode line; an unknown
// type, or one beside an unknown wavelength, as given.
std::string radiation_type_beside(std::string_view type_text, std::string_view wavelength_text);
// Item k (1 to 28) of a diffractometer's CIF texts as one CIF value: a text of
// several words that is not quoted is quoted; a wavelength that the texts do
// not give is the calculator's own when it has one. Empty when there is no
// value, and the item is then left out.
std::string device_value(const std::array<std::string, 29>& texts, int k);
// Item k of a diffractometer's radiation (type 10, source 11, monochromator
// 12, probe 13), given as value, as the beam held has it: for X-rays the
// value, the type that of the anode line of the wavelength beside it; for
// neutrons or electrons the probe of that beam and "?" for the type, the
// X-ray source and the monochromator, which are not that beam's. Any other
// item is the value.
std::string beam_radiation_text(int k, std::string_view value, std::string_view wavelength_text);
// The wavelength a data-collection block of these device texts states; named
// when a REF keyword names the device.
std::string data_collection_wavelength(const std::array<std::string, 29>& texts, bool named);

// The characters beyond ASCII that a CIF file holds by their CIF codes, or
// by an ASCII transliteration where the conventions give none, in code point
// order, and the characters of the bytes 80 to 9F of Windows-1252 (0 where
// it has none) (calc_cifout_letter_codes.cpp).
struct CIF_Letter_Code {
  char32_t code_point;
  const char* text;
};
extern const std::span<const CIF_Letter_Code> CIF_letter_codes;
extern const std::span<const char32_t, 32> Windows_1252_high;
// The text as a CIF file holds it, in ASCII: each character beyond ASCII (in
// UTF-8, or a byte of Latin-1, or of Windows-1252 from 80 to 9F, where the
// text is no UTF-8) by its CIF code or its transliteration, and one of
// neither by "?".
std::string CIF_ascii_text(std::string_view text);
// The text as a report file holds it: in UTF-8 (the HTML report, whose head
// says so) or in Latin-1 (the text and LaTeX reports). A byte that begins no
// UTF-8 sequence is a character of Latin-1 (of Windows-1252 from 80 to 9F),
// so a CIF in either reads; in Latin-1 a character beyond it is "?".
std::string report_encoded_text(std::string_view text, bool utf8);
// The text cut or blank-padded to n characters, a character read as
// report_encoded_text reads it (a UTF-8 sequence, else one byte): the fixed
// columns of a report's tables count what the reader sees.
std::string fit_characters(std::string_view text, std::size_t n);
// A line of a report file, in the encoding of its report (report_encoded_text).
void write_report_line(int unit, std::string_view text);
// A CIF line to the unit, without its trailing blanks, in ASCII (CIF_ascii_text).
void write_line_to_unit(int unit, std::string_view text);
// Five banner lines around a centred title.
void write_CIF_banner(std::string_view title);
void write_CIF_box_line(std::string_view text);
void write_CIF_box_centred_line(std::string_view text);
// Accented letters of a text replaced by their CIF codes (UTF-8 and Latin-1),
// and every other character beyond ASCII as CIF_ascii_text writes it.
void verif_CIF_character(std::string& text);
// The cell parameter (1 to 6, 7 the volume) with its esd as one item line.
void write_CIF_cell_parameter(int index);
// The esd digits of the cell parameter ("?" when none is due), and its item
// line with and without them; with an esd, the value is rounded to the place
// of the esd's last digit.
void write_cell_parameter_esd(int index, std::string& esd_text, std::string& with_esd, std::string& without_esd);
// The cell volume and its standard deviation from the current cell.
void cell_volume(double& volume, double& esd);
// Whether the measured cell volume is that of the cell in use, of the volume
// given (within the measured deviation, or 0.005 A3, and its rounding).
bool measured_volume_holds(double volume);

// --------------------------------------------------------------- writers

// Appends the items of a block code to the CIF unit; an unknown code writes an empty line.
void write_CIF_file(std::string_view code);
// Opens "tabulon.cif" with its header for the keywords that follow (ACTA);
// true when it is open. A new file gets its data block data_tabulon, or,
// without data_block, the header alone for a block that its caller writes.
bool open_results_CIF(bool data_block = true);
// Ends the connection of "tabulon.cif" for a file that needs the CIF unit;
// open_results_CIF continues it afterwards.
void suspend_results_CIF();
// Completes "tabulon.cif" with the calculator's current data and closes it;
// false when it cannot be opened. A block already written is not repeated.
bool write_results_CIF();

// The current space group from a CIF: its H-M symbol, else Hall, else operators.
void get_space_group_from_CIF(std::string_view file);
// Embeds the .res and, when asked, the .hkl file of the main CIF.
void embed_SHELX_files(std::string_view main_cif, bool include_hkl);
// Copies the atom and geometry loops of the main CIF in fixed columns.
void copy_archive_loops(std::string_view main_cif, bool format80);
// Whether the numbers that an archive copies from the CIF (the cell, the
// experiment and refinement items, the dispersion corrections of the atom
// types, the atom and geometry loops) are finite numbers read whole, or
// unknown ("?", "."); each that is not is said with the file and line and
// counted as an input error.
bool archive_numbers_readable(const std::string& file);
// Whether the cell items the CIF gives make a cell: lengths above 0, angles
// between 0 and 180 degrees that close; the first that does not is said with
// the file, line and item and counted as an input error.
bool archive_cell_usable(const std::string& file);
// Builds the archive CIF from the input CIFs; the name written, empty on failure.
std::string create_archive_CIF(std::vector<std::string> inputs);

// The structural report of a CIF in the chosen forms; the files written.
// The long form of the report: Table 1 with its full set of rows.
inline bool long_report = false;
std::vector<std::string> create_report(std::string_view cif, bool html, bool txt, bool latex);

// The name of the data block of the report's input CIF.
inline std::string CIF_block_name;
enum class Report_Form { HTML, TXT, LATEX };

// The loops of one kind of a CIF: the item names (lower case) of all of
// them, and their rows of values, each value under its item's column ("?"
// where the row's loop has no such item or the row ends before it).
struct Cif_Loop {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  // The first row of each loop of the file that holds the name, and the data
  // block (1 for the first data_ line of the file, 0 before any) it stands in.
  std::vector<std::size_t> heads, blocks;
  // The column of an item name, -1 when no loop has it.
  int column(std::string_view name) const;
  // The data block of a row.
  std::size_t block_of_row(std::size_t row) const;
};
// The rows of every loop of the CIF lines that holds the item name, in any
// of its columns.
Cif_Loop scan_archive_loop(const std::vector<std::string>& lines, std::string_view name);
// The treatment of the hydrogen atoms that the first atom loop of the CIF
// lines shows: "mixed" when a hydrogen atom of it is not flagged as
// calculated (a loop without a calc-flag column counts so), else "constr";
// empty for lines without an atom loop.
std::string hydrogen_treatment_of_atoms(const std::vector<std::string>& lines);

// The Hermann-Mauguin symbol of a report line (with its italics and blanks
// of HTML or LaTeX) with its screw axes as subscripts (HTML and LaTeX) and
// its rotoinversions overlined (LaTeX), the axes read as a space-group
// symbol has them: a symbol without blanks (P4322, Fm-3m) as the one with them.
void space_group_subscripts(std::string& symbol, bool html, bool latex);
// The cell sentence of the report ("HTML" or "LATEX"): the free cell
// parameters of the crystal system, then the volume piece that the caller's
// text continues; nothing for another format.
std::vector<std::string> report_cell_parameters(std::string_view format);
// The formula the report's paragraphs and an archive's abstract name the
// compound by: the moiety formula of the CIF, else its sum formula, "?"
// without either. Table 1 shows the moiety as read.
std::string report_compound_formula();
// The fixed crystal-study paragraph of the benchtop diffractometer (code "X2S").
void report_crystal_study(int unit, Report_Form form, std::string_view code);
// A text for LaTeX: backslashes as \bs, the special characters escaped.
std::string latex_escape(std::string_view text);
// The program's web address without its scheme, to which the reports' links add "http://".
std::string web_address();
// Tables 2 and 3 (atoms, anisotropic displacement parameters) of the CIF lines.
void write_report_atom_tables(int unit, Report_Form form, const std::vector<std::string>& lines);
// Tables 4 to 7 (bonds, angles, torsions, hydrogen bonds) with their symmetry notes.
void write_report_geometry_tables(int unit, Report_Form form, const std::vector<std::string>& lines);
// The first structure picture found in the working folder, empty when none.
std::string report_picture(bool announce_missing);
void write_report_picture(int unit, Report_Form form, std::string_view picture);
// The LaTeX preamble with the logos; which logos were copied.
std::array<bool, 2> latex_preambule(int unit, std::string_view input_cif);
void latex_end(int unit);

// Fills the 14 records of the accented-character table.
void set_accented_characters_table();

// The blocks of the data set and of the reflection file (P4P, IMPORT,
// MATRIX_SAINT, DATA_LIMITS, HKL_DATA, SQUEEZE, the anisotropic loops); false
// for a code that is none of them.
bool write_CIF_data_block(std::string_view code);
// Opens import.cif on the CIF unit and writes its framed experiment record.
void write_import_CIF_header();
// Reads the header of the first frame file of the data set into frame_header.
void read_SFRM_header();
// Reads the first SQUEEZE result file found; writes its block when asked.
// Reads the SQUEEZE result file of the job and writes its block: the
// file-import module, which owns the reader, fills it when it registers its
// handlers.
inline void (*Squeeze_File_Reader)(std::string_view job) = nullptr;
// Reads an input CIF of the archive into the current structure and its
// experiment and refinement items into CIF_item_texts (an item already set is
// kept): the file-import module, which owns the readers, fills it when it
// registers its handlers.
inline void (*Input_CIF_Reader)(std::string_view file) = nullptr;
// Reads the structure alone (cell, group, atoms) of a CIF into the current one.
inline void (*Input_CIF_Structure_Reader)(std::string_view file) = nullptr;

// The absorption values that the ABSORPTION, TMIN, TMAX and F000 blocks write.
struct Absorption_Values {
  float absorption_mu = 0.0f;                             // cm-1, 0 while none is computed
  float transmission_min = 0.0f, transmission_max = 0.0f;  // expected, from the crystal size
  float F000 = 0.0f;
  float SADABS_ratio = -999.0f;                            // negative while none is known
  std::string mu_input_text = "?";                         // mm-1, as an input CIF or listing gave it
  std::string SADABS_transmission_line = "?", SADABS_ratio_line = "?";
};
// The current absorption values: the atomic-data module, which computes them,
// fills it when it registers its handlers; without it every value is unknown.
inline Absorption_Values (*Absorption_State)() = nullptr;
// Drops the absorption items (F(000), mu, the transmissions) that an earlier
// calculation left for the results file: a new calculation of the content
// leaves its own, or none.
void forget_absorption_items();
// Whether the diffractometer of the data, chosen by the settings' [DEVICE]
// section or by a REF keyword, is one whose absorption is corrected by
// SADABS (APEX, SMART X2S, D8 VENTURE Cu or Mo).
bool SADABS_diffractometer();
// The CIF output asked for by a keyword (ACTA): the results file then states
// the diffractometer that the settings name, unless a REF keyword names one.
inline bool settings_diffractometer_asked = false;
// Takes a linear absorption coefficient (cm-1) read from a CIF as the current
// one and reports it with its expected transmissions (the archive builder);
// filled by the atomic-data module beside Absorption_State.
inline void (*Absorption_Report)(float mu) = nullptr;

// ------------------------------------------------- deposition and programs

// The author block (data_global) of a deposition CIF on the unit.
void write_CIF_author(int unit);
// A postal address as a CIF text field, one comma-separated part a line.
void write_CIF_address(int unit, std::string_view text);
// The publication text sections, pre-filled with the refinement sentences:
// the compound named as report_compound_formula names it, the sentences of
// the hydrogen atoms that the treatment of CIF_item_texts gives, and those of
// SQUEEZE when its results were read.
void write_CIF_text(int unit, bool squeeze_read = false);
// Whether the text is one of the laboratory's team codes.
bool is_team_code(std::string_view text);
// The CIF of the current structure for PyMOL, beside the structure file read
// as the kind given ("cif", "ins", "pcr", "cel"), named by
// calc_shell::pymol_CIF_name; the name written.
std::string write_CIF_PYMOL_file(std::string_view file_name, std::string_view extension);
// The sample identifier from the first "data_" line of the CIF open on the unit.
void get_sample_ID(int unit);
// struct.cif for the structure-solution programs (keyword CREATE_SOLVE).
void create_struct_CIF_for_solve();

// ---------------------------------------------------------------- listings

// The data-collection references of a device code ("KCCD", "APEX", "D8V_CU",
// "EVAL", "SADABS", ...): to tabulon.cif while CIF output is on, else the screen.
void write_ref(std::string_view code);
void write_wave_features();
void write_beam_features();
void write_device_features();
void write_xrays_wavelength();
// The list of the current atoms with their site multiplicities (LST_ATOMS),
// or, with adp, the displacement tensors of its anisotropic atoms with their
// principal axes (WRITE_ADP): said, and refused, when none is anisotropic.
void write_atoms_list(bool adp = false);
// The formula units, modulation vector, supercell and current space group.
void write_Zunit_features();
void write_QVEC();
void write_SUPERCELL();
void write_current_space_group(std::string_view symbol);
// The chemical features of the CHEM keyword (WRITE_CHEM).
void write_molecular_features();
// The library's listing of the cell in the current Cartesian frame (WRITE_CELL CART).
void write_cell_listing();
// Cartesian coordinates of the atoms, and the SHAPE input with CONN SHAPE.
void write_atoms_list_cart();
// Every atom of the supercell of the SUPERCELL multipliers.
void Generate_atoms_in_SUPERCELL();
// The version block of the VER keyword.
void write_version_info();

// Registers the handlers of this module with the shell.
void register_cifout_handlers();

// ------------------------------------------------------ report additions

// A formula with its counts and charges as subscripts: mode "HTML", "LATEX"
// (running LaTeX text in math mode), "LATEX_alltt" or "CIF".
std::string transf_moiety_string(std::string_view mode, std::string_view formula);
// The input CIF carried the WinGX marker line; it carried SQUEEZE results.
inline bool WinGX_CIF = false, SQUEEZE_in_CIF = false;
// The report that REPORT or CREATE_REPORT asked for: the CIF and the form
// that the keyword parser stored (HTML unless the line named TXT or LATEX,
// the long table with LONG, EXT, TXT or LATEX); the files written.
std::vector<std::string> create_structural_report();

}  // namespace calc_cifout

#endif
