// The time-variable reader: pairs of counting time and counts, the counts
// normalised to the mean counting time.
#include <array>
#include <string>
#include <vector>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_string_utilities.h"
#include "runtime_io.h"
#include "runtime_iostat.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::fail;

// Reads a title, three lines that are skipped, the range, then one pair of time and counts per
// point. A first pass over the pairs checks the times and sums them; the second needs the finished
// mean to normalise the counts.
void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* instr_message = " Error in  Intensity file, check your instr parameter!";
  detail::clear_error();
  detail::begin_file();
  Diffraction_Pattern& p = pattern;
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  std::string line;
  const bool title_read = detail::read_text(unit, line, 180);
  lsu::assign_text(p.title, title_read ? line : std::string());
  bool ok = title_read;
  for (int k = 2; k <= 4 && ok; ++k) ok = detail::read_text(unit, line, 132);
  std::array<float, 3> range{};
  if (!ok) {
    fail(instr_message);
    return;
  }
  if (!detail::read_free_values(unit, range, instr_message)) return;
  p.xmin = range[0], p.step = range[1], p.xmax = range[2];
  const int range_line = detail::lines_read;
  const int n = detail::points_of_range(p.xmin, p.step, p.xmax, 1.5f);
  p.npts = n;
  if (n < 1 || !detail::allocate_points(p, n, instr_message)) {
    fail(instr_message);
    return;
  }
  // Flat storage: point i has its time at index 2(i - 1) and its counts right after, so point 3
  // uses elements 4 and 5.
  std::vector<float> pairs(2 * static_cast<std::size_t>(n));
  if (!detail::read_fixed_values(unit, detail::fields_of(5, {{6}, {10}}), pairs, instr_message, range_line)) return;
  double time_sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const float time = pairs[2 * static_cast<std::size_t>(i - 1)];
    // The time is a divisor in the second loop, so zero, tiny and negative times end the read
    // here.
    if (time < 1.0e-6f) {
      fail(" Zero time in *.DAT ");
      return;
    }
    p.x(i) = p.xmin + static_cast<float>(i - 1) * p.step;
    p.y(i) = pairs[2 * static_cast<std::size_t>(i - 1) + 1];
    time_sum += time;
  }
  const float mean_time = static_cast<float>(time_sum / n);
  for (int i = 1; i <= n; ++i) {
    // Counts are rescaled as if each point had been measured for the mean time: 100 counts in 4 s
    // with a mean of 2 s become 50.
    p.y(i) = mean_time * p.y(i) / pairs[2 * static_cast<std::size_t>(i - 1)];
    p.sigma(i) = p.y(i);
  }
  if (!detail::finite_points(p)) return;
  detail::set_extremes(p);
}

}  // namespace latx_diffraction_patterns
