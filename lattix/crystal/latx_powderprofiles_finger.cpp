// Axial-divergence asymmetric profile: pseudo-Voigt primitives, the closed-form
// integrals of the weight function, the per-peak set-up and the quadrature.
#include "latx_powderprofiles_finger.h"
#include "latx_numeric_cast.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace latx_powderprofiles_finger {

namespace {

constexpr double pi_dp = 3.141592653589793;
constexpr float pi_sp = 3.14159265f;
constexpr float half_pi = 1.5707963f;
constexpr float deg_to_rad = 0.017453292f;
constexpr float rad_to_deg = 57.29578f;

// The effective S_L and D_L of two asymmetry arguments.
void effective_sd(float a1, float a2, bool sum_and_difference, float& s, float& d) {
  if (sum_and_difference) {
    s = (a1 - a2) / 2.0f;
    d = (a1 + a2) / 2.0f;
  } else {
    s = a1;
    d = a2;
  }
}

bool key_changed(float twoth0, float a1, float a2) {
  const Setup_Cache_Type& c = setup_cache;
  return std::abs(twoth0 - c.cache_two_theta0) > 1.0e-6f || std::abs(a1 - c.cache_a1) > 1.0e-6f ||
         std::abs(a2 - c.cache_a2) > 1.0e-6f;
}

// Inflection angle (radians) of the weight function, storing its cosine and degree value.
float inflection_angle(float twoth0, float c0, float s, float d) {
  Setup_Cache_Type& c = setup_cache;
  const float a = c0 * std::sqrt((s - d) * (s - d) + 1.0f);
  float phi_i = twoth0 * deg_to_rad;
  float degrees = twoth0;
  if (!(std::abs(a) > 1.0f || std::abs(c0) >= std::abs(a))) {
    phi_i = std::acos(a);
    degrees = rad_to_deg * phi_i;
  }
  c.cos_two_phi_infl = std::cos(phi_i);
  if (std::abs(s) <= 1.0e-6f || std::abs(d) <= 1.0e-6f || std::abs(s - d) < 1.0e-5f) {
    phi_i = twoth0 * deg_to_rad;
    degrees = twoth0;
  }
  c.two_phi_infl = degrees;
  return phi_i;
}

// Lower end (radians) of the weight function, storing its degree value.
float lower_end(float c0, float s, float d) {
  const float b = c0 * std::sqrt((s + d) * (s + d) + 1.0f);
  if (std::abs(b) <= 1.0f) {
    const float phi_m = std::acos(b);
    setup_cache.two_phi_min = rad_to_deg * phi_m;
    return phi_m;
  }
  setup_cache.two_phi_min = b > 0.0f ? 0.0f : 180.0f;
  return b > 0.0f ? 0.0f : pi_sp;
}

// Normalisation integral N and the derivative terms A_S and A_D.
void normalisation(float phi_m, float phi_i, float t0, float s, float d) {
  Setup_Cache_Type& c = setup_cache;
  const float df_m = dfunc_int(phi_m, t0);
  const float ei = extra_int(phi_i) - extra_int(phi_m);
  if (std::abs(s - d) < 1.0e-5f) {
    c.norm_integral = half_pi - df_m - ei / (2.0f * d);
    c.dnorm_s = (half_pi - df_m) / (2.0f * d);
    c.dnorm_d = c.dnorm_s - c.norm_integral / d;
    return;
  }
  const float df_i = dfunc_int(phi_i, t0);
  c.norm_integral = (s + d) * (df_i - df_m) / (2.0f * d) - ei / d + (std::min(s, d) / d) * (half_pi - df_i);
  const float outer = static_cast<float>(pi_dp - df_m - df_i) / (2.0f * d);
  const float inner = (df_i - df_m) / (2.0f * d);
  c.dnorm_s = s > d ? inner : outer;
  c.dnorm_d = (s > d ? outer : inner) - c.norm_integral / d;
}

// Positive abscissas (ascending) and weights of the n-point rule, by Newton's
// iteration on the Legendre polynomial in double precision.
void fill_rule(int n, int offset) {
  const int half = n / 2;
  for (int i = 1; i <= half; ++i) {
    double x = std::cos(pi_dp * (i - 0.25) / (n + 0.5));
    double dp = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::abs(dx) < 1.0e-15) break;
    }
    const int slot = offset + half + 1 - i;
    Gauss_Legendre_Nodes(slot) = static_cast<float>(x);
    Gauss_Legendre_Weights(slot) = static_cast<float>(2.0 / ((1.0 - x * x) * dp * dp));
  }
}

// Each rule is filled the first time a peak needs it: the large rules cost
// most and few jobs reach them. Threads may ask for a rule at once.
std::array<std::once_flag, Rule_Points.size()> rule_filled;

// The smallest rule at least as wide as the tail in thousandths of a degree.
void select_rule(float twoth0) {
  Setup_Cache_Type& c = setup_cache;
  const int k_width = latx::saturated_int(1000.0f * (twoth0 - c.two_phi_min));
  int k = 14;
  for (int i = 1; i <= 13; ++i)
    if (Rule_Points[i - 1] >= k_width) {
      k = i;
      break;
    }
  ensure_rule(k);
  c.rule_points = Rule_Points[k - 1];
  c.rule_half = c.rule_points / 2;
  c.rule_start = Rule_Offset[k - 1];
}

// The quadrature angles of the last set-up with the weighted terms of the
// weight function W there, and their sums: everything of the quadrature that
// does not depend on the point. Per angle j with rule weight w_j: W_j = w_j W
// and Ws_j, Wd_j = w_j dW/ds, w_j dW/dd.
struct Node_Table {
  int count = 0;
  std::vector<float> two_phi, W, Ws, Wd;  // as long as the largest rule they held
  float C = 0, Cs = 0, Cd = 0;  // sums of W_j, Ws_j and Wd_j
};

// The set-ups of recent peaks, each with its angles: a point routine visits
// the peaks that reach its point in turn, and each of them again at the next
// point. A peak's set-up is kept in the slot its key hashes to and is taken
// again only for the very same key (and form of the arguments), so that it
// is the set-up the peak would have made afresh.
constexpr std::size_t Peak_Slots = 256;
struct Peak_Entry {
  bool valid = false, sum_and_difference = false;
  Setup_Cache_Type setup;
  Node_Table nodes;
};
// Each thread keeps its own set-ups: the point loops of large patterns run
// on several threads.
thread_local std::vector<Peak_Entry> peaks;
thread_local Node_Table fresh_nodes;
thread_local Node_Table* current = &fresh_nodes;  // the angles of setup_cache

std::size_t peak_slot(float twoth0, float a1, float a2) {
  const auto bits = [](float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  std::uint64_t h = bits(twoth0) * 0x9E3779B97F4A7C15ull;
  h ^= (bits(a1) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= bits(a2) * 0x165667B19E3779F9ull;
  return static_cast<std::size_t>((h ^ (h >> 29)) % Peak_Slots);
}

// Adds the quadrature angle twophi (degrees) of rule weight wj.
void add_node(float wj, float twophi) {
  const Setup_Cache_Type& c = setup_cache;
  const double rad = static_cast<double>(twophi) * pi_dp / 180.0;
  float cs = static_cast<float>(std::cos(rad));
  if (std::abs(cs) < 1.0e-15f) cs = 1.0e-15f;
  const float c0 = c.cos_two_theta0;
  const float qq = cs * cs - c0 * c0;
  const float g = qq > 0.0f ? std::abs(c0) / std::sqrt(qq) : 0.0f;
  const float abs_c = std::abs(cs);
  const bool beyond = std::abs(twophi - c.two_phi_min) > std::abs(c.two_phi_infl - c.two_phi_min);
  const float w = beyond ? 2.0f * std::min(c.s_l, c.d_l) * g / abs_c : (c.s_plus_d * g - 1.0f) / abs_c;
  // dW/ds and dW/dd: g/|c| each up to the inflection point, beyond it 2 g/|c|
  // for the smaller of s and d, which alone sets the overlap there.
  const float dw_sd = wj * g / abs_c;
  float ws = dw_sd, wd = dw_sd;
  if (beyond) {
    ws = c.d_l > c.s_l ? 2.0f * dw_sd : 0.0f;
    wd = c.d_l > c.s_l ? 0.0f : 2.0f * dw_sd;
  }
  Node_Table& t = *current;
  const int j = t.count++;
  t.two_phi[j] = twophi;
  t.W[j] = wj * w;
  t.Ws[j] = ws, t.Wd[j] = wd;
  t.C += t.W[j], t.Cs += ws, t.Cd += wd;
}

// The angles of the selected rule, both halves of each abscissa, the upper one first.
void fill_nodes(float twoth0) {
  const Setup_Cache_Type& c = setup_cache;
  Node_Table& t = *current;
  t.count = 0;
  t.C = t.Cs = t.Cd = 0.0f;
  const std::size_t size = 2 * static_cast<std::size_t>(c.rule_half);
  if (t.W.size() < size)
    for (std::vector<float>* v : {&t.two_phi, &t.W, &t.Ws, &t.Wd}) v->resize(size);
  const float mid = (twoth0 + c.two_phi_min) / 2.0f;
  const float half = (twoth0 - c.two_phi_min) / 2.0f;
  for (int j = 1; j <= c.rule_half; ++j) {
    const float xj = Gauss_Legendre_Nodes(c.rule_start + j);
    const float wj = Gauss_Legendre_Weights(c.rule_start + j);
    add_node(wj, mid + half * xj);
    add_node(wj, mid - half * xj);
  }
  if (std::abs(t.C) <= 1.0e-6f) t.C = 1.0f;
}

void setup_peak(float twoth0, float a1, float a2, bool sum_and_difference) {
  Setup_Cache_Type& c = setup_cache;
  c.cache_a2 = a2;
  c.cache_a1 = a1;
  c.cache_two_theta0 = twoth0;
  const float t0 = static_cast<float>(twoth0 * pi_dp / 180.0);
  const float c0 = std::cos(t0);
  c.cos_two_theta0 = c0;
  float s = 0.0f, d = 0.0f;
  effective_sd(a1, a2, sum_and_difference, s, d);
  c.s_l = s;
  c.d_l = d;
  c.s_plus_d = s + d;
  const float phi_i = inflection_angle(twoth0, c0, s, d);
  const float phi_m = lower_end(c0, s, d);
  normalisation(phi_m, phi_i, t0, s, d);
  select_rule(twoth0);
  fill_nodes(twoth0);
}

// The set-up of a peak: the kept one of the same key, or a new one kept.
void setup(float twoth0, float a1, float a2, bool sum_and_difference) {
  if (peaks.empty()) peaks.resize(Peak_Slots);
  Peak_Entry& e = peaks[peak_slot(twoth0, a1, a2)];
  current = &e.nodes;
  const Setup_Cache_Type& k = e.setup;
  if (e.valid && e.sum_and_difference == sum_and_difference && k.cache_two_theta0 == twoth0 && k.cache_a1 == a1 &&
      k.cache_a2 == a2) {
    setup_cache = k;
    return;
  }
  setup_peak(twoth0, a1, a2, sum_and_difference);
  e.setup = setup_cache;
  e.sum_and_difference = sum_and_difference;
  e.valid = true;
}

// Sums over the quadrature angles at the point 2theta: Q of W pV; T, R, E of
// W times the pseudo-Voigt's derivatives; S2, S3 of dW/ds pV, dW/dd pV.
struct quadrature_sums {
  float Q = 0, T = 0, R = 0, E = 0, S2 = 0, S3 = 0;
};

template <bool derivatives>
quadrature_sums integrate(float twoth, float eta, float gamma) {
  const Node_Table& t = *current;
  quadrature_sums q;
  for (int j = 0; j < t.count; ++j) {
    float dp0 = 0, dpg = 0, dpe = 0, pv = 0;
    psvoigtian(twoth, t.two_phi[j], eta, gamma, dp0, dpg, dpe, pv);
    q.Q += t.W[j] * pv;
    if constexpr (derivatives) {
      q.T += t.W[j] * dp0;
      q.R += t.W[j] * dpg;
      q.E += t.W[j] * dpe;
      q.S2 += t.Ws[j] * pv;
      q.S3 += t.Wd[j] * pv;
    }
  }
  return q;
}

void guard_norm_integral() {
  if (setup_cache.norm_integral <= 1.0e-6f) setup_cache.norm_integral = 1.0f;
}

}  // namespace

void ensure_rule(int k) {
  std::call_once(rule_filled[static_cast<std::size_t>(k - 1)],
                 [k] { fill_rule(Rule_Points[k - 1], Rule_Offset[k - 1]); });
}

void init_prof_val() { Tables_Ready = true; }

float dfunc_int(float twopsi, float twoth0) {
  if (std::abs(twopsi - twoth0) < 1.0e-5f) return half_pi;
  const float sp = std::sin(twopsi), st = std::sin(twoth0);
  const float a = (sp - st * st) / std::abs(st * (sp - 1.0f));
  const float b = -(st * st + sp) / std::abs(st * (sp + 1.0f));
  return 0.5f * (std::asin(std::min(1.0f, a)) - std::asin(std::max(-1.0f, b)));
}

float extra_int(float twopsi) {
  const float sp = std::sin(twopsi);
  return 0.25f * (std::log(std::abs(1.0f + sp)) - std::log(std::abs(sp - 1.0f)));
}

void prof_val(float eta, float gamma, float asym1, float asym2, float twoth, float twoth0, float& dprdt,
              float& dprdg, float& dprde, float& dprds, float& dprdd, float& profval, bool use_asym, bool use_hps) {
  if (!use_asym) {
    psvoigtian(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
    dprds = dprdd = 0.0f;
    return;
  }
  const bool sum_and_difference = use_hps || asym2 < 1.0e-6f;
  if (key_changed(twoth0, asym1, asym2)) setup(twoth0, asym1, asym2, sum_and_difference);
  const quadrature_sums q = integrate<true>(twoth, eta, gamma);
  const Node_Table& t = *current;
  profval = q.Q / t.C;
  dprdt = q.T / t.C;
  dprdg = q.R / t.C;
  dprde = q.E / t.C;
  guard_norm_integral();
  // The s and d derivatives of P = Q/C with both sums over the same
  // quadrature, so that the two terms cancel where pV is flat over the tail.
  // The angles follow the lower end as s + d changes; that move is left out
  // (it changes these derivatives by about a thousandth).
  const float f = (q.S2 - profval * t.Cs) / t.C;
  const float h = (q.S3 - profval * t.Cd) / t.C;
  dprds = sum_and_difference ? (f + h) / 2.0f : f;
  dprdd = sum_and_difference ? (h - f) / 2.0f : h;
}

void calc_pseudo_voigt(std::span<const float> x, std::span<float> y, float twoth0, float eta, float gamma,
                       float asym1, float asym2) {
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (std::abs(asym1) + std::abs(asym2) < 1.0e-5f) {
      float dp0 = 0, dpg = 0, dpe = 0;
      psvoigtian(x[i], twoth0, eta, gamma, dp0, dpg, dpe, y[i]);
      continue;
    }
    if (key_changed(twoth0, asym1, asym2))
      setup(twoth0, asym1, asym2, std::abs(asym2) < 1.0e-5f || asym2 < 1.0e-6f);
    y[i] = integrate<false>(x[i], eta, gamma).Q / current->C;
    guard_norm_integral();
  }
}

}  // namespace latx_powderprofiles_finger
