// The constraints applied at the end of the reading of a control file: the
// opposite propagation vectors, DLIM, the refinement instructions of phase
// names and command lines, the cell codewords by Laue class and the
// codewords of atoms by their site symmetry.
#include "symmetry_constraints.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "codewords.h"
#include "control_model.h"
#include "core_numbers.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace symmetry_constraints {

namespace {

using namespace control_model;
namespace rd = run_dimensions;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
using core_numbers::iabs;

constexpr int Listing_Unit = 7;

// Labels beyond this count are dropped by add_labels without a message.
constexpr int Max_Listed = 48;  // labels of each vary or fix list
constexpr int Max_Fix_Types = 10;
// Twenty words make at most ten type and value pairs, and each pair takes one new parameter
// number.
constexpr int Max_Same_Words = 20;

// The instructions of one phase, gathered from its name and command lines.
struct Instructions {
  // Everything starts switched off. Where a vary and a fix flag are both set the fix wins, because
  // varying fills in codewords first and fixing sets them to zero afterwards.
  bool vary_xyz = false, vary_b = false, vary_moments = false, vary_cell = false;
  // These multipliers are stored directly as codewords without a number, so the site symmetry step
  // can number them later.
  float xyz_multiplier = 1.0f, moment_multiplier = 1.0f;
  bool fix_xyz = false, fix_b = false, fix_moments = false, fix_cell = false;
  // vary and fix lists by label: xyz_, x_, y_, z_, b_
  std::array<std::vector<std::string>, 5> vary, fix;
  std::vector<std::string> fix_types;
  std::vector<std::string> same_words;  // type, value pairs of the last SAME line
  std::vector<int> same_numbers;        // one parameter number per pair
};

// The order is relied on by index: 0 is the whole position, 1 to 3 are also the atom slots of x, y
// and z, and 4 is the thermal factor.
constexpr std::array<const char*, 5> List_Keys{"xyz_", "x_", "y_", "z_", "b_"};

// A codeword is ten times the parameter number plus the multiplier, with one sign for both. So
// 131.0 is parameter 13 with multiplier 1, while 0.5 gives trunc(0.05) = 0: a request for
// refinement that has no number yet.
bool has_number(float code) { return std::trunc(std::abs(code) / 10.0f) >= 1.0f; }

// Raises the caller's counter before using it, so a counter of 12 becomes 13 and the codeword is
// 131.0. The counter must already hold the largest number in use, or two parameters would share a
// number.
float new_code(int& Max_Lcode) { return 10.0f * static_cast<float>(++Max_Lcode) + 1.0f; }

// The multiplier read after a keyword and one separator character; 1 when none can be read.
float multiplier_after(std::string_view text, std::size_t at, std::size_t length) {
  // For "xyz 0.5" found at 0, the number is read from 0 + 3 + 1 = 4. When another keyword follows
  // instead, the read fails and the multiplier is 1.
  const std::size_t from = at + length + 1;
  float m = 1.0f;
  if (from >= text.size() || runtime_format::read_list(text.substr(from), m) != runtime_iostat::iostat_ok) return 1.0f;
  return m;
}

// True when the text begins a blank-separated word at k.
bool word_start(std::string_view text, std::size_t k) { return k == 0 || text[k - 1] == ' '; }

// The position of the first occurrence of a keyword as a word of its own
// ("b", not the letter of a label "x_Pb"); npos when none.
std::size_t find_word(std::string_view text, std::string_view word) {
  for (std::size_t k = text.find(word); k != std::string_view::npos; k = text.find(word, k + 1)) {
    const std::size_t end = k + word.size();
    // Both ends are tested, so "xyz" does not match inside "xyz_Pb", which belongs to the label
    // lists.
    if (word_start(text, k) && (end >= text.size() || text[end] == ' ')) return k;
  }
  return std::string_view::npos;
}

// The labels of the words that begin with a list key ("x_Pb" adds Pb to the x list).
void add_labels(std::string_view line, std::array<std::vector<std::string>, 5>& lists) {
  for (std::size_t key = 0; key < List_Keys.size(); ++key) {
    const std::string_view word = List_Keys[key];
    for (std::size_t k = line.find(word); k != std::string_view::npos; k = line.find(word, k + 1)) {
      // Keys also occur inside other words: "xyz_Pb" contains "z_" at its third letter, and
      // without this test Pb would be added to the z list as well.
      if (!word_start(line, k)) continue;
      const std::size_t from = k + word.size();
      const std::size_t to = std::min(line.find(' ', from), line.size());
      // Labels are cut to six characters here, and in_list later compares the cut form with the
      // atom's label.
      const std::string label(line.substr(from, std::min<std::size_t>(to - from, 6)));
      if (!label.empty() && lists[key].size() < Max_Listed) lists[key].push_back(label);
    }
  }
}

// The blank-separated words of a text after its first word.
std::vector<std::string> words_after_first(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = text.find_first_not_of(' ');
  // A text of one word gives npos here, which is beyond any size, so the loop is skipped and the
  // result is empty.
  at = at == std::string_view::npos ? text.size() : text.find(' ', at);
  while (at < text.size()) {
    const std::size_t from = text.find_first_not_of(' ', at);
    if (from == std::string_view::npos) break;
    const std::size_t to = std::min(text.find(' ', from), text.size());
    words.emplace_back(text.substr(from, to - from));
    at = to;
  }
  return words;
}

// DLIM: the limit of the reflections of the phase in a pattern, at every occurrence in the text.
void apply_dlim(int p, std::string_view text) {
  for (std::size_t k = text.find("DLIM"); k != std::string_view::npos; k = text.find("DLIM", k + 4)) {
    int n_pat = 0;
    float dlim = 0.0f;
    // Two values are expected after the keyword, the pattern number and then the limit. They are
    // put in the messages before they are checked, so a rejected pair can be seen too.
    const bool read = runtime_format::read_list(text.substr(k + 4), n_pat, dlim) == runtime_iostat::iostat_ok;
    run_messages::Put_Message(runtime_format::format_line("(a,i3,f8.3)", " Values of n_pat and dlim: ", n_pat, dlim));
    // The pattern number is used as an index below, so it must lie in 1 to NUM_PATT. A bad entry
    // is skipped and the search goes on to the next DLIM.
    if (!read || n_pat < 1 || n_pat > rd::NUM_PATT) {
      run_messages::Put_Message(" => W A R N I N G: Dlim not applied!");
      continue;
    }
    Phase_Patterns(p, n_pat).Dlim = dlim;
  }
}

// The vary-all keywords of a VARY instruction, each a word of its own: xyz and
// mxmymz with the multiplier after them, b and cell.
void read_vary_all(std::string_view text, Instructions& in) {
  if (const std::size_t k = find_word(text, "xyz"); k != std::string::npos) {
    in.vary_xyz = true;
    in.xyz_multiplier = multiplier_after(text, k, 3);
  }
  if (const std::size_t k = find_word(text, "mxmymz"); k != std::string::npos) {
    in.vary_moments = true;
    in.moment_multiplier = multiplier_after(text, k, 6);
  }
  if (find_word(text, "b") != std::string::npos) in.vary_b = true;
  if (find_word(text, "cell") != std::string::npos) in.vary_cell = true;
}

// Splits the phase name into windows. In "PbSO4 VARY xyz FIX b" the VARY window ends where FIX
// begins, so b is only fixed, and the FIX window runs to the end of the name. VARY is taken only
// when it does not come after FIX.
void read_name_instructions(const std::string& name, Instructions& in) {
  const std::size_t v = name.find("VARY");
  const std::size_t f = name.find("FIX");
  if (v != std::string::npos && !(f != std::string::npos && f < v))
    read_vary_all(std::string_view(name).substr(v, f == std::string::npos ? std::string::npos : f - v), in);
  if (f != std::string::npos) {
    const std::string_view window = std::string_view(name).substr(f);
    in.fix_xyz = in.fix_xyz || find_word(window, "xyz") != std::string::npos;
    in.fix_moments = in.fix_moments || find_word(window, "mxmymz") != std::string::npos;
    in.fix_b = in.fix_b || find_word(window, "b") != std::string::npos;
    in.fix_cell = in.fix_cell || find_word(window, "cell") != std::string::npos;
  }
}

// A command line is known by its first word, indented or not: the line is
// kept as written (the writer gives it back so), and read left-adjusted.
void read_command_instructions(int p, Instructions& in, int& Max_Lcode) {
  Phase_Type& ph = Phases(p);
  for (int i = 1; i <= std::min(ph.N_Cmd, Max_Cmd_Lines); ++i) {
    std::string& stored = ph.Cmd_Lines(i);
    const std::string line = lsu::adjustl(stored);
    // The fourth character separates "FIX " with its blank, a list of keywords and labels, from
    // "FIX_", a list of atom types.
    const std::string key = line.substr(0, 4);
    if (key == "DLIM") {
      apply_dlim(p, line);
    } else if (key == "VARY") {
      read_vary_all(line, in);
      add_labels(line, in.vary);
    } else if (key == "FIX_") {
      // The list is assigned, not extended, so the last FIX_ line of a phase replaces earlier
      // ones. SAME works the same way, whereas VARY and FIX lines add up.
      in.fix_types = words_after_first(line);
      if (in.fix_types.size() > Max_Fix_Types) in.fix_types.resize(Max_Fix_Types);
    } else if (key == "SAME") {
      in.same_words = words_after_first(line);
      if (in.same_words.size() > Max_Same_Words) in.same_words.resize(Max_Same_Words);
      in.same_numbers.clear();
      // One number is reserved for each complete pair, whether or not an atom of that type exists;
      // a last word without a partner gets none. The words "Pb 0.5 O 1.0" with a counter of 20
      // give the numbers 21 and 22.
      for (std::size_t k = 0; k + 1 < in.same_words.size(); k += 2) in.same_numbers.push_back(++Max_Lcode);
      const std::size_t last = stored.find_last_not_of(' ');
      // Minus signs are blanked in the stored line only. The words were taken from the copy, so
      // constrain_atom still sees the sign that asks for the value to be applied, while the line
      // written back no longer carries it.
      for (std::size_t c = 0; last != std::string::npos && c <= last; ++c)
        if (stored[c] == '-') stored[c] = ' ';
    } else if (key == "FIX ") {
      if (find_word(line, "xyz") != std::string::npos) in.fix_xyz = true;
      if (find_word(line, "b") != std::string::npos) in.fix_b = true;
      if (find_word(line, "cell") != std::string::npos) in.fix_cell = true;
      add_labels(line, in.fix);
    }
  }
}

// ------------------------------------------------------------------- cells

char unique_axis(const sym::Space_Group_Type& group) {
  // The axis letter comes first or after a minus sign, so "b1" and "-b1" both give b. A blank is
  // returned when there is none, and then no monoclinic angle is fixed.
  const std::string& s = group.Setting_Choice;
  if (s.empty()) return ' ';
  if (s[0] == '-') return s.size() > 1 ? s[1] : ' ';
  return s[0];
}

// Turns the cell instructions into codewords for each pattern in turn. Codes are held per pattern,
// so an unnumbered code of a gets a separate number in each, but the cell values are one shared
// set that is passed through every time.
void constrain_cell_codes(int p, const Instructions& in, int& Max_Lcode) {
  latx::barray1<float>& cell = Calc.Cell_Work;
  for (int k = 1; k <= rd::NUM_PATT; ++k) {
    latx::barray1<float>& c = Phase_Patterns(p, k).Prof_Code;
    std::array<float, 6> codes{};
    for (int e = 1; e <= 6; ++e) {
      float& code = c(5 + e);  // a=1 .. gamma=6
      // Only a code that is practically zero is replaced, so a codeword given in the control file
      // keeps its number and multiplier.
      if (in.vary_cell && std::abs(code) < 0.001f) code = 1.0f;
      if (in.fix_cell) code = 0.0f;
      codes[static_cast<std::size_t>(e - 1)] = code;
    }
    std::array<float, 6> lattice{};
    for (int e = 1; e <= 6; ++e) lattice[static_cast<std::size_t>(e - 1)] = cell(e);
    // Runs after the vary and fix steps because it numbers the requests they leave and copies the
    // codes of a and alpha to the tied parameters.
    Cell_Codes_By_Laue(Phases(p), codes, Max_Lcode, &lattice);
    for (int e = 1; e <= 6; ++e) {
      c(5 + e) = codes[static_cast<std::size_t>(e - 1)];
      cell(e) = lattice[static_cast<std::size_t>(e - 1)];
    }
  }
}

// ------------------------------------------------------------------- atoms

bool in_list(const std::vector<std::string>& list, const std::string& label) {
  for (const std::string& l : list)
    if (lsu::equal_text(l, label)) return true;
  return false;
}

vec3<float> position(const Atom_Type& a) { return {a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}; }

// Both ends are included. A zero codeword means that the parameter is not refined.
void zero_codes(Atom_Type& a, int first, int last) {
  for (int s = first; s <= last; ++s) a.Atom_Code(s) = 0.0f;
}

// These atoms carry betas in slots 13 to 18. The negative values -2 and -5 do not count, so
// constrain_atoms converts them before it asks.
bool anisotropic(const Atom_Type& a) { return a.N_t == 2 || a.N_t == 5; }

// The instructions of the phase applied to one atom, then its site symmetry.
void constrain_atom(int p, Atom_Type& a, const Instructions& in, int& Max_Lcode) {
  // The order of the steps sets their priority: vary requests, FIX_ types, SAME, fixes by label,
  // fixes for the whole phase, and last the site symmetry. Fixing before the symmetry step means
  // that a fixed component no longer asks for a number there.
  Phase_Type& ph = Phases(p);
  latx::barray1<float>& c = a.Atom_Code;
  // Fills only codes that are practically zero, so existing codewords stay and the first request
  // wins. An atom listed by label gets 1.0 before the phase multiplier is tried.
  const auto vary = [&](int s, float m) {
    if (std::abs(c(s)) < 0.001f) c(s) = m;
  };
  if (in_list(in.vary[0], a.Atom))
    for (int s = 1; s <= 3; ++s) vary(s, 1.0f);
  for (int s = 1; s <= 3; ++s)
    if (in_list(in.vary[s], a.Atom)) vary(s, 1.0f);
  if (in.vary_xyz)
    for (int s = 1; s <= 3; ++s) vary(s, in.xyz_multiplier);
  if (in.vary_moments && (a.N_t == 1 || a.N_t == 3))
    for (int s = 6; s <= 8; ++s) vary(s, in.moment_multiplier);
  for (const std::string& type : in.fix_types)
    if (lsu::equal_text(type.substr(0, 4), a.Typ)) zero_codes(a, 1, Atom_Slots);
  // The first pair whose type matches is used and ends the search. As this follows the FIX_ step,
  // a type named in both still has slot 4 refined.
  for (std::size_t k = 0; k + 1 < in.same_words.size(); k += 2) {
    if (!lsu::equal_text(in.same_words[k].substr(0, 4), a.Typ)) continue;
    float v = 0.0f;
    // A negative value is a request to set the parameter: "-0.5" puts 0.5 in slot 4, while "0.5"
    // leaves the atom's own value alone.
    if (runtime_format::read_list(in.same_words[k + 1], v) == runtime_iostat::iostat_ok && v < 0.0f)
      a.Atom_Par(4) = std::abs(v);
    // All atoms of the type share the number reserved for the pair. The second pair has k = 2 and
    // so uses entry 1; number 22 gives the codeword 221.0.
    c(4) = 10.0f * static_cast<float>(in.same_numbers[k / 2]) + 1.0f;
    break;
  }
  if (in_list(in.fix[0], a.Atom)) zero_codes(a, 1, 3);
  for (int s = 1; s <= 3; ++s)
    if (in_list(in.fix[s], a.Atom)) c(s) = 0.0f;
  if (in_list(in.fix[4], a.Atom)) {
    if (a.N_t == 2 || iabs(a.N_t) == 5) zero_codes(a, 13, 18);
    else c(4) = 0.0f;
  }
  if (in.fix_xyz) zero_codes(a, 1, 3);
  if (in.fix_moments) zero_codes(a, 6, 8);
  if (in.fix_b) {
    c(4) = 0.0f;
    if (anisotropic(a)) zero_codes(a, 13, 18);
  }
  const vec3<float> x = position(a);
  // The codes are copied out and back because the constraint works on a plain array counted from
  // 0, while the atom's slots count from 1.
  std::array<float, 3> xyz_codes{c(1), c(2), c(3)};
  Get_atompos_ctr(x, ph.Space_Group, Max_Lcode, xyz_codes);
  for (int s = 1; s <= 3; ++s) c(s) = xyz_codes[s - 1];
  if (anisotropic(a)) {
    std::array<float, 6> betas{}, codes{};
    for (int s = 0; s < 6; ++s) {
      betas[s] = a.Atom_Par(13 + s);
      codes[s] = c(13 + s);
    }
    // The values are passed as well as the codes, since tied betas must start equal to the ones
    // they follow.
    get_atombet_ctr(x, betas, ph.Space_Group, Max_Lcode, codes);
    for (int s = 0; s < 6; ++s) {
      a.Atom_Par(13 + s) = betas[s];
      c(13 + s) = codes[s];
    }
  }
  // Moments are constrained with the magnetic group of the phase, so this applies only to phases
  // with Isy 2 and Jbt 10 or -10; elsewhere the moment codes stay as the instructions left them.
  if ((a.N_t == 1 || a.N_t == 3) && ph.Isy == 2 && iabs(ph.Jbt) == 10) {
    std::array<float, 3> moment{a.Atom_Par(6), a.Atom_Par(7), a.Atom_Par(8)}, codes{c(6), c(7), c(8)};
    Get_Moment_Ctr(x, moment, Phase_MGp(p), Max_Lcode, codes);
    for (int s = 0; s < 3; ++s) {
      a.Atom_Par(6 + s) = moment[s];
      c(6 + s) = codes[s];
    }
  }
}

// Atom a of phase p takes the site of atom b: the message names both and
// gives how far a moves, in the phase's cell (to the listing too, when open).
void report_same_site(int p, const Atom_Type& a, const Atom_Type& b) {
  using namespace latx_math_3d::vector_arithmetic;
  // The difference is in cell fractions, so the squared length is the sum of d(i) g(i,j) d(j) with
  // the metric tensor, which also holds for oblique cells.
  const vec3<float> d = position(a) - position(b);
  const mat3<float>& g = Cells.Phase_Cell(p).GD;
  double d2 = 0.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d2 += static_cast<double>(d[i - 1]) * g(i, j) * d[j - 1];
  const std::string first = lsu::trim(a.Atom), second = lsu::trim(b.Atom);
  std::string text = " => Atoms " + first + " and " + second + " share a site: " + first;
  // The test picks the wording and also keeps the square root away from a zero or slightly
  // negative sum left by rounding.
  if (d2 > 0.0)
    text += " takes the position and codes of " + second +
            runtime_format::format_line("(A,F8.5,A)", ", moving by", std::sqrt(d2), " A");
  else
    text += " takes the codes of " + second;
  run_messages::Put_Message(text);
  if (runtime_units::unit_opened(Listing_Unit)) runtime_units::write_line(Listing_Unit, text);
}

// Takes the atoms of a phase in order. Each is converted to betas if needed, given its thermal
// numbers, and then either copies an earlier atom on the same site or goes through constrain_atom.
void constrain_atoms(int p, const Instructions& in, int& Max_Lcode) {
  Phase_Type& ph = Phases(p);
  sym::latsym(ph.Space_Group.Latt_Symb);
  const int offset = Atom_Offset(p);
  for (int i = offset + 1; i <= offset + ph.Nat; ++i) {
    Atom_Type& a = Atoms(i);
    latx::barray1<float>& c = a.Atom_Code;
    // A negative type asks for conversion from the isotropic factor. The sign is turned first, so
    // the steps below treat the atom as anisotropic and a later run does not convert it again.
    if (a.N_t == -2 || a.N_t == -5) {
      a.N_t = -a.N_t;
      std::array<float, 6> betas{}, codes{};
      Beta_From_Biso(p, a.Atom_Par(4), c(4), betas, codes);
      for (int s = 0; s < 6; ++s) {
        a.Atom_Par(13 + s) = betas[s];
        c(13 + s) = codes[s];
      }
      // The isotropic value now lives in the betas, so slot 4 and its code are cleared to avoid
      // counting it twice.
      a.Atom_Par(4) = 0.0f;
      c(4) = 0.0f;
    }
    // Numbers are given here directly, one for each beta without a code. With a counter of 40 and
    // six empty codes, the betas get 411.0 to 461.0. The fix steps in constrain_atom can still set
    // them to zero.
    if (in.vary_b || in_list(in.vary[4], a.Atom)) {
      if (anisotropic(a)) {
        for (int s = 13; s <= 18; ++s)
          if (std::abs(c(s)) < 0.001f) c(s) = new_code(Max_Lcode);
      } else if (std::abs(c(4)) < 0.001f) {
        c(4) = new_code(Max_Lcode);
      }
    }
    bool same_site = false;
    // Looks back only within the phase, nearest atom first. Earlier atoms are already constrained,
    // so their codes are final and can be copied.
    for (int j = i - 1; j > offset && !same_site; --j) {
      const Atom_Type& b = Atoms(j);
      const vec3<float> xa = position(a), xb = position(b);
      // Atoms must have the same type number and agree in position within the tolerance set by
      // Symmetry_Constraints.
      if (b.N_t != a.N_t || !latx_math_general::equal_vector_r(xa, xb, 3)) continue;
      same_site = true;
      // Must come before the copy below, after which the distance would be zero.
      report_same_site(p, a, b);
      for (int s = 1; s <= 3; ++s) {
        a.Atom_Par(s) = b.Atom_Par(s);
        c(s) = b.Atom_Code(s);
      }
      if (b.N_t != 0)
        for (int s = 13; s <= 18; ++s) c(s) = b.Atom_Code(s);
      else
        c(4) = b.Atom_Code(4);
    }
    // An atom that copied a site skips this step: constraining it again could give it numbers of
    // its own and break the tie with the other atom.
    if (!same_site) constrain_atom(p, a, in, Max_Lcode);
  }
}

// Step 2.1: the vectors opposite to those given, with opposite codewords.
void add_opposite_vectors(int p, int& Max_Lcode) {
  Phase_Type& ph = Phases(p);
  // Nothing is added when the doubled list would not fit. Nvk_Neg is left as it is, so this must
  // run once per reading, or the already doubled list would be doubled again if it fits.
  if (ph.Nvk_Neg != "Y" || 2 * ph.Nvk > Max_Kvectors) return;
  const int n = ph.Nvk;
  for (int v = 1; v <= n; ++v)
    for (int c = 1; c <= 3; ++c) {
      float& code = ph.PVK_Code(v, c);
      if (!has_number(code) && std::abs(code) > 1.0e-4f && Job_Options.Aut) {
        ++Max_Lcode;
        // The sign is kept over number and multiplier: -1.0 with new number 13 becomes -(1 + 130)
        // = -131.0. The opposite vector then gets 131.0, the same parameter with the opposite
        // shift.
        code = code < 0.0f ? -(std::abs(code) + 10.0f * Max_Lcode) : std::abs(code) + 10.0f * Max_Lcode;
      }
      ph.PVK(n + v, c) = -ph.PVK(v, c);
      ph.PVK_Code(n + v, c) = -code;
    }
  // The count is raised only after the loop, which fills entries n + 1 to 2n from entries 1 to n.
  ph.Nvk = 2 * n;
}

}  // namespace

void Cell_Codes_By_Laue(const control_model::Phase_Type& ph, std::array<float, 6>& codes, int& Max_Lcode, std::array<float, 6>* cell) {
  const auto code = [&](int e) -> float& { return codes[static_cast<std::size_t>(e - 1)]; };  // a=1 .. gamma=6
  std::array<float, 6> unused{};
  // Without a cell the values go to a local array and are dropped, so the steps below need no test
  // for null.
  std::array<float, 6>& lattice = cell ? *cell : unused;
  const auto value = [&](int e) -> float& { return lattice[static_cast<std::size_t>(e - 1)]; };
  // Must come before the ties, which copy the code of a; a code numbered later would leave b and c
  // without the number. Codes below 0.01 count as not refined and stay as they are.
  if (!has_number(code(1)) && std::abs(code(1)) >= 0.01f) code(1) = new_code(Max_Lcode);
  const auto fix_angles = [&](std::initializer_list<int> angles) {
    for (const int e : angles) {
      code(e) = 0.0f;
      value(e) = 90.0f;
    }
  };
  const auto tie = [&](int e, int to) {
    code(e) = code(to);
    value(e) = value(to);
  };
  // As an example, class 8 with a code of 1.0 and a counter of 20 gives a and b the code 211.0,
  // sets alpha and beta to 90 with code 0, and leaves the code of c alone. Other classes outside
  // the cases keep all six as given.
  switch (ph.Laue) {
    case 2:
      switch (unique_axis(ph.Space_Group)) {
        case 'b': fix_angles({4, 6}); break;
        case 'c': fix_angles({4, 5}); break;
        case 'a': fix_angles({5, 6}); break;
        default: break;
      }
      break;
    case 3: fix_angles({4, 5, 6}); break;
    case 4: case 5:
      tie(2, 1);
      fix_angles({4, 5, 6});
      break;
    case 6: case 7:
      // Alpha needs its number before beta and gamma are tied to it, just as a does.
      if (!has_number(code(4)) && std::abs(code(4)) >= 0.01f) code(4) = new_code(Max_Lcode);
      tie(2, 1);
      tie(3, 1);
      tie(5, 4);
      tie(6, 4);
      break;
    case 8: case 9: case 10: case 11: case 12:
      tie(2, 1);
      fix_angles({4, 5});
      // Unlike the angles fixed at 90, gamma takes the code of a, while its value is set to 120.
      code(6) = code(1);
      value(6) = 120.0f;
      break;
    case 13: case 14:
      tie(2, 1);
      tie(3, 1);
      fix_angles({4, 5, 6});
      break;
    default: break;
  }
}

void Symmetry_Constraints(bool) {
  // A reference, so each new number raises the count in Job_Options at once and phases, cells and
  // atoms never reuse one. It is first brought up to the largest number in the model.
  int& max_lcode = Job_Options.Max_Lcode;
  codewords::Max_Code_Number(max_lcode);
  // This tolerance is shared state of the maths library and decides which positions count as
  // equal. It is put back after the loop, so a new early return must restore it too.
  latx_math_general::set_epsg(0.001f);
  for (int p = 1; p <= Job_Options.Nph; ++p) {
    Phase_Type& ph = Phases(p);
    add_opposite_vectors(p, max_lcode);
    apply_dlim(p, ph.Phase_Name);
    // Opposite vectors and a DLIM in the phase name are handled for every phase. The rest, command
    // lines included, needs Aut set and Cry other than 3 or -3.
    if (!Job_Options.Aut || iabs(Job_Options.Cry) == 3) continue;
    // Created afresh for each phase so that no instruction carries over. The name and the command
    // lines must both be read before the cell and atoms are constrained, as they fill the same
    // set.
    Instructions in;
    read_name_instructions(ph.Phase_Name, in);
    read_command_instructions(p, in, max_lcode);
    constrain_cell_codes(p, in, max_lcode);
    const int jbt = iabs(ph.Jbt);
    if ((jbt == 0 || jbt == 6 || jbt == 10) && ph.Nat > 0) constrain_atoms(p, in, max_lcode);
  }
  latx_math_general::set_epsg_default();
}

}  // namespace symmetry_constraints
