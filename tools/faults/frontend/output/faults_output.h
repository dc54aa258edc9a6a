// The output files of the stacking-fault program after a calculation: the
// refined input file, which the reader takes back; the calculated-profile
// file with the Bragg positions of the average structure; the stacked
// crystal of a layer sequence as a viewer file, a CIF file and a VESTA file.
//
// Every writer takes its values from the engine, which holds the refined
// values, and from the input record for what the refinement does not change.
#ifndef FAULTS_OUTPUT_H
#define FAULTS_OUTPUT_H

#include <string>

#include "faults_input.h"
#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_diffraction_patterns.h"
#include "latx_optimization_lsq.h"
#include "latx_reflections_utilities.h"

namespace faults_output {

// ---------------------------------------------------------------- refined input file

// Turns every parameter number and multiplier back into the code the reader decodes.
void COMBINE_REFINEMENT_CODES();
// Writes every section of the input file, with the refined values and their codes, on the open unit.
void WRITE_INPUT_FILE(const faults_input::Struct_Input_Type& record, int unit,
                      const latx_optimization_lsq::LSQ_State_Vector_Type& state);

// ---------------------------------------------------------------- calculated-profile file

inline constexpr int max_prf_phases = 16;  // the Bragg group and at most 15 background patterns

inline latx_math_3d::vec3<float> aver_c_vector{};
inline latx::barray1<latx_reflections_utilities::Reflect_Type> bragg_ref;
inline int n_bragg_ref = 0;
inline latx::barray1<float> bragg_2theta;
inline latx::barray2<int> bragg_hkl;
inline int n_prf_phases = 0;
inline latx::barray1<int> prf_phase_nref{max_prf_phases}, prf_phase_bgr{max_prf_phases};
inline float prf_scale = 1.0f;
inline float prf_ymax = 0.0f;

// The observed and calculated pattern, the Bragg positions of the average
// structure and the reflections of the background patterns, on the open unit.
void WRITE_PRF_FILE(const latx_diffraction_patterns::Diffraction_Pattern& pattern, int unit);
// The average cell of the n-step closed path of layer types: its c vector
// and angles into aver_cellp and aver_angles.
void CALC_AVERAGE_CELL(int n, const latx::barray1<int>& path, bool& ok);

// ---------------------------------------------------------------- stacked crystal

inline constexpr int max_view_seq = 1000;

inline latx::barray1<int> view_seq{max_view_seq};
inline int n_view_seq = 0;
inline latx_math_3d::vec3<float> view_stack_vect{};
inline std::string view_box_line;
inline latx_math_3d::vec3<float> view_origin{};
inline int n_view_atoms = 0;
inline latx::barray2<float> view_atom_xyz;
inline latx::barray1<std::string> view_atom_label;  // 20 characters: label, symbol, 2 blanks
inline latx_atoms::Atom_List_Type view_atoms;
inline bool view_atoms_made = false;
inline latx::barray1<double> view_cell{6};

// Whether the layer sequence of a viewer command (its SEQ, when it has one)
// reads whole: its count and that many layer numbers.
bool SEQUENCE_READABLE(std::string_view command);
// What is wrong with the readable layer sequences of the viewer commands, as
// a sentence: a layer number outside 1..n_layers, or no layer at all in
// them; empty when they name layers that exist.
std::string SEQUENCE_FAULT(int n_layers);
// Builds the crystal of the SEQ viewer commands with the current stacking
// vectors and writes it on the open viewer unit, as a CIF file and as a
// VESTA file; then copies the remaining viewer commands. False, said on the
// screen, when the crystal cannot be built or one of its files written.
bool WRITE_STACKED_CRYSTAL(int unit);
// The VESTA file that imports the CIF of the stacked crystal, with its
// bounds, bonds and polyhedra; false, said on the screen, when it cannot be
// created.
bool WRITE_STACKED_VESTA();

}  // namespace faults_output

#endif
