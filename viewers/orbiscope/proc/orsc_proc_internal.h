// Helpers shared by the sources of the visualizer's processing.
#ifndef ORSC_PROC_INTERNAL_H
#define ORSC_PROC_INTERNAL_H

#include <cmath>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"

namespace orsc_proc::detail {

// The nearest integer, halves away from zero.
inline int nint(float x) { return static_cast<int>(std::lround(x)); }

// The matrix whose columns are a, b and c.
inline latx_math_3d::mat3<float> columns_of(const latx_math_3d::vec3<float>& a, const latx_math_3d::vec3<float>& b,
                                            const latx_math_3d::vec3<float>& c) {
  latx_math_3d::mat3<float> m{};
  for (int i = 1; i <= 3; ++i) {
    m(i, 1) = a[static_cast<std::size_t>(i - 1)];
    m(i, 2) = b[static_cast<std::size_t>(i - 1)];
    m(i, 3) = c[static_cast<std::size_t>(i - 1)];
  }
  return m;
}

// The reciprocal metric tensor G* of a cell as the metric routines take it.
latx::barray2<float> reciprocal_metric(const latx_crystal_metrics::Cell_Type& cell);

// |h*| = sqrt(h G* h) of reciprocal-lattice components h.
float recip_length(const latx_math_3d::vec3<float>& h, const latx::barray2<float>& g);

// Writes a line to the output screen (standard output).
void write_screen(std::string_view line);

// Shows the message in the error box and sets input_error.
void input_failure(std::string_view message);

}  // namespace orsc_proc::detail

#endif
