// State of the triclinic search shared by its sources.
#ifndef CELFIND_SEARCH_TRICLINIC_INTERNAL_H
#define CELFIND_SEARCH_TRICLINIC_INTERNAL_H

#include "celfind_search.h"
#include "latx_bounded_array.h"

namespace celfind_search::tri {

// Parameters of the reciprocal metric, Q = A h^2 + B k^2 + C l^2 + D hk + E kl + F hl.
enum { A = 1, B = 2, C = 3, D = 4, E = 5, F = 6 };

// The links by which a hypothesis derives one parameter from others.
enum link_kind { none, D_FROM_A, B_FROM_A, D_FROM_B, D_FROM_AB, E_FROM_BC };
struct tri_link {
  link_kind kind = none;
  float q = 0.0f;      // line value
  float delta = 0.0f;  // tolerance
};

inline float X_LO[7] = {}, X_HI[7] = {};  // TRI_LIMITS: search limits of A..F
inline int TRI_SCAN[7] = {};              // 1: halved at every level; 0: preset or linked
inline tri_link TRI_LINK[2];              // at most two links per hypothesis
inline latx::barray1<tri_domain> TRI_DOMAIN{latx::bounds{1, 7}};
inline tri_domain FINAL_DOMAIN;
inline latx::barray1<int> TRI_ITER_COUNT{latx::bounds{1, 8}};

inline latx::barray2<float> TRI_SOL_PAR{latx::bounds{1, 6}, latx::bounds{1, 100}};   // A..F of the trials kept
inline latx::barray2<float> TRI_SOL_CELL{latx::bounds{1, 6}, latx::bounds{1, 100}};  // their a, b, c, alpha, beta, gamma
inline int TRI_SOL_COUNT = 1;
inline int TRI_TRIALS = 0;
inline bool TRI_FOUND = false;
inline constexpr float TRI_SOL_TOL = 0.005f;

inline int N_D_CAND = 0;  // D intervals of the line pairs
inline latx::barray1<float> D_CAND_LOW{latx::bounds{1, 149}};
inline latx::barray1<float> D_CAND_HIGH{latx::bounds{1, 149}};
inline latx::barray1<float> C_CAND_MAX{latx::bounds{1, 149}};
inline float A_mid = 0.0f, B_mid = 0.0f;  // centres of the fixed A and B intervals

// Width of level L (1..7).
float TRI_STEP(int L);
// Sets the real and integer bounds of parameter X of a domain.
void set_interval(tri_domain& d, int X, float lo, float hi);
// The link of the kind, or nullptr.
const tri_link* find_link(link_kind kind);

}  // namespace celfind_search::tri

#endif
