// Point sets: allocation and release, orbit numbers under a space group,
// images in a new cell; the rotation axis and angle of a matrix.
#include <algorithm>
#include <cmath>
#include <new>

#include "latx_crystal_search_internal.h"
#include "latx_geometry.h"
#include "latx_math_general.h"

namespace latx_geometry {

namespace {

using latx_crystallographic_symmetry::applyso;
using latx_crystallographic_symmetry::lattice_trans;
using latx_crystallographic_symmetry::Space_Group_Type;
using namespace latx_math_3d::vector_arithmetic;
namespace search = latx_crystal_search_internal;

// Reported for a failed allocation, to tell it from status 1, which Allocate_Point_Set gives for a
// size below 1.
constexpr int allocation_failed = 2;

// Allocates an array that is not allocated yet; status keeps the first failure.
template <class T, class... B>
void allocate_missing(latx::bounded_array<T, sizeof...(B)>& a, int& status, B... b) {
  // An array that exists keeps its present size, whatever bounds are asked for.
  if (a.allocated()) return;
  try {
    a.allocate(b...);
  } catch (const std::bad_alloc&) {
    if (status == 0) status = allocation_failed;
  }
}

// Old-axis translation range (lo, hi) covering the new cell whose basis rows m gives.
void translation_range(const mat3<float>& m, vec3<int>& lo, vec3<int>& hi) {
  for (int j = 1; j <= 3; ++j) {
    const float a = m(1, j), b = m(2, j), c = m(3, j);
    // The eight corners of the new cell along old axis j. Rows (1,1,0), (-1,1,0), (0,0,1) give -1
    // to 1 on the first axis, 0 to 2 on the second and 0 to 1 on the third.
    const float corners[8] = {0.0f, a, b, c, a + b, a + c, b + c, a + b + c};
    lo[j - 1] = search::nint(std::min(0.0f, *std::min_element(corners, corners + 8)));
    // The upper end is at least 1, so a new cell smaller than the old one still gets the
    // translations 0 and 1.
    hi[j - 1] = search::nint(std::max(1.0f, *std::max_element(corners, corners + 8)));
  }
}

// Room for point c in new_set, the arrays grown (contents kept) when full.
void make_room(Point_Set_Type& s, int c) {
  const int capacity = s.labels.allocated() ? s.labels.extent(1) : 0;
  if (c <= capacity && s.tags.allocated() && s.coords.allocated()) return;
  // Doubling keeps the number of reallocations low: from an empty set the capacity goes 1, 2, 4,
  // 8. Point c is not written yet, so only the points before it are copied, which requires c to be
  // at most one above the capacity.
  const int n = std::max(2 * capacity, c);
  Point_Set_Type grown;
  grown.labels.allocate(latx::bounds{1, n});
  grown.tags.allocate(latx::bounds{1, n});
  grown.coords.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
  grown.labels.fill(std::string(12, ' '));
  for (int k = 1; k < c; ++k) {
    grown.labels(k) = s.labels(k);
    search::set_column(grown.coords, k, search::column(s.coords, k));
  }
  // The old arrays are replaced only after all three new ones exist, so a failed allocation leaves
  // the set as it was.
  s.labels = std::move(grown.labels);
  s.tags = std::move(grown.tags);
  s.coords = std::move(grown.coords);
}

// Compares with the first count points only; a count of 0 reads no array and gives false. The
// symbol P admits whole cell translations alone, so points that differ by a centring vector stay
// separate.
bool is_copy(const Point_Set_Type& s, int count, const vec3<float>& x) {
  for (int q = count; q >= 1; --q)
    if (lattice_trans(search::column(s.coords, q) - x, "P")) return true;
  return false;
}

}  // namespace

void Allocate_Point_Set(int n, Point_Set_Type& set, int& status) {
  // A size below 1 is refused before the set is touched.
  if (n < 1) {
    status = 1;
    return;
  }
  status = 0;
  allocate_missing(set.labels, status, latx::bounds{1, n});
  allocate_missing(set.tags, status, latx::bounds{1, n});
  allocate_missing(set.coords, status, latx::bounds{1, 3}, latx::bounds{1, n});
  set.labels.fill(std::string(12, ' '));
  set.num_points = 0;
  set.tags.fill(0);
  set.coords.fill(0.0f);
}

void Deallocate_Point_Set(Point_Set_Type& set) {
  set.labels.deallocate();
  set.tags.deallocate();
  set.coords.deallocate();
}

// Gives equivalent points one number, counted from 1 in the order the orbits are met. If points 1
// and 3 of four are equivalent, the tags become 1, 2, 1, 3.
void Assign_Orbit_Numbers(const Space_Group_Type& spg, Point_Set_Type& set) {
  set.tags.fill(0);
  int r = 0;
  for (int i = 1; i <= set.num_points; ++i) {
    if (set.tags(i) != 0) continue;
    set.tags(i) = ++r;
    const vec3<float> x = search::column(set.coords, i);
    for (int j = 1; j <= spg.Multiplicity; ++j) {
      const vec3<float> y = search::modulo_lat(applyso(spg.SymOp(j), x));
      // The search can start at i because every earlier point already has its number.
      for (int k = i; k <= set.num_points; ++k)
        if (set.tags(k) == 0 && lattice_trans(search::column(set.coords, k) - y, spg.Latt_Symb)) set.tags(k) = r;
    }
  }
}

// The rows of m are the new basis vectors in the old axes and o is the new origin. The two sets
// must be different objects, as new points are written while the old ones are still being read.
void Transform_Point_List(const mat3<float>& m, const vec3<float>& o, const Point_Set_Type& set,
                          Point_Set_Type& new_set, int& status) {
  status = 0;
  mat3<float> minv{};
  latx_math_3d::matrix_inverse(m, minv, status);
  if (status != 0) {
    status = 1;
    return;
  }
  vec3<int> lo{}, hi{};
  translation_range(m, lo, hi);
  // Coordinates transform with the transposed inverse when the basis vectors are the rows of m.
  const mat3<float> minv_t = latx_math_3d::transpose(minv);
  int c = 0;
  for (int p = 1; p <= set.num_points; ++p)
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          const vec3<float> d = search::column(set.coords, p) + search::as_real(vec3<int>{t1, t2, t3}) - o;
          const vec3<float> x = search::modulo_lat(latx_math_3d::matmul(minv_t, d));
          // Several translations lead to the same point. With a doubled and x = 0.25, translations
          // 0, 1 and 2 give 0.125, 0.625 and again 0.125, so two points remain.
          if (is_copy(new_set, c, x)) continue;
          make_room(new_set, ++c);
          search::set_column(new_set.coords, c, x);
          // The number runs over the whole new set and does not restart for each old point.
          new_set.labels(c) = search::fit_width(search::trim(set.labels(p)) + "_" + search::number_1_to_3_digits(c), 12);
        }
  new_set.num_points = c;
}

void Rotation_Axis_Angle(const mat3<float>& r, vec3<float>& axis, float& angle) {
  float c = 0.5f * (r(1, 1) + r(2, 2) + r(3, 3) - 1.0f);
  // Rounding can push the cosine slightly past 1 or -1, where the arc cosine is undefined.
  c = std::min(std::max(c, -1.0f), 1.0f);
  angle = latx_math_general::acosd_sp(c);
  // At 180 degrees the matrix is symmetric and the differences used below vanish. The diagonal
  // gives the axis instead, as r(i,i) + 1 is twice the square of its unit component: diag(-1,-1,1)
  // gives (0, 0, 1.414).
  if (std::fabs(std::fabs(angle) - 180.0f) < 0.001f) {
    const float s2 = r(1, 2) < 0.0f ? -1.0f : 1.0f;
    const float s3 = r(1, 3) < 0.0f ? -1.0f : 1.0f;
    axis = {std::sqrt(r(1, 1) + 1.0f), s2 * std::sqrt(r(2, 2) + 1.0f), s3 * std::sqrt(r(3, 3) + 1.0f)};
    return;
  }
  // This axis is not normalised: its length is 2 sin(angle), so the identity gives a zero vector.
  // With r(1,2) = 1, r(2,1) = -1 and r(3,3) = 1, the rest zero, it is (0, 0, 2) at 90 degrees.
  axis = {r(2, 3) - r(3, 2), r(3, 1) - r(1, 3), r(1, 2) - r(2, 1)};
}

}  // namespace latx_geometry
