// Noisy points: isolated oscillating spikes replaced by the mean of their neighbours.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::nint;
using runtime_format::format_line;
using runtime_units::write_line;

namespace {

// The explanation that opens the report.
void write_explanation(int unit, const std::string& title) {
  // The names printed here are c[0] to c[4], sc, dif1 and dif2 of Check_Noisy_Points, so a change
  // of the test there must be made in this text too. The printed 8*sqrt(sum/4) equals the
  // 4*sqrt(sum) that is computed.
  for (const std::string& text :
       {" => Analysis of Noisy points of Pattern " + lsu::trim(title), std::string(), std::string(),
        std::string(" => A Noisy point means the following:"), std::string(),
        std::string("        NoMono .and. Iosci = .true. "), std::string(), std::string(" where:"), std::string(),
        std::string("     ci2 : counts at          left-left position"),
        std::string("     ci1 : counts at               left position"),
        std::string("     cc  : counts at            current position"),
        std::string("     cd1 : counts at              right position"),
        std::string("     cd2 : counts at              right position"),
        std::string("     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)"), std::string("     dif1: cc -2.0*ci1+ci2"),
        std::string("     dif2: cc -2.0*cd1+cd2"), std::string("    Iosci: .not.(dif1 < sc .or. dif2 < sc)"),
        std::string("   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2"), std::string("  cc(new): 0.5*(ci1+cd1)"),
        std::string()})
    write_line(unit, text);
}

// Strict in both directions: 1 2 3 4 5 is monotonic, but 1 2 2 3 4 is not, since the equal pair
// clears both flags.
bool monotonic(const float (&c)[5]) {
  bool up = true, down = true;
  for (int k = 1; k < 5; ++k) {
    up = up && c[k] > c[k - 1];
    down = down && c[k] < c[k - 1];
  }
  return up || down;
}

}  // namespace

void Check_Noisy_Points(Diffraction_Pattern& pattern, int& n_noisy, bool report) {
  detail::clear_error();
  n_noisy = 0;
  Diffraction_Pattern& p = pattern;
  // Held to the size of y, so that a larger npts cannot lead the copy below past the array.
  const int n = std::min<int>(p.npts, static_cast<int>(p.y.size()));
  if (n < 1) {
    detail::fail("No Pattern points are defined");
    return;
  }
  int unit = -1;
  if (report) {
    lsu::get_logunit(unit);
    // A report that cannot be opened is dropped without an error; unit = -1 turns off the writes
    // below and the check goes on.
    if (unit < 1 || runtime_units::open(unit, "NoisyPoints.inf", {.status = "replace", .action = "write"}) !=
                        runtime_iostat::iostat_ok)
      unit = -1;
    if (unit > 0) write_explanation(unit, p.title);
  }
  std::vector<float> w(p.y.begin(), p.y.begin() + n);
  // l is the centre counted from 1 while w counts from 0. The two points at each end lack
  // neighbours and are not tested, so fewer than five points give no noisy point.
  for (int l = 3; l <= n - 2; ++l) {
    const float c[5] = {w[l - 3], w[l - 2], w[l - 1], w[l], w[l + 1]};  // ci2, ci1, cc, cd1, cd2
    // The negated comparison rejects NaN along with zero and negative counts, which also keeps the
    // square root below defined.
    if (std::any_of(std::begin(c), std::end(c), [](float v) { return !(v > 0.0f); }) || monotonic(c)) continue;
    // With four neighbours of 100, sc is 4 * sqrt(400) = 80. A centre of 200 gives dif1 = dif2 =
    // 100 and is replaced by 100; a centre of 170 gives 70 and stays.
    const float sc = 4.0f * std::sqrt(c[0] + c[1] + c[3] + c[4]);
    const float dif1 = c[2] - 2.0f * c[1] + c[0];
    const float dif2 = c[2] - 2.0f * c[3] + c[4];
    if (dif1 < sc || dif2 < sc) continue;
    const float replaced = 0.5f * (c[1] + c[3]);
    if (unit > 0)
      write_line(unit, format_line("(a,2i6,a,i6,a,i6,a,a,2i6)", "   Counts-left: ", nint(c[0]), nint(c[1]),
                                   " Counts: ", nint(c[2]), " (", nint(replaced), ")", " Counts-right: ", nint(c[3]),
                                   nint(c[4])));
    ++n_noisy;
    // Written into the working copy at once, so the windows of the next two points see the
    // corrected value as their left neighbour.
    w[l - 1] = replaced;
  }
  if (unit > 0) {
    write_line(unit, "");
    if (n_noisy == 0)
      write_line(unit, " => No noisy points were found for this Pattern!");
    else if (n_noisy == 1)
      write_line(unit, " => Only one noisy point was found for this Pattern!");
    else
      write_line(unit, format_line("(a,i3,a)", " => A ", n_noisy, " noisy points were found for this Pattern!"));
    runtime_units::close(unit);
  }
  // Just y is written back; sigma, ymin and ymax keep the values they had.
  for (int i = 1; i <= n; ++i) p.y(i) = w[static_cast<std::size_t>(i - 1)];
}

}  // namespace latx_diffraction_patterns
