// Refinement codes of the parameters that belong to no atom (scales, cell,
// peak shape, size, strain, extinction ...): the reader of gfix and gvary
// lines, the splitting of a line at the labels it holds, and what gfix and
// gvary do to the elements of a non-atomic list, one by label or a group at a
// time, with the cell tied by its crystal system.
#include <array>
#include <string>
#include <string_view>

#include "latx_math_general.h"
#include "latx_refinement_codes.h"
#include "latx_refinement_codes_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_refinement_codes {

namespace {

using namespace latx_refinement_codes_internal;
using latx_string_utilities::fit_width;
using latx_string_utilities::is_blank;
using latx_string_utilities::l_case;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;

// Pieces of one gfix or gvary line: every label needs ten columns, so a line
// of 132 characters never holds more.
inline constexpr int max_pieces = 15;

// The group words of gfix and gvary lines, options 1 to 8.
constexpr std::array<std::string_view, 8> group_words = {"bkg", "cell", "uvw", "asize", "astrain", "extinct",
                                                         "scalefs", "all"};

// The number of a phase as two characters, right-justified; blank when absent.
std::string number_text(std::optional<int> number) {
  // With a number the text is two columns wide, so 7 gives " 7" and 12 gives "12"; without one it
  // is two blanks of the same width.
  return number ? runtime_format::format_line("(i2)", *number) : std::string(2, ' ');
}

// Both sides of the name comparison in Apply_NonAtomic_Code pass through the same lower-casing and
// 20-column width, so case and trailing blanks don't affect a match.
std::string lower_name(const NonAtomic_Param_Type& p) { return l_case(fit_width(p.Name, 20)); }

// substr clamps at the end of the name, so a name shorter than the text compares unequal instead
// of throwing.
bool begins_with(std::string_view name, std::string_view text) { return name.substr(0, text.size()) == text; }

bool contains(std::string_view name, std::string_view text) { return name.find(text) != std::string_view::npos; }

// Whether element p belongs to group `option` (1..8) of a gfix or gvary line.
bool in_group(int option, bool vary, const NonAtomic_Param_Type& p, std::string_view t, bool numbered) {
  // Prefix and substring tests use the padded name; the uvw test needs the trimmed copy because it
  // compares whole names.
  const std::string name = lower_name(p);
  const std::string bare = trim(name);
  switch (option) {
    case 1: return begins_with(name, "bkg");
    // With a phase number given, the name must also hold its two-column text, which keeps the
    // cells of other phases out of the group.
    case 2: return contains(name, "cell") && (!numbered || contains(name, t));
    case 3: return bare == "up" || bare == "vp" || bare == "wp";
    case 4: return begins_with(name, "siz") || begins_with(name, "gsiz");
    case 5: return begins_with(name, "str") || begins_with(name, "lstr");
    // Elements starting with "bcext" join the extinction group for gfix but not for gvary, so
    // varying the group does not give them a parameter.
    case 6: return begins_with(name, "ext") || (!vary && begins_with(name, "bcext"));
    case 7: return begins_with(name, "sc");
    case 8: return true;
    default: return false;
  }
}

// Code 0 marks an element that is not refined, so there is nothing to remove and the call has no
// effect.
void fix_element(NonAtomic_List_Type& list, int m) {
  if (const int code = list.Params(m).Value_Code; code != 0) Remove_NonAtomic_Param(code, list);
}

// The cell of a crystal system: values set by the system, a, b, c and the free
// angle numbered, equal edges tied to a. Elements a..a+5 are the cell in the
// order of NonAtomic_Code_Names; their earlier codes are removed first so that
// no parameter is left in the list without a field.
void vary_cell(NonAtomic_List_Type& list, std::string_view crystal_system, std::string_view t, bool numbered,
               const Item_Bounds& b) {
  // Position of the first matching cell element, 0 while none is found. The five elements after it
  // are taken to be the rest of the cell without checking their names.
  int a = 0;
  for (int m = 1; m <= list.Num_Params && a == 0; ++m)
    if (in_group(2, true, list.Params(m), t, numbered)) a = m;
  if (a == 0) return;
  // With a = 20 and 24 elements, the last cell element would be 25, so the line is refused before
  // a value or code changes.
  if (a + 5 > list.Num_Params) return set_error("The cell needs six parameters from " + trim(list.Params(a).Name));
  // The text is cut at its first blank: "Monoclinic b" gives system "Monoclinic" and axis "b".
  // Without a blank the axis stays empty. The system names below are compared with their capitals,
  // and a text matching none of them changes nothing.
  const std::string text = trim(crystal_system);
  const std::size_t blank = text.find(' ');
  const std::string system = text.substr(0, std::min<std::size_t>(blank, 15));
  const std::string axis = blank == std::string::npos ? std::string{} : trim(text.substr(blank + 1)).substr(0, 5);
  const auto value = [&](int k) -> float& { return list.Params(a + k).Value; };
  // Once the error flag is set, the remaining calls do nothing, so a failed parameter is not
  // followed by a tie to the wrong number.
  const auto number = [&](int k, bool fresh) {
    if (!Refcode_Err_Flag) Vary_NonAtomic_Param(list, a + k, b.lower, b.upper, b.step, b.condition, fresh);
  };
  // Removal has to finish before the first new number is given; otherwise a later removal could
  // act on codes just assigned.
  const auto fresh_cell = [&] {
    for (int k = 0; k < 6; ++k) fix_element(list, a + k);
  };
  // Elements: 0 a, 1 b, 2 c, 3 alpha, 4 beta, 5 gamma.
  if (system == "Triclinic") {
    fresh_cell();
    for (int k = 0; k < 6; ++k) number(k, true);
  } else if (system == "Monoclinic") {
    // Stays -1 when the axis names none of b, c and a; then the three edges are numbered and no
    // angle is.
    int free_angle = -1;
    // For axis "b" the free angle is element 4, beta, while alpha and gamma are set to 90. The
    // other two axes follow the same pattern, with b tested first.
    if (contains(axis, "b")) free_angle = 4, value(3) = value(5) = 90.0f;
    else if (contains(axis, "c")) free_angle = 5, value(3) = value(4) = 90.0f;
    else if (contains(axis, "a")) free_angle = 3, value(4) = value(5) = 90.0f;
    fresh_cell();
    for (int k = 0; k < 3; ++k) number(k, true);
    if (free_angle > 0) number(free_angle, true);
  } else if (system == "Orthorhombic") {
    // Values are set before numbering because Vary_NonAtomic_Param passes the current Value on to
    // add_parameter.
    value(3) = value(4) = value(5) = 90.0f;
    fresh_cell();
    for (int k = 0; k < 3; ++k) number(k, true);
  } else if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") {
    value(1) = value(0);
    value(3) = value(4) = 90.0f;
    // Trigonal shares the hexagonal cell here: equal a and b, and gamma 120.
    value(5) = system == "Tetragonal" ? 90.0f : 120.0f;
    fresh_cell();
    number(0, true);
    // The tie takes the latest parameter number, so it must come directly after a is numbered. If
    // c were numbered first, b would be tied to c.
    number(1, false);
    number(2, true);
  } else if (system == "Cubic") {
    value(3) = value(4) = value(5) = 90.0f;
    // Both edges copy a before any numbering, so the three tied elements start from the same value
    // as well as sharing one code.
    value(1) = value(2) = value(0);
    fresh_cell();
    number(0, true);
    number(1, false);
    number(2, false);
  }
}

}  // namespace

// Cuts the text at each label found. With labels at columns 11 and 31 of a 50-column text, the
// pieces are columns 1-10, 11-30 and 31-50. Every entry of pieces is blanked first, so entries
// beyond count hold no old text.
void Split_NonAtomic_Line(std::string_view text, int& count, std::span<std::string> pieces) {
  for (std::string& p : pieces) p.assign(line_width, ' ');
  count = 0;
  // The search runs on an upper-case copy, while the pieces are cut from the original text and
  // keep its case.
  const std::string work = fit_width(u_case(text), 150);
  std::array<int, num_nonatomic_code_names> position{};
  // A label starts a word: "Size" inside the group word "asize" is no label.
  for (int k = 0; k < num_nonatomic_code_names; ++k) {
    // The label is searched for at its ten-column width, so the blanks that pad a short label are
    // part of the match.
    const std::string label = fit_width(u_case(NonAtomic_Code_Names[static_cast<std::size_t>(k)]), 10);
    std::size_t p = work.find(label);
    while (p != std::string::npos && p > 0 && work[p - 1] != ' ') p = work.find(label, p + 1);
    // Positions count from 1, which leaves 0 free to mean that the label is not in the text. A
    // label contributes its first word-starting occurrence.
    if (p != std::string::npos) position[static_cast<std::size_t>(k)] = static_cast<int>(p) + 1;
  }
  const auto put = [&](int from, int to) { put_directive(text, from, to, count, pieces); };
  std::array<int, num_nonatomic_code_names> order{};
  // order receives 1-based indices that put the positions in ascending order; the zeros of absent
  // labels come first and are skipped below.
  latx_math_general::sort_i(position, num_nonatomic_code_names, order);
  std::array<int, num_nonatomic_code_names> found{};  // the found positions, ascending
  int n = 0;
  for (int k = 0; k < num_nonatomic_code_names; ++k)
    if (const int p = position[static_cast<std::size_t>(order[static_cast<std::size_t>(k)] - 1)]; p > 0)
      found[static_cast<std::size_t>(n++)] = p;
  // A text without labels, such as a lone group word, goes out as one piece.
  if (n == 0) return put(1, static_cast<int>(text.size()));
  // Words in front of the first label form a piece of their own, so they are not lost.
  if (found[0] >= 2) put(1, found[0] - 1);
  for (int k = 0; k < n; ++k)
    put(found[static_cast<std::size_t>(k)],
        (k + 1 < n ? found[static_cast<std::size_t>(k + 1)] : static_cast<int>(text.size()) + 1) - 1);
}

void Vary_NonAtomic_Param(NonAtomic_List_Type& list, int m, float lower, float upper, float step, int condition,
                          bool new_param) {
  // A tied element copies Num_Refinable, the number of the most recently added parameter, so the
  // caller must have just added the one to share. A new element gets its own number, and its
  // bounds are used in that case alone.
  NonAtomic_Param_Type& p = list.Params(m);
  if (!new_param) {
    p.Value_Code = Num_Refinable;
    p.Value_Mult = 1.0f;
    return;
  }
  // A result of 0 means no parameter was added; the element then keeps its earlier code and
  // multiplier.
  const int n = add_parameter(p.Value, p.Name, Item_Bounds{lower, upper, step, condition}, m);
  if (n == 0) return;
  p.Value_Code = n;
  p.Value_Mult = 1.0f;
}

// The callback is offered the code and multiplier of every element, not just one, because tied
// elements can carry the same code.
void Remove_NonAtomic_Param(int n, NonAtomic_List_Type& list) {
  remove_from_codes(n, [&list](const std::function<void(int&, float&)>& f) {
    for (int i = 1; i <= list.Num_Params; ++i) f(list.Params(i).Value_Code, list.Params(i).Value_Mult);
  });
}

// Option 0 addresses one element by its name, 1 to 8 a group, and 9 or more is an error. An action
// other than "gvar" or "gfix" returns without an error.
void Apply_NonAtomic_Code(int option, std::string_view action, std::string_view given_name, float lower,
                          float upper, float step, int condition, NonAtomic_List_Type& list,
                          std::optional<std::string_view> crystal_system, std::optional<int> number) {
  Init_Refcode_Err();
  if (is_blank(given_name)) return set_error("No name for a parameter to be refined");
  const std::string act = trim(action);
  const bool vary = act == "gvar";
  if (!vary && act != "gfix") return;
  if (option >= 9) return set_error("Incompatible information for this Non-atomic parameter " + trim(given_name));
  const std::string t = number_text(number);
  const Item_Bounds b{lower, upper, step, condition};
  const std::string name = l_case(fit_width(given_name, 20));

  if (option == 0) {
    for (int m = 1; m <= list.Num_Params; ++m) {
      if (lower_name(list.Params(m)) != name) continue;
      if (!vary) return fix_element(list, m);
      // Elements that already have a code are passed over, so repeating a gvary does not number
      // the same element twice.
      if (list.Params(m).Value_Code == 0) return Vary_NonAtomic_Param(list, m, lower, upper, step, condition);
    }
    return;
  }
  if (!vary && option == 1) {
    for (int m = 1; m <= list.Num_Params; ++m)
      if (in_group(1, false, list.Params(m), t, number.has_value())) return fix_element(list, m);
    return;
  }
  // Without a crystal system the cell falls through to the loop below, where each uncoded cell
  // element gets an independent parameter and no edges are tied.
  if (vary && option == 2 && crystal_system) return vary_cell(list, *crystal_system, t, number.has_value(), b);
  for (int m = 1; m <= list.Num_Params && !Refcode_Err_Flag; ++m) {
    if (!in_group(option, vary, list.Params(m), t, number.has_value())) continue;
    if (!vary) fix_element(list, m);
    else if (list.Params(m).Value_Code == 0) Vary_NonAtomic_Param(list, m, lower, upper, step, condition);
  }
}

void Read_NonAtomic_Code_Line(int option, std::string_view action, std::string_view piece,
                              std::string_view given_name, NonAtomic_List_Type& list,
                              std::optional<std::string_view> crystal_system, std::optional<int> number) {
  Init_Refcode_Err();
  // No bounds were written, so the code is applied with zero limits, step and condition.
  if (is_blank(piece))
    return Apply_NonAtomic_Code(option, action, given_name, 0.0f, 0.0f, 0.0f, 0, list, crystal_system, number);
  const Word_List words = split_words(piece);
  bool any_label = false;
  for (int k = 0; k < words.count; ++k) {
    if (words.is_number[static_cast<std::size_t>(k)]) continue;
    any_label = true;
    std::string label = u_case(words.word[static_cast<std::size_t>(k)]);
    // For number 12 the label "ABC" becomes "ABC_12", while "ABC_12" already holds the number and
    // stays as it is.
    if (number) {
      const std::string t = number_text(number);
      if (!contains(label, t)) label = trim(label) + "_" + t;
    }
    // The first element whose name contains the label wins, so a short label can match a longer
    // name and the list order decides.
    int element = 0;
    for (int m = 1; m <= list.Num_Params && element == 0; ++m)
      if (contains(u_case(list.Params(m).Name), trim(label))) element = m;
    if (element == 0) return set_error(" NonAtomic label not found for " + trim(piece));
    const Item_Bounds b = bounds_after(words, k);
    Apply_NonAtomic_Code(option, action, list.Params(element).Name, b.lower, b.upper, b.step, b.condition, list,
                         crystal_system, number);
    // Must be tested before the next label, because the next Apply_NonAtomic_Code call starts by
    // initialising the error state.
    if (Refcode_Err_Flag) return;
  }
  if (any_label) return;
  // Reached when the piece holds nothing but numbers; they are the bounds for the name or group
  // given by the caller.
  Item_Bounds b;
  if (!bounds_of_numbers(piece, b)) return set_error("Maximum of 4 numbers in " + trim(given_name));
  Apply_NonAtomic_Code(option, action, given_name, b.lower, b.upper, b.step, b.condition, list, crystal_system,
                       number);
}

void Read_NonAtomic_Refinement_Codes(const File_List_Type& lines, int first, int last, NonAtomic_List_Type& list,
                                     std::optional<std::string_view> crystal_system, std::optional<int> number) {
  Init_Refcode_Err();
  if (last < first) return;
  // The range is clamped to the lines that exist, so a first below 1 or a last past the end is
  // accepted.
  for (int l = std::max(first, 1); l <= std::min(last, lines.nlines); ++l) {
    const std::string line = instruction_line(lines.line(l));
    if (line.empty()) continue;
    // The keyword is compared at five columns, hence the trailing blank in "gfix ".
    const std::string key = keyword_of(line, 5);
    if (key != "gfix " && key != "gvary") continue;
    const std::string action = key == "gvary" ? "gvar" : "gfix";
    std::array<std::string, max_pieces> pieces;
    int count = 0;
    Split_NonAtomic_Line(without_first_word(line), count, pieces);
    for (int p = 0; p < count; ++p) {
      std::string piece = pieces[static_cast<std::size_t>(p)];
      // The whole piece is compared with the group words, so one counts when it stands alone.
      // Stripping it leaves a blank piece, which Read_NonAtomic_Code_Line applies with zero
      // bounds.
      const std::string name = fit_width(trim(l_case(piece)), 20);
      int option = 0;
      for (std::size_t g = 0; g < group_words.size() && option == 0; ++g)
        if (trim(name) == group_words[g]) option = static_cast<int>(g) + 1;
      if (option > 0) piece = without_first_word(piece);
      Read_NonAtomic_Code_Line(option, action, piece, name, list, action == "gvar" ? crystal_system : std::nullopt,
                               number);
      // Stops at the first failing piece so that its message is still there for the caller.
      if (Refcode_Err_Flag) return;
    }
  }
}

}  // namespace latx_refinement_codes
