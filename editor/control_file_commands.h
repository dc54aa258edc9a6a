// The control-file commands of the editor: loading the file that File_Code
// names, New, Open, Close, Save, Save As, Reload and Print, and the save
// sequence. The refinement program's reader and writer do the reading and
// writing; around them the editor keeps two model values in its own form:
// Nba signed, as the file gives it (the reader keeps its magnitude and sign
// apart), and Nvk counting the added -k vectors of the phases whose -k flag
// is "Y".
//
// A control file that cannot be read (the reader's error, a file with more
// patterns than the editor handles) is reported with the reader's message
// and line, and the editor keeps the model, the file name and the state it
// had. A file that cannot be written is reported naming it and keeps its old
// contents: every write goes to a temporary name renamed into place.
#ifndef CONTROL_FILE_COMMANDS_H
#define CONTROL_FILE_COMMANDS_H

#include <string>
#include <vector>

namespace control_file_commands {

inline constexpr int Editor_Max_Patterns = 7;  // patterns of a model in the editor

// The backgrounds of points by their signed Nba, as the reader takes them: 2
// or more points joined by straight lines, or Min_Spline_Points or more by
// cubic splines (Nba -6 or below; -5 is a Chebychev polynomial).
inline constexpr int Min_Spline_Points = 6;
inline bool Point_Background(int nba) { return nba >= 2 || nba <= -Min_Spline_Points; }

// After pattern p's background changed from the type `before` (signed Nba)
// to the one it has now: drops the codes of the parameters of the old
// background that the control file of the new one carries no more, and the
// limit lines and linear restraints of the parameters left without a code,
// so that the file saved next is the one that reading it and saving again
// gives: the other parameters numbered without those dropped.
void Drop_Background_Codes(int p, int before);

// After a deletion of items that hold codes (a phase, a pattern, atoms,
// background terms, propagation vectors), given the parameter numbers in use
// before it (codewords::Numbers_In_Use): when a number is carried by no code
// any more, drops the limit lines and linear restraints of the parameters
// left without a code and, in a file that numbers its codes itself, moves the
// higher numbers down into those left unused, with their limit lines and
// restraints, the number of refined parameters following what is left; so
// that the file saved next is one the refinement program runs.
void Close_Up_Codes(const std::vector<int>& before);

// Reads <File_Code>.pcr into the model.
void Load_Control_File();
// Lets the user choose a control file and reads it.
void Open_Control_File();
// Reads the control file held again.
void Reload_Control_File();
// Begins an empty model.
void New_Control_File();
// Saves the model when it was not saved, then drops it.
void Close_Control_File();
// Writes the model to <File_Code>.pcr, asking for a name when there is none.
void Save_Control_File();
// Writes the model under a name the user chooses.
void Save_Control_File_As();
// Prints a control file or listing the user chooses.
void Print_File();

// Writes the model as the control file `file`; false, with an error box
// naming the file and the file left as it was, when it could not be written.
bool Save_Sequence(const std::string& file);

// Takes the model as it now stands for the one on disk: after a read or a
// save, and when a model is begun.
void Keep_Model();
// Whether a model is held whose control file, written now, would differ
// from the one kept: edits that a save has not written.
bool Unsaved_Edits();
// Before the program ends: with unsaved edits, asks whether to save them
// (Yes saves, as Save does; No drops them; Cancel stays). False when the
// program must go on: the user cancelled, or the save did not write.
bool Leave_Allowed();

// Decodes the model's codes and encodes them again, as a run does before
// its set-up (with Aut, the codes without a number are numbered). Without
// Aut such a code keeps its multiplier, and those the file gave stay marked
// as its own: a save numbers the others, the boxes ticked in the dialogs.
void Renew_Codes();

// Allocates the refinement work arrays when they are not allocated yet.
void Ensure_Work_Arrays();

}  // namespace control_file_commands

#endif
