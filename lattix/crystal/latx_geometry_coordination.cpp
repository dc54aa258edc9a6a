// The coordination record: sizing, allocation and release.
#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "latx_geometry.h"
#include "latx_module_error.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_geometry {

namespace {

// Whether the array has exactly the given bounds.
template <class Array, class... Bounds>
bool same_shape(const Array& a, const Bounds&... b) {
  const latx::bounds dims[] = {b...};
  bool same = a.allocated();
  for (int d = 1; same && d <= static_cast<int>(sizeof...(b)); ++d)
    same = a.lbound(d) == dims[d - 1].lo && a.extent(d) == dims[d - 1].extent();
  return same;
}

// The array given the bounds and zero elements: zeroed in place when it has
// them already (a search repeated on one structure allocates nothing).
template <class Array, class... Bounds>
void zeroed(Array& a, const Bounds&... b) {
  if (same_shape(a, b...)) a.fill({});
  else a.allocate(b...);
}

// The record's arrays with the bounds, every element zero: whoever wrote
// into the record before, nothing of it is left.
void clear_record(Coordination_Info_Type& c, const latx::bounds& atoms, const latx::bounds& slots) {
  const latx::bounds xyz{1, 3};
  zeroed(c.Neighbour_Count, atoms);
  zeroed(c.Neighbour_Index, slots, atoms);
  zeroed(c.Neighbour_Symop, slots, atoms);
  zeroed(c.Neighbour_Distance, slots, atoms);
  zeroed(c.Neighbour_Sigma, slots, atoms);
  zeroed(c.Neighbour_Translation, xyz, slots, atoms);
}

// A record that cannot be held: it is left empty, and the module's error
// names the distance limit and the atom count.
void refuse_record(int n_atoms, float dmax, int& n_slots) {
  Deallocate_Coordination_Info();
  n_slots = 0;
  latx::raise_error(geom_error_flag, geom_error_message,
                    " => The neighbours within " + latx_string_utilities::trim(runtime_format::free_form(dmax)) +
                        " A of " + std::to_string(n_atoms) +
                        " atoms are too many to be held: give a smaller distance limit");
}

}  // namespace

void Allocate_Coordination_Info(int n_atoms, int n_ops, float dmax, int& n_slots) {
  Coordination_Info_Type& c = Coordination_Info;
  // Single-precision steps, as the slot count depends on their rounding.
  const float r = dmax / 0.4f;
  const float volume = r * r * r;
  const int n_vol = latx::saturated_int(volume);
  const long long n_img = static_cast<long long>(n_atoms) * n_ops;
  // The largest array holds three values a slot of every atom; an int counts its elements.
  const long long n_max = std::max<long long>(n_img, n_vol);
  if (n_max * 3 * std::max(n_atoms, 1) > std::numeric_limits<int>::max()) return refuse_record(n_atoms, dmax, n_slots);
  c.Max_Neighbours = static_cast<int>(n_max);
  c.Num_Atoms = n_atoms;
  n_slots = c.Max_Neighbours;
  try {
    clear_record(c, latx::bounds{1, n_atoms}, latx::bounds{1, c.Max_Neighbours});
  } catch (const std::bad_alloc&) {
    return refuse_record(n_atoms, dmax, n_slots);
  }
}

void Deallocate_Coordination_Info() {
  Coordination_Info_Type& c = Coordination_Info;
  c.Neighbour_Count.deallocate();
  c.Neighbour_Index.deallocate();
  c.Neighbour_Symop.deallocate();
  c.Neighbour_Distance.deallocate();
  c.Neighbour_Sigma.deallocate();
  c.Neighbour_Translation.deallocate();
  c.Num_Atoms = 0;
  c.Max_Neighbours = 0;
}

}  // namespace latx_geometry
