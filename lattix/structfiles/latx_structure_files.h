// Structure files of the library. The readers hold a whole file in memory as
// a list of lines (File_List_Type) and report through the module's error state.
// They read the library's CFL keyword file (cell, group, atoms, molecules and
// the job of a calculation), CIF data blocks, the phase blocks of refinement control files
// and SHELX instruction files; the writers produce CFL, CIF and SHELX files.
//
// Line arrays: a reader takes the lines as a span whose element k - 1 is line
// k (the `line` array of a File_List_Type, or any list of texts), and line
// numbers given to and returned by it count from 1. A search window is a pair
// of line numbers; where the first is in and out, the reader leaves it on the
// line of the last item it found.
//
// Texts given back through arguments (symbols, titles, names, operator texts,
// element symbols) come back as long as they need, without trailing blanks,
// whatever the caller's string held; the record fields keep the widths of
// their types: labels are 20 characters, chemical symbols 2, scattering
// symbols 4.
//
// Module state: err_strfiles / err_strfiles_mess report the last failure. The
// readers that say so clear them on entry; the others (Read_File_Lines among
// them) leave an earlier failure standing, so callers that test the flag call
// init_err_strfiles first. The readers keep module-level work areas and are
// called from one thread at a time.
#ifndef LATX_STRUCTURE_FILES_H
#define LATX_STRUCTURE_FILES_H

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_molecular_crystals.h"

namespace latx_structure_files {

using latx_atoms::Atom_List_Type;
using latx_atoms::Atom_Record_Type;
using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using latx_molecular_crystals::Molecular_Crystal_Type;
using latx_molecular_crystals::Molecule_Type;

// ----------------------------------------------------------------------- types

// The lines of a text file in file order, each of 256 characters, blank-padded.
struct File_List_Type {
  int nlines = 0;                   // number of lines; line has bounds 1..nlines when allocated
  latx::barray1<std::string> line;  // not allocated in a fresh record
};

// A range of a pattern: its lower and upper limits.
struct Range_Pair {
  float low = 0.0f;
  float high = 0.0f;
};

// The calculation a CFL file describes: title, patterns with their ranges,
// phase names and command lines. Arrays count from 1.
struct CFL_Job_Type {
  std::string title = std::string(120, ' ');  // job title
  int num_phases = 0;
  int num_patterns = 0;
  int num_commands = 0;
  latx::barray1<std::string> pattern_type;    // (num_patterns), 16 characters, upper case
  latx::barray1<std::string> phase_name;      // (num_phases), 128 characters
  latx::barray1<std::string> command_line;    // (num_commands), 128; not allocated without commands
  latx::barray1<Range_Pair> range_stl;        // sin(theta)/lambda, inverse angstrom
  latx::barray1<Range_Pair> range_q;          // 4 pi sin(theta)/lambda
  latx::barray1<Range_Pair> range_d;          // d-spacing, angstrom
  latx::barray1<Range_Pair> range_2theta;     // degrees
  latx::barray1<Range_Pair> range_energy;
  latx::barray1<Range_Pair> range_tof;
  latx::barray1<Range_Pair> lambda;           // lambda1, lambda2
  latx::barray1<float> ratio;                 // intensity ratio lambda2 / lambda1
  latx::barray1<float> dtt1;                  // first TOF or energy conversion constant
  latx::barray1<float> dtt2;                  // second TOF conversion constant
};

// Labelled points: label(k) (12 characters), tag(k) and the coordinate column
// xyz(:, k) of point k = 1..npoints. The caller allocates the arrays.
struct Labelled_Point_List {
  int npoints = 0;
  latx::barray1<std::string> label;
  latx::barray1<int> tag;
  latx::barray2<float> xyz;  // (3, n)
};

// ---------------------------------------------------------------- module state

inline bool err_strfiles = false;                // the last failing routine set it
inline std::string err_strfiles_mess(150, ' ');  // its message, blank-padded to 150
// What the CIF crystal reader did with the symmetry operators of the block
// it read last, one line each: operators listed more than once taken once,
// the group used for operators that do not form one, and a symbol of the
// block that gave way to them. Empty when there was nothing to say.
inline std::vector<std::string> CIF_Group_Notes;
// What it did with the sites of the atoms of that block (Take_CIF_Sites).
inline std::vector<std::string> CIF_Site_Notes;
// What the SHELX atom reader did with the names that atoms of more than one
// residue share, one line for each atom renamed ("Atom O1 of residue 2 is
// O1_2: ..."); empty when no name was shared.
inline std::vector<std::string> SHELX_Residue_Notes;
// The line of each of the six cell items (_cell_length_a ... _cell_angle_gamma)
// of the block that the CIF crystal reader read last; 0 for an item not given.
inline std::array<int, 6> CIF_Cell_Lines{};

// The notes of the last structure file read, one line each: the factor of
// its occupancies when other than 1 (File_Occupancy_Factor), with the fullest
// site, which sets it.
inline std::vector<std::string> cfl_occupancy_notes;
// Empty, or, when an atom of the last structure file read (CFL, CIF, control
// or SHELX file) has a negative occupancy, the message that names it and its
// line, for the programs whose results the occupancies weigh to refuse the
// file with.
inline std::string cfl_occupancy_refusal;

// The B (A2) from which the readers of structures say that an atom's B is
// unusually large; they take it all the same (the writers widen a column
// that such a B overflows).
inline constexpr float Large_Biso = 100.0f;
// Empty, or why v is no B or occupancy of an atom: "is -10 or less, no
// value of an atom" or "is not a finite number". One rule for the readers
// of all the programs.
std::string Atom_Value_Fault(float v);
// The note that the readers say of an atom whose B is Large_Biso or more
// ("Note: the B of atom FE1, 157.91368 A2, is unusually large"); empty for
// a smaller B.
std::string Large_Biso_Note(std::string_view label, float biso);

// How a structure file gives its occupancies. A CFL, control or SHELX file
// gives the site fraction m/M of each atom's site (m its multiplicity, M the
// general one) times a factor common to the file times its chemical
// occupancy, the fullest site full; a CIF gives the chemical occupancy, which
// its reader stores times m/M: the atom lists of both hold m/M times a factor
// times the chemical occupancy.
enum class Occupancy_Form { site_fraction, chemical };

// Clears err_strfiles and blanks err_strfiles_mess.
void init_err_strfiles();
// The factor of the occupancies of atoms as a file of the form gave them: that
// of the fullest site (latx_atoms' Fullest_Site_Factor), the atoms' site
// multiplicities taken as they stand; for chemical occupancies 1 (no site,
// each atom's chemical occupancy Occ M/m as it stands) unless the fullest
// site holds more than one full site, which no chemical
// occupancy gives: the occupancies are then taken on the scale of that site.
latx_atoms::Occupancy_Factor File_Occupancy_Factor(const Space_Group_Type& spg, const Atom_List_Type& atoms,
                                                   Occupancy_Form form = Occupancy_Form::site_fraction);
// The note of cfl_occupancy_notes for atoms whose occupancies carry a factor
// (File_Occupancy_Factor) other than 1: the factor and the fullest site, which
// sets it; empty for a factor of 1.
std::string Occupancy_Factor_Note(const Space_Group_Type& spg, const Atom_List_Type& atoms,
                                  Occupancy_Form form = Occupancy_Form::site_fraction);
// The same note for a factor of occupancies of the form, the atoms of its
// site named by labels (atom n by labels[n - 1]).
std::string Occupancy_Factor_Note(const latx_atoms::Occupancy_Factor& factor, std::span<const std::string> labels,
                                  Occupancy_Form form = Occupancy_Form::site_fraction);
// Empty, or the refusal of cfl_occupancy_refusal for the first atom whose
// chemical occupancy is negative beyond the noise of a refinement, naming it
// and, when lines gives it (the line of each atom, 0 where unknown), its line.
std::string Negative_Occupancy_Refusal(const Space_Group_Type& spg, const Atom_List_Type& atoms,
                                       Occupancy_Form form = Occupancy_Form::site_fraction,
                                       std::span<const int> lines = {});

// ---------------------------------------------------------------- line lists

// Fills flist with every line of the file (longer lines keep 256 characters),
// its tabs as blanks; a missing or empty file leaves it empty with the error
// state set.
void Read_File_Lines(std::string_view filename, File_List_Type& flist);

// ------------------------------------------------------------ CFL item readers
//
// Each clears the error state at its start (the two atom scanners per atom
// line) and sets it with the message of what failed.

// The six cell parameters of a "CELL ..." line; the keyword word is cut off line.
void Read_CFL_Cell_Line(std::string& line, std::array<float, 6>& cell);
// One atom from an "ATOM label species x y z [Biso [occ [spin [charge]]]] [# info]" line;
// the label kept whole up to the 20 characters of the record.
void Read_CFL_Atom_Line(std::string& line, Atom_Record_Type& atom);
// Six anisotropic values with deviations of a "U_IJ", "B_IJ" or "BETA" line; kind names them.
void Read_CFL_Aniso_Line(std::string& line, Atom_Record_Type& atom, std::string_view kind);
// The ATOM lines (with their anisotropic lines) of n_first..n_last into atoms(1..),
// which the caller allocates; a line that cannot be read (its message names the
// atom, the field and the line) or a list too small for the lines is an error
// that ends the scan. Labels longer than 20 characters that begin alike are
// kept apart (Labels_Unique_At_Width).
void Read_CFL_Anisotropic(std::span<const std::string> lines, int n_first, int n_last, Atom_List_Type& atoms);
// Labels and coordinates of the ATOM lines of n_first..n_last; points allocated by
// the caller; an ATOM line that cannot be read ends the scan with an error naming it.
// Labels keep 12 characters, those that begin alike kept apart.
void Read_CFL_Atom_Points(std::span<const std::string> lines, int n_first, int n_last,
                          Labelled_Point_List& points);
// The six parameters of the first CELL line of n_first..n_last.
void Read_CFL_Cell(std::span<const std::string> lines, int n_first, int n_last, std::array<float, 6>& cell);
// The cell record, with deviations, of the first CELL line (frame code "A" by default).
void Read_CFL_Cell(std::span<const std::string> lines, int n_first, int n_last, Cell_Type& cell,
                   std::optional<std::string_view> frame_code = std::nullopt);
// Wavelengths and their ratio from the WAVE line (1.54056 twice and 0 without one).
void Read_CFL_Wave(std::span<const std::string> lines, int n_first, int n_last, float& lambda1, float& lambda2,
                   float& ratio);
// The sin(theta)/lambda range of the RNGSL line (0 and 1 without one).
void Read_CFL_Stl_Range(std::span<const std::string> lines, int n_first, int n_last, float& stl_min,
                        float& stl_max);
// The space-group text of the SPGR (SUBG when subgroup is given) or SPACEG line.
void Read_CFL_Spg(std::span<const std::string> lines, int n_first, int n_last, std::string& text,
                  const bool* subgroup = nullptr);
// Matrix (by rows) and origin of the TRANS line, numeric or symbolic.
void Read_CFL_Transf(std::span<const std::string> lines, int n_first, int n_last, mat3<float>& matrix,
                     vec3<float>& origin);

// ------------------------------------------------------ CFL crystal and job

// Cell, group and completed atoms of one phase (1 by default) of a CFL file;
// with job, also the job lines of that phase. A group that cannot be built is
// an error naming its symbol. The factor of the occupancies, when other than
// 1, is said in cfl_occupancy_notes, and a negative occupancy in
// cfl_occupancy_refusal, as the CIF, control-file and SHELX readers say them.
void Read_CFL_Crystal(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                      Atom_List_Type& atoms, std::optional<std::string_view> frame_code = std::nullopt,
                      std::optional<int> phase = std::nullopt, CFL_Job_Type* job = nullptr);
// The job of lines n_first..n_last: title, patterns and their ranges, phases, commands.
void Read_CFL_Job(std::span<const std::string> lines, int n_first, int n_last, CFL_Job_Type& job);
// The molecule blocks (MOLE, MOLEX: lines beginning with "MOLE") of one phase
// (1 by default) into the molecules of molcrys, whose cell is set; an
// XYZ_FRAME line after a block places that molecule by three fractional
// points: its origin (the third point), its z axis towards the first and its
// xz plane through the second. Without a block molcrys is left as it was. A
// block the molecule reader refuses, or a frame of three points on one line,
// ends the reading with the error state set; the molecules read before stay.
void Read_CFL_Molecular_Crystal(std::span<const std::string> lines, int nlines, Molecular_Crystal_Type& molcrys,
                                std::optional<int> phase = std::nullopt);

// ---------------------------------------------------------------- CFL writers

// Writes the crystal as a CFL file on the open unit: title, cell, group, atoms,
// each occupancy as the factor of the structure takes it (a site full within
// the precision of its occupancies full: latx_atoms::Taken_Occupancy).
void Write_CFL(int unit, const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms,
               std::optional<std::string_view> title = std::nullopt);
// Writes the CFL atom table (unit 6 by default), the occupancies as they
// stand; the converted comment lines need cell.
void Write_CFL_Atom_List(const Atom_List_Type& atoms, std::optional<int> unit = std::nullopt,
                         const Cell_Type* cell = nullptr);
// Writes the molecular crystal as a CFL file on the open unit: title, cell,
// group, then Write_CFL_Molecules.
void Write_CFL(int unit, const Molecular_Crystal_Type& molcrys, std::optional<std::string_view> title = std::nullopt);
// Writes the CFL atom table of the free atoms, with the crystal's cell (unit 6 by default).
void Write_CFL_Free_Atoms(const Molecular_Crystal_Type& molcrys, std::optional<int> unit = std::nullopt);
// Writes the free-atom table (when there are free atoms) and one block per
// molecule, as Read_CFL_Molecular_Crystal reads them back (unit 6 by default).
void Write_CFL_Molecules(const Molecular_Crystal_Type& molcrys, std::optional<int> unit = std::nullopt);

// ------------------------------------------------------------ space-group symbols

// The Hermann-Mauguin symbol written with a blank between its parts, as the
// settings table holds it: "Fm-3m" gives "F m -3 m", "P4_2/mnm" "P 42/m n m",
// "P21/c" "P 21/c", "R-3m:H" "R -3 m:H" (a setting suffix is kept as given).
// False, with spaced empty, when the symbol names no setting of the table.
bool Spaced_HM_Symbol(std::string_view symbol, std::string& spaced);

// ------------------------------------------------------------ CIF item readers
//
// None of them but Read_CIF_Cell sets the error state; a missing item leaves
// its default.

// The six cell parameters (and deviations when asked) of the _cell_ items.
// The error state names the item when a cell length is missing, when a value
// found is no finite number or when a length is not positive; the defaults
// 1, 1, 1, 90, 90, 90 stand for what was not read.
void Read_CIF_Cell(std::span<const std::string> lines, int& n_ini, int n_end, std::array<float, 6>& cell,
                   std::array<float, 6>* cell_std = nullptr);
// The item readers take a value as CIF writes it: quoted or not, on the
// item's line or a later one, or a text field; a line whose first non-blank
// character is "#" is a comment. The unknown "?" and inapplicable "." are no value.

// The common, else the systematic, chemical name (a name holding blanks
// written without quotes is taken whole).
void Read_CIF_ChemName(std::span<const std::string> lines, int& n_ini, int n_end, std::string& name);
// The words of a formula, a count that stands alone after a symbol joined to
// it: "Fe", "6.10", "Si8" give "Fe6.10", "Si8" (older files wrote counts apart).
std::vector<std::string> CIF_Formula_Words(std::span<const std::string> words);
// Species and counts of _chemical_formula_sum, each species once (its counts
// added) in the order it first appears; counts only when the span is given.
// Words of a symbol and a count ("C12 H10 N2 O", a count apart after its
// symbol joined to it), symbols run together, each begun by a capital
// ("SiO2", "CH4"), and groups in parentheses with an optional multiplier
// after them ("V (O2 H)", "Ca3 (P O4)2") are read. A formula that does not read so gives no species and is
// kept in CIF_Formula_Fault.
void Read_CIF_Formula(std::span<const std::string> lines, int& n_ini, int n_end, int& n_species,
                      std::span<std::string> species, std::span<float> counts = {});
// Blank, or the formula of the last Read_CIF_Formula when it did not read.
inline std::string CIF_Formula_Fault;
// The species and counts of a formula text as Read_CIF_Formula reads it;
// false, with none, for a formula that does not read.
bool CIF_Formula_Species(std::string_view text, std::vector<std::pair<std::string, float>>& species);
// The Hall symbol (_symmetry_space_group_name_Hall, else _space_group_name_Hall);
// one holding blanks is read only in quotes. item, when given, receives the
// name of the item read (left as it is when none is).
void Read_CIF_Hall(std::span<const std::string> lines, int& n_ini, int n_end, std::string& symbol,
                   std::string* item = nullptr);
// The Hermann-Mauguin symbol (_symmetry_space_group_name_H-M, else
// _space_group_name_H-M_alt) with its setting suffix normalised (":1",
// ":R"), in the spaced form of the settings table when it names one of its
// settings; one holding blanks is read only in quotes. item as for Read_CIF_Hall.
void Read_CIF_HM(std::span<const std::string> lines, int& n_ini, int n_end, std::string& symbol,
                 std::string* item = nullptr);
// The same for _space_group_name_H-M_ref, the symbol of the group's reference setting.
void Read_CIF_HM_Ref(std::span<const std::string> lines, int& n_ini, int n_end, std::string& symbol);
// The wavelength (0.71073 without one).
void Read_CIF_Lambda(std::span<const std::string> lines, int& n_ini, int n_end, float& lambda);
// The operator texts of the symmetry loop, quoted or not (at most the size of
// ops); its rows end at a blank line, the next item, "loop_" or "data_".
void Read_CIF_Symm(std::span<const std::string> lines, int& n_ini, int n_end, int& n_ops,
                   std::span<std::string> ops);
// The publication title (of a text field, its first line).
void Read_CIF_Title(std::span<const std::string> lines, int& n_ini, int n_end, std::string& title);
// The number of formula units (0 without one).
void Read_CIF_Z(std::span<const std::string> lines, int& n_ini, int n_end, int& z);

// The space group of the symmetry operator texts of a CIF. An operator
// listed again (up to whole cells) is one operator; operators that do not
// form a group (a product of two of them is none of them, modulo whole
// cells) are completed by their products; notes says both, with the group
// used (empty when there is nothing to say). False, with the error state
// set, for an operator that does not read, more than 192 distinct
// operators, and operators whose products make more operators than a space
// group holds or no space group.
bool CIF_Operators_Group(std::span<const std::string> texts, Space_Group_Type& spg, std::vector<std::string>& notes);

// The space group of lines n_first..n_last of a CIF, as Read_CIF_Crystal
// takes it: the symmetry operators the lines list decide, unless each of them
// belongs to the group of the Hermann-Mauguin (else Hall) symbol; without
// operators the symbol gives it. CIF_Group_Notes says how the operators were
// taken. False, with the error state set, when no group can be built.
bool Read_CIF_Space_Group(std::span<const std::string> lines, int n_first, int n_last, Space_Group_Type& spg);

// ------------------------------------------------------------ CIF crystal reader

// Cell, group and completed atoms of data block phase (1 by default); does not
// clear the error state. The group's symbol is the Hermann-Mauguin symbol,
// else the Hall symbol, else the symbol of the reference setting. When the
// block lists symmetry operators they decide the group (as
// CIF_Operators_Group builds it), unless each of them belongs to the group of
// the block's symbol (then that group is used); CIF_Group_Notes says how
// the operators were taken. A cell value that is no finite number, a cell
// length not positive, an atom value that does not read, a loop cut short or
// without rows, a text field left open, operators that are more than 192
// distinct ones or generate no space group, and a group that cannot be built
// are errors. Its chemical occupancies are stored times m/M; a fullest site that holds more
// than a full site is said in cfl_occupancy_notes, a negative occupancy in
// cfl_occupancy_refusal (and taken for the whole site, as an occupancy of 0).
void Read_CIF_Crystal(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                      Atom_List_Type& atoms, std::optional<std::string_view> frame_code = std::nullopt,
                      std::optional<int> phase = std::nullopt);
// The atom-site and anisotropic loops of n_ini..n_end: natoms atoms in atoms,
// the sites the file gives them in CIF_Sites_Given. A number that does not
// read (a coordinate also when unknown, "?"), a loop whose last row is short,
// a loop without rows, or a quote or text field left open is an error, with
// no atoms.
void Read_CIF_Atoms(std::span<const std::string> lines, int& n_ini, int n_end, int& natoms, Atom_List_Type& atoms);
// The site that an atom-site row of a CIF gives its atom: the whole numbers of
// _atom_site_symmetry_multiplicity and _atom_site_site_symmetry_order, 0 each
// when the file gives none.
struct CIF_Site_Given {
  int multiplicity = 0;
  int order = 0;
};
// The sites of the atoms of the atom-site loop the CIF reader read last, in
// the order of its atoms.
inline std::vector<CIF_Site_Given> CIF_Sites_Given;
// Distances below which two images of one atom are taken for one site: no
// bond is shorter.
inline constexpr float Closer_Than_Any_Bond = 0.5f;
// Takes the atoms onto the sites the file gives them (CIF_Sites_Given, when
// it belongs to these atoms): an atom whose images by the operators of spg
// come closer than Closer_Than_Any_Bond without coinciding is moved onto the
// site they share when the file gives it that site's multiplicity or symmetry
// order; where the file gives no such site it stays. Returns the notes
// (" => ...", one each) of the atoms moved, of those that stay so near their
// images, and of a site the file gives that no image near the atom makes.
std::vector<std::string> Take_CIF_Sites(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms);

// ------------------------------------------------------- control-file phases

// Cell, group and atoms of one phase (1 by default) of a refinement control
// file, as the refinement reads them: the file's lines taken in the order the
// refinement takes them, whatever its comments, up to the phase; its group by
// its symbol or its operator lines, each atom by the lines that the phase's
// kind gives it, its cell from the profile lines of the first pattern it
// contributes to; does not clear the error state. Lines that end or do not
// read before the phase's cell (naming the line), a group that cannot be
// built, a cell or atom number that is no finite number, an atom line that
// ends before its occupancy, a cell length not positive or a rigid group
// whose atoms share one position (not placed) is an error. The factor of the
// occupancies and a negative occupancy are said as Read_CFL_Crystal says them.
void Read_PCR_Phase(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                    Atom_List_Type& atoms, std::optional<std::string_view> frame_code = std::nullopt,
                    std::optional<int> phase = std::nullopt);
// The atoms of a control-file phase, each with one displacement: the Biso
// of an atom with betas (N_t 2) acts beside them, as the refinement takes
// the two; its betas become their sum and its Biso the B of that sum, for a
// program that takes an atom's betas or its B alone (a control file written
// again keeps the two apart).
void Pcr_Displacements_Summed(const Cell_Type& cell, Atom_List_Type& atoms);
// The line number of each atom that the last reader of atom lines (CFL, CIF,
// control-file phase) read, in the order of its atom list (0 where not known).
const std::vector<int>& Atom_Lines_Read();

// ------------------------------------------------------ phases and data blocks
//
// Each reads the file by name and clears the error state first; names(k) and
// the column k of ranges (rows 1 and 2: first and last line) describe phase
// k; phases beyond the caller's arrays are counted but not stored.

// The data blocks of a CIF file.
void Get_Phases_CIF(std::string_view file_name, int& n_phases, std::span<std::string> names,
                    latx::barray2<int>& ranges);
// The phases of a refinement control file, found as Read_PCR_Phase finds
// them (a phase's first line is its name).
void Get_Phases_PCR(std::string_view file_name, int& n_phases, std::span<std::string> names,
                    latx::barray2<int>& ranges);
// Either of the two, chosen by the extension of the file name (CIF or PCR).
void Get_Phases_File(std::string_view file_name, int& n_phases, std::span<std::string> names,
                     latx::barray2<int>& ranges);

// ---------------------------------------------------------------- CIF writers

// Writes a structural CIF: form 0 single-crystal submission form, 1 powder
// submission form, 2 structural data only. The CIF writers and the SHELX
// writer raise the error state, naming the file and the system's reason,
// when their file cannot be opened or written.
// The occupancies written are the chemical ones of the atoms' occupancies of
// the form given: those of a CFL file over m/M and over the factor that its
// fullest site sets when that site is full or more than full, else over m/M
// alone (latx_atoms::Written_Occupancy_Factor), those of chemical
// occupancies over m/M alone unless the fullest site holds more than one
// (File_Occupancy_Factor).
void Write_CIF_Structure(std::string_view file_name, int output_form, std::string_view block_code,
                         const Cell_Type& cell, const Space_Group_Type& space_group, const Atom_List_Type& atoms,
                         Occupancy_Form form = Occupancy_Form::site_fraction);
// Writes the opening of a powder-profile CIF block (identifier 0: "?").
void Write_CIF_Profile_Header(std::string_view file_name, int block_id);

// ------------------------------------------------------------------ SHELX files
//
// The item readers search the window n_ini..n_end and set no error; an absent
// instruction gives the defaults. Atom lines and FVAR lines go on in the
// lines after them while they end in the continuation mark "=".

// Wavelength and cell of CELL; deviations and Z of the ZERR after it.
void Read_SHELX_Cell(std::span<const std::string> lines, int& n_ini, int n_end, std::array<float, 6>& cell,
                     std::array<float, 6>* cell_std = nullptr, float* lambda = nullptr, int* z = nullptr);
// Element symbols of SFAC and, when the span is given, the counts of UNIT; a UNIT
// line that cannot be read sets the error state.
void Read_SHELX_Cont(std::span<const std::string> lines, int& n_ini, int n_end, int& n_elem,
                     std::span<std::string> elements, std::span<float> units = {});
// The free variables of every FVAR line (one, 1.0, without them), at most as many as fvar holds.
void Read_SHELX_FVAR(std::span<const std::string> lines, int& n_ini, int n_end, int& n_fvar,
                     std::span<float> fvar);
// The lattice code of LATT (1 without one).
void Read_SHELX_Latt(std::span<const std::string> lines, int& n_ini, int n_end, int& latt);
// The operator texts of every SYMM line (at most the size of ops).
void Read_SHELX_Symm(std::span<const std::string> lines, int& n_ini, int n_end, int& n_ops,
                     std::span<std::string> ops);
// The title of TITL.
void Read_SHELX_Titl(std::span<const std::string> lines, int& n_ini, int n_end, std::string& title);
// The atoms of the atom lines of the window up to HKLF or END, their
// parameter codes decoded; instruction lines, comments ("!") and peaks ("Q1")
// are no atoms. Clears the error state first; an occupancy tied to a free
// variable beyond n_fvar is an error (no atoms). An atom whose SFAC number
// names no element is kept with a blank symbol. Atoms of residues (RESI)
// that share a name are named apart (SHELX_Residue_Notes).
void Read_SHELX_Atoms(std::span<const std::string> lines, int n_ini, int n_end, int n_fvar,
                      std::span<const float> fvar, std::span<const std::string> elements, const Cell_Type& cell,
                      Atom_List_Type& atoms);
// Cell, group and completed atoms of a whole SHELX file. Clears the error
// state first; a group that cannot be built, or an occupancy tied to a free
// variable the file does not give, is an error. The factor of the decoded
// occupancies and a negative one are said as Read_CFL_Crystal says them.
void Read_SHELX_Structure(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                          Atom_List_Type& atoms, std::optional<std::string_view> frame_code = std::nullopt);
// Which lines of a SHELX file its own grammar takes, one flag per line: the
// instructions, the atom lines and peaks, comments, and every line of an
// instruction or atom continued with "=". The other lines belong to no SHELX
// item (a program may keep its own keywords there).
std::vector<bool> SHELX_Lines_Read(std::span<const std::string> lines);
// The SHELX names of atoms of the given labels and element symbols (one of
// each per atom), one name to each atom, SHELX comparing names in any case:
// a label that is a SHELX name (one to four letters and digits, a letter
// first) stays, but for the repeats of one met before; another keeps its
// first four letters and digits ("_" and "$", which SHELX reads as the marks
// of a residue and an operator, dropped), with the letters of its element
// ("X" without one) before them when it does not begin with a letter, and
// where that name is taken (a repeated label among them), its first three,
// two or one followed by the first number that gives a free name (Ni, Ni
// give Ni, Ni1).
std::vector<std::string> SHELX_Atom_Names(std::span<const std::string> labels, std::span<const std::string> elements);
// Writes a SHELX instruction file for job 0 (Patterson), 1 (direct methods)
// or 2 (refinement of the atoms, named by SHELX_Atom_Names) and closes it; a
// file that cannot be opened or written whole raises the error state, naming
// the file, and is not left in place (a file it was to replace keeps its
// contents).
void Write_SHELX_Ins(std::string_view file_name, int job, std::string_view title, float lambda, int z,
                     const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms);

// ---------------------------------------------------------------------- labels

// The labels a file that keeps width characters of each tells apart (letter
// case ignored): a label of at most width characters stays as it is; a
// longer one keeps its first width characters, or, where that label is
// taken, its first width - 1, width - 2, ... followed by the first number
// that gives a free label (at 8, Pb_site11 and Pb_site12 give Pb_site1 and
// Pb_site2).
std::vector<std::string> Labels_Unique_At_Width(std::span<const std::string> labels, int width);
// The same, every atom given a label of its own: a label that an atom before
// it has already (letter case ignored) takes its number among those atoms
// (the second Ni is Ni_2), or, where that is taken or longer than width, the
// first free label of Labels_Unique_At_Width's rule (Ni1).
std::vector<std::string> Labels_Apart(std::span<const std::string> labels, int width);

// ------------------------------------------------------------------- dispatch

// Reads a structure file by mode ("cif", "pcr", "shx", else CFL) from the
// file, its lines kept whole, or from file_list when it holds lines (a
// file_list without lines receives the file's lines, 256 characters each).
// Clears the error state first.
void Read_Structure_File(std::string_view file_name, Cell_Type& cell, Space_Group_Type& spg, Atom_List_Type& atoms,
                         std::optional<std::string_view> mode = std::nullopt, std::optional<int> phase = std::nullopt,
                         CFL_Job_Type* job = nullptr, File_List_Type* file_list = nullptr,
                         std::optional<std::string_view> frame_code = std::nullopt);
// The same into a molecular crystal: cell, group and the atoms as free atoms;
// from a CFL file also its molecules, all of them placed in the crystal when
// the cell lengths are positive. After a failure the crystal keeps the cell
// and group read, and no free atoms.
void Read_Structure_File(std::string_view file_name, Molecular_Crystal_Type& crystal,
                         std::optional<std::string_view> mode = std::nullopt, std::optional<int> phase = std::nullopt,
                         CFL_Job_Type* job = nullptr, File_List_Type* file_list = nullptr,
                         std::optional<std::string_view> frame_code = std::nullopt);

}  // namespace latx_structure_files

#endif
