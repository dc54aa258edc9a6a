// Time-of-flight peak shapes and the special functions behind them.
#include "tof_profiles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "tof_expint_table.h"

namespace tof_profiles {

namespace {

using cdouble = std::complex<double>;

constexpr double c_G = 0.18033688011112042;      // 1/(8 ln 2)
constexpr double two_c_G = 0.36067376022224085;  // 2/(8 ln 2)
constexpr double two_over_pi = 0.6366197723675814;
constexpr double one_over_pi = 0.3183098861837907;
constexpr double sqrt_pi = 1.7724538509055159;
constexpr double erfc_slope = 1.128379167096;  // 2/sqrt(pi) as the fit uses it
constexpr double euler_gamma = 0.5772156649015328;
constexpr double energy_constant = 81.799;  // E (meV) = 81.799 / lambda^2 (A)
constexpr double delta = 0.05;
constexpr float gauss_threshold = 1.0e-30f;
constexpr float moderator_threshold = 1.0e-35f;

// The exponent's polynomial of the erfc fit at t = 1 / (1 + |x| / 2):
// erfc(|x|) = t exp(-x^2 + poly(t)).
template <class T>
T erfc_poly(T t) {
  return T(-1.26551223) +
         t * (T(1.00002368) +
              t * (T(0.37409196) +
                   t * (T(0.09678418) +
                        t * (T(-0.18628806) +
                             t * (T(0.27886807) +
                                  t * (T(-1.13520398) + t * (T(1.48851587) + t * (T(-0.82215223) + t * T(0.17087277)))))))));
}

template <class T>
T erfc_fit(T x) {
  const T a = std::abs(x);
  const T t = T(1) / (T(1) + T(0.5) * a);
  const T v = t * std::exp(-a * a + erfc_poly(t));
  return x >= T(0) ? v : T(2) - v;
}

template <class T>
T erfc_derivative(T x) {
  return -static_cast<T>(erfc_slope) * std::exp(-x * x);
}

// exp(z) E1(z) in the closed upper half plane (y >= 0; on the negative real
// axis its value from above), by the pieces of tof_expint_table.h. Each
// piece's relative error |approximation - w| / |w| is below 5e-14 (the
// generator bounds it on the pieces' boundaries, where an analytic error
// reaches its largest modulus), rounding adding a few units of 1e-16; the
// value is thus good to far more than the single precision of the shapes.

// |z| < 2: E1(z) = -gamma - ln z + sum_{k=1}^{20} (-1)^(k+1) z^k / (k k!),
// the tail beyond 20 terms below 2e-15 (2^21 / (21 21!) and the terms after).
constexpr int series_terms = 20;
constexpr std::array<double, series_terms + 1> series_coefficients = [] {
  std::array<double, series_terms + 1> c{};
  double factorial = 1.0;  // k!, exact in a double up to 20!
  for (int k = 1; k <= series_terms; ++k) {
    factorial *= k;
    c[k] = (k % 2 == 1 ? 1.0 : -1.0) / (k * factorial);
  }
  return c;
}();

cdouble e1_series(double x, double y, double r2) {
  double sr = series_coefficients[series_terms], si = 0.0;
  for (int k = series_terms - 1; k >= 1; --k) {
    const double t = sr * x - si * y + series_coefficients[k];
    si = sr * y + si * x;
    sr = t;
  }
  const double ein_r = sr * x - si * y, ein_i = sr * y + si * x;
  // below 1e-300 the square of |z| loses its digits to underflow
  const double ln_r = r2 > 1.0e-300 ? 0.5 * std::log(r2) : std::log(std::hypot(x, y));
  const double e1_r = -euler_gamma - ln_r + ein_r, e1_i = -std::atan2(y, x) + ein_i;
  const double ex = std::exp(x), c = ex * std::cos(y), s = ex * std::sin(y);
  return {c * e1_r - s * e1_i, c * e1_i + s * e1_r};
}

// The Gauss-Laguerre rule sum w_i / (z + t_i), the n-th approximant of the
// continued fraction of exp(z) E1(z).
template <std::size_t n>
cdouble laguerre_rule(const std::array<tof_expint_table::Node, n>& rule, double x, double y) {
  const double y2 = y * y;
  double re = 0.0, im = 0.0;
  for (const tof_expint_table::Node& node : rule) {
    const double a = x + node.t;
    const double q = node.w / (a * a + y2);
    re += a * q;
    im += q;
  }
  return {re, -y * im};
}

// The Taylor polynomial of a sector in h = z - z0, its even and odd powers
// summed apart in h^2, so that the two chains of products run side by side.
cdouble sector_taylor(const tof_expint_table::Sector& sector, double x, double y) {
  const tof_expint_table::Coefficient* c = tof_expint_table::Coefficients + sector.first;
  const double hx = x - sector.x0, hy = y - sector.y0;
  const double qx = hx * hx - hy * hy, qy = 2.0 * hx * hy;
  const int top = sector.terms - 1;
  const int top_even = top - top % 2, top_odd = top - 1 + top % 2;
  double er = c[top_even].re, ei = c[top_even].im;
  double orr = c[top_odd].re, oi = c[top_odd].im;
  for (int k = top_even - 2; k >= 0; k -= 2) {
    const double t = er * qx - ei * qy + c[k].re;
    ei = er * qy + ei * qx + c[k].im;
    er = t;
  }
  for (int k = top_odd - 2; k >= 1; k -= 2) {
    const double t = orr * qx - oi * qy + c[k].re;
    oi = orr * qy + oi * qx + c[k].im;
    orr = t;
  }
  return {er + orr * hx - oi * hy, ei + orr * hy + oi * hx};
}

cdouble e1_upper_half(double x, double y) {
  const double r2 = x * x + y * y;
  if (r2 < 4.0) return e1_series(x, y, r2);
  if (r2 < 2048.0) {
    // ring k: 2^(k+2) <= |z|^2 < 2^(k+3), from the exponent of |z|^2
    const int ring = static_cast<int>(std::bit_cast<std::uint64_t>(r2) >> 52) - 1025;
    const int sector = std::min(static_cast<int>((1.0 - x / (std::abs(x) + y)) * 8.0), 15);
    const tof_expint_table::Sector& s = tof_expint_table::Sectors[ring][sector];
    if (s.terms == -8) return laguerre_rule(tof_expint_table::Laguerre_8, x, y);
    if (s.terms == -12) return laguerre_rule(tof_expint_table::Laguerre_12, x, y);
    return sector_taylor(s, x, y);
  }
  // beyond, exp(z) E1(z) = 1/z to 1e-100; 1/z keeps a huge or non-finite z from overflowing the rule's squares
  if (r2 <= 1.0e200) return laguerre_rule(tof_expint_table::Laguerre_8, x, y);
  return 1.0 / cdouble(x, y);
}

// exp(u) erfc(y) and exp(u) erfc'(y) of one decay of a convoluted shape at
// x from its peak, with u - y^2 = q = -x^2 / (2 sigma^2) the Gaussian's
// exponent at x, the same for every decay: the products are formed in that
// one exponent, with no overflow of exp(u) against an erfc that underflows
// (for y < 0, where erfc(y) = 2 - erfc(|y|), u < 0 for any positive rate).
// From y = 27 on erfc(y) is taken by its asymptotic series.
constexpr double asymptotic_switch = 27.0;

double decay_term(double u, double y, double q) {
  if (y >= asymptotic_switch) {
    const double Z = 2.0 * y * y;
    return std::exp(q) / (sqrt_pi * y) * (1.0 - 1.0 / Z + 3.0 / (Z * Z) - 15.0 / (Z * Z * Z));
  }
  const double t = 1.0 / (1.0 + 0.5 * std::abs(y));
  const double v = t * std::exp(q + erfc_poly(t));  // exp(u) erfc(|y|)
  return y >= 0.0 ? v : 2.0 * std::exp(u) - v;
}

// exp(u) erfc'(y) = -2/sqrt(pi) exp(q), the same for every decay.
double decay_slope(double q) { return -erfc_slope * std::exp(q); }

// The Gaussian-convoluted pair of exponentials and its pieces.
struct jorgensen_terms {
  double u, v, h, m, y, z, N, q, T1, T2, value;

  jorgensen_terms(double x, double alpha, double beta, double sigma2) {
    u = 0.5 * alpha * (alpha * sigma2 + 2.0 * x);
    v = 0.5 * beta * (beta * sigma2 - 2.0 * x);
    h = std::sqrt(2.0 * sigma2);
    m = 1.0 / h;
    y = (alpha * sigma2 + x) * m;
    z = (beta * sigma2 - x) * m;
    N = 0.5 * alpha * beta / (alpha + beta);
    const double xm = x * m;
    q = -xm * xm;
    T1 = decay_term(u, y, q);
    T2 = decay_term(v, z, q);
    value = N * (T1 + T2);
  }
  // exp(u) erfc'(y) and exp(v) erfc'(z), equal
  double F() const { return decay_slope(q); }
};

// Derivatives of the Gaussian-convoluted pair with respect to x, alpha, beta and sigma^2.
struct gauss_derivatives {
  double dx = 0, dalpha = 0, dbeta = 0, dsigma2 = 0;
};

gauss_derivatives jorgensen_derivatives(const jorgensen_terms& j, double x, double alpha, double beta,
                                        double sigma2) {
  const double F1 = j.F(), F2 = F1, m3 = j.m * j.m * j.m;
  gauss_derivatives g;
  g.dx = j.N * (alpha * j.T1 - beta * j.T2);
  g.dalpha = j.N * (2.0 * j.value / (alpha * alpha) + j.h * (j.y * j.T1 + 0.5 * F1));
  g.dbeta = j.N * (2.0 * j.value / (beta * beta) + j.h * (j.z * j.T2 + 0.5 * F2));
  g.dsigma2 = 0.5 * j.N *
              (alpha * alpha * j.T1 + beta * beta * j.T2 + F1 * 2.0 * m3 * (alpha * sigma2 - x) +
               F2 * 2.0 * m3 * (beta * sigma2 + x));
  return g;
}

// The four decays of the moderator shape: rates, weights and their derivatives.
struct moderator_weights {
  std::array<double, 4> r{}, w{}, dw_alpha{}, dw_beta{}, dw_R{};
  double R = 0.0, dR_kappa = 0.0;

  moderator_weights(double alpha, double beta, double kappa, double lambda) {
    R = std::exp(-energy_constant / (kappa * lambda * lambda));
    dR_kappa = R * energy_constant / (kappa * kappa * lambda * lambda);
    r = {alpha * (1.0 - delta), alpha * (1.0 + delta), alpha, beta};
    const double q1 = r[0] - beta, q2 = r[1] - beta, q3 = alpha - beta;
    const double d2 = delta * delta;
    w = {1.0 - R * r[0] / q1, 1.0 - R * r[1] / q2, -2.0 * (1.0 - R * alpha / q3),
         2.0 * R * alpha * alpha * beta * d2 / (q1 * q3 * q2)};
    const double a3 = alpha * alpha * alpha;
    const double dw4 = -2.0 * R * alpha * beta * d2 * (a3 - 3.0 * alpha * beta * beta - a3 * d2 + 2.0 * beta * beta * beta) /
                       (q1 * q1 * q3 * q3 * q2 * q2);
    dw_alpha = {R * beta * (1.0 - delta) / (q1 * q1), R * beta * (1.0 + delta) / (q2 * q2),
                -2.0 * R * beta / (q3 * q3), dw4};
    dw_beta = {-R * r[0] / (q1 * q1), -R * r[1] / (q2 * q2), 2.0 * R * alpha / (q3 * q3), -(alpha / beta) * dw4};
    dw_R = {-r[0] / q1, -r[1] / q2, 2.0 * alpha / q3, 2.0 * alpha * alpha * beta * d2 / (q1 * q3 * q2)};
  }
};

// exp(u) erfc(y) of one decay, by the asymptotic series of erfc from y = 27 on.
// Derivatives of a moderator sum (Gaussian S or Lorentzian L) in x, alpha, beta, gamma, kappa.
struct moderator_derivatives {
  double dx = 0, dalpha = 0, dbeta = 0, dgamma = 0, dkappa = 0;
};

void store(TOF_Derivatives_Type& d, double dx, double dalpha, double dbeta, double dgamma) {
  d.dt = static_cast<float>(dx);
  d.alpha = static_cast<float>(dalpha);
  d.beta = static_cast<float>(dbeta);
  d.gamma = static_cast<float>(dgamma);
}

}  // namespace

double derfcc(double x) { return erfc_fit(x); }
float erfcc(float x) { return erfc_fit(x); }
double derfccp(double x) { return erfc_derivative(x); }
float erfccp(float x) { return erfc_derivative(x); }

std::complex<double> expi_e1(std::complex<double> z) {
  if (z == 0.0) return {1.0e300, 0.0};
  if (z.imag() < 0.0) return std::conj(e1_upper_half(z.real(), -z.imag()));
  return e1_upper_half(z.real(), z.imag() + 0.0);  // -0 as +0: the value from above
}

void tof_jorgensen(float x, float alpha, float beta, float sigma2, float& value, TOF_Derivatives_Type* deriv) {
  const jorgensen_terms j(x, alpha, beta, sigma2);
  value = static_cast<float>(j.value);
  if (!deriv) return;
  if (!(value > gauss_threshold)) {
    store(*deriv, 0.0, 0.0, 0.0, 0.0);
    deriv->sigma2 = 0.0f;
    return;
  }
  const gauss_derivatives g = jorgensen_derivatives(j, x, alpha, beta, sigma2);
  deriv->dt = static_cast<float>(g.dx);
  deriv->alpha = static_cast<float>(g.dalpha);
  deriv->beta = static_cast<float>(g.dbeta);
  deriv->sigma2 = static_cast<float>(g.dsigma2);
  deriv->gamma = static_cast<float>(2.0 * deriv->sigma2 * std::sqrt(c_G * sigma2));
}

void tof_jorgensen_vondreele(float x, float alpha, float beta, float gamma, float eta, float& value,
                             TOF_Derivatives_Type* deriv) {
  const double g2 = static_cast<double>(gamma) * gamma;
  const double sigma2 = c_G * g2;
  const jorgensen_terms j(x, alpha, beta, sigma2);
  const double G = j.value;
  double L = 0.0, Lp = 0.0, Lq = 0.0;
  cdouble Ep, Eq;
  if (tof_lorentz_on) {
    Ep = expi_e1(cdouble(alpha * static_cast<double>(x), 0.5 * alpha * static_cast<double>(gamma)));
    Eq = expi_e1(cdouble(-beta * static_cast<double>(x), 0.5 * beta * static_cast<double>(gamma)));
    Lp = -two_over_pi * Ep.imag();
    Lq = -two_over_pi * Eq.imag();
    L = j.N * (Lp + Lq);
    value = static_cast<float>((1.0 - eta) * G + eta * L);
  } else {
    value = static_cast<float>(G);
  }
  if (!deriv) return;
  gauss_derivatives dG;
  double dG_gamma = 0.0;
  if (static_cast<float>(G) > gauss_threshold) {
    dG = jorgensen_derivatives(j, x, alpha, beta, sigma2);
    dG_gamma = 2.0 * c_G * gamma * dG.dsigma2;
  }
  if (tof_lorentz_on) {
    const double Rp = -two_over_pi * Ep.real(), Rq = -two_over_pi * Eq.real();
    const double dL_x = j.N * (alpha * Lp - beta * Lq);
    const double dL_alpha = j.N * (2.0 * L / (alpha * static_cast<double>(alpha)) + x * Lp + 0.5 * gamma * Rp);
    const double dL_beta = j.N * (2.0 * L / (beta * static_cast<double>(beta)) - x * Lq + 0.5 * gamma * Rq);
    const double dL_gamma = 0.5 * j.N * (alpha * Rp + beta * Rq);
    const double ge = 1.0 - eta;
    store(*deriv, ge * dG.dx + eta * dL_x, ge * dG.dalpha + eta * dL_alpha, ge * dG.dbeta + eta * dL_beta,
          ge * dG_gamma + eta * dL_gamma);
    deriv->eta = static_cast<float>(L - G);
  } else {
    store(*deriv, dG.dx, dG.dalpha, dG.dbeta, dG_gamma);
    deriv->eta = 0.0f;
  }
  deriv->sigma2 = static_cast<float>(deriv->gamma / (two_c_G * gamma));
}

void tof_moderator_profile(float x, float d, float alpha, float beta, float gamma, float eta, float kappa, float f,
                           float& value, TOF_Derivatives_Type* deriv) {
  const double xd = x, gd = gamma;
  const double sigma2 = c_G * gd * gd;
  const double h = std::sqrt(2.0 * sigma2), m = 1.0 / h;
  const moderator_weights mw(alpha, beta, kappa, static_cast<double>(d) * f);
  const double K = 0.25 * alpha * (1.0 - delta * delta) / delta / delta;
  std::array<double, 4> y{}, u{}, T{};
  const double xm = xd * m, q = -xm * xm;
  double S = 0.0;
  for (int k = 0; k < 4; ++k) {
    y[k] = (mw.r[k] * sigma2 - xd) * m;
    u[k] = 0.5 * mw.r[k] * (mw.r[k] * sigma2 - 2.0 * xd);
    T[k] = decay_term(u[k], y[k], q);
    S += mw.w[k] * T[k];
  }
  const cdouble p3(-alpha * xd, 0.5 * alpha * gd);
  const std::array<cdouble, 4> p = {(1.0 - delta) * p3, (1.0 + delta) * p3, p3,
                                    cdouble(-beta * xd, 0.5 * beta * gd)};
  std::array<cdouble, 4> Phi{};
  std::array<double, 4> Lr{};
  double L = 0.0;
  if (tof_lorentz_on) {
    for (int k = 0; k < 4; ++k) {
      Phi[k] = expi_e1(p[k]);
      Lr[k] = -two_over_pi * Phi[k].imag();
      L += mw.w[k] * Lr[k];
    }
    value = static_cast<float>(K * ((1.0 - eta) * S + eta * L));
  } else {
    value = static_cast<float>(K * S);
  }
  if (!deriv) return;

  moderator_derivatives dS;
  if (static_cast<float>(S) > moderator_threshold) {
    const double G = decay_slope(q);  // exp(u_k) erfc'(y_k), the same for each decay
    const double scale[4] = {1.0 - delta, 1.0 + delta, 1.0, 0.0};
    const double m3 = m * m * m;
    for (int k = 0; k < 4; ++k) {
      const double rk = mw.r[k], wk = mw.w[k];
      dS.dx += -wk * rk * T[k] - m * wk * G;
      dS.dalpha += mw.dw_alpha[k] * T[k] + h * wk * scale[k] * (y[k] * T[k] + 0.5 * G);
      dS.dbeta += mw.dw_beta[k] * T[k] + (k == 3 ? h * wk * (y[k] * T[k] + 0.5 * G) : 0.0);
      dS.dgamma += c_G * gd * wk * rk * rk * T[k] + two_c_G * gd * m3 * wk * (rk * sigma2 + xd) * G;
      dS.dkappa += mw.dR_kappa * mw.dw_R[k] * T[k];
    }
  }
  const double omega_over_alpha = static_cast<double>(value) / alpha;
  if (!tof_lorentz_on) {
    store(*deriv, K * dS.dx, omega_over_alpha + K * dS.dalpha, K * dS.dbeta, K * dS.dgamma);
    deriv->kappa = static_cast<float>(K * dS.dkappa);
    deriv->eta = 0.0f;
    deriv->sigma2 = static_cast<float>(deriv->gamma / (two_c_G * gamma));
    return;
  }
  moderator_derivatives dL;
  const cdouble A = static_cast<double>(alpha) / p3;
  double sum_w = 0.0, sum_wr_rephi = 0.0;
  const double scale[4] = {1.0 - delta, 1.0 + delta, 1.0, 0.0};
  for (int k = 0; k < 4; ++k) {
    const double rk = mw.r[k], wk = mw.w[k];
    const double slope = -xd * Lr[k] - gd * one_over_pi * Phi[k].real();
    sum_w += wk;
    sum_wr_rephi += wk * rk * Phi[k].real();
    dL.dx += -wk * rk * Lr[k];
    dL.dalpha += mw.dw_alpha[k] * Lr[k] + wk * scale[k] * slope;
    dL.dbeta += mw.dw_beta[k] * Lr[k] + (k == 3 ? wk * slope : 0.0);
    dL.dkappa += mw.dR_kappa * mw.dw_R[k] * Lr[k];
  }
  dL.dx -= two_over_pi * A.imag() * sum_w;
  dL.dgamma = one_over_pi * (A.real() * sum_w - sum_wr_rephi);
  const double ge = 1.0 - eta;
  store(*deriv, K * (ge * dS.dx + eta * dL.dx), omega_over_alpha + K * (ge * dS.dalpha + eta * dL.dalpha),
        K * (ge * dS.dbeta + eta * dL.dbeta), K * (ge * dS.dgamma + eta * dL.dgamma));
  deriv->kappa = static_cast<float>(K * (ge * dS.dkappa + eta * dL.dkappa));
  deriv->eta = static_cast<float>(K * (L - S));
  deriv->sigma2 = static_cast<float>(deriv->gamma / (two_c_G * gamma));
}

}  // namespace tof_profiles
