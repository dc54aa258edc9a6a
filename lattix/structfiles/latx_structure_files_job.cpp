// The job of a CFL file: title, patterns with their ranges in every
// equivalent variable, phase names and command lines.
#include <cmath>
#include <limits>
#include <vector>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
using detail::blanks;
using detail::columns;

namespace {

// Q is 4 pi s with s = sin(theta)/lambda, so each Q range here is an s range scaled by this
// factor.
constexpr float four_pi = 12.566371f;

// 0.5 / s, the d-spacing of sin(theta)/lambda s; infinite for s = 0.
float d_of_stl(float s) { return s > 0.0f ? 0.5f / s : std::numeric_limits<float>::infinity(); }

// The d-spacing of a time of flight t = dtt1 d + dtt2 d^2 (the positive root).
float d_of_tof(float t, float dtt1, float dtt2) {
  // The root below divides by 2 dtt2, so a zero dtt2 takes the linear form instead.
  if (dtt2 == 0.0f) return t / dtt1;
  const float disc = dtt1 * dtt1 + 4.0f * dtt2 * t;
  // No real root exists here; the linear estimate avoids a NaN from sqrt. Otherwise, with dtt1 =
  // 1000, dtt2 = 10 and t = 1010, disc is 1040400, its root 1020, and d = 20 / 20 = 1.
  if (disc < 0.0f) return t / dtt1;
  return (std::sqrt(disc) - dtt1) / (2.0f * dtt2);
}

// The sin(theta)/lambda and Q ranges that follow from the d range of pattern k.
void ranges_from_d(CFL_Job_Type& job, int k) {
  const Range_Pair d = job.range_d(k);
  // range_d(k) must be set before this call. The ends swap because s = 0.5 / d falls as d grows: d
  // from 1 to 5 gives s from 0.1 to 0.5. The same function serves both directions, as the relation
  // is its own inverse.
  job.range_stl(k) = {d_of_stl(d.high), d_of_stl(d.low)};
  job.range_q(k) = {four_pi * job.range_stl(k).low, four_pi * job.range_stl(k).high};
}

// Ranges of a constant-wavelength pattern.
void constant_wavelength(CFL_Job_Type& job, int k, const std::array<float, 5>& r) {
  const float lambda1 = r[0] <= 1.0e-6f ? 1.5405f : r[0];
  // Without a second wavelength the first is used for both, and the intensity ratio is forced to 0
  // whatever r[2] holds.
  const float lambda2 = r[1] <= 1.0e-6f ? lambda1 : r[1];
  job.ratio(k) = r[1] <= 1.0e-6f ? 0.0f : r[2];
  job.lambda(k) = {lambda1, lambda2};
  job.range_2theta(k) = {r[3], r[3] >= r[4] ? 120.0f : r[4]};
  // The Bragg angle is half of 2theta. For 0 to 120 at 1.5405, s runs from 0 to 0.866 / 1.5405 =
  // 0.562, so d runs from 0.889 to infinity.
  const float s_min = latx_math_general::sind_sp(job.range_2theta(k).low / 2.0f) / lambda1;
  const float s_max = latx_math_general::sind_sp(job.range_2theta(k).high / 2.0f) / lambda2;
  job.range_stl(k) = {s_min, s_max};
  job.range_q(k) = {four_pi * s_min, four_pi * s_max};
  job.range_d(k) = {d_of_stl(s_max), d_of_stl(s_min)};
}

// Ranges of a time-of-flight pattern.
void time_of_flight(CFL_Job_Type& job, int k, const std::array<float, 5>& r) {
  job.dtt1(k) = r[0] <= 1.0e-6f ? 1000.0f : r[0];
  job.dtt2(k) = r[1];
  // An end not above the start becomes twice the start's magnitude: 5000 with end 0 gives 5000 to
  // 10000.
  job.range_tof(k) = {r[2], r[2] >= r[3] ? 2.0f * std::abs(r[2]) : r[3]};
  job.range_d(k) = {d_of_tof(job.range_tof(k).low, job.dtt1(k), job.dtt2(k)),
                    d_of_tof(job.range_tof(k).high, job.dtt1(k), job.dtt2(k))};
  ranges_from_d(job, k);
}

// Ranges of an energy-dispersive pattern.
void energy_dispersive(CFL_Job_Type& job, int k, const std::array<float, 5>& r) {
  job.dtt1(k) = r[0] <= 1.0e-6f ? 12.4f : r[0];
  job.dtt2(k) = 0.0f;
  job.range_energy(k) = {r[2], r[3]};
  // The substitutes keep the divisions below away from zero and affect only d; range_energy keeps
  // the values as read. With dtt1 = 12.4 and both energies 0, d runs from 12.4 / 2 = 6.2 to 12.4 /
  // 0.01 = 1240.
  const float e_min = r[2] <= 1.0e-5f ? 0.01f : r[2];
  const float e_max = r[3] <= 1.0e-5f ? 2.0f : r[3];
  job.range_d(k) = {job.dtt1(k) / e_max, job.dtt1(k) / e_min};
  ranges_from_d(job, k);
}

// The default pattern: X-rays of 1.5405 angstrom, 2theta 0 to 120.
void default_pattern(CFL_Job_Type& job) {
  job.pattern_type(1) = lsu::fit_width("XRAY_2THE", 16);
  constant_wavelength(job, 1, {1.5405f, 1.5405f, 0.0f, 0.0f, 120.0f});
}

// Reads pattern line `line` into pattern k; false when the field reader fails.
bool read_pattern(CFL_Job_Type& job, int k, std::string_view line) {
  // Columns count from 1, so the first seven characters, keyword included, are dropped.
  std::string text = columns(lsu::u_case(line), 8, static_cast<int>(line.size()));
  std::string fmt = blanks(256);
  lsu::FindFMT(0, text, "9fffff", fmt);
  if (lsu::findfmt_error != 0) return false;
  std::string type = blanks(16);
  std::array<float, 5> r{};
  runtime_format::read_formatted(text, lsu::trim(fmt), type, r[0], r[1], r[2], r[3], r[4]);
  job.pattern_type(k) = lsu::u_case(type);
  const std::string kind = columns(job.pattern_type(k), 1, 9);
  // Nine characters are compared, hence the trailing blank in "NEUT_TOF ". Any other kind keeps
  // its type, gets no ranges and still counts as read.
  if (kind == "XRAY_2THE" || kind == "NEUT_2THE" || kind == "XRAY_SXTA" || kind == "NEUT_SXTA")
    constant_wavelength(job, k, r);
  else if (kind == "NEUT_TOF ")
    time_of_flight(job, k, r);
  else if (kind == "XRAY_ENER")
    energy_dispersive(job, k, r);
  return true;
}

// Allocates the arrays of the job for its counts, cleared.
void allocate_job(CFL_Job_Type& job) {
  const int np = job.num_patterns;
  job.pattern_type.allocate(latx::bounds{1, np});
  job.pattern_type.fill(blanks(16));
  job.phase_name.allocate(latx::bounds{1, job.num_phases});
  job.phase_name.fill(blanks(128));
  // Without commands, command_line is left unallocated, so check num_commands before indexing it.
  if (job.num_commands > 0) {
    job.command_line.allocate(latx::bounds{1, job.num_commands});
    job.command_line.fill(blanks(128));
  }
  for (auto* range : {&job.range_stl, &job.range_q, &job.range_d, &job.range_2theta, &job.range_energy,
                      &job.range_tof, &job.lambda})
    range->allocate(latx::bounds{1, np});
  for (auto* value : {&job.ratio, &job.dtt1, &job.dtt2}) value->allocate(latx::bounds{1, np});
}

}  // namespace

// Works in two passes: the first notes the line numbers of each keyword, because the arrays need
// their counts before anything can be stored; the second fills them.
void Read_CFL_Job(std::span<const std::string> lines, int n_first, int n_last, CFL_Job_Type& job) {
  job = CFL_Job_Type{};
  lsu::init_findfmt(n_first);
  job.title = lsu::fit_width(" General Job: Lattix", 120);
  std::vector<int> phases, commands, patterns;
  for (int i = std::max(n_first, 1); i <= detail::window_end(lines, n_last); ++i) {
    // Keywords match in any case but must start in column 1. The title is cut from this upper-case
    // copy, and a later TITLE line replaces an earlier one.
    const std::string up = lsu::u_case(columns(lines[i - 1], 1, 120));
    if (up.starts_with("TITLE")) job.title = columns(up, 7, 126);
    if (up.starts_with("PHASE_")) phases.push_back(i);
    if (up.starts_with("CMDL")) commands.push_back(i);
    if (up.starts_with("PATT_")) patterns.push_back(i);
  }
  // At least one phase and one pattern exist, which gives the defaults below a slot to fill.
  job.num_phases = std::max(static_cast<int>(phases.size()), 1);
  job.num_patterns = std::max(static_cast<int>(patterns.size()), 1);
  job.num_commands = static_cast<int>(commands.size());
  allocate_job(job);

  if (patterns.empty()) default_pattern(job);
  // A pattern that does not read ends the job here, leaving phase names and command lines blank.
  for (int k = 1; k <= static_cast<int>(patterns.size()); ++k)
    if (!read_pattern(job, k, lines[patterns[k - 1] - 1])) return;

  if (phases.empty()) job.phase_name(1) = lsu::fit_width(job.title, 128);
  // Columns 8 to 120 are 113 characters; 15 blanks bring them to the field's 128. The text comes
  // from the original line, so its case is kept.
  for (int k = 1; k <= static_cast<int>(phases.size()); ++k)
    job.phase_name(k) = columns(lines[phases[k - 1] - 1], 8, 120) + blanks(15);
  for (int k = 1; k <= job.num_commands; ++k)
    job.command_line(k) = columns(lines[commands[k - 1] - 1], 8, 120) + blanks(15);
}

}  // namespace latx_structure_files
