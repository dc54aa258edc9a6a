// Helpers shared by the writers of the structure exports.
#ifndef EXPORTS_INTERNAL_H
#define EXPORTS_INTERNAL_H

#include <string>
#include <string_view>

#include "control_model.h"
#include "final_output.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"

namespace structure_exports {

// CODE: the run's base name without trailing blanks.
using final_output::Code_Name;
// The text without trailing blanks.
using latx_string_utilities::trim;
// The standard deviation of refined parameter number n; 0 for n = 0 or a number out of the table.
using final_output::Refined_Sigma;
// The factor of the occupancies of a phase and the occupancy of its atoms
// as a written structure gives them.
using final_output::Phase_Occupancies;
using final_output::Written_Occupancy;
// setnum_std of value and sigma in a field of width characters, trailing blanks removed.
std::string Value_Text(float value, float sigma, int width = 40);
// The value with the deviation of its refinement number.
std::string Refined_Text(float value, int n);
// The record without trailing blanks, one blank and t without trailing blanks.
void Append_Text(std::string& record, std::string_view t);
// The CIF atom type symbol of an atom: pseudo-atoms take the label's first two
// characters, a moment-bearing atom of a nuclear and magnetic phase characters
// 2 and 3 of its species, and an atom of another magnetic phase whose species
// is a magnetic form factor (MFE3) the element of that form factor; upper then
// lower case, a digit in the second place blanked.
std::string Cif_Type_Symbol(const std::string& label, const std::string& typ, bool magnetic_species,
                            bool magnetic_phase = false);
// The element of a magnetic form-factor name (M or J, letters, a digit: MFE3,
// JCO2), in capitals; empty for any other species.
std::string Magnetic_Form_Factor_Element(const std::string& typ);
// The texts of CIF values and block names (final_output.h).
using final_output::Cif_Block_Name;
using final_output::Cif_Quoted;
using final_output::Cif_Text;
// A number as a CIF value in the field of the edit descriptor (Fw.d): "?"
// for a value that is not finite, and the value in ESw.d' form when Fw.d
// cannot hold it.
std::string Cif_Number(float value, std::string_view descriptor);
// The space group of the positions of a magnetic space group (its operators
// without time reversal, anti-translations as translations), when it is a
// group of the tables; false otherwise.
bool Magnetic_Family_Group(const latx_magnetic_groups::Magnetic_Space_Group_Type& magnetic,
                           latx_crystallographic_symmetry::Space_Group_Type& group);
// Opens a CIF file with status "replace" on the unit that holds it already,
// else on the given unit; the unit used, or 0 when the file cannot be created.
int Open_Cif_Unit(const std::string& file_name, int unit);
// Opens a file for writing with status "replace" on the unit; false when it cannot.
using final_output::Open_Replace;
// Opens a run file by code; a failure stops the run with the opener's message.
bool Open_By_Code(int code, int pattern, int number);
// Writes one line on the unit.
void Put(int unit, std::string_view text);
// A real matrix from an integer rotation.
latx_math_3d::mat3<float> Real_Rotation(const latx_math_3d::mat3<int>& r);
// U11..U23 of an atom's betas and B together, and their deviations; Uiso or
// Ueq of an atom with its deviation and adp type.
using final_output::Atom_U_Iso;
using final_output::Atom_U_Values;

}  // namespace structure_exports

#endif
