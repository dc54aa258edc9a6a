// The display box and the coordinates of the viewer's scene: the region of
// fractional space in which equivalent atoms are shown, its centre (the
// point the view turns about) and extent (the size the projection takes
// in), the conversion of fractional coordinates into Cartesian ones in
// angstrom through the drawn cell (the identity before any cell), and the
// three scene change flags by which the cell, box and space-group set-ups
// tell the object drawers that their display lists are stale; the redraw
// lowers them after each frame.
//
// The scene's objects are placed at the lattice translations whose copies
// fall in the box. So that no box, however large or however strange its
// limits, makes a build run for ever or draw without end, the translations
// tried stay within max_box_cells of the origin on each axis and every
// build stops at max_drawn_objects copies of its kind (and after
// max_tried_copies candidates), raising limit_message.
#ifndef TDW_BOX_H
#define TDW_BOX_H

#include <array>
#include <string>
#include <vector>

#include "latx_math_3d.h"

namespace tdw_box {

using latx_math_3d::vec3;

// ---------------------------------------------------------------- state

inline vec3<float> box_centre{};   // Cartesian image of the box's midpoint
inline double box_extent = 0.0;    // the largest of a (xmax - xmin), b (ymax - ymin), c (zmax - zmin)
inline bool cell_changed = false;
inline bool box_changed = false;
inline bool symmetry_changed = false;

inline constexpr int max_box_cells = 1000;
inline constexpr long max_drawn_objects = 100000;
inline constexpr long max_tried_copies = 4000000;
// What the last build that met a limit said (empty when none has since the last clear).
inline std::string limit_message;

// ---------------------------------------------------------------- operations

// Sets the box to the default (allocating it), then its centre and extent; box_changed is not set.
void reset_box();
// Recomputes the centre and extent from the box and the cell.
void update_box_frame();
// True when the point lies in the box, faces included (the default box is made when there is none);
// a coordinate that is not a number lies outside.
bool inside_box(const vec3<float>& point);
// M point through the drawn cell, the point itself without a cell.
vec3<float> frac_to_cart(const vec3<float>& point);
// The same for every point of a list.
std::vector<vec3<float>> frac_to_cart_list(const std::vector<vec3<float>>& points);
// The lattice translation (i, j, k) in Cartesian coordinates.
vec3<float> lattice_to_cart(int i, int j, int k);
// Three segments (start, end) through the point along the axes whose direction component is not
// zero, from the box's lower to its upper limit on that axis; zero for the others.
std::array<float, 18> box_axis_lines(const vec3<float>& point, const vec3<int>& directions);

// ---------------------------------------------------------------- translations and limits

// int() of a box limit, truncated toward zero, within max_box_cells (0 for a limit that is not a
// number).
int box_trunc(float limit);

// The lattice translations of one build: from int(min) + low to int(max) + high on each axis.
struct Translation_Range {
  vec3<int> first{};
  vec3<int> last{};
};
// The translations of the box (made when there is none) with the offsets of the caller's loops.
Translation_Range box_translations(int low, int high);

// Calls visit(i, j, k) for every translation of the range, x slowest, until it returns false.
template <class Visit>
void for_each_translation(const Translation_Range& t, Visit visit) {
  for (int i = t.first[0]; i <= t.last[0]; ++i)
    for (int j = t.first[1]; j <= t.last[1]; ++j)
      for (int k = t.first[2]; k <= t.last[2]; ++k)
        if (!visit(i, j, k)) return;
}

// The point moved by the lattice translation (i, j, k).
inline vec3<float> translated(const vec3<float>& p, int i, int j, int k) {
  return {p[0] + static_cast<float>(i), p[1] + static_cast<float>(j), p[2] + static_cast<float>(k)};
}

// Counts the copies of one build against the limits.
class Copy_Budget {
 public:
  // kind names what is counted in the message ("atoms", "bonds", ...).
  explicit Copy_Budget(std::string kind) : kind_(std::move(kind)) {}
  // One candidate tried; false (and the message raised) once too many have been.
  bool try_one();
  // One copy drawn; false (and the message raised) once the limit is reached.
  bool draw_one();
  bool stopped() const { return stopped_; }

 private:
  void stop();
  std::string kind_;
  long tried_ = 0;
  long drawn_ = 0;
  bool stopped_ = false;
};

}  // namespace tdw_box

#endif
