// The search of the 33 reflection rules (screw axes, glide planes, lattice
// centrings, sub-lattices): for each, the mean intensity of the reflections
// that violate its condition against that of those that obey it.
#include <cstdlib>

#include "calc_reflections.h"
#include "calc_reflections_internal.h"
#include "calc_shell.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_reflections {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
using calc_shell::write_screen_and_log;

namespace {

// Sorts the reflections held into two groups per rule and compares their mean F2. For rules 1 to
// 30, in_class picks the reflections a rule speaks about and violates splits them; rules 31 to 33
// test the parity of two indices directly. search_HKl_exti leaves its counts and sums in the
// shared exti_ variables and its marks in HKL_search_ok, and the next search overwrites them, so
// write_HKL_exti must follow each search at once. The rule texts have to be set by
// set_exti_rules_table before a result line is written.
struct Rule {
  const char* label;
  const char* obeying;
};

// The position in this table is the rule number less one. The order is tied to the case numbers of
// in_class and violates and to the group breaks in search_exti, so a row cannot be moved or
// inserted alone.
constexpr Rule rules[33] = {
    {"  h00     h=2n+1  21 .  .", "  h00     h=2n"},
    {"  0k0     k=2n+1  . 21  .", "  0k0     k=2n"},
    {"  00l     l=2n+1  .  . 21", "  00l     l=2n"},
    {"  0kl     k=2n+1  b  .  .", "  0kl     k=2n"},
    {"  0kl     l=2n+1  c  .  .", "  0kl     l=2n"},
    {"  0kl   k+l=2n+1  n  .  .", "  0kl   k+l=2n"},
    {"  h0l     h=2n+1  .  a  .", "  h0l     h=2n"},
    {"  h0l     l=2n+1  .  c  .", "  h0l     l=2n"},
    {"  h0l   h+l=2n+1  .  n  .", "  h0l   h+l=2n"},
    {"  hk0     h=2n+1  .  .  a", "  hk0     h=2n"},
    {"  hk0     k=2n+1  .  .  b", "  hk0     k=2n"},
    {"  hk0   h+k=2n+1  .  .  n", "  hk0   h+k=2n"},
    {"  hhl     h+l=2n+1  .  .", "  hhl     h+l=2n"},
    {"  hkk     k+h=2n+1  .  .", "  hkk     k+h=2n"},
    {"  hkh     h+k=2n+1  .  .", "  hkh     h+k=2n"},
    {"  hkl   k+l=2n+1  A", "  hkl   k+l=2n"},
    {"  hkl   h+l=2n+1  B", "  hkl   h+l=2n"},
    {"  hkl   h+k=2n+1  C", "  hkl   h+k=2n"},
    {"  hkl not all odd/even F", "  hkl all odd/even"},
    {"  hkl h+k+l=2n+1  I", "  hkl h+k+l=2n"},
    {"  h00     h=4n+1 41 .  .", "  h00     h/=4n+1"},
    {"  0k0     k=4n+1 .  41 .", "  0k0     k/=4n+1"},
    {"  00l     l=4n+1 .  . 41", "  00l     l/=4n+1"},
    {"  0kl   k+l=4n+1 d  .  .", "  0kl   k+l/=4n+1"},
    {"  h0l   h+l=4n+1 .  d  .", "  h0l   h+l/=4n+1"},
    {"  hk0   h+k=4n+1 .  .  d", "  hk0   h+k/=4n+1"},
    {"  h-hl, h0l, 0kl    l=2n+1", "  h-hl, h0l, 0kl    l=2n"},
    {"  hkl    h=2n+1", "  hkl    h=2n"},
    {"  hkl    k=2n+1", "  hkl    k=2n"},
    {"  hkl    l=2n+1", "  hkl    l=2n"},
    {"  hkl    h=2n+1 and k=2n+1", "  hkl    h=2n and k=2n"},
    {"  hkl    h=2n+1 and l=2n+1", "  hkl    h=2n and l=2n"},
    {"  hkl    k=2n+1 and l=2n+1", "  hkl    k=2n and l=2n"},
};

// Comparing with 0 rather than 1 keeps negative indices right: -3 % 2 is -1 in C++, which still
// counts as odd.
bool odd(int n) { return n % 2 != 0; }
// True for remainders 1, 2 and 3 alike, so an index of 6 violates a fourfold rule just as 5 does.
bool not_4n(int n) { return n % 4 != 0; }

// Whether reflection (a, b, c) belongs to the class of rule r (1..30).
bool in_class(int r, int a, int b, int c) {
  // The non-zero tests keep the classes apart: 0 4 0 belongs to rule 2 but not to the 0kl rules 4
  // to 6, which need both k and l. Rules 28 to 30 fall to the default and take every reflection.
  switch (r) {
    case 1: case 21: return a != 0 && b == 0 && c == 0;
    case 2: case 22: return a == 0 && b != 0 && c == 0;
    case 3: case 23: return a == 0 && b == 0 && c != 0;
    case 4: case 5: case 6: case 24: return a == 0 && b != 0 && c != 0;
    case 7: case 8: case 9: case 25: return a != 0 && b == 0 && c != 0;
    case 10: case 11: case 12: case 26: return a != 0 && b != 0 && c == 0;
    case 13: return a == b && c != 0;
    case 14: return b == c && a != 0;
    case 15: return a == c && b != 0;
    case 16: return b != 0 && c != 0;
    case 17: return a != 0 && c != 0;
    case 18: return a != 0 && b != 0;
    case 19: case 20: return a != 0 && b != 0 && c != 0;
    // The sum catches the h -h l reflections, such as 2 -2 3.
    case 27: return a == 0 || b == 0 || a + b == 0;
    default: return true;
  }
}

// Whether reflection (a, b, c) violates the condition of rule r (1..30).
bool violates(int r, int a, int b, int c) {
  switch (r) {
    case 1: case 7: case 10: case 28: return odd(a);
    case 2: case 4: case 11: case 29: return odd(b);
    case 3: case 5: case 8: case 27: case 30: return odd(c);
    case 6: case 16: return odd(b + c);
    case 9: case 13: case 17: return odd(a + c);
    case 12: case 15: case 18: return odd(a + b);
    case 14: return odd(b + a);
    // Mixed parity is the violation: 1 1 2 violates, while 1 3 5 and 2 4 6 obey.
    case 19: return !(odd(a) == odd(b) && odd(b) == odd(c));
    case 20: return odd(a + b + c);
    case 21: return not_4n(a);
    case 22: return not_4n(b);
    case 23: return not_4n(c);
    case 24: return not_4n(b + c);
    case 25: return not_4n(a + c);
    case 26: return not_4n(a + b);
    default: return false;
  }
}

}  // namespace

void set_exti_rules_table() {
  for (int n = 1; n <= 33; ++n) {
    exti_rule_text[std::size_t(n)] = lsu::fit_width(rules[n - 1].label, 32);
    // The texts of the obeying side follow 33 places later, so rule 1 has its two texts at 1 and
    // 34; element 0 stays unused.
    exti_rule_text[std::size_t(n + 33)] = lsu::fit_width(rules[n - 1].obeying, 32);
  }
}

// The sign of rule chooses which side is marked in HKL_search_ok: for rules 1 to 30, positive
// marks the violating reflections and negative the obeying ones, while the totals come out the
// same for both signs.
void search_HKl_exti(int rule, bool all, float i_sig) {
  trace(2, "search_HKl_exti");
  exti_n_even = exti_n_odd = 0;
  exti_sum_even = exti_sum_odd = 0.0f;
  // Marks are cleared over the whole capacity, not just up to n_ref, so none survive from an
  // earlier search.
  for (int i = 1; i <= HKL_search_ok.extent(1); ++i) HKL_search_ok(i) = 0;
  const int r = std::abs(rule);
  // The totals and marks are already reset here, so a number out of range leaves an empty result
  // rather than the previous one.
  if (r < 1 || r > 33) return;
  for (int i = 1; i <= n_ref; ++i) {
    // Unless all are asked for, weak reflections are left out: with i_sig 3, an F2 of 12 with
    // sigma 5 fails because 12 is not above 15.
    const bool taking_part = all || (F2(i) >= 0.01f && F2(i) > i_sig * sig_F2(i));
    if (!taking_part) continue;
    const int a = h(i), b = k(i), c = l(i);
    if (r >= 31) {
      const int x = r == 33 ? b : a, y = r == 31 ? b : c;
      // The pair is h k for rule 31, h l for 32 and k l for 33. A pair of mixed parity, such as 1
      // and 2, matches neither sign, so the marks of rule -31 are not the complement of those of
      // 31.
      const bool matches = rule > 0 ? odd(x) && odd(y) : !odd(x) && !odd(y);
      if (matches) ++exti_n_even, exti_sum_even += F2(i), HKL_search_ok(i) = 1;
      else ++exti_n_odd, exti_sum_odd += F2(i);
      continue;
    }
    if (!in_class(r, a, b, c)) continue;
    const bool v = violates(r, a, b, c);
    if (v) ++exti_n_odd, exti_sum_odd += F2(i);
    else ++exti_n_even, exti_sum_even += F2(i);
    if ((rule > 0 && v) || (rule < 0 && !v)) HKL_search_ok(i) = 1;
  }
}

void write_HKL_exti(int rule) {
  trace(2, "write_HKL_exti");
  // A mean is left at its earlier value when its count is 0, which avoids dividing by zero; the
  // branches below print a mean only when its own count is not 0.
  if (exti_n_even != 0) exti_mean_even = exti_sum_even / float(exti_n_even);
  if (exti_n_odd != 0) exti_mean_odd = exti_sum_odd / float(exti_n_odd);
  // The number indexes the text table directly, so it must be positive here, unlike in the search.
  const std::string& label = exti_rule_text[std::size_t(rule)];
  std::string text;
  if (exti_n_even == 0 && exti_n_odd == 0) {
    text = rf::format_line("(1X,I2,A,I8)", rule, label, 0);
  } else if (exti_n_even == 0) {
    text = rf::format_line("(1X,I2,A,2I8,F12.2)", rule, label, exti_n_odd, exti_n_odd, exti_mean_odd);
  } else if (exti_n_odd == 0) {
    text = rf::format_line("(1X,I2,A,2I8,12X,F12.2,18X,A)", rule, label, exti_n_even, 0, exti_mean_even, "   ???");
  } else {
    // For example, an odd sum of 30 over 10 reflections and an even sum of 2000 over 20 give means
    // of 3 and 100 and a ratio of 0.03; the line is flagged when that lies below the threshold.
    exti_ratio = exti_mean_odd / exti_mean_even;
    text = rf::format_line("(1X,I2,A,2I8,2F12.2,8X,F10.3)", rule, label, exti_n_even + exti_n_odd, exti_n_odd, exti_mean_odd,
                           exti_mean_even, exti_ratio);
    if (exti_ratio < cs::exti_threshold) text = lsu::trim(text) + "   <<<";
  }
  line(text);
}

void search_exti() {
  trace(2, "search_exti");
  if (!calc_shell::flag("FILE")) return input_error("  !! FILE keyword mandatory for the search extinctions procedure !!");
  set_exti_rules_table();
  empty_line();
  write_screen_and_log("  ... Search extinction rules: ");
  if (!cs::exti_all) {
    line(rf::format_line("(A,F4.0)", "       . criteria for I/sig  :          ", cs::exti_i_sig()));
    line(rf::format_line("(A,F7.3)", "       . criteria for <I_odd>/<I_even>: ", cs::exti_threshold));
  }
  write_screen_and_log(" ");
  empty_line();
  write_screen_and_log(std::string(38, ' ') + "all   odd     <I_odd>    <I_even>  <I_odd>/<I_even>");
  empty_line();
  for (int rule = 1; rule <= 33; ++rule) {
    search_HKl_exti(rule, cs::exti_all, cs::exti_i_sig());
    write_HKL_exti(rule);
    // Blank lines part the printed table into groups of related rules, such as the three screw
    // axes 1 to 3.
    for (int after : {3, 6, 9, 12, 15, 20, 23, 26, 27, 30})
      if (rule == after) empty_line();
  }
}

void list_exti_rule() {
  trace(2, "list_exti_rule");
  set_exti_rules_table();
  // The extra blank before a one-digit number keeps the texts aligned from rule 9 to rule 10.
  for (int rule = 1; rule <= 33; ++rule)
    line(rf::format_line(rule < 10 ? "(A,I1,A)" : "(A,I2,A)", rule < 10 ? "  #" : " #", rule,
                         lsu::trim(exti_rule_text[std::size_t(rule)])));
}

}  // namespace calc_reflections
