// Setting angles: four-circle settings under the geometry codes and with a
// lifted detector, azimuthal (psi) settings and psi scans, normal-beam
// settings and the conversions to and from bisecting ones, Laue angles.
#include <algorithm>
#include <cmath>

#include "latx_crystal_metrics.h"
#include "latx_geometry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_sxtal_geometry.h"
#include "latx_sxtal_geometry_internal.h"
#include "runtime_units.h"

namespace latx_sxtal_geometry {

using detail::fold_180;
using detail::norm;
using latx_math_3d::cross_product_sp;
using latx_math_3d::dot_product;
using latx_math_3d::matmul;
using latx_math_3d::transpose;
using latx_math_general::acosd_sp;
using latx_math_general::asind_sp;
using latx_math_general::atan2d_sp;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;

namespace {

// A value brought into (-180, 180] by one step of 360.
float one_step(float a) {
  // One step suffices for the callers here: phi + 180 is at most 360, and 180 minus an elevation
  // lies between 90 and 270.
  if (a > 180.0f) return a - 360.0f;
  if (a < -180.0f) return a + 360.0f;
  return a;
}

float sign_of(float x) { return x < 0.0f ? -1.0f : 1.0f; }

// The frames T1 (z1 and UB r) and T2 (z4 and the vertical) of a reflection at
// a setting; false when the reference vectors or a frame fail.
bool psi_frames(const vec3<float>& h, const vec3<float>& z1, const vec3<float>& z4, const mat3<float>& ub,
                mat3<float>& t1, mat3<float>& t2) {
  // Both frames have the scattering vector as first column, t1 in the phi-axis frame and t2 in the
  // laboratory. The rotation between them can therefore differ from the setting only by a turn
  // about that vector, which is psi. A z4 along the vertical has no such frame and fails.
  vec3<float> ref_phi{}, ref_lab{};
  int ierr = 0;
  Psi_Reference_Vectors(h, ub, ref_phi, ref_lab, ierr);
  if (ierr != 0) return false;
  Orthonormal_Frame_From_Pair(z1, ref_phi, t1, ierr);
  if (ierr != 0) return false;
  Orthonormal_Frame_From_Pair(z4, ref_lab, t2, ierr);
  return ierr == 0;
}

}  // namespace

void Bisecting_Angles_From_Z1(float lambda, const vec3<float>& z1, float& two_theta, float& omega, float& chi,
                              float& phi, int& ierr) {
  float c = 0.0f;
  detail::polar_angles(z1, c, phi);
  const float length = norm(z1);
  const float s = 0.5f * lambda * length;
  // The length is tested first, so a vanishing vector reports 1 and never 2. The polar angles
  // computed above are cleared again on failure. With lambda = 1 and z1 = (0, 1, 0), s is 0.5 and
  // the setting is two_theta 60, omega 30, chi 0, phi 90.
  if (length <= 0.0001f || std::abs(s) > 1.0f) {
    ierr = length <= 0.0001f ? 1 : 2;
    two_theta = omega = chi = phi = 0.0f;
    return;
  }
  chi = c;
  ierr = 0;
  omega = asind_sp(s);
  two_theta = 2.0f * omega;
}

void Setting_Angles_From_Hkl(const vec3<float>& h, float& two_theta, float& omega, float& chi, float& phi, int& ierr,
                             std::optional<float> lambda, const std::optional<mat3<float>>& ub,
                             std::optional<int> geom) {
  using latx_instrument_data::Current_Instrm;
  using latx_instrument_data::Current_Orientation;
  // The three arguments count only together: if one is absent, lambda and ub are ignored and the
  // current orientation is used, while a geom that was passed still replaces the instrument's
  // code.
  const bool given = lambda && ub && geom;
  const float wave = given ? *lambda : Current_Orientation.wavelength;
  const mat3<float>& m = given ? *ub : Current_Orientation.ub;
  const int code = given ? *geom : geom.value_or(Current_Instrm.igeom);
  const float tth_min = given ? 0.0f : Current_Instrm.ang_limits(1, 1);
  const float tth_max = given ? 180.0f : Current_Instrm.ang_limits(1, 2);
  const float chi_max = given ? (code == 2 ? 200.0f : 170.0f) : Current_Instrm.ang_limits(3, 2);

  const vec3<float> z1 = matmul(m, h);
  const float s = 0.5f * wave * norm(z1);
  if (std::abs(s) > 1.0f) {
    ierr = 1;
    return;
  }
  ierr = 0;
  const float theta = asind_sp(s);
  omega = theta;
  two_theta = 2.0f * theta;
  // On this failure two_theta and omega have already been written, while chi and phi still hold
  // the caller's values. The earlier return for a missing Bragg angle writes none of the four.
  if (two_theta < tth_min || two_theta > tth_max) {
    ierr = 1;
    return;
  }
  const float rho = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1]);
  switch (code) {
    case 1:
    case 2:
      phi = atan2d_sp(z1[1], z1[0]);
      chi = atan2d_sp(z1[2], rho);
      if (code == 2) {
        // Turning phi by 180 and taking chi to its supplement describes the same direction of z1,
        // reached from the other side of the cradle.
        phi += 180.0f;
        chi = 180.0f - chi;
      }
      phi = one_step(phi);
      chi = one_step(chi);
      // A cradle that goes past 180 can reach angles that one_step has wrapped to negative ones.
      // With chi_max = 200 and an elevation of -10, chi is 190, wraps to -170, lies below -160 and
      // returns to 190; an elevation of -30 gives -150, which stays.
      if (chi_max > 180.0f && chi >= -180.0f && chi < chi_max - 360.0f) chi += 360.0f;
      break;
    case 3:
      // The cradle at chi = -90 turns the phi axis onto -x; omega then lifts
      // the elevation of z1 into the diffraction plane.
      chi = -90.0f;
      // This phi carries z1 to (0, rho, z1[2]), and chi = -90 then lays it in the horizontal plane
      // as (-z1[2], rho, 0). Omega turns that vector to the azimuth -theta where it diffracts.
      phi = -atan2d_sp(z1[0], z1[1]);
      omega = 90.0f + theta + atan2d_sp(z1[2], rho);
      break;
    case 4:
      chi = 90.0f;
      // The mirror case of code 3: phi carries z1 to (0, -rho, z1[2]), and chi = 90 lays it down
      // as (z1[2], -rho, 0), whose azimuth is the atan2 term of omega.
      phi = atan2d_sp(z1[0], -z1[1]);
      omega = theta + atan2d_sp(-rho, z1[2]);
      break;
    default:
      break;
  }
}

void Angles_Fixed_Nu(float lambda, const vec3<float>& z1, float nu, float& chi, float& phi, float& gamma,
                     float& omega, int& ierr) {
  float e = 0.0f;
  detail::polar_angles(z1, e, phi);
  const float length = norm(z1);
  const float s = 0.5f * lambda * length;
  const auto zero = [&](int code) {
    ierr = code;
    chi = phi = gamma = omega = 0.0f;
  };
  if (length <= 0.0001f) return zero(1);
  if (std::abs(s) > 1.0f) return zero(2);
  ierr = 0;
  const float theta = asind_sp(s);
  // With the detector straight up gamma has no meaning and the division below would fail. The beam
  // is then 90 degrees from the incident one, so only theta = 45 can diffract; the scattering
  // vector stands 45 degrees above or below the horizontal.
  if (std::abs(cosd_sp(nu)) <= 0.0001f) {
    if (theta > 44.99f && theta < 45.01f) {
      gamma = omega = 90.0f;
      chi = fold_180(e - sign_of(nu) * 45.0f);
      return;
    }
    return zero(-1);
  }
  // From cos 2theta = cos gamma cos nu. The acosd below picks the solution with gamma from 0 to
  // 180.
  const float c = cosd_sp(2.0f * theta) / cosd_sp(nu);
  if (std::abs(c) > 1.0f) return zero(-2);
  gamma = acosd_sp(c);
  const vec3<float> k = Scattering_Vector_Lab(lambda, gamma, nu);
  omega = atan2d_sp(-k[1], k[0]);
  // After phi, z1 lies in the xz plane at elevation e, and chi lowers it to the elevation of the
  // laboratory vector, whose sine is sin nu / (2 sin theta). For nu = 0 nothing is subtracted, so
  // chi = e and omega = theta, the bisecting setting.
  chi = fold_180(e - asind_sp(sind_sp(nu) / (2.0f * sind_sp(theta))));
}

void Psi_Reference_Vectors(const vec3<float>& h, const mat3<float>& ub, vec3<float>& ref_phi, vec3<float>& ref_lab,
                           int& ierr) {
  if (std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2]) < 0.0001f) {
    ierr = -1;
    return;
  }
  // The product is (h[1], -h[0], 0), so it vanishes just when h lies along (0, 0, 1). The usual
  // reference would then be parallel to z1 and could not define a frame, so (0, 1, 0) replaces it.
  const vec3<float> c = cross_product_sp(h, vec3<float>{0.0f, 0.0f, 1.0f});
  const vec3<float> r = std::abs(c[0]) + std::abs(c[1]) + std::abs(c[2]) <= 0.0001f ? vec3<float>{0.0f, 1.0f, 0.0f}
                                                                                      : vec3<float>{0.0f, 0.0f, 1.0f};
  ref_phi = matmul(ub, r);
  ref_lab = {0.0f, 0.0f, 1.0f};
  ierr = 0;
}

void Psi_Of_Setting(const vec3<float>& h, const vec3<float>& z1, float omega, float chi, float phi,
                    const mat3<float>& ub, float& psi, int& ierr) {
  const mat3<float> r = detail::setting_matrix(omega, chi, phi);
  mat3<float> t1{}, t2{};
  if (!psi_frames(h, z1, matmul(r, z1), ub, t1, t2)) {
    ierr = -1;
    return;
  }
  // With r = t2 Psi(psi) t1^T, q is Psi(psi) itself, so its second row holds cos psi and -sin psi.
  // Angles_For_Psi uses the same relation in the other direction.
  const mat3<float> q = matmul(transpose(t2), matmul(r, t1));
  psi = atan2d_sp(-q(2, 3), q(2, 2));
  ierr = 0;
}

void Angles_For_Psi(const vec3<float>& h, const vec3<float>& z1, float psi, const mat3<float>& ub, float& omega,
                    float& chi, float& phi, int& ierr) {
  // The incoming omega, chi and phi define the laboratory direction to be kept, so z4 must be
  // computed before they are overwritten.
  const vec3<float> z4 = Rotate_Omega_Chi_Phi(z1, omega, chi, phi);
  mat3<float> t1{}, t2{};
  if (!psi_frames(h, z1, z4, ub, t1, t2)) {
    ierr = -1;
    return;
  }
  const mat3<float> m = matmul(t2, matmul(Psi_Matrix(psi), transpose(t1)));
  ierr = 0;
  if (std::abs(m(3, 3)) < 1.0f) {
    // In Omega Chi Phi the third column is (cos omega sin chi, -sin omega sin chi, cos chi) and
    // the third row is (-sin chi cos phi, -sin chi sin phi, cos chi). The positive root puts chi
    // between 0 and 180, which settles the signs of the other two angles.
    omega = atan2d_sp(-m(2, 3), m(1, 3));
    chi = atan2d_sp(std::sqrt(m(1, 3) * m(1, 3) + m(2, 3) * m(2, 3)), m(3, 3));
    phi = atan2d_sp(-m(3, 2), -m(3, 1));
    return;
  }
  // chi is 0 or 180: only omega + phi (or omega - phi) is fixed.
  omega = atan2d_sp(-z4[1], z4[0]) + 90.0f;
  chi = m(3, 3) > 0.0f ? 0.0f : 180.0f;
  const float s = m(3, 3) < 0.0f ? -1.0f : 1.0f;
  // The atan2 gives omega + phi for chi = 0 and omega - phi for chi = 180, and s selects the sign.
  // For example, a sum of 50 with omega = 120 gives phi = -70.
  phi = fold_180((atan2d_sp(m(1, 2), m(2, 2)) - omega) * s);
}

void Angles_About_Direction(float lambda, const vec3<float>& z1, const mat3<float>& ub, vec3<float>& n, float& psi,
                            float& chi, float& phi, float& gamma, float& omega, float& nu, int& ierr) {
  const auto zero = [&](int code) {
    ierr = code;
    psi = chi = phi = gamma = omega = nu = 0.0f;
  };
  // The inverse transpose of UB takes a direct-lattice direction into the phi-axis frame, where
  // its product with UB h is h . n.
  vec3<float> axis = matmul(latx_math_3d::invert_sp(transpose(ub)), n);
  if (dot_product(axis, axis) <= 0.0f) return zero(-1);
  int status = 0;
  Normalize_Vector(axis, status);
  float v = dot_product(axis, z1);
  if (v < 0.0f) {
    for (float& x : axis) x = -x;
    // The caller's n is reversed together with the axis, and it stays reversed even if a later
    // test fails.
    for (float& x : n) x = -x;
    v = -v;
  }
  const float length = norm(z1);
  if (length <= 0.0001f) return zero(1);
  if (std::abs(lambda * length / 2.0f) > 1.0f) return zero(2);
  const float theta = asind_sp(lambda * length / 2.0f);
  if (lambda * v > 1.0f) return zero(-1);
  // With the axis along Omega(gamma) (1, 0, 0), the laboratory scattering vector has the component
  // sin gamma / lambda on it, which must equal v. Since asind stays within 90 degrees, the
  // supplement is taken when 2theta exceeds 90, where cos gamma has to be negative.
  float g = asind_sp(lambda * v);
  if (std::abs(theta) > 45.0f) g = 180.0f - g;
  float elevation = 0.0f;
  if (lambda * v != 1.0f) {
    const float c2 = cosd_sp(2.0f * theta) / cosd_sp(g);
    if (std::abs(c2) > 1.0f) return zero(-2);
    elevation = acosd_sp(c2);
  }
  // The setting that puts the axis along Omega(gamma) (1, 0, 0).
  float chi_n = 0.0f, phi_n = 0.0f;
  detail::polar_angles(axis, chi_n, phi_n);
  const float omega_n = g;
  float psi_n = 0.0f;
  Psi_Of_Setting(n, axis, omega_n, chi_n, phi_n, ub, psi_n, status);
  if (status != 0) return zero(-1);
  // Chi and phi have brought the axis onto x, so a1 is the angle of z1 about it; a2 is the angle
  // that diffraction needs, taken in the same frame by undoing omega. Their difference is added to
  // the psi of the starting setting.
  const vec3<float> w = Rotate_Chi_Phi(z1, chi_n, phi_n);
  const float a1 = atan2d_sp(w[2], w[1]);
  const vec3<float> k = Unrotate_Phi(Scattering_Vector_Lab(lambda, g, elevation), g);
  const float a2 = atan2d_sp(k[2], k[1]);
  const float turn = fold_180(psi_n - a1 + a2);
  // Angles_For_Psi reads its reference setting from these variables and overwrites them, so copies
  // are passed and the outputs are set only after it succeeds.
  float om = omega_n, ch = chi_n, ph = phi_n;
  Angles_For_Psi(n, axis, turn, ub, om, ch, ph, status);
  if (status != 0) return zero(-1);
  psi = turn;
  gamma = g;
  nu = elevation;
  omega = om;
  chi = ch;
  phi = ph;
  ierr = 0;
}

void Psi_Scan_Settings(const vec3<float>& z, float p, float psi1, float psi2, int n, const latx::barray2<float>& limits,
                       std::span<float> psi_values, std::span<float> omega_values, std::span<float> chi_values,
                       std::span<float> phi_values, std::span<bool> accepted, mat3<float>* r0) {
  std::fill(psi_values.begin(), psi_values.end(), 0.0f);
  std::fill(omega_values.begin(), omega_values.end(), 0.0f);
  std::fill(chi_values.begin(), chi_values.end(), 0.0f);
  std::fill(phi_values.begin(), phi_values.end(), 0.0f);
  std::fill(accepted.begin(), accepted.end(), false);
  const vec3<float> u{0.0f, sind_sp(p), cosd_sp(p)};
  mat3<float> to_u{};
  latx_geometry::Rotation_Between_Vectors(z, u, to_u);
  if (r0) *r0 = to_u;
  // The shortest span bounds the loop, but the step still follows from n, so short spans hold the
  // first part of the scan and not a coarser one.
  const int steps = std::min({n, static_cast<int>(psi_values.size()), static_cast<int>(omega_values.size()),
                              static_cast<int>(chi_values.size()), static_cast<int>(phi_values.size()),
                              static_cast<int>(accepted.size())});
  if (n <= 0) return;
  // Both ends are included: 0 to 90 with n = 4 gives 0, 30, 60 and 90. A single setting stands at
  // psi1.
  const float step = n > 1 ? (psi2 - psi1) / static_cast<float>(n - 1) : 0.0f;
  for (int i = 1; i <= steps; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    const float psi_i = psi1 + static_cast<float>(i - 1) * step;
    const mat3<float> a = matmul(latx_crystal_metrics::rot_matrix(u, psi_i), to_u);
    float om = 0.0f, ch = 0.0f, ph = 0.0f;
    latx_geometry::init_err_geom();
    latx_geometry::Get_OmegaChiPhi(a, om, ch, ph, "D");
    if (latx_geometry::geom_error_flag) {
      runtime_units::write_line(6, latx_string_utilities::trim(latx_geometry::geom_error_message));
      continue;
    }
    std::array<float, 3> setting{om, ch, ph};
    // Omega + 180, -chi and phi + 180 give the same rotation, so a setting outside the limits gets
    // a second chance: (30, 40, 50) is also (-150, -40, -130).
    if (!latx_math_general::in_limits_sp(3, limits, setting)) {
      const std::array<float, 3> other{Reduce_Angle_180(om + 180.0f), Reduce_Angle_180(-ch),
                                       Reduce_Angle_180(ph + 180.0f)};
      if (latx_math_general::in_limits_sp(3, limits, other)) {
        setting = other;
      } else {
        // A rejected setting still returns its first set of angles, but its psi stays 0, so
        // accepted is what tells it from a valid entry.
        omega_values[k] = om;
        chi_values[k] = ch;
        phi_values[k] = ph;
        continue;
      }
    }
    omega_values[k] = setting[0];
    chi_values[k] = setting[1];
    phi_values[k] = setting[2];
    psi_values[k] = psi_i;
    accepted[k] = true;
  }
}

void Normal_Beam_Angles(float lambda, const vec3<float>& z, float& gamma, float& omega, float& nu, int& ierr) {
  gamma = omega = nu = 0.0f;
  const float length = norm(z);
  if (length <= 0.0001f) {
    ierr = 1;
    return;
  }
  if (std::abs(lambda * length / 2.0f) > 1.0f) {
    ierr = 2;
    return;
  }
  const float theta = asind_sp(lambda * length / 2.0f);
  ierr = 0;
  const float rho = std::sqrt(z[0] * z[0] + z[1] * z[1]);
  if (rho <= 1.0e-10f) {
    ierr = -1;
    return;
  }
  const float st = sind_sp(theta);
  // Diffraction needs the laboratory y component -2 sin^2(theta)/lambda, and turning omega can
  // give z at most rho there, so l > 1 has no solution. Passing this test also bounds lambda
  // |z[2]| by sin 2theta, which the inverse functions below rely on.
  const float l = 2.0f * st * st / (rho * lambda);
  if (l > 1.0f) {
    ierr = -2;
    return;
  }
  float om = -atan2d_sp(z[1], -z[0]) - asind_sp(l);
  const float x = z[0] * cosd_sp(om) + z[1] * sind_sp(om);
  const float y = -z[0] * sind_sp(om) + z[1] * cosd_sp(om);
  // Two values of omega give the required y; this step moves to the one with x positive, matching
  // the positive gamma from acosd. For lambda = 1 and z = (1, 0, 0), om starts at -210 with x =
  // -0.87, drops by 120 to -330 and folds to 30, with gamma = 60.
  if (x <= 0.0f) om -= 2.0f * atan2d_sp(-x, -y);
  omega = fold_180(om);
  nu = asind_sp(lambda * z[2]);
  gamma = acosd_sp(cosd_sp(2.0f * theta) / cosd_sp(nu));
}

void Normal_Beam_Angles_Chi_Phi(float lambda, const vec3<float>& z1, float chi, float phi, float& gamma,
                                float& omega, float& nu, int& ierr) {
  Normal_Beam_Angles(lambda, Rotate_Chi_Phi(z1, chi, phi), gamma, omega, nu, ierr);
}

void Normal_Beam_Angles_From_Hkl(float lambda, const mat3<float>& ub, const vec3<float>& h, int& sense,
                                 std::array<float, 4>& angles, int& ierr, std::optional<vec3<float>> offsets,
                                 std::optional<int> vsign) {
  ierr = 0;
  angles = {};
  const float q = static_cast<float>(vsign.value_or(1));
  if (sense == 0) sense = 1;
  const float c = static_cast<float>(sense);
  const vec3<float> z = matmul(ub, h);
  const float length = norm(z);
  if (length < 0.000001f) {
    ierr = 4;
    return;
  }
  if (std::abs(lambda * length / 2.0f) > 1.0f) {
    ierr = 1;
    return;
  }
  const float theta = asind_sp(lambda * length / 2.0f);
  const float m = lambda * q * z[2];
  const float w = z[0] * z[0] + z[1] * z[1];
  if (std::abs(m) > 1.0f || w < 0.00001f) {
    ierr = 2;
    return;
  }
  const float f = std::sqrt(1.0f - m * m);
  // Here m is sin nu, f is cos nu and b is cos gamma, from the squared horizontal length lambda^2
  // w = 1 + f^2 - 2 f cos gamma. With lambda = 1 and z = (1, 0, 0), b is 0.5 and gamma 60.
  const float b = (1.0f - lambda * lambda * w + (1.0f - m * m)) / (2.0f * f);
  if (std::abs(b) > 1.0f) {
    ierr = 3;
    return;
  }
  const float hh = c * c * f * std::sqrt(1.0f - b * b);
  const float g = 1.0f - f * b;
  const float om = atan2d_sp(c * (z[1] * hh + z[0] * g), z[0] * hh - z[1] * g);
  angles = {c * acosd_sp(b), om, asind_sp(m), c * theta};
  if (offsets)
    for (std::size_t k = 0; k < 3; ++k) angles[k] += (*offsets)[k];
}

void Bisecting_To_Normal_Beam(const std::array<float, 4>& eul, std::array<float, 3>& nb, int& ierr) {
  ierr = 0;
  const float two_theta = eul[0], chi = eul[2], phi = eul[3];
  const float s = sind_sp(two_theta / 2.0f);
  // The slot holds the sine of nu until the test has passed, and still holds it when ierr is 1.
  // Likewise nb[0] holds a cosine when ierr is 2.
  nb[2] = 2.0f * s * sind_sp(chi);
  if (std::abs(nb[2]) > 1.0f) {
    ierr = 1;
    return;
  }
  const float nu = std::abs(asind_sp(nb[2])) * (chi < 0.0f ? -1.0f : 1.0f);
  nb[2] = nu;
  const float c = cosd_sp(two_theta) / cosd_sp(nu);
  if (std::abs(c) > 1.0f) {
    nb[0] = c;
    ierr = 2;
    return;
  }
  nb[0] = acosd_sp(c) * (two_theta < 0.0f ? -1.0f : 1.0f);
  const float sn = sind_sp(nu);
  const float horizontal = 4.0f * s * s - sn * sn;
  // At 2theta = 0 the turn (acos(x) - 90) tends to 0.
  if (horizontal <= 0.0f) {
    nb[1] = phi;
    return;
  }
  const float x = 2.0f * s * s / std::sqrt(horizontal);
  if (std::abs(x) > 1.0f) {
    ierr = 3;
    return;
  }
  // The turn equals the arcsine of x, so two_theta = 60 with chi = phi = 0 gives x = 0.5 and omega
  // 30. Negative two_theta reverses it.
  nb[1] = phi - (acosd_sp(x) - 90.0f) * (two_theta < 0.0f ? -1.0f : 1.0f);
}

void Normal_Beam_To_Bisecting(const std::array<float, 3>& nb, std::array<float, 4>& eul) {
  const float gamma = nb[0], omega_nb = nb[1], nu = nb[2];
  const float t = gamma < 0.0f ? -1.0f : 1.0f;
  eul[0] = acosd_sp(cosd_sp(gamma) * cosd_sp(nu)) * t;
  eul[1] = eul[0] / 2.0f;
  const float st = sind_sp(eul[0] / 2.0f);
  const float sn = sind_sp(nu);
  const float horizontal = 4.0f * st * st - sn * sn;
  // At 2theta = 0 (no scattering vector) chi is 0 and phi the normal-beam omega.
  if (st == 0.0f || horizontal <= 0.0f) {
    // A nonzero st here means that the scattering vector is vertical, so chi is 90 with the sign
    // of nu.
    eul[2] = st == 0.0f ? 0.0f : 90.0f * (nu < 0.0f ? -1.0f : 1.0f);
    eul[3] = omega_nb;
    return;
  }
  eul[2] = std::abs(asind_sp(sn / (2.0f * st))) * (nu < 0.0f ? -1.0f : 1.0f);
  const float x = 2.0f * st * st / std::sqrt(horizontal);
  // This takes back the turn made in Bisecting_To_Normal_Beam: (60, 30, 0) returns phi = 60 - 90 +
  // 30 = 0.
  eul[3] = (acosd_sp(x) - 90.0f) * t + omega_nb;
}

void Laue_Angles_From_Z(const vec3<float>& z, float& lambda, float& gamma, float& nu, int& ierr) {
  const float squared = dot_product(z, z);
  if (z[1] >= 0.0f || squared <= 0.0f) {
    lambda = gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  // The diffracted wave vector must be as long as the incident one, which fixes lambda and
  // requires z[1] < 0. For z = (1, -1, 0) lambda is 1, and the beam leaves at gamma = 90.
  lambda = -2.0f * z[1] / squared;
  const float s = lambda * z[2];
  if (std::abs(s) > 1.0f) {
    gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  if (std::abs(s) == 1.0f) {
    nu = 90.0f * s;
    gamma = 0.0f;
    return;
  }
  nu = asind_sp(s);
  const float c = std::sqrt(1.0f - s * s);
  const float u = lambda * z[0] / c;
  if (std::abs(u) > 1.0f) {
    gamma = nu = 0.0f;
    ierr = 1;
    return;
  }
  // The two arguments are the sine and cosine of gamma, so angles beyond 90 degrees are told
  // apart, which an arcsine of u alone could not do.
  gamma = atan2d_sp(u, (1.0f + lambda * z[1]) / c);
}

}  // namespace latx_sxtal_geometry
