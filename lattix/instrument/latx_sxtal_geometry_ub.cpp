// UB matrices from two reflections or from one reflection and a vertical zone
// axis; the direct and reciprocal cells of a UB matrix and their report.
#include <cmath>
#include <string>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_sxtal_geometry.h"
#include "latx_sxtal_geometry_internal.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace latx_sxtal_geometry {

using latx_math_3d::as_real;
using latx_math_3d::dot_product;
using latx_math_3d::matmul;
using latx_math_3d::transpose;
using latx_math_general::acosd_sp;
using latx_math_general::asind_sp;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;
using runtime_format::format_line;

namespace {

constexpr const char* ub_message = "Error in the calculation of UB-matrix ";

// The direction in the phi-axis frame of a reflection of length s and Bragg
// angle theta diffracting at omega with chi = phi = 0.
vec3<float> horizontal_direction(float s, float omega, float theta) {
  return {s * cosd_sp(omega - theta), s * sind_sp(omega - theta), 0.0f};
}

// The phi-axis directions of two reflections in the horizontal plane at chi =
// phi = 0: the reference diffracting at omega, the other at omega - theta_ref
// + theta_other + rho, rho the angle between them.
void horizontal_pair(float lambda, const Cell_Type& cell, const vec3<float>& ref, const vec3<float>& other,
                     float omega, vec3<float>& dir_ref, vec3<float>& dir_other) {
  const float s_ref = std::sqrt(dot_product(ref, matmul(cell.GR, ref)));
  const float s_other = std::sqrt(dot_product(other, matmul(cell.GR, other)));
  const float theta_ref = asind_sp(0.5f * s_ref * lambda);
  const float theta_other = asind_sp(0.5f * s_other * lambda);
  const float rho = acosd_sp(dot_product(ref, matmul(cell.GR, other)) / (s_ref * s_other));
  dir_ref = horizontal_direction(s_ref, omega, theta_ref);
  dir_other = horizontal_direction(s_other, omega - theta_ref + theta_other + rho, theta_other);
}

// UB_From_Vector_Pairs with the first reflection fixed exactly; ok and message on failure.
void ub_from_pair(const Cell_Type& cell, const vec3<float>& h1, const vec3<float>& h2, const vec3<float>& r1,
                  const vec3<float>& r2, mat3<float>& ub, bool& ok, std::string& message) {
  int ierr = 0;
  UB_From_Vector_Pairs(Busing_Levy_B_Matrix(cell), h1, h2, r1, r2, ub, ierr);
  if (ierr != 0) {
    ok = false;
    message = ub_message;
  }
}

// Six cell parameters of a metric tensor.
std::array<float, 6> cell_of(const mat3<float>& m) {
  const float a = std::sqrt(m(1, 1)), b = std::sqrt(m(2, 2)), c = std::sqrt(m(3, 3));
  return {a, b, c, acosd_sp(m(2, 3) / (b * c)), acosd_sp(m(3, 1) / (c * a)), acosd_sp(m(1, 2) / (a * b))};
}

}  // namespace

void UB_From_Vector_Pairs(const mat3<float>& b, const vec3<float>& h1, const vec3<float>& h2, const vec3<float>& r1,
                          const vec3<float>& r2, mat3<float>& ub, int& ierr) {
  mat3<float> tc{}, tl{};
  int ierr_c = 0, ierr_l = 0;
  Orthonormal_Frame_From_Pair(matmul(b, h1), matmul(b, h2), tc, ierr_c);
  Orthonormal_Frame_From_Pair(r1, r2, tl, ierr_l);
  if (ierr_c != 0 || ierr_l != 0) {
    ierr = -1;
    ub = mat3<float>{};
    return;
  }
  ub = matmul(matmul(tl, transpose(tc)), b);
  ierr = 0;
}

void UB_From_Two_Reflections(float lambda, const Cell_Type& cell, const vec3<float>& h1, const vec3<float>& h2,
                             float omega_2, mat3<float>& ub, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  if (latx_math_general::co_linear_r(h1, h2, 3)) {
    ok = false;
    message = "The two provided reflections are co-linear, no UB-matrix can be calculated";
    return;
  }
  // h2, whose omega is known, is the reference; h1 fixes its direction exactly.
  vec3<float> r1{}, r2{};
  horizontal_pair(lambda, cell, h2, h1, omega_2, r2, r1);
  ub_from_pair(cell, h1, h2, r1, r2, ub, ok, message);
}

void UB_From_Reflection_Plane(float lambda, const Cell_Type& cell, Zone_Basis_Type& zone, const vec3<float>& h,
                              float omega, mat3<float>& ub, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  const vec3<float> uvw = as_real<float>(zone.uvw);
  if (std::abs(dot_product(uvw, h)) > 0.01f) {
    ok = false;
    message = format_line("(a,3f8.3,a,3f8.3)", "The given reflection: ", h, " is not perpendicular to: ", uvw);
    return;
  }
  latx_crystal_metrics::get_basis_from_uvw(1.0f, zone.uvw, cell, zone, ok);
  if (!ok) {
    message = "Error in the calculation of reflection plane ";
    return;
  }
  vec3<float> v = as_real<float>(zone.basis1);
  if (latx_math_general::co_linear_r(h, v, 3)) v = as_real<float>(zone.basis2);
  vec3<float> r_h{}, r_v{};
  horizontal_pair(lambda, cell, h, v, omega, r_h, r_v);
  ub_from_pair(cell, h, v, r_h, r_v, ub, ok, message);
}

void Write_Cell_From_UB(const mat3<float>& ub, std::optional<int> unit, std::array<float, 6>* direct,
                        std::array<float, 6>* reciprocal) {
  const mat3<float> g_star = matmul(transpose(ub), ub);
  const std::array<float, 6> rec = cell_of(g_star);
  const std::array<float, 6> dir = cell_of(latx_math_3d::invert_sp(g_star));
  if (direct) *direct = dir;
  if (reciprocal) *reciprocal = rec;
  if (!unit) return;

  const auto line = [u = *unit](const std::string& text) { runtime_units::write_line(u, text); };
  const mat3<float> ub_inv = latx_math_3d::invert_sp(ub);
  line("");
  line(" => Parameters deduced from the UB matrix ");
  line(format_line("(a,3f12.5,4x,3f9.4)", " => Direct     cell dimensions: ", dir));
  line(format_line("(a,3f12.8,4x,3f9.4)", " => Reciprocal cell dimensions: ", rec));
  line("");
  line(" =>  Inverse of UB-Matrix ");
  line("");
  line("             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
  const char* rows[] = {"          H", "          K", "          L"};
  for (int i = 1; i <= 3; ++i)
    line(format_line("(a,3f14.8)", rows[i - 1], ub_inv(i, 1), ub_inv(i, 2), ub_inv(i, 3)));
  // Angle between diffractometer axis i and reciprocal axis j; a ratio above 1
  // (by rounding) is reported and taken as a zero angle.
  mat3<float> angles{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const float x = ub(i, j) / rec[static_cast<std::size_t>(j - 1)];
      if (x > 1.0f) line(format_line("(a,3f12.4)", " Error x >1.0! Values of x,ub,acal: ", x, ub(i, j),
                                     rec[static_cast<std::size_t>(j - 1)]));
      angles(i, j) = x > 1.0f ? 0.0f : acosd_sp(x);
    }
  line("");
  line("    With all diffractometer angles set to 0, the angles between the ");
  line("    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...");
  const char* labels[] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (", "    (A*-Z  B*-Z  C*-Z)  ("};
  for (int i = 1; i <= 3; ++i)
    line(format_line("(a,3f12.4,a)", labels[i - 1], angles(i, 1), angles(i, 2), angles(i, 3), ")"));
}

}  // namespace latx_sxtal_geometry
