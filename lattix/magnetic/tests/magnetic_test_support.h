// Support of the magnetic-groups tests: the lines a listing writes on a unit,
// and the group identities of a magnetic operator list.
#ifndef MAGNETIC_TEST_SUPPORT_H
#define MAGNETIC_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace magnetic_test {

namespace mg = latx_magnetic_groups;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// The lines that write(unit) puts on a unit opened on a scratch file.
inline std::vector<std::string> lines_of(const std::function<void(int)>& write, int unit = 43) {
  const std::string path = suite_testing::scratch_file("listing.txt");
  runtime_units::open_options options;
  options.status = "replace";
  EXPECT_EQ(runtime_units::open(unit, path, options), 0);
  write(unit);
  runtime_units::close(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text at the width, blank-padded or cut.
inline std::string text(std::string_view value, std::size_t width) {
  std::string t(value.substr(0, std::min(width, value.size())));
  t.resize(width, ' ');
  return t;
}

inline int det(const mat3<int>& r) { return latx_math_3d::determ_a_i(r); }

// m' = theta det(R) R m: the moment rotation of an operator with time inversion theta.
inline mat3<int> axial_action(const mat3<int>& r, int theta) {
  mat3<int> m{};
  for (int k = 0; k < 9; ++k) m.e[k] = theta * det(r) * r.e[k];
  return m;
}

inline mat3<int> negated(const mat3<int>& r) {
  mat3<int> m{};
  for (int k = 0; k < 9; ++k) m.e[k] = -r.e[k];
  return m;
}

inline bool same_modulo_lattice(const vec3<float>& a, const vec3<float>& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > 1.0e-4f) return false;
  }
  return true;
}

// Position of the operator (r, t, theta) in the group's list, 0 when absent.
inline int find_operator(const mg::Magnetic_Space_Group_Type& g, const mat3<int>& r, const vec3<float>& t, int theta) {
  for (int k = 1; k <= g.multiplicity; ++k)
    if (g.ops(k).Rot_Mat == r && same_modulo_lattice(g.ops(k).Transl, t) &&
        static_cast<int>(std::lround(g.mag_ops(k).phase)) == theta)
      return k;
  return 0;
}

// Every moment rotation is theta det(R) R, no operator is listed twice, and
// the product of any two operators is in the list.
inline void expect_magnetic_group(const mg::Magnetic_Space_Group_Type& g) {
  for (int a = 1; a <= g.multiplicity; ++a) {
    const int theta = static_cast<int>(std::lround(g.mag_ops(a).phase));
    ASSERT_TRUE(theta == 1 || theta == -1) << "operator " << a;
    EXPECT_EQ(g.mag_ops(a).rotation, axial_action(g.ops(a).Rot_Mat, theta)) << "operator " << a;
    EXPECT_EQ(find_operator(g, g.ops(a).Rot_Mat, g.ops(a).Transl, theta), a) << "operator " << a << " repeated";
  }
  for (int a = 1; a <= g.multiplicity; ++a)
    for (int b = 1; b <= g.multiplicity; ++b) {
      const mat3<int> r = latx_math_3d::matmul(g.ops(a).Rot_Mat, g.ops(b).Rot_Mat);
      vec3<float> t = g.ops(a).Transl;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) t[i - 1] += static_cast<float>(g.ops(a).Rot_Mat(i, j)) * g.ops(b).Transl[j - 1];
      const int theta = static_cast<int>(std::lround(g.mag_ops(a).phase * g.mag_ops(b).phase));
      ASSERT_NE(find_operator(g, r, t, theta), 0) << "product of " << a << " and " << b;
    }
}

}  // namespace magnetic_test

#endif
