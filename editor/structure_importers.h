// Structure importers: a new one-pattern, one-phase control-file model filled
// from a crystal structure in another format (SHELX instruction or result
// file, CIF, or a small free-format file): title, cell, space group and
// atoms; the rest keeps the model's defaults.
//
// The structure is read whole first, by the library's structure-file readers;
// a file that cannot be found, holds no lines or a structure the readers
// refuse, or more atoms than the model holds, is reported and leaves the
// model as it was.
//
// Free-format file, one item a line (keywords in any case, "!" comments):
//   title <text>
//   cell  a b c alpha beta gamma
//   spgr  <space-group symbol>
//   atom  <label> <species> x y z [Biso [Occ]]      (any number of lines)
#ifndef STRUCTURE_IMPORTERS_H
#define STRUCTURE_IMPORTERS_H

#include <string>

namespace structure_importers {

// Replaces the model by the reset one-pattern, one-phase model of a new job
// (the work arrays allocated first when they are not yet): phase 1 in
// pattern 1, no data file, the single-pattern layout.
void Start_New_Model();
// Reads <File_Code>.ins, or <File_Code>.res when there is no .ins file.
void Import_Shelx_File();
// Reads <File_Code>.cif.
void Import_Cif_File();
// Reads the named free-format structure file.
void Import_Ascii_Structure(const std::string& file_name);

}  // namespace structure_importers

#endif
