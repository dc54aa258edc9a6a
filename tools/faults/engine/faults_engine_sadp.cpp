// The selected-area diffraction pattern: the intensity over one reciprocal
// plane containing c*, row by row (each row one rod sampled along l), scaled
// to grey levels and written as a raw big-endian image of 256 pixels a line.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace faults_engine {

namespace lsu = latx_string_utilities;
using detail::say;
using detail::say_format;
using runtime_format::list_directed;

namespace {

// (h, k) of row n and the metric term of the row direction, by plane.
void row_indices(int plane, int n, int& h, int& k) {
  // For n = 3 the planes 1 to 4 give (3, 0), (0, 3), (3, 3) and (3, -3). row_metric must follow
  // the same choice, since it is 1/d^2 of row 1.
  h = plane == 2 ? 0 : n;
  k = plane == 1 ? 0 : plane == 4 ? -n : n;
}

double row_metric(int plane) {
  switch (plane) {
    case 1: return recip_aa;
    case 2: return recip_bb;
    case 3: return recip_aa + recip_bb + recip_hk;
    default: return recip_aa + recip_bb - recip_hk;
  }
}

// Entry e (1..v) of row g.
double& entry(int g, int e) { return raw_spectrum(g * sadp_l_pixels + e); }

// The added 1 maps an intensity of 0 to 0 instead of minus infinity.
double log_scaled(double x) { return x + 1.0 <= 0.0 ? 0.0 : std::log(x + 1.0); }

}  // namespace

// l_up and n_rows go back changed, and WRTSAD needs these values together with raw_spectrum,
// sadp_l_pixels and sadp_scale. pix_max must be set before the call, because the scale depends on
// it.
void GETSAD(integrator integrate, int plane, double& l_up, int& n_rows, std::string_view in_name, bool& ok) {
  const double Q = recip_cc * l_up * l_up;
  if (Q <= 0.0) {
    say(list_directed("ERROR: Illegal value in GETSAD: 1/d**2 = ", Q));
    ok = false;
    return;
  }
  // 1/d cannot exceed 2/lambda, where theta is 90 degrees; the 1e-10 keeps the reduced bound just
  // inside.
  if (Q > 4.0 / (lambda * lambda)) {
    say(" Upper bound exceeds 180 degrees!");
    l_up = 2.0 / (std::sqrt(recip_cc) * lambda) - 1.0e-10;
    say(list_directed("Upper bound reduced to ", l_up));
  }
  if (plane < 1 || plane > 4) {
    say(list_directed("ERROR: Illegal view value in GETSAD", plane));
    ok = false;
    return;
  }
  // Rows reach as far from the origin as l_up does along c*: recip_cc = 0.01, a row metric of 0.04
  // and l_up = 10 give 5 rows besides row 0.
  n_rows = static_cast<int>(l_up * std::sqrt(recip_cc / row_metric(plane)));
  const double dl = l_up / 128.0;
  // Lowered only after n_rows and dl are derived from the full value. l_up is now 127.5 dl, so
  // progress comes to nint(6.375) = 6 samples.
  l_up -= dl * 0.5;
  const int v = l_mirror ? 128 : 256;
  sadp_l_pixels = v;
  // Cuts the pattern to 1562 rows of 128 entries or 781 rows of 256, which is 199936 entries
  // either way.
  if (static_cast<long>(v) * (n_rows + 1) > max_spectrum) n_rows = l_mirror ? 1561 : 780;
  const int progress = std::max(1, detail::nint(l_up / (20.0 * dl)));
  const std::string name = detail::first_word(in_name);

  int index = 0;
  int origin = 0;
  for (int n = 0; n <= n_rows; ++n) {
    int h = 0, k = 0;
    row_indices(plane, n, h, k);
    say_format("(A,I3,A,I3,A,A,A,A)", " h = ", h, " k = ", k, std::string(10, ' '), "'", name, "'");
    ATOM_HK_PHASES(h, k);
    HK_TRANSITION_PHASES(h, k);
    // The 255 samples are centred on -127 dl to 127 dl; this leading 0 fills the row to the 256
    // entries that entry() counts on.
    if (!l_mirror) raw_spectrum(++index) = 0.0;
    const int samples = l_mirror ? 128 : 255;
    for (int m = 0; m < samples; ++m) {
      const double l0 = l_mirror ? (m - 0.5) * dl : (m - 127.5) * dl;
      const double l1 = l0 + dl;
      double I = 0.0;
      // No integral is taken at the direct beam; origin marks the place, which is filled after the
      // loop. Without the mirror m = 126 and 127 both pass, and the later one, centred on l = 0,
      // is kept.
      if (n == 0 && std::abs(l1) <= dl + 1.0e-10) {
        origin = index + 1;
      } else if (detail::q2(h, k, l1) > 4.0 / (lambda * lambda)) {
        I = 0.0;
      } else {
        I = integrate(h, k, l0, l1, ok);
        if (!ok) {
          say(list_directed("ERROR in GETSAD at h = ", h, ", k = ", k, ", l = ", l0));
          return;
        }
        if (radiation_kind == X_RAY) I *= detail::polarisation(detail::q2(h, k, l0 + dl * 0.5));
      }
      if (index + 1 > max_spectrum) {
        say(list_directed("ERROR in GETSAD: spectrum array overflow at h = ", h, ", k = ", k, ", l = ", l0));
        ok = false;
        return;
      }
      raw_spectrum(++index) = I;
      if (m % progress == 0) {
        if (loglin == 1)
          say_format("(1X,A,F10.5,A,G12.5)", "l = ", l0, " intensity = ", I);
        else
          say_format("(1X,A,F10.5,A,G12.5)", "l = ", l0, " log(intensity) = ", log_scaled(I));
      }
    }
  }
  if (index < 2) {
    say(list_directed("Error in GETSAD: loop counter is too small. cnt = ", index));
    ok = false;
    return;
  }
  // Slightly above the neighbour, so that the origin passes the strict comparison of the peak
  // search. It is set before the logarithm so that it is scaled like the other entries.
  raw_spectrum(origin) = l_mirror ? 1.0001 * raw_spectrum(origin + 1)
                                  : 1.0001 * std::max(raw_spectrum(origin - 1), raw_spectrum(origin + 1));
  if (loglin == 0)
    for (int e = 1; e <= index; ++e) raw_spectrum(e) = log_scaled(raw_spectrum(e));

  double p1 = 0.0, p2 = 0.0;
  // Keeps the two highest peaks: 5, 9, 7 leave p1 = 9 and p2 = 7.
  auto note_peak = [&](double x) {
    if (x > p1) {
      p2 = p1;
      p1 = x;
    } else {
      p2 = std::max(p2, x);
    }
  };
  for (int g = 0; g <= n_rows; ++g)
    for (int e = 1; e <= v - 1; ++e) {
      const double x = entry(g, e);
      if (l_mirror && g == 0 && e == 1) {
        note_peak(x);
        continue;
      }
      if (x > entry(g, e + 1) && (e == 1 || x > entry(g, e - 1))) note_peak(x);
    }
  // On the linear scale the second peak is the reference and the highest may saturate. A linear
  // pattern with a single peak has p2 = 0 and is refused below.
  const double reference = loglin == 1 ? p2 : p1;
  if (reference <= 0.0) {
    say(list_directed("ERROR in intensity scaling in GETSAD. 'SCALE FACTOR' = ", reference));
    ok = false;
    return;
  }
  // The reference peak lands on (pix_max - 1) * brightness, which is 254 for a pix_max of 255 and
  // a brightness of 1.
  sadp_scale = (pix_max - 1) * brightness / reference;
}

namespace {

// Writes one image line of pixels in the file's depth; false when the write fails.
bool write_pixels(const std::vector<double>& line) {
  std::vector<char> bytes;
  for (double x : line) {
    const long value = std::clamp(std::lround(x), 0L, sadp_bits == 16 ? 65535L : 255L);
    if (sadp_bits == 16) {
      // High byte first, whatever the byte order of the machine: 1000 becomes 3 and 232.
      bytes.push_back(static_cast<char>((value >> 8) & 0xff));
      bytes.push_back(static_cast<char>(value & 0xff));
    } else {
      bytes.push_back(static_cast<char>(value & 0xff));
    }
  }
  return runtime_units::write_bytes(sadp_unit, bytes) == runtime_iostat::iostat_ok;
}

}  // namespace

void WRTSAD(std::string_view out_name, int plane, double l_up, int n_rows, bool& ok) {
  say(" Writing SADP data to file '" + detail::first_word(out_name) + "'. . .");
  const int v = sadp_l_pixels;
  // Columns per row, on the scale of 128 pixels for l_up, so that both directions of the image
  // agree. A metric ratio of 4 and l_up = 64 give t = 4, and row 3 falls in columns 141 and 117.
  const double t = 128.0 * std::sqrt(row_metric(plane) / recip_cc) / l_up;
  auto pixel = [](double x) { return std::min(static_cast<double>(pix_max), sadp_scale * x); };
  std::vector<double> line(256);
  auto column = [&](int c) -> double& { return line[static_cast<std::size_t>(c - 1)]; };
  auto fail_write = [&] {
    say(" ERROR: problems writing to binary SADP file.");
    ok = false;
  };
  for (int j = 0; j <= v - 1; ++j) {
    std::fill(line.begin(), line.end(), 0.0);
    for (int g = 0; g <= n_rows; ++g) {
      const int c = detail::nint(g * t);
      // 129 + 127 = 256 is the last column; a larger c would write outside the line.
      if (c > 127) continue;
      column(129 + c) = pixel(entry(g, v - j));
      column(129 - c) = l_mirror ? pixel(entry(g, v - j)) : pixel(entry(g, j + 1));
    }
    if (!write_pixels(line)) return fail_write();
  }
  // With the mirror the rows hold one half of l, so the other half repeats them from entry 2 on.
  // Entry 1, at l = 0, was the last line of the first loop and is not written twice.
  if (l_mirror) {
    for (int j = 0; j <= v - 2; ++j) {
      std::fill(line.begin(), line.end(), 0.0);
      for (int g = 0; g <= n_rows; ++g) {
        const int c = detail::nint(g * t);
        if (c > 127) continue;
        column(129 + c) = pixel(entry(g, j + 2));
        column(129 - c) = pixel(entry(g, j + 2));
      }
      if (!write_pixels(line)) return fail_write();
    }
    std::fill(line.begin(), line.end(), 0.0);
    for (int pass = 1; pass <= (sadp_bits == 16 ? 2 : 1); ++pass)
      if (!write_pixels(line)) return fail_write();
  }
  if (runtime_units::close(sadp_unit) != runtime_iostat::iostat_ok) {
    say(" ERROR: problems closing binary SADP file.");
    ok = false;
    return;
  }
  say_format("(1X,I4,A,I4,A,I2,A)", 256, " x ", 256, " pixels: ", sadp_bits, " bits deep.");
  say(" (Caution: Because of a compiler-dependent issue");
  say("  the true image width in pixels is found by");
  if (sadp_bits == 16) {
    say("  dividing the file size in bytes by 512.");
    say("  The byte-order is big-endian.)");
  } else {
    say("  dividing the file size in bytes by 256.)");
  }
}

void WRITE_SADP_OUTPUT(std::string_view in_name, std::string& out_name, bool& ok) {
  if (replace_files)
    MAKE_OUTPUT_FILE_NAME(in_name, out_name, ".sadp", ok, true);
  else
    lsu::set_text(out_name, lsu::trim(out_base) + ".sadp");
  if (!ok) return;
  // Opened before the pattern is computed, so a name that cannot be opened costs no integration.
  if (runtime_units::open(sadp_unit, lsu::trim(out_name),
                          {.status = "replace", .form = "unformatted", .access = "stream", .action = "write"}) !=
      runtime_iostat::iostat_ok) {
    say(" ERROR: Unable to open the SADP file '" + lsu::trim(out_name) + "'.");
    ok = false;
    return;
  }
  say("");
  if (sadp_bits == 16) {
    say(" File will be saved in unsigned 16-bit format.");
    pix_max = 32767;
  } else {
    say(" File will be saved in unsigned 8-bit format.");
    pix_max = 255;
  }
  int n_rows = 0;
  // l_upper is passed by reference and keeps the value GETSAD lowers it to. WRTSAD closes the unit
  // after a complete image; when GETSAD fails it is closed here.
  GETSAD(AGLQ16, i_plane, l_upper, n_rows, in_name, ok);
  if (ok)
    WRTSAD(out_name, i_plane, l_upper, n_rows, ok);
  else
    runtime_units::close(sadp_unit);
}

// Gaussian smoothing in place, with sigma in elements. It works from a copy, since each result
// needs the old neighbours. Input is cut at pix_max first, except for sigma = 0, which leaves the
// values untouched.
void SMUDGE(double* values, int n, double sigma, bool& ok) {
  ok = true;
  if (sigma == 0.0) return;
  std::vector<double> work(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    work[i] = std::min(values[i - 1], static_cast<double>(pix_max));
    values[i - 1] = 0.0;
  }
  // The weights stop at 5 sigma, where exp(-12.5) is about 4e-6. For a sigma of 0.05 m is 0, and
  // only the cut at pix_max takes effect.
  const int m = std::min(n, detail::nint(5.0 * sigma));
  std::vector<double> w(static_cast<std::size_t>(m) + 1);
  double norm = 1.0;
  for (int j = 1; j <= m; ++j) {
    w[j] = std::exp(-j * j / (2.0 * sigma * sigma));
    norm += 2.0 * w[j];
  }
  for (int i = 1; i <= n; ++i) {
    double sum = work[i];
    for (int j = 1; j <= m; ++j) {
      if (i - j >= 1) sum += w[j] * work[i - j];
      if (i + j <= n) sum += w[j] * work[i + j];
    }
    // norm is the full sum even near the ends, where neighbours are missing, so the values fall
    // off there as if zeros lay outside.
    values[i - 1] = sum / norm;
  }
}

}  // namespace faults_engine
