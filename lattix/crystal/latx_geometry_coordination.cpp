// The coordination record: sizing, allocation and release.
#include <algorithm>

#include "latx_geometry.h"
#include "latx_numeric_cast.h"

namespace latx_geometry {

namespace {

// The array given the bounds and zero elements: zeroed in place when it has
// them already (a search repeated on one structure allocates nothing).
template <class Array, class... Bounds>
void zeroed(Array& a, const Bounds&... b) {
  const latx::bounds dims[] = {b...};
  bool same = a.allocated();
  for (int d = 1; same && d <= static_cast<int>(sizeof...(b)); ++d)
    same = a.lbound(d) == dims[d - 1].lo && a.extent(d) == dims[d - 1].extent();
  if (same) a.fill({});
  else a.allocate(b...);
}

}  // namespace

void Allocate_Coordination_Info(int n_atoms, int n_ops, float dmax, int& n_slots) {
  Coordination_Info_Type& c = Coordination_Info;
  // Single-precision steps, as the slot count depends on their rounding.
  const float r = dmax / 0.4f;
  const float volume = r * r * r;
  const int n_vol = latx::saturated_int(volume);
  const int n_img = n_atoms * n_ops;
  c.Max_Neighbours = std::max(n_img, n_vol);
  c.Num_Atoms = n_atoms;
  n_slots = c.Max_Neighbours;
  const latx::bounds atoms{1, n_atoms}, slots{1, c.Max_Neighbours};
  zeroed(c.Neighbour_Count, atoms);
  zeroed(c.Neighbour_Index, slots, atoms);
  zeroed(c.Neighbour_Symop, slots, atoms);
  zeroed(c.Neighbour_Distance, slots, atoms);
  zeroed(c.Neighbour_Sigma, slots, atoms);
  zeroed(c.Neighbour_Translation, latx::bounds{1, 3}, slots, atoms);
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
