// Elementary geometry of structures: angles between vectors and torsion angles,
// reduction of angles and coordinates, distances, rotation matrices about the
// axes, from Euler angles and between two directions; orientation angles of
// rotation matrices and frames built from three atoms; the coordination
// record that the distance calculations fill; distances and angles around
// the atoms of a structure (listed, with standard deviations, restraints and
// CIF loops, or silent), P1 distances of a cell atom set; point sets, their
// orbits and images in a new cell; an atom list rewritten for a new setting.
//
// Reals are single precision. Vector and torsion angles are in degrees; the
// rotation and orientation routines work in radians unless their optional
// code is "D" or "d".
//
// Module state: geom_error_flag and geom_error_message, set by a routine that
// fails and cleared only by init_err_geom; the coordination record
// Coordination_Info, holding the result of the last distance calculation.
#ifndef LATX_GEOMETRY_H
#define LATX_GEOMETRY_H

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace latx_geometry {

using latx_crystal_metrics::Cell_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// Neighbours of every atom of the atom list of the last distance calculation.
struct Coordination_Info_Type {
  int Num_Atoms = 0;                            // atoms the arrays are sized for
  int Max_Neighbours = 0;                       // neighbour slots per atom
  latx::barray1<int> Neighbour_Count;           // (Num_Atoms) slots in use
  latx::barray2<int> Neighbour_Index;           // (slot, atom) atom whose image is the neighbour
  latx::barray2<int> Neighbour_Symop;           // (slot, atom) operator producing the image
  latx::barray2<float> Neighbour_Distance;      // (slot, atom) distance, angstrom
  latx::barray2<float> Neighbour_Sigma;         // (slot, atom) its standard deviation
  latx::barray3<float> Neighbour_Translation;   // (1..3, slot, atom) translation of the image
};

// ---------------------------------------------------------------- module state

inline bool geom_error_flag = false;              // a routine of the module failed
inline std::string geom_error_message(150, ' ');  // its message, blank-padded to 150
inline Coordination_Info_Type Coordination_Info;  // the coordination record

// Clears geom_error_flag and blanks geom_error_message.
void init_err_geom();

// ----------------------------------------------------------------------- angles

// Angle (degrees) between two integer vectors, through the metric g when given; 0 for a null vector.
float Vector_Angle_Int(std::span<const int> u, std::span<const int> v,
                       const std::optional<latx::barray2<float>>& g = std::nullopt);
// Angle (degrees) between two real vectors, through the metric g when given; 0 for a null vector.
float Vector_Angle_Real(std::span<const float> u, std::span<const float> v,
                        const std::optional<latx::barray2<float>>& g = std::nullopt);
// Signed torsion angle p1-p2-p3-p4 (degrees, Cartesian points).
float Dihedral_Angle(const vec3<float>& p1, const vec3<float>& p2, const vec3<float>& p3, const vec3<float>& p4);
// Signed torsion angle of the chain of bond vectors b1, b2, b3 (degrees).
float Dihedral_Angle_From_Vectors(const vec3<float>& b1, const vec3<float>& b2, const vec3<float>& b3);

// --------------------------------------------------- angle and coordinate reduction

// x (radians) brought into (-pi, pi].
float Wrap_Angle_Rad(float x);
// The same element by element.
std::vector<float> Wrap_Angles_Rad(std::span<const float> x);
// x brought into [0, 1) (for x >= -10).
float Lattice_Reduce_Coord(float x);
// The same element by element.
std::vector<float> Lattice_Reduce_Coords(std::span<const float> x);

// -------------------------------------------------------------------- distances

// Distance between two points in fractional coordinates of the cell.
float Distance_Fractional(const vec3<float>& x0, const vec3<float>& x1, const Cell_Type& cell);
// The same in double precision.
double Distance_Fractional_Dp(const vec3<double>& x0, const vec3<double>& x1, const Cell_Type& cell);
// Distance between two Cartesian points (code absent, "C" or "c") or spherical
// points (r, theta, phi in degrees; code "S" or "s"); any other code gives 0.
float Distance_By_Coord_Type(const vec3<float>& x0, const vec3<float>& x1,
                             std::optional<std::string_view> code = std::nullopt);

// ------------------------------------------------------------ rotation matrices

// Rotation about x.
mat3<float> Rotation_Matrix_X(float angle, std::optional<std::string_view> code = std::nullopt);
// Rotation about y.
mat3<float> Rotation_Matrix_Y(float angle, std::optional<std::string_view> code = std::nullopt);
// Rotation about z.
mat3<float> Rotation_Matrix_Z(float angle, std::optional<std::string_view> code = std::nullopt);
// Rz(alpha) Ry(beta) Rz(gamma).
mat3<float> Euler_Rotation_Matrix(float alpha, float beta, float gamma,
                                  std::optional<std::string_view> code = std::nullopt);
// Rx(angles(1)) Ry(angles(2)) Rz(angles(3)), angles in degrees.
void Rotation_Matrix_XYZ(const vec3<float>& angles, mat3<float>& m);
// Rotation taking the direction of v onto that of u, with its axis (v x u) and angle (degrees).
void Rotation_Between_Vectors(const vec3<float>& v, const vec3<float>& u, mat3<float>& r,
                              vec3<float>* axis = nullptr, float* angle = nullptr);

// ------------------------------------------------- orientation angles and frames

// Euler angles phi, theta, chi (z-y-z) of an orthogonal matrix.
void Get_PhiTheChi(const mat3<float>& m, float& phi, float& theta, float& chi,
                   std::optional<std::string_view> code = std::nullopt);
// Four-circle angles omega, chi, phi of an orthogonal matrix.
void Get_OmegaChiPhi(const mat3<float>& m, float& omega, float& chi, float& phi,
                     std::optional<std::string_view> code = std::nullopt);
// Frame with third axis x0 -> x1 and first axis in the plane of x2, and its
// Euler angles; t converts coordinate differences to Cartesian ones.
void Euler_Frame_From_Atoms(const vec3<float>& x1, const vec3<float>& x2, const vec3<float>& x0,
                            const mat3<float>& t, float& phi, float& theta, float& chi,
                            mat3<float>* frame = nullptr, std::optional<std::string_view> code = std::nullopt);

// ------------------------------------------------------------ coordination record

// Sizes and clears Coordination_Info for n_atoms atoms, n_ops operators and
// the distance limit dmax; n_slots receives the neighbour slots per atom.
void Allocate_Coordination_Info(int n_atoms, int n_ops, float dmax, int& n_slots);
// Frees the arrays of Coordination_Info and zeroes its two sizes.
void Deallocate_Coordination_Info();

// ------------------------------------------------------------------ point sets

// Labelled points in fractional coordinates, with one integer tag each.
struct Point_Set_Type {
  int num_points = 0;                  // points in use
  latx::barray1<std::string> labels;   // (n) 12 characters each
  latx::barray1<int> tags;             // (n) orbit number or pointer of each point
  latx::barray2<float> coords;         // (3, n) fractional coordinates
};

// Empties the set, giving arrays of n points to those not yet allocated;
// status 1 when n < 1, the allocator's code on failure, else 0.
void Allocate_Point_Set(int n, Point_Set_Type& set, int& status);
// Frees the arrays of the set; num_points is kept.
void Deallocate_Point_Set(Point_Set_Type& set);
// Tags every point with the number of its orbit under the group.
void Assign_Orbit_Numbers(const latx_crystallographic_symmetry::Space_Group_Type& spg, Point_Set_Type& set);
// The distinct images of the points in the cell whose basis rows m gives on the
// old one and whose origin is o; status 1 when m is singular.
void Transform_Point_List(const mat3<float>& m, const vec3<float>& o, const Point_Set_Type& set,
                          Point_Set_Type& new_set, int& status);
// Rotation angle (degrees) and unnormalised axis of a rotation matrix.
void Rotation_Axis_Angle(const mat3<float>& r, vec3<float>& axis, float& angle);

// ---------------------------------------------------- distances around atoms

// Neighbours within dmax of every atom into Coordination_Info, listed with
// the angles of neighbours within dangl when unit is given and positive.
void Calc_Distances_Angles(float dmax, float dangl, const Cell_Type& cell,
                           const latx_crystallographic_symmetry::Space_Group_Type& spg,
                           const latx_atoms::Atom_List_Type& atoms, std::optional<int> unit = std::nullopt);
// Lists the neighbours within dmax of every atom on unit.
void List_Distances(int unit, float dmax, const Cell_Type& cell,
                    const latx_crystallographic_symmetry::Space_Group_Type& spg,
                    const latx_atoms::Atom_List_Type& atoms);
// Distance between fractional positions x0 and x1 and its standard deviation
// from the cell deviations (d: derivatives of Cr_Orth_cel, 3 x 3 x 6) and the
// coordinate deviations s0 and s1 of two independent positions.
void Distance_With_Sigma(const Cell_Type& cell, const latx::barray3<float>& d, const vec3<float>& x0,
                         const vec3<float>& x1, const vec3<float>& s0, const vec3<float>& s1, float& distance,
                         float& sigma);
// Distances within d_max and angles of neighbours within d_ang, with standard
// deviations, into Coordination_Info; listed on listing_unit, restraint lines
// within d_restr and angles from a_min into the restraints file, CIF loops
// onto cif_unit. The deviations are propagated from those of the cell
// parameters and of the atoms' coordinates, each value's derivatives taken
// with respect to every parameter it is formed from (an atom's images move
// with its coordinates).
void Calc_Distances_Angles_Sigma(float d_max, float d_ang, const Cell_Type& cell,
                                 const latx_crystallographic_symmetry::Space_Group_Type& spg,
                                 const latx_atoms::Atom_List_Type& atoms,
                                 std::optional<int> listing_unit = std::nullopt,
                                 std::optional<int> restraints_unit = std::nullopt,
                                 std::optional<int> cif_unit = std::nullopt,
                                 std::optional<std::string_view> restraints_file = std::nullopt,
                                 std::optional<float> d_restr = std::nullopt,
                                 std::optional<float> a_min = std::nullopt);
// Neighbours within dmax of every atom into Coordination_Info, which the
// caller has sized; nothing is written.
void Calc_Coordination_All(int n_slots, float dmax, const Cell_Type& cell,
                           const latx_crystallographic_symmetry::Space_Group_Type& spg,
                           const latx_atoms::Atom_List_Type& atoms);
// Brings Coordination_Info up to date after atom n moved: its list and those
// of its old and new neighbours.
void Calc_Coordination_Atom(int n, int n_slots, float dmax, const Cell_Type& cell,
                            const latx_crystallographic_symmetry::Space_Group_Type& spg,
                            const latx_atoms::Atom_List_Type& atoms);
// Neighbours within dmax of the atoms of a cell set under cell and centring
// translations only, with the distinct distances; listed with the neighbour
// matrix when unit is given and positive.
void P1_dist(float dmax, const Cell_Type& cell, const latx_crystallographic_symmetry::Space_Group_Type& spg,
             latx_atoms::Cell_Atom_Set_Type& ac, std::optional<int> unit = std::nullopt);

// --------------------------------------------------- atom list in a new setting

// One atom per orbit of spg_new among the positions of each old orbit in the
// cell of mat (rows the new basis; columns with matkind "IT") and origin orig;
// debug, when given, traces the work in "similar_debug.lis".
void Transform_Atoms_To_Setting(const latx_crystallographic_symmetry::Space_Group_Type& spg_new,
                                const latx_atoms::Atom_Orbit_List_Type& orbits, const mat3<float>& mat,
                                const vec3<float>& orig, latx_atoms::Atom_List_Type& new_atoms,
                                std::optional<std::string_view> matkind = std::nullopt,
                                const bool* debug = nullptr);

}  // namespace latx_geometry

#endif
