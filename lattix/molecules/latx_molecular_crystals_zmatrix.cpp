// Z-matrices: the connectivity of a Cartesian molecule, and the conversions
// from Cartesian coordinates to a Z-matrix and back.
#include <cmath>
#include <string>
#include <vector>

#include "latx_geometry.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_molecular_crystals.h"
#include "latx_molecular_crystals_internal.h"
#include "latx_string_utilities.h"

namespace latx_molecular_crystals {

using namespace latx_math_3d::vector_arithmetic;
using latx_math_3d::column;
using latx_math_3d::cross_product_sp;
using latx_math_3d::dot_product;
using latx_math_3d::matmul;
using latx_math_general::acosd_sp;
using latx_math_general::cosd_sp;
namespace in = internal;

namespace {

// ------------------------------------------------------------- connectivity

// Bonds of a molecule: distance(a, b) is the distance of a bonded pair and 0
// otherwise; bond(a, b) holds the lower index of a bonded pair and 0 otherwise.
struct Bond_Tables {
  latx::barray2<float> distance;
  latx::barray2<int> bond;
};

// Hydrogen is the species "H" alone, leading blanks aside ("D", "H1" are not).
bool is_hydrogen(const std::string& species) {
  return latx_string_utilities::trim(latx_string_utilities::adjustl(species)) == "H";
}

Bond_Tables find_bonds(const Molecule_Type& m, float dmin, float dmax) {
  const int n = m.N_Atoms;
  Bond_Tables t{latx::barray2<float>(n, n), latx::barray2<int>(n, n)};
  for (int a = 1; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b) {
      const float d = latx_geometry::Distance_By_Coord_Type(in::coord(m, a), in::coord(m, b));
      if (d < dmin || d > dmax) continue;
      if (is_hydrogen(m.Atom_Type(a)) && is_hydrogen(m.Atom_Type(b))) continue;
      t.distance(a, b) = t.distance(b, a) = d;
      t.bond(a, b) = t.bond(b, a) = a;
    }
  return t;
}

// True when every atom from the second on has a bonded atom before it.
bool follows_partners(const Bond_Tables& t, int n) {
  for (int k = 2; k <= n; ++k) {
    bool found = false;
    for (int c = 1; c < k && !found; ++c) found = t.bond(k, c) > 0;
    if (!found) return false;
  }
  return true;
}

// The new order: atom 1, then the partners of atom 1, of atom 2, ... not yet
// listed, then the atoms that have no partner at all, in their order.
std::vector<int> bond_order(const Bond_Tables& t, int n) {
  std::vector<int> order{1};
  std::vector<bool> listed(static_cast<std::size_t>(n) + 1, false);
  listed[1] = true;
  const auto add = [&](int c) {
    if (!listed[static_cast<std::size_t>(c)]) {
      listed[static_cast<std::size_t>(c)] = true;
      order.push_back(c);
    }
  };
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c)
      if (t.bond(r, c) > 0) add(c);
  for (int c = 1; c <= n; ++c) add(c);
  return order;
}

// The search for the reference atoms of atom i among atoms 1..i-1.
struct Reference_Search {
  const Bond_Tables& t;
  int i;

  static bool in_set(int k, std::initializer_list<int> set) {
    for (int s : set)
      if (s == k) return true;
    return false;
  }
  // The nearest bonded atom of x outside the set (lowest on ties); 0 when none.
  int nearest(int x, std::initializer_list<int> set) const {
    int best = 0;
    for (int c = 1; c < i; ++c) {
      const float d = t.distance(x, c);
      if (d > 0.0f && !in_set(c, set) && (best == 0 || d < t.distance(x, best))) best = c;
    }
    return best;
  }
  // Bonded atoms of x whose bond entry lies outside the set.
  bool counts(int x, std::initializer_list<int> set) const {
    for (int c = 1; c < i; ++c)
      if (t.bond(x, c) > 0 && !in_set(t.bond(x, c), set)) return true;
    return false;
  }
  // The lowest atom outside the set.
  int lowest(std::initializer_list<int> set) const {
    for (int c = 1; c < i; ++c)
      if (!in_set(c, set)) return c;
    return 0;
  }
  // The first of the candidates (x, set) with a positive count and a nearest
  // atom, else the lowest atom outside the set.
  int first_of(std::initializer_list<int> candidates, std::initializer_list<int> set) const {
    for (int x : candidates)
      if (counts(x, set))
        if (const int c = nearest(x, set); c > 0) return c;
    return lowest(set);
  }
};

// N1, N2, N3 of every atom from the bond tables.
latx::barray2<int> reference_atoms(const Bond_Tables& t, int n) {
  latx::barray2<int> refs(3, n);
  for (int i = 2; i <= n; ++i) {
    const Reference_Search s{t, i};
    int n1 = s.nearest(i, {});
    if (n1 == 0) n1 = 1;
    refs(1, i) = n1;
    if (i >= 3) refs(2, i) = s.first_of({n1, i}, {n1});
    if (i >= 4) {
      const int n2 = refs(2, i);
      refs(3, i) = s.first_of({n2, n1, i}, {n1, n2});
    }
  }
  return refs;
}

// ------------------------------------------------------------ Z-matrix geometry

// The angle at b between a and c, degrees.
float bond_angle(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c) {
  const vec3<float> u = a - b, v = c - b;
  return acosd_sp(dot_product(u, v) / (in::norm(u) * in::norm(v)));
}

// True when a, b, c lie on one line (or two of them coincide).
bool collinear(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c) {
  const vec3<float> u = b - a, v = c - b;
  return in::norm(cross_product_sp(u, v)) <= in::collinear_sine * in::norm(u) * in::norm(v);
}

// True when the bond angle leaves the atom off the line of its first two
// reference atoms, so that its torsion matters.
bool off_line(float angle) { return std::abs(latx_math_general::sind_sp(angle)) > 1.0e-3f; }

std::string for_atom(std::string_view routine, std::string_view text, const std::string& label) {
  return in::message(routine, text) + label;
}

// Reference atoms 1..i-1, none repeated.
bool valid_references(const vec3<int>& r, int i) {
  for (int k = 0; k < 3; ++k)
    if (r[k] < 1 || r[k] >= i) return false;
  return r[0] != r[1] && r[0] != r[2] && r[1] != r[2];
}

}  // namespace

// -------------------------------------------------------------------- routines

void Connectivity(Molecule_Type& Molecule, std::optional<float> Dmin, std::optional<float> Dmax) {
  const float dmin = Dmin.value_or(0.6f), dmax = Dmax.value_or(3.0f);
  if (in::letter(Molecule.Coordinates_Type) != 'C')
    return in::fail("Error in Connectivity: the input molecule is not in Cartesian coordinates");
  const int n = Molecule.N_Atoms;
  if (n <= 0) return;
  if (in::atoms_held(Molecule) < n)
    return in::fail("Error in Connectivity: the atom arrays hold fewer atoms than N_Atoms");
  Bond_Tables t = find_bonds(Molecule, dmin, dmax);
  if (!follows_partners(t, n)) {
    const std::vector<int> order = bond_order(t, n);
    Molecule_Type w = Molecule;
    for (int k = 2; k <= n; ++k) in::copy_atom(Molecule, order[static_cast<std::size_t>(k - 1)], w, k);
    Molecule = std::move(w);
    t = find_bonds(Molecule, dmin, dmax);
  }
  const latx::barray2<int> refs = reference_atoms(t, n);
  for (int k = 1; k <= n; ++k) {
    in::set_connect(Molecule, k, column(refs, k));
    const int needed = std::min(k - 1, 3);
    for (int j = 1; j <= needed; ++j)
      if (refs(j, k) == 0) in::fail("Error in Connectivity: Some Index are zeros");
  }
}

void Cartesian_to_Zmatrix(Molecule_Type& Molecule, Molecule_Type* New_Molecule, const std::optional<Cell_Type>& Cell,
                          std::optional<float> Dmin, std::optional<float> Dmax) {
  constexpr std::string_view name = "Cartesian_to_Zmatrix";
  const in::Conversion c{name, 'C', "the input molecule is not in Cartesian coordinates", "Not atoms are defined"};
  if (!in::conversion_checks(c, Molecule, New_Molecule)) return;
  const int n = Molecule.N_Atoms;
  if (n < 3) return in::fail(in::message(name, "You need at least three atoms"));
  if (!Molecule.Connectivity_Set) {
    Connectivity(Molecule, Dmin, Dmax);
    if (Err_Molecule) return in::fail(in::message(name, "the connectivity is wrong"));
    Molecule.Connectivity_Set = true;
  }
  const Molecule_Type& m = Molecule;
  const auto p = [&m](int k) { return in::coord(m, k); };
  Molecule_Type w = Molecule;

  in::set_coord(w, 1, {0.0f, 0.0f, 0.0f});
  in::set_connect(w, 1, {0, 0, 0});
  const float d2 = in::norm(p(2) - p(1));
  if (d2 < in::zero_length) return in::fail(for_atom(name, "zero-length bond for atom: ", m.Atom_Label(2)));
  in::set_coord(w, 2, {d2, 0.0f, 0.0f});
  in::set_connect(w, 2, {1, 0, 0});
  const bool from_first = m.Connect(1, 3) == 1;
  const int n1 = from_first ? 1 : 2, n2 = from_first ? 2 : 1;
  const float d3 = in::norm(p(3) - p(n1));
  if (d3 < in::zero_length) return in::fail(for_atom(name, "zero-length bond for atom: ", m.Atom_Label(3)));
  in::set_coord(w, 3, {d3, bond_angle(p(3), p(n1), p(n2)), 0.0f});
  in::set_connect(w, 3, {n1, n2, 0});

  if (m.In_Crystal) {
    const mat3<float> old_matrix = in::orientation_matrix(w);
    const vec3<float> along = p(2) - p(1);
    const vec3<float> e1 = along * (1.0f / in::norm(along));
    vec3<float> e3 = cross_product_sp(e1, p(3) - p(1));
    if (collinear(p(1), p(2), p(3)))
      return in::fail(in::message(name, "the first three atoms are collinear: the Z-matrix frame is undefined"));
    e3 = e3 * (1.0f / in::norm(e3));
    const vec3<float> e2 = cross_product_sp(e3, e1);
    mat3<float> frame{};
    for (int k = 1; k <= 3; ++k) {
      frame(k, 1) = e1[k - 1];
      frame(k, 2) = e2[k - 1];
      frame(k, 3) = e3[k - 1];
    }
    w.Euler_Matrix = matmul(old_matrix, frame);
    w.Orient_Matrix_Set = true;
    float phi = 0.0f, theta = 0.0f, chi = 0.0f;
    if (Orientation_Angles_From_Matrix(w.Orient_Type, w.Euler_Matrix, phi, theta, chi))
      w.Orient_Angles = {phi, theta, chi};
    if (Cell) {
      const vec3<float> shift = matmul(Cell->Orth_Cr_cel, matmul(old_matrix, p(1)));
      for (int k = 0; k < 3; ++k) w.Centre[k] += shift[k];
    } else if (dot_product(p(1), p(1)) > 1.0e-5f) {
      return in::fail(in::message(name, "First atom not at the origin => a cell has to be provided "));
    }
  }

  for (int i = 4; i <= n; ++i) {
    const vec3<int> r = in::connect(m, i);
    if (!valid_references(r, n + 1))
      return in::fail(for_atom(name, "the connectivity is wrong for atom: ", m.Atom_Label(i)));
    const vec3<float> a = p(i), b = p(r[0]), cc = p(r[1]), d = p(r[2]);
    const float distance = in::norm(a - b);
    if (distance < in::zero_length || in::norm(cc - b) < in::zero_length)
      return in::fail(for_atom(name, "zero-length bond for atom: ", m.Atom_Label(i)));
    const float angle = bond_angle(a, b, cc);
    if (off_line(angle) && collinear(b, cc, d))
      return in::fail(for_atom(name, "collinear reference atoms for atom: ", m.Atom_Label(i)));
    float torsion = latx_geometry::Dihedral_Angle(a, b, cc, d);
    if (std::abs(torsion + 180.0f) <= 0.001f) torsion = 180.0f;
    in::set_coord(w, i, {distance, angle, torsion});
  }
  w.Coordinates_Type = "Z";
  in::deliver(w, Molecule, New_Molecule);
}

void Zmatrix_to_Cartesian(Molecule_Type& Molecule, Molecule_Type* New_Molecule) {
  constexpr std::string_view name = "Zmatrix_to_Cartesian";
  const in::Conversion c{name, 'Z', "the input molecule is not a Z-matrix", "Not atoms are defined"};
  in::convert(c, Molecule, New_Molecule, [&Molecule](Molecule_Type& w) {
    const int n = w.N_Atoms;
    const auto wrong = [&](std::string_view text, int i) {
      in::fail(for_atom(name, text, w.Atom_Label(i)));
      return false;
    };
    in::set_coord(w, 1, {0.0f, 0.0f, 0.0f});
    if (n >= 2) in::set_coord(w, 2, {Molecule.Coord(1, 2), 0.0f, 0.0f});
    if (n >= 3) {
      const int n1 = w.Connect(1, 3), n2 = w.Connect(2, 3);
      if (!((n1 == 1 && n2 == 2) || (n1 == 2 && n2 == 1))) return wrong("the connectivity is wrong for atom: ", 3);
      const vec3<float> a = in::coord(w, n1), along = in::coord(w, n2) - a;
      if (in::norm(along) < in::zero_length) return wrong("zero-length bond to the reference atoms of atom: ", 3);
      const vec3<float> e1 = along * (1.0f / in::norm(along));
      const float d = Molecule.Coord(1, 3);
      const float ca = cosd_sp(Molecule.Coord(2, 3));
      const float sa = std::sqrt(std::abs(1.0f - ca * ca));
      in::set_coord(w, 3, {a[0] + d * ca * e1[0], a[1] + d * sa, a[2]});
    }
    for (int i = 4; i <= n; ++i) {
      const vec3<int> r = in::connect(w, i);
      if (!valid_references(r, i)) return wrong("the connectivity is wrong for atom: ", i);
      const vec3<float> a = in::coord(w, r[0]), b = in::coord(w, r[1]), cc = in::coord(w, r[2]);
      const vec3<float> internal = {Molecule.Coord(1, i), Molecule.Coord(2, i), Molecule.Coord(3, i)};
      const vec3<float> along = b - a;
      if (in::norm(along) < in::zero_length) return wrong("zero-length bond to the reference atoms of atom: ", i);
      if (!collinear(a, b, cc)) {
        in::set_coord(w, i, Internal_to_Cartesian(internal, a, b, cc));
      } else if (!off_line(internal[1])) {
        // On the line of N1 and N2: the torsion plays no part.
        const float step = internal[0] * cosd_sp(internal[1]) / in::norm(along);
        in::set_coord(w, i, {a[0] + step * along[0], a[1] + step * along[1], a[2] + step * along[2]});
      } else {
        return wrong("collinear reference atoms for atom: ", i);
      }
    }
    w.Coordinates_Type = "C";
    return true;
  });
}

}  // namespace latx_molecular_crystals
