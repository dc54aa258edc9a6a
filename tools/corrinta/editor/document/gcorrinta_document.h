// The document of the reduction-file editor gcorrinta: the settings of one
// data-reduction control file (.red) with its twin law, as the editor keeps
// them, and the editor's reader and writer of the file.
//
// The editor reads every line by its key (TITLE, INPFIL and OUTFIL
// included, wherever they stand) and writes the file in one layout: TITLE,
// INPFIL, OUTFIL, then the keywords that the document sets, in a fixed
// order, numbers in fixed-width fields (a numeric line whose values are
// unedited as it was read, and a twin block read line by line as it was
// read but for the items edited). The lines that the reduction program
// reads but the form has no field for (WARN, and a line whose key is STATI)
// are kept as they were read and written back after the other keywords, so
// that a save never drops them; a kept WARN line whose value is no number,
// which the reduction program stops on, is said so in a warning box on load.
//
// Texts keep the editor's widths: title 80 characters, space group 60,
// input file and output code 256, twin name 80, diffractometer 20, space
// group of the domains 40, code 40. Messages go to the message layer
// (latx_gui_messages.h): a box in the graphical program.
#ifndef GCORRINTA_DOCUMENT_H
#define GCORRINTA_DOCUMENT_H

#include <map>
#include <string>
#include <vector>

#include "corrinta_control.h"

namespace gcorrinta_document {

using corrinta_control::Reduction_Control_Type;

// ---------------------------------------------------------------- module state

inline Reduction_Control_Type document;      // the document being edited
inline std::string file_name(256, ' ');      // the current .red file, without folder
inline std::string code(40, ' ');            // file_name up to its first "."
inline std::string work_dir(512, ' ');       // the folder of the file
inline int error_flag = 0;                   // 0 none; 1 a form entry rejected; -1 a file failed, or Exit
// The lines read that the form has no field for (WARN, STATI, comments and
// unknown keys), as read, in their order.
inline std::vector<std::string> kept_lines;
// The numeric lines read (CELL, WAVE, TRANSF, SCALE, EPSIL, KVEC), by key, as the file gave them,
// with their values: a save writes such a line as read while the document holds its values, so
// that it keeps every digit; a value edited is written in the editor's fields.
struct Read_Values {
  std::vector<float> values;
  std::string text;
};
inline std::map<std::string, Read_Values> read_values;
// The last TWIN block read, its TWIN line first, each line as read: a save writes the block line
// by line, a line as read while the document holds the value it gives (every item the reduction
// program reads among them, TWIN_rot lines that the form has no field for, comments), an item
// edited in the editor's fields where it stood, and an item added before the block's end.
inline std::vector<std::string> twin_block;

// ---------------------------------------------------------------- routines

// The values of a new document: blank texts, zero numbers and matrices, type 0, Friedel's law.
void clear_red_document();

// The code of a file name: the name without folder up to its first "." (the whole name without one).
std::string code_of(const std::string& name);

// Reads the control file into the document; a failure shows its message, sets error_flag to -1
// and leaves in the document what was read before it. False on failure.
bool read_red_file(const std::string& name);

// Writes the document to the file (through a temporary, so that a failed save leaves the old
// file), its OUTFIL being the code of the file written, which becomes the document's output
// code. A failure shows "Save procedure was impossible for the Input Corrinta File!" and sets
// error_flag to -1. False on failure.
bool write_red_file(const std::string& name);

// The twin law of the block read as Corrinta reads it: a law of the fourth type counts the
// reference orientation and a domain for each TWIN_rot line, with its axis and angle, where the
// editor, which keeps those lines as read, holds no domain. The document's law when no block was read.
corrinta_control::Twin_Law_Type law_as_corrinta_reads();

}  // namespace gcorrinta_document

#endif
