// The text rules of the structure-viewer files, shared by the writers of
// phase, mode and domain files.
#ifndef VIEWER_INTERNAL_H
#define VIEWER_INTERNAL_H

#include <initializer_list>
#include <string>

#include "latx_math_3d.h"

namespace structure_exports {

// The display text with a trailing "COLOR <name>" replaced by the colour's four numbers.
std::string Viewer_Colour_Text(const std::string& work);
// The 4-character species field: the first two characters of Typ, capitalised, a digit in the second place blanked.
std::string Viewer_Species(const std::string& typ);
// The atom text after its "#" up to the first of the stop keywords found (in their priority order).
std::string Viewer_Display_Text(const std::string& atom_text, std::initializer_list<const char*> stops);
// The spin part of an operator in u, v, w: sign times the rotation, negated for an improper one.
std::string Magnetic_Operator_Text(const latx_math_3d::mat3<int>& rot, int sign);
// The magnetic block of a phase ("{" ... "}") in the given mode.
void Write_Magnetic_Block(int phase, int offset, int unit, int mode);

}  // namespace structure_exports

#endif
