// The column layouts of the refinement program's result files: Prf=+3 (one
// line per point, then one per reflection) and Prf=-3 (the reflections on the
// first point lines), their columns separated by single characters.
#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "latx_string_utilities.h"
#include "lumq_prf_reader_internal.h"
#include "runtime_format.h"

namespace lumq_prf_reader::detail {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;

namespace {

// The number of blank-separated fields of a line, less one.
int column_count(const std::string& line) {
  // Trimming both ends keeps outer blanks from counting. Each step from a blank to a non-blank
  // starts a further field, so "1 500 1.54" gives 2; an empty line gives 0.
  const std::string text = lsu::trim(lsu::adjustl(line));
  int count = 0;
  for (std::size_t i = 1; i < text.size(); ++i) count += text[i] != ' ' && text[i - 1] == ' ';
  return count;
}

// What one reflection line gives besides the position.
struct Reflection_Line {
  // Vertical offset of the reflection's tick. It is kept until all points are read, because
  // turning it into a phase needs the largest intensity.
  int marker = 0;
  Reflection_Indices hkl;
};

// The counts in free form: reflections and vectors of each phase, then the excluded regions.
bool read_counts(Prf_File& f, Phase_Counts& counts, std::string& message) {
  // nphases must already be within 0..16. Two phases make one read of 2 + 2 + 1 integers; ten
  // phases make a first read of 8 + 8 and a second of 2 + 2 + 1, the last integer being the number
  // of excluded regions.
  Profile_Refl_Type& r = f.refl;
  int status = 0;
  if (r.nphases >= 9) {
    status = rf::read_list(f.records(), std::span<int>(counts.nrefl.data(), 8), std::span<int>(counts.nvk.data(), 8));
    if (status == 0)
      status = rf::read_list(f.records(), std::span<int>(counts.nrefl.data() + 8, r.nphases - 8),
                             std::span<int>(counts.nvk.data() + 8, r.nphases - 8), r.nexcl);
  } else {
    status = rf::read_list(f.records(), std::span<int>(counts.nrefl.data(), r.nphases),
                           std::span<int>(counts.nvk.data(), r.nphases), r.nexcl);
  }
  if (status != 0) message = "Error reading: ic, nvk";
  return status == 0;
}

// One point line of Prf=+3 (and the short point lines of Prf=-3).
bool read_point(const std::string& line, Diffraction_Pattern& p, int i) {
  // The one-character strings take up the separators between the columns. The difference column is
  // read only to reach the background behind it.
  std::string s1(1, ' '), s2(1, ' '), s3(1, ' '), s4(1, ' ');
  float difference = 0;
  return rf::read_formatted(line, "(F12.4,4(A,F8.0))", p.x(i), s1, p.y(i), s2, p.ycalc(i), s3, difference, s4,
                            p.bgr(i)) == 0;
}

// One point line of Prf=-3 that carries a reflection.
bool read_point_with_reflection(const std::string& line, Profile_Refl_Type& r, Diffraction_Pattern& p, int i,
                                Reflection_Line& refl) {
  // Reflection i stands on the line of point i, so the same index serves the point arrays and
  // ref_pos and ref_kvec.
  std::string s(1, ' ');
  std::vector<std::string> sep(9, s);
  float difference = 0;
  return rf::read_formatted(line, "(F12.4,4(A,F8.0),A,F12.4,A,I8,A,A,3I3,A,A,2I3)", p.x(i), sep[0], p.y(i), sep[1],
                            p.ycalc(i), sep[2], difference, sep[3], p.bgr(i), sep[4], r.ref_pos(i), sep[5],
                            refl.marker, sep[6], sep[7], refl.hkl.h, refl.hkl.k, refl.hkl.l, sep[8], s,
                            r.ref_kvec(i), refl.hkl.lambda) == 0;
}

// One reflection line of Prf=+3.
bool read_reflection(const std::string& line, Profile_Refl_Type& r, int k, Reflection_Line& refl) {
  std::vector<std::string> sep(4, std::string(1, ' '));
  // The 37X steps over the columns between the position and the marker.
  return rf::read_formatted(line, "(F12.4,37X,I8,A,A,3I3,A,A,2I3)", r.ref_pos(k), refl.marker, sep[0], sep[1],
                            refl.hkl.h, refl.hkl.k, refl.hkl.l, sep[2], sep[3], r.ref_kvec(k), refl.hkl.lambda) == 0;
}

}  // namespace

bool read_column_layouts(Prf_File& f, std::string& message) {
  Diffraction_Pattern& p = f.pat;
  Profile_Refl_Type& r = f.refl;
  int npts = 0, itof = 0;
  float lambda1 = 0, lambda2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  bool tof = false;
  // The count is one less than the number of fields: 7 means eight fields, of which the format
  // takes seven, and 8 means nine, of which it takes eight.
  switch (column_count(f.line)) {
    case 7:
      if (rf::read_formatted(f.line, "(I3,I7,5F12.5)", r.nphases, npts, lambda1, lambda2, glb1, glb8, glb9) != 0) {
        message = "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ...";
        return false;
      }
      // No flag is read in this form, so the size of glb8 decides: 0.02 is taken as an angular
      // coefficient, 7500 as a time-of-flight constant.
      tof = glb8 > 10.0f;
      break;
    case 8:
      if (rf::read_formatted(f.line, "(I3,I7,5F12.5,I5)", r.nphases, npts, lambda1, lambda2, glb1, glb8, glb9, itof) !=
          0) {
        message = "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...";
        return false;
      }
      tof = itof == 1;
      break;
    default:
      message = "Error in number of columns";
      return false;
  }
  lsu::assign_text(p.scat_var, tof ? "TOF" : "2theta");
  // For time of flight glb8 and glb9 are conversion constants and not coefficients of the
  // zero-point shift; they go to conv, and the correction below uses glb1 alone.
  p.conv(1) = tof ? glb8 : lambda1;
  p.conv(2) = tof ? glb9 : lambda2;
  if (r.nphases < 0 || r.nphases > Max_Phases) {
    message = "ERROR: number of phases outside 0..16";
    return false;
  }
  if (!allocate_points(f, npts, message, "ERROR Format Special: npts <= 0")) return false;
  Phase_Counts counts;
  // The order matters: the allocation sizes its arrays from the counts just read.
  if (!read_counts(f, counts, message) || !allocate_reflections(f, counts, message)) return false;
  int nvk_total = 0;
  for (int j = 0; j < r.nphases; ++j) nvk_total += counts.nvk[j];
  // Here the vectors precede the excluded regions; in the packed layout they follow them.
  if (nvk_total != 0)
    for (int j = 1; j <= r.nphases; ++j)
      for (int v = 1; v <= r.nkvec_phase(j); ++v)
        if (!f.next_line() || rf::read_formatted(f.line, "(3F10.5)", r.kvec(1, v, j), r.kvec(2, v, j), r.kvec(3, v, j)) != 0) {
          message = "Error reading propagation vectors";
          return false;
        }
  if (r.nexcl > lumq_profiles::Max_Excluded) {
    message = "ERROR: more than 100 excluded regions";
    return false;
  }
  if (r.nexcl < 0) r.nexcl = 0;
  // Applied to excluded limits, points and reflection positions alike, so that they stay
  // comparable. The shift is evaluated at the value as read, so each value must pass through only
  // once.
  const auto corrected = [&](float v) { return v - (tof ? glb1 : Prf_Shift(v, glb1, glb8, glb9)); };
  for (int k = 1; k <= r.nexcl; ++k) {
    if (!f.next_line() || rf::read_formatted(f.line, "(2F14.5)", r.excl_low(k), r.excl_high(k)) != 0) {
      message = "Error reading excluded regions";
      return false;
    }
    r.excl_low(k) = corrected(r.excl_low(k));
    r.excl_high(k) = corrected(r.excl_high(k));
  }
  if (!f.next_line()) {
    message = "Error reading headings of columns";
    return false;
  }
  const std::string headings = lsu::trim(lsu::fit_width(f.line, 200));
  // The trimmed length of the heading line tells the two layouts apart: 52 characters for
  // reflections on the point lines, 46 for reflections after the points.
  const bool merged = headings.size() == 52;
  if (!merged && headings.size() != 46) {
    message = "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + headings;
    message = message.substr(0, 200);
    return false;
  }

  std::vector<Reflection_Line> lines(static_cast<std::size_t>(r.nref));
  if (merged) {
    const int with_reflection = std::min(p.npts, r.nref);
    for (int i = 1; i <= p.npts; ++i) {
      const bool ok = f.next_line() && (i <= with_reflection
                                            ? read_point_with_reflection(f.line, r, p, i, lines[i - 1])
                                            : read_point(f.line, p, i));
      if (!ok) {
        message = "Error reading profile for Prf=-3";
        return false;
      }
      p.x(i) = corrected(p.x(i));
      if (i <= with_reflection) r.ref_pos(i) = corrected(r.ref_pos(i));
    }
  } else {
    for (int i = 1; i <= p.npts; ++i) {
      if (!f.next_line() || !read_point(f.line, p, i)) {
        message = "Error reading profile for Prf=+3";
        return false;
      }
      p.x(i) = corrected(p.x(i));
    }
    for (int k = 1; k <= r.nref; ++k) {
      if (!f.next_line() || !read_reflection(f.line, r, k, lines[k - 1])) {
        message = "Error reading reflections for Prf=+3";
        return false;
      }
      r.ref_pos(k) = corrected(r.ref_pos(k));
    }
  }

  // Phases from the marker offsets: the marker of phase j stands j - 1 steps of a sixteenth of
  // the largest intensity below 0.
  float top = std::numeric_limits<float>::lowest();
  for (int i = 1; i <= p.npts; ++i) top = std::max({top, p.y(i), p.ycalc(i)});
  // Truncated to a whole number because markers are compared exactly. A largest intensity of 3200
  // gives a step of 200, so markers 0, -200 and -400 mean phases 1, 2 and 3. Below 16 the step is
  // 0 and marker 0 matches phase 1 first.
  const int step = static_cast<int>(top * 0.0625f);
  int last_phase = 1;
  for (int k = 1; k <= r.nref; ++k) {
    // Phase 0 stands for not yet found, which ends the search at the first match.
    for (int j = 1; j <= r.nphases && r.ref_phase(k) == 0; ++j)
      if (lines[k - 1].marker == -(j - 1) * step) r.ref_phase(k) = j;
    // A marker of no phase: the phase of the reflection before it.
    if (r.ref_phase(k) == 0) r.ref_phase(k) = last_phase;
    last_phase = r.ref_phase(k);
    Reflection_Indices hkl = lines[k - 1].hkl;
    r.ref_label(k) = reflection_label(r, k, hkl, nvk_total, "]  Lambda: ");
    // The label above shows the wavelength number of the file; the code is packed with 1 whatever
    // that number is, so this must follow the label.
    hkl.lambda = 1;
    r.ref_code(k) = reflection_code(r.ref_phase(k), hkl);
  }
  p.xmin = p.x(1);
  p.xmax = p.x(p.npts);
  // Comes last because it compares corrected points with corrected excluded limits.
  set_intensity_limits(p, r);
  return true;
}

}  // namespace lumq_prf_reader::detail
