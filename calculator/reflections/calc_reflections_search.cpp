// Searches of the reflection file: given reflections (with their equivalents,
// Friedel mates or a pattern of free indices) and their agreement, the
// equivalents of a reflection, and the class lists of positive, negative,
// absent-but-observed reflections and of the reflections of one rule.
#include <cmath>

#include "calc_geometry.h"
#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
namespace lru = latx_reflections_utilities;
using calc_shell::write_screen_and_log;
using latx_math_3d::vec3;

namespace {

// Sums over the reflections found.
struct Sums {
  // Running totals over the reflections passed to add; w collects the weights 1/sig^2 that the
  // weighted mean and its sigma share.
  int m = 0;
  float f2 = 0.0f, w = 0.0f, wf2 = 0.0f, f2_sig = 0.0f;
  // Takes a reflection number counted from 1. Its sigma is a divisor in three of the sums.
  void add(int i) {
    ++m;
    const float s = sig_F2(i);
    f2 += F2(i), w += 1.0f / (s * s), wf2 += F2(i) / (s * s), f2_sig += F2(i) / s;
  }
  // Publishes the totals in the shared search_* values that the printing functions and calcul_Rint
  // read. It divides by m and w, so callers return or branch first when nothing was found.
  // Example: F2 100 with sigma 10 and F2 130 with sigma 5 give w = 0.05 and wf2 = 6.2, so the
  // weighted mean is 124, the plain mean 115, the sigma sqrt(20) = 4.47 and the mean F2/sig 18.
  void results() const {
    search_wmean_F2 = wf2 / w;
    search_mean_F2 = f2 / float(m);
    search_mean_sig = std::sqrt(1.0f / w);
    search_mean_F2_sig = f2_sig / float(m);
  }
};

// Both numbers must be zero: a group without a number but with a multiplicity still counts as
// given.
bool no_group() { return cs::current_space_group.SG_Num == 0 && cs::current_space_group.Multiplicity == 0; }

// The flags outlive a search and calcul_Rint sums whatever is flagged, so the whole array is
// reset, not just the part up to n_ref.
void clear_search_flags() {
  for (int i = 1; i <= HKL_search_ok.extent(1); ++i) HKL_search_ok(i) = 0;
}

// Prints what the last Sums::results stored. <F2> is the weighted mean here, while calcul_Rint
// measures its differences from the plain mean.
void means_lines(const char* indent) {
  const std::string lead(indent);
  line(rf::format_line("(A,F8.2)", lead + ". <F2>     = ", search_wmean_F2));
  line(rf::format_line("(A,F8.2)", lead + ". <sig>    = ", search_mean_sig));
  line(rf::format_line("(A,F8.2)", lead + ". <F2/sig> = ", search_mean_F2_sig));
}

// The file that a selection of the reflections is written to, named after
// the reflection file the selection is made of: its name up to the first
// "." of the file's own name, then the ending of the selection. Each
// selection has its own, whichever lines asked for them.
std::string selection_file(std::string_view ending) {
  const std::string name = lsu::trim(cs::hkl_file.name);
  const std::size_t dot = calc_shell::name_dot(name);
  // A name without a dot is kept whole. Example: data.hkl with the ending _POS.hkl becomes
  // data_POS.hkl.
  return (dot == std::string::npos ? name : name.substr(0, dot)) + std::string(ending);
}

// The ending of the files of the reflections of a rule: the rule's number, m for a negative one.
std::string rule_ending(int rule) { return (rule < 0 ? "m" : "") + std::to_string(std::abs(rule)) + ".hkl"; }

// The file line of a reflection: indices, F2, sigma, code and, when asked, the cosines.
std::string file_line(int i, bool cosines) {
  // Both forms begin with the same columns, so the six cosines are purely an addition at the end
  // of the line.
  if (!cosines) return rf::format_line("(3I4,2F8.2,I4)", h(i), k(i), l(i), F2(i), sig_F2(i), code(i));
  return lsu::trim(rf::format_line("(3I4,2F8.2,I4,6F8.5)", h(i), k(i), l(i), F2(i), sig_F2(i), code(i), cos_dir(i, 1),
                                   cos_dir(i, 2), cos_dir(i, 3), cos_dir(i, 4), cos_dir(i, 5), cos_dir(i, 6)));
}

// A reflection above the I/sigma criterion its listing prints ("F2/sig > 3.").
bool passes_intensity(int i, float i_sig) { return F2(i) >= 0.01f && F2(i) > i_sig * sig_F2(i); }

void file_created(const std::string& name) {
  message("  > The " + lsu::trim(name) + " file has been created.");
}

// Whether a pattern field is its free letter, else the index it asks for.
bool free_field(const std::string& text, const char* letter, int& value, bool& readable) {
  // Only the exact letter of this position is free; any other text goes to read_int, and its
  // success decides whether the field can match at all.
  if (lsu::trim(text) == letter) {
    readable = false;  // a free letter read as an index matches nothing
    return true;
  }
  readable = calc_shell::read_int(lsu::trim(text), value);
  return false;
}

// Compares only the indices that are not free. Example: the fields 1, K, 0 accept every reflection
// with h = 1 and l = 0, whatever its k.
bool matches_pattern(int i) {
  int v[3]{};
  bool readable[3]{true, true, true};
  const bool fh = free_field(cs::hkl_search_text[0], "H", v[0], readable[0]);
  const bool fk = free_field(cs::hkl_search_text[1], "K", v[1], readable[1]);
  const bool fl = free_field(cs::hkl_search_text[2], "L", v[2], readable[2]);
  // An unreadable field makes the comparison fail, so a value left at 0 is never mistaken for a
  // request for index 0.
  auto eq = [&](int j, int index) { return readable[j] && v[j] == index; };
  // With all three letters free this branch is taken too; the third field is then marked
  // unreadable and nothing matches.
  if (fh && fk) return eq(2, l(i));
  if (fh && !fk && fl) return eq(1, k(i));
  if (fh) return eq(1, k(i)) && eq(2, l(i));
  if (fk && fl) return eq(0, h(i));
  if (fk) return eq(0, h(i)) && eq(2, l(i));
  if (fl) return eq(0, h(i)) && eq(1, k(i));
  // Reached when no field is a free letter: three fixed indices are not a pattern.
  return false;
}

}  // namespace

// Needs HKL_search_ok set for the selection and search_mean_F2 already stored by Sums::results.
// Example: F2 of 100 and 130 have the mean 115, so the differences add up to 30 over a sum of 230
// and the result is 13.04 %.
void calcul_Rint() {
  trace(2, "calcul_Rint");
  float sum_diff = 0.0f, sum = 0.0f;
  for (int i = 1; i <= n_ref; ++i)
    if (HKL_search_ok(i)) sum_diff += std::fabs(F2(i) - search_mean_F2), sum += F2(i);
  // A selection of no intensity has no agreement factor: shown as 0.
  search_Rint = sum != 0.0f ? 100.0f * sum_diff / sum : 0.0f;
}

// Lists the matches while flagging and summing them in one pass, then derives the means and, from
// two reflections on, the agreement factor.
void search_hkl() {
  trace(2, "search_hkl");
  calc_geometry::update_space_group();
  if (!calc_shell::flag("FILE")) return input_error("  !! FILE keyword mandatory for the search reflections procedure !!");
  if (cs::hkl_search_EQUIV && no_group())
    return input_error("  !! SPGR keyword mandatory for the search equivalent reflections procedure !!");
  const vec3<int>& t = cs::hkl_search_target;
  empty_line();
  if (cs::hkl_search_pattern) {
    line(rf::format_line("(A,3(1X,A4))", " ... Search for reflections: ", cs::hkl_search_text[0], cs::hkl_search_text[1],
                         cs::hkl_search_text[2]));
  } else {
    // The absence test needs a space group, so without one it is skipped and the reflection is
    // never called forbidden.
    const bool forbidden = !no_group() && lru::hkl_absenti(t, cs::current_space_group);
    line(rf::format_line("(A,3I4,A)", "  ... Search for reflections: ", t[0], t[1], t[2], forbidden ? " (forbidden reflection)" : ""));
  }
  empty_line();
  write_screen_and_log("                      h   k   l        F2     sig    F2/sig    code");
  empty_line();
  clear_search_flags();
  // The F2 and sigma columns are wider for a free format file, whose values are not bound to eight
  // characters; F8.2 holds at most 99999.99.
  const std::string format = cs::hkl_file.free_format ? "(1x,2I8, 2x, 3I4,2x, 2F15.2,F10.3,2x,I6)"
                                                      : "(1x,2I8, 2x, 3I4,2x, 2F8.2, F10.3,2x,I6)";
  Sums sums;
  for (int i = 1; i <= n_ref; ++i) {
    const vec3<int> r{h(i), k(i), l(i)};
    bool match = false;
    // A pattern takes precedence over the equivalents, and those over the bare Friedel mate; with
    // EQUIV the Friedel flag is passed on to the equivalence test instead.
    if (cs::hkl_search_pattern) match = matches_pattern(i);
    else if (cs::hkl_search_EQUIV) match = r == t || lru::hkl_equivi(t, r, cs::current_space_group, cs::hkl_search_FRIEDEL);
    else if (cs::hkl_search_FRIEDEL) match = r == t || r == vec3<int>{-t[0], -t[1], -t[2]};
    else match = r == t;
    if (!match) continue;
    // The running number is m + 1 because the reflection is added to the sums only after its line
    // is printed.
    line(rf::format_line(format, sums.m + 1, i, h(i), k(i), l(i), F2(i), sig_F2(i), F2(i) / sig_F2(i), code(i)));
    HKL_search_ok(i) = 1;
    sums.add(i);
  }
  // Leaves before the means are formed, as they would divide by zero; the search_* values of an
  // earlier search stay as they were.
  if (sums.m == 0) return message("   >> No reflection founded !");
  sums.results();
  empty_line();
  if (sums.m > 1) {
    // Must follow results, which stores the mean that the differences are taken from. A single
    // reflection would trivially give 0, so it gets no line.
    calcul_Rint();
    line(rf::format_line("(A,F8.2)", "    . Rint     = ", search_Rint));
  }
  means_lines("    ");
}

// Works from the target indices and the symmetry alone: no reflection file is needed and measured
// reflections are not consulted.
void search_HKL_equiv() {
  trace(2, "search_HKL_equiv");
  calc_geometry::update_space_group();
  if (no_group()) return input_error("  !! SPGR keyword mandatory for the search equivalent reflections procedure !!");
  clear_search_flags();
  const vec3<int>& t = cs::hkl_search_target;
  latx::barray2<int> list_equiv_H;
  try {
    // One column per equivalent, four for each reduced operator; the lower limit of 1 keeps the
    // list from having no columns.
    list_equiv_H = latx::barray2<int>(3, 4 * std::max(cs::current_space_group.Num_Red_Ops, 1));
  } catch (const std::bad_alloc&) {
    calc_shell::write_alloc_error("list_equiv_H");
  }
  empty_line();
  line(rf::format_line("(A,3I4)", "  ... Search for equivalent reflections of: ", t[0], t[1], t[2]));
  empty_line();
  int mult = 0;
  lru::hkl_equiv_listi(t, cs::current_space_group, cs::hkl_search_FRIEDEL, mult, list_equiv_H);
  for (int j = 1; j <= mult; ++j)
    line(rf::format_line("(1X,I4,2X,3I4)", j, list_equiv_H(1, j), list_equiv_H(2, j), list_equiv_H(3, j)));
}

// The mode is expected to be POS, NEG or ABSENT in capitals. It picks the limit, the output
// switches, the file ending and the test; the loop and the sums are common to all three.
void search_hkl_F2(std::string_view mode_text) {
  const std::string mode = lsu::trim(mode_text);
  trace(2, "search_hkl_F2 (" + mode + ")");
  calc_geometry::update_space_group();
  if (!calc_shell::flag("FILE")) return input_error("  !! FILE keyword mandatory for the search extinctions procedure !!");
  const bool pos = mode == "POS", neg = mode == "NEG", absent = mode == "ABSENT";
  // The conditional picks one of three functions and the trailing parentheses call the one picked.
  const float i_sig = (pos ? cs::hkl_pos_i_sig : neg ? cs::hkl_neg_i_sig : cs::absent_i_sig)();
  if (absent && no_group()) return input_error("  !! SPGR keyword mandatory for the search absent reflections procedure !!");
  empty_line();
  write_screen_and_log(pos   ? "  ... Search for positive intensity reflections: "
                       : neg ? "  ... Search for negative intensity reflections: "
                             : "  ... Search for observed absent reflections: ");
  empty_line();
  const bool out = pos ? cs::HKL_POS_OUT : neg ? cs::HKL_NEG_OUT : cs::ABSENT_HKL_OUT;
  // Starts as the request and then follows the outcome: it turns false if the file cannot be
  // created or finished, so that file_created is announced only for a file that was really
  // written.
  bool write = pos ? cs::HKL_POS_WRITE : neg ? cs::HKL_NEG_WRITE : cs::ABSENT_HKL_WRITE;
  const std::string out_file = selection_file(pos ? "_POS.hkl" : neg ? "_NEG.hkl" : "_ABSENT.hkl");
  if (write) write = create_output(hkl_output_unit, out_file);
  Sums sums;
  for (int i = 1; i <= n_ref; ++i) {
    bool selected = false;
    // The limit itself is excluded: at 3, an F2 of 30 with sigma 10 is left out and 31 is taken.
    if (pos) selected = passes_intensity(i, i_sig);
    else if (neg) selected = F2(i) <= 0.0f;
    else selected = (cs::ABSENT_HKL_ALL || passes_intensity(i, i_sig)) && lru::hkl_absenti({h(i), k(i), l(i)}, cs::current_space_group);
    if (!selected) continue;
    // Only the sums are updated, not HKL_search_ok, so calcul_Rint has no part in this search.
    sums.add(i);
    if (out) line(rf::format_line("(1X,2I8,2X,3I4,2F8.2)", sums.m, i, h(i), k(i), l(i), F2(i), sig_F2(i)));
    if (write) ru::write_line(hkl_output_unit, file_line(i, true));
  }
  if (write) write = finish_output(hkl_output_unit, out_file);
  // A selection of no reflection writes its file too, empty: it is said.
  if (sums.m == 0) {
    message("  >> No reflection founded !");
    if (write) file_created(out_file);
    return;
  }
  sums.results();
  empty_line();
  if (pos) {
    line(rf::format_line("(A,I8)", "   . Number of positive intensity reflections: ", sums.m));
    line(rf::format_line("(A,F4.0)", "     Criteria: F2/sig > ", i_sig));
  } else if (neg) {
    line(rf::format_line("(A,I8)", "   . Number of negative intensity reflections: ", sums.m));
  } else {
    line(rf::format_line("(A,I8)", "   . Total number of reflections:             ", n_ref));
    line(rf::format_line("(A,I8)", "   . Number of authorized reflections:        ", n_ref - sums.m));
    line(rf::format_line("(A,I8)", "   . Number of systematic absence violations: ", sums.m));
    if (cs::ABSENT_HKL_ALL) {
      write_screen_and_log("     Criteria: no");
    } else {
      write_screen_and_log("     Criterias: . F2 > 0.");
      line(rf::format_line("(A,F4.0)", "                . F2/sig > ", i_sig));
    }
  }
  means_lines("    ");
  if (write) file_created(out_file);
}

// Splits the file by one rule: flagged reflections are summed, listed and written to one file, the
// remaining ones go to the other file if asked for.
void search_HKL_list() {
  trace(2, "search_HKL_list");
  if (!calc_shell::flag("FILE")) return input_error("  !! FILE keyword mandatory for the search extinctions procedure !!");
  const int rule = cs::exti_rule;
  // Rules run from 1 to 33 with either sign; anything else ends the search without a message.
  if (rule == 0 || std::abs(rule) > 33) return;
  set_exti_rules_table();
  // Negative rules follow the positive ones in the table: rule 5 reads entry 5, rule -5 entry 38.
  // The table has to be set up before this.
  const std::string label = lsu::trim(exti_rule_text[std::size_t(rule > 0 ? rule : -rule + 33)]);
  empty_line();
  write_screen_and_log("  ... Search for reflections: " + label);
  empty_line();
  // The loop below takes its selection from HKL_search_ok as it stands after this call, so the
  // call has to come first.
  search_HKl_exti(rule, cs::hkl_list_all, cs::hkl_list_i_sig());
  // Rule 5 gives the ending _exti_5.hkl and rule -5 gives _exti_m5.hkl, so the two signs never
  // share a file.
  const std::string out_file = selection_file("_exti_" + rule_ending(rule));
  const std::string suppress_file = selection_file("_suppress_exti_" + rule_ending(rule));
  bool write = cs::hkl_list_WRITE && create_output(hkl_output_unit, out_file);
  bool suppress = cs::hkl_list_SUPPRESS && create_output(hkl_second_unit, suppress_file);
  // A step below 1 is raised to 1, which lists every reflection found.
  const int step = std::max(cs::list_every_n, 1);
  Sums sums;
  for (int i = 1; i <= n_ref; ++i) {
    if (HKL_search_ok(i)) {
      sums.add(i);
      // The step thins out only the listing; the sums and the file still take every flagged
      // reflection.
      if (cs::hkl_list_OUT && calc_shell::is_multiple(sums.m, step))
        line(rf::format_line("(I8,1X,I8,2X,3I4,2F8.2)", sums.m, i, h(i), k(i), l(i), F2(i), sig_F2(i)));
      if (write) ru::write_line(hkl_output_unit, file_line(i, cos_dir_available));
    } else if (suppress) {
      ru::write_line(hkl_second_unit, file_line(i, cos_dir_available));
    }
  }
  if (write) write = finish_output(hkl_output_unit, out_file);
  if (suppress) suppress = finish_output(hkl_second_unit, suppress_file);
  // The files written, said whatever the count: the one of no reflection is
  // empty, the other holds the whole file.
  const auto say_files = [&] {
    if (write) file_created(out_file);
    if (suppress) file_created(suppress_file);
  };
  if (sums.m > 0) {
    sums.results();
    if (sums.m > 1) {
      trace(2, "calcul_Rint");
      // Relies on the flags still being those of this rule and on the mean that results has just
      // stored.
      calcul_Rint();
    }
  }
  empty_line();
  write_screen_and_log("  >>>> reflections : " + label);
  empty_line();
  if (cs::hkl_list_all) {
    write_screen_and_log("    Criteria: no");
  } else {
    write_screen_and_log("    Criterias: . F2 > 0.");
    line(rf::format_line("(A,F4.0)", "               . F2/sig > ", cs::hkl_list_i_sig()));
  }
  line(rf::format_line("(A,I8)", "         . number of reflections: ", sums.m));
  // With no reflection found, the search_* values would still belong to an earlier search, so none
  // are printed.
  if (sums.m == 0) return say_files();
  if (sums.m > 1) {
    empty_line();
    line(rf::format_line("(A,F8.2)", "         . Rint     = ", search_Rint));
  }
  // This is the plain mean, the one calcul_Rint used, whereas means_lines prints the weighted one
  // under the same label.
  line(rf::format_line("(A,F8.2)", "         . <F2>     = ", search_mean_F2));
  line(rf::format_line("(A,F8.2)", "         . <sig>    = ", search_mean_sig));
  line(rf::format_line("(A,F8.2)", "         . <F2/sig> = ", search_mean_F2_sig));
  empty_line();
  say_files();
}

}  // namespace calc_reflections
