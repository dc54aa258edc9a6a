// The coordination record: sizing, allocation and release.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "latx_crystal_search_internal.h"
#include "latx_geometry.h"
#include "latx_module_error.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_geometry {

namespace {

// The slots of each atom that may hold values other than zero, when known:
// only the first last_slot[i - 1] slots of atom i, in the arrays whose first
// values are at `first` (a record reallocated or replaced is not the one the
// marks describe).
struct written_slots {
  bool known = false;
  std::vector<int> last_slot;
  const void* first[5] = {};
};

written_slots marks;

const void* const* record_addresses(const Coordination_Info_Type& c) {
  static const void* a[5];
  a[0] = c.Neighbour_Index.data();
  a[1] = c.Neighbour_Symop.data();
  a[2] = c.Neighbour_Distance.data();
  a[3] = c.Neighbour_Sigma.data();
  a[4] = c.Neighbour_Translation.data();
  return a;
}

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

// Zeroes the first `used` of every `per_atom` values of each of the atoms'
// blocks of a.
template <class Array>
void zero_written(Array& a, std::size_t per_atom, std::size_t used_per_slot) {
  auto* v = a.data();
  for (std::size_t i = 0; i < marks.last_slot.size(); ++i) {
    const std::size_t used = static_cast<std::size_t>(marks.last_slot[i]) * used_per_slot;
    std::fill(v + i * per_atom, v + i * per_atom + used, typename Array::value_type{});
  }
}

// The record's arrays with the bounds, all zero: only the slots written
// since the last clearing are zeroed when the arrays are the ones the marks
// describe.
void clear_record(Coordination_Info_Type& c, const latx::bounds& atoms, const latx::bounds& slots) {
  const latx::bounds xyz{1, 3};
  const void* const* now = record_addresses(c);
  const bool partial = marks.known && static_cast<int>(marks.last_slot.size()) == atoms.extent() &&
                       std::equal(now, now + 5, marks.first) && same_shape(c.Neighbour_Count, atoms) &&
                       same_shape(c.Neighbour_Index, slots, atoms) && same_shape(c.Neighbour_Symop, slots, atoms) &&
                       same_shape(c.Neighbour_Distance, slots, atoms) &&
                       same_shape(c.Neighbour_Sigma, slots, atoms) &&
                       same_shape(c.Neighbour_Translation, xyz, slots, atoms);
  if (partial) {
    // Only the slots written since the last clearing can differ from zero.
    const auto per_atom = static_cast<std::size_t>(c.Max_Neighbours);
    c.Neighbour_Count.fill(0);
    zero_written(c.Neighbour_Index, per_atom, 1);
    zero_written(c.Neighbour_Symop, per_atom, 1);
    zero_written(c.Neighbour_Distance, per_atom, 1);
    zero_written(c.Neighbour_Sigma, per_atom, 1);
    zero_written(c.Neighbour_Translation, 3 * per_atom, 3);
  } else {
    zeroed(c.Neighbour_Count, atoms);
    zeroed(c.Neighbour_Index, slots, atoms);
    zeroed(c.Neighbour_Symop, slots, atoms);
    zeroed(c.Neighbour_Distance, slots, atoms);
    zeroed(c.Neighbour_Sigma, slots, atoms);
    zeroed(c.Neighbour_Translation, xyz, slots, atoms);
  }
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
  // The record is all zero; what is written into it from now on is known
  // only once a search of this library starts tracking it.
  marks.known = false;
  marks.last_slot.assign(static_cast<std::size_t>(std::max(n_atoms, 0)), 0);
  const void* const* now = record_addresses(c);
  std::copy(now, now + 5, marks.first);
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
  marks.known = false;
  marks.last_slot.clear();
}

}  // namespace latx_geometry

namespace latx_crystal_search_internal {

void track_coordination_writes() { latx_geometry::marks.known = true; }

void note_coordination_slot(int atom, int slot) {
  auto& last = latx_geometry::marks.last_slot;
  if (atom < 1 || static_cast<std::size_t>(atom) > last.size()) {
    latx_geometry::marks.known = false;  // a record of another size: nothing is known of it
    return;
  }
  int& m = last[static_cast<std::size_t>(atom - 1)];
  m = std::max(m, slot);
}

}  // namespace latx_crystal_search_internal
