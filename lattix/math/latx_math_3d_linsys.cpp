// Small linear systems with integer coefficients and real right sides, solved
// in the form of a special position (each variable fixed or a linear function
// of one free parameter). Singular and rank-deficient systems are the normal
// case, so every solver is a case analysis on the vanishing coefficients.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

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

// The solution s satisfies every equation of w X = t: at the point of the
// parameters 0 and along each free parameter, within the zero tolerance
// scaled to the size of the equation. A solver whose steps pass over an
// equation (a zero or merged row, a column fixed from one row) answers with
// the others; this tells whether the system has that solution at all.
template <int E, int N>
bool satisfies(const matrix<int, E, N>& w, const std::array<float, std::size_t{E}>& t,
               const solution<std::size_t{N}>& s) {
  for (int e = 1; e <= E; ++e) {
    float residual = -t[e - 1];
    float size = 1.0f + std::abs(t[e - 1]);
    std::array<float, std::size_t{N}> along{};
    for (int j = 1; j <= N; ++j) {
      const float c = real(w(e, j));
      residual += c * s.ts[j - 1];
      size += std::abs(c) * (1.0f + std::abs(s.ts[j - 1]));
      if (s.ix[j - 1] > 0) along[s.ix[j - 1] - 1] += c * s.x[j - 1];
    }
    const float tolerance = eps_math3d * size;
    if (std::abs(residual) > tolerance) return false;
    for (const float a : along)
      if (std::abs(a) > tolerance) return false;
  }
  return true;
}

// The solution, with the error state raised by message when it fails an
// equation of the system.
template <int E, int N>
solution<std::size_t{N}> checked(const matrix<int, E, N>& w, const std::array<float, std::size_t{E}>& t,
                                 const solution<std::size_t{N}>& s, std::string_view message) {
  if (!err_math3d && !satisfies(w, t, s)) set_err_math3d(message);
  return s;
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

// Two equations r . X = s and q . X = u in three variables whose rows are not
// proportional: their solutions are the line along d = r x q (d nonzero). The
// first variable p that moves along the line is the free parameter, each
// other variable i follows it with the slope d_i / d_p (fixed where d_i is
// 0), and at X_p = 0 the other two take the values that the two equations
// give them, whose 2x2 determinant is d_p up to its sign. Exact elimination:
// integer quotients would drop parts of the coefficients, and the line they
// gave missed an equation.
solution<3> line_of(const vec3<int>& r, float s, const vec3<int>& q, float u, const vec3<int>& d) {
  solution<3> sol = start<3>();
  const auto moving = std::find_if(d.begin(), d.end(), [](int c) { return c != 0; });
  const int p = static_cast<int>(moving - d.begin()) + 1;
  const auto [a, b] = others(p);
  const float det = real(r[a - 1] * q[b - 1] - r[b - 1] * q[a - 1]);
  const float at_zero[2] = {(s * real(q[b - 1]) - real(r[b - 1]) * u) / det,
                            (real(r[a - 1]) * u - real(q[a - 1]) * s) / det};
  sol.free(p);
  for (int j = 0; j < 2; ++j) {
    const int i = j == 0 ? a : b;
    if (d[i - 1] == 0) sol.fix(i, at_zero[j]);
    else sol.depend(i, at_zero[j], real(d[i - 1]) / real(d[p - 1]), p);
  }
  return sol;
}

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
  const vec3<int> d = cross_product(row1, row2);
  // Proportional rows without a zero column hold all three variables: a
  // plane, which one free parameter per variable cannot describe.
  if (d == vec3<int>{0, 0, 0}) return solve_1x3(row1, t[0]);
  return line_of(row1, t[0], row2, t[1], d);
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
  unpack(checked(w, t, solve_2x2(w, t), "Inconsistent solution (2x2)"), ts, x, ix);
}

void resolv_sist_2x3(const matrix<int, 2, 3>& w, const vec2<float>& t, vec3<float>& ts,
                     vec3<float>& x, vec3<int>& ix) {
  unpack(checked(w, t, solve_2x3(w, t), "Inconsistent solution in (2x3)"), ts, x, ix);
}

void resolv_sist_3x3(const mat3<int>& w, const vec3<float>& t, vec3<float>& ts, vec3<float>& x,
                     vec3<int>& ix) {
  unpack(checked(w, t, solve_3x3(w, t), "Inconsistent system (3 x 3)"), ts, x, ix);
}

}  // namespace latx_math_3d
