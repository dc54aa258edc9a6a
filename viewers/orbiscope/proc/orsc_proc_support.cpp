// The helpers of the processing: metric, output screen and failures.
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "orsc_param.h"
#include "orsc_proc_internal.h"
#include "runtime_units.h"

namespace orsc_proc::detail {

latx::barray2<float> reciprocal_metric(const latx_crystal_metrics::Cell_Type& cell) {
  latx::barray2<float> g(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) g(i, j) = cell.GR(i, j);
  return g;
}

float recip_length(const latx_math_3d::vec3<float>& h, const latx::barray2<float>& g) {
  return latx_math_general::norm_r(h, g);
}

void write_screen(std::string_view line) {
  // Each line reaches the console window at once, as the program writes it.
  runtime_units::write_line(6, line);
  runtime_units::flush(6);
}

void input_failure(std::string_view message) {
  latx_gui_messages::Error_Message(message);
  orsc_param::input_error = true;
}

}  // namespace orsc_proc::detail
