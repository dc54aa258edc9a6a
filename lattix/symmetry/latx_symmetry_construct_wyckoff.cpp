// The special Wyckoff positions of every tabulated setting. A setting keyed
// in the Wyckoff table takes its row as it stands; any other setting of the
// same group takes the row of a keyed setting carried over by the change of
// basis and origin x' = P x + p that turns the keyed group into its own: the
// letters stay, each position is the image of the row's position.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"

namespace latx_crystallographic_symmetry::internal {

namespace {

namespace tables = latx_symmetry_tables;

using dmat = mat3<double>;
using dvec = vec3<double>;

// A value within this of a whole number is that number.
constexpr double whole_tolerance = 1.0e-6;

bool is_whole(double v) { return std::abs(v - std::round(v)) < whole_tolerance; }

// ------------------------------------------------------------ group keys

// An operator of a group key: the rotation and the translation in 24ths.
struct keyed_op {
  mat3<int> R;
  vec3<int> t;
};

// The inverse of the code of a key entry (rotation entries in two bits each
// above three translations of five bits).
keyed_op decoded(std::uint64_t code) {
  keyed_op op;
  for (int i = 2; i >= 0; --i, code >>= 5) op.t[i] = static_cast<int>(code & 31u);
  for (int k = 8; k >= 0; --k, code >>= 2) op.R.e[k] = static_cast<int>(code & 3u) - 1;
  return op;
}

std::uint64_t rotation_code(std::uint64_t code) { return code >> 15; }

// What the search reads of a group: its key, the translations of its lattice
// in cell fractions (the null one first), one operator for each rotation but
// the identity, and the codes of the rotations, all in the order of the key.
struct group_view {
  const group_key* key = nullptr;
  std::vector<dvec> lattice;
  std::vector<keyed_op> cosets;
  std::vector<std::uint64_t> coset_rotations;
  std::vector<std::uint64_t> rotations;
};

group_view view_of(const group_key& key) {
  group_view g;
  g.key = &key;
  std::uint64_t last = ~std::uint64_t{0};
  for (const std::uint64_t code : key) {
    const keyed_op op = decoded(code);
    if (op.R == latx_math_3d::identity3<int>()) {
      g.lattice.push_back({op.t[0] / 24.0, op.t[1] / 24.0, op.t[2] / 24.0});
    } else if (rotation_code(code) != last) {
      g.cosets.push_back(op);
      g.coset_rotations.push_back(rotation_code(code));
    }
    if (rotation_code(code) != last) g.rotations.push_back(rotation_code(code));
    last = rotation_code(code);
  }
  return g;
}

// The operator (R, t) belongs to the group modulo whole cells.
bool holds(const group_view& g, const mat3<int>& R, const dvec& t) {
  const std::int64_t code = operator_code(R, t);
  return code >= 0 && std::binary_search(g.key->begin(), g.key->end(), static_cast<std::uint64_t>(code));
}

// ------------------------------------------------------- changes of setting

// A change of setting x' = P x + p, P = Q or Q^-1 for an integer matrix Q,
// the origin shift p in 24ths.
struct setting_change {
  dmat P{};
  dmat P_inv{};
  vec3<int> p{};
};

// A candidate basis change: an integer matrix Q of entries -1, 0 and 1, with
// its adjugate and determinant, taken as P = Q or as P = Q^-1.
struct candidate {
  mat3<int> Q;
  mat3<int> adjugate;
  int det;
  bool inverse;
};

mat3<int> adjugate_of(const mat3<int>& q) {
  mat3<int> a;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int r1 = j % 3 + 1, r2 = (j + 1) % 3 + 1, c1 = i % 3 + 1, c2 = (i + 1) % 3 + 1;
      a(i, j) = q(r1, c1) * q(r2, c2) - q(r1, c2) * q(r2, c1);
    }
  return a;
}

// Every candidate, the simplest first: cell-keeping changes before those that
// change the volume, fewer nonzero and fewer negative entries first, the
// identity first of all.
const std::vector<candidate>& candidates() {
  static std::vector<candidate> list;
  if (!list.empty()) return list;
  struct ranked {
    std::array<int, 5> rank;
    candidate c;
  };
  std::vector<ranked> all;
  for (int code = 0; code < 19683; ++code) {
    mat3<int> q;
    for (int k = 0, c = code; k < 9; ++k, c /= 3) q.e[k] = c % 3 - 1;
    const int det = latx_math_3d::determ_a_i(q);
    if (det == 0) continue;
    int nonzero = 0, negative = 0;
    for (const int v : q.e) {
      nonzero += v != 0;
      negative += v < 0;
    }
    const bool identity = q == latx_math_3d::identity3<int>();
    for (const bool inverse : {false, true}) {
      if (inverse && std::abs(det) == 1) continue;
      all.push_back({{std::abs(det), identity ? 0 : 1, nonzero, negative, det < 0 ? 1 : 0},
                     {q, adjugate_of(q), det, inverse}});
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const ranked& a, const ranked& b) { return a.rank < b.rank; });
  for (const ranked& r : all) list.push_back(r.c);
  return list;
}

dmat as_real(const mat3<int>& m, double scale = 1.0) {
  dmat r;
  for (int k = 0; k < 9; ++k) r.e[k] = m.e[k] * scale;
  return r;
}

// P R P^-1 when it is an integer matrix, computed in integers.
std::optional<mat3<int>> conjugated(const candidate& c, const mat3<int>& R) {
  const mat3<int>& left = c.inverse ? c.adjugate : c.Q;
  const mat3<int>& right = c.inverse ? c.Q : c.adjugate;
  const mat3<int> m = latx_math_3d::matmul(latx_math_3d::matmul(left, R), right);
  mat3<int> r;
  for (int k = 0; k < 9; ++k) {
    if (m.e[k] % c.det != 0) return std::nullopt;
    r.e[k] = m.e[k] / c.det;
  }
  return r;
}

// The lattice of `from` goes onto the lattice of `to` under P, and back under P^-1.
bool lattices_agree(const setting_change& s, const group_view& from, const group_view& to) {
  const mat3<int> one = latx_math_3d::identity3<int>();
  for (const dvec& L : from.lattice)
    if (!holds(to, one, latx_math_3d::matmul(s.P, L))) return false;
  for (int i = 1; i <= 3; ++i) {
    if (!holds(to, one, latx_math_3d::column(s.P, i))) return false;
    if (!holds(from, one, latx_math_3d::column(s.P_inv, i))) return false;
  }
  return true;
}

int shift_distance(const vec3<int>& q) {
  int d = 0;
  for (const int x : q) d += std::min(x, 24 - x);
  return d;
}

// An image of an operator of the source group: x' = R x + u, to be the
// operator of the target group with the rotation R.
struct image {
  mat3<int> R;
  dvec u;
};

// The origin shift p, on the grid of 24ths and nearest to the origin, for
// which every image, moved by p (x' = R x + u + p - R p), is an operator of
// the target; none when there is none. The components of p are chosen in
// turn, each row of the conditions (I - R) p = t - u, modulo whole cells and
// the target's centring, tested as soon as the components it involves are.
std::optional<vec3<int>> origin_shift(const std::vector<image>& images, const group_view& to) {
  struct row {
    vec3<int> a;  // a row of I - R
    double b;     // and of t - u
    int axis;     // its component
    int last;     // the last component of p it involves, -1 for none
  };
  std::vector<row> rows;
  for (const image& im : images) {
    const std::uint64_t rotation = rotation_code(static_cast<std::uint64_t>(operator_code(im.R, {})));
    const auto at = std::lower_bound(to.coset_rotations.begin(), to.coset_rotations.end(), rotation);
    if (at == to.coset_rotations.end() || *at != rotation) return std::nullopt;
    const keyed_op* op = &to.cosets[static_cast<std::size_t>(at - to.coset_rotations.begin())];
    for (int i = 1; i <= 3; ++i) {
      row r{{}, op->t[i - 1] / 24.0 - im.u[i - 1], i - 1, -1};
      for (int j = 1; j <= 3; ++j) {
        r.a[j - 1] = (i == j ? 1 : 0) - im.R(i, j);
        if (r.a[j - 1] != 0) r.last = j - 1;
      }
      rows.push_back(r);
    }
  }
  auto row_holds = [&](const row& r, const vec3<int>& q) {
    const double v = (r.a[0] * q[0] + r.a[1] * q[1] + r.a[2] * q[2]) / 24.0 - r.b;
    return std::any_of(to.lattice.begin(), to.lattice.end(), [&](const dvec& L) { return is_whole(v - L[r.axis]); });
  };
  auto rows_hold = [&](int last, const vec3<int>& q) {
    return std::all_of(rows.begin(), rows.end(), [&](const row& r) { return r.last != last || row_holds(r, q); });
  };
  auto fits = [&](const vec3<int>& q) {
    const dvec p{q[0] / 24.0, q[1] / 24.0, q[2] / 24.0};
    return std::all_of(images.begin(), images.end(), [&](const image& im) {
      const dvec Rp = latx_math_3d::matmul(as_real(im.R), p);
      return holds(to, im.R, {im.u[0] + p[0] - Rp[0], im.u[1] + p[1] - Rp[1], im.u[2] + p[2] - Rp[2]});
    });
  };
  std::optional<vec3<int>> best;
  vec3<int> q{};
  if (!rows_hold(-1, q)) return std::nullopt;
  for (q[0] = 0; q[0] < 24; ++q[0]) {
    if (!rows_hold(0, q)) continue;
    for (q[1] = 0; q[1] < 24; ++q[1]) {
      if (!rows_hold(1, q)) continue;
      for (q[2] = 0; q[2] < 24; ++q[2])
        if (rows_hold(2, q) && (!best || shift_distance(q) < shift_distance(*best)) && fits(q)) best = q;
    }
  }
  return best;
}

// The change with basis candidate c that turns group `from` into group `to`,
// with the origin shift nearest to the origin; none when there is none.
std::optional<setting_change> change_between(const candidate& c, const group_view& from, const group_view& to) {
  std::vector<image> images;
  for (const keyed_op& op : from.cosets) {
    const std::optional<mat3<int>> R = conjugated(c, op.R);
    if (!R) return std::nullopt;
    const std::int64_t code = operator_code(*R, {});
    if (code < 0 ||
        !std::binary_search(to.rotations.begin(), to.rotations.end(), rotation_code(static_cast<std::uint64_t>(code))))
      return std::nullopt;
    images.push_back({*R, {}});
  }
  setting_change s;
  s.P = c.inverse ? as_real(c.adjugate, 1.0 / c.det) : as_real(c.Q);
  s.P_inv = c.inverse ? as_real(c.Q) : as_real(c.adjugate, 1.0 / c.det);
  if (!lattices_agree(s, from, to)) return std::nullopt;
  for (std::size_t k = 0; k < images.size(); ++k) {
    const vec3<int>& t = from.cosets[k].t;
    images[k].u = latx_math_3d::matmul(s.P, dvec{t[0] / 24.0, t[1] / 24.0, t[2] / 24.0});
  }
  const std::optional<vec3<int>> p = origin_shift(images, to);
  if (!p) return std::nullopt;
  s.p = *p;
  return s;
}

// -------------------------------------------------------------- positions

// The position x = A u + c written with its free coordinates as parameters:
// the first set of d coordinates (d the rank of A) on which the others depend
// with whole coefficients; c shifted along the position so that those
// coordinates carry no constant. None when no such set exists.
std::optional<Sym_Oper_Type> parametrised(const dmat& A, const dvec& c) {
  std::vector<dvec> basis;  // independent columns of A, orthogonalised to test rank
  std::vector<dvec> columns;
  for (int j = 1; j <= 3; ++j) {
    dvec v = latx_math_3d::column(A, j);
    const dvec original = v;
    for (const dvec& b : basis) {
      const double f = latx_math_3d::dot_product(v, b) / latx_math_3d::dot_product(b, b);
      for (int i = 0; i < 3; ++i) v[i] -= f * b[i];
    }
    if (latx_math_3d::dot_product(v, v) > 1.0e-12) {
      basis.push_back(v);
      columns.push_back(original);
    }
  }
  const int d = static_cast<int>(columns.size());
  static const std::vector<std::vector<int>> pivot_sets{{}, {0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}};
  for (const std::vector<int>& J : pivot_sets) {
    if (static_cast<int>(J.size()) != d) continue;
    // N = C C_J^-1: the columns of the position as functions of the coordinates J.
    std::vector<dvec> N(static_cast<std::size_t>(d));
    if (d == 1) {
      if (std::abs(columns[0][J[0]]) < whole_tolerance) continue;
      for (int i = 0; i < 3; ++i) N[0][i] = columns[0][i] / columns[0][J[0]];
    } else if (d == 2) {
      const double a = columns[0][J[0]], b = columns[1][J[0]], e = columns[0][J[1]], f = columns[1][J[1]];
      const double det = a * f - b * e;
      if (std::abs(det) < whole_tolerance) continue;
      for (int i = 0; i < 3; ++i) {
        N[0][i] = (columns[0][i] * f - columns[1][i] * e) / det;
        N[1][i] = (-columns[0][i] * b + columns[1][i] * a) / det;
      }
    }
    const bool whole = std::all_of(N.begin(), N.end(), [](const dvec& n) {
      return std::all_of(n.begin(), n.end(), is_whole);
    });
    if (!whole) continue;
    dvec w = c;
    for (int k = 0; k < d; ++k)
      for (int i = 0; i < 3; ++i) w[i] -= N[k][i] * c[J[k]];
    Sym_Oper_Type position;
    for (int k = 0; k < d; ++k)
      for (int i = 1; i <= 3; ++i) position.Rot_Mat(i, J[k] + 1) = static_cast<int>(std::lround(N[k][i - 1]));
    position.Transl = cell_reduced(w);
    return position;
  }
  return std::nullopt;
}

// The positions of Wyckoff row w, read from their texts.
std::vector<wyckoff_position> row_positions(int w) {
  const bool failed = err_symm;
  const std::string message = err_symm_mess;
  std::vector<wyckoff_position> positions;
  for (int k = 1; k <= tables::wyckoff_orbit_count(w); ++k) {
    wyckoff_position p;
    p.text = latx_string_utilities::fit_width(tables::wyckoff_orbit_text(w, k), 15);
    read_xsym(p.text, 1, p.position.Rot_Mat, &p.position.Transl, false);
    positions.push_back(p);
  }
  err_symm = failed;
  err_symm_mess = message;
  return positions;
}

// The positions of row w carried into the setting by the change s; empty when
// one of them cannot be written with whole coefficients.
std::vector<wyckoff_position> changed_positions(int w, const setting_change& s) {
  std::vector<wyckoff_position> positions;
  for (const wyckoff_position& given : row_positions(w)) {
    const Sym_Oper_Type& g = given.position;
    const dvec c = latx_math_3d::matmul(s.P, dvec{g.Transl[0], g.Transl[1], g.Transl[2]});
    const std::optional<Sym_Oper_Type> changed =
        parametrised(latx_math_3d::matmul(s.P, as_real(g.Rot_Mat)),
                     {c[0] + s.p[0] / 24.0, c[1] + s.p[1] / 24.0, c[2] + s.p[2] / 24.0});
    if (!changed) return {};
    wyckoff_position p;
    p.position = *changed;
    mat3<float> R;
    for (int k = 0; k < 9; ++k) R.e[k] = static_cast<float>(changed->Rot_Mat.e[k]);
    get_symsymbr(R, changed->Transl, p.text);
    positions.push_back(p);
  }
  return positions;
}

// The positions of settings row h: its keyed row's, or those of the row of
// another setting of its group that the simplest change of basis (the first
// candidate that serves) and the origin shift nearest to the origin carry
// into it; none when no row serves.
setting_wyckoff derive(int h) {
  const tables::Spgr_Row_View setting = tables::spgr_row(h);
  struct source {
    int row;
    group_view group;
  };
  std::vector<source> sources;
  for (int w = 1; w <= tables::num_wyckoff_rows; ++w) {
    if (tables::wyckoff_spgr_number(w) != setting.Spg_Num) continue;
    const int s = tables::wyckoff_spgr_row(w);
    const tables::Spgr_Row_View keyed = tables::spgr_row(s);
    // One Hall symbol builds one group: the key of row h serves for both.
    const bool same_hall = keyed.Spg_Hall == setting.Spg_Hall;
    if (key_of_setting(same_hall ? h : s).empty()) continue;
    if (same_hall || key_of_setting(s) == key_of_setting(h)) return {w, row_positions(w)};
    sources.push_back({w, view_of(key_of_setting(s))});
  }
  if (sources.empty() || key_of_setting(h).empty()) return {};
  const group_view target = view_of(key_of_setting(h));
  for (const candidate& c : candidates()) {
    std::optional<setting_change> best;
    int best_row = 0;
    for (const source& from : sources) {
      const std::optional<setting_change> s = change_between(c, from.group, target);
      if (s && (!best || shift_distance(s->p) < shift_distance(best->p))) {
        best = s;
        best_row = from.row;
      }
    }
    if (best) {
      std::vector<wyckoff_position> positions = changed_positions(best_row, *best);
      if (!positions.empty() || tables::wyckoff_orbit_count(best_row) == 0) return {best_row, positions};
    }
  }
  return {};
}

}  // namespace

const setting_wyckoff& wyckoff_of_setting(int h) {
  static const setting_wyckoff none;
  static std::unordered_map<int, setting_wyckoff> settings;  // by row, as they are derived
  if (h < 1 || h > tables::num_spgr_settings) return none;
  const auto found = settings.find(h);
  if (found != settings.end()) return found->second;
  return settings.emplace(h, derive(h)).first->second;
}

}  // namespace latx_crystallographic_symmetry::internal

namespace latx_crystallographic_symmetry {

namespace {

// The key of a built record: every operator of it, centring copies included.
internal::group_key key_of_record(const Space_Group_Type& G) {
  std::vector<Sym_Oper_Type> ops;
  for (int k = 1; k <= G.Multiplicity; ++k) ops.push_back(G.SymOp(k));
  const vec3<float> none{};
  internal::group_key key = internal::key_of_group(ops, std::span<const vec3<float>>(&none, 1));
  key.erase(std::unique(key.begin(), key.end()), key.end());
  return key;
}

// x' = P x + p, the shift in cell fractions.
struct change {
  mat3<double> P{};
  vec3<double> p{};
};

// The first change of the candidates that carries group `from` onto group
// `to`: the images of from's operators lie in to, and the groups are one when
// they have as many rotations and as many lattice points per volume (to's
// cell |det P| times smaller than from's).
std::optional<change> direct_change(const internal::group_view& from, const internal::group_view& to) {
  using namespace internal;
  if (from.cosets.size() != to.cosets.size()) return std::nullopt;
  const auto same_lattice = [&](const candidate& c) {
    const std::size_t det = static_cast<std::size_t>(std::abs(c.det));
    return c.inverse ? to.lattice.size() == from.lattice.size() * det : to.lattice.size() * det == from.lattice.size();
  };
  for (const candidate& c : candidates())
    if (const std::optional<setting_change> s = change_between(c, from, to); s && same_lattice(c))
      return change{s->P, {s->p[0] / 24.0, s->p[1] / 24.0, s->p[2] / 24.0}};
  return std::nullopt;
}

}  // namespace

bool Setting_Change_Between(const Space_Group_Type& From, const Space_Group_Type& To, mat3<double>& P, vec3<double>& p) {
  using namespace internal;
  if (From.Multiplicity <= 0 || To.Multiplicity <= 0) return false;
  const group_key from_key = key_of_record(From), to_key = key_of_record(To);
  if (from_key.empty() || to_key.empty()) return false;
  const group_view from = view_of(from_key), to = view_of(to_key);
  std::optional<change> found = direct_change(from, to);
  // A change beyond the candidates' entries (B 1 21/c 1 onto P 1 21/c 1,
  // c' = (a + c)/2) goes through another tabulated setting of the group.
  for (int h = 1; !found && To.SG_Num > 0 && h <= latx_symmetry_tables::num_spgr_settings; ++h) {
    if (latx_symmetry_tables::spgr_row(h).Spg_Num != To.SG_Num || key_of_setting(h).empty()) continue;
    const group_view between = view_of(key_of_setting(h));
    const std::optional<change> first = direct_change(from, between);
    if (!first) continue;
    if (const std::optional<change> second = direct_change(between, to)) {
      const vec3<double> shifted = latx_math_3d::matmul(second->P, first->p);
      found = change{latx_math_3d::matmul(second->P, first->P),
                     {shifted[0] + second->p[0], shifted[1] + second->p[1], shifted[2] + second->p[2]}};
    }
  }
  if (!found) return false;
  P = found->P;
  p = found->p;
  return true;
}

}  // namespace latx_crystallographic_symmetry
