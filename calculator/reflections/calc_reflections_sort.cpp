// Reading the reflection file once and carrying out the SORT and SHELL
// requests: the orderings, the cut-off limits, the selection pass, the written
// reflection file, its report and its plot.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using calc_shell::write_screen_and_log;

namespace {

// Keys of the requests in their order: d, stl, theta, int, isig.
constexpr std::array<const char*, 5> key_words{"d", "stl", "theta", "int", "isig"};
// Both suffix tables are indexed by the number key_number gives, so their order must stay that of
// key_words: "int" is 3 and gives "_sort_i" or "_shell_i".
constexpr std::array<const char*, 5> sort_suffix{"_sort_d", "_sort_stl", "_sort_theta", "_sort_i", "_sort_isig"};
constexpr std::array<const char*, 5> shell_suffix{"_shell_d", "_shell_stl", "_shell_theta", "_shell_i", "_shell_isig"};
// Filled by READ_AND_SORT_HKL before it handles its requests and read by CLASSEMENT through the
// key number, so the file created and the file reported carry the same name.
std::array<std::string, 5> output_names;

// Gives the 0-based place of the key, or -1 for a word that is no key. The number selects
// suffixes, headers, prompts and the tested value alike.
int key_number(std::string_view key) {
  for (std::size_t i = 0; i < key_words.size(); ++i)
    if (key == key_words[i]) return int(i);
  return -1;
}

bool m9x() { return cs::hkl_file.m91 || cs::hkl_file.m95; }

// ---------------------------------------------------------- reordering

template <class T>
void permute(latx::barray1<T>& a, const std::vector<int>& from) {
  // An array that was not allocated is passed over, so callers need not know which ones the file
  // filled.
  if (!a.allocated()) return;
  // from[i] is the old 1-based position of the reflection that moves to i + 1: {3, 1, 2} puts the
  // third one first. The work copy is needed because writing in place would overwrite values still
  // to be read. Each position must occur once, since the elements are moved out.
  std::vector<T> work(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) work[i] = std::move(a(from[i]));
  for (std::size_t i = 0; i < from.size(); ++i) a(int(i) + 1) = std::move(work[i]);
}

// The same reordering for a table with one row per reflection. Each column is handled in turn with
// one work vector, so the values of a row stay together.
template <class T>
void permute_columns(latx::barray2<T>& a, int columns, const std::vector<int>& from) {
  if (!a.allocated()) return;
  std::vector<T> work(from.size());
  for (int c = 1; c <= columns; ++c) {
    for (std::size_t i = 0; i < from.size(); ++i) work[i] = a(from[i], c);
    for (std::size_t i = 0; i < from.size(); ++i) a(int(i) + 1, c) = work[i];
  }
}

std::string key_label(std::string_view mode) {
  if (mode == "sort_stl") return "Sintheta/lambda";
  if (mode == "sort_d") return "d_hkl";
  if (mode == "sort_theta") return "theta(deg)";
  if (mode == "sort_int") return "Intensity";
  if (mode == "sort_isig") return "I/sig";
  return "";
}

void progress(int i, const std::string& label, float value) {
  line(rf::format_line_apart("(a,i6,a,a,a,f10.5,a,3i4,a)", "   ...", i, " ...   ", label, " = ", value, "  (", h(i), k(i), l(i), ")"));
}

// -------------------------------------------------------- cut-off limits

struct Range {
  // The limits start inverted so that the first value replaces both. The lower bound of a float is
  // -max(), as min() is the smallest positive normal value. With no reflections the range stays
  // inverted, lo above hi.
  float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
};

Range range_of(const latx::barray1<float>& a) {
  Range r;
  for (int i = 1; i <= n_ref; ++i) r.lo = std::min(r.lo, a(i)), r.hi = std::max(r.hi, a(i));
  return r;
}

// Reads two limits at the keyboard; both below 0.000001 (or an unreadable
// answer) take the experimental range. A SORT of a keyword file whose input
// has ended takes it too, as its default (its file holds every reflection in
// the new order); elsewhere the end of the input stops the run.
Range typed_limits(const std::string& prompt, const Range& experimental, bool default_at_end) {
  write_screen_and_log(prompt);
  std::string text;
  if (default_at_end ? !calc_shell::read_typed_line(text) : !calc_shell::read_answer_line(text)) {
    if (default_at_end) {
      write_screen_and_log("");
      write_screen_and_log("  >> No answer (the input has ended): the experimental range is taken");
      return experimental;
    }
    // No limits, no sorted file: the one begun is given up, an earlier file kept.
    ru::abandon_unit(hkl_output_unit);
    // Reached only when the end of the input may not stand for an answer; the output unit has been
    // given up by then, so the stop leaves no half-written file in use.
    calc_shell::stop_program(1);
  }
  Range r;
  // Both values must be below the threshold for the experimental range to be taken: "0 0" selects
  // it, while "0 30" is kept as the interval from 0 to 30. Two negative limits, such as "-5 -1",
  // select it as well.
  if (rf::read_list(text, r.lo, r.hi) != 0 || (r.lo < 0.000001f && r.hi < 0.000001f)) return experimental;
  return r;
}

// The state of one request: CLASSEMENT sets the key and the request number, experimental_ranges
// has fix_limits fill in the limits, and selection_pass applies them.
struct Pass {
  // Index into the key tables; -1 means that no file is written and no limits are asked for.
  int key = -1;          // 0..4
  bool shell = false;    // a SHELL request
  int request = 0;       // its number
  Range limits;
  // While false, limits holds its inverted starting values and must not be applied.
  bool has_limits = false;
};

// The limits that the request of a SHELL pass gave, null when it gave none. A
// SORT pass, whose file holds the reflections in their new order, takes none
// of a SHELL request's.
const cs::Shell_Request* limits_given(const Pass& p) {
  // Request numbers start at 1; the 0 of a run without requests, or a number past the count, must
  // not reach the array.
  if (!p.shell || p.request < 1 || p.request > cs::shell_count) return nullptr;
  const cs::Shell_Request& r = cs::shell_requests(p.request);
  return r.limits_given ? &r : nullptr;
}

// A SORT shows the experimental range of several quantities, but only the block of the key sorted
// on gets limits; the calls for the other blocks return here without a question.
void fix_limits(Pass& p, int block, const Range& experimental) {
  if (p.key != block) return;
  static const char* expected[5] = {"  >> Expected d_hkl min. and max. values: ",
                                    "  >> Expected (sinTheta/lambda) min. and max. values: ",
                                    "  >>  Expected theta min. and max. values: ",
                                    "  >>  Expected Intensity cut-off min. and max. values: ",
                                    "  >> Expected I/sig cut-off min. and max. values: "};
  static const char* prompts[5] = {"  > Enter expected d_hkl min. and max. values [0. 0.: exp. values]: ",
                                   " > Enter expected (sinTheta/lambda) min. and max. values [0. 0.: exp. values]: ",
                                   " > Enter expected theta min. and max. values [0. 0.: exp. values]: ",
                                   " > Enter expected Intensity cut-off min. and max. values [0. 0.: exp. values]: ",
                                   " > Enter expected I/sig cut-off min. and max. values [0. 0.: exp. values]: "};
  p.has_limits = true;
  if (const cs::Shell_Request* given = limits_given(p)) {
    p.limits = {given->x_min, given->x_max};
    line(rf::format_line_apart("(a,2f10.5)", expected[block], p.limits.lo, p.limits.hi));
    return;
  }
  // Only a SORT whose commands do not come from the keyboard may take the end of the input as its
  // answer.
  p.limits = typed_limits(prompts[block], experimental, !p.shell && !cs::keyboard_input);
  if (p.limits.lo <= p.limits.hi) return;
  empty_line();
  // Inverted limits end the run for d, sin(theta)/lambda and theta. For the two intensity keys the
  // pass goes on with them, and no value satisfies both: with 50 and 10 each reflection is
  // excluded.
  if (block <= 2) {
    write_screen_and_log(" !!! Min_value > Max_value !!!");
    calc_shell::stop_program(1);
  }
  write_screen_and_log(block == 3 ? " !!! Min_value > Max_value !!!" : "!!! Min_value > Max_value !!!");
}

void experimental_ranges(Pass& p, bool sort_mode) {
  // A SORT reports each range that can be calculated, a SHELL only that of its own key. For
  // "no_sort" the key is -1, which matches no block, so nothing is shown.
  auto wanted = [&](int block) { return sort_mode || p.key == block; };
  if (keyword_CELL()) {
    // The blocks follow the order of the printed report, not that of the key numbers:
    // sin(theta)/lambda (1) comes before d (0).
    if (wanted(1)) {
      const Range r = range_of(sinTheta_lambda);
      empty_line();
      line(rf::format_line_apart("(a,2(2x,f8.5))", "  Experimental (sinTheta/lambda) shell: ", r.lo, r.hi));
      empty_line();
      fix_limits(p, 1, r);
    }
    if (wanted(0)) {
      const Range r = range_of(d_hkl);
      line(rf::format_line_apart("(a,2(2x,f8.5))", "  Experimental d_hkl(A) shell:          ", r.lo, r.hi));
      empty_line();
      fix_limits(p, 0, r);
    }
    if (wanted(2)) {
      const Range r = range_of(Theta_hkl);
      line(rf::format_line_apart("(a,2(2x,f8.3))", "  Experimental theta(deg) shell:        ", r.lo, r.hi));
      empty_line();
      fix_limits(p, 2, r);
    }
  }
  // The intensity limits need no cell: those that SHELL gave are applied
  // without one as with one; without a cell nothing else is asked for.
  const bool intensities = keyword_CELL() || limits_given(p);
  const std::string wide = m9x() ? "(a,2f9.1)" : "(a,2f8.2)";
  if (wanted(3) && intensities) {
    const Range r = range_of(F2);
    line(rf::format_line_apart(wide, "  Experimental Intensities shell:        ", r.lo, r.hi));
    empty_line();
    fix_limits(p, 3, r);
  }
  if (wanted(4) && intensities) {
    const Range r = range_of(I_sigma);
    empty_line();
    line(rf::format_line_apart(wide, "  Experimental (I/sig) shell:           ", r.lo, r.hi));
    empty_line();
    fix_limits(p, 4, r);
  }
}

// The value compared with the limits and, for the first three keys, also plotted. The default
// branch serves key 4, as CLASSEMENT does not start a selection pass with a negative key.
float tested_value(int key, int i) {
  switch (key) {
    case 0: return d_hkl(i);
    case 1: return sinTheta_lambda(i);
    case 2: return Theta_hkl(i);
    case 3: return F2(i);
    default: return F2(i) / sig_F2(i);
  }
}

// The pass over the reflections held: selected ones written, both listed on request.
void selection_pass(Pass& p, const std::string& file) {
  // Three headers are enough here because the listing of selected reflections is reached only for
  // keys 0 to 2. The excluded ones are listed for all five keys and need five headers.
  static const char* out_header[3] = {"    h   k   l      F2     sig          d (A)", "    h   k   l      F2     sig      stl (A-1)",
                                      "    h   k   l      F2     sig    theta (deg)"};
  static const char* excluded_header[5] = {"    h   k   l      F2  sig_F2          d_hkl", "    h   k   l      F2  sig_F2        stl_hkl",
                                           "    h   k   l      F2  sig_F2      theta_hkl", "    h   k   l      F2  sig_F2",
                                           "    h   k   l      F2  sig_F2  F2/sig"};
  if (p.key == 3) trace(3, "WRITE_SORTED_FILE");
  const bool geometric = p.key <= 2;
  // This entry is looked up for a SHELL pass too, but its fields have an effect only when p.shell
  // is false.
  const cs::Shell_Request& sort_request = cs::sort_requests(std::max(p.request, 1));
  const bool sort_out = !p.shell && sort_request.out;
  // An out_n of zero or less still lists one reflection.
  const int sort_out_n = std::max(sort_request.out_n, 1);
  const bool shell_out = cs::shell_count > 0 && cs::shell_requests(cs::shell_count).out;
  const std::string wide = m9x() ? "2f9.1" : "2f8.2";
  n_ref_selected = n_ref_excluded = 0;
  bool listed = false, excluded_listed = false;
  for (int i = 1; i <= n_ref; ++i) {
    const float v = tested_value(p.key, i);
    // Without limits (an intensity request with no cell) every reflection is kept.
    const bool inside = !p.has_limits || (v >= p.limits.lo && v <= p.limits.hi);
    if (inside) {
      if (!write_sorted_reflection(i)) {
        // A file of the layout's columns would hold asterisks there: none is written.
        ru::abandon_unit(hkl_output_unit);
        // Returning here skips finish_output, the report and the plot, so a file given up is not
        // announced as created.
        return input_error(unfit_reflection(file, h(i), k(i), l(i), F2(i), sig_F2(i)));
      }
      ++n_ref_selected;
      // Only the geometric keys store plot points and can list selected reflections; an intensity
      // pass just writes and counts.
      if (!geometric) continue;
      const int n = n_ref_selected;
      // The plot arrays are filled by the count of selected reflections, not by i, so they have no
      // gaps: if reflections 1 and 4 are the first two selected, they become points 1 and 2.
      // CLASSEMENT allocated them for n_ref points, which n cannot exceed.
      PGF_data_X(n) = v, PGF_data_Y(n) = F2(i), PGF_data_h(n) = h(i), PGF_data_k(n) = k(i), PGF_data_l(n) = l(i);
      PGF_data_string(n) = rf::format_line("(a,3i4,a)", "(", h(i), k(i), l(i), ")");
      if (sort_out && n <= sort_out_n) {
        if (!listed) {
          write_screen_and_log(out_header[p.key]);
          empty_line();
          listed = true;
        }
        line(rf::format_line_apart("(1x,3i4," + wide + ",f15.5)", h(i), k(i), l(i), F2(i), sig_F2(i), v));
      }
      continue;
    }
    ++n_ref_excluded;
    if (!shell_out) continue;
    // The heading waits for the first excluded reflection, so a pass that excludes none prints no
    // empty list.
    if (!excluded_listed) {
      write_screen_and_log("  List of excluded reflections:");
      write_screen_and_log(excluded_header[p.key]);
      empty_line();
      excluded_listed = true;
    }
    if (geometric) line(rf::format_line_apart("(1x,3i4," + wide + ",f15.5)", h(i), k(i), l(i), F2(i), sig_F2(i), v));
    else if (p.key == 3) line(rf::format_line_apart("(1x,3i4," + wide + ")", h(i), k(i), l(i), F2(i), sig_F2(i)));
    else line(rf::format_line_apart(m9x() ? "(1x,3i4,3f9.1)" : "(1x,3i4,3f8.2)", h(i), k(i), l(i), F2(i), sig_F2(i), v));
  }
  // The file is reported and plotted only when finish_output succeeds.
  if (!finish_output(hkl_output_unit, file)) return;
  if (sort_out || shell_out) write_screen_and_log(" ");
  write_screen_and_log("  >>> " + lsu::trim(file) + " file has been created.");
  line(rf::format_line_apart("(a,i8)", "     . number of reflections          : ", n_ref_selected));
  const int excluded = n_ref - n_ref_selected;
  // The test on n_ref avoids a division by zero for an empty file. With 1000 reflections held and
  // 250 selected, 750 are excluded, shown as 75.000%.
  const float percent = n_ref > 0 ? 100.0f * float(excluded) / float(n_ref) : 0.0f;
  line(rf::format_line_apart("(a,i8,a,f7.3,a)", "     . number of excluded reflections : ", excluded, " (", percent, "%)"));
  write_screen_and_log(" ");
  const bool plot = p.shell ? cs::shell_requests(std::max(p.request, 1)).plot : sort_request.plot;
  static const char* plot_files[3] = {"F2_versus_d_hkl.pgf", "F2_versus_sintheta_lambda.pgf", "F2_versus_Theta.pgf"};
  static const char* plot_kinds[3] = {"d_hkl", "sinTheta", "theta"};
  // The test on geometric also guards the index, as the two plot tables end at key 2.
  if (geometric && plot) write_plot(plot_files[p.key], n_ref_selected, plot_kinds[p.key]);
}

// Orders the arrays by one key array through the index sort.
void order_by(std::string_view mode, std::string_view direction, latx::barray1<float>& key) {
  latx::barray1<int> ordered_arrays;
  try {
    // One element is allocated even when there are no reflections; the spans below use n_ref
    // itself.
    ordered_arrays = latx::barray1<int>(std::max(n_ref, 1));
  } catch (const std::bad_alloc&) {
    calc_shell::write_alloc_error("ordered_arrays");
  }
  // The sort reads the key through a const span and delivers only an index. SORT_ARRAYS then moves
  // the key together with the other arrays, so key and reflections cannot get out of step.
  latx_math_general::sort_r(std::span<const float>(key.data(), std::size_t(n_ref)), n_ref,
                            std::span<int>(ordered_arrays.data(), std::size_t(n_ref)));
  SORT_ARRAYS(mode, direction, ordered_arrays, key, "out");
}

// Carries out one request: statistics, ordering, limits, header lines, then the selection pass.
// The index is the 1-based request number, or 0 when there is none. For a SORT or SHELL the output
// unit must already be open, because header lines are written to it here.
void CLASSEMENT(int index, const std::string& mode) {
  trace(2, "CLASSEMENT (" + mode + ")");
  const bool sort_mode = mode.compare(0, 5, "sort_") == 0;
  // The statistics and the general plot describe the whole file, so they come with the first SORT
  // request or a run without requests and are not repeated for request 2 and later. They precede
  // the sorting, so the plot follows the order held until then.
  if ((mode == "no_sort" || sort_mode) && (index == 0 || index == 1)) {
    if (cs::hkl_file.statistics) test_ratio_I_sig();
    if (keyword_CELL()) {
      if (cs::hkl_file.statistics) stat_repartition_sintheta_lambda();
      if (keyword_WAVE() && cs::hkl_file.statistics) stat_repartition_theta();
      if (cs::hkl_file.plot) {
        allocate_PGF_arrays(n_ref);
        for (int i = 1; i <= n_ref; ++i) PGF_data_X(i) = sinTheta_lambda(i), PGF_data_Y(i) = F2(i), PGF_data_string(i) = HKL_string(i);
        write_plot("F2_versus_sintheta_lambda.pgf", n_ref, "sinTheta");
      }
    }
  }
  if (mode == "sort_stl") {
    message("  ... Sorting hkl in increasing SinTheta...");
    order_by(mode, "+", sinTheta_lambda);
  } else if (mode == "sort_d") {
    message(" ... Sorting hkl in increasing d_hkl...");
    order_by(mode, "+", d_hkl);
    stat_repartition_d_hkl();
  } else if (mode == "sort_theta") {
    empty_line();
    write_screen_and_log(" ... Sorting hkl in increasing theta...");
    order_by(mode, "+", Theta_hkl);
  } else if (mode == "sort_int" || mode == "sort_isig") {
    message(mode == "sort_int" ? "  ... Sorting hkl in decreasing intensities ..."
                               : "  ... Sorting hkl in decreasing intensities/sigma ...");
    // Every reflection keeps the F2 it was stored with (a .RAW file's
    // divided by its power of ten), which moved with it.
    order_by(mode, "-", mode == "sort_int" ? I_ : I_sigma);
  }
  // The flag is cleared by each SORT, the theta one included. A SHELL or "no_sort" leaves the
  // order alone, and the flag with it.
  if (sort_mode) hkl_sorted_by_theta = false;
  Pass p;
  p.shell = mode.compare(0, 6, "shell_") == 0;
  p.request = index;
  // The key is what follows the first underscore: "shell_theta" gives "theta" and so 2.
  p.key = key_number(mode.substr(mode.find('_') + 1));
  if (mode == "no_sort") p.key = -1;
  experimental_ranges(p, sort_mode);
  empty_line();
  // A sorted .int file is headed as the file read, whose format its lines keep.
  if (mode != "no_sort" && cs::hkl_file.int_)
    for (const std::string& l : int_header) ru::write_line(hkl_output_unit, lsu::trim(l));
  // The report goes between any .int header and the reflections, so it must be written before the
  // selection pass. Its lines are taken from elements 1 to 8; element 0 is not used here.
  if (mode != "no_sort" && import_report_count != 0) {
    ru::write_line(hkl_output_unit, "import_report_begin");
    for (int i = 1; i <= 8; ++i) ru::write_line(hkl_output_unit, lsu::trim(import_report[std::size_t(i)]));
  }
  // Done again here because the plot above may have filled the arrays; the selection pass stores
  // its own points from position 1.
  allocate_PGF_arrays(n_ref);
  // Without a request no output file was opened, so the selection pass must not be reached.
  if (p.key < 0) return;
  selection_pass(p, output_names[std::size_t(p.key)]);
}

// The line read of reflection i as the sorted file of its kind holds it: the
// line as it is, but for an F2 or a sigma that the read options changed (the
// NEG option, the sigma floor), written in its field as held, as the SHELX
// copy and the listings give it. Empty when such a value does not fit its field.
std::string line_as_held(int i) {
  std::string line = lsu::trim(HKL_line(i));
  const bool col = cs::hkl_file.col;
  // The layout of a line up to its sigma: the format line of an .int file.
  const rf::parsed_format& layout =
      rf::cached_format(col                  ? std::string("(I6,3I4,2F10.2)")
                        : cs::hkl_file.m91 ? std::string("(3I4,2F9.1)")
                                           : lsu::trim(lsu::adjustl(int_header[1])));
  // Here hi, ki and li are the indices read back from the line, not limits. They serve only to
  // reach the F2 and sigma fields and are not used afterwards.
  int n = 0, hi = 0, ki = 0, li = 0;
  float f2 = 0.0f, sigma = 0.0f;
  const int status = col ? rf::read_formatted(line, layout, nullptr, n, hi, ki, li, f2, sigma)
                         : rf::read_formatted(line, layout, nullptr, hi, ki, li, f2, sigma);
  // The comparison is exact, so a held value that differs at all from the one on the line has its
  // field rewritten. A status above zero marks both as unread, and both are then rewritten.
  const bool f2_read = status <= 0 && f2 == F2(i), sigma_read = status <= 0 && sigma == sig_F2(i);
  if (f2_read && sigma_read) return line;
  const std::string written = col ? rf::format_line(layout, n, h(i), k(i), l(i), F2(i), sig_F2(i))
                                  : rf::format_line(layout, h(i), k(i), l(i), F2(i), sig_F2(i));
  // The 0-based number of the F2 field: a .col line has a leading number before h, k and l, so F2
  // is field 4 there and field 3 elsewhere. Sigma follows directly, hence the request for f2_field
  // + 2 fields.
  const std::size_t f2_field = col ? 4 : 3;
  const std::vector<rf::record_field> fields = rf::record_fields(written, layout, f2_field + 2);
  for (std::size_t j = f2_field; j < fields.size(); ++j) {
    // A field whose value is unchanged keeps the characters it was read with.
    if (j == f2_field ? f2_read : sigma_read) continue;
    // Columns count from 1 and string positions from 0. With (3I4,2F9.1), F2 starts in column 13,
    // so nine characters from position 12 are replaced; sigma starts at position 21.
    const std::size_t first = std::size_t(fields[j].column - 1), width = std::size_t(std::max(fields[j].descriptor.w, 0));
    const std::string value = written.substr(std::min(first, written.size()), width);
    // The empty result makes write_sorted_reflection return false, on which selection_pass gives
    // up the whole file.
    if (!record_holds_values(value)) return {};
    // The line was trimmed and may end before the field does; without the padding, replace could
    // start past its end and throw.
    if (line.size() < first + width) line.resize(first + width, ' ');
    line.replace(first, width, value);
  }
  return lsu::trim(line);
}

// Reflections already in memory are used as they are, in the order the last sort left them.
// Otherwise the file is opened and read, and the result is what READ_DATA_FILE reports in
// file_read_ok.
bool open_and_read(std::string_view output_word) {
  if (hkl_file_read()) return true;
  ru::close(hkl_input_unit);
  if (ru::open(hkl_input_unit, cs::hkl_file.name, {.status = "old", .action = "read"}) != 0) {
    input_error("   >>> Error opening the " + lsu::trim(cs::hkl_file.name) + " file <<<");
    return false;
  }
  READ_DATA_FILE(file_read_ok, output_word);
  return file_read_ok;
}

}  // namespace

// --------------------------------------------------------------- orderings

void SORT_ARRAYS(std::string_view mode, std::string_view direction, const latx::barray1<int>& index,
                 latx::barray1<float>& key, std::string_view output_word) {
  trace(2, "SORT_ARRAYS (" + lsu::trim(output_word) + ")");
  const std::string label = key_label(mode);
  const bool out = output_word == "out";
  std::vector<int> from(std::size_t(std::max(n_ref, 0)));
  // The index runs upwards, so a decreasing order reads it from its end. With three reflections
  // and the index 2 3 1, "+" gives 2 3 1 and "-" gives 1 3 2.
  for (int i = 1; i <= n_ref; ++i) from[std::size_t(i - 1)] = direction == "-" ? index(n_ref + 1 - i) : index(i);
  // True when the key is none of the arrays reordered below. Those are recognised by address,
  // because a key permuted here and again below would no longer match its reflections.
  const bool key_is_array = &key != &sinTheta_lambda && &key != &d_hkl && &key != &Theta_hkl && &key != &I_ &&
                            &key != &I_sigma && &key != &F2;
  if (key_is_array) permute(key, from);
  // Everything stored per reflection has to move by the same index. An array left out would keep
  // its old order and belong to the wrong h, k, l.
  permute(h, from), permute(k, from), permute(l, from), permute(F2, from), permute(sig_F2, from), permute(code, from);
  permute_columns(cos_dir, 6, from);
  permute(sinTheta_lambda, from), permute(d_hkl, from), permute(Theta_hkl, from), permute(I_, from);
  permute(I_sigma, from), permute(HKL_string, from), permute(HKL_line, from), permute_columns(HKL_flag, 3, from);
  permute(F2c, from), permute(HKL_good, from), permute(HKL_search_ok, from);
  if (!out) return;
  // One line for each thousandth reflection, then one for the last: 2500 reflections give lines
  // for 1000, 2000 and 2500. The arrays are already reordered, so the indices shown belong to the
  // value.
  for (int i = 1000; i <= n_ref; i += 1000) progress(i, label, key(i));
  if (n_ref >= 1) progress(n_ref, label, key(n_ref));
}

bool write_sorted_reflection(int i) {
  std::string record, second;
  // Direction cosines take precedence over the kind of file, so this test must stay first; the
  // condition for the second line below repeats it.
  if (cos_dir_available) {
    record = reflection_record("(3i4,2f8.2,i4,6f8.5)", h(i), k(i), l(i), F2(i), sig_F2(i), code(i), cos_dir(i, 1),
                               cos_dir(i, 2), cos_dir(i, 3), cos_dir(i, 4), cos_dir(i, 5), cos_dir(i, 6));
  } else if (cs::hkl_file.int_ || cs::hkl_file.col || cs::hkl_file.m91) {
    // The line read, in the layout of its file, its further columns (the
    // angles of an .int or .col line, the rest of an .m91 line) kept.
    record = line_as_held(i);
  } else if (cs::hkl_file.m95) {
    // For this kind cos_dir and HKL_flag carry other columns of the record, not direction cosines.
    // The line kept in HKL_line follows as the second line of the pair.
    record = reflection_record("(i6,3i4,4f7.2,2e15.6,f10.3,2i2)", HKL_flag(i, 1), h(i), k(i), l(i), cos_dir(i, 1),
                               cos_dir(i, 2), cos_dir(i, 3), cos_dir(i, 4), F2(i), sig_F2(i), cos_dir(i, 5),
                               HKL_flag(i, 2), HKL_flag(i, 3));
    second = lsu::trim(HKL_line(i));
  } else {
    record = reflection_record("(3i4,2f8.2,i4)", h(i), k(i), l(i), F2(i), sig_F2(i), code(i));
  }
  // The test comes before either line is written, so a refused reflection leaves no half of a
  // two-line record.
  if (record.empty()) return false;
  ru::write_line(hkl_output_unit, record);
  if (cs::hkl_file.m95 && !cos_dir_available) ru::write_line(hkl_output_unit, second);
  return true;
}

// ----------------------------------------------------- reading and sorting

void READ_AND_SORT_HKL(std::string_view run_word, std::string_view output_word) {
  trace(2, "READ_AND_SORT_HKL (" + lsu::trim(run_word) + ")");
  if (!calc_shell::flag("FILE")) return input_error("  >>> FILE is a mandatory keyword !");
  const auto& f = cs::hkl_file;
  // The extension follows the kind of file recorded when it was declared, not the spelling of its
  // name.
  const std::string extension = f.int_ ? ".int" : f.col ? ".col" : f.m91 ? ".m91" : f.m95 ? ".m95" : ".hkl";
  bool exists = false;
  calc_shell::check_file_exist(cs::hkl_file.name, exists, "out");
  if (!exists) return;
  write_screen_and_log(" ");
  write_screen_and_log("  >> HKL file name: " + lsu::trim(f.name));
  write_screen_and_log(" ");
  const bool shell = run_word == "shell";
  if (const std::size_t p = calc_shell::name_dot(f.name); p != std::string::npos) {
    const std::string base = f.name.substr(0, p);
    // The name up to its dot gets the suffix and the extension: "data.hkl" with a SHELL on theta
    // gives "data_shell_theta.hkl".
    for (std::size_t i = 0; i < 5; ++i) output_names[i] = base + (shell ? shell_suffix[i] : sort_suffix[i]) + extension;
  }
  const int count = shell ? cs::shell_count : cs::sort_count;
  if (count == 0) {
    // With no request the file is still read and CLASSEMENT called for its statistics and general
    // plot; no reflection file is created.
    if (open_and_read(output_word)) CLASSEMENT(0, "no_sort");
    ru::close(hkl_input_unit);
    return;
  }
  if (!open_and_read(output_word)) return;
  // The reflections are ordered and selected by the cell in use, also one
  // given after the file was read.
  if (keyword_CELL()) angles_from_cell();
  for (int i = 1; i <= count; ++i) {
    const std::string key = (shell ? cs::shell_requests(i) : cs::sort_requests(i)).kind;
    // A kind that is no key is passed over without a message. The requests run in turn on the same
    // arrays, so each SORT starts from the order the one before it left.
    const int n = key_number(key);
    if (n < 0) continue;
    // A request of d, sin(theta)/lambda or theta that lacks what gives them is refused.
    if (n <= 2 && (!keyword_CELL() || (n >= 1 && !keyword_WAVE()))) {
      static const char* what[3] = {"d_hkl", "SinTheta/lambda", "Theta angles"};
      write_screen_and_log(" ");
      write_screen_and_log(!keyword_CELL() ? std::string("  >>> cell parameters are mandatory to calculate ") + what[n] + " <<<"
                                           : std::string("  >>> wavelength is a mandatory parameter to calculate ") + what[n] + " <<<");
      write_screen_and_log(" ");
      // The refused request is counted and the loop goes on, so the remaining ones are still
      // carried out.
      calc_shell::count_refused_request();
      continue;
    }
    const std::string& name = output_names[std::size_t(n)];
    write_screen_and_log(" ");
    if (!shell) {
      static const char* announce[5] = {"  >>> SORT HKL file in increasing d(A) and create ",
                                        "  >>> SORT HKL file in increasing SinTheta/lambda and create ",
                                        "  >>> SORT HKL file in increasing Theta and create ",
                                        "  >>> SORT HKL file in decreasing intensities and create ",
                                        "  >>> SORT HKL file in decreasing I/sig and create "};
      write_screen_and_log(announce[n] + lsu::trim(name) + " file ...");
    } else {
      write_screen_and_log((n == 4 ? "  >>>Create " : "  >>> Create ") + lsu::trim(name) + " file ...");
    }
    if (n <= 2) write_screen_and_log(" ");
    // The file must be open before CLASSEMENT runs; if it cannot be created, only this request is
    // dropped.
    if (!create_output(hkl_output_unit, name)) continue;
    // The mode joins the kind of request and the key, as in "sort_int", and CLASSEMENT takes it
    // apart again at the underscore.
    CLASSEMENT(i, std::string(shell ? "shell_" : "sort_") + key);
  }
  ru::close(hkl_input_unit);
}

}  // namespace calc_reflections
