// Small linear systems with integer coefficients and real right sides, solved
// in the form of a special position (each variable fixed or a linear function
// of one free parameter). Singular and rank-deficient systems are the normal
// case, so every solver is a case analysis on the vanishing coefficients.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "latx_math_3d.h"

namespace latx_math_3d {

namespace {

float real(int i) { return static_cast<float>(i); }

// The outputs ts, x, ix of a system in N variables, numbered from 1.
template <std::size_t N>
struct solution {
  std::array<float, N> ts{};
  std::array<float, N> x{};
  std::array<int, N> ix{};

  // Variable i = t0 + slope X_k.
  void depend(int i, float t0, float slope, int k) {
    ts[i - 1] = t0;
    x[i - 1] = slope;
    ix[i - 1] = k;
  }
  // Variable i fixed at value.
  void fix(int i, float value) { depend(i, value, 0.0f, 0); }
  // Variable i free: its own parameter.
  void free(int i) { depend(i, 0.0f, 1.0f, i); }
  bool fixed(int i) const { return ix[i - 1] == 0; }
};

// The initial state of every solver: ts = 0, x = 1, ix = 0, error state clear.
template <std::size_t N>
solution<N> start() {
  init_err_math3d();
  solution<N> s;
  s.x.fill(1.0f);
  return s;
}

template <std::size_t N>
void unpack(const solution<N>& s, std::array<float, N>& ts, std::array<float, N>& x,
            std::array<int, N>& ix) {
  ts = s.ts;
  x = s.x;
  ix = s.ix;
}

// Copies the solution of a reduced system over the variables vars of the
// full system (vars[j - 1] is the full index of reduced variable j), with the
// free parameters renumbered likewise.
template <std::size_t N, std::size_t M>
void write_back(solution<N>& s, const solution<M>& r, const std::array<int, M>& vars) {
  for (int j = 1; j <= static_cast<int>(M); ++j) {
    const int k = r.ix[j - 1];
    s.depend(vars[j - 1], r.ts[j - 1], r.x[j - 1], k == 0 ? 0 : vars[k - 1]);
  }
}

// The two variables other than k, in index order.
std::array<int, 2> others(int k) {
  return k == 1 ? std::array{2, 3} : k == 2 ? std::array{1, 3} : std::array{1, 2};
}

int zero_count(const vec3<int>& w) {
  return static_cast<int>(std::count(w.begin(), w.end(), 0));
}

// Index (from 1) of the first zero coefficient of w.
int first_zero(const vec3<int>& w) {
  return static_cast<int>(std::find(w.begin(), w.end(), 0) - w.begin()) + 1;
}

// --------------------------------------------------------------- one equation

solution<2> solve_1x2(int a, int b, float t) {
  solution<2> s = start<2>();
  if (a == 0 && b == 0) {
    if (eps_math3d > std::abs(t)) {
      s.free(1);
      s.free(2);
    } else {
      set_err_math3d("Inconsistent solution (1x2)");
    }
  } else if (a != 0 && b != 0) {
    s.free(1);
    s.depend(2, t / real(b), -real(a) / real(b), 1);
  } else if (a != 0) {
    s.fix(1, t / real(a));
    s.free(2);
  } else {
    s.free(1);
    s.fix(2, t / real(b));
  }
  return s;
}

solution<3> solve_1x3(const vec3<int>& w, float t) {
  solution<3> s = start<3>();
  switch (zero_count(w)) {
    case 3:
      if (eps_math3d > std::abs(t)) {
        for (int i = 1; i <= 3; ++i) s.free(i);
      } else {
        set_err_math3d("Inconsistent solution (1 x 3)");
      }
      break;
    case 2:
      for (int i = 1; i <= 3; ++i) {
        if (w[i - 1] != 0) s.fix(i, t / real(w[i - 1]));
        else s.free(i);
      }
      break;
    case 1: {
      const int z = first_zero(w);
      const std::array<int, 2> vars = others(z);
      s.free(z);
      write_back(s, solve_1x2(w[vars[0] - 1], w[vars[1] - 1], t), vars);
      break;
    }
    default:
      set_err_math3d("Inconsistent case ax+by+cz=t (1x3)");
  }
  return s;
}

// -------------------------------------------------------------- two equations

solution<2> solve_2x2(const matrix<int, 2, 2>& w, const vec2<float>& t) {
  const int d = w(1, 1) * w(2, 2) - w(1, 2) * w(2, 1);
  if (d != 0) {
    solution<2> s = start<2>();
    s.fix(1, (real(w(2, 2)) * t[0] - real(w(1, 2)) * t[1]) / real(d));
    s.fix(2, (real(w(1, 1)) * t[1] - real(w(2, 1)) * t[0]) / real(d));
    return s;
  }
  const bool row1_zero = w(1, 1) == 0 && w(1, 2) == 0;
  const bool row2_zero = w(2, 1) == 0 && w(2, 2) == 0;
  if (row1_zero && row2_zero) {
    solution<2> s = start<2>();
    if (std::abs(t[0]) <= eps_math3d && std::abs(t[1]) <= eps_math3d) {
      s.free(1);
      s.free(2);
    } else {
      set_err_math3d("Inconsistent solution (2x2)");
    }
    return s;
  }
  if (row1_zero) return solve_1x2(w(2, 1), w(2, 2), t[1]);
  if (row2_zero) return solve_1x2(w(1, 1), w(1, 2), t[0]);
  for (int z = 1; z <= 2; ++z) {
    if (w(1, z) != 0 || w(2, z) != 0) continue;
    const int k = 3 - z;
    solution<2> s = start<2>();
    s.fix(k, w(1, k) != 0 ? t[0] / real(w(1, k)) : t[1] / real(w(2, k)));
    s.free(z);
    return s;
  }
  return solve_1x2(w(1, 1), w(1, 2), t[0]);
}

// Two equations R: r . X = s and Q: q . X = u in three variables, neither row
// zero and no column zero; R has at least as many zero coefficients as Q.
class two_rows {
 public:
  two_rows(const vec3<int>& r, float s, const vec3<int>& q, float u) : r_(r), q_(q), s_(s), u_(u) {}

  solution<3> solve() const {
    const int zr = zero_count(r_);
    const int zq = zero_count(q_);
    if (zr == 2) return r_single();
    if (zr == 1 && zq == 0) return r_one_zero();
    if (zr == 1) return both_one_zero();
    return solve_1x3(r_, s_);
  }

 private:
  vec3<int> r_, q_;
  float s_, u_;

  int r(int j) const { return r_[j - 1]; }
  int q(int j) const { return q_[j - 1]; }

  // R holds one variable k alone: fix it and solve Q for the other two.
  solution<3> r_single() const {
    solution<3> s = start<3>();
    const auto nonzero = std::find_if(r_.begin(), r_.end(), [](int c) { return c != 0; });
    const int k = static_cast<int>(nonzero - r_.begin()) + 1;
    const std::array<int, 2> vars = others(k);
    s.fix(k, s_ / real(r(k)));
    const solution<2> reduced =
        solve_1x2(q(vars[0]), q(vars[1]), u_ - real(q(k)) * s.ts[k - 1]);
    write_back(s, reduced, vars);
    return s;
  }

  solution<3> r_one_zero() const {
    return first_zero(r_) == 1 ? r_without_first() : r_without_later();
  }

  // R = (0, r2, r3): Z = s/r3 - (r2/r3) Y eliminated from Q leaves
  // q1 X + e Y = u'. With e nonzero every variable follows X; with e zero X is
  // fixed, Y is free and Z follows Y.
  solution<3> r_without_first() const {
    solution<3> s = start<3>();
    const float u_red = u_ - real(q(3)) * s_ / real(r(3));
    const float r23 = real(r(2)) / real(r(3));
    const float e = real(q(2)) - real(q(3)) * r23;
    if (e == 0.0f) {
      s.fix(1, u_red / real(q(1)));
      s.free(2);
      s.depend(3, s_ / real(r(3)), -r23, 2);
      return s;
    }
    s.free(1);
    s.depend(2, u_red / e, -real(q(1)) / e, 1);
    s.depend(3, s_ / real(r(3)) - r23 * s.ts[1], -r23 * s.x[1], 1);
    return s;
  }

  // R = (r1, 0, r3) or (r1, r2, 0): the variable m that R holds besides X is
  // eliminated from Q, which then gives the variable f that R lacks.
  solution<3> r_without_later() const {
    solution<3> s = start<3>();
    const int f = first_zero(r_);
    const int m = 5 - f;
    const float u_red = u_ - real(q(m)) * s_ / real(r(m));
    const solution<2> reduced = solve_1x2(q(1) - (r(1) * q(m)) / r(m), q(f), u_red);
    s.depend(1, reduced.ts[0], reduced.x[0], 1);
    const float slope = (real(r(1)) * real(q(m)) / real(r(m)) - real(q(1))) / real(q(f));
    s.depend(f, u_red / real(q(f)), slope, 1);
    s.depend(m, s_ / real(r(m)), -real(r(1)) / real(r(m)), 1);
    return s;
  }

  // The equation that contains variable v of the reduced pair: R holds
  // variable L (Q's zero), Q holds variable f (R's zero).
  struct equation {
    const vec3<int>& c;
    float rhs;
    float coef(int j) const { return real(c[j - 1]); }
  };
  equation containing(int v, int l) const { return v == l ? equation{r_, s_} : equation{q_, u_}; }

  // Both integer quotients of the reduced equation truncated to zero while
  // their true values are not: the reduced equation is solved with the real
  // quotients, every variable following the first of f and L.
  solution<3> untruncated(int f, int l, int m, float rhs) const {
    solution<3> s = start<3>();
    const int v1 = std::min(f, l);
    const int v2 = std::max(f, l);
    const auto c = [&](int v) {
      return v == l ? real(r(l)) / real(r(m)) : -real(q(f)) / real(q(m));
    };
    const equation e = containing(v1, l);
    s.free(v1);
    s.depend(v2, rhs / c(v2), -c(v1) / c(v2), v1);
    s.depend(m, e.rhs / e.coef(m), -e.coef(v1) / e.coef(m), v1);
    return s;
  }

  // R lacks variable f, Q lacks variable L, both hold variable m.
  solution<3> both_one_zero() const {
    solution<3> s = start<3>();
    const int f = first_zero(r_);
    const int l = first_zero(q_);
    const int m = 6 - f - l;
    const int v1 = std::min(f, l);
    const int v2 = std::max(f, l);
    const int k_l = r(l) / r(m);
    const int k_f = -(q(f) / q(m));
    const auto k = [&](int v) { return v == l ? k_l : k_f; };
    const float rhs = s_ / real(r(m)) - u_ / real(q(m));
    write_back(s, solve_1x2(k(v1), k(v2), rhs), {v1, v2});

    for (const int v : {v1, v2}) {
      if (!s.fixed(v)) continue;
      const equation e = containing(v, l);
      s.fix(m, (e.rhs - e.coef(v) * s.ts[v - 1]) / e.coef(m));
      return s;
    }
    if (k_l == 0 && k_f == 0) return untruncated(f, l, m, rhs);
    if (m == 1) {
      s.free(1);
      for (const int j : {2, 3}) {
        const equation e = containing(j, l);
        s.depend(j, e.rhs / e.coef(j), -e.coef(1) / e.coef(j), 1);
      }
      return s;
    }
    const equation e = containing(1, l);
    const int n = v2;
    s.depend(m, e.rhs / e.coef(m), -e.coef(1) / e.coef(m), 1);
    s.depend(n, rhs / real(k(n)), -real(k(1)) / real(k(n)), 1);
    return s;
  }
};

solution<3> solve_2x3(const matrix<int, 2, 3>& w, const vec2<float>& t) {
  std::array<int, 3> zero_cols{};
  int n_zero_cols = 0;
  for (int k = 1; k <= 3; ++k)
    if (w(1, k) == 0 && w(2, k) == 0) zero_cols[n_zero_cols++] = k;

  if (n_zero_cols == 3) {
    solution<3> s = start<3>();
    if (std::abs(t[0]) <= eps_math3d && std::abs(t[1]) <= eps_math3d) {
      for (int i = 1; i <= 3; ++i) s.free(i);
    } else {
      set_err_math3d("Inconsistent solution in (2x3)");
    }
    return s;
  }
  if (n_zero_cols == 2) {
    solution<3> s = start<3>();
    const int k = 6 - zero_cols[0] - zero_cols[1];
    s.fix(k, w(1, k) != 0 ? t[0] / real(w(1, k)) : t[1] / real(w(2, k)));
    s.free(zero_cols[0]);
    s.free(zero_cols[1]);
    return s;
  }
  if (n_zero_cols == 1) {
    solution<3> s = start<3>();
    const int z = zero_cols[0];
    const std::array<int, 2> vars = others(z);
    matrix<int, 2, 2> sub{};
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) sub(i, j) = w(i, vars[j - 1]);
    s.free(z);
    write_back(s, solve_2x2(sub, t), vars);
    return s;
  }
  const vec3<int> row1{w(1, 1), w(1, 2), w(1, 3)};
  const vec3<int> row2{w(2, 1), w(2, 2), w(2, 3)};
  if (zero_count(row1) == 3) return solve_1x3(row2, t[1]);
  if (zero_count(row2) == 3) return solve_1x3(row1, t[0]);
  if (zero_count(row2) > zero_count(row1)) return two_rows(row2, t[1], row1, t[0]).solve();
  return two_rows(row1, t[0], row2, t[1]).solve();
}

// ------------------------------------------------------------ three equations

using rows3 = std::array<vec3<int>, 3>;

// Replaces the longer row of the pair (i, j) and its right side by the shorter
// one when it is an integer multiple of it, trying the columns in turn.
void merge_multiples(rows3& w, vec3<float>& t, int i, int j) {
  for (int k = 0; k < 3; ++k) {
    const bool i_longer = std::abs(w[i][k]) > std::abs(w[j][k]);
    const int lng = i_longer ? i : j;
    const int sht = i_longer ? j : i;
    if (w[sht][k] == 0) continue;
    const int q = w[lng][k] / w[sht][k];
    if (w[lng] == vec3<int>{q * w[sht][0], q * w[sht][1], q * w[sht][2]}) {
      w[lng] = w[sht];
      t[lng] = t[sht];
      return;
    }
  }
}

matrix<int, 2, 3> two_of(const rows3& w, int i, int j) {
  matrix<int, 2, 3> m{};
  for (int k = 1; k <= 3; ++k) {
    m(1, k) = w[i][k - 1];
    m(2, k) = w[j][k - 1];
  }
  return m;
}

// Singular system without a zero row: merge proportional rows, then solve two.
solution<3> solve_merged(rows3 w, vec3<float> t) {
  merge_multiples(w, t, 0, 1);
  merge_multiples(w, t, 0, 2);
  merge_multiples(w, t, 1, 2);
  if (w[0] == w[1]) {
    if (w[2] == w[0]) return solve_1x3(w[0], t[0]);
    return solve_2x3(two_of(w, 1, 2), {t[1], t[2]});
  }
  return solve_2x3(two_of(w, 0, 1), {t[0], t[1]});
}

solution<3> solve_3x3(const mat3<int>& w, const vec3<float>& t) {
  const int d = determ_a_i(w);
  if (d != 0) {
    solution<3> s = start<3>();
    mat3<float> wr{};
    for (int k = 0; k < 9; ++k) wr.e[k] = real(w.e[k]);
    for (int i = 1; i <= 3; ++i) {
      mat3<float> wi = wr;
      for (int row = 1; row <= 3; ++row) wi(row, i) = t[row - 1];
      s.fix(i, determ_a_r(wi) / real(d));
    }
    return s;
  }
  rows3 rows{};
  std::array<int, 3> nonzero_rows{};
  int n_nonzero = 0;
  for (int i = 1; i <= 3; ++i) {
    rows[i - 1] = {w(i, 1), w(i, 2), w(i, 3)};
    if (zero_count(rows[i - 1]) < 3) nonzero_rows[n_nonzero++] = i - 1;
  }
  switch (n_nonzero) {
    case 0: {
      solution<3> s = start<3>();
      if (std::all_of(t.begin(), t.end(), [](float ti) { return std::abs(ti) < eps_math3d; })) {
        for (int i = 1; i <= 3; ++i) s.free(i);
      } else {
        set_err_math3d("Inconsistent system (3 x 3)");
      }
      return s;
    }
    case 1:
      return solve_1x3(rows[nonzero_rows[0]], t[nonzero_rows[0]]);
    case 2: {
      const int i = nonzero_rows[0];
      const int j = nonzero_rows[1];
      return solve_2x3(two_of(rows, i, j), {t[i], t[j]});
    }
    default:
      return solve_merged(rows, t);
  }
}

}  // namespace

void resolv_sist_1x2(const vec2<int>& w, float t, vec2<float>& ts, vec2<float>& x, vec2<int>& ix) {
  unpack(solve_1x2(w[0], w[1], t), ts, x, ix);
}

void resolv_sist_1x3(const vec3<int>& w, float t, vec3<float>& ts, vec3<float>& x, vec3<int>& ix) {
  unpack(solve_1x3(w, t), ts, x, ix);
}

void resolv_sist_2x2(const matrix<int, 2, 2>& w, const vec2<float>& t, vec2<float>& ts,
                     vec2<float>& x, vec2<int>& ix) {
  unpack(solve_2x2(w, t), ts, x, ix);
}

void resolv_sist_2x3(const matrix<int, 2, 3>& w, const vec2<float>& t, vec3<float>& ts,
                     vec3<float>& x, vec3<int>& ix) {
  unpack(solve_2x3(w, t), ts, x, ix);
}

void resolv_sist_3x3(const mat3<int>& w, const vec3<float>& t, vec3<float>& ts, vec3<float>& x,
                     vec3<int>& ix) {
  unpack(solve_3x3(w, t), ts, x, ix);
}

}  // namespace latx_math_3d
