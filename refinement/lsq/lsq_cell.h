// The direct cell of a phase from its six refined reciprocal-metric
// coefficients A..F (profile slots 6 to 11: 1/d^2 = A h^2 + B k^2 + C l^2 +
// D k l + E h l + F h k), with standard deviations propagated from the
// variance-covariance matrix of the cycle.
#ifndef LSQ_CELL_H
#define LSQ_CELL_H

#include "latx_math_3d.h"

namespace lsq_cell {

using Cell_Covariance = latx_math_3d::matrix<float, 6, 6>;
using Cell_Values = std::array<float, 6>;

// Cell_New gets a, b, c, alpha, beta, gamma of phase Iph in pattern Ipat;
// Cell_Cov the covariances of the coefficients off its diagonal and the
// standard deviations of the six cell values on it.
void Cell_From_Metric(int Ipat, Cell_Covariance& Cell_Cov, Cell_Values& Cell_New, int Iph);

}  // namespace lsq_cell

#endif
