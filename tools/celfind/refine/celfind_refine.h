// Refinement of the trial cells that the dichotomy searches hand over: the
// least-squares cycles on Q = 1/d^2 (with an optional zero shift of 2-theta),
// the conversion between direct and reciprocal cells with its divergence
// test, the indexing of the observed lines with the refined cell, the figures
// of merit M(N) of de Wolff and F(N) of Smith and Snyder, the duplicate test
// and the store of solutions, the report of each solution in the listing, the
// condensed results and on the screen, the reduced cell of monoclinic and
// triclinic solutions, and the listing ordered by merit at the end of a task.
//
// Crystal systems are coded 1 cubic, 2 tetragonal, 3 hexagonal,
// 4 orthorhombic, 5 monoclinic, 6 triclinic. Cell vectors keep a compact
// order per system: cubic a; tetragonal and hexagonal a, c; orthorhombic
// a, b, c; monoclinic a, b, c, beta; triclinic a, b, c, alpha, beta, gamma
// (the reciprocal quantities in the same places). Reals are single precision,
// as the listings show them.
#ifndef CELFIND_REFINE_H
#define CELFIND_REFINE_H

#include <cstdint>

#include "latx_bounded_array.h"

namespace celfind_refine {

// --------------------------------------------------------- the solution store

inline int N_STORED = 0;  // solutions stored, 0..100
inline latx::barray1<float> STORED_FOM{latx::bounds{1, 100}};       // M(N) of the first pass
inline latx::barray2<float> STORED_CELL{latx::bounds{1, 6}, latx::bounds{1, 100}};  // comparison form
inline latx::barray1<int> STORED_SYSTEM{latx::bounds{1, 100}};
inline latx::barray1<std::int64_t> REC_FIRST{latx::bounds{1, 100}};  // first character of the report
inline latx::barray1<std::int64_t> REC_LAST{latx::bounds{1, 100}};   // last character of the report
inline latx::barray1<float> M20_LIST{latx::bounds{1, 100}};          // M(20) of the all-lines passes
inline int N_M20 = 0;
inline std::int64_t HEADER_END = 0;     // last character of the listing before the first report
inline std::int64_t TRAILER_FIRST = 0;  // the closing text of the listing
inline std::int64_t TRAILER_LAST = 0;
inline float LENGTH_TOL = 0.03f;        // equality of two lengths, angstrom
inline float ANGLE_TOL = 0.15f;         // equality of two angles, degrees
inline int UNREFINED_FLAG = 0;          // the last solution was reported without refinement
inline int N_CALC_LINES = 0;            // calculated lines up to the Q limit of the figures of merit

// ------------------------------------------------------- the refinement state

inline latx::barray1<float> CELL_PAR{latx::bounds{1, 7}};     // reciprocal cell, then the zero shift
inline latx::barray1<float> DUAL_PAR{latx::bounds{1, 6}};     // the dual cell of CELL_PAR
inline latx::barray1<float> PREV_DIRECT{latx::bounds{1, 6}};  // the direct cell of the last cycle
inline latx::barray1<float> PAR_SIGMA{latx::bounds{1, 7}};    // shifts, then standard deviations
inline latx::barray1<float> CONV_TOL{latx::bounds{1, 7}};     // convergence tolerances
inline int ALL_LINES_PASS = 0;  // the refinement against all lines read has started
inline int PASS_LINES = 0;      // lines of the pass: N_SEARCH or N_READ
inline int RESTART_COUNTER = 1;

inline latx::barray1<float> NEAREST_DIFF{latx::bounds{1, 150}};   // unindexed line: 2-theta to the nearest reflection
inline latx::barray2<int> NEAREST_HKL{latx::bounds{1, 3}, latx::bounds{1, 150}};
inline latx::barray1<int> USED_COUNT{latx::bounds{1, 150}};       // candidates of a line at the last start
inline latx::barray2<int> USED_HKL{latx::bounds{1, 3}, latx::bounds{1, 150}};

inline constexpr int MARK_SINGLE = 808;         // a line with one candidate
inline constexpr int MARK_SAME_AS_NEXT = -808;  // two consecutive lines with the same single triple

// ------------------------------------------------------------------ routines

// Refines the trial cell of a search (LAST_SOL, LAST_SOL_BETA or the
// triclinic trial, with the level-7 or level-8 candidate lists), indexes,
// judges, stores and reports it; REFINE_STATUS is -1000 when it is not kept.
// The volume of the trial cell is not used.
void TRIAL_CELL_REFINEMENT(int SYSTEM_CODE, int N_PAR, float volume);

// DUAL_PAR becomes the dual cell of CELL_PAR, after a test of its angles; on
// divergence status is -1000, count is decremented and diverged is true.
void DUAL_CELL_CHECK(int SYSTEM_CODE, int N_PAR, float& status, int& count, bool& diverged);

// The reduced cell (three shortest non-coplanar lattice vectors in the
// conventional arrangement of their angles) and its volume.
void REDUCED_CELL(float a, float b, float c, float alpha, float beta, float gamma, float& ra, float& rb,
                  float& rc, float& ralpha, float& rbeta, float& rgamma, float& rvolume);

// Writes the ordered listing: the listing with the solution reports in
// order of decreasing figure of merit.
void WRITE_ORDERED_LISTING();

// Writes the references block that closes the listing.
void write_references();

// Clears the solution store and the bookkeeping of the listing.
void reset_solution_store();

// The clamped arccosine (radians): pi near -1, 0 near 1.
float clamped_acos(float x);

}  // namespace celfind_refine

#endif
