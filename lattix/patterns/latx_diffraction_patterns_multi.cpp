// Files of several patterns: the banks of an ISIS profile file.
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
using detail::begins_with;
using detail::fail;

namespace {

// read_text cuts or pads each line to this width, so line[0] exists even for an empty line, and
// text beyond column 132 is not seen.
constexpr std::size_t line_width = 132;
constexpr const char* read_message = " Error reading an ISIS profile DATA file";

// Frees the point arrays of a record and lowers their flags.
void drop_points(Diffraction_Pattern& p) {
  // Each array is paired with its own flag, so that none is freed while its flag still says it is
  // there.
  for (auto [a, flag] : {std::pair{&p.x, &p.has_x}, std::pair{&p.y, &p.has_y}, std::pair{&p.sigma, &p.has_sigma},
                         std::pair{&p.ycalc, &p.has_ycalc}, std::pair{&p.bgr, &p.has_bgr}}) {
    a->deallocate();
    *flag = false;
  }
  p.point_status.deallocate();
  p.has_status = false;
  p.n_contrib.deallocate();
  p.npts = 0;
}

// One bank from its data lines; false (error raised) when a line cannot be read.
bool read_bank(Diffraction_Pattern& p, const std::vector<std::string>& lines, std::size_t first, std::size_t last,
               float factor, bool ralf) {
  const int capacity = static_cast<int>(last - first);
  if (capacity < 1) {
    drop_points(p);
    detail::set_extremes(p);
    return true;
  }
  Allocate_Diffraction_Pattern(p, capacity);
  int n = 0;
  double step_sum = 0.0;
  double variance_sum = 0.0;
  for (std::size_t l = first; l < last; ++l) {
    const std::string& line = lines[l];
    if (line[0] == '!' || line[0] == '#') continue;
    if (lsu::is_blank(line)) {
      // A blank line closes a RALF bank but is an error in the other layout. Indices run from 0,
      // hence the + 1 in the reported line number.
      if (ralf) break;
      detail::fail_at_line(read_message, static_cast<int>(l) + 1, "a blank line among the points of the bank");
      return false;
    }
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (runtime_format::read_list(line, x, y, s) != runtime_iostat::iostat_ok || !std::isfinite(x) ||
        !std::isfinite(y) || !std::isfinite(s)) {
      detail::fail_at_line(
          read_message, static_cast<int>(l) + 1,
          "\"" + detail::shifted(line).substr(0, 60) + "\" is not a position, a count and its deviation");
      return false;
    }
    // A fourth number: the line holds several points, as the banks of other
    // layouts do, whose first three numbers would read as a wrong point.
    float fourth = std::nanf("");
    // The NaN put in beforehand shows whether a fourth number was really stored: "1 2 3 4" gives 4
    // and is refused, while "1 2 3" leaves the NaN or fails to read.
    if (runtime_format::read_list(line, x, y, s, fourth) == runtime_iostat::iostat_ok && !std::isnan(fourth)) {
      detail::fail_at_line(read_message, static_cast<int>(l) + 1,
                           "\"" + detail::shifted(detail::shifted(line).substr(0, 60)) +
                               "\" holds more numbers than one point, a position, a count and its deviation");
      return false;
    }
    // A closing line such as "0 0 0" ends the bank before n is raised, so it is not stored as a
    // point.
    if (std::abs(x) < 0.1f && y < 0.1f && s < 0.1f) break;
    ++n;
    p.x(n) = x;
    p.y(n) = factor * y;
    // sigma holds variances, not deviations: with a factor of 1000, a deviation of 0.02 becomes 20
    // and is stored as 400.
    const float variance = (factor * s) * (factor * s);
    variance_sum += variance;
    p.sigma(n) = variance < 0.1f ? factor : variance;
    if (n >= 2) step_sum += p.x(n) - p.x(n - 1);
  }
  const int read = n;
  // The x values of a RALF bank are bin edges, so n lines make n - 1 bins. Counts are divided by
  // the bin width and variances by its square: over a bin from 100 to 110, a count of 50 becomes 5
  // and a variance of 200 becomes 2.
  if (ralf && n >= 1) {
    // The last value read is the upper edge of the last bin.
    --n;
    for (int i = 1; i <= n; ++i) {
      // For i = n this reads the edge just taken off the count, which is still in the array. The
      // negated test below refuses a NaN width as well as a zero or negative one.
      const float w = p.x(i + 1) - p.x(i);
      if (!(w > 0.0f)) {
        fail(read_message);
        return false;
      }
      p.y(i) /= w;
      p.sigma(i) /= w * w;
    }
  }
  p.npts = n;
  if (n >= 1) {
    p.xmin = p.x(1);
    p.xmax = p.x(n);
  }
  // Divided by the intervals read, not by the points kept, because step_sum includes the last
  // edge: edges 100, 110 and 130 give 30 / 2 = 15 for two bins.
  p.step = read > 1 ? static_cast<float>(step_sum / (read - 1)) : 0.0f;
  // variance_sum was gathered before small variances were replaced by the factor, so a bank with
  // practically no deviations is still recognised here and takes |y|, after any division by the
  // bin width.
  if (variance_sum < 0.1)
    for (int i = 1; i <= n; ++i) p.sigma(i) = std::abs(p.y(i));
  detail::set_extremes(p);
  return true;
}

}  // namespace

// Loads the whole file into memory, notes where the BANK lines are and hands each slice between
// them to read_bank. On entry n_patt is the number of patterns offered, on success the number of
// banks found. A bank that fails stops the reading with the error raised; the banks before it stay
// filled.
void Read_Isis_Banks(int unit, std::span<Diffraction_Pattern> patterns, int& n_patt) {
  for (Diffraction_Pattern& p : patterns) {
    p.constant_step = false;
    p.t_sample = p.t_setting = p.monitor = 0.0f;
  }
  std::vector<std::string> lines;
  std::vector<std::size_t> banks;  // line index of each BANK line
  for (std::string line; detail::read_text(unit, line, line_width);) {
    if (begins_with(line, "BANK")) banks.push_back(lines.size());
    lines.push_back(line);
  }
  runtime_units::rewind(unit);
  // The smaller of the caller's count and the span's size, which keeps patterns[k - 1] in range
  // below.
  const int offered = std::min(n_patt, static_cast<int>(patterns.size()));
  const int b = static_cast<int>(banks.size());
  if (offered < 1 || b > offered) {
    fail(" Error in Intensity file, wrong number of patterns !");
    return;
  }
  n_patt = b;
  // A file without banks is no error here: n_patt is 0, and the return protects the calls of
  // front() that follow.
  if (b == 0) return;

  // The header: the title on line 1 and the intensity factor of a "fac_y" line.
  const std::string title = lines.front().substr(0, 120);
  float factor = 1000.0f;
  // Looks between the title and the first BANK line. The last readable factor wins, and one that
  // cannot be read leaves the value found before it.
  for (std::size_t l = 1; l < banks.front(); ++l)
    if (const std::size_t k = lines[l].find("fac_y"); k != std::string::npos) {
      float f = factor;
      if (runtime_format::read_list(std::string_view(lines[l]).substr(k + 5), f) == runtime_iostat::iostat_ok &&
          std::isfinite(f))
        factor = f;
    }
  // Judged by the first BANK line and applied to every bank of the file.
  const bool ralf = lines[banks.front()].find("RALF") != std::string::npos;
  for (int k = 1; k <= b; ++k) {
    Diffraction_Pattern& p = patterns[static_cast<std::size_t>(k - 1)];
    lsu::assign_text(p.title, title);
    const std::size_t first = banks[static_cast<std::size_t>(k - 1)] + 1;
    const std::size_t last = k < b ? banks[static_cast<std::size_t>(k)] : lines.size();
    if (!read_bank(p, lines, first, last, factor, ralf)) return;
  }
}

void Read_Multi_Pattern_File(std::string_view file_name, std::span<Diffraction_Pattern> patterns, int& n_patt,
                             std::optional<std::string_view> mode) {
  detail::clear_error();
  const std::string name = lsu::trim(file_name);
  const int unit = detail::open_for_reading(name, " Error opening the file ");
  if (unit == 0) return;
  // The name is split at its last backslash: "data\run.dat" gives the file "run.dat" and the
  // directory "data\".
  const std::size_t slash = name.rfind('\\');
  for (Diffraction_Pattern& p : patterns) {
    lsu::assign_text(p.source_file, slash == std::string::npos ? name : name.substr(slash + 1));
    lsu::assign_text(p.source_dir, slash == std::string::npos ? std::string(".\\") : name.substr(0, slash + 1));
  }
  const std::string key = mode ? lsu::trim(lsu::u_case(*mode)) : std::string();
  if (key == "ISIS") {
    Read_Isis_Banks(unit, patterns, n_patt);
    // The labels go to every pattern of the span, also those beyond n_patt and also after a failed
    // read.
    for (Diffraction_Pattern& p : patterns) {
      lsu::assign_text(p.radiation_kind, "neutrons_tof");
      lsu::assign_text(p.scat_var, "TOF");
      lsu::assign_text(p.legend_x, "TOF (micro-seconds)");
      lsu::assign_text(p.legend_y, "Intensity (arb. units)");
      lsu::assign_text(p.instr_name, " 14  - " + std::string(*mode));
    }
  } else {
    // Without a mode, and for the modes that read no pattern, nothing is read.
    n_patt = 0;
    // XYSIGMA and GSAS, like a missing mode, end with n_patt = 0 and no error from this branch;
    // another key raises one.
    if (mode && key != "XYSIGMA" && key != "GSAS") fail("Invalid Mode");
  }
  if (runtime_units::close(unit) != runtime_iostat::iostat_ok) fail(" Problems closing data file");
}

}  // namespace latx_diffraction_patterns
