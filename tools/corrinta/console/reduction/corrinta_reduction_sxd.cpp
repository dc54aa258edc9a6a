// Data type 7: reflection files of the SXD diffractometer, with their own
// format line and propagation vectors, and a wavelength per reflection.
#include <cmath>

#include "corrinta_reduction.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace corrinta_reduction {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using runtime_iostat::iostat_ok;

namespace {

inline constexpr std::size_t Max_Sxd_Vectors = 48;

// The next line of the file, copied to the reflection file; false at its end.
bool copied_line(std::string& line, int& line_number) {
  if (ru::read_line(Input_Unit, line) != iostat_ok) return false;
  ++line_number;
  if (line.size() > 132) line.resize(132);
  ru::write_line(Reflex_Unit, lsu::fit_width(line, 132));
  return true;
}

// A line of the file that the run passes over, said on the screen and in the listing.
void passed_over(int line_number, const std::string& why) {
  const std::string text = " => Line " + std::to_string(line_number) + " of the SXD file " + why;
  screen(text);
  listing(text);
}

[[noreturn]] void sxd_error(int line_number, const std::string& what) {
  stop_message(" => Line " + std::to_string(line_number) + " of the SXD file " + lsu::trim(settings.input_file) + ": " +
               what);
  stop_run();
}

// The propagation vectors of the file: their count, then one line "j kx ky kz" each.
void read_sxd_vectors(int& line_number) {
  std::string line;
  int n = 0;
  if (!copied_line(line, line_number) || !corrinta_control::read_integer(line, n) || n < 0)
    sxd_error(line_number, "the number of propagation vectors cannot be read");
  if (static_cast<std::size_t>(n) > Max_Sxd_Vectors)
    sxd_error(line_number, "more than 48 propagation vectors, the most a file may give");
  // Every vector the count announces is read: one that is missing or cannot be
  // read would shift the satellites that name it by a vector of zeros.
  sxd_vectors.assign(static_cast<std::size_t>(n), vec3<float>{});
  for (std::size_t i = 0; i < sxd_vectors.size(); ++i) {
    if (!copied_line(line, line_number))
      sxd_error(line_number, "the file ends before the " + std::to_string(n) + " propagation vectors it announces");
    int j = 0;
    std::string message;
    if (rf::read_list(line, &message, j, std::span<float>(sxd_vectors[i])) != iostat_ok)
      sxd_error(line_number, "propagation vector " + std::to_string(i + 1) + " cannot be read: " + message);
  }
}

}  // namespace

void read_sxd_file() {
  if (!settings.cell_given) {
    stop_message("  => UNIT CELL not GIVEN! Modify your input file.");
    stop_run_keeping_outputs();
  }
  const bool with_k = settings.kvec_given;
  if (with_k) real_indices = true;
  int line_number = 0;
  std::string line;
  for (;;) {
    if (!copied_line(line, line_number)) return;
    lsu::set_text(line_buffer, line, 132);
    if (!line.empty() && line[0] == '(') break;
  }
  lsu::set_text(sxd_format, lsu::trim(line).substr(0, 50), 50);
  if (!copied_line(line, line_number)) return;
  if (with_k) read_sxd_vectors(line_number);
  const rf::parsed_format& fmt = rf::cached_format(lsu::trim(sxd_format));
  while (ru::read_line(Input_Unit, line) == iostat_ok) {
    ++line_number;
    if (!line.empty() && (line[0] == '#' || line[0] == '!')) {
      ru::write_line(Reflex_Unit, lsu::fit_width(line, 132));
      continue;
    }
    if (reflection_count >= Max_Reflections) sxd_error(line_number, "more reflections than a run takes (400000)");
    Raw_Reflection_Type& r = raw_reflection_table(++reflection_count);
    r = Raw_Reflection_Type{};
    int h = 0, k = 0, l = 0;
    std::string message;
    const int status = with_k ? read_reflection_line(line, fmt, &message, h, k, l, r.ivk, r.intensity, r.sigma, r.code,
                                                     r.lambda, r.sxd_two_theta, r.absorption, r.tbar)
                              : read_reflection_line(line, fmt, &message, h, k, l, r.intensity, r.sigma, r.code,
                                                     r.lambda, r.sxd_two_theta, r.absorption, r.tbar);
    // a blank line reads as the indices 0 0 0 that end the data
    if (status == iostat_ok && !lsu::is_blank(line)) {
      if (with_k)
        check_fields(line, fmt, {"index h", "index k", "index l", "vector number"}, line_number, "SXD file");
      else
        check_fields(line, fmt, {"index h", "index k", "index l"}, line_number, "SXD file");
    }
    if (status == iostat_ok && !(h == 0 && k == 0 && l == 0 && r.ivk == 0)) {
      if (with_k)
        check_fields(line, fmt, {"index h", "index k", "index l", "vector number", "Fsqr", "s(Fsqr)", "code",
                                 "wavelength", "two-theta", "absorption", "Tbar"},
                     line_number, "SXD file");
      else
        check_fields(line, fmt, {"index h", "index k", "index l", "Fsqr", "s(Fsqr)", "code", "wavelength",
                                 "two-theta", "absorption", "Tbar"},
                     line_number, "SXD file");
    }
    if (status != iostat_ok || (h == 0 && k == 0 && l == 0 && r.ivk == 0)) {
      --reflection_count;
      if (status != iostat_ok) {
        check_no_tab(line, line_number, "SXD file");
        // A line that begins as a reflection does is one whose fields do not read.
        const std::string adjusted = lsu::trim(lsu::adjustl(line));
        if (lsu::begins_as_number(adjusted.substr(0, adjusted.find(' '))))
          sxd_error(line_number, "the reflection cannot be read with the format " + lsu::trim(sxd_format) + ": " +
                                     message);
        passed_over(line_number, "cannot be read as a reflection: the data end there");
      }
      return;
    }
    vec3<float> hkl{float(h), float(k), float(l)};
    if (with_k && r.ivk != 0) {
      if (r.ivk < 0 || static_cast<std::size_t>(r.ivk) > sxd_vectors.size()) {
        --reflection_count;
        passed_over(line_number, "names propagation vector " + std::to_string(r.ivk) +
                                     ", which the file does not give: the line is skipped");
        continue;
      }
      const vec3<float>& kv = sxd_vectors[static_cast<std::size_t>(r.ivk - 1)];
      for (int c = 0; c < 3; ++c) hkl[c] += kv[c];
    }
    const vec3<float> h_s = index_change ? latx_math_3d::matmul(settings.trans, hkl) : hkl;
    r.two_theta = latx_reflections_utilities::hs_r(h_s, cell);
    r.hkl = h_s;
    check_reflection(r, line_number, line);
    if (r.intensity < 1.0e-4f) r.intensity = 1.0e-4f;
    if (r.sigma < 1.0e-5f) r.sigma = std::sqrt(r.intensity);
    if (r.sigma <= 0.0f) r.sigma = 0.004f;
    check_weight(r, line_number, line);
    r.hkl = hkl;
  }
}

}  // namespace corrinta_reduction
