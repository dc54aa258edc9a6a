// Listings of the reciprocal asymmetric unit of a group and of a reflection list.
#include <algorithm>
#include <climits>
#include <string>

#include "latx_module_error.h"
#include "latx_reflections_utilities.h"
#include "runtime_io.h"

namespace latx_reflections_utilities {

namespace {

// Writes two plain-text listings to a numbered output unit: the rule that bounds a group's
// reciprocal asymmetric unit, and a table of reflections with their structure factors. The rule
// texts are fixed constants, picked by group number when the group is tabulated and by Laue symbol
// otherwise. write_asu puts the chosen text into the shared asu_line before printing it, so that
// string keeps the last group's line after the call. write_reflist_info only reads its list,
// printing the title first, then the rows, then the index extremes. Both fall back to the same
// default unit.
constexpr int standard_output = 6;

constexpr std::string_view rule_triclinic = "hkl: l >=0    hk0: h >=0    0k0: k >=0";
constexpr std::string_view rule_monoclinic_b = "hkl: k >=0, l >=0   hk0: h >=0";
constexpr std::string_view rule_monoclinic_c = "hkl: k >=0, l >=0   h0l: h >=0";
constexpr std::string_view rule_monoclinic_a = "hkl: h >=0, l >=0   0kl: l >=0";
constexpr std::string_view rule_mmm = "hkl: h >=0, k >=0, l >=0";
constexpr std::string_view rule_4_m = "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
constexpr std::string_view rule_4_mmm = "hkl: h >=0, k >=0, l >=0 and h >=k";
constexpr std::string_view rule_bar3 = "hkl: h+k>0, l>0    hk0: h>0, k>=0";
constexpr std::string_view rule_bar31m = "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
constexpr std::string_view rule_bar3m1 = "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0";
constexpr std::string_view rule_6_m = "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0";
constexpr std::string_view rule_6_mmm = "hkl: h >=0, k >=0, l >=0 with h >=k";
constexpr std::string_view rule_m_bar3 = "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
constexpr std::string_view rule_m_bar3m = "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";

bool listed(int n, std::initializer_list<int> numbers) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// The rule of a monoclinic group by the unique axis of its setting choice, the
// second character after "-"; the b rule, which asu_hkl applies to any other
// letter, when the setting names no axis.
std::string_view monoclinic_rule(const Space_Group_Type& group) {
  // The two added blanks keep both characters readable when the setting is empty or a single
  // letter. A setting "-a1" gives lead "-a" and axis a, while "c1" gives axis c.
  const std::string lead = (group.Setting_Choice + "  ").substr(0, 2);
  const char axis = lead[0] == '-' ? lead[1] : lead[0];
  return axis == 'c' ? rule_monoclinic_c : axis == 'a' ? rule_monoclinic_a : rule_monoclinic_b;
}

// Expects a number from 1 to 230, which write_asu checks first. The tests run in ascending order
// and each relies on the ones above having returned, so 15 gets a monoclinic rule and 16 the mmm
// rule.
std::string_view rule_by_number(const Space_Group_Type& group) {
  const int n = group.SG_Num;
  if (n <= 2) return rule_triclinic;
  if (n <= 15) return monoclinic_rule(group);
  if (n <= 74) return rule_mmm;
  if (n <= 88) return rule_4_m;
  if (n <= 142) return rule_4_mmm;
  if (n <= 148) return rule_bar3;
  // The range 149 to 167 holds two rules, so the number alone decides: 162 gives the -31m rule and
  // 164 the -3m1 rule. lowest_bounds uses the same seven numbers to admit negative l, so a change
  // to one list needs the other.
  if (n <= 167) return listed(n, {149, 151, 153, 157, 159, 162, 163}) ? rule_bar31m : rule_bar3m1;
  if (n <= 176) return rule_6_m;
  if (n <= 194) return rule_6_mmm;
  if (n <= 206) return rule_m_bar3;
  return rule_m_bar3m;
}

// The rule of the Laue class, compared on all five characters; empty when unknown.
std::string_view rule_by_laue(const std::string& laue) {
  // Names are padded to five characters to match the padded text below. With no setting choice to
  // consult here, 2/m takes the b-axis rule.
  static constexpr std::pair<std::string_view, std::string_view> rules[] = {
      {"-1   ", rule_triclinic}, {"2/m  ", rule_monoclinic_b}, {"mmm  ", rule_mmm},
      {"4/m  ", rule_4_m},       {"4/mmm", rule_4_mmm},        {"-3   ", rule_bar3},
      {"-3m  ", rule_bar3m1},    {"-31m ", rule_bar31m},       {"6/m  ", rule_6_m},
      {"6/mmm", rule_6_mmm},     {"m-3  ", rule_m_bar3},       {"m-3m ", rule_m_bar3m},
  };
  // Padding lets a symbol stored without trailing blanks match, as "m-3" becomes "m-3  "; longer
  // text is cut to five characters.
  std::string text = laue;
  text.resize(5, ' ');
  for (const auto& [name, rule] : rules)
    if (text == name) return rule;
  return {};
}

// Only the exact spellings "NUC" and "nuc" select the neutron title; any other mode, or none,
// gives the X-ray one. Passing a mode at all also puts two blank lines before the title.
void write_title(int unit, std::optional<std::string_view> mode) {
  const bool neutrons = mode && (*mode == "NUC" || *mode == "nuc");
  const std::string_view title = neutrons ? "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"
                                          : "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
  // 51 and 49 are the lengths of the two titles without their four leading blanks, so a reworded
  // title needs a new count.
  const std::string underline = "    " + std::string(neutrons ? 51 : 49, '=');
  runtime_io::write_formatted(unit, mode ? "(/,/,A,/,A)" : "(A,/,A)", title, underline);
}

}  // namespace

void write_asu(const Space_Group_Type& group, std::optional<int> unit) {
  std::string laue = group.Laue_Symb;
  laue.resize(5, ' ');
  // The label fills exactly ten characters, two before the symbol, five for it and three after, so
  // the rule text can start at position 10.
  asu_line.replace(0, 10, " [" + laue + "]  ");
  const bool tabulated = group.SG_Num >= 1 && group.SG_Num <= 230;
  const std::string_view rule = tabulated ? rule_by_number(group) : rule_by_laue(group.Laue_Symb);
  // Only an untabulated group with an unknown Laue symbol gets here, and it returns before
  // anything is written to the unit.
  if (rule.empty()) {
    latx::raise_error(refl_error_flag, refl_error_message, " SpaceGroup Laue Wrong");
    return;
  }
  std::string text(rule);
  // Padding to the full 110 characters overwrites the tail of a longer rule left by an earlier
  // call.
  text.resize(110, ' ');
  asu_line.replace(10, 110, text);
  const int u = unit.value_or(standard_output);
  runtime_io::write_formatted(u, "(A)", " => Reciprocal Asymmetric Unit ");
  runtime_io::write_formatted(u, "(A)", "   " + asu_line);
}

void write_reflist_info(const Reflection_List_Type& list, std::optional<int> unit,
                        std::optional<std::string_view> mode) {
  const int u = unit.value_or(standard_output);
  write_title(u, mode);
  runtime_io::write_formatted(u, "(/,A,/)",
                              "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  // The smaller of the two counts keeps the loop inside the array when nref exceeds its size.
  const int shown = std::min(list.nref, static_cast<int>(list.Ref.size()));
  for (int i = 1; i <= shown; ++i) {
    // Offsetting from the lower bound makes row 1 the first stored record whatever index the array
    // starts at.
    const Reflection_Record_Type& r = list.Ref(list.Ref.lbound(1) + i - 1);
    runtime_io::write_formatted(u, "(3I4,I5,5F12.5)", r.h[0], r.h[1], r.h[2], r.mult, r.s, r.f_obs,
                                r.sigma_f_obs, r.f_calc, r.f_obs - r.f_calc);
  }
  // Each extreme starts at the far end of the int range, so the first record replaces all of them.
  vec3<int> hmax{INT_MIN, INT_MIN, INT_MIN};
  vec3<int> hmin{INT_MAX, INT_MAX, INT_MAX};
  for (const Reflection_Record_Type& r : list.Ref)
    for (int i = 0; i < 3; ++i) {
      hmax[i] = std::max(hmax[i], r.h[i]);
      hmin[i] = std::min(hmin[i], r.h[i]);
    }
  runtime_io::write_formatted(u, "(A,/,A)", " ", " ");
  runtime_io::write_formatted(u, "(A,I6)", " => Number of Reflections: ", list.nref);
  runtime_io::write_formatted(u, "(A,I4,3X,A,I4,3X,A,I4)", " => H_max: ", hmax[0], " K_max: ", hmax[1],
                              " L_max: ", hmax[2]);
  runtime_io::write_formatted(u, "(A,I4,3X,A,I4,3X,A,I4)", " => H_min: ", hmin[0], " K_min: ", hmin[1],
                              " L_min: ", hmin[2]);
  runtime_io::write_formatted(u, "(A)", " ");
}

}  // namespace latx_reflections_utilities
