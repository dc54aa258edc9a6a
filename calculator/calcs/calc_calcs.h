// Crystallographic calculations of the calculator tabulon on the current
// operators, cell and reflections: the two forms of a symmetry operator (texts
// and matrices) and the conversions between reciprocal-space quantities.
#ifndef CALC_CALCS_H
#define CALC_CALCS_H

#include <array>
#include <string>
#include <string_view>

#include "latx_math_3d.h"

namespace calc_calcs {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ------------------------------------------------------ operator texts

// Reads the texts of every operator of the current operator list into its
// rotation and translation (the texts themselves are left unchanged).
void get_op_mat();
// Reads one operator: each of the three texts is normalised in place (blanks
// removed, lower case) and read into row i of R and t(i).
void read_symm_op_components(std::array<std::string, 3>& texts, mat3<float>& R, vec3<float>& t, int length = 12);
// R(row, j) = coefficient of the letter ("x", "y" or "z") in the text.
void read_symm_op_coefficient(std::string_view text, int row, char letter, mat3<float>& R, int length = 12);
// t(row) = translation of the component text, once its letter terms are removed.
// False when the rest is not a number (t(row) is then 0).
bool read_symm_op_translation(std::string_view text, int row, vec3<float>& t, int length = 12);
// Removes from the text the term whose letter stands at position (1-based; 0: none).
void remove_symm_op_term(std::string& text, int position, int length = 12);
// The three texts (12 characters each, blank-padded) of the operator (R, t).
void decode_symm_op_string(const mat3<float>& R, const vec3<float>& t, std::array<std::string, 3>& texts);
// Writes the texts of every operator of the current operator list from its matrices.
void get_op_text();

// ------------------------------------------- reciprocal-space values

// Prints, for every value of the list of the code ("STL", "DHKL", "DSTAR",
// "QHKL", "THETA" or "2THETA"), the corresponding values of the other
// quantities; θ and 2θ need the wavelength.
void X_space_calculation(std::string_view code);

// Registers the handlers of this module with the shell.
void register_calcs_handlers();

}  // namespace calc_calcs

#endif
