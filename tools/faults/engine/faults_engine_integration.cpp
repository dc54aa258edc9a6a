// Integration of the intensity along a rod (h, k) over an interval of l: one
// 16-point Gauss-Legendre rule whose form factors are computed exactly at
// three nodes and interpolated at the others, and its adaptive refinement by
// halving until the halves agree with the whole.
#include <cmath>

#include "faults_engine.h"
#include "faults_engine_internal.h"

namespace faults_engine {

using detail::say;
using detail::say_format;

// ---------------------------------------------------------------- interpolation

void POLINT(const double* xa, const complex* ya, int n, double x, complex& y, complex& dy, bool& ok) {
  complex c[17], d[17];  // entries 1..n, n <= 16
  int ns = 1;
  double nearest = std::abs(x - xa[0]);
  for (int i = 1; i <= n; ++i) {
    const double gap = std::abs(x - xa[i - 1]);
    if (gap < nearest) {
      ns = i;
      nearest = gap;
    }
    c[i] = ya[i - 1];
    d[i] = ya[i - 1];
  }
  y = ya[ns - 1];
  --ns;
  for (int m = 1; m <= n - 1; ++m) {
    for (int i = 1; i <= n - m; ++i) {
      const double ho = xa[i - 1] - x;
      const double hp = xa[i + m - 1] - x;
      const complex w = c[i + 1] - d[i];
      const double den = ho - hp;
      if (den == 0.0) {
        say(" ERROR: Zero denominator in POLINT.");
        ok = false;
        return;
      }
      const complex q = w / den;
      d[i] = hp * q;
      c[i] = ho * q;
    }
    if (2 * ns < n - m) {
      dy = c[ns + 1];
    } else {
      dy = d[ns];
      --ns;
    }
    y += dy;
  }
}

namespace {

constexpr int max_samples = 16;

// The exact form factors at each sample.
latx::barray1<complex>& sample_factors(int s) {
  static latx::barray1<complex> samples[max_samples]{
      latx::barray1<complex>(max_layer_types), latx::barray1<complex>(max_layer_types),
      latx::barray1<complex>(max_layer_types), latx::barray1<complex>(max_layer_types),
      latx::barray1<complex>(max_layer_types), latx::barray1<complex>(max_layer_types),
      latx::barray1<complex>(max_layer_types), latx::barray1<complex>(max_layer_types),
      latx::barray1<complex>(max_layer_types), latx::barray1<complex>(max_layer_types),
      latx::barray1<complex>(max_layer_types), latx::barray1<complex>(max_layer_types),
      latx::barray1<complex>(max_layer_types), latx::barray1<complex>(max_layer_types),
      latx::barray1<complex>(max_layer_types), latx::barray1<complex>(max_layer_types)};
  return samples[s - 1];
}

}  // namespace

void APPR_F(latx::barray2<complex>& f_nodes, int h, int k, const double* l_samples, const double* l_nodes,
            int n_samples, const int* sample_nodes, bool& ok) {
  const double q_hk = h * h * recip_aa + k * k * recip_bb + h * k * recip_hk;
  for (int s = 1; s <= n_samples; ++s) {
    const double l = l_samples[s - 1];
    LAYER_FORM_FACTORS(sample_factors(s), q_hk + recip_cc * l * l, l);
  }
  complex ya[max_samples];
  for (int m = 1; m <= 16; ++m) {
    int sample = 0;
    for (int s = 1; s <= n_samples; ++s)
      if (sample_nodes[s - 1] == m) sample = s;
    for (int i = 1; i <= n_layer_types; ++i) {
      if (sample != 0) {
        f_nodes(i, m) = sample_factors(sample)(i);
        continue;
      }
      for (int s = 1; s <= n_samples; ++s) ya[s - 1] = sample_factors(s)(i);
      complex y, dy;
      POLINT(l_samples, ya, n_samples, l_nodes[m - 1], y, dy, ok);
      if (!ok) {
        say(" POLINT returned an error to APPR_F.");
        return;
      }
      f_nodes(i, m) = y;
    }
  }
}

// ---------------------------------------------------------------- Gauss-Legendre

namespace {

// The positive abscissae of the 16-point rule, ascending, and their weights.
constexpr double gl_t[8] = {0.0950125098376374401853193, 0.2816035507792589132304605, 0.4580167776572273863424194,
                            0.6178762444026437484466718, 0.7554044083550030338951012, 0.8656312023878317438804679,
                            0.9445750230732325760779884, 0.9894009349916499325961542};
constexpr double gl_w[8] = {0.1894506104550684962853967, 0.1826034150449235888667637, 0.1691565193950025381893121,
                            0.1495959888165767320815017, 0.1246289712555338720524763, 0.0951585116824927848099251,
                            0.0622535239386478928628438, 0.0271524594117540948517806};

void point_line(int h, int k, double l0, double l1) {
  say_format("(A,I4,A,I4,A,F12.5,A,F12.5)", " h = ", h, ", k = ", k, ", l0 = ", l0, ", l1 = ", l1);
}

}  // namespace

double GLQ16(int h, int k, double l0, double l1, bool& ok) {
  static latx::barray2<complex> f_nodes(max_layer_types, 16);
  if (l0 > l1) {
    ok = false;
    say(" GLQ16: Illegal integration interval!");
    point_line(h, k, l0, l1);
    return 0.0;
  }
  ok = true;
  if (l0 == l1) return 0.0;
  const double half = (l1 - l0) * 0.5;
  const double mid = l0 + half;
  double x[16];
  for (int p = 0; p < 8; ++p) {
    x[7 - p] = mid - half * gl_t[p];  // nodes 1..8 ascending
    x[8 + p] = mid + half * gl_t[p];  // nodes 9..16 ascending
  }
  if (std::abs(x[0] - x[15]) >= 1.0e-14 && std::abs(x[0] - x[7]) >= 1.0e-14 && std::abs(x[7] - x[15]) >= 1.0e-14) {
    const double samples[3] = {x[0], x[7], x[15]};
    const int sample_nodes[3] = {1, 8, 16};
    APPR_F(f_nodes, h, k, samples, x, 3, sample_nodes, ok);
    if (!ok) {
      say(" GLQ16: ERROR returned from APPR_F");
      point_line(h, k, l0, l1);
      return 0.0;
    }
  } else {
    const double q = h * h * recip_aa + k * k * recip_bb + h * k * recip_hk + recip_cc * x[0] * x[0];
    detail::layer_form_factors(&f_nodes(1, 1), q, x[0]);
    for (int m = 2; m <= 16; ++m)
      for (int i = 1; i <= n_layer_types; ++i) f_nodes(i, m) = f_nodes(i, 1);
  }
  // Every node is evaluated; a failure at any of them fails the integral.
  double I[16];
  for (int p = 0; p < 8; ++p) {
    for (const int m : {p, 15 - p}) {
      bool node_ok = true;
      I[m] = recursive ? detail::intens(&f_nodes(1, m + 1), h, k, x[m], node_ok)
                       : detail::inten2(&f_nodes(1, m + 1), h, k, x[m], node_ok);
      ok = ok && node_ok;
    }
  }
  double sum = 0.0;
  for (int p = 0; p < 8; ++p) sum += gl_w[p] * (I[7 - p] + I[8 + p]);
  return half * sum;
}

double AGLQ16(int h, int k, double l0, double l1, bool& ok) {
  // Pending right halves: upper end, lower end and integral of each.
  struct pending {
    double hi, lo, integral;
  };
  constexpr int max_pending = 66;
  // Far more halvings than any rod of sharp peaks needs: an integrand that
  // takes more (a layer coordinate or stacking vector so large that the
  // intensity oscillates faster than it can be resolved) is refused.
  constexpr int max_halvings = 2000;
  pending stack[max_pending];
  int depth = 0, halvings = 0;
  double lo = l0, hi = l1, mid = l1;
  double whole = GLQ16(h, k, l0, l1, ok);
  double sum = 0.0;
  if (ok) {
    for (;;) {
      if (++halvings > max_halvings) {
        say_format("(A,I3,A,I3,A,F12.5,A,F12.5,A,I6,A)", " => The intensity at h = ", h, " k = ", k, " from l = ", l0,
                   " to ", l1, " is not resolved within", max_halvings, " halvings:");
        say("    check the z coordinates of the layer atoms and the z components of the stacking vectors");
        ok = false;
        return 0.0;
      }
      mid = (lo + hi) * 0.5;
      const double left = GLQ16(h, k, lo, mid, ok);
      if (!ok) break;
      const double right = GLQ16(h, k, mid, hi, ok);
      if (!ok) break;
      const double both = left + right;
      const bool accepted = !(std::abs(both - whole) > std::max(5.0e-4, 5.0e-4 * std::abs(both)));
      if (!accepted) {
        if (depth == max_pending) {
          // The peak is narrower than the refinement can follow: the best estimate is kept.
          say(" Stack overflow in AGLQ16.");
          sum += whole;
          for (int p = 0; p < depth; ++p) sum += stack[p].integral;
          return sum;
        }
        stack[depth++] = {hi, mid, right};
        hi = mid;
        whole = left;
        continue;
      }
      sum += both;
      if (depth == 0) return sum;
      --depth;
      lo = stack[depth].lo;
      hi = stack[depth].hi;
      whole = stack[depth].integral;
    }
  }
  say(" GLQ16 returned an error to AGLQ16.");
  say_format("(A,I3,A,I3,A,F12.5,A,F12.5)", "   at: h = ", h, " k = ", k, " l1 = ", lo, " l2 = ", mid);
  return 0.0;
}

}  // namespace faults_engine
