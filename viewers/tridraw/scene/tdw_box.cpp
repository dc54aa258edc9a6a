// The display box, its centre and extent, the conversion to Cartesian
// coordinates and the limits of a build.
#include "tdw_box.h"

#include <cmath>
#include <limits>

#include "tdw_document.h"

namespace tdw_box {

namespace doc = tdw_document;

void reset_box() {
  doc::box_limits = doc::default_box;
  update_box_frame();
}

// The centre goes through the matrix of the drawn cell, so this must run again after a change of
// the box or of the cell; set_cell_frame calls it once M is filled. Without a box the old centre
// and extent stay.
void update_box_frame() {
  if (!doc::box_limits) return;
  const std::array<float, 6>& b = *doc::box_limits;
  box_centre = frac_to_cart({0.5f * (b[0] + b[1]), 0.5f * (b[2] + b[3]), 0.5f * (b[4] + b[5])});
  // Edges of 1 match the identity conversion used without a cell. With edges 5, 5 and 10 the
  // default box gives an extent of 10 * 1.3 = 13.
  vec3<float> edges = {1.0f, 1.0f, 1.0f};
  if (doc::cell_object) edges = doc::cell_object->lengths;
  float extent = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) extent = std::max(extent, edges[i] * (b[2 * i + 1] - b[2 * i]));
  box_extent = extent;
}

bool inside_box(const vec3<float>& point) {
  if (!doc::box_limits) reset_box();
  const std::array<float, 6>& b = *doc::box_limits;
  // The negated form matters: comparisons with NaN are false, so a test for "below or above" would
  // let such a point in.
  for (int i = 0; i < 3; ++i)
    if (!(b[2 * i] <= point[i] && point[i] <= b[2 * i + 1])) return false;
  return true;
}

vec3<float> frac_to_cart(const vec3<float>& point) {
  if (!doc::cell_object) return point;
  return latx_math_3d::matmul(doc::cell_object->M, point);
}

std::vector<vec3<float>> frac_to_cart_list(const std::vector<vec3<float>>& points) {
  std::vector<vec3<float>> cart;
  cart.reserve(points.size());
  for (const vec3<float>& p : points) cart.push_back(frac_to_cart(p));
  return cart;
}

vec3<float> lattice_to_cart(int i, int j, int k) {
  return frac_to_cart({static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
}

std::array<float, 18> box_axis_lines(const vec3<float>& point, const vec3<int>& directions) {
  if (!doc::box_limits) reset_box();
  const std::array<float, 6>& b = *doc::box_limits;
  std::array<float, 18> lines{};
  for (int axis = 0; axis < 3; ++axis) {
    if (directions[axis] == 0) continue;
    for (int end = 0; end < 2; ++end) {
      // Each axis owns six floats, start then end: the upper end of axis 1 fills lines[9] to
      // lines[11].
      vec3<float> p = point;
      p[axis] = b[2 * axis + end];
      for (int i = 0; i < 3; ++i) lines[6 * axis + 3 * end + i] = p[i];
    }
  }
  return lines;
}

int box_trunc(float limit) {
  // NaN passes through clamp, and casting it or a float beyond the int range is undefined, so both
  // steps come before the cast. -0.15 gives 0, 1.15 gives 1.
  if (std::isnan(limit)) return 0;
  const float bound = static_cast<float>(max_box_cells);
  return static_cast<int>(std::trunc(std::clamp(limit, -bound, bound)));
}

Translation_Range box_translations(int low, int high) {
  if (!doc::box_limits) reset_box();
  const std::array<float, 6>& b = *doc::box_limits;
  Translation_Range range;
  for (int i = 0; i < 3; ++i) {
    // The offsets are added after the clamp, so a range can pass max_box_cells by the caller's
    // offset.
    range.first[i] = box_trunc(b[2 * i]) + low;
    range.last[i] = box_trunc(b[2 * i + 1]) + high;
  }
  return range;
}

bool Copy_Budget::try_one() {
  if (stopped_) return false;
  if (++tried_ > max_tried_copies) {
    stop();
    return false;
  }
  return true;
}

bool Copy_Budget::draw_one() {
  if (stopped_) return false;
  // Testing before counting keeps drawn_ at the number really drawn, which stop() puts in the
  // message.
  if (drawn_ >= max_drawn_objects) {
    stop();
    return false;
  }
  ++drawn_;
  return true;
}

void Copy_Budget::stop() {
  stopped_ = true;
  limit_message = " The box is too large to show all the " + kind_ + ": " + std::to_string(drawn_) +
                  " of them are drawn. Make the box smaller.";
}

}  // namespace tdw_box
