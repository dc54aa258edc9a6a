// Constraints of the codewords of a control file: the opposite propagation
// vectors of phases that ask for them, the DLIM limits, the refinement
// instructions of the phase names and command lines (VARY, FIX, FIX_, SAME),
// the cell codewords by Laue class, and the codewords of atoms on special
// positions by their site symmetry. They work on encoded codewords, at the end
// of the reading of a control file; new parameter numbers continue from the
// largest in use (Job_Options.Max_Lcode).
//
// Site symmetry: a component that asks for refinement without a number
// (parameter number 0, multiplier above 0.001 for positions, 0.01 for betas
// and moments) gets the next number; the stabiliser of the site then fixes
// components, or ties them to another with a multiplier (1, -1, 0.5, 2 ...).
#ifndef SYMMETRY_CONSTRAINTS_H
#define SYMMETRY_CONSTRAINTS_H

#include <array>
#include <optional>

#include "control_model.h"
#include "latx_bounded_array.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"

namespace symmetry_constraints {

using latx_math_3d::vec3;

// The operators of a group that leave a point in place: operator ptr(k) with
// the whole-cell translation atr(:, k), the identity first.
struct Site_Stabiliser {
  int order = 0;
  latx::barray1<int> ptr;
  latx::barray2<float> atr;
};

// Applies the constraints to the codewords of the whole model (debug: a
// listing of the work, not produced by this build).
void Symmetry_Constraints(bool debug);

// The codewords of the cell of a phase (a, b, c, alpha, beta, gamma) by its
// Laue class: a code of a that asks for refinement without a number gets the
// next one (so does alpha of a rhombohedral cell), the class fixes some codes
// (0) and ties others to the code of a or alpha. With a cell, its values
// follow (angles 90 or 120, tied lengths and angles equal).
void Cell_Codes_By_Laue(const control_model::Phase_Type& ph, std::array<float, 6>& codes, int& Max_Lcode,
                        std::array<float, 6>* cell = nullptr);

// The codewords of a position constrained by its site symmetry.
void Get_atompos_ctr(const vec3<float>& x, const latx_crystallographic_symmetry::Space_Group_Type& group,
                     int& Max_Lcode, std::array<float, 3>& codes, const Site_Stabiliser* stabiliser = nullptr,
                     std::optional<int> unit = std::nullopt);
// The betas (beta11 beta22 beta33 beta12 beta13 beta23) and their codewords
// constrained by the site symmetry; tied betas take the values of their leaders.
void get_atombet_ctr(const vec3<float>& x, std::array<float, 6>& betas,
                     const latx_crystallographic_symmetry::Space_Group_Type& group, int& Max_Lcode,
                     std::array<float, 6>& codes, const Site_Stabiliser* stabiliser = nullptr,
                     std::optional<int> unit = std::nullopt);
// The moment components and their codewords constrained by the magnetic site symmetry.
void Get_Moment_Ctr(const vec3<float>& x, std::array<float, 3>& moment,
                    const latx_magnetic_groups::Magnetic_Space_Group_Type& group, int& Max_Lcode,
                    std::array<float, 3>& codes, const Site_Stabiliser* stabiliser = nullptr,
                    std::optional<int> unit = std::nullopt);
// The six betas of an isotropic Biso in the phase's cell, and their
// codewords (beta11 takes the Biso codeword, the others 1.0, when it is refined).
void Beta_From_Biso(int phase, float biso, float biso_code, std::array<float, 6>& betas,
                    std::array<float, 6>& codes);

}  // namespace symmetry_constraints

#endif
