// The rigid-molecule record, its forward and reverse conversions, its listing
// and the per-cycle set-up of the Z-matrix groups of a phase.
#include "rigid_molecules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control_model.h"
#include "latx_geometry.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "rigid_body_groups.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace rigid_molecules {

namespace {

namespace cm = control_model;
namespace m3 = latx_math_3d;
namespace mg = latx_math_general;
namespace lsu = latx_string_utilities;
namespace rbg = rigid_body_groups;
using runtime_format::format_line;

// Atom slots hold angles in radians while the molecule record and the sine and cosine helpers used
// here take degrees; a slot value of 1.5708 becomes about 90.
constexpr double To_Degrees = 57.29577951308232;

vec3<float> sub(const vec3<float>& a, const vec3<float>& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dotf(const vec3<float>& a, const vec3<float>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float norm(const vec3<float>& a) { return std::sqrt(dotf(a, a)); }
vec3<float> scaled(const vec3<float>& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// Raises the shared error flag and pads or cuts the text to the 132 characters that Init_Err_Rigid
// also uses. The flag stays up until it is reset, so a caller that tests it has to clear it before
// the call it wants to judge.
void set_error(std::string_view text) {
  Rigid_Err = true;
  Rigid_Err_Mess = lsu::fit_width(text, 132);
}

// Position from the three Z-matrix values (degrees) and the atoms a, b, c.
vec3<float> zmatrix_position(const vec3<float>& v, const vec3<float>& a, const vec3<float>& b, const vec3<float>& c) {
  // v holds the distance to a, the angle at a between the new atom and b, and the torsion about
  // a-b measured from c.
  const float d = v[0], A = v[1], T = v[2];
  // Builds a right-handed frame at a: e1 points to b, nu is the normal of the plane a, b, c, and
  // mu lies in that plane on the side of c. The three atoms must not lie on one line, because both
  // e1 and nu divide by a length that would then be zero.
  const vec3<float> ba = sub(b, a);
  const vec3<float> e1 = scaled(ba, 1.0f / norm(ba));
  const vec3<float> u = m3::cross_product(ba, sub(c, b));
  const vec3<float> nu = scaled(u, 1.0f / norm(u));
  const vec3<float> mu = m3::cross_product(nu, e1);
  // The sign of T picks the side of the plane. With a = (0,0,0), b = (1,0,0), c = (1,1,0), d = 1
  // and A = 90, a torsion of 0 gives (0,1,0), 90 gives (0,0,1) and -90 gives (0,0,-1).
  const float s = T < 0.0f ? -1.0f : 1.0f;
  const float cA = mg::cosd_sp(A), sA = mg::sind_sp(A), cT = mg::cosd_sp(T);
  // s d sqrt|1 - cos^2 A - cos^2 T sin^2 A| = s d |sin A sin T|, formed as
  // the product so that a torsion of 0 or 180 leaves the atom in the plane.
  const float w = s * d * std::abs(sA * mg::sind_sp(T));
  vec3<float> x{};
  for (int i = 0; i < 3; ++i) x[i] = a[i] + d * cA * e1[i] + d * sA * cT * mu[i] + w * nu[i];
  return x;
}

// The derivatives of the group atoms' Cartesian positions E r with respect to
// every refined distance, bond angle and torsion of a Z-matrix molecule of n
// atoms from row o: central differences of the placement, which moves the
// atom and every atom placed from it. The steps (0.01 A, 0.1 degree) keep the
// single-precision rounding of the placement far below the result.
void zmatrix_derivatives(const Rigid_Molecule& mol, int o, int n) {
  constexpr double Steps[3] = {0.01, 0.1, 0.1};
  constexpr double Per_Radian = 180.0 / 3.14159265358979323846;
  for (int p = 0; p < n; ++p) {
    rbg::Rbg_Atom& at = rbg::Rbg_Atoms(o + p);
    // Row of the molecule's first atom, which the entries of the derivative arrays count from:
    // entry a belongs to atom row o + a.
    at.Zmatrix_First = o;
    for (int k = 0; k < 3; ++k) {
      std::vector<vec3<double>>& d = at.Zmatrix_Derivative[static_cast<std::size_t>(k)];
      // Emptied before the code is tested, so a coordinate that is no longer refined keeps no
      // values from an earlier cycle. An empty array therefore marks an unrefined coordinate, and
      // a filled one has n entries.
      d.clear();
      if (cm::Atoms(o + p).Atom_Lcode(9 + k) == 0) continue;
      const float h = static_cast<float>(Steps[k]);
      // mol must still hold Z-matrix values here. Each refined coordinate costs two complete
      // placements, which is how the motion of the atoms placed from p is picked up. Values that
      // the placement ignores, such as the torsion of the third atom, come out with zero
      // derivatives.
      Rigid_Molecule up = mol, down = mol;
      up.I_Coor[p][k] += h;
      down.I_Coor[p][k] -= h;
      // the step as single precision takes it
      const double step = double(up.I_Coor[p][k]) - double(down.I_Coor[p][k]);
      Rigid_Zmatrix_to_Cartesian(up);
      Rigid_Zmatrix_to_Cartesian(down);
      // Distances give a derivative per length unit; angles are stepped in degrees but refined in
      // radians, hence the extra factor. For d = 1.5, A = 90 and T = 0, the torsion step of 0.2 in
      // all moves the atom by 0.005236, and 0.005236 / 0.2 * 57.2958 = 1.5.
      const double scale = (k == 0 ? 1.0 : Per_Radian) / step;
      d.resize(static_cast<std::size_t>(n));
      for (int a = 0; a < n; ++a) {
        // The placement works in the molecule's local frame, so both results are turned by the
        // orientation matrix before the difference is taken. This puts them in the same frame as
        // the Cartesian member that Set_Rigid_Molecules stores.
        const vec3<float> eu = m3::matmul(mol.Euler, up.I_Coor[a]), ed = m3::matmul(mol.Euler, down.I_Coor[a]);
        for (int i = 0; i < 3; ++i) d[a][i] = (double(eu[i]) - double(ed[i])) * scale;
      }
    }
  }
}

}  // namespace

void Init_Err_Rigid() {
  Rigid_Err = false;
  Rigid_Err_Mess = std::string(132, ' ');
}

// Sizes the per-atom arrays together, so that one index is valid in all of them, and discards
// their former contents. Name, centre, orientation and the thermal tensors are left as they are;
// Init_Rigid_Molecule is the call that resets those too.
void Allocate_Rigid_Molecule(Rigid_Molecule& mol, int n) {
  mol.AtName.clear(), mol.AtSymb.clear(), mol.I_Coor.clear(), mol.Biso.clear(), mol.Occ.clear(), mol.Conn.clear();
  if (n < 1) return;
  mol.Natoms = n;
  const auto size = static_cast<std::size_t>(n);
  mol.AtName.assign(size, std::string(6, ' '));
  mol.AtSymb.assign(size, std::string(4, ' '));
  mol.I_Coor.assign(size, vec3<float>{});
  mol.Biso.assign(size, 0.0f);
  mol.Occ.assign(size, 0.0f);
  mol.Conn.assign(size, std::array<int, 3>{});
}

void Init_Rigid_Molecule(Rigid_Molecule& mol, int n) {
  mol = Rigid_Molecule{};
  if (n >= 1) Allocate_Rigid_Molecule(mol, n);
}

// Replaces distance, angle and torsion by positions in a local frame: atom 1 at the origin, atom 2
// on the x axis, atom 3 in the xy plane. Centre and orientation take no part. Nothing checks
// Coor_Type, so the record must hold Z-matrix values on entry.
void Rigid_Zmatrix_to_Cartesian(Rigid_Molecule& mol) {
  // Positions are built in the copy while the internal values are still read from mol; writing in
  // place would destroy d2 before the third atom needs it.
  Rigid_Molecule W = mol;
  const int n = std::min<int>(W.Natoms, static_cast<int>(W.I_Coor.size()));
  if (n >= 1) {
    W.I_Coor[0] = {0, 0, 0};
    W.Conn[0] = {0, 0, 0};
  }
  if (n >= 2) {
    W.I_Coor[1] = {mol.I_Coor[1][0], 0, 0};
    W.Conn[1] = {1, 0, 0};
  }
  if (n >= 3) {
    const float d2 = mol.I_Coor[1][0], d3 = mol.I_Coor[2][0], A3 = mol.I_Coor[2][1];
    // The third atom hangs on atom 1 or, for any other reference, on atom 2, and Conn is rewritten
    // to match the choice. In the second case the angle is at atom 2 and is counted from the
    // direction back to atom 1: d2 = 1.5, d3 = 1 and A3 = 120 give x = 1.5 + cos 60 = 2 and y =
    // sin 60 = 0.866.
    if (mol.Conn[2][0] == 1) {
      W.I_Coor[2] = {d3 * mg::cosd_sp(A3), d3 * mg::sind_sp(A3), 0};
      W.Conn[2] = {1, 2, 0};
    } else {
      W.I_Coor[2] = {d2 + d3 * mg::cosd_sp(180.0f - A3), d3 * mg::sind_sp(180.0f - A3), 0};
      W.Conn[2] = {2, 1, 0};
    }
  }
  // References are 1-based and must name earlier atoms, since their entries in W are read as
  // finished positions. An atom with a reference outside 1 to n is passed over and keeps its three
  // input numbers.
  for (int i = 3; i < n; ++i) {
    const std::array<int, 3>& c = W.Conn[i];
    if (c[0] < 1 || c[1] < 1 || c[2] < 1 || c[0] > n || c[1] > n || c[2] > n) continue;
    W.I_Coor[i] = zmatrix_position(mol.I_Coor[i], W.I_Coor[c[0] - 1], W.I_Coor[c[1] - 1], W.I_Coor[c[2] - 1]);
  }
  W.Coor_Type = 'C';
  mol = W;
}

// Turns each local position by the orientation matrix, converts it to cell fractions and adds the
// centre. The input must be Cartesian and this is not tested: a second call would rotate and shift
// the fractions again.
void Rigid_Cartesian_to_Fractional(Rigid_Molecule& mol, const latx_crystal_metrics::Cell_Type& cell) {
  Rigid_Molecule W = mol;
  for (vec3<float>& x : W.I_Coor) {
    const vec3<float> c = m3::matmul(cell.Orth_Cr_cel, m3::matmul(W.Euler, x));
    for (int i = 0; i < 3; ++i) x[i] = W.XCentre[i] + c[i];
  }
  W.Coor_Type = 'F';
  W.In_Xtal = true;
  mol = W;
}

void Write_Rigid_Molecule(const Rigid_Molecule& mol, std::optional<int> unit) {
  const int u = unit.value_or(6);
  // A slash in a format yields a line break inside the text, so the text is split and each piece
  // goes out as a record of its own, empty pieces included.
  const auto line = [&](const std::string& text) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find('\n', start);
      runtime_units::write_line(u, text.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos) return;
      start = end + 1;
    }
  };
  const std::string name = lsu::trim(mol.Name);
  line(format_line("(/,/,a,a)", " =>  MOLECULE of name :  ", name));
  const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(mol.Coor_Type)));
  const char* kind = type == 'C'   ? "CARTESIAN COORDINATES"
                     : type == 'F' ? "FRACTIONAL COORDINATES"
                     : type == 'S' ? "SPHERICAL COORDINATES"
                     : type == 'Z' ? "Z-MATRIX"
                                   : "UNKNOWN ";
  line(std::string("            Type of Molecular description: ") + kind);
  line(format_line("(a,i3)", "                          Number of atoms: ", mol.Natoms));
  line(format_line("(a,3f11.5)", "         Fractional coordinates of centre: ", mol.XCentre[0], mol.XCentre[1],
                   mol.XCentre[2]));
  constexpr double rad = 0.017453292519943295;
  line(format_line("(a,3f11.5,a,3f9.5,a)", "   Orientation POLAR angles (PHI,THE,CHI): ", mol.Orient[0], mol.Orient[1],
                   mol.Orient[2], " (radians:", mol.Orient[0] * rad, mol.Orient[1] * rad, mol.Orient[2] * rad, ")"));
  // Padding to three characters makes the three index tests valid for a shorter type. Each letter
  // counts only in its own place: "TLS" prints all three tensors, "ISO" none, although it contains
  // an S.
  const std::string therm = lsu::fit_width(mol.Therm_Type, 3);
  if (therm[0] == 'T')
    line(format_line("(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", mol.T_TLS[0], mol.T_TLS[1],
                     mol.T_TLS[2], mol.T_TLS[3], mol.T_TLS[4], mol.T_TLS[5]));
  if (therm[1] == 'L')
    line(format_line("(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", mol.L_TLS[0], mol.L_TLS[1],
                     mol.L_TLS[2], mol.L_TLS[3], mol.L_TLS[4], mol.L_TLS[5]));
  if (therm[2] == 'S') {
    const char* heads[] = {"       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
                           "                            (S31,S32,S33): "};
    for (int i = 1; i <= 3; ++i)
      line(format_line("(a,3f11.5)", heads[i - 1], mol.S_TLS(i, 1), mol.S_TLS(i, 2), mol.S_TLS(i, 3)));
  }
  const char* titles = type == 'C' ? "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ "
                       : type == 'F' ? "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ "
                       : type == 'S' ? "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ "
                       : type == 'Z' ? "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ "
                                     : "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  line(format_line("(t29,a)", titles));
  vec3<double> sum{};
  for (std::size_t i = 0; i < mol.AtName.size(); ++i) {
    line(format_line("(t29,a,2x,a,3f12.5,3i4,2f12.5)", lsu::fit_width(mol.AtName[i], 6), lsu::fit_width(mol.AtSymb[i], 4),
                     mol.I_Coor[i][0], mol.I_Coor[i][1], mol.I_Coor[i][2], mol.Conn[i][0], mol.Conn[i][1],
                     mol.Conn[i][2], mol.Biso[i], mol.Occ[i]));
    if (lsu::trim(mol.AtSymb[i]) != "ZE")
      for (int k = 0; k < 3; ++k) sum[k] += mol.I_Coor[i][k];
  }
  // A mean position has meaning only for Cartesian or fractional values, not for distances and
  // angles.
  if (type == 'C' || type == 'F') {
    const double n = mol.Natoms > 0 ? mol.Natoms : 1;
    line(format_line("(/,/,a,3f10.5)", "  => Geometrical centre of molecule ( " + name + " ):", sum[0] / n, sum[1] / n,
                     sum[2] / n));
  }
  line(format_line("(/,a)", "  => Euler Matrix of molecule ( " + name + " ):"));
  for (int i = 1; i <= 3; ++i) line(format_line("(t29,3f10.5)", mol.Euler(i, 1), mol.Euler(i, 2), mol.Euler(i, 3)));
}

// Chooses for each atom the references of a Z-matrix: n1 for the distance, n2 for the angle, n3
// for the torsion. They are distinct and come before the atom in the list, as
// Rigid_Zmatrix_to_Cartesian needs. Two atoms count as bonded when their distance lies between
// dmin and dmax, by default 0.6 and 3.0.
void Connectivity(Rigid_Molecule& mol, std::optional<float> dmin, std::optional<float> dmax) {
  const int n = static_cast<int>(mol.I_Coor.size());
  const float lo = dmin.value_or(0.6f), hi = dmax.value_or(3.0f);
  std::vector<float> D(static_cast<std::size_t>(n * n), 0.0f);
  std::vector<int> B(static_cast<std::size_t>(n * n), 0);
  const auto at = [n](int i, int j) { return static_cast<std::size_t>((i - 1) * n + (j - 1)); };
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float d = latx_geometry::Distance_By_Coord_Type(mol.I_Coor[i - 1], mol.I_Coor[j - 1]);
      const bool both_h = lsu::trim(mol.AtName[i - 1]) == "H" && lsu::trim(mol.AtName[j - 1]) == "H";
      if (d < lo || d > hi || both_h) continue;
      // Both entries hold the lower number of the pair. A row thus offers partners numbered below
      // its own atom; for higher partners it holds its own number, which the exclusions in the
      // calls of smallest remove.
      B[at(i, j)] = B[at(j, i)] = i;
      D[at(i, j)] = D[at(j, i)] = d;
    }
  std::vector<std::array<int, 3>> conn(static_cast<std::size_t>(n), std::array<int, 3>{});
  // The smallest positive B(row, j), j < k, not among the excluded.
  const auto smallest = [&](int row, int k, int ex1, int ex2) {
    int best = 0;
    for (int j = 1; j < k; ++j) {
      const int b = B[at(row, j)];
      if (b > 0 && b != ex1 && b != ex2 && (best == 0 || b < best)) best = b;
    }
    return best;
  };
  // For a chain 1-2-3-4 in which only neighbours are bonded, atom 4 takes n1 = 3 as its nearest
  // bonded predecessor, n2 = 2 from row 3 and n3 = 1 from row 2.
  for (int k = 2; k <= n; ++k) {
    int n1 = 0;
    float dbest = 0.0f;
    for (int j = 1; j < k; ++j) {
      const float d = D[at(k, j)];
      // The strict comparison gives equal distances to the lower-numbered atom. A zero in D means
      // not bonded.
      if (d > 0.0f && (n1 == 0 || d < dbest)) n1 = j, dbest = d;
    }
    // An atom without a bonded predecessor is tied to atom 1, so a molecule in separate pieces
    // still gets a full set of references.
    if (n1 == 0) n1 = 1;
    int n2 = 0, n3 = 0;
    if (k >= 3) {
      // The angle reference is sought first among the partners of n1, then among those of the atom
      // itself; failing both, atom 1 or 2 serves, whichever is not n1.
      n2 = smallest(n1, k, n1, n1);
      if (n2 == 0) n2 = smallest(k, k, n1, n1);
      if (n2 == 0) n2 = n1 != 1 ? 1 : 2;
    }
    if (k >= 4) {
      n3 = smallest(n2, k, n1, n2);
      if (n3 == 0) n3 = smallest(n1, k, n1, n2);
      if (n3 == 0) n3 = smallest(k, k, n1, n2);
      // The last resort is the lowest earlier atom not yet used. One exists, since from the fourth
      // atom on there are at least three predecessors and n1 and n2 take two.
      for (int j = 1; j < k && n3 == 0; ++j)
        if (j != n1 && j != n2) n3 = j;
    }
    conn[static_cast<std::size_t>(k - 1)] = {n1, n2, n3};
  }
  bool zero = false;
  for (int k = 1; k <= n; ++k) {
    const std::array<int, 3>& c = conn[static_cast<std::size_t>(k - 1)];
    mol.Conn[static_cast<std::size_t>(k - 1)] = c;
    if ((k == 2 && c[0] == 0) || (k == 3 && (c[0] == 0 || c[1] == 0)) ||
        (k >= 4 && (c[0] == 0 || c[1] == 0 || c[2] == 0)))
      zero = true;
  }
  if (zero) set_error("Error in Connectivity: Some Index are zeros");
}

// The reverse of Rigid_Zmatrix_to_Cartesian: distances, angles and torsions are measured on the
// Cartesian positions, and centre and orientation are changed so that the atoms stay where they
// were in the cell. The coordinates are replaced only at the end, so an error return leaves them
// untouched. The first three atoms must not lie on one line, because they define the new local
// frame.
void Cartesian_to_Zmatrix(Rigid_Molecule& mol, const latx_crystal_metrics::Cell_Type& cell, std::optional<float> dmin,
                          std::optional<float> dmax) {
  const int n = static_cast<int>(mol.I_Coor.size());
  if (n < 3) {
    set_error("Error in Cartesian_to_Zmatrix: the molecule has fewer than three atoms");
    return;
  }
  // References already marked as set are used as given. Otherwise the error flag is cleared first,
  // so that the test after Connectivity sees that call's result and not an older error.
  if (!mol.Is_Connect) {
    Init_Err_Rigid();
    Connectivity(mol, dmin, dmax);
    if (Rigid_Err) {
      set_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    mol.Is_Connect = true;
  }
  Rigid_Molecule W = mol;
  const std::vector<vec3<float>>& x = mol.I_Coor;
  W.I_Coor[0] = {0, 0, 0};
  W.Conn[0] = {0, 0, 0};
  W.I_Coor[1] = {norm(sub(x[1], x[0])), 0, 0};
  W.Conn[1] = {1, 0, 0};
  const auto angle = [](const vec3<float>& v, const vec3<float>& w) {
    return mg::acosd_sp(dotf(v, w) / (norm(v) * norm(w)));
  };
  if (mol.Conn[2][0] == 1) {
    const vec3<float> v = sub(x[2], x[0]);
    W.I_Coor[2] = {norm(v), angle(v, sub(x[1], x[0])), 0};
    W.Conn[2] = {1, 2, 0};
  } else {
    const vec3<float> v = sub(x[2], x[1]);
    W.I_Coor[2] = {norm(v), angle(v, sub(x[0], x[1])), 0};
    W.Conn[2] = {2, 1, 0};
  }
  // The new axes follow the convention of the forward placement: x from atom 1 to atom 2, z normal
  // to the plane of the first three atoms, y on the side of atom 3.
  const vec3<float> e = sub(x[1], x[0]);
  const vec3<float> u1 = scaled(e, 1.0f / norm(e));
  const vec3<float> c3 = m3::cross_product(u1, sub(x[2], x[0]));
  const vec3<float> u3 = scaled(c3, 1.0f / norm(c3));
  const vec3<float> u2 = m3::cross_product(u3, u1);
  mat3<float> U{};
  for (int i = 1; i <= 3; ++i) U(i, 1) = u1[i - 1], U(i, 2) = u2[i - 1], U(i, 3) = u3[i - 1];
  // The columns of U are the new axes written in the old local frame, so the product takes new
  // local positions straight to the cell's Cartesian frame. The polar angles are then derived
  // again from this matrix to keep the two descriptions in step.
  W.Euler = m3::matmul(mol.Euler, U);
  W.In_Xtal = true;
  latx_geometry::Get_PhiTheChi(W.Euler, W.Orient[0], W.Orient[1], W.Orient[2], "D");
  // The new centre keeps every atom's place in the cell: p + C^-1 E x1.
  const vec3<float> shift = m3::matmul(cell.Orth_Cr_cel, m3::matmul(mol.Euler, x[0]));
  for (int i = 0; i < 3; ++i) W.XCentre[i] = mol.XCentre[i] + shift[i];
  for (int h = 3; h < n; ++h) {
    const std::array<int, 3>& c = mol.Conn[static_cast<std::size_t>(h)];
    if (c[0] < 1 || c[1] < 1 || c[2] < 1 || c[0] > n || c[1] > n || c[2] > n) {
      set_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                lsu::fit_width(mol.AtName[static_cast<std::size_t>(h)], 6));
      return;
    }
    const vec3<float>& a = x[c[0] - 1];
    const vec3<float>& b = x[c[1] - 1];
    const vec3<float>& cc = x[c[2] - 1];
    const vec3<float> v = sub(x[h], a);
    float torsion = latx_geometry::Dihedral_Angle(x[h], a, b, cc);
    // -180 and 180 describe the same place; values within 0.001 of -180 are stored as 180 so that
    // a planar trans arrangement has one form.
    if (std::abs(torsion + 180.0f) < 0.001f) torsion = 180.0f;
    W.I_Coor[h] = {norm(v), angle(v, sub(b, a)), torsion};
    W.Conn[h] = c;
  }
  W.Coor_Type = 'Z';
  mol = W;
}

// Rebuilds the phase's Z-matrix molecules from the current atom slots. The record kept in
// Rigid_Molecules stays in Z-matrix form, while a working copy passes through Cartesian to
// fractional coordinates and feeds the group atoms and the positions.
void Set_Rigid_Molecules(int phase) {
  int m = 0;
  // Molecules are numbered through all phases, so those of the earlier phases are counted first.
  for (int k = 1; k < phase; ++k) m += rbg::molecules_per_phase(k);
  const latx_crystal_metrics::Cell_Type& cell = cm::Cells.Phase_Cell(phase);
  const bool first_cycle = cm::Job_Options.Cycle_Number == 1;
  for (int k = 1; k <= rbg::molecules_per_phase(phase); ++k) {
    // The number advances before the test for an empty molecule, so a skipped one still takes up
    // its number and the later ones keep theirs.
    if (++m > Max_Molecules || m > rbg::Max_Groups) return;
    const int o = rbg::molecule_first_atom(m), n = rbg::molecule_atom_count(m);
    if (o < 1 || n < 1) continue;
    Rigid_Molecule& mol = Rigid_Molecules(m);
    if (!mol.allocated() || mol.Natoms != n) Allocate_Rigid_Molecule(mol, n);
    // Centre (slots 12-14) and orientation (8, 7, 15) of the whole molecule are read from its
    // first atom. Orient receives degrees, while the matrix is built from the radians directly.
    const latx::barray1<float>& P0 = cm::Atoms(o).Atom_Par;
    std::string prefix;
    int number = 0;
    rbg::Split_Atom_Label(cm::Atoms(o).Atom, prefix, number);
    mol.Name = lsu::fit_width("RGB_" + prefix, 80);
    mol.XCentre = {P0(12), P0(13), P0(14)};
    mol.Is_Connect = true;
    mol.Coor_Type = 'Z';
    mol.Therm_Type = "ISO";
    mol.Orient = {float(P0(8) * To_Degrees), float(P0(7) * To_Degrees), float(P0(15) * To_Degrees)};
    mol.Euler = latx_geometry::Euler_Rotation_Matrix(P0(8), P0(7), P0(15));
    mol.In_Xtal = true;
    for (int p = 0; p < n; ++p) {
      const cm::Atom_Type& a = cm::Atoms(o + p);
      const latx::barray1<float>& P = a.Atom_Par;
      mol.AtName[p] = lsu::fit_width(a.Atom, 6);
      mol.AtSymb[p] = lsu::fit_width(a.Typ, 4);
      mol.I_Coor[p] = {P(9), float(P(10) * To_Degrees), float(P(11) * To_Degrees)};
      mol.Biso[p] = P(4);
      mol.Occ[p] = P(5);
      // Reference numbers are stored as reals, hence the rounding. Slots 7 and 8 hold references
      // here but the orientation in the first atom; what that atom puts into Conn plays no part in
      // the placement, which sets its references to zero.
      for (int c = 0; c < 3; ++c) mol.Conn[p][c] = static_cast<int>(std::lround(P(6 + c)));
    }
    Rigid_Molecule W;
    Init_Rigid_Molecule(W, n);
    W = mol;
    if (first_cycle) Write_Rigid_Molecule(W, 7);
    Rigid_Zmatrix_to_Cartesian(W);
    if (first_cycle) Write_Rigid_Molecule(W, 7);
    for (int p = 0; p < n; ++p) {
      rbg::Rbg_Atom& at = rbg::Rbg_Atoms(o + p);
      const vec3<float> r = W.I_Coor[p];
      // These three must be taken between the two conversions, while W is Cartesian: Cartesian is
      // the position turned by the orientation matrix, whereas Spherical and Local describe the
      // unturned one.
      const vec3<float> er = m3::matmul(W.Euler, r);
      at.Cartesian = {er[0], er[1], er[2]};
      m3::get_spheric_coord_sp(r, at.Spherical[0], at.Spherical[1], at.Spherical[2]);
      at.Local = {r[0], r[1], r[2]};
    }
    // Takes mol, not W, because the differences start from the Z-matrix values and W no longer
    // holds them.
    zmatrix_derivatives(mol, o, n);
    Rigid_Cartesian_to_Fractional(W, cell);
    // Slots 1-3 of the atoms are results, overwritten at each set-up; a change made to them
    // directly is lost, and the molecule moves only through its centre, orientation and internal
    // values.
    for (int p = 0; p < n; ++p)
      for (int c = 1; c <= 3; ++c) cm::Atoms(o + p).Atom_Par(c) = W.I_Coor[p][c - 1];
    if (first_cycle) Write_Rigid_Molecule(W, 7);
  }
}

}  // namespace rigid_molecules
