// The unbroadened powder pattern: every rod (h, k) that the 2-theta range
// reaches, within the sector of the diffraction symmetry, walked in steps of
// d_theta; the intensity of each step is integrated along l, corrected by
// the Lorentz-polarisation factor and the symmetry weights and added to the
// theta bin of the step (spread over neighbouring bins for layers of finite
// lateral width). The integer-l positions met on the way are listed.
#include <cmath>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "runtime_format.h"

namespace faults_engine {

using detail::say;
using detail::say_format;

// ---------------------------------------------------------------- stacking period

namespace {

// One examined cycle of layer types; false (with the messages) for a height of 0.
bool examine_cycle(const std::vector<int>& cycle, double& ref, bool& cond, double& last_z, bool& ok) {
  double z = 0.0;
  for (std::size_t p = 0; p < cycle.size(); ++p) {
    // The cycle closes on itself: the last layer steps back to the first, and a cycle of one layer
    // takes the transition from that layer to itself.
    const int from = cycle[p], to = cycle[(p + 1) % cycle.size()];
    z += trans_vector(3, to, from);
  }
  // A closed cycle has to gain height, because L_STEP divides by it; a height of 0 ends the whole
  // search with ok = false.
  if (z == 0.0) {
    if (cycle.size() == 1) {
      say(" L_STEP: Non-physical z-component of stacking vector.");
      say_format("(A,I2,A,I2,A)", " Rz(", cycle[0], ",", cycle[0], ") = 0.0");
    } else {
      say(" L_STEP:Non-physical z-components of stacking vectors");
      std::string sum = " ";
      for (std::size_t p = 0; p < cycle.size(); ++p) {
        if (p > 0) sum += " + ";
        sum += runtime_format::format_line("(A,I2,A,I2,A)", "Rz(", cycle[p], ",", cycle[(p + 1) % cycle.size()], ")");
      }
      say(sum + " = 0.0");
    }
    ok = false;
    return false;
  }
  last_z = z;
  if (ref == 0.0) {
    ref = z;
  } else {
    const double x = z / ref;
    // Each height must be a whole multiple of the first one. For ref = 2 and z = 4.001, x = 2.0005
    // and the error 0.0005 is within 0.0020005. A ratio such as 0.5, or a negative one, clears
    // cond.
    cond = cond && std::abs(detail::nint(x) - x) <= 0.001 * x;
  }
  return true;
}

bool cycle_exists(const std::vector<int>& cycle) {
  for (std::size_t p = 0; p < cycle.size(); ++p)
    if (!trans_exists(cycle[(p + 1) % cycle.size()], cycle[p])) return false;
  return true;
}

}  // namespace

// Looks for the shortest closed cycles of one to four different layers and sets periodic_stacking
// when their heights agree. GETSPC ignores the returned value and uses that flag. ok is only
// cleared here, so the caller sets it to true first; on a zero height the flag keeps its earlier
// value.
double L_STEP(bool& ok) {
  const int n = n_layer_types;
  bool cond = true, found = false;
  double ref = 0.0, last_z = 0.0;
  // Cycles of one length, in the order of the design; false on a height of 0.
  auto examine_length = [&](int length) {
    std::vector<std::vector<int>> cycles;
    // Each index starts above the one before it, so a set of layers comes up once with its
    // smallest member leading. That leaves the orders of the others: two for three layers, 3! = 6
    // for four.
    for (int i = 1; i <= n; ++i) {
      if (length == 1) cycles.push_back({i});
      for (int j = i + 1; j <= n; ++j) {
        if (length == 2) cycles.push_back({i, j});
        for (int k = j + 1; k <= n; ++k) {
          if (length == 3) {
            cycles.push_back({i, j, k});
            cycles.push_back({i, k, j});
          }
          for (int m = k + 1; length == 4 && m <= n; ++m)
            for (const std::vector<int>& c : {std::vector<int>{i, j, k, m}, std::vector<int>{i, j, m, k},
                                              std::vector<int>{i, k, j, m}, std::vector<int>{i, k, m, j},
                                              std::vector<int>{i, m, j, k}, std::vector<int>{i, m, k, j}})
              cycles.push_back(c);
        }
      }
    }
    for (const std::vector<int>& c : cycles) {
      // One misfit settles the answer, so the remaining cycles are skipped; found is already true
      // by then.
      if (!cond) break;
      if (!cycle_exists(c)) continue;
      found = true;
      if (!examine_cycle(c, ref, cond, last_z, ok)) return false;
    }
    return true;
  };
  // Longer cycles are tried only while no shorter one exists: if some layer can follow itself, the
  // search ends after length 1.
  for (int length = 1; length <= 4 && !found; ++length)
    if (!examine_length(length)) return 0.0;
  periodic_stacking = found && cond;
  return periodic_stacking ? 1.0 / last_z : 0.0;
}

// ---------------------------------------------------------------- Bragg positions

void ADD_BRAGG_REFLECTION(int h, int k, double l) {
  // Only points within 0.01 of a whole l are listed, and the angle is worked out for the whole
  // number: l = 2.996 is stored as L = 3, l = 2.98 is dropped.
  const int L = detail::nint(l);
  if (!(std::abs(L - l) < 0.01)) return;
  // Several step ends can fall near the same integer, so a reflection already listed is not
  // entered again.
  for (int r = 1; r <= n_bragg; ++r)
    if (bragg_hkl(1, r) == h && bragg_hkl(2, r) == k && bragg_hkl(3, r) == L) return;
  if (n_bragg >= static_cast<int>(bragg_2theta.size())) return;  // the list is full
  ++n_bragg;
  bragg_hkl(1, n_bragg) = h;
  bragg_hkl(2, n_bragg) = k;
  bragg_hkl(3, n_bragg) = L;
  // s is 1/d from the reciprocal metric, and Bragg's law gives theta = asin(lambda s / 2). The
  // limit of 1 keeps an L rounded up beyond the reach of the wavelength from giving NaN.
  const double s = std::sqrt(recip_cc * L * L + recip_aa * h * h + recip_bb * k * k + recip_hk * h * k);
  bragg_2theta(n_bragg) = static_cast<float>(2.0 * rad2deg * std::asin(std::min(1.0, 0.5 * lambda * s)));
}

// ---------------------------------------------------------------- lateral size

void SPREAD_LATERAL(int h, int k, double l0, double l1, double v, int bin, int n_bins) {
  if (bin < 1 || bin > n_bins) return;  // only the empty step past the range lands here
  const double lm = (l0 + l1) * 0.5;
  // A strong enough 00l rod gets a one-sided profile, reaching from its own bin to higher ones
  // only. A weaker one goes to the general branch, where the lat_width of 0 that GETSPC finds for
  // it leaves it in its own bin.
  if (h == 0 && k == 0 && v > 10.0 * threshold) {
    double e = diameter_a / diameter_b;
    if (e > 1.0) e = 1.0 / e;
    const double f = 2.0 * lm * d_theta / (lambda * cell_c * lat_inv_width * lat_inv_width);
    if (!(f > 0.0)) {
      raw_spectrum(bin) += v;
      return;
    }
    static std::vector<double> w;
    w.clear();
    double sum = 0.0;
    for (int n = 1;; ++n) {
      const double D = 1.0 / (1.0 + f * n);
      const double wn = D * ((1.0 - e) * D * std::sqrt(static_cast<double>(n)) + e);
      // The sum includes the weights beyond n_bins, which are not stored: intensity spread past
      // the range is lost, not piled onto the bins that remain.
      sum += wn;
      if (bin + n - 1 <= n_bins) w.push_back(wn);
      // Tested after the weight is added, so there is at least one: if f is so large that the
      // first is below 1e-5, sum equals that weight and the whole of v stays in bin.
      if (wn < 1.0e-5) break;
    }
    const double scaled = v / sum;
    for (std::size_t n = 0; n < w.size(); ++n) raw_spectrum(bin + static_cast<int>(n)) += scaled * w[n];
    return;
  }
  const double Q = std::sqrt(detail::q2(h, k, lm));
  const double e = lat_width / Q;
  // f is the distance between bins in points of the lat_shape table. The value 201 means no
  // spreading: it is beyond the limit of 100 below, so J stays empty.
  const double f = e > 0.0 && lat_shape_step > 0.0 ? d_theta / (e * lat_shape_step) : 201.0;
  static std::vector<double> J;
  J.clear();
  double sum = 1.0;
  // Below 100 the interpolation reads no further than lat_shape(100). For f = 40 the points are x
  // = 40 and 80, and sum = 1 + 2 (J[0] + J[1]), the 1 being the centre.
  for (int n = 1; static_cast<int>(n * f) < 100; ++n) {
    const double x = n * f;
    const int i = static_cast<int>(x);
    const double d = x - i;
    J.push_back((1.0 - d) * lat_shape(i) + d * lat_shape(i + 1));
    sum += 2.0 * J.back();
  }
  const double scaled = v / sum;
  raw_spectrum(bin) += scaled;
  for (std::size_t m = 0; m < J.size(); ++m) {
    const int n = static_cast<int>(m) + 1;
    if (bin - n >= 1) raw_spectrum(bin - n) += scaled * J[m];
    if (bin + n <= n_bins) raw_spectrum(bin + n) += scaled * J[m];
  }
}

// ---------------------------------------------------------------- the pattern

bool GETSPC(integrator integrate, std::string_view) {
  const double theta_min = th2_min * 0.5, theta_max = th2_max * 0.5;
  int n_bins = static_cast<int>((theta_max - theta_min) / d_theta + 1.0);
  if (n_bins > max_spectrum) {
    // The coarser step replaces the shared d_theta, so it stays in force after this call.
    d_theta = (theta_max - theta_min) / 200000.0;
    n_bins = static_cast<int>((theta_max - theta_min) / d_theta + 1.0);
    say("");
    say(runtime_format::list_directed("d_theta is too small and has been adjusted to ", 2.0 * d_theta * rad2deg));
  }
  raw_spectrum.fill(0.0);

  bool ok = true;
  L_STEP(ok);
  if (!ok) return false;

  const double Qmax = 2.0 * std::sin(theta_max) / lambda;
  // 1/d^2 = recip_aa h^2 + recip_bb k^2 + recip_hk h k describes an ellipse only if this is
  // positive; otherwise the reaches below would divide by 0 or take the root of a negative number.
  const double D = 4.0 * recip_aa * recip_bb - recip_hk * recip_hk;
  if (D <= 0.0) {
    say(" Illegal cell parameters in GETSPC.");
    say(runtime_format::list_directed("4*a0*b0-d0*d0 = ", D));
    return false;
  }
  // The largest h anywhere on the ellipse 1/d^2 = Qmax^2, not the value on the h axis: in an
  // oblique net a rod with k other than 0 can have the larger h.
  const double h_reach = std::sqrt(recip_bb) * 2.0 * Qmax * std::sqrt(1.0 / D);
  const double k_reach = std::sqrt(recip_aa) * 2.0 * Qmax * std::sqrt(1.0 / D);
  // Every rod (h, k) within the range is integrated along l: a cell so wide
  // that they are more than can be integrated is refused.
  constexpr double max_rods = 100000.0;
  const double rods = (2.0 * std::floor(h_reach) + 1.0) * (2.0 * std::floor(k_reach) + 1.0);
  // The negated test refuses NaN too. It has to precede the conversions to int, and it keeps
  // capacity at 80 * 100000 = 8000000 or less.
  if (!(rods <= max_rods)) {
    if (std::isfinite(rods))
      say(runtime_format::format_line("(A,ES10.3,A,I0,A)", " => ERROR: the cell gives", rods,
                                      " rods h, k within the 2theta range, more than the ", static_cast<int>(max_rods),
                                      " that can be integrated"));
    else
      say(runtime_format::format_line("(A,I0,A)", " => ERROR: the cell gives more rods h, k within the 2theta range than the ",
                                      static_cast<int>(max_rods), " that can be integrated"));
    return false;
  }
  const int h_max = static_cast<int>(h_reach), k_max = static_cast<int>(k_reach);
  const int capacity = 80 * (2 * h_max + 1) * (2 * k_max + 1);
  bragg_hkl.allocate(latx::bounds{1, 3}, latx::bounds{1, capacity});
  bragg_2theta.allocate(latx::bounds{1, capacity});
  n_bragg = 0;

  const double in_plane = std::sqrt(recip_aa * recip_bb - 0.25 * recip_hk * recip_hk);
  for (int h = -h_max; h <= h_max; ++h)
    for (int k = -k_max; k <= k_max; ++k) {
      const double Q0 = h * h * recip_aa + k * k * recip_bb + h * k * recip_hk;
      if (Q0 > Qmax * Qmax) continue;
      const bool axial = h == 0 && k == 0;
      // Direction of the rod in the plane, measured from a*; both arguments carry the same factor
      // a*, which atan2 cancels. The 00l rod has no direction and is given the lower edge of the
      // sector.
      const double phi = axial ? sym_phi_min : std::atan2(k * in_plane, h * recip_aa + 0.5 * k * recip_hk);
      // P is negative inside the sector, 0 on an edge and positive outside. Rods outside, and
      // those on an upper edge marked by sym_skip_upper, are computed for sym_group 1 only; group
      // 11 keeps just the 00l rod.
      const double P = (sym_phi_min - phi) * (sym_phi_max - phi);
      bool compute = true;
      if (P > 0.001)
        compute = sym_group == 1;
      else if (sym_skip_upper && sym_phi_max - phi <= 0.001)
        compute = sym_group == 1;
      else if (sym_group == 11)
        compute = axial;
      if (!compute) continue;
      const bool on_edge = axial || std::abs(sym_phi_min - phi) <= 0.001 || std::abs(sym_phi_max - phi) <= 0.001;

      ATOM_HK_PHASES(h, k);
      HK_TRANSITION_PHASES(h, k);
      if (finite_lateral) {
        const double a_term = (h - k * std::cos(cell_gamma)) / (diameter_a * std::sin(cell_gamma));
        const double b_term = k / diameter_b;
        lat_width = 0.25 * lambda * std::sqrt(a_term * a_term * recip_aa + b_term * b_term * recip_bb);
      }

      double theta_s = 0.0, l_s = 0.0;
      if (axial) {
        // The Lorentz factor divides by sin(theta), so the rod must not start at 0: with theta_min
        // = 0 it starts at d_theta, in bin 2.
        theta_s = std::max(theta_min, std::min(theta_max, d_theta));
        l_s = detail::l_of_theta(h, k, theta_s);
      } else {
        // theta0 is the angle of the rod at l = 0. If it lies below the range, the walk starts at
        // the l that reaches theta_min.
        const double theta0 = std::asin(0.5 * lambda * std::sqrt(Q0));
        if (theta0 >= theta_min) {
          theta_s = theta0;
          l_s = 0.0;
        } else {
          l_s = detail::l_of_theta(h, k, theta_min);
          theta_s = std::asin(std::min(1.0, 0.5 * lambda * std::sqrt(Q0 + recip_cc * l_s * l_s)));
        }
      }
      ADD_BRAGG_REFLECTION(h, k, l_s);
      int bin = static_cast<int>((theta_s - theta_min) / d_theta) + 1;
      // A rod starting 96.6 steps below theta_max gets nint(97.6) = 98 steps: 96 full ones, one of
      // 0.6 and an empty one.
      const int steps = detail::nint((theta_max - 1.0e-10 - theta_s) / d_theta + 1.0);
      double la = l_s;
      for (int i = 0; i < steps; ++i) {
        const double theta_i = theta_s + i * d_theta;
        const double step = std::min(d_theta, theta_max - theta_i);
        // The last steps end at theta_max exactly, so that the empty one is [la, la].
        const double lb = detail::l_of_theta(h, k, step < d_theta ? theta_max : theta_i + step);
        // A periodic stacking overrides the integrator handed in by the caller.
        const double I = periodic_stacking ? AGLQ16(h, k, la, lb, ok) : integrate(h, k, la, lb, ok);
        if (!ok) {
          say(" GLQ16 returned error in GETSPC.");
          return false;
        }
        const double theta_m = theta_i + step * 0.5;
        const double lorentz = 2.0 * I / (std::sin(theta_m) * std::sin(2.0 * theta_m));
        double v = 0.0;
        if (radiation_kind == X_RAY) {
          const double c = std::cos(2.0 * theta_m);
          v = lorentz * (1.0 + c * c);
        } else if (radiation_kind == NEUTRON || radiation_kind == ELECTRON) {
          v = lorentz;
        } else {
          say(" ERROR: Radiation type is undefined in GETSPC");
          return false;
        }
        if (!axial) {
          // A computed rod stands for its symmetry equivalents outside the sector, with a further
          // weight on an edge; 00l takes neither factor.
          v *= sym_mult;
          if (on_edge) v *= sym_edge_weight;
        }
        ADD_BRAGG_REFLECTION(h, k, lb);
        if (finite_lateral)
          SPREAD_LATERAL(h, k, la, lb, v, bin, n_bins);
        else if (bin <= max_spectrum)
          raw_spectrum(bin) += v;
        ++bin;
        la = lb;
      }
    }
  return true;
}

}  // namespace faults_engine
