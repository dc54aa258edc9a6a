// Small linear systems with integer coefficients in special-position form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <set>
#include <string>

#include "latx_math_3d.h"

using namespace latx_math_3d;

namespace {

template <std::size_t N>
struct result {
  std::array<float, N> ts{};
  std::array<float, N> x{};
  std::array<int, N> ix{};
};

template <std::size_t E, std::size_t N>
using equations = std::array<std::array<int, N>, E>;

// Every choice of the free parameters must satisfy every equation, and a
// parameter X_k must be variable k itself. Returns the number of parameters.
template <std::size_t E, std::size_t N>
int expect_solves(const equations<E, N>& w, const std::array<float, E>& t, const result<N>& r) {
  std::set<int> params;
  for (std::size_t i = 0; i < N; ++i) {
    if (r.ix[i] == 0) continue;
    params.insert(r.ix[i]);
    const std::size_t k = static_cast<std::size_t>(r.ix[i] - 1);
    EXPECT_EQ(r.ix[k], r.ix[i]) << "parameter " << r.ix[i] << " is not a free variable";
    EXPECT_EQ(r.ts[k], 0.0f);
    EXPECT_EQ(r.x[k], 1.0f);
  }
  for (const std::array<float, 3>& p : {std::array<float, 3>{0.1f, -0.35f, 0.7f},
                                        std::array<float, 3>{-1.3f, 2.25f, 0.05f}}) {
    std::array<float, N> v{};
    for (std::size_t i = 0; i < N; ++i)
      v[i] = r.ts[i] + (r.ix[i] > 0 ? r.x[i] * p[static_cast<std::size_t>(r.ix[i] - 1)] : 0.0f);
    for (std::size_t e = 0; e < E; ++e) {
      float lhs = 0.0f;
      for (std::size_t j = 0; j < N; ++j) lhs += static_cast<float>(w[e][j]) * v[j];
      EXPECT_NEAR(lhs, t[e], 1e-5f) << "equation " << e + 1;
    }
  }
  return static_cast<int>(params.size());
}

result<2> solve(const vec2<int>& w, float t) {
  result<2> r;
  resolv_sist_1x2(w, t, r.ts, r.x, r.ix);
  return r;
}
result<3> solve(const vec3<int>& w, float t) {
  result<3> r;
  resolv_sist_1x3(w, t, r.ts, r.x, r.ix);
  return r;
}
result<2> solve(const equations<2, 2>& w, const vec2<float>& t) {
  const matrix<int, 2, 2> m{{w[0][0], w[1][0], w[0][1], w[1][1]}};
  result<2> r;
  resolv_sist_2x2(m, t, r.ts, r.x, r.ix);
  return r;
}
result<3> solve(const equations<2, 3>& w, const vec2<float>& t) {
  const matrix<int, 2, 3> m{{w[0][0], w[1][0], w[0][1], w[1][1], w[0][2], w[1][2]}};
  result<3> r;
  resolv_sist_2x3(m, t, r.ts, r.x, r.ix);
  return r;
}
result<3> solve(const equations<3, 3>& w, const vec3<float>& t) {
  mat3<int> m{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = w[i - 1][j - 1];
  result<3> r;
  resolv_sist_3x3(m, t, r.ts, r.x, r.ix);
  return r;
}

std::string message() { return err_math3d_mess.substr(0, err_math3d_mess.find_last_not_of(' ') + 1); }

template <std::size_t N>
void expect_initial(const result<N>& r) {
  for (std::size_t i = 0; i < N; ++i) {
    EXPECT_EQ(r.ts[i], 0.0f);
    EXPECT_EQ(r.x[i], 1.0f);
    EXPECT_EQ(r.ix[i], 0);
  }
}

}  // namespace

TEST(Math3dLinsys, OneEquationTwoVariables) {
  result<2> r = solve(vec2<int>{1, -1}, 0.5f);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ix, (vec2<int>{1, 1}));
  EXPECT_EQ(r.ts, (vec2<float>{0, -0.5f}));
  EXPECT_EQ(r.x, (vec2<float>{1, 1}));

  struct one_case {
    vec2<int> w;
    float t;
    int params;
  };
  for (const one_case& c : {one_case{{0, 0}, 0.0f, 2}, one_case{{2, 0}, 1.0f, 1},
                            one_case{{0, 4}, 1.0f, 1}, one_case{{3, 2}, -0.5f, 1}}) {
    r = solve(c.w, c.t);
    EXPECT_FALSE(err_math3d);
    EXPECT_EQ((expect_solves<1, 2>({c.w}, {c.t}, r)), c.params) << c.w[0] << " " << c.w[1];
  }
  EXPECT_EQ(solve(vec2<int>{2, 0}, 1.0f).ts[0], 0.5f);

  r = solve(vec2<int>{0, 0}, 1.0e-5f);  // the test is strict
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent solution (1x2)");
  expect_initial(r);
}

TEST(Math3dLinsys, OneEquationThreeVariables) {
  result<3> r = solve(vec3<int>{0, 0, 0}, 1.0e-6f);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ix, (vec3<int>{1, 2, 3}));

  r = solve(vec3<int>{0, 0, 0}, 1.0e-5f);
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent solution (1 x 3)");

  r = solve(vec3<int>{1, 1, 1}, 0.0f);
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
  expect_initial(r);

  r = solve(vec3<int>{0, 1, -1}, 0.5f);
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ix, (vec3<int>{1, 2, 2}));
  EXPECT_EQ(r.ts[2], -0.5f);
  EXPECT_EQ(r.x[2], 1.0f);

  for (const vec3<int>& w : {vec3<int>{0, 2, 0}, vec3<int>{-3, 0, 0}, vec3<int>{0, 0, 4},
                             vec3<int>{2, 0, 1}, vec3<int>{1, -1, 0}}) {
    r = solve(w, 0.75f);
    EXPECT_FALSE(err_math3d);
    EXPECT_EQ((expect_solves<1, 3>({w}, {0.75f}, r)), 2);
  }
}

TEST(Math3dLinsys, TwoEquationsTwoVariables) {
  result<2> r = solve(equations<2, 2>{{{1, 0}, {0, 2}}}, {0.25f, 0.5f});
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ts, (vec2<float>{0.25f, 0.25f}));
  EXPECT_EQ(r.ix, (vec2<int>{0, 0}));
  EXPECT_EQ(r.x, (vec2<float>{0, 0}));

  r = solve(equations<2, 2>{{{0, 0}, {0, 0}}}, {0.0f, 1.0e-5f});  // not strict
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ix, (vec2<int>{1, 2}));
  r = solve(equations<2, 2>{{{0, 0}, {0, 0}}}, {0.0f, 2.0e-5f});
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent solution (2x2)");

  struct two_case {
    equations<2, 2> w;
    vec2<float> t;
    int params;
  };
  const two_case cases[] = {
      {{{{2, -1}, {1, 1}}}, {0.5f, 1.0f}, 0},    // regular
      {{{{1, 1}, {0, 0}}}, {0.5f, 0.0f}, 1},     // second row zero
      {{{{0, 2}, {0, -2}}}, {1.0f, -1.0f}, 1},   // first column zero
      {{{{3, 0}, {-6, 0}}}, {1.5f, -3.0f}, 1},   // second column zero
      {{{{1, -1}, {-1, 1}}}, {0.5f, -0.5f}, 1},  // proportional rows
  };
  for (const two_case& c : cases) {
    r = solve(c.w, c.t);
    EXPECT_FALSE(err_math3d);
    EXPECT_EQ((expect_solves<2, 2>(c.w, c.t, r)), c.params);
  }

  // A zero first row with a right side other than 0: no solution, said so;
  // the outputs keep the solution of the second equation.
  r = solve(equations<2, 2>{{{0, 0}, {1, -1}}}, {0.3f, 0.5f});
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent solution (2x2)");
  EXPECT_EQ((expect_solves<1, 2>({{{1, -1}}}, {0.5f}, r)), 1);
  r = solve(equations<2, 2>{{{0, 0}, {1, -1}}}, {0.0f, 0.5f});
  EXPECT_FALSE(err_math3d);
  // Proportional rows and a zero column whose right sides disagree.
  for (const equations<2, 2>& w : {equations<2, 2>{{{1, -1}, {2, -2}}}, equations<2, 2>{{{0, 1}, {0, 2}}}}) {
    solve(w, {0.5f, 0.25f});
    EXPECT_TRUE(err_math3d) << w[1][0] << w[1][1];
    EXPECT_EQ(message(), "Inconsistent solution (2x2)");
  }
}

TEST(Math3dLinsys, TwoEquationsThreeVariablesSpecialCase) {
  // Elimination through the variable both rows hold: y + z = s, x + y = u.
  const float s = 0.5f;
  const float u = 0.125f;
  const result<3> r = solve(equations<2, 3>{{{0, 1, 1}, {1, 1, 0}}}, {s, u});
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ix, (vec3<int>{1, 1, 1}));
  EXPECT_EQ(r.ts[1], u);
  EXPECT_EQ(r.x[1], -1.0f);
  EXPECT_EQ(r.ts[2], s - u);
  EXPECT_EQ(r.x[2], 1.0f);
}

// Every branch of the two-row analysis, checked against the equations.
TEST(Math3dLinsys, TwoEquationsThreeVariablesSolveTheirEquations) {
  struct case23 {
    equations<2, 3> w;
    vec2<float> t;
    int params;
  };
  const case23 cases[] = {
      {{{{0, 0, 0}, {0, 0, 0}}}, {0.0f, 1.0e-5f}, 3},     // no coefficients
      {{{{0, 2, 0}, {0, -2, 0}}}, {1.0f, -1.0f}, 2},      // one column left
      {{{{1, -1, 0}, {1, 1, 0}}}, {0.0f, 0.5f}, 1},       // one zero column
      {{{{0, 0, 2}, {1, -1, 1}}}, {1.0f, 0.5f}, 1},       // a row holds one variable
      {{{{1, -1, 1}, {0, 0, 2}}}, {0.5f, 1.0f}, 1},       // ... the second row
      {{{{0, 1, -1}, {1, 1, 1}}}, {0.5f, 1.0f}, 1},       // R = (0, r2, r3)
      {{{{1, 0, -1}, {1, 2, 1}}}, {0.5f, 1.0f}, 1},       // R = (r1, 0, r3)
      {{{{2, 1, 0}, {1, 1, 1}}}, {1.0f, 0.5f}, 1},        // R = (r1, r2, 0)
      {{{{1, 2, 3}, {1, 0, -1}}}, {0.25f, 0.5f}, 1},      // R second row
      {{{{1, 0, 1}, {1, -1, 0}}}, {0.5f, 0.25f}, 1},      // shared variable 1
      {{{{0, 1, 1}, {1, 0, -1}}}, {0.5f, 0.25f}, 1},      // shared variable 3
      {{{{1, 1, 0}, {0, -1, 2}}}, {0.5f, 0.25f}, 1},      // shared variable 2
      {{{{0, 1, 1}, {1, 1, 1}}}, {0.5f, 1.0f}, 1},        // reduced Y coefficient 0
      {{{{0, 1, 2}, {1, 0, 2}}}, {0.5f, 0.5f}, 1},        // reduced quotients truncated
      {{{{0, 1, 2}, {1, 0, 2}}}, {0.5f, 0.0f}, 1},
      {{{{0, 1, 2}, {1, 0, 1}}}, {0.5f, 0.25f}, 1},       // one quotient truncated
      {{{{-1, 0, 1}, {0, -1, -2}}}, {0.25f, 0.5f}, 1},
      {{{{1, 2, 3}, {1, 1, 1}}}, {0.0f, 0.0f}, 1},        // rows without zeros
      {{{{-1, -1, 1}, {-1, -1, -2}}}, {0.5f, -0.25f}, 1}, // ... one variable fixed
  };
  for (const case23& c : cases) {
    const result<3> r = solve(c.w, c.t);
    EXPECT_FALSE(err_math3d) << message();
    EXPECT_EQ((expect_solves<2, 3>(c.w, c.t, r)), c.params)
        << c.w[0][0] << c.w[0][1] << c.w[0][2] << " / " << c.w[1][0] << c.w[1][1] << c.w[1][2];
  }
}

TEST(Math3dLinsys, TwoEquationsThreeVariablesFailures) {
  result<3> r = solve(equations<2, 3>{{{0, 0, 0}, {0, 0, 0}}}, {0.0f, 1.0e-3f});
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent solution in (2x3)");
  expect_initial(r);

  // Proportional rows holding three variables: a plane, not described by one
  // free parameter per variable.
  r = solve(equations<2, 3>{{{1, 2, 3}, {2, 4, 6}}}, {0.0f, 0.0f});
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");

  // A message of a reduced equation stays set in the caller.
  r = solve(equations<2, 3>{{{1, 2, 3}, {0, 0, 0}}}, {0.5f, 0.0f});
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");

  // Right sides that no point meets.
  for (const equations<2, 3>& w :
       {equations<2, 3>{{{1, -1, 0}, {-2, 2, 0}}}, equations<2, 3>{{{0, 2, 0}, {0, 1, 0}}},
        equations<2, 3>{{{0, 0, 0}, {1, 1, 0}}}}) {
    solve(w, {0.5f, 0.5f});
    EXPECT_TRUE(err_math3d) << w[1][0] << w[1][1] << w[1][2];
    EXPECT_EQ(message(), "Inconsistent solution in (2x3)");
  }
}

TEST(Math3dLinsys, ThreeEquations) {
  result<3> r = solve(equations<3, 3>{}, {0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ix, (vec3<int>{1, 2, 3}));
  r = solve(equations<3, 3>{}, {0.0f, 1.0e-5f, 0.0f});  // strict
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent system (3 x 3)");
  expect_initial(r);

  // Messages of the sub-systems reach the caller.
  r = solve(equations<3, 3>{{{1, 1, 1}, {0, 0, 0}, {0, 0, 0}}}, {0.0f, 0.0f, 0.0f});
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
  r = solve(equations<3, 3>{{{1, 2, 3}, {0, 0, 0}, {2, 4, 6}}}, {0.0f, 0.0f, 0.0f});
  EXPECT_TRUE(err_math3d);
  EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
  // Merged rows and zero rows keep their right sides: a system that no point
  // meets is said to be one.
  for (const vec3<float>& t : {vec3<float>{0.5f, 0.25f, 0.0f}, vec3<float>{0.0f, 0.0f, 0.5f}}) {
    solve(equations<3, 3>{{{1, -1, 0}, {2, -2, 0}, {0, 0, 0}}}, t);
    EXPECT_TRUE(err_math3d);
    EXPECT_EQ(message(), "Inconsistent system (3 x 3)");
  }

  r = solve(equations<3, 3>{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0.0f, -0.25f});
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ts, (vec3<float>{0.5f, 0.0f, -0.25f}));
  EXPECT_EQ(r.ix, (vec3<int>{0, 0, 0}));
  EXPECT_EQ(r.x, (vec3<float>{0, 0, 0}));

  // Twofold axis along z: x and y fixed at 0, z free.
  r = solve(equations<3, 3>{{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(err_math3d);
  EXPECT_EQ(r.ix, (vec3<int>{0, 0, 3}));
  EXPECT_FLOAT_EQ(r.ts[0], 0.0f);
  EXPECT_FLOAT_EQ(r.ts[1], 0.0f);
}

// W - I of symmetry operators and other singular systems, checked against the
// equations; the merged rows of proportional systems must still hold.
TEST(Math3dLinsys, ThreeEquationsSolveTheirEquations) {
  struct case33 {
    equations<3, 3> w;
    vec3<float> t;
    int params;
  };
  const case33 cases[] = {
      {{{{2, -1, 0}, {1, 3, 1}, {0, 1, -2}}}, {0.5f, -1.0f, 0.25f}, 0},   // regular
      {{{{0, 0, 0}, {0, 0, 0}, {0, 0, -2}}}, {0.0f, 0.0f, -0.5f}, 2},  // mirror z = 1/4
      {{{{-1, 0, 1}, {1, -1, 0}, {0, 1, -1}}}, {0.0f, 0.0f, 0.0f}, 1},   // threefold x, x, x
      {{{{0, -1, 0}, {1, -1, 0}, {0, 0, 0}}}, {0.0f, 0.0f, 0.0f}, 1},    // sixfold 0, 0, z
      {{{{-1, -1, 0}, {1, -2, 0}, {0, 0, 0}}}, {0.0f, 0.0f, 0.0f}, 1},     // threefold hexagonal
      {{{{-1, 1, 0}, {1, -1, 0}, {0, 0, -2}}}, {0.0f, 0.0f, 0.0f}, 1},   // twofold x, x, 0
      {{{{1, 1, 0}, {0, 1, 1}, {1, 2, 1}}}, {0.5f, 0.25f, 0.75f}, 1},    // row 3 = row 1 + row 2
      {{{{1, -1, 0}, {2, -2, 0}, {-1, 1, 0}}}, {0.5f, 1.0f, -0.5f}, 2},  // all rows proportional
      {{{{0, 0, 1}, {1, 1, 0}, {0, 0, -2}}}, {0.25f, 0.5f, -0.5f}, 1},   // rows 1 and 3 merged
      {{{{1, 1, 0}, {0, 0, 1}, {0, 0, 3}}}, {0.5f, 0.25f, 0.75f}, 1},    // rows 2 and 3 merged
  };
  for (const case33& c : cases) {
    const result<3> r = solve(c.w, c.t);
    EXPECT_FALSE(err_math3d) << message();
    EXPECT_EQ((expect_solves<3, 3>(c.w, c.t, r)), c.params)
        << c.w[0][0] << c.w[0][1] << c.w[0][2] << " / " << c.w[1][0] << c.w[1][1] << c.w[1][2]
        << " / " << c.w[2][0] << c.w[2][1] << c.w[2][2];
  }
}

// W - I of every rotation part with entries -1, 0, 1 and determinant +-1 of
// finite order, as operators of non-standard settings have them, and a right
// side that some point meets: the locus must satisfy every equation and have
// the dimension 3 - rank, unless it is a plane in all three variables, which
// one free parameter per variable cannot describe (then said so).
TEST(Math3dLinsys, FixedPointsOfEveryRotationOfSmallEntries) {
  const mat3<int> identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const auto product = [](const mat3<int>& a, const mat3<int>& b) {
    mat3<int> c{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) c(i, j) += a(i, k) * b(k, j);
    return c;
  };
  int rotations = 0, planes = 0;
  for (int code = 0; code < 19683; ++code) {
    mat3<int> w{};
    for (int k = 0, c = code; k < 9; ++k, c /= 3) w.e[static_cast<std::size_t>(k)] = c % 3 - 1;
    if (std::abs(determ_a_i(w)) != 1) continue;
    mat3<int> power = w;
    int order = 1;
    while (power != identity && order <= 6) power = product(power, w), ++order;
    if (order == 1 || order > 6) continue;
    ++rotations;
    equations<3, 3> a{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) a[i - 1][j - 1] = w(i, j) - (i == j ? 1 : 0);
    // The right side of a point: (W - I) x0.
    const vec3<float> x0{0.125f, -0.375f, 0.25f};
    vec3<float> t{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[i] += static_cast<float>(a[i][j]) * x0[j];
    // The rank of W - I (not 0: W is no identity) from its minors.
    mat3<int> m{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m(i, j) = a[i - 1][j - 1];
    int rank = determ_a_i(m) != 0 ? 3 : 1;
    for (int r1 = 0; r1 < 3 && rank == 1; ++r1)
      for (int r2 = r1 + 1; r2 < 3; ++r2)
        if (cross_product(a[r1], a[r2]) != vec3<int>{0, 0, 0}) rank = 2;
    const result<3> r = solve(a, t);
    SCOPED_TRACE(std::to_string(code) + " rank " + std::to_string(rank));
    if (rank == 1 && err_math3d) {
      EXPECT_EQ(message(), "Inconsistent case ax+by+cz=t (1x3)");
      ++planes;
      continue;
    }
    ASSERT_FALSE(err_math3d) << message();
    EXPECT_EQ((expect_solves<3, 3>(a, t, r)), 3 - rank);
  }
  EXPECT_EQ(rotations, 1583);
  EXPECT_GT(planes, 0);
}
