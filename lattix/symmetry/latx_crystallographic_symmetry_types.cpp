// Module error state of the symmetry module, and the orbit's position texts.
#include "latx_crystallographic_symmetry.h"

#include <cstdio>
#include <cstdlib>

#include "latx_module_error.h"

namespace latx_crystallographic_symmetry {

void init_err_symm() {
  latx::clear_error(err_symm, err_symm_mess);
}

// Callers return by themselves after this, as get_crystal_system_r_op does, leaving its outputs
// unchanged.
void set_err_symm(std::string_view message) {
  latx::raise_error(err_symm, err_symm_mess, message);
}

// Built once, on the first call; later calls return a reference to the same array.
const std::array<std::string, Orbit_Coords::count>& Orbit_Coords::blanks() {
  static const std::array<std::string, count> texts = [] {
    std::array<std::string, count> t;
    t.fill(std::string(width, ' '));
    return t;
  }();
  return texts;
}

// Maps 1..count to 0..count-1. The range is tested only under LATX_BOUNDS_CHECK; otherwise the
// caller must keep k within it, as 0 would wrap to the largest size_t.
std::size_t Orbit_Coords::index(int k) {
#ifdef LATX_BOUNDS_CHECK
  if (k < 1 || k > count) {
    std::fprintf(stderr, "bounded_array: index %d of dimension 1 outside 1..%d\n", k, count);
    std::abort();
  }
#endif
  return static_cast<std::size_t>(k - 1);
}

}  // namespace latx_crystallographic_symmetry
