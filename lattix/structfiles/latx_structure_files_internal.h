// Helpers shared by the sources of the structure-file module: safe columns of
// fixed-width lines, the module's error setter, the phase-start table, the
// output units of the file writers and the fixed blocks of the CIF template.
#ifndef LATX_STRUCTURE_FILES_INTERNAL_H
#define LATX_STRUCTURE_FILES_INTERNAL_H

#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_cif_values.h"
#include "latx_structure_files.h"

namespace latx_structure_files::detail {

using latx_crystallographic_symmetry::Sym_Oper_Type;

// Most phases (or data blocks) a file may address, and the size of the start table.
inline constexpr int max_phases = 20;
inline constexpr int phase_table_size = 21;

// Most operator texts a reader collects.
inline constexpr int max_operators = 192;

// 8 pi^2 in single precision, as the readers use it.
inline constexpr float eight_pi2 = 78.95683f;

// The largest magnitude of a fractional coordinate the readers take: within
// a thousand cells of the origin a 32-bit real still places a position in
// its cell to 1e-4, as the symmetry routines need it.
inline constexpr float max_coordinate = 1000.0f;
// A coordinate the readers take: finite and no larger than max_coordinate.
inline bool coordinate_taken(float x) { return std::abs(x) <= max_coordinate; }

// Columns from..to (counted from 1) of a line, cut where the line ends, blank-padded to to - from + 1.
std::string columns(std::string_view line, int from, int to);
// Columns from to the end of the line.
std::string columns_from(std::string_view line, int from);
// A blank text of width n.
inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// The last line number a window may reach: the smaller of last and the number of lines.
int window_end(std::span<const std::string> lines, int last);
// A count read as a real, truncated; 0 for a value that no int holds.
int count_of(float value);

// Raises err_strfiles with the message, blank-padded or cut to 150 characters.
void set_error(std::string_view message);
// As set_error, for readers that report success: returns false.
bool failure(std::string_view message);

// The line of each atom of the structure the last reader read, in the order
// of its atom list, 0 where not known; the readers of atom lines fill it.
inline std::vector<int> atom_lines;
// The note of cfl_occupancy_notes for the completed atoms of a structure
// file whose occupancies, of the form the file gives, carry a factor other
// than 1, and cfl_occupancy_refusal, with the atom's line of atom_lines,
// when an occupancy is negative.
void check_occupancies(const Space_Group_Type& spg, const Atom_List_Type& atoms, Occupancy_Form form);

// A label of at most width characters made from stem that taken (labels in
// capitals) does not hold: the first width characters of stem, else its
// first width - 1, width - 2, ... followed by the first number that gives a
// free label. The label is added to taken.
std::string free_label(std::string_view stem, int width, std::set<std::string>& taken);

// The text of a space-group item as Set_SpaceGroup is to read it: the spaced
// table form of a Hermann-Mauguin symbol, else the text itself (a Hall
// symbol, a number), trimmed.
std::string group_text(std::string_view text);
// Builds the group of the symbol (read in the build mode of Set_SpaceGroup
// when given: "HAL" for a Hall symbol); false, with the error state naming
// the symbol, when Set_SpaceGroup fails or gives no operators.
bool build_group(std::string_view symbol, Space_Group_Type& spg, std::optional<std::string_view> mode = std::nullopt);
// The fraction k/d (d from 1 to 1000) that a translation read from a text
// stands for: the nearest one of a denominator of 24 or one dividing it,
// within the tolerance that tells operators apart, else the one of the
// smallest denominator that the value writes exactly (a fifth, a fortieth);
// false when none does.
bool translation_fraction(float t, int& k, int& d);
// Empty when every translation of the group (its operators of no rotation)
// is a whole number of twelfths of the cell, as the translations of a crystal
// lattice are in a cell of it; else the refusal, naming the operator of texts
// (the operators the file gives) that, repeated, translates by a finer
// fraction (x+1/5 along z: 1/5; -x,-y,z+1/5 twice: 2/5), or the translation
// when only products of several give it.
std::string lattice_translation_fault(std::span<const Sym_Oper_Type> group, std::span<const std::string> texts);
// The same for the operators of a group built.
std::string lattice_translation_fault(const Space_Group_Type& spg, std::span<const std::string> texts);

// ------------------------------------------------------------------ CIF values

// The CIF values of a line, as the library's CIF module reads them.
using latx_cif_values::Cif_Number;
using latx_cif_values::Cif_Word;
using latx_cif_values::cif_number;
using latx_cif_values::cif_words;

// True for a line that ends the rows of a loop: blank, or beginning with "_",
// "loop_", "data_" or "save_".
bool cif_loop_end(std::string_view line);

// The line that opens a text field (a line beginning with ";") left open at
// the end of lines first..last; 0 when every text field is closed.
int open_text_field(std::span<const std::string> lines, int first, int last);

// For each of lines 1..last (entry i - 1 for line i): it belongs to a text
// field, from the line beginning with ";" that opens it to the one that
// closes it. A text field is one value: none of its lines opens a block,
// holds an item or starts a loop. A ";" line left open to the last line opens
// none.
std::vector<bool> cif_text_field_lines(std::span<const std::string> lines, int last);
// The lines with each tab outside the text fields turned into a blank: a tab
// is white space in CIF, as a blank is, wherever the readers split words.
std::vector<std::string> cif_blanks_for_tabs(std::span<const std::string> lines);

// The line holds the item name as a word outside quotes, letter case
// ignored; a comment line (its first non-blank character "#", or "!") holds none.
bool cif_line_holds(std::string_view line, std::string_view item);

// The first line of first..last outside the text fields that holds the item
// name as cif_line_holds finds it; 0 when none. rest takes the text after the
// name, left-adjusted (blank when none).
int find_cif_item(std::span<const std::string> lines, int first, int last, std::string_view item,
                  std::string& rest);

// One value or name of the lines of a CIF: a word, a quoted value or a text
// field (its lines joined by line ends, the delimiters left out).
struct Cif_Token {
  std::string text;
  bool quoted = false;  // a quoted value or a text field
  int line = 0;         // its line (for a text field, the line that opens it)
};
// The tokens of lines first..last, comments (from a "#" that begins a word,
// and lines beginning with "!") left out.
std::vector<Cif_Token> cif_tokens(std::span<const std::string> lines, int first, int last);

// The value of an item of lines first..last as CIF writes it: the value after
// its name, on the same line or a later one, quoted, unquoted or a text
// field; in a loop, the item's value in the first row.
struct Cif_Item {
  int line = 0;            // the line of the item name; 0 when the name is not found
  bool has_value = false;  // a value follows the name (none when the next word is a name)
  Cif_Token value;
  bool in_loop = false;
  bool run_on = false;  // another value follows on the value's line: blanks of a value written without quotes
};
Cif_Item cif_item(std::span<const std::string> lines, int first, int last, std::string_view item);

// Entries 1..21 of the starts of the blocks that begin with a line whose
// first six characters, lower-cased, are "phase_" (entry 1 is line 1 when
// there is none); entries not filled hold nlines.
std::array<int, phase_table_size + 1> phase_starts(std::span<const std::string> lines, int nlines);
// True (and no error) when phase is 1..20; otherwise the error state is set.
bool valid_phase(int phase);

// ------------------------------------------------------------ control files

// The numbers of a text (at most 30), as getnum reads them.
struct Pcr_Numbers {
  std::array<float, 30> reals{};
  std::array<int, 30> ints{};
  int count = 0;
};
Pcr_Numbers pcr_numbers(std::string_view text);
// Number i (from 0) of the numbers read, rounded to a whole number; 0 past the last.
int pcr_whole(const Pcr_Numbers& v, int i);
// The numbers of the first count words of a line of a control file (the
// fields the refinement reads of it, the words after them passed over), its
// note after a "#" left out; false when one of them is no finite number.
bool pcr_fields(std::string_view line, int count, Pcr_Numbers& v);
// The line with leading blanks removed, in 132 characters.
std::string work_line(std::string_view line);
// The text before a "#" that is not its first character.
std::string without_comment(const std::string& text);

// The grammars of the atom lines, chosen by the phase's Jbt: nuclear atoms
// (0, 2, 6), atoms of rigid groups (4), magnetic atoms (1, 5 and any other
// value), nuclear and magnetic atoms of a mixed phase (10) and magnetic atoms
// with sets of dependent parameters (15), of either sign.
enum class Pcr_Atom_Grammar { nuclear, rigid, magnetic, mixed, dependent };
Pcr_Atom_Grammar pcr_atom_grammar(int jbt);
// The position of x among the numbers after label and type: the magnetic
// grammars give the integers Mag and Vek before it.
int pcr_first_coordinate(Pcr_Atom_Grammar g);

// One atom of a phase's atom table as its lines give it.
struct Pcr_Atom_Lines {
  int line = 0;   // its atom line
  int betas = 0;  // the line of its anisotropic betas; 0 when it has none
  bool magnetic = false;
  std::string label, typ;
  Pcr_Numbers values;  // the numbers after the label and the type
};

// The lines of one phase of a control file as the refinement's reader takes them.
struct Pcr_Phase_Lines {
  int name = 0;                     // the line of its name
  int nat = 0, jbt = 0, isy = 0;    // its number of atoms, kind and form of symmetry lines
  int symbol = 0;                   // its symbol line
  int symmetry_head = 0;            // Isy not 0: the line "Nsym Cen Laue ..." of its operators
  std::vector<int> operator_lines;  // the line of each operator
  int group_last = 0;               // Isy 2, Jbt 10: the last line of its magnetic group
  std::vector<Pcr_Atom_Lines> atoms;
  int cell = 0;                     // its cell line in the first pattern it contributes to; 0 when none
  int last = 0;                     // its last line (0 when its lines were not all taken)
};

// The phases of a control file, taken one after the other from its first
// line as the refinement reads it.
struct Pcr_Lines {
  int phase_count = 0;                  // the job's number of phases; 0 when its lines do not give it
  std::vector<Pcr_Phase_Lines> phases;  // phases 1.. as far as they were taken
  std::string fault;                    // why the lines end or do not read before the phase asked for
};
// Takes the lines up to phase `phase` (or the last one), that phase up to
// its cell line (all of it when it contributes to no pattern).
Pcr_Lines pcr_lines(std::span<const std::string> lines, int nlines, int phase);

// The unit a file writer opens its file on: the unit that already holds the
// file (closed first), else unit 61; the file is opened "unknown" for writing
// from its start. Returns -1, with the error raised (the file and the
// system's reason), when the file cannot be opened.
int open_writer_unit(std::string_view file_name);
// Closes a writer's unit; false, with the error raised, when the file could
// not be written.
bool close_writer_unit(int unit, std::string_view file_name);

// Writes text as one line of the unit.
void put(int unit, std::string_view text);

// The first lines of a CFL file: the title when given, the cell and the space group.
void write_cfl_head(int unit, const Cell_Type& cell, const Space_Group_Type& spg,
                    std::optional<std::string_view> title);

// Blocks of the CIF submission-form template, by form type where they differ.
void cif_title_box(int unit);                       // block A (form 0)
void cif_structural_banner(int unit);               // block B (form 2)
void cif_processing_summary(int unit);              // block C (forms 0, 1)
void cif_chemical_data(int unit);                   // block D (forms 0, 1)
void cif_experimental_sections(int unit, int form); // block E (forms 0, 1)
void cif_geometry_and_closing(int unit);            // block F (forms 0, 1)
void cif_character_set_test(int unit);              // the four test lines

}  // namespace latx_structure_files::detail

#endif
