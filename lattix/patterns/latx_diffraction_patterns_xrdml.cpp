// The PANalytical XRDML reader: a few fixed tags found by searching the lines
// of the document; the counts of every scan are summed into one pattern.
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
using detail::fail;

namespace {

constexpr const char* intensities_tag = "<intensities unit=\"counts\">";
const std::string eof_text = " Error reading a profile XRDML-DATA file: end of file while trying to read ";

// The next line, whole: the counts of a scan stand on one line, however long; false
// at the end of the file.
bool next_line(int unit, std::string& line) { return detail::read_whole_line(unit, line); }

bool holds(const std::string& line, std::string_view tag) { return line.find(tag) != std::string::npos; }

// The elements that hold the counts of a scan: <intensities> up to version 1.5 of the format,
// <counts> from version 2.0 on.
struct scan_element {
  std::string_view open, close;
};
constexpr scan_element scan_elements[] = {{intensities_tag, "</intensities>"},
                                          {"<counts unit=\"counts\">", "</counts>"}};

// The element of the counts of a scan that the line holds; null when it holds none.
const scan_element* scan_element_of(const std::string& line) {
  for (const scan_element& e : scan_elements)
    if (holds(line, e.open)) return &e;
  return nullptr;
}

// Reads lines until one holds the tag; false at the end of the file.
bool find_line(int unit, std::string& line, std::string_view tag) {
  while (next_line(unit, line))
    if (holds(line, tag)) return true;
  return false;
}

// The text between the opening and the closing tag on the line; empty when
// the closing tag is missing or comes first.
std::string_view between(const std::string& line, std::string_view open, std::string_view close) {
  const std::size_t from = line.find(open);
  if (from == std::string::npos) return {};
  const std::size_t start = from + open.size();
  const std::size_t end = line.find(close, start);
  return end == std::string::npos ? std::string_view() : std::string_view(line).substr(start, end - start);
}

// The value between the tags read in free format; false when it cannot be read.
bool tag_value(const std::string& line, std::string_view open, std::string_view close, float& value) {
  float v = 0.0f;
  if (runtime_format::read_list(between(line, open, close), v) != runtime_iostat::iostat_ok || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

// The four wavelength lines, consecutive and in this order.
bool read_wavelengths(int unit, Diffraction_Pattern& p) {
  std::string line;
  for (;;) {
    if (!find_line(unit, line, "<kAlpha1 unit=\"Angstrom\">")) return false;
    if (!tag_value(line, "<kAlpha1 unit=\"Angstrom\">", "</kAlpha1>", p.conv(1))) return false;
    if (!next_line(unit, line)) return false;
    if (!holds(line, "<kAlpha2 unit=\"Angstrom\">")) continue;
    if (!tag_value(line, "<kAlpha2 unit=\"Angstrom\">", "</kAlpha2>", p.conv(2))) return false;
    if (!next_line(unit, line)) return false;
    if (!holds(line, "<kBeta unit=\"Angstrom\">")) continue;
    if (!tag_value(line, "<kBeta unit=\"Angstrom\">", "</kBeta>", p.conv(4))) return false;
    if (!next_line(unit, line)) return false;
    if (!holds(line, "<ratioKAlpha2KAlpha1>")) continue;
    return tag_value(line, "<ratioKAlpha2KAlpha1>", "</ratioKAlpha2KAlpha1>", p.conv(3));
  }
}

// The number of blank-separated words of the text.
int word_count(std::string_view text) {
  int n = 0;
  for (std::size_t p = 0; (p = text.find_first_not_of(' ', p)) != std::string_view::npos; ++n)
    p = std::min(text.find(' ', p), text.size());
  return n;
}

}  // namespace

void Read_Pattern_Xrdml(int unit, Diffraction_Pattern& pattern) {
  detail::clear_error();
  detail::begin_file();
  Diffraction_Pattern& p = pattern;
  p.t_sample = p.t_setting = p.monitor = 0.0f;

  std::string line;
  int nscans = 0;
  while (next_line(unit, line) && !holds(line, "</xrdMeasurement>"))
    if (scan_element_of(line)) ++nscans;
  runtime_units::rewind(unit);
  detail::begin_file();

  if (!read_wavelengths(unit, p)) {
    fail(eof_text + "Wavelength");
    return;
  }
  if (!find_line(unit, line, "<positions axis=\"2Theta\" unit=\"deg\">")) {
    fail(eof_text + "positions axis=\"2Theta\" ");
    return;
  }
  if (!find_line(unit, line, "<startPosition>") ||
      !tag_value(line, "<startPosition>", "</startPosition>", p.xmin)) {
    fail(eof_text + "2Theta_min");
    return;
  }
  if (!find_line(unit, line, "<endPosition>") || !tag_value(line, "<endPosition>", "</endPosition>", p.xmax)) {
    fail(eof_text + "<endPosition>");
    return;
  }
  std::vector<std::string> scans;
  std::vector<int> scan_lines;
  while (static_cast<int>(scans.size()) < nscans && next_line(unit, line)) {
    const scan_element* e = scan_element_of(line);
    if (!e) continue;
    scans.emplace_back(lsu::adjustl(between(line, e->open, e->close)));
    scan_lines.push_back(detail::lines_read);
  }
  if (nscans == 0 || static_cast<int>(scans.size()) < nscans) {
    fail(eof_text + intensities_tag);
    return;
  }

  const int n = std::max(1, word_count(scans.front()));
  if (!detail::allocate_points(p, n, eof_text + "\"counts\"")) return;
  p.step = n > 1 ? (p.xmax - p.xmin) / static_cast<float>(n - 1) : 0.0f;
  std::vector<int> counts(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < scans.size(); ++k) {
    const std::string& scan = scans[k];
    const std::string message = " Error reading a profile XRDML-DATA file: the counts of scan " + std::to_string(k + 1);
    if (word_count(scan) != n) {
      detail::fail_at_line(message, scan_lines[k],
                           std::to_string(word_count(scan)) + " counts, where scan 1 has " + std::to_string(n));
      return;
    }
    if (runtime_format::read_list(scan, std::span<int>(counts)) != runtime_iostat::iostat_ok) {
      detail::fail_at_line(message, scan_lines[k], "a count is not a whole number");
      return;
    }
    for (int i = 1; i <= n; ++i) p.y(i) += static_cast<float>(counts[static_cast<std::size_t>(i - 1)]);
  }
  for (int i = 1; i <= n; ++i) {
    p.x(i) = p.xmin + static_cast<float>(i - 1) * p.step;
    p.sigma(i) = std::abs(p.y(i));
  }
  if (!detail::finite_points(p)) return;
  detail::set_extremes(p);
}

}  // namespace latx_diffraction_patterns
