// The observed data of a refinement: the pattern or streak, the background
// points for linear interpolation and the background patterns with their
// reflection lists.
#include <cmath>
#include <span>
#include <string>

#include "faults_engine.h"
#include "faults_input.h"
#include "faults_refine.h"
#include "latx_diffraction_patterns.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace faults_refine {

namespace fe = faults_engine;
namespace fi = faults_input;
namespace dp = latx_diffraction_patterns;
namespace lsu = latx_string_utilities;

namespace {

// Loads what the refinement is compared with. READ_OBSERVED_DATA reads the pattern first, because
// its point count sizes the background table and its limits can supply the calculation range; it
// then calls READ_BACKGROUND_PATTERNS to fill one table column per background pattern. Results go
// into the shared obs_pattern and bgr_ arrays, which the cost function indexes by observed point.
void say(std::string_view line) { runtime_units::write_line(fe::screen_unit, line); }

// The unit of a data file opened for reading; -1 (with a message) when it cannot be.
int open_data_file(const std::string& name) {
  // Stays below 1 if no unit is found, which the test below treats like a failed opening. On
  // success the caller owns the unit and must close it.
  int unit = -1;
  lsu::get_logunit(unit);
  if (unit < 1 || runtime_units::open(unit, name, {.status = "old", .position = "rewind", .action = "read"}) !=
                      runtime_iostat::iostat_ok) {
    say(" => ERROR: the file " + name + " cannot be opened");
    return -1;
  }
  return unit;
}

}  // namespace

// Works in two passes: the first counts the lines of the reflection files so that the arrays can
// be sized for the longest, the second reads the data. obs_pattern and bgr_patt_table must be
// ready beforehand.
bool READ_BACKGROUND_PATTERNS() {
  const fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  const int n_obs = obs_pattern.npts;
  max_ref = 0;
  bool any_hkl = false;
  for (int p = 1; p <= r.bgr_num; ++p) {
    if (lsu::is_blank(r.bgr_hkl_file(p))) continue;
    int lines = 0;
    lsu::number_lines(lsu::trim(r.bgr_hkl_file(p)), lines);
    // This counts whole lines, headings included, so it is an upper bound on the reflections of a
    // file.
    max_ref = std::max(max_ref, lines);
    any_hkl = true;
  }
  if (any_hkl) {
    const int capacity = std::max(max_ref, 1);
    bgr_ref_hkl.allocate(latx::bounds{1, 3}, latx::bounds{1, capacity}, latx::bounds{1, r.bgr_num});
    bgr_ref_value.allocate(latx::bounds{1, capacity}, latx::bounds{1, r.bgr_num});
  }
  // A pattern without a reflection file keeps the count 0. When no pattern has one, the reflection
  // arrays are not allocated here, so the count has to be looked at first.
  bgr_ref_count.fill(0);
  for (int p = 1; p <= r.bgr_num; ++p) {
    const std::string name = lsu::trim(r.bgr_file(p));
    const int unit = open_data_file(name);
    if (unit < 0) return false;
    float first = 0.0f, step = 0.0f, last = 0.0f;
    // The three range numbers are read only to get past them. Value i is added to observed point i
    // without interpolation, so the file must give its values at the observed points, in order.
    const bool read = runtime_io::read_list(unit, first, step, last) == runtime_iostat::iostat_ok &&
                      (n_obs == 0 || runtime_io::read_list(unit, std::span<float>(&bgr_patt_table(1, p),
                                                                                   static_cast<std::size_t>(n_obs))) ==
                                         runtime_iostat::iostat_ok);
    // Closed before the result is tested, so the unit is released on failure too.
    runtime_units::close(unit);
    if (!read) {
      say(" => ERROR reading the background pattern " + name);
      return false;
    }
    if (!any_hkl || lsu::is_blank(r.bgr_hkl_file(p))) continue;
    const std::string hkl = lsu::trim(r.bgr_hkl_file(p));
    int lines = 0;
    lsu::number_lines(hkl, lines);
    // Three heading lines are not reflections: a file of 53 lines gives 50, and one shorter than
    // the heading gives 0 rather than a negative count.
    bgr_ref_count(p) = std::max(0, lines - 3);
    const int hkl_unit = open_data_file(hkl);
    if (hkl_unit < 0) return false;
    std::string skipped;
    for (int s = 1; s <= 3; ++s) runtime_units::read_line(hkl_unit, skipped);
    for (int j = 1; j <= bgr_ref_count(p); ++j) {
      int mult = 0;
      float unused = 0.0f;
      // The value wanted is the sixth item of a line; the fourth and fifth are read to reach it
      // and then dropped.
      if (runtime_io::read_list(hkl_unit, bgr_ref_hkl(1, j, p), bgr_ref_hkl(2, j, p), bgr_ref_hkl(3, j, p), mult,
                                unused, bgr_ref_value(j, p)) != runtime_iostat::iostat_ok) {
        runtime_units::close(hkl_unit);
        say(" => ERROR reading the reflection file " + hkl);
        return false;
      }
    }
    runtime_units::close(hkl_unit);
  }
  return true;
}

bool READ_OBSERVED_DATA() {
  fi::Struct_Input_Type& r = fi::STRUCT_INPUT;
  say(" => Reading Pattern file=" + lsu::trim(fi::pattern_file));
  dp::Read_Pattern_File(lsu::trim(fi::pattern_file), obs_pattern, lsu::trim(fi::file_format));
  // Without its observed pattern a refinement has nothing to fit: the run stops here.
  if (dp::Err_Pattern || obs_pattern.npts < 1) {
    const std::string why = dp::Err_Pattern ? lsu::trim(lsu::adjustl(dp::Err_Pattern_Mess)) : "it holds no points";
    say(" => ERROR: the pattern file " + lsu::trim(fi::pattern_file) + " cannot be used: " + why);
    return false;
  }
  // A range whose limits and step are all practically zero counts as not given; one that was given
  // is kept.
  if (fe::th2_min <= 1.0e-7 && fe::th2_max <= 1.0e-7 && fe::d_theta <= 1.0e-7) {
    fi::range_min = obs_pattern.xmin;
    fi::range_max = obs_pattern.xmax;
    fi::range_step = obs_pattern.step;
    // From 10 to 110 in steps of 0.02 there are 100 / 0.02 + 1 = 5001 points. The quotient may
    // fall just short of a whole number, so it is rounded, then capped at the size of the engine's
    // spectrum.
    const float points = (obs_pattern.xmax - obs_pattern.xmin) / obs_pattern.step + 1.0f;
    fe::n_points = std::min(static_cast<int>(std::lround(points)), fe::max_spectrum);
    fe::th2_min = obs_pattern.xmin * fe::deg2rad;
    fe::th2_max = obs_pattern.xmax * fe::deg2rad;
    // The engine steps in theta and in radians, hence the half: a 2-theta step of 0.02 degrees
    // becomes 0.01 degrees, about 1.745e-4.
    fe::d_theta = 0.5 * obs_pattern.step * fe::deg2rad;
  }
  if (fi::expstreak) {
    fe::dl_streak = obs_pattern.step;
    // The streak limits are whole numbers, so the cast drops any fraction of the observed ends.
    fe::l0_streak = static_cast<int>(obs_pattern.xmin);
    fe::l1_streak = static_cast<int>(obs_pattern.xmax);
  }
  if (r.bgr_inter) {
    say(" => Reading Background file=" + lsu::trim(fi::bgr_inter_file));
    dp::Read_Background_File(lsu::trim(fi::bgr_inter_file), fi::bgr_mode, obs_pattern);
    // Unlike a missing pattern, a background file that reports an error does not stop the run; the
    // message is shown and reading goes on.
    if (dp::Err_Pattern) say(runtime_format::list_directed(lsu::trim(dp::Err_Pattern_Mess)));
  }
  if (r.bgr_num >= 1) {
    bgr_patt_table.allocate(latx::bounds{1, std::max(obs_pattern.npts, 1)}, latx::bounds{1, r.bgr_num});
    return READ_BACKGROUND_PATTERNS();
  }
  return true;
}

}  // namespace faults_refine
