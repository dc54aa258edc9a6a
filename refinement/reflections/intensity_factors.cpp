// The single factors of the intensity corrections: orientation models,
// absorption of plates and cylinders, micro-absorption, powder extinction and
// the correction table of a pattern.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "control_model.h"
#include "intensity_corrections.h"

namespace intensity_corrections {

namespace {

namespace cm = control_model;

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;

// Nodes and weights of the n-point Gauss-Legendre rule on [-1, 1].
struct Gauss_Rule {
  std::vector<double> x, w;
  explicit Gauss_Rule(int n) : x(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n)) {
    for (int i = 0; i < n; ++i) {
      double z = std::cos(Pi * (i + 0.75) / (n + 0.5)), dp = 0.0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1.0, p1 = 0.0;
        for (int j = 1; j <= n; ++j) {
          const double p2 = p1;
          p1 = p0;
          p0 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p2) / j;
        }
        dp = n * (z * p0 - p1) / (z * z - 1.0);
        const double dz = p0 / dp;
        z -= dz;
        if (std::abs(dz) < 1.0e-15) break;
      }
      x[static_cast<std::size_t>(i)] = z;
      w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
  }
};

const Gauss_Rule& disk_rule() {
  static const Gauss_Rule rule(48);
  return rule;
}

// Path-length sum l_in + l_out (in units of R) at each quadrature point of the
// unit disk for the scattering angle 2theta, with the weight of the point:
// the disk is y = sin(phi), x = cos(phi) u, so that the integrand is smooth.
struct Disk_Paths {
  std::vector<double> length, weight;
};

Disk_Paths disk_paths(double two_theta) {
  const Gauss_Rule& g = disk_rule();
  const double vx = std::cos(two_theta), vy = std::sin(two_theta);
  Disk_Paths paths;
  for (std::size_t i = 0; i < g.x.size(); ++i) {
    const double phi = 0.5 * Pi * g.x[i], y = std::sin(phi), c = std::cos(phi);
    for (std::size_t j = 0; j < g.x.size(); ++j) {
      const double x = c * g.x[j];
      const double l_in = x + c;  // back to the circle along the incident beam (+x)
      const double pv = x * vx + y * vy;
      const double l_out = -pv + std::sqrt(std::max(0.0, pv * pv - (x * x + y * y) + 1.0));
      paths.length.push_back(l_in + l_out);
      paths.weight.push_back(g.w[i] * g.w[j] * 0.5 * Pi * c * c / Pi);  // dA = cos^2(phi) dphi du, over pi
    }
  }
  return paths;
}

// The integral and its derivative by x for the paths.
Factor integrate(const Disk_Paths& paths, double x) {
  Factor a{0.0};
  for (std::size_t i = 0; i < paths.length.size(); ++i) {
    const double e = paths.weight[i] * std::exp(-x * paths.length[i]);
    a.f += e;
    a.d1 -= paths.length[i] * e;
  }
  return a;
}

// The time-of-flight cylinder coefficients of one bank: Hewat's at sin(theta)
// and the integral tabulated in mu R.
struct Cylinder_Bank {
  double sin_theta = -1.0;
  std::vector<double> log_a;  // ln A at x = k Table_Step
};
constexpr double Table_Step = 0.05;
constexpr int Table_Points = 241;  // mu R up to 12
std::vector<Cylinder_Bank> banks;

const Cylinder_Bank& bank_of(double sin_theta) {
  for (const Cylinder_Bank& b : banks)
    if (std::abs(b.sin_theta - sin_theta) < 1.0e-6) return b;
  Cylinder_Bank b;
  b.sin_theta = sin_theta;
  const Disk_Paths paths = disk_paths(2.0 * std::asin(std::clamp(sin_theta, 0.0, 1.0)));
  for (int k = 0; k < Table_Points; ++k) b.log_a.push_back(std::log(integrate(paths, k * Table_Step).f));
  banks.push_back(b);
  return banks.back();
}

// The March-Dollase density and its derivative by r.
Factor march(double r, double c) {
  const double c2 = c * c, base = r * r * c2 + (1.0 - c2) / r;
  const double f = std::pow(base, -1.5);
  return {f, -1.5 * f / base * (2.0 * r * c2 - (1.0 - c2) / (r * r))};
}

}  // namespace

Factor March_Dollase(double r, double cos_a) {
  if (!(r > 0.0)) return {1.0};
  return march(r, std::clamp(cos_a, -1.0, 1.0));
}

// Crystallites with the scattering vector along H whose direction P makes
// the angle a with H lie on a cone about H; with the fibre axis
// perpendicular to H, cos(beta) = sin(a) cos(phi) on the cone, and the
// midpoint rule in phi over [0, pi] (by symmetry) averages the density.
Factor March_Dollase_Cone(double r, double cos_a, int steps) {
  if (!(r > 0.0)) return {1.0};
  const int n = std::max(1, steps);
  const double sin_a = std::sqrt(std::max(0.0, 1.0 - cos_a * cos_a));
  Factor mean{0.0};
  for (int j = 0; j < n; ++j) {
    const Factor m = march(r, sin_a * std::cos(Pi * (j + 0.5) / n));
    mean.f += m.f / n;
    mean.d1 += m.d1 / n;
  }
  return mean;
}

Factor Exponential_Orientation(double g1, double g2, double alpha) {
  const double e = std::exp(-g1 * alpha * alpha);
  return {g2 + (1.0 - g2) * e, -(1.0 - g2) * alpha * alpha * e, 1.0 - e};
}

double Cos_Angle(const vec3<double>& H, const vec3<double>& P, const mat3<float>& Q) {
  auto dot = [&](const vec3<double>& u, const vec3<double>& v) {
    return Q(1, 1) * u[0] * v[0] + Q(2, 2) * u[1] * v[1] + Q(3, 3) * u[2] * v[2] +
           0.5 * Q(2, 3) * (u[1] * v[2] + u[2] * v[1]) + 0.5 * Q(1, 3) * (u[0] * v[2] + u[2] * v[0]) +
           0.5 * Q(1, 2) * (u[0] * v[1] + u[1] * v[0]);
  };
  const double hh = dot(H, H), pp = dot(P, P);
  if (!(hh > 0.0 && pp > 0.0)) return 1.0;
  return std::clamp(dot(H, P) / std::sqrt(hh * pp), -1.0, 1.0);
}

Factor Hewat_Cylinder(double x, double s) {
  const double s2 = s * s, a = 1.7133 - 0.0368 * s2, b = 0.0927 + 0.375 * s2;
  const double f = std::exp(-a * x + b * x * x);
  return {f, f * (-a + 2.0 * b * x)};
}

Factor Cylinder_Transmission(double x, double theta) {
  if (!(x > 0.0)) return {1.0};
  return integrate(disk_paths(2.0 * theta * Degree), x);
}

void Cylinder_Absorption_Coeffs(float sin_theta) { bank_of(std::clamp(static_cast<double>(sin_theta), 0.0, 1.0)); }

// The integral of the bank by its table: ln A interpolated linearly in mu R,
// the integral itself beyond the table.
Factor Cylinder_Bank_Transmission(double x, double sin_theta) {
  if (!(x > 0.0)) return {1.0};
  const Cylinder_Bank& b = bank_of(std::clamp(sin_theta, 0.0, 1.0));
  const double t = x / Table_Step;
  const int k = static_cast<int>(t);
  if (k + 1 >= Table_Points) return Cylinder_Transmission(x, std::asin(std::clamp(sin_theta, 0.0, 1.0)) / Degree);
  const double u = t - k;
  const double la = b.log_a[static_cast<std::size_t>(k)] * (1.0 - u) + b.log_a[static_cast<std::size_t>(k) + 1] * u;
  const double f = std::exp(la);
  return {f, f * (b.log_a[static_cast<std::size_t>(k) + 1] - b.log_a[static_cast<std::size_t>(k)]) / Table_Step};
}

Factor Flat_Plate_Transmission(double x, double theta) {
  const double c = std::cos(theta * Degree);
  if (!(c > 1.0e-6)) return {0.0};
  const double f = std::exp(-x / c) / c;
  return {f, -f / c};
}

// International Tables Vol. C 6.3.3: a plate of thickness t normal to the
// beam, exit path t / cos(2theta) in transmission; beyond 90 degrees the beam
// leaves by the entrance face, path (1 + 1/|cos 2theta|) per depth.
Factor Normal_Plate(double x, double two_theta) {
  if (!(x > 0.0)) return {1.0};
  const double c = std::cos(two_theta * Degree);
  if (c > 1.0e-6) {
    const double k = 1.0 / c - 1.0;
    if (k < 1.0e-9) return {std::exp(-x), -std::exp(-x)};
    const double e1 = std::exp(-x), e2 = std::exp(-x / c);
    const double f = (e1 - e2) / (x * k);
    return {f, (-e1 + e2 / c) / (x * k) - f / x};
  }
  const double k = 1.0 + 1.0 / std::max(std::abs(c), 1.0e-6);
  const double e = std::exp(-k * x);
  const double f = (1.0 - e) / (k * x);
  return {f, e / x - f / x};
}

Factor Microabsorption(double p0, double cp, double tau, double sin_theta) {
  if (!(sin_theta > 0.0)) return {p0, 1.0};
  const double q = tau / sin_theta;
  return {p0 + cp * q * (1.0 - q), 1.0, q * (1.0 - q), cp * (1.0 - 2.0 * q) / sin_theta};
}

Factor Powder_Extinction(double ext, double lambda, double f2, double sin_theta) {
  const double g = lambda * lambda * f2, x = ext * g;
  if (!(x > 0.0)) return {1.0, -0.5 * g};
  double el = 0.0, del = 0.0;
  if (x <= 1.0) {
    el = 1.0 - x / 2.0 + x * x / 4.0 - 5.0 * x * x * x / 48.0 + 7.0 * x * x * x * x / 192.0;
    del = -0.5 + x / 2.0 - 15.0 * x * x / 48.0 + 28.0 * x * x * x / 192.0;
  } else {
    const double r = std::sqrt(2.0 / (Pi * x));
    const double poly = 1.0 - 1.0 / (8.0 * x) - 3.0 / (128.0 * x * x) - 15.0 / (1024.0 * x * x * x);
    const double dpoly = 1.0 / (8.0 * x * x) + 6.0 / (128.0 * x * x * x) + 45.0 / (1024.0 * x * x * x * x);
    el = r * poly;
    del = r * (dpoly - 0.5 * poly / x);
  }
  const double eb = 1.0 / std::sqrt(1.0 + x), deb = -0.5 * eb / (1.0 + x);
  const double s2 = sin_theta * sin_theta, c2 = 1.0 - s2;
  return {el * c2 + eb * s2, (del * c2 + deb * s2) * g};
}

double Correction_Table_Factor(int p, double x) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int n = std::clamp(pat.Ncor, 0, static_cast<int>(pat.Cor_C.size()));
  if (n < 1) return 1.0;
  if (pat.Cor == 1) {
    if (x <= pat.Cor_X(1)) return pat.Cor_C(1);
    for (int i = 2; i <= n; ++i)
      if (x <= pat.Cor_X(i)) {
        const double span = pat.Cor_X(i) - pat.Cor_X(i - 1);
        const double u = span > 0.0 ? (x - pat.Cor_X(i - 1)) / span : 1.0;
        return pat.Cor_C(i - 1) + u * (pat.Cor_C(i) - pat.Cor_C(i - 1));
      }
    return pat.Cor_C(n);
  }
  if (pat.Cor == 2 && pat.Cor_Kind == 1) {
    double c = 0.0;
    for (int i = n; i >= 1; --i) c = c * x + pat.Cor_C(i);
    return c;
  }
  return 1.0;
}

}  // namespace intensity_corrections
