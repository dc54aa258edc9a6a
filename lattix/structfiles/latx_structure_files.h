// Structure files of the library. The readers hold a whole file in memory as
// a list of lines (File_List_Type) and report through the module's error state.
//
// Module state: err_strfiles / err_strfiles_mess report the last failure. The
// readers that say so clear them on entry; the others (Read_File_Lines among
// them) leave an earlier failure standing, so callers that test the flag call
// init_err_strfiles first.
#ifndef LATX_STRUCTURE_FILES_H
#define LATX_STRUCTURE_FILES_H

#include <string>
#include <string_view>

#include "latx_bounded_array.h"

namespace latx_structure_files {

// ----------------------------------------------------------------------- types

// The lines of a text file in file order, each of 256 characters, blank-padded.
struct File_List_Type {
  int nlines = 0;                   // number of lines; line has bounds 1..nlines when allocated
  latx::barray1<std::string> line;  // not allocated in a fresh record
};

// ---------------------------------------------------------------- module state

inline bool err_strfiles = false;                // the last failing routine set it
inline std::string err_strfiles_mess(150, ' ');  // its message, blank-padded to 150

// Clears err_strfiles and blanks err_strfiles_mess.
void init_err_strfiles();

// ---------------------------------------------------------------- line lists

// Fills flist with every line of the file (longer lines keep 256 characters);
// a missing or empty file leaves it empty with the error state set.
void Read_File_Lines(std::string_view filename, File_List_Type& flist);

}  // namespace latx_structure_files

#endif
