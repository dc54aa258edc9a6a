// Helpers shared by the tests of the molecular-crystal module: molecules built
// from atom tables, three known molecules, and an independent geometry in
// double precision (distances, angles, IUPAC torsions, the frame of three atoms).
#ifndef MOLECULES_TEST_SUPPORT_H
#define MOLECULES_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_molecular_crystals.h"
#include "suite_testing.h"

namespace molecules_test {

namespace mc = latx_molecular_crystals;
using latx_crystal_metrics::Cell_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using point = std::array<double, 3>;

// One atom of a test molecule.
struct Atom {
  std::string label;
  std::string species;
  point x;
  std::array<int, 3> connect{};
};

// A molecule of the given coordinate type from an atom table.
inline mc::Molecule_Type make_molecule(const std::vector<Atom>& atoms, const char* type = "C",
                                       const char* name = "test") {
  mc::Molecule_Type m;
  mc::Allocate_Molecule(m, static_cast<int>(atoms.size()));
  m.Molecule_Name.replace(0, std::string(name).size(), name);
  m.Coordinates_Type = type;
  for (int i = 1; i <= m.N_Atoms; ++i) {
    const Atom& a = atoms[static_cast<std::size_t>(i - 1)];
    m.Atom_Label(i).replace(0, a.label.size(), a.label);
    m.Atom_Type(i).replace(0, a.species.size(), a.species);
    for (int k = 1; k <= 3; ++k) {
      m.Coord(k, i) = static_cast<float>(a.x[k - 1]);
      m.Connect(k, i) = a.connect[k - 1];
    }
    m.Biso(i) = 0.5f;
    m.Occ(i) = 1.0f;
  }
  return m;
}

inline point coord(const mc::Molecule_Type& m, int i) { return {m.Coord(1, i), m.Coord(2, i), m.Coord(3, i)}; }

// Vector algebra in double precision.
inline point sub(const point& a, const point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double dot(const point& a, const point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline point cross(const point& a, const point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const point& a) { return std::sqrt(dot(a, a)); }
inline double distance(const point& a, const point& b) { return length(sub(a, b)); }
inline constexpr double rad = 3.14159265358979323846 / 180.0;
// Angle a-b-c at b, degrees.
inline double angle(const point& a, const point& b, const point& c) {
  const point u = sub(a, b), v = sub(c, b);
  return std::acos(std::clamp(dot(u, v) / length(u) / length(v), -1.0, 1.0)) / rad;
}
// IUPAC torsion a-b-c-d, degrees.
inline double torsion(const point& a, const point& b, const point& c, const point& d) {
  const point b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
  return std::atan2(length(b2) * dot(b1, cross(b2, b3)), dot(cross(b1, b2), cross(b2, b3))) / rad;
}

// The points in the frame of the first three: origin, +x, xy plane on +y.
inline std::vector<point> own_frame(const std::vector<point>& p) {
  const point e1 = [&] {
    const point v = sub(p[1], p[0]);
    const double l = length(v);
    return point{v[0] / l, v[1] / l, v[2] / l};
  }();
  point e3 = cross(e1, sub(p[2], p[0]));
  const double l3 = length(e3);
  e3 = {e3[0] / l3, e3[1] / l3, e3[2] / l3};
  const point e2 = cross(e3, e1);
  std::vector<point> q;
  for (const point& x : p) {
    const point d = sub(x, p[0]);
    q.push_back({dot(e1, d), dot(e2, d), dot(e3, d)});
  }
  return q;
}

inline std::vector<point> points_of(const mc::Molecule_Type& m) {
  std::vector<point> p;
  for (int i = 1; i <= m.N_Atoms; ++i) p.push_back(coord(m, i));
  return p;
}

inline std::vector<point> points_of(const std::vector<Atom>& atoms) {
  std::vector<point> p;
  for (const Atom& a : atoms) p.push_back(a.x);
  return p;
}

inline void expect_points_near(const std::vector<point>& a, const std::vector<point>& b, double tol,
                               const std::string& what = "") {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(a[i][k], b[i][k], tol) << what << " atom " << i + 1 << " component " << k + 1;
}

// ------------------------------------------------------------ known molecules

// Benzene in the xy plane: C-C 1.39, C-H 1.09 angstrom; carbons first.
inline std::vector<Atom> benzene() {
  std::vector<Atom> atoms;
  for (int k = 0; k < 6; ++k) {
    const double a = 60.0 * k * rad;
    atoms.push_back({"C" + std::to_string(k + 1), "C", {1.39 * std::cos(a), 1.39 * std::sin(a), 0.0}});
  }
  for (int k = 0; k < 6; ++k) {
    const double a = 60.0 * k * rad;
    atoms.push_back({"H" + std::to_string(k + 1), "H", {2.48 * std::cos(a), 2.48 * std::sin(a), 0.0}});
  }
  return atoms;
}

// Methane: a regular tetrahedron of hydrogen atoms 1.09 angstrom from the carbon.
inline std::vector<Atom> methane() {
  const double s = 1.09 / std::sqrt(3.0);
  return {{"C1", "C", {0.0, 0.0, 0.0}},
          {"H1", "H", {s, s, s}},
          {"H2", "H", {s, -s, -s}},
          {"H3", "H", {-s, s, -s}},
          {"H4", "H", {-s, -s, s}}};
}

// The point at distance d, angle a (degrees) and IUPAC torsion t from c, b, a
// (placing d-c-b-a by the natural extension of the reference frame).
inline point place(const point& a, const point& b, const point& c, double d, double ang, double tor) {
  const point bc = sub(c, b);
  const double lbc = length(bc);
  const point u = {bc[0] / lbc, bc[1] / lbc, bc[2] / lbc};
  point n = cross(sub(b, a), u);
  const double ln = length(n);
  n = {n[0] / ln, n[1] / ln, n[2] / ln};
  const point m = cross(n, u);
  const double x = -d * std::cos(ang * rad), y = d * std::sin(ang * rad) * std::cos(tor * rad),
               z = d * std::sin(ang * rad) * std::sin(tor * rad);
  return {c[0] + x * u[0] + y * m[0] + z * n[0], c[1] + x * u[1] + y * m[1] + z * n[1],
          c[2] + x * u[2] + y * m[2] + z * n[2]};
}

// n-butane with the C1-C2-C3-C4 torsion given (IUPAC): C-C 1.53, C-H 1.09,
// tetrahedral angles; carbons first.
inline std::vector<Atom> butane(double c_torsion) {
  const double cc = 1.53, ch = 1.09, tet = 109.47;
  const point c1{0.0, 0.0, 0.0}, c2{cc, 0.0, 0.0};
  const point c3 = place({0.0, 1.0, 0.0}, c1, c2, cc, tet, 180.0);
  const point c4 = place(c1, c2, c3, cc, tet, c_torsion);
  std::vector<Atom> atoms{{"C1", "C", c1}, {"C2", "C", c2}, {"C3", "C", c3}, {"C4", "C", c4}};
  int h = 0;
  const auto add = [&](const point& a, const point& b, const point& c, double t) {
    atoms.push_back({"H" + std::to_string(++h), "H", place(a, b, c, ch, tet, t)});
  };
  for (double t : {60.0, 180.0, 300.0}) add(c3, c2, c1, t);
  for (double t : {120.0, 240.0}) add(c4, c3, c2, c_torsion + t);
  for (double t : {120.0, 240.0}) add(c1, c2, c3, c_torsion + t);
  for (double t : {60.0, 180.0, 300.0}) add(c2, c3, c4, t);
  return atoms;
}

// ------------------------------------------------------------------ cells and files

inline Cell_Type make_cell(float a, float b, float c, float alpha, float beta, float gamma) {
  Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({a, b, c}, {alpha, beta, gamma}, cell);
  return cell;
}

// A file of the running test's scratch directory holding the lines.
inline std::string write_file(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = suite_testing::scratch_file(name);
  std::ofstream out(path);
  for (const std::string& l : lines) out << l << '\n';
  return path;
}

inline std::vector<std::string> read_file(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string trimmed(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace molecules_test

#endif
