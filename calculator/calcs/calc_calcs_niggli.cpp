// The Niggli reduced cell of the current cell, by the library's reduction.
#include <cmath>

#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystal_metrics.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lcm = latx_crystal_metrics;

namespace {

// A whole number followed by a point, 4 characters wide (F4.0) or wider for
// a number that needs it; a zero, also one the reduction left as -0 or a tiny
// negative, is written "  0.".
std::string whole(float v) {
  const float n = std::round(v);
  return sh::fixed_field(n == 0.0f ? 0.0f : n, 4, 0);
}

lcm::niggli_point niggli_point_kept{};
lcm::Cell_Type niggli_cell_record;

}  // namespace

void Niggli_cell_LATX() {
  if (cs::debug_state.on) sh::write_debug_trace(1, "Niggli_cell_LATX");
  const std::array<float, 6> saved = cs::current_cell.par;
  std::array<float, 6> reduced = saved;
  lcm::niggli_cell_abc(reduced, &niggli_point_kept, &niggli_cell_record, &niggli_matrix);
  cs::current_cell.par = saved;
  // A cell the reduction refuses (a flat one that the angles of the CELL
  // line allow in single precision) has no Niggli cell to list.
  if (lcm::crys_error_flag) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  !! Niggli cell:" + latx_string_utilities::trim(lcm::crys_error_message) + " !!");
    sh::write_screen_and_log("");
    ++cs::input_errors;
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
  for (int i = 1; i <= 3; ++i) {
    std::string line = i == 1 ? "         Niggli matrix:  " : std::string(25, ' ');
    for (int j = 1; j <= 3; ++j) line += whole(niggli_matrix(i, j));
    sh::write_screen_and_log(latx_string_utilities::trim(line));
  }
}

}  // namespace calc_calcs
