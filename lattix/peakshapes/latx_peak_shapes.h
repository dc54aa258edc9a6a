// Normalised peak shapes of one variable, the offset x of a point from the
// peak centre in the unit of the widths (degrees 2theta, microseconds ...):
// Gaussian, Lorentzian, pseudo-Voigt, Thompson-Cox-Hastings pseudo-Voigt,
// split pseudo-Voigt, hat, exponential, back-to-back exponential and
// Ikeda-Carpenter. Each shape has a value function and a derivative function;
// the latter gives the value and, when der is not empty (1 + the number of
// parameters entries), der[0] = df/dx and der[k] = df/dpar[k - 1].
//
// Parameters, in par: Gaussian, Lorentzian and hat H (full width at half
// maximum, or the hat's width); pseudo-Voigt H, eta; TCH H_G, H_L; split
// pseudo-Voigt H1, H2, eta1, eta2 (left and right of the centre); exponential
// alpha; back-to-back alpha, beta; Ikeda-Carpenter alpha, beta, R. Widths and
// decay constants are positive; nothing is checked. Single precision; no state.
#ifndef LATX_PEAK_SHAPES_H
#define LATX_PEAK_SHAPES_H

#include <span>

namespace latx_peak_shapes {

float Gaussian_Value(float x, std::span<const float> par);
void Gaussian_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});
float Lorentzian_Value(float x, std::span<const float> par);
void Lorentzian_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});
// (1 - eta) G(x; H) + eta L(x; H).
float Pseudo_Voigt_Value(float x, std::span<const float> par);
void Pseudo_Voigt_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});
// The pseudo-Voigt with H and eta from the Gaussian and Lorentzian widths (Thompson, Cox and Hastings).
float Tch_Pseudo_Voigt_Value(float x, std::span<const float> par);
void Tch_Pseudo_Voigt_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});
// Two pseudo-Voigt halves of their own widths and mixings, of unit area together.
float Split_Pseudo_Voigt_Value(float x, std::span<const float> par);
void Split_Pseudo_Voigt_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});
// 1/H on the closed window -H/2 <= x <= H/2.
float Hat_Value(float x, std::span<const float> par);
void Hat_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});
// alpha exp(-alpha x) for x >= 0.
float Exponential_Value(float x, std::span<const float> par);
void Exponential_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});
// N exp(alpha x) for x < 0, N exp(-beta x) for x >= 0, N = alpha beta / (2 (alpha + beta)).
float Back_To_Back_Exp_Value(float x, std::span<const float> par);
void Back_To_Back_Exp_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});
// The moderator pulse of Ikeda and Carpenter, 0 for x < 0.
float Ikeda_Carpenter_Value(float x, std::span<const float> par);
void Ikeda_Carpenter_Der(float x, std::span<const float> par, float& value, std::span<float> der = {});

}  // namespace latx_peak_shapes

#endif
