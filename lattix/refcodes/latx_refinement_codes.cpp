// The module state of the refinement codes: the error state, the list of
// refinable parameters with its allocation and compaction, the tables of code
// names, and the line, word and name handling that every reader shares.
#include "latx_refinement_codes.h"

#include <algorithm>
#include <array>
#include <string>

#include "latx_module_error.h"
#include "latx_refinement_codes_internal.h"
#include "latx_string_utilities.h"

namespace latx_refinement_codes {

using latx_string_utilities::trim;

// Turns instruction lines into entries of the refinable-parameter list. for_each_instruction
// cleans a line and hands its keyword and remaining text to a callback. read_directives cuts such
// text into directives, and read_code_items turns one directive into apply calls with an item, a
// code-name index and bounds. add_parameter appends to the list, while remove_from_codes takes a
// number out of both the records and the list. Failures travel through the shared error flag,
// which the loops test after each callback. Allocate_Refinable_Params has to run first, because
// entry_fits refuses every number while Max_Refinable is 0.
const std::array<std::string_view, num_nonatomic_code_names> NonAtomic_Code_Names = {
    "Scalef", "Cell-a", "Cell-b", "Cell-c", "C-alpha", "C-beta", "C-gamma", "Cell",  "Up",     "Vp",
    "Wp",     "Xp",     "Yp",     "Xfract", "Size",    "Gsize",  "Strain",  "LStrain", "Qbroad", "Qdamp",
    "delta1", "delta2", "Lratio", "Sharpf", "Sratio",  "Zero",   "Diff1",   "Diff2", "eta",    "sig2",
    "sig1",   "sig0",   "gamm2",  "gamm1",  "gamm0",   "alph0",  "alph1",   "beta0", "beta1",  "kappa",
    "Bover",  "Abs1",   "Abs2",   "Extinct", "BCExt1", "BCExt2", "Ext11",   "Ext22", "Ext33",  "Ext12",
    "Ext13",  "Ext23",  "S400",   "S040",   "S004",    "S220",   "S202",    "S022",  "S211",   "S121",
    "S112",   "S310",   "S301",   "S130",   "S103",    "S013",   "S031",    "Sizh2", "Sizk2",  "Sizl2",
    "Siz2hk", "Siz2hl", "Siz2kl", "kx",     "ky",      "kz",     "bkg",     "bkg_",  "kx_",    "ky_",
    "kz_",    "Sc_",    "sycos",  "sysin",  "Dom_",    "sycos_", "sysin_"};

// k counts from 1 and is not checked. Entry 4 of Atom_Code_Names starts at offset 18 and comes
// back as "B_"; "Theta_" fills its six columns, so nothing separates it from the next entry.
std::string_view code_name(std::string_view table, int k) {
  std::string_view entry = table.substr(static_cast<std::size_t>(6 * (k - 1)), 6);
  while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
  return entry;
}

void Init_Refcode_Err() { latx::clear_error(Refcode_Err_Flag, Refcode_Err_Text); }

// The old arrays are freed even when n < 1, and Max_Refinable 0 then makes entry_fits refuse every
// new entry. Since Num_Refinable is kept, the next add_parameter continues from the old count, not
// from 1.
void Allocate_Refinable_Params(int n) {
  Param_Values.deallocate();
  Param_Names.deallocate();
  Param_Atom.deallocate();
  Param_Bounds.deallocate();
  Param_Bound_Cond.deallocate();
  Param_Std.deallocate();
  Param_Shifts.deallocate();
  if (n < 1) {
    Max_Refinable = 0;
    return;
  }
  Param_Values.allocate(latx::bounds{1, n});
  Param_Names.allocate(latx::bounds{1, n});
  Param_Names.fill(std::string(20, ' '));
  Param_Atom.allocate(latx::bounds{1, n});
  Param_Bounds.allocate(latx::bounds{1, 3}, latx::bounds{1, n});
  Param_Bound_Cond.allocate(latx::bounds{1, n});
  Param_Std.allocate(latx::bounds{1, n});
  Param_Shifts.allocate(latx::bounds{1, n});
  Max_Refinable = n;
}

// Only the list changes here, so codes held in records must be renumbered as well, as
// remove_from_codes does. An n outside the used range is ignored.
void Remove_Refinable_Param(int n) {
  if (n < 1 || n > Num_Refinable) return;
  // Copying upwards from n reads each entry before it is overwritten: removing 2 of 4 moves 3 to 2
  // and 4 to 3, then entry 4 is cleared.
  for (int i = n; i < Num_Refinable; ++i) {
    Param_Values(i) = Param_Values(i + 1);
    Param_Names(i) = Param_Names(i + 1);
    for (int j = 1; j <= 3; ++j) Param_Bounds(j, i) = Param_Bounds(j, i + 1);
    Param_Bound_Cond(i) = Param_Bound_Cond(i + 1);
    Param_Atom(i) = Param_Atom(i + 1);
  }
  const int last = Num_Refinable;
  Param_Values(last) = 0.0f;
  Param_Names(last) = std::string(20, ' ');
  for (int j = 1; j <= 3; ++j) Param_Bounds(j, last) = 0.0f;
  Param_Bound_Cond(last) = 0;
  Param_Atom(last) = 0;
  --Num_Refinable;
}

}  // namespace latx_refinement_codes

namespace latx_refinement_codes_internal {

using namespace latx_refinement_codes;
using latx_string_utilities::adjustl;
using latx_string_utilities::fit_width;
using latx_string_utilities::getnum;
using latx_string_utilities::getword;
using latx_string_utilities::is_blank;
using latx_string_utilities::l_case;
using latx_string_utilities::trim;
using latx_string_utilities::u_case;

void set_error(std::string_view text) { latx::raise_error(Refcode_Err_Flag, Refcode_Err_Text, text); }

// An empty result means "skip this line"; any other result is exactly line_width characters long,
// which is why a trailing comment is overwritten with blanks and not cut off.
std::string instruction_line(std::string_view line) {
  std::string work = fit_width(adjustl(line), line_width);
  if (is_blank(work) || work[0] == '!') return {};
  if (const std::size_t bang = work.find('!'); bang != std::string::npos) work.replace(bang, std::string::npos,
                                                                                       line_width - bang, ' ');
  return work;
}

std::string without_first_word(std::string_view text) {
  std::string work(text);
  latx_string_utilities::cutst(work);
  return work;
}

// The result is padded to the full length, so comparisons must include the blanks: "fix" is
// matched as "fix ".
std::string keyword_of(std::string_view text, std::size_t length) {
  return l_case(fit_width(text, length));
}

// A word counts as a number only if getnum finds exactly one value in it and raises no error; a
// word holding two values is treated as a name.
bool reads_as_number(std::string_view word) {
  std::array<float, 5> reals{};
  std::array<int, 5> ints{};
  int count = 0;
  getnum(word, reals, ints, count);
  return count == 1 && !latx_string_utilities::err_string;
}

float number_value(std::string_view word) {
  std::array<float, 5> reals{};
  std::array<int, 5> ints{};
  int count = 0;
  getnum(word, reals, ints, count);
  return reals[0];
}

int number_integer(std::string_view word) {
  std::array<float, 5> reals{};
  std::array<int, 5> ints{};
  int count = 0;
  getnum(word, reals, ints, count);
  return ints[0];
}

// limit must not exceed the size of the word array, because the span handed to getword is built
// from it unchecked. The count is capped at limit, so the loops over words stay inside the array.
Word_List split_words(std::string_view text, int limit) {
  Word_List words;
  words.word.fill(std::string(word_width, ' '));
  int n = 0;
  getword(text, std::span<std::string>(words.word.data(), static_cast<std::size_t>(limit)), n);
  words.count = std::min(n, limit);
  for (int k = 0; k < words.count; ++k) words.is_number[k] = reads_as_number(words.word[k]);
  return words;
}

// Collects the numbers directly behind word k and stops at the next name. For "X_Fe 0 1 0.1 1"
// this gives lower 0, upper 1, step 0.1 and condition 1. A single number sets both lower and
// upper, and numbers after the fourth are ignored.
Item_Bounds bounds_after(const Word_List& words, int k) {
  Item_Bounds b;
  int taken = 0;
  for (int j = k + 1; j < words.count && words.is_number[j]; ++j, ++taken) {
    const float v = number_value(words.word[j]);
    switch (taken) {
      case 0: b.lower = b.upper = v; break;
      case 1: b.upper = v; break;
      case 2: b.step = v; break;
      case 3: b.condition = number_integer(words.word[j]); break;
      default: break;
    }
  }
  return b;
}

// Used where a directive holds numbers only. Unlike bounds_after it rejects a fifth number, and on
// failure it leaves bounds as they were.
bool bounds_of_numbers(std::string_view text, Item_Bounds& bounds) {
  // Room for one number more than is accepted, so that a fifth one is seen.
  std::array<float, 5> x{};
  std::array<int, 5> ix{};
  int count = 0;
  getnum(text, x, ix, count);
  if (count < 1 || count > 4) return false;
  bounds = Item_Bounds{};
  bounds.lower = x[0];
  bounds.upper = count >= 2 ? x[1] : x[0];
  if (count >= 3) bounds.step = x[2];
  if (count == 4) bounds.condition = ix[3];
  return true;
}

// Takes up to six characters after the first underscore, or from the start if there is none:
// "Occ_Fe1" and "fe1" both give "FE1", padded to width.
std::string label_part(std::string_view name, std::size_t width) {
  const std::size_t underscore = name.find('_');
  const std::string_view part = underscore == std::string_view::npos
                                    ? name.substr(0, std::min<std::size_t>(6, name.size()))
                                    : name.substr(underscore + 1, std::min<std::size_t>(6, name.size() - underscore - 1));
  return fit_width(u_case(part), width);
}

// Compares everything up to and including the first underscore, so "x_fe1" is looked up as "X_"
// and gives 1 in Atom_Code_Names. 0 means no underscore or no such entry.
int code_name_lookup(std::string_view table, int count, std::string_view name) {
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return 0;
  const std::string prefix = u_case(name.substr(0, underscore + 1));
  for (int k = 1; k <= count; ++k)
    if (u_case(code_name(table, k)) == prefix) return k;
  return 0;
}

bool label_matches(std::string_view label, std::string_view part) {
  return latx_string_utilities::equal_text(u_case(label), part);
}

std::string parameter_name(std::string_view code_name, std::string_view owner) {
  return fit_width(trim(code_name) + trim(owner), 20);
}

// The option is the position in words plus one, so "cent" gives 6; 0 means that the directive
// starts with no option word.
int molecule_option(std::string_view directive) {
  static const std::array<std::string_view, 8> words = {"xyz ", "occ ", "biso", "bani", "all ", "cent", "orie", "ther"};
  const std::string key = keyword_of(directive);
  for (std::size_t k = 0; k < words.size(); ++k)
    if (key == words[k]) return static_cast<int>(k) + 1;
  return 0;
}

// The range is clamped to 1..nlines. The error flag should be clear on entry, since one left set
// ends the loop after the first instruction.
void for_each_instruction(const File_List_Type& lines, int first, int last,
                          const std::function<bool(const std::string& key, const std::string& rest)>& act) {
  if (last < first) return;
  for (int l = std::max(first, 1); l <= std::min(last, lines.nlines); ++l) {
    const std::string line = instruction_line(lines.line(l));
    if (line.empty()) continue;
    const bool go_on = act(keyword_of(line), without_first_word(line));
    // An instruction that cannot be read ends the reading: a later one would clear its error.
    if (Refcode_Err_Flag) return set_error(trim(Refcode_Err_Text) + " (line " + std::to_string(l) + ")");
    if (!go_on) return;
  }
}

// An empty result tells the caller that the key is neither a fix nor a vary keyword.
std::string direction_of(std::string_view key) {
  if (key == "vary") return "var";
  if (key == "fix " || key == "fixe") return "fix";
  return {};
}

// The option word is stripped only when option_of recognises one; text with option 0 reaches read
// whole. False means that read asked to stop or an error was set, and later directives are then
// not read.
bool read_directives(std::string_view text, const std::function<int(std::string_view)>& option_of,
                     const std::function<bool(int option, const std::string& directive)>& read) {
  std::array<std::string, 9> directives;
  int n = 0;
  Split_Code_Directives(text, n, directives);
  for (int d = 0; d < n; ++d) {
    std::string directive = directives[static_cast<std::size_t>(d)];
    const int option = option_of(directive);
    if (option > 0) directive = without_first_word(directive);
    if (!read(option, directive) || Refcode_Err_Flag) return false;
  }
  return true;
}

// from and to are 1-based and inclusive, so 5 to 8 takes four characters from offset 4. A range
// starting past the end still adds a blank directive, and pieces beyond the span's size are
// dropped.
void put_directive(std::string_view text, int from, int to, int& count, std::span<std::string> directives) {
  if (count >= static_cast<int>(directives.size())) return;
  const int last = std::min(to, static_cast<int>(text.size()));
  const std::string_view piece = from <= last ? text.substr(static_cast<std::size_t>(from - 1),
                                                            static_cast<std::size_t>(last - from + 1))
                                              : std::string_view{};
  directives[static_cast<std::size_t>(count++)] = fit_width(piece, line_width);
}

// Three forms are handled: a blank directive calls every with default bounds, named items call
// apply one by one, and numbers alone call every with those bounds. An error stops at the
// offending word, but items already applied stay applied.
void read_code_items(std::string_view directive, std::string_view code_names, int name_count,
                     const std::function<int(std::string_view)>& item_of,
                     const std::function<void(int item, int index, const Item_Bounds&)>& apply,
                     const std::function<void(const Item_Bounds&)>& every) {
  if (is_blank(directive)) return every(Item_Bounds{});
  const Word_List words = split_words(directive);
  bool any_name = false;
  for (int k = 0; k < words.count; ++k) {
    // Numbers are passed over here because bounds_after picks them up for the name before them.
    if (words.is_number[static_cast<std::size_t>(k)]) continue;
    any_name = true;
    const std::string& word = words.word[static_cast<std::size_t>(k)];
    // Index 0 tells apply that the word was a plain label without a code name.
    int index = 0;
    if (word.find('_') != std::string::npos) {
      index = code_name_lookup(code_names, name_count, word);
      if (index == 0) return set_error("Code-name not found for " + trim(word));
    }
    const int item = item_of(word);
    if (item == 0) return set_error(" Atom label not found for " + trim(directive));
    apply(item, index, bounds_after(words, k));
    if (Refcode_Err_Flag) return;
  }
  if (any_name) return;
  Item_Bounds b;
  if (!bounds_of_numbers(directive, b)) return set_error("Only numbers in " + trim(directive));
  every(b);
}

// Supplies the "every" case by calling apply for items 1 to item_count with index 0, as if each
// had been named by its plain label.
void read_code_items(std::string_view directive, std::string_view code_names, int name_count,
                     const std::function<int(std::string_view)>& item_of,
                     const std::function<void(int item, int index, const Item_Bounds&)>& apply, int item_count) {
  read_code_items(directive, code_names, name_count, item_of, apply, [&](const Item_Bounds& b) {
    for (int i = 1; i <= item_count; ++i) apply(i, 0, b);
  });
}

// Only the first name is checked for an underscore; the names after it are left to the caller.
// words is filled even when the result is false.
bool equal_line_start(std::string_view text, Word_List& words, std::string& first) {
  words = split_words(text);
  if (words.count < 2) return set_error("EQUAL keyword needs two labels: " + trim(text)), false;
  first = trim(words.word[0]);
  if (first.find('_') == std::string::npos)
    return set_error("The name " + first + " does not fit any known code-name of Lattix "), false;
  return true;
}

// k enters at a name and leaves at the next word to read. With "X_A Y_A 0.5 Z_A" and k = 1 it
// returns 0.5 and sets k to 3; called again it returns fallback and sets k to 4.
float factor_after(const Word_List& words, int& k, float fallback) {
  if (k + 1 < words.count && words.is_number[static_cast<std::size_t>(k + 1)]) {
    const float factor = number_value(words.word[static_cast<std::size_t>(k + 1)]);
    k += 2;
    return factor;
  }
  k += 1;
  return fallback;
}

bool entry_fits(int n, std::string_view name) {
  if (n >= 1 && n <= Max_Refinable) return true;
  set_error("The list of refinable parameters is full; not refined: " + trim(name));
  return false;
}

// n must already have passed entry_fits, as nothing is checked here. Param_Std and Param_Shifts
// are not written.
void fill_entry(int n, float value, std::string_view name, const Item_Bounds& bounds, int owner) {
  Param_Values(n) = value;
  Param_Names(n) = fit_width(name, 20);
  Param_Bounds(1, n) = bounds.lower;
  Param_Bounds(2, n) = bounds.upper;
  Param_Bounds(3, n) = bounds.step;
  Param_Bound_Cond(n) = bounds.condition;
  Param_Atom(n) = owner;
}

// Returns the new number, or 0 when the list is full, which as a code means a fixed field. The
// count rises only after the check, so a refusal leaves the list unchanged.
int add_parameter(float value, std::string_view name, const Item_Bounds& bounds, int owner) {
  if (!entry_fits(Num_Refinable + 1, name)) return 0;
  const int n = ++Num_Refinable;
  fill_entry(n, value, name, bounds, owner);
  return n;
}

// visit must reach the same code fields on both calls. With n = 2, codes 1, 2, 2, 3 become 1, 0,
// 0, 3 after the first pass and 1, 0, 0, 2 after the second.
bool remove_from_codes(int n, const Code_Visitor& visit) {
  bool found = false;
  visit([&](int& code, float& mult) {
    if (code == n) {
      code = 0;
      mult = 0.0f;
      found = true;
    }
  });
  // Lowering has to come after clearing; done first, it would turn code 3 into 2 and the clearing
  // pass would then wipe that field too.
  visit([&](int& code, float&) {
    if (code > n) --code;
  });
  if (found) Remove_Refinable_Param(n);
  return found;
}

}  // namespace latx_refinement_codes_internal
