// The vertical integration of the multi-tube detector of J5Q: 128 tubes
// 1.25 degrees apart, 128 cells each. The normalised counts of every cell and
// frame are resampled on one 2theta grid (the image, written to j5q.bin),
// and a band of central cells is integrated into the powder pattern, each
// cell's angle corrected for the curvature of the Debye-Scherrer cones.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "latx_math_general.h"
#include "latx_module_error.h"
#include "latx_string_utilities.h"
#include "numfetch.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace numfetch {

namespace {

namespace lmg = latx_math_general;

constexpr int tubes = 128;
constexpr int cells = 128;
constexpr float tube_spacing = 1.25f;       // degrees
constexpr float sample_distance = 1500.0f;  // mm
constexpr float first_angle = 0.05f;        // 2theta of the first grid point
constexpr float interpolation_limit = 0.1f;
constexpr int image_unit = 27;

// Height of cell c in mm from the middle of the tube: cell 1 lies at -150, cell 128 at +150, with
// 127 equal steps between them.
float cell_height(int c) { return -150.0f + static_cast<float>(c - 1) * 300.0f / 127.0f; }

int nint(double x) { return static_cast<int>(std::lround(x)); }

// Returns void so that a check can report and leave in one statement, return fail(...).
void fail(std::string_view text) { latx::raise_error(lid::Err_Instrm, lid::Err_Instrm_Mess, text); }

}  // namespace

// The pattern is emptied first, so a failed check leaves it empty, with the message in
// lid::Err_Instrm_Mess. List positions run from 1 to n, and both numors and active must hold at
// least n entries. Without norm the first active numor supplies the monitor to normalise to,
// without percent all cells are integrated, and calibration may be null.
void Vertical_Integration(std::span<const lid::Powder_Numor_Type> numors, int n, std::span<const bool> active,
                          const latx::barray1<bool>& excluded_tubes, latx_diffraction_patterns::Diffraction_Pattern& pattern,
                          std::optional<float> norm, std::optional<float> percent,
                          const lid::Calibration_Type* calibration) {
  pattern = latx_diffraction_patterns::Diffraction_Pattern{};
  const double start = runtime_system::cpu_time();
  lmg::init_err_mathgen();
  lid::init_err_instrm();
  if (n < 1) return fail(" Number of Numors in the List is zero!");
  std::vector<int> used;  // list positions of the active numors
  for (int k = 1; k <= n; ++k)
    if (active[static_cast<std::size_t>(k - 1)]) used.push_back(k);
  if (used.empty()) return fail(" Number of active Numors in the List was zero!");
  // Takes a 1-based index among the active numors, as every loop over a below does, and turns it
  // into a 0-based index of the whole list.
  const auto numor = [&](int a) -> const lid::Powder_Numor_Type& {
    return numors[static_cast<std::size_t>(used[static_cast<std::size_t>(a - 1)] - 1)];
  };
  const int na = static_cast<int>(used.size());

  // Efficiencies and the active-cell mask (cell first, tube second).
  const bool calibrated = calibration && calibration->effic.allocated() && calibration->active.allocated() &&
                          calibration->effic.extent(1) >= cells && calibration->effic.extent(2) >= tubes &&
                          calibration->positions.allocated() && calibration->positions.extent(1) >= tubes;
  // The calibration is used as a whole or not at all: if one table is unallocated or too small,
  // every efficiency is 1, every cell is active and the nominal tube spacing gives the angles.
  const auto efficiency = [&](int c, int d) { return calibrated ? calibration->effic(c, d) : 1.0f; };
  const auto in_mask = [&](int c, int d) { return calibrated ? calibration->active(c, d) : true; };

  const float N = norm ? *norm : numor(1).frame_values(2, 1);
  int nf = 0;
  for (int a = 1; a <= na; ++a) {
    const lid::Powder_Numor_Type& p = numor(a);
    nf = std::max(nf, p.n_frames);
    // Sums the absolute steps of the bank, so movements back and forth add up instead of
    // cancelling. A scan may cover at most one tube spacing, 1.25 degrees.
    float moved = 0.0f;
    for (int f = 1; f + 1 <= p.n_frames; ++f) moved += std::fabs(p.frame_values(4, f + 1) - p.frame_values(4, f));
    if (moved > tube_spacing)
      return fail(" The number of frames and step for each frame are incompatible with this routine!");
  }
  if (nf < 1) return fail(" The active Numors have no frames!");

  // Corrected counts A(f, c, d, a), one orientation for all tubes, and tube angles B(f, d, a).
  latx::barray3<float> A_cells(nf * cells, tubes, na);
  latx::barray3<float> B(nf, tubes, na);
  // Frame and cell share the first index: frame 1 holds 1 to 128, and cell 1 of frame 2 is at 129.
  const auto A = [&](int f, int c, int d, int a) -> float& { return A_cells((f - 1) * cells + c, d, a); };
  float maxang = -1.0e30f;
  for (int a = 1; a <= na; ++a) {
    const lid::Powder_Numor_Type& p = numor(a);
    for (int f = 1; f <= p.n_frames; ++f) {
      const float monitor = p.frame_values(2, f);
      const float bank = p.frame_values(4, f);
      for (int d = 1; d <= tubes; ++d)
        for (int c = 1; c <= cells; ++c) {
          const float value = p.counts((d - 1) * cells + c, f) * N / monitor / efficiency(c, d);
          // Even tubes are stored reversed, so that a given c means the same height in every tube:
          // cell 1 of tube 2 goes to 128, while tube 1 keeps its order.
          A(f, d % 2 == 1 ? c : cells + 1 - c, d, a) = value;
        }
      if (calibrated) {
        for (int d = 1; d <= tubes; ++d) B(f, d, a) = calibration->positions(d) + bank;
      } else {
        // Without calibration the bank angle is that of the last tube and the others count down
        // from it, which puts tube 1 at 158.75 degrees below.
        B(f, tubes, a) = bank;
        for (int d = tubes - 1; d >= 1; --d) B(f, d, a) = B(f, d + 1, a) - tube_spacing;
      }
      for (int d = 1; d <= tubes; ++d) maxang = std::max(maxang, B(f, d, a));
    }
  }

  // The grid.
  const int np = cells * nf;
  // The step is a whole number of millidegrees, so the grid is built from integers and no rounding
  // error accumulates. One frame and a largest angle of 160 give 160000 / 127 = 1259.8, hence
  // 1260, and points at 0.05, 1.31, 2.57 degrees.
  const int step_mdeg = nint(1000.0 * maxang / (np - 1));
  const float step = static_cast<float>(step_mdeg) * 0.001f;
  std::vector<float> x(static_cast<std::size_t>(np));
  for (int k = 1; k <= np; ++k) x[static_cast<std::size_t>(k - 1)] = static_cast<float>(50 + (k - 1) * step_mdeg) * 0.001f;
  std::vector<int> point_count(static_cast<std::size_t>(np), 0);
  latx::barray2<float> I(cells, np), V(cells, np);
  for (int a = 1; a <= na; ++a) {
    const lid::Powder_Numor_Type& p = numor(a);
    for (int d = 1; d <= tubes; ++d) {
      if (excluded_tubes(d)) continue;
      for (int c = 1; c <= cells; ++c) {
        if (!in_mask(c, d)) continue;
        for (int f = 1; f <= p.n_frames; ++f) {
          const int k = lmg::locate_rb(x, B(f, d, a));
          const int e = std::max(f - 1, 1);
          const float delta = B(f, d, a) - B(e, d, a);
          // Interpolates linearly between the previous frame and this one: 100 at 10.0 degrees and
          // 140 at 10.2 give 130 at the grid point 10.15. Frame 1 is its own predecessor, so delta
          // is 0 and its count is taken unchanged, as it is for moves up to 0.1 degrees, which
          // also keeps the division away from zero.
          const float value = std::fabs(delta) > interpolation_limit
                                  ? (x[static_cast<std::size_t>(k - 1)] - B(e, d, a)) / delta *
                                            (A(f, c, d, a) - A(e, c, d, a)) +
                                        A(e, c, d, a)
                                  : A(f, c, d, a);
          I(c, k) += value;
          ++point_count[static_cast<std::size_t>(k - 1)];
        }
      }
    }
  }
  int m = 0;
  for (int d = 1; d <= tubes; ++d)
    for (int c = 1; c <= cells; ++c) m += in_mask(c, d) ? 1 : 0;
  for (int k = 1; k <= np; ++k) {
    // One factor per grid point, shared by its 128 cells: the more cells and frames fell on the
    // point, the smaller it is. The lower bound of 1 avoids dividing by zero where nothing fell.
    const float g = static_cast<float>(m) / static_cast<float>(std::max(point_count[static_cast<std::size_t>(k - 1)], 1));
    for (int c = 1; c <= cells; ++c) {
      // Must come before the next line, because it needs the unscaled sum: a factor g on the
      // intensity means g squared on its variance.
      V(c, k) = I(c, k) * g * g;
      I(c, k) = I(c, k) * g;
    }
  }
  // If the file can't be opened only the image is skipped; the pattern is still computed. The file
  // holds the two dimensions, then the values with the cell running fastest.
  if (runtime_units::open(image_unit, "j5q.bin", {.status = "replace", .access = "stream"}) ==
      runtime_iostat::iostat_ok) {
    std::vector<std::int32_t> image(static_cast<std::size_t>(cells) * np);
    for (int k = 1; k <= np; ++k)
      for (int c = 1; c <= cells; ++c)
        image[static_cast<std::size_t>((k - 1) * cells + (c - 1))] = static_cast<std::int32_t>(nint(I(c, k)));
    runtime_units::write_items(image_unit, std::int32_t{cells}, std::int32_t{np}, image);
    runtime_units::close(image_unit);
  }

  // The pattern.
  latx_diffraction_patterns::Allocate_Diffraction_Pattern(pattern, np);
  for (int k = 1; k <= np; ++k) pattern.x(k) = x[static_cast<std::size_t>(k - 1)];
  // The last grid point is left out of the pattern, and the integration below stops before it too.
  pattern.npts = np - 1;
  const lid::Powder_Numor_Type& head = numors[0];
  pattern.title = latx_string_utilities::fit_width(latx_string_utilities::trim(head.title), 180);
  pattern.radiation_kind = latx_string_utilities::fit_width("neutron", 20);
  pattern.scat_var = latx_string_utilities::fit_width("2theta", 20);
  pattern.instr_name = latx_string_utilities::fit_width("J5Q", 20);
  pattern.xmin = first_angle;
  pattern.xmax = maxang;
  pattern.step = step;
  pattern.monitor = head.frame_values.allocated() ? head.frame_values(2, 1) : head.monitor;
  pattern.t_setting = head.environment(1);
  pattern.t_sample = head.environment(3);
  pattern.conv(1) = head.wavelength;

  const float central = percent.value_or(100.0f);
  // Half the number of cells, counted from the middle: 100 percent gives 64 and cells 1 to 128, 50
  // percent gives 32 and cells 33 to 96. At least cells 64 and 65 remain.
  const int h = std::clamp(nint(central * 0.64f), 1, 64);
  runtime_units::write_line(screen_unit, runtime_format::format_line("(A,2I4)", " => Vertical Integration between cells: ",
                                                                     65 - h, 64 + h));
  std::vector<float> G(cells + 1);
  // Cosine of each cell's elevation above or below the horizontal plane; element 0 is unused.
  for (int c = 1; c <= cells; ++c) G[static_cast<std::size_t>(c)] = std::cos(std::atan2(cell_height(c), sample_distance));
  for (int k = 1; k <= np - 1; ++k)
    for (int c = 65 - h; c <= 64 + h; ++c) {
      // The cosine of the true scattering angle is the product of the cosines of elevation and
      // horizontal angle. For an end cell, 150 mm high at 1500 mm, a horizontal angle of 10
      // degrees becomes about 11.5.
      const float t = lmg::acosd_sp(G[static_cast<std::size_t>(c)] * lmg::cosd_sp(x[static_cast<std::size_t>(k - 1)]));
      // Inverts the grid formula to find the nearest point; angles that land outside points 1 to
      // np - 1 are dropped.
      const int j = nint((t - first_angle) / step) + 1;
      if (j >= 1 && j <= np - 1) {
        pattern.y(j) += I(c, k);
        pattern.sigma(j) += V(c, k);
        ++pattern.n_contrib(j);
      }
    }
  for (int j = 1; j <= np; ++j) {
    // Sums become means, so the variance is divided by the square of the number of contributions.
    // Points without any are divided by 1.
    const float q = static_cast<float>(std::max(pattern.n_contrib(j), 1));
    pattern.y(j) /= q;
    pattern.sigma(j) /= q * q;
  }
  const float seconds = static_cast<float>(runtime_system::cpu_time() - start);
  runtime_units::write_line(screen_unit, runtime_format::format_line(
                                             "(A,F8.2,A)", " => CPU-time for calculating and writing image and diff-pat: ",
                                             seconds, " seconds"));
}

}  // namespace numfetch
