// The line-fit result files ("pmft" on line 2, or a .pmf name), the
// single-crystal lists (" Sin"), the pair-distribution results ("# R ")
// with the pair files they name, and the IGOR text waves ("IGOR" on line 1).
#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "latx_igor_waves.h"
#include "latx_string_utilities.h"
#include "lumq_prf_reader_internal.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace lumq_prf_reader::detail {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

namespace {

// Allocates the reflection arrays of n reflections of phase 1 with no vector.
void allocate_phase1_reflections(Profile_Refl_Type& r, int n) {
  r.nref = n;
  if (n < 1) return;
  const latx::bounds b{1, n};
  r.ref_code.allocate(b);
  r.ref_kvec.allocate(b);
  r.ref_phase.allocate(b);
  r.ref_pos.allocate(b);
  r.ref_label.allocate(b);
  r.ref_phase.fill(1);
  r.ref_code.fill(1);
  for (int k = 1; k <= n; ++k) r.ref_label(k) = std::string(80, ' ');
}

// x, y, ycalc and the variance of npts zeros, for the files that give no background.
void allocate_with_variance(Diffraction_Pattern& p, int npts) {
  p.npts = npts;
  for (latx::barray1<float>* a : {&p.x, &p.y, &p.ycalc, &p.sigma}) a->allocate(latx::bounds{1, std::max(npts, 0)});
  p.has_x = p.has_y = p.has_ycalc = p.has_sigma = true;
}

// XMin and XMax from the smallest and largest x; the intensity limits from y and ycalc.
void set_limits(Diffraction_Pattern& p, const Profile_Refl_Type& r) {
  if (p.npts >= 1) {
    const auto [low, high] = std::minmax_element(p.x.begin(), p.x.begin() + p.npts);
    p.xmin = *low;
    p.xmax = *high;
  }
  set_intensity_limits(p, r);
}

// The integer read in free form after the first ":" of the line; false without one.
bool count_after_colon(const std::string& line, int& n, bool& has_colon) {
  const std::size_t colon = line.find(':');
  has_colon = colon != std::string::npos;
  return has_colon && rf::read_list(line.substr(colon + 1), n) == 0;
}

}  // namespace

// The layout of the line fit's writer: line 1 the title (read already),
// line 2 the fitted data file, line 3 its format code (or a scattering
// variable), line 4 the wavelengths, lines 5 and 6 the numbers of points and
// of peaks after their ":", line 7 the column headings, then the points.
bool read_line_fit_file(Prf_File& f, std::string& message) {
  Diffraction_Pattern& p = f.pat;
  Profile_Refl_Type& r = f.refl;
  // The writers put their title after the label " => TITLE: ": the title is what follows it, so
  // that a fit without a title gives a plot without one.
  if (const std::string title = lsu::adjustl(p.title); title.starts_with("=> TITLE:"))
    lsu::assign_text(p.title, lsu::adjustl(title.substr(9)));
  if (!f.next_line()) {
    message = "ERROR: Reading line 3 in PMF file";
    return false;
  }
  lsu::assign_text(p.scat_var, "2Theta");
  const std::string marker = "Scattering Variable:";
  if (const std::size_t at = f.line.find(marker); at != std::string::npos)
    lsu::assign_text(p.scat_var, lsu::fit_width(lsu::adjustl(f.line.substr(at + marker.size())), 20));
  if (lsu::trim(p.scat_var) == "Distance") lsu::assign_text(p.legend_x, "Distance (Pixels)");
  if (!f.next_line()) {
    message = "ERROR: Reading line 4 in PMF file";
    return false;
  }
  int npts = 0, npeaks = 0;
  bool has_colon = false;
  if (!f.next_line()) {
    message = "ERROR: Reading line 5 in PMF file containing npts";
    return false;
  }
  if (!count_after_colon(f.line, npts, has_colon)) {
    message = has_colon ? "ERROR: Reading npts in PMF file" : "ERROR: Reading npts in PMF file, ':' is missing!";
    return false;
  }
  if (!f.next_line()) f.line.clear();
  if (!count_after_colon(f.line, npeaks, has_colon)) {
    message = has_colon ? "ERROR: Reading npeaks in PMF file" : "ERROR: Reading npeaks in PMF file, ':' is missing!";
    return false;
  }
  f.next_line();
  if (!allocate_points(f, npts, message, "ERROR: Reading npts in PMF file")) return false;
  if (static_cast<std::uintmax_t>(std::max(npeaks, 0)) > f.bytes) {
    message = "ERROR: Reading npeaks in PMF file";
    return false;
  }
  p.conv(1) = p.conv(2) = 1.0f;
  r.nphases = 1;
  r.nexcl = 0;
  allocate_phase1_reflections(r, std::max(npeaks, 0));
  for (int i = 1; i <= npts; ++i) {
    float dropped = 0, intensity = 0, fwhm = 0, eta = 0;
    const int status = i <= npeaks ? rf::read_list(f.records(), p.x(i), p.y(i), p.ycalc(i), dropped, p.bgr(i),
                                                   r.ref_pos(i), dropped, intensity, fwhm, eta)
                                   : rf::read_list(f.records(), p.x(i), p.y(i), p.ycalc(i), dropped, p.bgr(i));
    if (status != 0) {
      message = rf::format_line("(a,i6,a)", "ERROR: Reading numeric line #", i, " in PMF file");
      return false;
    }
    if (i <= npeaks)
      r.ref_label(i) = lsu::fit_width(
          rf::format_line("(3(a,f12.4))", " Intensity: ", intensity, "  Fwhm: ", fwhm, "  Eta:", eta), 80);
  }
  p.xmin = p.x(1);
  p.xmax = p.x(npts);
  set_intensity_limits(p, r);
  return true;
}

bool read_single_crystal_list(Prf_File& f, std::string& message) {
  Diffraction_Pattern& p = f.pat;
  Profile_Refl_Type& r = f.refl;
  std::vector<std::string> lines;
  while (f.next_line()) lines.push_back(f.line);
  const int n = static_cast<int>(lines.size());
  allocate_with_variance(p, n);
  r.nphases = 1;
  allocate_phase1_reflections(r, n);
  for (int i = 1; i <= n; ++i) {
    Reflection_Indices hkl;
    float dropped = 0;
    rf::read_list(lines[static_cast<std::size_t>(i - 1)], p.x(i), p.y(i), p.ycalc(i), p.sigma(i), dropped, hkl.h,
                  hkl.k, hkl.l);
    r.ref_pos(i) = p.x(i);
    r.ref_label(i) = lsu::fit_width(rf::format_line("(a,3i3,a,i2)", " (", hkl.h, hkl.k, hkl.l, ") ph:", 1), 80);
    hkl.lambda = 1;
    r.ref_code(i) = reflection_code(1, hkl);
  }
  set_limits(p, r);
  lsu::assign_text(p.scat_var, "mono");
  lsu::assign_text(r.kind, "MONO");
  (void)message;
  return true;
}

bool read_pair_distribution_file(Prf_File& f, std::string& message) {
  Diffraction_Pattern& p = f.pat;
  Profile_Refl_Type& r = f.refl;
  Pair_Files.clear();
  bool more = f.next_line();
  while (more && f.line.find("Pairs") != std::string::npos) {
    const std::size_t colon = f.line.rfind(':');
    if (Pair_Files.size() < Max_Pair_Files)
      Pair_Files.push_back(lsu::trim(lsu::adjustl(colon == std::string::npos ? std::string() : f.line.substr(colon + 1))));
    more = f.next_line();
  }
  int npts = 0;
  bool has_colon = false;
  if (!more || !count_after_colon(f.line, npts, has_colon) || npts < 1 ||
      static_cast<std::uintmax_t>(npts) > f.bytes) {
    (void)message;
    return false;
  }
  allocate_with_variance(p, npts);
  f.next_line();
  f.next_line();
  for (int i = 1; i <= npts; ++i)
    if (!f.next_line() || rf::read_list(f.line, p.x(i), p.y(i), p.sigma(i), p.ycalc(i)) != 0) {
      p.npts = i - 1;
      break;
    }
  for (int i = 1; i <= p.npts; ++i) {
    p.y(i) *= 1000.0f;
    p.ycalc(i) *= 1000.0f;
    p.sigma(i) *= 1000.0f;
  }

  // The reflections: the distances of every pair type of each pair file, the phase the place
  // of the file in the list.
  struct Pair_Reflection {
    float d;
    int phase, type;
    std::string label;
  };
  std::vector<Pair_Reflection> found;
  for (std::size_t file = 0; file < Pair_Files.size(); ++file) {
    if (Pair_Files[file].empty()) continue;
    int unit = 0;
    lsu::get_logunit(unit);
    if (unit < 0 || runtime_units::open(unit, Pair_Files[file], {.status = "old", .action = "read"}) != 0) continue;
    std::string line;
    const auto next = [&] { return runtime_units::read_line(unit, line) == 0; };
    int types = 0;
    std::vector<int> counts;
    bool ok = next() && next() && count_after_colon(line, types, has_colon) && types >= 0 && next();
    for (int t = 0; ok && t < types; ++t) {
      int c = 0;
      ok = next() && rf::read_formatted(line, "(i8)", c) == 0 && c >= 0;
      counts.push_back(c);
    }
    for (int t = 0; ok && t < types; ++t) {
      ok = next() && next();
      if (!ok) break;
      std::string name = lsu::adjustl(lsu::fit_width(line, 60));
      name = name.substr(0, name.find(' '));
      ok = next();
      for (int c = 0; ok && c < counts[static_cast<std::size_t>(t)]; ++c) {
        float index = 0, d = 0, dropped = 0;
        int multiplicity = 0;
        ok = next() && rf::read_list(line, index, d, dropped, multiplicity) == 0;
        if (ok)
          found.push_back({d, static_cast<int>(file) + 1, t + 1,
                           rf::format_line("(a,f8.4,a,i4)", " d=", d, " " + name + " mult=", multiplicity)});
      }
    }
    runtime_units::close(unit);
  }
  allocate_phase1_reflections(r, static_cast<int>(found.size()));
  for (int k = 1; k <= r.nref; ++k) {
    const Pair_Reflection& e = found[static_cast<std::size_t>(k - 1)];
    r.ref_pos(k) = e.d;
    r.ref_phase(k) = e.phase;
    r.ref_code(k) = e.type;
    r.ref_label(k) = lsu::fit_width(e.label, 80);
  }
  r.nphases = r.nref != 0 ? static_cast<int>(Pair_Files.size()) : 1;
  if (p.npts < 1) return false;
  set_limits(p, r);
  lsu::assign_text(p.scat_var, "Distance");
  lsu::assign_text(r.kind, "PRF");
  return true;
}

bool read_igor_waves(Prf_File& f, std::string& message) {
  Diffraction_Pattern& p = f.pat;
  Profile_Refl_Type& r = f.refl;
  latx_igor_waves::Igor_Waves waves;
  int line = 0;
  const auto next = [&f](std::string& text) {
    if (!f.next_line()) return false;
    text = f.line;
    return true;
  };
  if (!latx_igor_waves::Read_Igor_Waves(next, 1, waves, message, line, Max_Phases, lumq_profiles::Max_Excluded)) {
    if (line != 0) message += " (line " + std::to_string(line) + ")";
    return false;
  }
  // The waves give no wavelength and no zero point: the abscissae stand as written.
  if (!allocate_points(f, static_cast<int>(waves.x.size()), message, "ERROR: no profile in the IGOR file"))
    return false;
  p.has_bgr = false;
  for (int i = 1; i <= p.npts; ++i) {
    const std::size_t w = static_cast<std::size_t>(i - 1);
    p.x(i) = waves.x[w], p.y(i) = waves.yobs[w], p.ycalc(i) = waves.ycalc[w];
  }
  Phase_Counts counts;
  r.nphases = waves.phases;
  for (const int phase : waves.tick_phase) {
    if (phase < 1 || phase > r.nphases) {
      message = "ERROR: reflections of a phase outside 1.." + std::to_string(r.nphases) + " in the IGOR file";
      return false;
    }
    ++counts.nrefl[static_cast<std::size_t>(phase - 1)];
  }
  if (!allocate_reflections(f, counts, message)) return false;
  // The reflections stand in the order of the file, each with its phase.
  for (int k = 1; k <= r.nref; ++k) {
    const std::size_t w = static_cast<std::size_t>(k - 1);
    r.ref_phase(k) = waves.tick_phase[w];
    r.ref_pos(k) = waves.tick_x[w];
    r.ref_kvec(k) = 0;
    r.ref_code(k) = reflection_code(r.ref_phase(k), {0, 0, 0, 1});
    r.ref_label(k) = lsu::fit_width(rf::format_line("(A,I2)", " (  ?  ?  ?) ph:", r.ref_phase(k)), 80);
  }
  r.nexcl = static_cast<int>(waves.regions.size());
  for (int k = 1; k <= r.nexcl; ++k) std::tie(r.excl_low(k), r.excl_high(k)) = waves.regions[k - 1];
  lsu::assign_text(p.scat_var, waves.tof ? "TOF" : "2theta");
  p.xmin = p.x(1);
  p.xmax = p.x(p.npts);
  set_intensity_limits(p, r);
  return true;
}

}  // namespace lumq_prf_reader::detail
