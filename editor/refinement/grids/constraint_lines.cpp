/*
 * Turns the codewords held in the model into the lines and children that the constraints dialog
 * shows on one tab. Build_Constraint_Lines walks the codewords of that tab, opens a line at the
 * first codeword of a shared parameter number and hands the number to Fill_Constraint_Children,
 * which searches the whole model for the other members. The results stay in the shared Lines,
 * Line_Count and Used_Number. Parameter names have to be set beforehand, because a line takes its
 * text from Param_Name and a child is told apart from its line by name.
 */
#include "constraint_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "codeword_grids.h"
#include "control_model.h"
#include "latx_string_utilities.h"
#include "parameter_names.h"
#include "run_dimensions.h"

namespace constraint_lines {

namespace {

using namespace control_model;
namespace rd = run_dimensions;
namespace lsu = latx_string_utilities;
namespace pn = parameter_names;

constexpr int Name_Width = 20;

// The three counts are clamped to the array dimensions, so a negative or oversized count in the
// model shortens a walk instead of indexing outside the arrays.
int patterns_in_use() { return std::clamp(rd::NUM_PATT, 0, rd::Max_Patterns); }
int phases_in_use() { return std::clamp(Job_Options.Nph, 0, rd::NPHT); }
int vectors_of(int phase) { return std::clamp(Phases(phase).Nvk, 0, rd::Max_Kvectors); }

std::string name_text(const std::string& name) { return lsu::fit_width(name, Name_Width); }

// Visits the codewords of one category in the order of its lines: f(code).
template <class F>
void for_each_code_of(int tab, F f) {
  const int npatt = patterns_in_use(), nph = phases_in_use();
  switch (tab) {
    case Global_Tab:
      for (int p = 1; p <= npatt; ++p)
        for (int s = 1; s <= rd::Glb_Slots; ++s) f(Patterns(p).Glb_Code(s));
      break;
    case Atom_Tab:
      for (int k = 1; k <= nph; ++k) {
        // Atoms of all phases share one array, so atom i of phase k sits at offset + i; the sum is
        // checked against NATS as well as i against Nat.
        const int offset = Atom_Offset(k);
        for (int i = 1; i <= Phases(k).Nat && offset + i <= rd::NATS; ++i)
          for (int s = 1; s <= rd::Atom_Slots; ++s) f(Atoms(offset + i).Atom_Code(s));
      }
      break;
    case Profile_Tab:
      for (int p = 1; p <= npatt; ++p)
        for (int k = 1; k <= nph; ++k)
          for (int s = 1; s <= rd::Prof_Slots; ++s) f(Phase_Patterns(k, p).Prof_Code(s));
      break;
    case Kvector_Tab:
      for (int k = 1; k <= nph; ++k)
        for (int v = 1; v <= vectors_of(k); ++v)
          for (int c = 1; c <= 3; ++c) f(Phases(k).PVK_Code(v, c));
      break;
    default:
      break;
  }
}

// Every codeword of the model with a way to name it: f(code, namer), namer
// writing the name into a text; patterns first (profile, global), then phases
// (atoms, vectors).
template <class F>
void for_each_named_code(F f) {
  const int npatt = patterns_in_use(), nph = phases_in_use();
  for (int p = 1; p <= npatt; ++p) {
    for (int k = 1; k <= nph; ++k)
      for (int s = 1; s <= rd::Prof_Slots; ++s)
        f(Phase_Patterns(k, p).Prof_Code(s), [=](std::string& name) { pn::Profile_Param_Name(k, s, p, name); });
    for (int s = 1; s <= rd::Glb_Slots; ++s)
      f(Patterns(p).Glb_Code(s), [=](std::string& name) { pn::Global_Param_Name(s, p, name); });
  }
  for (int k = 1; k <= nph; ++k) {
    const int offset = Atom_Offset(k);
    // The name routine takes the index in the shared atom array, not the place within the phase.
    for (int i = 1; i <= Phases(k).Nat && offset + i <= rd::NATS; ++i)
      for (int s = 1; s <= rd::Atom_Slots; ++s)
        f(Atoms(offset + i).Atom_Code(s), [=](std::string& name) { pn::Atom_Param_Name(offset + i, s, k, name); });
    for (int v = 1; v <= vectors_of(k); ++v)
      for (int c = 1; c <= 3; ++c)
        f(Phases(k).PVK_Code(v, c), [=](std::string& name) { pn::Kvector_Param_Name(k, v, c, name); });
  }
}

// The largest parameter number of the model's codewords.
int largest_number() {
  // Stays 0 when no codeword carries a number, which still leaves Used_Number one entry long.
  int largest = 0;
  for_each_named_code([&](float code, auto&&) {
    int n = 0;
    float m = 0.0f;
    codeword_grids::Split_Codeword(code, n, m);
    largest = std::max(largest, n);
  });
  return largest;
}

}  // namespace

int Tab_Of(const std::string& key) {
  const std::string head = lsu::l_case(key.substr(0, std::min<std::size_t>(2, key.size())));
  if (head == "gl") return Global_Tab;
  if (head == "xl") return Atom_Tab;
  if (head == "pa") return Profile_Tab;
  if (head == "nv") return Kvector_Tab;
  return -1;
}

std::string Factor_Text(float multiplier, bool spaced) {
  char number[40];
  // Twelve columns with four decimals: 1.0 gives six blanks and 1.0000, so the text after
  // "Factor:" lines up for multipliers of different size and sign.
  std::snprintf(number, sizeof number, "%12.4f", static_cast<double>(multiplier));
  std::string text = std::string(spaced ? "Factor: " : "Factor:") + number;
  return text.substr(0, static_cast<std::size_t>(lsu::len_trim(text)));
}

std::string Tree_Text(const std::string& name, const std::string& factor, int factor_column) {
  std::string text = lsu::fit_width(name, static_cast<std::size_t>(factor_column - 1));
  // Blanks whatever a long name put beyond column 20. The factor column must be at least 21: a
  // smaller one makes the replace start past the end of the text and the blank count negative.
  text.replace(Name_Width, std::string::npos, std::string(static_cast<std::size_t>(factor_column - 1 - Name_Width), ' '));
  return lsu::fit_width(text + factor, Text_Width);
}

void Build_Constraint_Lines(const std::string& key) {
  // Sized by the largest number in the whole model, not in this tab, so that any number met below
  // is a valid index. This runs before the key is checked, hence an unknown key still clears the
  // flags.
  Used_Number.assign(static_cast<std::size_t>(largest_number()) + 1, 0);
  const int tab = Tab_Of(key);
  if (tab < 0) return;
  std::vector<Constraint_Line>& lines = Lines[static_cast<std::size_t>(tab)];
  lines.clear();
  for_each_code_of(tab, [&](float code) {
    const int d = codeword_grids::Count_Shared_Codewords(code);
    // The count leaves out one codeword, the line's own: 0 means that nothing is tied to it and -1
    // that there is no number to share. On the vector tab a group with more than 50 further
    // members gets no line.
    if (d < 1 || (tab == Kvector_Tab && d > Max_Children)) return;
    int n = 0;
    float m = 0.0f;
    codeword_grids::Split_Codeword(code, n, m);
    // The flag keeps later members of the same group from opening a second line.
    if (n <= 0 || Used_Number[static_cast<std::size_t>(n)] == 1) return;
    Constraint_Line line;
    line.id = static_cast<int>(lines.size()) + 1;
    line.text = Tree_Text(codeword_grids::Param_Name(n), Factor_Text(m), Line_Factor_Column);
    // A line holds at most 50 children: a larger group shows its first 50.
    line.child_count = std::min(d, Max_Children);
    for (int k = 1; k <= line.child_count; ++k) line.child_ids[static_cast<std::size_t>(k - 1)] = 1000 * line.id + k;
    for (std::string& t : line.child_texts) t.assign(Text_Width, ' ');
    // The record has to be in the list before its children are filled, because
    // Fill_Constraint_Children finds it by its position, counted from 1.
    lines.push_back(std::move(line));
    Fill_Constraint_Children(key, static_cast<int>(lines.size()), n);
    Used_Number[static_cast<std::size_t>(n)] = 1;
  });
  Line_Count[static_cast<std::size_t>(tab)] = static_cast<int>(lines.size());
}

void Fill_Constraint_Children(const std::string& key, int line, int n) {
  const int tab = Tab_Of(key);
  if (tab < 0 || n <= 0) return;
  std::vector<Constraint_Line>& lines = Lines[static_cast<std::size_t>(tab)];
  if (line < 1 || line > static_cast<int>(lines.size())) return;
  Constraint_Line& record = lines[static_cast<std::size_t>(line - 1)];
  const std::string own = codeword_grids::Param_Name(n);
  int k = 0;
  std::string name(Name_Width, ' ');
  for_each_named_code([&](float code, auto&& namer) {
    int number = 0;
    float m = 0.0f;
    codeword_grids::Split_Codeword(code, number, m);
    // Members beyond the fiftieth are passed over, which keeps k a valid index into child_texts.
    if (number != n || k >= Max_Children) return;
    // Each name is written into a fresh blank text, so nothing of the preceding member's name can
    // remain in it.
    name.assign(Name_Width, ' ');
    namer(name);
    // The member that gave the line its name is the line itself and not a child; both sides must
    // have the same width of 20 for this comparison to hold.
    if (name_text(name) == own) return;
    record.child_texts[static_cast<std::size_t>(k)] = Tree_Text(name, Factor_Text(m), Child_Factor_Column);
    ++k;
  });
}

}  // namespace constraint_lines
