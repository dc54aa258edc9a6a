// The calculated intensity of one reflection of a crystal phase from the
// current atom parameters, without derivatives: the fast twin of the
// least-squares structure factor for the searches and the single-crystal
// simulation.
//
// The scattering factors come from a table the caller fills beforehand
// (annealing_cost::Annealing_Form_Factor_Table): entry (last - i) Nat + j of
// column 1 of VAR holds f (with f') of atom j of the phase for reflection i,
// so that the loops only combine positions, displacement factors and
// occupancies. With the operators R_m, t_m of the reduced set, H = h R_m:
//   a = sum_m T_m cos 2pi(H.x + h.t_m),  b = sum_m T_m sin(...)  (Cen 1 only),
//   T_m = exp(-(b11 H1^2 + b22 H2^2 + b33 H3^2 + 2 b12 H1 H2 + 2 b13 H1 H3 + 2 b23 H2 H3)),
//   w = Occ exp(-B s^2), A1 += f w a, A2 += f'' w a, B1 += f w b, B2 += f'' w b.
// Irf 3 or -4 adds the stored ASFA, BSFA to A1, B1; otherwise ASFA = A1 - B2
// and BSFA = A2 + B1 are stored. The intensity is q^2 (A1^2 + B1^2 + A2^2 +
// B2^2), the mean of |F(h)|^2 and |F(-h)|^2, plus 2 (A2 B1 - B2 A1) when
// |Irf| = 4 and the phase's integrated data are single-crystal or powder F2
// (|ipow| < 2), which makes it |F(h)|^2.
#ifndef STRUCTURE_FACTOR_VALUE_H
#define STRUCTURE_FACTOR_VALUE_H

#include "latx_math_3d.h"

namespace structure_factor_value {

using latx_math_3d::vec3;

// result = calculated intensity of reflection Iref of phase Iph in pattern
// Ipat; Ilast is the highest reflection of the table's block.
void Crystal_Structure_Factor_Value(int Ipat, int Ilast, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                    const vec3<float>& H, float Ss, float& result);

}  // namespace structure_factor_value

#endif
