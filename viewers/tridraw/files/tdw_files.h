// The structure-viewer file (.tdw) and the CFL files the viewer reads, the
// writer of the viewer document, and the listing of the magnetic moments.
//
// The structure-viewer file is a line-oriented keyword text: lines are read
// up to their first 256 characters; after their leading blanks a "!" or "#"
// starts a comment. Keywords are found anywhere in a line, in any case,
// also inside longer words, and handled in a fixed order; their values are
// read in free format from the text after the keyword. The grammar, with
// its keywords CELL, SPACEG, SPGR, GENR, BOX, BKG, ATOM, BOND, CONN, POLY,
// COLOR, RADIUS, NODISPLAY, MULTIPLE, VIEW, ROTXYZ, ROTAX, SPHER, MOLECULE,
// ARROW_DISP and the magnetic block between MAG_STRUCTURE (or "{") and
// END_MAG_STRUCTURE (or "}") with LATTICE, MAGCENT, K, KVECT, SYMM, MSYM,
// operator lists, MATOM, SKP, SCALE and SPHERICAL, is the one definition
// for every program of the suite that writes such files. CFL files are read
// by the same rules; their other keywords are passed over. A line that begins
// with TITLE (or TITL) names the structure and is passed over whole, as is the
// stacking-fault program's STACK_VECT. The species of an atom is the first
// two characters of its word, the second blanked when it is no letter (O-2,
// S+6 and Fe3+ name O, S and Fe); CONN rules match species in either case.
//
// A file is read whole before the document changes: one that cannot be
// read, or holds no cell, or names a space group the symmetry module
// refuses, is refused and the document stays as it was. A line that is
// passed over, or whose values are too few or no numbers, is remarked with
// its number; the rest of the file is read.
#ifndef TDW_FILES_H
#define TDW_FILES_H

#include <string>
#include <string_view>
#include <vector>

#include "tdw_quaternions.h"

namespace tdw_files {

// ---------------------------------------------------------------- outcome of a read

inline bool read_refused = false;            // the last file was not loaded
inline std::string read_message;             // why (blank when it was loaded)
inline std::vector<std::string> read_remarks;  // "Line n: ..." of each line passed over or read in part

// The most a load keeps of each table; what goes beyond is remarked and passed over.
inline constexpr int max_generators = 384;
inline constexpr int max_kvectors = 24;
inline constexpr int max_symm_operators = 384;
inline constexpr int max_msym_columns = 24;
inline constexpr int max_skp_terms = 24;

// ---------------------------------------------------------------- reading

// Loads the document from a structure-viewer or CFL file. With a view quaternion it is reset and
// then set by the file's view keywords, which are passed over without one; with retry the file is
// tried up to 10 times until it can be read.
void read_structure_file(std::string_view file_name, tdw_quaternions::quaternion* view_quaternion = nullptr,
                         bool retry = false);
// Blanks each span from an opening parenthesis to the next closing one.
void strip_parentheses(std::string& text);

// ---------------------------------------------------------------- writing

// Writes the document to the file (replacing it only once the whole file is written); on failure
// save_error and save_message of the document are set and the message is shown.
void write_structure_file(std::string_view file_name, const tdw_quaternions::quaternion& view_quaternion);
// The magnetic block, "{" to "}", on an open unit.
void write_magnetic_block(int unit);
// The ATOM, BOND and CONN, and POLY lines of the document, on an open unit.
void write_atom_lines(int unit);
void write_bond_lines(int unit);
void write_polyhedron_lines(int unit);

// ---------------------------------------------------------------- moments

// Writes the magnetic lattice, propagation vectors and operators, and the moment of every
// magnetic atom at each of its positions in the box, term by term and in total.
void list_magnetic_moments(int unit);

}  // namespace tdw_files

#endif
