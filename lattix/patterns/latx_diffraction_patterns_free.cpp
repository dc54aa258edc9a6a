// The free-format reader: a header, a range line (first x, step, last x) or a
// BANK line, then the intensities in free format.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "latx_diffraction_patterns.h"
#include "latx_diffraction_patterns_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace latx_diffraction_patterns {

namespace lsu = latx_string_utilities;
using detail::fail;
using detail::find_text;

namespace {

constexpr std::size_t line_width = 180;
constexpr const char* range_message =
    " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !";

// A real read in free format from position pos (from 1) of the line; 0 when none can be read.
float real_from(const std::string& line, int pos) {
  float v = 0.0f;
  const std::string_view rest = static_cast<std::size_t>(pos) <= line.size()
                                    ? std::string_view(line).substr(static_cast<std::size_t>(pos - 1))
                                    : std::string_view();
  return runtime_format::read_list(rest, v) == runtime_iostat::iostat_ok ? v : 0.0f;
}

// The keywords of a comment line, all of them.
void read_comment(Diffraction_Pattern& p, const std::string& line, bool& title_found) {
  if (const int k = find_text(line, "Legend_X"); k > 0) lsu::assign_text(p.legend_x, detail::text_from(line, k + 9));
  if (const int k = find_text(line, "Legend_Y"); k > 0) lsu::assign_text(p.legend_y, detail::text_from(line, k + 9));
  if (const int k = find_text(line, "Scattering variable:"); k > 0)
    lsu::assign_text(p.scat_var, detail::text_from(line, k + 20));
  if (const int k = find_text(line, "TSAMP"); k > 0) p.t_sample = real_from(line, k + 5);
  if (const int k = find_text(line, "TITLE"); k > 0) {
    lsu::assign_text(p.title, static_cast<std::size_t>(k + 5) < line.size() ? lsu::trim(line.substr(k + 5)) : "");
    title_found = true;
  }
}

// The BANK form of the range line: bank number and points in columns 5-41,
// first x and step in columns 47-90.
bool read_bank_range(Diffraction_Pattern& p, const std::string& line) {
  int bank = 0;
  int n = 0;
  if (runtime_format::read_list(std::string_view(line).substr(4, 37), bank, n) != runtime_iostat::iostat_ok ||
      runtime_format::read_list(std::string_view(line).substr(46, 44), p.xmin, p.step) !=
          runtime_iostat::iostat_ok) {
    fail(range_message);
    return false;
  }
  p.npts = n;
  p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
  return true;
}

// The three-number form: first x, step and last x, and the title that may follow.
bool read_number_range(Diffraction_Pattern& p, const std::string& line, const std::array<std::string, 10>& words) {
  std::array<float, 3> v{};
  std::array<int, 3> ints{};
  int count = 0;
  lsu::getnum(lsu::trim(words[0]) + " " + lsu::trim(words[1]) + " " + lsu::trim(words[2]), v, ints, count);
  if (count != 3) return false;
  p.xmin = v[0];
  p.step = v[1];
  p.xmax = v[2];
  if (!(p.step > 1.0e-6f)) {
    detail::fail_at_line(" Error in Intensity file, Step value was zero!", detail::lines_read,
                         "value 2, \"" + lsu::trim(words[1]) + "\", is not a step");
    return true;
  }
  const double n = (static_cast<double>(p.xmax) - p.xmin) / p.step + 1.0;
  p.npts = n > detail::max_pattern_points ? detail::max_pattern_points + 1 : detail::nint(n);
  const std::string third = lsu::trim(words[2]);
  const std::size_t at = line.find(third);
  const std::size_t from = at + third.size() + 1;
  if (at != std::string::npos && from < line.size() && !lsu::is_blank(line.substr(from)))
    lsu::assign_text(p.title, lsu::trim(line.substr(from)));
  return true;
}

// Reads the header up to the range line; false (error raised) on failure.
bool read_header(int unit, Diffraction_Pattern& p) {
  bool title_found = false;
  int header_lines = 0;
  std::string line;
  for (;;) {
    if (!detail::read_text(unit, line, line_width)) {
      fail(" End of file *.dat");
      return false;
    }
    line = lsu::adjustl(line);
    if (line[0] == '!' || line[0] == '#') {
      read_comment(p, line, title_found);
      continue;
    }
    if (line.compare(0, 4, "BANK") == 0) return read_bank_range(p, line);
    std::array<std::string, 10> words;
    words.fill(std::string(20, ' '));
    int nwords = 0;
    lsu::getword(line, words, nwords);
    if (nwords >= 3 && read_number_range(p, line, words)) return !Err_Pattern;
    // Three words that begin as numbers are the range line, one of them not read whole: a header
    // line begins with a word of its own.
    if (nwords >= 3 && std::all_of(words.begin(), words.begin() + 3, [](const std::string& w) {
          return lsu::begins_as_number(lsu::trim(w));
        })) {
      for (int k = 0; k < 3; ++k) {
        float v = 0.0f;
        const std::string word = lsu::trim(words[static_cast<std::size_t>(k)]);
        if (runtime_format::read_list(word, v) != runtime_iostat::iostat_ok || !std::isfinite(v)) {
          detail::fail_at_line(range_message, detail::lines_read,
                               "value " + std::to_string(k + 1) + ", \"" + word + "\", is not a number");
          return false;
        }
      }
    }
    if (nwords >= 3)
      if (const int k = find_text(line, "TSAMP"); k > 0) p.t_sample = real_from(line, k + 5);
    if (!title_found) {
      lsu::assign_text(p.title, lsu::trim(line));
      title_found = true;
    }
    if (++header_lines > 7) {
      fail(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
      return false;
    }
  }
}

}  // namespace

void Read_Pattern_Free(int unit, Diffraction_Pattern& pattern) {
  detail::clear_error();
  detail::begin_file();
  Diffraction_Pattern& p = pattern;
  lsu::assign_text(p.scat_var, "2theta");
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  p.xmin = p.xmax = p.step = 0.0f;
  if (!read_header(unit, p)) return;
  if (p.npts <= 10 || p.npts > detail::max_pattern_points || p.xmin > p.xmax || p.step > p.xmax) {
    detail::fail_at_line(range_message, detail::lines_read, "the first x, step and last x give no range of points");
    return;
  }
  if (!detail::allocate_points(p, p.npts, range_message)) return;
  const int range_line = detail::lines_read;
  if (!detail::read_free_values(unit, detail::first_points(p.y, p.npts),
                                " Error in Intensity file, Number of intensities values is wrong!!", range_line))
    return;
  for (int j = 1; j <= p.npts; ++j) {
    p.sigma(j) = p.y(j);
    p.x(j) = p.xmin + static_cast<float>(j - 1) * p.step;
  }
  if (!detail::finite_points(p)) return;
  detail::set_extremes(p);
  if (lsu::trim(p.scat_var) == "2theta" && p.xmax > 180.0f) lsu::assign_text(p.scat_var, "TOF");
}

}  // namespace latx_diffraction_patterns
