// The Niggli reduced cell of the current cell, by the library's reduction.
#include <cmath>

#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystal_metrics.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lcm = latx_crystal_metrics;

namespace {

// The whole number of a matrix element; a zero, also one the reduction left
// as -0 or a tiny negative, is 0.
float whole(float v) {
  const float n = std::round(v);
  return n == 0.0f ? 0.0f : n;
}

lcm::niggli_point niggli_point_kept{};
lcm::Cell_Type niggli_cell_record;

}  // namespace

void Niggli_cell_LATX() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "Niggli_cell_LATX");
  const std::array<float, 6> saved = cs::current_cell.par;
  std::array<float, 6> reduced = saved;
  // The lattice of the values as typed on the CELL line, where the current
  // cell is still theirs: their rounding to reals can blur the special
  // metric of a centred lattice given on a skewed basis beyond recovery. A
  // cell that the reals do not close (a flat one) is refused as they give it.
  std::array<double, 6> typed = cs::current_cell.typed;
  bool as_typed = lcm::cell_fault({saved[0], saved[1], saved[2]}, {saved[3], saved[4], saved[5]}).empty();
  for (std::size_t i = 0; i < 6; ++i) as_typed = as_typed && static_cast<float>(typed[i]) == saved[i];
  if (as_typed) {
    lcm::niggli_cell_abc(typed, &niggli_point_kept, &niggli_cell_record, &niggli_matrix);
    for (std::size_t i = 0; i < 6; ++i) reduced[i] = static_cast<float>(typed[i]);
  } else {
    lcm::niggli_cell_abc(reduced, &niggli_point_kept, &niggli_cell_record, &niggli_matrix);
  }
  cs::current_cell.par = saved;
  // A cell the reduction refuses (a flat one that the angles of the CELL
  // line allow in single precision) has no Niggli cell to list.
  if (lcm::crys_error_flag) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  !! Niggli cell:" + latx_string_utilities::trim(lcm::crys_error_message) + " !!");
    sh::write_screen_and_log("");
    calc_shell::count_refused_request();
    return;
  }
  niggli_cell = reduced;
  sh::write_screen_and_log("            >>> Niggli cell parameters:  ");
  const char* labels[6] = {"                 .     a = ", "                 .     b = ", "                 .     c = ",
                           "                 .  alfa = ", "                 .  beta = ", "                 . gamma = "};
  for (int i = 0; i < 6; ++i)
    sh::write_screen_and_log(latx_string_utilities::trim(std::string(labels[i]) +
                                                        sh::fixed_field(niggli_cell[std::size_t(i)], 10, 5) +
                                                        (i < 3 ? " (A)" : " (deg)")));
  bool same = true;
  for (int i = 0; i < 6; ++i)
    if (!(std::fabs(saved[std::size_t(i)] - niggli_cell[std::size_t(i)]) < (i < 3 ? 0.01f : 0.05f))) same = false;
  sh::write_screen_and_log("");
  if (same) {
    sh::write_screen_and_log("    >> Original cell WAS the Niggli one !");
    return;
  }
  sh::write_screen_and_log("    >> Original cell WAS NOT the Niggli one !");
  sh::write_screen_and_log("");
  // Each element a whole number and a point (F4.0), a field widened where an
  // element needs more room or would touch the one before it (-6. -21.).
  for (int i = 1; i <= 3; ++i) {
    const char* label = i == 1 ? "         Niggli matrix:  " : "                         ";
    sh::write_screen_and_log(latx_string_utilities::trim(runtime_format::format_line_apart(
        "(a,3f4.0)", label, whole(niggli_matrix(i, 1)), whole(niggli_matrix(i, 2)), whole(niggli_matrix(i, 3)))));
  }
}

}  // namespace calc_calcs
