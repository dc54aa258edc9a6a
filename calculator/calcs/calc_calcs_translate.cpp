// Atom translation by a vector (optionally after reversing the coordinates)
// and the reduction of coordinates into the unit cell.
#include <cmath>
#include <cstdio>

#include "calc_calcs.h"
#include "calc_calcs_text.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;

namespace {

using text::f;
std::string right6(std::string_view text) {
  std::string t = lsu::trim(text);
  if (t.size() > 6) t.resize(6);
  return std::string(6 - t.size(), ' ') + t;
}

}  // namespace

void reduce_coord_to_cell(vec3<float>& x, int decimals) {
  // Whole cells off, into [0, 1). A value that rounds to 1 at the decimals it
  // is written with stands for the 0 of the next cell, so that equivalent
  // positions (-1, 1, 2; -1e-7 and 0) are written alike, and no -0 is written.
  const std::string one = f(1.0f, decimals + 3, decimals);
  for (float& c : x) {
    if (!std::isfinite(c)) continue;
    c -= std::floor(c);
    if (c >= 1.0f || f(c, decimals + 3, decimals) == one) c = 0.0f;
  }
}

void transl_coord() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "transl_coord");
  const vec3<float> t = cs::translation_vector;
  const float s = cs::translation_sign >= 0.0f ? 1.0f : -1.0f;
  char sign[16];
  std::snprintf(sign, sizeof sign, "%3d", static_cast<int>(s));
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  Unit cell translation: " + f(t[0], 10, 6) + " " + f(t[1], 10, 6) + " " + f(t[2], 10, 6) +
                           "     " + sign);
  sh::write_screen_and_log(" ");
  sh::write_screen_and_log("  ... new coordinates :");
  sh::write_screen_and_log(" ");
  for (int n = 1; n <= cs::nb_atoms; ++n) {
    cs::Atom_Entry& a = cs::current_atoms(n);
    const vec3<float> x{t[0] + s * a.x[0], t[1] + s * a.x[1], t[2] + s * a.x[2]};
    sh::write_screen_and_log(lsu::trim("  ATOM " + right6(a.label) + right6(a.type) + " " + f(x[0], 10, 6) + " " +
                                       f(x[1], 10, 6) + " " + f(x[2], 10, 6)));
    if (cs::update_parameters) a.x = x;
  }
  sh::write_screen_and_log("");
}

void inside_unit_cell() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "inside_unit_cell");
  sh::write_screen_and_log("");
  sh::write_screen_and_log(" > List of atoms with atomic coordinates inside the unit cell");
  sh::write_screen_and_log(" " + std::string(61, '-'));
  sh::write_screen_and_log("");
  for (int n = 1; n <= cs::nb_atoms; ++n) {
    cs::Atom_Entry& a = cs::current_atoms(n);
    reduce_coord_to_cell(a.x, 6);
    sh::write_screen_and_log(lsu::trim("  ATOM " + right6(a.label) + right6(a.type) + " " + f(a.x[0], 9, 6) + " " +
                                       f(a.x[1], 9, 6) + " " + f(a.x[2], 9, 6)));
  }
}

}  // namespace calc_calcs
