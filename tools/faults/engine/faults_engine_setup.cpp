// The calculation set-up: the flags that let the intensity code take its
// shortcuts, the checks of the uncertainty factors and of explicit
// sequences, the lateral-size profile, the intensity threshold and the powder
// sector of the diffraction symmetry.
#include <cmath>
#include <cstdlib>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "latx_string_utilities.h"

namespace faults_engine {

namespace lsu = latx_string_utilities;
using detail::say;
using detail::say_format;

// Fills the shared engine state that later intensity work reads; results land in global flags and
// arrays, and success travels through ok. OPTIMZ drives the sequence and marks the existing
// transitions first, because the uncertainty checks, the averages and the stacking check all
// consult trans_exists. The symmetry sector comes last, after the threshold. SET_WEDGE repeats
// just the sector lookup, without the phi limits that OPTIMZ derives from it.
bool BINPOW(float value) {
  int N = static_cast<int>(value);
  // Kept for the error message, because the loop reduces N to a remainder.
  const int exponent = N;
  bin_top = 0;
  bool error = N < 0;
  // Peels off powers of two from 512 down to 1, so ten digits hold at most 1023. For 13, digits 4,
  // 3 and 1 are set (8 + 4 + 1) and bin_top is 4. A quotient of 2 or more can only occur at the
  // first step, when the value is 1024 or larger.
  for (int i = 10; i >= 1 && !error; --i) {
    const int power = 1 << (i - 1);
    const int q = N / power;
    if (q == 1) {
      bin_digits(i) = 1;
      N -= power;
      if (bin_top == 0) bin_top = i;
    } else if (q == 0) {
      bin_digits(i) = 0;
    } else {
      error = true;
    }
  }
  if (!error) return true;
  say_format("(A,I8)", "  ERROR in BINPOW: Invalid exponent ", exponent);
  say_format("(A,I8)", "  Maximum No. of layers allowed = ", 1022);
  say_format("(A,I8)", "  Largest value the method supports = ", 2047);
  return false;
}

// Compares the summed deviation, not its average, with 0.1 % of the mean, so the test gets
// stricter as transitions are added. Values 1.0 and 1.002 have mean 1.001 and deviation 0.002,
// above the limit 0.001001, and fail. If the values are all zero, or no transition exists, the
// mean is 0 and the result is true.
bool TRANSITIONS_ALL_EQUAL(const latx::barray2<double>& x, double& mean) {
  const int n = n_layer_types;
  int count = 0;
  double sum = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (trans_exists(j, i)) {
        sum += std::abs(x(j, i));
        ++count;
      }
  mean = count > 0 ? sum / count : 0.0;
  double deviation = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (trans_exists(j, i)) deviation += std::abs(x(j, i) - mean);
  return deviation <= 0.001 * std::abs(mean);
}

// The first non-zero value becomes the reference and counts as a multiple of itself; a zero value
// clears ok. With ref 0.5, 1.0 passes (ratio 2) and 0.75 fails (ratio 1.5). The tolerance scales
// with the ratio, so a value of opposite sign to ref fails.
bool IS_INTEGER_MULTIPLE(double& ref, double value, bool& ok) {
  if (value == 0.0) {
    ok = false;
    return false;
  }
  if (ref == 0.0) {
    ref = value;
    return true;
  }
  const double r = value / ref;
  return std::abs(detail::nint(r) - r) <= 0.001 * r;
}

namespace {

// The row of the sector table for a code (3 resolved by the mirror flags).
struct sector_row {
  // The start and end pairs are directions in the h k plane. mult is the number of such sectors in
  // a full turn: code 8 runs from (1,0) to (1,1), which is 45 degrees in a square cell, and 8 of
  // them close the circle. Rows with skip_upper set carry edge weight 1, the others 0.5.
  double start_h, start_k, end_h, end_k, mult, edge_weight;
  bool skip_upper;
};

// The sector of sym_group; code 3 with contradictory mirrors falls back to -1.
void set_sector_fields() {
  sector_row row{};
  switch (sym_group) {
    case 1: row = {1, 0, 1, 0, 1, 1, true}; break;
    case 2: row = {1, 0, -1, 0, 2, 1, true}; break;
    case 3:
      if (mirror_h_l && !mirror_k_l) {
        row = {1, 0, -1, 0, 2, 0.5, false};
      } else if (mirror_k_l && !mirror_h_l) {
        row = {0, 1, 0, -1, 2, 0.5, false};
      } else {
        say(" => The vertical mirrors of the symmetry 2/M(2) are contradictory.");
        say(" => To be safe, symmetry is being set to -1");
        // Changes the shared code and not just the row, because OPTIMZ tests sym_group again after
        // this call and must then take the full circle.
        sym_group = 1;
        point_group_symbol = lsu::fit_width("-1", 12);
        row = {1, 0, 1, 0, 1, 1, true};
      }
      break;
    case 4: row = {1, 0, 0, 1, 4, 0.5, false}; break;
    case 5: row = {1, 0, -1, 1, 3, 1, true}; break;
    case 6: row = {1, 0, 0, 1, 6, 0.5, false}; break;
    case 7: row = {1, 0, 0, 1, 4, 1, true}; break;
    case 8: row = {1, 0, 1, 1, 8, 0.5, false}; break;
    case 9: row = {1, 0, 0, 1, 6, 1, true}; break;
    case 10: row = {1, 0, 1, 1, 12, 0.5, false}; break;
    case 11: row = {1, 0, 1, 0, 1, 1, true}; break;
    // An unknown code leaves the earlier sector fields untouched.
    default: return;
  }
  sym_start_h = row.start_h;
  sym_start_k = row.start_k;
  sym_end_h = row.end_h;
  sym_end_k = row.end_k;
  sym_mult = row.mult;
  sym_edge_weight = row.edge_weight;
  sym_skip_upper = row.skip_upper;
}

// Azimuth of h a* + k b* from a*, radians.
double azimuth(double h, double k) {
  // Both arguments carry the same positive factor a*, which cancels in atan2. For a cell with a =
  // b and gamma 120 degrees, recip_hk equals recip_aa and (0,1) comes out at 60 degrees.
  // RECIP_CELL_CONSTANTS must have run before.
  return std::atan2(k * std::sqrt(recip_aa * recip_bb - 0.25 * recip_hk * recip_hk), h * recip_aa + 0.5 * k * recip_hk);
}

// Reports a non-physical uncertainty factor; false.
bool non_physical(const char* factor, const char* relative, int i, int j) {
  say(std::string(" ERROR: Non-physical interlayer uncertainty factor ") + factor);
  say_format("(A,I2,A,I2)", "        for stacking from layer ", i, " to ", j);
  say(std::string("        It is too large relative to ") + relative);
  return false;
}

bool uncertainty_factors_physical() {
  const int n = n_layer_types;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (!trans_exists(j, i)) continue;
      // Since recip_ab squared is recip_aa * recip_bb, this amounts to C12 squared not exceeding
      // C11 * C22. With C11 = C22 = 0.01, a C12 of 0.02 is refused (0.0001 - 0.0004 < 0), while
      // all zeros pass.
      if (recip_aa * recip_bb * C11(j, i) * C22(j, i) - recip_ab * recip_ab * C12(j, i) * C12(j, i) < 0.0)
        return non_physical("C12", "C11 and C22", i, j);
      if (C22(j, i) * recip_bb * recip_cc * C33(j, i) - recip_bc * recip_bc * C23(j, i) * C23(j, i) < 0.0)
        return non_physical("C23", "C22 and C33", i, j);
      if (C11(j, i) * recip_aa * recip_cc * C33(j, i) - recip_ca * recip_ca * C13(j, i) * C13(j, i) < 0.0)
        return non_physical("C13", "C11 and C33", i, j);
    }
  return true;
}

// Equal Debye-Waller factors within each unique layer.
void derive_same_B() {
  for (int j = 1; j <= n_unique_layers; ++j) {
    const int count = layer_atom_count(j);
    if (count < 1) {
      layer_same_B(j) = true;
      continue;
    }
    double mean = 0.0;
    for (int a = 1; a <= count; ++a) mean += atom_B(a, j);
    mean /= count;
    double s = 0.0;
    for (int a = 1; a <= count; ++a) s += std::abs(atom_B(a, j) - mean);
    // Turns the sum into a mean relative deviation; with a zero mean it stays absolute, which
    // avoids the division. A negative mean makes s negative, hence the abs in the test below.
    if (mean != 0.0) s /= count * mean;
    layer_same_B(j) = std::abs(s) <= 0.001;
  }
}

}  // namespace

// Unless the BINPOW branch assigns it, ok keeps the caller's value, so it must come in true for
// the later stages to run.
void OPTIMZ(std::string_view, bool& ok) {
  const int n = n_layer_types;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) trans_exists(j, i) = trans_prob(j, i) >= 1.0e-7;

  if (recursive && !infinite) {
    // The digits describe the layer count plus one, so 1022 layers is the most that fits.
    ok = BINPOW(num_layers + 1.0f);
    if (!ok) {
      say(" => ERROR returned by BINPOW to OPTIMZ");
      say_format("(A,I6)", " The argument passed was l_cnt+1 = ", detail::layer_count() + 1);
      return;
    }
  }
  derive_same_B();
  if (!uncertainty_factors_physical()) {
    ok = false;
    return;
  }
  all_sharp = true;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // Exact zeros are required, and absent transitions are included: a leftover factor on one of
      // them also clears all_sharp.
      trans_sharp(j, i) = C11(j, i) == 0.0 && C22(j, i) == 0.0 && C33(j, i) == 0.0 && C12(j, i) == 0.0 &&
                          C13(j, i) == 0.0 && C23(j, i) == 0.0;
      all_sharp = all_sharp && trans_sharp(j, i);
    }
  // The chain stops at the first unequal factor and leaves the later means unassigned, so rely on
  // the means only when same_uncert is true.
  same_uncert = TRANSITIONS_ALL_EQUAL(C11, mean_C11) && TRANSITIONS_ALL_EQUAL(C22, mean_C22) &&
                TRANSITIONS_ALL_EQUAL(C33, mean_C33) && TRANSITIONS_ALL_EQUAL(C12, mean_C12) &&
                TRANSITIONS_ALL_EQUAL(C23, mean_C23) && TRANSITIONS_ALL_EQUAL(C13, mean_C13);
  all_centro = true;
  for (int j = 1; j <= n_unique_layers; ++j) all_centro = all_centro && layer_symmetry(j) == CENTRO;

  const int N = std::min(detail::layer_count(), max_sequence);
  same_layer_seq = false;
  if (explicit_seq && N != 1) {
    same_layer_seq = true;
    for (int m = 2; m <= N; ++m) same_layer_seq = same_layer_seq && layer_sequence(m) == layer_sequence(1);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) conflict_reported(j, i) = false;
    say(" Checking for conflicts in layer stackings . . .");
    for (int m = 1; m <= N - 1; ++m) {
      // Transition arrays are indexed (to, from): j is the layer that follows i.
      const int i = layer_sequence(m), j = layer_sequence(m + 1);
      if (trans_exists(j, i)) continue;
      ok = false;
      if (conflict_reported(j, i)) continue;
      conflict_reported(j, i) = true;
      say_format("(A,I2,A,I2)", " ERROR: Layer ", j, " cannot stack after layer ", i);
      Wait_Enter_To_Finish();
      std::exit(1);
    }
  }
  if (!ok) return;

  if (finite_lateral) {
    // A hundred steps reach 148/14, where the linear tail is zero. At x = 7 both branches give
    // 0.02 with the same slope, so the profile joins smoothly.
    lat_shape_step = 0.10571428571428572;
    lat_shape(0) = 1.0;
    for (int m = 1; m <= 100; ++m) {
      const double x = m * lat_shape_step;
      lat_shape(m) = x <= 7.0 ? 1.0 / (1.0 + x * x) : 0.0004 * (148.0 - 14.0 * x);
    }
    const double wa = std::sin(cell_gamma) * diameter_a;
    lat_inv_width = std::sqrt(1.0 / (wa * wa) + 1.0 / (diameter_b * diameter_b));
  }

  n_trials = 25;
  max_deviation = 0.0;
  const double saved_lambda = lambda;
  THRESH(ok);
  // Restored before ok is tested, so a failed THRESH cannot leave a changed wavelength behind.
  lambda = saved_lambda;
  if (!ok) return;

  if (sym_group == 11) say(" => Axial integration only selected.");
  // Codes 3 and 1 both give false, so the fallback inside set_sector_fields cannot make this flag
  // stale.
  l_mirror = !(sym_group == 1 || sym_group == 3 || sym_group == 5 || sym_group == 6 || sym_group == 11);
  set_sector_fields();
  if (sym_group < 1 || sym_group > 11) return;
  if (sym_group == 1 || sym_group == 11) {
    // Start and end coincide for these codes, so their azimuths would span nothing; the whole
    // circle is used instead.
    sym_phi_min = -pi;
    sym_phi_max = pi;
  } else {
    sym_phi_min = azimuth(sym_start_h, sym_start_k);
    sym_phi_max = azimuth(sym_end_h, sym_end_k);
  }
}

void SET_WEDGE() { set_sector_fields(); }

}  // namespace faults_engine
