// Readers of the reflection files and of the profile-intensity file.
#include "thermex_observations.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace thermex_observations {

namespace {

using latx_reflections_utilities::Reflection_Record_Type;
using latx_string_utilities::fit_width;
using latx_string_utilities::trim;
using latx_math_3d::vec3;
using runtime_format::read_list;
using runtime_iostat::iostat_ok;

// A reflection line as read.
struct Read_Reflection {
  vec3<int> h{};
  float value = 0.0f;
  float sigma = 0.0f;
  // Filled only from .int files; it stays 0 for the others.
  float two_theta = 0.0f;
  int tag = 0;
  // sin(theta)/lambda, the key of the sort.
  float s = 0.0f;
  int group = 0;     // group of a grouped file
  int position = 0;  // position in its group
};

// Opens the file for reading on a free unit; -1 with the error state set when it cannot be opened.
// Says that a file could not be read, the message whole however deep the file's folder.
void failure_message(const std::string& text) {
  Obs_Error = true;
  // The width grows with the text: a short message is fitted to 256 characters, one of 300 keeps
  // all 300.
  Obs_Message = fit_width(text, std::max<std::size_t>(256, text.size()));
}

int open_for_reading(std::string_view file_name) {
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  if (unit < 0 || runtime_units::open(unit, trim(file_name), options) != iostat_ok) {
    failure_message("  Error opening the file: " + trim(file_name));
    return -1;
  }
  return unit;
}

bool next_line(int unit, std::string& line) { return runtime_units::read_line(unit, line) == iostat_ok; }

// A line before the reflections that is no reflection line: a blank line, a
// comment ("!" or "#") or a text such as the " Phase no.:" line of the
// refinement program's Fourier files, whose first word is not a number.
bool header_line(const std::string& line) {
  // Leading blanks go first, so an indented "!" or "#" still marks a comment.
  const std::string text = trim(latx_string_utilities::adjustl(line));
  if (text.empty() || text[0] == '!' || text[0] == '#') return true;
  float first = 0.0f;
  // Only the first word, up to a blank or comma, is tested. " Phase no.: 1" yields "Phase" and is
  // passed over, whereas "1 0 x" yields "1" and is no header, so a damaged reflection line is not
  // mistaken for a title.
  return read_list(text.substr(0, text.find_first_of(" ,")), first) != iostat_ok;
}

// The error of a reflection file from which no reflection could be read.
void no_reflection_read(std::string_view file_name) {
  failure_message("  No reflection could be read from the file: " + trim(file_name) +
                  " (lines of h, k, l, the observed value and its sigma)");
}

// Skips the two text lines of a .int header and reads the wavelength from the third.
void read_int_header(int unit) {
  std::string line;
  if (!next_line(unit, line) || !next_line(unit, line) || !next_line(unit, line)) return;
  // Starting from the present value and storing only after a successful read keeps the former
  // wavelength when the third line holds no number.
  float lambda = Obs_Wavelength;
  if (read_list(line, lambda) == iostat_ok) Obs_Wavelength = lambda;
}

// The reflections in increasing order of s (an index sort, as sort_r orders them).
std::vector<Read_Reflection> sorted_by_s(const std::vector<Read_Reflection>& refs) {
  // Only the keys are sorted, through a permutation counted from 1: s of 0.3, 0.1, 0.2 gives the
  // order 2, 3, 1, hence the -1 when a record is fetched.
  const int n = static_cast<int>(refs.size());
  std::vector<float> s(refs.size());
  std::vector<int> order(refs.size());
  for (std::size_t i = 0; i < refs.size(); ++i) s[i] = refs[i].s;
  if (n > 0) latx_math_general::sort_r(s, n, order);
  std::vector<Read_Reflection> sorted;
  sorted.reserve(refs.size());
  for (int i = 0; i < n; ++i) sorted.push_back(refs[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)]);
  return sorted;
}

void allocate_list(Reflection_List_Type& list, int n) {
  list.nref = n;
  list.Ref.allocate(latx::bounds{1, n});
}

}  // namespace

// Lines are first gathered in a local vector and the list is allocated once their number is known.
// Obs_Sum and Obs_Two_Theta are replaced only after at least one reflection was read, so a failed
// call returns an empty list but leaves those two as they were.
void Read_Obs_Reflections(std::string_view file_name, const Cell_Type& cell, const Space_Group_Type& spg,
                          bool friedel, Reflection_List_Type& reflections) {
  reflections = Reflection_List_Type{};
  int probe = -1;
  latx_string_utilities::get_logunit(probe);
  runtime_units::write_line(6, "  Logical unit " + runtime_format::list_directed(probe));
  int n = 0;
  latx_string_utilities::number_lines(trim(file_name), n);  // before the file is open on a unit of its own
  const int unit = open_for_reading(file_name);
  if (unit < 0) return;
  const bool int_file = file_name.find(".int") != std::string_view::npos;
  // The line count n caps the number of reflections, so the three header lines are taken off it.
  // The header must be read before the loop, since s is computed from its wavelength.
  if (int_file) {
    n -= 3;
    read_int_header(unit);
  }
  std::vector<Read_Reflection> refs;
  std::string line;
  while (static_cast<int>(refs.size()) < n && next_line(unit, line)) {
    Read_Reflection r;
    if (int_file) {
      float ignored[3];
      if (read_list(line, r.h[0], r.h[1], r.h[2], r.value, r.sigma, ignored[0], ignored[1], ignored[2], r.two_theta) !=
          iostat_ok) {
        // Text is tolerated only until the first reflection is stored; afterwards an unreadable
        // line ends the list without an error, and what was read so far is kept.
        if (refs.empty() && header_line(line)) continue;
        break;
      }
      // Negative intensities are raised to a tiny positive value; a zero stays zero.
      if (r.value < 0.0f) r.value = 0.00001f;
      // Half of 2theta is converted from degrees to radians: 2theta = 60 and a wavelength of 2
      // give sin(30 degrees) / 2 = 0.25.
      r.s = std::sin(r.two_theta * 0.5f * static_cast<float>(M_PI) / 180.0f) / Obs_Wavelength;
    } else {
      if (read_list(line, r.h[0], r.h[1], r.h[2], r.value, r.sigma) != iostat_ok) {
        if (refs.empty() && header_line(line)) continue;
        break;
      }
      r.s = latx_reflections_utilities::hs_i(r.h, cell);
    }
    refs.push_back(r);
  }
  runtime_units::close(unit);
  if (refs.empty()) return no_reflection_read(file_name);
  // A .int list keeps the order of the file, so its reflection numbers follow the file's lines;
  // the others are renumbered by increasing s.
  if (!int_file) refs = sorted_by_s(refs);
  allocate_list(reflections, static_cast<int>(refs.size()));
  Obs_Two_Theta.allocate(latx::bounds{1, reflections.nref});
  Obs_Sum = 0.0f;
  for (int i = 1; i <= reflections.nref; ++i) {
    const Read_Reflection& r = refs[static_cast<std::size_t>(i - 1)];
    Reflection_Record_Type& rec = reflections.Ref(i);
    // Resetting the whole record first leaves the fields not set below at their defaults.
    rec = Reflection_Record_Type{};
    rec.h = r.h;
    rec.mult = latx_reflections_utilities::hkl_multi(r.h, spg, friedel);
    rec.f_obs = r.value;
    rec.sigma_f_obs = r.sigma;
    rec.s = r.s;
    Obs_Two_Theta(i) = r.two_theta;
    // Magnitudes are summed because observed values of files other than .int may be negative. The
    // agreement costs use this sum both for the scale and as the divisor of their percentage.
    Obs_Sum += std::fabs(r.value);
  }
}

// Works in three steps: lines are collected into groups, all members are sorted by s and
// equivalent neighbours merged into reflections, and each member is then linked to its reflection
// through Member_Refs.
void Read_Obs_Groups(std::string_view file_name, const Cell_Type& cell, const Space_Group_Type& spg, bool friedel,
                     Obs_Group_List_Type& groups, Reflection_List_Type& reflections) {
  reflections = Reflection_List_Type{};
  groups = Obs_Group_List_Type{};
  int n = 0;
  latx_string_utilities::number_lines(trim(file_name), n);
  const int unit = open_for_reading(file_name);
  if (unit < 0) return;
  if (file_name.find(".int") != std::string_view::npos || file_name.find(".INT") != std::string_view::npos)
    read_int_header(unit);
  std::vector<Read_Reflection> refs;        // reflections of closed groups
  std::vector<Read_Reflection> open_group;  // lines of the group being read
  std::vector<Obs_Group_Type> closed;
  std::string line;
  // The line count is a sufficient bound for the groups, as each closed group takes at least one
  // line.
  while (static_cast<int>(closed.size()) < n && next_line(unit, line)) {
    Read_Reflection r;
    if (read_list(line, r.h[0], r.h[1], r.h[2], r.value, r.sigma, r.tag) != iostat_ok) {
      if (closed.empty() && open_group.empty() && header_line(line)) continue;
      break;
    }
    // Group and position, both counted from 1, travel with the line through the sort; without them
    // a sorted reflection could not be traced back to its member.
    r.group = static_cast<int>(closed.size()) + 1;
    r.position = static_cast<int>(open_group.size()) + 1;
    open_group.push_back(r);
    // A value of zero or less means that the overlap goes on. Lines with values 0, 0 and 350 form
    // one group of three members with Gobs = 350 and the sigma of the third line.
    if (r.value <= 0.0f) continue;
    Obs_Group_Type g;
    g.Member_Count = static_cast<int>(open_group.size());
    g.Member_Hkl.allocate(latx::bounds{1, 3}, latx::bounds{1, g.Member_Count});
    g.Member_Tags.allocate(latx::bounds{1, g.Member_Count});
    g.Member_Refs.allocate(latx::bounds{1, g.Member_Count});
    for (int m = 1; m <= g.Member_Count; ++m) {
      const Read_Reflection& member = open_group[static_cast<std::size_t>(m - 1)];
      for (int j = 1; j <= 3; ++j) g.Member_Hkl(j, m) = member.h[static_cast<std::size_t>(j - 1)];
      g.Member_Tags(m) = member.tag;
      // Members enter refs only when their group closes, so lines after the last closing line
      // yield neither a group nor a reflection.
      refs.push_back(member);
    }
    g.Gobs = r.value;
    g.SGobs = r.sigma;
    closed.push_back(std::move(g));
    open_group.clear();
  }
  runtime_units::close(unit);
  if (closed.empty()) return no_reflection_read(file_name);

  groups.Group_Count = static_cast<int>(closed.size());
  groups.Groups.allocate(latx::bounds{1, groups.Group_Count});
  Obs_Sum = 0.0f;
  for (int g = 1; g <= groups.Group_Count; ++g) {
    groups.Groups(g) = std::move(closed[static_cast<std::size_t>(g - 1)]);
    // No absolute value is needed, since a group closes only on a value above zero.
    Obs_Sum += groups.Groups(g).Gobs;
  }
  // Equivalent reflections have the same s, so sorting on it brings them close together for the
  // merging below.
  for (Read_Reflection& r : refs) r.s = latx_reflections_utilities::hs_i(r.h, cell);
  const std::vector<Read_Reflection> sorted = sorted_by_s(refs);
  // Runs of neighbours equivalent to the reflection that started the run become one reflection.
  std::vector<int> run_start;
  // Each entry is compared with the first of the current run only. If a reflection that is not
  // equivalent but has the same s falls between two equivalent ones, the run is broken and they
  // become separate reflections.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const bool joins = !run_start.empty() &&
                       latx_reflections_utilities::hkl_equivi(sorted[i].h, sorted[static_cast<std::size_t>(run_start.back())].h,
                                                               spg, friedel);
    if (!joins) run_start.push_back(static_cast<int>(i));
    // After a possible push the size of run_start is the number, from 1, of the reflection this
    // member belongs to.
    groups.Groups(sorted[i].group).Member_Refs(sorted[i].position) = static_cast<int>(run_start.size());
  }
  allocate_list(reflections, static_cast<int>(run_start.size()));
  Obs_Two_Theta.allocate(latx::bounds{1, reflections.nref});
  for (int i = 1; i <= reflections.nref; ++i) {
    // The first entry of a run supplies the indices. No observed value is stored with the
    // reflection, because the intensity belongs to the group.
    const Read_Reflection& r = sorted[static_cast<std::size_t>(run_start[static_cast<std::size_t>(i - 1)])];
    Reflection_Record_Type& rec = reflections.Ref(i);
    rec = Reflection_Record_Type{};
    rec.h = r.h;
    rec.mult = latx_reflections_utilities::hkl_multi(r.h, spg, friedel);
    rec.s = r.s;
    Obs_Two_Theta(i) = 0.0f;
  }
}

// Points_In_Use is set only at the very end. A failure among the points therefore leaves a profile
// with no points in use, while a failure in the header leaves the previous profile untouched.
void Read_Spr_File(std::string_view file_name) {
  std::string name = trim(file_name);
  // The dot is sought only after the last path separator, so "data.d/run1" becomes
  // "data.d/run1.spr" and "run1.dat" is left alone.
  if (name.find('.', name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\")) == std::string::npos)
    name += ".spr";
  int unit = -1;
  latx_string_utilities::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "old";
  options.action = "read";
  // The failure names the line that could not be read, and why, when there is one.
  int line_number = 0;
  const auto failure = [&](std::string_view why = {}) {
    failure_message(" Error reading the profile intensity file: " + name +
                    (line_number > 0 ? ", line " + std::to_string(line_number) : std::string()) +
                    (why.empty() ? std::string() : ": " + std::string(why)));
  };
  const auto next = [&](std::string& line) {
    // Counting before the read makes the message name the line that failed, even when that line is
    // missing.
    ++line_number;
    return next_line(unit, line);
  };
  if (unit < 0 || runtime_units::open(unit, name, options) != iostat_ok) return failure();
  std::string line;
  int n_groups = 0;
  int n_refs = 0;
  std::string message;
  // Four header lines are consumed; the two counts stand on the second and the other three are
  // only passed over.
  if (!next(line) || !next(line) || read_list(line, &message, n_groups, n_refs) != iostat_ok || !next(line) ||
      !next(line)) {
    runtime_units::close(unit);
    return failure(message);
  }
  // A limit set beforehand wins over the file's count. Once taken from the file it persists, so a
  // later call finds it non-zero and keeps it.
  if (Nref_Considered == 0) Nref_Considered = n_refs;
  Obs_Profile = Observed_Profile_Type{};
  Obs_Profile.Points_Announced = std::max(n_groups, 0);
  Obs_Profile.Points.allocate(latx::bounds{1, Obs_Profile.Points_Announced});
  int unused1 = 0, unused2 = 0, first = 0, last = 0;
  float v[5] = {};
  double variance_sum = 0.0;
  int in_use = Obs_Profile.Points_Announced;
  for (int g = 1; g <= Obs_Profile.Points_Announced; ++g) {
    if (!next(line)) {
      runtime_units::close(unit);
      return failure("the file ends before the " + std::to_string(n_groups) + " points it announces");
    }
    // A point line that cannot be read whole would leave values of the point before it.
    if (read_list(line, &message, unused1, unused2, first, last, v[0], v[1], v[2], v[3], v[4]) != iostat_ok) {
      runtime_units::close(unit);
      return failure(message);
    }
    variance_sum += v[1];
    Profile_Point_Type& p = Obs_Profile.Points(g);
    // Both ends are included: first 5 and last 7 make 3 reflections. A last below first makes
    // none, and then no coefficient lines are expected.
    p.Ref_Count = std::max(last - first + 1, 0);
    p.First_Ref = first;
    p.Last_Ref = last;
    p.Yobs = v[0];
    p.Variance = v[1];
    p.Two_Theta = v[4];
    p.Coefficients.assign(static_cast<std::size_t>(p.Ref_Count), 0.0f);
    // Reading stops at the first point that reaches past the limit, before its intensity is added
    // and its coefficients are read. With a limit of 100, a point 41 whose last reflection is 101
    // leaves 40 in use.
    if (last > Nref_Considered) {
      in_use = g - 1;
      break;
    }
    Obs_Profile.Total_Intensity += v[0];
    // Coefficients come eight to a line, and each point starts on a fresh one: 11 coefficients
    // take two lines, of 8 and 3.
    for (int done = 0; done < p.Ref_Count;) {
      if (!next(line)) {
        runtime_units::close(unit);
        return failure("the file ends before the coefficients of point " + std::to_string(g));
      }
      const int on_line = std::min(8, p.Ref_Count - done);
      for (int k = 0; k < on_line; ++k) {
        float value = 0.0f;
        // Fields are 12 columns wide after 24 leading ones: the first covers columns 25-36, the
        // eighth 109-120.
        const std::size_t start = 24 + 12 * static_cast<std::size_t>(k);
        // The length check matters because substr throws when the start lies beyond the end of a
        // short line; the empty field is reported as a missing coefficient instead.
        const std::string field = start < line.size() ? line.substr(start, 12) : std::string{};
        // A blank field is a coefficient that the line lacks, not a zero.
        if (latx_string_utilities::is_blank(field) ||
            runtime_format::read_formatted(field, "(F12.4)", value) != iostat_ok) {
          runtime_units::close(unit);
          return failure("coefficient " + std::to_string(k + 1) + " (columns " + std::to_string(start + 1) + "-" +
                         std::to_string(start + 12) + ") is not a number: '" + trim(field) + "'");
        }
        p.Coefficients[static_cast<std::size_t>(done + k)] = value;
      }
      done += on_line;
    }
  }
  runtime_units::close(unit);
  Obs_Profile.Points_In_Use = in_use;
  Obs_Profile.Mean_Variance = n_groups > 0 ? static_cast<float>(variance_sum / n_groups) : 0.0f;
}

}  // namespace thermex_observations
