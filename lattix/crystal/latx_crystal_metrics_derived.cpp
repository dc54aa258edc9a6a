// Displacement-parameter conversions, Cartesian vectors, rotation about an axis,
// cells in another setting, primitive cells, transformation search between two
// cells and the crystal family.
#include <cctype>
#include <cmath>
#include <limits>

#include "latx_crystal_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_math_general.h"
#include "latx_module_error.h"

namespace latx_crystal_metrics {

namespace {

using latx_crystal_internal::column;
using latx_crystal_internal::identity3;
using latx_crystal_internal::matmul;
using latx_crystal_internal::norm;
using latx_crystal_internal::transpose;
using latx_math_general::acosd_sp;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;

// B = 8 pi^2 U, so a quarter of this factor gives two_pi2 (0.25 * 78.95683 = 19.7392), and betas
// reached from B or from U agree.
constexpr float eight_pi2 = 78.95683f;
constexpr float two_pi2 = 19.739208f;

// Pairs (i, j) of the six tensor components 11, 22, 33, 12, 13, 23, from 0.
constexpr int tensor_i[6] = {0, 1, 2, 0, 0, 1};
constexpr int tensor_j[6] = {0, 1, 2, 1, 2, 2};

// The factor a*_i a*_j of each component (G*(i,i) on the diagonal).
tensor6 reciprocal_products(const Cell_Type& cell) {
  tensor6 f{};
  for (int k = 0; k < 6; ++k) {
    const int i = tensor_i[k], j = tensor_j[k];
    // Matrix elements count from 1 and the length arrays from 0, hence i + 1. On the diagonal
    // G*(i,i) already is a*_i squared; off it the plain product of lengths is taken, without the
    // cosine that G*(i,j) would carry.
    f[k] = k < 3 ? cell.GR(i + 1, i + 1) : cell.rec_lengths[i] * cell.rec_lengths[j];
  }
  return f;
}

tensor6 scaled(const tensor6& t, const Cell_Type& cell, float factor) {
  const tensor6 f = reciprocal_products(cell);
  tensor6 r{};
  for (int k = 0; k < 6; ++k) r[k] = factor * t[k] * f[k];
  return r;
}

// Exact inverse of scaled with the same cell and factor. It divides by the reciprocal products, so
// the reciprocal lengths must not be zero.
tensor6 unscaled(const tensor6& t, const Cell_Type& cell, float factor) {
  const tensor6 f = reciprocal_products(cell);
  tensor6 r{};
  for (int k = 0; k < 6; ++k) r[k] = t[k] / (factor * f[k]);
  return r;
}

// The six cell parameters of the metric tensor g.
void parameters_of_metric(const mat3<float>& g, vec3<float>& lengths, vec3<float>& angles) {
  // The diagonal of g holds squared lengths and must be positive. Each angle comes from the
  // off-diagonal element of the two other axes, so alpha uses g(2,3).
  lengths = {std::sqrt(g(1, 1)), std::sqrt(g(2, 2)), std::sqrt(g(3, 3))};
  angles = {acosd_sp(g(2, 3) / (lengths[1] * lengths[2])), acosd_sp(g(1, 3) / (lengths[0] * lengths[2])),
            acosd_sp(g(1, 2) / (lengths[0] * lengths[1]))};
}

// Adds length differences in angstroms and angle differences in degrees with equal weight. One
// length off by 0.1 and one angle off by 0.15 give 0.25.
float parameter_distance(const Cell_Type& x, const Cell_Type& y) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) s += std::abs(x.lengths[i] - y.lengths[i]) + std::abs(x.angles[i] - y.angles[i]);
  return s;
}

bool close(float x, float y) { return std::abs(x - y) < 0.0001f; }

void set_family(std::string& family, std::string& symbol, std::string& system, const char* f, const char* s,
                const char* sys) {
  family = f;
  symbol = s;
  system = sys;
}

}  // namespace

tensor6 convert_b_betas(const tensor6& b, const Cell_Type& cell) { return scaled(b, cell, 0.25f); }
tensor6 convert_betas_b(const tensor6& beta, const Cell_Type& cell) { return unscaled(beta, cell, 0.25f); }
tensor6 convert_u_betas(const tensor6& u, const Cell_Type& cell) { return scaled(u, cell, two_pi2); }
tensor6 convert_betas_u(const tensor6& beta, const Cell_Type& cell) { return unscaled(beta, cell, two_pi2); }

// Needs no cell, because B and U refer to the same axes and differ by a constant factor.
tensor6 convert_b_u(const tensor6& b) {
  tensor6 u{};
  for (int k = 0; k < 6; ++k) u[k] = b[k] / eight_pi2;
  return u;
}

tensor6 convert_u_b(const tensor6& u) {
  tensor6 b{};
  for (int k = 0; k < 6; ++k) b[k] = eight_pi2 * u[k];
  return b;
}

tensor6 get_betas_from_biso(float biso, const Cell_Type& cell) {
  // This product is the reciprocal metric tensor, cosines included, so an isotropic B in an
  // oblique cell also gets its off-diagonal betas. With orthogonal axes those three come out zero.
  const mat3<float> oot = matmul(cell.Orth_Cr_cel, transpose(cell.Orth_Cr_cel));
  tensor6 beta{};
  for (int k = 0; k < 6; ++k) beta[k] = 0.25f * biso * oot(tensor_i[k] + 1, tensor_j[k] + 1);
  return beta;
}

// One third of the sum of U_ij a*_i a*_j (a_i . a_j). The off-diagonal terms are doubled because
// only one of each symmetric pair is stored. In an orthogonal cell the cosines vanish and each a_i
// a*_i is 1, so U11, U22, U33 of 0.01, 0.02, 0.03 give 0.02.
float u_equiv(const Cell_Type& cell, const tensor6& u) {
  const vec3<float>& l = cell.lengths;
  const vec3<float>& r = cell.rec_lengths;
  const float ca = cosd_sp(cell.angles[0]), cb = cosd_sp(cell.angles[1]), cg = cosd_sp(cell.angles[2]);
  const float sum = u[0] * l[0] * l[0] * r[0] * r[0] + u[1] * l[1] * l[1] * r[1] * r[1] +
                    u[2] * l[2] * l[2] * r[2] * r[2] + 2.0f * u[3] * l[0] * l[1] * r[0] * r[1] * cg +
                    2.0f * u[4] * l[0] * l[2] * r[0] * r[2] * cb + 2.0f * u[5] * l[1] * l[2] * r[1] * r[2] * ca;
  return sum * 0.33333334f;
}

vec3<float> cart_vector(std::string_view code, const vec3<float>& v, const Cell_Type& cell) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  if (code == "d" || code == "D") return matmul(cell.Cr_Orth_cel, v);
  // GR turns reciprocal components into direct ones, which the direct-space matrix can then take
  // to Cartesian axes.
  if (code == "r" || code == "R") return matmul(cell.Cr_Orth_cel, matmul(cell.GR, v));
  if (code == "bl" || code == "BL") return matmul(cell.BL_M, v);
  // The reverse detour: GD makes reciprocal components out of direct ones before BL_M is applied.
  if (code == "bld" || code == "BLD") return matmul(cell.BL_M, matmul(cell.GD, v));
  // An unknown code, including mixed case such as "Bl", gives the zero vector and no error.
  return {};
}

vec3<float> cart_u_vector(std::string_view code, const vec3<float>& v, const Cell_Type& cell) {
  vec3<float> w = cart_vector(code, v, cell);
  const float l = norm(w);
  // A zero vector, which is also the answer to an unknown code, is returned as it is instead of
  // being divided by zero.
  if (l > 0.0f)
    for (float& x : w) x /= l;
  return w;
}

mat3<float> rot_matrix(const vec3<float>& axis, float phi, const std::optional<Cell_Type>& cell) {
  // With a cell the axis is read as direct crystal components; without one it is already
  // Cartesian. phi is in degrees in both cases.
  vec3<float> u = cell ? matmul(cell->Cr_Orth_cel, axis) : axis;
  const float l = norm(u);
  // An axis too short to normalise is replaced by z, so the result is still a rotation.
  if (l < std::numeric_limits<float>::min()) {
    u = {0.0f, 0.0f, 1.0f};
  } else {
    for (float& x : u) x /= l;
  }
  const float c = cosd_sp(phi), s = sind_sp(phi), t = 1.0f - c;
  const float x = u[0], y = u[1], z = u[2];
  mat3<float> r{};
  // Rotation c*I + t*u*u^T + s*[u]x for column vectors. For u = z and phi = 90, c = 0, s = 1 and t
  // = 1, so r(2,1) = 1 and r(1,2) = -1: x turns into y.
  r(1, 1) = t * x * x + c;
  r(2, 2) = t * y * y + c;
  r(3, 3) = t * z * z + c;
  r(2, 1) = t * x * y + s * z;
  r(1, 2) = t * x * y - s * z;
  r(3, 1) = t * x * z - s * y;
  r(1, 3) = t * x * z + s * y;
  r(3, 2) = t * y * z + s * x;
  r(2, 3) = t * y * z - s * x;
  return r;
}

void change_setting_cell(const Cell_Type& cell, const mat3<float>& mat, Cell_Type& new_cell,
                         std::optional<std::string_view> mat_kind) {
  const bool it = mat_kind && (mat_kind->substr(0, 2) == "it" || mat_kind->substr(0, 2) == "IT");
  // From here on the columns of s hold the new axes in terms of the old. Without an "it" or "IT"
  // kind the rows of mat hold them, so mat is transposed.
  const mat3<float> s = it ? mat : transpose(mat);
  // The new metric is S^T G S. cell is not read after this line, so new_cell may be the same
  // object.
  const mat3<float> g = matmul(transpose(s), matmul(cell.GD, s));
  vec3<float> lengths{}, angles{};
  parameters_of_metric(g, lengths, angles);
  set_crystal_cell(lengths, angles, new_cell);
}

void get_primitive_cell(std::string_view lattice, const Cell_Type& centred, Cell_Type& primitive,
                        mat3<float>& transf) {
  const std::size_t first = lattice.find_first_not_of(' ');
  const char letter = first == std::string_view::npos ? ' ' : lattice[first];
  constexpr float t1 = 0.33333334f, t2 = 0.6666667f;
  // Rows of T for A, B, C, I, R and F, each listed row by row.
  static const float rows[6][9] = {
      {1, 0, 0, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f},       {0.5f, 0, 0.5f, 0, 1, 0, -0.5f, 0, 0.5f},
      {0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0, 0, 1},       {1, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0.5f},
      {t2, t1, t1, -t1, t1, t1, -t1, -t2, t1},         {0.5f, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f}};
  const std::string_view letters = "ABCIRF";
  const std::size_t k = letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  // Any letter outside the list, P among them, means there is nothing to reduce: the cell is
  // copied and the transformation is the identity.
  if (letter == ' ' || k == std::string_view::npos) {
    primitive = centred;
    transf = identity3<float>();
    return;
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) transf(i, j) = rows[k][3 * (i - 1) + (j - 1)];
  // Row i of T gives primitive vector i as a sum of the centred axes, the columns of Cr_Orth_cel.
  // For a cubic F cell with a = 4, (a + c)/2 has length 2.828 and the three angles become 60.
  vec3<vec3<float>> v{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int x = 0; x < 3; ++x) v[i - 1][x] += transf(i, j) * centred.Cr_Orth_cel(x + 1, j);
  const vec3<float> lengths = {norm(v[0]), norm(v[1]), norm(v[2])};
  const auto angle = [&](int p, int q) {
    return acosd_sp(latx_crystal_internal::dot_product(v[p], v[q]) / (lengths[p] * lengths[q]));
  };
  set_crystal_cell(lengths, {angle(1, 2), angle(0, 2), angle(0, 1)}, primitive);
}

// Tries integer matrices with elements from -2 to 2, up to 5^9 = 1953125 of them, and stops at the
// first that takes cell_a to cell_b within tol. That match need not be the simplest one.
void get_transfm_matrix(const Cell_Type& cell_a, const Cell_Type& cell_b, mat3<float>& trm, bool& ok,
                        std::optional<float> tol) {
  ok = false;
  const float limit = tol.value_or(0.3f);
  mat3<int> m{};
  Cell_Type trial;
  // m.e runs column by column: i1 = m(1,1) outermost, i9 = m(3,3) innermost.
  const auto search = [&](auto& self, int level) -> bool {
    if (level == 9) {
      // Determinant 1 keeps volume and handedness, and testing it first spares most candidates the
      // costly cell calculation.
      if (latx_math_3d::determ_a_i(m) != 1) return false;
      // trm is overwritten for each candidate that gets this far, so after a failed search it
      // holds the last one tried; ok must be checked before it is used.
      for (int k = 0; k < 9; ++k) trm.e[k] = static_cast<float>(m.e[k]);
      change_setting_cell(cell_a, trm, trial);
      return parameter_distance(trial, cell_b) < limit;
    }
    for (int v = -2; v <= 2; ++v) {
      m.e[level] = v;
      if (self(self, level + 1)) return true;
    }
    return false;
  };
  ok = search(search, 0);
}

void get_cryst_family(const Cell_Type& cell, std::string& family, std::string& symbol, std::string& system) {
  family.clear();
  symbol.clear();
  system.clear();
  const vec3<float>& l = cell.lengths;
  const vec3<float>& a = cell.angles;
  // Counts the angles equal to alpha, alpha included; nl does the same for a. Angles 90, 90, 120
  // with lengths 5, 5, 7 give na = 2 and nl = 2.
  const int na = 1 + close(a[1], a[0]) + close(a[2], a[0]);
  const int nl = 1 + close(l[1], l[0]) + close(l[2], l[0]);
  bool found = false;
  const auto pick = [&](const char* f, const char* s, const char* sys) {
    set_family(family, symbol, system, f, s, sys);
    found = true;
  };
  if (na == 1) {
    if (nl == 1) pick("Triclinic", "a", "Triclinic");
  } else if (na == 2 && close(a[1], a[0])) {
    // Here alpha equals beta and gamma stands apart. A gamma of 120 also needs a = b to be
    // hexagonal; otherwise nothing is picked and the error below is raised.
    if (!close(a[2], 120.0f))
      pick("Monoclinic", "m", "Monoclinic");
    else if (close(l[0], l[1]))
      pick("Hexagonal", "h", "Hexagonal");
  } else if (na == 2) {
    if (close(a[0], 90.0f)) pick("Monoclinic", "m", "Monoclinic");
  } else if (close(a[0], 90.0f)) {
    if (nl == 1)
      pick("Orthorhombic", "o", "Orthorhombic");
    else if (nl == 2 && close(l[0], l[1]))
      pick("Tetragonal", "t", "Tetragonal");
    else if (nl == 3)
      pick("Cubic", "c", "Cubic");
  } else if (nl == 3) {
    // Three equal angles other than 90 with three equal lengths are rhombohedral axes: the family
    // is hexagonal but the system trigonal.
    pick("Hexagonal", "h", "Trigonal");
  }
  if (found) return;
  // Reached when the metric fits none of the branches; the three strings are still empty then.
  latx::raise_error(crys_error_flag, crys_error_message, " Error obtaining Crystal Familiy");
}

}  // namespace latx_crystal_metrics
