// The unit cell of the library: the cell record with its metric tensors,
// reciprocal cell and orthogonalisation matrices; displacement-parameter
// conversions, Cartesian vectors and cells derived from a cell; the cell
// listing and its binary record; zone bases, lattice twofold axes and the
// conventional cell; Niggli reduction.
//
// Units: lengths in angstrom, angles in degrees, reciprocal lengths without a
// factor 2 pi. Reals are single precision, as the records carry them.
//
// Module state: crys_error_flag and crys_error_message, set by a routine that
// fails and left set until set_crystal_cell or init_err_crys clears them.
#ifndef LATX_CRYSTAL_METRICS_H
#define LATX_CRYSTAL_METRICS_H

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace latx_crystal_metrics {

using latx_math_3d::mat3;
using latx_math_3d::matrix;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// A crystal lattice, built by set_crystal_cell and then only read.
struct Cell_Type {
  vec3<float> lengths{};      // a, b, c
  vec3<float> angles{};       // alpha, beta, gamma
  vec3<float> lengths_aux{};  // kept for callers; cleared when no deviations are given
  vec3<float> angles_aux{};   // the same beside the angles
  vec3<float> lengths_std{};  // standard deviations of a, b, c
  vec3<float> angles_std{};   // standard deviations of alpha, beta, gamma
  vec3<float> rec_lengths{};  // a*, b*, c*
  vec3<float> rec_angles{};   // alpha*, beta*, gamma*
  mat3<float> GD{};           // direct metric tensor G(i,j) = a_i . a_j
  mat3<float> GR{};           // reciprocal metric tensor G*
  mat3<float> Cr_Orth_cel{};  // M: x_cart = M x_frac, column j the j-th basis vector
  mat3<float> Orth_Cr_cel{};  // inverse of M
  mat3<float> BL_M{};         // Busing-Levy matrix B: h_cart = B h
  mat3<float> BL_Minv{};      // inverse of B
  float volume = 0.0f;        // V
  float rec_volume = 0.0f;    // 1/V
  std::string frame_code = " ";  // "A": x along a; any other character: z along c
};

// Six values of a symmetric tensor in the order 11, 22, 33, 12, 13, 23.
using tensor6 = std::array<float, 6>;

// The Niggli matrix: row 1 (a^2, b^2, c^2), row 2 (b c cos alpha, a c cos beta, a b cos gamma).
using niggli_matrix = matrix<float, 2, 3>;

// The normalised Niggli point (A/C, B/C, xi/C, eta/C, zeta/C).
using niggli_point = std::array<float, 5>;

// The two shortest lattice vectors perpendicular to a given integer vector.
struct Zone_Basis_Type {
  int layer = 0;          // always 0
  vec3<int> uvw{};        // the given vector
  vec3<int> basis1{};     // the shortest vector found
  vec3<int> basis2{};     // the second vector
};

// Lattice twofold axes of a cell, at most 12, sorted by increasing length.
struct Twofold_List_Type {
  int n_axes = 0;                                                   // axes found, 0 to 12
  float tolerance = 3.0f;                                           // angular tolerance, degrees
  latx::barray2<float> cart_axis = latx::barray2<float>(3, 12);     // Cartesian axis k in column k
  latx::barray2<int> direct_axis = latx::barray2<int>(3, 12);       // the axis as [uvw]
  latx::barray2<int> recip_axis = latx::barray2<int>(3, 12);        // the (hkl) nearly parallel to it
  latx::barray1<int> dot_index = latx::barray1<int>(12);            // |uvw . hkl|: 1 or 2
  latx::barray1<float> deviation = latx::barray1<float>(12);        // angle uvw to hkl, degrees
  latx::barray1<float> length = latx::barray1<float>(12);           // length of the axis
  vec3<float> a_cart{};                                             // Cartesian a
  vec3<float> b_cart{};                                             // Cartesian b
  vec3<float> c_cart{};                                             // Cartesian c
};

// ---------------------------------------------------------------- module state

inline bool crys_error_flag = false;                // the last failing routine set it
inline std::string crys_error_message(150, ' ');    // its message, blank-padded to 150

// Clears crys_error_flag and blanks crys_error_message.
void init_err_crys();

// ------------------------------------------------------ cell record and metrics

// What is wrong with six cell parameters, empty when they make a cell: edges
// above 0, angles between 0 and 180 degrees that close a cell, its metric
// positive definite in double however flat the cell. The text names the first parameter at fault ("b = 0.000000 is not a
// length above 0", "alpha = 0.000000 is not an angle between 0 and 180
// degrees", "alpha is beyond the range of a real") or says "the three angles
// close no cell". The readers of cell lines check with it before they set the
// cell: an angle of 0 that a user writes is refused there, which
// set_crystal_cell would take as 90.
std::string cell_fault(const vec3<float>& lengths, const vec3<float>& angles);

// What keeps six parameters from giving a cell that floats can hold, empty
// when they do: a parameter that is not finite, an angle (as set_crystal_cell
// keeps it) not below 180 degrees, or a volume, reciprocal cell or metric
// tensor that is zero or beyond the range of a real (an edge of 1e-45 A, or
// of 1e20 A, whose square overflows). cell_fault ends with this check, and
// set_crystal_cell refuses such parameters as " Bad cell parameters ".
std::string cell_metric_fault(const vec3<float>& lengths, const vec3<float>& angles);

// Fills every field of cell from its six parameters (angles below 1e-5 become
// 90), computed in double and stored as reals; frame "A"/"a" puts x along a,
// any other text or none z along c; the deviations are stored only when both
// triplets are given.
void set_crystal_cell(const vec3<float>& lengths, const vec3<float>& angles, Cell_Type& cell,
                      std::optional<std::string_view> frame = std::nullopt,
                      std::optional<vec3<float>> lengths_std = std::nullopt,
                      std::optional<vec3<float>> angles_std = std::nullopt);
// The crystal-to-orthonormal matrix of the six parameters in the given frame
// (in double from parameters given in double).
void get_cryst_orthog_matrix(const vec3<float>& lengths, const vec3<float>& angles, mat3<float>& m,
                             std::optional<std::string_view> frame = std::nullopt);
void get_cryst_orthog_matrix(const vec3<double>& lengths, const vec3<double>& angles, mat3<double>& m,
                             std::optional<std::string_view> frame = std::nullopt);
// Metric tensor of six parameters (direct ones give GD, reciprocal ones GR).
mat3<float> metrics(const vec3<float>& lengths, const vec3<float>& angles);
// Reciprocal parameters and both volumes of six cell parameters.
void recip(const vec3<float>& lengths, const vec3<float>& angles, vec3<float>& rec_lengths,
           vec3<float>& rec_angles, float& volume, float& rec_volume);
// Volume and its standard deviation from the parameters and their deviations.
void volume_sigma_from_cell(const vec3<float>& lengths, const vec3<float>& angles,
                            const vec3<float>& lengths_std, const vec3<float>& angles_std,
                            float& volume, float& volume_std);
// Standard deviation of the cell volume from the deviations of the record.
float cell_volume_sigma(const Cell_Type& cell);
// D(i,j,k): derivative of Cr_Orth_cel(i,j) with respect to a, b, c, alpha,
// beta, gamma (k = 1..6; angles per radian); D is allocated 3 x 3 x 6.
void get_deriv_orth_cell(const Cell_Type& cell, latx::barray3<float>& d,
                         std::optional<std::string_view> frame = std::nullopt);

// ---------------------------------- displacement parameters, vectors, derived cells

// Anisotropic B to betas.
tensor6 convert_b_betas(const tensor6& b, const Cell_Type& cell);
// Betas to anisotropic B.
tensor6 convert_betas_b(const tensor6& beta, const Cell_Type& cell);
// U to betas.
tensor6 convert_u_betas(const tensor6& u, const Cell_Type& cell);
// Betas to U.
tensor6 convert_betas_u(const tensor6& beta, const Cell_Type& cell);
// B to U, element by element.
tensor6 convert_b_u(const tensor6& b);
// U to B, element by element.
tensor6 convert_u_b(const tensor6& u);
// Betas of an isotropic B: 0.25 biso O O^T with O = Orth_Cr_cel.
tensor6 get_betas_from_biso(float biso, const Cell_Type& cell);
// Equivalent isotropic U of six U values.
float u_equiv(const Cell_Type& cell, const tensor6& u);
// Cartesian components of v given by code "d"/"D" (direct), "r"/"R" (reciprocal),
// "bl"/"BL" (Busing-Levy frame) or "bld"/"BLD" (direct, in the Busing-Levy frame);
// any other code gives (0, 0, 0).
vec3<float> cart_vector(std::string_view code, const vec3<float>& v, const Cell_Type& cell);
// cart_vector divided by its length (unchanged when the length is 0).
vec3<float> cart_u_vector(std::string_view code, const vec3<float>& v, const Cell_Type& cell);
// Right-handed rotation by phi degrees about axis (Cartesian, or crystal
// components when a cell is given); a zero axis means z.
mat3<float> rot_matrix(const vec3<float>& axis, float phi,
                       const std::optional<Cell_Type>& cell = std::nullopt);
// The cell in a new setting: the rows of mat give the new basis in the old one,
// its columns with mat_kind "IT"/"it".
void change_setting_cell(const Cell_Type& cell, const mat3<float>& mat, Cell_Type& new_cell,
                         std::optional<std::string_view> mat_kind = std::nullopt);
// The primitive cell of a centred one (A, B, C, I, R, F) and the matrix whose
// rows are the primitive basis in the centred one.
void get_primitive_cell(std::string_view lattice, const Cell_Type& centred, Cell_Type& primitive,
                        mat3<float>& transf);
// First integer matrix (elements -2..2, determinant 1) whose rows turn cell_a
// into a cell within tol (default 0.3) of cell_b.
void get_transfm_matrix(const Cell_Type& cell_a, const Cell_Type& cell_b, mat3<float>& trm, bool& ok,
                        std::optional<float> tol = std::nullopt);
// Crystal family, its symbol and the crystal system from the cell's metric.
void get_cryst_family(const Cell_Type& cell, std::string& family, std::string& symbol,
                      std::string& system);

// ------------------------------------------------- cell listing and binary record

// Lists the cell "Metric information" on the unit (standard output by default).
void write_crystal_cell(const Cell_Type& cell, std::optional<int> unit = std::nullopt);
// Writes the 297-byte cell record to an open unformatted unit.
void write_bin_crystal_cell(const Cell_Type& cell, int unit);
// Reads the cell record back; ok is false on any read failure.
void read_bin_crystal_cell(Cell_Type& cell, int unit, bool& ok);

// --------------------------------- lattice bases, twofold axes, conventional cells

// The two shortest reciprocal vectors of the zone uvw within 1/dmin, or with
// mode the two shortest direct vectors of the plane uvw within dmin.
void get_basis_from_uvw(float dmin, const vec3<int>& uvw, const Cell_Type& cell, Zone_Basis_Type& zone,
                        bool& ok, const bool* mode = nullptr);
// Lattice twofold axes within tol degrees.
void get_twofold_axes(const Cell_Type& cell, float tol, Twofold_List_Type& twofold);
// The conventional cell decided from a twofold list, with the matrix tr whose
// rows are its basis in the given one; told is the length tolerance (0.2 A).
void get_conventional_cell(const Twofold_List_Type& twofold, Cell_Type& cell, mat3<int>& tr,
                           std::string& message, bool& ok, std::optional<float> told = std::nullopt);

// -------------------------------------------------------------- Niggli reduction

// Reduces the Niggli matrix in place; point, cell and trans on request. trans
// has integer elements and determinant 1, its rows the reduced basis vectors
// in components of the given basis: G' = trans G trans^T.
void niggli_cell_nigglimat(niggli_matrix& n, niggli_point* point = nullptr, Cell_Type* cell = nullptr,
                           mat3<float>* trans = nullptr);
// Reduces six cell parameters in place; in double precision, as typed with
// six decimals, a tolerance that covers their rounding.
void niggli_cell_abc(std::array<float, 6>& params, niggli_point* point = nullptr, Cell_Type* cell = nullptr,
                     mat3<float>* trans = nullptr);
void niggli_cell_abc(std::array<double, 6>& params, niggli_point* point = nullptr, Cell_Type* cell = nullptr,
                     mat3<float>* trans = nullptr);
// Reduces six cell parameters; with cell given they stay unchanged.
void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                        niggli_point* point = nullptr, Cell_Type* cell = nullptr,
                        mat3<float>* trans = nullptr);
// Reduces a cell record; without reduced the record itself is overwritten.
void niggli_cell_type(Cell_Type& cell, niggli_point* point = nullptr, Cell_Type* reduced = nullptr,
                      mat3<float>* trans = nullptr);
// Reduces the lattice of three basis vectors.
void niggli_cell_vect(const vec3<float>& a, const vec3<float>& b, const vec3<float>& c,
                      niggli_point* point = nullptr, Cell_Type* cell = nullptr, mat3<float>* trans = nullptr);
// The cell of metric M G M^T.
void transform_cell_metric(const Cell_Type& cell, const mat3<float>& m, Cell_Type& new_cell);

}  // namespace latx_crystal_metrics

#endif
