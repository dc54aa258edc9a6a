// Deviates with shape parameters, each by a rejection method: gamma,
// chi-square, beta, Student t and generalised inverse Gaussian.
#include "latx_random_deviates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace latx_random_deviates {

namespace {

// Draws random deviates by turning uniform draws into candidates and looping until one passes an
// acceptance test. A set-up step derives constants from the shape parameters and keeps them in
// file-level structs, one per method, so a call with first = false reuses the last set-up. Callers
// must therefore pass first = true whenever a shape changes, and since the gamma and chi-square
// routines share the gamma structs, alternating between them needs it too. Student t takes no such
// flag and compares its degrees of freedom with the kept ones. Parameters that are refused set the
// error state and leave x as it was.
constexpr float tiny = std::numeric_limits<float>::min();

// Kept set-up values of each method.
struct {
  float b = 0, c = 0;
} gamma_large_kept;

struct {
  float a = 0, p = 0, c = 0, uf = 0, vr = 0, d = 0;
} gamma_small_kept;

struct {
  bool swap = false;
  float d = 0, f = 0, t = 0, h = 0, c = 0;
} beta_kept;

struct {
  int m = 0;
  float s = 0, c = 0, a = 0, f = 0, b = 0;
} student_kept;

struct {
  float d = 0, c = 0, r = 0, g = 0;
} gig_kept;

// -ln u for a uniform u > 0.
float exponential_draw() {
  float u;
  do u = random_uniform();
  while (u <= 0.0f);
  return -std::log(u);
}

// Best's rejection method for shapes above 1.
float gamma_large_draw(float s, bool first) {
  auto& k = gamma_large_kept;
  if (first) {
    k.b = s - 1.0f;
    k.c = std::sqrt(3.0f * s - 0.75f);
  }
  for (;;) {
    const float u = random_uniform();
    const float w = u - u * u;
    // A u of 0 or 1 makes w zero, which would divide by zero in y.
    if (w <= 0.0f) continue;
    const float y = (u - 0.5f) * k.c / std::sqrt(w);
    const float x = k.b + y;
    if (x <= 0.0f) continue;
    const float v = random_uniform();
    const float z = 64.0f * v * v * w * w * w;
    // Passing this test implies passing the logarithmic one below, because ln(x / b) >= y / x, so
    // it only saves time. A z of zero has to leave here, before its logarithm is taken.
    if (z <= 0.0f || x - 2.0f * y * y > x * z) return x;
    if (std::log(z) < 2.0f * (k.b * std::log(x / k.b) - y)) return x;
  }
}

// Set-up of the method for shapes below 1; false (error state set) when s is too small.
bool gamma_small_setup(float s) {
  auto& k = gamma_small_kept;
  k.a = 1.0f - s;
  k.p = k.a / (k.a + s * std::exp(-k.a));
  if (s < tiny) {
    set_err_random("Shape Parameter Value Too Small");
    return false;
  }
  k.c = 1.0f / s;
  // At r = uf the power-law branch gives x = tiny, so gamma_small_draw returns 0 at or below it
  // rather than a denormal.
  k.uf = k.p * std::pow(tiny / k.a, s);
  // In float this rounds to 1, so the test in the draw drops only an r of 1, for which the tail
  // branch would take the logarithm of zero.
  k.vr = 1.0f - tiny;
  k.d = k.a * std::log(k.a);
  return true;
}

// Rejection method for shapes below 1, from the kept set-up values.
float gamma_small_draw() {
  const auto& k = gamma_small_kept;
  for (;;) {
    float r = random_uniform();
    if (r >= k.vr) continue;
    float x, w;
    if (r > k.p) {
      // Above p the candidate comes from an exponential tail starting at a, otherwise from a power
      // law between 0 and a. With s = 0.5, a is 0.5, p about 0.622 and c is 2, so r = p / 2 gives
      // x = 0.5 * 0.25 = 0.125.
      x = k.a - std::log((1.0f - r) / (1.0f - k.p));
      w = k.a * std::log(x) - k.d;
    } else if (r > k.uf) {
      x = k.a * std::pow(r / k.p, k.c);
      w = x;
    } else {
      return 0.0f;
    }
    r = random_uniform();
    // The candidate stands when r < exp(-w). That is certain if 1 - r > w and impossible if r * (w
    // + 1) >= 1, so the logarithm is needed only in between.
    if (1.0f - r <= w && r > 0.0f) {
      if (r * (w + 1.0f) >= 1.0f) continue;
      if (-std::log(r) <= w) continue;
    }
    return x;
  }
}

void beta_setup(float aa, float bb) {
  auto& k = beta_kept;
  constexpr float largest = std::numeric_limits<float>::max();
  // The draw works with the larger shape first. Shapes (2, 5) are set up as (5, 2), giving d = 2.5
  // and f = 7, and random_beta mirrors the result back.
  k.swap = aa < bb;
  const float a = std::max(aa, bb);
  const float b = std::min(aa, bb);
  k.d = a / b;
  k.f = a + b;
  if (b > 1.0f) {
    k.h = std::sqrt((2.0f * a * b - k.f) / (k.f - 2.0f));
    k.t = 1.0f;
  } else {
    k.h = b;
    // For r1 at or above t, y in beta_draw would pass the largest float, so that branch returns 1
    // instead of evaluating it.
    k.t = 1.0f / (1.0f + std::pow(a / (largest * b), b));
  }
  k.c = a + k.h;
}

// Log-logistic rejection on the kept shapes; the result before any swap.
float beta_draw() {
  const auto& k = beta_kept;
  for (;;) {
    const float r1 = random_uniform();
    const float r2 = random_uniform();
    const float s = r1 * r1 * r2;
    if (r1 < tiny || s <= 0.0f) continue;
    if (r1 >= k.t) {
      if (4.0f * s > std::pow(1.0f + 1.0f / k.d, k.f)) continue;
      return 1.0f;
    }
    const float x = std::log(r1 / (1.0f - r1)) / k.h;
    const float y = k.d * std::exp(x);
    const float z = k.c * x + k.f * std::log((1.0f + k.d) / (1.0f + y)) - 1.3862944f;
    // Since ln s <= s - 1, a candidate with s - 1 <= z is accepted without a logarithm; s - s * z
    // > 1 likewise proves rejection before ln s is taken.
    if (s - 1.0f > z && (s - s * z > 1.0f || std::log(s) > z)) continue;
    return y / (1.0f + y);
  }
}

void student_setup(int m) {
  auto& k = student_kept;
  k.s = static_cast<float>(m);
  k.c = -(k.s + 1.0f) / 4.0f;
  k.a = 4.0f / std::pow(1.0f + 1.0f / k.s, k.c);
  k.f = 16.0f / k.a;
  // This is the largest value of |x| * (1 + x^2 / m)^c, reached at x^2 = 2m / (m - 1). One degree
  // of freedom has no such point and would divide by zero; its bound is 1.
  k.b = m > 1 ? std::sqrt(2.0f * k.s / (k.s - 1.0f)) * std::pow((k.s + 1.0f) / (k.s - 1.0f), k.c)
              : 1.0f;
  k.m = m;
}

// Set-up of the generalised inverse Gaussian; false (error state set) on failure.
bool gig_setup(float h, float b) {
  auto& k = gig_kept;
  if (h > 4.6116857e18f * b) {
    set_err_random("The Ratio H:B Is Too Small");
    return false;
  }
  const float e = h + 1.0f;
  const float ym = (std::sqrt(e * e + b * b) - e) / b;
  if (ym < tiny) {
    set_err_random("The Value Of B Is Too Small");
    return false;
  }
  k.d = (h - 1.0f) / 2.0f;
  k.c = -b / 4.0f;
  const float xm = (std::sqrt(b * b + (h - 1.0f) * (h - 1.0f)) + (h - 1.0f)) / b;
  // Largest value of y times the square root of the density relative to its peak at xm, reached at
  // y = 1 / ym. It scales v in the draw so that y = v * r / u covers the whole acceptance region.
  k.r = std::pow(xm * ym, -h / 2.0f) * std::sqrt(xm / ym) *
        std::exp((b / 4.0f) * (xm + 1.0f / xm - ym - 1.0f / ym));
  if (k.r < tiny) {
    set_err_random("The Value Of H Is Too Large");
    return false;
  }
  // Shifts the logarithmic bound so that it is 0 at the mode xm, which lets the draw compare it
  // directly with ln u.
  k.g = -k.d * std::log(xm) - k.c * (xm + 1.0f / xm);
  return true;
}

}  // namespace

void random_gamma_large(float s, bool first, float& x) {
  init_err_random();
  if (s <= 1.0f) {
    set_err_random("Impermissible Shape Parameter Value");
    return;
  }
  x = gamma_large_draw(s, first);
}

void random_gamma_small(float s, bool first, float& x) {
  init_err_random();
  if (s <= 0.0f || s >= 1.0f) {
    set_err_random("Shape Parameter Value Outside Permitted Range");
    return;
  }
  if (first && !gamma_small_setup(s)) return;
  x = gamma_small_draw();
}

void random_gamma(float s, bool first, float& x) {
  init_err_random();
  if (s <= 0.0f) {
    set_err_random("Shape Parameter Value Must Be Positive");
    return;
  }
  if (s > 1.0f) {
    x = gamma_large_draw(s, first);
  } else if (s < 1.0f) {
    if (first && !gamma_small_setup(s)) return;
    x = gamma_small_draw();
  } else {
    x = exponential_draw();
  }
}

void random_chi_square(int ndf, bool first, float& x) {
  float g;
  // Chi-square is twice a gamma deviate of shape ndf / 2: ndf = 1 takes the small-shape method, 2
  // the exponential and 3 the large-shape method. On an error g is never set, hence the check
  // before it is read.
  random_gamma(0.5f * static_cast<float>(ndf), first, g);
  if (!err_random) x = 2.0f * g;
}

void random_beta(float aa, float bb, bool first, float& x) {
  init_err_random();
  if (aa <= 0.0f || bb <= 0.0f) {
    set_err_random("Impermissible Shape Parameter Value(s)");
    return;
  }
  if (first) beta_setup(aa, bb);
  const float result = beta_draw();
  x = beta_kept.swap ? 1.0f - result : result;
}

void random_Student_t(int m, float& x) {
  init_err_random();
  if (m <= 0) {
    set_err_random("Impermissible Degrees Of Freedom");
    return;
  }
  if (m != student_kept.m) student_setup(m);
  const auto& k = student_kept;
  for (;;) {
    float u;
    do u = random_uniform();
    while (u <= 0.0f);
    const float v = random_uniform();
    // x serves as the working variable, so the caller's value is overwritten by each rejected
    // candidate as well.
    x = (2.0f * v - 1.0f) * k.b / u;
    const float x2 = x * x;
    if (x2 <= 5.0f - k.a * u) return;
    // The quick rejection bound holds from 3 degrees of freedom on; below that
    // it would cut off the tails, so only the exact test decides.
    if (k.m >= 3 && (3.0f + x2) * u > k.f) continue;
    if (u <= std::pow(1.0f + x2 / k.s, k.c)) return;
  }
}

void random_gen_inv_gauss(float h, float b, bool first, float& x) {
  init_err_random();
  if (h < 0.0f || b <= 0.0f) {
    set_err_random("Impermissible Distribution Parameter Values");
    return;
  }
  if (first && !gig_setup(h, b)) return;
  const auto& k = gig_kept;
  for (;;) {
    float u;
    do u = random_uniform();
    while (u <= 0.0f);
    const float v = random_uniform();
    const float y = v * k.r / u;
    if (y <= 0.0f) continue;
    if (std::log(u) < k.c * (y + 1.0f / y) + k.g + k.d * std::log(y)) {
      x = y;
      return;
    }
  }
}

}  // namespace latx_random_deviates
