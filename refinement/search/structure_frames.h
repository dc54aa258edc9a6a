// Frames of the configuration being searched, for the 3-D structure viewer:
// the nuclear structure of a symmetry-mode phase in the viewer-file layout
// (simann.tdw, re-created for every frame), and the blocks of magnetic
// moments appended to the frames file CODE.snl.
//
// Write_Current_Structure: title, SPACEG, CELL, box, one "Atom" line per
// atom at its mode-displaced position with the instruction part of its
// viewer text (colour names turned into their R G B 1.0), then the BOND, CONN
// and POLY texts. Write_Moment_Frames: once per phase and run the operator
// list (MULT f g, the g SYMM lines; Cen 2 adds the g operators inverted),
// then every call the magnetic atoms at every distinct equivalent position in
// the cell with their transformed moments and phases.
#ifndef STRUCTURE_FRAMES_H
#define STRUCTURE_FRAMES_H

namespace structure_frames {

inline constexpr int Frame_Unit = 30;  // simann.tdw, opened by the caller

// Set at program start; cleared after the first frame of atom orbits, which
// alone carries the atom labels.
inline bool First_Frame_Labels = true;

// Writes the current structure of the symmetry-mode phase to Frame_Unit
// (nothing for a phase without atoms).
void Write_Current_Structure(int phase);

// Appends the moment block of the magnetic phase to the unit.
void Write_Moment_Frames(int phase, int atom_offset, int unit);

// Forgets the headers written, for a new run.
void Reset_Moment_Frames();

}  // namespace structure_frames

#endif
