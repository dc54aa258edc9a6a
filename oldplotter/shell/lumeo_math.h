#pragma once
// The numeric utilities of lumeo: a cubic spline through the points of a
// pattern and its value, the first derivative of a pattern, interpolation at
// one abscissa, a seven-point smoothing and an ascending sort that carries
// companion arrays along. Arrays are single-precision and numbered from 1
// (element 0 of a vector argument is not used); n is the number of points,
// and the abscissae of the spline routines ascend.

#include <string>
#include <vector>

namespace lumeo_math {

// The second derivatives y2 of the spline through (x, y) whose end slopes are those of the end
// intervals.
void derivee_seconde(const std::vector<float>& x, const std::vector<float>& y, int n, std::vector<float>& y2);

// The spline's value at x_value; y_value is left as it is when the interval found is empty.
void splint(const std::vector<float>& x, const std::vector<float>& y, int n, const std::vector<float>& y2,
            float x_value, float& y_value);

// The first derivative dy at every point, from the spline of second derivatives y2.
void derivee_premiere(const std::vector<float>& x, const std::vector<float>& y, int n, std::vector<float>& dy,
                      const std::vector<float>& y2);

// The value of the spline through (x, y) at x_value.
void interpolation_cubic_spline(const std::vector<float>& x, const std::vector<float>& y, int n, float x_value,
                                float& y_value);

// Passes of a seven-point smoothing in which each point has weight 0.
void smoothing_proc(std::vector<float>& y, int n, int passes);

// Sorts keys 1..n in ascending order, exchanging the companions (and the texts and integers given)
// with them.
void classement_par_ordre_croissant(std::vector<float>& keys, std::vector<float>& companion, int n,
                                    std::vector<std::string>* texts = nullptr, std::vector<int>* integers_1 = nullptr,
                                    std::vector<int>* integers_2 = nullptr);

}  // namespace lumeo_math
