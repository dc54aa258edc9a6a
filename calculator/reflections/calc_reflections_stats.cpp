// Statistics of the reflection file held: classes of F2/sig and F2/F2_max and
// the shell tables of sin(theta)/lambda, theta and d.
#include <algorithm>
#include <array>
#include <limits>

#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_reflections {

namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using calc_shell::write_screen_and_log;

namespace {

// Shells are numbered from 1, so the 16 slots leave room for shells up to 15. The tables live at
// namespace scope and keep their contents between calls, which is why a statistic resets its table
// before filling it.
struct Shell_Table {
  std::array<int, 16> shell_count{};
  // shell_F2 holds a running sum while reflections are added and becomes the mean once means() has
  // run. The two d arrays are written by statistic_d_shell alone.
  std::array<float, 16> shell_F2{}, shell_F2_min{}, shell_F2_max{}, shell_first_d{}, shell_last_d{};
  // The extremes start at the ends of a real's range, so that a shell whose
  // intensities all pass 1e9 in magnitude shows its own.
  void reset() {
    // The d arrays are not cleared: the first reflection of a shell overwrites both of its
    // entries, and empty shells are skipped when the rows are printed.
    shell_count.fill(0);
    shell_F2.fill(0.0f);
    shell_F2_min.fill(std::numeric_limits<float>::max());
    shell_F2_max.fill(-std::numeric_limits<float>::max());
  }
};
Shell_Table stl_table, theta_table, d_table;
// Slots 0 to 9 count F2/F2_max by tenths from the top down; slot 10 takes what is not above zero.
std::array<int, 12> ratio_counts{};

float percent(int count) { return 100.0f * float(count) / float(n_ref); }

// Needs a table that has been reset, since the extremes are found by comparison with the values
// already stored.
void statistic_shell(Shell_Table& t, int j, float f) {
  ++t.shell_count[std::size_t(j)];
  t.shell_F2[std::size_t(j)] += f;
  t.shell_F2_min[std::size_t(j)] = std::min(f, t.shell_F2_min[std::size_t(j)]);
  t.shell_F2_max[std::size_t(j)] = std::max(f, t.shell_F2_max[std::size_t(j)]);
}

void statistic_d_shell(int j, float d, float f) {
  statistic_shell(d_table, j, f);
  // statistic_shell has already raised the count, so a count of 1 marks the first reflection of
  // the shell. Calling it after this test would break the test.
  if (d_table.shell_count[std::size_t(j)] == 1) d_table.shell_first_d[std::size_t(j)] = d;
  d_table.shell_last_d[std::size_t(j)] = d;
}

// Divides the sums in place, so it must run once per filling, after the last reflection; a second
// call would divide the means again. Empty shells are passed over to avoid a division by zero.
void means(Shell_Table& t, int shells) {
  for (int j = 1; j <= shells; ++j)
    if (t.shell_count[std::size_t(j)] > 0) t.shell_F2[std::size_t(j)] /= float(t.shell_count[std::size_t(j)]);
}

// The row of shell j after its head (label and count): the mean, smallest
// and largest F2 in (3(5x,F9.2)), a value too wide for its column in the
// columns it takes.
std::string shell_row(const std::string& head, const Shell_Table& t, int j) {
  const std::size_t s = std::size_t(j);
  return head + rf::format_line_apart("(3(5x,F9.2))", t.shell_F2[s], t.shell_F2_min[s], t.shell_F2_max[s]);
}

void table_head(const char* title, const char* header) {
  empty_line();
  write_screen_and_log(title);
  empty_line();
  write_screen_and_log(header);
}

}  // namespace

void test_ratio_I_sig() {
  trace(2, "test_ratio_I_sig");
  std::array<int, 8> sig_counts{};  // r>=10, >=5, >=4, >=3, >=2, >=1, <1, F2<0
  for (int i = 1; i <= n_ref; ++i) {
    // Negative intensities get their own class here and so stay out of the F2/sig < 1 class.
    if (F2(i) < 0.0f) {
      ++sig_counts[7];
      continue;
    }
    const float r = F2(i) / sig_F2(i);
    const float bounds[6] = {10.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f};
    // The bounds fall, so the first one reached is the highest: F2 = 45 with sigma 10 gives 4.5,
    // misses 10 and 5, passes 4 and lands in class 2. Class 6 is what remains below 1.
    int c = 6;
    for (int j = 0; j < 6; ++j)
      if (r >= bounds[j]) {
        c = j;
        break;
      }
    ++sig_counts[std::size_t(c)];
  }
  write_screen_and_log("   ---- Statistics on F2/sig: ");
  const char* labels[8] = {"         . F2/sig >= 10.: ", "         . F2/sig >=  5.: ", "         . F2/sig >=  4.: ",
                           "         . F2/sig >=  3.: ", "         . F2/sig >=  2.: ", "         . F2/sig >=  1.: ",
                           "         . F2/sig  <  1.: ", "         .     F2  <  0.: "};
  for (int j = 0; j < 8; ++j)
    line(rf::format_line("(A,I8,A,F7.3,A)", labels[j], sig_counts[std::size_t(j)], "  (", percent(sig_counts[std::size_t(j)]), " %)"));
  empty_line();
  // The maximum needs a full pass of its own before the first ratio can be formed.
  float f_max = -std::numeric_limits<float>::max();
  for (int i = 1; i <= n_ref; ++i) f_max = std::max(f_max, F2(i));
  ratio_counts.fill(0);
  for (int i = 1; i <= n_ref; ++i) {
    const float q = F2(i) / f_max;
    const float bounds[10] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
    // The comparison is strict, so a ratio of exactly 0.5 fails the 0.5 bound and falls in class
    // 5, printed as 0.5 >= ratio > 0.4. The strongest reflection, with ratio 1, is in class 0.
    int c = 10;
    for (int j = 0; j < 10; ++j)
      if (q > bounds[j]) {
        c = j;
        break;
      }
    ++ratio_counts[std::size_t(c)];
  }
  write_screen_and_log("   ---- Statistics on F2/F2_max: ");
  for (int j = 0; j < 10; ++j) {
    const std::string label = rf::format_line("(A,F3.1,A,F3.1,A)", "         . ", float(10 - j) / 10.0f, " >=  F2/F2_max > ",
                                              float(9 - j) / 10.0f, ": ");
    line(rf::format_line("(A,I8,A,F7.3,A)", label, ratio_counts[std::size_t(j)], " (", percent(ratio_counts[std::size_t(j)]), " %)"));
  }
  line(rf::format_line("(A,I8,A,F7.3,A)", "         . 0.0 <=  F2/F2_max      : ", ratio_counts[10], " (",
                       percent(ratio_counts[10]), " %)"));
  empty_line();
  int cumulated = 0;
  for (int j = 0; j < 10; ++j) {
    // Classes run from strong to weak, so the running sum counts all ratios above the lower bound
    // of class j: with 5 in class 0 and 7 in class 1, the line for > 0.8 shows the percentage for
    // 12.
    cumulated += ratio_counts[std::size_t(j)];
    const std::string label = rf::format_line("(A,F3.1,A)", "         . F2/F2_max > ", float(9 - j) / 10.0f, ": ");
    line(rf::format_line("(A,F7.3,A)", label, percent(cumulated), " %"));
  }
  line(rf::format_line("(A,F7.3,A)", "         . F2/F2_max < 0.0: ", percent(ratio_counts[10]), " %"));
  empty_line();
}

void stat_repartition_sintheta_lambda() {
  trace(2, "stat_repartition_sintheta_lambda");
  stl_table.reset();
  trace(2, "statistic_shell_stl");
  for (int i = 1; i <= n_ref; ++i) {
    const double s = sinTheta_lambda(i);
    // Shell j ends at j/10, so 0.34 goes to shell 4. Values of 1.5 or more match no shell and are
    // left out of the table, and the percentages then add up to less than 100.
    for (int j = 1; j <= 15; ++j)
      if (s < double(float(j) / 10.0f)) {
        statistic_shell(stl_table, j, F2(i));
        break;
      }
  }
  means(stl_table, 15);
  table_head("   ---- Number of reflections in sintheta/lambda ranges:",
             "  sinTheta/lambda range       reflections            <F2>        F2_min        F2_max");
  for (int j = 1; j <= 15; ++j) {
    const int n = stl_table.shell_count[std::size_t(j)];
    if (n == 0) continue;
    const std::string label = lsu::trim(rf::format_line("(8X,F4.1,A,F4.1)", float(j - 1) / 10.0f, " -- ", float(j) / 10.0f));
    line(shell_row(rf::format_line("(a,3x,I8,a,F7.3,a)", label, n, " (", percent(n), " %)"), stl_table, j));
  }
  empty_line();
}

void stat_repartition_theta() {
  trace(2, "stat_repartition_theta");
  const float bound[12] = {0.0f, 5.0f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f, 35.0f, 40.0f, 45.0f, 50.0f, 60.0f};
  theta_table.reset();
  trace(2, "statistic_shell_theta");
  for (int i = 1; i <= n_ref; ++i) {
    // Shell j ends below bound[j], so 12 degrees goes to shell 3 and 52 to the wider shell 11.
    // Shell 12 is the default for 60 degrees and above, so no reflection is dropped.
    int shell = 12;
    for (int j = 1; j <= 11; ++j)
      if (Theta_hkl(i) < bound[j]) {
        shell = j;
        break;
      }
    statistic_shell(theta_table, shell, F2(i));
  }
  means(theta_table, 12);
  table_head("   ---- Number of reflections in theta ranges:",
             "        theta range        reflections           <F2>        F2_min        F2_max");
  for (int j = 1; j <= 12; ++j) {
    const int n = theta_table.shell_count[std::size_t(j)];
    if (n == 0) continue;
    // Both forms are 22 characters wide: 8 blanks and 5 for the lower bound, then 4 and 5 for the
    // dash and upper bound, or 9 for the open end.
    std::string label = j < 12 ? rf::format_line("(8X,F5.2,A,F5.2)", bound[j - 1], " -- ", bound[j])
                               : rf::format_line("(8X,F5.2,A)", 60.0f, " --      ").substr(0, 22);
    // The last shell's label keeps its 22 characters, so its numbers stand in the columns of the others.
    if (j < 12) label = lsu::trim(label);
    line(shell_row(rf::format_line("(a,3x,I8)", label, n) + std::string(6, ' '), theta_table, j));
  }
  empty_line();
}

void stat_repartition_d_hkl() {
  trace(2, "stat_repartition_d_hkl");
  d_table.reset();
  for (int i = 1; i <= n_ref; ++i) {
    // Shells are tenths of the list by position, not by d value: with 25 reflections, shell 1 ends
    // at 2.5 and takes numbers 1 and 2, shell 2 ends at 5 and takes 3 to 5. With fewer than ten
    // reflections some shells stay empty.
    int shell = 10;
    for (int j = 1; j <= 9; ++j)
      if (float(j) / 10.0f * float(n_ref) >= float(i)) {
        shell = j;
        break;
      }
    trace(2, "statistic_d_shell");
    statistic_d_shell(shell, d_hkl(i), F2(i));
  }
  means(d_table, 10);
  table_head("   ---- Number of reflections in d_hkl ranges:",
             "        d_hkl range        reflections           <F2>        F2_min        F2_max");
  for (int j = 1; j <= 10; ++j) {
    const int n = d_table.shell_count[std::size_t(j)];
    if (n == 0) continue;
    // The label gives the d of the first and last reflections met in the shell, in list order.
    // They are the limits of its d values only when the list is sorted by d.
    const std::string label = lsu::trim(rf::format_line_apart("(8X,F5.2,A,F5.2)", d_table.shell_first_d[std::size_t(j)], " -- ",
                                                        d_table.shell_last_d[std::size_t(j)]));
    line(shell_row(rf::format_line("(a,3x,I8)", label, n) + std::string(6, ' '), d_table, j));
  }
  empty_line();
}

}  // namespace calc_reflections
