// The command shell of the calculator tabulon: the main program, batch and
// interactive modes, the dispatcher, the two keyword parsers, the .cfl reader,
// the input decoders and the screen, log and text utilities.
#ifndef CALC_SHELL_H
#define CALC_SHELL_H

#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc_state.h"
#include "latx_structure_files.h"
#include "runtime_units.h"

namespace calc_shell {

// ------------------------------------------------ screen, log and keyboard

// One line to the screen and to the log channel, both as two blanks and the line.
void write_screen_and_log(std::string_view text);
// The outputs of a run from the command line are held while they are
// written: each under a hidden name beside its place, renamed into place
// when its writer has closed it whole (close_output, commit_output), before
// the file is said to be created, so that a later line of the run reads it
// and a run stopped on its way (or killed) leaves no half-written file in
// place of a good one. A file written in parts over the run (the results
// CIF) is put in place when it is completed, or at the end of the run.
// Outside such a run outputs are written in place.
void hold_run_outputs();
// The name to write an output under: its held name while outputs are held,
// else the name itself.
std::string output_path(const std::string& name);
// The name to read back an output of the run under: its held name while it
// is held, else the name itself.
std::string written_output_path(const std::string& name);
// Puts a held output in place at once, for a program that is started on it.
void deliver_output(const std::string& name);
// Drops the held outputs whose units are still open, which a run stopping in
// failure has not finished: the files they replace keep their contents.
void abandon_unfinished_outputs();
// Ends the holding: the held outputs left renamed into place; false when
// one could not be put in place.
bool release_run_outputs();
// Writes the text gathered for an output file as its whole contents and
// puts it in place, so that a file that could not be written whole is not
// left in place (one it replaces keeps its contents); false, said on the
// screen and counted as an input error, when it could not be written.
bool commit_output(const std::string& name, const std::ostringstream& text);
// Says on the screen and in the log that an output file cannot be written,
// with the system's reason, and counts an input error: the run fails.
void report_unwritable_output(std::string_view name, std::string_view why);
// Opens the unit on an output (under output_path); false, said by
// report_unwritable_output, when it cannot be opened.
bool open_output(int unit, const std::string& name, const runtime_units::open_options& options);
// Closes the unit of an output, committing it and putting it in place;
// false, said by report_unwritable_output, when what was written cannot be
// kept (the file in its place keeps what it held).
bool close_output(int unit, std::string_view name);
// A line read from the keyboard, repeated until it is not blank; its trimmed length.
// At the end of the keyboard input the program ends in failure, said once.
// A request that is not carried out (what it needs is not known, a value or
// a file it names cannot be taken): its message said between empty lines,
// and the run's failure counted, as every refusal is (a session typed at the
// prompt goes on, and ends well).
void refuse_request(std::string_view message);
// The failure of a request not carried out, whose message its routine says in
// a layout of its own.
void count_refused_request();
int read_keyboard_line(std::string& text);
// The pause: one line read from the keyboard and discarded, an empty one included.
void wait_for_enter();
// The answer to a question, read as read_keyboard_line reads it; false, said
// and counted as an input error, when the input ends before it is given
// (the caller then stops the run in failure).
bool read_answer_line(std::string& text);
// The end of the input where a question waited for its answer: said, and
// counted as an input error.
void say_input_ended();
// The next line typed that is not blank; false, and nothing said, at the end
// of the input (for a question whose answer has a default).
bool read_typed_line(std::string& text);
// The number of fields of an argument text (a leading quoted text counts as one).
void count_fields(std::string_view text, int& count);
// Reports a failed allocation and ends the program.
[[noreturn]] void write_alloc_error(std::string_view name);
// Says where the results are and ends the program.
[[noreturn]] void write_end_messages_and_stop();
// The status of a normal stop: success in a keyboard session, which its user
// ends (the refused lines of it were said as they came), else failure when
// input was refused or a calculation was not available.
int normal_stop_status();
// Ends the program with the exit status; open units are closed.
[[noreturn]] void stop_program(int status = 0);
// Whether this is a pattern run started from the command line that keeps no
// listing (PAT without the settings' create_pat_prf_out): the structure
// reader and the reflection generation then write nothing.
bool pattern_run_silent();
// Opens the log channel on tabulon.log, replacing or appending; stops on failure.
void open_log(bool append);

// ------------------------------------------------------------- utilities

std::string remove_substring(std::string_view text, std::string_view sub);
std::string clear_if_contains(std::string_view text, std::string_view sub);
std::string replace_string(std::string_view text, std::string_view old_text, std::string_view new_text);
std::string replace_char_by_string(std::string_view text, std::string_view search, std::string_view replacement);
// As replace_char_by_string, always with the character of code 0 as its marker.
std::string replace_char_by_string_marker(std::string_view text, std::string_view search, std::string_view replacement);
std::string remove_quotes(std::string_view text);
// The group of a symbol into the record: Set_SpaceGroup, except that the
// group the calculator holds from a file's operators outside the table (whose
// name, "Unknown", builds no group) stays for its own name.
void set_group_of_symbol(std::string_view symbol, latx_crystallographic_symmetry::Space_Group_Type& group);
// The name the listings give the current group: its symbol, else the Hall
// symbol that a CIF gave it (given_hall_symbol) while it is that group.
std::string listed_group_name();
// The labels atoms are held under (8 characters), one to each atom: a label
// of at most the 8 characters the calculator keeps stays as it is, but for
// one that an atom before it has (the second Ni is Ni_2); a longer one is
// cut and kept apart from the others (latx_structure_files::Labels_Apart),
// each rename said on the screen.
std::vector<std::string> held_labels(const std::vector<std::string>& labels);
// The label held for atom, added after atoms 1 .. atom - 1.
std::string held_label(std::string_view label, int atom);
// Whether a name typed by the user names the atom: its label as held, or
// the label as its input gave it (letter case ignored).
bool atom_goes_by(const calc_state::Atom_Entry& atom, std::string_view name);
// A value laid out in a CIF loop column of the width: whole (quoted when it
// holds a blank or would read as something else, "?" when empty), padded to
// the width, with one blank after it when it fills the width, so that a long
// value never runs into the next one nor loses its end.
std::string cif_column(std::string_view value, std::size_t width);
// A real in the fixed form Fw.d, or, when it is too wide for w columns, in
// the fewest columns past w that hold it with its d decimals and a blank
// before it: never the asterisks of a field too narrow.
std::string fixed_field(double value, int w, int d);
bool is_yes_answer(std::string_view text);
bool is_no_answer(std::string_view text);
bool is_multiple(int n, int m);
float sign_of(float x);
void init_alphabet_tables(char c, bool& alpha, bool& numeric);
// Whether the file exists; a missing file is reported in mode "out". A name
// that exists only in another letter case is replaced by the existing one.
void check_file_exist(std::string& name, bool& exists, std::string_view mode);
// The framed line that says a file does not exist, for a file that the run can
// do without (no input error is counted).
void report_missing_file(std::string_view name);
void get_job_from_folder_name(std::string_view path, std::string& job);
// The current folder, "?" when it cannot be had.
void get_current_folder(std::string& folder);
// The structure name and folder kept in the settings file of the WinGX suite
// (wingx.ini in the folder named by WINGXDIR); "?" for both when unknown.
void get_WinGX_structure_name(std::string& name, std::string& folder);
float sign_of_integer(int n);
// Position of the first "." in the file's own name (after its last folder
// separator), npos when there is none: the extension, and the kind of file
// it tells, never comes from a folder such as "./" or "../data/".
std::size_t name_dot(std::string_view path);
// The kind of a file: the text after the last "." of its own name, in lower
// case (r109.v2.cfl is a .cfl file); empty when the name has no ".".
std::string file_kind(std::string_view path);
// The CIF for PyMOL of a structure file, beside it, one name whichever way
// it is asked for: a CIF x.cif gives x_pml.cif (its extension kept, in the
// case typed), another file x.ext, or a CIF of another extension, gives
// x_ext_pml.CIF (X.RES gives X_RES_pml.CIF); the stem ends at the last "."
// of the file's name.
std::string pymol_CIF_name(std::string_view structure_file, bool read_as_cif);
void split_folder_path(std::string_view path, std::string& folder_a, std::string& folder_b);
// The framed line that a keyword's value cannot be read, counted as an input
// error, headed as the error of a file's line or of a typed line; then, for
// a line of a file, the file, the line number and, when given, the field and
// the value that could not be read, and why (by default: it is no decimal
// number in the range of a real), or why alone for a field with no value;
// for a typed line, the value and why alone.
// Why a wavelength or a crystal dimension that is not above 0 is refused:
// thetas, energies and transmissions have no value for it.
inline constexpr const char* not_a_wavelength = "is not a wavelength above 0";
inline constexpr const char* not_a_dimension = "is not a crystal dimension above 0 (mm)";
void write_read_error_line(std::string_view text, std::string_view field = "", std::string_view value = "",
                           std::string_view why = "");
// Says that the log channel cannot be opened on the file (tabulon.log, or a
// document written through it), and why, and ends the program in failure.
[[noreturn]] void stop_on_log_open_error(std::string_view file = "tabulon.log", std::string_view why = "");

// ----------------------------------------------- parser checks and helpers

void warn_keyword_arguments(std::string_view count, std::string_view name);
void read_labels_and_value(const std::string& w1, const std::string& w2, const std::string& w3, float& value,
                           std::string& label_1, std::string& label_2, bool& ok);
void take_option_argument(std::string_view option, int& nb, bool& found);
// The nine elements of a matrix from a text of numbers and fractions; false,
// with the read error written and the matrix unchanged, when one cannot be read.
bool read_matrix_text(std::string_view text, calc_state::mat3<float>& m);
// True when every element of the matrix is a number of magnitude at most
// max_matrix_element; otherwise the element is reported as an input error.
bool matrix_elements_usable(const calc_state::mat3<float>& m = calc_state::current_matrix);
inline constexpr float max_matrix_element = 1000.0f;
// The B (A2) from which the readers of structures say that an atom's B is
// unusually large; they take it all the same. The suite's one rule.
inline constexpr float large_biso = latx_structure_files::Large_Biso;
void set_crystal_system(std::string_view word);
bool expand_label_range(int& generated);
void make_format_text(std::string& text);
// The first n words of the text (at most 20, each cut at 64 characters) into
// the word table, the parser's arg_string unless another is named.
void split_argument_words(std::string_view text, int n,
                          latx::barray1<std::string>& words = calc_state::arg_string);
// A command line as it was typed: typed_line when the text is its upper-case
// copy (the line the parsers work on), else the text itself.
std::string typed_case(std::string_view text);
// The kind of cell file a name's extension (its last one) names, or -1:
// .P4P, .M50, .CIF or .CIF_OD, .INS or .RES, .X, .RMAT, .RED, compared in upper case.
int cell_file_kind(std::string_view name);

// ---------------------------------------------------------------- decoders

// The lock of the current wavelength to an anode line: within LOCK_wave_value
// of an anode's K-alpha1 line, the wavelength becomes that line and the anode
// the beam's; says it on the screen.
void INCIDENT_BEAM();
// The same lock, which returns what it says ("" when the wavelength was the
// line itself or no anode line is that close).
std::string lock_wavelength();
// A wavelength given as a number, by a WAVE line, by the wavelength of a CELL
// line or by the settings' [DEVICE] wave, one way for all: the wavelength
// known and given so (the CIF results give it as given), then, for an X-ray
// beam, locked to an anode line. Returns what the lock did, for the caller to say.
std::string take_wavelength(float wavelength);
// The current wavelength of an anode code (XCU or X_CU, exact, trailing
// blanks apart): its K-alpha1 line, the anode marked as the beam's and the
// wavelength known; any other text leaves the wavelength, unknown, and no
// anode marked.
void set_anode_wavelength(const std::string& text);
// The beam that a word names, read as BEAM reads its argument (in upper
// case): X... X-rays (XRAYS, an anode code XCU or X_MO), NEUT... neutrons,
// ELEC... electrons; false, beam untouched, for any other word.
bool beam_of_word(std::string_view word, calc_state::Beam_Record& beam);
void GET_ATOM_COORD(std::string text);
// The three components of a vector into q; false, with the read error
// written and q unchanged, when one is neither a fraction nor a number.
bool GET_QVEC_COORD(std::string text, calc_state::vec3<float>& q);
// The elements and counts of a formula per formula unit into the current
// formula, its cell content Z times them; a formula that does not read is
// said and leaves the content before it. nb_words becomes the number of
// elements.
void DECODE_CHEM_STRING(std::string& text, int& nb_words);
// The elements and counts of a formula as typed, each word read alone: a
// word of one symbol written in one case with its count (PB, CL2, fe2), else
// symbols run together, each an upper-case letter and the lower-case ones
// after it with its count, groups in parentheses with their multiplier and
// hydrate parts after "*", a middle dot or a point that no digit follows,
// with their multiplier (CuSO4*5H2O); an element met again in a word adds
// its count. A count written apart after its symbol joins it. A reading
// that the typed case leaves open is noted; false, said and counted, for a
// formula that does not read.
bool read_formula_words(const std::string& typed, std::vector<std::pair<std::string, float>>& species);
void build_formula_string();
void CHECK_MATRICE(const calc_state::mat3<float>& M);
// Element (i, column of the letter A, B or C) of M: the signed coefficient of
// that letter in the axis text (-C gives -1, 2A gives 2), 0 when it is absent.
void decode_abc_coefficient(std::string_view axis_text, int i, char letter, calc_state::mat3<float>& M);
// Whether a text is a decimal number written whole: a sign, digits with at
// most one point (one digit at least) and an exponent after E; never a
// hexadecimal number, an infinity or a NaN.
bool decimal_number(std::string_view text);
// A number read from a word in free format; false when the word is not one
// (or lies beyond the range of a real). In double precision it keeps the
// digits typed.
bool read_real(std::string_view word, float& value);
bool read_real(std::string_view word, double& value);
bool read_int(std::string_view word, int& value);
// A count of atoms, per formula unit (CHEM) or in the cell (CONT, UNIT), read
// from a word: a number from 0 to 99999.99. Anything else is refused naming
// the keyword, field and value (`shown`, the word as typed, when not empty).
bool read_count_of_atoms(std::string_view keyword, std::string_view field, std::string_view word, float& count,
                         std::string_view of_what, std::string_view shown = "");

// --------------------------------------------------------- keyword parsers

void read_input_file_KEYWORDS();
// The command keywords of the lines given (blank and comment lines passed over).
// Lines of a file are numbered from 1 in the messages on their values.
void read_keyword_lines(const std::vector<std::string>& lines, std::string_view file = "");
void identification_keywords(std::string_view line);
// Every keyword word that identification_keywords knows, group by group.
std::vector<std::string> command_keyword_aliases();
// The structure keywords of the .cfl parser: each group the names of one
// keyword, the first naming it.
const std::vector<std::vector<std::string>>& structure_keyword_groups();
// Whether identification_keywords knows the word as a keyword, whole.
bool is_keyword_alias(std::string_view word);
// After both parsers took a line: true, and the line counted, when one of
// them knew its keyword; otherwise the unknown keyword is reported.
bool report_unknown_keyword();
// Says that a keyword which this program does not read is one that other
// programs of the suite read in their CFL files, and that its line is passed
// over; false, with nothing said, for a word that none of them reads.
bool pass_over_suite_keyword(const std::string& keyword);
// Says of a keyword that a keyword file read whole has no step for it, and
// where its line is run: a request of the run that is not carried out.
void not_read_whole(const std::string& what);
// Begins the reading of a keyword file read whole: none of its lines has
// named a structure file yet.
void begin_keyword_file_read_whole();
// Whether a line of a file, as read, belongs to a block of lines that another
// program of the suite reads in its CFL files (the magnetic structure of
// tridraw, a molecule of Bodyfix, the given irreps or a sublattice of
// Modevec): the line that opens the block, said when say is set, and each
// line after it to the block's end are passed over.
bool passed_over_in_suite_block(std::string_view line, bool say);
// The end of the file: a block still open is said when say is set, and closed.
void end_suite_block(bool say);
void READ_CFL_INPUT_FILE(int unit);
// The SYMM lines read since the last other line, with no space group given,
// made the group when they are a whole one (the end of a run of SYMM lines).
void settle_symm_lines();
// The chemical occupancies of the atoms read so far from the site occupation
// factors of the file being read, taken on the scale of its fullest site
// (for the calculator's own files only when it is full within the noise of
// a refinement: the sites full within the precision of their factors full);
// forget_site_factor_atoms ends the file's set of them and its convention.
void settle_site_factor_atoms();
void forget_site_factor_atoms();
// The requests of a keyword file read whole that need what a structure file of
// its READ_CIF or READ_INS lines gives (a cell, a group, atoms, Z, the
// wavelength, the formula): each is kept, once that file is read, when the
// need is met, and refused with its message when it is not.
void settle_deferred_requests();
// The comment lines that the programs of the suite write in the CFL files
// they make: the mark at the head of the files of the calculator and of the
// library's writer (Radiog, Thermex, gnexdist, lumeo-2006), and the line
// before the atoms of the files of the refinement's distance step and mode
// export, of gnexdist's jobs and of the files Difsim saves. In a file that
// holds one of them the occupancy of an ATOM line is the site occupation
// factor (the chemical occupancy times m/M, the site over the general
// multiplicity, as a control file gives it) that every CFL reader of the
// suite takes; the calculator's own job files, without them, give the
// chemical occupancy.
// The calculator writes the factors of its chemical occupancies as they are
// (a half-occupied site is half full); the others, as control files, give
// them on the scale of a fullest site that is full.
inline constexpr std::string_view cfl_generated_mark = "!  Automatically generated CFL file";
inline constexpr std::string_view cfl_calculator_mark = "!  Automatically generated CFL file (tabulon)";
inline constexpr std::string_view cfl_atom_strings_mark = "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ";
inline constexpr std::string_view cfl_occupancy_note =
    "!  Automatically generated CFL file (tabulon): Occ is the site occupation factor, m/M for a full site";
// Set by the readers of a keyword file from a mark on: the occupancies of
// its ATOM lines are site occupation factors, and on the scale of the
// fullest site (every mark but the calculator's own).
inline bool cfl_occupancy_is_site_factor = false;
inline bool cfl_occupancy_fullest_site_full = false;
// Takes the convention that a line of a CFL file marks, when it is one of those marks.
inline void take_cfl_occupancy_mark(std::string_view line) {
  if (!line.starts_with(cfl_generated_mark) && !line.starts_with(cfl_atom_strings_mark)) return;
  cfl_occupancy_is_site_factor = true;
  cfl_occupancy_fullest_site_full = !line.starts_with(cfl_calculator_mark);
}
void IDENTIFICATION_CFL_KEYWORDS(std::string_view line);
// The name of a keyword flag, checked when the program is compiled: a name
// written in the code that is no keyword flag does not compile.
struct Keyword_Flag {
  std::string_view name;
  consteval Keyword_Flag(const char* k) : name(k) {
    if (!calc_state::is_keyword_flag(name)) throw "not a keyword flag of calc_state::keyword_flag_names";
  }
};
// The flag of keyword group K (its first alias).
bool& flag(Keyword_Flag k);
// The flag of a name made while the program runs (a listing and its plot
// request); a name that is no keyword flag stops the program, as a fault of
// the program.
bool& flag_named(std::string_view k);
// The operator list holds operators that a space group installed (SPGR, a
// structure file), not only those of SYMM lines.
inline bool group_operators_listed() { return flag("SPGR") && calc_state::nb_group_symm_op > 0; }

// ---------------------------------------------------- modes and dispatcher

void read_keywords_from_file(std::string name);
// A CIF named archive.cif (alone or at the end of a path) asks for the CIF
// output; with it asked for, the archive and results files are opened.
void check_CIF_input_file(std::string_view name);
// The single .p4p file of the current folder; empty when it holds none or several.
std::string get_P4P_file_name();
// The keyword names of a help request as a free-format read takes them: a
// slash ends the read, so the name before it is the last one, but for a
// keyword whose name holds a slash (SINTHETA/WAVE), which is read whole.
std::vector<std::string> help_names(const std::vector<std::string>& words);
void run_keywords();
// One step of the fixed order of a batch run: whether it runs, from the
// keyword flags and requests as they stand (run_keywords asks when it reaches
// the step, after the steps before it), and the name of its handler (the
// shell's own "keys_on_line", "system_command" and "pause", or one that a
// module registered).
struct Run_Step {
  bool run;
  std::string_view handler;
};
std::vector<Run_Step> run_order_steps();
void keys_on_line();
// The keyword list of keys_on_line and where it is kept, then the end of the
// program.
[[noreturn]] void write_keys_file_and_stop();
void interactive_mode(std::string_view source);
void run_keyword_interactive(std::string_view keyword_word);
// The main program; returns the exit status.
int tabulon_main();

// ------------------------------------- services of the later subsystems

// Start values of the whole state, and the keyword-name table.
void init_global_defaults();
void write_program_header();
void open_debug_file();
void write_debug_trace(int level, std::string_view text);
// A handler of the calculator that is not available yet: says so plainly.
void not_available(std::string_view routine);

// The calculations are registered by the modules that build them, under the
// handler names the dispatchers use; run_handler runs the registered one or
// says plainly that it is not available yet.
using Calc_Handler = void (*)();
void register_handler(std::string_view name, Calc_Handler handler);
bool handler_registered(std::string_view name);
// The names of every handler registered, in alphabetical order.
std::vector<std::string> registered_handler_names();
// The handler registered under the name, nullptr when none is: a module may
// run it inside a handler of its own.
Calc_Handler registered_handler(std::string_view name);
void run_handler(std::string_view name);
// Runs the registered handler of that name, if any; whether one ran.
bool run_if_registered(std::string_view name);

}  // namespace calc_shell

#endif
