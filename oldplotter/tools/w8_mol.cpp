// The molecular weight of lumeo: the atom types of a compound and their
// numbers asked in a text window, then the atomic and weight percentages,
// the formula and the molar mass shown.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "latx_string_utilities.h"
#include "lmo_tools.h"
#include "macros.h"
#include "runtime_format.h"
#include "second_kit_windows.h"

namespace lmo_tools {

namespace sk = second_kit;
namespace rf = runtime_format;
using macros::trimmed;

namespace {

// One line of the result table. The slot counts from 1 into element_symbols and atomic_weights,
// and 0 means that no element has been found for the label. The percentages need the totals over
// the whole molecule, so they are filled in after the last answer.
struct atom_type {
  std::string label;
  float count = 0.0f;
  int slot = 0;
  float atomic_percent = 0.0f, weight_percent = 0.0f;
};

void line(const std::string& text) { sk::write_scroll_line(mw_window, text); }

// One answer; nothing when the window was closed while it waited.
std::optional<std::string> answer() {
  // The window can be closed during the read, so its existence is tested afterwards. Callers that
  // get nothing back return without destroying the window.
  std::string text = sk::read_scroll_line(mw_window).substr(0, 128);
  if (!sk::window_exists(mw_window)) return std::nullopt;
  return text;
}

// Text as wide as the column or wider comes back whole, not cut.
std::string right_aligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The first item of a free-format answer: up to the first blank or comma.
std::string first_item(const std::string& text) {
  // Without a blank or comma the search gives npos, and substr then returns the whole text: "Cl,
  // 2" gives "Cl", and "Cl" gives "Cl".
  const std::string t = macros::left_adjusted(text);
  return t.substr(0, t.find_first_of(" ,"));
}

}  // namespace

// Runs the whole dialogue in one call: the number of types, then a label and a count for each,
// then totals, percentages and the table. It blocks in answer() at each question, and a closed
// window ends it at that point.
void molecular_weight() {
  std::string formula;
  definition_data();
  // A window left from an earlier calculation is closed first, since mw_window can hold one window
  // at a time.
  if (sk::window_exists(mw_window)) sk::destroy_window(mw_window);
  mw_window = sk::create_window({.title = "Molecular weight calculation:",
                                 .x = 0.25,
                                 .y = 0.01,
                                 .width = 0.5,
                                 .height = 0.4,
                                 .style = sk::WindowScrollingText,
                                 .icon = sk::load_icon("lumeo_icon")});
  const char* rule = "     -----------------------------------------------";
  for (const char* text : {rule, "            Molecular weight calculation", rule, "",
                           "   >> Enter number of different atoms in the molecule (max=10):"})
    line(text);
  const auto first = answer();
  if (!first) return;
  int n = 0;
  // A blank or unreadable answer, zero, or more than 10 ends the calculation here instead of
  // asking again.
  if (trimmed(*first).empty() || rf::read_list(*first, n) != 0 || n == 0 || n > 10) {
    sk::destroy_window(mw_window);
    return;
  }
  std::vector<atom_type> types(std::size_t(std::max(n, 0)));
  for (std::size_t i = 0; i < types.size(); ++i) {
    atom_type& t = types[i];
    const std::string number = rf::format_line("(I2)", int(i + 1));
    for (;;) {
      line("");
      line("  > Enter label for atom type #" + number + ":");
      const auto a = answer();
      if (!a) return;
      if (trimmed(*a).empty()) continue;
      // The label is cut to four characters and put in upper case to match the table, so "cl"
      // finds "CL". Stored symbols have at most two letters, so a longer label ends in the message
      // about an incorrect symbol.
      t.label = latx_string_utilities::u_case(first_item(*a).substr(0, 4));
      break;
    }
    for (;;) {
      line("");
      line("  > Enter number of atoms (integer value) for atom type #" + number + ":");
      const auto a = answer();
      if (!a) return;
      float count = 0.0f;
      // An answer that is no number is asked again, as an empty one is.
      if (trimmed(*a).empty() || rf::read_list(*a, count) != 0 || !std::isfinite(count) || count <= 0.0f) continue;
      t.count = count;
      break;
    }
    // The loop ends at the first match, since a slot other than 0 fails its condition: "CL" stops
    // at 17. An answer that begins with a comma gives an empty label, which must not match the
    // blank slots.
    for (int slot = 1; slot <= 201 && t.slot == 0; ++slot)
      if (!t.label.empty() && trimmed(element_symbols[std::size_t(slot - 1)]) == t.label) t.slot = slot;
    if (t.slot == 0) {
      line("");
      line(" >>> incorrect atomic symbol !!");
      line(" Press [return] key to continue");
      if (answer()) sk::destroy_window(mw_window);
      return;
    }
    // Back to the usual spelling for display, "CL" to "Cl". The cast matters because tolower is
    // undefined for negative character values.
    if (t.label.size() == 2) t.label[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(t.label[1])));
    // For a one-letter label substr(1, 1) starts at the end of the string and gives nothing, so
    // "H" adds just "H".
    formula += element_symbols[std::size_t(t.slot - 1)].substr(0, 1) + t.label.substr(1, 1);
    // The integer part of the count follows the symbol, a single atom's 1 too (Ni1Tc1).
    const int whole = static_cast<int>(t.count);
    // A count of 2.5 appears as 2, and one of 1000 or more is left out of the formula; the weight
    // uses the full count in both cases.
    if (whole < 1000) formula += std::to_string(whole);
  }
  // Two H and one O give a weight of 2 * 1.0079 + 15.9994 = 18.0152 and 3 atoms.
  float weight = 0.0f, atoms = 0.0f;
  for (const atom_type& t : types) {
    weight += t.count * atomic_weights[std::size_t(t.slot - 1)];
    atoms += t.count;
  }
  // A second pass, because the divisors are the finished totals. For the two H above this gives
  // 66.67 % of the atoms and 11.19 % of the weight. Accepted counts are above zero, so neither
  // divisor is zero.
  for (atom_type& t : types) {
    t.atomic_percent = 100.0f * t.count / atoms;
    t.weight_percent = 100.0f * t.count * atomic_weights[std::size_t(t.slot - 1)] / weight;
  }
  line("");
  line("");
  line("    Atom   Atomic weight   Stoechiometry        % atomic        % weight");
  line("");
  for (const atom_type& t : types)
    line(right_aligned(t.label, 8) + rf::format_line("(10X,F8.4,8X,F6.2,10X,F6.2,10X,F6.2)",
                                                     atomic_weights[std::size_t(t.slot - 1)], t.count,
                                                     t.atomic_percent, t.weight_percent));
  line("");
  // The 22 columns match F22.2 on the next line, so the formula and the weight end in the same
  // column.
  line(" >> Molecular formula   :  " + right_aligned(formula, 22));
  line(" >> Molecular weight (g):  " + rf::format_line("(F22.2)", weight));
  line("");
  line("   Press [return] key to exit");
  if (answer()) sk::destroy_window(mw_window);
}

}  // namespace lmo_tools
