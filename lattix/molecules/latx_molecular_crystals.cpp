// Molecule and molecular-crystal records: the error state, allocation and
// reset, atom-by-atom copies; the orientation matrix of a molecule and the
// placing and measuring of one atom by internal coordinates.
#include "latx_molecular_crystals.h"

#include <cmath>

#include "latx_geometry.h"
#include "latx_math_general.h"
#include "latx_molecular_crystals_internal.h"

namespace latx_molecular_crystals {

using namespace latx_math_3d::vector_arithmetic;
using latx_math_general::acosd_sp;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;
namespace in = internal;

void Init_Err_Molecule() { latx::clear_error(Err_Molecule, Err_Molecule_Mess); }

void Allocate_Molecule(Molecule_Type& Molecule, std::optional<int> N) {
  // Drops any old arrays and lowers all flags, but leaves the texts as NUL characters, which the
  // next lines turn into blanks.
  Molecule = Molecule_Type{};
  Molecule.Molecule_Name.assign(80, ' ');
  Molecule.Orient_Type = " ";
  Molecule.Coordinates_Type = " ";
  Molecule.Thermal_Type = "   ";
  if (!N || *N < 1) return;
  const int n = *N;
  // N_Atoms and the per-atom extents are set together here. A new per-atom array must also be
  // added to atoms_held and copy_atom, or it escapes the size check and is lost when atoms are
  // copied.
  Molecule.N_Atoms = n;
  Molecule.Atom_Label.allocate(latx::bounds{1, n});
  Molecule.Atom_Label.fill(std::string(20, ' '));
  Molecule.Atom_Type.allocate(latx::bounds{1, n});
  Molecule.Atom_Type.fill(std::string(4, ' '));
  Molecule.Atom_Z.allocate(latx::bounds{1, n});
  Molecule.Atom_Ptr.allocate(latx::bounds{1, 2}, latx::bounds{1, n});
  Molecule.Coord.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
  Molecule.Coord_Mult.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
  Molecule.Coord_Param.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
  Molecule.Biso.allocate(latx::bounds{1, n});
  Molecule.Biso_Mult.allocate(latx::bounds{1, n});
  Molecule.Biso_Param.allocate(latx::bounds{1, n});
  Molecule.Occ.allocate(latx::bounds{1, n});
  Molecule.Occ_Mult.allocate(latx::bounds{1, n});
  Molecule.Occ_Param.allocate(latx::bounds{1, n});
  Molecule.Nb_Count.allocate(latx::bounds{1, n});
  Molecule.Nb_List.allocate(latx::bounds{1, 10}, latx::bounds{1, n});
  Molecule.Nb_Kind.allocate(latx::bounds{1, 10}, latx::bounds{1, n});
  Molecule.Connect.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
}

void Allocate_Molecular_Crystal(Molecular_Crystal_Type& Crystal, std::optional<int> N_Free, std::optional<int> N_Mol) {
  Crystal = Molecular_Crystal_Type{};
  if (N_Mol && *N_Mol >= 1) {
    Crystal.N_Mol = *N_Mol;
    Crystal.Molecules.allocate(latx::bounds{1, *N_Mol});
    // A default molecule has NUL texts; this call blanks them and leaves the molecule without
    // atoms.
    for (Molecule_Type& m : Crystal.Molecules) Allocate_Molecule(m);
  }
  if (N_Free && *N_Free >= 1) {
    Crystal.N_Free = *N_Free;
    Crystal.Free_Atoms.allocate(latx::bounds{1, *N_Free});
  }
}

// ------------------------------------------------ orientation and internal coordinates

void Orientation_Matrix_From_Angles(std::string_view Code, float Phi, float Theta, float Chi, mat3<float>& M) {
  // Only a leading upper-case E selects Euler angles; an empty or blank code counts as polar. With
  // angles 0, 90, 0 the molecule's z axis (column 3) goes to +y under E and to +x under the polar
  // code.
  const bool euler = !Code.empty() && Code[0] == 'E';
  const float phi = euler ? Phi + 90.0f : Phi;
  const float chi = euler ? Chi - 90.0f : Chi;
  const float cp = cosd_sp(phi), sp = sind_sp(phi);
  const float ct = cosd_sp(Theta), st = sind_sp(Theta);
  const float cc = cosd_sp(chi), sc = sind_sp(chi);
  M(1, 1) = cp * ct * cc - sp * sc;
  M(1, 2) = -cp * ct * sc - sp * cc;
  M(1, 3) = cp * st;
  M(2, 1) = sp * ct * cc + cp * sc;
  M(2, 2) = cp * cc - sp * ct * sc;
  M(2, 3) = sp * st;
  M(3, 1) = -st * cc;
  M(3, 2) = st * sc;
  M(3, 3) = ct;
}

bool Orientation_Angles_From_Matrix(std::string_view Code, const mat3<float>& M, float& Phi, float& Theta, float& Chi) {
  // The NaN marks phi as not set: if it is still there after the call, no angles were found.
  // Working in local variables keeps the caller's angles unchanged in that case.
  float phi = std::nanf(""), theta = 0.0f, chi = 0.0f;
  latx_geometry::Get_PhiTheChi(M, phi, theta, chi, "D");
  if (std::isnan(phi)) return false;  // not a rotation: no angles
  if (!Code.empty() && Code[0] == 'E') {
    // Undoes the 90 degree shifts of Orientation_Matrix_From_Angles and folds the results back by
    // a full turn: phi = -120 gives 150 rather than -210, and chi = 120 gives -150 rather than
    // 210.
    phi = phi - 90.0f < -180.0f ? phi + 270.0f : phi - 90.0f;
    chi = chi + 90.0f > 180.0f ? chi - 270.0f : chi + 90.0f;
  }
  Phi = phi;
  Theta = theta;
  Chi = chi;
  return true;
}

// Builds a right-handed frame at a: e1 points to b, e2 lies in the plane of a, b, c on the side of
// c, and en is the plane's normal. With a at the origin, b = (1,0,0) and c = (1,1,0), distance 1,
// angle 90 and torsion 0 give (0,1,0); torsion 90 gives (0,0,1).
vec3<float> Internal_to_Cartesian(const vec3<float>& Internal, const vec3<float>& a, const vec3<float>& b,
                                  const vec3<float>& c) {
  const float d = Internal[0];
  const float ca = cosd_sp(Internal[1]);
  // Rounding can push 1 - ca * ca slightly below zero near 0 or 180 degrees; the absolute value
  // keeps the root real.
  const float sa = std::sqrt(std::abs(1.0f - ca * ca));
  const float ct = cosd_sp(Internal[2]);
  // The sign of the torsion stands for the sign of its sine, which holds only for torsions within
  // -180..180.
  const float side = Internal[2] < 0.0f ? -1.0f : 1.0f;
  const float u1 = d * ca;
  const float u2 = d * sa * ct;
  // The out-of-plane part d sa |sin t|, taken so rather than as the root of
  // 1 - ca^2 - ct^2 sa^2, which loses its digits for torsions near 0 and 180.
  const float u3 = side * d * sa * std::abs(latx_math_general::sind_sp(Internal[2]));
  const vec3<float> ab = b - a;
  const vec3<float> e1 = ab * (1.0f / in::norm(ab));
  const vec3<float> n = latx_math_3d::cross_product_sp(ab, c - b);
  const vec3<float> en = n * (1.0f / in::norm(n));
  const vec3<float> e2 = latx_math_3d::cross_product_sp(en, e1);
  vec3<float> x{};
  for (int k = 0; k < 3; ++k) x[k] = a[k] + u1 * e1[k] + u2 * e2[k] + u3 * en[k];
  return x;
}

vec3<float> Cartesian_to_Internal(const vec3<float>& x, const vec3<float>& a, const vec3<float>& b,
                                  const vec3<float>& c) {
  const vec3<float> u = x - a;
  const vec3<float> v = b - a;
  const float d = in::norm(u);
  // The angle at a between the directions to x and to b. If x or b coincides with a, the division
  // is 0/0 and the angle is not a number.
  const float angle = acosd_sp(latx_math_3d::dot_product(u, v) / d / in::norm(v));
  float torsion = latx_geometry::Dihedral_Angle(x, a, b, c);
  // -180 and 180 are the same torsion, and rounding could give either for a planar trans atom.
  // Values within 0.001 of -180, such as -179.9995, are returned as 180.
  if (std::abs(torsion + 180.0f) <= 0.001f) torsion = 180.0f;
  return {d, angle, torsion};
}

// ----------------------------------------------------------- shared helpers

namespace internal {

// Returns the smallest atom extent over all per-atom arrays, since the fields are public and can
// be resized separately: if Coord holds 4 atoms and the others 5, the result is 4. For
// two-dimensional arrays the atom number is the second index; the first extent is not checked.
int atoms_held(const Molecule_Type& m) {
  if (!m.Atom_Label.allocated()) return 0;
  int held = m.Atom_Label.extent(1);
  const auto least = [&held](int extent) { held = std::min(held, extent); };
  least(m.Atom_Type.extent(1));
  least(m.Atom_Z.extent(1));
  least(m.Atom_Ptr.extent(2));
  least(m.Coord.extent(2));
  least(m.Coord_Mult.extent(2));
  least(m.Coord_Param.extent(2));
  least(m.Biso.extent(1));
  least(m.Biso_Mult.extent(1));
  least(m.Biso_Param.extent(1));
  least(m.Occ.extent(1));
  least(m.Occ_Mult.extent(1));
  least(m.Occ_Param.extent(1));
  least(m.Nb_Count.extent(1));
  least(m.Nb_List.extent(2));
  least(m.Nb_Kind.extent(2));
  least(m.Connect.extent(2));
  return held;
}

// Overwrites atom k of an already allocated record; both indices must lie within the arrays.
// Connect and Nb_List hold atom numbers and are copied unchanged, so a caller that reorders atoms
// has to renumber them itself.
void copy_atom(const Molecule_Type& from, int i, Molecule_Type& to, int k) {
  to.Atom_Label(k) = from.Atom_Label(i);
  to.Atom_Type(k) = from.Atom_Type(i);
  to.Atom_Z(k) = from.Atom_Z(i);
  for (int j = 1; j <= 2; ++j) to.Atom_Ptr(j, k) = from.Atom_Ptr(j, i);
  for (int j = 1; j <= 3; ++j) {
    to.Coord(j, k) = from.Coord(j, i);
    to.Coord_Mult(j, k) = from.Coord_Mult(j, i);
    to.Coord_Param(j, k) = from.Coord_Param(j, i);
    to.Connect(j, k) = from.Connect(j, i);
  }
  to.Biso(k) = from.Biso(i);
  to.Biso_Mult(k) = from.Biso_Mult(i);
  to.Biso_Param(k) = from.Biso_Param(i);
  to.Occ(k) = from.Occ(i);
  to.Occ_Mult(k) = from.Occ_Mult(i);
  to.Occ_Param(k) = from.Occ_Param(i);
  to.Nb_Count(k) = from.Nb_Count(i);
  // The fixed counts 2, 3 and 10 in these loops must match the first extents given in
  // Allocate_Molecule.
  for (int j = 1; j <= 10; ++j) {
    to.Nb_List(j, k) = from.Nb_List(j, i);
    to.Nb_Kind(j, k) = from.Nb_Kind(j, i);
  }
}

mat3<float> orientation_matrix(Molecule_Type& m) {
  // The matrix is computed once and kept in the record. After a change to Orient_Type or
  // Orient_Angles, Orient_Matrix_Set must be lowered, or the old matrix is returned.
  if (!m.Orient_Matrix_Set) {
    Orientation_Matrix_From_Angles(m.Orient_Type, m.Orient_Angles[0], m.Orient_Angles[1], m.Orient_Angles[2],
                                   m.Euler_Matrix);
    m.Orient_Matrix_Set = true;
  }
  return m.Euler_Matrix;
}

bool conversion_checks(const Conversion& c, const Molecule_Type& molecule, Molecule_Type*& new_molecule) {
  // An output that is the input itself would be emptied by the next line before it is read. It is
  // set to null instead, and since the pointer is passed by reference the caller sees that too.
  if (new_molecule == &molecule) new_molecule = nullptr;
  // Emptied before the checks, so a refused conversion leaves no old result in the output record.
  if (new_molecule) *new_molecule = Molecule_Type{};
  if (letter(molecule.Coordinates_Type) != c.source) {
    fail(message(c.routine, c.type_text));
    return false;
  }
  if (molecule.N_Atoms < 1) {
    fail(message(c.routine, c.atoms_text));
    return false;
  }
  // Later loops run over atoms 1..N_Atoms, so every per-atom array must reach that far before any
  // of them is indexed.
  if (atoms_held(molecule) < molecule.N_Atoms) {
    fail(message(c.routine, "the atom arrays hold fewer atoms than N_Atoms"));
    return false;
  }
  return true;
}

}  // namespace internal

}  // namespace latx_molecular_crystals
