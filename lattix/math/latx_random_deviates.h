// Pseudo-random deviates of continuous and discrete distributions, drawn from
// one process-wide uniform generator: normal, exponential, Cauchy, Weibull,
// gamma, chi-square, beta, Student t, generalised inverse Gaussian, Poisson,
// binomial and negative binomial counts, multivariate normal vectors, von Mises
// angles and random permutations. Reals are single precision.
//
// Module state: routines that check their parameters clear err_random and
// err_random_mess on entry, set them on a bad parameter and return without a
// meaningful deviate; callers test err_random afterwards.
// Set-up flags: a routine taking `first` computes its set-up values from its
// parameters when first is true and keeps them; with first false it reuses the
// values of the last set-up, so its parameters must be those of that call.
// Nothing is guarded: the module is called from one thread at a time.
#ifndef LATX_RANDOM_DEVIATES_H
#define LATX_RANDOM_DEVIATES_H

#include "latx_bounded_array.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace latx_random_deviates {

// ---------------------------------------------------------------- module state

inline bool err_random = false;                // last failing routine set it
inline std::string err_random_mess(150, ' ');  // its message, blank-padded to 150

// Clears the error flag and blanks the message.
void init_err_random();
// Raises the error flag with a message, blank-padded or cut to 150 characters.
void set_err_random(std::string_view message);

// -------------------------------------------------------------- uniform source

// Number of integers in a seed of the uniform generator.
inline constexpr int random_seed_count = 2;

// Installs the seed as the generator's state; equal seeds give equal sequences.
void put_random_seeds(const std::array<int, random_seed_count>& seeds);
// One uniform draw u with 0 < u <= 1 (u is never 0 and can be exactly 1).
float random_uniform();

// ------------------------------------------- seeds and elementary deviates

// Prompts on standard output for the seed integers, reads them from in_unit
// (default 5), echoes them to out_unit (default 6) and installs them. Input that
// does not hold the integers leaves the generator as it was.
void read_random_seeds(std::optional<int> in_unit = std::nullopt,
                       std::optional<int> out_unit = std::nullopt);

// Standard normal deviate (ratio of uniforms with quadratic bounds).
void random_normal(float& x);
// Exponential deviate of mean 1.
void random_exponential(float& x);
// Standard Cauchy deviate.
void random_Cauchy(float& x);
// Weibull deviate of shape a and scale 1 (a is not checked).
void random_Weibull(float a, float& x);
// A random order of 1..n in order(1..n); order is reallocated to 1..n when it
// does not cover that range; n <= 0 writes nothing.
void random_permutation(latx::barray1<int>& order, int n);

// ------------------------------------------- deviates with shape parameters

// Gamma deviate of shape s > 0 and scale 1.
void random_gamma(float s, bool first, float& x);
// Gamma deviate of shape s > 1.
void random_gamma_large(float s, bool first, float& x);
// Gamma deviate of shape 0 < s < 1; exactly 0 where the deviate underflows.
void random_gamma_small(float s, bool first, float& x);
// Chi-square deviate of ndf > 0 degrees of freedom.
void random_chi_square(int ndf, bool first, float& x);
// Beta deviate of shapes aa, bb > 0, in [0, 1].
void random_beta(float aa, float bb, bool first, float& x);
// Student t deviate of m > 0 degrees of freedom; the set-up follows m itself.
void random_Student_t(int m, float& x);
// Generalised inverse Gaussian deviate, density proportional to
// x^(h-1) exp(-(b/2)(x + 1/x)), h >= 0, b > 0.
void random_gen_inv_gauss(float h, float b, bool first, float& x);

// -------------------------------------------------------------------- counts

// Poisson count of mean mu (the integer part of mu when mu < 0).
int random_Poisson(float mu);
// Poisson count by the product of uniforms, for small means.
int random_Poisson_product(float mu);
// Poisson count by a normal approximation: mode <= 0 mu + sqrt(mu) g, mode 1
// (sqrt(mu) + g/2)^2 - 0.33, g by random_normal_method (0 for another method);
// at least 0; another mode gives 0.
int random_Poisson_approx(float mu, int method, int mode);
// Normal deviate g by Box-Muller (method 2) or ratio of uniforms (method 3);
// g is unchanged for another method.
void random_normal_method(int method, float& g);
// Binomial count of n trials with probability p, by a search from the mode.
int random_binomial_inverse(int n, float p, bool first);
// Binomial count of n trials with probability pp, by inversion for n p <= 30
// and the triangle-parallelogram-exponential method above.
int random_binomial_btpe(int n, float pp, bool first);
// Negative binomial count of power sk > 0 and probability 0 < p < 1.
int random_negative_binomial(float sk, float p);
// Probability of r successes in n trials with probability p.
float binomial_probability(int n, float p, int r);
// ln |Gamma(x)| in double precision; 0 at the poles x = 0, -1, -2, ...
double log_gamma(double x);

// ------------------------------------------ normal vectors, von Mises angles

// Normal vector x(1..n) of means h(1..n) and covariance d (upper triangle packed
// by columns, n (n + 1)/2 values). With first true the Cholesky factor of d is
// formed into f (lower triangle packed by columns); with first false f is used
// as given. ier = 0 when x was produced, 1 when d is not positive definite (x
// untouched). f and x are reallocated when they are too short. n <= 0 sets the
// error state and changes nothing else.
void random_multinormal(int n, const latx::barray1<float>& h, const latx::barray1<float>& d,
                        latx::barray1<float>& f, bool first, latx::barray1<float>& x, int& ier);
// von Mises angle in [-pi, pi] of concentration 0 <= k < 10.
float random_von_Mises(float k, bool first);
// Integral of exp(dk cos t) from a to b by six-point Gauss-Legendre quadrature.
float von_Mises_integral(float a, float b, double dk);

}  // namespace latx_random_deviates

#endif
