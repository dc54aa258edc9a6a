// Listings of the rigid-body set-up (message window and run listing, unit 7;
// the TL principal axes also on the summary, unit 8, in the last cycle) and
// the .ort file of the first rigid-body phase of a run.
#ifndef RIGID_BODY_LISTING_H
#define RIGID_BODY_LISTING_H

#include <array>

#include "latx_math_3d.h"

namespace rigid_body_listing {

// The banner of the first set-up of a run.
void Write_Banner();
// Opens the run's "<code><phase>.ort" on unit 139 + phase.
void Open_Ort_File(int phase);
// One atom's ATOM and BETA lines on the open .ort file.
void Write_Ort_Atom(int row, int number, const std::array<double, 6>& beta);
// Closes the .ort file and marks it written.
void Close_Ort_File();
// The listing of the groups of the phase after its set-up (groups with a
// negative option, listed free atoms, centres of mass of option-3 groups).
void List_Groups(int pattern, int phase, int Nat, int Iat0);
// The lines of a free atom's U to beta conversion.
void List_Beta_Conversion(int row);
// Principal axes of T (100 x Angstrom^2) and L (degrees^2) of group g.
void List_TL_Diagonalisation(int g);

}  // namespace rigid_body_listing

#endif
