// Numor lists summed into one pattern: the choice of the procedure by the
// instrument of the first active numor, the addition of one-frame numors cell
// by cell and the conversion of such a numor into a pattern.
//
// A cell of zero efficiency adds nothing to a sum, and a normalisation by a
// monitor or counting time of zero is refused (error raised, pattern left
// unscaled), so that no sum or pattern holds infinite values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "latx_instrument_data.h"
#include "latx_instrument_data_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_instrument_data {

namespace lsu = latx_string_utilities;
namespace ldp = latx_diffraction_patterns;

namespace {

// The instrument code of the list being summed and the title suffix of the last sum.
std::string sum_instrument(4, ' ');
// Text of 37 characters is put here by Sum_Numors_To_Pattern (19 + 7 + 4 + 7), so the width of 50
// leaves room.
std::string title_suffix(50, ' ');

// The positions (1..n) of the active numors of the list.
std::vector<int> active_positions(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active) {
  std::vector<int> index;
  // The smallest of the three lengths bounds the loop, so neither span is read past its end: n =
  // 10 with 8 numors and 6 flags looks at 6 positions.
  const int last = std::min({n, static_cast<int>(numors.size()), static_cast<int>(active.size())});
  for (int i = 1; i <= last; ++i)
    if (active[static_cast<std::size_t>(i - 1)]) index.push_back(i);
  return index;
}

// Reads the first frame only. A cell beyond the array counts as 0, so numors with fewer cells can
// be added without a separate length test.
float count_of(const Powder_Numor_Type& num, int c) {
  return num.counts.allocated() && c >= 1 && c <= num.counts.extent(1) && num.counts.extent(2) >= 1
             ? num.counts(c, 1)
             : 0.0f;
}

// Efficiency of cell c (element (1, c)); 1 beyond the calibration's table.
float cell_efficiency(const Calibration_Type& cal, int c) {
  return cal.effic.allocated() && cal.effic.extent(1) >= 1 && c >= 1 && c <= cal.effic.extent(2) ? cal.effic(1, c)
                                                                                                  : 1.0f;
}

}  // namespace

// Checks the list, picks the procedure from the instrument of the first active numor, then adds
// the range of numors to the title. Failures are reported through the error state, since nothing
// is returned.
void Sum_Numors_To_Pattern(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                           Diffraction_Pattern& pattern, std::optional<float> normalisation, std::optional<int> bank,
                           const Calibration_Type* calibration, std::optional<bool> use_positions,
                           std::optional<bool> use_order) {
  // The pattern is emptied before the checks, so a refused list never leaves the result of an
  // earlier call in it.
  pattern = Diffraction_Pattern{};
  init_err_instrm();
  if (n < 1) {
    detail::fail(" Number of Numors in the List was zero!");
    return;
  }
  const std::vector<int> index = active_positions(numors, n, active);
  if (index.empty()) {
    detail::fail(" Number of active Numors in the List was zero!");
    return;
  }
  // Positions count from 1 and the span from 0, hence the - 1. The index is known to be non-empty
  // here, which front and back require.
  const Powder_Numor_Type& first = numors[static_cast<std::size_t>(index.front() - 1)];
  const Powder_Numor_Type& last = numors[static_cast<std::size_t>(index.back() - 1)];
  // The name is cut to four characters before it is left-adjusted, so leading blanks use up part
  // of the four: " j53" gives "J53".
  sum_instrument = lsu::u_case(lsu::adjustl(lsu::fit_width(first.instrm, 4)));
  if (lsu::is_blank(sum_instrument)) {
    detail::fail(" The Instrument name for the first active numor was empty!");
    return;
  }
  const std::string code = lsu::trim(sum_instrument);
  if (code == "J4Q" || code == "J53") {
    Powder_Numor_Type sum;
    Add_Numor_Counts(numors, n, active, sum, calibration);
    // Add_Numor_Counts returns nothing, so its refusal is seen only in Err_Instrm. The
    // efficiencies are already applied in the sum; the calibration is passed on for the cell
    // positions alone.
    if (!Err_Instrm) Numor_To_Pattern(sum, pattern, normalisation, calibration, use_positions, use_order);
  } else if (code == "J4P") {
    Merge_Scan_Numors(numors, n, active, pattern, normalisation, calibration);
  } else if (code == "J8") {
    Merge_Bank_Numors(numors, n, active, pattern, normalisation, bank, calibration);
  }
  lsu::assign_text(title_suffix, runtime_format::format_line("(2(a,i7))", " Numors added from ", first.numor,
                                                             " to ", last.numor));
  // Must follow the conversion, which resets the pattern and sets its title. The suffix names the
  // first and last active numors only: with 2, 3 and 5 active it gives the numors at positions 2
  // and 5.
  lsu::assign_text(pattern.title, lsu::trim(pattern.title) + " " + lsu::trim(title_suffix));
}

// Can be called on its own, so it repeats the checks of the list. On a refusal sum stays in its
// initial state, because it is filled only after all tests have passed.
void Add_Numor_Counts(std::span<const Powder_Numor_Type> numors, int n, std::span<const bool> active,
                      Powder_Numor_Type& sum, const Calibration_Type* calibration) {
  detail::reset(sum);
  init_err_instrm();
  Init_Powder_Numor(sum);
  if (n < 1) {
    detail::fail(" Number of Numors in the List was zero!");
    return;
  }
  const std::vector<int> index = active_positions(numors, n, active);
  if (index.empty()) {
    detail::fail(" Number of active Numors in the List was zero!");
    return;
  }
  const Powder_Numor_Type& first = numors[static_cast<std::size_t>(index.front() - 1)];
  // Each numor is compared with the first and not with its neighbours, so two later ones may
  // differ by almost 0.2: with 1.50 first, both 1.42 and 1.58 are accepted.
  for (const int i : index)
    if (std::abs(first.wavelength - numors[static_cast<std::size_t>(i - 1)].wavelength) > 0.1f) {
      detail::fail("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
      return;
    }
  for (const int i : index)
    if (std::abs(first.scans(1) - numors[static_cast<std::size_t>(i - 1)].scans(1)) > 0.1f) {
      detail::fail("Impossible to add the numors selected. Not all Numors have the same initial Angle!");
      return;
    }
  // Title, scan and environment values of the sum are those of the first active numor; only
  // counts, monitor and time are accumulated. Monitor and time go back to zero because the loop
  // below adds the first numor again.
  sum = first;
  sum.counts.allocate(latx::bounds{1, sum.n_pixels}, latx::bounds{1, sum.n_frames});
  sum.monitor = sum.time = 0.0f;
  // Counts are added into column 1, which exists only if the first numor has a frame. Monitor and
  // time are summed in either case.
  const bool has_frame = sum.n_frames >= 1;
  for (const int i : index) {
    const Powder_Numor_Type& num = numors[static_cast<std::size_t>(i - 1)];
    sum.monitor += num.monitor;
    sum.time += num.time;
    // The number of cells is that of the first numor: further cells of a longer numor are left
    // out, and missing ones of a shorter numor add 0. The count is divided by the efficiency, so
    // 90 counts at 0.9 add 100.
    for (int c = 1; c <= sum.n_pixels && has_frame; ++c) {
      const float e = calibration ? cell_efficiency(*calibration, c) : 1.0f;
      if (e != 0.0f) sum.counts(c, 1) += count_of(num, c) / e;
    }
  }
}

void Numor_To_Pattern(const Powder_Numor_Type& numor, Diffraction_Pattern& pattern, std::optional<float> normalisation,
                      const Calibration_Type* calibration, std::optional<bool> use_positions,
                      std::optional<bool> use_order) {
  pattern = Diffraction_Pattern{};
  const int n = numor.n_pixels;
  ldp::Allocate_Diffraction_Pattern(pattern, n);
  if (ldp::Err_Pattern) return;
  const float s = numor.scans(1);
  const float h = numor.scans(2);
  const bool positions = calibration && use_positions.value_or(false);
  // Calibrated positions take precedence: use_order counts only when they are not in use, and both
  // need a calibration.
  const bool ordered = calibration && !positions && use_order.value_or(false);
  // The i-th cell in ascending calibrated position (the cell itself beyond the order).
  const auto cell = [&](int i) {
    return cell_order.allocated() && i <= cell_order.extent(1) ? cell_order(i) : i;
  };
  for (int i = 1; i <= n; ++i) {
    if (positions) {
      // Position and count are taken from the same cell k, so each count stays with its own angle
      // while the points are put in the order of cell_order. A cell without a calibrated position
      // is placed at the scan start s.
      const int k = cell(i);
      const float p = calibration->positions.allocated() && k >= 1 && k <= calibration->positions.extent(1)
                          ? calibration->positions(k)
                          : 0.0f;
      pattern.x(i) = p + s;
      pattern.y(i) = count_of(numor, k);
    } else {
      // A regular grid: with s = 10 and h = 0.05 the third point lies at 10.10. Reordering changes
      // which cell supplies the count, not the grid.
      pattern.x(i) = s + h * static_cast<float>(i - 1);
      pattern.y(i) = count_of(numor, ordered ? cell(i) : i);
    }
    // sigma holds the variance, set equal to the count, and not its square root. That is why the
    // normalisation multiplies it by f * f.
    pattern.sigma(i) = pattern.y(i);
    pattern.n_contrib(i) = 1;
  }
  lsu::assign_text(pattern.title, lsu::trim(numor.title) + ", Instr: " + lsu::trim(numor.instrm) +
                                      ", Header:" + lsu::trim(numor.header));
  lsu::assign_text(pattern.radiation_kind, "neutrons_cw");
  lsu::assign_text(pattern.scat_var, "2theta");
  lsu::assign_text(pattern.instr_name, numor.instrm);
  pattern.monitor = numor.monitor;
  pattern.count_time = numor.time;
  pattern.xmin = s;
  pattern.xmax = pattern.x(n);
  pattern.ymin = *std::min_element(pattern.y.begin(), pattern.y.end());
  pattern.ymax = *std::max_element(pattern.y.begin(), pattern.y.end());
  pattern.step = h;
  pattern.t_setting = numor.environment(1);
  pattern.t_sample = numor.environment(3);
  pattern.conv(1) = numor.wavelength;

  pattern.norm_monitor = numor.monitor;
  // Without a normalisation the counts stay as summed, and norm_monitor is the numor's own
  // monitor.
  if (!normalisation) return;
  const float u = *normalisation;
  // The sign of the argument chooses the reference: negative for a counting time of |u|, otherwise
  // a monitor of u.
  const float divisor = u < 0.0f ? numor.time : numor.monitor;
  if (divisor == 0.0f) {
    detail::fail(u < 0.0f ? " The numor cannot be normalised to a counting time: its counting time is zero"
                          : " The numor cannot be normalised to a monitor: its monitor is zero");
    return;
  }
  const float f = std::abs(u) / divisor;
  // For a counting time, the monitor is scaled by the same factor: u = -60 and a time of 300 give
  // f = 0.2 and a fifth of the monitor. For a monitor, the target itself is stored.
  pattern.norm_monitor = u < 0.0f ? numor.monitor * f : u;
  // Example: u = 1000 with a monitor of 50000 gives f = 0.02, so a count of 200 becomes 4 and its
  // variance 200 becomes 0.08.
  for (int i = 1; i <= n; ++i) {
    pattern.y(i) *= f;
    pattern.sigma(i) *= f * f;
  }
}

}  // namespace latx_instrument_data
