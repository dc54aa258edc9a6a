// Amplitudes of the oriented objects and their derivatives: nested
// spheroids, nested cylinders and boxes, seen along the polar angles of the
// scattering vector in the object's frame. Every amplitude is written in a
// form that is regular at every direction and at Q = 0, so that a direction
// along an axis of the object gives the limit of the neighbouring directions.
#include <cmath>
#include <string_view>

#include "form_factor_objects.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"

namespace form_factor_objects {

namespace {

using latx_math_3d::mat3;

constexpr double pi = 3.14159265358979323846;
constexpr double four_pi_third = 4.0 * pi / 3.0;
// Each closed form divides by a power of its argument and loses digits to cancellation near zero,
// or becomes 0/0 at zero itself. The series keep two correction terms at most, which is ample
// below 0.05.
constexpr double small_argument = 0.05;  // below it the series forms replace the closed forms

// Phi(x) = 3 (sin x - x cos x) / x^3 and its derivative.
double sphere_phi(double x) {
  if (std::abs(x) < small_argument) return 1.0 - x * x / 10.0 + x * x * x * x / 280.0;
  return 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
}
// At x = 0.05 the last two closed-form terms are each near 72000 and nearly cancel to leave a
// result of about -0.01, so the series is essential for small arguments.
double sphere_phi_prime(double x) {
  if (std::abs(x) < small_argument) return -x / 5.0 + x * x * x / 70.0;
  const double s = std::sin(x), c = std::cos(x);
  return 3.0 * s / (x * x) - 9.0 * s / (x * x * x * x) + 9.0 * c / (x * x * x);
}

// sinc(u) = sin(u)/u and its derivative.
double sinc(double u) { return std::abs(u) < small_argument ? 1.0 - u * u / 6.0 + u * u * u * u / 120.0 : std::sin(u) / u; }
double sinc_prime(double u) {
  if (std::abs(u) < small_argument) return -u / 3.0 + u * u * u / 30.0;
  return (std::cos(u) - std::sin(u) / u) / u;
}

// E(z) = 2 J1(z)/z and its derivative.
double airy(double z) {
  if (std::abs(z) < small_argument) return 1.0 - z * z / 8.0 + z * z * z * z / 192.0;
  return 2.0 * latx_math_general::bessj1(static_cast<float>(z)) / z;
}
double airy_prime(double z) {
  if (std::abs(z) < small_argument) return -z / 4.0 + z * z * z / 48.0;
  const double j0 = latx_math_general::bessj0(static_cast<float>(z));
  const double j1 = latx_math_general::bessj1(static_cast<float>(z));
  // This follows from J1'(z) = J0(z) - J1(z)/z; the second J1/z comes from differentiating the
  // factor 1/z.
  return 2.0 * (j0 - 2.0 * j1 / z) / z;
}

mat3<double> rz(double t) {
  mat3<double> m{};
  m(1, 1) = std::cos(t), m(1, 2) = -std::sin(t);
  m(2, 1) = std::sin(t), m(2, 2) = std::cos(t);
  m(3, 3) = 1.0;
  return m;
}
mat3<double> ry(double t) {
  mat3<double> m{};
  m(1, 1) = std::cos(t), m(1, 3) = std::sin(t);
  m(2, 2) = 1.0;
  m(3, 1) = -std::sin(t), m(3, 3) = std::cos(t);
  return m;
}
// d/dalpha of Rz(-alpha) and Ry(-alpha).
mat3<double> drz(double alpha) {
  // The entries are those of rz(-alpha) differentiated by alpha, with the inner minus sign
  // included. m(3,3) stays 0 because the constant 1 of the rotation vanishes; the same holds for
  // m(2,2) in dry.
  mat3<double> m{};
  m(1, 1) = std::sin(-alpha), m(1, 2) = std::cos(-alpha);
  m(2, 1) = -std::cos(-alpha), m(2, 2) = std::sin(-alpha);
  return m;
}
mat3<double> dry(double alpha) {
  mat3<double> m{};
  m(1, 1) = std::sin(-alpha), m(1, 3) = -std::cos(-alpha);
  m(3, 1) = std::cos(-alpha), m(3, 3) = std::sin(-alpha);
  return m;
}

// d theta/d alpha_k and d phi/d alpha_k of the polar angles of M c, M = Rz(-a3) Ry(-a2) Rz(-a1).
void angle_partials(const vec3<float>& alpha, const vec3<float>& c, double dtheta[3], double dphi[3]) {
  using latx_math_3d::matmul;
  const vec3<double> cd{c[0], c[1], c[2]};
  const mat3<double> r1 = rz(-alpha[0]), r2 = ry(-alpha[1]), r3 = rz(-alpha[2]);
  const vec3<double> v = matmul(r3, matmul(r2, matmul(r1, cd)));
  // Product rule: in each line one of the three rotations is replaced by its derivative and the
  // other two are kept in the order of M.
  const vec3<double> dv[3] = {matmul(r3, matmul(r2, matmul(drz(alpha[0]), cd))),
                              matmul(r3, matmul(dry(alpha[1]), matmul(r1, cd))),
                              matmul(drz(alpha[2]), matmul(r2, matmul(r1, cd)))};
  const double rho2 = v[0] * v[0] + v[1] * v[1];
  for (int k = 0; k < 3; ++k) {
    dtheta[k] = dphi[k] = 0.0;
    // On the object's third axis phi is undefined and both formulas would divide by zero, so the
    // partials are left at zero there.
    if (rho2 <= 1e-8) continue;
    // A rotation keeps the length r of v, so d(theta) = -dv_z / (r sin(theta)), and r sin(theta)
    // is sqrt(rho2). With all angles zero and c = (1, 0, 1), dv_z for alpha2 is 1 and rho2 is 1,
    // giving -1: raising alpha2 lowers theta by the same amount.
    dtheta[k] = -dv[k][2] / std::sqrt(rho2);
    dphi[k] = (v[0] * dv[k][1] - v[1] * dv[k][0]) / rho2;
  }
}

// Three nested spheroids, semi-axes R, R, eps R.
void spheroids(const Object_Shape& o, double Q, double theta, int flag, float& value, double d[12], double& dv_dtheta) {
  double v = 0.0, deps = 0.0;
  dv_dtheta = 0.0;
  for (int k = 0; k < 3; ++k) {
    float phi_k, dR, de, dt;
    Spheroid_Amplitude(phi_k, static_cast<float>(Q), o.size[k], o.epsilon, static_cast<float>(theta), dR, de, dt, flag);
    const double R3 = static_cast<double>(o.size[k]) * o.size[k] * o.size[k];
    // The factor eps is left out of w so that the product rule for eps below reads w * (phi + eps
    // * dphi/deps) without dividing by eps.
    const double w = four_pi_third * o.rho[k] * R3;
    v += w * o.epsilon * phi_k;
    if (flag == 0) continue;
    d[3 + k] = four_pi_third * o.epsilon * o.rho[k] * (3.0 * o.size[k] * o.size[k] * phi_k + R3 * dR);
    deps += w * (phi_k + o.epsilon * de);
    dv_dtheta += w * o.epsilon * dt;
    d[9 + k] = four_pi_third * o.epsilon * R3 * phi_k;
  }
  value = static_cast<float>(v);
  d[6] = deps;
}

// Two nested cylinders along the object's third axis: pi H rho R^2 sinc(Q H cos(theta)) 2 J1(z)/z, z = Q R sin(theta).
void cylinders(const Object_Shape& o, double Q, double theta, int flag, float& value, double d[12], double& dv_dtheta) {
  const double H = o.size[2], st = std::sin(theta), ct = std::cos(theta);
  const double u = Q * H * ct, S = sinc(u), dS = sinc_prime(u);
  double v = 0.0, dH = 0.0;
  dv_dtheta = 0.0;
  for (int k = 0; k < 2; ++k) {
    const double R = o.size[k], z = Q * R * st, E = airy(z), dE = airy_prime(z);
    const double w = pi * o.rho[k] * R * R;
    v += w * H * S * E;
    if (flag == 0) continue;
    d[3 + k] = pi * o.rho[k] * H * S * (2.0 * R * E + R * R * dE * Q * st);
    dH += w * (S + H * dS * Q * ct) * E;
    // Theta acts through both factors: du/dtheta = -Q H sin(theta) and dz/dtheta = Q R cos(theta).
    dv_dtheta += w * H * (dS * (-Q * H * st) * E + S * dE * Q * R * ct);
    d[9 + k] = pi * H * R * R * S * E;
  }
  value = static_cast<float>(v);
  d[5] = dH;
}

// Two boxes, edges slots 19-21 and 22-24.
void boxes(const Object_Shape& o, double Q, double theta, double phi, int flag, float& value, double d[12],
           double& dv_dtheta, double& dv_dphi) {
  double v = 0.0;
  dv_dtheta = dv_dphi = 0.0;
  for (int k = 0; k < 2; ++k) {
    float p, dX, dY, dZ, dt, dp;
    Parallelepiped_Amplitude(p, static_cast<float>(Q), o.size[3 * k], o.size[3 * k + 1], o.size[3 * k + 2],
                             static_cast<float>(theta), static_cast<float>(phi), dX, dY, dZ, dt, dp, flag);
    v += o.rho[k] * p;
    if (flag == 0) continue;
    // The second box (k = 1) fills d[6]..d[8], which stand for slots 22..24. Entry 6 is the one
    // the spheroids use for eps.
    d[3 + 3 * k] = o.rho[k] * dX;
    d[4 + 3 * k] = o.rho[k] * dY;
    d[5 + 3 * k] = o.rho[k] * dZ;
    dv_dtheta += o.rho[k] * dt;
    dv_dphi += o.rho[k] * dp;
    d[9 + k] = p;
  }
  value = static_cast<float>(v);
}

}  // namespace

void Spheroid_Amplitude(float& value, float Q, float R, float eps, float theta, float& dR, float& deps,
                        float& dtheta, int flag) {
  const double st = std::sin(theta), ct = std::cos(theta);
  const double w = std::sqrt(st * st + static_cast<double>(eps) * eps * ct * ct);
  const double x = static_cast<double>(Q) * R * w;
  dR = deps = dtheta = 0.0f;
  // The return also protects the divisions by w below: w is zero for eps = 0 with theta = 0, and
  // then x is zero as well.
  if (std::abs(x) <= 1e-8) {
    value = 1.0f;
    return;
  }
  value = static_cast<float>(sphere_phi(x));
  if (flag == 0) return;
  const double dphi = sphere_phi_prime(x);
  dR = static_cast<float>(dphi * Q * w);
  deps = static_cast<float>(dphi * Q * R * eps * ct * ct / w);
  // For eps = 1 the body is a sphere, w is 1 in every direction and this derivative vanishes.
  dtheta = static_cast<float>(dphi * Q * R * st * ct * (1.0 - static_cast<double>(eps) * eps) / w);
}

void Parallelepiped_Amplitude(float& value, float Q, float X, float Y, float Z, float theta, float phi,
                              float& dX, float& dY, float& dZ, float& dtheta, float& dphi, int flag) {
  const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  const double xi = static_cast<double>(Q) * X * st * cp, eta = static_cast<double>(Q) * Y * st * sp,
               zeta = static_cast<double>(Q) * Z * ct;
  const double Sx = sinc(xi), Sy = sinc(eta), Sz = sinc(zeta);
  // At Q = 0 the three sinc factors are 1 and the amplitude is V itself, 48 for X, Y, Z = 1, 2, 3.
  // A zero edge gives the value 0.
  const double V = 8.0 * X * Y * Z;
  value = static_cast<float>(V * Sx * Sy * Sz);
  dX = dY = dZ = dtheta = dphi = 0.0f;
  if (flag == 0) return;
  // X sinc(a X) equals sin(a X)/a, whose derivative by X is cos(a X); the cosine therefore
  // replaces both the sinc and its slope term, and no division by X is needed.
  dX = static_cast<float>(8.0 * Y * Z * std::cos(xi) * Sy * Sz);
  dY = static_cast<float>(8.0 * X * Z * Sx * std::cos(eta) * Sz);
  dZ = static_cast<float>(8.0 * X * Y * Sx * Sy * std::cos(zeta));
  const double dSx = sinc_prime(xi), dSy = sinc_prime(eta), dSz = sinc_prime(zeta);
  dtheta = static_cast<float>(V * (dSx * Q * X * ct * cp * Sy * Sz + Sx * dSy * Q * Y * ct * sp * Sz -
                                   Sx * Sy * dSz * Q * Z * st));
  // Only xi and eta contain phi, so the sinc of zeta passes through as a plain factor.
  dphi = static_cast<float>(V * (-dSx * Q * X * st * sp * Sy * Sz + Sx * dSy * Q * Y * st * cp * Sz));
}

void Object_Amplitude(std::string_view keyword, const Object_Shape& shape, float Q, float theta, float phi,
                      int flag, const vec3<float>& c, float& value, latx::barray1<float>& record) {
  // Clearing comes first so that an unknown keyword or flag = 0 returns a record of zeros.
  record.fill(0.0f);
  double d[12] = {};
  double dv_dtheta = 0.0, dv_dphi = 0.0;
  if (keyword == "ELLI")
    spheroids(shape, Q, theta, flag, value, d, dv_dtheta);
  else if (keyword == "CYLI")
    cylinders(shape, Q, theta, flag, value, d, dv_dtheta);
  else if (keyword == "PARA")
    boxes(shape, Q, theta, phi, flag, value, d, dv_dtheta, dv_dphi);
  else
    return;
  if (flag == 0) return;
  double dth[3], dph[3];
  angle_partials(shape.alpha, c, dth, dph);
  // The shapes know only theta and phi; the orientation angles enter through the chain rule here.
  // For ELLI and CYLI dv_dphi is still zero, so the theta part alone contributes.
  for (int k = 0; k < 3; ++k) d[k] = dv_dtheta * dth[k] + dv_dphi * dph[k];
  // Counting from the record's own lower bound accepts any index base, but the record must hold at
  // least twelve elements.
  for (int i = 0; i < 12; ++i) record(record.lbound(1) + i) = static_cast<float>(d[i]);
}

}  // namespace form_factor_objects
