// The control-file writer: the control-file model written as a control file
// in the layout that the reader takes in, every value with its codeword under
// it and every block under the comment lines that label its fields.
//
// The file goes to unit 1 (rewound: the control file the run read, which the
// caller closes) when Pcr is 1, else to CODE.new on unit 19, opened, written
// and closed here. The run time writes a unit through a temporary file that
// replaces the old file when the unit is closed, so a file is replaced only
// by a complete one.
//
// The writer changes the model where the written layout asks for it: a
// one-pattern file whose title does not begin with "COMM" takes the
// multi-pattern layout; the codewords are encoded first when the model holds
// them decoded; signs of Nba, Ratio and muR are given back; the populations
// of magnetic domains go back into their MAGDOM commands; the angles of
// molecule atoms kept in radians during a run are turned into degrees (once:
// the atoms are marked when they are converted).
//
// A value whose standard deviation the run has noted is written with the
// decimals that keep its rounding within a tenth of that deviation (its
// fixed-point field widened by the digits added), so that a run from the
// written file starts where this one ended.
//
// Failures (the output file cannot be opened, a record cannot be written)
// set the reader's error state: code 100 and one line.
#ifndef CONTROL_WRITER_H
#define CONTROL_WRITER_H

#include <string>
#include <utility>
#include <vector>

namespace control_writer {

inline constexpr int New_File_Unit = 19;  // CODE.new

// Writes the whole model as a control file: on unit 1 when Pcr is 1, else on CODE.new. With
// for_editor (an editor saving the file it opened) it writes on unit 1 whatever Pcr holds, so
// that the job keeps its own choice of Pcr, and writes what the editor's user gave where a
// run writes what its next start needs: the step and boundary condition of every limit line
// (a least-squares run writes those it read, its shifts having taken their place) and the
// reflection source of a profile-matching phase of a multi-pattern file (a run writes 2),
// which keeps 2 only where the reader refuses the 0 held (a pattern calculated, Job 2 or more).
void Write_Control_File(bool for_editor = false);

// Notes the standard deviation of a value of the model (the value itself, not
// a copy), for the decimals it is written with; a later note replaces it.
void Note_Standard_Deviation(const float& value, float esd);
// Forgets every noted deviation (a new run, a new model).
void Clear_Standard_Deviations();

// The fewest decimals, from `fewest` up to 6, that write x as it is held
// (to a thousandth of its last decimal): what is written of a value typed
// with more decimals than its field's format gives, where the reading takes
// them all.
int Kept_Decimals(double x, int fewest);

// Phase k in pattern p is written, and read back, with the block of integrated
// intensities (scale factors, extinction and cell) rather than a profile's.
bool Integrated_Block(int k, int p);

// The anisotropic shift coefficients of shift model mods (101 to 114 and
// -102) as the control file lays them out, line by line: the comment that
// names them (its Laue class on the line of second order) and their profile
// slots; none for another model.
std::vector<std::pair<std::string, std::vector<int>>> Shift_Coefficient_Lines(int mods);

}  // namespace control_writer

#endif
