// Crystallographic calculations of the calculator tabulon on the current cell
// and structure: atom references and the metric kernels, the cell and its
// derived quantities, reflection spacings, crystal size, the chemical formula
// with molecular weight and density, distances, difference vectors, centroids,
// planes, vector angles and the small helper commands. Arithmetic is single
// precision; degrees are turned into radians with 3.1415927/180.
#ifndef CALC_GEOMETRY_H
#define CALC_GEOMETRY_H

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "latx_math_3d.h"

namespace calc_geometry {

using latx_math_3d::mat3;
using latx_math_3d::vec3;
using namespace latx_math_3d::vector_arithmetic;

inline constexpr float pi_sp = 3.1415927f;
inline constexpr float deg_to_rad = pi_sp / 180.0f;

// ------------------------------------------------------ derived cell state

// The quantities derived from the current cell, computed and kept in double.
// Volume of the current cell in A3; below 0.1 while not computed.
inline double cell_volume = 0.0;
// a*, b*, c* (A-1) and alpha*, beta*, gamma* (degrees).
inline std::array<double, 6> reciprocal_cell{};
inline double reciprocal_cell_volume = 0.0;
// a*, b*, c* and the cosines of alpha*, beta*, gamma*, for calcul_dstar_hkl.
inline std::array<double, 6> reciprocal_cell_cos{};
inline mat3<double> direct_cart_matrix{}, reciprocal_cart_matrix{};
inline mat3<double> direct_metric{}, reciprocal_metric{};
inline std::array<std::string, 6> CIF_cell_text;
// The value of cell parameter 1 to 6 (7: the volume) with its esd, as the
// CIF writer gives them: the esd digits ("?" when none is due), and the
// label of 36 characters followed by the value in F10.d, with the esd in
// parentheses and without. The CIF output module fills it in.
inline void (*Cell_Parameter_Esd)(int index, std::string& esd_text, std::string& with_esd,
                                  std::string& without_esd) = nullptr;

// ------------------------------------------------ crystal and cell content

inline float crystal_size_min = 0.0f, crystal_size_mid = 0.0f, crystal_size_max = 0.0f;
inline float crystal_volume = 0.0f, crystal_Req = 0.0f;
// Slot of every species in the calculator's atomic data table (from 1), 0
// when its symbol is not one of the table.
inline std::array<int, 1001> atom_type_index{};
inline std::array<float, 1001> atomic_density{};
inline std::string molecular_formula = "?";
// A piece of a CIF formula: the symbol with its count right after it, the
// count with two decimals at most, no trailing zeros, and none when it is 1
// ("Si8", "F0.5", "O", "C1000"); "?" for a count below 0 or that is no number.
std::string formula_piece(const std::string& symbol, float count);
inline float mol_weight = 0.0f;
inline int nb_electrons = 0;
inline float crystal_density = 0.0f;
inline std::string compilation_date, library_version;
inline mat3<float> matmul_product{};

// The point of the last decoded atom reference (fractional coordinates).
inline vec3<float> label_atom_coord{};
inline vec3<float> centroid_coord{};

// ------------------------------------------------------ metric kernels

// Fractional-to-Cartesian matrix of a cell (c along z).
void calcul_cart_matrix(const vec3<double>& lengths, const vec3<double>& angles, mat3<double>& m);
// Metric tensor G of a cell, computed in double (kept in reals or doubles).
template <class T>
void calcul_metric_tensor(const vec3<T>& lengths, const vec3<T>& angles, mat3<T>& g);
// Inverse of a 3x3 matrix; flag 1 (and inverse unchanged) when |det| is not
// above 1e-8 times the product of the lengths of its rows.
void inverse_matrix_3x3(const mat3<double>& m, mat3<double>& inverse, int& flag);

// Distance in A between two fractional points in the current cell.
void distance_calculation(const vec3<float>& a, const vec3<float>& b, float& d);
// Scalar product of A->B and C->D in A2.
float scalar_product_calculation(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c,
                                 const vec3<float>& d);
// The angle at B between A and C, or with D present (not the -99 sentinel)
// the angle between B->A and C->D; degrees. False, and the angle 0, when
// two points of an arm coincide: an arm of zero length makes no angle.
bool angle_calculation(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c, const vec3<float>& d,
                       float& angle);
// The -99 sentinel point: no fourth point.
inline constexpr vec3<float> no_point{-99.0f, -99.0f, -99.0f};

// Decodes reference `column` of entry `entry` of the table of `command`
// ("ang", "dist", "diff", "plane") into label_atom_coord; sets ok true on
// success and leaves it unchanged on failure after its message.
void get_label_atom_coord(std::string_view command, int entry, int column, int& atom_index, bool& ok);
// The same on a reference text itself.
void decode_atom_reference(std::string_view reference, int& atom_index, bool& ok);

// ------------------------------------------------------------ the cell

// Volume, reciprocal cell, matrices and metrics of the current cell; "out"
// lists them.
void volume_calculation(std::string_view mode);
// Fills reciprocal_cell_cos from the cell and cell_volume.
void calcul_reciprocal_cell();
// Q, d and sin(theta)/lambda of one reflection from reciprocal_cell_cos.
void calcul_dstar_hkl(const vec3<float>& hkl, float& Q, float& d, float& stl);
// The UB_MATRIX command: lists the matrix.
void write_UB_matrix();

// ------------------------------------------------- listings of the cell data

// The HKL command: d, sin(theta)/lambda, Q and the angles of each listed reflection.
void calcul_dhkl();
// Sorts the three crystal dimensions into min, mid and max.
void get_crystal_size_min_max();
// Crystal volume and equivalent radius; "out" (any case) lists them.
void crystal_volume_calculation(std::string_view mode);

// ------------------------------------------------------------ chemistry

// Finds every species of the content in the atomic data table; false, each
// unknown symbol said and counted as an input error, when one is not an
// element of the table.
bool atomic_identification();
// Whether every species of the content has its slot in the atomic data table.
bool content_identified();
void atomic_density_calculation();
void molecular_weight();
void density_calculation();
// The most atoms a cell content may hold per A3 of the cell: no crystal comes
// near (the densest hold about 0.2), and the atoms per cm3 of more would
// overflow the reals they are computed in.
inline constexpr float max_atoms_per_A3 = 10.0f;
// Whether every number of the cell content is a count of atoms (not negative)
// that the cell can hold; the first that is not is said, as an input error.
bool content_fits_cell();
// The chain run after SFAC, CONT and CHEM: content_in_cell, then the
// absorption coefficient when it is true.
void cell_content_chain();
// What the content gives before its absorption: its species identified, its
// atomic densities in the cell, its weight with Z and the density; whether a
// cell is known that holds the content.
bool content_in_cell();

// ------------------------------------------------------------ geometry commands

void calcul_angles();
void calcul_distances();
void calcul_difference_vector();
void barycentre();
void plane();
// space "direct" or "reciprocal".
void calcul_vector_angle(std::string_view space);

// ------------------------------------------------------------ connectivity

// The CONN command: distances (and angles) around the selected atoms.
void calcul_connectivity_atom();
// The coordination polyhedron of CONN_label: its ligands, the SHAPE input
// file and the polyhedron volume.
void calcul_connect();
// The element symbol of a species text (Fe3+, O-2 give Fe, O).
std::string remove_ion_charge(std::string_view species);
// The charge of a species text (O2- gives -2, Fe3+ gives 3, Na+ gives 0).
int ion_charge(std::string_view species);
// A row of the CIF bond or angle loop from a line of the distance listing,
// kept for the CIF results file while it is open, with the whole labels of
// its atoms. An angle row (centre: the number of its central atom) waits for
// the positions line of its block, which gives its two outer atoms and their
// site symmetry (complete_geom_angle_row); flush_geom_angle_row keeps a row
// still waiting without them.
void write_geom_bond_row(const std::string& line);
void write_geom_angle_row(const std::string& line, int centre);
void complete_geom_angle_row(const std::string& line);
void flush_geom_angle_row();
// The bond loop and the angle loop of the rows kept, each written once on
// the unit (nothing without rows), and the rows forgotten.
void write_geom_loops(int unit);

// ------------------------------------------------------------ small commands

void calcul_2theta(float stl, float& two_theta);
void multi_matrix();
float find_root_brent(const std::function<float(float)>& f, float x1, float x2, float tol);
void set_build_info();

// The current space-group record built from the symbol of the SPGR keyword
// when that symbol changed since the record was last built.
void update_space_group();

// Registers the handlers of this module with the shell.
void register_geometry_handlers();

}  // namespace calc_geometry

#endif
