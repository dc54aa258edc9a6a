// Pattern array management of the control-file model: removing a pattern,
// adding a pattern column to the run-time sized per-pattern work arrays, and
// copying a pattern into the first free pattern slot.
//
// Per-pattern data are of two kinds:
//   fixed slots    every record and array of the model indexed by the pattern
//                  number, 1 .. Max_Patterns: Patterns, Pattern_Inputs, the
//                  patterns' flags and weights of Head, Phase_Patterns and the
//                  least-squares records beside them (all 16 phase slots), the
//                  file names of run_files and the resolution data of datain;
//   work columns   the per-reflection and per-point work arrays (SPEC_REF ...
//                  CORR, REFS, TXV ... IWW) with the pattern as last index,
//                  MaxREFLX or MaxPOINT rows, sized for the pattern count, and
//                  the WGHT record of each pattern.
// Y keeps at least two columns (the annealing search uses the second one).
//
// No operation changes the pattern count run_dimensions::NUM_PATT: the caller
// lowers it after Delete_Pattern and raises it after Copy_Pattern. Nothing is
// renumbered: the pattern to plot, pattern suffixes in constraint lines,
// codewords and parameter numbers keep their values. A refusal or a failed
// allocation is one message line through Put_Message, and the model is left
// as it was.
#ifndef PATTERN_ARRAYS_H
#define PATTERN_ARRAYS_H

#include "run_dimensions.h"

namespace pattern_arrays {

// Pattern slots of the program: Max_Patterns; the control-file editor and the
// converter set 7.
inline int Pattern_Limit = run_dimensions::Max_Patterns;

// Removes pattern ip (1 .. NUM_PATT) from the work columns (Decrease_Patterns)
// and from the fixed slots: the following patterns move down by one, the old
// last slot keeps its content. False, with nothing changed, when refused.
bool Delete_Pattern(int ip);

// Removes column ip of the work columns, which end one pattern shorter, and
// lowers Memory_Estimate; refused when NUM_PATT is 1 or less or ip is no pattern.
bool Decrease_Patterns(int ip);

// Adds a last column to the work columns, the columns of patterns 1 .. NUM_PATT
// kept, and raises Memory_Estimate; refused when every pattern slot is taken.
// False when refused or when an array could not be allocated.
bool Increase_Patterns();

// Copies pattern i (1 .. NUM_PATT) into slot NUM_PATT + 1 of the fixed slots and of
// the work columns (grown by Increase_Patterns): an exact duplicate, with the
// same codewords, parameter numbers, flags and file names. False, with the
// fixed slots unchanged, when refused or when the columns could not be grown.
bool Copy_Pattern(int i);

// Copies work column from into column to of every work array that has both.
void Copy_Work_Column(int from, int to);

}  // namespace pattern_arrays

#endif
