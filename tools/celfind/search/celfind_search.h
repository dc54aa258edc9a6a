// The dichotomy searches of the indexing program, one per crystal system.
//
// A search cuts the range of the cell parameters into domains, tests every
// domain against the observed lines with integer Q values (1/d^2 times 1e8),
// halves every domain that passes along each of its parameters through seven
// levels of ever finer width, and hands every level-7 survivor with its
// candidate index triples to the refinement of trial cells. The main program
// sets the observed lines, the limits and the volume domain before a call.
// The searches write the iteration counts of their levels to the screen and
// the listing, and a separator after each accepted cell.
#ifndef CELFIND_SEARCH_H
#define CELFIND_SEARCH_H

#include "latx_bounded_array.h"

namespace celfind_search {

inline constexpr float EXCLUSION_RADIUS = 0.25f;  // angstrom around the last accepted cell

// --------------------------------------------------------- cubic (one parameter)

// Scans a from a_start in n_domains domains of 0.4 angstrom up to a_max.
void CUBIC_SEARCH(float a_start, float a_max, int n_domains);
// Level-1 candidate lists of the domain [a_lo, a_hi]; sets NUNIND(1).
void CUBIC_LEVEL_GENERATE(float a_lo, float a_hi);
// Filters the level L - 1 lists into level L with the domain's coefficients.
void CUBIC_LEVEL_FILTER(int coef_hi, int coef_lo, int L);

// ------------------------------------------------- tetragonal and hexagonal (a, c)

// Scans a and c from p_start in n_a by n_c domains; s = -1 tetragonal, +1 hexagonal.
void TETRA_HEXA_SEARCH(float p_start, int n_a, int n_c, int s);
void TH_LEVEL_FILTER(int coef_a_hi, int coef_a_lo, int coef_c_hi, int coef_c_lo, int s, int L);

// ------------------------------------------------------ orthorhombic (a, b, c)

// Scans a >= b >= c from their starts in n_a, n_b, n_c domains.
void ORTHO_SEARCH(float a_start, float b_start, float c_start, int n_a, int n_b, int n_c);
void ORTHO_FILTER(int A_max, int A_min, int B_max, int B_min, int C_max, int C_min, int L);

// ----------------------------------------------- monoclinic (a sin beta, b, c sin beta, beta)

inline float LAST_BETA_RAD = 3.0f;  // beta of the last trial cell, radians

// Scans the projected lengths and beta (radians) in intervals of 5 degrees.
void MONO_SEARCH(float a_start, int n_a, int n_b, float c_start, int n_c, float beta_max, float beta_min,
                 float b_start);

// The level routines of the monoclinic search; MONO_FIRST_LEVEL builds the
// level-1 lists, MONO_FILTER filters level L - 1 into level L.
struct mono_coefficients {
  int A_min = 0, A_max = 0, C_min = 0, C_max = 0, P_MIN = 0, P_MAX = 0, B_min = 0, B_max = 0;
  int G_12 = 0, G_21 = 0, G_22 = 0, G_11 = 0;
  float cb1 = 0.0f, cb2 = 0.0f, a1 = 0.0f, a2 = 0.0f, c1 = 0.0f, c2 = 0.0f;
};
void MONO_FIRST_LEVEL(const mono_coefficients& co, int L);
void MONO_FILTER(const mono_coefficients& co, int L);
// Q range of (h, k, l) over a monoclinic domain; pass_b exchanges the upper
// rules of cases E2 and E3, as the pass over lines 6 and beyond does.
void mono_q_range(const mono_coefficients& co, int h, int k, int l, bool pass_b, long long& q_lo, long long& q_hi);

// ------------------------------------------------ triclinic (reciprocal metric A..F)

inline constexpr float CROSS_LIMIT = 1.9829607f;

// One triclinic domain: real and integer bounds of A..F (index 1..6).
struct tri_domain {
  float lo[7] = {}, hi[7] = {};
  long long ilo[7] = {}, ihi[7] = {};
};

// Scans one volume shell; vol_hi may be lowered to VOL_MAX_GLOBAL.
void TRICLINIC_SEARCH(float vol_lo, float& vol_hi);
// The level-1 scan of one hypothesis.
void TRI_LEVEL_SCAN();
// Levels 5 to 7 and the trial cells below a level-4 domain.
void TRI_DEEP_LEVELS();
// The D intervals read off pairs of lines (hypotheses 1 to 4).
void TRI_D_CANDIDATES();
// Sets VOL_REJECT: 0 when the domain can reach the volume shell.
void TRI_VOLUME_TEST(float A_lo, float B_lo, float C_lo, float D_lo, float E_lo, float F_lo, float A_hi, float B_hi,
                     float C_hi, float D_hi, float E_hi, float F_hi);
// Filters the level-K lists into level K + 1 with the integer bounds.
void TRI_FILTER(long long A_lo, long long B_lo, long long C_lo, long long D_lo, long long E_lo, long long F_lo,
                long long A_hi, long long B_hi, long long C_hi, long long D_hi, long long E_hi, long long F_hi, int K);
// The clamped arccosine (radians).
float SAFE_ACOS(float x);

inline int VOL_REJECT = 0;
inline float VOL2_MAX = 0.0f, VOL2_MIN = 0.0f, VOL2_CAP = 0.0f;

}  // namespace celfind_search

#endif
