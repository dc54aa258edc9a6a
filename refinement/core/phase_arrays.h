// Phase array management of the control-file model: deleting a phase and
// copying a phase into the first free phase slot.
//
// Per-phase data are every record indexed by the phase number, 1 .. NPHT:
// Phases (controls, texts, symmetry and its space-group record, propagation
// vectors, restraints, bond valence), Phase_Patterns and Lsq_Phase_Patterns in
// every pattern slot, Lsq_Phases, the cell records of Cells, the magnetic
// space groups Phase_MGp, the column of the phase in Vmode_Table and the
// per-phase flags of the calculation state. Per-atom data are every record
// indexed by the atom slot, 1 .. NATS, the atoms of the phases one block after
// another (Atom_Offset): Atoms, Lsq_Atoms, the species of the atoms in every
// pattern (ATOM_SPE) and the per-atom caches of the calculation state.
//
// No operation changes the phase count Job_Options.Nph: the caller lowers it
// after Delete_Phase and raises it after Copy_Phase. Nothing is renumbered:
// atom numbers of the restraints, codewords and parameter numbers keep their
// values (the writer writes restraints by their labels, and reading the file
// again sets the numbers). A refusal is one message line through Put_Message,
// with the model left as it was.
#ifndef PHASE_ARRAYS_H
#define PHASE_ARRAYS_H

namespace phase_arrays {

// Removes phase i (1 .. Nph): phases i+1 .. Nph move down one slot (slot Nph
// keeps its content) and the atoms behind phase i move down by Nat(i), over
// all NATS slots (the freed last slots are blank atoms). False when refused.
bool Delete_Phase(int i);

// Copies phase i (1 .. Nph) into slot Nph + 1 and its atoms behind the atoms
// of all phases. False when refused: no phase slot free, or the atoms would
// pass NATS.
bool Copy_Phase(int i);

}  // namespace phase_arrays

#endif
