// Unit cells from observed reciprocal points: the short spot and inter-spot
// vectors, their parallel groups, bases of three representatives whose direct
// cells index every representative, and their Niggli and conventional cells.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_sxtal_geometry.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_proc_internal.h"
#include "runtime_format.h"

namespace orsc_proc {

namespace op = orsc_param;
namespace m3 = latx_math_3d;
namespace mg = latx_math_general;
namespace cm = latx_crystal_metrics;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using detail::nint;
using detail::write_screen;
using namespace latx_math_3d::vector_arithmetic;

namespace {

// Every vector kept is at least this long, which drops the near-zero differences of coinciding
// points and keeps angle_between from dividing by zero.
constexpr float shortest_length = 0.008f;    // 1/angstrom
constexpr float parallel_angle = 5.0f;       // degrees
constexpr float antiparallel_angle = 175.0f;
// 1/angstrom, measured from the group head: with a head of 0.100, a member of 0.105 is averaged
// in, while a second order at 0.200 is left out.
constexpr float length_agreement = 0.008f;
constexpr float volume_low = 40.0f;          // angstrom^3
constexpr float volume_high = 8000.0f;
constexpr float duplicate_volume = 5.0f;     // per cent
constexpr float agreement_limit = 0.2f;
constexpr int max_candidates = 50;
constexpr float twofold_tolerance = 5.0f;    // degrees
constexpr float conventional_tolerance = 0.4f;

struct Vector {
  vec3<float> v{};
  float length = 0.0f;
};

// A trial direct cell with the three representatives, numbered from 1 with i < j < k, that span
// its reciprocal basis. final_test rebuilds the basis from these numbers, so they hold only for
// the same list of representatives.
struct Candidate {
  std::array<float, 6> cell{};
  float volume = 0.0f;
  int i = 0, j = 0, k = 0;  // the representatives of the basis
};

struct Final_Cell {
  std::array<float, 6> cell{};
  float r = 0.0f;
  // Applied to every 3-D point once this cell is chosen as the best.
  mat3<float> M{};          // Cartesian reciprocal coordinates to indices
  std::string cell_type;
};

float length_of(const vec3<float>& v) { return std::sqrt(m3::dot_product(v, v)); }

mat3<float> as_real(const mat3<int>& m) {
  mat3<float> r{};
  for (std::size_t k = 0; k < m.e.size(); ++k) r.e[k] = static_cast<float>(m.e[k]);
  return r;
}

vec3<float> point(int row) { return {op::points_3d(row, 1), op::points_3d(row, 2), op::points_3d(row, 3)}; }

// Step 3: the points and their differences with lengths in [0.008, L].
std::vector<Vector> short_vectors(float limit) {
  // Only rows flagged as shown take part, so hiding points changes which cells can be found.
  std::vector<int> shown;
  for (int i = 1; i <= op::n_points_3d; ++i)
    if (op::points_3d_show(i)) shown.push_back(i);
  std::vector<Vector> list;
  const auto add = [&list, limit](const vec3<float>& v) {
    const float l = length_of(v);
    if (l >= shortest_length && l <= limit) list.push_back({v, l});
  };
  for (int i : shown) add(point(i));
  // Each pair is taken once, in one direction; the opposite sign needs no entry because
  // parallel_groups joins antiparallel vectors. Before the length filter, n points give n +
  // n(n-1)/2 vectors, so 100 points give 5050.
  for (std::size_t a = 0; a < shown.size(); ++a)
    for (std::size_t b = a + 1; b < shown.size(); ++b) add(point(shown[a]) - point(shown[b]));
  return list;
}

// Step 4: the vectors in increasing length, as the index sort gives them.
void sort_by_length(std::vector<Vector>& list) {
  const int m = static_cast<int>(list.size());
  if (m == 0) return;
  std::vector<float> lengths;
  for (const Vector& v : list) lengths.push_back(v.length);
  std::vector<int> index(static_cast<std::size_t>(m));
  mg::sort_r(lengths, m, index);
  std::vector<Vector> sorted;
  // The sort returns positions counted from 1, hence the k - 1.
  for (int k : index) sorted.push_back(list[static_cast<std::size_t>(k - 1)]);
  list = std::move(sorted);
}

// The angle between two vectors in degrees, the cosine clamped to [-1, 1].
float angle_between(const Vector& a, const Vector& b) {
  // Rounding can push the quotient for parallel vectors just past 1, where acos would give NaN.
  const float c = std::clamp(m3::dot_product(a.v, b.v) / (a.length * b.length), -1.0f, 1.0f);
  return static_cast<float>(std::acos(c) * 180.0 / M_PI);
}

// Step 5: the group heads (numbers from 1) and the mark of every vector.
std::vector<int> parallel_groups(const std::vector<Vector>& list, std::vector<int>& mark) {
  const int m = static_cast<int>(list.size());
  // Entry 0 is unused so that marks share the numbering from 1. A mark of 0 means not yet grouped,
  // h a member along head h, and -h a member pointing against it.
  mark.assign(static_cast<std::size_t>(m + 1), 0);
  std::vector<int> heads;
  for (int i = 1; i <= m - 1; ++i) {
    if (mark[i] == 0) mark[i] = i;
    // A vector already claimed by an earlier head carries that smaller number and starts no group.
    // As the list is sorted by length, each head is the shortest vector of its group.
    if (std::abs(mark[i]) < i) continue;
    heads.push_back(i);
    for (int j = i + 1; j <= m; ++j) {
      if (mark[j] != 0) continue;
      const float angle = angle_between(list[static_cast<std::size_t>(i - 1)], list[static_cast<std::size_t>(j - 1)]);
      // With head 1, a vector at 3 degrees gets mark 1, one at 178 degrees gets -1, and one at 40
      // degrees stays 0 for a later head.
      if (angle < parallel_angle) mark[j] = i;
      else if (angle > antiparallel_angle) mark[j] = -i;
    }
  }
  return heads;
}

// Step 6: one averaged vector per group, with its averaged length.
std::vector<Vector> representatives(const std::vector<Vector>& list, const std::vector<int>& mark,
                                    const std::vector<int>& heads) {
  std::vector<Vector> reps;
  for (int h : heads) {
    const Vector& head = list[static_cast<std::size_t>(h - 1)];
    vec3<float> sum{};
    float sum_length = 0.0f;
    int count = 0;
    for (int j = 1; j <= static_cast<int>(list.size()); ++j) {
      const Vector& v = list[static_cast<std::size_t>(j - 1)];
      // The head always passes its own test, so count is at least 1 at the division below.
      if (std::abs(mark[j]) != h || !(std::abs(v.length - head.length) < length_agreement)) continue;
      // Members marked negative are reversed first; otherwise opposite vectors would cancel in the
      // sum.
      sum = sum + (mark[j] < 0 ? -1.0f : 1.0f) * v.v;
      sum_length += v.length;
      count += 1;
    }
    // The length is the mean of the members' lengths, not the length of the mean vector. It is
    // only reported; the cell search uses v.
    const Vector rep = {sum / static_cast<float>(count), sum_length / static_cast<float>(count)};
    reps.push_back(rep);
    write_screen(rf::format_line("(2i6,f10.4,a,3f10.4,a)", static_cast<int>(reps.size()), count, rep.length, ": [",
                                 rep.v, "]"));
  }
  return reps;
}

// The mean distance of the representatives' indices under M from integers.
float agreement(const mat3<float>& M, const std::vector<Vector>& reps) {
  // The three deviations of a representative are added, but the sum is divided by the number of
  // representatives alone: indices 1.02, 0.01 and 1.97 contribute 0.06. The list must not be
  // empty, which holds because callers already have a basis of three.
  float sum = 0.0f;
  for (const Vector& q : reps)
    for (float x : m3::matmul(M, q.v)) sum += std::abs(x - static_cast<float>(nint(x)));
  return sum / static_cast<float>(reps.size());
}

// With the vectors as columns, V turns indices into Cartesian coordinates and its inverse turns a
// measured vector into indices.
mat3<float> basis(const std::vector<Vector>& reps, int i, int j, int k) {
  return detail::columns_of(reps[static_cast<std::size_t>(i - 1)].v, reps[static_cast<std::size_t>(j - 1)].v,
                    reps[static_cast<std::size_t>(k - 1)].v);
}

// Step 7: the bases of three representatives with acceptable volumes and agreement.
std::vector<Candidate> candidate_cells(const std::vector<Vector>& reps) {
  const int nr = static_cast<int>(reps.size());
  std::vector<Candidate> found;
  // The heads come in increasing length, so the limits on i and j favour bases with two short
  // vectors, while k runs through all the rest.
  for (int i = 1; i <= std::min(4, nr); ++i)
    for (int j = i + 1; j <= std::min(i + 5, nr); ++j)
      for (int k = j + 1; k <= nr; ++k) {
        if (static_cast<int>(found.size()) >= max_candidates) return found;
        const mat3<float> V = basis(reps, i, j, k);
        // A singular basis has an infinite volume.
        const float det = std::abs(m3::determ_a_r(V));
        // V spans the reciprocal cell, so the direct volume is the inverse of its determinant:
        // 0.002 gives 500 cubic angstroms.
        const float volume = det > 0.0f ? 1.0f / det : std::numeric_limits<float>::infinity();
        // Written as a negated range so that a NaN volume is refused too.
        if (!(volume >= volume_low && volume <= volume_high)) continue;
        // The volume alone is compared, and only with accepted candidates: beside 500, a volume of
        // 520 differs by 4 per cent and is dropped, while 530 at 6 per cent goes on. A basis that
        // failed the agreement test does not block a later one of like volume.
        const bool duplicate = std::any_of(found.begin(), found.end(), [volume](const Candidate& c) {
          return std::abs(volume - c.volume) * 100.0f / c.volume < duplicate_volume;
        });
        if (duplicate) continue;
        Candidate c{{}, volume, i, j, k};
        latx_sxtal_geometry::Write_Cell_From_UB(V, std::nullopt, &c.cell);
        // A basis always indexes its own three vectors, so it is the other representatives that
        // decide here.
        if (agreement(m3::invert_sp(V), reps) <= agreement_limit) found.push_back(c);
      }
  return found;
}

// Step 9: the conventional cell of a candidate, when it indexes the representatives.
bool final_test(const Candidate& c, const std::vector<Vector>& reps, Final_Cell& result) {
  const mat3<float> V = basis(reps, c.i, c.j, c.k);
  std::array<float, 6> params = c.cell;
  cm::Cell_Type niggli;
  mat3<float> TN{};
  cm::niggli_cell_abc(params, nullptr, &niggli, &TN);
  write_screen(rf::format_line("(a,6f10.4)", "Niggli Cell: ", niggli.lengths, niggli.angles));
  cm::Twofold_List_Type axes;
  cm::get_twofold_axes(niggli, twofold_tolerance, axes);
  cm::Cell_Type conventional = niggli;
  mat3<float> T = TN;
  // Without a twofold axis there is no higher symmetry to express, so the Niggli cell and its
  // matrix TN stand as the result.
  if (axes.n_axes == 0) {
    result.cell_type = "Triclinic cell (Niggli Cell)";
  } else {
    mat3<int> TC{};
    std::string text;
    bool ok = false;
    cm::get_conventional_cell(axes, conventional, TC, text, ok, conventional_tolerance);
    if (!ok) return false;
    // The matrices chain from right to left: candidate cell to Niggli cell, then Niggli to
    // conventional cell.
    T = m3::matmul(as_real(TC), TN);
    result.cell_type = lsu::trim(text);
  }
  // The inverse of V gives indices on the candidate basis, and T carries them to the final cell,
  // since indices transform like the direct axes.
  result.M = m3::matmul(T, m3::invert_sp(V));
  // Tested again on the final cell, because its indices combine those of the Niggli cell and
  // deviations can add up: 0.05 in h and 0.05 in k may become 0.1 in h + k.
  result.r = agreement(result.M, reps);
  result.cell = {conventional.lengths[0], conventional.lengths[1], conventional.lengths[2],
                 conventional.angles[0],  conventional.angles[1],  conventional.angles[2]};
  return result.r <= agreement_limit;
}

// Step 13: the indices of each plane's basis vectors and its zone axis.
void index_ed_planes() {
  // Reads the indices in points_3d_hkl, so the points must be indexed with the new cell first.
  // Planes whose spot numbers fall outside the point table keep their earlier indices and zone.
  for (int p = 1; p <= op::n_ed_planes; ++p) {
    op::ED_Plane_Type& plane = op::ed_planes(p);
    if (plane.spot_u1 <= 0 || plane.spot_u2 <= 0 || plane.spot_u1 > op::n_points_3d ||
        plane.spot_u2 > op::n_points_3d || !op::points_3d_show(plane.spot_u2))
      continue;
    for (int c = 1; c <= 3; ++c) {
      plane.hkl_u1[static_cast<std::size_t>(c - 1)] = op::points_3d_hkl(c, plane.spot_u1);
      plane.hkl_u2[static_cast<std::size_t>(c - 1)] = op::points_3d_hkl(c, plane.spot_u2);
    }
    // The cross product of two reflections' indices is the direct-space direction normal to both:
    // (1,0,0) and (0,2,0) give (0,0,2), reduced to the zone [0 0 1].
    const vec3<int> normal = m3::cross_product_in(plane.hkl_u1, plane.hkl_u2);
    vec3<int> zone{};
    mg::co_prime_vector(normal, zone);
    for (int c = 1; c <= 3; ++c) op::ed_plane_zones(c, p) = zone[static_cast<std::size_t>(c - 1)];
    write_screen(rf::format_line("(a,i3,a,3i5,a,3i5,a,3i5,a)", "  Reciprocal plane #", p, "  basis indices: (",
                                 plane.hkl_u1, ")  (", plane.hkl_u2, ")    uvw =[", zone, "]"));
  }
}

}  // namespace

// On either early return status stays false and cell 1, the point indices and the planes are left
// as they were. d_min must be above zero.
void search_shortest_vectors(bool& status) {
  status = false;
  float limit = 1.0f / op::d_min;
  // The planes replace the resolution limit by the u2 length of the last plane, or of the tenth
  // when there are more.
  if (op::ed_data && op::n_ed_planes >= 1) limit = op::ed_planes(std::min(op::n_ed_planes, 10)).mod_u2;

  std::vector<Vector> list = short_vectors(limit);
  write_screen(rf::format_line("(a,i6)", " => Number of spot + inter-spot vectors: ", static_cast<int>(list.size())));
  sort_by_length(list);
  std::vector<int> mark;
  const std::vector<int> heads = parallel_groups(list, mark);
  write_screen(rf::format_line("(a,i6,a)", " => There are ", static_cast<int>(heads.size()), " non-parallel vectors"));
  // Fewer than three representatives make no basis, and three in one plane a basis of no
  // volume, which the volume window refuses: either way no candidate cell.
  const std::vector<Vector> reps = representatives(list, mark, heads);
  const std::vector<Candidate> candidates = candidate_cells(reps);
  write_screen(rf::format_line("(a,i4,a)", " => A total of ", static_cast<int>(candidates.size()),
                               " different cells has been found"));
  if (candidates.empty()) return;
  std::vector<Final_Cell> finals;
  for (const Candidate& c : candidates) {
    Final_Cell f;
    if (final_test(c, reps, f)) finals.push_back(f);
  }
  if (finals.empty()) return;

  std::vector<float> rs;
  for (const Final_Cell& f : finals) rs.push_back(f.r);
  std::vector<int> order(finals.size());
  // Lowest agreement value first, so order[0] is the best cell; the entries count from 1.
  mg::sort_r(rs, static_cast<int>(rs.size()), order);
  write_screen(" => Printing the list of distinct cells");
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const Final_Cell& f = finals[static_cast<std::size_t>(order[rank] - 1)];
    write_screen(rf::format_line("(a,i4,a,3f8.3,3f8.2,a,f8.4,a,a)", " -> Cell #", static_cast<int>(rank + 1), ": ",
                                 std::span<const float>(f.cell.data(), 3), std::span<const float>(f.cell.data() + 3, 3),
                                 "  RFactor: ", f.r, "  Cell-Type: ", f.cell_type));
  }

  const Final_Cell& best = finals[static_cast<std::size_t>(order[0] - 1)];
  cm::set_crystal_cell({best.cell[0], best.cell[1], best.cell[2]}, {best.cell[3], best.cell[4], best.cell[5]},
                       op::cells(1));
  // Hidden points are indexed as well, although they had no part in the search.
  for (int i = 1; i <= op::n_points_3d; ++i) {
    const vec3<float> h = m3::matmul(best.M, point(i));
    for (int c = 1; c <= 3; ++c) op::points_3d_hkl(c, i) = nint(h[static_cast<std::size_t>(c - 1)]);
  }
  if (op::ed_data) index_ed_planes();
  status = true;
}

void get_cell_from_3reflections(float m1, float m2, float m3_, float a4, float a5, float a6, const vec3<int>& h1,
                                const vec3<int>& h2, const vec3<int>& h3, Cell_Type& cell, mat3<float>& T, bool& ok,
                                std::string& cell_type) {
  ok = false;
  const float c4 = mg::cosd_sp(a4);
  const float c5 = mg::cosd_sp(a5);
  const vec3<float> w1 = {m1, 0.0f, 0.0f};
  const vec3<float> w2 = {m2 * mg::cosd_sp(a6), m2 * mg::sind_sp(a6), 0.0f};
  // The components are direction cosines; the positive root puts vector 3 above the plane of the
  // first two, and angles of 60 and 60 degrees give z = 0.707. The max keeps the root real when
  // the measured angles are inconsistent.
  const vec3<float> w3 = m3_ * vec3<float>{c4, c5, std::sqrt(std::max(0.0f, 1.0f - c4 * c4 - c5 * c5))};
  const mat3<float> V = detail::columns_of(w1, w2, w3);
  const mat3<float> H = detail::columns_of(m3::as_real(h1), m3::as_real(h2), m3::as_real(h3));
  // Measured vectors and indices satisfy V = B H, so B = V times the inverse of H; the three index
  // triples must be linearly independent. With (2,0,0), (0,1,0) and (0,0,1), the first column of B
  // is half of vector 1.
  const mat3<float> B = m3::matmul(V, m3::invert_sp(H));
  std::array<float, 6> params{};
  latx_sxtal_geometry::Write_Cell_From_UB(B, std::nullopt, &params);
  cm::Cell_Type niggli;
  mat3<float> TN{};
  cm::niggli_cell_abc(params, nullptr, &niggli, &TN);
  cm::Twofold_List_Type axes;
  cm::get_twofold_axes(niggli, 3.0f, axes);
  if (axes.n_axes == 0) {
    ok = true;
    cell_type = "Triclinic cell (Niggli Cell)";
    T = TN;
    cell = niggli;
    return;
  }
  mat3<int> TC{};
  cm::get_conventional_cell(axes, cell, TC, cell_type, ok, 0.3f);
  // T is written whatever ok says, so a caller must look at ok first.
  T = m3::matmul(as_real(TC), TN);
}

}  // namespace orsc_proc
