// Lattice vectors of special geometry: the shortest basis of a zone or a lattice
// plane, the lattice twofold axes, and the conventional cell decided from them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "latx_crystal_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "runtime_format.h"

namespace latx_crystal_metrics {

namespace {

using latx_crystal_internal::column;
using latx_crystal_internal::dot_product;
using latx_crystal_internal::identity3;
using latx_crystal_internal::norm;
using latx_crystal_internal::row;
using latx_crystal_internal::set_row;
using latx_math_3d::cross_product_sp;
using latx_math_3d::determ_a_i;
using latx_math_general::acosd_sp;
using latx_math_general::co_linear_i;
using latx_math_general::co_prime;
using namespace latx_math_3d::vector_arithmetic;

// Halves are rounded away from zero: 2.5 gives 3 and -2.5 gives -3.
int nint(float x) { return static_cast<int>(std::lround(x)); }

bool colinear(const vec3<int>& a, const vec3<int>& b) {
  return co_linear_i(std::span<const int>(a), std::span<const int>(b), 3);
}

bool coprime(const vec3<int>& v, int p) { return co_prime(std::span<const int>(v), p); }


// Squared length w^T g w. With GD it is in square angstroms, with GR it is 1/d^2, so bounds
// compared with it must be squared as well.
float metric_square(const vec3<int>& w, const mat3<float>& g) {
  float s = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s += static_cast<float>(w[i - 1]) * g(i, j) * static_cast<float>(w[j - 1]);
  return s;
}

// A vector with at least two negative components, or one negative and two zeros, is negated.
vec3<int> sign_rule(const vec3<int>& v) {
  // (-1,-1,2) becomes (1,1,-2) and (0,-1,0) becomes (0,1,0), while (1,-1,0) has a single negative
  // and a single zero and stays.
  const int negative = (v[0] < 0) + (v[1] < 0) + (v[2] < 0);
  const int zero = (v[0] == 0) + (v[1] == 0) + (v[2] == 0);
  return negative >= 2 || (negative == 1 && zero == 2) ? -v : v;
}

// The running pair of shortest vectors of get_basis_from_uvw.
struct shortest_pair {
  // p and q start as placeholders with a large squared length. The counts k_p and k_q stay 0 until
  // real vectors take their places, and tell the caller whether the pair is usable.
  vec3<int> p{71, 121, 113};
  vec3<int> q{117, 91, -111};
  float s_p = 100000.0f;
  float s_q = 100000.0f;
  int k_p = 0;
  int k_q = 0;

  // Keeps s_p <= s_q, s being the squared length of w. Squared lengths 9 and then 4 in different
  // directions leave the second vector in p and the first in q, with k_q = 1.
  void consider(const vec3<int>& w, float s) {
    // A vector no shorter than p can only improve q, and only if it is not parallel to p. An equal
    // length also ends up here, so the first vector found keeps its place.
    if (s >= s_p) {
      if (!colinear(w, p) && s < s_q) {
        q = w;
        s_q = s;
        ++k_q;
      }
      return;
    }
    // The old p moves down to q unless the new vector is parallel to it; in that case q stays,
    // since the pair must span a plane.
    if (!colinear(w, p)) {
      q = p;
      s_q = s_p;
      // The first real vector pushes the placeholder down to q, which must not count as a find.
      if (k_p > 0) ++k_q;
    }
    p = w;
    s_p = s;
    ++k_p;
  }
};

// ---------------------------------------------------------- conventional cell

// The state of one decision of get_conventional_cell.
struct conventional {
  // tr, message and ok refer to the caller's own outputs, so whatever a step writes before failing
  // stays visible there.
  const Twofold_List_Type& list;
  mat3<int>& tr;
  std::string& message;
  bool& ok;
  float tol;
  // Cosine of 90 - tol, that is sin(tol), the bound for perpendicular. For tol = 3 degrees it is
  // about 0.052.
  float s_tol;
  float told;

  // k counts from 1, as in the list that get_twofold_axes fills.
  vec3<int> axis(int k) const { return {list.direct_axis(1, k), list.direct_axis(2, k), list.direct_axis(3, k)}; }
  vec3<float> cart_axis(int k) const { return {list.cart_axis(1, k), list.cart_axis(2, k), list.cart_axis(3, k)}; }
  // Takes the lattice vectors from the twofold list and not from a cell, so integer rows and
  // twofold axes share one Cartesian frame.
  vec3<float> cart(const vec3<int>& u) const {
    vec3<float> v{};
    for (int x = 0; x < 3; ++x)
      v[x] = static_cast<float>(u[0]) * list.a_cart[x] + static_cast<float>(u[1]) * list.b_cart[x] +
             static_cast<float>(u[2]) * list.c_cart[x];
    return v;
  }
  vec3<int> tr_row(int r) const { return row(tr, r); }
  // Compares |cos| with s_tol, so either sense of a vector will do and the angle may be off 90
  // degrees by just under tol.
  bool perpendicular(const vec3<float>& x, const vec3<float>& y) const {
    return std::abs(dot_product(x, y) / (norm(x) * norm(y))) < s_tol;
  }
  bool near_angle(const vec3<float>& x, const vec3<float>& y, float target) const {
    return std::abs(angle(x, y) - target) <= tol;
  }
  static float angle(const vec3<float>& x, const vec3<float>& y) {
    return acosd_sp(dot_product(x, y) / (norm(x) * norm(y)));
  }
  // A null text leaves the message as it was; ok becomes false either way.
  void fail(const char* text) {
    if (text) message = text;
    ok = false;
  }
  void set_rows(int a, int b, int c) {
    set_row(tr, 1, axis(a));
    set_row(tr, 2, axis(b));
    set_row(tr, 3, axis(c));
  }
  // Negates row 3 when the determinant is negative; returns the determinant.
  int right_handed() {
    // Negating one row changes the sign of the determinant but not its size, so -2 becomes 2. The
    // value returned is the number of lattice points in the new cell, or 0 for dependent rows.
    if (determ_a_i(tr) < 0) set_row(tr, 3, -tr_row(3));
    return determ_a_i(tr);
  }
  // The first of the given row sums with a common factor 2 or 3, or -1.
  int centring(std::initializer_list<vec3<int>> sums) const {
    int k = 0;
    for (const vec3<int>& s : sums) {
      // A sum whose components share a factor is a multiple of a shorter lattice vector. With b =
      // (1,0,1) and c = (-1,0,1), b + c = (0,0,2), so (b + c)/2 is a lattice point and the A face
      // is centred.
      if (!coprime(s, 3)) return k;
      ++k;
    }
    return -1;
  }
  void name_centring(int k, std::initializer_list<const char*> names) {
    // The names must stand in the same order as the sums given to centring. For k = -1 the message
    // is left alone.
    if (k >= 0) message = *(names.begin() + k);
  }
};

// Candidates i = -3..3, j = -3..3, k = 0..3 with no common factor 2 or 3.
template <class F>
void for_each_candidate(F&& f) {
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = 0; k <= 3; ++k) {
        const vec3<int> u{i, j, k};
        // The callback returns true to end the whole search. As k starts at 0, a direction and its
        // opposite both turn up only in the plane k = 0.
        if (coprime(u, 3) && f(u)) return;
      }
}

void build_cell(const conventional& st, Cell_Type& cell) {
  // The rows of tr are the new axes in the old basis; taken to Cartesian vectors they give the six
  // parameters from which the cell is set.
  const vec3<float> a = st.cart(st.tr_row(1)), b = st.cart(st.tr_row(2)), c = st.cart(st.tr_row(3));
  set_crystal_cell({norm(a), norm(b), norm(c)},
                   {conventional::angle(b, c), conventional::angle(a, c), conventional::angle(a, b)}, cell);
}

// Index (from 0) of the shortest vector, the first on equal lengths, not excluded.
int shortest(const std::vector<vec3<float>>& v, int excluded) {
  // Returns -1 when nothing is left to choose from. Passing -1 as excluded leaves out no vector.
  int best = -1;
  for (int k = 0; k < static_cast<int>(v.size()); ++k)
    if (k != excluded && (best < 0 || norm(v[k]) < norm(v[best]))) best = k;
  return best;
}

bool monoclinic(conventional& st) {
  const vec3<float> b = st.cart_axis(1);
  // The single twofold axis becomes b; a and c are then the two shortest lattice vectors found
  // perpendicular to it.
  set_row(st.tr, 2, st.axis(1));
  std::vector<vec3<int>> found;
  std::vector<vec3<float>> carts;
  for_each_candidate([&](const vec3<int>& u) {
    const vec3<float> v = st.cart(u);
    if (!st.perpendicular(v, b)) return false;
    // Parallel vectors are dropped, so the second shortest cannot be a multiple or the opposite of
    // the first.
    for (const vec3<int>& f : found)
      if (colinear(u, f)) return false;
    found.push_back(u);
    carts.push_back(v);
    return found.size() == 48;
  });
  const int first = shortest(carts, -1);
  const int second = shortest(carts, first);
  // Two independent vectors are needed for a and c. With fewer, the message is left unchanged and
  // no cell is built.
  if (second < 0) {
    st.fail(nullptr);
    return false;
  }
  set_row(st.tr, 1, found[first]);
  set_row(st.tr, 3, found[second]);
  if (determ_a_i(st.tr) < 0) set_row(st.tr, 2, -st.tr_row(2));
  // Makes beta obtuse. Negating c turns an angle of 80 into 100, and negating b as well keeps the
  // determinant positive.
  if (dot_product(st.cart(st.tr_row(1)), st.cart(st.tr_row(3))) > 0.0f) {
    set_row(st.tr, 2, -st.tr_row(2));
    set_row(st.tr, 3, -st.tr_row(3));
  }
  const int det = determ_a_i(st.tr);
  const vec3<int> ra = st.tr_row(1), rb = st.tr_row(2), rc = st.tr_row(3);
  if (det == 1) {
    st.message = "Monoclinic, primitive cell";
  } else if (det == 2) {
    // B-centring is not tried: (a + c)/2 or (a - c)/2 would be shorter than c and would have been
    // chosen as an axis itself.
    st.name_centring(st.centring({rb + rc, ra + rb + rc, ra + rb}),
                     {"Monoclinic, A-centred cell", "Monoclinic, I-centred cell", "Monoclinic, C-centred cell"});
  } else if (det >= 3) {
    // ok becomes false, yet the function goes on to return true, so the cell is still built from
    // these rows.
    st.fail("Error in monoclinic cell");
  }
  return true;
}

bool orthorhombic(conventional& st) {
  // The rows already hold three perpendicular axes. The determinant counts lattice points per
  // cell: 1 for P, 2 for a single centring, 4 for F.
  const int det = st.right_handed();
  const vec3<int> ra = st.tr_row(1), rb = st.tr_row(2), rc = st.tr_row(3);
  if (det == 1) {
    st.message = "Orthorhombic, Primitive cell";
  } else if (det == 2) {
    st.name_centring(st.centring({rb + rc, ra + rb + rc, ra + rb, ra + rc}),
                     {"Orthorhombic, A-centred cell", "Orthorhombic, I-centred cell",
                      "Orthorhombic, C-centred cell", "Orthorhombic, B-centred cell"});
  } else if (det >= 3) {
    st.message = "Orthorhombic, F-centred cell";
  }
  return true;
}

bool trigonal(conventional& st) {
  static const char* failed = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
  const vec3<int> ra = st.tr_row(1), rb = st.tr_row(2), rc = st.tr_row(3);
  const vec3<float> a = st.cart(ra), b = st.cart(rb), c = st.cart(rc);
  // alpha (b, c) gives a = b, b = s c; beta (a, c) a = a, b = s c; gamma (a, b) a = a, b = s b.
  const vec3<float>* pairs[3][2] = {{&b, &c}, {&a, &c}, {&a, &b}};
  const vec3<int> new_a[3] = {rb, ra, ra};
  const vec3<int> new_b[3] = {rc, rc, rb};
  int pick = -1, s = 1;
  // A pair at 120 degrees is preferred. Failing that, one at 60 is taken with its second vector
  // negated, which turns 60 into 120.
  for (int k = 0; k < 3 && pick < 0; ++k)
    if (st.near_angle(*pairs[k][0], *pairs[k][1], 120.0f)) pick = k;
  for (int k = 0; k < 3 && pick < 0; ++k)
    if (st.near_angle(*pairs[k][0], *pairs[k][1], 60.0f)) pick = k, s = -1;
  if (pick < 0) return st.fail(failed), false;
  set_row(st.tr, 1, new_a[pick]);
  set_row(st.tr, 2, s > 0 ? new_b[pick] : -new_b[pick]);
  const vec3<float> na = st.cart(st.tr_row(1)), nb = st.cart(st.tr_row(2));
  bool found = false;
  // Takes the first lattice vector perpendicular to both new axes. Having no common factor, it is
  // the shortest in its direction, so the choice does not lengthen c.
  for_each_candidate([&](const vec3<int>& u) {
    const vec3<float> v = st.cart(u);
    if (!st.perpendicular(v, na) || !st.perpendicular(v, nb)) return false;
    set_row(st.tr, 3, u);
    return found = true;
  });
  if (!found) return st.fail(failed), false;
  const int det = st.right_handed();
  const vec3<int> r1 = st.tr_row(1), r2 = st.tr_row(2), r3 = st.tr_row(3);
  if (det == 1) st.message = "Primitive hexagonal cell";
  // Three lattice points mean a rhombohedral lattice on hexagonal axes. In the obverse setting (2a
  // + b + c)/3 is a lattice point: rows (1,-1,0), (0,1,-1), (1,1,1) have determinant 3 and 2a + b
  // + c = (3,0,0), which has the factor 3.
  if (det == 3)
    st.message = coprime(r1 + r1 + r2 + r3, 3) ? "Rhombohedral, reverse setting cell"
                                                 : "Rhombohedral, obverse setting cell";
  return true;
}

bool three_axes(conventional& st) {
  const float m[3] = {st.list.length(1), st.list.length(2), st.list.length(3)};
  const int lo = static_cast<int>(std::min_element(m, m + 3) - m) + 1;
  const int hi = static_cast<int>(std::max_element(m, m + 3) - m) + 1;
  // Orders the axes from shortest to longest. The indices 1, 2 and 3 add up to 6, so 6 - lo - hi
  // is the one left: lo = 3 and hi = 1 leave 2. With equal lengths the order of the list is kept.
  if (lo == hi)
    st.set_rows(1, 2, 3);
  else
    st.set_rows(lo, 6 - lo - hi, hi);
  const vec3<float> a = st.cart(st.tr_row(1)), b = st.cart(st.tr_row(2)), c = st.cart(st.tr_row(3));
  // Three twofold axes fit two systems. Mutually perpendicular ones are orthorhombic; otherwise
  // they should lie in one plane and are tried as trigonal.
  if (st.perpendicular(a, b) && st.perpendicular(a, c) && st.perpendicular(b, c)) return orthorhombic(st);
  return trigonal(st);
}

bool tetragonal(conventional& st) {
  const int n = st.list.n_axes;
  // Sized n + 1 because the axes are numbered from 1; element 0 is not used.
  std::vector<bool> used(n + 1, false);
  int ia = 0, ib = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const vec3<float> x = st.cart_axis(i), y = st.cart_axis(j);
      if (!st.near_angle(x, y, 45.0f) && !st.near_angle(x, y, 135.0f)) continue;
      used[i] = used[j] = true;
      // Four of the five axes lie in the plane normal to c, 45 degrees apart, with edges and
      // diagonals alternating. The shorter one of a pair is the edge. The first pair fixes ia, and
      // each later pair overwrites ib, so the last one decides it.
      const int shorter = st.list.length(j) < st.list.length(i) ? j : i;
      (ia == 0 ? ia : ib) = shorter;
    }
  if (ib == 0) return st.fail("Basis vectors a-b not found!"), false;
  int ic = 0;
  // The c axis makes no angle of 45 or 135 with the others, so it is the first axis left unmarked.
  for (int k = 1; k <= n && ic == 0; ++k)
    if (!used[k]) ic = k;
  // ia equal to ib would give two identical rows and no cell.
  if (ic == 0 || ia == ib) return st.fail(nullptr), false;
  st.set_rows(ia, ib, ic);
  const int det = st.right_handed();
  if (det >= 3) return st.fail("Error in tetragonal cell"), false;
  if (det == 1) st.message = "Tetragonal, Primitive cell";
  if (det == 2) st.message = "Tetragonal, I-centred cell";
  return true;
}

bool hexagonal(conventional& st) {
  const int n = st.list.n_axes;
  int ia = 0, ib = 0;
  // Six of the seven axes lie in one plane in two sets of different length, so the pair for a and
  // b must also agree in length within told.
  for (int i = 1; i <= n && ia == 0; ++i)
    for (int j = i + 1; j <= n && ia == 0; ++j)
      if (st.near_angle(st.cart_axis(i), st.cart_axis(j), 120.0f) &&
          std::abs(st.list.length(i) - st.list.length(j)) < st.told)
        ia = i, ib = j;
  if (ia == 0) return st.fail(nullptr), false;
  int ic = 0;
  // c is the first axis at 90 degrees to both a and b; an axis inside their plane cannot meet both
  // conditions.
  for (int k = 1; k <= n && ic == 0; ++k)
    if (st.near_angle(st.cart_axis(k), st.cart_axis(ia), 90.0f) &&
        st.near_angle(st.cart_axis(k), st.cart_axis(ib), 90.0f))
      ic = k;
  if (ic == 0) return st.fail("The c-axis of a hexagonal cell was not found!"), false;
  st.set_rows(ia, ib, ic);
  const int det = st.right_handed();
  if (det == 1) st.message = "Hexagonal, Primitive cell";
  // A larger determinant changes only the message: ok stays true and the cell is built.
  if (det >= 2) st.message = "Hexagonal, centred cell? possible mistake";
  return true;
}

bool cubic(conventional& st) {
  const int n = st.list.n_axes;
  const auto square = [&](int i, int j) {
    return st.near_angle(st.cart_axis(i), st.cart_axis(j), 90.0f) &&
           std::abs(st.list.length(i) - st.list.length(j)) < st.told;
  };
  int ia = 0, ib = 0, ic = 0;
  // Of the nine axes three run along the edges and six along face diagonals. Only a triple that is
  // mutually perpendicular and equal in length can serve as edges.
  for (int i = 1; i <= n && ia == 0; ++i)
    for (int j = i + 1; j <= n && ia == 0; ++j)
      for (int k = j + 1; k <= n && ia == 0; ++k)
        if (square(i, j) && square(i, k) && square(j, k)) ia = i, ib = j, ic = k;
  // A determinant of 0 covers both a missing triple, for which tr is left untouched, and dependent
  // rows.
  const int det = ia == 0 ? 0 : (st.set_rows(ia, ib, ic), st.right_handed());
  if (det == 0) return st.fail("Pseudo-cubic but tolerance too small ... "), false;
  const vec3<int> ra = st.tr_row(1), rb = st.tr_row(2), rc = st.tr_row(3);
  if (det == 1) {
    st.message = "Cubic, Primitive cell";
  } else if (det == 2) {
    // The sums and the names run in step: A, I, C, B.
    st.name_centring(st.centring({rb + rc, ra + rb + rc, ra + rb, ra + rc}),
                     {"Cubic, A-centred cell", "Cubic, I-centred cell", "Cubic, C-centred cell",
                      "Cubic, B-centred cell"});
  } else {
    st.message = "Cubic, F-centred cell";
  }
  return true;
}

}  // namespace

void get_basis_from_uvw(float dmin, const vec3<int>& uvw, const Cell_Type& cell, Zone_Basis_Type& zone,
                        bool& ok, const bool* mode) {
  zone.layer = 0;
  zone.uvw = uvw;
  ok = false;
  const vec3<int> mag = {std::abs(uvw[0]), std::abs(uvw[1]), std::abs(uvw[2])};
  // The largest component becomes the divisor below, so it is nonzero for any uvw other than
  // (0,0,0). q and r are the two remaining positions in rising order.
  const int p = static_cast<int>(std::max_element(mag.begin(), mag.end()) - mag.begin());
  const int q = p == 0 ? 1 : 0;
  const int r = p == 2 ? 1 : 2;
  const int limit = 3 * mag[p];
  const vec3<int> u = uvw[p] < 0 ? -uvw : uvw;
  // Only whether mode is null counts, not the value it points to. Null searches reciprocal vectors
  // with spacing of at least dmin; otherwise direct vectors no longer than dmin are searched.
  const mat3<float>& g = mode ? cell.GD : cell.GR;
  const float bound = mode ? dmin * dmin : 1.0f / (dmin * dmin);
  // Largest index tried along one axis. Without mode, c = 10 and dmin = 2 give 6, but for uvw =
  // (0,0,1) the limit of 3 cuts it down.
  const auto range = [&](int i) {
    const float c = cell.lengths[i];
    return std::min(limit, nint(mode ? dmin / c + 1.0f : c / dmin + 1.0f));
  };
  const int nq = range(q), nr = range(r);
  shortest_pair pair;
  for (int i = nq; i >= -nq; --i)
    for (int j = nr; j >= -nr; --j) {
      if (i == 0 && j == 0) continue;
      // Solves w . u = 0 for the component at p. With uvw = (1,1,2), i = j = 1 gives t = -2 and w
      // = (1,1,-1), whereas i = 1, j = 0 gives t = -1, which 2 does not divide, and is skipped.
      const int t = -(i * u[q] + j * u[r]);
      if (t % u[p] != 0) continue;
      vec3<int> w{};
      w[p] = t / u[p];
      w[q] = i;
      w[r] = j;
      const float s = metric_square(w, g);
      if (s >= 1.0e-20f && s <= bound) pair.consider(w, s);
    }
  zone.basis1 = sign_rule(pair.p);
  zone.basis2 = sign_rule(pair.q);
  // Both vectors must come from the search. When ok is false, basis1 or basis2 may still be a
  // placeholder.
  ok = pair.k_p > 0 && pair.k_q > 0;
}

void get_twofold_axes(const Cell_Type& cell, float tol, Twofold_List_Type& twofold) {
  // Clears the axes of any earlier call. The method looks for direct vectors u and reciprocal
  // vectors h that are nearly parallel, with |u . h| equal to 1 or 2, since such a pair marks a
  // twofold axis of the lattice.
  twofold = Twofold_List_Type{};
  twofold.a_cart = column(cell.Cr_Orth_cel, 1);
  twofold.b_cart = column(cell.Cr_Orth_cel, 2);
  twofold.c_cart = column(cell.Cr_Orth_cel, 3);
  const vec3<float>&a = twofold.a_cart, &b = twofold.b_cart, &c = twofold.c_cart;
  // b x c, c x a and a x b divided by the volume are the reciprocal vectors in the same Cartesian
  // frame, so vu . vh equals the integer u . h.
  vec3<vec3<float>> recip_cart = {cross_product_sp(b, c), cross_product_sp(c, a), cross_product_sp(a, b)};
  for (vec3<float>& v : recip_cart)
    for (float& x : v) x /= cell.volume;
  const auto combine = [](const vec3<int>& n, const vec3<float>& e1, const vec3<float>& e2, const vec3<float>& e3) {
    vec3<float> v{};
    for (int x = 0; x < 3; ++x) v[x] = n[0] * e1[x] + n[1] * e2[x] + n[2] * e3[x];
    return v;
  };
  std::vector<vec3<int>> candidates;
  // i does not go below 0, which leaves out most opposite pairs; those with i = 0 are caught by
  // the check for known axes.
  for (int i = 2; i >= 0; --i)
    for (int j = 2; j >= -2; --j)
      for (int k = 2; k >= -2; --k)
        if (coprime({i, j, k}, 2)) candidates.push_back({i, j, k});

  struct axis_entry {
    vec3<float> cart;
    vec3<int> u, h;
    int dot_index;
    float deviation, length;
  };
  std::vector<axis_entry> axes;
  const vec3<int> probe{17, 41, 71};
  for (const vec3<int>& u : candidates) {
    if (axes.size() == 12) break;
    const vec3<float> vu = combine(u, a, b, c);
    for (const vec3<int>& h : candidates) {
      const int uh = std::abs(u[0] * h[0] + u[1] * h[1] + u[2] * h[2]);
      if (uh != 1 && uh != 2) continue;
      const vec3<float> vh = combine(h, recip_cart[0], recip_cart[1], recip_cart[2]);
      // |vu x vh| / |vu . vh| is the tangent of the angle between the two vectors, so dev is their
      // misfit in degrees, whichever way h points.
      const float dev = latx_math_general::atand_sp(norm(cross_product_sp(vu, vh)) / static_cast<float>(uh));
      if (dev > tol) continue;
      // The determinant vanishes when u is parallel or opposite to an axis already kept, so one
      // direction is not listed twice.
      const bool known = std::any_of(axes.begin(), axes.end(), [&](const axis_entry& e) {
        return latx_math_3d::determ_v_i(probe, u, e.u) == 0;
      });
      if (!known) axes.push_back({vu, u, h, uh, dev, norm(vu)});
      // The first h that fits settles this u, whether or not the axis was new.
      break;
    }
  }
  const int n = static_cast<int>(axes.size());
  std::vector<float> lengths(n);
  std::vector<int> indx(n);
  for (int k = 0; k < n; ++k) lengths[k] = axes[k].length;
  latx_math_general::sort_r(lengths, n, indx);
  for (int k = 1; k <= n; ++k) {
    // The sort leaves the order in indx, counted from 1, while axes counts from 0. The output
    // columns count from 1 again.
    const axis_entry& e = axes[indx[k - 1] - 1];
    for (int x = 1; x <= 3; ++x) {
      twofold.cart_axis(x, k) = e.cart[x - 1];
      twofold.direct_axis(x, k) = e.u[x - 1];
      twofold.recip_axis(x, k) = e.h[x - 1];
    }
    twofold.dot_index(k) = e.dot_index;
    twofold.deviation(k) = e.deviation;
    twofold.length(k) = e.length;
  }
  twofold.n_axes = n;
  twofold.tolerance = tol;
}

void get_conventional_cell(const Twofold_List_Type& twofold, Cell_Type& cell, mat3<int>& tr,
                           std::string& message, bool& ok, std::optional<float> told) {
  // The identity stands if the number of axes is refused, but a step that fails later may leave
  // some rows of tr already replaced.
  tr = identity3<int>();
  ok = true;
  const float tol = twofold.tolerance;
  conventional st{twofold, tr, message, ok, tol, latx_math_general::cosd_sp(90.0f - tol), told.value_or(0.2f)};
  bool build = false;
  // The number of twofold axes picks the system: 1 monoclinic, 3 orthorhombic or trigonal, 5
  // tetragonal, 7 hexagonal, 9 cubic. Any other count, 0 included, is reported as an error.
  switch (twofold.n_axes) {
    case 1: build = monoclinic(st); break;
    case 3: build = three_axes(st); break;
    case 5: build = tetragonal(st); break;
    case 7: build = hexagonal(st); break;
    case 9: build = cubic(st); break;
    default:
      message = runtime_format::format_line("(a,i3)", "Wrong number of two-fold axes! ", twofold.n_axes);
      ok = false;
      return;
  }
  // Without a usable basis cell is left as the caller passed it.
  if (!build) return;
  // ok can be false although build is true, as for a monoclinic determinant of 3 or more. The cell
  // is set all the same, and the verdict is kept.
  const bool keep = ok;
  build_cell(st, cell);
  ok = keep;
}

}  // namespace latx_crystal_metrics
