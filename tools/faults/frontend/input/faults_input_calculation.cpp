// The CALCULATION section (simulation of a powder pattern, a streak or a
// selected-area pattern, or a refinement with its settings) and the
// EXPERIMENTAL section (observed pattern, excluded regions, observed streak,
// background).
#include <cmath>
#include <span>
#include <string>

#include "faults_engine.h"
#include "faults_input.h"
#include "faults_input_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace faults_input {

namespace fe = faults_engine;
namespace lsu = latx_string_utilities;
using detail::contains;
using detail::fail;
using detail::read_values;
using detail::report;

namespace {

// The text after a word of the value text, or nothing when the word is absent.
std::string after(const std::string& value, std::string_view word) {
  const std::size_t at = value.find(word);
  // The search takes the first occurrence, and the result begins right behind the word. For "10 90
  // 0.02 SCALEF 2" and the word SCALEF it is " 2". An empty result can therefore mean that the
  // word is absent or that nothing follows it.
  return at == std::string::npos ? std::string() : value.substr(at + word.size());
}

// The POWDER line; false with its message.
bool read_powder(std::string value, bool& ok) {
  Struct_Input_Type& r = STRUCT_INPUT;
  // A value given after BCKG_LEVEL or SCALEF must read; only an absent one takes the default.
  for (const char* word : {"BCKG_LEVEL", "SCALEF"})
    if (float v = 0.0f; contains(value, word) &&
                        runtime_format::read_list(after(value, word), v) == runtime_iostat::iostat_bad_field) {
      fail(ok, "ERROR reading the " + std::string(word) + " value of the POWDER line");
      return false;
    }
  // Without the word BCKG_LEVEL the level keeps the value it had; 100 applies only when the word
  // stands there with no number behind it. The scale factor differs: it becomes 1 in both cases.
  if (contains(value, "BCKG_LEVEL") && !read_values(after(value, "BCKG_LEVEL"), r.bckg_level)) r.bckg_level = 100.0f;
  if (contains(value, "SCALEF")) {
    if (!read_values(after(value, "SCALEF"), r.Scale_Factor)) r.Scale_Factor = 1.0f;
    // SCALEF and everything behind it are cut off before the three range numbers are read from the
    // start of the text. This is why the value is taken by copy.
    value = value.substr(0, value.find("SCALEF"));
  } else {
    r.Scale_Factor = 1.0f;
  }
  fe::sim_type = fe::POWDER;
  double from = 0.0, to = 0.0, step = 0.0;
  if (!read_values(value, from, to, step)) {
    fail(ok, "ERROR reading 2theta ranges");
    return false;
  }
  // The checks run as one chain, and the first failure sets the message. The later tests look at
  // problem first, so they neither overwrite an earlier message nor divide by a step that was
  // refused.
  const char* problem = nullptr;
  if (from < 0.0)
    problem = " => ERROR: 2theta min is negative.";
  else if (from >= 180.0)
    problem = " => ERROR: 2theta min exceeds 180 degrees.";
  else if (to <= 0.0)
    problem = " => ERROR: Negative (or zero) value for 2theta max.";
  else if (to > 180.0)
    problem = " => ERROR: 2theta max exceeds 180 degrees.";
  // An upper limit of exactly 180 is accepted but drawn in to 179.9999, which keeps theta just
  // under 90 degrees. It must happen before the comparisons with from and step, which use the
  // final limit.
  if (!problem && to == 180.0) to = 180.0 - 0.0001;
  if (!problem && step <= 0.0)
    problem = " => ERROR: Negative (or zero) value for 2theta increment.";
  else if (!problem && from >= to)
    problem = " => ERROR: 2theta min is larger than 2theta max.";
  else if (!problem && step > to - from)
    problem = " => ERROR: 2theta increment is larger than 2theta max - 2theta min.";
  // The step is known to be positive here. The count is compared while it is still a long, before
  // it is narrowed to the int n_points.
  if (!problem && std::lround((to - from) / step + 1.0) > fe::max_spectrum)
    problem = " => ERROR: the powder pattern would have more than 200001 points.";
  if (problem) {
    report(ok, problem);
    return false;
  }
  // Both ends of the range count as points: 10 to 100 in steps of 0.02 gives 4500 steps and 4501
  // points.
  fe::n_points = static_cast<int>(std::lround((to - from) / step + 1.0));
  range_min = static_cast<float>(from);
  range_max = static_cast<float>(to);
  range_step = static_cast<float>(step);
  // The maximum is printed first, in the order of the heading. With two decimals a limit of
  // 179.9999 shows as 180.00.
  detail::say(runtime_format::format_line("(A,3F7.2)", " => 2Theta max, 2Theta min, stepsize:", to, from, step));
  fe::th2_min = from * fe::deg2rad;
  fe::th2_max = to * fe::deg2rad;
  // The limits are kept as 2theta in radians, but the step is halved because it is a step in
  // theta: 0.02 degrees in 2theta becomes 0.01 degrees, then radians.
  fe::d_theta = step * 0.5 * fe::deg2rad;
  return true;
}

}  // namespace

// Walks the lines of the section once, stores each setting where the engine or the refinement
// expects it, and notes in local flags which keywords were seen. A bad value ends the reading at
// once; whether the keywords together make a usable calculation is decided only after the loop.
void READ_CALCULATION(bool& ok) {
  ok = true;
  bool simulation = false, powder = false, sadp = false, streak = false, lma_complete = false;
  bool corrmax = false, maxfun = false, tol = false;
  bool optimizer = false, acc = false, mxfun = false, eps = false, iout = false;
  // The bound is exclusive. Without an EXPERIMENTAL header the section runs to the end of the
  // input, so the bound lies one past the last line.
  const int last = hdr_experimental > 0 ? hdr_experimental : n_flts_lines + 1;
  for (int i = hdr_calculation + 1; i < last; ++i) {
    if (detail::is_comment(detail::prepared(flts_lines(i)))) continue;
    const detail::at_line reading(i);
    const detail::keyword_line k = detail::split(flts_lines(i));
    if (k.keyword == "REPLACE_FILES") {
      fe::replace_files = true;
    } else if (k.keyword == "SIMULATION") {
      calc_mode = fe::SIMULATION;
      simulation = true;
    } else if (k.keyword == "STREAK") {
      // STREAK, POWDER and SADP write the same sim_type, so the last of them in the section
      // decides.
      fe::sim_type = fe::STREAK;
      if (!read_values(k.value, fe::adapt_quad, fe::h_streak, fe::k_streak, fe::l0_streak, fe::l1_streak,
                       fe::dl_streak))
        return fail(ok, "ERROR reading STREAK information");
      // The points of l0 to l1 in steps of dl, as the engine's scan counts
      // them: a step that goes the other way is turned, a zero step replaced
      // with a five-hundredth of the range.
      const double span = fe::l1_streak - fe::l0_streak;
      // From 0 to 2 in steps of 0.01 there are 200 steps and 201 points. A zero step over a real
      // range gives 500 steps, hence 501, and equal ends with a zero step give a single point.
      const double points =
          fe::dl_streak != 0.0 ? std::round(std::abs(span / fe::dl_streak) + 1.0) : (span != 0.0 ? 501.0 : 1.0);
      // The limit is tested on the double, since a tiny step could give a count that does not fit
      // the int below.
      if (points > fe::max_spectrum) return fail(ok, "ERROR reading STREAK information: more than 200001 points");
      fe::n_points = static_cast<int>(std::max(points, 0.0));
      streak = true;
    } else if (k.keyword == "UNBROADEN") {
      unbroaden = true;
    } else if (k.keyword == "POWDER") {
      // The message and ok are already set by read_powder when it returns false.
      if (!read_powder(k.value, ok)) return;
      powder = true;
    } else if (k.keyword == "SADP") {
      fe::sim_type = fe::SADP;
      if (!read_values(k.value, fe::i_plane, fe::l_upper, fe::loglin, fe::brightness))
        return fail(ok, "ERROR reading SADP parameters");
      // These range errors go to standard output through report, so ERR_TEXT and ERR_FLAG stay as
      // they were and the caller learns of the failure from ok and ERR_LINE.
      if (fe::i_plane < 1 || fe::i_plane > 4) return report(ok, " => ERROR: Illegal reciprocal plane choice");
      if (fe::loglin != 0 && fe::loglin != 1) return report(ok, " => ERROR: Illegal intensity scaling type.");
      if (fe::brightness <= 0.0) return report(ok, " => ERROR: Illegal value for brightness. Must be positive");
      sadp = true;
    } else if (k.keyword == "LMA") {
      calc_mode = fe::LMA;
      // The whole set of conditions is reset, with only nprint carried over. Values of CORRMAX,
      // MAXFUN or TOL read above the LMA line are lost by this, so they belong below it.
      const int nprint = lsq_cond.nprint;
      lsq_cond = {};
      lsq_cond.corrmax = 50;
      lsq_cond.tol = 1.0e-5f;
      lsq_cond.nprint = nprint;
    } else if (k.keyword == "CORRMAX") {
      if (!read_values(k.value, lsq_cond.corrmax)) return fail(ok, "ERROR reading corrmax");
      corrmax = true;
    } else if (k.keyword == "MAXFUN") {
      if (!read_values(k.value, lsq_cond.ncyc)) return fail(ok, "ERROR reading maxfun");
      maxfun = true;
    } else if (k.keyword == "TOL") {
      if (!read_values(k.value, lsq_cond.tol)) return fail(ok, "ERROR reading tolerance");
      tol = true;
    } else if (k.keyword == "NPRINT") {
      if (!read_values(k.value, lsq_cond.nprint)) return fail(ok, "ERROR reading nprint");
      // NPRINT closes the refinement settings: the set counts as complete only if CORRMAX, MAXFUN
      // and TOL were all read before this line.
      if (corrmax && tol && maxfun) lma_complete = true;
    } else if (k.keyword == "LOCAL_OPTIMIZER") {
      calc_mode = fe::LOCAL_OPTIMIZER;
      opt_cond.opt_active = 1;
      std::string method;
      if (!read_values(k.value, method)) return fail(ok, "ERROR reading optimization method");
      lsu::assign_text(opt_cond.method, lsu::u_case(method));
      optimizer = true;
    } else if (k.keyword == "MXFUN") {
      if (!read_values(k.value, opt_cond.mxfun))
        return fail(ok, "ERROR reading max no of function evaluations. Recommended 20 * no of parameters to refine");
      mxfun = true;
    } else if (k.keyword == "EPS") {
      if (!read_values(k.value, opt_cond.eps)) return fail(ok, "ERROR reading stopping criterion");
      eps = true;
    } else if (k.keyword == "IOUT") {
      if (!read_values(k.value, opt_cond.iout)) return fail(ok, "ERROR reading creation of output file instruction");
      iout = true;
    } else if (k.keyword == "ACC") {
      if (!read_values(k.value, opt_cond.acc)) return fail(ok, "ERROR reading stopping accuracy");
      acc = true;
    }
  }
  // STREAK suffices alone, while SIMULATION also needs POWDER or SADP. A local optimizer needs all
  // four of its settings, in any order.
  const bool accepted = (simulation && (powder || sadp)) || (optimizer && acc && mxfun && eps && iout) ||
                        lma_complete || streak;
  if (!accepted) fail(ok, "ERROR:  calculation parameters missing!");
}

void READ_EXPERIMENTAL(bool& ok) {
  ok = true;
  Struct_Input_Type& r = STRUCT_INPUT;
  // The background flags are cleared first, so they reflect only the keywords met in this pass.
  r.bgr_patt = r.bgr_inter = r.bgr_cheb = false;
  int patterns = 0;
  bool file = false, format = false, streak = false, inter = false, cheb = false, num = false, patt = false;
  const int last = hdr_experimental > 0 ? n_flts_lines : 0;  // no header, no lines
  for (int i = hdr_experimental + 1; i <= last; ++i) {
    if (detail::is_comment(detail::prepared(flts_lines(i)))) continue;
    const detail::at_line reading(i);
    const detail::keyword_line k = detail::split(flts_lines(i));
    if (k.keyword == "FILE") {
      std::string name;
      // The name comes from the text as written, because upper-casing could change a path. The
      // scale read here replaces the one set by the POWDER line, as both use Scale_Factor.
      const bool read = read_values(k.written, name, r.Scale_Factor, glb_code(1));
      glb_val(1) = r.Scale_Factor;
      if (!read) return fail(ok, "ERROR reading file instruction");
      pattern_file = name;
      file = true;
    } else if (k.keyword == "EXCLUDED_REGIONS") {
      int regions = 0;
      if (!read_values(k.value, regions) || regions < 0) return fail(ok, "ERROR reading number of excluded region");
      n_excl = regions;
      // At least one element is allocated, so the arrays exist even when zero regions are
      // announced.
      excl_lo.allocate(latx::bounds{1, std::max(regions, 1)});
      excl_hi.allocate(latx::bounds{1, std::max(regions, 1)});
      // The regions are taken from the lines directly below, one each, with no skipping of
      // comments. Moving i here keeps the outer loop from reading them as keywords.
      for (int e = 1; e <= regions && i + 1 <= n_flts_lines; ++e) {
        ++i;
        if (!read_values(detail::raw_line(i), excl_lo(e), excl_hi(e)))
          return fail(ok, runtime_format::format_line("(A,I3)", "ERROR reading the excluded region number ", e));
      }
    } else if (k.keyword == "FFORMAT") {
      std::string name;
      if (!read_values(k.value, name)) return fail(ok, "ERROR reading file format instruction");
      lsu::assign_text(file_format, name);
      format = true;
    } else if (k.keyword == "EXPSTREAK") {
      if (!read_values(k.value, fe::h_streak, fe::k_streak)) return fail(ok, "ERROR reading streak instruction");
      expstreak = true;
      fe::adapt_quad = 1;
      streak = true;
    } else if (k.keyword == "BGRINTER") {
      std::string name;
      if (!read_values(k.written, name)) return fail(ok, "ERROR reading background linear interpolation instruction");
      r.bgr_inter = true;
      lsu::assign_text(bgr_mode, "INTERPOLATION");
      bgr_inter_file = name;
      inter = true;
    } else if (k.keyword == "BGRCHEB") {
      r.bgr_cheb = true;
      // A count or a coefficient that does not read is refused like the codes.
      if (!read_values(k.value, r.bgr_ncheb) || r.bgr_ncheb < 0 || r.bgr_ncheb > max_cheb)
        return fail(ok, "ERROR reading background Chebychev instruction");
      // Moves i past lines that begin with "!" and returns the next one; a blank line counts as
      // data. Since i and reading_line move together, an error names the data line and the outer
      // loop resumes behind it. Past the end the text is empty.
      auto next_data_line = [&] {
        ++i;
        while (i <= n_flts_lines && lsu::adjustl(flts_lines(i)).starts_with('!')) ++i;
        detail::reading_line = i;
        return detail::raw_line(i);
      };
      const std::size_t n = static_cast<std::size_t>(r.bgr_ncheb);
      // The coefficient line is consumed even for a count of 0, but the codes line below only when
      // n is positive, because the test of n comes before the call.
      const std::string coefficients = next_data_line();
      if (n > 0 && !read_values(coefficients, std::span<float>(&r.bgr_cheb_coef(1), n)))
        return fail(ok, "ERROR reading background Chebychev instruction");
      // Global slots 1 to 17 are taken: scale 1, aberrations 2 to 4, profile 5 to 10, cell 11 to
      // 14, widths 15 and 16, number of layers 17. Coefficients follow from 18, so three of them
      // fill 18 to 20.
      for (int c = 1; c <= r.bgr_ncheb; ++c) glb_val(17 + c) = r.bgr_cheb_coef(c);
      if (n > 0 && !read_values(next_data_line(), std::span<float>(&glb_code(18), n)))
        return fail(ok, "ERROR reading background Chebychev instruction");
      cheb = true;
    } else if (k.keyword == "BGRNUM") {
      int count = 0;
      // The number only has to be readable; bgr_num is counted from the BGRPATT lines themselves.
      if (!read_values(k.value, count)) return fail(ok, "ERROR reading number of background patterns ");
      num = true;
    } else if (k.keyword == "BGRPATT") {
      if (patterns == max_bgr_patterns) return fail(ok, "ERROR reading background pattern instruction: more than 15");
      const int p = ++patterns;
      r.bgr_patt = true;
      detail::say(runtime_format::format_line("(A,I3)", " => Reading background pattern #", p));
      // Patterns take the slots behind the Chebychev coefficients: with three coefficients,
      // pattern 2 gets 17 + 3 + 2 = 22. The count must be known by now, so BGRCHEB has to stand
      // above BGRPATT.
      const int slot = 17 + r.bgr_ncheb + p;
      if (slot > max_global) return fail(ok, "ERROR reading background pattern instruction: too many global parameters");
      std::string pattern, hkl;
      float scale = 0.0f, code = 0.0f;
      if (read_values(k.written, pattern, scale, code, hkl)) {
        detail::say(" => The background pattern and hkl files have been successfully read: " + pattern + " " + hkl);
      } else {
        detail::say(runtime_format::format_line("(A,I3)", " => No hkl file was found for background pattern #", p));
        // The four-item attempt may have left something in hkl, so it is emptied before the same
        // text is read again as three items.
        hkl.clear();
        if (!read_values(k.written, pattern, scale, code)) return fail(ok, "ERROR reading background pattern instruction");
        detail::say(" => The background pattern file has been successfully read: " + pattern);
      }
      r.bgr_file(p) = pattern;
      r.bgr_hkl_file(p) = hkl;
      r.bgr_scale(p) = scale;
      glb_code(slot) = code;
      glb_val(slot) = scale;
      patt = true;
    }
    r.bgr_num = patterns;
  }
  // This is the number of the last global slot in use, for example 22 with three coefficients and
  // two patterns.
  n_glb = r.bgr_ncheb + 17 + r.bgr_num;
  // Besides the pattern and its format, one source of background is required; an experimental
  // streak takes its place. Patterns count only together with a BGRNUM line.
  if (!(file && format && (streak || inter || cheb || (num && patt))))
    fail(ok, "ERROR: file details, file format, background file name or background calculation missing!");
}

}  // namespace faults_input
