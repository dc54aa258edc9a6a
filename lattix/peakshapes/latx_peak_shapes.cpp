// The peak shapes and their exact partial derivatives.
#include "latx_peak_shapes.h"

#include <algorithm>
#include <cmath>

namespace latx_peak_shapes {

namespace {

// Evaluates each peak shape at one offset x, together with its derivatives in x and in each shape
// parameter. The Gaussian and Lorentzian helpers feed the pseudo-Voigt helper, and the
// Thompson-Cox-Hastings shape feeds that in turn after turning its two widths into one width and a
// mixing. The split, exponential, back-to-back and Ikeda-Carpenter shapes are worked out in their
// own functions by the chain and quotient rules. Results go straight to the caller's value and
// span, so calls share no state and need no order.
constexpr float gauss_norm = 0.93943727f;  // 2 sqrt(ln 2 / pi)
constexpr float gauss_exp = 2.7725887f;    // 4 ln 2
constexpr float lorentz_norm = 0.63661975f;  // 2 / pi
// Twice the area of a Gaussian of unit height and unit width. Adding eta times the next constant
// moves it linearly to pi, twice the area of the matching Lorentzian, at eta = 1.
constexpr float split_gauss_area = 2.128934f;    // 2 sqrt(pi / (4 ln 2))
constexpr float split_lorentz_area = 1.0126586f;  // pi - 2.128934

// A Gaussian or Lorentzian of width h: value and derivatives with respect to x and h.
struct Profile {
  float f = 0.0f;
  float dx = 0.0f;
  float dh = 0.0f;
};

Profile gaussian(float x, float h) {
  const float c = gauss_exp / (h * h);
  Profile p;
  p.f = gauss_norm / h * std::exp(-c * x * x);
  p.dx = -2.0f * c * x * p.f;
  // The width acts twice: through the 1 / h prefactor, which gives the -1, and through c, which
  // gives the x * x term. At the centre only the -f / h part is left.
  p.dh = (2.0f * c * x * x - 1.0f) * p.f / h;
  return p;
}

Profile lorentzian(float x, float h) {
  const float b = lorentz_norm / h;
  const float k = 4.0f / (h * h);
  Profile p;
  p.f = b / (1.0f + k * x * x);
  // Written through f * f / b, which equals b over the squared denominator, so the denominator
  // need not be formed again.
  p.dx = -2.0f * k * x * p.f * p.f / b;
  p.dh = (2.0f * k * x * x * p.f / b - 1.0f) * p.f / h;
  return p;
}

// The pseudo-Voigt of width h and mixing eta with its derivatives in x, h and eta.
struct Mixed {
  float f = 0.0f;
  float dx = 0.0f;
  float dh = 0.0f;
  float deta = 0.0f;
};

Mixed pseudo_voigt(float x, float h, float eta) {
  const Profile g = gaussian(x, h);
  const Profile l = lorentzian(x, h);
  return {(1.0f - eta) * g.f + eta * l.f, (1.0f - eta) * g.dx + eta * l.dx, (1.0f - eta) * g.dh + eta * l.dh,
          l.f - g.f};
}

// Writes in the order x first, then the parameters, and stops at the end of der. An empty span
// therefore receives nothing, and entries past the list keep their old contents.
void put(std::span<float> der, std::initializer_list<float> values) {
  std::size_t k = 0;
  for (float v : values)
    if (k < der.size()) der[k++] = v;
}

}  // namespace

float Gaussian_Value(float x, std::span<const float> par) { return gaussian(x, par[0]).f; }

void Gaussian_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  const Profile p = gaussian(x, par[0]);
  value = p.f;
  put(der, {p.dx, p.dh});
}

float Lorentzian_Value(float x, std::span<const float> par) { return lorentzian(x, par[0]).f; }

void Lorentzian_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  const Profile p = lorentzian(x, par[0]);
  value = p.f;
  put(der, {p.dx, p.dh});
}

float Pseudo_Voigt_Value(float x, std::span<const float> par) { return pseudo_voigt(x, par[0], par[1]).f; }

void Pseudo_Voigt_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  const Mixed m = pseudo_voigt(x, par[0], par[1]);
  value = m.f;
  put(der, {m.dx, m.dh, m.deta});
}

// Runs the derivative function with its default empty span, so value and derivatives share one
// formula and the early return there skips the derivative work.
float Tch_Pseudo_Voigt_Value(float x, std::span<const float> par) {
  float f = 0.0f;
  Tch_Pseudo_Voigt_Der(x, par, f);
  return f;
}

void Tch_Pseudo_Voigt_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  const float hg = par[0];
  const float hl = par[1];
  const float hg2 = hg * hg, hg3 = hg2 * hg, hg4 = hg3 * hg;
  const float hl2 = hl * hl, hl3 = hl2 * hl, hl4 = hl3 * hl;
  // The fifth root of a quintic in the two widths. The absolute value keeps the base of pow from
  // going negative, which would give NaN for a fractional power. Widths 0.25 and 0.12 give a sum
  // of about 0.003297 and h of about 0.319.
  const float h = std::pow(std::fabs(hg4 * hg + 2.69269f * hg4 * hl + 2.42843f * hg3 * hl2 + 4.47163f * hg2 * hl3 +
                                     0.07842f * hg * hl4 + hl4 * hl),
                           0.2f);
  const float q = hl / h;
  // The cubic is 0 at q = 0 and 1 at q = 1. With h = 0.319 and hl = 0.12, q is about 0.376 and eta
  // about 0.452.
  const float eta = std::max(1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q, 1.0e-6f);
  const Mixed m = pseudo_voigt(x, h, eta);
  value = m.f;
  if (der.empty()) return;
  // Since h is the fifth root of the sum, its derivative is 0.2 / h^4 times that of the sum. The
  // decimal factors below are the quintic's coefficients times their powers, such as 4 * 2.69269 =
  // 10.77076, and must change with them.
  const float h4 = h * h * h * h;
  const float dh_dhg =
      0.2f / h4 * (5.0f * hg4 + 10.77076f * hg3 * hl + 7.2852902f * hg2 * hl2 + 8.94326f * hg * hl3 + 0.07842f * hl4);
  const float dh_dhl =
      0.2f / h4 * (2.69269f * hg4 + 4.85686f * hg3 * hl + 13.41489f * hg2 * hl2 + 0.31368f * hg * hl3 + 5.0f * hl4);
  const float deta_dq = 1.36603f - 0.95438f * q + 0.33348f * q * q;
  const float dq_dhg = -hl / (h * h) * dh_dhg;
  // hl enters q = hl / h directly and again through h, hence one term more than for hg.
  const float dq_dhl = 1.0f / h - hl / (h * h) * dh_dhl;
  put(der, {m.dx, m.dh * dh_dhg + m.deta * deta_dq * dq_dhg, m.dh * dh_dhl + m.deta * deta_dq * dq_dhl});
}

float Split_Pseudo_Voigt_Value(float x, std::span<const float> par) {
  float f = 0.0f;
  Split_Pseudo_Voigt_Der(x, par, f);
  return f;
}

void Split_Pseudo_Voigt_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  const float h1 = par[0], h2 = par[1], eta1 = par[2], eta2 = par[3];
  // The centre itself counts as right. Both halves have s = 1 there, so the value is continuous
  // across x = 0.
  const bool left = x < 0.0f;
  const float h = left ? h1 : h2;
  const float eta = left ? eta1 : eta2;
  const float u = x * x / (h * h);
  const float g = std::exp(-gauss_exp * u);
  const float l = 1.0f / (1.0f + 4.0f * u);
  const float s = (1.0f - eta) * g + eta * l;
  // Half the area of each unit-height side, summed over both sides. Widths 0.2 and 0.35 with
  // mixings 0.3 and 0.6 give 0.25 * (0.4865 + 0.9578) = 0.361, so the peak height is 1 / 0.361 =
  // 2.77.
  const float a = 0.25f * (h1 * (split_gauss_area + split_lorentz_area * eta1) +
                           h2 * (split_gauss_area + split_lorentz_area * eta2));
  value = s / a;
  if (der.empty()) return;
  // Derivatives of s in x and in the width of its own side, and of A in every parameter.
  const float ds_dx = (1.0f - eta) * g * (-2.0f * gauss_exp * x / (h * h)) + eta * l * l * (-8.0f * x / (h * h));
  const float ds_dh = (1.0f - eta) * g * (2.0f * gauss_exp * u / h) + eta * l * l * (8.0f * u / h);
  const float ds_deta = l - g;
  const float da_dh1 = 0.25f * (split_gauss_area + split_lorentz_area * eta1);
  const float da_dh2 = 0.25f * (split_gauss_area + split_lorentz_area * eta2);
  const float da_deta1 = 0.25f * split_lorentz_area * h1;
  const float da_deta2 = 0.25f * split_lorentz_area * h2;
  // Quotient rule for s / a. Parameters of the side away from x have ds = 0 but still change the
  // value, because the area a depends on both sides.
  const auto d = [&](float ds, float da) { return (ds - value * da) / a; };
  put(der, {ds_dx / a, d(left ? ds_dh : 0.0f, da_dh1), d(left ? 0.0f : ds_dh, da_dh2), d(left ? ds_deta : 0.0f, da_deta1),
            d(left ? 0.0f : ds_deta, da_deta2)});
}

float Hat_Value(float x, std::span<const float> par) {
  const float h = par[0];
  return x >= -0.5f * h && x <= 0.5f * h ? 1.0f / h : 0.0f;
}

void Hat_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  value = Hat_Value(x, par);
  // A nonzero value marks x as inside the window, where only the height 1 / H varies. The jumps at
  // the edges contribute nothing to either derivative.
  put(der, {0.0f, value != 0.0f ? -1.0f / (par[0] * par[0]) : 0.0f});
}

float Exponential_Value(float x, std::span<const float> par) {
  return x < 0.0f ? 0.0f : par[0] * std::exp(-par[0] * x);
}

void Exponential_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  const float alpha = par[0];
  value = Exponential_Value(x, par);
  if (x < 0.0f) return put(der, {0.0f, 0.0f});
  put(der, {-alpha * value, value * (1.0f / alpha - x)});
}

float Back_To_Back_Exp_Value(float x, std::span<const float> par) {
  float f = 0.0f;
  Back_To_Back_Exp_Der(x, par, f);
  return f;
}

void Back_To_Back_Exp_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  const float alpha = par[0], beta = par[1];
  const float sum = alpha + beta;
  const float n = alpha * beta / (2.0f * sum);
  // Quotient rule on n: the alpha * beta terms cancel, leaving the square of the other constant.
  const float dn_da = beta * beta / (2.0f * sum * sum);
  const float dn_db = alpha * alpha / (2.0f * sum * sum);
  if (x < 0.0f) {
    const float e = std::exp(alpha * x);
    value = n * e;
    // On this side beta acts only through n, while alpha also sits in the exponent and adds n * x
    // * e. The roles swap for x >= 0, and the slope jumps from alpha * n to -beta * n at the
    // centre.
    put(der, {alpha * value, dn_da * e + n * x * e, dn_db * e});
  } else {
    const float e = std::exp(-beta * x);
    value = n * e;
    put(der, {-beta * value, dn_da * e, dn_db * e - n * x * e});
  }
}

float Ikeda_Carpenter_Value(float x, std::span<const float> par) {
  float f = 0.0f;
  Ikeda_Carpenter_Der(x, par, f);
  return f;
}

void Ikeda_Carpenter_Der(float x, std::span<const float> par, float& value, std::span<float> der) {
  if (x < 0.0f) {
    value = 0.0f;
    return put(der, {0.0f, 0.0f, 0.0f, 0.0f});
  }
  const float alpha = par[0], beta = par[1], r = par[2];
  const float d = alpha - beta;
  // The exponential series of d * x up to second order. Subtracting m * ea from eb leaves the part
  // of the decay that starts at third order in x, so the term in r also begins at 0.
  const float m = 1.0f + d * x + 0.5f * d * d * x * x;
  const float ea = std::exp(-alpha * x);
  const float eb = std::exp(-beta * x);
  const float e = eb - m * ea;
  const float pre = 0.5f * alpha * alpha * alpha;
  const float p = (1.0f - r) * x * x * ea;
  // For alpha = 3, beta = 1, r = 0.4: d = 2, c = 0.8 / 8 = 0.1 and pre = 13.5.
  const float c = 2.0f * r * beta / (d * d * d);
  const float q = c * e;
  value = pre * (p + q);
  if (der.empty()) return;
  const float dm_dx = d + d * d * x;
  const float dp_dx = (1.0f - r) * (2.0f * x - alpha * x * x) * ea;
  const float dq_dx = c * (-beta * eb - dm_dx * ea + alpha * m * ea);
  const float dp_da = -(1.0f - r) * x * x * x * ea;
  const float dm_da = x + d * x * x;
  // The first term comes from d^-3 in c, the rest from e. For beta the d^-3 term changes sign, and
  // q / beta is added because c is also proportional to beta.
  const float dq_da = -3.0f * q / d + c * (-dm_da * ea + m * x * ea);
  const float dm_db = -x - d * x * x;
  const float dq_db = q / beta + 3.0f * q / d + c * (-x * eb - dm_db * ea);
  const float dq_dr = 2.0f * beta / (d * d * d) * e;
  put(der, {pre * (dp_dx + dq_dx), 1.5f * alpha * alpha * (p + q) + pre * (dp_da + dq_da), pre * dq_db,
            pre * (-x * x * ea + dq_dr)});
}

}  // namespace latx_peak_shapes
