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
// The species field of a magnetic site: a magnetic form-factor name (M or J, the element and the
// charge, as MMN2, MFE3, MV3, JCE3) gives its element, so that the viewer draws the site as that
// element; any other type as Viewer_Species.
std::string Viewer_Magnetic_Species(const std::string& typ);
// The atom text after its "#" up to the first of the stop keywords found (in their priority order).
std::string Viewer_Display_Text(const std::string& atom_text, std::initializer_list<const char*> stops);
// The spin part of an operator in u, v, w: sign times the rotation, negated for an improper one.
std::string Magnetic_Operator_Text(const latx_math_3d::mat3<int>& rot, int sign);
// The operator of a magnetic domain: it rotates every moment and, in a set
// with translations, moves every position.
struct Domain_Operator {
  latx_math_3d::mat3<float> rotation{};
  latx_math_3d::vec3<float> translation{};
  bool translations = false;
};

// The magnetic block of a phase ("{" ... "}") in the given mode; a domain file
// passes its operator and gets the block of its standalone form.
void Write_Magnetic_Block(int phase, int offset, int unit, int mode, const Domain_Operator* domain = nullptr);
// The CELL and BOX lines of a phase, the annotation texts trimmed or kept whole.
void Write_Cell_And_Box(int unit, int phase, bool trimmed);

}  // namespace structure_exports

#endif
